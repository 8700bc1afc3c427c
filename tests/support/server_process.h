// The real server binary, started in its own run directory on a free
// loopback port, and line-mode TCP clients that talk to it.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// How long a test waits for the program to start listening or to answer.
inline constexpr int TIMEOUT_MS = 10000;
// How long it waits for the program to save everything and exit.
inline constexpr int EXIT_TIMEOUT_MS = 20000;

// A loopback port that nothing listens on right now.
int free_loopback_port();

class ServerProcess {
public:
    // Makes a run directory: a copy of the shipped world with the folders
    // scripts/start adds.
    ServerProcess();
    // Kills the server if it still runs and removes the run directory.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Another build of the server to start (a benchmark's comparison).
    void set_binary(const std::string& path) { binary_ = path; }
    // Starts the binary with the arguments, in area/ of the run directory;
    // its console output goes to console.txt there.
    void start(const std::vector<std::string>& arguments);
    // Waits until a client can connect to the port; false after timeout_ms.
    bool wait_until_listening(int port, int timeout_ms);
    void signal(int number);
    // Under the address sanitizer, a server that still runs is stopped by a
    // segmentation fault: the sanitizer's report on the console then shows
    // where its game loop was (a test that failed on silence shows what the
    // server was stuck in). Elsewhere it does nothing.
    void stop_showing_where();
    // Waits for the exit; the exit status, or -1 after timeout_ms.
    int wait_for_exit(int timeout_ms);

    const std::filesystem::path& directory() const { return directory_; }
    // -1 when the server was not started or has been reaped.
    pid_t pid() const { return pid_; }
    std::string console() const;

private:
    std::filesystem::path root_;      // holds the run directory and the test server's folders
    std::filesystem::path directory_;
    pid_t pid_ = -1;
    std::string binary_;
};

class Client {
public:
    // From a loopback address of its own when one is given ("127.0.0.2").
    explicit Client(int port, const char* from = nullptr);
    // Takes a socket already connected elsewhere.
    struct Connected {
        int socket;
    };
    explicit Client(Connected connected) : socket_(connected.socket) {}
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return socket_ >= 0; }
    void send(const std::string& bytes);
    // Reads until the received text contains what, or timeout_ms pass;
    // returns everything received so far and forgets it.
    std::string read_until(const std::string& what, int timeout_ms);
    // Waits at most timeout_ms for the first bytes, then takes whatever else
    // has already arrived; returns everything received so far and forgets it.
    std::string read_available(int timeout_ms);
    void close();
    // True once a read has found the connection closed by the server.
    bool peer_closed() const { return peer_closed_; }

private:
    int socket_ = -1;
    // Waits up to wait_ms for bytes and keeps them: 1 read, 0 none came, -1 closed.
    int receive_some(int wait_ms);
    std::string received_;
    bool peer_closed_ = false;
};
