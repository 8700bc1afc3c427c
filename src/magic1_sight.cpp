// The sight spells' one routine.
#include "act.h"
#include "affects.h"
#include "mem.h"
#include "skills.h"
#include "spell_classes.h"

void sight_spell(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, int source, uint64_t bit,
                 const SightTexts& texts)
{
    if (!victim || !valid_skill(skill))
        return;
    // A second cast of the same sight does not stack: the add refuses it.
    if (char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, skill_table[skill].duration, level,
                        {{APPLY_AFFECT_BITS, int64_t(bit)}})) {
        act(victim, nullptr, nullptr, TO_CHAR, POS_RESTING, "%s", texts.success_target);
        if (caster && caster != victim)
            act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "%s", texts.success_caster);
        return;
    }
    if (!caster || !quiet_text_shown(source))
        return;
    if (caster == victim)
        act(caster, nullptr, nullptr, TO_CHAR, POS_RESTING, "%s", texts.already_self);
    else
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "%s", texts.already_other);
}
