// The immortals' notice channels.
#pragma once

#include <cstdint>

struct CHAR_DATA;

constexpr int64_t WIZ_LOGINS = 0x4;
constexpr int64_t WIZ_SITES = 0x8;
constexpr int64_t WIZ_LINKS = 0x10;
constexpr int64_t WIZ_SECURE = 0x1000;
constexpr int64_t WIZ_SPAM = 0x80000;
constexpr int64_t WIZ_DEBUG = 0x100000;
constexpr int64_t WIZ_PROGERROR = 0x1000000;
constexpr int64_t WIZ_BANNED = 0x2000000;

// A channel: its name, its bit and the least trust that may follow it.
struct WIZNET_TYPE {
    const char* name;
    int64_t bit;
    int level;
};
constexpr int WIZNET_CHANNEL_COUNT = 26;
extern const WIZNET_TYPE wiznet_table[WIZNET_CHANNEL_COUNT];

// Sends an act-formatted notice to every immortal following one of the
// channels and none of the excluded ones, except the character concerned.
void wiznet_broadcast(const char* format, CHAR_DATA* ch, const void* arg, int64_t channels,
                      int64_t excluded, int min_level);
// Until the channels exist tests may watch the notices sent.
extern void (*wiznet_broadcast_answer)(const char* format, CHAR_DATA* ch, const void* arg, int64_t channels,
                                       int64_t excluded, int min_level);
