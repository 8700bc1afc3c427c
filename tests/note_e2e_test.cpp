// The note boards with the real program over TCP: a note written and
// posted reaches its reader's screen and his unread summary, its read mark
// survives quitting and a restart, the hours rule guards "to all", and an
// immortal runs the bug workflow on a mortal's report.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

// Both helpers work on the server's own files and not through the connection, so they see and
// change what is on disk. That is why prepare runs before the character logs in again.
class NotesOverTcp : public WorldOverTcp {
protected:
    // Hours played and a character old enough to write to all; new
    // characters have the notes category of the information channel on.
    void prepare(const std::string& name, int hours)
    {
        const auto account = server_.directory() / "ipsec" / (name + ".ips");
        std::string text = read_file(account);
        // The leading newline ties the key to the start of a line. The match points at that
        // newline, hence the + 1 below, and the newline that ends the line stays in place.
        const size_t start = text.find("\nPlyd ");
        ASSERT_NE(start, std::string::npos) << text;
        // The extra minute puts the time just past the full hour: 300 gives 1080060 seconds and
        // 299 gives 1076460, still under 300 hours.
        text.replace(start + 1, text.find('\n', start + 1) - start - 1, "Plyd " + std::to_string(hours * 3600 + 60));
        write_file(account, text);
        set_line(name, "Id", "1000000");
    }

    std::string spool(const char* file) const { return read_file(server_.directory() / "data" / file); }
};

TEST_F(NotesOverTcp, NoteReachesItsReaderAndStaysRead)
{
    for (const NewCharacter& c : {ALEX, BORIS, VERA})
        ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(prepare(ALEX.name, 300));
    ASSERT_NO_FATAL_FAILURE(prepare(BORIS.name, 300));
    // Vera is one hour short of the 300 that writing to all takes, while Alex and Boris have just
    // reached it. The end of the test compares her with Boris.
    ASSERT_NO_FATAL_FAILURE(prepare(VERA.name, 299));

    auto alex = come_back(ALEX);
    auto boris = come_back(BORIS);
    expect_said(command(*alex, "note to Boris"), "Ты пишешь ноту для Boris.");
    // The percent signs must come through untouched. The same text is looked for again in the
    // reader's notice and in the spool, so using it as a format string anywhere on the way would
    // show.
    expect_said(command(*alex, "note subject Привет %s 100%"), "Тема ноты теперь 'Привет %s 100%'.");
    expect_said(command(*alex, "note + первая строка"), "Готово.");
    const std::string shown = command(*alex, "note show");
    expect_said(shown, "To: Boris");
    expect_said(shown, "первая строка");
    expect_said(command(*alex, "note post"), "Ты отправляешь ноту.");

    // Boris has typed nothing here: the notice comes by itself. Waiting for its last word makes
    // sure that the whole of it has arrived.
    const std::string notice = boris->expect("строка.");
    expect_said(notice, "ИНФОРМАЦИЯ: Hовое сообщение (нота): От ");
    expect_said(notice, " для Boris, тема 'Привет %s 100%', 1 строка.");

    const std::string waiting = command(*boris, "unread");
    expect_said(waiting, "Тебя ожидают:");
    EXPECT_TRUE(line_has(waiting, {"1", "нота", "(note)", "1 тебе"})) << visible(waiting);
    // Without an argument the command shows the next unread note and marks it read, so the same
    // command right after finds nothing.
    const std::string read = command(*boris, "note");
    expect_said(read, "первая строка");
    expect_said(read, "Для: Boris");
    expect_said(command(*boris, "note"), "У тебя нет непрочитанных нот.");

    // Quitting and coming back: still read.
    boris->say("quit");
    // Waiting for the server to close the connection keeps the next login from overlapping the old
    // session.
    boris->expect_closed();
    boris = come_back(BORIS);
    expect_said(command(*boris, "note"), "У тебя нет непрочитанных нот.");
    boris->say("quit");
    boris->expect_closed();
    alex->say("quit");
    alex->expect_closed();

    ASSERT_NO_FATAL_FAILURE(restart());
    // The closing tilde is part of the search, so the stored subject must end exactly where the
    // typed one did.
    EXPECT_NE(spool("notes.not").find("Subject Привет %s 100%~"), std::string::npos) << spool("notes.not");
    boris = come_back(BORIS);
    expect_said(command(*boris, "note"), "У тебя нет непрочитанных нот.");
    // The number is a position in the list that starts at 0, and a note already read can still be
    // opened by it.
    expect_said(command(*boris, "note read 0"), "первая строка");

    // The hours rule for "to all".
    auto vera = come_back(VERA);
    // With 299 hours Vera is refused "to all" but may write to a named reader; Boris with 300 may
    // do both.
    expect_said(command(*vera, "note to all"), "Ты получишь право писать сообщения to all (to clans) после 300");
    expect_said(command(*vera, "note to Boris"), "Ты пишешь ноту для Boris.");
    expect_said(command(*boris, "note to all"), "Ты пишешь ноту для all.");
}

TEST_F(NotesOverTcp, ImmortalWorksOnMortalReports)
{
    for (const NewCharacter& c : {ALEX, BORIS})
        ASSERT_NO_FATAL_FAILURE(make(c));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Levl", "110"));
    ASSERT_NO_FATAL_FAILURE(prepare(BORIS.name, 300));

    auto boris = come_back(BORIS);
    expect_said(command(*boris, "bug to all imm"), "Рапорты об ошибках надо писать только to all или to immortal.");
    expect_said(command(*boris, "bug to imm"), "Ты пишешь ошибку для immortal.");
    for (const char* subject : {"первый", "второй", "третий"}) {
        // In the first round the draft begun above is still open and this line meets it; later
        // rounds start a new draft, since posting ended the last one.
        command(*boris, "bug to imm");
        command(*boris, std::string("bug subject ") + subject);
        command(*boris, "bug + где-то ошибка");
        expect_said(command(*boris, "bug post"), "Ты отправляешь ошибку.");
    }
    // The short form "imm" is stored as the full word.
    EXPECT_NE(spool("bugs.not").find("To      immortal~"), std::string::npos) << spool("bugs.not");

    auto alex = come_back(ALEX);
    // The immortal's own draft survives the notes the workflow writes for him.
    command(*alex, "note to Boris");
    command(*alex, "note subject черновик");

    // Two values in one line are applied one after the other: "fixed" sets the state and also
    // fills in the missing type, so "bug" finds its type already set and answers "Уже."
    std::string answer = command(*alex, "bug fixed bug 1");
    expect_said(answer, "Статус 'исправлен (ждём обновления)' для рапорта #1 (первый)");
    expect_said(answer, "Тип 'обычный баг' для рапорта #1 (первый)");
    expect_said(answer, "Уже.");

    answer = command(*alex, "bug type dup 2");
    expect_said(answer, "Рапорт закрыт.");
    // Closing also writes a note to the report's sender, and Boris gets its notice without asking.
    const std::string closing = boris->expect("Рапорт закрыт.");
    expect_said(closing, "ИНФОРМАЦИЯ: Hовое сообщение (нота)");

    command(*alex, "bug type bug 3");
    // The type is set first because the prize depends on it. The first call pays and posts a note
    // about it; the second finds the report already paid.
    expect_said(command(*alex, "bug prize 3"), "Ты отправляешь ноту.");
    expect_said(command(*alex, "bug prize 3"), "Уже оплачено.");
    expect_said(command(*alex, "bug list"), "баг закрыт");

    const std::string draft = command(*alex, "note show");
    expect_said(draft, "черновик");
    expect_said(draft, "To: Boris");
}

} // namespace
