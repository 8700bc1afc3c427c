// The immortals' commands that act on the world: moving, loading, purging,
// cloning, forcing, echoes, restoring and taking over mobiles.
#pragma once

#include <string>

struct CHAR_DATA;

// The answer of force when the command takes a player's secret.
constexpr const char* FORCE_SECRET_REFUSED = "You cannot force a player to do that.\r\n";
// The most objects one "load obj N.name" makes: each is a record in the
// world, and a mistyped count must not stall the game making millions.
constexpr int LOAD_OBJECTS_MAX = 100;
// What load obj answers for an "N." count above it.
constexpr const char* LOAD_TOO_MANY = "Не больше 100 предметов за раз.\r\n";
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

// "room <vnum|name>", "obj <name>", "mob <name>", or anything: a character,
// then a room, then an object. Null when nothing is found.
ROOM_INDEX_DATA* locate_room(CHAR_DATA* ch, const char* text);

// Harmful affects gone, damnation lifted, points full, on its feet.
void restore_char(CHAR_DATA* healer, CHAR_DATA* target);

// Whether the immortal's trust allows a copy of the object: never of a
// limited one, else by its level and cost.
bool may_clone_object(CHAR_DATA* ch, OBJ_DATA* obj);
// Copies into copy every object inside source that may be cloned, with its
// own contents.
void clone_contents(CHAR_DATA* ch, OBJ_DATA* source, OBJ_DATA* copy);

// What a listener named in a smote reads: its name becomes "you", its
// name with "'s" "your". At most 4607 characters.
std::string smote_text_for(const char* text, const char* name);

// The world statistics that stat shows by sub-command: the damage by level,
// the materials, an area, the exits between an area and the rest, and the
// ways into a room.
bool stat_damage(CHAR_DATA* ch, char* argument);
bool stat_material(CHAR_DATA* ch, char* argument);
bool stat_area(CHAR_DATA* ch, char* argument);
bool stat_area_exits(CHAR_DATA* ch, char* argument);
bool stat_exits(CHAR_DATA* ch, char* argument);
