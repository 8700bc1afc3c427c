// The transport spells: who may be reached by a gate, the gate with its pet
// and the glimpses of those who sense magic, summon with its consents,
// teleport under a curse or adrenaline, word of recall and group recall
// with the player killers' random landing, send, and learning only from a
// transport that happened.
#include "transport.h"
#include "transport_spells.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "adventure.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "events.h"
#include "fight.h"
#include "group.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "script_value.h"
#include "service_standins.h"
#include "skills.h"
#include "spell_classes.h"
#include "update.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace transport_test {

// Default spell level for cast and for the gate table. It stands well above Ivan's own level 10,
// so a test can tell the two apart: the limit rows count from 30 (a target of 32 is reached, one
// of 33 is not), while attacker_level is checked against 10.
constexpr int LEVEL = 30;
// The two ends handed to random_set_override. With 512 in force a saving throw fails, with -512 it
// succeeds, so a case picks the outcome without depending on the generator.
constexpr int ROLL_NOBODY_SAVES = 512;
constexpr int ROLL_EVERYBODY_SAVES = -512;
// These texts are compared with a character's whole captured output, line ends included. A refusal
// that prints one more line, or prints to the caster twice, fails the comparison.
constexpr const char* GATE_FAILED = "У тебя ничего не вышло.\r\n";
constexpr const char* SPELL_FAILED = "У тебя ничего не получилось.\r\n";
constexpr const char* ALREADY_THERE = "Ты уже там, куда хочешь попасть.\r\n";

// For output whose surroundings are not pinned down, such as the look at a new room. Where the
// full text matters the tests compare it with EXPECT_EQ instead.
bool text_has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A native handler hung on a room's EXIT event. It ignores its arguments and returns 1, the answer
// the refusal rows rely on to keep a character in the room.
ScriptValue refuse_exit(const Vector<ScriptValue>&)
{
    return ScriptValue(1);
}

// The curse is added as an affect group of its own, then recalc runs so the character's computed
// state takes it in before the spell under test looks at it. It works on players and on pets
// alike.
void curse(CHAR_DATA* ch)
{
    ch->affected.add_group(JOIN_SUM, gsn_curse, AFFECT_FROM_SPELL, 10, 10, {{APPLY_AFFECT_BITS, int64_t(AFF_CURSE)}});
    ch->recalc();
}

// Puts the end of the adrenaline 1000 ahead of the game clock, so the state holds for the rest of
// a test. It writes through pcdata, so the character must be a player.
void excite(CHAR_DATA* ch)
{
    ch->pcdata->strong_adrenaline_end = current_time + 1000;
}

// Ivan (level 10, casting at 30) stands in the square; Oleg (level 20,
// welcoming gates and summons) in the glade. Every saving throw fails
// unless a case says otherwise. The world globals a case may set are put
// back when it ends.
class Travel {
public:
    // Members are built in the order of their declaration, so the world and the capture exist
    // before the saved_ fields read the globals. What is put back later is therefore the state as
    // TinyWorld left it, not the state before it.
    Travel()
        : saved_override_(random_override()), saved_labyrinth_(labyrinth_area), saved_special_(second_special_area),
          saved_mansion_(mansion_area)
    {
        caster = w.ivan;
        oleg = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 20, w.glade);
        oleg->pcdata->config |= CONFIG_CAN_GATE | CONFIG_SUMMON;
        for (CHAR_DATA* ch : {caster, oleg, w.maria})
            out.attach(ch);
        // Set last, after the characters are made, so a case can override it in its own setup. The
        // next Travel sets it again, which keeps one row's roll from reaching the next.
        random_set_override(ROLL_NOBODY_SAVES);
    }
    // This body runs before the members are destroyed, so the group list and the wars are emptied
    // while the characters they refer to still exist.
    ~Travel()
    {
        group_list_clear();
        end_wars();
        labyrinth_area = saved_labyrinth_;
        second_special_area = saved_special_;
        mansion_area = saved_mansion_;
        random_set_override(saved_override_);
    }

    // The spell as the cast command runs it after the roll: its pre-check,
    // then its body; the state of the cast afterwards.
    uint32_t cast(int skill, const char* text, CHAR_DATA* who = nullptr, int level = LEVEL)
    {
        // A null caster means Ivan. The text is what the player would type after the spell name: a
        // target, an object and a target, or nothing. One invoke beginning at the pre-check also
        // runs the body, as the moves seen after it show. The state is returned by value because
        // the context ends with this call; callers look in it for CAST_STATE_NO_LEARNING.
        CastContext context(skill, level, who ? who : caster, text, AFFECT_FROM_SPELL);
        context.invoke(INVOKE_PRECHECK);
        return context.state;
    }

    // Makes a bystander of level 15 whose output is captured from here on. The sense of magic
    // decides whether the extra line about the other side of a gate or summon is expected.
    CHAR_DATA* add_watcher(const char* name, const char* rus_name, int sex, ROOM_INDEX_DATA* room, bool senses_magic)
    {
        CHAR_DATA* ch = w.add_player(name, rus_name, sex, 15, room);
        if (senses_magic)
            ch->affected_by |= AFF_DETECT_MAGIC;
        out.attach(ch);
        return ch;
    }

    // A home of the mansion area that only its owner enters.
    ROOM_INDEX_DATA* add_home(const char* owner)
    {
        // The area is made on the first call and shared by later ones; the destructor puts the old
        // pointer back. Rooms are numbered from the area's start, so the first home is 400000 and
        // the second 400001, and the range given leaves space for 100 in one Travel.
        if (!mansion_area)
            mansion_area = w.add_area("Homes", "Дом|а|ов|ам|а|ами|ах", 400000, 400099);
        ROOM_INDEX_DATA* home = w.add_room(mansion_area, 400000 + rooms_made_++, "Дом");
        home->owner_text = owner;
        return home;
    }

    // Links pet and owner in both directions and captures what the pet is told. The room is a
    // parameter of its own, so a pet can start apart from its owner. AFF_CHARM is not set here; a
    // test that needs it adds it.
    CHAR_DATA* add_pet(CHAR_DATA* owner, ROOM_INDEX_DATA* room)
    {
        CHAR_DATA* pet = w.add_mobile(w.wolf_proto, room);
        pet->act |= ACT_PET;
        pet->master = owner;
        owner->pet = pet;
        out.attach(pet);
        return pet;
    }

    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* caster = nullptr;
    CHAR_DATA* oleg = nullptr;

