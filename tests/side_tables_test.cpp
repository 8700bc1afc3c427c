// The side tables (clan members, petitions, helpers, testers, criminals),
// the quick scan of player files that fills the clan member lists, and the
// full scan of the player folder.
#include "newolc_sidetables.h"

#include "channels.h"

#include "character.h"
#include "comm.h"
#include "db.h"
#include "game.h"
#include "mem.h"
#include "paths.h"
#include "save.h"
#include "services.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "std/scoped_value.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path data_dir = "../data";

std::vector<std::string> names_of(const Vector<String>& names)
{
    std::vector<std::string> out;
    for (const String& name : names)
        out.emplace_back(name.c_str());
    return out;
}

std::vector<std::string> member_names(const CLAN_DATA* clan)
{
    std::vector<std::string> out;
    for (const CLANPLR_DATA* m = clan->members; m; m = m->next)
        out.emplace_back(m->name.c_str());
    return out;
}

// The tables live in files under ../data and in global lists that outlast a test, so constructor
// and destructor both reset them. A test writes a table file or saves a player, runs a loader or
// scan, and then looks at the lists, at the bits in side_table_state, or at the file written back.
class SideTables : public testing::Test {
protected:
    SideTables()
    {
        fs::create_directories("../player");
        fs::create_directories("../deleted");
        for (const char* name : files_)
            fs::remove(data_dir / name);
        helper_names().clear();
        tester_names().clear();
        side_table_state = 0;
    }
    ~SideTables() override
    {
        // The destructor body runs before the members go, so w.clan is still there. The list head
        // moves on before the delete, because m->next cannot be read afterwards.
        while (CLANPLR_DATA* m = w.clan->members) {
            w.clan->members = m->next;
            delete m;
        }
        for (CLAN_DATA* clan : extra_clans_)
            delete clan;
        for (const char* name : files_)
            fs::remove(data_dir / name);
        fs::remove_all("../player");
        fs::remove_all("../deleted");
        helper_names().clear();
        tester_names().clear();
        // Building the tiny world puts Maria on this list, so it is cleared here and not in the
        // constructor.
        damned_list_clear();
        side_table_state = 0;
    }

    // Puts the clan at the end of the global list, after the tiny world's own, so clan_last must
    // not be null. The fixture keeps the pointer and deletes the clan in its destructor.
    CLAN_DATA* add_clan(const char* name)
    {
        CLAN_DATA* clan = NEW_RECORD CLAN_DATA;
        replace_string(clan->name, name);
        clan_last->next = clan;
        clan_last = clan;
        extra_clans_.push_back(clan);
        return clan;
    }

    // Ivan's player file as the writer makes it, Ivan in the Guardians.
    void save_ivan()
    {
        w.ivan->pcdata->clan = w.clan;
        ASSERT_TRUE(w.ivan->save());
    }

    // A player file written by the writer for an offline character of the
    // level, stored under file_name and last changed days_ago.
    void offline_player(const char* name, int level, const char* file_name, int days_ago)
    {
        CHAR_DATA* ch = create_player_char(name, nullptr);
        ch->pcdata->login.name = "Ivan";
        ch->level = level;
        ASSERT_TRUE(ch->save());
        char_pool().discard(ch);
        // save() names the file after the character, so a file name in another case, such as "bob"
        // for Bob, takes a rename. That also frees "Bob" for a second player saved later.
        const fs::path written = fs::path("../player") / name;
        const fs::path path = fs::path("../player") / file_name;
        if (written != path)
            fs::rename(written, path);
        // Set last, since writing the file gives it the present time: 61 days become 1464 hours
        // back.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * days_ago));
    }

    // Members are built in this order and destroyed in reverse, so saving is switched on before
    // the tiny world exists and until after it is gone.
    SavingScope saving_{true};
    TinyWorld w;
    // The tests age files by the system clock, so the game's clock is set to it as well; with
    // another base the days could not be relied on to match.
    ScopedValue<int64_t> time_{current_time, int64_t(time(nullptr))};
    std::vector<CLAN_DATA*> extra_clans_;
    const std::vector<const char*> files_ = {"clantable.txt", "petit.txt", "helperlist.txt", "testerlist.txt",
                                             "criminals.xml"};
};

