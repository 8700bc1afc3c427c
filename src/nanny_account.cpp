// Login states of accounts: whether a new player already has characters,
// the password of an existing character and its restoring, registering old
// characters without an account, and the two questions the entry checks ask
// when the account is already playing or was played from elsewhere.
#include "nanny.h"

#include <cstring>

#include "arguments.h"
#include "comm.h"
#include "help.h"
#include "keywords.h"
#include "login.h"
#include "login_guard.h"
#include "mem.h"
#include "paths.h"
#include "save.h"
#include "stats.h"
#include "util.h"
#include "wiznet.h"

namespace {

// Any line beginning with "-" counts as going back, so "-" and "-abc" act alike. Prompts for
// names, menu choices and yes/no answers use this; the prompts for secrets use secret_is_command
// instead.
bool going_back(const NannyObj& n)
{
    return n.line[0] == '-';
}

// At a password or restore prompt only the bare "-" (or "?") is a command:
// a password may begin with either sign and must still be typed in.
bool secret_is_command(const NannyObj& n, char command)
{
    // The second character must end the line: "-" alone is the command, while "-Abc12" goes on to
    // be checked as a secret.
    return n.line[0] == command && n.line[1] == '\0';
}

// The typed-in form of the address is text; ip_allowed takes the number parsed here.
uint32_t connection_address(const NannyObj& n)
{
    return parse_ip_address(n.connection->ip);
}

// An unset path becomes an empty string, so callers always get a string and never null.
const char* player_directory()
{
    return mud.path[PATH_PLAYER_DIR] ? mud.path[PATH_PLAYER_DIR] : "";
}

// Both id and name are passed because an id alone may be shared by two accounts; see
// find_playing_account_char, which may also change ids while it searches.
CHAR_DATA* playing_char_of(const LOGIN_DATA& account)
{
    return find_playing_account_char(account.id, account.name.c_str());
}

// The order here fixes the numbers shown and typed: option 1 is element 0 and option 5 is element
// 4. The count below follows the array, so a new entry widens the prompt and the range check by
// itself.
constexpr const char* STAT_OPTIONS[] = {
    "От друзей/знакомых",
    "Из рекламы",
    "Из обсуждений на форумах, посвящённых MUD-ам",
    "Я раньше тут играл(а)",
    "Другое",
};
constexpr int STAT_OPTION_COUNT = int(sizeof STAT_OPTIONS / sizeof STAT_OPTIONS[0]);

const char WRONG_PASSWORD[] = "Неправильный пароль.\r\n";
const char SAME_CHARACTER[] = "Вы ввели имя того же самого персонажа. Он ещё не зарегистрирован.\r\n\r\n";
const char WRONG_INPUT[] = "Неправильный ввод.\r\n";
// Said when the player file was cut short or held a line the reader could
// not take: what follows the damage is missing until an immortal restores
// it from the copy kept beside the file.
const char RESTORED_FROM_DAMAGED_FILE[] =
    "Файл вашего персонажа оказался повреждён: персонаж восстановлен из той части,\r\n"
    "которую удалось прочитать. Копия повреждённого файла сохранена; если чего-то\r\n"
    "не хватает, напишите об этом Бессмертным.\r\n";

// An old character registered on its own: its account is made from it and
// both are saved.
bool register_alone(CHAR_DATA* ch)
{
    // The save runs only when the account could be made. Either failure gives false, and both
    // callers then close the connection instead of letting the character in half registered.
    return ch->pcdata->login.create_for(ch) && save_character(ch);
}

// Common end for both ways a code can fail: when the clear text cannot be generated and when its
// hash comes back empty. There is no second try on the same connection.
void refuse_restore_code(NannyObj& n)
{
    n.write_raw("Не удалось создать код восстановления. Попробуйте позже.\r\n");
    close_descriptor(n.connection);
}

} // namespace

// Where the password states go on once their hashes are answered.
static void after_main_char_password(NannyObj& n, const HashRequest& answer);
static void after_old_password(NannyObj& n, const HashRequest& answer);
static void after_restore_answer(NannyObj& n, const HashRequest& answer);
static void after_restore_code(NannyObj& n, const HashRequest& answer);
static void after_old_main_char_password(NannyObj& n, const HashRequest& answer);

