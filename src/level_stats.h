// Statistics of mobiles and objects derived from their level.
#pragma once

struct CHAR_DATA;
struct MOB_INDEX_DATA;
struct MOB_LEVEL_ADJUST;
struct OBJ_DATA;

int level_hit_points(int level);
int level_mana(int level);
int level_damroll(int level);
int level_hitroll(int level);
// kind: 0 pierce, 1 bash, 2 slash, 3 exotic.
int level_armor_class(int level, int kind);

// The prototype's hit points, mana, rolls and armour from its level.
void set_proto_stats_from_level(MOB_INDEX_DATA* proto);
// The same figures at another level (a mobile's own), each with the
// prototype's level additions.
void set_proto_stats_at_level(MOB_INDEX_DATA* proto, int level);
// Statistics, hit points, mana, rolls and armour of a mobile by its level,
// size, class flags and the percentages.
void apply_mob_adjustments(CHAR_DATA* ch, const MOB_LEVEL_ADJUST& pct);
// Moves a mobile and what it carries delta levels; players are left alone.
void raise_mobile_level(CHAR_DATA* ch, int delta);
// Adjusts a level-scaled object (and a container's contents) by delta levels.
void raise_object_level(OBJ_DATA* obj, int delta);
