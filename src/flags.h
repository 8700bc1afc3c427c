// Named bit sets and enumerations: one static table per set, turning values
// into names for display and data files and names typed or read back into
// values; and the letter form of 64-bit flag sets used by older data files.
#pragma once

#include <cstddef>
#include <cstdint>

struct CHAR_DATA;

// One name of a table. Several rows may share a value (aliases); a row of a
// flag table may hold several bits (a combined name).
struct FLAG_ROW {
    const char* name; // null ends the table
    const char* russian_name;
    uint64_t value;
    uint8_t mark; // 0 on states only the game sets; not read here
};

// Names are matched without regard to case: a word matches a name it is a
// prefix of; an exact row wins, else the first matching row in table order.
struct FLAG_TABLE {
    uint8_t is_enum; // 1: a value is one row's value; 0: any set of bits
    const FLAG_ROW* rows;

    int row_count() const;

    // Enumeration: the name of the row holding exactly value, or null. Flag
    // set: the names of the rows whose bits are all in value, in row order,
    // ", "-joined; the bits of a named row are taken out of value first, so
    // an alias or a combined row is not named again. "none"/"нет" when no
    // row is named. Static buffer of 512 bytes, overwritten by the next call.
    const char* names_of(bool russian, uint64_t value) const;

    // English names. value_by_name gives the low 32 bits; both give -1 when
    // no row matches.
    int value_by_name(const char* text) const;
    int64_t value64_by_name(const char* text) const;
    const FLAG_ROW* row_by_name(const char* text, bool russian) const;
    int index_by_name(const char* text) const;

    // The English names of the non-zero values, blank-separated: for an
    // enumeration each value's row name (an unknown value is logged and
    // skipped), for a flag set each value's names_of; "none" when nothing
    // is written. A name that does not fit in size bytes is left out.
    void int2key(const int* values, int count, char* out, size_t size) const;
    template <size_t N>
    void int2key(const int* values, int count, char (&out)[N]) const
    {
        int2key(values, count, out, N);
    }

    // value as a difference from base: the name of each row whose bits
    // value adds, "-" and the name of each row whose bits it takes away.
    // Equal values (or nothing nameable) give "none" and false. Bits that
    // cannot be written (no row names them, or out is full) are logged.
    bool flag2list(uint64_t value, char* out, size_t size, uint64_t base) const;
    template <size_t N>
    bool flag2list(uint64_t value, char (&out)[N], uint64_t base) const
    {
        return flag2list(value, out, N, base);
    }

    // The value of each word's row into out (at most max of them); unknown
    // words are logged and skipped; a word "0" or "none" gives 0 items.
    int list2array(const char* text, int* out, int max) const;
    template <size_t N>
    int list2array(const char* text, int (&out)[N]) const
    {
        return list2array(text, out, int(N));
    }

    // Words, bare or after "+", set their row's bits in value; after "-"
    // they clear them; "0" or "none" gives 0. Unknown words are told to the
    // character (then a hint, else "Готово."), or logged without one.
    uint64_t list2flag(const char* text, uint64_t value, CHAR_DATA* ch_or_null) const;

    // "?" or "help" lists the names to the character; any other text goes
    // through list2flag and is stored in *value.
    void edit_value(CHAR_DATA* ch, uint64_t* value, const char* text) const;
};

// ---------------------------------------------------------------------------
// Letter flags: bits 0-25 are "A".."Z", 26-51 "a".."z", 52-63 the cp1251
// letters "а".."л" (0xE0..0xEB).

constexpr size_t FLAG_LETTERS_SIZE = 65; // 64 letters and the terminator

bool is_flag_letter(unsigned char c);
// The bit of a flag letter, 0 for any other character.
uint64_t letter_bit(unsigned char c);
// The letters of the set bits in bit order, or "0" when none; out holds
// FLAG_LETTERS_SIZE bytes. Returns out.
char* flag_letters(char* out, uint64_t value);
// The bits of every flag letter of text; other characters are ignored.
uint64_t letters_to_flags(const char* text);

// ---------------------------------------------------------------------------
// The tables. Each is filled by the component that owns its field; until
// then it holds no rows.

extern const FLAG_TABLE mob_act_flag_table;       // act flags of mobiles
extern const FLAG_TABLE plr_act_flag_table;       // act flags of players
extern const FLAG_TABLE config_flag_table;        // player configuration
extern const FLAG_TABLE extra_flag_table;         // object extra flags
extern const FLAG_TABLE affect_flag_table;        // affect bits
extern const FLAG_TABLE race_flag_table;          // race flags
extern const FLAG_TABLE offensive_flag_table;     // combat behaviour of mobiles
extern const FLAG_TABLE immunity_flag_table;      // damage kinds a mobile ignores
extern const FLAG_TABLE resistance_flag_table;    // damage kinds it resists
extern const FLAG_TABLE vulnerability_flag_table; // damage kinds it suffers more from
extern const FLAG_TABLE wear_flag_table;          // where an object can be worn
extern const FLAG_TABLE form_flag_table;          // body forms
extern const FLAG_TABLE body_part_flag_table;     // body parts
extern const FLAG_TABLE wear_location_table;      // enum: worn positions
extern const FLAG_TABLE container_flag_table;     // container flags
extern const FLAG_TABLE exit_flag_table;          // exit and door flags
extern const FLAG_TABLE room_flag_table;          // room flags
extern const FLAG_TABLE area_flag_table;          // area flags
extern const FLAG_TABLE sector_table;             // enum: room sectors
extern const FLAG_TABLE item_type_table;          // enum: object item types
extern const FLAG_TABLE position_table;           // enum: positions
extern const FLAG_TABLE sex_table;                // enum: sexes
extern const FLAG_TABLE size_table;               // enum: sizes
extern const FLAG_TABLE weapon_class_table;       // enum: weapon classes
extern const FLAG_TABLE weapon_flag_table;        // weapon flags
extern const FLAG_TABLE resist_kind_table;        // enum: damage kinds, "bash" .. "magic"
extern const FLAG_TABLE damage_type_table;        // enum: damage kinds, "None" .. "Magic"
extern const FLAG_TABLE comm_flag_table;          // communication flags
extern const FLAG_TABLE social_flag_table;        // social restrictions
extern const FLAG_TABLE act_message_flag_table;   // flags of the message formatter
extern const FLAG_TABLE mud_state_flag_table;     // named bits of the mud-state word
extern const FLAG_TABLE char_filter_flag_table;   // character classification filters, wear restrictions
extern const FLAG_TABLE apply_location_table;     // enum: affect locations
extern const FLAG_TABLE drink_flag_table;         // flags of drink containers
extern const FLAG_TABLE food_flag_table;          // flags of food
extern const FLAG_TABLE portal_flag_table;        // portal behaviour
extern const FLAG_TABLE furniture_flag_table;     // how furniture is used
extern const FLAG_TABLE home_flag_table;          // flags of mansion rooms
extern const FLAG_TABLE affect_origin_flag_table; // where an affect came from (AFFECT_FROM_*)
