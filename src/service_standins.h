// Services of the game's later subsystems that the world records call.
// Each moves to its own component, with its real behaviour, when that
// component is built; until then each gives the neutral answer.
#pragma once

#include <cstdint>

#include "affects.h"
#include "game.h"
#include "labirint.h"

struct AREA_DATA;
struct CHAR_DATA;
struct CLAN_DATA;
struct MOB_INDEX_DATA;
struct OBJ_DATA;
struct RACE_DATA;
struct ROOM_INDEX_DATA;

struct OBJ_COMMON;

// Magic.
// The affects the object's rune writing grants (none until runes exist).
AFFECT_LIST rune_affects(OBJ_DATA* obj);

bool is_afk(CHAR_DATA* ch);
// The area of player mansions; null until homes are loaded.
extern AREA_DATA* mansion_area;

// Games.
bool challenges_hold_char(CHAR_DATA* ch);
extern bool (*challenges_hold_char_answer)(CHAR_DATA* ch);
extern AREA_DATA* arena_clone_area;

// Resets.
// The mines refresh a hills room at its reset.
void reset_hills_room(ROOM_INDEX_DATA* room);
// Mines whose time has come cave in; once per area update.
void mines_cave_in_check();

// ---------------------------------------------------------------------------
// Stand-ins for argument parsing and target words.


// ---------------------------------------------------------------------------
// Stand-ins for what the prompt reads (standins_prompt.cpp).

// The Russian text for a player who reads exits in Russian, else the
// English one.
const char* language_text(CHAR_DATA* ch, const char* english, const char* russian);
// The prompt bits of a skill: 1 shown among the affects, 2 among the
// fading affects; none until the skill table carries them.
int skill_prompt_bits(int sn);
extern int (*skill_prompt_bits_answer)(int sn);

// ---------------------------------------------------------------------------
// Stand-ins for wear checks, resistances and recalculation.

// The area of the dungeon game; null while there is none.
extern AREA_DATA* dungeon_area;

// ---------------------------------------------------------------------------
// Stand-ins for object places and destruction.

// The rune writings bound to objects.
struct RuneWritings {
    // Drops the writing bound to the object, if any.
    static void forget_object(OBJ_DATA* obj);
};

// ---------------------------------------------------------------------------
// Stand-ins for magic, fights and the world around affects (standins_magic.cpp).

// What identify tells of a manual after its "Заклинание"/"Умение"; until
// manuals describe themselves, only the line's end.
void show_manual_details(CHAR_DATA* viewer, OBJ_DATA* manual);

// Adds to the casts a player's fight statistics count (nothing is counted
// until fight statistics exist).
// The first value of the alchemy essence; until essences exist a middling
// one, which neither feeds nor quenches a fire.
int essence_first_value(int essence);
extern int (*essence_first_value_answer)(int essence);

// ---------------------------------------------------------------------------
// Stand-ins for moving characters and taking them out of the world.
struct UNDEAD_DATA;

// The table of generated manuals forgets the character.
void generated_manuals_forget(CHAR_DATA* ch);

// ---------------------------------------------------------------------------
// Stand-ins for entering and leaving the game (standins_enter.cpp).

// The account's vote mark of a finished poll is cleared.
void clear_outdated_vote(CHAR_DATA* ch);
void rebuild_note_lists(CHAR_DATA* ch);
void show_players_online(CHAR_DATA* ch);
void show_waiting_notes(CHAR_DATA* ch, int flags);

// Quitting. False, after its warning, while the player trades at the auction.
bool auction_quit_check(CHAR_DATA* ch);
void auction_on_quit(CHAR_DATA* ch);
void chat_on_quit(CHAR_DATA* ch);
void card_game_leave(CHAR_DATA* ch);
void school_quit(CHAR_DATA* ch);
void arena_on_quit(CHAR_DATA* ch);
void war_leave(CHAR_DATA* ch);
// The guardian links of script variables between two players dissolve.
void dissolve_guardian_links(CHAR_DATA* ch);

bool is_school_room(ROOM_INDEX_DATA* room);
// The school copy of a saved school room, with its teacher; null: none.
ROOM_INDEX_DATA* school_clone_room(CHAR_DATA* ch, ROOM_INDEX_DATA* room);

// ---------------------------------------------------------------------------
// Stand-ins for the object records of player files (standins_player_objects.cpp).

