// Taking objects, until the get command exists: nothing may be taken.
#include "act_obj.h"

#include "mem.h"

const char *can_get_obj(CHAR_DATA *, OBJ_DATA *, OBJ_DATA *, bool) {
  return "";
}
bool corpse_access(CHAR_DATA *, OBJ_DATA *) { return true; }
bool take_obj(CHAR_DATA *, OBJ_DATA *, OBJ_DATA *) { return false; }
void autoloot_corpse(CHAR_DATA *, OBJ_DATA *) {}
