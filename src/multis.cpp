// The multis command, by which a player sees, splits and joins the
// characters of his account, and the views of an account's characters,
// address rules and address history.
#include <algorithm>
#include <cstring>
#include <string>

#include "arguments.h"
#include "comm.h"
#include "find.h"
#include "fread.h"
#include "grammar.h"
#include "handlers.h"
#include "keywords.h"
#include "login.h"
#include "lookup.h"
#include "mem.h"
#include "nanny.h"
#include "paths.h"
#include "save.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"
#include "template.h"
#include "util.h"
#include "wiznet.h"

namespace {

constexpr int SPLIT_COST = 500;     // quest points of a player's own split
constexpr int ADD_REFUSAL_WAIT = 36; // pulses after a refused join
// Trust level from which do_multis reads the first word as the character whose account to work on,
// instead of using the caller's own account.
constexpr int ACT_ON_ANY_ACCOUNT = 103;
// The command line and each word cut from it share this size, so a word is not longer than the
// buffer it goes to.
constexpr int LINE_SIZE = 4096;

// The seven specialisations in the order the class column looks for them.
struct Specialisation {
    // A single bit, tested against the character's act flags.
    int64_t act;
    char letter;
};
constexpr Specialisation specialisations[] = {
    {int64_t(1) << 36, 'K'}, // knight
    {ACT_WIZARD, 'W'},       // wizard
    {int64_t(1) << 38, 'J'}, // ninja
    {int64_t(1) << 34, 'N'}, // necromancer
    {int64_t(1) << 35, 'P'}, // paladin
    {int64_t(1) << 39, 'D'}, // druid
    {int64_t(1) << 40, 'L'}, // lycanthrope
};

} // namespace

// The first row whose bit is set wins, so the order of the table decides when several are set.
// With none set the result is the zero character, which build_class_column takes as "no
// specialisation".
char specialisation_letter(int64_t act)
{
    for (const Specialisation& row : specialisations)
        if (act & row.act)
            return row.letter;
    return '\0';
}

