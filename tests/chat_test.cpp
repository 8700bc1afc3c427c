// Private conversations among four players: relations, the argument rules,
// who receives a line, the history ring and the ends of conversations.
#include "chat.h"

#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "mudstate.h"
#include "name_lists.h"
#include "tables.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The product is 1,728,000 seconds. The constructor stores it as played time so the age check lets
// every player use the commands; PenaltiesAndAge sets played to 0 to fail the same check.
constexpr int64_t ADULT_SECONDS = 864000 * 2; // nineteen game years
constexpr int PENALTY_NOCHANNEL = 0;
constexpr int64_t PLR_INFONET_CONVERSATION = 0x100;

// Ivan hosts; Maria (female), Petr and Olga (female) talk with him; all in
// the square on playing connections, adults, hearing the conversation news.
class ChatTest : public testing::Test {
public:
    // Members are initialised in declaration order, so saved_state_ is read after w and cap are
    // built and before the body clears a bit. The destructor therefore restores the value that
    // held at that moment.
    ChatTest() : saved_state_(mud_state)
    {
        mud_state &= ~MUD_OUTPUTLOCK;
        ivan = w.ivan;
        maria = w.maria;
        maria->put_in_room(w.square, false);
        // The second string is a stem and six endings in the order of the Russian cases: Пет with
        // р, ра, ру gives Петр, Петра, Петру. The lines expected in these tests show the first,
        // Latin name.
        petr = w.add_player("Petr", "Пет|р|ра|ру|ра|ром|ре", SEX_MALE, 10, w.square);
        olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 10, w.square);
        for (CHAR_DATA* ch : {ivan, maria, petr, olga}) {
            ch->pcdata->played = ADULT_SECONDS;
            // With logon equal to the current time no session time has passed, so played alone
            // decides the age.
            ch->pcdata->logon = current_time;
            ch->act |= PLR_INFONET_CONVERSATION;
            // With this bit set an invitation makes the player a participant at once. The tests of
            // the invited state need it off, and the autojoin test sets it again for Maria.
            ch->pcdata->config &= ~CONFIG_AUTOJOIN;
            cap.attach_playing(ch);
        }
    }
    // This body runs before w and cap are destroyed, so the four characters still exist here. A
    // test may end with a conversation open or a penalty in force, and both are removed for each
    // player.
    ~ChatTest() override
    {
        for (CHAR_DATA* ch : {ivan, maria, petr, olga}) {
            lift_penalties(ch);
            delete ch->pcdata->chat;
            // The pointer is cleared after the delete so that the later teardown of the characters
            // finds no dangling conversation.
            ch->pcdata->chat = nullptr;
        }
        // mud_state is global and outlives the fixture, so the next test would otherwise inherit
        // the changed bit.
        mud_state = saved_state_;
    }

    // What the command told its player; the others' output is dropped.
    std::string run(CHAR_DATA* ch, const std::string& argument)
    {
        // The caller's own pending output goes too, so the result holds only what this command
        // printed. A later heard() for another player likewise shows only this command's effect,
        // so it must come before the next run().
        for (CHAR_DATA* other : {ivan, maria, petr, olga})
            cap.take(other);
        // do_conversation gets a writable character buffer, so the constant argument is copied
        // first.
        std::string text = argument;
        do_conversation(ch, text.data());
        return cap.take(ch);
    }
    // Taking the output also empties it: a second call without new output returns nothing, so two
    // checks on the same text need it saved in a variable.
    std::string heard(CHAR_DATA* ch) { return cap.take(ch); }

    // A row of a table of commands: who types the line and what he is told.
    struct Typed {
        const char* name;
        // A pointer to member lets a row name a fixture player without holding his address; the
        // loops resolve it with this->*c.who.
        CHAR_DATA* ChatTest::*who;
        const char* line;
        const char* told;
    };

    // w stands before cap so that the capture is destroyed first, while the characters it is
    // attached to still exist.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan;
    CHAR_DATA* maria;
    CHAR_DATA* petr;
    CHAR_DATA* olga;

private:
    int saved_state_;
};

bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(ChatTest, OpenJoinTalkAndStop)
{
    run(ivan, "free Погода");
    EXPECT_TRUE(holds(heard(petr), "# (Ivan) Ivan хочет поговорить на тему: 'Погода'"));
    // Hearing the announcement does not make Petr a member. He gains a relation only by joining,
    // which in free mode needs no invitation.
    EXPECT_EQ(CHAT_NONE, chat_relation(petr, ivan, ivan->pcdata->chat));
    run(petr, "join ivan");
    EXPECT_TRUE(holds(heard(ivan), "# (Ivan) Petr присоединился к разговору."));
    EXPECT_EQ(CHAT_PARTICIPANT, chat_relation(petr, ivan, ivan->pcdata->chat));
    run(maria, "join ivan");
    EXPECT_TRUE(holds(heard(petr), "Maria присоединилась к разговору."));
    EXPECT_STREQ("Ivan", petr->pcdata->chat_target.c_str());
    // $n and % are codes to the act and printf style of formatting. They must arrive unchanged,
    // which shows that a player's text is passed as data and not as a format.
    run(petr, "= привет $n 100%");
    EXPECT_TRUE(holds(heard(maria), "# (Ivan) Petr: привет $n 100%"));
    EXPECT_TRUE(holds(heard(ivan), "Petr: привет $n 100%"));
    EXPECT_TRUE(holds(run(ivan, "state"), "Список участвующих в разговоре (2): Maria Petr."));
    // The 3 counts the host with Maria and Petr, while the state command above says 2 because it
    // counts the guests alone.
    EXPECT_TRUE(holds(run(olga, "list"), "Ivan         free   (  3)           : Погода"));
    EXPECT_TRUE(holds(run(olga, "list"), "Твои реплики сейчас игнорируются."));
    EXPECT_TRUE(holds(run(petr, "list"), "Твои реплики отправляются в разговор с Ivan."));
    // With a conversation already open, limit needs no topic and changes the mode only. Without
    // one it asks for a topic, as ArgumentRules shows.
    EXPECT_TRUE(holds(run(ivan, "limit"), ""));
    EXPECT_TRUE(holds(heard(petr), "Разговор теперь идёт в ограниченном режиме."));
    run(ivan, "stop");
    EXPECT_TRUE(holds(heard(petr), "# (Ivan) Разговор окончен."));
    EXPECT_TRUE(holds(heard(maria), "Разговор окончен."));
    EXPECT_EQ(nullptr, ivan->pcdata->chat);
    // Ending the conversation also clears the target of guest and host, so their next "=" line is
    // not sent to a conversation that is gone.
    EXPECT_STREQ("", petr->pcdata->chat_target.c_str());
    EXPECT_STREQ("", ivan->pcdata->chat_target.c_str());
}

