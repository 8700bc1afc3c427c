// Stand-ins for the fights, commands, games and scripts that the pulse
// updates call. Each gives the neutral answer until its component exists.
#include "mem.h"
#include "periodic_standins.h"
#include "service_standins.h"



