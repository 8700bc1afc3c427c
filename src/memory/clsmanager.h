// Class-tagged memory manager over size-class block pools, and the pools of
// records (characters, objects, connections) whose release is deferred to
// the end of the pulse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <new>
#include <unordered_set>
#include <vector>

#include "util.h"

struct CHAR_DATA;

// Memory classes: the tag byte stored in front of every managed block.
enum MemoryClass : uint8_t {
    MC_STRING = 0,
    MC_ALLOCATED_STRING = 1,
    MC_AREA_DATA = 2,
    MC_RESET_DATA = 3,
    MC_EXIT_DATA = 4,
    MC_ROOM_INDEX_DATA = 5,
    MC_SHOP_DATA = 6,
    MC_OBJ_INDEX_DATA = 7,
    MC_MOB_INDEX_DATA = 8,
    MC_PENALTY_DATA = 9,
    MC_EXTRA_DESCR_DATA = 10,
    MC_AUCTION_DATA = 11,
    MC_CLANPLR_DATA = 12,
    MC_NOTE_DATA = 13,
    MC_DESCRIPTOR_DATA = 14,
    MC_OBJ_DATA = 15,
    MC_CHAR_DATA = 16,
    MC_PC_DATA = 17,
    MC_UNDEAD_DATA = 18,
    MC_HELP_AREA = 19,
    MC_HELP_DATA = 20,
    MC_CLAN_DATA = 21,
    MC_SOCIAL_DATA = 22,
    MC_RACE_DATA = 23,
    MC_PCRACE_DATA = 24,
    MC_WAR_DATA = 25,
    MC_WAR_PLAYER = 26,
    MC_BAN_DATA = 27,
    MC_BADNAME_DATA = 28,
    MC_CHAT_DATA = 29,
    MC_EVENT = 30,
    MC_MURDER_DATA = 31,
    MC_AFFECT = 32,
    MC_QUEST_DATA = 33,
    MC_DUEL = 34,
    MC_BATTLE = 35,
    MC_GROUP = 36,
    MC_LUA = 37,
    MC_UNMANAGED = 38,
};
constexpr unsigned MEMORY_CLASS_COUNT = 39;

// One row of the memory class table. Record classes are counted by their
// constructors (allocs); variable-size classes by allocate/deallocate.
struct MemoryClassInfo {
    const char* name;
    bool variable_size;   // String, Allocated string, LUA, Unmanaged
    unsigned object_size; // sizeof the record type, set by the world records; 0 without one
    int bytes;            // pool block sizes of live blocks, tag byte included
    int reported;         // recomputed by refresh_class_memory
    int allocs;
    int max;
    int instances;
};

MemoryClassInfo& memory_class(unsigned tag);

// Raised when the system refuses a chunk; a bad_alloc, so operator new
// callers see the usual exception.
class PoolExhausted : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "bad allocation"; }
};

class FF_ALLOCATOR {
public:
    static FF_ALLOCATOR& instance();

    // Size 0 yields null and changes nothing; a tag of 39 or more is Unmanaged.
    // The file name (null: no position) is kept for the per-source dump, so
    // it must live as long as the program, as __FILE__ does.
    void* allocate(unsigned size, uint8_t tag, const char* file, int line);
    // Wrong or corrupted tags are logged and the block is not freed.
    void deallocate(void* block, uint8_t expected_tag);
    // Usable bytes of a block returned by allocate; 0 for null.
    unsigned block_size(const void* block) const;

    int inc_object_count(uint8_t tag);
    void dec_object_count(uint8_t tag);

    void refresh_class_memory();
    // The administrators' reports: the class table and the leak check go to
    // ch; the per-source dump goes to "memory.dump" (false when it could not
    // be written).
    void report_classes(CHAR_DATA* ch);
    void report_leaks(CHAR_DATA* ch);
    bool dump_sources();
    // End-of-pulse collection of the character, object and connection pools.
    void garbage_collector();

private:
    FF_ALLOCATOR() = default;
};

