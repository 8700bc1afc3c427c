// Clans: rank names, joining and leaving, member records; and diplomacy:
// declarations over the week, the relation they make, the clan file line,
// the automatic war of fighting players, and the commands that show it.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "clan_diplomacy.h"
#include "clans.h"
#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "newolc_sidetables.h"
#include "paths.h"

#include "support/files.h"
#include "support/output_capture.h"
#include "std/scoped_value.h"
#include "support/tiny_world.h"

namespace {

// A fixed time lets the tests compare stamps exactly and place a declaration to the second.
constexpr int64_t CLANS_NOW = 1'750'000'000;
// Seven days in seconds, 7 * 24 * 3600; this is how long a changed relation has to stand.
constexpr int64_t WEEK = 604800;

// Fills the three forms of all eleven ranks with names such as "mrank3" or "nrank10". One slot can
// be left empty to make the set incomplete; with the default of -1 no slot matches and the set is
// full.
void set_rank_names(CLAN_DATA* clan, int missing_form = -1, int missing_rank = -1)
{
    static const char* const forms[3] = {"m", "f", "n"};
    for (int form = 0; form < 3; ++form)
        for (int rank = 0; rank < CLAN_RANK_COUNT; ++rank)
            set_text(clan->rank_names[form][rank], form == missing_form && rank == missing_rank
                                                        ? ""
                                                        : forms[form] + std::string("rank") + std::to_string(rank));
}

// The clan file is read back from disk, so a test sees what was really saved. The two path parts
// are joined as they are, so the directory must bring its own separator.
std::string clan_file_text()
{
    return read_file(std::string(mud.path[PATH_DATA_DIR]) + mud.path[PATH_CLAN_FILE]);
}

bool clan_text_holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The line of the text that holds the part.
std::string line_with(const std::string& text, const std::string& part)
{
    // The first match decides which line is returned, and a missing part gives an empty string. In
    // "ab\r\ncd\r\n" the part "d" is at 5, the line break before it at 3 and the next '\r' at 6,
    // so two characters from 4 are cut out: "cd".
    const size_t at = text.find(part);
    if (at == std::string::npos)
        return "";
    const size_t start = text.rfind('\n', at);
    // Lines sent to players end in "\r\n", so stopping at '\r' leaves both characters out.
    const size_t end = text.find('\r', at);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The parts come one after another in the text.
bool in_order(const std::string& text, const std::vector<std::string>& parts)
{
    // The search goes on behind the part just found, so parts cannot overlap, and a part listed
    // twice has to occur twice.
    size_t at = 0;
    for (const std::string& part : parts) {
        at = text.find(part, at);
        if (at == std::string::npos)
            return false;
        at += part.size();
    }
    return true;
}

// The date shown to a player depends on the machine's time zone, so the expected text is computed
// the same way and not written out. The C library counts months from 0 and years from 1900, hence
// the additions.
std::string local_date(int64_t when)
{
    const time_t time = time_t(when);
    struct tm parts;
    localtime_r(&time, &parts);
    char text[32];
    snprintf(text, sizeof text, "%02d.%02d.%d", parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900);
    return text;
}

// ---------------------------------------------------------------------------
// Rank names

struct RankNameCase {
    const char* name;
    bool own_names;   // all 33 set
    bool one_missing; // 32 of 33 set
    // Ranks run from 0 to 10. The table also asks for -1 and 11 to see what happens outside.
    int rank;
    int sex;
    const char* expected;
};

// GoogleTest finds this function by the argument's type and uses it in failure messages, which
// would otherwise show the raw bytes of the struct.
void PrintTo(const RankNameCase& c, std::ostream* os)
{
    *os << c.name;
}

// The default names go by ranges: 0 is junior, 1 to 4 senior, 5 to 8 deputy, 9 second, 10 leader.
// A rank outside gives "bug" even when the clan has its own names, and a sex that is neither male
// nor female takes the neutral form.
const RankNameCase rank_name_cases[] = {
    {"DefaultJunior", false, false, 0, SEX_MALE, "junior"},
    {"DefaultSeniorUpToFour", false, false, 4, SEX_FEMALE, "senior"},
    {"DefaultDeputyFromFive", false, false, 5, SEX_MALE, "deputy"},
    {"DefaultDeputyAtEight", false, false, 8, SEX_NEUTRAL, "deputy"},
    {"DefaultSecond", false, false, 9, SEX_MALE, "second"},
    {"DefaultLeader", false, false, 10, SEX_FEMALE, "leader"},
    {"ElevenIsABug", false, false, 11, SEX_MALE, "bug"},
    {"NegativeIsABug", true, false, -1, SEX_MALE, "bug"},
    {"OwnMale", true, false, 3, SEX_MALE, "mrank3"},
    {"OwnFemale", true, false, 3, SEX_FEMALE, "frank3"},
    {"OwnNeutral", true, false, 3, SEX_NEUTRAL, "nrank3"},
    {"OwnOtherSexIsNeutral", true, false, 10, 3, "nrank10"},
    {"OneOfThirtyThreeMissingGivesDefaults", true, true, 10, SEX_MALE, "leader"},
    {"OneMissingDefaultsForEverySex", true, true, 0, SEX_FEMALE, "junior"},
};

class RankName : public testing::TestWithParam<RankNameCase> {};

TEST_P(RankName, Is)
{
    TinyWorld w;
    const RankNameCase& c = GetParam();
    // The empty slot is the neutral name of rank 7, while the rows ask for male rank 10 and female
    // rank 0. That they still get default names shows that one gap switches off the whole set, not
    // just the slot concerned.
    if (c.own_names)
        set_rank_names(w.clan, c.one_missing ? 2 : -1, c.one_missing ? 7 : -1);
    EXPECT_EQ(clan_has_rank_names(w.clan), c.own_names && !c.one_missing);
    EXPECT_STREQ(clan_rank_name(c.rank, w.clan, c.sex), c.expected);
}

// GoogleTest builds test names from these strings and wants them unique and made of letters and
// digits, so a new row needs a name without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Clans, RankName, testing::ValuesIn(rank_name_cases),
                         [](const testing::TestParamInfo<RankNameCase>& info) { return std::string(info.param.name); });

// expected is the rank counted from 0, or -1 if the text names none.
struct RankTextCase {
    const char* name;
    bool own_names;
    const char* text;
    int expected;
};

void PrintTo(const RankTextCase& c, std::ostream* os)
{
    *os << c.name;
}

// Numbers are typed as players see them, from 1 to 11, and become ranks 0 to 10: "3" gives 2.
// Other numbers are tried as names and match nothing here. A name may be shortened, and where
// ranks share one, the lowest wins: "senior" covers 1 to 4 and gives 1.
const RankTextCase rank_text_cases[] = {
    {"ThreeIsRankTwo", false, "3", 2},
    {"OneIsRankZero", false, "1", 0},
    {"ElevenIsTheLeader", false, "11", 10},
    {"ZeroIsMatchedAsAName", false, "0", -1},
    {"TwelveIsMatchedAsAName", false, "12", -1},
    {"NegativeIsMatchedAsAName", false, "-1", -1},
    {"DefaultPrefix", false, "dep", 5},
    {"FirstOfEqualDefaults", false, "senior", 1},
    {"CaseDoesNotMatter", false, "LeAd", 10},
    {"Unknown", false, "king", -1},
    {"Empty", false, "", -1},
    {"OwnMaleName", true, "mrank1", 1},
    {"OwnNamesHideTheDefaults", true, "deputy", -1},
    {"OnlyMaleNamesAreMatched", true, "frank2", -1},
    {"NumbersStillCount", true, "9", 8},
};

class RankByText : public testing::TestWithParam<RankTextCase> {};

TEST_P(RankByText, Is)
{
    TinyWorld w;
    const RankTextCase& c = GetParam();
    if (c.own_names)
        set_rank_names(w.clan);
    EXPECT_EQ(clan_rank_by_text(c.text, w.clan), c.expected);
    // Without a clan the default names apply, so the answer must be the same. With own names it
    // would differ, hence the condition.
    if (!c.own_names) {
        EXPECT_EQ(clan_rank_by_text(c.text, nullptr), c.expected) << "without a clan";
    }
}

INSTANTIATE_TEST_SUITE_P(Clans, RankByText, testing::ValuesIn(rank_text_cases),
                         [](const testing::TestParamInfo<RankTextCase>& info) { return std::string(info.param.name); });

// A clan with its own names gets a column for each form; one without them gets the default name in
// the first column and two blank ones. Ranks are numbered from 1 in the table, so rank 10 stands
// as 11.
TEST(Clans, RankTableShowsOwnNamesInThreeColumnsOrTheDefaultInOne)
{
    TinyWorld w;
    OutputCapture out;
    out.attach(w.ivan);
    clan_rank_table_show(w.ivan, w.clan);
    std::string text = out.take(w.ivan);
    EXPECT_TRUE(clan_text_holds(text, "Список должностей:\r\n")) << text;
    // Each column is 25 characters wide, with one space between them. "deputy" has 6 letters and
    // is followed by 19 spaces, "mrank10" has 7 and is followed by 18.
    const std::string blank(25, ' ');
    EXPECT_TRUE(clan_text_holds(text, " 6. deputy" + std::string(19, ' ') + " " + blank + " " + blank + "\r\n")) << text;
    set_rank_names(w.clan);
    clan_rank_table_show(w.ivan, w.clan);
    text = out.take(w.ivan);
    EXPECT_TRUE(clan_text_holds(text, "11. mrank10" + std::string(18, ' ') + " frank10" + std::string(18, ' ') + " nrank10" +
                                std::string(18, ' ') + "\r\n"))
        << text;
}

// ---------------------------------------------------------------------------
// Membership

class ClanMembers : public testing::Test {
protected:
    // Gives the clan a hall in an area of its own. The area needs a file name because leaving the
    // clan writes the area to disk, and the tests read that file.
    void SetUp() override
    {
        mansions = w.add_area("Mansions", "Поместья", 400000, 400999);
        set_text(mansions->file_name, "mansion.are");
        hall_room = w.add_room(mansions, 400001, "Зал");
        hall = new HOME_DATA(hall_room);
        hall->flags = HOME_CLAN;
        w.clan->altar_room = w.clan->recall_room = hall_room;
        w.clan->hall_home = hall;
    }
    // Members are removed while the world and the hall still exist. A player who has no clan by
    // then is passed over, so tests need not tidy up themselves.
    void TearDown() override
    {
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            clan_remove_member(ch);
    }