// ---------------------------------------------------------------------------
// A new player: does he have characters already?

void NannyObj::NANNY_GET_MULTIS::enter(NannyObj& n)
{
    // Only the prompt differs. The handler accepts the Russian and the English words whatever was
    // shown.
    if (n.transliterating())
        n.write_raw("У вас уже есть персонаж или персонажи в нашем Мире? (Yes/No): ");
    else
        n.write_raw("У вас уже есть персонаж или персонажи в нашем Мире? (Да/Нет/Yes/No): ");
}

// No character is given to the keyword matching at this point. An answer that is neither yes nor
// no sets the same state again, which runs enter and so repeats the question.
void NannyObj::NANNY_GET_MULTIS::handle(NannyObj& n)
{
    if (going_back(n))
        n.set_state(&n.GET_NAME);
    else if (keyword_matches(nullptr, n.line, "да|yes"))
        n.set_state(&n.GET_MAIN_CHAR_NAME);
    else if (keyword_matches(nullptr, n.line, "нет|no"))
        n.set_state(&n.GET_STAT);
    else
        n.set_state(this);
}

void NannyObj::NANNY_GET_MAIN_CHAR_NAME::enter(NannyObj& n)
{
    n.write("Введите имя одного из Ваших прежних персонажей: ");
}

// Finds the existing account and puts it on a fresh, nameless character, so that the next state
// can check the password through n.account(). All refusals come before the new character is made.
// An unknown name only repeats the prompt; a refused address closes the connection.
void NannyObj::NANNY_GET_MAIN_CHAR_NAME::handle(NannyObj& n)
{
    if (going_back(n)) {
        n.set_state(&n.GET_MULTIS);
        return;
    }
    LOGIN_DATA other;
    if (!load_account_by_name(other, n.connection, n.line)) {
        n.set_state(this);
        return;
    }
    // No registered characters means there is no account to join yet: that character must first
    // log in by itself, where after_old_password offers registration. Hence the return to the name
    // prompt.
    if (other.count_multis() == 0) {
        n.write("Сначала войдите в игру тем персонажем: он ещё не зарегистрирован.\r\n\r\n");
        n.drop_character();
        n.set_state(&n.GET_NAME);
        return;
    }
    if (!other.ip_allowed(connection_address(n))) {
        other.report_refusal(n.connection, "IP security RANGE defence at NANNY_GET_MAIN_CHAR_NAME");
        n.write_raw("Сработала защита: сервер запретил вход данным персонажем с данного адреса.\r\n");
        close_descriptor(n.connection);
        return;
    }
    // The connection's previous character goes before the new one is created for the same
    // connection.
    n.drop_character();
    CHAR_DATA* ch = create_player_char("", n.connection);
    if (!ch) {
        close_descriptor(n.connection);
        return;
    }
    // The loaded account is a local of this handler, so it must be handed to the character before
    // returning; the password state reads it from there.
    other.hand_over(ch);
    n.set_state(&n.GET_MAIN_CHAR_PASSWORD);
}

void NannyObj::NANNY_GET_MAIN_CHAR_PASSWORD::enter(NannyObj& n)
{
    n.write("Введите пароль прежнего персонажа: ");
    n.hide_typing();
}

// Going back drops the character too, since it already carries the account named at the previous
// prompt. Otherwise the typed line is checked against that account's hash, and
// after_main_char_password continues with the result.
void NannyObj::NANNY_GET_MAIN_CHAR_PASSWORD::handle(NannyObj& n)
{
    if (secret_is_command(n, '-')) {
        n.drop_character();
        n.set_state(&n.GET_MAIN_CHAR_NAME);
        return;
    }
    LOGIN_DATA* account = n.account();
    auto* request = new HashRequest;
    // With no account the check is made against an empty string; the outcome does not matter,
    // because the callback refuses a null account before it looks at the match.
    request->check(n.line, account ? account->password.c_str() : "");
    n.await_hash(request, after_main_char_password);
}

// Logged with the name and the address, never the text typed; the address
// is counted against guessing.
static void note_wrong(NannyObj& n, const char* what, const char* name)
{
    // A missing address is logged and counted as an empty string, and a null or empty name is
    // logged as "(unknown)", so callers may pass what they have without testing it.
    const char* address = n.connection->ip ? n.connection->ip : "";
    log("Wrong %s for %s from %s.", what, name && name[0] ? name : "(unknown)", address);
    note_wrong_secret(address);
}

