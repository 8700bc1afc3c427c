// Stand-ins that resets and area loading call: hills and mines, games.
// Each moves to its owner, with its real behaviour, when that is built.
#include <cstdarg>

#include "boot_standins.h"
#include "mem.h"
#include "db.h"
#include "objects.h"
#include "periodic_standins.h"
#include "service_standins.h"
#include "wear.h"



