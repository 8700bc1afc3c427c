// Moderation with the real program over TCP: penalties read from player
// files, the immortals' word lists, and the wiznet feed.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <string>

#include "util.h"

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

// Looks for the expected text anywhere in what the server sent, so a match says nothing about what
// stands before or after it. The expected text goes through utf8 first because the clients here
// choose the UTF-8 code page; comparing the raw literal would miss the Russian words.
bool moderation_holds(const std::string& text, const std::string& cp1251)
{
    return plain(text).find(utf8(cp1251)) != std::string::npos;
}

class ModerationOverTcp : public WorldOverTcp {
protected:
    // A line put into the character's saved file, beside its points.
    void add_line(const std::string& name, const std::string& line)
    {
        // The character must have been made already, because the new line is hung on the
        // PenaltyPoints line of the saved file. A failed ASSERT leaves only this helper, which is
        // why the tests wrap each call in ASSERT_NO_FATAL_FAILURE.
        std::string text = read_file(player_file(name));
        ASSERT_NE(text.find("\nPenaltyPoints "), std::string::npos);
        // The value handed to set_line contains a line break: the points become 0 and the new line
        // follows directly below them.
        set_line(name, "PenaltyPoints", "0\n" + line);
    }

    std::filesystem::path data_file(const char* name) const { return server_.directory() / "data" / name; }
};

// A freeze that ran out is lifted on entering and leaves the file; an old
// freeze line becomes a penalty that holds and is saved; a denied player
// stays out.
TEST_F(ModerationOverTcp, PenaltiesComeFromPlayerFiles)
{
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    ASSERT_NO_FATAL_FAILURE(make(GLEB));
    // Both times are in the past and one second apart, so the freeze is already over when the
    // player enters.
    ASSERT_NO_FATAL_FAILURE(add_line(ALEX.name, "Penalty freeze Богом 1600000000 1600000001 шумел~"));
    // Gleb's line is prepared here but not used until the end of the test. The value 4000000000
    // lies far in the future and above 2147483647, so a time squeezed into a signed 32-bit integer
    // would break the checks that use it.
    ASSERT_NO_FATAL_FAILURE(add_line(GLEB.name, "PDenyto 4000000000"));
    {
        TcpDialogue alex(port_);
        alex.choose_utf8_codepage();
        const std::string entered = alex.log_in(ALEX.name, ALEX.password);
        EXPECT_TRUE(moderation_holds(entered, "Время наказания истекло. Тебя разморозили.\r\n")) << visible(entered);
        // The file is read while the player is still in the game: the lifted penalty has to be
        // gone from it by now, not only after quitting.
        EXPECT_EQ(read_file(player_file(ALEX.name)).find("\nPenalty "), std::string::npos);
        EXPECT_FALSE(moderation_holds(command(alex, "look"), "заморожен"));
        alex.say("quit");
        // Waiting for the close matters, because the same file is edited next and a later save of
        // this session could overwrite the edit.
        alex.expect_closed();
    }

    // The same character now gets the old form of the line, with a time but no giver or reason.
    ASSERT_NO_FATAL_FAILURE(add_line(ALEX.name, "PFreezeto 4000000000"));
    {
        TcpDialogue alex(port_);
        alex.choose_utf8_codepage();
        alex.log_in(ALEX.name, ALEX.password);
        const std::string looked = command(alex, "look");
        EXPECT_TRUE(moderation_holds(looked, "Ты полностью заморожен!")) << visible(looked);
        // The old line must have been replaced by a penalty of the new form with its end time
        // unchanged; if both forms stayed, the freeze would be recorded twice.
        const std::string saved = read_file(player_file(ALEX.name));
        EXPECT_NE(saved.find("\nPenalty freeze "), std::string::npos) << saved;
        EXPECT_NE(saved.find(" 4000000000 "), std::string::npos) << saved;
        EXPECT_EQ(saved.find("PFreezeto"), std::string::npos) << saved;
    }

    TcpDialogue gleb(port_);
    gleb.choose_utf8_codepage();
    // The login is walked by hand, since it ends with a closed connection and not in the game. The
    // password is the right one, so the refusal comes from the denial.
    gleb.answer(GLEB.name, OLD_PASSWORD_PROMPT);
    gleb.say(GLEB.password);
    const std::string refused = gleb.expect_closed();
    EXPECT_TRUE(moderation_holds(refused, "Вам запрещён доступ.\r\n")) << visible(refused);
}

