// The tagged reader over small files: result codes, the exact bug line of
// each refusal, and the values its token readers hand to a reader.
#include "fin.h"
#include "newolc.h"
#include "util.h"

#include "support/files.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// One header ("#head") and one block kind ("#item"); it writes down what
// it reads.
class TestFormat : public FIN {
public:
    static constexpr int HEAD = 100;
    static constexpr int ITEM = 101;

    int tag_kind(const char* name) override
    {
        if (std::string(name) == "head")
            return HEAD;
        if (std::string(name) == "item")
            return ITEM;
        return BLOCK_END;
    }
    int header_kind() override { return HEAD; }

    bool read_key() override
    {
        if (current == HEAD) {
            if (!key_is("multifile"))
                return false;
            pass_line();
            multifile = true;
            return true;
        }
        if (key_is("num")) {
            const int n = get_int();
            pass_line();
            seen.push_back("num=" + std::to_string(n));
        } else if (key_is("val")) {
            const int n = get_val(0, 100);
            pass_line();
            seen.push_back("val=" + std::to_string(n));
        } else if (key_is("line")) {
            seen.push_back("line=" + std::string(get_str_static(true)));
        } else if (key_is("text")) {
            seen.push_back("text=" + std::string(get_strs_static()));
        } else if (key_is("word")) {
            seen.push_back("word=" + std::string(get_word_static()));
            pass_line();
        } else {
            return false;
        }
        return true;
    }

    void init_block() override { seen.push_back(std::string("init ") + std::to_string(current)); }
    void finit_block() override { seen.push_back(std::string("finit ") + std::to_string(current)); }

    std::vector<std::string> seen;
};

struct Snippet {
    const char* name;
    const char* bytes;
    int result;
    const char* bug; // the refusal's bug line, or null when none is logged
    std::vector<std::string> seen;
};

std::ostream& operator<<(std::ostream& out, const Snippet& snippet)
{
    return out << snippet.name;
}

class FinSnippet : public testing::TestWithParam<Snippet> {};

