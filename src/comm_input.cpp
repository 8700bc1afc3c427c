// The input path: bytes from the client are gathered in the
// connection's input buffer; once per pass at most one command line is cut
// out of it, converted to cp1251, or the next step of a walk is produced.
#include "comm.h"

#include "character.h"
#include "stats.h"
#include "codepage.h"
#include "forms.h"
#include "mem.h"
#include "memory/clsmanager.h"
#include "platform/sockets.h"
#include "util.h"
#include "wiznet.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Repeats of one line that are still fine; one more is spam.
constexpr int SPAM_REPEATS = 24;
constexpr int SPAM_WAIT = 24;
// Characters a line may produce before it is cut.
constexpr int LINE_LIMIT = DESCRIPTOR_DATA::COMMAND_SIZE - 2;

const char* host_of(const DESCRIPTOR_DATA* d)
{
    return d->host ? d->host : "(unknown)";
}

unsigned char byte_at(const char* p)
{
    return static_cast<unsigned char>(*p);
}


// ---------------------------------------------------------------------------
// Telnet commands

// Where a connection's bytes stand in a telnet command (telnet_state).
enum : uint8_t {
    TELNET_TEXT,
    TELNET_HELD,       // a 255 ended the last read; it stays last in the input
    TELNET_OPTION,     // the option byte after WILL, WONT, DO or DONT comes next
    TELNET_SUB,        // inside a subnegotiation
    TELNET_SUB_IAC,    // a 255 inside a subnegotiation
};

constexpr unsigned char IAC = 255;
constexpr unsigned char SE = 240; // the lowest command byte
constexpr unsigned char SB = 250;
constexpr unsigned char WILL = 251; // WILL, WONT, DO, DONT: 251 to 254

// Removes the client's telnet commands and NUL bytes from the received bytes
// in input[from, end), in place; returns the new end. A command's byte
// never reaches a code page, where it would read as a letter. "255 255" stays
// as it came, and so does a 255 before a byte that is no command: the code
// page reads them as it always has. A 255 that ends the bytes is kept last
// until the next read tells what it starts.
size_t strip_telnet(DESCRIPTOR_DATA* d, size_t from, size_t end)
{
    char* in = d->input;
    size_t out = from;
    uint8_t state = d->telnet_state;
    // Where я comes as a bare 255, only the commands whose byte no Russian
    // word puts after я (ъ ы ь э ю: SB, WILL, WONT, DO, DONT) are telnet.
    const CodePage* page = connection_codepage(d);
    const unsigned char lowest_command = page && (page->flags & CP_INPUT_BARE_255) ? SB : SE;
    for (size_t i = from; i < end; ++i) {
        const unsigned char c = byte_at(in + i);
        switch (state) {
        case TELNET_OPTION:
            state = TELNET_TEXT;
            break;
        case TELNET_SUB:
            if (c == IAC)
                state = TELNET_SUB_IAC;
            break;
        case TELNET_SUB_IAC:
            state = c == SE ? TELNET_TEXT : TELNET_SUB;
            break;
        default:
            if (c != IAC) {
                if (c)
                    in[out++] = char(c);
                state = TELNET_TEXT;
                break;
            }
            if (i + 1 == end) {
                in[out++] = char(c);
                state = TELNET_HELD;
                break;
            }
            state = TELNET_TEXT;
            const unsigned char next = byte_at(in + i + 1);
            if (next == IAC) {
                in[out++] = char(IAC);
                in[out++] = char(IAC);
                ++i;
            } else if (next < lowest_command) {
                in[out++] = char(c);
            } else {
                ++i;
                if (next == SB)
                    state = TELNET_SUB;
                else if (next >= WILL)
                    state = TELNET_OPTION;
            }
        }
    }
    d->telnet_state = state;
    return out;
}

// Where the next received bytes are read from: a 255 held from the last read
// is read again with them. It is gone when the long-line rule cut the input.
size_t telnet_restart(DESCRIPTOR_DATA* d, size_t length)
{
    if (d->telnet_state != TELNET_HELD)
        return length;
    d->telnet_state = TELNET_TEXT;
    if (length > 0 && byte_at(d->input + length - 1) == IAC)
        return length - 1;
    return length;
}

// ---------------------------------------------------------------------------
// The stop word

// True when the client bytes from p read, through the code page, as word
// followed by a byte below 32 before end; *after gets that byte's position.
bool reads_as_stop_word(Converter convert, const char* p, const char* end, const char* word, const char** after)
{
    const size_t length = strlen(word);
    size_t matched = 0;
    while (matched < length) {
        if (p >= end || byte_at(p) < 32)
            return false;
        char out[MAX_CONVERTED_BYTES];
        int consumed = 0, produced = 0;
        convert(p, int(end - p), out, &consumed, &produced);
        if (consumed < 1 || matched + size_t(produced) > length || memcmp(out, word + matched, size_t(produced)))
            return false;
        matched += size_t(produced);
        p += consumed;
    }
    if (p >= end || byte_at(p) >= 32)
        return false;
    *after = p;
    return true;
}

