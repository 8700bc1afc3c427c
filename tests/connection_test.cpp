// Accepting and closing connections over scripted sockets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codepage.h"
#include "comm.h"
#include "iterator_stack.h"
#include "login.h"
#include "mem.h"
#include "mudstate.h"
#include "nanny.h"
#include "paths.h"
#include "save.h"
#include "support/fake_sockets.h"
#include "support/log_capture.h"

namespace {

// Each test gets one listening fake socket and accepts connections through the real
// New_descriptor, so nothing touches the network. Descriptors and characters come from global
// pools and lists, which is why the tests clean up with such care.
class ConnectionTest : public testing::Test {
protected:
    FakeSockets fake;
    int listener = -1;

    void SetUp() override
    {
        mud_state = 0;
        listener = fake.create_stream();
        fake.socket(listener).listening = true;
    }

    // Clearing mud_state comes first, as a test may have left the shutdown flag set. Closing a
    // connection takes it off the list, so the loop ends when the head is null. Closed records
    // stay readable until the collector runs, hence it goes last.
    void TearDown() override
    {
        mud_state = 0;
        while (descriptor_list)
            close_descriptor(descriptor_list);
        FF_ALLOCATOR::instance().garbage_collector();
    }

    // Queues a peer and lets the server accept it. A new connection goes to the head of the list,
    // so an unchanged head means that none was made, and the result is null.
    DESCRIPTOR_DATA* accept_from(const std::string& peer, int kind = PORT_GAME)
    {
        fake.socket(listener).waiting_peers.push_back(peer);
        DESCRIPTOR_DATA* before = descriptor_list;
        New_descriptor(listener, kind);
        return descriptor_list != before ? descriptor_list : nullptr;
    }

    std::string pending(DESCRIPTOR_DATA* d) { return std::string(d->output, size_t(d->output_length)); }

