// Stand-ins for the later components that the world boot calls: none of
// them is built yet, so each only reports its call and does nothing. The
// real ones replace them, component by component, in their own files.
#include "boot_standins.h"

#include "comm.h"
#include "db.h"
#include "druid.h"
#include "mem.h"
#include "periodic_standins.h"



void runes_load() { note_boot_step("runes_load"); }





void ores_init() { note_boot_step("ores_init"); }
void Flora::init() { note_boot_step("Flora::init"); }

void plant_list_show(CHAR_DATA* ch)
{
    if (!ch || !ch->in_room)
        return;
    const FOREST_DATA* forest = ch->in_room->forest;
    if (forest && forest->state < FOREST_WILD)
        write_to_char("В магическом лесу невозможно добыть семена или плоды.\r\n", ch);
    else
        write_to_char("Тут ничего не растёт.\r\n", ch);
}

Plant* plant_list_find(ROOM_INDEX_DATA*, CHAR_DATA*, const char*) { return nullptr; }
const char* plant_declined_name(const Plant*) { return ""; }
bool plant_has_fruit(const Plant*) { return false; }
OBJ_DATA* plant_pick_fruit(CHAR_DATA*, Plant*) { return nullptr; }



