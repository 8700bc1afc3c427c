/*
 * Hands out tagged memory from size-class pools, and routes strings, Lua state memory and, when
 * ZUR_GLOBAL_NEW is set, global new and delete through them. A request passes from
 * FF_ALLOCATOR::allocate to pool_allocate, which pops a slot and calls add_chunk when the free
 * list is empty. The tag byte just below the caller's address lets deallocate check the type, and
 * the slot header leads it back to the owning pool. Counters per memory class, per pool and per
 * source position are kept on the way and feed the reports. A block must be released with the tag
 * it was allocated with.
 */
#include "memory/clsmanager.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "profiler.h"
#include "util.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
// Without the sanitizer the arguments are still evaluated and cast to void, so variables used only
// for poisoning raise no unused warnings.
#define POISON(address, size) ((void)(address), (void)(size))
#define UNPOISON(address, size) ((void)(address), (void)(size))
#endif

// Source name given by the string and Lua functions below, so their requests share one heading in
// memory.dump. Using one pointer lets source_file match it without comparing text.
static const char* const CLSMANAGER_SOURCE = "src\\memory\\clsmanager";

// ---------------------------------------------------------------------------
// Memory class table

static MemoryClassInfo memory_classes[MEMORY_CLASS_COUNT] = {
    {"String", true, 0, 0, 0, 0, 0, 0},
    {"Allocated string", true, 0, 0, 0, 0, 0, 0},
    {"AREA_DATA", false, 0, 0, 0, 0, 0, 0},
    {"RESET_DATA", false, 0, 0, 0, 0, 0, 0},
    {"EXIT_DATA", false, 0, 0, 0, 0, 0, 0},
    {"ROOM_INDEX_DATA", false, 0, 0, 0, 0, 0, 0},
    {"SHOP_DATA", false, 0, 0, 0, 0, 0, 0},
    {"OBJ_INDEX_DATA", false, 0, 0, 0, 0, 0, 0},
    {"MOB_INDEX_DATA", false, 0, 0, 0, 0, 0, 0},
    {"PENALTY_DATA", false, 0, 0, 0, 0, 0, 0},
    {"EXTRA_DESCR_DATA", false, 0, 0, 0, 0, 0, 0},
    {"AUCTION_DATA", false, 0, 0, 0, 0, 0, 0},
    {"CLANPLR_DATA", false, 0, 0, 0, 0, 0, 0},
    {"NOTE_DATA", false, 0, 0, 0, 0, 0, 0},
    {"DESCRIPTOR_DATA", false, 0, 0, 0, 0, 0, 0},
    {"OBJ_DATA", false, 0, 0, 0, 0, 0, 0},
    {"CHAR_DATA", false, 0, 0, 0, 0, 0, 0},
    {"PC_DATA", false, 0, 0, 0, 0, 0, 0},
    {"UNDEAD_DATA", false, 0, 0, 0, 0, 0, 0},
    {"HELP_AREA", false, 0, 0, 0, 0, 0, 0},
    {"HELP_DATA", false, 0, 0, 0, 0, 0, 0},
    {"CLAN_DATA", false, 0, 0, 0, 0, 0, 0},
    {"SOCIAL_DATA", false, 0, 0, 0, 0, 0, 0},
    {"RACE_DATA", false, 0, 0, 0, 0, 0, 0},
    {"PCRACE_DATA", false, 0, 0, 0, 0, 0, 0},
    {"WAR_DATA", false, 0, 0, 0, 0, 0, 0},
    {"WAR_PLAYER", false, 0, 0, 0, 0, 0, 0},
    {"BAN_DATA", false, 0, 0, 0, 0, 0, 0},
    {"BADNAME_DATA", false, 0, 0, 0, 0, 0, 0},
    {"CHAT_DATA", false, 0, 0, 0, 0, 0, 0},
    {"Event", false, 0, 0, 0, 0, 0, 0},
    {"MURDER_DATA", false, 0, 0, 0, 0, 0, 0},
    {"AFFECT", false, 0, 0, 0, 0, 0, 0},
    {"QUEST_DATA", false, 0, 0, 0, 0, 0, 0},
    {"Duel", false, 0, 0, 0, 0, 0, 0},
    {"Battle", false, 0, 0, 0, 0, 0, 0},
    {"GROUP", false, 0, 0, 0, 0, 0, 0},
    {"LUA", true, 0, 0, 0, 0, 0, 0},
    {"Unmanaged", true, 0, 0, 0, 0, 0, 0},
};

