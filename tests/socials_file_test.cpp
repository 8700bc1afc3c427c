/*
 * Checks how load_socials turns social.txt into the linked list at social_first. A test writes a
 * small file into the run directory, loads it, copies the list into a vector and compares the
 * fields, often together with the captured log, which shows what the reader complained about. The
 * list is global, so the fixture frees it and removes the files after each test. Fatal inputs run
 * in a child process, and the last test loads the game's real file instead of a made-up one.
 */
#include "socials.h"

#include "fread.h"
#include "mem.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The vector keeps the order of the list but owns nothing: its pointers are dead once
// release_socials has run.
std::vector<SOCIAL_DATA*> loaded_socials()
{
    std::vector<SOCIAL_DATA*> socials;
    for (SOCIAL_DATA* social = social_first; social; social = social->next)
        socials.push_back(social);
    return socials;
}

// Each test reads its own social.txt from the run directory; the records
// it loaded go with it.
class SocialsFile : public testing::Test {
protected:
    // Freeing the list lets the next load start from nothing, since loaded_socials returns
    // whatever hangs there. The error_code overload keeps a file that is not there from throwing;
    // shutdown.txt is left by the fatal cases.
    void TearDown() override
    {
        release_socials();
        std::error_code ignored;
        fs::remove("social.txt", ignored);
        fs::remove("shutdown.txt", ignored);
    }

    static void release_socials()
    {
        // The head moves on before the record is deleted, so next is read while it is still valid.
        // The list ends up null, which makes a second call, as in TearDown after a test's own, do
        // nothing.
        while (SOCIAL_DATA* social = social_first) {
            social_first = social->next;
            delete social;
        }
    }

    std::vector<SOCIAL_DATA*> load(const std::string& text)
    {
        write_file("social.txt", text);
        load_socials();
        return loaded_socials();
    }
};

TEST_F(SocialsFile, ReadsEveryKeyIntoItsField)
{
    // Supplies the clan that the Clan line is resolved to.
    TinyWorld world;
    LogCapture log;
    auto socials = load("#SOCIALS\n"
                        "#SOCIAL smile\n"
                        "Name   smile\n"
                        "RusName улыбнуться\r\n"
                        "Case 3\n"
                        "CharNoarg Ты улыбаешься.\n"
                        "RoomNoarg $n улыбается.\n"
                        "CharFound Ты улыбаешься $C3.\n"
                        "RoomFound $n улыбается $C3.\n"
                        "VictFound $n улыбается тебе.\n"
                        "CharNotfound Некому улыбаться.\n"
                        "CharAuto Ты улыбаешься своим мыслям.\n"
                        "OthersAuto $n улыбается своим мыслям.\n"
                        "Answers smile nod\n"
                        "Style gentle\n"
                        "Flags sexual sneer\n"
                        "Clan Guardians\n"
                        "#END\n");

    ASSERT_EQ(socials.size(), 1u);
    const SOCIAL_DATA* smile = socials[0];
    EXPECT_STREQ(smile->name, "smile");
    EXPECT_STREQ(smile->rus_name, "улыбнуться"); // without the CR of a CR LF end
    EXPECT_EQ(smile->case_letter, '3');
    // The entries stand in the order of the text slots, which is also the order of the keys in the
    // file above, so the loop can compare them by index.
    const char* const texts[SOCIAL_DATA::TEXTS] = {
        "Ты улыбаешься.",     "$n улыбается.",     "Ты улыбаешься $C3.",          "$n улыбается $C3.",
        "$n улыбается тебе.", "Некому улыбаться.", "Ты улыбаешься своим мыслям.", "$n улыбается своим мыслям.",
        "smile nod",          "gentle",
    };
    for (int i = 0; i < SOCIAL_DATA::TEXTS; ++i)
        EXPECT_STREQ(smile->text[i], texts[i]) << "text " << i;
    // Both words are combined: the test with repeated keys gets 0x800 from sneer alone, so sexual
    // adds the 0x40.
    EXPECT_EQ(smile->flags, 0x840u);
    EXPECT_EQ(smile->clan, world.clan);
    EXPECT_EQ(log.text(), "");
}