namespace {

const char* class_who_name(int char_class)
{
    // An index outside class_table gives an empty string and not null, so callers test the first
    // letter and skip a class they cannot name.
    return char_class >= 0 && char_class < CLASS_COUNT ? class_table[char_class].who_name : "";
}

// The who list's class column: the who name of a single class, or one
// letter a class (the current one last), padded to four; then "+" and the
// specialisation letter, or two blanks.
void build_class_column(char (&out)[8], int char_class, const Vector<int>& earlier, int count, int64_t act)
{
    std::string column;
    // count includes the current class, so at most count - 1 earlier ones are used. With count 3,
    // earlier classes whose who names begin with M and C, a current one with W and the knight bit
    // set, the result is "MCW +K".
    if (count > 1 && !earlier.empty()) {
        for (int i = 0; i < int(earlier.size()) && i < count - 1; ++i)
            if (const char* who = class_who_name(earlier[unsigned(i)]); who[0])
                column += who[0];
        if (const char* who = class_who_name(char_class); who[0])
            column += who[0];
        if (column.size() > 4) // more classes than the column holds
            column.resize(4);
    } else {
        column = class_who_name(char_class);
    }
    // The width is now exactly four. With the two characters of the tail that makes six, plus the
    // terminator, which fits the eight bytes of out.
    column.resize(4, ' ');
    const char* tail = "  ";
    // Without a specialisation the second character is zero, and the tail stays two blanks so that
    // the columns still line up.
    char marked[3] = {'+', specialisation_letter(act), 0};
    if (marked[1])
        tail = marked;
    column += tail;
    snprintf(out, sizeof out, "%s", column.c_str());
}

// Scans the player file key by key without building a character. It succeeds only if the scan
// reaches StatPCKilled; a missing file, a wrong first word or an earlier end gives false, and out
// may then be partly filled, so the caller must not use it.
bool summary_from_file(const char* name, PlayerSummary& out)
{
    char path[1024];
    const char* players = mud.path[PATH_PLAYER_DIR] ? mud.path[PATH_PLAYER_DIR] : "";
    if (!name || !player_file_path(path, sizeof path, players, name))
        return false;
    FILE* fp = fopen(path, "r");
    if (!fp)
        return false;

    int char_class = CLASS_NONE;
    Vector<int> earlier;
    bool found = false;
    const char* word = fread_word_or_end(fp);
    if (word && strcmp(word, "#PLAYER") == 0) {
        for (;;) {
            word = fread_word_or_end(fp);
            if (!word || !strcmp(word, "#END"))
                break;
            // The key is kept in its own buffer, so the reads of its value below cannot change it
            // while it is still being compared.
            char key[64];
            snprintf(key, sizeof key, "%s", word);
            auto is = [&](const char* known) { return !text_differs(key, known); };
            // The player-file writer spells it "StatPCkilled".
            if (is("StatPCKilled")) {
                // The scan ends here, so a key that stands later in the file is not seen. A new
                // field for the summary has to be written before this one.
                found = true;
                break;
            }
            // The descriptions are read only to get past them: a string may run over several
            // lines, and skipping just one line could leave its text to be taken for keys.
            if (is("Desc") || is("Description") || is("Name") || is("ShD") || is("Race")) {
                const char* text = fread_string_temp(fp);
                if (!text)
                    break;
                if (is("Name"))
                    out.eng = text;
                else if (is("ShD"))
                    out.rus = text;
                else if (is("Race")) {
                    RACE_DATA* race = race_by_name(text, true);
                    // A race name that is no longer known falls back to the default, so a file
                    // that has a Race key does not leave the race null.
                    out.race = race ? race : default_race;
                }
            } else if (is("TSex")) {
                out.sex = int(fread_int64(fp));
            } else if (is("Levl") || is("Tru")) {
                // Both keys set the level; if a file has both, the later one stands.
                out.level = int(fread_int64(fp));
            } else if (is("Incr")) {
                out.classes = int(fread_int64(fp));
            } else if (is("Act")) {
                out.act = fread_flag_number(fp);
            } else if (is("Cla")) {
                char_class = int(fread_int64(fp));
            } else if (is("Classes")) {
                char* list = fread_string_eol(fp);
                earlier.clear();
                // Reads numbers until strtol finds no digits. "2 0 5" gives the three classes 2, 0
                // and 5; on trailing text end equals p, and the break keeps the loop from running
                // forever.
                for (char* p = list; p && *p;) {
                    char* end;
                    const long number = strtol(p, &end, 10);
                    if (end == p)
                        break;
                    earlier.push_back(int(number));
                    p = end;
                }
                release_string(list);
                continue; // the line is read to its end already
            } else {
                fread_skip_line(fp);
            }
        }
    }
    fclose(fp);
    // Built after the scan, because it needs Cla, Classes, Incr and Act together, whatever their
    // order in the file.
    if (found)
        build_class_column(out.class_column, char_class, earlier, out.classes, out.act);
    return found;
}

// Whether a character of that name plays or is on a connection; a record
// loaded only for a command does not count.
bool playing_or_connecting(const char* name)
{
    // Filled by gram_string with the nominative of the Russian name, so a player can be found by
    // either of his names.
    char nominative[GRAM_TEXT_SIZE];
    auto named = [&](CHAR_DATA* ch) {
        if (!ch || !ch->pcdata || !ch->name)
            return false;
        if (!text_differs(ch->name, name))
            return true;
        return ch->short_descr && ch->short_descr[0] &&
               !text_differs(gram_string(nominative, ch->short_descr, 'i'), name);
    };
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        if (ch->valid && !(ch->act & PLR_LOADED) && named(ch))
            return true;
    // A character still logging in may not be in player_list yet, so the connections are searched
    // too.
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next)
        if (named(d->original()))
            return true;
    return false;
}

