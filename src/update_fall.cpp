// Stand-in until falling and sinking are built.
#include "update.h"

void fall_update() {}
