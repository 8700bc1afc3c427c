// The mines: ore veins under the mountains, the shafts down to them and
// their cave-ins, and the small shared helpers that live with them.
#include "mines.h"

#include <algorithm>
#include <vector>

#include "act_enter.h"
#include "building.h"
#include "comm.h"
#include "db.h"
#include "lookup.h"
#include "materials.h"
#include "mem.h"
#include "newolc.h"
#include "objects.h"
#include "profiler.h"
#include "random.h"
#include "util.h"

// Runs the life of ore veins: they open under mountain rooms, are worked out and vanish together
// with their shafts. mines_init must run first, since it gives each ore its kind and countdown and
// counts the candidate rooms that later draws and walks rely on. After that PulseMine counts down
// and triggers both the cave-ins of oreless shafts and the look at each ore's veins. The candidate
// test ties these steps together, and a shared list of collapsed shafts keeps them from touching
// freed rooms. Random cave-ins, crumbling containers and a few room helpers stand beside this
// cycle.
MineOre mine_ores[MINE_ORE_COUNT] = {
    {"platinum", 39600, 2, 300000, 300010},  {"gold", 32400, 2, 300001, 300011},
    {"mithril", 36000, 2, 300002, 300012},   {"silver", 25200, 3, 300003, 300013},
    {"titanium", 25200, 3, 300004, 300014},  {"copper", 7200, 4, 300005, 300015},
    {"lead", 10800, 4, 300006, 300016},      {"tin", 7200, 4, 300007, 300017},
    {"iron", 1800, 5, 300008, 300018},       {"diamond", 68400, 1, 300020, 300030},
    {"ruby", 72000, 1, 300021, 300031},      {"emerald", 72000, 1, 300022, 300032},
    {"sapphire", 72000, 1, 300023, 300033},  {"garnet", 28800, 2, 300024, 300034},
    {"crystal", 21600, 2, 300025, 300035},   {"opal", 36000, 2, 300026, 300036},
    {"topaz", 36000, 2, 300027, 300037},     {"turquoise", 28800, 2, 300028, 300038},
};

// The shafts of the boot stand a full period before the first cave-in.
int mine_cave_in_countdown = MINE_CAVE_IN_PERIOD;
// One counter serves all rooms, so the every-fourth rule holds over the whole world and not for
// each room.
int mine_reset_counter = 0;

namespace {

constexpr int64_t MINE_ROOM_BIO = 0x10000000000;      // the room flag "bio"
constexpr int64_t MINE_EXCLUDED_AREAS = 0x8000080; // godsonly, no_quests
constexpr int MINE_DOWN = 5;

// Shafts destroyed during the current walk over the candidate rooms.
std::vector<ROOM_INDEX_DATA*> mine_collapsed_rooms;

const char* const MINE_CAVE_IN_INSIDE =
    "{RНа тебя обрушился потолок! Твой труп уже никто не сможет отыскать...{x\r\n";
const char* const MINE_CAVE_IN_NEARBY = "Земля дрожит. Доносится грохот обвала.\r\n";

// The rooms of the areas that count candidates, in area and room order.
template <typename Visit>
void mine_for_each_candidate(Visit visit)
{
    // The rooms are copied before the first visit because a visit may destroy rooms, which would
    // break a walk along next_in_area. Areas with a count of 0, the excluded ones among them, are
    // never entered.
    std::vector<ROOM_INDEX_DATA*> rooms;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area->mine_candidates > 0)
            for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area)
                rooms.push_back(room);
    // Destroying a shaft frees a room that may stand further on in the
    // copy: those are skipped, and the shaft is asked for again at each room.
    mine_collapsed_rooms.clear();
    for (ROOM_INDEX_DATA* room : rooms) {
        // Compares pointers only, and must come before the candidate test, which reads the room.
        if (std::find(mine_collapsed_rooms.begin(), mine_collapsed_rooms.end(), room) != mine_collapsed_rooms.end())
            continue;
        ROOM_INDEX_DATA* below = nullptr;
        if (is_mine_candidate_room(room, &below))
            visit(room, below);
    }
}

