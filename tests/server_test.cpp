// The real program on a loopback port: start-up, lines in several code
// pages taken one by one, clients that misbehave, and the orderly end.
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "codepage.h"
#include "platform/threads.h"
#include "support/files.h"
#include "support/server_process.h"

namespace {

const std::string SERVER_CODEPAGE_PROMPT = "Codepage: ";

// "СОЗДАТЬ" as a UTF-8 client types it, "создать" as a DOS (866) one does.
const std::string CREATE_UTF8 = "\xd0\xa1\xd0\x9e\xd0\x97\xd0\x94\xd0\x90\xd0\xa2\xd0\xac";
const std::string CREATE_866 = "\xe1\xae\xa7\xa4\xa0\xe2\xec";
// Rows of the code page menu.
constexpr int ROW_866 = 2;
constexpr int ROW_UTF8 = 9;

// What the server says, as the client of the row reads it.
std::string as_read(int row, const char* cp1251_text)
{
    return convert_output_text(codepage_table[row], cp1251_text);
}

// On a test server nobody may create a character: the request is answered
// and the connection closed, so it shows that the word arrived intact.
TEST(ServerProcessTest, LinesAreTakenOneByOneInTheirClientsCodePage)
{
    ServerProcess server;
    const int port = free_loopback_port();
    server.start({"-test", std::to_string(port)});
    ASSERT_TRUE(server.wait_until_listening(port, TIMEOUT_MS)) << server.console();
    const std::string refusal = "Извините, но тестовый сервер открыт только для тестеров.\r\n";

    Client utf8(port), dos(port);
    ASSERT_TRUE(utf8.connected() && dos.connected());
    ASSERT_NE(utf8.read_until(SERVER_CODEPAGE_PROMPT, TIMEOUT_MS).find(SERVER_CODEPAGE_PROMPT), std::string::npos);
    ASSERT_NE(dos.read_until(SERVER_CODEPAGE_PROMPT, TIMEOUT_MS).find(SERVER_CODEPAGE_PROMPT), std::string::npos);

    // Lines of one packet are taken one at a time: each is converted by the
    // code page the line before it chose.
    dos.send("3\r\n" + CREATE_866 + "\r\n");
    const std::string name_prompt = as_read(ROW_866, "Введите имя Вашего персонажа: ");
    std::string answer = dos.read_until(as_read(ROW_866, refusal.c_str()), TIMEOUT_MS);
    EXPECT_NE(answer.find(name_prompt + "\r\n" + as_read(ROW_866, refusal.c_str())), std::string::npos) << answer;

    utf8.send("\r\n10\r\n");
    answer = utf8.read_until(as_read(ROW_UTF8, "Введите имя"), TIMEOUT_MS);
    EXPECT_NE(answer.find("\r\n1. KOI-8 "), std::string::npos) << "an empty line shows the menu again";
    EXPECT_NE(answer.find(as_read(ROW_UTF8, "Введите имя Вашего персонажа: ")), std::string::npos) << answer;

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

    utf8.send(CREATE_UTF8 + "\r\n");
    answer = utf8.read_until(as_read(ROW_UTF8, refusal.c_str()), TIMEOUT_MS);
    EXPECT_NE(answer.find(as_read(ROW_UTF8, refusal.c_str())), std::string::npos) << answer;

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

    // Each is greeted.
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

// Clients that connect in the same instant are all taken and greeted at
// once, and the answers to their first lines still reach every one of them
// when they outnumber what one poll of the sockets takes.
class SimultaneousConnections : public testing::TestWithParam<int> {};

TEST_P(SimultaneousConnections, AreAllGreetedAndAnswered)
{
    ServerProcess server;
    const int port = free_loopback_port();
    server.start({std::to_string(port)});
    ASSERT_TRUE(server.wait_until_listening(port, TIMEOUT_MS)) << server.console();

    // The connecting threads only call connect(): the global allocator
    // belongs to one thread, so everything is made before and after them.
    struct Connecting {
        std::latch* start;
        int socket;
        sockaddr_in address;
    };
    const int count = GetParam();
    std::latch start(count);
    std::vector<Connecting> attempts(static_cast<size_t>(count));
    std::unique_ptr<Thread[]> threads(new Thread[static_cast<size_t>(count)]);
    for (int i = 0; i < count; i++) {
        Connecting& attempt = attempts[size_t(i)];
        attempt = {&start, socket(AF_INET, SOCK_STREAM, 0), {}};
        attempt.address.sin_family = AF_INET;
        attempt.address.sin_port = htons(uint16_t(port));
        attempt.address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_TRUE(threads[size_t(i)].start(
            [](void* argument) {
                auto* attempt = static_cast<Connecting*>(argument);
                attempt->start->arrive_and_wait();
                if (connect(attempt->socket, reinterpret_cast<sockaddr*>(&attempt->address), sizeof attempt->address) != 0) {
                    close(attempt->socket);
                    attempt->socket = -1;
                }
            },
            &attempt));
    }
    for (int i = 0; i < count; i++)
        threads[size_t(i)].join();
    std::vector<std::unique_ptr<Client>> clients;
    for (const Connecting& attempt : attempts)
        clients.push_back(std::make_unique<Client>(Client::Connected{attempt.socket}));

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TIMEOUT_MS);
    for (int i = 0; i < count; i++) {
        Client& client = *clients[size_t(i)];
        ASSERT_TRUE(client.connected()) << i;
        const std::string greeting = client.read_until(SERVER_CODEPAGE_PROMPT, milliseconds_until(deadline));
        EXPECT_NE(greeting.find(SERVER_CODEPAGE_PROMPT), std::string::npos) << "client " << i << " never greeted";
    }

    for (auto& client : clients)
        client->send("hello\r\n");
    deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TIMEOUT_MS);
    for (int i = 0; i < count; i++)
        EXPECT_NE(clients[size_t(i)]->read_available(milliseconds_until(deadline)), "") << "client " << i;
}

