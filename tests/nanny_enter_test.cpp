// Entering the game: the entry checks, the message of the day, entering the
// world, reconnecting, quit, and where an entering player appears.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "act_comm.h"
#include "comm.h"
#include "db.h"
#include "handlers.h"
#include "labirint.h"
#include "login.h"
#include "mem.h"
#include "mudstate.h"
#include "nanny.h"
#include "save.h"
#include "service_standins.h"
#include "services.h"
#include "support/fake_sockets.h"
#include "support/log_capture.h"
#include "support/login_dialogue.h"
#include "support/player_saving.h"
#include "std/scoped_value.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"
#include "tables.h"

namespace fs = std::filesystem;

namespace {

// The moment at which the tests run: time_ puts it in current_time for the life of the fixture.
// SubnetTest counts its seconds back from it, and an entering character must carry it as
// this_time.
constexpr int64_t ENTER_NOW = 1700000000;


// The fixture under all the tests here. It supplies a small world in which Ivan and Maria stand
// without connections, each in an account of their own, plus scratch directories for the files
// that entering and quitting write. Tests open a LoginDialogue on the fake sockets and use
// logging_in for a character still outside the world, or playing for one already in it. mud_state,
// the descriptor list and the files outlive a single test, so the constructor and destructor both
// tidy them.
class EnterTest : public testing::Test {
protected:
    EnterTest()
    {
        mud_state = 0;
        // Player files land in player and claimed Russian names in russian. The destructor removes
        // the directories whole, because a file left by one test would change what the next one
        // finds: quitting, for one, behaves differently when the player file exists.
        for (const char* dir : {"player", "gods", "russian"})
            fs::create_directories(scratch_directory() / dir);
        // Entering and quitting save accounts: the shared ones come back as
        // they were.
        for (const auto& entry : fs::directory_iterator(scratch_directory() / "ipsec"))
            accounts_.emplace_back(entry.path(), read(entry.path()));
        // Ivan plays alone in his account; Maria is in another.
        join(w.ivan, "Ivan", 4001);
        join(w.maria, "Maria", 4002);
    }
    ~EnterTest() override
    {
        // The loop rereads the head each time instead of walking the list, because
        // close_descriptor takes the closed entry off it. It runs in the destructor body, while w
        // and fake still exist for the closing code to use.
        while (descriptor_list)
            close_descriptor(descriptor_list);
        // The lock bits live in a global, so a lock set by one case would otherwise refuse the
        // characters of the next test.
        mud_state = 0;
        for (const char* dir : {"player", "gods", "russian"})
            fs::remove_all(scratch_directory() / dir);
        // Everything goes before the saved texts are written back. Tests add account files of
        // their own, such as Petr.ips, which are not in accounts_ and would survive if the old
        // ones were merely rewritten.
        for (const auto& entry : fs::directory_iterator(scratch_directory() / "ipsec"))
            fs::remove(entry.path());
        for (const auto& [path, text] : accounts_)
            write(path, text);
    }

