/*
 * Checks how immunity, resistance and vulnerability flags join the stored per-kind values to give
 * a verdict or a percentage, and how that percentage decides whether a spell is resisted. Tests
 * write flags and values straight onto characters of a small world, call the function under test
 * and compare the result. Where chance matters, the random override fixes the roll, so a threshold
 * can be tested at its exact value. The override and the first undead row are global, and the
 * fixture puts both back after each test.
 */
#include "resist.h"

#include "memory/clsmanager.h"
#include "forms.h"
#include "mem.h"
#include "necros.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"

#include "support/form_prototypes.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Saves the global state that the tests change and restores it in the destructor. The destructor
// body runs before the members are destroyed, so the world is torn down with the old values
// already back.
class ResistTest : public ::testing::Test {
protected:
    ResistTest() : saved_override_(random_override()), saved_skeleton_(undead_kinds[0]) {}
    ~ResistTest() override
    {
        random_set_override(saved_override_);
        undead_kinds[0] = saved_skeleton_;
    }

    // The flags as recalculation would leave them.
    static void set_flags(CHAR_DATA* ch, int64_t imm, int64_t res, int64_t vuln)
    {
        // All three words are overwritten, so a character used for several cases keeps nothing
        // from the case before.
        ch->imm_flags = imm;
        ch->res_flags = res;
        ch->vuln_flags = vuln;
    }

    TinyWorld w;

private:
    int saved_override_;
    UNDEAD_KIND saved_skeleton_;
};

TEST_F(ResistTest, CheckImmune)
{
    struct Case {
        const char* what;
        int64_t imm, res, vuln;
        int kind;
        int expected;
    };
    // A weapon kind first takes a default from IMM_WEAPON, and its own bit may then shift it:
    // resistant to weapons but vulnerable to slash gives normal, and so does the reverse with
    // bash. Immunity wins over both. With a plain default, vulnerability is looked at before
    // resistance, so IMM_COLD in both words gives vulnerable. Magical kinds take their default
    // from IMM_MAGIC instead. DAM_MAGIC itself stays normal even with that bit set, and DAM_NONE
    // answers only to weapon immunity.
    const Case cases[] = {
        {"resistant to weapons, vulnerable to slash", 0, IMM_WEAPON, IMM_SLASH, DAM_SLASH, IS_NORMAL},
        {"resistant to weapons", 0, IMM_WEAPON, 0, DAM_PIERCE, IS_RESISTANT},
        {"vulnerable to weapons, resistant to bash", 0, IMM_BASH, IMM_WEAPON, DAM_BASH, IS_NORMAL},
        {"vulnerable to weapons", 0, 0, IMM_WEAPON, DAM_BASH, IS_VULNERABLE},
        {"immune to weapons beats everything", IMM_WEAPON, 0, IMM_SLASH, DAM_SLASH, IS_IMMUNE},
        {"immune to the kind itself", IMM_FIRE, IMM_MAGIC, 0, DAM_FIRE, IS_IMMUNE},
        {"vulnerable before resistant on a plain default", 0, IMM_COLD, IMM_COLD, DAM_COLD, IS_VULNERABLE},
        {"resistant to the kind", 0, IMM_ACID, 0, DAM_ACID, IS_RESISTANT},
        {"magic covers the magical kinds", 0, IMM_MAGIC, 0, DAM_HOLY, IS_RESISTANT},
        {"immune to magic", IMM_MAGIC, 0, 0, DAM_EARTH, IS_IMMUNE},
        {"weapon flags do not reach fire", 0, IMM_WEAPON, 0, DAM_FIRE, IS_NORMAL},
        {"harm has its own bit", 0, 0, IMM_HARM, DAM_HARM, IS_VULNERABLE},
        {"charm has its own bit", IMM_CHARM, 0, 0, DAM_CHARM, IS_IMMUNE},
        {"other has no bit but is magical", 0, 0, IMM_MAGIC, DAM_OTHER, IS_VULNERABLE},
        {"kind 22 has no row", IMM_MAGIC, 0, 0, DAM_MAGIC, IS_NORMAL},
        {"kind 0 asks about weapons", IMM_WEAPON, 0, 0, DAM_NONE, IS_IMMUNE},
        {"kind 0 ignores resistance", 0, IMM_WEAPON, 0, DAM_NONE, IS_NORMAL},
        {"no such kind", IMM_WEAPON | IMM_MAGIC, 0, 0, 23, IS_NORMAL},
    };
    CHAR_DATA* ch = w.add_mobile(w.wolf_proto, w.glade);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_flags(ch, c.imm, c.res, c.vuln);
        EXPECT_EQ(check_immune(ch, c.kind), c.expected);
    }
    EXPECT_EQ(check_immune(nullptr, DAM_FIRE), IS_NORMAL);
}

