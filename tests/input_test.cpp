// The input path: one table of scenarios through a connection
// fed by a scripted socket, each pass reading like the game loop does.
#include "codepage.h"
#include "comm.h"
#include "mem.h"
#include "nanny.h"
#include "support/fake_sockets.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The walk text was dropped.
const char* const DROPPED = "(dropped)";

// One turn of the loop in the table test: arrives goes to the socket, the descriptor is read, then
// one command is taken from the buffer. The tables fill the fields by position, so a new field
// belongs at the end. With times above 1, arrives is sent again on each repetition.
struct Pass {
    std::string arrives;        // what the client sends before the pass
    std::string command;        // the command line after it ("" none)
    int times = 1;              // identical passes in a row
    // Compared with DROPPED by address, so a case must use the constant itself, not an equal
    // literal. "" differs from DROPPED: the walk is used up but its text is still held, and a
    // later pass lets it go.
    const char* walk = nullptr; // the walk left after it, DROPPED; nullptr: not checked
    int wait = -1;              // the character's wait state after it; -1: not checked
    // When false, the pass ends right after the read: command, walk and wait are not checked.
    bool open = true;           // Read_from_descriptor's result
    // Injected text is copied as a C string, so it must fit the descriptor's array and cannot hold
    // a NUL.
    bool readable = true;       // false: arrives is injected input, read while not readable
};

// One connection's life: the state it starts in, its passes, and what must be logged and sent by
// the end. It is also filled by position, which is why many cases spell out 1, 1, false to reach
// walk or setup.
struct InputCase {
    // Not owned. A name built at run time must outlive the case, as telnet_nop_cases arranges.
    const char* name;
    std::vector<Pass> passes;
    int codepage = 1;
    int trust = 1;
    bool logging_in = false;
    const char* walk = nullptr; // the walk pending at the start
    // Runs after connect and before the first pass, so it can override anything connect has set.
    std::function<void(DESCRIPTOR_DATA*, FakeSockets::Socket&)> setup = nullptr;
    // Searched for as a substring of the whole case's log; empty means no check, and the same goes
    // for not_logged.
    std::string logged = "";     // a log line the case writes
    std::string not_logged = ""; // a log line it must not write
    // Compared in full even when empty, so a case that leaves it out requires that nothing was
    // sent.
    std::string sent = "";       // what it sends straight to the socket
};

// Gives the bytes a client using that page would send. Cases pair it with the same text
// unconverted as the expected command, so they check that input conversion undoes output
// conversion.
std::string in_codepage(int page, const std::string& text)
{
    return convert_output_text(codepage_table[page], text);
}

std::string repeated(char c, size_t n)
{
    return std::string(n, c);
}

// Lines
std::vector<InputCase> line_cases()
{
    // A pass yields at most one command, so passes with empty arrives drain lines queued earlier.
    // An empty line gives " " because "" already means that no command came. The DEL literal is
    // split since the b of "bye" would otherwise be read as a hex digit of the escape, and the NUL
    // case gives its length because a C string would end at the NUL.
    return {
        {"a line", {{"look\r\n", "look"}}},
        {"one line per pass", {{"look\nwho\r\n", "look"}, {"", "who"}, {"", ""}}},
        {"an incomplete line waits", {{"loo", ""}, {"k\n", "look"}}},
        {"an empty line is a blank", {{"\n", " "}, {"\r\n", " "}}},
        {"the line ends after it are consumed", {{"look\r\n\r\n\nwho\n", "look"}, {"", "who"}}},
        {"backspace and control bytes", {{"nortx\bh\n", "north"}, {"\b\bea\x01st\x1b\n", "east"}}},
        {"DEL erases as backspace does", {{"say hi\x7f\x7f" "bye\tall\n", "say byeall"}}},
        {"a waiting command is not read over", {{"east\n", "look"}, {"", "east"}},
         1, 1, false, nullptr, [](DESCRIPTOR_DATA* d, FakeSockets::Socket&) { strcpy(d->command, "look"); }},
        {"injected input is read when the socket is not readable",
         {{"say hi\nwho\n", "say hi", 1, nullptr, -1, true, false}, {"", "who"}}},
        {"NUL bytes from the client hide nothing", {{std::string("lo\0ok\n", 6), "look"}}},
    };
}

