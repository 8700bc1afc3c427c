// Neutral bodies of what the `memorize` branch builds, until it does.
#include "druid.h"
#include "handlers.h"

bool do_gather(CHAR_DATA*, char*) { return false; }
bool do_memorize(CHAR_DATA*, char*) { return false; }
bool do_mcast(CHAR_DATA*, char*) { return false; }
bool spell_mix_allowed(CHAR_DATA*, int) { return true; }
bool spell_mix_compatible(CHAR_DATA*, int, int) { return true; }
