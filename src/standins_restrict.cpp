// Restrictions, until they are checked: everybody may use everything.
#include "blacksmith.h"
#include "mem.h"

bool OBJ_DATA::check_restricted(CHAR_DATA *, bool) { return true; }
bool pk_object_usable(OBJ_DATA *) { return true; }
