// Deleting characters for good, restoring them, and divorce.
#include "act_comm.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "act.h"
#include "arguments.h"
#include "clans.h"
#include "comm.h"
#include "find.h"
#include "fread.h"
#include "handlers.h"
#include "login.h"
#include "mem.h"
#include "name_lists.h"
#include "names.h"
#include "newolc.h"
#include "newolc_sidetables.h"
#include "password_hashing.h"
#include "paths.h"
#include "remort.h"
#include "russian.h"
#include "save.h"
#include "service_standins.h"
#include "stats.h"
#include "strutil.h"
#include "util.h"
#include "wear.h"
#include "wiznet.h"

namespace {

// Below this level a character who was never reborn leaves no backup.
constexpr int DELETE_BACKUP_LEVEL = 10;
// Reaching this count earns a backup at whatever level, while the level has to exceed its own
// limit. Level 11 with one incarnation gets a backup, level 10 with one gets none, and level 3
// with two gets one.
constexpr int DELETE_BACKUP_INCARNATIONS = 2;
// What a wrong password costs in pulses.
constexpr int DELETE_WRONG_PASSWORD_WAIT = 40;
// The quest points a restore costs per life.
constexpr int UNDELETE_PRICE_PER_LIFE = 1000;
// More names than any list holds: a removal never pushes one out.
constexpr int DELETE_LIST_LIMIT = 100000;

const char DELETE_ARMED_TEXT[] = "Введи просто {Cdelete{x (без аргументов) для подтверждения удаления.\r\n"
                                 "ВНИМАНИЕ: это необратимая команда. Прочитай help undelete.\r\n"
                                 "Введение команды {Bdelete{x с аргументом есть отмена попытки самоуничтожения.\r\n";
// The time is spelled out in the text, so a change of DELETE_WRONG_PASSWORD_WAIT needs a change
// here as well.
const char DELETE_WRONG_PASSWORD_TEXT[] = "Неправильный пароль.  Ждём 10 секунд.\r\n";

// ---------------------------------------------------------------------------
// The password check beside the game loop

// The answer goes to the character who asked, if he is still the one
// playing under that record; his lines wait for it.
class DeletePasswordCheck final : public HashWaiter {
public:
    // The id is copied now because the character may be gone when the answer comes, and reading it
    // through the pointer would then touch freed memory.
    explicit DeletePasswordCheck(CHAR_DATA* ch) : ch_(ch), id_(ch->id) {}
    void hashed(const HashRequest& answer) override;
    // For comparing addresses; the pointer may be stale, so it must not be followed.
    const CHAR_DATA* who() const { return ch_; }

private:
    CHAR_DATA* ch_;
    unsigned id_;
};

// The checks still waiting for an answer. The list does not own them: each one takes itself out
// and frees itself in hashed().
std::vector<DeletePasswordCheck*>& pending_checks()
{
    static std::vector<DeletePasswordCheck*> checks;
    return checks;
}

// Both ways of checking end here, the immediate one and the one beside the loop. A match deletes
// nothing yet; it arms the confirmation that do_delete looks for.
void finish_delete_check(CHAR_DATA* ch, bool matched)
{
    if (!ch || !ch->valid || !ch->pcdata)
        return;
    if (!matched) {
        // A longer wait already running is kept: 60 stays 60, while 10 becomes 40.
        ch->wait = std::max(ch->wait, DELETE_WRONG_PASSWORD_WAIT);
        write_to_char(DELETE_WRONG_PASSWORD_TEXT, ch);
        return;
    }
    ch->pcdata->confirm |= CONFIRM_DELETE;
    write_to_char(DELETE_ARMED_TEXT, ch);
    wiznet_broadcast("$N намеревается уничтожить свой персонаж.", ch, nullptr, 0, 0, 0);
}

void DeletePasswordCheck::hashed(const HashRequest& answer)
{
    auto& checks = pending_checks();
    // The entry goes first, whatever the answer: it would otherwise point at a freed object and
    // leave delete_check_pending true for that address.
    checks.erase(std::remove(checks.begin(), checks.end(), this), checks.end());
    CHAR_DATA* ch = lookup_online_player_by_id(int(id_));
    // Both the id and the address must agree. An address can be reused by another character, and
    // the same id can come back under a new record; in either case the answer is dropped.
    if (ch && ch == ch_) {
        finish_delete_check(ch, answer.matched(0));
        if (ch->desc)
            ch->desc->had_input = true; // the answer is shown like a command's
    }
    // The waiter was made with new for this one answer, so it ends here; no member may be used
    // after this.
    delete this;
}

// Starts the check and, where no hashing is needed, finishes it within the same command. Otherwise
// it returns at once and the result arrives through DeletePasswordCheck::hashed. The caller has
// already made sure that pcdata exists.
void check_delete_password(CHAR_DATA* ch, const char* password)
{
    auto* request = new HashRequest;
    request->check(password, ch->pcdata->login.password.c_str());
    if (!request->needs_hashing()) {
        request->run();
        const bool matched = request->matched(0);
        delete request;
        finish_delete_check(ch, matched);
        return;
    }
    auto* waiter = new DeletePasswordCheck(ch);
    // Listed before the request is handed over, so that hashed() finds its entry however soon the
    // answer comes.
    pending_checks().push_back(waiter);
    hash_beside_loop(request, waiter);
}

// ---------------------------------------------------------------------------
// Deleting

bool path_of(char (&out)[1024], PathSlot folder, const char* name, const char* extension = "")
{
    // An unset folder is passed as an empty string instead of null. False means that no path was
    // made and the buffer must not be used.
    return player_file_path(out, sizeof out, mud.path[folder] ? mud.path[folder] : "", name, extension);
}

// A name list loses the name; true when it held it.
bool remove_listed_name(Vector<String>& names, const char* name)
{
    for (unsigned i = 0; i < names.size(); ++i)
        if (!text_differs(names[i].c_str(), name)) {
            // The first match ends the search, so the index is not used again after the list has
            // shifted.
            names.remove(i, 1);
            return true;
        }
    return false;
}

// The owner words naming the character become the heir's name.
bool replace_owner(String& owners, const char* name, const char* heir)
{
    std::string edited;
    bool replaced = false;
    char word[256];
    // The splitter gets a writable copy, so the owner text itself stays whole until the new list
    // is complete.
    std::string text = owners.c_str();
    char* rest = text.data();
    for (;;) {
        rest = split_first_word(rest, word);
        if (!word[0])
            break;
        // With the name "boris" and the heir "oleg", the list "anna boris vera" becomes "anna oleg
        // vera"; other words keep their place.
        const bool his = !text_differs(word, name);
        replaced = replaced || his;
        if (!edited.empty())
            edited += ' ';
        edited += his ? heir : word;
    }
    // A list without the name is left exactly as it was, spacing included.
    if (replaced)
        owners = edited.c_str();
    return replaced;
}

// The homes of the mansion area forget the deleted character.
void release_mansion_rooms(const char* name, const char* heir)
{
    if (!mansion_area)
        return;
    bool changed = false;
    for (ROOM_INDEX_DATA* room = mansion_area->rooms; room; room = room->next_in_area) {
        // The call stands to the left of the || on purpose: the other way round, the first changed
        // room would keep the later ones from being edited.
        changed = replace_owner(room->owner_text, name, heir) || changed;
        // A guest is simply struck off; the heir takes over ownership but no guest entries.
        if (room->home && exact_word_in_list(name, room->home->guests.c_str())) {
            word_list_update(room->home->guests, name, WORD_LIST_REMOVE, DELETE_LIST_LIMIT);
            changed = true;
        }
    }
    // One write after the loop covers all the rooms, and none happens when no room named him. A
    // failed write is logged and the deletion goes on.
    if (changed && !write_area_files(mansion_area, false))
        log_bug("delete_char: the mansion area could not be saved after %s was deleted.", name);
}

} // namespace

