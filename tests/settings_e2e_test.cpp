// The information and settings commands with the real program on the
// shipped world, over TCP: chalk and an eraser in the lane north of the
// scree, a password changed and a restore question set, the e-mail reward,
// the map of the temple square.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

// Kept as text because it goes into the character's saved "Room" line. The same number comes back
// in the message Gleb reads about the graffiti.
const char* const LANE = "4200";

// The fixture prepares characters before they log in: the tests first change their saved lines,
// then call come_back, so the game starts them in the chosen room. Each TcpDialogue is one
// player's connection, and an action by one is checked through the text that reaches the others.
class SettingsOverTcp : public WorldOverTcp {
protected:
    void make_in(const NewCharacter& c, const char* room)
    {
        // A fatal assertion in a helper returns only from that helper, so each nested call is
        // wrapped here, and the tests wrap make_in in the same way.
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", room));
        ASSERT_NO_FATAL_FAILURE(turn_flag_letter(c.name, "Act ", 'T', false));
    }
    // The text (cp1251) arrives on the connection within the time.
    static void settings_seen(TcpDialogue& d, const std::string& cp1251)
    {
        // A text that doesn't come makes expect throw. Here that counts as a failed check and the
        // test goes on. The message is turned into UTF-8 to be readable in the report.
        EXPECT_NO_THROW(d.expect(cp1251)) << utf8(cp1251);
    }
};

TEST_F(SettingsOverTcp, ChalkWritesOnTheWallsAndAnEraserWipesItOff)
{
    ASSERT_NO_FATAL_FAILURE(make_in(ALEX, LANE));
    ASSERT_NO_FATAL_FAILURE(make_in(BORIS, LANE));
    // Gleb gets no room of his own here, unlike the two in the lane: what he is to see comes
    // through wiznet.
    ASSERT_NO_FATAL_FAILURE(make(GLEB));
    ASSERT_NO_FATAL_FAILURE(set_line(GLEB.name, "Levl", "110"));
    ASSERT_NO_FATAL_FAILURE(turn_flag_letter(GLEB.name, "Act ", 'T', false));
    auto gleb = come_back(GLEB);
    // Without these two commands the notice about the graffiti, checked below, has no reason to
    // reach Gleb.
    for (const char* channel : {"on", "graffiti"})
        command(*gleb, std::string("wiznet ") + channel);
    auto boris = come_back(BORIS);
    auto alex = come_back(ALEX);

    command(*alex, "get writer");
    expect_said(command(*alex, "compare writer writer"), "Ба! Да они похожи!");
    // With one argument the thing is compared with something worn, so this has to run while Alex
    // still has nothing on.
    expect_said(command(*alex, "compare writer"), "На тебе нет ничего, с чем можно было бы сравнить.");
    // The chalk is carried but not yet held, and that isn't enough to write.
    expect_said(command(*alex, "graffiti write Здесь был Вася"), "Ты должен взять мел или резинку в руку.");
    command(*alex, "hold writer");
    // Text left from the earlier commands is cleared, so the next checks look at what the writing
    // itself sends.
    boris->drain(300);
    gleb->drain(300);

    expect_said(command(*alex, "graffiti write Здесь был Вася"), "Ты пишешь 'Здесь был Вася'.");
    // One act gives three texts: the writer's own, the one for others in the room, and the wiznet
    // one with the room number.
    settings_seen(*boris, "Алекс пишет 'Здесь был Вася'.");
    settings_seen(*gleb, "Алекс пишет в 4200: [Здесь был Вася].");
    // The chalk is used up.
    expect_said(command(*alex, "graffiti write Ещё"), "Ты должен взять мел или резинку в руку.");
    const std::string look = command(*boris, "look");
    expect_said(look, "Присмотревшись, ты видишь надпись:");
    expect_said(look, "Здесь был Вася");
    // The fragment ends after the comma, so whatever follows the author's name is left unchecked.
    expect_said(look, "Написано: Алекс, ");

    command(*boris, "get eraser");
    command(*boris, "hold eraser");
    alex->drain(300);
    // Boris wipes what Alex wrote, which shows that the eraser isn't limited to one's own writing.
    expect_said(command(*boris, "graffiti clean"), "Ты стираешь надпись со злорадной усмешкой.");
    settings_seen(*alex, "Борис стирает надпись.");
    expect_said(command(*boris, "graffiti read"), "В этой комнате нет никаких надписей.");

    expect_said(command(*alex, "consider self"), "Может, не надо?");
    boris->drain(300);
    expect_said(command(*alex, "report"), "Ты произносишь 'У меня ");
    settings_seen(*boris, "Алекс произносит 'У меня ");
}

