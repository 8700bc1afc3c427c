// The multis command: listing, splitting off and joining the characters of
// an account; the account views of the multis and ipsec commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "comm.h"
#include "handlers.h"
#include "login.h"
#include "mem.h"
#include "movement.h"
#include "save.h"
#include "services.h"
#include "util.h"
#include "wiznet.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

namespace {

namespace fs = std::filesystem;

// Bit 36 of the act flags, built from int64_t(1) because shifting a 32-bit int that far is
// undefined. "Act k" in a player file reads back as this bit, and class columns show it as "+K".
constexpr int64_t KNIGHT = int64_t(1) << 36;

// Gleb plays (level 20, a warrior, connected from 10.0.0.5); his account
// "Gleb" also holds Olga (mage, thief, now a warrior knight; 499 qp) and
// Petr (cleric, 500 qp), who are not in the game. Anna's account holds Anna,
// Boris and Vera; Kira has an account of her own. Every account's password
// is "<Name>12ab".
class MultisTest : public ::testing::Test {
protected:
    // Builds the accounts in memory first and saves each one after its last character is added,
    // because the file holds just the characters known at that moment. Anna's and Kira's accounts
    // are locals, so once setup ends they exist only on disk.
    MultisTest() : players_(scratch_directory() / "player"), accounts_(scratch_directory() / "ipsec")
    {
        fs::create_directories(players_);

        gleb = w.add_player("Gleb", "Глеб||а|у|а|ом|е", SEX_MALE, 20, w.square);
        // Class numbers as the lists print them: 0 is M, 1 is C or "Cle", 2 is T, 3 is W or "War".
        gleb->pcdata->char_class = 3;
        output.attach(gleb);
        LOGIN_DATA& account = gleb->pcdata->login;
        // An account carries the id of one of its characters: Gleb here, Anna and Kira below, and
        // Petr once he has been split off.
        account.id = int(gleb->id);
        account.this_ip = parse_ip_address("10.0.0.5");
        account.email = "gleb@example.org";
        account.add_multi(gleb);
        EXPECT_TRUE(account.set_password("Gleb12ab"));
        // 499 quest points is one short of the price of a split, while Petr's 500 meets it
        // exactly; the splitting tests rest on this pair.
        olga_id = offline("Olga", "Ольг|а|и|е|у|ой|е", 15, account, 499, [](CHAR_DATA* ch) {
            ch->pcdata->char_class = 3;
            ch->pcdata->incarnations = 3;
            ch->pcdata->more_classes.push_back(0);
            ch->pcdata->more_classes.push_back(2);
            ch->act |= KNIGHT;
        });
        petr_id = offline("Petr", "Петр||а|у|а|ом|е", 30, account, 500,
                          [](CHAR_DATA* ch) { ch->pcdata->char_class = 1; });
        EXPECT_TRUE(account.save());
        EXPECT_TRUE(save_character(gleb));

        LOGIN_DATA anna;
        // The name must be set before the first offline() call, which copies it into each
        // character's login record and so into the player file.
        anna.name = "Anna";
        EXPECT_TRUE(anna.set_password("Anna12ab"));
        anna.id = offline("Anna", "Анн|а|ы|е|у|ой|е", 12, anna, 0);
        offline("Boris", "Борис||а|у|а|ом|е", 14, anna, 0);
        offline("Vera", "Вер|а|ы|е|у|ой|е", 16, anna, 0);
        EXPECT_TRUE(anna.save());

        LOGIN_DATA kira;
        kira.name = "Kira";
        EXPECT_TRUE(kira.set_password("Kira12ab"));
        kira.id = offline("Kira", "Кир|а|ы|е|у|ой|е", 18, kira, 0);
        EXPECT_TRUE(kira.save());
        // Drops whatever setup sent to Gleb and to the sites channel, so that a test's first
        // take() returns only what its own command produced.
        output.take(gleb);
        sites_.take();
    }
    ~MultisTest() override
    {
        // The accounts folder itself stays and its files are removed by name, so a test that saves
        // an account under a new name must add that name here. Removing a file that does not exist
        // is no error.
        for (const char* name : {"Gleb", "Olga", "Petr", "Anna", "Boris", "Vera", "Kira", "Zeus", "Odin", "Hera"})
            fs::remove(accounts_ / (std::string(name) + ".ips"));
        fs::remove_all(players_);
        fs::remove_all(scratch_directory() / "gods");
    }

