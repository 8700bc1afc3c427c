// Line-format reading primitives.
#include "fread.h"

#include "flags.h"
#include "memory/clsmanager.h"
#include "util.h"

#include <cinttypes>
#include <cstring>
#include <new>

namespace {

// Reads words, numbers and strings from a stdio stream, one character at a time through fread_char
// and fread_unget, which keep the line number in the shared file context in step. Strings gather
// in one shared buffer guarded by BufferHold, while words use a separate static buffer. Broken
// input is logged and, for strings and words, also sets the damaged mark in read_marks; numbers
// outside the caller's range are clamped by clamp_read_number. Delimiters are often put back, so
// the next reader, such as fread_skip_line, still sees the line end.
constexpr int STRING_BUFFER_SIZE = 16384;
constexpr int WORD_BUFFER_SIZE = 1024;
// Longest word kept; the buffer keeps room for the terminator and a spare.
constexpr int WORD_LIMIT = WORD_BUFFER_SIZE - 3;
// Blanks skipped before a word; the next character starts the word.
constexpr int WORD_BLANK_SKIP = WORD_BUFFER_SIZE - 1;

// Allocated on first use by Fread_init and kept for later reads.
char* string_buffer;
int string_buffer_users;
// The next fread_word overwrites it, so a returned word must be used or copied before then.
char word_buffer[WORD_BUFFER_SIZE];

// Codes 9 to 13 include CR and LF, so skipping blanks also crosses lines. EOF is not blank, which
// ends the skipping loops.
bool is_blank_char(int ch)
{
    return ch == ' ' || (ch >= 9 && ch <= 13);
}

bool is_digit(int ch)
{
    return ch >= '0' && ch <= '9';
}

// Holds the shared string buffer for one read; a nested read refuses.
class BufferHold {
public:
    explicit BufferHold(const char* who)
    {
        Fread_init();
        // A refused hold is counted too, because its destructor runs as well and takes one off;
        // the count stays balanced.
        if (++string_buffer_users > 1)
            log_bug("%s: Acquire buffer: In use %d", who, string_buffer_users);
    }
    ~BufferHold() { --string_buffer_users; }
    BufferHold(const BufferHold&) = delete;
    BufferHold& operator=(const BufferHold&) = delete;

    bool acquired() const { return string_buffer_users == 1; }
};

// Reads a string ended by '~' into the shared buffer; false after an error.
// Line ends are kept as CR LF whatever the file used.
bool read_tilde_string(FILE* fp)
{
    int ch = fread_next_char(fp);
    int length = 0;
    for (;; ch = fread_char(fp)) {
        if (ch == '~')
            break;
        if (ch == EOF) {
            log_bug("fread_string: unexpected EOF");
            read_marks().damaged = true;
            return false;
        }
        if (ch == '\r')
            continue;
        // A line feed is stored as two bytes, so room for both is checked at once, with one byte
        // always left for the terminator.
        const int needed = ch == '\n' ? 2 : 1;
        if (length + needed > STRING_BUFFER_SIZE - 1) {
            log_bug("fread_string: String too long, exceeding %d", STRING_BUFFER_SIZE);
            read_marks().damaged = true;
            return false;
        }
        if (ch == '\n')
            string_buffer[length++] = '\r';
        string_buffer[length++] = char(ch);
    }
    string_buffer[length] = '\0';
    return true;
}

char* read_string(FILE* fp, bool temporary)
{
    BufferHold hold("fread_string");
    if (!hold.acquired())
        return nullptr;
    if (!read_tilde_string(fp))
        return nullptr;
    // Both modes return the shared empty string here. It comes from a const source, so callers
    // must not write into it.
    if (!string_buffer[0])
        return const_cast<char*>(shared_empty_string());
    // The hold ends on return, so this text lasts only until the next read that fills the shared
    // buffer.
    if (temporary)
        return string_buffer;
    return dup_string(string_buffer);
}

} // namespace

