// The tagged writer: its line writers, atomic replacement and failures.
#include "fout.h"

#include "flags.h"
#include "mem.h"
#include "skill_list.h"
#include "lookup.h"
#include "util.h"

#include "support/files.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

bool has_bug(const std::string& log, const std::string& message)
{
    return log.find("[ BUG ] MSG: " + message + "\n") != std::string::npos;
}

// Temporary files a writer left beside its target.
std::vector<std::string> leftovers(const fs::path& directory, const std::string& target)
{
    std::vector<std::string> found;
    for (const std::string& name : entries(directory))
        if (name.rfind("." + target, 0) == 0)
            found.push_back(name);
    return found;
}

// A writer whose content is whatever the test asks for.
class ScriptedOut : public FOUT {
public:
    explicit ScriptedOut(std::function<void(FOUT&)> body) : body_(std::move(body)) {}

protected:
    void write_content() override { body_(*this); }

private:
    std::function<void(FOUT&)> body_;
};

// What the given writer calls put into a file.
std::string written(const std::function<void(FOUT&)>& body)
{
    ScriptedOut out(body);
    EXPECT_TRUE(out.save("fout_lines.txt"));
    std::string text = read_file("fout_lines.txt");
    fs::remove("fout_lines.txt");
    // save ends every file with one more line end.
    EXPECT_GE(text.size(), 2u);
    return text.substr(0, text.size() - 2);
}

struct LineCase {
    const char* name;
    std::function<void(FOUT&)> body;
    const char* expected;
};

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
    static EXTRA_DESCR_DATA* list = [] {
        auto* first = NEW_RECORD EXTRA_DESCR_DATA;
        replace_string(first->keyword, "sign board");
        first->description = "Welcome.\r\n";
        auto* second = NEW_RECORD EXTRA_DESCR_DATA;
        first->next = second;
        return first;
    }();
    return list;
}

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
    ASSERT_GT(armor, 0);
    ASSERT_GT(bless, 0);
    SKILL_LIST base, list;
    base.op_sn(true, armor, true);
    list.op_sn(true, bless, true);
    EXPECT_EQ(written([&](FOUT& o) { o.put_skills("spell", list, &base); }), "spell -armor bless\r\n");
    EXPECT_EQ(written([&](FOUT& o) { o.put_skills("spell", base, &base); }), "");
    EXPECT_EQ(written([&](FOUT& o) { o.put_skills("spell", SKILL_LIST(), nullptr); }), "");
}

TEST(Fout, AValueWithoutANameFailsTheFile)
{
    write_file("fout_kept.txt", "old\r\n");
    LogCapture log;
    ScriptedOut out([](FOUT& o) {
        o.put_int("level", 1, 0);
        o.put_key("size", 42, size_table, 2);
    });
    EXPECT_FALSE(out.save("fout_kept.txt"));
    EXPECT_TRUE(has_bug(log.text(), "int2key: Unknown value: 42.")) << log.text();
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
    EXPECT_EQ(read_file("fout_target.txt"), "name new\r\n\r\n");
    fs::remove("fout_target.txt");
}

TEST(Fout, ReadOnlyFolderKeepsTheOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    fs::create_directories("fout_locked");
    write_file("fout_locked/file.txt", "old\r\n");
    fs::permissions("fout_locked", fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture log;
    ScriptedOut out([](FOUT& o) { o.put_str("name", "new", nullptr); });
    EXPECT_FALSE(out.save("fout_locked/file.txt"));
    fs::permissions("fout_locked", fs::perms::owner_all);
    EXPECT_TRUE(has_bug(log.text(), "FOUT::open: can not open file 'fout_locked/file.txt'.")) << log.text();
    EXPECT_TRUE(has_bug(log.text(), "[ FATAL ] fout_locked/file.txt were not saved successfully."));
    EXPECT_EQ(read_file("fout_locked/file.txt"), "old\r\n");
    EXPECT_EQ(entries("fout_locked"), std::vector<std::string>{"file.txt"});
    fs::remove_all("fout_locked");
}

TEST(Fout, OpeningTwiceIsRefused)
{
    LogCapture log;
    FOUT out;
    out.open("fout_twice.txt");
    EXPECT_THROW(out.open("fout_twice.txt"), int);
    EXPECT_TRUE(has_bug(log.text(), "FOUT::open: file was not closed."));
    out.close(false);
    EXPECT_EQ(read_file("fout_twice.txt"), "");
    fs::remove("fout_twice.txt");
}

TEST(Fout, AnUnfinishedFileIsDiscarded)
{
    write_file("fout_unfinished.txt", "old\r\n");
    LogCapture log;
    {
        FOUT out;
        out.open("fout_unfinished.txt");
        out.put_format("half");
        EXPECT_STREQ(file_context().name, "fout_unfinished.txt");
    }
    EXPECT_TRUE(has_bug(log.text(), "FOUT::~FOUT: file was not closed."));
    EXPECT_EQ(read_file("fout_unfinished.txt"), "old\r\n");
    EXPECT_TRUE(leftovers(".", "fout_unfinished.txt").empty());
    EXPECT_STREQ(current_file_name(), "");
    fs::remove("fout_unfinished.txt");
}

TEST(Fout, WritingWithoutAFileFails)
{
    LogCapture log;
    FOUT out;
    EXPECT_THROW(out.newline(), int);
    EXPECT_TRUE(has_bug(log.text(), "FOUT::put_buf: Write error."));
    out.close(false); // nothing open: nothing happens
}

TEST(Fout, EventLinesAreWrittenBack)
{
    Event events(3);
    events.AddEventLine("onreset script_one");
    events.AddEventLine("ontick script_two 5");
    EXPECT_EQ(written([&](FOUT& o) { events.Write(&o); }), "event onreset script_one\r\nevent ontick script_two 5\r\n");
}

} // namespace
