/*
 * Puts the POSIX socket calls behind the layer interface and keeps the pointer that decides which
 * layer is in use. A listener goes through create_stream, bind and listen; poll then shrinks each
 * SocketSet to its ready sockets, and accept, receive or send follows. Interrupted accept,
 * receive, send and poll calls are repeated here, which leaves would_block to tell an idle socket
 * from a broken one.
 */
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The header's extern declaration gives this const external linkage; otherwise it would be private
// to this file.
const int SYSTEM_LISTEN_BACKLOG = SOMAXCONN;

bool SocketSet::add(int socket)
{
    if (count >= MAX_SOCKETS_PER_SET)
        return false;
    sockets[count++] = socket;
    return true;
}

bool SocketSet::contains(int socket) const
{
    for (int i = 0; i < count; i++)
        if (sockets[i] == socket)
            return true;
    return false;
}

// The last socket fills the gap, so order is not kept: removing 5 from {5, 7, 9} leaves {9, 7}.
// Only the first match goes.
void SocketSet::remove(int socket)
{
    for (int i = 0; i < count; i++)
        if (sockets[i] == socket) {
            sockets[i] = sockets[--count];
            return;
        }
}

bool would_block(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

// The result is ready for bind as it stands. Null or malformed text gives 0, and so does 0.0.0.0.
uint32_t resolve_address(const char* dotted)
{
    in_addr address{};
    if (!dotted || inet_pton(AF_INET, dotted, &address) != 1)
        return 0;
    return address.s_addr;
}

namespace {

class PosixSockets : public SocketLayer {
public:
    int create_stream() override { return ::socket(AF_INET, SOCK_STREAM, 0); }

    bool set_option(int socket, SocketOption option) override
    {
        int on = 1;
        switch (option) {
        case SocketOption::REUSE_ADDRESS:
            return setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
        case SocketOption::KEEP_ALIVE:
            return setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0;
        case SocketOption::NO_LINGER: {
            // Zeroed, l_onoff is 0: close returns at once and the system still tries to deliver
            // unsent data.
            linger off{};
            return setsockopt(socket, SOL_SOCKET, SO_LINGER, &off, sizeof off) == 0;
        }
        }
        return false;
    }

    bool bind(int socket, uint32_t address, int port) override
    {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = address;
        where.sin_port = htons(uint16_t(port));
        return ::bind(socket, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    }

    // A listener never blocks: a client that gave up between the poll and
    // the accept must not stall the pulse.
    bool listen(int socket, int backlog) override
    {
        return ::listen(socket, backlog) == 0 && set_nonblocking(socket);
    }

    // On failure *peer is left alone. On Linux the new socket does not inherit the listener's
    // non-blocking mode and needs its own set_nonblocking call.
    int accept(int listener, std::string* peer) override
    {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        int socket;
        do
            socket = ::accept(listener, reinterpret_cast<sockaddr*>(&from), &size);
        while (socket < 0 && errno == EINTR);
        if (socket >= 0 && peer) {
            char text[INET_ADDRSTRLEN] = "";
            inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
            *peer = text;
        }
        return socket;
    }

    bool set_nonblocking(int socket) override
    {
        int flags = fcntl(socket, F_GETFL, 0);
        return flags >= 0 && fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
    }

    long receive(int socket, char* buffer, size_t size) override
    {
        long n;
        do
            n = ::recv(socket, buffer, size, 0);
        while (n < 0 && errno == EINTR);
        return n;
    }

    long send(int socket, const char* data, size_t size) override
    {
        long n;
        do
            n = ::send(socket, data, size, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        return n;
    }

    // Not repeated on EINTR: Linux has already released the descriptor, and a second close could
    // hit a reused number.
    void close(int socket) override { ::close(socket); }

    int poll(SocketSet* read, SocketSet* write, SocketSet* except, int timeout_ms) override
    {
        // One pollfd per distinct socket; poll() has no FD_SETSIZE limit.
        pollfd fds[3 * MAX_SOCKETS_PER_SET];
        int used = 0;
        // Finds or appends a socket's pollfd. Three sets of at most 64 make 192 entries, so fds
        // cannot overflow; after the call each lookup finds an existing entry.
        auto entry = [&](int socket) -> pollfd& {
            for (int i = 0; i < used; i++)
                if (fds[i].fd == socket)
                    return fds[i];
            fds[used] = pollfd{socket, 0, 0};
            return fds[used++];
        };
        SocketSet* sets[3] = {read, write, except};
        const short wanted[3] = {POLLIN, POLLOUT, POLLPRI};
        for (int k = 0; k < 3; k++)
            if (sets[k])
                for (int i = 0; i < sets[k]->count; i++)
                    entry(sets[k]->sockets[i]).events |= wanted[k];

        int result;
        do
            result = ::poll(fds, nfds_t(used), timeout_ms);
        while (result < 0 && errno == EINTR);
        if (result < 0)
            return -1;

        // A hang-up reads as readable (the read then sees the end); errors
        // and invalid sockets go to the exception set.
        const short ready[3] = {POLLIN | POLLHUP, POLLOUT, POLLPRI | POLLERR | POLLNVAL};
        int total = 0;
        for (int k = 0; k < 3; k++) {
            if (!sets[k])
                continue;
            SocketSet kept;
            for (int i = 0; i < sets[k]->count; i++) {
                int socket = sets[k]->sockets[i];
                if (entry(socket).revents & ready[k])
                    kept.add(socket);
            }
            *sets[k] = kept;
            // A socket ready in two sets counts twice here, unlike in the result of ::poll.
            total += kept.count;
        }
        return total;
    }
};

PosixSockets posix_sockets;
SocketLayer* current_layer = &posix_sockets;

} // namespace

SocketLayer& sockets()
{
    return *current_layer;
}

// The pointer is kept without ownership, so the layer must outlive its use.
void set_socket_layer(SocketLayer* layer)
{
    current_layer = layer ? layer : &posix_sockets;
}
