// Immortals administering a mortal over TCP on the shipped world: levels,
// granted commands, a new password he logs in with, rewards, cloaks, and
// the server controls; and what a mortal or a lower immortal may not do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/world_over_tcp.h"

namespace {

const NewCharacter WIZ_IMPLEMENTOR{"Orvald", "Орвальд", "Secr3t", ""};
const NewCharacter WIZ_LOWER{"Semund", "Семунд", "Secr3t", ""};
const NewCharacter WIZ_MORTAL{"Bodrik", "Бодрик", "Secr3t", ""};

class WizAdminOverTcp : public WorldOverTcp {
protected:
    // The three by the altar: the implementor (trust 110 from his file),
    // a trust-105 immortal and the mortal.
    void make_the_three()
    {
        for (const NewCharacter& c : {WIZ_IMPLEMENTOR, WIZ_LOWER, WIZ_MORTAL}) {
            ASSERT_NO_FATAL_FAILURE(make(c));
            ASSERT_NO_FATAL_FAILURE(set_line(c.name, "Room", "3054"));
        }
        ASSERT_NO_FATAL_FAILURE(set_line(WIZ_IMPLEMENTOR.name, "Levl", "110"));
        ASSERT_NO_FATAL_FAILURE(add_line_before(WIZ_IMPLEMENTOR.name, "Levl", "Tru  110"));
        ASSERT_NO_FATAL_FAILURE(set_line(WIZ_LOWER.name, "Levl", "105"));
    }
    // The command's answer; a failure names the line it waited on.
    std::string cmd(TcpDialogue& d, const std::string& line)
    {
        SCOPED_TRACE(line);
        try {
            return command(d, line);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "no prompt after \"" << line << "\": " << e.what();
            return "";
        }
    }
    // Every file the server wrote under its folder, and its console.
    std::string everything_written() const
    {
        std::string all = server_.console();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(server_.directory()))
            if (entry.is_regular_file() && entry.path().extension() != ".are")
                all += read_file(entry.path());
        return all;
    }
};

