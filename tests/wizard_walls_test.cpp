// The hole and the gray walls: who and where a hole may swallow, where it
// leads, what a displaced character goes through; the walls room raised
// around a fight, its hourly collapse, and what outlives it (people,
// objects, fights, links, a player's saved room, the area file).
#include "wizard_walls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "affects.h"
#include "comm.h"
#include "db.h"
#include "events.h"
#include "fight.h"
#include "magic.h"
#include "mem.h"
#include "movement.h"
#include "necros.h"
#include "newolc.h"
#include "random.h"
#include "riding.h"
#include "script_value.h"
#include "service_standins.h"
#include "skills.h"
#include "spells.h"
#include "util.h"
#include "wizard.h"
#include "wizard_spells.h"

#include "support/files.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

namespace {

namespace fs = std::filesystem;

// Seeds the generator so that the next raw draws come out as asked.
void walls_seed_where(const std::function<bool()>& draws)
{
    // The search runs upward from 1, so the same condition settles on the same seed on every run
    // and the tests stay repeatable.
    for (uint32_t seed = 1; seed < 100000; ++seed) {
        random_seed(seed * 2654435761u, seed);
        if (draws()) {
            // Trying the condition has already used up draws, so the same pair is seeded again.
            // Without this the spell would meet the draws that follow the tested ones.
            random_seed(seed * 2654435761u, seed);
            return;
        }
    }
    // This failure is not fatal: the test goes on with the generator as the last attempt left it.
    ADD_FAILURE() << "no seed gives the draws";
}

// A native exit handler that answers 1 whatever its arguments are. The event case of the hole test
// hangs it on the square and expects the cast to be refused.
ScriptValue walls_refuse_exit(const Vector<ScriptValue>&)
{
    return ScriptValue(1);
}

// Walks the area's own room list, which is a separate path from the lookup by vnum, so the
// collapse test can check that a room has left both. It compares pointers without reading through
// wanted, so it may be asked about a room that has already been destroyed.
bool limbo_holds(const AREA_DATA* area, const ROOM_INDEX_DATA* wanted)
{
    for (const ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area)
        if (room == wanted)
            return true;
    return false;
}

// The tiny world with the limbo area (1..89: the void room 1 and the idle
// room 2) that holds the walls rooms. Ivan casts at level 40 in the square
// beside a wolf and Maria. The forced draw 512 fails every saving throw.
class WallsTest : public ::testing::Test {
protected:
    // The forced draw and limbo_area are globals that outlive the fixture, so their old values are
    // kept here before the body replaces them. Both fields are declared after the world and are
    // therefore read once it has been built.
    WallsTest() : saved_override_(random_override()), saved_limbo_(limbo_area)
    {
        random_set_override(512);
        // The range matters to the walls tests: 1 and 2 are taken by the two rooms below, so the
        // first free vnum is 3.
        limbo = w.add_area("Limbo", "Лимбо", 1, 89);
        void_room = w.add_room(limbo, ROOM_VNUM_LIMBO, "Void");
        idle_room = w.add_room(limbo, ROOM_VNUM_IDLE, "Limbo");
        limbo_area = limbo;
        wolf = w.add_mobile(w.wolf_proto, w.square);
        // Round, equal health makes the thresholds easy to place: 900 counts as hurt, and a fifth
        // of the maximum is 200.
        for (CHAR_DATA* ch : {w.ivan, w.maria, wolf})
            ch->hit = ch->max_hit = ch->perm_hit = 1000;
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            out.attach(ch);
    }
    ~WallsTest() override
    {
        // The destructor body runs before the members are destroyed, so the global stops pointing
        // at this world's area while that world still exists.
        limbo_area = saved_limbo_;
        random_set_override(saved_override_);
    }

    // The spell's pre-check and body as a cast of the command; whether the
    // body ran.
    bool walls_cast(int skill, CHAR_DATA* victim)
    {
        CastContext cast(skill, 40, w.ivan, victim, AFFECT_FROM_SPELL);
        // False means that the pre-check turned the cast away. A spell that starts and then fails,
        // as when a victim saves or the walls crumble, has passed this point, so tests of such
        // endings look at the text and the rooms instead.
        return cast.invoke(INVOKE_PRECHECK);
    }

