/*
 * Checks a copy-on-write string class through its public calls. The tests compare text pointers to
 * tell a shared record from a separate one, and captured log output to tell accepted arguments
 * from rejected ones. They run in a common fixture that snapshots the live object and record
 * counts before the body and compares them afterwards, so a leak fails the test that caused it.
 * Later tests stress aliasing and the limit on sharers, and the last one replays pseudo-random
 * edits against std::string as a reference model.
 */
#include "std/string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "memory/clsmanager.h"
#include "support/log_capture.h"

namespace {

// The number of String objects and String records alive; both must return to
// where they were once a test's Strings are gone.
struct StringCounts {
    // The initialisers read the counters when an object is constructed, so creating a StringCounts
    // is what takes the snapshot.
    int instances = memory_class(MC_STRING).instances;
    int records = memory_class(MC_STRING).allocs;
};

class StringTest : public testing::Test {
protected:
    void SetUp() override
    {
        String::format("%d", 0); // the scratch String exists from now on
        // The member was first filled when the fixture was constructed, possibly before the
        // scratch existed, so it is taken again here. Otherwise the first test to create the
        // scratch would seem to leak one instance.
        before_ = StringCounts();
    }
    void TearDown() override
    {
        // Locals of the test body are already destroyed at this point, so anything above the
        // earlier counts outlived its test.
        StringCounts after;
        EXPECT_EQ(after.instances, before_.instances);
        // The scratch may hold a record or not, depending on the last join.
        EXPECT_LE(after.records, before_.records + 1);
    }

private:
    StringCounts before_;
};

// A changed text pointer is taken as a reallocation. Moves at 1, 5, 21, 53 and 117 mean room for
// 4, 20, 52 and 116 characters, so the added room doubles each time: 16, 32, 64.
TEST_F(StringTest, GrowingOneCharacterAtATimeReallocatesAtFixedLengths)
{
    String s;
    std::vector<unsigned> reallocated_at;
    const char* previous = s.c_str();
    for (unsigned length = 1; length <= 117; length++) {
        s += 'x';
        if (s.c_str() != previous)
            reallocated_at.push_back(length);
        previous = s.c_str();
    }
    EXPECT_EQ(reallocated_at, (std::vector<unsigned>{1, 5, 21, 53, 117}));
    EXPECT_EQ(s.length(), 117u);
}

// A String without text, one built from "" and a null char pointer must be interchangeable in
// comparisons, and c_str() must give a readable empty text for both Strings. The "ab" and "abc"
// pairs check that a prefix is not equal, whichever side is shorter.
TEST_F(StringTest, EmptyAndNullStringsAreEqual)
{
    String null_string;
    String empty("");
    const char* null_text = nullptr;
    EXPECT_TRUE(null_string == empty);
    EXPECT_TRUE(null_string == "");
    EXPECT_TRUE(empty == null_text);
    EXPECT_EQ(null_string.length(), 0u);
    EXPECT_STREQ(null_string.c_str(), "");
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_FALSE(String("ab") == "abc");
    EXPECT_FALSE(String("abc") == "ab");
    EXPECT_TRUE("abc" == String("abc"));
    EXPECT_TRUE("abd" != String("abc"));
}

TEST_F(StringTest, CopyOnWriteLeavesTheOriginalAlone)
{
    String original("abc");
    String copy(original);
    EXPECT_EQ(copy.c_str(), original.c_str()); // shared, not copied
    copy += "def";
    EXPECT_STREQ(original.c_str(), "abc");
    EXPECT_STREQ(copy.c_str(), "abcdef");
    EXPECT_NE(copy.c_str(), original.c_str());

    // The original is the record's only holder again: appending in place.
    const char* before = original.c_str();
    // Staying in place needs two things: the copy must have released its hold on the record, and a
    // fourth character must fit in the existing room.
    original += 'd';
    EXPECT_EQ(original.c_str(), before);

    String writer(original);
    // Non-const indexing returns something writable, so the String has to leave the shared record
    // before handing it out, even if the caller then only reads.
    writer[0] = 'X';
    EXPECT_STREQ(original.c_str(), "abcd");
    EXPECT_STREQ(writer.c_str(), "Xbcd");
}

TEST_F(StringTest, JoinedResultsStayIndependent)
{
    String a("abc"), b("def"), c("ghi");
    String first = a + b;
    // Joins go through the scratch, so an earlier result must survive a later join. If first still
    // referred to the scratch, it would now read "abcghi".
    String second = a + c;
    String third = first + "!";
    String fourth = "<" + b;
    String fifth = c + '?';
    EXPECT_STREQ(first.c_str(), "abcdef");
    EXPECT_STREQ(second.c_str(), "abcghi");
    EXPECT_STREQ(third.c_str(), "abcdef!");
    EXPECT_STREQ(fourth.c_str(), "<def");
    EXPECT_STREQ(fifth.c_str(), "ghi?");

    String empty;
    EXPECT_STREQ((empty + a).c_str(), "abc");
    EXPECT_STREQ((a + empty).c_str(), "abc");
    EXPECT_STREQ((a + static_cast<const char*>(nullptr)).c_str(), "abc");
    EXPECT_STREQ((empty + "xyz").c_str(), "xyz");
}

// With compare(), a prefix is equal only when it is the left operand: "abc" against "abcdef" gives
// 0, but swapped gives 1. It therefore can't serve as a symmetric ordering, and an empty left side
// equals anything.
TEST_F(StringTest, Compare)
{
    struct Case {
        const char* a;
        const char* b;
        bool ignore_case;
        int sign; // -1, 0, 1
    } cases[] = {
        {"abc", "abcdef", false, 0}, // a prefix counts as equal
        {"abcdef", "abc", false, 1},
        {"b", "a", false, 1},
        {"a", "b", false, -1},
        {"я", "z", false, -1}, // cp1251 letters are negative as signed bytes
        {"ABC", "abc", false, -1},
        {"ABC", "abc", true, 0},
        {"Ёлка", "ёлка", true, 0},
        {"ПРИВЕТ", "привет", true, 0},
        {"", "abc", false, 0},
    };
    for (const Case& c : cases) {
        int result = String(c.a).compare(String(c.b), c.ignore_case);
        // Reduces the result to its sign, so the table doesn't depend on its magnitude: a result
        // of -25 becomes 0 - 1 = -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(String("b").compare(String("a")), 1);
    EXPECT_TRUE(String("a") < String("b"));
    // Opposite to the table row for the same letters. In cp1251 "я" is 0xFF, which is -1 as a
    // signed byte and below 'z' (122), but 255 as an unsigned one and above it.
    EXPECT_TRUE(String("z") < String("я")); // plain byte order
    EXPECT_FALSE(String("b") < String("b"));
}

TEST_F(StringTest, FindAndRfind)
{
    EXPECT_EQ(String("abc").find(""), 0);
    // An empty needle is found at 0 in a non-empty text, yet not found in an empty one.
    EXPECT_EQ(String("").find(""), -1);
    EXPECT_EQ(String().find("a"), -1);
    EXPECT_EQ(String("abcabc").find("ca"), 2);
    EXPECT_EQ(String("abc").find("bcd"), -1);
    EXPECT_EQ(String("abcabc").find('c'), 2);
    // The second argument is where the search starts, and the result still counts from the
    // beginning of the text: 5, not 2. A start past the end finds nothing.
    EXPECT_EQ(String("abcabc").find('c', 3), 5);
    EXPECT_EQ(String("abc").find('c', 7), -1);
    EXPECT_EQ(String("abca").rfind('a'), 3);
    EXPECT_EQ(String("bca").rfind('a'), 2);
    EXPECT_EQ(String("bcd").rfind('a'), -1);
    EXPECT_EQ(String().rfind('a'), -1);
}

// A count of -1 means up to the end, and a position equal to the length is still valid. A range
// that overruns is refused whole rather than clamped: with length 3, position 2 and count 5 reach
// 7, so erase() changes nothing and substr() returns an empty String.
TEST_F(StringTest, EraseAndSubstrRanges)
{
    struct Case {
        const char* text;
        unsigned pos;
        int n;
        const char* erased;
        const char* substring;
        const char* logged; // empty when nothing is logged
    } cases[] = {
        {"abc", 1, -1, "a", "bc", ""},
        {"abc", 0, 2, "c", "ab", ""},
        {"abc", 3, -1, "abc", "", ""},
        {"abc", 1, 0, "abc", "", ""},
        {"abc", 2, 5, "abc", "", "pos = 2, n = 5, len = 3"},
        {"abc", 4, -1, "abc", "", "pos = 4, n = -1, len = 3"},
    };
    for (const Case& c : cases) {
        String s(c.text);
        LogCapture erase_log;
        s.erase(c.pos, c.n);
        // Read before substr() runs, so this text can hold only what erase() logged.
        std::string erase_text = erase_log.text();
        EXPECT_STREQ(s.c_str(), c.erased) << c.pos << "," << c.n;

        LogCapture substr_log;
        String sub = String(c.text).substr(c.pos, c.n);
        std::string substr_text = substr_log.text();
        EXPECT_STREQ(sub.c_str(), c.substring) << c.pos << "," << c.n;

        if (*c.logged) {
            EXPECT_NE(erase_text.find(std::string("Attempt to erase too many characters: ") + c.logged),
                      std::string::npos)
                << erase_text;
            EXPECT_NE(substr_text.find(std::string("Trying to get substring at wrong position: ") + c.logged),
                      std::string::npos)
                << substr_text;
        } else {
            EXPECT_EQ(erase_text, "");
            EXPECT_EQ(substr_text, "");
        }
    }

    String null_string;
    LogCapture quiet;
    null_string.erase(0, 0);
    EXPECT_EQ(quiet.text(), "");

    String s("abcd");
    // The pointer overload removes the single character it points at, here 'b'.
    s.erase(s.c_str() + 1);
    EXPECT_STREQ(s.c_str(), "acd");
}

// Unlike substr(), this constructor logs an overrun but keeps what exists: from position 4 of 6, a
// count of 10 still yields "ef". A start beyond the end yields an empty String.
TEST_F(StringTest, PartialCopyIsClampedToTheSource)
{
    String source("abcdef");
    EXPECT_STREQ(String(source, 2, 3).c_str(), "cde");
    EXPECT_STREQ(String(source, 2).c_str(), "cdef");

    LogCapture log;
    String past_end(source, 4, 10);
    String far_past(source, 9, 1);
    std::string logged = log.text();
    EXPECT_STREQ(past_end.c_str(), "ef");
    EXPECT_STREQ(far_past.c_str(), "");
    EXPECT_NE(logged.find("Trying to get substring at wrong position: pos = 4, n = 10, len = 6"), std::string::npos);
    EXPECT_NE(logged.find("pos = 9, n = 1, len = 6"), std::string::npos);
}

TEST_F(StringTest, IndexingPastTheEndIsLoggedAndHarmless)
{
    String s("abc");
    EXPECT_EQ(s[3], '\0');
    LogCapture log;
    char read = s[7];
    s[9] = 'Z'; // lands in a spare character, not in the record
    // The const reference selects the const overload. It must still read '\0' although 'Z' has
    // just been written through an out-of-range index.
    const String& constant = s;
    char const_read = constant[100];
    std::string logged = log.text();
    EXPECT_EQ(read, '\0');
    EXPECT_EQ(const_read, '\0');
    EXPECT_STREQ(s.c_str(), "abc");
    EXPECT_NE(logged.find("Index out of range. n = 7, len = 3"), std::string::npos);
    EXPECT_NE(logged.find("Index out of range. n = 100, len = 3"), std::string::npos);

    String null_string;
    EXPECT_EQ(static_cast<const String&>(null_string)[0], '\0');
}

TEST_F(StringTest, Formatting)
{
    EXPECT_STREQ(String::format("%d", 5).c_str(), "5");

    std::string long_argument(3000, 'q');
    // The result must come out complete at 3000 + 2 = 3002 characters. Comparing the contents as
    // well catches damage that leaves the length right.
    String formatted = String::format("<%s>", long_argument.c_str());
    EXPECT_EQ(formatted.length(), 3002u);
    EXPECT_EQ(std::string(formatted.c_str()), "<" + long_argument + ">");

    String first = String::format("%s", "one");
    String second = String::format("%s", "two");
    EXPECT_STREQ(first.c_str(), "one");
    EXPECT_STREQ(second.c_str(), "two");

    String s("x=");
    s.appendf("%d;%s", 42, "y");
    EXPECT_STREQ(s.c_str(), "x=42;y");
    // printf() replaces the old text where appendf() extends it. 2.25 is exact in binary, so the
    // tie rounds to the even digit, 2.2, and is zero-padded to width 5.
    s.printf("%05.1f", 2.25);
    EXPECT_STREQ(s.c_str(), "002.2");
    s.appendf("%s", "");
    EXPECT_STREQ(s.c_str(), "002.2");

    EXPECT_STREQ(String::from_int(-17).c_str(), "-17");
    EXPECT_STREQ(String::from_int64(-9000000000LL).c_str(), "-9000000000");
    EXPECT_STREQ(String::from_long(123456789L).c_str(), "123456789");
    EXPECT_STREQ(String::from_uint(4000000000u).c_str(), "4000000000");
    EXPECT_STREQ(String::from_double(1.5).c_str(), "1.500000");
}

TEST_F(StringTest, AppendingItselfAndAssigningFromItself)
{
    String s("abc");
    s += s;
    EXPECT_STREQ(s.c_str(), "abcabc");
    // The source points into the record being extended. If growing released that record before the
    // tail was copied, "bc" would be read from freed memory.
    s += s.c_str() + 4;
    EXPECT_STREQ(s.c_str(), "abcabcbc");
    s = s.c_str() + 3;
    EXPECT_STREQ(s.c_str(), "abcbc");
    // Source and destination overlap inside one record: from "abcbc", two characters starting at
    // index 1 give "bc".
    s.assign(s.c_str() + 1, 2);
    EXPECT_STREQ(s.c_str(), "bc");
    for (int i = 0; i < 8; i++) // forces several reallocations mid-append
        s += s;
    // Two characters doubled eight times: 2 * 256 = 512.
    EXPECT_EQ(s.length(), 512u);
    EXPECT_EQ(s.find("cb"), 1);
}

TEST_F(StringTest, AssignmentAndClearing)
{
    String s("abc");
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.length(), 0u);

    String null_string;
    null_string = static_cast<const char*>(nullptr);
    EXPECT_EQ(null_string.length(), 0u);

    String shared("abcdef");
    String holder(shared);
    shared.clear(false);
    EXPECT_STREQ(shared.c_str(), "");
    EXPECT_STREQ(holder.c_str(), "abcdef");
    holder.clear(true);
    EXPECT_STREQ(holder.c_str(), "");

    String filled(4, '-');
    EXPECT_STREQ(filled.c_str(), "----");
    // After a char pointer the number is a length, while after a String, as in String(source, 2),
    // it is a start position.
    EXPECT_STREQ(String("abcdef", 3).c_str(), "abc");
}

TEST_F(StringTest, ResizeLowerAndBuffers)
{
    String s("abc");
    s.resize(1);
    EXPECT_STREQ(s.c_str(), "a");
    s.resize(4);
    EXPECT_EQ(s.length(), 4u);
    // Only the length and terminator are checked after growing; the content of the added
    // characters is not something to rely on.
    EXPECT_EQ(s.c_str()[4], '\0');

    String null_string;
    null_string.resize(0);
    EXPECT_EQ(null_string.length(), 0u);

    // In cp1251 'Ё' (0xA8) and 'ё' (0xB8) are 16 apart while the letters from 'А' to 'Я' are 32
    // from their lower case, so a single offset can't convert this text.
    String russian("ЁЖИК Hedgehog");
    String copy(russian);
    russian.lower();
    EXPECT_STREQ(russian.c_str(), "ёжик hedgehog");
    EXPECT_STREQ(copy.c_str(), "ЁЖИК Hedgehog");

    String target;
    EXPECT_EQ(target.get_buffer(0), nullptr);
    char* buffer = target.get_buffer(20);
    strcpy(buffer, "written directly");
    // Writing through the raw pointer bypasses the stored length, so update_length() has to follow
    // before the String is used. The 16 characters and terminator need 17 of the 20 requested.
    EXPECT_EQ(target.update_length(), 16u);
    EXPECT_STREQ(target.c_str(), "written directly");

    String shared(target);
    // Asking for the writable buffer must separate the String from its sharers first, as indexing
    // does.
    target.buffer()[0] = 'W';
    EXPECT_STREQ(shared.c_str(), "written directly");
    EXPECT_STREQ(target.c_str(), "Written directly");
}

TEST_F(StringTest, TooManySharersGetTheirOwnCopy)
{
    String original("shared text");
    std::vector<String> copies;
    // Reserving keeps the vector from relocating its elements, which could add temporary holders
    // and blur where the limit falls.
    copies.reserve(String::MAX_SHARERS + 10);
    for (unsigned i = 0; i < String::MAX_SHARERS + 10; i++)
        copies.push_back(original);
    // Index MAX_SHARERS - 2 is copy number MAX_SHARERS - 1. Together with the original that makes
    // exactly MAX_SHARERS holders, the last point where sharing is expected.
    EXPECT_EQ(copies[String::MAX_SHARERS - 2].c_str(), original.c_str());
    EXPECT_NE(copies.back().c_str(), original.c_str());
    EXPECT_STREQ(copies.back().c_str(), "shared text");
    copies.clear();
    original += '!';
    EXPECT_STREQ(original.c_str(), "shared text!");
}

} // namespace

