// Per-pulse and per-tick updates of the world, run by the periodic services.
#pragma once

struct CHAR_DATA;

// Once a tick: every character ages by one game hour.
void char_update();
// Once a tick: the world-wide counters.
void full_update();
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
void regeneration_update();
void ObjUpdate();
void fall_update();

// Sends text to every connection that plays a character.
void send_to_all_playing(const char* text);
// Brings a character that idled into the limbo room back where it was.
void return_from_limbo(CHAR_DATA* ch);
