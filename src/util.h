// The log and crash context; cp1251 text utilities: case, comparison, colour
// markup, numbers, addresses, time texts, paths and directory listing, the
// forbidden names list.
// Functions returning const char* give a static buffer that the next call of
// the same function overwrites.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

struct AREA_DATA;
struct CHAR_DATA;
struct OBJ_DATA;
struct OBJ_INDEX_DATA;
struct ROOM_INDEX_DATA;

// ---------------------------------------------------------------------------
// Log lines, bug and warning reports, the crash context, the transfer log and
// the fatal exit

// A time-stamped line on the console and in the debug log.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void write_log_line(const char* text);

// A bug report: an error the server survives (only while bugs are logged).
void log_bug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_warning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While off, no bug line is written and log lines reach the console only.
extern bool bug_logging;

// Crash context: what the server is working on, printed with every report.
void core_info(const char* section, const char* argument, const char* second_argument, CHAR_DATA* ch,
               CHAR_DATA* victim, OBJ_DATA* obj, OBJ_INDEX_DATA* obj_prototype, ROOM_INDEX_DATA* room,
               AREA_DATA* area);
// Leaves the innermost section, or the whole path when all or at depth 1.
void clear_core_info(bool all);
// A crash-context section for the length of a scope.
class CoreSection {
public:
    CoreSection(const char* section, const char* argument)
    {
        core_info(section, argument, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    ~CoreSection() { clear_core_info(false); }
    CoreSection(const CoreSection&) = delete;
    CoreSection& operator=(const CoreSection&) = delete;
};
void core_info_set_char(CHAR_DATA* ch);
void core_info_set_obj(OBJ_DATA* obj);
// Forgets the context's records, which may be freed at the end of the pulse.
void core_info_forget_records();
const char* core_info_path();
int core_info_depth();

// The data file being read, kept by the file readers.
struct FileContext {
    char name[1024];
    char block[256];
    char tag[256];
    int line;
    int vnum;
};
FileContext& file_context();
void clear_file_context();
const char* current_file_name();

// Checks the carriers and containers of every object; stops the process on
// the first bad link.
void bug_trap(const char* tag);

[[noreturn]] void fatal_exit(const char* text, bool quiet = false);

// Transfer kinds (bits).
enum TransferKind {
    TRANSFER_GIVE = 1,
    TRANSFER_DROP = 2,
    TRANSFER_PUT = 4,
    TRANSFER_GET_ROOM = 8,
    TRANSFER_GET_OBJ = 16,
    TRANSFER_SEND = 32,
    TRANSFER_SELL = 64,
    TRANSFER_BUY = 128,
    TRANSFER_STEAL = 256,
};

// The target is a character, a room or an object as the kind says. Both
// return 0. Coins are counted as gold x 100 + silver, which outgrows an int.
int log_item_transfer(CHAR_DATA* actor, OBJ_DATA* obj, void* target, int kind, bool test_only, int count);
int log_coin_transfer(CHAR_DATA* actor, int64_t amount, void* target, int kind, bool test_only);

// ---------------------------------------------------------------------------
// Case

// Space, tab, line feed, vertical tab, form feed or carriage return.
bool is_blank(char c);

// cp1251 case of one character: Latin and Cyrillic letters, Ё and ё.
char lower_char(char c);
char upper_char(char c);

// In place; each returns text. Every letter, colour code letters included.
char* lower_string(char* text);
// Colour codes ("{" and a character) are skipped unchanged below; "{{" is a
// visible '{'.
// The first visible character upper case, the rest unchanged.
char* upper_first(char* text);
char* copy_upper_first(char* dst, const char* src);
// The first visible character upper case, every later letter lower case.
char* sentence_case(char* text);
char* copy_sentence_case(char* dst, const char* src);

// ---------------------------------------------------------------------------
// Comparison; case-insensitive unless said otherwise.

// Set by prefix_differs and name_matches_keywords on a match: the match
// covered the whole word.
extern bool last_match_exact;

// A NULL text equals an empty one.
bool text_differs(const char* a, const char* b);
// Byte order: -1, 0 or 1; NULL counts as empty.
int compare_exact(const char* a, const char* b);
// cp1251 order without regard to case: negative, 0 or positive. No NULL.
int compare_names(const char* a, const char* b);
// False when prefix starts text. An empty prefix matches only an empty text;
// a NULL argument gives false.
bool prefix_differs(const char* prefix, const char* text);
// False when text ends with suffix.
bool suffix_differs(const char* suffix, const char* text);
// word equals one of the blank-separated words of list.
bool exact_word_in_list(const char* word, const char* list);
// The whole name is a prefix of one keyword, or every word of the name is a
// prefix of some keyword.
bool name_matches_keywords(const char* name, const char* keywords);
// strchr accepting NULL.
const char* find_char(const char* text, char c);
char* find_char(char* text, char c);

// ---------------------------------------------------------------------------
// Colour markup

// Without colour codes except "{-", "{E", "{P", "{S" and "{{"; at most 1021
// characters.
const char* strip_colour_codes(const char* text);
// Every "{" doubled.
const char* escape_colour_codes(const char* text);
// In place: "{/" becomes "\r\n", and "\r\n" is appended (needs 2 more bytes).
char* convert_slash_codes(char* text);
// "{S" becomes "$".
const char* convert_s_codes(const char* text);
// The text for a Russian (or English) reader in a column of width visible
// characters: the other language's "{E".."{E" / "{P".."{P" sections dropped,
// codes kept, a section still open when the width runs out closed, the rest
// filled with blanks. out needs room for the text's codes, width and 2 more.
char* copy_language_variant(bool russian, char* out, const char* text, int width);
// Characters a reader of that language sees.
int visible_length(bool russian, const char* text);
const char* skip_codes_forward(const char* text);
// Back over the colour codes that end at position, not before start.
const char* skip_codes_back(const char* start, const char* position);
// Just after the next "{"+marker, or text itself when there is none.
const char* find_section_end(const char* text, char marker);
const char* colour_percent(int n);
// Some small Cyrillic letters replaced by their Latin look-alikes, each with
// chance 1 in 3. Returns dst (at least as long as src).
char* scramble_lookalikes(char* dst, const char* src);

// ---------------------------------------------------------------------------
// Numbers, addresses, time

// Base 10; true and *out set only when digits were read without overflow and
// min <= value <= max.
bool parse_int_in_range(const char* text, int min, int max, int* out);

constexpr uint32_t BAD_IP_ADDRESS = 0xFEFEFEFE;
// "%u.%u.%u.%u", most significant byte first; buffer of 16 bytes at least.
char* ip_to_text(char* buffer, uint32_t address);
// Dotted IPv4, first part in the high byte; BAD_IP_ADDRESS when malformed.
uint32_t parse_ip_address(const char* text);

// ctime's text without its line end; NULL for a time it cannot show.
const char* time_to_text(time_t time);
// strftime in local time; "never" for a negative time.
const char* format_time(time_t time, const char* format);
// "5 часов назад" and the like; then == 1 with known false is "unknown".
// Months are 35 days and years 17 months. buffer of 64 bytes at least.
char* time_ago(char* buffer, time_t then, bool known, time_t now);
// Seconds in "1 day 2 hours", "3 недели"...; -1 with a message to the
// character (when given) for a number without a unit or an unknown unit.
int64_t parse_duration(CHAR_DATA* ch, const char* text);

// ---------------------------------------------------------------------------
// Strings and files

// Releases the field's managed text and stores a managed copy of text,
// unless text is the field itself.
char* replace_string(char*& field, const char* text);
// In place; returns the last character kept ('\0' when none).
char trim_blanks(char* text);

// directory + '/' (unless it ends in '/' or '\') + name + extension, the
// name in name case when asked. A result that does not fit in size bytes is
// logged and gives "".
char* make_path(char* dst, size_t size, const char* directory, const char* name, const char* extension,
                bool name_case);
template <size_t N>
char* make_path(char (&dst)[N], const char* directory, const char* name, const char* extension, bool name_case)
{
    return make_path(dst, N, directory, name, extension, name_case);
}

// Names in a directory, sorted by byte order, without those beginning with
// '.' and "CVS"; NULL-terminated, or NULL (logged) when it cannot be opened.
char** loaddir(const char* directory);
void free_dir_list(char** list);

// Entries of one directory, in the order the system gives them. dir_open
// gives NULL for an empty path or a directory that cannot be opened.
struct DIR_SEARCH;
DIR_SEARCH* dir_open(const char* path);
// The next entry's name (kept in the search record), NULL at the end.
const char* dir_read(DIR_SEARCH* search);
void dir_close(DIR_SEARCH* search);

// ---------------------------------------------------------------------------
// Forbidden names

struct BADNAME_DATA {
    // Holds a copy of text as it is; the file keeps names as written.
    explicit BADNAME_DATA(const char* text);
    ~BADNAME_DATA();
    BADNAME_DATA(const BADNAME_DATA&) = delete;
    BADNAME_DATA& operator=(const BADNAME_DATA&) = delete;

    BADNAME_DATA* next = nullptr;
    char* name;
    uint8_t valid;
};

extern BADNAME_DATA* badname_list;

// Appends a copy of text with its first letter upper case.
void add_badname(const char* text);
// Case-insensitive order; one of each pair of equal names removed.
void sort_badnames();
void clear_badnames();

// ---------------------------------------------------------------------------
// Crucified corpse descriptions

struct CRUCIFIX_PERSON {
    int sex;                  // 0 neuter, 1 male, 2 female; clamped to 0..2
    const char* name;         // $K
    const char* russian_name; // declinable, for $C; the plain name when empty
};
struct CRUCIFIX_DATA {
    CRUCIFIX_PERSON first;  // upper-case codes
    CRUCIFIX_PERSON second; // lower-case codes
};

// Expands $A $E $M $S $C<case> $K $G<alternatives> (the second person in
// lower case) into out of size bytes, ending it with "{x". An unknown code is
// logged and ends the text.
char* crucifix_parse(char* out, size_t size, const char* text, const CRUCIFIX_DATA& who);
template <size_t N>
char* crucifix_parse(char (&out)[N], const char* text, const CRUCIFIX_DATA& who)
{
    return crucifix_parse(out, N, text, who);
}

// printf into a growing std::string, for texts with no fixed bound.
void append_vprintf(std::string& out, const char* format, va_list args);
void append_printf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
