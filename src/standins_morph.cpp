// Neutral bodies of what the `morph` branch builds, until it does.
#include "necro_spells.h"

// Defined here with only a perform body below, and no precheck beside it as the forwarding spells
// have.
constinit const Class_spell_raise Class_spell_raise::object{};

// Does nothing at all: the cast context is left as it came and the corpse is not touched. The
// parameters are unnamed because none is read.
void Class_spell_raise::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

// Accepts every 64-bit value, 0 included, so this test never rules a body out.
bool necro_body_fit(int64_t)
{
    return true;
}

// Yields null for every corpse, so callers must check the result before using it as a prototype.
MOB_INDEX_DATA* necro_corpse_check(CHAR_DATA*, OBJ_DATA*, int)
{
    return nullptr;
}

void morph_corpse(CHAR_DATA*, OBJ_DATA*, int, int) {}
void set_corpse_kind_texts(OBJ_DATA*, MOB_INDEX_DATA*, int) {}
void make_undead_servant(CHAR_DATA*, CHAR_DATA*, int) {}
// Despite its name it leaves the victim alive and creates no servant; code after the call must not
// assume a death.
void kill_and_raise(CHAR_DATA*, CHAR_DATA*, int) {}
