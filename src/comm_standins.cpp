// Stand-ins for the connection layer until it exists.
#include "comm.h"

void write_to_char(CHAR_DATA*, const char*) {}