bool delete_check_pending(const CHAR_DATA* ch)
{
    if (!ch)
        return false;
    for (const DeletePasswordCheck* check : pending_checks())
        if (check->who() == ch)
            return true;
    return false;
}

void divorce(CHAR_DATA* ch)
{
    if (!ch || ch->is_npc() || !ch->pcdata || ch->pcdata->spouse.length() == 0)
        return;
    const std::string spouse_name = ch->pcdata->spouse.c_str();
    LoadedPlayer holder;
    // The name is about to be used for loading a player, so one that fails the alphabet check is
    // not tried.
    if (check_name_alphabet(spouse_name.c_str()) >= 0)
        holder.load(spouse_name.c_str());
    CHAR_DATA* spouse = holder.get(nullptr);
    // Without a usable spouse record this half is skipped and the character is still freed below.
    // The test against ch keeps someone married to himself out of the partner's branch.
    if (spouse && spouse != ch && spouse->pcdata) {
        spouse->pcdata->spouse = "";
        act(spouse, nullptr, ch, TO_CHAR | TO_VISALWAYS_ALL, POS_DEAD,
            "$N разводится с тобой - ты теперь вновь свободн$gый|ый|ая|| $gмужчина|мужчина|женщина||!");
        // A spouse in the game has his file follow at once; a loaded one is
        // saved as the holder lets him go.
        holder.save();
    }
    ch->pcdata->spouse = "";
    act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD,
        "Ты теперь вновь $gсвободный|свободный|свободная|| $gмужчина|мужчина|женщина||!");
    // The time is noted for the one who divorces, not for the spouse.
    ch->pcdata->last_divorce = current_time;
}

