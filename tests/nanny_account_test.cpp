// Login states of accounts: a new player's multis, the password of an
// existing character and its restoring, registering old characters, the
// questions of the entry checks, and the rules of a new password.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codepage.h"
#include "comm.h"
#include "login.h"
#include "mem.h"
#include "nanny.h"
#include "save.h"
#include "tables.h"
#include "util.h"
#include "wiznet.h"

#include "support/fake_sockets.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/login_dialogue.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

namespace fs = std::filesystem;

namespace {

// Meets the rules for new passwords, which set_password is expected to accept: eight characters
// with an upper case letter, lower case letters and digits.
constexpr const char* PASSWORD = "Secret77";
const char WRONG_PASSWORD[] = "Неправильный пароль.\r\n";
const char FULL_OLD_PASSWORD_PROMPT[] = "Введите пароль (если Вы его забыли, введите '?'): ";

// The length taken from the text is that of the part before as_sent, so a match needs as_sent to
// leave the length as it was. A text shorter than the part compares unequal.
bool starts_with(const std::string& text, const std::string& part)
{
    return text.compare(0, part.size(), as_sent(part)) == 0;
}

// The name of the dialogue's state, "closed" once the connection is gone.
std::string state_of(const LoginDialogue& dialogue)
{
    // The nanny is gone once the connection closes, but it may also be absent on an open
    // connection; the two are reported apart as "closed" and "none".
    NannyObj* n = dialogue.nanny();
    if (!n)
        return dialogue.closed() ? "closed" : "none";
    const NannyObj::State* s = n->current_state();
// States are member objects of the nanny, so a state is recognised by its address. The macro turns
// the member's name into the returned string, and a state not listed here reads as "other".
#define NAMED(STATE)                                                                                                   \
    if (s == &n->STATE)                                                                                                \
        return #STATE;
    NAMED(GET_NAME)
    NAMED(GET_MULTIS)
    NAMED(GET_MAIN_CHAR_NAME)
    NAMED(GET_MAIN_CHAR_PASSWORD)
    NAMED(GET_STAT)
    NAMED(GET_OLD_PASSWORD)
    NAMED(RESTORE_PASSWORD)
    NAMED(OLD_MULTIS)
    NAMED(OLD_MAIN_CHAR_NAME)
    NAMED(OLD_MAIN_CHAR_PASSWORD)
    NAMED(CHANGE_SUBNET)
    NAMED(BREAK_CONNECT)
    NAMED(GET_ENG_NAME)
#undef NAMED
    return "other";
}

// The notices about other networks among the text.
size_t subnet_notices(const std::string& text)
{
    size_t count = 0;
    // The search resumes one character after the last find, so repeated notices in one text are
    // counted separately.
    for (size_t at = text.find("from another subnet"); at != std::string::npos; at = text.find("from another subnet", at + 1))
        ++count;
    return count;
}

// Accounts and player files in the scratch tree, and dialogues that reach the
// account states as the name states would leave them. Player files written
// here carry a permanent denial unless a test asks otherwise, so that the
// entry checks end at that refusal instead of putting the character in the
// world.
class NannyAccountTest : public testing::Test {
protected:
    NannyAccountTest() : accounts_(scratch_directory() / "ipsec"), players_(scratch_directory() / "player")
    {
        fs::create_directories(players_);
    }
    ~NannyAccountTest() override
    {
        // The dialogues go first, while the fake sockets and the world they use still exist.
        // Connections left in the global list are then closed one after another; the loop relies
        // on close_descriptor taking the head off the list.
        dialogues_.clear();
        while (descriptor_list)
            close_descriptor(descriptor_list);
        // A name saved twice stands here twice, and joining may have deleted an account file
        // already. fs::remove merely returns false for a file that is gone.
        for (const std::string& name : made_accounts_)
            fs::remove(accounts_ / (name + ".ips"));
        fs::remove_all(players_);
    }

    // The player file of a character of the account; its id.
    int write_player(const char* name, const char* account, int level = 10, bool denied = true)
    {
        // No connection is given, since the character exists only long enough to be written to its
        // file.
        CHAR_DATA* ch = create_player_char(name, nullptr);
        ch->level = level;
        ch->pcdata->login.name = account;
        if (denied) {
            PENALTY_DATA* deny = NEW_RECORD PENALTY_DATA;
            deny->kind = PENALTY_DENY;
            replace_string(deny->imposer, "Tester");
            replace_string(deny->reason, "kept out of the world");
            deny->start = current_time;
            deny->end = -1;
            // Makes this the single entry of the penalty list, which is saved along with the
            // character.
            ch->pcdata->penalties = deny;
        }
        EXPECT_TRUE(ch->save()) << name;
        // Looks into the file itself: the tests depend on the denial having reached the disk, not
        // just the record in memory.
        EXPECT_EQ(denied, sent_contains(read_file(players_ / name), "\nPenalty ")) << name;
        // The id must be read before the character goes back to its pool.
        const int id = int(ch->id);
        char_pool().discard(ch);
        return id;
    }

    // An account named after its first character, saved with a player file
    // for every character named.
    LOGIN_DATA& make_account(const char* name, const std::vector<const char*>& characters, int level = 10)
    {
        // A second call with the same name starts the account afresh. References into a std::map
        // stay valid as entries are added, so a test may keep the returned account, change it and
        // save it again.
        LOGIN_DATA& a = accounts[name];
        a.clear();
        a.name = name;
        EXPECT_TRUE(a.set_password(PASSWORD));
        for (const char* character : characters) {
            LoginMulti m;
            m.id = write_player(character, name, level);
            m.eng = m.eng0 = character;
            m.rus = m.rus0 = "Некто";
            a.multis.push_back(m);
        }
        // The account takes the id of its first character. With no characters it stays as clear()
        // left it, which is how an unregistered account is made.
        if (!a.multis.empty())
            a.id = a.multis[0].id;
        save(a);
        return a;
    }
    void save(LOGIN_DATA& a)
    {
        // Noted for the destructor, which deletes just the account files written through here.
        made_accounts_.push_back(a.name.c_str());
        EXPECT_TRUE(a.save());
    }
    // An old character: an account of its own without characters.
    int make_unregistered(const char* name, int level = 10, bool denied = true)
    {
        // The level has no effect in this call, as there are no characters to write; it reaches
        // the player file through the next line. The account has a password but a character count
        // of 0.
        make_account(name, {}, level);
        return write_player(name, name, level, denied);
    }
    LOGIN_DATA reload(const char* name)
    {
        // Reads the file into a fresh account, so the tests see what was really saved and not the
        // copies held by the fixture or by a dialogue.
        LOGIN_DATA a;
        char path[1024];
        make_path(path, "../ipsec/", name, ".ips", true);
        EXPECT_TRUE(a.load(name, path, false)) << name;
        return a;
    }

