// Neutral bodies of the damage and death code while it is being written.
#include "fight_damage.h"
#include "fight_death.h"
#include "mem.h"
#include "service_standins.h"

// Damage core.
bool (*deal_damage_answer)(CHAR_DATA*, CHAR_DATA*, int, int, int, int) = nullptr;
bool deal_damage(CHAR_DATA* attacker, CHAR_DATA* victim, int amount, int skill, int kind, int flags, int)
{
    return deal_damage_answer && deal_damage_answer(attacker, victim, amount, skill, kind, flags);
}
int set_daze(CHAR_DATA* ch, int pulses)
{
    if (ch && ch->daze < pulses)
        ch->daze = pulses;
    return pulses;
}
double damage_level_multiplier(int) { return 1.0; }

// Death.
void (*raw_kill_answer)(CHAR_DATA*, CHAR_DATA*) = nullptr;
OBJ_DATA* raw_kill(CHAR_DATA* killer, CHAR_DATA* victim, CHAR_DATA**)
{
    if (raw_kill_answer)
        raw_kill_answer(killer, victim);
    return nullptr;
}
void raw_kill_keep_inventory(CHAR_DATA*) {}
void death_cry(CHAR_DATA*, CHAR_DATA*, bool) {}
OBJ_DATA* make_body_part(CHAR_DATA*, int) { return nullptr; }
void murder_style(CHAR_DATA*, CHAR_DATA*) {}

// Corpses.
OBJ_DATA* make_corpse(CHAR_DATA*, CHAR_DATA*, int) { return nullptr; }
void fighter_status_line(CHAR_DATA*, std::string&) {}
