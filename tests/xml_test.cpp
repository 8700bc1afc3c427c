/*
 * Builds XML documents in memory, saves them, reads them back and compares both the raw bytes and
 * the values that come out. The string literals here have to reach the compiler as cp1251 bytes,
 * because the expected file contents and conversions are compared with them byte for byte. Tests
 * on the fixture work in a scratch directory, those on nodes and conversions need no files, and
 * the last one runs the library in a child process that is already exiting.
 */
#include "xml.h"

#include "support/log_capture.h"
#include "support/test_environment.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// 3,000 Cyrillic letters in cp1251, every letter of both cases.
std::string long_cyrillic_text()
{
    std::string text;
    // The index wraps after 64 letters, so the bytes run from 0xC0 to 0xFF and start again; each
    // becomes two bytes in UTF-8, which makes 6000 for the whole text.
    for (int i = 0; i < 3000; i++)
        text += char(0xC0 + i % 64);
    return text;
}

// An empty directory of its own under the data directory.
class XmlFileTest : public testing::Test {
protected:
    // Naming the directory after the running test keeps tests of this fixture apart. It must stay
    // declared before folder, whose initializer reads it.
    fs::path directory = fs::path("../data") / testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string folder = directory.string() + "/";

    void SetUp() override
    {
        // Clears what a run that died before TearDown may have left; a missing directory is not an
        // error here.
        fs::remove_all(directory);
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }
};

TEST_F(XmlFileTest, RoundTripKeepsCyrillicTextsWholeAndNumbers)
{
    const std::string long_text = long_cyrillic_text();
    const std::string markup_text = "Tom & Jerry <b>&lt;</b>";
    // Declared outside the block so that the count outlives the writing document, which is
    // destroyed before the file is examined.
    int saved;
    {
        XmlFile file;
        XmlNode* root = file.set_root("limits");
        root->set_attribute("greeting", "Привет");
        root->set_attribute("count", "1");
        root->set_attribute("count", "2");
        root->add_child("story")->set_text(long_text.c_str());
        root->add_child("markup")->set_text(markup_text.c_str());
        XmlNode* numbers = root->add_child("numbers");
        numbers->set_attribute("level", "-17");
        XmlNode* values = numbers->add_child("values");
        values->add_child("int")->set_text("123456");
        values->add_child("int64")->set_text("-9000000000123");
        values->add_child("double")->set_text("2.75");
        saved = file.save("limits.xml", folder.c_str());
    }

    const std::string bytes = read_file(directory / "limits.xml");
    // A successful save returns the size of the written file in bytes; a failed one returns -1, as
    // the replacement test shows.
    EXPECT_EQ(saved, int(bytes.size()));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>", 0), 0u) << bytes.substr(0, 80);
    EXPECT_NE(bytes.find("greeting=\"Привет\""), std::string::npos) << "stored as cp1251 bytes";
    EXPECT_NE(bytes.find(long_text), std::string::npos);
    EXPECT_NE(bytes.find("\n  <story>"), std::string::npos) << "indented";

    XmlFile file("limits.xml", folder.c_str());
    ASSERT_TRUE(file.check_root("limits"));
    XmlNode* root = file.root();
    EXPECT_STREQ(root->attribute("greeting"), "Привет");
    EXPECT_STREQ(root->attribute("count"), "2") << "a second value replaces the first";
    EXPECT_EQ(root->attribute("missing"), nullptr);
    // An absent attribute is null as a string but 0 as a number, so only the string form tells
    // "absent" from "zero".
    EXPECT_EQ(root->int_attribute("missing"), 0);
    ASSERT_EQ(root->children().size(), 3u);
    const XmlNode* story = root->children()[0];
    EXPECT_STREQ(story->name(), "story");
    EXPECT_EQ(std::string(root->children()[0]->text()), long_text) << "never cut";
    EXPECT_EQ(std::string(root->children()[1]->text()), markup_text);

    XmlNode* numbers = root->children()[2];
    EXPECT_EQ(numbers->int_attribute("level"), -17);
    ASSERT_EQ(numbers->children().size(), 1u);
    const Vector<XmlNode*>& values = numbers->children()[0]->children();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0]->int_text(), 123456);
    EXPECT_EQ(values[1]->int_value(), -9000000000123LL);
    // -9000000000123 lies far below the int range, so the int reading stops at the lower limit
    // while int_value() above returns it whole.
    EXPECT_EQ(values[1]->int_text(), INT_MIN) << "clamped, not wrapped";
    EXPECT_DOUBLE_EQ(values[2]->double_value(), 2.75);
    // The same "2.75" read as an int loses its fraction.
    EXPECT_EQ(values[2]->int_text(), 2);
}

