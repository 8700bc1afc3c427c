// Neutral bodies of what the `vorpal` branch builds, until it does.
#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "ninja.h"
#include "ninja_spells.h"

// Returns false whatever the arguments, so a caller that tests the result takes its false path.
bool vorpal_strike(CHAR_DATA*, CHAR_DATA*, int, int, int, int) { return false; }
void vorpal_wound(CHAR_DATA*, CHAR_DATA*, int) {}

// constinit makes the compiler reject this object unless it is initialised before any run-time
// code, so other static initialisers may use it.
constinit const Class_spell_vorpal_slow Class_spell_vorpal_slow::object{};
bool Class_spell_vorpal_slow::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // The override hands every argument to CastFunctor, so its verdict stands unchanged; a cast
    // that gets through reaches a perform that does nothing.
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_vorpal_slow::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}
constinit const Class_spell_vorpal_weaken Class_spell_vorpal_weaken::object{};
bool Class_spell_vorpal_weaken::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}
void Class_spell_vorpal_weaken::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

// Defines a whole command function, so a use takes no semicolon. The player gets the message and
// the false result; the argument text is ignored.
#define STAND_IN(name) \
    bool name(CHAR_DATA* ch, char*)                                  \
    {                                                                \
        write_to_char("Эта команда пока недоступна.\r\n", ch);    \
        return false;                                                \
    }
STAND_IN(do_vorpal)
