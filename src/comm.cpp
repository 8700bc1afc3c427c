// The program: everything happens in the server's entry.
#include "comm.h"

int main(int argc, char** argv)
{
    return server_main(argc, argv);
}
