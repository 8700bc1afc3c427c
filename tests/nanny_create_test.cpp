// Character creation, the entry name checks and the renames.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "classes.h"
#include "comm.h"
#include "db.h"
#include "grammar.h"
#include "mem.h"
#include "memory/clsmanager.h"
#include "nanny.h"
#include "paths.h"
#include "russian.h"
#include "save.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "support/fake_sockets.h"
#include "support/log_capture.h"
#include "support/login_dialogue.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"
#include "tables.h"
#include "util.h"
#include "wear.h"

namespace fs = std::filesystem;

namespace {

// What a client without colour would see.
std::string plain_text(const std::string& text)
{
    // Only sequences of the form ESC [ digits and semicolons m are dropped, so
    // "\x1b[1;31mHi\x1b[0m" becomes "Hi". A sequence ending in another letter, such as "\x1b[2J",
    // is copied through unchanged, and so is one cut off by the end of the text.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            size_t end = i + 2;
            // The cast matters for Cyrillic text: its bytes can be negative as plain char, and
            // isdigit is undefined for such values.
            while (end < text.size() && (isdigit(static_cast<unsigned char>(text[end])) || text[end] == ';'))
                ++end;
            if (end < text.size() && text[end] == 'm') {
                // Leaves i on the closing 'm', and the loop's own ++i then steps past it.
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Drives the creation dialogue through a fake connection. A test jumps to a state with go_to(),
// answers with type() and checks where the dialogue stands with at(). The list of barred names,
// the player files and the descriptor list outlive a single test, so SetUp and TearDown both bring
// them back to a known state.
class NannyCreateTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Both directories must exist before a test ends, because TearDown iterates over them and
        // directory_iterator throws on a missing path.
        fs::create_directories(mud.path[PATH_PLAYER_DIR]);
        fs::create_directories(mud.path[PATH_RUSSIAN_DIR]);
        clear_badnames();
        // The race test expects these points and minimums back. Each statistic gets its own value
        // (12, 13, 14 and so on), so a mixed-up index shows as a wrong number.
        world.human->pc_race->points = 5;
        for (int i = 0; i < MAX_STATS; ++i)
            world.human->pc_race->min_stats[i] = 12 + i;
        dialogue = std::make_unique<LoginDialogue>(fake);
        dialogue->use_plain_codepage();
    }

    void TearDown() override
    {
        // The dialogue goes before the descriptors that are left. The loop reads the list head
        // afresh each time, so it ends only because close_descriptor unlinks the one it is given.
        dialogue.reset();
        while (descriptor_list)
            close_descriptor(descriptor_list);
        clear_badnames();
        // A file left here would make its name count as taken in the next test.
        for (const char* dir : {mud.path[PATH_PLAYER_DIR], mud.path[PATH_RUSSIAN_DIR]})
            for (const auto& entry : fs::directory_iterator(dir))
                fs::remove_all(entry.path());
        FF_ALLOCATOR::instance().garbage_collector();
    }

    // Takes a pointer to member because the states are separate objects in NannyObj with types of
    // their own. The prompt of the entered state is taken and thrown away. A test that wants to
    // read the prompt calls set_state() and take() itself.
    template <class S>
    void go_to(S NannyObj::*state)
    {
        dialogue->go_to(state);
        dialogue->take();
    }
    std::string type(const std::string& line) { return plain_text(dialogue->type(line)); }
    // Looked up anew on each call, since the dialogue creates and drops the character. It is null
    // until an English name has been accepted.
    CHAR_DATA* ch() const { return dialogue->connection()->character; }

    // A new character named Boris (Russian name Борис) reading Russian, as
    // GET_LANGUAGE leaves him.
    CHAR_DATA* bob()
    {
        // The Russian name leads on to GET_LANGUAGE, but that question is not answered here; the
        // flag is set by hand. No password is set either, so the account does not list the
        // character yet, and callers must jump to the state they need.
        go_to(&NannyObj::GET_ENG_NAME);
        type("boris");
        type("Борис");
        ch()->pcdata->config |= CONFIG_RUSCMD;
        return ch();
    }
    // Boris once the race, sex and class are chosen.
    CHAR_DATA* bob_mage()
    {
        // Jumping to the race passes over the language and password. From there each answer moves
        // on by itself, and the last one leaves the dialogue at GET_ALIGNMENT.
        bob();
        go_to(&NannyObj::GET_NEW_RACE);
        type("human");
        type("m");
        type("маг");
        return ch();
    }

    static void touch(const std::string& path)
    {
        // The temporary stream is closed at the end of this statement, so the file is on disk when
        // the function returns. Callers need only its presence, not its content.
        std::ofstream(path, std::ios::binary) << "x";
    }
    static std::string player_path(const char* name)
    {
        char path[1024];
        player_file_path(path, sizeof path, mud.path[PATH_PLAYER_DIR], name);
        return path;
    }

    // Members are destroyed in reverse order, so the sockets and the world outlive the dialogue
    // that runs on them.
    TinyWorld world;
    FakeSockets fake;
    std::unique_ptr<LoginDialogue> dialogue;
};

// ---------------------------------------------------------------------------
// Names

TEST_F(NannyCreateTest, EnglishNameIsCheckedThenMakesTheCharacter)
{
    // A name counts as taken when its player file exists; no character of that name has to be in
    // the game.
    touch(player_path("Ivanov"));
    go_to(&NannyObj::GET_ENG_NAME);
    // Position 0 means the hint opens the answer, with nothing sent before it.
    EXPECT_EQ(0u, type("Иван").find(as_sent("\r\nРусский вариант имени вводится на следующем этапе.\r\n")));
    EXPECT_TRUE(sent_contains(type("b0b"), "Недопустимое имя, попробуйте ещё раз.\r\n"));
    // The name is brought to its usual form before the file is looked up, so capitals do not get
    // round the check.
    EXPECT_TRUE(sent_contains(type("IVANOV"), "Такой персонаж уже существует.\r\n"));
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_ENG_NAME));
    // Refused names create nothing: the character is made only once a name has passed all the
    // checks.
    EXPECT_EQ(nullptr, ch());

    const std::string prompt = type("bORIS");
    ASSERT_NE(nullptr, ch());
    EXPECT_STREQ("Boris", ch()->name);
    EXPECT_TRUE(sent_contains(prompt, ">> Имя: Boris.\r\n___________\r\nВведите имя (русский вариант) >> "));
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_RUS_NAME));

    // Back to the English name: the same character is renamed.
    CHAR_DATA* made = ch();
    // From the Russian name '-' goes back but keeps the character, which is why the pointer stays
    // the same after the next English name.
    type("-");
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_ENG_NAME));
    type("Rob");
    EXPECT_EQ(made, ch());
    EXPECT_STREQ("Rob", ch()->name);
    // And from the English name back to the account's choice, without it.
    go_to(&NannyObj::GET_ENG_NAME);
    // One step further back the character itself is dropped, unlike the step from the Russian
    // name.
    type("-");
    EXPECT_EQ(nullptr, ch());
}

