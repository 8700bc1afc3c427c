// Stand-ins for the fights, commands, games and scripts that the pulse
// updates call. Each gives the neutral answer until its component exists.
#include "mem.h"
#include "periodic_standins.h"
#include "service_standins.h"

int64_t (*mobile_special_flags_answer)(CHAR_DATA*) = nullptr;
int64_t mobile_special_flags(CHAR_DATA* mobile)
{
    return mobile_special_flags_answer ? mobile_special_flags_answer(mobile) : 0;
}

bool mobile_snarls(CHAR_DATA*) { return false; }


bool dream_in_progress(CHAR_DATA*) { return false; }
void dream_advance(CHAR_DATA*) {}