TEST_F(SettingsOverTcp, PasswordEmailAndDisplaySettingsSurviveQuitting)
{
    ASSERT_NO_FATAL_FAILURE(make_in(ALEX, SQUARE));
    auto alex = come_back(ALEX);

    // The square and its six ways: the temple south, the street north, the
    // lane east, the bell-ringer's closed door west, the cellar below and the
    // gatehouse above. North of the lane is Alex's own home, south of it
    // Boris's plot, which Alex may not enter (+).
    const std::string grid = plain(command(*alex, "map"));
    // The frame is 27 characters wide and 15 rows high, with the square in the very middle: row 7,
    // column 13, counting from 0. The slanting lines lead up to the gatehouse at the upper right
    // and down to the cellar at the lower left; "=" marks the closed door.
    const std::string golden = "...........................\r\n"
                               ":                         :\r\n"
                               ":                         :\r\n"
                               ":                         :\r\n"
                               ":            |  [#]-      :\r\n"
                               ":          -(#)-/         :\r\n"
                               ":            | /  |       :\r\n"
                               ":          =(#)--(#)--    :\r\n"
                               ":          / |    +       :\r\n"
                               ":         / [#]-          :\r\n"
                               ":       [#]-              :\r\n"
                               ":                         :\r\n"
                               ":                         :\r\n"
                               ":                         :\r\n"
                               ":.........................:\r\n";
    // The grid is searched for within the answer, so other text around it does no harm.
    EXPECT_NE(grid.find(golden), std::string::npos) << visible(grid);
    expect_said(command(*alex, "map short"), ".-------.");

    alex->say("password change Secr3t N3wpass");
    settings_seen(*alex, "Пароль изменён.");
    // The first request brings only a warning; the same line has to be sent again to switch the
    // mode on. It already takes the new password.
    alex->say("password restore N3wpass 'Как звали собаку' Шарик1");
    settings_seen(*alex, "ВНИМАНИЕ!");
    alex->say("password restore N3wpass 'Как звали собаку' Шарик1");
    settings_seen(*alex, "Включён режим автоматического восстановления пароля со следующими параметрами:");
    settings_seen(*alex, "Вопрос: Как звали собаку?");
    alex->say("password restore N3wpass");
    settings_seen(*alex, "Режим автоматического восстановления пароля: включён.");

    alex->say("setemail N3wpass a@example.org");
    settings_seen(*alex, "Боги дарят тебе 150 квест-очков!");
    settings_seen(*alex, "Адрес электронной почты изменён.");
    // The reward is printed before the confirmation, as the first address showed, so the text up
    // to the confirmation would contain a second reward if one were given.
    alex->say("setemail N3wpass b@example.org");
    const std::string second = plain(alex->expect("Адрес электронной почты изменён."));
    EXPECT_EQ(second.find(utf8("квест-очков")), std::string::npos) << visible(second);

    expect_said(command(*alex, "information"), "Инфоpмационный канал сейчас включён.");
    const std::string first_toggle = command(*alex, "information clan");
    const std::string second_toggle = command(*alex, "information clan");
    // The starting state of the option doesn't matter: the two answers must only differ. If the
    // first says "включена", the comparison is between false and true.
    expect_said(first_toggle, "Опция 'клан' ");
    EXPECT_NE(plain(first_toggle).find(utf8("включена")) == std::string::npos,
              plain(second_toggle).find(utf8("включена")) == std::string::npos);

    expect_said(command(*alex, "prompt"), "Текущий статус (prompt): ");
    expect_said(command(*alex, "battleprompt remove"), "Бойстатус (battleprompt) стёрт.");
    expect_said(command(*alex, "wimpy 30"), "Ты пытаешься убегать (Wimp) при 30% здоровья.");
    // 5 is below the lowest page length, and 10 is exactly on it.
    expect_said(command(*alex, "scroll 5"), "Надо указать число строк от 10 до 100 или 0.");
    expect_said(command(*alex, "scroll 10"), "Количество строк в странице теперь равно 10.");
    expect_said(command(*alex, "description"), "(None).");

    // The refused change must leave N3wpass in force, which the last login proves.
    alex->say("password change Wrong1x N3wpass");
    settings_seen(*alex, "Неправильный пароль. Ждём 10 секунд.");
    alex->say("quit");
    // The saved files are read only after the connection has closed.
    alex->expect_closed();

    EXPECT_EQ(saved_number(ALEX.name, "QuestPnts"), 150);
    // The saved number is two less than the one typed: 10 is stored as 8, and after the next login
    // it's shown as 10 again.
    EXPECT_EQ(saved_number(ALEX.name, "Scro"), 8);
    const std::string account = read_file(server_.directory() / "ipsec" / "Alex.ips");
    EXPECT_NE(account.find("Как звали собаку?"), std::string::npos);
    // Neither password may stand in the account file as typed, nor the restore answer, with or
    // without its capital letter.
    for (const char* secret : {"Шарик1", "шарик1", "N3wpass", "Secr3t"})
        EXPECT_EQ(account.find(secret), std::string::npos) << utf8(secret);

    TcpDialogue old(port_);
    old.choose_utf8_codepage();
    old.answer("Alex", OLD_PASSWORD_PROMPT);
    EXPECT_NO_THROW(old.answer("Secr3t", "Неправильный пароль."));
    old.hang_up();

    // The same character with the changed password, since come_back logs in with what this record
    // holds.
    const NewCharacter renewed{"Alex", "Алекс", "N3wpass", ""};
    auto back = come_back(renewed);
    expect_said(command(*back, "scroll"), "Количество строк в странице при листании равно 10.");
}