// ---------------------------------------------------------------------------
// Helpers and testers

TEST_F(SideTables, NameListsStaySortedWithoutRegardToCase)
{
    // Byte order would put Bob before alice; the expected list ignores case. The key may be in
    // lower case here, Zed stands after "#END" and is not read, and the stale entry below must go
    // because a load replaces the list.
    write_file(data_dir / "testerlist.txt", "#TESTERS\r\nName Bob\r\nname alice\r\nName carl\r\n#END\r\nName Zed\r\n");
    write_file(data_dir / "helperlist.txt", "#HELPERS\nName Boris\nName anna\nName Anna\n#END\n");
    tester_names().push_back(String("Stale"));
    load_testers();
    load_helpers();
    EXPECT_EQ(names_of(tester_names()), (std::vector<std::string>{"alice", "Bob", "carl"}));
    EXPECT_EQ(names_of(helper_names()), (std::vector<std::string>{"anna", "Anna", "Boris"}))
        << "equal names keep file order";
    EXPECT_EQ(side_table_state, 0u) << "the loading bits are cleared";
}

TEST_F(SideTables, MissingListsAreEmpty)
{
    tester_names().push_back(String("Stale"));
    helper_names().push_back(String("Stale"));
    // With no file the load empties the list and the server goes on, while a file with a wrong
    // header ends it, as the fatal cases below show.
    load_testers();
    load_helpers();
    EXPECT_TRUE(tester_names().empty());
    EXPECT_TRUE(helper_names().empty());
}

TEST_F(SideTables, TesterMarkFollowsTheList)
{
    OutputCapture out;
    out.attach(w.ivan);
    write_file(data_dir / "testerlist.txt", "#TESTERS\nName ivan\n#END\n");
    load_testers();

    update_tester_status(w.ivan);
    EXPECT_TRUE(w.ivan->comm & COMM_BETA_TESTER);
    EXPECT_EQ(out.take(w.ivan), "Ты стал тестером.\r\n");
    update_tester_status(w.ivan);
    EXPECT_EQ(out.take(w.ivan), "") << "the next login says nothing";

    // One name is longer than Ivan and one shorter, so a prefix match in either direction would
    // keep the mark.
    write_file(data_dir / "testerlist.txt", "#TESTERS\nName Ivanov\nName Iva\n#END\n");
    load_testers();
    update_tester_status(w.ivan);
    EXPECT_FALSE(w.ivan->comm & COMM_BETA_TESTER);
    EXPECT_EQ(out.take(w.ivan), "Ты перестал быть тестером.\r\n");
}

TEST_F(SideTables, HelperMarkFollowsTheList)
{
    OutputCapture out;
    out.attach(w.ivan);
    write_file(data_dir / "helperlist.txt", "#HELPERS\nName IVAN\n#END\n");
    load_helpers();

    update_newbie_helper(w.ivan);
    EXPECT_TRUE(w.ivan->comm & COMM_HELPER);
    EXPECT_EQ(out.take(w.ivan), "Ты стал помощником новичков (newbie helper).\r\n");
    update_newbie_helper(w.ivan);
    EXPECT_EQ(out.take(w.ivan), "");

    write_file(data_dir / "helperlist.txt", "#HELPERS\n#END\n");
    load_helpers();
    update_newbie_helper(w.ivan);
    EXPECT_FALSE(w.ivan->comm & COMM_HELPER);
    EXPECT_EQ(out.take(w.ivan), "Ты перестал быть помощником новичков (newbie helper).\r\n");
}