// The censor's words and record, and the swear-word list, as an immortal
// keeps them; both lists outlive a restart.
TEST_F(ModerationOverTcp, AnImmortalKeepsTheWordLists)
{
    ASSERT_NO_FATAL_FAILURE(make(ALEX));
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Levl", "110"));
    // The lists are loaded when the program starts, so the file is written before the restart. The
    // word is in capitals here and is expected in small letters in the listing below.
    write_file(data_file("censor.xml"),
               "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<censorship><word>ДУРАК</word>"
               "<penalty><name>Бориса</name><phrase>ну дурак</phrase><type>nosay</type>"
               "<time_set>4000000000</time_set><duration>2</duration></penalty>"
               "<penalty><name>Глеба</name><phrase>дурак!</phrase><type>noemote</type>"
               "<time_set>4000000000</time_set><duration>1</duration></penalty></censorship>\n");
    ASSERT_NO_FATAL_FAILURE(restart());
    {
        auto alex = come_back(ALEX);
        const std::string from = time_to_text(4000000000);
        // A duration counts days of 86400 seconds: 2 gives 4000000000 + 172800 = 4000172800, and 1
        // gives 4000086400.
        const std::string until2 = time_to_text(4000000000 + 2 * 86400);
        const std::string until1 = time_to_text(4000000000 + 86400);
        const std::string penalties = command(*alex, "censor penalties");
        EXPECT_TRUE(moderation_holds(penalties, "Список наказаний, поставленных автоматической цензурой:\r\n\r\n"
                       "1. nosay поставлен Бориса с " + from + " до " + until2 + " за 'ну дурак'.\r\n"
                       "2. noemote поставлен Глеба с " + from + " до " + until1 + " за 'дурак!'.\r\n"
                       "\r\nВсего поставлено 2 наказания.\r\n"))
            << visible(penalties);
        // The noun after the count changes with the number, and the listings below go through its
        // forms: 1 слово, 2 слова, 5 слов and 0 слов.
        EXPECT_TRUE(moderation_holds(command(*alex, "censor list"), "Список ругательств:\r\n\r\n1. дурак\r\n\r\nВсего 1 слово.\r\n"));
        // A capital letter does not make a new word, and the Russian command names reach the same
        // command as the English ones.
        EXPECT_TRUE(moderation_holds(command(*alex, "цензура добавить Дурак"), "Это слово уже присутствует в словаре.\r\n"));
        EXPECT_TRUE(moderation_holds(command(*alex, "censor add жаба"), "Ok.\r\n"));
        EXPECT_TRUE(moderation_holds(command(*alex, "censor list"), "1. дурак\r\n2. жаба\r\n\r\nВсего 2 слова.\r\n"));
        // These are added out of order on purpose: баран comes last but must be listed first,
        // ahead of the words already there, so the listing is alphabetical and not in order of
        // entry.
        for (const char* word : {"свинья", "осёл", "баран"})
            EXPECT_TRUE(moderation_holds(command(*alex, std::string("censor add ") + word), "Ok.\r\n")) << word;
        EXPECT_TRUE(moderation_holds(command(*alex, "censor list"),
                          "1. баран\r\n2. дурак\r\n3. жаба\r\n4. осёл\r\n5. свинья\r\n\r\nВсего 5 слов.\r\n"));
        EXPECT_TRUE(moderation_holds(command(*alex, "censor remove козёл"), "Это слово не найдено в словаре.\r\n"));

        EXPECT_TRUE(moderation_holds(command(*alex, "swear list"), "Список ругательств:\r\n\r\n\r\nВсего 0 слов.\r\n"));
        EXPECT_TRUE(moderation_holds(command(*alex, "swear add мат"), "Ok.\r\n"));
        EXPECT_TRUE(moderation_holds(command(*alex, "ругательства добавить мат"), "Это слово уже присутствует в словаре.\r\n"));
        // The word holds quotes, a bracket and a semicolon that would end an SQL statement early.
        // It has to be kept as ordinary text; the listing after the restart shows it whole, next
        // to the first word.
        EXPECT_TRUE(moderation_holds(command(*alex, "swear add 'x\"); DROP TABLE swear; --'"), "Ok.\r\n"));
        // Deleting does nothing: the word is still listed below.
        alex->say("swear del мат");
        // No particular reply is expected here, so whatever arrives is read and dropped before
        // quitting.
        alex->drain(300);
        alex->say("quit");
        alex->expect_closed();
    }
    // After this restart both lists can come only from what was stored, not from the memory of the
    // earlier run.
    ASSERT_NO_FATAL_FAILURE(restart());
    auto alex = come_back(ALEX);
    EXPECT_TRUE(moderation_holds(command(*alex, "swear list"),
                      "Список ругательств:\r\n\r\n1. мат\r\n2. x\"); DROP TABLE swear; --\r\n\r\nВсего 2 слова.\r\n"));
    EXPECT_TRUE(moderation_holds(command(*alex, "censor list"), "Всего 5 слов.\r\n"));
}