    // Walks the list from its head, so the order of the names is the order of the records.
    std::vector<std::string> member_names() const
    {
        std::vector<std::string> names;
        for (CLANPLR_DATA* m = w.clan->members; m; m = m->next)
            names.push_back(m->name.c_str());
        return names;
    }

    // Declared before the world, so the time is already fixed when the world is built and is given
    // back after the world is gone.
    ScopedValue<int64_t> clock_{current_time, CLANS_NOW};
    // Starts with no marks at all, so a mark found later was set by the step under test.
    ScopedValue<uint64_t> side_tables_{side_table_state, 0};
    TinyWorld w;
    AREA_DATA* mansions = nullptr;
    ROOM_INDEX_DATA* hall_room = nullptr;
    HOME_DATA* hall = nullptr;
};

// A new member starts at rank 0 whatever his status was, and the record copies name, race, level,
// PK group and alignment from the character. The odd starting values make it visible that the
// status is reset and the others are copied.
TEST_F(ClanMembers, JoiningFillsARecordAtRankZero)
{
    w.ivan->pcdata->clan_status = 7;
    w.ivan->pcdata->pk_group = 2;
    w.ivan->alignment = -400;
    clan_add_member(w.ivan, w.clan);
    EXPECT_EQ(w.ivan->pcdata->clan, w.clan);
    EXPECT_EQ(w.ivan->pcdata->clan_status, 0);
    ASSERT_NE(w.clan->members, nullptr);
    const CLANPLR_DATA* m = w.clan->members;
    EXPECT_STREQ(m->name.c_str(), "Ivan");
    EXPECT_STREQ(m->short_descr.c_str(), "Иван") << "the nominative";
    EXPECT_STREQ(m->race_name.c_str(), "human");
    EXPECT_EQ(m->rank, 0);
    EXPECT_EQ(m->true_sex, SEX_MALE);
    EXPECT_EQ(m->level, 10);
    EXPECT_EQ(m->pk_group, 2);
    EXPECT_EQ(m->alignment, -400);
    EXPECT_EQ(m->last_seen, CLANS_NOW);
    EXPECT_EQ(w.clan->member_count, 1);
    EXPECT_TRUE(side_table_state & SIDE_CLAN_MEMBERS_CHANGED);

    clan_add_member(w.maria, w.clan);
    EXPECT_EQ(member_names(), (std::vector<std::string>{"Maria", "Ivan"})) << "the newest first";
    EXPECT_TRUE(in_same_clan(w.ivan, w.maria));
    // Joining again while already a member must not add a second record or raise the count.
    clan_add_member(w.ivan, w.clan);
    EXPECT_EQ(w.clan->member_count, 2) << "joining twice keeps one record";

    // A mobile, a missing character and a missing clan are ignored without harm.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    clan_add_member(wolf, w.clan);
    clan_add_member(nullptr, w.clan);
    clan_add_member(w.ivan, nullptr);
    EXPECT_EQ(w.clan->member_count, 2);
    // Asked both ways round, since the mobile has to be recognised as either argument.
    EXPECT_FALSE(in_same_clan(w.ivan, wolf));
    EXPECT_FALSE(in_same_clan(wolf, w.ivan));
}

// While the member table is being read, a join adds its record without setting the mark for a
// change, so loading does not by itself ask for the table to be written again.
TEST_F(ClanMembers, TheMarkWaitsWhileTheTableIsRead)
{
    side_table_state = SIDE_CLAN_MEMBERS_LOADING;
    clan_add_member(w.ivan, w.clan);
    EXPECT_FALSE(side_table_state & SIDE_CLAN_MEMBERS_CHANGED);
}

// expected_room is the number of the room the player ends up in. From the hall a member goes to
// the altar, 3054, or if damned to the temple, 3001; standing in the market, 3005, he is not
// moved.
struct HallCase {
    const char* name;
    bool damned;    // Maria is on the damned list, Ivan is not
    bool in_hall;
    int expected_room;
};

void PrintTo(const HallCase& c, std::ostream* os)
{
    *os << c.name;
}

// ClanMembers is already a GoogleTest fixture, so only the parameter interface is added.
// TestWithParam would bring in a second copy of the Test base.
class LeavingTheHall : public ClanMembers, public testing::WithParamInterface<HallCase> {};

// A member standing in his hall is put out of it before he leaves the clan.
TEST_P(LeavingTheHall, LandsOutside)
{
    const HallCase& c = GetParam();
    CHAR_DATA* ch = c.damned ? w.maria : w.ivan;
    clan_add_member(ch, w.clan);
    ch->put_in_room(c.in_hall ? hall_room : w.market, false);
    // The guest list names both players, so whoever leaves has an entry to lose.
    hall->guests = "Ivan Maria Boris";
    // Joining has just set the mark. It is cleared here so that the check below can only see the
    // mark set by leaving.
    side_table_state = 0;

    clan_remove_member(ch);
    ASSERT_NE(ch->in_room, nullptr);
    EXPECT_EQ(ch->in_room->vnum, c.expected_room);
    EXPECT_EQ(ch->pcdata->clan, nullptr);
    EXPECT_EQ(ch->pcdata->clan_status, 0);
    EXPECT_EQ(w.clan->members, nullptr);
    EXPECT_EQ(w.clan->member_count, 0);
    EXPECT_FALSE(clan_text_holds(hall->guests.c_str(), ch->name)) << hall->guests.c_str();
    // The home is marked as changed and its area is written during the call itself, also when the
    // member was standing elsewhere. The file read next must already be without his name.
    EXPECT_TRUE(hall->flags & HOME_CHANGED);
    EXPECT_TRUE(side_table_state & SIDE_CLAN_MEMBERS_CHANGED);
    const std::string written = read_file("mansion.are");
    EXPECT_TRUE(clan_text_holds(written, "home_pop ")) << written;
    EXPECT_FALSE(clan_text_holds(written, ch->name)) << written;
}

const HallCase hall_cases[] = {
    {"InTheHallToTheAltar", false, true, 3054},
    {"DamnedInTheHallToTheTemple", true, true, 3001},
    {"ElsewhereStays", false, false, 3005},
};

INSTANTIATE_TEST_SUITE_P(Clans, LeavingTheHall, testing::ValuesIn(hall_cases),
                         [](const testing::TestParamInfo<HallCase>& info) { return std::string(info.param.name); });

// The list of leaders changes when a leader goes and stays as it is when an ordinary member does.
TEST_F(ClanMembers, TheLastLeaderLeavesNoLeader)
{
    clan_add_member(w.ivan, w.clan);
    clan_add_member(w.maria, w.clan);
    w.ivan->pcdata->clan_status = 10;
    w.clan->leaders = "Ivan";
    clan_remove_member(w.maria);
    EXPECT_STREQ(w.clan->leaders.c_str(), "Ivan");
    clan_remove_member(w.ivan);
    EXPECT_STREQ(w.clan->leaders.c_str(), "");
    EXPECT_EQ(w.clan->members, nullptr);

    // The file may or may not exist at this point, so a missing one is treated as empty. Equal
    // contents before and after show that removing a player without a clan changes nothing on
    // disk.
    const std::string untouched = std::filesystem::exists("mansion.are") ? read_file("mansion.are") : "";
    clan_remove_member(w.ivan); // no clan: nothing at all
    EXPECT_EQ(std::filesystem::exists("mansion.are") ? read_file("mansion.are") : "", untouched);
}

// A player loaded only for a command did not come back: his record keeps
// the time he was last seen. Quitting refreshes it.
TEST_F(ClanMembers, LastSeenFollowsOnlyPlayersInTheGame)
{
    clan_add_member(w.ivan, w.clan);
    CLANPLR_DATA* m = w.clan->members;
    // An old stamp that no clock in this test could produce, so it is clear whether it was
    // overwritten.
    m->last_seen = 1000;
    w.ivan->level = 20;
    // With this flag set the fill copies the level but keeps the time last seen. The flag is
    // dropped again before the player quits for real.
    w.ivan->act |= PLR_LOADED;
    clan_member_fill(w.ivan, m);
    EXPECT_EQ(m->last_seen, 1000);
    EXPECT_EQ(m->level, 20) << "the rest is copied";
    w.ivan->act &= ~PLR_LOADED;

    // The clock moves on by a minute, so a refreshed stamp differs from the one taken on joining.
    current_time = CLANS_NOW + 60;
    w.ivan->pcdata->clan_status = 4;
    clan_member_refresh_on_quit(w.ivan);
    EXPECT_EQ(m->last_seen, CLANS_NOW + 60);
    EXPECT_EQ(m->rank, 4);
}

// The two records belong to no clan list; the comparison finds the players by name. Ivan's record
// says rank 9 and level 50, but he is in the game with rank 0 and level 10, so he sorts before
// Maria, while the stored numbers would put him after her.
TEST_F(ClanMembers, ComparingMembersUsesLiveValuesOfThoseOnline)
{
    CLANPLR_DATA a, b;
    a.name = "Ivan";
    b.name = "Maria";
    a.rank = 9;
    b.rank = 3;
    a.level = 50;
    b.level = 12;
    a.last_seen = CLANS_NOW - 10;
    b.last_seen = CLANS_NOW - 100;
    EXPECT_LT(clan_member_compare(&a, &b, CLAN_ORDER_NAME), 0);
    // Both are in the game: Ivan at rank 0 and level 10, Maria at rank 3 and level 12.
    w.maria->pcdata->clan_status = 3;
    EXPECT_LT(clan_member_compare(&a, &b, CLAN_ORDER_RANK), 0);
    EXPECT_LT(clan_member_compare(&a, &b, CLAN_ORDER_LEVEL), 0);
    EXPECT_EQ(clan_member_compare(&a, &b, CLAN_ORDER_SEEN), 0) << "both seen now";
    // With nobody of that name in the game the stored values count: 9 against 3 and 50 against 12.
    // For the time last seen, his record's ten seconds ago is compared with Maria's present moment
    // and comes out earlier.
    a.name = "Boris"; // not in the game
    EXPECT_GT(clan_member_compare(&a, &b, CLAN_ORDER_RANK), 0);
    EXPECT_GT(clan_member_compare(&a, &b, CLAN_ORDER_LEVEL), 0);
    EXPECT_LT(clan_member_compare(&a, &b, CLAN_ORDER_SEEN), 0);
    // An order the function does not know makes the two equal.
    EXPECT_EQ(clan_member_compare(&a, &b, 5), 0);
}

// The clan is set directly, without clan_add_member, so no record exists yet. The first request
// creates one from the character's present rank and marks the table as changed; the second returns
// the same record and does not count him twice.
TEST_F(ClanMembers, AMemberMissingFromTheTableIsRecordedOnEntry)
{
    w.ivan->pcdata->clan = w.clan;
    w.ivan->pcdata->clan_status = 6;
    CLANPLR_DATA* m = clan_member_record(w.ivan);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->rank, 6);
    EXPECT_EQ(m->last_seen, CLANS_NOW);
    EXPECT_TRUE(side_table_state & SIDE_CLAN_MEMBERS_CHANGED);
    EXPECT_EQ(clan_member_record(w.ivan), m);
    EXPECT_EQ(w.clan->member_count, 1);
}

