/*
 * Turns a message template with "$" codes into a separate text for each character who may read it.
 * act() and its relatives run the printf part, then type the two untyped arguments by the codes
 * that use them; show() and act_output() take arguments already typed. Next a room and its
 * recipients are chosen and filtered, and for each one visibility is worked out, codes are
 * expanded, and the text is wrapped, capitalised and sent, or kept for replay. The static buffers
 * and the reader are shared by these steps, so an entry point must hold a FormatterScope before it
 * touches them.
 */
#include "act.h"

#include <cctype>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "arena.h"
#include "character.h"
#include "comm.h"
#include "grammar.h"
#include "mem.h"
#include "mudstate.h"
#include "names.h"
#include "service_standins.h"
#include "stats.h"
#include "util.h"
#include "visibility.h"

namespace {

// ---------------------------------------------------------------------------
// Code letters

enum ArgKind : uint8_t { KIND_NONE, KIND_CHAR, KIND_OBJ, KIND_TEXT, KIND_EXIT };

// Which argument a code letter reads (-1: not a code; 3: none) and as what.
struct CodeInfo {
    // 0 is the actor, 1 and 2 are the first and second argument of act(). type_arguments() indexes
    // a three-entry array with this, so -1 and 3 must be sorted out before.
    int argument;
    ArgKind kind;
};

// Shared by expansion, typing and the script check. A letter added here also needs a case in
// expand_code(), or it is accepted, logged as undefined and writes nothing.
CodeInfo code_info(char letter)
{
    switch (letter) {
    case 'n': case 'c': case 'e': case 'm': case 's': case 'a': case 'g': case 'y':
        return {0, KIND_CHAR};
    // The capitals for characters, objects, texts and the exit all read argument 2, so one format
    // cannot mix their kinds: "$N" with "$P" is refused by type_arguments().
    case 'N': case 'C': case 'E': case 'M': case 'S': case 'A': case 'G': case 'Y':
        return {2, KIND_CHAR};
    case 'p': case 'o': case 'b': case 'f':
        return {1, KIND_OBJ};
    case 'P': case 'O': case 'B': case 'F':
        return {2, KIND_OBJ};
    case 't': case 'l': case 'z':
        return {1, KIND_TEXT};
    case 'T': case 'L': case 'Z':
        return {2, KIND_TEXT};
    case 'D':
        return {2, KIND_EXIT};
    case '$': case '^': case '|':
        return {3, KIND_NONE};
    default:
        return {-1, KIND_NONE};
    }
}

// Gender index: 0 neuter, 1 male, 2 female, 3 plural.
const char* const pronoun_he[4] = {"оно", "он", "она", "они"};
const char* const pronoun_him[4] = {"ему", "ему", "ей", "им"};
const char* const pronoun_his[4] = {"его", "его", "её", "их"};
// Completes a past tense: "упал$a" gives упало, упал, упала, упали. Objects differ in the plural,
// as in "разбит$b": разбито, разбит, разбита, разбиты.
const char* const char_ending[4] = {"о", "", "а", "и"};
const char* const obj_ending[4] = {"о", "", "а", "ы"};

// ---------------------------------------------------------------------------
// Static state. The formatter is not re-entrant: its buffers live here.

char typed_text[ACT_TYPED_SIZE];
char expanded[ACT_EXPANDED_SIZE];
// Kept apart from `expanded` because wrap_lines() reads its source while it writes a result that
// may be longer.
char wrapped[ACT_EXPANDED_SIZE];
char scrambled[ACT_EXPANDED_SIZE];
// Overwritten by the next name or declined text, so its content must be written out or copied
// before another code is expanded.
char name_scratch[GRAM_TEXT_SIZE];

// The exit of a $D format while act() runs; callers of show() and
// act_output() hold no exit, and their $D reads "дверь".
EXIT_DATA* act_exit = nullptr;

bool formatting = false;

// Held by every entry point; a builder or a write that comes back into the
// formatter would overwrite the buffers in use, so it is refused.
class FormatterScope {
public:
    explicit FormatterScope(const char* text) : entered_(!formatting)
    {
        // A refused scope remembers that it did not enter. Its destructor then leaves the flag set
        // for the outer call, which still uses the buffers.
        if (entered_)
            formatting = true;
        else
            log_bug("act: called again while formatting, dropped \"%s\"", text ? text : "(null)");
    }
    ~FormatterScope()
    {
        if (entered_)
            formatting = false;
    }
    FormatterScope(const FormatterScope&) = delete;
    FormatterScope& operator=(const FormatterScope&) = delete;
    bool entered() const { return entered_; }

private:
    bool entered_;
};

// Entry points test this before they take a FormatterScope, so a message sent under the lock is
// dropped without a log line.
bool output_locked_now()
{
    return (mud_state & MUD_OUTPUTLOCK) != 0;
}

// ---------------------------------------------------------------------------
// Writing one recipient's text

// Appends to a fixed buffer and stops when it is full, keeping track of
// colour codes so that "$^" capitalises a visible character.
struct TextWriter {
    char* buffer;
    // Must stay below the size of the buffer: put_name() writes a terminator at buffer[length],
    // and length may equal capacity.
    int capacity;
    int length = 0;
    // Set when a character is refused, not when the last place is filled.
    bool full = false;
    // The last character written was a "{" that opens a code, so the next one belongs to it and
    // takes no capital.
    bool code_letter_next = false;
    bool capital_pending = false;

    // With a capital pending, "{Rволк" becomes "{RВолк": the brace sets code_letter_next, "R"
    // passes as its letter, and "в" is the first to be raised. In "{{" the second brace passes the
    // same way and the capital goes on waiting.
    bool put(char c)
    {
        if (length >= capacity) {
            full = true;
            return false;
        }
        if (code_letter_next)
            code_letter_next = false;
        else if (c == '{')
            code_letter_next = true;
        else if (capital_pending) {
            c = upper_char(c);
            capital_pending = false;
        }
        buffer[length++] = c;
        return true;
    }