TEST_F(SideTables, NameListWritersKeepTheOrderAndSkipEmptyNames)
{
    tester_names().push_back(String("alice"));
    tester_names().push_back(String(""));
    tester_names().push_back(String("Bob"));
    helper_names().push_back(String("Anna"));
    // Three bits are set so that each writer can be seen to clear its own and leave the others:
    // after save_testers two remain, after save_helpers one.
    side_table_state = SIDE_TESTERS_CHANGED | SIDE_HELPERS_CHANGED | SIDE_CLAN_MEMBERS_CHANGED;
    save_testers();
    EXPECT_EQ(side_table_state, SIDE_HELPERS_CHANGED | SIDE_CLAN_MEMBERS_CHANGED);
    save_helpers();
    EXPECT_EQ(side_table_state, SIDE_CLAN_MEMBERS_CHANGED);
    EXPECT_EQ(read_file(data_dir / "testerlist.txt"), "#TESTERS\r\n\r\nName alice\r\nName Bob\r\n#END\r\n");
    EXPECT_EQ(read_file(data_dir / "helperlist.txt"), "#HELPERS\r\n\r\nName Anna\r\n#END\r\n");

    tester_names().clear();
    load_testers();
    EXPECT_EQ(names_of(tester_names()), (std::vector<std::string>{"alice", "Bob"}));
}

// ---------------------------------------------------------------------------
// Fatal ends: a wrong header, a table that cannot be written

struct TableFatalCase {
    const char* name;
    const char* file;    // written with a wrong header; null: none
    // A plain function pointer, so the lambdas in the table below may capture nothing.
    void (*run)();
    const char* message; // in the shutdown file
};

void PrintTo(const TableFatalCase& c, std::ostream* os)
{
    *os << c.name;
}

// The changed path would spoil later tests, but this runs inside EXPECT_EXIT, in a child process,
// and the change ends with it.
void save_into_missing_folder(void (*save)())
{
    set_path(PATH_DATA_DIR, "../no such folder/");
    save();
}

// The header rows name a file, which the test fills with a wrong header, and run the loader; the
// write rows have none and save into a folder that is not there. save_clan_members returns a
// value, so it needs a lambda of its own to fit a pointer to a void function.
const TableFatalCase table_fatal_cases[] = {
    {"ClanTableHeader", "clantable.txt", load_clan_member_table,
     "load_clan_member_table: incorrect file (no #CLANS found."},
    {"PetitionsHeader", "petit.txt", load_petitions, "load_petitions: incorrect file (no #PETITIONS found)."},
    {"HelpersHeader", "helperlist.txt", load_helpers, "load_helpers: incorrect file (no #HELPERS found)."},
    {"TestersHeader", "testerlist.txt", load_testers, "load_testers: incorrect file (no #TESTERS found)."},
    {"ClanMembersWrite", nullptr, [] { save_into_missing_folder([] { save_clan_members(); }); },
     "Can't save clan member's table in file!"},
    {"HelpersWrite", nullptr, [] { save_into_missing_folder(save_helpers); }, "Can't save helpers table in file!"},
    {"PetitionsWrite", nullptr, [] { save_into_missing_folder(save_petitions); },
     "Can't save petitions table in file!"},
    {"TestersWrite", nullptr, [] { save_into_missing_folder(save_testers); }, "Can't save testers table in file!"},
};

class SideTableFatal : public SideTables, public testing::WithParamInterface<TableFatalCase> {};

TEST_P(SideTableFatal, EndsTheServer)
{
    const TableFatalCase& c = GetParam();
    if (c.file)
        write_file(data_dir / c.file, "#WRONG\nName Ivan\n#END\n");
    fs::remove("shutdown.txt");
    // The call runs in a child process, which must exit with code 1; the empty pattern accepts
    // whatever it prints. Child and parent share the working directory, so the shutdown file can
    // be read here afterwards.
    EXPECT_EXIT(c.run(), testing::ExitedWithCode(1), "");
    EXPECT_EQ(read_file("shutdown.txt"), std::string("Abnormal termination of MUD:\r\n") + c.message + "\r\n");
    fs::remove("shutdown.txt");
}

