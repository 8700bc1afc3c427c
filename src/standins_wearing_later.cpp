// Stand-ins for what wearing asks of components built later. Each gives the
// neutral answer until its component exists.
#include "service_standins.h"

bool rune_wear_allowed(OBJ_DATA*, bool) { return true; }