// Each handler by the player's relation, with the gender endings.
TEST_F(ChatTest, HandlersByRelation)
{
    // Limited mode matters here: a player who joins uninvited is put on the waiting list instead
    // of becoming a participant.
    run(ivan, "limit Книги");
    run(maria, "join ivan"); // waiting
    run(petr, "invite"); // no conversation of his own
    EXPECT_EQ(CHAT_WAITING, chat_relation(maria, ivan, ivan->pcdata->chat));
    // No row changes a relation, so the rows do not depend on their order. The last one writes
    // книги for Книги and is still told that nothing changed, so topics are compared without
    // regard to case.
    const Typed cases[] = {
        {"waiting joins again", &ChatTest::maria, "join ivan",
         "Ты уже в списке желающих. Теперь надо подождать приглашения.\r\n"},
        {"waiting looks", &ChatTest::maria, "state ivan", "Нужно подождать приглашения.\r\n"},
        {"host joins himself", &ChatTest::ivan, "join ivan",
         "Чтобы начать новый разговор или изменить его режим, используй команды =free, =limit и =secret.\r\n"},
        {"host quits", &ChatTest::ivan, "quit ivan", "Чтобы закончить разговор, используй команду =stop (=стоп).\r\n"},
        {"stranger quits", &ChatTest::petr, "quit ivan", "Но ты не беседуешь с Ivan!\r\n"},
        {"stranger looks", &ChatTest::petr, "state ivan", "Но ты не участвуешь в этом разговоре!\r\n"},
        {"host invites himself", &ChatTest::ivan, "invite ivan", "Ты тихо шизеешь.\r\n"},
        {"same topic", &ChatTest::ivan, "limit книги", "Параметры разговора остались прежними.\r\n"},
    };
    for (const Typed& c : cases)
        EXPECT_EQ(c.told, run(this->*c.who, c.line)) << c.name;

    run(ivan, "invite petr");
    EXPECT_TRUE(holds(heard(petr), "# (Ivan) Petr приглашён в компанию."));
    EXPECT_EQ("Он уже приглашён.\r\n", run(ivan, "invite petr"));
    run(ivan, "invite olga");
    EXPECT_EQ("Она уже приглашена.\r\n", run(ivan, "invite olga"));
    EXPECT_EQ(CHAT_INVITED, chat_relation(petr, ivan, ivan->pcdata->chat));
    // An invited player may choose the conversation as his target, but the next line shows that he
    // cannot speak in it until he joins.
    EXPECT_EQ("Готово: реплики посылаются в канал Ivan.\r\n", run(petr, "to ivan"));
    EXPECT_EQ("Но ты не участвуешь в этом разговоре!\r\n", run(petr, "text эй"));
    // The waiting one invited enters at once and waits no more.
    run(ivan, "accept maria");
    EXPECT_EQ(CHAT_PARTICIPANT, chat_relation(maria, ivan, ivan->pcdata->chat));
    EXPECT_STREQ("", ivan->pcdata->chat->waiting.c_str());
    run(petr, "join ivan");
    EXPECT_EQ("Ты уже разговариваешь с Ivan\r\n", run(petr, "join ivan"));
    // No host is named, so the conversation is found through Maria's current target; leaving then
    // clears that target.
    run(maria, "quit");
    EXPECT_TRUE(holds(heard(ivan), "Maria покинула Вашу компанию."));
    EXPECT_STREQ("", maria->pcdata->chat_target.c_str());

    // Blacklists both ways.
    run(ivan, "stop");
    // Olga was invited to the first conversation. A new one starts with no names in its lists, so
    // the replies below come from the blacklists and not from her old invitation.
    run(ivan, "limit Новое");
    set_text(ivan->pcdata->blacklist, "Olga");
    EXPECT_EQ("Ivan не желает тебя слушать.\r\n", run(olga, "join ivan"));
    EXPECT_EQ("Она у тебя в чёрном списке.\r\n", run(ivan, "invite olga"));
    // The host's list has to be emptied before the other direction is tried, or the invitation
    // would stop at his own blacklist again.
    set_text(ivan->pcdata->blacklist, "");
    set_text(olga->pcdata->blacklist, "Ivan");
    EXPECT_EQ("Она не желает тебя слушать.\r\n", run(ivan, "invite olga"));
    set_text(olga->pcdata->blacklist, "");
}

// Which conversation a line means, and what the rows take as argument.
TEST_F(ChatTest, ArgumentRules)
{
    // Maria is the only host. Ivan has neither a conversation nor a target, which the rows about a
    // missing conversation or target rely on.
    run(maria, "free Мода");
    const Typed cases[] = {
        {"no sub-command", &ChatTest::ivan, "",
         "Допустимые команды: текст, выход, присоединиться, к, пригласить, принять, стоп, свободный, новый, "
         "ограниченный, секретный, список, статус, повтор, конец.\r\n"},
        {"unknown word", &ChatTest::ivan, "dance", "Допустимые команды: "},
        {"missing argument", &ChatTest::ivan, "join", "Пропущен параметр: Поучаствовать в разговоре с кем?\r\n"},
        {"missing text", &ChatTest::ivan, "text", "Пропущен параметр: Что сказать?\r\n"},
        {"no such character", &ChatTest::ivan, "join nobody", ""},
        {"no target", &ChatTest::ivan, "= эй", "Непонятно, какой из разговоров вы имеете в виду.\r\n"},
        {"own conversation missing", &ChatTest::ivan, "stop", "Такого разговора нет.\r\n"},
        {"named host without one", &ChatTest::ivan, "join petr", "Такого разговора нет.\r\n"},
        {"extra words", &ChatTest::maria, "stop now", "Дополнительные аргументы не требуются.\r\n"},
        {"extra words on list", &ChatTest::ivan, "list all", "Дополнительные аргументы не требуются.\r\n"},
        {"Russian word", &ChatTest::ivan, "статус maria", "Но ты не участвуешь в этом разговоре!\r\n"},
        {"topic needed", &ChatTest::ivan, "limit", "Начать разговор на какую тему?\r\n"},
    };
    for (const Typed& c : cases) {
        const std::string told = run(this->*c.who, c.line);
        // Position 0 means that the reply begins with the expected text, so the unknown word row
        // can give just the start of the long list of commands.
        EXPECT_EQ(0u, told.find(c.told)) << c.name << ": " << told;
        // An empty expectation is a prefix of any reply, so such a row needs this second check
        // that nothing was printed.
        if (!*c.told) {
            EXPECT_EQ("", told) << c.name;
        }
    }
    // The current target carries "=" lines; a named host overrides it.
    run(ivan, "join maria");
    // The "=" needs no space after it. The label in brackets names the host, Maria, while the
    // speaker follows it.
    EXPECT_TRUE(holds(run(ivan, "=тест"), "# (Maria) Ivan: тест"));
    EXPECT_TRUE(holds(run(ivan, "state maria"), "Разговор на тему: 'Мода'"));
}