TEST_F(NannyCreateTest, RussianNameRefusalsGoBackToItsPrompt)
{
    go_to(&NannyObj::GET_ENG_NAME);
    type("Boris");
    // Russian names are held by files of their own, found through rus_name_path. The lower-case
    // "павел" below must still meet this one.
    touch(rus_name_path("Павел"));
    // Each row fails a different check. "Никита" is a proper and free name, refused only because
    // it does not resemble Boris.
    const struct {
        const char* typed;
        const char* refusal;
    } cases[] = {
        {"Boris", "Английский вариант имени уже введён.\r\n"},
        {"б", "Недопустимое имя, попробуйте ещё раз.\r\n"},
        {"павел", "Такой персонаж уже существует.\r\n"},
        {"Никита", "Английское и русское имена должны быть похожи.\r\n"},
    };
    for (const auto& c : cases) {
        const std::string answer = type(c.typed);
        EXPECT_EQ(0u, answer.find(as_sent(std::string("\r\n") + c.refusal))) << c.typed << ": " << answer;
        EXPECT_TRUE(sent_contains(answer, "Введите имя (русский вариант) >> ")) << c.typed;
        EXPECT_TRUE(dialogue->at(&NannyObj::GET_RUS_NAME)) << c.typed;
    }
    type("боРИС");
    // The name is stored as a bare word at this point. Its case forms are added when the sex is
    // known.
    EXPECT_STREQ("Борис", ch()->short_descr);
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_LANGUAGE));
}

TEST_F(NannyCreateTest, VariantsAreListedAndPickedByNumber)
{
    go_to(&NannyObj::GET_ENG_NAME);
    type("Boris");
    // An empty line asks for the list instead of counting as a bad name, and the state stays the
    // same so that a number can follow.
    const std::string list = type("");
    EXPECT_TRUE(sent_contains(list, "Поиск русских имен, созвучных имени 'Boris'...")) << list;
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_RUS_NAME));
    // Variants are numbered from 1. The same function that answers the test also tells what typing
    // 3 must pick.
    const std::string third = rus_name_variants(ch(), "Boris", 3, false);
    type("3");
    EXPECT_EQ(third, ch()->short_descr);
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_LANGUAGE));

    // A number past the list lists again.
    go_to(&NannyObj::ENTER_RUS_NAME);
    // rus_name_variants returns null for a number past the end. If there were nine variants, "9"
    // would be a valid choice, so the refusal is checked only when the list is shorter.
    if (rus_name_variants(ch(), "Boris", 9, false) == nullptr) {
        const std::string again = type("9");
        EXPECT_TRUE(sent_contains(again, "Неправильный номер.\r\n"));
        EXPECT_TRUE(sent_contains(again, "Поиск русских имен"));
        EXPECT_TRUE(dialogue->at(&NannyObj::GET_RUS_NAME));
    }
}

// ---------------------------------------------------------------------------
// Language and password

TEST_F(NannyCreateTest, LanguageSetsTheFlagsAndSkipsThePasswordForAnAccount)
{
    bob();
    go_to(&NannyObj::GET_LANGUAGE);
    // The expected text is 2 + 12 + 1 + 4 + 1 + 2 = 22 characters, line ends included. The cut at
    // 22 works only with one byte per Cyrillic letter. It leaves out the prompt that follows.
    EXPECT_EQ("\r\nНеправильный ввод.\r\n", type("klingon").substr(0, 22));
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_LANGUAGE));

    type("eng");
    const uint64_t config = ch()->pcdata->config;
    // bob() had set this flag, so the English answer must have cleared it.
    EXPECT_FALSE(config & CONFIG_RUSCMD);
    EXPECT_TRUE((config & CONFIG_OBJSHOWNAME) && (config & CONFIG_MOBSHOWNAME));
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_NEW_PASSWORD));

    go_to(&NannyObj::GET_LANGUAGE);
    type("Рус");
    // The Russian answer turns all three flags round again, so a player who comes back to this
    // question is not left with a mixture.
    EXPECT_TRUE(ch()->pcdata->config & CONFIG_RUSCMD);
    EXPECT_FALSE(ch()->pcdata->config & (CONFIG_OBJSHOWNAME | CONFIG_MOBSHOWNAME));

    // Once the account has this character, the password is behind it.
    ASSERT_TRUE(ch()->pcdata->login.set_password(ch(), "Abc123"));
    // set_password has put the character on the account, and that is what makes the same answer
    // lead to the race instead of the password.
    go_to(&NannyObj::GET_LANGUAGE);
    type("russian");
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_NEW_RACE));
    // The way back skips the password as well. In the race test the account does not list the
    // character, and there '-' leads to GET_NEW_PASSWORD.
    type("-");
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_LANGUAGE));
}