// Runs once the hash is answered, so the account is fetched again instead of being carried over
// from the handler. A single wrong password ends the connection.
static void after_main_char_password(NannyObj& n, const HashRequest& answer)
{
    LOGIN_DATA* account = n.account();
    if (!account || !answer.matched(0)) {
        note_wrong(n, "password", account ? account->name.c_str() : nullptr);
        n.write_raw(WRONG_PASSWORD);
        close_descriptor(n.connection);
        return;
    }
    // Asked only after the password matched, so a wrong guess is not told whether the account is
    // playing. The character is dropped because it already belongs to that account, and the
    // dialogue restarts at the name.
    if (playing_char_of(*account)) {
        n.write_raw("Один из Ваших персонажей уже играет. Сначала выйдите им из игры.\r\n\r\n");
        n.drop_character();
        n.set_state(&n.GET_NAME);
        return;
    }
    // The new character joins this account and shares its password.
    n.set_state(&n.GET_ENG_NAME);
}

void NannyObj::NANNY_GET_STAT::enter(NannyObj& n)
{
    String text = "{g";
    text += String(80, '_');
    text += "{x\r\nОткуда Вы узнали про наш мир?\r\n";
    for (int i = 0; i < STAT_OPTION_COUNT; ++i)
        text.appendf(" %d. %s\r\n", i + 1, STAT_OPTIONS[i]);
    text.appendf("{w___________{x\r\nВведите номер (1..%d) >> ", STAT_OPTION_COUNT);
    n.write(text.c_str());
}

void NannyObj::NANNY_GET_STAT::handle(NannyObj& n)
{
    if (going_back(n)) {
        n.set_state(&n.GET_MULTIS);
        return;
    }
    int answer = 0;
    read_leading_number(n.line, &answer, nullptr);
    // This range check guards the array access below: with five options, 5 reads element 4, while
    // 0 and 6 are refused and the list is shown again.
    if (answer < 1 || answer > STAT_OPTION_COUNT) {
        n.write_raw("Некорректный выбор.\r\n");
        n.set_state(this);
        return;
    }
    // The answer is only written to the log; nothing is stored on a character, and none of the
    // choices changes what follows.
    log("The answer is %d, %s", answer, STAT_OPTIONS[answer - 1]);
    help_to_descriptor(n.connection, "name selected", false);
    n.set_state(&n.GET_ENG_NAME);
}

// ---------------------------------------------------------------------------
// The password of an existing character

void NannyObj::NANNY_GET_OLD_PASSWORD::enter(NannyObj& n)
{
    n.write("Введите пароль (если Вы его забыли, введите '?'): ");
    n.hide_typing();
}

// Sends the typed line to be compared with the account's password and, if one was issued, its
// restore code. "?" leads to the control question and "-" back to the name, dropping the
// character. The verdict is drawn in after_old_password.
void NannyObj::NANNY_GET_OLD_PASSWORD::handle(NannyObj& n)
{
    if (secret_is_command(n, '-')) {
        n.drop_character();
        n.set_state(&n.GET_NAME);
        return;
    }
    if (secret_is_command(n, '?')) {
        n.set_state(&n.RESTORE_PASSWORD);
        return;
    }
    LOGIN_DATA* account = n.account();
    if (!account) {
        close_descriptor(n.connection);
        return;
    }
    auto* request = new HashRequest;
    // An empty line is never a password, whatever the account holds; it
    // is only checked against an account saved with the hash of an empty
    // text.
    request->context = n.line[0] != '\0';
    // The order of the checks gives their index in the answer: 0 is the password, 1 the restore
    // code. after_old_password relies on it. With a match on the password the code need not be
    // hashed, hence stop_at_match.
    if (request->context) {
        request->check(n.line, account->password.c_str());
        if (account->restore_code.length() > 0)
            request->check(n.line, account->restore_code.c_str());
        request->stop_at_match = true;
    } else {
        request->check("", account->password.c_str());
    }
    n.await_hash(request, after_old_password);
}