// Cleaning
std::vector<InputCase> cleaning_cases()
{
    // Trust 101 and 102 sit on both sides of the limit for '$': at 101 it is replaced, at 102 it
    // stays. The last case keeps level 102 but detaches the character, so the replacement there
    // comes from having no character.
    return {
        {"'~' becomes '-' for a mortal", {{"say a~b\n", "say a-b"}}},
        {"'~' becomes '-' for an immortal", {{"say a~b\n", "say a-b"}}, 1, 102},
        {"'$' becomes 'S' for a mortal", {{"say $n $$\n", "say Sn SS"}}, 1, 101},
        {"'$' stays for an immortal", {{"say $n\n", "say $n"}}, 1, 102},
        {"'$' becomes 'S' without a character", {{"say $n\n", "say Sn"}},
         1, 102, false, nullptr, [](DESCRIPTOR_DATA* d, FakeSockets::Socket&) { d->character = nullptr; }},
    };
}

// Code pages
std::vector<InputCase> codepage_cases()
{
    // In the truncated case \xD0 lacks one byte and \xE2\x84 lacks a third; the line end that
    // follows must not be taken as the missing byte, or two lines would merge. In the flag 4 case
    // four 255 bytes make two letters, while on page 1 two bytes do.
    return {
        {"KOI-8", {{in_codepage(0, "скажи Привет\r\n"), "скажи Привет"}}, 0},
        {"DOS", {{in_codepage(2, "юг\n"), "юг"}}, 2},
        {"UTF-8", {{in_codepage(9, "север ёж\n"), "север ёж"}}, 9},
        {"UTF-8: a truncated sequence leaves the line end",
         {{"ab\xD0\ncd\xE2\x84\r\nef\n", "ab"}, {"", "cd"}, {"", "ef"}}, 9},
        {"flag 4: 255 255 counts once", {{"say \xFF\xFF\xFF\xFF!\n", "say яя!"}}, 7},
        {"without flag 4 every 255 counts", {{"say \xFF\xFF\n", "say яя"}}, 1},
        {"no code page: translit", {{"say привет\n", "say привет"}},
         1, 1, false, nullptr, [](DESCRIPTOR_DATA* d, FakeSockets::Socket&) { d->codepage = nullptr; }},
    };
}

// Telnet commands from the client's side of the protocol.
const std::string IAC_NOP = "\xFF\xF1";
const std::string IAC_WILL_NAWS = "\xFF\xFB\x1F";
// The option byte is 0, so the length is given; without it the string would end after two bytes.
const std::string IAC_DO_BINARY = std::string("\xFF\xFD\x00", 3);
// Window size as two 16-bit numbers, high byte first: 00 50 is 80 columns, 00 18 is 24 rows. The
// zeros need the explicit length of 9.
const std::string NAWS_80_24 = std::string("\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0", 9);

// "look" followed by a NOP reads as "look" in every code page whose clients
// escape я; where я comes bare, the same bytes are "яс".
std::vector<InputCase> telnet_nop_cases()
{
    // Static because the returned cases keep pointers into these strings. Calling the function
    // again clears them and invalidates the names of the earlier result.
    static std::vector<std::string> names;
    names.clear();
    std::vector<InputCase> cases;
    // The names are completed before a pointer is taken. Growing the vector can move its strings,
    // and a short string's characters move with it, so c_str() taken in this loop could dangle.
    for (int page = 0; page < CODEPAGE_COUNT; ++page)
        names.push_back(std::string("a NOP after the line, ") + codepage_table[page].name);
    for (int page = 0; page < CODEPAGE_COUNT; ++page) {
        const bool bare = codepage_table[page].flags & CP_INPUT_BARE_255;
        cases.push_back({names[size_t(page)].c_str(), {{"look" + IAC_NOP + "\r\n", bare ? "lookяс" : "look"}}, page});
    }
    return cases;
}

