// The local command port over real loopback sockets: commands run by the
// temporary character, input typed into a playing connection by its token,
// the numeric replies, requests held for their line end, and the port as
// the configuration opens it.
#include "command.h"

#include "codepage.h"
#include "command_table.h"
#include "comm.h"
#include "mem.h"
#include "memory/clsmanager.h"
#include "mudstate.h"
#include "nanny.h"
#include "platform/sockets.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/server_process.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Drives the command port inside the test program: the fixture opens a loopback listener, sends
// requests as a socket client and plays the game loop itself, so the bytes of the answer and the
// recorded handler call can be compared exactly. The parameterised suite reuses that fixture for
// requests answered by a number. The last two tests instead start the whole server as a process
// and judge it by its sockets, its console and its log. The fixture changes global state, the
// clock and a row of the command table, so its TearDown must put back what SetUp replaced.
const std::string SESSION_ID = "local_admin";
const std::string TOKEN = "6757a1c0_9e3779b9";
const std::string LOGIN_TOKEN = "6757a1c0_1b873593";

// The look row's handler, replaced by one that remembers who ran it, where
// and with what, and answers with more than one send chunk of text.
struct LookCall {
    std::string name;
    int room = 0;
    // Starts at -1, as port_kind does, so that the 0 expected later can only come from a handler
    // that really ran with a player record.
    int page_lines = -1;
    std::string argument;
    // Holds the pointer, not a copy, so the name must outlive the connection that ran the command.
    // It stays null when there was no codepage, which EXPECT_STREQ reports as a plain failure.
    const char* codepage = nullptr;
    int port_kind = -1;
    int calls = 0;
};
LookCall look_call;
const std::string LOOK_TEXT = "Ты в храме.\r\n";
const std::string LOOK_FILLER(6000, 'x');

bool recording_look(CHAR_DATA* ch, char* argument)
{
    look_call.calls++;
    // The name is copied because the character is gone again by the time the test looks at the
    // record.
    look_call.name = ch->name;
    look_call.room = ch->in_room ? ch->in_room->vnum : 0;
    look_call.page_lines = ch->pcdata ? ch->pcdata->lines : -1;
    look_call.argument = argument;
    look_call.codepage = ch->desc && ch->desc->codepage ? ch->desc->codepage->name : nullptr;
    look_call.port_kind = ch->desc ? ch->desc->port_kind : -1;
    write_to_char(LOOK_TEXT.c_str(), ch);
    write_to_char(LOOK_FILLER.c_str(), ch);
    return false;
}

// Finds the row by exact name, walking until the row whose first name is null. The result points
// into the shared table, so a handler swapped through it stays swapped for the whole program until
// it is put back.
COMMAND_DATA* look_row()
{
    for (COMMAND_DATA* row = cmd_table; row->name[0]; ++row)
        if (strcmp(row->name[0], "look") == 0)
            return row;
    return nullptr;
}

