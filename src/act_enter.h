// Entering portals, and the random room that portals, spells and scripts
// send characters to.
#pragma once

#include <cstdint>

struct AREA_DATA;
struct CHAR_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

// Where a random destination falls back to after too many refusals.
constexpr int RANDOM_ROOM_FALLBACK = 3001;

// A random room for the character (or for nobody) in the area, or in a
// random area without the area flags of the masks (the first flag word's
// bits in the *_low masks, the second word's in the *_high ones), avoiding
// rooms with the room flags of the masks, private rooms, other classes'
// guilds and homes the character may not enter. After ten refused draws
// the fallback room (null when the world has none).
ROOM_INDEX_DATA* pick_random_room(CHAR_DATA* ch, AREA_DATA* area, uint32_t area_low, uint32_t area_high,
                                  uint32_t room_low, uint32_t room_high);

// Takes the character through the portal, with the followers that come
// along (primary is false for them: they use no charge).
void enter_portal(CHAR_DATA* ch, OBJ_DATA* portal, bool primary);