    // Ivan, a little hurt, fights the wolf.
    void walls_fight()
    {
        // 900 of 1000 lies between the two health limits of the gray walls: below the maximum,
        // where they crumble, and above a fifth of it, where they fall sated.
        w.ivan->hit = 900;
        begin_fighting(w.ivan, wolf);
        // A fatal assertion leaves just this helper; the calling test carries on after it.
        ASSERT_NE(w.ivan->fight, nullptr);
    }

    // The walls rise around Ivan's fight with the wolf: the new room.
    ROOM_INDEX_DATA* walls_raise()
    {
        walls_fight();
        // A two-bit draw of zero makes the walls crumble, so a seed giving 1, 2 or 3 is chosen. It
        // is set after the fight has begun, so that no draw made there can shift the one meant for
        // the spell. The forced 512 stays in place meanwhile: these raw draws follow the seed, not
        // the override.
        walls_seed_where([] { return random_bits(2) != 0; });
        walls_cast(gsn_gray_walls, wolf);
        // A successful cast carries the caster along, so his room is the new one. Had the walls
        // crumbled, this would be the square and the check below would report it.
        ROOM_INDEX_DATA* walls = w.ivan->in_room;
        EXPECT_TRUE(is_gray_walls_room(walls));
        return walls;
    }

    // Declared first and so destroyed last: the capture attached to its characters goes away
    // before they do.
    TinyWorld w;
    OutputCapture out;
    AREA_DATA* limbo = nullptr;
    ROOM_INDEX_DATA* void_room = nullptr;
    ROOM_INDEX_DATA* idle_room = nullptr;
    CHAR_DATA* wolf = nullptr;

private:
    int saved_override_;
    AREA_DATA* saved_limbo_;
};

// ---------------------------------------------------------------------------
// Hole

TEST_F(WallsTest, HoleRefusesWhomAndWhereItMayNotSwallow)
{
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    AREA_DATA* maze = w.add_area("Maze", "Лабиринт", 6000, 6099);
    ROOM_INDEX_DATA* maze_room = w.add_room(maze, 6000, "Maze");
    // One case points this global at the maze, and the loop puts the saved value back after each
    // pass.
    AREA_DATA* saved_labyrinth = labyrinth_area;
    struct Case {
        const char* label;
        // Runs inside the loop just before the cast, not while the table is built, so a change
        // made for one case is absent from those before it.
        std::function<CHAR_DATA*()> arrange; // the victim
        bool swallowed;
    };
    const Case cases[] = {
        {"another character", [&] { return wolf; }, true},
        {"oneself at peace", [&] { return w.ivan; }, true},
        {"oneself while fighting",
         [&] {
             begin_fighting(w.ivan, w.maria);
             return w.ivan;
         },
         false},
        {"one's mount under adrenaline",
         [&] {
             // Both conditions are set together: the mount is linked to its rider and the
             // adrenaline ends 100 seconds from now. The reset later writes -1, which lies in the
             // past.
             link_rider(w.ivan, horse);
             w.ivan->pcdata->strong_adrenaline_end = current_time + 100;
             return horse;
         },
         false},
        {"a mobile that no hole takes",
         [&] {
             wolf->act |= ACT_NO_HOLE;
             return wolf;
         },
         false},
        {"a servant of a lower kind despite it",
         [&] {
             wolf->act |= ACT_NO_HOLE;
             // The rank outweighs the mobile's flag: 2 is swallowed in spite of ACT_NO_HOLE, while
             // 5 in the next case stays protected by it.
             wolf->undead->rank = 2;
             return wolf;
         },
         true},
        {"a servant of a higher kind",
         [&] {
             wolf->act |= ACT_NO_HOLE;
             wolf->undead->rank = 5;
             return wolf;
         },
         false},
        {"a safe room",
         [&] {
             w.square->room_flags |= ROOM_SAFE;
             return wolf;
         },
         false},
        {"a gray walls room",
         [&] {
             w.square->room_flags |= ROOM_GRAY_WALL;
             return wolf;
         },
         false},
        {"a game's copy of an area",
         [&] {
             w.city->flags |= AREA_INSTANCE;
             return wolf;
         },
         false},
        {"the labyrinth area",
         [&] {
             labyrinth_area = maze;
             // Caster and victim both move, so the cast happens wholly inside the area that now
             // counts as the labyrinth.
             char_to_room(wolf, maze_room);
             char_to_room(w.ivan, maze_room);
             return wolf;
         },
         false},
        {"a room's exit event refusing it",
         [&] {
             add_native_event(w.square->events, EVENTS_ROOM, "EXIT", walls_refuse_exit);
             return wolf;
         },
         false},
    };
    // The servant record is linked both ways and into the global list before the loop starts,
    // because the two rank cases and the reset at the end of each pass write through wolf->undead.
    UNDEAD_DATA* undead = NEW_RECORD UNDEAD_DATA;
    undead->servant = wolf;
    undead->next = undead_list;
    undead_list = undead;
    wolf->undead = undead;
    for (const Case& c : cases) {
        CHAR_DATA* victim = c.arrange();
        // Read after the arrangement, since that may have moved the victim: in the labyrinth case
        // the room to stay in is the maze room, not the square.
        ROOM_INDEX_DATA* from = victim->in_room;
        // Drops what the arrangement printed, such as the start of a fight, so the refusal found
        // below belongs to this cast.
        out.take(w.ivan);
        EXPECT_EQ(walls_cast(gsn_hole, victim), c.swallowed) << c.label;
        // This world has no underground area for the hole to lead to, so a swallowed victim lands
        // in the void room.
        EXPECT_EQ(victim->in_room, c.swallowed ? void_room : from) << c.label;
        if (!c.swallowed) {
            EXPECT_NE(out.text(w.ivan).find("У тебя ничего не получилось."), std::string::npos) << c.label;
        }

        // Back to the start for the next case.
        labyrinth_area = saved_labyrinth;
        w.city->flags &= ~AREA_INSTANCE;
        w.square->room_flags &= ~(ROOM_SAFE | ROOM_GRAY_WALL);
        // The handler list is released and the pointer cleared, or the refusing exit would still
        // hold when the characters are cast upon again.
        Event::Release(w.square->events);
        w.square->events = nullptr;
        wolf->act &= ~ACT_NO_HOLE;
        wolf->undead->rank = 0;
        w.ivan->pcdata->strong_adrenaline_end = -1;
        if (w.ivan->mount)
            unlink_rider(w.ivan, false);
        // Fights are ended before anyone is moved. Maria needs no move, as no case displaces her.
        cease_fighting(w.ivan);
        for (CHAR_DATA* ch : {w.ivan, wolf, horse})
            char_to_room(ch, w.square);
    }
}

TEST_F(WallsTest, HoleLeadsByTheSectorItOpensIn)
{
    AREA_DATA* caves = w.add_area("Caves", "Пещеры", 6000, 6099);
    ROOM_INDEX_DATA* cave = w.add_room(caves, 6000, "Cave");
    AREA_DATA* hidden = w.add_area("Hidden caves", "Пещеры", 6100, 6199);
    w.add_room(hidden, 6100, "Hidden cave");
    // This area has the 0x2000 flag that opens the caves to a hole, and 0x200 besides. The first
    // case still expects the void, which shows that 0x200 keeps an area out of the choice.
    hidden->flags |= 0x2000 | 0x200;
    AREA_DATA* sky = w.add_area("Sky", "Небо", 2600, 2699);
    ROOM_INDEX_DATA* cloud = w.add_room(sky, 2605, "Cloud");
    AREA_DATA* sea = w.add_area("Sea", "Море", 12500, 12899);
    ROOM_INDEX_DATA* deep = w.add_room(sea, 12600, "Deep");
    struct Case {
        const char* label;
        int sector;
        int draw;                    // the forced draw: the vnum of a range
        std::function<void()> world; // what the world holds besides
        // Null stands for room 2629, which cannot be named here because the case itself adds it
        // once the loop reaches it.
        ROOM_INDEX_DATA* expected;
    };
    // For air and water the draw is used directly as a vnum. 2605 exists and is chosen; 2610 does
    // not, so the hole falls back to 2629, the last room. 12601 is missing too, and with no last
    // room in the sea the void remains. The caves hold a single room, so there the draw makes no
    // difference.
    const Case cases[] = {
        {"land without an underground area: the void", SECT_FIELD, 512, [] {}, void_room},
        {"land: a room below", SECT_FIELD, 512, [&] { caves->flags |= 0x2000; }, cave},
        {"desert: a room below", SECT_DESERT, 512, [&] { caves->flags |= 0x2000; }, cave},
        {"air: the room drawn", SECT_AIR, 2605, [] {}, cloud},
        {"air: the last room when the drawn one is missing", SECT_AIR, 2610,
         [&] { w.add_room(sky, 2629, "Last cloud"); }, nullptr},
        {"water: the room drawn", SECT_WATER_SWIM, 12600, [] {}, deep},
        {"under water without the last room: the void", SECT_UNDERWATER, 12601, [] {}, void_room},
    };
    for (const Case& c : cases) {
        // Has to come before the expected room is looked up, since one case creates that room in
        // this step.
        c.world();
        random_set_override(c.draw);
        w.square->sector = c.sector;
        ROOM_INDEX_DATA* expected = c.expected ? c.expected : get_room_index(2629);
        // The destination is asked for directly and the wolf does not move, so there are no
        // positions to restore between cases.
        EXPECT_EQ(find_hole_destination(wolf), expected) << c.label;
        // Closes the caves again, so a later case that needs them must open them itself. The added
        // room 2629 stays, which does not touch the water cases that follow.
        caves->flags &= ~int64_t(0x2000);
    }
}

TEST_F(WallsTest, HoleOpensAndSwallowsAsTheRoomAndTheSaveDecide)
{
    struct Case {
        const char* label;
        int sector;
        bool flies;
        // Decides the saving throw: 512 fails it and the wolf is swallowed, 1 passes it and she
        // stays.
        int draw;
        const char* opening;
        const char* ending;
        bool swallowed;
    };
    const Case cases[] = {
        {"land", SECT_CITY, false, 512, "Земля разверзлась под волчицей!", "Волчица падает туда!", true},
        {"a flier over land", SECT_CITY, true, 512, "Земля разверзлась под волчицей!",
         "Какая-то сила затягивает волчицу туда!", true},
        {"water", SECT_WATER_SWIM, false, 512, "Около волчицы возникает водоворот!", "Волчица падает туда!", true},
        {"air", SECT_AIR, true, 512, "Мощный вихрь налетает на волчицы!", "Волчицы уносит в неизвестном направлении.",
         true},
        {"desert", SECT_DESERT, false, 512, "Около волчицы возникает пыльный вихрь!", "Волчица падает туда!", true},
        {"a saved throw", SECT_CITY, false, 1, "Земля разверзлась под волчицей!", "Волчице удаётся спастись.", false},
    };
    for (const Case& c : cases) {
        w.square->sector = c.sector;
        if (c.flies)
            wolf->affected_by |= int64_t(AFF_FLYING);
        random_set_override(c.draw);
        out.take(w.ivan);
        // The result is ignored because even the saved throw gets through the pre-check: the hole
        // opens first, and the save is settled inside the spell.
        walls_cast(gsn_hole, wolf);
        const std::string seen = out.take(w.ivan);
        EXPECT_NE(seen.find(c.opening), std::string::npos) << c.label << "\n" << seen;
        EXPECT_NE(seen.find(c.ending), std::string::npos) << c.label << "\n" << seen;
        // No sky, sea or cave area is added in this test, so air and water also end in the void
        // room, like land.
        EXPECT_EQ(wolf->in_room, c.swallowed ? void_room : w.square) << c.label;
        cease_fighting(w.ivan);
        wolf->affected_by &= ~int64_t(AFF_FLYING);
        char_to_room(wolf, w.square);
    }
}

TEST_F(WallsTest, HoleMarksAVictimWhenBothAreUnderAdrenaline)
{
    // Ivan is under adrenaline in both passes and just Maria's state changes. The pass without the
    // mark comes first, so a mark seen in the second was made by that cast.
    for (bool both : {false, true}) {
        w.ivan->pcdata->strong_adrenaline_end = current_time + 100;
        w.maria->pcdata->strong_adrenaline_end = both ? current_time + 100 : -1;
        walls_cast(gsn_hole, w.maria);
        EXPECT_EQ(w.maria->in_room, void_room);
        EXPECT_EQ(w.maria->is_affected(gsn_hole), both) << both;
        cease_fighting(w.ivan);
        char_remove_affect_types(w.maria, {gsn_hole});
        char_to_room(w.maria, w.square);
    }
}

TEST_F(WallsTest, DisplacementWakesTamesAndUnseatsTheVictim)
{
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    // Maria waits in the glade as the witness whose output shows the arrival.
    char_to_room(w.maria, w.glade);
    wolf->act |= ACT_AGGRESSIVE;
    // The sleep is a real affect with its own bit, so the check below sees whether the
    // displacement removed the affect itself.
    char_add_affect(wolf, JOIN_STRONGER, gsn_sleep, AFFECT_FROM_SPELL, 5, 10,
                    {{APPLY_AFFECT_BITS, int64_t(AFF_SLEEP)}});

    displace_char(w.ivan, wolf, w.glade);
    EXPECT_EQ(wolf->in_room, w.glade);
    EXPECT_FALSE(wolf->act & ACT_AGGRESSIVE) << "away from home it is no longer aggressive";
    EXPECT_FALSE(wolf->is_affected(gsn_sleep));
    EXPECT_NE(out.take(w.maria).find("Волчица внезапно появляется."), std::string::npos);

    // At home it keeps its temper.
    wolf->act |= ACT_AGGRESSIVE;
    // Home is told by this vnum. With the thicket as both home and destination, the aggression
    // flag set again above must survive the move.
    wolf->home_vnum = w.thicket->vnum;
    displace_char(w.ivan, wolf, w.thicket);
    EXPECT_TRUE(wolf->act & ACT_AGGRESSIVE);

    link_rider(w.ivan, horse);
    displace_char(w.ivan, w.ivan, w.glade);
    EXPECT_EQ(w.ivan->in_room, w.glade);
    // Only the rider is displaced: the horse stays behind, and the link between them is undone.
    EXPECT_EQ(horse->in_room, w.square);
    EXPECT_EQ(w.ivan->mount, nullptr) << "the rider falls without the mount";
    EXPECT_NE(out.take(w.ivan).find("Ты падаешь!"), std::string::npos);

    // Nothing happens to one already there.
    out.take(w.maria);
    // The output was cleared first because Maria had just seen Ivan arrive in this same glade; now
    // even she must be told nothing.
    displace_char(w.ivan, w.ivan, w.glade);
    EXPECT_EQ(out.take(w.maria), "");
}

// ---------------------------------------------------------------------------
// Gray walls: whether they rise

TEST_F(WallsTest, GrayWallsAreRefusedInClosedRoomsAndAreas)
{
    AREA_DATA* saved_mansions = mansion_area;
    struct Case {
        const char* label;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"a safe room", [&] { w.square->room_flags |= ROOM_SAFE; }},
        {"a prison", [&] { w.square->room_flags |= ROOM_PRISON; }},
        {"a room nobody quits in", [&] { w.square->room_flags |= ROOM_NO_QUIT; }},
        {"a gray walls room", [&] { w.square->room_flags |= ROOM_GRAY_WALL; }},
        {"a gods' area", [&] { w.city->flags |= AREA_GODSONLY; }},
        {"the mansions", [&] { mansion_area = w.city; }},
    };
    // One fight serves all the cases, since a refused cast never reaches the spell's body and
    // leaves the fight as it was.
    walls_fight();
    const int64_t flags = w.square->room_flags;
    for (const Case& c : cases) {
        c.arrange();
        out.take(w.ivan);
        // Unlike walls that rise and crumble, a forbidden place stops the cast in the pre-check,
        // so the result is false.
        EXPECT_FALSE(walls_cast(gsn_gray_walls, wolf)) << c.label;
        EXPECT_NE(out.text(w.ivan).find("Здесь нельзя это делать."), std::string::npos) << c.label;
        w.square->room_flags = flags;
        w.city->flags &= ~AREA_GODSONLY;
        mansion_area = saved_mansions;
    }
    // The limbo list still ends after its second room, the void and idle rooms made by the
    // fixture.
    EXPECT_EQ(limbo->rooms->next_in_area->next_in_area, nullptr) << "no room was made";
}

