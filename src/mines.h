// The mines: ore veins under the mountains, the shafts down to them, their
// cave-ins, the treating of raw materials, and the small shared helpers that
// live with them.
#pragma once

struct AREA_DATA;
struct CHAR_DATA;
struct ROOM_INDEX_DATA;

// The lowest vnum of the mines area.
constexpr int MINES_AREA_VNUM = 300000;
// A container of the mines that now and then crumbles at a reset.
constexpr int MINE_CRUMBLING_VNUM = 300100;
// Rooms of this many or fewer in the mines area never cave in at random.
constexpr int MINE_STABLE_ROOMS = 9;
// The seconds between the cave-ins of shafts under rooms without ore.
constexpr int MINE_CAVE_IN_PERIOD = 7200;
// The mines service runs every 13 seconds.
constexpr int MINE_PULSE_SECONDS = 13;

// One kind of ore: where veins of it open and how many at most.
struct MineOre {
    const char* name;
    int period; // seconds between two looks at its veins, on average
    int veins;  // the largest number of veins
    int ore_vnum;
    int product_vnum;
    int kind = 0;      // the room field naming it; 0 is no ore
    int countdown = 0; // seconds to the next look
};
constexpr int MINE_ORE_COUNT = 18;
extern MineOre mine_ores[MINE_ORE_COUNT];

// The mines area is the one whose vnums start at MINES_AREA_VNUM.
bool is_mines_area(const AREA_DATA* area);
// Null when the world has no mines.
AREA_DATA* find_mines_area();
// Seconds to the next cave-in of the shafts under rooms without ore.
extern int mine_cave_in_countdown;
// Counts the resets of rooms holding the crumbling container.
extern int mine_reset_counter;

// At boot, after the areas are read: the ore kinds, the mines area, every
// area's candidate rooms, and the veins of the shafts already dug.
void mines_init();
// The mines service: shafts cave in, veins open and worked ones collapse.
void PulseMine();
// A new vein of the ore kind under a candidate room drawn at random.
void open_vein(int kind);
// Once a minute: a large mines area may lose an exit or a whole room.
void mine_random_cave_in();
// At a room's reset: the crumbling container now and then falls apart.
void mine_reset_hook(ROOM_INDEX_DATA* room);

// A mountain room whose way down is missing or leads into the mines; below
// gets its shaft, or null.
bool is_mine_candidate_room(ROOM_INDEX_DATA* room, ROOM_INDEX_DATA** below);
// The candidate rooms the area counted at boot.
int area_mine_candidate_count(AREA_DATA* area);
// The ore kind of the vein under the room; 0 none.
int room_ore_kind(ROOM_INDEX_DATA* room);
// The ore row of a kind, or null.
const MineOre* mine_ore_by_kind(int kind);

// The text to the awake characters of players in the room's area and home,
// except those in the room of except and, when outdoors_only, those indoors.
void tell_area_awake(const char* text, ROOM_INDEX_DATA* room, CHAR_DATA* except, bool outdoors_only);

// A direction (0..5) chosen uniformly among those whose exit exists
// (present) or is missing (!present); -1 when there is none.
int random_exit_direction(ROOM_INDEX_DATA* room, bool present);