TEST_F(ResistTest, Resistance)
{
    enum Who { PLAYER, MOBILE, SERVANT };
    struct Case {
        const char* what;
        Who who;
        int kind;
        int value;
        int64_t imm, res, vuln;
        bool flags, bonuses;
        int expected;
    };
    // A resistance flag adds 33 and a vulnerability takes 33 away: 20 becomes 53 or -13. Immunity
    // gives 100, which is also the ceiling, so 90 + 33 stays 100. A servant's value and flag are
    // both scaled by 15 / 10: 2 becomes 3, 33 becomes 49, and together they make 52. The level-25
    // wolf gets 10 + 2 for level + 2 for armour = 14, while the servant gets 15 + 2, without the
    // level part.
    const Case cases[] = {
        {"a player with 20% and resistance to fire", PLAYER, DAM_FIRE, 20, 0, IMM_FIRE, 0, true, false, 53},
        {"the flags are only read when asked", PLAYER, DAM_FIRE, 20, 0, IMM_FIRE, 0, false, false, 20},
        {"immune", PLAYER, DAM_FIRE, 20, IMM_FIRE, 0, 0, true, false, 100},
        {"vulnerable", PLAYER, DAM_FIRE, 20, 0, 0, IMM_FIRE, true, false, -13},
        {"at most 100", PLAYER, DAM_FIRE, 90, 0, IMM_FIRE, 0, true, false, 100},
        {"kind 16 has no resistance", PLAYER, DAM_OTHER, 50, 0, 0, 0, true, true, 0},
        {"kind 0 has no resistance", PLAYER, DAM_NONE, 50, 0, 0, 0, true, true, 0},
        {"slash armour 280 gives 2", PLAYER, DAM_SLASH, 0, 0, 0, 0, false, true, 2},
        {"exotic armour 300 gives 2 against fire", PLAYER, DAM_FIRE, 0, 0, 0, 0, false, true, 2},
        {"magic gets no armour", PLAYER, DAM_MAGIC, 7, 0, 0, 0, false, true, 7},
        {"magic ignores the flags", PLAYER, DAM_MAGIC, 7, IMM_MAGIC, 0, 0, true, true, 7},
        {"a level-25 mobile adds 2 and its armour", MOBILE, DAM_FIRE, 10, 0, 0, 0, false, true, 14},
        {"a mobile immune to magic", MOBILE, DAM_MAGIC, 0, IMM_MAGIC, 0, 0, false, false, 100},
        {"an undead servant with factor 15 and 40% cold", SERVANT, DAM_COLD, 40, 0, 0, 0, false, false, 60},
        {"a servant's resistance flag counts 15 x 33 / 10", SERVANT, DAM_COLD, 40, 0, IMM_COLD, 0, true, false,
         100},
        {"a servant's resistance flag on a small value", SERVANT, DAM_COLD, 2, 0, IMM_COLD, 0, true, false, 52},
        {"a servant takes -20 from holy", SERVANT, DAM_HOLY, 50, 0, 0, 0, false, false, -20},
        {"a servant has no magic resistance", SERVANT, DAM_MAGIC, 50, 0, 0, 0, false, false, 0},
        {"a servant gets no level bonus", SERVANT, DAM_FIRE, 10, 0, 0, 0, false, true, 15 + 2},
    };
    // Skeletons made stronger: factor 15 in tenths.
    undead_kinds[0].resist_scale = 15;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ivan serves all the player cases, so values written for other kinds stay on him. This
        // does not disturb a case, because it asks only about the kind it has just set.
        CHAR_DATA* ch = c.who == PLAYER ? w.ivan : w.add_mobile(w.wolf_proto, w.glade);
        ch->level = 25;
        // The undead record is what turns the wolf into a servant. The expected values rely on a
        // fresh record using row 0, whose scale was set to 15 above.
        if (c.who == SERVANT)
            ch->undead = NEW_RECORD UNDEAD_DATA;
        set_flags(ch, c.imm, c.res, c.vuln);
        // A kind outside the array is stored in entry 0 instead of being written past its end.
        ch->resist[c.kind < 0 || c.kind >= DAM_KINDS ? 0 : c.kind] = c.value;
        ch->armor[0] = ch->armor[1] = 0;
        // Slash reads the third armour value and fire the fourth. The first two are zero, so a
        // lookup in the wrong place would lose the expected 2.
        ch->armor[2] = 280;
        ch->armor[3] = 300;
        EXPECT_EQ(ch->resistance(c.kind, c.flags, c.bonuses), c.expected);
        // The test made this record, so it frees it and clears the pointer before the world is
        // destroyed. For cases without a record this deletes null, which does nothing.
        delete ch->undead;
        ch->undead = nullptr;
    }
}

