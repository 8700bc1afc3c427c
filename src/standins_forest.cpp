// Neutral bodies of what the `forest` branch builds, until it does.
#include "druid_spells.h"
#include "random.h"

// Gives two druid spells their shared objects and inert bodies, beside seeding and sight helpers
// that do no work. Each precheck lets CastFunctor's own precheck decide whether the cast may go
// on, and each perform is empty, so an accepted cast changes nothing here.
constinit const Class_spell_spirit_of_forest Class_spell_spirit_of_forest::object{};
constinit const Class_spell_forester_eye Class_spell_forester_eye::object{};

bool Class_spell_spirit_of_forest::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_spirit_of_forest::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

bool Class_spell_forester_eye::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_forester_eye::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

void seeded_range_reset(uint32_t) {}
// Returns the lower bound whatever the upper one is, so a range of 3 to 8 gives 3. No seed is
// kept, hence seeded_range_reset has no bearing on the result.
int seeded_number_range(int min, int) { return min; }
void sight_spell(int, int, CHAR_DATA*, CHAR_DATA*, int, uint64_t, const SightTexts&) {}