// A tag outside the table is counted as unmanaged, the same substitution that allocate makes, so
// the index stays within bounds.
MemoryClassInfo& memory_class(unsigned tag)
{
    return memory_classes[tag < MEMORY_CLASS_COUNT ? tag : unsigned(MC_UNMANAGED)];
}

// ---------------------------------------------------------------------------
// Block pools
//
// A slot is a 16-byte header followed by the caller's memory. The first word
// of the header links free slots, or names the owning class while the slot is
// in use; the last byte of the header is the first byte of the pool block,
// where the manager keeps its class tag. So the pool block is asked for the
// caller's size plus one, and the caller's address is 16-byte aligned.

namespace {

// Written in each row of pool_table and checked by owner_of before a row is used.
constexpr uint32_t POOL_GUARD = 0x7A5C1E55;
constexpr size_t SLOT_HEADER = 16;
// With the block at offset 15, its first byte holds the tag and the caller's memory begins at
// offset 16, which keeps 16-byte alignment.
constexpr size_t BLOCK_OFFSET = SLOT_HEADER - 1; // pool block within its slot
constexpr size_t CHUNK_HEADER = 16;

// Heads each malloc'ed area. total_size includes this header, and the exact-size class works out
// its block size from it.
struct Chunk {
    size_t total_size;
    Chunk* next;
};
// The first slot starts CHUNK_HEADER bytes into the chunk, so a Chunk of another size would
// overlap it or break the 16-byte steps.
static_assert(sizeof(Chunk) == CHUNK_HEADER);

// One size class. Slots move between free_slots and the callers, while chunks keeps each malloc'ed
// area reachable for the statistics and for unlinking.
struct PoolClass {
    uint32_t guard;
    unsigned block_size; // 0 for the exact-size class
    unsigned blocks_per_chunk;
    Chunk* chunks;       // newest first
    void* free_slots;    // last released first
    // Blocks now held by callers; peak is the highest value this has reached.
    unsigned in_use;
    unsigned peak;
};

constexpr unsigned POOL_CLASSES = PoolStatistics::ROWS;
// The last row, where pool_allocate ends up when no fixed size fits.
constexpr unsigned EXACT_CLASS = POOL_CLASSES - 1;

// Block sizes must ascend, because pool_allocate takes the first that fits, and the exact-size row
// must stay last. The table is constant-initialized, so allocations made by static constructors
// already find it ready.
PoolClass pool_table[POOL_CLASSES] = {
    {POOL_GUARD, 8, 1024, nullptr, nullptr, 0, 0},
    {POOL_GUARD, 16, 1024, nullptr, nullptr, 0, 0},
    {POOL_GUARD, 32, 4096, nullptr, nullptr, 0, 0},
    {POOL_GUARD, 64, 1024, nullptr, nullptr, 0, 0},
    {POOL_GUARD, 128, 256, nullptr, nullptr, 0, 0},
    {POOL_GUARD, 256, 64, nullptr, nullptr, 0, 0},
    {POOL_GUARD, 512, 16, nullptr, nullptr, 0, 0},
    {POOL_GUARD, 1024, 8, nullptr, nullptr, 0, 0},
    {POOL_GUARD, 4096, 8, nullptr, nullptr, 0, 0},
    {POOL_GUARD, 16384, 4, nullptr, nullptr, 0, 0},
    {POOL_GUARD, 65536, 4, nullptr, nullptr, 0, 0},
    {POOL_GUARD, 0, 1, nullptr, nullptr, 0, 0},
};

// Distance between slots, rounded up to 16 so that each caller address stays aligned. A block of
// 32 gives 15 + 32 = 47, rounded to 48; blocks of 8 and 16 both take 32.
size_t slot_stride(size_t block_size)
{
    return (BLOCK_OFFSET + block_size + 15) & ~size_t(15);
}

uint8_t* slot_of_block(const void* block)
{
    return const_cast<uint8_t*>(static_cast<const uint8_t*>(block)) - BLOCK_OFFSET;
}

// First word of the slot header. It lies below the poisoned range, so free-list links stay
// readable under the sanitizer.
void*& slot_link(uint8_t* slot)
{
    return *reinterpret_cast<void**>(slot);
}

// The class owning an in-use slot, or null when the header is damaged.
PoolClass* owner_of(const void* block)
{
    auto header = reinterpret_cast<uintptr_t>(slot_link(slot_of_block(block)));
    auto first = reinterpret_cast<uintptr_t>(&pool_table[0]);
    // Accepts only the exact start of a table row: with 40-byte rows, an offset of 40 is row 1 and
    // 44 is refused. The link of a free slot is null or points into a chunk, so it is refused as
    // well.
    if (header < first || header >= first + sizeof pool_table || (header - first) % sizeof(PoolClass))
        return nullptr;
    auto* pool = reinterpret_cast<PoolClass*>(header);
    return pool->guard == POOL_GUARD ? pool : nullptr;
}

// Valid only for the exact-size class, where the single slot directly follows its chunk header.
Chunk* chunk_of_exact_slot(uint8_t* slot)
{
    return reinterpret_cast<Chunk*>(slot - CHUNK_HEADER);
}

// Size of the pool block including the tag byte. For an exact-size block it is recovered from the
// chunk: a request of 100000 has n = 100001 and total_size 100032, and 100032 - 16 - 15 gives
// 100001 again.
unsigned pool_block_size(PoolClass* pool, const void* block)
{
    if (pool->block_size)
        return pool->block_size;
    return unsigned(chunk_of_exact_slot(slot_of_block(block))->total_size - CHUNK_HEADER - BLOCK_OFFSET);
}

// Adds one malloc'ed chunk and threads its slots onto the free list; n matters only to the
// exact-size class. A failed malloc throws before the pool is touched, leaving it as it was.
void add_chunk(PoolClass& pool, size_t n)
{
    // An exact-size chunk holds a single slot, so its stride needs no rounding.
    size_t stride = pool.block_size ? slot_stride(pool.block_size) : BLOCK_OFFSET + n;
    size_t total = CHUNK_HEADER + size_t(pool.blocks_per_chunk) * stride;
    auto* chunk = static_cast<Chunk*>(std::malloc(total));
    if (!chunk)
        throw PoolExhausted();
    chunk->total_size = total;
    chunk->next = pool.chunks;
    pool.chunks = chunk;

    uint8_t* first = reinterpret_cast<uint8_t*>(chunk) + CHUNK_HEADER;
    for (unsigned i = 0; i < pool.blocks_per_chunk; i++) {
        uint8_t* slot = first + i * stride;
        // Slots are linked in address order, and the last one points to whatever was free before.
        slot_link(slot) = i + 1 < pool.blocks_per_chunk ? slot + stride : pool.free_slots;
        // Only the block is poisoned. The header in front of it must stay accessible for the link.
        POISON(slot + BLOCK_OFFSET, pool.block_size ? pool.block_size : n);
    }
    pool.free_slots = first;
}

// Returns a pool block of at least n bytes (n includes the tag byte).
uint8_t* pool_allocate(size_t n)
{
    unsigned index = 0;
    // The tag byte can push a request up a class: 7 bytes need n = 8 and fit the 8-byte class,
    // while 8 bytes need n = 9 and go to 16. From 65536 bytes on, the exact-size class serves the
    // request.
    while (index < EXACT_CLASS && pool_table[index].block_size < n)
        index++;
    // The exact-size class has an empty free list here, because released blocks go back to malloc,
    // so each of its requests adds a chunk of its own.
    PoolClass& pool = pool_table[index];
    if (!pool.free_slots)
        add_chunk(pool, n);

    auto* slot = static_cast<uint8_t*>(pool.free_slots);
    // The next link has to be read before the same word is overwritten with the owning class.
    pool.free_slots = slot_link(slot);
    slot_link(slot) = &pool;
    if (++pool.in_use > pool.peak)
        pool.peak = pool.in_use;
    UNPOISON(slot + BLOCK_OFFSET, pool.block_size ? pool.block_size : n);
    return slot + BLOCK_OFFSET;
}

// Takes a block back into its pool. Fixed-size slots go to the head of the free list and are
// reused first, and their chunks are kept; an exact-size chunk goes back to malloc.
void pool_release(PoolClass& pool, uint8_t* block)
{
    uint8_t* slot = slot_of_block(block);
    pool.in_use--;
    if (&pool != &pool_table[EXACT_CLASS]) {
        POISON(block, pool.block_size);
        slot_link(slot) = pool.free_slots;
        pool.free_slots = slot;
        return;
    }
    Chunk* chunk = chunk_of_exact_slot(slot);
    // The chunk must leave the list before it is freed, or later walks would follow freed memory.
    // The search is linear in the number of live exact-size blocks.
    for (Chunk** link = &pool.chunks; *link; link = &(*link)->next) {
        if (*link == chunk) {
            *link = chunk->next;
            break;
        }
    }
    std::free(chunk);
}

// Ends the program, because without a valid header neither the pool nor the size of the block is
// known.
[[noreturn]] void damaged_header(const void* block)
{
    log_bug("Memory pool: damaged block header at %p", block);
    std::abort();
}

} // namespace

