// The login dialogue with the real program on the shipped world, over TCP:
// every code page, a character made from nothing, its password, its
// restore answer, and the ways back into a character already in the world.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <iconv.h>
#include <map>
#include <memory>
#include <unistd.h>

#include "nanny.h"
#include "support/files.h"
#include "support/server_process.h"
#include "support/tcp_dialogue.h"

namespace {

class LoginOverTcpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server_.start({std::to_string(port_)});
        ASSERT_TRUE(server_.wait_until_listening(port_, TIMEOUT_MS)) << server_.console();
    }

    std::unique_ptr<TcpDialogue> connect()
    {
        auto d = std::make_unique<TcpDialogue>(port_);
        EXPECT_TRUE(d->connected());
        return d;
    }
    // A connection at the name prompt.
    std::unique_ptr<TcpDialogue> at_name_prompt()
    {
        auto d = connect();
        d->choose_utf8_codepage();
        return d;
    }
    std::filesystem::path account_file(const std::string& name) const
    {
        return server_.directory() / "ipsec" / (name + ".ips");
    }
    // The server's log once it has finished booting.
    std::string booted_log() const
    {
        const std::filesystem::path log = server_.directory() / "data" / "debug.log";
        std::string text;
        for (int waited = 0; waited < TIMEOUT_MS; waited += 50) {
            text = read_file(log);
            if (text.find("ZUR is ready to rock") != std::string::npos)
                break;
            usleep(50 * 1000);
        }
        return text;
    }

    ServerProcess server_;
    const int port_ = free_loopback_port();
};

// The lines of a log that report a fault: bug and warning reports, and
// files the server looked for and missed.
std::string reported_lines(const std::string& log)
{
    std::string reported;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        for (const char* mark : {"[ BUG ]", "[ WARNING ]", "an't open"})
            if (line.find(mark) != std::string::npos) {
                reported += line + "\n";
                break;
            }
        start = end + 1;
    }
    return reported;
}

// A cp1251 text as the code page row `row` (1..10) sends it: converted,
// and a resulting byte 255 (telnet's IAC) doubled or replaced by 223.
std::string encoded(int row, const std::string& text)
{
    const char* charset = nullptr;
    switch (row) {
    case 1:
        charset = "KOI8-R";
        break;
    case 3:
        charset = "CP866";
        break;
    case 6:
        charset = "ISO-8859-5";
        break;
    case 7:
        charset = "MAC-CYRILLIC";
        break;
    case 10:
        charset = "UTF-8";
        break;
    case 5:
    case 9: { // telnet's IAC byte is doubled
        std::string out;
        for (char c : text) {
            out += c;
            if (c == '\xff')
                out += c;
        }
        return out;
    }
    default:
        break;
    }
    std::string out = text;
    if (charset) {
        out.assign(text.size() * 3, '\0');
        iconv_t cd = iconv_open(charset, "CP1251");
        char* in = const_cast<char*>(text.data());
        size_t in_left = text.size();
        char* o = out.data();
        size_t out_left = out.size();
        iconv(cd, &in, &in_left, &o, &out_left);
        iconv_close(cd);
        out.resize(out.size() - out_left);
    }
    std::replace(out.begin(), out.end(), '\xff', '\xdf');
    return out;
}

// What the transliterating row sends for the texts looked at below.
const std::map<std::string, std::string> NAME_TRANSLIT = {
    {"'ФАНТАЗИЯ' и 'фантазия',", "'FANTAZIY' i 'fantaziy',"},
    {"то введите сейчас цифру '4'", "to vvedite sejcas cifru '4'"},
    {"Введите имя Вашего персонажа (", "Vvedite imy Vasego personaja ("},
};

std::string in_row(int row, const std::string& text)
{
    return row == 4 ? NAME_TRANSLIT.at(text) : encoded(row, text);
}