TEST_F(ResistTest, FormDecidesForAShapeShiftedPlayer)
{
    FormPrototypes forms(w);
    CHAR_DATA* ivan = w.ivan;
    forms.put_in_form(ivan, 24); // the dragon: fire 20, cold -30, magic 15
    // Would give 100 for cold if the flags were read; in a form the answer must stay at -30.
    ivan->imm_flags = IMM_COLD;
    const TRANSMUTTER_FORM& dragon = transmutter_forms[24 - FORM_FIRST_VNUM];
    // The form's array has no entry for kind 0, so kind 1 is found at index 0. DAM_OTHER is the
    // exception and gives 0 whatever the form holds.
    for (int kind = DAM_BASH; kind <= DAM_MAGIC; ++kind)
        EXPECT_EQ(ivan->resistance(kind, true, true), kind == DAM_OTHER ? 0 : dragon.resist[kind - 1])
            << "as the form says, unchanged: kind " << kind;
    EXPECT_EQ(ivan->resistance(DAM_COLD, true, true), -30);

    OutputCapture cap;
    cap.attach(ivan);
    // The dragon's magic value is 15: a roll of 15 still resists and 16 does not.
    random_set_override(15);
    EXPECT_TRUE(check_mresist(w.maria, ivan, 0)) << "the form's magic resistance";
    random_set_override(16);
    EXPECT_FALSE(check_mresist(w.maria, ivan, 0));
    // The local form prototypes are destroyed before the fixture's world, so the player lets go of
    // his form first.
    ivan->form = nullptr;
}

// The weapon's material, found by its prototype's material name.
TEST_F(ResistTest, MaterialImmunity)
{
    struct Case {
        const char* material;
        int64_t imm, res, vuln;
        int expected;
    };
    const Case cases[] = {
        {"silver", IMM_SILVER, 0, 0, IS_IMMUNE},
        {"iron", 0, IMM_IRON, 0, IS_RESISTANT},
        {"oak", 0, 0, IMM_WOOD, IS_VULNERABLE},
        {"дерево", 0, 0, IMM_WOOD, IS_VULNERABLE},
        {"silver", 0, IMM_IRON | IMM_WOOD, 0, IS_NORMAL},
        {"steel", IMM_SILVER | IMM_IRON | IMM_WOOD, 0, 0, IS_NORMAL},
        {"", IMM_SILVER | IMM_IRON | IMM_WOOD, 0, 0, IS_NORMAL},
        {"no such stuff", IMM_SILVER | IMM_IRON | IMM_WOOD, 0, 0, IS_NORMAL},
    };
    CHAR_DATA* ch = w.add_mobile(w.wolf_proto, w.glade);
    OBJ_DATA* weapon = w.add_object(w.sword_proto, w.glade);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        // The string belongs to the prototype, so the old one is released before a copy takes its
        // place. The sword was made before the loop and still follows each change, which shows
        // that the material is read through the prototype at the time of the call.
        release_string(w.sword_proto->material);
        w.sword_proto->material = dup_string(c.material);
        set_flags(ch, c.imm, c.res, c.vuln);
        EXPECT_EQ(material_immunity(ch, weapon), c.expected);
    }
    EXPECT_EQ(material_immunity(ch, nullptr), IS_NORMAL);
}

TEST_F(ResistTest, MagicResistanceRolls)
{
    struct Case {
        const char* what;
        int position;
        int magic;
        int64_t imm;
        bool mobile;
        int roll;
        bool resists;
    };
    // The spell is resisted when the roll is not above the resistance: at 40, a roll of 40 resists
    // and 41 does not. Sleep rules it out even with 100 against a roll of 1. For a mobile the
    // magic immunity flag counts as 100, so a stored value of 0 still beats a roll of 100.
    const Case cases[] = {
        {"the roll at the resistance resists", POS_STANDING, 40, 0, false, 40, true},
        {"one above does not", POS_STANDING, 40, 0, false, 41, false},
        {"a sleeping victim never resists", POS_SLEEPING, 100, 0, false, 1, false},
        {"resting is awake enough", POS_RESTING, 100, 0, false, 100, true},
        {"no resistance never resists", POS_STANDING, 0, 0, false, 1, false},
        {"a mobile immune to magic always resists", POS_STANDING, 0, IMM_MAGIC, true, 100, true},
    };
    CHAR_DATA* maria = w.maria;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* victim = c.mobile ? w.add_mobile(w.wolf_proto, w.square) : w.ivan;
        victim->position = c.position;
        victim->resist[DAM_MAGIC] = c.magic;
        victim->imm_flags = c.imm;
        random_set_override(c.roll);
        EXPECT_EQ(check_mresist(maria, victim, 0), c.resists);
        victim->position = POS_STANDING;
    }
}