TEST_F(NannyCreateTest, AccountFollowsNamesChangedAfterThePassword)
{
    {
        // Before the password the account does not have him yet: nothing
        // to follow, and nothing amiss to report.
        LogCapture log;
        // The capture lives only inside this block, so the check covers the naming in bob() and
        // nothing later.
        bob();
        EXPECT_EQ(log.text().find("[ BUG ]"), std::string::npos) << log.text();
    }
    // The reference can be kept across the renaming because going back to the English name renames
    // the same character instead of making a new one.
    LOGIN_DATA& account = ch()->pcdata->login;
    ASSERT_TRUE(account.set_password(ch(), "Xy7pqrs"));
    go_to(&NannyObj::GET_ENG_NAME);
    type("Doris");
    ASSERT_TRUE(dialogue->at(&NannyObj::GET_RUS_NAME));
    type("Дорис");
    ASSERT_TRUE(dialogue->at(&NannyObj::GET_LANGUAGE));
    EXPECT_EQ("Doris", std::string(account.name.c_str()));
    // One entry, not two: the rename must change the existing entry rather than add Doris beside
    // Boris.
    ASSERT_EQ(1, account.count_multis());
    EXPECT_EQ("Doris", std::string(account.multis[0].eng.c_str()));
    EXPECT_EQ("Дорис", std::string(account.multis[0].rus.c_str()));
    // The account's own name has changed along with the character's, and the password set under
    // the old name must still be accepted.
    EXPECT_TRUE(account.check_password("Xy7pqrs"));
}

TEST_F(NannyCreateTest, PasswordIsConfirmedAndNeverLogged)
{
    bob();
    LogCapture log;
    go_to(&NannyObj::GET_NEW_PASSWORD);
    EXPECT_TRUE(dialogue->typing_hidden()) << "a password is typed unseen";
    const std::string weak = type("abc");
    EXPECT_TRUE(sent_contains(weak, "Новый пароль недопустим, попробуйте ещё раз.\r\n"));
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_NEW_PASSWORD));
    EXPECT_TRUE(dialogue->typing_hidden()) << "and so is the next try";

    // The password rules decide which way the test goes. If they refuse this password, it is set
    // directly and the state entered by hand, so the confirmation is tested in both cases.
    if (check_new_password(nullptr, "Xy7pqrs")) {
        type("Xy7pqrs");
        EXPECT_TRUE(dialogue->at(&NannyObj::CONFIRM_NEW_PASSWORD));
        // The account lists the character as soon as the first password is accepted, before the
        // confirmation.
        EXPECT_EQ(1, ch()->pcdata->login.count_multis());
    } else {
        ASSERT_TRUE(ch()->pcdata->login.set_password(ch(), "Xy7pqrs"));
        go_to(&NannyObj::CONFIRM_NEW_PASSWORD);
    }
    EXPECT_TRUE(dialogue->typing_hidden()) << "and its confirmation";
    // Differs from the password only in its last letter.
    const std::string mismatch = type("Xy7pqrz");
    EXPECT_TRUE(sent_contains(mismatch, "Пароли не совпадают.\r\n"));
    EXPECT_TRUE(sent_contains(mismatch, ">> Пароль: введён.\r\n___________\r\nВведите пароль повторно >> "));
    EXPECT_TRUE(dialogue->at(&NannyObj::CONFIRM_NEW_PASSWORD));
    type("-");
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_NEW_PASSWORD));
    // Stepping back does not wipe the stored password: the one given earlier still confirms here.
    go_to(&NannyObj::CONFIRM_NEW_PASSWORD);
    const std::string race_prompt = type("Xy7pqrs");
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_NEW_RACE));
    EXPECT_FALSE(dialogue->typing_hidden()) << "the race is seen as it is typed";
    EXPECT_TRUE(sent_contains(race_prompt, ">> Имя: Boris и Борис, язык команд: русский.\r\n>> Пароль: подтверждён.\r\n"))
        << race_prompt;
    EXPECT_TRUE(sent_contains(race_prompt, "Выберите расу >> "));

    // What this test logged: earlier tests in the same process may have
    // logged any of these words.
    const std::string logged = log.text();
    // Refused and mistyped passwords count as secrets too, so all three strings typed above are
    // looked for.
    for (const char* secret : {"abc", "Xy7pqrs", "Xy7pqrz"})
        EXPECT_FALSE(sent_contains(logged, secret)) << secret;
}

// ---------------------------------------------------------------------------
// Race, sex, class

TEST_F(NannyCreateTest, RaceTakesItsStatisticsAndPoints)
{
    bob();
    // go_to() would throw the prompt away, so the state is set directly and the prompt kept for
    // the comparison with the answer to "showrace".
    dialogue->nanny()->set_state(&dialogue->nanny()->GET_NEW_RACE);
    const std::string prompt = plain_text(dialogue->take());
    EXPECT_TRUE(sent_contains(prompt, "___________\r\n  human        человек\r\n")) << prompt;
    EXPECT_TRUE(sent_contains(prompt, "Выберите расу >> "));
    // The race view with no race shows the state's help, and asks again.
    EXPECT_EQ("\r\n" + as_sent("Справок по этой теме не найдено.\r\n") + prompt, type("showrace"));
    EXPECT_TRUE(sent_contains(type("чтозараса эльф"), "Эта команда пока недоступна.\r\n"));
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_NEW_RACE));
    type("-");
    // The password was never set here, so the step back stops at it instead of passing over to the
    // language.
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_NEW_PASSWORD)) << "no account yet";
    go_to(&NannyObj::GET_NEW_RACE);
    EXPECT_TRUE(sent_contains(type("orc"), "Такой расы не существует, или она недоступна для игроков.\r\n"));
    // Not a player race.
    PCRACE_DATA* wolf_player_part = world.wolf_race->pc_race;
    // Without its player part the race still exists in the table but cannot be chosen. The pointer
    // is put back straight after the check, so the world is whole again for the rest of the test.
    world.wolf_race->pc_race = nullptr;
    EXPECT_TRUE(sent_contains(type("wolf"), "Такой расы не существует"));
    world.wolf_race->pc_race = wolf_player_part;
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_NEW_RACE));

    // The same race is first refused with the flag and then accepted without it, which shows that
    // the flag alone made the difference. It must be cleared before "чел" is typed.
    world.human->flags |= RACE_REMORT_ONLY;
    EXPECT_TRUE(sent_contains(type("human"), "Такой расы не существует"));
    world.human->flags &= ~RACE_REMORT_ONLY;

    // A beginning of the Russian name is enough, here "чел" for "человек".
    const std::string sex_prompt = type("чел");
    EXPECT_EQ(world.human, ch()->race);
    // The race's cost, set to 5 in SetUp, becomes the starting count of creation points.
    EXPECT_EQ(5, ch()->pcdata->creation_points);
    for (int i = 0; i < MAX_STATS; ++i)
        EXPECT_EQ(12 + i, ch()->perm_stat[i]);
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_NEW_SEX));
    EXPECT_TRUE(sent_contains(sex_prompt, ">> Пароль: подтверждён, раса: человек.\r\n___________\r\n"
                                     "Возможные варианты ответов: мужской, женский.\r\nВведите пол >> "))
        << sex_prompt;
}

