// Bounded C strings, the paragraph re-formatter, and word helpers on keyword
// lists. Static results stay valid until the next call of the same function.
#pragma once

#include "std/string.h"

constexpr int FORMAT_TEXT_SIZE = 4608;
constexpr int NUMBERED_TEXT_SIZE = 9216;
constexpr int KEYWORD_LIST_SIZE = 4608;

// Copies src into dest of size bytes, always terminated within them. A NULL
// pointer is logged and gives NULL; a src longer than size is logged and cut.
char* strzcpy(char* dest, int size, const char* src);
// Appends src to dest of size bytes, cutting src silently. A NULL pointer
// gives NULL; a dest already size long is logged and left alone.
char* strzcat(char* dest, int size, const char* src);

// Capitalised sentences with two blanks after each mark, broken into lines
// (73 columns for the first, 76 for the rest), each ending in "\r\n".
char* format_text(const char* text);
// Every line as "{Y%2d{w %s\r\n", numbered from 1.
char* numbered_text(const char* text);
// printf into 4,608 bytes; the result is a dup_string copy.
char* format_new_string(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Blanks are space and the control characters 9 to 13. In place: returns the
// first non-blank and ends the text after the last one.
char* strip_blanks(char* text);
char* skip_blanks(char* text);
const char* skip_blanks(const char* text);

// Takes the first word off the list. A word opened by ' or " runs to the same
// quote; any other to the next space. The list keeps what follows the word
// and its trailing blanks.
void first_word(String& list, String& word);

// False when prefix starts text, case ignored; an empty prefix matches only
// an empty text. A match sets last_match_exact (util.h) when the lengths are equal.
bool string_prefix_differs(const String& prefix, const String& text);

bool prefix_of_any_word(const String& word, const String& list);
// Every word of words is a prefix of some keyword, or the whole of words is a
// prefix of one keyword ("cat sw" against a keyword 'cat sword').
bool string_matches_keywords(const String& words, const String& keywords);
// True when some word of the list equals name (*exact set) or matches it as
// string_matches_keywords does (*exact cleared). exact may be NULL.
bool name_matches_words(const String& name, const String& list, bool* exact);

// Replaces whole Latin words equal to word (case ignored), leaving colour
// codes alone. Nothing is done when text is, or equals, other.
void replace_word(String& text, const String& other, const String& word, const String& replacement);

enum KeywordEdit {
    KEYWORD_ADD = 0,
    KEYWORD_REMOVE = 1,
    KEYWORD_CLEAR = 2,
};
// Adds word in front of the list or removes it, capitalising every word and
// keeping at most max_words (0 or less: no word limit) within 4,608 bytes.
// Returns what of the old list did not fit ("" when all did), or NULL when
// nothing changed.
const char* edit_keyword_list(String& list, const String& word, int mode, int max_words);

void trim_string_end(String& text);
void trim_string(String& text);

// "Temple (Храм)" gives "Храм" and leaves "Temple"; at most 100 characters
// between the parentheses, else "" and the text unchanged.
String extract_parenthesised(String& text);
