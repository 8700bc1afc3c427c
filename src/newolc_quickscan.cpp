// The quick scan of a player file: only the head of the file, up to the
// board marks, is read for what the clan member lists show.
#include "newolc_sidetables.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "find.h"
#include "game.h"
#include "fread.h"
#include "grammar.h"
#include "login.h"
#include "lookup.h"
#include "mem.h"
#include "name_lists.h"
#include "paths.h"
#include "save.h"
#include "service_standins.h"
#include "tables.h"
#include "util.h"

namespace {

constexpr int LEADER_STATUS = 10;
constexpr int BOARD_LINES = 7;
constexpr int TAG_SIZE = int(sizeof(CLANPLR_DATA::class_tag));

const char* who_name(int char_class)
{
    return char_class >= 0 && char_class < CLASS_COUNT ? class_table[char_class].who_name : "";
}

struct ScanState {
    CLANPLR_DATA* member;
    CLAN_DATA* clan = nullptr;
    int char_class = -1;
    int classes = 0; // the multiclass count read so far
    char specialisation = '\0';
    int id = 0;
    int quests_won = 0;
    int quests_taken = 0;
    String login{};     // the account, which keeps the last logout
    int64_t logout = 0; // the old files' own record of it
};

// '+' and the specialisation letter, or two blanks.
void put_tail(char* tag, char specialisation)
{
    tag[4] = specialisation ? '+' : ' ';
    tag[5] = specialisation ? specialisation : ' ';
    tag[6] = '\0';
}

// The class numbers after the main class: one letter each, then the main
// class's letter, as many as the four places hold.
void read_more_classes(FILE* fp, ScanState& s)
{
    char* tag = s.member->class_tag;
    std::string letters;
    if (s.classes >= 1) {
        for (int i = 0; i < s.classes - 1; ++i) {
            const int other = int(fread_int64(fp));
            if (const char* who = who_name(other); *who)
                letters += who[0];
        }
        if (const char* who = who_name(s.char_class); *who)
            letters += who[0];
    } else {
        letters = who_name(s.char_class);
    }
    letters.resize(4, ' ');
    memcpy(tag, letters.data(), 4);
    put_tail(tag, s.specialisation);
}

// A '~' string: a new managed copy, or null after a logged error.
bool read_text(FILE* fp, String& into)
{
    const char* text = fread_string_temp(fp);
    if (!text)
        return false;
    into = text;
    return true;
}

// One key; false when the file ends the scan (its board marks were read,
// or a string could not be).
bool read_key(FILE* fp, const char* word, ScanState& s, bool& finished)
{
    CLANPLR_DATA* m = s.member;
    auto is = [word](const char* key) { return !text_differs(word, key); };
    switch (word[0]) {
    case 'A':
        if (is("Act")) {
            s.specialisation = specialisation_letter(fread_flag_number(fp));
            if (s.specialisation && s.classes < 1)
                put_tail(m->class_tag, s.specialisation);
        } else if (is("Alig")) {
            m->alignment = int(fread_int64(fp));
        }
        break;
    case 'C':
        if (is("Clan")) {
            const char* text = fread_string_temp(fp);
            if (!text)
                return false;
            s.clan = clan_by_name(text);
        } else if (is("Cla")) {
            s.char_class = int(fread_int64(fp));
            snprintf(m->class_tag, TAG_SIZE, "%s   ", who_name(s.char_class));
        } else if (is("Classes")) {
            read_more_classes(fp, s);
        } else if (is("ClanS")) {
            m->rank = int(fread_int64(fp));
            if (m->rank == LEADER_STATUS && m->name.length() && s.clan)
                word_list_update(s.clan->leaders, m->name.c_str(), WORD_LIST_ADD, 1000);
        }
        break;
    case 'D':
        if (is("Description") || is("Desc")) {
            if (!fread_string_temp(fp))
                return false;
        }
        break;
    case 'I':
        if (is("Incr"))
            s.classes = int(fread_int64(fp));
        else if (is("Id"))
            s.id = int(fread_int64(fp));
        break;
    case 'L':
        if (is("Levl")) {
            m->level = int(fread_int64(fp));
        } else if (is("Login")) {
            if (!read_text(fp, s.login))
                return false;
        } else if (is("LogO")) {
            s.logout = fread_int64(fp);
        }
        break;
    case 'N':
        if (is("Name")) {
            if (!read_text(fp, m->name))
                return false;
        } else if (is("Notes2")) {
            for (int i = 0; i < BOARD_LINES; ++i)
                if (!fread_string_temp(fp))
                    return false;
            finished = true;
            return true;
        }
        break;
    case 'P':
        if (is("PKGroup"))
            m->pk_group = int(fread_int64(fp));
        break;
    case 'R':
        if (is("Race") && !read_text(fp, m->race_name))
            return false;
        break;
    case 'S':
        if (is("ShD")) {
            const char* text = fread_string_temp(fp);
            if (!text)
                return false;
            char form[GRAM_TEXT_SIZE];
            m->short_descr = gram_string(form, text, 'I');
        } else if (is("StatAllGlQuests")) {
            s.quests_taken = int(fread_int64(fp));
        } else if (is("StatWinGlQuests")) {
            s.quests_won = int(fread_int64(fp));
        }
        break;
    case 'T':
        if (is("TSex") || is("TrueSex"))
            m->true_sex = int(fread_int64(fp));
        break;
    default:
        break;
    }
    fread_skip_line(fp);
    return true;
}

// The player's last logout, from the player in the game, else from its
// account (or an old file's own record); the file's modification time when
// the player cannot be had (or never logged out). Only read: loading the
// player to ask would save it again on the way out, and every boot would
// rewrite every player and account file.
int64_t last_seen(const char* name, const char* path, bool loadable, const ScanState& s)
{
    int64_t seen = 0;
    const CHAR_DATA* online = nullptr;
    for (const CHAR_DATA* ch = player_list; loadable && ch && !online; ch = ch->next_player)
        if (ch->valid && ch->pcdata && !text_differs(ch->name, name))
            online = ch;
    if (online) {
        seen = online->pcdata->login.out_time;
    } else if (loadable && s.login.length() == 0) {
        seen = s.logout;
    } else if (loadable) {
        char account_path[1024];
        LOGIN_DATA account;
        const char* folder = mud.path[PATH_ACCOUNT_DIR] ? mud.path[PATH_ACCOUNT_DIR] : "";
        if (player_file_path(account_path, sizeof account_path, folder, s.login.c_str(), ".ips") &&
            account.load(s.login.c_str(), account_path, false))
            seen = account.out_time;
    }
    struct stat info;
    if (seen <= 0 && stat(path, &info) == 0)
        seen = int64_t(info.st_mtime);
    return seen;
}

// name: the player's name as the table gives it; path: its file.
// loadable: the loader reaches the player under that name.
bool scan_file(const char* name, const char* path, bool loadable, CLANPLR_DATA* member)
{
    FILE* fp = fopen(path, "r");
    if (!fp) {
        log("optimized_get_player_file: Player %s have no profile", name);
        return false;
    }
    const char* first = fread_word_or_end(fp);
    if (!first) {
        log_bug("Cannot read profile for %s", path);
        fclose(fp);
        return false;
    }
    if (strcmp(first, "#PLAYER") != 0) {
        log("optimized_get_player_file: incorrect file %s (no #PLAYER found.", name);
        fclose(fp);
        return false;
    }

    ScanState s{member};
    bool finished = false;
    while (!finished) {
        const char* word = fread_word_or_end(fp);
        if (!word || !strcmp(word, "#END"))
            break;
        char key[64];
        snprintf(key, sizeof key, "%s", word);
        if (!read_key(fp, key, s, finished))
            break;
    }
    fclose(fp);
    if (!finished)
        return false;

    const std::string display =
        std::string("{E{W") + member->name.c_str() + "{x{E{P{W" + member->short_descr.c_str() + "{x{P";
    GqStatTable::instance().put(s.id, display.c_str(), s.quests_won, s.quests_taken);
    member->last_seen = last_seen(name, path, loadable, s);

    if (!s.clan || clan_member_by_name(member->name.c_str(), s.clan))
        return false;
    member->next = s.clan->members;
    s.clan->members = member;
    s.clan->member_count++;
    return true;
}

} // namespace

bool optimized_get_player_file(const char* name, CLANPLR_DATA* member)
{
    if (!name || !*name || !member)
        return false;
    // The name comes from a side file: only a valid name becomes a path.
    char path[1024];
    if (!player_file_path(path, sizeof path, mud.path[PATH_PLAYER_DIR], name)) {
        log("optimized_get_player_file: Player %s have no profile", name);
        return false;
    }
    return scan_file(name, path, true, member);
}

bool quick_scan_player_file(const char* file_name, CLANPLR_DATA* member)
{
    if (!file_name || !*file_name || !member)
        return false;
    // The loader reads names in name case only; a file listed in another
    // case (imported data) would load its namesake.
    char loaded_path[1024];
    if (!player_file_path(loaded_path, sizeof loaded_path, mud.path[PATH_PLAYER_DIR], file_name)) {
        log("optimized_get_player_file: Player %s have no profile", file_name);
        return false;
    }
    const std::string path = std::string(mud.path[PATH_PLAYER_DIR]) + file_name;
    return scan_file(file_name, path.c_str(), path == loaded_path, member);
}