void delete_char(CHAR_DATA* ch)
{
    if (!ch || !ch->valid || ch->is_npc() || !ch->pcdata)
        return;
    PC_DATA* pc = ch->pcdata;
    const std::string name = ch->name;
    char player_path[1024], backup_path[1024], gods_path[1024];
    // All the paths are made before the first change: a name that gives no path stops the deletion
    // with nothing touched, and the file steps after raw_quit no longer need the character.
    if (!path_of(player_path, PATH_PLAYER_DIR, name.c_str()) || !path_of(backup_path, PATH_DELETED_DIR, name.c_str()) ||
        !path_of(gods_path, PATH_GODS_DIR, name.c_str())) {
        log_bug("delete_char: no file name for the player %s", name.c_str());
        return;
    }

    // The backup comes before any change, so that a failed one leaves the
    // character, his clan, the lists and his spouse as they were.
    const bool backup_due = ch->level > DELETE_BACKUP_LEVEL || pc->incarnations >= DELETE_BACKUP_INCARNATIONS;
    if (backup_due && !copy_player_file(player_path, backup_path)) {
        wiznet_broadcast("Error on creation backup file of $N. Player NOT deleted.", ch, nullptr, 0, 0, 0);
        return;
    }

    forget_all(ch);
    if (pc->clan)
        clan_remove_member(ch);
    if (remove_listed_name(helper_names(), name.c_str()))
        save_helpers();
    if (remove_listed_name(tester_names(), name.c_str()))
        save_testers();

    {
        // Only the owner restrictions, with the quest points out of the way.
        const int quest_points = pc->quest_points;
        pc->quest_points = 0;
        ch->check_worn_objects(WORN_CHECK_LIMITED);
        // Put back before raw_quit, which still saves a character whose file exists.
        pc->quest_points = quest_points;
    }
    divorce(ch);

    // The Russian name is freed only when it is his: another may hold it now.
    const char* rus_path = rus_name_path(ch->short_descr);
    char rus_owner[MAX_NAME_LENGTH + 1];
    // The name is also freed when its file cannot be read; it is kept only when the file names
    // somebody else.
    if (rus_path && (!read_name_file(rus_path, rus_owner) || !text_differs(rus_owner, name.c_str())))
        rus_delete(ch->short_descr);
    LOGIN_DATA& account = pc->login;
    // He leaves the account before the count below, so zero there means that he was its last
    // character.
    account.remove_multi(ch);
    wiznet_broadcast("Персонаж $N удалён.", ch, nullptr, 0, 0, 0);

    const bool account_empty = account.count_multis() == 0;
    // Copied because the account record belongs to the character, who is gone after raw_quit,
    // while the name is still needed for the files.
    const std::string account_name = account.name.c_str();
    // The homes pass to the account as long as it has other characters; after the last one the
    // owner word becomes a marker.
    release_mansion_rooms(name.c_str(), account_empty ? "-Deleted-" : account_name.c_str());

    // The file goes next, so a save that fails does not keep him here.
    raw_quit(ch, QUIT_DELETED);
    // A file that is already missing counts as removed; other errors are logged without stopping
    // the remaining steps.
    if (remove(player_path) != 0 && errno != ENOENT)
        log_bug("delete_char: cannot remove %s: %s", player_path, strerror(errno));
    if (account_empty) {
        char account_path[1024], account_backup[1024];
        // The account file is moved, not erased, because do_undelete reads it back from there. A
        // missing file ends the chain quietly; a failed rename is what gets logged.
        if (path_of(account_path, PATH_ACCOUNT_DIR, account_name.c_str(), ".ips") &&
            path_of(account_backup, PATH_DELETED_DIR, account_name.c_str(), ".ips") && file_exists(account_path) &&
            rename(account_path, account_backup) != 0)
            log_bug("delete_char: cannot move %s to %s: %s", account_path, account_backup, strerror(errno));
    }
    if (remove(gods_path) != 0 && errno != ENOENT)
        log_bug("delete_char: cannot remove %s: %s", gods_path, strerror(errno));
}

