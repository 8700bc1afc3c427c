// Stand-ins for what fights call of later work: nobody fades.
#include "mem.h"
#include "fight_blows.h"
#include "service_standins.h"

bool (*fade_dodge_answer)(CHAR_DATA*, CHAR_DATA*, int, int) = nullptr;
bool fade_dodge(CHAR_DATA* attacker, CHAR_DATA* victim, int weapon_number, int flags)
{
    return fade_dodge_answer && fade_dodge_answer(attacker, victim, weapon_number, flags);
}
