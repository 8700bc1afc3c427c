// The immortals' notice channels.
#pragma once

#include <cstdint>

struct CHAR_DATA;

constexpr int64_t WIZ_ON = 0x1;
constexpr int64_t WIZ_TICKS = 0x2;
constexpr int64_t WIZ_LOGINS = 0x4;
constexpr int64_t WIZ_SITES = 0x8;
constexpr int64_t WIZ_LINKS = 0x10;
constexpr int64_t WIZ_DEATHS = 0x20;
constexpr int64_t WIZ_RESETS = 0x40;
constexpr int64_t WIZ_MOBDEATHS = 0x80;
constexpr int64_t WIZ_LEVELS = 0x800;
constexpr int64_t WIZ_SECURE = 0x1000;
constexpr int64_t WIZ_SWITCHES = 0x2000;
constexpr int64_t WIZ_RESTORE = 0x8000;
constexpr int64_t WIZ_LOAD = 0x10000;
constexpr int64_t WIZ_NEWBIES = 0x20000;
constexpr int64_t WIZ_PREFIX = 0x40000;
constexpr int64_t WIZ_SPAM = 0x80000;
constexpr int64_t WIZ_DEBUG = 0x100000;
constexpr int64_t WIZ_PROGERROR = 0x1000000;
constexpr int64_t WIZ_BANNED = 0x2000000;
constexpr int64_t WIZ_QUESTS = 0x4000000;

// A channel: its name, its bit and the least trust that may follow it.
struct WIZNET_TYPE {
    const char* name;
    int64_t bit;
    int level;
};
constexpr int WIZNET_CHANNEL_COUNT = 26;
extern const WIZNET_TYPE wiznet_table[WIZNET_CHANNEL_COUNT];

// Sends an act-formatted notice to every immortal playing in his own body
// who follows one of the channels (any, when none is given) and none of the
// excluded ones, at the least trust given, except the character concerned.
// $N and the other upper-case codes are the concerned character, the
// lower-case ones the argument. Outside text goes in as "$t", with its '$'
// doubled (wiznet_text), never as the format.
void wiznet_broadcast(const char* format, CHAR_DATA* ch, const void* arg, int64_t channels, int64_t excluded,
                      int min_level);
// The same for a text formatted first; a switched immortal gets it in the
// body he wears. The '$' of the text arguments are doubled, so that they
// show as they stand.
void wiznet_printf(CHAR_DATA* ch, const void* arg, int64_t channels, int64_t excluded, int min_level,
                   const char* format, ...) __attribute__((format(printf, 6, 7)));
// Outside text (a player's line, a host, a bug report) as a notice that
// shows it as it stands.
void wiznet_text(const char* text, CHAR_DATA* ch, int64_t channels, int64_t excluded, int min_level);
