// Russian names of characters: the rules a new name must pass, Russian names
// proposed for an English one, whether the two sound alike, the automatic
// declension, and the per-name files that reserve a Russian name for one
// character.
#pragma once

#include <cstddef>

struct CHAR_DATA;

constexpr int MAX_NAME_LENGTH = 12;

// In place: lower case, then the first letter upper case ("иВАН" -> "Иван").
void to_name_case(char* name);

// The length of a name made of letters of one alphabet (the first letter
// decides: Latin or Cyrillic), 3 to 12 long ("Ak" also passes); -1 otherwise.
// Every name that becomes a file name passes it first.
int check_name_alphabet(const char* name);

// Whether a new character may take the name: alphabet, the forbidden list,
// clans, areas, skills, commands, races and classes, prototype keywords,
// endings, the letter rules and the forbidden stems.
bool is_name_allowed(const char* name);

// The Russian name for a Latin one, with a capital; sex 2 takes the female
// spellings. out gets at most size - 1 characters.
char* transliterate_name(const char* latin, char* out, size_t size, int sex);
template <size_t N>
char* transliterate_name(const char* latin, char (&out)[N], int sex)
{
    return transliterate_name(latin, out, N, sex);
}

// The Russian names that may stand for a Latin name. With list, the first n
// are shown to ch with the prompt to choose one, and null is returned;
// without, the n-th (from 1) is returned (a static buffer), or null with a
// message to ch when there are fewer.
const char* rus_name_variants(CHAR_DATA* ch, const char* latin, int n, bool list);

// Whether the Latin and the Russian name sound alike (the Russian one in the
// nominative, without case endings).
bool names_sound_alike(const char* latin, const char* russian);

// The name in name case with the case endings for the sex (1 male, any other
// female) appended; undeclined when no ending fits.
char* make_name_declension(const char* name, char* out, size_t size, int sex);
template <size_t N>
char* make_name_declension(const char* name, char (&out)[N], int sex)
{
    return make_name_declension(name, out, N, sex);
}

// The file that reserves a Russian name (a static buffer), or null when its
// nominative is not 3 to 12 of the letters а..я.
const char* rus_name_path(const char* russian);

// The owner's English name kept in a Russian-name file: the whole file when
// it is 1 to 12 bytes making a valid name; false otherwise. The content
// becomes a player-file name, so nothing else is ever handed out.
bool read_name_file(const char* path, char (&out)[MAX_NAME_LENGTH + 1]);
// The name in name case as the whole file; false when the name is not a
// valid one or the file cannot be written (the old one then stays).
bool write_name_file(const char* path, const char* english);
// Removes the file of the Russian name; false (logged) only when an existing
// file could not be removed.
bool rus_delete(const char* russian);

// Gives ch the Russian name (plain, declined for ch's sex, or with its six
// case endings), moving the name's file. Messages go to the actor, else to
// ch. False, with nothing changed, when refused.
bool set_rus_name(CHAR_DATA* actor, CHAR_DATA* ch, const char* russian, bool must_sound_alike);
