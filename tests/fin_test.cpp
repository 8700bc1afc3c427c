// The tagged reader over small files: result codes, the exact bug line of
// each refusal, and the values its token readers hand to a reader.
#include "affects.h"
#include "db.h"
#include "fin.h"
#include "lookup.h"
#include "flags.h"
#include "mem.h"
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
    // The numbers appear in the recorded texts, as in "init 100" and "finit 101", so the expected
    // lists below depend on them.
    static constexpr int HEAD = 100;
    static constexpr int ITEM = 101;

    // Turns a tag's name, without its '#', into a block kind. The comparison is exact, yet "#HEAD"
    // is known as the header, so FIN has to pass the name in lower case. Other names give
    // BLOCK_END, which for "#thing" ends in the "Unknown control TAG" refusal.
    int tag_kind(const char* name) override
    {
        if (std::string(name) == "head")
            return HEAD;
        if (std::string(name) == "item")
            return ITEM;
        return BLOCK_END;
    }
    // The kind named here has to come first in a file and come once: "#item" before it is refused,
    // and so is a second "#head".
    int header_kind() override { return HEAD; }

    // Reads the value of the key just met. Returning false makes FIN refuse the key as unknown. A
    // branch that returns true must have used up its value, or the remains would be taken for the
    // next key. Numbers and words therefore need pass_line(), which accepts a comment but refuses
    // other text, while "line" takes its whole line and "text" stops at the '~', after which
    // another key may follow.
    bool read_key() override
    {
        // The header knows a single key, so "num" or "val" inside "#head" is refused.
        if (current == HEAD) {
            if (!key_is("multifile"))
                return false;
            pass_line();
            // This flag of the base class sends get_file() on to the folder named after the file
            // once the file itself is read.
            multifile = true;
            return true;
        }
        if (key_is("num")) {
            const int n = get_int();
            // The number is recorded after the rest of the line has been accepted, so the order of
            // these calls decides what a refused line leaves in seen.
            pass_line();
            seen.push_back("num=" + std::to_string(n));
        } else if (key_is("val")) {
            // Both bounds belong to the range: 100 would pass, and 101 is refused with "out of
            // bounds 0..100".
            const int n = get_val(0, 100);
            pass_line();
            seen.push_back("val=" + std::to_string(n));
        } else if (key_is("line")) {
            seen.push_back("line=" + std::string(get_str_static(true)));
        } else if (key_is("text")) {
            seen.push_back("text=" + std::string(get_strs_static()));
        } else if (key_is("word")) {
            // The word is copied into a std::string before the reader moves on, so reading the
            // rest of the line cannot change what was recorded.
            seen.push_back("word=" + std::string(get_word_static()));
            pass_line();
        } else if (!read_obj_affect_key(affects, *this, key(), 10)) {
            // The affect reader is tried last, so its refusal is what makes a key such as "bogus"
            // unknown. The 10 passed to it is the level that ObjectAffectKeys expects in the
            // affects.
            return false;
        }
        return true;
    }

    // Records that a block was opened; finit_block() records its close. Together they show the
    // nesting, and also a block that was left open, as in ClassicTagLaterEndsReading, whose list
    // has no "finit 101".
    void init_block() override { seen.push_back(std::string("init ") + std::to_string(current)); }
    void finit_block() override { seen.push_back(std::string("finit ") + std::to_string(current)); }

    std::vector<std::string> seen;
    AFFECT_LIST affects;
};

// One file and what reading it must give. The result is 0 for an accepted file, 1 for a refused
// one and 2 for a file that is left to the classic reader without a bug line. An empty seen list
// is not compared, so such a row makes no claim about what was read before the end.
struct Snippet {
    const char* name;
    const char* bytes;
    int result;
    const char* bug; // the refusal's bug line, or null when none is logged
    std::vector<std::string> seen;
};

// Lets the test library print a failing case by its name; without it the struct would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Snippet& snippet)
{
    return out << snippet.name;
}

class FinSnippet : public testing::TestWithParam<Snippet> {};

TEST_P(FinSnippet, ResultAndBugLine)
{
    const Snippet& s = GetParam();
    write_file("snippet.txt", s.bytes);
    // Made before the reader, so that whatever is logged during the whole read is caught.
    LogCapture log;
    TestFormat reader;
    EXPECT_EQ(reader.get_file("snippet.txt"), s.result);
    const std::string text = log.text();
    if (s.bug) {
        // The prefix and the line end pin both ends of the message, so a longer text that merely
        // contains the expected one does not pass.
        EXPECT_NE(text.find(std::string("[ BUG ] MSG: ") + s.bug + "\n"), std::string::npos) << text;
        // A refusal logs two bug lines: the cause, and then this one from get_file() with the
        // file's name.
        EXPECT_NE(text.find("[ BUG ] MSG: FIN::get_file: Abort file loading (snippet.txt)."), std::string::npos);
    } else {
        EXPECT_EQ(text.find("[ BUG ]"), std::string::npos) << text;
    }
    if (!s.seen.empty()) {
        EXPECT_EQ(reader.seen, s.seen);
    }
    // Checked for each result code: a refusal too has to clear the name, or later messages could
    // be put down to this file.
    EXPECT_STREQ(current_file_name(), "");
}

