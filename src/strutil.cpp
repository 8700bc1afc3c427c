/*
 * Bounds-checked C string copies, text re-formatting, and word matching and editing on keyword
 * lists. format_text, numbered_text and edit_keyword_list return static buffers, so a result lasts
 * until the next call of the same function. The list functions take a list apart by calling
 * first_word through next_word on a private copy, which shrinks from the front until only blanks
 * remain. string_prefix_differs is the basic comparison for prefix matches, and it also records in
 * last_match_exact whether the match covered the whole word. Because first_word understands
 * quotes, keyword_form adds them when a word is written back, so that a multi-word keyword
 * survives the round trip.
 */
#include "strutil.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "memory/clsmanager.h"
#include "util.h"

// --- bounded C strings ----------------------------------------------------------

char* strzcpy(char* dest, int size, const char* src)
{
    if (!dest) {
        log_bug("strzcpy: NULL %s pointer!", "dest");
        return nullptr;
    }
    if (!src) {
        log_bug("strzcpy: NULL %s pointer!", "src");
        return nullptr;
    }
    // Look no further than one byte past size: src may be huge.
    size_t n = strnlen(src, size > 0 ? size_t(size) + 1 : 1);
    if (n > size_t(size > 0 ? size : 0))
        log_bug("strzcpy: except size %d, string %s", size, src);
    // With no room even for a terminator, dest is returned untouched.
    if (size <= 0)
        return dest;
    if (n > size_t(size) - 1)
        n = size_t(size) - 1;
    // memmove rather than memcpy, because src may overlap dest, as when a text is shifted within
    // its own buffer.
    memmove(dest, src, n);
    dest[n] = '\0';
    return dest;
}

// Appends as much of src as fits and cuts the rest without logging; only a dest with no terminator
// inside size is logged. With size 10 and 6 characters in dest, at most 3 more are taken, and the
// last byte holds the terminator.
char* strzcat(char* dest, int size, const char* src)
{
    if (!dest) {
        log_bug("strzcat: NULL %s pointer!", "dest");
        return nullptr;
    }
    if (!src) {
        log_bug("strzcat: NULL %s pointer!", "src");
        return nullptr;
    }
    size_t limit = size > 0 ? size_t(size) : 0;
    size_t length = strnlen(dest, limit);
    if (length >= limit) {
        // dest holds no terminator within size: show no more of it than that.
        log_bug("strzcat: exceed size %d with src %s, dest %.*s", size, src, int(limit), dest);
        return dest;
    }
    size_t n = strnlen(src, limit - length - 1);
    memmove(dest + length, src, n);
    dest[length + n] = '\0';
    return dest;
}

// --- re-formatting ----------------------------------------------------------------

static bool is_mark(char c)
{
    return c == '.' || c == '?' || c == '!';
}

// A mark followed by the two blanks pass 1 puts after it.
static bool ends_with_sentence_end(const std::string& text)
{
    size_t n = text.size();
    return n >= 3 && is_mark(text[n - 3]) && is_blank(text[n - 2]) && is_blank(text[n - 1]);
}