// Takes the verdict on the typed line, then loads the character fully and decides where it goes:
// to the entry checks, to registration, or out. The order matters: nothing is loaded from the
// player file until the secret has been accepted.
static void after_old_password(NannyObj& n, const HashRequest& answer)
{
    CHAR_DATA* ch = n.character();
    LOGIN_DATA* account = n.account();
    if (!account) {
        close_descriptor(n.connection);
        return;
    }
    // The context set by the handler says whether anything was typed. It keeps an empty line from
    // being accepted even when it matches the hash of an empty text.
    const bool typed = answer.context != 0;
    // Remembered before the code is cleared below, since the log line for a wrong secret still
    // needs to know whether a code was in play.
    const bool had_code = account->restore_code.length() > 0;
    const bool accepted = typed && (answer.matched(0) || answer.matched(1));
    // The code is spent by any answer that gets here, also by the right password or an empty line,
    // and the account is saved at once so that the spent code does not come back with the next
    // load.
    if (had_code) {
        // One attempt per code: a mistyped code means asking for a new one.
        account->restore_code.clear();
        account->save();
    }
    if (!accepted) {
        // An account saved with the hash of an empty text (as older
        // versions stored an empty password) has no password either.
        if (account->password.length() == 0 || (!typed && answer.matched(0))) {
            // Without a password the only way in is the control question, which yields a one-time
            // code. An account without a stored answer cannot use it either, so the player is sent
            // to the immortals and disconnected.
            if (account->restore_answer.length() > 0) {
                n.write_raw("У этого персонажа нет пароля. Ответьте на контрольный вопрос, чтобы получить\r\n"
                            "код для входа в игру.\r\n");
                n.set_state(&n.RESTORE_PASSWORD);
            } else {
                n.write_raw("У этого персонажа нет пароля. Попросите Бессмертных задать его командой setpass.\r\n");
                close_descriptor(n.connection);
            }
            return;
        }
        // An empty line at an account that does have a password also ends here and counts as a
        // wrong attempt.
        note_wrong(n, had_code ? "password or restore code" : "password", ch ? ch->name : nullptr);
        n.write_raw(WRONG_PASSWORD);
        close_descriptor(n.connection);
        return;
    }

    // Objects come with the character only when it is going to enter the
    // game rather than take over a character of its account that plays.
    const bool someone_playing = playing_char_of(*account) != nullptr;
    // The last argument asks for the objects: it is false when a character of this account already
    // plays. Results are read below as 0 for no such character, 3 for success, and anything else
    // as damage that stops the login.
    const int loaded = load_char_obj(ch, LOAD_NORMAL, player_directory(), !someone_playing);
    if (loaded == 0) {
        n.write_raw("Нет такого персонажа.\r\n");
        n.drop_character();
        n.set_state(&n.GET_NAME);
        return;
    }
    if (loaded != 3) {
        // Expanded, not raw: the text holds colour codes.
        write_to_desc("Обнаружены повреждения в файле сохранения персонажа.\r\n"
                      "Во избежание дальнейшей порчи процесс загрузки прерван.\r\n"
                      "Для восстановления персонажа создайте нового и напишите\r\n"
                      "ноту {DБессмертным{w от его имени (указав в ноте также имя\r\n"
                      "пострадавшего персонажа).\r\n",
                      n.connection);
        close_descriptor(n.connection);
        return;
    }
    // A load can succeed and still have set this flag. The player is told about the loss, but the
    // login continues with what was read.
    if (player_file_damaged)
        n.write_raw(RESTORED_FROM_DAMAGED_FILE);

    // A character counted in an account is already registered and goes straight to the entry
    // checks. The rest of the function deals only with unregistered ones.
    if (ch->pcdata->login.count_multis() > 0) {
        n.enter_checks();
        return;
    }
    // A character older than accounts, never registered.
    if (ch->level >= LEVEL_IMMORTAL) {
        // Immortals are registered on their own without being asked; everybody else chooses in
        // OLD_MULTIS.
        if (register_alone(ch))
            n.enter_checks();
        else
            close_descriptor(n.connection);
        return;
    }
    n.write_raw("Уважаемый игрок! В нашем Мире произошло важное изменение в правилах.\r\n"
                "Оно касается только тех, кто имеет несколько персонажей или играет чужими\r\n"
                "персонажами. Если к вам это не относится, то можете дальше не читать,\r\n"
                "а сразу ответить, введя '1'.\r\n"
                "\r\n"
                "Остальным крайне желательно перечитать help rules и help multis.\r\n"
                "Ранее созданные персонажи подлежат обязательной регистрации.\r\n"
                "\r\n");
    n.set_state(&n.OLD_MULTIS);
}