private:
    int saved_override_;
    AREA_DATA* saved_labyrinth_;
    AREA_DATA* saved_special_;
    AREA_DATA* saved_mansion_;
    int rooms_made_ = 0;
};

// Each TEST_F gets a fresh Travel through this base. The table tests use plain TEST and build a
// Travel for each row instead, since one fixture would carry changes from row to row.
class TransportTest : public ::testing::Test, public Travel {};

// ---------------------------------------------------------------------------
// Who a gate reaches

struct GateRow {
    const char* name;
    // Changes the fresh world and hands back the character to be passed to can_gate. The target is
    // returned rather than fixed because some rows aim at Oleg and others at a mobile, a pet or
    // the caster himself.
    std::function<CHAR_DATA*(Travel&)> setup; // returns the target
    bool reached;
    // Rows that leave this out get 30. The immortal and hero rows give 110, above both targets, so
    // the level limit cannot be what parts them: 102 is refused and 101 is reached.
    int level = LEVEL;
};

// Its signature matches GateRow::setup, so it serves as a row by itself and as the first step of
// rows that then alter the wolf.
CHAR_DATA* glade_wolf(Travel& t)
{
    return t.w.add_mobile(t.w.wolf_proto, t.w.glade);
}

// Petr, a player of Ivan's level, keeps a wolf in the glade; both take part
// in player killing.
CHAR_DATA* foreign_pet(Travel& t)
{
    // Builds a case that is accepted as it stands: Petr welcomes gates, both players have
    // pk_status set and both are of level 10. The rows marked with dots each spoil one of these
    // conditions, so a refusal there points at that condition.
    CHAR_DATA* petr = t.w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 10, t.w.glade);
    petr->pcdata->config |= CONFIG_CAN_GATE;
    petr->pcdata->pk_status = 1;
    t.caster->pcdata->pk_status = 1;
    return t.add_pet(petr, t.w.glade);
}