void Fread_init()
{
    if (string_buffer)
        return;
    try {
        string_buffer = alloc_string(STRING_BUFFER_SIZE);
    } catch (const std::bad_alloc&) {
        string_buffer = nullptr;
    }
    // A null result and a thrown bad_alloc are handled alike.
    if (!string_buffer) {
        log_bug("Fread_init: Insufficient memory for buffer");
        fatal_exit("Fread_init: Insufficient memory for buffer");
    }
    memset(string_buffer, 0, STRING_BUFFER_SIZE);
}

int fread_char(FILE* fp)
{
    int ch = getc(fp);
    if (ch == '\n')
        ++file_context().line;
    return ch;
}

void fread_unget(int ch, FILE* fp)
{
    if (ch == EOF)
        return;
    // Undoes the count made by fread_char; otherwise the line would be counted again on the next
    // read. Only one character of pushback is guaranteed by the C library.
    if (ch == '\n')
        --file_context().line;
    ungetc(ch, fp);
}

int fread_next_char(FILE* fp)
{
    int ch;
    do
        ch = fread_char(fp);
    while (is_blank_char(ch));
    return ch;
}

// Each '|' continuation is a number of its own with its own sign, added to
// the value before the sign of the numbers in front of it applies; the sums
// run in unsigned 64 bits so that wrapping is defined.
int64_t fread_flag_number(FILE* fp)
{
    uint64_t total = 0;
    bool negative = false; // product of the signs in front of this number
    for (;;) {
        int ch = fread_next_char(fp);
        if (ch == '-') {
            // The sign carries over to later numbers: "-5|3" gives -8, while in "-5|-3" the second
            // minus turns it back and the result is -2.
            negative = !negative;
            ch = fread_char(fp);
        }
        uint64_t number = 0;
        if (!is_digit(ch))
            for (; ch != EOF && is_flag_letter((unsigned char)ch); ch = fread_char(fp))
                number |= letter_bit((unsigned char)ch);
        for (; is_digit(ch); ch = fread_char(fp))
            number = number * 10 + uint64_t(ch - '0');
        total += negative ? 0 - number : number;
        if (ch == '|')
            continue;
        // One blank after the number is swallowed; anything else, a line end above all, goes back
        // for the next reader.
        if (ch != ' ')
            fread_unget(ch, fp);
        return int64_t(total);
    }
}

int64_t fread_time_number(FILE* fp)
{
    uint64_t first = 0;
    uint64_t rest = 0; // the continuations, of which only the low 32 bits count
    bool continuation = false;
    for (;;) {
        int ch = fread_next_char(fp);
        // Reset for each number, unlike in fread_flag_number: "-5|3" gives -2 here.
        bool negative = false;
        if (ch == '+' || ch == '-') {
            negative = ch == '-';
            ch = fread_char(fp);
        }
        if (!is_digit(ch)) {
            if (ch == EOF && !ferror(fp))
                log_bug("fread_time_number: end of line");
            else
                log_bug("fread_time_number: bad format (%c is not a digit).", ch);
            // What was summed before the bad character is still returned, and that character stays
            // consumed.
            break;
        }
        uint64_t number = 0;
        for (; is_digit(ch); ch = fread_char(fp))
            number = number * 10 + uint64_t(ch - '0');
        if (negative)
            number = 0 - number;
        (continuation ? rest : first) += number;
        if (ch == '|') {
            continuation = true;
            continue;
        }
        if (ch != ' ')
            fread_unget(ch, fp);
        break;
    }
    // The continuations are cut to 32 bits and sign-extended before the addition: "10|4294967295"
    // gives 10 + -1 = 9.
    return int64_t(first + uint64_t(int64_t(int32_t(uint32_t(rest)))));
}

int64_t fread_int64(FILE* fp)
{
    return fread_time_number(fp);
}

ReadMarks& read_marks()
{
    // One set of marks serves all reads; the readers here set damaged but do not clear it.
    static ReadMarks marks;
    return marks;
}

int64_t clamp_read_number(int64_t value, const char* key, int64_t low, int64_t high)
{
    if (value >= low && value <= high)
        return value;
    const int64_t kept = value < low ? low : high;
    ReadMarks& marks = read_marks();
    const FileContext& file = file_context();
    // Remembers only the last file that clamped, so a clamp under another file name is logged
    // again.
    if (!marks.clamped || marks.clamped_file != file.name) {
        marks.clamped = true;
        marks.clamped_file = file.name;
        log_bug("Fread: %s line %d: %s %" PRId64 " is out of range, kept as %" PRId64
                " (later ones in this file are not logged).",
                file.name[0] ? file.name : "(unknown file)", file.line, key ? key : "", value, kept);
    }
    return kept;
}

