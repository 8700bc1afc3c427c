// The sections of a player file, written and read by player saving and
// loading and by the persistent container files.
#pragma once

#include <cstdint>
#include <cstdio>

struct CHAR_DATA;
struct OBJ_DATA;

constexpr int PLAYER_FILE_VERSION = 54;
// The version of the file being read: set to the current one when a load
// begins, replaced by the file's "Vers" line, -1 outside a load.
extern int player_file_version;
// A line of the file being read imposed a penalty that asks for a save. The
// player is saved once the whole file is read: a save in the middle would
// write only the part read so far over the file.
extern bool player_file_needs_save;

// Communication bits that live only while the character plays: firsthit,
// hidden, willsave, mark, crushaggr, crushvict, suspicious, furious. Never
// written, and cleared when a file is read.
constexpr int64_t COMM_NOT_SAVED = (int64_t(1) << 15) | (int64_t(1) << 21) | (int64_t(1) << 27) |
                                   (int64_t(1) << 30) | (int64_t(1) << 31) | (int64_t(1) << 32) |
                                   (int64_t(1) << 33) | (int64_t(1) << 35);

// The steps that bring a player read from a file of that version up to the
// current one; 1 when the account could not be saved, else 3.
int upgrade_player_version(CHAR_DATA* ch, int version);

// The #PLAYER section.
void fwrite_char(CHAR_DATA* ch, FILE* fp);
// 3 read, 1 refused (a foreign name, an account that cannot be read).
int Fread_char(CHAR_DATA* ch, FILE* fp, int mode);

// #O records of the list from first, later objects first, each followed by
// its contents one level deeper. Without an owner: a container file.
void fwrite_obj(CHAR_DATA* owner, OBJ_DATA* first, FILE* fp, int depth);
// One record, into the owner, else the container, else destroyed. A
// negative version means the current one and starts a new run of bad-vnum
// reports. Always 3.
int Fread_obj(CHAR_DATA* owner, OBJ_DATA* container, FILE* fp, int version);
// Forgets the containers of the previous file.
void clear_object_nest();

// #PET sections: pets and undead servants.
void fwrite_pet(CHAR_DATA* pet, FILE* fp);
int Fread_pet(CHAR_DATA* owner, CHAR_DATA** pet_slot, FILE* fp);

// Tells the immortals about every object of the world that shares a
// sequence number with one the holder carries (first and what follows it,
// with their contents).
void check_object_copies(OBJ_DATA* first, CHAR_DATA* holder);