std::vector<InputCase> telnet_cases()
{
    // A 255 at the end of a read cannot be judged yet, so it is held: a following \xF1 makes it a
    // NOP, a following line end on page 1 makes it a letter. Within a subnegotiation line ends and
    // a doubled 255 are data, and just 255 240 closes it. The 5000 NULs show that dropped bytes
    // still use up a pass's reading: the line behind them surfaces one pass later, without an
    // overflow. As sent stays empty, negotiation must also get no direct reply.
    return {
        {"negotiation before the text", {{IAC_WILL_NAWS + IAC_DO_BINARY + "look\r\n", "look"}}, 0},
        {"a subnegotiation with NULs and line ends in it",
         {{"lo" + NAWS_80_24 + "ok\n", "look"}, {std::string("\xFF\xFA\x18\r\n\xFF\xFF\xFF\xF0who\n"), "who"}}, 9},
        {"every two-byte command", {{"n\xFF\xF0o\xFF\xF2r\xFF\xF3t\xFF\xF4h\xFF\xF9\n", "north"}}, 7},
        {"a command split between reads: IAC | NOP", {{"look\xFF", ""}, {"\xF1\r\n", "look"}}, 7},
        {"a command split between reads: IAC | WILL | option",
         {{"lo\xFF", ""}, {"\xFB", ""}, {"\x01ok\n", "look"}}, 0},
        {"a subnegotiation split between reads",
         {{std::string("lo\xFF\xFA\x1F\x00", 6), ""}, {"\x50\xFF", ""}, {"\xF0ok\n", "look"}}, 9},
        {"a held 255 and a line end after it", {{"say \xFF", ""}, {"\r\n", "say я"}}, 1},
        {"flag 4: IAC IAC is one 255", {{"say \xFF\xFF!\n", "say я!"}}, 7},
        {"flag 4: IAC IAC split between reads", {{"say \xFF", ""}, {"\xFF!\n", "say я!"}}, 8},
        {"without flag 4 a 255 before a letter stays", {{"\xFF\xE1\xEB\xEE\xEA\xEE\n", "яблоко"}}, 1},
        {"without flag 4 IAC IAC stays two", {{"say \xFF\xFF\n", "say яя"}}, 4},
        {"a bare я before р..щ stays a letter (ZMud)", {{"\xFF\xF1\xED\xEE \xFF\xF9\xE8\xEA\n", "ясно ящик"}}, 1},
        {"a bare я before р..щ stays a letter (JMC)", {{"\xFF\xF0\xEA\xEE\n", "ярко"}}, 4},
        {"negotiation is still dropped where я comes bare", {{IAC_WILL_NAWS + "look" + NAWS_80_24 + "\r\n", "look"}}, 1},
        {"dropped bytes are read a buffer's worth a pass",
         {{std::string(5000, '\0') + IAC_NOP + "look\n", ""}, {"", "look"}}, 7},
    };
}

// The long-line rule
std::vector<InputCase> long_line_cases()
{
    // The limit is 1022 characters, so 1030 are cut to 1022, and the "look" queued behind the long
    // line is lost with the rest. The limit applies to what is left after erasing: 1021 letters,
    // two backspaces and "xyz" are 1026 bytes but leave 1019 + 3 = 1022, which fits.
    const std::string long_line = repeated('a', 1030);
    const std::string cut_line = repeated('a', 1022);
    return {
        {"a long line is cut; later input is lost",
         {{long_line + "\r\nlook\n", cut_line}, {"", ""}, {"who\n", "who"}},
         1, 1, false, nullptr, nullptr, "", "", "Line too long.\r\n"},
        {"1022 characters are not too long", {{cut_line + "\nlook\n", cut_line}, {"", "look"}}},
        {"backspaces make room", {{repeated('a', 1021) + "\b\bxyz\n", repeated('a', 1019) + "xyz"}}},
    };
}