// Some rows in detail: "NUM\n\n   42" gives 42, because the key's case does not matter and blank
// lines before a number are skipped, yet "num - 5" is refused, since a digit must follow its sign
// directly. In "text first\r\nsecond~ num 7" the tilde closes the text and num is read as a key
// from the same line. The int limits are tried at their edges: 2147483648 is one too many, while
// -2147483648 still fits.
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

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores, without blanks.
INSTANTIATE_TEST_SUITE_P(Snippets, FinSnippet, testing::ValuesIn(snippets),
                         [](const testing::TestParamInfo<Snippet>& info) { return std::string(info.param.name); });

TEST(Fin, ReportNamesFileKeyAndLine)
{
    // The bad value stands on the fourth line: "#head" is 1, "#item" 2, "num 1" 3 and "num x" 4.
    write_file("context.txt", "#head\n#item\nnum 1\nnum x\n#end\n");
    LogCapture log;
    TestFormat reader;
    EXPECT_EQ(reader.get_file("context.txt"), 1);
    EXPECT_NE(log.text().find("FIN::get_int: bad format (x is not digit).\nFILE:\n[\n    NAME: context.txt\n"
                              "    BLOCK: #item\n    TAG: num\n    LINE: 4\n]"),
              std::string::npos)
        << log.text();
}

TEST(Fin, ObjectAffectKeys)
{
    // "apply_hr" comes twice and the later value, 3, is the one looked for. The quotes hold
    // "detect magic" together as one name beside sanctuary.
    write_file("affects.txt", "#head\n#item\napply_hr 2\napply_hr 3\napply_svs -4\napply_resistfire 10\n"
                              "apply_spelldmgearth 5\napply_imm bash fire\napply_spell 'detect magic' sanctuary\n#end\n");
    LogCapture log;
    TestFormat reader;
    EXPECT_EQ(reader.get_file("affects.txt"), 0) << log.text();
    // The bits are compared for equality, so "apply_imm bash fire" has to give two affects with
    // one flag in each; a single affect with both flags would match neither check. For spells the
    // modifier holds the skill's index.
    auto has = [&](int apply, int modifier, uint64_t bits) {
        for (const AFFECT& af : reader.affects)
            if (af.apply == apply && af.modifier == modifier && af.bitvector == bits && af.type == 0 &&
                af.origin == AFFECT_FROM_NATURE && af.duration < 0 && af.level == 10)
                return true;
        return false;
    };
    EXPECT_TRUE(has(APPLY_HITROLL, 3, 0));
    EXPECT_TRUE(has(APPLY_SAVES, -4, 0));
    EXPECT_TRUE(has(104, 10, 0));
    EXPECT_TRUE(has(172, 5, 0));
    const uint64_t bash = immunity_flag_table.value64_by_name("bash");
    const uint64_t fire = immunity_flag_table.value64_by_name("fire");
    EXPECT_TRUE(has(APPLY_IMMUNE_BITS, 0, bash));
    EXPECT_TRUE(has(APPLY_IMMUNE_BITS, 0, fire));
    EXPECT_TRUE(has(APPLY_SPELL, skill_index(nullptr, "detect magic", false), 0));
    EXPECT_TRUE(has(APPLY_SPELL, skill_index(nullptr, "sanctuary", false), 0));

    write_file("unfade.txt", "#head\n#item\napply_unfade 1\napply_form 2\n#end\n");
    TestFormat disabled;
    // A disabled apply does not refuse the file: reading ends with 0, a message is logged and the
    // list stays empty.
    EXPECT_EQ(disabled.get_file("unfade.txt"), 0);
    EXPECT_NE(log.text().find("Unknown or disabled apply '1002'"), std::string::npos);
    EXPECT_TRUE(disabled.affects.is_empty());
}

TEST(Fin, MissingFile)
{
    LogCapture log;
    TestFormat reader;
    // A missing file gives the same 1 as a refused one; the log tells them apart.
    EXPECT_EQ(reader.get_file("no-such-file.txt"), 1);
    EXPECT_NE(log.text().find("MSG: FIN::open: can not open file 'no-such-file.txt'."), std::string::npos);
}

