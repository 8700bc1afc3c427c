/*
 * Translates flag sets and enumerated values between numbers, the names that players and stored
 * lists use, and single letters. A table pairs an array of rows with a mark telling whether a
 * value is one row or a sum of bits. The conversions walk the rows in order up to the null-named
 * END, so row order decides both which name is written and which row an abbreviation finds. Lists
 * are read by splitting off words and looking each up by its English name, and written by
 * appending names to the caller's buffer. The text for a set comes back in one static buffer, so
 * it has to be used or copied before the next such call. The letter form needs no table, as it has
 * one letter for each of the 64 bits.
 */
#include "flags.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "comm.h"
#include "mudstate.h"
#include "util.h"

namespace {

// Longer words name no row; they are shown cut to this size.
constexpr size_t WORD_SIZE = 256;

// Takes the next blank-separated word of text into word; false at the end.
// *too_long tells that the word did not fit and was cut.
bool next_word(const char*& text, char (&word)[WORD_SIZE], bool* too_long)
{
    while (*text && is_blank(*text))
        ++text;
    // Only blanks were left. word and *too_long keep whatever they held before, so a caller may
    // read them only after a true result.
    if (!*text)
        return false;
    size_t length = 0;
    *too_long = false;
    // The whole word is consumed even after the cut, or its tail would be taken for another word
    // by the next call. text is the caller's own pointer: it stops on the blank or terminator
    // behind the word, and the next call goes on from there.
    for (; *text && !is_blank(*text); ++text) {
        // One byte is kept for the terminator. Of a word of 300 characters the first 255 are
        // stored, and the other 45 only set *too_long.
        if (length + 1 < WORD_SIZE)
            word[length++] = *text;
        else
            *too_long = true;
    }
    word[length] = '\0';
    return true;
}

// "0" and "none" clear a whole list.
bool is_clearing_word(const char* word)
{
    // Both comparisons give zero or false for equal texts, hence the negations. The whole word has
    // to match: "00" and "-none" clear nothing and go on to the row lookup.
    return !strcmp(word, "0") || !text_differs(word, "none");
}

// Appends word to out (size bytes, already terminated), after separator
// when out is not empty. Nothing is appended when the whole does not fit.
bool append_word(char* out, size_t size, size_t& length, const char* separator, const char* prefix,
                 const char* word)
{
    // The separator counts only when something is there already, so a list does not begin with
    // one.
    size_t separator_length = length ? strlen(separator) : 0;
    size_t prefix_length = strlen(prefix);
    size_t word_length = strlen(word);
    // Using >= keeps a byte for the terminator. With size 10 and "glow" in out, a blank and "hum"
    // make 4 + 1 + 3 = 8 and fit; "dark" would then need 8 + 1 + 4 = 13 and is refused. The test
    // comes before the first copy, so a refusal leaves out and length as they were.
    if (length + separator_length + prefix_length + word_length >= size)
        return false;
    if (separator_length)
        memcpy(out + length, separator, separator_length);
    length += separator_length;
    memcpy(out + length, prefix, prefix_length);
    length += prefix_length;
    // The extra byte is word's own terminator, so out is a finished string after each call. length
    // does not count it, and the next word is written over it.
    memcpy(out + length, word, word_length + 1);
    length += word_length;
    return true;
}

// The word for an empty list is one that is_clearing_word accepts, so list2array reads it back as
// no items and list2flag as 0. A buffer shorter than five bytes gets the word cut, and one of size
// 0 is not touched.
void put_none(char* out, size_t size)
{
    if (size)
        snprintf(out, size, "%s", "none");
}

// A row without a Russian name is shown under its English one. The result is null only for END,
// and the loops that call this stop before it.
const char* row_name(const FLAG_ROW& row, bool russian)
{
    return russian && row.russian_name ? row.russian_name : row.name;
}

} // namespace

// Counts up to the null name, so END is not included and valid row indexes run from 0 to the
// result minus 1.
int FLAG_TABLE::row_count() const
{
    int count = 0;
    while (rows[count].name)
        ++count;
    return count;
}

// An enum value is looked up as a whole and gives null when no row has it, which the caller must
// test for. A set is taken apart into bits and always gives some text, at the least the word for
// none. That text sits in a static buffer that the next call overwrites, whichever table it is
// made on.
const char* FLAG_TABLE::names_of(bool russian, uint64_t value) const
{
    if (is_enum) {
        // Zero is an ordinary value here, unlike in a set. Where rows share a value the first one
        // names it: position 4 gives "sleep" and not "sleeping".
        for (const FLAG_ROW* row = rows; row->name; ++row)
            if (row->value == value)
                return row_name(*row, russian);
        return nullptr;
    }

    static char buffer[512];
    buffer[0] = '\0';
    size_t length = 0;
    uint64_t rest = value;
    for (const FLAG_ROW* row = rows; row->name && rest; ++row) {
        // A row of value 0 has to be refused on its own, since (rest & 0) == 0 holds for any
        // value. A row of several bits counts only when all of them are still there: in drink_rows
        // 0x18 is "cyan", while 0x8 alone has no name.
        if (!row->value || (rest & row->value) != row->value)
            continue;
        // The text ends before the first name that does not fit in the 512 bytes, so it may stop
        // early but does not hold half a name.
        if (!append_word(buffer, sizeof buffer, length, ", ", "", row_name(*row, russian)))
            break;
        // Taking the bits out keeps aliases from being listed twice: bit 4 in extra_rows gives
        // "curse", and the "evil" row after it no longer matches. It also ends the loop as soon as
        // no bit is left.
        rest &= ~row->value;
    }
    // Both the value 0 and a value whose bits have no row come here. Beside named bits, those
    // without a row are simply left out of the text; flag2list is the conversion that reports
    // them.
    if (!length)
        return russian ? "нет" : "none";
    return buffer;
}

// Finds a row by its full name or by an abbreviation, that is, by any beginning of the name. An
// exact match wins wherever it stands, otherwise the first row in table order is taken. In
// position_rows "st" gives "stunned" and "sta" gives "stand"; in body_part_rows "fin" gives
// "fingers", while "fins" gives its own row.
const FLAG_ROW* FLAG_TABLE::row_by_name(const char* text, bool russian) const
{
    // An empty text begins every name, so without this test it could pass for an abbreviation of
    // the first row.
    if (!text || !*text)
        return nullptr;
    const FLAG_ROW* first = nullptr;
    for (const FLAG_ROW* row = rows; row->name; ++row) {
        // There is no fallback as in row_name: a Russian search passes over a row that has no
        // Russian name.
        const char* name = russian ? row->russian_name : row->name;
        if (!name || prefix_differs(text, name))
            continue;
        // An exact match ends the search, while an abbreviation only marks its first row and goes
        // on, because the exact row may come later. In resist_kind_rows "light" first meets
        // "lightning" (106) but ends with its own row, 115.
        if (last_match_exact)
            return row;
        if (!first)
            first = row;
    }
    return first;
}

// Looks among the English names only and returns the low 32 bits of the row's value. Bit 31
// therefore comes out negative, and a higher bit, such as "noloot" (35) in extra_rows, comes out
// as 0; such rows need value64_by_name. An unknown name gives -1, so callers should compare with
// -1 and not test for a negative number.
int FLAG_TABLE::value_by_name(const char* text) const
{
    const FLAG_ROW* row = row_by_name(text, false);
    return row ? int(uint32_t(row->value)) : -1;
}

// Keeps all 64 bits. Bit 63, "unique" in extra_rows, becomes the most negative int64_t, which is a
// found value and differs from the -1 of an unknown name.
int64_t FLAG_TABLE::value64_by_name(const char* text) const
{
    const FLAG_ROW* row = row_by_name(text, false);
    return row ? int64_t(row->value) : -1;
}

// Gives the place of the row, which equals the value only in tables laid out that way. In
// position_rows "sleeping" stands at index 5 but has the value 4.
int FLAG_TABLE::index_by_name(const char* text) const
{
    const FLAG_ROW* row = row_by_name(text, false);
    return row ? int(row - rows) : -1;
}

// Joins the English names of count values with blanks, translating each value on its own through
// names_of. Except for size 0, where nothing is touched, out ends up terminated, and it holds
// "none" when nothing was appended.
void FLAG_TABLE::int2key(const int* values, int count, char* out, size_t size) const
{
    if (!size)
        return;
    out[0] = '\0';
    size_t length = 0;
    for (int i = 0; i < count; ++i) {
        int value = values[i];
        // Zero entries are dropped before the table is asked, so even an enum row of value 0, such
        // as "dead", is not written.
        if (!value)
            continue;
        const char* names;
        if (is_enum) {
            // Going through int64_t widens with the sign: -1 becomes 64 set bits and is compared
            // with the rows in that form.
            names = names_of(false, uint64_t(int64_t(value)));
            if (!names) {
                log_warning("int2key: Unknown value: %d will be ignored.", value);
                continue;
            }
        } else {
            // The int holds the low 32 bits of a set; no sign extension.
            names = names_of(false, uint32_t(value));
        }
        // names may point into the static buffer of names_of. It is copied here, before the next
        // pass of the loop calls names_of again and overwrites it.
        append_word(out, size, length, " ", "", names);
    }
    if (!length)
        put_none(out, size);
}

