// The knights' fighting skills and the helpers blows and casts ask of them.
#include "knight.h"

#include "fight_blows.h"
#include "learning.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "stats.h"

bool is_knight(const CHAR_DATA* ch)
{
    return ch && (ch->act & ACT_KNIGHT) != 0;
}

// A knight's hard hand makes every defence against his plain blow harder.
double hard_hand_factor(CHAR_DATA* attacker)
{
    if (!is_knight(attacker))
        return defence_factor;
    const int skill = get_skill(attacker, gsn_hard_hand);
    if (skill <= 0)
        return defence_factor;
    const bool success = random_percent() <= skill;
    learn_by_use(attacker, gsn_hard_hand, success, 2);
    return success ? 0.8 * defence_factor : defence_factor;
}
