// The tagged data-file reader: tokens, tags and the block life cycle.
#include "fin.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "flags.h"
#include "fread.h"
#include "lookup.h"
#include "mem.h"
#include "skill_list.h"
#include "util.h"

namespace {

// Readers never run at the same time, so one copy of each buffer serves all.
char token[FIN_TOKEN_SIZE];
// Holds the key apart from token, because the value reads made by read_key overwrite token while
// key_is and the failure message of parse_tag still need the key. A longer word is cut to the size
// of this buffer.
char key_buffer[FIN_NAME_SIZE];
char tag_buffer[FIN_NAME_SIZE];

struct BlockName {
    const char* name;
    int kind;
};

// Names stand without '#' and in lower case, the form in which parse_tag hands a tag to tag_kind.
// Names may share a kind: "areaqev" and "areapyl" both give BLOCK_AREA.
const BlockName block_names[] = {
    {"areaqev", BLOCK_AREA}, {"areapyl", BLOCK_AREA}, {"mob", BLOCK_MOB},       {"obj", BLOCK_OBJ},
    {"room", BLOCK_ROOM},    {"data", BLOCK_DATA},    {"events", BLOCK_EVENTS}, {"lua", BLOCK_LUA},
    {"races", BLOCK_RACES},  {"race", BLOCK_RACE},    {"helps", BLOCK_HELPS},   {"help", BLOCK_HELP},
    {"clans", BLOCK_CLANS},  {"clan", BLOCK_CLAN},
};

bool is_space(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}

// Cuts src to size - 1 characters and ends it with a zero, so size must be above zero. The text
// passes through "%s", so a '%' inside it is not taken for a format.
void copy_text(char* dst, size_t size, const char* src)
{
    snprintf(dst, size, "%s", src);
}

template <size_t N>
void copy_text(char (&dst)[N], const char* src)
{
    copy_text(dst, N, src);
}

// Called once the new file is open, so a failed fopen is still reported against the earlier
// context. Block and tag are emptied to keep reports from naming those of the previous file.
void set_context_file(const char* path)
{
    FileContext& context = file_context();
    copy_text(context.name, path);
    context.block[0] = context.tag[0] = '\0';
    // Counted from 1, so that a report names the line as an editor does.
    context.line = 1;
    context.vnum = -1;
}

} // namespace

// The range first..last narrows the search to the kinds the caller takes. A known name outside it
// gives BLOCK_END, just like an unknown one.
int block_kind_by_name(const char* name, int first, int last)
{
    for (const BlockName& row : block_names)
        if (row.kind >= first && row.kind <= last && strcmp(row.name, name) == 0)
            return row.kind;
    return BLOCK_END;
}

// ---------------------------------------------------------------------------
// The base class: no tags, no keys.

FIN::~FIN()
{
    if (file) {
        log_bug("FIN::~FIN: file was not closed.");
        close();
    }
}

int FIN::tag_kind(const char*)
{
    return BLOCK_END;
}

// While this gives BLOCK_END, parse_tag skips its check that the header block comes first and
// once.
int FIN::header_kind()
{
    return BLOCK_END;
}

bool FIN::read_key()
{
    return false;
}

void FIN::read_raw() {}
void FIN::init_block() {}
void FIN::finit_block() {}
void FIN::end() {}

// Logs the message and throws an int, which get_file and get_extra_descr catch by that type. It
// does not return, so callers go on without a test of their own: get_key, for one, uses row right
// after its check. va_end has to come before the throw.
void FIN::fail(const char* format, ...)
{
    char text[4608];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log_bug("%s", text);
    throw 1;
}

bool FIN::key_is(const char* name)
{
    return strcmp(key_buffer, name) == 0;
}

const char* FIN::key()
{
    return key_buffer;
}

// ---------------------------------------------------------------------------
// Files

void FIN::open(const char* path)
{
    if (file)
        fail("FIN::open: file was not closed.");
    file = fopen(path, "rb");
    if (!file)
        fail("FIN::open: can not open file '%s'.", path);
    set_context_file(path);
}

// Resets current but not header: a further part must begin with a block tag of its own, while the
// header block read from the main file still counts as read.
void FIN::reopen(const char* path)
{
    if (!file)
        fail("FIN::open: file was not opened.");
    fclose(file);
    // The result goes straight into file, so after a failed fopen it is null and the later close()
    // does not close the old handle a second time.
    file = fopen(path, "rb");
    if (!file)
        fail("FIN::open: can not open file '%s'.", path);
    set_context_file(path);
    current = BLOCK_NONE;
}

// May be called with no file open. The context is cleared in that case too, which get_file relies
// on after a failed open.
void FIN::close()
{
    if (file) {
        fclose(file);
        file = nullptr;
    }
    clear_file_context();
}

