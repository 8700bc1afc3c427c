// The memory manager's reports for administrators, and the memory command
// that shows them. The leak check compares the class counters with what the
// world's lists and tables hold.
#include <algorithm>

#include "comm.h"
#include "db.h"
#include "handlers.h"
#include "mem.h"
#include "memory/clsmanager.h"
#include "platform/process.h"
#include "template.h"
#include "util.h"

// Shows administrators what the memory manager holds and whether its counters agree with the
// world. The class table copies and sorts the per-class rows, then adds totals taken from a
// snapshot of the block pools. The leak check counts records by walking the world's lists and
// index tables and prints the mismatches with the class counters. The memory command picks the
// report from its argument, and the class table is the default. Nothing here frees or repairs
// memory.
void FF_ALLOCATOR::report_classes(CHAR_DATA* ch)
{
    static const TextTemplate form(
        "{x        Class         {x |   Memory  | sizeof|  allocs |  max    | instances\n"
        "{x----------------------{x-+-----------+-------+---------+---------+----------\n"
        "{W$A____________________{x | $B_______ | $C___ | $D_____ | $E_____ | $F____\n");
    TextTemplate sheet(form);
    sheet.set_target(ch);
    sheet.print_line(0);
    sheet.print_line(1);

    // Must run before the rows are copied, because it recomputes the reported figure that the
    // table shows and sorts by.
    refresh_class_memory();
    // A copy is sorted, since the real table is looked up by tag and must keep its order. Classes
    // with equal figures stay in tag order.
    MemoryClassInfo rows[MEMORY_CLASS_COUNT];
    for (unsigned tag = 0; tag < MEMORY_CLASS_COUNT; tag++)
        rows[tag] = memory_class(tag);
    std::stable_sort(rows, rows + MEMORY_CLASS_COUNT,
                     [](const MemoryClassInfo& a, const MemoryClassInfo& b) { return a.reported > b.reported; });

    long class_bytes = 0;
    for (const MemoryClassInfo& row : rows) {
        sheet.set('A', row.name, TEMPLATE_LEFT);
        sheet.set('B', row.reported);
        sheet.set('C', row.object_size);
        sheet.set('D', row.allocs);
        sheet.set('E', row.max);
        if (row.instances)
            sheet.set('F', row.instances);
        else
            sheet.set('F', "");
        sheet.print_line(2);
        // Adds up bytes, the block sizes of live blocks, not the reported column, so this total
        // need not equal the sum of the figures shown above it.
        class_bytes += row.bytes;
    }

    PoolStatistics pools(true);
    unsigned long managed = 0;
    unsigned long requested = 0;
    for (unsigned i = 0; i < PoolStatistics::ROWS; i++) {
        const PoolStatisticsRow& pool = pools.row(i);
        requested += pool.chunk_bytes;
        // A pool row with a block size counts its peak: 64-byte blocks with a peak of 100 add 6400
        // bytes. A row with block size 0 has nothing to multiply by, so all its chunk bytes count
        // as managed.
        if (pool.block_size)
            managed += static_cast<unsigned long>(pool.block_size) * pool.peak;
        else
            managed += pool.chunk_bytes;
    }

    sheet.print_line(1);
    // The letters keep their last values between prints, so without this the totals would repeat
    // the last class's numbers.
    for (char letter : {'C', 'D', 'E', 'F'})
        sheet.set(letter, "");
    const struct {
        const char* name;
        unsigned long value;
    } totals[] = {
        {"Total class memory", static_cast<unsigned long>(class_bytes)},
        {"Total managed memory", managed},
        {"Total requested memory", requested},
        {"Total system memory", static_cast<unsigned long>(resident_memory_bytes())},
    };
    for (const auto& total : totals) {
        sheet.set('A', total.name, TEMPLATE_LEFT);
        sheet.set('B', total.value);
        sheet.print_line(2);
    }
}

namespace {

// Affect slots of a vector: it keeps an AFFECT built in every slot of its
// capacity, and each of those is counted.
unsigned affect_slots(const AFFECT_LIST& list)
{
    return list.capacity();
}

// Prints nothing when counter and world agree. A counter of 12 against 10 found gives 2; a counter
// below the count gives a negative number, which is printed too. The flag any is only ever raised,
// so one variable can gather the outcome of a whole series of calls.
void report_difference(CHAR_DATA* ch, bool& any, int counter, long counted, const char* format)
{
    const long difference = counter - counted;
    if (!difference)
        return;
    any = true;
    print_to_char(ch, format, int(difference));
}

} // namespace

