// The immortals' notice channels: who receives a notice, and the command
// that chooses the channels.
#include "wiznet.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "act.h"
#include "arguments.h"
#include "comm.h"
#include "forms.h"
#include "handlers.h"
#include "keywords.h"
#include "lookup.h"
#include "mem.h"
#include "stats.h"

namespace {

constexpr int LEVEL_IMMORTAL_LOWEST = 102;
constexpr size_t PRINTF_BUFFER_SIZE = 4608;

// Every test has to pass: a player other than the one concerned, with enough trust, the main
// switch on, a wanted channel and no excluded one.
bool listens(CHAR_DATA* recipient, CHAR_DATA* concerned, int64_t channels, int64_t excluded, int min_level)
{
    if (!recipient || recipient->is_npc() || !recipient->pcdata || recipient == concerned)
        return false;
    const int trust = trust_level(recipient);
    // A low min_level doesn't open the channels to mortals: with min_level 50 a trust of 101 still
    // fails, and with 105 a trust of 103 does.
    if (trust < LEVEL_IMMORTAL_LOWEST || trust < min_level)
        return false;
    const uint64_t word = recipient->pcdata->wiznet;
    if (!(word & uint64_t(WIZ_ON)))
        return false;
    // One shared bit is enough. With no channels named, the notice goes to everyone who has passed
    // so far.
    if (channels && !(word & uint64_t(channels)))
        return false;
    return !(excluded && (word & uint64_t(excluded)));
}

// own_body: the player's own character receives, even in a borrowed body
// (the text then goes to the body he wears).
void send(const char* format, CHAR_DATA* concerned, const void* arg, int64_t channels, int64_t excluded,
          int min_level, bool own_body)
{
    FormViewScope view(false);
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        if (d->nanny || !d->character)
            continue;
        // An immortal in a creature's body is judged by that body when own_body is false, and
        // listens turns it down as a non-player. When it is true, his own trust and channels
        // decide.
        CHAR_DATA* recipient = own_body ? d->original() : d->character;
        if (!listens(recipient, concerned, channels, excluded, min_level))
            continue;
        CHAR_DATA* reader = d->character;
        if (recipient->pcdata->wiznet & uint64_t(WIZ_PREFIX))
            write_to_char("--> ", reader);
        // The notice is passed as an argument to "%s", so percent signs in it aren't read as
        // conversions again. Its '$' codes still work.
        act(reader, arg, concerned, TO_CHAR, 0, "%s", format);
    }
}

// One printf conversion of the format from p ('%' at p); its text is
// appended to out and p left after it. Text arguments get their '$'
// doubled.
void convert(std::string& out, const char*& p, va_list* args)
{
    const char* start = p++;
    while (*p && strchr("-+ #0'", *p))
        ++p;
    std::string directive(start, p);
    // Two slots are enough, since width() runs at most twice, for the width and the precision, and
    // takes at most one star each time.
    int star_values[2];
    int stars = 0;
    auto width = [&]() {
        if (*p == '*') {
            star_values[stars++] = va_arg(*args, int);
            directive += *p++;
        }
        while (*p >= '0' && *p <= '9')
            directive += *p++;
    };
    width();
    if (*p == '.') {
        directive += *p++;
        width();
    }
    std::string length;
    while (*p && strchr("hlLqjzt", *p))
        length += *p++;
    const char conversion = *p;
    // The format broke off in mid-conversion. Nothing is added, and p rests on the final zero,
    // which ends the caller's loop.
    if (!conversion)
        return;
    ++p;
    directive += length;
    directive += conversion;
    char piece[PRINTF_BUFFER_SIZE];
    // Star values go before the value itself, as printf expects them. "%*d" with 5 and 42 passes
    // 5, then 42, and gives "   42". A longer piece is cut to the buffer.
    auto put = [&](auto value) {
        if (stars == 2)
            snprintf(piece, sizeof piece, directive.c_str(), star_values[0], star_values[1], value);
        else if (stars == 1)
            snprintf(piece, sizeof piece, directive.c_str(), star_values[0], value);
        else
            snprintf(piece, sizeof piece, directive.c_str(), value);
        out += piece;
    };
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    // Each branch must take exactly the type the caller passed; a wrong size would spoil this
    // value and the arguments after it.
    switch (conversion) {
    case '%':
        out += '%';
        break;
    case 's': {
        // Width and precision count the characters as typed.
        const char* text = va_arg(*args, const char*);
        // Only the text added from here on gets its '$' doubled, and only after padding. "%5s"
        // with "$5" is padded to "   $5" and then becomes "   $$5", which act shows at the
        // intended width.
        const size_t before = out.size();
        put(text ? text : "(null)");
        out.replace(before, std::string::npos, literal_dollars(out.c_str() + before));
        break;
    }
    // A char passed through an ellipsis arrives as an int. The same goes for "h" and "hh" below,
    // which take the plain int branch.
    case 'c':
        put(va_arg(*args, int));
        break;
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        if (length == "ll" || length == "q" || length == "j")
            put(va_arg(*args, long long));
        else if (length == "l" || length == "z" || length == "t")
            put(va_arg(*args, long));
        else
            put(va_arg(*args, int));
        break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        // A float arrives as a double, so only "L" asks for another type.
        if (length == "L")
            put(va_arg(*args, long double));
        else
            put(va_arg(*args, double));
        break;
    case 'p':
        put(va_arg(*args, void*));
        break;
    // An unknown conversion is shown as typed and takes no value, so the next conversion reads the
    // argument that stood here.
    default:
        out += directive;
        break;
    }
#pragma GCC diagnostic pop
}