// Other records of the same account (players and connections), skip aside.
template <typename F>
void for_each_other_copy(const LOGIN_DATA& account, CHAR_DATA* skip, F f)
{
    // A player in the game can be reached both through player_list and through his connection.
    // Remembering the records already visited makes f run once for each.
    Vector<LOGIN_DATA*> seen;
    auto visit = [&](CHAR_DATA* ch) {
        if (!ch || ch == skip || !ch->valid || !ch->pcdata)
            return;
        LOGIN_DATA* copy = &ch->pcdata->login;
        // The account passed in is skipped by its address, since the caller has changed it
        // already. Another record counts as the same account only if both the id and the name
        // agree.
        if (copy == &account || copy->id != account.id || text_differs(copy->name.c_str(), account.name.c_str()))
            return;
        for (LOGIN_DATA* done : seen)
            if (done == copy)
                return;
        seen.push_back(copy);
        f(*copy);
    };
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        visit(ch);
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next)
        visit(d->original());
}

void make_wait(CHAR_DATA* ch, int pulses)
{
    // A longer wait already running is kept: 50 stays 50 when 36 is asked for, while 10 becomes
    // 36.
    ch->wait = std::max(ch->wait, pulses);
}

// The words of a command line, kept only while the command runs; the
// password among them is wiped when it is done.
struct Words {
    // Holds the whole line, the password included, which is why the destructor wipes it as well as
    // the password word.
    char buffer[LINE_SIZE];
    char target[LINE_SIZE] = "";
    char command[LINE_SIZE] = "";
    char name[LINE_SIZE] = "";
    char password[LINE_SIZE] = "";

    ~Words()
    {
        // explicit_bzero is used because a plain memset on an object about to die may be dropped
        // by the optimizer. Being in the destructor, it covers every return of do_multis.
        explicit_bzero(buffer, sizeof buffer);
        explicit_bzero(password, sizeof password);
    }
};

// What one multis command works on.
struct MultisCall {
    CHAR_DATA* user;
    CHAR_DATA* target;
    bool on_another; // the user acts on another character's account

    // Refers into the target's own record, so a change made through it is a change to that
    // character. The target must have pcdata; do_multis checks this before any call.
    LOGIN_DATA& account() const { return target->pcdata->login; }
    void say(const char* text) const { write_to_char(text, user); }
};

