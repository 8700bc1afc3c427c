#include "comm.h"

#include "platform/sockets.h"
#include "support/fake_sockets.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

const char* const ONLY_ONE_LOCAL_PORT =
    "ZUR: You've defined only one of service and command ports, excpecting both, dying!";
const char* const NO_GAME_PORTS = "ZUR: No usable game ports, dying!";

std::string perror_text(const char* prefix, int error)
{
    return std::string(prefix) + ": " + strerror(error) + "\n";
}

// The scripted layer, also recording where binds go and the backlog; an
// injected failure other than a bind's hits one call only.
class PortSockets : public FakeSockets {
public:
    std::vector<std::pair<uint32_t, int>> binds; // address, port
    std::vector<int> backlogs;

    int create_stream() override
    {
        int s = FakeSockets::create_stream();
        create_error = 0;
        return s;
    }
    bool set_option(int socket, SocketOption option) override
    {
        bool ok = FakeSockets::set_option(socket, option);
        option_error[int(option)] = 0;
        return ok;
    }
    bool bind(int socket, uint32_t address, int port) override
    {
        binds.emplace_back(address, port);
        return FakeSockets::bind(socket, address, port);
    }
    bool listen(int socket, int backlog) override
    {
        backlogs.push_back(backlog);
        bool ok = FakeSockets::listen(socket, backlog);
        listen_error = 0;
        return ok;
    }
};

// Leaves the port settings as it found them; every test starts with an
// empty table, no local ports, no retry delay and no bind error printed yet.
class PortsTestBase : public testing::Test {
protected:
    void SetUp() override
    {
        port_count = 0;
        service_port_number = 0;
        command_port_number = 0;
        command_session_id = "port_test_id";
        bind_retry_delay = 0;
        bind_retry_forever = true;
        bind_failure_reported = false;
    }
    void TearDown() override
    {
        close_ports();
        port_count = saved_count_;
        service_port_number = saved_service_;
        command_port_number = saved_command_;
        command_session_id = saved_session_id_;
        bind_retry_delay = saved_delay_;
        bind_retry_forever = saved_forever_;
        bind_failure_reported = saved_reported_;
    }

private:
    int saved_count_ = port_count;
    int saved_service_ = service_port_number;
    int saved_command_ = command_port_number;
    std::string saved_session_id_ = command_session_id;
    uint64_t saved_delay_ = bind_retry_delay;
    bool saved_forever_ = bind_retry_forever;
    bool saved_reported_ = bind_failure_reported;
};

class PortsTest : public PortsTestBase {
protected:
    PortSockets fake;
};

TEST_F(PortsTest, GamePortListensOnLoopback)
{
    set_game_ports({5000});
    CaptureStderr();
    EXPECT_EQ(open_ports(), 1);
    EXPECT_EQ(GetCapturedStderr(), "");

    ASSERT_EQ(port_count, 1);
    int s = port_table[0].socket;
    ASSERT_GE(s, 0);
    EXPECT_EQ(port_table[0].kind, PORT_GAME);
    EXPECT_EQ(fake.socket(s).options, (std::vector<SocketOption>{SocketOption::REUSE_ADDRESS,
                                                                  SocketOption::KEEP_ALIVE, SocketOption::NO_LINGER}));
    EXPECT_EQ(fake.binds, (std::vector<std::pair<uint32_t, int>>{{htonl(INADDR_LOOPBACK), 5000}}));
    // A burst of clients waits in the system's longest queue, never in a
    // short one that drops them after their connect succeeded.
    EXPECT_EQ(fake.backlogs, std::vector<int>{SYSTEM_LISTEN_BACKLOG});
    EXPECT_GE(SYSTEM_LISTEN_BACKLOG, 128);
    EXPECT_TRUE(fake.socket(s).listening);
}

