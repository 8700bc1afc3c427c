// Services of later subsystems that moving and extracting characters call.
#include "service_standins.h"

#include "mem.h"
#include "movement.h"

void generated_manuals_forget(CHAR_DATA*) {}
