// Stand-ins for the connection layer until it exists.
#include "comm.h"

void write_to_char(const char*, CHAR_DATA*) {}
void write_paged_to_char(const char*, CHAR_DATA*) {}
