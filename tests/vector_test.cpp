/*
 * Checks the Vector container: how its buffer grows, which slots hold live objects, and what
 * removal, insertion, copying, moving, bad indexes and failed growth leave behind. Tests fill a
 * Vector, act on it, and compare the plain std::vector copy taken by contents together with size,
 * capacity and buffer address. LogCapture has to exist before the call whose message is checked.
 * Counted and Fragile keep static counters shared by the whole program, so tests compare live
 * counts with a starting value and set the assignment countdown back to INT_MAX after use.
 */
#include "std/vector.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/log_capture.h"

namespace {

// The tests look for the formatted result of these patterns inside the captured log, so any change
// to the container's wording has to be made here too.
const char INDEX_MESSAGE[] = "Index out of range: index = %d, len = %d";
const char COUNT_MESSAGE[] = "Trying to delete more elements, than there are present: pos = %d, num = %d, len = %d";

// The pattern may use only a and b: INDEX_MESSAGE has two conversions, and snprintf evaluates and
// ignores the surplus third argument. Results of 256 bytes or more would be cut off at 255
// characters.
std::string format(const char* pattern, int a, int b, int c = 0)
{
    char text[256];
    snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

std::string index_message(int index, int length)
{
    return format(INDEX_MESSAGE, index, length);
}

std::vector<int> contents(const Vector<int>& v)
{
    return std::vector<int>(v.begin(), v.end());
}

// Appends one value at a time, so the capacity is whatever single appends reach, not an exact fit:
// three ints end in a buffer for 3 (1, then 3) with no slot to spare. Several tests rely on that
// full buffer.
Vector<int> make(std::initializer_list<int> values)
{
    Vector<int> v;
    for (int value : values)
        v.push_back(value);
    return v;
}

// Counts live objects, so the number of constructed slots can be checked.
// 32 bytes like the affect records kept in vectors.
struct Counted {
    static int live;
    int value = 0;
    int pad[7] = {};

    Counted() { live++; }
    Counted(int v) : value(v) { live++; }
    // Declaring the copy operations suppresses the implicit moves, so a moved Counted is copied
    // and counted like any other. Assignment leaves the count alone because it creates no object.
    Counted(const Counted& other) : value(other.value) { live++; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { live--; }
};
int Counted::live = 0;
static_assert(sizeof(Counted) == 32);

// Assignment throws once the countdown reaches zero.
struct Fragile {
    static int assignments_left;
    int value = 0;

    Fragile() = default;
    Fragile(int v) : value(v) {}
    Fragile(const Fragile&) = default;
    Fragile& operator=(const Fragile& other)
    {
        // The test comes before the decrement takes effect: with 1 left, the first assignment
        // passes and leaves 0, the second throws and leaves -1. Copy construction is not counted,
        // so only element assignment can fail.
        if (assignments_left-- == 0)
            throw std::runtime_error("copy failed");
        value = other.value;
        return *this;
    }
};
int Fragile::assignments_left = INT_MAX;

} // namespace

TEST(VectorBasics, NewVectorIsEmptyWithoutBuffer)
{
    Vector<int> v;
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.capacity(), 0u);
    EXPECT_EQ(v.data(), nullptr);
    EXPECT_EQ(v.begin(), v.end());
}

TEST(VectorBasics, BufferIsUnmanagedMemory)
{
    Vector<int> v = make({1});
    // The tag sits in the byte just before the first element. That one byte is why every pool size
    // calculation below is the elements' bytes plus one.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(v.data())[-1], MC_UNMANAGED);
}

// Growth from empty by single appends: a new buffer appears exactly at these
// lengths, with these capacities (pool classes up to 65536 bytes, then exact).
TEST(VectorGrowth, CapacityTableForFourByteElements)
{
    struct Step {
        unsigned length;
        unsigned capacity;
    };
    // Two ints need 2 * 4 + 1 = 9 bytes, which takes a 16-byte class; its 15 usable bytes hold 3
    // ints. At 256 ints, 1025 bytes go straight to a 4096-byte class, giving 4095 / 4 = 1023. At
    // 16384 ints, 65537 bytes exceed the largest class, so from there each append gets a new
    // buffer of the exact size.
    const std::vector<Step> expected = {
        {1, 1},        {2, 3},         {4, 7},         {8, 15},        {16, 31},
        {32, 63},      {64, 127},      {128, 255},     {256, 1023},    {1024, 4095},
        {4096, 16383}, {16384, 16384}, {16385, 16385}, {16386, 16386},
    };

    Vector<int> v;
    std::vector<Step> seen;
    const int* buffer = nullptr;
    for (unsigned i = 0; i < 16386; i++) {
        v.push_back(int(i));
        // A changed address is the sign of regrowth. The old buffer must therefore still be held
        // while the new one is filled, or the allocator could return the same address and a step
        // would go unseen.
        if (v.data() != buffer) {
            buffer = v.data();
            seen.push_back({v.size(), v.capacity()});
        }
    }
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(seen[i].length, expected[i].length) << "buffer " << i;
        EXPECT_EQ(seen[i].capacity, expected[i].capacity) << "buffer " << i;
    }
    for (unsigned i = 0; i < v.size(); i++)
        ASSERT_EQ(v[i], int(i));
}