TEST_F(PortsTest, BusyPortIsRetriedUntilItBinds)
{
    set_game_ports({5000});
    fake.bind_failures = 2;
    CaptureStderr();
    EXPECT_EQ(open_ports(), 1);
    EXPECT_EQ(GetCapturedStderr(), perror_text("Init socket: bind()", EADDRINUSE));
    EXPECT_EQ(fake.bind_calls, 3);
    EXPECT_GE(port_table[0].socket, 0);
    // The sockets of the failed binds were closed.
    EXPECT_TRUE(fake.socket(port_table[0].socket - 1).closed);
    EXPECT_TRUE(fake.socket(port_table[0].socket - 2).closed);
}

struct SetupFailure {
    const char* name;
    void (*inject)(PortSockets&);
    const char* message;
    int error;
};

// Test names and listings show the case's name, never its bytes.
void PrintTo(const SetupFailure& c, std::ostream* os)
{
    *os << c.name;
}

const SetupFailure setup_failures[] = {
    {"Socket", [](PortSockets& f) { f.create_error = EMFILE; }, "Init_socket: socket()", EMFILE},
    {"ReuseAddress", [](PortSockets& f) { f.option_error[int(SocketOption::REUSE_ADDRESS)] = EINVAL; },
     "Init_socket: SO_REUSEADDR", EINVAL},
    {"KeepAlive", [](PortSockets& f) { f.option_error[int(SocketOption::KEEP_ALIVE)] = ENOPROTOOPT; },
     "Init_socket: SO_KEEPALIVE", ENOPROTOOPT},
    {"NoLinger", [](PortSockets& f) { f.option_error[int(SocketOption::NO_LINGER)] = EINVAL; },
     "Init_socket: SO_DONTLINGER", EINVAL},
    {"Listen", [](PortSockets& f) { f.listen_error = EADDRINUSE; }, "Init socket: listen()", EADDRINUSE},
};

class PortSetupFailure : public PortsTest, public testing::WithParamInterface<SetupFailure> {};

// The first port fails for good, is not retried, and start-up goes on with
// the second.
TEST_P(PortSetupFailure, SkipsThePortAndOpensTheNext)
{
    const SetupFailure& c = GetParam();
    set_game_ports({5000, 5001});
    c.inject(fake);
    CaptureStderr();
    EXPECT_EQ(open_ports(), 1);
    EXPECT_EQ(GetCapturedStderr(), perror_text(c.message, c.error));

    EXPECT_EQ(port_table[0].socket, -1);
    int s = port_table[1].socket;
    ASSERT_GE(s, 0);
    EXPECT_EQ(fake.socket(s).port, 5001);
    for (int other = 3; other < s; other++)
        EXPECT_TRUE(fake.socket(other).closed) << other;
}

INSTANTIATE_TEST_SUITE_P(Ports, PortSetupFailure, testing::ValuesIn(setup_failures),
                         [](const testing::TestParamInfo<SetupFailure>& info) { return std::string(info.param.name); });

TEST_F(PortsTest, BindErrorIsPrintedOncePerProcess)
{
    set_game_ports({5000, 5001});
    fake.bind_refused_ports = {{5000, 1}, {5001, 2}};
    CaptureStderr();
    EXPECT_EQ(open_ports(), 2);
    EXPECT_EQ(GetCapturedStderr(), perror_text("Init socket: bind()", EADDRINUSE));
    EXPECT_EQ(fake.bind_calls, 5);
}

TEST_F(PortsTest, SaveOnlyRunSkipsABusyPort)
{
    bind_retry_forever = false;
    set_game_ports({5000, 5001});
    fake.bind_refused_ports = {{5000, 100}};
    CaptureStderr();
    EXPECT_EQ(open_ports(), 1);
    GetCapturedStderr();
    EXPECT_EQ(fake.bind_calls, 2);
    EXPECT_EQ(port_table[0].socket, -1);
    EXPECT_GE(port_table[1].socket, 0);
}

TEST_F(PortsTest, SaveOnlyRunGoesOnWithoutGamePorts)
{
    bind_retry_forever = false;
    set_game_ports({5000});
    fake.bind_refused_ports = {{5000, 100}};
    CaptureStderr();
    EXPECT_EQ(open_ports(), 0);
    GetCapturedStderr();
    EXPECT_EQ(port_table[0].socket, -1);
}

