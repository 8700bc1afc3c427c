/*
 * Checks the text and number readers of fread.h against in-memory streams. A table of cases drives
 * one parameterised test, which calls the chosen reader and then compares its result, the change
 * in the line counter, the log and the unread remainder. Separate tests cover the shared empty
 * string, string reads that start while the buffer is held, and characters put back. The line
 * counter in file_context() outlives each test, so tests measure from its starting value and
 * restore it.
 */
#include "fread.h"

#include "memory/clsmanager.h"
#include "util.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A read-only stream over a copy of the text.
class MemoryFile {
public:
    explicit MemoryFile(std::string text) : text_(std::move(text))
    {
        // The stream reads text_ in place, so text_ has to stay unmoved and unchanged while fp_ is
        // open. The destructor body closes the stream before the members are destroyed.
        fp_ = fmemopen(text_.data(), text_.size(), "r");
    }
    ~MemoryFile()
    {
        if (fp_)
            fclose(fp_);
    }
    // A copy would close the same FILE a second time, and its stream would still point into the
    // first object's text.
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    FILE* get() const { return fp_; }
    // What the next read would see.
    std::string rest()
    {
        std::string out;
        // The int keeps byte 0xFF distinct from EOF. Plain getc bypasses the readers, so draining
        // the stream does not move the line counter.
        for (int ch = getc(fp_); ch != EOF; ch = getc(fp_))
            out += char(ch);
        return out;
    }

private:
    std::string text_;
    FILE* fp_ = nullptr;
};

// Selects the function to call and also how the result is judged: FLAG and TIME rows compare
// number, all others compare text.
enum Reader { STRING, STRING_TEMP, STRING_EOL, WORD, FLAG, TIME };

struct FreadCase {
    const char* name;
    Reader reader;
    std::string input;
    // Text readers: the text, or null for a refused read. Number readers:
    // the number.
    const char* text;
    // Parts joined by | are added. For flags a leading minus negates the whole sum: -2|3 is -(2+3)
    // = -5, and -2|-3 is -(2-3) = 1. For times it covers the first number only, so -2|3 is 1. A
    // time continuation counts as a signed 32-bit value: 1|4294967295 is 1-1 = 0.
    int64_t number;
    // Number readers swallow one space after the number but leave a line end: "-5 x" leaves "x",
    // while "0\nx" leaves "\nx". The word reader leaves both. An over-long string loses the
    // character that did not fit, so only its closing tilde remains.
    std::string rest; // left unread
    // CRLF counts as one line end, and one that is put back does not count: "\nplain\nnext" read
    // as a word gives 1, for the leading line end.
    int lines;        // line counter change
    const char* logged;
};

