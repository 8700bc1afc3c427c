/*
 * Keeps the table of the server's directories and file names and lets a configuration replace
 * them. set_default_paths() fills mud.path with literals; path_slot_for_key() then turns a
 * configuration key into a slot, and set_path() stores a managed copy there. All changes go
 * through store(), which remembers for each slot whether its string has to be released.
 */
#include "paths.h"

#include "memory/clsmanager.h"
#include "mudstate.h"

#include <strings.h>

ServerSettings mud;
int bonus_exp_countdown;
int max_players_today;

namespace {

struct PathDefault {
    PathSlot slot;
    const char* value;
    const char* key; // configuration key, or null
};

const PathDefault defaults[] = {
    {PATH_DATA_DIR, "../data/", nullptr},
    {PATH_PLAYER_DIR, "../player/", "DirPlayer"},
    {PATH_GODS_DIR, "../gods/", "DirGods"},
    {PATH_TEMP_FILE, "../data/zurtmp", "DirTemp"},
    {PATH_REMORT_DIR, "../remort/", "DirRemort"},
    {PATH_DELETED_DIR, "../deleted/", "DirDelete"},
    {PATH_PLAYER_LOG_DIR, "../log/player/", "DirPlayerLogs"},
    {PATH_CONTAINER_DIR, "../containers/", nullptr},
    {PATH_RUSSIAN_DIR, "../russian/", nullptr},
    {PATH_ACCOUNT_DIR, "../ipsec/", nullptr},
    {PATH_AREA_LIST, "area.lst", "FileArea"},
    {PATH_SHUTDOWN_FILE, "shutdown.txt", "FileShutdown"},
    {PATH_BAN_FILE, "ban.txt", "FileBan"},
    {PATH_MUSIC_FILE, "music.txt", "FileMusic"},
    {PATH_CLAN_FILE, "clan.txt", "FileClan"},
    {PATH_SOCIAL_FILE, "social.txt", "FileSocial"},
    {PATH_RACE_FILE, "races.lst", "FileRace"},
    {PATH_HELP_FILE, "helps.txt", "FileHelp"},
    {PATH_AREA_CRASH_FILE, "../tmp/areacrash", "FileAreaCrash"},
    {PATH_AREA_COMMIT_FILE, "../tmp/areacommit", "FileAreaCommit"},
    {PATH_DEBUG_LOG_FILE, "debug.log", nullptr},
    {PATH_CONFIG_FILE, "config.txt", nullptr},
    {PATH_BADNAMES_FILE, "badnames.txt", nullptr},
    {PATH_ALCHEMY_FILE, "alchemy.txt", nullptr},
    {PATH_VOTE_FILE, "vote.txt", nullptr},
    {PATH_QEV_PID_FILE, "/tmp/qev.pid", nullptr},
    {PATH_CLAN_TABLE_FILE, "clantable.txt", nullptr},
    {PATH_LIMITS_FILE, "limits.xml", nullptr},
    {PATH_PETITION_FILE, "petit.txt", nullptr},
    {PATH_GQ_STAT_FILE, "gqstat.xml", nullptr},
    {PATH_HELPER_FILE, "helperlist.txt", nullptr},
    {PATH_TESTER_FILE, "testerlist.txt", nullptr},
    {PATH_SPHERE_FILE, "sphere.xml", nullptr},
    {PATH_CRIMINALS_FILE, "criminals.xml", nullptr},
    {PATH_MURDERS_FILE, "murders.xml", nullptr},
    {PATH_RUNES_FILE, "runes.xml", nullptr},
    {PATH_RATING_FILE, "rating.xml", nullptr},
    {PATH_CENSOR_FILE, "censor.xml", nullptr},
    {PATH_VARIABLES_FILE, "variables.xml", nullptr},
    {PATH_OBJECT_SEQ_FILE, "object_seq.dat", nullptr},
};

// Slot 0 means no path and has no default, hence one entry fewer than slots. Only the number is
// checked, not that each slot appears once.
static_assert(sizeof defaults / sizeof defaults[0] == PATH_SLOTS - 1);

// Overrides are managed copies; defaults are literals and never released.
bool overridden[PATH_SLOTS];

void store(PathSlot slot, const char* value, bool copy)
{
    // A literal must never reach release_string(), so the flag for the old value is read before it
    // is overwritten below.
    if (overridden[slot])
        release_string(const_cast<char*>(mud.path[slot]));
    mud.path[slot] = copy ? dup_string(value) : value;
    overridden[slot] = copy;
}

} // namespace

void set_default_paths()
{
    // Also serves as a reset: slots that were overridden release their copies and point at the
    // literals again.
    for (const PathDefault& entry : defaults)
        store(entry.slot, entry.value, false);
    mud_state = 0;
    bonus_exp_countdown = 0;
    max_players_today = 0;
}

void set_path(PathSlot slot, const char* value)
{
    // Slot 0 is ignored, so the answer for an unknown key can be passed straight in without harm.
    if (slot > 0 && slot < PATH_SLOTS && value)
        store(slot, value, true);
}

int path_slot_for_key(const char* key)
{
    if (!key)
        return 0;
    // Case does not matter: "dirgods" finds PATH_GODS_DIR. Entries with a null key cannot be
    // reached from the configuration.
    for (const PathDefault& entry : defaults)
        if (entry.key && strcasecmp(entry.key, key) == 0)
            return entry.slot;
    return 0;
}
