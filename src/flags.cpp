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
    if (!*text)
        return false;
    size_t length = 0;
    *too_long = false;
    for (; *text && !is_blank(*text); ++text) {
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
    return !strcmp(word, "0") || !text_differs(word, "none");
}

// Appends word to out (size bytes, already terminated), after separator
// when out is not empty. Nothing is appended when the whole does not fit.
bool append_word(char* out, size_t size, size_t& length, const char* separator, const char* prefix,
                 const char* word)
{
    size_t separator_length = length ? strlen(separator) : 0;
    size_t prefix_length = strlen(prefix);
    size_t word_length = strlen(word);
    if (length + separator_length + prefix_length + word_length >= size)
        return false;
    if (separator_length)
        memcpy(out + length, separator, separator_length);
    length += separator_length;
    memcpy(out + length, prefix, prefix_length);
    length += prefix_length;
    memcpy(out + length, word, word_length + 1);
    length += word_length;
    return true;
}

void put_none(char* out, size_t size)
{
    if (size)
        snprintf(out, size, "%s", "none");
}

const char* row_name(const FLAG_ROW& row, bool russian)
{
    return russian && row.russian_name ? row.russian_name : row.name;
}

} // namespace

int FLAG_TABLE::row_count() const
{
    int count = 0;
    while (rows[count].name)
        ++count;
    return count;
}

const char* FLAG_TABLE::names_of(bool russian, uint64_t value) const
{
    if (is_enum) {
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
        if (!row->value || (rest & row->value) != row->value)
            continue;
        if (!append_word(buffer, sizeof buffer, length, ", ", "", row_name(*row, russian)))
            break;
        rest &= ~row->value;
    }
    if (!length)
        return russian ? "нет" : "none";
    return buffer;
}

const FLAG_ROW* FLAG_TABLE::row_by_name(const char* text, bool russian) const
{
    if (!text || !*text)
        return nullptr;
    const FLAG_ROW* first = nullptr;
    for (const FLAG_ROW* row = rows; row->name; ++row) {
        const char* name = russian ? row->russian_name : row->name;
        if (!name || prefix_differs(text, name))
            continue;
        if (last_match_exact)
            return row;
        if (!first)
            first = row;
    }
    return first;
}

int FLAG_TABLE::value_by_name(const char* text) const
{
    const FLAG_ROW* row = row_by_name(text, false);
    return row ? int(uint32_t(row->value)) : -1;
}

int64_t FLAG_TABLE::value64_by_name(const char* text) const
{
    const FLAG_ROW* row = row_by_name(text, false);
    return row ? int64_t(row->value) : -1;
}

int FLAG_TABLE::index_by_name(const char* text) const
{
    const FLAG_ROW* row = row_by_name(text, false);
    return row ? int(row - rows) : -1;
}

void FLAG_TABLE::int2key(const int* values, int count, char* out, size_t size) const
{
    if (!size)
        return;
    out[0] = '\0';
    size_t length = 0;
    for (int i = 0; i < count; ++i) {
        int value = values[i];
        if (!value)
            continue;
        const char* names;
        if (is_enum) {
            names = names_of(false, uint64_t(int64_t(value)));
            if (!names) {
                log_warning("int2key: Unknown value: %d will be ignored.", value);
                continue;
            }
        } else {
            // The int holds the low 32 bits of a set; no sign extension.
            names = names_of(false, uint32_t(value));
        }
        append_word(out, size, length, " ", "", names);
    }
    if (!length)
        put_none(out, size);
}

bool FLAG_TABLE::flag2list(uint64_t value, char* out, size_t size, uint64_t base) const
{
    if (!size)
        return false;
    out[0] = '\0';
    size_t length = 0;
    uint64_t added = value & ~base;
    uint64_t removed = base & ~value;
    for (const FLAG_ROW* row = rows; row->name && (added | removed); ++row) {
        if (!row->value)
            continue;
        if ((added & row->value) == row->value) {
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
        char letters[FLAG_LETTERS_SIZE];
        log_bug("flag2list: Not all bits was translated: '%s'.", flag_letters(letters, added | removed));
    }
    if (!length) {
        put_none(out, size);
        return false;
    }
    return true;
}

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
        if (count >= max) {
            log_bug("list2array: too many items - truncated.");
            return count;
        }
        const FLAG_ROW* row = too_long ? nullptr : row_by_name(word, false);
        if (!row) {
            log_bug("list2array: found wrong word: '%s'", word);
            continue;
        }
        out[count++] = int(uint32_t(row->value));
    }
    return count;
}

uint64_t FLAG_TABLE::list2flag(const char* text, uint64_t value, CHAR_DATA* ch_or_null) const
{
    bool wrong = false;
    char word[WORD_SIZE];
    bool too_long;
    while (text && next_word(text, word, &too_long)) {
        if (is_clearing_word(word)) {
            value = 0;
            break;
        }
        const char* name = word;
        char sign = '+';
        if (*name == '+' || *name == '-')
            sign = *name++;
        const FLAG_ROW* row = too_long ? nullptr : row_by_name(name, false);
        if (!row) {
            wrong = true;
            if (ch_or_null) {
                char message[WORD_SIZE + 64];
                snprintf(message, sizeof message, "'%s' - неверное значение флага.\r\n", name);
                write_to_char(message, ch_or_null);
            } else {
                log_bug("list2flag: found wrong word: '%s'", name);
            }
            continue;
        }
        if (sign == '-')
            value &= ~row->value;
        else
            value |= row->value;
    }
    if (ch_or_null)
        write_to_char(wrong ? "Hабери {C?{w вместо значения флага, чтобы увидеть список значений.\r\n"
                            : "Готово.\r\n",
                      ch_or_null);
    return value;
}

