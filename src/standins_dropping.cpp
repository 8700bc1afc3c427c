// Dropping and putting, until those commands exist: dropping puts the
// object on its carrier's floor, nothing goes into containers.
#include "act_obj.h"

#include "mem.h"

void OBJ_DATA::drop(int) {
  if (carried_by && carried_by->in_room)
    into_room(carried_by->in_room);
}
bool drop_check(OBJ_DATA *obj, int flags) {
  return obj && obj->may_drop(flags, false);
}
bool put_obj(CHAR_DATA *, OBJ_DATA *, OBJ_DATA *) { return false; }
void merge_coins(OBJ_DATA *, int &, int &) {}
