// The paladins' ways and places: purify clears the smell of blood within
// its depth, hop makes the stone that remembers the room, beacon carries
// the caster to an object lying somewhere, oasis charges a fountain.
#include "paladin.h"
#include "paladin_spells.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "affects.h"
#include "character.h"
#include "db.h"
#include "handlers.h"
#include "magic.h"
#include "magic_costs.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "tracks.h"
#include "util.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// The shared refusal text: the hop, beacon and oasis cases all compare the whole message against
// it, line break included.
constexpr const char* NOTHING_CAME_OF_IT = "У тебя ничего не получилось.\r\n";
// The charge expectations derive from this level: a tenth of 50 is the 5 doses a first cast puts
// into the fountain, and 50 is where the charge stops growing for such a caster.
constexpr int TRAVEL_CAST_LEVEL = 50;

// A plain substring search. An empty part is found in any text, so a row that expects nothing has
// to be checked another way.
bool text_has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Ivan, a level-50 paladin, casts; Maria watches beside him in the square.
// The world's special areas are none unless a test names one, and every
// percentage roll gives 1.
class TravelWorld {
public:
    // The six area globals are set to nullptr in the initialiser list, so a test may afterwards
    // assign one of them plainly and the next world starts from none again. The current roll
    // override is also read there, before the body replaces it with 1; reading it later would save
    // the 1 instead of the earlier value.
    TravelWorld()
        : mansion_(mansion_area, nullptr), limbo_(limbo_area, nullptr), waiting_(waiting_area, nullptr),
          arena_(arena_template_area, nullptr), labyrinth_(labyrinth_area, nullptr), mine_(mine_area, nullptr),
          roll_(random_override())
    {
        random_set_override(1);
        caster = w.ivan;
        caster->level = TRAVEL_CAST_LEVEL;
        caster->act |= ACT_PALADIN;
        // Both watchers are attached before any cast, so a test can compare what the caster reads
        // with what a bystander in the same room reads.
        out.attach(caster);
        out.attach(w.maria);
    }
    // Puts the earlier override back even when an ASSERT leaves the test early. Copying is deleted
    // because a second object would restore the same override again.
    ~TravelWorld() { random_set_override(roll_); }
    TravelWorld(const TravelWorld&) = delete;
    TravelWorld& operator=(const TravelWorld&) = delete;

    // Members are destroyed in reverse order of declaration, so the capture goes before the world
    // whose characters it is attached to. Keep the world first.
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* caster = nullptr;

private:
    ScopedValue<AREA_DATA*> mansion_, limbo_, waiting_, arena_, labyrinth_, mine_;
    // The override that was in force before this world was built; it is written once in the
    // constructor and read in the destructor.
    int roll_;
};

// ---------------------------------------------------------------------------
// Purify

struct PurifyCase {
    const char* name;
    // Goes into the caster's learned value for purify, from which the spell takes its depth: 80
    // gives 0 exits, 81 and 95 give 1, and 96 gives 2.
    int percent;
    // Closes exit 1 of the square, the way to the market.
    bool market_door_closed;
    std::set<int> cleared; // room vnums
};

