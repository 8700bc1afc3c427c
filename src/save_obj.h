// Object records of player and container files: what the rest of the
// game calls besides the section readers and writers of save_files.h.
#pragma once

struct CHAR_DATA;
struct OBJ_DATA;

// Starts a new count of the objects the keep-over-quit rule leaves out of
// the files written (a player's, then his pet's).
void reset_lost_on_quit_count();

// Tells the immortals about every object of the world that shares a
// sequence number with an object reachable from first (its list and their
// contents); holder is named as their carrier.
void check_object_copies(OBJ_DATA* first, CHAR_DATA* holder);
// Pays the player carrying a listed object (-compensate) for the paid
// changes it carries over its prototype, in quest points.
void BlackItemUnknown(OBJ_DATA* obj);
// An enchanted object costs its prototype's price and 500 per point of its
// enchantment.
void update_enchanted_cost(OBJ_DATA* obj);
