/*
 * Runs the server binary as a child process in a temporary copy of the world and talks to it over
 * loopback sockets. The usual order is to take a free port, start the server with it, wait until
 * it accepts connections, and only then create clients. The process id is the shared state of the
 * server half: it is positive only while there is a child to signal or reap. A client gathers
 * incoming bytes in one buffer, which each read call hands over whole and empties.
 */
#include "support/server_process.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/files.h"

namespace fs = std::filesystem;

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    return address;
}

using Clock = std::chrono::steady_clock;

} // namespace

// Binding to port 0 makes the kernel choose a free port, and getsockname() tells which. The number
// is not reserved once the socket is closed, so use it soon.
int free_loopback_port()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(s);
    return ntohs(address.sin_port);
}

ServerProcess::ServerProcess() : binary_(ZUR_BINARY)
{
    char name[] = "/tmp/zur-server-XXXXXX";
    // The run directory sits one level down, so that the test server's
    // folders (../../test/ from the working directory) stay inside too.
    root_ = mkdtemp(name);
    directory_ = root_ / "main";
    fs::create_directories(directory_);
    fs::copy(fs::path(ZUR_SOURCE_DIR) / "world", directory_, fs::copy_options::recursive);
    // As scripts/start makes them: the server writes into them but does not
    // make them.
    std::ifstream folders(fs::path(ZUR_SOURCE_DIR) / "scripts" / "run-folders");
    for (std::string folder; std::getline(folders, folder);)
        if (!folder.empty() && folder[0] != '#')
            fs::create_directories(directory_ / folder);
}

// SIGKILL cannot be caught, so the blocking wait ends. The child is reaped before its directory
// goes, and the error code keeps remove_all() from throwing out of a destructor.
ServerProcess::~ServerProcess()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void ServerProcess::start(const std::vector<std::string>& arguments)
{
    pid_ = fork();
    // The parent leaves here with the child's id; a failed fork leaves -1, which the other methods
    // take as not started. Everything below runs in the child.
    if (pid_ != 0)
        return;
    if (chdir((directory_ / "area").c_str()) != 0)
        _exit(127);
    // O_TRUNC drops the output of an earlier start in the same directory.
    int console = open((directory_ / "console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(console, 1);
    dup2(console, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary_.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(binary_.c_str(), argv.data());
    // Reached only when execv() fails. _exit() keeps the child from running the exit handlers and
    // flushing the buffers it copied from the test.
    _exit(127);
}

// Every try takes a new socket, as one whose connect failed cannot be relied on for another. The
// successful probe is closed at once, so the server sees one short connection before the first
// client.
bool ServerProcess::wait_until_listening(int port, int timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < deadline) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(port);
        bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void ServerProcess::signal(int number)
{
    if (pid_ > 0)
        kill(pid_, number);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SERVER_REPORTS_SIGNALS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC defines this macro under the address sanitizer; Clang is asked through __has_feature above.
#define SERVER_REPORTS_SIGNALS 1
#endif

void ServerProcess::stop_showing_where()
{
#ifdef SERVER_REPORTS_SIGNALS
    if (pid_ <= 0)
        return;
    signal(SIGSEGV);
    wait_for_exit(5000);
#endif
}

// Polls every 20 ms without blocking. Death by a signal gives 128 plus its number, so SIGKILL (9)
// reads as 137. Reaping resets pid_, since the system may give that id to another process; a later
// call then returns -1 at once.
int ServerProcess::wait_for_exit(int timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (pid_ > 0 && Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

std::string ServerProcess::console() const
{
    return read_file(directory_ / "console.txt");
}

// Without a source address the kernel picks one. When binding or connecting fails, the socket is
// closed and set to -1, which connected() reports.
Client::Client(int port, const char* from)
{
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(port);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    const bool bound = !from || (inet_pton(AF_INET, from, &source.sin_addr) == 1 &&
                                 bind(socket_, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0);
    if (!bound || connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

Client::~Client()
{
    close();
}

void Client::send(const std::string& bytes)
{
    size_t done = 0;
    while (socket_ >= 0 && done < bytes.size()) {
        // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write
        // to a closed connection into an error instead of a SIGPIPE that would end the test
        // program.
        ssize_t n = ::send(socket_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

int Client::receive_some(int wait_ms)
{
    pollfd p{socket_, POLLIN, 0};
    if (::poll(&p, 1, wait_ms) <= 0)
        return 0;
    char buffer[4096];
    ssize_t n = recv(socket_, buffer, sizeof buffer, 0);
    // Zero means the server closed the connection; a read error is treated the same way.
    if (n <= 0) {
        peer_closed_ = true;
        return -1;
    }
    received_.append(buffer, size_t(n));
    return 1;
}

// Waits in slices of 50 ms so that the deadline is checked in between. On a timeout the caller
// still gets what came, and bytes that arrived after the wanted text are returned with it.
std::string Client::read_until(const std::string& what, int timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (socket_ >= 0 && received_.find(what) == std::string::npos && Clock::now() < deadline)
        if (receive_some(50) < 0)
            break;
    std::string text;
    text.swap(received_);
    return text;
}

std::string Client::read_available(int timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (socket_ >= 0) {
        long wait_ms = 0;
        // Only the wait for the first bytes uses the time left; after that it is zero, which
        // drains what is there. A negative wait would make poll() block without limit, hence the
        // floor of 0.
        if (received_.empty())
            wait_ms = std::max(0L, long(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                                            .count()));
        if (receive_some(int(wait_ms)) <= 0)
            break;
    }
    std::string text;
    text.swap(received_);
    return text;
}

void Client::close()
{
    if (socket_ >= 0)
        ::close(socket_);
    // With -1 stored, a second close, such as the destructor's, does nothing.
    socket_ = -1;
}
