// The permanent spells of a race or a mobile prototype cast on a character.
#include "skill_list.h"

#include "affects.h"
#include "magic.h"
#include "mem.h"
#include "skills.h"

namespace {

// The race whose nature the character bears: a mobile's prototype's, a
// player's form's while he wears one, else his own.
const RACE_DATA* spell_list_race(const CHAR_DATA* ch)
{
    const MOB_INDEX_DATA* proto = ch->is_npc() ? ch->prototype : ch->form;
    if (proto && proto->race)
        return proto->race;
    return ch->race;
}

} // namespace

void CHAR_DATA::apply_spell_list(const SKILL_LIST* spells, bool force)
{
    if (!spells || !spells->size())
        return;
    OutputMute mute;
    const RACE_DATA* race = spell_list_race(this);
    const SKILL_LIST* race_spells = race ? &race->spells : nullptr;
    // A spell may change the lists it came from (a form taken or left), so
    // the numbers are read before the first is cast.
    const Vector<int> numbers = spells->skills;
    const bool whole_race_list = spells == race_spells;
    for (int sn : numbers) {
        if (!valid)
            return;
        if (sn <= 0 || sn >= MAX_SKILL)
            continue;
        // What the character does by nature needs no spell for it.
        if (!force && (skill_table[sn].ability_bits & uint64_t(off_flags)))
            continue;
        // A race's spell is marked as the race's even when a prototype
        // lists it too, so that it stays while the race does.
        const bool of_race = whole_race_list || (race_spells && race_spells->find(sn) >= 0);
        const int source = of_race ? AFFECT_FROM_RACESKILL : AFFECT_FROM_NATURE;
        CastContext(sn, magic_level(), this, this, source).invoke(INVOKE_PRECHECK | INVOKE_DEFLECT);
    }
}
