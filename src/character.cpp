// Stand-in until connections and switched characters exist: a player reads
// Russian by its setting, a mobile always.
#include "character.h"

#include "mem.h"

bool is_russian(CHAR_DATA* ch)
{
    if (!ch->is_npc())
        return ch->pcdata && (ch->pcdata->config & CONFIG_RUSCMD);
    return true;
}

// Stand-in until trust exists: a character's level.
int trust_level(CHAR_DATA* ch)
{
    return ch->level;
}