TEST_F(ChatTest, DeliveryByBitAndReceiver)
{
    // Limited mode lets all four roles exist together: Maria joins uninvited and waits, while Petr
    // and Olga are invited first and so enter as participants.
    run(ivan, "limit Тема");
    run(maria, "join ivan");   // waiting
    run(ivan, "invite petr");
    run(petr, "join ivan");    // participant
    run(ivan, "invite olga");
    run(olga, "join ivan");    // participant
    struct Case {
        const char* name;
        int flags;
        bool ivan, maria, petr, olga; // host, waiting, speaker, participant
    };
    // Petr is both speaker and participant, yet the participants bit alone does not reach him. He
    // needs the speaker bit, which keeps a line sent with both bits from reaching him twice.
    const Case cases[] = {
        {"host", CHAT_TO_HOST, true, false, false, false},
        {"speaker", CHAT_TO_SPEAKER, false, false, true, false},
        {"participants but the speaker", CHAT_TO_PARTICIPANTS, false, false, false, true},
        {"waiting", CHAT_TO_WAITING, false, true, false, false},
        {"all", 0x27, true, true, true, true},
    };
    for (const Case& c : cases) {
        for (CHAR_DATA* ch : {ivan, maria, petr, olga})
            heard(ch);
        // Calling the delivery directly, with Ivan as host and Petr as speaker, tests the flags
        // apart from the command's own rules.
        chat_deliver(ivan, petr, c.flags, ": %s", "линия");
        EXPECT_EQ(c.ivan, holds(heard(ivan), "линия")) << c.name;
        EXPECT_EQ(c.maria, holds(heard(maria), "линия")) << c.name;
        EXPECT_EQ(c.petr, holds(heard(petr), "линия")) << c.name;
        EXPECT_EQ(c.olga, holds(heard(olga), "линия")) << c.name;
    }
    // Quiet receivers and those who ignore the speaker hear nothing, unless
    // they ignore their lists.
    olga->comm |= COMM_QUIET;
    chat_deliver(ivan, petr, 0x27, ": %s", "тихо");
    EXPECT_FALSE(holds(heard(olga), "тихо"));
    olga->comm &= ~COMM_QUIET;
    set_text(olga->pcdata->blacklist, "Petr");
    chat_deliver(ivan, petr, 0x27, ": %s", "чёрный");
    EXPECT_FALSE(holds(heard(olga), "чёрный"));
    olga->pcdata->config |= CONFIG_IGNORETWIT;
    chat_deliver(ivan, petr, 0x27, ": %s", "всё равно");
    EXPECT_TRUE(holds(heard(olga), "всё равно"));
    set_text(olga->pcdata->blacklist, "");
    // The speaker reads his own line even when he ignores himself.
    set_text(petr->pcdata->blacklist, "Petr");
    chat_deliver(ivan, petr, CHAT_TO_SPEAKER, ": %s", "себе");
    EXPECT_TRUE(holds(heard(petr), "себе"));
    set_text(petr->pcdata->blacklist, "");
    // A very long line stays within its bound.
    const std::string long_text(10000, 'a');
    chat_deliver(ivan, petr, CHAT_TO_HOST, ": %s", long_text.c_str());
    const std::string got = heard(ivan);
    EXPECT_LT(got.size(), 3 * size_t(CHAT_TEXT_MAX));
    // The format puts two characters, a colon and a space, before the text. With CHAT_TEXT_MAX - 2
    // letters they make CHAT_TEXT_MAX characters, so the cut must not come earlier than that. The
    // looser limit above leaves room for the label and line end.
    EXPECT_TRUE(holds(got, std::string(CHAT_TEXT_MAX - 2, 'a')));
}

