// Stand-ins until areas are loaded: there is nothing to reset yet.
#include "db.h"

void areas_update() {}
void areas_random_update() {}
void objects_random_update() {}