    LoginDialogue& open(const std::string& address = "10.0.0.1")
    {
        // Held by pointer, so a dialogue returned by reference stays where it is when the vector
        // grows and several can be open at once.
        dialogues_.push_back(std::make_unique<LoginDialogue>(fake, address));
        LoginDialogue& dialogue = *dialogues_.back();
        dialogue.use_plain_codepage();
        // As after a typed line: no line end is put before what is sent.
        dialogue.connection()->had_input = true;
        return dialogue;
    }
    // At a state with nothing typed yet and the greeting taken.
    template <class S> LoginDialogue& open_at(S NannyObj::*state, const std::string& address = "10.0.0.1")
    {
        LoginDialogue& dialogue = open(address);
        dialogue.go_to(state);
        dialogue.take();
        return dialogue;
    }
    // As the name states leave an existing character: a fresh character of
    // the name holding its account, at the password prompt.
    LoginDialogue& named(const char* name, const std::string& address = "10.0.0.1")
    {
        LoginDialogue& dialogue = open(address);
        LOGIN_DATA a;
        // The account is looked up by the character's name, so "Boris" leads to the account "Anna"
        // when he is one of its characters.
        EXPECT_EQ(3, a.load_by_char(name)) << name;
        CHAR_DATA* ch = create_player_char(name, dialogue.connection());
        // Gives the loaded account to the character, where the password state looks for it, so
        // this has to come before the state is entered.
        a.hand_over(ch);
        dialogue.go_to(&NannyObj::GET_OLD_PASSWORD);
        dialogue.take();
        return dialogue;
    }
    static CHAR_DATA* character(LoginDialogue& dialogue)
    {
        // A closed dialogue has no connection left to ask, hence the test first. On an open one
        // the result is null as long as no character is attached.
        return dialogue.closed() ? nullptr : dialogue.connection()->original();
    }

    // Declared first, so saving is switched on before the world is built and stays on until the
    // world and the sockets are gone.
    SavingScope saving_{true};
    TinyWorld w;
    FakeSockets fake;
    std::map<std::string, LOGIN_DATA> accounts;
    fs::path accounts_;
    fs::path players_;

private:
    std::vector<std::unique_ptr<LoginDialogue>> dialogues_;
    std::vector<std::string> made_accounts_;
};

// ---------------------------------------------------------------------------
// New passwords

TEST_F(NannyAccountTest, NewPasswordRules)
{
    const char* const LENGTH = "Пароль должен иметь длину от 6 до 8 символов!\r\n";
    const char* const NAME = "Пароль не может совпадать с именем персонажа.\r\n";
    const char* const KINDS = "Пароль должен содержать не меньше 1 цифры, 1 малой и 1 большой буквы.\r\n";
    // The rules are tried in order: length, then the character's name, then the kinds of letters.
    // A refusal sends one message, so "vasilisa", which also lacks a digit and a capital, reports
    // the name, while the nine characters of "Vasilisa1" report the length.
    const struct {
        const char* label;
        const char* password;
        const char* message; // null: accepted
    } cases[] = {
        {"one upper, two lower, three digits", "Abc123", nullptr},
        {"eight characters", "aB3xxxxx", nullptr},
        {"other characters count for the length", "A-b 1!", nullptr},
        {"lower case and digits", "abc123", KINDS},
        {"upper case and digits", "ABC123", KINDS},
        {"letters of both cases, no digit", "AbcDef", KINDS},
        {"Cyrillic letters are no letters", "Абв123", KINDS},
        {"Cyrillic for the missing case", "Aбв123", KINDS},
        {"three characters", "Ab1", LENGTH},
        {"nine characters", "Abc123456", LENGTH},
        {"empty", "", LENGTH},
        {"the name in other letter case", "vASILISA", NAME},
        {"the name is checked before the kinds", "vasilisa", NAME},
        {"a longer name is checked for length first", "Vasilisa1", LENGTH},
    };
    LoginDialogue& dialogue = open();
    // The name rule compares with the character on the connection, so one must be there. What has
    // been sent so far is then taken, to leave just the answers.
    create_player_char("Vasilisa", dialogue.connection());
    dialogue.take();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.message == nullptr, check_new_password(dialogue.connection(), c.password));
        EXPECT_EQ(as_sent(c.message ? c.message : ""), dialogue.take());
    }
    // Without a connection only the answer comes, and no name is checked.
    EXPECT_FALSE(check_new_password(nullptr, "abc123"));
    // Six characters with one capital, four small letters and one digit, so every kind is present.
    // A null password in the next check is refused without being read.
    EXPECT_TRUE(check_new_password(nullptr, "Vasil1"));
    EXPECT_FALSE(check_new_password(nullptr, nullptr));
}

// ---------------------------------------------------------------------------
// Finding accounts and their players

TEST_F(NannyAccountTest, LoadingAnAccountByNameReportsEachFailure)
{
    make_account("Anna", {"Anna"});
    // The record stops after the name and has no End, so the character exists but its file counts
    // as damaged.
    write_file(players_ / "Broken", "#PLAYER\nName Broken~\n");
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"Nobody", "Нет такого персонажа.\r\n\r\n"},
        {"Broken", "Обнаружены повреждения в файлах персонажа.\r\n\r\n"},
        {"A1", "Некорректное имя.\r\n\r\n"},
        {"anna", ""},
    };
    LoginDialogue& dialogue = open();
    for (const auto& c : cases) {
        LOGIN_DATA a;
        // The expected result follows from the table: a row without a message is one that loads.
        // "anna" is such a row, so letter case in the typed name does not matter here.
        EXPECT_EQ(!c.message[0], load_account_by_name(a, dialogue.connection(), c.name)) << c.name;
        EXPECT_EQ(as_sent(c.message), dialogue.take()) << c.name;
    }
    LOGIN_DATA a;
    // Without a connection the failure is told through the return value alone.
    EXPECT_FALSE(load_account_by_name(a, nullptr, "Nobody"));
}

TEST_F(NannyAccountTest, APlayingCharacterIsFoundByAccountIdAndName)
{
    w.ivan->pcdata->login.name = "Anna";
    w.ivan->pcdata->login.id = 7;
    w.maria->pcdata->login.name = "Maria";
    w.maria->pcdata->login.id = 8;
    // Both the id and the account name have to match; either one alone finds nobody.
    EXPECT_EQ(w.ivan, find_playing_account_char(7, "Anna"));
    EXPECT_EQ(nullptr, find_playing_account_char(7, "anna")) << "names compare exactly";
    EXPECT_EQ(nullptr, find_playing_account_char(9, "Anna"));

    // One id under two account names: the other account and the first one
    // of the searched name take their first character's id, and the walk
    // goes on.
    LoginMulti first;
    first.id = 31;
    w.maria->pcdata->login.multis.push_back(first);
    first.id = 41;
    w.ivan->pcdata->login.multis.push_back(first);
    w.ivan->pcdata->login.name = "Olga";
    LogCapture log;
    // Ivan holds id 7 but now under the name Olga, which makes the conflict. Ivan's account takes
    // 41 and Maria's takes 31, the ids of their first characters, and since nobody then has id 7
    // under the name Maria the search ends with null.
    EXPECT_EQ(nullptr, find_playing_account_char(7, "Maria"));
    EXPECT_TRUE(sent_contains(log.text(), "There is same login id for different profiles Maria and Olga")) << log.text();
    EXPECT_EQ(41, w.ivan->pcdata->login.id);
    EXPECT_EQ(31, w.maria->pcdata->login.id);
}

// ---------------------------------------------------------------------------
// A new player

TEST_F(NannyAccountTest, AskingANewPlayerForHisCharacters)
{
    // Yes and no are taken in both languages, shortened and in either letter case. "-" goes back
    // to the name prompt, and anything else, an empty line included, repeats the question.
    const struct {
        const char* input;
        const char* next;
    } cases[] = {
        {"д", "GET_MAIN_CHAR_NAME"}, {"yes", "GET_MAIN_CHAR_NAME"},
        {"Y", "GET_MAIN_CHAR_NAME"}, {"ДА", "GET_MAIN_CHAR_NAME"},
        {"нет", "GET_STAT"},         {"n", "GET_STAT"},
        {"maybe", "GET_MULTIS"},     {"", "GET_MULTIS"},
        {"-", "GET_NAME"},
    };
    for (const auto& c : cases) {
        LoginDialogue& dialogue = open_at(&NannyObj::GET_MULTIS);
        const std::string answer = dialogue.type(c.input);
        EXPECT_EQ(c.next, state_of(dialogue)) << c.input;
        if (state_of(dialogue) == "GET_MULTIS") { // asked again without a word more
            EXPECT_EQ(as_sent("\r\nУ вас уже есть персонаж или персонажи в нашем Мире? (Да/Нет/Yes/No): "), answer);
        }
    }

    // A client that cannot type Cyrillic is offered only the English words.
    LoginDialogue& latin = open();
    // The codepage has to be set before the state is entered, because the prompt is built on
    // entry.
    latin.connection()->codepage = &codepage_table[3];
    latin.go_to(&NannyObj::GET_MULTIS);
    const std::string prompt = latin.take();
    EXPECT_TRUE(sent_contains(prompt, "? (Yes/No): ")) << prompt;
    EXPECT_FALSE(sent_contains(prompt, "/Yes")) << prompt;
}

