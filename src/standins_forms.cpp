// Neutral bodies of the form table until it is written: no form exists.
#include "forms.h"

#include "db.h"
#include "mem.h"

TRANSMUTTER_FORM transmutter_forms[FORM_COUNT] = {};

void boot_transmutter_forms() { note_boot_step("boot_transmutter_forms"); }
const TRANSMUTTER_FORM* get_char_form(CHAR_DATA*) { return nullptr; }
const TRANSMUTTER_FORM* form_by_name(CHAR_DATA*, const char*) { return nullptr; }
const TRANSMUTTER_FORM* form_by_vnum(int) { return nullptr; }
int form_skill_percent(CHAR_DATA*, int, int learned) { return learned; }
void show_form_information(CHAR_DATA*, const char*) {}