TEST(TransportTableTest, AGateReachesTheTargetOnlyWhenEveryConditionHolds)
{
    // The first row is the accepted base case. Refusal rows start from it, or from the accepted
    // mobile and pet rows, and change one circumstance. Several come in pairs that mark a border:
    // two levels above against three, AREA_NO_RESET against AREA_INSTANCE, a refusing player
    // against the same player in the caster's group or clan.
    const GateRow rows[] = {
        {"a player who welcomes gates", [](Travel& t) { return t.oleg; }, true},
        {"oneself", [](Travel& t) { return t.caster; }, false},
        {"nobody prays his way out of the caster's room",
         [](Travel& t) { t.w.square->room_flags |= ROOM_NO_RECALL; return t.oleg; }, false},
        {"gray walls around the caster (second flag word)",
         [](Travel& t) { t.w.square->room_flags |= ROOM_GRAY_WALL; return t.oleg; }, false},
        {"a safe target room", [](Travel& t) { t.w.glade->room_flags |= ROOM_SAFE; return t.oleg; }, false},
        {"a newbies' target room",
         [](Travel& t) { t.w.glade->room_flags |= ROOM_NEWBIES_ONLY; return t.oleg; }, false},
        {"a target room closed to transport",
         [](Travel& t) { t.w.glade->room_flags |= ROOM_NO_TRANSPORT; return t.oleg; }, false},
        {"a target room nobody recalls from",
         [](Travel& t) { t.w.glade->room_flags |= ROOM_NO_RECALL; return t.oleg; }, false},
        {"a target area closed to gates",
         [](Travel& t) { t.w.forest->flags |= 0x10000000; return t.oleg; }, false},
        {"a target in the labyrinth area",
         [](Travel& t) { labyrinth_area = t.w.forest; return t.oleg; }, false},
        {"a cursed target", [](Travel& t) { curse(t.oleg); return t.oleg; }, false},
        {"a target three levels above the spell", [](Travel& t) { t.oleg->level = LEVEL + 3; return t.oleg; },
         false},
        {"a target two levels above it", [](Travel& t) { t.oleg->level = LEVEL + 2; return t.oleg; }, true},
        {"a target area the caster may not see",
         [](Travel& t) { t.w.forest->flags |= AREA_GODSONLY; return t.oleg; }, false},
        {"a cursed caster", [](Travel& t) { curse(t.caster); return t.oleg; }, false},
        {"the caster in the special area",
         [](Travel& t) { second_special_area = t.w.city; return t.oleg; }, false},
        {"the caster in a hole",
         [](Travel& t) {
             // The group carries no modifier (APPLY_NONE with 0), so it is the presence of the
             // gsn_hole affect itself that stops the gate.
             t.caster->affected.add_group(JOIN_SUM, gsn_hole, AFFECT_FROM_SPELL, 5, 10, {{APPLY_NONE, 0}});
             return t.oleg;
         },
         false},
        {"a damned caster", [](Travel& t) { damned_list_add(t.caster->id); return t.oleg; }, false},
        {"a target in a cloned area",
         [](Travel& t) { t.w.forest->flags |= AREA_INSTANCE; return t.oleg; }, false},
        {"the low-word bit 8 is no clone",
         [](Travel& t) { t.w.forest->flags |= AREA_NO_RESET; return t.oleg; }, true},
        {"a player who refuses gates",
         [](Travel& t) { t.oleg->pcdata->config &= ~CONFIG_CAN_GATE; return t.oleg; }, false},
        {"one who refuses them but is of the caster's group",
         [](Travel& t) {
             t.oleg->pcdata->config &= ~CONFIG_CAN_GATE;
             // Oleg still refuses gates at this point, so the expected success comes from the
             // group membership alone.
             group_add_member(t.caster, t.oleg);
             return t.oleg;
         },
         true},
        {"one who refuses them but is of the caster's clan",
         [](Travel& t) {
             t.oleg->pcdata->config &= ~CONFIG_CAN_GATE;
             t.oleg->pcdata->clan = t.caster->pcdata->clan = t.w.clan;
             return t.oleg;
         },
         true},
        {"an immortal", [](Travel& t) { t.oleg->level = 102; return t.oleg; }, false, 110},
        {"a hero", [](Travel& t) { t.oleg->level = 101; return t.oleg; }, true, 110},
        {"a mobile", glade_wolf, true},
        {"a shopkeeper", [](Travel& t) { return t.w.add_mobile(t.w.shopkeeper_proto, t.w.glade); }, false},
        {"a mobile immune to summons",
         [](Travel& t) {
             CHAR_DATA* wolf = glade_wolf(t);
             wolf->imm_flags |= IMM_SUMMON;
             return wolf;
         },
         false},
        {"a mobile the caster hunts for a quest",
         [](Travel& t) {
             QUEST_DATA* quest = quest_create(QUEST_KILL);
             // The quest names the wolf by the vnum of its prototype, not by the creature, so a
             // wolf made after the quest was given is still the hunted one.
             quest->target = t.w.wolf_proto->vnum;
             t.caster->pcdata->quests.push_back(quest);
             return glade_wolf(t);
         },
         false},
        {"a mobile kept out of searches",
         [](Travel& t) {
             CHAR_DATA* wolf = glade_wolf(t);
             wolf->comm |= COMM_HIDDEN;
             return wolf;
         },
         false},
        {"another player's pet, both in player killing and in range", foreign_pet, true},
        {"... its master refusing gates",
         [](Travel& t) {
             CHAR_DATA* pet = foreign_pet(t);
             pet->master->pcdata->config &= ~CONFIG_CAN_GATE;
             return pet;
         },
         false},
        {"... the caster out of player killing",
         [](Travel& t) {
             CHAR_DATA* pet = foreign_pet(t);
             t.caster->pcdata->pk_status = 0;
             return pet;
         },
         false},
        {"... the master far above the caster",
         [](Travel& t) {
             CHAR_DATA* pet = foreign_pet(t);
             // Petr goes from 10 to 25 while Ivan stays at 10. The spell level is still 30, so the
             // row shows that the master is measured against the caster's own level.
             pet->master->level = 25;
             return pet;
         },
         false},
        {"... the pet resisting",
         [](Travel& t) {
             random_set_override(ROLL_EVERYBODY_SAVES);
             return foreign_pet(t);
         },
         false},
        {"the pet of a group fellow who takes no part in player killing",
         [](Travel& t) {
             CHAR_DATA* pet = foreign_pet(t);
             // Two conditions are spoiled at once, player killing and the consent to gates. Each
             // of them alone refuses the gate in the rows above, and the shared group outweighs
             // both.
             pet->master->pcdata->pk_status = 0;
             pet->master->pcdata->config &= ~CONFIG_CAN_GATE;
             group_add_member(t.caster, pet->master);
             return pet;
         },
         true},
        {"a free-kill room, the caster of no PK group",
         [](Travel& t) { t.w.glade->room_flags |= ROOM_FREE_KILL; return t.oleg; }, false},
        {"a free-kill room, the caster of PK group 1",
         [](Travel& t) {
             t.w.glade->room_flags |= ROOM_FREE_KILL;
             t.caster->pcdata->pk_group = 1;
             return t.oleg;
         },
         true},
    };
    for (const GateRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Built inside the loop and destroyed at its end, so flags, affects, groups and globals
        // set by one row are gone before the next. The check calls can_gate directly and nobody
        // moves.
        Travel t;
        CHAR_DATA* target = row.setup(t);
        EXPECT_EQ(can_gate(t.caster, target, row.level, AFFECT_FROM_SPELL), row.reached);
    }
}

TEST_F(TransportTest, AMobileCasterMayGateIntoAFreeKillRoom)
{
    // The table refuses this same room to a player of no PK group. A mobile has no such group to
    // show, yet it is let through.
    CHAR_DATA* mage = w.add_mobile(w.wolf_proto, w.square);
    w.glade->room_flags |= ROOM_FREE_KILL;
    EXPECT_TRUE(can_gate(mage, oleg, LEVEL, AFFECT_FROM_SPELL));
}

// ---------------------------------------------------------------------------
// The gate itself