TEST(Clans, PlainNameIsTheEnglishWordOfTheWhoName)
{
    TinyWorld w;
    // The plain name loses colour codes, the Russian part and spaces, gets one capital and is cut
    // to 10 characters: "Wolves Of Night" becomes "Wolvesofni". A doubled brace counts as a code
    // and disappears, while a closing brace stays.
    const struct {
        const char* who_name;
        const char* expected;
    } cases[] = {
        {"{R{EHunters{E{PОхотники{P{x", "Hunters"},
        {"{PВолки{P{E{GWolves Of{x Night{E", "Wolvesofni"},
        {"dark {{moon}", "Darkmoon}"},
        {"", ""},
    };
    for (const auto& c : cases) {
        set_text(w.clan->who_name, c.who_name);
        EXPECT_STREQ(clan_plain_name(w.clan), c.expected) << c.who_name;
    }
    // The function edits its argument, so it needs an array and not a literal. A code is a brace
    // with the character after it; the single brace at the end has none and is dropped as well.
    char text[] = "{Ra{{b{";
    EXPECT_STREQ(strip_colour_codes_in_place(text), "ab");
}

// ---------------------------------------------------------------------------
// Diplomacy

class Diplomacy : public testing::Test {
protected:
    // Hunters, Keepers and Wanderers are in the clan list in this order, which is also their
    // numbering in the matrix. Both players hold the officer's rank, so a declaration is not
    // refused for rank unless a test lowers it.
    void SetUp() override
    {
        set_text(w.clan->name, "Hunters");
        set_text(w.clan->who_name, "{EHunters{E{PОхотники{P");
        keepers = add_clan("Keepers", "{EKeepers{E{PХранители{P");
        wanderers = add_clan("Wanderers", "{EWanderers{E{PСтранники{P");
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            out.attach(ch);
        w.ivan->pcdata->clan = w.clan;
        w.ivan->pcdata->clan_status = CLAN_RANK_OFFICER;
        w.maria->pcdata->clan = keepers;
        w.maria->pcdata->clan_status = CLAN_RANK_OFFICER;
    }
    // The pointers go first, then the clans: the players belong to the world, which is destroyed
    // after this and must not find them pointing to deleted clans.
    void TearDown() override
    {
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            ch->pcdata->clan = nullptr;
        delete keepers;
        delete wanderers;
    }

