// Character creation: names, command language, password, race, sex, class,
// alignment, ethos, starting skills and the first weapon; also the remort
// path (from the class on) and the renames an entering character may need.
#include "nanny.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "act_comm.h"
#include "arguments.h"
#include "classes.h"
#include "comm.h"
#include "db.h"
#include "find.h"
#include "flags.h"
#include "fread.h"
#include "grammar.h"
#include "handlers.h"
#include "help.h"
#include "keywords.h"
#include "learning.h"
#include "lookup.h"
#include "login.h"
#include "mem.h"
#include "names.h"
#include "objects.h"
#include "paths.h"
#include "russian.h"
#include "save.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "strutil.h"
#include "tables.h"
#include "util.h"
#include "wear.h"

namespace {

const char RULE[] = "{g________________________________________________________________________________{x\r\n";
const char SEPARATOR[] = "{w___________{x\r\n";

// How far the summary above a creation prompt goes.
enum Summary {
    // Each level names the last answer shown. show_summary handles the first five in its switch;
    // the last three share the code after it, so a new level without its own case would print
    // everything down to the ethos.
    SUMMARY_NAMES,
    SUMMARY_PASSWORD_TYPED,
    SUMMARY_PASSWORD,
    SUMMARY_RACE,
    SUMMARY_SEX,
    SUMMARY_CLASS,
    SUMMARY_ALIGNMENT,
    SUMMARY_ETHOS,
};

// The attribute makes the compiler check the arguments against the format string (argument 2,
// values from argument 3). Text beyond 8191 bytes is cut by vsnprintf, never written past the
// buffer.
__attribute__((format(printf, 2, 3))) void sayf(NannyObj& n, const char* format, ...)
{
    char text[8192];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    n.write(text);
}

bool is_latin(unsigned char c)
{
    // Plain ASCII ranges instead of isalpha, so the answer does not depend on the locale and a
    // byte of 128 or more, such as a Russian letter, never passes.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool remorting(const CHAR_DATA* ch)
{
    // A null character counts as not remorting. The flag decides which races and classes are open,
    // whether the class step has a way back, and whether a first weapon is handed out.
    return ch && (ch->act & PLR_REMORT);
}

// The first word of the line, for keyword answers.
bool answer_is(NannyObj& n, const char* alternatives)
{
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    // Only the first word is compared, so anything typed after it is ignored: "yes please" is
    // tested as "yes".
    split_first_word(n.line, word);
    return keyword_matches(nullptr, word, alternatives);
}

// "?" at the very start, or the help keyword as the first word.
bool asks_help(NannyObj& n)
{
    return n.line[0] == '?' || answer_is(n, "-help|-?|-справка");
}

// Fills out with the 'i' case of a declinable name; a null name gives the form of an empty string.
// Callers use either the result or the buffer, so the buffer must live as long as the text is
// needed.
const char* nominative(char (&out)[GRAM_TEXT_SIZE], const char* declinable)
{
    return gram_string(out, declinable ? declinable : "", 'i');
}

// The Russian name is built in out, while the English one points at the race's own string and
// leaves out untouched. A character without a race yet gives an empty string.
const char* race_name(CHAR_DATA* ch, bool russian, char (&out)[GRAM_TEXT_SIZE])
{
    if (!ch->race)
        return "";
    return russian ? nominative(out, ch->race->rus_name) : ch->race->name;
}

const char* class_name(int char_class, bool russian)
{
    // The range check lets callers pass a class that is not set; they get an empty string instead
    // of a read outside class_table.
    if (char_class < 0 || char_class >= CLASS_COUNT)
        return "";
    return russian ? class_table[char_class].rus_name : class_table[char_class].name;
}

const char* alignment_word(int alignment, bool russian)
{
    // Both limits are inclusive: 350 is good, 349 is still neutral. The values the alignment step
    // sets, 500, 0 and -500, fall into the three different bands.
    if (alignment >= 350)
        return russian ? "добрый" : "good";
    if (alignment <= -350)
        return russian ? "злой" : "evil";
    return russian ? "нейтральный" : "neutral";
}

} // namespace

const char* ethos_word(int ethos, bool russian)
{
    static const char* const english[] = {"Unknown", "Lawful", "Neutral", "Chaotic"};
    static const char* const rus[] = {"Неопределён", "Законопослушный", "Нейтральный", "Хаотический"};
    // Clamped into the arrays: -1 reads entry 0 and 7 reads entry 3. The order of the words must
    // match the numbers NANNY_GET_ETHOS stores, 1 lawful, 2 neutral, 3 chaotic, with 0 for an
    // ethos not chosen yet.
    const int i = ethos < 0 ? 0 : ethos > 3 ? 3 : ethos;
    return russian ? rus[i] : english[i];
}

namespace {

// Writes the names line at every level, then one or two lines for the rest. It reads the character
// without a null check, so it may only be used once the English name step has made one.
void show_summary(NannyObj& n, Summary level)
{
    CHAR_DATA* ch = n.character();
    const bool russian = n.russian();
    char rus_name[GRAM_TEXT_SIZE];
    sayf(n, "{C>>{w Имя: {W%s{x и {W%s{x, язык команд: {W%s{x.\r\n", ch->name, nominative(rus_name, ch->short_descr),
         russian ? "русский" : "english");
    char race[GRAM_TEXT_SIZE];
    switch (level) {
    case SUMMARY_NAMES:
        return;
    case SUMMARY_PASSWORD_TYPED:
        n.write("{C>>{w Пароль: {Wвведён{x.\r\n");
        return;
    case SUMMARY_PASSWORD:
        n.write("{C>>{w Пароль: {Wподтверждён{x.\r\n");
        return;
    case SUMMARY_RACE:
        sayf(n, "{C>>{w Пароль: {Wподтверждён{x, раса: {W%s{x.\r\n", race_name(ch, russian, race));
        return;
    case SUMMARY_SEX:
        // Two-way test: whatever is not SEX_MALE is shown as female, so this level is only
        // meaningful after the sex was chosen.
        sayf(n, "{C>>{w Пароль: {Wподтверждён{x, раса: {W%s{x, пол: {W%s{x.\r\n", race_name(ch, russian, race),
             ch->sex == SEX_MALE ? (russian ? "мужской" : "male") : (russian ? "женский" : "female"));
        return;
    default:
        break;
    }
    // Only the levels from the class on get here. The class takes the place of the sex in the
    // line, and this line stays the first of two for the alignment and ethos levels.
    sayf(n, "{C>>{w Пароль: {Wподтверждён{x, раса: {W%s{x, профессия: {W%s{x.\r\n", race_name(ch, russian, race),
         class_name(player_class(ch), russian));
    if (level == SUMMARY_CLASS)
        return;
    const char* alignment = alignment_word(ch->alignment, russian);
    if (level == SUMMARY_ALIGNMENT) {
        sayf(n, "{C>>{w Мораль: {W%s{x.\r\n", alignment);
        return;
    }
    const char* ethos = ethos_word(ch->pcdata->ethos, russian);
    // The words of ethos_word begin with a capital, which is wrong in mid-sentence: the first
    // character is lowered and the rest printed from the second, so "Lawful" comes out as
    // "lawful". No word in that table is empty, so ethos + 1 is a valid string.
    sayf(n, "{C>>{w Мораль: {W%s{x, этика: {W%c%s{x.\r\n", alignment, lower_char(ethos[0]), ethos + 1);
}

// The head of a creation prompt: what is asked, then what was chosen so far.
void open_step(NannyObj& n, const char* question, Summary level)
{
    // The class step and the default-choice step put the same parts together by hand, because one
    // has an optional line and the other takes its question from a help topic. A change of layout
    // here has to be repeated there.
    n.write(RULE);
    n.write(question);
    show_summary(n, level);
    n.write(SEPARATOR);
}

// An answer word (English|Russian) and what choosing it sets.
struct Choice {
    // Alternatives separated by '|', in the form answer_is takes.
    const char* answers;
    int value;
};

// Whether the first word of the line names one of the choices; value is set
// from the first that it does.
bool chosen(NannyObj& n, std::initializer_list<Choice> choices, int& value)
{
    // The list is tried in order and the first match wins. When nothing matches, value is left as
    // it was; callers pass an uninitialised variable and must not read it after false.
    for (const Choice& choice : choices) {
        if (answer_is(n, choice.answers)) {
            value = choice.value;
            return true;
        }
    }
    return false;
}

bool class_offered(CHAR_DATA* ch, int char_class)
{
    // Checked before the table is touched, so the result of a failed class lookup can be passed in
    // directly.
    if (char_class < 0 || char_class >= CLASS_COUNT)
        return false;
    // A remorting character may take any class he does not have yet, including those marked
    // CLASS_NOT_FOR_NEW. The prompt's list and the handler both ask this function, which keeps
    // what is offered and what is accepted the same.
    if (remorting(ch))
        return !has_class(ch, char_class);
    return !(class_table[char_class].flags & CLASS_NOT_FOR_NEW);
}

bool account_has_multis(NannyObj& n)
{
    LOGIN_DATA* account = n.account();
    // No account counts as an account without characters. The language step uses this to skip the
    // password, and the race step uses it to find the way back.
    return account && account->count_multis() > 0;
}

// A player may go back to his names after the account took him in: the
// account must not keep names the character no longer has. Before that (a
// new account takes him with the password, an old one on entering) there is
// nothing to follow.
void account_follows_names(NannyObj& n, const char* old_name)
{
    CHAR_DATA* ch = n.character();
    LOGIN_DATA* account = n.account();
    // Looked up by id, because by the time this is called the character's name has already been
    // changed.
    LoginMulti* multi = account && ch ? account->find_multi(int(ch->id)) : nullptr;
    if (!multi)
        return;
    char rus_name[GRAM_TEXT_SIZE];
    nominative(rus_name, ch->short_descr);
    multi->eng = multi->eng0 = ch->name;
    multi->rus = multi->rus0 = rus_name;
    // The account's own name moves along only if it was the character's old English name. The
    // caller must therefore pass a copy taken before the change; a null old_name, as after a
    // change of the Russian name, leaves the account's name alone.
    if (old_name && !text_differs(account->name.c_str(), old_name))
        account->name = ch->name;
}

// Russian-name files exist only for names of the letters а..я.
bool rus_name_taken(const char* name)
{
    const char* path = rus_name_path(name);
    // A name that has no path, being written in other letters, is reported as not taken; the
    // callers' other checks have to refuse it.
    return path && file_exists(path);
}

// The name typed, or the variant its leading digit numbers; false when there
// is no such variant.
bool typed_or_variant_name(NannyObj& n, char (&name)[DESCRIPTOR_DATA::COMMAND_SIZE])
{
    const char* typed = n.line;
    // Only the first character is read as the number, so "3" and "35" both mean variant 3. The
    // cast is needed because isdigit is undefined for negative values, which bytes of Russian
    // letters are where char is signed.
    if (isdigit(static_cast<unsigned char>(n.line[0]))) {
        CHAR_DATA* ch = n.character();
        typed = rus_name_variants(ch, ch->name, n.line[0] - '0', false);
        if (!typed)
            return false;
    }
    // Copied out, so the caller can change the letter case of the name without touching the input
    // line.
    strzcpy(name, int(sizeof name), typed);
    return true;
}

void warn_unacceptable_name(NannyObj& n)
{
    n.write("{R______________________________________________________________________\r\n"
           "{M                      ***  {WВ Н И М А Н И Е{M  ***\r\n"
           "{WК сожалению, выбранное вами имя неприемлемо в нашем мире.\r\n"
           "{WПожалуйста, выберите другое имя.{x\r\n\r\n");
}

// Characters made before Russian names existed get the transliteration of
// their English name, unless an older character holds it. The owner in the
// way is written to owner.
void give_transliterated_name(CHAR_DATA* ch, char (&owner)[MAX_NAME_LENGTH + 1])
{
    // Set first, so the caller has something to print on the paths that return before a holder is
    // known.
    strzcpy(owner, int(sizeof owner), "Unknown");
    char translit[GRAM_TEXT_SIZE];
    transliterate_name(ch->name, translit, ch->sex);
    const char* found = rus_name_path(translit);
    if (!found)
        return;
    // Kept in a string of its own, because the path is needed again after another player may have
    // been loaded in between.
    const std::string path = found;
    char holder[MAX_NAME_LENGTH + 1];
    if (!read_name_file(path.c_str(), holder))
        return;
    // The name file already points at this character, so there is no conflict and the file stays
    // as it is; only the missing Russian name is filled in.
    if (!text_differs(holder, ch->name)) {
        replace_string(ch->short_descr, translit);
        return;
    }
    strzcpy(owner, int(sizeof owner), holder);
    CHAR_DATA* other = get_or_load_player(holder);
    // Remembers whether the holder is here only because of the call above. A player who was
    // already in the world must not be thrown out when he keeps his name.
    const bool other_only_loaded = other && (other->act & PLR_LOADED);
    // The lower id counts as the older character. With holder 120 and newcomer 300 the holder
    // keeps the name; with holder 500 it passes to 300. A holder that cannot be loaded loses it
    // too, since other is then null.
    if (other && other->id <= ch->id) {
        // A player loaded only to compare ages must not stay in the world.
        if (other_only_loaded)
            raw_quit(other, 1 | 2);
        return;
    }
    // From here the name changes hands: the old file goes, the character gets the declined name,
    // and a new file is written under the same path with his English name in it.
    remove(path.c_str());
    log("Conflict resolved for '%s' for '%s' instead '%s'.\r\n", translit, ch->name, holder);
    char declined[GRAM_TEXT_SIZE];
    make_name_declension(translit, declined, ch->sex);
    replace_string(ch->short_descr, declined);
    write_name_file(path.c_str(), ch->name);
    if (other) {
        // The loser's Russian name is replaced by his English one. A Latin first letter is what
        // check_names takes as a missing Russian name, so he is dealt with when he next enters.
        // other must not be used after raw_quit.
        replace_string(other->short_descr, other->name);
        raw_quit(other, 1 | 2);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Shared checks

bool is_forbidden_name(const char* name)
{
    // One list serves both languages: check_names passes the English name and then the nominative
    // of the Russian one. An empty list forbids nothing.
    for (BADNAME_DATA* bad = badname_list; bad; bad = bad->next)
        if (exact_word_in_list(name, bad->name))
            return true;
    return false;
}

bool player_file_exists(const char* name)
{
    char path[1024];
    // A name from which no path can be built also gives false, so false alone does not mean that
    // the name may be used. The name step checks is_name_allowed first.
    return player_file_path(path, sizeof path, mud.path[PATH_PLAYER_DIR], name) && file_exists(path);
}

bool weapon_skill_known(CHAR_DATA* ch, int weapon_class)
{
    const int sn = weapon_class_skill(weapon_class);
    // The sn > 0 test comes before the array read, as a weapon class without a skill has no entry
    // to look at. NANNY_PICK_WEAPON relies on this when it later writes to learned with the same
    // index.
    return sn > 0 && ch && ch->pcdata && ch->pcdata->learned[sn] > 0;
}

// Returns true when the line was a race-view command and has been dealt with, so the handler must
// stop there. With an argument it shows that race, without one the step's help topic.
bool NannyObj::show_race(const char* default_topic)
{
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    char* rest = split_first_word(line, word);
    if (!keyword_matches(nullptr, word, "showrace|чтозараса"))
        return false;
    if (*rest) {
        // The race view may cut its argument up.
        char argument[DESCRIPTOR_DATA::COMMAND_SIZE];
        strzcpy(argument, int(sizeof argument), rest);
        do_showrace(character(), argument);
    } else {
        help_to_descriptor(connection, default_topic, false);
    }
    // Setting the current state again repeats its prompt, so the player can go on answering the
    // same question.
    set_state(state_);
    return true;
}

// True means that a name was refused and the machine has already moved to a rename step; the
// caller must then leave the state alone. False means the names are fine and the character may go
// on to the message of the day.
bool NannyObj::check_names()
{
    CHAR_DATA* ch = character();
    // A first letter that is not Cyrillic is the sign of a missing Russian name. The same test is
    // repeated after the attempt to give one, as that function does not report whether it
    // succeeded.
    if (!is_cyrillic_letter(static_cast<unsigned char>(ch->short_descr[0]))) {
        char owner[MAX_NAME_LENGTH + 1];
        give_transliterated_name(ch, owner);
        if (!is_cyrillic_letter(static_cast<unsigned char>(ch->short_descr[0]))) {
            sayf(*this,
                 "{R__________________________________________________________________________\r\n"
                 "{M                      ***  {WВ Н И М А Н И Е{M  ***\r\n"
                 "{WНа сервере у персонажей появились русские имена. Русское имя, которое\r\n"
                 "{Wсервер автоматически сгенерировал для ваc, оказалось уже занято персонажем\r\n"
                 "{W%s{W, который был создан раньше Вашего. Пожалуйста, выберите другое имя.{x\r\n\r\n",
                 owner);
            set_state(&RUS_RENAME);
            return true;
        }
    }
    // Characters of level 102 and above are spared the forbidden-name list, but not the need for a
    // Russian name, which was settled above.
    if (ch->level >= 102)
        return false;
    // After a Russian rename the English name is not looked at again, so from that step this
    // function can only ask for another Russian name or let the character pass.
    if (state_ != &RUS_RENAME && is_forbidden_name(ch->name)) {
        warn_unacceptable_name(*this);
        set_state(&ENG_RENAME);
        return true;
    }
    char rus_name[GRAM_TEXT_SIZE];
    if (is_forbidden_name(nominative(rus_name, ch->short_descr))) {
        warn_unacceptable_name(*this);
        set_state(&RUS_RENAME);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Names and language

void NannyObj::NANNY_GET_ENG_NAME::enter(NannyObj& n)
{
    n.write("Необходимо ввести английский вариант имени для Вашего персонажа.\r\n"
           "{C*{w Введите '{C?{x' для получения информации по именам.\r\n"
           "{C*{w Введите '{C-{x' для возврата к предыдущему этапу.\r\n"
           "{C*{w Русский вариант имени должен быть похож по звучанию на английский.\r\n");
    n.write(SEPARATOR);
    n.write("Введите имя (английский вариант) {C>>{x ");
}

void NannyObj::NANNY_GET_ENG_NAME::handle(NannyObj& n)
{
    if (n.line[0] == '-') {
        // The character may not exist yet, or may be left from an earlier pass through this step.
        // It is dropped before going back, so that the next start begins without one.
        n.drop_character();
        n.set_state(&n.GET_MULTIS);
        return;
    }
    if (n.show_help("__get_name"))
        return;
    // Done before the checks, so that the file lookup and the stored name use the same spelling.
    to_name_case(n.line);
    // Tested before the general name check, so that a Russian name gets a hint about the next step
    // instead of a plain refusal.
    if (is_cyrillic_letter(static_cast<unsigned char>(n.line[0]))) {
        n.write_raw("Русский вариант имени вводится на следующем этапе.\r\n");
        n.set_state(this);
        return;
    }
    if (!is_name_allowed(n.line)) {
        n.write_raw("Недопустимое имя, попробуйте ещё раз.\r\n");
        n.set_state(this);
        return;
    }
    if (player_file_exists(n.line)) {
        n.write_raw("Такой персонаж уже существует.\r\n");
        n.set_state(this);
        return;
    }
    // A character is already there when the player came back from a later step. He is renamed in
    // place and keeps his id, by which the account finds him; otherwise a new one is created.
    if (CHAR_DATA* ch = n.character()) {
        char old_name[MAX_NAME_LENGTH + 1];
        // The copy has to be made before replace_string, which puts a new string in place of the
        // one ch->name points at.
        strzcpy(old_name, int(sizeof old_name), ch->name);
        replace_string(ch->name, n.line);
        account_follows_names(n, old_name);
    } else if (!create_player_char(n.line, n.connection)) {
        n.write_raw("Недопустимое имя, попробуйте ещё раз.\r\n");
        n.set_state(this);
        return;
    }
    n.set_state(&n.ENTER_RUS_NAME);
}

void NannyObj::NANNY_ENTER_RUS_NAME::enter(NannyObj& n)
{
    n.write("Необходимо ввести русский вариант имени для Вашего персонажа.\r\n"
           "{C*{w Введите '{C?{x' для получения информации по именам.\r\n"
           "{C*{w Введите '{C-{x' для возврата на этап ввода английского варианта имени.\r\n"
           "{C*{w Русский вариант имени должен быть похож по звучанию на английский.\r\n"
           "{C*{w Нажмите Enter, чтобы посмотреть несколько подходящих вариантов имён.\r\n");
    sayf(n, "{C>>{w Имя: {W%s{x.\r\n", n.character()->name);
    n.write(SEPARATOR);
    if (n.transliterating())
        n.write("Введите НОМЕР имени (из списка вариантов имён, получаемых после нажатия Enter) {C>>{x ");
    else
        n.write("Введите имя (русский вариант) {C>>{x ");
    // This state only prints the long explanation and hands over at once; the answer is read by
    // GET_RUS_NAME. Refused names come back here, so the explanation is repeated.
    n.set_state(&n.GET_RUS_NAME);
}

void NannyObj::NANNY_SELECT_RUS_NAME::enter(NannyObj& n)
{
    CHAR_DATA* ch = n.character();
    // Prints the variants and waits in GET_RUS_NAME, whose handler takes a digit as the choice of
    // one of them.
    rus_name_variants(ch, ch->name, 9, true);
    n.set_state(&n.GET_RUS_NAME);
}

void NannyObj::NANNY_GET_RUS_NAME::handle(NannyObj& n)
{
    CHAR_DATA* ch = n.character();
    // An empty line is a request for the list of variants, not an error.
    if (!n.line[0]) {
        n.set_state(&n.SELECT_RUS_NAME);
        return;
    }
    if (n.line[0] == '-') {
        n.set_state(&n.GET_ENG_NAME);
        return;
    }
    if (n.show_help("__get_name"))
        return;
    char name[DESCRIPTOR_DATA::COMMAND_SIZE];
    // A number with no variant behind it shows the list again instead of being treated as a name.
    if (!typed_or_variant_name(n, name)) {
        n.set_state(&n.SELECT_RUS_NAME);
        return;
    }
    to_name_case(name);
    const char* refusal = nullptr;
    // The first failing test gives the message, so the order matters: a Latin name gets its own
    // text, and the comparison with the English name is made only for a name that is allowed and
    // free.
    if (is_latin(static_cast<unsigned char>(name[0])))
        refusal = "Английский вариант имени уже введён.\r\n";
    else if (!is_name_allowed(name))
        refusal = "Недопустимое имя, попробуйте ещё раз.\r\n";
    else if (rus_name_taken(name))
        refusal = "Такой персонаж уже существует.\r\n";
    else if (!names_sound_alike(ch->name, name))
        refusal = "Английское и русское имена должны быть похожи.\r\n";
    if (refusal) {
        n.write_raw(refusal);
        n.set_state(&n.ENTER_RUS_NAME);
        return;
    }
    replace_string(ch->short_descr, name);
    // The English name has not changed, so there is no old name to compare with the account's.
    account_follows_names(n, nullptr);
    n.set_state(&n.GET_LANGUAGE);
}

void NannyObj::NANNY_GET_LANGUAGE::enter(NannyObj& n)
{
    CHAR_DATA* ch = n.character();
    n.write("Необходимо выбрать язык, на котором Вы предпочитаете вводить команды.\r\n"
           "{C*{w Введите '{C?{x' для получения информации по языку команд.\r\n"
           "{C*{w Введите '{C-{x' для возврата на этап ввода русского варианта имени.\r\n"
           "{C*{w В процессе игры Вы всегда сможете изменить данный выбор.\r\n");
    char rus_name[GRAM_TEXT_SIZE];
    sayf(n, "{C>>{w Имя: {W%s{x и {W%s{x.\r\n", ch->name, nominative(rus_name, ch->short_descr));
    n.write(SEPARATOR);
    n.write("Возможные варианты ответов: {Wрусский{x, {Wанглийский{x, {Wrussian{x, {Wenglish{x.\r\n"
           "Выберите язык команд {C>>{x ");
}

void NannyObj::NANNY_GET_LANGUAGE::handle(NannyObj& n)
{
    if (n.line[0] == '-') {
        n.set_state(&n.ENTER_RUS_NAME);
        return;
    }
    if (n.show_help("__get_language"))
        return;
    uint64_t& config = n.character()->pcdata->config;
    if (answer_is(n, "english|английский")) {
        // Each answer sets and clears all three flags, so a player who goes back and picks the
        // other language keeps nothing of the first choice.
        config &= ~CONFIG_RUSCMD;
        config |= CONFIG_OBJSHOWNAME | CONFIG_MOBSHOWNAME;
    } else if (answer_is(n, "russian|русский")) {
        config |= CONFIG_RUSCMD;
        config &= ~(CONFIG_OBJSHOWNAME | CONFIG_MOBSHOWNAME);
    } else {
        n.write_raw("Неправильный ввод.\r\n");
        n.set_state(this);
        return;
    }
    // A character joining an account shares the account's password.
    n.set_state(account_has_multis(n) ? static_cast<State*>(&n.GET_NEW_RACE) : &n.GET_NEW_PASSWORD);
}

// ---------------------------------------------------------------------------
// Password

namespace {

// Used both for a password refused before hashing and for a hash the account did not take; either
// way the player is asked for a new password.
void refuse_new_password(NannyObj& n)
{
    n.write_raw("Новый пароль недопустим, попробуйте ещё раз.\r\n");
    n.set_state(&n.GET_NEW_PASSWORD);
}

} // namespace

void NannyObj::NANNY_GET_NEW_PASSWORD::enter(NannyObj& n)
{
    open_step(n,
              "Необходимо ввести пароль для этого персонажа.\r\n"
              "{C*{w Пароль должен содержать от 6 до 8 символов.\r\n"
              "{C*{w Пароль должен содержать не меньше 1 цифры, 1 малой и 1 большой буквы.\r\n"
              "{C*{w Введите '{C?{x' для получения информации по паролям.\r\n"
              "{C*{w Введите '{C-{x' для возврата на этап выбора языка команд.\r\n",
              SUMMARY_NAMES);
    n.write("Введите пароль {C>>{x ");
    n.hide_typing();
}

void NannyObj::NANNY_GET_NEW_PASSWORD::handle(NannyObj& n)
{
    if (n.line[0] == '-') {
        n.set_state(&n.GET_LANGUAGE);
        return;
    }
    if (n.show_help("__get_password"))
        return;
    // Checked on the typed text before any hashing, because the rules about length and letters
    // cannot be checked on a hash.
    if (!check_new_password(n.connection, n.line)) {
        refuse_new_password(n);
        return;
    }
    auto* request = new HashRequest;
    request->make(n.line);
    // The hash arrives later, so the state changes only inside the callback. It gets the nanny as
    // a parameter and captures nothing from this call; the typed line must not be expected to be
    // there any more.
    n.await_hash(request, [](NannyObj& n, const HashRequest& answer) {
        // The hash goes into the account before it is confirmed. The next step depends on that, as
        // it compares the second typing with the account's password.
        if (!n.account()->set_password_hash(n.character(), answer.made(0))) {
            refuse_new_password(n);
            return;
        }
        n.set_state(&n.CONFIRM_NEW_PASSWORD);
    });
}

void NannyObj::NANNY_CONFIRM_NEW_PASSWORD::enter(NannyObj& n)
{
    open_step(n,
              "Необходимо подтвердить пароль.\r\n"
              "{C*{w Введите '{C?{x' для получения информации по паролям.\r\n"
              "{C*{w Введите '{C-{x' для возврата на предыдущий этап (для смены пароля).\r\n",
              SUMMARY_PASSWORD_TYPED);
    n.write("Введите пароль повторно {C>>{x ");
    n.hide_typing();
}

void NannyObj::NANNY_CONFIRM_NEW_PASSWORD::handle(NannyObj& n)
{
    if (n.line[0] == '-') {
        n.set_state(&n.GET_NEW_PASSWORD);
        return;
    }
    if (n.show_help("__get_password"))
        return;
    auto* request = new HashRequest;
    // Compares the second typing with the hash stored by the previous step. The plain text of the
    // first one is not kept for this.
    request->check(n.line, n.account()->password.c_str());
    n.await_hash(request, [](NannyObj& n, const HashRequest& answer) {
        // A mismatch asks for the repetition again and keeps the first password. A player who
        // mistyped that one has to go back with '-'.
        if (!answer.matched(0)) {
            n.write_raw("Пароли не совпадают.\r\n");
            n.set_state(&n.CONFIRM_NEW_PASSWORD);
            return;
        }
        n.set_state(&n.GET_NEW_RACE);
    });
}

// ---------------------------------------------------------------------------
// Race, sex, class, alignment, ethos

void NannyObj::NANNY_GET_NEW_RACE::enter(NannyObj& n)
{
    open_step(n,
              "К какой расе приналежит Ваш персонаж?\r\n"
              "{C*{w Введите '{C?{x' для получения информации по расам.\r\n"
              "{C*{w Введите '{C-{x' для возврата на предыдущий этап (для смены пароля).\r\n",
              SUMMARY_PASSWORD);
    // A writable array and not a literal, because the race view may cut its argument up.
    char list[] = "list";
    do_showrace(n.character(), list);
    n.write("Выберите расу {C>>{x ");
}

void NannyObj::NANNY_GET_NEW_RACE::handle(NannyObj& n)
{
    if (n.line[0] == '-') {
        // Uses the same test as the step forward from the language, so the password is skipped in
        // both directions for an account that already has characters.
        n.set_state(account_has_multis(n) ? static_cast<State*>(&n.GET_LANGUAGE) : &n.GET_NEW_PASSWORD);
        return;
    }
    if (n.show_help("__get_race") || n.show_race("__get_race"))
        return;
    CHAR_DATA* ch = n.character();
    RACE_DATA* race = race_by_name(n.line, true);
    const bool remort = remorting(ch);
    // The null test must come first. A race without pc_race is not for players; the two flags then
    // keep some races for remorting characters and others for first lives.
    if (!race || !race->pc_race || ((race->flags & RACE_REMORT_ONLY) && !remort) ||
        ((race->flags & RACE_FIRST_ONLY) && remort)) {
        n.write_raw("Такой расы не существует, или она недоступна для игроков.\r\n");
        n.set_state(this);
        return;
    }
    ch->race = race;
    reset_char_race_traits(ch, false);
    // The race minimum is the starting value of each stat. Choosing again after going back
    // overwrites all of them, so nothing of the former race's stats is left.
    for (int stat = 0; stat < MAX_STATS; ++stat)
        ch->perm_stat[stat] = race->pc_race->min_stats[stat];
    ch->reset_affects(true);
    // The count starts at the race's own cost, not at zero. NANNY_GEN_GROUPS subtracts nothing but
    // compares against this same figure to see what was bought.
    ch->pcdata->creation_points = race->pc_race->points;
    n.set_state(&n.GET_NEW_SEX);
}

void NannyObj::NANNY_GET_NEW_SEX::enter(NannyObj& n)
{
    open_step(n,
              "Какой пол у Вашего персонажа?\r\n"
              "{C*{w Введите '{C-{x' для возврата на этап выбора расы.\r\n",
              SUMMARY_RACE);
    n.write(n.russian() ? "Возможные варианты ответов: {Wмужской{x, {Wженский{x.\r\n"
                       : "Возможные варианты ответов: {Wmale{x, {Wfemale{x.\r\n");
    n.write("Введите пол {C>>{x ");
}

void NannyObj::NANNY_GET_NEW_SEX::handle(NannyObj& n)
{
    if (n.line[0] == '-') {
        n.set_state(&n.GET_NEW_RACE);
        return;
    }
    CHAR_DATA* ch = n.character();
    int sex;
    if (!chosen(n, {{"female|женский", SEX_FEMALE}, {"male|мужской", SEX_MALE}}, sex)) {
        write_to_char("Неправильный ввод.\r\n", ch);
        n.set_state(this);
        return;
    }
    ch->sex = ch->true_sex = sex;
    char rus_name[GRAM_TEXT_SIZE];
    char declined[GRAM_TEXT_SIZE];
    // short_descr may already hold declined forms from an earlier visit to this step. Taking the
    // nominative first means the forms for the newly chosen sex are built from the plain name and
    // not from the old forms.
    make_name_declension(nominative(rus_name, ch->short_descr), declined, sex);
    replace_string(ch->short_descr, declined);
    n.set_state(&n.GET_NEW_CLASS);
}

void NannyObj::NANNY_GET_NEW_CLASS::enter(NannyObj& n)
{
    CHAR_DATA* ch = n.character();
    n.write(RULE);
    n.write("Кем будет Ваш персонаж?\r\n");
    if (!remorting(ch))
        n.write("{C*{w Введите '{C-{x' для возврата на этап выбора пола.\r\n");
    n.write("{C*{w Введите '{C?{x' для получения информации по классам.\r\n");
    show_summary(n, SUMMARY_SEX);
    n.write(SEPARATOR);
    n.write("Возможные варианты ответов: {W");
    // Empty before the first class and a separator afterwards, so there is no stray comma
    // whichever classes are left out. The separator also closes and reopens the highlight.
    const char* joint = "";
    for (int c = 0; c < CLASS_COUNT; ++c) {
        if (!class_offered(ch, c))
            continue;
        n.write(joint);
        n.write(class_name(c, n.russian()));
        joint = "{x, {W";
    }
    n.write("{x.\r\nВведите профессию (класс) {C>>{x ");
}

void NannyObj::NANNY_GET_NEW_CLASS::handle(NannyObj& n)
{
    CHAR_DATA* ch = n.character();
    // A remorting character keeps its race and sex: there is no way back.
    if (n.line[0] == '-' && !remorting(ch)) {
        n.set_state(&n.GET_NEW_SEX);
        return;
    }
    if (n.show_help("__get_class"))
        return;
    const int char_class = class_index(n.line);
    if (!class_offered(ch, char_class)) {
        n.write_raw("Это неправильная профессия или неправильный ввод.\r\n");
        n.set_state(this);
        return;
    }
    if (remorting(ch)) {
        // The present class must be put away before set_player_class replaces it. With no earlier
        // classes, the list grows to one entry and incarnations becomes 2.
        ch->pcdata->more_classes.push_back(player_class(ch));
        ch->pcdata->incarnations = int(ch->pcdata->more_classes.size()) + 1;
    }
    set_player_class(ch, char_class);
    n.set_state(&n.GET_ALIGNMENT);
}

void NannyObj::NANNY_GET_ALIGNMENT::enter(NannyObj& n)
{
    open_step(n,
              "Каков Ваш персонаж согласно своим моральным принципам?\r\n"
              "{C*{w Введите '{C-{x' для возврата на этап выбора профессии (класса).\r\n"
              "{C*{w Введите '{C?{x' для получения информации по мировоззрению.\r\n",
              SUMMARY_CLASS);
    n.write(n.russian() ? "Возможные варианты ответов: {Wдобрый{x, {Wнейтральный{x, {Wзлой{x.\r\n"
                       : "Возможные варианты ответов: {Wgood{x, {Wneutral{x, {Wevil{x.\r\n");
    n.write("Определите мораль {C>>{x ");
}

void NannyObj::NANNY_GET_ALIGNMENT::handle(NannyObj& n)
{
    CHAR_DATA* ch = n.character();
    if (n.line[0] == '-') {
        Vector<int>& classes = ch->pcdata->more_classes;
        // Going back undoes the push made by the class step: the last stored class becomes the
        // current one again and the counter follows. With a list of {3} and current class 5, the
        // class returns to 3, the list is empty and incarnations is 1. Without this, each return
        // would add another class.
        if (remorting(ch) && classes.size() > 0) {
            set_player_class(ch, classes[classes.size() - 1]);
            classes.resize(classes.size() - 1, 0);
            ch->pcdata->incarnations = int(classes.size()) + 1;
        }
        n.set_state(&n.GET_NEW_CLASS);
        return;
    }
    if (n.show_help("__get_alignment"))
        return;
    int alignment;
    if (!chosen(n, {{"good|добрый", 500}, {"evil|злой", -500}, {"neutral|нейтральный", 0}}, alignment)) {
        n.set_state(this);
        return;
    }
    ch->set_alignment(alignment);
    n.set_state(&n.GET_ETHOS);
}

void NannyObj::NANNY_GET_ETHOS::enter(NannyObj& n)
{
    open_step(n,
              "Каков Ваш персонаж согласно своим этическим принципам?\r\n"
              "{C*{w Введите '{C-{x' для возврата на этап выбора характера (класса).\r\n"
              "{C*{w Введите '{C?{x' для получения информации по этосу.\r\n",
              SUMMARY_ALIGNMENT);
    n.write(n.russian() ? "Возможные варианты ответов: {Wзаконопослушный{x, {Wнейтральный{x, {Wхаотический{x.\r\n"
                       : "Возможные варианты ответов: {Wlawful{x, {Wneutral{x, {Wchaotic{x.\r\n");
    n.write("Определите этос {C>>{x ");
}

void NannyObj::NANNY_GET_ETHOS::handle(NannyObj& n)
{
    if (n.line[0] == '-') {
        n.set_state(&n.GET_ALIGNMENT);
        return;
    }
    if (n.show_help("__get_ethos"))
        return;
    int ethos;
    if (!chosen(n, {{"lawful|законопослушный", 1}, {"chaotic|хаотический", 3}, {"neutral|нейтральный", 2}}, ethos)) {
        n.set_state(this);
        return;
    }
    CHAR_DATA* ch = n.character();
    ch->pcdata->ethos = ethos;
    // The basic groups are learned as soon as the ethos is known, before the skill steps, so they
    // are already there when save_skills is called for a yes or no.
    learn_skill_or_group(ch, gsn_group_zur_basics);
    if (player_class(ch) >= 0)
        learn_skill_or_group(ch, *class_table[player_class(ch)].basics_group);
    if (gsn_recall > 0)
        ch->pcdata->learned[gsn_recall] = 50;
    n.set_state(&n.DEFAULT_CHOICE);
}

// ---------------------------------------------------------------------------
// Skills and the first weapon

void NannyObj::NANNY_DEFAULT_CHOICE::enter(NannyObj& n)
{
    const bool russian = n.russian();
    n.write(RULE);
    help_to_descriptor(n.connection, russian ? "__get_default_choice_rus" : "__get_default_choice_eng", false);
    show_summary(n, SUMMARY_ETHOS);
    n.write(SEPARATOR);
    n.write("Вы согласны взять стандартный набор умений ");
    n.write(russian ? "(Да/Нет)? {C>>{x " : "(Yes/No)? {C>>{x ");
}

void NannyObj::NANNY_DEFAULT_CHOICE::handle(NannyObj& n)
{
    CHAR_DATA* ch = n.character();
    if (n.line[0] == '-') {
        ch->pcdata->save_skills();
        n.set_state(&n.GET_ETHOS);
        return;
    }
    const int char_class = player_class(ch);
    const char* class_english = class_name(char_class, false);
    if (asks_help(n)) {
        char group[256];
        showskill(ch, "zur basics");
        // The group name is put together from the class's English name whatever the command
        // language: a class named "warrior" gives "warrior basics" and then "warrior default".
        snprintf(group, sizeof group, "%s basics", class_english);
        showskill(ch, group);
        snprintf(group, sizeof group, "%s default", class_english);
        showskill(ch, group);
    } else if (answer_is(n, "list|список")) {
        show_gain_list(ch, GAIN_LIST_AVAILABLE, nullptr);
    } else if (answer_is(n, "yes|да")) {
        // The state before the choice is saved first, so that '-' at the weapon step can bring it
        // back by restore_skills. The "no" branch saves for the same reason before the player
        // starts picking.
        ch->pcdata->save_skills();
        if (char_class >= 0)
            learn_skill_or_group(ch, *class_table[char_class].default_group);
        n.set_state(&n.PICK_WEAPON);
        return;
    } else if (answer_is(n, "no|нет")) {
        ch->pcdata->save_skills();
        n.write(RULE);
        n.write_raw("Следующие умения (skills) и группы (groups) возможны для твоего персонажа:\r\n"
                   "(этот список может быть увиден снова, после ввода команды 'список' или 'list')\r\n");
        show_gain_list(ch, GAIN_LIST_AVAILABLE, nullptr);
        n.set_state(&n.GEN_GROUPS);
        return;
    }
    // Help, the list and an unknown answer all end here and ask the question again; the yes and no
    // branches have returned.
    n.set_state(this);
}

void NannyObj::NANNY_GEN_GROUPS::enter(NannyObj& n)
{
    n.write(RULE);
    if (n.russian())
        n.write("Доступные команды:\r\n{Wдобавить{x, {Wубрать{x, {Wсписок{x, {Wвыбрано{x, {Wизвестно{x, {Wцены{x, "
               "{Wсправка{x, {Wинфо{x, {Wготово{x, {W-{x.\r\n");
    else
        n.write("Доступные команды:\r\n{Wadd{x, {Wdrop{x, {Wlist{x, {Wselected{x, {Wlearned{x, {Wpremise{x, "
               "{Whelp{x, {Winfo{x, {Wdone{x, {W-{x.\r\n");
    n.write(SEPARATOR);
    n.write("Команда {C>>{x ");
}

void NannyObj::NANNY_GEN_GROUPS::handle(NannyObj& n)
{
    CHAR_DATA* ch = n.character();
    if (n.line[0] == '-') {
        // Drops everything picked in this step by going back to the skills saved when the player
        // answered "no".
        ch->pcdata->restore_skills();
        n.set_state(&n.DEFAULT_CHOICE);
        return;
    }
    if (!answer_is(n, "done|готово")) {
        if (!customize_skills(ch, n.line))
            n.write_raw("Недопустимая команда.\r\n");
        n.set_state(this);
        return;
    }
    const int points = ch->pcdata->creation_points;
    const int race_points = ch->race && ch->race->pc_race ? ch->race->pc_race->points : 0;
    const bool multiclass = is_multiclass(ch);
    // Equal figures mean that nothing was bought beyond the race's cost. A multiclass character is
    // let through, as he may finish without picking anything.
    if (points == race_points && (ch->is_npc() || !multiclass)) {
        n.write_raw("Вы не выбрали ни одного умения или группы умений.\r\n");
        n.set_state(this);
        return;
    }
    // At least 40 points must be spent on top of the race. For a race costing 10, a total of 35 is
    // refused with a demand for 50, and exactly 50 is accepted.
    if (points < race_points + 40 && !multiclass) {
        print_to_char(ch, "Вы должны набрать умений и групп умений по крайней мере на %d очков генерации.\r\n",
                      race_points + 40);
        n.set_state(this);
        return;
    }
    if (points < 40) {
        // Each two points short of 40 become one training session, rounded up: 30 points give (41
        // - 30) / 2 = 5, and 39 give 1. The total is then raised to 40. Since the check above
        // stops others, this serves multiclass characters unless a race's cost is negative.
        ch->train = (41 - points) / 2;
        ch->pcdata->creation_points = 40;
    }
    n.set_state(&n.PICK_WEAPON);
}

namespace {

// A new character starts with the chosen class's default weapon in hand,
// when the world has one.
void give_first_weapon(CHAR_DATA* ch, int weapon_class)
{
    if (weapon_class < 0 || weapon_class >= WEAPON_CLASS_COUNT)
        return;
    const int vnum = weapon_class_info[weapon_class].default_vnum;
    // A missing default, or a number the world has no object for, simply means no weapon; creation
    // goes on without an error.
    OBJ_INDEX_DATA* proto = vnum > 0 ? get_obj_index(vnum) : nullptr;
    if (!proto)
        return;
    // Numbered when its file is first read: the counter's newest number
    // would read back as a copy's if the newcomer came back in this run.
    OBJ_DATA* weapon = create_object(proto, 0, false);
    if (!weapon)
        return;
    weapon->give_to(ch);
    // The weapon is handed over first and stays carried if something is already wielded, so
    // nothing is pushed out of the hand.
    if (!worn_object(ch, WEAR_WIELD))
        equip_char(weapon, WEAR_WIELD);
}

} // namespace

void NannyObj::NANNY_PICK_WEAPON::enter(NannyObj& n)
{
    CHAR_DATA* ch = n.character();
    open_step(n,
              "Пожалуйста выберите начальное оружие.\r\n"
              "{C*{w Введите '{C-{x' для возврата на этап выбора умений.\r\n"
              "{C*{w Введите '{C?{x' для получения информации.\r\n",
              SUMMARY_ETHOS);
    n.write("Возможные варианты ответов:\r\n{W");
    const char* joint = "";
    // The table ends with a row whose name is null. Rows are filtered by the same test the handler
    // uses, so every weapon shown can also be chosen.
    for (const FLAG_ROW* row = weapon_class_table.rows; row->name; ++row) {
        if (!weapon_skill_known(ch, int(row->value)))
            continue;
        n.write(joint);
        n.write(n.russian() ? row->russian_name : row->name);
        joint = "{x, {W";
    }
    n.write("{x.\r\nОружие {C>>{x ");
}

void NannyObj::NANNY_PICK_WEAPON::handle(NannyObj& n)
{
    CHAR_DATA* ch = n.character();
    if (n.line[0] == '-') {
        // The way back leads to the default-choice question even for a player who picked his
        // skills by hand, and his picks are undone with it.
        ch->pcdata->restore_skills();
        n.set_state(&n.DEFAULT_CHOICE);
        return;
    }
    if (n.show_help("__pick_weapon"))
        return;
    const int weapon_class = weapon_class_index(n.line);
    // The negative index has to be caught before it is used to look up a skill.
    if (weapon_class < 0 || !weapon_skill_known(ch, weapon_class)) {
        n.write_raw("Оружие недоступно или неправильный ввод.\r\n");
        n.set_state(this);
        return;
    }
    // With the weapon chosen there is no way back any more, so the saved copy is dropped. The
    // chosen weapon's skill is then set to 40, whatever it was; the test above has shown that its
    // index is valid.
    ch->pcdata->discard_saved_skills();
    ch->pcdata->learned[weapon_class_skill(weapon_class)] = 40;
    if (!remorting(ch))
        give_first_weapon(ch, weapon_class);
    // The machine may be gone once the character entered the game.
    n.show_motd();
}

// ---------------------------------------------------------------------------
// Renames at entry

void NannyObj::NANNY_ENG_RENAME::enter(NannyObj& n)
{
    n.write("Введите новое {Wанглийское{w имя для Вашего персонажа : ");
}

void NannyObj::NANNY_ENG_RENAME::handle(NannyObj& n)
{
    if (n.show_help("__get_name"))
        return;
    if (is_cyrillic_letter(static_cast<unsigned char>(n.line[0]))) {
        n.write("Английское имя, а не русское.\r\n");
        n.set_state(this);
        return;
    }
    CHAR_DATA* ch = n.character();
    // On success ch->name already holds the new name, so the comparison below is made with that
    // and not with the typed line.
    if (!rename_char(ch, ch, n.line, true)) {
        n.set_state(this);
        return;
    }
    char rus_name[GRAM_TEXT_SIZE];
    nominative(rus_name, ch->short_descr);
    if (names_sound_alike(ch->name, rus_name)) {
        // The new name may still lead to another rename; the message of the day is shown only when
        // check_names has not moved the machine.
        if (!n.check_names())
            n.show_motd();
        return;
    }
    // The old Russian name went with the old English one: nobody may take it.
    add_badname(rus_name);
    // Saved at once. If the player leaves before choosing a Russian name, check_names finds the
    // old one on the list at his next entry and asks again, as long as he is below level 102.
    save_badnames();
    n.write("Это имя не похоже на текущее русское имя.\r\n");
    n.set_state(&n.RUS_RENAME);
}

void NannyObj::NANNY_RUS_RENAME::enter(NannyObj& n)
{
    // A one-time switch set by the handler on an empty line: the variants are printed in place of
    // the prompt, and clearing the flag brings the usual prompt back next time.
    if (n.show_variants) {
        CHAR_DATA* ch = n.character();
        rus_name_variants(ch, ch->name, 9, true);
        n.show_variants = false;
        return;
    }
    n.write("{C*{w Нажмите Enter, чтобы посмотреть несколько подходящих вариантов имён.\r\n");
    n.write("Введите новое {Wрусское{w имя для Вашего персонажа : ");
}

void NannyObj::NANNY_RUS_RENAME::handle(NannyObj& n)
{
    CHAR_DATA* ch = n.character();
    if (!n.line[0]) {
        // The flag must be set before the state is entered again, because enter decides by it what
        // to print.
        n.show_variants = true;
        n.set_state(this);
        return;
    }
    if (n.show_help("__get_name"))
        return;
    char name[DESCRIPTOR_DATA::COMMAND_SIZE];
    if (!typed_or_variant_name(n, name)) {
        n.set_state(this);
        return;
    }
    if (is_latin(static_cast<unsigned char>(name[0]))) {
        n.write("Русское имя, а не английское.\r\n");
        n.set_state(this);
        return;
    }
    if (!rename_char(ch, ch, name, true)) {
        n.set_state(this);
        return;
    }
    // Called while the state is still RUS_RENAME, which is what makes check_names leave the
    // English name out. A forbidden Russian name keeps the player in this step.
    if (!n.check_names())
        n.show_motd();
}
