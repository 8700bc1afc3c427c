// A servant's queued orders: nothing is carried out until it is built.
#include "necros_ai.h"

void undead_walk_queue(CHAR_DATA*) {}
