// Private copies of template rooms (clone areas), the labyrinth built from
// them, and placing characters in the world when they enter the game.
#pragma once

#include <vector>

struct AREA_DATA;
struct CHAR_DATA;
struct ROOM_INDEX_DATA;

// The template vnums of the labyrinth and where its copies begin.
constexpr int LABYRINTH_FIRST_VNUM = 500000;
constexpr int LABYRINTH_LAST_VNUM = 509999;
constexpr int LABYRINTH_CLONE_VNUM = 510000;
constexpr int LABYRINTH_MIN_LEVEL = 40;

// The labyrinth's template area, found at boot by its first vnum.
extern AREA_DATA* labyrinth_area;
// Finds the labyrinth's template area among the areas read and lets the
// reaper free its unowned copies.
void find_labyrinth_area();

// Templates whose unowned clones the reaper destroys.
std::vector<AREA_DATA*>& reapable_clone_templates();

// A new clone area at the head of the area list: the template's texts,
// settings and script variables, the owner (may be null), the vnum range
// and the vnum offset of its copies, level range the owner's.
AREA_DATA* create_clone_area(AREA_DATA* base, CHAR_DATA* owner, int min_vnum, int max_vnum, int offset);
// A copy of the template room under the new vnum in the clone area; null
// (logged) when there is no template, when check is set and the template is
// no labyrinth room, or when the vnum is taken. Its exits are not linked
// yet: their targets are the template's, by vnum.
ROOM_INDEX_DATA* create_room_clone(AREA_DATA* area, ROOM_INDEX_DATA* base, int vnum, bool check);
// The owner's copy of the labyrinth block that holds the template room,
// made when he has none; null when none can be made. The copy of template
// room v is room v + the clone's vnum_offset.
AREA_DATA* labyrinth_create_clone(CHAR_DATA* owner, int template_vnum);
// Destroys up to three clones nobody owns or stands in.
void labyrinth_update();

// Places a player entering the game: with waiting in the waiting room (its
// pet and followers in the room beside it), else in its saved room, or the
// default entry room when it has none or may not log in there. Its pet and
// followers come along.
void load_to_room(CHAR_DATA* ch, bool waiting);