// A command listener on a free loopback port, driven pass by pass in the
// order of the game loop; the tiny world gives the temple. Ivan plays with
// a session token; Maria is still logging in with one.
class CommandPortTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved_state_ = mud_state;
        mud_state &= ~MUD_OUTPUTLOCK;
        saved_id_ = command_session_id;
        command_session_id = SESSION_ID;
        saved_time_ = current_time;
        // The clock stands still unless a test moves it, so waits of 100 seconds are tested
        // without real time passing.
        current_time = 1'700'000'000;

        // The record is global; without this reset the calls of an earlier test would be counted
        // too.
        look_call = LookCall{};
        row_ = look_row();
        ASSERT_NE(row_, nullptr);
        saved_look_ = row_->do_fun;
        row_->do_fun = recording_look;

        playing = cap.attach_playing(w.ivan);
        playing->session_token = dup_string(TOKEN.c_str());
        logging_in = cap.attach_playing(w.maria);
        logging_in->session_token = dup_string(LOGIN_TOKEN.c_str());
        // The nanny object is what sets this connection apart from Ivan's: both are attached as
        // playing and both carry a token, yet input for this one must be refused.
        logging_in->nanny = new NannyObj(logging_in);

        port_ = free_loopback_port();
        PortRecord record{port_, -1, PORT_COMMAND};
        ASSERT_EQ(Init_socket(record, resolve_address("127.0.0.1")), 0);
        // Init_socket puts the listening socket into the record, so it is read only after the call
        // has returned 0.
        listener_ = record.socket;
    }

    void TearDown() override
    {
        // A client that hung up is answered and forgotten in a pass or two.
        for (int i = 0; i < 200 && pending(); i++) {
            pass();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(pending()) << "a request outlived its client";
        sockets().close(listener_);
        // The row is null when SetUp stopped at its first assertion; googletest runs TearDown even
        // then.
        if (row_)
            row_->do_fun = saved_look_;
        command_session_id = saved_id_;
        current_time = saved_time_;
        mud_state = saved_state_;
    }

    // One pass of the loop as far as the command port takes part in it.
    void pass()
    {
        SocketSet read, write, except;
        read.add(listener_);
        CommandDescriptorController& port = CommandDescriptorController::instance();
        // The sets are filled before the poll and the accept comes after it, so a request accepted
        // in this pass is not among the polled sockets and has its bytes read in a later pass. The
        // timeout of 0 keeps the poll from blocking, since client and server share one thread.
        port.prep_sockets(read, write, except);
        ASSERT_GE(sockets().poll(&read, &write, &except, 0), 0);
        if (read.contains(listener_))
            port.accept(listener_);
        port.kick_freaky(except);
        port.read(read);
        port.write(write);
    }

    bool pending()
    {
        // The listener is left out of these sets, so a socket found in the read set belongs to a
        // request the controller still holds.
        SocketSet read, write, except;
        CommandDescriptorController::instance().prep_sockets(read, write, except);
        return read.count > 0;
    }

    // Passes until the server closes the client, at most a few seconds;
    // everything the client got.
    std::string answer(Client& client)
    {
        std::string got;
        // Passes and reads alternate because both ends run in this thread: waiting on the client
        // alone would wait for a server that never gets its turn. The text of the round in which
        // the server closes is still added before the loop ends.
        for (int i = 0; i < 2000 && !client.peer_closed(); i++) {
            pass();
            got += client.read_available(1);
        }
        EXPECT_TRUE(client.peer_closed()) << "still open after: " << got;
        return got;
    }

    // Passes while the server has a while to read what came; what the
    // client got meanwhile.
    std::string idle_passes(Client& client)
    {
        std::string got;
        // The count is fixed and does not stop when the peer closes, so an empty result means that
        // nothing came in 50 rounds.
        for (int i = 0; i < 50; i++) {
            pass();
            got += client.read_available(1);
        }
        return got;
    }

    // Connects and sends before the first pass, so the connection waits in the listener's queue
    // until answer() starts the passes. The check is an EXPECT because a googletest ASSERT cannot
    // be used in a function that returns a value.
    std::string request(const std::string& text)
    {
        Client client(port_);
        EXPECT_TRUE(client.connected());
        client.send(text);
        return answer(client);
    }

    TinyWorld w;
    // Declared after the world and therefore destroyed before it, so the capture with its
    // connections goes while the characters they were attached to still exist.
    OutputCapture cap;
    DESCRIPTOR_DATA* playing = nullptr;
    DESCRIPTOR_DATA* logging_in = nullptr;
    int port_ = 0;

private:
    int listener_ = -1;
    COMMAND_DATA* row_ = nullptr;
    DO_FUN saved_look_ = nullptr;
    std::string saved_id_;
    int64_t saved_time_ = 0;
    int64_t saved_state_ = 0;
};

