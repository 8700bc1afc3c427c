// Services of the game's later subsystems that the world records call.
// Each moves to its own component, with its real behaviour, when that
// component is built; until then each gives the neutral answer.
#pragma once

#include <cstdint>

#include "affects.h"

struct AREA_DATA;
struct CHAR_DATA;
struct CLAN_DATA;
struct MOB_INDEX_DATA;
struct OBJ_DATA;
struct RACE_DATA;
struct ROOM_INDEX_DATA;

// Movement and riding.
void transfer_char(CHAR_DATA* ch, ROOM_INDEX_DATA* room, bool force);
void unlink_rider(CHAR_DATA* ch, bool strip);
bool in_global_or_dungeon_game(CHAR_DATA* ch);
bool object_allowed_for(OBJ_DATA* obj, CHAR_DATA* ch, bool tell);

// Fights.
void cease_fighting(CHAR_DATA* ch);
void fight_registry_remove(CHAR_DATA* ch);
void raw_kill_keep_inventory(CHAR_DATA* ch);
void run_feature_list(MOB_INDEX_DATA* proto, CHAR_DATA* mobile);
void run_own_features(CHAR_DATA* mobile);

// Magic.
bool weaken_char(CHAR_DATA* ch, int where, int duration, int level);
// Until the weakening spell exists tests may answer for it.
extern bool (*weaken_char_answer)(CHAR_DATA* ch, int where, int duration, int level);
void charm_char(CHAR_DATA* ch, int where, int duration, int level);

// The form's value of a statistic for a shape-shifted player.
int form_stat(CHAR_DATA* ch, int stat);
// The skill rule of a shape-shifted player's form.
int form_skill(CHAR_DATA* ch, int sn, int learned);
// Kind of an undead servant; 8 and above may heal.
int undead_kind(CHAR_DATA* ch);

// The row of a shape-shift form: resistances and the factors applied to a
// player in that form.
struct FORM_ROW {
    int resist[23];
    int magic_resist;
    float hitroll, armor, saves, hit, mana, move;
};
// The row of a shape-shifted player's form; null for anyone else.
const FORM_ROW* form_row(CHAR_DATA* ch);
// Until forms carry their rows tests may answer for them.
extern const FORM_ROW* (*form_row_answer)(CHAR_DATA* ch);

// What an undead servant's kind gives it.
struct UNDEAD_KIND {
    int64_t imm_flags;
    int64_t res_flags;
    int64_t vuln_flags;
    int resist_factor; // tenths
    const int* spells; // skill numbers, ended by 0; may be null
};
// The kind of an undead servant; null for anyone else.
const UNDEAD_KIND* undead_kind_row(CHAR_DATA* ch);
// Until undead kinds exist tests may answer for them.
extern const UNDEAD_KIND* (*undead_kind_row_answer)(CHAR_DATA* ch);

// The affects the object's rune writing grants (none until runes exist).
AFFECT_LIST rune_affects(OBJ_DATA* obj);

// Groups, pets, followers, clans.
void dismiss_pet(CHAR_DATA* owner);
void dismiss_undead_servants(CHAR_DATA* master);
void stop_all_followers(CHAR_DATA* ch);
void abandon_pet(CHAR_DATA* owner);
void add_follower(CHAR_DATA* follower, CHAR_DATA* master);
void group_add_member(CHAR_DATA* leader, CHAR_DATA* member);
bool in_same_group(CHAR_DATA* a, CHAR_DATA* b);
int clan_relation(CLAN_DATA* a, CLAN_DATA* b);
bool in_same_clan(CHAR_DATA* a, CHAR_DATA* b);
void clan_mark_attacked(CLAN_DATA* clan, CHAR_DATA* attacker);
bool is_afk(CHAR_DATA* ch);
// The area of player mansions; null until homes are loaded.
extern AREA_DATA* mansion_area;

// Games.
bool game_char_unrestricted(CHAR_DATA* ch);
bool challenges_hold_char(CHAR_DATA* ch);
extern AREA_DATA* arena_clone_area;
extern AREA_DATA* labyrinth_area;

// Administration.
bool has_penalty(CHAR_DATA* ch, int kind);
// Until penalties exist tests may answer for them.
extern bool (*has_penalty_answer)(CHAR_DATA* ch, int kind);
void save_criminals();

// Scripting.
void invalidate_script_handles(const void* record);
void store_room_variables(ROOM_INDEX_DATA* room);
void raise_char_event(CHAR_DATA* ch, const char* event);

// Races: the mobile's prototype race, else the character's own.
RACE_DATA* char_race(CHAR_DATA* ch);
// The race noun declined in the case; empty for a player in another form.
const char* race_noun(CHAR_DATA* ch, char case_letter);

// Limited objects: a PK attack resets the attacker's deadlines.
void limits_on_pk_attack(CHAR_DATA* attacker);
// Per-tick condition change of a player.
void change_condition(CHAR_DATA* ch, int condition, int amount);

// ---------------------------------------------------------------------------
// Stand-ins for argument parsing and target words.

// Area completion: a keyword text normalised in place (lower case, colour
// codes and punctuation dropped). Leaves the text as it is until then.
void normalize_keywords(char* text);
// The name a master gave an undead servant; "" when there is none.
const char* undead_servant_name(CHAR_DATA* servant);
// Until undead servants exist tests may answer for their names.
extern const char* (*undead_servant_name_answer)(CHAR_DATA* servant);
