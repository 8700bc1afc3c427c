// The necromancers' spells one after another, as players use them: a servant
// turned to ashes rises again as itself, and a piece of a dead player becomes
// a doll that still hurts him.
#include "necro_spells.h"

#include <string>

#include "affects.h"
#include "fight_death.h"
#include "group.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "stats.h"

#include "support/manual_clock.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

#include <gtest/gtest.h>

namespace {

// Morgul, a level 45 necromancer of wisdom 25, in the square with Maria;
// both read what happens. The limbo area holds room 2 and the built-in
// objects.
class NecroChainTest : public ::testing::Test {
protected:
    // The prototypes for the body part and the doll go into limbo before any spell needs them. The
    // trailing %s in their names leaves room for an owner, which the second test reads back as
    // Maria in two grammatical cases.
    NecroChainTest()
    {
        necro->perm_stat[STAT_WIS] = 25;
        necro->mod_stat[STAT_WIS] = 0;
        w.add_obj_proto(limbo, 12, ITEM_TRASH, "часть part", "част|ь|и|и|ь|ью|и %s");
        w.add_obj_proto(limbo, OBJ_VNUM_DOLL, ITEM_TRASH, "кукла doll", "восков|ая|ой|ой|ую|ой|ой кукл|а|ы|е|у|ой|е %s");
        out.attach(necro);
        out.attach(w.maria);
        // The override stays pinned at 0 for the whole test, which lets it expect exact figures
        // such as a daze of 48.
        random_set_override(0);
    }
    // This body runs before the members are destroyed, so the square still exists when its
    // sustained spells are cleared.
    ~NecroChainTest() override
    {
        random_set_override(saved_override);
        sustained_spells_clear(w.square->sustained_spells);
        remove_undead_servants();
    }

    // A non-null obj decides the target and victim is then ignored, so callers pass nullptr for
    // the one they do not use.
    void cast(int skill, CHAR_DATA* victim, OBJ_DATA* obj)
    {
        if (obj)
            CastContext(skill, necro->level, necro, obj, AFFECT_FROM_SPELL).invoke(INVOKE_PRECHECK);
        else
            CastContext(skill, necro->level, necro, victim, AFFECT_FROM_SPELL).invoke(INVOKE_PRECHECK);
    }

    OBJ_DATA* lying_in_square(int item_type)
    {
        for (OBJ_DATA* obj = w.square->contents; obj; obj = obj->next_content)
            if (obj->item_type == item_type)
                return obj;
        return nullptr;
    }

    ManualClock clock;
    TinyWorld w;
    AREA_DATA* limbo = w.add_limbo();
    CHAR_DATA* necro = make_necromancer(w, "Morgul", "Моргул||а|у|а|ом|е", 45, w.square);
    OutputCapture out;
    // Member initialisers run before the constructor body, so this holds the override from before
    // it was pinned to 0. limbo and necro likewise depend on w being declared above them.
    const int saved_override = random_override();
};

TEST_F(NecroChainTest, AServantTurnedToAshesRisesAgainAsItselfAndObeys)
{
    CHAR_DATA* servant = make_undead_servant(w, necro, 3, "Kost", w.square);
    servant->level = 10;
    cast(gsn_ashes, servant, nullptr);
    // After four updates the ashes have run their course and the servant is no longer valid.
    for (int stage = 0; stage < 4; ++stage)
        sustained_spells_update(w.square->sustained_spells, 3);
    ASSERT_FALSE(servant->valid);

    OBJ_DATA* corpse = lying_in_square(ITEM_CORPSE_NPC);
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(corpse->value[0], 3) << "the corpse keeps the servant's kind";
    EXPECT_EQ(corpse->undead_name, "Kost");
    EXPECT_STREQ(corpse->description.c_str(), undead_kinds[3].corpse_description);
    // Discards what the necromancer read during the burning, so the last check searches text from
    // the raising alone.
    out.take(necro);

    cast(gsn_raise, nullptr, corpse);
    // The risen servant is looked up by name, because the old pointer was found invalid above.
    CHAR_DATA* risen = find_undead_by_name("Kost");
    ASSERT_NE(risen, nullptr) << out.take(necro);
    EXPECT_FALSE(corpse->valid);
    EXPECT_EQ(risen->master, necro);
    EXPECT_TRUE(in_same_group(risen, necro));
    // The mask lets other modes be set as well; only the obeying bits must all be present.
    EXPECT_EQ(risen->undead->modes & UNDEAD_OBEYS, UNDEAD_OBEYS);
    EXPECT_EQ(risen->undead->rank, 3);
    EXPECT_FALSE(risen->remembers(necro));
    EXPECT_EQ(out.take(necro).find("не подчиняется"), std::string::npos);
}

TEST_F(NecroChainTest, APieceOfADeadPlayerMakesADollThatHurtsHim)
{
    for (CHAR_DATA* ch : {necro, w.maria})
        ch->pcdata->pk_status = 1;
    // Maria leaves for the market while the necromancer stays in the square, so the doll has to
    // reach her in another room.
    w.maria->put_in_room(w.market, true);
    OBJ_DATA* part = make_body_part(w.maria, 12);
    ASSERT_NE(part, nullptr);
    // The two codes pick different forms of the owner's name: the plain English one and the
    // Russian genitive that the doll's message needs.
    EXPECT_EQ(owner_name_from_object(part, "{E"), "Maria");
    EXPECT_EQ(owner_name_from_object(part, "{P"), "Марии");
    part->give_to(necro);

    cast(gsn_doll, nullptr, part);
    OBJ_DATA* doll = nullptr;
    for (OBJ_DATA* obj = necro->carrying; obj; obj = obj->next_content)
        if (obj->valid && obj->prototype && obj->prototype->vnum == OBJ_VNUM_DOLL)
            doll = obj;
    ASSERT_NE(doll, nullptr) << out.take(necro);
    // A new doll starts at 20 in this value, and the one voodoo below takes it to 19.
    EXPECT_EQ(doll->value[4], 20);
    EXPECT_NE(out.take(necro).find("прижимаешь к кукле часть Марии"), std::string::npos);

    cast(gsn_voodoo, nullptr, doll);
    EXPECT_EQ(w.maria->daze, 48);
    EXPECT_EQ(doll->value[4], 19);
    EXPECT_NE(out.take(w.maria).find("Ты жалобно стонешь от внезапной боли!"), std::string::npos);
}

} // namespace
