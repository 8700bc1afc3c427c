// What the spells that carry characters between rooms share.
#pragma once

#include "magic.h"

// The pre-check of the spells that call someone to the caster by name
// (summon, convoke): a name is needed, and the caster learns only from a
// call that succeeds.
bool summon_precheck(CHAR_DATA* caster, int source, CastContext& cast);
// The pre-check of the spells that carry the caster to someone (gate,
// appearance), on the same terms.
bool gate_precheck(CHAR_DATA* caster, int source, CastContext& cast);
// Where a walk of the steps along open exits inside the character's area
// ends (the start room when no exit qualifies).
ROOM_INDEX_DATA* random_walk_room(CHAR_DATA* ch, int steps);
// Whether the caster may open a way to the target at the level: the rooms,
// the areas, the target's consent and level.
bool can_gate(CHAR_DATA* caster, CHAR_DATA* target, int level, int source);
// Where a character carried to the room lands: a player under adrenaline
// only gets a few rooms away.
ROOM_INDEX_DATA* adrenaline_destination(CHAR_DATA* ch, ROOM_INDEX_DATA* room);
