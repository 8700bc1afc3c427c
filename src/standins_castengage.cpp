// Neutral bodies of what the casting engagement calls before its owners
// exist.
#include "magic.h"
#include "periodic_standins.h"
#include "service_standins.h"
