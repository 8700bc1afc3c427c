// The tagged writer: its line writers, atomic replacement and failures, and
// areas written as one file or as a folder.
#include "fout.h"

#include "comm.h"
#include "flags.h"
#include "lookup.h"
#include "mem.h"
#include "newolc.h"
#include "skill_list.h"
#include "util.h"
#include "weather.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/server_process.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Temporary files a writer left beside its target.
std::vector<std::string> leftovers(const fs::path& directory, const std::string& target)
{
    // A temporary file is recognised by a dot followed by the target's name, so for "a.txt" any
    // entry beginning ".a.txt" counts and the target itself does not. If the writer named its
    // temporary files differently, the checks for an empty result would pass without proving
    // anything.
    std::vector<std::string> found;
    for (const std::string& name : entries(directory))
        if (name.rfind("." + target, 0) == 0)
            found.push_back(name);
    return found;
}

// A writer whose content is whatever the test asks for.
class ScriptedOut : public FOUT {
public:
    // Takes over the callable that write_content later runs. A callable that captures by reference
    // must not outlive what it captured, which holds here because the tests save in the same
    // scope.
    explicit ScriptedOut(std::function<void(FOUT&)> body) : body_(std::move(body)) {}

protected:
    // Hands the writer itself to the body, so the calls under test go to the file that save has
    // just opened.
    void write_content() override { body_(*this); }

private:
    std::function<void(FOUT&)> body_;
};

// What the given writer calls put into a file.
std::string written(const std::function<void(FOUT&)>& body)
{
    // Runs the calls through a real save and reads the file back, so the result has passed through
    // the whole path of opening, writing and replacing.
    ScriptedOut out(body);
    // A soft check, because googletest's fatal assertions need a function that returns nothing and
    // this one returns the text.
    EXPECT_TRUE(out.save("fout_lines.txt"));
    std::string text = read_file("fout_lines.txt");
    fs::remove("fout_lines.txt");
    // save ends every file with one more line end.
    EXPECT_GE(text.size(), 2u);
    // Cuts the two characters save added: "level 7\r\n\r\n" becomes "level 7\r\n". For a text
    // shorter than two the subtraction wraps round and substr returns it uncut, so the check above
    // reports the problem without an exception here.
    return text.substr(0, text.size() - 2);
}

// An empty expected text means the writer must leave the line out altogether, which is how a value
// equal to its default is stored.
struct LineCase {
    const char* name;
    std::function<void(FOUT&)> body;
    const char* expected;
};

// Googletest finds this by argument lookup, so it has to stay in the namespace of LineCase. It
// makes failures show the case's name instead of raw bytes.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class LineWriters : public testing::TestWithParam<LineCase> {};

TEST_P(LineWriters, WriteTheirLineOrNothing)
{
    EXPECT_EQ(written(GetParam().body), GetParam().expected);
}

const EXTRA_DESCR_DATA* two_extras()
{
    // Built once, on the first call, and shared by later calls, so callers get it as const. The
    // records are kept until the process ends.
    static EXTRA_DESCR_DATA* list = [] {
        auto* first = NEW_RECORD EXTRA_DESCR_DATA;
        replace_string(first->keyword, "sign board");
        first->description = "Welcome.\r\n";
        // The second record gets neither keyword nor description, to show what stands in for them
        // in the file: a "?" for each.
        auto* second = NEW_RECORD EXTRA_DESCR_DATA;
        first->next = second;
        return first;
    }();
    return list;
}