TEST(VectorGrowth, ReserveRoundsUpToPoolClass)
{
    const struct {
        unsigned request;
        unsigned capacity;
    } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 7}, {100, 127}, {20000, 20000}};
    for (const auto& c : cases) {
        Vector<int> v;
        v.reserve(c.request);
        EXPECT_EQ(v.capacity(), c.capacity) << "reserve " << c.request;
        EXPECT_EQ(v.size(), 0u);
    }
}

TEST(VectorGrowth, ReserveKeepsElementsAndNeverShrinks)
{
    Vector<int> v = make({1, 2, 3});
    v.reserve(50);
    EXPECT_EQ(contents(v), (std::vector<int>{1, 2, 3}));
    // Fifty ints need 201 bytes, so the 256-byte class is used and 255 / 4 = 63 fit.
    EXPECT_EQ(v.capacity(), 63u);
    const int* buffer = v.data();
    v.reserve(2);
    EXPECT_EQ(v.data(), buffer);
    EXPECT_EQ(v.capacity(), 63u);
}

TEST(VectorGrowth, PointerElementsUseEightByteSlots)
{
    Vector<int*> v;
    v.reserve(2); // 17 bytes: 32-byte class, 31 usable
    EXPECT_EQ(v.capacity(), 3u);
}

// Every slot of the capacity is constructed, not just the used ones.
TEST(VectorSlots, LiveCountFollowsCapacityNotLength)
{
    const int start = Counted::live;
    {
        Vector<Counted> v;
        v.reserve(1); // 33 bytes: 64-byte class
        EXPECT_EQ(v.capacity(), 1u);
        EXPECT_EQ(Counted::live, start + 1);

        Vector<Counted> w;
        w.reserve(2); // 65 bytes: 128-byte class
        EXPECT_EQ(w.capacity(), 3u);
        EXPECT_EQ(Counted::live, start + 1 + 3);

        for (int i = 0; i < 5; i++)
            v.push_back(Counted(i));
        // Growth runs through capacities 1, 3 and 7: the fourth element needs 4 * 32 + 1 = 129
        // bytes, and the 256-byte class holds 255 / 32 = 7. The temporaries passed to push_back
        // are gone by now, so only slots are counted.
        EXPECT_EQ(v.capacity(), 7u);
        EXPECT_EQ(Counted::live, start + 7 + 3);

        // Neither removing elements nor resetting the length destroys a slot; only giving up the
        // buffer, as clear does below, brings the count down.
        v.remove(0, 2);
        v.reset_length();
        EXPECT_EQ(Counted::live, start + 7 + 3);

        w = v; // buffer for v's length 0: none
        EXPECT_EQ(w.data(), nullptr);
        EXPECT_EQ(Counted::live, start + 7);

        v.clear();
        EXPECT_EQ(Counted::live, start);

        v.push_back(Counted(9));
        Vector<Counted> copy(v);
        EXPECT_EQ(Counted::live, start + 2);
    }
    EXPECT_EQ(Counted::live, start);
}

// Vectors of 32-bit pairs start their slots at (1, 0); other types at their
// default value.
TEST(VectorSlots, EmptySlotValues)
{
    Vector<std::pair<int, int>> pairs;
    pairs.reserve(3);
    EXPECT_EQ(pairs.data()[0], std::make_pair(1, 0));
    EXPECT_EQ(pairs.data()[2], std::make_pair(1, 0));

    Vector<int*> pointers;
    pointers.reserve(3);
    EXPECT_EQ(pointers.data()[2], nullptr);
}