// One world serves all the rows, so each row first rebuilds flags, tracks and the door. The
// percentages sit on both sides of each step in depth. With the door closed at 96 %, rooms 3005
// and 5000 drop out while 3054 is still reached: the door blocks its own branch and what lies
// behind it, not the rest of the search.
TEST(PurifyTest, ClearsTheRoomsWithinTheDepthItsSkillGives)
{
    TravelWorld t;
    TinyWorld& w = t.w;
    CHAR_DATA* caster = t.caster;
    OutputCapture& out = t.out;
    const PurifyCase cases[] = {
        {"80 % clears only the room", 80, false, {3002}},
        {"81 % reaches one exit away", 81, false, {3002, 3001, 3005}},
        {"95 % still one", 95, false, {3002, 3001, 3005}},
        {"96 % reaches two exits away", 96, false, {3002, 3001, 3005, 3054, 5000}},
        {"a closed door stops it", 96, true, {3002, 3001, 3054}},
    };
    // Six rooms are checked but the widest row names five vnums, so one room has to stay untouched
    // at the greatest depth tested.
    ROOM_INDEX_DATA* rooms[] = {w.square, w.temple, w.market, w.altar, w.glade, w.thicket};
    for (const PurifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (ROOM_INDEX_DATA* room : rooms) {
            room->room_flags &= ~ROOM_CLEAR_BLOOD;
            // The room holds its track by plain pointer, so the old record is freed before a new
            // one takes its place. Deleting a null pointer does nothing, which covers a room that
            // had no track yet.
            delete room->track;
            room->track = new TRACK_DATA();
            // The two entries differ on purpose. The first mixes blood with poison, to show that
            // just the blood bit is taken out; the second smells of blood alone and must end at 0.
            room->track->entries[0] = {1, TRACK_SMELL_BLOOD | TRACK_SMELL_POISON, 0, 1};
            room->track->entries[1] = {2, TRACK_SMELL_BLOOD, 1, 2};
        }
        EXIT_DATA* door = w.square->exit[1];
        // The whole exit state is overwritten, so the row after a closed door would start with an
        // open way. Zero means there is not even a door here.
        door->exit_info = c.market_door_closed ? (EX_ISDOOR | EX_CLOSED) : 0;
        caster->pcdata->learned[gsn_purify] = c.percent;

        CastContext cast(gsn_purify, TRAVEL_CAST_LEVEL, caster, caster, AFFECT_FROM_SPELL);
        // The spell object is called directly, without the command parser or the precheck. The
        // starting room is passed in as the target, and the spread begins from it.
        Class_spell_clear_blood::object.perform(gsn_purify, TRAVEL_CAST_LEVEL, caster, nullptr, nullptr, AFFECT_FROM_SPELL,
                                                w.square, cast);

        for (ROOM_INDEX_DATA* room : rooms) {
            SCOPED_TRACE(room->vnum);
            const bool cleared = c.cleared.count(room->vnum) > 0;
            // Checked in both directions: a room in the set must carry the flag, and a room
            // outside it must not, so a spread that goes too far fails as well as one that stops
            // short.
            EXPECT_EQ((room->room_flags & ROOM_CLEAR_BLOOD) != 0, cleared);
            const uint32_t both = TRACK_SMELL_BLOOD | TRACK_SMELL_POISON;
            // A cleared room keeps its poison smell; an uncleared one keeps both bits.
            EXPECT_EQ(room->track->entries[0].smell, cleared ? TRACK_SMELL_POISON : both);
            EXPECT_EQ(room->track->entries[1].smell, cleared ? 0u : TRACK_SMELL_BLOOD);
        }
        const char* fresh_air = "Ты чувствуешь, как свежий воздух заполняет помещение, изгоняя все запахи.\r\n";
        // One message per listener is expected even when five rooms were cleared. The exact match
        // also relies on take() emptying the capture, since the same world runs through all the
        // rows.
        EXPECT_EQ(out.take(caster), fresh_air);
        EXPECT_EQ(out.take(w.maria), fresh_air);
    }
}

TEST(PurifyTest, ARoomWithoutTracksIsMarkedAllTheSame)
{
    TravelWorld t;
    TinyWorld& w = t.w;
    // Calls the spreading function itself with depth 0. The room is flagged although its track
    // pointer is null, no track is created for it, and the glade stays unmarked.
    clear_blood_trail(w.thicket, 0);
    EXPECT_TRUE(w.thicket->room_flags & ROOM_CLEAR_BLOOD);
    EXPECT_EQ(w.thicket->track, nullptr);
    EXPECT_FALSE(w.glade->room_flags & ROOM_CLEAR_BLOOD);
}

// ---------------------------------------------------------------------------
// Hop

class HopWorld : public TravelWorld {
public:
    // With false, prototype 53 is never registered and stone_proto stays null, which is how the
    // missing prototype is tested.
    explicit HopWorld(bool with_stone = true)
    {
        if (!with_stone)
            return;
        stone_proto = w.add_obj_proto(w.city, 53, ITEM_PORTAL, "камень stone", "камен|ь|я|ю|ь|ем|е");
        // A weight Ivan can carry with the default purse, as the first row of the stone test
        // shows; other rows change it before casting.
        stone_proto->weight = 50;
    }

    // The caster is also the target, and the room passed is the one the caster stands in, so a row
    // may have someone other than Ivan cast. The source is a parameter because potions are refused
    // silently.
    void hop(CHAR_DATA* who, int source = AFFECT_FROM_SPELL)
    {
        CastContext cast(gsn_hop, TRAVEL_CAST_LEVEL, who, who, source);
        Class_spell_hop::object.perform(gsn_hop, TRAVEL_CAST_LEVEL, who, nullptr, nullptr, source, who->in_room, cast);
    }
    // Walks the global object list and adds 1 for each object made from the stone's prototype,
    // wherever it lies or whoever holds it. It needs a world built with the stone, because a null
    // stone_proto would match objects without a prototype.
    int stones()
    {
        int count = 0;
        for (OBJ_DATA* obj = object_list; obj; obj = obj->next)
            count += obj->prototype == stone_proto;
        return count;
    }

    OBJ_INDEX_DATA* stone_proto = nullptr;
};

struct HopRefusalCase {
    const char* name;
    // Runs after the world is built and returns whoever is to cast, since one row hands the spell
    // to Maria.
    std::function<CHAR_DATA*(HopWorld&)> setup; // the caster
};

