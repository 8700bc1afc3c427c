// Load driver: runs the server's game loop on a loopback port and measures
// the cost of a pass (from the lag profiler's marks) idle and while 64
// clients each send a line every pulse. Prints the figures as fractions of
// the 250 ms pulse.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "comm.h"
#include "db.h"
#include "profiler.h"
#include "services.h"

namespace {

constexpr int CLIENTS = 64;
constexpr int PASSES = 80; // 20 seconds per phase
constexpr double PULSE_MICROSECONDS = 250000.0;

std::atomic<bool> clients_run{true};

void client(int port)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return;
    }
    const char choose[] = "1\r\n";
    send(s, choose, sizeof choose - 1, MSG_NOSIGNAL);
    int n = 0;
    while (clients_run) {
        char line[64];
        int length = snprintf(line, sizeof line, "look around %d\r\n", n++);
        send(s, line, size_t(length), MSG_NOSIGNAL);
        // Read what came back so the server's output never piles up.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (std::chrono::steady_clock::now() < until) {
            pollfd p{s, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                char buffer[4096];
                if (recv(s, buffer, sizeof buffer, 0) <= 0)
                    break;
            }
        }
    }
    close(s);
}

struct Figures {
    double mean, worst;
};

Figures measure(int passes)
{
    double total = 0, worst = 0;
    for (int i = 0; i < passes; i++) {
        game_loop_pass();
        double cost = double(profiler()->span_microseconds());
        total += cost;
        worst = std::max(worst, cost);
    }
    return {total / passes / PULSE_MICROSECONDS, worst / PULSE_MICROSECONDS};
}

int free_port()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

} // namespace

int main()
{
    const int port = free_port();
    Boot_db();
    set_game_ports({port});
    open_ports();
    start_all_services();

    Figures idle = measure(PASSES);

    std::vector<std::thread> threads;
    for (int i = 0; i < CLIENTS; i++)
        threads.emplace_back(client, port);
    measure(8); // let every client connect and choose its code page
    Figures loaded = measure(PASSES);

    clients_run = false;
    for (std::thread& t : threads)
        t.join();
    close_ports();

    printf("pass cost, fraction of the 250 ms pulse (%d passes each)\n", PASSES);
    printf("idle:                mean %.6f  worst %.6f\n", idle.mean, idle.worst);
    printf("%d clients, 1 line per pulse each: mean %.6f  worst %.6f\n", CLIENTS, loaded.mean, loaded.worst);
    return 0;
}
