// Writing area, help, race and clan files.
#pragma once

struct AREA_DATA;

// Writes one area: its file, or for a multi-file area the header file and
// the files of its folder (changed_only: the header, and mobiles and rooms
// only when marked changed). Each file replaces its old one only when
// written whole; false when any failed.
bool write_area_files(AREA_DATA* area, bool changed_only);
// Every area whose file name contains ".are".
void save_all_areas();
// Every area whose file name equals file; translate asks for the
// translation form.
void save_area_by_file_name(const char* file, bool translate);
// The clan, help and race files; a failure is logged and the old file kept.
void save_clan_file();
void save_help_file();
void save_race_file();

#include <cstdint>

#include "std/string.h"

// The version texts of the help and race files, kept from reading for the
// writers; "Version $Id: $" until a file sets them.
extern char help_file_version[1024];
extern char race_file_version[1024];
// The text of the help entry "greeting", shown to new connections.
extern String help_greeting;

// Readers of the tagged format. Each returns false when its file was
// aborted; the boot then ends the process.
bool load_races();
bool load_helps();
bool load_clans();
// Offers one file of the area list to the tagged area reader: 0 loaded,
// 1 aborted, 2 not a tagged file (the classic reader takes it).
int load_tagged_area(const char* path);

// The area names its header's reader makes of the English name: "Russian
// (English)" gives the two names (true); otherwise the name, with an empty
// group cut out, and the Russian name left as given.
bool split_combined_name(const char* name, String& english, String& russian);

class SKILL_LIST;
// The spells a mobile's offensive flags give it when its block is read:
// haste for "fast", fly and invisibility.
void add_given_spells(int64_t off_flags, SKILL_LIST& spells);

struct EXIT_DATA;
struct ROOM_INDEX_DATA;
// The room's exit in the direction (0 north .. 5 down), null when none.
EXIT_DATA* exit_by_direction(ROOM_INDEX_DATA* room, int direction);

// ---------------------------------------------------------------------------
// Keyword lists of loaded records: lower-case words of letters, digits, '+',
// '-' and '_', one blank apart, none a prefix of another.

#include <cstddef>
#include <cstdint>

struct EXTRA_DESCR_DATA;

// The size of the buffers keyword lists are built in.
constexpr int KEYWORD_BUFFER_SIZE = 16384;

// In place: separators (blanks, ' and .) to one blank, colour codes dropped
// ("{E" and "{P" separate), letters lower case, other characters dropped.
void normalize_keywords(char* text);
// Adds word to the list in a buffer of size bytes. A listed word the new one
// begins with is replaced by it; a word the list already covers, one of 30
// characters or more, or one that does not fit is not added. True when the
// list changed.
bool add_keyword(char* list, size_t size, const char* word);
template <size_t N>
bool add_keyword(char (&list)[N], const char* word)
{
    return add_keyword(list, N, word);
}
// Adds the blank-separated words of text whose length n is min_length <= n <
// max_length, leaving out "the", "and", "of", single non-digits and words of
// the extra descriptions' keywords. True when a word was offered to the list.
bool add_keywords(char* list, size_t size, const char* text, int min_length, int max_length,
                  const EXTRA_DESCR_DATA* extra_descriptions);
template <size_t N>
bool add_keywords(char (&list)[N], const char* text, int min_length, int max_length,
                  const EXTRA_DESCR_DATA* extra_descriptions)
{
    return add_keywords(list, N, text, min_length, max_length, extra_descriptions);
}
// In place: normalised, and words covered by longer ones dropped.
void normalize_keyword_list(char* text);
// Moves the words written in parentheses in a long description (in place)
// into the list; groups at the very start stay.
void harvest_paren_keywords(char* list, size_t size, char* text, const EXTRA_DESCR_DATA* extra_descriptions);
template <size_t N>
void harvest_paren_keywords(char (&list)[N], char* text, const EXTRA_DESCR_DATA* extra_descriptions)
{
    harvest_paren_keywords(list, N, text, extra_descriptions);
}

// The wear flags an item type gives its objects: a fixed type gets exactly
// its default ones; others get the fallback when no position is set.
struct ITEM_TYPE_WEAR {
    bool fixed;
    int64_t default_wear;
    int64_t fallback_wear;
};
const ITEM_TYPE_WEAR& item_type_wear(int item_type);
// The wear flags complete_wear gives an object of the type with these flags.
int64_t completed_wear(int item_type, int64_t wear_flags);

// Who may use an object: a restriction word of 0 becomes "all" alone;
// otherwise every group of the word in which no bit is set gets all of its
// bits.
constexpr int64_t WEAR_RESTRICT_ALL = INT64_MIN; // bit 63
int64_t complete_wear_restrictions(int64_t restrictions);

struct OBJ_COMMON;
// The average damage of a weapon or tail weapon at a level; 0 for other
// objects.
double weapon_average_at_level(const OBJ_COMMON* object, int level);