struct FatalStart {
    const char* name;
    int service;
    int command;
    bool game_port_fails;
    const char* text;
};

// Test names and listings show the case's name, never its bytes.
void PrintTo(const FatalStart& c, std::ostream* os)
{
    *os << c.name;
}

const FatalStart fatal_starts[] = {
    {"ServiceWithoutCommand", 5100, 0, false, ONLY_ONE_LOCAL_PORT},
    {"CommandWithoutService", 0, 5101, false, ONLY_ONE_LOCAL_PORT},
    {"NoGamePort", 0, 0, true, NO_GAME_PORTS},
    {"NoGamePortWithLocalPorts", 5100, 5101, true, NO_GAME_PORTS},
};

class PortsFatal : public PortsTest, public testing::WithParamInterface<FatalStart> {};

TEST_P(PortsFatal, EndsTheProcess)
{
    const FatalStart& c = GetParam();
    set_game_ports({5000});
    service_port_number = c.service;
    command_port_number = c.command;
    if (c.game_port_fails)
        fake.listen_error = EACCES;
    std::remove("shutdown.txt");
    EXPECT_EXIT(open_ports(), testing::ExitedWithCode(1), "");
    EXPECT_EQ(read_file("shutdown.txt"), std::string("Abnormal termination of MUD:\r\n") + c.text + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Ports, PortsFatal, testing::ValuesIn(fatal_starts),
                         [](const testing::TestParamInfo<FatalStart>& info) { return std::string(info.param.name); });

TEST_F(PortsTest, ServiceAndCommandPortsJoinTheTable)
{
    set_game_ports({5000});
    service_port_number = 5100;
    command_port_number = 5101;
    CaptureStderr();
    EXPECT_EQ(open_ports(), 1);
    EXPECT_EQ(GetCapturedStderr(), "Trying to activate service port on localhost:5100 ... ok\n"
                                   "Trying to activate command port on localhost:5101 ... ok\n");
    ASSERT_EQ(port_count, 3);
    EXPECT_EQ(port_table[1].port, 5100);
    EXPECT_EQ(port_table[1].kind, PORT_SERVICE);
    EXPECT_EQ(port_table[2].port, 5101);
    EXPECT_EQ(port_table[2].kind, PORT_COMMAND);
    EXPECT_EQ(fake.binds.back(), std::make_pair(htonl(INADDR_LOOPBACK), 5101));
}

TEST_F(PortsTest, WithoutSessionIdTheCommandPortStaysClosed)
{
    set_game_ports({5000});
    service_port_number = 5100;
    command_port_number = 5101;
    command_session_id.clear();
    CaptureStderr();
    EXPECT_EQ(open_ports(), 1);
    EXPECT_EQ(GetCapturedStderr(), "Trying to activate service port on localhost:5100 ... ok\n"
                                   "Command port on localhost:5101 stays closed: no CommandSessionId is configured.\n");
    ASSERT_EQ(port_count, 2);
    EXPECT_EQ(port_table[1].kind, PORT_SERVICE);
    EXPECT_EQ(fake.bind_calls, 2);
}

TEST_F(PortsTest, BusyServicePortIsTriedOnce)
{
    set_game_ports({5000});
    service_port_number = 5100;
    command_port_number = 5101;
    bind_failure_reported = true;
    fake.bind_refused_ports = {{5100, 100}};
    CaptureStderr();
    EXPECT_EQ(open_ports(), 1);
    EXPECT_EQ(GetCapturedStderr(), "Trying to activate service port on localhost:5100 ... failed\n"
                                   "Trying to activate command port on localhost:5101 ... ok\n");
    EXPECT_EQ(fake.bind_calls, 3);
    ASSERT_EQ(port_count, 2);
    EXPECT_EQ(port_table[1].kind, PORT_COMMAND);
}

TEST_F(PortsTest, LocalPortsNeverOverrunTheTable)
{
    std::vector<int> ports;
    for (int i = 0; i < MAX_GAME_PORTS; i++)
        ports.push_back(5000 + i);
    set_game_ports(ports);
    service_port_number = 5100;
    command_port_number = 5101;
    CaptureStderr();
    EXPECT_EQ(open_ports(), MAX_GAME_PORTS);
    EXPECT_EQ(GetCapturedStderr(), "Trying to activate service port on localhost:5100 ... ok\n"
                                   "Trying to activate command port on localhost:5101 ... failed\n");
    EXPECT_EQ(port_count, MAX_PORT_RECORDS);
    EXPECT_EQ(port_table[MAX_PORT_RECORDS - 1].kind, PORT_SERVICE);
    // The command listener was opened, found no room and was closed again.
    int last = port_table[MAX_PORT_RECORDS - 1].socket;
    EXPECT_TRUE(fake.socket(last + 1).closed);
}

TEST_F(PortsTest, WithoutLocalPortsNothingIsSaidAboutThem)
{
    set_game_ports({5000});
    CaptureStderr();
    EXPECT_EQ(open_ports(), 1);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(port_count, 1);
    EXPECT_EQ(fake.bind_calls, 1);
}

TEST_F(PortsTest, CloseClosesOnlyOpenListeners)
{
    set_game_ports({5000, 5001, 5002});
    fake.listen_error = EACCES; // the first stays closed
    CaptureStderr();
    open_ports();
    GetCapturedStderr();
    int a = port_table[1].socket, b = port_table[2].socket;
    ASSERT_EQ(port_table[0].socket, -1);

    close_ports();
    EXPECT_TRUE(fake.socket(a).closed);
    EXPECT_TRUE(fake.socket(b).closed);
    for (int i = 0; i < port_count; i++)
        EXPECT_EQ(port_table[i].socket, -1);
}

TEST_F(PortsTestBase, PrepSocketStopsAtTheSetLimitAndGivesTheHighestAdded)
{
    const int sockets_in_table[] = {105, -1, 109, 101, 103, 107};
    port_count = 0;
    for (int s : sockets_in_table) {
        port_table[port_count] = PortRecord{5000 + port_count, s, PORT_GAME};
        port_count++;
    }

    SocketSet empty;
    EXPECT_EQ(prep_socket(empty), 109);
    EXPECT_EQ(empty.count, 5);
    EXPECT_FALSE(empty.contains(-1));

    SocketSet nearly_full;
    for (int i = 0; i < MAX_SOCKETS_PER_SET - 4; i++)
        nearly_full.add(1000 + i);
    EXPECT_EQ(prep_socket(nearly_full), 109);
    EXPECT_EQ(nearly_full.count, MAX_SOCKETS_PER_SET);
    EXPECT_TRUE(nearly_full.contains(103));
    EXPECT_FALSE(nearly_full.contains(107));

    port_count = 0;
    SocketSet none;
    EXPECT_EQ(prep_socket(none), 0);
    EXPECT_EQ(none.count, 0);
}

std::vector<std::pair<int, int>> game_accepts;
std::vector<int> command_accepts;
// Clients waiting on each game listener, as the hooked accept takes them.
std::map<int, int> waiting_clients;

bool take_waiting_client(int listener, int kind)
{
    game_accepts.emplace_back(listener, kind);
    return waiting_clients[listener]-- > 0;
}

// Replaces the accept hooks and the port table for one test.
class ProcSocketTest : public PortsTestBase {
protected:
    void SetUp() override
    {
        PortsTestBase::SetUp();
        game_accepts.clear();
        command_accepts.clear();
        waiting_clients.clear();
        accept_game_connection = take_waiting_client;
        accept_command_connection = [](int listener) { command_accepts.push_back(listener); };
    }
    void TearDown() override
    {
        port_count = 0;
        accept_game_connection = saved_game_;
        accept_command_connection = saved_command_;
        PortsTestBase::TearDown();
    }
    void use_ports(std::initializer_list<PortRecord> records)
    {
        port_count = 0;
        for (const PortRecord& r : records)
            port_table[port_count++] = r;
    }

private:
    bool (*saved_game_)(int, int) = accept_game_connection;
    void (*saved_command_)(int) = accept_command_connection;
};

TEST_F(ProcSocketTest, HandsEachReadyListenerToItsAccept)
{

    use_ports({
        {5000, 11, PORT_GAME}, {5001, -1, PORT_GAME},     {5002, 14, PORT_GAME},
        {5100, 12, PORT_SERVICE}, {5101, 13, PORT_COMMAND},
    });
    SocketSet ready;
    for (int s : {13, -1, 12, 11}) // 14 is not ready
        ready.add(s);
    waiting_clients = {{11, 1}, {12, 1}};

    proc_socket(ready);

    // Each game listener is asked again until it has nobody left.
    EXPECT_EQ(game_accepts, (std::vector<std::pair<int, int>>{
                                {11, PORT_GAME}, {11, PORT_GAME}, {12, PORT_SERVICE}, {12, PORT_SERVICE}}));
    EXPECT_EQ(command_accepts, std::vector<int>{13});
}

// Every waiting client is taken in one pass, up to the room the next
// pass's read set keeps for connections; the rest come in the next pass.
TEST_F(ProcSocketTest, TakesEveryWaitingClientUpToTheRoomOfOnePass)
{
    use_ports({{5000, 11, PORT_GAME}, {5001, 12, PORT_GAME}});
    SocketSet ready;
    ready.add(11);
    ready.add(12);
    waiting_clients = {{11, 30}, {12, 30}};

    auto taken_from = [](int listener) {
        return std::count(game_accepts.begin(), game_accepts.end(), std::make_pair(listener, int(PORT_GAME)));
    };
    proc_socket(ready);
    EXPECT_EQ(taken_from(11), 31) << "30 clients and the answer that nobody is left";
    EXPECT_EQ(taken_from(12), MAX_ACCEPTS_PER_PASS - 30);
    EXPECT_EQ(MAX_ACCEPTS_PER_PASS, MAX_SOCKETS_PER_SET - MAX_PORT_RECORDS);

    game_accepts.clear();
    proc_socket(ready);
    EXPECT_EQ(taken_from(11), 1);
    EXPECT_EQ(taken_from(12), 30 - (MAX_ACCEPTS_PER_PASS - 30) + 1);
}

// The system socket layer on real loopback ports.
class RealSocket {
public:
    RealSocket() : fd(::socket(AF_INET, SOCK_STREAM, 0)) {}
    ~RealSocket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    RealSocket(const RealSocket&) = delete;
    RealSocket& operator=(const RealSocket&) = delete;

    // Binds to a port of the system's choosing; returns it.
    int bind_any()
    {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
            return -1;
        socklen_t size = sizeof where;
        getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size);
        return ntohs(where.sin_port);
    }
    bool connect_to(int port)
    {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        where.sin_port = htons(uint16_t(port));
        return ::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    }

    int fd;
};