    // On a full buffer the part that fitted stays written.
    bool put_text(const char* text)
    {
        while (*text)
            if (!put(*text++))
                return false;
        return true;
    }

    // A character of the format itself: a capital asked for by "$^" waits
    // for the next inserted text.
    bool put_format_char(char c)
    {
        // The capital is hidden from put() for one character and then restored, so in "$^($n" the
        // bracket does not use it up and the name gets it.
        const bool pending = capital_pending;
        capital_pending = false;
        const bool written = put(c);
        capital_pending = pending;
        return written;
    }
};

// Reading positions: the format, then texts and alternatives read in its
// place. Texts that expand into themselves are stopped by the depth and by
// a budget of reads per message.
constexpr int MAX_READ_DEPTH = 16;
// Depth alone does not bound the work: a text "$t$t" that reads itself would double at each level.
// This budget counts every push of one message for one recipient.
constexpr int MAX_READS = 512;
// Declined texts read in place of $z live here while they are read.
constexpr int ARENA_SIZE = 4 * GRAM_TEXT_SIZE;

struct ReadFrame {
    // The next unread character. It is advanced in place, so an outer text goes on from here once
    // the texts above it are finished.
    const char* p;
    bool alternative; // ends at an unescaped "|"
    // The arena top to return to when this text has been read, which frees a declined copy made
    // for it.
    int arena_mark;
};

// A stack of texts being read. Frame 0 is the format itself; codes push further frames, and
// expand() reads from the top one until it ends.
struct Reader {
    ReadFrame frames[MAX_READ_DEPTH];
    int depth = 0;
    int reads = 0;
    bool overflow_logged = false;
    char arena[ARENA_SIZE];
    int arena_top = 0;
    const char* format = nullptr;

    bool can_push()
    {
        // Frame 0 is taken by the format, so at most 15 texts can lie on top of it.
        if (depth + 1 < MAX_READ_DEPTH && reads < MAX_READS)
            return true;
        if (!overflow_logged) {
            log_bug("act_output: texts nested too deeply in \"%s\"", format);
            overflow_logged = true;
        }
        return false;
    }

    // Call can_push() first; the bounds are not tested here. The new frame goes above the current
    // one, so a reference to the current frame's position stays valid.
    void push(const char* p, bool alternative, int arena_mark)
    {
        ++reads;
        frames[++depth] = {p, alternative, arena_mark};
    }