TEST_F(NannyAccountTest, TheSurveyOfANewPlayer)
{
    LoginDialogue& dialogue = open();
    dialogue.go_to(&NannyObj::GET_STAT);
    const std::string menu = dialogue.take();
    // The rule of 80 underscores must be followed at once by an escape sequence, with no line
    // break between them.
    EXPECT_TRUE(sent_contains(menu, std::string(80, '_') + "\x1b")) << menu;
    EXPECT_TRUE(sent_contains(menu, "Откуда Вы узнали про наш мир?\r\n 1. От друзей/знакомых\r\n 2. Из рекламы\r\n"
                               " 3. Из обсуждений на форумах, посвящённых MUD-ам\r\n 4. Я раньше тут играл(а)\r\n"
                               " 5. Другое\r\n"))
        << menu;
    EXPECT_TRUE(sent_contains(menu, "Введите номер (1..5) >> ")) << menu;

    // The line is read as a number and then held against 1 to 5, so "55" is refused although it
    // starts with a valid digit. Further down "5 and more" is read as 5 and accepted.
    for (const char* wrong : {"0", "6", "x", "", "55"}) {
        EXPECT_TRUE(sent_contains(dialogue.type(wrong), "\r\nНекорректный выбор.\r\n")) << wrong;
        EXPECT_TRUE(dialogue.at(&NannyObj::GET_STAT)) << wrong;
    }
    dialogue.type("-");
    EXPECT_TRUE(dialogue.at(&NannyObj::GET_MULTIS));

    LogCapture log;
    // "-" has left the survey, so it is entered again for a valid answer, this time with the log
    // captured.
    dialogue.go_to(&NannyObj::GET_STAT);
    dialogue.type("5 and more");
    EXPECT_TRUE(sent_contains(log.text(), "The answer is 5, Другое")) << log.text();
    EXPECT_TRUE(dialogue.at(&NannyObj::GET_ENG_NAME));
}

TEST_F(NannyAccountTest, AnotherCharacterOfAPlayerWhoHasOne)
{
    make_account("Anna", {"Anna", "Boris"});
    make_unregistered("Olga");
    write_file(players_ / "Broken", "#PLAYER\nName Broken~\n");

    LoginDialogue& dialogue = open_at(&NannyObj::GET_MAIN_CHAR_NAME);
    EXPECT_EQ(as_sent("\r\nНет такого персонажа.\r\n\r\nВведите имя одного из Ваших прежних персонажей: "),
              dialogue.type("Nobody"));
    EXPECT_TRUE(sent_contains(dialogue.type("A1"), "Некорректное имя.\r\n\r\n"));
    EXPECT_TRUE(sent_contains(dialogue.type("Broken"), "Обнаружены повреждения в файлах персонажа.\r\n\r\n"));
    EXPECT_TRUE(dialogue.at(&NannyObj::GET_MAIN_CHAR_NAME));

    // A character whose account holds no registered characters cannot vouch for a new one. The
    // player is sent back to the name prompt, not asked for another name.
    EXPECT_TRUE(
        sent_contains(dialogue.type("Olga"), "Сначала войдите в игру тем персонажем: он ещё не зарегистрирован.\r\n\r\n"));
    EXPECT_TRUE(dialogue.at(&NannyObj::GET_NAME));

    dialogue.go_to(&NannyObj::GET_MAIN_CHAR_NAME);
    // Boris is not the first character of his account, and he is typed in lower case, yet his name
    // leads to the account "Anna".
    EXPECT_EQ(as_sent("\r\nВведите пароль прежнего персонажа: "), dialogue.type("boris"));
    CHAR_DATA* ch = character(dialogue);
    ASSERT_NE(nullptr, ch);
    // At this point the new character exists without a name of its own and merely carries the
    // account, with its two characters, to the states that follow.
    EXPECT_STREQ("", ch->name);
    EXPECT_STREQ("Anna", ch->pcdata->login.name.c_str());
    EXPECT_EQ(2, ch->pcdata->login.count_multis());

    // Back drops the half-made character.
    dialogue.type("-");
    EXPECT_TRUE(dialogue.at(&NannyObj::GET_MAIN_CHAR_NAME));
    EXPECT_EQ(nullptr, character(dialogue));

    // Naming the character again after going back makes a new half-made character. The right
    // password leads on to choosing the English name, still with the account attached.
    dialogue.type("Anna");
    dialogue.type(PASSWORD);
    EXPECT_TRUE(dialogue.at(&NannyObj::GET_ENG_NAME));
    EXPECT_STREQ("Anna", character(dialogue)->pcdata->login.name.c_str());

    // A separate dialogue, since one wrong password closes the connection.
    LoginDialogue& wrong = open_at(&NannyObj::GET_MAIN_CHAR_NAME);
    wrong.type("Anna");
    EXPECT_EQ(std::string("\r\n") + WRONG_PASSWORD, wrong.type("secret77"));
    EXPECT_TRUE(wrong.closed());

    dialogue.go_to(&NannyObj::GET_MAIN_CHAR_NAME);
    EXPECT_EQ(as_sent("\r\nУ вас уже есть персонаж или персонажи в нашем Мире? (Да/Нет/Yes/No): "), dialogue.type("-"));
}

TEST_F(NannyAccountTest, AnotherCharacterWhileOneOfTheAccountPlays)
{
    LOGIN_DATA& anna = make_account("Anna", {"Anna"});
    // Ivan stands for a playing character of the account: the search needs the account's name and
    // its id, and both are set by hand.
    w.ivan->pcdata->login.name = "Anna";
    w.ivan->pcdata->login.id = anna.id;
    LoginDialogue& dialogue = open_at(&NannyObj::GET_MAIN_CHAR_NAME);
    dialogue.type("Anna");
    // The refusal comes after the right password, so it does not tell a stranger who is playing.
    EXPECT_TRUE(starts_with(dialogue.type(PASSWORD),
                            "\r\nОдин из Ваших персонажей уже играет. Сначала выйдите им из игры.\r\n\r\n"));
    EXPECT_TRUE(dialogue.at(&NannyObj::GET_NAME));
    EXPECT_EQ(nullptr, character(dialogue));
}

TEST_F(NannyAccountTest, AnotherCharacterFromAnAddressTheAccountRefuses)
{
    LOGIN_DATA& anna = make_account("Anna", {"Anna"});
    anna.allow_address(parse_ip_address("1.2.3.4"));
    save(anna);
    LogCapture log;
    LoginDialogue& dialogue = open_at(&NannyObj::GET_MAIN_CHAR_NAME);
    // The address is checked as soon as the character is named, before a password is asked for.
    EXPECT_EQ(as_sent("\r\nСработала защита: сервер запретил вход данным персонажем с данного адреса.\r\n"),
              dialogue.type("Anna"));
    EXPECT_TRUE(dialogue.closed());
    EXPECT_TRUE(sent_contains(log.text(), "IP security RANGE defence at NANNY_GET_MAIN_CHAR_NAME for new char"))
        << log.text();

    LoginDialogue& allowed = open_at(&NannyObj::GET_MAIN_CHAR_NAME, "1.2.3.4");
    allowed.type("Anna");
    EXPECT_TRUE(allowed.at(&NannyObj::GET_MAIN_CHAR_PASSWORD));
}

