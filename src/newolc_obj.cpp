// Tagged area files: OBJ blocks.
#include "newolc_area.h"

void InAreaFormat::start_obj() {}

bool InAreaFormat::read_obj_key() { return false; }

void InAreaFormat::finish_obj() {}