// Pass 1 normalises blanks, sentence ends and capitals in work; pass 2 breaks work into lines in
// the static result. The result is not touched until work is complete, so text may be an earlier
// result of this function. An empty or null text gives a single line end.
char* format_text(const char* text)
{
    static char result[FORMAT_TEXT_SIZE];
    if (!text)
        text = "";

    // Pass 1 lengthens the text (two blanks after every mark), so it works in
    // a growable buffer and the cut comes afterwards.
    std::string work;
    work.reserve(strlen(text) + 16);
    bool capitalise = true;
    for (size_t i = 0; text[i]; i++) {
        char c = text[i];
        if (c == '\r')
            continue;
        if (is_blank(c)) {
            // A run of blanks shrinks to its first one. After a mark the two blanks are already
            // there, so blanks from the source add nothing.
            if (work.empty() || !is_blank(work.back()))
                work += c == '\n' ? ' ' : c;
            continue;
        }
        if (is_mark(c)) {
            // "?!" stays together: the new mark takes the place of the blanks.
            if (ends_with_sentence_end(work))
                work.resize(work.size() - 2);
            work += c;
            // A closing quote belongs to the sentence, so it is taken here, ahead of the two
            // blanks, and i skips it.
            if (text[i + 1] == '"') {
                work += '"';
                i++;
            }
            work += "  ";
            capitalise = true;
            continue;
        }
        if (c == ')') {
            // The bracket moves in front of the blanks: "(Yes." is held as "(Yes.  " and becomes
            // "(Yes.)  ". The capitalise flag set by the mark stays set for the next sentence.
            if (ends_with_sentence_end(work)) {
                work.resize(work.size() - 2);
                work += ")  ";
            } else {
                work += ')';
            }
            continue;
        }
        if (capitalise) {
            c = upper_char(c);
            capitalise = false;
        }
        work += c;
    }

    if (work.size() > size_t(FORMAT_TEXT_SIZE)) {
        log_bug("strzcpy: except size %d, string %s", FORMAT_TEXT_SIZE, work.c_str());
        work.resize(FORMAT_TEXT_SIZE);
    }

    // Pass 2: line breaking.
    constexpr size_t LINE = 76;
    constexpr size_t FIRST_LINE = 73;
    result[0] = '\0';
    // strzcat keeps every append within the buffer; once it is full, further pieces add nothing.
    auto append = [](const std::string& piece) { strzcat(result, FORMAT_TEXT_SIZE, piece.c_str()); };
    size_t pos = 0;
    bool first = true;
    const size_t length = work.size();
    // More than LINE characters remain, so work[pos + column] is inside the text for any column up
    // to LINE. pos never passes length, which keeps the unsigned subtraction from wrapping.
    while (length - pos > LINE) {
        size_t column = first ? FIRST_LINE : LINE;
        first = false;
        // Searches backwards for the last blank that still fits. With blanks at 60 and 70 on the
        // first line, the search from 73 stops at 70, and 70 characters are written.
        while (column > 0 && !is_blank(work[pos + column]))
            column--;
        if (column > 0) {
            append(work.substr(pos, column));
            pos += column + 1;
            while (pos < length && is_blank(work[pos]))
                pos++;
        } else {
            log_bug("No spaces");
            // A word too long for the line is split after 75 characters, leaving the 76th column
            // for the hyphen.
            append(work.substr(pos, LINE - 1) + "-");
            pos += LINE - 1;
        }
        append("\r\n");
    }
    append(work.substr(pos));
    append("\r\n");
    return result;
}

// Gives each line of the text a running number and a "\r\n" ending. A newline at the very end
// starts no further line, and an empty or null text gives an empty result.
char* numbered_text(const char* text)
{
    static char result[NUMBERED_TEXT_SIZE];
    // A copy, so that the text may be this function's own earlier result.
    std::string input = text ? text : "";
    result[0] = '\0';
    size_t pos = 0;
    int number = 0;
    while (pos < input.size()) {
        size_t end = input.find('\n', pos);
        bool last = end == std::string::npos;
        if (last)
            end = input.size();
        char prefix[32];
        snprintf(prefix, sizeof prefix, "{Y%2d{w ", ++number);
        strzcat(result, NUMBERED_TEXT_SIZE, prefix);
        strzcat(result, NUMBERED_TEXT_SIZE, input.substr(pos, end - pos).c_str());
        strzcat(result, NUMBERED_TEXT_SIZE, "\r\n");
        if (last)
            break;
        pos = end + 1;
        // Lines may be separated by "\n\r"; the '\r' would otherwise become the first character of
        // the next line.
        if (pos < input.size() && input[pos] == '\r')
            pos++;
        // Full: later lines would all be cut away.
        if (strlen(result) >= size_t(NUMBERED_TEXT_SIZE) - 1)
            break;
    }
    return result;
}