// Writes value as its difference from base: the names of bits that were added, and with "-" the
// names of bits that were taken away. With base 0x3 and value 0x5 extra_rows gives "-hum dark",
// which list2flag turns back into 0x5 when it starts from the same base. A base of 0 gives a plain
// list of names. The result is false when no name was written.
bool FLAG_TABLE::flag2list(uint64_t value, char* out, size_t size, uint64_t base) const
{
    if (!size)
        return false;
    out[0] = '\0';
    size_t length = 0;
    // The two sets have no bit in common and together are value ^ base. Each name written takes
    // its bits out, so whatever remains after the loop has not been expressed.
    uint64_t added = value & ~base;
    uint64_t removed = base & ~value;
    for (const FLAG_ROW* row = rows; row->name && (added | removed); ++row) {
        if (!row->value)
            continue;
        // All bits of a row must be waiting to be written. Rows of single bits that stand before a
        // combination use it up: in act_message_rows 0x9 over base 0 is written "self main" and
        // not "char".
        if ((added & row->value) == row->value) {
            // The bits are struck off only when the name fitted. A refused name leaves them in the
            // set, where the check after the loop finds them, while a shorter name further down
            // may still have room.
            if (append_word(out, size, length, " ", "", row->name))
                added &= ~row->value;
        } else if ((removed & row->value) == row->value) {
            if (append_word(out, size, length, " ", "-", row->name))
                removed &= ~row->value;
        }
    }
    // A bit left out here would come back from the base when read, or be
    // lost: either way the file would not hold the value.
    if (added | removed) {
        // The message shows letters because they can express any of the 64 bits, also those for
        // which the table has no name.
        char letters[FLAG_LETTERS_SIZE];
        log_bug("flag2list: Not all bits was translated: '%s'.", flag_letters(letters, added | removed));
    }
    // Reached when value equals base, or when no name could be written. list2flag reads "none" as
    // 0 whatever it starts from, so with a base other than 0 the text does not mean "unchanged";
    // the false result is what tells that nothing differs or fitted.
    if (!length) {
        put_none(out, size);
        return false;
    }
    return true;
}

// Returns how many values were stored, at most max. A null text gives 0, and so does a clearing
// word wherever the reading meets one: out may hold values by then, but the returned 0 means that
// none of them count.
int FLAG_TABLE::list2array(const char* text, int* out, int max) const
{
    if (!text)
        return 0;
    int count = 0;
    char word[WORD_SIZE];
    bool too_long;
    while (next_word(text, word, &too_long)) {
        if (is_clearing_word(word))
            return 0;
        // The limit is tested before the lookup, so once max values are stored one more word ends
        // the reading, whether the table knows it or not. The clearing test stands earlier still:
        // "none" as that extra word gives 0 and not max.
        if (count >= max) {
            log_bug("list2array: too many items - truncated.");
            return count;
        }
        const FLAG_ROW* row = too_long ? nullptr : row_by_name(word, false);
        // An unknown word takes no place in out, so the values of later words move up, and a
        // position in out need not match the position of the word in text.
        if (!row) {
            log_bug("list2array: found wrong word: '%s'", word);
            continue;
        }
        out[count++] = int(uint32_t(row->value));
    }
    return count;
}

// Applies the words in turn to the value passed in: "name" and "+name" set the row's bits, "-name"
// clears them. Starting from 0x3, "dark -glow" in extra_rows gives 0x7 and then 0x6. Where words
// contradict each other the later one wins. Complaints go to the character if there is one, else
// to the log. A null text returns the value unchanged.
uint64_t FLAG_TABLE::list2flag(const char* text, uint64_t value, CHAR_DATA* ch_or_null) const
{
    bool wrong = false;
    char word[WORD_SIZE];
    bool too_long;
    while (text && next_word(text, word, &too_long)) {
        // This drops the starting value as well as the words before it, and the break leaves the
        // words after it unread: "glow none hum" gives 0.
        if (is_clearing_word(word)) {
            value = 0;
            break;
        }
        const char* name = word;
        char sign = '+';
        // The sign comes off after the clearing test, so "-none" is looked up as an ordinary name.
        // A sign standing alone leaves an empty name, which row_by_name refuses, and it is
        // reported as wrong. Only the first character is treated so; the hyphen in "half-griffon"
        // stays part of the name.
        if (*name == '+' || *name == '-')
            sign = *name++;
        const FLAG_ROW* row = too_long ? nullptr : row_by_name(name, false);
        if (!row) {
            // A wrong word does not void the list. The right ones before and after it still take
            // effect, and this mark only chooses the closing message.
            wrong = true;
            if (ch_or_null) {
                // The name has at most 255 bytes, and the 64 bytes on top are for the fixed words
                // around it.
                char message[WORD_SIZE + 64];
                snprintf(message, sizeof message, "'%s' - неверное значение флага.\r\n", name);
                write_to_char(message, ch_or_null);
            } else {
                log_bug("list2flag: found wrong word: '%s'", name);
            }
            continue;
        }
        // The bits of a row go together. In act_message_rows "-room" (0x6) takes 0xF to 0x9, and
        // thereby clears both "other" and "vict".
        if (sign == '-')
            value &= ~row->value;
        else
            value |= row->value;
    }
    // The closing line is sent once for the whole list, after the complaints about single words,
    // and also when the list was empty or a clearing word cut it short.
    if (ch_or_null)
        write_to_char(wrong ? "Hабери {C?{w вместо значения флага, чтобы увидеть список значений.\r\n"
                            : "Готово.\r\n",
                      ch_or_null);
    return value;
}

// Carries out an edit typed by a character. A lone "?" or "help" lists the names and leaves the
// value alone; anything else goes to list2flag, which also sends the replies. *value is both the
// starting point and the place of the result. With a null value the words are still checked and
// answered, starting from 0, and the result is dropped.
void FLAG_TABLE::edit_value(CHAR_DATA* ch, uint64_t* value, const char* text) const
{
    if (!text)
        text = "";
    const char* rest = text;
    char word[WORD_SIZE];
    bool too_long;
    // next_word moves rest only; text stays at the beginning, because list2flag has to see the
    // whole line. When there is no word the && stops in time, since word is then unset.
    bool asks_list = next_word(rest, word, &too_long) && (!strcmp(word, "?") || !text_differs(word, "help"));
    while (*rest && is_blank(*rest))
        ++rest;
    // The request counts only when nothing follows it. "? glow" is passed on as a list: the "?" is
    // answered as a wrong word and "glow" is still set.
    if (asks_list && !*rest) {
        std::string list = "Возможные значения:\r\n";
        // The names are the English ones, since list2flag looks up no others, and aliases are
        // listed as well. The text grows as needed, so a long table is shown whole.
        for (const FLAG_ROW* row = rows; row->name; ++row) {
            list += ' ';
            list += row->name;
        }
        list += "\r\n";
        write_to_char(list.c_str(), ch);
        return;
    }
    uint64_t result = list2flag(text, value ? *value : 0, ch);
    if (value)
        *value = result;
}

// ---------------------------------------------------------------------------
// Letter flags

bool is_flag_letter(unsigned char c)
{
    // Asks letter_bit itself, so the two cannot disagree about which characters are letters. The
    // "0" that flag_letters writes for an empty set is not one.
    return letter_bit(c) != 0;
}

// Numbers the letters in three runs: A to Z are bits 0 to 25, a to z bits 26 to 51, and the twelve
// codes 0xE0 to 0xEB bits 52 to 63, which uses up the 64 bits exactly. "C" gives 1 << 2 = 0x4 and
// "c" gives 1 << 28. Any other character gives 0. The parameter is unsigned because 0xE0 in a
// signed char is negative and would miss the third run.
uint64_t letter_bit(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return uint64_t(1) << (c - 'A');
    if (c >= 'a' && c <= 'z')
        return uint64_t(1) << (c - 'a' + 26);
    if (c >= 0xE0 && c <= 0xEB) // cp1251 "а" .. "л"
        return uint64_t(1) << (c - 0xE0 + 52);
    return 0;
}

// The inverse of letter_bit: writes a letter for each set bit, the lowest first, so 0x4000005
// becomes "ACa". out must have room for 65 bytes, 64 letters and the terminator. It is returned so
// that the call can stand as an argument, as in flag2list.
char* flag_letters(char* out, uint64_t value)
{
    char* p = out;
    for (int bit = 0; bit < 64; ++bit) {
        if (!(value & (uint64_t(1) << bit)))
            continue;
        if (bit < 26)
            *p++ = char('A' + bit);
        else if (bit < 52)
            *p++ = char('a' + bit - 26);
        else
            *p++ = char(0xE0 + bit - 52);
    }
    // An empty set is written as "0" and not as an empty text. letters_to_flags reads it back as
    // 0, because that character has no bit.
    if (p == out)
        *p++ = '0';
    *p = '\0';
    return out;
}

// The bits are joined with OR, so order and repetition do not matter, and characters without a bit
// are passed over in silence: "A1C" gives 0x5. Null and empty texts give 0.
uint64_t letters_to_flags(const char* text)
{
    uint64_t value = 0;
    for (; text && *text; ++text)
        value |= letter_bit(static_cast<unsigned char>(*text));
    return value;
}

// ---------------------------------------------------------------------------
// Rows

