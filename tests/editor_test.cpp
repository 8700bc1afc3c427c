// The line editor: its dot commands and their replies, the
// size limits, and editors whose target goes away.
#include "editor.h"

#include "codepage.h"
#include "comm.h"
#include "mem.h"
#include "std/string.h"
#include "support/output_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compared with reply() as it stands. It holds no colour codes, so it does not pass through
// without_colour as the banner and the help do.
const char* const TOO_BIG = "Слишком большой текст, команда отменена.\r\n";

// What a player with colour off reads: the colour codes give nothing.
std::string without_colour(const std::string& text)
{
    // A '{' and the character after it are dropped together, so "{W-q{x" becomes "-q". A '{' that
    // ends the text has no code letter after it and is copied like any other character.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' && i + 1 < text.size())
            ++i;
        else
            out += text[i];
    }
    return out;
}

// The text is written with its codes and stripped once at start-up, so the test compares it with
// what a player without colour receives. Each space before "\r\n" counts, since the whole banner
// is compared for equality.
const std::string BANNER = without_colour(
    "-=============- Режим редактирования текста -=============-\r\n"
    " Введите '{W-q{x', если Вы попали в этот режим по ошибке.  \r\n"
    " Введите '{W-h{x', чтобы получить список команд редактора. \r\n"
    "-=========================================================-\r\n");

// Only the "-i" line carries colour codes. The table strips each expected reply a second time,
// which changes nothing here because no '{' is left after the first pass.
const std::string HELP = without_colour(
    "Встроенный редактор текста (команды набираются в начале строки):   \r\n"
    "-h или -?        - Помощь (этот текст)\r\n"
    "-s               - Показать редактируемый текст\r\n"
    "-c               - Очистить редактируемый текст\r\n"
    "-f               - Отформатировать текст\r\n"
    "-i  <num> <str>  - Вставить строку {Wперед{w строкой с номером num\r\n"
    "-r  <num> <str>  - Заменить строку на строку с номером num\r\n"
    "-d  <num>        - Удалить строку с номером num\r\n"
    "-n               - Показать редактируемый текст с номерами строк\r\n"
    "-e               - Завершить редактирование и сохранить текст\r\n"
    "-q               - Завершить редактирование и оставить текст без изменений\r\n");

// A player with colour off, reading English, on a socketless connection
// with a KOI-8 client (so that no cp1251 letter becomes the byte 255).
class EditorTest : public testing::Test {
protected:
    // The character is put together by hand, and its descriptor comes from the capture, so attach
    // must run before the codepage can be chosen. Entry 0 has to match the table used in reply(),
    // or the Russian replies would not come back as the cp1251 literals of this file.
    void SetUp() override
    {
        ch.act = 0;
        ch.pcdata = &pc;
        d = capture.attach(&ch);
        d->codepage = &codepage_table[0];
    }

    // What the character was sent since the last call, back in cp1251.
    std::string reply() { return convert_input_text(codepage_table[0], capture.take(&ch)); }
    // The result is a std::string of its own, so a value taken here does not change when a later
    // command rewrites editor_buffer.
    std::string copy() const { return d->editor_buffer.c_str(); }

    // Members are destroyed in reverse order, so the capture goes first, then the character, then
    // the player data it points to. Keep pc and ch declared before capture.
    PC_DATA pc;
    CHAR_DATA ch;
    OutputCapture capture;
    DESCRIPTOR_DATA* d = nullptr;
};

TEST_F(EditorTest, StartShowsTheBannerAndCopiesTheTarget)
{
    // The editor keeps the address of the target and works on a copy of its text, so a target must
    // outlive its session or be released from it. The tests below close the editor before their
    // local String goes away.
    String target("old text\r\n");
    start_text_editor(&ch, &target);
    EXPECT_EQ(d->editor_text, &target);
    EXPECT_EQ(copy(), "old text\r\n");
    EXPECT_EQ(reply(), BANNER);
}