// An immortal of trust 104 sees only his rows and switches the feed and his
// channels; the logins he follows reach him with the prefix, never his own,
// and never an immortal who does not follow them.
TEST_F(ModerationOverTcp, TheWiznetFeed)
{
    for (const NewCharacter& c : {ALEX, BORIS, GLEB})
        ASSERT_NO_FATAL_FAILURE(make(c));
    // The two levels differ so that one follower has rows hidden from him by trust; Boris keeps
    // the level he was made with and only supplies a login to report.
    ASSERT_NO_FATAL_FAILURE(set_line(ALEX.name, "Levl", "104"));
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "Levl", "110"));
    auto gleb = come_back(GLEB);
    EXPECT_TRUE(moderation_holds(command(*gleb, "wiznet on"), "Welcome to Wiznet!"));
    EXPECT_TRUE(moderation_holds(command(*gleb, "wiznet logins"), "You will now see logins on wiznet."));

    auto alex = come_back(ALEX);
    // Gleb must read the notice of this login now. Left unread, it would satisfy the later wait
    // for Boris's notice, which looks for the same ending.
    EXPECT_NO_THROW(gleb->expect("оставил реальную жизнь позади."));
    const std::string list = plain(command(*alex, "wiznet"));
    EXPECT_TRUE(moderation_holds(list, "WELCOME TO WIZNET!!!\r\n   Option      Status\r\n---------------------\r\n"
                            "on             OFF\tprefix         OFF\tticks          OFF\t\r\n"
                            "logins         OFF\tlinks          OFF\tnewbies        OFF\t\r\n"))
        << visible(list);
    // Rows above his trust are left out of the list, and asking for one by name is answered as if
    // it did not exist.
    for (const char* hidden : {"sites", "spam", "resets", "load", "secure", "debug", "rating"})
        EXPECT_EQ(list.find(hidden), std::string::npos) << hidden;
    EXPECT_TRUE(moderation_holds(command(*alex, "wiznet sites"), "No such option."));
    // A single letter is enough: "o" is taken as "on" and switches the whole feed on.
    EXPECT_TRUE(moderation_holds(command(*alex, "wiznet o"), "Welcome to Wiznet!"));
    EXPECT_TRUE(moderation_holds(command(*alex, "wiznet logins"), "You will now see logins on wiznet."));
    EXPECT_TRUE(moderation_holds(command(*alex, "wiznet prefix"), "You will now see prefix on wiznet."));
    EXPECT_TRUE(moderation_holds(command(*alex, "wiznet"), "on             ON\tprefix         ON\tticks          OFF\t"));

    // One login is checked through two followers: Alex has the prefix on and sees the arrow, while
    // Gleb, who never switched it on, gets the bare line.
    auto boris = come_back(BORIS);
    const std::string to_alex = alex->expect("реальную жизнь позади.");
    EXPECT_TRUE(moderation_holds(to_alex, "--> Борис оставил реальную жизнь позади.")) << visible(to_alex);
    const std::string to_gleb = gleb->expect("реальную жизнь позади.");
    EXPECT_TRUE(moderation_holds(to_gleb, "Борис оставил реальную жизнь позади.")) << visible(to_gleb);
    EXPECT_EQ(to_gleb.find("-->"), std::string::npos) << visible(to_gleb);

    EXPECT_TRUE(moderation_holds(command(*alex, "wiznet выключить"), "Signing off of Wiznet."));
    gleb->say("quit");
    gleb->expect_closed();
    // Gleb's return serves two checks: he must not read of his own login, and Alex, who has just
    // switched the feed off, must not read of it either.
    gleb = come_back(GLEB);
    // To prove that a line did not come, the test has to keep reading for a while; checking at
    // once could miss a late one.
    const std::string own = plain(gleb->drain(500));
    EXPECT_EQ(own.find(utf8("Глеб оставил")), std::string::npos) << visible(own);
    const std::string off = plain(alex->drain(500));
    EXPECT_EQ(off.find(utf8("реальную жизнь")), std::string::npos) << visible(off);
}

} // namespace
