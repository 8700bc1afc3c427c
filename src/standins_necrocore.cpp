// Neutral bodies until the servants' own component is built.
#include "handlers.h"
#include "necros.h"

void undead_clear_orders(CHAR_DATA*) {}
void undead_say(CHAR_DATA*, bool, const char*, const char*, ...) {}
void undead_report_attacked(CHAR_DATA*, CHAR_DATA*, int) {}
bool do_undead(CHAR_DATA*, char*) { return false; }
bool do_consume(CHAR_DATA*, char*) { return false; }