// Plain NUL-terminated texts of class 1 around the never-freed empty text.
char* dup_string(const char* text);
char* alloc_string(unsigned n);
char* release_string(char* text);
const char* shared_empty_string();

// Allocation function of the Lua state (class 37); never throws.
void* lua_alloc(void* ud, void* block, size_t old_size, size_t new_size);

// Placement forms of new naming the creating source position.
void* operator new(size_t size, const char* file, int line);
void* operator new[](size_t size, const char* file, int line);
void operator delete(void* block, const char* file, int line) noexcept;
void operator delete[](void* block, const char* file, int line) noexcept;

// Snapshot of the block pools for reports.
struct PoolStatisticsRow {
    unsigned block_size;
    unsigned blocks_per_chunk;
    unsigned chunks;
    uint64_t chunk_bytes;
    uint64_t capacity_bytes;
    unsigned free_blocks;
    unsigned blocks_in_use;
    unsigned peak;
    unsigned in_use;
};

class PoolStatistics {
public:
    static constexpr unsigned ROWS = 12;
    explicit PoolStatistics(bool fill_now);
    ~PoolStatistics();
    PoolStatistics(const PoolStatistics&) = delete;
    PoolStatistics& operator=(const PoolStatistics&) = delete;

    void fill();
    const PoolStatisticsRow& row(unsigned i) const { return rows_[i]; }

private:
    PoolStatisticsRow* rows_ = nullptr; // from the system heap, not the pools
};

// Record pools: a discarded record is destroyed at once but its memory stays
// readable until the collector runs at the end of the pulse.
class RecordPoolBase {
public:
    explicit RecordPoolBase(uint8_t tag);
    virtual ~RecordPoolBase();
    RecordPoolBase(const RecordPoolBase&) = delete;
    RecordPoolBase& operator=(const RecordPoolBase&) = delete;

    uint8_t tag() const { return tag_; }
    virtual void collect() = 0;
    virtual size_t live_count() const = 0;

    // Records free lists hold at most this many before memory goes back.
    static constexpr size_t FREE_LIST_KEEP = 100;

private:
    uint8_t tag_;
};

template <class T>
class RecordPool : public RecordPoolBase {
public:
    explicit RecordPool(uint8_t tag) : RecordPoolBase(tag) {}
    ~RecordPool() override
    {
        for (T* record : free_)
            FF_ALLOCATOR::instance().deallocate(record, tag());
        for (T* record : deferred_)
            FF_ALLOCATOR::instance().deallocate(record, tag());
    }

    template <class... Args>
    T* take(const char* file, int line, Args&&... args)
    {
        void* memory;
        if (!free_.empty()) {
            memory = free_.front();
            free_.pop_front();
        } else {
            memory = FF_ALLOCATOR::instance().allocate(sizeof(T), tag(), file, line);
        }
        T* record = new (memory) T(static_cast<Args&&>(args)...);
        live_.insert(record);
        memory_class(tag()).instances++;
        return record;
    }

    void discard(T* record)
    {
        if (!record)
            return;
        if (!live_.erase(record)) {
            // Discarding twice would hand the same memory out twice later.
            log_bug("RecordPool: discarding a record that is not live: %p", static_cast<void*>(record));
            return;
        }
        record->~T();
        deferred_.push_back(record);
        memory_class(tag()).instances--;
    }

    void collect() override
    {
        if (deferred_.empty())
            return;
        if (free_.size() >= FREE_LIST_KEEP) {
            for (T* record : deferred_)
                FF_ALLOCATOR::instance().deallocate(record, tag());
        } else {
            free_.insert(free_.end(), deferred_.begin(), deferred_.end());
        }
        deferred_.clear();
    }

    size_t live_count() const override { return live_.size(); }
    size_t free_count() const { return free_.size(); }
    size_t deferred_count() const { return deferred_.size(); }
    bool is_live(const T* record) const { return live_.count(const_cast<T*>(record)) != 0; }

private:
    std::deque<T*> free_;      // first in, first out
    std::vector<T*> deferred_; // released this pulse, in release order
    std::unordered_set<T*> live_;
};

// Characters in the live set of the character pool.
int live_char_count();