TEST_F(NannyCreateTest, SexAnswers)
{
    const struct {
        const char* typed;
        int sex; // 0: refused
    } cases[] = {{"m", SEX_MALE}, {"ж", SEX_FEMALE}, {"Female", SEX_FEMALE}, {"муж", SEX_MALE}, {"x", 0}, {"", 0}};
    bob();
    go_to(&NannyObj::GET_NEW_RACE);
    type("human");
    for (const auto& c : cases) {
        go_to(&NannyObj::GET_NEW_SEX);
        // Cleared before each answer, so that a value left by the previous row cannot pass for the
        // result of this one.
        ch()->sex = ch()->true_sex = 0;
        const std::string answer = type(c.typed);
        if (c.sex) {
            EXPECT_EQ(c.sex, ch()->sex) << c.typed;
            EXPECT_EQ(c.sex, ch()->true_sex) << c.typed;
            EXPECT_TRUE(dialogue->at(&NannyObj::GET_NEW_CLASS)) << c.typed;
        } else {
            // An empty line is refused like any wrong word; no sex is taken by default.
            EXPECT_EQ(0u, answer.find("\r\nНеправильный ввод.\r\n")) << c.typed;
            EXPECT_TRUE(dialogue->at(&NannyObj::GET_NEW_SEX)) << c.typed;
        }
    }
    // The case forms follow the sex.
    go_to(&NannyObj::GET_NEW_SEX);
    type("male");
    char declined[1024];
    // The expected forms come from the same function, given the bare name. short_descr held just
    // "Борис" before this step.
    make_name_declension("Борис", declined, SEX_MALE);
    EXPECT_STREQ(declined, ch()->short_descr);
    go_to(&NannyObj::GET_NEW_SEX);
    type("-");
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_NEW_RACE));
}

TEST_F(NannyCreateTest, NewCharacterIsOfferedEveryOpenClass)
{
    bob();
    go_to(&NannyObj::GET_NEW_RACE);
    type("human");
    const std::string prompt = type("m");
    EXPECT_TRUE(sent_contains(prompt, "Введите '-' для возврата на этап выбора пола.\r\n"));
    EXPECT_TRUE(sent_contains(prompt, ">> Пароль: подтверждён, раса: человек, пол: мужской.\r\n___________\r\n"
                                 "Возможные варианты ответов: маг, клерик, вор, воин.\r\n"
                                 "Введите профессию (класс) >> "))
        << prompt;
    // A refused class leaves the dialogue at the class question, so the '-' that follows steps
    // back from there to the sex.
    EXPECT_TRUE(sent_contains(type("bard"), "Это неправильная профессия или неправильный ввод.\r\n"));
    type("-");
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_NEW_SEX));
    type("m");
    type("вор");
    EXPECT_EQ(CLASS_THIEF, player_class(ch()));
    // A new character has just the one class. The extra list fills only when a remorting character
    // adds to it.
    EXPECT_EQ(0u, ch()->pcdata->more_classes.size());
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_ALIGNMENT));
}

TEST_F(NannyCreateTest, RemortingCharacterAddsAClassAndCanTakeItBack)
{
    bob_mage();
    // The flag alone, on a character that already has a class, turns the class question into the
    // remort one.
    ch()->act |= PLR_REMORT;
    go_to(&NannyObj::GET_NEW_CLASS);
    // The state is entered a second time because go_to() has already thrown its prompt away.
    dialogue->nanny()->set_state(&dialogue->nanny()->GET_NEW_CLASS);
    const std::string prompt = plain_text(dialogue->take());
    EXPECT_FALSE(sent_contains(prompt, "выбора пола"));
    // The mage class is left out because the character has it; the other three stay on offer.
    EXPECT_TRUE(sent_contains(prompt, "Возможные варианты ответов: клерик, вор, воин.\r\n")) << prompt;

    // No way back, and no class it has.
    EXPECT_TRUE(sent_contains(type("-"), "Это неправильная профессия"));
    EXPECT_TRUE(sent_contains(type("маг"), "Это неправильная профессия"));
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_NEW_CLASS));

    type("воин");
    // The newly chosen class becomes the main one and the former main class moves to more_classes.
    EXPECT_EQ(CLASS_WARRIOR, player_class(ch()));
    ASSERT_EQ(1u, ch()->pcdata->more_classes.size());
    EXPECT_EQ(CLASS_MAGE, ch()->pcdata->more_classes[0]);
    EXPECT_TRUE(is_multiclass(ch()));

    // Stepping back from the next question undoes that move: the mage is the main class again and
    // the extra list is empty. Otherwise each try would leave one more class behind.
    type("-");
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_NEW_CLASS));
    EXPECT_EQ(CLASS_MAGE, player_class(ch()));
    EXPECT_EQ(0u, ch()->pcdata->more_classes.size());
}

// ---------------------------------------------------------------------------
// Alignment and ethos