// ---------------------------------------------------------------------------
// The password of an existing character

TEST_F(NannyAccountTest, ThePasswordOfARegisteredCharacter)
{
    make_account("Anna", {"Anna", "Boris"});

    LogCapture log;
    // Boris has no password of his own; the one of the account "Anna" lets him in.
    LoginDialogue& right = named("Boris");
    const std::string answer = right.type(PASSWORD);
    EXPECT_FALSE(sent_contains(answer, "Неправильный")) << answer;
    // The denial in the player file stops the entry soon afterwards, so the log line about loading
    // is the proof that the password was accepted.
    EXPECT_TRUE(sent_contains(log.text(), "Loading Boris.")) << log.text();
    EXPECT_FALSE(sent_contains(log.text(), PASSWORD));

    const struct {
        const char* label;
        // "Secret777" starts with the full right password, so it would pass if the typed line were
        // cut to eight characters before the comparison.
        const char* line;
    } wrong[] = {{"other case", "secret77"}, {"empty line", ""}, {"longer", "Secret777"}};
    for (const auto& c : wrong) {
        LoginDialogue& dialogue = named("Boris");
        EXPECT_EQ(std::string("\r\n") + WRONG_PASSWORD, dialogue.type(c.line)) << c.label;
        EXPECT_TRUE(dialogue.closed()) << c.label;
    }

    LoginDialogue& back = named("Boris");
    // While the password is awaited the connection counts as one logging in. Going back with "-"
    // returns to the name prompt and drops the character.
    EXPECT_EQ(LOGIN_STATUS_LOGIN, back.nanny()->login_status());
    back.type("-");
    EXPECT_EQ("GET_NAME", state_of(back));
    EXPECT_EQ(nullptr, character(back));
}

// Every prompt for a secret turns the client's echo off after it; the next
// line turns it on again before anything else is sent.
TEST_F(NannyAccountTest, SecretPromptsHideWhatIsTyped)
{
    make_account("Anna", {"Anna", "Boris"});
    LoginDialogue& raw = named("Boris");
    // named() has already taken the first prompt, so the state is entered again to get the prompt
    // with its telnet bytes, which take_raw keeps.
    raw.go_to(&NannyObj::GET_OLD_PASSWORD);
    const std::string prompt = raw.take_raw();
    EXPECT_EQ(as_sent(FULL_OLD_PASSWORD_PROMPT) + TELNET_ECHO_OFF, prompt);
    // handle_input takes a buffer it may change, so the line is an array and not a string literal.
    char line[] = "-";
    raw.connection()->nanny->handle_input(line);
    const std::string answer = raw.take_raw();
    // The first five characters are the three bytes of the telnet command and the line end, which
    // shows that echo returns before any other output.
    EXPECT_EQ(std::string(TELNET_ECHO_ON) + "\r\n", answer.substr(0, 5));
    // The search starts at 1 to step over the 0xFF that opens the echo command itself. Another one
    // would mean a further telnet command.
    EXPECT_EQ(answer.find('\xFF', 1), std::string::npos) << "a name prompt leaves the echo on";

    const struct {
        const char* label;
        // The states are members of one particular nanny, so the table holds functions that pick
        // the state from the dialogue's own nanny once it exists.
        NannyObj::State* (*state)(NannyObj&);
        // True for the restore answer, where "-" returns to the old password prompt and hides the
        // typing again; from the other three prompts it leads to one that shows what is typed.
        bool hidden_after_back; // "-" leads to another secret's prompt
    } cases[] = {
        {"password", [](NannyObj& n) -> NannyObj::State* { return &n.GET_OLD_PASSWORD; }, false},
        {"restore answer", [](NannyObj& n) -> NannyObj::State* { return &n.RESTORE_PASSWORD; }, true},
        {"earlier character's password", [](NannyObj& n) -> NannyObj::State* { return &n.GET_MAIN_CHAR_PASSWORD; },
         false},
        {"registered character's password",
         [](NannyObj& n) -> NannyObj::State* { return &n.OLD_MAIN_CHAR_PASSWORD; }, false},
    };
    for (const auto& c : cases) {
        LoginDialogue& dialogue = named("Boris");
        dialogue.nanny()->set_state(c.state(*dialogue.nanny()));
        dialogue.take();
        EXPECT_TRUE(dialogue.typing_hidden()) << c.label;
        dialogue.type("-");
        EXPECT_EQ(c.hidden_after_back, dialogue.typing_hidden()) << c.label;
    }
}

// The hash of a typed password is answered at a later pass: the dialogue
// stays at its prompt meanwhile and goes on as it would have at once; a
// client that hangs up before the answer leaves nothing behind.
TEST_F(NannyAccountTest, ThePasswordWaitsForItsHash)
{
    make_account("Anna", {"Anna", "Boris"});

    LogCapture log;
    LoginDialogue& waiting = named("Boris");
    // type_only hands in the line without waiting for the hash, so nothing but the line end may
    // have been sent. The state and the login status stay as they were until finish_hashing.
    EXPECT_EQ("\r\n", waiting.type_only(PASSWORD));
    ASSERT_TRUE(waiting.nanny()->is_hashing());
    EXPECT_EQ("GET_OLD_PASSWORD", state_of(waiting));
    EXPECT_EQ(LOGIN_STATUS_LOGIN, waiting.nanny()->login_status());
    EXPECT_FALSE(sent_contains(log.text(), "Loading Boris."));
    const std::string answer = waiting.finish_hashing();
    EXPECT_FALSE(sent_contains(answer, "Неправильный")) << answer;
    EXPECT_TRUE(sent_contains(log.text(), "Loading Boris.")) << log.text();

    // The right password and a wrong one are both abandoned halfway, so neither outcome may touch
    // the connection that is gone.
    for (const char* typed : {PASSWORD, "secret77"}) {
        LoginDialogue& gone = named("Boris");
        gone.type_only(typed);
        ASSERT_TRUE(gone.nanny()->is_hashing()) << typed;
        close_descriptor(gone.connection());
        EXPECT_TRUE(gone.closed());
    }
    // Collects the answers nobody waits for. The limit on the rounds lets a hash that is never
    // answered fail the next check instead of hanging the test.
    for (int i = 0; i < 600 && hashes_pending() > 0; i++) {
        wait_for_hash_answer(100);
        take_hash_answers();
    }
    EXPECT_EQ(0u, hashes_pending());
    const std::string logged = log.text();
    // First and last occurrence are the same place, so the line stands in the log once, from the
    // login that was waited for.
    EXPECT_EQ(logged.find("Loading Boris."), logged.rfind("Loading Boris.")) << "the dropped answers load nothing";
}

