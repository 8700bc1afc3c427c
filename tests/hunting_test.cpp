// Paths over a grid of rooms: exits, closed doors, the room limit, areas,
// homes and portals, the walking strings and the immortals' find; hunting
// mobiles: their spells, their steps through portals and doors, the mage's
// transport, the threats and the attack, and the hunts that end.
#include "hunt.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "affects.h"
#include "handlers.h"
#include "magic.h"
#include "mem.h"
#include "movement.h"
#include "random.h"
#include "skills.h"
#include "update.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/spell_watch.h"
#include "support/tiny_world.h"

namespace hunting {

// These values index a room's exits and are also the steps find_path() returns. They follow the
// layout of the reverse table in connect_rooms(), so renumbering one means changing the other.
constexpr int NORTH = 0, EAST = 1, SOUTH = 2, WEST = 3, UP = 4;
// Steps from 6 up are portals by their position in the room's contents: 6 is the first object, 7
// the second. Smaller steps are exits, and -1 means there is no way.
constexpr int PORTAL_STEP = 6;
constexpr int DOORS_IGNORED = -PATH_ROOM_LIMIT;
// The five bits hunt() looks for before it walks. A hunter lacking one spends the call on casting,
// so a test about walking must start with the whole set.
constexpr uint64_t HUNTER_SIGHT = AFF_DETECT_HIDDEN | AFF_DETECT_INVIS | AFF_INFRARED | AFF_FLYING | AFF_PASS_DOOR;

// Links both rooms with the same flags, so a closed door is closed from either side and every link
// can be walked back.
void connect_rooms(TinyWorld& w, ROOM_INDEX_DATA* from, int direction, ROOM_INDEX_DATA* to, int64_t flags = 0)
{
    // Indexed by direction, giving the opposite one: north 0 gives 2, south; west 3 gives 1, east;
    // up 4 gives 5.
    static constexpr int reverse[] = {2, 3, 0, 1, 5, 4};
    w.add_exit(from, direction, to, flags);
    w.add_exit(to, reverse[direction], from, flags);
}

// The grid area (6000..6999):
//   column: base 6000, north to 6001, 6002, 6003, east of it the corner 6004;
//   a line 6100..6105 going east;
//   the portal room 6200 holding [portal to 6201, portal to 6202];
//   the fountain room 6210 holding [fountain, portal to 6211];
//   a door: 6300 north through a closed door (no passing through) to 6301;
//   a detour: 6400 east to 6401 (of the "Beyond" area 7000..7099) east to
//   6402; 6403 north of 6400 is a home, 6404 north of it;
//   the locked vault 6500 (imp only) between 6501 and 6502;
//   the island 6999, reached by nothing.
struct Grid {
    // Members are built in the order they are declared. The world and the areas must stay above
    // the prototypes and rooms, whose initialisers call w and pass area.
    TinyWorld w;
    AREA_DATA* area = w.add_area("Grid", "Сетк|а|и|е|у|ой|е", 6000, 6999);
    AREA_DATA* beyond = w.add_area("Beyond", "Запределье||я|ю|е|ем|е", 7000, 7099);
    OBJ_INDEX_DATA* portal_proto = w.add_obj_proto(area, 6900, ITEM_PORTAL, "portal", "портал||а|у||ом|е");
    OBJ_INDEX_DATA* fountain_proto = w.add_obj_proto(area, 6901, ITEM_FOUNTAIN, "fountain", "фонтан||а|у||ом|е");
    std::vector<ROOM_INDEX_DATA*> column, line;
    ROOM_INDEX_DATA* portal_room = room(6200);
    ROOM_INDEX_DATA* first_far = room(6201);
    ROOM_INDEX_DATA* second_far = room(6202);
    ROOM_INDEX_DATA* fountain_room = room(6210);
    ROOM_INDEX_DATA* behind_fountain = room(6211);
    ROOM_INDEX_DATA* before_door = room(6300);
    ROOM_INDEX_DATA* behind_door = room(6301);
    ROOM_INDEX_DATA* detour_start = room(6400);
    // Its number is 7001, in the range of the other area, so the way from 6400 to 6402 leaves the
    // grid's area for just one room. The rows about staying in the area depend on that.
    ROOM_INDEX_DATA* outside = w.add_room(beyond, 7001, "Снаружи");
    ROOM_INDEX_DATA* detour_end = room(6402);
    ROOM_INDEX_DATA* home_room = room(6403);
    ROOM_INDEX_DATA* behind_home = room(6404);
    ROOM_INDEX_DATA* vault = room(6500);
    ROOM_INDEX_DATA* vault_west = room(6501);
    ROOM_INDEX_DATA* vault_east = room(6502);
    ROOM_INDEX_DATA* island = room(6999);
    // The tests need no data in it: a room counts as a home once its home pointer is set, which
    // the constructor does for 6403.
    HOME_DATA home{nullptr};

