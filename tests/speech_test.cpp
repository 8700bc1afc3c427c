// Speech: who hears a tell and what the teller is told, pmote's
// personalisation, the AFK message and the replay, say and emote under the
// censor, the twit list and the pose table.
#include "speech.h"

#include "censor.h"
#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "mudstate.h"
#include "tables.h"

#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

namespace {

// Ivan and Maria in the square, both with a connection; a she-wolf there too.
class SpeechTest : public testing::Test {
public:
    // Copies the global mud_state before the body clears a bit in it, so the destructor can put
    // back exactly what the previous test left.
    SpeechTest() : saved_state_(mud_state)
    {
        mud_state &= ~MUD_OUTPUTLOCK;
        ivan = w.ivan;
        maria = w.maria;
        wolf = w.add_mobile(w.wolf_proto, w.square);
        cap.attach(ivan);
        cap.attach(maria);
        // The censor is shared by the whole process, so its words are dropped both here and in the
        // destructor. A word left behind would make a later test's say or emote fail.
        get_censor().clear();
    }
    // The body runs before the members are destroyed, so ivan and maria still point into a live
    // world while their penalties are lifted.
    ~SpeechTest() override
    {
        get_censor().clear();
        lift_penalties(ivan);
        lift_penalties(maria);
        mud_state = saved_state_;
    }

    // The command with a writable copy of its argument.
    void run(bool (*command)(CHAR_DATA*, char*), CHAR_DATA* ch, const std::string& argument)
    {
        // Commands take a char* they may write to, so the text is copied first. An empty argument
        // arrives as a pointer to a terminator, not as null; the replay test relies on that
        // difference.
        std::string text = argument;
        command(ch, text.data());
    }