int64_t fread_bounded(FILE* fp, const char* key, int64_t low, int64_t high)
{
    return clamp_read_number(fread_int64(fp), key, low, high);
}

int fread_int32(FILE* fp, const char* key)
{
    // The number is read in 64 bits first, so 3000000000 is kept as 2147483647 instead of wrapping
    // to a negative.
    return int(fread_bounded(fp, key, INT32_MIN, INT32_MAX));
}

char* fread_string(FILE* fp)
{
    return read_string(fp, false);
}

char* fread_string_temp(FILE* fp)
{
    return read_string(fp, true);
}

char* fread_string_eol(FILE* fp)
{
    BufferHold hold("Fread_string_eol");
    if (!hold.acquired())
        return nullptr;
    int length = 0;
    // The first character is never blank, so the text may start on a later line and always has at
    // least one character.
    for (int ch = fread_next_char(fp); ch != '\n'; ch = fread_char(fp)) {
        if (ch == EOF) {
            log_bug("Fread_string_eol: unexpected EOF");
            read_marks().damaged = true;
            return nullptr;
        }
        if (length >= STRING_BUFFER_SIZE - 1) {
            log_bug("Fread_string_eol: String too long, exceeding %d", STRING_BUFFER_SIZE);
            read_marks().damaged = true;
            return nullptr;
        }
        string_buffer[length++] = char(ch);
    }
    // Files written on Windows end their lines with CR LF.
    if (length > 0 && string_buffer[length - 1] == '\r')
        --length;
    string_buffer[length] = '\0';
    return dup_string(string_buffer);
}

char* fread_word(FILE* fp)
{
    int ch = fread_char(fp);
    // After 1023 skipped blanks the next character starts the word even if it is blank too.
    for (int skipped = 0; is_blank_char(ch) && skipped < WORD_BLANK_SKIP; skipped++)
        ch = fread_char(fp);
    if (ch == EOF) {
        log_bug("Fread_word: unexpected end of file.");
        read_marks().damaged = true;
        return nullptr;
    }
    int end = ' ';
    int length = 0;
    if (ch == '\'' || ch == '"')
        end = ch;
    else
        word_buffer[length++] = char(ch);
    for (;;) {
        ch = fread_char(fp);
        if (ch == EOF)
            break;
        // A quoted word may hold blanks and its closing quote is consumed. The blank after a plain
        // word is put back, so a line end is still there for fread_skip_line. EOF ends either kind
        // without an error.
        if (end == ' ' ? is_blank_char(ch) : ch == end) {
            if (end == ' ')
                fread_unget(ch, fp);
            break;
        }
        if (length >= WORD_LIMIT) {
            log_bug("Fread_word: word too long.");
            read_marks().damaged = true;
            return nullptr;
        }
        word_buffer[length++] = char(ch);
    }
    word_buffer[length] = '\0';
    return word_buffer;
}

const char* fread_word_or_end(FILE* fp)
{
    const int ch = fread_next_char(fp);
    // Running out of input between words is a normal end here: nothing is logged or marked
    // damaged, unlike in fread_word.
    if (ch == EOF)
        return nullptr;
    // Put back so that fread_word sees an opening quote itself.
    fread_unget(ch, fp);
    return fread_word(fp);
}

void fread_skip_line(FILE* fp)
{
    int ch;
    do
        ch = fread_char(fp);
    while (ch != '\n' && ch != '\r' && ch != EOF);
    // Takes the second half of a CR LF pair and any empty lines after it; the first other
    // character, even a blank, is put back.
    while (ch == '\n' || ch == '\r')
        ch = fread_char(fp);
    fread_unget(ch, fp);
}

bool file_exists(const char* path)
{
    // Tests by opening for reading, so a file that cannot be read counts as absent.
    FILE* fp = fopen(path, "r");
    if (!fp)
        return false;
    fclose(fp);
    return true;
}
