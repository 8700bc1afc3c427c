// Skeleton: replaced by the lookups, money and loaded players.
#include "find.h"

#include "arguments.h"
#include "mem.h"

bool target_visible(CHAR_DATA*, CHAR_DATA*, int) { return true; }
CHAR_DATA* find_char_parsed(CHAR_DATA*, TargetSpec&, int, char) { return nullptr; }
CHAR_DATA* find_char_in_room(CHAR_DATA*, const char*, int, char) { return nullptr; }
CHAR_DATA* find_char_in_world(CHAR_DATA*, const char*, int, char) { return nullptr; }
CHAR_DATA* find_player_by_name(const char*) { return nullptr; }
bool char_name_matches(CHAR_DATA*, const TargetSpec&, char) { return false; }
bool obj_name_matches(OBJ_DATA*, const char*, char) { return false; }
const char* char_display_name(CHAR_DATA*) { return ""; }
OBJ_DATA* find_obj_parsed(CHAR_DATA*, TargetSpec&, int) { return nullptr; }
OBJ_DATA* find_obj_here(CHAR_DATA*, const char*, int, char) { return nullptr; }
OBJ_DATA* find_obj_carried(CHAR_DATA*, const char*, CHAR_DATA*, char) { return nullptr; }
OBJ_DATA* find_obj_worn(CHAR_DATA*, const char*, char) { return nullptr; }
OBJ_DATA* find_obj_in_list(CHAR_DATA*, const char*, OBJ_DATA*, char) { return nullptr; }
OBJ_DATA* find_obj_in_world(CHAR_DATA*, const char*, char) { return nullptr; }
OBJ_DATA* carried_object_by_vnum(CHAR_DATA*, int) { return nullptr; }
int prototype_count_in_list(OBJ_INDEX_DATA*, OBJ_DATA*) { return 0; }
ROOM_INDEX_DATA* find_room_by_name(CHAR_DATA*, const char*) { return nullptr; }
AREA_DATA* pick_random_area(int64_t) { return nullptr; }
OBJ_DATA* create_money(int, int) { return nullptr; }
void charge_money(CHAR_DATA*, int) {}
CHAR_DATA* get_or_load_player(const char*) { return nullptr; }
void LoadedPlayer::load(const char*) {}
CHAR_DATA* LoadedPlayer::get(CHAR_DATA*) { return ch_; }
void LoadedPlayer::save() {}
void LoadedPlayer::release() { ch_ = nullptr; }
int player_file_login_differs(const char*, const char*) { return -1; }
int furniture_user_count(OBJ_DATA*) { return 0; }
void append_english_keyword(char*, size_t, const char*) {}
const char* quote_if_blank(const char* text) { return text; }
void send_formatted(void (*)(const char*, CHAR_DATA*), CHAR_DATA*, const char*, ...) {}
