// Stand-ins until the data-file writers exist.
#include "newolc.h"

void save_all_areas() {}
void save_area_by_file_name(const char*, bool) {}
void save_races() {}
void save_clans() {}
void save_helps() {}