TEST_F(EditorTest, DotCommandsAndTheirReplies)
{
    // One row is one typed line against a fresh session. The two defaulted members describe a
    // session that goes on with its target untouched, so only the rows for "-e" and "-q" spell
    // them out.
    struct Case {
        const char* start; // the working copy before
        const char* line;  // what the player types
        std::string copy;  // the working copy after
        std::string reply;
        bool still_on = true;
        std::string target = "target\r\n"; // the edited String after
    } const cases[] = {
        {"", "-i 1 first", "first\r\n", "Строка вставлена.\r\n"},
        {"one\r\ntwo\r\n", "-i 99 last", "one\r\ntwo\r\nlast\r\n", "Строка вставлена.\r\n"},
        {"one\r\ntwo\r\n", "-i 3 last", "one\r\ntwo\r\nlast\r\n", "Строка вставлена.\r\n"},
        {"one\r\ntwo\r\n", "-i 2 the middle", "one\r\nthe middle\r\ntwo\r\n", "Строка вставлена.\r\n"},
        {"one\r\ntwo\r\n", "-i 0 top", "top\r\none\r\ntwo\r\n", "Строка вставлена.\r\n"},
        // The first word is the number, even when it has no digits.
        {"one\r\ntwo\r\n", "-i top", "\r\none\r\ntwo\r\n", "Строка вставлена.\r\n"},
        {"one\r\ntwo\r\n", "-i   2    spaced out", "one\r\nspaced out\r\ntwo\r\n", "Строка вставлена.\r\n"},
        {"one\n\rtwo\n\r", "-i 2 x", "one\n\rx\r\ntwo\n\r", "Строка вставлена.\r\n"},
        {"one\r\ntwo\r\n", "-d 5", "one\r\ntwo\r\n", "Строка удалена.\r\n"},
        {"one\r\ntwo\r\n", "-d 0", "one\r\ntwo\r\n", "Строка удалена.\r\n"},
        {"one\r\ntwo\r\n", "-d 1", "two\r\n", "Строка удалена.\r\n"},
        {"one\r\ntwo\r\n", "-d 2", "one\r\n", "Строка удалена.\r\n"},
        {"one\n\rtwo\n\r", "-d 1", "two\n\r", "Строка удалена.\r\n"},
        {"one\r\ntwo", "-d 2", "one\r\n", "Строка удалена.\r\n"},
        {"one\r\ntwo\r\n", "-r 2 TWO", "one\r\nTWO\r\n", "Строка заменена.\r\n"},
        {"one\r\ntwo\r\n", "-r 1 ONE", "ONE\r\ntwo\r\n", "Строка заменена.\r\n"},
        {"one\r\ntwo\r\n", "-r 3 three", "one\r\ntwo\r\n", "Строка заменена.\r\n"},
        {"one\r\ntwo\r\n", "-r 0 zero", "one\r\ntwo\r\n", "Строка заменена.\r\n"},
        {"one\r\ntwo\r\n", "-c", "", "Текст очищен.\r\n"},
        {"hello.  world", "-f", "Hello.  World\r\n", "Текст отформатирован.\r\n"},
        // numbered_text ends lines at '\n' (a '\r' after it belonging to the
        // line end), so the '\r' of "\r\n" stays in each line.
        {"one\r\ntwo\r\n", "-n", "one\r\ntwo\r\n", " 1 one\r\r\n 2 two\r\r\n"},
        {"one\n\rtwo\n\r", "-n", "one\n\rtwo\n\r", " 1 one\r\n 2 two\r\n"},
        {"one\r\ntwo\r\n", "-s", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        {"one\r\ntwo\r\n", "-h", "one\r\ntwo\r\n", HELP},
        {"one\r\ntwo\r\n", "-?", "one\r\ntwo\r\n", HELP},
        {"one\r\ntwo\r\n", "-x", "one\r\ntwo\r\n", "Нет такой команды. Смотри -h\r\n"},
        {"one\r\ntwo\r\n", "-", "one\r\ntwo\r\n", "Нет такой команды. Смотри -h\r\n"},
        {"one\r\n", "two", "one\r\ntwo\r\n", ""},
        {"", "", "\r\n", ""},
        {"one\r\ntwo\r\n", "-e", "", "Изменения сохранены.\r\n", false, "one\r\ntwo\r\n"},
        {"one\r\ntwo\r\n", "-q", "", "Изменения отменены.\r\n", false},
    };

    // Each row opens its own session, swaps in its starting copy, sends one line, and checks the
    // copy, the session, the target and the reply before closing.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " | " + c.line);
        String target("target\r\n");
        start_text_editor(&ch, &target);
        // The copy is overwritten after the start so that it differs from "target\r\n". A command
        // that wrote to the target too early would then show up in the check of c.target.
        d->editor_buffer = c.start;
        // Throws away the banner, which would otherwise stand in front of the reply being checked.
        reply();

        editor_input(&ch, c.line);
        EXPECT_EQ(copy(), c.copy);
        EXPECT_EQ(d->editor_text != nullptr, c.still_on);
        EXPECT_EQ(std::string(target.c_str()), c.target);
        EXPECT_EQ(reply(), without_colour(c.reply));

        // Closes the session before the local target is destroyed, since editor_text points to it.
        // After the "-e" and "-q" rows the editor is closed already, and the line must leave it
        // so.
        editor_input(&ch, "-q");
        EXPECT_EQ(d->editor_text, nullptr);
        reply();
    }
}

