// Stand-ins for the alchemy the consumables call. Until essences and
// elixirs exist every object works, and pouring is not available.
#include "alchemy.h"

#include "comm.h"

bool alchemy_item_works(CHAR_DATA*, OBJ_DATA*, int, const int*) { return true; }

void alchemy_pour(CHAR_DATA* ch, OBJ_DATA*, OBJ_DATA*, int)
{
    write_to_char("Эта команда пока недоступна.\r\n", ch);
}
