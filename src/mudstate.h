// The process-wide mud-state flag word.
#pragma once

#include <cstdint>

constexpr int64_t MUD_OUTPUTLOCK = 0x800; // nothing is sent to players

extern int64_t mud_state;
