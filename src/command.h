// The local command port: one-line requests from a companion process on
// the same machine, each answered once before its socket is closed.
#pragma once

struct SocketSet;

class CommandDescriptorController {
public:
    static CommandDescriptorController& instance();
    void accept(int listener);
    // Adds its sockets to the sets; returns the highest socket number.
    int prep_sockets(SocketSet& read_set, SocketSet& write_set, SocketSet& except_set);
    void kick_freaky(const SocketSet& except_set);
    void read(const SocketSet& read_set);
    void write(const SocketSet& write_set);
};