    // The fixture owns what this returns and deletes it in TearDown. The second name carries an
    // English and a Russian part, and the commands accept either of them.
    CLAN_DATA* add_clan(const char* name, const char* who_name)
    {
        CLAN_DATA* clan = NEW_RECORD CLAN_DATA;
        set_text(clan->name, name);
        set_text(clan->who_name, who_name);
        append_head_tail(clan_first, clan_last, clan);
        return clan;
    }

    // Calls the sub-command directly and so passes by the choice of commands that do_clanwork
    // makes by rank. The copy is needed because the argument must be writable.
    std::string work(CHAR_DATA* ch, const std::string& argument)
    {
        std::string line = argument;
        clanwork_diplomacy(ch, line.data());
        return out.take(ch);
    }

    ScopedValue<int64_t> clock_{current_time, CLANS_NOW};
    TinyWorld w;
    CLAN_DATA* keepers = nullptr;
    CLAN_DATA* wanderers = nullptr;
    OutputCapture out;
};

// A relation is the lower of the two declarations, with war at -1, neutral at 0 and peace at 1. A
// clan not listed counts as war. Hunters at 1 with Keepers unlisted gives -1; once Keepers declare
// 0, both directions give 0.
TEST_F(Diplomacy, UnlistedClansAreAtWarAndEachClanAtPeaceWithItself)
{
    EXPECT_EQ(clan_relation(w.clan, keepers), DIPLOMACY_WAR);
    EXPECT_EQ(clan_relation(keepers, keepers), DIPLOMACY_PEACE);
    EXPECT_EQ(clan_relation(w.clan, nullptr), DIPLOMACY_WAR);
    EXPECT_EQ(w.clan->diplomacy.state_toward(nullptr), DIPLOMACY_WAR);
    EXPECT_EQ(w.clan->diplomacy.changed_at(keepers), -1);
    // The last argument says whether the time is stamped. With false the entry keeps -1, which
    // stands for no date; with true it gets the current time, as the Keepers' entry does below.
    w.clan->diplomacy.set_state(keepers, DIPLOMACY_PEACE, false);
    EXPECT_EQ(clan_relation(w.clan, keepers), DIPLOMACY_WAR) << "one side's peace is only an offer";
    keepers->diplomacy.set_state(w.clan, DIPLOMACY_NEUTRAL, true);
    EXPECT_EQ(clan_relation(w.clan, keepers), DIPLOMACY_NEUTRAL);
    EXPECT_EQ(clan_relation(keepers, w.clan), DIPLOMACY_NEUTRAL);
    EXPECT_EQ(w.clan->diplomacy.changed_at(keepers), -1);
    EXPECT_EQ(keepers->diplomacy.changed_at(w.clan), CLANS_NOW);
}

