// Stand-ins for the fight rules and blows until they are built: nobody is
// refused or engaged, blows strike nothing.
#include "fight.h"
#include "fight_blows.h"
#include "fight_rules.h"
#include "mem.h"
#include "service_standins.h"

void switch_opponent(CHAR_DATA*, CHAR_DATA*) {}
CHAR_DATA* find_attacker(CHAR_DATA*) { return nullptr; }


int forced_outcome;
double forced_factor = 1.0;
bool vorpal_mode;
bool mount_hit_mode;
double defence_factor = 1.0;
// One plain blow that deals nothing, so that a round can be watched.
void multi_hit(CHAR_DATA* ch, CHAR_DATA* victim, int)
{
    deal_damage(ch, victim, 0, 1000, 1, 1, 0);
}
bool player_hit(CHAR_DATA*, CHAR_DATA*, int) { return false; }
bool mob_hit(CHAR_DATA*, CHAR_DATA*, int) { return false; }
bool single_hit(CHAR_DATA*, CHAR_DATA*, int, int, int) { return false; }
bool mob_blow(CHAR_DATA*, CHAR_DATA*, int, int) { return false; }
bool offhand_blow(CHAR_DATA*, CHAR_DATA*, int, int, int, int) { return false; }
bool check_parry(CHAR_DATA*, CHAR_DATA*, CHAR_DATA*, OBJ_COMMON*) { return false; }
bool check_dodge(CHAR_DATA*, CHAR_DATA*, OBJ_COMMON*) { return false; }
bool check_shield_block(CHAR_DATA*, CHAR_DATA*, OBJ_COMMON*) { return false; }
CHAR_DATA* guard_intercept(CHAR_DATA* victim, CHAR_DATA*) { return victim; }
void (*attack_char_answer)(CHAR_DATA*, CHAR_DATA*) = nullptr;
bool attack_char(CHAR_DATA* attacker, CHAR_DATA* victim)
{
    if (!attacker || !victim)
        return false;
    if (attack_char_answer)
        attack_char_answer(attacker, victim);
    return true;
}
bool is_may_backstab(CHAR_DATA*, CHAR_DATA*) { return false; }
int clear_fight_start(CHAR_DATA*, CHAR_DATA*) { return 0; }
double weapon_flag_bonus(const OBJ_COMMON*, int) { return 0; }
double weapon_average_damage(CHAR_DATA*, const OBJ_COMMON*) { return 0; }
double weapon_base_damage(const OBJ_COMMON* weapon, bool)
{
    const double base = weapon->value[1] / 10.0;
    return (weapon->value[4] & WEAPON_SHARP) ? base * 1.14125 : base;
}
double shield_strike_damage(CHAR_DATA*) { return 0; }
double damage_modifier(CHAR_DATA*, const OBJ_COMMON*, double base) { return base; }

// Servants and ninjas: nobody is told, nobody fades.
void undead_report_attacked(CHAR_DATA*, CHAR_DATA*, int) {}
bool (*fade_dodge_answer)(CHAR_DATA*, CHAR_DATA*, int, int) = nullptr;
bool fade_dodge(CHAR_DATA* attacker, CHAR_DATA* victim, int weapon_number, int flags)
{
    return fade_dodge_answer && fade_dodge_answer(attacker, victim, weapon_number, flags);
}
