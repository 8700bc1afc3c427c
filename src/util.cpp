/*
 * Provides the text, number, time, file and logging helpers shared by the server. Text functions
 * understand colour codes of a brace and one character, compare letters without regard to case,
 * and mostly treat null as empty; several return a static buffer that their next call overwrites.
 * Bug and warning reports are formatted, joined with the file being read and the current crash
 * context, and sent to the debug log and the immortals. That context is a path of nested sections,
 * so each core_info() call needs a matching clear_core_info(). Transfers of goods and large sums
 * become ordinary log lines.
 */
#include "util.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "codepage.h"
#include "comm.h"
#include "forms.h"
#include "grammar.h"
#include "keywords.h"
#include "mem.h"
#include "memory/clsmanager.h"
#include "mudstate.h"
#include "paths.h"
#include "platform/clock.h"
#include "platform/kept_file.h"
#include "random.h"
#include "russian.h"
#include "services.h"
#include "update.h"
#include "wiznet.h"

// A second result of prefix_differs() and name_matches_keywords(), reset at the start of every
// call to them, so it must be read before the next comparison.
bool last_match_exact;
// Head of a singly linked list that owns its records; names are added at its end and put in order
// only by sort_badnames().
BADNAME_DATA* badname_list;

namespace {

// Copies made by the markup functions; the texts they see are at most a few
// kilobytes (one formatted message or description).
constexpr size_t COPY_BUFFER_SIZE = 16384;

bool same_letter(char a, char b)
{
    return lower_char(a) == lower_char(b);
}

// A colour code is "{" with any character after it; "{{" among them stands
// for a visible brace.
bool is_code(const char* p)
{
    // A brace at the very end of the text is not a code, which keeps callers that step over two
    // characters from passing the terminator.
    return p[0] == '{' && p[1] != '\0';
}

bool is_invisible_code(const char* p)
{
    return is_code(p) && p[1] != '{';
}

// The next blank-separated word of a list: start and length; false at the end.
bool next_word(const char*& p, const char*& word, size_t& length)
{
    // Moves p past the word, so repeated calls walk the whole list. The word points into that list
    // and is not terminated, so it is usable only together with its length.
    while (is_blank(*p))
        ++p;
    if (!*p)
        return false;
    word = p;
    while (*p && !is_blank(*p))
        ++p;
    length = size_t(p - word);
    return true;
}

bool is_prefix_of(const char* prefix, size_t prefix_length, const char* word, size_t word_length)
{
    if (prefix_length > word_length)
        return false;
    for (size_t i = 0; i < prefix_length; ++i)
        if (!same_letter(prefix[i], word[i]))
            return false;
    return true;
}

// Appends to a bounded buffer, dropping what does not fit.
class BoundedWriter {
public:
    BoundedWriter(char* out, size_t size) : out_(out), size_(size) {}
    void put(char c)
    {
        // One byte is held back for the terminator, so a buffer of 4 stores 3 characters. The size
        // must be at least 1, since finish() writes the terminator in any case.
        if (used_ + 1 < size_)
            out_[used_++] = c;
    }
    void put(const char* text)
    {
        while (*text)
            put(*text++);
    }
    // Lets a caller check that both characters of a code fit before writing the first, because
    // put() would drop just the second.
    size_t room() const { return size_ - 1 - used_; }
    char* finish()
    {
        out_[used_] = '\0';
        return out_;
    }

private:
    char* out_;
    size_t size_;
    size_t used_ = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// Case

bool is_blank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

char lower_char(char c)
{
    // The byte is made unsigned because plain char may be negative, and the Cyrillic ranges would
    // then fail. The block from 0xC0 lies 32 below its small letters, like Latin, while 0xA8 and
    // 0xB8 stand outside it and need their own case.
    auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDF))
        return char(byte + 32);
    if (byte == 0xA8)
        return char(0xB8);
    return c;
}

char upper_char(char c)
{
    auto byte = static_cast<unsigned char>(c);
    // The second range needs no upper limit, since an unsigned byte ends at 0xFF.
    if ((byte >= 'a' && byte <= 'z') || byte >= 0xE0)
        return char(byte - 32);
    if (byte == 0xB8)
        return char(0xA8);
    return c;
}

char* lower_string(char* text)
{
    if (text)
        for (char* p = text; *p; ++p)
            *p = lower_char(*p);
    return text;
}

char* upper_first(char* text)
{
    if (!text)
        return text;
    // Leading codes are stepped over so that the letter after them is raised and not the code. A
    // text made only of codes leads to the terminator, which upper_char() returns unchanged.
    char* first = text + (skip_codes_forward(text) - text);
    *first = upper_char(*first);
    return text;
}

char* copy_upper_first(char* dst, const char* src)
{
    // The destination must have room for the whole source and its terminator; nothing is checked
    // here.
    strcpy(dst, src ? src : "");
    return upper_first(dst);
}

char* sentence_case(char* text)
{
    if (!text)
        return text;
    bool first = true;
    for (char* p = text; *p;) {
        // Codes are passed over untouched, because changing the case of their letter would change
        // the colour: "{RhELLO" becomes "{RHello". An escaped brace is visible, so it counts as
        // the first character and the letter after it becomes small.
        if (is_code(p)) {
            if (p[1] == '{')
                first = false;
            p += 2;
            continue;
        }
        *p = first ? upper_char(*p) : lower_char(*p);
        first = false;
        ++p;
    }
    return text;
}

char* copy_sentence_case(char* dst, const char* src)
{
    strcpy(dst, src ? src : "");
    return sentence_case(dst);
}

// ---------------------------------------------------------------------------
// Comparison

bool text_differs(const char* a, const char* b)
{
    // True means that the texts differ, so equality is the false result. Null and the empty text
    // are equal.
    if (!a)
        a = "";
    if (!b)
        b = "";
    for (;; ++a, ++b) {
        // If one text ends earlier, its terminator fails to match the other's letter, so the loop
        // does not read past either end.
        if (!same_letter(*a, *b))
            return true;
        if (!*a)
            return false;
    }
}

int compare_exact(const char* a, const char* b)
{
    int result = strcmp(a ? a : "", b ? b : "");
    // strcmp() promises only the sign of its result; this turns it into exactly -1, 0 or 1 for
    // callers that compare against those values.
    return (result > 0) - (result < 0);
}

bool prefix_differs(const char* prefix, const char* text)
{
    last_match_exact = false;
    // A null on either side reports no difference, but it leaves last_match_exact false.
    if (!prefix || !text)
        return false;
    // An empty prefix is accepted only for an empty text; otherwise it would match everything.
    if (!*prefix) {
        last_match_exact = !*text;
        return *text != '\0';
    }
    for (; *prefix; ++prefix, ++text)
        if (!same_letter(*prefix, *text))
            return true;
    last_match_exact = !*text;
    return false;
}

