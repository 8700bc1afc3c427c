// Taking command arguments apart: words, phrases, numbers, counted names,
// ranged direction targets, and target words (TargetSpec) that
// know counts, ordinals, "all", amounts and selector words and that count
// their matches while a handler walks its candidates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "command_table.h"

struct CHAR_DATA;
struct MOB_INDEX_DATA;
struct OBJ_DATA;
struct OBJ_INDEX_DATA;
struct ROOM_INDEX_DATA;

// Copies the first word of text into word (at most size - 1 characters) and
// returns the rest after the blanks that follow it. A word starting with a
// quote runs to the same quote or to the end and may hold blanks. A null
// text gives an empty word and a null rest.
char* split_first_word(char* text, char* word, size_t size);
template <size_t N>
char* split_first_word(char* text, char (&word)[N])
{
    return split_first_word(text, word, N);
}

// After leading blanks: a quoted phrase up to its closing quote (the rest
// follows it, blanks skipped), or the whole rest of the text (the rest is
// then empty). A null text gives an empty phrase and a null rest.
char* split_phrase(char* text, char* phrase, size_t size);
template <size_t N>
char* split_phrase(char* text, char (&phrase)[N])
{
    return split_phrase(text, phrase, N);
}

// An optional sign followed only by digits; a lone sign counts.
bool is_number_text(const char* text);
// An optional sign followed by one digit or more and nothing else.
bool is_signed_number(const char* text);

// Reads the leading digits of text into *value (0 when there are none; a
// number too large for an int stops at its largest value) and the
// character after them into *next_char. Returns the position after them.
char* read_leading_number(char* text, int* value, char* next_char);

// "2.меч": the number before the first dot (0 when that part is not all
// digits) with the name after it; without a dot 1 and the whole text. Only
// the first 1023 characters of text are looked at.
int parse_counted_name(const char* text, char* name, size_t size);
template <size_t N>
int parse_counted_name(const char* text, char (&name)[N])
{
    return parse_counted_name(text, name, N);
}

// "n.орк", "2с.орк", "*.орк", "+ орк": a target looked for in other rooms.
bool is_direction_target(const char* text);

// Kinds of selector words.
enum TargetSelector {
    SELECT_NONE = 0,
    SELECT_GOLD = 1,
    SELECT_SILVER = 2,
    SELECT_MOBILE = 3,
    SELECT_OBJECT = 4,
    SELECT_PLAYER = 5,
    SELECT_SELF = 6,
    SELECT_TANK = 7,
    SELECT_VICTIM = 8,
    SELECT_CARRIER = 9,
    SELECT_PET = 10,
    SELECT_INVENTORY = 11,
    SELECT_EQUIPMENT = 12,
    SELECT_CONTAINER = 13,
    SELECT_BOSS = 14,
};

// Flags of TargetSpec::parse.
constexpr int TARGET_PHRASE = 0x1;    // the name is the rest of the text (or a quoted phrase)
constexpr int TARGET_COUNTS = 0x2;    // counts and the "all" forms are allowed
constexpr int TARGET_MOUNTED = 0x4;   // find_char_in_direction: the searcher may ride in
constexpr int TARGET_NAME_ALL = 0x8;  // a plain name (or no name) means every match

struct TargetSpec {
    static constexpr int NAME_SIZE = 1024;
    static constexpr int ALL = 999999999; // a count that takes everything

    TargetSpec();

    // Fills the target from the start of text and returns the rest. viewer
    // decides visibility (null: none); case_letter is the case in which
    // Russian selector words and names are expected. skip_words (may be
    // null): alternatives (keyword_matches) for a leading word to pass over.
    char* parse(CHAR_DATA* viewer, char* text, int flags, char case_letter, const char* skip_words = nullptr);

    // Exactly one candidate is given: a plain name, an object or a
    // character. Each call that matches counts towards the ordinal and uses
    // up the count; split_amount tells what part of an object to take.
    bool matches(const char* plain_name, OBJ_DATA* obj, CHAR_DATA* ch);
    // By the prototype's keywords or its nominative short description;
    // nothing is counted.
    bool matches_mob_index(MOB_INDEX_DATA* proto);
    bool matches_obj_index(OBJ_INDEX_DATA* proto);

    // The object to act on after the last match: a new object holding the
    // split amount, placed beside obj (which keeps the rest); a fresh copy
    // for an endless supply, which keeps its size; else obj itself.
    OBJ_DATA* take_quantity(OBJ_DATA* obj);
    // The word named coins (the gold or silver selector with its amount).
    bool names_coins() const { return selector == SELECT_GOLD || selector == SELECT_SILVER; }
    // Gives a split part back to its source and destroys it; for an
    // endless supply only destroys the copy. Nothing when split is source.
    void undo_split(OBJ_DATA* source, OBJ_DATA* split);

    char name[NAME_SIZE];
    bool all;       // a bare "all": everything seen
    bool usable;    // false: the word named nothing, nothing matches
    int count;      // candidates (or units) to take; ALL for every one
    int amount;     // tenths of a weight unit of a divisible object
    int ordinal;    // take only the ordinal-th match; 0 any
    int gold;       // amounts for the money selectors
    int silver;
    bool finished;  // the count is used up
    int matched;    // candidates matched so far
    int counted;    // running number of candidates for the ordinal
    bool single;    // no number, "-", "." or "all" form
    bool exact;     // leading ".": the name must equal a keyword
    bool minus;     // leading "-": an undead servant by its given name
    int selector;   // TargetSelector
    bool one;       // no count and no "all"
    char case_letter;
    int split_amount; // weight part the last match takes; 0 the whole object
    CHAR_DATA* viewer;

private:
    bool matches_prototype(const char* keywords, const char* short_descr) const;

    bool money_count; // a count with a star: the money selectors take it
};

// Direction of the last character found by find_char_in_direction: 0..5,
// or -1 when found in the searcher's own room. Every call of that function
// first resets it to -1, so it is only meaningful right after a call that
// returned true with a character.
extern int last_ranged_direction;

// Where a ranged search found somebody: "прямо тут" for direction -1, else
// the direction one room away ("на севере") or two ("в 2 шагах на север").
const char* ranged_place_text(int direction, int steps);

// Handles a ranged target word (is_direction_target). False when text is
// not one; true when handled: *out is the character found, or null after a
// message to ch. flags: TargetSpec::parse flags, and TARGET_MOUNTED.
bool find_char_in_direction(CHAR_DATA* ch, CHAR_DATA** out, char* text, int flags);

// The first character of room, other than ch, that ch sees and that fits:
// with by_target the target matches it, otherwise it carries id (not 0) or the
// target's name names it in the instrumental case. Hidden characters in other
// rooms are found only by scouts and forester eyes.
CHAR_DATA* find_char_in_other_room(bool by_target, CHAR_DATA* ch, ROOM_INDEX_DATA* room, TargetSpec* target,
                                   int id);

// Whether name names the character (or object) in the case: keywords, and
// the short description declined in cases 2 to 6.
bool char_matches_in_case(const char* name, CHAR_DATA* ch, char case_letter);
bool obj_matches_in_case(const char* name, OBJ_DATA* obj, char case_letter);

// Calls the command with a managed copy of text, freed afterwards: commands
// that run another command with a text of their own go through it, so the
// handler may write into its argument.
bool run_with_copy(CHAR_DATA* ch, DO_FUN function, const char* text);
