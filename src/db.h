// The world's areas: boot and resets.
#pragma once

#include <cstdio>

// Builds the world before the first pulse; ends the process on failure.
void Boot_db();

struct AREA_DATA;
struct OBJ_INDEX_DATA;
struct ROOM_INDEX_DATA;

// Set while the world boots, until the persistent containers are handled;
// resets log their warnings only then.
extern bool boot_in_progress;
// Set while every player file is scanned at boot.
extern bool full_scan_in_progress;
// The command line asked to load and rewrite every persistent container.
extern bool check_containers_at_boot;
// Minutes to the automatic reboot; -1 when none is pending.
extern int reboot_countdown;
// Rooms 90 and 93: where newcomers wait, and their pets and followers.
extern ROOM_INDEX_DATA* waiting_room;
extern ROOM_INDEX_DATA* waiting_pets_room;
// The areas of room 2 and of room 90, and the template of the duel arena
// (the last area whose lowest vnum is 600000); null when missing.
extern AREA_DATA* limbo_area;
extern AREA_DATA* waiting_area;
extern AREA_DATA* arena_template_area;
// The mines under the mountains (the area whose lowest vnum is 300000);
// null when missing.
extern AREA_DATA* mine_area;
// The belfry (the area whose lowest vnum is 790000): nobody is summoned
// into it, no gate leads out of it and kills there move no alignment; null
// when missing.
extern AREA_DATA* second_special_area;

// Test aid: while set, the boot reports each step it takes, and each
// stand-in called in a step's place reports itself, in order.
extern void (*boot_step_observer)(const char* step);
void note_boot_step(const char* step);
// Reads the forbidden names; a missing file leaves the list empty.
void load_badnames();
// Writes the whole list; false (logged) when the file was not replaced.
bool save_badnames();
// Reads a RESETS section (old_form false) or a RESETOLD section into the
// reset lists of the rooms; malformed data ends the process.
void Load_resets(FILE* fp, bool old_form);
// Carries out the room's reset list; null does nothing.
void reset_room(ROOM_INDEX_DATA* room);
// Resets every room of the area unless it is never reset; null does nothing.
void reset_area(AREA_DATA* area);
// The room reset_area is working on, else null.
extern ROOM_INDEX_DATA* room_being_reset;
// Ages the area and resets it when it is old enough.
void area_update(AREA_DATA* area);
// Ages every area and resets those old enough.
void areas_update();
// The RANDOM script events of areas and of objects.
void areas_random_update();
void objects_random_update();
// Links every exit and checks every reset list after the areas are read;
// throws an int on a contradiction the boot cannot repair.
void fix_exits();
// Brings old-format object prototypes to the scale of the world.
void Convert_objects();
// Converts one old-format prototype; null or new-format does nothing.
void Obj_convert(OBJ_INDEX_DATA* proto);
// Moves the variables of flagged mobiles and rooms into the variable store.
void capture_script_variables();
// Writes the variable store; the shutdown path calls it once the game loop
// has ended, never a destructor at exit.
void save_script_variables();
struct ScriptVarStore;
// The one variable store, made on first use.
ScriptVarStore& get_script_var_store();
// Rebuilds the clan member lists from every player file, deleting on the
// way characters long gone; ends the process when the folder cannot be read.
void Full_scan();

// The best plain applies of wearable prototypes, built at boot: per wear
// slot (finger, neck, body, head, legs, feet, hands, arms, shield, about,
// waist, wrist, wield, hold, float, tail), per object level 0..101, per
// location (hit points, mana, moves, hitroll, damroll, heal bonus).
struct BEST_AFFECT {
    int modifier;
    int vnum;
};
constexpr int BEST_AFFECT_SLOTS = 16;
constexpr int BEST_AFFECT_LEVELS = 102;
constexpr int BEST_AFFECT_LOCATIONS = 6;
extern BEST_AFFECT best_affects[BEST_AFFECT_SLOTS][BEST_AFFECT_LEVELS][BEST_AFFECT_LOCATIONS];
// Rebuilds the tables from the loaded prototypes.
void build_best_affects();

// ---------------------------------------------------------------------------
// Vnum indexes of prototypes and rooms, and making live records from them.

struct CHAR_DATA;
struct MOB_INDEX_DATA;
struct OBJ_DATA;
struct OBJ_INDEX_DATA;
struct ROOM_INDEX_DATA;

constexpr int INDEX_HASH_SIZE = 1024;

// Thrown by a lookup that must find its prototype.
struct MissingPrototype {
    int vnum;
};

MOB_INDEX_DATA* get_mob_index(int vnum, bool must_exist = false);
OBJ_INDEX_DATA* get_obj_index(int vnum, bool must_exist = false);
// Null for negative or unknown vnums; with log an unknown one is warned.
ROOM_INDEX_DATA* get_room_index(int vnum, bool log = false);

struct AREA_DATA;
// A new room of the area, in the room index and the area's room list; a
// negative vnum takes the first free vnum of the area's range. Null when
// the vnum is taken or none is left.
ROOM_INDEX_DATA* create_room(AREA_DATA* area, int vnum);

// New records go at the head of their bucket's chain.
void index_add_mob(MOB_INDEX_DATA* proto);
void index_add_obj(OBJ_INDEX_DATA* proto);
void index_add_room(ROOM_INDEX_DATA* room);
// Taken out by the records' destructors.
void index_remove_mob(MOB_INDEX_DATA* proto);
void index_remove_obj(OBJ_INDEX_DATA* proto);
void index_remove_room(ROOM_INDEX_DATA* room);
// Bucket heads, for walks over every record of a kind.
ROOM_INDEX_DATA* room_index_bucket(int bucket);
OBJ_INDEX_DATA* obj_index_bucket(int bucket);
MOB_INDEX_DATA* mob_index_bucket(int bucket);

extern int top_vnum_mob;
extern int top_vnum_obj;
// Rooms the world cannot do without, found at boot.
extern ROOM_INDEX_DATA* temple_room; // 3001
extern ROOM_INDEX_DATA* altar_room;  // 3054

CHAR_DATA* create_mobile(MOB_INDEX_DATA* proto);
OBJ_DATA* create_object(OBJ_INDEX_DATA* proto, int level, bool numbered);
// Clone a live NPC or object onto another one made from the same prototype.
void duplicate_mobile(CHAR_DATA* source, CHAR_DATA* target);
void duplicate_object(OBJ_DATA* source, OBJ_DATA* target);