TEST_F(WallsTest, GrayWallsCrumbleUnlessAHurtCasterFightsWithoutCooldown)
{
    struct Case {
        const char* label;
        std::function<void()> arrange;
        bool names_victim; // a named victim is provoked into a fight first
        const char* text;
    };
    // Each case breaks one condition of an otherwise successful cast. For the blood case 1000 / 5
    // - 1 gives 199, just under a fifth of full health. For the vnum case the area is cut down to
    // 1..2, and both numbers are taken.
    const Case cases[] = {
        {"at full health", [&] { w.ivan->hit = w.ivan->max_hit; }, true, "рассыпались в пыль"},
        {"not fighting", [&] { cease_fighting(w.ivan); }, false, "рассыпались в пыль"},
        {"on cooldown",
         [&] {
             char_add_affect_secs(w.ivan, JOIN_REFUSE_WEAKER, gsn_gray_walls, AFFECT_FROM_SPELL, 60, 40,
                                  {{APPLY_UNFADE, 0}});
         },
         true, "рассыпались в пыль"},
        {"a zero draw", [&] { walls_seed_where([] { return random_bits(2) == 0; }); }, true, "рассыпались в пыль"},
        {"sated with blood", [&] { w.ivan->hit = w.ivan->max_hit / 5 - 1; }, true, "пресытившись твоей"},
        {"no free vnum", [&] { limbo->max_vnum = ROOM_VNUM_IDLE; }, true, "отторгнув чужеродный камень"},
    };
    for (const Case& c : cases) {
        // Also sets Ivan's health back to 900, which undoes the cases that change it.
        walls_fight();
        // A favourable draw is prepared before the arrangement, so the zero-draw case can replace
        // the seed with its own.
        walls_seed_where([] { return random_bits(2) != 0; });
        c.arrange();
        out.take(w.ivan);
        walls_cast(gsn_gray_walls, c.names_victim ? wolf : nullptr);
        const std::string seen = out.take(w.ivan);
        EXPECT_NE(seen.find("начали подниматься из-под земли..."), std::string::npos) << c.label;
        EXPECT_NE(seen.find(c.text), std::string::npos) << c.label << "\n" << seen;
        EXPECT_EQ(w.ivan->in_room, w.square) << c.label;
        EXPECT_EQ(limbo->rooms->next_in_area->next_in_area, nullptr) << c.label;
        limbo->max_vnum = 89;
        // The cooldown has to go, or the cases after it would crumble for that reason instead of
        // their own.
        char_remove_affect_types(w.ivan, {gsn_gray_walls});
        cease_fighting(w.ivan);
    }
}