// The answer to a typed password reads the same whether its hash came back
// in the pass after the line or passes later, when a pass without input
// has cleared the connection's mark.
TEST_F(NannyAccountTest, TheAnswerReadsTheSameWhateverPassTheHashCameIn)
{
    make_account("Anna", {"Anna"});
    make_account("Boris", {"Boris"});
    LoginDialogue& prompt = named("Anna");
    EXPECT_EQ("\r\n", prompt.type_only(PASSWORD));
    const std::string at_once = prompt.finish_hashing();

    LoginDialogue& late = named("Boris");
    EXPECT_EQ("\r\n", late.type_only(PASSWORD));
    // The mark is cleared between the typed line and the answer, which is the one difference from
    // the dialogue above.
    late.connection()->had_input = false; // as a pass with nothing typed leaves it
    std::string later = late.finish_hashing();
    // The two logins use different characters, so the names are made alike before the texts are
    // compared. The loop ends because "Anna" does not contain "Boris".
    for (size_t at = later.find("Boris"); at != std::string::npos; at = later.find("Boris", at))
        later.replace(at, 5, "Anna");
    EXPECT_EQ(at_once, later);
    // rfind with position 0 finds the pair only at the very start, so this says that the answer
    // does not open with an extra line break.
    EXPECT_NE(at_once.rfind("\n\r", 0), 0u) << at_once;
}

// The rules let a password begin with "-" or "?": only the bare sign is a
// command at a secret prompt.
TEST_F(NannyAccountTest, SecretsMayBeginWithTheSignsOfCommands)
{
    // Both are six characters long with a capital, small letters and digits, so they pass the
    // rules despite the leading sign. The account is made anew in each round and its password
    // replaced.
    for (const char* password : {"-Abc12", "?Abc12"}) {
        SCOPED_TRACE(password);
        ASSERT_TRUE(check_new_password(nullptr, password));
        LOGIN_DATA& anna = make_account("Anna", {"Anna"});
        anna.set_password(password);
        anna.set_restore_info("Температура?", "-5");
        save(anna);

        LogCapture log;
        LoginDialogue& dialogue = named("Anna");
        EXPECT_FALSE(sent_contains(dialogue.type(password), "Неправильный"));
        EXPECT_TRUE(sent_contains(log.text(), "Loading Anna.")) << log.text();

        // The same password typed at the other secret prompt, that of an earlier character, must
        // not be taken as "back" either.
        LoginDialogue& another = open_at(&NannyObj::GET_MAIN_CHAR_NAME);
        another.type("Anna");
        another.type(password);
        EXPECT_EQ("GET_ENG_NAME", state_of(another));

        LoginDialogue& restoring = named("Anna");
        // The bare sign is still the command that opens the restore question, and there the answer
        // "-5" is taken as an answer and not as "-".
        restoring.type("?");
        EXPECT_TRUE(sent_contains(restoring.type("-5"), "Ответ принят."));
    }
}

TEST_F(NannyAccountTest, APlayerFileThatWentMissingOrBrokeAfterTheName)
{
    make_account("Anna", {"Anna"});
    LoginDialogue& missing = named("Anna");
    // Deleted after the name was accepted, so the failure can first show when the password leads
    // to loading the player.
    fs::remove(players_ / "Anna");
    EXPECT_TRUE(sent_contains(missing.type(PASSWORD), "\r\nНет такого персонажа.\r\n"));
    EXPECT_TRUE(missing.at(&NannyObj::GET_NAME));
    EXPECT_EQ(nullptr, character(missing));

    make_account("Anna", {"Anna"});
    LoginDialogue& broken = named("Anna");
    // The player record itself is whole and ended, but a section of unknown kind follows. That
    // breaks off the loading and closes the connection, unlike a file that was merely cut short.
    write_file(players_ / "Anna", "#PLAYER\nName Anna~\nEnd\n#BOGUS\n");
    const std::string answer = broken.type(PASSWORD);
    EXPECT_TRUE(sent_contains(answer, "\r\nОбнаружены повреждения в файле сохранения персонажа.\r\n"
                                 "Во избежание дальнейшей порчи процесс загрузки прерван.\r\n"))
        << answer;
    EXPECT_TRUE(broken.closed());
}

// A file cut short lets the player in with what could be read, and the
// player is told so.
TEST_F(NannyAccountTest, ACharacterFromADamagedFileIsToldItWasRestored)
{
    make_account("Anna", {"Anna"});
    LoginDialogue& dialogue = named("Anna");
    // Without its denial, so that the player comes in.
    std::string whole = read_file(players_ / "Anna");
    // Cuts out the denial line from its leading line break up to the next one, so the lines around
    // it stay joined by a single break.
    const size_t denial = whole.find("\nPenalty ");
    ASSERT_NE(denial, std::string::npos) << whole;
    whole.erase(denial, whole.find('\n', denial + 1) - denial);
    ASSERT_NE(whole.find("End\n"), std::string::npos) << whole;
    // Drops everything from the End mark on, which leaves the record readable up to its last full
    // line.
    write_file(players_ / "Anna", whole.substr(0, whole.find("End\n")));
    const std::string answer = dialogue.type(PASSWORD);
    EXPECT_TRUE(sent_contains(answer, "Файл вашего персонажа оказался повреждён: персонаж восстановлен из той части,\r\n"
                                      "которую удалось прочитать. Копия повреждённого файла сохранена; если чего-то\r\n"
                                      "не хватает, напишите об этом Бессмертным.\r\n"))
        << answer;
    EXPECT_FALSE(dialogue.closed());
    // The damaged file is kept under a numbered name beside the original, so the restored
    // character does not overwrite the evidence.
    EXPECT_TRUE(fs::exists(players_ / "Anna.damaged1"));

    make_account("Anna", {"Anna"});
    LoginDialogue& whole_file = named("Anna");
    EXPECT_FALSE(sent_contains(whole_file.type(PASSWORD), "повреждён")) << "a whole file says nothing";
}