TEST_F(SettingsOverTcp, FollowersPromptsTheChannelAndTheAutomaticMapOnTheSquare)
{
    ASSERT_NO_FATAL_FAILURE(make_in(ALEX, SQUARE));
    ASSERT_NO_FATAL_FAILURE(make_in(BORIS, SQUARE));
    auto boris = come_back(BORIS);
    auto alex = come_back(ALEX);

    expect_said(command(*boris, "follow alex"), "Ты теперь следуешь за ");
    alex->drain(300);
    boris->drain(300);
    expect_said(command(*alex, "stopfollow boris"), "Борис более не следует за тобой.");
    settings_seen(*boris, "Ты более не следуешь за Алексом.");
    // The same command again finds no follower left, so the answer differs.
    expect_said(command(*alex, "stopfollow boris"), "Борис не следует за тобой.");

    boris->drain(300);
    command(*alex, "consider janitor");
    settings_seen(*boris, "Алекс оценивающе рассматривает дворника.");

    expect_said(command(*alex, "information off"), "Инфоpмационный канал выключен.");
    expect_said(command(*alex, "information"), "Инфоpмационный канал сейчас выключен.");
    expect_said(command(*alex, "information on"), "Инфоpмационный канал включён.");

    // The old prompt holds the end of a prompt itself: read up to the new one.
    expect_said(answer_until(*alex, "prompt Здоровье %hhp !", {"Новый статус (prompt): Здоровье %hhp ! "}),
                "Новый статус (prompt): Здоровье %hhp ! ");
    // "%h" gives the hit points and the following "hp" is plain text, so "%hhp" becomes "20hp" for
    // a character with 20.
    expect_said(answer_until(*alex, "look", {"Здоровье 20hp ! "}), "Здоровье 20hp ! ");
    alex->say("prompt off");
    settings_seen(*alex, "Ты больше не будешь видеть статус (prompt).");
    alex->say("prompt on");
    settings_seen(*alex, "Ты теперь будешь видеть статус (prompt).");
    expect_said(answer_until(*alex, "prompt all", {"Новый статус (prompt): "}), "Новый статус (prompt): ");
    // The rest of the answer is cleared before command() is used again.
    alex->drain(500);

    expect_said(command(*alex, "config выходы карта"), "Выходы из комнаты выводятся в виде карты.");
    const std::string look = plain(command(*alex, "look"));
    // Only the top and bottom edges of the frame are checked: look now has to contain a map,
    // whatever is drawn in it.
    expect_said(look, "...........................");
    expect_said(look, ":.........................:");
}

} // namespace