// Counts first and compares afterwards, changing nothing. Affects come from characters, objects
// and object prototypes together, so a new owner of an affect list has to be added here or its
// slots will show up as leaked.
void FF_ALLOCATOR::report_leaks(CHAR_DATA* ch)
{
    long chars = 0;
    long players = 0;
    long quests = 0;
    long affects = 0;
    for (CHAR_DATA* p = char_list; p; p = p->next) {
        chars++;
        affects += affect_slots(p->affected);
        if (!p->is_npc()) {
            players++;
            if (p->pcdata)
                quests += p->pcdata->quests.size();
        }
    }
    long objects = 0;
    for (OBJ_DATA* obj = object_list; obj; obj = obj->next) {
        objects++;
        affects += affect_slots(obj->affected);
    }
    long obj_indexes = 0;
    long mob_indexes = 0;
    long rooms = 0;
    long exits = 0;
    long resets = 0;
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; bucket++) {
        for (OBJ_INDEX_DATA* proto = obj_index_bucket(bucket); proto; proto = proto->next) {
            obj_indexes++;
            affects += affect_slots(proto->affected);
        }
        for (MOB_INDEX_DATA* proto = mob_index_bucket(bucket); proto; proto = proto->next)
            mob_indexes++;
        for (ROOM_INDEX_DATA* room = room_index_bucket(bucket); room; room = room->next) {
            rooms++;
            for (EXIT_DATA* exit : room->exit)
                if (exit)
                    exits++;
            for (RESET_DATA* reset = room->resets; reset; reset = reset->next)
                resets++;
        }
    }

    bool any = false;
    // Characters and objects are compared by instances, which the record pools lower as soon as a
    // record is discarded; memory waiting for the collector is therefore not taken for a leak. The
    // other classes are compared by allocs.
    report_difference(ch, any, memory_class(MC_CHAR_DATA).instances, chars, "%d chars leaked.\r\n");
    report_difference(ch, any, memory_class(MC_PC_DATA).allocs, players, "%d PCs leaked.\r\n");
    report_difference(ch, any, memory_class(MC_OBJ_DATA).instances, objects, "%d objects leaked.\r\n");
    report_difference(ch, any, memory_class(MC_QUEST_DATA).allocs, quests, "%d quests leaked.\r\n");
    report_difference(ch, any, memory_class(MC_AFFECT).allocs, affects, "%d affects leaked.\r\n");
    report_difference(ch, any, memory_class(MC_OBJ_INDEX_DATA).allocs, obj_indexes, "%d obj indexes leaked.\r\n");
    report_difference(ch, any, memory_class(MC_MOB_INDEX_DATA).allocs, mob_indexes, "%d mob indexes leaked.\r\n");
    report_difference(ch, any, memory_class(MC_ROOM_INDEX_DATA).allocs, rooms, "%d room indexes leaked.\r\n");
    report_difference(ch, any, memory_class(MC_EXIT_DATA).allocs, exits, "%d exits leaked.\r\n");
    report_difference(ch, any, memory_class(MC_RESET_DATA).allocs, resets, "%d resets leaked.\r\n");
    if (!any)
        write_to_char("No leaks detected.\r\n", ch);
}

namespace {

// Prints the raw pool snapshot, three lines' worth of figures for each row. The casts match the %d
// formats, as the fields are unsigned or 64-bit.
void show_pools(CHAR_DATA* ch)
{
    PoolStatistics pools(true);
    for (unsigned i = 0; i < PoolStatistics::ROWS; i++) {
        const PoolStatisticsRow& pool = pools.row(i);
        print_to_char(ch, "[%d]: inc = %d, npools = %d, max = %d, cur = %d\r\n", int(pool.block_size),
                      int(pool.blocks_per_chunk), int(pool.chunks), int(pool.peak), int(pool.in_use));
        print_to_char(ch, "  system = %d, av = %d\r\n", int(pool.chunk_bytes), int(pool.capacity_bytes));
        print_to_char(ch, "  free = %d, keep = %d\r\n", int(pool.free_blocks), int(pool.blocks_in_use));
    }
}

} // namespace

// text_differs is true when the texts differ, hence the negations. An empty or unknown argument
// falls through to the class table.
bool do_memory(CHAR_DATA* ch, char* argument)
{
    FF_ALLOCATOR& manager = FF_ALLOCATOR::instance();
    if (!text_differs(argument, "all"))
        show_pools(ch);
    else if (!text_differs(argument, "leaks"))
        manager.report_leaks(ch);
    else if (!text_differs(argument, "dump"))
        write_to_char(manager.dump_sources() ? "Ok.\r\n" : "Не удалось записать memory.dump.\r\n", ch);
    else
        manager.report_classes(ch);
    return false;
}