void NannyObj::NANNY_RESTORE_PASSWORD::enter(NannyObj& n)
{
    help_to_descriptor(n.connection, "__get_old_password", false);
    n.write_raw("\r\n");
    LOGIN_DATA* account = n.account();
    // The question is shown only if the account has one; the prompt for an answer appears in
    // either case.
    if (account && account->restore_question.length() > 0) {
        n.write_raw("Контрольный вопрос: ");
        n.write_raw(account->restore_question.c_str());
        n.write_raw("\r\n");
    }
    n.write_raw("Ваш ответ: ");
    n.hide_typing();
}

// The answer is compared as a hash like a password. Restoring takes two hashes in turn:
// after_restore_answer checks the answer and asks for the hash of a new code, and
// after_restore_code stores that hash and shows the code.
void NannyObj::NANNY_RESTORE_PASSWORD::handle(NannyObj& n)
{
    if (secret_is_command(n, '-')) {
        n.set_state(&n.GET_OLD_PASSWORD);
        return;
    }
    LOGIN_DATA* account = n.account();
    auto* request = new HashRequest;
    request->check(n.line, account ? account->restore_answer.c_str() : "", true);
    n.await_hash(request, after_restore_answer);
}

static void after_restore_answer(NannyObj& n, const HashRequest& answer)
{
    LOGIN_DATA* account = n.account();
    if (!account || !answer.matched(0)) {
        note_wrong(n, "restore answer", n.character() ? n.character()->name : nullptr);
        n.write_raw("Неправильный ответ.\r\n");
        close_descriptor(n.connection);
        return;
    }
    // The clear text is kept in the machine, not in a local, because it must survive until
    // after_restore_code shows it, which may be on a later pass.
    if (!make_restore_code(n.restore_shown)) {
        account->restore_code.clear();
        refuse_restore_code(n);
        return;
    }
    auto* request = new HashRequest;
    request->make(n.restore_shown);
    n.await_hash(request, after_restore_code);
}

// Stores the hash of the code in the account and shows the clear text once. Back at the password
// prompt, the handler then adds this hash as its second check, so the code can be typed in place
// of the password.
static void after_restore_code(NannyObj& n, const HashRequest& answer)
{
    LOGIN_DATA* account = n.account();
    if (!account) {
        close_descriptor(n.connection);
        return;
    }
    account->restore_code = answer.made(0);
    // An empty result means that no hash was made. It must be refused, because an empty
    // restore_code is how the password states recognise that no code exists.
    if (account->restore_code.length() == 0) {
        refuse_restore_code(n);
        return;
    }
    // Saved before the code is shown, since the player may disconnect and come back with it on a
    // new connection.
    account->save();
    n.write_raw("Ответ принят. Код для восстановления пароля: ");
    n.write_raw(n.restore_shown);
    n.write_raw("\r\n");
    n.write_raw("Вы можете войти в игру, введя этот код вместо пароля.\r\n"
                "ВНИМАНИЕ! В случае ошибки при вводе кода, всю операцию придётся повторить заново.\r\n"
                "\r\n");
    // Wiped only after it has been written out. explicit_bzero is used because the compiler may
    // not drop it as a dead store, as it could with memset.
    explicit_bzero(n.restore_shown, sizeof n.restore_shown);
    n.set_state(&n.GET_OLD_PASSWORD);
}

// ---------------------------------------------------------------------------
// Registering an old character

void NannyObj::NANNY_OLD_MULTIS::enter(NannyObj& n)
{
    n.write_raw("Для регистрации выберите ответ:\r\n"
                "1. Я хочу зарегистрировать своего единственного персонажа.\r\n"
                "2. Я хочу зарегистрировать первого из своих персонажей.\r\n"
                "3. Я хочу зарегистрировать ещё одного своего персонажа (второго и т.д.)\r\n"
                "4. Я зарегистрирую этого персонажа позднее.\r\n"
                "?. Прочитать help multis.\r\n"
                "Примечание: порядок регистрации Ваших персонажей ни на что не влияет.\r\n"
                "Введите ответ (1/2/3/4/?): ");
}

