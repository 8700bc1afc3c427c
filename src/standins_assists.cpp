// Stand-ins for the assists not built yet: nobody joins a fight and no
// mobile changes its target.
#include "fight_commands.h"

void assist_update() {}
int assist_reason(CHAR_DATA*, CHAR_DATA*) { return 0; }
bool can_switch_target(CHAR_DATA*, CHAR_DATA*) { return false; }
void mob_switch_target(CHAR_DATA*) {}
