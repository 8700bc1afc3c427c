// password and setemail: both confirmed by the current password. The
// hashes are made beside the game loop, as at login; the command goes on
// when the answer comes back, with the player looked up again.
#include "settings_commands.h"

#include <cstring>
#include <strings.h>

#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "find.h"
#include "handlers.h"
#include "interp.h"
#include "keywords.h"
#include "login.h"
#include "mem.h"
#include "nanny.h"
#include "password_hashing.h"
#include "strutil.h"
#include "util.h"

namespace {

// The message in the SetEmail case has this number written out in its text, so change both
// together.
constexpr int QUEST_POINTS_FOR_EMAIL = 150;

// The action is chosen while the command is read but carried out in AccountWaiter::go_on, after
// the current password has been confirmed. Even a syntax refusal waits for that, so someone
// without the password learns nothing about the account from the reply.
enum class AccountAction {
    ChangePassword,
    RestoreShow,
    RestoreOff,
    RestoreRefused, // a text is not acceptable; the reason waits for the check
    RestoreWarn,
    RestoreApply,
    SetEmail,
};

// What the command decided before the hashes; no secret is kept here.
class AccountWaiter final : public HashWaiter {
public:
    // Keeps the id instead of the CHAR_DATA pointer, because the character may be gone by the time
    // the hashes are ready.
    AccountWaiter(CHAR_DATA* ch, AccountAction action) : id_(int(ch->id)), pcdata_(ch->pcdata), action_(action) {}

    // Called once, with the finished request. The object deletes itself at the end whether or not
    // the player was found, so it must be made with new and not touched by anyone after this call.
    void hashed(const HashRequest& answer) override
    {
        CHAR_DATA* ch = lookup_online_player_by_id(id_);
        // A player who left (or came back as another record) gets nothing.
        if (ch && ch->pcdata == pcdata_)
            go_on(ch, answer);
        delete this;
    }

    // Set by the caller before submit. True lets go_on accept the password without asking the
    // request for the result of job 0.
    bool known_match = false;
    String text;  // the question, the address, or the refusal
    // Matters to ChangePassword and RestoreApply, the two actions that have a new hash made. Job 0
    // is the check of the current password.
    int job = 1; // the made hash's job

private:
    void go_on(CHAR_DATA* ch, const HashRequest& answer);

