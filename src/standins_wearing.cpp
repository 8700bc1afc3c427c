// Wearing, until the wear commands exist: the first free slot of the wear
// flags, worn without checks or messages; taking off only unequips.
#include "act_wear.h"

#include "objects.h"
#include "wear.h"

const char *const wear_messages[MAX_WEAR] = {};

void OBJ_DATA::wear_on_carrier(bool silent) {
  wear_at(wear_location_for(), silent);
}
void OBJ_DATA::take_off(int) {
  if (carried_by && wear_loc != WEAR_NONE)
    unequip_char(this);
}

// The first wearable slot of the object's wear flags that is free.
int OBJ_DATA::wear_location_for() {
  CHAR_DATA *ch = carried_by;
  if (!ch)
    return -1;
  auto free_of = [ch](int first, int second) {
    return !worn_object(ch, first)    ? first
           : !worn_object(ch, second) ? second
                                      : first;
  };
  if (item_type == ITEM_LIGHT)
    return WEAR_LIGHT;
  for (int bit = 1; bit <= 16; ++bit) {
    if (!(wear_flags & (int64_t(1) << bit)))
      continue;
    switch (bit) {
    case 1:
      return free_of(WEAR_FINGER_L, WEAR_FINGER_R);
    case 2:
      return free_of(WEAR_NECK_1, WEAR_NECK_2);
    case 12:
      return free_of(WEAR_WRIST_L, WEAR_WRIST_R);
    case 13:
      return free_of(WEAR_WIELD, WEAR_SECONDARY);
    case 14:
      return WEAR_HOLD;
    case 15:
      return WEAR_TAIL;
    case 16:
      return WEAR_FLOAT;
    default:
      return bit + 2; // body 5 .. waist 13
    }
  }
  return -1;
}

void OBJ_DATA::wear_at(int slot, bool) {
  CHAR_DATA *ch = carried_by;
  if (!ch || slot < 0 || slot > WEAR_TAIL)
    return;
  if (OBJ_DATA *worn = worn_object(ch, slot))
    unequip_char(worn);
  equip_char(this, slot);
}
