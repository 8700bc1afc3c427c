// Wear of objects: the hardness of objects, the wear a weapon's blow does
// to a player's armour, parries and shield blocks, the messages and the
// per-level statistics of a wear, and the wear of tools.
#include "item_wear.h"

#include "affects.h"
#include "events.h"
#include "mem.h"
#include "ninja.h"
#include "objects.h"
#include "random.h"
#include "script_value.h"
#include "skills.h"
#include "stats.h"
#include "wear.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every percent roll gives the value while one lives.
class WearRolls {
public:
    // The earlier override is saved before the new one is set, and the destructor puts it back.
    // While an object lives, seeding the generator has no effect on percent rolls, so it must go
    // out of scope before seed_for_rolls() is relied on.
    explicit WearRolls(int roll) : saved_(random_override()) { random_set_override(roll); }
    ~WearRolls() { random_set_override(saved_); }
    // A copy would restore the saved override a second time, possibly while the original is still
    // meant to be in force.
    WearRolls(const WearRolls&) = delete;
    WearRolls& operator=(const WearRolls&) = delete;

private:
    int saved_;
};

// Neighbouring starts give neighbouring first draws; these spread them.
void reseed_rolls(uint32_t n)
{
    random_seed(n * 0x9E3779B9u, n ^ 0x5BD1E995u);
}

// Starts the generator where its first two percent rolls are the ones
// given; false when no start within reach gives them.
bool seed_for_rolls(int first, int second)
{
    // A search is needed because WearRolls can only give the same value to every roll, while some
    // tests need two different ones. A given pair turns up about once in 10,000 starts, so the
    // limit leaves ample room.
    for (uint32_t n = 1; n < 20000000; ++n) {
        reseed_rolls(n);
        if (random_percent() == first && random_percent() == second) {
            // The check has used up the two rolls, so the generator is rewound for the tested code
            // to draw them again. Rolls after the second are not controlled.
            reseed_rolls(n);
            return true;
        }
    }
    return false;
}

class ItemWearTest : public ::testing::Test {
public:
    ItemWearTest()
    {
        // The statistics are global and outlive a test, so they are cleared on both sides of it.
        clear_damage_stats();
        attacker = w.maria;
        victim = w.ivan;
        attacker->level = 50;
        attacker->perm_stat[STAT_STR] = 20;
        attacker->mod_stat[STAT_STR] = 0;
        victim->level = 45;
        weapon_proto = w.add_obj_proto(w.city, 3040, ITEM_WEAPON, "дубина club", "дубин|а|ы|е|у|ой|е");
        weapon_proto->gender = SEX_FEMALE;
        jacket_proto = w.add_obj_proto(w.city, 3041, ITEM_ARMOR, "куртка jacket", "куртк|а|и|е|у|ой|е");
        jacket_proto->gender = SEX_FEMALE;
        jacket_proto->wear_flags = ITEM_WEAR_BODY | ITEM_TAKE;
        weapon_proto->value[0] = 1; // a sword
        weapon = w.give_object(weapon_proto, attacker);
        equip_char(weapon, WEAR_WIELD);
        // Comes after the weapon is made and wielded, since the skill to be learned depends on the
        // weapon's class.
        train();
        jacket = w.give_object(jacket_proto, victim);
        equip_char(jacket, WEAR_BODY);
        // The captures are attached once both are fitted out, because the tests compare the
        // captured text as a whole.
        cap.attach(attacker);
        cap.attach(victim);
    }
    ~ItemWearTest() override { clear_damage_stats(); }

    // The attacker knows the skill of his weapon's class at 90.
    void train()
    {
        const int sn = weapon_skill_number(attacker, weapon);
        // train() runs again for every blow of body_wear(), so the skill is added to the race only
        // when it is not there yet.
        if (w.human->pc_race->skills.find(sn) < 0)
            w.human->pc_race->skills.op_sn(true, sn, true);
        attacker->pcdata->learned[sn] = 90;
    }

