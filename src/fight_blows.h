// A fighter's blows in a round, the defences against them and the damage
// estimates the information commands show.
#pragma once

struct CHAR_DATA;
struct OBJ_COMMON;
struct OBJ_DATA;

// The pseudo wear slot of the weapon a trap swings.
constexpr int WEAR_TRAP_WEAPON = 55555;

// The state of the blow being struck; set through ScopedValue around the
// special attacks that need it.
// 0 normal; below 0 every blow misses; above 0 every blow lands without
// defence or hit roll, its damage times forced_factor.
extern int forced_outcome;
extern double forced_factor;
extern bool vorpal_mode;
extern bool mount_hit_mode;
extern double defence_factor;
// Above 0 while the multiattack stance strikes the other opponents.
extern int area_attack_count;

// A weapon or a tail weapon; anything else in a hand counts as bare hands.
bool is_weapon_object(const OBJ_COMMON* obj);
// The weapon's class, -1 for no weapon.
int weapon_class_of(const OBJ_COMMON* weapon);
// The arrow that stands for a bow in the texts; made once, in no list.
OBJ_DATA* effect_arrow();

// sn -1 for plain blows, else the skill that causes them.
void multi_hit(CHAR_DATA* ch, CHAR_DATA* victim, int sn);
bool player_hit(CHAR_DATA* ch, CHAR_DATA* victim, int sn);
bool mob_hit(CHAR_DATA* ch, CHAR_DATA* victim, int sn);
// True when damage was dealt.
bool single_hit(CHAR_DATA* ch, CHAR_DATA* victim, int sn, int slot, int damage_flags);
// True when the fight with the victim is over.
bool mob_blow(CHAR_DATA* ch, CHAR_DATA* victim, int sn, int slot);
bool offhand_blow(CHAR_DATA* ch, CHAR_DATA* victim, int sn, int slot, int skill, int chance);
// True when the blow is stopped.
bool check_parry(CHAR_DATA* attacker, CHAR_DATA* victim, CHAR_DATA* parrier, OBJ_COMMON* weapon);
bool check_dodge(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_COMMON* weapon);
bool check_shield_block(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_COMMON* weapon);
// The character that takes the attack: the victim or its guard.
CHAR_DATA* guard_intercept(CHAR_DATA* victim, CHAR_DATA* attacker);
// A mobile's or a script's attack; false only for null arguments.
bool attack_char(CHAR_DATA* attacker, CHAR_DATA* victim);

// The offensive skills a mobile may pick in its round, in the order of the
// choice.
enum MobSkill {
    MOB_SKILL_BASH,
    MOB_SKILL_BERSERK,
    MOB_SKILL_DISARM,
    MOB_SKILL_KICK,
    MOB_SKILL_DIRT_KICK,
    MOB_SKILL_CRUSH,
    MOB_SKILL_TRIP,
    MOB_SKILL_SWITCH_TARGET,
    MOB_SKILL_COUNT
};
// The skills that qualify against the victim, one bit (1 << MobSkill) each;
// kick and dirt kick qualify on half their rolls.
unsigned mob_skill_candidates(CHAR_DATA* ch, CHAR_DATA* victim);
// A mobile's one offensive skill of the round, chosen among the qualifying
// ones and run as its command; the skill run, or -1 for none.
int mob_offensive_skill(CHAR_DATA* ch, CHAR_DATA* victim);
// The act() filter for a fight's opening messages: 0 while the attacker
// still opens the fight (clearing that on both), else the fight-spam flag.
int clear_fight_start(CHAR_DATA* attacker, CHAR_DATA* defender);

double weapon_flag_bonus(const OBJ_COMMON* weapon, int level);
double weapon_average_damage(CHAR_DATA* ch, const OBJ_COMMON* weapon);
double weapon_base_damage(const OBJ_COMMON* weapon, bool ignore_condition);
double shield_strike_damage(CHAR_DATA* ch);
double damage_modifier(CHAR_DATA* ch, const OBJ_COMMON* weapon, double base);