TEST_F(CommandPortTest, CommandRunsAsTheTemporaryCharacterAndItsOutputIsTheAnswer)
{
    const size_t characters = char_pool().live_count();
    const size_t connections = connection_pool().live_count();

    // A line from a CRLF client, with a '~' and a '$' in it.
    const std::string got = request(SESSION_ID + "$Ixlook at~the $altar\r\n");

    EXPECT_EQ(look_call.calls, 1);
    EXPECT_EQ(look_call.name, "Dummy");
    EXPECT_EQ(look_call.room, 3001);
    // With a page length of 0 the 6000 filler characters must arrive in one go, without a pause
    // for a key.
    EXPECT_EQ(look_call.page_lines, 0);
    EXPECT_EQ(look_call.argument, "at-the Saltar");
    EXPECT_STREQ(look_call.codepage, "Windows(JMC)");
    EXPECT_EQ(look_call.port_kind, PORT_COMMAND);

    // The whole output, past the first send chunk, and no numeric reply.
    EXPECT_EQ(got, "\n\r" + LOOK_TEXT + LOOK_FILLER);

    // Nothing of the run is left in the world.
    EXPECT_EQ(char_pool().live_count(), characters);
    EXPECT_EQ(connection_pool().live_count(), connections);
    EXPECT_EQ(w.temple->people, nullptr);
}

TEST_F(CommandPortTest, OnlyTheFirstLineOfThePayloadRuns)
{
    // Uses the other accepted form, with '$' as the second character after the separator instead
    // of 'I' as the first. The \"quit\" line must leave no trace: one call, and an answer no
    // longer than that of look alone.
    const std::string got = request(SESSION_ID + "$x$look\nquit\n");
    EXPECT_EQ(look_call.calls, 1);
    EXPECT_EQ(look_call.argument, "");
    EXPECT_EQ(got, "\n\r" + LOOK_TEXT + LOOK_FILLER);
}

struct ReplyCase {
    const char* name;
    std::string request;
    const char* reply;
    std::string injected;      // what Ivan's connection holds afterwards
    size_t already_held = 0;   // bytes of injected input before the request
    bool id_configured = true;
};

// googletest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

// With the 11 characters of the id and the 3 of \"$Ix\" this adds 1014 - 11 - 3 = 1000 letters, so
// the request is exactly 1014 bytes long and has no line end.
const std::string FULL_REQUEST = SESSION_ID + "$Ix" + std::string(1014 - SESSION_ID.size() - 3, 'l');

// Replies are -1 for a refused request, 1 for input typed into a connection and -2 for an
// overflow. The injected input is tested on both sides of its limit: 4089 held bytes plus the 5 of
// \"look\\n\" make 4094 and fit, 4090 plus 5 make 4095 and do not. The array is built at start-up
// from the strings above, which must stay defined before it in this file.
const ReplyCase reply_cases[] = {
    {"UnknownId", "nobody$Ixlook\n", "-1\r\n", ""},
    {"NoDollar", "look\n", "-1\r\n", ""},
    {"TooShortAfterDollar", SESSION_ID + "$I\n", "-1\r\n", ""},
    {"NeitherMarker", SESSION_ID + "$xxlook\n", "-1\r\n", ""},
    {"IdIsCaseSensitive", "LOCAL_ADMIN$Ixlook\n", "-1\r\n", ""},
    {"PrefixOfTheId", SESSION_ID.substr(0, SESSION_ID.size() - 1) + "$Ixlook\n", "-1\r\n", ""},
    {"IdWithMore", SESSION_ID + "x$Ixlook\n", "-1\r\n", ""},
    {"EmptyId", "$Ixlook\n", "-1\r\n", ""},
    {"EmptyIdWhileNoneIsConfigured", "$Ixlook\n", "-1\r\n", "", 0, false},
    {"NoIdConfigured", SESSION_ID + "$Ixlook\n", "-1\r\n", "", 0, false},
    {"TokenTypesIntoItsConnection", TOKEN + "$Ixsay hi\n", "1\r\n", "say hi\n"},
    {"TokenKeepsTheClientsLineEnd", TOKEN + "$x$say hi\r\n", "1\r\n", "say hi\r\n"},
    {"TokenOfAConnectionStillLoggingIn", LOGIN_TOKEN + "$Ixpassword\n", "-1\r\n", ""},
    {"InjectedInputWouldOverflow", TOKEN + "$Ixlook\n", "-2\r\n", std::string(4090, 'n'), 4090},
    {"InjectedInputJustFits", TOKEN + "$Ixlook\n", "1\r\n", std::string(4089, 'n') + "look\n", 4089},
    {"RequestFillsTheBufferWithoutALineEnd", FULL_REQUEST, "-2\r\n", ""},
};