bool suffix_differs(const char* suffix, const char* text)
{
    if (!suffix)
        suffix = "";
    if (!text)
        text = "";
    size_t suffix_length = strlen(suffix);
    size_t text_length = strlen(text);
    // Must come before the subtraction below, which would otherwise point in front of the text.
    if (text_length < suffix_length)
        return true;
    return text_differs(suffix, text + text_length - suffix_length);
}

bool exact_word_in_list(const char* word, const char* list)
{
    if (!word || !*word || !list)
        return false;
    size_t word_length = strlen(word);
    const char* item;
    // The lengths are compared first, so the prefix test is in effect a test of equality.
    size_t length;
    while (next_word(list, item, length))
        if (length == word_length && is_prefix_of(word, word_length, item, length))
            return true;
    return false;
}

bool name_matches_keywords(const char* name, const char* keywords)
{
    last_match_exact = false;
    if (!name || !*name || !keywords || !*keywords)
        return false;

    // The whole name against one keyword; an exact keyword anywhere wins over
    // an earlier longer one.
    size_t name_length = strlen(name);
    // A match by prefix does not end the search. For the name "sword" and the keywords "swordfish
    // sword", the first is remembered and the second makes the match exact.
    bool found = false;
    const char* p = keywords;
    const char* keyword;
    size_t length;
    while (next_word(p, keyword, length)) {
        if (is_prefix_of(name, name_length, keyword, length)) {
            found = true;
            if (length == name_length) {
                last_match_exact = true;
                return true;
            }
        }
    }
    if (found)
        return true;

    // Every word of the name against some keyword.
    bool all_exact = true;
    // Reached when the undivided name fits no keyword, as with any name of two words, since
    // keywords contain no blanks. "old sw" matches "sword old" in any order but not exactly,
    // because "sw" is only a beginning.
    bool any_word = false;
    const char* q = name;
    const char* word;
    size_t word_length;
    while (next_word(q, word, word_length)) {
        any_word = true;
        bool matched = false;
        bool exact = false;
        p = keywords;
        while (!exact && next_word(p, keyword, length)) {
            if (is_prefix_of(word, word_length, keyword, length)) {
                matched = true;
                exact = length == word_length;
            }
        }
        // One word without a keyword fails the whole name, and last_match_exact stays false from
        // the start of the call.
        if (!matched)
            return false;
        all_exact = all_exact && exact;
    }
    last_match_exact = any_word && all_exact;
    return any_word;
}

const char* find_char(const char* text, char c)
{
    return text ? strchr(text, c) : nullptr;
}

char* find_char(char* text, char c)
{
    return text ? strchr(text, c) : nullptr;
}

// ---------------------------------------------------------------------------
// Colour markup

const char* strip_colour_codes(const char* text)
{
    // The result is overwritten by the next call and holds at most 1021 characters; longer texts
    // are cut.
    static char buffer[1022];
    BoundedWriter out(buffer, sizeof buffer);
    for (const char* p = text ? text : ""; *p;) {
        if (*p != '{') {
            if (out.room() < 1)
                break;
            out.put(*p++);
            continue;
        }
        // Also keeps a terminator away from strchr(), which would find it in any string and take
        // it for a code to be kept.
        if (!p[1])
            break;
        // These codes survive, among them the escaped brace and the language markers that other
        // functions here still interpret; the rest are dropped with both characters.
        if (strchr("-EPS{", p[1])) {
            if (out.room() < 2) // never half a code
                break;
            out.put(p[0]);
            out.put(p[1]);
        }
        p += 2;
    }
    return out.finish();
}

const char* escape_colour_codes(const char* text)
{
    static char buffer[COPY_BUFFER_SIZE];
    BoundedWriter out(buffer, sizeof buffer);
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '{') {
            // A doubled brace is written whole or not at all; half of it would turn into a code
            // together with whatever follows.
            if (out.room() < 2)
                break;
            out.put('{');
        }
        out.put(*p);
    }
    return out.finish();
}

char* convert_slash_codes(char* text)
{
    if (!text)
        return text;
    // Works in place, since a code and a line break are both two bytes. The buffer must also have
    // room for the line break that is added at the end.
    char* p = text;
    while (*p) {
        if (p[0] == '{' && p[1] == '/') {
            p[0] = '\r';
            p[1] = '\n';
        }
        // Codes are stepped over as a pair, so in "{{/" the second brace is not mistaken for the
        // start of a line break code.
        p += is_code(p) ? 2 : 1;
    }
    strcpy(p, "\r\n");
    return text;
}

const char* convert_s_codes(const char* text)
{
    static char buffer[COPY_BUFFER_SIZE];
    BoundedWriter out(buffer, sizeof buffer);
    for (const char* p = text ? text : ""; *p;) {
        // "{S" becomes a single "$" and other codes are copied in pairs, so in "{{S" the letter
        // stays plain text.
        if (p[0] == '{' && p[1] == 'S') {
            out.put('$');
            p += 2;
        } else if (is_code(p)) {
            if (out.room() < 2)
                break;
            out.put(*p++);
            out.put(*p++);
        } else {
            out.put(*p++);
        }
    }
    return out.finish();
}

char* copy_language_variant(bool russian, char* out, const char* text, int width)
{
    // The output has exactly width visible characters: longer texts are cut and shorter ones
    // padded with blanks. Codes are copied without being counted, so the buffer must have room for
    // them beyond the width.
    const char own = russian ? 'P' : 'E';
    const char other = russian ? 'E' : 'P';
    char* o = out;
    int used = 0;
    bool open = false;
    const char* p = text ? text : "";
    while (*p && used < width) {
        if (is_code(p)) {
            if (p[1] == other) {
                const char* end = find_section_end(p + 2, other);
                // find_section_end() returns its own start when the marker is missing. A marker
                // that was found lies at least two characters further, so the two cases cannot be
                // confused.
                if (end == p + 2)
                    break; // never closed: the rest is the other language
                p = end;
                continue;
            }
            if (p[1] == own)
                open = !open;
            else if (p[1] == '{')
                ++used;
            *o++ = *p++;
            *o++ = *p++;
            continue;
        }
        if (*p == '{') // a lone brace at the very end
            break;
        *o++ = *p++;
        ++used;
    }
    // The width may be reached inside a section of the wanted language; closing it here keeps the
    // marker from swallowing the padding and whatever is printed afterwards.
    if (open) {
        *o++ = '{';
        *o++ = own;
    }
    for (; used < width; ++used)
        *o++ = ' ';
    *o = '\0';
    return out;
}

int visible_length(bool russian, const char* text)
{
    // Must count by the same rules as copy_language_variant(): other-language sections and codes
    // are 0, an escaped brace is 1 and a lone brace at the end is 0.
    const char other = russian ? 'E' : 'P';
    int length = 0;
    const char* p = text ? text : "";
    while (*p) {
        if (is_code(p)) {
            if (p[1] == other) {
                const char* end = find_section_end(p + 2, other);
                if (end == p + 2)
                    break;
                p = end;
                continue;
            }
            if (p[1] == '{')
                ++length;
            p += 2;
            continue;
        }
        if (*p != '{')
            ++length;
        ++p;
    }
    return length;
}

