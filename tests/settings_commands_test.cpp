// password and setemail with their hashes made beside the loop; prompts,
// title, wimpy, scroll and stopfollow.
#include "settings_commands.h"

#include "affects.h"
#include "arguments.h"
#include "group.h"
#include "handlers.h"
#include "interp.h"
#include "login.h"
#include "mem.h"
#include "password_hashing.h"
#include "riding.h"
#include "skills.h"
#include "util.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// What a reader without colour gets of a text.
std::string settings_visible(const std::string& text)
{
    // Lets an expected text keep the colour codes the command writes, while the captured output is
    // compared without them.
    return strip_colour_codes(text.c_str());
}

// Both have 8 characters, the upper end of the 6 to 8 the password command accepts. Several tests
// spell them out inside argument strings, so a change here must be repeated there.
const char* const OLD_PASSWORD = "Old1Pass";
const char* const NEW_PASSWORD = "New2Pass";

// Gives each test an Ivan with a known password and captured output for him and Maria. Commands
// that check a password finish in two steps, so the helpers below differ in whether they wait for
// the hash answer.
class SettingsCommandsTest : public ::testing::Test {
protected:
    SettingsCommandsTest()
    {
        cap.attach(w.ivan);
        cap.attach(w.maria);
        // Made before any command runs, because the account file is written into this directory.
        fs::create_directories(scratch_directory() / "ipsec");
        // The run directory's own account file of Ivan comes back as it was.
        if (fs::exists(account_path()))
            kept_account_ = read_file(account_path());
        // The name has to agree with the file name in account_path(), or the tests would read a
        // different file from the one saved. The password is set directly and leaves no hash
        // pending, which the first test relies on when it counts exactly one.
        LOGIN_DATA& account = w.ivan->pcdata->login;
        account.name = "Ivan";
        account.id = int(w.ivan->id);
        account.set_password(OLD_PASSWORD);
    }
    // Runs while the world and the capture still exist, since members are destroyed only after
    // this body.
    ~SettingsCommandsTest() override
    {
        // Must come before the file is put back: an answer taken later could save the account
        // again over the restored text.
        settle_hashes();
        if (kept_account_)
            write_file(account_path(), *kept_account_);
        else
            fs::remove(account_path());
    }
    static fs::path account_path() { return scratch_directory() / "ipsec" / "Ivan.ips"; }
    LOGIN_DATA& account() { return w.ivan->pcdata->login; }
    std::string account_file() { return read_file(account_path()); }
    // Empty means there was no file before the test, so the destructor removes what the test left.
    // A file that existed but had no text is still kept as a value and written back.
    std::optional<std::string> kept_account_;

    // Stands in for the game loop: waits for hash answers and delivers them, which is when a
    // command's second half runs.
    static void settle_hashes()
    {
        // The count is read again on each round, so a hash queued while answers are taken is
        // waited for too. The limit of 100 rounds makes a stuck hash fail the test's expectations
        // instead of hanging the run.
        for (int i = 0; i < 100 && hashes_pending() > 0; ++i) {
            wait_for_hash_answer(200);
            take_hash_answers();
        }
        // Runs even when the loop body never did, or when it gave up at the limit.
        take_hash_answers();
    }
    // What the command said in its own pass, and then after its answer.
    std::pair<std::string, std::string> run_async(DO_FUN command, const char* argument)
    {
        // Drops whatever was said earlier, so both halves of the result belong to this command.
        cap.take(w.ivan);
        run_with_copy(w.ivan, command, argument);
        // Has to be taken before the hashes settle, or the two halves would run together.
        std::string now = cap.take(w.ivan);
        settle_hashes();
        return {now, cap.take(w.ivan)};
    }
    // For tests that don't care whether a reply comes at once, as a syntax error may, or only
    // after the hash answer.
    std::string run_settled(DO_FUN command, const char* argument)
    {
        auto said = run_async(command, argument);
        return said.first + said.second;
    }
    // For commands that need no hash: nothing is settled here, so a late answer would be missing
    // from the result.
    std::string run(CHAR_DATA* ch, DO_FUN command, const char* argument)
    {
        cap.take(ch);
        run_with_copy(ch, command, argument);
        return cap.take(ch);
    }

    // Declared before the capture, so it is destroyed after it and the attached characters outlive
    // their capture.
    TinyWorld w;
    OutputCapture cap;
};

// ---------------------------------------------------------------------------
// password and setemail