class CommandPortReply : public CommandPortTest, public testing::WithParamInterface<ReplyCase> {};

TEST_P(CommandPortReply, IsANumberAndTheSocketCloses)
{
    const ReplyCase& c = GetParam();
    // Done after SetUp, which has already saved the earlier value for TearDown. An empty id in the
    // request now equals the configured one and must still be refused.
    if (!c.id_configured)
        command_session_id.clear();
    std::string held(c.already_held, 'n');
    strcpy(playing->injected_input, held.c_str());

    // Set up before the request so that the log of the whole exchange is searched.
    LogCapture log;
    EXPECT_EQ(request(c.request), c.reply);
    EXPECT_EQ(look_call.calls, 0);
    // Compares the whole buffer, so an overflow must leave the 4090 held bytes as they were,
    // without part of the new line.
    EXPECT_EQ(std::string(playing->injected_input), c.injected);
    EXPECT_EQ(logging_in->injected_input[0], '\0');
    // Neither the secret nor a token ever reaches the log.
    EXPECT_EQ(log.text().find(SESSION_ID), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find(TOKEN), std::string::npos) << log.text();
    if (c.request == FULL_REQUEST) {
        EXPECT_NE(log.text().find("Input overflow from command handler."), std::string::npos) << log.text();
    }
}