INSTANTIATE_TEST_SUITE_P(ServerProcessTest, SimultaneousConnections, testing::Values(20, 64),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Clients";
                         });

// A client that opens with telnet negotiation has its first answer read as
// it typed it.
TEST(ServerProcessTest, NegotiationIsNotPartOfTheFirstAnswer)
{
    ServerProcess server;
    const int port = free_loopback_port();
    server.start({std::to_string(port)});
    ASSERT_TRUE(server.wait_until_listening(port, TIMEOUT_MS)) << server.console();

    Client client(port);
    ASSERT_TRUE(client.connected());
    client.send("\xFF\xFB\x1F\xFF\xFB\x18" + std::string("\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0", 9));
    ASSERT_NE(client.read_until(SERVER_CODEPAGE_PROMPT, TIMEOUT_MS).find(SERVER_CODEPAGE_PROMPT), std::string::npos);
    client.send("\xFF\xFD\x01" "3\xFF\xF1\r\n");
    const std::string name_prompt = as_read(ROW_866, "Введите имя Вашего персонажа");
    const std::string answer = client.read_until(name_prompt, TIMEOUT_MS);
    EXPECT_NE(answer.find(name_prompt), std::string::npos) << answer;
    EXPECT_EQ(answer.find("Invalid codepage"), std::string::npos) << answer;
}

// Asked for its usage, the program prints it and stops: it neither boots
// nor takes the default port.
TEST(ServerProcessTest, HelpPrintsTheUsageInsteadOfStarting)
{
    ServerProcess server;
    server.start({"--help"});
    EXPECT_EQ(server.wait_for_exit(TIMEOUT_MS), 0);
    const std::string console = server.console();
    EXPECT_EQ(console.find("Usage: "), 0u) << console;
    EXPECT_NE(console.find("[port ...]"), std::string::npos) << console;
    EXPECT_EQ(console.find("Server revision"), std::string::npos) << console;
    EXPECT_EQ(console.find("Invalid port number"), std::string::npos) << console;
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
