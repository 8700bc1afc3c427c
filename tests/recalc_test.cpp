/*
 * Checks how characters, mobiles and objects rebuild their derived values from what they start
 * with, their affect records and worn equipment. Most tests follow one path: set up a character or
 * object in the small world w, push records onto its affected list or change its equipment, call
 * recalc(), then compare the resulting fields. Changes to the inputs are made first because the
 * tests read the totals after the recalculation that takes them in. A level-10 player's hit roll
 * of 5 is the base behind many expected numbers. The last test covers nested output muting, and
 * the globals undead_kinds[0] and mud_state are put back after use.
 */
#include "affects.h"
#include "mem.h"
#include "necros.h"
#include "mudstate.h"
#include "resist.h"
#include "service_standins.h"
#include "skills.h"

#include "support/form_prototypes.h"
#include "support/log_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Builds one record to push onto a character's or an object's list. A duration of -1 makes it
// permanent; a positive one, such as the 240 used below, is timed and makes recalc() set the bit
// that asks for affects checking.
AFFECT affect(int apply, int modifier, int duration = -1, uint64_t bits = 0)
{
    AFFECT af;
    af.type = 0;
    af.origin = AFFECT_FROM_EQUIPMENT;
    af.duration = duration;
    af.level = 10;
    af.apply = apply;
    af.modifier = modifier;
    af.bitvector = bits;
    return af;
}

// The members are public because the case tables hold lambdas that take a RecalcTest&. TEST_F
// bodies belong to a derived class, and C++ does not let such a class reach protected members
// through a reference to its base.
class RecalcTest : public ::testing::Test {
public:
    RecalcTest() = default;
    ~RecalcTest() override
    {
        undead_kinds[0] = saved_skeleton_;
    }
    // Copied while the fixture is being built, before a test body can change the global entry. The
    // destructor writes it back, and it runs even when an assertion has failed.
    UNDEAD_KIND saved_skeleton_ = undead_kinds[0];

    // A fresh level-10 human in the square, so that cases do not share state.
    CHAR_DATA* fresh_player()
    {
        // The bare character has hit roll 5, and 13 in both constitution and dexterity; the
        // expected values below are worked out from these.
        CHAR_DATA* ch = w.add_player("Case", "Кейс||а|у|а|ом|е", SEX_MALE, 10, w.square);
        ch->recalc();
        return ch;
    }

    // An object worn by ch at the location: a one-handed sword, unless the
    // type says otherwise.
    OBJ_DATA* wear(CHAR_DATA* ch, int location, int item_type = ITEM_WEAPON)
    {
        // The torch prototype serves for every kind of item, since the type is overwritten on the
        // new object. Clearing value[4] removes any weapon flags, which is what makes a sword
        // one-handed here.
        OBJ_DATA* obj = w.give_object(w.torch_proto, ch);
        obj->item_type = item_type;
        obj->value[4] = 0;
        // The location is written straight into the field, which recalculates nothing by itself;
        // the caller must run ch->recalc() before reading the bonuses.
        obj->wear_loc = location;
        return obj;
    }

    // Returns the sword so that a case can push further records onto it. Passing a damroll of 0
    // gives a sword whose own record changes nothing.
    OBJ_DATA* two_handed_sword(CHAR_DATA* ch, int damroll)
    {
        OBJ_DATA* sword = wear(ch, WEAR_WIELD);
        sword->value[4] = WEAPON_TWO_HANDS;
        sword->affected.push(affect(APPLY_DAMROLL, damroll));
        return sword;
    }

    TinyWorld w;
};

// ---------------------------------------------------------------------------
// Characters

