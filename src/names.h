// Names, cases and grammatical forms in messages: how characters, objects,
// doors and money read to a given viewer. Every routine writing into out
// writes at most GRAM_TEXT_SIZE (4608) bytes, the terminator included.
#pragma once

#include "grammar.h"

struct CHAR_DATA;
struct EXIT_DATA;
struct MOB_INDEX_DATA;
struct OBJ_DATA;
struct OBJ_INDEX_DATA;
struct ROOM_INDEX_DATA;

// Word tables: one, few, many.
struct PluralWords {
    const char* one;
    const char* few;
    const char* many;
};
extern const PluralWords gold_words;
extern const PluralWords silver_words;
extern const PluralWords coin_words;
extern const PluralWords piece_words;

// The table's form for n, declined in the case when one is given (0: the
// form as stored).
char* plural_word(char* out, const PluralWords& table, char case_letter, int n);
// "5 золотых и 3 серебряные монеты"; negative silver borrows from gold.
char* money_text(char* out, char case_letter, int gold, int silver);
// After a name was inserted at insert_pos (the text from text_start is
// terminated): "с" before "щитом" becomes "со". The text grows by the
// returned number of characters (0 or 1); it is never made longer than
// GRAM_TEXT_SIZE - 1 characters from text_start.
int fix_preposition(char* text_start, char* insert_pos);
// 0xC0..0xFF; Ё and ё are not.
bool is_cyrillic_letter(unsigned char c);

// Texts by gender: sex 1 male, 2 female, anything else the first; objects
// also 3 plural.
const char* sex_choice(CHAR_DATA* ch, const char* neuter, const char* male, const char* female);
const char* mob_index_sex_choice(MOB_INDEX_DATA* proto, const char* neuter, const char* male, const char* female);
const char* obj_gender_choice(OBJ_INDEX_DATA* proto, const char* neuter, const char* male, const char* female,
                              const char* plural);

// The characters an option text takes after $c/$C or $o/$p: a case letter
// (1), or "-", "<" or ">" with an option letter and a case letter (3); less
// where the text ends.
int name_options_length(const char* options);

// The $c/$n expansion of ch for the viewer. options is what follows the
// code (null or empty: the nominative); seen whether the viewer sees ch;
// actor_is_victim whether the actor acts on itself; true_name shows a
// shape-shifted player by his own name. A null ch logs and gives "???".
// The preposition fix is the caller's, who knows the text before the name.
// Returns the characters of options consumed.
int act_name(char* out, CHAR_DATA* viewer, CHAR_DATA* ch, const char* options, bool seen, bool actor_is_victim,
             bool true_name);
// The first keyword of the exit declined, or "дверь" in the case.
char* door_name_in_case(char* out, EXIT_DATA* exit, char case_letter);
// Options as for $o: a case letter, or "-h" and a case letter for heaps
// (name_options_length tells how many characters they take).
char* object_name_for(char* out, OBJ_DATA* obj, const char* options, bool seen);
// "english|русский": the part for the viewer's language, the Russian one
// declined and followed by "{w"; a text without "|" unchanged.
char* bilingual_text(char* out, CHAR_DATA* viewer, const char* text, char case_letter);

// A room line of a character or object lying in the room: on water and in
// the air the lying and standing endings become swimming and flying.
char* room_line_in(char* out, const char* line, const ROOM_INDEX_DATA* room);

// Pronoun tables.
enum PronounTable {
    PRONOUN_SOMEONE = 0,   // кто-то
    PRONOUN_IMMORTAL = 1,  // {DБессмертный{x
    PRONOUN_SOMETHING = 2, // что-то
    PRONOUN_YOU = 3,       // ты, тебя
    PRONOUN_SELF = 4,      // ты, себя
    PRONOUN_YOU_CAP = 5,   // Ты, Тебя
    PRONOUN_SELF_CAP = 6,  // Ты, Себя
};
// The table's form for a case number 1..6 (out of range: the nominative).
const char* pronoun(int table, int case_number);
