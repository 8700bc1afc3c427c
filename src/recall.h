// Praying to be taken to a room: the recall commands and whoever else sends
// a character home by prayer.
#pragma once

struct CHAR_DATA;
struct ROOM_INDEX_DATA;

// The character (its rider when it carries one), its mount and its pet pray
// to be taken to the room. The room sees the prayer; fled is told after
// escaping a fight (a "%d" in it stands for the experience lost); the room
// left sees vanish.
void recall_to(CHAR_DATA* ch, ROOM_INDEX_DATA* target, const char* prayer, const char* fled, const char* vanish);
