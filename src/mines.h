// The mines and the small shared helpers that live with them.
#pragma once

#include <vector>

struct AREA_DATA;
struct ROOM_INDEX_DATA;

// A direction (0..5) chosen uniformly among those whose exit exists
// (present) or is missing (!present); -1 when there is none.
int random_exit_direction(ROOM_INDEX_DATA* room, bool present);

// Stand-ins until the mines keep their veins: no room is a candidate, no
// area counts any and no room has an ore. Tests may name the candidate
// rooms (each counted in its area) through mine_candidate_rooms_for_tests.
bool is_mine_candidate_room(ROOM_INDEX_DATA* room, ROOM_INDEX_DATA** below);
int area_mine_candidate_count(AREA_DATA* area);
int room_ore_kind(ROOM_INDEX_DATA* room);
extern const std::vector<ROOM_INDEX_DATA*>* mine_candidate_rooms_for_tests;
