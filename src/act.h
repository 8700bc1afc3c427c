// The message formatter: one call, a text for every recipient.
#pragma once

#include <cstdint>

struct CHAR_DATA;

constexpr int TO_ROOM = 0x6;

int act(CHAR_DATA* actor, const void* first, const void* second, int flags, int min_position, const char* format,
        ...);
