// The line formatters of the look commands. Until they are built, bodies
// that print nothing, so that the look engine links and runs.
#include "info.h"

#include "mem.h"

void show_list_to_char(OBJ_DATA*, CHAR_DATA*, bool, bool) {}

const char* format_obj_line(OBJ_DATA*, CHAR_DATA*, bool)
{
    return "";
}

bool show_room_people(CHAR_DATA* first, CHAR_DATA* looker, bool)
{
    for (CHAR_DATA* ch = first; ch; ch = ch->next_in_room)
        if (ch != looker)
            return true;
    return false;
}

void show_char_line(CHAR_DATA*, CHAR_DATA*) {}

void show_char_details(CHAR_DATA*, CHAR_DATA*, int) {}

void show_equipment_list(CHAR_DATA*, CHAR_DATA*) {}

bool show_worn_looks(CHAR_DATA*, CHAR_DATA*)
{
    return false;
}

void show_health_line(CHAR_DATA*, CHAR_DATA*) {}