char* format_new_string(const char* format, ...)
{
    // Output longer than the buffer is cut by vsnprintf. The array ends with this call, so the
    // caller gets what dup_string makes of it.
    char text[FORMAT_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return dup_string(text);
}

// Trims in place and returns a pointer into the same text, possibly past its start. A caller that
// owns the memory must keep the original pointer for freeing it.
char* strip_blanks(char* text)
{
    if (!text)
        return nullptr;
    while (is_blank(*text))
        text++;
    char* end = text + strlen(text);
    while (end > text && is_blank(end[-1]))
        end--;
    // Writes only when something was trimmed, so a text without trailing blanks is not modified.
    if (*end)
        *end = '\0';
    return text;
}

char* skip_blanks(char* text)
{
    if (!text)
        return nullptr;
    while (is_blank(*text))
        text++;
    return text;
}

const char* skip_blanks(const char* text)
{
    return skip_blanks(const_cast<char*>(text));
}

// --- words of keyword lists -------------------------------------------------------

void first_word(String& list, String& word)
{
    // Moves the first word of list into word and leaves the remainder in list. From "'big sword'
    // shield" it takes "big sword" and leaves "shield". A quote counts only at the start of a
    // word; without its closing partner the word runs to the end of the list.
    const char* text = list.c_str();
    const unsigned length = list.length();
    unsigned pos = 0;
    while (pos < length && is_blank(text[pos]))
        pos++;
    char end_mark = ' ';
    if (pos < length && (text[pos] == '\'' || text[pos] == '"'))
        end_mark = text[pos++];
    unsigned start = pos;
    while (pos < length && text[pos] != end_mark)
        pos++;
    // The end is fixed before pos steps over the closing mark, which belongs to neither the word
    // nor the rest.
    unsigned end = pos;
    if (pos < length)
        pos++;
    while (pos < length && is_blank(text[pos]))
        pos++;
    // Both built before either is assigned: list and word may share a record.
    String taken(text + start, end - start);
    String rest(text + pos, length - pos);
    word = taken;
    list = rest;
}

static bool has_word(const String& list)
{
    const char* text = list.c_str();
    for (unsigned i = 0, length = list.length(); i < length; i++)
        if (!is_blank(text[i]))
            return true;
    return false;
}

// The next word of rest; false once only blanks remain.
static bool next_word(String& rest, String& word)
{
    // A remaining non-blank guarantees that first_word consumes something, so loops on next_word
    // end. The word itself can still be empty, from a pair of quotes with nothing between them.
    if (!has_word(rest))
        return false;
    first_word(rest, word);
    return true;
}

static bool equal_ignoring_case(const String& a, const String& b)
{
    // The length test is needed because compare also gives 0 when a is merely a prefix of b, as
    // with "sword" and "swordfish".
    return a.length() == b.length() && a.compare(b, true) == 0;
}

bool string_prefix_differs(const String& prefix, const String& text)
{
    // compare would call an empty prefix a match for everything; here it matches only an empty
    // text.
    if (prefix.length() == 0 && text.length() != 0)
        return true;
    if (prefix.length() > text.length() || prefix.compare(text, true) != 0)
        return true;
    // Set only on a match; after a mismatch it keeps its earlier value.
    last_match_exact = prefix.length() == text.length();
    return false;
}

bool prefix_of_any_word(const String& word, const String& list)
{
    String rest = list, candidate;
    while (next_word(rest, candidate))
        if (!string_prefix_differs(word, candidate))
            return true;
    return false;
}

bool string_matches_keywords(const String& words, const String& keywords)
{
    // A text of blanks has no words, and must not match every list.
    if (!has_word(words))
        return false;
    // Every part must begin some keyword, in any order: "big sw" matches the list "sword big".
    String parts = words, part;
    while (next_word(parts, part)) {
        String rest = keywords, keyword;
        bool fits = false;
        while (next_word(rest, keyword)) {
            // The undivided text is tried too, for quoted keywords: "big sw" begins the keyword
            // "big sword", although "sw" alone does not.
            if (!string_prefix_differs(words, keyword))
                return true;
            if (!string_prefix_differs(part, keyword)) {
                fits = true;
                break;
            }
        }
        if (!fits)
            return false;
    }
    return true;
}

bool name_matches_words(const String& name, const String& list, bool* exact)
{
    String rest = list, word;
    bool matches = false;
    while (next_word(rest, word)) {
        if (equal_ignoring_case(name, word)) {
            if (exact)
                *exact = true;
            return true;
        }
        // A prefix match is only remembered, since a later word may be equal: "orc" against
        // "orcish orc" must still report exact.
        if (string_matches_keywords(name, word))
            matches = true;
    }
    if (exact)
        *exact = false;
    return matches;
}

static bool is_latin(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Replaces whole runs of Latin letters equal to word, ignoring case, so "orc" inside "orcish"
// stays. The new text is built separately and replacements are not scanned again, so a replacement
// may contain the word itself.
void replace_word(String& text, const String& other, const String& word, const String& replacement)
{
    if (text.length() == 0 || &text == &other || text == other)
        return;
    const char* source = text.c_str();
    const unsigned length = text.length();
    String changed;
    bool replaced = false;
    unsigned pos = 0;
    while (pos < length) {
        char c = source[pos];
        // '{' and the character after it are copied as a pair. In "{Yorc" the Y is thus kept out
        // of the word, and "orc" is still found.
        if (c == '{') {
            unsigned code = pos + 1 < length ? 2 : 1;
            changed += String(source + pos, code);
            pos += code;
        } else if (is_latin(c)) {
            unsigned end = pos;
            while (end < length && is_latin(source[end]))
                end++;
            String found(source + pos, end - pos);
            if (equal_ignoring_case(found, word)) {
                changed += replacement;
                replaced = true;
            } else {
                changed += found;
            }
            pos = end;
        } else {
            changed += c;
            pos++;
        }
    }
    if (replaced)
        text = changed;
}

// A word as it is written into a keyword list: first letter upper-cased, and
// quoted when it would otherwise not come back as one word.
static std::string keyword_form(const String& word)
{
    std::string form(word.c_str(), word.length());
    if (form.empty())
        return form;
    form[0] = upper_char(form[0]);
    bool needs_quotes = form.find(' ') != std::string::npos || is_blank(form[0]) || form[0] == '\''
                        || form[0] == '"';
    // Encloses the word in a quote mark it does not contain, because first_word ends at the same
    // mark that opened the word. An apostrophe further inside, as in "o'clock", needs no quotes.
    if (needs_quotes) {
        if (form.find('\'') == std::string::npos)
            form = "'" + form + "'";
        else if (form.find('"') == std::string::npos)
            form = "\"" + form + "\"";
    }
    return form;
}

// Returns null when the edit is refused, otherwise the words that no longer fitted, which is an
// empty text if all did. The list is assigned only after the rebuilt text is complete, so a
// refusal leaves it as it was.
const char* edit_keyword_list(String& list, const String& word, int mode, int max_words)
{
    static char remainder[KEYWORD_LIST_SIZE];
    remainder[0] = '\0';
    if (mode == KEYWORD_CLEAR) {
        list.clear(true);
        return remainder;
    }
    if (word.length() == 0)
        return nullptr;
    if (!has_word(list)) {
        if (mode == KEYWORD_REMOVE)
            return nullptr;
        list = keyword_form(word).c_str();
        return remainder;
    }
    if (mode != KEYWORD_ADD && mode != KEYWORD_REMOVE)
        return nullptr;

    bool present = false;
    String rest = list, current;
    while (!present && next_word(rest, current))
        present = equal_ignoring_case(current, word);
    // One test covers both refusals: adding a word already present and removing one that is
    // absent.
    if (present == (mode == KEYWORD_ADD))
        return nullptr;

    std::string built;
    int count = 0;
    auto add = [&](const std::string& piece) {
        // Counts the separating blank, and the >= leaves a byte for the terminator. A max_words of
        // 0 or less sets no limit.
        size_t needed = built.size() + (built.empty() ? 0 : 1) + piece.size();
        if (needed >= size_t(KEYWORD_LIST_SIZE) || (max_words > 0 && count >= max_words))
            return false;
        if (!built.empty())
            built += ' ';
        built += piece;
        count++;
        return true;
    };
    // The new word goes first, so the limits push out old words from the end. Adding "club" to
    // "Axe Bow" with max_words 2 gives "Club Axe" and the remainder "Bow".
    if (mode == KEYWORD_ADD && !add(keyword_form(word)))
        return nullptr;
    rest = list;
    for (;;) {
        // next_word takes the word out of rest, so this copy is what lets the remainder start with
        // the word that failed to fit.
        String before = rest;
        if (!next_word(rest, current))
            break;
        if (current.length() == 0 || (mode == KEYWORD_REMOVE && equal_ignoring_case(current, word)))
            continue;
        if (!add(keyword_form(current))) {
            strzcpy(remainder, KEYWORD_LIST_SIZE, skip_blanks(before.c_str()));
            break;
        }
    }
    if (built.empty())
        list.clear(true);
    else
        list = built.c_str();
    return remainder;
}

// --- trimming -----------------------------------------------------------------------

void trim_string_end(String& text)
{
    const char* chars = text.c_str();
    unsigned end = text.length();
    while (end > 0 && is_blank(chars[end - 1]))
        end--;
    if (end < text.length())
        text.resize(end);
}

void trim_string(String& text)
{
    trim_string_end(text);
    // Fetched only after the end is trimmed, since resizing may change the record. A text of
    // blanks is already empty by now.
    const char* chars = text.c_str();
    unsigned start = 0;
    while (start < text.length() && is_blank(chars[start]))
        start++;
    if (start > 0)
        text.erase(0, int(start));
}

// Cuts the first parenthesised part out of text and returns it without its brackets. With no pair,
// or more than 100 characters between the brackets, it returns an empty String and leaves text
// alone.
String extract_parenthesised(String& text)
{
    const char* chars = text.c_str();
    const unsigned length = text.length();
    int open = text.find('(');
    if (open < 0)
        return String("");
    int close = text.find(')', unsigned(open) + 1);
    if (close < 0 || close - open - 1 > 100)
        return String("");
    String inside(chars + open + 1, unsigned(close - open - 1));
    // Cyrillic letters are negative chars: compare as bytes.
    unsigned char after = unsigned(close) + 1 < length ? static_cast<unsigned char>(chars[close + 1]) : 0;
    unsigned cut = unsigned(open);
    // Drops the blank before the bracket unless a letter follows: "sword (rusty) here" becomes
    // "sword here", while "a (b)c" becomes "a c". At the end of the text after is 0, so the blank
    // goes as well.
    if (open > 0 && is_blank(chars[open - 1]) && after < 'A')
        cut--;
    // Both pieces are read through chars, which points into text, so they are joined before text
    // is assigned.
    String rest = String(chars, cut) + String(chars + close + 1, length - unsigned(close) - 1);
    text = rest;
    return inside;
}