// Name to Style are keys in any letter case; Flags and Clan only as written.
TEST_F(SocialsFile, OnlyTheTextKeysIgnoreLetterCase)
{
    TinyWorld world;
    LogCapture log;
    // A bare # opens a record just as #SOCIAL does.
    auto socials = load("#SOCIALS\n"
                        "#\n"
                        "NAME bow\n"
                        "rusname поклониться\n"
                        "cASE 4\n"
                        "charnoarg Ты кланяешься.\n"
                        "STYLE deep\n"
                        "flags sexual\n"
                        "clan Guardians\n"
                        "#END\n");

    ASSERT_EQ(socials.size(), 1u);
    EXPECT_STREQ(socials[0]->name, "bow");
    EXPECT_STREQ(socials[0]->rus_name, "поклониться");
    EXPECT_EQ(socials[0]->case_letter, '4');
    EXPECT_STREQ(socials[0]->text[SOCIAL_DATA::CHAR_NOARG], "Ты кланяешься.");
    EXPECT_STREQ(socials[0]->text[SOCIAL_DATA::STYLE], "deep");
    // The lower-case flags and clan lines are reported as unknown and change nothing, so both
    // fields keep their defaults although the clan itself exists.
    EXPECT_EQ(socials[0]->flags, 0u);
    EXPECT_EQ(socials[0]->clan, nullptr);
    const std::string text = log.text();
    EXPECT_NE(text.find("read_socials: string flags is unknown."), std::string::npos) << text;
    EXPECT_NE(text.find("read_socials: string clan is unknown."), std::string::npos) << text;
}

// The case letters of a list, whichever way the list ends.
struct EndingCase {
    const char* name;
    const char* ending;
};

// In the second row the text after #END would rename the last record to ghost and open a sixth one
// if reading went on.
const EndingCase ending_cases[] = {
    {"EndWord", "#END\n"},
    {"EndWordWithTextAfterIt", "#END\nName ghost\n#\n"},
    {"EndOfFile", ""},
    {"EndOfFileAfterAComment", "* no end word\n"},
};

// Found by GoogleTest when it prints a parameter, so a failure shows the case's name.
void PrintTo(const EndingCase& c, std::ostream* os)
{
    *os << c.name;
}

class SocialsFileEnding : public SocialsFile, public testing::WithParamInterface<EndingCase> {};

TEST_P(SocialsFileEnding, LoadsEveryRecordWhole)
{
    LogCapture log;
    auto socials = load(std::string("#SOCIALS\n"
                                    "#SOCIAL\nName smile\nCase 3\n"
                                    "#SOCIAL\nName sigh\nCharNoarg Ты вздыхаешь.\n"
                                    "#SOCIAL\nName nod\nCase 1\n"
                                    "#SOCIAL\nName frown\nCase 2\nCase 6\n"
                                    "#SOCIAL\nName greet\nCase 4\nCharAuto Ты машешь себе.\n") +
                        GetParam().ending);

    ASSERT_EQ(socials.size(), 5u);
    const char* const names[] = {"smile", "sigh", "nod", "frown", "greet"};
    // sigh has no Case line and gets '1', not the '3' of the record before it. frown gives 2 and
    // then 6, and the later one counts.
    const char letters[] = {'3', '1', '1', '6', '4'};
    for (size_t i = 0; i < socials.size(); ++i) {
        EXPECT_STREQ(socials[i]->name, names[i]);
        EXPECT_EQ(socials[i]->case_letter, letters[i]) << names[i];
    }
    // The last text of the last record is the one an early stop would cut off, so it is checked
    // for each ending.
    EXPECT_STREQ(socials[4]->text[SOCIAL_DATA::CHAR_AUTO], "Ты машешь себе.");
    EXPECT_EQ(log.text(), "");
}