TEST_P(FinSnippet, ResultAndBugLine)
{
    const Snippet& s = GetParam();
    write_file("snippet.txt", s.bytes);
    LogCapture log;
    TestFormat reader;
    EXPECT_EQ(reader.get_file("snippet.txt"), s.result);
    const std::string text = log.text();
    if (s.bug) {
        EXPECT_NE(text.find(std::string("[ BUG ] MSG: ") + s.bug + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("[ BUG ] MSG: FIN::get_file: Abort file loading (snippet.txt)."), std::string::npos);
    } else {
        EXPECT_EQ(text.find("[ BUG ]"), std::string::npos) << text;
    }
    if (!s.seen.empty()) {
        EXPECT_EQ(reader.seen, s.seen);
    }
    EXPECT_STREQ(current_file_name(), "");
}

const Snippet snippets[] = {
    {"ClassicAreaGoesToTheClassicReader", "#AREA\nnum 1\n", 2, nullptr, {}},
    {"ClassicAreaDataGoesToTheClassicReader", "#areadata\n", 2, nullptr, {}},
    {"EndFirstIsNotTagged", "#End\n", 2, nullptr, {}},
    {"KeyBeforeAnyTag", "num 5\n#end\n", 1, "FIN::parse_tag: Block name expected.", {}},
    {"NoEndTag", "#head\n#item\nnum 1\n", 1, "FIN::get_chr: Unexpected end of file.", {}},
    {"BlockBeforeHeader", "#item\n#end\n", 1, "FIN::parse_tag: Block '#item' may not be first in file.", {}},
    {"SecondHeader", "#head\n#HEAD\n#end\n", 1, "FIN::parse_tag: Block '#head' must be first and single in file.",
     {}},
    {"UnknownTag", "#head\n#thing\n#end\n", 1, "FIN::parse_tag: Unknown control TAG: '#thing'", {}},
    {"UnknownKey", "#head\n#item\nBogus 1\n#end\n", 1, "FIN::parse_tag: Unknown tag 'bogus'.", {}},
    {"ValueOnTheNextLine", "#head\n#item\nNUM\n\n   42\n#end\n", 0, nullptr,
     {"init 100", "finit 100", "init 101", "num=42", "finit 101"}},
    {"SignThenBlank", "#head\n#item\nnum - 5\n#end\n", 1, "FIN::get_int: digit not found.", {}},
    {"SignThenLetter", "#head\n#item\nnum -x\n#end\n", 1, "FIN::get_int: bad format (x is not digit).", {}},
    {"EmptyLineValueTakesTheNextLine", "#head\n#item\nline\n\n  next one  \n#end\n", 0, nullptr,
     {"init 100", "finit 100", "init 101", "line=next one", "finit 101"}},
    {"TildeInsideLineValueDropped", "#head\n#item\nline a~b~\r\n#end\n", 0, nullptr,
     {"init 100", "finit 100", "init 101", "line=ab", "finit 101"}},
    {"TextAfterTildeIsTheNextKey", "#head\n#item\ntext first\r\nsecond~ num 7\n#end\n", 0, nullptr,
     {"init 100", "finit 100", "init 101", "text=first\r\nsecond", "num=7", "finit 101"}},
    {"TextWithoutTilde", "#head\n#item\ntext never ends\n", 1, "FIN::get_t(): unexpected EOF: '~' not found", {}},
    {"CommentAfterNumber", "#head\n#item\nnum 5 ; five\n#end\n", 0, nullptr,
     {"init 100", "finit 100", "init 101", "num=5", "finit 101"}},
    {"WordAfterNumber", "#head\n#item\nnum 5 six\n#end\n", 1, "FIN::pass_line: Superfluous symbols in string.",
     {}},
    {"QuotedWordKeepsBlanks", "#head\n#item\nword 'two\twords'\n#end\n", 0, nullptr,
     {"init 100", "finit 100", "init 101", "word=two words", "finit 101"}},
    {"QuoteWithoutPartner", "#head\n#item\nword \"open\n#end\n", 1,
     "FIN::get_word_static: not found pair for symbol '\"'", {}},
    {"IntOverflow", "#head\n#item\nnum 99999999999\n#end\n", 1,
     "FIN::get_int: number 99999999999 is out of bounds -2147483648..2147483647", {}},
    {"IntOverflowJustPastTheTop", "#head\n#item\nnum 2147483648\n#end\n", 1,
     "FIN::get_int: number 2147483648 is out of bounds -2147483648..2147483647", {}},
    {"LowestInt", "#head\n#item\nnum -2147483648\n#end\n", 0, nullptr,
     {"init 100", "finit 100", "init 101", "num=-2147483648", "finit 101"}},
    {"ValueOutOfBounds", "#head\n#item\nval 101\n#end\n", 1, "FIN::get_val: number 101 is out of bounds 0..100",
     {}},
    {"ClassicTagLaterEndsReading", "#head\n#item\nnum 1\n#area\nbroken\n", 0, nullptr,
     {"init 100", "finit 100", "init 101", "num=1"}},
};

INSTANTIATE_TEST_SUITE_P(Snippets, FinSnippet, testing::ValuesIn(snippets),
                         [](const testing::TestParamInfo<Snippet>& info) { return std::string(info.param.name); });

TEST(Fin, ReportNamesFileKeyAndLine)
{
    write_file("context.txt", "#head\n#item\nnum 1\nnum x\n#end\n");
    LogCapture log;
    TestFormat reader;
    EXPECT_EQ(reader.get_file("context.txt"), 1);
    EXPECT_NE(log.text().find("FIN::get_int: bad format (x is not digit).\nFILE:\n[\n    NAME: context.txt\n"
                              "    BLOCK: #item\n    TAG: num\n    LINE: 4\n]"),
              std::string::npos)
        << log.text();
}

TEST(Fin, MissingFile)
{
    LogCapture log;
    TestFormat reader;
    EXPECT_EQ(reader.get_file("no-such-file.txt"), 1);
    EXPECT_NE(log.text().find("MSG: FIN::open: can not open file 'no-such-file.txt'."), std::string::npos);
}

TEST(Fin, MultiFileFolderIsReadInNameOrder)
{
    std::filesystem::create_directories("multi");
    write_file("multi.are", "#head\nmultifile\n#end\n");
    write_file("multi/b.are", "#item\nnum 2\n#end\n");
    write_file("multi/a.are", "#item\nnum 1\n#end\n");
    write_file("multi/.hidden", "garbage");
    LogCapture log;
    TestFormat reader;
    EXPECT_EQ(reader.get_file("multi.are"), 0) << log.text();
    EXPECT_EQ(reader.seen, (std::vector<std::string>{"init 100", "finit 100", "init 101", "num=1", "finit 101",
                                                     "init 101", "num=2", "finit 101"}));

    // A key before the first tag of a folder file is refused there too.
    write_file("multi/c.are", "num 3\n#end\n");
    TestFormat again;
    EXPECT_EQ(again.get_file("multi.are"), 1);
    EXPECT_NE(log.text().find("MSG: FIN::parse_tag: Block name expected.\nFILE:\n[\n    NAME: multi/c.are\n"),
              std::string::npos)
        << log.text();
}

TEST(Fin, MultiFileWithoutFolder)
{
    write_file("lonely.are", "#head\nmultifile\n#end\n");
    LogCapture log;
    TestFormat reader;
    EXPECT_EQ(reader.get_file("lonely.are"), 1);
    EXPECT_NE(log.text().find("MSG: FIN::get_file: could not open multifile area directory 'lonely'."),
              std::string::npos);
}

TEST(Fin, AreaFilesKnowTheirBlocksOnly)
{
    struct Case {
        const char* bytes;
        int result;
    };
    const Case cases[] = {
        {"#AREA\n", 2},
        {"#AREAQEV\n#DATA\n#END\n", 0},
        {"#AREAQEV\n#MOB 3000\n#END\n", 1},
        {"#areapyl\neng Midgaard\n#end\n", 1},
        {"#HELPS\n#END\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        write_file("tagged.are", c.bytes);
        EXPECT_EQ(load_tagged_area("tagged.are"), c.result);
    }
}

struct IntText {
    const char* text;
    int min, max;
    int value;
    const char* bug;
};

TEST(Fin, ReadIntInsideText)
{
    const IntText cases[] = {
        {" 42 ", 0, 100, 42, nullptr},
        {"-7", -10, 10, -7, nullptr},
        {"", 0, 100, 0, "read_int: Bad number"},
        {"abc", 0, 100, 0, "read_int: Bad number"},
        {"101", 0, 100, 0, "read_int: Number out of range: 101"},
        {"99999999999999999999", INT_MIN, INT_MAX, 0, "read_int: Number out of range: 99999999999999999999"},
        {"12x", 0, 100, 0, "read_int: Unexpected character 'x'"},
    };
    for (const IntText& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        if (!c.bug) {
            EXPECT_EQ(FIN::read_int(c.text, c.min, c.max), c.value);
            continue;
        }
        EXPECT_THROW(FIN::read_int(c.text, c.min, c.max), int);
        EXPECT_NE(log.text().find(std::string("MSG: ") + c.bug + "\n"), std::string::npos) << log.text();
    }
}

} // namespace