// Each row spoils one thing: a flag on the square, a flag on the city's area, an area global
// pointed at the city, or the caster. The refusal must be told to the caster and no stone may come
// into being.
TEST(HopTest, NoStoneWhereRecallLikeTravelIsBarred)
{
    const HopRefusalCase cases[] = {
        {"a safe room", [](HopWorld& t) { t.w.square->room_flags |= ROOM_SAFE; return t.caster; }},
        {"a prison", [](HopWorld& t) { t.w.square->room_flags |= ROOM_PRISON; return t.caster; }},
        {"gray walls", [](HopWorld& t) { t.w.square->room_flags |= ROOM_GRAY_WALL; return t.caster; }},
        {"a room closed to transport",
         [](HopWorld& t) {
             t.w.square->room_flags |= ROOM_NO_TRANSPORT;
             return t.caster;
         }},
        {"an area closed to gates", [](HopWorld& t) { t.w.city->flags |= 0x10000000; return t.caster; }},
        {"a clone made for a game", [](HopWorld& t) { t.w.city->flags |= AREA_INSTANCE; return t.caster; }},
        {"the mansions", [](HopWorld& t) { mansion_area = t.w.city; return t.caster; }},
        {"the void", [](HopWorld& t) { limbo_area = t.w.city; return t.caster; }},
        {"the Threshold", [](HopWorld& t) { waiting_area = t.w.city; return t.caster; }},
        {"the arena's template", [](HopWorld& t) { arena_template_area = t.w.city; return t.caster; }},
        {"the labyrinth", [](HopWorld& t) { labyrinth_area = t.w.city; return t.caster; }},
        {"the mines", [](HopWorld& t) { mine_area = t.w.city; return t.caster; }},
        {"a damned player", [](HopWorld& t) {
             // Maria gets Ivan's level and stands in the same unspoiled square, so neither level
             // nor place accounts for the refusal; it comes from who she is.
             t.w.maria->level = TRAVEL_CAST_LEVEL;
             return t.w.maria;
         }},
    };
    for (const HopRefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row. Otherwise a flag or an area global from one row would still
        // bar the next, and that row would pass for the wrong reason.
        HopWorld t;
        CHAR_DATA* who = c.setup(t);
        t.hop(who);
        EXPECT_EQ(t.out.take(who), NOTHING_CAME_OF_IT);
        EXPECT_EQ(t.stones(), 0);
    }
}

// The safe room is refused to a spoken cast with a message; with a potion as the source, the same
// refusal must leave the caster's output empty.
TEST(HopTest, ARefusalIsNotToldToAPotion)
{
    HopWorld t;
    t.w.square->room_flags |= ROOM_SAFE;
    t.hop(t.caster, AFFECT_FROM_POTION);
    EXPECT_EQ(t.out.take(t.caster), "");
}

// A gap in the world data is told to the player as an ordinary failure, while the log names the
// missing prototype number for the builders.
TEST(HopTest, AWorldWithoutTheStoneRefusesAndSaysSoInTheLog)
{
    HopWorld t(false);
    LogCapture log;
    t.hop(t.caster);
    EXPECT_EQ(t.out.take(t.caster), NOTHING_CAME_OF_IT);
    EXPECT_TRUE(has_bug(log.text(), "Hop: no object prototype 53.")) << log.text();
}

struct HopStoneCase {
    const char* name;
    std::function<void(HopWorld&)> setup;
    // Decides both pointers at once: true expects the stone on the caster and in no room, false
    // expects it in the square and on nobody.
    bool in_hands;
    const char* caster_text; // after the stone appears
    const char* room_text;
};

// The stone is made in each row; what varies is whether it can be kept. Its appearance is told
// first, and a failure to hold it adds a second line, worded differently for weight and for number
// of items.
TEST(HopTest, TheStoneRemembersTheRoomAndFallsWhenItCannotBeHeld)
{
    const char* appears = "В твоих руках появляется большой серый камень с блестящими прожилками.\r\n";
    const char* appears_seen = "В руках Ивана появляется большой серый камень с блестящими прожилками.\r\n";
    const HopStoneCase cases[] = {
        {"in the hands", [](HopWorld&) {}, true, "", ""},
        {"too heavy", [](HopWorld& t) { t.stone_proto->weight = carry_weight_limit(t.caster) + 1; }, false,
         "Ты не можешь удержать такую тяжесть и камень упал.\r\n",
         "Но у Ивана не хватает сил удержать, и камень упал.\r\n"},
        {"the coins make it too heavy",
         [](HopWorld& t) {
             // Ten is lighter than the 50 that Ivan holds in the first row, so it must be the
             // million coins that push him over the limit.
             t.stone_proto->weight = 10;
             t.caster->gold = 1000000;
         },
         false, "Ты не можешь удержать такую тяжесть и камень упал.\r\n",
         "Но у Ивана не хватает сил удержать, и камень упал.\r\n"},
        {"full pockets", [](HopWorld& t) { t.caster->carry_number = carry_count_limit(t.caster); }, false,
         "Твои карманы оказались полны, и камень упал.\r\n", "Но карманы у Ивана оказались полны, и камень упал.\r\n"},
    };
    for (const HopStoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        HopWorld t;
        c.setup(t);

        t.hop(t.caster);

        // An ASSERT, because the next lines dereference the head of the object list. That head is
        // taken to be the new stone, so a setup here should not add objects of its own.
        ASSERT_EQ(t.stones(), 1);
        OBJ_DATA* stone = object_list;
        // The stone's memory is value 3, which holds the vnum of the room where it was made.
        EXPECT_EQ(stone->value[3], t.w.square->vnum);
        EXPECT_EQ(stone->carried_by, c.in_hands ? t.caster : nullptr);
        EXPECT_EQ(stone->in_room, c.in_hands ? nullptr : t.w.square);
        EXPECT_EQ(t.out.take(t.caster), std::string(appears) + c.caster_text);
        EXPECT_EQ(t.out.take(t.w.maria), std::string(appears_seen) + c.room_text);
    }
}

