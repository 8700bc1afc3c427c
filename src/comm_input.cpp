// Stand-in, replaced by the input path.
#include "comm.h"

bool Read_from_descriptor(DESCRIPTOR_DATA*, bool) { return true; }
void read_from_buffer(DESCRIPTOR_DATA*) {}
