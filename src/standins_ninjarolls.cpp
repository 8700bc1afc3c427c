// Neutral bodies of what the `ninjarolls` branch builds, until it does.
#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "ninja.h"
#include "service_standins.h"
#include "spell_classes.h"

// Optional hook that supplies the answer of reach_compare. It starts as null and is read on each
// call, so setting or clearing it takes effect at once.
int (*reach_compare_answer)(CHAR_DATA*, CHAR_DATA*) = nullptr;
// Without a hook the result is 0 for any pair. With one, its int is returned as is: a hook
// answering -1 makes this return -1.
int reach_compare(CHAR_DATA* attacker, CHAR_DATA* victim)
{
    return reach_compare_answer ? reach_compare_answer(attacker, victim) : 0;
}
bool (*fade_dodge_answer)(CHAR_DATA*, CHAR_DATA*, int, int) = nullptr;
// The && tests the pointer first, so a null hook gives false without a call through it. Otherwise
// the hook decides alone.
bool fade_dodge(CHAR_DATA* attacker, CHAR_DATA* victim, int weapon_number, int flags)
{
    return fade_dodge_answer && fade_dodge_answer(attacker, victim, weapon_number, flags);
}
// These four report failure without rolling or looking at their arguments.
bool dan_shu_roll(CHAR_DATA*, int) { return false; }
bool blind_fighting_roll(CHAR_DATA*) { return false; }
bool eagle_eye_peek(CHAR_DATA*, EXIT_DATA*) { return false; }
bool helmet_softens(CHAR_DATA*, CHAR_DATA*, OBJ_DATA*) { return false; }

constinit const Class_spell_masquerade Class_spell_masquerade::object{};
void Class_spell_masquerade::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

// Expands to a whole command function that tells the character the command is not available yet,
// then returns false. The typed argument is ignored. Each line but the last must end in its
// backslash, with nothing after it.
#define STAND_IN(name) \
    bool name(CHAR_DATA* ch, char*)                                  \
    {                                                                \
        write_to_char("Эта команда пока недоступна.\r\n", ch);    \
        return false;                                                \
    }
// No semicolon is needed, as the macro already yields a complete definition.
STAND_IN(do_blackjack)
STAND_IN(do_masquerade)
