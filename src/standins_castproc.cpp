// Neutral bodies of what the casting procedure asks of later powers:
// wizards, ranged attacks and the games.
#include <algorithm>

#include "magic_costs.h"
#include "mem.h"
#include "periodic_standins.h"
#include "service_standins.h"