// The first count bytes of the input go; nothing of them stays behind the
// new end, since a line may have been a password.
void forget_consumed(DESCRIPTOR_DATA* d, size_t count)
{
    const size_t rest = strlen(d->input + count);
    memmove(d->input, d->input + count, rest + 1);
    memset(d->input + rest + 1, 0, sizeof d->input - rest - 1);
}

// Looks at the line starts within input[from, length) from the last one
// back; on a stop word the queued command, walk and input before it go.
void check_stop_word(DESCRIPTOR_DATA* d, size_t from, size_t length)
{
    static const char* const stop_words[] = {"stop", "STOP", "стоп", "СТОП"};
    const CodePage* page = connection_codepage(d);
    Converter convert = page ? page->input : convert_unchanged;
    const char* end = d->input + length;
    for (size_t i = length; i-- > from;) {
        if (i > 0 && byte_at(d->input + i - 1) >= 32)
            continue;
        for (const char* word : stop_words) {
            const char* after = nullptr;
            if (!reads_as_stop_word(convert, d->input + i, end, word, &after))
                continue;
            memset(d->command, 0, sizeof d->command);
            drop_walk_path(d);
            d->keep_line = false;
            // Everything up to and including the byte after the word goes.
            size_t cut = size_t(after - d->input) + 1;
            forget_consumed(d, cut);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Walks

struct WalkDirection {
    const char* letter; // one cp1251 byte
    const char* command;
};

const WalkDirection walk_directions[] = {
    {"n", "north"}, {"e", "east"},   {"s", "south"},  {"w", "west"},  {"u", "up"},    {"d", "down"},
    {"с", "север"}, {"ю", "юг"},     {"в", "восток"}, {"з", "запад"}, {"х", "вверх"}, {"н", "вниз"},
};

const char* direction_command(char c)
{
    if (!c)
        return nullptr;
    for (const WalkDirection& direction : walk_directions)
        if (c == direction.letter[0])
            return direction.command;
    return nullptr;
}

bool is_open_letter(char c)
{
    return c == 'o' || c == "о"[0];
}

bool is_unlock_letter(char c)
{
    return c == 'l' || c == "к"[0];
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The command of the step whose letter is at p; *letters gets how many
// letters the step covers (open and unlock take their direction along).
std::string step_command(const char* p, int* letters)
{
    if (const char* command = direction_command(*p)) {
        *letters = 1;
        return command;
    }
    if (is_open_letter(*p) || is_unlock_letter(*p)) {
        if (const char* direction = direction_command(p[1])) {
            *letters = 2;
            return std::string(is_open_letter(*p) ? "open " : "unlock ") + direction;
        }
    }
    // Any other letter gives an empty command.
    *letters = *p ? 1 : 0;
    return std::string();
}

void set_command(DESCRIPTOR_DATA* d, const std::string& command)
{
    size_t n = std::min(command.size(), size_t(DESCRIPTOR_DATA::COMMAND_SIZE - 1));
    memcpy(d->command, command.data(), n);
    d->command[n] = '\0';
}

// Decreases a decimal count that is not all zeros, in place: "10" -> "09".
void decrease_count(char* first, char* end)
{
    for (char* p = end; p-- > first;) {
        if (*p != '0') {
            --*p;
            return;
        }
        *p = '9';
    }
}

// Produces the next step of the pending walk into the command field: true
// when the pass is done, false when the walk has ended (it is then dropped).
bool next_walk_step(DESCRIPTOR_DATA* d)
{
    for (;;) {
        char* p = d->walk_point;
        if (!p || !*p) {
            drop_walk_path(d);
            return false;
        }
        if (is_digit(*p)) {
            char* letter = p;
            bool zero = true;
            for (; is_digit(*letter); ++letter)
                zero = zero && *letter == '0';
            if (*letter == 'o') {
                // A count before 'o' is ignored.
                d->walk_point = letter;
                continue;
            }
            if (zero) {
                // Skipped together with its letter.
                d->walk_point = *letter ? letter + 1 : letter;
                continue;
            }
            int letters = 0;
            set_command(d, step_command(letter, &letters));
            decrease_count(p, letter);
            return true;
        }
        int letters = 0;
        set_command(d, step_command(p, &letters));
        d->walk_point = p + letters;
        return true;
    }
}

// ---------------------------------------------------------------------------
// Repeats

void report_spam(DESCRIPTOR_DATA* d, const char* line)
{
    CHAR_DATA* ch = d->character;
    log("%s input spamming!", host_of(d));
    bool form_view = form_view_swap(false);
    wiznet_broadcast("{RSpamer detected: {W$N {w!{x", ch, nullptr, WIZ_SPAM, 0, trust_level(ch));
    wiznet_text(line, ch, WIZ_SPAM, 0, trust_level(ch));
    form_view_set(form_view);
    d->repeat_count = 0;
    if (ch->wait < SPAM_WAIT + 1)
        ch->wait = SPAM_WAIT;
}

void count_repeats(DESCRIPTOR_DATA* d)
{
    const bool bang = strcmp(d->command, "!") == 0;
    if (strlen(d->command) > 1 || d->command[0] == '!') {
        if (!bang && strcmp(d->command, d->last_command) != 0)
            d->repeat_count = 0;
        else if (++d->repeat_count > SPAM_REPEATS && d->character && !d->nanny)
            report_spam(d, bang ? d->last_command : d->command);
    }
    if (d->nanny)
        d->last_command[0] = '\0'; // a login line may be a password: never repeated by "!"
    else if (bang)
        strcpy(d->command, d->last_command);
    else
        strcpy(d->last_command, d->command);
}

} // namespace

// ---------------------------------------------------------------------------

bool Read_from_descriptor(DESCRIPTOR_DATA* d, bool readable)
{
    if (d->command[0] && !d->keep_line)
        return true;

    const size_t start = strlen(d->input);
    size_t length = start;
    size_t received_total = 0;
    for (;;) {
        if (length > size_t(DESCRIPTOR_DATA::INPUT_USED - 1)) {
            log("%s input overflow!", host_of(d));
            send_to_socket(d, "\r\n*** AX Tbl CnAMEP !!! ***\r\n");
            return false;
        }
        // Dropped bytes do not fill the buffer: a client that never stops
        // sending them is read a buffer's worth a pass, not for ever.
        if (received_total >= size_t(DESCRIPTOR_DATA::INPUT_USED))
            break;
        const size_t room = size_t(DESCRIPTOR_DATA::INPUT_USED) - length;

        if (!readable) {
            // Server text never completes a client's telnet command.
            if (d->telnet_state == TELNET_HELD && telnet_restart(d, length) < length)
                d->input[--length] = '\0';
            size_t n = strnlen(d->injected_input, room);
            memcpy(d->input + length, d->injected_input, n);
            length += n;
            d->input[length] = '\0';
            memmove(d->injected_input, d->injected_input + n, strlen(d->injected_input + n) + 1);
            break;
        }

        long received = sockets().receive(d->socket, d->input + length, room);
        if (received == 0)
            return false;
        if (received < 0) {
            if (would_block(errno))
                break;
            perror("Read_from_descriptor");
            return false;
        }
        // The buffer is a NUL-terminated text: NUL bytes from the client
        // (dropped later like every control byte) would hide what follows.
        length = strip_telnet(d, telnet_restart(d, length), length + size_t(received));
        d->input[length] = '\0';
        received_total += size_t(received);
    }

    const bool mortal = !d->character || trust_level(d->character) < LEVEL_IMMORTAL;
    for (char* p = d->input; *p; ++p) {
        if (*p == '~')
            *p = '-';
        else if (*p == '$' && mortal)
            *p = 'S';
    }

    check_stop_word(d, start, length);
    return true;
}

void read_from_buffer(DESCRIPTOR_DATA* d)
{
    if (d->command[0])
        return;

    const CodePage* page = connection_codepage(d);
    if (!page) {
        log_bug("read_from_buffer: NULL codepage!");
        return;
    }

    if (d->walk_text && (!d->character || d->character->position != POS_STANDING))
        drop_walk_path(d);
    if (d->walk_text && next_walk_step(d))
        return;

    char* input = d->input;
    const size_t line_end = strcspn(input, "\n\r");
    if (!input[line_end])
        return; // no complete line yet

    char* command = d->command;
    int k = 0;
    for (size_t i = 0; i < line_end;) {
        if (k >= LINE_LIMIT) {
            send_to_socket(d, "Line too long.\r\n");
            // The rest of the line is skipped and the input cut after it.
            input[line_end] = '\n';
            input[line_end + 1] = '\0';
            break;
        }
        unsigned char c = byte_at(input + i);
        // DEL is the erase key of many terminals, as backspace is of others.
        if (c == 8 || c == 127) {
            if (k > 0)
                --k;
            ++i;
            continue;
        }
        if (c < 32) {
            ++i;
            continue;
        }
        // Under flag 4 a pair 255 255 counts once: the second is converted.
        if ((page->flags & CP_INPUT_255_ONCE) && c == 255 && i + 1 < line_end && byte_at(input + i + 1) == 255)
            ++i;
        char out[MAX_CONVERTED_BYTES];
        int consumed = 0, produced = 0;
        page->input(input + i, int(line_end - i), out, &consumed, &produced);
        for (int j = 0; j < produced && k < DESCRIPTOR_DATA::COMMAND_SIZE - 1; ++j)
            command[k++] = out[j];
        i += size_t(consumed > 0 ? consumed : 1);
    }
    command[k] = '\0';
    if (k == 0)
        strcpy(command, " ");

    count_repeats(d);

    size_t consumed = strcspn(input, "\n\r");
    while (input[consumed] == '\n' || input[consumed] == '\r')
        ++consumed;
    forget_consumed(d, consumed);
}