TEST_F(SettingsCommandsTest, PasswordChangeIsHashedBesideTheLoopAndSaved)
{
    cap.take(w.ivan);
    run_with_copy(w.ivan, do_password, "change Old1Pass New2Pass");
    EXPECT_EQ(cap.take(w.ivan), "") << "the pass that ran the command waits for no hash";
    EXPECT_EQ(hashes_pending(), 1u);
    // Until the answer is taken the old password stays in force, so the change is not half
    // applied.
    EXPECT_TRUE(account().check_password(OLD_PASSWORD));

    settle_hashes();
    EXPECT_EQ(cap.take(w.ivan), "Пароль изменён.\r\n");
    EXPECT_TRUE(account().check_password(NEW_PASSWORD));
    EXPECT_FALSE(account().check_password(OLD_PASSWORD));
    // The file must hold the stored hash and must not hold the new password as plain text.
    const std::string saved = account_file();
    EXPECT_NE(saved.find(account().password.c_str()), std::string::npos);
    EXPECT_EQ(saved.find(NEW_PASSWORD), std::string::npos);
}

TEST_F(SettingsCommandsTest, TheCurrentPasswordIsChecked)
{
    // A null `said` means only the opening syntax line is compared. `delayed` tells whether the
    // row must leave Ivan waiting for the wrong password penalty.
    struct Case {
        const char* name;
        const char* argument;
        const char* said;
        bool delayed;
    };
    // The word null is refused here because the account has a password. The row with "short", 5
    // letters, gives the right current password, so it fails on the length rule and costs no wait.
    const Case cases[] = {
        {"no current password", "change", "Не задан текущий пароль.\r\n", false},
        {"a wrong one", "change Wrong1x New2Pass", "Неправильный пароль. Ждём 10 секунд.\r\n", true},
        {"null is no stored hash", "change null New2Pass", "Неправильный пароль. Ждём 10 секунд.\r\n", true},
        {"the new one breaks the rules", "change Old1Pass short", "Пароль должен иметь длину от 6 до 8 символов!\r\n",
         false},
        {"no first word", "", nullptr, false},
    };
    const String before = account().password;
    for (const Case& c : cases) {
        // Without this the penalty from a wrong password row would still stand in the next row and
        // make it look delayed.
        w.ivan->wait = 0;
        const std::string said = run_settled(do_password, c.argument);
        if (c.said)
            EXPECT_EQ(said, c.said) << c.name;
        else
            EXPECT_EQ(said.rfind("Синтаксис: password change <текущий пароль> <новый пароль>.\r\n", 0), 0u) << said;
        // Compares both ways: a row without a penalty must also stay below the limit.
        EXPECT_EQ(w.ivan->wait >= WRONG_PASSWORD_WAIT, c.delayed) << c.name;
        EXPECT_STREQ(account().password.c_str(), before.c_str()) << c.name;
    }
}

TEST_F(SettingsCommandsTest, NullStandsForAnEmptyPasswordOnly)
{
    // With an empty password stored, the word null is accepted as the current one. Once the change
    // has gone through it is refused again, and setemail follows the same rule.
    account().set_password("");
    EXPECT_EQ(run_settled(do_password, "change null New2Pass"), "Пароль изменён.\r\n");
    EXPECT_TRUE(account().check_password(NEW_PASSWORD));
    EXPECT_EQ(run_settled(do_setemail, "null a@example.org"), "Неправильный пароль. Ждём 10 секунд.\r\n");
}

TEST_F(SettingsCommandsTest, APlayerWhoLeftBeforeTheAnswerGetsNothing)
{
    cap.take(w.ivan);
    run_with_copy(w.ivan, do_password, "change Old1Pass New2Pass");
    const unsigned id = w.ivan->id;
    w.ivan->id = id + 1000; // gone from the game: nobody has the id any more
    // Must run before the id is put back, otherwise the answer would find Ivan and change his
    // password.
    settle_hashes();
    w.ivan->id = id;
    EXPECT_EQ(cap.take(w.ivan), "");
    EXPECT_TRUE(account().check_password(OLD_PASSWORD));
    // The answer is used up even though nobody receives it, so it does not stay in the count.
    EXPECT_EQ(hashes_pending(), 0u);
}

