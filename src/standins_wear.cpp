// Stand-ins for the services that wear checks, resistances and the
// recalculation call before their own components exist.
#include "service_standins.h"

#include "mem.h"