    void pop()
    {
        arena_top = frames[depth].arena_mark;
        --depth;
    }
};

Reader reader;

// A case letter after $l, $z, $D: a missing one at the end counts as the
// nominative.
char take_case_letter(const char*& p)
{
    // p stays on the terminator, so the reader still finds the end of its text.
    if (!*p)
        return '\0';
    return *p++;
}

// After a list of alternatives starting at p: the start of alternative
// `index` (null when the list is shorter), and p moved past the list.
const char* choose_alternative(const char*& p, int count, int index)
{
    // For "$gоно|он|она|они| тут" with index 2, two alternatives are skipped, chosen points at
    // "она", and the loop still walks the fourth, leaving p at " тут". An empty alternative is
    // returned as a pointer to its own bar.
    const char* chosen = nullptr;
    for (int i = 0; i < count; ++i) {
        // A list cut short by the end of its text: p rests on the terminator, and chosen stays
        // null if the index was not reached.
        if (!*p)
            break;
        if (i == index)
            chosen = p;
        while (*p && *p != '|') {
            // "$|" is a bar inside an alternative.
            if (*p == '$' && p[1])
                ++p;
            ++p;
        }
        if (*p == '|')
            ++p;
    }
    return chosen;
}

// Keeps the result inside the four-entry tables above; a value out of range reads as neuter.
int clamp_gender(int gender)
{
    return gender < 0 || gender > 3 ? 0 : gender;
}

// What one recipient is shown. The seen flags are worked out once in output_for(), so every code
// of the message agrees on whether, say, the actor is visible.
struct OutputContext {
    CHAR_DATA* recipient;
    CHAR_DATA* actor;
    CHAR_DATA* victim;
    OBJ_DATA* obj1;
    OBJ_DATA* obj2;
    const char* text1;
    const char* text2;
    int flags;
    bool actor_seen;
    bool victim_seen;
    bool obj1_seen;
    bool obj2_seen;
};

// Character gender for a code: the unseen count as male.
int char_gender(CHAR_DATA* ch, bool seen)
{
    // A missing character is logged but still yields a usable table index, so the rest of the
    // message is written.
    if (!ch) {
        log_bug("act_parse_mob: ch is NULL");
        return SEX_MALE;
    }
    return seen ? clamp_gender(ch->gender()) : SEX_MALE;
}

// Object gender for a code: the unseen count as neuter.
int obj_gender(OBJ_DATA* obj, bool seen)
{
    if (!obj) {
        log_bug("act_parse_mob: ch is NULL"); // the one text for any missing name
        return SEX_NEUTRAL;
    }
    if (!seen || !obj->prototype)
        return SEX_NEUTRAL;
    return clamp_gender(obj->prototype->gender);
}

// The output path reads "$" and the next character as a code of its own
// and shows "$$" as one "$"; a literal dollar is written so that it stays
// one and keeps the character after it.
void put_dollar(TextWriter& out)
{
    // Both signs or neither: a single "$" left at the end would take the character after it as its
    // code.
    if (out.length + 2 > out.capacity) {
        out.full = true;
        return;
    }
    out.put('$');
    out.put('$');
}

// Writes a name at the end and fixes a one-letter preposition before it.
void put_name(TextWriter& out, const char* name)
{
    const int start = out.length;
    out.put_text(name);
    // A cut name leaves no room for the preposition to grow, and an empty one gives nothing to
    // adapt it to.
    if (out.full || out.length == start)
        return;
    // The fix works on terminated strings, while put() writes no terminator.
    out.buffer[out.length] = '\0';
    // Only the text just before the name matters; a near start keeps the
    // fix clear of its own length bound.
    const int back = start > 256 ? start - 256 : 0;
    // The growth is added to the length without a capacity test. output_for() keeps bytes in
    // reserve for it, and once the length has reached the capacity the next put() refuses.
    out.length += fix_preposition(out.buffer + back, out.buffer + start);
}

// Pushes a text to be read in place of its code.
void read_text_instead(const char* text, int arena_mark)
{
    // When nothing is pushed there will be no pop() to restore the arena, so it is given back
    // here.
    if (!text || !*text || !reader.can_push()) {
        reader.arena_top = arena_mark;
        return;
    }
    reader.push(text, false, arena_mark);
}

// A declined copy of text followed by "{x", read in place of a $z code.
void read_declined(const char* text, char case_letter)
{
    // Taken before the copy is stored and handed to the pushed frame, so that its pop() frees
    // exactly this copy.
    const int mark = reader.arena_top;
    gram_string(name_scratch, text, case_letter);
    const int room = ARENA_SIZE - reader.arena_top;
    const int length = int(strlen(name_scratch));
    // At least one character of text has to fit beside "{x" and its terminator; otherwise the code
    // writes nothing.
    if (room < 3 + 1) {
        read_text_instead(nullptr, mark);
        return;
    }
    // A long text is cut to fit: with 10 bytes left, 7 are copied and 3 go to the closing code and
    // terminator.
    const int copied = length < room - 3 ? length : room - 3;
    char* place = reader.arena + reader.arena_top;
    memcpy(place, name_scratch, size_t(copied));
    // Three bytes: the brace, the letter and the string's terminator.
    memcpy(place + copied, "{x", 3);
    reader.arena_top += copied + 3;
    read_text_instead(place, mark);
}

void read_alternative(const char*& p, int count, int index)
{
    // p refers to the position in the current frame. It is moved past the whole list before the
    // push, so reading resumes after the list and the alternatives not chosen are never shown.
    const char* chosen = choose_alternative(p, count, index);
    // An empty alternative starts at its own bar; nothing is pushed and no read is spent.
    if (chosen && *chosen != '|' && reader.can_push())
        reader.push(chosen, true, reader.arena_top);
}

// The text a lower-case letter (first argument) or capital (second) names;
// a missing one is logged.
const char* text_argument(const OutputContext& c, char letter)
{
    // The cast is needed because islower() is undefined for negative values of char.
    const char* text = islower(static_cast<unsigned char>(letter)) ? c.text1 : c.text2;
    if (!text)
        log_bug("act_output: no text for $%c in \"%s\"", letter, reader.format);
    return text;
}

// One code at p (just past the letter). The letter is known to code_info.
void expand_code(TextWriter& out, const OutputContext& c, char letter, const char*& p)
{
    CHAR_DATA* const r = c.recipient;
    const bool true_name = (c.flags & TO_IGNORE_MORPH) != 0;
    const bool actor_is_victim = c.actor == c.victim;
    switch (letter) {
    case '$':
        put_dollar(out);
        return;
    // Written straight to the output, so inside an alternative this bar does not end it.
    case '|':
        out.put('|');
        return;
    // The capital waits through any codes and format characters that follow, until an inserted
    // text brings a visible character.
    case '^':
        out.capital_pending = true;
        return;
    case 'n':
    case 'N': {
        CHAR_DATA* ch = letter == 'n' ? c.actor : c.victim;
        act_name(name_scratch, r, ch, "i", letter == 'n' ? c.actor_seen : c.victim_seen, actor_is_victim,
                 true_name);
        put_name(out, name_scratch);
        return;
    }
    case 'c':
    case 'C': {
        CHAR_DATA* ch = letter == 'c' ? c.actor : c.victim;
        // The case and options of the name follow the letter in the format. act_name() reports how
        // many it used, and the cap keeps p within them.
        const int available = name_options_length(p);
        int used = act_name(name_scratch, r, ch, p, letter == 'c' ? c.actor_seen : c.victim_seen,
                            actor_is_victim, true_name);
        p += used < available ? used : available;
        put_name(out, name_scratch);
        return;
    }
    case 'e':
    case 'm':
    case 's':
    case 'E':
    case 'M':
    case 'S': {
        // Lower-case letters come after the capitals in the character set, so this tells the
        // actor's codes from the victim's.
        const bool of_actor = letter >= 'a';
        CHAR_DATA* ch = of_actor ? c.actor : c.victim;
        if (!ch) {
            log_bug("act_parse_mob: ch is NULL");
            // Unlike the endings, which fall back to the male form, a pronoun for a missing
            // character shows as question marks.
            out.put_text("???");
            return;
        }
        const int g = char_gender(ch, of_actor ? c.actor_seen : c.victim_seen);
        const char lower = of_actor ? letter : char(letter - 'A' + 'a');
        out.put_text(lower == 'e' ? pronoun_he[g] : lower == 'm' ? pronoun_him[g] : pronoun_his[g]);
        return;
    }
    case 'a':
    case 'A':
        out.put_text(char_ending[letter == 'a' ? char_gender(c.actor, c.actor_seen)
                                               : char_gender(c.victim, c.victim_seen)]);
        return;
    case 'g':
    case 'G':
        // The four alternatives stand in table order: neuter, male, female, plural.
        read_alternative(p, 4,
                         letter == 'g' ? char_gender(c.actor, c.actor_seen) : char_gender(c.victim, c.victim_seen));
        return;
    case 'y':
    case 'Y': {
        CHAR_DATA* ch = letter == 'y' ? c.actor : c.victim;
        // The first alternative is for the character meant, the second for everybody else, as in
        // "$Yтебя|его|". A missing character gives the second.
        read_alternative(p, 2, ch && r == ch ? 0 : 1);
        return;
    }
    case 'p':
    case 'P':
    case 'o':
    case 'O': {
        const bool first = letter == 'p' || letter == 'o';
        OBJ_DATA* obj = first ? c.obj1 : c.obj2;
        const bool seen = first ? c.obj1_seen : c.obj2_seen;
        if (letter == 'o' || letter == 'O') {
            object_name_for(name_scratch, obj, p, seen);
            p += name_options_length(p);
        } else {
            object_name_for(name_scratch, obj, "i", seen);
        }
        put_name(out, name_scratch);
        return;
    }
    case 'b':
    case 'B':
        out.put_text(obj_ending[letter == 'b' ? obj_gender(c.obj1, c.obj1_seen) : obj_gender(c.obj2, c.obj2_seen)]);
        return;
    case 'f':
    case 'F':
        read_alternative(p, 4, letter == 'f' ? obj_gender(c.obj1, c.obj1_seen) : obj_gender(c.obj2, c.obj2_seen));
        return;
    case 't':
    case 'T':
        // Pushed rather than written, so "$" codes inside the text are expanded too. It takes no
        // arena space, hence the mark is the current top.
        read_text_instead(text_argument(c, letter), reader.arena_top);
        return;
    case 'l':
    case 'L': {
        // Read before the text is looked up, so that a missing text does not leave its case letter
        // in the message.
        const char case_letter = take_case_letter(p);
        // The result is written at once, so codes inside it are not expanded here, unlike those in
        // a $t or $z text.
        if (const char* text = text_argument(c, letter))
            out.put_text(bilingual_text(name_scratch, r, text, case_letter));
        return;
    }
    case 'z':
    case 'Z': {
        const char case_letter = take_case_letter(p);
        if (const char* text = text_argument(c, letter))
            read_declined(text, case_letter);
        return;
    }
    case 'D': {
        const char case_letter = take_case_letter(p);
        out.put_text(door_name_in_case(name_scratch, act_exit, case_letter));
        return;
    }
    default:
        // Reached when code_info() knows a letter that has no case above.
        log_bug("act_output: undefined tag $%c in \"%s\"", letter, reader.format);
        return;
    }
}

// Copies the format with its codes expanded into out.
void expand(TextWriter& out, const OutputContext& c, const char* format)
{
    // The reader is static and serves one recipient after another, so each expansion must start it
    // afresh.
    reader.depth = 0;
    reader.reads = 0;
    reader.overflow_logged = false;
    reader.arena_top = 0;
    reader.format = format;
    reader.frames[0] = {format, false, 0};
    while (!out.full) {
        // Fetched anew on each turn, since the code handled last may have pushed or popped a
        // frame.
        ReadFrame& frame = reader.frames[reader.depth];
        const char ch = *frame.p;
        // A bar ends an alternative but is plain text elsewhere. A $t text read inside an
        // alternative has its own frame, so its bars do not end the alternative below it.
        if (!ch || (frame.alternative && ch == '|')) {
            if (reader.depth == 0)
                break;
            reader.pop();
            continue;
        }
        if (ch != '$') {
            // Only the format's own characters pass over a pending capital; texts and alternatives
            // read in its place take it.
            if (reader.depth == 0)
                out.put_format_char(ch);
            else
                out.put(ch);
            ++frame.p;
            continue;
        }
        // A "$" that ends its text is plain text, doubled like any other.
        if (!frame.p[1]) {
            put_dollar(out);
            ++frame.p;
            continue;
        }
        const char letter = frame.p[1];
        if (code_info(letter).argument < 0) {
            log_bug("act_output: unknown code $%c in \"%s\"", letter, format);
            // The letter is left to be copied as plain text: "$q" is written as "$$q", which the
            // player sees as "$q".
            put_dollar(out);
            ++frame.p;
            continue;
        }
        // The position must be past the code before it is expanded, because a pushed text returns
        // to it when it ends.
        frame.p += 2;
        expand_code(out, c, letter, frame.p);
    }
    // A text cut after "{" would turn the closing code into visible text.
    if (out.full && out.code_letter_next)
        --out.length;
}

// Breaks lines that grow past the width at their last blank (or at the next
// blank when they have none). Colour codes take no width.
int wrap_lines(char* out, int capacity, const char* text)
{
    // `length` counts bytes in out, while `width` counts visible characters on the current line.
    int length = 0;
    int width = 0;
    // Index in out of the line's latest blank, or -1 when the line has none to break at.
    int last_blank = -1;
    int width_before_blank = 0;
    bool break_at_next_blank = false;
    for (const char* p = text; *p && length < capacity - 1;) {
        const char ch = *p;
        // A brace and its letter are copied as a pair, so that no break or cut falls between them.
        if (ch == '{' && p[1]) {
            if (length + 2 > capacity - 1)
                break;
            out[length++] = *p++;
            // "{{" shows as one brace, so it goes on to be counted as one character.
            const bool visible_brace = *p == '{';
            out[length++] = *p++;
            if (!visible_brace)
                continue;
        } else if (ch == '\n') {
            out[length++] = *p++;
            width = 0;
            last_blank = -1;
            break_at_next_blank = false;
            continue;
        } else if (ch == '\r') {
            out[length++] = *p++;
            continue;
        } else if (ch == ' ' && break_at_next_blank) {
            // With no room for the two bytes of a break, the blank is kept and the line stays
            // long.
            if (length + 2 > capacity - 1) {
                out[length++] = *p++;
                continue;
            }
            out[length++] = '\r';
            out[length++] = '\n';
            ++p;
            width = 0;
            last_blank = -1;
            break_at_next_blank = false;
            continue;
        } else {
            if (ch == ' ') {
                // Noted before the blank is copied and counted, so the width saved is that of the
                // text in front of it.
                last_blank = length;
                width_before_blank = width;
            }
            out[length++] = *p++;
        }
        ++width;
        // A line waiting for its next blank is already too long; it is broken when that blank is
        // read.
        if (width <= ACT_WRAP_WIDTH || break_at_next_blank)
            continue;
        if (last_blank < 0) {
            break_at_next_blank = true;
            continue;
        }
        if (length + 1 > capacity - 1)
            continue;
        // The break takes one byte more than the blank it replaces, so the tail moves up by one.
        // In "ab cd" the blank is at 2 and the length is 5: two bytes move from 3 to 4 and the
        // length becomes 6.
        memmove(out + last_blank + 2, out + last_blank + 1, size_t(length - last_blank - 1));
        out[last_blank] = '\r';
        out[last_blank + 1] = '\n';
        ++length;
        // What remains is the width of the moved tail: 5 - (2 + 1) = 2 for "cd". If the blank
        // itself crossed the limit, the tail is empty and the new width is 0.
        width -= width_before_blank + 1;
        last_blank = -1;
    }
    out[length] = '\0';
    return length;
}

// The first visible character upper case, past leading "# " marks and
// colour codes. A text that starts with a language section starts again in
// the section after it: each reader sees only his own.
void capitalise_start(char* text)
{
    char* p = text;
    // The letter of the first language section met, E or P; 0 while there is none.
    char section = 0;
    for (;;) {
        if (p[0] == '{' && p[1] && p[1] != '{') {
            if (!section && (p[1] == 'E' || p[1] == 'P'))
                section = p[1];
            p += 2;
        } else if (p[0] == '#' && p[1] == ' ') {
            p += 2;
        } else {
            break;
        }
    }
    // A visible brace comes first and has no upper case.
    if (p[0] == '{' && p[1] == '{')
        return;
    if (*p)
        *p = upper_char(*p);
    if (!section)
        return;
    // Looks for the code that closes the section, which is the opening one repeated.
    // "{Ewolf{E{Pволк{P" first becomes "{EWolf{E...", then the call at "{P" raises "в". Each call
    // starts further on, so the recursion ends with the text.
    for (; *p; ++p) {
        if (p[0] == '{' && p[1] == section) {
            if (p[2] == '{' && (p[3] == 'E' || p[3] == 'P'))
                capitalise_start(p + 2);
            return;
        }
    }
}

} // namespace