    // The wear a blow at the body does with every roll 1.
    int body_wear(int threshold = 0, int divisor = 1)
    {
        // Repeated here because a case may have changed the weapon's class, and with it the skill
        // number that has to stand at 90.
        train();
        jacket->condition = 100;
        // A wear roll succeeds when it is below the strength, so 1 passes for any strength of 2 or
        // more and leaves the result to the formula alone.
        WearRolls rolls(1);
        weapon_damages_armour(attacker, victim, weapon, WEAR_BODY, threshold, divisor);
        return 100 - jacket->condition;
    }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* attacker = nullptr;
    CHAR_DATA* victim = nullptr;
    OBJ_INDEX_DATA* weapon_proto = nullptr;
    // Material and limit are read from the prototype, so changing them affects every object made
    // from it; level, extra flags and condition belong to the single object. Tests have to put
    // prototype changes back when later steps use the jacket.
    OBJ_INDEX_DATA* jacket_proto = nullptr;
    OBJ_DATA* weapon = nullptr;
    OBJ_DATA* jacket = nullptr;
};

// The contributions simply add up. Levels count half, rounded down, so 31 gives 15; "everything"
// is 25 for adamant, 10 for the blessing, 20 for magic and 40 / 2 = 20 for the level, 75 together.
TEST_F(ItemWearTest, HardnessOfMaterialBlessingMagicAndLevel)
{
    const struct {
        const char* name;
        const char* material;
        int64_t extra;
        int level;
        int hardness;
    } cases[] = {
        {"plain", "nonset", 0, 0, 0},   {"metal", "steel", 0, 0, 20},
        {"adamant", "adamant", 0, 0, 25}, {"blessed", "nonset", ITEM_BLESS, 0, 10},
        {"magic", "nonset", ITEM_MAGIC, 0, 20}, {"level 31", "nonset", 0, 31, 15},
        {"everything", "adamant", ITEM_BLESS | ITEM_MAGIC, 40, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_text(jacket_proto->material, c.material);
        jacket->extra_flags = c.extra;
        jacket->level = c.level;
        EXPECT_EQ(object_hardness(jacket), c.hardness);
    }
}

TEST_F(ItemWearTest, TheBlowsStrengthAgainstTheArmour)
{
    // The two terms of f that depend on the set-up are checked first; if either were off, all the
    // expected wears below would fail without showing why.
    ASSERT_EQ(current_stat(attacker, STAT_STR), 20);
    ASSERT_EQ(get_skill(attacker, weapon_skill_number(attacker, weapon)), 90);
    // f = 20 + 90 - 85 = 25 with the two equally hard; the wear is f / 5.
    // The weapon is a sword unless a case says otherwise.
    const struct {
        const char* name;
        int weapon_class;
        int weapon_flags;
        const char* armour_material;
        int wear;
    } cases[] = {
        {"even", 1, 0, "nonset", 5},
        {"sharp", 1, WEAPON_SHARP, "nonset", 7},
        {"flaming on leather", 1, WEAPON_FLAMING, "leather", 9},
        {"flaming on ice", 1, WEAPON_FLAMING, "ice", 9},
        {"flaming on stone", 1, WEAPON_FLAMING, "stone", 5},
        {"frost on wool", 1, WEAPON_FROST, "wool", 5},
        {"mace on glass", 4, 0, "glass", 9},
        {"mace on bone", 4, 0, "bone", 5},
        {"frost on crystal", 1, WEAPON_FROST, "crystal", 5},
        {"axe", 5, 0, "nonset", 7},
        // Iron is metal (hardness 20) and fears the frost.
        {"frost on iron", 1, WEAPON_FROST, "iron", 5},
        {"iron", 1, 0, "iron", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // value[0] holds the weapon's class and value[4] its flags. They are set on the weapon
        // itself, whereas the armour's material goes on the prototype.
        weapon->value[0] = c.weapon_class;
        weapon->value[4] = c.weapon_flags;
        set_text(jacket_proto->material, c.armour_material);
        EXPECT_EQ(body_wear(), c.wear);
    }
}

TEST_F(ItemWearTest, TheThresholdAndTheRollBelowTheStrength)
{
    // f = 25: safe from a blow that must pass 50; a shield's 20 it passes.
    EXPECT_EQ(body_wear(50, 1), 0);
    // The strength has to exceed the threshold; being equal to it does nothing.
    EXPECT_EQ(body_wear(25, 1), 0);
    EXPECT_EQ(body_wear(20, 1), 5);
    // The roll must be below f / divisor: 25 / 1 lets 24 through and stops 25, and 25 / 2 = 12
    // lets 11 through and stops 12. The divisor only makes a wear rarer; its size stays f / 5 = 5.
    const struct {
        int roll;
        int divisor;
        int wear;
    } rolls[] = {{24, 1, 5}, {25, 1, 0}, {11, 2, 5}, {12, 2, 0}};
    for (const auto& r : rolls) {
        SCOPED_TRACE(r.roll);
        jacket->condition = 100;
        WearRolls forced(r.roll);
        weapon_damages_armour(attacker, victim, weapon, WEAR_BODY, 20, r.divisor);
        EXPECT_EQ(100 - jacket->condition, r.wear);
    }
}

TEST_F(ItemWearTest, NothingWearsWhere)
{
    // The wolf wears a jacket from the same prototype as the player's, so being a mobile is the
    // difference that counts in the check after the loop.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    OBJ_DATA* wolf_jacket = w.give_object(jacket_proto, wolf);
    equip_char(wolf_jacket, WEAR_BODY);
    const struct {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so the fixture has to be
        // passed in. A null pointer marks the control case, in which the blow must wear the
        // armour.
        void (*arrange)(ItemWearTest&);
        // Picks the character to be hit when the case runs, as the table is built without a
        // fixture object.
        CHAR_DATA* ItemWearTest::*target;
    } cases[] = {
        {"the victim is the attacker", [](ItemWearTest&) {}, &ItemWearTest::attacker},
        {"ten levels above the attacker is still worn", nullptr, nullptr},
        {"eleven levels above", [](ItemWearTest& t) { t.victim->level = 61; }, &ItemWearTest::victim},
        {"an arena", [](ItemWearTest& t) { t.w.square->room_flags |= ROOM_FREE_KILL; }, &ItemWearTest::victim},
        {"the weapon appears at death", [](ItemWearTest& t) { t.weapon->extra_flags |= ITEM_VIS_DEATH; },
         &ItemWearTest::victim},
        {"the armour appears at death", [](ItemWearTest& t) { t.jacket->extra_flags |= ITEM_VIS_DEATH; },
         &ItemWearTest::victim},
        {"a limited armour", [](ItemWearTest& t) { t.jacket_proto->limit = 5; }, &ItemWearTest::victim},
        {"adamant", [](ItemWearTest& t) { set_text(t.jacket_proto->material, "adamant"); }, &ItemWearTest::victim},
        {"adamantite", [](ItemWearTest& t) { set_text(t.jacket_proto->material, "adamantite"); }, &ItemWearTest::victim},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten levels above the attacker's 50 is the highest at which armour still wears. Starting
        // every case there also undoes the 61 of the level case.
        victim->level = 60;
        if (!c.arrange) {
            EXPECT_EQ(body_wear(), 5);
            continue;
        }
        c.arrange(*this);
        jacket->condition = 100;
        WearRolls rolls(1);
        weapon_damages_armour(attacker, this->*c.target, weapon, WEAR_BODY, 0, 1);
        EXPECT_EQ(jacket->condition, 100);
        // Everything a case may have altered is put back by hand, otherwise its protection would
        // hide a failure in the next one. A limit of -1 stands for no limit.
        w.square->room_flags &= ~ROOM_FREE_KILL;
        weapon->extra_flags = jacket->extra_flags = 0;
        jacket_proto->limit = -1;
        set_text(jacket_proto->material, "nonset");
    }
    WearRolls rolls(1);
    weapon_damages_armour(attacker, wolf, weapon, WEAR_BODY, 0, 1);
    EXPECT_EQ(wolf_jacket->condition, 100) << "mobiles' armour never wears";
    weapon_damages_armour(attacker, victim, nullptr, WEAR_BODY, 0, 1);
    weapon_damages_armour(attacker, victim, weapon, WEAR_HEAD, 0, 1); // nothing worn there
    EXPECT_EQ(jacket->condition, 100) << "no weapon";
    ROOM_INDEX_DATA* room = attacker->in_room;
    // With no room there are no room flags to look at, so the blow must end without reading them.
    // The room is put back right after the call because the character still belongs to the world.
    attacker->in_room = nullptr;
    weapon_damages_armour(attacker, victim, weapon, WEAR_BODY, 0, 1);
    attacker->in_room = room;
    EXPECT_EQ(jacket->condition, 100) << "an attacker in no room";
}

TEST_F(ItemWearTest, TheHitLocationTable)
{
    int counts[21] = {};
    // Goes through every roll that has a location and counts how often each one comes up, which
    // checks the weights without fixing the order of the table.
    for (int roll = 1; roll <= 99; ++roll) {
        const int location = armour_hit_location(roll);
        // These have to be fatal: a location outside 0 to 20 would index past the counters on the
        // next line.
        ASSERT_GE(location, 0) << roll;
        ASSERT_LE(location, 20) << roll;
        ++counts[location];
    }
    // The counts add up to 99, one for each roll. Locations 11, 16 and 19 are never hit.
    const int expected[21] = {7, 2, 2, 3, 3, 14, 10, 8, 4, 8, 8, 0, 10, 3, 3, 3, 0, 3, 3, 0, 5};
    for (int location = 0; location <= 20; ++location)
        EXPECT_EQ(counts[location], expected[location]) << "location " << location;
    EXPECT_EQ(armour_hit_location(1), 6);
    EXPECT_EQ(armour_hit_location(99), 2);
    // Rolls outside 1 to 99 give -1, so a caller has to test for it before using the location. A
    // percent roll of 100 does occur, which makes this a real miss.
    EXPECT_EQ(armour_hit_location(100), -1);
    EXPECT_EQ(armour_hit_location(0), -1);
}

// A weapon so hard that every wear roll passes: f / 2 above 100.
void make_crushing(OBJ_DATA* weapon)
{
    // Half the level counts as hardness, so 400 adds 200 and f becomes 25 + 200 = 225. Even halved
    // that is 112, above any percent roll.
    weapon->level = 400;
}

TEST_F(ItemWearTest, ARandomHitPicksTheLocationByTheSecondRoll)
{
    // Only the first two rolls can be chosen, so the third one, for the wear, has to succeed
    // whatever it is.
    make_crushing(weapon);
    const struct {
        int first;
        int second;
        bool worn;
    } cases[] = {
        {93, 10, false}, // the first roll must reach 94
        {94, 10, true},  // row 10: the body
        {100, 15, true}, // row 15 as well
        {94, 1, false},  // row 1: the head, where nothing is worn
        {94, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second));
        jacket->condition = 100;
        ASSERT_TRUE(seed_for_rolls(c.first, c.second));
        random_armour_hit(attacker, victim, weapon);
        // Only whether the jacket was worn is checked, since the crushing weapon makes the amount
        // unlike that of an ordinary blow.
        EXPECT_EQ(jacket->condition < 100, c.worn);
    }
}

TEST_F(ItemWearTest, AParryWearsTheParriersWeaponsAndABlockHisShield)
{
    OBJ_INDEX_DATA* blade_proto = w.add_obj_proto(w.city, 3042, ITEM_WEAPON, "клинок blade", "клин|ок|ка|ку|ок|ком|ке");
    OBJ_INDEX_DATA* shield_proto = w.add_obj_proto(w.city, 3043, ITEM_ARMOR, "щит shield", "щит||а|у||ом|е");
    OBJ_DATA* wielded = w.give_object(blade_proto, victim);
    equip_char(wielded, WEAR_WIELD);
    OBJ_DATA* second = w.give_object(blade_proto, victim);
    equip_char(second, WEAR_SECONDARY);
    OBJ_DATA* shield = w.give_object(shield_proto, victim);
    equip_char(shield, WEAR_SHIELD);
    // Confirms that the second weapon and the shield are really worn together; otherwise a later
    // "not worn" could simply mean an empty slot.
    ASSERT_EQ(worn_object(victim, WEAR_SECONDARY), second);
    ASSERT_EQ(worn_object(victim, WEAR_SHIELD), shield);

    {
        // Every roll is 11 here, so the first check against 94 already fails. The block ends the
        // override before the seeded cases, which need two different rolls.
        WearRolls rolls(11);
        parry_weapon_hit(attacker, victim, weapon);
        EXPECT_EQ(wielded->condition, 100) << "the first roll must reach 94";
    }
    make_crushing(weapon);
    const struct {
        int first;
        int second;
        bool wielded_worn;
        bool second_worn;
    } parries[] = {
        {93, 41, false, false}, {94, 41, true, false}, {94, 40, false, true}, {100, 1, false, true},
    };
    for (const auto& p : parries) {
        SCOPED_TRACE(std::to_string(p.first) + " " + std::to_string(p.second));
        wielded->condition = second->condition = 100;
        ASSERT_TRUE(seed_for_rolls(p.first, p.second));
        parry_weapon_hit(attacker, victim, weapon);
        EXPECT_EQ(wielded->condition < 100, p.wielded_worn);
        EXPECT_EQ(second->condition < 100, p.second_worn);
    }

    // Brings f back to 25, so that the shield's wear is exactly 25 / 5 = 5 and the border of the
    // wear roll can be tested.
    weapon->level = 0;
    {
        WearRolls rolls(93);
        shield_takes_hit(attacker, victim, weapon);
        EXPECT_EQ(shield->condition, 100);
    }
    // 94 lets the blow reach the shield, and 24 is the highest wear roll below f = 25.
    ASSERT_TRUE(seed_for_rolls(94, 24));
    shield_takes_hit(attacker, victim, weapon);
    EXPECT_EQ(shield->condition, 95);
    ASSERT_TRUE(seed_for_rolls(94, 25));
    shield_takes_hit(attacker, victim, weapon);
    // The shield keeps the 95 left by the previous hit; its condition is not reset between the two
    // calls.
    EXPECT_EQ(shield->condition, 95) << "the roll must be below 25";
}

ScriptValue swallow_crash(const Vector<ScriptValue>&)
{
    // A result of 1 from the handler tells crash_obj() that the event has been dealt with, so the
    // condition is not lowered and no message is sent.
    return ScriptValue(1);
}

TEST_F(ItemWearTest, AWearLowersTheConditionTellsAndCounts)
{
    // A bystander in the same room, to tell what the room sees from what the two fighters see.
    CHAR_DATA* olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 10, w.square);
    cap.attach(olga);
    // 4 - 5 would fall below zero, but the condition stops at 1. The statistics still take the
    // full 5, as the sum below shows.
    jacket->condition = 4;
    crash_obj(attacker, victim, weapon, jacket, 5);
    EXPECT_EQ(jacket->condition, 1) << "never below 1";
    EXPECT_EQ(cap.take(attacker), "Твоё оружие наносит повpеждение куртке.\r\n");
    EXPECT_EQ(cap.take(victim), "Дубина наносит повpеждение куртке.\r\n");
    EXPECT_EQ(cap.take(olga), "Дубина наносит повpеждение куртке.\r\n");
    // Rows start at level 1, so the attacker's level 50 is row 49; the victim's 45 plays no part.
    // Being a reference, row shows the later wears as they are counted.
    const DAMAGE_STATS_ROW& row = level_damage_stats[49];
    EXPECT_EQ(row.count, 1);
    EXPECT_EQ(row.sum, 5);

    // Without a weapon only the wearer of a tool hears of it.
    jacket->condition = 50;
    crash_obj(attacker, victim, nullptr, jacket, 3);
    EXPECT_EQ(jacket->condition, 47);
    // With no weapon the message goes to the first character passed, who stands for the user of
    // the tool, and the room hears nothing.
    EXPECT_EQ(cap.take(attacker), "Куртка изнашивается.\r\n");
    EXPECT_EQ(cap.take(olga), "");
    EXPECT_EQ(row.count, 2);
    EXPECT_EQ(row.smallest, 3);
    EXPECT_EQ(row.largest, 5);
    EXPECT_EQ(row.sum, 8);

    // Nothing at all for no wear or a bow.
    crash_obj(attacker, victim, weapon, jacket, 0);
    OBJ_DATA* bow = w.give_object(weapon_proto, victim);
    // Class 9 is the bow, which keeps its condition and is not counted either.
    bow->value[0] = 9;
    crash_obj(attacker, victim, weapon, bow, 5);
    EXPECT_EQ(bow->condition, 100);
    EXPECT_EQ(row.count, 2);
    EXPECT_EQ(cap.take(attacker), "");

    // A script that swallows the wear still has it counted.
    add_native_event(jacket->events, EVENTS_OBJECT, "CRASH", swallow_crash);
    crash_obj(attacker, victim, weapon, jacket, 5);
    // The handler kept the condition at 47 and silenced the messages, yet the count went up, so
    // the wear is counted whether or not a script swallows it.
    EXPECT_EQ(jacket->condition, 47);
    EXPECT_EQ(row.count, 3);
    EXPECT_EQ(cap.take(attacker), "");
}