// Accounts emptied of their password (older files) let nobody in without
// the restore question or an immortal.
TEST_F(NannyAccountTest, AnAccountWithoutAPassword)
{
    LOGIN_DATA& anna = make_account("Anna", {"Anna"});
    const struct {
        const char* label;
        // An account may hold nothing at all or the hash of an empty string. The second would
        // match an empty line if it were merely compared, so it has to be recognised and refused
        // as well.
        bool hashed_empty; // else no password at all
        const char* line;
    } cases[] = {
        {"nothing stored, empty line", false, ""},
        {"nothing stored, a word", false, "Secret77"},
        {"an empty password from an old file", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        anna.password.clear();
        if (c.hashed_empty)
            anna.set_password("");
        save(anna);
        LoginDialogue& closed = named("Anna");
        EXPECT_EQ(as_sent("\r\nУ этого персонажа нет пароля. Попросите Бессмертных задать его командой setpass.\r\n"),
                  closed.type(c.line));
        EXPECT_TRUE(closed.closed());
    }

    // With a restore question on file the same lack of a password leads to the question instead of
    // closing the connection. What was typed at the password prompt does not matter.
    anna.password.clear();
    anna.set_restore_info("Кличка кота?", "Мурзик");
    save(anna);
    LoginDialogue& restoring = named("Anna");
    const std::string sent = restoring.type("anything");
    EXPECT_TRUE(sent_contains(sent, "У этого персонажа нет пароля.")) << sent;
    EXPECT_TRUE(sent_contains(sent, "Контрольный вопрос: Кличка кота?\r\nВаш ответ: ")) << sent;
    EXPECT_TRUE(restoring.at(&NannyObj::RESTORE_PASSWORD));
    // The code it gets is the way in.
    const std::string accepted = restoring.type("мурзик");
    const std::string head = as_sent("Код для восстановления пароля: ");
    const size_t at = accepted.find(head);
    ASSERT_NE(std::string::npos, at) << accepted;
    // The code is the ten characters that follow the heading. It is typed at the ordinary password
    // prompt, which accepts it though the account still has no password.
    const std::string code = accepted.substr(at + head.size(), 10);
    LogCapture log;
    EXPECT_FALSE(sent_contains(restoring.type(code), "нет пароля"));
    EXPECT_TRUE(sent_contains(log.text(), "Loading Anna.")) << log.text();
}

TEST_F(NannyAccountTest, ARestoreCodeWorksOnce)
{
    LOGIN_DATA& anna = make_account("Anna", {"Anna"});
    anna.set_restore_info("Кличка кота?", "Мурзик");
    save(anna);

    // Asking for a code and getting it.
    auto ask_code = [&](LoginDialogue& dialogue) {
        const std::string question = dialogue.type("?");
        EXPECT_TRUE(dialogue.at(&NannyObj::RESTORE_PASSWORD));
        EXPECT_TRUE(sent_contains(question, "Контрольный вопрос: Кличка кота?\r\nВаш ответ: ")) << question;
        const std::string sent = dialogue.type("МУРЗИК");
        const std::string head = "\r\nОтвет принят. Код для восстановления пароля: ";
        EXPECT_TRUE(starts_with(sent, head)) << sent;
        const std::string code = sent.substr(head.size(), 10);
        // The whole reply is compared, so the code, the warning and the password prompt must
        // follow each other with nothing in between.
        EXPECT_EQ(as_sent(head + code +
                          "\r\nВы можете войти в игру, введя этот код вместо пароля.\r\n"
                          "ВНИМАНИЕ! В случае ошибки при вводе кода, всю операцию придётся повторить заново.\r\n\r\n" +
                          FULL_OLD_PASSWORD_PROMPT),
                  sent);
        EXPECT_TRUE(dialogue.at(&NannyObj::GET_OLD_PASSWORD));
        // A fresh read from disk knows the code, so it would outlive a lost connection.
        EXPECT_TRUE(reload("Anna").check_restore_code(code.c_str())) << "the account was saved with it";
        return code;
    };

    LogCapture log;
    LoginDialogue& first = named("Anna");
    const std::string code = ask_code(first);
    EXPECT_FALSE(sent_contains(first.type(code), "Неправильный"));
    EXPECT_TRUE(sent_contains(log.text(), "Loading Anna.")) << log.text();
    // Logging in with the code removes it from the file too, which is why the next dialogue is
    // refused with it as with any wrong password.
    EXPECT_STREQ("", reload("Anna").restore_code.c_str()) << "used up";
    EXPECT_FALSE(sent_contains(log.text(), code)) << "the code never reaches the log";

    LoginDialogue& again = named("Anna");
    EXPECT_EQ(std::string("\r\n") + WRONG_PASSWORD, again.type(code));
    EXPECT_TRUE(again.closed());

    // A mistyped code is gone as well; the password still works.
    LoginDialogue& mistyped = named("Anna");
    const std::string lost = ask_code(mistyped);
    // One character too many makes it a wrong password. The attempt closes the connection and uses
    // up the code, so the correct code typed later fails too.
    mistyped.type(lost + "x");
    EXPECT_TRUE(mistyped.closed());
    EXPECT_STREQ("", reload("Anna").restore_code.c_str());
    LoginDialogue& late = named("Anna");
    late.type(lost);
    EXPECT_TRUE(late.closed());
    LoginDialogue& password = named("Anna");
    EXPECT_FALSE(sent_contains(password.type(PASSWORD), "Неправильный"));
}

TEST_F(NannyAccountTest, WrongOrMissingRestoreAnswers)
{
    LOGIN_DATA& anna = make_account("Anna", {"Anna"});
    LoginDialogue& none = named("Anna");
    const std::string question = none.type("?");
    EXPECT_FALSE(sent_contains(question, "Контрольный вопрос")) << question;
    EXPECT_TRUE(sent_contains(question, "Ваш ответ: ")) << question;
    // No answer is stored, and an empty line must not count as equal to that.
    EXPECT_EQ(as_sent("\r\nНеправильный ответ.\r\n"), none.type(""));
    EXPECT_TRUE(none.closed());

    anna.set_restore_info("Кличка кота?", "Мурзик");
    save(anna);
    LoginDialogue& wrong = named("Anna");
    wrong.type("?");
    EXPECT_EQ(as_sent("\r\nНеправильный ответ.\r\n"), wrong.type("Барсик"));
    EXPECT_TRUE(wrong.closed());
    // A wrong answer leaves no code behind in the account file.
    EXPECT_STREQ("", reload("Anna").restore_code.c_str());

    LoginDialogue& back = named("Anna");
    back.type("?");
    // Going back is not a failed answer: the connection stays open at the password prompt.
    EXPECT_TRUE(sent_contains(back.type("-"), FULL_OLD_PASSWORD_PROMPT));
    EXPECT_TRUE(back.at(&NannyObj::GET_OLD_PASSWORD));
}

// ---------------------------------------------------------------------------
// Registering an old character

TEST_F(NannyAccountTest, AnOldMortalIsAskedToRegister)
{
    make_unregistered("Olga");
    // The right password is not enough for an account that counts no characters; before entering,
    // the player gets the registration menu.
    LoginDialogue& dialogue = named("Olga");
    const std::string sent = dialogue.type(PASSWORD);
    EXPECT_TRUE(sent_contains(sent, "\r\nУважаемый игрок! В нашем Мире произошло важное изменение в правилах.\r\n")) << sent;
    EXPECT_TRUE(sent_contains(sent, "Ранее созданные персонажи подлежат обязательной регистрации.\r\n\r\n"
                               "Для регистрации выберите ответ:\r\n1. "))
        << sent;
    EXPECT_TRUE(sent_contains(sent, "?. Прочитать help multis.\r\n"
                               "Примечание: порядок регистрации Ваших персонажей ни на что не влияет.\r\n"
                               "Введите ответ (1/2/3/4/?): "))
        << sent;
    EXPECT_TRUE(dialogue.at(&NannyObj::OLD_MULTIS));

    // The whole line has to be one of the choices: "12" is refused though it begins with "1". The
    // menu is shown again after the message.
    for (const char* unknown : {"12", "one", "5", ""}) {
        EXPECT_TRUE(starts_with(dialogue.type(unknown), "\r\nНет такого варианта ответа!\r\n\r\nДля регистрации"))
            << unknown;
        EXPECT_TRUE(dialogue.at(&NannyObj::OLD_MULTIS)) << unknown;
    }
    EXPECT_TRUE(sent_contains(dialogue.type("?"), "Введите ответ (1/2/3/4/?): "));
    EXPECT_TRUE(dialogue.at(&NannyObj::OLD_MULTIS));
    EXPECT_EQ(as_sent("\r\nВведите имя любого Вашего зарегистрированного персонажа: "), dialogue.type("3"));
    // From the name question "-" returns to the menu, whereas at the menu itself "-" closes the
    // connection, as the second dialogue shows.
    dialogue.type("-");
    EXPECT_TRUE(dialogue.at(&NannyObj::OLD_MULTIS));
    EXPECT_EQ(as_sent("\r\nРегистрация отменена.\r\n"), dialogue.type("4"));
    EXPECT_TRUE(dialogue.closed());

    LoginDialogue& leaving = named("Olga");
    leaving.type(PASSWORD);
    leaving.type("-");
    EXPECT_TRUE(leaving.closed());
    // Neither cancelling nor leaving may write a registration into the account file.
    EXPECT_EQ(0, reload("Olga").count_multis());
}

TEST_F(NannyAccountTest, RegisteringAsTheOnlyOrTheFirstCharacter)
{
    // Answers 1 and 2 end in the same stored account. The character is made unregistered again for
    // each, since the first answer has registered it.
    for (const char* answer : {"1", "2"}) {
        SCOPED_TRACE(answer);
        const int id = make_unregistered("Olga");
        LoginDialogue& dialogue = named("Olga");
        dialogue.type(PASSWORD);
        const std::string sent = dialogue.type(answer);
        EXPECT_FALSE(sent_contains(sent, "Нет такого варианта")) << sent;
        const LOGIN_DATA saved = reload("Olga");
        ASSERT_EQ(1, saved.count_multis());
        EXPECT_STREQ("Olga", saved.multis[0].eng.c_str());
        // The entry refers to the id in the player file, and as the first character it also gives
        // the account its id. The password stays as it was.
        EXPECT_EQ(id, saved.multis[0].id);
        EXPECT_EQ(id, saved.id);
        EXPECT_TRUE(saved.check_password(PASSWORD));
    }
}

TEST_F(NannyAccountTest, AnOldImmortalIsRegisteredWithoutAsking)
{
    // The level alone decides: at LEVEL_IMMORTAL the menu is skipped, and the character is entered
    // into its own account directly.
    make_unregistered("Olga", LEVEL_IMMORTAL);
    LoginDialogue& dialogue = named("Olga");
    const std::string sent = dialogue.type(PASSWORD);
    EXPECT_FALSE(sent_contains(sent, "Уважаемый игрок")) << sent;
    EXPECT_FALSE(dialogue.at(&NannyObj::OLD_MULTIS));
    EXPECT_EQ(1, reload("Olga").count_multis());
}

TEST_F(NannyAccountTest, NamingTheRegisteredCharacter)
{
    make_unregistered("Olga");
    LoginDialogue& dialogue = named("Olga");
    dialogue.type(PASSWORD);
    dialogue.type("3");
    // The typed name is compared with the player's own without regard to letter case, so naming
    // oneself differently written is caught at once.
    EXPECT_EQ(as_sent("\r\nВы ввели имя того же самого персонажа. Он ещё не зарегистрирован.\r\n\r\n"
                      "Введите имя любого Вашего зарегистрированного персонажа: "),
              dialogue.type("oLGA"));
    // No account "Anna" is made in this test, and the prompt still moves on: the name is merely
    // remembered, and whether it exists comes out after the password.
    EXPECT_EQ(as_sent("\r\nВведите пароль для зарегистрированного персонажа: "), dialogue.type("Anna"));
    EXPECT_STREQ("Anna", character(dialogue)->pcdata->main_char_name.c_str());
    dialogue.type("-");
    EXPECT_TRUE(dialogue.at(&NannyObj::OLD_MAIN_CHAR_NAME));
    dialogue.type("-");
    EXPECT_TRUE(dialogue.at(&NannyObj::OLD_MULTIS));
    // Back at the menu the remembered name is cleared, so a later choice does not start from a
    // stale one.
    EXPECT_STREQ("", character(dialogue)->pcdata->main_char_name.c_str());
}

TEST_F(NannyAccountTest, JoiningTheAccountOfAnotherCharacter)
{
    // Played a moment ago from elsewhere: whatever the entry checks do, they
    // stop at that question with the character still on the connection.
    LOGIN_DATA& anna = make_account("Anna", {"Anna", "Boris"});
    anna.this_ip = parse_ip_address("192.168.5.5");
    anna.out_time = current_time;
    save(anna);
    // Written without a denial, as this entry has to get as far as the question about the other
    // network.
    const int olga = make_unregistered("Olga", 10, false);
    LOGIN_DATA& own = accounts["Olga"];
    // Gives Olga a password different from Anna's, so the end of the test can tell which of the
    // two survived.
    own.set_password("Other99");
    save(own);

    LoginDialogue& dialogue = named("Olga");
    dialogue.type("Other99");
    dialogue.type("3");
    // Any character of the target account will do; Boris leads to the account "Anna", and its
    // password is the one asked for next.
    dialogue.type("boris");
    const std::string sent = dialogue.type(PASSWORD);
    EXPECT_TRUE(starts_with(sent, "\r\n\r\nДополнительный персонаж успешно зарегистрирован.\r\n\r\n\r\n"
                                  "\x1b[1;31mВнимание! У всех Ваших персонажей будет одинаковый пароль.\r\n"
                                  "Это - второй и последний пароль из тех двух паролей, которые\r\n"
                                  "Вы только что ввели.\x1b[0;37m\r\n\r\n\r\n"))
        << sent;

    // Anna and Boris plus Olga. Her own account file is deleted and her player file names the
    // joined account, so a later login finds it.
    const LOGIN_DATA joined = reload("Anna");
    EXPECT_EQ(3, joined.count_multis());
    EXPECT_FALSE(fs::exists(accounts_ / "Olga.ips"));
    EXPECT_TRUE(sent_contains(read_file(players_ / "Olga"), "Login Anna~"));
    // find_multi is not a const method, so the cast is needed for the reloaded copy, which is not
    // changed here.
    EXPECT_NE(nullptr, const_cast<LOGIN_DATA&>(joined).find_multi(olga));
    // The character goes on under the joined account as a whole.
    ASSERT_FALSE(dialogue.closed());
    // The account carried by the live character must be exchanged as a whole: a leftover of the
    // old one could bring back the password "Other99" at the next save.
    const LOGIN_DATA& held = character(dialogue)->pcdata->login;
    EXPECT_STREQ("Anna", held.name.c_str());
    EXPECT_EQ(3, held.count_multis());
    EXPECT_TRUE(held.check_password(PASSWORD));
    EXPECT_FALSE(held.check_password("Other99"));
}

TEST_F(NannyAccountTest, JoiningFailures)
{
    LOGIN_DATA& anna = make_account("Anna", {"Anna"});
    make_unregistered("Olga");
    make_unregistered("Petr");
    write_file(players_ / "Broken", "#PLAYER\nName Broken~\n");
    const struct {
        const char* label;
        const char* registered;
        const char* password;
        const char* sent; // the start of what comes back
        // Whether the failure ends the connection. In this table only the character that is itself
        // unregistered leads back to the menu.
        bool closes;
    } cases[] = {
        {"no such character", "Nobody", PASSWORD, "\r\nНет такого персонажа.\r\n\r\n", true},
        {"a bad name", "", PASSWORD, "\r\nНекорректное имя.\r\n\r\n", true},
        {"damaged files", "Broken", PASSWORD, "\r\nОбнаружены повреждения в файлах персонажа.\r\n\r\n", true},
        {"not registered either", "Petr", PASSWORD, "\r\nТот персонаж ещё не зарегистрирован.\r\n\r\nДля регистрации",
         false},
        {"wrong password", "Anna", "secret77", "\r\nНеправильный пароль.\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LoginDialogue& dialogue = named("Olga");
        dialogue.type(PASSWORD);
        // Enters the password state directly and sets the remembered name by hand, so that an
        // empty name, too, reaches this state.
        dialogue.go_to(&NannyObj::OLD_MAIN_CHAR_PASSWORD);
        character(dialogue)->pcdata->main_char_name = c.registered;
        dialogue.take();
        const std::string sent = dialogue.type(c.password);
        EXPECT_TRUE(starts_with(sent, c.sent)) << sent;
        EXPECT_EQ(c.closes, dialogue.closed());
        if (!c.closes) {
            EXPECT_TRUE(dialogue.at(&NannyObj::OLD_MULTIS));
            // The remembered name is forgotten on the way back to the menu, so the player can make
            // another choice.
            EXPECT_STREQ("", character(dialogue)->pcdata->main_char_name.c_str());
        }
    }
    EXPECT_EQ(1, reload("Anna").count_multis());

    // The same character reached through the name of its account.
    LoginDialogue& same = named("Olga");
    same.type(PASSWORD);
    same.go_to(&NannyObj::OLD_MAIN_CHAR_PASSWORD);
    // The own name is caught here as well, in other letter case, and leads back to the name
    // question instead of joining an account to itself.
    character(same)->pcdata->main_char_name = "olga";
    same.take();
    EXPECT_TRUE(starts_with(same.type(PASSWORD),
                            "\r\nВы ввели имя того же самого персонажа. Он ещё не зарегистрирован.\r\n\r\n"));
    EXPECT_TRUE(same.at(&NannyObj::OLD_MAIN_CHAR_NAME));

    // Allowing one subnet shuts out the dialogue's default address. In this path the check follows
    // the password: the name is accepted first, and the refusal comes with the last line typed.
    anna.allow_subnet(parse_ip_address("1.2.3.4"));
    save(anna);
    LogCapture log;
    LoginDialogue& refused = named("Olga");
    refused.type(PASSWORD);
    refused.type("3");
    refused.type("Anna");
    EXPECT_EQ(as_sent("\r\nСработала защита: сервер не пускает указанного персонажем с данного адреса.\r\n"),
              refused.type(PASSWORD));
    EXPECT_TRUE(refused.closed());
    EXPECT_TRUE(sent_contains(log.text(), "IP security RANGE defence at NANNY_OLD_MAIN_CHAR_PASSWORD for Olga"))
        << log.text();
    EXPECT_EQ(1, reload("Anna").count_multis());
    // A refused joining changes neither account: Anna keeps one character and Olga stays
    // unregistered.
    EXPECT_EQ(0, reload("Olga").count_multis());
}

// ---------------------------------------------------------------------------
// Questions of the entry checks

TEST_F(NannyAccountTest, ContinuingFromAnotherNetwork)
{
    LOGIN_DATA& anna = make_account("Anna", {"Anna", "Boris"});
    // The address given here is the one expected in the notice, next to the host name set by hand.
    LoginDialogue& dialogue = named("Boris", "10.9.8.7");
    CHAR_DATA* boris = character(dialogue);
    replace_string(dialogue.connection()->host, "far.example.org");
    boris->level = 20;
    dialogue.go_to(&NannyObj::CHANGE_SUBNET);
    EXPECT_EQ(as_sent("Продолжать вход (Yes/No)? "), dialogue.take());
    // The words offered for yes and no follow the character's language flag, so the state is
    // entered again after the flag changes.
    boris->pcdata->config |= CONFIG_RUSCMD;
    dialogue.go_to(&NannyObj::CHANGE_SUBNET);
    EXPECT_EQ(as_sent("Продолжать вход (Да/Нет)? "), dialogue.take());

    LogCapture log;
    // Immortals on the sites channel hear of it; the others do not.
    WiznetListener sites(WIZ_SITES);
    WiznetListener others(WIZ_LOGINS | WIZ_DEBUG);
    EXPECT_EQ(as_sent("\r\nНеправильный ввод.\r\nПродолжать вход (Да/Нет)? "), dialogue.type("maybe"));
    // The notice reads name@host:address. It goes to the log as it stands and to the channel with
    // a line end, even for an answer that was not understood.
    const std::string notice = "Boris@far.example.org:10.9.8.7 quickly connected from another subnet.";
    EXPECT_TRUE(sent_contains(log.text(), notice)) << log.text();
    EXPECT_EQ(notice + "\r\n", sites.take());
    EXPECT_EQ(0u, subnet_notices(others.take()));

    // Nobody of the account plays: this character is marked, and the
    // account's other connections go.
    LoginDialogue& other = named("Anna");
    dialogue.type("да");
    EXPECT_EQ(1u, subnet_notices(sites.take())) << "every line is noticed";
    EXPECT_TRUE(other.closed());
    // Boris has a denial in his player file, so the entry may already have ended the connection.
    // The mark can be looked at only if it has not.
    if (!dialogue.closed()) {
        EXPECT_TRUE(character(dialogue)->comm & COMM_MARK);
    }

    // Refusing closes the connection, and "-" counts as a refusal here, not as a step back to the
    // name prompt.
    for (const char* line : {"нет", "no", "-"}) {
        LoginDialogue& leaving = named("Boris");
        leaving.go_to(&NannyObj::CHANGE_SUBNET);
        leaving.type(line);
        EXPECT_TRUE(leaving.closed()) << line;
    }
    (void)anna;
}

TEST_F(NannyAccountTest, ContinuingFromAnotherNetworkWhileOneOfTheAccountPlays)
{
    LOGIN_DATA& anna = make_account("Anna", {"Anna", "Boris"});
    w.ivan->pcdata->login.name = "Anna";
    w.ivan->pcdata->login.id = anna.id;

    // Link-dead: taken over at once, marked. (The one in the game is this
    // very character: another one would be asked to quit first.)
    LoginDialogue& taking = named("Boris");
    // Shares the id of the arriving character with Ivan, so that he is taken for the same one.
    w.ivan->id = character(taking)->id;
    taking.go_to(&NannyObj::CHANGE_SUBNET);
    taking.type("y");
    EXPECT_NE("BREAK_CONNECT", state_of(taking));
    EXPECT_TRUE(w.ivan->comm & COMM_MARK);
    // Cleared so that the mark found later must come from the second dialogue.
    w.ivan->comm &= ~COMM_MARK;

    // Playing with a connection of its own: asked whether to break in.
    OutputCapture cap;
    // Gives Ivan a live connection, which changes the outcome from taking over to asking.
    cap.attach(w.ivan);
    LoginDialogue& dialogue = named("Boris");
    dialogue.go_to(&NannyObj::CHANGE_SUBNET);
    dialogue.take();
    EXPECT_EQ(as_sent("\r\nОдин Ваш персонаж уже играет.\r\nВойти вместо него? (Yes/No): "), dialogue.type("y"));
    EXPECT_EQ("BREAK_CONNECT", state_of(dialogue));
    // The mark goes to the character in the world, not to the arriving one, and the status now
    // says that this login is a reconnection.
    EXPECT_TRUE(w.ivan->comm & COMM_MARK);
    EXPECT_FALSE(character(dialogue)->comm & COMM_MARK);
    EXPECT_EQ(LOGIN_STATUS_RECONNECT, dialogue.nanny()->login_status());
}

TEST_F(NannyAccountTest, BreakingIn)
{
    LOGIN_DATA& anna = make_account("Anna", {"Anna", "Boris"});
    LoginDialogue& dialogue = named("Boris");
    character(dialogue)->pcdata->config |= CONFIG_RUSCMD;
    dialogue.go_to(&NannyObj::BREAK_CONNECT);
    EXPECT_EQ(as_sent("Один Ваш персонаж уже играет.\r\nВойти вместо него? (Да/Нет): "), dialogue.take());
    // An answer not understood repeats the whole question and changes nothing else.
    EXPECT_EQ(as_sent("\r\nНеправильный ввод.\r\nОдин Ваш персонаж уже играет.\r\nВойти вместо него? (Да/Нет): "),
              dialogue.type("может"));
    EXPECT_TRUE(dialogue.at(&NannyObj::BREAK_CONNECT));

    // Declining returns to the name prompt with the connection still open, unlike a refusal at the
    // question about the other network, and the waiting character is dropped.
    for (const char* line : {"нет", "n", "-"}) {
        LoginDialogue& declining = named("Boris");
        declining.go_to(&NannyObj::BREAK_CONNECT);
        declining.type(line);
        EXPECT_TRUE(declining.at(&NannyObj::GET_NAME)) << line;
        EXPECT_EQ(nullptr, character(declining)) << line;
    }

    // The one that played has left meanwhile: the account's other
    // connections go and this character enters.
    LoginDialogue& other = named("Anna");
    // Nobody of the account is in the world any more, so there is no one to replace. The yes still
    // closes the account's other connection.
    dialogue.type("да");
    EXPECT_TRUE(other.closed());
    (void)anna;
}

} // namespace
