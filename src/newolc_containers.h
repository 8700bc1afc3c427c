// Persistent containers: a container placed in a full-save area keeps its
// contents in a file of its own, named after its id. The contents are read
// the first time anything looks inside, written back when changed, and let
// go again once nobody has touched the container for a whole object-update
// pass.
#pragma once

struct AREA_DATA;
struct OBJ_DATA;

// Run-time state in the container prototype's value[1]; never written to
// area files.
constexpr int CONT_WILLSAVE = 0x20; // contents changed since the last save
constexpr int CONT_LOADED = 0x40;   // contents read from the file
constexpr int CONT_WILLFREE = 0x80; // untouched since the last update pass

// A home safe: a container whose contents live in a file of their own.
bool is_persistent_container(const OBJ_DATA* obj);
// The first object inside the container; a persistent container reads its
// file first unless it already has.
OBJ_DATA* get_contents(OBJ_DATA* container);
// Marks a persistent container's contents as changed; returns it.
OBJ_DATA* mark_container_changed(OBJ_DATA* container);
// The object update's step for a persistent container in a room: one
// nobody touched for a whole pass is written back when changed, else its
// contents are let go.
void update_container(OBJ_DATA* container);
// For a persistent container being destroyed, once no other copy is left:
// its prototype forgets the loaded contents, so that the next copy (made by
// a reset) reads the file again instead of overwriting it.
void forget_destroyed_container(OBJ_DATA* container);

// The boot check: reads every persistent container of the full-save areas
// and reports the files that belong to none of them.
void load_all_containers();
// Writes the area's loaded persistent containers (all, or only the changed
// ones); true when every file was written.
bool save_area_containers(AREA_DATA* area, bool all);
// Every loaded persistent container of the full-save areas written.
void save_all_containers();
// The changed ones only.
void save_containers();