TEST_F(NannyCreateTest, AlignmentAndEthosAnswers)
{
    bob_mage();
    ASSERT_TRUE(dialogue->at(&NannyObj::GET_ALIGNMENT));
    go_to(&NannyObj::GET_ALIGNMENT);
    dialogue->nanny()->set_state(&dialogue->nanny()->GET_ALIGNMENT);
    const std::string prompt = plain_text(dialogue->take());
    // An unknown answer repeats the question and says nothing else.
    EXPECT_EQ("\r\n" + prompt, type("maybe"));

    // The answer sets a fixed value, not a range: 500, -500 or 0. English and Russian words and
    // their beginnings are all accepted.
    const struct {
        const char* typed;
        int alignment;
    } alignments[] = {{"good", 500}, {"зло", -500}, {"n", 0}};
    for (const auto& c : alignments) {
        go_to(&NannyObj::GET_ALIGNMENT);
        type(c.typed);
        EXPECT_EQ(c.alignment, ch()->alignment) << c.typed;
        EXPECT_TRUE(dialogue->at(&NannyObj::GET_ETHOS)) << c.typed;
    }
    dialogue->nanny()->set_state(&dialogue->nanny()->GET_ETHOS);
    const std::string ethos_prompt = plain_text(dialogue->take());
    EXPECT_EQ("\r\n" + ethos_prompt, type("maybe"));
    type("-");
    EXPECT_TRUE(dialogue->at(&NannyObj::GET_ALIGNMENT));

    // Ethos is stored as 1 for lawful, 2 for neutral and 3 for chaotic.
    const struct {
        const char* typed;
        int ethos;
    } ethoses[] = {{"lawful", 1}, {"хаот", 3}, {"нейтр", 2}};
    for (const auto& c : ethoses) {
        go_to(&NannyObj::GET_ETHOS);
        type(c.typed);
        EXPECT_EQ(c.ethos, ch()->pcdata->ethos) << c.typed;
        EXPECT_TRUE(dialogue->at(&NannyObj::DEFAULT_CHOICE)) << c.typed;
    }
    // The ethos was answered three times above, and the value is still 50: repeating the step does
    // not add the starting skills up.
    EXPECT_EQ(50, ch()->pcdata->learned[gsn_recall]);
    EXPECT_GT(ch()->pcdata->learned[gsn_dagger], 0) << "the mage's basics";
}

TEST_F(NannyCreateTest, SummaryNamesAlignmentAndEthosInThePlayersLanguage)
{
    // The rows stand on the limits: 349 and -349 are still neutral, 350 is good and -350 is evil.
    // The language flag changes the values in the summary, while the labels stay Russian.
    const struct {
        int alignment;
        bool russian;
        const char* alignment_line; // at GET_ETHOS
        const char* ethos_line;     // at DEFAULT_CHOICE, ethos 3
    } cases[] = {
        {349, true, ">> Мораль: нейтральный.\r\n", ">> Мораль: нейтральный, этика: хаотический.\r\n"},
        {350, true, ">> Мораль: добрый.\r\n", ">> Мораль: добрый, этика: хаотический.\r\n"},
        {-350, true, ">> Мораль: злой.\r\n", ">> Мораль: злой, этика: хаотический.\r\n"},
        {-349, false, ">> Мораль: neutral.\r\n", ">> Мораль: neutral, этика: chaotic.\r\n"},
        {1000, false, ">> Мораль: good.\r\n", ">> Мораль: good, этика: chaotic.\r\n"},
    };
    bob_mage();
    for (const auto& c : cases) {
        if (c.russian)
            ch()->pcdata->config |= CONFIG_RUSCMD;
        else
            ch()->pcdata->config &= ~CONFIG_RUSCMD;
        ch()->alignment = c.alignment;
        // Already set when GET_ETHOS is entered, yet the first expected line ends after the
        // alignment: the summary shows only what earlier questions have settled.
        ch()->pcdata->ethos = 3;
        dialogue->nanny()->set_state(&dialogue->nanny()->GET_ETHOS);
        EXPECT_TRUE(sent_contains(plain_text(dialogue->take()), c.alignment_line)) << c.alignment;
        dialogue->nanny()->set_state(&dialogue->nanny()->DEFAULT_CHOICE);
        const std::string choice = plain_text(dialogue->take());
        EXPECT_TRUE(sent_contains(choice, c.ethos_line)) << c.alignment << choice;
        EXPECT_TRUE(sent_contains(choice, c.russian ? "профессия: маг.\r\n" : "профессия: mage.\r\n")) << c.alignment;
        EXPECT_TRUE(sent_contains(choice, c.russian ? "(Да/Нет)? >> " : "(Yes/No)? >> ")) << c.alignment;
    }
}

// ---------------------------------------------------------------------------
// Skills and the weapon

class NannySkillsTest : public NannyCreateTest {
protected:
    void SetUp() override
    {
        // The base part must run first, since bob_mage() needs the dialogue it creates. The two
        // answers at the end carry the character from GET_ALIGNMENT to DEFAULT_CHOICE, where the
        // tests of this fixture begin.
        NannyCreateTest::SetUp();
        bob_mage();
        // As the password step leaves the account.
        ASSERT_TRUE(ch()->pcdata->login.set_password(ch(), "Xy7pqrs"));
        type("good");
        type("lawful");
    }
    void TearDown() override
    {
        NannyCreateTest::TearDown();
        // The base class empties only the player and Russian name directories, so this file has to
        // be removed here. fs::remove raises no error when it does not exist.
        fs::remove(scratch_directory() / "ipsec" / "Boris.ips");
    }
};

TEST_F(NannySkillsTest, DefaultSetLeadsToTheWeaponAndStepsBackUndone)
{
    ASSERT_TRUE(dialogue->at(&NannyObj::DEFAULT_CHOICE));
    EXPECT_EQ("\r\n", type("perhaps").substr(0, 2));
    EXPECT_TRUE(dialogue->at(&NannyObj::DEFAULT_CHOICE));
    // The cards of the groups every mage has and of the default set.
    const std::string cards = type("?");
    for (const char* group : {"(zur basics)", "(mage basics)", "(mage default)"})
        EXPECT_TRUE(sent_contains(cards, group)) << group << cards;
    EXPECT_TRUE(dialogue->at(&NannyObj::DEFAULT_CHOICE));

    // Accepting the default set leads straight to the weapon. The list holds only weapons the
    // character has learned to use, for this mage the dagger alone.
    const std::string weapons = type("да");
    EXPECT_TRUE(dialogue->at(&NannyObj::PICK_WEAPON));
    EXPECT_TRUE(sent_contains(weapons, "Возможные варианты ответов:\r\nкинжал.\r\nОружие >> ")) << weapons;

    // A skill learned after the backup is lost by stepping back.
    ch()->pcdata->learned[gsn_sword] = 1;
    // The skills are backed up on leaving DEFAULT_CHOICE, and '-' brings that copy back. The sword
    // learned in between therefore drops from 1 to 0.
    type("-");
    EXPECT_TRUE(dialogue->at(&NannyObj::DEFAULT_CHOICE));
    EXPECT_EQ(0, ch()->pcdata->learned[gsn_sword]);

    type("yes");
    // The sword is a real weapon but unlearned after the restore, and the exotic class has no
    // skill at all. Both get the same refusal.
    EXPECT_TRUE(sent_contains(type("меч"), "Оружие недоступно или неправильный ввод.\r\n"));
    EXPECT_TRUE(sent_contains(type("exotic"), "Оружие недоступно или неправильный ввод.\r\n"));
    EXPECT_TRUE(dialogue->at(&NannyObj::PICK_WEAPON));
    // The weapon chosen, the character enters the game.
    CHAR_DATA* bob = ch();
    ASSERT_TRUE(bob->pcdata->login.set_password(bob, "Abcd12")) << "as the skipped password step does";
    const std::string entering = type("dag");
    // Stops here with the received text if the connection was closed, since the checks below read
    // the character behind it.
    ASSERT_FALSE(dialogue->closed()) << entering;
    // No nanny is left once the character is in the game, and the backup of the skills is given up
    // too.
    EXPECT_EQ(nullptr, dialogue->nanny());
    // Choosing the weapon raises its skill to 40.
    EXPECT_EQ(40, bob->pcdata->learned[gsn_dagger]);
    EXPECT_EQ(nullptr, bob->pcdata->saved_skills);
}