// ---------------------------------------------------------------------------
// Allocations by source position, for the per-source dump. Fixed tables, so
// that counting never allocates; positions beyond them go uncounted.

namespace {

constexpr int SOURCE_FILES = 100;
constexpr int SOURCE_LINES = 200;

struct SourceLine {
    int line;
    int count;
};

// Counts for one source file. They only grow, so they show how many allocations were made and not
// how many are still live.
struct SourceFile {
    const char* name;
    int count;
    int line_count;
    int last_line; // index of the line counted last: allocations come in runs
    SourceLine lines[SOURCE_LINES];
};

SourceFile source_files[SOURCE_FILES];
int source_file_count;
int last_source_file = -1;

// Finds or creates the entry for a name, trying the last match, then equal pointers, then equal
// text. The pointer is stored without a copy, so the name must outlive the table, as a string
// literal does. Returns null when the table is full.
SourceFile* source_file(const char* name)
{
    if (last_source_file >= 0 && source_files[last_source_file].name == name)
        return &source_files[last_source_file];
    for (int i = 0; i < source_file_count; i++) {
        if (source_files[i].name == name) {
            last_source_file = i;
            return &source_files[i];
        }
    }
    // The same file may pass its name from several literals.
    for (int i = 0; i < source_file_count; i++) {
        if (!strcmp(source_files[i].name, name)) {
            last_source_file = i;
            return &source_files[i];
        }
    }
    if (source_file_count == SOURCE_FILES)
        return nullptr;
    last_source_file = source_file_count++;
    source_files[last_source_file].name = name;
    // Marks that no line has been counted yet; the zero of static storage would mean lines[0].
    source_files[last_source_file].last_line = -1;
    return &source_files[last_source_file];
}

void count_source(const char* name, int line)
{
    SourceFile* file = source_file(name);
    if (!file)
        return;
    // Counted before the line lookup, so once the line table is full the file total can exceed the
    // sum of its lines.
    file->count++;
    if (file->last_line >= 0 && file->lines[file->last_line].line == line) {
        file->lines[file->last_line].count++;
        return;
    }
    for (int i = 0; i < file->line_count; i++) {
        if (file->lines[i].line == line) {
            file->lines[i].count++;
            file->last_line = i;
            return;
        }
    }
    if (file->line_count == SOURCE_LINES)
        return;
    file->last_line = file->line_count++;
    file->lines[file->last_line] = {line, 1};
}

} // namespace

