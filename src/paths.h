// Where every data file lives. Directory entries end in '/'; users join
// file names to them by plain concatenation.
#pragma once

struct ROOM_INDEX_DATA;

enum PathSlot {
    PATH_DATA_DIR = 1,
    PATH_PLAYER_DIR,
    PATH_GODS_DIR,
    PATH_TEMP_FILE,
    PATH_REMORT_DIR,
    PATH_DELETED_DIR,
    PATH_PLAYER_LOG_DIR,
    PATH_CONTAINER_DIR,
    PATH_RUSSIAN_DIR,
    PATH_ACCOUNT_DIR,
    PATH_AREA_LIST,
    PATH_SHUTDOWN_FILE,
    PATH_BAN_FILE,
    PATH_MUSIC_FILE,
    PATH_CLAN_FILE,
    PATH_SOCIAL_FILE,
    PATH_RACE_FILE,
    PATH_HELP_FILE,
    PATH_AREA_CRASH_FILE,
    PATH_AREA_COMMIT_FILE,
    PATH_DEBUG_LOG_FILE,
    PATH_CONFIG_FILE,
    PATH_BADNAMES_FILE,
    PATH_ALCHEMY_FILE,
    PATH_VOTE_FILE,
    PATH_QEV_PID_FILE,
    PATH_CLAN_TABLE_FILE,
    PATH_LIMITS_FILE,
    PATH_PETITION_FILE,
    PATH_GQ_STAT_FILE,
    PATH_HELPER_FILE,
    PATH_TESTER_FILE,
    PATH_SPHERE_FILE,
    PATH_CRIMINALS_FILE,
    PATH_MURDERS_FILE,
    PATH_RUNES_FILE,
    PATH_RATING_FILE,
    PATH_CENSOR_FILE,
    PATH_VARIABLES_FILE,
    PATH_OBJECT_SEQ_FILE,
    PATH_SLOTS
};

// The path table with the limbo room and the command-line flags.
struct ServerSettings {
    const char* path[PATH_SLOTS] = {};
    ROOM_INDEX_DATA* limbo = nullptr;
    bool test_server = false;
    // Keyword lists warn about words that extra descriptions only partly took.
    bool check_extra_keywords = false;
};

extern ServerSettings mud;

// Installs the default paths; also clears the mud-state word, the
// bonus-experience countdown and the day's highest count of players online.
void set_default_paths();

// Replaces one entry with a copy of the text (a configuration override).
void set_path(PathSlot slot, const char* value);

// The slot a configuration key ("DirPlayer", "FileClan", ...) moves, compared
// without regard to case; 0 for a key that names none.
int path_slot_for_key(const char* key);

extern int bonus_exp_countdown;
extern int max_players_today;