const char* skip_codes_forward(const char* text)
{
    if (text)
        while (is_invisible_code(text))
            text += 2;
    return text;
}

const char* skip_codes_back(const char* start, const char* position)
{
    // Reading backwards, a brace before a letter may be the second half of an escaped one. In
    // "{{R" the run of two braces is even, so R is plain text; in "{{{R" it is odd and the last
    // brace starts a code.
    while (position - start >= 2 && position[-2] == '{' && position[-1] != '{') {
        // An even run of braces before position[-1] is escaped braces only.
        size_t braces = 0;
        for (const char* q = position - 2; *q == '{'; --q) {
            ++braces;
            if (q == start)
                break;
        }
        if (braces % 2 == 0)
            break;
        position -= 2;
    }
    return position;
}

const char* find_section_end(const char* text, char marker)
{
    if (!text)
        return text;
    // Returns the place just after the closing marker, or the unchanged start if there is none.
    // Other codes are skipped as pairs so that an escaped brace does not open a false marker.
    for (const char* p = text; *p;) {
        if (is_code(p)) {
            if (p[1] == marker)
                return p + 2;
            p += 2;
        } else {
            ++p;
        }
    }
    return text;
}

const char* colour_percent(int n)
{
    // Shared by all calls, so two results cannot be used in one print. Values from 100 up are
    // shown as 100, and 75 to 99 get a brighter code than those below.
    static char buffer[32];
    if (n >= 100)
        snprintf(buffer, sizeof buffer, "{C100%%{x");
    else if (n > 74)
        snprintf(buffer, sizeof buffer, "{W%3d%%{x", n);
    else
        snprintf(buffer, sizeof buffer, "{w%3d%%{x", n);
    return buffer;
}

char* scramble_lookalikes(char* dst, const char* src)
{
    // Small Cyrillic letters drawn exactly like a Latin one in common fonts.
    static const struct {
        char cyrillic;
        char latin;
    } lookalikes[] = {{'а', 'a'}, {'е', 'e'}, {'о', 'o'}, {'р', 'p'}, {'с', 'c'}, {'х', 'x'}};
    // Writes one byte for each byte read, so the destination needs just the length of the source
    // and a terminator. A listed letter is replaced in about one case of three.
    char* o = dst;
    for (const char* p = src ? src : ""; *p; ++p) {
        char c = *p;
        for (const auto& pair : lookalikes) {
            if (pair.cyrillic == c) {
                if (number_range(1, 3) == 1)
                    c = pair.latin;
                break;
            }
        }
        *o++ = c;
    }
    *o = '\0';
    return dst;
}

// ---------------------------------------------------------------------------
// Numbers, addresses, time

bool parse_int_in_range(const char* text, int min, int max, int* out)
{
    if (!text)
        return false;
    // strtol() sets errno on failure but does not clear it on success, so an old value would look
    // like an overflow.
    errno = 0;
    char* end;
    long value = strtol(text, &end, 10);
    // Text after the digits is accepted: "12abc" gives 12. The range is checked on the long value
    // before it is narrowed, and on failure *out keeps its old content.
    if (end == text || errno == ERANGE || value < min || value > max)
        return false;
    *out = int(value);
    return true;
}

char* ip_to_text(char* buffer, uint32_t address)
{
    // The buffer must have 16 bytes: four parts of three digits, three dots and the terminator.
    // The highest byte is printed first.
    snprintf(buffer, 16, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
             address & 0xFF);
    return buffer;
}

uint32_t parse_ip_address(const char* text)
{
    if (!text || strlen(text) >= 16)
        return BAD_IP_ADDRESS;
    uint32_t address = 0;
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        if (*p < '0' || *p > '9')
            return BAD_IP_ADDRESS;
        unsigned value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            // The limit is checked after every digit, so a long run of digits is refused long
            // before the number could overflow.
            value = value * 10 + unsigned(*p - '0');
            if (value > 255)
                return BAD_IP_ADDRESS;
        }
        // Each part pushes the earlier ones up by one byte, so the parts 1, 2, 3 and 4 give
        // 0x01020304. The first three must be followed by a dot, and text left after the fourth
        // refuses the whole.
        address = address << 8 | value;
        if (part < 3 && *p++ != '.')
            return BAD_IP_ADDRESS;
    }
    return *p ? BAD_IP_ADDRESS : address;
}

const char* time_to_text(time_t time)
{
    static char buffer[64];
    if (!ctime_r(&time, buffer))
        return nullptr;
    // ctime_r() ends its text with a line break, which is cut off here. The static buffer is
    // overwritten by the next call.
    buffer[strcspn(buffer, "\n")] = '\0';
    return buffer;
}

const char* format_time(time_t time, const char* format)
{
    static char buffer[30];
    buffer[0] = '\0';
    if (time < 0) {
        strcpy(buffer, "never");
        return buffer;
    }
    struct tm parts;
    // strftime() returns 0 when the result does not fit, so a date longer than 29 characters comes
    // back as an empty text, just like a missing format.
    if (!format || !localtime_r(&time, &parts) || strftime(buffer, sizeof buffer, format, &parts) == 0)
        buffer[0] = '\0';
    return buffer;
}

char* time_ago(char* buffer, time_t then, bool known, time_t now)
{
    constexpr size_t SIZE = 64;
    // The value 1 marks an unknown time only if the caller does not vouch for it with known.
    if (then == 1 && !known) {
        snprintf(buffer, SIZE, "неизвестно когда");
        return buffer;
    }
    long long minutes = ((long long)now - (long long)then) / 60;
    auto count = [](long long n) { return int(std::min<long long>(n, INT_MAX)); };
    // A time in the future gives negative minutes and lands here too. Exactly 60 minutes still
    // counts as just now, and 61 is shown as one hour.
    if (minutes <= 60) {
        snprintf(buffer, SIZE, "только что");
    } else if (minutes / 60 < 24) {
        int n = count(minutes / 60);
        snprintf(buffer, SIZE, "%d час%s назад", n, plural_form(n, "", "а", "ов"));
    } else if (minutes / 1440 <= 34) {
        int n = count(minutes / 1440);
        snprintf(buffer, SIZE, "%d %s назад", n, plural_form(n, "день", "дня", "дней"));
    } else if (minutes / 50400 <= 16) {
        int n = count(minutes / 50400);
        snprintf(buffer, SIZE, "%d месяц%s назад", n, plural_form(n, "", "а", "ев"));
    } else {
        int n = count(minutes / 856800);
        snprintf(buffer, SIZE, "%d %s назад", n, plural_form(n, "год", "года", "лет"));
    }
    return buffer;
}