    // A character of the account with a player file, not in the game.
    int offline(const char* name, const char* rus, int level, LOGIN_DATA& account, int quest_points,
                void (*setup)(CHAR_DATA*) = nullptr)
    {
        // Made without a room, saved, then taken out of the world. Setup runs before add_multi()
        // and the save, so classes and flags set there are in place when the character is
        // recorded. The caller still has to save the account.
        CHAR_DATA* ch = w.add_player(name, rus, SEX_FEMALE, level, nullptr);
        ch->pcdata->quest_points = quest_points;
        ch->pcdata->login.name = account.name;
        if (setup)
            setup(ch);
        account.add_multi(ch);
        // Read before the character leaves the world, since ch is not to be used after that.
        const int id = int(ch->id);
        EXPECT_TRUE(save_character(ch));
        remove_char_from_world(ch);
        return id;
    }

    std::string run(CHAR_DATA* ch, const char* argument)
    {
        // do_multis() takes a writable buffer, so the literal is copied into a string first. The
        // result is everything sent to ch since the last take(), which is this command's answer as
        // long as earlier output was taken.
        std::string line = argument;
        do_multis(ch, line.data());
        return output.take(ch);
    }

    std::string account_file(const char* name)
    {
        const fs::path path = accounts_ / (std::string(name) + ".ips");
        return fs::exists(path) ? read_file(path) : "(none)";
    }

    LOGIN_DATA stored(const char* name)
    {
        // Reads the file anew on each call, so the result shows what was written to disk and not
        // the copy a player in the game holds.
        LOGIN_DATA account;
        const fs::path path = accounts_ / (std::string(name) + ".ips");
        EXPECT_TRUE(account.load(name, path.c_str(), false)) << name;
        return account;
    }

    // The characters of the account as its file holds them.
    std::string stored_names(const char* name)
    {
        std::string names;
        // The range binds to a member of the returned temporary, which keeps that whole account
        // alive until the loop ends. Names come in the order of a reloaded account, oldest member
        // first: "Gleb Olga" where names_of() gives "Olga Gleb" for the copy in memory.
        for (const LoginMulti& m : stored(name).multis)
            names += std::string(names.empty() ? "" : " ") + m.eng.c_str();
        return names;
    }

    // Lists an account in memory, where add_multi() leaves the newest member in front: after setup
    // Gleb's reads "Petr Olga Gleb". Tests compare the exact string, so order counts as well as
    // membership.
    static std::string names_of(const LOGIN_DATA& account)
    {
        std::string names;
        for (const LoginMulti& m : account.multis)
            names += std::string(names.empty() ? "" : " ") + m.eng.c_str();
        return names;
    }

    std::string login_line(const char* player)
    {
        const std::string text = read_file(players_ / player);
        // The leading newline makes the key match only at the start of a line. For "\nLogin
        // Petr~\n" the match is at 0 and the next newline at 12, so 12 - 0 - 1 = 11 characters are
        // returned: "Login Petr~". A file without the line gives an empty string.
        const size_t at = text.find("\nLogin ");
        return at == std::string::npos ? "" : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    }

    std::string player_file(const char* player) { return read_file(players_ / player); }

    // An immortal in the game, with an account of its own.
    CHAR_DATA* immortal(const char* name, int level)
    {
        // Stands in the same room as Gleb. The account is set up on the record only and nothing is
        // saved here; tests that compare files create their immortals before taking the first
        // all_files() snapshot.
        CHAR_DATA* ch = w.add_player(name, "", SEX_MALE, level, w.square);
        ch->pcdata->login.id = int(ch->id);
        ch->pcdata->login.add_multi(ch);
        output.attach(ch);
        return ch;
    }

    // What a refused command must leave as it was: each account's password
    // and characters, each player's account and quest points. (Releasing a
    // player loaded for the command saves it again, so whole files may be
    // rewritten with the same content in another order.)
    std::string all_files()
    {
        std::string all;
        for (const fs::path& folder : {accounts_, players_}) {
            // Each file adds its name even when no line matches a key, so a file that appears or
            // vanishes changes the result just as an altered fact does.
            for (const std::string& name : entries(folder)) {
                std::vector<std::string> facts;
                std::istringstream lines(read_file(folder / name));
                for (std::string line; std::getline(lines, line);)
                    for (const char* key : {"Pass ", "MId ", "Login ", "QuestPnts "})
                        if (line.rfind(key, 0) == 0)
                            facts.push_back(line);
                // Sorting removes the line order within a file, which a rewrite may change without
                // changing any fact.
                std::sort(facts.begin(), facts.end());
                all += name + ":";
                for (const std::string& fact : facts)
                    all += " " + fact;
                all += "\n";
            }
        }
        return all;
    }