TEST_F(ChatTest, PenaltiesAndAge)
{
    impose_penalty(ivan, PENALTY_NOCHANNEL);
    // The penalty does not refuse the command: the conversation opens, but the announcement
    // reaches the host alone, after the warning.
    EXPECT_EQ("Тебе запрещено общаться в общих каналах.\r\nПоэтому твоё объявление слышишь только ты.\r\n"
              "# (Ivan) Ivan хочет поговорить на тему: 'Секрет'\r\n",
              run(ivan, "free Секрет"));
    EXPECT_EQ("", heard(petr));
    // Nor is his conversation listed.
    EXPECT_FALSE(holds(run(petr, "list"), "Секрет"));
    impose_penalty(maria, PENALTY_NOTELL);
    // This penalty blocks the whole command, even list, which sends nothing to other players.
    EXPECT_EQ("Тебе запрещено разговаривать.\r\n", run(maria, "list"));
    petr->pcdata->played = 0;
    EXPECT_EQ("Этой командой могут пользоваться только совершеннолетние.\r\n", run(petr, "list"));
}

TEST_F(ChatTest, HistoryRing)
{
    run(ivan, "free Кольцо");
    EXPECT_EQ("Повторять нечего.\r\n", run(ivan, "rep"));
    // One line more than the ring's 20 pushes out the first. The closing full stop keeps the
    // searches exact: "строка1." does not match "строка10." and "строка2." does not match
    // "строка20.".
    for (int i = 1; i <= 21; ++i)
        run(ivan, "= строка" + std::to_string(i) + ".");
    const std::string all = run(ivan, "rep");
    EXPECT_FALSE(holds(all, "строка1."));
    EXPECT_TRUE(holds(all, "строка2."));
    EXPECT_LT(all.find("строка2."), all.find("строка21."));
    // A number asks for that many of the newest lines, still printed oldest first: of 21 lines, 2
    // gives строка20 and then строка21.
    const std::string last = run(ivan, "rep 2");
    EXPECT_FALSE(holds(last, "строка19."));
    EXPECT_LT(last.find("строка20."), last.find("строка21."));
    for (const char* bad : {"rep 0", "rep 21", "rep x"})
        EXPECT_EQ("Аргумент должен быть числом от 1 до 20.\r\n", run(ivan, bad)) << bad;
    run(ivan, "stop");
    run(ivan, "secret Тайна");
    // Lines spoken in secret mode are not kept for repeating, so the history stays empty although
    // something was said.
    run(ivan, "= тайное");
    EXPECT_EQ("Повторять нечего.\r\n", run(ivan, "rep"));
}

TEST_F(ChatTest, SecretConversationsAndAutojoin)
{
    EXPECT_EQ("# (Ivan) Ты хочешь поговорить на тему: 'Тайна'\r\n", run(ivan, "secret Тайна"));
    EXPECT_EQ("", heard(petr));
    EXPECT_FALSE(holds(run(petr, "list"), "Тайна"));
    // A stranger gets the same reply as for a host with no conversation, so the refusal does not
    // reveal that a secret one exists. After an invitation it appears in his list.
    EXPECT_EQ("Такого разговора нет.\r\n", run(petr, "join ivan"));
    run(ivan, "invite petr");
    EXPECT_TRUE(holds(run(petr, "list"), "приглашён : Тайна"));
    maria->pcdata->config |= CONFIG_AUTOJOIN;
    run(ivan, "invite maria");
    EXPECT_EQ(CHAT_PARTICIPANT, chat_relation(maria, ivan, ivan->pcdata->chat));
    EXPECT_TRUE(holds(heard(maria), "Maria присоединилась к разговору."));
}