// Walks
std::vector<InputCase> walk_cases()
{
    // A step lowers the count but leaves the letter, so "3n" becomes "2n", "1n", "0n"; the next
    // pass skips the zero count, drops the text and goes on to typed input. Counts keep their
    // width, "10n" turning into "09n". An open or unlock letter takes the direction after it:
    // "oeкс3н" gives "open east", then "unlock север", then "вниз" with "2н" left. The 30 steps
    // exceed the 25 repeats that typed lines are allowed.
    return {
        {"a counted walk",
         {{"", "north", 1, "2n"}, {"", "north", 1, "1n"}, {"", "north", 1, "0n"}, {"look\n", "look", 1, DROPPED}},
         1, 1, false, "3n"},
        {"zero counts skip their letter", {{"", "west", 1, ""}, {"", "", 1, DROPPED}}, 1, 1, false, "0n00ew"},
        {"counts decrease in place", {{"", "north", 1, "09n"}, {"", "north", 1, "08n"}}, 1, 1, false, "10n"},
        {"open and unlock", {{"", "open east", 1, "кс3н"}, {"", "unlock север", 1, "3н"}, {"", "вниз", 1, "2н"}},
         1, 1, false, "oeкс3н"},
        {"Cyrillic open", {{"", "open юг"}, {"", "unlock down"}}, 1, 1, false, "оюld"},
        {"every Cyrillic direction",
         {{"", "север"}, {"", "юг"}, {"", "восток"}, {"", "запад"}, {"", "вверх"}, {"", "вниз"}, {"", "", 1, DROPPED}},
         1, 1, false, "сювзхн"},
        {"every Latin direction",
         {{"", "north"}, {"", "east"}, {"", "south"}, {"", "west"}, {"", "up"}, {"", "down"}}, 1, 1, false, "neswud"},
        {"a count before 'o' is ignored", {{"", "open east", 1, "n"}, {"", "north", 1, ""}}, 1, 1, false, "2oen"},
        {"a zero count before 'o' is ignored", {{"", "open east", 1, ""}}, 1, 1, false, "0oe"},
        {"another letter gives an empty command", {{"", "", 1, "n"}, {"", "north", 1, ""}}, 1, 1, false, "xn"},
        {"a walk goes before typed input", {{"look\n", "north"}, {"", "look", 1, DROPPED}}, 1, 1, false, "n"},
        {"a walk stops when the character is not standing", {{"look\n", "look", 1, DROPPED}},
         1, 1, false, "3n", [](DESCRIPTOR_DATA* d, FakeSockets::Socket&) { d->character->position = POS_RESTING; }},
        {"walk steps are not counted as repeats", {{"", "north", 30, nullptr, 0}}, 1, 1, false, "30n",
         nullptr, "", "input spamming"},
    };
}

// The stop word
std::vector<InputCase> stop_word_cases()
{
    // With stop as the last line of a packet the pass gives ""; with more text behind it the pass
    // gives a blank and "east" comes on the next one. Split as "sto" and "p", the word is
    // delivered as an ordinary command, and so is "Stop", which waits in the queue while the walk
    // goes on.
    return {
        {"stop discards the queued lines and the walk",
         {{"look\nscore\nwho\n", "north", 1, "2n"}, {"stop\n", "", 1, DROPPED}, {"east\n", "east"}},
         1, 1, false, "3n"},
        {"stop in the same packet as the lines before it", {{"look\nscore\nstop\r\neast\n", " "}, {"", "east"}}},
        {"stop clears a kept line",
         {{"stop\n", "", 1, DROPPED}},
         1, 1, false, "2n",
         [](DESCRIPTOR_DATA* d, FakeSockets::Socket&) {
             // A kept line can only be staged here, since the test loop clears keep_line after a
             // pass.
             strcpy(d->command, "repeat");
             d->keep_line = true;
         }},
        {"STOP", {{"look\nwho\nSTOP\n", ""}}},
        {"стоп typed in KOI-8", {{in_codepage(0, "look\nwho\nстоп\n"), ""}}, 0},
        {"СТОП typed in UTF-8", {{in_codepage(9, "look\nwho\nСТОП\n"), ""}}, 9},
        {"Stop is an ordinary line",
         {{"look\nscore\nwho\n", "north", 1, "2n"}, {"Stop\n", "north", 1, "1n"}, {"", "north"}, {"", "look"},
          {"", "score"}, {"", "who"}, {"", "Stop"}},
         1, 1, false, "3n"},
        {"stop must end its line", {{"look\nstopped\n", "look"}, {"", "stopped"}}},
        {"only newly received text is scanned", {{"sto", ""}, {"p\n", "stop"}}},
    };
}

