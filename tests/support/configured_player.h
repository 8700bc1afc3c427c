// A bare player with the given configuration bits, for code that only asks
// which language and keyboard layout a character uses.
#pragma once

#include <cstdint>

#include "mem.h"

struct ConfiguredPlayer {
    PC_DATA pc; // outlives ch, which looks at it when it goes
    CHAR_DATA ch;

    explicit ConfiguredPlayer(uint64_t config)
    {
        ch.act = 0;
        ch.pcdata = &pc;
        pc.config = config;
    }
    ConfiguredPlayer(const ConfiguredPlayer&) = delete;
    ConfiguredPlayer& operator=(const ConfiguredPlayer&) = delete;
};