namespace {

// The order must match duration_units, because the index found there is used directly in the array
// of amounts.
enum DurationUnit { SECONDS, MINUTES, HOURS, DAYS, WEEKS, MONTHS, YEARS, UNIT_COUNT };

const char* const duration_units[UNIT_COUNT] = {
    "second|секунд",
    "minute|минута|минуты|минуту",
    "hour|часов|часа",
    "day|день|дней|дня",
    "week|неделя|недель|недели",
    "month|месяц|месяца|месяцев",
    "year|год|года|годов",
};

// A whole alternative followed by more letters: "hours", "секунды", "days".
bool word_extends_alternative(const char* word, const char* alternatives)
{
    size_t word_length = strlen(word);
    const char* p = alternatives;
    for (;;) {
        if (*p == '-')
            ++p;
        const char* end = strchr(p, '|');
        size_t length = end ? size_t(end - p) : strlen(p);
        // The alternative must be a beginning of the word, the reverse of an abbreviation, so
        // "hours" is found through "hour". The length test keeps an empty alternative from
        // matching every word.
        if (length > 0 && is_prefix_of(p, length, word, word_length))
            return true;
        if (!end)
            return false;
        p = end + 1;
    }
}

int find_duration_unit(CHAR_DATA* ch, const char* word)
{
    // All units are tried as ordinary keywords before any is tried with an ending, so a proper
    // keyword match wins over an extended one. Within a pass the smaller unit wins.
    for (int unit = 0; unit < UNIT_COUNT; ++unit)
        if (keyword_matches(ch, word, duration_units[unit]))
            return unit;
    for (int unit = 0; unit < UNIT_COUNT; ++unit)
        if (word_extends_alternative(word, duration_units[unit]))
            return unit;
    return -1;
}

// The next blank-separated word, cut to the buffer.
bool take_word(const char*& p, char* word, size_t size)
{
    const char* start;
    size_t length;
    if (!next_word(p, start, length))
        return false;
    // An overlong word is cut in the copy, but p has already moved past all of it, so the rest is
    // not read as another word.
    length = std::min(length, size - 1);
    memcpy(word, start, length);
    word[length] = '\0';
    return true;
}

bool is_number(const char* word)
{
    if (!*word)
        return false;
    for (const char* p = word; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

} // namespace

int64_t parse_duration(CHAR_DATA* ch, const char* text)
{
    // Words that are not numbers are skipped, and a number must be followed by a unit. "2 days 3
    // hours" gives (2 * 24 + 3) * 3600 = 183600 seconds. A unit named twice keeps its last number,
    // an empty text gives 0, and -1 reports an error.
    int64_t amount[UNIT_COUNT] = {};
    const char* p = text ? text : "";
    char word[256];
    while (take_word(p, word, sizeof word)) {
        if (!is_number(word))
            continue;
        // Cleared so that ERANGE below can come only from this conversion.
        errno = 0;
        long long n = strtoll(word, nullptr, 10);
        // Bounded so that the total below cannot overflow.
        if (errno == ERANGE || n > INT_MAX)
            n = INT_MAX;
        if (!take_word(p, word, sizeof word)) {
            if (ch)
                write_to_char("No time duration specified.\n", ch);
            return -1;
        }
        int unit = find_duration_unit(ch, word);
        if (unit < 0) {
            if (ch) {
                char message[320];
                snprintf(message, sizeof message, "Wrong time specifier %s.\n", word);
                write_to_char(message, ch);
            }
            return -1;
        }
        amount[unit] = n;
    }
    // Calendar lengths are fixed: 365 days to a year and 30 to a month.
    int64_t days = amount[YEARS] * 365 + amount[MONTHS] * 30 + amount[WEEKS] * 7 + amount[DAYS];
    return ((days * 24 + amount[HOURS]) * 60 + amount[MINUTES]) * 60 + amount[SECONDS];
}

// ---------------------------------------------------------------------------
// Strings and files

char* replace_string(char*& field, const char* text)
{
    // Handing a field its own text must stop here, or the value would be copied and released for
    // nothing and pointers held to it would go stale.
    if (text == field)
        return field;
    // Copied first: text may point into the old value.
    char* copy = dup_string(text);
    if (field)
        release_string(field);
    field = copy;
    return field;
}

char trim_blanks(char* text)
{
    if (!text)
        return '\0';
    const char* start = text;
    while (is_blank(*start))
        ++start;
    size_t length = strlen(start);
    while (length > 0 && is_blank(start[length - 1]))
        --length;
    // Source and destination overlap, which memmove() allows and memcpy() does not. The return
    // value is the last character left, or 0 for a text that was null or blank.
    memmove(text, start, length);
    text[length] = '\0';
    return length ? text[length - 1] : '\0';
}

char* make_path(char* dst, size_t size, const char* directory, const char* name, const char* extension,
                bool name_case)
{
    if (!dst || size == 0)
        return dst;
    if (!directory)
        directory = "";
    if (!name)
        name = "";
    if (!extension)
        extension = "";
    size_t directory_length = strlen(directory);
    // A separator is added only after a nonempty directory that lacks one, so an empty directory
    // leaves a relative name. As a bool it also counts as 0 or 1 in the total below.
    bool separator =
        directory_length > 0 && directory[directory_length - 1] != '/' && directory[directory_length - 1] != '\\';
    size_t name_length = strlen(name);
    size_t total = directory_length + separator + name_length + strlen(extension);
    // A path that does not fit is refused with an empty result and not cut, since a shortened path
    // could name a different file. Equal lengths are refused too, because the terminator needs a
    // byte.
    if (total >= size) {
        log_bug("make_path: path too long: directory '%.200s', name '%.200s'.", directory, name);
        dst[0] = '\0';
        return dst;
    }
    char* p = dst;
    memcpy(p, directory, directory_length);
    p += directory_length;
    if (separator)
        *p++ = '/';
    memcpy(p, name, name_length);
    // The name is terminated before the extension is added, so that to_name_case() changes only
    // the name and neither the directory nor the extension.
    p[name_length] = '\0';
    if (name_case)
        to_name_case(p);
    strcpy(p + name_length, extension);
    return dst;
}

// An open directory together with the last name read from it; the name stays usable until the next
// dir_read() or dir_close().
struct DIR_SEARCH {
    DIR* dir;
    char name[256];
};

DIR_SEARCH* dir_open(const char* path)
{
    if (!path || !*path)
        return nullptr;
    DIR* dir = opendir(path);
    if (!dir)
        return nullptr;
    return new (__FILE__, __LINE__) DIR_SEARCH{dir, {}};
}

const char* dir_read(DIR_SEARCH* search)
{
    if (!search)
        return nullptr;
    const dirent* entry = readdir(search->dir);
    if (!entry)
        return nullptr;
    snprintf(search->name, sizeof search->name, "%s", entry->d_name);
    return search->name;
}

void dir_close(DIR_SEARCH* search)
{
    if (!search)
        return;
    closedir(search->dir);
    delete search;
}

char** loaddir(const char* directory)
{
    DIR_SEARCH* search = dir_open(directory);
    if (!search) {
        log_bug("loaddir: Unable to open directory '%s'.", directory ? directory : "");
        return nullptr;
    }
    size_t capacity = 512;
    size_t count = 0;
    char** list = new (__FILE__, __LINE__) char*[capacity];
    while (const char* name = dir_read(search)) {
        // Drops the entries for the directory itself and its parent along with other names that
        // start with a dot.
        if (name[0] == '.' || strcmp(name, "CVS") == 0)
            continue;
        // With a capacity of 512 the list grows before the 512th name is stored, so a slot for the
        // closing null is free whenever the loop ends.
        if (count + 1 >= capacity) { // keep room for the terminating NULL
            char** bigger = new (__FILE__, __LINE__) char*[capacity * 2];
            std::copy(list, list + count, bigger);
            delete[] list;
            list = bigger;
            capacity *= 2;
        }
        // The name must be copied, as the next read overwrites the buffer. The caller owns the
        // list and its strings and returns both through free_dir_list().
        list[count++] = dup_string(name);
    }
    dir_close(search);
    // readdir has no order; the area readers rely on a listing by name.
    std::sort(list, list + count, [](const char* a, const char* b) { return strcmp(a, b) < 0; });
    list[count] = nullptr;
    return list;
}

void free_dir_list(char** list)
{
    if (!list)
        return;
    // Relies on the closing null to find the end, so only lists finished in the manner of
    // loaddir() may be passed.
    for (char** p = list; *p; ++p)
        release_string(*p);
    delete[] list;
}

// ---------------------------------------------------------------------------
// Forbidden names

BADNAME_DATA::BADNAME_DATA(const char* text)
{
    // The count goes up here and down in the destructor, so each record must be destroyed properly
    // for the memory figures to agree.
    FF_ALLOCATOR::instance().inc_object_count(MC_BADNAME_DATA);
    name = dup_string(text);
    valid = 1;
}

BADNAME_DATA::~BADNAME_DATA()
{
    FF_ALLOCATOR::instance().dec_object_count(MC_BADNAME_DATA);
    release_string(name);
    name = nullptr;
    valid = 0;
}

void add_badname(const char* text)
{
    auto* record = new (__FILE__, __LINE__) BADNAME_DATA(text);
    if (*record->name)
        record->name[0] = upper_char(record->name[0]);
    // Holding the address of the link instead of a record makes the empty list an ordinary case.
    // Every addition walks the whole list.
    BADNAME_DATA** tail = &badname_list;
    while (*tail)
        tail = &(*tail)->next;
    *tail = record;
}

int compare_names(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        // Unsigned values put Cyrillic letters after Latin ones; as plain char they could be
        // negative and come first.
        auto x = static_cast<unsigned char>(lower_char(*a));
        auto y = static_cast<unsigned char>(lower_char(*b));
        if (x != y || !x)
            return int(x) - int(y);
    }
}

void sort_badnames()
{
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        // The records stay where they are and only their name pointers are exchanged, so the links
        // need no repair. Equal names are not swapped, which guarantees that the passes come to an
        // end.
        for (BADNAME_DATA* p = badname_list; p && p->next; p = p->next) {
            if (compare_names(p->name, p->next->name) > 0) {
                std::swap(p->name, p->next->name);
                exchanged = true;
            }
        }
    }
    // Works because sorting has placed equal names side by side. After a removal p does not move
    // on, so three equal names shrink to one.
    for (BADNAME_DATA* p = badname_list; p && p->next;) {
        if (compare_names(p->name, p->next->name) == 0) {
            BADNAME_DATA* twin = p->next;
            p->next = twin->next;
            delete twin;
        } else {
            p = p->next;
        }
    }
}

