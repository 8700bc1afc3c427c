// The output path: colour and language markup, the repeat collapser, the
// output buffer with its code page conversion, sending, the pager and the
// prompt.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "character.h"
#include "fight_rules.h"
#include "forms.h"
#include "learning.h"
#include "stats.h"
#include "codepage.h"
#include "comm.h"
#include "flags.h"
#include "grammar.h"
#include "info.h"
#include "mem.h"
#include "mudstate.h"
#include "platform/sockets.h"
#include "random.h"
#include "save.h"
#include "script_vars.h"
#include "service_standins.h"
#include "skills.h"
#include "std/string.h"
#include "update.h"
#include "visibility.h"
#include "weather.h"

namespace {

constexpr char ESC = 27;

// Buffer sizes of the output path.
constexpr int CONVERT_ROOM = 18432;     // write_to_char
// print_to_char formats into this room, so its text is cut after 18,430 bytes, before any markup
// is converted.
constexpr int PRINT_ROOM = 18431;       // print_to_char's shared buffer
constexpr int PAGED_ROOM = 32748;       // write_paged_to_char
constexpr int PROMPT_ROOM = 4608;       // prompt expansion and its conversion
constexpr int COLLAPSE_LINE_ROOM = 4608;
// Ten bytes less than the line's room, which leaves space for the "\r\n" that feed puts behind the
// text.
constexpr int COLLAPSE_LINE_MAX = 4598; // characters one collapsed line keeps
// A capacity of up to 31,999 may still double, so growth ends at 63,998 bytes at the most,
// provided the start size is itself under the cap.
constexpr int OUTPUT_CAP = 31999;       // a capacity above this is not doubled
constexpr int OUTPUT_KEEP = 2000;       // pending bytes kept by the cut
constexpr int SEND_CHUNK = 4096;
// Counted in bytes of text whose colours are already converted, so escape sequences use it up as
// well.
constexpr int PAGE_CHARACTER_CAP = 18000;
constexpr int DEFAULT_PAGE_LINES = 1000;

const char CUT_NOTICE[] = "\x1b[1;31m...\r\n\r\n-- == Текст оборван, так как слишком велик == --\r\n\x1b[0;37m";
constexpr int CUT_NOTICE_LENGTH = sizeof CUT_NOTICE - 1;
// The count holds only while each Cyrillic letter takes one byte, so the source has to stay in a
// single-byte encoding. In UTF-8 this would stop the build.
static_assert(CUT_NOTICE_LENGTH == 71);

const char PAGER_LINE[] = "\r\n[Нажмите Enter для продолжения]\r\n";

// ---------------------------------------------------------------------------
// Colour tables, indexed by the position of the code letter.

const char COLOUR_CODES[] = "xbcgmrwyBCGMRWYD*-S/+_{PE";
constexpr int COLOUR_CODE_COUNT = sizeof COLOUR_CODES - 1;
static_assert(COLOUR_CODE_COUNT == 25);
const char BEEP_ENTRY[] = "\a";
const char OTHER_ENTRY[] = "\x1b[0;37m"; // the 26th entry: any other letter

// Entries match COLOUR_CODES by position: 'R' is at index 12, and entry 12 is the bright red
// sequence. A new letter needs an entry at the same place in both tables.
const char* const COLOUR_ON[COLOUR_CODE_COUNT] = {
    "\x1b[0;37m", "\x1b[0;34m", "\x1b[0;36m", "\x1b[0;32m", "\x1b[0;35m", "\x1b[0;31m", "\x1b[0;37m", "\x1b[0;33m",
    "\x1b[1;34m", "\x1b[1;36m", "\x1b[1;32m", "\x1b[1;35m", "\x1b[1;31m", "\x1b[1;37m", "\x1b[1;33m", "\x1b[1;30m",
    BEEP_ENTRY,   "~",          "$",          "/",          "\x1b[0;5m",  "\x1b[0;4m",  "{",          "",
    "",
};
// With colour off the colour sequences become empty, but entries that stand for a visible
// character stay, because "{-", "{S", "{/" and "{{" are the way to write that character. The
// underline sequence is kept too.
const char* const COLOUR_OFF[COLOUR_CODE_COUNT] = {
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    BEEP_ENTRY, "~", "$", "/", "", "\x1b[0;4m", "{", "", "",
};

// The code must not be NUL: strchr would find the terminator of COLOUR_CODES and the index would
// lie one past the tables. colour_convert stops before it passes one.
const char* colour_entry(char code, bool colour_on, bool beep_allowed)
{
    const char* found = strchr(COLOUR_CODES, code);
    if (!found)
        return OTHER_ENTRY;
    const char* entry = (colour_on ? COLOUR_ON : COLOUR_OFF)[found - COLOUR_CODES];
    // Compares addresses, not text. It works because both tables hold the very pointer BEEP_ENTRY;
    // a literal "\a" written into a table would escape this test.
    if (entry == BEEP_ENTRY && !beep_allowed)
        return "";
    return entry;
}

// The grammatical ending of "$a" by the character's sex.
const char* sex_ending(const CHAR_DATA* ch)
{
    // No character counts as male, whose ending is empty.
    switch (ch ? ch->sex : SEX_MALE) {
    case SEX_NEUTRAL:
        return "о";
    case SEX_FEMALE:
        return "а";
    case SEX_PLURAL:
        return "и";
    default:
        return "";
    }
}

// Writes into out, NUL kept; room counts the NUL.
class MarkupWriter {
public:
    // The limit leaves out the last byte, which finish needs for the NUL, so length_ never passes
    // limit_.
    MarkupWriter(char* out, int room) : out_(out), limit_(room - 1) {}