// The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Socials, SocialsFileEnding, testing::ValuesIn(ending_cases),
                         [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

TEST_F(SocialsFile, SkipsCommentsAndKeysOutsideARecord)
{
    LogCapture log;
    // Text after #SOCIALS or #SOCIAL on the same line is ignored. Name and Case ahead of the first
    // record are logged and dropped, and an unknown key loses its whole line, so RusName after it
    // is still read.
    auto socials = load("#SOCIALS the list\n"
                        "* a comment line\n"
                        "Name stray\n"
                        "; another comment\n"
                        "Case 5\n"
                        "#SOCIAL yawn is next\n"
                        "Name yawn\n"
                        "*Name hidden\n"
                        ";Case 2\n"
                        "Unknown words here\n"
                        "RusName зевнуть\n"
                        "#END\n");

    ASSERT_EQ(socials.size(), 1u);
    EXPECT_STREQ(socials[0]->name, "yawn");
    EXPECT_STREQ(socials[0]->rus_name, "зевнуть");
    // Neither the stray Case 5 nor the commented Case 2 reaches the record.
    EXPECT_EQ(socials[0]->case_letter, '1');
    const std::string text = log.text();
    EXPECT_NE(text.find("read_socials: string Name comes before the first social."), std::string::npos) << text;
    EXPECT_NE(text.find("read_socials: string Case comes before the first social."), std::string::npos) << text;
    EXPECT_NE(text.find("read_socials: string Unknown is unknown."), std::string::npos) << text;
    // Comment lines are skipped silently, unlike unknown keys.
    EXPECT_EQ(text.find("hidden"), std::string::npos) << text;
}

TEST_F(SocialsFile, AKeyGivenTwiceKeepsTheLastValue)
{
    TinyWorld world;
    Fread_init(); // its buffer is a string that stays
    // Taken after the world and the reader's buffer exist, so that their strings belong to the
    // baseline and the difference is due to the socials alone.
    const int strings_before = memory_class(MC_ALLOCATED_STRING).allocs;
    auto socials = load("#SOCIALS\n#\nName first\nName second\nFlags sexual\nFlags sneer\n"
                        "Clan Guardians\nClan nobody\nCharFound one\nCharFound two\n#END\n");

    ASSERT_EQ(socials.size(), 1u);
    EXPECT_STREQ(socials[0]->name, "second");
    // The second Flags line replaces the first and does not add to it; merged they would give
    // 0x840.
    EXPECT_EQ(socials[0]->flags, 0x800u);
    // An unknown clan name clears the clan found by the line before it.
    EXPECT_EQ(socials[0]->clan, nullptr);
    EXPECT_STREQ(socials[0]->text[SOCIAL_DATA::CHAR_FOUND], "two");

    // The replaced texts went when they were replaced.
    release_socials();
    // A replaced text that was not freed would no longer hang on any record, and the count would
    // stay above the baseline.
    EXPECT_EQ(memory_class(MC_ALLOCATED_STRING).allocs, strings_before);
}

// A file the boot cannot do without stops the process; the log line and the
// reason differ in their closing bracket.
struct SocialsFatalCase {
    const char* name;
    const char* file; // null: no file
    const char* logged;
    const char* reason;
};

// The head must match exactly: #SOCIAL, which lacks the final S, and lower-case #socials both
// count as no head, like an empty file.
const SocialsFatalCase socials_fatal_cases[] = {
    {"NoFile", nullptr, "load_socials: can't open social filename social.txt!", "load_socials: can't open social file"},
    {"NoHead", "#SOCIAL\nName smile\n#END\n", "load_socials: incorrect social file (no #SOCIALS found.",
     "load_socials: incorrect social file (no #SOCIALS found)."},
    {"HeadInLowerCase", "#socials\n#END\n", "load_socials: incorrect social file (no #SOCIALS found.",
     "load_socials: incorrect social file (no #SOCIALS found)."},
    {"EmptyFile", "", "load_socials: incorrect social file (no #SOCIALS found.",
     "load_socials: incorrect social file (no #SOCIALS found)."},
};

void PrintTo(const SocialsFatalCase& c, std::ostream* os)
{
    *os << c.name;
}

class SocialsFileFatal : public SocialsFile, public testing::WithParamInterface<SocialsFatalCase> {};

TEST_P(SocialsFileFatal, StopsTheProcess)
{
    const SocialsFatalCase& c = GetParam();
    std::error_code ignored;
    // Makes sure the case without a file does not pick up one left in the run directory.
    fs::remove("social.txt", ignored);
    if (c.file)
        write_file("social.txt", c.file);
    LogCapture log;
    // The call runs in a child process, which must exit normally with code 1; the empty pattern
    // accepts any stderr output. Memory changed there is lost to the parent, but shutdown.txt
    // stays on disk for the next check.
    EXPECT_EXIT(load_socials(), testing::ExitedWithCode(1), "");
    EXPECT_EQ(read_file("shutdown.txt"), std::string("Abnormal termination of MUD:\r\n") + c.reason + "\r\n");
    const std::string text = log.text();
    EXPECT_NE(text.find(std::string(c.logged) + "\r\n"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Socials, SocialsFileFatal, testing::ValuesIn(socials_fatal_cases),
                         [](const testing::TestParamInfo<SocialsFatalCase>& info) { return std::string(info.param.name); });

// The shipped file: every record named in both languages, with a case the
// target lookup knows, and the socials other parts of the game call by name.
TEST_F(SocialsFile, TheShippedFileLoadsCleanly)
{
    // load_socials opens social.txt by a fixed name in the run directory, so the real file is
    // copied there, replacing any that is present.
    fs::copy_file(fs::path(ZUR_SOURCE_DIR) / "world" / "area" / "social.txt", "social.txt",
                  fs::copy_options::overwrite_existing);
    LogCapture log;
    load_socials();
    auto socials = loaded_socials();

    EXPECT_EQ(log.text(), "");
    // Without a minimum the loop below would pass on an empty list.
    ASSERT_GE(socials.size(), 10u);
    std::vector<std::string> names;
    for (const SOCIAL_DATA* social : socials) {
        names.push_back(social->name);
        EXPECT_NE(social->name[0], '\0');
        EXPECT_NE(social->rus_name[0], '\0') << social->name;
        EXPECT_TRUE(social->case_letter >= '1' && social->case_letter <= '6') << social->name;
        EXPECT_NE(social->text[SOCIAL_DATA::CHAR_FOUND][0], '\0') << social->name;
    }
    // The vector holds std::string, so find compares the contents and not the addresses of the
    // literals.
    for (const char* needed : {"bow", "greet", "curtsey", "tip", "frown", "snore", "smile"})
        EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
}

} // namespace
