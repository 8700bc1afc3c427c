// Per-pulse and per-tick updates of the world, run by the periodic services.
#pragma once

struct CHAR_DATA;

// --- Per-tick character update (update.cpp) --------------------------------
// Once a tick: every character ages by one game hour.
void char_update();
// Once a tick: the world-wide counters.
void full_update();
// A player's drunkenness, fullness, thirst or hunger changes (mobiles and
// immortals are untouched).
void change_condition(CHAR_DATA* ch, int condition, int amount);
// Experience per level for the creation points (-1: the character's own).
int level_exp_cost(CHAR_DATA* ch, int points);
// Experience gained or lost with its message (null: the default text, "":
// none); the experience still missing to the next level, when any.
int add_experience(CHAR_DATA* ch, int amount, const char* message);
// One level's gains in hit points, mana, practices and trains.
void advance_level(CHAR_DATA* ch, bool silent);
// An idle player, with its pet, mount and charmed followers, leaves for the
// limbo room.
void move_to_limbo(CHAR_DATA* ch);
// Brings a character that idled into the limbo room back where it was.
void return_from_limbo(CHAR_DATA* ch);

// --- Pulse updates (update_pulse.cpp) --------------------------------------
void AggrUpdate();
void MobileUpdate();
void return_update();
void wait_update();
void sneak_update();
void check_reboot();
void dreams_update();
void room_scripts_update_mark();
void room_scripts_update_execute();
void PulseScripting();
// Whether a mobile may walk through the exit on its own.
bool exit_usable_by_mobile(CHAR_DATA* ch, int door);
// Whether a mobile stands where it may stay; true for players.
bool is_in_home_range(CHAR_DATA* ch);
// Sends text to every connection that plays a character.
void send_to_all_playing(const char* text);
// Pulses until the next one in which sneaking does not hide from aggressive
// mobiles (the one in which it holds 1).
int& sneak_timer();

// --- Regeneration and object decay (update_regen.cpp) ----------------------
void regeneration_update();
// What the character regains over the pulses, at most what it misses.
int hit_gain(CHAR_DATA* ch, int pulses);
int mana_gain(CHAR_DATA* ch, int pulses);
int move_gain(CHAR_DATA* ch, int pulses);
// An idle mobile is restored to full and its default position.
void rest_at_home(CHAR_DATA* ch);
void ObjUpdate();

// --- Falling and sinking (update_fall.cpp) ---------------------------------
void fall_update();
