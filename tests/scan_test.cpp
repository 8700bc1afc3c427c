// Looking around: how far the eye reaches, what it misses in the dark and
// in hiding, riders on their mounts, the order of the names, closed doors
// and gray walls; and hiding, sneaking and showing oneself again.
#include "scan.h"

#include "affects.h"
#include "handlers.h"
#include "mem.h"
#include "position.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Ivan in the lookout room 3020; north of it a line of six rooms
// 3021..3026, east a closed door to 3027. Maria stands where a case puts
// her.
class ScanTest : public ::testing::Test {
protected:
    // Sets up the one layout that all tests here share; a test then moves Maria or changes a flag
    // rather than building rooms of its own.
    ScanTest()
    {
        // The first room hangs on the lookout and each later one on the room before it, so line[i]
        // lies i + 1 steps north.
        for (int i = 0; i < 6; ++i) {
            line.push_back(w.add_room(w.city, 3021 + i, "Дорога"));
            // The sector matters to the forester cases below: a city hides what a field does not.
            line.back()->sector = SECT_CITY;
            w.add_exit(i == 0 ? lookout : line[size_t(i) - 1], 0, line.back());
        }
        // Direction 1 is east, as 0 is north. The door's name is given with its case endings
        // because the scan uses the accusative, "закрытую дверь".
        w.add_exit(lookout, 1, behind_door, EX_ISDOOR | EX_CLOSED, "двер|ь|и|и|ь|ью|и");
        w.ivan->put_in_room(lookout, false);
        w.maria->put_in_room(line[0], false);
        cap.attach(w.ivan);
        cap.attach(w.maria);
    }
    // Tests fix the roll through a global override, so the value found at the start is put back
    // for whatever runs next.
    ~ScanTest() override { random_set_override(saved_override_); }

    std::string scan(const char* argument = "")
    {
        // The command takes a writable buffer, so the literal is copied first. Arguments longer
        // than 63 bytes would be cut.
        char text[64];
        snprintf(text, sizeof text, "%s", argument);
        do_scan(w.ivan, text);
        return cap.take(w.ivan);
    }

    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    // The order of these members matters: the rooms below are created through w in their own
    // initializers, so w must be constructed before them.
    TinyWorld w;
    OutputCapture cap;
    ROOM_INDEX_DATA* lookout = w.add_room(w.city, 3020, "Дозор");
    ROOM_INDEX_DATA* behind_door = w.add_room(w.city, 3027, "Чулан");
    std::vector<ROOM_INDEX_DATA*> line;
    const int saved_override_ = random_override();
};

// Own room first, then the directions. The look goes one room deep, and a closed door is reported
// in place of what lies behind it. Ivan does not list himself.
TEST_F(ScanTest, TheOwnRoomTheDirectionsAndTheClosedDoor)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, lookout);
    (void)wolf;
    // The captured connection shows no colours.
    EXPECT_EQ(scan(), "Всё оглядев, ты видишь:\r\n"
                      "здесь:\r\n"
                      "    волчица, прямо тут.\r\n"
                      "север:\r\n"
                      "    Мария, рядом на north.\r\n"
                      "восток:\r\n"
                      "    Ты видишь закрытую дверь (door).\r\n");
    // Looking around is not announced to those who are seen.
    EXPECT_EQ(cap.take(w.maria), "");
}

// The depth is 1, plus 1 for farsight, plus 3 when a direction is named: 1, 2, 4 or 5 rooms. Each
// sum has one case at its limit and one a room beyond it.
struct DepthCase {
    const char* name;
    bool farsight;
    const char* argument;
    int maria_at; // index into the line
    bool seen;
};

// GoogleTest finds this by its parameter type and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

const DepthCase depth_cases[] = {
    {"one_room_deep", false, "", 0, true},
    {"not_two", false, "", 1, false},
    {"two_with_farsight", true, "", 1, true},
    {"not_three_with_farsight", true, "", 2, false},
    {"a_direction_adds_three", false, "north", 3, true},
    {"but_not_four", false, "north", 4, false},
    {"north_with_farsight_is_five_deep", true, "север", 4, true},
    {"and_not_six", true, "север", 5, false},
};