TEST_F(ResistTest, ResistingIsTold)
{
    OutputCapture cap;
    CHAR_DATA* ivan = w.ivan;
    CHAR_DATA* maria = w.maria;
    cap.attach(ivan);
    cap.attach(maria);
    CHAR_DATA* onlooker = w.add_player("Petr", "Пет|р|ра|ру|ра|ром|ре", SEX_MALE, 10, w.square);
    cap.attach(onlooker);
    ivan->resist[DAM_MAGIC] = 100;
    random_set_override(50);

    ASSERT_TRUE(check_mresist(maria, ivan, 0));
    EXPECT_EQ(cap.take(maria), "Иван сопротивляется твоему заклинанию.\r\n");
    EXPECT_EQ(cap.take(ivan), "Ты сопротивляешься заклинанию Марии.\r\n");
    EXPECT_EQ(cap.take(onlooker), "Иван сопротивляется заклинанию Марии.\r\n");

    // When caster and victim are the same, one line goes to him and the room hears nothing.
    ASSERT_TRUE(check_mresist(ivan, ivan, 0));
    EXPECT_EQ(cap.take(ivan), "Ты сопротивляешься своему заклинанию.\r\n");
    EXPECT_EQ(cap.take(onlooker), "");

    // From another room Maria can no longer be named, so Ivan and the onlooker read of somebody's
    // spell instead.
    maria->put_in_room(w.market, false);
    ASSERT_TRUE(check_mresist(maria, ivan, 0));
    // Her output was not taken after Ivan's spell on himself, so the empty text covers that call
    // as well.
    EXPECT_EQ(cap.take(maria), "");
    EXPECT_EQ(cap.take(ivan), "Ты сопротивляешься чьему-то заклинанию.\r\n");
    EXPECT_EQ(cap.take(onlooker), "Иван сопротивляется чьему-то заклинанию.\r\n");
}

TEST_F(ResistTest, MissingCharactersAreLogged)
{
    LogCapture log;
    EXPECT_FALSE(check_mresist(nullptr, w.ivan, 0));
    // A skill number that names no spell is logged as a number; the next call, with a real one, is
    // logged by name.
    EXPECT_FALSE(check_mresist(w.ivan, nullptr, -1));
    EXPECT_FALSE(check_mresist(w.ivan, nullptr, gsn_haste));
    const std::string text = log.text();
    EXPECT_NE(text.find("check_mresist: ch is NULL"), std::string::npos) << text;
    EXPECT_NE(text.find("check_mresist: victim is NULL, sn = -1"), std::string::npos) << text;
    EXPECT_NE(text.find("check_mresist: victim is NULL, spell haste"), std::string::npos) << text;
}

TEST(ResistListTest, Modes)
{
    int values[DAM_KINDS] = {};
    values[DAM_NONE] = 100; // never listed
    values[DAM_BASH] = 100;
    values[DAM_FIRE] = 30;
    values[DAM_COLD] = -30;
    values[DAM_MAGIC] = 100;
    struct Case {
        bool russian;
        int mode, threshold;
        const char* expected;
    };
    // Mode 1 lists the kinds at 100. Mode 2 lists those from the threshold up but below 100: fire
    // at 30 passes 30 and fails 31, and bash stays out. Mode 3 does the same for negative values,
    // so cold at -30 meets a threshold of 30. When nothing matches, the result is null and not an
    // empty text.
    const Case cases[] = {
        {false, 1, 0, "bash, magic"},
        {true, 1, 0, "удар, магия"},
        {false, 2, 30, "fire"},
        {false, 2, 31, nullptr},
        {false, 3, 30, "cold"},
        {true, 3, 30, "холод"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "none");
        const char* text = resist_list_text(c.russian, values, c.mode, c.threshold);
        if (c.expected) {
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, c.expected);
        } else {
            EXPECT_EQ(text, nullptr);
        }
    }
    // Any other mode lists everything below 100.
    const char* all = resist_list_text(false, values, 0, 0);
    ASSERT_NE(all, nullptr);
    // Finding the text at position 0 means that the list starts with it. Bash, at 100, is skipped,
    // while kinds at zero and below are included.
    EXPECT_EQ(std::string(all).rfind("pierce, slash, fire, cold, lightning", 0), 0u) << all;
    EXPECT_EQ(std::string(all).find("magic"), std::string::npos);
}

} // namespace
