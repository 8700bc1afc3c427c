// An affect record with every field given, for tests that build affects.
#pragma once

#include <cstdint>

#include "affects.h"

inline AFFECT make_affect(int type, int origin, int duration, int level, int apply, int modifier, uint64_t bits = 0)
{
    AFFECT af;
    af.type = type;
    af.origin = origin;
    af.duration = duration;
    af.level = level;
    af.apply = apply;
    af.modifier = modifier;
    af.bitvector = bits;
    return af;
}