// googletest accepts only letters, digits and underscores in these names, and each must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(CommandPort, CommandPortReply, testing::ValuesIn(reply_cases),
                         [](const testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST_F(CommandPortTest, RequestWithoutLineEndWaitsForTheRest)
{
    Client client(port_);
    client.send(SESSION_ID + "$Ixlo");
    EXPECT_EQ(idle_passes(client), "");
    EXPECT_FALSE(client.peer_closed());
    EXPECT_EQ(look_call.calls, 0);

    // Stays one second under the limit, so the two pieces \"lo\" and \"ok\" are still joined into
    // \"look\" and run once.
    current_time += 99;
    client.send("ok\n");
    EXPECT_EQ(answer(client), "\n\r" + LOOK_TEXT + LOOK_FILLER);
    EXPECT_EQ(look_call.calls, 1);
}

TEST_F(CommandPortTest, SilentRequestIsDroppedUnansweredAfter100Seconds)
{
    Client client(port_);
    client.send(TOKEN + "$Ixsay");
    EXPECT_EQ(idle_passes(client), "");

    // Every read renews the time it may wait.
    current_time += 60;
    client.send(" h");
    EXPECT_EQ(idle_passes(client), "");
    // Exactly 100 seconds after the last read the request is still held, although 160 have passed
    // since the first. One more second makes 101 and closes it.
    current_time += 100;
    EXPECT_EQ(idle_passes(client), "");
    EXPECT_FALSE(client.peer_closed());

    current_time += 1;
    EXPECT_EQ(answer(client), "");
    EXPECT_EQ(playing->injected_input[0], '\0');
}

TEST_F(CommandPortTest, ClientThatHangsUpMidLineIsForgotten)
{
    {
        Client client(port_);
        client.send(TOKEN + "$Ixsay");
        // Gives the server time to read the partial line first; the client then closes at the end
        // of the block, with the request still incomplete.
        idle_passes(client);
    }
    for (int i = 0; i < 200 && pending(); i++) {
        pass();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(pending());
    EXPECT_EQ(playing->injected_input[0], '\0');
}

// ---------------------------------------------------------------------------
// The real program with the ports in its configuration.

struct LocalPorts {
    int game, service, command;
};

// Three distinct free ports.
LocalPorts free_ports()
{
    LocalPorts p{free_loopback_port(), 0, 0};
    // Each port is drawn again until it differs from the ones before it, because separate calls
    // may return the same number.
    do
        p.service = free_loopback_port();
    while (p.service == p.game);
    do
        p.command = free_loopback_port();
    while (p.command == p.game || p.command == p.service);
    return p;
}

std::string read_until_closed(Client& client)
{
    std::string got;
    // A timeout returns whatever has come so far, so a caller that needs the close itself must
    // also check peer_closed(). No passes are made here, as the server runs in its own process.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TIMEOUT_MS);
    while (!client.peer_closed() && std::chrono::steady_clock::now() < deadline)
        got += client.read_available(100);
    return got;
}

TEST(CommandPortServerTest, ConfiguredIdRunsLookAndAnswers)
{
    ServerProcess server;
    const LocalPorts ports = free_ports();
    // Written before the start so that the server finds its ports and id when it comes up.
    write_file(server.directory() / "area" / "config.txt",
               "ServicePort " + std::to_string(ports.service) + "\nCommandPort " + std::to_string(ports.command) +
                   "\nCommandSessionId " + SESSION_ID + "\n");
    server.start({std::to_string(ports.game)});
    ASSERT_TRUE(server.wait_until_listening(ports.game, TIMEOUT_MS)) << server.console();
    ASSERT_TRUE(server.wait_until_listening(ports.command, TIMEOUT_MS)) << server.console();

    {
        Client client(ports.command);
        client.send(SESSION_ID + "$Ixlook\n");
        const std::string got = read_until_closed(client);
        // The command's character stands in the temple and sees it.
        EXPECT_NE(got.find("Храм Мидгаарда"), std::string::npos) << got;
        EXPECT_TRUE(client.peer_closed());
    }
    {
        Client client(ports.command);
        client.send("unknown_id$Ixlook\n");
        EXPECT_EQ(read_until_closed(client), "-1\r\n");
    }

    server.signal(SIGTERM);
    EXPECT_EQ(server.wait_for_exit(TIMEOUT_MS), 0);
    // Taken after the exit, so the search for the id covers everything the server printed,
    // shutdown included.
    const std::string console = server.console();
    EXPECT_NE(console.find("Trying to activate command port on localhost:" + std::to_string(ports.command) +
                           " ... ok"),
              std::string::npos)
        << console;
    EXPECT_EQ(console.find(SESSION_ID), std::string::npos) << console;
    EXPECT_EQ(read_file(server.directory() / "data" / "debug.log").find(SESSION_ID), std::string::npos);
}

TEST(CommandPortServerTest, WithoutAnIdTheCommandPortStaysClosed)
{
    ServerProcess server;
    const LocalPorts ports = free_ports();
    write_file(server.directory() / "area" / "config.txt",
               "ServicePort " + std::to_string(ports.service) + "\nCommandPort " + std::to_string(ports.command) +
                   "\n");
    server.start({std::to_string(ports.game)});
    ASSERT_TRUE(server.wait_until_listening(ports.game, TIMEOUT_MS)) << server.console();
    // Waiting for the other two ports first means that the refused connection below comes from a
    // server that is up, not from one still starting.
    EXPECT_TRUE(server.wait_until_listening(ports.service, TIMEOUT_MS)) << server.console();

    Client client(ports.command);
    EXPECT_FALSE(client.connected());

    server.signal(SIGTERM);
    EXPECT_EQ(server.wait_for_exit(TIMEOUT_MS), 0);
    EXPECT_NE(server.console().find("Command port on localhost:" + std::to_string(ports.command) +
                                    " stays closed: no CommandSessionId is configured."),
              std::string::npos)
        << server.console();
}

} // namespace
