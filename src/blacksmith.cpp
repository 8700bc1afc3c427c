// The smith's paid services, and who may use what he marked for player
// killers.
#include "blacksmith.h"

#include "mem.h"

bool pk_object_usable(OBJ_DATA* obj)
{
    if (!obj || !(obj->extra_flags & (ITEM_RED_PK | ITEM_PK)))
        return true;
    CHAR_DATA* user = obj->carried_by;
    // A pet uses what its owner may use.
    if (user && user->is_npc() && (user->act & ACT_PET))
        user = user->master;
    if (!user || user->is_npc())
        return true;
    const int status = user->pcdata ? user->pcdata->pk_status : 0;
    if (obj->extra_flags & ITEM_RED_PK)
        return status == 3;
    return status == 2 || status == 3;
}