TEST_F(LoginOverTcpTest, EveryCodePageRowShowsItsTestTextAndLeadsToTheNamePrompt)
{
    auto d = connect();
    const std::string menu = d->expect(CODEPAGE_PROMPT);
    const char* rows[] = {"KOI-8", "Windows(ZMud)", "DOS(866)", "Translit", "Windows(JMC)",
                          "ISO8859-5", "Mac", "Windows(ZMud6)", "Windows(MUSH)", "UTF8"};
    for (int n = 1; n <= 10; n++)
        EXPECT_NE(menu.find(std::to_string(n) + ". " + rows[n - 1]), std::string::npos) << visible(menu);

    // Each copy of the test text in its own code page, in menu order.
    const std::string tests = d->answer("?", CODEPAGE_PROMPT);
    size_t at = 0;
    for (int n = 1; n <= 10; n++) {
        SCOPED_TRACE(rows[n - 1]);
        at = tests.find(in_row(n, "'ФАНТАЗИЯ' и 'фантазия',"), at);
        ASSERT_NE(at, std::string::npos) << visible(tests);
        const std::string digit =
            n == 4 ? in_row(4, "то введите сейчас цифру '4'") : encoded(n, "цифру '" + std::to_string(n) + "'");
        at = tests.find(digit, at);
        ASSERT_NE(at, std::string::npos) << visible(tests);
    }

    d->answer("11", "Invalid codepage, try again.\r\n");
    d->expect(CODEPAGE_PROMPT);

    // The name prompt in every row; "-" goes back to the menu.
    for (int n = 1; n <= 10; n++) {
        SCOPED_TRACE(rows[n - 1]);
        d->say(std::to_string(n));
        const std::string prompt = d->expect_bytes(in_row(n, "Введите имя Вашего персонажа ("));
        const std::string rest = d->drain(300);
        // A client that cannot type Cyrillic is not offered the Russian word.
        if (n == 4)
            EXPECT_EQ((prompt + rest).find(" ili "), std::string::npos) << visible(prompt + rest);
        else
            EXPECT_NE((prompt + rest).find(encoded(n, " или ")), std::string::npos) << visible(prompt + rest);
        d->say("-");
        d->expect(CODEPAGE_PROMPT);
    }
}

TEST_F(LoginOverTcpTest, TheShippedWorldBootsWithoutAReport)
{
    const std::string log = booted_log();
    ASSERT_NE(log.find("ZUR is ready to rock"), std::string::npos) << log;
    EXPECT_EQ(reported_lines(log), "");
}

