// What the per-tick character update asks of the magic, class, game and
// administration components, until those exist.
#include "service_standins.h"

#include "mem.h"
#include "tables.h"

void plague_tick(CHAR_DATA*) {}
void poison_tick(CHAR_DATA*) {}
