// Stand-ins until areas are loaded. The boot registers the periodic
// services already, since the game loop's phases are switched by them.
#include "db.h"

#include "services.h"

BEST_AFFECT best_affects[BEST_AFFECT_SLOTS][BEST_AFFECT_LEVELS][BEST_AFFECT_LOCATIONS];

void Boot_db()
{
    register_services();
}

void load_badnames() {}
void areas_update() {}
void areas_random_update() {}
void objects_random_update() {}
void capture_script_variables() {}
