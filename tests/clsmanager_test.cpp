/*
 * Checks a pooled allocator and what is built on it: size classes, block and chunk reuse,
 * per-class counters, the tag byte in front of a block, string helpers, the Lua allocation
 * callback, global operator new and record pools. The usual path through a test is to copy the
 * class counters and pool statistics, run the operation, copy them again, release the blocks and
 * compare the copies at the end, because the assertions may allocate too. Expected byte changes
 * are whole pool blocks, tag included, not the sizes asked for. Tests that damage a block or have
 * a release refused put things right afterwards, since later tests use the same pools. The check
 * of the pool registry runs in a child process, because it needs a registry that no other test has
 * touched.
 */
#include "memory/clsmanager.h"

#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "support/test_environment.h"

// The whole binary shares the allocator, so every test works with the change
// of a counter across its own operations. With the global operator new in
// place, gtest and the containers allocate Unmanaged memory too: snapshots are
// taken with nothing allocating between them and the operation under test.

namespace {

FF_ALLOCATOR& manager()
{
    return FF_ALLOCATOR::instance();
}

// The size is the caller's, without the tag byte. The file and line handed on are those of this
// helper, the same for all its callers. The block has to be released with the tag it was stored
// under, or the release is refused.
void* allocate(unsigned size, uint8_t tag)
{
    return manager().allocate(size, tag, __FILE__, __LINE__);
}

// A copy by value, so later allocations do not change a snapshot already taken. The defaulted
// comparison covers all four fields, max included, so tests whose operation may raise the peak
// compare single fields instead.
struct ClassCounters {
    int bytes;
    int allocs;
    int max;
    int instances;
    bool operator==(const ClassCounters&) const = default;
};

// gtest finds this by argument-dependent lookup when a comparison fails, so it has to stay in the
// namespace of ClassCounters; otherwise the failure would show raw bytes.
void PrintTo(const ClassCounters& c, std::ostream* os)
{
    *os << "{bytes " << c.bytes << ", allocs " << c.allocs << ", max " << c.max << ", instances "
        << c.instances << "}";
}

ClassCounters counters(unsigned tag)
{
    // A reference to the live counters: the values are copied out at once, in the order the fields
    // of ClassCounters are declared.
    const MemoryClassInfo& c = memory_class(tag);
    return {c.bytes, c.allocs, c.max, c.instances};
}

// The row numbers below are positions in the size table checked by the first test: index 5 holds
// 256, index 9 holds 16384 and index 11 is the row of exact-size blocks. A class added or removed
// shifts them.
constexpr unsigned POOL_ROWS = PoolStatistics::ROWS;
constexpr unsigned ROW_256 = 5;
constexpr unsigned ROW_16384 = 9;
constexpr unsigned ROW_EXACT = 11;

// Comparing the whole array shows a block counted in the wrong row as well as one not counted at
// all.
std::array<unsigned, POOL_ROWS> in_use_of(const PoolStatistics& stats)
{
    std::array<unsigned, POOL_ROWS> rows{};
    for (unsigned i = 0; i < POOL_ROWS; i++)
        rows[i] = stats.row(i).in_use;
    return rows;
}

// The tag sits in the byte right before the caller's pointer. A reference is returned so that
// tests can overwrite it as well as read it. The block must not be null.
uint8_t& tag_byte(void* block)
{
    return static_cast<uint8_t*>(block)[-1];
}

// Builds the complete log line, prefix and newline included, because the tests compare the
// captured text exactly. The format must hold one %p and nothing else to fill in. The address
// printed for a block is that of its tag byte, one below the caller's pointer.
std::string bug_line(const char* format, const void* address)
{
    char text[256];
    snprintf(text, sizeof text, format, address);
    return std::string("[ BUG ] MSG: ") + text + "\n";
}

bool aligned(const void* p, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}

// ---------------------------------------------------------------------------
// Size classes

TEST(PoolSizeClasses, TableHasTheFixedClassesAndNoOthers)
{
    // The last row has block size 0 because its blocks have no common size; each has a chunk to
    // itself.
    const unsigned sizes[POOL_ROWS] = {8, 16, 32, 64, 128, 256, 512, 1024, 4096, 16384, 65536, 0};
    const unsigned per_chunk[POOL_ROWS] = {1024, 1024, 4096, 1024, 256, 64, 16, 8, 8, 4, 4, 1};
    PoolStatistics stats(true);
    for (unsigned i = 0; i < POOL_ROWS; i++) {
        EXPECT_EQ(stats.row(i).block_size, sizes[i]) << "row " << i;
        EXPECT_EQ(stats.row(i).blocks_per_chunk, per_chunk[i]) << "row " << i;
    }
}

// The manager asks the pools for size + 1 (the tag byte); the block keeps
// block size - 1 usable bytes, and strings take their capacity from that.
TEST(PoolSizeClasses, RequestGoesToTheFirstClassLargeEnough)
{
    struct Case {
        unsigned size; // caller's size; the pools see size + 1
        unsigned row;
        unsigned usable;
    };
    // The cases sit on both sides of the class borders. 1023 becomes 1024 with the tag and just
    // fits row 7, leaving 1023 usable bytes; 1024 becomes 1025 and moves to the 4096-byte row with
    // 4095 usable.
    const Case cases[] = {
        {1, 0, 7},
        {7, 0, 7}, // pool request 8
        {8, 1, 15}, // 9
        {15, 1, 15},
        {16, 2, 31},
        {1023, 7, 1023},
        {1024, 8, 4095}, // 1025
        {2047, 8, 4095}, // no 2048 class
        {4095, 8, 4095},
        {4096, 9, 16383},
        {8191, 9, 16383}, // no 8192 class
        {16384, 10, 65535},
        {32767, 10, 65535}, // no 32768 class
        {65535, 10, 65535}, // 65536
        {65536, 11, 65536}, // 65537: exact size, reported exactly
        {100000, 11, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size);
        ClassCounters before = counters(MC_ALLOCATED_STRING);
        PoolStatistics stats_before(true);
        void* block = allocate(c.size, MC_ALLOCATED_STRING);
        // Has to be read while the block is held; after the release there is no valid tag or size
        // to ask about.
        unsigned usable = manager().block_size(block);
        PoolStatistics stats_after(true);
        ClassCounters after = counters(MC_ALLOCATED_STRING);
        manager().deallocate(block, MC_ALLOCATED_STRING);

        EXPECT_EQ(usable, c.usable);
        // The class is charged for the whole pool block, tag byte included: a request of 8 has 15
        // usable bytes and adds 16.
        EXPECT_EQ(after.bytes - before.bytes, int(c.usable + 1));
        // One more block in the expected row and no change in the other eleven.
        std::array<unsigned, POOL_ROWS> expected = in_use_of(stats_before);
        expected[c.row]++;
        EXPECT_EQ(in_use_of(stats_after), expected);
    }
}

// ---------------------------------------------------------------------------
// Block pools

TEST(BlockPools, ReleasedBlocksAreReusedLastInFirstOut)
{
    // 3000 bytes and the tag fall in the 4096-byte class. a is released first and b on top of it,
    // so b has to come back first. Nothing else may use this class in between.
    void* a = allocate(3000, MC_ALLOCATED_STRING);
    void* b = allocate(3000, MC_ALLOCATED_STRING);
    manager().deallocate(a, MC_ALLOCATED_STRING);
    manager().deallocate(b, MC_ALLOCATED_STRING);
    void* first = allocate(3000, MC_ALLOCATED_STRING);
    void* second = allocate(3000, MC_ALLOCATED_STRING);
    EXPECT_EQ(first, b);
    EXPECT_EQ(second, a);
    manager().deallocate(first, MC_ALLOCATED_STRING);
    manager().deallocate(second, MC_ALLOCATED_STRING);
}

// 16384-byte class, 4 blocks per chunk. Earlier tests may have left free
// blocks in it, so they are taken first; then a fresh chunk serves exactly 4.
TEST(BlockPools, ChunkIsAddedOnlyWhenTheFreeListRunsOutAndNeverGivenBack)
{
    // 10001 bytes with the tag: too large for the 4096-byte class, so the 16384-byte class serves
    // it.
    const unsigned size = 10000;
    PoolStatistics start(true);
    const PoolStatisticsRow& s0 = start.row(ROW_16384);
    ASSERT_EQ(s0.blocks_per_chunk, 4u);
    std::vector<void*> held;
    // Space is reserved up front so that push_back does not allocate while chunks are being
    // counted. The test stores free_blocks + 5 pointers, within the reserve.
    held.reserve(s0.free_blocks + 9);

    // Uses up what earlier tests left. The chunk count must not move here, since each request can
    // be met from the free list.
    for (unsigned i = 0; i < s0.free_blocks; i++)
        held.push_back(allocate(size, MC_ALLOCATED_STRING));
    PoolStatistics drained(true);
    // The free list is empty now, so this request adds a chunk of 4, takes one block and leaves 3
    // free.
    held.push_back(allocate(size, MC_ALLOCATED_STRING));
    PoolStatistics one_more(true);
    // Takes the remaining 3 blocks of the new chunk; no further chunk may appear.
    for (int i = 0; i < 3; i++)
        held.push_back(allocate(size, MC_ALLOCATED_STRING));
    PoolStatistics chunk_full(true);
    // The fifth block beyond the old free ones needs a second new chunk.
    held.push_back(allocate(size, MC_ALLOCATED_STRING));
    PoolStatistics next_chunk(true);
    for (void* block : held)
        manager().deallocate(block, MC_ALLOCATED_STRING);
    PoolStatistics released(true);

    EXPECT_EQ(drained.row(ROW_16384).chunks, s0.chunks);
    EXPECT_EQ(drained.row(ROW_16384).free_blocks, 0u);
    EXPECT_EQ(one_more.row(ROW_16384).chunks, s0.chunks + 1);
    EXPECT_EQ(one_more.row(ROW_16384).free_blocks, 3u);
    EXPECT_EQ(chunk_full.row(ROW_16384).chunks, s0.chunks + 1);
    EXPECT_EQ(chunk_full.row(ROW_16384).free_blocks, 0u);
    EXPECT_EQ(next_chunk.row(ROW_16384).chunks, s0.chunks + 2);

    const PoolStatisticsRow& end = released.row(ROW_16384);
    EXPECT_EQ(end.chunks, s0.chunks + 2);
    EXPECT_EQ(end.chunk_bytes, next_chunk.row(ROW_16384).chunk_bytes);
    // Two chunks of 4 were added and none of their blocks is held any more: the 5 blocks taken
    // from them came back and 3 of the second chunk were never used, 8 in all.
    EXPECT_EQ(end.free_blocks, s0.free_blocks + 8);
    EXPECT_EQ(end.in_use, s0.in_use);
    // The free list and the in-use counter are kept apart; they must agree.
    EXPECT_EQ(end.blocks_in_use, end.in_use);
}

// Requests beyond 65535 bytes get a chunk each, and the chunk goes away with its block, unlike in
// the fixed classes, which keep theirs. That is why chunks and chunk_bytes must return to their
// starting values.
TEST(BlockPools, ExactSizeBlocksGiveTheirChunksBack)
{
    // Three, released middle first, so a chunk is unlinked from inside the list.
    PoolStatistics start(true);
    void* blocks[3];
    for (void*& block : blocks)
        block = allocate(70000, MC_ALLOCATED_STRING);
    PoolStatistics held(true);
    manager().deallocate(blocks[1], MC_ALLOCATED_STRING);
    PoolStatistics one_released(true);
    manager().deallocate(blocks[2], MC_ALLOCATED_STRING);
    manager().deallocate(blocks[0], MC_ALLOCATED_STRING);
    PoolStatistics released(true);

    const PoolStatisticsRow& s0 = start.row(ROW_EXACT);
    EXPECT_EQ(held.row(ROW_EXACT).chunks, s0.chunks + 3);
    EXPECT_EQ(held.row(ROW_EXACT).in_use, s0.in_use + 3);
    EXPECT_EQ(one_released.row(ROW_EXACT).chunks, s0.chunks + 2);
    EXPECT_EQ(released.row(ROW_EXACT).chunks, s0.chunks);
    EXPECT_EQ(released.row(ROW_EXACT).chunk_bytes, s0.chunk_bytes);
    EXPECT_EQ(released.row(ROW_EXACT).in_use, s0.in_use);
    // An absolute 0, not a difference: a released exact-size block leaves with its chunk and does
    // not enter a free list.
    EXPECT_EQ(released.row(ROW_EXACT).free_blocks, 0u);
}

TEST(BlockPools, BlocksHeldTogetherAreAlignedAndDoNotOverlap)
{
    std::vector<unsigned> sizes;
    // Each size up to 300, then steps of 37 up to about 4200, then steps of 1009: dense where the
    // classes are narrow, sparse where they are wide.
    for (unsigned size = 1; size <= 70000; size += size < 300 ? 1 : size < 4200 ? 37 : 1009)
        sizes.push_back(size);
    // The border of the largest fixed class: 65535 and the tag make 65536, which still fits; 65536
    // is the first size to get a chunk of its own.
    for (unsigned size : {65534u, 65535u, 65536u, 65537u})
        sizes.push_back(size);

    std::vector<void*> blocks;
    blocks.reserve(sizes.size());
    for (unsigned size : sizes) {
        void* block = allocate(size, MC_ALLOCATED_STRING);
        // It is the caller's pointer that must be a multiple of 16, not the tag byte before it, so
        // the space in front of a block has to be sized for that.
        EXPECT_TRUE(aligned(block, 16)) << "size " << size << " at " << block;
        EXPECT_GE(manager().block_size(block), size);
        blocks.push_back(block);
    }
    // Fill every block whole, then check each still holds its own byte.
    for (size_t i = 0; i < blocks.size(); i++)
        memset(blocks[i], int(i & 0xFF), manager().block_size(blocks[i]));
    // The two ends of a block are enough to show a neighbour's fill crossing either border. The
    // fill is the low byte of the index, so blocks 0 and 256 carry the same value.
    for (size_t i = 0; i < blocks.size(); i++) {
        const auto* bytes = static_cast<const unsigned char*>(blocks[i]);
        unsigned n = manager().block_size(blocks[i]);
        EXPECT_TRUE(bytes[0] == (i & 0xFF) && bytes[n - 1] == (i & 0xFF)) << "block of size " << sizes[i];
    }
    for (void* block : blocks)
        manager().deallocate(block, MC_ALLOCATED_STRING);
}

// ---------------------------------------------------------------------------
// Class counters

TEST(AllocatorCounters, VariableSizeClassCountsBlocksAndBytes)
{
    ClassCounters before = counters(MC_ALLOCATED_STRING);
    void* block = allocate(100, MC_ALLOCATED_STRING); // 128-byte class
    ClassCounters held = counters(MC_ALLOCATED_STRING);
    manager().deallocate(block, MC_ALLOCATED_STRING);
    ClassCounters released = counters(MC_ALLOCATED_STRING);

    EXPECT_EQ(held.bytes, before.bytes + 128);
    EXPECT_EQ(held.allocs, before.allocs + 1);
    // Not an exact value, because an earlier test may have left a higher peak than the present
    // count.
    EXPECT_GE(held.max, held.allocs);
    EXPECT_EQ(released.bytes, before.bytes);
    EXPECT_EQ(released.allocs, before.allocs);
    // A release lowers bytes and allocs but leaves the peak where it was.
    EXPECT_EQ(released.max, held.max);
}

TEST(AllocatorCounters, MaxFollowsTheHighestLiveCount)
{
    ClassCounters before = counters(MC_ALLOCATED_STRING);
    // Enough blocks to pass the recorded peak by exactly one, whatever ran before. With max 10 and
    // 7 live, 4 blocks are taken and the count reaches 11.
    const int needed = before.max - before.allocs + 1;
    std::vector<void*> held;
    held.reserve(size_t(needed));
    for (int i = 0; i < needed; i++)
        held.push_back(allocate(20, MC_ALLOCATED_STRING));
    ClassCounters peak = counters(MC_ALLOCATED_STRING);
    for (void* block : held)
        manager().deallocate(block, MC_ALLOCATED_STRING);
    ClassCounters after = counters(MC_ALLOCATED_STRING);

    EXPECT_EQ(peak.max, before.max + 1);
    EXPECT_EQ(after.max, before.max + 1);
    EXPECT_EQ(after.allocs, before.allocs);
}

TEST(AllocatorCounters, RecordClassBlocksCountBytesButNotAllocs)
{
    // Record classes are counted by their constructors, not by allocate.
    ClassCounters before = counters(MC_SHOP_DATA);
    void* block = allocate(40, MC_SHOP_DATA);
    ClassCounters held = counters(MC_SHOP_DATA);
    manager().deallocate(block, MC_SHOP_DATA);
    ClassCounters released = counters(MC_SHOP_DATA);

    // 40 bytes and the tag need 41, so the 64-byte class is charged.
    EXPECT_EQ(held.bytes, before.bytes + 64);
    EXPECT_EQ(held.allocs, before.allocs);
    // The full comparison holds here because neither allocs nor max was touched; with the bytes
    // given back, nothing differs.
    EXPECT_EQ(released, before);
}

TEST(AllocatorCounters, ZeroSizeGivesNullAndChangesNothing)
{
    ClassCounters before = counters(MC_ALLOCATED_STRING);
    PoolStatistics stats_before(true);
    void* block = allocate(0, MC_ALLOCATED_STRING);
    PoolStatistics stats_after(true);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(counters(MC_ALLOCATED_STRING), before);
    EXPECT_EQ(in_use_of(stats_after), in_use_of(stats_before));
    // Null has no header to read, so it must be answered before any look in front of the pointer.
    EXPECT_EQ(manager().block_size(nullptr), 0u);
    manager().deallocate(nullptr, MC_ALLOCATED_STRING); // ignored
}

TEST(AllocatorCounters, UnknownTagIsStoredAndCountedAsUnmanaged)
{
    for (uint8_t tag : {uint8_t(39), uint8_t(200), uint8_t(255)}) {
        SCOPED_TRACE(testing::Message() << "tag " << int(tag));
        // Created before the first snapshot: if it allocates through the global operator new, that
        // memory counts in MC_UNMANAGED, the class measured here.
        LogCapture log;
        ClassCounters before = counters(MC_UNMANAGED);
        void* block = allocate(10, tag);
        ClassCounters held = counters(MC_UNMANAGED);
        uint8_t stored = tag_byte(block);
        // Released as MC_UNMANAGED, not under the tag asked for, because the replacement is what
        // was stored in the block; the tag asked for would not match it.
        manager().deallocate(block, MC_UNMANAGED);
        ClassCounters released = counters(MC_UNMANAGED);

        EXPECT_EQ(held.bytes, before.bytes + 16);
        EXPECT_EQ(held.allocs, before.allocs + 1);
        EXPECT_EQ(stored, MC_UNMANAGED);
        EXPECT_EQ(released.bytes, before.bytes);
        EXPECT_EQ(released.allocs, before.allocs);
        // Replacing an unknown tag is silent; the log is used for faults found on release.
        EXPECT_EQ(log.text(), "");
    }
}

// inc_object_count returns the new live count and keeps it in allocs, the same field that counts
// blocks for the variable-size classes. The loop climbs to one above the old peak, so the last
// value returned must equal the new max. Counting objects does not touch bytes.
TEST(AllocatorCounters, ObjectCountRaisesMaxOnlyAboveThePeak)
{
    ClassCounters before = counters(MC_DUEL);
    const int climb = before.max - before.allocs + 1;
    int last = 0;
    for (int i = 0; i < climb; i++)
        last = manager().inc_object_count(MC_DUEL);
    EXPECT_EQ(last, before.max + 1);
    EXPECT_EQ(counters(MC_DUEL).max, before.max + 1);

    for (int i = 0; i < climb; i++)
        manager().dec_object_count(MC_DUEL);
    ClassCounters after = counters(MC_DUEL);
    EXPECT_EQ(after.allocs, before.allocs);
    EXPECT_EQ(after.max, before.max + 1);
    EXPECT_EQ(after.bytes, before.bytes);
}

// Murders, affects and quests live in Unmanaged memory but are counted in
// their own classes; the report must not count them twice.
TEST(AllocatorCounters, RefreshTakesRecordMemoryOutOfUnmanaged)
{
    struct Row {
        uint8_t tag;
        unsigned size;
        int count;
    };
    const Row rows[] = {{MC_MURDER_DATA, 24, 1}, {MC_AFFECT, 32, 3}, {MC_QUEST_DATA, 40, 2}, {MC_BATTLE, 100, 2}};
    // Puts back the object sizes and counts on leaving the test, by whichever way it is left,
    // since both belong to the shared class table. The 4 here, in saved and in the loops must
    // match the number of rows.
    struct Restore {
        const Row* rows;
        unsigned saved[4];
        ~Restore()
        {
            for (int i = 0; i < 4; i++) {
                memory_class(rows[i].tag).object_size = saved[i];
                for (int n = 0; n < rows[i].count; n++)
                    FF_ALLOCATOR::instance().dec_object_count(rows[i].tag);
            }
        }
    } restore{rows, {}};
    for (int i = 0; i < 4; i++) {
        restore.saved[i] = memory_class(rows[i].tag).object_size;
        // Made-up sizes replace the real ones, so that the products expected below do not depend
        // on the layout of the actual records.
        memory_class(rows[i].tag).object_size = rows[i].size;
        for (int n = 0; n < rows[i].count; n++)
            manager().inc_object_count(rows[i].tag);
    }

    // Fills the reported field of the classes from their counters. It does not follow later
    // changes, so the test reads the results straight afterwards.
    manager().refresh_class_memory();
    auto reported = [](uint8_t tag) { return memory_class(tag).reported; };
    const int murders = reported(MC_MURDER_DATA);
    const int affects = reported(MC_AFFECT);
    const int quests = reported(MC_QUEST_DATA);
    const int unmanaged = reported(MC_UNMANAGED);
    // Read before the first assertion: an allocation through the global operator new would change
    // bytes, while reported keeps the value of the refresh.
    const int unmanaged_bytes = memory_class(MC_UNMANAGED).bytes;

    EXPECT_EQ(murders, 24 * memory_class(MC_MURDER_DATA).allocs);
    EXPECT_EQ(affects, 32 * memory_class(MC_AFFECT).allocs);
    EXPECT_EQ(quests, 40 * memory_class(MC_QUEST_DATA).allocs);
    EXPECT_EQ(reported(MC_BATTLE), 100 * memory_class(MC_BATTLE).allocs);
    // With no such records live before, 24 * 1 + 40 * 2 + 32 * 3 = 200 bytes come off. MC_BATTLE
    // is reported from its object size too, but is not taken out of Unmanaged.
    EXPECT_EQ(unmanaged, unmanaged_bytes - murders - quests - affects);
    EXPECT_EQ(reported(MC_LUA), memory_class(MC_LUA).bytes);
    EXPECT_EQ(reported(MC_ALLOCATED_STRING), memory_class(MC_ALLOCATED_STRING).bytes);
}

// ---------------------------------------------------------------------------
// Tag checks on release

TEST(AllocatorTagChecks, WrongOrDamagedTagIsLoggedAndNothingIsFreed)
{
    struct Case {
        uint8_t tag;
        int stored; // written over the tag byte, or -1 to keep it
        uint8_t expected;
        const char* message;
    };
    // In the first two cases the stored tag is a real class but not the one the caller names. In
    // the last two it is no class at all; it differs from the expected tag as well, yet the
    // message about corruption is the one logged, so that check comes first.
    const Case cases[] = {
        {MC_ALLOCATED_STRING, -1, MC_STRING, "Pointer %p points to the object of bad type"},
        {MC_LUA, -1, MC_UNMANAGED, "Pointer %p points to the object of bad type"},
        {MC_ALLOCATED_STRING, 39, MC_ALLOCATED_STRING, "Trying to deallocate corrupted block %p"},
        {MC_ALLOCATED_STRING, 0xFF, 39, "Trying to deallocate corrupted block %p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << int(c.tag) << " stored " << c.stored);
        void* block = allocate(50, c.tag);
        if (c.stored >= 0)
            tag_byte(block) = uint8_t(c.stored);
        LogCapture log;
        ClassCounters owner_before = counters(c.tag);
        ClassCounters expected_before = counters(c.expected);
        PoolStatistics stats_before(true);
        // The refused release: one log line and no change in the counters of either class or in
        // the pools.
        manager().deallocate(block, c.expected);
        PoolStatistics stats_after(true);
        ClassCounters owner_after = counters(c.tag);
        ClassCounters expected_after = counters(c.expected);
        std::string logged = log.text();

        EXPECT_EQ(logged, bug_line(c.message, static_cast<char*>(block) - 1));
        EXPECT_EQ(owner_after, owner_before);
        EXPECT_EQ(expected_after, expected_before);
        EXPECT_EQ(in_use_of(stats_after), in_use_of(stats_before));

        // The block is still held, since the release was refused. With its own tag back in place
        // it can be released properly and does not stay behind for later tests.
        tag_byte(block) = c.tag;
        manager().deallocate(block, c.tag);
    }
}

TEST(AllocatorTagChecks, SecondReleaseIsLoggedAndLeaks)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a released block is poisoned: ASan reports the second release itself";
#endif
    void* block = allocate(200, MC_ALLOCATED_STRING); // 256-byte class
    manager().deallocate(block, MC_ALLOCATED_STRING);
    LogCapture log;
    ClassCounters before = counters(MC_ALLOCATED_STRING);
    PoolStatistics stats_before(true);
    // The first release must have left something other than a class in the tag byte, since this
    // one is reported as a corrupted block, not as one of a bad type.
    manager().deallocate(block, MC_ALLOCATED_STRING);
    PoolStatistics stats_after(true);
    ClassCounters after = counters(MC_ALLOCATED_STRING);
    // Had the block entered the free list twice, it would be handed out twice.
    void* first = allocate(200, MC_ALLOCATED_STRING);
    void* second = allocate(200, MC_ALLOCATED_STRING);
    std::string logged = log.text();

    EXPECT_EQ(logged, bug_line("Trying to deallocate corrupted block %p", static_cast<char*>(block) - 1));
    EXPECT_EQ(after, before);
    EXPECT_EQ(stats_after.row(ROW_256).free_blocks, stats_before.row(ROW_256).free_blocks);
    // The first allocation may well return the released block again; the second must not.
    EXPECT_NE(first, second);
    manager().deallocate(first, MC_ALLOCATED_STRING);
    manager().deallocate(second, MC_ALLOCATED_STRING);
}

TEST(AllocatorDeathTest, DamagedSlotHeaderIsFatal)
{
    // The memset below starts 16 bytes before the block and writes 15, so the tag byte stays whole
    // and it is the header check, not the tag check, that has to stop the program.
    void* block = allocate(24, MC_ALLOCATED_STRING);
    // Everything of the slot header in front of the tag byte.
    auto damage = [block] { memset(static_cast<char*>(block) - 16, 0x5A, 15); };
    LogCapture log;
    // The statement runs in a child process, so the damage is done to the child's copy of the
    // block. The parent's block keeps its header and can be released at the end.
    EXPECT_DEATH(
        {
            damage();
            manager().deallocate(block, MC_ALLOCATED_STRING);
        },
        "");
    // Asking for the size relies on the same header, so it has to stop in the same way as a
    // release.
    EXPECT_DEATH(
        {
            damage();
            (void)manager().block_size(block);
        },
        "");
    // One line from each child, both read here in the parent.
    EXPECT_EQ(log.text(), bug_line("Memory pool: damaged block header at %p", static_cast<char*>(block) - 1) +
                              bug_line("Memory pool: damaged block header at %p", static_cast<char*>(block) - 1));
    manager().deallocate(block, MC_ALLOCATED_STRING);
}

TEST(AllocatorFailures, OversizedRequestRaisesBadAllocation)
{
    ClassCounters before = counters(MC_ALLOCATED_STRING);
    try {
        // Adding the tag byte to UINT_MAX would wrap to 0 in unsigned arithmetic, so the request
        // has to be refused rather than served as a tiny one.
        allocate(UINT_MAX, MC_ALLOCATED_STRING);
        ADD_FAILURE() << "no exception";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
    // Max is compared too: a request that fails must not be counted even for a moment.
    EXPECT_EQ(counters(MC_ALLOCATED_STRING), before);
}

// ---------------------------------------------------------------------------
// Plain strings

TEST(AllocatorStrings, EmptyTextsShareOneNeverFreedString)
{
    ClassCounters before = counters(MC_ALLOCATED_STRING);
    char* from_null = dup_string(nullptr);
    char* from_empty = dup_string("");
    char* zero = alloc_string(0);
    // Releasing the shared string hands it back instead of null, so a pointer assigned from
    // release_string still points to valid empty text. For an allocated string the result is null.
    char* released = release_string(zero);
    ClassCounters after = counters(MC_ALLOCATED_STRING);

    EXPECT_EQ(from_null, shared_empty_string());
    EXPECT_EQ(from_empty, shared_empty_string());
    EXPECT_EQ(zero, shared_empty_string());
    EXPECT_EQ(released, shared_empty_string());
    EXPECT_STREQ(shared_empty_string(), "");
    EXPECT_EQ(after, before);
}

TEST(AllocatorStrings, CopiesAreAllocatedStringsUntilReleased)
{
    const char* text = "Привет, мир"; // 11 cp1251 bytes: a 16-byte class block
    // Guards the byte counts below against a change of source encoding: in UTF-8 the nine Cyrillic
    // letters take two bytes each and the text would be 20 bytes long.
    ASSERT_EQ(strlen(text), 11u);
    ClassCounters before = counters(MC_ALLOCATED_STRING);
    char* copy = dup_string(text);
    char* buffer = alloc_string(40);
    ClassCounters held = counters(MC_ALLOCATED_STRING);
    memset(buffer, 'x', 40);

    EXPECT_NE(copy, text);
    EXPECT_STREQ(copy, text);
    EXPECT_EQ(tag_byte(copy), MC_ALLOCATED_STRING);
    EXPECT_GE(manager().block_size(buffer), 40u);
    EXPECT_EQ(held.allocs, before.allocs + 2);
    // 11 characters, the terminator and the tag make 13 bytes, a 16-byte block; the buffer for 40
    // goes to the 64-byte class.
    EXPECT_EQ(held.bytes, before.bytes + 16 + 64);

    EXPECT_EQ(release_string(copy), nullptr);
    EXPECT_EQ(release_string(buffer), nullptr);
    EXPECT_EQ(counters(MC_ALLOCATED_STRING).allocs, before.allocs);
    EXPECT_EQ(counters(MC_ALLOCATED_STRING).bytes, before.bytes);
}

// ---------------------------------------------------------------------------
// Lua allocation function

TEST(LuaAlloc, ZeroSizeReleasesOrDoesNothing)
{
    ClassCounters before = counters(MC_LUA);
    EXPECT_EQ(lua_alloc(nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(lua_alloc(nullptr, nullptr, 5, 0), nullptr); // Lua passes a type code as old size
    EXPECT_EQ(counters(MC_LUA), before);

    // A null block with a new size is Lua's way to ask for memory. 24 bytes and the tag make 25,
    // so the 32-byte class is charged.
    void* block = lua_alloc(nullptr, nullptr, 0, 24);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(tag_byte(block), MC_LUA);
    EXPECT_EQ(counters(MC_LUA).allocs, before.allocs + 1);
    EXPECT_EQ(counters(MC_LUA).bytes, before.bytes + 32);
    EXPECT_EQ(lua_alloc(nullptr, block, 24, 0), nullptr);
    EXPECT_EQ(counters(MC_LUA).allocs, before.allocs);
    EXPECT_EQ(counters(MC_LUA).bytes, before.bytes);
}

// The new block is planted first: its class's last released block, filled
// with 0xEE, is what the next allocation returns. Bytes past the copied
// length must still be 0xEE.
TEST(LuaAlloc, ResizeCopiesTheSmallerSizeOnly)
{
    // old_size is what lua_alloc is told, not what the block was made with: the old block always
    // has 60 bytes filled with 0x11, so copying too much shows up as extra 0x11 bytes.
    struct Case {
        size_t old_size;
        size_t new_size;
        size_t copied;
    };
    const Case cases[] = {
        {4, 40, 4},   // grow: only the old size, though the old block holds more
        {60, 20, 20}, // shrink: only the new size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.old_size << " -> " << c.new_size);
        void* old_block = lua_alloc(nullptr, nullptr, 0, 60);
        memset(old_block, 0x11, 60);
        // Made while the old block is held, so the two cannot be the same memory, even for 40
        // bytes, which share the 64-byte class with the old 60.
        void* planted = lua_alloc(nullptr, nullptr, 0, c.new_size);
        memset(planted, 0xEE, manager().block_size(planted));
        lua_alloc(nullptr, planted, c.new_size, 0);
        ClassCounters before = counters(MC_LUA);

        void* fresh = lua_alloc(nullptr, old_block, c.old_size, c.new_size);
        ClassCounters after = counters(MC_LUA);
        // The byte checks below mean something only if the planted block really came back, so the
        // test stops here if it did not.
        ASSERT_EQ(fresh, planted);
        const auto* bytes = static_cast<const unsigned char*>(fresh);
        const size_t usable = manager().block_size(fresh);
        size_t copied = 0;
        // The length of the leading run of 0x11 is the number of bytes copied; the planted 0xEE
        // ends it.
        while (copied < usable && bytes[copied] == 0x11)
            copied++;
        EXPECT_EQ(copied, c.copied);
        EXPECT_EQ(bytes[usable - 1], 0xEE);
        // The old block was released: one block more, one less.
        EXPECT_EQ(after.allocs, before.allocs);
        lua_alloc(nullptr, fresh, c.new_size, 0);
    }
}

// Lua assumes a shrink cannot fail and must never see a C++ exception. A
// request too large for the allocator stands in for the system refusing.
TEST(LuaAlloc, FailedRequestNeverThrows)
{
    void* block = lua_alloc(nullptr, nullptr, 0, 16);
    // Taken with the block already held, so the three refused requests must leave all four
    // counters as they are.
    ClassCounters before = counters(MC_LUA);
    const size_t huge = size_t(UINT_MAX);
    EXPECT_EQ(lua_alloc(nullptr, nullptr, 0, huge), nullptr);
    EXPECT_EQ(lua_alloc(nullptr, block, 16, huge), nullptr);      // failed grow: old block kept
    // What makes this a shrink is the claimed old size being above the new one; the block itself
    // has 16 bytes. The sum needs a 64-bit size_t, since in 32 bits it would wrap to 7 and turn
    // the call into a grow.
    EXPECT_EQ(lua_alloc(nullptr, block, huge + 8, huge), block); // failed shrink: old block returned
    EXPECT_EQ(counters(MC_LUA), before);
    EXPECT_EQ(tag_byte(block), MC_LUA);
    lua_alloc(nullptr, block, 16, 0);
}

TEST(LuaAlloc, LuaStateReturnsAllItsMemoryOnClose)
{
    ClassCounters before = counters(MC_LUA);
    lua_State* L = lua_newstate(lua_alloc, nullptr);
    ASSERT_NE(L, nullptr);

    const char* chunk = "local t = {} "
                        "for i = 1, 200 do t[i] = 'item' .. i end "
                        "local n = 0 "
                        "for i = 1, #t do n = n + #t[i] end "
                        "return n";
    ASSERT_EQ(luaL_loadstring(L, chunk), LUA_OK);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK) << lua_tostring(L, -1);
    // Each of the 200 strings has the 4 letters of "item" and its number: 9 numbers of one digit,
    // 90 of two and 101 of three, so 800 + 9 + 180 + 303 = 1292.
    EXPECT_EQ(lua_tointeger(L, -1), 4 * 200 + 9 + 90 * 2 + 101 * 3);
    lua_pop(L, 1);
    // A runtime error unwinds through the allocator's callers too.
    ASSERT_EQ(luaL_loadstring(L, "local x = nil return x.y"), LUA_OK);
    // Indexing nil raises the error; the protected call catches it and leaves the message on the
    // stack, which is popped next.
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
    lua_pop(L, 1);
    // Taken while the state is open, to prove that its memory went through lua_alloc; otherwise
    // equal counts after closing would prove nothing.
    ClassCounters running = counters(MC_LUA);
    lua_close(L);
    ClassCounters after = counters(MC_LUA);

    EXPECT_GT(running.allocs, before.allocs);
    EXPECT_EQ(after.allocs, before.allocs);
    EXPECT_EQ(after.bytes, before.bytes);
}

// ---------------------------------------------------------------------------
// Global operator new

#if ZUR_GLOBAL_NEW

TEST(GlobalNewAlloc, CountsUnmanagedMemoryAndNeverReturnsNull)
{
    ClassCounters before = counters(MC_UNMANAGED);
    // C++ requires a distinct non-null pointer even for size 0, so each of these occupies a block
    // of the smallest class, 8 bytes.
    void* zero_a = ::operator new(0);
    void* zero_b = ::operator new(0);
    void* plain = ::operator new(100);
    void* placed = ::operator new(40, "src\\test", 12);
    ClassCounters held = counters(MC_UNMANAGED);
    ::operator delete(zero_a);
    ::operator delete(zero_b);
    ::operator delete(plain);
    ::operator delete(placed, "src\\test", 12);
    ClassCounters released = counters(MC_UNMANAGED);

    EXPECT_NE(zero_a, nullptr);
    EXPECT_NE(zero_b, nullptr);
    EXPECT_NE(zero_a, zero_b);
    EXPECT_EQ(held.allocs, before.allocs + 4);
    // The two empty requests take 8 bytes each, 100 goes to the 128-byte class and 40 to the
    // 64-byte class.
    EXPECT_EQ(held.bytes, before.bytes + 8 + 8 + 128 + 64);
    EXPECT_EQ(released.allocs, before.allocs);
    EXPECT_EQ(released.bytes, before.bytes);
}

TEST(GlobalNewAlloc, OversizedRequestThrowsOrGivesNullWhenAskedNotTo)
{
    // More than an unsigned can hold. Its low 32 bits are all 0, so a narrowing conversion before
    // the size check would turn it into an empty request.
    const size_t huge = size_t(1) << 40;
    EXPECT_THROW((void)::operator new(huge), std::bad_alloc);
    EXPECT_THROW((void)::operator new[](huge), std::bad_alloc);
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new(huge, std::align_val_t(64), std::nothrow), nullptr);
}

// Out of line, so that the compiler does not take the refused block as freed.
[[gnu::noinline]] void plain_delete(void* block)
{
    ::operator delete(block);
}

// Plain delete releases memory as Unmanaged, so a block tagged MC_STRING does not match and is
// refused with a log line. It stays allocated until the proper release at the end.
TEST(GlobalNewAlloc, StringBufferReleasedThroughDeleteIsRefused)
{
    void* record = allocate(30, MC_STRING);
    LogCapture log;
    ClassCounters before = counters(MC_STRING);
    plain_delete(record);
    ClassCounters after = counters(MC_STRING);
    std::string logged = log.text();
    EXPECT_EQ(logged, bug_line("Pointer %p points to the object of bad type", static_cast<char*>(record) - 1));
    EXPECT_EQ(after, before);
    manager().deallocate(record, MC_STRING);
}

// The aligned, array, nothrow and sized forms are mixed on purpose: whichever form made a block,
// the delete form used on it must find the block's start and charge the same class back.
TEST(GlobalNewAlloc, EveryFormIsAlignedAndGivesItsMemoryBack)
{
    std::vector<size_t> sizes;
    for (size_t size = 0; size <= 70000; size += size < 300 ? 1 : size < 4200 ? 37 : 1009)
        sizes.push_back(size);
    std::vector<void*> plain, arrays;
    plain.reserve(sizes.size());
    arrays.reserve(sizes.size());
    const size_t alignments[] = {32, 64, 128, 4096};
    const size_t few_sizes[] = {0, 1, 15, 16, 17, 100, 1000, 5000, 65536, 70000};
    std::vector<void*> wide;
    // All three vectors are reserved before the first snapshot, because their own buffers are
    // Unmanaged memory and growing between the snapshots would spoil the comparison.
    wide.reserve(std::size(alignments) * std::size(few_sizes) * 3);

    ClassCounters before = counters(MC_UNMANAGED);
    for (size_t size : sizes) {
        void* p = ::operator new(size);
        void* a = ::operator new[](size, std::nothrow);
        EXPECT_TRUE(aligned(p, 16) && aligned(a, 16)) << "size " << size;
        memset(p, 0x5A, size);
        memset(a, 0x5A, size);
        plain.push_back(p);
        arrays.push_back(a);
    }
    for (size_t alignment : alignments) {
        for (size_t size : few_sizes) {
            std::align_val_t al{alignment};
            // The order of the three forms matters: the release loop walks the vector in the same
            // order and pairs them with the sized, array and nothrow deletes.
            void* forms[3] = {::operator new(size, al), ::operator new[](size, al),
                              ::operator new(size, al, std::nothrow)};
            for (void* p : forms) {
                EXPECT_TRUE(aligned(p, alignment)) << "alignment " << alignment << " size " << size;
                memset(p, 0xA5, size);
                wide.push_back(p);
            }
        }
    }
    for (size_t i = 0; i < sizes.size(); i++) {
        ::operator delete(plain[i], sizes[i]);
        ::operator delete[](arrays[i]);
    }
    // Runs on through both loops, which have to visit alignments and sizes exactly as the
    // allocating loops did.
    size_t w = 0;
    for (size_t alignment : alignments) {
        for (size_t size : few_sizes) {
            std::align_val_t al{alignment};
            ::operator delete(wide[w++], size, al);
            ::operator delete[](wide[w++], al);
            ::operator delete(wide[w++], al, std::nothrow);
        }
    }
    ClassCounters after = counters(MC_UNMANAGED);
    EXPECT_EQ(after.allocs, before.allocs);
    EXPECT_EQ(after.bytes, before.bytes);

    struct alignas(64) Wide {
        char bytes[100];
    };
    // The size of Wide is rounded up to 128, a multiple of its alignment, so the second element is
    // aligned if the first is. The array expression picks the aligned operator by itself.
    Wide* array = new Wide[3];
    EXPECT_TRUE(aligned(array, 64) && aligned(&array[1], 64));
    delete[] array;
}

#endif // ZUR_GLOBAL_NEW

// ---------------------------------------------------------------------------
// Record pools

// Large enough for the 16384-byte class, which the containers of these tests
// never use, so the pool's own counts are not disturbed by them.
struct TestRecord {
    explicit TestRecord(int n) : id(n) {}
    // Leaves marks in the object's own memory, which the tests read after discard, and counts the
    // call. id is left alone, so an old record can still be recognised.
    ~TestRecord()
    {
        valid = 0;
        destroyed++;
    }
    uint8_t valid = 1;
    int id;
    char body[5000];

    // Shared by all record tests and not reset, so they compare its change.
    static inline int destroyed = 0;
};

// Usable size and tag byte together give the class size: 16383 + 1 finds row 9. A size that
// matches no class is an exact-size block; the 0 in that row cannot match, since the sum is at
// least 1. The record's memory must still belong to its pool.
unsigned pool_row_of(const void* record)
{
    unsigned pool_block = manager().block_size(record) + 1;
    PoolStatistics stats(true);
    for (unsigned i = 0; i < POOL_ROWS; i++)
        if (stats.row(i).block_size == pool_block)
            return i;
    return ROW_EXACT;
}

TEST(RecordPools, TakeAndDiscardKeepTheLiveSetAndInstances)
{
    RecordPool<TestRecord> pool(MC_CHAR_DATA);
    const int instances = memory_class(MC_CHAR_DATA).instances;
    const int destroyed = TestRecord::destroyed;

    // The arguments after file and line go to the record's constructor.
    TestRecord* a = pool.take(__FILE__, __LINE__, 1);
    TestRecord* b = pool.take(__FILE__, __LINE__, 2);
    EXPECT_EQ(memory_class(MC_CHAR_DATA).instances, instances + 2);
    EXPECT_EQ(pool.live_count(), 2u);
    EXPECT_TRUE(pool.is_live(a) && pool.is_live(b));
    EXPECT_EQ(tag_byte(a), MC_CHAR_DATA);
    EXPECT_EQ(a->id, 1);

    pool.discard(a);
    // Null is ignored: the counts below fall by one, for a alone.
    pool.discard(nullptr);
    EXPECT_EQ(memory_class(MC_CHAR_DATA).instances, instances + 1);
    EXPECT_FALSE(pool.is_live(a));
    EXPECT_TRUE(pool.is_live(b));
    EXPECT_EQ(pool.live_count(), 1u);
    EXPECT_EQ(pool.deferred_count(), 1u);
    EXPECT_EQ(TestRecord::destroyed, destroyed + 1);

    // Until the collector runs, the record is neither reused nor freed: its
    // destructor's marks are still there to be read.
    TestRecord* c = pool.take(__FILE__, __LINE__, 3);
    EXPECT_NE(c, a);
    EXPECT_EQ(a->valid, 0);
    EXPECT_EQ(a->id, 1);
    EXPECT_EQ(tag_byte(a), MC_CHAR_DATA);

    pool.discard(b);
    pool.discard(c);
    {
        // A second discard would put the record on the free list twice.
        LogCapture log;
        pool.discard(c);
        EXPECT_NE(log.text().find("RecordPool: discarding a record that is not live"), std::string::npos);
    }
    // a, b and c once each; the refused second discard of c added nothing and did not run the
    // destructor again.
    EXPECT_EQ(pool.deferred_count(), 3u);
    EXPECT_EQ(TestRecord::destroyed, destroyed + 3);
    // Moves the waiting records to the free list. Their destructors ran at discard and must not
    // run a second time, which the last check confirms.
    pool.collect();
    EXPECT_EQ(pool.deferred_count(), 0u);
    EXPECT_EQ(pool.free_count(), 3u);
    EXPECT_EQ(memory_class(MC_CHAR_DATA).instances, instances);
    EXPECT_EQ(TestRecord::destroyed, destroyed + 3);
}

TEST(RecordPools, FreeRecordsAreReusedInReleaseOrderWithoutAllocating)
{
    RecordPool<TestRecord> pool(MC_CHAR_DATA);
    TestRecord* r[3];
    for (int i = 0; i < 3; i++)
        r[i] = pool.take(__FILE__, __LINE__, i);
    // An order different from that of creation, so reuse in release order cannot be mistaken for
    // reuse by age or address. Unlike the block pools, the first record released is the first
    // taken again.
    pool.discard(r[2]);
    pool.discard(r[0]);
    pool.discard(r[1]);
    pool.collect();

    ClassCounters before = counters(MC_CHAR_DATA);
    TestRecord* again[3];
    for (int i = 0; i < 3; i++)
        again[i] = pool.take(__FILE__, __LINE__, 10 + i);
    ClassCounters after = counters(MC_CHAR_DATA);

    EXPECT_EQ(again[0], r[2]);
    EXPECT_EQ(again[1], r[0]);
    EXPECT_EQ(again[2], r[1]);
    EXPECT_EQ(again[0]->id, 10); // constructed anew on the old memory
    EXPECT_EQ(again[0]->valid, 1);
    EXPECT_EQ(pool.free_count(), 0u);
    // No new memory was taken: the three records came from the free list, while instances rose
    // because they are live again.
    EXPECT_EQ(after.bytes, before.bytes);
    EXPECT_EQ(after.instances, before.instances + 3);
    for (TestRecord* record : again)
        pool.discard(record);
    pool.collect();
}

// A free list below 100 takes every record of the pulse, even past 100; at
// 100 the pulse's records go back to the allocator.
TEST(RecordPools, CollectorKeepsAtMostAHundredFreeRecords)
{
    struct Case {
        size_t free_before;
        size_t free_after;
        int returned;
    };
    const Case cases[] = {{99, 104, 0}, {100, 100, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.free_before << " free");
        RecordPool<TestRecord> pool(MC_CHAR_DATA);
        std::vector<TestRecord*> records;
        records.reserve(c.free_before + 5);
        // All records are taken before the first is discarded; a later take would draw on the free
        // list and change its length.
        for (size_t i = 0; i < c.free_before + 5; i++)
            records.push_back(pool.take(__FILE__, __LINE__, int(i)));
        for (size_t i = 0; i < c.free_before; i++)
            pool.discard(records[i]);
        // Starts from an empty free list, so the whole batch is kept, 100 records included, and
        // the list has the wanted length for the collection under test.
        pool.collect();
        ASSERT_EQ(pool.free_count(), c.free_before);

        for (size_t i = c.free_before; i < records.size(); i++)
            pool.discard(records[i]);
        // Asked while the last record still waits for the collector; afterwards its memory may
        // already have gone back to the allocator.
        const unsigned row = pool_row_of(records.back());
        const int destroyed = TestRecord::destroyed;
        ClassCounters before = counters(MC_CHAR_DATA);
        PoolStatistics stats_before(true);
        pool.collect();
        PoolStatistics stats_after(true);
        ClassCounters after = counters(MC_CHAR_DATA);

        const int pool_block = int(stats_before.row(row).block_size);
        EXPECT_EQ(row, ROW_16384);
        EXPECT_EQ(pool.free_count(), c.free_after);
        EXPECT_EQ(pool.deferred_count(), 0u);
        // In the second case 5 records of 16384 bytes go back, 81920 in all; in the first nothing
        // does.
        EXPECT_EQ(after.bytes, before.bytes - c.returned * pool_block);
        EXPECT_EQ(after.allocs, before.allocs);
        EXPECT_EQ(after.instances, before.instances);
        EXPECT_EQ(stats_after.row(row).in_use, stats_before.row(row).in_use - unsigned(c.returned));
        EXPECT_EQ(TestRecord::destroyed, destroyed); // destructors ran at discard
    }
}

// The first pool of a class registers and keeps the registry for its life;
// the game's own character pool does so for good once any test makes a
// character, so this runs in a fresh process.
void check_registered_pools()
{
    ASSERT_EQ(live_char_count(), 0) << "another character pool is registered";
    {
        RecordPool<TestRecord> chars(MC_CHAR_DATA);
        RecordPool<TestRecord> objects(MC_OBJ_DATA);
        RecordPool<TestRecord> connections(MC_DESCRIPTOR_DATA);
        RecordPool<TestRecord> areas(MC_AREA_DATA);    // no pool of this class is collected
        RecordPool<TestRecord> second(MC_CHAR_DATA);  // the first of a class registers

        TestRecord* ch = chars.take(__FILE__, __LINE__, 1);
        chars.take(__FILE__, __LINE__, 2);
        second.take(__FILE__, __LINE__, 3);
        // The two records of chars. The one taken from second is not counted, since that pool came
        // later and is not the registered one of its class.
        EXPECT_EQ(live_char_count(), 2);

        chars.discard(ch);
        objects.discard(objects.take(__FILE__, __LINE__, 4));
        connections.discard(connections.take(__FILE__, __LINE__, 5));
        areas.discard(areas.take(__FILE__, __LINE__, 6));
        second.discard(second.take(__FILE__, __LINE__, 7));
        EXPECT_EQ(live_char_count(), 1);

        // Collects through the registry: the character, object and descriptor pools are emptied of
        // waiting records, while areas and second keep theirs.
        manager().garbage_collector();
        EXPECT_EQ(chars.free_count(), 1u);
        EXPECT_EQ(objects.free_count(), 1u);
        EXPECT_EQ(connections.free_count(), 1u);
        EXPECT_EQ(areas.deferred_count(), 1u);
        EXPECT_EQ(second.deferred_count(), 1u);
    }
    // The destroyed pools left the registry; a new one takes their place.
    EXPECT_EQ(live_char_count(), 0);
    RecordPool<TestRecord> chars(MC_CHAR_DATA);
    TestRecord* ch = chars.take(__FILE__, __LINE__, 8);
    EXPECT_EQ(live_char_count(), 1);
    chars.discard(ch);
    manager().garbage_collector();
    EXPECT_EQ(chars.free_count(), 1u);
}

// Child side of a fresh-process test: its failures go to stderr, all the
// parent shows of the child, and the exit code says whether it passed.
[[noreturn]] void run_checks_and_exit(void (*checks)())
{
    checks();
    // The failures were recorded in the child's copy of gtest, which ends with the child, so they
    // are printed here by hand.
    const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result.total_part_count(); ++i) {
        const testing::TestPartResult& part = result.GetTestPartResult(i);
        fprintf(stderr, "%s:%d: %s\n", part.file_name(), part.line_number(), part.message());
    }
    const bool ok = !testing::Test::HasFailure();
    std::error_code ignored;
    // Steps out of the scratch directory before removing it. The error_code overloads keep a
    // failed clean-up from throwing or changing the verdict.
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(scratch_directory(), ignored);
    // Ends without destructors or exit handlers, which is why the directory is removed by hand
    // above.
    std::_Exit(ok ? 0 : 1);
}

TEST(RecordPools, CollectorAndLiveCharCountUseTheRegisteredPools)
{
    // This style starts the test binary anew for the child, so the registry begins empty. The fast
    // style only forks and would inherit any pool registered by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern accepts any output; the exit code alone decides.
    EXPECT_EXIT(run_checks_and_exit(check_registered_pools), testing::ExitedWithCode(0), "");
}

} // namespace