// Deletion takes two commands: the first, with the password, arms the confirmation bit, and a
// second without an argument carries it out. Once armed, an argument of whatever kind cancels,
// even the right password.
bool do_delete(CHAR_DATA* ch, char* argument)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return false;
    PC_DATA* pc = ch->pcdata;
    const char* typed = argument ? skip_blanks(argument) : "";
    if (pc->confirm & CONFIRM_DELETE) {
        if (*typed) {
            write_to_char("Состояние самоуничтожения отменено.\r\n", ch);
            pc->confirm &= ~CONFIRM_DELETE;
            return false;
        }
        // The character may no longer exist after this call, so neither ch nor pc may be touched
        // before returning.
        delete_char(ch);
        return false;
    }
    if (!*typed) {
        write_to_char("Введите {Cdelete <Ваш пароль>{x\r\n", ch);
        return false;
    }
    // A second command during a running check is ignored, so one character has at most one check
    // waiting.
    if (delete_check_pending(ch))
        return false;
    check_delete_password(ch, typed);
    return false;
}

// ---------------------------------------------------------------------------
// Restoring

namespace {

// A loaded deleted character that is let go unless the restore completes.
class UndeleteRecord {
public:
    UndeleteRecord() = default;
    // Runs on each return from do_undelete after the load, the successful one included; by then
    // the restored character lives in his saved file.
    ~UndeleteRecord()
    {
        if (ch)
            discard_unplaced_player(ch);
    }
    // A copy would let the same character go twice.
    UndeleteRecord(const UndeleteRecord&) = delete;
    UndeleteRecord& operator=(const UndeleteRecord&) = delete;
    CHAR_DATA* ch = nullptr;
};

bool typed_as_latin(const char* name)
{
    // Looks at the first byte alone. An empty word fails too, which is how a missing second name
    // is caught; the rest is left to valid_file_name.
    return name[0] && !is_cyrillic_letter(static_cast<unsigned char>(name[0]));
}

bool valid_file_name(const char* name)
{
    return check_name_alphabet(name) >= 0 && is_latin_name(name);
}

// Every copy of the account that a player in the game holds learns of the
// restored character; its next save would drop him otherwise.
void add_to_copies_in_game(const LOGIN_DATA& account, CHAR_DATA* restored)
{
    auto visit = [&](CHAR_DATA* player) {
        // Id and name must both match, so an account that shares just one of them is not given the
        // character.
        if (player && player->pcdata && player->pcdata->login.id == account.id &&
            !text_differs(player->pcdata->login.name.c_str(), account.name.c_str()))
            player->pcdata->login.add_multi(restored);
    };
    for (CHAR_DATA* player = player_list; player; player = player->next_player)
        visit(player);
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next)
        visit(d->original());
}

} // namespace