// The chosen class's default weapon comes in hand, and its bonus counts at
// once. A remorting character keeps its own things; a world without the
// weapon gives nothing.
struct FirstWeaponCase {
    // Becomes part of the test's name, so it must be unique among the cases and hold only letters,
    // digits and underscores.
    const char* name;
    bool in_world;
    bool remorting;
    // In the cases below this is true only when the weapon exists and the character is not
    // remorting.
    bool given;
};

// WithParamInterface adds the parameter to a fixture that already derives from testing::Test.
class NannyFirstWeaponTest : public NannySkillsTest, public testing::WithParamInterface<FirstWeaponCase> {};

TEST_P(NannyFirstWeaponTest, TheChosenClassesWeaponComesInHand)
{
    const FirstWeaponCase& c = GetParam();
    OBJ_INDEX_DATA* dagger = nullptr;
    if (c.in_world) {
        AREA_DATA* armoury = world.add_area("Armoury", "Оружейная", 200000, 200099);
        // The number comes from the weapon table instead of being written out, so the prototype
        // stands exactly where the dagger's default weapon is expected.
        dagger = world.add_obj_proto(armoury, weapon_class_info[WEAPON_CLASS_DAGGER].default_vnum, ITEM_WEAPON,
                                     "dagger кинжал", "кинжал||а|у||ом|е новичка");
        dagger->value[0] = WEAPON_CLASS_DAGGER;
        dagger->wear_flags = ITEM_TAKE | ITEM_WIELD;
        AFFECT bonus;
        bonus.apply = APPLY_HITROLL;
        bonus.modifier = 6;
        bonus.duration = -1;
        dagger->affected.push(bonus);
    }
    type("yes");
    ASSERT_TRUE(dialogue->at(&NannyObj::PICK_WEAPON));
    CHAR_DATA* bob = ch();
    // Set only now, after the class question, so the character has one class and the case differs
    // from the first in nothing but the flag.
    if (c.remorting)
        bob->act |= PLR_REMORT;
    ASSERT_TRUE(bob->pcdata->login.set_password(bob, "Abcd12")) << "as the skipped password step does";
    const std::string entering = type("dag");
    ASSERT_EQ(nullptr, dialogue->nanny()) << entering;
    OBJ_DATA* wielded = worn_object(bob, WEAR_WIELD);
    if (c.given) {
        ASSERT_NE(nullptr, wielded);
        EXPECT_EQ(dagger, wielded->prototype);
        EXPECT_EQ(bob, wielded->carried_by);
        // Level 1 would give 1 / 2 + 6 = 0 + 6 = 6 by integer division. An exact match also shows
        // that the bonus is counted once, not twice.
        EXPECT_EQ(bob->level / 2 + 6, bob->hitroll);
    } else {
        EXPECT_EQ(nullptr, wielded);
        // Empty hands are not enough: the weapon must not lie in the inventory either.
        EXPECT_EQ(nullptr, bob->carrying);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NannyFirstWeaponTest,
                         testing::Values(FirstWeaponCase{"NewCharacter", true, false, true},
                                         FirstWeaponCase{"RemortingCharacter", true, true, false},
                                         FirstWeaponCase{"WorldWithoutTheWeapon", false, false, false}),
                         [](const testing::TestParamInfo<FirstWeaponCase>& info) { return info.param.name; });

TEST_F(NannySkillsTest, FinishingTheGroupsNeedsEnoughPoints)
{
    // However long, the list comes whole before the prompt: a page would put
    // its "press Enter" after the prompt and take the next answer.
    ch()->pcdata->lines = 5;
    const std::string list = type("нет");
    ASSERT_TRUE(dialogue->at(&NannyObj::GEN_GROUPS));
    // With only 5 lines per page a paged list would have left its remaining text here.
    EXPECT_EQ(nullptr, dialogue->connection()->pager_text);
    EXPECT_FALSE(sent_contains(list, "[Нажмите Enter для продолжения]")) << list;
    // Compares the very end of the output, so nothing may follow the prompt.
    EXPECT_EQ(as_sent("Команда >> "), list.substr(list.size() - std::string("Команда >> ").size())) << list;
    EXPECT_TRUE(sent_contains(type("juggle"), "Недопустимая команда.\r\n"));
    EXPECT_TRUE(dialogue->at(&NannyObj::GEN_GROUPS));

    // 5 points is the bare cost of the race, so nothing counts as picked. A single class needs 45
    // points. A multiclass character is let through with fewer: the points are raised to 40 and
    // half the difference, rounded up, is given as trains: (40 - 5 + 1) / 2 = 18 and (40 - 39 + 1)
    // / 2 = 1.
    const struct {
        const char* name;
        int points;
        bool multiclass;
        const char* refusal; // null: on to the weapon
        int points_after;
        int trains_after;
    } cases[] = {
        {"NothingPicked", 5, false, "Вы не выбрали ни одного умения или группы умений.\r\n", 5, 0},
        {"TooFew", 44, false, "Вы должны набрать умений и групп умений по крайней мере на 45 очков генерации.\r\n",
         44, 0},
        {"Enough", 45, false, nullptr, 45, 0},
        {"MulticlassNeedsNone", 5, true, nullptr, 40, 18},
        {"FewTrainsForCheapPicks", 39, true, nullptr, 40, 1},
    };
    for (const auto& c : cases) {
        go_to(&NannyObj::GEN_GROUPS);
        // Points, trains and extra classes are all set anew for each row, because a successful row
        // changes the first two.
        ch()->pcdata->creation_points = c.points;
        ch()->train = 0;
        ch()->pcdata->more_classes.clear();
        if (c.multiclass)
            ch()->pcdata->more_classes.push_back(CLASS_WARRIOR);
        const std::string answer = type("готово");
        if (c.refusal) {
            EXPECT_TRUE(sent_contains(answer, c.refusal)) << c.name << answer;
            EXPECT_TRUE(dialogue->at(&NannyObj::GEN_GROUPS)) << c.name;
        } else {
            EXPECT_TRUE(dialogue->at(&NannyObj::PICK_WEAPON)) << c.name;
        }
        // Checked after refusals as well, which must leave the points and trains as they were.
        EXPECT_EQ(c.points_after, ch()->pcdata->creation_points) << c.name;
        EXPECT_EQ(c.trains_after, ch()->train) << c.name;
    }
    ch()->pcdata->more_classes.clear();

    // The last row left 40 creation points, so the 5 expected below can come only from the backup
    // made on leaving DEFAULT_CHOICE.
    go_to(&NannyObj::GEN_GROUPS);
    ch()->pcdata->learned[gsn_sword] = 1;
    type("-");
    EXPECT_TRUE(dialogue->at(&NannyObj::DEFAULT_CHOICE));
    EXPECT_EQ(0, ch()->pcdata->learned[gsn_sword]);
    EXPECT_EQ(5, ch()->pcdata->creation_points);
}

TEST(WeaponSkillKnownTest, NeedsASkillAndALearnedPercentage)
{
    TinyWorld world;
    CHAR_DATA* ivan = world.ivan;
    // One percent is enough: any learned amount above zero makes the weapon usable.
    ivan->pcdata->learned[gsn_sword] = 1;
    EXPECT_TRUE(weapon_skill_known(ivan, 1));   // sword
    EXPECT_TRUE(weapon_skill_known(ivan, 12));  // sabre: the sword skill
    EXPECT_FALSE(weapon_skill_known(ivan, 2));  // dagger
    EXPECT_FALSE(weapon_skill_known(ivan, 0));  // exotic: no skill
    EXPECT_FALSE(weapon_skill_known(ivan, 10)); // staff: no skill
    // A number outside the weapon table is answered with false, as is a missing character below.
    EXPECT_FALSE(weapon_skill_known(ivan, 99));
    EXPECT_FALSE(weapon_skill_known(nullptr, 1));
}

// ---------------------------------------------------------------------------
// Forbidden names and the entry checks

TEST(ForbiddenNameTest, AnyWholeWordOfAnEntry)
{
    // The list is shared by the whole process, so it is emptied before the test and again after
    // it.
    clear_badnames();
    add_badname("Satan");
    add_badname("lord vader");
    add_badname("Чёрт");
    // An entry of several words bars each of them separately. A word must match in full, so
    // neither the shorter "Sata" nor the longer "Satana" is caught, and letter case is ignored in
    // both alphabets.
    const struct {
        const char* name;
        bool forbidden;
    } cases[] = {{"satan", true}, {"Sata", false}, {"Satana", false}, {"Vader", true},
                 {"lord", true},  {"Lor", false},  {"чёрт", true},    {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.forbidden, is_forbidden_name(c.name)) << c.name;
    EXPECT_FALSE(is_name_allowed("Vader")) << "new names pass the same rule";
    clear_badnames();
}

TEST_F(NannyCreateTest, PlayerFileExistsOnlyForValidNames)
{
    touch(player_path("Ivanov"));
    EXPECT_TRUE(player_file_exists("ivanov"));
    EXPECT_FALSE(player_file_exists("Petrov"));
    // A path is not a valid name, so it is refused whatever files exist.
    EXPECT_FALSE(player_file_exists("../player/Ivanov"));
    EXPECT_FALSE(player_file_exists(""));
}

// Turns the new character into an established one and takes the dialogue out of any state, as the
// name checks at entry need.
class NannyEntryNamesTest : public NannyCreateTest {
protected:
    void SetUp() override
    {
        NannyCreateTest::SetUp();
        bob();
        // The text before the first bar is the stem and the six parts after it are the case
        // endings. The first is empty: Борис, Бориса, Борису, Бориса, Борисом, Борисе.
        replace_string(ch()->short_descr, "Борис||а|у|а|ом|е");
        ch()->level = 5;
        dialogue->nanny()->set_state(nullptr);
        dialogue->take();
    }
    // True means that a rename is needed and its state has been entered; false means that the
    // names may stay.
    bool check() { return dialogue->nanny()->check_names(); }
};

TEST_F(NannyEntryNamesTest, ForbiddenNamesSendToARename)
{
    // Shows that both names pass before anything is barred, so the results below come from the
    // entries added.
    EXPECT_FALSE(check());

    add_badname("Boris");
    EXPECT_TRUE(check());
    EXPECT_TRUE(dialogue->at(&NannyObj::ENG_RENAME));
    const std::string warning = plain_text(dialogue->take());
    EXPECT_EQ(as_sent("______________________________________________________________________\r\n"
              "                      ***  В Н И М А Н И Е  ***\r\n"
              "К сожалению, выбранное вами имя неприемлемо в нашем мире.\r\n"
              "Пожалуйста, выберите другое имя.\r\n\r\n"
              "Введите новое английское имя для Вашего персонажа : "),
              warning);

    // At the Russian rename only the Russian name counts.
    dialogue->nanny()->set_state(&dialogue->nanny()->RUS_RENAME);
    // "Boris" is still barred here, yet the check passes. Otherwise a player busy with the Russian
    // name would be sent back to the English one.
    EXPECT_FALSE(check());

    add_badname("Борис");
    EXPECT_TRUE(check());
    EXPECT_TRUE(dialogue->at(&NannyObj::RUS_RENAME));

    // Both names are still barred at this point, so only the level can let them through.
    ch()->level = 102;
    EXPECT_FALSE(check()) << "immortals keep their names";
}

TEST_F(NannyEntryNamesTest, OldCharacterGetsItsTransliteratedName)
{
    char translit[64];
    transliterate_name("Boris", translit, SEX_MALE);
    const std::string path = rus_name_path(translit);

    // Nobody holds the file: nothing is given.
    replace_string(ch()->short_descr, "Boris");
    // An English word in short_descr marks a character without a Russian name. The name is not
    // handed out while no file ties it to this character, and the message then gives the holder as
    // Unknown.
    EXPECT_TRUE(check());
    EXPECT_TRUE(dialogue->at(&NannyObj::RUS_RENAME));
    EXPECT_TRUE(sent_contains(plain_text(dialogue->take()), "\nUnknown, который был создан раньше Вашего."));

    // The file names this character.
    ASSERT_TRUE(write_name_file(path.c_str(), "Boris"));
    // Put back to the English word before each attempt, because a successful check replaces it.
    replace_string(ch()->short_descr, "Boris");
    EXPECT_FALSE(check());
    EXPECT_STREQ(translit, ch()->short_descr);

    // An older character holds it.
    ASSERT_TRUE(write_name_file(path.c_str(), "Ivan"));
    // Age is judged by id: the smaller one was created earlier and keeps the name.
    world.ivan->id = ch()->id - 1;
    replace_string(ch()->short_descr, "Boris");
    EXPECT_TRUE(check());
    EXPECT_TRUE(sent_contains(plain_text(dialogue->take()), "\nIvan, который был создан раньше Вашего."));
    EXPECT_STREQ("Boris", ch()->short_descr);

    // A younger one gives it up and leaves the game.
    world.ivan->id = ch()->id + 1;
    // Kept only to compare addresses. The character may be gone after the check, so it is never
    // looked into.
    CHAR_DATA* younger = world.ivan;
    LogCapture log;
    EXPECT_FALSE(check());
    bool still_playing = false;
    for (CHAR_DATA* p = player_list; p; p = p->next_player)
        still_playing |= p == younger;
    EXPECT_FALSE(still_playing) << "the younger holder leaves the game";
    // The world must not go on holding a character that has left the game.
    world.ivan = nullptr;
    char declined[1024];
    make_name_declension(translit, declined, SEX_MALE);
    EXPECT_STREQ(declined, ch()->short_descr);
    char owner[MAX_NAME_LENGTH + 1];
    // The file now names the new owner, so the next check would find the name his own.
    ASSERT_TRUE(read_name_file(path.c_str(), owner));
    EXPECT_STREQ("Boris", owner);
    EXPECT_TRUE(
        sent_contains(log.text(), std::string("Conflict resolved for '") + translit + "' for 'Boris' instead 'Ivan'."));
}

// ---------------------------------------------------------------------------
// Renames

TEST_F(NannyEntryNamesTest, EnglishRenameKeepsOrDropsTheRussianName)
{
    add_badname("Boris");
    ASSERT_TRUE(check());
    dialogue->take();
    EXPECT_EQ(as_sent("\r\nАнглийское имя, а не русское.\r\nВведите новое английское имя для Вашего персонажа : "),
              type("Роберт"));
    EXPECT_TRUE(sent_contains(type("bo1"), "Новое имя некорректно."));
    EXPECT_TRUE(dialogue->at(&NannyObj::ENG_RENAME));

    // A name unlike the Russian one: the Russian name is barred as well.
    const std::string answer = type("Melvin");
    // The English name is accepted although it does not match the Russian one; it is the Russian
    // name that has to give way.
    EXPECT_STREQ("Melvin", ch()->name);
    EXPECT_TRUE(sent_contains(answer, "Это имя не похоже на текущее русское имя.\r\n"));
    // Barring the old Russian name is what makes the repeated check send the player on to
    // RUS_RENAME.
    EXPECT_TRUE(is_forbidden_name("Борис"));
    EXPECT_TRUE(dialogue->at(&NannyObj::RUS_RENAME));
}

TEST_F(NannyEntryNamesTest, RussianRenameListsVariantsAndChecksAgain)
{
    add_badname("Борис");
    ASSERT_TRUE(check());
    const std::string prompt = plain_text(dialogue->take());
    EXPECT_TRUE(sent_contains(prompt, "* Нажмите Enter, чтобы посмотреть несколько подходящих вариантов имён.\r\n"
                                 "Введите новое русское имя для Вашего персонажа : "));
    const std::string list = type("");
    EXPECT_TRUE(sent_contains(list, "Поиск русских имен, созвучных имени 'Boris'..."));
    // After the list the long rename prompt is not repeated, and the flag that asked for the list
    // is down again, so the next answer is read as a name or a number.
    EXPECT_FALSE(sent_contains(list, "Введите новое русское имя"));
    EXPECT_FALSE(dialogue->nanny()->show_variants);
    EXPECT_EQ(0u, type("Borya").find(as_sent("\r\nРусское имя, а не английское.\r\n")));
    EXPECT_TRUE(dialogue->at(&NannyObj::RUS_RENAME));

    // The new name passes the checks: on to the message of the day.
    int other = 1;
    // Looks for the first variant other than the barred "Борис", since picking that one would fail
    // the check again. If it is number 1, the loop stops at 2; it also stops at the end of the
    // list.
    while (other <= 9 && rus_name_variants(ch(), "Boris", other, false) &&
           !text_differs(rus_name_variants(ch(), "Boris", other, false), "Борис"))
        ++other;
    const char* variant = rus_name_variants(ch(), "Boris", other, false);
    ASSERT_NE(nullptr, variant);
    // Copied before the answer is typed, so the comparison below does not depend on what the
    // returned pointer shows after the rename.
    const std::string chosen = variant;
    dialogue->take();
    type(std::to_string(other));
    char nominative[1024];
    // short_descr now holds the case forms, so the nominative is taken out before it is compared
    // with the plain variant.
    gram_string(nominative, ch()->short_descr, 'i');
    EXPECT_EQ(chosen, nominative);
    // Accepting the name also creates its file, which marks it as taken for others.
    EXPECT_TRUE(fs::exists(rus_name_path(chosen.c_str())));
}

} // namespace