// changed_at is the time the relation last changed, or -1 if it has no date.
struct Declaration {
    int state;
    int64_t changed_at;
};

struct DeclareCase {
    const char* name;
    Declaration hunters, keepers; // toward each other before; a state of 2: unlisted
    int64_t now;
    const char* command;          // Ivan's, of the Hunters
    const char* answer;
    Declaration hunters_after, keepers_after;
};

void PrintTo(const DeclareCase& c, std::ostream* os)
{
    *os << c.name;
}

// Lies outside the range of real states, -1 to 1, so it cannot be mistaken for one.
constexpr int UNLISTED = 2;

// If a declaration leaves the relation as it was, it is an offer: the clan's own state moves and
// no date changes. If it alters the relation, both sides are set to the new one and stamped. From
// -1 and 1, a reply of 0 raises the relation from -1 to 0, so both end at 0, including the side
// that had offered peace. Exactly a week after a change is late enough; one second less is
// refused.
const DeclareCase declare_cases[] = {
    {"PeaceOfferToANeutralClanStaysAnOffer", {0, CLANS_NOW - 2 * WEEK}, {0, CLANS_NOW - 2 * WEEK}, CLANS_NOW, "peace Keepers",
     "Ok.\r\n", {1, CLANS_NOW - 2 * WEEK}, {0, CLANS_NOW - 2 * WEEK}},
    {"WarOnAPeacefulClanStampsBoth", {1, CLANS_NOW - 2 * WEEK}, {1, -1}, CLANS_NOW, "war Keepers", "Ok.\r\n", {-1, CLANS_NOW},
     {-1, CLANS_NOW}},
    {"NeutralFromPeaceLowersBoth", {1, -1}, {1, -1}, CLANS_NOW, "нейтралитет Хранители", "Ok.\r\n", {0, CLANS_NOW}, {0, CLANS_NOW}},
    {"AcceptingAnOfferStampsBoth", {0, CLANS_NOW - 2 * WEEK}, {1, -1}, CLANS_NOW, "peace Keep", "Ok.\r\n", {1, CLANS_NOW}, {1, CLANS_NOW}},
    {"ANeutralReplyToAPeaceOfferFromWar", {-1, -1}, {1, -1}, CLANS_NOW, "neutral Keepers", "Ok.\r\n", {0, CLANS_NOW}, {0, CLANS_NOW}},
    {"WarOnAnUnlistedClanIsNoChange", {UNLISTED, 0}, {UNLISTED, 0}, CLANS_NOW, "war Keepers",
     "Вы не изменили дипломатический статус.\r\n", {UNLISTED, 0}, {UNLISTED, 0}},
    {"NeutralTowardAnUnlistedClanIsAnOffer", {UNLISTED, 0}, {UNLISTED, 0}, CLANS_NOW, "neutral Keepers", "Ok.\r\n",
     {0, -1}, {UNLISTED, 0}},
    {"AWeekAfterIsAccepted", {-1, CLANS_NOW - WEEK}, {-1, CLANS_NOW - WEEK}, CLANS_NOW, "neutral Keepers", "Ok.\r\n",
     {0, CLANS_NOW - WEEK}, {-1, CLANS_NOW - WEEK}},
    {"ASecondLessIsRefused", {-1, CLANS_NOW - WEEK + 1}, {-1, CLANS_NOW - WEEK}, CLANS_NOW, "neutral Keepers",
     "Дипломатия по отношению к этому клану была изменена меньше чем неделю назад.\r\n", {-1, CLANS_NOW - WEEK + 1},
     {-1, CLANS_NOW - WEEK}},
    {"TheSameStateIsNoChange", {0, -1}, {1, -1}, CLANS_NOW, "neutral Keepers",
     "Вы не изменили дипломатический статус.\r\n", {0, -1}, {1, -1}},
    {"AnUnknownClan", {0, -1}, {0, -1}, CLANS_NOW, "war Bears", "Bears: нет такого клана.\r\n", {0, -1}, {0, -1}},
    {"TheOwnClan", {0, -1}, {0, -1}, CLANS_NOW, "war Hunters", "Как ты себе это представляешь?\r\n", {0, -1}, {0, -1}},
};

