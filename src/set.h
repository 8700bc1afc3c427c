// The immortals' editors of the running world: set (numbers and texts of
// characters, objects, rooms and skills), flag (any flag word through its
// flag table) and string (names, descriptions, titles, kill texts, extra
// descriptions).
#pragma once

#include <cstdint>

struct CHAR_DATA;
struct FLAG_TABLE;

// Permission bits of a set_char_fields row.
constexpr int SET_ON_PLAYERS = 0x1;
constexpr int SET_ON_MOBILES = 0x2;
constexpr int SET_TEXT = 0x8;
// Below the row's level but at its self-level an immortal may set it on
// himself.
constexpr int SET_SELF = 0x20;

// Called with the number (0 for a text field) and the text (null for a
// number field); true when the "set to" line is due.
using SetCharSetter = bool (*)(CHAR_DATA* actor, CHAR_DATA* target, int number, const char* text);

struct SetCharField {
    const char* name; // exact, case-sensitive; null ends the table
    const char* description;
    SetCharSetter setter;
    int bits;
    int level;
    int self_level;
};
extern const SetCharField set_char_fields[];

// Target kinds of a flag_fields row.
constexpr int FLAG_ON_PLAYERS = 1;
constexpr int FLAG_ON_MOBILES = 2;
constexpr int FLAG_ON_ROOMS = 4;
constexpr int FLAG_ON_OBJECTS = 8;
constexpr int FLAG_ON_AREAS = 16;

struct FlagField {
    const char* name; // exact; null ends the table
    const char* description;
    int kinds;
    int level;
    const FLAG_TABLE* table;
};
extern const FlagField flag_fields[];

// A number typed to set: a value beyond the 32-bit range is clamped to it;
// anything but a number is 0.
int set_typed_number(const char* text);
// The same in 64 bits, for whole flag words.
int64_t set_typed_number64(const char* text);

// One of the mobile's level (ldr .. lmana) or percent (pdr .. pmana)
// additions, stored in its prototype; the prototype's statistics are then
// worked out again from the mobile's level and copied to the mobile. False
// with a message for an unknown field or a value out of range.
bool set_mob_bonus(CHAR_DATA* actor, CHAR_DATA* mobile, const char* field, int value);