    // What nobody may see: the passwords typed in these tests.
    static void expect_no_password(const std::string& text)
    {
        // Fragments shared by the typed passwords: "12ab" ends the existing ones, "34cd" the new
        // ones and "Wrong" starts the bad one. A password without any of these would slip past the
        // check.
        for (const char* secret : {"12ab", "34cd", "Wrong"})
            EXPECT_EQ(std::string::npos, text.find(secret)) << text;
    }

    // Members are built in the order they are declared and destroyed in reverse, so this scope
    // covers the whole life of the world below it.
    SavingScope saving_{true};
    // Must stay above sites_, whose initialiser uses w.square.
    TinyWorld w;
    OutputCapture output;
    // Another immortal who follows the sites channel.
    WiznetListener sites_{WIZ_SITES, 110, w.square};
    fs::path players_;
    fs::path accounts_;
    CHAR_DATA* gleb = nullptr;
    // Ids are kept instead of pointers because Olga and Petr have left the world by the time a
    // test runs.
    int olga_id = 0;
    int petr_id = 0;
};

// Expected row of the wide list, the form a high immortal sees. Callers pass the names already
// padded to the column; only the id, known at run time, is aligned here, to the right in ten
// places. The colour reset follows the name.
std::string wide_row(const char* names, const char* rest, int id, const char* first_names)
{
    char text[512];
    snprintf(text, sizeof text, " %s\x1b[0;37m | %s | %10d | %s\r\n", names, rest, id, first_names);
    return text;
}

// ---------------------------------------------------------------------------
// The list

TEST_F(MultisTest, APlayerListsHisOwnCharacters)
{
    // Petr's file ends before the statistics: the account's names stand in
    // for what it would tell.
    const std::string petr = player_file("Petr");
    write_file(players_ / "Petr", petr.substr(0, petr.find("StatPCkilled")));

    // Rows follow Gleb's copy in memory, newest member first. Olga's classes 0 and 2 come before
    // her present class 3, giving "MTW", with "+K" for the knight flag. Petr's cut file yields no
    // summary, so race, level and class stay blank.
    EXPECT_EQ("      Имя      |     Раса     | Уровень |  Класс\r\n"
              "---------------+--------------+---------+---------\r\n"
              "      Петр     |              |         |        \r\n"
              "     Ольга     |     human    |    15   |  MTW +K\r\n"
              "      Глеб     |     human    |    20   |  War   \r\n"
              "\r\nВсего 3 персонажа.\r\n"
              "Email: gleb@example.org\r\n",
              run(gleb, "list"));
    EXPECT_EQ(run(gleb, "list"), run(gleb, "спис")) << "the Russian word may be shortened";
}

TEST_F(MultisTest, AHighImmortalListsAnotherAccountWithIdsAndFirstNames)
{
    // The first names are set on Gleb's copy and then saved, because the command names Olga, who
    // is offline. The expected order Gleb, Olga, Petr is that of an account read back from its
    // file. Only the Russian first name appears in the list.
    LoginMulti* petr = gleb->pcdata->login.find_multi(petr_id);
    petr->eng0 = "Pyotr";
    petr->rus0 = "Пётр";
    ASSERT_TRUE(gleb->pcdata->login.save());
    CHAR_DATA* zeus = immortal("Zeus", 103);

    const std::string list = run(zeus, "olga list");
    EXPECT_EQ("      Имя      |     Раса     | Уровень |  Класс  |     Id     | Первое имя\r\n"
              "---------------+--------------+---------+---------+------------+---------------\r\n" +
                  wide_row("     Глеб    ", "    human    |    20   |  War   ", int(gleb->id), "             ") +
                  wide_row("    Ольга    ", "    human    |    15   |  MTW +K", olga_id, "             ") +
                  wide_row("     Петр    ", "    human    |    30   |  Cle   ", petr_id, "     Пётр    ") +
                  "\r\nВсего 3 персонажа.\r\nEmail: gleb@example.org\r\n",
              list);
    // Olga must be loaded to reach her account, and this walk checks that she was released again;
    // a record no longer marked valid does not count.
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        EXPECT_FALSE(ch->valid && !strcmp(ch->name, "Olga")) << "loaded for the command only";
}

TEST_F(MultisTest, TargetsAndSubcommands)
{
    // The levels lie around the limits: 103 may name another account, 102 may not, and 105 is out
    // of reach for 103 while the reverse is allowed.
    CHAR_DATA* zeus = immortal("Zeus", 103);
    CHAR_DATA* odin = immortal("Odin", 105);
    CHAR_DATA* hera = immortal("Hera", 102);
    const std::string usage = "Возможные команды: список, отделить, добавить.\r\n";
    struct Case {
        CHAR_DATA* user;
        const char* argument;
        std::string answer;
    };
    // For Zeus and Odin the first word names the account and is resolved before the subcommand, so
    // "" lacks an account while "olga" alone gets the usage line. For Gleb and Hera the first word
    // is the subcommand itself, so "olga" is just an unknown one.
    const Case cases[] = {
        {gleb, "", usage},
        {gleb, "fly", usage},
        {gleb, "li", usage}, // "list" is typed in full
        {gleb, "olga list", usage},
        {hera, "olga list", usage}, // below 103 an immortal has only his own account
        {zeus, "", "Не указан аккаунт.\r\n"},
        {zeus, "Nobody list", "Аккаунт не найден.\r\n"},
        {zeus, "odin list", "Не хватает уровня.\r\n"},
        {zeus, "olga", usage},
        {odin, "zeus fly", usage},
    };
    for (const Case& c : cases) {
        // Adds the argument to any failure message, which shows the row of the table that failed.
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(c.answer, run(c.user, c.argument));
    }
}

// ---------------------------------------------------------------------------
// Splitting off

TEST_F(MultisTest, APlayerSplittingPaysFiveHundredQuestPoints)
{
    // Olga's 499 points are tried first: the refusal must leave the files as they were before the
    // paying case changes them.
    const std::string before = all_files();
    EXPECT_EQ("У отделяемого персонажа не хватает QP. Необходимо минимум 500 qp.\r\n",
              run(gleb, "split olga Olga34cd"));
    EXPECT_EQ(before, all_files());

    LogCapture log;
    EXPECT_EQ("Персонаж Petr отделён от Вашего аккаунта, с него списано 500 qp.\r\n", run(gleb, "split petr Petr34cd"));
    // The same two characters in both checks: newest first in memory, oldest first when read back.
    EXPECT_EQ("Olga Gleb", names_of(gleb->pcdata->login));
    EXPECT_EQ("Gleb Olga", stored_names("Gleb"));
    EXPECT_EQ("Petr", stored_names("Petr"));
    EXPECT_TRUE(stored("Petr").check_password("Petr34cd"));
    // The new account takes the id of the character split off.
    EXPECT_EQ(petr_id, stored("Petr").id);
    EXPECT_EQ("Login Petr~", login_line("Petr"));
    EXPECT_EQ(std::string::npos, player_file("Petr").find("QuestPnts")) << "500 - 500 is not written";
    EXPECT_NE(std::string::npos, log.text().find("Gleb: split Petr off the account of Gleb"));
    // take() empties the channel, so the text is kept for the password check below. The refused
    // attempt was not taken separately, so the exact match also proves that it announced nothing.
    const std::string seen = sites_.take();
    EXPECT_EQ("Gleb: split Petr off the account of Gleb\r\n", seen);
    expect_no_password(log.text());
    expect_no_password(seen);
}

TEST_F(MultisTest, AHighImmortalSplitsWithoutQuestPoints)
{
    CHAR_DATA* zeus = immortal("Zeus", 103);
    EXPECT_EQ("Персонаж Olga отделён от аккаунта персонажа Gleb.\r\n", run(zeus, "gleb split olga Olga34cd"));
    // Zeus gave the command, yet Gleb's own copy in the game must lose Olga too, or his next save
    // would bring her back.
    EXPECT_EQ("Petr Gleb", names_of(gleb->pcdata->login));
    EXPECT_EQ("Gleb Petr", stored_names("Gleb"));
    EXPECT_TRUE(stored("Olga").check_password("Olga34cd"));
    // The same 499 points that stopped Gleb are no obstacle here and are left untouched.
    EXPECT_NE(std::string::npos, player_file("Olga").find("QuestPnts 499\n"));
}

TEST_F(MultisTest, SplitRefusalsChangeNothing)
{
    CHAR_DATA* zeus = immortal("Zeus", 103);
    const std::string weak = "Новый пароль недопустим.\r\n";
    const std::string kinds = "Пароль должен содержать не меньше 1 цифры, 1 малой и 1 большой буквы.\r\n" + weak;
    struct Case {
        CHAR_DATA* user;
        const char* argument;
        std::string answer;
    };
    // Each row fails at one check. "Pe34c" has 5 characters and "Petr34cd9" has 9, outside 6 to 8.
    // The next three lack a capital, a small letter and a digit in turn. In "Пётр34cd" the digits
    // and small letters are there, so the Cyrillic capital does not count as one.
    const Case cases[] = {
        {gleb, "split", "Необходимо указать отделяемого персонажа.\r\n"},
        {gleb, "split gleb Gleb34cd", "Отделяемый персонаж сейчас в игре.\r\n"},
        {gleb, "отделить Глеб Gleb34cd", "Отделяемый персонаж сейчас в игре.\r\n"},
        {gleb, "split nobody Nobo34cd", "Отделяемый персонаж не найден.\r\n"},
        {gleb, "split kira Kira34cd", "На Вашем аккаунте нет такого персонажа.\r\n"},
        {zeus, "olga split kira Kira34cd", "Персонажи на разных аккаунтах.\r\n"},
        {zeus, "olga split olga Olga34cd", "Один и тот же персонаж.\r\n"},
        {gleb, "split petr", "Необходимо указать пароль.\r\n"},
        // The new account's password follows the rules of a new password.
        {gleb, "split petr Pe34c", "Пароль должен иметь длину от 6 до 8 символов!\r\n" + weak},
        {gleb, "split petr Petr34cd9", "Пароль должен иметь длину от 6 до 8 символов!\r\n" + weak},
        {gleb, "split petr petr34cd", kinds},
        {gleb, "split petr PETR34CD", kinds},
        {gleb, "split petr PetrPetr", kinds},
        {gleb, "split petr Пётр34cd", kinds},
    };
    // Taken once, after Zeus exists, and compared after every row, so a change made by one refusal
    // cannot be hidden by a later one.
    const std::string before = all_files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(c.answer, run(c.user, c.argument));
        EXPECT_EQ(before, all_files());
        EXPECT_EQ("Petr Olga Gleb", names_of(gleb->pcdata->login));
    }
    // Nothing was taken during the loop, so this one check covers every refusal in the table.
    EXPECT_EQ("", sites_.take());
}