// Whether the object is not kept over a save (counted in *counter); the
// writer then leaves it and its contents out. Nothing is lost until that
// rule exists.
bool obj_lost_on_quit(CHAR_DATA* ch, OBJ_DATA* obj, int* counter);
// Until that rule exists tests may answer for it.
extern bool (*obj_lost_on_quit_answer)(CHAR_DATA* ch, OBJ_DATA* obj);
// The rune writings of the world, and the conversion of an older file's
// rune affects into writings (nothing until runes exist).
RuneWritings& rune_writings();
void runes_from_affects(RuneWritings& store, OBJ_DATA* obj);
// Whether the rune writing on the object lets its carrier put it on; tells
// the carrier why not unless silent (everything is allowed until runes
// exist).
bool rune_wear_allowed(OBJ_DATA* obj, bool silent);

// ---------------------------------------------------------------------------
// Stand-ins for the keys of the player file (standins_player_char.cpp).

// Read marks of the old form: every note of every board addressed to the
// player is read when its number is in the list. Nothing until boards exist.
void apply_old_note_marks(CHAR_DATA* ch, const char* marks);

// ---------------------------------------------------------------------------
// Stand-ins for what loading and saving players call in the account, clan,
// bank, container and mansion components (standins_player_file.cpp).

// Whether the character owns the room's home.
bool is_room_owner(CHAR_DATA* ch, ROOM_INDEX_DATA* room);
// Whether mobiles may stand in the room of the mansion area.
bool mansion_open_to_mobiles(ROOM_INDEX_DATA* room);
// Until homes know their doors (HOME_DATA::way_out finds none) tests may
// answer for them.
struct HOME_DATA;
extern void (*home_way_out_answer)(HOME_DATA* home, ROOM_INDEX_DATA** room, int* direction);
// The player's bank account record written.
void save_bank_account(CHAR_DATA* ch);

// ---------------------------------------------------------------------------
// Stand-ins for the renames that character creation calls
// (standins_creation.cpp).

// Renames a player by the alphabet of the new name (English or Russian),
// with the refusals told to the actor; by_itself when the player renames
// itself.
bool rename_char(CHAR_DATA* actor, CHAR_DATA* ch, const char* new_name, bool by_itself);

// ---------------------------------------------------------------------------
// Stand-ins for what the pulse updates call in fights, commands, games and
// scripts (standins_pulse.cpp).

// The behaviour flags of a mobile that aggression reads (0x40 hunts the
// beast-spited and ignores sleepers' protection, 0x80 yells at remembered
// enemies, 0x100 ignores the other protection); none until behaviours carry
// them. Tests may answer for them.
int64_t mobile_special_flags(CHAR_DATA* mobile);
extern int64_t (*mobile_special_flags_answer)(CHAR_DATA* mobile);
// Whether a mobile snarls as it attacks.
bool mobile_snarls(CHAR_DATA* mobile);
// Whether a dream of the player runs, and its next step.
bool dream_in_progress(CHAR_DATA* ch);
void dream_advance(CHAR_DATA* ch);

// ---------------------------------------------------------------------------
// Stand-ins the look commands and the room display call.

// What a drink vessel holds, told to the viewer.
void show_container_contents(CHAR_DATA* viewer, OBJ_DATA* container);
// Takes the character through the portal; primary is false for the
// followers that come along. Nobody travels until portals exist; tests may
// watch the entries.
void enter_portal(CHAR_DATA* ch, OBJ_DATA* portal, bool primary);
extern void (*enter_portal_answer)(CHAR_DATA* ch, OBJ_DATA* portal, bool primary);

// Whether the two players fight on opposite sides of a war; no wars yet.
bool war_enemies(CHAR_DATA* a, CHAR_DATA* b);
extern bool (*war_enemies_answer)(CHAR_DATA* a, CHAR_DATA* b);

// ---------------------------------------------------------------------------
// Stand-ins the movement rules call.

// Whether the player takes part in a war whose rules lack every given bit
// (8: safe rooms); no wars yet. Tests may answer.
bool war_forbids(CHAR_DATA* ch, int64_t rules_low, int64_t rules_high);
extern bool (*war_forbids_answer)(CHAR_DATA* ch, int64_t rules_low, int64_t rules_high);
// Whether the two players signed up for the same war; no wars yet. Tests
// may answer.
bool same_war(CHAR_DATA* a, CHAR_DATA* b);
extern bool (*same_war_answer)(CHAR_DATA* a, CHAR_DATA* b);
// Whether the player takes part in a war whose rules have one of the given
// bits (0x40 attacks beyond the level range, 0x80 nobody else may attack the
// players); no wars yet. Tests may answer.
bool war_has_rule(CHAR_DATA* ch, int64_t rules_low, int64_t rules_high);
extern bool (*war_has_rule_answer)(CHAR_DATA* ch, int64_t rules_low, int64_t rules_high);
// The battlefield area of the player's tournament record; null without one.
AREA_DATA* tournament_battlefield(CHAR_DATA* ch);
extern AREA_DATA* (*tournament_battlefield_answer)(CHAR_DATA* ch);
// The labyrinth's completion test for a player entering its area.
void labyrinth_trial_check(CHAR_DATA* ch);
extern void (*labyrinth_trial_check_answer)(CHAR_DATA* ch);
// The template area of the dungeon game's clones; null while there is none.
extern AREA_DATA* dungeon_template_area;


