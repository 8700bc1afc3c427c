// Stand-ins until the data-file writers exist: no area is loaded yet.
#include "newolc.h"

void save_all_areas() {}
void save_area_by_file_name(const char*, bool) {}
void save_races() {}
void save_clans() {}
void save_helps() {}

int load_tagged_area(const char*) { return 2; }