TEST_F(WallsTest, GrayWallsCloseTheFightInACopyOfTheRoom)
{
    w.square->description = "Площадь.";
    w.add_extra_descr(w.square->extra_descr, "фонтан", "Старый фонтан.");
    w.add_extra_descr(w.square->extra_descr, "статуя", "Статуя.");
    w.square->light = 2;
    CHAR_DATA* bystander = w.add_mobile(w.wolf_proto, w.square);
    // Two sustained spells are laid on the square: one between the fighters, which must follow
    // them, and one between Maria and the bystander, which must stay.
    sustained_spell_add(w.square->sustained_spells, w.ivan, wolf, gsn_burning_grounds, 30, nullptr);
    sustained_spell_add(w.square->sustained_spells, w.maria, bystander, gsn_burning_grounds, 30, nullptr);
    // Taken before the cast, so the copy's flags can be compared with the original ones plus the
    // three that the walls add.
    const int64_t flags = w.square->room_flags;

    ROOM_INDEX_DATA* walls = walls_raise();
    // Fatal on purpose: if Ivan were still in the square, the comparisons below would set the room
    // against itself and many would pass without proving anything.
    ASSERT_NE(walls, w.square);
    EXPECT_EQ(walls->area, limbo);
    EXPECT_EQ(walls->vnum, 3) << "the first free vnum of the limbo area";
    EXPECT_EQ(get_room_index(3), walls);
    EXPECT_STREQ(walls->name, w.square->name);
    EXPECT_EQ(walls->description, w.square->description);
    ASSERT_NE(walls->extra_descr, nullptr);
    EXPECT_STREQ(walls->extra_descr->keyword, w.square->extra_descr->keyword);
    ASSERT_NE(walls->extra_descr->next, nullptr);
    EXPECT_EQ(walls->extra_descr->next->description, w.square->extra_descr->next->description);
    EXPECT_EQ(walls->room_flags, flags | ROOM_DARK | ROOM_NO_QUIT | ROOM_GRAY_WALL);
    EXPECT_EQ(walls->sector, w.square->sector);
    EXPECT_EQ(walls->light, 2);
    // The origin is kept as a vnum, not a pointer, so it can be looked up when the walls fall and
    // found missing if that room is gone.
    EXPECT_EQ(walls->walls_origin, 3002);
    EXPECT_EQ(walls->walls_caster, w.ivan->name);

    // The fight moved whole; the bystanders stayed, and each link is where
    // its parties are.
    EXPECT_EQ(wolf->in_room, walls);
    EXPECT_EQ(w.ivan->fight->room, walls);
    EXPECT_EQ(w.ivan->fighting, wolf);
    EXPECT_EQ(w.maria->in_room, w.square);
    // The spell is found here with 0 for the skill, though it was added under gsn_burning_grounds,
    // so 0 does not narrow the search to one skill.
    EXPECT_NE(sustained_spell_find(walls->sustained_spells, 0, w.ivan, wolf), nullptr);
    EXPECT_EQ(sustained_spell_find(walls->sustained_spells, 0, w.maria, nullptr), nullptr);
    EXPECT_EQ(sustained_spell_find(w.square->sustained_spells, 0, w.ivan, nullptr), nullptr);
    EXPECT_NE(sustained_spell_find(w.square->sustained_spells, 0, w.maria, bystander), nullptr);

    EXPECT_TRUE(w.ivan->is_affected(gsn_gray_walls)) << "the cooldown";
    EXPECT_NE(out.text(w.ivan).find("встали вокруг, глухие к мольбам."), std::string::npos);
    EXPECT_EQ(out.text(w.maria).find("встали вокруг"), std::string::npos) << "heard only inside";
}