// Gives 0 on success, 1 after a failure and 2 when the very first tag already ends the reading. If
// multifile is set once the main file is done, the files of its folder are read as further parts.
int FIN::get_file(const char* name)
{
    char path[FIN_NAME_SIZE];
    copy_text(path, name);
    // Declared outside the try block so that the list is freed after a failure as well.
    char** folder_list = nullptr;
    int result = 0;
    try {
        open(path);
        if (parse_tag() == BLOCK_END) {
            close();
            return 2;
        }
        while (parse_tag() != BLOCK_END) {
        }
        if (multifile) {
            // The folder is named like the file without its extension.
            char folder[FIN_NAME_SIZE];
            copy_text(folder, path);
            // The dot is looked for after the last '/', so one in a folder name is not taken for
            // an extension: "area.d/zone.are" gives "area.d/zone", while "area.d/zone" fails.
            char* base = strrchr(folder, '/');
            char* dot = strrchr(base ? base : folder, '.');
            if (!dot)
                fail("FIN::get_file: file extension not found.");
            *dot = '\0';
            folder_list = loaddir(folder);
            if (!folder_list)
                fail("FIN::get_file: could not open multifile area directory '%s'.", folder);
            for (char** entry = folder_list; *entry; ++entry) {
                char part[FIN_NAME_SIZE * 2];
                snprintf(part, sizeof part, "%s/%s", folder, *entry);
                // A part needs an end tag like the main file. Without one, the next word read hits
                // the end of the file, fails and aborts the whole load.
                reopen(part);
                while (parse_tag() != BLOCK_END) {
                }
            }
        }
    } catch (int) {
        log_bug("FIN::get_file: Abort file loading (%s).", path);
        result = 1;
    }
    if (folder_list)
        free_dir_list(folder_list);
    close();
    return result;
}

// ---------------------------------------------------------------------------
// Tags

int FIN::parse_tag()
{
    char* word = lower_string(get_word_static());
    // As the first tag of a file this makes get_file return 2, with neither finit_block nor end
    // called.
    if (strcmp(word, "#area") == 0 || strcmp(word, "#areadata") == 0) {
        current = BLOCK_END;
        return BLOCK_END;
    }
    if (strcmp(word, "#end") == 0) {
        if (current >= 0)
            finit_block();
        current = BLOCK_END;
        end();
        return BLOCK_END;
    }
    if (word[0] == '#') {
        copy_text(tag_buffer, word);
        copy_text(file_context().block, word);
        file_context().tag[0] = '\0';
        const int kind = tag_kind(word + 1);
        if (kind == BLOCK_END)
            fail("FIN::parse_tag: Unknown control TAG: '%s'", tag_buffer);
        // header tells whether the header block has been read. Before that any other kind is
        // refused, and afterwards a second header is.
        const int own_header = header_kind();
        if (own_header != BLOCK_END) {
            if (header == BLOCK_NONE && kind != own_header)
                fail("FIN::parse_tag: Block '%s' may not be first in file.", tag_buffer);
            if (header != BLOCK_NONE && kind == own_header)
                fail("FIN::parse_tag: Block '%s' must be first and single in file.", tag_buffer);
        }
        // The open block is finished before current changes, so finit_block still sees the kind it
        // closes.
        if (current >= 0)
            finit_block();
        current = kind;
        if (kind == own_header)
            header = kind;
        // Both calls need current set already: read_raw may test it to tell a raw section from a
        // block of keys.
        init_block();
        read_raw();
        return current;
    }
    if (current == BLOCK_NONE)
        fail("FIN::parse_tag: Block name expected.");
    copy_text(key_buffer, word);
    copy_text(file_context().tag, word);
    if (!read_key())
        fail("FIN::parse_tag: Unknown tag '%s'.", key_buffer);
    return current;
}

// ---------------------------------------------------------------------------
// Tokens

int FIN::next_char()
{
    return file ? fread_char(file) : EOF;
}

// The blanks skipped include line ends, so a value may stand on a later line than its key.
int FIN::get_chr()
{
    int c;
    do
        c = next_char();
    while (c != EOF && is_space(c));
    if (c == EOF)
        fail("FIN::get_chr: Unexpected end of file.");
    return c;
}

