// Neutral bodies of the seed pouch until it is written: no seed is found.
#include "druid.h"

#include "mem.h"

OBJ_DATA* find_seed(CHAR_DATA*, int) { return nullptr; }
void use_seed(OBJ_DATA*) {}
void charge_seeds(CHAR_DATA*) {}