TEST_F(XmlFileTest, CheckRoot)
{
    write_file(directory / "variables.xml", "<?xml version=\"1.0\"?>\n<Variables/>\n");
    write_file(directory / "x.xml", "<?xml version=\"1.0\"?>\n<limits/>\n");
    struct Case {
        const char* file;
        const char* root;
        bool passes;
        const char* logged; // nullptr: nothing
    };
    // A missing file fails silently, a root differing only in letter case passes, and a wrong root
    // fails with a log line naming the file.
    const Case cases[] = {
        {"missing.xml", "limits", false, nullptr},
        {"variables.xml", "variables", true, nullptr},
        {"x.xml", "variables", false, "Bad root name in x.xml."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Capture starts before the document is loaded, so messages from the constructor count
        // too, and each case gets a fresh log.
        LogCapture log;
        XmlFile file(c.file, folder.c_str());
        EXPECT_EQ(file.check_root(c.root), c.passes);
        if (c.logged)
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        else
            EXPECT_EQ(log.text(), "");
    }
}

TEST_F(XmlFileTest, SaveReplacesTheOldFileOrLeavesEverythingAsItWas)
{
    write_file(directory / "rating.xml", "old");
    XmlFile file;
    file.set_root("rating")->add_child("entry")->set_attribute("name", "Гэндальф");
    EXPECT_GT(file.save("rating.xml", folder.c_str()), 0);
    EXPECT_EQ(entries(directory), std::vector<std::string>{"rating.xml"}) << "no temporary left";
    XmlFile back("rating.xml", folder.c_str());
    ASSERT_TRUE(back.check_root("rating"));
    EXPECT_STREQ(back.root()->children()[0]->attribute("name"), "Гэндальф");

    // Saving into a folder that does not exist must fail without creating it.
    EXPECT_EQ(file.save("rating.xml", (folder + "missing/").c_str()), -1);
    EXPECT_FALSE(fs::exists(directory / "missing"));
    EXPECT_EQ(entries(directory), std::vector<std::string>{"rating.xml"});

    // A document read from a missing file has nothing to save.
    XmlFile empty("nothing.xml", folder.c_str());
    EXPECT_EQ(empty.save("rating.xml", folder.c_str()), -1);
    EXPECT_NE(read_file(directory / "rating.xml").find("Гэндальф"), std::string::npos);
}

TEST_F(XmlFileTest, RootCanBeMadeForAMissingFileAndRenamed)
{
    XmlFile file("murders.xml", folder.c_str());
    EXPECT_FALSE(file.check_root("murders"));
    XmlNode* root = file.set_root("murder");
    ASSERT_NE(root, nullptr);
    // A second set_root renames the existing element instead of replacing it, so pointers to the
    // root stay usable.
    EXPECT_EQ(file.set_root("murders"), root);
    EXPECT_STREQ(root->name(), "murders");
    EXPECT_GT(file.save("murders.xml", folder.c_str()), 0);
    EXPECT_TRUE(XmlFile("murders.xml", folder.c_str()).check_root("murders"));
}

TEST_F(XmlFileTest, SetTextBeforeChildElementsKeepsThem)
{
    XmlFile file;
    XmlNode* root = file.set_root("runes");
    XmlNode* rune = root->add_child("rune");
    rune->set_attribute("name", "огонь");
    // The text is set after the child exists, and then again: the second text replaces the first
    // rather than being appended, and neither call may drop the child.
    root->set_text("первый");
    root->set_text("второй");
    EXPECT_STREQ(root->text(), "второй");
    ASSERT_EQ(root->children().size(), 1u);
    EXPECT_STREQ(root->children()[0]->attribute("name"), "огонь");
}

TEST(XmlNodeTest, AttributesCopiedBetweenCallsStayCorrect)
{
    XmlFile file;
    XmlNode* root = file.set_root("censor");
    root->set_attribute("word", "слово");
    root->set_attribute("replacement", "замена");
    root->set_attribute("id", "w17");
    // Copied at once, so the check does not depend on the first converted value surviving the next
    // attribute call.
    std::string word = root->attribute("word");
    std::string replacement = root->attribute("replacement");
    EXPECT_EQ(word, "слово");
    EXPECT_EQ(replacement, "замена");
    // ASCII values are libxml2's own strings and need no copy.
    const char* id = root->attribute("id");
    EXPECT_STREQ(root->attribute("word"), "слово");
    EXPECT_STREQ(id, "w17");
}

TEST(XmlNodeTest, NodeWithoutElementGivesNeutralAnswers)
{
    // With no element behind the node, setters do nothing and attribute() gives an empty string,
    // unlike the null a real element returns for an absent attribute.
    XmlNode node(nullptr);
    EXPECT_EQ(node.add_child("x"), nullptr);
    node.set_attribute("a", "b");
    node.set_text("c");
    EXPECT_STREQ(node.name(), "");
    EXPECT_STREQ(node.attribute("a"), "");
    EXPECT_STREQ(node.text(), "");
    EXPECT_EQ(node.int_attribute("a"), 0);
    EXPECT_EQ(node.int_value(), 0);
    EXPECT_EQ(node.double_value(), 0.0);
    EXPECT_EQ(node.children().size(), 0u);
}

TEST(XmlConversionTest, TextsComeBackAsTheyAreOrWhole)
{
    const char* ascii = "plain text";
    // EXPECT_EQ on two char pointers compares addresses: pure ASCII must come back as the very
    // same pointer, not as an equal copy.
    EXPECT_EQ(cp1251_to_utf8(ascii), ascii);
    EXPECT_EQ(utf8_to_cp1251(ascii), ascii);
    EXPECT_EQ(cp1251_to_utf8(nullptr), nullptr);
    EXPECT_STREQ(utf8_to_cp1251(""), "");

    // The literal is split before the 1 because a hex escape would otherwise take that digit as
    // part of itself.
    EXPECT_STREQ(cp1251_to_utf8("Ёж №1"), "\xD0\x81\xD0\xB6 \xE2\x84\x96" "1");
    const std::string text = long_cyrillic_text();
    std::string utf8 = cp1251_to_utf8(text.c_str());
    EXPECT_EQ(utf8.size(), 6000u);
    EXPECT_EQ(utf8_to_cp1251(utf8.c_str()), text);
}

// libxml2 on Debian converts through iconv; these run only where it cannot,
// and libxml2 hands them blocks that may end inside a character.
TEST(XmlConversionTest, FallbackEncodingFunctions)
{
    struct Case {
        const char* name;
        bool to_cp1251;
        std::string in;
        int out_room;
        // Bytes written, or -2 when a character cannot be converted; even then the two lengths
        // report what was finished before it.
        int result;
        int consumed;
        std::string out;
    };
    const std::string privet_utf8 = "\xD0\x9F\xD1\x80\xD0\xB8"; // "При"
    // Only whole characters are converted. With room for 5 bytes, two letters fill 4 and the
    // third, needing 2, is left unread: result 4, consumed 2. Likewise, 5 bytes of UTF-8 input
    // give two letters, and the lone lead byte stays for the next block.
    const Case cases[] = {
        {"cp1251 in", false, "При!", 64, 7, 4, privet_utf8 + "!"},
        {"no room for the last letter", false, "При", 5, 4, 2, "\xD0\x9F\xD1\x80"},
        {"undefined byte 152", false, "a\x98" "b", 64, -2, 1, "a"},
        {"utf-8 out", true, privet_utf8 + "!", 64, 4, 7, "При!"},
        {"block ends inside a letter", true, privet_utf8.substr(0, 5), 64, 2, 4, "Пр"},
        {"no room", true, privet_utf8, 2, 2, 4, "Пр"},
        {"character cp1251 lacks", true, "a\xE2\x9C\x93" "b", 64, -2, 1, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char out[64] = {};
        // Both lengths go in as limits and come back as amounts used, hence the fresh copies for
        // each case. No case may ask for more room than the 64 bytes of the buffer.
        int outlen = c.out_room;
        int inlen = int(c.in.size());
        const auto* in = reinterpret_cast<const unsigned char*>(c.in.data());
        int result = c.to_cp1251 ? cp1251_encoding_output(out, &outlen, in, &inlen)
                                 : cp1251_encoding_input(out, &outlen, in, &inlen);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(inlen, c.consumed);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(outlen)), c.out);
    }
}