namespace {

// Every row array has to close with this row. The loops know no other length and stop at the null
// name, so without it they would read past the array. A value of 0 is no end mark, since ordinary
// rows have it too. An array with this row alone is an empty table.
constexpr FLAG_ROW END = {nullptr, nullptr, 0, 0};

// The 1 is widened before the shift, as rows go up to bit 63 and an int could not hold that.
// number must be 0 to 63; in a constexpr row anything else fails to compile.
constexpr uint64_t bit(int number)
{
    return uint64_t(1) << number;
}

// A typed text must be a beginning of the row's name, so "sleeping" would not find "sleep"; the
// second row of each pair is there for the long form. The short form stands first, and so it is
// the one names_of shows.
constexpr FLAG_ROW position_rows[] = {
    {"dead", "dead", 0, 0},
    {"mortal", "mortal", 1, 0},
    {"incap", "incap", 2, 0},
    {"stunned", "stunned", 3, 0},
    {"sleep", "sleep", 4, 1},
    {"sleeping", "sleeping", 4, 1},
    {"rest", "rest", 5, 1},
    {"resting", "resting", 5, 1},
    {"sit", "sit", 6, 1},
    {"sitting", "sitting", 6, 1},
    {"fight", "fight", 7, 0},
    {"fighting", "fighting", 7, 0},
    {"stand", "stand", 8, 1},
    {"standing", "standing", 8, 1},
    END,
};

// Where a value has two rows the first is the one shown: 0 gives "neutral" and 4 gives "random".
// The later "none" and "either" serve only to be looked up, and "n" finds "neutral" because it
// stands earlier.
constexpr FLAG_ROW sex_rows[] = {
    {"male", "мужской", 1, 1},
    {"female", "женский", 2, 1},
    {"neutral", "средний", 0, 1},
    {"random", "случайный", 4, 1},
    {"either", "случайный", 4, 1},
    {"none", "отсутствует", 0, 1},
    {"plural", "множественный", 3, 1},
    END,
};

// The last value comes from the constant that the rest of the program uses, so the row follows if
// that changes. "log" abbreviates three names and finds "log_all", the first of them.
constexpr FLAG_ROW mud_state_rows[] = {
    {"newbielock", "newbielock", 0x1, 0},
    {"wizlock", "wizlock", 0x2, 0},
    {"betalock", "betalock", 0x4, 0},
    {"log_all", "log_all", 0x8, 0},
    {"localhost", "localhost", 0x10, 0},
    {"shutdown", "shutdown", 0x20, 0},
    {"no_gquests", "no_gquests", 0x40, 1},
    {"log866", "log866", 0x80, 1},
    {"logKOI8", "logKOI8", 0x100, 1},
    {"no_tours", "no_tours", 0x200, 1},
    {"no_enchant", "no_enchant", 0x400, 1},
    {"outputlock", "outputlock", uint64_t(MUD_OUTPUTLOCK), 0},
    END,
};

// Some names have an underscore after "anti" and some do not, which matters for abbreviations:
// "anti" finds "anti_good" (0x2), while "antim" finds "antimale" (0x80).
constexpr FLAG_ROW social_rows[] = {
    {"imms_only", "imms_only", 0x1, 1},
    {"anti_good", "anti_good", 0x2, 1},
    {"anti_evil", "anti_evil", 0x4, 1},
    {"anti_neutral", "anti_neutral", 0x8, 1},
    {"clan_only", "clan_only", 0x10, 1},
    {"marry_only", "marry_only", 0x20, 1},
    {"sexual", "sexual", 0x40, 1},
    {"antimale", "antimale", 0x80, 1},
    {"antifemale", "antifemale", 0x100, 1},
    {"antisexless", "antisexless", 0x200, 1},
    {"agressive", "agressive", 0x400, 1},
    {"sneer", "sneer", 0x800, 1},
    END,
};

// The combined rows are shorthands for input: "char" is self and main (0x1 + 0x8 = 0x9), "room" is
// other and vict (0x6), and "visalways_all" is the sum of the four visalways bits. Each stands
// after the single rows it is made of, so when a value is written the singles have already taken
// its bits. Moving a combined row up would change what is written.
constexpr FLAG_ROW act_message_rows[] = {
    {"self", "self", 0x1, 1},
    {"other", "other", 0x2, 1},
    {"notvict", "notvict", 0x2, 1},
    {"vict", "vict", 0x4, 1},
    {"victim", "victim", 0x4, 1},
    {"main", "main", 0x8, 1},
    {"char", "char", 0x9, 1},
    {"room", "room", 0x6, 1},
    {"both", "both", 0xD, 1},
    {"all", "all", 0xF, 1},
    {"equal", "equal", 0x10, 1},
    {"notequal", "notequal", 0x20, 1},
    {"saveinbuf", "saveinbuf", 0x40, 1},
    {"fightspam", "fightspam", 0x80, 1},
    {"otherspam", "otherspam", 0x100, 1},
    {"skillspam", "skillspam", 0x200, 1},
    {"immsonly", "immsonly", 0x400, 1},
    {"addhelp", "addhelp", 0x800, 1},
    {"nolinefeed", "nolinefeed", 0x1000, 1},
    {"checktwit", "checktwit", 0x2000, 1},
    {"notrigger", "notrigger", 0x4000, 1},
    {"spellspam", "spellspam", 0x8000, 1},
    {"format", "format", 0x10000, 1},
    {"vis_c1", "vis_c1", 0x20000, 1},
    {"vis_c2", "vis_c2", 0x40000, 1},
    {"vis_o1", "vis_o1", 0x80000, 1},
    {"vis_o2", "vis_o2", 0x100000, 1},
    {"vis_any", "vis_any", 0x200000, 1},
    {"visalways_c1", "visalways_c1", 0x400000, 1},
    {"visalways_c2", "visalways_c2", 0x1000000, 1},
    {"visalways_o1", "visalways_o1", 0x2000000, 1},
    {"visalways_o2", "visalways_o2", 0x4000000, 1},
    {"visalways_all", "visalways_all", 0x7400000, 1},
    {"notblind", "notblind", 0x800000, 1},
    {"encode", "encode", 0x8000000, 1},
    {"ignore_morph", "ignore_morph", 0x10000000, 1},
    END,
};

// Flag tables hold one bit a row, by its number; rows sharing a value are
// aliases, and the row order decides which of them a prefix finds.

constexpr FLAG_ROW mob_act_rows[] = {
    {"npc", "моб", bit(0), 1},
    {"sentinel", "страж", bit(1), 1},
    {"scavenger", "мусорщик", bit(2), 1},
    {"vars_save", "храним_переменные", bit(3), 1},
    {"registrator", "регистратор", bit(4), 1},
    {"aggressive", "агрессивный", bit(5), 1},
    {"stay_area", "в_своей_зоне", bit(6), 1},
    {"wimpy", "трусливый", bit(7), 1},
    {"pet", "питомец", bit(8), 1},
    {"train", "тренер", bit(9), 1},
    {"practice", "учитель", bit(10), 1},
    {"track", "выслеживает", bit(11), 1},
    {"shoploaded", "из_магазина", bit(12), 1},
    {"undead", "нежить", bit(14), 1},
    {"cleric", "клерик", bit(16), 1},
    {"mage", "маг", bit(17), 1},
    {"thief", "вор", bit(18), 1},
    {"warrior", "воин", bit(19), 1},
    {"noalign", "без_натуры", bit(20), 1},
    {"nopurge", "неочищаемый", bit(21), 1},
    {"outdoors", "снаружи", bit(22), 1},
    {"indoors", "внутри", bit(24), 1},
    {"healer", "лекарь", bit(26), 1},
    {"gain", "наставник", bit(27), 1},
    {"update", "обновляемый", bit(28), 1},
    {"changer", "меняла", bit(29), 1},
    {"hunter", "охотник", bit(30), 1},
    {"necromancer", "некромант", bit(34), 1},
    {"paladin", "паладин", bit(35), 1},
    {"knight", "рыцарь", bit(36), 1},
    {"wizard", "волшебник", bit(37), 1},
    {"ninja", "ниндзя", bit(38), 1},
    {"druid", "друид", bit(39), 1},
    {"lycanthrope", "оборотень", bit(40), 1},
    {"marked", "помеченный", bit(49), 1},
    {"riding", "ездовой", bit(51), 1},
    {"safe", "неприкосновенный", bit(52), 1},
    {"no_hole", "без_норы", bit(53), 1},
    END,
};

// The first spelling of each bit is the one written, and the others are accepted when read. Names
// come out in row order, not bit order: bits 21 and 50 together give "meltremove hadtimer". An
// abbreviation follows row order as well, so "no" means "nodrop". Bits 47 and 59 have no row, and
// a value that differs from its base in them makes flag2list log them.
constexpr FLAG_ROW extra_rows[] = {
    {"glow", "светится", bit(0), 1},
    {"hum", "гудит", bit(1), 1},
    {"dark", "тёмный", bit(2), 1},
    {"blood_smell", "пахнет_кровью", bit(3), 1},
    {"curse", "проклят", bit(4), 1},
    {"evil", "проклят", bit(4), 1},
    {"invis", "невидимый", bit(5), 1},
    {"magic", "магический", bit(6), 1},
    {"nodrop", "не_выбросить", bit(7), 1},
    {"no_drop", "не_выбросить", bit(7), 1},
    {"bless", "благословлён", bit(8), 1},
    {"antigood", "анти_добрый", bit(9), 1},
    {"anti_good", "анти_добрый", bit(9), 1},
    {"antievil", "анти_злой", bit(10), 1},
    {"anti_evil", "анти_злой", bit(10), 1},
    {"antineutral", "анти_нейтральный", bit(11), 1},
    {"anti_neutral", "анти_нейтральный", bit(11), 1},
    {"noremove", "не_снять", bit(12), 1},
    {"no_remove", "не_снять", bit(12), 1},
    {"inventory", "бесконечный", bit(13), 1},
    {"unlimited", "бесконечный", bit(13), 1},
    {"nopurge", "неочищаемый", bit(14), 1},
    {"no_purge", "неочищаемый", bit(14), 1},
    {"rotdeath", "гниёт_после_смерти", bit(15), 1},
    {"rot_death", "гниёт_после_смерти", bit(15), 1},
    {"visdeath", "часть_тела", bit(16), 1},
    {"vis_death", "часть_тела", bit(16), 1},
    {"death_smell", "пахнет_смертью", bit(17), 1},
    {"nonmetal", "неметалл", bit(18), 1},
    {"nolocate", "не_найти", bit(19), 1},
    {"no_locate", "не_найти", bit(19), 1},
    {"nowhere", "не_найти", bit(19), 1},
    {"no_where", "не_найти", bit(19), 1},
    {"meltdrop", "тает_при_падении", bit(20), 1},
    {"melt_drop", "тает_при_падении", bit(20), 1},
    {"meltremove", "тает_при_снятии", bit(50), 1},
    {"melt_remove", "тает_при_снятии", bit(50), 1},
    {"hadtimer", "был_таймер", bit(21), 1},
    {"had_timer", "был_таймер", bit(21), 1},
    {"sellextract", "исчезает_при_продаже", bit(22), 1},
    {"sell_extract", "исчезает_при_продаже", bit(22), 1},
    {"steal_smell", "пахнет_кражей", bit(23), 1},
    {"burnproof", "огнеупорный", bit(24), 1},
    {"burn_proof", "огнеупорный", bit(24), 1},
    {"fireproof", "огнеупорный", bit(24), 1},
    {"fire_proof", "огнеупорный", bit(24), 1},
    {"nouncurse", "неснимаемое_проклятие", bit(25), 1},
    {"no_uncurse", "неснимаемое_проклятие", bit(25), 1},
    {"enchanted", "зачарован", bit(26), 1},
    {"norandom", "не_случайный", bit(27), 1},
    {"no_random", "не_случайный", bit(27), 1},
    {"notsave", "не_сохраняется", bit(28), 1},
    {"not_save", "не_сохраняется", bit(28), 1},
    {"no_save", "не_сохраняется", bit(28), 1},
    {"nosave", "не_сохраняется", bit(28), 1},
    {"nosteal", "не_украсть", bit(29), 1},
    {"no_steal", "не_украсть", bit(29), 1},
    {"nosac", "не_пожертвовать", bit(30), 1},
    {"no_sac", "не_пожертвовать", bit(30), 1},
    {"reboot_once", "до_перезагрузки", bit(31), 1},
    {"rebootonce", "до_перезагрузки", bit(31), 1},
    {"reboot_done", "перезагружен", bit(32), 1},
    {"heap", "куча", bit(33), 1},
    {"countheap", "счётная_куча", bit(51), 1},
    {"noloot", "не_мародёрить", bit(35), 1},
    {"no_loot", "не_мародёрить", bit(35), 1},
    {"no_resets", "без_сброса", bit(36), 1},
    {"noresets", "без_сброса", bit(36), 1},
    {"life_source", "источник_жизни", bit(37), 1},
    {"mana_source", "источник_маны", bit(38), 1},
    {"stay_area", "остаётся_в_зоне", bit(41), 1},
    {"stayarea", "остаётся_в_зоне", bit(41), 1},
    {"npc_only", "только_мобам", bit(42), 1},
    {"npconly", "только_мобам", bit(42), 1},
    {"trap", "ловушка", bit(39), 1},
    {"hidden", "спрятан", bit(40), 1},
    {"auto", "авто", bit(43), 1},
    {"auto2", "авто2", bit(60), 1},
    {"red_pk", "красный_пк", bit(44), 1},
    {"pk", "пк", bit(57), 1},
    {"retain", "удерживаемый", bit(45), 1},
    {"nodisarm", "не_выбить", bit(46), 1},
    {"no_disarm", "не_выбить", bit(46), 1},
    {"tied", "не_выбить", bit(46), 1},
    {"arcane", "тайный", bit(48), 1},
    {"noget", "не_взять", bit(52), 1},
    {"no_get", "не_взять", bit(52), 1},
    {"noput", "не_положить", bit(53), 1},
    {"no_put", "не_положить", bit(53), 1},
    {"noquest", "без_заданий", bit(54), 1},
    {"no_quest", "без_заданий", bit(54), 1},
    {"noquests", "без_заданий", bit(54), 1},
    {"no_quests", "без_заданий", bit(54), 1},
    {"deleted", "удалён", bit(56), 1},
    {"for_sell", "на_продажу", bit(55), 1},
    {"log", "журнал", bit(61), 1},
    {"fly", "летает", bit(34), 1},
    {"swim", "плавает", bit(62), 1},
    {"unique", "уникальный", bit(63), 1},
    {"noflight", "не_летает", bit(58), 1},
    {"no_flight", "не_летает", bit(58), 1},
    {"[affects_checking]", "[проверка_эффектов]", bit(49), 0},
    END,
};

// The two bracketed bits are set by recalculation alone; they come last.
constexpr FLAG_ROW affect_rows[] = {
    {"blind", "слепота", bit(0), 1},
    {"invisible", "невидимость", bit(1), 1},
    {"detect_evil", "видит_зло", bit(2), 1},
    {"detect_invis", "видит_невидимое", bit(3), 1},
    {"detect_magic", "видит_магию", bit(4), 1},
    {"detect_hidden", "видит_скрытое", bit(5), 1},
    {"detect_good", "видит_добро", bit(6), 1},
    {"sanctuary", "освящение", bit(7), 1},
    {"faerie_fire", "волшебный_огонь", bit(8), 1},
    {"infrared", "инфразрение", bit(9), 1},
    {"curse", "проклятие", bit(10), 1},
    {"farsight", "дальнозоркость", bit(11), 1},
    {"poison", "отравление", bit(12), 1},
    {"protect_evil", "защита_от_зла", bit(13), 1},
    {"protect_good", "защита_от_добра", bit(14), 1},
    {"sneak", "крадётся", bit(15), 1},
    {"hide", "прячется", bit(16), 1},
    {"sleep", "сон", bit(17), 1},
    {"charm", "очарование", bit(18), 1},
    {"flying", "полёт", bit(19), 1},
    {"pass_door", "сквозь_двери", bit(20), 1},
    {"haste", "ускорение", bit(21), 1},
    {"calm", "спокойствие", bit(22), 1},
    {"plague", "чума", bit(23), 1},
    {"weaken", "слабость", bit(24), 1},
    {"dark_vision", "ночное_зрение", bit(25), 1},
    {"berserk", "берсерк", bit(26), 1},
    {"swim", "плавание", bit(27), 1},
    {"regeneration", "регенерация", bit(28), 1},
    {"slow", "замедление", bit(29), 1},
    {"masquerade", "маскировка", bit(30), 1},
    {"fancy", "причуда", bit(31), 1},
    {"paralysis", "окаменение", bit(32), 1},
    {"crystal_mind", "кристальный_разум", bit(33), 1},
    {"mana_shield", "щит_маны", bit(34), 1},
    {"mirror", "зеркало", bit(35), 1},
    {"anesthesia", "анестезия", bit(36), 1},
    {"beastspite", "звериное_проклятие", bit(37), 1},
    {"transfusion", "переливание", bit(38), 1},
    {"scent", "нюх", bit(40), 1},
    {"hold", "удержание", bit(42), 1},
    {"morphing", "превращение", bit(43), 1},
    {"flicker", "мерцание", bit(44), 1},
    {"false_wounds", "ложные_раны", bit(45), 1},
    {"false_affects", "ложные_эффекты", bit(46), 1},
    {"double", "двойник", bit(47), 1},
    {"mnemonic", "мнемонический_транс", bit(48), 1},
    {"wild_fusion", "дикое_слияние", bit(49), 1},
    {"pollen", "пыльца", bit(50), 1},
    {"thorns", "шипы", bit(51), 1},
    {"agrimony", "репешок", bit(52), 1},
    {"tiredness", "усталость", bit(53), 1},
    {"bark", "кора", bit(55), 1},
    {"forester_eye", "глаз_лесника", bit(56), 1},
    {"[affects_checking]", "[проверка_эффектов]", bit(39), 0},
    {"[want_stand]", "[хочет_встать]", bit(41), 0},
    END,
};

// Equal names do not mean equal bits across tables: "antievil" is bit 7 here and bit 10 in
// extra_rows, "antigood" bit 8 here and 9 there. A value has to be read with the table it was
// written with.
constexpr FLAG_ROW race_rows[] = {
    {"remortonly", "только_перерождённым", bit(0), 1},
    {"firstonly", "только_новым", bit(1), 1},
    {"pc", "игровая", bit(3), 1},
    {"antievil", "анти_злая", bit(7), 1},
    {"antigood", "анти_добрая", bit(8), 1},
    {"antineutral", "анти_нейтральная", bit(9), 1},
    {"ethereal_bonus", "бонус_эфирных", bit(10), 1},
    {"scout_bonus", "бонус_разведки", bit(11), 1},
    {"miner_bonus", "бонус_рудокопа", bit(12), 1},
    {"tail_bonus", "бонус_хвоста", bit(13), 1},
    {"bow_bonus", "бонус_лука", bit(14), 1},
    {"throw_bonus", "бонус_метания", bit(15), 1},
    {"axe_bonus", "бонус_топора", bit(16), 1},
    END,
};

// Row order settles short forms: "tr" finds "trip" (bit 13) before "track" (bit 26), and "assist"
// alone finds "assist_all". A new row put between these can change what such words mean in lists
// already written.
constexpr FLAG_ROW offensive_rows[] = {
    {"area_attack", "по_площади", bit(0), 1},
    {"backstab", "удар_в_спину", bit(1), 1},
    {"bash", "сбивает", bit(2), 1},
    {"berserk", "берсерк", bit(3), 1},
    {"disarm", "обезоруживает", bit(4), 1},
    {"dodge", "уклоняется", bit(5), 1},
    {"fade", "исчезает", bit(6), 1},
    {"fast", "быстрый", bit(7), 1},
    {"kick", "пинает", bit(8), 1},
    {"dirt_kick", "грязь_в_глаза", bit(9), 1},
    {"parry", "парирует", bit(10), 1},
    {"rescue", "спасает", bit(11), 1},
    {"tail", "хвост", bit(12), 1},
    {"trip", "подсекает", bit(13), 1},
    {"crush", "сдавливает", bit(14), 1},
    {"assist_all", "помогает_всем", bit(15), 1},
    {"assist_align", "помогает_по_натуре", bit(16), 1},
    {"assist_race", "помогает_своей_расе", bit(17), 1},
    {"assist_players", "помогает_игрокам", bit(18), 1},
    {"assist_guard", "помогает_страже", bit(19), 1},
    {"assist_vnum", "помогает_таким_же", bit(20), 1},
    {"assist_class", "помогает_своему_классу", bit(21), 1},
    {"switch_target", "меняет_цель", bit(22), 1},
    {"assist_town", "помогает_горожанам", bit(23), 1},
    {"track", "преследует", bit(26), 1},
    {"charge", "натиск", bit(27), 1},
    {"masquerade", "маскировка", bit(28), 1},
    {"fly", "летает", bit(24), 1},
    {"invis", "невидимый", bit(25), 1},
    END,
};

// "light" stands before "lightning" although its bit, 18, is higher than 9. The full word would be
// found anywhere, but the place decides shorter forms: "lig" means light here, whereas in
// resist_kind_rows, where "lightning" comes first, it means lightning. Bit 22 has no row.
constexpr FLAG_ROW immunity_rows[] = {
    {"summon", "призывание", bit(0), 1},
    {"charm", "чары", bit(1), 1},
    {"magic", "магия", bit(2), 1},
    {"weapon", "оружие", bit(3), 1},
    {"bash", "удар", bit(4), 1},
    {"pierce", "укол", bit(5), 1},
    {"slash", "рубящий", bit(6), 1},
    {"fire", "огонь", bit(7), 1},
    {"cold", "холод", bit(8), 1},
    {"light", "свет", bit(18), 1},
    {"lightning", "электричество", bit(9), 1},
    {"acid", "кислота", bit(10), 1},
    {"poison", "яд", bit(11), 1},
    {"negative", "чёрная", bit(12), 1},
    {"holy", "белая", bit(13), 1},
    {"energy", "энергия", bit(14), 1},
    {"mental", "разум", bit(15), 1},
    {"disease", "болезнь", bit(16), 1},
    {"water", "вода", bit(17), 1},
    {"sound", "звук", bit(19), 1},
    {"air", "воздух", bit(20), 1},
    {"earth", "земля", bit(21), 1},
    {"wood", "дерево", bit(23), 1},
    {"silver", "серебро", bit(24), 1},
    {"iron", "железо", bit(25), 1},
    {"steal", "воровство", bit(26), 1},
    {"quest", "задания", bit(27), 1},
    {"harm", "боль", bit(28), 1},
    END,
};

// Resistances and vulnerabilities share these rows: the immunity bits
// without stealing and quests, which can only be immune.
constexpr FLAG_ROW resistance_rows[] = {
    {"summon", "призывание", bit(0), 1},
    {"charm", "чары", bit(1), 1},
    {"magic", "магия", bit(2), 1},
    {"weapon", "оружие", bit(3), 1},
    {"bash", "удар", bit(4), 1},
    {"pierce", "укол", bit(5), 1},
    {"slash", "рубящий", bit(6), 1},
    {"fire", "огонь", bit(7), 1},
    {"cold", "холод", bit(8), 1},
    {"light", "свет", bit(18), 1},
    {"lightning", "электричество", bit(9), 1},
    {"acid", "кислота", bit(10), 1},
    {"poison", "яд", bit(11), 1},
    {"negative", "чёрная", bit(12), 1},
    {"holy", "белая", bit(13), 1},
    {"energy", "энергия", bit(14), 1},
    {"mental", "разум", bit(15), 1},
    {"disease", "болезнь", bit(16), 1},
    {"water", "вода", bit(17), 1},
    {"sound", "звук", bit(19), 1},
    {"air", "воздух", bit(20), 1},
    {"earth", "земля", bit(21), 1},
    {"wood", "дерево", bit(23), 1},
    {"silver", "серебро", bit(24), 1},
    {"iron", "железо", bit(25), 1},
    {"harm", "боль", bit(28), 1},
    END,
};

// "float" comes before "tail": the best-affect tables are kept in this order.
constexpr FLAG_ROW wear_rows[] = {
    {"take", "взять", bit(0), 1},
    {"finger", "палец", bit(1), 1},
    {"neck", "шея", bit(2), 1},
    {"body", "тело", bit(3), 1},
    {"head", "голова", bit(4), 1},
    {"legs", "ноги", bit(5), 1},
    {"feet", "ступни", bit(6), 1},
    {"hands", "кисти", bit(7), 1},
    {"arms", "руки", bit(8), 1},
    {"shield", "щит", bit(9), 1},
    {"about", "вокруг_тела", bit(10), 1},
    {"waist", "пояс", bit(11), 1},
    {"wrist", "запястье", bit(12), 1},
    {"wield", "оружие", bit(13), 1},
    {"hold", "держать", bit(14), 1},
    {"float", "парить", bit(16), 1},
    {"tail", "хвост", bit(15), 1},
    END,
};

// Bits 5, 19 and 20 have no row, so flag2list logs them when they differ from the base.
// "cold_blood" is the spelling written, and "coldblood" is only read.
constexpr FLAG_ROW form_rows[] = {
    {"edible", "съедобный", bit(0), 1},
    {"poison", "ядовитый", bit(1), 1},
    {"magical", "магический", bit(2), 1},
    {"instant_decay", "мгновенно_истлевает", bit(3), 1},
    {"other", "иной", bit(4), 1},
    {"animal", "животное", bit(6), 1},
    {"sentient", "разумный", bit(7), 1},
    {"undead", "нежить", bit(8), 1},
    {"construct", "конструкт", bit(9), 1},
    {"mist", "туман", bit(10), 1},
    {"intangible", "бесплотный", bit(11), 1},
    {"biped", "двуногий", bit(12), 1},
    {"centaur", "кентавр", bit(13), 1},
    {"insect", "насекомое", bit(14), 1},
    {"spider", "паук", bit(15), 1},
    {"crustacean", "ракообразное", bit(16), 1},
    {"worm", "червь", bit(17), 1},
    {"blob", "слизь", bit(18), 1},
    {"mammal", "млекопитающее", bit(21), 1},
    {"bird", "птица", bit(22), 1},
    {"reptile", "рептилия", bit(23), 1},
    {"snake", "змея", bit(24), 1},
    {"dragon", "дракон", bit(25), 1},
    {"amphibian", "амфибия", bit(26), 1},
    {"fish", "рыба", bit(27), 1},
    {"cold_blood", "холоднокровный", bit(28), 1},
    {"coldblood", "холоднокровный", bit(28), 1},
    {"plant", "растение", bit(29), 1},
    END,
};

// These bits number parts of a body, not places to wear things: "head" is bit 0 here and bit 4 in
// wear_rows. "root" is bit 31, so value_by_name returns it as a negative int that is nevertheless
// a found value.
constexpr FLAG_ROW body_part_rows[] = {
    {"head", "голова", bit(0), 1},
    {"arms", "руки", bit(1), 1},
    {"legs", "ноги", bit(2), 1},
    {"heart", "сердце", bit(3), 1},
    {"brains", "мозг", bit(4), 1},
    {"guts", "внутренности", bit(5), 1},
    {"hands", "кисти", bit(6), 1},
    {"feet", "ступни", bit(7), 1},
    {"fingers", "пальцы", bit(8), 1},
    {"ear", "уши", bit(9), 1},
    {"eye", "глаза", bit(10), 1},
    {"long_tongue", "длинный_язык", bit(11), 1},
    {"longtongue", "длинный_язык", bit(11), 1},
    {"eyestalks", "глаза_на_стебельках", bit(12), 1},
    {"tentacles", "щупальца", bit(13), 1},
    {"fins", "плавники", bit(14), 1},
    {"wings", "крылья", bit(15), 1},
    {"tail", "хвост", bit(16), 1},
    {"claws", "когти", bit(20), 1},
    {"fangs", "клыки", bit(21), 1},
    {"horns", "рога", bit(22), 1},
    {"scales", "чешуя", bit(23), 1},
    {"tusks", "бивни", bit(24), 1},
    {"neck", "шея", bit(25), 1},
    {"coat", "шерсть", bit(26), 1},
    {"feathers", "перья", bit(27), 1},
    {"shell", "панцирь", bit(28), 1},
    {"stalk", "стебель", bit(29), 1},
    {"branch", "ветви", bit(30), 1},
    {"root", "корни", bit(31), 1},
    END,
};

// "close" finds "closeable" (bit 0), the first name it begins; "closed" is exact and gives bit 2.
constexpr FLAG_ROW container_rows[] = {
    {"closeable", "закрывается", bit(0), 1},
    {"pickproof", "не_взломать", bit(1), 1},
    {"closed", "закрыт", bit(2), 1},
    {"locked", "заперт", bit(3), 1},
    {"puton", "поверхность", bit(4), 1},
    {"willsave", "будет_сохранён", bit(5), 1},
    {"loaded", "загружен", bit(6), 1},
    {"willfree", "будет_освобождён", bit(7), 1},
    {"nocount", "без_счёта", bit(8), 1},
    END,
};

// Each colour is a pair of bits.
constexpr FLAG_ROW drink_rows[] = {
    {"poisoned", "отравлено", bit(0), 1},
    {"hot", "горячее", bit(1), 1},
    {"cold", "холодное", bit(2), 1},
    {"cyan", "голубое", bit(3) | bit(4), 1},
    {"magenta", "пурпурное", bit(3) | bit(5), 1},
    {"yellow", "жёлтое", bit(4) | bit(5), 1},
    {"light", "светлое", bit(6), 1},
    {"blurred", "мутное", bit(7), 1},
    {"dense", "густое", bit(8), 1},
    {"chemical", "химическое", bit(11), 1},
    {"physical", "физическое", bit(9), 1},
    {"magical", "магическое", bit(10), 1},
    END,
};

constexpr FLAG_ROW food_rows[] = {
    {"poisoned", "отравлена", bit(0), 1},
    END,
};

// "no" finds "normal_exit" (bit 0), because it begins that name too. It takes "no_" to reach
// "no_curse" (bit 1).
constexpr FLAG_ROW portal_rows[] = {
    {"normal_exit", "обычный_выход", bit(0), 1},
    {"no_curse", "не_для_проклятых", bit(1), 1},
    {"go_with", "вместе_со_спутниками", bit(2), 1},
    {"buggy", "сбоит", bit(3), 1},
    {"random", "случайный", bit(4), 1},
    END,
};

// The first fifteen bits follow a pattern: three times the number of the posture (stand 0, sit 1,
// rest 2, sleep 3, put 4) plus the place (at 0, on 1, in 2). "rest_on" is 3 * 2 + 1 = 7.
// "put_inside" follows as bit 15; the exact "put_in" still finds bit 14, though it also begins the
// longer name.
constexpr FLAG_ROW furniture_rows[] = {
    {"stand_at", "стоять_у", bit(0), 1},
    {"stand_on", "стоять_на", bit(1), 1},
    {"stand_in", "стоять_в", bit(2), 1},
    {"sit_at", "сидеть_у", bit(3), 1},
    {"sit_on", "сидеть_на", bit(4), 1},
    {"sit_in", "сидеть_в", bit(5), 1},
    {"rest_at", "отдыхать_у", bit(6), 1},
    {"rest_on", "отдыхать_на", bit(7), 1},
    {"rest_in", "отдыхать_в", bit(8), 1},
    {"sleep_at", "спать_у", bit(9), 1},
    {"sleep_on", "спать_на", bit(10), 1},
    {"sleep_in", "спать_в", bit(11), 1},
    {"put_at", "класть_у", bit(12), 1},
    {"put_on", "класть_на", bit(13), 1},
    {"put_in", "класть_в", bit(14), 1},
    {"put_inside", "класть_внутрь", bit(15), 1},
    END,
};

// Bits 5 and 6 have two names each, and "pickproof" and "nopass" are the ones written. "no" finds
// "nopick", the first row that begins with it. "closed" is bit 1 here but bit 2 in container_rows,
// so a door's value cannot be read with the container's table.
constexpr FLAG_ROW exit_rows[] = {
    {"door", "дверь", bit(0), 1},
    {"closed", "закрыта", bit(1), 1},
    {"locked", "заперта", bit(2), 1},
    {"pickproof", "не_взломать", bit(5), 1},
    {"nopick", "не_взломать", bit(5), 1},
    {"nopass", "не_пройти_сквозь", bit(6), 1},
    {"passproof", "не_пройти_сквозь", bit(6), 1},
    {"easy", "лёгкий_замок", bit(7), 1},
    {"hard", "трудный_замок", bit(8), 1},
    {"infuriating", "невыносимый_замок", bit(9), 1},
    {"noclose", "не_закрыть", bit(10), 1},
    {"nolock", "не_запереть", bit(11), 1},
    {"oneside", "односторонний", bit(24), 1},
    END,
};

// More than one name for a bit is common here, and the first is written: bit 20 comes out as
// "free_kill", whether it was read from "freekill" or "arena". Rows from bit 32 up, such as
// "noquit" and "observatory", do not fit in the int of value_by_name, which gives 0 for them. "de"
// finds "depleted" and not "dead", which stands later.
constexpr FLAG_ROW room_rows[] = {
    {"dark", "тёмная", bit(0), 1},
    {"no_mob", "без_мобов", bit(2), 1},
    {"nomob", "без_мобов", bit(2), 1},
    {"indoors", "в_помещении", bit(3), 1},
    {"private", "частная", bit(9), 1},
    {"safe", "безопасная", bit(10), 1},
    {"solitary", "одиночная", bit(11), 1},
    {"pet_shop", "зоомагазин", bit(12), 1},
    {"petshop", "зоомагазин", bit(12), 1},
    {"no_recall", "без_возврата", bit(13), 1},
    {"norecall", "без_возврата", bit(13), 1},
    {"imp_only", "только_высшим", bit(14), 1},
    {"gods_only", "только_богам", bit(15), 1},
    {"heroes_only", "только_героям", bit(16), 1},
    {"newbies_only", "только_новичкам", bit(17), 1},
    {"law", "закон", bit(18), 1},
    {"nowhere", "нигде", bit(19), 1},
    {"no_where", "нигде", bit(19), 1},
    {"free_kill", "арена", bit(20), 1},
    {"freekill", "арена", bit(20), 1},
    {"arena", "арена", bit(20), 1},
    {"no_teleport", "без_телепорта", bit(21), 1},
    {"noteleport", "без_телепорта", bit(21), 1},
    {"no_gate", "без_телепорта", bit(21), 1},
    {"nogate", "без_телепорта", bit(21), 1},
    {"pc_only", "только_игрокам", bit(22), 1},
    {"pconly", "только_игрокам", bit(22), 1},
    {"prison", "тюрьма", bit(23), 1},
    {"laboratory", "лаборатория", bit(24), 1},
    {"observatory", "обсерватория", bit(37), 1},
    {"depleted", "истощена", bit(25), 1},
    {"noquit", "без_выхода_из_игры", bit(32), 1},
    {"no_quit", "без_выхода_из_игры", bit(32), 1},
    {"no_login", "без_входа_в_игру", bit(6), 1},
    {"no_north", "без_севера", bit(26), 1},
    {"no_south", "без_юга", bit(27), 1},
    {"no_east", "без_востока", bit(28), 1},
    {"no_west", "без_запада", bit(29), 1},
    {"no_up", "без_верха", bit(30), 1},
    {"no_down", "без_низа", bit(31), 1},
    {"gray_wall", "серая_стена", bit(33), 1},
    {"graywall", "серая_стена", bit(33), 1},
    {"traps", "ловушки", bit(34), 1},
    {"labyrinth", "лабиринт", bit(35), 1},
    {"labirint", "лабиринт", bit(35), 1},
    {"return", "возврат", bit(36), 1},
    {"clear_blood", "смывает_кровь", bit(38), 1},
    {"dead", "мёртвая", bit(39), 1},
    {"bio", "био", bit(40), 1},
    {"no_transport", "без_транспорта", bit(41), 1},
    {"notransport", "без_транспорта", bit(41), 1},
    {"outdoors", "снаружи", bit(42), 1},
    {"light", "светлая", bit(43), 1},
    {"non_existence", "небытие", bit(44), 1},
    {"noquest", "без_заданий", bit(45), 1},
    {"no_quest", "без_заданий", bit(45), 1},
    {"noquests", "без_заданий", bit(45), 1},
    {"no_quests", "без_заданий", bit(45), 1},
    {"no_convoke", "без_созыва", bit(46), 1},
    {"noconvoke", "без_созыва", bit(46), 1},
    {"portals", "порталы", bit(47), 1},
    {"vars_save", "храним_переменные", bit(1), 1},
    END,
};

constexpr FLAG_ROW home_rows[] = {
    {"public", "общий", bit(0), 1},
    {"nowhere", "нигде", bit(1), 1},
    {"clan", "клановый", bit(2), 1},
    {"changed", "изменён", bit(3), 1},
    END,
};

// Only "law" has a Russian name of its own; "none" names no bit.
constexpr FLAG_ROW area_rows[] = {
    {"none", "none", 0, 1},
    {"changed", "changed", bit(0), 0},
    {"added", "added", bit(1), 0},
    {"loading", "loading", bit(2), 0},
    {"godsonly", "godsonly", bit(7), 1},
    {"hidden", "hidden", bit(9), 1},
    {"underconstr", "underconstr", bit(10), 1},
    {"fulleditmobs", "fulleditmobs", bit(14), 1},
    {"fulleditobjs", "fulleditobjs", bit(15), 1},
    {"fulleditroom", "fulleditroom", bit(16), 1},
    {"edit_progs", "edit_progs", bit(17), 1},
    {"attach_progs", "attach_progs", bit(18), 1},
    {"edit_resets", "edit_resets", bit(24), 1},
    {"create_objs", "create_objs", bit(19), 1},
    {"create_room", "create_room", bit(20), 1},
    {"create_mob", "create_mob", bit(21), 1},
    {"create_prog", "create_prog", bit(22), 1},
    {"disable_edit", "disable_edit", bit(23), 1},
    {"no_quests", "no_quests", bit(27), 1},
    {"noquests", "noquests", bit(27), 1},
    {"no_quest", "no_quest", bit(27), 1},
    {"noquest", "noquest", bit(27), 1},
    {"no_gating", "no_gating", bit(28), 1},
    {"nogating", "nogating", bit(28), 1},
    {"no_quit", "no_quit", bit(5), 1},
    {"noquit", "noquit", bit(5), 1},
    {"testing", "testing", bit(6), 1},
    {"no_weather", "no_weather", bit(29), 1},
    {"noweather", "noweather", bit(29), 1},
    {"fullsave", "fullsave", bit(11), 1},
    {"multifile", "multifile", bit(12), 1},
    {"below", "below", bit(13), 1},
    {"above", "above", bit(8), 1},
    {"no_improveskill", "no_improveskill", bit(30), 1},
    {"rooms_changed", "rooms_changed", bit(36), 0},
    {"mobs_changed", "mobs_changed", bit(37), 0},
    {"level_strict", "level_strict", bit(38), 1},
    {"law", "закон", bit(39), 1},
    END,
};

// "vo" finds "vorpal" (bit 4), since it stands before "voice" (bit 8), and "t" finds "twohands"
// before "throwing".
constexpr FLAG_ROW weapon_flag_rows[] = {
    {"flaming", "обжигает", bit(0), 1},
    {"frost", "замораживает", bit(1), 1},
    {"vampiric", "вампирское", bit(2), 1},
    {"sharp", "острое", bit(3), 1},
    {"vorpal", "обезглавливает", bit(4), 1},
    {"twohands", "двуручное", bit(5), 1},
    {"shocking", "бьёт_током", bit(6), 1},
    {"poison", "отравлено", bit(7), 1},
    {"voice", "голос", bit(8), 1},
    {"corrosive", "разъедает", bit(9), 1},
    {"throwing", "метательное", bit(10), 1},
    END,
};

// Who may use an object (its wear restrictions) and whom a filter selects.
constexpr FLAG_ROW char_filter_rows[] = {
    {"pc", "игрок", bit(0), 1},
    {"npc", "моб", bit(1), 1},
    {"undead", "нежить", bit(2), 1},
    {"pet", "питомец", bit(3), 1},
    {"nopk", "не_пк", bit(4), 1},
    {"ypk", "жёлтый_пк", bit(5), 1},
    {"rpk", "красный_пк", bit(6), 1},
    {"newbie", "новичок", bit(7), 1},
    {"mlt", "мультикласс", bit(8), 1},
    {"hero", "герой", bit(9), 1},
    {"nosc", "без_суперкласса", bit(10), 1},
    {"sc", "суперкласс", bit(11), 1},
    {"human", "человек", bit(12), 1},
    {"elf", "эльф", bit(13), 1},
    {"dwarf", "гном", bit(14), 1},
    {"giant", "великан", bit(15), 1},
    {"halfling", "полурослик", bit(16), 1},
    {"drow", "дроу", bit(17), 1},
    {"half-griffon", "полугрифон", bit(18), 1},
    {"sprite", "спрайт", bit(19), 1},
    {"centaur", "кентавр", bit(20), 1},
    {"ethereal", "эфирный", bit(21), 1},
    {"lizard", "ящер", bit(22), 1},
    {"size_tiny", "размер_крошечный", bit(23), 1},
    {"size_small", "размер_маленький", bit(24), 1},
    {"size_medium", "размер_средний", bit(25), 1},
    {"size_large", "размер_большой", bit(26), 1},
    {"size_huge", "размер_огромный", bit(27), 1},
    {"size_giant", "размер_гигантский", bit(28), 1},
    {"cleric", "клерик", bit(29), 1},
    {"mage", "маг", bit(30), 1},
    {"thief", "вор", bit(31), 1},
    {"warrior", "воин", bit(32), 1},
    {"necromancer", "некромант", bit(33), 1},
    {"paladin", "паладин", bit(34), 1},
    {"wizard", "волшебник", bit(35), 1},
    {"knight", "рыцарь", bit(36), 1},
    {"ninja", "ниндзя", bit(37), 1},
    {"druid", "друид", bit(38), 1},
    {"lycanthrope", "оборотень", bit(39), 1},
    {"ethos_lawful", "законопослушный", bit(40), 1},
    {"ethos_neutral", "нейтральный_уклад", bit(41), 1},
    {"ethos_chaotic", "хаотичный", bit(42), 1},
    {"align_good", "добрый", bit(43), 1},
    {"align_neutral", "нейтральный", bit(44), 1},
    {"align_evil", "злой", bit(45), 1},
    {"all", "все", bit(63), 1},
    END,
};
// Zero is the place "light", so "none" needs a value of its own, and its row comes first. That
// puts each other row one index above its value: "head" has value 6 and index 7. value_by_name
// gives 55555 for "none", whereas list2array takes the same word as the clearing word and returns
// no items.
constexpr FLAG_ROW wear_location_rows[] = {
    {"none", "нигде", 55555, 1},
    {"light", "свет", 0, 1},
    {"lfinger", "левый_палец", 1, 1},
    {"rfinger", "правый_палец", 2, 1},
    {"neck1", "шея1", 3, 1},
    {"neck2", "шея2", 4, 1},
    {"body", "тело", 5, 1},
    {"head", "голова", 6, 1},
    {"legs", "ноги", 7, 1},
    {"feet", "ступни", 8, 1},
    {"hands", "кисти", 9, 1},
    {"arms", "руки", 10, 1},
    {"shield", "щит", 11, 1},
    {"about", "вокруг_тела", 12, 1},
    {"waist", "пояс", 13, 1},
    {"lwrist", "левое_запястье", 14, 1},
    {"rwrist", "правое_запястье", 15, 1},
    {"wielded", "оружие", 16, 1},
    {"hold", "в_руке", 17, 1},
    {"floating", "парит", 18, 1},
    {"secondary", "второе_оружие", 19, 1},
    {"tail", "хвост", 20, 1},
    END,
};

// Index and value agree in these rows, so index_by_name and value_by_name give the same number for
// a found name. A row inserted anywhere but at the end would break that.
constexpr FLAG_ROW sector_rows[] = {
    {"inside", "внутри", 0, 1},
    {"city", "город", 1, 1},
    {"field", "поле", 2, 1},
    {"forest", "лес", 3, 1},
    {"hills", "холмы", 4, 1},
    {"mountain", "горы", 5, 1},
    {"swim", "мелководье", 6, 1},
    {"noswim", "глубокая_вода", 7, 1},
    {"underwater", "под_водой", 8, 1},
    {"air", "воздух", 9, 1},
    {"desert", "пустыня", 10, 1},
    END,
};

// Values 0, 6, 7, 14, 16 and 21 have no name.
constexpr FLAG_ROW item_type_rows[] = {
    {"light", "светильник", 1, 1},
    {"scroll", "свиток", 2, 1},
    {"wand", "жезл", 3, 1},
    {"staff", "посох", 4, 1},
    {"weapon", "оружие", 5, 1},
    {"treasure", "сокровище", 8, 1},
    {"armor", "доспех", 9, 1},
    {"potion", "зелье", 10, 1},
    {"clothing", "одежда", 11, 1},
    {"furniture", "мебель", 12, 1},
    {"trash", "мусор", 13, 1},
    {"container", "контейнер", 15, 1},
    {"drink", "сосуд", 17, 1},
    {"key", "ключ", 18, 1},
    {"food", "еда", 19, 1},
    {"money", "деньги", 20, 1},
    {"boat", "лодка", 22, 1},
    {"npc_corpse", "труп_моба", 23, 1},
    {"pc_corpse", "труп_игрока", 24, 1},
    {"fountain", "фонтан", 25, 1},
    {"pill", "пилюля", 26, 1},
    {"protect", "защита", 27, 1},
    {"map", "карта", 28, 1},
    {"portal", "портал", 29, 1},
    {"warp_stone", "камень_перемещения", 30, 1},
    {"room_key", "ключ_от_комнаты", 31, 1},
    {"gem", "самоцвет", 32, 1},
    {"jewelry", "украшение", 33, 1},
    {"jukebox", "музыкальный_ящик", 34, 1},
    {"tattoo", "татуировка", 35, 1},
    {"graffiti", "надпись", 36, 1},
    {"seed", "семя", 37, 1},
    {"newspaper", "газета", 38, 1},
    {"manual", "учебник", 39, 1},
    {"tail_weapon", "хвостовое_оружие", 40, 1},
    END,
};

// The values grow with the size and equal the row index, so both may be compared as an order.
constexpr FLAG_ROW size_rows[] = {
    {"tiny", "крошечный", 0, 1},
    {"small", "маленький", 1, 1},
    {"medium", "средний", 2, 1},
    {"large", "большой", 3, 1},
    {"huge", "огромный", 4, 1},
    {"giant", "гигантский", 5, 1},
    END,
};

// Row index and class number agree. "bow" shares no first letter with the
// rows it could follow, so no name finds another row whatever its place;
// "shield" is named so that a shield weapon can be written and read back.
constexpr FLAG_ROW weapon_class_rows[] = {
    {"exotic", "экзотический", 0, 1},
    {"sword", "меч", 1, 1},
    {"dagger", "кинжал", 2, 1},
    {"spear", "копьё", 3, 1},
    {"mace", "булава", 4, 1},
    {"axe", "топор", 5, 1},
    {"flail", "цеп", 6, 1},
    {"whip", "хлыст", 7, 1},
    {"polearm", "алебарда", 8, 1},
    {"bow", "лук", 9, 1},
    {"staff", "посох", 10, 1},
    {"shield", "щит", 11, 1},
    {"sabre", "кривой меч", 12, 1},
    END,
};

// A mobile's resistance adjustment for a kind is read under value - 100.
constexpr FLAG_ROW resist_kind_rows[] = {
    {"bash", "удар", 101, 1},
    {"pierce", "укол", 102, 1},
    {"slash", "рубящий", 103, 1},
    {"fire", "огонь", 104, 1},
    {"cold", "холод", 105, 1},
    {"lightning", "электричество", 106, 1},
    {"acid", "кислота", 107, 1},
    {"poison", "яд", 108, 1},
    {"negative", "чёрная", 109, 1},
    {"holy", "белая", 110, 1},
    {"energy", "энергия", 111, 1},
    {"mental", "разум", 112, 1},
    {"disease", "болезнь", 113, 1},
    {"water", "вода", 114, 1},
    {"light", "свет", 115, 1},
    {"other", "разное", 116, 1},
    {"harm", "боль", 117, 1},
    {"charm", "чары", 118, 1},
    {"sound", "звук", 119, 1},
    {"air", "воздух", 120, 1},
    {"earth", "земля", 121, 1},
    {"magic", "магия", 122, 1},
    END,
};

// The damage kinds by their own numbers, 0 (none) .. 22 (magic).
constexpr FLAG_ROW damage_type_rows[] = {
    {"None", "Нет", 0, 1},
    {"Bash", "Удар", 1, 1},
    {"Pierce", "Укол", 2, 1},
    {"Slash", "Рубящий", 3, 1},
    {"Fire", "Огонь", 4, 1},
    {"Cold", "Холод", 5, 1},
    {"Lightning", "Электричество", 6, 1},
    {"Acid", "Кислота", 7, 1},
    {"Poison", "Яд", 8, 1},
    {"Negative", "Чёрная", 9, 1},
    {"Holy", "Белая", 10, 1},
    {"Energy", "Энергия", 11, 1},
    {"Mental", "Разум", 12, 1},
    {"Disease", "Болезнь", 13, 1},
    {"Water", "Вода", 14, 1},
    {"Light", "Свет", 15, 1},
    {"Other", "Разное", 16, 1},
    {"Harm", "Боль", 17, 1},
    {"Charm", "Чары", 18, 1},
    {"Sound", "Звук", 19, 1},
    {"Air", "Воздух", 20, 1},
    {"Earth", "Земля", 21, 1},
    {"Magic", "Магия", 22, 1},
    END,
};

// A leading "*" hides the location from ordinary viewers. The five saving
// throws share one name: they are read as one. The spell damage bonuses
// came last and stay last.
constexpr FLAG_ROW apply_location_rows[] = {
    {"*none", "*нет", 0, 1},
    {"Str", "Сила", 1, 1},
    {"Dex", "Ловкость", 2, 1},
    {"Int", "Интеллект", 3, 1},
    {"Wis", "Мудрость", 4, 1},
    {"Con", "Сложение", 5, 1},
    {"Sex", "Пол", 6, 1},
    {"*Class", "*Класс", 7, 1},
    {"Level", "Уровень", 8, 1},
    {"*Age", "*Возраст", 9, 1},
    {"*Height", "*Рост", 10, 1},
    {"*Weight", "*Вес", 11, 1},
    {"Mana", "Мана", 12, 1},
    {"Hp", "Жизнь", 13, 1},
    {"Move", "Движение", 14, 1},
    {"*Gold", "*Золото", 15, 1},
    {"*Exp", "*Опыт", 16, 1},
    {"AC", "Броня", 17, 1},
    {"HR", "Попадание", 18, 1},
    {"DR", "Урон", 19, 1},
    {"SVS", "Защита", 20, 1},
    {"SVS", "Защита", 21, 1},
    {"SVS", "Защита", 22, 1},
    {"SVS", "Защита", 23, 1},
    {"SVS", "Защита", 24, 1},
    {"*Spellaffect", "*Эффект", 25, 1},
    {"*Align", "*Натура", 26, 1},
    {"Size", "Размер", 27, 1},
    {"*Carry", "*Ноша", 28, 1},
    {"*Integer", "*Число", 29, 1},
    {"resist all", "сопротивление всему", 100, 1},
    {"resist bash", "сопротивление удару", 101, 1},
    {"resist pierce", "сопротивление уколу", 102, 1},
    {"resist slash", "сопротивление рубящему", 103, 1},
    {"resist fire", "сопротивление огню", 104, 1},
    {"resist cold", "сопротивление холоду", 105, 1},
    {"resist lightning", "сопротивление электричеству", 106, 1},
    {"resist acid", "сопротивление кислоте", 107, 1},
    {"resist poison", "сопротивление яду", 108, 1},
    {"resist negative", "сопротивление чёрной магии", 109, 1},
    {"resist holy", "сопротивление белой магии", 110, 1},
    {"resist energy", "сопротивление энергии", 111, 1},
    {"resist mental", "сопротивление разуму", 112, 1},
    {"resist disease", "сопротивление болезням", 113, 1},
    {"resist water", "сопротивление воде", 114, 1},
    {"resist light", "сопротивление свету", 115, 1},
    {"resist other", "сопротивление разному", 116, 1},
    {"resist harm", "сопротивление боли", 117, 1},
    {"resist charm", "сопротивление чарам", 118, 1},
    {"resist sound", "сопротивление звуку", 119, 1},
    {"resist air", "сопротивление воздуху", 120, 1},
    {"resist earth", "сопротивление земле", 121, 1},
    {"resist magic", "сопротивление магии", 122, 1},
    {"heal bonus", "бонус лечения", 150, 1},
    {"spell", "заклинание", 1000, 1},
    {"*form", "*форма", 1001, 1},
    {"*Unfade", "*Неугасающий", 1002, 1},
    {"position", "состояние", 1003, 1},
    {"*char flag", "*чару флаг", 2000, 1},
    {"resistance to", "стойкость к", 2001, 1},
    {"immunity to", "иммунитет к", 2002, 1},
    {"vulnerability to", "уязвимость к", 2003, 1},
    {"object flag", "объекту флаг", 2004, 1},
    {"weapon flag", "оружию флаг", 2005, 1},
    {"weapon rune", "оружию руну", 2006, 1},
    {"spell damage", "урон заклинаний", 151, 1},
    {"damage fire", "урон огнём", 155, 1},
    {"damage cold", "урон холодом", 156, 1},
    {"damage lightning", "урон электричеством", 157, 1},
    {"damage acid", "урон кислотой", 158, 1},
    {"damage poison", "урон ядом", 159, 1},
    {"damage negative", "урон чёрной магией", 160, 1},
    {"damage holy", "урон белой магией", 161, 1},
    {"damage energy", "урон энергией", 162, 1},
    {"damage mental", "урон разумом", 163, 1},
    {"damage disease", "урон болезнью", 164, 1},
    {"damage water", "урон водой", 165, 1},
    {"damage light", "урон светом", 166, 1},
    {"damage other", "урон разным", 167, 1},
    {"damage harm", "урон болью", 168, 1},
    {"damage charm", "урон чарами", 169, 1},
    {"damage sound", "урон звуком", 170, 1},
    {"damage air", "урон воздухом", 171, 1},
    {"damage earth", "урон землёй", 172, 1},
    END,
};

// Where an affect came from, as scripts name it; "unknown" last, as the
// scripts' list has it, though its bit is the lowest.
constexpr FLAG_ROW affect_origin_rows[] = {
    {"spell", "заклинание", bit(1), 1},
    {"wand", "палочка", bit(2), 1},
    {"staff", "посох", bit(3), 1},
    {"scroll", "свиток", bit(4), 1},
    {"food", "еда", bit(5), 1},
    {"pill", "пилюля", bit(6), 1},
    {"potion", "зелье", bit(7), 1},
    {"drink", "питьё", bit(8), 1},
    {"secondary", "вторичный", bit(9), 1},
    {"room", "комната", bit(10), 1},
    {"hit", "удар", bit(11), 1},
    {"skill", "умение", bit(12), 1},
    {"raceskill", "расовое_умение", bit(13), 1},
    {"equipment", "экипировка", bit(14), 1},
    {"nature", "природа", bit(15), 1},
    {"quest", "задание", bit(16), 1},
    {"rune", "руна", bit(17), 1},
    {"script", "скрипт", bit(18), 1},
    {"bio", "био", bit(19), 1},
    {"unknown", "неизвестно", bit(0), 1},
    END,
};

// Rows still to come with the components that own these fields.
constexpr FLAG_ROW plr_act_rows[] = {END};
constexpr FLAG_ROW config_rows[] = {END};
constexpr FLAG_ROW comm_rows[] = {END};

} // namespace

