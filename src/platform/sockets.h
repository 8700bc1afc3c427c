// TCP sockets for the listeners and the connections, behind an interface
// that tests replace with scripted sockets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A poll takes at most this many sockets per set; the rest wait a pass.
constexpr int MAX_SOCKETS_PER_SET = 64;

// A set of sockets for one poll: a plain list, never larger than the limit.
struct SocketSet {
    int count = 0;
    int sockets[MAX_SOCKETS_PER_SET] = {};

    void clear() { count = 0; }
    // False when the set is full; the socket is then not added.
    bool add(int socket);
    bool contains(int socket) const;
    void remove(int socket);
};

// The longest queue of waiting clients the system keeps for a listener.
extern const int SYSTEM_LISTEN_BACKLOG;

enum class SocketOption { REUSE_ADDRESS, KEEP_ALIVE, NO_LINGER };

// Every call reports failure as -1 or false with errno set. EINTR never
// reaches the caller; EAGAIN/EWOULDBLOCK from receive and send mean "no
// more now".
class SocketLayer {
public:
    virtual ~SocketLayer() = default;

    virtual int create_stream() = 0;
    virtual bool set_option(int socket, SocketOption option) = 0;
    // address in network byte order, port in host order
    virtual bool bind(int socket, uint32_t address, int port) = 0;
    virtual bool listen(int socket, int backlog) = 0;
    // The new socket, or -1; *peer gets the peer's dotted address.
    virtual int accept(int listener, std::string* peer) = 0;
    virtual bool set_nonblocking(int socket) = 0;
    // Bytes read, 0 when the peer closed, -1 on error.
    virtual long receive(int socket, char* buffer, size_t size) = 0;
    // Bytes sent (possibly fewer than asked), -1 on error. Never raises SIGPIPE.
    virtual long send(int socket, const char* data, size_t size) = 0;
    virtual void close(int socket) = 0;
    // Waits at most timeout_ms (0: not at all). Each set is reduced to its
    // ready sockets; the result is their total, -1 on error.
    virtual int poll(SocketSet* read, SocketSet* write, SocketSet* except, int timeout_ms) = 0;
};

// The layer in use: the system's unless a test installed another.
SocketLayer& sockets();
// Null restores the system layer.
void set_socket_layer(SocketLayer* layer);

// True for the errno values that mean a non-blocking call has nothing to do.
bool would_block(int error);

// The address of a dotted text in network byte order; 0 when it is none.
uint32_t resolve_address(const char* dotted);