// Each writer compares a value with a default or base and writes the difference. For flags 0x3
// against base 0x5, bit 0 is in both and stays out, bit 1 is new and gives "arms", and bit 2 is
// missing and gives "-legs". Keywords work the same way, except that a word is also dropped when
// it begins a generated one, as "cap" begins "captain". The case names become part of the test
// names, so they must be unique and contain only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Fout, LineWriters,
    testing::Values(
        LineCase{"IntDiffers", [](FOUT& o) { o.put_int("level", 7, 0); }, "level 7\r\n"},
        LineCase{"IntDefault", [](FOUT& o) { o.put_int("level", -1, -1); }, ""},
        LineCase{"SignedPlus", [](FOUT& o) { o.put_signed("hp", 5); }, "hp +5\r\n"},
        LineCase{"SignedMinus", [](FOUT& o) { o.put_signed("hr%", -20); }, "hr% -20\r\n"},
        LineCase{"SignedZero", [](FOUT& o) { o.put_signed("hp", 0); }, ""},
        LineCase{"Str", [](FOUT& o) { o.put_str("eng", "Midgaard", nullptr); }, "eng Midgaard\r\n"},
        LineCase{"StrEmpty", [](FOUT& o) { o.put_str("eng", "", nullptr); }, ""},
        LineCase{"StrDefault", [](FOUT& o) { o.put_str("long", "Тут кто-то есть.", "Тут кто-то есть."); }, ""},
        // A line break would make the rest of the value a key of its own.
        LineCase{"StrLineBreak", [](FOUT& o) { o.put_str("name", "a\r\nTru 110", nullptr); },
                 "name a  Tru 110\r\n"},
        LineCase{"Text", [](FOUT& o) { o.put_text("desc", "Line one.\r\nLine two.\r\n", nullptr); },
                 "desc\r\nLine one.\r\nLine two.\r\n~\r\n"},
        LineCase{"TextDefault", [](FOUT& o) { o.put_text("desc", "x\r\n", "x\r\n"); }, ""},
        // A '~' inside would end the text early when read back.
        LineCase{"TextTilde", [](FOUT& o) { o.put_text("desc", "a~b\r\n", nullptr); }, "desc\r\na-b\r\n~\r\n"},
        LineCase{"Key", [](FOUT& o) { o.put_key("size", 3, size_table, 2); }, "size large\r\n"},
        LineCase{"KeyDefault", [](FOUT& o) { o.put_key("size", 2, size_table, 2); }, ""},
        LineCase{"FlagsAgainstBase", [](FOUT& o) { o.put_flags("part", 0x3, body_part_flag_table, 0x5); },
                 "part arms -legs\r\n"},
        LineCase{"FlagsDefault", [](FOUT& o) { o.put_flags("part", 0x5, body_part_flag_table, 0x5); }, ""},
        LineCase{"FlagsAllOnes", [](FOUT& o) { o.put_flags("part", -1, body_part_flag_table, 0); }, ""},
        LineCase{"KeysNotGenerated", [](FOUT& o) { o.put_keys("keys", "guard town captain", "guard captain"); },
                 "keys town\r\n"},
        // "gua" begins the generated "guard", which covers it when read back.
        LineCase{"KeysPrefixCovered", [](FOUT& o) { o.put_keys("keys", "gua guardian", "guard"); },
                 "keys guardian\r\n"},
        LineCase{"KeysSame", [](FOUT& o) { o.put_keys("keys", "guard", "guard"); }, ""},
        LineCase{"KeysAllCovered", [](FOUT& o) { o.put_keys("keys", "guard cap", "guard captain"); }, ""},
        LineCase{"Shop", [](FOUT& o) { static const int types[] = {5, 9}; o.put_shop("SHOP", types, 2, item_type_table); },
                 "SHOP weapon armor\r\n"},
        LineCase{"ShopNone", [](FOUT& o) { o.put_shop("SHOP", nullptr, 0, item_type_table); }, ""},
        LineCase{"Hittype", [](FOUT& o) { o.put_hittype(3, 0); }, "hittype slash\r\n"},
        LineCase{"HittypeDefault", [](FOUT& o) { o.put_hittype(3, 3); }, ""},
        LineCase{"Extra", [](FOUT& o) { o.put_extra(two_extras()); },
                 "extra sign board\r\nWelcome.\r\n~\r\nextra ?\r\n?~\r\n"},
        LineCase{"Format", [](FOUT& o) { o.put_format("#MOB %d\r\n", 3001); }, "#MOB 3001\r\n"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(Fout, SkillsAgainstABaseList)
{
    const int armor = skill_index(nullptr, "armor", false);
    const int bless = skill_index(nullptr, "bless", false);
    // Both skills must exist before they go into the lists; otherwise the lines compared below
    // would not be about these two.
    ASSERT_GT(armor, 0);
    ASSERT_GT(bless, 0);
    SKILL_LIST base, list;
    base.op_sn(true, armor, true);
    list.op_sn(true, bless, true);
    // Armor is in the base and not in the list, so it is written with a minus; bless is in the
    // list alone and is written plainly. Equal lists, and an empty list without a base, give no
    // line.
    EXPECT_EQ(written([&](FOUT& o) { o.put_skills("spell", list, &base); }), "spell -armor bless\r\n");
    EXPECT_EQ(written([&](FOUT& o) { o.put_skills("spell", base, &base); }), "");
    EXPECT_EQ(written([&](FOUT& o) { o.put_skills("spell", SKILL_LIST(), nullptr); }), "");
}

// The reader takes texts up to 16383 characters; with their key and "~"
// they are longer than one formatted piece, and still written whole.
TEST(Fout, LongestTextsAreWrittenWhole)
{
    // This is the longest text the reader accepts. As it has no line end of its own, the closing
    // "~" must come directly after the last x, and nothing may be cut off.
    const std::string text(16383, 'x');
    EXPECT_EQ(written([&](FOUT& o) { o.put_text("text", text.c_str(), nullptr); }), "text\r\n" + text + "~\r\n");
    EXPECT_EQ(written([&](FOUT& o) { o.put_str("name", text.c_str(), nullptr); }), "name " + text + "\r\n");
}

TEST(Fout, AValueWithoutANameFailsTheFile)
{
    // The old content is what must survive, so it is written before the failing save.
    write_file("fout_kept.txt", "old\r\n");
    LogCapture log;
    ScriptedOut out([](FOUT& o) {
        // Sets the block name and vnum that the failure report repeats below, where the tag comes
        // from the put_key call that fails.
        FOUT::set_block("MOB", 3001);
        // This line is valid and comes first, so the test also shows that a good start is not kept
        // when a later value fails.
        o.put_int("level", 1, 0);
        // No entry of the size table has the value 42, so there is no name to write, and leaving
        // the line out would silently turn the value into the default.
        o.put_key("size", 42, size_table, 2);
    });
    // The failure inside the body comes out of save as a false result, not as an exception the
    // caller would have to catch.
    EXPECT_FALSE(out.save("fout_kept.txt"));
    // The report names where the writer was.
    EXPECT_NE(log.text().find("int2key: Unknown value: 42.\nFILE:\n[\n    NAME: fout_kept.txt\n    BLOCK: MOB\n"
                              "    TAG: size\n    VNUM: 3001\n]"),
              std::string::npos)
        << log.text();
    // The file context must be cleared after a failure too, or later reports would name a file
    // that is no longer being written.
    EXPECT_STREQ(current_file_name(), "");
    EXPECT_TRUE(has_bug(log.text(), "[ FATAL ] fout_kept.txt were not saved successfully.")) << log.text();
    EXPECT_EQ(read_file("fout_kept.txt"), "old\r\n");
    EXPECT_TRUE(leftovers(".", "fout_kept.txt").empty());
    fs::remove("fout_kept.txt");
}

TEST(Fout, SaveReplacesTheTargetWhole)
{
    write_file("fout_target.txt", "old content\r\n");
    ScriptedOut out([](FOUT& o) { o.put_str("name", "new", nullptr); });
    EXPECT_TRUE(out.save("fout_target.txt"));
    // Nothing of the longer old text may remain behind the new one. The second line end is the one
    // save adds.
    EXPECT_EQ(read_file("fout_target.txt"), "name new\r\n\r\n");
    fs::remove("fout_target.txt");
}

TEST(Fout, ReadOnlyFolderKeepsTheOldFile)
{
    fs::create_directories("fout_locked");
    write_file("fout_locked/file.txt", "old\r\n");
    LogCapture log;
    bool saved;
    {
        // The lock lasts until the inner brace, so the folder can be written again before the
        // clean-up below. The log capture and the result live outside, because they are checked
        // after that.
        ReadOnlyFolder locked("fout_locked");
        // Where the lock does not take hold the save would succeed, so the test is skipped instead
        // of reporting a false failure.
        if (!locked.active())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        ScriptedOut out([](FOUT& o) { o.put_str("name", "new", nullptr); });
        saved = out.save("fout_locked/file.txt");
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(has_bug(log.text(), "FOUT::open: can not open file 'fout_locked/file.txt'.")) << log.text();
    EXPECT_TRUE(has_bug(log.text(), "[ FATAL ] fout_locked/file.txt were not saved successfully."));
    EXPECT_EQ(read_file("fout_locked/file.txt"), "old\r\n");
    // The full list of entries is compared, which also rules out a temporary file under any name.
    EXPECT_EQ(entries("fout_locked"), std::vector<std::string>{"file.txt"});
    fs::remove_all("fout_locked");
}

TEST(Fout, OpeningTwiceIsRefused)
{
    LogCapture log;
    FOUT out;
    out.open("fout_twice.txt");
    // The second open throws an int, the writer's way of reporting failure, and leaves the first
    // opening as it was. That one can still be closed normally, and its file is empty since
    // nothing was written.
    EXPECT_THROW(out.open("fout_twice.txt"), int);
    EXPECT_TRUE(has_bug(log.text(), "FOUT::open: file was not closed."));
    out.close(false);
    EXPECT_EQ(read_file("fout_twice.txt"), "");
    fs::remove("fout_twice.txt");
}

TEST(Fout, AnUnfinishedFileIsDiscarded)
{
    write_file("fout_unfinished.txt", "old\r\n");
    // Declared outside the block because the message comes from the writer's destructor, at the
    // inner brace.
    LogCapture log;
    {
        FOUT out;
        out.open("fout_unfinished.txt");
        out.put_format("half");
        // While a file is open, the context gives the name of the target and not that of the
        // temporary file beside it.
        EXPECT_STREQ(file_context().name, "fout_unfinished.txt");
    }
    EXPECT_TRUE(has_bug(log.text(), "FOUT::~FOUT: file was not closed."));
    // Leaving the block without close must not replace the target: "half" is thrown away, the
    // temporary file is removed and the context is cleared.
    EXPECT_EQ(read_file("fout_unfinished.txt"), "old\r\n");
    EXPECT_TRUE(leftovers(".", "fout_unfinished.txt").empty());
    EXPECT_STREQ(current_file_name(), "");
    fs::remove("fout_unfinished.txt");
}

TEST(Fout, WritingWithoutAFileFails)
{
    LogCapture log;
    FOUT out;
    // Even an empty line needs an open file, and the failure arrives as a thrown int.
    EXPECT_THROW(out.newline(), int);
    EXPECT_TRUE(has_bug(log.text(), "FOUT::put_buf: Write error."));
    out.close(false); // nothing open: nothing happens
}

TEST(Fout, EventLinesAreWrittenBack)
{
    Event events(3);
    // The handler is added without parentheses and written back with "()", while the trigger
    // before it and the CHANCE part after it keep their places.
    events.AddEventLine("TICK lua:script_one");
    events.AddEventLine("RANDOM lua:script_two CHANCE 5");
    EXPECT_EQ(written([&](FOUT& o) { events.Write(&o); }),
              "event TICK lua:script_one()\r\nevent RANDOM lua:script_two() CHANCE 5\r\n");
}

} // namespace

// ---------------------------------------------------------------------------
// Areas

namespace {

// The one being shifted has to be 64 bits wide, because shifts by 33, 36, 37 or 47 go past a
// 32-bit int. These values repeat the bits the area code uses and must be changed together with
// them.
constexpr int64_t AREA_MULTIFILE = int64_t(1) << 12;
constexpr int64_t AREA_FOR_TRANSLATION = int64_t(1) << 33;
constexpr int64_t AREA_ROOMS_CHANGED = int64_t(1) << 36;
constexpr int64_t AREA_MOBS_CHANGED = int64_t(1) << 37;
constexpr int64_t ITEM_IN_HOME_FILE = int64_t(1) << 47;

// Sets the global option for one scope and puts the former value back on every way out, including
// a failed assertion. The old value is saved in the initialiser, before the body overwrites it.
struct KeepVersions {
    explicit KeepVersions(bool keep) : saved(server_options.keep_versions) { server_options.keep_versions = keep; }
    ~KeepVersions() { server_options.keep_versions = saved; }
    bool saved;
};

// The header block of a written area file: everything up to its empty line.
std::string header_of(const std::string& file)
{
    // The four characters added take in the line end of the last header line and the empty line
    // after it. A file without an empty line is returned whole, so the comparison that follows can
    // show what was written.
    const size_t end = file.find("\r\n\r\n");
    return end == std::string::npos ? file : file.substr(0, end + 4);
}

class AreaWriter : public testing::Test {
protected:
    // Builds an area of vnums 7000 to 7099 with three rooms and two objects, saved as a single
    // file unless a test sets the folder flag. Files go to the working directory under the names
    // the destructor removes.
    AreaWriter()
    {
        town = w.add_area("Town", "Город||а|у||ом|е", 7000, 7099);
        replace_string(town->file_name, "fout_town.are");
        gate = w.add_room(town, 7001, "The gate");
        hall = w.add_room(town, 7002, "The hall");
        bedroom = w.add_room(town, 7003, "The bedroom");
        chest = w.add_obj_proto(town, 7010, ITEM_CONTAINER, "chest", "сундук");
        lamp = w.add_obj_proto(town, 7011, ITEM_LIGHT, "lamp", "лампа");
    }
    ~AreaWriter() override
    {
        // The overloads with an error code do not throw when a file is absent, which matters in a
        // destructor and is normal here, since each test writes some of these four and not the
        // others.
        std::error_code ignored;
        fs::remove("fout_town.are", ignored);
        fs::remove("for_translate_fout_town.are", ignored);
        fs::remove_all("fout_town", ignored);
        fs::remove_all("for_translate_fout_town", ignored);
    }

    // The hall and the bedroom make one home; the hall's reset loads the
    // chest.
    HOME_DATA* make_home()
    {
        // The hall's vnum later names the home's file, home_7002.are. The reset added below is
        // what ties the chest to this home, while the lamp has none and stays an ordinary object
        // of the area.
        auto* home = new HOME_DATA(hall); // bound to its first room
        bedroom->set_home(home);
        w.add_reset(hall, 'O', chest->vnum, 1, 0, 0);
        return home;
    }

    TinyWorld w;
    AREA_DATA* town = nullptr;
    ROOM_INDEX_DATA* gate = nullptr;
    ROOM_INDEX_DATA* hall = nullptr;
    ROOM_INDEX_DATA* bedroom = nullptr;
    OBJ_INDEX_DATA* chest = nullptr;
    OBJ_INDEX_DATA* lamp = nullptr;
};

TEST_F(AreaWriter, HeaderLeavesOutDefaultsAndRunTimeBits)
{
    // Four bits are set but the header names two flags: marks such as the one for changed rooms
    // describe the running server and do not belong in the file.
    town->flags = AREA_ROOMS_CHANGED | (int64_t(1) << 0) | (int64_t(1) << 39) | (int64_t(1) << 29);
    town->min_level = 5;
    replace_string(town->reset_message, "Колокол звонит.");
    replace_string(town->version_text, "1.4");
    town->uid_counter = 77;
    town->recall_vnum = 7001;
    town->climate = new CLIMATE_DATA;
    town->climate->init();
    // Only this is changed after init, so geo_x is the single climate line expected in the header.
    town->climate->geo_x = 30;
    town->events = NEW_RECORD Event(3);
    town->events->AddEventLine("TICK lua:town_reset");
    // Without this the version line would depend on the option as it happens to be set, and "1.4"
    // might give way to the fixed text.
    KeepVersions keep(true);
    ASSERT_TRUE(write_area_files(town, false));
    const std::string file = read_file("fout_town.are");
    // The complete header is compared, so the order of the lines counts, and a default written by
    // mistake fails as surely as a missing value.
    EXPECT_EQ(header_of(file), "#AREAQEV\r\n"
                               "eng Town\r\n"
                               "rus Город||а|у||ом|е\r\n"
                               "flag no_weather law\r\n"
                               "vnum_min 7000\r\n"
                               "vnum_max 7099\r\n"
                               "level_min 5\r\n"
                               "message Колокол звонит.\r\n"
                               "geo_x 30\r\n"
                               "uid 77\r\n"
                               "recall 7001\r\n"
                               "event TICK lua:town_reset()\r\n"
                               "ver 1.4\r\n"
                               "\r\n");
    EXPECT_EQ(file.substr(file.size() - 6), "#END\r\n");
}

TEST_F(AreaWriter, SingleFileOrder)
{
    // The two texts end in different line ends on purpose. In both blocks the text is kept as it
    // is, and a line feed and the "#~" closing line follow it.
    town->event_text = "old trigger text\n";
    town->lua_text = "function f() end\r\n";
    ASSERT_TRUE(write_area_files(town, false));
    const std::string file = read_file("fout_town.are");
    const size_t objects = file.find("#OBJ 7010");
    const size_t lamp_block = file.find("#OBJ 7011");
    // Rooms in the area's list order.
    std::vector<size_t> rooms;
    // The expected order is taken from the area's own list, which need not run by vnum, so the
    // test does not depend on how rooms are linked in.
    for (ROOM_INDEX_DATA* room = town->rooms; room; room = room->next_in_area)
        rooms.push_back(file.find("#ROOM " + std::to_string(room->vnum)));
    ASSERT_EQ(rooms.size(), 3u);
    const size_t first_room = rooms.front();
    const size_t last_room = rooms.back();
    const size_t events = file.find("#EVENTS\r\nold trigger text\n\n#~\r\n\r\n");
    const size_t lua = file.find("#LUA\r\nfunction f() end\r\n\n#~\r\n\r\n");
    ASSERT_NE(objects, std::string::npos) << file;
    // The comparisons form one strict chain from the objects to the script block. A block that was
    // not found has the largest possible position and breaks the chain, except at its end, which
    // is why the last position is checked separately.
    EXPECT_LT(objects, lamp_block);
    EXPECT_LT(lamp_block, first_room);
    EXPECT_LT(first_room, rooms[1]);
    EXPECT_LT(rooms[1], last_room);
    EXPECT_LT(last_room, events);
    EXPECT_LT(events, lua);
    EXPECT_NE(lua, std::string::npos) << file;
    // The closing sequence is 12 characters long, so finding it first at size - 12 means the
    // script block is the last thing before the end mark.
    EXPECT_EQ(file.substr(lua).find("#~\r\n\r\n#END\r\n"), file.substr(lua).size() - 12);
}

TEST_F(AreaWriter, TranslationFormGoesBesideTheArea)
{
    // The area gets a flag, a recall room and an event text so that their absence from the
    // translation file means something.
    town->flags = AREA_FOR_TRANSLATION | (int64_t(1) << 39);
    town->event_text = "old trigger text\n";
    replace_string(town->version_text, "1.4");
    town->recall_vnum = 7001;
    // Stands for the real area file, which the save for translation must not touch.
    write_file("fout_town.are", "untouched\r\n");
    ASSERT_TRUE(write_area_files(town, false));
    EXPECT_EQ(read_file("fout_town.are"), "untouched\r\n");
    const std::string file = read_file("for_translate_fout_town.are");
    // Of the header, the two names and the version remain. Flags, vnum limits and the recall room
    // are left out.
    EXPECT_EQ(header_of(file), "#AREAQEV\r\neng Town\r\nrus Город||а|у||ом|е\r\nver 1.4\r\n\r\n");
    EXPECT_EQ(file.find("#EVENTS"), std::string::npos);
}

TEST_F(AreaWriter, UnkeptVersionIsTheFixedLine)
{
    KeepVersions unkept(false);
    ASSERT_TRUE(write_area_files(town, false));
    // The pattern includes the empty line, so it also checks that the version is the last line of
    // the header.
    EXPECT_NE(header_of(read_file("fout_town.are")).find("\r\nver Version $Id: $\r\n\r\n"), std::string::npos);
}

TEST_F(AreaWriter, FolderWithAHome)
{
    town->flags = AREA_MULTIFILE;
    HOME_DATA* home = make_home();
    ASSERT_TRUE(write_area_files(town, false));
    // The order counts in this comparison, so the expected names are listed alphabetically.
    EXPECT_EQ(entries("fout_town"),
              (std::vector<std::string>{"events.are", "home_7002.are", "mobs.are", "objs.are", "rooms.are"}));
    const std::string header = read_file("fout_town.are");
    // The last 10 characters are the end of the header and the end mark with nothing between them:
    // the main file of a folder area holds just the header.
    EXPECT_EQ(header.substr(header.size() - 10), "\r\n\r\n#END\r\n");
    EXPECT_EQ(header.find("#ROOM"), std::string::npos);

    const std::string rooms = read_file("fout_town/rooms.are");
    // A room that belongs to a home is stored in the home's file alone. Written to both places, it
    // would be defined twice when the area is loaded.
    EXPECT_NE(rooms.find("#ROOM 7001"), std::string::npos);
    EXPECT_EQ(rooms.find("#ROOM 7002"), std::string::npos);
    EXPECT_EQ(rooms.find("#ROOM 7003"), std::string::npos);

    const std::string home_file = read_file("fout_town/home_7002.are");
    // The home's rooms come before the object that their reset loads.
    EXPECT_LT(home_file.find("#ROOM 7002"), home_file.find("#ROOM 7003"));
    EXPECT_LT(home_file.find("#ROOM 7003"), home_file.find("#OBJ 7010"));
    EXPECT_EQ(home_file.find("#OBJ 7011"), std::string::npos);
    EXPECT_EQ(home_file.substr(home_file.size() - 6), "#END\r\n");

    const std::string objects = read_file("fout_town/objs.are");
    // The chest has moved to the home's file with the hall, so it must be missing here, while the
    // lamp is present.
    EXPECT_EQ(objects.find("#OBJ 7010"), std::string::npos);
    EXPECT_NE(objects.find("#OBJ 7011"), std::string::npos);
    // A kind with no records still gets its file, holding nothing but the end mark.
    EXPECT_EQ(read_file("fout_town/mobs.are"), "#END\r\n");
    EXPECT_EQ(read_file("fout_town/events.are"), "#END\r\n");

    // Marks of this save do not outlive it.
    EXPECT_FALSE(chest->extra_flags & ITEM_IN_HOME_FILE);
    // The home's flags are read while the rooms still refer to it; the rooms are detached
    // afterwards, before the fixture goes away.
    EXPECT_FALSE(home->flags & 0x8);
    hall->set_home(nullptr);
    bedroom->set_home(nullptr);
}

TEST_F(AreaWriter, FolderNeedsAnExtension)
{
    // The folder's name is the file name without its extension, as "fout_town.are" gives
    // "fout_town". With no extension the file and the folder would need the same name, so the save
    // is refused before the folder is created.
    replace_string(town->file_name, "fout_town");
    town->flags = AREA_MULTIFILE;
    LogCapture log;
    EXPECT_FALSE(write_area_files(town, false));
    EXPECT_TRUE(has_bug(log.text(), "write_area_files: file extension not found in 'fout_town'.")) << log.text();
    EXPECT_FALSE(fs::exists("fout_town"));
}

TEST_F(AreaWriter, ChangedOnlyWritesWhatChanged)
{
    town->flags = AREA_MULTIFILE;
    fs::create_directories("fout_town");
    // Each row gives the change marks and the files that must appear in the folder because of
    // them. A change of rooms rewrites the home's file too, since rooms are stored there as well.
    struct Case {
        const char* name;
        int64_t marks;
        std::vector<std::string> written;
    } cases[] = {
        {"nothing changed", 0, {}},
        {"mobiles changed", AREA_MOBS_CHANGED, {"mobs.are"}},
        {"rooms changed", AREA_ROOMS_CHANGED, {"home_7002.are", "rooms.are"}},
    };
    HOME_DATA* home = make_home();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before each row, so that whatever is found afterwards was written by this save
        // and not by the one before.
        fs::remove_all("fout_town");
        fs::create_directories("fout_town");
        town->flags = AREA_MULTIFILE | c.marks;
        ASSERT_TRUE(write_area_files(town, true));
        EXPECT_EQ(entries("fout_town"), c.written);
        // The main file is written even in the first row, where nothing is marked as changed.
        EXPECT_TRUE(fs::exists("fout_town.are"));
        // A successful save clears the change marks and keeps the folder flag, so the next save of
        // changes starts with none.
        EXPECT_EQ(town->flags, AREA_MULTIFILE);
        EXPECT_FALSE(chest->extra_flags & ITEM_IN_HOME_FILE);
    }
    EXPECT_FALSE(home->flags & 0x8);
    hall->set_home(nullptr);
    bedroom->set_home(nullptr);
}

TEST_F(AreaWriter, ReadOnlyFolderKeepsTheOldFiles)
{
    fs::create_directories("fout_ro");
    // The target lies inside the folder to be locked, where the writer would also put its
    // temporary file, so the save already fails on opening.
    replace_string(town->file_name, "fout_ro/town.are");
    write_file("fout_ro/town.are", "old area\r\n");
    bool saved;
    LogCapture log;
    {
        ReadOnlyFolder locked("fout_ro");
        if (!locked.active())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        saved = write_area_files(town, false);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(has_bug(log.text(), "FOUT::open: can not open file 'fout_ro/town.are'.")) << log.text();
    EXPECT_EQ(read_file("fout_ro/town.are"), "old area\r\n");
    EXPECT_EQ(entries("fout_ro"), std::vector<std::string>{"town.are"});
    fs::remove_all("fout_ro");
}

TEST_F(AreaWriter, SaveAllReportsAFailure)
{
    fs::create_directories("fout_ro");
    replace_string(town->file_name, "fout_ro/town.are");
    LogCapture log;
    {
        ReadOnlyFolder locked("fout_ro");
        if (!locked.active())
            GTEST_SKIP() << "the folder cannot be made read-only here";
        // Gives no result to check, so the failure of a single area can be seen only in the log.
        save_all_areas();
    }
    EXPECT_TRUE(has_bug(log.text(), "[ FATAL ] Not all areas were saved successfully.")) << log.text();
    fs::remove_all("fout_ro");
}

// A header written, read back and written again gives the same bytes and
// the same values.
TEST_F(AreaWriter, HeaderRoundTrip)
{
    // A separate area with its own vnum range, next to the town's 7000 to 7099 without overlapping
    // it.
    AREA_DATA* area = w.add_area("Hills", "Холмы|||||", 7100, 7199);
    replace_string(area->file_name, "fout_hills.are");
    area->flags = (int64_t(1) << 39) | (int64_t(1) << 13);
    area->max_level = 60;
    replace_string(area->credits, "{W 1  60 {x Builder");
    replace_string(area->location_text, "Ты на холмах.");
    area->climate = new CLIMATE_DATA;
    area->climate->init();
    area->climate->geo_y = -30;
    area->climate->has_weather = true;
    area->climate->summer = 25;
    area->climate->humidity = 400;
    // Marks which climate values were set explicitly. The writer goes by these marks, so summer
    // and humidity are written and winter, which is not marked, stays out.
    area->climate->given = CLIMATE_DATA::GIVEN_SUMMER | CLIMATE_DATA::GIVEN_HUMIDITY;
    ASSERT_TRUE(write_area_files(area, false));
    const std::string first = read_file("fout_hills.are");
    EXPECT_NE(first.find("geo_y -30\r\nhumidity 400\r\nsummer 25\r\n"), std::string::npos) << first;
    // The original is deleted before loading, so the values checked below must come from the file.
    delete area;

    LogCapture log;
    ASSERT_EQ(load_tagged_area("fout_hills.are"), 0) << log.text();
    // The loader returns a status and no pointer. The new area is taken from the end of the list,
    // and the file name check makes sure it is the right one.
    AREA_DATA* loaded = area_last;
    ASSERT_STREQ(loaded->file_name, "fout_hills.are");
    EXPECT_EQ(loaded->flags, (int64_t(1) << 39) | (int64_t(1) << 13));
    EXPECT_EQ(loaded->max_level, 60);
    EXPECT_EQ(loaded->climate->geo_y, -30);
    EXPECT_EQ(loaded->climate->summer, 25);
    // The missing winter follows the latitude and is not written back.
    EXPECT_EQ(loaded->climate->winter, 4);
    EXPECT_EQ(loaded->climate->given, CLIMATE_DATA::GIVEN_SUMMER | CLIMATE_DATA::GIVEN_HUMIDITY);
    ASSERT_TRUE(write_area_files(loaded, false));
    // Equal bytes show that neither reading nor writing drifts: had the derived winter been marked
    // as given, an extra line would appear here.
    EXPECT_EQ(read_file("fout_hills.are"), first);
    // The fixture's clean-up knows just the town's names, so this test removes its own area and
    // file.
    delete loaded;
    fs::remove("fout_hills.are");
}

// Without weather an area keeps only its place on the globe.
TEST_F(AreaWriter, ClimateOfAnAreaWithoutWeather)
{
    write_file("fout_hills.are", "#AREAQEV\r\nflag no_weather\r\nvnum_min 7100\r\nvnum_max 7199\r\n"
                                 "geo_x 15\r\nhumidity 100\r\nwinter -5\r\n\r\n#END\r\n");
    ASSERT_EQ(load_tagged_area("fout_hills.are"), 0);
    AREA_DATA* loaded = area_last;
    // The loader still takes the winter line of an area without weather. It is the writer that
    // drops it, together with the humidity, and keeps geo_x.
    EXPECT_EQ(loaded->climate->winter, -5);
    EXPECT_FALSE(loaded->climate->has_weather);
    ASSERT_TRUE(write_area_files(loaded, false));
    EXPECT_EQ(header_of(read_file("fout_hills.are")),
              "#AREAQEV\r\nflag no_weather\r\nvnum_min 7100\r\nvnum_max 7199\r\ngeo_x 15\r\n\r\n");
    delete loaded;
    fs::remove("fout_hills.are");
}

} // namespace

// ---------------------------------------------------------------------------
// The save-only modes of the command line, on a copy of the shipped world

namespace {

// One save-only run; its console when it did not end normally.
std::string save_run(ServerProcess& server, std::vector<std::string> arguments)
{
    // The port goes last on the command line, after the save options. The arguments are taken by
    // value, so the caller's list does not grow.
    arguments.push_back(std::to_string(free_loopback_port()));
    server.start(arguments);
    const int status = server.wait_for_exit(EXIT_TIMEOUT_MS);
    const std::string console = server.console();
    // An exit status of 0 is not enough; the console must also show the normal ending. A failure
    // with an empty console gets a text of its own, because an empty result means success to the
    // callers.
    if (status != 0 || console.find("Normal termination of game.") == std::string::npos)
        return console.empty() ? "no console output" : console;
    return "";
}

TEST(SaveModes, SideFilesSavedTwiceStayTheSame)
{
    ServerProcess server;
    const fs::path area = server.directory() / "area";
    const fs::path clans = server.directory() / "data" / "clan.txt";
    // The first run brings the files into the writer's own form. They are compared with the second
    // run and not with the shipped files, which may be laid out differently.
    ASSERT_EQ(save_run(server, {"-saveraces", "-savehelps", "-saveclans"}), "");
    const std::string races = read_file(area / "races.lst");
    const std::string helps = read_file(area / "helps.txt");
    const std::string clan_file = read_file(clans);
    // Searching backwards with a limit of 0 can match at the very start alone, so this tests how
    // the file begins.
    EXPECT_EQ(races.rfind("#RACES\r\nver Version $Id: $\r\n\r\n#RACE human\r\n", 0), 0u) << races;
    EXPECT_EQ(helps.rfind("#HELPS\r\n", 0), 0u) << helps;
    EXPECT_EQ(clan_file.rfind("#CLANS\r\n", 0), 0u) << clan_file;
    for (const std::string* text : {&races, &helps, &clan_file})
        EXPECT_EQ(text->substr(text->size() - 6), "#END\r\n");

    // This run loads what the first one wrote, so equal files mean that nothing is lost or added
    // in reading and writing.
    ASSERT_EQ(save_run(server, {"-saveraces", "-savehelps", "-saveclans"}), "");
    EXPECT_EQ(read_file(area / "races.lst"), races);
    EXPECT_EQ(read_file(area / "helps.txt"), helps);
    EXPECT_EQ(read_file(clans), clan_file);
}

TEST(SaveModes, AreasWithUnkeptVersions)
{
    ServerProcess server;
    ASSERT_EQ(save_run(server, {"-saveareas", "-cvsignore"}), "");
    std::vector<std::string> first;
    for (const char* name : {"limbo.are", "midgaard.are", "mansion.are"}) {
        SCOPED_TRACE(name);
        const std::string file = read_file(server.directory() / "area" / name);
        const std::string header = header_of(file);
        EXPECT_EQ(header.rfind("#AREAQEV\r\n", 0), 0u) << header;
        // The version line is 24 characters long with the line end before it and the two after it,
        // so it has to close the header.
        EXPECT_EQ(header.substr(header.size() - 24), "\r\nver Version $Id: $\r\n\r\n") << header;
        EXPECT_EQ(file.substr(file.size() - 6), "#END\r\n");
        first.push_back(file);
    }
    // The handler lines and the script block come back as they were written.
    EXPECT_NE(first[1].find("event GREET lua:temple_attendant.greet()\r\n"), std::string::npos);
    EXPECT_NE(first[1].find("#LUA\r\n-- The temple bell"), std::string::npos);
    EXPECT_NE(first[1].find("\n-- The temple attendant"), std::string::npos);
    ASSERT_EQ(save_run(server, {"-saveareas", "-cvsignore"}), "");
    int i = 0;
    for (const char* name : {"limbo.are", "midgaard.are", "mansion.are"})
        EXPECT_EQ(read_file(server.directory() / "area" / name), first[i++]) << name;
}

TEST(SaveModes, OneAreaForTranslation)
{
    ServerProcess server;
    const fs::path area = server.directory() / "area";
    // Read before the server starts, to show afterwards that the area file itself was not
    // rewritten.
    const std::string shipped = read_file(area / "midgaard.are");
    ASSERT_EQ(save_run(server, {"-save_for_translate", "midgaard.are"}), "");
    EXPECT_EQ(read_file(area / "midgaard.are"), shipped);
    const std::string copy = read_file(area / "for_translate_midgaard.are");
    EXPECT_EQ(copy.rfind("#AREAQEV\r\neng Midgaard\r\nrus ", 0), 0u) << copy;
    EXPECT_EQ(header_of(copy).find("vnum_min"), std::string::npos) << copy;
    // Another area of the same world gets no translation file, so the option acts on the named
    // area and not on all of them.
    EXPECT_FALSE(fs::exists(area / "for_translate_limbo.are"));
}

} // namespace
