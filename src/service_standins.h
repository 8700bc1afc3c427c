// Services of the game's later subsystems that the world records call.
// Each moves to its own component, with its real behaviour, when that
// component is built; until then each gives the neutral answer.
#pragma once

#include <cstdint>

#include "affects.h"
#include "war.h"
#include "game.h"
#include "labirint.h"

struct AREA_DATA;
struct CHAR_DATA;
struct CLAN_DATA;
struct MOB_INDEX_DATA;
struct OBJ_DATA;
struct RACE_DATA;
struct ROOM_INDEX_DATA;

struct OBJ_COMMON;

// Magic.

// The area of player mansions; null until homes are loaded.
extern AREA_DATA* mansion_area;

// Games.

// Resets.

// ---------------------------------------------------------------------------
// Stand-ins for argument parsing and target words.


// ---------------------------------------------------------------------------
// Stand-ins for what the prompt reads (standins_prompt.cpp).

// The Russian text for a player who reads exits in Russian, else the
// English one.
const char* language_text(CHAR_DATA* ch, const char* english, const char* russian);

// ---------------------------------------------------------------------------
// Stand-ins for wear checks, resistances and recalculation.


// ---------------------------------------------------------------------------
// Stand-ins for object places and destruction.


// ---------------------------------------------------------------------------
// Stand-ins for magic, fights and the world around affects (standins_magic.cpp).


// Adds to the casts a player's fight statistics count (nothing is counted
// until fight statistics exist).
// The first value of the alchemy essence; until essences exist a middling
// one, which neither feeds nor quenches a fire.
int essence_first_value(int essence);
extern int (*essence_first_value_answer)(int essence);

// ---------------------------------------------------------------------------
// Stand-ins for moving characters and taking them out of the world.
struct UNDEAD_DATA;


// ---------------------------------------------------------------------------
// Stand-ins for entering and leaving the game (standins_enter.cpp).


// ---------------------------------------------------------------------------
// Stand-ins for the object records of player files (standins_player_objects.cpp).


// ---------------------------------------------------------------------------
// Stand-ins for the keys of the player file (standins_player_char.cpp).


// ---------------------------------------------------------------------------
// Stand-ins for what loading and saving players call in the account, clan,
// container and mansion components (standins_player_file.cpp).


// ---------------------------------------------------------------------------
// Stand-ins for the renames that character creation calls
// (standins_creation.cpp).

// Renames a player by the alphabet of the new name (English or Russian),
// with the refusals told to the actor; by_itself when the player renames
// itself.
bool rename_char(CHAR_DATA* actor, CHAR_DATA* ch, const char* new_name, bool by_itself);

// ---------------------------------------------------------------------------
// Stand-ins for what the pulse updates call in fights, commands, games and
// scripts (standins_pulse.cpp).


// ---------------------------------------------------------------------------
// Stand-ins the look commands and the room display call.


// ---------------------------------------------------------------------------
// Stand-ins the movement rules call.



// ---------------------------------------------------------------------------
// Stand-ins the sharing of a kill's experience calls (standins_experience.cpp,
// added by experience).
struct WAR_DATA;


// ---------------------------------------------------------------------------
// Stand-ins a death calls (standins_death.cpp).

// Where a player who died in the labyrinth comes back (after its price is
// paid); null: the ordinary recall room. No labyrinth runs yet.
ROOM_INDEX_DATA* labyrinth_death_room(CHAR_DATA* ch);

// ---------------------------------------------------------------------------
// Stand-ins the corpse calls (standins_corpse.cpp).



// ---------------------------------------------------------------------------