// ---------------------------------------------------------------------------
// Beacon

// A banner of the forest lies in the glade, where Petr stands.
class BeaconWorld : public TravelWorld {
public:
    BeaconWorld()
    {
        // The last text is a stem with six case endings, an empty one meaning the bare stem.
        // "знам" with "ени" gives the "знамени" that the arrival messages expect. The prototype is
        // added to the forest, and the "made in" rows rely on that.
        banner_proto = w.add_obj_proto(w.forest, 5050, ITEM_TREASURE, "знамя banner", "знам|я|ени|ени|я|енем|ени");
        set_text(banner_proto->long_descr, "Здесь стоит знамя.");
        banner = w.add_object(banner_proto, w.glade);
        // Petr is the witness at the far end: he reads the arrival, and reads nothing when the
        // journey is refused.
        petr = w.add_player("Petr", "Пётр||а|у|а|ом|е", SEX_MALE, 20, w.glade);
        out.attach(petr);
    }

    // The target is given as text, so finding the object is part of what is tested. The precheck
    // is not run here.
    void beacon(const char* text, int source = AFFECT_FROM_SPELL)
    {
        CastContext cast(gsn_beacon, TRAVEL_CAST_LEVEL, caster, text, source);
        Class_spell_beacon::object.perform(gsn_beacon, TRAVEL_CAST_LEVEL, caster, nullptr, nullptr, source,
                                           caster->in_room, cast);
    }

    OBJ_INDEX_DATA* banner_proto = nullptr;
    OBJ_DATA* banner = nullptr;
    CHAR_DATA* petr = nullptr;
};

// Calls the precheck alone, so a missing name is caught before the spell is performed. A name of
// spaces counts as no name, and a real name passes.
TEST(BeaconTest, ANameIsNeededBeforeAnythingIsPaid)
{
    BeaconWorld t;
    CHAR_DATA* caster = t.caster;
    OutputCapture& out = t.out;
    for (const char* text : {"", "   "}) {
        CastContext cast(gsn_beacon, TRAVEL_CAST_LEVEL, caster, text, AFFECT_FROM_SPELL);
        EXPECT_FALSE(Class_spell_beacon::object.precheck(gsn_beacon, TRAVEL_CAST_LEVEL, caster, nullptr, nullptr,
                                                         AFFECT_FROM_SPELL, caster->in_room, cast));
        EXPECT_EQ(out.take(caster), "К чему ты хочешь перенестись?\r\n");
    }
    CastContext cast(gsn_beacon, TRAVEL_CAST_LEVEL, caster, "знамя", AFFECT_FROM_SPELL);
    EXPECT_TRUE(Class_spell_beacon::object.precheck(gsn_beacon, TRAVEL_CAST_LEVEL, caster, nullptr, nullptr,
                                                    AFFECT_FROM_SPELL, caster->in_room, cast));
}

struct BeaconRefusalCase {
    const char* name;
    std::function<void(BeaconWorld&)> setup;
    // The full text the caster must read, compared exactly.
    const char* text;
};

// The expected texts fall into kinds: the war has its own message, "no such beacon" answers for a
// banner that may not serve as a target, and the general failure answers for a barred place or
// caster. In each row the caster stays put, and neither Maria nor Petr reads anything.
TEST(BeaconTest, TheCasterStaysWhereNoBeaconServes)
{
    constexpr const char* NOT_FOUND = "Тебе не удалось найти такой маяк.\r\n";
    const BeaconRefusalCase cases[] = {
        {"a war without teleporting",
         [](BeaconWorld& t) { enlist_in_war({t.caster}, ~int64_t(0x1)); },
         "Правилами турнира запрещено использовать 'beacon'.\r\n"},
        {"nothing of the name",
         [](BeaconWorld& t) {
             // Short description, keywords and long description are all replaced, so no text of
             // the object still holds the word being searched for.
             t.banner->set_short_descr("флаг||а|у||ом|е");
             t.banner->set_name("флаг flag");
             t.banner->set_long_descr("Здесь лежит флаг.");
         },
         NOT_FOUND},
        {"an object beyond finding", [](BeaconWorld& t) { t.banner->extra_flags |= ITEM_NOLOCATE; }, NOT_FOUND},
        {"a trap", [](BeaconWorld& t) { t.banner->extra_flags |= ITEM_TRAP; }, NOT_FOUND},
        {"money", [](BeaconWorld& t) { t.banner->item_type = ITEM_MONEY; }, NOT_FOUND},
        {"a room nobody is found in", [](BeaconWorld& t) { t.w.glade->room_flags |= ROOM_NOWHERE; }, NOT_FOUND},
        {"carried, not lying", [](BeaconWorld& t) { t.banner->give_to(t.petr); }, NOT_FOUND},
        {"made in the mansions", [](BeaconWorld& t) { mansion_area = t.w.forest; }, NOT_FOUND},
        {"made in the labyrinth", [](BeaconWorld& t) { labyrinth_area = t.w.forest; }, NOT_FOUND},
        {"made in the mines", [](BeaconWorld& t) { mine_area = t.w.forest; }, NOT_FOUND},
        {"made in the Threshold", [](BeaconWorld& t) { waiting_area = t.w.forest; }, NOT_FOUND},
        {"made in the arena's template", [](BeaconWorld& t) { arena_template_area = t.w.forest; }, NOT_FOUND},
        {"lying in a safe room", [](BeaconWorld& t) { t.w.glade->room_flags |= ROOM_SAFE; }, NOTHING_CAME_OF_IT},
        {"lying in a clone", [](BeaconWorld& t) { t.w.forest->flags |= AREA_INSTANCE; }, NOTHING_CAME_OF_IT},
        {"a cursed caster", [](BeaconWorld& t) { t.caster->affected_by |= AFF_CURSE; }, NOTHING_CAME_OF_IT},
        {"a damned caster", [](BeaconWorld& t) { damned_list_add(t.caster->id); }, NOTHING_CAME_OF_IT},
    };
    for (const BeaconRefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        BeaconWorld t;
        c.setup(t);
        t.beacon("знамя");
        EXPECT_EQ(t.caster->in_room, t.w.square);
        EXPECT_EQ(t.out.take(t.caster), c.text);
        EXPECT_EQ(t.out.take(t.w.maria), "");
        EXPECT_EQ(t.out.take(t.petr), "");
    }
}