TEST_F(EditorTest, TextsThatWouldNotFitAreRefused)
{
    String target;
    start_text_editor(&ch, &target);
    reply();

    // Typed lines: the copy and the line must stay below 4604 characters.
    const std::string text = std::string(4598, 'x') + "\r\n"; // 4600
    // 4600 + 4 reaches 4604 and "abcd" is refused, while "abc" gives 4603 and passes. The line end
    // is not counted in this limit: the accepted copy is 4605 characters long.
    d->editor_buffer = text.c_str();
    editor_input(&ch, "abcd");
    EXPECT_EQ(copy(), text);
    EXPECT_EQ(reply(), TOO_BIG);
    editor_input(&ch, "abc");
    EXPECT_EQ(copy(), text + "abc\r\n");
    EXPECT_EQ(reply(), "");

    // Inserts and replacements: the result must fit in 4607 characters.
    d->editor_buffer = text.c_str();
    // The copy is back at 4600 characters, and here the line end counts: "abcdef" needs 8, making
    // 4608, and is refused, while "abcde" needs 7 and makes exactly 4607.
    editor_input(&ch, "-i 1 abcdef");
    EXPECT_EQ(copy(), text);
    EXPECT_EQ(reply(), TOO_BIG);
    editor_input(&ch, "-i 1 abcde");
    EXPECT_EQ(copy(), "abcde\r\n" + text);
    EXPECT_EQ(reply(), "Строка вставлена.\r\n");

    // Line 1 is 7 characters; 4607 - 4600 + 7 = 14 fit.
    const std::string with_short = "short\r\n" + std::string(4591, 'x') + "\r\n"; // 4600
    d->editor_buffer = with_short.c_str();
    // The 13 letters and their line end take 15 characters, one more than fit. The 12 letters
    // below take 14, and 4600 - 7 + 14 is exactly 4607.
    editor_input(&ch, "-r 1 abcdefghijklm");
    EXPECT_EQ(copy(), with_short);
    EXPECT_EQ(reply(), TOO_BIG);
    editor_input(&ch, "-r 1 abcdefghijkl");
    EXPECT_EQ(copy(), "abcdefghijkl\r\n" + with_short.substr(7));
    EXPECT_EQ(reply(), "Строка заменена.\r\n");

    // The target is local to the test and the descriptor belongs to the fixture, so the session
    // has to end here, before the target is destroyed.
    editor_input(&ch, "-q");
}

TEST_F(EditorTest, AnEditorWhoseTargetDiesIsClosed)
{
    PC_DATA other_pc;
    CHAR_DATA other;
    other.act = 0;
    other.pcdata = &other_pc;
    DESCRIPTOR_DATA* other_d = capture.attach(&other);

    // The global list is replaced by a list of just these two descriptors, so that both editors
    // can be found from it when a target is released. The old head is kept and put back at the
    // end.
    DESCRIPTOR_DATA* saved_list = descriptor_list;
    d->next = other_d;
    other_d->next = nullptr;
    descriptor_list = d;

    // Allocated on the heap so that the test can delete it halfway through, after the release. The
    // order matters: once it is deleted, no editor may still point to it.
    String* dying = new String("description\r\n");
    String kept("kept\r\n");
    start_text_editor(&ch, dying);
    start_text_editor(&other, &kept);
    // Both copies now differ from their targets, so the checks can tell a discarded edit from a
    // saved one.
    editor_input(&ch, "more");
    editor_input(&other, "more");
    capture.take(&ch);
    capture.take(&other);

    // Closes the editor of this target and empties its copy without saving: "more" does not reach
    // the dying String.
    release_text_editors(dying);
    EXPECT_EQ(d->editor_text, nullptr);
    EXPECT_EQ(copy(), "");
    EXPECT_STREQ(dying->c_str(), "description\r\n");
    delete dying;
    // Typed after the close, "-e" writes nowhere and nothing answers.
    editor_input(&ch, "-e");
    EXPECT_EQ(reply(), "");

    // The other editor goes on.
    EXPECT_EQ(other_d->editor_text, &kept);
    editor_input(&other, "-e");
    EXPECT_STREQ(kept.c_str(), "kept\r\nmore\r\n");

    // The second character is local and dies before the fixture's capture does, so the links
    // between it and its descriptor are cut in both directions, and the list no longer leads to
    // either descriptor.
    descriptor_list = saved_list;
    d->next = other_d->next = nullptr;
    other.desc = nullptr;
    other_d->character = nullptr;
}

TEST(EditorLines, CountSkipInsertDelete)
{
    const char* text = "a\r\nb\r\nc";
    EXPECT_EQ(count_lines(text), 2);
    EXPECT_EQ(count_lines(""), 0);
    EXPECT_STREQ(skip_lines(text, 0), text);
    EXPECT_STREQ(skip_lines(text, 1), "b\r\nc");
    EXPECT_STREQ(skip_lines(text, 2), "c");
    // Skipping more lines than there are stops at the end of the text and gives an empty string,
    // not null.
    EXPECT_STREQ(skip_lines(text, 5), "");

    // A number below 1 puts the new line at the very top.
    EXPECT_STREQ(insert_line(text, "x", -3), "x\r\na\r\nb\r\nc");
    EXPECT_STREQ(insert_line(text, "x", 3), "a\r\nb\r\nx\r\nc");
    EXPECT_STREQ(delete_line(text, 3), "a\r\nb\r\n");
    EXPECT_STREQ(delete_line(text, 4), text);

    // Even an empty inserted line costs its "\r\n": 4605 + 2 = 4607 is the largest result allowed.
    // One letter more gives a null pointer instead of a text.
    const std::string full(4605, 'x');
    EXPECT_NE(insert_line(full.c_str(), "", 1), nullptr);  // 4607 characters fit
    EXPECT_EQ(insert_line(full.c_str(), "y", 1), nullptr); // 4608 do not
}

} // namespace