    // An ordinary character; when the room is used up, the last characters
    // become the cut-off notice and false is returned.
    bool put(char c)
    {
        // With room 100 the limit is 99. The hundredth character finds length_ at 99, and the 71
        // bytes of the notice overwrite positions 28 to 98. In a room too small for the notice it
        // starts at 0 and is clipped. The character itself is dropped, and the caller has to stop
        // writing.
        if (length_ >= limit_) {
            int start = length_ - CUT_NOTICE_LENGTH;
            if (start < 0)
                start = 0;
            int n = CUT_NOTICE_LENGTH;
            if (start + n > limit_)
                n = limit_ - start;
            memcpy(out_ + start, CUT_NOTICE, size_t(n));
            length_ = start + n;
            return false;
        }
        out_[length_++] = c;
        return true;
    }
    bool put_text(const char* text)
    {
        for (; *text; ++text)
            if (!put(*text))
                return false;
        return true;
    }
    // A colour entry goes in whole or not at all.
    bool put_entry(const char* entry)
    {
        // Half an escape sequence would make the terminal swallow the text behind it. A refused
        // entry leaves no cut-off notice, since only put writes that.
        int n = int(strlen(entry));
        if (length_ + n > limit_)
            return false;
        memcpy(out_ + length_, entry, size_t(n));
        length_ += n;
        return true;
    }
    int finish()
    {
        out_[length_] = '\0';
        return length_;
    }

private:
    char* out_;
    int limit_;
    int length_ = 0;
};

// The settings of a reader: beep, colour, Russian.
struct ReaderSettings {
    // These defaults are what NPCs and a null reader get: colour, no beep and the non-Russian
    // sections.
    bool beep = false;
    bool colour = true;
    bool russian = false;
};

// The colour switch is an act bit while the other two live in the config word of pcdata. A player
// without pcdata therefore keeps the colour choice and has the others off.
ReaderSettings reader_settings(const CHAR_DATA* ch)
{
    ReaderSettings settings;
    if (!ch || ch->is_npc())
        return settings;
    uint64_t config = ch->pcdata ? ch->pcdata->config : 0;
    settings.beep = (config & CONFIG_CAN_BEEP) != 0;
    settings.colour = (ch->act & PLR_COLOUR) != 0;
    settings.russian = (config & CONFIG_RUSCMD) != 0;
    return settings;
}

// Gives 0 for a null character, an NPC or missing pcdata, so each option reads as not set. Tests
// for a missing bit, such as the one for CONFIG_COMPACT in process_output, then hold.
uint64_t player_config(const CHAR_DATA* ch)
{
    return ch && !ch->is_npc() && ch->pcdata ? ch->pcdata->config : 0;
}

// Asked by write_to_desc, write_paged_to_char and write_to_buffer. append_raw does not ask, which
// is how the bytes of send_to_socket get through a lock.
bool output_locked()
{
    return (mud_state & MUD_OUTPUTLOCK) != 0;
}

// ---------------------------------------------------------------------------
// The output buffer


void ensure_output_buffer(DESCRIPTOR_DATA* d)
{
    // The buffer is made on first use. A pointer with a size of zero is released and replaced, so
    // callers can count on a positive capacity.
    if (d->output && d->output_size > 0)
        return;
    if (d->output)
        release_string(d->output);
    d->output_size = DESCRIPTOR_DATA::OUTPUT_START_SIZE;
    d->output = alloc_string(unsigned(d->output_size));
    d->output_length = 0;
}

// Converts one character with the page's output converter and the rule for
// a converted piece ending in 255. piece holds MAX_CONVERTED_BYTES + 1.
int convert_piece(const CodePage& page, const char* src, int left, char* piece, int* consumed)
{
    int produced = 0;
    *consumed = 0;
    page.output(src, left, piece, consumed, &produced);
    if (*consumed < 1)
        *consumed = 1; // a converter always consumes; never loop on one that does not
    // In the telnet protocol a lone 255 starts a command, and a doubled one stands for the byte
    // itself. Pages with CP_DOUBLE_255 double it; the others send 223 in its place. The doubling
    // is the reason piece needs one byte more than a converter can produce.
    if (produced > 0 && static_cast<unsigned char>(piece[produced - 1]) == 255) {
        if (page.flags & CP_DOUBLE_255)
            piece[produced++] = static_cast<char>(255);
        else
            piece[produced - 1] = static_cast<char>(223);
    }
    return produced;
}

// Counts what write_to_buffer is going to produce, so both must take the same conversion path. If
// they disagreed, the room made from this count would not match the bytes written.
int converted_length(const CodePage& page, const char* text, int length)
{
    // A page without flags is taken to turn each byte into one byte.
    if (!page.flags)
        return length;
    if (const OutputTable* table = output_table(page)) {
        int total = 0;
        for (int pos = 0; pos < length; ++pos)
            total += table->length[static_cast<unsigned char>(text[pos])];
        return total;
    }
    char piece[MAX_CONVERTED_BYTES + 1];
    int total = 0;
    // A converter may consume several bytes at once, so the position moves by what it reports and
    // not by one.
    for (int pos = 0; pos < length;) {
        int consumed;
        total += convert_piece(page, text + pos, length - pos, piece, &consumed);
        pos += consumed;
    }
    return total;
}

// Pending output cut to its first 2000 bytes followed by the notice.
void cut_pending_output(DESCRIPTOR_DATA* d)
{
    if (d->output_length > OUTPUT_KEEP)
        d->output_length = OUTPUT_KEEP;
    // The notice goes through the connection's own page like other text. Without a page it goes in
    // as it is.
    const CodePage* page = connection_codepage(d);
    const std::string_view raw(CUT_NOTICE, CUT_NOTICE_LENGTH);
    std::string notice = page ? convert_output_text(*page, raw) : std::string(raw);
    int n = int(notice.size());
    if (d->output_length + n >= d->output_size)
        n = d->output_size - 1 - d->output_length; // never with the sizes the path uses
    if (n > 0) {
        memcpy(d->output + d->output_length, notice.data(), size_t(n));
        d->output_length += n;
    }
    d->output[d->output_length] = '\0';
}

// Room for n more bytes and the NUL: the capacity doubles as needed; one
// already above 31,999 is not doubled and the pending output is cut instead
// (false: the n bytes are to be dropped).
bool make_room(DESCRIPTOR_DATA* d, int n)
{
    // Room exists when length plus n is strictly below the capacity, since the NUL needs the last
    // byte. Suppose 15,000 bytes are pending, 2,000 arrive and the capacity is 16,000: it doubles
    // once to 32,000. With 31,000 pending in 32,000 the same 2,000 bytes do not fit, 32,000 is
    // above the cap, and the pending output is cut.
    ensure_output_buffer(d);
    if (d->output_length + n < d->output_size)
        return true;
    int size = d->output_size;
    bool cut = false;
    while (d->output_length + n >= size) {
        if (size > OUTPUT_CAP) {
            cut = true;
            break;
        }
        size *= 2;
    }
    // Growth reached before the cap is kept even when a cut follows. The old bytes are copied
    // without a NUL; cut_pending_output writes one, and so do the callers once they have added
    // their bytes.
    if (size != d->output_size) {
        char* grown = alloc_string(unsigned(size));
        memcpy(grown, d->output, size_t(d->output_length));
        release_string(d->output);
        d->output = grown;
        d->output_size = size;
    }
    if (cut) {
        cut_pending_output(d);
        return false;
    }
    return true;
}

// Bytes appended as they are, under the same growth and cut rules.
void append_raw(DESCRIPTOR_DATA* d, const char* bytes, int n)
{
    // When make_room has to cut, these bytes are dropped as a whole and the buffer ends with the
    // notice.
    if (n <= 0 || !make_room(d, n))
        return;
    memcpy(d->output + d->output_length, bytes, size_t(n));
    d->output_length += n;
    d->output[d->output_length] = '\0';
}

// ---------------------------------------------------------------------------
// The repeat collapser

bool collapse_enabled = false;

// Three wordings of one count, in the order in which plural_form takes them. Each must hold
// exactly one %d, because count_text passes a single int.
const char* const DEFAULT_FORMATS[3] = {"[%d раз] ", "[%d раза] ", "[%d раз] "};
const char* const NUMBERED_FORMATS[3] = {"(%2d) ", "(%2d) ", "(%2d) "};
const char* const PIECES_FORMATS[3] = {"%d штука: ", "%d штуки: ", "%d штук: "};
const char* const* collapse_formats = DEFAULT_FORMATS;

// snprintf returns the length the full text would have had, so a result that did not fit is
// brought down to what is really in out. In the numbered set a count of 3 gives "( 3) " whichever
// form is chosen.
int count_text(char* out, size_t room, int count)
{
    const char* format = plural_form(count, collapse_formats[0], collapse_formats[1], collapse_formats[2]);
    int n = snprintf(out, room, format, count);
    if (n < 0)
        return 0;
    return n < int(room) ? n : int(room) - 1;
}

// The collapser's two forms differ in where the text goes and in when a
// count text is written instead of the repeated line.
template <class Sink>
class Collapser {
public:
    // The object only refers to its state, so it can be built anew for each write while a held
    // line lives on in the connection. One buffer serves two lines: while a line is held, the
    // first length characters of the current line are equal to those of the held one and need no
    // copy of their own.
    Collapser(REPEAT_COLLAPSER& state, bool string_form, Sink& sink)
        : state_(state), string_form_(string_form), sink_(sink)
    {
    }

