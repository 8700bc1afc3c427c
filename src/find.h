// Finding characters, objects and rooms by the words players type; money
// objects and payments; players loaded from their files for a command.
#pragma once

#include <cstddef>
#include <cstdint>

struct AREA_DATA;
struct CHAR_DATA;
struct OBJ_DATA;
struct OBJ_INDEX_DATA;
struct ROOM_INDEX_DATA;
struct TargetSpec;

// Flags of the character lookups.
constexpr int FIND_TELL = 0x1;          // tell the viewer when nothing is found
constexpr int FIND_NO_VISIBILITY = 0x2; // only wizard invisibility hides
constexpr int FIND_SKIP_MORPHED = 0x4;
constexpr int FIND_PLAYERS = 0x40;
constexpr int FIND_MOBILES = 0x80;
constexpr int FIND_LOAD = 0x100;        // world search: load an absent player; filter: a loaded viewer finds nobody
constexpr int FIND_SKIP_UNDEAD = 0x200;
constexpr int FIND_WORLD_ONLY = 0x400;  // no room search first, exact names only

// Places of the object lookups, searched in this order.
constexpr int FIND_INVENTORY_FIRST = 0x1000;
constexpr int FIND_WORN = 0x80;
constexpr int FIND_INVENTORY = 0x100;
constexpr int FIND_ROOM = 0x200;

bool target_visible(CHAR_DATA* viewer, CHAR_DATA* target, int flags);
CHAR_DATA* find_char_parsed(CHAR_DATA* viewer, TargetSpec& target, int flags, char case_letter);
CHAR_DATA* find_char_in_room(CHAR_DATA* viewer, const char* word, int flags, char case_letter);
CHAR_DATA* find_char_in_world(CHAR_DATA* viewer, const char* word, int flags, char case_letter);
CHAR_DATA* find_player_by_name(const char* name);
// The player of the name (any letter case) playing now; null when none.
CHAR_DATA* lookup_online_player(const char* name);
// The player in the game with the id; null when none.
CHAR_DATA* lookup_online_player_by_id(int id);
// The character in the world with the instance id (a mobile's number, a
// player's id); null when none.
CHAR_DATA* lookup_char_by_id(int id);
bool char_name_matches(CHAR_DATA* ch, const TargetSpec& target, char case_letter);
bool obj_name_matches(OBJ_DATA* obj, const char* word, char case_letter);
// In a shared buffer.
const char* char_display_name(CHAR_DATA* ch);

OBJ_DATA* find_obj_parsed(CHAR_DATA* ch, TargetSpec& target, int places);
OBJ_DATA* find_obj_here(CHAR_DATA* ch, const char* word, int places, char case_letter);
OBJ_DATA* find_obj_carried(CHAR_DATA* carrier, const char* word, CHAR_DATA* viewer, char case_letter);
OBJ_DATA* find_obj_worn(CHAR_DATA* ch, const char* word, char case_letter);
OBJ_DATA* find_obj_in_list(CHAR_DATA* viewer, const char* word, OBJ_DATA* first, char case_letter);
OBJ_DATA* find_obj_in_world(CHAR_DATA* ch, const char* word, char case_letter);
OBJ_DATA* carried_object_by_vnum(CHAR_DATA* ch, int vnum);
int prototype_count_in_list(OBJ_INDEX_DATA* proto, OBJ_DATA* first);
ROOM_INDEX_DATA* find_room_by_name(CHAR_DATA* ch, const char* word);
AREA_DATA* pick_random_area(int64_t excluded_flags);

OBJ_DATA* create_money(int gold, int silver);
void charge_money(CHAR_DATA* ch, int cost);

// A name of the player-name alphabet that begins with a Latin letter: the
// form a player file is named by.
bool is_latin_name(const char* name);

// The online player of the name, else the player loaded from its file.
CHAR_DATA* get_or_load_player(const char* name);

// A handle on a player who may be offline: a player loaded for the command
// is quit silently when the handle lets go.
class LoadedPlayer {
public:
    LoadedPlayer() = default;
    ~LoadedPlayer() { release(); }
    LoadedPlayer(const LoadedPlayer&) = delete;
    LoadedPlayer& operator=(const LoadedPlayer&) = delete;

    void load(const char* name);
    CHAR_DATA* get(CHAR_DATA* viewer);
    void save();
    void release();

private:
    CHAR_DATA* ch_ = nullptr;
};

// -1 no file or no Login before End, 0 the login matches, 1 it differs.
// The path must be a player-file directory of the path table followed by a
// valid Latin name; anything else gives -1 without touching the disk.
int player_file_login_differs(const char* path, const char* login);

int furniture_user_count(OBJ_DATA* obj);
void append_english_keyword(char* buffer, size_t size, const char* keywords);
// In a shared buffer.
const char* quote_if_blank(const char* text);
void send_formatted(void (*send)(const char*, CHAR_DATA*), CHAR_DATA* ch, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