std::string format_notice(const char* format, va_list args)
{
    // The copy is walked and ended here, while the caller still ends its own list. convert gets a
    // pointer to it, so each call goes on from where the last one stopped.
    va_list walk;
    va_copy(walk, args);
    std::string out;
    for (const char* p = format; *p;) {
        if (*p == '%') {
            convert(out, p, &walk);
            continue;
        }
        out += *p++;
    }
    va_end(walk);
    // Longer notices are cut to 4607 bytes.
    if (out.size() >= PRINTF_BUFFER_SIZE)
        out.resize(PRINTF_BUFFER_SIZE - 1);
    return out;
}

} // namespace

void wiznet_broadcast(const char* format, CHAR_DATA* ch, const void* arg, int64_t channels, int64_t excluded,
                      int min_level)
{
    // The format goes to act as it is: '$' codes are filled from arg and ch, but percent signs
    // mean nothing. A switched immortal is not reached this way, as own_body is false.
    if (format)
        send(format, ch, arg, channels, excluded, min_level, false);
}

void wiznet_printf(CHAR_DATA* ch, const void* arg, int64_t channels, int64_t excluded, int min_level,
                   const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = format_notice(format, args);
    va_end(args);
    // Unlike wiznet_broadcast this passes own_body as true, so an immortal in a borrowed body
    // reads the notice too.
    send(text.c_str(), ch, arg, channels, excluded, min_level, true);
}

void wiznet_text(const char* text, CHAR_DATA* ch, int64_t channels, int64_t excluded, int min_level)
{
    const std::string shown = literal_dollars(text ? text : "");
    // The text travels as the argument of "$t" with its '$' doubled, so nothing in it acts as a
    // code. The string lives until the broadcast returns.
    wiznet_broadcast("$t", ch, shown.c_str(), channels, excluded, min_level);
}

bool do_wiznet(CHAR_DATA* ch, char* argument)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return false;
    // A reference, so each change below goes straight into the player's data.
    uint64_t& word = ch->pcdata->wiznet;
    const int trust = trust_level(ch);
    char option[256];
    split_first_word(argument, option);
    if (!option[0]) {
        std::string text = "{VWELCOME TO WIZNET!!!\r\n   Option      Status\r\n---------------------\r\n";
        int shown = 0;
        for (const WIZNET_TYPE& row : wiznet_table) {
            // Rows above the player's trust are left out here and answered with "No such option"
            // below, so their names are not given away.
            if (row.level > trust)
                continue;
            char line[64];
            snprintf(line, sizeof line, "%-14s %s\t", row.name, (word & uint64_t(row.bit)) ? "{CON{x" : "OFF");
            text += line;
            // Three options to a line: with 7 shown, breaks follow the third and the sixth.
            if (++shown % 3 == 0)
                text += "\r\n";
        }
        text += "\r\n{x";
        write_to_char(text.c_str(), ch);
        return false;
    }
    // "on" and "off" are tried before the table and move only the main switch. The chosen channels
    // stay as they were, so signing off and on again brings the same set back.
    if (keyword_matches(ch, option, "on|включить")) {
        write_to_char("{VWelcome to Wiznet!{x\r\n", ch);
        word |= uint64_t(WIZ_ON);
        return false;
    }
    if (keyword_matches(ch, option, "off|выключить")) {
        write_to_char("{VSigning off of Wiznet.{x\r\n", ch);
        word &= ~uint64_t(WIZ_ON);
        return false;
    }
    const int index = wiznet_index(option);
    // The index is tested first, because a negative one must not reach the table.
    if (index < 0 || wiznet_table[index].level > trust) {
        write_to_char("{VNo such option.{x\r\n", ch);
        return false;
    }
    const WIZNET_TYPE& row = wiznet_table[index];
    char text[256];
    // Naming a channel flips it. The main switch is left alone, so a channel added while it is off
    // stays silent until "on".
    if (word & uint64_t(row.bit)) {
        word &= ~uint64_t(row.bit);
        snprintf(text, sizeof text, "{VYou will {RNO{x longer see {R%s{x on wiznet.{x\r\n", row.name);
    } else {
        word |= uint64_t(row.bit);
        snprintf(text, sizeof text, "{VYou will now see {C%s{x on wiznet.{x\r\n", row.name);
    }
    write_to_char(text, ch);
    return false;
}