    Grid()
    {
        // Indexes 0 to 3 are the rooms going north and index 4 is the corner, so the walk from
        // column[0] to column[4] is three steps north and one east.
        for (int i = 0; i < 4; ++i)
            column.push_back(room(6000 + i));
        column.push_back(room(6004));
        for (int i = 0; i < 3; ++i)
            connect_rooms(w, column[size_t(i)], NORTH, column[size_t(i) + 1]);
        connect_rooms(w, column[3], EAST, column[4]);
        for (int i = 0; i < 6; ++i)
            line.push_back(room(6100 + i));
        // Written as i + 1 < size so that nothing is subtracted from an unsigned size. Six rooms
        // get five links.
        for (size_t i = 0; i + 1 < line.size(); ++i)
            connect_rooms(w, line[i], EAST, line[i + 1]);
        // The list is filled from its head: the last placed is first.
        portal_to(portal_room, second_far);
        // Placed last, this portal heads the room's contents: the way to 6201 is step 6 and the
        // way to 6202 is step 7.
        portal_to(portal_room, first_far);
        portal_to(fountain_room, behind_fountain);
        // The fountain has to be placed after the portal. It then takes the first position, and
        // since a room's portal steps end at the first object that is no usable portal, the portal
        // behind it is never tried.
        w.add_object(fountain_proto, fountain_room);
        connect_rooms(w, before_door, NORTH, behind_door, EX_ISDOOR | EX_CLOSED | EX_NOPASS);
        connect_rooms(w, detour_start, EAST, outside);
        connect_rooms(w, outside, EAST, detour_end);
        connect_rooms(w, detour_start, NORTH, home_room);
        connect_rooms(w, home_room, NORTH, behind_home);
        home_room->home = &home;
        // Splits walkers by what they may see: the mortal finds no way from 6501 to 6502, while
        // the level 110 character and a null walker pass through.
        vault->room_flags |= ROOM_IMP_ONLY;
        connect_rooms(w, vault_west, EAST, vault);
        connect_rooms(w, vault, EAST, vault_east);
    }
    // The room outlives the home, because w is declared first and so destroyed last. The pointer
    // is cleared here, while both still exist, so that the world's teardown never meets a dangling
    // one.
    ~Grid() { home_room->home = nullptr; }

