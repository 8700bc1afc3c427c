// Connection records: accepting and closing connections.
#include "comm.h"

DESCRIPTOR_DATA* descriptor_list;

void New_descriptor(int, int) {}
void close_descriptor(DESCRIPTOR_DATA*) {}
void close_other_account_connections(DESCRIPTOR_DATA*) {}
