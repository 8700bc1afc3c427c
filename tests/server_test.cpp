// The real program on a loopback port: start-up, lines in several code
// pages taken one per pulse, clients that misbehave, and the orderly end.
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "support/files.h"
#include "support/server_process.h"

namespace {

constexpr int TIMEOUT_MS = 10000;
const std::string CODEPAGE_PROMPT = "(0-9):";

// "привет" in the client code pages, and as the server holds it.
const std::string HELLO_UTF8 = "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82";
const std::string HELLO_KOI8 = "\xd0\xd2\xc9\xd7\xc5\xd4";
const std::string HELLO_CP1251_BYTES = "(EF F0 E8 E2 E5 F2)";

// The pass numbers of the echoed lines, in order.
std::vector<unsigned> passes(const std::string& text)
{
    std::vector<unsigned> numbers;
    static const std::regex echo(R"(\[(\d+)\] )");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), echo); it != std::sregex_iterator(); ++it)
        numbers.push_back(unsigned(std::stoul((*it)[1])));
    return numbers;
}

void choose_codepage(Client& client, const char* number, const char* name)
{
    ASSERT_NE(client.read_until(CODEPAGE_PROMPT, TIMEOUT_MS).find(CODEPAGE_PROMPT), std::string::npos);
    client.send(std::string(number) + "\r\n");
    ASSERT_NE(client.read_until(name, TIMEOUT_MS).find(name), std::string::npos);
}

TEST(ServerProcessTest, LinesAreConvertedAndTakenOnePerPulse)
{
    ServerProcess server;
    const int port = free_loopback_port();
    server.start({std::to_string(port)});
    ASSERT_TRUE(server.wait_until_listening(port, TIMEOUT_MS)) << server.console();

    Client utf8(port), koi8(port);
    ASSERT_TRUE(utf8.connected() && koi8.connected());
    choose_codepage(utf8, "9", "UTF8");
    choose_codepage(koi8, "0", "KOI-8");

    // Three lines in one packet come out on three consecutive passes.
    utf8.send(HELLO_UTF8 + "\r\nsecond\r\nthird\r\n");
    std::string echoed = utf8.read_until("third (", TIMEOUT_MS);
    EXPECT_NE(echoed.find(HELLO_UTF8 + " " + HELLO_CP1251_BYTES), std::string::npos) << echoed;
    std::vector<unsigned> numbers = passes(echoed);
    ASSERT_EQ(numbers.size(), 3u) << echoed;
    EXPECT_EQ(numbers[1], numbers[0] + 1);
    EXPECT_EQ(numbers[2], numbers[1] + 1);

    koi8.send(HELLO_KOI8 + "\r\n");
    echoed = koi8.read_until(")\r\n", TIMEOUT_MS);
    EXPECT_NE(echoed.find(HELLO_KOI8 + " " + HELLO_CP1251_BYTES), std::string::npos) << echoed;

    // One client hangs up in the middle of a line, another never reads.
    {
        Client quitter(port);
        quitter.send("half a li");
    }
    Client deaf(port);
    std::string flood;
    for (int i = 0; i < 2000; i++)
        flood += "line that nobody will read back " + std::to_string(i) + "\r\n";
    deaf.send(flood);

    utf8.send("still here\r\n");
    EXPECT_NE(utf8.read_until("still here (", TIMEOUT_MS).find("still here ("), std::string::npos);

    server.signal(SIGTERM);
    EXPECT_EQ(server.wait_for_exit(TIMEOUT_MS), 0);
    const std::string console = server.console();
    EXPECT_NE(console.find("Server revision  2900"), std::string::npos);
    EXPECT_NE(console.find("ZUR is ready to rock on port(s): " + std::to_string(port) + "\n"), std::string::npos)
        << console;
    EXPECT_NE(console.find("Normal termination of game."), std::string::npos);
    EXPECT_EQ(read_file(server.directory() / "area" / "reboot.txt").rfind("Normal reboot at ", 0), 0u);
}

// The descriptors the process holds open.
int open_descriptors(pid_t pid)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        count++;
    return count;
}

int milliseconds_until(std::chrono::steady_clock::time_point deadline)
{
    return int(std::max<int64_t>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count()));
}

// More clients than one poll of the sockets takes: each is still read and
// answered, and the oldest are seen hanging up. Only the first answer to a
// line is awaited, whatever the dialogue says.
TEST(ServerProcessTest, EveryClientIsServedWhenThePollCannotTakeThemAll)
{
    ServerProcess server;
    const int port = free_loopback_port();
    server.start({std::to_string(port)});
    ASSERT_TRUE(server.wait_until_listening(port, TIMEOUT_MS)) << server.console();

    // One connection is accepted a pulse, and each is greeted.
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 70; i++) {
        clients.push_back(std::make_unique<Client>(port));
        ASSERT_TRUE(clients.back()->connected()) << i;
    }
    for (size_t i = 0; i < clients.size(); i++)
        ASSERT_NE(clients[i]->read_available(TIMEOUT_MS), "") << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (auto& client : clients)
        client->read_available(0);

    for (auto& client : clients)
        client->send("hello\r\n");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (size_t i = 0; i < clients.size(); i++)
        EXPECT_NE(clients[i]->read_available(milliseconds_until(deadline)), "") << "client " << i;

    // The six oldest first: none of them is among the newest 63, which one
    // poll would take alone. Then four more.
    const int before = open_descriptors(server.pid());
    size_t closed = 0;
    for (size_t batch : {6, 4}) {
        for (size_t i = 0; i < batch; i++)
            clients[closed++]->close();
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        int now;
        while ((now = open_descriptors(server.pid())) > before - int(closed) && milliseconds_until(deadline) > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_LE(now, before - int(closed)) << "open before: " << before;
    }
}

// A save-only run does not wait for a game port another process holds,
// never enters the loop, and ends normally.
TEST(ServerProcessTest, SaveOnlyRunEndsWithoutTheLoop)
{
    const int port = free_loopback_port();
    int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(holder, 1), 0);

    ServerProcess server;
    server.start({"-saveareas", std::to_string(port)});
    EXPECT_EQ(server.wait_for_exit(TIMEOUT_MS), 0);
    close(holder);

    const std::string console = server.console();
    EXPECT_EQ(console.find("ZUR is ready to rock"), std::string::npos) << console;
    EXPECT_NE(console.find("Normal termination of game."), std::string::npos) << console;
    const std::string reboot = read_file(server.directory() / "area" / "reboot.txt");
    EXPECT_EQ(reboot.rfind("Normal reboot at ", 0), 0u);
    EXPECT_EQ(reboot.substr(reboot.size() - 3), ".\r\n");
}

} // namespace