    ROOM_INDEX_DATA* room(int vnum) { return w.add_room(area, vnum, "Клетка " + std::to_string(vnum)); }
    OBJ_DATA* portal_to(ROOM_INDEX_DATA* in, ROOM_INDEX_DATA* to)
    {
        OBJ_DATA* portal = w.add_object(portal_proto, in);
        // The fourth value holds the destination as a room number, not a pointer, which lets a
        // test aim a portal at a room that does not exist.
        portal->value[3] = to->vnum;
        return portal;
    }
};

// ---------------------------------------------------------------------------
// find_path

TEST(HuntingPaths, FirstStepTowardTheTarget)
{
    Grid g;
    CHAR_DATA* mortal = g.w.ivan;
    // Stands in no room. The search takes its start from the row, and the character matters only
    // for which rooms it may see.
    CHAR_DATA* imp = g.w.add_player("Imp", "Имп||а|у|а|ом|е", SEX_MALE, 110, nullptr);
    struct Row {
        const char* name;
        ROOM_INDEX_DATA* from;
        ROOM_INDEX_DATA* to;
        CHAR_DATA* ch;
        // The sign is a switch: a positive limit respects closed doors and a negative one ignores
        // them. The same pair 6300 and 6301 gives -1 with 40000 and north with -40000.
        int limit;
        bool stay;
        bool homes;
        int step;
    };
    const Row rows[] = {
        {"the first of three north and one east", g.column[0], g.column[4], mortal, 40000, false, false, NORTH},
        {"the first step is kept along the way", g.column[4], g.column[0], mortal, 40000, false, false, WEST},
        {"a neighbour", g.line[0], g.line[1], mortal, 40000, false, false, EAST},
        {"nothing leads there", g.line[0], g.island, mortal, 40000, false, false, -1},
        {"a closed door stops the search", g.before_door, g.behind_door, mortal, 40000, false, false, -1},
        {"a negative limit ignores doors", g.before_door, g.behind_door, mortal, -40000, false, false, NORTH},
        // The start and two more rooms are recorded; the third is still seen
        // as a neighbour, the fourth is not.
        {"the limit reaches one room past it", g.line[0], g.line[3], mortal, 3, false, false, EAST},
        {"the limit stops the search", g.line[0], g.line[4], mortal, 3, false, false, -1},
        {"another area is crossed", g.detour_start, g.detour_end, mortal, 40000, false, false, EAST},
        {"staying in the area it is not", g.detour_start, g.detour_end, mortal, 40000, true, false, -1},
        {"a neighbour in another area is reached", g.detour_start, g.outside, mortal, 40000, true, false, EAST},
        {"a home is not walked through", g.detour_start, g.behind_home, mortal, 40000, false, false, -1},
        {"nor entered", g.detour_start, g.home_room, mortal, 40000, false, false, -1},
        {"unless homes are allowed", g.detour_start, g.behind_home, mortal, 40000, false, true, NORTH},
        {"a room the walker may not see", g.vault_west, g.vault_east, mortal, 40000, false, false, -1},
        {"is open to who sees it", g.vault_west, g.vault_east, imp, 40000, false, false, EAST},
        {"nobody in particular sees everything", g.vault_west, g.vault_east, nullptr, 40000, false, false, EAST},
        {"the first portal", g.portal_room, g.first_far, mortal, 40000, false, false, PORTAL_STEP},
        {"the second portal", g.portal_room, g.second_far, mortal, 40000, false, false, PORTAL_STEP + 1},
        {"a portal behind a fountain", g.fountain_room, g.behind_fountain, mortal, 40000, false, false, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(find_path(row.from->vnum, row.to->vnum, row.ch, row.limit, row.stay, row.homes), row.step)
            << row.name;
}

TEST(HuntingPaths, RandomPortalsAndPortalsToNowhereAreNoSteps)
{
    Grid g;
    // The head of the contents is the portal to 6201, the one placed last by the constructor.
    OBJ_DATA* random = g.portal_room->contents;
    random->value[2] |= 0x10;
    EXPECT_EQ(find_path(g.portal_room->vnum, g.first_far->vnum, nullptr, 40000, false, false), -1);
    // The first position without a usable portal ends the room's steps.
    EXPECT_EQ(find_path(g.portal_room->vnum, g.second_far->vnum, nullptr, 40000, false, false), -1);
    random->value[2] = 0;
    // The grid has no room 6998. With the random flag cleared, the missing destination alone must
    // make this portal unusable, and it still hides the good one behind it.
    random->value[3] = 6998;
    EXPECT_EQ(find_path(g.portal_room->vnum, g.second_far->vnum, nullptr, 40000, false, false), -1);
}

TEST(HuntingPaths, AStartThatIsNoRoomIsLogged)
{
    Grid g;
    // Must exist before the search runs. The result -1 is the same as for a mere lack of a way, so
    // the logged line is what tells a bad start apart.
    LogCapture log;
    EXPECT_EQ(find_path(6998, g.line[0]->vnum, nullptr, 40000, false, false), -1);
    EXPECT_NE(log.text().find("BUG:  Null herep in hunt.c, room #6998"), std::string::npos) << log.text();
}

// ---------------------------------------------------------------------------
// path_to_commands and find

TEST(HuntingPaths, WalkingStrings)
{
    Grid g;
    CHAR_DATA* ch = g.w.ivan;
    struct Row {
        const char* name;
        ROOM_INDEX_DATA* from;
        ROOM_INDEX_DATA* to;
        // One letter for an exit, a whole command between semicolons for a portal, numbered from
        // the second on. Failures start with '#', which keeps them apart from the empty string,
        // the valid walk to the room one is already in.
        const char* text;
    };
    const Row rows[] = {
        {"exits", g.column[0], g.column[4], "nnne"},
        {"back", g.column[4], g.column[0], "wsss"},
        {"here", g.line[2], g.line[2], ""},
        {"the first portal", g.portal_room, g.first_far, ";enter portal;"},
        {"the second portal", g.portal_room, g.second_far, ";enter 2.portal;"},
        {"doors are ignored", g.before_door, g.behind_door, "n"},
        {"no way", g.line[0], g.island, "#No way"},
        {"a portal behind a fountain", g.fountain_room, g.behind_fountain, "#No way"},
        {"nowhere", nullptr, g.line[0], "#No way"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(path_to_commands(ch, row.from, row.to, false, true), row.text) << row.name;
    // The fourth argument keeps the walk inside the area and the fifth lets it cross homes. Each
    // of these two calls changes one of them from the loop above and so loses its way.
    EXPECT_EQ(path_to_commands(ch, g.detour_start, g.detour_end, true, true), "#No way");
    EXPECT_EQ(path_to_commands(ch, g.detour_start, g.behind_home, false, false), "#No way");
}

TEST(HuntingPaths, AWalkingStringGivesUpPast4588Characters)
{
    // 14 characters a portal: 327 portals make 4578, 328 make 4592.
    struct Chain {
        static std::string walk(int portals)
        {
            // A fresh grid for each call, since both chains use room numbers from 6600 up. The
            // longest ends at 6929, still inside the area and clear of the island at 6999.
            Grid g;
            ROOM_INDEX_DATA* start = g.room(6600);
            ROOM_INDEX_DATA* room = start;
            for (int i = 1; i <= portals; ++i) {
                ROOM_INDEX_DATA* next = g.room(6600 + i);
                // One portal a room, so each step is the unnumbered command of 14 characters and
                // the length is simply 14 times the count.
                g.portal_to(room, next);
                room = next;
            }
            return path_to_commands(nullptr, start, room, false, true);
        }
    };
    // The length already written decides whether another step is added. After 327 portals it is
    // 4578, not past 4588, so the 328th still goes in and makes 4592; that is past the limit, and
    // a 329th is refused.
    const std::string fits = Chain::walk(328);
    EXPECT_EQ(fits.size(), 328u * 14);
    EXPECT_EQ(Chain::walk(329), "#Buffer overflow");
}

TEST(HuntingPaths, CompressedRuns)
{
    struct Row {
        const char* path;
        const char* shown;
    };
    // Runs are counted by character, not by command. In the last row the two semicolons that meet
    // between the portal commands become "2;", while a single character gets no count.
    const Row rows[] = {
        {"", ""}, {"n", "n"}, {"nnne", "3ne"}, {"eennnnnnnnnnnnw", "2e12nw"}, {";enter portal;;enter portal;", ";enter portal2;enter portal;"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(compress_path_runs(row.path), row.shown) << row.path;
}

TEST(HuntingFind, PrintsThePathFromTheImmortalsRoom)
{
    Grid g;
    CHAR_DATA* imm = g.w.add_player("Seeker", "Искател|ь|я|ю|я|ем|е", SEX_MALE, 109, g.column[0]);
    OutputCapture out;
    out.attach(imm);
    struct Row {
        const char* argument;
        const char* text;
    };
    // The answer is the compressed walk and a full stop, so the immortal's own room 6000 gives the
    // stop alone. Room 6201 exists but is reached only by a portal from 6200, hence no way, while
    // 6998 is no room at all.
    const Row rows[] = {
        {"", "Where is location?\r\n"},
        {"6004", "3ne.\r\n"},
        {"6000", ".\r\n"},
        {"6999", "No way.\r\n"},
        {"6201", "No way.\r\n"},
        {"6998", "No such location.\r\n"},
        {"nosuchplaceanywhere", "No such location.\r\n"},
    };
    for (const Row& row : rows) {
        // A copy for each row, because do_find() takes a writable buffer and a literal must not be
        // written to.
        std::string argument = row.argument;
        do_find(imm, argument.data());
        EXPECT_EQ(out.take(imm), row.text) << row.argument;
    }
    // Homes are allowed to immortals' paths.
    char_to_room(imm, g.detour_start);
    std::string argument = "6404";
    do_find(imm, argument.data());
    EXPECT_EQ(out.take(imm), "2n.\r\n");
}

// ---------------------------------------------------------------------------
// hunt

// A hunting mobile of the grid after its target; the target's, a witness's
// and the hunter's output captured.
struct Hunt {
    // Declared first because the prototype, the target and the witness are taken from its world,
    // and so destroyed after everything else here.
    Grid g;
    MOB_INDEX_DATA* proto = g.w.add_mob_proto(g.area, 6950, "hunter", "охотник||а|у|а|ом|е");
    CHAR_DATA* hunter = nullptr;
    CHAR_DATA* target = g.w.maria;
    CHAR_DATA* witness = g.w.ivan;
    OutputCapture out;
    // Read before a test can fix the draw and put back by the destructor, so a test that leaves
    // early does not pass its draw on to the next one.
    const int saved_override = random_override();
    static Hunt* current;

    Hunt()
    {
        current = this;
        // Created in no room: a test has to place the hunter itself, and the last test uses this
        // state as it is.
        hunter = g.w.add_mobile(proto, nullptr);
        hunter->act |= ACT_HUNTER;
        hunter->affected_by |= HUNTER_SIGHT;
        hunter->hunting = target;
        out.attach(target);
        out.attach(witness);
        out.attach(hunter);
    }
    ~Hunt()
    {
        random_set_override(saved_override);
        // The characters point at each other after a hunt or an attack. The links are cut before
        // the grid's world is destroyed, so no character is left pointing at one already gone.
        for (CHAR_DATA* ch : {hunter, target, witness})
            ch->hunting = ch->fighting = nullptr;
        current = nullptr;
    }

    void place(CHAR_DATA* ch, ROOM_INDEX_DATA* room) { char_to_room(ch, room); }
    std::string heard(CHAR_DATA* ch) { return out.take(ch); }
};
Hunt* Hunt::current = nullptr;

// The text with its terminal colour sequences taken out.
std::string without_colour(const std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\x1b') {
            plain += text[i];
            continue;
        }
        // Skips from the escape to the closing 'm', and the loop's own increment then passes the
        // 'm'. A sequence that never closes drops the rest of the text.
        while (i < text.size() && text[i] != 'm')
            ++i;
    }
    return plain;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(Hunting, TheHunterGivesItselfWhatItLacksOneSpellACall)
{
    Hunt h;
    SpellWatch watch{gsn_detect_hidden, gsn_detect_invis, gsn_infravision, gsn_fly, gsn_pass_door};
    struct Spell {
        const int* skill;
        uint64_t bit;
        const char* words;
    };
    static constexpr uint64_t bits[] = {AFF_DETECT_HIDDEN, AFF_DETECT_INVIS, AFF_INFRARED, AFF_FLYING, AFF_PASS_DOOR};
    // The order of the rows is the order in which hunt() must cast, as each pass of the loop below
    // expects exactly the next row's spell.
    const Spell spells[] = {
        {&gsn_detect_hidden, bits[0], "бормочет 'oculoinfra uizug'"},
        {&gsn_detect_invis, bits[1], "бормочет 'oculoinfra pueoculoi'"},
        {&gsn_infravision, bits[2], "бормочет 'oculoinfra affikus'"},
        {&gsn_fly, bits[3], "бормочет 'yrl'"},
        {&gsn_pass_door, bits[4], "бормочет 'sagg eaaf'"},
    };
    // Gives the hunter the bit that belongs to the spell, so the next hunt() finds it present and
    // goes on to the following one.
    watch.on_body = [&](const SpellCall& call, CastContext&) {
        for (const Spell& spell : spells)
            if (*spell.skill == call.skill)
                call.victim->affected_by |= spell.bit;
    };
    h.hunter->affected_by &= ~HUNTER_SIGHT;
    // An arbitrary level that the calls must repeat, showing that these spells are cast at the
    // hunter's own level.
    h.hunter->level = 37;
    h.place(h.hunter, h.g.column[0]);
    h.place(h.witness, h.g.column[0]);
    h.place(h.target, h.g.column[4]);
    for (const Spell& spell : spells) {
        watch.clear();
        hunt(h.hunter);
        ASSERT_EQ(watch.bodies.size(), 1u);
        const SpellCall& call = watch.bodies[0];
        EXPECT_EQ(call.skill, *spell.skill);
        EXPECT_EQ(call.caster, h.hunter);
        EXPECT_EQ(call.victim, h.hunter);
        EXPECT_EQ(call.level, 37);
        EXPECT_EQ(call.source, AFFECT_FROM_SPELL);
        EXPECT_TRUE(call.prechecked);
        EXPECT_TRUE(contains(h.heard(h.witness), spell.words)) << spell.words;
        EXPECT_EQ(h.hunter->in_room, h.g.column[0]) << "a call that casts does not walk";
    }
    // The sixth call finds all five bits and walks, one room only: from 6000 to 6001. The target
    // is still three rooms away, so the hunt stays on.
    watch.clear();
    hunt(h.hunter);
    EXPECT_TRUE(watch.bodies.empty());
    EXPECT_EQ(h.hunter->in_room, h.g.column[1]);
    EXPECT_EQ(h.hunter->hunting, h.target);
}

TEST(Hunting, WalksThroughAPortal)
{
    Hunt h;
    // The target is behind the second portal, so the step is 7 and the hunter must enter that one.
    // The target's room is one step away, so the same call also ends in the attack.
    h.place(h.hunter, h.g.portal_room);
    h.place(h.witness, h.g.second_far);
    h.place(h.target, h.g.second_far);
    hunt(h.hunter);
    EXPECT_EQ(h.hunter->in_room, h.g.second_far);
    EXPECT_TRUE(contains(h.heard(h.witness), "появляется из портала."));
    EXPECT_EQ(h.hunter->hunting, nullptr) << "it arrived and attacked";
    EXPECT_EQ(h.hunter->fighting, h.target);
}

TEST(Hunting, OpensAClosedDoorBeforeTheStep)
{
    Hunt h;
    h.place(h.hunter, h.g.before_door);
    h.place(h.target, h.g.behind_door);
    // The near side of the door. The lock is set on this side alone, which is enough to stop a
    // hunter coming from here.
    EXIT_DATA* door = h.g.before_door->exit[NORTH];
    // A locked door holds the hunter back; it tries again on its next turn.
    door->exit_info |= EX_LOCKED;
    hunt(h.hunter);
    EXPECT_EQ(h.hunter->in_room, h.g.before_door);
    EXPECT_TRUE(door->exit_info & EX_CLOSED);
    door->exit_info &= ~EX_LOCKED;
    // The failed try did not end the hunt, so hunting is still set. This one call opens the door,
    // steps through and attacks.
    hunt(h.hunter);
    EXPECT_FALSE(door->exit_info & EX_CLOSED);
    EXPECT_TRUE(contains(h.heard(h.target), "Ты видишь, что дверь кто-то открыл.")) << "the far side opened too";
    EXPECT_EQ(h.hunter->in_room, h.g.behind_door);
    EXPECT_EQ(h.hunter->fighting, h.target);
}

TEST(Hunting, AMageStaysInItsAreaAndTransportsItselfWithoutAPath)
{
    Hunt h;
    SpellWatch watch{gsn_word_of_transportation};
    h.place(h.hunter, h.g.detour_start);
    h.place(h.witness, h.g.detour_start);
    h.place(h.target, h.g.detour_end);
    h.hunter->act |= ACT_MAGE;
    // Deliberately unlike the 110 expected below: the word of transportation is cast at a fixed
    // level, not at the mage's own.
    h.hunter->level = 40;
    hunt(h.hunter);
    EXPECT_EQ(h.hunter->in_room, h.g.detour_start) << "the way leads out of its area";
    ASSERT_EQ(watch.bodies.size(), 1u);
    EXPECT_EQ(watch.bodies[0].level, 110);
    EXPECT_EQ(watch.bodies[0].text, "Grid");
    EXPECT_EQ(watch.bodies[0].source, AFFECT_FROM_SPELL);
    EXPECT_TRUE(contains(h.heard(h.witness), "бормочет 'xave fy avedokilocy'"));
    EXPECT_EQ(h.hunter->hunting, h.target) << "the hunt goes on from where the word took it";

    // Another hunter takes the way out of the area.
    h.hunter->act &= ~ACT_MAGE;
    // The same start and target, but without the mage flag the search may leave the area, so the
    // first step east to 7001 is taken.
    hunt(h.hunter);
    EXPECT_EQ(h.hunter->in_room, h.g.outside);
}

TEST(Hunting, FourThreatsByTheDrawThenTheAttack)
{
    struct Row {
        int draw;
        const char* threat;
    };
    const Row rows[] = {
        {1, "Hу, вот мы и встретились..."},
        {2, "Помолись за свою душу..."},
        {3, "Умри же стоя!"},
        {4, "Сейчас ты УМРЁШЬ!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.draw);
        // A new fixture for each draw, because the attack clears hunting and sets fighting, which
        // would spoil the next row.
        Hunt h;
        h.place(h.hunter, h.g.line[0]);
        h.place(h.target, h.g.line[1]);
        h.place(h.witness, h.g.line[1]);
        // Fixes the draw that picks the threat and is set back to 0 right after the call, so it
        // covers hunt() and the attack inside it but nothing later.
        random_set_override(row.draw);
        hunt(h.hunter);
        random_set_override(0);
        EXPECT_EQ(h.hunter->in_room, h.g.line[1]);
        const std::string threat = std::string("'") + row.threat + "'.";
        const std::string to_target = h.heard(h.target), to_witness = h.heard(h.witness);
        // Only the hunter's own text is compared without its colour sequences; the other two are
        // searched as they were received.
        const std::string to_hunter = without_colour(h.heard(h.hunter));
        EXPECT_TRUE(contains(to_target, "пристально смотрит на тебя и произносит " + threat)) << to_target;
        EXPECT_TRUE(contains(to_witness, "пристально смотрит на Марию и произносит " + threat)) << to_witness;
        EXPECT_TRUE(contains(to_hunter, "Ты пристально смотришь на Марию и произносишь " + threat)) << to_hunter;
        EXPECT_EQ(h.hunter->hunting, nullptr);
        EXPECT_EQ(h.hunter->fighting, h.target);
    }
}

TEST(Hunting, WithoutAPathTheHunterSaysSoAndGivesUp)
{
    Hunt h;
    h.place(h.hunter, h.g.line[0]);
    h.place(h.witness, h.g.line[0]);
    h.place(h.target, h.g.island);
    hunt(h.hunter);
    // Compared whole, so the witness must hear this sentence and nothing else. Unlike the mage
    // without a path, this hunter drops its target.
    EXPECT_EQ(h.heard(h.witness), "Охотник пpоизносит 'Я не могу найти путь к Марии!'\r\n");
    EXPECT_EQ(h.hunter->hunting, nullptr);
    EXPECT_EQ(h.hunter->in_room, h.g.line[0]);
}

TEST(Hunting, ATargetInNoRoomEndsTheHunt)
{
    Hunt h;
    h.place(h.hunter, h.g.line[0]);
    h.place(h.witness, h.g.line[0]);
    // The target still exists and the hunter still points at it, but it stands nowhere. The hunt
    // must end in silence, without the complaint about a missing path.
    h.target->remove_from_room(true);
    hunt(h.hunter);
    EXPECT_EQ(h.hunter->hunting, nullptr);
    EXPECT_EQ(h.heard(h.witness), "");
    EXPECT_EQ(h.hunter->in_room, h.g.line[0]);
}

TEST(Hunting, ATargetInTheHuntersRoomIsAttackedAtOnce)
{
    Hunt h;
    // Both in one room, so there is no step to take: hunt() must go straight to the threat and the
    // attack.
    h.place(h.hunter, h.g.line[2]);
    h.place(h.target, h.g.line[2]);
    random_set_override(3);
    hunt(h.hunter);
    random_set_override(0);
    EXPECT_EQ(h.hunter->in_room, h.g.line[2]);
    EXPECT_TRUE(contains(h.heard(h.target), "Умри же стоя!"));
    EXPECT_EQ(h.hunter->fighting, h.target);
}

TEST(Hunting, TheMobileUpdateMovesOnlyHunters)
{
    Hunt h;
    h.place(h.hunter, h.g.line[0]);
    // Five rooms off, so that one update cannot reach the target and the single step to 6101 can
    // be told from an arrival.
    h.place(h.target, h.g.line[5]);
    h.hunter->act = (h.hunter->act & ~ACT_HUNTER) | ACT_SENTINEL; // no wandering after the step
    MobileUpdate();
    EXPECT_EQ(h.hunter->in_room, h.g.line[0]) << "a target alone makes no hunter";
    // The sentinel flag stays on, which shows that it does not hold back the step of a hunt.
    h.hunter->act |= ACT_HUNTER;
    MobileUpdate();
    EXPECT_EQ(h.hunter->in_room, h.g.line[1]);
}

TEST(Hunting, ArrivalNeedsATargetInTheRoom)
{
    Hunt h;
    EXPECT_FALSE(hunt_arrival(h.hunter, false)) << "the hunter is nowhere";
    h.place(h.hunter, h.g.line[0]);
    h.place(h.target, h.g.line[1]);
    EXPECT_FALSE(hunt_arrival(h.hunter, false));
    // Passing true asks for the transport when there is no arrival. This hunter lacks the mage
    // flag, so the answer must stay false.
    EXPECT_FALSE(hunt_arrival(h.hunter, true)) << "only a mage transports itself";
    h.hunter->hunting = nullptr;
    EXPECT_FALSE(hunt_arrival(h.hunter, false));
    // Checked once at the end for all the calls above: none of the refusals may have started a
    // fight.
    EXPECT_EQ(h.hunter->fighting, nullptr);
}

} // namespace hunting
