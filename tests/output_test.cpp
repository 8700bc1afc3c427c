// The output path: colour and language markup, the output buffer and its
// code pages, sending, the repeat collapser, the pager and the prompt.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

#include "codepage.h"
#include "comm.h"
#include "help.h"
#include "mem.h"
#include "mudstate.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "update.h"
#include "std/string.h"
#include "support/codepage_rows.h"
#include "support/fake_sockets.h"
#include "support/form_prototypes.h"
#include "support/tiny_world.h"
#include "weather.h"

namespace {

const std::string ESC = "\x1b";
// The notice carries its own colour change and reset, whatever the reader's settings, and takes 71
// bytes, as each Cyrillic letter is one byte here. The expected lengths below are built on that
// figure.
const std::string NOTICE = "\x1b[1;31m...\r\n\r\n-- == Текст оборван, так как слишком велик == --\r\n\x1b[0;37m";
// The text as the Windows(ZMud) page of the test connections sends it: "я",
// byte 255 (telnet IAC), arrives as "Я".
std::string zmud(std::string text)
{
    for (char& c : text)
        if (c == '\xFF')
            c = '\xDF';
    return text;
}

// Passed through zmud because the text contains "я", which the page of the test connections
// changes.
const std::string PAGER_LINE = zmud("\r\n[Нажмите Enter для продолжения]\r\n");

// The socket layer that also remembers the size of every send.
class RecordingSockets : public FakeSockets {
public:
    // The size is noted before the send, so refused and short sends count as well.
    long send(int socket, const char* data, size_t size) override
    {
        sizes.push_back(size);
        return FakeSockets::send(socket, data, size);
    }
    std::vector<size_t> sizes;
};

// A player: no colour and no options unless a test sets them.
struct OutputPlayer {
    // pc is declared before ch so that it is destroyed after it, since ch points to it.
    PC_DATA pc;
    CHAR_DATA ch;
    OutputPlayer()
    {
        ch.act = 0;
        ch.pcdata = &pc;
        pc.config = 0;
    }
};

// Replaces the global state word and connection list for one test and puts both back afterwards.
// Connections made by connect() stay alive until TearDown, even when the character they served has
// ended, so a loop whose character is a local unlinks it at the end of each round.
class OutputTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved_state_ = mud_state;
        saved_list_ = descriptor_list;
        mud_state = 0;
        descriptor_list = nullptr;
    }

    void TearDown() override
    {
        end_repeat_collapse(); // while the test's connections are on the list
        // The test's characters are gone by now; the records never touch them.
        for (DESCRIPTOR_DATA* d : made_)
            connection_pool().discard(d);
        connection_pool().collect();
        descriptor_list = saved_list_;
        mud_state = saved_state_;
    }

    // A connection on a fake socket, as the accept leaves it, with input
    // taken this pass (no leading "\n\r") unless a test says otherwise.
    DESCRIPTOR_DATA* connect(CHAR_DATA* ch = nullptr, int page = ZMUD)
    {
        DESCRIPTOR_DATA* d = connection_pool().take(__FILE__, __LINE__);
        d->socket = sockets.add_connection();
        // A negative page leaves the connection without a code page; the code page test uses -1
        // for this and expects transliteration.
        d->codepage = page < 0 ? nullptr : &codepage_table[page];
        d->output_size = DESCRIPTOR_DATA::OUTPUT_START_SIZE;
        d->output = alloc_string(unsigned(d->output_size));
        d->had_input = true;
        d->character = ch;
        if (ch)
            ch->desc = d;
        made_.push_back(d);
        return d;
    }

    // Built from the length, not from a final NUL, so it shows the bytes that wait to be sent and
    // nothing behind them.
    static std::string pending(const DESCRIPTOR_DATA* d) { return std::string(d->output, size_t(d->output_length)); }
    // Taking empties the record of the fake socket: a second call shows only what was sent since
    // the first.
    std::string sent(const DESCRIPTOR_DATA* d) { return sockets.take_sent(d->socket); }

    RecordingSockets sockets;

private:
    int64_t saved_state_ = 0;
    DESCRIPTOR_DATA* saved_list_ = nullptr;
    std::vector<DESCRIPTOR_DATA*> made_;
};

std::string convert(const char* text, bool colour_on, bool russian, bool beep = false, int sex = SEX_MALE,
                    int room = 4608)
{
    CHAR_DATA ch;
    ch.sex = sex;
    // The buffer is larger than the room given and filled with "#", so the check below can tell a
    // NUL written at the returned length from untouched memory.
    std::vector<char> out(size_t(room) + 16, '#');
    int n = colour_convert(out.data(), room, text, beep, colour_on, russian, &ch);
    EXPECT_EQ(out[size_t(n)], '\0');
    return std::string(out.data(), size_t(n));
}

// ---------------------------------------------------------------------------
// Colour and language markup