namespace {

// Random edits on several Strings that share records, checked after every
// step against std::string: copy-on-write, growth and the scratch must never
// let one String's change show in another.
TEST_F(StringTest, RandomEditsAgreeWithAPlainStringModel)
{
    constexpr int HOLDERS = 6;
    String strings[HOLDERS];
    std::string model[HOLDERS];
    // The fixed seed makes a build repeat the same edits, so a reported step number can be
    // reproduced.
    uint32_t state = 12345;
    auto next = [&state](uint32_t bound) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat in short cycles, so they are dropped before the
        // modulo. The bound must not be zero.
        return (state >> 8) % bound;
    };

    for (int step = 0; step < 5000; step++) {
        // Both indices may name the same String, which brings self-assignment and joining a String
        // to itself into the mix.
        int a = int(next(HOLDERS)), b = int(next(HOLDERS));
        switch (next(9)) {
        case 0:
            strings[a] = strings[b];
            model[a] = model[b];
            break;
        case 1: {
            std::string piece(next(40), char('a' + next(26)));
            strings[a] += piece.c_str();
            model[a] += piece;
            break;
        }
        case 2:
            strings[a] = strings[a] + strings[b];
            model[a] = model[a] + model[b];
            break;
        case 3: {
            unsigned length = unsigned(model[a].size());
            unsigned pos = next(length + 1);
            // Position and count stay in range by construction: with length 5 and position 3, the
            // count is at most 2. Refused ranges are left to the table test, since std::string
            // handles them differently.
            unsigned n = next(length - pos + 1);
            strings[a].erase(pos, int(n));
            model[a].erase(pos, n);
            break;
        }
        case 4: {
            unsigned length = unsigned(model[a].size());
            unsigned pos = next(length + 1);
            strings[b] = strings[a].substr(pos);
            model[b] = model[a].substr(pos);
            break;
        }
        case 5:
            strings[a].appendf("%d|", int(step));
            model[a] += std::to_string(step) + "|";
            break;
        case 6:
            strings[a] += strings[a];
            model[a] += model[a];
            if (model[a].size() > 5000) {
                // Repeated doubling would soon make the checks slow, so long texts are dropped
                // here, using either form of clear() at random.
                strings[a].clear(next(2) == 0);
                model[a].clear();
            }
            break;
        case 7:
            // The arguments point into records that the assignment may release, so the result must
            // not depend on them once formatting is done.
            strings[a] = String::format("%s-%s", strings[a].c_str(), strings[b].c_str());
            model[a] = model[a] + "-" + model[b];
            break;
        case 8:
            // An empty text has no index to pick, and next(0) would divide by zero.
            if (!model[a].empty()) {
                unsigned pos = next(unsigned(model[a].size()));
                strings[a][pos] = 'Z';
                model[a][pos] = 'Z';
            }
            break;
        }
        // All holders are checked, not just a and b, because a missed separation shows up in a
        // String the step did not touch.
        for (int i = 0; i < HOLDERS; i++) {
            ASSERT_EQ(strings[i].length(), model[i].size()) << "step " << step << " holder " << i;
            ASSERT_EQ(std::string(strings[i].c_str()), model[i]) << "step " << step << " holder " << i;
        }
    }
}

} // namespace