// ---------------------------------------------------------------------------
// Gray walls: the hourly update

TEST_F(WallsTest, OccupiedWallsFirstLoseTheirDarknessThenStandOnAOne)
{
    ROOM_INDEX_DATA* walls = walls_raise();
    // The first update just clears the darkness, whatever the generator would give; the draw
    // matters from the second update on.
    gray_walls_update(walls);
    EXPECT_FALSE(walls->room_flags & ROOM_DARK);
    EXPECT_EQ(w.ivan->in_room, walls);

    // With people inside, a one-bit draw of 1 leaves the walls standing and 0 brings them down.
    walls_seed_where([] { return random_bits(1) == 1; });
    gray_walls_update(walls);
    EXPECT_EQ(w.ivan->in_room, walls);
    EXPECT_EQ(get_room_index(walls->vnum), walls);
}

TEST_F(WallsTest, CollapsingWallsGiveEverythingBackToTheRoomTheyRoseIn)
{
    struct Case {
        const char* label;
        bool origin_gone;
    };
    for (const Case& c : {Case{"to the room they rose in", false}, Case{"to the void room", true}}) {
        ROOM_INDEX_DATA* walls = walls_raise();
        // Kept aside because the collapse destroys the room; afterwards the walls pointer is good
        // for comparison alone.
        const int vnum = walls->vnum;
        // Clearing the darkness by hand skips the first stage, so a single update goes straight to
        // the draw.
        walls->room_flags &= ~ROOM_DARK;
        if (c.origin_gone)
            walls->walls_origin = 4242;
        ROOM_INDEX_DATA* back = c.origin_gone ? void_room : w.square;
        // Maria stands where the walls' contents should come out, to see the people appear.
        char_to_room(w.maria, back);
        OBJ_DATA* torch = w.add_object(w.torch_proto, walls);
        sustained_spell_add(walls->sustained_spells, w.ivan, wolf, gsn_burning_grounds, 30, nullptr);
        // A player who went idle inside comes back to where the walls stood.
        CHAR_DATA* idle = w.add_player("Petr", "Пет|р|ра|ру|ра|ром|ре", SEX_MALE, 10, idle_room);
        // The kept room is a plain pointer, so the collapse has to redirect it before the room is
        // destroyed.
        idle->kept_room = walls;

        walls_seed_where([] { return random_bits(1) == 0; });
        out.take(w.ivan);
        out.take(w.maria);
        gray_walls_update(walls);

        EXPECT_EQ(get_room_index(vnum), nullptr) << c.label;
        EXPECT_FALSE(limbo_holds(limbo, walls)) << c.label;
        EXPECT_EQ(w.ivan->in_room, back) << c.label;
        EXPECT_EQ(wolf->in_room, back) << c.label;
        ASSERT_NE(w.ivan->fight, nullptr) << c.label;
        EXPECT_EQ(w.ivan->fight->room, back) << c.label;
        EXPECT_EQ(w.ivan->fighting, wolf) << c.label;
        EXPECT_EQ(torch->in_room, back) << c.label;
        // The sustained spell must come out together with its two parties, since its link belongs
        // to the room they are in.
        EXPECT_NE(sustained_spell_find(back->sustained_spells, gsn_burning_grounds, w.ivan, wolf), nullptr) << c.label;
        EXPECT_EQ(idle->kept_room, back) << c.label;
        EXPECT_NE(out.take(w.ivan).find("Яркий свет вдруг ударил в глаза."), std::string::npos) << c.label;
        const std::string seen = out.take(w.maria);
        EXPECT_NE(seen.find("Из небытия, осыпанный серой пылью, вдруг появляется Иван."), std::string::npos)
            << c.label << "\n" << seen;
        EXPECT_NE(seen.find("осыпанная серой пылью, вдруг появляется волчица."), std::string::npos)
            << c.label << "\n" << seen;

        cease_fighting(w.ivan);
        // Without this the cooldown from the first pass would make the second pass's walls
        // crumble.
        char_remove_affect_types(w.ivan, {gsn_gray_walls});
        for (CHAR_DATA* ch : {w.ivan, wolf, w.maria})
            char_to_room(ch, w.square);
    }
}