void clear_badnames()
{
    while (BADNAME_DATA* record = badname_list) {
        badname_list = record->next;
        delete record;
    }
}

// ---------------------------------------------------------------------------
// Crucified corpse descriptions

namespace {

// The ending or pronoun of a crucifixion code for a sex (neuter, male, female).
const char* sex_word(char code, int sex)
{
    // The columns are indexed by the sex value directly, so the caller must keep it between 0 and
    // 2.
    static const struct {
        char code;
        const char* words[3];
    } table[] = {
        {'a', {"о", "", "а"}},
        {'e', {"оно", "он", "она"}},
        {'m', {"ему", "ему", "ей"}},
        {'s', {"его", "его", "её"}},
    };
    for (const auto& row : table)
        if (row.code == code)
            return row.words[sex];
    return "";
}

} // namespace

char* crucifix_parse(char* out, size_t size, const char* text, const CRUCIFIX_DATA& who)
{
    if (!out || size == 0)
        return out;
    // Room for the closing "{x" is kept back from the start.
    BoundedWriter writer(out, size < 3 ? 1 : size - 2);
    const char* p = text ? text : "";
    while (*p) {
        if (*p != '$') {
            writer.put(*p++);
            continue;
        }
        const char code = p[1];
        if (!code)
            break;
        p += 2;
        // A capital letter speaks of the first person and a small one of the second, and the same
        // rule holds for every code below.
        const CRUCIFIX_PERSON& person = (code >= 'A' && code <= 'Z') ? who.first : who.second;
        const int sex = std::clamp(person.sex, 0, 2);
        const char* name = person.name ? person.name : "";
        bool known = true;
        switch (code) {
        case 'A':
        case 'a':
        case 'E':
        case 'e':
        case 'M':
        case 'm':
        case 'S':
        case 's':
            writer.put(sex_word(lower_char(code), sex));
            break;
        case 'C':
        case 'c': {
            // The character after the code chooses the grammatical case and is used up. A text
            // that ends before it adds nothing.
            const char case_letter = *p;
            if (!case_letter)
                break;
            ++p;
            const char* declinable =
                person.russian_name && *person.russian_name ? person.russian_name : name;
            char declined[512];
            // The local buffer is used only if the name fits. A longer name goes out undeclined
            // instead of being cut.
            if (strlen(declinable) < sizeof declined) // declining never lengthens
                writer.put(gram_string(declined, declinable, case_letter));
            else
                writer.put(declinable);
            break;
        }
        case 'K':
        case 'k':
            writer.put(name);
            break;
        case 'G':
        case 'g': {
            // Alternatives are separated by "|" in the order of the sex value, up to a blank or
            // punctuation: "$git|he|she." gives "she" for 2. The closing character is not used up
            // and is copied as ordinary text.
            int index = 0;
            for (; *p && !is_blank(*p) && !strchr("!,-.:?", *p); ++p) {
                if (*p == '|')
                    ++index;
                else if (index == sex)
                    writer.put(*p);
            }
            break;
        }
        default:
            log_bug("crucifix_parse: unknown code %c", code);
            known = false;
            break;
        }
        // A break inside the switch leaves only the switch, so this flag ends the loop. The text
        // after an unknown code is dropped.
        if (!known)
            break;
    }
    writer.finish();
    if (size >= 3)
        strcat(out, "{x");
    return out;
}

// ---------------------------------------------------------------------------
// Log lines, bug reports and the crash context

bool bug_logging = true;