// The first name is the deleted character, the second a character whose account takes him in. The
// same name twice restores him with his own account. Until the saves begin, each refusal leaves
// the files as they were.
bool do_undelete(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    char first[256], second[256];
    char* rest = split_first_word(argument, first);
    split_first_word(rest, second);
    if (!typed_as_latin(first) || !typed_as_latin(second)) {
        write_to_char("Нужно английское имя.\r\n", ch);
        return false;
    }
    // The names become file names: nothing else is looked at before this.
    if (!valid_file_name(first)) {
        write_to_char("Некорректное первое имя.\r\n", ch);
        return false;
    }
    if (!valid_file_name(second)) {
        write_to_char("Некорректное второе имя.\r\n", ch);
        return false;
    }
    // Both names are brought to one case after validation and before they are compared or turned
    // into paths.
    to_name_case(first);
    to_name_case(second);
    const bool own_account = !text_differs(first, second);

    char player_path[1024], backup_path[1024], account_backup[1024];
    if (!path_of(player_path, PATH_PLAYER_DIR, first) || !path_of(backup_path, PATH_DELETED_DIR, first) ||
        !path_of(account_backup, PATH_DELETED_DIR, first, ".ips"))
        return false;
    // Somebody may have taken the name since the deletion, and saving the restored character would
    // overwrite his file.
    if (file_exists(player_path)) {
        write_to_char("Уже создан другой персонаж с таким же английским именем.\r\n", ch);
        return false;
    }
    LOGIN_DATA other;
    if (!own_account) {
        char multi_path[1024];
        if (!path_of(multi_path, PATH_PLAYER_DIR, second) || !file_exists(multi_path)) {
            write_to_char("Персонаж-мультис ещё не создан.\r\n", ch);
            return false;
        }
        // 3 is the one result accepted as a full load, here and for the character below.
        if (other.load_by_char(second) != 3) {
            write_to_char("Не могу загрузить права персонажа-мультиса.\r\n", ch);
            return false;
        }
        if (other.count_multis() == 0) {
            write_to_char("Персонаж-мультис ещё не зарегистрирован.\r\n", ch);
            return false;
        }
    }
    if (!file_exists(backup_path)) {
        write_to_char("Не существует такого удалённого персонажа.\r\n", ch);
        return false;
    }

    UndeleteRecord record;
    record.ch = create_player_char(first, nullptr);
    CHAR_DATA* victim = record.ch;
    if (!victim)
        return false;
    // The account is settled below; the file's own is not read.
    victim->pcdata->login.loaded = true;
    const char* deleted_dir = mud.path[PATH_DELETED_DIR] ? mud.path[PATH_DELETED_DIR] : "";
    const int loaded = load_char_obj(victim, LOAD_TAKEOVER, deleted_dir, false);
    if (loaded != 3) {
        log("Error loading char %s, from dir '%s' code: %d", first, deleted_dir, loaded);
        write_to_char("Не могу загрузить удалённого персонажа.\r\n", ch);
        return false;
    }

    const char* found_path = rus_name_path(victim->short_descr);
    const std::string rus_path = found_path ? found_path : "";
    char holder[MAX_NAME_LENGTH + 1];
    // An absent or unreadable name file, or one that already names him, does not block the
    // restore.
    if (!rus_path.empty() && read_name_file(rus_path.c_str(), holder) && text_differs(holder, victim->name)) {
        print_to_char(ch, "Русское имя персонажа уже занято персонажем %s.\r\n", holder);
        return false;
    }

    char account_path[1024];
    if (!path_of(account_path, PATH_ACCOUNT_DIR, first, ".ips"))
        return false;
    // An account file this restore makes goes again when the restore fails.
    const bool account_existed = file_exists(account_path);

    // Three incarnations cost 3000 points. The price comes off before the save, so the restored
    // file already holds the reduced sum.
    victim->pcdata->quest_points -= UNDELETE_PRICE_PER_LIFE * victim->pcdata->incarnations;
    LOGIN_DATA& account = victim->pcdata->login;
    account.clear();
    if (!own_account) {
        // The character's own record needs just the name and id of the account; his place in its
        // list is added by add_multi_and_save below.
        account.name = other.name;
        account.id = other.id;
    } else if (file_exists(account_backup)) {
        LOGIN_DATA restored;
        // A backup that loads is handed to him and he is listed in it again, since delete_char
        // took him off. One that fails is cleared, and the empty name then leads to a new account.
        if (restored.load(first, account_backup, false)) {
            restored.hand_over(victim);
            account.add_multi(victim);
        } else {
            account.clear();
        }
    }
    const bool account_saved =
        !own_account || (account.name.length() == 0 ? account.create_for(victim) : account.save());
    // The order matters: each step runs only if the one before succeeded, so the other account is
    // not told of a character whose file could not be saved.
    if (!account_saved || !save_character(victim) || (!own_account && !other.add_multi_and_save(victim))) {
        // An account file that was there before the restore is not this command's to remove.
        if (own_account && !account_existed)
            remove(account_path);
        write_to_char("Ошибка сохранения персонажа.\r\n", ch);
        return false;
    }

    if (!own_account)
        add_to_copies_in_game(other, victim);
    // The backups go only after all the saves have succeeded, so a failed restore can be tried
    // again.
    remove(backup_path);
    if (own_account)
        remove(account_backup);
    // Claims the Russian name again, which delete_char had freed.
    if (!rus_path.empty())
        write_name_file(rus_path.c_str(), victim->name);
    write_to_char("Персонаж успешно восстановлен.\r\n", ch);
    return true;
}