TEST_F(WizAdminOverTcp, AnImplementorAdministersAMortal)
{
    ASSERT_NO_FATAL_FAILURE(make_the_three());
    auto god = come_back(WIZ_IMPLEMENTOR);
    auto lower = come_back(WIZ_LOWER);
    auto bob = come_back(WIZ_MORTAL);

    // A mortal never learns the commands exist.
    for (const char* line : {"stat", "setpass Orvald x", "reboot c", "tester list"})
        expect_said(cmd(*bob, line), "Чего?");

    expect_said(cmd(*god, "advance Bodrik 40"), "Изменяем уровень на 40.");
    expect_said(bob->expect("Ты теперь 40 уровень."), "Ты теперь 40 уровень.");
    god->say("trust Bodrik 0");

    expect_said(cmd(*god, "grant Bodrik goto"), "Команда goto добавлена в список допустимых.");
    // Room numbers are for immortals; a granted goto finds a room by name.
    expect_said(cmd(*bob, "goto Храм Мидгаарда"), "Храм Мидгаарда");
    cmd(*bob, "goto Orvald");
    expect_said(cmd(*god, "grant Bodrik goto say"),
                "Команда goto удалена из списка допустимых.\r\nsay: not an immortal command.");
    expect_said(cmd(*god, "grant Bodrik grant"), "This command can't be granted!");

    expect_said(cmd(*god, "prize Bodrik gold 100"), "в награду");
    expect_said(bob->expect("в награду"), "в награду");
    expect_said(cmd(*god, "prize Bodrik plushka 4"), "Игроку можно дать от 1 до 3 плюшек.");
    expect_said(cmd(*god, "prize Bodrik plushka 1"), "в награду");
    expect_said(cmd(*god, "invis"), "Ты медленно таешь в воздухе.");
    expect_said(cmd(*god, "invis"), "Ты плавно появляешься из воздуха.");
    expect_said(cmd(*god, "poofin appears"), "You must include your name.");
    expect_said(cmd(*god, "prefix say"), "Prefix set to say.");
    expect_said(cmd(*god, "prefix"), "Prefix removed.");
    expect_said(cmd(*god, "vislist add Bodrik"), "Игрок Bodrik добавлен в Visible List.");

    expect_said(cmd(*lower, "setpass Bodrik x"), "Чего?");
    expect_said(cmd(*god, "reboot 125"), "MUD будет перезагружен через 125 ticks.");
    expect_said(cmd(*god, "reboot status"), "Перезагрузка через 2 часов 5 минут.");
    expect_said(cmd(*god, "reboot c"), "Перезагрузка отменена.");
    expect_said(cmd(*god, "tick a"), "All updates.");

    expect_said(cmd(*god, "disable gossip"), "gossip: команда запрещена.");
    expect_said(cmd(*bob, "gossip hello"), "Эта команда в данный момент запрещена.");
    expect_said(cmd(*god, "disable -list"), "Запрещённые для исполнения команды:\r\ngossip\r\n");
    expect_said(cmd(*god, "disable gossip"), "gossip: команда разрешена.");

    // The new password lets him in and the old one no longer.
    expect_said(cmd(*god, "setpass Bodrik s3cret!"), "Password for Bodrik set.");
    bob->say("quit");
    bob->expect_closed();
    {
        TcpDialogue old(port_);
        old.choose_utf8_codepage();
        old.answer(WIZ_MORTAL.name, OLD_PASSWORD_PROMPT);
        old.answer(WIZ_MORTAL.password, "Неправильный пароль.");
    }
    NewCharacter renewed = WIZ_MORTAL;
    renewed.password = "s3cret!";
    auto back = come_back(renewed);
    expect_said(cmd(*back, "score"), "Бодрик");
    EXPECT_EQ(everything_written().find("s3cret!"), std::string::npos);

    // An empty password locks the account.
    expect_said(cmd(*god, "setpass Bodrik"), "Empty password for Bodrik set.");
    back->say("quit");
    back->expect_closed();
    TcpDialogue locked(port_);
    locked.choose_utf8_codepage();
    locked.answer(WIZ_MORTAL.name, OLD_PASSWORD_PROMPT);
    locked.say("");
    const std::string after = locked.drain(1500);
    EXPECT_EQ(plain(after).find(utf8(GAME_PROMPT)), std::string::npos) << visible(after);
}

// The test server's folders lie beside the run directory; a tester's
// profile is copied there with "test" granted in that copy only.
TEST_F(WizAdminOverTcp, TheTesterListKeepsProfilesOnTheTestServer)
{
    ASSERT_NO_FATAL_FAILURE(make_the_three());
    const std::filesystem::path test_server = server_.directory().parent_path() / "test";
    for (const char* dir : {"player", "gods", "russian", "ipsec"})
        std::filesystem::create_directories(test_server / dir);
    auto god = come_back(WIZ_IMPLEMENTOR);
    auto bob = come_back(WIZ_MORTAL);

    expect_said(cmd(*god, "tester add Bodrik"), "стал тестером!");
    expect_said(bob->expect("Ты стал тестером!"), "Ты стал тестером!");
    std::vector<std::string> granted;
    for (const std::string& line : lines_of(read_file(test_server / "player" / "Bodrik")))
        if (line.rfind("WizComm", 0) == 0)
            granted.push_back(line);
    EXPECT_EQ(granted, std::vector<std::string>{"WizComm test~"});
    EXPECT_TRUE(std::filesystem::exists(test_server / "ipsec" / "Bodrik.ips"));

    expect_said(cmd(*god, "tester list"), "Список тестеров");
    expect_said(cmd(*god, "tester list test"), "Bodrik");
    const std::string synced = cmd(*god, "tester sync Bodrik");
    expect_said(synced, "Готово.");
    EXPECT_EQ(plain(synced).find(utf8("скопирован")), std::string::npos) << visible(synced);
    expect_said(cmd(*god, "tester del Bodrik"), "перестал быть тестером!");
    EXPECT_FALSE(std::filesystem::exists(test_server / "player" / "Bodrik"));
    cmd(*bob, "save");
    EXPECT_EQ(read_file(player_file(WIZ_MORTAL.name)).find("WizComm"), std::string::npos);
}

} // namespace