class Declaring : public Diplomacy, public testing::WithParamInterface<DeclareCase> {};

TEST_P(Declaring, Changes)
{
    const DeclareCase& c = GetParam();
    // set_state is called without a stamp and the date is then written into the entry by hand.
    // Index 0 is right because a clan has at most one entry here.
    if (c.hunters.state != UNLISTED) {
        w.clan->diplomacy.set_state(keepers, c.hunters.state, false);
        w.clan->diplomacy.entries[0].changed_at = c.hunters.changed_at;
    }
    if (c.keepers.state != UNLISTED) {
        keepers->diplomacy.set_state(w.clan, c.keepers.state, false);
        keepers->diplomacy.entries[0].changed_at = c.keepers.changed_at;
    }
    current_time = c.now;
    EXPECT_EQ(work(w.ivan, c.command), c.answer);
    // An unlisted clan is checked by the number of entries. state_toward would answer war for it
    // as well, and would not show that an entry had been added by mistake.
    auto check = [](const char* who, CLAN_DATA* clan, CLAN_DATA* other, Declaration expected) {
        if (expected.state == UNLISTED) {
            EXPECT_EQ(clan->diplomacy.entries.size(), 0u) << who;
            return;
        }
        EXPECT_EQ(clan->diplomacy.state_toward(other), expected.state) << who;
        EXPECT_EQ(clan->diplomacy.changed_at(other), expected.changed_at) << who;
    };
    check("Hunters", w.clan, keepers, c.hunters_after);
    check("Keepers", keepers, w.clan, c.keepers_after);
}

INSTANTIATE_TEST_SUITE_P(Clans, Declaring, testing::ValuesIn(declare_cases),
                         [](const testing::TestParamInfo<DeclareCase>& info) { return std::string(info.param.name); });

// Offers are saved at once too. An entry is written as date, state and clan name, in the order of
// declaring, and the line closes with three zeros.
TEST_F(Diplomacy, ADeclarationIsSavedInTheClanFile)
{
    EXPECT_EQ(work(w.ivan, "neutral Wanderers"), "Ok.\r\n");
    EXPECT_TRUE(clan_text_holds(clan_file_text(), "Diplomacy -1 0 Wanderers 0 0 0\r\n")) << clan_file_text();
    EXPECT_EQ(work(w.ivan, "peace Keepers"), "Ok.\r\n");
    EXPECT_TRUE(clan_text_holds(clan_file_text(), "Diplomacy -1 0 Wanderers -1 1 Keepers 0 0 0\r\n")) << clan_file_text();
}