namespace {

const char* const DEBUG_LOG = "../data/debug.log";
const CodePage& LOG_CODEPAGE = codepage_table[1];
constexpr size_t CONTEXT_TEXT = 4608; // path and arguments hold 4607 characters
constexpr int64_t ITEM_TRANSFER_LOGGED = 0x20000000;
constexpr int ITEM_NO_TRANSFER_LOG = 38;

// What the server is doing right now, for use in reports. The pointers are borrowed, and each
// core_info() call replaces them, while path, section_starts and depth together describe the
// nesting.
struct CrashContext {
    char path[CONTEXT_TEXT];
    std::vector<size_t> section_starts; // path length before each section
    // Equals the number of entries in section_starts; both change together on entering and leaving
    // a section.
    int depth;
    char arg[CONTEXT_TEXT];
    char arg2[CONTEXT_TEXT];
    CHAR_DATA* ch;
    CHAR_DATA* victim;
    OBJ_DATA* obj;
    OBJ_INDEX_DATA* obj_prototype;
    ROOM_INDEX_DATA* room;
    AREA_DATA* area;
};

CrashContext crash_context;

FileContext current_file{{}, {}, {}, -1, -1};
// Set while a report is being written, so that an error raised by the reporting itself does not
// start another report.
bool writing_report;

void copy_bounded(char* dst, const char* src)
{
    snprintf(dst, CONTEXT_TEXT, "%s", src ? src : "");
}

void appendf(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& text, const char* format, ...)
{
    // A piece longer than this buffer is cut, while the string it is added to has no such limit.
    char piece[CONTEXT_TEXT + 256];
    va_list args;
    va_start(args, format);
    vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    text += piece;
}

// Kept open: a boot logs a line for every prototype it reads. Each text
// goes out in one write, so a reader of the log sees it at once.
void append_to_debug_log(const std::string& text)
{
    static KeptFile file(DEBUG_LOG, KeptFile::Use::append);
    file.write(text.data(), text.size());
}

std::string in_log_codepage(const char* text)
{
    return convert_text(LOG_CODEPAGE.output, text);
}

void append_character(std::string& text, const char* label, CHAR_DATA* ch)
{
    if (!ch)
        return;
    // An invalid record is named only as such, because its name and prototype may no longer be
    // usable.
    if (!ch->valid)
        appendf(text, "    %s: INVALID\n", label);
    else if (ch->is_npc())
        appendf(text, "    %s: MOB #%d (%s)\n", label, ch->prototype ? ch->prototype->vnum : 0, ch->name);
    else
        appendf(text, "    %s: PC %s\n", label, ch->name);
}

void append_file_block(std::string& text)
{
    // Without a file name nothing is being read, so block, tag and numbers are left out as well. A
    // line or vnum of -1 means that it is not set.
    if (!current_file.name[0])
        return;
    appendf(text, "\nFILE:\n[\n    NAME: %s\n", current_file.name);
    if (current_file.block[0])
        appendf(text, "    BLOCK: %s\n", current_file.block);
    if (current_file.tag[0])
        appendf(text, "    TAG: %s\n", current_file.tag);
    if (current_file.line > 0)
        appendf(text, "    LINE: %d\n", current_file.line);
    if (current_file.vnum > 0)
        appendf(text, "    VNUM: %d\n", current_file.vnum);
    text += "]";
}

void append_core_block(std::string& text)
{
    const CrashContext& core = crash_context;
    // An empty path means that no section is active, in which case the other fields are leftovers
    // and are not shown.
    if (!core.path[0])
        return;
    appendf(text, "\nCORE:\n[\n    STATE: %s\n", core.path);
    if (core.arg[0])
        appendf(text, "    ARG: %.200s\n", core.arg);
    if (core.arg2[0])
        appendf(text, "    ARG2: %.200s\n", core.arg2);
    append_character(text, "CHAR", core.ch);
    append_character(text, "VICTIM", core.victim);
    if (core.obj) {
        if (!core.obj->valid)
            text += "    OBJ: INVALID\n";
        else
            appendf(text, "    OBJ: #%d (%s)\n", core.obj->prototype ? core.obj->prototype->vnum : 0, core.obj->name);
    }
    if (core.obj_prototype)
        appendf(text, "    OBJ INDEX: #%d (%s)\n", core.obj_prototype->vnum,
                core.obj ? core.obj->name : core.obj_prototype->name);
    if (core.room)
        appendf(text, "    ROOM: #%d (%s)\n", core.room->vnum, core.room->name);
    if (core.area)
        appendf(text, "    AREA: %s\n", core.area->name);
    text += "]";
}

// Bug and warning reports go to the debug log and the immortals, never to
// the console.
// The last reports, which a fatal stop shows on the console as its cause:
// a reader reports what it found, then that it gives up. Kept in static
// storage: a report allocates nothing that outlives it.
constexpr size_t KEPT_REPORTS = 3;
// Used as a ring: the report counter modulo 3 picks the slot, so the fourth report overwrites the
// first. After five reports fatal_exit() prints numbers 2, 3 and 4, counted from 0, the oldest
// first.
char kept_reports[KEPT_REPORTS][4096];
size_t reports_made = 0;

void write_report(const char* tag, const char* message)
{
    // A report raised while another is being written is dropped; otherwise a failure in the log or
    // in the message to the immortals could recurse without end.
    if (writing_report)
        return;
    writing_report = true;

    std::string text = tag;
    if (message[0])
        appendf(text, " MSG: %s", message);
    append_file_block(text);
    // Copied after the file block and before the core block, so what the console shows at a fatal
    // stop names the file being read but not the crash context.
    snprintf(kept_reports[reports_made++ % KEPT_REPORTS], sizeof kept_reports[0], "%s", text.c_str());
    append_core_block(text);
    append_to_debug_log(in_log_codepage(text.c_str()) + "\n");

    // Only the lock bit is saved and put back, so other changes to mud_state made during the
    // output survive. With the lock on, the report might not get out.
    int64_t saved_lock = mud_state & MUD_OUTPUTLOCK;
    mud_state &= ~MUD_OUTPUTLOCK;
    wiznet_text(text.c_str(), nullptr, WIZ_PROGERROR, 0, 0);
    if (mud.test_server)
        send_to_all_playing(text.c_str());
    mud_state |= saved_lock;

    writing_report = false;
}

} // namespace

void write_log_line(const char* text)
{
    // The form view is switched off for the writing and restored at the end, so any early return
    // added between the two must restore it as well.
    bool form_view = form_view_swap(false);

    time_t now = time_t(wall_seconds());
    char stamp[64];
    if (!ctime_r(&now, stamp))
        stamp[0] = '\0';
    stamp[strcspn(stamp, "\n")] = '\0';

    std::string converted = in_log_codepage(text);
    printf("%s :: %s\n", stamp, converted.c_str());
    fflush(stdout);
    // The switch affects only the debug log; the console gets the line in any case.
    if (bug_logging)
        append_to_debug_log(std::string(stamp) + " :: " + converted + "\r\n");

    form_view_set(form_view);
}

