// A scripted socket layer: sockets are numbers with byte queues, so tests
// decide what arrives, what the peer accepts and which calls fail.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/sockets.h"

class FakeSockets : public SocketLayer {
public:
    struct Socket {
        bool listening = false;
        bool closed = false;
        bool nonblocking = false;
        int port = 0;
        std::vector<SocketOption> options;
        std::string peer = "127.0.0.1";
        std::deque<std::string> waiting_peers; // connections to accept, by peer address
        std::string incoming;                  // bytes the peer sent, not yet received
        bool peer_closed = false;              // receive returns 0 once incoming is empty
        int receive_error = 0;                 // errno of the next receive, 0 for none
        std::string sent;                      // everything the server sent
        size_t send_room = SIZE_MAX;           // bytes the peer takes before blocking
        int send_error = 0;                    // errno of every send, 0 for none
        bool exception = false;                // shows up in the exception set
    };

    // Installs itself as the socket layer; the destructor restores the system one.
    FakeSockets();
    ~FakeSockets() override;
    FakeSockets(const FakeSockets&) = delete;
    FakeSockets& operator=(const FakeSockets&) = delete;

    // A connected socket, as accept would return it.
    int add_connection(const std::string& peer = "127.0.0.1");
    Socket& socket(int number) { return sockets_.at(number); }
    // Everything sent on the socket so far, then forgotten.
    std::string take_sent(int number);

    // Failures injected into the next calls: errno values, 0 for none.
    int create_error = 0;
    int option_error[3] = {};     // by SocketOption
    int bind_failures = 0;        // binds that fail with EADDRINUSE before one succeeds
    std::map<int, int> bind_refused_ports; // port -> binds that fail for it
    int listen_error = 0;
    int accept_error = 0;
    int nonblocking_error = 0;
    int poll_error = 0;

    // Calls seen, for tests of the call pattern.
    int bind_calls = 0;
    int poll_calls = 0;
    SocketSet last_read, last_write, last_except; // the sets as last passed to poll

    int create_stream() override;
    bool set_option(int socket, SocketOption option) override;
    bool bind(int socket, uint32_t address, int port) override;
    bool listen(int socket, int backlog) override;
    int accept(int listener, std::string* peer) override;
    bool set_nonblocking(int socket) override;
    long receive(int socket, char* buffer, size_t size) override;
    long send(int socket, const char* data, size_t size) override;
    void close(int socket) override;
    int poll(SocketSet* read, SocketSet* write, SocketSet* except, int timeout_ms) override;

private:
    std::map<int, Socket> sockets_;
    int next_number_ = 3;
};