// Static destructors save files while the process exits: after the layer's
// libxml2 clean-up and after statics built later than they were are gone.
void save_after_cleanup()
{
    // The result can leave an exit handler only through the process status, so it is gathered here
    // and turned into 0 or 3 at the end.
    bool ok;
    {
        XmlFile file;
        file.set_root("variables")->set_attribute("name", "Привет");
        ok = file.save("exit.xml", "../data/") > 0;
        XmlFile back("exit.xml", "../data/");
        ok = ok && back.check_root("variables") && std::string(back.root()->attribute("name")) == "Привет";
    }
    std::error_code ignored;
    // Steps out of the scratch tree before deleting it; this has to follow the save and load,
    // whose paths are relative. The error_code overloads keep a file system failure from throwing
    // inside an exit handler.
    fs::current_path("/", ignored);
    fs::remove_all(scratch_directory(), ignored);
    // Calling exit again from a handler is undefined, so _Exit ends the process at once, skips the
    // remaining handlers and replaces the status given to std::exit.
    std::_Exit(ok ? 0 : 3);
}

TEST(XmlLibraryTest, UsableAfterTheExitCleanup)
{
    // A fresh process, so that the layer's own exit handler is registered
    // after this one and runs first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit handlers run in reverse order of registration, so save_after_cleanup, registered before
    // the first document is made, runs after the layer's handler. The expected 0 is therefore its
    // verdict, and a failed save or load would show as 3.
    EXPECT_EXIT(
        {
            std::atexit(save_after_cleanup);
            {
                XmlFile first;
                // Long enough for the conversion buffers to hold heap memory.
                first.set_root("first")->set_attribute("name", long_cyrillic_text().c_str());
                first.root()->attribute("name");
            }
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