TEST_F(RecalcTest, DerivedValues)
{
    struct Case {
        const char* what;
        // Prepares the inputs only; the loop below calls recalc() between setup and read.
        std::function<void(RecalcTest&, CHAR_DATA*)> setup;
        std::function<int(CHAR_DATA*)> read;
        int expected;
    };
    auto damroll = [](CHAR_DATA* ch) { return ch->damroll; };
    auto hitroll = [](CHAR_DATA* ch) { return ch->hitroll; };
    // The returned lambda captures by value, because apply, modifier and duration are parameters
    // that are gone by the time the case runs.
    auto own = [](int apply, int modifier, int duration = -1) {
        return [=](RecalcTest&, CHAR_DATA* ch) { ch->affected.push(affect(apply, modifier, duration)); };
    };
    // The resistance and damage applies are a base plus the damage kind: 151 + DAM_COLD is 156, so
    // DAM_COLD is 5. In the max move case constitution is 13 + 2 = 15 and weighs 10, dexterity 13
    // weighs 5: 150 + 65 = 215. The limits are tested with modifiers far beyond them, for example
    // -1000 hit points for a floor of 1.
    const Case cases[] = {
        {"+2 DR on a two-handed sword held alone counts twice",
         [](RecalcTest& t, CHAR_DATA* ch) { t.two_handed_sword(ch, 2); }, damroll, 4},
        {"+2 DR on a two-handed sword beside a shield: 2.4 truncated",
         [](RecalcTest& t, CHAR_DATA* ch) {
             // With a shield the factor is 1.2 instead of 2: 2 x 1.2 = 2.4, which becomes 2.
             t.two_handed_sword(ch, 2);
             t.wear(ch, WEAR_SHIELD, ITEM_ARMOR);
         },
         damroll, 2},
        {"-1 HR on a two-handed sword beside a shield: the sum 5 - 1.2 is truncated",
         [](RecalcTest& t, CHAR_DATA* ch) {
             // The order of steps shows here: 5 - 1.2 = 3.8 is truncated to 3, while truncating
             // the -1.2 to -1 first would give 4.
             t.two_handed_sword(ch, 0)->affected.push(affect(APPLY_HITROLL, -1));
             t.wear(ch, WEAR_SHIELD, ITEM_ARMOR);
         },
         hitroll, 3},
        {"+2 DR on a two-handed sword beside a second weapon counts once",
         [](RecalcTest& t, CHAR_DATA* ch) {
             t.two_handed_sword(ch, 2);
             // The default item type makes this a weapon, so the doubling for a two-handed sword
             // held alone falls away.
             t.wear(ch, WEAR_SECONDARY);
         },
         damroll, 2},
        {"+2 DR on a one-handed sword",
         [](RecalcTest& t, CHAR_DATA* ch) { t.wear(ch, WEAR_WIELD)->affected.push(affect(APPLY_DAMROLL, 2)); },
         damroll, 2},
        {"a carried, unworn object gives nothing",
         [](RecalcTest& t, CHAR_DATA* ch) {
             // wear_loc is not set here, unlike in wear(), so the object is merely carried.
             t.w.give_object(t.w.torch_proto, ch)->affected.push(affect(APPLY_DAMROLL, 2));
         },
         damroll, 0},
        {"+3 HR at condition 50 rounds 1.5 up (level 10 starts at 5)",
         [](RecalcTest& t, CHAR_DATA* ch) {
             OBJ_DATA* obj = t.wear(ch, WEAR_HEAD, ITEM_TRASH);
             // Half condition halves the bonus: 3 x 50 / 100 = 1.5, rounded to 2, and 5 + 2 = 7.
             obj->condition = 50;
             obj->affected.push(affect(APPLY_HITROLL, 3));
         },
         hitroll, 7},
        {"-3 HR at condition 50 rounds -1.5 away from zero",
         [](RecalcTest& t, CHAR_DATA* ch) {
             OBJ_DATA* obj = t.wear(ch, WEAR_HEAD, ITEM_TRASH);
             // -3 x 50 / 100 = -1.5 becomes -2, so the hit roll is 5 - 2 = 3; rounding towards
             // zero would leave 4.
             obj->condition = 50;
             obj->affected.push(affect(APPLY_HITROLL, -3));
         },
         hitroll, 3},
        {"armour 30 on a level-1 piece is capped at level x 2 + 20",
         [](RecalcTest& t, CHAR_DATA* ch) {
             OBJ_DATA* armour = t.wear(ch, WEAR_BODY, ITEM_ARMOR);
             // The cap is 1 x 2 + 20 = 22, below the 30 set next.
             armour->level = 1;
             armour->value[0] = 30;
         },
         [](CHAR_DATA* ch) { return ch->armor[0]; }, 22},
        {"exotic armour 9 at condition 50 rounds 4.5 up",
         [](RecalcTest& t, CHAR_DATA* ch) {
             OBJ_DATA* armour = t.wear(ch, WEAR_BODY, ITEM_ARMOR);
             // At level 10 the same formula gives 40, far above 9, so the condition alone decides
             // the result: 9 x 50 / 100 = 4.5, rounded to 5.
             armour->level = 10;
             armour->condition = 50;
             armour->value[3] = 9;
         },
         [](CHAR_DATA* ch) { return ch->armor[3]; }, 5},
        {"a fire resistance pushed below -100 reads -100", own(100 + DAM_FIRE, -150),
         [](CHAR_DATA* ch) { return ch->resist[DAM_FIRE]; }, -100},
        {"resist all reaches magic", own(APPLY_RESIST_ALL, 10), [](CHAR_DATA* ch) { return ch->resist[DAM_MAGIC]; },
         10},
        {"resist all leaves kind 0 alone", own(APPLY_RESIST_ALL, 10),
         [](CHAR_DATA* ch) { return ch->resist[DAM_NONE]; }, 0},
        {"own base resistance adds to the race's",
         [](RecalcTest&, CHAR_DATA* ch) { ch->base_resist[DAM_COLD] = 15; },
         [](CHAR_DATA* ch) { return ch->resist[DAM_COLD]; }, 15},
        {"apply 2 is dexterity", own(APPLY_DEX, 2), [](CHAR_DATA* ch) { return ch->mod_stat[STAT_DEX]; }, 2},
        {"apply 3 is intelligence", own(APPLY_INT, 3), [](CHAR_DATA* ch) { return ch->mod_stat[STAT_INT]; }, 3},
        {"constitution and dexterity make max move (13, 13 and +2 con)", own(APPLY_CON, 2),
         [](CHAR_DATA* ch) { return ch->max_move; }, 10 * 15 + 5 * 13},
        {"max hit stays at least 1", own(APPLY_HIT, -1000), [](CHAR_DATA* ch) { return ch->max_hit; }, 1},
        {"level bonus no lower than minus the level", own(APPLY_LEVEL, -50),
         [](CHAR_DATA* ch) { return ch->level_bonus; }, -10},
        {"size at most 5", own(APPLY_SIZE, 10), [](CHAR_DATA* ch) { return ch->size; }, 5},
        {"damage bonus of one kind (156 is cold)", own(151 + DAM_COLD, 7),
         [](CHAR_DATA* ch) { return ch->spell_damage[DAM_COLD]; }, 7},
        {"spell damage of every kind stops before magic", own(APPLY_SPELL_DAMAGE, 7),
         [](CHAR_DATA* ch) { return ch->spell_damage[DAM_MAGIC]; }, 0},
        {"a timed affect marks the character for checking", own(APPLY_HITROLL, 1, 240),
         [](CHAR_DATA* ch) { return int((ch->affected_by & AFF_AFFECTS_CHECKING) != 0); }, 1},
        {"a permanent one does not", own(APPLY_HITROLL, 1, -1),
         [](CHAR_DATA* ch) { return int((ch->affected_by & AFF_AFFECTS_CHECKING) != 0); }, 0},
    };
    for (const Case& c : cases) {
        // The cases share one EXPECT line, so a failure can be told apart only by this text.
        SCOPED_TRACE(c.what);
        CHAR_DATA* ch = fresh_player();
        c.setup(*this, ch);
        ch->recalc();
        EXPECT_EQ(c.read(ch), c.expected);
    }
}

