// The rune writings of objects, until runes can be written: there are none
// to show.
#include "service_standins.h"

void show_rune_affects(CHAR_DATA*, OBJ_DATA*) {}