TEST(Fin, MultiFileFolderIsReadInNameOrder)
{
    // The refused file of an earlier run must not be read.
    std::filesystem::remove_all("multi");
    std::filesystem::create_directories("multi");
    write_file("multi.are", "#head\nmultifile\n#end\n");
    // Written before a.are, so that the order of creation differs from the order of names that is
    // expected.
    write_file("multi/b.are", "#item\nnum 2\n#end\n");
    write_file("multi/a.are", "#item\nnum 1\n#end\n");
    // These bytes would be refused if they were read, so a result of 0 shows that dot files are
    // passed over.
    write_file("multi/.hidden", "garbage");
    LogCapture log;
    TestFormat reader;
    EXPECT_EQ(reader.get_file("multi.are"), 0) << log.text();
    // The header is opened and closed once, for multi.are itself; the folder's files start
    // directly with a block and have an "#end" of their own.
    EXPECT_EQ(reader.seen, (std::vector<std::string>{"init 100", "finit 100", "init 101", "num=1", "finit 101",
                                                     "init 101", "num=2", "finit 101"}));

    // A key before the first tag of a folder file is refused there too.
    write_file("multi/c.are", "num 3\n#end\n");
    // A new reader, since the first one still holds its seen list and the multifile flag.
    TestFormat again;
    EXPECT_EQ(again.get_file("multi.are"), 1);
    EXPECT_NE(log.text().find("MSG: FIN::parse_tag: Block name expected.\nFILE:\n[\n    NAME: multi/c.are\n"),
              std::string::npos)
        << log.text();
    std::filesystem::remove_all("multi");
}

TEST(Fin, MultiFileWithoutFolder)
{
    write_file("lonely.are", "#head\nmultifile\n#end\n");
    LogCapture log;
    TestFormat reader;
    // The folder's name is the file's name without ".are". Once "multifile" is set, a missing
    // folder refuses the area even though the header was read well.
    EXPECT_EQ(reader.get_file("lonely.are"), 1);
    EXPECT_NE(log.text().find("MSG: FIN::get_file: could not open multifile area directory 'lonely'."),
              std::string::npos);
}

// Areas read by a test are taken off the area list again.
class AreaFile : public ::testing::Test {
protected:
    // Relies on new areas being put at the end of the list: it deletes from the tail until the
    // area that was last before the test is last again. The loop ends because each deletion moves
    // area_last back.
    void TearDown() override
    {
        while (area_last != areas_before_) {
            AREA_DATA* area = area_last;
            delete area; // takes itself and its rooms off the lists
        }
    }

    int load(const char* bytes)
    {
        write_file("tagged.are", bytes);
        return load_tagged_area("tagged.are");
    }

    // Taken when the fixture is made, before the test body can load an area.
    AREA_DATA* areas_before_ = area_last;
};

