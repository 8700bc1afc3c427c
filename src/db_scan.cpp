// Whole-world walks that run once per process: the full scan of the player
// folder at boot, and the capture of script variables at shutdown.
#include "db.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "comm.h"
#include "gquest.h"
#include "mem.h"
#include "newolc_sidetables.h"
#include "paths.h"
#include "remort.h"
#include "save.h"
#include "script_vars.h"
#include "service_standins.h"
#include "util.h"

namespace {

constexpr int64_t FORGOTTEN_AFTER = 5184000; // 60 days
constexpr int FORGOTTEN_MAX_LEVEL = 5;

// Long gone, low level, and a name only imported data can have: the
// player files write names with an upper-case first letter.
bool forgotten(const char* file_name, const CLANPLR_DATA* member)
{
    // A file the scan could not read through tells nothing about its player.
    if (member->last_seen <= 0)
        return false;
    return current_time - member->last_seen > FORGOTTEN_AFTER && member->level <= FORGOTTEN_MAX_LEVEL &&
           file_name[0] >= 'a' && file_name[0] <= 'z';
}

// The file goes to the folder of deleted players first; without that copy
// nothing is deleted.
void delete_forgotten_player(const char* file_name)
{
    const std::string path = std::string(mud.path[PATH_PLAYER_DIR]) + file_name;
    const std::string backup = std::string(mud.path[PATH_DELETED_DIR]) + file_name;
    if (!copy_player_file(path.c_str(), backup.c_str())) {
        log("Error on creation backup file of %s. Player NOT deleted.", file_name);
        return;
    }
    if (unlink(path.c_str()) != 0) {
        log_bug("Full_scan: cannot delete %s.", path.c_str());
        return;
    }
    log("Full_scan: %s deleted (not seen for 60 days).", file_name);
}

void unlink_member(CLANPLR_DATA* member)
{
    for (CLAN_DATA* clan = clan_first; clan; clan = clan->next)
        for (CLANPLR_DATA** link = &clan->members; *link; link = &(*link)->next)
            if (*link == member) {
                *link = member->next;
                member->next = nullptr;
                clan->member_count--;
                return;
            }
}

} // namespace

void Full_scan()
{
    char** names = loaddir(mud.path[PATH_PLAYER_DIR]);
    if (!names) {
        log("Full_scan: unable to open player directory.");
        fatal_exit("Full_scan: unable to open player directory.");
    }
    for (char** entry = names; *entry; ++entry) {
        // The copies of damaged files are no players.
        if (strstr(*entry, DAMAGED_COPY_SUFFIX))
            continue;
        CLANPLR_DATA* member = new (__FILE__, __LINE__) CLANPLR_DATA;
        const bool linked = quick_scan_player_file(*entry, member);
        if (forgotten(*entry, member)) {
            if (linked)
                unlink_member(member);
            delete_forgotten_player(*entry);
            delete member;
        } else if (!linked) {
            delete member;
        }
    }
    free_dir_list(names);
}

ScriptVarStore& get_script_var_store()
{
    // Never destroyed: rooms may still die during the exit.
    static ScriptVarStore* store = new ScriptVarStore;
    return *store;
}

void capture_script_variables()
{
    ScriptVarStore& store = get_script_var_store();
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        if (ch->valid && ch->is_npc() && (ch->act & ACT_VARS_SAVE))
            store.StoreMob(ch);
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket)
        for (ROOM_INDEX_DATA* room = room_index_bucket(bucket); room; room = room->next)
            if (room->room_flags & ROOM_VARS_SAVE)
                store.StoreRoom(room);
    meteorite_save();
}

void save_script_variables()
{
    get_script_var_store().Save();
}
