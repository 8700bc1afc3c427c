// Blank-separated lists of names: editing them, the ownership tests built on
// them, and the enemies characters remember (kept in both directions, also
// for players who are offline).
#pragma once

#include "std/string.h"

struct CHAR_DATA;
struct ROOM_INDEX_DATA;
class LoadedPlayer;

// Modes of word_list_update.
constexpr int WORD_LIST_ADD = 0;    // in front, when absent
constexpr int WORD_LIST_REMOVE = 1; // when present
constexpr int WORD_LIST_FREE = 2;

// Edits the list, every word kept with its first letter upper case, at most
// maximum words within 4608 characters. Returns the words that no longer
// fitted, blank-separated ("" when none).
String word_list_update(String& list, const char* word, int mode, int maximum);
String word_list_update(char*& list, const char* word, int mode, int maximum);

// The owner text is empty or names the character or its spouse.
bool owner_or_spouse(CHAR_DATA* ch, const char* owner);
// The room has owners and the character is one of them, or the owner is
// its spouse.
bool owns_room(CHAR_DATA* ch, ROOM_INDEX_DATA* room);

// What name_list_command may do.
constexpr int NAME_LIST_REMOVE = 0x1;
constexpr int NAME_LIST_ADD = 0x2;
constexpr int NAME_LIST_ALL = 0x4;  // the word "all" stands for everybody
constexpr int NAME_LIST_NONE = 0x8; // the word "none" empties the list
// A command's edit of a list with the word: removed when present, else
// added. The added, removed and too-long messages may hold one "%s" for the
// word; a null message is not shown.
void name_list_command(CHAR_DATA* ch, const char* word, String& list, int permissions, const char* added,
                       const char* removed, const char* too_long, const char* none);

// The character remembers the other, a player, as an enemy.
void remember_enemy(CHAR_DATA* ch, LoadedPlayer& other);
// The same for a player already in memory: no file is read.
void remember_enemy(CHAR_DATA* ch, CHAR_DATA* other);
// The character forgets everyone and everyone forgets it.
void forget_all(CHAR_DATA* ch);
// The dying victim forgets its enemies and the killer forgets it; an
// executioner takes a damned victim off the damned list at a price.
void forget_on_death(CHAR_DATA* killer, LoadedPlayer& victim);