void NannyObj::NANNY_OLD_MULTIS::handle(NannyObj& n)
{
    // This menu has no earlier prompt to return to: by now the character is loaded, so "-" ends
    // the connection, as answer 4 does.
    if (going_back(n)) {
        close_descriptor(n.connection);
        return;
    }
    // True means that help was shown and the prompt already repeated, so the handler must stop
    // here.
    if (n.show_help("multis"))
        return;
    const char* answer = n.line;
    // Answers 1 and 2 do the same thing: the first of several characters gets its own account just
    // as a single one does, and later ones join it through answer 3. The comparison is exact, so
    // "12" is an unknown answer.
    if (!strcmp(answer, "1") || !strcmp(answer, "2")) {
        if (register_alone(n.character()))
            n.enter_checks();
        else
            close_descriptor(n.connection);
    } else if (!strcmp(answer, "3")) {
        n.set_state(&n.OLD_MAIN_CHAR_NAME);
    } else if (!strcmp(answer, "4")) {
        n.write_raw("Регистрация отменена.\r\n");
        close_descriptor(n.connection);
    } else {
        n.write_raw("Нет такого варианта ответа!\r\n\r\n");
        n.set_state(this);
    }
}

void NannyObj::NANNY_OLD_MAIN_CHAR_NAME::enter(NannyObj& n)
{
    n.write("Введите имя любого Вашего зарегистрированного персонажа: ");
}

// Only remembers the typed name on the character; whether such an account exists is found out in
// the password state, after the password has been typed.
void NannyObj::NANNY_OLD_MAIN_CHAR_NAME::handle(NannyObj& n)
{
    CHAR_DATA* ch = n.character();
    if (going_back(n)) {
        ch->pcdata->main_char_name.clear();
        n.set_state(&n.OLD_MULTIS);
        return;
    }
    // text_differs is false for equal names: a character cannot be joined to itself.
    if (!text_differs(n.line, ch->name)) {
        n.write_raw(SAME_CHARACTER);
        n.set_state(this);
        return;
    }
    ch->pcdata->main_char_name = n.line;
    n.set_state(&n.OLD_MAIN_CHAR_PASSWORD);
}

void NannyObj::NANNY_OLD_MAIN_CHAR_PASSWORD::enter(NannyObj& n)
{
    n.write("Введите пароль для зарегистрированного персонажа: ");
    n.hide_typing();
}

// Loads the account named at the previous prompt and runs every refusal that needs no hash, then
// has the typed password checked. The player therefore learns only here that the name was wrong,
// and in that case the connection closes.
void NannyObj::NANNY_OLD_MAIN_CHAR_PASSWORD::handle(NannyObj& n)
{
    if (secret_is_command(n, '-')) {
        n.set_state(&n.OLD_MAIN_CHAR_NAME);
        return;
    }
    CHAR_DATA* ch = n.character();
    // Owned by the machine and not by this handler, because after_old_main_char_password needs the
    // loaded account when the hash is answered.
    n.joining = std::make_unique<LOGIN_DATA>();
    LOGIN_DATA& registered = *n.joining;
    // Copied first, as the field is cleared before the lookup; no path out of this handler leaves
    // the name on the character. Returning to the name prompt sets it anew.
    const String main_name = ch->pcdata->main_char_name;
    ch->pcdata->main_char_name.clear();
    if (!load_account_by_name(registered, n.connection, main_name.c_str())) {
        close_descriptor(n.connection);
        return;
    }
    // Compared again, now with the account's own name and not the typed one: a different name may
    // still lead to an account named after this very character.
    if (!text_differs(registered.name.c_str(), ch->name)) {
        n.write_raw(SAME_CHARACTER);
        n.set_state(&n.OLD_MAIN_CHAR_NAME);
        return;
    }
    if (!registered.ip_allowed(connection_address(n))) {
        registered.report_refusal(n.connection, "IP security RANGE defence at NANNY_OLD_MAIN_CHAR_PASSWORD");
        n.write_raw("Сработала защита: сервер не пускает указанного персонажем с данного адреса.\r\n");
        close_descriptor(n.connection);
        return;
    }
    if (registered.count_multis() == 0) {
        n.write_raw("Тот персонаж ещё не зарегистрирован.\r\n\r\n");
        n.set_state(&n.OLD_MULTIS);
        return;
    }
    auto* request = new HashRequest;
    request->check(n.line, registered.password.c_str());
    n.await_hash(request, after_old_main_char_password);
}