TEST_F(TransportTest, TheGateTakesThePetAndThoseWhoSenseMagicGlimpseTheOtherSide)
{
    CHAR_DATA* pet = add_pet(caster, w.square);
    CHAR_DATA* petr = add_watcher("Petr", "Петр||а|у|а|ом|е", SEX_MALE, w.square, true);
    CHAR_DATA* olga = add_watcher("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, w.glade, true);
    CHAR_DATA* blind = add_watcher("Sleptsov", "Слепцов||а|у|а|ым|е", SEX_MALE, w.glade, true);
    // Sleptsov senses magic just as Olga does and stands in the same room, so blindness is what
    // costs him the glimpse.
    blind->affected_by |= AFF_BLIND;

    const uint32_t state = cast(gsn_gate, "Oleg");

    EXPECT_EQ(caster->in_room, w.glade);
    EXPECT_EQ(pet->in_room, w.glade);
    EXPECT_FALSE(state & CAST_STATE_NO_LEARNING) << "learning from a gate that opened";
    // The full comparison pins the order too: the caster leaves, the glimpse follows, then the pet
    // leaves. Those left behind glimpse the forest where the gate leads, and those at the far end
    // glimpse the city it came from.
    EXPECT_EQ(out.take(petr), "Иван делает шаг в образовавшиеся магические врата и исчезает.\r\n"
                              "Тебе показалось, что врата вели в сторону Леса.\r\n"
                              "Волчица входит в образовавшиеся магические врата и исчезает.\r\n");
    EXPECT_EQ(out.take(w.maria), "Иван делает шаг в образовавшиеся магические врата и исчезает.\r\n"
                                 "Волчица входит в образовавшиеся магические врата и исчезает.\r\n")
        << "no glimpse without the sense of magic";
    EXPECT_EQ(out.take(olga), "Иван появляется из магических врат.\r\n"
                              "Ты увидела сквозь врата кусочек местности, похожей на Мидгаард.\r\n"
                              "Волчица появляется из магических врат.\r\n");
    EXPECT_FALSE(text_has(out.take(blind), "кусочек")) << "the blind glimpse nothing";
    const std::string told = out.take(caster);
    // rfind with start 0 can match only at the beginning, so the result is 0 when the text starts
    // with the phrase. What follows is the look at the room, which is checked separately.
    EXPECT_EQ(told.rfind("Ты входишь в образовавшиеся магические врата и исчезаешь.\r\n", 0), 0u) << told;
    EXPECT_TRUE(text_has(told, "Поляна")) << "the look at the new room";
    EXPECT_TRUE(text_has(out.take(pet), "Ты входишь в образовавшиеся магические врата и исчезаешь.\r\n"));
}

TEST(TransportTableTest, APetThatCannotWalkStaysBehind)
{
    struct Row {
        const char* name;
        std::function<void(Travel&, CHAR_DATA*)> setup;
    };
    // Each row leaves the gate itself open to Ivan and hinders only the pet, so he must still
    // arrive in the glade.
    const Row rows[] = {
        {"asleep", [](Travel&, CHAR_DATA* pet) { pet->position = POS_SLEEPING; }},
        {"fighting", [](Travel& t, CHAR_DATA* pet) { pet->fighting = t.w.maria; }},
        {"ridden", [](Travel& t, CHAR_DATA* pet) { pet->rider = t.w.maria; }},
        {"cursed", [](Travel&, CHAR_DATA* pet) { curse(pet); }},
        {"elsewhere", [](Travel& t, CHAR_DATA* pet) { pet->put_in_room(t.w.temple, false); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Travel t;
        CHAR_DATA* pet = t.add_pet(t.caster, t.w.square);
        row.setup(t, pet);
        // Read after the setup, because the last row moves the pet to the temple. The pet must
        // stay where the setup left it, not where it was made.
        ROOM_INDEX_DATA* pet_room = pet->in_room;
        t.cast(gsn_gate, "Oleg");
        EXPECT_EQ(t.caster->in_room, t.w.glade);
        EXPECT_EQ(pet->in_room, pet_room);
        // The setup set these links on one side only, without Maria knowing of a fight or a mount.
        // They are cleared before the world and its characters are destroyed.
        pet->fighting = nullptr;
        pet->rider = nullptr;
    }
}

TEST(TransportTableTest, AGateThatDoesNotOpenLeavesTheCasterAndTeachesNothing)
{
    struct Row {
        const char* name;
        std::function<void(Travel&)> setup;
        const char* text;
        const char* told;
    };
    // The rows fail at different stages and so differ in text: a missing or unreachable target and
    // a script's refusal give the common failure line, while a war and a private home give their
    // own. All of them must leave the caster in the square and mark the cast as one that teaches
    // nothing.
    const Row rows[] = {
        {"nobody of the name", [](Travel&) {}, "Nobody", GATE_FAILED},
        {"a target the gate may not reach",
         [](Travel& t) { t.oleg->pcdata->config &= ~CONFIG_CAN_GATE; }, "Oleg", GATE_FAILED},
        {"a script keeps the caster",
         [](Travel& t) { add_native_event(t.w.square->events, EVENTS_ROOM, "EXIT", refuse_exit); }, "Oleg",
         GATE_FAILED},
        {"a war forbids it", [](Travel& t) { enlist_in_war({t.caster}, 0); }, "Oleg",
         "Правилами турнира запрещено использовать 'gate'.\r\n"},
        {"a home the caster may not enter",
         [](Travel& t) { t.oleg->put_in_room(t.add_home("Oleg"), false); }, "Oleg",
         "Ты хочешь пойти в гости? Тогда включи опцию mansion guest в конфиге.\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Travel t;
        row.setup(t);
        const uint32_t state = t.cast(gsn_gate, row.text);
        EXPECT_EQ(t.caster->in_room, t.w.square);
        EXPECT_EQ(t.out.take(t.caster), row.told);
        EXPECT_TRUE(state & CAST_STATE_NO_LEARNING);
    }
}

TEST_F(TransportTest, AGuestGoesIntoAHomeByGate)
{
    ROOM_INDEX_DATA* home = add_home("Oleg");
    oleg->put_in_room(home, false);
    // The option that counts is the visitor's own. Here Ivan is the visitor; when a summon draws
    // someone into a home, it is the target who must have it set.
    caster->pcdata->config |= CONFIG_GUEST;
    cast(gsn_gate, "Oleg");
    EXPECT_EQ(caster->in_room, home);
}

TEST_F(TransportTest, AnExcitedCasterOnlyGetsAFewRoomsAway)
{
    excite(caster);
    cast(gsn_gate, "Oleg");
    // Stops the test if the caster is in no room, since the area is read through this pointer two
    // lines below.
    ASSERT_NE(caster->in_room, nullptr);
    EXPECT_NE(caster->in_room, w.glade);
    EXPECT_EQ(caster->in_room->area, w.city) << "five steps from the square stay in the city";
}

// ---------------------------------------------------------------------------
// Summon

TEST_F(TransportTest, ASummonedPlayerComesWithTextsOnBothSides)
{
    CHAR_DATA* olga = add_watcher("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, w.glade, true);
    CHAR_DATA* petr = add_watcher("Petr", "Петр||а|у|а|ом|е", SEX_MALE, w.square, false);

    const uint32_t state = cast(gsn_summon, "Oleg");

    EXPECT_EQ(oleg->in_room, w.square);
    EXPECT_FALSE(state & CAST_STATE_NO_LEARNING);
    // Olga senses magic and learns the direction; Petr on the other side does not and gets the
    // bare arrival line.
    EXPECT_EQ(out.take(olga), "Олег внезапно исчезает.\r\nКажется он отправился в сторону Мидгаарда...\r\n");
    EXPECT_EQ(out.take(petr), "Олег внезапно появляется.\r\n");
    EXPECT_EQ(out.take(caster), "Олег внезапно появляется.\r\n");
    const std::string told = out.take(oleg);
    EXPECT_EQ(told.rfind("Иван призвал тебя!\r\n", 0), 0u) << told;
    EXPECT_TRUE(text_has(told, "Площадь")) << "the look at the new room";
    // The level stored is Ivan's own 10, not the 30 at which the spell was cast.
    EXPECT_EQ(oleg->attacker_level, caster->level);
}

TEST_F(TransportTest, ASummonedMobileRemembersTheCallerAndItsFight)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    cast(gsn_summon, "волчица");
    ASSERT_EQ(wolf->in_room, w.square);
    EXPECT_EQ(wolf->attacker_level, caster->level);
    EXPECT_EQ(wolf->last_fight_time, current_time);
}

TEST(TransportTableTest, ASummonThatFailsLeavesTheTargetAndTeachesNothing)
{
    struct Row {
        const char* name;
        std::function<CHAR_DATA*(Travel&)> setup; // the target
        const char* text;
        const char* told;
    };
    // The setup returns the character who must not move, which need not be the one named in the
    // text: in the row with an unknown name Oleg is watched. Many rows spoil the caster's side,
    // such as his room, area or home, because for a summon that is where the arrival happens.
    const Row rows[] = {
        {"a player who does not allow summons",
         [](Travel& t) {
             t.oleg->pcdata->config &= ~CONFIG_SUMMON;
             return t.oleg;
         },
         "Oleg", SPELL_FAILED},
        {"a caster in his home, the target no guest",
         [](Travel& t) {
             t.caster->put_in_room(t.add_home("Ivan"), false);
             return t.oleg;
         },
         "Oleg", "Олег не хочет идти к тебе в гости...\r\n"},
        {"a war forbids it to the target",
         [](Travel& t) {
             enlist_in_war({t.oleg}, 0);
             return t.oleg;
         },
         "Oleg", "Правилами турнира запрещено использовать 'summon'.\r\n"},
        {"nobody of the name", [](Travel& t) { return t.oleg; }, "Nobody", SPELL_FAILED},
        {"a fighting target",
         [](Travel& t) {
             t.oleg->fighting = t.w.maria;
             return t.oleg;
         },
         "Oleg", SPELL_FAILED},
        {"a target three levels above the spell",
         [](Travel& t) {
             t.oleg->level = LEVEL + 3;
             return t.oleg;
         },
         "Oleg", SPELL_FAILED},
        {"a safe room of the caster",
         [](Travel& t) {
             t.w.square->room_flags |= ROOM_SAFE;
             return t.oleg;
         },
         "Oleg", SPELL_FAILED},
        {"a caster's area closed to gates",
         [](Travel& t) {
             t.w.city->flags |= 0x10000000;
             return t.oleg;
         },
         "Oleg", SPELL_FAILED},
        {"an excited caster",
         [](Travel& t) {
             excite(t.caster);
             return t.oleg;
         },
         "Oleg", SPELL_FAILED},
        {"a player charmed by another",
         [](Travel& t) {
             t.oleg->affected_by |= AFF_CHARM;
             // Being charmed is no bar in itself. The master here is Maria; a creature charmed by
             // the caster himself is summoned in the test after this one.
             t.oleg->master = t.w.maria;
             return t.oleg;
         },
         "Oleg", SPELL_FAILED},
        {"a player into a clone",
         [](Travel& t) {
             t.w.city->flags |= AREA_INSTANCE;
             return t.oleg;
         },
         "Oleg", SPELL_FAILED},
        {"a script keeps the target",
         [](Travel& t) {
             // The handler sits on the glade, the room the target would leave. For a gate the same
             // handler has to sit on the caster's room.
             add_native_event(t.w.glade->events, EVENTS_ROOM, "EXIT", refuse_exit);
             return t.oleg;
         },
         "Oleg", SPELL_FAILED},
        {"an aggressive mobile",
         [](Travel& t) {
             CHAR_DATA* wolf = glade_wolf(t);
             wolf->act |= ACT_AGGRESSIVE;
             return wolf;
         },
         "волчица", SPELL_FAILED},
        {"a mobile that resists",
         [](Travel& t) {
             random_set_override(ROLL_EVERYBODY_SAVES);
             return glade_wolf(t);
         },
         "волчица", SPELL_FAILED},
        {"a mobile into the homes area",
         [](Travel& t) {
             // The same home gives a different answer for a mobile than for a player: the plain
             // failure line, not the remark about visiting.
             t.caster->put_in_room(t.add_home("Ivan"), false);
             return glade_wolf(t);
         },
         "волчица", SPELL_FAILED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Travel t;
        CHAR_DATA* target = row.setup(t);
        // Taken after the setup, so a row is free to place its target before the summon is tried.
        ROOM_INDEX_DATA* target_room = target->in_room;
        const uint32_t state = t.cast(gsn_summon, row.text);
        EXPECT_EQ(target->in_room, target_room);
        EXPECT_EQ(t.out.take(t.caster), row.told);
        EXPECT_TRUE(state & CAST_STATE_NO_LEARNING);
        t.oleg->fighting = nullptr;
    }
}

TEST_F(TransportTest, OnesOwnCharmedPetAndAGuestAreSummoned)
{
    CHAR_DATA* pet = add_pet(caster, w.glade);
    pet->affected_by |= AFF_CHARM;
    // With saving throws bound to succeed, an arrival proves that no throw held the pet back. The
    // override stays in force below, so Oleg too comes in spite of it.
    random_set_override(ROLL_EVERYBODY_SAVES);
    cast(gsn_summon, "волчица");
    EXPECT_EQ(pet->in_room, w.square) << "one's own pet makes no saving throw";

    ROOM_INDEX_DATA* home = add_home("Ivan");
    caster->put_in_room(home, false);
    oleg->pcdata->config |= CONFIG_GUEST;
    cast(gsn_summon, "Oleg");
    EXPECT_EQ(oleg->in_room, home);
}

// ---------------------------------------------------------------------------
// Teleport

// The steppe: eight rooms in a row, 7000 to 7007, west to east.
struct Steppe {
    explicit Steppe(TinyWorld& w)
    {
        area = w.add_area("Steppe", "Степ|ь|и|и|ь|ью|и", 7000, 7099);
        for (int i = 0; i < 8; ++i) {
            rooms[i] = w.add_room(area, 7000 + i, "Степь");
            if (i > 0) {
                // Door 1 leads east and door 3 back west, so each step changes the index by
                // exactly one. The end rooms have a single exit, which leaves a walker there no
                // choice.
                w.add_exit(rooms[i - 1], 1, rooms[i]);
                w.add_exit(rooms[i], 3, rooms[i - 1]);
            }
        }
    }
    // Gives -1 for a room outside the row, null included, which the tests treat as having left the
    // steppe.
    int index_of(const ROOM_INDEX_DATA* room) const
    {
        for (int i = 0; i < 8; ++i)
            if (rooms[i] == room)
                return i;
        return -1;
    }

    AREA_DATA* area = nullptr;
    ROOM_INDEX_DATA* rooms[8] = {};
};

TEST_F(TransportTest, AnExcitedCasterTeleportsWithinFiveStepsOfHisArea)
{
    // Lifts the fixed roll set by Travel, so the seeds below decide the landings.
    random_set_override(0);
    Steppe steppe(w);
    excite(caster);
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        // Forty fixed seeds give varied but repeatable walks. The product is unsigned and wraps
        // around without harm.
        random_seed(seed * 2654435761u, seed);
        caster->put_in_room(steppe.rooms[0], false);
        cast(gsn_teleport, "");
        // Five steps along a row end an odd number of rooms away.
        const int index = steppe.index_of(caster->in_room);
        // A step turns an even index into an odd one and back, so five steps from 0 end on an odd
        // index of at most 5: east, east, west, east, west ends at 1. An index of -1, meaning
        // another area, fails as well.
        EXPECT_TRUE(index == 1 || index == 3 || index == 5) << index;
    }
}

TEST_F(TransportTest, AnExcitedPlayerOfTheFirstGroupTeleportsAnywhere)
{
    random_set_override(0);
    Steppe steppe(w);
    excite(caster);
    caster->pcdata->pk_group = 1;
    bool far = false;
    for (uint32_t seed = 1; seed <= 40 && !far; ++seed) {
        random_seed(seed * 2654435761u, seed);
        caster->put_in_room(steppe.rooms[0], false);
        cast(gsn_teleport, "");
        const int index = steppe.index_of(caster->in_room);
        // Either sign is enough: -1 is a room outside the steppe, 6 or 7 a room that five steps
        // cannot reach. One landing may be near by chance, so up to forty are tried and the loop
        // ends at the first far one.
        far = index < 0 || index > 5;
    }
    EXPECT_TRUE(far) << "some landing beyond five steps";
}

TEST_F(TransportTest, ACursedTeleportIsHeldBackAndShowsIt)
{
    Steppe steppe(w);
    caster->put_in_room(steppe.rooms[0], false);
    CHAR_DATA* behind = add_watcher("Petr", "Петр||а|у|а|ом|е", SEX_MALE, steppe.rooms[0], false);
    CHAR_DATA* ahead = add_watcher("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, steppe.rooms[1], false);
    curse(caster);
    // Every step takes the first way: east from the first room, then back
    // west and east again.
    random_set_override(1);
    cast(gsn_teleport, "");
    // The walk goes 0, 1, 0, 1, 0, 1. Both rooms are passed several times, yet each watcher below
    // sees a single message, so the steps in between are not announced.
    EXPECT_EQ(caster->in_room, steppe.rooms[1]);
    EXPECT_EQ(out.take(behind), "Иван исчезает!\r\nКажется его сдерживает проклятие...\r\n");
    EXPECT_EQ(out.take(ahead), "Иван внезапно появляется.\r\nКажется его сдерживает проклятие...\r\n");
}

TEST(TransportTableTest, TeleportRefusalsKeepTheCasterInPlace)
{
    struct Row {
        const char* name;
        std::function<void(Travel&)> setup;
        const char* told;
    };
    const Row rows[] = {
        {"a war forbids it", [](Travel& t) { enlist_in_war({t.caster}, 0); },
         "Правилами турнира запрещено использовать 'teleport'.\r\n"},
        {"a room nobody is carried out of",
         [](Travel& t) { t.w.square->room_flags |= ROOM_NO_RECALL; }, SPELL_FAILED},
        {"a fighting player", [](Travel& t) { t.caster->fighting = t.w.maria; }, SPELL_FAILED},
        {"a script keeps him",
         [](Travel& t) { add_native_event(t.w.square->events, EVENTS_ROOM, "EXIT", refuse_exit); },
         SPELL_FAILED},
        {"a cursed caster with nowhere to walk",
         [](Travel& t) {
             // The closet gets no exits, so a cursed caster, who is carried by walking, has no
             // first step to take.
             ROOM_INDEX_DATA* cell = t.w.add_room(t.w.city, 3050, "Чулан");
             t.caster->put_in_room(cell, false);
             curse(t.caster);
         },
         SPELL_FAILED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Travel t;
        row.setup(t);
        // Read after the setup, since the last row moves the caster into the closet.
        ROOM_INDEX_DATA* start = t.caster->in_room;
        t.cast(gsn_teleport, "");
        EXPECT_EQ(t.caster->in_room, start);
        EXPECT_EQ(t.out.take(t.caster), row.told);
        t.caster->fighting = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Word of recall

TEST_F(TransportTest, WordOfRecallBringsThePlayerToTheTempleOnce)
{
    caster->put_in_room(w.glade, false);
    CHAR_DATA* olga = add_watcher("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, w.glade, false);
    CHAR_DATA* priest = add_watcher("Petr", "Петр||а|у|а|ом|е", SEX_MALE, w.temple, false);

    cast(gsn_word_of_recall, "");
    EXPECT_EQ(caster->in_room, w.temple);
    EXPECT_EQ(out.take(olga), "Иван исчезает.\r\n");
    EXPECT_EQ(out.take(priest), "Иван появляется в комнате.\r\n");
    EXPECT_TRUE(text_has(out.take(caster), "Храм"));

    // The first cast left him in the temple and the take above emptied his output, so the exact
    // comparison sees the second cast alone.
    cast(gsn_word_of_recall, "");
    EXPECT_EQ(out.take(caster), ALREADY_THERE);
}

TEST_F(TransportTest, APlayerKillerRecallsToSomeRoomOfTheRecallArea)
{
    caster->put_in_room(w.glade, false);
    caster->pcdata->pk_group = 1;
    // The room drawn in the city is the market.
    random_set_override(w.market->vnum);
    cast(gsn_word_of_recall, "");
    EXPECT_EQ(caster->in_room, w.market);

    // Throws away the text of the first recall, so that the comparison below covers just the
    // refusal.
    out.take(caster);
    cast(gsn_word_of_recall, "");
    EXPECT_EQ(caster->in_room, w.market);
    EXPECT_EQ(out.take(caster), ALREADY_THERE) << "the whole recall area counts";
}

TEST(TransportTableTest, WordOfRecallRefusals)
{
    struct Row {
        const char* name;
        std::function<void(Travel&)> setup;
        const char* told;
    };
    // Every row but the first keeps the caster in the glade. The script row expects an empty text:
    // here a refused exit is silent, unlike in gate, summon and teleport, where it gives a failure
    // line.
    const Row rows[] = {
        {"a player killer anywhere in the recall area",
         [](Travel& t) {
             t.caster->pcdata->pk_group = 2;
             t.caster->put_in_room(t.w.market, false);
         },
         ALREADY_THERE},
        {"a tournament", [](Travel& t) { enlist_in_war({t.caster}, ~int64_t(0), area_first); },
         "Ты участвуешь в турнире - веди себя прилично.\r\n"},
        {"an excited player", [](Travel& t) { excite(t.caster); },
         "Ты слишком возбуждён, чтобы молиться.\r\n"},
        {"a room nobody prays out of", [](Travel& t) { t.w.glade->room_flags |= ROOM_NO_RECALL; },
         SPELL_FAILED},
        {"a cursed player", [](Travel& t) { curse(t.caster); }, SPELL_FAILED},
        {"a damned player", [](Travel& t) { damned_list_add(t.caster->id); }, SPELL_FAILED},
        {"a script keeps him",
         [](Travel& t) { add_native_event(t.w.glade->events, EVENTS_ROOM, "EXIT", refuse_exit); }, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Travel t;
        // Comes before the setup, so that the first row can move him on to the market. From the
        // temple itself the recall would be refused for being there already.
        t.caster->put_in_room(t.w.glade, false);
        row.setup(t);
        ROOM_INDEX_DATA* start = t.caster->in_room;
        t.cast(gsn_word_of_recall, "");
        EXPECT_EQ(t.caster->in_room, start);
        EXPECT_EQ(t.out.take(t.caster), row.told);
    }
}

TEST_F(TransportTest, WordOfRecallEndsTheFight)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    begin_fighting(caster, wolf);
    // Makes sure a fight really began; without it the null checks at the end would hold even if
    // recall ended nothing.
    ASSERT_EQ(caster->fighting, wolf);
    cast(gsn_word_of_recall, "");
    EXPECT_EQ(caster->in_room, w.temple);
    EXPECT_EQ(caster->fighting, nullptr);
    EXPECT_EQ(wolf->fighting, nullptr);
}

// ---------------------------------------------------------------------------
// Group recall

TEST_F(TransportTest, GroupRecallTakesTheGroupHomeAndAFighterPaysFifty)
{
    // Oleg normally starts in the glade. He joins Ivan in the square so that the whole group prays
    // from one room, with Petr beside them as an outsider.
    oleg->put_in_room(w.square, false);
    group_add_member(caster, oleg);
    group_add_member(caster, w.maria); // damned: the gods do not hear her
    CHAR_DATA* petr = add_watcher("Petr", "Петр||а|у|а|ом|е", SEX_MALE, w.square, false);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    begin_fighting(oleg, wolf);
    const int64_t step = level_exp_cost(oleg, -1);
    // Oleg is of level 20, so he gets twenty steps of experience plus 500. Paying 50 leaves 450
    // above the same mark, and the loss does not take him below it.
    oleg->exp = step * (oleg->level) + 500;

    cast(gsn_group_recall, "");

    EXPECT_EQ(caster->in_room, w.temple);
    EXPECT_EQ(oleg->in_room, w.temple);
    EXPECT_EQ(w.maria->in_room, w.square);
    EXPECT_EQ(petr->in_room, w.square) << "not of the group";
    EXPECT_EQ(oleg->exp, step * (oleg->level) + 450);
    EXPECT_EQ(oleg->fighting, nullptr);

    const std::string seen = out.take(petr);
    // The prayer must come first. The lines about those who vanish are only looked for, so their
    // order is left open.
    EXPECT_EQ(seen.rfind("Иван возносит молитву Богам с просьбой перенести свою группу в Остранд!\r\n", 0), 0u);
    EXPECT_TRUE(text_has(seen, "Иван внезапно исчезает.\r\n")) << seen;
    EXPECT_TRUE(text_has(seen, "Олег внезапно исчезает.\r\n")) << seen;
    EXPECT_FALSE(text_has(seen, "Мария внезапно исчезает.")) << seen;
    EXPECT_EQ(out.take(caster).rfind("Ты просишь Богов перенести твою группу в Остранд!\r\n", 0), 0u);
    const std::string told = out.take(oleg);
    EXPECT_TRUE(text_has(told, "Боги возвращают вас из битвы!\r\nТы теряешь 50 очков опыта.\r\n")) << told;
    EXPECT_TRUE(text_has(out.take(w.maria), "Боги не откликаются вам.\r\n"));
}

TEST_F(TransportTest, AGroupWithAPlayerKillerLandsInSomeRoomOfTheRecallArea)
{
    oleg->put_in_room(w.glade, false);
    caster->put_in_room(w.glade, false);
    group_add_member(caster, oleg);
    // Only Oleg is marked, not the caster. One such member is enough to change the landing for the
    // whole group, as Ivan ends in the market with him.
    oleg->pcdata->pk_status = 1;
    random_set_override(w.market->vnum);
    cast(gsn_group_recall, "");
    EXPECT_EQ(caster->in_room, w.market);
    EXPECT_EQ(oleg->in_room, w.market);

    // The roll still names the market, so staying in the temple shows that the refusal comes
    // before a landing room is used.
    caster->put_in_room(w.temple, false);
    oleg->put_in_room(w.temple, false);
    out.take(caster);
    cast(gsn_group_recall, "");
    EXPECT_EQ(caster->in_room, w.temple);
    EXPECT_EQ(out.take(caster), ALREADY_THERE) << "the whole recall area counts";
}

// ---------------------------------------------------------------------------
// Send

TEST_F(TransportTest, SendPostsTheObjectAndTeachesOnlyWhenItWent)
{
    w.torch_proto->wear_flags |= ITEM_TAKE;
    OBJ_DATA* torch = w.give_object(w.torch_proto, caster);
    oleg->pcdata->config &= ~CONFIG_CAN_SEND;
    // The text names the object first and the receiver second. Nothing but Oleg's consent differs
    // between this cast and the next one.
    uint32_t state = cast(gsn_send, "факел Oleg");
    EXPECT_EQ(torch->carried_by, caster);
    EXPECT_TRUE(state & CAST_STATE_NO_LEARNING);
    EXPECT_EQ(out.take(caster), "Олег не принимает посылок.\r\n");

    oleg->pcdata->config |= CONFIG_CAN_SEND;
    state = cast(gsn_send, "факел Oleg");
    EXPECT_EQ(torch->carried_by, oleg);
    EXPECT_FALSE(state & CAST_STATE_NO_LEARNING);
}

TEST_F(TransportTest, ACharmedCasterSendsNothing)
{
    OBJ_DATA* torch = w.give_object(w.torch_proto, caster);
    oleg->pcdata->config |= CONFIG_CAN_SEND;
    caster->affected_by |= AFF_CHARM;
    cast(gsn_send, "факел Oleg");
    EXPECT_EQ(torch->carried_by, caster);
    EXPECT_EQ(out.take(caster), "Похоже, твой send временно сломался.\r\n");

    // Marks the cast as carried out on Maria's order. The refusal then goes to her, and Ivan, who
    // was told of it in the first half, hears nothing.
    ordering_master = w.maria;
    cast(gsn_send, "факел Oleg");
    // This global is not among those Travel puts back, so the test resets it itself before its
    // characters are gone.
    ordering_master = nullptr;
    EXPECT_EQ(torch->carried_by, caster);
    EXPECT_EQ(out.take(w.maria), "Видимо order remove all, drop all, give all уже перепробовано...\r\n");
    EXPECT_EQ(out.take(caster), "");
}

} // namespace transport_test
