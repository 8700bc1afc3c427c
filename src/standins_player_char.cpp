// The services that the player file's keys call into, until their
// components exist.
#include "service_standins.h"

#include "db.h"
#include "mem.h"

void enter_saved_form(CHAR_DATA* ch, int vnum)
{
    if (MOB_INDEX_DATA* form = get_mob_index(vnum))
        ch->form = form;
}

void apply_old_note_marks(CHAR_DATA*, const char*) {}