class ScanDepthTest : public ScanTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(ScanDepthTest, Depth)
{
    const DepthCase& c = GetParam();
    if (c.farsight)
        w.ivan->affected_by |= AFF_FARSIGHT;
    // Takes her out of the first room, where the fixture put her. Index 3 means four steps away,
    // the limit for a named direction without farsight.
    w.maria->put_in_room(line[size_t(c.maria_at)], false);
    const std::string said = scan(c.argument);
    EXPECT_EQ(has(said, "    Мария, "), c.seen) << said;
    // The heading and the wording with a number apply from two steps on; one step away the text is
    // "рядом" and has no count.
    if (c.seen && c.maria_at > 0) {
        const std::string distance = std::to_string(c.maria_at + 1);
        EXPECT_TRUE(has(said, distance + " север:\r\n    Мария, в " + distance + " шагах на north.\r\n"))
            << said;
    }
    // A direction limits the look to it.
    EXPECT_EQ(has(said, "закрытую дверь"), c.argument[0] == '\0') << said;
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores and must not repeat.
INSTANTIATE_TEST_SUITE_P(Scan, ScanDepthTest, ::testing::ValuesIn(depth_cases),
                         [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

// The whole output is compared, so an unknown word gets the question and no fallback to a full
// look.
TEST_F(ScanTest, AnotherWordIsNoDirection)
{
    EXPECT_EQ(scan("туда"), "В какую сторону смотреть?\r\n");
}

struct SeenCase {
    const char* name;
    // Changes the world before the look and receives the room where Maria stands; null leaves
    // everything as the fixture built it.
    std::function<void(TinyWorld&, ROOM_INDEX_DATA* north)> setup;
    bool seen;
};

void PrintTo(const SeenCase& c, std::ostream* os) { *os << c.name; }

// The cases build on one another. Detecting the hidden does not reach into the next room, and the
// forester's eye does so in a field but not in the city, even with detection added.
const SeenCase seen_cases[] = {
    {"plain", nullptr, true},
    {"a_dark_room", [](TinyWorld&, ROOM_INDEX_DATA* north) { north->room_flags |= ROOM_DARK; }, false},
    {"a_dark_room_with_infrared",
     [](TinyWorld& w, ROOM_INDEX_DATA* north) {
         north->room_flags |= ROOM_DARK;
         w.ivan->affected_by |= AFF_INFRARED;
     },
     true},
    {"hidden_in_another_room",
     [](TinyWorld& w, ROOM_INDEX_DATA*) {
         w.maria->affected_by |= AFF_HIDE;
         w.ivan->affected_by |= AFF_DETECT_HIDDEN;
     },
     false},
    {"hidden_before_a_forester_in_the_field",
     [](TinyWorld& w, ROOM_INDEX_DATA* north) {
         w.maria->affected_by |= AFF_HIDE;
         w.ivan->affected_by |= AFF_FORESTER_EYE;
         north->sector = SECT_FIELD;
     },
     true},
    {"hidden_before_a_forester_in_the_city",
     [](TinyWorld& w, ROOM_INDEX_DATA*) {
         w.maria->affected_by |= AFF_HIDE | AFF_DETECT_HIDDEN;
         w.ivan->affected_by |= AFF_FORESTER_EYE | AFF_DETECT_HIDDEN;
     },
     false},
};

class ScanSeenTest : public ScanTest, public ::testing::WithParamInterface<SeenCase> {};

TEST_P(ScanSeenTest, Seen)
{
    const SeenCase& c = GetParam();
    // Calling an empty std::function throws, so the plain case has to be skipped here.
    if (c.setup)
        c.setup(w, line[0]);
    EXPECT_EQ(has(scan(), "Мария"), c.seen);
}

INSTANTIATE_TEST_SUITE_P(Scan, ScanSeenTest, ::testing::ValuesIn(seen_cases),
                         [](const ::testing::TestParamInfo<SeenCase>& info) { return std::string(info.param.name); });

// A scout's race sees the hidden of other races, not of its own.
TEST_F(ScanTest, AScoutRaceSeesTheHiddenOfOtherRaces)
{
    // The flags belong to the race, which both characters share, so they are saved and put back
    // before the checks.
    const int64_t saved = w.human->flags;
    w.human->flags |= RACE_SCOUT_BONUS;
    w.maria->affected_by |= AFF_HIDE;
    w.ivan->affected_by |= AFF_DETECT_HIDDEN;
    const bool same_race = has(scan(), "Мария");
    RACE_DATA* const own = w.maria->race;
    // Only Maria's race changes between the two looks, so the different result can come from
    // nothing else.
    w.maria->race = w.wolf_race;
    const bool other_race = has(scan(), "Мария");
    w.maria->race = own;
    w.human->flags = saved;
    EXPECT_FALSE(same_race);
    EXPECT_TRUE(other_race);
}

// A flickering figure shows on one draw in two.
TEST_F(ScanTest, AFlickeringFigureShowsNowAndThen)
{
    w.maria->affected_by |= AFF_FLICKER;
    int shown = 0;
    // A fixed seed makes the draws repeat from run to run, so the counts below cannot fail by
    // chance.
    random_seed(17, 4711);
    for (int i = 0; i < 40; ++i)
        shown += has(scan(), "Мария");
    // With one draw in two about 20 of the 40 looks should show her. The wide bounds catch a
    // figure shown every time or not at all without depending on the exact sequence.
    EXPECT_GT(shown, 5);
    EXPECT_LT(shown, 35);
}

// A rider is listed with its mount, the mount not on its own; an unseen
// mount is "someone".
TEST_F(ScanTest, ARiderOnItsMount)
{
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, line[0]);
    // The link is kept on both sides, rider to mount and mount to rider, so both are set here and
    // both cleared before the checks.
    w.maria->mount = horse;
    horse->rider = w.maria;
    const std::string seen = scan();
    // Just the mount is hidden; the rider stays in view and her line says "на ком-то".
    horse->affected_by |= AFF_INVISIBLE;
    const std::string unseen = scan();
    w.maria->mount = nullptr;
    horse->rider = nullptr;
    EXPECT_TRUE(has(seen, "    Мария на лошади, рядом на north.\r\n")) << seen;
    EXPECT_FALSE(has(seen, "    лошадь")) << seen;
    EXPECT_TRUE(has(unseen, "    Мария на ком-то, рядом на north.\r\n")) << unseen;
}

// Names go in the viewer's lower-case byte order ("аист" before "Мария",
// though a capital letter comes first in cp1251), unless it asks for every
// line as it comes.
TEST_F(ScanTest, TheNamesAreSorted)
{
    CHAR_DATA* stork = w.add_mobile(w.wolf_proto, lookout);
    // Any mobile will do; what counts is a name that begins with a small letter. In cp1251 "М" is
    // 0xCC and "а" 0xE0, so raw bytes would put Maria first, while the lower-case "м", 0xEC, puts
    // her second.
    set_text(stork->short_descr, "аист||а|у|а|ом|е");
    w.maria->put_in_room(lookout, false); // first in the room's list
    // The flag is cleared explicitly, so the first look is sorted whatever the character started
    // with.
    w.ivan->pcdata->config &= ~CONFIG_SCANSPAM;
    const std::string sorted = scan();
    EXPECT_LT(sorted.find("аист"), sorted.find("Мария")) << sorted;
    w.ivan->pcdata->config |= CONFIG_SCANSPAM;
    const std::string as_they_stand = scan();
    EXPECT_GT(as_they_stand.find("аист"), as_they_stand.find("Мария")) << as_they_stand;
}

// One who ignores mansions does not look into a home it may not enter.
TEST_F(ScanTest, AClosedHomeIsPassedOver)
{
    // The mansion area is a global, and this test points it at an area of its own world. It is put
    // back before the checks, so later tests do not see it.
    AREA_DATA* const saved = mansion_area;
    mansion_area = w.add_area("Mansions", "Поместья", 400000, 400099);
    ROOM_INDEX_DATA* home = w.add_room(mansion_area, 400001, "Дом");
    home->owner_text = "Petr";
    w.add_exit(lookout, 3, home);
    w.maria->put_in_room(home, false);
    const std::string looking_in = scan();
    // The setting alone changes the result: the same home, owned by Petr, was looked into a moment
    // ago. Once Ivan is the owner it is shown again with the setting still on.
    w.ivan->pcdata->config |= CONFIG_IGNOREMANSIONS;
    const std::string passing_over = scan();
    home->owner_text = "Ivan";
    const std::string own_home = scan();
    mansion_area = saved;
    EXPECT_TRUE(has(looking_in, "Мария")) << looking_in;
    EXPECT_FALSE(has(passing_over, "Мария")) << passing_over;
    EXPECT_TRUE(has(own_home, "Мария")) << own_home;
}

TEST_F(ScanTest, GrayWallsWaitForBlood)
{
    lookout->room_flags |= ROOM_GRAY_WALL;
    const std::string said = scan();
    const std::string last = "С=Е=Р=Ы=Е С=Т=Е=Н=Ы Ж=Д=У=Т Т=В=О=Е=Й К=Р=О=В=И\r\n";
    // Without this the subtraction below would wrap around for a short text and substr would
    // throw.
    ASSERT_GE(said.size(), last.size());
    // Only the end is compared, as the line comes after the whole list.
    EXPECT_EQ(said.substr(said.size() - last.size()), last);
}

TEST_F(ScanTest, NothingWithoutAConnection)
{
    DESCRIPTOR_DATA* const desc = w.ivan->desc;
    // Called directly, since without a descriptor there is no output of Ivan's to collect. The
    // point is that the command returns early and tells nobody else anything.
    w.ivan->desc = nullptr;
    char empty[] = "";
    do_scan(w.ivan, empty);
    w.ivan->desc = desc;
    EXPECT_EQ(cap.take(w.maria), "");
}

// ---------------------------------------------------------------------------
// hide, sneak, visible

class ConcealmentTest : public ScanTest {
protected:
    ConcealmentTest()
    {
        // Maria shares the room so that she can witness what Ivan's commands show to others.
        w.maria->put_in_room(lookout, false);
        for (int sn : {gsn_hide, gsn_sneak}) {
            // The level needed is lowered for every entry, so Ivan's own level and class cannot
            // decide the outcome; the learned value of 50 does.
            for (int& level : skill_table[sn].levels)
                level = 1;
            w.ivan->pcdata->learned[sn] = 50;
        }
    }
    // All the commands tested here have the same signature, so one helper copies the argument,
    // runs the command and returns what Ivan reads.
    std::string run(bool (*command)(CHAR_DATA*, char*), const char* argument = "")
    {
        char text[64];
        snprintf(text, sizeof text, "%s", argument);
        command(w.ivan, text);
        return cap.take(w.ivan);
    }
    // A member is constructed before the constructor's body runs, so the snapshot sees skill_table
    // before the levels are changed.
    SkillTableSnapshot snapshot_;
};

// The roll must be below the skill.
TEST_F(ConcealmentTest, Hide)
{
    // Both sides of the boundary: with a skill of 50 a roll of 50 fails and 49 succeeds.
    random_set_override(50);
    EXPECT_EQ(run(do_hide), "Ты пытаешься спрятаться, но у тебя не получается.\r\n");
    EXPECT_FALSE(w.ivan->affected_by & AFF_HIDE);
    random_set_override(49);
    // Searching backwards from position 0 is a test for the beginning of the text, so other lines
    // may follow this one.
    EXPECT_EQ(run(do_hide).rfind("Ты прячешься.\r\n", 0), 0u);
    EXPECT_TRUE(w.ivan->affected_by & AFF_HIDE);
}

TEST_F(ConcealmentTest, AgrimonyKeepsOneInSight)
{
    w.ivan->affected_by |= AFF_AGRIMONY;
    // A roll of 1 would succeed against a skill of 50, so the refusals below come from the
    // agrimony and not from bad luck.
    random_set_override(1);
    EXPECT_EQ(run(do_hide), "Ты пытаешься спрятаться, но у тебя не получается.\r\n");
    EXPECT_EQ(run(do_sneak), "Репейники мешают тебе двигаться бесшумно.\r\n");
    EXPECT_FALSE(w.ivan->affected_by & (AFF_HIDE | AFF_SNEAK));
}

TEST_F(ConcealmentTest, SneakAndItsStop)
{
    EXPECT_EQ(run(do_sneak, "-stop"), "Ты и так громко топаешь.\r\n");
    EXPECT_EQ(run(do_sneak), "Ты пытаешься двигаться бесшумно.\r\n");
    EXPECT_TRUE(w.ivan->affected_by & AFF_SNEAK);
    // The stop word is taken in Russian as well as in English. It ends the sneaking, while the
    // same request without sneaking, above, is just answered.
    EXPECT_EQ(run(do_sneak, "-стоп"), "Ты больше не крадёшься.\r\n");
    EXPECT_FALSE(w.ivan->affected_by & AFF_SNEAK);
    w.ivan->pcdata->learned[gsn_sneak] = 0;
    EXPECT_EQ(run(do_sneak), "Ты не умеешь двигаться бесшумно.\r\n");
}

// The bits before anything goes decide the text; fog goes only in its own
// branch.
TEST_F(ConcealmentTest, VisibleInItsFourWays)
{
    EXPECT_EQ(run(do_visible), "Тебя и так видно.\r\n");

    random_set_override(1);
    run(do_hide);
    // Throws away anything Maria received during the hiding, so the next check sees the
    // reappearance alone.
    cap.take(w.maria);
    EXPECT_EQ(run(do_visible), "Ты выходишь из теней.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Иван выходит из теней.\r\n");
    EXPECT_FALSE(w.ivan->affected_by & AFF_HIDE);

    // Invisible and hidden at once: the invisibility speaks, both go.
    char_add_affect(w.ivan, JOIN_REFUSE_WEAKER, gsn_invisibility, AFFECT_FROM_SPELL, 5, 10,
                    {{APPLY_AFFECT_BITS, int64_t(AFF_INVISIBLE)}});
    // Added as a skill affect beside the spell above, so two separate affects have to be removed
    // by one command.
    char_add_affect(w.ivan, JOIN_REFUSE_WEAKER, gsn_hide, AFFECT_FROM_SKILL, 5, 10,
                    {{APPLY_AFFECT_BITS, int64_t(AFF_HIDE)}});
    EXPECT_EQ(run(do_visible), "Ты появляешься в поле зрения.\r\n");
    EXPECT_FALSE(w.ivan->affected_by & (AFF_INVISIBLE | AFF_HIDE));

    // The checks below mean nothing if the fog was not added, so a refusal ends the test here.
    ASSERT_TRUE(char_add_affect(w.ivan, JOIN_REFUSE_WEAKER, gsn_magic_cloud, AFFECT_FROM_SPELL, 5, 10, {{APPLY_AC, 5}}));
    EXPECT_EQ(run(do_visible), "Туман, окружающий тебя, рассеивается.\r\n");
    // Others get two lines, the appearance and the fog, while Ivan himself reads about the fog
    // alone.
    EXPECT_EQ(cap.take(w.maria), "Иван появляется в поле зрения.\r\nТуман, окружающий Ивана, рассеивается.\r\n");
    EXPECT_FALSE(w.ivan->is_affected(gsn_magic_cloud));
}

TEST_F(ConcealmentTest, StripConcealment)
{
    // The result tells whether there was anything to remove: false for someone in plain sight,
    // true once the sneaking has been taken off.
    EXPECT_FALSE(strip_concealment(w.ivan));
    random_set_override(1);
    run(do_sneak);
    EXPECT_TRUE(strip_concealment(w.ivan));
    EXPECT_FALSE(w.ivan->affected_by & AFF_SNEAK);
}

} // namespace
