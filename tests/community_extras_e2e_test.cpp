// The tavern's jukebox, the fortune teller's doom cards, polls and the
// meteorite with the real program on the shipped world over TCP.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

// Player files are edited between creating a character and logging it in, so in the tests below
// every set_line on a file comes while its owner is offline. A server that already holds the
// character would not take its level or room from the edited file.
class CommunityExtrasOverTcp : public WorldOverTcp {
protected:
    // Creates the character and then raises it by editing its file. The value given for Levl holds
    // a line break, so one call writes two lines: level 102 and the Tru line after it. A fatal
    // assertion only leaves the function it is in, so callers wrap this one in
    // ASSERT_NO_FATAL_FAILURE too.
    void immortal(const NewCharacter& c)
    {
        ASSERT_NO_FATAL_FAILURE(make(c));
        ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Levl", "102\nTru  110"));
    }
    // Reads the file anew on each call, so the result shows what the server had saved by then.
    std::string variables() const { return read_file(server_.directory() / "data" / "variables.xml"); }
};

TEST_F(CommunityExtrasOverTcp, MeteoriteStateSurvivesRestarts)
{
    ASSERT_NO_FATAL_FAILURE(immortal(ALEX));
    {
        auto alex = come_back(ALEX);
        expect_said(command(*alex, "meteorit"), "Место падения не задано.");
        expect_said(command(*alex, "meteorit time 0"), "Нужно указать положительное число.");
        expect_said(command(*alex, "meteorit time abc"), "Нужно указать положительное число.");
        expect_said(command(*alex, "meteorit room 400001"),
                    "Метеор нельзя направлять в особняки. Получится слишком много ресурсов!");
        // Room 2 draws a warning but is still taken: the same reply shows it as [2], and so does
        // the check after both restarts.
        const std::string hidden = command(*alex, "meteorit room 2");
        expect_said(hidden, "Обычно метеоры облетают стороной такие комнаты.");
        expect_said(hidden, "[2]");
        expect_said(command(*alex, "meteorit time 100"), "Метеор упадёт через 100 тик.");
        alex->say("quit");
    }
    // The first restart shows that a state set by commands is saved. The second shows that a state
    // which was only loaded, and never changed, is saved again.
    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_NE(variables().find("meteorit"), std::string::npos) << variables();
    // Nobody touches it: the saved entity stays.
    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_NE(variables().find("meteorit"), std::string::npos) << variables();
    auto alex = come_back(ALEX);
    // Cancelling calls off the fall but keeps the settings, so the bare command still shows 100
    // ticks and room 2.
    expect_said(command(*alex, "meteorit cancel"), "Падение метеора отменено.");
    const std::string shown = command(*alex, "meteorit");
    expect_said(shown, "Метеор упадёт через 100 тик.");
    expect_said(shown, "[2]");
}

TEST_F(CommunityExtrasOverTcp, JukeboxPlaysToTheTavern)
{
    ASSERT_NO_FATAL_FAILURE(make(BORIS));
    auto boris = come_back(BORIS);
    // The starting room has no jukebox. The tavern is one step east and one north of it.
    expect_said(command(*boris, "play road"), "Ты не видишь тут ничего, что могло бы воспроизвести звук.");
    command(*boris, "east");
    expect_said(command(*boris, "north"), "Таверна");
    expect_said(command(*boris, "play"), "Что послушать?");
    const std::string list = command(*boris, "play list");
    expect_said(list, "Музыкальный автомат может воспроизвести следующие композиции:");
    expect_said(list, "Дорога на север");
    expect_said(command(*boris, "play list artist гном"), "Гномий хор");
    // One word of the title is enough to choose the song.
    expect_said(command(*boris, "play Дорога"), "Зазвучала мелодия.");
    // The song's lines arrive after the reply to the command, so they are awaited with a long
    // limit of their own.
    boris->expect("донеслись первые звуки", 15000);
    boris->expect("По дороге на север, где снега глубоки", 15000);
    expect_said(command(*boris, "play stop"), "Мелодия затихает.");
}

TEST_F(CommunityExtrasOverTcp, PollFromStartToResults)
{
    ASSERT_NO_FATAL_FAILURE(immortal(ALEX));
    ASSERT_NO_FATAL_FAILURE(make(BORIS));
    ASSERT_NO_FATAL_FAILURE(make(GLEB));
    // Boris gets the level at which vote exists for him. Gleb keeps the level he was made with,
    // and for him the command is unknown.
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Levl", "40"));
    auto gleb = come_back(GLEB);
    expect_said(command(*gleb, "vote"), "Чего?");
    auto boris = come_back(BORIS);
    auto alex = come_back(ALEX);
    // From here until -e, what Alex types is poll text and not commands. The lines starting with a
    // number and a colon become the options.
    expect_said(alex->answer("vote new", "Режим редактирования"), "Готово.");
    alex->say("Куда пойдём?");
    alex->say("1: в лес");
    alex->say("2: в горы");
    command(*alex, "-e");
    command(*alex, "vote start");
    boris->expect("Объявляется новое голосование");
    const std::string shown = command(*boris, "vote show");
    expect_said(shown, "1...2'");
    expect_said(shown, "Количество проголосовавших: 0.");
    // The refused 3 and the repeated 1 must not count. That leaves a single vote for option 1,
    // which is the 100% expected below.
    expect_said(command(*boris, "vote 3"), "Надо указать номер варианта от 1 до 2.");
    expect_said(command(*boris, "vote 1"), "Принято. Спасибо за участие.");
    expect_said(command(*boris, "vote 1"), "Твоё мнение уже учтено.");
    command(*alex, "vote stop");
    command(*alex, "vote visible");
    boris->expect("Результаты голосования доступны для просмотра");
    expect_said(command(*boris, "vote show"), "   1 (100%) - Вариант в лес");
    boris->say("quit");
    alex->say("quit");
    ASSERT_NO_FATAL_FAILURE(restart());
    auto back = come_back(BORIS);
    expect_said(command(*back, "vote show"), "   1 (100%) - Вариант в лес");
}

TEST_F(CommunityExtrasOverTcp, DoomCardsAtTheTeller)
{
    ASSERT_NO_FATAL_FAILURE(make(BORIS));
    // One level below the 40 that the teller asks, to test the edge from both sides.
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Levl", "39"));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Room", "74055"));
    {
        auto boris = come_back(BORIS);
        expect_said(command(*boris, "doomcards start"), "говорит тебе 'Подрасти немного, потом снова приходи'");
        boris->say("quit");
        // Waiting for the close keeps the server's save on quitting from overwriting the edits
        // below.
        boris->expect_closed();
    }
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Levl", "40"));
    ASSERT_NO_FATAL_FAILURE(set_line(BORIS.name, "Room", "74055"));
    auto boris = come_back(BORIS);
    expect_said(command(*boris, "doomcards"), "Допустимые команды:");
    expect_said(command(*boris, "doomcards start"), "достаёт новую колоду карт.");
    const std::string got = command(*boris, "doomcards get");
    expect_said(got, "Для руны мне понадобятся... Хотя я лучше всё запишу");
    expect_said(got, "что-то пишет на доске.");
    // The list of wanted things hangs on a board whose keyword is the player's name between
    // underscores.
    const std::string board = command(*boris, "look _Boris_");
    expect_said(board, "мне понадобятся:");
    expect_said(board, "5) ");
    expect_said(command(*boris, "doomcards get"), "Но я тебе уже дала задание");
}

} // namespace
