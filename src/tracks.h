// Tracks that walkers leave in rooms, their aging, reading them with
// `track`; and the traps ninjas set from objects lying in a room.
#pragma once

#include <cstdint>

struct CHAR_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

// What a walker smelled of when it left its mark.
constexpr uint32_t TRACK_SMELL_BLOOD = 0x1;
constexpr uint32_t TRACK_SMELL_POISON = 0x2;
constexpr uint32_t TRACK_SMELL_DISEASE = 0x4;
constexpr uint32_t TRACK_SMELL_ADRENALINE = 0x8;
// A hunting servant has used the mark.
constexpr uint32_t TRACK_HUNTED = 0x10;

constexpr int TRACK_ENTRIES = 4;
constexpr int TRACK_MAX_AGE = 8;

struct TRACK_ENTRY {
    int32_t id = 0; // the walker's instance id; 0 an empty entry
    uint32_t smell = 0;
    int32_t age = 0;
    int8_t direction = -1; // where it went; negative: the trail breaks off
};

// A room's marks, newest first.
struct TRACK_DATA {
    TRACK_ENTRY entries[TRACK_ENTRIES];
};

// The walker leaves its mark in its room, going the direction (-1: it
// vanished here).
void leave_track(CHAR_DATA* ch, int direction);
// The periodic service: wind and rain age and wash the marks.
void track_update();
// Forgets which marks of the room hunting servants have used.
void clear_track_marks(ROOM_INDEX_DATA* room);

// The traps of ch's room act on it (only the hidden ones when asked); true
// when ch died.
bool spring_room_traps(CHAR_DATA* ch, bool only_hidden);
// Whether the trap is aimed at the walker.
bool trap_matches_victim(CHAR_DATA* walker, OBJ_DATA* trap, CHAR_DATA* setter);
// Whether the walker may search, disarm or be searched by the trap.
bool trap_may_touch(CHAR_DATA* walker, OBJ_DATA* trap, CHAR_DATA* setter);
// The trap strikes the walker.
void trap_fire(CHAR_DATA* walker, OBJ_DATA* trap, CHAR_DATA* setter);
// The object stops being a trap.
void disarm_trap_object(OBJ_DATA* trap);
// The trap firing now; its weapon is what the blow swings. Null when none.
OBJ_DATA* current_trap_object();
// More than one trap fires on this walker now.
bool several_traps_firing();