// ---------------------------------------------------------------------------
// Joining

TEST_F(MultisTest, JoiningWithAWrongPasswordMakesThePlayerWait)
{
    const std::string before = all_files();
    LogCapture log;
    // "Wrong1aB" meets the rules for a new password, with 8 characters, a digit and both kinds of
    // letter, so it is refused only because it does not match Kira's.
    EXPECT_EQ("Неправильный пароль.\r\n", run(gleb, "add kira Wrong1aB"));
    EXPECT_GE(gleb->wait, 36);
    EXPECT_NE(std::string::npos, log.text().find("Gleb: bad multis password for kira"));
    const std::string seen = sites_.take();
    // The channel shows the Russian name where the log has "Gleb".
    EXPECT_EQ("Глеб: bad multis password for kira.\r\n", seen);
    expect_no_password(log.text());
    expect_no_password(seen);
    EXPECT_EQ(before, all_files());

    // A longer wait is kept.
    gleb->wait = 100;
    run(gleb, "add kira Wrong1aB");
    // The penalty is a lower bound on the wait: 100 is neither cut to 36 nor raised to 136.
    EXPECT_EQ(100, gleb->wait);
}

TEST_F(MultisTest, TheJoiningAccountsRulesGuardItsCharacters)
{
    LOGIN_DATA kira = stored("Kira");
    kira.allow_address(parse_ip_address("192.168.0.1"));
    ASSERT_TRUE(kira.save());
    const std::string before = all_files();
    LogCapture log;
    EXPECT_EQ("Сработала защита по IP-адресу.\r\n", run(gleb, "add kira Kira12ab"));
    EXPECT_GE(gleb->wait, 36);
    EXPECT_NE(std::string::npos, log.text().find("Gleb: multis IP defence checked for kira"));
    expect_no_password(log.text());
    EXPECT_EQ(before, all_files());
}