// GoogleTest finds this by argument lookup and prints the row's name on failure instead of the raw
// bytes of the struct.
void PrintTo(const FreadCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string repeat(char c, size_t n)
{
    return std::string(n, c);
}

// These three are the longest texts accepted; one more character is refused. They have to be
// defined above fread_cases, which copies them and keeps their c_str() pointers while it is being
// initialised.
const std::string long_string = repeat('s', 16383);
const std::string long_line = repeat('e', 16383);
const std::string long_word = repeat('w', 1021);

// A bare \n inside a string is stored as \r\n and so takes two characters. In
// StringLineEndOverLimit 16382 letters plus one \n make 16384, one more than fits, although the
// input has only 16383 characters before the tilde.
const FreadCase fread_cases[] = {
    {"StringOverThreeLinesLF", STRING, " first\nsecond\nthird~\nnext", "first\r\nsecond\r\nthird", 0, "\nnext", 2,
     nullptr},
    {"StringOverThreeLinesCRLF", STRING, "\r\n first\r\nsecond\r\nthird~\r\nnext", "first\r\nsecond\r\nthird", 0,
     "\r\nnext", 3, nullptr},
    {"StringKeepsInnerBlanks", STRING, "  a  b\t~x", "a  b\t", 0, "x", 0, nullptr},
    {"StringEndsAtEof", STRING, "open\nstring", nullptr, 0, "", 1, "fread_string: unexpected EOF"},
    {"StringAtLimit", STRING, long_string + "~", long_string.c_str(), 0, "", 0, nullptr},
    {"StringOverLimit", STRING, long_string + "s~", nullptr, 0, "~", 0,
     "fread_string: String too long, exceeding 16384"},
    {"StringLineEndOverLimit", STRING, long_string.substr(1) + "\n~", nullptr, 0, "~", 1,
     "fread_string: String too long, exceeding 16384"},
    {"TempStringIsTheSameText", STRING_TEMP, "abc~rest", "abc", 0, "rest", 0, nullptr},
    {"EolSkipsEmptyLines", STRING_EOL, "\n\n  hello world  \nnext", "hello world  ", 0, "next", 3, nullptr},
    {"EolDropsTheCarriageReturnOfCRLF", STRING_EOL, "hello\r\nnext", "hello", 0, "next", 1, nullptr},
    {"EolKeepsInnerCarriageReturn", STRING_EOL, "a\rb\n", "a\rb", 0, "", 1, nullptr},
    {"EolWithoutLineEnd", STRING_EOL, "last line", nullptr, 0, "", 0, "Fread_string_eol: unexpected EOF"},
    {"EolAtLimit", STRING_EOL, long_line + "\n", long_line.c_str(), 0, "", 1, nullptr},
    {"EolOverLimit", STRING_EOL, long_line + "e\n", nullptr, 0, "\n", 0,
     "Fread_string_eol: String too long, exceeding 16384"},
    {"QuotedWord", WORD, "  'two words' next", "two words", 0, " next", 0, nullptr},
    {"DoubleQuotedWord", WORD, "\"a 'b'\"x", "a 'b'", 0, "x", 0, nullptr},
    {"WordPutsItsLineEndBack", WORD, "\nplain\nnext", "plain", 0, "\nnext", 1, nullptr},
    {"WordEndsAtEof", WORD, "last", "last", 0, "", 0, nullptr},
    {"QuotedWordEndsAtEof", WORD, "'open", "open", 0, "", 0, nullptr},
    {"WordAtLimit", WORD, long_word + " ", long_word.c_str(), 0, " ", 0, nullptr},
    {"WordOverLimit", WORD, long_word + "w ", nullptr, 0, " ", 0, "Fread_word: word too long."},
    {"NoWordLeft", WORD, " \n\t", nullptr, 0, "", 1, "Fread_word: unexpected end of file."},
    {"FlagLetters", FLAG, "ABC", nullptr, 7, "", 0, nullptr},
    {"FlagLetterAndNumber", FLAG, "A|1024", nullptr, 1025, "", 0, nullptr},
    {"FlagSignCoversTheChain", FLAG, "-2|3", nullptr, -5, "", 0, nullptr},
    {"FlagSignOfAContinuation", FLAG, "-2|-3 x", nullptr, 1, "x", 0, nullptr},
    {"FlagNegative", FLAG, "  -5 x", nullptr, -5, "x", 0, nullptr},
    {"FlagZero", FLAG, "0\nx", nullptr, 0, "\nx", 0, nullptr},
    {"FlagPlusIsNoNumber", FLAG, "+5", nullptr, 0, "+5", 0, nullptr},
    {"FlagLowerAndCyrillicLetters", FLAG, "a\xE0", nullptr, int64_t((1ull << 26) | (1ull << 52)), "", 0, nullptr},
    {"FlagTopLetter", FLAG, "\xEB", nullptr, INT64_MIN, "", 0, nullptr},
    {"FlagOverLines", FLAG, "\n\n5", nullptr, 5, "", 2, nullptr},
    {"TimeContinuation", TIME, "12|3", nullptr, 15, "", 0, nullptr},
    {"TimeSignOfTheFirstNumberOnly", TIME, "-2|3", nullptr, 1, "", 0, nullptr},
    {"TimePlus", TIME, "+7 rest", nullptr, 7, "rest", 0, nullptr},
    {"TimeSixtyFourBits", TIME, "-9000000000\n", nullptr, -9000000000LL, "\n", 0, nullptr},
    {"TimeContinuationTakesLow32Bits", TIME, "1|4294967295", nullptr, 0, "", 0, nullptr},
    {"TimeContinuationWraps", TIME, "1|4294967296|5", nullptr, 6, "", 0, nullptr},
    {"TimeBadDigit", TIME, " x1", nullptr, 0, "1", 0, "fread_time_number: bad format (x is not a digit)."},
    {"TimeBadContinuation", TIME, "4|x", nullptr, 4, "", 0, "fread_time_number: bad format (x is not a digit)."},
    {"TimeAtEof", TIME, " \n", nullptr, 0, "", 1, "fread_time_number: end of line"},
};

class Reading : public testing::TestWithParam<FreadCase> {};

TEST_P(Reading, GivesTheValueAndLeavesTheRest)
{
    const FreadCase& c = GetParam();
    MemoryFile file(c.input);
    ASSERT_TRUE(file.get());
    LogCapture log;
    // The counter carries over from whatever ran before, so only the difference is meaningful.
    const int line = file_context().line;
    char* text = nullptr;
    int64_t number = 0;
    switch (c.reader) {
    case STRING: text = fread_string(file.get()); break;
    case STRING_TEMP: text = fread_string_temp(file.get()); break;
    case STRING_EOL: text = fread_string_eol(file.get()); break;
    case WORD: text = fread_word(file.get()); break;
    case FLAG: number = fread_flag_number(file.get()); break;
    case TIME: number = fread_time_number(file.get()); break;
    }
    if (c.reader == FLAG || c.reader == TIME) {
        EXPECT_EQ(number, c.number);
    } else if (c.text) {
        // An assertion rather than an expectation, because building a std::string from null is
        // undefined.
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), c.text);
    } else {
        EXPECT_EQ(text, nullptr);
    }
    // Only these two readers' results are released here. fread_string_temp returns the readers'
    // own buffer, which the caller must not release.
    if (text && (c.reader == STRING || c.reader == STRING_EOL))
        release_string(text);
    EXPECT_EQ(file_context().line - line, c.lines);
    file_context().line = line;
    // The expected message may be one part of a longer log, but a row without one requires the log
    // to be empty.
    if (c.logged)
        EXPECT_NE(log.text().find(std::string("MSG: ") + c.logged), std::string::npos) << log.text();
    else
        EXPECT_EQ(log.text(), "");
    // Comes last because rest() drains the stream.
    EXPECT_EQ(file.rest(), c.rest);
}