// The shaft goes, and with it whoever is down there.
void mine_collapse_shaft(ROOM_INDEX_DATA* shaft, bool shake)
{
    // Recorded here so that walks and the worked list can skip the pointer once the room is freed.
    // A shaft destroyed during a walk has to go through this function.
    mine_collapsed_rooms.push_back(shaft);
    destroy_room(shaft, MINE_CAVE_IN_INSIDE, shake ? MINE_CAVE_IN_NEARBY : "");
}

// One look at the veins of a single ore: it opens at most one new vein, then clears the worked
// ones if enough have piled up. For iron, with 5 veins, 4 active and 5 worked rooms mean that one
// vein opens and the worked rooms are cleared; with only 4 worked, they stay as they are.
void mine_look_at_veins(MineOre& ore)
{
    int active = 0;
    std::vector<ROOM_INDEX_DATA*> worked;
    mine_for_each_candidate([&](ROOM_INDEX_DATA* room, ROOM_INDEX_DATA* below) {
        if (room->ore_kind != ore.kind)
            return;
        // A vein is active while either the surface room or its shaft is not depleted. It is
        // worked only when the room is depleted and the shaft, if there is one, is depleted too.
        if (!(room->room_flags & ROOM_DEPLETED) || (below && !(below->room_flags & ROOM_DEPLETED)))
            ++active;
        else
            worked.push_back(room);
    });
    if (active < ore.veins)
        open_vein(ore.kind);
    if (int(worked.size()) < ore.veins)
        return;
    bool first = true;
    for (ROOM_INDEX_DATA* room : worked) {
        ROOM_INDEX_DATA* below = nullptr;
        // The list still holds what open_vein and earlier turns of this loop destroyed, as only a
        // new walk clears it. The freed-room check stands first because the other two read the
        // room, and the shaft is looked up afresh.
        if (std::find(mine_collapsed_rooms.begin(), mine_collapsed_rooms.end(), room) != mine_collapsed_rooms.end() ||
            room->ore_kind != ore.kind || !is_mine_candidate_room(room, &below))
            continue;
        if (below) {
            // Only the first collapse of a look passes the text for the neighbours, so many shafts
            // falling at once are announced once.
            mine_collapse_shaft(below, first);
            first = false;
        }
        room->room_flags &= ~ROOM_DEPLETED;
        room->ore_kind = 0;
    }
}

} // namespace

// Needs the areas and rooms loaded. It is also what makes kind nonzero, which the rest of the code
// uses to tell ore from no ore.
void mines_init()
{
    note_boot_step("mines_init");
    for (int i = 0; i < MINE_ORE_COUNT; ++i) {
        MineOre& ore = mine_ores[i];
        // Ores the material table does not name still need a kind of their
        // own: one beyond the table, so that no two ores share a kind and
        // none is taken for "no ore".
        const int material = material_index(ore.name);
        ore.kind = material > 0 ? material : MATERIAL_COUNT + i;
        // A random start spreads the first looks: iron gets 0 to 1800 seconds.
        ore.countdown = number_range(0, ore.period);
    }
    for (AREA_DATA* area = area_first; area; area = area->next) {
        // Zeroed before the exclusion test, so an area with either excluded flag ends with 0 and
        // takes no part in walks or draws.
        area->mine_candidates = 0;
        if (area->flags & MINE_EXCLUDED_AREAS)
            continue;
        for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area) {
            ROOM_INDEX_DATA* below = nullptr;
            if (!is_mine_candidate_room(room, &below))
                continue;
            ++area->mine_candidates;
            if (below) {
                // Where a shaft is already dug, the ore is down there: the surface room is marked
                // depleted and takes its kind from the shaft, so the vein counts as active for as
                // long as the shaft is not depleted.
                room->room_flags |= ROOM_DEPLETED;
                room->ore_kind = below->ore_kind;
            }
        }
    }
}