// Writes memory.dump with the busiest files first and the lines of each in ascending order. Files
// with equal counts stay in the order they were first seen. Returns false, after logging, if the
// file cannot be opened or committed.
bool FF_ALLOCATOR::dump_sources()
{
    // Sorted copies: the counting tables keep their order.
    SourceFile* order[SOURCE_FILES];
    for (int i = 0; i < source_file_count; i++)
        order[i] = &source_files[i];
    std::stable_sort(order, order + source_file_count,
                     [](const SourceFile* a, const SourceFile* b) { return a->count > b->count; });

    ReplacementFile file("memory.dump");
    FILE* out = file.stream();
    if (!out) {
        log_bug("Could not write memory.dump");
        return false;
    }
    for (int i = 0; i < source_file_count; i++) {
        SourceFile& source = *order[i];
        SourceLine lines[SOURCE_LINES];
        // Sorting a copy keeps last_line valid, since it is an index into the original array.
        std::copy(source.lines, source.lines + source.line_count, lines);
        std::sort(lines, lines + source.line_count,
                  [](const SourceLine& a, const SourceLine& b) { return a.line < b.line; });
        fprintf(out, "%s (%d)\n", source.name, source.count);
        for (int j = 0; j < source.line_count; j++)
            fprintf(out, "    %4d   %8d\n", lines[j].line, lines[j].count);
        fprintf(out, "\n");
    }
    if (!file.commit()) {
        log_bug("Could not write memory.dump");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The manager

namespace {

// The game loop is the only thread of the server that allocates, but every
// program linked with this allocator (the load drivers' client threads, a
// library's worker) gets it for its global operator new as well: the pools
// are taken one thread at a time. A thread already inside (an allocation
// made while logging a bad block) goes on.
constinit std::atomic_flag pools_taken = ATOMIC_FLAG_INIT;
thread_local int pools_depth = 0;

// Scoped hold on the pools. Only the outermost guard of a thread takes and clears the flag, so a
// nested allocation does not wait for its own thread. The destructor also releases it when an
// exception such as PoolExhausted passes through.
class PoolsGuard {
public:
    PoolsGuard()
    {
        if (pools_depth++ == 0)
            while (pools_taken.test_and_set(std::memory_order_acquire))
                ;
    }
    ~PoolsGuard()
    {
        if (--pools_depth == 0)
            pools_taken.clear(std::memory_order_release);
    }
    PoolsGuard(const PoolsGuard&) = delete;
    PoolsGuard& operator=(const PoolsGuard&) = delete;
};

} // namespace

FF_ALLOCATOR& FF_ALLOCATOR::instance()
{
    // Built in static storage and never destroyed: static destructors still
    // allocate at exit.
    alignas(FF_ALLOCATOR) static unsigned char storage[sizeof(FF_ALLOCATOR)];
    // Placement new takes no heap memory, so building the manager does not itself call the global
    // operator new that relies on it.
    static FF_ALLOCATOR* the = new (storage) FF_ALLOCATOR();
    return *the;
}

// Returns 16-byte aligned, uninitialized memory, or null for size 0, and throws PoolExhausted when
// no memory can be had. The class counters change only after pool_allocate has succeeded.
void* FF_ALLOCATOR::allocate(unsigned size, uint8_t tag, const char* file, int line)
{
    if (size == 0)
        return nullptr;
    // Leaves room for the tag byte and headers, so that the block size still fits in unsigned.
    if (size > UINT_MAX - 64)
        throw PoolExhausted();
    if (tag >= MEMORY_CLASS_COUNT)
        tag = MC_UNMANAGED;

    PoolsGuard guard;
    uint8_t* block = pool_allocate(size_t(size) + 1);
    MemoryClassInfo& cls = memory_classes[tag];
    // Classes of fixed-size records are counted through inc_object_count instead, because their
    // memory and their objects need not come and go together.
    if (cls.variable_size)
        cls.allocs++;
    if (cls.max < cls.allocs)
        cls.max = cls.allocs;
    // Charges the whole pool block, not the request: 100 bytes need n = 101, take a 128-byte block
    // and add 128. deallocate subtracts the same figure.
    cls.bytes += int(pool_block_size(owner_of(block), block));
    block[0] = tag;
    if (file)
        count_source(file, line);
    return block + 1;
}

// Null is ignored. A tag that is out of range or differs from expected_tag is logged and the block
// stays allocated; a bad slot header aborts.
void FF_ALLOCATOR::deallocate(void* pointer, uint8_t expected_tag)
{
    if (!pointer)
        return;
    PoolsGuard guard;
    uint8_t* block = static_cast<uint8_t*>(pointer) - 1;
    uint8_t tag = block[0];
    if (tag >= MEMORY_CLASS_COUNT) {
        log_bug("Trying to deallocate corrupted block %p", static_cast<void*>(block));
        return;
    }
    if (tag != expected_tag) {
        log_bug("Pointer %p points to the object of bad type", static_cast<void*>(block));
        return;
    }
    PoolClass* pool = owner_of(block);
    if (!pool)
        damaged_header(block);

    MemoryClassInfo& cls = memory_classes[tag];
    // The size must be read before pool_release, which frees the chunk header of an exact-size
    // block.
    cls.bytes -= int(pool_block_size(pool, block));
    if (cls.variable_size)
        cls.allocs--;
    // A second release of the same block then reads as corrupted and leaks
    // instead of entering the free list twice.
    block[0] = 0xFF;
    pool_release(*pool, block);
}

// Bytes the caller may use, which can exceed the request: 100 bytes sit in a 128-byte block and
// give 127. The pointer must come from allocate, because the bytes in front of it are read as a
// slot header.
unsigned FF_ALLOCATOR::block_size(const void* pointer) const
{
    if (!pointer)
        return 0;
    const uint8_t* block = static_cast<const uint8_t*>(pointer) - 1;
    PoolClass* pool = owner_of(block);
    if (!pool)
        damaged_header(block);
    return pool_block_size(pool, block) - 1;
}

// Counts one more live object of the class, raises the peak if needed and returns the new live
// count.
int FF_ALLOCATOR::inc_object_count(uint8_t tag)
{
    MemoryClassInfo& cls = memory_class(tag);
    if (++cls.allocs > cls.max)
        cls.max = cls.allocs;
    return cls.allocs;
}

void FF_ALLOCATOR::dec_object_count(uint8_t tag)
{
    memory_class(tag).allocs--;
}

// Recomputes the reported memory of each class: fixed-size classes as object size times live
// count, the others from the bytes charged by allocate.
void FF_ALLOCATOR::refresh_class_memory()
{
    for (unsigned tag = 0; tag < MEMORY_CLASS_COUNT; tag++) {
        MemoryClassInfo& cls = memory_classes[tag];
        if (!cls.variable_size)
            cls.reported = int(cls.object_size) * cls.allocs;
        else if (tag == MC_UNMANAGED)
            // These records live in unmanaged memory but count in their own class.
            cls.reported = cls.bytes - memory_classes[MC_MURDER_DATA].reported -
                           memory_classes[MC_QUEST_DATA].reported - memory_classes[MC_AFFECT].reported;
        else
            cls.reported = cls.bytes;
    }
}

// ---------------------------------------------------------------------------
// Plain strings

static char shared_empty[1] = "";

// This one-byte buffer stands for all empty strings and is not a pool block. It must not be
// written to or passed to deallocate.
const char* shared_empty_string()
{
    return shared_empty;
}

// Null and empty text give the shared buffer without allocating. Other results are copies that the
// caller gives back through release_string.
char* dup_string(const char* text)
{
    if (!text || !*text)
        return shared_empty;
    size_t length = strlen(text);
    auto* copy = static_cast<char*>(
        FF_ALLOCATOR::instance().allocate(unsigned(length + 1), MC_ALLOCATED_STRING, CLSMANAGER_SOURCE, 465));
    memcpy(copy, text, length + 1);
    return copy;
}

// n is the full byte count, so the caller must include the terminator. The contents are
// uninitialized, and for n = 0 the result is the shared buffer, which has no room to write.
char* alloc_string(unsigned n)
{
    if (n == 0)
        return shared_empty;
    return static_cast<char*>(FF_ALLOCATOR::instance().allocate(n, MC_ALLOCATED_STRING, CLSMANAGER_SOURCE, 483));
}

// Returns the value to store back in the caller's pointer: the shared buffer is kept as it is, and
// anything else is freed and becomes null.
char* release_string(char* text)
{
    if (text == shared_empty)
        return text;
    FF_ALLOCATOR::instance().deallocate(text, MC_ALLOCATED_STRING);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Lua state memory: realloc semantics, never resized in place. Lua must not
// see a C++ exception, and it assumes a shrink cannot fail.

void* lua_alloc(void*, void* block, size_t old_size, size_t new_size)
{
    FF_ALLOCATOR& manager = FF_ALLOCATOR::instance();
    if (new_size == 0) {
        manager.deallocate(block, MC_LUA);
        return nullptr;
    }
    void* fresh = nullptr;
    try {
        // Checked before the cast, which would otherwise cut a huge size down to a small one. An
        // oversized request leaves fresh null and is handled as a failure.
        if (new_size <= UINT_MAX - 64)
            fresh = manager.allocate(unsigned(new_size), MC_LUA, CLSMANAGER_SOURCE, 489);
    } catch (const std::bad_alloc&) {
        fresh = nullptr;
    }
    // A failed shrink returns the old block, which is large enough and still carries its own size
    // in the pool. A failed growth returns null and leaves the old block intact, as Lua expects.
    if (!fresh)
        return block && new_size <= old_size ? block : nullptr;
    if (block) {
        // Copies the smaller of the two sizes: growing from 40 to 100 bytes copies 40. old_size
        // counts as a size only when block is set, since Lua passes an object kind there for new
        // blocks.
        memcpy(fresh, block, old_size < new_size ? old_size : new_size);
        manager.deallocate(block, MC_LUA);
    }
    return fresh;
}

// ---------------------------------------------------------------------------
// Pool statistics

PoolStatistics::PoolStatistics(bool fill_now)
{
    if (fill_now)
        fill();
}

PoolStatistics::~PoolStatistics()
{
    std::free(rows_);
}

// Takes a snapshot of each pool and reuses the rows on later calls. It walks the whole chunk and
// free lists, so its cost grows with the number of free blocks.
void PoolStatistics::fill()
{
    if (!rows_) {
        // calloc is used instead of new so that the statistics do not add to the pools they
        // measure.
        rows_ = static_cast<PoolStatisticsRow*>(std::calloc(ROWS, sizeof(PoolStatisticsRow)));
        if (!rows_)
            throw PoolExhausted();
    }
    for (unsigned i = 0; i < ROWS; i++) {
        const PoolClass& pool = pool_table[i];
        PoolStatisticsRow& row = rows_[i];
        row.block_size = pool.block_size;
        row.blocks_per_chunk = pool.blocks_per_chunk;
        row.peak = pool.peak;
        row.in_use = pool.in_use;
        row.chunks = 0;
        row.chunk_bytes = 0;
        for (const Chunk* chunk = pool.chunks; chunk; chunk = chunk->next) {
            row.chunks++;
            row.chunk_bytes += chunk->total_size;
        }
        row.free_blocks = 0;
        for (void* slot = pool.free_slots; slot; slot = slot_link(static_cast<uint8_t*>(slot)))
            row.free_blocks++;
        // Memory available for blocks, without headers and padding. One chunk of the 8-byte class
        // has 1024 * 8 = 8192 here but 16 + 1024 * 32 = 32784 in chunk_bytes. The exact-size class
        // shows 0, as its block_size is 0.
        row.capacity_bytes = uint64_t(row.chunks) * row.blocks_per_chunk * row.block_size;
        // Derived from the lists, independently of the in_use counter, so with intact lists the
        // two agree.
        row.blocks_in_use = row.chunks * row.blocks_per_chunk - row.free_blocks;
    }
}

// ---------------------------------------------------------------------------
// Record pools

static RecordPoolBase* record_pools[MEMORY_CLASS_COUNT];

// The first pool built for a tag is registered, and later ones with that tag leave it in place.
// The table holds plain pointers and owns nothing.
RecordPoolBase::RecordPoolBase(uint8_t tag) : tag_(tag)
{
    if (tag < MEMORY_CLASS_COUNT && !record_pools[tag])
        record_pools[tag] = this;
}

RecordPoolBase::~RecordPoolBase()
{
    // Only the registered pool clears the entry, so destroying another pool with the same tag does
    // not unregister it.
    if (tag_ < MEMORY_CLASS_COUNT && record_pools[tag_] == this)
        record_pools[tag_] = nullptr;
}

// Has the character, object and descriptor pools collect, skipping those that are not registered.
void FF_ALLOCATOR::garbage_collector()
{
    ProfileScope scope("FF_ALLOCATOR::garbage_collector");
    for (uint8_t tag : {MC_CHAR_DATA, MC_OBJ_DATA, MC_DESCRIPTOR_DATA})
        if (record_pools[tag])
            record_pools[tag]->collect();
    // The crash context must not point into memory freed just now.
    core_info_forget_records();
}

// Gives 0 while no character pool is registered.
int live_char_count()
{
    RecordPoolBase* pool = record_pools[MC_CHAR_DATA];
    return pool ? int(pool->live_count()) : 0;
}

// ---------------------------------------------------------------------------
// Global allocation functions

#if ZUR_GLOBAL_NEW

static void* allocate_unmanaged(size_t size, const char* file, int line)
{
    if (size == 0)
        size = 1; // a real block: callers may not get null
    // Refused before the cast to unsigned: a size of 2^32 + 8 would otherwise become 8 and yield a
    // block that is far too small.
    if (size > UINT_MAX - 64)
        throw std::bad_alloc();
    return FF_ALLOCATOR::instance().allocate(unsigned(size), MC_UNMANAGED, file, line);
}


// The source position only feeds the counts of memory.dump. The block carries the unmanaged tag
// like any other, so a plain delete releases it.
void* operator new(size_t size, const char* file, int line)
{
    return allocate_unmanaged(size, file, line);
}

void* operator new[](size_t size, const char* file, int line)
{
    return allocate_unmanaged(size, file, line);
}

// The language calls this form when a constructor throws after the matching new with a source
// position.
void operator delete(void* block, const char*, int) noexcept
{
    FF_ALLOCATOR::instance().deallocate(block, MC_UNMANAGED);
}

void operator delete[](void* block, const char*, int) noexcept
{
    FF_ALLOCATOR::instance().deallocate(block, MC_UNMANAGED);
}

// No source position is known here, and the null file name keeps the request out of the per-source
// counts.
void* operator new(size_t size)
{
    return allocate_unmanaged(size, nullptr, 0);
}

void* operator new[](size_t size)
{
    return allocate_unmanaged(size, nullptr, 0);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate_unmanaged(size, nullptr, 0);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* block) noexcept
{
    FF_ALLOCATOR::instance().deallocate(block, MC_UNMANAGED);
}

void operator delete[](void* block) noexcept
{
    operator delete(block);
}

// The size is not needed, since the slot header names the pool.
void operator delete(void* block, size_t) noexcept
{
    operator delete(block);
}

void operator delete[](void* block, size_t) noexcept
{
    operator delete(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    operator delete(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    operator delete(block);
}

// Over-aligned requests: the pools give 16 bytes; take room for the
// alignment and keep the pool address just below the aligned one.
static void* allocate_overaligned(size_t size, std::align_val_t alignment)
{
    size_t align = size_t(alignment);
    if (align <= SLOT_HEADER)
        return allocate_unmanaged(size, nullptr, 0);
    // The alignment is added to the request below, so it also has to fit under the limit.
    if (size > UINT_MAX - 64 - align)
        throw std::bad_alloc();
    auto raw = reinterpret_cast<uintptr_t>(allocate_unmanaged(size + align, nullptr, 0));
    // Picks the first multiple of align above raw: for align 64, raw 0x1010 gives 0x1040 and raw
    // 0x1040 gives 0x1080. Both raw and the result are multiples of 16, so the gap is at least 16
    // bytes and holds the saved pointer; it is at most align, so size bytes still fit.
    uintptr_t aligned = (raw + 1 + align - 1) & ~(uintptr_t(align) - 1);
    reinterpret_cast<void**>(aligned)[-1] = reinterpret_cast<void*>(raw);
    return reinterpret_cast<void*>(aligned);
}

// The alignment must be the one used for allocation, because it decides whether a saved pool
// address sits below the block. Null is passed on without reading in front of it.
static void release_overaligned(void* block, std::align_val_t alignment) noexcept
{
    if (block && size_t(alignment) > SLOT_HEADER)
        block = static_cast<void**>(block)[-1];
    FF_ALLOCATOR::instance().deallocate(block, MC_UNMANAGED);
}

void* operator new(size_t size, std::align_val_t alignment)
{
    return allocate_overaligned(size, alignment);
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return allocate_overaligned(size, alignment);
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return allocate_overaligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new(size, alignment, tag);
}

void operator delete(void* block, std::align_val_t alignment) noexcept
{
    release_overaligned(block, alignment);
}

void operator delete[](void* block, std::align_val_t alignment) noexcept
{
    release_overaligned(block, alignment);
}

void operator delete(void* block, size_t, std::align_val_t alignment) noexcept
{
    release_overaligned(block, alignment);
}

void operator delete[](void* block, size_t, std::align_val_t alignment) noexcept
{
    release_overaligned(block, alignment);
}

// Called by the language when a constructor throws after the matching non-throwing aligned new.
void operator delete(void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    release_overaligned(block, alignment);
}

void operator delete[](void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    release_overaligned(block, alignment);
}

#else // the system allocator keeps new and delete

// The position is dropped and the request goes to the ordinary operator new, so a plain delete
// matches it.
void* operator new(size_t size, const char*, int)
{
    return ::operator new(size);
}

void* operator new[](size_t size, const char*, int)
{
    return ::operator new[](size);
}

void operator delete(void* block, const char*, int) noexcept
{
    ::operator delete(block);
}

void operator delete[](void* block, const char*, int) noexcept
{
    ::operator delete[](block);
}

#endif
