// Tagged area files: MOB blocks.
#include "newolc_area.h"

void InAreaFormat::start_mob() {}

bool InAreaFormat::read_mob_key() { return false; }

void InAreaFormat::finish_mob() {}
