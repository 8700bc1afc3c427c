// The elemental strikes: what they do to the objects on a floor and in a
// character's hands, the chance and its bounds, who and what is spared, the
// repeated-object lines, the character's ailments, and a flaming blade that
// sets its victim's scroll alight.
#include "effects.h"

#include <ostream>
#include <string>

#include "act.h"
#include "affects.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "mem.h"
#include "movement.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "wear.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

namespace {

using StrikeFunction = void (*)(CHAR_DATA* source, void* target, int level, int damage, int kind, int origin);

// Counts matches that do not overlap, since each search resumes just past the last hit: "aa" is
// found once in "aaa". The part must not be empty, or the search would stay at the same place and
// never end.
int occurrences_of(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Ivan (spellspam on) and Maria (spellspam off) read everything in the
// square; the random override decides every roll, and at 5 every object
// chance succeeds (none is below 5) while the one-in-five escape never does.
class ElementalTest : public ::testing::Test {
protected:
    // The override in force is read before roll(5) replaces it, so the destructor can put it back
    // and no forced roll carries over into the next test.
    ElementalTest() : saved_override_(random_override())
    {
        cap.attach(w.ivan);
        cap.attach(w.maria);
        w.ivan->pcdata->config |= CONFIG_SPELLSPAM;
        w.maria->pcdata->config &= ~CONFIG_SPELLSPAM;
        roll(5);
    }
    ~ElementalTest() override { random_set_override(saved_override_); }

    void roll(int r) { random_set_override(r); }

    // Each call makes a new prototype under the next vnum, so two calls never give identical
    // objects; a test that needs those must keep the pointer and reuse it. The bars in the name
    // part a stem from its endings: "свит" with the first ending reads "свиток", and the last
    // ending of "доспех||а|у||ом|е" gives the "доспехе" that some wear lines expect.
    OBJ_INDEX_DATA* proto(int item_type, const char* short_descr = "свит|ок|ка|ку|ок|ком|ке")
    {
        return w.add_obj_proto(w.city, next_vnum_++, item_type, "вещь thing", short_descr);
    }

    // Members are destroyed in reverse order, so with the world declared first the capture goes
    // away while the characters it is attached to still exist.
    TinyWorld w;
    OutputCapture cap;

private:
    int saved_override_;
    int next_vnum_ = 3060;
};

// ---------------------------------------------------------------------------
// Walks and spills

struct SpillCase {
    const char* name;
    StrikeFunction strike;
};

// GoogleTest prints a parameter through this operator, so a failure names the case where it would
// otherwise dump the bytes of the struct. The other case tables have one for the same reason.
std::ostream& operator<<(std::ostream& out, const SpillCase& c) { return out << c.name; }

class WornBagSpill : public ElementalTest, public ::testing::WithParamInterface<SpillCase> {};

TEST_P(WornBagSpill, ContentsGoBackToTheWearer)
{
    OBJ_DATA* bag = w.give_object(proto(ITEM_CONTAINER, "сумк|а|и|е|у|ой|е"), w.ivan);
    // The bag is held, not just carried, so its destruction has to empty the wear slot as well as
    // hand back the contents.
    equip_char(bag, WEAR_HOLD);
    ASSERT_EQ(worn_object(w.ivan, WEAR_HOLD), bag);
    // The scroll inside would burn too if the strike reached into the bag.
    OBJ_DATA* scroll = w.give_object(proto(ITEM_SCROLL), w.ivan);
    scroll->into_container(bag);

    GetParam().strike(nullptr, w.ivan, 50, 50, STRIKE_CHAR, AFFECT_FROM_SPELL);

    // The flag is read after the strike has destroyed the bag. Tests throughout do this, so they
    // depend on a destroyed object staying readable for the rest of the test.
    EXPECT_FALSE(bag->valid);
    ASSERT_TRUE(scroll->valid);
    EXPECT_EQ(scroll->carried_by, w.ivan);
    EXPECT_EQ(scroll->in_obj, nullptr);
    EXPECT_EQ(scroll->wear_loc, WEAR_NONE);
    // The scroll has to be at the head of Ivan's list: the bag was the only other thing he was
    // given, and it is gone.
    EXPECT_EQ(w.ivan->carrying, scroll);
    EXPECT_EQ(worn_object(w.ivan, WEAR_HOLD), nullptr);
    EXPECT_NE(cap.text(w.maria).find("Сумка"), std::string::npos) << cap.text(w.maria);
}

const SpillCase spill_cases[] = {
    {"Fire", elemental_fire},
    {"Acid", elemental_acid},
};

// The name field becomes part of the test's name, so within a table it must be unique and hold
// only letters, digits and underscores. This goes for each table below.
INSTANTIATE_TEST_SUITE_P(Strikes, WornBagSpill, ::testing::ValuesIn(spill_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers four places at once: a container on the floor, its contents, a loose object and one in
// the hands of somebody standing in the room.
TEST_F(ElementalTest, RoomStrikeTouchesOnlyTheFloor)
{
    OBJ_DATA* bag = w.add_object(proto(ITEM_CONTAINER, "сумк|а|и|е|у|ой|е"), w.square);
    OBJ_DATA* inner = w.give_object(proto(ITEM_SCROLL), w.ivan);
    inner->into_container(bag);
    OBJ_DATA* loose = w.add_object(proto(ITEM_SCROLL), w.square);
    OBJ_DATA* carried = w.give_object(proto(ITEM_SCROLL), w.ivan);

    elemental_fire(w.ivan, w.square, 50, 50, STRIKE_ROOM, AFFECT_FROM_SPELL);

    EXPECT_FALSE(bag->valid);
    EXPECT_FALSE(loose->valid);
    ASSERT_TRUE(inner->valid);
    // The scroll lands on the floor during the very strike that burns the floor, and still has to
    // survive it.
    EXPECT_EQ(inner->in_room, w.square) << "the burnt bag's contents fall to the floor";
    EXPECT_EQ(inner->in_obj, nullptr);
    ASSERT_TRUE(carried->valid);
    EXPECT_EQ(carried->carried_by, w.ivan);
    // The two lines belong to the bag and the loose scroll; a third would mean that the spilled or
    // the carried one had burnt too. Maria has spellspam off, but the prototypes all differ, so no
    // line is held back from her as a repeat.
    EXPECT_EQ(occurrences_of(cap.text(w.maria), "сгорает!"), 2) << cap.text(w.maria);
}

TEST_F(ElementalTest, ColdDestroysAContainerOnlyWithWhatItHolds)
{
    // Cold spares containers; a frozen bottle inside one is beyond its reach.
    OBJ_DATA* bag = w.add_object(proto(ITEM_CONTAINER, "сумк|а|и|е|у|ой|е"), w.square);
    OBJ_DATA* potion = w.give_object(proto(ITEM_POTION), w.ivan);
    potion->into_container(bag);

    elemental_cold(nullptr, w.square, 100, 100, STRIKE_ROOM, AFFECT_FROM_SPELL);

    EXPECT_TRUE(bag->valid);
    EXPECT_TRUE(potion->valid);
    EXPECT_EQ(potion->in_obj, bag);
}

// ---------------------------------------------------------------------------
// The repeat marker

TEST_F(ElementalTest, IdenticalObjectsAfterTheFirstReachOnlySpellspamReaders)
{
    // One prototype serves all ten potions, because sharing it is what makes them repeats of each
    // other.
    OBJ_INDEX_DATA* potion = proto(ITEM_POTION, "зель|е|я|ю|е|ем|е");
    OBJ_DATA* potions[10];
    for (OBJ_DATA*& obj : potions)
        obj = w.add_object(potion, w.square);

    elemental_cold(nullptr, w.square, 50, 50, STRIKE_ROOM, AFFECT_FROM_SPELL);

    for (OBJ_DATA* obj : potions)
        EXPECT_FALSE(obj->valid);
    const std::string line = "Зелье моментально замерзает и лопается!";
    // Taking the text also has to clear it: the count of one after the second strike would
    // otherwise include the line from the first.
    EXPECT_EQ(occurrences_of(cap.take(w.ivan), line), 10);
    EXPECT_EQ(occurrences_of(cap.take(w.maria), line), 1);

    // The next strike starts afresh: its first potion is everybody's again.
    w.add_object(potion, w.square);
    elemental_cold(nullptr, w.square, 50, 50, STRIKE_ROOM, AFFECT_FROM_SPELL);
    EXPECT_EQ(occurrences_of(cap.take(w.maria), line), 1);
}

TEST_F(ElementalTest, AnotherPrototypeBetweenTwoIdenticalOnesIsShownToAll)
{
    OBJ_INDEX_DATA* red = proto(ITEM_POTION, "зель|е|я|ю|е|ем|е");
    OBJ_INDEX_DATA* blue = proto(ITEM_POTION, "настойк|а|и|е|у|ой|е");
    // The floor lists the newest first: red, blue, red.
    w.add_object(red, w.square);
    w.add_object(blue, w.square);
    w.add_object(red, w.square);

    // Maria's two lines for the red potions show that an object is compared with the one struck
    // just before it, not with everything the strike has met: red, blue, red has no repeat,
    // although red comes twice.
    elemental_cold(nullptr, w.square, 50, 50, STRIKE_ROOM, AFFECT_FROM_SPELL);

    const std::string seen = cap.take(w.maria);
    EXPECT_EQ(occurrences_of(seen, "Зелье моментально замерзает"), 2) << seen;
    EXPECT_EQ(occurrences_of(seen, "Настойка моментально замерзает"), 1) << seen;
}

// ---------------------------------------------------------------------------
// The chance

// What the strike does to the object when it succeeds.
enum StrikeResult { STRIKE_DESTROYS, STRIKE_POISONS };

struct StrikeChanceCase {
    const char* name;
    StrikeFunction strike;
    // The kind of object adds its own bonus or malus. At level 100, which alone gives 25, fire has
    // 75 on a scroll (+50), 15 on a level 5 wand (+0, less 10 for its level) and 25 on a pill
    // (+0).
    int item_type;
    // Outside acid and the sand wand, twice this level comes off the chance: 50 - 10 for a level 5
    // potion. Acid takes off only 5 for a level 10 scroll.
    int obj_level;
    // A blessing costs 5 points against cold, 50 becoming 45. Against acid it halves the strike's
    // own part before the object's level and kind are counted: 30 + 10 becomes 20, then 20 - 5 +
    // 10 = 25.
    bool blessed;
    // A quarter of the level counts, and what exceeds 25 is halved, then what still exceeds 50 is
    // halved again. Level 200 gives 50, so 25 + 12 = 37; level 400 gives 100, so 25 + 37 = 62 and
    // then 50 + 6 = 56. Acid takes half the level and has no such knees: level 60 gives 30.
    int level;
    // A tenth of the damage is added before the knees apply, so jewelry under shock at level 100
    // and damage 100 starts from 25 + 10 = 35, drops to 30 and loses 10 for its kind, which leaves
    // 20.
    int damage;
    int chance; // the percentile roll that still succeeds
    // Rows that leave this out expect destruction; the poison rows name STRIKE_POISONS because
    // their object stays valid and is only tainted.
    StrikeResult result = STRIKE_DESTROYS;
};

std::ostream& operator<<(std::ostream& out, const StrikeChanceCase& c) { return out << c.name; }

class StrikeChance : public ElementalTest, public ::testing::WithParamInterface<StrikeChanceCase> {
protected:
    // A fresh object of the case lying in the empty temple, struck alone.
    bool struck_at(int r)
    {
        const StrikeChanceCase& c = GetParam();
        // Each call strikes a new object, so the second roll of a test is not affected by what the
        // first did to its target.
        OBJ_DATA* obj = w.add_object(proto(c.item_type), w.temple);
        obj->level = c.obj_level;
        if (c.blessed)
            obj->extra_flags |= ITEM_BLESS;
        // Half full suits both strikes that use a drink here: cold spares an empty one and poison
        // spares a full one. value[0] is what it can hold, value[1] what is in it.
        if (c.item_type == ITEM_DRINK_CON) {
            obj->value[0] = 10;
            obj->value[1] = 5;
        }
        roll(r);
        c.strike(nullptr, obj, c.level, c.damage, STRIKE_OBJ, AFFECT_FROM_SPELL);
        // A poisoned object stays valid and has value[3] set to 1, so destruction alone would miss
        // it.
        return c.result == STRIKE_DESTROYS ? !obj->valid : obj->value[3] == 1;
    }
};

// Two neighbouring rolls pin the chance exactly. With a chance of 50, a roll of 50 has to succeed
// and 51 has to fail, so an error of one point either way breaks the test.
TEST_P(StrikeChance, SucceedsUpToTheChanceAndNoFurther)
{
    const StrikeChanceCase& c = GetParam();
    EXPECT_TRUE(struck_at(c.chance));
    EXPECT_FALSE(struck_at(c.chance + 1));
}

// Expected values are written as sums where that shows their parts, strike first and object's kind
// last: 25 + 25 is level 100 and a potion. The clamps to 5 and 95 come at the very end: the level
// 30 potion works out at 25 - 60 = -35 and is raised to 5. A wand in sand ignores all of this and
// stays at 50 despite its level, its blessing and a huge strike.
const StrikeChanceCase chance_cases[] = {
    {"LevelAloneUpToTheFirstKnee", elemental_cold, ITEM_POTION, 0, false, 100, 0, 25 + 25},
    {"HalfSpeedPastTwentyFive", elemental_cold, ITEM_POTION, 0, false, 200, 0, 37 + 25},
    {"QuarterSpeedPastFifty", elemental_cold, ITEM_POTION, 0, false, 400, 0, 56 + 25},
    {"DamageCountsATenth", elemental_cold, ITEM_POTION, 0, false, 0, 200, 20 + 25},
    {"ClampedAt95", elemental_cold, ITEM_POTION, 0, false, 400, 1000, 95},
    {"ClampedAt5", elemental_cold, ITEM_POTION, 30, false, 0, 0, 5},
    {"TwiceTheObjectLevelOff", elemental_cold, ITEM_POTION, 5, false, 100, 0, 50 - 10},
    {"BlessedFiveOff", elemental_cold, ITEM_POTION, 0, true, 100, 0, 45},
    {"ColdDrinkWithLiquid", elemental_cold, ITEM_DRINK_CON, 0, false, 100, 0, 30},
    {"FireScroll", elemental_fire, ITEM_SCROLL, 0, false, 100, 0, 75},
    {"FireWand", elemental_fire, ITEM_WAND, 5, false, 100, 0, 15},
    {"FirePill", elemental_fire, ITEM_PILL, 0, false, 100, 0, 25},
    {"PoisonFood", elemental_poison, ITEM_FOOD, 0, false, 100, 0, 25, STRIKE_POISONS},
    {"PoisonDrinkNotFull", elemental_poison, ITEM_DRINK_CON, 2, false, 100, 0, 21, STRIKE_POISONS},
    {"ShockWand", elemental_shock, ITEM_WAND, 0, false, 100, 0, 35},
    {"ShockJewelry", elemental_shock, ITEM_JEWELRY, 0, false, 100, 100, 20},
    {"SandWandIsAlwaysFifty", elemental_sand, ITEM_WAND, 10, true, 400, 1000, 50},
    {"SandScroll", elemental_sand, ITEM_SCROLL, 0, false, 100, 0, 45},
    {"SandCorpse", elemental_sand, ITEM_CORPSE_NPC, 0, false, 100, 0, 75},
    {"AcidHalfLevelAndTenthOfDamage", elemental_acid, ITEM_SCROLL, 10, false, 60, 100, 30 + 10 - 5 + 10},
    {"AcidHalvedWhenBlessed", elemental_acid, ITEM_SCROLL, 10, true, 60, 100, 20 - 5 + 10},
    {"AcidNotBelow5", elemental_acid, ITEM_WAND, 0, false, 20, 0, 5},
    {"AcidNotAbove95", elemental_acid, ITEM_CONTAINER, 0, false, 400, 0, 95},
};

INSTANTIATE_TEST_SUITE_P(Strikes, StrikeChance, ::testing::ValuesIn(chance_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// What is spared

struct SparedCase {
    const char* name;
    StrikeFunction strike;
    int item_type;
    // Added to whatever flags the new object has. The rows with 0 are the controls, showing that
    // the same strike does harm such an object when nothing protects it.
    int64_t flags;
    bool spared;
};

std::ostream& operator<<(std::ostream& out, const SparedCase& c) { return out << c.name; }

class SparedObjects : public ElementalTest, public ::testing::WithParamInterface<SparedCase> {};

// The roll stays at the fixture's 5, the lowest value a chance is clamped to, so an object that
// survives was spared by a rule and not by a failed roll.
TEST_P(SparedObjects, OnlyUnprotectedObjectsAreHarmed)
{
    const SparedCase& c = GetParam();
    OBJ_DATA* obj = w.give_object(proto(c.item_type), w.ivan);
    obj->extra_flags |= c.flags;
    // Two rows share this empty drink with opposite results: cold finds nothing in it to freeze,
    // while poison taints it because it is not full.
    obj->value[0] = 10; // a drink holds nothing of its 10

    c.strike(nullptr, obj, 100, 100, STRIKE_OBJ, AFFECT_FROM_SPELL);

    const bool harmed = !obj->valid || obj->value[3] == 1;
    EXPECT_EQ(harmed, !c.spared);
    if (c.spared) {
        // Ivan carries the object and would read any line about it, so a spared object has to be
        // silent as well as unharmed.
        EXPECT_EQ(cap.text(w.ivan), "");
    }
}

// Protection differs from strike to strike: a blessing stops poison outright, yet a blessed scroll
// still burns, since against fire it does not exempt the object.
const SparedCase spared_cases[] = {
    {"AcidPlain", elemental_acid, ITEM_SCROLL, 0, false},
    {"AcidBurnProof", elemental_acid, ITEM_SCROLL, ITEM_BURNPROOF, true},
    {"AcidVisDeath", elemental_acid, ITEM_SCROLL, ITEM_VIS_DEATH, true},
    {"ColdPlain", elemental_cold, ITEM_POTION, 0, false},
    {"ColdBurnProof", elemental_cold, ITEM_POTION, ITEM_BURNPROOF, true},
    {"ColdVisDeath", elemental_cold, ITEM_POTION, ITEM_VIS_DEATH, true},
    {"FirePlain", elemental_fire, ITEM_SCROLL, 0, false},
    {"FireBurnProof", elemental_fire, ITEM_SCROLL, ITEM_BURNPROOF, true},
    {"FireVisDeath", elemental_fire, ITEM_SCROLL, ITEM_VIS_DEATH, true},
    {"PoisonPlain", elemental_poison, ITEM_FOOD, 0, false},
    {"PoisonBurnProof", elemental_poison, ITEM_FOOD, ITEM_BURNPROOF, true},
    {"PoisonBlessed", elemental_poison, ITEM_FOOD, ITEM_BLESS, true},
    {"FireBlessedStillBurns", elemental_fire, ITEM_SCROLL, ITEM_BLESS, false},
    {"SandPlain", elemental_sand, ITEM_SCROLL, 0, false},
    {"SandBurnProof", elemental_sand, ITEM_SCROLL, ITEM_BURNPROOF, true},
    {"ShockPlain", elemental_shock, ITEM_WAND, 0, false},
    {"ShockVisDeath", elemental_shock, ITEM_WAND, ITEM_VIS_DEATH, true},
    {"ColdSparesAnEmptyDrink", elemental_cold, ITEM_DRINK_CON, 0, true},
    {"PoisonTaintsAHalfFullDrink", elemental_poison, ITEM_DRINK_CON, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Strikes, SparedObjects, ::testing::ValuesIn(spared_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElementalTest, PoisonSparesAFullDrink)
{
    OBJ_DATA* drink = w.give_object(proto(ITEM_DRINK_CON), w.ivan);
    // Equal values mean a full drink, the one state in which poison leaves it alone; the level and
    // the roll of 5 would otherwise taint it.
    drink->value[0] = drink->value[1] = 10;
    elemental_poison(nullptr, drink, 100, 100, STRIKE_OBJ, AFFECT_FROM_SPELL);
    EXPECT_EQ(drink->value[3], 0);
}

TEST_F(ElementalTest, UniqueObjectsShowTheFireButSurviveIt)
{
    OBJ_INDEX_DATA* unique = proto(ITEM_SCROLL);
    // The mark is on the prototype, so it covers each object made from it, and it is set before
    // the scroll is created.
    unique->uid = 7;
    OBJ_DATA* scroll = w.give_object(unique, w.ivan);

    elemental_fire(nullptr, scroll, 100, 100, STRIKE_OBJ, AFFECT_FROM_SPELL);

    EXPECT_TRUE(scroll->valid);
    EXPECT_EQ(cap.text(w.ivan), "Свиток сгорает!\r\n");
}

TEST_F(ElementalTest, AnObjectInsideAContainerBurnsUnseen)
{
    OBJ_DATA* bag = w.give_object(proto(ITEM_CONTAINER), w.ivan);
    OBJ_DATA* scroll = w.give_object(proto(ITEM_SCROLL), w.ivan);
    scroll->into_container(bag);

    // The scroll itself is the target, so being in a bag does not shelter it as it does when the
    // strike is on the bearer or the room. Only the message is dropped.
    elemental_fire(nullptr, scroll, 100, 100, STRIKE_OBJ, AFFECT_FROM_SPELL);

    EXPECT_FALSE(scroll->valid);
    EXPECT_EQ(cap.text(w.ivan), "");
}

// ---------------------------------------------------------------------------
// Wear of armour and weapons

struct WearCase {
    const char* name;
    StrikeFunction strike;
    int item_type;
    const char* material;
    int apply;     // the point lost
    // Selects the skill under which the wear is recorded: gsn_enchant_armor for 0,
    // gsn_enchant_weapon for anything else. It has to agree with item_type, or the lookup in the
    // test finds nothing.
    int skill_row; // 0 armour, 1 weapon
    const char* seen;
};

std::ostream& operator<<(std::ostream& out, const WearCase& c) { return out << c.name; }

class WearDown : public ElementalTest, public ::testing::WithParamInterface<WearCase> {};

// The first strike has to leave a pair of neighbouring affects on the object, a permanent
// ITEM_ENCHANTED marker and right after it the lost point. The second strike must find the object
// already worn and change nothing.
TEST_P(WearDown, OncePerObjectAndSilentTheSecondTime)
{
    const WearCase& c = GetParam();
    OBJ_INDEX_DATA* p = proto(c.item_type, "доспех||а|у||ом|е");
    // The material decides the wording: bronze rusts, cloth gets holes and ebony crumbles. It is
    // set on the prototype before the object is made from it.
    set_text(p->material, c.material);
    OBJ_DATA* obj = w.give_object(p, w.ivan);
    const int skill = c.skill_row == 0 ? gsn_enchant_armor : gsn_enchant_weapon;

    c.strike(nullptr, obj, 100, 100, STRIKE_OBJ, AFFECT_FROM_SPELL);

    ASSERT_TRUE(obj->valid);
    EXPECT_EQ(cap.take(w.ivan), std::string(c.seen) + "\r\n");
    EXPECT_TRUE(obj->extra_flags & ITEM_ENCHANTED);
    const int at = obj->affected.find(skill);
    // A negative index means there is no such affect, so the test has to stop here, before the
    // index is used.
    ASSERT_GE(at, 0);
    const AFFECT first = obj->affected[unsigned(at)];
    EXPECT_EQ(first.apply, APPLY_OBJECT_BITS);
    EXPECT_EQ(first.bitvector, uint64_t(ITEM_ENCHANTED));
    EXPECT_LT(first.duration, 0) << "permanent";
    // The entry after the marker is read next, so the list must be known to reach that far.
    ASSERT_LT(unsigned(at) + 1, obj->affected.size());
    EXPECT_EQ(obj->affected[unsigned(at) + 1].apply, c.apply);
    EXPECT_EQ(obj->affected[unsigned(at) + 1].modifier, -1);
    // A copy of the whole list, so that the comparison after the second strike catches a changed
    // value as well as a second lost point.
    const AFFECT_LIST after_first = obj->affected;

    c.strike(nullptr, obj, 100, 100, STRIKE_OBJ, AFFECT_FROM_SPELL);

    EXPECT_EQ(cap.take(w.ivan), "");
    ASSERT_EQ(obj->affected.size(), after_first.size());
    for (unsigned i = 0; i < after_first.size(); ++i)
        EXPECT_TRUE(obj->affected[i] == after_first[i]) << i;
}

const WearCase wear_cases[] = {
    {"AcidOnMetalArmour", elemental_acid, ITEM_ARMOR, "bronze", APPLY_AC, 0, "Доспех ржавеет."},
    {"AcidOnClothArmour", elemental_acid, ITEM_ARMOR, "cloth", APPLY_AC, 0, "В доспехе образуются дыры."},
    {"AcidOnMetalWeapon", elemental_acid, ITEM_WEAPON, "bronze", APPLY_HITROLL, 1, "Доспех ржавеет."},
    {"AcidOnWoodenWeapon", elemental_acid, ITEM_WEAPON, "ebony", APPLY_HITROLL, 1, "Доспех крошится."},
    {"SandOnMetalArmour", elemental_sand, ITEM_ARMOR, "bronze", APPLY_AC, 0, "Доспех ржавеет."},
};

INSTANTIATE_TEST_SUITE_P(Strikes, WearDown, ::testing::ValuesIn(wear_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElementalTest, SandDestroysWhatIsMadeFromArmourButIsNoLongerArmour)
{
    OBJ_INDEX_DATA* p = proto(ITEM_ARMOR, "доспех||а|у||ом|е");
    OBJ_DATA* obj = w.give_object(p, w.ivan);
    // Only the object changes its type; its prototype is still ITEM_ARMOR. The armour line is
    // shown all the same, but the object is destroyed where real armour would just lose a point.
    obj->item_type = ITEM_TRASH;

    elemental_sand(nullptr, obj, 100, 100, STRIKE_OBJ, AFFECT_FROM_SPELL);

    EXPECT_FALSE(obj->valid);
    EXPECT_EQ(cap.text(w.ivan), "В доспехе образуются дыры.\r\n");
}

// ---------------------------------------------------------------------------
// Who is spared

struct KeeperCase {
    const char* name;
    StrikeFunction strike;
    int item_type;
    bool harmed;
};

std::ostream& operator<<(std::ostream& out, const KeeperCase& c) { return out << c.name; }

class ShopkeeperStrike : public ElementalTest, public ::testing::WithParamInterface<KeeperCase> {};

// The keeper is struck twice because no single roll tests both halves. At 99 the saving throw
// fails, so an ailment could take hold, but no object chance reaches that far; at 5 the goods
// would be lost if nothing spared them.
TEST_P(ShopkeeperStrike, KeepsItsGoodsExceptInSand)
{
    const KeeperCase& c = GetParam();
    CHAR_DATA* keeper = w.add_mobile(w.shopkeeper_proto, w.square);
    ASSERT_TRUE(is_shopkeeper(keeper));
    OBJ_DATA* goods = w.give_object(proto(c.item_type), keeper);
    roll(99); // no saving throw either

    c.strike(w.ivan, keeper, 100, 100, STRIKE_CHAR, AFFECT_FROM_SPELL);
    roll(5);
    c.strike(w.ivan, keeper, 100, 100, STRIKE_CHAR, AFFECT_FROM_SPELL);

    auto harmed = [](OBJ_DATA* obj) { return !obj->valid || obj->value[3] == 1; };
    EXPECT_EQ(harmed(goods), c.harmed);
    // The daze belongs to shock and the chill to cold, but both are checked after every strike, so
    // no strike may leave either on a keeper.
    EXPECT_EQ(keeper->daze, 0);
    EXPECT_FALSE(keeper->is_affected(gsn_chill_touch));

    // A mobile without a shop loses the same goods.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    OBJ_DATA* own = w.give_object(proto(c.item_type), wolf);
    // The control: the same strike at the same roll of 5 has to harm goods of the same type on a
    // wolf, otherwise the keeper's luck would prove nothing.
    c.strike(w.ivan, wolf, 100, 100, STRIKE_CHAR, AFFECT_FROM_SPELL);
    EXPECT_TRUE(harmed(own));
}

const KeeperCase keeper_cases[] = {
    {"Acid", elemental_acid, ITEM_SCROLL, false}, {"Cold", elemental_cold, ITEM_POTION, false},
    {"Fire", elemental_fire, ITEM_SCROLL, false}, {"Poison", elemental_poison, ITEM_FOOD, false},
    {"Shock", elemental_shock, ITEM_WAND, false}, {"Sand", elemental_sand, ITEM_SCROLL, true},
};

INSTANTIATE_TEST_SUITE_P(Strikes, ShopkeeperStrike, ::testing::ValuesIn(keeper_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both the single-object and the room form have to leave the wand alone while the flag is set.
// Repeating the room strike with the flag cleared destroys the very same wand, so the flag alone
// made the difference.
TEST_F(ElementalTest, ShockHarmsNoObjectWhileItsSourceIsInAClonedArea)
{
    OBJ_INDEX_DATA* wand = proto(ITEM_WAND);
    OBJ_DATA* spared = w.add_object(wand, w.square);
    w.city->flags |= AREA_INSTANCE;
    elemental_shock(w.ivan, spared, 100, 100, STRIKE_OBJ, AFFECT_FROM_SPELL);
    elemental_shock(w.ivan, w.square, 100, 100, STRIKE_ROOM, AFFECT_FROM_SPELL);
    EXPECT_TRUE(spared->valid);
    EXPECT_EQ(cap.text(w.maria), "");

    w.city->flags &= ~AREA_INSTANCE;
    elemental_shock(w.ivan, w.square, 100, 100, STRIKE_ROOM, AFFECT_FROM_SPELL);
    EXPECT_FALSE(spared->valid);
}

// ---------------------------------------------------------------------------
// The character

struct StrikeAilmentCase {
    const char* name;
    StrikeFunction strike;
    // Decides the saving throw: 99 fails it and lets the ailment through, 5 passes it.
    int roll;
    const char* to_victim; // "" nothing at all
    // The onlooker and the absent source are both expected to read this same line, so one field
    // serves the two of them.
    const char* to_others;
};

std::ostream& operator<<(std::ostream& out, const StrikeAilmentCase& c) { return out << c.name; }

// Maria is struck in the square; Ivan, the source, stands in the temple;
// Oleg looks on.
class StrikeAilment : public ElementalTest, public ::testing::WithParamInterface<StrikeAilmentCase> {
protected:
    StrikeAilment()
    {
        oleg = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 10, w.square);
        // The base fixture attaches only Ivan and Maria, so Oleg has to be attached here or his
        // text would stay empty.
        cap.attach(oleg);
        // With Ivan out of the room, any line he reads reached him as the source of the strike and
        // not as a bystander.
        char_to_room(w.ivan, w.temple);
    }
    CHAR_DATA* oleg = nullptr;
};

TEST_P(StrikeAilment, VictimRoomAndSourceRead)
{
    const StrikeAilmentCase& c = GetParam();
    roll(c.roll);
    c.strike(w.ivan, w.maria, 20, 0, STRIKE_CHAR, AFFECT_FROM_SPELL);
    const bool failed = *c.to_victim != 0;

    // The whole text is compared, so a stray extra line fails the test too. In the acid row
    // nothing may appear even at 99, because acid brings no ailment to the character.
    EXPECT_EQ(cap.text(w.maria), failed ? std::string(c.to_victim) + "\r\n" : "");
    EXPECT_EQ(cap.text(oleg), failed ? std::string(c.to_others) + "\r\n" : "");
    EXPECT_EQ(cap.text(w.ivan), failed ? std::string(c.to_others) + "\r\n" : "");
}

const StrikeAilmentCase strike_ailment_cases[] = {
    {"Cold", elemental_cold, 99, "Страшный холод сковывает тебя.", "Мария обволакивается голубым свечением."},
    {"ColdSaved", elemental_cold, 5, "", ""},
    {"Poison", elemental_poison, 99, "Ты чувствуешь, как по твоим венам течёт яд.", "Мария отравлена."},
    {"PoisonSaved", elemental_poison, 5, "", ""},
    {"Shock", elemental_shock, 99, "Ты цепенешь, мускулы становятся непослушными.", "Мария цепенеет и спотыкается."},
    {"ShockSaved", elemental_shock, 5, "", ""},
    {"AcidNever", elemental_acid, 99, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Strikes, StrikeAilment, ::testing::ValuesIn(strike_ailment_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElementalTest, ColdChillsForSixTicks)
{
    roll(99);
    elemental_cold(w.ivan, w.maria, 30, 0, STRIKE_CHAR, AFFECT_FROM_SPELL);
    const int at = w.maria->affected.find(gsn_chill_touch);
    ASSERT_GE(at, 0);
    const AFFECT& af = w.maria->affected[unsigned(at)];
    EXPECT_EQ(af.apply, APPLY_STR);
    EXPECT_EQ(af.modifier, -1);
    EXPECT_EQ(af.duration, 6 * PULSES_PER_TICK);
    EXPECT_EQ(af.level, 30);
    EXPECT_EQ(af.origin, AFFECT_FROM_SPELL);

    // A stronger second chill joins by the level-weighted average: neither
    // the sum nor the stronger of the two.
    elemental_cold(w.ivan, w.maria, 60, 0, STRIKE_CHAR, AFFECT_FROM_SPELL);
    ASSERT_EQ(w.maria->affected.select_type(gsn_chill_touch).size(), 1u);
    // The affect is looked up again, since the second strike may have changed the list and the
    // earlier reference should not be relied on after it.
    const AFFECT& joined = w.maria->affected[unsigned(w.maria->affected.find(gsn_chill_touch))];
    EXPECT_EQ(joined.modifier, -1);
    // Each duration is weighted by its level and the total divided by the higher level: (60 * 6 +
    // 30 * 6) / 60 = 9 ticks, between the 6 of either chill and their sum of 12. The modifier by
    // the same average is -90 / 60, which in whole numbers is still -1.
    EXPECT_EQ(joined.duration, (60 + 30) * 6 * PULSES_PER_TICK / 60);
    EXPECT_EQ(joined.level, 60);
}

struct DazeCase {
    const char* name;
    int level;
    int damage;
    bool inquisitor;
    bool otini;
    // A quarter of the level plus a twentieth of the damage, kept between 6 and 36: level 100 and
    // damage 100 give 25 + 5 = 30, while level 400 would give 100 and is cut to 36. The halving
    // for an inquisitor under the prayer turns 30 into 15.
    int pulses;
};

std::ostream& operator<<(std::ostream& out, const DazeCase& c) { return out << c.name; }

class ShockDaze : public ElementalTest, public ::testing::WithParamInterface<DazeCase> {};

TEST_P(ShockDaze, Pulses)
{
    const DazeCase& c = GetParam();
    CHAR_DATA* victim = w.maria;
    if (c.inquisitor) {
        // The halving needs all three together: the paladin bit, facet 2 and the prayer's affect
        // below. The last two rows each leave one side out and expect the full 30.
        victim->act |= ACT_PALADIN;
        victim->pcdata->facet = 2;
    }
    if (c.otini)
        char_add_affect(victim, JOIN_STRONGER, gsn_prayer_otini, AFFECT_FROM_SPELL, 10, 10, {{APPLY_HITROLL, 1}});
    victim->daze = 0;
    // A failed saving throw is required, since a victim who saves is not dazed at all.
    roll(99);
    elemental_shock(w.ivan, victim, c.level, c.damage, STRIKE_CHAR, AFFECT_FROM_SPELL);
    EXPECT_EQ(victim->daze, c.pulses);
}

const DazeCase daze_cases[] = {
    {"AtLeastSix", 0, 0, false, false, 6},
    {"QuarterLevelAndTwentiethOfDamage", 100, 100, false, false, 30},
    {"AtMostThirtySix", 400, 0, false, false, 36},
    {"HalvedForAnInquisitorUnderOtini", 100, 100, true, true, 15},
    {"InquisitorWithoutOtini", 100, 100, true, false, 30},
    {"OtiniWithoutTheFacet", 100, 100, false, true, 30},
};

INSTANTIATE_TEST_SUITE_P(Strikes, ShockDaze, ::testing::ValuesIn(daze_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A flaming weapon

// Ivan, a warrior with a flaming sword, strikes Maria, who carries a scroll.
class FlamingBlade : public ElementalTest {
protected:
    FlamingBlade()
    {
        for (CHAR_DATA* ch : {w.ivan, w.maria}) {
            set_player_class(ch, CLASS_WARRIOR);
            ch->perm_stat[STAT_STR] = 14;
            ch->hitroll = 10;
        }
        w.ivan->pcdata->learned[gsn_sword] = 100;
        // Enough hit points that the blow cannot kill her, so the scroll's fate is down to the
        // fire alone.
        w.maria->max_hit = w.maria->hit = 30000;
        w.maria->fighting = w.ivan;
        w.ivan->fighting = w.maria;
        OBJ_INDEX_DATA* blade = proto(ITEM_WEAPON, "меч||а|у||ом|е");
        // These values go on the prototype before the sword is made from it, whereas value[1]
        // below is set on the sword itself.
        blade->value[0] = 1;
        blade->value[3] = 3;
        blade->value[4] = WEAPON_FLAMING;
        OBJ_DATA* sword = w.give_object(blade, w.ivan);
        sword->value[1] = 100;
        equip_char(sword, WEAR_WIELD);
        scroll = w.give_object(proto(ITEM_SCROLL), w.maria);
    }
    // Runs before the base fixture destroys the world, so the two are no longer linked as
    // opponents when the characters are taken down.
    ~FlamingBlade() override
    {
        w.maria->fighting = nullptr;
        w.ivan->fighting = nullptr;
    }
    OBJ_DATA* scroll = nullptr;
};

TEST_F(FlamingBlade, BurnsTheVictimsScrollOnOneBlowInFive)
{
    // The override answers every roll of the blow, so 15 has to serve them all at once: it must
    // hit, fall within the 20 in 100 that set the fire on belongings, and stay within the scroll's
    // own chance to burn.
    roll(15); // a plain hit, and within the fire's one blow in five
    EXPECT_TRUE(single_hit(w.ivan, w.maria, -1, WEAR_WIELD, 0));
    EXPECT_FALSE(scroll->valid);
    const std::string seen = cap.take(w.maria);
    EXPECT_NE(seen.find("Пламя обжигает тебя."), std::string::npos) << seen;
    EXPECT_NE(seen.find("Свиток сгорает!"), std::string::npos) << seen;
}

TEST_F(FlamingBlade, OtherBlowsOnlyScorch)
{
    // The first value past one in five, 20 being the last that would count.
    roll(21);
    single_hit(w.ivan, w.maria, -1, WEAR_WIELD, 0);
    const std::string seen = cap.take(w.maria);
    // Without this line the blow might simply have missed, and an unharmed scroll would prove
    // nothing about the fire.
    ASSERT_NE(seen.find("Пламя обжигает тебя."), std::string::npos) << seen;
    EXPECT_TRUE(scroll->valid);
}

} // namespace