TEST_F(RecalcTest, RecalcStartsOverEachTime)
{
    CHAR_DATA* ch = fresh_player();
    ch->affected.push(affect(APPLY_HITROLL, 4));
    ch->affected.push(affect(APPLY_AFFECT_BITS, 0, -1, AFF_DETECT_INVIS));
    ch->affected.push(affect(APPLY_IMMUNE_BITS, 0, -1, IMM_FIRE));
    ch->recalc();
    // The second call in a row catches totals that pile up: adding to the old result would give 5
    // + 4 + 4 = 13 instead of 9.
    ch->recalc();
    EXPECT_EQ(ch->hitroll, 5 + 4);
    // Compared as a whole, not bit by bit, so a stray flag fails the test too; the records are
    // permanent and add no checking bit.
    EXPECT_EQ(ch->affected_by, int64_t(AFF_DETECT_INVIS));
    EXPECT_EQ(ch->imm_flags, IMM_FIRE);

    ch->affected.clear();
    ch->recalc();
    EXPECT_EQ(ch->hitroll, 5);
    EXPECT_EQ(ch->affected_by, 0);
    EXPECT_EQ(ch->imm_flags, 0);

    // The same for a mobile that has lost its prototype: its race is the base.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    MOB_INDEX_DATA* proto = wolf->prototype;
    // Without a prototype recalc() has to take its starting flags from the race, whose cold
    // resistance is set on the next line.
    wolf->prototype = nullptr;
    w.wolf_race->res_flags = IMM_COLD;
    wolf->affected.push(affect(APPLY_IMMUNE_BITS, 0, -1, IMM_FIRE));
    wolf->recalc();
    EXPECT_EQ(wolf->imm_flags, IMM_FIRE);
    wolf->affected.clear();
    wolf->recalc();
    EXPECT_EQ(wolf->imm_flags, 0);
    // The race's flag survives while the affect's fire immunity is gone, so the flags were rebuilt
    // from the base and not just cleared.
    EXPECT_EQ(wolf->res_flags, IMM_COLD);
    // The checks above are EXPECTs, which do not leave the test on failure, so the prototype is
    // put back in that case as well.
    wolf->prototype = proto;
}