TEST(ColourConvert, MarkupTablesForBothLanguagesAndBothColourModes)
{
    // "{P" opens and closes Russian text, "{E" English. For a Russian reader "{Ea{Pb{Ec" is
    // skipped from the first "{E" to the next one, together with the "{P" inside, which leaves
    // "c".
    struct Case {
        // A dollar takes the character behind it along: "a$nb" gives "a$b" and "$$x" gives "$x".
        // At the very end, where nothing follows, it stays.
        const char* text;
        // Without colour the colour letters give nothing, but a letter that is not in the table
        // becomes the reset sequence in both modes, and "{_" gives its underline sequence in both
        // as well.
        bool colour_on, russian;
        std::string expected;
    } const cases[] = {
        {"{Pтекст{P{Etext{E", true, true, "текст"},
        {"{Pтекст{P{Etext{E", true, false, "text"},
        {"{Pтекст{P{Etext{E", false, true, "текст"},
        {"{Pa{Eb", true, true, "ab"},      // a kept section ends at either marker
        {"{Ea{Pb{Ec", true, true, "c"},    // a skipped one only at its own
        {"a{Pb", true, false, "a"},      // an unclosed other-language section runs to the end
        {"x{Ry{x", true, false, "x" + ESC + "[1;31my" + ESC + "[0;37m"},
        {"x{Ry{x", false, false, "xy"},
        {"{b{c{g{m{r{w{y", true, false,
         ESC + "[0;34m" + ESC + "[0;36m" + ESC + "[0;32m" + ESC + "[0;35m" + ESC + "[0;31m" + ESC + "[0;37m" + ESC
             + "[0;33m"},
        {"{B{C{G{M{W{Y{D", true, false,
         ESC + "[1;34m" + ESC + "[1;36m" + ESC + "[1;32m" + ESC + "[1;35m" + ESC + "[1;37m" + ESC + "[1;33m" + ESC
             + "[1;30m"},
        {"{b{B{D{+", false, false, ""},
        {"{Zq", false, false, ESC + "[0;37mq"}, // a letter not in the table
        {"{Zq", true, false, ESC + "[0;37mq"},
        {"{1", false, false, ESC + "[0;37m"},
        {"{-{S{/{{", true, false, "~$/{"},
        {"{-{S{/{{", false, false, "~$/{"},
        {"{_", true, false, ESC + "[0;4m"},
        {"{_", false, false, ESC + "[0;4m"},
        {"{+", true, false, ESC + "[0;5m"},
        {"{*", true, false, ""}, // no beep allowed
        {"ab{Lcd", true, false, "ab"},
        {"ab{", true, false, "ab"},
        {"$$x", true, false, "$x"},
        {"a$nb", true, false, "a$b"},
        {"a$", true, false, "a$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(convert(c.text, c.colour_on, c.russian), c.expected) << c.colour_on << c.russian;
    }
}

TEST(ColourConvert, BeepAndSexEndings)
{
    EXPECT_EQ(convert("{*", true, false, true), "\a");
    EXPECT_EQ(convert("{*", false, false, true), "\a");
    struct Case {
        // The expected words differ only in what "$a" became: "о", nothing, "а" or "и" for
        // neutral, male, female and plural.
        int sex;
        const char* expected;
    } const cases[] = {
        {SEX_NEUTRAL, "пришло"},
        {SEX_MALE, "пришл"},
        {SEX_FEMALE, "пришла"},
        {SEX_PLURAL, "пришли"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert("пришл$a", true, true, false, c.sex), c.expected) << c.sex;
}

TEST(ColourConvert, RoomEndsWithTheNoticeOrBeforeAColourThatDoesNotFit)
{
    // The first case below is computed from this size: with room for 100, one byte goes to the NUL
    // and 71 to the notice, which leaves 100 - 1 - 71 = 28 bytes of the text.
    ASSERT_EQ(NOTICE.size(), 71u);
    // 99 characters fit: the text's first 28 and the notice.
    std::string long_text(200, 'x');
    EXPECT_EQ(convert(long_text.c_str(), true, false, false, SEX_MALE, 100), std::string(28, 'x') + NOTICE);
    // A colour that does not fit ends the conversion without a notice.
    EXPECT_EQ(convert("abcdef{Rgh", true, false, false, SEX_MALE, 10), "abcdef");
    // Three letters, seven bytes of colour and the NUL are exactly 11. In the line above, six
    // letters and seven bytes need 14 with the NUL and there are 10, so the text stops at
    // "abcdef".
    EXPECT_EQ(convert("abc{R", true, false, false, SEX_MALE, 11), "abc" + ESC + "[1;31m");
}

TEST(ColourConvert, ForACharacterTakesItsSettings)
{
    OutputPlayer plain, coloured;
    coloured.ch.act = PLR_COLOUR;
    coloured.pc.config = CONFIG_RUSCMD | CONFIG_CAN_BEEP;
    CHAR_DATA mobile;
    // One text tests all settings: a colour, a Russian and an English section, and a beep. The
    // plain player reads English without colour, so only "b" is left.
    const char* text = "{R{Pа{P{Eb{E{*";
    struct Case {
        CHAR_DATA* ch;
        std::string expected;
    } const cases[] = {
        {&plain.ch, "b"},
        {&coloured.ch, ESC + "[1;31mа\a"},
        {&mobile, ESC + "[1;31mb"}, // colour on, English, no beep
        {nullptr, ESC + "[1;31mb"},
    };
    for (const Case& c : cases) {
        char out[4608];
        int n = colour_convert_for(out, sizeof out, text, c.ch);
        EXPECT_EQ(std::string(out, size_t(n)), c.expected);
    }
}

TEST_F(OutputTest, CheckColourCodesAcceptsOnlyTheAllowedLetters)
{
    OutputPlayer p;
    DESCRIPTOR_DATA* d = connect(&p.ch);
    struct Case {
        const char* text;
        bool ok;
    } const cases[] = {
        {"{Rred{x plain", true}, {"{{", true}, {"no codes", true}, {"{Qx", false}, {"end{", false}, {"{R{y", false},
    };
    for (const Case& c : cases) {
        d->output_length = 0;
        EXPECT_EQ(check_colour_codes(&p.ch, c.text, "Rx{"), c.ok) << c.text;
        EXPECT_EQ(pending(d), c.ok ? "" : zmud("Обнаружена недопустимая комбинация с фигурной скобкой.\r\n")) << c.text;
    }
}

// ---------------------------------------------------------------------------
// Writing to characters

TEST_F(OutputTest, WritingToCharactersFollowsTheReaderAndTheLocks)
{
    OutputPlayer p;
    CHAR_DATA mobile;
    DESCRIPTOR_DATA* d = connect(&p.ch);
    write_to_char("{Ra{x", &p.ch);
    EXPECT_EQ(pending(d), "a");

    // Switched into a mobile: converted for the player's own settings.
    d->output_length = 0;
    d->character = &mobile;
    // The connection now serves the mobile while own_character keeps the player, so both desc
    // pointers move too. The player has no colour, and "{Rb" arrives as a bare "b".
    d->own_character = &p.ch;
    mobile.desc = d;
    p.ch.desc = nullptr;
    write_to_char("{Rb", &mobile);
    EXPECT_EQ(pending(d), "b");
    d->own_character = nullptr; // the mobile alone reads with colour
    write_to_char("{Rc", &mobile);
    EXPECT_EQ(pending(d), "b" + ESC + "[1;31mc");
    d->character = &p.ch;
    p.ch.desc = d;
    mobile.desc = nullptr;

    d->output_length = 0;
    // With the lock set, all three ways of writing drop the text. Nothing is held back for later:
    // once the lock is gone, the next check sees only the new line.
    mud_state |= MUD_OUTPUTLOCK;
    write_to_char("locked", &p.ch);
    print_to_char(&p.ch, "%d", 5);
    write_to_buffer(d, "locked", 0);
    EXPECT_EQ(pending(d), "");
    mud_state = 0;

    print_to_char(&p.ch, "%d-%s{x", 42, "x");
    EXPECT_EQ(pending(d), "42-x");

    d->output_length = 0;
    p.ch.position = POS_SLEEPING;
    write_to_awake_char("asleep", &p.ch);
    EXPECT_EQ(pending(d), "");
    p.ch.position = POS_RESTING;
    write_to_awake_char("awake", &p.ch);
    EXPECT_EQ(pending(d), "awake");

    d->output_length = 0;
    d->open = false;
    write_to_char("closed", &p.ch);
    EXPECT_EQ(pending(d), "");
    d->open = true;

    CHAR_DATA nobody;
    write_to_char("nowhere", &nobody); // no connection: nothing happens
    print_to_char(&nobody, "%s", "nowhere");
    write_to_char("x", nullptr);
}

// Text that is no format comes out as typed, "$" and the letter after it
// included, whichever way it enters and in every code page; a format's own
// codes are still read as codes.
TEST_F(OutputTest, TextThatIsNoFormatArrivesAsTyped)
{
    HELP_DATA help;
    release_string(help.keyword);
    help.keyword = dup_string("dollars");
    // The test's entry becomes the whole help list, so that help_to_descriptor finds just this
    // text. The old ends are put back before help, a local, is destroyed.
    HELP_DATA* const saved_first = help_first;
    HELP_DATA* const saved_last = help_last;
    help_first = help_last = &help;

    struct Entry {
        const char* name;
        void (*send)(CHAR_DATA* ch, const char* text);
    } const entries[] = {
        {"print_to_char", [](CHAR_DATA* ch, const char* text) { print_to_char(ch, "%s", text); }},
        {"an AFK reason", [](CHAR_DATA* ch, const char* text) { print_to_char(ch, "Причина: %s{x", text); }},
        {"write_text_to_char", [](CHAR_DATA* ch, const char* text) { write_text_to_char(text, ch); }},
        {"write_text_to_desc", [](CHAR_DATA* ch, const char* text) { write_text_to_desc(text, ch->desc); }},
        {"a help text", [](CHAR_DATA* ch, const char* text) {
             help_first->text = text;
             help_to_descriptor(ch->desc, "dollars", false);
         }},
    };
    const char* const texts[] = {"$n 100$", "$$", "$a и $t", "цена: 5$ за ящик", "$"};

    for (int page = 0; page < CODEPAGE_COUNT; ++page) {
        for (const Entry& entry : entries) {
            for (const char* text : texts) {
                SCOPED_TRACE(std::string(codepage_table[page].name) + ", " + entry.name + ": " + text);
                OutputPlayer p;
                DESCRIPTOR_DATA* d = connect(&p.ch, page);
                entry.send(&p.ch, text);
                const std::string prefix = std::string(entry.name) == "an AFK reason" ? "Причина: " : "";
                // The expected bytes are the typed text sent through the page's converter, with no
                // markup step, so any reading of "$" or of the letter after it would show as a
                // difference.
                EXPECT_EQ(pending(d), convert_output_text(codepage_table[page], prefix + text));
                p.ch.desc = nullptr;
            }
        }
    }
    help_first = saved_first;
    help_last = saved_last;

    // Formats keep their codes: the sex ending and the doubled dollar.
    OutputPlayer p;
    // The counterpart: in a format "вошл$a" takes the female ending and "5$$" gives "5$".
    p.ch.sex = SEX_FEMALE;
    DESCRIPTOR_DATA* d = connect(&p.ch, UTF8);
    write_to_char("Ты вошл$a за 5$$.", &p.ch);
    EXPECT_EQ(pending(d), convert_output_text(codepage_table[UTF8], "Ты вошла за 5$."));
}

TEST_F(OutputTest, WriteToDescWithoutCharacterReadsWithColourInEnglish)
{
    DESCRIPTOR_DATA* d = connect();
    // With no character to ask, the Russian section is dropped, the English one kept, and "{x"
    // becomes the reset sequence.
    write_to_desc("{Pа{P{Eb{E{x", d);
    EXPECT_EQ(pending(d), "b" + ESC + "[0;37m");
}

// ---------------------------------------------------------------------------
// The output buffer

TEST_F(OutputTest, BufferGrowsByDoublingThenCutsWithTheNotice)
{
    DESCRIPTOR_DATA* d = connect();
    std::string expected;
    // Neighbouring pieces have different letters, so the comparisons also show the order and which
    // pieces were kept.
    auto piece = [](int k) { return std::string(1000, char('A' + k % 26)); };
    for (int k = 1; k <= 31; ++k) {
        write_to_buffer(d, piece(k).c_str(), 1000);
        expected += piece(k);
        // The capacity needs room for the text and a final NUL.
        int size = 2000;
        // The comparison is "<=" because of the NUL: after the second piece 2000 bytes are
        // pending, which with the NUL no longer fit in 2000, so the size must be 4000.
        while (size <= 1000 * k)
            size *= 2;
        ASSERT_EQ(d->output_size, size) << k;
    }
    EXPECT_EQ(d->output_size, 32000);
    EXPECT_EQ(pending(d), expected);

    // 32000 bytes and a NUL exceed the largest size of 32000. The buffer is cut back to its first
    // 2000 bytes, the notice follows, 2071 in all, and the piece that did not fit is lost. Later
    // writes go behind the notice as usual.
    write_to_buffer(d, piece(32).c_str(), 1000); // would overflow
    EXPECT_EQ(d->output_length, 2071);
    EXPECT_EQ(pending(d), piece(1) + piece(2) + NOTICE);
    write_to_buffer(d, piece(33).c_str(), 1000);
    // A length of 0 means that the text is measured up to its NUL.
    write_to_buffer(d, "tail", 0);
    EXPECT_EQ(pending(d), piece(1) + piece(2) + NOTICE + piece(33) + "tail");
    EXPECT_EQ(d->output_size, 32000);
}

TEST_F(OutputTest, ASingleHugeTextLeavesWhatWasPendingAndTheNotice)
{
    const std::string huge(40000, 'h');
    struct Case {
        // Up to 2000 of the bytes already waiting survive; of the huge text itself nothing does.
        // So 5 bytes stay 5, and 2500 become 2000.
        size_t before;
        std::string expected;
    } const cases[] = {
        {0, NOTICE},
        {5, std::string(5, 'p') + NOTICE},
        {2500, std::string(2000, 'p') + NOTICE},
    };
    for (const Case& c : cases) {
        DESCRIPTOR_DATA* d = connect();
        write_to_buffer(d, std::string(c.before, 'p').c_str(), int(c.before));
        write_to_buffer(d, huge.c_str(), 0);
        EXPECT_EQ(pending(d), c.expected) << c.before;
    }
}

TEST_F(OutputTest, LineFeedStartsTheBufferOnlyWithoutInputAndWithoutTheLinefeedOption)
{
    OutputPlayer p, linefeed;
    linefeed.pc.config = CONFIG_LINEFEED;
    struct Case {
        CHAR_DATA* ch;
        bool had_input;
        std::string expected;
    } const cases[] = {
        {nullptr, false, "\n\rab"},
        {&p.ch, false, "\n\rab"},
        {&p.ch, true, "ab"},
        {&linefeed.ch, false, "ab"},
    };
    for (const Case& c : cases) {
        DESCRIPTOR_DATA* d = connect(c.ch);
        d->had_input = c.had_input;
        // Two writes are made since the line break belongs to the start of an empty buffer: the
        // second must not add another.
        write_to_buffer(d, "a", 1);
        write_to_buffer(d, "b", 0);
        EXPECT_EQ(pending(d), c.expected);
        if (c.ch)
            c.ch->desc = nullptr;
        d->character = nullptr;
    }
}

TEST_F(OutputTest, CodePagesAndTheByte255Rules)
{
    struct Case {
        int page;
        const char* text;
        std::string expected;
    } const cases[] = {
        {ZMUD, "я!", "\xDF!"},         // no flag 1: 255 becomes 223
        {JMC, "я!", "\xFF\xFF!"},      // flag 1: doubled
        {MUSH, "я", "\xFF\xFF"},       // flags 1 and 4
        {ZMUD6, "я", "\xDF"},          // flag 4 alone does not double
        {KOI8, "Ъ", "\xDF"},           // a converted 255
        {KOI8, "Привет", "\xF0\xD2\xC9\xD7\xC5\xD4"},
        {UTF8, "я", "\xD1\x8F"},
        {TRANSLIT, "Привет", convert_output_text(codepage_table[TRANSLIT], "Привет")},
        {-1, "Привет", convert_output_text(codepage_table[TRANSLIT], "Привет")}, // no page: translit
    };
    for (const Case& c : cases) {
        DESCRIPTOR_DATA* d = connect(nullptr, c.page);
        write_to_buffer(d, c.text, 0);
        EXPECT_EQ(pending(d), c.expected) << c.page << " " << c.text;
    }
    // Guards the two translit cases above: their expected value comes from the converter itself,
    // so they would prove nothing if it left the text unchanged.
    EXPECT_NE(convert_output_text(codepage_table[TRANSLIT], "Привет"), "Привет");
}

// The buffer converts through a table made once from each page's
// converter: every byte must come out as the converter itself writes it
// (UTF-8's 152 as nothing, the rules for 255 included).
TEST_F(OutputTest, EveryByteOnEveryPageAsItsConverterWritesIt)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    for (int page = 0; page < CODEPAGE_COUNT; ++page) {
        DESCRIPTOR_DATA* d = connect(nullptr, page);
        write_to_buffer(d, all.c_str(), int(all.size()));
        const std::string expected = convert_output_text(codepage_table[page], all);
        EXPECT_EQ(pending(d), expected) << codepage_table[page].name;
    }
}

TEST_F(OutputTest, ConvertedLengthDecidesTheGrowth)
{
    // 1000 "я" are 2000 bytes on a page that doubles 255: the buffer grows.
    DESCRIPTOR_DATA* jmc = connect(nullptr, JMC);
    write_to_buffer(jmc, std::string(1000, '\xFF').c_str(), 1000);
    EXPECT_EQ(jmc->output_length, 2000);
    EXPECT_EQ(jmc->output_size, 4000);
    EXPECT_EQ(pending(jmc), std::string(2000, '\xFF'));

    DESCRIPTOR_DATA* utf8 = connect(nullptr, UTF8);
    // Each "а" takes two bytes in UTF-8, so 1500 characters become 3000 bytes, beyond the starting
    // size of 2000. A growth based on the length before conversion would stay at 2000 and
    // overflow.
    write_to_buffer(utf8, std::string(1500, '\xE0').c_str(), 0); // "а"
    EXPECT_EQ(utf8->output_length, 3000);
    EXPECT_EQ(utf8->output_size, 4000);
}

// ---------------------------------------------------------------------------
// Sending

TEST_F(OutputTest, ProcessOutputAddsPromptPagerAndEditorLines)
{
    String edited;
    // What is added behind the pending text depends on the state: a shutdown adds nothing, a
    // waiting pager its line in place of the prompt, and an open editor "> ". Otherwise, when a
    // prompt is wanted, a line break comes first unless the compact option is set, so "x" becomes
    // "x\r\nP> "; the break comes even without the prompt option. The pager line also goes out
    // with nothing pending.
    struct Case {
        const char* name;
        const char* pending;
        bool with_prompt;
        uint64_t config;
        bool pager, editor, shutdown;
        std::string sent;
    } const cases[] = {
        {"nothing pending", "", true, CONFIG_PROMPT, false, false, false, ""},
        {"prompt", "x", true, CONFIG_PROMPT, false, false, false, "x\r\nP> "},
        {"compact", "x", true, CONFIG_PROMPT | CONFIG_COMPACT, false, false, false, "xP> "},
        {"no prompt option", "x", true, 0, false, false, false, "x\r\n"},
        {"no prompt wanted", "x", false, CONFIG_PROMPT, false, false, false, "x"},
        {"pager", "x", true, CONFIG_PROMPT, true, false, false, "x" + PAGER_LINE},
        {"pager alone", "", false, CONFIG_PROMPT, true, false, false, PAGER_LINE},
        {"editor", "", true, CONFIG_PROMPT, false, true, false, "> "},
        {"editor, linefeed", "x", true, CONFIG_LINEFEED, false, true, false, "x> \r\n"},
        {"shutdown", "x", true, CONFIG_PROMPT, true, false, true, "x"},
        {"shutdown, nothing", "", true, CONFIG_PROMPT, false, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputPlayer p;
        p.pc.config = c.config;
        p.pc.prompt = "P> ";
        DESCRIPTOR_DATA* d = connect(&p.ch);
        write_to_buffer(d, c.pending, 0);
        if (c.pager) {
            // pager_point marks where the next page starts within pager_text, so a waiting pager
            // needs both.
            d->pager_text = dup_string("more");
            d->pager_point = d->pager_text;
        }
        if (c.editor)
            d->editor_text = &edited;
        mud_state = c.shutdown ? MUD_SHUTDOWN : 0;
        EXPECT_TRUE(process_output(d, c.with_prompt));
        EXPECT_EQ(sent(d), c.sent);
        EXPECT_EQ(d->output_length, 0);
        mud_state = 0;
        p.ch.desc = nullptr;
        d->character = nullptr;
    }
}

TEST_F(OutputTest, AMultipleOf512GetsATrailingBlank)
{
    // The lengths around 512 show that the blank comes only for exact multiples: 512 and 1024
    // bytes go out as 513 and 1025, while 511 and 513 stay unchanged.
    for (int length : {511, 512, 513, 1024}) {
        DESCRIPTOR_DATA* d = connect();
        write_to_buffer(d, std::string(size_t(length), 'z').c_str(), length);
        EXPECT_TRUE(process_output(d, false));
        std::string expected(size_t(length), 'z');
        if (length % 512 == 0)
            expected += ' ';
        EXPECT_EQ(sent(d), expected) << length;
    }
}

TEST_F(OutputTest, UnsentOutputStaysPendingInOrder)
{
    DESCRIPTOR_DATA* d = connect();
    auto& socket = sockets.socket(d->socket);

    write_to_buffer(d, "abcdefgh", 0);
    // The socket takes three bytes, so "defgh" has to become the front of the buffer and wait.
    socket.send_room = 3; // a short write
    EXPECT_TRUE(process_output(d, false));
    EXPECT_EQ(sent(d), "abc");
    EXPECT_EQ(pending(d), "defgh");

    // A socket that takes nothing is no failure: process_output still returns true and keeps the
    // text for the next attempt.
    socket.send_room = 0; // EAGAIN
    EXPECT_TRUE(process_output(d, false));
    EXPECT_EQ(sent(d), "");
    EXPECT_EQ(pending(d), "defgh");

    write_to_buffer(d, "ij", 0);
    socket.send_room = SIZE_MAX;
    EXPECT_TRUE(process_output(d, false));
    EXPECT_EQ(sent(d), "defghij");
    EXPECT_EQ(d->output_length, 0);
}

TEST_F(OutputTest, ASendErrorClosesAndDropsThePendingOutput)
{
    DESCRIPTOR_DATA* d = connect();
    write_to_buffer(d, "lost", 0);
    // Unlike a full socket, a real error makes process_output return false and empties the buffer,
    // so the text is not tried again.
    sockets.socket(d->socket).send_error = EPIPE;
    EXPECT_FALSE(process_output(d, false));
    EXPECT_EQ(d->output_length, 0);
}

TEST_F(OutputTest, AClientThatNeverReadsIsCutNotGrownForEver)
{
    DESCRIPTOR_DATA* d = connect();
    sockets.socket(d->socket).send_room = 0;
    const std::string piece(1000, 'n');
    // Nothing ever leaves, so the pieces pile up as in the growth test: the 32nd no longer fits,
    // the text is cut to 2000 bytes and the notice, and filling starts again from there. The size
    // therefore stays at 32000 however long the client is silent.
    for (int i = 0; i < 100; ++i) {
        write_to_buffer(d, piece.c_str(), 1000);
        ASSERT_TRUE(process_output(d, false));
    }
    EXPECT_EQ(d->output_size, 32000);
    EXPECT_LT(d->output_length, 32000);
    EXPECT_NE(pending(d).find(NOTICE), std::string::npos);
    EXPECT_EQ(pending(d).compare(0, 2000, std::string(2000, 'n')), 0);
}

TEST_F(OutputTest, SocketlessConnectionsKeepTheirOutput)
{
    DESCRIPTOR_DATA* d = connect();
    // Without a socket, output is no error: the text stays in the buffer, raw text is added behind
    // it, and the direct write succeeds with a count of 0, set from the -1 it started with.
    d->socket = -1;
    write_to_buffer(d, "kept", 0);
    EXPECT_TRUE(process_output(d, true));
    send_to_socket(d, "+raw");
    EXPECT_EQ(pending(d), "kept+raw");
    int count = -1;
    EXPECT_TRUE(Write_to_descriptor(d, "x", 1, &count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(sockets.sizes.empty());
}

TEST_F(OutputTest, SendToSocketSendsRawTextBehindWhatIsPending)
{
    DESCRIPTOR_DATA* d = connect(nullptr, KOI8);
    auto& socket = sockets.socket(d->socket);

    // The connection uses KOI8, where "я" would be another byte; that it arrives unchanged shows
    // that raw text skips the code page.
    send_to_socket(d, "я\xFF"); // no conversion
    EXPECT_EQ(sent(d), "я\xFF");
    EXPECT_EQ(d->output_length, 0);

    write_to_buffer(d, "abc", 0);
    // With "abc" waiting, the raw text joins the buffer behind it and is not sent at once, which
    // keeps the order the reader sees.
    send_to_socket(d, "def");
    EXPECT_EQ(sent(d), ""); // it does not overtake
    EXPECT_TRUE(process_output(d, false));
    EXPECT_EQ(sent(d), "abcdef");

    // When the buffer is empty the send is tried directly, and the part that the socket refuses,
    // "llo", becomes pending.
    socket.send_room = 2;
    send_to_socket(d, "hello");
    EXPECT_EQ(sent(d), "he");
    EXPECT_EQ(pending(d), "llo");
    socket.send_room = SIZE_MAX;
    EXPECT_TRUE(process_output(d, false));
    EXPECT_EQ(sent(d), "llo");
}

TEST_F(OutputTest, WriteToDescriptorChunksWithoutSplittingEscapes)
{
    // A chunk is at most 4096 bytes. The last nine bytes of a full chunk, 4087 to 4095, are
    // searched from the back for an escape, and the cut is moved in front of it, so a colour
    // sequence is not torn apart. With an escape at 4090 the chunks are 4090 and 910; one at 4086
    // is too far back to matter.
    struct Case {
        int length;
        std::vector<int> escapes;
        std::vector<size_t> chunks;
    } const cases[] = {
        {5000, {}, {4096, 904}},
        {5000, {4086}, {4096, 904}}, // before the searched bytes
        {5000, {4087}, {4087, 913}},
        {5000, {4090}, {4090, 910}},
        {5000, {4095}, {4095, 905}},
        {5000, {4088, 4093}, {4093, 907}}, // searched from the back
        {4095, {4094}, {4095}},           // fits: not shortened
        {4096, {4095}, {4095, 1}},
        {9000, {}, {4096, 4096, 808}},
    };
    for (const Case& c : cases) {
        DESCRIPTOR_DATA* d = connect();
        std::string text(size_t(c.length), 'c');
        for (int at : c.escapes)
            text[size_t(at)] = '\x1b';
        sockets.sizes.clear();
        int count = 0;
        EXPECT_TRUE(Write_to_descriptor(d, text.data(), c.length, &count));
        EXPECT_EQ(count, c.length);
        EXPECT_EQ(sockets.sizes, c.chunks) << c.length << " " << (c.escapes.empty() ? -1 : c.escapes[0]);
        EXPECT_EQ(sent(d), text);
    }

    DESCRIPTOR_DATA* d = connect();
    sockets.socket(d->socket).send_error = ECONNRESET;
    int count = -1;
    EXPECT_FALSE(Write_to_descriptor(d, "x", 1, &count));
    EXPECT_EQ(count, 0);
}

// ---------------------------------------------------------------------------
// The repeat collapser

TEST_F(OutputTest, CollapserCountsIdenticalLines)
{
    // Lines are counted across writes: two in the first and three in the second write give "[5
    // раз]". A bare newline comes out as "\r\n", and text without one is passed on when collapsing
    // ends.
    struct Case {
        std::vector<const char*> writes;
        std::string expected;
    } const cases[] = {
        {{"line\r\n", "line\r\n", "line\r\n"}, "[3 раза] line\r\n"},
        {{"line\r\nline\r\n", "line\r\nline\r\nline\r\n"}, "[5 раз] line\r\n"},
        {{"a\nbb\nbb\n"}, "a\r\n[2 раза] bb\r\n"},
        {{"\r\n", "\r\n", "\r\n"}, "\r\n\r\n\r\n"}, // empty lines stay
        {{"x\r\n", "x\r\n", "x\r\n"}, "x\r\nx\r\nx\r\n"}, // so do one-character lines
        {{"abc\r\n", "ab\r\n", "abcd\r\n"}, "abc\r\nab\r\nabcd\r\n"},
        {{"one\r\n", "one\r\n", "unfinished"}, "[2 раза] one\r\nunfinished"},
        {{"one\r\n", "on"}, "one\r\non"},
        {{"same\r\n"}, "same\r\n"},
    };
    for (const Case& c : cases) {
        OutputPlayer p;
        DESCRIPTOR_DATA* d = connect(&p.ch);
        // begin_repeat_collapse is given no connection; it works on the list, so the connection
        // has to be on it first.
        descriptor_list = d;
        begin_repeat_collapse();
        for (const char* text : c.writes)
            write_to_char(text, &p.ch);
        end_repeat_collapse();
        EXPECT_EQ(pending(d), c.expected) << c.writes[0];
        // After the end no line may be left stored, or the next collapse would start with old
        // text.
        EXPECT_EQ(d->collapser.line, nullptr);
        p.ch.desc = nullptr;
        d->character = nullptr;
    }

    // Off (the default) the text goes straight to the buffer.
    OutputPlayer p;
    DESCRIPTOR_DATA* d = connect(&p.ch);
    write_to_char("r\r\nr\r\n", &p.ch);
    EXPECT_EQ(pending(d), "r\r\nr\r\n");
}

TEST_F(OutputTest, CollapserCountFormats)
{
    struct Case {
        // The Russian noun follows the number: 21 takes "раз", 22 "раза", but 12 "раз" again, and
        // pieces have three forms, "штука", "штуки" and "штук". The numbered form pads to two
        // digits, and in the pieces form a single line gets no prefix at all.
        void (*set)();
        int count;
        std::string prefix;
    } const cases[] = {
        {set_collapse_formats_default, 21, "[21 раз] "},
        {set_collapse_formats_default, 22, "[22 раза] "},
        {set_collapse_formats_default, 12, "[12 раз] "},
        {set_collapse_formats_numbered, 3, "( 3) "},
        {set_collapse_formats_numbered, 12, "(12) "},
        {set_collapse_formats_pieces, 1, ""},
        {set_collapse_formats_pieces, 3, "3 штуки: "},
        {set_collapse_formats_pieces, 5, "5 штук: "},
        {set_collapse_formats_pieces, 21, "21 штука: "},
    };
    for (const Case& c : cases) {
        OutputPlayer p;
        DESCRIPTOR_DATA* d = connect(&p.ch);
        descriptor_list = d;
        begin_repeat_collapse();
        c.set();
        for (int i = 0; i < c.count; ++i)
            write_to_char("a sword\r\n", &p.ch);
        end_repeat_collapse();
        EXPECT_EQ(pending(d), c.prefix + "a sword\r\n") << c.count;
        p.ch.desc = nullptr;
        d->character = nullptr;
    }
    // Ending restored the default formats.
    OutputPlayer p;
    DESCRIPTOR_DATA* d = connect(&p.ch);
    descriptor_list = d;
    // The pieces format is chosen while collapsing is off; ending must still reset it, which the
    // default prefix of the next run proves.
    set_collapse_formats_pieces();
    end_repeat_collapse();
    begin_repeat_collapse();
    write_to_char("xy\r\nxy\r\n", &p.ch);
    end_repeat_collapse();
    EXPECT_EQ(pending(d), "[2 раза] xy\r\n");
}

TEST(CollapseString, CountsOnlyWhenShorterThanTheRepetition)
{
    // A run is replaced only when the counted form is no longer than the lines: three times
    // "abc\r\n" are 15 bytes against a prefix of 9 and one line of 5. The live collapser above
    // uses another rule: it counts "xy" twice, although 8 bytes are fewer than 9 + 4.
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"abc\nabc\nabc\n", "[3 раза] abc\r\n"},  // 15 >= 9 + 5
        {"ab\r\nab\r\nab\r\n", "ab\r\nab\r\nab\r\n"}, // 12 < 9 + 4
        {"\n\n\n", "\r\n\r\n\r\n"},
        {"x\ny\ny\ny\ny\ny\nz", "x\r\n[5 раз] y\r\nz"},
        {"", ""},
    };
    for (const Case& c : cases) {
        String text(c.text);
        collapse_repeated_lines(text);
        EXPECT_STREQ(text.c_str(), c.expected) << c.text;
    }
}

// ---------------------------------------------------------------------------
// The pager

TEST_F(OutputTest, PagerShowsPagesOfThePlayersLength)
{
    OutputPlayer p;
    p.pc.lines = 2;
    DESCRIPTOR_DATA* d = connect(&p.ch);
    // The first page of two lines goes to the buffer at once. The rest waits in pager_text, and
    // each show_page call adds one more page until nothing is left.
    write_paged_to_char("l1\r\nl2\r\nl3\r\n{Rl4{x\r\nl5\r\n", &p.ch);
    EXPECT_EQ(pending(d), "l1\r\nl2\r\n");
    ASSERT_NE(d->pager_text, nullptr);
    EXPECT_TRUE(process_output(d, true));
    EXPECT_EQ(sent(d), "l1\r\nl2\r\n" + PAGER_LINE);

    show_page(d, " \r\n"); // blanks are no word
    EXPECT_EQ(pending(d), "l3\r\nl4\r\n"); // converted for the reader: no colour
    ASSERT_NE(d->pager_text, nullptr);
    d->output_length = 0;
    show_page(d, "");
    EXPECT_EQ(pending(d), "l5\r\n");
    EXPECT_EQ(d->pager_text, nullptr); // nothing left

    d->output_length = 0;
    write_paged_to_char("a\r\nb\r\nc\r\n", &p.ch);
    // Discards the page just shown, so that the empty buffer after "q" proves that no further page
    // was written.
    d->output_length = 0;
    show_page(d, "q"); // a word ends paging
    EXPECT_EQ(pending(d), "");
    EXPECT_EQ(d->pager_text, nullptr);

    // Only white space after a page ends paging too.
    write_paged_to_char("a\r\nb\r\n  \r\n", &p.ch);
    EXPECT_EQ(d->pager_text, nullptr);
}

TEST_F(OutputTest, PageLengthDefaultsTo1000Lines)
{
    std::string text;
    for (int i = 0; i < 1200; ++i)
        text += "line\r\n";
    OutputPlayer zero;
    zero.pc.lines = 0;
    CHAR_DATA mobile;
    // Both readers lack a page length, one by a 0 and the other by having no player data. At six
    // bytes a line, 1000 lines are 6000 bytes, and the other 200 lines come with the second page.
    for (CHAR_DATA* ch : {&zero.ch, &mobile}) {
        DESCRIPTOR_DATA* d = connect(ch);
        write_paged_to_char(text.c_str(), ch);
        EXPECT_EQ(d->output_length, 1000 * 6);
        EXPECT_NE(d->pager_text, nullptr);
        d->output_length = 0;
        show_page(d, "");
        EXPECT_EQ(d->output_length, 200 * 6);
        EXPECT_EQ(d->pager_text, nullptr);
        ch->desc = nullptr;
        d->character = nullptr;
    }
}

TEST_F(OutputTest, PagerCutsAPageAbove18000Characters)
{
    OutputPlayer p;
    DESCRIPTOR_DATA* d = connect(&p.ch);
    // A single line without a break fills more than the 18000 characters one page may hold. The
    // page is cut and gets the notice, and the remaining text, "next" included, is discarded, so
    // there is no second page.
    std::string text(20000, 'w');
    text += "\r\nnext\r\n";
    write_paged_to_char(text.c_str(), &p.ch);
    EXPECT_EQ(pending(d), std::string(18000, 'w') + NOTICE);
    EXPECT_EQ(d->pager_text, nullptr);
}

// ---------------------------------------------------------------------------
// The prompt

TEST_F(OutputTest, PromptCodes)
{
    // Text in parentheses behind %B, %S or %W replaces the built-in label when the state holds and
    // vanishes with its parentheses when it does not. Inner pairs are matched, so "%B((a)b)c" in a
    // fight gives "(a)b" and then "c"; an unclosed one runs to the end. A lone "%" at the end is
    // dropped.
    struct Case {
        const char* prompt;
        std::string expected;
        bool fighting = false;
        int level = 10;
    } const cases[] = {
        {"", "<25hp 90m 80mv> pre"},
        {"%h/%H %m/%M %v/%V%%", "25/30 90/100 80/110%"},
        {"a%cb", "a\r\nb"},
        {"%B|%S|%W", "||"},
        {"%B|%S|%W", "(БОЙ)||", true},
        {"%B(*)%S(dazed)%W(ride)!", "!"},
        {"%B(*)%S(dazed)%W(ride)!", "*!", true},
        {"%B((a)b)c", "(a)bc", true},
        {"%B(open", "open", true},
        {"[%r%e%E%x%g%A%P%f%b%l]", "[ 00---]"}, // nowhere, no opponent
        {"%d", "", false, 101},
        {"100%", "100"},
        {"{R%h{x", "25"}, // markup removed for a reader without colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        OutputPlayer p;
        CHAR_DATA foe;
        p.ch.hit = 25, p.ch.max_hit = 30;
        p.ch.mana = 90, p.ch.max_mana = 100;
        p.ch.move = 80, p.ch.max_move = 110;
        p.ch.level = c.level;
        p.ch.fighting = c.fighting ? &foe : nullptr;
        p.pc.prompt = c.prompt;
        p.pc.prompt_prefix = "pre";
        DESCRIPTOR_DATA* d = connect(&p.ch);
        build_prompt(&p.ch);
        EXPECT_EQ(pending(d), c.expected);
        p.ch.desc = nullptr;
        d->character = nullptr;
    }
}

TEST_F(OutputTest, PromptFormsAndTheirSurroundings)
{
    OutputPlayer p;
    DESCRIPTOR_DATA* d = connect(&p.ch);
    p.pc.prompt = "N%h ";
    p.pc.battle_prompt = "B%h ";
    auto prompt = [&] {
        d->output_length = 0;
        build_prompt(&p.ch);
        return pending(d);
    };
    EXPECT_EQ(prompt(), "N20 ");
    // The battle prompt is chosen by the fighting position; no opponent is set here. An empty
    // battle prompt falls back to the ordinary one.
    p.ch.position = POS_FIGHTING;
    EXPECT_EQ(prompt(), "B20 ");
    p.pc.battle_prompt = "";
    EXPECT_EQ(prompt(), "N20 ");
    p.ch.position = POS_STANDING;

    p.pc.config = CONFIG_LINEFEED;
    // after_prompt comes behind the prompt's line break; its colour code is removed as in other
    // text for a reader without colour.
    p.pc.after_prompt = "{Rafter";
    EXPECT_EQ(prompt(), "N20 \r\nafter");
    // COMM_AFK replaces the whole prompt, together with the line break and after_prompt, which are
    // both still set here.
    p.ch.comm = COMM_AFK; // only the AFK form
    EXPECT_EQ(prompt(), "<AFK> ");
    p.ch.act = PLR_COLOUR;
    EXPECT_EQ(prompt(), ESC + "[1;36m<AFK>" + ESC + "[0;37m ");
    p.ch.comm = 0;
    p.pc.after_prompt = "";
    p.pc.config = 0;
    p.pc.prompt = "";
    EXPECT_EQ(prompt(), ESC + "[1;36m<" + ESC + "[1;35m20" + ESC + "[0;37mhp " + ESC + "[1;36m100" + ESC
                            + "[0;37mm " + ESC + "[1;37m100" + ESC + "[0;37mmv" + ESC + "[1;36m>" + ESC
                            + "[0;37m ");

    // The time for immortals.
    p.ch.level = LEVEL_IMMORTAL;
    p.pc.prompt = "%d";
    // The value is the current time, so only its shape can be compared; seconds from 60 are let
    // through, which covers a leap second.
    EXPECT_TRUE(std::regex_match(prompt(), std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"))) << pending(d);
}

TEST_F(OutputTest, APromptExpandingBeyondItsBufferStopsThere)
{
    OutputPlayer p;
    p.pc.config = CONFIG_LINEFEED;
    p.ch.max_hit = 1000000;
    std::string form;
    // Seven digits for each of 2000 codes would be 14000 characters, far above the 4608 that the
    // check below allows. The expansion stops early, but the line break still ends the prompt.
    for (int i = 0; i < 2000; ++i)
        form += "%H";
    p.pc.prompt = form.c_str();
    DESCRIPTOR_DATA* d = connect(&p.ch);
    build_prompt(&p.ch);
    const std::string shown = pending(d);
    EXPECT_GT(shown.size(), 4000u);
    EXPECT_LT(shown.size(), 4608u);
    EXPECT_EQ(shown.compare(0, 14, "10000001000000"), 0);
    EXPECT_EQ(shown.substr(shown.size() - 2), "\r\n");
}

// ---------------------------------------------------------------------------
// The prompt's view of the world: Ivan in the square (north the temple, east
// the market), reading Russian, without colour unless a case turns it on.

struct PromptScene {
    // w must stay the first member: forms, ivan and wolf are initialised from it in the order of
    // declaration, and it is destroyed last.
    TinyWorld w;
    FormPrototypes forms{w};
    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    CLIMATE_DATA* sky = new CLIMATE_DATA;
    int observation = skill_number("observation");

    PromptScene()
    {
        w.city->climate = sky; // the area deletes it
        sky->has_weather = true;
        sky->time_zone = 2;
        sky->sunlight = SUN_RISE;
        sky->sky = 1;
        sky->temperature = 10;
    }
    void add_affect(CHAR_DATA* ch, const char* skill, int duration, int modifier = 0)
    {
        AFFECT af;
        af.type = skill_number(skill);
        af.duration = duration;
        af.modifier = modifier;
        ch->affected.push(af);
    }
};

class PromptWorldTest : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        saved_hour_ = weather_info.hour;
        weather_info.hour = 4;
        // Only these rows have labels and prompt bits, whatever the table
        // gives the others.
        for (SKILL_ENTRY& row : skill_table) {
            row.short_name = row.rus_short_name = "";
            row.prompt_bits = 0;
        }
        for (const char* skill : {"armor", "fancy"})
            skill_table[skill_number(skill)].prompt_bits = PROMPT_AFFECTS;
        for (const char* skill : {"sanctuary", "bless"})
            skill_table[skill_number(skill)].prompt_bits = PROMPT_FADING;
        const struct {
            const char* skill;
            const char* english;
            const char* russian;
        } labels[] = {{"armor", "armor", "броня"}, {"fancy", "fancy", "fancy"}, {"sanctuary", "sanc", "sanc"},
                      {"bless", "bless", "bless"}, {"dust devil", "dust", "dust"}};
        // "dust devil" gets a label here but no prompt bit above, and the case with a duration of
        // 0 depends on that.
        for (const auto& label : labels) {
            skill_table[skill_number(label.skill)].short_name = label.english;
            skill_table[skill_number(label.skill)].rus_short_name = label.russian;
        }
    }
    void TearDown() override
    {
        // mansion_area can point into a scene that is gone by now, so it must not outlast the
        // test.
        mansion_area = nullptr;
        random_set_override(0);
        weather_info.hour = saved_hour_;
        OutputTest::TearDown();
    }

    std::string prompt(CHAR_DATA* ch, const char* form)
    {
        ch->pcdata->prompt = form;
        DESCRIPTOR_DATA* d = connect(ch);
        build_prompt(ch);
        // The links are cut before returning because the scene ends with its case, while the
        // connection lives on until TearDown.
        ch->desc = nullptr;
        d->character = nullptr;
        return pending(d);
    }

private:
    int saved_hour_ = 0;
    // Constructed with the fixture, so before SetUp changes the table.
    SkillTableSnapshot snapshot_;
};

const std::string GREY = ESC + "[1;30m";
const std::string WHITE = ESC + "[0;37m";

TEST_F(PromptWorldTest, WorldCodesForOneCharacter)
{
    SkillTableSnapshot skills;
    struct Case {
        const char* name;
        const char* prompt;
        // An empty function, given as nullptr in the table, means that the scene is used as built.
        std::function<void(PromptScene&)> setup;
        std::string expected;
    };
    auto closed_north = [](PromptScene& s) { s.w.square->exit[0]->exit_info = EX_ISDOOR | EX_CLOSED; };
    auto fight_wolf = [](PromptScene& s) {
        s.ivan->fighting = s.wolf;
        s.ivan->position = POS_FIGHTING;
    };
    // Sets up a sure success: every entry in the levels of the skill is 1, the skill is learned to
    // 100, and the random override of 1 lets the roll succeed. A later case sets the override to
    // 100 after this, and the roll fails.
    auto size_up = [fight_wolf](PromptScene& s) {
        fight_wolf(s);
        for (int& level : skill_table[s.observation].levels)
            level = 1;
        s.ivan->pcdata->learned[s.observation] = 100;
        random_set_override(1);
    };
    const Case cases[] = {
        // Hit points and the ordinary values.
        {"points", "%h/%H", [](PromptScene& s) { s.ivan->hit = 7; }, "7/20"},
        {"money", "%g %s %a %x %Q",
         [](PromptScene& s) {
             s.ivan->gold = 12, s.ivan->silver = 34, s.ivan->alignment = -350, s.ivan->exp = 1500;
             s.ivan->pcdata->quest_points = 9;
         },
         "12 34 -350 1500 9"},
        // The room, the area and the sector.
        {"room", "%r", nullptr, "Площадь"},
        {"room in the dark", "%r", [](PromptScene& s) { s.w.square->room_flags |= ROOM_DARK; }, "темнота"},
        {"room while blind", "%r|%e", [](PromptScene& s) { s.ivan->affected_by |= AFF_BLIND; }, "темнота|"},
        {"immortal codes for a mortal", "[%R%z%Z%d]", nullptr, "[]"},
        {"immortal codes", "%R|%z|%Z",
         [](PromptScene& s) {
             s.ivan->level = LEVEL_IMMORTAL;
             s.w.square->room_flags = ROOM_DARK | ROOM_INDOORS | ROOM_SAFE;
             s.ivan->affected_by |= AFF_DARK_VISION;
         },
         "3002|Midgaard|K"},
        {"no room flags", "%Z", [](PromptScene& s) { s.ivan->level = LEVEL_IMMORTAL; }, "0"},
        {"sector", "%-|%_", nullptr, "город|город"},
        {"sector in English", "%-", [](PromptScene& s) { s.ivan->pcdata->config &= ~CONFIG_RUSCMD; }, "city"},
        {"sector indoors", "%-",
         [](PromptScene& s) {
             s.ivan->put_in_room(s.w.temple, false);
             s.w.temple->room_flags |= ROOM_INDOORS;
         },
         "[внутри]"},
        {"coloured sector", "%_", [](PromptScene& s) { s.ivan->act |= PLR_COLOUR; }, WHITE + "город" + WHITE},
        {"coloured sector indoors", "%_",
         [](PromptScene& s) {
             s.ivan->act |= PLR_COLOUR;
             s.w.square->room_flags |= ROOM_INDOORS;
         },
         "[" + WHITE + "город]"},
        // Exits.
        {"open exits", "%e|%E", nullptr, "NE|NE"},
        {"closed door", "%e|%E", closed_north, "nE|NE"},
        {"closed door in grey", "%E",
         [closed_north](PromptScene& s) {
             // "%e" marks a closed door with a small letter, while "%E" writes it as a capital
             // and, for a reader with colour, sets it in grey.
             closed_north(s);
             s.ivan->act |= PLR_COLOUR;
         },
         GREY + "NE"},
        {"closed door and a blind reader", "%e",
         [closed_north](PromptScene& s) {
             closed_north(s);
             s.ivan->affected_by |= AFF_BLIND;
             // With CONFIG_HOLYLIGHT the blind reader still gets the open exit, but the closed
             // door is left out; without it, the earlier blind case shows no exits at all.
             s.ivan->pcdata->config |= CONFIG_HOLYLIGHT;
         },
         "E"},
        {"Russian exit letters", "%e|%E",
         [closed_north](PromptScene& s) {
             closed_north(s);
             s.ivan->pcdata->config |= CONFIG_RUSEXITLANG;
         },
         "сВ|СВ"},
        {"room it may not see", "%e", [](PromptScene& s) { s.w.temple->room_flags |= ROOM_GODS_ONLY; }, "E"},
        {"shadow cloud", "%e",
         [](PromptScene& s) {
             // The cloud is a variable of the area that holds Maria as its value; the loop below
             // clears the variables before the world goes.
             s.ivan->in_room->area->vars.SetWithExpiry("shadow_cloud", -1, ScriptValue(s.w.maria));
         },
         ""},
        {"exit into the homes", "%e",
         [](PromptScene& s) {
             s.ivan->put_in_room(s.w.market, false);
             // Taking the forest as the mansion area makes the exit east of the market lead into
             // it: the letter turns cyan, and with CONFIG_IGNOREMANSIONS in the next case it
             // disappears.
             mansion_area = s.w.forest;
             s.ivan->act |= PLR_COLOUR;
         },
         ESC + "[0;36mEW"},
        {"homes hidden", "%e",
         [](PromptScene& s) {
             s.ivan->put_in_room(s.w.market, false);
             mansion_area = s.w.forest;
             s.ivan->pcdata->config |= CONFIG_IGNOREMANSIONS;
         },
         "W"},
        // Time of day and sky: local hour 4 + 2.
        {"hour", "%T|%t", nullptr, "6|06"},
        {"hour in colour", "%t", [](PromptScene& s) { s.ivan->act |= PLR_COLOUR; },
         ESC + "[1;36m06" + WHITE},
        {"clear sky at sunrise", "%o|%O", nullptr, "o|ясно восход"},
        {"clear night", "%o|%O", [](PromptScene& s) { s.sky->sunlight = SUN_DARK; }, "(|ясно ночь"},
        {"cloudy day", "%o|%O",
         [](PromptScene& s) {
             s.sky->sky = 2;
             s.sky->sunlight = SUN_LIGHT;
         },
         "@|облачно день"},
        {"rain", "%o|%O", [](PromptScene& s) { s.sky->sky = 3; }, ":|дождь восход"},
        {"snow", "%o|%O",
         [](PromptScene& s) {
             s.sky->sky = 3;
             // The same sky value 3 is rain at 10 degrees and snow at 0; likewise 4 is a storm at
             // 10 and a blizzard at -5. The temperature decides.
             s.sky->temperature = 0;
             s.sky->sunlight = SUN_SET;
         },
         "*|снег закат"},
        {"storm", "%o|%O", [](PromptScene& s) { s.sky->sky = 4; }, "%|гроза восход"},
        {"blizzard", "%o|%O",
         [](PromptScene& s) {
             s.sky->sky = 4;
             s.sky->temperature = -5;
         },
         "$|пурга восход"},
        {"blizzard in colour", "%o",
         [](PromptScene& s) {
             s.sky->sky = 4;
             s.sky->temperature = -5;
             s.ivan->act |= PLR_COLOUR;
         },
         ESC + "[1;36m$" + WHITE},
        {"before the first update", "%O|%t",
         [](PromptScene& s) {
             s.sky->sky = 0;
             s.sky->sunlight = SUN_UNKNOWN;
         },
         "не видно|06"},
        {"sky indoors", "%o|%O", [](PromptScene& s) { s.w.square->room_flags |= ROOM_INDOORS; }, "?|нет"},
        {"area without weather", "%o|%O", [](PromptScene& s) { s.sky->has_weather = false; }, "?|нет"},
        // Affects.
        {"affects", "[%A][%F]",
         [](PromptScene& s) {
             s.add_affect(s.ivan, "armor", 1000);
             s.add_affect(s.ivan, "armor", 1000); // one group, one name
             // 300 counts as fading, while 401 and -1 do not. The last affect, "dust devil" with
             // duration 0, is listed with the fading ones although the fixture gives its skill no
             // prompt bit.
             s.add_affect(s.ivan, "sanctuary", 300);
             s.add_affect(s.ivan, "fancy", 50);
             // The name appears once for both affects, and the 3 of the second follows the colon.
             // An affect with no modifier, as in a case further down, ends in the bare colon.
             s.add_affect(s.ivan, "fancy", 50, 3);
             s.add_affect(s.ivan, "bless", 401);   // fades later
             s.add_affect(s.ivan, "bless", -1);    // never fades
             s.add_affect(s.ivan, "dust devil", 0);
         },
         "[броня fancy:3][sanc dust]"},
        {"affects in English", "%A",
         [](PromptScene& s) {
             s.ivan->pcdata->config &= ~CONFIG_RUSCMD;
             s.add_affect(s.ivan, "armor", 10);
         },
         "armor"},
        {"fancy last in the list", "%A", [](PromptScene& s) { s.add_affect(s.ivan, "fancy", 50); }, "fancy:"},
        // The opponent.
        {"not fighting", "%P|%f|%b|%B", nullptr, "---|||"},
        {"opponent's health", "%P|%f|%B",
         [fight_wolf](PromptScene& s) {
             fight_wolf(s);
             // 50 of 200 is 25 percent, padded to three places; in the next case -10 hit points
             // are shown as 1 and not as a negative share.
             s.wolf->hit = 50, s.wolf->max_hit = 200;
         },
         " 25|волчица|(БОЙ)"},
        {"opponent nearly dead", "%P",
         [fight_wolf](PromptScene& s) {
             fight_wolf(s);
             s.wolf->hit = -10;
         },
         "  1"},
        {"opponent unseen", "%P|%f",
         [fight_wolf](PromptScene& s) {
             fight_wolf(s);
             // Sight comes first: an opponent that cannot be seen shows neither its health nor its
             // name.
             s.wolf->affected_by |= AFF_INVISIBLE;
         },
         "---|кто-то"},
        {"opponent hiding its wounds", "%P",
         [fight_wolf](PromptScene& s) {
             fight_wolf(s);
             s.add_affect(s.wolf, "false wounds", 100);
         },
         "---"},
        {"opponent sized up", "%b",
         [size_up](PromptScene& s) {
             size_up(s);
             s.wolf->affected_by |= 0x1 | 0x1000 | 0x20000000 | 0x200000 | 0x100000000 | 0x8000000000000;
             s.add_affect(s.wolf, "freezing", 100);
         },
         "ОЯМУЗК"},
        {"sleeping opponent sized up in English", "%b",
         [size_up](PromptScene& s) {
             size_up(s);
             s.ivan->pcdata->config &= ~CONFIG_RUSCMD;
             s.wolf->position = POS_SLEEPING;
             s.wolf->affected_by |= 0x800000 | 0x1000000 | 0x20000000 | 0x100000000;
             s.add_affect(s.wolf, "petrifaction", 100);
         },
         "DWP"},
        {"opponent masking its affects", "%b",
         [size_up](PromptScene& s) {
             size_up(s);
             s.wolf->affected_by |= 0x1;
             // The bit is really set, and the question marks show that the false affects cover it.
             s.add_affect(s.wolf, "false affects", 100);
         },
         "???"},
        {"the roll fails", "%b",
         [size_up](PromptScene& s) {
             size_up(s);
             s.wolf->affected_by |= 0x1;
             random_set_override(100);
         },
         ""},
        // Form, daze and riding.
        {"form", "%l|%l", [](PromptScene& s) { s.forms.put_in_form(s.ivan, 42); }, "волк|волк"},
        {"form in English", "%l", [](PromptScene& s) {
             s.forms.put_in_form(s.ivan, 42);
             s.ivan->pcdata->config &= ~CONFIG_RUSCMD;
         }, "wolf"},
        {"own body", "(%l)", nullptr, "()"},
        {"dazed", "%S|%S(ой)", [](PromptScene& s) { s.ivan->daze = 3; }, "(ШОК)|ой"},
        {"mounted", "%W|%W(верхом)", [](PromptScene& s) { s.ivan->mount = s.wolf; }, "(M)|верхом"},
        {"ridden", "%W", [](PromptScene& s) { s.ivan->rider = s.w.maria; }, "(M)"},
        {"neither", "%S%W", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PromptScene scene;
        if (c.setup)
            c.setup(scene);
        const std::string shown = prompt(scene.ivan, c.prompt);
        // The setups tie these pointers on Ivan's side only and change globals with them, so all
        // of this is undone before the scene is destroyed and the next case starts.
        scene.ivan->fighting = nullptr;
        scene.ivan->mount = scene.ivan->rider = nullptr;
        random_set_override(0);
        scene.ivan->in_room->area->vars.Clear();
        mansion_area = nullptr;
        EXPECT_EQ(shown, zmud(c.expected));
    }
}

TEST_F(PromptWorldTest, ExperienceToTheNextLevel)
{
    PromptScene scene;
    scene.ivan->exp = 1500;
    // The expected value is eleven times this cost less the 1500 points already earned.
    const int64_t cost = level_exp_cost(scene.ivan, -1);
    EXPECT_EQ(prompt(scene.ivan, "%X"), std::to_string(cost * 11 - 1500));
    scene.ivan->level = 101; // nothing above the last mortal level
    EXPECT_EQ(prompt(scene.ivan, "%X"), "0");
}

} // namespace
