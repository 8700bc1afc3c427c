// Services of later subsystems that moving and extracting characters call.
#include "service_standins.h"

#include "mem.h"
#include "movement.h"

UNDEAD_DATA* undead_list = nullptr;

void generated_manuals_forget(CHAR_DATA*) {}