    // Declared before cap, so it is destroyed after it: the capture goes away while the characters
    // it was attached to still exist.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* maria = nullptr;
    // Has no capture attached, so what is said to the wolf can be judged by the teller's text and
    // by the wolf's reply pointer.
    CHAR_DATA* wolf = nullptr;

private:
    int64_t saved_state_;
};

struct SpeechTellCase {
    const char* name;
    // The table is built before any fixture exists, so a row cannot hold a character. It holds a
    // function that the test body calls with its own fixture, which changes the state and returns
    // who is to be told.
    std::function<CHAR_DATA*(SpeechTest&)> listener; // after setting the scene
    // The expected return value of tell_to_char. It is true as well when the line was merely kept
    // for later, as for an AFK or link-dead listener.
    bool delivered;
    std::string teller_reads;
    // Compared when the listener is someone other than Ivan and still has a descriptor; the
    // link-dead row therefore leaves it empty without checking it.
    std::string listener_reads;
    // Compared for player listeners other than Ivan, as raw text with its colour codes, while the
    // two texts above are compared as the capture returns them.
    std::string listener_replay;
};

// Lets GoogleTest print a failing row by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const SpeechTellCase& c)
{
    return out << c.name;
}

// Must stay above the table: objects in one source file are initialised in order of definition,
// and the rows copy this string and the next one.
const std::string speech_told = "# Иван говорит тебе 'привет'\r\n";
// The replay keeps the line as the formatter wrote it, colour codes and all.
const std::string speech_kept = "# {WИван{x {wговорит тебе {w'{Gпривет{w'{x\r\n";

const SpeechTellCase speech_tell_cases[] = {
    {"present", [](SpeechTest& t) { return t.maria; }, true, "# Ты говоришь Марии 'привет'\r\n", speech_told, ""},
    {"afk",
     [](SpeechTest& t) {
         // Sets the bit without going through do_afk, so there is no AFK message and the teller's
         // notice has no line with a reason.
         t.maria->comm |= COMM_AFK;
         return t.maria;
     },
     true, "Мария в режиме AFK, но она прочитает твоё сообщение, когда вернётся.\r\n", "", speech_kept},
    {"link-dead",
     [](SpeechTest& t) {
         // The descriptor is reached through maria, so its link back is cut first; with the two
         // lines swapped, this one would go through a null pointer.
         t.maria->desc->character = nullptr;
         t.maria->desc = nullptr;
         return t.maria;
     },
     true, "У Марии сейчас потеряна связь, но она прочитает твоё сообщение как только связь восстановится.\r\n", "",
     speech_kept},
    {"quiet",
     [](SpeechTest& t) {
         t.maria->comm |= COMM_QUIET;
         return t.maria;
     },
     false, "Мария сейчас слишком занята и ничего не слышит (quiet).\r\n", "", ""},
    {"deaf",
     [](SpeechTest& t) {
         t.maria->comm |= COMM_DEAF;
         return t.maria;
     },
     false, "Мария сейчас не хочет ни с кем разговаривать (deaf).\r\n", "", ""},
    {"the listener lists the teller",
     [](SpeechTest& t) {
         // The list holds the Latin name, while the texts that players read use the declined
         // Russian one.
         set_text(t.maria->pcdata->blacklist, "Ivan");
         return t.maria;
     },
     false, "Мария не желает тебя слушать.\r\n", "", ""},
    {"the teller lists the listener",
     [](SpeechTest& t) {
         set_text(t.ivan->pcdata->blacklist, "Maria");
         return t.maria;
     },
     false, "Тебе пора проверить свой чёрный список.\r\n", "", ""},
    {"the teller holds notell",
     [](SpeechTest& t) {
         impose_penalty(t.ivan, PENALTY_NOTELL);
         return t.maria;
     },
     false, "Тебе запретили разговаривать.\r\n", "", ""},
    {"notell still reaches a mobile",
     [](SpeechTest& t) {
         // The same penalty as in the row above with a mobile as listener: the tell goes through,
         // and the wolf's reply must then point to Ivan.
         impose_penalty(t.ivan, PENALTY_NOTELL);
         return t.wolf;
     },
     true, "# Ты говоришь волчице 'привет'\r\n", "", ""},
    {"oneself", [](SpeechTest& t) { return t.ivan; }, false,
     "Говорить что-то самому себе? А может стоит поговорить с врачом?\r\n", "", ""},
};

class TellOutcome : public SpeechTest, public testing::WithParamInterface<SpeechTellCase> {};

// Runs one row: the row's function sets the scene, Ivan tells "привет", then the return value,
// both texts, the replay and the reply pointer are compared.
TEST_P(TellOutcome, TellerAndListenerReadWhatTheStateAllows)
{
    const SpeechTellCase& c = GetParam();
    CHAR_DATA* listener = c.listener(*this);
    EXPECT_EQ(tell_to_char(ivan, listener, "привет"), c.delivered);
    EXPECT_EQ(cap.take(ivan), c.teller_reads);
    // When Ivan tells himself, his text was already taken by the check above, so a second take
    // could not match the row.
    if (listener != ivan && listener->desc) {
        EXPECT_EQ(cap.take(listener), c.listener_reads);
    }
    if (listener->is_pc() && listener != ivan) {
        EXPECT_EQ(std::string(listener->pcdata->replay.c_str()), c.listener_replay);
    }
    // A refused tell must leave reply null, or the listener could answer somebody whose words were
    // not delivered.
    EXPECT_EQ(listener->reply, c.delivered ? ivan : nullptr);
}

// GoogleTest wants test names made of letters, digits and underscores, so other characters are
// replaced: "link-dead" becomes "link_dead". Row names must remain distinct after this change.
INSTANTIATE_TEST_SUITE_P(Speech, TellOutcome, testing::ValuesIn(speech_tell_cases),
                         [](const testing::TestParamInfo<SpeechTellCase>& info) {
                             std::string name;
                             // The cast matters because isalnum has undefined behaviour for a
                             // negative char.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The first word picks the listener and the rest is the message. No target is given to reply: it
// goes to whoever told Maria last, which the tell before it recorded in maria->reply.
TEST_F(SpeechTest, TellFindsTheListenerByTheDativeAndReplyAnswers)
{
    run(do_tell, ivan, "марии как дела?");
    EXPECT_EQ(cap.take(ivan), "# Ты говоришь Марии 'как дела?'\r\n");
    EXPECT_EQ(cap.take(maria), "# Иван говорит тебе 'как дела?'\r\n");
    run(do_reply, maria, "хорошо");
    EXPECT_EQ(cap.take(ivan), "# Мария говорит тебе 'хорошо'\r\n");

    // Two failures in a row are read with one take: no argument asks for the listener, a name
    // alone asks for the message.
    run(do_tell, ivan, "");
    run(do_tell, ivan, "марии");
    EXPECT_EQ(cap.take(ivan), "Кому сказать?\r\nЧто сказать?\r\n");
    // A fresh player whom nobody has told anything, so there is no one for the reply to go to.
    CHAR_DATA* loner = w.add_player("Loner", "Одиночк|а|и|е|у|ой|е", 1, 5, w.square);
    cap.attach(loner);
    run(do_reply, loner, "эй");
    EXPECT_EQ(cap.take(loner), "Твой голос некому услышать.\r\n");
}

// In a pose text $n turns into the actor's name. The same characters typed by a player have to
// come out unchanged, so his words must not be read as part of the format.
TEST_F(SpeechTest, PlayerTextShowsAsTyped)
{
    ivan->level = 105;
    run(do_say, ivan, "$n и $t");
    EXPECT_EQ(cap.take(ivan), "# Ты произносишь '$n и $t'\r\n");
    EXPECT_EQ(cap.take(maria), "# Иван произносит '$n и $t'\r\n");
    run(do_emote, ivan, "смотрит на $N");
    EXPECT_EQ(cap.take(maria), "# Иван смотрит на $N\r\n");
}

TEST_F(SpeechTest, TheCensorListensAtTheAltarAndTheTempleOnly)
{
    // The censor's penalties are kept in memory here, not saved.
    SavingScope saving(false);
    get_censor().insert_word("дурак");
    run(do_say, ivan, "сам дурак");
    EXPECT_EQ(cap.take(ivan), "# Ты произносишь 'сам дурак'\r\n") << "the square is not watched";

    // In each room the order of the four lines matters: the first refusal imposes nosay, which
    // then stops even a harmless say. Emotes pass under nosay, but a listed word in an emote is
    // still refused.
    for (ROOM_INDEX_DATA* room : {w.altar, w.temple}) {
        ivan->remove_from_room(false);
        ivan->put_in_room(room, false);
        run(do_say, ivan, "сам дурак");
        EXPECT_EQ(cap.take(ivan), "Фразу не одобрила цензура.\r\n");
        run(do_say, ivan, "привет");
        EXPECT_EQ(cap.take(ivan), "Тебе запретили разговаривать.\r\n") << "the censor imposed nosay";
        run(do_emote, ivan, "улыбается");
        EXPECT_EQ(cap.take(ivan), "# Иван улыбается\r\n") << "nosay leaves emotes";
        run(do_emote, ivan, "дурак");
        EXPECT_EQ(cap.take(ivan), "Фразу не одобрила цензура.\r\n");
        // Frees Ivan before the next room, so that the temple round begins with a speaker who has
        // no nosay from the altar.
        lift_penalties(ivan);
    }
}

struct PmoteCase {
    const char* text;
    const char* listener;
    const char* reads;
};

// The match is by exact case and needs no word boundary, hence "youby" and "Boyou". An apostrophe
// after the name, with or without the s, is swallowed and gives "your". After a partial match such
// as "Bo " the letters are kept and the search goes on.
TEST(SpeechPmote, TheListenersNameBecomesYou)
{
    const PmoteCase cases[] = {
        {"Bob's sword shines", "Bob", "your sword shines"},
        {"smiles at Bob.", "Bob", "smiles at you."},
        {"pats Bob and Bob's dog", "Bob", "pats you and your dog"},
        {"waves at Bobby", "Bob", "waves at youby"},
        {"waves at Bo", "Bob", "waves at Bo"},
        {"Bo Bob", "Bob", "Bo you"},
        {"BoBob", "Bob", "Boyou"},
        {"nobody here", "Bob", "nobody here"},
        {"bob's cap", "Bob", "bob's cap"},
        {"Bob' is", "Bob", "your is"},
        {"", "Bob", ""},
    };
    for (const PmoteCase& c : cases)
        EXPECT_EQ(pmote_personalised(c.text, c.listener), c.reads) << c.text;
}

TEST(SpeechPmote, TheTextStaysWithinItsBuffer)
{
    // Fully replaced, 6000 names of one letter would take 18000 characters. The result stops one
    // short of PMOTE_TEXT_SIZE, and its beginning shows that the cut is at the end.
    const std::string names(6000, 'B');
    const std::string out = pmote_personalised(names.c_str(), "B");
    EXPECT_EQ(out.size(), size_t(PMOTE_TEXT_SIZE - 1));
    EXPECT_EQ(out.substr(0, 6), "youyou");
}

TEST_F(SpeechTest, PmotePersonalisesForEachListener)
{
    ivan->level = 105;
    CHAR_DATA* bob = w.add_player("Bob", "Боб||а|у|а|ом|е", 1, 5, w.square);
    cap.attach(bob);
    // The names looked for are the Latin ones. Bob and Maria get different texts from one command,
    // and the actor reads his own words unchanged.
    run(do_pmote, ivan, "hugs Bob's friend Maria.");
    EXPECT_EQ(cap.take(ivan), "# Иван hugs Bob's friend Maria.\r\n");
    EXPECT_EQ(cap.take(bob), "# Иван hugs your friend Maria.\r\n");
    EXPECT_EQ(cap.take(maria), "# Иван hugs Bob's friend you.\r\n");
}

struct AfkCase {
    const char* name;
    // The message is this many letters "a"; 40 is the longest accepted, 41 the first refused.
    size_t length;
    bool autoreplay;
    std::string on_text;     // told when AFK goes on, after the message
    std::string stored;      // the AFK message kept
};

// The rows share one Maria, so they have to run in order and each must leave her back from AFK
// with an empty replay.
TEST_F(SpeechTest, AfkMessageAtTheLimitAndTheReplayOnReturn)
{
    const std::string forty(40, 'a');
    const AfkCase cases[] = {
        {"40", 40, false, "Состояние AFK включено.\r\nСообщение: " + forty + "\r\n", forty},
        {"41", 41, false, "Слишком длинное сообщение.\r\nСостояние AFK включено.\r\n", ""},
        {"40, autoreplay", 40, true, "Состояние AFK включено.\r\nСообщение: " + forty + "\r\n", forty},
        {"41, autoreplay", 41, true, "Слишком длинное сообщение.\r\nСостояние AFK включено.\r\n", ""},
    };
    for (const AfkCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.autoreplay)
            maria->pcdata->config |= CONFIG_AUTOREPLAY;
        else
            maria->pcdata->config &= ~CONFIG_AUTOREPLAY;
        // A message that is too long is dropped, yet AFK still goes on.
        run(do_afk, maria, std::string(c.length, 'a'));
        EXPECT_EQ(cap.take(maria), c.on_text);
        EXPECT_TRUE(maria->comm & COMM_AFK);
        // EXPECT_STREQ tells null from an empty string, so a refused message must leave a real
        // empty text. It must also not show the forty letters of the row before.
        EXPECT_STREQ(maria->pcdata->afk_message, c.stored.c_str());

        run(do_tell, ivan, "марии где ты?");
        const std::string notice = "Мария в режиме AFK, но она прочитает твоё сообщение, когда вернётся.\r\n";
        EXPECT_EQ(cap.take(ivan), c.stored.empty() ? notice : notice + "Причина: " + forty + "\r\n");
        EXPECT_EQ(cap.take(maria), "");

        // The second call ends AFK. With autoreplay the missed tell is printed at once and used
        // up, so the replay below finds nothing; without it the player is told to type the
        // command.
        run(do_afk, maria, "");
        const std::string tell = "# Иван говорит тебе 'где ты?'\r\n";
        if (c.autoreplay)
            EXPECT_EQ(cap.take(maria), "Состояние AFK снято.\r\n" + tell);
        else
            EXPECT_EQ(cap.take(maria), "Состояние AFK снято.\r\nНаберите 'replay', чтобы увидеть пропущенные "
                                       "сообщения.\r\n");
        run(do_replay, maria, "");
        EXPECT_EQ(cap.take(maria), c.autoreplay ? "Повторять нечего.\r\n" : tell);
        // Called directly because run cannot pass null. The store is empty by now, and the typed
        // command would answer "Повторять нечего."
        do_replay(maria, nullptr);
        EXPECT_EQ(cap.take(maria), "") << "the call at reconnection is silent";
    }
}

TEST_F(SpeechTest, SwitchesTellTheirNewState)
{
    // Both switches are flipped twice, so the four answers cover on and off and Ivan ends as he
    // began.
    run(do_deaf, ivan, "");
    run(do_deaf, ivan, "");
    run(do_quiet, ivan, "");
    run(do_quiet, ivan, "");
    EXPECT_EQ(cap.take(ivan), "Теперь ты не слышишь, когда к тебе обращаются.\r\n"
                              "Теперь ты слышишь, когда к тебе обращаются.\r\n"
                              "Теперь ты никого не слушаешь.\r\n"
                              "Режим полной тишины отключён.\r\n");
    const int64_t act_before = ivan->act;
    run(do_colour, ivan, "red");
    EXPECT_EQ(cap.take(ivan), "Извините, но настройка цветов не поддерживается.\r\n");
    EXPECT_EQ(ivan->act, act_before);
}

TEST_F(SpeechTest, TwitlistEditsTheListByTypedNames)
{
    struct Step {
        const char* line;
        const char* reads;
        // Null means the stored list is not checked at this step.
        const char* list;
    };
    // The steps work on one list and depend on their order. Removing the last name leaves an empty
    // string, while clean stores the word "none", which the next step must show as an empty list
    // and not as a player.
    const Step steps[] = {
        {"", "Твой чёрный список пуст.\r\n", nullptr},
        {"add", "Кого добавить в чёрный список?\r\n", nullptr},
        {"add maria", "Игрок Maria добавлен в чёрный список.\r\n", "Maria"},
        {"add Мария", "Мария уже есть в твоём чёрном списке!\r\n", "Maria"},
        {"add ivan", "Не надо на себя так обижаться. Все мы не без недостатков :)\r\n", "Maria"},
        {"add ../../etc", "Игрока с таким именем не найдено.\r\n", "Maria"},
        {"add Nobodyhere", "Игрока с таким именем не найдено.\r\n", "Maria"},
        {"show", "Твой чёрный список: Maria\r\n", "Maria"},
        {"remove ../x", "../x отсутствует в твоём чёрном списке!\r\n", "Maria"},
        {"remove мария", "Игрок Maria удалён из твоего чёрного списка.\r\n", ""},
        {"add maria", "Игрок Maria добавлен в чёрный список.\r\n", "Maria"},
        {"clean", "Чёрный список теперь пуст.\r\n", "none"},
        {"", "Твой чёрный список пуст.\r\n", "none"},
        {"remove", "Кого исключить из чёрного списка?\r\n", "none"},
    };
    for (const Step& s : steps) {
        run(do_twitlist, ivan, s.line);
        EXPECT_EQ(cap.take(ivan), s.reads) << s.line;
        const char* list = ivan->pcdata->blacklist;
        if (s.list) {
            // A list that was not yet allocated counts as empty.
            EXPECT_STREQ(list ? list : "", s.list) << s.line;
        }
    }
}

TEST(SpeechPoses, EveryCellIsAnActorAndARoomText)
{
    for (int row = 0; row < POSE_ROWS; ++row)
        for (int column = 0; column < POSE_COLUMNS; ++column) {
            const POSE_CELL& cell = pose_table[row][column];
            // ASSERT rather than EXPECT: the comparisons below would read through a null pointer.
            ASSERT_TRUE(cell.to_char && cell.to_room) << row << "/" << column;
            EXPECT_EQ(strncmp(cell.to_char, "# ", 2), 0) << row << "/" << column;
            EXPECT_EQ(strncmp(cell.to_room, "# ", 2), 0) << row << "/" << column;
        }
    // Samples from the first and last rows used here would show a table whose rows or columns had
    // shifted, which the loop cannot notice.
    EXPECT_STREQ(pose_table[0][0].to_char, "# Ты энергично шипишь.");
    EXPECT_STREQ(pose_table[0][3].to_room, "# $n показывает свои накачанные мускулы.");
    EXPECT_STREQ(pose_table[15][0].to_room, "# $n проглотила чёрная дыра.");
    EXPECT_STREQ(pose_table[16][2].to_char, "# Щёлк, щёлк, щёлк.");
    EXPECT_STREQ(pose_table[16][2].to_room, "# Щёлк, щёлк, щёлк.");
}

TEST_F(SpeechTest, PoseTakesTheClassColumnWithinTheTable)
{
    // At level 0 the test can count on a single row, the first, so the exact text is known: the
    // room reads pose_table[0][3] with $n as Иван.
    ivan->level = 0;
    ivan->pcdata->char_class = 9; // a class beyond the table reads the last column
    run(do_pose, ivan, "");
    EXPECT_EQ(cap.take(ivan), "# Ты показываешь свои накачанные мускулы.\r\n");
    EXPECT_EQ(cap.take(maria), "# Иван показывает свои накачанные мускулы.\r\n");
    // The wolf stands in the same square, so Maria would have read its pose.
    run(do_pose, wolf, "");
    EXPECT_EQ(cap.take(maria), "") << "mobiles do not pose";
}

} // namespace
