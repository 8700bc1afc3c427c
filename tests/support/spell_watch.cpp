/*
 * Stands in for spells by setting itself into rows of the skill table and noting each call.
 * precheck() remembers the context it allowed and the next perform() uses that up, so a recorded
 * body shows whether its own pre-check came directly before it.
 */
#include "support/spell_watch.h"

#include "magic.h"
#include "mem.h"
#include "mudstate.h"

#include <algorithm>

SpellWatch::SpellWatch(std::initializer_list<int> rows)
{
    if (rows.size() == 0) {
        for (int sn = 1; sn < MAX_SKILL; ++sn)
            skill_table[sn].spell = this;
    }
    for (int sn : rows)
        skill_table[sn].spell = this;
}

void SpellWatch::make_spell(int skill, int target, uint64_t high_flags)
{
    SKILL_ENTRY& row = skill_table[skill];
    row.spell = this;
    // SKILL_FORBIDDEN goes and SKILL_SPELL comes; the row's other flags stay.
    row.flags = (row.flags & ~SKILL_FORBIDDEN) | SKILL_SPELL;
    row.high_flags = high_flags;
    row.target = target;
}

SpellCall SpellWatch::record(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                             ROOM_INDEX_DATA* room, const CastContext& cast) const
{
    return SpellCall{skill,       level,       caster,     victim, obj, source, room, cast.text, cast.target_kind,
                     cast.state, (mud_state & MUD_OUTPUTLOCK) != 0, false};
}

bool SpellWatch::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                          ROOM_INDEX_DATA* room, CastContext& cast) const
{
    prechecks.push_back(record(skill, level, caster, victim, obj, source, room, cast));
    const bool allowed = std::find(refused.begin(), refused.end(), skill) == refused.end();
    // A refusal clears the note as well, so an earlier allowance cannot vouch for a later body.
    checked_ = allowed ? &cast : nullptr;
    return allowed;
}

void SpellWatch::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                         ROOM_INDEX_DATA* room, CastContext& cast) const
{
    SpellCall call = record(skill, level, caster, victim, obj, source, room, cast);
    call.prechecked = checked_ == &cast;
    checked_ = nullptr;
    // Recorded before on_body runs, so a cast nested in it lands after this one; on_body gets the
    // local copy, which stays valid when the vector grows.
    bodies.push_back(call);
    if (on_body)
        on_body(call, cast);
}

std::vector<int> SpellWatch::performed() const
{
    std::vector<int> skills;
    for (const SpellCall& call : bodies)
        skills.push_back(call.skill);
    return skills;
}
