// Neutral bodies until the servants' orders are built.
#include "handlers.h"
#include "necros.h"

void undead_show_status(CHAR_DATA*, CHAR_DATA*) {}
bool order_one_undead(CHAR_DATA*, CHAR_DATA*, int, int, const char*) { return false; }
bool order_undead(CHAR_DATA*, CHAR_DATA*, const char*) { return false; }
bool do_ntell(CHAR_DATA*, char*) { return false; }
