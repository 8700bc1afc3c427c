// A character's guild affects taken away when a game or a change of
// superclass needs him without them.
#include "superclass.h"

#include <gtest/gtest.h>

#include "affects.h"
#include "mem.h"
#include "skills.h"
#include "std/scoped_value.h"

#include "support/tiny_world.h"

namespace {

AFFECT affect_of(int skill, int origin)
{
    AFFECT af;
    af.type = skill;
    af.origin = origin;
    af.duration = 100;
    af.level = 10;
    return af;
}

// Guild affects go; those of runes and scripts, and other skills', stay.
TEST(DropClassAffects, TakesOnlyTheGuildAffects)
{
    TinyWorld w;
    ScopedValue<uint64_t> hide_flags(skill_table[gsn_hide].flags, skill_table[gsn_hide].flags | SKILL_SUPERCLASS);
    ScopedValue<uint64_t> mask_flags(skill_table[gsn_masquerade].flags,
                                     skill_table[gsn_masquerade].flags | SKILL_SUPERCLASS);
    CHAR_DATA* ch = w.ivan;
    ch->affected.push_back(affect_of(gsn_hide, 0));
    ch->affected.push_back(affect_of(gsn_masquerade, AFFECT_FROM_RUNE));
    ch->affected.push_back(affect_of(gsn_haggle, 0));
    ch->affected_by |= 0xf4;

    EXPECT_TRUE(ch->drop_class_affects());
    EXPECT_FALSE(ch->is_affected(gsn_hide));
    EXPECT_TRUE(ch->is_affected(gsn_masquerade)) << "placed by a rune";
    EXPECT_TRUE(ch->is_affected(gsn_haggle)) << "no guild skill";
    EXPECT_EQ(ch->affected_by & 0xf4, 0u);
    EXPECT_FALSE(ch->drop_class_affects()) << "nothing more goes";
    ch->affected.clear();
}

} // namespace