    // Reads the whole file as bytes. A file that cannot be opened gives an empty string, since the
    // stream iterators are at their end from the start, so callers get a failed comparison and not
    // an exception.
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Replaces the whole content, in binary mode so that line ends stay as given. The temporary
    // stream closes at the end of the statement, so the text is on disk before the next step reads
    // it.
    static void write(const fs::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    // Gives a character of the tiny world an account. The name and id are what
    // find_playing_account_char searches by, and add_multi puts the character on the account's own
    // list, where quitting to another character looks for names.
    static void join(CHAR_DATA* ch, const char* account, int id)
    {
        LOGIN_DATA& a = ch->pcdata->login;
        a.name = account;
        a.id = id;
        // Not empty, because an empty password adds a warning to the message of the day, as
        // AnEmptyPasswordIsWarnedAbout shows.
        a.password = "$y$stored";
        a.add_multi(ch);
    }

    // A character of the account read for the connection, as the password
    // state leaves it.
    CHAR_DATA* logging_in(LoginDialogue& dialogue, const char* name, const char* rus_name, int level,
                          const char* account, int account_id)
    {
        dialogue.use_plain_codepage();
        dialogue.connection()->had_input = true; // as after a typed line
        // The new record belongs to the connection but is not in the world yet: it has no room and
        // is not on player_list. Entering adds both, which is what the later checks on in_room and
        // the lists rely on.
        CHAR_DATA* ch = create_player_char(name, dialogue.connection());
        // The Russian name is a stem followed by six case endings, divided by bars.
        // "Ольг|а|и|е|у|ой|е" starts with Ольга and Ольги; in "Петр||а|у|а|ом|е" the first ending
        // is empty, which leaves Петр.
        replace_string(ch->short_descr, rus_name);
        // Level 0 stands for a newcomer who has never entered; entering raises it to 1. Any higher
        // level is taken as an old character and is kept.
        ch->level = level;
        ch->race = w.human;
        // This flag chooses the answer words in questions, 'да' and 'нет' with it, 'Yes' and 'No'
        // without it. Tests of the English wording clear it afterwards.
        ch->pcdata->config |= CONFIG_RUSCMD;
        LOGIN_DATA& a = ch->pcdata->login;
        a.name = account;
        a.id = account_id;
        a.password = "$y$stored";
        // At this point the field still means the address of the last visit. Being equal to the
        // connection's address, it keeps the question about another network away; SubnetTest
        // overwrites it to bring the question up.
        a.this_ip = 0x0A000001; // 10.0.0.1, the dialogue's own address
        // Without its own entry on the list, validate_account_links would treat the account as
        // damaged and log a repair.
        a.add_multi(ch);
        return ch;
    }

    // The same character as one already in the world, logging in again.
    CHAR_DATA* logging_in_as(LoginDialogue& dialogue, CHAR_DATA* known)
    {
        CHAR_DATA* ch = logging_in(dialogue, known->name, known->short_descr, known->level,
                                   known->pcdata->login.name.c_str(), known->pcdata->login.id);
        // logging_in has listed the new record under the id it had then. The list and the id are
        // both replaced by those of the known character, so that the two records describe one
        // character and the copy's id is on the list it carries.
        ch->pcdata->login.multis = known->pcdata->login.multis;
        ch->id = known->id;
        return ch;
    }

    // A connection playing the character, its dialogue over.
    void playing(LoginDialogue& dialogue, CHAR_DATA* ch)
    {
        dialogue.use_plain_codepage();
        DESCRIPTOR_DATA* d = dialogue.connection();
        d->had_input = true; // as after a typed line
        d->character = ch;
        // The link has two directions and both are needed: text for the character goes out through
        // desc, where take() picks it up, and the connection finds its player through character.
        ch->desc = d;
        dialogue.nanny()->retire();
    }

    // Members are built in this order, before the constructor body, and destroyed in reverse after
    // the destructor body. Both bodies can therefore use the world, the clock and the sockets.
    // Moving a member changes what is still alive when the ones around it go.
    SavingScope saving_{true};
    TinyWorld w;
    ScopedValue<int64_t> time_{current_time, ENTER_NOW};
    FakeSockets fake;
    // Path and full text of each account file found at the start, for the destructor to write
    // back.
    std::vector<std::pair<fs::path, std::string>> accounts_;
};

// ---------------------------------------------------------------------------
// Locks

struct EnterLockCase {
    const char* name;
    int64_t locks;
    // Becomes Ivan's level. The table brackets the limit for immortals: 101 is refused under a
    // lock and 102 passes.
    int trust;
    bool tester;
    bool enters;
};

// googletest finds this overload through the namespace of its argument and prints the case name in
// failure messages instead of the bytes of the struct. It has to stay in the same namespace as the
// struct.
void PrintTo(const EnterLockCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each case gets a fresh fixture, so the level and flags it puts on Ivan do not reach the next
// case.
class LockTest : public EnterTest, public testing::WithParamInterface<EnterLockCase> {};

TEST_P(LockTest, WhoMayEnter)
{
    const EnterLockCase& c = GetParam();
    mud_state = c.locks;
    w.ivan->level = c.trust;
    if (c.tester)
        w.ivan->comm |= COMM_BETA_TESTER;
    EXPECT_EQ(c.enters, check_locks(w.ivan));
}

// A tester passes the beta lock but not the wizlock, and with both locks set the stricter one
// decides, so BothLocksTester is refused. The lambda at the end turns the case name into part of
// the test name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Enter, LockTest,
                         testing::Values(EnterLockCase{"OpenMortal", 0, 10, false, true},
                                         EnterLockCase{"WizlockMortal", MUD_WIZLOCK, 10, false, false},
                                         EnterLockCase{"WizlockMortalTester", MUD_WIZLOCK, 10, true, false},
                                         EnterLockCase{"WizlockImmortal", MUD_WIZLOCK, 102, false, true},
                                         EnterLockCase{"BetalockMortal", MUD_BETALOCK, 101, false, false},
                                         EnterLockCase{"BetalockMortalTester", MUD_BETALOCK, 10, true, true},
                                         EnterLockCase{"BetalockImmortal", MUD_BETALOCK, 102, false, true},
                                         EnterLockCase{"BothLocksTester", MUD_WIZLOCK | MUD_BETALOCK, 10, true,
                                                  false}),
                         [](const testing::TestParamInfo<EnterLockCase>& info) { return std::string(info.param.name); });

// With no character there is no level or tester flag to earn an exemption, so the answer depends
// on the locks alone.
TEST_F(EnterTest, LocksWithoutACharacter)
{
    EXPECT_TRUE(check_locks(nullptr));
    mud_state = MUD_BETALOCK;
    EXPECT_FALSE(check_locks(nullptr));
}

// ---------------------------------------------------------------------------
// Refusals

struct EnterRefusalCase {
    const char* name;
    // Puts the obstacle in place. It receives the fixture, the entering character and the sockets;
    // the lock cases ignore these and set the global mud_state.
    std::function<void(EnterTest&, CHAR_DATA*, FakeSockets&)> setup;
    // The complete text the player gets, colour codes included. It is compared as a whole, so any
    // extra line sent before the connection closes fails the case.
    const char* answer;
};

void PrintTo(const EnterRefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusalTest : public EnterTest, public testing::WithParamInterface<EnterRefusalCase> {
public:
    LoginDialogue* other = nullptr;
};

TEST_P(RefusalTest, IsWrittenAndTheConnectionClosed)
{
    const EnterRefusalCase& c = GetParam();
    LoginDialogue dialogue(fake);
    CHAR_DATA* ch = logging_in(dialogue, "Petr", "Петр||а|у|а|ом|е", 10, "Petr", 4100);
    // It stays open through all the cases, though it matters to the one about playing from a
    // single IP. The other refusals must come out the same with a second connection present.
    LoginDialogue neighbour(fake); // another connection from the same host, at the name prompt
    LogCapture log;
    // Runs once both connections are open and just before the entry state, so the obstacle is met
    // by the entry checks and not while connecting.
    c.setup(*this, ch, fake);
    dialogue.go_to(&NannyObj::QUIT_REENTER);
    EXPECT_EQ(as_sent(c.answer), dialogue.take());
    EXPECT_TRUE(dialogue.closed());
    // Being denied also leaves a log line. The check is tied to the name of the case, so the
    // string here and the one in the table below have to change together.
    if (!strcmp(c.name, "Denied")) {
        EXPECT_TRUE(sent_contains(log.text(), "Denying access to Petr@"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Enter, RefusalTest,
    testing::Values(EnterRefusalCase{"Wizlock", [](EnterTest&, CHAR_DATA*, FakeSockets&) { mud_state = MUD_WIZLOCK; },
                                "Сейчас в игру могут войти только \x1B[1;30m" "Бессмертные\x1B[0;37m" ".\r\nПожалуйста, попробуйте "
                                "позже.\r\n"},
                    EnterRefusalCase{"Betalock", [](EnterTest&, CHAR_DATA*, FakeSockets&) { mud_state = MUD_BETALOCK; },
                                "Сейчас в игру могут войти только \x1B[1;30m" "Бессмертные\x1B[0;37m" " и бета-тестеры.\r\nПожалуйста, "
                                "попробуйте позже.\r\n"},
                    EnterRefusalCase{"NoMultiLogin",
                                [](EnterTest&, CHAR_DATA* ch, FakeSockets&) { ch->comm |= COMM_NOMULTILOGIN; },
                                "Вам запрещена игра с одного IP.\r\n"},
                    EnterRefusalCase{"Denied",
                                [](EnterTest&, CHAR_DATA* ch, FakeSockets&) { impose_penalty(ch, PENALTY_DENY); },
                                "Вам запрещён доступ.\r\n"}),
    [](const testing::TestParamInfo<EnterRefusalCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Reconnecting

TEST_F(EnterTest, ALinkDeadCharacterIsTakenOverWithoutAQuestion)
{
    LoginDialogue dialogue(fake);
    CHAR_DATA* copy = logging_in_as(dialogue, w.ivan);
    // The takeover depends on this lookup finding Ivan. If it failed, the copy would simply enter
    // as a second Ivan, so the test stops here.
    ASSERT_EQ(w.ivan, find_playing_account_char(w.ivan->pcdata->login.id, "Ivan"));
    // Counted after the copy was created. Taking over Ivan must give back exactly that one record,
    // hence live - 1 at the end.
    const size_t live = char_pool().live_count();
    dialogue.go_to(&NannyObj::QUIT_REENTER);
    const std::string said = dialogue.take();
    EXPECT_TRUE(sent_contains(said, "\r\nПовторное соединение...\r\n")) << said;
    EXPECT_FALSE(sent_contains(said, "?")) << said;
    // No nanny means the login dialogue is over and the connection is in play. The tests below use
    // the same sign for "entered".
    EXPECT_EQ(nullptr, dialogue.nanny());
    EXPECT_EQ(w.ivan, dialogue.connection()->character);
    EXPECT_EQ(dialogue.connection(), w.ivan->desc);
    EXPECT_FALSE(copy->valid);
    EXPECT_EQ(live - 1, char_pool().live_count());
}

struct ReconnectCase {
    const char* name;
    // Sets PLR_LOADED on Ivan before the reconnection, which must choose the other greeting and
    // clear the flag again.
    bool loaded_by_immortal;
    // Text that Ivan missed while he had no connection; empty means nothing was missed.
    const char* replay;
    bool autoreplay;
    const char* answer;
};

void PrintTo(const ReconnectCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReconnectTest : public EnterTest, public testing::WithParamInterface<ReconnectCase> {};

TEST_P(ReconnectTest, TellsWhatHappened)
{
    const ReconnectCase& c = GetParam();
    if (c.loaded_by_immortal)
        w.ivan->act |= PLR_LOADED;
    w.ivan->pcdata->replay = c.replay;
    // The bit is set or cleared explicitly, so the case does not depend on what the tiny world
    // gave Ivan.
    if (c.autoreplay)
        w.ivan->pcdata->config |= 0x20000000;
    else
        w.ivan->pcdata->config &= ~uint64_t(0x20000000);
    // Any value but zero will do: it lets the check below see that reconnecting resets the idle
    // timer.
    w.ivan->timer = 30;
    LoginDialogue dialogue(fake);
    logging_in_as(dialogue, w.ivan);
    // Drops whatever has been sent so far, so that the comparison covers reconnect alone. Calling
    // reconnect directly also leaves out the entry checks of QUIT_REENTER.
    dialogue.take();
    dialogue.nanny()->reconnect(w.ivan);
    EXPECT_EQ(as_sent(c.answer), dialogue.take());
    EXPECT_FALSE(w.ivan->act & PLR_LOADED);
    EXPECT_EQ(0, w.ivan->timer);
    EXPECT_EQ(nullptr, dialogue.connection()->nanny);
    EXPECT_EQ(w.ivan, dialogue.connection()->character);
}

// Missed messages change the answer in one of two ways: without the autoreplay bit the player gets
// a hint to type replay, with it the messages themselves and no hint.
INSTANTIATE_TEST_SUITE_P(
    Enter, ReconnectTest,
    testing::Values(ReconnectCase{"Plain", false, "", false, "\r\nПовторное соединение...\r\n"},
                    ReconnectCase{"LoadedByImmortals", true, "", false,
                                  "\r\nПовторное соединение (персонаж был загружен Бессмертными).\r\n"},
                    ReconnectCase{"MissedMessages", false, "Мария: привет\r\n", false,
                                  "\r\nПовторное соединение...\r\nНаберите replay для просмотра пропущенных "
                                  "сообщений.\r\n"},
                    ReconnectCase{"Autoreplay", false, "Мария: привет\r\n", true,
                                  "\r\nПовторное соединение...\r\nМария: привет\r\n"}),
    [](const testing::TestParamInfo<ReconnectCase>& info) { return std::string(info.param.name); });

// Here the character still has a live connection. reconnect has to close that one without taking
// the character out of the world, then point desc at the new one; the room stays as it was.
TEST_F(EnterTest, ReconnectingClosesTheConnectionStillPlaying)
{
    LoginDialogue old_link(fake);
    playing(old_link, w.ivan);
    LoginDialogue dialogue(fake);
    logging_in_as(dialogue, w.ivan);
    dialogue.nanny()->reconnect(w.ivan);
    EXPECT_TRUE(old_link.closed());
    EXPECT_TRUE(w.ivan->valid) << "the character stays in the world";
    EXPECT_EQ(w.ivan->desc, dialogue.connection());
    EXPECT_EQ(w.square, w.ivan->in_room);
}

TEST_F(EnterTest, AnotherCharacterOfTheAccountPlayingAsksToBreakIn)
{
    LoginDialogue maria_link(fake);
    playing(maria_link, w.maria);
    LoginDialogue dialogue(fake);
    // Olga carries Maria's account name and id, so the search for a playing character of the
    // account finds Maria, although the characters differ.
    CHAR_DATA* ch = logging_in(dialogue, "Olga", "Ольг|а|и|е|у|ой|е", 10, "Maria", w.maria->pcdata->login.id);
    ASSERT_EQ(w.maria, find_playing_account_char(ch->pcdata->login.id, "Maria"));
    dialogue.go_to(&NannyObj::QUIT_REENTER);
    EXPECT_TRUE(dialogue.at(&NannyObj::BREAK_CONNECT));
    // Asking alone must not disturb Maria; her link is cut only once the player has agreed.
    EXPECT_FALSE(maria_link.closed());

    // Maria's link dead: taken over at once.
    close_descriptor(maria_link.connection());
    LoginDialogue again(fake);
    logging_in(again, "Olga", "Ольг|а|и|е|у|ой|е", 10, "Maria", w.maria->pcdata->login.id);
    again.go_to(&NannyObj::QUIT_REENTER);
    EXPECT_EQ(nullptr, again.nanny());
}

TEST_F(EnterTest, BreakingInQuitsTheOtherCharacterAndEntersThisOne)
{
    LoginDialogue dialogue(fake);
    CHAR_DATA* olga = logging_in(dialogue, "Olga", "Ольг|а|и|е|у|ой|е", 10, "Maria", w.maria->pcdata->login.id);
    dialogue.take();
    // The argument is the character in the world, not the one logging in. As they differ, Maria is
    // made to quit first and Olga then enters on this same connection.
    dialogue.nanny()->reconnect(w.maria);
    const std::string said = dialogue.take();
    EXPECT_TRUE(sent_contains(said, "Maria вышла из игры. Вход в игру персонажем Olga.\r\n")) << said;
    EXPECT_FALSE(w.maria->valid);
    EXPECT_EQ(olga, dialogue.connection()->character);
    EXPECT_TRUE(olga->in_room) << "entered the world";
    EXPECT_EQ(nullptr, dialogue.nanny());
}

TEST_F(EnterTest, AnOtherCharacterThatCannotLeaveIsTakenOver)
{
    // Fighting forbids quitting, as the quit cases below show. With Maria unable to leave, the
    // connection is given to her and Olga's record is dropped, so the account never has both in
    // the world.
    w.maria->position = POS_FIGHTING;
    LoginDialogue dialogue(fake);
    CHAR_DATA* olga = logging_in(dialogue, "Olga", "Ольг|а|и|е|у|ой|е", 10, "Maria", w.maria->pcdata->login.id);
    dialogue.take();
    dialogue.nanny()->reconnect(w.maria);
    const std::string said = dialogue.take();
    EXPECT_TRUE(sent_contains(said, "Maria сейчас не может выйти из игры. Вход в игру персонажем Maria.\r\n")) << said;
    EXPECT_TRUE(w.maria->valid);
    EXPECT_FALSE(olga->valid);
    EXPECT_EQ(w.maria, dialogue.connection()->character);
}

// ---------------------------------------------------------------------------
// Another network

struct SubnetCase {
    const char* name;
    uint32_t last_address;
    int64_t seconds_ago;
    bool asked;
};

void PrintTo(const SubnetCase& c, std::ostream* os)
{
    *os << c.name;
}

class SubnetTest : public EnterTest, public testing::WithParamInterface<SubnetCase> {};

TEST_P(SubnetTest, ARecentVisitFromAnotherNetworkIsQuestioned)
{
    const SubnetCase& c = GetParam();
    LoginDialogue dialogue(fake);
    CHAR_DATA* ch = logging_in(dialogue, "Petr", "Петр||а|у|а|ом|е", 10, "Petr", 4100);
    ch->pcdata->login.this_ip = c.last_address;
    // The moment the character last left the game. The entry check measures the time since then
    // against current_time, which is ENTER_NOW.
    ch->pcdata->login.out_time = ENTER_NOW - c.seconds_ago;
    ch->pcdata->login.last_dns = "old.example";
    dialogue.go_to(&NannyObj::QUIT_REENTER);
    const std::string said = dialogue.take();
    // The line about the previous visit is expected in every case, whether the question follows or
    // not.
    EXPECT_TRUE(sent_contains(said, "Предыдущее посещение: old.example")) << said;
    EXPECT_EQ(c.asked, dialogue.at(&NannyObj::CHANGE_SUBNET));
    EXPECT_EQ(c.asked, sent_contains(said, "Этим персонажем играли совсем недавно c другого места или через другого\r\n"
                                      "провайдера.\r\nОтвет 'да' означает, что Вы будете ждать 5 минут в "
                                      "Преддверии (Если Вы в группе ПК).\r\nЕсли Вы не хотите ждать, ответьте 'нет' "
                                      "и попробуйте войти с прежнего адреса.\r\n\r\n"))
        << said;
    EXPECT_EQ(!c.asked, dialogue.nanny() == nullptr) << "entered";
}

INSTANTIATE_TEST_SUITE_P(Enter, SubnetTest,
                         testing::Values(SubnetCase{"OtherNetwork1199", 0x14010001, 1199, true},
                                         SubnetCase{"OtherNetwork1200", 0x14010001, 1200, false},
                                         SubnetCase{"SameNetworkOtherHost", 0x0A00FF07, 10, false},
                                         SubnetCase{"SecondOctetDiffers", 0x0A010001, 10, true}),
                         [](const testing::TestParamInfo<SubnetCase>& info) { return std::string(info.param.name); });

TEST_F(EnterTest, TheSubnetQuestionInEnglish)
{
    LoginDialogue dialogue(fake);
    CHAR_DATA* ch = logging_in(dialogue, "Petr", "Петр||а|у|а|ом|е", 10, "Petr", 4100);
    // Only the answer words switch to English; the sentences around them stay Russian.
    ch->pcdata->config &= ~CONFIG_RUSCMD;
    ch->pcdata->login.this_ip = 0x14010001;
    ch->pcdata->login.out_time = ENTER_NOW - 5;
    dialogue.go_to(&NannyObj::QUIT_REENTER);
    const std::string said = dialogue.take();
    EXPECT_TRUE(sent_contains(said, "Ответ 'Yes' означает")) << said;
    EXPECT_TRUE(sent_contains(said, "ответьте 'No' и попробуйте")) << said;
}

// ---------------------------------------------------------------------------
// Entering the world

TEST_F(EnterTest, AnOldCharacterEntersItsSavedRoom)
{
    LoginDialogue dialogue(fake);
    CHAR_DATA* ch = logging_in(dialogue, "Petr", "Петр||а|у|а|ом|е", 10, "Petr", 4100);
    ch->saved_room = w.market;
    dialogue.go_to(&NannyObj::QUIT_REENTER);
    const std::string said = dialogue.take();
    EXPECT_TRUE(sent_contains(said, "[Нажмите Enter для продолжения]\r\n")) << said;
    EXPECT_FALSE(sent_contains(said, "Пустой пароль")) << said;
    // The one go_to carries the character from the entry checks through the message of the day
    // into the world. Nothing is typed in between, even though the text asks for Enter.
    EXPECT_EQ(nullptr, dialogue.nanny());
    EXPECT_EQ(w.market, ch->in_room);
    // Entering links the character at the front of both lists, so it is their head right away.
    EXPECT_EQ(ch, char_list);
    EXPECT_EQ(ch, player_list);
    EXPECT_EQ(10, ch->level);
    EXPECT_EQ(ENTER_NOW, ch->pcdata->login.this_time);
}

TEST_F(EnterTest, ImmortalsSeeTheServerRevision)
{
    LoginDialogue dialogue(fake);
    CHAR_DATA* ch = logging_in(dialogue, "Petr", "Петр||а|у|а|ом|е", 105, "Petr", 4100);
    ch->pcdata->config &= ~CONFIG_RUSCMD;
    // Called directly, past the entry checks. The level of 105 is above the 102 from which
    // LockTest lets immortals through.
    dialogue.nanny()->show_motd();
    EXPECT_TRUE(sent_contains(dialogue.take(), "Ревизия сервера: ")) << "and 2900";
    EXPECT_EQ(nullptr, dialogue.nanny());
}

struct BoostCase {
    const char* name;
    int level;
    int quest_points;
    int train;
    // The commands granted to the character. Exactly "test" stops the boost, while "test goto"
    // does not, so the whole string counts and not the presence of the word.
    const char* granted;
    const char* answer;
};

void PrintTo(const BoostCase& c, std::ostream* os)
{
    *os << c.name;
}

class BoostTest : public EnterTest, public testing::WithParamInterface<BoostCase> {};

TEST_P(BoostTest, TheTestServerRaisesMortals)
{
    const BoostCase& c = GetParam();
    LoginDialogue link(fake);
    // test_mode_boost reports to the character's connection, so Ivan needs one for the text to be
    // read back.
    playing(link, w.ivan);
    w.ivan->level = c.level;
    w.ivan->pcdata->quest_points = c.quest_points;
    w.ivan->train = c.train;
    replace_string(w.ivan->pcdata->granted, c.granted);
    test_mode_boost(w.ivan);
    // The tester command is not built yet: its stand-in answers.
    EXPECT_EQ(as_sent(c.answer), link.take());
}

// Each value is raised only when it is below its target of level 50, 10000 quest points or 350
// trains: 349 trains are raised, 350 are left alone. Level 102 is past the mortals, so nothing
// happens even with everything else at zero.
INSTANTIATE_TEST_SUITE_P(
    Enter, BoostTest,
    testing::Values(BoostCase{"Everything", 10, 0, 0, "",
                              "Тестовый режим: Устанавливаем уровень в 50\r\nЭта команда пока недоступна.\r\n"
                              "Тестовый режим: Устанавливаем qp в 10000\r\nЭта команда пока недоступна.\r\n"
                              "Тестовый режим: Устанавливаем train в 350\r\nЭта команда пока недоступна.\r\n"},
                    BoostCase{"OnlyTrains", 50, 10000, 349, "",
                              "Тестовый режим: Устанавливаем train в 350\r\nЭта команда пока недоступна.\r\n"},
                    BoostCase{"NothingMissing", 50, 10000, 350, "", ""},
                    BoostCase{"Immortal", 102, 0, 0, "", ""},
                    BoostCase{"GrantedTest", 10, 0, 0, "test", ""},
                    BoostCase{"GrantedMore", 50, 10000, 0, "test goto",
                              "Тестовый режим: Устанавливаем train в 350\r\nЭта команда пока недоступна.\r\n"}),
    [](const testing::TestParamInfo<BoostCase>& info) { return std::string(info.param.name); });

struct NewcomerCase {
    const char* name;
    bool newbie_room;
    int64_t newbie_room_flags;
    bool lands_in_newbie_room;
};

void PrintTo(const NewcomerCase& c, std::ostream* os)
{
    *os << c.name;
}

class NewcomerTest : public EnterTest, public testing::WithParamInterface<NewcomerCase> {};

TEST_P(NewcomerTest, ANewCharacterStartsInTheNewbieRoomOrAtTheAltar)
{
    const NewcomerCase& c = GetParam();
    ROOM_INDEX_DATA* newbie = nullptr;
    // The room has to exist before the newcomer enters. Without it newbie stays null and the altar
    // is the expected place.
    if (c.newbie_room) {
        AREA_DATA* start = w.add_area("Start", "Начало", 99200, 99299);
        newbie = w.add_room(start, 99200, "Начало пути");
        newbie->room_flags = c.newbie_room_flags;
    }
    LoginDialogue dialogue(fake);
    CHAR_DATA* ch = logging_in(dialogue, "Petr", "Петр||а|у|а|ом|е", 0, "Petr", 4100);
    ch->pcdata->char_class = 0;
    const int prime = class_table[0].prime_stat;
    // Entering adds 3 to the prime stat of the class, so 15 becomes the 18 expected below.
    ch->perm_stat[prime] = 15;
    // Far below the maximum on purpose, so that the later check of hit against max_hit shows the
    // newcomer was healed.
    ch->hit = 1;
    dialogue.nanny()->show_motd();
    EXPECT_EQ(nullptr, dialogue.nanny());
    EXPECT_EQ(c.lands_in_newbie_room ? newbie : w.altar, ch->in_room);
    EXPECT_EQ(1, ch->level);
    EXPECT_EQ(18, ch->perm_stat[prime]);
    EXPECT_EQ(3, ch->train);
    EXPECT_EQ(5, ch->practice);
    EXPECT_EQ(ch->hit, ch->max_hit);
    // A newcomer's first entry must leave three traces on disk: the player file, the claim on the
    // Russian name in lower case, and the account file. The character must also be on the
    // account's list under its id.
    EXPECT_TRUE(fs::exists(scratch_directory() / "player" / "Petr"));
    EXPECT_TRUE(fs::exists(scratch_directory() / "russian" / "petr")) << "the Russian name is taken";
    EXPECT_NE(nullptr, ch->pcdata->login.find_multi(int(ch->id)));
    EXPECT_TRUE(sent_contains(read(scratch_directory() / "ipsec" / "Petr.ips"), "Petr"));
}

// A newbie room that exists but is for immortals only counts as no room at all, and the newcomer
// goes to the altar.
INSTANTIATE_TEST_SUITE_P(Enter, NewcomerTest,
                         testing::Values(NewcomerCase{"NewbieRoom", true, 0, true},
                                         NewcomerCase{"NoNewbieRoom", false, 0, false},
                                         NewcomerCase{"PrivateNewbieRoom", true, ROOM_IMP_ONLY, false}),
                         [](const testing::TestParamInfo<NewcomerCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(EnterTest, AnEmptyPasswordIsWarnedAbout)
{
    LoginDialogue dialogue(fake);
    CHAR_DATA* ch = logging_in(dialogue, "Petr", "Петр||а|у|а|ом|е", 10, "Petr", 4100);
    ch->pcdata->login.password = "";
    dialogue.go_to(&NannyObj::READ_MOTD);
    EXPECT_TRUE(sent_contains(dialogue.take(), "Предупреждение! Пустой пароль!!! Не забудьте задать пароль командой\r\n"
                                          "'password null <new password>' или 'пароль null <new password>'\r\n"));
}

TEST_F(EnterTest, ANameTakenMeanwhileSendsTheNewcomerAway)
{
    LoginDialogue dialogue(fake);
    logging_in(dialogue, "Petr", "Петр||а|у|а|ом|е", 0, "Petr", 4100);
    {
        // The claim file for the newcomer's Russian name now holds another owner, Pyotr, as if
        // that player had finished first while this one was reading the message of the day.
        std::FILE* f = std::fopen((scratch_directory() / "russian" / "petr").c_str(), "wb");
        std::fputs("Pyotr", f);
        std::fclose(f);
    }
    // Counted after logging_in, when the newcomer is not yet on player_list. An equal count
    // afterwards shows that the refused character was not left behind in the list.
    const size_t players = [] {
        size_t n = 0;
        for (CHAR_DATA* p = player_list; p; p = p->next_player)
            ++n;
        return n;
    }();
    dialogue.go_to(&NannyObj::READ_MOTD);
    EXPECT_EQ(as_sent("Извините, но кто-то только что создал персонажа с таким же именем.\r\n"), dialogue.take());
    EXPECT_TRUE(dialogue.closed());
    size_t after = 0;
    for (CHAR_DATA* p = player_list; p; p = p->next_player)
        ++after;
    EXPECT_EQ(players, after);
}

// ---------------------------------------------------------------------------
// Account links

TEST_F(EnterTest, AccountLinksAreRepaired)
{
    // Petr's account lost him and names Gone, whose file is missing, and
    // Other, whose file names another account.
    LoginDialogue dialogue(fake);
    CHAR_DATA* ch = logging_in(dialogue, "Petr", "Петр||а|у|а|ом|е", 10, "Petr", 4100);
    LOGIN_DATA& a = ch->pcdata->login;
    // Removes Petr's own entry too, which validate_account_links must then put back.
    a.multis.clear();
    LoginMulti gone;
    gone.eng = "Gone";
    gone.id = 5001;
    a.multis.insert(0, gone);
    LoginMulti other;
    other.eng = "Other";
    other.id = 5002;
    a.multis.insert(0, other);
    // The sound link among the broken ones: its file exists and names Petr's account, so it must
    // be neither removed nor logged.
    LoginMulti kept;
    kept.eng = "Kept";
    kept.id = 5003;
    a.multis.insert(0, kept);
    std::FILE* f = std::fopen((scratch_directory() / "player" / "Other").c_str(), "wb");
    // The Login line decides. Somebody is not Petr's account, so Other has to come off Petr's
    // list; the file for Kept below differs in just that respect.
    std::fputs("#PLAYER\nName Other~\nLogin Somebody~\nEnd\n#END\n", f);
    std::fclose(f);
    f = std::fopen((scratch_directory() / "player" / "Kept").c_str(), "wb");
    std::fputs("#PLAYER\nName Kept~\nLogin Petr~\nEnd\n#END\n", f);
    // Closing writes out the buffered text, which has to be on disk before validate_account_links
    // opens the files.
    std::fclose(f);

    LogCapture log;
    validate_account_links(ch);
    EXPECT_NE(nullptr, a.find_multi(int(ch->id)));
    EXPECT_EQ(nullptr, a.find_multi(5001));
    EXPECT_EQ(nullptr, a.find_multi(5002));
    EXPECT_NE(nullptr, a.find_multi(5003));
    EXPECT_TRUE(sent_contains(log.text(), "Fixing account for Petr.")) << log.text();
    EXPECT_TRUE(sent_contains(log.text(), "Fixing account for Gone.")) << log.text();
    EXPECT_TRUE(sent_contains(log.text(), "Fixing account for Other.")) << log.text();
    EXPECT_FALSE(sent_contains(log.text(), "Fixing account for Kept.")) << log.text();
}

TEST_F(EnterTest, AnotherCharacterOfTheAccountAlreadyPlayingIsOnlyReported)
{
    LoginDialogue dialogue(fake);
    CHAR_DATA* olga = logging_in(dialogue, "Olga", "Ольг|а|и|е|у|ой|е", 10, "Maria", w.maria->pcdata->login.id);
    LoginMulti maria = w.maria->pcdata->login.multis[0];
    // Maria is in the world already, so the link itself is good and has to stay on the list. Her
    // presence beside Olga is what is odd, and it is only logged.
    olga->pcdata->login.multis.insert(0, maria);
    LogCapture log;
    validate_account_links(olga);
    EXPECT_NE(nullptr, olga->pcdata->login.find_multi(int(w.maria->id)));
    EXPECT_TRUE(sent_contains(log.text(), "ops, how does it come? another one multis (Maria) of Olga already playing."))
        << log.text();
}

// ---------------------------------------------------------------------------
// quit

struct QuitRefusalCase {
    const char* name;
    std::function<void(TinyWorld&)> setup;
    // Empty means leaving the game; a name means leaving and going on as that character of the
    // account.
    const char* argument;
    const char* answer;
};

void PrintTo(const QuitRefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class QuitRefusalTest : public EnterTest, public testing::WithParamInterface<QuitRefusalCase> {};

TEST_P(QuitRefusalTest, KeepsThePlayerInTheGame)
{
    const QuitRefusalCase& c = GetParam();
    LoginDialogue link(fake);
    playing(link, w.ivan);
    c.setup(w);
    // do_quit takes a writable buffer, so the constant text is copied first. Arguments in the
    // table must fit in 64 bytes with the closing zero.
    char argument[64];
    strcpy(argument, c.argument);
    do_quit(w.ivan, argument);
    EXPECT_EQ(as_sent(c.answer), link.take());
    EXPECT_TRUE(w.ivan->valid);
    EXPECT_FALSE(link.closed());
}

// The first cases refuse because of the character's state or place, the last ones because of the
// name given. The own name is recognised in either language and in any of the letter cases used
// here. Maria exists and is in the world, but belongs to another account.
INSTANTIATE_TEST_SUITE_P(
    Enter, QuitRefusalTest,
    testing::Values(
        QuitRefusalCase{"Fighting", [](TinyWorld& w) { w.ivan->position = POS_FIGHTING; }, "",
                        "Некуда бежать! Ты сражаешься.\r\n"},
        QuitRefusalCase{"Incapacitated", [](TinyWorld& w) { w.ivan->position = POS_INCAP; }, "",
                        "Тебе очень больно, но жизнь ещё не покинула тебя.\r\n"},
        QuitRefusalCase{"Asleep", [](TinyWorld& w) { w.ivan->affected_by |= AFF_SLEEP; }, "",
                        "Ты не можешь выйти - ты крепко спишь...\r\n"},
        QuitRefusalCase{"Charmed", [](TinyWorld& w) { w.ivan->affected_by |= AFF_CHARM; }, "",
                        "Ты не можешь выйти - тобой управляют.\r\n"},
        QuitRefusalCase{"NoQuitArea", [](TinyWorld& w) { w.city->flags |= 0x20; }, "",
                        "Тебе нужно выйти из этой зоны...\r\n"},
        QuitRefusalCase{"OwnName", [](TinyWorld&) {}, "ivan", "Ты уже играешь этим персонажем.\r\n"},
        QuitRefusalCase{"OwnRussianName", [](TinyWorld&) {}, "иван", "Ты уже играешь этим персонажем.\r\n"},
        QuitRefusalCase{"NotOfTheAccount", [](TinyWorld&) {}, "Maria", "У тебя нет такого персонажа.\r\n"}),
    [](const testing::TestParamInfo<QuitRefusalCase>& info) { return std::string(info.param.name); });

TEST_F(EnterTest, QuitWithAnUnfinishedNoteAsksOnce)
{
    LoginDialogue link(fake);
    playing(link, w.ivan);
    // The first quit warns and lets Ivan stay; the second goes through although the note is still
    // there.
    w.ivan->pcdata->note_in_progress = NEW_RECORD NOTE_DATA;
    char none[] = "";
    do_quit(w.ivan, none);
    EXPECT_EQ(as_sent("У тебя осталось недописанное сообщение.\r\nЕсли ты всё же хочешь окончить игру, набери quit "
                   "ещё раз.\r\n"),
              link.take());
    EXPECT_TRUE(w.ivan->valid);

    // The capture starts after the refused attempt, so the line about quitting can only come from
    // the second one.
    LogCapture log;
    do_quit(w.ivan, none);
    EXPECT_FALSE(w.ivan->valid);
    EXPECT_TRUE(link.closed());
    EXPECT_TRUE(sent_contains(log.text(), "Ivan has quit.")) << log.text();
}

TEST_F(EnterTest, QuitSaysGoodbyeAndKeepsTheFileDate)
{
    LoginDialogue link(fake);
    playing(link, w.ivan);
    ASSERT_TRUE(save_character(w.ivan));
    const fs::path file = scratch_directory() / "player" / "Ivan";
    // A day back, so that a file left with the time of the quit would differ clearly from the
    // expected date.
    const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(file, old_time);
    char none[] = "";
    do_quit(w.ivan, none);
    EXPECT_EQ(old_time, fs::last_write_time(file));
    EXPECT_TRUE(link.closed());
}

// Ivan has never been saved here. raw_quit looks at the player file first, logs that it cannot,
// and must not create one.
TEST_F(EnterTest, QuitWithoutAPlayerFileSavesNothing)
{
    LoginDialogue link(fake);
    playing(link, w.ivan);
    LogCapture log;
    char none[] = "";
    do_quit(w.ivan, none);
    EXPECT_TRUE(sent_contains(log.text(), "raw_quit: can't stat() ")) << log.text();
    EXPECT_FALSE(fs::exists(scratch_directory() / "player" / "Ivan"));
}

// A quit whose save fails keeps the player in the game, connected or
// link-dead, with no goodbye, until a save succeeds. Something the file
// cannot replace makes the save fail whoever runs the test.
TEST_F(EnterTest, QuitThatCannotSaveKeepsThePlayerUntilASaveSucceeds)
{
    const fs::path file = scratch_directory() / "player" / "Ivan";
    // A directory that is not empty stands where the player file belongs. It cannot be replaced by
    // a file even with full rights, which mere file permissions would not ensure.
    fs::create_directories(file / "keep");
    LoginDialogue link(fake);
    playing(link, w.ivan);
    ROOM_INDEX_DATA* room = w.ivan->in_room;
    LogCapture log;
    char none[] = "";
    do_quit(w.ivan, none);
    ASSERT_TRUE(w.ivan->valid);
    EXPECT_EQ(w.ivan->in_room, room);
    EXPECT_FALSE(link.closed());
    // Two messages in this order: the failed save reports itself first, then quit says that the
    // player stays.
    EXPECT_EQ(link.take(), as_sent(std::string(SAVE_FAILED_TEXT) + QUIT_NOT_SAVED_TEXT));
    EXPECT_FALSE(sent_contains(log.text(), "Ivan has quit.")) << log.text();

    // Switching to another character waits as well.
    LoginMulti olga;
    olga.eng = "Olga";
    olga.id = 6001;
    // Puts Olga on Ivan's account, so that the name passes the check for a character of the
    // account and the quit gets as far as the save.
    w.ivan->pcdata->login.multis.insert(0, olga);
    char argument[] = "olga";
    do_quit(w.ivan, argument);
    ASSERT_TRUE(w.ivan->valid);
    EXPECT_EQ(link.connection()->character, w.ivan);

    // Link-dead, idled out: still in the world.
    w.ivan->desc = nullptr;
    // Both directions of the link are cut by hand. The connection stays open, but Ivan now counts
    // as link-dead.
    link.connection()->character = nullptr;
    EXPECT_FALSE(raw_quit(w.ivan, 0));
    ASSERT_TRUE(w.ivan->valid);
    EXPECT_EQ(w.ivan->in_room, room);

    fs::remove_all(file);
    // An ordinary file has to take the directory's place, since without one raw_quit saves
    // nothing, as the test above shows. Its known text also lets the last check see that the save
    // rewrote it.
    write(file, "old\n");
    EXPECT_TRUE(raw_quit(w.ivan, 0));
    EXPECT_FALSE(w.ivan->valid);
    EXPECT_NE(read(file), "old\n");
}

TEST_F(EnterTest, QuitToAnotherCharacterOfTheAccount)
{
    // Olga is Ivan's second character, saved in her file.
    CHAR_DATA* olga = create_player_char("Olga", nullptr);
    replace_string(olga->short_descr, "Ольг|а|и|е|у|ой|е");
    olga->level = 5;
    olga->race = w.human;
    // Copies the account's name, id, password and list. Each record keeps its own list, so Olga is
    // added to hers here and to Ivan's further down.
    olga->pcdata->login = w.ivan->pcdata->login;
    olga->pcdata->login.add_multi(olga);
    ASSERT_TRUE(save_character(olga));
    w.ivan->pcdata->login.add_multi(olga);
    w.ivan->pcdata->login.this_ip = 0x0A000001; // he played from this address
    const unsigned olga_id = olga->id;
    // The id is kept because the record goes now. With Olga gone from memory, the switch can only
    // succeed by reading her file.
    char_pool().discard(olga);

    LoginDialogue link(fake);
    playing(link, w.ivan);
    char argument[] = "ольга";
    do_quit(w.ivan, argument);
    EXPECT_FALSE(w.ivan->valid);
    ASSERT_FALSE(link.closed());
    CHAR_DATA* now = link.connection()->character;
    ASSERT_NE(nullptr, now);
    EXPECT_STREQ("Olga", now->name);
    EXPECT_EQ(olga_id, now->id);
    EXPECT_FALSE(sent_contains(link.take(), "Увы, но всё хорошее")) << "switching says no goodbye";
    EXPECT_EQ(nullptr, link.nanny()) << "entered without a password";
    EXPECT_NE(nullptr, now->in_room);
}

TEST_F(EnterTest, QuitToACharacterWhoseFileIsGoneClosesTheConnection)
{
    // An entry on the list with no player file behind it: the name is accepted, Ivan leaves, and
    // only then does the loading fail.
    LoginMulti ghost;
    ghost.eng = "Ghost";
    ghost.id = 6001;
    w.ivan->pcdata->login.multis.insert(0, ghost);
    LoginDialogue link(fake);
    playing(link, w.ivan);
    // Taken before the quit, with Ivan included. One fewer afterwards means that Ivan's record and
    // the one made for Ghost have both been given back.
    const size_t live = char_pool().live_count();
    char argument[] = "ghost";
    do_quit(w.ivan, argument);
    EXPECT_FALSE(w.ivan->valid);
    EXPECT_TRUE(link.closed());
    EXPECT_EQ(live - 1, char_pool().live_count()) << "the empty record went too";
}

TEST_F(EnterTest, ServerQuitReadsItsOptions)
{
    LogCapture log;
    // Maria has no player file either, yet with these options there is no complaint about stat()
    // and no line about her quitting, unlike the plain quits above.
    char argument[] = "-silent -keeptime";
    do_quit(w.maria, argument);
    EXPECT_FALSE(w.maria->valid);
    EXPECT_FALSE(sent_contains(log.text(), "Maria has quit.")) << log.text();
    EXPECT_FALSE(sent_contains(log.text(), "can't stat")) << "a plain save examines no file";
}

// ---------------------------------------------------------------------------
// Where an entering player appears

class PlacingTest : public EnterTest {
protected:
    PlacingTest()
    {
        threshold = w.add_area("Threshold", "Преддверие", 90, 99);
        // The waiting rooms and their area are globals that load_to_room uses, so they are set
        // here by hand and cleared in the destructor.
        waiting_room = w.add_room(threshold, 90, "Преддверие");
        waiting_pets_room = w.add_room(threshold, 93, "Загон");
        waiting_area = threshold;
        newcomer = create_player_char("Petr", nullptr);
        newcomer->race = w.human;
        // create_player_char does not put a character in the world lists, so the newcomer is
        // linked at the head of both, as entering would do.
        newcomer->next = char_list;
        char_list = newcomer;
        newcomer->next_player = player_list;
        player_list = newcomer;
        pet = w.add_mobile(w.wolf_proto, nullptr);
        // The bond has two ends, master and pet, and both are set so that placing the newcomer
        // also places the wolf.
        pet->master = newcomer;
        newcomer->pet = pet;
        pet->saved_room = w.glade;
    }
    // Runs before the base fixture takes the world down, so the globals do not keep pointers to
    // rooms that no longer exist.
    ~PlacingTest() override { waiting_room = waiting_pets_room = nullptr, waiting_area = nullptr; }

    AREA_DATA* threshold;
    CHAR_DATA* newcomer;
    CHAR_DATA* pet;
};

TEST_F(PlacingTest, TheWaitingRoomAndThenTheSavedRoom)
{
    newcomer->saved_room = w.market;
    // The flag selects the waiting rooms, one for the player and another for the pet. The saved
    // rooms must survive this step, because the second call uses them.
    load_to_room(newcomer, true);
    EXPECT_EQ(waiting_room, newcomer->in_room);
    EXPECT_EQ(waiting_pets_room, pet->in_room);

    LoginDialogue link(fake);
    playing(link, newcomer);
    load_to_room(newcomer, false);
    EXPECT_EQ(w.market, newcomer->in_room);
    // The saved room is used up on arrival.
    EXPECT_EQ(nullptr, newcomer->saved_room);
    EXPECT_EQ(w.glade, pet->in_room) << "the pet goes to its own room";
    EXPECT_EQ(as_sent("Этот мир готов принять тебя. Преддверие осталось позади.\r\n"), link.take());
}

struct PlacingCase {
    const char* name;
    // A function and not a room pointer, because the table is built before any world exists. It
    // may also alter the room, and it runs before the newcomer is placed.
    std::function<ROOM_INDEX_DATA*(TinyWorld&)> saved;
    std::function<ROOM_INDEX_DATA*(TinyWorld&)> expected;
};

void PrintTo(const PlacingCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlacingRoomTest : public PlacingTest, public testing::WithParamInterface<PlacingCase> {};

TEST_P(PlacingRoomTest, TheEntryRoom)
{
    const PlacingCase& c = GetParam();
    newcomer->saved_room = c.saved(w);
    // The pet then has no room of its own and goes to the temple, even when its master lands in
    // the market or at the altar.
    pet->saved_room = nullptr;
    LogCapture log;
    load_to_room(newcomer, false);
    EXPECT_EQ(c.expected(w), newcomer->in_room);
    EXPECT_EQ(w.temple, pet->in_room) << "a follower without a room goes to the temple";
}

// A saved room is used only if the player may appear there. With none saved, or with one that is
// barred, occupied or a labyrinth without its clone, the altar is used instead.
INSTANTIATE_TEST_SUITE_P(
    Enter, PlacingRoomTest,
    testing::Values(PlacingCase{"Saved", [](TinyWorld& w) { return w.market; }, [](TinyWorld& w) { return w.market; }},
                    PlacingCase{"None", [](TinyWorld&) { return nullptr; }, [](TinyWorld& w) { return w.altar; }},
                    PlacingCase{"NoLogin",
                                [](TinyWorld& w) {
                                    w.thicket->room_flags |= 0x40;
                                    return w.thicket;
                                },
                                [](TinyWorld& w) { return w.altar; }},
                    PlacingCase{"Private",
                                [](TinyWorld& w) {
                                    w.market->room_flags |= ROOM_SOLITARY;
                                    // Maria goes in first, so the solitary room is already
                                    // occupied when the newcomer is placed.
                                    w.maria->put_in_room(w.market, false);
                                    return w.market;
                                },
                                [](TinyWorld& w) { return w.altar; }},
                    PlacingCase{"LabyrinthWithoutClone",
                                [](TinyWorld& w) {
                                    w.glade->room_flags |= ROOM_LABYRINTH;
                                    return w.glade;
                                },
                                [](TinyWorld& w) { return w.altar; }}),
    [](const testing::TestParamInfo<PlacingCase>& info) { return std::string(info.param.name); });

} // namespace
