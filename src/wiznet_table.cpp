// The wiznet channels in the order of the listing and of name lookup.
// Bits 0x4000 and 0x200000 have no channel.
#include "wiznet.h"

constinit const WIZNET_TYPE wiznet_table[WIZNET_CHANNEL_COUNT] = {
    {"on", 0x1, 102}, // 0
    {"prefix", 0x40000, 102}, // 1
    {"ticks", 0x2, 102}, // 2
    {"logins", 0x4, 102}, // 3
    {"sites", 0x8, 106}, // 4
    {"links", 0x10, 103}, // 5
    {"newbies", 0x20000, 102}, // 6
    {"spam", 0x80000, 105}, // 7
    {"deaths", 0x20, 102}, // 8
    {"resets", 0x40, 106}, // 9
    {"mobdeaths", 0x80, 106}, // 10
    {"flags", 0x100, 105}, // 11
    {"penalties", 0x200, 105}, // 12
    {"saccing", 0x400, 105}, // 13
    {"levels", 0x800, 102}, // 14
    {"load", 0x10000, 108}, // 15
    {"restore", 0x8000, 108}, // 16
    {"switches", 0x2000, 108}, // 17
    {"secure", 0x1000, 110}, // 18
    {"debug", 0x100000, 106}, // 19
    {"graffiti", 0x400000, 102}, // 20
    {"looting", 0x800000, 102}, // 21
    {"progerror", 0x1000000, 102}, // 22
    {"banned", 0x2000000, 102}, // 23
    {"quests", 0x4000000, 103}, // 24
    {"rating", 0x8000000, 106}, // 25
};
