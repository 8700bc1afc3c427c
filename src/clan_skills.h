// Clan skills: powers a clan buys with its power points (the clan bank's
// quest points) and its members invoke with the clanskill command.
#pragma once

#include "std/vector.h"

struct CHAR_DATA;
struct CLAN_DATA;
struct ROOM_INDEX_DATA;
class ScriptValue;

struct CLAN_SKILL {
    const char* name;
    const char* rus_name;
    const char* description;
    const char* clan; // the owning clan's name; empty: any clan at war
    int price;        // power points
    int delay;        // seconds the user waits
    bool (*handler)(CHAR_DATA* ch, char* argument); // true: took effect, the price is paid
};
// Ends with a row without a handler.
extern const CLAN_SKILL clan_skill_table[];

// Vnums the skills need.
constexpr int CRUCIFIX_VNUM = 64;
constexpr int CRUCIFY_LOG_VNUM = 300060;
constexpr int DRAGON_NURSERY_VNUMS[2] = {408012, 408018};

bool clanskill_crucify(CHAR_DATA* ch, char* argument);
bool clanskill_shadow_cloud(CHAR_DATA* ch, char* argument);
bool clanskill_dragon_call(CHAR_DATA* ch, char* argument);
bool clanskill_soul_seeker(CHAR_DATA* ch, char* argument);
bool clanskill_holy_gate(CHAR_DATA* ch, char* argument);

// Where a holy gate may lead the character.
bool holy_gate_room_ok(CHAR_DATA* ch, ROOM_INDEX_DATA* room);
// The first allowed room named exactly so, else the first whose name the
// text matches as a target word; null when none.
ROOM_INDEX_DATA* holy_gate_find_room(CHAR_DATA* ch, const char* text);
// The direction in which a soul is felt, from the climate coordinates of
// the two areas (x west-east, y south-north), with its line end.
const char* soul_direction(int from_x, int from_y, int to_x, int to_y);

// Event handlers: the area's RANDOM while a shadow cloud lasts, and a
// called dragon's TICK.
ScriptValue shadow_cloud_random(const Vector<ScriptValue>& args);
ScriptValue dragon_tick(const Vector<ScriptValue>& args);