void FLAG_TABLE::edit_value(CHAR_DATA* ch, uint64_t* value, const char* text) const
{
    if (!text)
        text = "";
    const char* rest = text;
    char word[WORD_SIZE];
    bool too_long;
    bool asks_list = next_word(rest, word, &too_long) && (!strcmp(word, "?") || !text_differs(word, "help"));
    while (*rest && is_blank(*rest))
        ++rest;
    if (asks_list && !*rest) {
        std::string list = "Возможные значения:\r\n";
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
    return letter_bit(c) != 0;
}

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
    if (p == out)
        *p++ = '0';
    *p = '\0';
    return out;
}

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

constexpr FLAG_ROW END = {nullptr, nullptr, 0, 0};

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

// Rows still to come with the components that own these fields.
constexpr FLAG_ROW mob_act_rows[] = {END};
constexpr FLAG_ROW plr_act_rows[] = {END};
constexpr FLAG_ROW config_rows[] = {END};
constexpr FLAG_ROW extra_rows[] = {END};
constexpr FLAG_ROW affect_rows[] = {END};
constexpr FLAG_ROW race_rows[] = {END};
constexpr FLAG_ROW offensive_rows[] = {END};
constexpr FLAG_ROW immunity_rows[] = {END};
constexpr FLAG_ROW resistance_rows[] = {END};
constexpr FLAG_ROW vulnerability_rows[] = {END};
constexpr FLAG_ROW wear_rows[] = {END};
constexpr FLAG_ROW form_rows[] = {END};
constexpr FLAG_ROW body_part_rows[] = {END};
constexpr FLAG_ROW wear_location_rows[] = {END};
constexpr FLAG_ROW container_rows[] = {END};
constexpr FLAG_ROW exit_rows[] = {END};
constexpr FLAG_ROW room_rows[] = {END};
constexpr FLAG_ROW area_rows[] = {END};
constexpr FLAG_ROW sector_rows[] = {END};
constexpr FLAG_ROW item_type_rows[] = {END};
constexpr FLAG_ROW size_rows[] = {END};
constexpr FLAG_ROW weapon_class_rows[] = {END};
constexpr FLAG_ROW weapon_flag_rows[] = {END};
constexpr FLAG_ROW resist_kind_rows[] = {END};
constexpr FLAG_ROW damage_type_rows[] = {END};
constexpr FLAG_ROW comm_rows[] = {END};
constexpr FLAG_ROW char_filter_rows[] = {END};
constexpr FLAG_ROW apply_location_rows[] = {END};

} // namespace

// ---------------------------------------------------------------------------
// Tables

constinit const FLAG_TABLE mob_act_flag_table = {0, mob_act_rows};
constinit const FLAG_TABLE plr_act_flag_table = {0, plr_act_rows};
constinit const FLAG_TABLE config_flag_table = {0, config_rows};
constinit const FLAG_TABLE extra_flag_table = {0, extra_rows};
constinit const FLAG_TABLE affect_flag_table = {0, affect_rows};
constinit const FLAG_TABLE race_flag_table = {0, race_rows};
constinit const FLAG_TABLE offensive_flag_table = {0, offensive_rows};
constinit const FLAG_TABLE immunity_flag_table = {0, immunity_rows};
constinit const FLAG_TABLE resistance_flag_table = {0, resistance_rows};
constinit const FLAG_TABLE vulnerability_flag_table = {0, vulnerability_rows};
constinit const FLAG_TABLE wear_flag_table = {0, wear_rows};
constinit const FLAG_TABLE form_flag_table = {0, form_rows};
constinit const FLAG_TABLE body_part_flag_table = {0, body_part_rows};
constinit const FLAG_TABLE wear_location_table = {1, wear_location_rows};
constinit const FLAG_TABLE container_flag_table = {0, container_rows};
constinit const FLAG_TABLE exit_flag_table = {0, exit_rows};
constinit const FLAG_TABLE room_flag_table = {0, room_rows};
constinit const FLAG_TABLE area_flag_table = {0, area_rows};
constinit const FLAG_TABLE sector_table = {1, sector_rows};
constinit const FLAG_TABLE item_type_table = {1, item_type_rows};
constinit const FLAG_TABLE position_table = {1, position_rows};
constinit const FLAG_TABLE sex_table = {1, sex_rows};
constinit const FLAG_TABLE size_table = {1, size_rows};
constinit const FLAG_TABLE weapon_class_table = {1, weapon_class_rows};
constinit const FLAG_TABLE weapon_flag_table = {0, weapon_flag_rows};
constinit const FLAG_TABLE resist_kind_table = {1, resist_kind_rows};
constinit const FLAG_TABLE damage_type_table = {1, damage_type_rows};
constinit const FLAG_TABLE comm_flag_table = {0, comm_rows};
constinit const FLAG_TABLE social_flag_table = {0, social_rows};
constinit const FLAG_TABLE act_message_flag_table = {0, act_message_rows};
constinit const FLAG_TABLE mud_state_flag_table = {0, mud_state_rows};
constinit const FLAG_TABLE char_filter_flag_table = {0, char_filter_rows};
constinit const FLAG_TABLE apply_location_table = {1, apply_location_rows};