TEST_F(Diplomacy, BelowTheOfficersRankDeclaringIsRefused)
{
    // One rank below the limit. The refusal calls the required rank by the clan's own name if it
    // has a full set: "mrank8" where the defaults say "deputy".
    w.ivan->pcdata->clan_status = CLAN_RANK_OFFICER - 1;
    EXPECT_EQ(work(w.ivan, "war Keepers"),
              "Эта возможность доступна только в клановом звании не ниже deputy.\r\n");
    set_rank_names(w.clan);
    EXPECT_EQ(work(w.ivan, "war Keepers"), "Эта возможность доступна только в клановом звании не ниже mrank8.\r\n");
    // The refusals must leave no entry behind.
    EXPECT_EQ(w.clan->diplomacy.entries.size(), 0u);
}

// The peace offered to a neutral clan shows on both sides until it is taken.
TEST_F(Diplomacy, ShowingTheRelationsAndTheOffers)
{
    w.clan->diplomacy.set_state(keepers, DIPLOMACY_NEUTRAL, false);
    keepers->diplomacy.set_state(w.clan, DIPLOMACY_NEUTRAL, false);
    w.clan->diplomacy.set_state(wanderers, DIPLOMACY_PEACE, false);
    wanderers->diplomacy.set_state(w.clan, DIPLOMACY_PEACE, false);
    // The Wanderers were declared second, so theirs is entry 1. A real date here lets the list
    // show one dated relation beside one without a date.
    w.clan->diplomacy.entries[1].changed_at = 1'700'000'000;
    // Keepers stay neutral, so the relation does not change and this remains an open offer, which
    // the two lists below word from either side.
    EXPECT_EQ(work(w.ivan, "peace Keepers"), "Ok.\r\n");

    const std::string hunters = work(w.ivan, "show");
    EXPECT_TRUE(clan_text_holds(hunters, "Клановая дипломатия\r\n\r\nДата        Клан         Состояние\r\n\r\n")) << hunters;
    EXPECT_TRUE(in_order(line_with(hunters, "Хранители"), {"Notset", "Хранители", "НЕЙТРАЛИТЕТ", "Вы предложили", "МИР"}))
        << hunters;
    EXPECT_TRUE(in_order(line_with(hunters, "Странники"), {local_date(1'700'000'000), "Странники", "МИР"})) << hunters;
    // Both clans have declared peace, so nothing is left to offer and the line ends with the
    // state.
    EXPECT_FALSE(clan_text_holds(line_with(hunters, "Странники"), "предлож")) << hunters;
    const std::string keepers_view = work(w.maria, "показать");
    EXPECT_TRUE(in_order(line_with(keepers_view, "Охотники"), {"Notset", "Охотники", "НЕЙТРАЛИТЕТ", "Вам предложен", "МИР"}))
        << keepers_view;
    // Keepers and Wanderers have declared nothing to each other and are shown at war.
    EXPECT_TRUE(in_order(line_with(keepers_view, "Странники"), {"Notset", "Странники", "ВОЙНА"})) << keepers_view;

    // A clan's name as the argument narrows the list to that clan.
    const std::string one = work(w.ivan, "Странники");
    EXPECT_TRUE(clan_text_holds(one, "Странники")) << one;
    EXPECT_FALSE(clan_text_holds(one, "Хранители")) << one;
    EXPECT_EQ(work(w.ivan, "Bears"), "Bears: нет такого клана.\r\n");
    EXPECT_TRUE(clan_text_holds(work(w.ivan, ""), "Синтаксис: кланком дипломатия показать\r\n"));
}

// The columns carry the numbers of the rows, so the matrix reads the same along both sides. The
// diagonal is peace, and Hunters and Wanderers, who declared nothing, show as war.
TEST_F(Diplomacy, TheMatrixShowsEveryPair)
{
    w.clan->diplomacy.set_state(keepers, DIPLOMACY_PEACE, false);
    keepers->diplomacy.set_state(w.clan, DIPLOMACY_PEACE, false);
    keepers->diplomacy.set_state(wanderers, DIPLOMACY_NEUTRAL, false);
    wanderers->diplomacy.set_state(keepers, DIPLOMACY_NEUTRAL, false);
    // An empty std::string still has a writable terminator, so its data() can be passed as an
    // empty argument.
    std::string nothing;
    do_diplomacy(w.ivan, nothing.data());
    EXPECT_EQ(out.take(w.ivan), "Клановая дипломатия\r\n\r\n"
                                "*------------*----*----*----*\r\n"
                                "|            | 01 | 02 | 03 |\r\n"
                                "*------------*----*----*----*\r\n"
                                "|Hunters     | P  | P  | W  |\r\n"
                                "*------------*----*----*----*\r\n"
                                "|Keepers     | P  | P  | N  |\r\n"
                                "*------------*----*----*----*\r\n"
                                "|Wanderers   | W  | N  | P  |\r\n"
                                "*------------*----*----*----*\r\n");
}

// Players of neutral clans who fight put their clans at war; the arena
// rooms (flag 0x100000) and clans at peace or war are left as they are.
struct ClanAttackCase {
    const char* name;
    int state; // both declarations
    int64_t room_flags;
    int expected;
};

void PrintTo(const ClanAttackCase& c, std::ostream* os)
{
    *os << c.name;
}

const ClanAttackCase attack_cases[] = {
    {"NeutralClansGoToWar", DIPLOMACY_NEUTRAL, 0, DIPLOMACY_WAR},
    {"NotInAFreeKillRoom", DIPLOMACY_NEUTRAL, 0x100000, DIPLOMACY_NEUTRAL},
    {"PeaceHolds", DIPLOMACY_PEACE, 0, DIPLOMACY_PEACE},
};

class AutomaticWar : public Diplomacy, public testing::WithParamInterface<ClanAttackCase> {};

// Both clans begin with the same declaration, so it is also their relation. The attack is started
// from one side, yet the outcome is checked for both clans.
TEST_P(AutomaticWar, AfterAnAttack)
{
    const ClanAttackCase& c = GetParam();
    w.clan->diplomacy.set_state(keepers, c.state, false);
    keepers->diplomacy.set_state(w.clan, c.state, false);
    w.square->room_flags |= c.room_flags;
    w.ivan->start_adrenaline(w.maria);
    EXPECT_EQ(w.clan->diplomacy.state_toward(keepers), c.expected);
    EXPECT_EQ(keepers->diplomacy.state_toward(w.clan), c.expected);
    // A date is expected where the state changed. Where it was kept, the entry must still have the
    // -1 it was set up with.
    const int64_t stamp = c.expected == c.state ? -1 : CLANS_NOW;
    EXPECT_EQ(w.clan->diplomacy.changed_at(keepers), stamp);
    EXPECT_EQ(keepers->diplomacy.changed_at(w.clan), stamp);
    if (c.expected != c.state) {
        // A war that starts by itself is saved to the clan file straight away, like one that was
        // declared.
        EXPECT_TRUE(clan_text_holds(clan_file_text(), "Diplomacy " + std::to_string(CLANS_NOW) + " -1 Keepers 0 0 0\r\n"))
            << clan_file_text();
    }
}

INSTANTIATE_TEST_SUITE_P(Clans, AutomaticWar, testing::ValuesIn(attack_cases),
                         [](const testing::TestParamInfo<ClanAttackCase>& info) { return std::string(info.param.name); });

// Reading stops at the first group of three zeros, so the Bears after it are dropped; a line
// without that ending is accepted and gets it when written. The date 9000000000 does not fit in 32
// bits and has to survive.
TEST(Clans, DiplomacyLineRoundTrip)
{
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"1700000000 1 Bears -1 0 Owls 0 0 0", "Diplomacy 1700000000 1 Bears -1 0 Owls 0 0 0\r\n"},
        {"-1 -1 Wolves 0 0 0", "Diplomacy -1 -1 Wolves 0 0 0\r\n"},
        {"9000000000 0 Far", "Diplomacy 9000000000 0 Far 0 0 0\r\n"},
        {"0 0 0 1700000000 1 Bears", "Diplomacy 0 0 0\r\n"},
        {"", "Diplomacy 0 0 0\r\n"},
    };
    for (const auto& c : cases) {
        ClanDiplomacy read;
        ASSERT_TRUE(read.read(c.value)) << c.value;
        String line;
        read.write(line);
        EXPECT_STREQ(line.c_str(), c.written) << c.value;
        // What was written is read and written once more. The second line must equal the first, so
        // saving a file repeatedly does not alter it.
        ClanDiplomacy again;
        // read() expects the value without its keyword, so "Diplomacy " is cut off first.
        const std::string value = std::string(line.c_str()).substr(strlen("Diplomacy "));
        ASSERT_TRUE(again.read(value.c_str()));
        String second;
        again.write(second);
        EXPECT_STREQ(second.c_str(), line.c_str());
    }
}

// ---------------------------------------------------------------------------
// clanwork

TEST(Clans, ClanworkLeadsToTheSubCommandsTheRankAllows)
{
    TinyWorld w;
    OutputCapture out;
    out.attach(w.ivan);
    auto clanwork = [&](const char* argument) {
        std::string line = argument;
        do_clanwork(w.ivan, line.data());
        return out.take(w.ivan);
    };
    // A player without a clan is turned away before the sub-command is looked at.
    EXPECT_EQ(clanwork("diplomacy"), "Эта возможность доступна клановым игрокам.\r\n");

    w.ivan->pcdata->clan = w.clan;
    w.ivan->pcdata->clan_status = 0;
    const std::string offered = clanwork("");
    EXPECT_EQ(offered, "Допустимые команды:\r\n"
                       "  дипломатия  Дипломатия клана\r\n"
                       "      социал  Клановые социалы\r\n");
    EXPECT_EQ(clanwork("список"), offered) << "a sub-command above the rank is not there";
    EXPECT_EQ(clanwork("social"), "Список клановых социалов:\r\nКлановых социалов не определено.\r\n");
    EXPECT_TRUE(clan_text_holds(clanwork("дипл"), "Синтаксис:"));

    // From this level the first word has to be a clan's name, and the sub-command follows it.
    w.ivan->level = 110;
    w.ivan->pcdata->clan_status = 9;
    EXPECT_EQ(clanwork(""), "Бeссмертным необходимо указывать название клана.\r\n");
    EXPECT_EQ(clanwork("Bears list"), "Неизвестный клан.\r\n");
    // The immortal acts at a rank of his own for the named clan: he may view the members and the
    // petitions, but expelling and changing ranks are not offered. His rank 9 does not count here,
    // which is why the declaration of war is refused below.
    const std::string immortal = clanwork("Guardians");
    EXPECT_TRUE(clan_text_holds(immortal, "      список  Посмотреть полный список игроков в клане\r\n")) << immortal;
    EXPECT_TRUE(clan_text_holds(immortal, "    прошения  ")) << immortal;
    EXPECT_FALSE(clan_text_holds(immortal, "исключить")) << immortal;
    EXPECT_FALSE(clan_text_holds(immortal, "звание")) << immortal;
    EXPECT_TRUE(clan_text_holds(clanwork("Guardians diplomacy war Guardians"),
                      "Эта возможность доступна только в клановом звании не ниже deputy."));
    // The command changes his clan and rank for its own duration, so both have to be restored even
    // after a refusal.
    EXPECT_EQ(w.ivan->pcdata->clan, w.clan) << "his own clan back";
    EXPECT_EQ(w.ivan->pcdata->clan_status, 9);
    w.ivan->pcdata->clan = nullptr;
}

} // namespace