void log(const char* format, ...)
{
    if (!format) {
        log_bug("log: fmt == NULL!\n");
        return;
    }
    char text[18432];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text is passed on as plain data, so percent signs in it are not interpreted a
    // second time.
    write_log_line(text);
}

void log_bug(const char* format, ...)
{
    // Both the global switch and the service can silence bug reports. log_warning() asks neither
    // and reports regardless.
    if (!bug_logging || !is_service_enabled("bugs"))
        return;
    char text[4608];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    write_report("[ BUG ]", text);
}

void log_warning(const char* format, ...)
{
    char text[4608];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    write_report("[ WARNING ]", text);
}

// Opens a section and replaces the whole set of records, filling gaps from those given. The
// records of an outer section are not saved, so after the inner one is cleared the path is right
// again but the records are still those set last.
void core_info(const char* section, const char* argument, const char* second_argument, CHAR_DATA* ch,
               CHAR_DATA* victim, OBJ_DATA* obj, OBJ_INDEX_DATA* obj_prototype, ROOM_INDEX_DATA* room,
               AREA_DATA* area)
{
    // An object stands for its place: the carrier and the room of its outermost container are used
    // where the caller gave none.
    if (obj) {
        OBJ_DATA* outer = obj->outermost();
        if (!ch)
            ch = outer->carried_by;
        if (!room)
            room = outer->in_room;
    }
    // An invalid character is dropped before its room is read.
    if (ch && !ch->valid)
        ch = nullptr;
    if (ch && !room)
        room = ch->in_room;
    if (victim) {
        if (room) {
            if (!area)
                area = room->area;
        } else {
            // With no room known, the victim's room decides, and its area then replaces even an
            // area that was passed in.
            room = victim->in_room;
            area = room ? room->area : nullptr;
        }
    } else if (room && !area) {
        area = room->area;
    }

    CrashContext& core = crash_context;
    core.ch = ch;
    core.victim = victim;
    core.obj = obj;
    core.obj_prototype = obj_prototype;
    core.room = room;
    core.area = area;

    size_t length = strlen(core.path);
    // The length is stored before the name is added and also when the name does not fit, so each
    // section has its entry. After "/ObjUpdate" the next section stores 10 and is later cut back
    // to 10.
    core.section_starts.push_back(length);
    if (section && length + 1 + strlen(section) < CONTEXT_TEXT)
        snprintf(core.path + length, CONTEXT_TEXT - length, "/%s", section);
    core.depth++;
    copy_bounded(core.arg, argument);
    copy_bounded(core.arg2, second_argument);

    // Checked after the new values are stored, so a report from here already names the section
    // being entered.
    bug_trap("[!!!] core_info");
}

void clear_core_info(bool all)
{
    // Runs while the section is still in the path, so damage found now is put down to the code
    // that just finished.
    bug_trap("[!!!] clear_core_info");
    CrashContext& core = crash_context;
    // Leaving the outermost section, or asking for all, also drops the records. The deeper case
    // below can rely on at least two entries in section_starts.
    if (all || core.depth < 2) {
        core.path[0] = '\0';
        core.section_starts.clear();
        core.depth = 0;
        core_info_forget_records();
        return;
    }
    // Cut back to where the innermost section began, even when its name did
    // not fit and was never appended.
    core.path[core.section_starts.back()] = '\0';
    core.section_starts.pop_back();
    core.depth--;
}

void core_info_set_char(CHAR_DATA* ch)
{
    CrashContext& core = crash_context;
    // Called inside walks to follow the current character without opening a section. The area
    // stays as it was, and an invalid character clears both fields.
    if (ch && ch->valid) {
        core.ch = ch;
        core.room = ch->in_room;
    } else {
        core.ch = nullptr;
        core.room = nullptr;
    }
}

void core_info_set_obj(OBJ_DATA* obj)
{
    CrashContext& core = crash_context;
    core.obj = obj;
    // With a null object the character and room of the previous one remain; otherwise both are
    // overwritten, even with null.
    if (obj) {
        OBJ_DATA* outer = obj->outermost();
        core.ch = outer->carried_by;
        core.room = outer->in_room;
    }
}

void core_info_forget_records()
{
    // Path and depth are left alone, so this can be called in the middle of a section once the
    // records may be gone.
    CrashContext& core = crash_context;
    core.ch = core.victim = nullptr;
    core.obj = nullptr;
    core.obj_prototype = nullptr;
    core.room = nullptr;
    core.area = nullptr;
}

const char* core_info_path()
{
    return crash_context.path;
}

int core_info_depth()
{
    return crash_context.depth;
}

FileContext& file_context()
{
    // Returns the live record, which readers fill in as they go; the next report shows whatever it
    // holds at that moment.
    return current_file;
}

void clear_file_context()
{
    current_file.name[0] = current_file.block[0] = current_file.tag[0] = '\0';
    current_file.line = current_file.vnum = -1;
}

const char* current_file_name()
{
    return current_file.name;
}

void bug_trap(const char* tag)
{
    // The scan below visits every object and runs on each change of section, so it is done only
    // while this service is on.
    if (!is_service_enabled("bug_trap"))
        return;
    for (OBJ_DATA* obj = object_list; obj; obj = obj->next) {
        bool bad_container = obj->in_obj && !obj->in_obj->valid;
        // The container's own carrier is looked at only if the container is valid, since the
        // fields of an invalid record prove nothing.
        bool bad_carrier = (obj->carried_by && !obj->carried_by->valid) ||
                           (obj->in_obj && !bad_container && obj->in_obj->carried_by &&
                            !obj->in_obj->carried_by->valid);
        if (!bad_carrier && !bad_container)
            continue;
        int vnum = obj->prototype ? obj->prototype->vnum : 0;
        if (bad_carrier)
            log_bug("%s: Bad carried_by field in object %s (%d)\n", tag, obj->name, vnum);
        else
            log_bug("%s: Bad in_obj field in object %s (%d)\n", tag, obj->name, vnum);
        // Stop where the broken state can still be examined.
        abort();
    }
}

void fatal_exit(const char* text, bool quiet)
{
    // Falls back to a fixed name because the server may stop before the paths are configured. A
    // file that cannot be opened is ignored, and the stop goes on.
    const char* path = mud.path[PATH_SHUTDOWN_FILE] ? mud.path[PATH_SHUTDOWN_FILE] : "shutdown.txt";
    if (FILE* file = fopen(path, "wb")) {
        fprintf(file, "Abnormal termination of MUD:\r\n%s\r\n", text ? text : "");
        fclose(file);
    }
    // The reports go to the debug log only, but whoever started the server
    // watches the console: the last ones tell why the server stops.
    for (size_t i = reports_made > KEPT_REPORTS ? reports_made - KEPT_REPORTS : 0; i < reports_made; ++i)
        printf("%s\n", in_log_codepage(kept_reports[i % KEPT_REPORTS]).c_str());
    // Comes after the kept reports were printed, so this line does not appear among the causes on
    // the console.
    if (!quiet)
        log_bug("MUD abnormal termination.");
    printf("Abnormal termination of MUD: %s\n", in_log_codepage(text ? text : "").c_str());
    fflush(stdout);
    exit(1);
}

