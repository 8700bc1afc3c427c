// Saving players.
#pragma once

#include <cstddef>

struct CHAR_DATA;
struct DESCRIPTOR_DATA;
struct ROOM_INDEX_DATA;

// Told to a player whose save failed; the old file stays.
constexpr const char* SAVE_FAILED_TEXT =
    "Не удалось сохранить персонажа: последние успехи пока не записаны. Бессмертные уже знают об этом.\r\n";

// The autosave service: every player playing or link-dead.
void save_all_chars();
// Saves the character now (false when that failed: the file and the cause
// logged, the immortals and the player told), then every player marked to
// be saved; true while saving is switched off.
bool save_character(CHAR_DATA* ch);

// Modes of load_char_obj.
constexpr int LOAD_NORMAL = 0;
constexpr int LOAD_QUIET = 1;    // a player who is not online; no log line
constexpr int LOAD_TAKEOVER = 2; // from the deleted players, to take over its rights

// A fresh player character of the name (in sentence case) with a new id;
// linked both ways with the connection when one is given. Null when its
// player data cannot be made.
CHAR_DATA* create_player_char(const char* name, DESCRIPTOR_DATA* d);
// Lets go of a player record that never entered the world: nothing is
// saved, and its limited objects stay its own in the limit table.
void discard_unplaced_player(CHAR_DATA* ch);
// Reads the character's player file from the directory: 0 no name or no
// file, 1 a bad file, 3 read. With check_copies, copied objects are
// reported afterwards.
int load_char_obj(CHAR_DATA* ch, int mode, const char* directory, bool check_copies);
// The last load_char_obj read a damaged file (cut short, or with a word or
// text the reader refused) and kept a copy of it beside it, named with this
// suffix and the generation; at most DAMAGED_COPIES generations are kept.
extern bool player_file_damaged;
constexpr const char* DAMAGED_COPY_SUFFIX = ".damaged";
constexpr int DAMAGED_COPIES = 3;
// Regeneration for the time its player was away: a quarter of what is
// missing per two hours, nothing while poisoned or plagued.
void regen_offline(CHAR_DATA* ch);
// The innate traits of its race or prototype (or form) again, with the
// affects they grant; force casts the permanent spells anew.
void reset_char_race_traits(CHAR_DATA* ch, bool force);

// Homes of the mansion area: the character's name, ownership or clan
// opens the room.
bool can_enter_home(CHAR_DATA* ch, ROOM_INDEX_DATA* room);
// A step from outside the mansion area into a home the character may not
// enter.
bool home_entry_forbidden(ROOM_INDEX_DATA* from, ROOM_INDEX_DATA* to, CHAR_DATA* ch);

// The file of the named player (or account) in the directory: the name is
// checked against the player-name rules and put in name case, the
// extension appended. False, with out empty, for a name that cannot be a
// file name.
bool player_file_path(char* out, size_t size, const char* directory, const char* name, const char* extension = "");

// Resets the path table and reads config.txt from the working directory.
void read_config();