TEST_F(WallsTest, EmptyWallsFallAndOtherLimboRoomsStay)
{
    ROOM_INDEX_DATA* walls = walls_raise();
    const int vnum = walls->vnum;
    OBJ_DATA* torch = w.add_object(w.torch_proto, walls);
    // The walls are still dark and no draw is prepared. They fall at the first update all the
    // same, because an empty room skips both the loss of darkness and the draw.
    cease_fighting(w.ivan);
    for (CHAR_DATA* ch : {w.ivan, wolf})
        char_to_room(ch, w.square);
    // A room a builder flagged as walls names no room it rose in: the
    // update leaves it alone.
    ROOM_INDEX_DATA* built = w.add_room(limbo, 40, "Built walls");
    built->room_flags |= ROOM_GRAY_WALL;

    for (ROOM_INDEX_DATA* room : {void_room, idle_room, built, walls})
        gray_walls_update(room);
    EXPECT_EQ(get_room_index(vnum), nullptr);
    // With nobody left inside, the objects still return to the room where the walls rose.
    EXPECT_EQ(torch->in_room, w.square);
    EXPECT_EQ(get_room_index(ROOM_VNUM_LIMBO), void_room);
    EXPECT_EQ(get_room_index(ROOM_VNUM_IDLE), idle_room);
    EXPECT_EQ(get_room_index(40), built);
}