// The row name becomes part of the test name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fread, Reading, testing::ValuesIn(fread_cases),
                         [](const testing::TestParamInfo<FreadCase>& info) { return std::string(info.param.name); });

TEST(Fread, TildeAloneIsTheSharedEmptyString)
{
    for (bool temporary : {false, true}) {
        MemoryFile file("\n  ~\n");
        char* text = temporary ? fread_string_temp(file.get()) : fread_string(file.get());
        // Compares pointers, not contents: an empty result must be the shared object itself, so
        // there is nothing to release.
        EXPECT_EQ(text, shared_empty_string()) << temporary;
    }
    // A read string is a copy of its own, not the shared buffer.
    MemoryFile file("one~ two~ three~");
    char* first = fread_string(file.get());
    char* temp = fread_string_temp(file.get());
    char* third = fread_string(file.get());
    EXPECT_STREQ(first, "one");
    EXPECT_STREQ(temp, "three"); // the buffer, overwritten by the next read
    EXPECT_STREQ(third, "three");
    EXPECT_NE(first, temp);
    release_string(first);
    release_string(third);
}

// A stream whose reads start a second string read, as a reader would that
// called back into the readers while holding the buffer.
struct NestedRead {
    const char* source;
    size_t position;
    bool eol;
    // Null both before the nested read and after a refused one, so the log message is what shows
    // that the refusal took place.
    char* nested = nullptr;
    bool nested_done = false;
};