// Makes all its checks first and changes nothing until the new password is accepted. Then the
// records in the game drop the character, and the character gets a fresh account with that
// password.
void split(const MultisCall& call, const Words& words)
{
    if (!words.name[0]) {
        call.say("Необходимо указать отделяемого персонажа.\r\n");
        return;
    }
    // Asked before loading, so that a character in play or at login does not have its account
    // changed under it.
    if (playing_or_connecting(words.name)) {
        call.say("Отделяемый персонаж сейчас в игре.\r\n");
        return;
    }
    LoadedPlayer handle;
    handle.load(words.name);
    CHAR_DATA* leaving = handle.get(nullptr);
    if (!leaving || !leaving->pcdata) {
        call.say("Отделяемый персонаж не найден.\r\n");
        return;
    }
    // Can happen when the target was itself loaded just for this command, as playing_or_connecting
    // passes over such records.
    if (leaving == call.target) {
        call.say("Один и тот же персонаж.\r\n");
        return;
    }
    LOGIN_DATA& account = call.account();
    // Membership goes by id and not by name, so it still holds after a character was renamed.
    if (!account.find_multi(int(leaving->id))) {
        call.say(call.on_another ? "Персонажи на разных аккаунтах.\r\n"
                                 : "На Вашем аккаунте нет такого персонажа.\r\n");
        return;
    }
    if (account.count_multis() == 0) {
        call.say("Аккаунт ещё не зарегистрирован.\r\n");
        return;
    }
    if (!words.password[0]) {
        call.say("Необходимо указать пароль.\r\n");
        return;
    }
    // The leaving character pays, not the one who gives the command: with 499 points the split is
    // refused, with 500 it goes through and leaves 0. Acting on another's account costs nothing.
    if (!call.on_another && leaving->pcdata->quest_points < SPLIT_COST) {
        print_to_char(call.user, "У отделяемого персонажа не хватает QP. Необходимо минимум %d qp.\r\n", SPLIT_COST);
        return;
    }
    // The new account's password follows the rules of a new password.
    if (!check_new_password(call.user->desc, words.password)) {
        call.say("Новый пароль недопустим.\r\n");
        return;
    }

    // Every record of the account in the game lets the character go.
    Vector<String> names;
    // The names are copied out beforehand because account lives in the target's record, and the
    // loop below may take an entry out of that very list.
    for (const LoginMulti& m : account.multis)
        if (m.id != int(leaving->id))
            names.push_back(m.eng);
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player) {
        // The leaving record is passed over here, since its account is replaced as a whole further
        // down. Of the others only those that still list its id matter.
        if (ch == leaving || !ch->valid || !ch->pcdata || !ch->pcdata->login.find_multi(int(leaving->id)))
            continue;
        bool named = false;
        for (const String& n : names)
            named = named || !text_differs(n.c_str(), ch->name);
        if (named) {
            ch->pcdata->login.remove_multi(leaving);
            // Saved at once, so the file of this member does not keep listing the character that
            // left.
            save_character(ch);
        }
    }

    // The password is in place before the new account is first written.
    LOGIN_DATA& own = leaving->pcdata->login;
    // Empties the copy of the old account that came with the record, before the new password is
    // set and the account saved.
    own.clear();
    if (!own.set_password(leaving, words.password) || !own.save()) {
        log_bug("Could not save the split account of %s", leaving->name);
        call.say("Не удалось отделить персонажа.\r\n");
        return;
    }
    own.relink_all();
    // Taken only after the new account has been saved, so a failed save costs no points; the save
    // of the character below then stores the new sum.
    if (!call.on_another)
        leaving->pcdata->quest_points -= SPLIT_COST;
    save_character(leaving);

    char line[LINE_SIZE];
    // The line names the characters concerned and leaves the password out, since it goes both to
    // the log and to the wiznet.
    snprintf(line, sizeof line, "%s: split %s off the account of %s", call.user->name, leaving->name,
             call.target->name);
    log("%s", line);
    wiznet_text(line, call.user, WIZ_SITES, 0, call.user->level);
    if (call.on_another)
        print_to_char(call.user, "Персонаж {W%s{x отделён от аккаунта персонажа {W%s{x.\r\n", leaving->name,
                      call.target->name);
    else
        print_to_char(call.user, "Персонаж {W%s{x отделён от Вашего аккаунта, с него списано %d qp.\r\n",
                      leaving->name, SPLIT_COST);
}