// ---------------------------------------------------------------------------
// What outlives the walls

TEST_F(WallsTest, APlayerSavedInsideComesBackWhereTheWallsRose)
{
    SavingScope saving(true);
    const fs::path players = scratch_directory() / "player";
    fs::create_directories(players);
    ROOM_INDEX_DATA* walls = walls_raise();
    ASSERT_TRUE(w.ivan->save());
    // The file names the square, 3002, and not the walls' own vnum, which may be gone by the time
    // the player returns.
    EXPECT_NE(read_file(players / "Ivan").find("Room 3002\n"), std::string::npos);

    // No room has this vnum, so the save cannot use the origin and falls back to the temple, 3001.
    walls->walls_origin = 4242;
    ASSERT_TRUE(w.ivan->save());
    EXPECT_NE(read_file(players / "Ivan").find("Room 3001\n"), std::string::npos) << "its room is gone: the temple";
    fs::remove(players / "Ivan");
}

TEST_F(WallsTest, TheLimboAreaFileNeverHoldsAWallsRoom)
{
    ROOM_INDEX_DATA* walls = walls_raise();
    const std::string file = "walls_limbo_test.are";
    replace_string(limbo->file_name, file.c_str());
    ASSERT_TRUE(write_area_files(limbo, false));
    const std::string text = read_file(fs::current_path() / file);
    // Removed before the checks, so a failed expectation leaves no file in the working directory.
    fs::remove(fs::current_path() / file);
    // Finding the idle room proves that the file was written and uses this heading, which gives
    // meaning to the absence checked next.
    EXPECT_NE(text.find("#ROOM 2\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("#ROOM " + std::to_string(walls->vnum)), std::string::npos) << text;
}

} // namespace
