// Stand-ins until the per-tick character update is built.
#include "update.h"

void char_update() {}
void full_update() {}
int add_experience(CHAR_DATA*, int, const char*) { return 0; }
void advance_level(CHAR_DATA*, bool) {}
void move_to_limbo(CHAR_DATA*) {}
void return_from_limbo(CHAR_DATA*) {}