// Stops at the first character that is no digit and puts it back: of "12;" it takes 12 and leaves
// ';' for pass_line. A sign must be followed by a digit at once.
int FIN::get_int()
{
    int c = get_chr();
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = next_char();
        if (c == EOF || is_space(c))
            fail("FIN::get_int: digit not found.");
    }
    if (!is_digit(c))
        fail("FIN::get_int: bad format (%c is not digit).", c);
    // Counted in 64 bits and stopped short of their overflow; anything
    // beyond 32 bits is refused like a value out of bounds.
    char digits[32];
    int length = 0;
    int64_t value = 0;
    bool too_big = false;
    for (; c != EOF && is_digit(c); c = next_char()) {
        // Keeps at most 31 digits for the message, while the loop still consumes the rest of the
        // number.
        if (length < int(sizeof digits) - 1)
            digits[length++] = char(c);
        if (!too_big) {
            value = value * 10 + (c - '0');
            // The bound is one above INT_MAX so that "-2147483648" passes: its digits count up to
            // 2147483648 before the sign is applied. The same digits without a minus fail the test
            // below.
            too_big = value > int64_t(INT_MAX) + 1;
        }
    }
    digits[length] = '\0';
    fread_unget(c, file);
    if (negative)
        value = -value;
    if (too_big || value > INT_MAX || value < INT_MIN)
        fail("FIN::get_int: number %s%s is out of bounds %d..%d", negative ? "-" : "", digits, INT_MIN, INT_MAX);
    return int(value);
}

int FIN::get_val(int min, int max)
{
    const int value = get_int();
    if (value < min || value > max)
        fail("FIN::get_val: number %d is out of bounds %d..%d", value, min, max);
    return value;
}

void FIN::get_int_array(int* out, int count, int min, int max)
{
    for (int i = 0; i < count; ++i)
        out[i] = get_val(min, max);
}

// Takes the rest of the line, its end included, so no pass_line follows. The result lies in the
// shared token and lasts until the next read into it. Blanks at the end stay unless trim is set.
char* FIN::get_str_static(bool trim)
{
    int c = get_chr();
    int counted = 0;
    int length = 0;
    for (; c != EOF && c != '\n'; c = next_char()) {
        // Dropped characters count too, so the bound is one of the file.
        if (++counted > FIN_TOKEN_SIZE - 1)
            fail("FIN::get_str_static(): String too long, exceeding %d", FIN_TOKEN_SIZE);
        if (c != '\r' && c != '~')
            token[length++] = char(c);
    }
    token[length] = '\0';
    if (trim)
        trim_blanks(token);
    return token;
}

// Reads up to '~', over several lines if need be. '\r' is dropped and put back before each '\n',
// so files with either line ending give the same text; a '\n' therefore needs room for two
// characters.
char* FIN::read_text(const char* overflow_message)
{
    int c = get_chr();
    int length = 0;
    for (;; c = next_char()) {
        if (c == EOF)
            fail("FIN::get_t(): unexpected EOF: '~' not found");
        if (c == '~')
            break;
        if (c == '\r')
            continue;
        if (length + (c == '\n' ? 2 : 1) > FIN_TOKEN_SIZE - 1)
            fail("%s, exceeding %d", overflow_message, FIN_TOKEN_SIZE);
        if (c == '\n')
            token[length++] = '\r';
        token[length++] = char(c);
    }
    token[length] = '\0';
    return token;
}

char* FIN::get_strs_static()
{
    return read_text("FIN::get_strs_static(): String too long");
}

char* FIN::get_t()
{
    return dup_string(read_text("FIN::get_t(): String too long"));
}

// A quoted word may hold blanks but must close on its own line. An unquoted one ends at a blank,
// which is put back so that pass_line still finds the line end, or at '~', which is swallowed. A
// leading '~' gives an empty word.
char* FIN::get_word_static()
{
    int c = get_chr();
    int length = 0;
    if (c == '"' || c == '\'') {
        const int quote = c;
        for (c = next_char(); c != quote; c = next_char()) {
            if (c == EOF || c == '\n' || c == '~')
                fail("FIN::get_word_static: not found pair for symbol '%c'", quote);
            if (length >= FIN_TOKEN_SIZE - 1)
                fail("FIN::get_word_static: word too long.");
            token[length++] = c == '\t' || c == '\v' || c == '\f' ? ' ' : char(c);
        }
    } else {
        for (; c != EOF && !is_space(c) && c != '~'; c = next_char()) {
            if (length >= FIN_TOKEN_SIZE - 1)
                fail("FIN::get_word_static: word too long.");
            token[length++] = char(c);
        }
        if (c != '~')
            fread_unget(c, file);
    }
    token[length] = '\0';
    return token;
}

int FIN::get_key(const FLAG_TABLE& table)
{
    const char* word = get_word_static();
    const FLAG_ROW* row = word[0] ? table.row_by_name(word, false) : nullptr;
    if (!row)
        fail("FIN::get_key: found wrong key: '%s'", word);
    return int(row->value);
}