// A character made through every state, with a refusal or a step back on
// the way, enters the start room; after quit it comes back with its
// password.
TEST_F(LoginOverTcpTest, NewCharacterEntersAndComesBackWithItsPassword)
{
    auto gleb = at_name_prompt();
    gleb->answer("Create", "(Да/Нет/Yes/No): ");
    gleb->answer("может быть", "(Да/Нет/Yes/No): ");
    gleb->answer("н", "Введите номер (1..5) ");
    gleb->answer("6", "Некорректный выбор.\r\n");
    gleb->answer("5", "Введите имя (английский вариант) ");
    gleb->answer("Глеб", "Русский вариант имени вводится на следующем этапе.\r\n");
    gleb->answer("Gleb", "Введите имя (русский вариант) ");
    gleb->answer("Gleb", "Английский вариант имени уже введён.\r\n");
    gleb->expect("Введите имя (русский вариант) ");
    // An empty line lists the Russian names that sound alike.
    gleb->say("");
    const std::string variants = gleb->drain(1000);
    EXPECT_NE(variants.find(utf8("Глеб")), std::string::npos) << visible(variants);
    gleb->answer("Глеб", "Выберите язык команд ");
    gleb->answer("русский", "Введите пароль ");
    gleb->answer("gleb12", "Пароль должен содержать не меньше 1 цифры, 1 малой и 1 большой буквы.\r\n"
                           "Новый пароль недопустим, попробуйте ещё раз.\r\n");
    gleb->answer(GLEB.password, "Введите пароль повторно ");
    gleb->answer("Secr4t", "Пароли не совпадают.\r\n");
    gleb->answer(GLEB.password, "Выберите расу ");
    gleb->answer("nosuchrace", "Такой расы не существует, или она недоступна для игроков.\r\n");
    gleb->answer("human", "Введите пол ");
    gleb->answer("м", "Введите профессию (класс) ");
    gleb->answer("-", "Введите пол ");
    gleb->answer("мужской", "Введите профессию (класс) ");
    gleb->answer("warrior", "Определите мораль ");
    gleb->answer("добрый", "Определите этос ");
    gleb->answer("законопослушный", "стандартный набор умений ");
    gleb->answer("нет", "Следующие умения (skills) и группы (groups) возможны для твоего персонажа:");
    gleb->expect("Команда ");
    // The list is longer than a page: a word ends the paging.
    gleb->say("q");
    gleb->drain(500);
    gleb->answer("готово", "Вы не выбрали ни одного умения или группы умений.\r\n");
    gleb->answer("-", "стандартный набор умений ");
    gleb->answer("да", "Оружие ");
    gleb->answer("nosuchweapon", "Оружие недоступно или неправильный ввод.\r\n");
    gleb->expect("Оружие ");
    gleb->answer("-", "стандартный набор умений ");
    const std::string weapons = gleb->answer("да", "Оружие ");
    gleb->answer(first_offered_weapon(weapons), PRESS_ENTER);
    gleb->expect(GAME_PROMPT);

    // quit saves; the password lets it back in.
    gleb->say("quit");
    gleb->expect_closed();
    // The shipped world has no room 99200.
    EXPECT_NE(read_file(server_.directory() / "player" / "Gleb").find("\nRoom 3054\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(account_file("Gleb")));
    auto again = at_name_prompt();
    const std::string entry = again->log_in("Gleb", "Secr3t");
    // The visit that made him is the one before.
    EXPECT_NE(plain(entry).find(utf8("Предыдущее посещение: 127.0.0.1\r\n")), std::string::npos) << visible(entry);
    EXPECT_EQ(entry.find(utf8("Повторное соединение")), std::string::npos) << visible(entry);
    EXPECT_EQ(reported_lines(read_file(server_.directory() / "data" / "debug.log")), "");
}

// The first line of the shipped help entry named `name` (cp1251), without
// its colour codes.
std::string help_heading(const std::string& name)
{
    const std::string helps = read_file(std::filesystem::path(ZUR_SOURCE_DIR) / "world" / "area" / "helps.txt");
    const std::string head = "\nname " + name + "\ntext\n";
    const size_t at = helps.find(head);
    if (at == std::string::npos)
        return "no help " + name;
    const size_t start = at + head.size();
    const std::string line = helps.substr(start, helps.find('\n', start) - start);
    std::string heading;
    for (size_t i = 0; i < line.size(); i++) {
        if (line[i] == '{' && i + 1 < line.size())
            i++;
        else
            heading += line[i];
    }
    return heading;
}

// The "?" of every creation step that offers one shows the step's help and
// asks again; so does the answer to where the player heard of the world.
TEST_F(LoginOverTcpTest, EveryCreationStepShowsTheHelpItNames)
{
    auto d = at_name_prompt();
    d->answer("создать", "(Да/Нет/Yes/No): ");
    d->answer("нет", "Введите номер (1..5) ");
    // An empty prompt: the step has none of its own to repeat.
    auto shows = [&](const std::string& line, const std::string& topic, const std::string& prompt) {
        SCOPED_TRACE(topic);
        std::string seen;
        if (prompt.empty()) {
            d->say(line);
            seen = plain(d->drain(1000));
        } else {
            seen = plain(d->answer(line, prompt));
        }
        EXPECT_NE(seen.find(utf8(help_heading(topic) + "\r\n")), std::string::npos) << visible(seen);
        EXPECT_EQ(seen.find(utf8("Справок по этой теме не найдено.")), std::string::npos) << visible(seen);
    };
    shows("5", "'name selected'", "Введите имя (английский вариант) ");
    shows("?", "__get_name", "Введите имя (английский вариант) ");
    d->answer("Gleb", "Введите имя (русский вариант) ");
    shows("?", "__get_name", "");
    d->answer("Глеб", "Выберите язык команд ");
    shows("?", "__get_language", "Выберите язык команд ");
    d->answer("русский", "Введите пароль ");
    shows("?", "__get_password", "Введите пароль ");
    d->answer(GLEB.password, "Введите пароль повторно ");
    shows("?", "__get_password", "Введите пароль повторно ");
    d->answer(GLEB.password, "Выберите расу ");
    shows("?", "__get_race", "Выберите расу ");
    d->answer("human", "Введите пол ");
    d->answer("мужской", "Введите профессию (класс) ");
    shows("?", "__get_class", "Введите профессию (класс) ");
    d->answer("warrior", "Определите мораль ");
    shows("?", "__get_alignment", "Определите мораль ");
    d->answer("добрый", "Определите этос ");
    shows("?", "__get_ethos", "Определите этос ");
    shows("законопослушный", "__get_default_choice_rus", "стандартный набор умений ");
    const std::string weapons = d->answer("да", "Оружие ");
    shows("?", "__pick_weapon", "Оружие ");
    d->answer(first_offered_weapon(weapons), PRESS_ENTER);
    d->expect(GAME_PROMPT);
}

// The line "key ..." of a file's text replaced by "key value".
void set_line(std::string& text, const std::string& key, const std::string& value)
{
    const size_t start = text.find("\n" + key + " ");
    ASSERT_NE(start, std::string::npos) << key;
    const size_t end = text.find('\n', start + 1);
    text.replace(start + 1, end - start - 1, key + " " + value);
}

// The account file with a restore question whose answer is stored the old
// way, in clear text.
void give_restore_answer(const std::filesystem::path& file, const std::string& answer)
{
    std::string text = read_file(file);
    set_line(text, "RestQuestion", "Кличка кота?");
    set_line(text, "RestAnswer", answer);
    write_file(file, text);
}

TEST_F(LoginOverTcpTest, WrongPasswordClosesAndARestoreCodeWorksOnce)
{
    {
        auto d = at_name_prompt();
        d->create(BORIS);
        d->say("quit");
        d->expect_closed();
    }
    {
        auto d = at_name_prompt();
        d->answer("Boris", OLD_PASSWORD_PROMPT);
        const std::string end = d->answer("secr3t", "Неправильный пароль.\r\n");
        EXPECT_EQ(end.find("secr3t"), std::string::npos) << "the password is not echoed";
        d->expect_closed();
    }
    give_restore_answer(account_file("Boris"), "Murka");
    {
        auto d = at_name_prompt();
        d->answer("Boris", OLD_PASSWORD_PROMPT);
        d->say("?");
        d->answer("Barsik", "Неправильный ответ.\r\n");
        d->expect_closed();
    }
    std::string code;
    {
        auto d = at_name_prompt();
        d->answer("Boris", OLD_PASSWORD_PROMPT);
        d->say("?");
        d->answer("mURKA", "Ответ принят. Код для восстановления пароля: ");
        code = d->expect("\r\n");
        code.resize(code.size() - 2);
        EXPECT_EQ(code.size(), 10u);
        d->expect("В случае ошибки при вводе кода, всю операцию придётся повторить заново.\r\n");
        d->expect(OLD_PASSWORD_PROMPT);
        d->answer(code, GAME_PROMPT);
        d->say("quit");
        d->expect_closed();
    }
    EXPECT_EQ(read_file(account_file("Boris")).find(code), std::string::npos) << "codes are kept hashed";
    {
        auto d = at_name_prompt();
        d->answer("Boris", OLD_PASSWORD_PROMPT);
        d->answer(code, "Неправильный пароль.\r\n");
        d->expect_closed();
    }
    auto d = at_name_prompt();
    d->log_in("Boris", BORIS.password);
}

// A client that speaks no telnet, in a single-byte code page where 255 is
// the letter "я": the password prompt is followed by the server's offer to
// echo (255 251 1), the answer by its withdrawal (255 252 1), both as they
// are, and the password typed goes through unharmed.
TEST_F(LoginOverTcpTest, ARawClientGetsTheEchoCommandsAroundThePassword)
{
    {
        auto d = at_name_prompt();
        d->create(BORIS);
        d->say("quit");
        d->expect_closed();
    }
    auto d = connect();
    d->expect(CODEPAGE_PROMPT);
    d->say("2"); // Windows(ZMud): cp1251 unchanged, 255 typed bare
    d->expect_bytes(encoded(2, NAME_PROMPT));
    d->say("Boris");
    d->expect_bytes(encoded(2, OLD_PASSWORD_PROMPT));
    const std::string offer = d->expect_bytes(TELNET_ECHO_OFF);
    EXPECT_EQ(offer.find("\r\n"), std::string::npos) << "still on the prompt's line: " << visible(offer);
    d->say(BORIS.password);
    const std::string echo_on = std::string(TELNET_ECHO_ON) + "\r\n";
    EXPECT_EQ(d->expect_bytes(echo_on), echo_on) << "before anything else";
    d->expect_bytes(GAME_PROMPT);
}

// A ban rule with nested repetitions, checked against every connection's
// address at the first name typed, lets the dialogue go on at once.
TEST(LoginBanTest, RunawayBanRuleLetsTheLoginGoOn)
{
    ServerProcess server;
    write_file(server.directory() / "data" / "ban.txt", "(.*)*(.*)*(.*)*(.*)*(.*)*x 105 D 1 0\n");
    const int port = free_loopback_port();
    server.start({std::to_string(port)});
    ASSERT_TRUE(server.wait_until_listening(port, TIMEOUT_MS)) << server.console();
    TcpDialogue d(port);
    ASSERT_TRUE(d.connected());
    d.choose_utf8_codepage();
    d.answer("создать", "(Да/Нет/Yes/No): ", 2000);
    // The loop still answers others.
    TcpDialogue other(port);
    ASSERT_TRUE(other.connected());
    other.choose_utf8_codepage();
}

// One character of an account plays: logging in to it again takes it over
// without asking, and the room sees it; logging in to another one of the
// account asks first.
TEST_F(LoginOverTcpTest, LinkDeadCharacterIsTakenOverAndAPlayingOneIsAskedAbout)
{
    {
        auto d = at_name_prompt();
        d->create(BORIS);
        d->say("quit");
        d->expect_closed();
    }
    auto gleb = at_name_prompt();
    gleb->create({"Gleb", "Глеб", BORIS.password, "Boris"});
    // Named before the account takes him in on entering: nothing amiss.
    EXPECT_EQ(reported_lines(read_file(server_.directory() / "data" / "debug.log")), "");
    auto oleg = at_name_prompt(); // of another account, in the same room
    oleg->create({"Oleg", "Олег", "Oleg5x", ""});

    auto boris = at_name_prompt();
    boris->answer("Boris", OLD_PASSWORD_PROMPT);
    boris->answer(BORIS.password, "Один Ваш персонаж уже играет.\r\nВойти вместо него? (Да/Нет): ");
    boris->answer("нет", NAME_PROMPT);
    boris->answer("Boris", OLD_PASSWORD_PROMPT);
    boris->answer(BORIS.password, "Войти вместо него? (Да/Нет): ");
    boris->answer("да", "Gleb вышел из игры. Вход в игру персонажем Boris.\r\n");
    boris->expect(GAME_PROMPT);
    gleb->expect_closed();

    // The connection drops; the character stays in the world.
    boris->hang_up();
    auto back = at_name_prompt();
    back->answer("Boris", OLD_PASSWORD_PROMPT);
    const std::string text = back->answer(BORIS.password, "\r\nПовторное соединение...\r\n");
    EXPECT_EQ(text.find(utf8("Один Ваш персонаж уже играет")), std::string::npos) << visible(text);
    oleg->expect("восстановилось соединение с сервером.");
    back->say("смотреть");
    back->expect(GAME_PROMPT);
}

} // namespace

// The password's hash is made beside the game loop: lines typed before its
// answer wait for it and come in order, none taken as the password; a
// client that hangs up while its hash runs leaves nothing behind.
TEST_F(LoginOverTcpTest, LinesTypedWhileAPasswordIsHashedWaitTheirTurn)
{
    auto gleb = at_name_prompt();
    gleb->answer("создать", "(Да/Нет/Yes/No): ");
    gleb->answer("нет", "Введите номер (1..5) ");
    gleb->answer("5", "Введите имя (английский вариант) ");
    gleb->answer(GLEB.name, "Введите имя (русский вариант) ");
    gleb->answer(GLEB.rus_name, "Выберите язык команд ");
    gleb->answer("русский", "Введите пароль ");
    // All in one write: a wrong confirmation, the right one, then the race.
    gleb->say(GLEB.password + "\r\nSecr4t\r\n" + GLEB.password + "\r\nhuman");
    const std::string seen = gleb->expect("Введите пол ");
    const size_t again = seen.find(utf8("Введите пароль повторно "));
    const size_t mismatch = seen.find(utf8("Пароли не совпадают.\r\n"));
    const size_t race = seen.find(utf8("Выберите расу "));
    ASSERT_NE(again, std::string::npos) << visible(seen);
    ASSERT_NE(mismatch, std::string::npos) << visible(seen);
    ASSERT_NE(race, std::string::npos) << visible(seen);
    EXPECT_LT(again, mismatch);
    EXPECT_LT(mismatch, race);
    EXPECT_EQ(seen.find(utf8("Новый пароль недопустим")), std::string::npos) << visible(seen);

    // Boris exists; his password is typed and the client gone at once.
    {
        auto boris = at_name_prompt();
        boris->create(BORIS);
        boris->say("quit");
        boris->expect_closed();
    }
    const size_t console_before = server_.console().size();
    for (int i = 0; i < 3; i++) {
        auto gone = at_name_prompt();
        gone->answer(BORIS.name, OLD_PASSWORD_PROMPT);
        gone->say(BORIS.password);
        gone->hang_up();
    }
    auto boris = at_name_prompt();
    boris->log_in(BORIS.name, BORIS.password);
    boris->say("quit");
    boris->expect_closed();
    const std::string after = server_.console().substr(console_before);
    EXPECT_EQ(after.find("BUG"), std::string::npos) << after;
}
