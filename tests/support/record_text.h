// World records as text, one field a line, so that two loads of the same
// files can be compared record by record.
#pragma once

#include <string>

struct AREA_DATA;
struct MOB_INDEX_DATA;
struct OBJ_INDEX_DATA;
struct ROOM_INDEX_DATA;

// The words of a keyword list in byte order. A long description's words in
// parentheses join the list after the name's on the first load and before
// them once written as "keys": the same words, in another order.
std::string sorted_words(const char* list);

std::string describe_mob(const MOB_INDEX_DATA* mob);
// Affects are listed sorted: a saved object gives them back in the writer's
// order.
std::string describe_obj(const OBJ_INDEX_DATA* obj);
// The room with its extra descriptions, home, exits and resets.
std::string describe_room(const ROOM_INDEX_DATA* room);
// The header and climate, then every mobile and object prototype of the
// vnum range and every room, in the area's order.
std::string describe_area(const AREA_DATA* area);
