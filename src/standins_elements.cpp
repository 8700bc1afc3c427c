// Neutral body of the druid forests' harm until the forests are written:
// no forest takes damage.
#include "service_standins.h"

void forest_damage(FOREST_DATA*, CHAR_DATA*, int, int) {}