INSTANTIATE_TEST_SUITE_P(SideTables, SideTableFatal, testing::ValuesIn(table_fatal_cases),
                         [](const testing::TestParamInfo<TableFatalCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Petitions

TEST_F(SideTables, PetitionsBelongToTheClanNamedBefore)
{
    CLAN_DATA* other = add_clan("Rangers");
    // Line by line: the first Pet has no clan yet and is lost; Guardians gets its text; the
    // lower-case "pet" does not change it; the Pet after the unknown Nobody goes to no one, not to
    // the clan before; Rangers has no Pet, and the one after "#END" is not read.
    write_file(data_dir / "petit.txt", "#PETITIONS\r\n\r\nPet orphan text\r\nClan Guardians\r\nPet Возьмите Машу\r\n"
                                       "#~\r\n\r\npet lower case key\r\nClan Nobody\r\nPet lost\r\n#~\r\n\r\n"
                                       "Clan Rangers\r\n#~\r\n\r\n#END\r\nClan Rangers\r\nPet after end\r\n");
    load_petitions();
    EXPECT_EQ(std::string(w.clan->petition.c_str()), "Возьмите Машу");
    EXPECT_EQ(std::string(other->petition.c_str()), "");
}

TEST_F(SideTables, PetitionsRoundTrip)
{
    add_clan("Rangers");
    save_petitions();
    EXPECT_EQ(read_file(data_dir / "petit.txt"),
              "#PETITIONS\r\n\r\nClan Guardians\r\n#~\r\n\r\nClan Rangers\r\n#~\r\n\r\n#END\r\n");

    // A petition keeps to its one line, so it cannot add keys of its own.
    w.clan->petition = "Примите\r\nClan Rangers\r\nPet чужая";
    // Each "\r" and "\n" is written as a space, which is why two spaces stand in the text read
    // back. Were the breaks kept, the reader would take the last two lines as keys and give
    // Rangers a petition.
    save_petitions();
    w.clan->petition = "";
    load_petitions();
    EXPECT_EQ(std::string(w.clan->petition.c_str()), "Примите  Clan Rangers  Pet чужая");
    EXPECT_EQ(std::string(extra_clans_[0]->petition.c_str()), "");
}

// ---------------------------------------------------------------------------
// Criminals

TEST_F(SideTables, CriminalsRoundTrip)
{
    damned_list_clear(); // Maria of the tiny world is damned
    damned_list_add(7);
    // Above the signed 32-bit limit of 2147483647 but within the unsigned one, so the number has
    // to stay unsigned on its way through the file.
    damned_list_add(4000000000u);
    ASSERT_TRUE(save_criminals());
    damned_list_clear();
    damned_list_add(99);
    load_criminals();
    EXPECT_EQ(damned_list_ids(), (std::vector<unsigned>{7, 4000000000u}));
}

struct CriminalsCase {
    const char* name;
    const char* document; // null: no file
    std::vector<unsigned> ids;
};

void PrintTo(const CriminalsCase& c, std::ostream* os)
{
    *os << c.name;
}

// The first three rows expect an empty list though 99 is added before the load, so a file that is
// absent, has another root or is no XML still clears it. In the last row "other", the id "x7" and
// the element without an id are passed over, which leaves 5 and 8.
const CriminalsCase criminals_cases[] = {
    {"Missing", nullptr, {}},
    {"OtherRoot", "<?xml version=\"1.0\"?><outlaws><criminal id=\"5\"/></outlaws>", {}},
    {"NotXml", "criminal 5", {}},
    {"ChildNamesIgnoreCase",
     "<?xml version=\"1.0\"?><criminals><CRIMINAL id=\"5\"/><other id=\"6\"/><criminal id=\"x7\"/>"
     "<criminal/><criminal id=\"8\"/></criminals>",
     {5, 8}},
};

class CriminalsFile : public SideTables, public testing::WithParamInterface<CriminalsCase> {};

TEST_P(CriminalsFile, Loads)
{
    const CriminalsCase& c = GetParam();
    if (c.document)
        write_file(data_dir / "criminals.xml", c.document);
    damned_list_add(99);
    load_criminals();
    EXPECT_EQ(damned_list_ids(), c.ids);
}

INSTANTIATE_TEST_SUITE_P(SideTables, CriminalsFile, testing::ValuesIn(criminals_cases),
                         [](const testing::TestParamInfo<CriminalsCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// The quick scan and the clan member table

TEST_F(SideTables, QuickScanFillsTheMemberFromTheWrittenFile)
{
    w.ivan->pcdata->clan_status = 10;
    w.ivan->pcdata->pk_group = 2;
    w.ivan->alignment = -350;
    w.ivan->true_sex = SEX_MALE;
    w.ivan->pcdata->login.out_time = 1234567;
    save_ivan();

    // optimized_get_player_file reads the saved file, not Ivan in memory, and finds it under
    // "ivan" too; the name in the record is the one from the file. On true the record hangs on the
    // clan's member list, where the fixture's destructor deletes it; on false it stays with the
    // caller.
    CLANPLR_DATA* m = NEW_RECORD CLANPLR_DATA;
    ASSERT_TRUE(optimized_get_player_file("ivan", m));
    EXPECT_EQ(w.clan->members, m);
    EXPECT_EQ(w.clan->member_count, 1);
    EXPECT_EQ(std::string(m->name.c_str()), "Ivan");
    EXPECT_EQ(std::string(m->short_descr.c_str()), "Иван");
    EXPECT_EQ(std::string(m->race_name.c_str()), "human");
    EXPECT_EQ(m->level, 10);
    EXPECT_EQ(m->rank, 10);
    EXPECT_EQ(m->pk_group, 2);
    EXPECT_EQ(m->alignment, -350);
    EXPECT_EQ(m->true_sex, SEX_MALE);
    EXPECT_EQ(m->last_seen, 1234567);
    EXPECT_EQ(std::string(w.clan->leaders.c_str()), "Ivan");

    CLANPLR_DATA* again = NEW_RECORD CLANPLR_DATA;
    EXPECT_FALSE(optimized_get_player_file("Ivan", again)) << "a second entry of the same player";
    delete again;
    EXPECT_EQ(w.clan->member_count, 1);
}

// The scan hands every player's global-quest counts to the best players'
// table.
TEST_F(SideTables, QuickScanFillsTheBestPlayersTable)
{
    w.ivan->id = 41;
    w.ivan->pcdata->stats[5] = 7; // global quests taken part in
    w.ivan->pcdata->stats[6] = 3; // won
    save_ivan();
    GqStatTable& table = GqStatTable::instance();
    // The table is one shared instance, so it is loaded anew before the scan, to start without
    // records of other tests, and again at the end, to forget Ivan's.
    table.load();

    CLANPLR_DATA* m = NEW_RECORD CLANPLR_DATA;
    ASSERT_TRUE(optimized_get_player_file("ivan", m));
    ASSERT_EQ(table.records().size(), 1u);
    const GqStat& record = table.records().front();
    EXPECT_EQ(record.id, 41);
    EXPECT_EQ(record.win, 3);
    EXPECT_EQ(record.all, 7);
    EXPECT_EQ(record.name, "{E{WIvan{x{E{P{WИван{x{P");
    table.load();
}

struct TagCase {
    const char* name;
    int char_class;
    int64_t act;          // besides the player's own flags
    int incarnations;
    // The classes besides char_class. They come first in the tag: char_class 1 with {0, 2} gives
    // "MTC", so 0 is M, 2 is T, and the present class 1, C, stands last.
    std::vector<int> more_classes;
    const char* tag;
};

void PrintTo(const TagCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr int64_t KNIGHT_BIT = int64_t(1) << 36;
constexpr int64_t DRUID = int64_t(1) << 39;

// Each tag is six characters wide, spaces included: four for the classes and two for the
// specialisation. One class is shown by three letters, several by one letter each, at most four:
// 0, 1, 2, 0 and then 3 would be "MCTMW", and the W is cut off. With both bits set, K is shown and
// D is not.
const TagCase tag_cases[] = {
    {"Warrior", 3, 0, 1, {}, "War   "},
    {"Knight", 3, KNIGHT_BIT, 1, {}, "War +K"},
    {"FirstSpecialisationWins", 0, KNIGHT_BIT | DRUID, 1, {}, "Mag +K"},
    {"MageThenWarrior", 3, 0, 2, {0}, "MW    "},
    {"ThreeClassesDruid", 1, DRUID, 3, {0, 2}, "MTC +D"},
    {"FiveClassesCutToFour", 3, 0, 5, {0, 1, 2, 0}, "MCTM  "},
};

class QuickScanTag : public SideTables, public testing::WithParamInterface<TagCase> {};

TEST_P(QuickScanTag, FromTheWrittenFile)
{
    const TagCase& c = GetParam();
    w.ivan->pcdata->char_class = c.char_class;
    w.ivan->act |= c.act;
    w.ivan->pcdata->incarnations = c.incarnations;
    w.ivan->pcdata->more_classes.clear();
    for (int other : c.more_classes)
        w.ivan->pcdata->more_classes.push_back(other);
    save_ivan();
    CLANPLR_DATA* m = NEW_RECORD CLANPLR_DATA;
    ASSERT_TRUE(optimized_get_player_file("Ivan", m));
    EXPECT_EQ(std::string(m->class_tag), c.tag);
}

INSTANTIATE_TEST_SUITE_P(SideTables, QuickScanTag, testing::ValuesIn(tag_cases),
                         [](const testing::TestParamInfo<TagCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    const char* table_name;
    const char* file; // written as ../player/Ivan; null: none
    const char* log;  // expected in the log; null: nothing asked
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

// What a file needs to give a member shows in the near misses: the "#PLAYER" header, a Clan line
// with a known clan, and the board marks under "Notes2" after it. A clan named after the marks
// comes too late. A name with a path in it counts as a player without a profile.
const RefusedCase refused_cases[] = {
    {"NoFile", "Petrov", nullptr, "optimized_get_player_file: Player Petrov have no profile"},
    {"NameThatIsNoFileName", "../data/clan", nullptr, "optimized_get_player_file: Player ../data/clan have no profile"},
    {"Empty", "Ivan", "", "[ BUG ] MSG: Cannot read profile for ../player/Ivan"},
    {"NotAPlayer", "Ivan", "#OBJECT\nName Ivan~\n",
     "optimized_get_player_file: incorrect file Ivan (no #PLAYER found."},
    {"NoBoardMarks", "Ivan", "#PLAYER\nName Ivan~\nClan Guardians~\nLevl 3\nEnd\n\n#END\n", nullptr},
    {"UnknownClan", "Ivan", "#PLAYER\nName Ivan~\nClan Nobody~\nNotes2\n0 ~\n0 ~\n0 ~\n0 ~\n0 ~\n0 ~\n0 ~\n#END\n",
     nullptr},
    {"ClanAfterTheBoardMarks", "Ivan",
     "#PLAYER\nName Ivan~\nNotes2\n0 ~\n0 ~\n0 ~\n0 ~\n0 ~\n0 ~\n0 ~\nClan Guardians~\n", nullptr},
};

class QuickScanRefused : public SideTables, public testing::WithParamInterface<RefusedCase> {};

TEST_P(QuickScanRefused, LeavesTheClanAlone)
{
    const RefusedCase& c = GetParam();
    if (c.file)
        write_file("../player/Ivan", c.file);
    LogCapture log;
    CLANPLR_DATA* m = NEW_RECORD CLANPLR_DATA;
    EXPECT_FALSE(optimized_get_player_file(c.table_name, m));
    // The refusal must leave the record unlinked, or this delete would leave the clan with a
    // dangling pointer.
    delete m;
    EXPECT_EQ(w.clan->members, nullptr);
    EXPECT_EQ(w.clan->member_count, 0);
    if (c.log) {
        EXPECT_NE(log.text().find(c.log), std::string::npos) << log.text();
    }
}

INSTANTIATE_TEST_SUITE_P(SideTables, QuickScanRefused, testing::ValuesIn(refused_cases),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(SideTables, ClanMemberTableRoundTrip)
{
    save_ivan();
    // Keys are picked by their first letter as written: "name" is no key.
    write_file(data_dir / "clantable.txt", "#CLANS\r\n\r\nLoners 3\r\nname Ivan\r\nName Ivan\r\nName Ivan\r\n"
                                           "Name Petrov\r\n\r\n#END\r\nName Maria\r\n");
    LogCapture log;
    // Of these lines one gives a member: "Loners 3" and "name Ivan" are no keys, the second "Name
    // Ivan" is refused as a repeat, Petrov has no player file, and Maria stands after "#END".
    load_clan_member_table();
    EXPECT_EQ(member_names(w.clan), (std::vector<std::string>{"Ivan"}));
    EXPECT_NE(log.text().find("optimized_get_player_file: Player Petrov have no profile"), std::string::npos);
    EXPECT_EQ(side_table_state, 0u);

    side_table_state = SIDE_CLAN_MEMBERS_CHANGED | SIDE_HELPERS_CHANGED;
    // The return value is the state as it was before the save; the writer then clears its own bit
    // and the helpers bit stays.
    EXPECT_EQ(save_clan_members(), SIDE_CLAN_MEMBERS_CHANGED | SIDE_HELPERS_CHANGED);
    EXPECT_EQ(side_table_state, SIDE_HELPERS_CHANGED);
    EXPECT_EQ(read_file(data_dir / "clantable.txt"), "#CLANS\r\n\r\nName Ivan\r\n\r\n#END\r\n");
}

TEST_F(SideTables, MissingClanMemberTableIsEmpty)
{
    // Ivan's file names the clan, yet no member appears: this load takes its names from the table
    // and does not search the player folder, as Full_scan does.
    save_ivan();
    load_clan_member_table();
    EXPECT_EQ(w.clan->members, nullptr);
}

// ---------------------------------------------------------------------------
// The full scan

TEST_F(SideTables, FullScanDeletesOnlyLongGoneLowLevelLowerCaseNames)
{
    save_ivan();
    // bob (level 3, 61 days) and eve (level 5, 90 days) go; "Bob" stays for its capital letter,
    // carl for level 6, dave for 59 days, and evil because it cannot be read as a player. The
    // limits thus lie between levels 5 and 6 and between 59 and 61 days.
    offline_player("Bob", 3, "bob", 61);
    const std::string bob_bytes = read_file("../player/bob");
    offline_player("Bob", 3, "Bob", 61);
    offline_player("Carl", 6, "carl", 61);
    offline_player("Dave", 3, "dave", 59);
    offline_player("Eve", 5, "eve", 90);
    write_file("../player/evil", "not a player file");
    fs::last_write_time("../player/evil", fs::file_time_type::clock::now() - std::chrono::hours(24 * 90));

    LogCapture log;
    Full_scan();
    EXPECT_EQ(entries("../player"), (std::vector<std::string>{"Bob", "Ivan", "carl", "dave", "evil"}));
    EXPECT_EQ(entries("../deleted"), (std::vector<std::string>{"bob", "eve"}));
    EXPECT_EQ(read_file("../deleted/bob"), bob_bytes);
    EXPECT_EQ(member_names(w.clan), (std::vector<std::string>{"Ivan"}));
}

TEST_F(SideTables, FullScanKeepsThePlayerWithoutABackup)
{
    offline_player("Bob", 3, "bob", 61);
    fs::remove_all("../deleted");
    // A plain file under the folder's name makes the backup impossible. bob has the level and age
    // that get him deleted in the test above; without a copy he has to stay.
    write_file("../deleted", "a file where the folder should be");
    LogCapture log;
    Full_scan();
    EXPECT_TRUE(fs::exists("../player/bob"));
    EXPECT_NE(log.text().find("Error on creation backup file of bob. Player NOT deleted."), std::string::npos)
        << log.text();
    fs::remove("../deleted");
}

TEST_F(SideTables, FullScanWithoutPlayerFolderEndsTheServer)
{
    fs::remove_all("../player");
    fs::remove("shutdown.txt");
    // The exit happens in a child process; the fixture here lives on, and its destructor finds no
    // player folder to remove, which remove_all accepts.
    EXPECT_EXIT(Full_scan(), testing::ExitedWithCode(1), "");
    EXPECT_EQ(read_file("shutdown.txt"),
              "Abnormal termination of MUD:\r\nFull_scan: unable to open player directory.\r\n");
    fs::remove("shutdown.txt");
}

} // namespace