    const int id_;
    // Compared with the pcdata of the player found by id and never dereferenced, since the record
    // it pointed to may have been freed.
    const PC_DATA* const pcdata_;
    const AccountAction action_;
};

// A stored question is the sign that restoring is switched on; there is no separate flag to read.
void restore_state(CHAR_DATA* ch, const LOGIN_DATA& account)
{
    if (account.restore_question.length()) {
        write_to_char("Режим автоматического восстановления пароля: {Wвключён{x.\r\n", ch);
        print_to_char(ch, "Вопрос: {W%s{x\r\n", account.restore_question.c_str());
    } else {
        write_to_char("Режим автоматического восстановления пароля: {Wвыключен{x.\r\n", ch);
    }
}

// The password test stands before the switch, so no action can be reached without it. Cases that
// alter the account save it before returning, and their failure paths return with nothing changed.
void AccountWaiter::go_on(CHAR_DATA* ch, const HashRequest& answer)
{
    if (!known_match && !answer.matched(0)) {
        // restore_settings set this mark before the password was known to be right. Without taking
        // it back, the next attempt would skip the warning and go straight to RestoreApply.
        if (action_ == AccountAction::RestoreWarn)
            ch->pcdata->confirm &= ~CONFIRM_PASSWORD_QUESTION;
        refuse_current_password(ch);
        return;
    }
    LOGIN_DATA& account = ch->pcdata->login;
    switch (action_) {
    case AccountAction::ChangePassword:
        // An empty result means the hash could not be made. Storing it would wipe out the old
        // password, so the account is left as it was.
        if (!answer.made(job)[0]) {
            write_to_char("Пароль не изменён: попробуй ещё раз.\r\n", ch);
            return;
        }
        account.password = answer.made(job);
        account.save();
        write_to_char("Пароль изменён.\r\n", ch);
        return;
    case AccountAction::RestoreShow:
        restore_state(ch, account);
        return;
    case AccountAction::RestoreRefused:
        write_to_char(text.c_str(), ch);
        return;
    case AccountAction::RestoreWarn:
        write_to_char("{CВНИМАНИЕ!{w Вы собираетесь совершить действие, которое может\r\n"
                      "открыть доступ к Вашему персонажу другим лицам. Проверьте ещё раз\r\n"
                      "введённые параметры. Прочтите '{Ghelp password{w', если ещё не читали.\r\n"
                      "В случае чего, никакие претензии и жалобы приниматься не будут. \r\n\r\n"
                      "Наберите команду повторно, если вы согласны с этими условиями.\r\n"
                      "Наберите любую команду, кроме PASSWORD, для отмены действия.\r\n",
                      ch);
        return;
    case AccountAction::RestoreOff:
        account.set_restore_info("", "");
        account.save();
        wait_at_least(ch, RESTORE_SETTINGS_WAIT);
        write_to_char("Режим автоматического восстановления пароля выключен.\r\n", ch);
        return;
    case AccountAction::RestoreApply:
        // On failure the function returns before save, and the player is told to try again. The
        // question shown below is the stored form, with its question mark added.
        if (!account.set_restore_hash(text.c_str(), answer.made(job))) {
            write_to_char("Режим автоматического восстановления пароля не изменён: попробуй ещё раз.\r\n", ch);
            return;
        }
        account.save();
        wait_at_least(ch, RESTORE_SETTINGS_WAIT);
        write_to_char("Включён режим автоматического восстановления пароля со следующими параметрами:\r\n", ch);
        print_to_char(ch, "Вопрос: {W%s{x\r\n", text.c_str());
        return;
    case AccountAction::SetEmail:
        // A missing address is reported here and not in do_setemail, so the syntax line too comes
        // after the password check.
        if (!text.length()) {
            write_to_char("Синтаксис: setemail <текущий_пароль> <e-mail>\r\n", ch);
            return;
        }
        // The gift depends on there being no address yet, so this test must precede set_email.
        // Replacing an existing address earns nothing.
        if (!account.email.length()) {
            write_to_char("Боги дарят тебе 150 квест-очков!\r\n", ch);
            ch->pcdata->quest_points += QUEST_POINTS_FOR_EMAIL;
        }
        account.set_email(text.c_str());
        account.save();
        write_to_char("Адрес электронной почты изменён.\r\n", ch);
        return;
    }
}

// The request goes beside the loop; one whose answer is known at once
// (no hash to make) is answered now.
void submit(HashRequest* request, AccountWaiter* waiter)
{
    // Takes over both objects, and callers must not use either pointer afterwards. On the
    // immediate path the request is run first, because hashed reads its results; the waiter then
    // deletes itself and the request is deleted here. Otherwise both are handed to
    // hash_beside_loop.
    if (!request->needs_hashing()) {
        request->run();
        waiter->hashed(*request);
        delete request;
        return;
    }
    hash_beside_loop(request, waiter);
}

const char* const PASSWORD_SYNTAX =
    "Синтаксис: password change <текущий пароль> <новый пароль>.\r\n"
    "           password restore <текущий пароль> <вопрос> <ответ>.\r\n"
    "           password restore <текущий пароль> off.\r\n"
    "или\r\n"
    "           пароль сменить <текущий пароль> <новый пароль>.\r\n"
    "           пароль восстановление <текущий пароль> <вопрос> <ответ>.\r\n"
    "           пароль восстановление <текущий пароль> откл.\r\n";

// Queues two jobs in one request: the check of the current password, then the hash of the new one.
// The new hash is therefore made even if the old password proves wrong, and go_on simply does not
// store it.
void change_password(CHAR_DATA* ch, char* argument)
{
    auto* request = new HashRequest;
    bool known_match = false;
    // A null answer means the player has already been told why, so only the request is left to
    // clean up.
    char* rest = check_current_password(ch, argument, *request, known_match);
    if (!rest) {
        delete request;
        return;
    }
    char word[256];
    split_first_word(rest, word);
    // A new password the rules refuse costs no hash.
    if (!check_new_password(ch->desc, word)) {
        explicit_bzero(word, sizeof word);
        delete request;
        return;
    }
    auto* waiter = new AccountWaiter(ch, AccountAction::ChangePassword);
    waiter->known_match = known_match;
    // Read before make adds its job, so the count is the index that job is about to get: with the
    // check queued as job 0, this gives 1.
    waiter->job = int(request->jobs());
    request->make(word);
    // The plain text is wiped as soon as the request has been given it; the refusal path above
    // wipes it as well.
    explicit_bzero(word, sizeof word);
    submit(request, waiter);
}

// Works out the action and its text first and leaves every reply to go_on. Turning restoring on
// takes two rounds: the first sets CONFIRM_PASSWORD_QUESTION and warns, the second finds the mark
// and applies the settings.
void restore_settings(CHAR_DATA* ch, char* argument)
{
    auto* request = new HashRequest;
    bool known_match = false;
    char* rest = check_current_password(ch, argument, *request, known_match);
    if (!rest) {
        delete request;
        return;
    }
    char question[1024];
    char answer[1024];
    rest = split_first_word(rest, question);
    split_first_word(rest, answer);
    strip_blanks(answer);

    // Refusal is the starting value, so the branches below that set nothing but a text are the
    // refusals, and that text is the reason shown.
    AccountAction action = AccountAction::RestoreRefused;
    String text;
    // The order matters: the word for switching off must be recognised before the tests on the
    // question and answer, since it comes without an answer.
    if (!question[0]) {
        action = AccountAction::RestoreShow;
    } else if (keyword_matches(ch, word_after_dash(question), "-off|-откл")) {
        action = AccountAction::RestoreOff;
    } else if (strlen(question) > size_t(RESTORE_QUESTION_MAX)) {
        // The limits are written out in these messages, so they must follow RESTORE_QUESTION_MAX,
        // RESTORE_ANSWER_MIN and RESTORE_ANSWER_MAX when those change.
        text = "Вопрос должен быть не более 60 символов в длину.\r\n";
    } else if (!answer[0]) {
        text = "Не задан ответ.\r\n";
    } else if (strlen(answer) < size_t(RESTORE_ANSWER_MIN) || strlen(answer) > size_t(RESTORE_ANSWER_MAX)) {
        text = "Ответ должен быть не менее 6 и не более 30 символов в длину.\r\n";
    } else if (ch->pcdata->confirm & CONFIRM_PASSWORD_QUESTION) {
        // Typed again after the warning.
        ch->pcdata->confirm &= ~CONFIRM_PASSWORD_QUESTION;
        // The mark records that a warning was given, not what was typed then, so the question and
        // answer of this second command are the ones stored.
        action = AccountAction::RestoreApply;
        text = question;
        // The question is known not to be empty here, so the index is valid. The length was tested
        // before the mark is added, so a question of 60 can be kept as 61.
        if (question[strlen(question) - 1] != '?')
            text += "?";
    } else {
        // Any other command before the repetition takes the mark away.
        ch->pcdata->confirm |= CONFIRM_PASSWORD_QUESTION;
        action = AccountAction::RestoreWarn;
    }

    auto* waiter = new AccountWaiter(ch, action);
    waiter->known_match = known_match;
    waiter->text = text;
    if (action == AccountAction::RestoreApply) {
        waiter->job = int(request->jobs());
        // The hash is made of the lower-case answer, so anything later compared with it must be
        // lowered in the same way.
        lower_string(answer);
        request->make(answer);
    }
    // Reached on every branch, including those where the answer was refused or not needed.
    explicit_bzero(answer, sizeof answer);
    submit(request, waiter);
}

} // namespace