// Joins the account of the named character to the target's. A player must pass the address rules
// and the password of the joining account; one who acts on another's account skips both, and the
// question about several characters too.
void add(const MultisCall& call, const Words& words)
{
    if (!words.name[0]) {
        call.say("Какого персонажа присоединить?\r\n");
        return;
    }
    if (!call.on_another && !words.password[0]) {
        call.say("Необходимо указать пароль.\r\n");
        return;
    }
    // A separate copy of the joining account, read before its character is loaded, so the address
    // and password checks need no character record.
    LOGIN_DATA joining;
    if (joining.load_by_char(words.name) != 3) {
        call.say("Присоединяемый персонаж не найден.\r\n");
        return;
    }
    LOGIN_DATA& account = call.account();
    if (!call.on_another) {
        // The rules are those of the joining account, the address is the one the user's account
        // has now. This comes before the password check, so from an address the rules exclude the
        // password is not even compared.
        if (!joining.ip_allowed(account.this_ip)) {
            call.say("Сработала защита по IP-адресу.\r\n");
            log("%s: multis IP defence checked for %s", call.user->name, words.name);
            make_wait(call.user, ADD_REFUSAL_WAIT);
            return;
        }
        if (!joining.check_password(words.password)) {
            call.say("Неправильный пароль.\r\n");
            log("%s: bad multis password for %s", call.user->name, words.name);
            // The name was typed by the player and goes into a text where a dollar sign starts a
            // code such as $N, so its own dollar signs have to be made literal.
            wiznet_broadcast("$N: bad multis password for $t.", call.user, literal_dollars(words.name).c_str(), WIZ_SITES,
                             0, call.user->level);
            make_wait(call.user, ADD_REFUSAL_WAIT);
            return;
        }
    }
    // Not only the named character but any member of the joining account in play stops the join,
    // as such a record would still hold the account in its old form.
    if (joining.any_multi_playing() || playing_or_connecting(words.name)) {
        call.say("Присоединяемый персонаж сейчас в игре.\r\n");
        return;
    }
    LoadedPlayer handle;
    handle.load(words.name);
    CHAR_DATA* joiner = handle.get(nullptr);
    if (!joiner || !joiner->pcdata) {
        call.say("Присоединяемый персонаж не найден.\r\n");
        return;
    }
    if (joiner == call.target) {
        call.say("Как это?\r\n");
        return;
    }
    if (account.find_multi(int(joiner->id))) {
        call.say("Этот персонаж уже на аккаунте.\r\n");
        return;
    }
    // A count of zero marks an account that is not registered yet; neither side of a join may be
    // one.
    if (account.count_multis() == 0) {
        call.say("Аккаунт ещё не зарегистрирован.\r\n");
        return;
    }
    if (joining.count_multis() == 0) {
        call.say("Присоединяемый персонаж ещё не зарегистрирован.\r\n");
        return;
    }
    // A joining account with one character is joined at once. With two or more, the first try only
    // sets the confirm bit and returns; the repeated command finds the bit, clears it and goes on,
    // so a later join asks again.
    if (joining.count_multis() >= 2 && !call.on_another && call.user->pcdata) {
        if (!(call.user->pcdata->confirm & CONFIRM_MULTIS_ADD)) {
            call.say("На присоединяемом аккаунте больше одного персонажа.\r\n"
                     "Чтобы продолжить, повторите эту команду.\r\n");
            call.user->pcdata->confirm |= CONFIRM_MULTIS_ADD;
            return;
        }
        call.user->pcdata->confirm &= ~CONFIRM_MULTIS_ADD;
    }

    // Comes before the other records are touched and before the saves below, so on failure this
    // function returns without having written anything.
    if (!account.absorb_account(joiner)) {
        call.say("Не удалось присоединить персонажа.\r\n");
        return;
    }
    // Every record that still holds the account in the game writes it back
    // some time (leaving, quitting): each must hold the joined account, the
    // target's password included, or it would undo the join.
    for_each_other_copy(account, joiner, [&](LOGIN_DATA& copy) {
        copy.multis = account.multis;
        // Takes the larger figure, so played time does not go down: 90 against 100 becomes 100,
        // and 120 stays 120.
        copy.played = std::max(copy.played, account.played);
        // Each record gets its own copy to merge from, so whatever merge does to its argument, the
        // next record still starts from the full history.
        IpHistory joined_history = joining.history;
        copy.history.merge(joined_history);
    });
    // The joiner was left out of the loop because it takes over the whole account here. This must
    // precede the saves, or its file would keep the old account.
    joiner->pcdata->login = account;
    save_character(joiner);
    save_character(call.target);
    account.save();

    char line[LINE_SIZE];
    snprintf(line, sizeof line, "%s: Concatenate %s and %s", call.user->name, joiner->name, call.target->name);
    log("%s", line);
    // Reuses the buffer, which is possible only because the log call above is done with it. The
    // wiznet text adds whose password now holds for the account.
    snprintf(line, sizeof line, "%s: Concatenate %s and %s, %s's password is set as account password",
             call.user->name, joiner->name, call.target->name, call.target->name);
    wiznet_text(line, call.user, WIZ_SITES, 0, call.user->level);
    if (call.on_another)
        print_to_char(call.user, "Персонаж {W%s{x присоединён к аккаунту персонажа {W%s{x.\r\n", joiner->name,
                      call.target->name);
    else
        print_to_char(call.user, "Персонаж {W%s{x присоединён к Вашему аккаунту.\r\n", joiner->name);
}