static void after_old_main_char_password(NannyObj& n, const HashRequest& answer)
{
    CHAR_DATA* ch = n.character();
    // Moved out of the machine, so the joined account is freed on every way out of this function
    // and none stays behind for a later attempt.
    const std::unique_ptr<LOGIN_DATA> joined = std::move(n.joining);
    if (!joined || !answer.matched(0)) {
        note_wrong(n, "password", joined ? joined->name.c_str() : nullptr);
        n.write_raw(WRONG_PASSWORD);
        close_descriptor(n.connection);
        return;
    }
    LOGIN_DATA& registered = *joined;
    // The steps depend on each other: the registered account takes the character in, then replaces
    // the character's own, then the character is saved. A failure in the first or last closes the
    // connection before the entry checks.
    if (!registered.absorb_account(ch)) {
        close_descriptor(n.connection);
        return;
    }
    // The character now plays under the joined account as a whole: its
    // characters, password and rules. Keeping its old record would write
    // that back over the joined account at the next save.
    registered.hand_over(ch);
    if (!save_character(ch)) {
        close_descriptor(n.connection);
        return;
    }
    n.write_raw("\r\nДополнительный персонаж успешно зарегистрирован.\r\n\r\n\r\n");
    n.write_raw("\x1b[1;31mВнимание! У всех Ваших персонажей будет одинаковый пароль.\r\n"
                "Это - второй и последний пароль из тех двух паролей, которые\r\n"
                "Вы только что ввели.\x1b[0;37m");
    n.write_raw("\r\n\r\n\r\n");
    n.enter_checks();
}

// ---------------------------------------------------------------------------
// Questions of the entry checks

void NannyObj::NANNY_CHANGE_SUBNET::enter(NannyObj& n)
{
    n.write_raw(n.russian() ? "Продолжать вход (Да/Нет)? " : "Продолжать вход (Yes/No)? ");
}

// Reports the change of address, then acts on the answer. On yes, a character of the account that
// is already playing is taken over, at once or after BREAK_CONNECT; with none playing, this one
// enters. On no, the connection closes.
void NannyObj::NANNY_CHANGE_SUBNET::handle(NannyObj& n)
{
    CHAR_DATA* ch = n.character();
    DESCRIPTOR_DATA* d = n.connection;
    char notice[512];
    // Written and sent before the answer is looked at, so a refused entry is reported as well.
    // Missing host or address become empty strings, and a text over 511 bytes is cut by snprintf.
    snprintf(notice, sizeof notice, "%s@%s:%s quickly connected from another subnet.", ch->name, d->host ? d->host : "",
             d->ip ? d->ip : "");
    log("%s", notice);
    wiznet_text(notice, ch, WIZ_SITES, 0, trust_level(ch));

    if (keyword_matches(ch, n.line, "да|yes")) {
        CHAR_DATA* playing = playing_char_of(ch->pcdata->login);
        if (playing) {
            playing->comm |= COMM_MARK;
            // Nobody is actively at the other end when the playing character has no connection, or
            // when its connection is itself in a dialogue. It is then taken over without asking;
            // otherwise the player must confirm in BREAK_CONNECT.
            if (!playing->desc || playing->desc->nanny)
                n.reconnect(playing);
            else
                n.set_state(&n.BREAK_CONNECT);
            return;
        }
        ch->comm |= COMM_MARK;
        // The account's other connections are closed before this one goes on into the game.
        close_other_account_connections(d);
        n.show_motd();
    } else if (going_back(n) || keyword_matches(ch, n.line, "нет|no")) {
        close_descriptor(d);
    } else {
        n.write_raw(WRONG_INPUT);
        n.set_state(this);
    }
}

void NannyObj::NANNY_BREAK_CONNECT::enter(NannyObj& n)
{
    n.write_raw("Один Ваш персонаж уже играет.\r\nВойти вместо него? ");
    n.write_raw(n.russian() ? "(Да/Нет): " : "(Yes/No): ");
}

