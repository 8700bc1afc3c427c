// Wear of objects: weapons wear the armour they strike, parries and blocks
// wear the defender's weapon and shield, tools wear with use.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;

// Per-level wear statistics: row level - 1 for attackers of levels 1..110.
struct DAMAGE_STATS_ROW {
    int smallest;
    int largest;
    int sum;
    int count;
};
constexpr int DAMAGE_STATS_LEVELS = 110;
extern DAMAGE_STATS_ROW level_damage_stats[DAMAGE_STATS_LEVELS];
// The entry zeroes the statistics before boot.
void clear_damage_stats();

// The wear location a percent roll strikes; -1 for a roll of 100 (or any
// roll outside 1..99).
int armour_hit_location(int roll);

int object_hardness(OBJ_DATA* obj);
// Lowers the damaged object's condition by amount (never below 1), telling
// the attacker and the room; a CRASH handler of the object may swallow it.
void crash_obj(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_DATA* weapon, OBJ_DATA* damaged, int amount);
// Whether the weapon's blow wears what the victim wears at the location.
void weapon_damages_armour(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_DATA* weapon, int wear_loc, int threshold,
                           int divisor);
// A landed weapon blow may wear the victim's armour.
void random_armour_hit(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_DATA* weapon);
// Wear of the shield that blocked and of the weapon that parried.
void shield_takes_hit(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_DATA* weapon);
void parry_weapon_hit(CHAR_DATA* attacker, CHAR_DATA* parrier, OBJ_DATA* weapon);
// A working tool wears with its use.
void tool_wear(CHAR_DATA* ch, OBJ_DATA* tool);