const TextTemplate& list_form(bool immortal)
{
    static const TextTemplate player_form(
        "      Имя      |     Раса     | Уровень |  Класс\n"
        "---------------+--------------+---------+---------\n"
        " {W{E$A___________{E{P$B___________{P{x | $C__________ |   $D_   | $E_____\n");
    static const TextTemplate immortal_form(
        "      Имя      |     Раса     | Уровень |  Класс  |     Id     | Первое имя\n"
        "---------------+--------------+---------+---------+------------+---------------\n"
        " {W{E$A___________{E{P$B___________{P{X | $C__________ |   $D_   | $E_____ | $F________ | "
        "{W{E$G___________{E{P$H___________{P{x\n");
    return immortal ? immortal_form : player_form;
}

// History records by their last use, oldest first.
Vector<const IpRecord*> records_by_last_use(const IpHistory& history)
{
    // The pointers lead into the history itself, so the result is good only while its records are
    // not added to or removed.
    Vector<const IpRecord*> sorted;
    for (const IpRecord& record : history.records)
        sorted.push_back(&record);
    // The sort is stable, so records with the same last use keep the order they are stored in.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const IpRecord* a, const IpRecord* b) { return a->last < b->last; });
    return sorted;
}

const char* domain_of(const IpRecord& record)
{
    // The domain is kept as an offset into the host name: with host "abc.de" an offset of 4 gives
    // "de". A negative offset counts as 0, and one at or past the end, here 6 or more, gives the
    // whole host.
    const unsigned offset = record.domain > 0 ? unsigned(record.domain) : 0;
    return offset < record.host.length() ? record.host.c_str() + offset : record.host.c_str();
}

// Returns a copy, so show_history can hold two times at once whatever buffer time_to_text uses. A
// null result becomes an empty text.
std::string time_text(int64_t when)
{
    const char* text = time_to_text(time_t(when));
    return text ? text : "";
}

void append_current_address(std::string& out, uint32_t address)
{
    // Fifteen characters for the longest dotted address and one for the terminator.
    char ip[16];
    char line[64];
    snprintf(line, sizeof line, "Нынешний адрес: {W%s{w\r\n", ip_to_text(ip, address));
    out += line;
}

// A history view: the title with the account's name, a line a record by
// its last use (oldest first), then the current address.
template <typename F>
void show_history_view(CHAR_DATA* viewer, const LOGIN_DATA& account, const char* title, F line_of)
{
    if (!viewer)
        return;
    // Collected in a growing string and sent in one piece, so the number of records is not bounded
    // by a line buffer.
    std::string out = title;
    out += account.name.c_str();
    out += "{w:\r\n";
    for (const IpRecord* r : records_by_last_use(account.history))
        out += line_of(*r);
    append_current_address(out, account.this_ip);
    write_to_char(out.c_str(), viewer);
}

} // namespace

void who_class_column(CHAR_DATA* ch, char (&out)[8])
{
    // Must be asked first, because the last branch reads pcdata. Each of the fixed texts is six
    // characters wide, like the column built for a player.
    if (ch->is_npc() || !ch->pcdata)
        snprintf(out, sizeof out, "NPC   ");
    else if (ch->level >= LEVEL_IMMORTAL)
        snprintf(out, sizeof out, "Imm.  ");
    else
        build_class_column(out, ch->pcdata->char_class, ch->pcdata->more_classes, ch->pcdata->incarnations, ch->act);
}

// Prefers the record in memory, which may be newer than the file, and reads the file only when no
// such player is found. False means the name was empty or the file gave no full summary.
bool read_player_summary(const char* name, PlayerSummary& out)
{
    if (!name || !name[0])
        return false;
    // Starts from defaults, so nothing from an earlier use of out can remain in fields the file
    // lacks.
    out = PlayerSummary();
    if (CHAR_DATA* ch = find_player_by_name(name)) {
        out.eng = ch->name;
        out.rus = ch->short_descr ? ch->short_descr : "";
        out.race = ch->race;
        out.sex = ch->true_sex;
        out.level = ch->level;
        out.classes = ch->pcdata->incarnations;
        out.act = ch->act;
        who_class_column(ch, out.class_column);
        return true;
    }
    return summary_from_file(name, out);
}