// The C library calls this when its own stream buffer is empty, which happens in the middle of the
// outer fread_string or fread_string_eol, while that reader holds the shared buffer.
ssize_t nested_read(void* cookie, char* out, size_t size)
{
    auto* state = static_cast<NestedRead*>(cookie);
    // The library may call again for more data; only the first call starts a nested read.
    if (!state->nested_done) {
        state->nested_done = true;
        MemoryFile inner("inner~\n");
        state->nested = state->eol ? fread_string_eol(inner.get()) : fread_string(inner.get());
    }
    size_t left = strlen(state->source) - state->position;
    // Never more than the library asked for. Once the source is used up n is 0, which the library
    // takes as end of file.
    size_t n = left < size ? left : size;
    memcpy(out, state->source + state->position, n);
    state->position += n;
    return ssize_t(n);
}

TEST(Fread, ASecondReadWhileTheBufferIsHeldIsRefused)
{
    struct Case {
        bool eol;
        const char* logged;
    };
    const Case cases[] = {
        {false, "MSG: fread_string: Acquire buffer: In use 2"},
        {true, "MSG: Fread_string_eol: Acquire buffer: In use 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        NestedRead state{"outer~\n", 0, c.eol};
        // Only reading is provided. With no close function fclose leaves the cookie alone, so
        // state can live on the stack and be examined afterwards.
        cookie_io_functions_t io = {nested_read, nullptr, nullptr, nullptr};
        FILE* fp = fopencookie(&state, "r", io);
        ASSERT_TRUE(fp);
        LogCapture log;
        char* outer = c.eol ? fread_string_eol(fp) : fread_string(fp);
        fclose(fp);
        EXPECT_EQ(state.nested, nullptr);
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        ASSERT_NE(outer, nullptr);
        // The line reader stops at the line end and treats the tilde as ordinary text.
        EXPECT_STREQ(outer, c.eol ? "outer~" : "outer");
        release_string(outer);
    }
    // Neither the refusal nor a failed read keeps the buffer.
    MemoryFile broken("no end");
    EXPECT_EQ(fread_string(broken.get()), nullptr);
    MemoryFile good("fine~");
    char* text = fread_string(good.get());
    EXPECT_STREQ(text, "fine");
    release_string(text);
}

TEST(Fread, LineCounterFollowsLineEndsPutBack)
{
    const int line = file_context().line;
    // Line ends are consumed in this order: the one after a (+1, undone by the put back, then
    // counted again), the one after b, the empty line and the CRLF (+4 in total), and the one
    // after "c d" (+5).
    MemoryFile file("a\nb\n\n\r\nc d\n");
    EXPECT_EQ(fread_char(file.get()), 'a');
    EXPECT_EQ(fread_char(file.get()), '\n');
    EXPECT_EQ(file_context().line, line + 1);
    fread_unget('\n', file.get());
    EXPECT_EQ(file_context().line, line);
    fread_unget(EOF, file.get()); // not put back, no count
    EXPECT_EQ(fread_next_char(file.get()), 'b');
    EXPECT_EQ(file_context().line, line + 1);
    // The rest of the line and the empty lines after it.
    fread_skip_line(file.get());
    EXPECT_EQ(file_context().line, line + 4);
    EXPECT_EQ(fread_char(file.get()), 'c');
    fread_skip_line(file.get());
    EXPECT_EQ(file_context().line, line + 5);
    EXPECT_EQ(fread_char(file.get()), EOF);
    // At end of file there is no line end to find, so the skip has to return by itself and leave
    // the stream at EOF.
    fread_skip_line(file.get());
    EXPECT_EQ(fread_char(file.get()), EOF);
    file_context().line = line;
}

} // namespace