TEST_F(MultisTest, JoinRefusals)
{
    CHAR_DATA* zeus = immortal("Zeus", 103);
    struct Case {
        CHAR_DATA* user;
        const char* argument;
        const char* answer;
    };
    // Olga herself is offline, but her account is the one Gleb is playing, and that is enough for
    // the "in the game" answer. Zeus gives no password for Gleb, and the same check stops him.
    const Case cases[] = {
        {gleb, "add", "Какого персонажа присоединить?\r\n"},
        {gleb, "add kira", "Необходимо указать пароль.\r\n"},
        {gleb, "add nobody Nobo12ab", "Присоединяемый персонаж не найден.\r\n"},
        {gleb, "add olga Gleb12ab", "Присоединяемый персонаж сейчас в игре.\r\n"},
        {zeus, "kira add gleb", "Присоединяемый персонаж сейчас в игре.\r\n"},
    };
    const std::string before = all_files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(c.answer, run(c.user, c.argument));
        EXPECT_EQ(before, all_files());
    }
    // Unlike a wrong password, none of these refusals makes the player wait.
    EXPECT_EQ(0, gleb->wait);
}

TEST_F(MultisTest, JoiningAThreeCharacterAccountNeedsTheCommandTwice)
{
    const std::string before = all_files();
    // The password is right, yet the first command only asks for confirmation, since Anna's
    // account holds more than one character.
    EXPECT_EQ("На присоединяемом аккаунте больше одного персонажа.\r\nЧтобы продолжить, повторите эту команду.\r\n",
              run(gleb, "add anna Anna12ab"));
    EXPECT_EQ(before, all_files());

    LogCapture log;
    EXPECT_EQ("Персонаж Anna присоединён к Вашему аккаунту.\r\n", run(gleb, "add anna Anna12ab"));
    EXPECT_EQ(0u, gleb->pcdata->confirm & CONFIRM_MULTIS_ADD) << "the confirmation is used up";
    // 3 of Gleb's and 3 of Anna's, first in the copy Gleb holds, then in the file.
    EXPECT_EQ(6, gleb->pcdata->login.count_multis());
    LOGIN_DATA joined = stored("Gleb");
    EXPECT_EQ(6, joined.count_multis());
    // The account that is joined to keeps its password; the one that joins loses its own, along
    // with its file.
    EXPECT_TRUE(joined.check_password("Gleb12ab"));
    EXPECT_FALSE(joined.check_password("Anna12ab"));
    EXPECT_FALSE(fs::exists(accounts_ / "Anna.ips"));
    // The player files of offline characters must name the new account too, because the file of
    // the old one is gone.
    for (const char* name : {"Anna", "Boris", "Vera"})
        EXPECT_EQ("Login Gleb~", login_line(name)) << name;
    EXPECT_NE(std::string::npos, log.text().find("Gleb: Concatenate Anna and Gleb"));
    // An exact match, so the first, unconfirmed attempt sent nothing to the channel.
    EXPECT_EQ("Gleb: Concatenate Anna and Gleb, Gleb's password is set as account password\r\n", sites_.take());
    expect_no_password(log.text());
}