// Table of (start, index, num) → contents and log; run through remove and erase.
TEST(VectorRemove, RangesAndMessages)
{
    struct Case {
        std::vector<int> start;
        unsigned index;
        unsigned num;
        std::vector<int> after;
        std::string log;
    };
    // The index is checked before the count, so an index equal to the length is refused even when
    // num is 0, while a valid index with num 0 does nothing and logs nothing. In the wrapping row
    // 1 + UINT_MAX becomes 0, which a plain sum compared with the length would let through; the
    // log prints that count as -1.
    const std::vector<Case> cases = {
        {{}, 0, 0, {}, index_message(0, 0)},
        {{10, 20, 30}, 3, 0, {10, 20, 30}, index_message(3, 3)},
        {{10, 20, 30}, 7, 1, {10, 20, 30}, index_message(7, 3)},
        {{10, 20, 30}, 1, 3, {10, 20, 30}, format(COUNT_MESSAGE, 1, 3, 3)},
        // index + num wraps around 32 bits
        {{10, 20, 30}, 1, UINT_MAX, {10, 20, 30}, format(COUNT_MESSAGE, 1, -1, 3)},
        {{10, 20, 30}, 1, 1, {10, 30}, ""},
        {{10, 20, 30}, 0, 2, {30}, ""},
        {{10, 20, 30}, 2, 1, {10, 20}, ""},
        {{10, 20, 30}, 0, 3, {}, ""},
        {{10, 20, 30}, 1, 0, {10, 20, 30}, ""},
    };
    for (bool use_erase : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (use_erase ? "erase(" : "remove(") << c.index << ", " << c.num
                                            << ") on " << c.start.size() << " elements");
            Vector<int> v;
            for (int value : c.start)
                v.push_back(value);
            unsigned capacity = v.capacity();
            LogCapture log;
            if (use_erase)
                v.erase(c.index, c.num);
            else
                v.remove(c.index, c.num);
            std::string text = log.text();
            EXPECT_EQ(contents(v), c.after);
            EXPECT_EQ(v.capacity(), capacity);
            if (c.log.empty()) {
                EXPECT_EQ(text, "");
            } else {
                EXPECT_NE(text.find(c.log), std::string::npos) << text;
            }
        }
    }
}

// Both paths: room in the buffer (shift in place) and a full buffer (regrow).
TEST(VectorInsert, PositionsWithAndWithoutSpareRoom)
{
    struct Case {
        unsigned index;
        std::vector<int> after;
    };
    // An index equal to the length is valid here and appends, unlike in remove, where it is out of
    // range.
    const std::vector<Case> cases = {
        {0, {5, 10, 20, 30}},
        {1, {10, 5, 20, 30}},
        {2, {10, 20, 5, 30}},
        {3, {10, 20, 30, 5}},
    };
    for (unsigned spare : {0u, 4u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "insert at " << c.index << ", reserve " << 3 + spare);
            Vector<int> v;
            v.reserve(3 + spare);
            v.push_back(10);
            v.push_back(20);
            v.push_back(30);
            // Makes sure the row really takes the path it is meant for: reserve(3) gives exactly 3
            // slots, reserve(7) gives 7.
            ASSERT_EQ(v.capacity() > 3, spare > 0);
            v.insert(c.index, 5);
            EXPECT_EQ(contents(v), c.after);
        }
    }
}

TEST(VectorInsert, PastTheEndIsLoggedAndIgnored)
{
    Vector<int> v = make({10, 20, 30});
    LogCapture log;
    v.insert(4, 5);
    EXPECT_NE(log.text().find(index_message(4, 3)), std::string::npos);
    EXPECT_EQ(contents(v), (std::vector<int>{10, 20, 30}));
}

TEST(VectorRemoveValue, RemovesEveryEqualElement)
{
    struct Case {
        std::vector<int> start;
        int value;
        std::vector<int> after;
    };
    // Neighbouring equal values are the delicate case: a loop that steps on after each removal
    // would skip the second 1 in {2, 1, 1, 3}.
    const std::vector<Case> cases = {
        {{}, 1, {}},
        {{1, 2, 1, 3, 1}, 1, {2, 3}},
        {{1, 1, 1}, 1, {}},
        {{2, 3}, 1, {2, 3}},
        {{2, 1, 1, 3}, 1, {2, 3}},
    };
    for (const Case& c : cases) {
        Vector<int> v;
        for (int value : c.start)
            v.push_back(value);
        LogCapture log;
        v.remove_value(c.value);
        EXPECT_EQ(log.text(), "");
        EXPECT_EQ(contents(v), c.after) << "removing " << c.value << " from " << c.start.size() << " elements";
    }
}

TEST(VectorResize, GrowsWithValueAndShrinksKeepingSlots)
{
    Vector<int> v = make({1, 2});
    v.resize(5, 7);
    EXPECT_EQ(contents(v), (std::vector<int>{1, 2, 7, 7, 7}));
    unsigned capacity = v.capacity();
    v.resize(1, 0);
    EXPECT_EQ(contents(v), (std::vector<int>{1}));
    EXPECT_EQ(v.capacity(), capacity);
}