// Both branches queue exactly one check, so the password is job 0 and the next job is 1 whichever
// way the word was read.
char* check_current_password(CHAR_DATA* ch, char* argument, HashRequest& request, bool& known_match)
{
    known_match = false;
    char word[256];
    char* rest = split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Не задан текущий пароль.\r\n", ch);
        return nullptr;
    }
    const String& stored = ch->pcdata->login.password;
    if (!strcmp(word, "null")) {
        // Stands for an empty password, and for nothing else.
        known_match = stored.length() == 0;
        request.check("", "");
    } else {
        request.check(word, stored.c_str());
    }
    // The request has taken what it needs by now, so the typed password is cleared from the stack.
    explicit_bzero(word, sizeof word);
    // Null is reserved for "no password typed", so a missing rest is returned as an empty text.
    // The buffer is static because it outlives the call, and not const because callers pass it on
    // as a char*.
    static char nothing[1] = "";
    return rest ? rest : nothing;
}

// The ten seconds in the message stand for WRONG_PASSWORD_WAIT, so the text must change along with
// the constant.
void refuse_current_password(CHAR_DATA* ch)
{
    wait_at_least(ch, WRONG_PASSWORD_WAIT);
    write_to_char("Неправильный пароль. Ждём 10 секунд.\r\n", ch);
}

// Takes off the subcommand word and passes on the remainder, which must begin with the current
// password. An unknown or missing subcommand gets the syntax.
bool do_password(CHAR_DATA* ch, char* argument)
{
    if (ch->is_npc() || !ch->pcdata)
        return false;
    char word[256];
    char* rest = split_first_word(argument, word);
    if (keyword_matches(ch, word, "change|сменить"))
        change_password(ch, rest);
    else if (keyword_matches(ch, word, "restore|восстановление"))
        restore_settings(ch, rest);
    else
        write_to_char(PASSWORD_SYNTAX, ch);
    return false;
}

// No new hash is needed, so the request holds just the password check and the waiter's job number
// goes unused.
bool do_setemail(CHAR_DATA* ch, char* argument)
{
    if (ch->is_npc() || !ch->pcdata)
        return false;
    auto* request = new HashRequest;
    bool known_match = false;
    char* rest = check_current_password(ch, argument, *request, known_match);
    if (!rest) {
        delete request;
        return false;
    }
    char address[256];
    split_first_word(rest, address);
    auto* waiter = new AccountWaiter(ch, AccountAction::SetEmail);
    waiter->known_match = known_match;
    // The address is copied into the waiter, because the local buffer is gone by the time a
    // delayed answer arrives.
    waiter->text = address;
    submit(request, waiter);
    return false;
}