TEST_F(AreaFile, HeaderAndRoomChecks)
{
    struct Case {
        const char* name;
        const char* bytes;
        int result;
        const char* bug; // null: none expected
    };
    // The checks fall at different moments. A single value is judged as it is read, so "geo_y 91"
    // fails in get_val. Pairs such as vnum_min and vnum_max are compared when the header block
    // closes, as either may come first. A room's number is read within the area's own range, which
    // is why 5000 is refused for 3000..3099.
    const Case cases[] = {
        {"classic", "#AREA\n", 2, nullptr},
        {"header only", "#AREAQEV\n#DATA\n#END\n", 0, nullptr},
        {"second header name", "#areapyl\neng Midgaard\n#end\n", 0, nullptr},
        {"other file kind", "#HELPS\n#END\n", 1, "FIN::parse_tag: Unknown control TAG: '#helps'"},
        {"vnums reversed", "#AREAQEV\nvnum_min 3099\nvnum_max 3000\n#END\n", 1,
         "FIN::finit_block: error in vnum_min/vnum_max."},
        {"levels reversed", "#AREAQEV\nlevel_min 50\nlevel_max 10\n#END\n", 1,
         "FIN::finit_block: error in level_min/level_max."},
        {"room outside the range", "#AREAQEV\nvnum_min 3000\nvnum_max 3099\n#ROOM 5000\n#END\n", 1,
         "FIN::get_val: number 5000 is out of bounds 3000..3099"},
        {"duplicate room", "#AREAQEV\nvnum_min 3000\nvnum_max 3099\n#ROOM 3001\n#ROOM 3001\n#END\n", 1,
         "FIN::init_block: duplicate room vnum 3001."},
        {"unknown room key", "#AREAQEV\nvnum_min 3000\nvnum_max 3099\n#ROOM 3003\nsmell 1\n#END\n", 1,
         "FIN::parse_tag: Unknown tag 'smell'."},
        {"climate out of bounds", "#AREAQEV\ngeo_y 91\n#END\n", 1, "FIN::get_val: number 91 is out of bounds -90..90"},
        {"summer colder than winter", "#AREAQEV\nsummer 10\nwinter 20\n#END\n", 1,
         "FIN::finit_block: error in winter/summer temperature."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(load(c.bytes), c.result);
        if (c.bug) {
            EXPECT_NE(log.text().find(c.bug), std::string::npos) << log.text();
        }
    }
}

TEST_F(AreaFile, RoomsTakeTheirTextsAndFlags)
{
    LogCapture log;
    ASSERT_EQ(load("#AREAQEV\neng Midgaard\nrus Мидгаард||а|у||ом|е\nvnum_min 3000\nvnum_max 3099\n"
                   "flag godsonly added\nmessage  Где-то звонит колокол. \n\n"
                   "#ROOM 3001\nname Храм\ndesc\nВысокие своды.\nТишина.\n~\nflag indoors safe\nsector city\n"
                   "hp 150\n\n#ROOM 3002\nsector inside\n#END\n"),
              0)
        << log.text();
    AREA_DATA* area = area_last;
    EXPECT_STREQ(area->name, "Midgaard");
    // The blanks around the message in the file, two before and one after, are cut off.
    EXPECT_STREQ(area->reset_message, "Где-то звонит колокол.");
    EXPECT_EQ(area->version, 30);
    EXPECT_EQ(area->flags, 0x80) << "an editing flag is not kept";

    ROOM_INDEX_DATA* temple = get_room_index(3001);
    ASSERT_NE(temple, nullptr);
    EXPECT_EQ(temple->area, area);
    // The file has bare "\n" line ends; the text that was read has "\r\n", and the break after the
    // key "desc" is not part of it.
    EXPECT_STREQ(temple->description.c_str(), "Высокие своды.\r\nТишина.\r\n");
    EXPECT_EQ(temple->room_flags, 0x8 | 0x400);
    EXPECT_EQ(temple->sector, 1);
    EXPECT_EQ(temple->heal_rate, 150);

    // A room without texts repeats the previous room's, and an inside room
    // without indoors or outdoors is reported.
    ROOM_INDEX_DATA* hall = get_room_index(3002);
    ASSERT_NE(hall, nullptr);
    EXPECT_STREQ(hall->name, "Храм");
    EXPECT_STREQ(hall->description.c_str(), temple->description.c_str());
    EXPECT_NE(log.text().find("Sector inside and no indoors or outdoors flags. Room 3002 Name: Храм"),
              std::string::npos)
        << log.text();
}

// The reader completes what it read: the area's names and each room's texts.
TEST_F(AreaFile, NamesAndRoomTextsAreCompleted)
{
    LogCapture log;
    ASSERT_EQ(load("#AREAQEV\neng Мидгаард (Midgaard)\nvnum_min 3000\nvnum_max 3099\n\n"
                   "#ROOM 3005\nname Часовня\nflag indoors\nextra Алтарь ALTAR alt\nКаменный алтарь.\n~\n#END\n"),
              0)
        << log.text();
    AREA_DATA* area = area_last;
    // The one "eng" line holds both names: the part in parentheses becomes the name and the part
    // before it the Russian name.
    EXPECT_STREQ(area->name, "Midgaard");
    EXPECT_STREQ(area->rus_name, "Мидгаард");
    ROOM_INDEX_DATA* chapel = get_room_index(3005);
    ASSERT_NE(chapel, nullptr);
    // The room has no description and is the first of its area, so there is no earlier text to
    // repeat and "{x" is put in.
    EXPECT_STREQ(chapel->description.c_str(), "{x");
    ASSERT_NE(chapel->extra_descr, nullptr);
    // The keywords come out in lower case, and "alt", a mere beginning of "altar", is gone.
    EXPECT_STREQ(chapel->extra_descr->keyword, "алтарь altar");
}

struct IntText {
    const char* text;
    int min, max;
    int value;
    const char* bug;
};

TEST(Fin, ReadIntInsideText)
{
    // The whole text has to be a number, apart from blanks around it, so "12x" fails although 12
    // is in range. The number of twenty nines does not fit 64 bits either, so it must be caught as
    // an overflow and not wrap round into the range.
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
        // A refusal is thrown as an int as well as logged, so the value in the row is not used
        // here.
        EXPECT_THROW(FIN::read_int(c.text, c.min, c.max), int);
        EXPECT_NE(log.text().find(std::string("MSG: ") + c.bug + "\n"), std::string::npos) << log.text();
    }
}

} // namespace