// ---------------------------------------------------------------------------
// Transfer log

namespace {

std::string shown_char(void* target)
{
    // The target arrives without a type; the table row for the kind of transfer decides which of
    // the three functions casts it.
    auto* ch = static_cast<CHAR_DATA*>(target);
    if (!ch)
        return "char  [0]";
    int vnum = ch->is_npc() && ch->prototype ? ch->prototype->vnum : 0;
    return std::string("char ") + ch->name + " [" + std::to_string(vnum) + "]";
}

std::string shown_room(void* target)
{
    auto* room = static_cast<ROOM_INDEX_DATA*>(target);
    if (!room)
        return "room  [0]";
    return std::string("room ") + room->name + " [" + std::to_string(room->vnum) + "]";
}

std::string nominative(const OBJ_DATA* obj)
{
    if (!obj)
        return "";
    // The buffer has the length of the undeclined text, which suffices because declining does not
    // lengthen it; afterwards the string is cut to what was really written.
    std::string name(strlen(obj->short_descr) + 1, '\0');
    gram_string(name.data(), obj->short_descr, 'i');
    name.resize(strlen(name.c_str()));
    return name;
}

int prototype_vnum(const OBJ_DATA* obj)
{
    return obj && obj->prototype ? obj->prototype->vnum : 0;
}

std::string shown_obj(void* target)
{
    auto* obj = static_cast<OBJ_DATA*>(target);
    return "obj " + nominative(obj) + " [" + std::to_string(prototype_vnum(obj)) + "]";
}

enum TransferPlace { PLACE_CHAR, PLACE_ROOM, PLACE_OBJ };

// Ties a kind of transfer to its wording and to the type of its target. A wrong place here would
// make the target be read as another type of record.
struct TransferRow {
    int kind;
    const char* verb;
    TransferPlace place;   // what the target is
    bool target_is_source; // "from target to actor" (getting)
};

const TransferRow transfer_rows[] = {
    {TRANSFER_GIVE, "Give", PLACE_CHAR, false},      {TRANSFER_DROP, "Drop", PLACE_ROOM, false},
    {TRANSFER_PUT, "Put", PLACE_OBJ, false},         {TRANSFER_GET_ROOM, "Get", PLACE_ROOM, true},
    {TRANSFER_GET_OBJ, "Get", PLACE_OBJ, true},      {TRANSFER_SEND, "Send", PLACE_CHAR, false},
    {TRANSFER_SELL, "Sell", PLACE_CHAR, false},      {TRANSFER_BUY, "Buy", PLACE_CHAR, false},
    {TRANSFER_STEAL, "Steal", PLACE_CHAR, false},
};

// The verb and "from ... to ..." of a transfer; false for a kind not logged.
bool describe_transfer(CHAR_DATA* actor, void* target, int kind, const char** verb, std::string* route)
{
    // The first row with the kind decides. Getting from a room reads "from room ... to char ...",
    // while dropping reverses the two. Without a row the outputs stay untouched.
    for (const TransferRow& row : transfer_rows) {
        if (row.kind != kind)
            continue;
        std::string place = row.place == PLACE_CHAR   ? shown_char(target)
                            : row.place == PLACE_ROOM ? shown_room(target)
                                                      : shown_obj(target);
        std::string who = shown_char(actor);
        *verb = row.verb;
        *route = row.target_is_source ? "from " + place + " to " + who : "from " + who + " to " + place;
        return true;
    }
    return false;
}

bool changed_from_prototype(const OBJ_DATA* obj, const OBJ_INDEX_DATA* proto)
{
    // The three texts are compared by content but description by pointer, so a separate copy
    // counts as a change even if it reads the same.
    return strcmp(obj->name, proto->name) != 0 || strcmp(obj->short_descr, proto->short_descr) != 0 ||
           strcmp(obj->long_descr, proto->long_descr) != 0 || obj->description != proto->description;
}

bool worth_logging(const OBJ_DATA* obj)
{
    // The flag on the object itself comes first and overrides both the excluded item type and a
    // missing prototype.
    if (obj->extra_flags & ITEM_TRANSFER_LOGGED)
        return true;
    const OBJ_INDEX_DATA* proto = obj->prototype;
    if (obj->item_type == ITEM_NO_TRANSFER_LOG || !proto)
        return false;
    if (proto->limit != -1)
        return true;
    // Objects without a limit are logged only from vnum 90 up, and only if their texts were
    // altered.
    return proto->vnum >= 90 && changed_from_prototype(obj, proto);
}

} // namespace

int log_item_transfer(CHAR_DATA* actor, OBJ_DATA* obj, void* target, int kind, bool test_only, int count)
{
    if (test_only || !obj)
        return 0;
    // Money is turned into one sum, with value[1] counting a hundredfold: 4000 there and 50 in
    // value[0] make 400050. Widening to 64 bits comes before the multiplication so that large
    // piles do not overflow.
    if (obj->item_type == ITEM_MONEY)
        return log_coin_transfer(actor, int64_t(obj->value[1]) * 100 + obj->value[0], target, kind, test_only);
    if (obj->item_type == ITEM_CONTAINER)
        for (OBJ_DATA* inside = obj->contains; inside; inside = inside->next_content)
            log_item_transfer(actor, inside, target, kind, test_only, 1);
    const char* verb;
    std::string route;
    if (!worth_logging(obj) || !describe_transfer(actor, target, kind, &verb, &route))
        return 0;
    log("%s %d*'%s' [%d] %s.", verb, count, nominative(obj).c_str(), prototype_vnum(obj), route.c_str());
    return 0;
}

int log_coin_transfer(CHAR_DATA* actor, int64_t amount, void* target, int kind, bool test_only)
{
    // Coins bought or sold are the price, logged with the goods.
    if (test_only || amount < 400000 || kind == TRANSFER_SELL || kind == TRANSFER_BUY)
        return 0;
    const char* verb;
    std::string route;
    if (describe_transfer(actor, target, kind, &verb, &route))
        log("%s %" PRId64 " %s %s.", verb, amount, kind == TRANSFER_GIVE ? "coins" : "coin", route.c_str());
    return 0;
}

void append_vprintf(std::string& out, const char* format, va_list args)
{
    va_list measure;
    // Measuring uses up the argument list it is given, so it works on a copy and the original
    // remains for the real formatting.
    va_copy(measure, args);
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // An empty result and a formatting error both leave the string as it was.
    if (length <= 0)
        return;
    const size_t start = out.size();
    // vsnprintf() also writes a terminator, so one byte more is made available and cut off again
    // afterwards.
    out.resize(start + size_t(length) + 1);
    vsnprintf(out.data() + start, size_t(length) + 1, format, args);
    out.resize(start + size_t(length));
}

void append_printf(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    append_vprintf(out, format, args);
    va_end(args);
}