void LOGIN_DATA::show_multis(CHAR_DATA* viewer) const
{
    if (!viewer)
        return;
    TextTemplate sheet(list_form(viewer->level >= LEVEL_IMMORTAL));
    sheet.set_target(viewer);
    sheet.print_line(0);
    sheet.print_line(1);
    for (const LoginMulti& m : multis) {
        sheet.set('F', m.id, TEMPLATE_RIGHT);
        // The first names are shown only if one of them differs from the present name. Otherwise
        // they are set blank and not left alone, because the same sheet serves every row.
        const bool renamed = m.eng0 != m.eng || m.rus0 != m.rus;
        sheet.set('G', renamed ? m.eng0 : String(), TEMPLATE_CENTER);
        sheet.set('H', renamed ? m.rus0 : String(), TEMPLATE_CENTER);
        PlayerSummary summary;
        if (read_player_summary(m.eng.c_str(), summary)) {
            char rus[GRAM_TEXT_SIZE];
            sheet.set('A', summary.eng, TEMPLATE_CENTER);
            sheet.set('B', gram_string(rus, summary.rus.c_str(), 'i'), TEMPLATE_CENTER);
            sheet.set('C', summary.race && summary.race->name ? summary.race->name : "", TEMPLATE_CENTER);
            sheet.set('D', summary.level, TEMPLATE_CENTER);
            sheet.set('E', summary.class_column, TEMPLATE_RIGHT);
        } else {
            // Without a summary the row still appears, with the names the account itself keeps and
            // the other columns blank.
            sheet.set('A', m.eng, TEMPLATE_CENTER);
            sheet.set('B', m.rus, TEMPLATE_CENTER);
            sheet.set('C', "", TEMPLATE_CENTER);
            sheet.set('D', "", TEMPLATE_CENTER);
            sheet.set('E', "", TEMPLATE_RIGHT);
        }
        sheet.print_line(2);
    }
    const int count = count_multis();
    // The endings are for one, a few and many: 1 персонаж, 2 персонажа, 5 персонажей.
    print_to_char(viewer, "\r\nВсего %d персонаж%s.\r\n", count, plural_form(count, "", "а", "ей"));
    print_to_char(viewer, "Email: {W%s{x\r\n", email.c_str());
}

void LOGIN_DATA::show_access_rules(CHAR_DATA* viewer) const
{
    if (!viewer)
        return;
    std::string out = "Правила доступа:\r\n";
    for (int i = 0; i < ACCESS_RULES; ++i) {
        // Two buffers, because the last case prints both ends of a range in one call.
        char low[16], high[16];
        char line[256];
        const int rule = i + 1;
        // Must stand before the test for equal ends, or an unused rule, with both ends 0, would be
        // shown as a single allowed address.
        if (min_ip[i] == 0 && max_ip[i] == 0)
            snprintf(line, sizeof line, "Правило %d:\t{DЗарезервировано{w.\r\n", rule);
        else if (min_ip[i] == 0 && max_ip[i] == 0xFFFFFFFF)
            snprintf(line, sizeof line, "Правило %d:\t{GВсе адреса разрешены.{w\r\n", rule);
        else if (min_ip[i] == max_ip[i])
            snprintf(line, sizeof line, "Правило %d:\tРазрешён адрес {W%s{w\r\n", rule, ip_to_text(low, min_ip[i]));
        else
            snprintf(line, sizeof line, "Правило %d:\tРазрешены адреса от {W%s{w до {W%s{w\r\n", rule,
                     ip_to_text(low, min_ip[i]), ip_to_text(high, max_ip[i]));
        out += line;
    }
    append_current_address(out, this_ip);
    write_to_char(out.c_str(), viewer);
}