// Repeats and "!"
std::vector<InputCase> repeat_cases()
{
    // "!" is replaced before comparison and storage, so a second "!" still finds "kill rat", and 1
    // + 24 + 1 lines reach the limit just as 26 typed ones do. Nothing in the loop lowers wait, so
    // 24 or 40 can be checked exactly.
    return {
        {"\"!\" repeats the last command", {{"kill rat\n", "kill rat"}, {"!\n", "kill rat"}, {"!\n", "kill rat"}}},
        {"\"!\" is literal while logging in", {{"kill rat\n", "kill rat"}, {"!\n", "!"}}, 1, 1, true},
        {"25 identical lines are fine", {{"kill rat\n", "kill rat", 25, nullptr, 0}}, 1, 1, false, nullptr, nullptr,
         "", "input spamming"},
        {"the 26th identical line sets a wait state",
         {{"kill rat\n", "kill rat", 25, nullptr, 0}, {"kill rat\n", "kill rat", 1, nullptr, 24}},
         1, 1, false, nullptr, nullptr, "test.host input spamming!"},
        {"\"!\" counts as the same line",
         {{"kill rat\n", "kill rat", 1, nullptr, 0}, {"!\n", "kill rat", 24, nullptr, 0},
          {"!\n", "kill rat", 1, nullptr, 24}},
         1, 1, false, nullptr, nullptr, "test.host input spamming!"},
        {"a longer wait state is kept", {{"kill rat\n", "kill rat", 26, nullptr, 40}},
         1, 1, false, nullptr, [](DESCRIPTOR_DATA* d, FakeSockets::Socket&) { d->character->wait = 40; }},
        {"a different line starts the count again",
         {{"kill rat\n", "kill rat", 20, nullptr, 0}, {"look\n", "look"}, {"kill rat\n", "kill rat", 20, nullptr, 0}},
         1, 1, false, nullptr, nullptr, "", "input spamming"},
        {"one-character lines are not counted", {{"n\n", "n", 40, nullptr, 0}}, 1, 1, false, nullptr, nullptr, "",
         "input spamming"},
        {"no spam report while logging in", {{"secret\n", "secret", 40, nullptr, 0}}, 1, 1, true, nullptr, nullptr,
         "", "input spamming"},
    };
}

// The socket
std::vector<InputCase> socket_cases()
{
    // 4085 and 4086 bytes are the two sides of the buffer limit. In the flood a line end does not
    // help, as the text before it is already too long. After a close or an error, the read fails
    // although "look" is there.
    return {
        {"no data yet", {{"", ""}}},
        {"the peer closed", {{"look\n", "", 1, nullptr, -1, false}},
         1, 1, false, nullptr, [](DESCRIPTOR_DATA*, FakeSockets::Socket& s) { s.peer_closed = true; }},
        {"a receive error", {{"look\n", "", 1, nullptr, -1, false}},
         1, 1, false, nullptr, [](DESCRIPTOR_DATA*, FakeSockets::Socket& s) { s.receive_error = ECONNRESET; }},
        {"4085 bytes without a line end fit", {{repeated('x', 4085), ""}}},
        {"more than 4085 bytes overflow", {{repeated('x', 4086), "", 1, nullptr, -1, false}},
         1, 1, false, nullptr, nullptr, "test.host input overflow!", "", "\r\n*** AX Tbl CnAMEP !!! ***\r\n"},
        {"a flood overflows", {{repeated('x', 5000) + "\n", "", 1, nullptr, -1, false}},
         1, 1, false, nullptr, nullptr, "test.host input overflow!", "", "\r\n*** AX Tbl CnAMEP !!! ***\r\n"},
    };
}

// The test framework builds a new fixture for each TEST_F, but the cases of the table test share
// one ch, so connect resets what a case may have changed.
class InputPathTest : public testing::Test {
protected:
    void SetUp() override
    {
        ch.act = 0;
        ch.pcdata = &pc;
        ch.name = dup_string("Tester");
    }

    // Links the descriptor and ch both ways and leaves the connection in play unless the case is
    // logging in. Pair it with disconnect.
    DESCRIPTOR_DATA* connect(FakeSockets& fake, const InputCase& c)
    {
        DESCRIPTOR_DATA* d = connection_pool().take(__FILE__, __LINE__);
        d->socket = fake.add_connection();
        d->codepage = &codepage_table[c.codepage];
        d->host = dup_string("test.host");
        d->character = &ch;
        ch.desc = d;
        ch.level = c.trust;
        ch.wait = 0;
        ch.position = POS_STANDING;
        if (c.logging_in)
            d->nanny = new NannyObj(d);
        // The text is copied because walking rewrites its counts in place. walk_point moves along
        // it, so what it points at is the walk still to do.
        if (c.walk) {
            d->walk_text = dup_string(c.walk);
            d->walk_point = d->walk_text;
        }
        return d;
    }

    void disconnect(DESCRIPTOR_DATA* d)
    {
        // Cleared first, so the shared ch is not left pointing at a descriptor that was given
        // back.
        ch.desc = nullptr;
        connection_pool().discard(d);
        connection_pool().collect();
    }

    // Declared before ch, which points to it, so it is destroyed after ch.
    PC_DATA pc;
    CHAR_DATA ch;
};