// The exact words are left open: it is enough that the caster is told something, does not move,
// and that nobody at the far end sees an arrival.
TEST(BeaconTest, ACharmedPlayerStaysBesideItsMaster)
{
    BeaconWorld t;
    t.caster->affected_by |= AFF_CHARM;
    t.caster->master = t.w.maria;
    t.beacon("знамя");
    EXPECT_EQ(t.caster->in_room, t.w.square);
    EXPECT_NE(t.out.take(t.caster), "");
    EXPECT_EQ(t.out.take(t.petr), "");
    // The link to Maria is cut before the world is taken down, so the caster does not keep a
    // pointer to her while the characters are destroyed.
    t.caster->master = nullptr;
}

TEST(BeaconTest, TheCasterAppearsBesideTheObjectAndLooks)
{
    BeaconWorld t;
    CHAR_DATA* caster = t.caster;
    OutputCapture& out = t.out;
    TinyWorld& w = t.w;
    CHAR_DATA* petr = t.petr;
    t.beacon("знамя");
    EXPECT_EQ(caster->in_room, w.glade);
    const std::string told = out.take(caster);
    // rfind with position 0 tests only the start of the text. Equality would not do, because the
    // look at the new room follows the travel message, as the next check shows.
    EXPECT_EQ(told.rfind("Ты мысленно касаешься знамени и оказываешься рядом.\r\n", 0), 0u) << told;
    EXPECT_TRUE(text_has(told, "Поляна")) << told;
    EXPECT_EQ(out.take(w.maria), "Иван протягивает руку, касаясь чего-то невидимого, и исчезает.\r\n");
    EXPECT_EQ(out.take(petr), "Иван вдруг появляется из знамени.\r\n");
}

// The banner is the target and a separate dagger in the same room is the trap, so the arrival
// itself has to set it off. Its setter stands in the temple and takes no part in the scene.
TEST(BeaconTest, AHiddenTrapBesideTheObjectCatchesTheArrival)
{
    BeaconWorld t;
    CHAR_DATA* setter = t.w.add_player("Kira", "Кир|а|ы|е|у|ой|е", SEX_FEMALE, TRAVEL_CAST_LEVEL, t.w.temple);
    setter->act |= ACT_NINJA;
    setter->pcdata->learned[gsn_weapon_trap] = 100;
    // Setter and victim get the same status, so the two are on equal terms when the trap looks at
    // them.
    for (CHAR_DATA* ch : {setter, t.caster})
        ch->pcdata->pk_status = 1;
    // A huge reserve of hit points is there so that the caster outlives the trap and is still in
    // the glade when the room is checked.
    t.caster->hit = t.caster->max_hit = 100000;
    OBJ_INDEX_DATA* dagger_proto =
        t.w.add_obj_proto(t.w.city, 3021, ITEM_WEAPON, "кинжал dagger", "кинжал||а|у||ом|е");
    dagger_proto->value[0] = 2;
    dagger_proto->value[1] = 100;
    OBJ_DATA* trap = t.w.add_object(dagger_proto, t.w.glade);
    trap->extra_flags |= ITEM_TRAP | ITEM_HIDDEN;
    replace_string(trap->owner, "Kira");
    trap->killer = "Ivan";
    // The room is flagged as well as the dagger, so both the place and the object say that there
    // is a trap.
    t.w.glade->room_flags |= ROOM_HAS_TRAPS;

    t.beacon("знамя");

    ASSERT_EQ(t.caster->in_room, t.w.glade);
    EXPECT_TRUE(text_has(t.out.take(t.caster), "Ты попал в ловушку!\r\n"));
}