    // Ties a bare character to the connection in both directions without going through the login.
    // It stands in no room and gets no pcdata here, so a test that needs either must add it.
    CHAR_DATA* player_on(DESCRIPTOR_DATA* d, const char* name)
    {
        CHAR_DATA* ch = char_pool().take(__FILE__, __LINE__);
        ch->act = 0;
        ch->name = dup_string(name);
        ch->desc = d;
        d->character = ch;
        return ch;
    }
};

TEST_F(ConnectionTest, AcceptedConnectionStartsInKoi8WithALoginDialogue)
{
    DESCRIPTOR_DATA* d = accept_from("10.0.0.7");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(fake.socket(d->socket).nonblocking);
    EXPECT_EQ(d->codepage, &codepage_table[0]);
    EXPECT_STREQ(d->ip, "10.0.0.7");
    EXPECT_STREQ(d->host, "10.0.0.7");
    EXPECT_EQ(d->output_size, 2000);
    EXPECT_EQ(d->port_kind, PORT_GAME);
    EXPECT_NE(d->nanny, nullptr);
    EXPECT_EQ(d->character, nullptr);
    // The colour reset comes first, after the line feed of a fresh buffer.
    EXPECT_EQ(pending(d).rfind("\n\r\x1b[0;37m", 0), 0u) << pending(d);

    // In this mode host is replaced by the loopback address, while ip keeps the real one.
    mud_state |= MUD_LOCALHOST;
    DESCRIPTOR_DATA* local = accept_from("10.0.0.8");
    EXPECT_STREQ(local->host, "127.0.0.1");
    EXPECT_STREQ(local->ip, "10.0.0.8");
    EXPECT_EQ(local->next, d); // newest first
}

TEST_F(ConnectionTest, FailedAcceptsTakeNoRecord)
{
    // Two failures are tried: first the accept itself, then switching the accepted socket to
    // non-blocking mode. After both, the pool must hold as many live records as before.
    const size_t live = connection_pool().live_count();
    fake.accept_error = ECONNABORTED;
    EXPECT_EQ(accept_from("10.0.0.1"), nullptr);
    fake.accept_error = 0;
    fake.nonblocking_error = EBADF;
    fake.socket(listener).waiting_peers.push_back("10.0.0.1");
    New_descriptor(listener, PORT_GAME);
    EXPECT_EQ(descriptor_list, nullptr);
    EXPECT_EQ(connection_pool().live_count(), live);
    fake.nonblocking_error = 0;
}

TEST_F(ConnectionTest, CommandPortConnectionsAreRefused)
{
    fake.socket(listener).waiting_peers.push_back("127.0.0.1");
    EXPECT_THROW(New_descriptor(listener, PORT_COMMAND), std::logic_error);
}

TEST_F(ConnectionTest, ThirdConnectionFromOneAddressIsWarnedAboutTheOthers)
{
    DESCRIPTOR_DATA* first = accept_from("10.1.1.1");
    CHAR_DATA* playing = player_on(first, "Первый");
    // A connection with a character and no nanny counts as playing. Several tests below delete the
    // login dialogue by hand to get there.
    delete first->nanny;
    first->nanny = nullptr;
    DESCRIPTOR_DATA* second = accept_from("10.1.1.1");
    // The newcomer reads in KOI-8 until it chooses otherwise.
    const std::string name = convert_output_text(codepage_table[0], "Первый");
    EXPECT_NE(pending(second).find("Warning: found connections from the same IP:\r\n" + name + " [playing]\r\n"),
              std::string::npos)
        << pending(second);

    // By now the second connection is the newest of the others and still at login without a name.
    // It gets the full line, and the first one shrinks to the dots.
    DESCRIPTOR_DATA* third = accept_from("10.1.1.1");
    const std::string warning = pending(third);
    // The newest other connection comes first; the rest are summed up.
    EXPECT_NE(warning.find("Warning: found connections from the same IP:\r\n(no name) [login]\r\n...\r\n"),
              std::string::npos)
        << warning;

    DESCRIPTOR_DATA* elsewhere = accept_from("10.9.9.9");
    EXPECT_EQ(pending(elsewhere).find("Warning"), std::string::npos);
    // The service port gives no warning, even though three connections from this address are open.
    DESCRIPTOR_DATA* service = accept_from("10.1.1.1", PORT_SERVICE);
    EXPECT_EQ(pending(service).find("Warning"), std::string::npos);

    // Never in the world, so nothing else lets the character go.
    first->character = nullptr;
    // Both links are cut before the discard, because TearDown still closes this connection and
    // must not reach a released character.
    playing->desc = nullptr;
    char_pool().discard(playing);
}

// Where another connection from the address stands in its login dialogue.
TEST_F(ConnectionTest, TheOtherConnectionsLoginStepIsNamed)
{
    const struct {
        const char* label;
        std::vector<const char*> lines; // typed by the other connection
        bool named;                     // it names a character first
        // The states are members of each dialogue object, so a row can't hold a pointer to one. It
        // holds a function that picks the state from the object at hand.
        NannyObj::State* (*state)(NannyObj&); // where it is put then, or null
        const char* shown;
    } cases[] = {
        {"code page", {}, false, nullptr, "(no name) [login]\r\n"},
        {"name", {"2"}, false, nullptr, "(no name) [login]\r\n"},
        {"after a bad code page", {"12"}, false, nullptr, "(no name) [login]\r\n"},
        {"new character", {"2", "create"}, false, nullptr, "(no name) [new character generation]\r\n"},
        {"password", {"2"}, true, [](NannyObj& m) -> NannyObj::State* { return &m.CHECK; }, "Boris [login]\r\n"},
        {"breaking in", {"2"}, true, [](NannyObj& m) -> NannyObj::State* { return &m.BREAK_CONNECT; },
         "Boris [waiting reconnect]\r\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A fresh address for each case, so only that case's own connection can appear in the
        // warning.
        const std::string address = "10.4.0." + std::to_string(++n);
        DESCRIPTOR_DATA* other = accept_from(address);
        ASSERT_NE(other, nullptr) << c.label;
        for (const char* line : c.lines) {
            // The input goes through the connection's own command buffer, where a typed line would
            // be.
            strcpy(other->command, line);
            other->nanny->handle_input(other->command);
        }
        if (c.named) {
            ASSERT_NE(create_player_char("Boris", other), nullptr) << c.label;
        }
        // Puts the dialogue straight into the step under test, so no player file or password is
        // needed.
        if (c.state)
            other->nanny->set_state(c.state(*other->nanny));
        DESCRIPTOR_DATA* newcomer = accept_from(address);
        EXPECT_NE(pending(newcomer).find("Warning: found connections from the same IP:\r\n" + std::string(c.shown)),
                  std::string::npos)
            << c.label << ": " << pending(newcomer);
        close_descriptor(newcomer);
        close_descriptor(other);
    }
}

TEST_F(ConnectionTest, PlayerInTheLimboAreaIsShownThere)
{
    AREA_DATA limbo_area;
    ROOM_INDEX_DATA limbo, other_room;
    // The player stands in another room of the same area, so the label has to come from the area
    // and not from the limbo room itself.
    limbo.area = other_room.area = &limbo_area;
    mud.limbo = &limbo;
    DESCRIPTOR_DATA* idle = accept_from("10.2.2.2");
    player_on(idle, "Sleeper")->in_room = &other_room;
    delete idle->nanny;
    idle->nanny = nullptr;
    DESCRIPTOR_DATA* newcomer = accept_from("10.2.2.2");
    EXPECT_NE(pending(newcomer).find("Sleeper [limbo]\r\n"), std::string::npos) << pending(newcomer);
    CHAR_DATA* sleeper = idle->character;
    // The rooms and the area are locals of this test. Both pointers to them must be cleared before
    // it returns, or later code would follow them into dead stack memory.
    sleeper->in_room = nullptr;
    mud.limbo = nullptr;
    close_descriptor(idle);
    char_pool().discard(sleeper);
}

TEST_F(ConnectionTest, ClosingDuringLoginReturnsTheHalfMadeCharacter)
{
    DESCRIPTOR_DATA* d = accept_from("10.0.0.2");
    // Counted before the character is made, so an equal count afterwards means that closing gave
    // it back.
    const size_t characters = char_pool().live_count();
    player_on(d, "Новичок");
    // Kept apart because the descriptor is released by the close, while the fake socket is looked
    // up afterwards.
    const int socket = d->socket;
    LogCapture log;
    close_descriptor(d);
    EXPECT_EQ(char_pool().live_count(), characters);
    EXPECT_NE(log.text().find("Closing link to Новичок."), std::string::npos);
    EXPECT_TRUE(fake.socket(socket).closed);
    EXPECT_EQ(descriptor_list, nullptr);
    EXPECT_FALSE(d->open); // released, still readable until the collector runs
}

TEST_F(ConnectionTest, ClosingWhilePlayingLeavesTheCharacterLinkDead)
{
    // The shutdown flag changes only the log line. In both rounds the character stays valid, loses
    // its link and has its output sent.
    for (bool shutting_down : {false, true}) {
        DESCRIPTOR_DATA* d = accept_from("10.0.0.3");
        CHAR_DATA* ch = player_on(d, "Игрок");
        delete d->nanny;
        d->nanny = nullptr;
        d->walk_text = dup_string("3n");
        d->walk_point = d->walk_text;
        write_to_buffer(d, "last words\r\n", 0);
        const int socket = d->socket;
        mud_state = shutting_down ? MUD_SHUTDOWN : 0;
        LogCapture log;
        close_descriptor(d);
        EXPECT_EQ(ch->desc, nullptr);
        EXPECT_TRUE(ch->valid);
        // True on both sides when shutting down and false on both otherwise: the message is
        // missing exactly during a shutdown.
        EXPECT_EQ(log.text().find("Closing link") == std::string::npos, shutting_down) << log.text();
        // Pending output is flushed (without a prompt) before the socket closes.
        EXPECT_NE(fake.take_sent(socket).find("last words"), std::string::npos);
        char_pool().discard(ch);
    }
}

TEST_F(ConnectionTest, ClosingAdvancesWalksOverTheList)
{
    DESCRIPTOR_DATA* c = accept_from("10.0.0.1");
    DESCRIPTOR_DATA* b = accept_from("10.0.0.2");
    DESCRIPTOR_DATA* a = accept_from("10.0.0.3");
    DESCRIPTOR_DATA* cursor;
    // Registers the cursor with connection_iterators, which lets close_descriptor move it. The
    // list runs a, b, c, so closing b while the cursor stands on it must carry the cursor to c
    // instead of leaving it on a released record.
    IteratorGuard<DESCRIPTOR_DATA> walk(connection_iterators, cursor, descriptor_list);
    ASSERT_EQ(cursor, a);
    cursor = a->next; // the walk stands on a, its cursor on b
    close_descriptor(b);
    EXPECT_EQ(cursor, c);
    EXPECT_EQ(a->next, c);
}

TEST_F(ConnectionTest, OtherConnectionsOfTheSameAccountAreClosed)
{
    // Both the id and the exact name must match for a connection to be closed. The third row
    // differs only in letter case and the fourth only in the id.
    struct Player {
        const char* address;
        int account;
        const char* name;
        bool closed;
    } players[] = {
        {"10.0.0.1", 7, "acc", false}, // the one that stays
        {"10.0.0.2", 7, "acc", true},
        {"10.0.0.3", 7, "ACC", false}, // names compare exactly
        {"10.0.0.4", 8, "acc", false},
    };
    std::vector<DESCRIPTOR_DATA*> made;
    std::vector<CHAR_DATA*> chars;
    for (const Player& p : players) {
        DESCRIPTOR_DATA* d = accept_from(p.address);
        CHAR_DATA* ch = player_on(d, p.address);
        new_pc_data(ch);
        ch->pcdata->login.id = p.account;
        ch->pcdata->login.name = p.name;
        delete d->nanny;
        d->nanny = nullptr;
        made.push_back(d);
        chars.push_back(ch);
    }
    close_other_account_connections(made[0]);
    // Checked through the characters, since a closed descriptor is already released and its link
    // back from the character is null.
    for (size_t i = 0; i < made.size(); i++)
        EXPECT_EQ(chars[i]->desc == nullptr, players[i].closed) << i;
    for (CHAR_DATA* ch : chars) {
        // The closed ones have no connection left, so only the others are closed here. No
        // character goes with its connection, so each is discarded by hand.
        if (ch->desc)
            close_descriptor(ch->desc);
        char_pool().discard(ch);
    }
}

} // namespace
