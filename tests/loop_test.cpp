// The game loop's pass over scripted sockets and a test clock: which
// sockets are polled, which phases the switches allow, the pulse timing and
// the end of the loop.
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "codepage.h"
#include "comm.h"
#include "mem.h"
#include "mudstate.h"
#include "nanny.h"
#include "platform/clock.h"
#include "profiler.h"
#include "services.h"
#include "std/string.h"
#include "support/fake_sockets.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "std/scoped_value.h"
#include "support/service_list.h"
#include "wizard.h"
#include "wiznet.h"

namespace {

class TestClock : public ClockSource {
public:
    uint64_t now = 1'000'000;
    std::vector<uint64_t> sleeps;
    uint64_t monotonic_microseconds() override { return now; }
    int64_t wall_seconds() override { return 1'700'000'000; }
    void sleep_microseconds(uint64_t us) override
    {
        sleeps.push_back(us);
        now += us;
    }
};

// Each poll costs the pass the time the test asks for.
class TimedSockets : public FakeSockets {
public:
    explicit TimedSockets(TestClock& clock) : clock_(clock) {}
    uint64_t pass_cost = 0;
    int poll(SocketSet* read, SocketSet* write, SocketSet* except, int timeout_ms) override
    {
        clock_.now += pass_cost;
        return FakeSockets::poll(read, write, except, timeout_ms);
    }

private:
    TestClock& clock_;
};

const char* const ALL_SWITCHES[] = {"nanny", "mortal_commands", "update_handler", "sync", "garbage_collector",
                                    "online_editor"};

class GameLoopTest : public testing::Test {
protected:
    TestClock clock;
    TimedSockets fake{clock};
    std::vector<CHAR_DATA*> characters;
    // A pass moves the time and the counters on.
    ServiceListScope services_;
    ScopedValue<int64_t> time_{current_time};
    ScopedValue<int> pulse_{pulse_counter};
    ScopedValue<uint32_t> passes_{pass_counter};

    void SetUp() override
    {
        set_clock_source(&clock);
        switches({});
        port_count = 0;
        mud_state = 0;
        game_loop_pass(); // starts the pulse clock
    }

    void TearDown() override
    {
        while (descriptor_list)
            close_descriptor(descriptor_list);
        for (CHAR_DATA* ch : characters) {
            delete ch;
        }
        FF_ALLOCATOR::instance().garbage_collector();
        set_clock_source(nullptr);
        mud_state = 0;
        port_count = 0;
    }

    // Exactly the named switches on; bug logging stays on for LogCapture.
    void switches(std::initializer_list<const char*> on)
    {
        delete_all_services();
        add_switch("bugs", "", true);
        for (const char* name : ALL_SWITCHES)
            add_switch(name, "", std::find_if(on.begin(), on.end(), [&](const char* n) {
                                     return strcmp(n, name) == 0;
                                 }) != on.end());
    }

    // A connection at the head of the list; a player of the level, or a
    // login dialogue when level is 0.
    DESCRIPTOR_DATA* connection(int level)
    {
        DESCRIPTOR_DATA* d = connection_pool().take(__FILE__, __LINE__);
        d->socket = fake.add_connection();
        d->codepage = &codepage_table[1];
        d->output_size = DESCRIPTOR_DATA::OUTPUT_START_SIZE;
        d->output = alloc_string(unsigned(d->output_size));
        d->host = dup_string("127.0.0.1");
        d->ip = dup_string("127.0.0.1");
        if (level > 0) {
            auto* ch = new CHAR_DATA;
            ch->act = 0;
            new_pc_data(ch);
            ch->level = level;
            ch->desc = d;
            d->character = ch;
            characters.push_back(ch);
        } else {
            d->nanny = new NannyObj(d);
        }
        d->next = descriptor_list;
        descriptor_list = d;
        return d;
    }

    std::string sent(DESCRIPTOR_DATA* d) { return fake.take_sent(d->socket); }