TEST_F(RecalcTest, PositionCapAndStandingUp)
{
    struct Case {
        const char* what;
        int cap;
        bool second_cap;
        bool fighting;
        int held_at;
        int after_removal;
    };
    const Case cases[] = {
        {"the last cap gone, a sitting character stands", POS_SITTING, false, false, POS_SITTING, POS_STANDING},
        {"another cap still holds it down", POS_SITTING, true, false, POS_SITTING, POS_SITTING},
        {"a fighter gets back to fighting", POS_RESTING, false, true, POS_RESTING, POS_FIGHTING},
        {"a cap at incapacitated never asks to stand", POS_INCAP, false, false, POS_INCAP, POS_INCAP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* ch = fresh_player();
        if (c.fighting)
            ch->fighting = w.maria;
        // The cap is an ordinary record; recalc() is what lowers the position to it and, for a cap
        // above incapacitated, sets AFF_WANT_STAND.
        ch->affected.push(affect(APPLY_POSITION, c.cap));
        if (c.second_cap)
            ch->affected.push(affect(APPLY_POSITION, c.cap));
        ch->recalc();
        EXPECT_EQ(ch->position, c.held_at);
        EXPECT_EQ((ch->affected_by & AFF_WANT_STAND) != 0, c.cap > POS_INCAP);

        // Takes away one record. In the second case an equal cap remains and the character stays
        // seated; in the others none is left, and the result depends on whether it wanted to stand
        // and whether it has an opponent.
        ch->affected.remove(0, 1);
        ch->recalc();
        EXPECT_EQ(ch->position, c.after_removal);
        // Nothing here removes the character when its case ends, so its link to maria is cut by
        // hand.
        ch->fighting = nullptr;
    }
}

TEST_F(RecalcTest, InvalidAppliesAreLogged)
{
    CHAR_DATA* ch = fresh_player();
    ch->affected.push(affect(APPLY_SPELL_AFFECT, 1));
    ch->affected.push(affect(APPLY_FORM, 1));
    // Pushed after the two invalid records, so the expected 5 + 1 = 6 also shows that recalc()
    // goes on past a record it rejects.
    ch->affected.push(affect(APPLY_HITROLL, 1));
    LogCapture log;
    ch->recalc();
    const std::string text = log.text();
    EXPECT_NE(text.find("CHAR_DATA::apply_affect: invalid APPLY: 25 for 'Case'."), std::string::npos) << text;
    EXPECT_NE(text.find("CHAR_DATA::apply_affect: invalid APPLY: 1001 for 'Case'."), std::string::npos) << text;
    EXPECT_EQ(ch->hitroll, 6) << "the valid records still count";
}

TEST_F(RecalcTest, MobilesStartFromTheirPrototype)
{
    MOB_INDEX_DATA* proto = w.wolf_proto;
    // Prototype and race are given different values so that the result tells how they combine:
    // fire resistance adds up, 5 + 10 = 15, while size is taken from the prototype alone.
    proto->imm_flags = IMM_COLD | IMM_HOLY;
    proto->res_flags = IMM_HOLY | IMM_FIRE;
    proto->size = 1;
    proto->base_resist[DAM_FIRE] = 5;
    proto->armor[1] = 40;
    w.wolf_race->resist[DAM_FIRE] = 10;
    w.wolf_race->size = 4; // the prototype's size wins

    CHAR_DATA* wolf = w.add_mobile(proto, w.glade);
    wolf->affected.push(affect(APPLY_HITROLL, 3));
    wolf->recalc();
    EXPECT_EQ(wolf->imm_flags, IMM_COLD | IMM_HOLY);
    EXPECT_EQ(wolf->resist[DAM_FIRE], 15);
    EXPECT_EQ(wolf->size, 1);
    // 40 x 1.05 = 42.
    EXPECT_EQ(wolf->armor[1], 42) << "a small mobile's armour is x 1.05";
    EXPECT_EQ(wolf->hitroll, 12 + 3) << "its own level-based hit roll stays";
    EXPECT_EQ(wolf->sex, SEX_FEMALE);

    // A raised servant takes its kind's flags but never holy protection.
    undead_kinds[0].imm_flags = IMM_POISON | IMM_HOLY;
    undead_kinds[0].res_flags = IMM_SLASH;
    undead_kinds[0].vuln_flags = IMM_LIGHT;
    // The new record selects entry 0 of undead_kinds, the one filled in above.
    wolf->undead = NEW_RECORD UNDEAD_DATA;
    wolf->recalc();
    // The prototype gives cold and holy, the kind poison and holy. Holy is dropped from both
    // sources, although the same wolf kept it before it became a servant; the resistances below
    // follow the same rule.
    EXPECT_EQ(wolf->imm_flags, IMM_COLD | IMM_POISON);
    EXPECT_EQ(wolf->res_flags, IMM_FIRE | IMM_SLASH);
    EXPECT_EQ(wolf->vuln_flags, IMM_LIGHT);
    // The test allocated this record, so it frees it and clears the pointer, leaving nothing
    // dangling on the wolf.
    delete wolf->undead;
    wolf->undead = nullptr;
}

TEST_F(RecalcTest, FormScalesThePlayer)
{
    FormPrototypes forms(w);
    MOB_INDEX_DATA* panther = forms.proto(31); // HR 2.5, AC 1.8, HP 1.4, MP 1, Mov 1.1
    forms.beast->resist[DAM_COLD] = 30;
    panther->size = 3;
    panther->imm_flags = IMM_CHARM;
    panther->sex = SEX_FEMALE;

    CHAR_DATA* ch = fresh_player();
    // Chosen so that the form's factor gives a fraction: 21 x 1.4 = 29.4, which must become 29.
    ch->perm_hit = 21;
    ch->perm_mana = 100;
    ch->recalc();
    // Read before the change of form, since max_move is scaled afterwards: 10 x 13 + 5 x 13 = 195,
    // and 195 x 1.1 = 214.5 becomes 214.
    const int own_move = ch->max_move;
    // This bonus is scaled together with the rest: 9 x 1.8 = 16.2. It is pushed before the change
    // of form so that it is already counted there.
    ch->affected.push(affect(APPLY_AC, 9));
    // No recalc() follows, so the checks rely on put_in_form leaving the values up to date.
    forms.put_in_form(ch, 31);
    EXPECT_EQ(ch->sex, SEX_FEMALE);
    EXPECT_EQ(ch->size, 3);
    EXPECT_EQ(ch->imm_flags, IMM_CHARM);
    EXPECT_EQ(ch->resist[DAM_COLD], 30);
    EXPECT_EQ(ch->hitroll, 12) << "12.5 truncated";
    EXPECT_EQ(ch->armor[2], 16) << "16.2 truncated";
    EXPECT_EQ(ch->max_hit, 29) << "29.4 truncated";
    EXPECT_EQ(ch->max_mana, 100);
    EXPECT_EQ(ch->max_move, int(own_move * 1.1));
    // forms is a local and is destroyed before the fixture's world, so the form is taken off the
    // character first.
    ch->form = nullptr;
}

TEST_F(RecalcTest, CreatedMobileKeepsPrototypeArmour)
{
    w.shopkeeper_proto->armor[0] = 12;
    w.shopkeeper_proto->armor[3] = 7;
    // The test does not call recalc() itself: armour and full hit points must already be right
    // when add_mobile returns.
    CHAR_DATA* keeper = w.add_mobile(w.shopkeeper_proto, w.square);
    EXPECT_EQ(keeper->armor[0], 12);
    EXPECT_EQ(keeper->armor[3], 7);
    EXPECT_EQ(keeper->hit, keeper->max_hit);
    EXPECT_GE(keeper->max_move, 1);
}

// ---------------------------------------------------------------------------
// Objects

TEST_F(RecalcTest, ObjectBitsComeFromItsAffects)
{
    w.sword_proto->value[4] = WEAPON_FLAMING;
    OBJ_DATA* sword = w.add_object(w.sword_proto, w.square);
    sword->extra_flags = ITEM_CURSE | ITEM_GLOW | ITEM_BURNPROOF;
    // Overwrites the flags copied from the prototype. In the result FLAMING comes back from the
    // prototype, SHARP stays as the sword's own, VAMPIRIC comes from the affect, and FROST
    // vanishes because nothing grants it. In extra_flags CURSE and BURNPROOF vanish the same way,
    // while GLOW stays.
    sword->value[4] = WEAPON_FROST | WEAPON_SHARP;
    sword->affected.push(affect(APPLY_OBJECT_BITS, 0, -1, ITEM_BLESS));
    sword->affected.push(affect(APPLY_WEAPON_BITS, 0, -1, WEAPON_VAMPIRIC));
    sword->recalc();
    EXPECT_EQ(sword->extra_flags, ITEM_GLOW | ITEM_BLESS) << "affect-granted bits rebuilt, others kept";
    EXPECT_EQ(sword->value[4], WEAPON_FLAMING | WEAPON_SHARP | WEAPON_VAMPIRIC);

    sword->affected.push(affect(APPLY_HITROLL, 1, 240));
    sword->recalc();
    EXPECT_TRUE(sword->extra_flags & ITEM_AFFECTS_CHECKING);

    // Weapon flags are not touched on other items.
    OBJ_DATA* torch = w.add_object(w.torch_proto, w.square);
    torch->value[4] = 0x7;
    torch->affected.push(affect(APPLY_WEAPON_BITS, 0, -1, WEAPON_POISON));
    torch->recalc();
    EXPECT_EQ(torch->value[4], 0x7);
}

TEST_F(RecalcTest, ObjectChangeReachesItsWearer)
{
    CHAR_DATA* ch = fresh_player();
    OBJ_DATA* worn = wear(ch, WEAR_HEAD, ITEM_TRASH);
    OBJ_DATA* carried = w.give_object(w.torch_proto, ch);
    ch->recalc();

    carried->affected.push(affect(APPLY_HITROLL, 2));
    carried->recalc_and_wearer();
    // The carried object gained a bonus too, but its holder's hit roll must not move; the same
    // change on the worn one then gives 5 + 2 = 7.
    EXPECT_EQ(ch->hitroll, 5);
    worn->affected.push(affect(APPLY_HITROLL, 2));
    worn->recalc_and_wearer();
    EXPECT_EQ(ch->hitroll, 7);
}

TEST(OutputMuteTest, NestsAndRestores)
{
    const int64_t saved = mud_state;
    // Starts from an unlocked state whatever ran before, or the check after the outer guard's
    // scope would prove nothing.
    mud_state &= ~MUD_OUTPUTLOCK;
    {
        OutputMute outer;
        EXPECT_TRUE(mud_state & MUD_OUTPUTLOCK);
        {
            // Destroyed at the closing brace straight away; its destructor must leave the lock
            // alone because outer already held it.
            OutputMute inner;
        }
        EXPECT_TRUE(mud_state & MUD_OUTPUTLOCK) << "the inner guard keeps the outer one's silence";
    }
    EXPECT_FALSE(mud_state & MUD_OUTPUTLOCK);

    // Here the lock is set by hand and not by a guard, so a guard that always cleared the bit on
    // leaving would fail the last check.
    mud_state |= MUD_OUTPUTLOCK;
    {
        OutputMute guard;
    }
    EXPECT_TRUE(mud_state & MUD_OUTPUTLOCK) << "a lock set before stays";
    mud_state = saved;
}

} // namespace