// ---------------------------------------------------------------------------
// Tables

constinit const FLAG_TABLE mob_act_flag_table = {0, mob_act_rows};
// The leading number is the is_enum mark: with 1 a value is one row, with 0 it is a sum of bits.
// names_of and int2key go by it. flag2list, list2flag and edit_value do not look at it and always
// combine bits, so they suit the tables marked 0. constinit has the compiler insist on constant
// initialization, so the tables are ready before any code that runs at startup.
constinit const FLAG_TABLE plr_act_flag_table = {0, plr_act_rows};
constinit const FLAG_TABLE config_flag_table = {0, config_rows};
constinit const FLAG_TABLE extra_flag_table = {0, extra_rows};
constinit const FLAG_TABLE affect_flag_table = {0, affect_rows};
constinit const FLAG_TABLE race_flag_table = {0, race_rows};
constinit const FLAG_TABLE offensive_flag_table = {0, offensive_rows};
constinit const FLAG_TABLE immunity_flag_table = {0, immunity_rows};
constinit const FLAG_TABLE resistance_flag_table = {0, resistance_rows};
// This table points at the same array as the one above it, so a row changed for resistances
// changes for vulnerabilities too.
constinit const FLAG_TABLE vulnerability_flag_table = {0, resistance_rows};
constinit const FLAG_TABLE wear_flag_table = {0, wear_rows};
constinit const FLAG_TABLE form_flag_table = {0, form_rows};
constinit const FLAG_TABLE body_part_flag_table = {0, body_part_rows};
// Here a place is one number, while wear_flag_table has a bit for a kind of place. "head" is 6
// here and bit 4 there, and the single bit "finger" stands against two places, 1 and 2.
constinit const FLAG_TABLE wear_location_table = {1, wear_location_rows};
constinit const FLAG_TABLE container_flag_table = {0, container_rows};
constinit const FLAG_TABLE exit_flag_table = {0, exit_rows};
constinit const FLAG_TABLE room_flag_table = {0, room_rows};
// The row "none" of value 0 is passed over when a set is written, and list2flag takes the word as
// clearing before it gets to a lookup. The row matters for value_by_name, which gives 0 for it and
// not -1, and it appears in the list of edit_value.
constinit const FLAG_TABLE area_flag_table = {0, area_rows};
constinit const FLAG_TABLE sector_table = {1, sector_rows};
// The numbers have gaps, so a row's index is not its type: "treasure" has index 5 and value 8.
// names_of gives null for a number in a gap, such as 6.
constinit const FLAG_TABLE item_type_table = {1, item_type_rows};
constinit const FLAG_TABLE position_table = {1, position_rows};
constinit const FLAG_TABLE sex_table = {1, sex_rows};
constinit const FLAG_TABLE size_table = {1, size_rows};
constinit const FLAG_TABLE weapon_class_table = {1, weapon_class_rows};
constinit const FLAG_TABLE weapon_flag_table = {0, weapon_flag_rows};
constinit const FLAG_TABLE resist_kind_table = {1, resist_kind_rows};
// Three tables are tied together by these numbers. A kind's value in resist_kind_table is its
// value here plus 100, and apply_location_table has the resistance to it under that same number:
// cold is 5, 105 and 105. The damage bonuses there are this number plus 151, so fire, 4, is 155.
// Renumbering a kind means changing all of them.
constinit const FLAG_TABLE damage_type_table = {1, damage_type_rows};
constinit const FLAG_TABLE comm_flag_table = {0, comm_rows};
constinit const FLAG_TABLE social_flag_table = {0, social_rows};
constinit const FLAG_TABLE act_message_flag_table = {0, act_message_rows};
constinit const FLAG_TABLE mud_state_flag_table = {0, mud_state_rows};
// "all" is a bit of its own, 63, and sets none of the others, unlike the "all" of
// act_message_rows, which is the sum 0xF. As it lies above bit 31, value_by_name gives 0 for it.
constinit const FLAG_TABLE char_filter_flag_table = {0, char_filter_rows};
// Many names here contain blanks, so they are found when the whole text is looked up:
// value_by_name gives 104 for "resist fire". The list readers split at blanks and would look up
// "resist" alone, which is 100, "resist all". Of the five rows named "SVS" a lookup by name gives
// the first, 20, while names_of shows the same name for 20 to 24.
constinit const FLAG_TABLE apply_location_table = {1, apply_location_rows};
constinit const FLAG_TABLE drink_flag_table = {0, drink_rows};
constinit const FLAG_TABLE food_flag_table = {0, food_rows};
constinit const FLAG_TABLE portal_flag_table = {0, portal_rows};
constinit const FLAG_TABLE furniture_flag_table = {0, furniture_rows};
constinit const FLAG_TABLE home_flag_table = {0, home_rows};
constinit const FLAG_TABLE affect_origin_flag_table = {0, affect_origin_rows};