TEST_F(MultisTest, OneCharacterJoinsAtOnceAndAnImmortalNeedsNoPassword)
{
    EXPECT_EQ("Персонаж Kira присоединён к Вашему аккаунту.\r\n", run(gleb, "добавить kira Kira12ab"));
    EXPECT_EQ("Gleb Olga Petr Kira", stored_names("Gleb"));

    CHAR_DATA* zeus = immortal("Zeus", 103);
    // Anna's account has three characters, but an immortal joins it with a single command and no
    // password. Kira has already joined, so 4 + 3 = 7.
    EXPECT_EQ("Персонаж Anna присоединён к аккаунту персонажа Gleb.\r\n", run(zeus, "gleb add anna"));
    EXPECT_EQ(7, stored("Gleb").count_multis());
}

// A player in the game holds his own copy of the account and writes it back
// when he leaves: joining through another character of the account must not
// be undone by that.
TEST_F(MultisTest, AJoinReachesTheCopiesOfPlayersInTheGame)
{
    // The two accounts get different playing times to show how they merge: the result below is
    // 5000, the larger of 100 and 5000, not their sum.
    gleb->pcdata->login.played = 100;
    LOGIN_DATA kira = stored("Kira");
    kira.played = 5000;
    ASSERT_TRUE(kira.save());
    CHAR_DATA* zeus = immortal("Zeus", 103);
    // Zeus names Olga, who is offline, so Gleb's copy is not the one addressed and must be brought
    // up to date separately.
    EXPECT_EQ("Персонаж Kira присоединён к аккаунту персонажа Olga.\r\n", run(zeus, "olga add kira"));
    EXPECT_NE(std::string::npos, names_of(gleb->pcdata->login).find("Kira"));
    EXPECT_EQ(4, gleb->pcdata->login.count_multis());
    EXPECT_EQ(5000, gleb->pcdata->login.played);

    // Stands in for the save made when Gleb leaves: his copy overwrites the file and must still
    // hold all four characters and the old password.
    ASSERT_TRUE(gleb->pcdata->login.save());
    EXPECT_EQ(4, stored("Gleb").count_multis());
    EXPECT_TRUE(stored("Gleb").check_password("Gleb12ab"));
}

