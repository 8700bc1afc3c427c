// Per-pulse and per-tick updates of the world.
#pragma once

// Sends text to every connection that plays a character.
void send_to_all_playing(const char* text);