void PulseMine()
{
    ProfileScope scope("pulse_mine");
    CoreSection section("PulseMine", nullptr);
    mine_cave_in_countdown -= MINE_PULSE_SECONDS;
    // Fires only below zero: from 7200 in steps of 13 that is the 554th pulse, when the countdown
    // reaches -2.
    if (mine_cave_in_countdown < 0) {
        mine_cave_in_countdown = MINE_CAVE_IN_PERIOD;
        mine_for_each_candidate([](ROOM_INDEX_DATA* room, ROOM_INDEX_DATA* below) {
            // Spares rooms that have an ore kind, as mine_look_at_veins decides about those.
            if (room->ore_kind != 0 || !below)
                return;
            mine_collapse_shaft(below, true);
            room->room_flags &= ~ROOM_DEPLETED;
        });
    }
    for (MineOre& ore : mine_ores) {
        ore.countdown -= MINE_PULSE_SECONDS;
        if (ore.countdown > 0)
            continue;
        // Between half and one and a half periods, so the period is the average: iron waits 900 to
        // 2700 seconds.
        ore.countdown = number_range(ore.period / 2, 3 * ore.period / 2);
        mine_look_at_veins(ore);
    }
}

void open_vein(int kind)
{
    // Every candidate has the same chance, so an area weighs as much as it
    // has candidates.
    int total = 0;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area->mine_candidates > 0)
            total += area->mine_candidates;
    if (total <= 0)
        return;
    // With counts 3, 0 and 5 the draw is 0 to 7. A draw of 4 passes the first area, leaving 1,
    // skips the second and lands in the third, on its second candidate.
    int index = number_range(0, total - 1);
    AREA_DATA* chosen = nullptr;
    for (AREA_DATA* area = area_first; area && !chosen; area = area->next) {
        if (area->mine_candidates <= 0)
            continue;
        if (index < area->mine_candidates)
            chosen = area;
        else
            index -= area->mine_candidates;
    }
    if (!chosen)
        return;
    // The count is the boot's: a room built or destroyed since may leave
    // the drawn place without a candidate.
    for (ROOM_INDEX_DATA* room = chosen->rooms; room; room = room->next_in_area) {
        ROOM_INDEX_DATA* below = nullptr;
        // The index goes down only for candidates, because the first test short-circuits for other
        // rooms.
        if (!is_mine_candidate_room(room, &below) || index-- > 0)
            continue;
        // An old shaft goes before the new vein is set, so the vein starts without one. Clearing
        // the depleted flag makes it count as active.
        if (below)
            mine_collapse_shaft(below, true);
        room->room_flags &= ~ROOM_DEPLETED;
        room->ore_kind = kind;
        return;
    }
}

// Compares the lowest vnum exactly; an area that merely contains that vnum does not match. Null is
// not a mines area.
bool is_mines_area(const AREA_DATA* area)
{
    return area && area->min_vnum == MINES_AREA_VNUM;
}

AREA_DATA* find_mines_area()
{
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (is_mines_area(area))
            return area;
    return nullptr;
}

// Rolls above 6 do nothing, 3 to 6 cut one exit, and lower ones bury the room. A room with no exit
// to cut is buried on 3 to 6 as well.
void mine_random_cave_in()
{
    AREA_DATA* mines_area = find_mines_area();
    if (!mines_area)
        return;
    int rooms = 0;
    for (ROOM_INDEX_DATA* room = mines_area->rooms; room; room = room->next_in_area)
        ++rooms;
    if (rooms <= MINE_STABLE_ROOMS)
        return;
    const int roll = random_percent();
    if (roll > 6)
        return;
    ROOM_INDEX_DATA* room = pick_random_room(nullptr, mines_area, 0, 0, 0, 0);
    // After refused draws the pick falls back to a room of the town, which
    // must never be buried.
    if (!room || room->area != mines_area)
        return;
    if (roll >= 3) {
        const int door = random_exit_direction(room, true);
        if (door >= 0) {
            unlink_exit(room, door);
            tell_area_awake("Где-то обрушились камни.\r\n", room, nullptr, false);
            return;
        }
    }
    destroy_room(room, MINE_CAVE_IN_INSIDE, MINE_CAVE_IN_NEARBY);
}