    // Take "ab", "ab", "abx". The first line end stores "ab\r\n" with held_length 4 and count 1.
    // The second "ab" only moves length to 2, and its line end raises count to 2. In the third
    // line 'x' meets '\r' at index 2: the held pair is flushed, and 'x' overwrites index 2, where
    // "ab" already stands before it.
    void feed(char c)
    {
        REPEAT_COLLAPSER& s = state_;
        // Carriage returns are dropped and one is put back at each line end, so "\n\r" and "\r\n"
        // compare as equal and both come out as "\r\n".
        if (c == '\r')
            return;
        if (c == '\n') {
            // Every character matched, but the line is shorter than the held one: "ab" after "abc"
            // has 2 + 2 against 5. The held line must be written before its bytes are overwritten
            // below.
            if (s.held_length && s.length + 2 != s.held_length)
                flush();
            // The current line is in line[0..length) whether or not it matched.
            s.line[s.length] = '\r';
            s.line[s.length + 1] = '\n';
            s.held_length = s.length + 2;
            s.count++;
            s.length = 0;
            return;
        }
        if (s.held_length) {
            if (s.length < s.held_length && s.line[s.length] == c) {
                s.length++;
                return;
            }
            // The first difference settles that this is another line. The matched beginning stays
            // in the buffer as the start of the new line, because flush leaves line and length
            // alone.
            flush();
        }
        // Characters beyond the limit are dropped without a notice.
        if (s.length < COLLAPSE_LINE_MAX)
            s.line[s.length++] = c;
    }

    void flush()
    {
        REPEAT_COLLAPSER& s = state_;
        if (!s.held_length)
            return;
        const int line_length = s.held_length;
        const int count = s.count;
        // The held state is cleared through the copies made above, and length is left as it is,
        // since a partly read new line may already depend on it.
        s.held_length = 0;
        s.count = 0;
        if (count <= 1) {
            sink_(s.line, line_length);
            return;
        }
        char counted[64];
        int counted_length = count_text(counted, sizeof counted, count);
        bool repeat;
        // Repeats while that takes fewer bytes than the count text. For "ab\r\n" and a five-byte
        // count, two lines make 8 against 9 and are repeated; three make 12 against 9, so the
        // count is written. The product is taken in 64 bits to keep large counts from overflowing.
        if (string_form_)
            repeat = int64_t(count) * line_length < int64_t(counted_length) + line_length;
        else
            repeat = line_length <= 3; // one character, or only "\r\n"
        if (repeat) {
            for (int i = 0; i < count; ++i)
                sink_(s.line, line_length);
        } else {
            sink_(counted, counted_length);
            sink_(s.line, line_length);
        }
    }