    // One game port, listening; TearDown closes the table again.
    void open_listener()
    {
        port_table[0] = {4000, fake.create_stream(), PORT_GAME};
        fake.socket(port_table[0].socket).listening = true;
        port_count = 1;
    }
};

// Once a typed line is handled, no byte of it stays in the connection's
// buffers, neither a login line (it may be a password) nor a command that
// takes a secret; the last-command file names the command alone.
TEST_F(GameLoopTest, ATypedPasswordLeavesNoTraceInTheConnection)
{
    switches({"nanny", "mortal_commands"});
    auto holds = [](const DESCRIPTOR_DATA* d, const char* secret) {
        for (const std::string& buffer : {std::string(d->input, sizeof d->input),
                                          std::string(d->command, sizeof d->command),
                                          std::string(d->last_command, sizeof d->last_command)})
            if (buffer.find(secret) != std::string::npos)
                return true;
        return false;
    };
    DESCRIPTOR_DATA* login = connection(0);
    DESCRIPTOR_DATA* player = connection(10);
    // The first byte goes in any case; the rest is what would stay.
    const struct {
        DESCRIPTOR_DATA* d;
        const char* typed;
        const char* traces[2];
    } cases[] = {
        {login, "Secret77\n", {"ecret77", nullptr}},
        {player, "password Old12345 New12345\n", {"ld12345", "ew12345"}},
        {player, "пароль Old12345 New12345\nlook\n", {"ld12345", "ew12345"}},
    };
    for (const auto& c : cases) {
        fake.socket(c.d->socket).incoming = c.typed;
        game_loop_pass();
        for (const char* trace : c.traces) {
            if (trace)
                EXPECT_FALSE(holds(c.d, trace)) << c.typed << trace;
        }
        sent(c.d);
    }
    const std::string last = read_file(std::filesystem::current_path() / "last_command");
    EXPECT_EQ(last.find("12345"), std::string::npos) << last;
}

// A line that ran long is reported to the immortals, but never the
// argument of a command that takes a password.
TEST_F(GameLoopTest, TheLongLineReportHidesAPassword)
{
    switches({"mortal_commands"});
    WiznetListener debug(WIZ_DEBUG);
    DESCRIPTOR_DATA* d = connection(110);
    d->character->name = dup_string("Zeus");
    // Every reading of the clock costs a fifth of a second: each line is long.
    struct SlowClock : TestClock {
        uint64_t monotonic_microseconds() override { return now += 200'000; }
    } slow;
    set_clock_source(&slow);
    const struct {
        const char* typed;
        const char* reported;
    } cases[] = {
        {"setpass Nobody s3cret!\n", "Long input command from Zeus: setpass <ARG hide>\r\n"},
        {"xyzzy s3cret!\n", "Long input command from Zeus: xyzzy s3cret!\r\n"},
    };
    for (const auto& c : cases) {
        fake.socket(d->socket).incoming = c.typed;
        game_loop_pass();
        const std::string reported = debug.take();
        EXPECT_NE(reported.find(c.reported), std::string::npos) << reported;
        sent(d);
    }
    set_clock_source(&clock);
}

TEST_F(GameLoopTest, SetsHoldAtMost64SocketsAndOthersStillGetInjectedInput)
{
    switches({"mortal_commands"});
    open_listener();
    std::vector<DESCRIPTOR_DATA*> made;
    for (int i = 0; i < 70; i++)
        made.push_back(connection(10));
    // The list is newest first: the seven made first stand outside the read
    // set, six of them outside the other two.
    DESCRIPTOR_DATA* outside = made.front();
    strcpy(outside->injected_input, "time\n");
    DESCRIPTOR_DATA* typing = made[1];
    fake.socket(typing->socket).incoming = "time\n";

    game_loop_pass();

    ASSERT_EQ(fake.last_read.count, 64);
    EXPECT_EQ(fake.last_read.sockets[0], port_table[0].socket);
    EXPECT_EQ(fake.last_write.count, 64);
    EXPECT_EQ(fake.last_except.count, 64);
    DESCRIPTOR_DATA* d = descriptor_list;
    for (int i = 0; i < 70; i++, d = d->next) {
        EXPECT_EQ(fake.last_read.contains(d->socket), i < 63) << i;
        EXPECT_EQ(fake.last_write.contains(d->socket), i < 64) << i;
    }
    // Served from its injected input, but not written to in this pass.
    EXPECT_TRUE(outside->had_input);
    EXPECT_EQ(sent(outside), "");
    EXPECT_GT(outside->output_length, 0);
    // A line on the socket waits in it for the connection's turn.
    EXPECT_FALSE(typing->had_input);
    EXPECT_EQ(fake.socket(typing->socket).incoming, "time\n");

    // The next pass starts where this one stopped and wraps to the head.
    game_loop_pass();
    ASSERT_EQ(fake.last_read.count, 64);
    d = descriptor_list;
    for (int i = 0; i < 70; i++, d = d->next) {
        EXPECT_EQ(fake.last_read.contains(d->socket), i >= 63 || i < 56) << i;
        EXPECT_EQ(fake.last_write.contains(d->socket), i >= 63 || i < 57) << i;
    }
    EXPECT_TRUE(typing->had_input);
    EXPECT_EQ(fake.socket(typing->socket).incoming, "");
    EXPECT_NE(sent(typing), "");
    EXPECT_NE(sent(outside), "");
    EXPECT_EQ(outside->output_length, 0);
}

// The power of elements is rolled once per command: a line taken for a
// command forgets the last one's roll; a connection that takes none keeps it.
TEST_F(GameLoopTest, ATakenCommandLineForgetsThePowerOfElements)
{
    switches({"mortal_commands"});
    struct Case {
        const char* what;
        const char* input;
        int wait;
        bool forgotten;
    };
    const Case cases[] = {
        {"a line taken", "time\n", 0, true},
        {"no line", "", 0, false},
        {"a line that must wait", "time\n", 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (descriptor_list)
            close_descriptor(descriptor_list);
        DESCRIPTOR_DATA* d = connection(10);
        d->character->wait = c.wait;
        strcpy(d->injected_input, c.input);
        power_of_elements_computed = true;
        game_loop_pass();
        EXPECT_EQ(power_of_elements_computed, !c.forgotten);
    }
    power_of_elements_forget();
}

// No socket twice in one set, and at most the set's capacity.
void expect_sound(const SocketSet& set)
{
    ASSERT_LE(set.count, MAX_SOCKETS_PER_SET);
    std::set<int> seen(set.sockets, set.sockets + set.count);
    EXPECT_EQ(seen.size(), size_t(set.count));
}

TEST_F(GameLoopTest, ConnectionsTakeTurnsWhenTheSetsCannotHoldThemAll)
{
    open_listener();
    std::vector<DESCRIPTOR_DATA*> made;
    for (int i = 0; i < 150; i++) {
        made.push_back(connection(10));
        fake.socket(made.back()->socket).incoming = "line " + std::to_string(i) + "\n";
    }
    std::map<DESCRIPTOR_DATA*, int> lines_taken;
    std::set<DESCRIPTOR_DATA*> in_every_set;
    const int passes = (150 + 62) / 63 + 1;
    for (int pass = 0; pass < passes; pass++) {
        game_loop_pass();
        for (const SocketSet* set : {&fake.last_read, &fake.last_write, &fake.last_except})
            expect_sound(*set);
        EXPECT_EQ(fake.last_read.count, 64);
        EXPECT_TRUE(fake.last_read.contains(port_table[0].socket));
        for (DESCRIPTOR_DATA* d : made) {
            if (d->had_input) {
                lines_taken[d]++;
                EXPECT_TRUE(fake.last_read.contains(d->socket));
            }
            if (fake.last_read.contains(d->socket) && fake.last_write.contains(d->socket) &&
                fake.last_except.contains(d->socket))
                in_every_set.insert(d);
        }
    }
    for (int i = 0; i < 150; i++) {
        EXPECT_EQ(lines_taken[made[size_t(i)]], 1) << i;
        EXPECT_EQ(fake.socket(made[size_t(i)]->socket).incoming, "") << i;
        EXPECT_TRUE(in_every_set.count(made[size_t(i)])) << i;
    }
}

// A connection outside the sets keeps its output and its hang-up until its
// turn comes, while connections come and go around the turn.
TEST_F(GameLoopTest, OutputAndHangUpsWaitForTheConnectionsTurn)
{
    open_listener();
    std::vector<DESCRIPTOR_DATA*> made;
    for (int i = 0; i < 150; i++)
        made.push_back(connection(10));
    DESCRIPTOR_DATA* hanging_up = made[0]; // the oldest: last in the list
    const int hung_up_socket = hanging_up->socket;
    fake.socket(hung_up_socket).peer_closed = true;
    DESCRIPTOR_DATA* waiting = made[10];
    write_to_buffer(waiting, "news\r\n", 0);

    bool closed = false, written = false;
    // Every connection's turn comes within ceil(150 / 63) passes.
    for (int pass = 0; pass < 3 && !(closed && written); pass++) {
        const bool was_closed = closed;
        game_loop_pass();
        if (!was_closed) {
            closed = fake.socket(hung_up_socket).closed;
            EXPECT_EQ(closed, fake.last_read.contains(hung_up_socket)) << pass;
        }
        const bool in_write = fake.last_write.contains(waiting->socket);
        const std::string text = sent(waiting);
        EXPECT_EQ(text.find("news") != std::string::npos, in_write && !written) << pass;
        written = written || in_write;
        // A newcomer, and the one whose turn is next leaving, skip nobody.
        if (pass == 0) {
            DESCRIPTOR_DATA* next_turn = nullptr;
            for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next)
                if (fake.last_read.contains(d->socket))
                    next_turn = d->next;
            ASSERT_NE(next_turn, nullptr);
            ASSERT_NE(next_turn, waiting);
            ASSERT_NE(next_turn, hanging_up);
            close_descriptor(next_turn);
            made.push_back(connection(10));
        }
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(written);
}

TEST_F(GameLoopTest, PassTimingDecidesBetweenSleepAndLag)
{
    struct Case {
        bool sync;
        uint64_t cost;
        std::vector<uint64_t> sleeps;
        bool lag;
    } cases[] = {
        {true, 100'000, {150'000}, false},
        {true, 249'500, {}, false}, // less than a millisecond left
        {true, 250'000, {}, false},
        {true, 250'001, {}, true},
        {false, 400'000, {}, false},
    };
    for (const Case& c : cases) {
        switches(c.sync ? std::initializer_list<const char*>{"sync"} : std::initializer_list<const char*>{});
        game_loop_pass(); // the pass start now lies at this pass's end
        clock.sleeps.clear();
        fake.pass_cost = c.cost;
        LogCapture log;
        game_loop_pass();
        fake.pass_cost = 0;
        EXPECT_EQ(clock.sleeps, c.sleeps) << c.cost;
        EXPECT_EQ(log.text().find("Lag: ") != std::string::npos, c.lag) << c.cost << log.text();
    }
}

TEST_F(GameLoopTest, LagReportNamesTheSecondsAndThePhases)
{
    switches({"sync"});
    game_loop_pass();
    fake.pass_cost = 300'000;
    LogCapture log;
    game_loop_pass();
    EXPECT_NE(log.text().find(" :: Lag: 0.300000 sec (d-polls:3000"), std::string::npos) << log.text();
}

TEST_F(GameLoopTest, SwitchesGateTheirPhases)
{
    DESCRIPTOR_DATA* mortal = connection(10);
    DESCRIPTOR_DATA* immortal = connection(102);
    DESCRIPTOR_DATA* login = connection(0);
    for (DESCRIPTOR_DATA* d : {mortal, immortal, login})
        strcpy(d->injected_input, "first\n");

    switches({});
    game_loop_pass();
    // The mortal's and the login's lines are consumed and dropped; the
    // immortal's runs (the stand-in interpreter answers).
    EXPECT_EQ(mortal->command[0], '\0');
    EXPECT_EQ(login->command[0], '\0');
    EXPECT_EQ(sent(mortal), "");
    EXPECT_EQ(sent(login), "");
    EXPECT_NE(sent(immortal), "");

    switches({"nanny", "mortal_commands"});
    for (DESCRIPTOR_DATA* d : {mortal, immortal, login})
        strcpy(d->injected_input, "second\n");
    game_loop_pass();
    EXPECT_NE(sent(mortal), "");
    EXPECT_NE(sent(login), "");

    // A line for the text editor reaches it only while online_editor is on.
    String text;
    mortal->editor_text = &text;
    for (bool editor_on : {false, true}) {
        switches(editor_on ? std::initializer_list<const char*>{"online_editor"}
                           : std::initializer_list<const char*>{});
        strcpy(mortal->injected_input, "typed\n");
        game_loop_pass();
        EXPECT_EQ(mortal->editor_buffer == "typed\r\n", editor_on);
    }
    mortal->editor_text = nullptr;
}

int ticks_seen;
void count_tick()
{
    ticks_seen++;
}

TEST_F(GameLoopTest, UpdateAndCollectorRunOnlyWhenSwitchedOn)
{
    add_function_service(count_tick, 1, 1, "counter", true, false);
    ticks_seen = 0;
    game_loop_pass();
    game_loop_pass();
    EXPECT_EQ(ticks_seen, 0);

    DESCRIPTOR_DATA* d = connection(10);
    close_descriptor(d);
    EXPECT_EQ(connection_pool().deferred_count(), 1u);
    game_loop_pass();
    EXPECT_EQ(connection_pool().deferred_count(), 1u);

    switches({"update_handler", "garbage_collector"});
    add_function_service(count_tick, 1, 1, "counter", true, false);
    game_loop_pass();
    game_loop_pass();
    EXPECT_EQ(ticks_seen, 2);
    EXPECT_EQ(connection_pool().deferred_count(), 0u);
}

DESCRIPTOR_DATA* farewell_target;
void shut_down_with_farewell()
{
    write_to_buffer(farewell_target, "farewell\r\n", 0);
    mud_state |= MUD_SHUTDOWN;
}

TEST_F(GameLoopTest, ShutdownEndsTheLoopAfterThatPassesOutput)
{
    switches({"update_handler", "sync"});
    farewell_target = connection(10);
    add_function_service(shut_down_with_farewell, 3, 100, "ends the game", true, false);
    const uint32_t first_pass = pass_counter;
    Game_loop();
    EXPECT_EQ(pass_counter, first_pass + 3);
    EXPECT_NE(sent(farewell_target).find("farewell\r\n"), std::string::npos);
    // The loop deletes every service when it ends.
    EXPECT_FALSE(is_service_enabled("sync"));
}

TEST_F(GameLoopTest, BrokenAndClosedConnectionsAreDropped)
{
    DESCRIPTOR_DATA* broken = connection(10);
    DESCRIPTOR_DATA* hung_up = connection(10);
    DESCRIPTOR_DATA* fine = connection(10);
    const int broken_socket = broken->socket, hung_up_socket = hung_up->socket;
    fake.socket(broken_socket).exception = true;
    fake.socket(hung_up_socket).peer_closed = true;
    game_loop_pass();
    EXPECT_TRUE(fake.socket(broken_socket).closed);
    EXPECT_TRUE(fake.socket(hung_up_socket).closed);
    ASSERT_EQ(descriptor_list, fine);
    EXPECT_EQ(fine->next, nullptr);
}

TEST_F(GameLoopTest, PulseCounterWrapsAfterATick)
{
    pulse_counter = 238;
    game_loop_pass();
    EXPECT_EQ(pulse_counter, 239);
    game_loop_pass();
    EXPECT_EQ(pulse_counter, 0);
}

} // namespace