void mine_reset_hook(ROOM_INDEX_DATA* room)
{
    if (!room)
        return;
    OBJ_DATA* heap = nullptr;
    for (OBJ_DATA* obj = room->contents; obj && !heap; obj = obj->next_content)
        if (obj->prototype && obj->prototype->vnum == MINE_CRUMBLING_VNUM)
            heap = obj;
    if (!heap)
        return;
    // Any player in the room puts the crumbling off. This stands before the counter, so such
    // resets do not use up a turn.
    for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room)
        if (!ch->is_npc())
            return;
    // The value before the increment is tested, so turns 0, 4, 8 and so on crumble, the very first
    // included.
    if (mine_reset_counter++ % 4 != 0)
        return;
    SpillGuard spill;
    destroy_obj_keep_contents(heap);
}

// below is set to null before any test, so callers may read it after a false result as well. A
// down exit without a target room counts as no exit; one leading outside the mines rules the room
// out.
bool is_mine_candidate_room(ROOM_INDEX_DATA* room, ROOM_INDEX_DATA** below)
{
    if (below)
        *below = nullptr;
    if (!room || room->sector != SECT_MOUNTAIN || (room->room_flags & MINE_ROOM_BIO))
        return false;
    EXIT_DATA* down = exit_by_direction(room, MINE_DOWN);
    if (!down || !down->to_room)
        return true;
    if (!is_mines_area(down->to_room->area))
        return false;
    if (below)
        *below = down->to_room;
    return true;
}

int area_mine_candidate_count(AREA_DATA* area)
{
    return area ? area->mine_candidates : 0;
}

int room_ore_kind(ROOM_INDEX_DATA* room)
{
    return room ? room->ore_kind : 0;
}

const MineOre* mine_ore_by_kind(int kind)
{
    // Kinds are 0 until mines_init has run, so without this test 0 could match the first row.
    if (kind == 0)
        return nullptr;
    for (const MineOre& ore : mine_ores)
        if (ore.kind == kind)
            return &ore;
    return nullptr;
}

// Goes through connections, so only characters with a descriptor past the nanny stage hear it.
// Both area and home must match the room's, and the whole room of except is left out, not just
// that character.
void tell_area_awake(const char* text, ROOM_INDEX_DATA* room, CHAR_DATA* except, bool outdoors_only)
{
    if (!text || !room)
        return;
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        CHAR_DATA* ch = d->character;
        if (d->nanny || !ch || !ch->in_room || ch->position <= POS_SLEEPING)
            continue;
        if (ch->in_room->area != room->area || ch->in_room->home != room->home)
            continue;
        if (except && ch->in_room == except->in_room)
            continue;
        if (outdoors_only && (ch->in_room->room_flags & ROOM_INDOORS))
            continue;
        write_to_char(text, ch);
    }
}

// Gathers the matching directions first, so each has the same chance. With exits at 0, 2 and 5 and
// present true, the draw is over three entries; with present false it is over the others.
int random_exit_direction(ROOM_INDEX_DATA* room, bool present)
{
    if (!room)
        return -1;
    int candidates[MAX_DIRECTIONS];
    int count = 0;
    for (int door = 0; door < MAX_DIRECTIONS; ++door)
        if ((room->exit[door] != nullptr) == present)
            candidates[count++] = door;
    if (count == 0)
        return -1;
    return candidates[number_range(0, count - 1)];
}