TEST(VectorAppend, CopiesOtherVectorIncludingItself)
{
    Vector<int> v = make({1, 2});
    v.append(make({3}));
    EXPECT_EQ(contents(v), (std::vector<int>{1, 2, 3}));
    // The buffer is full at 3, so appending the vector to itself regrows while it is also the
    // source. The number to copy has to be fixed beforehand, since the length rises during the
    // append.
    v += v;
    EXPECT_EQ(contents(v), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    v.append(Vector<int>());
    EXPECT_EQ(v.size(), 6u);
}

// Arguments that refer to an element of the same vector, across a regrow.
TEST(VectorAliasing, ArgumentsFromTheSameVector)
{
    Vector<int> v = make({1, 2, 3}); // capacity 3: full
    v.push_back(v[0]);
    EXPECT_EQ(contents(v), (std::vector<int>{1, 2, 3, 1}));

    // Shifting {1, 2, 3, 1} right leaves 2 in slot 2, where the argument pointed. The value has to
    // be taken before the shift, or 2 would be inserted instead of 3.
    v.insert(0, v[2]); // room left: shifted in place
    EXPECT_EQ(contents(v), (std::vector<int>{3, 1, 2, 3, 1}));

    // The argument is the first 1, in slot 1. If it were read again after slot 1 received the 2,
    // the last 1 would no longer match and would stay behind.
    v.remove_value(v[1]);
    EXPECT_EQ(contents(v), (std::vector<int>{3, 2, 3}));

    Vector<int> full = make({4, 5, 6});
    full.resize(5, full[2]);
    EXPECT_EQ(contents(full), (std::vector<int>{4, 5, 6, 6, 6}));
}

TEST(VectorCopy, ConstructionAndAssignment)
{
    Vector<int> big;
    big.reserve(100);
    big.push_back(1);
    big.push_back(2);

    Vector<int> copy(big);
    EXPECT_EQ(contents(copy), (std::vector<int>{1, 2}));
    EXPECT_EQ(copy.capacity(), 3u); // sized for the length, not the capacity
    EXPECT_NE(copy.data(), big.data());

    Vector<int> target = make({9, 9, 9, 9});
    target = big;
    EXPECT_EQ(contents(target), (std::vector<int>{1, 2}));
    target[0] = 5;
    EXPECT_EQ(big[0], 1);

    // Both names denote one object, so an assignment that released the old buffer before copying
    // would lose 5 and 2.
    Vector<int>& self = target;
    target = self;
    EXPECT_EQ(contents(target), (std::vector<int>{5, 2}));

    target = Vector<int>();
    EXPECT_EQ(target.size(), 0u);
    EXPECT_EQ(target.data(), nullptr);
}

TEST(VectorCopy, MoveLeavesSourceEmpty)
{
    Vector<int> source = make({1, 2});
    const int* buffer = source.data();
    Vector<int> moved(std::move(source));
    // A move hands over the buffer itself, so the address stays the same and no element is copied.
    EXPECT_EQ(moved.data(), buffer);
    EXPECT_EQ(source.size(), 0u);
    EXPECT_EQ(source.data(), nullptr);

    Vector<int> target = make({7});
    target = std::move(moved);
    EXPECT_EQ(contents(target), (std::vector<int>{1, 2}));
    EXPECT_EQ(moved.data(), nullptr);
}

// A bad index is logged; the reference stays inside the buffer's capacity or
// points elsewhere entirely, and writing through it spoils no element.
TEST(VectorIndex, OutOfRangeStaysInsideOwnMemory)
{
    struct Case {
        const char* name;
        unsigned reserve;
        std::vector<int> start;
        unsigned index;
    };
    // Reserve 0 with three appends gives a full buffer of 3, reserve 7 leaves four spare slots,
    // and an empty start with reserve 0 has no buffer at all.
    const std::vector<Case> cases = {
        {"empty, no buffer", 0, {}, 0},
        {"empty, no buffer, far index", 0, {}, 100000},
        {"empty with buffer", 3, {}, 0},
        {"full buffer", 0, {1, 2, 3}, 3},
        {"full buffer, far index", 0, {1, 2, 3}, 100000},
        {"spare room", 7, {1, 2, 3}, 3},
        {"spare room, far index", 7, {1, 2, 3}, 100000},
        {"negative index", 7, {1, 2, 3}, unsigned(-1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector<int> v;
        v.reserve(c.reserve);
        for (int value : c.start)
            v.push_back(value);

        LogCapture log;
        int& slot = v[c.index];
        slot = 99;
        std::string text = log.text();
        EXPECT_NE(text.find(index_message(int(c.index), int(c.start.size()))), std::string::npos) << text;

        auto address = reinterpret_cast<uintptr_t>(&slot);
        auto first = reinterpret_cast<uintptr_t>(v.data());
        // Only a slot between the buffer's start and the place an unchecked index would reach is
        // tested; it must then lie below the end of the capacity. A slot elsewhere is judged by
        // the unchanged contents alone.
        if (v.data() && address >= first && address <= first + c.index * sizeof(int)) {
            EXPECT_LT(address, first + v.capacity() * sizeof(int));
        }
        EXPECT_EQ(contents(v), c.start);

        const Vector<int>& constant = v;
        LogCapture const_log;
        // The 99 written through the bad reference must not come back: an out-of-range read gives
        // the empty value again.
        EXPECT_EQ(constant.at(c.index), 0);
        EXPECT_NE(const_log.text().find(index_message(int(c.index), int(c.start.size()))), std::string::npos);
    }
}

// Stale contents of spare slots are not handed out: a list of pointers that
// was emptied must not give back its old pointers.
TEST(VectorIndex, OutOfRangeYieldsEmptyValue)
{
    int a = 1, b = 2;
    Vector<int*> pointers;
    pointers.push_back(&a);
    pointers.push_back(&b);
    pointers.reset_length();
    {
        LogCapture log;
        EXPECT_EQ(pointers[0], nullptr);
    }

    Vector<std::pair<int, int>> pairs;
    LogCapture log;
    EXPECT_EQ(pairs[0], std::make_pair(1, 0));
    pairs.push_back({5, 5}); // capacity 1: full, the dummy answers
    pairs[1] = {8, 8};
    EXPECT_EQ(pairs[1], std::make_pair(1, 0));
    EXPECT_EQ(pairs[0], std::make_pair(5, 5));
}

TEST(VectorIndex, InRangeAccessIsSilent)
{
    Vector<int> v = make({4, 5, 6});
    LogCapture log;
    v.at(1) = 50;
    EXPECT_EQ(v[1], 50);
    EXPECT_EQ(&v.at(2), v.data() + 2);
    EXPECT_EQ(log.text(), "");
}

// A refused allocation or a throwing element copy leaves the vector as it
// was, and the half-built buffer is released.
TEST(VectorFailure, FailedGrowthLeavesVectorUnchanged)
{
    Vector<int> v = make({1, 2, 3});
    const int* buffer = v.data();
    EXPECT_THROW(v.reserve(0x3FFFFFF0u), std::bad_alloc); // allocator refuses
    // At 4 bytes each this is 0x100000004 bytes, which cut to 32 bits would be 4, a tiny buffer
    // passed off as a huge one. The request above still fits in 32 bits.
    EXPECT_THROW(v.reserve(0x40000001u), std::bad_alloc); // byte count overflows
    EXPECT_EQ(v.data(), buffer);
    EXPECT_EQ(contents(v), (std::vector<int>{1, 2, 3}));

    Vector<Fragile> f;
    f.push_back(Fragile(1));
    f.push_back(Fragile(2));
    f.push_back(Fragile(3)); // capacity 3: full
    const Fragile* fragile_buffer = f.data();

    struct Attempt {
        const char* name;
        void (*run)(Vector<Fragile>&);
    };
    const Attempt attempts[] = {
        {"reserve", [](Vector<Fragile>& x) { x.reserve(10); }},
        {"push_back", [](Vector<Fragile>& x) { x.push_back(Fragile(4)); }},
        {"insert", [](Vector<Fragile>& x) { x.insert(1, Fragile(4)); }},
    };
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        // One assignment succeeds and the second throws, so each attempt fails with its new buffer
        // partly filled.
        Fragile::assignments_left = 1;
        EXPECT_THROW(attempt.run(f), std::runtime_error);
        // Put back before the checks so that no later assignment can hit zero.
        Fragile::assignments_left = INT_MAX;
        EXPECT_EQ(f.data(), fragile_buffer);
        ASSERT_EQ(f.size(), 3u);
        EXPECT_EQ(f[0].value, 1);
        EXPECT_EQ(f[2].value, 3);
    }

    Vector<Fragile> target;
    target.push_back(Fragile(7));
    Fragile::assignments_left = 1;
    // Assignment must build the copy of f completely before giving up the old buffer; otherwise
    // the 7 would be lost when the second element throws.
    EXPECT_THROW(target = f, std::runtime_error);
    Fragile::assignments_left = INT_MAX;
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(target[0].value, 7);
}