TEST_F(InputPathTest, LinesWalksRepeatsAndTheStopWord)
{
    std::vector<InputCase> cases;
    for (auto group : {line_cases, cleaning_cases, codepage_cases, telnet_nop_cases, telnet_cases, long_line_cases,
                       walk_cases, stop_word_cases, repeat_cases, socket_cases}) {
        std::vector<InputCase> more = group();
        cases.insert(cases.end(), more.begin(), more.end());
    }
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The sockets and the log are new for each case, so the checks at the end see the output
        // of that case alone.
        FakeSockets fake;
        LogCapture log;
        DESCRIPTOR_DATA* d = connect(fake, c);
        FakeSockets::Socket& socket = fake.socket(d->socket);
        if (c.setup)
            c.setup(d, socket);

        int pass_number = 0;
        for (const Pass& pass : c.passes) {
            for (int i = 0; i < pass.times; ++i) {
                SCOPED_TRACE("pass " + std::to_string(++pass_number));
                if (pass.readable) {
                    // Appended, since bytes from an earlier pass may still be unread.
                    socket.incoming += pass.arrives;
                } else {
                    // Strictly less, which leaves room for the terminating NUL.
                    ASSERT_LT(pass.arrives.size(), sizeof d->injected_input);
                    strcpy(d->injected_input, pass.arrives.c_str());
                }
                ASSERT_EQ(Read_from_descriptor(d, pass.readable), pass.open);
                // Leaves only the repetitions, not the case, so a closing pass should be the last
                // one listed.
                if (!pass.open)
                    break;
                read_from_buffer(d);
                EXPECT_EQ(std::string(d->command), pass.command);
                // Without this the next read_from_buffer would find a waiting command and leave
                // the new line queued.
                d->command[0] = '\0'; // dispatched
                d->keep_line = false;
                if (pass.walk == DROPPED) {
                    EXPECT_EQ(d->walk_text, nullptr);
                } else if (pass.walk) {
                    // Tells a dropped walk from one that is used up, whose remainder is "".
                    ASSERT_NE(d->walk_point, nullptr);
                    EXPECT_STREQ(d->walk_point, pass.walk);
                }
                if (pass.wait >= 0) {
                    EXPECT_EQ(ch.wait, pass.wait);
                }
            }
        }
        std::string logged = log.text();
        if (!c.logged.empty()) {
            EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        }
        if (!c.not_logged.empty()) {
            EXPECT_EQ(logged.find(c.not_logged), std::string::npos) << logged;
        }
        EXPECT_EQ(fake.take_sent(d->socket), c.sent);
        disconnect(d);
    }
}

// A repeat count of 25 comes back to 0 after the spam handling.
TEST_F(InputPathTest, SpamResetsTheRepeatCount)
{
    FakeSockets fake;
    InputCase c{"spam", {}};
    DESCRIPTOR_DATA* d = connect(fake, c);
    for (int i = 0; i < 26; ++i) {
        fake.socket(d->socket).incoming += "kill rat\n";
        ASSERT_TRUE(Read_from_descriptor(d, true));
        read_from_buffer(d);
        // The first line counts as 0 repeats and the 25th as 24; the 26th would make 25, which
        // triggers the spam handling and shows as 0.
        EXPECT_EQ(d->repeat_count, i < 25 ? i : 0) << "line " << i + 1;
        d->command[0] = '\0';
    }
    disconnect(d);
}

// What was typed while logging in (a password, say) is not what "!" repeats
// once the character plays.
TEST_F(InputPathTest, ALoginLineIsNotRepeatedInTheGame)
{
    FakeSockets fake;
    InputCase c{"login", {}, 1, 1, true};
    DESCRIPTOR_DATA* d = connect(fake, c);
    fake.socket(d->socket).incoming += "Secret12\n";
    ASSERT_TRUE(Read_from_descriptor(d, true));
    read_from_buffer(d);
    EXPECT_EQ(std::string(d->command), "Secret12");
    d->command[0] = '\0';
    // A descriptor without a nanny counts as playing, which turns on "!" and the repeat count.
    delete d->nanny;
    d->nanny = nullptr; // entered the game

    fake.socket(d->socket).incoming += "!\n";
    ASSERT_TRUE(Read_from_descriptor(d, true));
    read_from_buffer(d);
    // Empty, neither "Secret12" nor a literal "!": in play "!" is replaced by the last command,
    // and none was stored during login.
    EXPECT_EQ(std::string(d->command), "");
    disconnect(d);
}

} // namespace
