// What the spells that carry characters between rooms share.
#pragma once

#include <cstdint>

#include "magic.h"

// Rooms nobody is carried out of by a spell: no recall, the immortals' and
// heroes' rooms, the prison, the gray walls and the labyrinth.
constexpr int64_t TRANSPORT_OUT_BARRED = 0x81e000 | (int64_t(0xa) << 32);
// Rooms nobody is carried into: those and private, safe, solitary and
// newbies' rooms and the rooms closed to transport.
constexpr int64_t TRANSPORT_IN_BARRED = 0x83ce00 | (int64_t(0x20a) << 32);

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
// Whether the character's room, area and state let a spell call it away.
bool can_be_summoned(CHAR_DATA* ch);
// Where a character carried to the room lands: a player under adrenaline
// only gets a few rooms away.
ROOM_INDEX_DATA* adrenaline_destination(CHAR_DATA* ch, ROOM_INDEX_DATA* room);
// Those in the room who sense magic and can see (the mover aside) read the
// text, an act format whose $z is the name of the other room's area.
void show_gate_glimpse(CHAR_DATA* mover, ROOM_INDEX_DATA* room, ROOM_INDEX_DATA* other, const char* text);
