// Stand-ins until regeneration and object decay are built.
#include "update.h"

void regeneration_update() {}
int hit_gain(CHAR_DATA*, int) { return 0; }
int mana_gain(CHAR_DATA*, int) { return 0; }
int move_gain(CHAR_DATA*, int) { return 0; }
void rest_at_home(CHAR_DATA*) {}
void ObjUpdate() {}
