// Stand-in until the command port exists: it never opens, so it never has
// sockets.
#include "command.h"

CommandDescriptorController& CommandDescriptorController::instance()
{
    static CommandDescriptorController controller;
    return controller;
}

void CommandDescriptorController::accept(int) {}
int CommandDescriptorController::prep_sockets(SocketSet&, SocketSet&, SocketSet&) { return 0; }
void CommandDescriptorController::kick_freaky(const SocketSet&) {}
void CommandDescriptorController::read(const SocketSet&) {}
void CommandDescriptorController::write(const SocketSet&) {}