// Tells whether messages sent with TO_SAVEINBUF are kept for later instead of shown. Call it for
// players: pcdata is read without a test.
bool is_away(CHAR_DATA* ch)
{
    if (is_afk(ch) || !ch->desc)
        return true;
    const uint64_t config = ch->pcdata->config;
    if (config & CONFIG_CATCHTELL)
        return true;
    // From here on the player is connected and wants messages kept only while busy: with a text
    // still being paged, or with a fight action fewer than 10 units of current_time ago.
    if (!(config & CONFIG_SAVETELL))
        return false;
    return ch->desc->walk_text || current_time - ch->pcdata->last_fight_action < 10;
}

namespace {

bool sees_object(CHAR_DATA* viewer, OBJ_DATA* obj)
{
    if (!obj || !can_see_obj(viewer, obj))
        return false;
    // A carried object also needs a visible carrier; one without a carrier is judged by itself.
    CHAR_DATA* carrier = obj->top_carrier();
    return !carrier || can_see_char(viewer, carrier);
}

void output_for(CHAR_DATA* recipient, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj1, OBJ_DATA* obj2,
                const char* text1, const char* text2, const char* format, int flags)
{
    if (!recipient)
        return;
    if (!format) {
        log_bug("act_output: Zero format");
        return;
    }
    // Without a connection only the replay buffer can take it.
    if (!recipient->desc && !((flags & TO_SAVEINBUF) && recipient->pcdata && !recipient->is_npc()))
        return;
    // Returns before any expansion, so the blind recipient gets nothing at all, not even the line
    // end.
    if ((flags & TO_NOTBLIND) && (recipient->affected_by & AFF_BLIND))
        return;

    OutputContext c{recipient, actor, victim, obj1, obj2, text1, text2, flags, false, false, false, false};
    // TO_VISALWAYS flags count a present argument as seen without asking the visibility rules. A
    // missing argument stays unseen whatever the flags say.
    c.actor_seen = actor && ((flags & TO_VISALWAYS_C1) || can_see_char(recipient, actor));
    c.victim_seen = victim && ((flags & TO_VISALWAYS_C2) || can_see_char(recipient, victim));
    c.obj1_seen = obj1 && ((flags & TO_VISALWAYS_O1) || sees_object(recipient, obj1));
    c.obj2_seen = obj2 && ((flags & TO_VISALWAYS_O2) || sees_object(recipient, obj2));
    // The TO_VIS flags drop the whole message when the named argument is unseen; a TO_VISALWAYS
    // flag for the same argument satisfies them.
    if ((flags & TO_VIS_C1) && !c.actor_seen)
        return;
    if ((flags & TO_VIS_C2) && !c.victim_seen)
        return;
    if ((flags & TO_VIS_O1) && !c.obj1_seen)
        return;
    if ((flags & TO_VIS_O2) && !c.obj2_seen)
        return;
    if ((flags & TO_VIS_ANY) && !(c.actor_seen || c.victim_seen || c.obj1_seen || c.obj2_seen))
        return;

    // The tail ("{x\r\n"), a terminator and a preposition's "о" always fit.
    TextWriter out{expanded, ACT_EXPANDED_SIZE - 8};
    expand(out, c, format);
    // The tail is written for its own sake: a code letter or a capital still expected from the
    // message must not carry over into it.
    out.code_letter_next = false;
    out.capital_pending = false;
    // Opens the reserve: the capacity rises by 7 bytes, enough for the 4 of the tail after a grown
    // preposition, and the last byte of the array is left for the terminator.
    out.capacity = ACT_EXPANDED_SIZE - 1;
    out.full = false;
    out.put_text("{x");
    if (!(flags & TO_NOLINEFEED))
        out.put_text("\r\n");
    expanded[out.length] = '\0';

    char* text = expanded;
    int length = out.length;
    // A text never has more visible characters than bytes, so one this short cannot need a break.
    if ((flags & TO_FORMAT) && length > ACT_WRAP_WIDTH) {
        length = wrap_lines(wrapped, ACT_EXPANDED_SIZE, expanded);
        text = wrapped;
    }
    // Done in place and before the scrambling, which has to see the final letters.
    capitalise_start(text);
    if (flags & TO_ENCODE) {
        scramble_lookalikes(scrambled, text);
        text = scrambled;
    }

    if ((flags & TO_SAVEINBUF) && recipient->pcdata && !recipient->is_npc() && is_away(recipient)) {
        String& replay = recipient->pcdata->replay;
        // A message that would reach the limit is dropped whole; what was stored earlier stays.
        if (replay.length() + unsigned(length) < ACT_REPLAY_LIMIT)
            replay += text;
        // Stored or dropped, the message is not sent as well, even when the player is connected.
        return;
    }
    if (recipient->desc)
        write_to_char(text, recipient);
}

// ---------------------------------------------------------------------------
// Choosing and filtering recipients

bool passes_filter(CHAR_DATA* r, int role, CHAR_DATA* actor, CHAR_DATA* victim, int flags, int min_position)
{
    // `role` is the part this recipient plays in the message, and the flags must ask for that
    // part.
    if (r->position < min_position || !(flags & role))
        return false;
    // Mobiles have no settings to consult, so a connection decides and the player filters below
    // are skipped.
    if (r->is_npc() || !r->pcdata)
        return r->desc != nullptr;
    const uint64_t config = r->pcdata->config;
    if ((flags & TO_IMMSONLY) && trust_level(r) < LEVEL_IMMORTAL)
        return false;
    // The null message matters: is_blacklisted_by() then sends nothing, so it does not call act()
    // while the formatter is held.
    if ((flags & TO_CHECKTWIT) && !(config & CONFIG_IGNORETWIT) && is_blacklisted_by(actor, r, nullptr))
        return false;
    if ((flags & TO_ADDHELP) && !(config & CONFIG_ADDHELP))
        return false;
    if ((flags & TO_FIGHTSPAM) && !(config & CONFIG_FIGHTSPAM))
        return false;
    // Those who take part in the event get it in spite of this setting; the two settings below
    // hold for them as well.
    if ((flags & TO_OTHERSPAM) && !(config & CONFIG_OTHERSPAM) && r != actor && r != victim)
        return false;
    if ((flags & TO_SKILLSPAM) && !(config & CONFIG_SKILLSPAM))
        return false;
    if ((flags & TO_SPELLSPAM) && !(config & CONFIG_SPELLSPAM))
        return false;
    return true;
}

ROOM_INDEX_DATA* object_room(OBJ_DATA* obj)
{
    // An object inside containers is where the outermost one lies; if that is not in a room, the
    // carrier's room counts. Null when there is neither.
    OBJ_DATA* outer = obj->outermost();
    if (outer && outer->in_room)
        return outer->in_room;
    CHAR_DATA* carrier = obj->top_carrier();
    return carrier ? carrier->in_room : nullptr;
}

// The victim reads the message as if it stood where it happens.
class VictimPlacement {
public:
    VictimPlacement(CHAR_DATA* victim, ROOM_INDEX_DATA* room) : victim_(victim)
    {
        // in_room is changed directly, without touching the rooms' lists of people, so this must
        // last no longer than the delivery. The destructor puts it back on every return path.
        if (victim_ && victim_->in_room != room) {
            saved_ = victim_->in_room;
            victim_->in_room = room;
            moved_ = true;
        }
    }
    ~VictimPlacement()
    {
        if (moved_)
            victim_->in_room = saved_;
    }
    VictimPlacement(const VictimPlacement&) = delete;
    VictimPlacement& operator=(const VictimPlacement&) = delete;

private:
    CHAR_DATA* victim_;
    ROOM_INDEX_DATA* saved_ = nullptr;
    // Kept separately because the saved room may itself be null.
    bool moved_ = false;
};

int show_recipients(const char* text, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj1, OBJ_DATA* obj2,
                    const char* text1, const char* text2, int flags, int min_position, ActBuilder builder,
                    void* context)
{
    if (output_locked_now())
        return 0;
    ROOM_INDEX_DATA* room = nullptr;
    // When the low four flag bits ask for the victim alone, the message happens where the victim
    // is. Otherwise the first room found counts, in the order actor, first object, victim, second
    // object.
    if ((flags & 0xF) == TO_VICT && victim)
        room = victim->in_room;
    if (!room && actor)
        room = actor->in_room;
    if (!room && obj1)
        room = object_room(obj1);
    if (!room && victim)
        room = victim->in_room;
    if (!room && obj2)
        room = object_room(obj2);
    if (!room) {
        log_bug("show: Can not found act room");
        return 0;
    }
    if (!text) {
        log_bug("show: Zero format");
        return 0;
    }
    // Also true when both are null, so a message without either passes TO_EQUAL and is dropped by
    // TO_NOTEQUAL.
    const bool same = actor == victim;
    if ((flags & TO_EQUAL) && !same)
        return 0;
    if ((flags & TO_NOTEQUAL) && same)
        return 0;

    VictimPlacement placement(victim, room);
    auto deliver = [&](CHAR_DATA* r, int role) {
        if (!passes_filter(r, role, actor, victim, flags, min_position))
            return;
        // A null from the builder selects the common text. A builder's own text is not typed
        // again, so its codes must fit the types the common text gave the arguments.
        const char* format = builder ? builder(r, context) : nullptr;
        output_for(r, actor, victim, obj1, obj2, text1, text2, format ? format : text, flags);
    };
    if (flags & TO_OTHERS) {
        CHAR_DATA* next;
        for (CHAR_DATA* r = room->people; r; r = next) {
            // Read before delivery, so the walk does not depend on the link of a character that
            // has just been served.
            next = r->next_in_room;
            if (r != actor && r != victim)
                deliver(r, TO_OTHERS);
        }
    }
    // An actor who is also the victim gets one message, as TO_SELF, and the TO_VICT step is
    // skipped.
    if (actor)
        deliver(actor, same ? TO_SELF : TO_CHAR);
    if (victim && !same)
        deliver(victim, TO_VICT);
    return 0;
}

// ---------------------------------------------------------------------------
// Typing

struct TypedArguments {
    // An argument ends up in at most one of its typed fields; the others stay null, which the
    // codes treat as missing.
    CHAR_DATA* victim = nullptr;
    OBJ_DATA* obj1 = nullptr;
    OBJ_DATA* obj2 = nullptr;
    const char* text1 = nullptr;
    const char* text2 = nullptr;
    EXIT_DATA* exit = nullptr;
};

// The letter of the next "$" code at or after p, with p left on the letter;
// 0 when no code is left.
char next_code_letter(const char*& p)
{
    while (*p && *p != '$')
        ++p;
    // A "$" at the very end is no code, which agrees with expand() showing it as plain text.
    if (!*p || !p[1])
        return 0;
    // The caller steps over the letter before it calls again, so in "$$n" the second "$" is the
    // letter found and "n" is plain text.
    return *++p;
}

// Types the arguments by the codes of text; false (logged) when the codes
// are unknown or disagree.
bool type_arguments(const char* text, const void* first, const void* second, int flags, TypedArguments& typed)
{
    ArgKind kinds[3] = {KIND_NONE, KIND_NONE, KIND_NONE};
    for (const char* p = text; const char letter = next_code_letter(p); ++p) {
        const CodeInfo info = code_info(letter);
        // Stricter than expand(), which shows an unknown code as text: here the pointers cannot be
        // typed reliably, so nobody gets the message.
        if (info.argument < 0) {
            log_bug("actf: unknown code $%c", letter);
            return false;
        }
        if (info.argument > 2)
            continue;
        ArgKind& kind = kinds[info.argument];
        // Repeating a kind is fine, as in "$N" with "$G"; "$N" with "$P" would read one pointer as
        // two types.
        if (kind != KIND_NONE && kind != info.kind) {
            log_bug("actf: types conflict for argument %d", info.argument);
            return false;
        }
        kind = info.kind;
    }

    if (kinds[1] == KIND_OBJ)
        typed.obj1 = static_cast<OBJ_DATA*>(const_cast<void*>(first));
    else if (kinds[1] == KIND_TEXT)
        typed.text1 = static_cast<const char*>(first);

    // The pointers carry no type of their own. The codes decide the cast, so the caller must pass
    // what its format names.
    void* const other = const_cast<void*>(second);
    switch (kinds[2]) {
    case KIND_CHAR:
        typed.victim = static_cast<CHAR_DATA*>(other);
        break;
    case KIND_OBJ:
        typed.obj2 = static_cast<OBJ_DATA*>(other);
        break;
    case KIND_TEXT:
        typed.text2 = static_cast<const char*>(second);
        break;
    case KIND_EXIT:
        typed.exit = static_cast<EXIT_DATA*>(other);
        break;
    // Holds when exactly one of the two roles is asked for; the second argument must then be a
    // character or null. With both or neither it is left unused.
    case KIND_NONE:
        // A message to the victim or to the room alone names its victim
        // even when the text does not.
        if (((flags & TO_OTHERS) != 0) != ((flags & TO_VICT) != 0))
            typed.victim = static_cast<CHAR_DATA*>(other);
        break;
    }
    return true;
}

class ExitScope {
public:
    // The exit is cleared, not restored, at the end. That suffices because the callers already
    // hold the FormatterScope, so these scopes do not nest.
    explicit ExitScope(EXIT_DATA* exit) { act_exit = exit; }
    ~ExitScope() { act_exit = nullptr; }
    ExitScope(const ExitScope&) = delete;
    ExitScope& operator=(const ExitScope&) = delete;
};

int act_with_arguments(CHAR_DATA* actor, const void* first, const void* second, int flags, int min_position,
                       ActBuilder builder, void* context, const char* format, va_list args)
{
    if (output_locked_now())
        return 0;
    if (!format) {
        log_bug("actf: Zero format");
        return 0;
    }
    FormatterScope scope(format);
    if (!scope.entered())
        return 0;
    // The printf part comes first, so "$" codes inside a "%s" argument count as codes of the
    // message. A result too long for the buffer is cut.
    vsnprintf(typed_text, sizeof typed_text, format, args);
    TypedArguments typed;
    if (!type_arguments(typed_text, first, second, flags, typed))
        return 0;
    ExitScope exit_scope(typed.exit);
    return show_recipients(typed_text, actor, typed.victim, typed.obj1, typed.obj2, typed.text1, typed.text2, flags,
                           min_position, builder, context);
}

// ---------------------------------------------------------------------------
// Script checks

constexpr int SCRIPT_STRING = 2;
// These values are also the positions of the names in script_type_name().
constexpr int SCRIPT_CHAR = 3;
constexpr int SCRIPT_OBJ = 4;

const char* script_type_name(int type)
{
    static const char* const names[] = {"UNDEF", "INT", "STRING", "CHAR", "OBJ", "ROOM", "AREA", "TIME", "VOID"};
    return type >= 0 && type < int(sizeof names / sizeof names[0]) ? names[type] : "BUG!";
}

// What a code asks for, used to word the log line. A declinable text is an ordinary string to
// scripts and differs in the wording alone.
enum Need { NEED_CHAR, NEED_OBJ, NEED_STRING, NEED_DECLINABLE };

// Logs the refusal of one code; returns false.
bool refuse(char letter, int argument, Need need, int passed)
{
    const char* name = script_type_name(passed);
    // Arguments are counted from 1 here, as scripts count them: 1 is the actor, so callers pass
    // code_info's number plus one.
    if (argument == 1) {
        log_bug("act(): $%c requires CHAR argument 1, passed %s", letter, name);
        return false;
    }
    if (argument == 2) {
        switch (need) {
        case NEED_OBJ:
            log_bug("act(): $%c requires OBJ argument 2, passed %s", letter, name);
            break;
        case NEED_STRING:
            log_bug("act(): $%c requires STRING argument 2, passed %s", letter, name);
            break;
        default:
            log_bug("act(): $%c requires PADEGI_STRING argument 2, passed %s", letter, name);
            break;
        }
        return false;
    }
    switch (need) {
    case NEED_CHAR:
        log_bug("act(): $%c requires CHAR argument 3, passed %s", letter, name);
        break;
    case NEED_OBJ:
        log_bug("act(): $%c requires OBJ argument 3, passed %s", letter, name);
        break;
    case NEED_STRING:
        log_bug("act(): $%c requires STRING argument 3, passed %s", letter, name);
        break;
    case NEED_DECLINABLE:
        log_bug("act(): $%c requires PADEGI_STRING argument 3, passed %s", letter, name);
        break;
    }
    // The result is constant so that the check can log and fail in one return statement.
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Entry points

int act(CHAR_DATA* actor, const void* first, const void* second, int flags, int min_position, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    act_with_arguments(actor, first, second, flags, min_position, nullptr, nullptr, format, args);
    va_end(args);
    return 0;
}

// Like act(), but the builder may supply a text for each recipient. The format still matters: it
// types the arguments and serves where the builder returns null.
int act_per_recipient(CHAR_DATA* actor, const void* first, const void* second, int flags, int min_position,
                      ActBuilder builder, void* context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    act_with_arguments(actor, first, second, flags, min_position, builder, context, format, args);
    va_end(args);
    return 0;
}

// For arguments that already have their types: the text goes through neither printf nor
// type_arguments(), so a "%" in it is plain.
int show(const char* text, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj1, OBJ_DATA* obj2, const char* text1,
         const char* text2, int flags, int min_position, ActBuilder builder, void* context)
{
    if (output_locked_now())
        return 0;
    FormatterScope scope(text);
    if (!scope.entered())
        return 0;
    return show_recipients(text, actor, victim, obj1, obj2, text1, text2, flags, min_position, builder, context);
}

// Writes to one given recipient. Role, position and the player's settings are not consulted and
// nobody is placed in another room; the visibility flags still apply.
void act_output(CHAR_DATA* recipient, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj1, OBJ_DATA* obj2,
                const char* text1, const char* text2, const char* format, int flags)
{
    if (output_locked_now())
        return;
    FormatterScope scope(format);
    if (!scope.entered())
        return;
    output_for(recipient, actor, victim, obj1, obj2, text1, text2, format, flags);
}

void act_prefixed(CHAR_DATA* actor, const void* first, const void* second, int flags, const char* text)
{
    if (!text || !*text || output_locked_now())
        return;
    FormatterScope scope(text);
    if (!scope.entered())
        return;
    // Both parts go to the same recipients, so the text types them once.
    snprintf(typed_text, sizeof typed_text, "%s", text);
    TypedArguments typed;
    if (!type_arguments(typed_text, first, second, flags, typed))
        return;
    ExitScope exit_scope(typed.exit);
    // The mark goes to all recipients without a line end, then the text follows on the same line.
    // Being separate messages, each is filtered and capitalised by itself.
    show_recipients("# ", actor, typed.victim, typed.obj1, typed.obj2, typed.text1, typed.text2,
                    flags | TO_NOLINEFEED, POS_RESTING, nullptr, nullptr);
    show_recipients(typed_text, actor, typed.victim, typed.obj1, typed.obj2, typed.text1, typed.text2, flags,
                    POS_RESTING, nullptr, nullptr);
}

bool check_act_arguments(int type1, int type2, int type3, const char* format)
{
    // No format means no codes that could disagree with the types.
    if (!format)
        return true;
    for (const char* p = format; const char letter = next_code_letter(p); ++p) {
        const CodeInfo info = code_info(letter);
        // Scripts hold no exits.
        if (info.argument < 0 || info.kind == KIND_EXIT) {
            log_bug("act(): use bad symbol $%c", letter);
            return false;
        }
        if (info.argument > 2)
            continue;
        // The actor's codes are tested against the first script type; the other two types follow
        // the same shift by one.
        if (info.argument == 0) {
            if (type1 != SCRIPT_CHAR)
                return refuse(letter, 1, NEED_CHAR, type1);
            continue;
        }
        const int passed = info.argument == 1 ? type2 : type3;
        Need need = NEED_CHAR;
        int wanted = SCRIPT_CHAR;
        if (info.kind == KIND_OBJ) {
            need = NEED_OBJ;
            wanted = SCRIPT_OBJ;
        } else if (info.kind == KIND_TEXT) {
            // Changes the log wording only: both sorts of text need a script string.
            const bool declinable = letter == 'l' || letter == 'L' || letter == 'z' || letter == 'Z';
            need = declinable ? NEED_DECLINABLE : NEED_STRING;
            wanted = SCRIPT_STRING;
        }
        // Each code is held against the one type passed, so conflicting codes need no test of
        // their own: with "$N" and "$P" one of them fails.
        if (passed != wanted)
            return refuse(letter, info.argument + 1, need, passed);
    }
    return true;
}

// Tells whether b's blacklist names a. A missing character, a mobile on either side or an empty
// list counts as not listed.
bool is_blacklisted_by(CHAR_DATA* a, CHAR_DATA* b, const char* message)
{
    if (!a || !b || a->is_npc() || b->is_npc() || !b->pcdata)
        return false;
    // Characters above LEVEL_HERO cannot be shut out by a list.
    if (a->level > LEVEL_HERO)
        return false;
    const char* list = b->pcdata->blacklist;
    if (!list || !*list)
        return false;
    // The name is tried first, then the nominative of the short description, so an entry in either
    // form matches.
    bool listed = a->name && *a->name && exact_word_in_list(a->name, list);
    if (!listed && a->short_descr) {
        char russian[GRAM_TEXT_SIZE];
        gram_string(russian, a->short_descr, 'i');
        listed = *russian && exact_word_in_list(russian, list);
    }
    // The message goes to a, the one who is listed; b is passed so that codes such as $N can name
    // him. The "%s" keeps a "%" in the message from being read as a printf code.
    if (listed && message)
        act(a, nullptr, b, TO_VISALWAYS_ALL | TO_CHAR | TO_SELF, POS_DEAD, "%s", message);
    return listed;
}
