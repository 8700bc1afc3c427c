// The message formatter: one call, a text for every recipient.
#pragma once

#include <cstdint>

struct CHAR_DATA;
struct OBJ_DATA;

// Recipient and filter bits.
constexpr int TO_SELF = 0x1;
constexpr int TO_OTHERS = 0x2;
constexpr int TO_VICT = 0x4;
constexpr int TO_CHAR = 0x8;
constexpr int TO_EQUAL = 0x10;
constexpr int TO_NOTEQUAL = 0x20;
constexpr int TO_SAVEINBUF = 0x40;
constexpr int TO_FIGHTSPAM = 0x80;
constexpr int TO_OTHERSPAM = 0x100;
constexpr int TO_SKILLSPAM = 0x200;
constexpr int TO_IMMSONLY = 0x400;
constexpr int TO_ADDHELP = 0x800;
constexpr int TO_NOLINEFEED = 0x1000;
constexpr int TO_CHECKTWIT = 0x2000;
constexpr int TO_NOTRIGGER = 0x4000;
constexpr int TO_SPELLSPAM = 0x8000;
constexpr int TO_FORMAT = 0x10000;
constexpr int TO_VIS_C1 = 0x20000;
constexpr int TO_VIS_C2 = 0x40000;
constexpr int TO_VIS_O1 = 0x80000;
constexpr int TO_VIS_O2 = 0x100000;
constexpr int TO_VIS_ANY = 0x200000;
constexpr int TO_VISALWAYS_C1 = 0x400000;
constexpr int TO_NOTBLIND = 0x800000;
constexpr int TO_VISALWAYS_C2 = 0x1000000;
constexpr int TO_VISALWAYS_O1 = 0x2000000;
constexpr int TO_VISALWAYS_O2 = 0x4000000;
constexpr int TO_ENCODE = 0x8000000;
constexpr int TO_IGNORE_MORPH = 0x10000000;
constexpr int TO_ROOM = 0x6;
constexpr int TO_ALL = 0xF;
constexpr int TO_VISALWAYS_ALL = 0x7400000;

// What the formatter guarantees about its texts.
constexpr int ACT_TYPED_SIZE = 4608;     // the format after the printf pass
constexpr int ACT_EXPANDED_SIZE = 16384; // one recipient's text, cut safely beyond
constexpr int ACT_WRAP_WIDTH = 80;
constexpr unsigned ACT_REPLAY_LIMIT = 32768;

// Names and values of the flag bits, as scripts write them; combined names

// A per-recipient format: null keeps the one given.
using ActBuilder = const char* (*)(CHAR_DATA* recipient, void* context);

// Arguments are a character, an object or a text each, typed by the
// $-codes of the format. Returns 0.
int act(CHAR_DATA* actor, const void* first, const void* second, int flags, int min_position, const char* format,
        ...) __attribute__((format(printf, 6, 7)));
int act_per_recipient(CHAR_DATA* actor, const void* first, const void* second, int flags, int min_position,
                      ActBuilder builder, void* context, const char* format, ...)
    __attribute__((format(printf, 8, 9)));
// The recipient stage with the arguments already typed. Returns 0.
int show(const char* text, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj1, OBJ_DATA* obj2, const char* text1,
         const char* text2, int flags, int min_position, ActBuilder builder, void* context);
// Writes the text for one recipient, without choosing or filtering.
void act_output(CHAR_DATA* recipient, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj1, OBJ_DATA* obj2,
                const char* text1, const char* text2, const char* format, int flags);
// "# " and the text, for socials.
void act_prefixed(CHAR_DATA* actor, const void* first, const void* second, int flags, const char* text);
// Script check of a format against value types (2 STRING, 3 CHAR, 4 OBJ).
bool check_act_arguments(int type1, int type2, int type3, const char* format);
// Whether a player is away (AFK, without a connection, or keeping tells
// for later): messages for it go to its replay buffer.
bool is_away(CHAR_DATA* ch);
// Whether player b ignores a; with a message, tells a so (b as the victim).
bool is_blacklisted_by(CHAR_DATA* a, CHAR_DATA* b, const char* message);
