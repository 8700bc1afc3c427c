// Skeleton: replaced by the wear checks.
#include "wear.h"

#include "mem.h"

OBJ_DATA* worn_object(CHAR_DATA* ch, int wear_loc)
{
    for (OBJ_DATA* obj = ch ? ch->carrying : nullptr; obj && obj->wear_loc != WEAR_NONE; obj = obj->next_content)
        if (obj->wear_loc == wear_loc)
            return obj;
    return nullptr;
}
void check_worn_limits(CHAR_DATA*, int, int) {}
void drop_with_message(const char*, CHAR_DATA*, OBJ_DATA*) {}
void take_off_too_small(CHAR_DATA*, OBJ_DATA*) {}
bool CHAR_DATA::alignment_allows(OBJ_DATA*) { return true; }
bool CHAR_DATA::may_hold_limited(OBJ_DATA*) { return true; }
bool CHAR_DATA::has_body_slot(OBJ_DATA*, int) { return true; }
bool CHAR_DATA::strong_enough_for(OBJ_DATA*, int) { return true; }
bool CHAR_DATA::safe_room_allows(OBJ_DATA*) { return true; }
bool CHAR_DATA::wear_refused(OBJ_DATA*, int) { return false; }
void CHAR_DATA::check_worn_objects(int) {}