uint64_t FIN::get_flags(const FLAG_TABLE& table, uint64_t base)
{
    return table.list2flag(get_str_static(true), base, nullptr);
}

int FIN::get_skill_array(int* out, int max)
{
    SKILL_LIST list;
    list.add(true, get_str_static(true), false);
    // Checked before the copy, since out has room for max entries.
    if (list.size() > max)
        fail("FIN::get_skill_array: Too many spells/skills.");
    for (int i = 0; i < list.size(); ++i)
        out[i] = list[i];
    return list.size();
}

void FIN::set_skill_list(SKILL_LIST& list, const SKILL_LIST* base, bool unique)
{
    // What the list held before is replaced either way, by the skills of base or by nothing,
    // before the line is added.
    if (base)
        list.skills = base->skills;
    else
        list.clear();
    list.add(true, get_str_static(true), unique);
}

int FIN::get_HT()
{
    const char* word = get_word_static();
    const int type = attack_type_index(word);
    // Index 0 stands both for "none" and for a word not found, so the text itself has to tell them
    // apart. A wrong word is only warned about; get_material does the same with "nonset".
    if (type == 0 && text_differs(word, "none"))
        log_warning("FIN::get_HT: Wrong hittype '%s'.", word);
    return type;
}

int FIN::get_liquid()
{
    const char* name = get_str_static(true);
    const int liquid = liq_lookup(name);
    if (liquid < 0) {
        log_warning("FIN::get_liquid: Unknown liquid '%s'. Replaced to '%s'", name, "water");
        return 0;
    }
    return liquid;
}

int FIN::get_material()
{
    const char* name = get_str_static(true);
    const int material = material_index(name);
    if (material == 0 && text_differs(name, "nonset"))
        log_warning("FIN::get_material: Unknown material '%s'. Replaced to '%s'", name, "nonset");
    return material;
}

RACE_DATA* FIN::get_race_name()
{
    const char* name = get_str_static(true);
    RACE_DATA* race = race_by_name(name, false);
    if (!race)
        fail("FIN::get_race_name: Wrong race: %s", name);
    return race;
}

CLAN_DATA* FIN::get_clan_name()
{
    const char* name = get_str_static(true);
    CLAN_DATA* clan = clan_by_name(name);
    if (!clan)
        fail("FIN::get_clan_name: Wrong clan: %s", name);
    return clan;
}

// Ends a line whose value was a number or a word. Blanks and a comment from ';' on may follow:
// after get_val took 100, " ; hall" passes and " 5" fails.
void FIN::pass_line()
{
    bool comment = false;
    for (int c = next_char(); c != EOF && c != '\n'; c = next_char()) {
        if (c == ';')
            comment = true;
        else if (!comment && !is_space(c))
            fail("FIN::pass_line: Superfluous symbols in string.");
    }
}

void FIN::get_event_line(Event*& events, int entity_kind)
{
    // Read before the test below, so the reader moves past the line even when it is dropped.
    const char* line = get_str_static(true);
    if (!current_file_name()[0])
        return;
    if (!events)
        events = NEW_RECORD Event(entity_kind);
    if (!events->AddEventLine(line))
        fail("FIN::get_event_line: Wrong event line '%s'.", line);
}

void FIN::get_extra_descr(EXTRA_DESCR_DATA*& list, EXTRA_DESCR_DATA*& tail)
{
    EXTRA_DESCR_DATA* extra = NEW_RECORD EXTRA_DESCR_DATA;
    // The record is in no list yet, so a failed read must delete it here. The keyword is stored
    // first because get_strs_static reuses token.
    try {
        replace_string(extra->keyword, get_str_static(true));
        extra->description = get_strs_static();
    } catch (int) {
        delete extra;
        throw;
    }
    // A null tail means an empty list. The caller has to reset its tail for each new owner, as
    // start_room does.
    if (tail)
        tail->next = extra;
    else
        list = extra;
    tail = extra;
}

// The whole text must be one number: " 50 " gives 50, "50x" fails. errno is cleared first because
// strtoll sets it on overflow but does not reset it on success.
int FIN::read_int(const char* text, int min, int max)
{
    const char* p = text;
    while (*p && is_space((unsigned char)*p))
        ++p;
    char* rest = nullptr;
    errno = 0;
    const long long value = strtoll(p, &rest, 10);
    if (rest == p)
        fail("read_int: Bad number");
    if (errno == ERANGE || value < min || value > max)
        fail("read_int: Number out of range: %s", text);
    for (; *rest; ++rest)
        if (!is_space((unsigned char)*rest))
            fail("read_int: Unexpected character '%c'", *rest);
    return int(value);
}
