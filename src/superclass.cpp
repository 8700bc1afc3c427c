#include "superclass.h"

#include "mem.h"
#include "skills.h"
#include "tables.h"

namespace {
// The guild affects that only a superclass keeps up.
constexpr int64_t SUPERCLASS_AFFECTS = 0xf4;
// The superclass marks live in the second flag word, the high half of act.
constexpr int64_t SUPERCLASS_ACT_MASK = int64_t(SKILL_SUPERCLASS_MARKERS) << 32;
} // namespace

const SUPERCLASS_TYPE* get_char_class(const CHAR_DATA* ch)
{
    if (!ch)
        return nullptr;
    for (const SUPERCLASS_TYPE& row : superclass_table)
        if (ch->act & row.marker)
            return &row;
    return nullptr;
}

void set_char_class(CHAR_DATA* ch, int64_t act_bits, int64_t class_bits)
{
    if (!ch)
        return;
    ch->act &= ~SUPERCLASS_ACT_MASK;
    ch->affected_by &= ~SUPERCLASS_AFFECTS;
    ch->act |= int64_t(uint32_t(act_bits)) | (int64_t(uint32_t(class_bits)) << 32);
}
