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