void LOGIN_DATA::show_history(CHAR_DATA* viewer) const
{
    show_history_view(viewer, *this, "История игры для группы персонажей {W", [](const IpRecord& r) {
        // Three texts are used in one call, so each needs its own buffer. The range comes from the
        // mask: if it clears the last byte, an address ending in 77 gives a range from 0 to 255 in
        // that byte. total is in seconds, so 5400 prints as 1.50 hours.
        char low[16], high[16], last[16];
        const std::string first_use = time_text(r.first);
        const std::string last_use = time_text(r.last);
        char line[2048];
        snprintf(line, sizeof line,
                 "Домен: {W%s{w (последний: {W%s{w)\r\n IP: {W%s - %s{w (последний: {W%s{w)\r\n"
                 " Применялся с {W%s{w по {W%s{w\r\n Наиграно часов: {W%.2f{w\r\n",
                 domain_of(r), r.host.c_str(), ip_to_text(low, r.ip & r.mask), ip_to_text(high, r.ip | ~r.mask),
                 ip_to_text(last, r.ip), first_use.c_str(), last_use.c_str(), double(r.total) / 3600);
        return std::string(line);
    });
}

void LOGIN_DATA::show_history_brief(CHAR_DATA* viewer) const
{
    show_history_view(viewer, *this, "Краткая история игры для группы персонажей {W", [](const IpRecord& r) {
        char last[16];
        const std::string last_use = time_text(r.last);
        char line[1024];
        snprintf(line, sizeof line, "До: {W%s{w Часов: {W%8.2f{w IP: {W%-15s{w Домен: {W%s{w\r\n",
                 last_use.size() > 4 ? last_use.c_str() + 4 : "", double(r.total) / 3600, ip_to_text(last, r.ip),
                 domain_of(r));
        return std::string(line);
    });
}

// Works out whose account is meant, cuts the line into words and hands over to the list, split or
// add step. From trust 103 on the line is account, command, name, password; below that the account
// is left out. The result is false on every path.
bool do_multis(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    Words words;
    // The words are cut from a private copy, which can be wiped afterwards; a line longer than
    // 4095 bytes is cut off.
    snprintf(words.buffer, sizeof words.buffer, "%s", argument ? argument : "");
    char* rest = words.buffer;

    // Declared at function level, as call.target may point to the character it loaded until the
    // command is over.
    LoadedPlayer loaded;
    MultisCall call{ch, ch, false};
    if (trust_level(ch) >= ACT_ON_ANY_ACCOUNT) {
        rest = split_first_word(rest, words.target);
        if (!words.target[0]) {
            write_to_char("Не указан аккаунт.\r\n", ch);
            return false;
        }
        loaded.load(words.target);
        call.target = loaded.get(nullptr);
        if (!call.target || !call.target->pcdata) {
            write_to_char("Аккаунт не найден.\r\n", ch);
            return false;
        }
        // An equal level is enough; only a target of higher level is refused.
        if (call.target->level > ch->level) {
            write_to_char("Не хватает уровня.\r\n", ch);
            return false;
        }
        // Naming oneself still counts as one's own account, so the password, address and quest
        // point rules apply as for a player.
        call.on_another = call.target != ch;
    }
    // Covers a caller that has no player data and did not go through the target check above;
    // account() depends on it.
    if (!call.target->pcdata)
        return false;
    rest = split_first_word(rest, words.command);
    rest = split_first_word(rest, words.name);
    // Words after the password are ignored, and a missing word leaves its buffer empty, which
    // split and add test for.
    split_first_word(rest, words.password);

    // The test for an empty word comes first in each branch, so the command without words does not
    // depend on how keyword_matches treats one and ends at the list of commands.
    if (words.command[0] && keyword_matches(ch, words.command, "-list|список"))
        call.account().show_multis(ch);
    else if (words.command[0] && keyword_matches(ch, words.command, "-split|отделить"))
        split(call, words);
    else if (words.command[0] && keyword_matches(ch, words.command, "-add|добавить"))
        add(call, words);
    else
        write_to_char("Возможные команды: {C{Elist{E{Pсписок{P{x, {C{Esplit{E{Pотделить{P{x, "
                      "{C{Eadd{E{Pдобавить{P{x.\r\n",
                      ch);
    return false;
}