// Looks for the playing character again, since it may have left while the question was open; in
// that case the login goes on as an ordinary entry. On no, unlike in CHANGE_SUBNET, the connection
// stays open and returns to the name prompt.
void NannyObj::NANNY_BREAK_CONNECT::handle(NannyObj& n)
{
    CHAR_DATA* ch = n.character();
    if (keyword_matches(ch, n.line, "да|yes")) {
        if (CHAR_DATA* playing = playing_char_of(ch->pcdata->login)) {
            n.reconnect(playing);
            return;
        }
        close_other_account_connections(n.connection);
        n.show_motd();
    } else if (going_back(n) || keyword_matches(ch, n.line, "нет|no")) {
        n.drop_character();
        n.set_state(&n.GET_NAME);
    } else {
        n.write(WRONG_INPUT);
        n.set_state(this);
    }
}

// ---------------------------------------------------------------------------

bool check_new_password(DESCRIPTOR_DATA* d_or_null, const char* text)
{
    // Returns false in every case, so a rule can refuse and leave in one statement; without a
    // connection it refuses silently.
    auto refuse = [&](const char* message) {
        if (d_or_null)
            write_to_buffer(d_or_null, message, 0);
        return false;
    };
    // A null text counts as length 0 and is refused by the next rule, so the code after it can
    // read the text freely.
    const size_t length = text ? strlen(text) : 0;
    if (length < 6 || length > 8)
        return refuse("Пароль должен иметь длину от 6 до 8 символов!\r\n");
    // Without a connection, or without a character on it, there is no name to compare with and
    // this rule is skipped.
    const CHAR_DATA* ch = d_or_null ? d_or_null->original() : nullptr;
    if (ch && !text_differs(text, ch->name))
        return refuse("Пароль не может совпадать с именем персонажа.\r\n");
    bool digit = false, lower = false, upper = false;
    // Only Latin letters and digits count towards the three groups; other characters are allowed
    // but satisfy none. "Abc123" passes, while "abc123" lacks a capital and "Abcdef" a digit.
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            digit = true;
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            (upper_char(c) == c ? upper : lower) = true;
    }
    if (!digit || !lower || !upper)
        return refuse("Пароль должен содержать не меньше 1 цифры, 1 малой и 1 большой буквы.\r\n");
    return true;
}

bool load_account_by_name(LOGIN_DATA& account, DESCRIPTOR_DATA* d, const char* name)
{
    static const char* const failures[] = {
        "Нет такого персонажа.\r\n\r\n",
        "Обнаружены повреждения в файлах персонажа.\r\n\r\n",
        "Некорректное имя.\r\n\r\n",
    };
    // The result is 3 for success, and 0 to 2 pick the message of the same index: 0 for no such
    // character, 1 for damaged files, 2 for a bad name. Any other value, or a null connection,
    // fails without a message.
    const int result = account.load_by_char(name);
    if (result == 3)
        return true;
    if (d && result >= 0 && result < 3)
        write_to_buffer(d, failures[result], 0);
    return false;
}

// Walks the player list for a character whose account has both the id and the name. Finding the id
// under another name means that two accounts share it, and the walk then also repairs ids, so this
// lookup can change accounts.
CHAR_DATA* find_playing_account_char(int account_id, const char* account_name)
{
    const char* wanted = account_name ? account_name : "";
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player) {
        if (!ch->pcdata || ch->pcdata->login.id != account_id)
            continue;
        LOGIN_DATA& other = ch->pcdata->login;
        if (!strcmp(other.name.c_str(), wanted))
            return ch;
        // Two accounts under one id: each takes the id of its first character.
        log("There is same login id for different profiles %s and %s", wanted, other.name.c_str());
        other.id_from_first_multi();
        // The clash has two sides. If id 7 is wanted for account A and a character of account B
        // holds it, B's id is renewed above, and here the first character in the game under A's
        // name gets the same treatment.
        for (CHAR_DATA* namesake = player_list; namesake; namesake = namesake->next_player)
            if (namesake->pcdata && !strcmp(namesake->pcdata->login.name.c_str(), wanted)) {
                namesake->pcdata->login.id_from_first_multi();
                break;
            }
    }
    return nullptr;
}