// ---------------------------------------------------------------------------
// Character summaries

TEST_F(MultisTest, ASummaryNeedsTheWholePlayerSection)
{
    // The description deliberately has a line reading "StatPCkilled~". It is text up to the
    // closing tilde, not the key, so this head alone must not pass for a whole section.
    const std::string head = "#PLAYER\nName Dima~\nShD Дим|а|ы|е|у|ой|е~\nDesc Высокий.\nStatPCkilled~\n"
                             "Race wolf~\nTSex 2\nLevl 30\nTru 35\nCla 3\nAct k\nIncr 3\nClasses 0 2\n";
    struct Case {
        const char* name;
        std::string file;
        bool read;
        const char* column;
    };
    // A summary counts as read once the StatPCkilled key is met inside the player section. The
    // column is six wide: with "Classes 0 1 2 0 1" and Cla 3 only the first four letters, "MCTM",
    // fit before "+K". A lone class uses its three-letter name, padded.
    const Case cases[] = {
        {"the whole section", head + "StatPCkilled 4\nEnd\n#END\n", true, "MTW +K"},
        {"the key in any case", head + "STATPCKILLED 4\n", true, "MTW +K"},
        {"one class", "#PLAYER\nName Dima~\nCla 1\nIncr 1\nStatPCkilled 0\n", true, "Cle   "},
        {"no class", "#PLAYER\nName Dima~\nStatPCkilled 0\n", true, "      "},
        {"more classes than the column holds", "#PLAYER\nCla 3\nIncr 6\nClasses 0 1 2 0 1\nAct k\nStatPCkilled 0\n",
         true, "MCTM+K"},
        {"the file ends first", head, false, ""},
        {"the section ends first", head + "End\n#END\nStatPCkilled 4\n", false, ""},
        {"not a player file", "#OBJECT\nStatPCkilled 4\n", false, ""},
        {"an empty file", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(players_ / "Dima", c.file);
        // Fresh for each row, so no value is carried over from the file before.
        PlayerSummary summary;
        ASSERT_EQ(c.read, read_player_summary("Dima", summary));
        if (c.read) {
            EXPECT_STREQ(c.column, summary.class_column);
        }
    }

    write_file(players_ / "Dima", head + "StatPCkilled 4\n");
    PlayerSummary summary;
    // The lower-case name still finds the file "Dima".
    ASSERT_TRUE(read_player_summary("dima", summary));
    EXPECT_STREQ("Dima", summary.eng.c_str());
    EXPECT_STREQ("Дим|а|ы|е|у|ой|е", summary.rus.c_str());
    EXPECT_EQ(w.wolf_race, summary.race);
    EXPECT_EQ(2, summary.sex);
    EXPECT_EQ(35, summary.level) << "the later of Levl and Tru";
    EXPECT_EQ(3, summary.classes);
    EXPECT_EQ(KNIGHT, summary.act);
    EXPECT_FALSE(read_player_summary("Nobody", summary));
    EXPECT_FALSE(read_player_summary("../ipsec/Gleb", summary));
}

TEST_F(MultisTest, ASummaryOfAPlayerInTheGameComesFromTheRecord)
{
    PlayerSummary summary;
    ASSERT_TRUE(read_player_summary("GLEB", summary));
    EXPECT_STREQ("Gleb", summary.eng.c_str());
    EXPECT_EQ(20, summary.level);
    EXPECT_STREQ("War   ", summary.class_column);
    // Changed on the record and not saved: the file still says level 20, so "Imm." can come only
    // from the character in the game.
    gleb->level = 102;
    ASSERT_TRUE(read_player_summary("Gleb", summary));
    EXPECT_STREQ("Imm.  ", summary.class_column);
}

// ---------------------------------------------------------------------------
// Account views

TEST_F(MultisTest, AccessRulesView)
{
    LOGIN_DATA& account = gleb->pcdata->login;
    account.max_ip[0] = 0xFFFFFFFF;
    account.min_ip[1] = account.max_ip[1] = parse_ip_address("10.0.0.5");
    account.min_ip[2] = parse_ip_address("10.0.0.0");
    account.max_ip[2] = parse_ip_address("10.0.0.255");
    account.show_access_rules(gleb);
    EXPECT_EQ("Правила доступа:\r\n"
              "Правило 1:\tВсе адреса разрешены.\r\n"
              "Правило 2:\tРазрешён адрес 10.0.0.5\r\n"
              "Правило 3:\tРазрешены адреса от 10.0.0.0 до 10.0.0.255\r\n"
              "Правило 4:\tЗарезервировано.\r\n"
              "Нынешний адрес: 10.0.0.5\r\n",
              output.take(gleb));
}

TEST_F(MultisTest, HistoryViewsListRecordsOldestFirst)
{
    LOGIN_DATA& account = gleb->pcdata->login;
    IpRecord recent;
    recent.ip = parse_ip_address("10.1.2.3");
    recent.mask = 0xFFFFFE00;
    recent.host = "ppp12.isp.ru";
    // Offset of the domain within the host name: skipping the 6 characters of "ppp12." leaves
    // "isp.ru".
    recent.domain = 6;
    recent.first = 1700000000;
    recent.last = 1700090000;
    // Seconds played, shown as hours: 5400 / 3600 = 1.50. It is independent of the span from first
    // to last, which is 90000 seconds here.
    recent.total = 5400;
    IpRecord old;
    old.ip = parse_ip_address("192.168.7.9");
    old.host = "-";
    old.first = 1600000000;
    old.last = 1600003600;
    old.total = 3600;
    // The newer record goes in first, so both views have to turn the order round to list the
    // oldest first.
    account.history.records.push_back(recent);
    account.history.records.push_back(old);

    // Expected times use the same conversion as the program, so the test does not depend on the
    // time zone. Each result is copied into a string at once, which lets several calls share one
    // expression.
    auto when = [](int64_t t) { return std::string(time_to_text(time_t(t))); };
    account.show_history(gleb);
    EXPECT_EQ("История игры для группы персонажей Gleb:\r\n"
              "Домен: - (последний: -)\r\n"
              " IP: 192.168.7.0 - 192.168.7.255 (последний: 192.168.7.9)\r\n"
              " Применялся с " + when(1600000000) + " по " + when(1600003600) + "\r\n"
              " Наиграно часов: 1.00\r\n"
              "Домен: isp.ru (последний: ppp12.isp.ru)\r\n"
              " IP: 10.1.2.0 - 10.1.3.255 (последний: 10.1.2.3)\r\n"
              " Применялся с " + when(1700000000) + " по " + when(1700090000) + "\r\n"
              " Наиграно часов: 1.50\r\n"
              "Нынешний адрес: 10.0.0.5\r\n",
              output.take(gleb));

    // The brief view has one line per record: the last time without the first four characters of
    // its text, the hours, the last address and the domain without the host.
    account.show_history_brief(gleb);
    EXPECT_EQ("Краткая история игры для группы персонажей Gleb:\r\n"
              "До: " + when(1600003600).substr(4) + " Часов:     1.00 IP: 192.168.7.9     Домен: -\r\n"
              "До: " + when(1700090000).substr(4) + " Часов:     1.50 IP: 10.1.2.3        Домен: isp.ru\r\n"
              "Нынешний адрес: 10.0.0.5\r\n",
              output.take(gleb));
}

} // namespace
