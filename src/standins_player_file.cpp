// Stand-ins that loading and saving players call in the account, clan,
// container and mansion components. Each moves to its owner, with
// its real behaviour, when that is built.
#include "mem.h"
#include "service_standins.h"

