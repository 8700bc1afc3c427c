// The meteorite: a fall time and a target room that the immortals prepare,
// kept across reboots in the script variable store. Nothing counts the
// time down yet; this is the state and its command.
#pragma once

#include <string>

struct ROOM_INDEX_DATA;

struct MeteoriteState {
    int tick = 0;                     // ticks to the fall; 0 unset
    ROOM_INDEX_DATA* room = nullptr;  // null unset
};

extern MeteoriteState meteorite;

// Draws of a random target before the meteorite gives up on a world that
// offers no acceptable room.
constexpr int METEORITE_ROOM_TRIES = 1000;

// Reads (and erases) the saved entity and draws what it lacks.
void meteorite_init();
// Stores the state as the entity "meteorit"; with no room set the saved
// entity is left as it was.
void meteorite_save();
// Whether a random draw may aim at the room.
bool meteorite_room_acceptable(ROOM_INDEX_DATA* room);

// The longest text garble_text works on; the rest is cut off.
constexpr size_t GARBLE_TEXT_LIMIT = 4607;

// A vision of the text: line breaks as blanks, colour codes dropped, the
// first character hidden and the rest randomly hidden, swapped, doubled or
// lost; a higher bonus spoils less.
std::string garble_text(const char* text, int bonus);