// ---------------------------------------------------------------------------
// Stand-ins the sharing of a kill's experience calls (standins_experience.cpp,
// added by experience).
struct WAR_DATA;

// Whether ch is an accepted participant of the tournament (of any, for
// null). No tournaments yet; tests may answer.
bool in_war(CHAR_DATA* ch, WAR_DATA* war);
extern bool (*in_war_answer)(CHAR_DATA* ch, WAR_DATA* war);
// The world's second special area, where kills move no alignment; null
// until the games set it at boot.
extern AREA_DATA* second_special_area;
// Whether the prototype's mobiles, unmastered, give no experience; no
// prototype marks it yet.
bool prototype_forbids_experience(MOB_INDEX_DATA* proto);

// ---------------------------------------------------------------------------
// Stand-ins a death calls (standins_death.cpp).

// The contests learn that a player died in the arena; nobody fights there
// until contests exist.
void arena_on_kill(CHAR_DATA* killer, CHAR_DATA* victim);
// The tournament's death modes.
constexpr int WAR_DEATH_RESTORING = 0;
constexpr int WAR_DEATH_STANDARD = 1;
constexpr int WAR_DEATH_LOOTING = 2;
// The tournament records the death.
void war_death(CHAR_DATA* killer, CHAR_DATA* victim);
// Where a player who died in the labyrinth comes back (after its price is
// paid); null: the ordinary recall room. No labyrinth runs yet.
ROOM_INDEX_DATA* labyrinth_death_room(CHAR_DATA* ch);

// ---------------------------------------------------------------------------
// Stand-ins the corpse calls (standins_corpse.cpp).

// Whether both players take part in one war whose death mode is the mode
// (0 restoring, 1 standard, 2 looting); no wars yet. Tests may answer.
bool war_death_mode_is(CHAR_DATA* a, CHAR_DATA* b, int mode);
extern bool (*war_death_mode_is_answer)(CHAR_DATA* a, CHAR_DATA* b, int mode);
// The rating hears of a player kill: fairness 1 for an outnumbered killer,
// -1 for an outnumbering one, 0 otherwise.
void rating_on_pk(CHAR_DATA* killer, CHAR_DATA* victim, int fairness);
// A dying pet or undead servant: the arena's contests forget it, or keep a
// copy for its owner when it died in the arena.
void arena_pet_died(CHAR_DATA* killer, CHAR_DATA* servant);
void arena_forget_pet(CHAR_DATA* servant);
// The word of the object's rune writing; 0 when it bears none.
uint64_t rune_writing_word(OBJ_DATA* obj);
// Random magic loot: the candidates of the level (fallback for level 0) and
// wear mask, then an object made from one of them (null: none).
void magic_loot_collect(int level, int wear_mask, int fallback_level);
OBJ_DATA* magic_loot_make();

// ---------------------------------------------------------------------------
// Stand-ins the damage pipeline calls (standins_damage.cpp; damage).

// Whether the player's death is a war death whose mode spares its experience.
bool war_death_keeps_experience(CHAR_DATA* victim, CHAR_DATA* killer);
// A landed weapon blow may wear the victim's armour.
void random_armour_hit(CHAR_DATA* attacker, CHAR_DATA* victim, OBJ_DATA* weapon);


// ---------------------------------------------------------------------------
// Stand-ins the quest command calls (standins_questors.cpp; questors).

// The quest-point shop: its price list and a purchase.
void quest_shop_list(CHAR_DATA* ch);
void quest_buy(CHAR_DATA* ch, char* argument);

// ---------------------------------------------------------------------------
// Stand-in for the reward objects of the manuals (service_standins.cpp).

// A random reward object for ch, not yet placed; null while none can be made.
OBJ_DATA* create_random_manual(CHAR_DATA* ch);
extern OBJ_DATA* (*create_random_manual_answer)(CHAR_DATA* ch);