TEST_F(SettingsCommandsTest, NoSecretReachesTheLog)
{
    LogCapture log;
    // Goes through interpret with the command word, unlike the run helpers that call the command
    // function directly, so logging on the way from typed line to command is covered as well.
    char line[] = "password change Old1Pass New2Pass";
    interpret(w.ivan, line, true);
    settle_hashes();
    // The second line fails on its password, so both an accepted and a refused secret are looked
    // for, along with the address.
    char wrong[] = "setemail Wrong9Pw a@example.org";
    interpret(w.ivan, wrong, true);
    settle_hashes();
    const std::string text = log.text();
    for (const char* secret : {"Old1Pass", "New2Pass", "Wrong9Pw", "a@example.org"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in\n" << text;
}

TEST_F(SettingsCommandsTest, RestoreWarnsFirstAndAppliesWhenRepeated)
{
    const char* request = "restore Old1Pass 'Как звали собаку' Шарик1";
    // The first request says nothing in its own pass, because the password is checked before the
    // warning. The warning alone stores no question.
    auto first = run_async(do_password, request);
    EXPECT_EQ(first.first, "");
    EXPECT_EQ(first.second.rfind("ВНИМАНИЕ! Вы собираетесь совершить действие", 0), 0u) << first.second;
    EXPECT_TRUE(account().restore_question.length() == 0);

    // Cleared so that the wait checked below can only come from the request that was applied.
    w.ivan->wait = 0;
    const std::string applied = run_settled(do_password, request);
    EXPECT_EQ(applied, settings_visible("Включён режим автоматического восстановления пароля со следующими "
                                        "параметрами:\r\nВопрос: {WКак звали собаку?{x\r\n"));
    // The question was given without a question mark and is stored with one.
    EXPECT_STREQ(account().restore_question.c_str(), "Как звали собаку?");
    // The answer was given as "Шарик1" and matches in small letters, so case does not count.
    EXPECT_TRUE(account().check_restore_answer("шарик1"));
    EXPECT_GE(w.ivan->wait, RESTORE_SETTINGS_WAIT);
    // The question is saved readable, the answer is not. Both spellings are searched for, since
    // the answer may be folded to small letters before it is stored.
    const std::string saved = account_file();
    EXPECT_NE(saved.find("Как звали собаку?"), std::string::npos);
    EXPECT_EQ(saved.find("Шарик1"), std::string::npos);
    EXPECT_EQ(saved.find("шарик1"), std::string::npos);

    // With nothing after the password the command only reports the present state.
    EXPECT_EQ(run_settled(do_password, "restore Old1Pass"),
              settings_visible("Режим автоматического восстановления пароля: {Wвключён{x.\r\n"
                               "Вопрос: {WКак звали собаку?{x\r\n"));

    w.ivan->wait = 0;
    // Switching off takes effect on the first request, with no warning, but costs the same wait as
    // switching on.
    EXPECT_EQ(run_settled(do_password, "restore Old1Pass -off"),
              "Режим автоматического восстановления пароля выключен.\r\n");
    EXPECT_EQ(account().restore_question.length(), 0u);
    EXPECT_GE(w.ivan->wait, RESTORE_SETTINGS_WAIT);
    EXPECT_EQ(run_settled(do_password, "restore Old1Pass"),
              settings_visible("Режим автоматического восстановления пароля: {Wвыключен{x.\r\n"));
}

TEST_F(SettingsCommandsTest, AnotherCommandBetweenCancelsTheRestoreRequest)
{
    const char* request = "restore Old1Pass 'Кличка кота?' Мурзик";
    run_settled(do_password, request);
    // Sent through interpret, while the two requests are direct calls. Two direct calls in a row
    // count as a repeat in the test above, so it is this command that cancels the pending request.
    // Without an argument wimpy only reports.
    char other[] = "wimpy";
    interpret(w.ivan, other, true);
    const std::string again = run_settled(do_password, request);
    EXPECT_EQ(again.rfind("ВНИМАНИЕ!", 0), 0u) << again;
    EXPECT_EQ(account().restore_question.length(), 0u);
}

TEST_F(SettingsCommandsTest, RestoreTextsAreMeasured)
{
    // The longest question accepted and the first one refused.
    const std::string q60(60, 'q'), q61(61, 'q');
    struct Case {
        std::string argument;
        const char* said; // null: the warning
    };
    // Each limit is tried from both sides: answers of 5 and 31 characters are refused, 6 and 30
    // reach the warning. The last row has texts that fit but a wrong password, and gets only the
    // password reply.
    const Case cases[] = {
        {"restore Old1Pass вопрос 12345", "Ответ должен быть не менее 6 и не более 30 символов в длину.\r\n"},
        {"restore Old1Pass вопрос " + std::string(31, 'a'),
         "Ответ должен быть не менее 6 и не более 30 символов в длину.\r\n"},
        {"restore Old1Pass вопрос 123456", nullptr},
        {"restore Old1Pass вопрос " + std::string(30, 'a'), nullptr},
        {"restore Old1Pass " + q60 + " ответик", nullptr},
        {"restore Old1Pass " + q61 + " ответик", "Вопрос должен быть не более 60 символов в длину.\r\n"},
        {"restore Old1Pass вопрос", "Не задан ответ.\r\n"},
        {"restore Wrong1x вопрос 123456", "Неправильный пароль. Ждём 10 секунд.\r\n"},
    };
    for (const Case& c : cases) {
        // Forgets the warning of an earlier row, so that each row is judged as a first request.
        w.ivan->pcdata->confirm = 0;
        const std::string said = run_settled(do_password, c.argument.c_str());
        if (c.said)
            EXPECT_EQ(said, c.said) << c.argument;
        else
            EXPECT_EQ(said.rfind("ВНИМАНИЕ!", 0), 0u) << c.argument << "\n" << said;
    }
    // Rows that fit stop at the warning, so no question may have been stored by any of them.
    EXPECT_EQ(account().restore_question.length(), 0u);
}

TEST_F(SettingsCommandsTest, SetEmailRewardsTheFirstAddressOnly)
{
    const int points = w.ivan->pcdata->quest_points;
    // A missing address gives the syntax line and no reward, which leaves the reward for the next
    // call.
    EXPECT_EQ(run_settled(do_setemail, "Old1Pass"), "Синтаксис: setemail <текущий_пароль> <e-mail>\r\n");
    EXPECT_EQ(run_settled(do_setemail, "Old1Pass a@example.org"),
              "Боги дарят тебе 150 квест-очков!\r\nАдрес электронной почты изменён.\r\n");
    EXPECT_EQ(w.ivan->pcdata->quest_points, points + 150);
    // Replacing an address that is already set works but pays nothing: the total stays at the
    // starting points plus 150.
    EXPECT_EQ(run_settled(do_setemail, "Old1Pass b@example.org"), "Адрес электронной почты изменён.\r\n");
    EXPECT_EQ(w.ivan->pcdata->quest_points, points + 150);
    EXPECT_STREQ(account().email.c_str(), "b@example.org");
    EXPECT_NE(account_file().find("b@example.org"), std::string::npos);
}

// ---------------------------------------------------------------------------
// prompt and battleprompt

TEST_F(SettingsCommandsTest, PromptShowsSetsAndSwitches)
{
    PC_DATA* pc = w.ivan->pcdata;
    pc->prompt = "{R%h{x";
    const std::string long_text(200, 'x');
    // An empty `said` means the reply is not compared, not that the command is silent. `prompt` is
    // what must be stored after the row.
    struct Case {
        const char* name;
        std::string argument;
        std::string said;
        std::string prompt;
    };
    const std::string default_prompt = "{c<{w%h{c/{R%H{chp {w%m{c/{B%M{cmana {w%v{c/{y%V{cmv {w%e{c> {R%B %S{w";
    // The rows run in order on one character, and each "old" line shows what the row before
    // stored. The 200 characters are cut to 150 first and the blank is added after, so 151 are
    // stored.
    const Case cases[] = {
        {"shown with codes doubled, so that they show", "", "Текущий статус (prompt): {R%h{x\r\n", "{R%h{x"},
        {"a new prompt gets a blank", "<%h>", "Старый статус (prompt): {R%h{x\r\nНовый статус (prompt): <%h> \r\n",
         "<%h> "},
        {"no blank after a line break", "<%h>%c", "Старый статус (prompt): <%h> \r\nНовый статус (prompt): <%h>%c\r\n",
         "<%h>%c"},
        {"cut to 150", long_text, "", std::string(150, 'x') + " "},
        {"all", "ALL", "", default_prompt},
        {"все", "все", "", default_prompt},
    };
    for (const Case& c : cases) {
        const std::string said = run(w.ivan, do_prompt, c.argument.c_str());
        if (!c.said.empty())
            EXPECT_EQ(said, c.said) << c.name;
        EXPECT_EQ(std::string(pc->prompt.c_str()), c.prompt) << c.name;
    }

    // The switch words change only the flag in config. Russian and English words both work, and
    // "On" shows that case is ignored.
    EXPECT_EQ(run(w.ivan, do_prompt, "off"), "Ты больше не будешь видеть статус (prompt).\r\n");
    EXPECT_FALSE(pc->config & CONFIG_PROMPT);
    EXPECT_EQ(run(w.ivan, do_prompt, "да"), "Ты теперь будешь видеть статус (prompt).\r\n");
    EXPECT_TRUE(pc->config & CONFIG_PROMPT);
    EXPECT_EQ(run(w.ivan, do_prompt, "нет"), "Ты больше не будешь видеть статус (prompt).\r\n");
    EXPECT_EQ(run(w.ivan, do_prompt, "On"), "Ты теперь будешь видеть статус (prompt).\r\n");
}

TEST_F(SettingsCommandsTest, BattlePromptIsSetAndRemoved)
{
    PC_DATA* pc = w.ivan->pcdata;
    // Starts from no battle prompt, so the first setting reports only the new text. The "old" line
    // appears once there is something to replace.
    pc->battle_prompt = String();
    EXPECT_EQ(run(w.ivan, do_battleprompt, ""), "Текущий бойстатус (battleprompt): нет\r\n");
    EXPECT_EQ(run(w.ivan, do_battleprompt, "{R%h"), "Новый бойстатус (battleprompt): {R%h \r\n")
        << "the codes doubled show";
    EXPECT_EQ(run(w.ivan, do_battleprompt, "%h"),
              "Старый бойстатус (battleprompt): {R%h \r\nНовый бойстатус (battleprompt): %h \r\n");
    EXPECT_EQ(run(w.ivan, do_battleprompt, "убрать"), "Бойстатус (battleprompt) стёрт.\r\n");
    EXPECT_EQ(pc->battle_prompt.length(), 0u);
}

// ---------------------------------------------------------------------------
// description, title, wimpy, scroll

TEST_F(SettingsCommandsTest, DescriptionShownOrNone)
{
    // An empty description is shown as (None) under the same heading.
    w.ivan->description = String();
    EXPECT_EQ(run(w.ivan, do_description, ""), "Твоё описание:\r\n(None).\r\n");
    w.ivan->description = "Высокий.\r\n";
    EXPECT_EQ(run(w.ivan, do_description, ""), "Твоё описание:\r\nВысокий.\r\n");
}

TEST_F(SettingsCommandsTest, TitleRefusesCodesThatReachTheReader)
{
    struct Case {
        const char* argument;
        const char* said;
        const char* title; // null: unchanged
    };
    const Case cases[] = {
        {"", "Сменить титул на что?\r\n", nullptr},
        {"the {*bold", "В титуле применены недопустимые символы.\r\n", nullptr},
        {"{/ slash", "В титуле применены недопустимые символы.\r\n", nullptr},
        {"back {\\", "В титуле применены недопустимые символы.\r\n", nullptr},
        {"{Rthe {Gbrave", "Титул изменён.\r\n", "{Rthe {Gbrave"},
    };
    replace_string(w.ivan->pcdata->title, " the old");
    // Follows the expected title from row to row, so a refused row is checked against the last
    // accepted title.
    std::string title = " the old";
    for (const Case& c : cases) {
        EXPECT_EQ(run(w.ivan, do_title, c.argument), c.said) << c.argument;
        if (c.title)
            title = c.title;
        EXPECT_EQ(std::string(w.ivan->pcdata->title), title) << c.argument;
    }
}

TEST_F(SettingsCommandsTest, WimpyAndScrollTakeTheirRanges)
{
    struct Case {
        DO_FUN command;
        const char* argument;
        const char* said;
    };
    // Known starting values for the rows that only report.
    w.ivan->wimpy = 20;
    w.ivan->pcdata->lines = 20;
    // Order matters, since the reports depend on earlier rows. Lines are stored two fewer than
    // shown: 20 reads as 22 and 100 is kept as 98. Zero is the exception: it is stored as 0 and
    // reported as switched off, not as 2.
    const Case cases[] = {
        {do_wimpy, "", "Ты пытаешься убегать при 20% здоровья.\r\n"},
        {do_wimpy, "-1", "Твоё мужество превосходит мудрость.\r\n"},
        {do_wimpy, "51", "Странное малодушие посетило тебя.\r\n"},
        {do_wimpy, "0", "Ты пытаешься убегать (Wimp) при 0% здоровья.\r\n"},
        {do_wimpy, "50", "Ты пытаешься убегать (Wimp) при 50% здоровья.\r\n"},
        {do_scroll, "", "Количество строк в странице при листании равно 22.\r\n"},
        {do_scroll, "много", "Надо указать число.\r\n"},
        {do_scroll, "5", "Надо указать число строк от 10 до 100 или 0.\r\n"},
        {do_scroll, "101", "Надо указать число строк от 10 до 100 или 0.\r\n"},
        {do_scroll, "100", "Количество строк в странице теперь равно 100.\r\n"},
        {do_scroll, "10", "Количество строк в странице теперь равно 10.\r\n"},
        {do_scroll, "", "Количество строк в странице при листании равно 10.\r\n"},
        {do_scroll, "0", "Листание отключено.\r\n"},
        {do_scroll, "", "Листание сейчас отключено.\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(w.ivan, c.command, c.argument), c.said) << c.argument;
    // The last accepted wimpy is 50, the upper end of its range.
    EXPECT_EQ(w.ivan->wimpy, 50);
    EXPECT_EQ(w.ivan->pcdata->lines, 0);
    // Also shows that a page length can be set again after scrolling was switched off.
    run(w.ivan, do_scroll, "10");
    EXPECT_EQ(w.ivan->pcdata->lines, 8) << "kept as the lines without the two of the pager";
}

// ---------------------------------------------------------------------------
// stopfollow

TEST_F(SettingsCommandsTest, StopfollowSendsFollowersAway)
{
    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* maria = w.maria;
    EXPECT_EQ(run(ivan, do_stopfollow, ""), "От кого ты хочешь избавиться?\r\n");
    EXPECT_EQ(run(ivan, do_stopfollow, "self"), "Хочешь избавиться от себя???\r\n");
    EXPECT_EQ(run(ivan, do_stopfollow, "maria"), "Мария не следует за тобой.\r\n");

    Add_follower(maria, ivan);
    // Drops what Maria was told when she began to follow, so the next check sees only the parting
    // message.
    cap.take(maria);
    EXPECT_EQ(run(ivan, do_stopfollow, "maria"), "Мария более не следует за тобой.\r\n");
    EXPECT_EQ(cap.take(maria), "Ты более не следуешь за Иваном.\r\n");
    EXPECT_EQ(maria->master, nullptr);

    // A follower riding him is thrown off first.
    Add_follower(maria, ivan);
    // Maria is the rider and Ivan the mount. Both ends of the link must be cleared, or one
    // character would keep pointing at the other.
    link_rider(maria, ivan);
    run(ivan, do_stopfollow, "maria");
    EXPECT_EQ(ivan->rider, nullptr);
    EXPECT_EQ(maria->mount, nullptr);
    EXPECT_EQ(maria->master, nullptr);

    // Maria no longer follows by now, yet the reply is about the charm and not about her, so that
    // check comes before the one for following.
    ivan->affected_by |= AFF_CHARM;
    EXPECT_EQ(run(ivan, do_stopfollow, "maria"), "Ты не можешь этого сделать - тобой управляют.\r\n");
    // Widened to 64 bits before it is inverted, so that no flag above the lower 32 bits is lost.
    ivan->affected_by &= ~int64_t(AFF_CHARM);
}

TEST_F(SettingsCommandsTest, StopfollowReleasesCharmedFollowersAndThePet)
{
    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    Add_follower(wolf, ivan);
    // The wolf is put in Ivan's group as well as behind him, as a charmed follower would be.
    wolf->leader = ivan;
    wolf->affected_by |= AFF_CHARM;
    run(ivan, do_stopfollow, "wolf");
    EXPECT_EQ(wolf->master, nullptr);
    EXPECT_FALSE(wolf->affected_by & AFF_CHARM) << "released through unfollow";

    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    Add_follower(horse, ivan);
    horse->leader = ivan;
    // The pet is also held by a pointer in its owner, which must be emptied when the horse is sent
    // away.
    ivan->set_pet(horse);
    run(ivan, do_stopfollow, "horse");
    EXPECT_EQ(ivan->pet, nullptr);

    // Added only now, so that "wolf" above could mean just one mobile. A mobile and a player then
    // follow together, and -all has to release both.
    CHAR_DATA* second = w.add_mobile(w.wolf_proto, w.square);
    Add_follower(second, ivan);
    Add_follower(w.maria, ivan);
    run(ivan, do_stopfollow, "-all");
    EXPECT_EQ(second->master, nullptr);
    EXPECT_EQ(w.maria->master, nullptr);
}

} // namespace
