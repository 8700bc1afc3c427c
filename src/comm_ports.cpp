// Stand-in, replaced by the listening sockets.
#include "comm.h"

PortRecord port_table[MAX_PORT_RECORDS];
int port_count;
int service_port_number;
int command_port_number;
uint64_t bind_retry_delay = 3000000;
bool bind_retry_forever = true;

int Init_socket(PortRecord&, uint32_t) { return -1; }
int open_ports() { return 0; }
void close_ports() {}
int prep_socket(SocketSet&) { return 0; }
void proc_socket(const SocketSet&) {}