TEST_F(ItemWearTest, AVoicedWeaponWornDownLosesItsVoice)
{
    OBJ_DATA* blade = w.give_object(weapon_proto, victim);
    // The voice is both an affect and a bit among the weapon's flags. The test sets the bit itself
    // as well, so the blade is fully voiced whatever adding the affect does.
    obj_add_affect(blade, JOIN_STRONGER, gsn_weapon_voice, AFFECT_FROM_SPELL, 10, 20, {{APPLY_WEAPON_BITS, WEAPON_VOICE}});
    ASSERT_NE(blade->affected.find(gsn_weapon_voice), -1);
    blade->value[4] |= WEAPON_VOICE;
    crash_obj(attacker, victim, weapon, blade, 5);
    EXPECT_EQ(blade->affected.find(gsn_weapon_voice), -1);
    // Searched for rather than compared, because the ordinary messages of the wear end up in the
    // same text.
    EXPECT_NE(cap.take(victim).find("Дубина внезапно выбрасывает сноп искр и темнеет...\r\n"), std::string::npos);
}

// A level outside 1 to 110 has no row. It must be left out of the statistics without touching
// memory beyond them, while the object still wears from 100 to 98.
TEST_F(ItemWearTest, TheStatisticsCountLevelsOneToOneHundredTen)
{
    const struct {
        int level;
        int row; // -1: counted nowhere
    } cases[] = {{1, 0}, {110, 109}, {111, -1}, {0, -1}, {-3, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        clear_damage_stats();
        attacker->level = c.level;
        jacket->condition = 100;
        crash_obj(attacker, victim, weapon, jacket, 2);
        EXPECT_EQ(jacket->condition, 98);
        int counted = 0;
        // Adding up all the rows catches a wear booked in the wrong one, which looking at the
        // expected row alone would miss.
        for (const DAMAGE_STATS_ROW& row : level_damage_stats)
            counted += row.count;
        EXPECT_EQ(counted, c.row < 0 ? 0 : 1);
        if (c.row >= 0) {
            EXPECT_EQ(level_damage_stats[c.row].count, 1);
        }
    }
}

TEST_F(ItemWearTest, AToolWearsByItsHardnessAndItsUsersHands)
{
    // Dexterity enters the formula twice over (2 x 20 = 40), so it is fixed and checked before the
    // table relies on it.
    victim->perm_stat[STAT_DEX] = 20;
    victim->mod_stat[STAT_DEX] = 0;
    ASSERT_EQ(current_stat(victim, STAT_DEX), 20);
    // a = (185 - hardness [+ 20 for a brittle tool] - 2 x 20 - mining 0) / 10.
    const struct {
        const char* name;
        const char* material;
        int level;
        int limit;
        int roll;
        int wear;
    } cases[] = {
        {"plain: a = 14, worn by 2", "nonset", 0, -1, 13, 2},
        {"the roll must be below a", "nonset", 0, -1, 14, 0},
        {"brittle: a = 16, worn by 3", "glass", 0, -1, 15, 3},
        {"a hard tool: a at least 1, worn by nothing", "steel", 250, -1, 1, 0},
        {"limited", "nonset", 0, 3, 1, 0},
        {"adamant", "adamant", 0, -1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_text(jacket_proto->material, c.material);
        jacket_proto->limit = c.limit;
        jacket->level = c.level;
        jacket->condition = 100;
        WearRolls rolls(c.roll);
        tool_wear(victim, jacket);
        EXPECT_EQ(100 - jacket->condition, c.wear);
    }
    jacket_proto->limit = -1;
}

TEST_F(ItemWearTest, ASofteningHelmetTakesTheBlowsWear)
{
    OBJ_INDEX_DATA* helmet_proto = w.add_obj_proto(w.city, 3044, ITEM_ARMOR, "шлем helmet", "шлем||а|у||ом|е");
    helmet_proto->value[1] = 50;
    OBJ_DATA* helmet = w.give_object(helmet_proto, victim);
    equip_char(helmet, WEAR_HEAD);
    // With every roll at 1 the helmet both softens the blow and fails to escape the wear, which is
    // f / 5 = 5 and takes it from 100 to 95.
    WearRolls rolls(1);
    EXPECT_TRUE(helmet_softens(attacker, victim, weapon));
    EXPECT_EQ(helmet->condition, 95) << "f = 25 passes the threshold 20";
}

} // namespace