    // The held line and any unfinished one.
    void finish()
    {
        // The held line was completed earlier, so it has to go out before the unfinished one. That
        // one is written without a line end.
        flush();
        if (state_.length > 0)
            sink_(state_.line, state_.length);
        state_.length = 0;
    }

private:
    REPEAT_COLLAPSER& state_;
    bool string_form_;
    Sink& sink_;
};

struct BufferSink {
    DESCRIPTOR_DATA* d;
    void operator()(const char* text, int n)
    {
        // A length of zero would make write_to_buffer measure the text itself and send bytes that
        // were not meant, hence the test.
        if (n > 0)
            write_to_buffer(d, text, n);
    }
};

// While collapsing is on, the last complete line and any unfinished one stay in d->collapser after
// this returns. They reach the output buffer when a different line follows or when
// end_repeat_collapse runs. A length of zero or less means up to the NUL.
void collapser_write(DESCRIPTOR_DATA* d, const char* text, int length)
{
    if (!d || !d->open || !text)
        return;
    if (length <= 0)
        length = int(strlen(text));
    if (!collapse_enabled) {
        if (length > 0)
            write_to_buffer(d, text, length);
        return;
    }
    // The line buffer is made at the first collapsed write to a connection and freed by
    // end_repeat_collapse.
    if (!d->collapser.line)
        d->collapser.line = new char[COLLAPSE_LINE_ROOM];
    BufferSink sink{d};
    Collapser<BufferSink> collapser(d->collapser, false, sink);
    for (int i = 0; i < length; ++i)
        collapser.feed(text[i]);
}

// pager_point points into pager_text, so the two are cleared together. dispatch_line takes a set
// pager_text as the sign that the next input line belongs to the pager.
void end_paging(DESCRIPTOR_DATA* d)
{
    if (d->pager_text)
        release_string(d->pager_text);
    d->pager_text = nullptr;
    d->pager_point = nullptr;
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Uses the player's own setting when it is above zero, else the default.
int page_lines(const DESCRIPTOR_DATA* d)
{
    const CHAR_DATA* own = d->original();
    if (own && !own->is_npc() && own->pcdata && own->pcdata->lines > 0)
        return own->pcdata->lines;
    return DEFAULT_PAGE_LINES;
}

// ---------------------------------------------------------------------------
// Prompt

bool prompt_is_dazed(const CHAR_DATA* ch) { return ch->daze > 0; }
bool prompt_is_mounted(const CHAR_DATA* ch) { return ch->mount || ch->rider; }

// Appends to a fixed buffer and stops for good at its end.
class PromptWriter {
public:
    // Writes an empty string at once, so the buffer is valid text even if nothing is put. One byte
    // of room is kept for the NUL.
    PromptWriter(char* out, int room) : out_(out), limit_(room - 1) { out_[0] = '\0'; }

    bool full() const { return full_; }
    void put(const char* text, int n = -1)
    {
        if (n < 0)
            n = int(strlen(text));
        if (full_)
            return;
        // The piece that does not fit is cut at the limit, and later pieces are refused even if
        // they are short, so nothing is joined to a cut piece. A piece that fits exactly does not
        // set full_.
        if (length_ + n > limit_) {
            n = limit_ - length_;
            full_ = true;
        }
        memcpy(out_ + length_, text, size_t(n));
        length_ += n;
        out_[length_] = '\0';
    }
    void put_int(int64_t value)
    {
        char number[24];
        snprintf(number, sizeof number, "%lld", static_cast<long long>(value));
        put(number);
    }
    // The single character has no NUL behind it, so the length of 1 has to be given.
    void put_char(char c) { put(&c, 1); }
    int length() const { return length_; }

private:
    char* out_;
    int limit_;
    int length_ = 0;
    bool full_ = false;
};

// %B, %S and %W: their word, or with "(text)" behind them that text; nothing
// when the condition does not hold. *p is behind the code letter.
void put_condition(PromptWriter& out, const char*& p, bool holds, const char* word)
{
    // Brackets nest: for "%B(a(b)c)d" the text is "a(b)c" and p ends up at 'd'. p moves past the
    // text even when the condition fails, otherwise the text would be printed as ordinary prompt.
    // Without a closing bracket the text runs to the end of the form. Prompt codes inside it are
    // not expanded.
    if (*p == '(') {
        const char* start = ++p;
        int depth = 1;
        while (*p) {
            if (*p == '(')
                depth++;
            else if (*p == ')' && --depth == 0)
                break;
            ++p;
        }
        if (holds)
            out.put(start, int(p - start));
        if (*p == ')')
            ++p;
        return;
    }
    if (holds)
        out.put(word);
}

// --- Sky and time of day

// Part-of-day colour letters and words by sun state; before the first
// weather update the state is unknown: plain white and no word.
const char SUN_COLOURS[] = "wCYR";
// Each word starts with a space because put_weather sets it directly behind the sky word.
const char* const SUN_WORDS[] = {" ночь", " восход", " день", " закат"};

// The sky and hour helpers use the result without a null test, so room_climate has to give a
// climate for whatever in_room holds.
CLIMATE_DATA* prompt_climate(CHAR_DATA* ch)
{
    return room_climate(ch->in_room);
}

char sun_colour(const CLIMATE_DATA* climate)
{
    const int state = climate->sunlight;
    // The range is tested before indexing because the state may be unknown.
    return state >= SUN_DARK && state <= SUN_SET ? SUN_COLOURS[state] : 'w';
}

// Having no room counts as being outdoors; what decides then is whether the climate has weather.
bool sky_visible(CHAR_DATA* ch, const CLIMATE_DATA* climate)
{
    return climate->has_weather && !(ch->in_room && (ch->in_room->room_flags & ROOM_INDOORS));
}

char sky_symbol(CHAR_DATA* ch, const CLIMATE_DATA* climate)
{
    if (!sky_visible(ch, climate))
        return '?';
    // At zero degrees or below, the wet states change their sign: ':' becomes '*' and '%' becomes
    // '$'. sky_word uses the same limit, so the two agree on snow or rain.
    const bool freezing = climate->temperature <= 0;
    switch (climate->sky_state()) {
    case 2:
        return '@';
    case 3:
        return freezing ? '*' : ':';
    case 4:
        return freezing ? '$' : '%';
    // Takes clear sky and any state not named above, and shows the moon or the sun by the time of
    // day.
    default:
        return climate->sunlight == SUN_DARK ? '(' : 'o';
    }
}

const char* sky_word(const CLIMATE_DATA* climate)
{
    const bool freezing = climate->temperature <= 0;
    switch (climate->sky_state()) {
    case 1:
        return "ясно";
    case 2:
        return "облачно";
    case 3:
        return freezing ? "снег" : "дождь";
    case 4:
        return freezing ? "пурга" : "гроза";
    default:
        return "не видно";
    }
}

void put_hour(PromptWriter& out, CHAR_DATA* ch)
{
    CLIMATE_DATA* climate = prompt_climate(ch);
    char text[32];
    // Writes markup, not escape sequences: hour 7 with an unknown sun state gives "{w07{x". The
    // colour codes are resolved when build_prompt converts the finished prompt.
    snprintf(text, sizeof text, "{%c%02d{x", sun_colour(climate), climate->local_hour());
    out.put(text);
}

void put_sky(PromptWriter& out, CHAR_DATA* ch)
{
    CLIMATE_DATA* climate = prompt_climate(ch);
    // The symbol may be '%', which does no harm: expand_prompt reads codes from the form and does
    // not read its own output again.
    const char symbol = sky_symbol(ch, climate);
    out.put_char('{');
    out.put_char(sun_colour(climate));
    // A lone '$' would swallow the colour code behind it.
    if (symbol == '$')
        out.put("$$");
    else
        out.put_char(symbol);
    out.put("{x");
}

void put_weather(PromptWriter& out, CHAR_DATA* ch)
{
    CLIMATE_DATA* climate = prompt_climate(ch);
    // Indoors or without weather a single word replaces both the sky and the part of the day.
    if (!sky_visible(ch, climate)) {
        out.put("нет");
        return;
    }
    out.put(sky_word(climate));
    const int state = climate->sunlight;
    if (state >= SUN_DARK && state <= SUN_SET)
        out.put(SUN_WORDS[state]);
}

// --- The room

// Sector colour letters by sector, as the map draws them.
const char SECTOR_COLOURS[] = "DwGGGWcCBWY";
// Ties the letters to the sectors 0 to SECT_DESERT, so a new last sector breaks the build until it
// has a letter of its own.
static_assert(sizeof SECTOR_COLOURS - 1 == SECT_DESERT + 1);

void put_sector(PromptWriter& out, CHAR_DATA* ch, bool coloured)
{
    ROOM_INDEX_DATA* room = ch->in_room;
    if (!room)
        return;
    // Table names join their words with '_'.
    char name[64] = "";
    // Copied because the underscores are replaced below and the table's text must stay as it is. A
    // sector without a name leaves the copy empty.
    if (const char* named = sector_table.names_of(is_russian(ch), uint64_t(room->sector)))
        snprintf(name, sizeof name, "%s", named);
    for (char* c = name; *c; ++c)
        if (*c == '_')
            *c = ' ';
    char colour[3] = "";
    // A sector outside the table keeps the empty colour, and its name is written uncoloured.
    if (coloured && room->sector >= 0 && room->sector <= SECT_DESERT) {
        colour[0] = '{';
        colour[1] = SECTOR_COLOURS[room->sector];
    }
    // Indoors the brackets take the place of the closing colour code.
    const bool indoors = room->room_flags & ROOM_INDOORS;
    if (indoors)
        out.put("[");
    out.put(colour);
    out.put(name);
    if (indoors)
        out.put("]");
    else if (coloured)
        out.put("{x");
}

void put_room_flags(PromptWriter& out, ROOM_INDEX_DATA* room)
{
    char letters[FLAG_LETTERS_SIZE];
    // Darkness and being indoors are masked out, so their letters do not appear.
    out.put(flag_letters(letters, uint64_t(room->room_flags) & ~uint64_t(ROOM_DARK | ROOM_INDOORS)));
}

// --- Exits

// A shadow cloud over the area hides every exit from those in its range.
bool under_shadow_cloud(CHAR_DATA* ch)
{
    // Needs a character in a room; put_exits tests the room before it calls this.
    AREA_DATA* area = ch->in_room->area;
    if (!area)
        return false;
    CHAR_DATA* shadow = script_char_variable(area->vars, "shadow_cloud");
    return shadow && in_level_range(ch, shadow, true);
}

void put_exits(PromptWriter& out, CHAR_DATA* ch, bool dark_doors)
{
    static const char* const OPEN_EN[] = {"N", "E", "S", "W", "U", "D"};
    static const char* const OPEN_RU[] = {"С", "В", "Ю", "З", "^", "v"};
    static const char* const CLOSED_EN[] = {"n", "e", "s", "w", "u", "d"};
    static const char* const CLOSED_RU[] = {"с", "в", "ю", "з", "^", "v"};
    ROOM_INDEX_DATA* room = ch->in_room;
    // The order matters: under_shadow_cloud reads the room without testing it.
    if (!room || !ch->sees_surroundings() || under_shadow_cloud(ch))
        return;
    const bool hide_homes = player_config(ch) & CONFIG_IGNOREMANSIONS;
    const bool blind = ch->affected_by & AFF_BLIND;
    for (int door = 0; door < MAX_DIRECTIONS; ++door) {
        EXIT_DATA* exit = room->exit[door];
        if (!exit || !exit->to_room || !can_see_room(ch, exit->to_room))
            continue;
        if (hide_homes && home_entry_forbidden(room, exit->to_room, ch))
            continue;
        const bool closed = exit->exit_info & EX_CLOSED;
        // A blind character is shown open exits but not closed ones.
        if (closed && blind)
            continue;
        // Colours the exits that lead from outside into the mansion area. The colour is not
        // switched back here, so it also holds for the letters behind it until another code comes.
        if (mansion_area && exit->to_room->area == mansion_area && room->area != mansion_area)
            out.put("{c");
        if (!closed) {
            // Upper case means open and lower case closed. The Russian signs for up and down are
            // the same in both tables, so for them just %E, which darkens closed doors, tells the
            // difference.
            out.put(language_text(ch, OPEN_EN[door], OPEN_RU[door]));
        } else if (dark_doors) {
            out.put("{D");
            out.put(language_text(ch, OPEN_EN[door], OPEN_RU[door]));
        } else {
            out.put(language_text(ch, CLOSED_EN[door], CLOSED_RU[door]));
        }
    }
}

// --- Affects

// %A: the affects whose skills carry prompt bit 1. %F: those with bit 2 (or
// the dust devil) that fade within 400 pulses. A run of records of one skill
// gives one name.
void put_affects(PromptWriter& out, CHAR_DATA* ch, bool fading)
{
    const bool russian = is_russian(ch);
    const int fancy = skill_number("fancy");
    const int dust_devil = fading ? skill_number("dust devil") : 0;
    const AFFECT_LIST& list = ch->affected;
    bool first = true;
    for (unsigned i = 0; i < list.size(); ++i) {
        const AFFECT& af = list[i];
        // Compares neighbours only. Records of one skill that are separated by another skill's
        // record give the name twice.
        if (i > 0 && list[i - 1].type == af.type)
            continue;
        const int sn = af.type;
        // Also protects the lookups by skill number below from a type outside the skill range.
        if (sn <= 0 || sn >= MAX_SKILL)
            continue;
        if (fading) {
            if (!((skill_prompt_bits(sn) & PROMPT_FADING) || sn == dust_devil))
                continue;
            // Accepts durations from 0 to 400. At a quarter of a second per pulse, 400 pulses are
            // 100 seconds. Negative durations are left out.
            if (af.duration < 0 || af.duration > 400)
                continue;
        } else if (!(skill_prompt_bits(sn) & PROMPT_AFFECTS)) {
            continue;
        }
        // The space is written before a name and not after it, so skipped records leave no stray
        // spaces.
        if (!first)
            out.put(" ");
        first = false;
        out.put(skill_short_name(sn, russian));
        // The illusions' count rides on the record behind the first one.
        if (!fading && sn == fancy) {
            out.put(":");
            // Without a following record the colon stands alone. When that record belongs to the
            // same skill, the run test skips it on the next turn.
            if (i + 1 < list.size())
                out.put_int(list[i + 1].modifier);
        }
    }
}

// --- The opponent

void put_opponent_health(PromptWriter& out, CHAR_DATA* ch)
{
    CHAR_DATA* foe = ch->fighting;
    // An absent, an unseen and a disguised opponent look the same to the reader.
    if (!foe || !can_see_char(ch, foe) || foe->is_affected(skill_number("false wounds"))) {
        out.put("---");
        return;
    }
    // Multiplies in 64 bits, since hit times 100 can pass the int range. A hit of 150 out of 200
    // gives 75, shown as " 75". The clamp then shows a foe at zero or below as 1 and one above its
    // maximum as 100.
    const int percent = foe->max_hit > 0 ? int(int64_t(foe->hit) * 100 / foe->max_hit) : 0;
    char text[16];
    snprintf(text, sizeof text, "%3d", std::clamp(percent, 1, 100));
    out.put(text);
}

// Affect bits that only the opponent's markers read.
constexpr uint64_t MARK_PLAGUE = 0x800000;
constexpr uint64_t MARK_POISON = 0x1000;
constexpr uint64_t MARK_SLOW = 0x20000000;
constexpr uint64_t MARK_HASTE = 0x200000;
// Lies above the lower 32 bits, so the affect word has to be kept in 64 bits when it is tested.
constexpr uint64_t MARK_THORNS = 0x8000000000000;

// One-letter markers of the opponent's afflictions, for one who sizes it up.
void put_opponent_marks(PromptWriter& out, CHAR_DATA* ch)
{
    CHAR_DATA* foe = ch->fighting;
    // The skill is rolled anew for each prompt, so the markers may show in one prompt and be gone
    // in the next although nothing has changed.
    if (!foe || random_percent() >= get_skill(ch, skill_number("observation")))
        return;
    if (foe->is_affected(skill_number("false affects"))) {
        out.put("???");
        return;
    }
    const bool russian = is_russian(ch);
    auto mark = [&](bool holds, const char* ru, const char* en) {
        if (holds)
            out.put(russian ? ru : en);
    };
    // Each marker is tested on its own, so several letters can follow one another without a
    // separator.
    const uint64_t bits = uint64_t(foe->affected_by);
    mark(bits & AFF_BLIND, "О", "B");
    mark(bits & MARK_PLAGUE, "Б", "D");
    mark(bits & MARK_POISON, "Я", "P");
    mark(bits & AFF_WEAKEN, "С", "W");
    // Slowness and haste are reported only for an opponent whose position is above sleeping.
    if (foe->position > POS_SLEEPING) {
        mark(bits & MARK_SLOW, "М", "S");
        mark(bits & MARK_HASTE, "У", "H");
    }
    // The paralysis bit alone gives no letter. The skill behind it decides, and paralysis from any
    // other cause shows nothing.
    if (bits & AFF_PARALYSIS) {
        mark(foe->is_affected(skill_number("freezing")), "З", "F");
        mark(foe->is_affected(skill_number("petrifaction")), "Ок", "P");
    }
    mark(bits & MARK_THORNS, "К", "T");
}

void put_opponent_name(PromptWriter& out, CHAR_DATA* ch)
{
    if (!ch->fighting)
        return;
    char name[GRAM_TEXT_SIZE];
    out.put(ch->fighting->seen_name_for(name, ch, 'i'));
}

// Expands the percent codes only. Braces and dollar signs are copied through and are resolved
// later by colour_convert_for, which is why helpers may write codes such as "{x" themselves.
void expand_prompt(PromptWriter& out, const char* form, CHAR_DATA* ch)
{
    const char* p = form;
    while (*p && !out.full()) {
        if (*p != '%') {
            // Plain text up to the next percent sign is copied in one piece.
            const char* start = p;
            while (*p && *p != '%')
                ++p;
            out.put(start, int(p - start));
            continue;
        }
        const char code = p[1];
        // A percent sign at the very end of the form has no code and is dropped.
        if (!code)
            break;
        // p must be behind the code letter before the switch, because put_condition reads a
        // bracketed text from there and moves p on.
        p += 2;
        ROOM_INDEX_DATA* room = ch->in_room;
        switch (code) {
        case '%':
            out.put("%");
            break;
        case 'h':
            out.put_int(ch->hit);
            break;
        case 'H':
            out.put_int(ch->max_hit);
            break;
        case 'm':
            out.put_int(ch->mana);
            break;
        case 'M':
            out.put_int(ch->max_mana);
            break;
        case 'v':
            out.put_int(ch->move);
            break;
        case 'V':
            out.put_int(ch->max_move);
            break;
        case 'g':
            out.put_int(ch->gold);
            break;
        case 's':
            out.put_int(ch->silver);
            break;
        case 'a':
            out.put_int(ch->alignment);
            break;
        case 'x':
            out.put_int(ch->is_npc() ? 0 : ch->exp);
            break;
        case 'X':
            out.put_int(exp_to_next_level(ch));
            break;
        case 'Q':
            if (!ch->is_npc() && ch->pcdata)
                out.put_int(ch->pcdata->quest_points);
            break;
        case 'c':
            out.put("\r\n");
            break;
        case 'r':
            if (!room)
                out.put(" ");
            else if (!ch->sees_surroundings())
                out.put("темнота");
            else
                out.put(room->name);
            break;
        case 'R':
            // The codes for the vnum, the area, the room flags and the clock print nothing for
            // mortals, so a form that contains them still works.
            if (room && ch->is_immortal())
                out.put_int(room->vnum);
            break;
        case 'z':
            if (room && room->area && ch->is_immortal())
                out.put(room->area->name);
            break;
        case 'Z':
            if (room && ch->is_immortal())
                put_room_flags(out, room);
            break;
        case '-':
            put_sector(out, ch, false);
            break;
        case '_':
            put_sector(out, ch, true);
            break;
        case 'd':
            if (ch->is_immortal()) {
                time_t now = time_t(current_time);
                struct tm parts{};
                localtime_r(&now, &parts);
                char clock[16];
                strftime(clock, sizeof clock, "%H:%M:%S", &parts);
                out.put(clock);
            }
            break;
        case 'T':
            // The bare hour, without the colour and the leading zero that %t gives.
            out.put_int(prompt_climate(ch)->local_hour());
            break;
        case 't':
            put_hour(out, ch);
            break;
        case 'o':
            put_sky(out, ch);
            break;
        case 'O':
            put_weather(out, ch);
            break;
        case 'e':
            put_exits(out, ch, false);
            break;
        case 'E':
            put_exits(out, ch, true);
            break;
        case 'A':
            put_affects(out, ch, false);
            break;
        case 'F':
            put_affects(out, ch, true);
            break;
        case 'P':
            put_opponent_health(out, ch);
            break;
        case 'f':
            put_opponent_name(out, ch);
            break;
        case 'b':
            put_opponent_marks(out, ch);
            break;
        case 'l':
            if (ch->is_pc())
                out.put(form_name(ch, is_russian(ch)));
            break;
        case 'B':
            put_condition(out, p, ch->fighting != nullptr, "(БОЙ)");
            break;
        case 'S':
            put_condition(out, p, prompt_is_dazed(ch), "(ШОК)");
            break;
        case 'W':
            put_condition(out, p, prompt_is_mounted(ch), "(M)");
            break;
        // An unknown code disappears together with its percent sign.
        default:
            break;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Colour conversion

int colour_convert(char* out, int room, const char* text, bool beep_allowed, bool colour_on, bool russian,
                   CHAR_DATA* ch)
{
    // With no room at all not even the NUL is written, so the caller must not read the buffer as
    // text in that case.
    if (!out || room <= 0)
        return 0;
    MarkupWriter writer(out, room);
    // Text can hold both languages side by side. For a Russian reader "{Pда{P{Eyes{E" opens at the
    // first marker, copies "да", closes at the second, then skips from "{E" through the closing
    // "{E". The result is "да"; the other reader gets "yes".
    const char own_marker = russian ? 'P' : 'E';
    bool in_section = false;
    const char* p = text ? text : "";
    while (*p) {
        const char c = *p;
        if (c == '{') {
            const char code = p[1];
            // A brace at the end of the text, or "{L", ends the conversion, and whatever stands
            // behind it is not written.
            if (!code || code == 'L')
                break;
            p += 2;
            if (code == 'P' || code == 'E') {
                // Inside an open section either marker closes it, not just the one that opened it.
                if (in_section) {
                    in_section = false;
                } else if (code == own_marker) {
                    in_section = true;
                } else {
                    // The other language: skipped through its closing marker.
                    while (*p && !(p[0] == '{' && p[1] == code))
                        ++p;
                    // If the closing marker is absent, the skip has already reached the end of the
                    // text and there is nothing to step over.
                    if (*p)
                        p += 2;
                }
                continue;
            }
            if (!writer.put_entry(colour_entry(code, colour_on, beep_allowed)))
                break;
            continue;
        }
        if (c == '$') {
            // "$a" becomes the ending for ch, so "готов$a" reads "готова" for a female. Any other
            // pair gives one '$' and loses its second character, which is why "$$" is the way to
            // write a dollar sign.
            const char next = p[1];
            if (next == 'a') {
                p += 2;
                if (!writer.put_text(sex_ending(ch)))
                    break;
                continue;
            }
            // A '$' at the very end advances by one, as a step of two would jump over the NUL.
            p += next ? 2 : 1;
            if (!writer.put('$'))
                break;
            continue;
        }
        ++p;
        if (!writer.put(c))
            break;
    }
    return writer.finish();
}

// ch is both the reader whose settings apply and the character whose sex decides "$a".
int colour_convert_for(char* out, int room, const char* text, CHAR_DATA* ch)
{
    ReaderSettings settings = reader_settings(ch);
    return colour_convert(out, room, text, settings.beep, settings.colour, settings.russian, ch);
}

// ---------------------------------------------------------------------------
// Writing to characters and connections

const CodePage* connection_codepage(const DESCRIPTOR_DATA* d)
{
    // A connection that has not chosen a page falls back to the one named "translit". If the table
    // has none the result is null, and write_to_buffer then drops the text.
    if (d->codepage)
        return d->codepage;
    for (const CodePage& page : codepage_table)
        if (page.name && !text_differs(page.name, "translit"))
            return &page;
    return nullptr;
}

void write_to_desc(const char* text, DESCRIPTOR_DATA* d)
{
    if (!d || !text || output_locked())
        return;
    char converted[CONVERT_ROOM];
    // Markup is converted before the collapser, so lines are compared with their escape sequences,
    // and the code page comes last, in write_to_buffer. Converted text that does not fit ends with
    // the cut-off notice.
    int n = colour_convert_for(converted, sizeof converted, text, d->original());
    // If nothing is left after conversion, n is 0 and collapser_write measures the text again.
    // That is harmless because the converter has put a NUL at the start.
    collapser_write(d, converted, n);
}

void write_to_char(const char* text, CHAR_DATA* ch)
{
    // Characters without a connection are passed over silently, so callers need not test for one.
    if (!ch || !ch->desc)
        return;
    write_to_desc(text, ch->desc);
}

// Doubles each dollar sign because colour_convert turns a pair back into one: "5$a" becomes "5$$a"
// and is shown as "5$a" again. Braces are left alone, so colour codes in the text keep working.
std::string literal_dollars(const char* text)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        out += *p;
        if (*p == '$')
            out += '$';
    }
    return out;
}

void write_text_to_desc(const char* text, DESCRIPTOR_DATA* d)
{
    if (d && text)
        write_to_desc(literal_dollars(text).c_str(), d);
}

void write_text_to_char(const char* text, CHAR_DATA* ch)
{
    if (ch)
        write_text_to_desc(text, ch->desc);
}

void print_to_char(CHAR_DATA* ch, const char* format, ...)
{
    // One buffer is shared by all calls, so an argument must not point into it.
    static char buffer[PRINT_ROOM];
    if (!ch || !ch->desc || !format)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Dollar signs are doubled after formatting, so those that came in through arguments are shown
    // literally too.
    write_text_to_char(buffer, ch);
}

void write_to_awake_char(const char* text, CHAR_DATA* ch)
{
    if (ch && ch->position > POS_SLEEPING)
        write_to_char(text, ch);
}

void write_paged_to_char(const char* text, CHAR_DATA* ch)
{
    if (!ch || !ch->desc || !text || output_locked())
        return;
    DESCRIPTOR_DATA* d = ch->desc;
    static char converted[PAGED_ROOM];
    // Must come before end_paging: text may point into the page that end_paging releases.
    int n = colour_convert_for(converted, sizeof converted, text, d->original());
    // A new paged text replaces the one still being read; the rest of the old one is lost.
    end_paging(d);
    if (n <= 0)
        return;
    // The login dialogue writes its prompt at once and takes the next line
    // itself: a page there would put its prompt after the dialogue's and eat
    // the answer. The whole text goes out instead.
    if (d->nanny) {
        write_to_buffer(d, converted, n);
        return;
    }
    // A copy is needed because the pages are sent over several passes, while the static buffer is
    // overwritten by the next call.
    d->pager_text = dup_string(converted);
    d->pager_point = d->pager_text;
    show_page(d, "");
}

void write_to_buffer(DESCRIPTOR_DATA* d, const char* text, int length)
{
    if (!d || !d->open || !text || output_locked())
        return;
    const CodePage* page = connection_codepage(d);
    if (!page)
        return;
    if (length <= 0)
        length = int(strlen(text));
    if (length <= 0)
        return;
    // The length after conversion is counted first, so room is made once and the text goes in
    // whole or not at all.
    const int needed = converted_length(*page, text, length);

    ensure_output_buffer(d);
    // Output that comes without input in this pass would run on behind the prompt already on the
    // screen, so it starts on a new line. Players with the linefeed option have a line end after
    // their prompt and do not need it.
    if (d->output_length == 0 && !d->had_input && !(player_config(d->original()) & CONFIG_LINEFEED))
        append_raw(d, "\n\r", 2);

    // Room is asked for after the line end above, which has used some of it and may have moved the
    // buffer.
    if (!make_room(d, needed))
        return;
    if (const OutputTable* table = output_table(*page)) {
        // Taken after make_room, since growth replaces d->output and would leave an earlier
        // pointer dangling.
        char* out = d->output + d->output_length;
        for (int pos = 0; pos < length; ++pos) {
            const unsigned char c = static_cast<unsigned char>(text[pos]);
            const unsigned n = table->length[c];
            // The shortcut for the one-byte case; an entry of length 0 goes through memcpy and
            // writes nothing.
            if (n == 1) {
                *out++ = table->bytes[c][0];
            } else {
                memcpy(out, table->bytes[c], n);
                out += n;
            }
        }
        d->output_length = int(out - d->output);
        d->output[d->output_length] = '\0';
        return;
    }
    char piece[MAX_CONVERTED_BYTES + 1];
    for (int pos = 0; pos < length;) {
        int consumed;
        int produced = convert_piece(*page, text + pos, length - pos, piece, &consumed);
        pos += consumed;
        if (d->output_length + produced >= d->output_size)
            break; // cannot happen: the length was counted before
        memcpy(d->output + d->output_length, piece, size_t(produced));
        d->output_length += produced;
    }
    d->output[d->output_length] = '\0';
}

// ---------------------------------------------------------------------------
// The repeat collapser

void begin_repeat_collapse()
{
    collapse_enabled = true;
}

void end_repeat_collapse()
{
    collapse_enabled = false;
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        if (!d->collapser.line)
            continue;
        // For a connection already closed the held text is dropped, but its line buffer is still
        // freed below.
        if (d->open) {
            BufferSink sink{d};
            Collapser<BufferSink> collapser(d->collapser, false, sink);
            collapser.finish();
        }
        delete[] d->collapser.line;
        // Resets the counters along with the pointer, so the next collapse on this connection
        // starts empty and makes a new buffer.
        d->collapser = REPEAT_COLLAPSER();
    }
    // A format set therefore lasts for one collapse and has to be chosen again for the next.
    set_collapse_formats_default();
}

RepeatCollapseScope::RepeatCollapseScope()
    : outermost_(!collapse_enabled)
{
    // outermost_ was read before the switch is turned on here. Nested scopes find collapsing
    // active and leave it alone; otherwise the inner one would flush the lines and switch it off
    // while the outer one still counts on it.
    if (outermost_)
        begin_repeat_collapse();
}

RepeatCollapseScope::~RepeatCollapseScope()
{
    if (outermost_)
        end_repeat_collapse();
}

void set_collapse_formats_numbered()
{
    // The formats are read when a held line is written, not when it arrives, so a change also
    // applies to a line already held.
    collapse_formats = NUMBERED_FORMATS;
}

void set_collapse_formats_default()
{
    collapse_formats = DEFAULT_FORMATS;
}

void set_collapse_formats_pieces()
{
    collapse_formats = PIECES_FORMATS;
}

void collapse_repeated_lines(String& text)
{
    struct StringSink {
        std::string out;
        void operator()(const char* bytes, int n) { out.append(bytes, size_t(n)); }
    } sink;
    char line[COLLAPSE_LINE_ROOM];
    REPEAT_COLLAPSER state;
    state.line = line;
    // Works on its own state and ignores collapse_enabled, so it can run during or outside a
    // collapse. The current count formats apply here as well.
    Collapser<StringSink> collapser(state, true, sink);
    const char* bytes = text.c_str();
    for (unsigned i = 0, n = text.length(); i < n; ++i)
        collapser.feed(bytes[i]);
    // Without this the last line would stay in the state and be lost.
    collapser.finish();
    // The result is gathered apart from text because bytes points into it during the whole loop.
    // Line ends come out as "\r\n" whatever they were.
    text.assign(sink.out.data(), unsigned(sink.out.size()));
}

// ---------------------------------------------------------------------------
// Sending

bool Write_to_descriptor(DESCRIPTOR_DATA* d, const char* bytes, int length, int* sent)
{
    // Set before the first return, so a connection without a socket reports success with nothing
    // sent, and the caller keeps the bytes pending.
    if (sent)
        *sent = 0;
    if (!d || !bytes || d->socket < 0)
        return true;
    if (length <= 0)
        length = int(strlen(bytes));
    int done = 0;
    while (done < length) {
        const int left = length - done;
        int chunk = left < SEND_CHUNK ? left : SEND_CHUNK;
        // Looks at offsets 4095 down to 4087. If ESC stands at 4090, this chunk ends before it
        // with 4,090 bytes and the next one starts with the sequence. The longest colour sequence
        // has 7 bytes, so nine places are enough. The chunk cannot become empty, so the loop moves
        // on.
        if (left > SEND_CHUNK - 1) {
            // Never end a chunk inside an escape sequence.
            for (int i = SEND_CHUNK - 1; i >= SEND_CHUNK - 9; --i) {
                if (bytes[done + i] == ESC) {
                    chunk = i;
                    break;
                }
            }
        }
        long n = sockets().send(d->socket, bytes + done, size_t(chunk));
        if (n < 0) {
            if (would_block(errno))
                break; // the rest waits for the next pass
            perror("Write_to_descriptor");
            // Bytes accepted before the error are still reported.
            if (sent)
                *sent = done;
            return false;
        }
        done += int(n);
        // Covers a send of zero bytes as well, which would otherwise repeat the loop forever.
        if (n < chunk)
            break; // the socket takes no more for now
    }
    if (sent)
        *sent = done;
    return true;
}

void send_to_socket(DESCRIPTOR_DATA* d, const char* text)
{
    // Protocol bytes: neither converted nor held back by outputlock.
    if (!d || !d->open || !text || !*text)
        return;
    const int length = int(strlen(text));
    if (d->output_length > 0 || d->socket < 0) {
        append_raw(d, text, length); // behind what is pending: nothing overtakes
        return;
    }
    int sent = 0;
    Write_to_descriptor(d, text, length, &sent);
    // Whatever the socket did not take (a send error included, which the next
    // process_output reports) stays pending.
    if (sent < length)
        append_raw(d, text + sent, length - sent);
}

namespace {

// Not clamped, unlike the prompt's figure: 250 of 200 gives 125, and negative hits give a negative
// value.
int health_percent(const CHAR_DATA* ch)
{
    return ch->max_hit != 0 ? int(int64_t(ch->hit) * 100 / ch->max_hit) : 0;
}

// Before a fighter's prompt: how the opponent looks, and for those who
// asked for them the figures of both sides.
void fight_lines(CHAR_DATA* ch)
{
    CHAR_DATA* foe = ch->fighting;
    if (!foe)
        return;
    if (foe->in_room == ch->in_room && can_see_char(ch, foe) && (look_detail_mask(ch, foe) & LOOK_CONDITION))
        show_health_line(ch, foe);
    // With 80 of 100 against 150 of 200 the line reads "80/100(-20):150/200(-50) [80%:75%]"
    // followed by the opponent's name.
    if (player_config(ch) & CONFIG_MATH) {
        char name[GRAM_TEXT_SIZE];
        print_to_char(ch, "{C%d{w/{C%d{w({c%+d{w):{C%d{w/{C%d{w({c%+d{w) {w[{C%d{w%%:{C%d{w%%] {W%s{w\r\n", ch->hit,
                      ch->max_hit, ch->hit - ch->max_hit, foe->hit, foe->max_hit, foe->hit - foe->max_hit,
                      health_percent(ch), health_percent(foe), foe->seen_name_for(name, ch, 'i'));
    }
}

} // namespace

// Returns false only after a failed send; the caller then closes the connection. The pager line,
// the editor prompt and the game prompt exclude one another in that order, and none is written
// during shutdown.
bool process_output(DESCRIPTOR_DATA* d, bool with_prompt)
{
    if (!d || d->socket < 0)
        return true; // socketless: the output stays where it is
    if (!(mud_state & MUD_SHUTDOWN)) {
        if (d->pager_text) {
            // The length 0 makes write_to_buffer measure the line.
            write_to_buffer(d, PAGER_LINE, 0);
        } else if (with_prompt && d->editor_text && !d->nanny) {
            write_to_buffer(d, "> ", 2);
            if (player_config(d->original()) & CONFIG_LINEFEED)
                write_to_buffer(d, "\r\n", 2);
        } else if (with_prompt && !d->nanny && d->character) {
            // Runs before the length test, so that the fight lines themselves count as output and
            // bring a prompt with them.
            fight_lines(d->character);
            // A pass that wrote nothing gets no new prompt.
            if (d->output_length > 0) {
                uint64_t config = player_config(d->original());
                if (!(config & CONFIG_COMPACT))
                    write_to_buffer(d, "\r\n", 2);
                if (config & CONFIG_PROMPT)
                    build_prompt(d->character);
            }
        }
    }
    if (d->output_length <= 0)
        return true;
    // No send starts with a length that is a multiple of 512: 1,024 pending bytes become 1,025 by
    // one space.
    if (d->output_length % 512 == 0)
        append_raw(d, " ", 1);
    int sent = 0;
    if (!Write_to_descriptor(d, d->output, d->output_length, &sent)) {
        // The rest can no longer be delivered and is discarded.
        d->output_length = 0;
        return false;
    }
    if (sent < d->output_length) {
        // The unsent rest moves to the front for the next pass. Source and target may overlap,
        // which memmove allows and memcpy does not.
        memmove(d->output, d->output + sent, size_t(d->output_length - sent));
        d->output_length -= sent;
    } else {
        d->output_length = 0;
    }
    d->output[d->output_length] = '\0';
    return true;
}

// ---------------------------------------------------------------------------
// The pager

void show_page(DESCRIPTOR_DATA* d, const char* input)
{
    if (!d || !d->pager_text)
        return;
    // Any visible character in the input ends the paging, and that line is used up by it. Empty
    // input asks for the next page.
    for (const char* p = input ? input : ""; *p; ++p) {
        if (!is_space(*p)) {
            end_paging(d);
            return;
        }
    }
    if (!d->pager_point)
        d->pager_point = d->pager_text;
    const int page = page_lines(d);
    const char* start = d->pager_point;
    const char* p = start;
    int lines = 0;
    // Counts line ends, so a last line without one is still sent when the text runs out.
    while (*p && lines < page) {
        if (*p++ == '\n')
            lines++;
    }
    if (lines >= page && *p == '\r' && p > start && p[-1] == '\n')
        ++p; // the second half of a "\n\r" line end
    const long emitted = p - start;
    // A page with that many bytes is sent up to the cap with the notice behind it, and the
    // remaining pages are given up.
    if (emitted > PAGE_CHARACTER_CAP) {
        write_to_buffer(d, start, PAGE_CHARACTER_CAP);
        write_to_buffer(d, CUT_NOTICE, CUT_NOTICE_LENGTH);
        end_paging(d);
        return;
    }
    if (emitted > 0)
        write_to_buffer(d, start, int(emitted));
    d->pager_point = p;
    // If nothing but white space is left the paging ends now, so the reader is not asked to press
    // Enter for an empty page. The page has been copied to the output before the text is released.
    while (is_space(*p))
        ++p;
    if (!*p)
        end_paging(d);
}

// ---------------------------------------------------------------------------
// The prompt

void build_prompt(CHAR_DATA* ch)
{
    if (!ch || !ch->desc)
        return;
    DESCRIPTOR_DATA* d = ch->desc;
    // The AFK mark replaces the whole prompt, and the after-prompt text is left out too.
    if (ch->comm & COMM_AFK) {
        write_to_char("{C<AFK>{x ", ch);
        return;
    }
    const PC_DATA* pc = ch->pcdata;
    // Without pcdata the form is empty and the standard prompt is used. A battle prompt wins
    // during a fight only if it is not empty.
    const char* form = pc ? pc->prompt.c_str() : "";
    if (pc && ch->position == POS_FIGHTING && pc->battle_prompt.length() > 0)
        form = pc->battle_prompt.c_str();

    char expanded[PROMPT_ROOM];
    // Two bytes stay free for the line end of the linefeed rule.
    PromptWriter out(expanded, PROMPT_ROOM - 2);
    if (!form || !*form) {
        char standard[PROMPT_ROOM];
        // With 20 hits, 100 mana and 50 moves this reads "<20hp 100m 50mv> " with the prefix text
        // behind it.
        snprintf(standard, sizeof standard, "{C<{M%d{whp {C%d{wm {W%d{wmv{C>{x %s", ch->hit, ch->mana, ch->move,
                 pc ? pc->prompt_prefix.c_str() : "");
        out.put(standard);
    } else {
        expand_prompt(out, form, ch);
    }
    // The figures come from ch, but the reader settings come from the connection's original
    // character, which may be another one.
    CHAR_DATA* reader = d->original();
    int length = out.length();
    if (player_config(reader) & CONFIG_LINEFEED) {
        // The writer stops at 4,605 characters. With these two the length is 4,607, and the NUL
        // takes the last of the 4,608 bytes.
        expanded[length++] = '\r';
        expanded[length++] = '\n';
        expanded[length] = '\0';
    }
    char converted[PROMPT_ROOM];
    // The markup of the form and of the helpers is resolved here in one go, with the reader's
    // colours and language.
    int n = colour_convert_for(converted, sizeof converted, expanded, reader);
    collapser_write(d, converted, n);
    // Written through write_to_char, so it may hold markup of its own.
    if (reader && !reader->is_npc() && reader->pcdata && reader->pcdata->after_prompt.length() > 0)
        write_to_char(reader->pcdata->after_prompt.c_str(), ch);
}

// Returns false at the first code not in allowed and tells ch about it. A null text passes, and a
// null list allows no code at all.
bool check_colour_codes(CHAR_DATA* ch, const char* text, const char* allowed)
{
    if (!text)
        return true;
    if (!allowed)
        allowed = "";
    for (const char* p = text; *p; ++p) {
        if (*p != '{')
            continue;
        // The end of the text is tested first because strchr would find the NUL in any list and
        // accept a lone brace at the end.
        if (!p[1] || !strchr(allowed, p[1])) {
            write_to_char("Обнаружена недопустимая комбинация с фигурной скобкой.\r\n", ch);
            return false;
        }
        ++p; // the code letter itself, so "{{" is one code
    }
    return true;
}