TEST_F(PortsTestBase, RealLoopbackSkipsABusyPortAndListensOnAFreeOne)
{
    RealSocket holder;
    int busy = holder.bind_any();
    ASSERT_GT(busy, 0);
    ASSERT_EQ(::listen(holder.fd, 1), 0);
    int free_port;
    {
        RealSocket probe;
        free_port = probe.bind_any();
        ASSERT_GT(free_port, 0);
    }

    bind_retry_forever = false;
    set_game_ports({busy, free_port});
    CaptureStderr();
    EXPECT_EQ(open_ports(), 1);
    EXPECT_EQ(GetCapturedStderr(), perror_text("Init socket: bind()", EADDRINUSE));
    EXPECT_EQ(port_table[0].socket, -1);
    int listener = port_table[1].socket;
    ASSERT_GE(listener, 0);

    RealSocket client;
    ASSERT_TRUE(client.connect_to(free_port)) << strerror(errno);
    std::string peer;
    int accepted = sockets().accept(listener, &peer);
    EXPECT_GE(accepted, 0);
    EXPECT_EQ(peer, "127.0.0.1");
    if (accepted >= 0)
        ::close(accepted);

    // Nothing else waits: the listener must not block the caller.
    EXPECT_EQ(sockets().accept(listener, nullptr), -1);
    EXPECT_TRUE(would_block(errno));
}

} // namespace
