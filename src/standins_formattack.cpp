// Neutral bodies of what the `formattack` branch builds, until it does.
#include "comm.h"
#include "forms_powers.h"
#include "handlers.h"
#include "mem.h"

// Turns down the form abilities and the form commands: each function prints a refusal to the
// character and returns false.
bool form_ability_preamble(CHAR_DATA* ch, char*, int, int& percent, int, int, CHAR_DATA*& victim)
{
    // Both out parameters are set before the return, so a caller that reads them after a refusal
    // finds 0 and null, not leftover values.
    percent = 0;
    victim = nullptr;
    write_to_char("Ты так не умеешь.\r\n", ch);
    return false;
}

// The argument becomes the function's name, so each use defines a whole command and needs no
// semicolon after it.
#define STAND_IN(name) \
    bool name(CHAR_DATA* ch, char*)                                  \
    {                                                                \
        write_to_char("Эта команда пока недоступна.\r\n", ch);    \
        return false;                                                \
    }
STAND_IN(do_attack)
STAND_IN(do_breath)
STAND_IN(do_gaze)
STAND_IN(do_splash)
STAND_IN(do_swoop)
STAND_IN(do_web)
