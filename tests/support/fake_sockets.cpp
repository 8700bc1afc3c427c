/*
 * Stands in for the operating system's sockets with a map of in-memory records keyed by number.
 * Construction makes the object the active socket layer and destruction takes it out again. Tests
 * queue peers and bytes or set error fields; the overridden calls consume these and report failure
 * through errno, with -1 or false. poll() works out readiness from the same fields that accept(),
 * receive() and send() act on.
 */
#include "support/fake_sockets.h"

#include <cerrno>
#include <cstring>

FakeSockets::FakeSockets()
{
    set_socket_layer(this);
}

FakeSockets::~FakeSockets()
{
    set_socket_layer(nullptr);
}

// Numbers only go up, so none is used twice and a closed socket's record stays readable under its
// own number.
int FakeSockets::add_connection(const std::string& peer)
{
    int number = next_number_++;
    sockets_[number].peer = peer;
    return number;
}

std::string FakeSockets::take_sent(int number)
{
    std::string text;
    text.swap(sockets_.at(number).sent);
    return text;
}

int FakeSockets::create_stream()
{
    if (create_error) {
        errno = create_error;
        return -1;
    }
    return add_connection();
}

bool FakeSockets::set_option(int socket, SocketOption option)
{
    // The error stays set for this option until the test clears it.
    if (int error = option_error[int(option)]) {
        errno = error;
        return false;
    }
    sockets_.at(socket).options.push_back(option);
    return true;
}

bool FakeSockets::bind(int socket, uint32_t, int port)
{
    bind_calls++;
    auto refused = bind_refused_ports.find(port);
    // The general count is spent before the port's own. With bind_failures 1 and one refusal for a
    // port, the first two binds to that port fail and the third succeeds.
    if (bind_failures > 0 || (refused != bind_refused_ports.end() && refused->second > 0)) {
        if (bind_failures > 0)
            bind_failures--;
        else
            refused->second--;
        errno = EADDRINUSE;
        return false;
    }
    sockets_.at(socket).port = port;
    return true;
}

bool FakeSockets::listen(int socket, int)
{
    if (listen_error) {
        errno = listen_error;
        return false;
    }
    sockets_.at(socket).listening = true;
    return true;
}

int FakeSockets::accept(int listener, std::string* peer)
{
    Socket& from = sockets_.at(listener);
    // An injected error comes before a waiting peer, which stays in the queue for a later accept.
    if (accept_error || from.waiting_peers.empty()) {
        errno = accept_error ? accept_error : EAGAIN;
        return -1;
    }
    // Copied, because pop_front() destroys the string that front() refers to.
    std::string address = from.waiting_peers.front();
    from.waiting_peers.pop_front();
    if (peer)
        *peer = address;
    return add_connection(address);
}

bool FakeSockets::set_nonblocking(int socket)
{
    if (nonblocking_error) {
        errno = nonblocking_error;
        return false;
    }
    sockets_.at(socket).nonblocking = true;
    return true;
}

long FakeSockets::receive(int number, char* buffer, size_t size)
{
    Socket& s = sockets_.at(number);
    // Reported once and then cleared; bytes already queued are kept for the next call.
    if (s.receive_error) {
        errno = s.receive_error;
        s.receive_error = 0;
        return -1;
    }
    if (s.incoming.empty()) {
        // The close shows only after the queued bytes are read; an open connection with nothing
        // queued would block instead.
        if (s.peer_closed)
            return 0;
        errno = EAGAIN;
        return -1;
    }
    // A short buffer takes the front of the queue: with 10 bytes waiting and room for 4, it
    // returns 4 and leaves 6.
    size_t n = std::min(size, s.incoming.size());
    memcpy(buffer, s.incoming.data(), n);
    s.incoming.erase(0, n);
    return long(n);
}

long FakeSockets::send(int number, const char* data, size_t size)
{
    Socket& s = sockets_.at(number);
    if (s.send_error) {
        errno = s.send_error;
        return -1;
    }
    if (s.send_room == 0) {
        errno = EAGAIN;
        return -1;
    }
    // With room for 5, a send of 8 takes 5 and returns 5; the next one fails with EAGAIN until the
    // test gives more room.
    size_t n = std::min(size, s.send_room);
    // SIZE_MAX means a peer without a limit, so it must not count down.
    if (s.send_room != SIZE_MAX)
        s.send_room -= n;
    s.sent.append(data, n);
    return long(n);
}

void FakeSockets::close(int socket)
{
    sockets_.at(socket).closed = true;
}

int FakeSockets::poll(SocketSet* read, SocketSet* write, SocketSet* except, int)
{
    poll_calls++;
    if (poll_error) {
        errno = poll_error;
        return -1;
    }
    // Copied before keep() overwrites the caller's sets with the ready sockets.
    last_read = read ? *read : SocketSet();
    last_write = write ? *write : SocketSet();
    last_except = except ? *except : SocketSet();
    // Cuts a set down to its ready sockets and returns their number; a null set counts 0 and
    // unknown numbers drop out.
    auto keep = [&](SocketSet* set, auto ready) {
        if (!set)
            return 0;
        SocketSet kept;
        for (int i = 0; i < set->count; i++) {
            auto found = sockets_.find(set->sockets[i]);
            if (found != sockets_.end() && ready(found->second))
                kept.add(set->sockets[i]);
        }
        *set = kept;
        return kept.count;
    };
    // A close or a pending error also makes a connection readable, since receive() then has
    // something to report other than EAGAIN.
    int total = keep(read, [](const Socket& s) {
        return s.listening ? !s.waiting_peers.empty() : (!s.incoming.empty() || s.peer_closed || s.receive_error);
    });
    total += keep(write, [](const Socket& s) { return !s.listening && s.send_room > 0; });
    total += keep(except, [](const Socket& s) { return s.exception; });
    // A socket that is ready in two sets counts twice.
    return total;
}