TEST_F(ChatTest, ModeAndTopicChanges)
{
    run(ivan, "limit Сад");
    run(maria, "join ivan");
    EXPECT_EQ(CHAT_WAITING, chat_relation(maria, ivan, ivan->pcdata->chat));
    // Opening it lets the waiting in; a new topic is announced.
    const std::string told = run(ivan, "new Огород");
    EXPECT_EQ(CHAT_FREE, ivan->pcdata->chat->mode);
    EXPECT_EQ(CHAT_PARTICIPANT, chat_relation(maria, ivan, ivan->pcdata->chat));
    EXPECT_TRUE(holds(told, "Разговор теперь идёт в свободном режиме."));
    EXPECT_TRUE(holds(told, "Новая тема разговора: Огород"));
    EXPECT_TRUE(holds(heard(maria), "Maria присоединилась к разговору."));
    EXPECT_STREQ("Огород", ivan->pcdata->chat->topic.c_str());
    // Given without a topic, secret changes the mode alone; Maria remains a participant and hears
    // the news.
    run(ivan, "secret");
    EXPECT_TRUE(holds(heard(maria), "Разговор теперь идёт в тайном режиме."));
}

TEST_F(ChatTest, LeavingAndQuitting)
{
    run(ivan, "free Прощание");
    run(petr, "join ivan");
    run(maria, "join ivan");
    run(maria, "quit ivan");
    // Petr is still there, so the host is not yet told that everyone has left. That notice comes
    // only with the last guest.
    EXPECT_FALSE(holds(heard(ivan), "Все собеседники разошлись."));
    run(petr, "quit ivan");
    EXPECT_TRUE(holds(heard(ivan), "# (Ivan) Все собеседники разошлись."));
    EXPECT_FALSE(holds(heard(petr), "разошлись"));
    // The conversation outlives its guests: the count of 1 is the host himself, and others can
    // still join.
    EXPECT_EQ(1, ivan->pcdata->chat->count);

    // A participant who leaves the game leaves the conversation; a host who
    // leaves ends his, and the targets naming him are cleared.
    run(petr, "join ivan");
    // Petr takes part in two conversations at once, so his leaving the game must remove him from
    // both and not just from the one his target names.
    run(olga, "free Своя");
    run(petr, "join olga");
    chat_on_quit(petr);
    EXPECT_EQ(CHAT_NONE, chat_relation(petr, ivan, ivan->pcdata->chat));
    EXPECT_EQ(CHAT_NONE, chat_relation(petr, olga, olga->pcdata->chat));
    EXPECT_STREQ("", petr->pcdata->chat_target.c_str());
    run(maria, "join ivan");
    chat_on_quit(ivan);
    EXPECT_EQ(nullptr, ivan->pcdata->chat);
    EXPECT_TRUE(holds(heard(maria), "Разговор окончен."));
    EXPECT_STREQ("", maria->pcdata->chat_target.c_str());
}

TEST_F(ChatTest, NameListsHoldAThousandNames)
{
    run(ivan, "limit Толпа");
    // The pointer stays valid to the end of the test because nothing here stops the conversation.
    CHAT_DATA* chat = ivan->pcdata->chat;
    for (int i = 0; i < 1005; ++i) {
        // The index is written as three base-26 letters, so all 1005 names differ: 0 gives aaa, 1
        // gives aab and 1004 gives bmq. Repeated names would not serve to fill the list.
        const std::string name = {char('a' + i / 676), char('a' + i / 26 % 26), char('a' + i % 26)};
        word_list_update(chat->invited, name.c_str(), WORD_LIST_ADD, CHAT_MAX_NAMES);
    }
    int names = 0;
    // Names are separated by single spaces, so a list of n names holds n - 1 of them.
    for (const char* p = chat->invited.c_str(); *p; ++p)
        names += *p == ' ';
    EXPECT_EQ(CHAT_MAX_NAMES - 1, names);
    // The list is already full, yet Petr must end up invited. Adding to a full list therefore has
    // to make room for the new name instead of refusing it.
    run(ivan, "invite petr");
    EXPECT_EQ(CHAT_INVITED, chat_relation(petr, ivan, chat));
}

} // namespace