struct BeaconPetCase {
    const char* name;
    std::function<void(BeaconWorld&, CHAR_DATA* pet)> setup;
    // True expects the pet in the glade; false expects it where it stood just before the cast.
    bool follows;
    const char* left_behind_read; // what Maria reads after the caster's going
    const char* pet_read;
};

// A pet that could follow but is refused by the room is told so, and Maria reads it too. A pet
// that is asleep, fighting or elsewhere stays behind without a word. The caster arrives in every
// row.
TEST(BeaconTest, ThePetBesideTheCasterFollowsUnlessTheRoomRefusesMobiles)
{
    const BeaconPetCase cases[] = {
        {"it follows", [](BeaconWorld&, CHAR_DATA*) {}, true, "Волчица исчезает вслед за хозяином.\r\n",
         "Тебя переносит следом.\r\n"},
        {"a room for players only", [](BeaconWorld& t, CHAR_DATA*) { t.w.glade->room_flags |= ROOM_PC_ONLY; }, false,
         "Волчица не может пойти за хозяином.\r\n", "Ты не можешь пойти следом.\r\n"},
        {"asleep", [](BeaconWorld&, CHAR_DATA* pet) { pet->position = POS_SLEEPING; }, false, "", ""},
        {"fighting", [](BeaconWorld& t, CHAR_DATA* pet) { pet->fighting = t.w.maria; }, false, "", ""},
        {"elsewhere", [](BeaconWorld& t, CHAR_DATA* pet) { pet->put_in_room(t.w.temple, false); }, false, "", ""},
    };
    for (const BeaconPetCase& c : cases) {
        SCOPED_TRACE(c.name);
        BeaconWorld t;
        CHAR_DATA* pet = t.w.add_mobile(t.w.wolf_proto, t.w.square);
        pet->act |= ACT_PET;
        // The bond is set on both sides: the pet knows its master and the master knows its pet.
        pet->master = t.caster;
        t.caster->pet = pet;
        t.out.attach(pet);
        c.setup(t, pet);
        // Read after the setup, because one row moves the pet to the temple first.
        ROOM_INDEX_DATA* pet_room = pet->in_room;

        t.beacon("знамя");

        ASSERT_EQ(t.caster->in_room, t.w.glade);
        EXPECT_EQ(pet->in_room, c.follows ? t.w.glade : pet_room);
        // Compared whole, which also fixes the order: the caster vanishes first, then comes the
        // line about the pet, if there is one.
        EXPECT_EQ(t.out.take(t.w.maria),
                  std::string("Иван протягивает руку, касаясь чего-то невидимого, и исчезает.\r\n") +
                      c.left_behind_read);
        const std::string pet_told = t.out.take(pet);
        // The pet may read other messages too, so its text is searched, not compared. An empty
        // string would be found in anything; for silent rows the check is instead that "следом", a
        // word both pet messages contain, is absent.
        if (*c.pet_read)
            EXPECT_TRUE(text_has(pet_told, c.pet_read)) << pet_told;
        else
            EXPECT_FALSE(text_has(pet_told, "следом")) << pet_told;
        // One row set the pet fighting Maria; the pointer is cleared before this row's world is
        // destroyed.
        pet->fighting = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Oasis

// A fountain of level 10 in the square; Ivan knows armor, blindness, holy
// rage, turn undead and charm person.
class OasisWorld : public TravelWorld {
public:
    OasisWorld()
    {
        fountain_proto = w.add_obj_proto(w.city, 3020, ITEM_FOUNTAIN, "фонтан fountain", "фонтан||а|у||ом|е");
        set_text(fountain_proto->long_descr, "Посреди площади журчит фонтан.");
        fountain = w.add_object(fountain_proto, w.square);
        // Below the cast level, so that a rise to 50 can be seen after charging.
        fountain->level = 10;
        // Holy rage, turn undead and charm person are learned in full so that their refusal is due
        // to the kind of spell and not to ignorance. Farsight is left out for the opposite case.
        // Oasis itself is needed for the cast through the command.
        for (int sn : {gsn_armor, gsn_blindness, gsn_holy_rage, gsn_turn_undead, gsn_charm_person, gsn_oasis})
            caster->pcdata->learned[sn] = 100;
    }

    // The object goes in as the target and the words are set separately, since the spell to load
    // is read from the text: in "фонтан armor" the first word names the target and the second the
    // spell. The target is a parameter so that something other than the fountain can be offered.
    bool precheck(OBJ_DATA* obj, const char* text, int level = TRAVEL_CAST_LEVEL)
    {
        CastContext cast(gsn_oasis, level, caster, obj, AFFECT_FROM_SPELL);
        cast.text = text;
        return Class_spell_oasis::object.precheck(gsn_oasis, level, caster, nullptr, obj, AFFECT_FROM_SPELL,
                                                  caster->in_room, cast);
    }
    // Always aims at the fountain and skips the precheck, so refusals have to be tested through
    // precheck() or do_cast().
    void perform(const char* text, int level = TRAVEL_CAST_LEVEL)
    {
        CastContext cast(gsn_oasis, level, caster, fountain, AFFECT_FROM_SPELL);
        cast.text = text;
        Class_spell_oasis::object.perform(gsn_oasis, level, caster, nullptr, fountain, AFFECT_FROM_SPELL,
                                          caster->in_room, cast);
    }
    // Lays a charge by hand in the shape perform() leaves: a spell entry followed by a dose entry,
    // both under oasis and with a negative duration. It sets any number of doses directly, without
    // the growth rule.
    void charge(int spell, int doses, int level = TRAVEL_CAST_LEVEL)
    {
        obj_add_affect(fountain, JOIN_STRONGER, gsn_oasis, AFFECT_FROM_SECONDARY, -1, level,
                       {{APPLY_SPELL, spell}, {APPLY_INTEGER, doses}});
    }
    // The spell and the doses the fountain holds; -1 for none.
    std::pair<int, int> held()
    {
        // The spell is the first oasis entry and the doses are the entry right after it, so the
        // order of the pair matters. A missing entry, or one with nothing behind it, gives {-1,
        // -1} instead of reading past the end.
        const int at = fountain->affected.find(gsn_oasis);
        if (at < 0 || unsigned(at) + 1 >= fountain->affected.size())
            return {-1, -1};
        return {fountain->affected[unsigned(at)].modifier, fountain->affected[unsigned(at) + 1].modifier};
    }

    OBJ_INDEX_DATA* fountain_proto = nullptr;
    OBJ_DATA* fountain = nullptr;
};

// Lets a test use the world's members directly, with a new world for each test. The suite has its
// own name because googletest does not allow TEST and TEST_F to share one.
class OasisChargeTest : public ::testing::Test, public OasisWorld {};

struct OasisRefusalCase {
    const char* name;
    // Returns the object to aim at, usually the fountain, after any change to it or to the room.
    std::function<OBJ_DATA*(OasisWorld&)> setup; // the target
    const char* text;
    const char* refusal;
};

// Just the precheck runs here, so the cost being tested is the fountain's charge, which must be
// the same before and after; mana is tested with the full command. Five different faults of the
// named spell share one answer, and harmful spells are judged by the room as well.
TEST(OasisTest, EachRefusalComesInItsTurnAndCostsNothing)
{
    const OasisRefusalCase cases[] = {
        {"not a fountain", [](OasisWorld& t) { return t.w.add_object(t.w.torch_proto, t.w.square); }, "факел armor",
         "Неподходящий источник.\r\n"},
        {"a boat is no fountain",
         [](OasisWorld& t) {
             t.fountain->item_type = ITEM_BOAT;
             return t.fountain;
         },
         "фонтан armor", "Неподходящий источник.\r\n"},
        {"no spell named", [](OasisWorld& t) { return t.fountain; }, "фонтан", "Надо указать заклинание.\r\n"},
        {"no such spell", [](OasisWorld& t) { return t.fountain; }, "фонтан abracadabra",
         "Неподходящее заклинание.\r\n"},
        {"a spell the caster does not know", [](OasisWorld& t) { return t.fountain; }, "фонтан farsight",
         "Неподходящее заклинание.\r\n"},
        {"a spell for oneself only", [](OasisWorld& t) { return t.fountain; }, "фонтан 'holy rage'",
         "Неподходящее заклинание.\r\n"},
        {"a spell on the whole room", [](OasisWorld& t) { return t.fountain; }, "фонтан 'turn undead'",
         "Неподходящее заклинание.\r\n"},
        {"charm person", [](OasisWorld& t) { return t.fountain; }, "фонтан 'charm person'",
         "Неподходящее заклинание.\r\n"},
        {"a harmful spell in a safe room",
         [](OasisWorld& t) {
             t.w.square->room_flags |= ROOM_SAFE;
             return t.fountain;
         },
         "фонтан blindness", "Не в этой комнате.\r\n"},
        {"a harmful spell in a prison",
         [](OasisWorld& t) {
             t.w.square->room_flags |= ROOM_PRISON;
             return t.fountain;
         },
         "фонтан blindness", "Не в этой комнате.\r\n"},
        {"another spell held",
         [](OasisWorld& t) {
             // The fountain has room for more doses, yet armor is refused: a charge can be added
             // to but not replaced by another spell.
             t.charge(gsn_blindness, 5);
             return t.fountain;
         },
         "фонтан armor", NOTHING_CAME_OF_IT},
        {"charged to the caster's level",
         [](OasisWorld& t) {
             // Fifty doses for a level 50 cast is already the cap, so even the same spell is
             // refused.
             t.charge(gsn_armor, TRAVEL_CAST_LEVEL);
             return t.fountain;
         },
         "фонтан armor", "Источник уже заряжён до отказа.\r\n"},
    };
    for (const OasisRefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        OasisWorld t;
        OBJ_DATA* target = c.setup(t);
        // Taken after the setup, since two rows charge the fountain there.
        const auto before = t.held();
        EXPECT_FALSE(t.precheck(target, c.text));
        EXPECT_EQ(t.out.take(t.caster), c.refusal);
        EXPECT_EQ(t.held(), before);
    }
}

// The counterpart of the safe room and prison rows: the same words pass in an ordinary room,
// without a message.
TEST(OasisTest, AHarmfulSpellIsLoadedOutsideSafeRooms)
{
    OasisWorld t;
    EXPECT_TRUE(t.precheck(t.fountain, "фонтан blindness"));
    EXPECT_EQ(t.out.take(t.caster), "");
}

TEST_F(OasisChargeTest, TheFountainTakesAPermanentChargeAtTheCastLevel)
{
    perform("фонтан armor");
    // From an empty fountain a level 50 cast gives 50 / 10 = 5 doses. It is an ASSERT because the
    // lines below index with the result of find(), and a negative result turned unsigned would
    // point far outside the list.
    ASSERT_EQ(held(), std::make_pair(gsn_armor, TRAVEL_CAST_LEVEL / 10));
    const AFFECT& spell = fountain->affected[unsigned(fountain->affected.find(gsn_oasis))];
    EXPECT_EQ(spell.apply, APPLY_SPELL);
    EXPECT_EQ(spell.origin, AFFECT_FROM_SECONDARY);
    // A negative duration marks the charge as permanent.
    EXPECT_LT(spell.duration, 0);
    EXPECT_EQ(spell.level, TRAVEL_CAST_LEVEL);
    EXPECT_EQ(fountain->affected[unsigned(fountain->affected.find(gsn_oasis)) + 1].apply, APPLY_INTEGER);
    // The fountain began at level 10 and is raised to the level of the cast.
    EXPECT_EQ(fountain->level, TRAVEL_CAST_LEVEL);
    EXPECT_EQ(out.take(caster), "Струя искрящейся жидкости вытекает из твоих рук и вливается в фонтан.\r\n");
    EXPECT_EQ(out.take(w.maria), "Струя искрящейся жидкости вытекает из рук Ивана и вливается в фонтан.\r\n");
}

struct OasisGrowthCase {
    const char* name;
    int doses;
    // The level of the second cast; the charge already in the fountain is laid at 50 in each row.
    int level;
    int expected;
};

// The new amount is the old plus a tenth of the level, capped at the level. At level 50, 20 + 5
// gives 25, and 47 + 5 = 52 is cut to 50. At level 70, 50 + 7 gives 57, since the cap has moved up
// to 70.
TEST(OasisTest, AChargeGrowsByATenthOfTheLevelUpToTheLevel)
{
    const OasisGrowthCase cases[] = {
        {"a tenth more", 20, 50, 25},
        {"up to the level", 47, 50, 50},
        {"a stronger caster reaches further", 50, 70, 57},
    };
    for (const OasisGrowthCase& c : cases) {
        SCOPED_TRACE(c.name);
        OasisWorld t;
        t.charge(gsn_armor, c.doses);
        t.perform("фонтан armor", c.level);
        EXPECT_EQ(t.held(), std::make_pair(gsn_armor, c.expected));
        // Still one spell entry and one dose entry: the second cast merged into the pair and did
        // not add another beside it.
        EXPECT_EQ(t.fountain->affected.select_type(gsn_oasis).size(), 2u);
    }
}

// The level is raised but not lowered: a level 50 cast leaves 70 as it is.
TEST_F(OasisChargeTest, AHigherFountainKeepsItsLevel)
{
    fountain->level = 70;
    perform("фонтан armor");
    EXPECT_EQ(fountain->level, 70);
}

// The one test here that goes through the typed command, so parsing, precheck, payment and
// performance run together. The refused cast comes first, while mana is still a round 1000.
TEST_F(OasisChargeTest, TheCastCostsTenTimesTheLoadedSpellAndARefusalNothing)
{
    caster->mana = caster->max_mana = 1000;
    caster->position = POS_STANDING;
    char full[] = "oasis фонтан armor";
    // Fills the fountain to 50 doses. The refusal holds as long as the caster's own cast level,
    // which do_cast() works with, is not above that.
    charge(gsn_armor, TRAVEL_CAST_LEVEL);
    do_cast(caster, full);
    const std::string refused = out.take(caster);
    EXPECT_TRUE(text_has(refused, "Источник уже заряжён до отказа.")) << refused;
    EXPECT_EQ(caster->mana, 1000);
    // No delay either: a refused cast costs neither mana nor time.
    EXPECT_EQ(caster->wait, 0);

    // Empties the fountain, so the second cast starts from nothing and the dose count is a plain
    // tenth of the level.
    fountain->affected.remove_type(gsn_oasis);
    // A separate buffer with the same words, so the second cast does not depend on what became of
    // the first one.
    char load[] = "oasis фонтан armor";
    do_cast(caster, load);
    // The level comes from cast_level() and not from the constant, because the command chooses the
    // level itself.
    EXPECT_EQ(held(), std::make_pair(gsn_armor, caster->cast_level() / 10));
    // The price follows the spell being loaded: ten times what armor costs this caster at this
    // level.
    EXPECT_EQ(caster->mana, 1000 - 10 * spell_mana_cost(caster, gsn_armor, caster->cast_level()));
}

} // namespace
