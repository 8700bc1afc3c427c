// Shooting and throwing: the refusals in their order, aimed shots, the
// second arrow and the second dagger, shots into the next room with what
// the victim and its room see, keeping or losing a thrown weapon, and what
// a ranged attack leaves behind (the quick wait, cover, stumbling).
#include "ninja.h"

#include "affects.h"
#include "arguments.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_rules.h"
#include "handlers.h"
#include "db.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "std/scoped_value.h"
#include "tables.h"
#include "wear.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int ARROWS = 10;

// Ivan, a level 50 ninja thief with every ranged skill at 100 and a bow of
// ten pierce arrows, stands in the square; a sturdy she-wolf of his level
// stands beside him. The temple lies north of the square. Rolls are forced
// per case.
class RangedScene {
public:
    RangedScene()
    {
        random_seed(4242, 2424);
        random_set_override(0);
        ninja = w.ivan;
        ninja->level = 50;
        ninja->act |= ACT_NINJA;
        set_player_class(ninja, CLASS_THIEF);
        ninja->perm_stat[STAT_DEX] = 20;
        ninja->move = ninja->max_move = 100;
        ninja->hitroll = 10;
        for (int sn : {gsn_bow, gsn_bowmaster, gsn_double_arrow, gsn_vorpal_shoot, gsn_throwing, gsn_double_throw,
                       gsn_throwmaster})
            ninja->pcdata->learned[sn] = 100;
        wolf = sturdy_wolf(w.square);
        bow_proto = w.add_obj_proto(w.city, 3060, ITEM_WEAPON, "лук bow", "лук||а|у||ом|е");
        bow_proto->value[0] = WEAPON_CLASS_BOW;
        bow_proto->value[3] = 11; // pierce
        dagger_proto = w.add_obj_proto(w.city, 3061, ITEM_WEAPON, "кинжал dagger", "кинжал||а|у||ом|е");
        dagger_proto->value[0] = 2;
        dagger_proto->value[1] = 100;
        dagger_proto->value[3] = 11;
        dagger_proto->value[4] = WEAPON_THROWING;
        cap.attach(ninja);
        cap.attach(w.maria);
    }
    ~RangedScene() { random_set_override(0); }
    RangedScene(const RangedScene&) = delete;
    RangedScene& operator=(const RangedScene&) = delete;

    CHAR_DATA* sturdy_wolf(ROOM_INDEX_DATA* room)
    {
        CHAR_DATA* mob = w.add_mobile(w.wolf_proto, room);
        mob->level = 50;
        mob->hit = mob->max_hit = mob->perm_hit = 100000;
        mob->parts |= PART_EYE;
        // Bare hide: a blow that passes the dexterity roll lands unless its
        // roll is below 5.
        for (int& a : mob->armor)
            a = 0;
        return mob;
    }
    OBJ_DATA* wield_bow(int arrows = ARROWS)
    {
        bow = w.give_object(bow_proto, ninja);
        bow->value[1] = arrows;
        equip_char(bow, WEAR_WIELD);
        return bow;
    }
    OBJ_DATA* wield_dagger(CHAR_DATA* ch, int wear_loc)
    {
        OBJ_DATA* dagger = w.give_object(dagger_proto, ch);
        equip_char(dagger, wear_loc);
        return dagger;
    }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ninja = nullptr;
    CHAR_DATA* wolf = nullptr;
    OBJ_INDEX_DATA* bow_proto = nullptr;
    OBJ_INDEX_DATA* dagger_proto = nullptr;
    OBJ_DATA* bow = nullptr;
};

bool run(bool (*command)(CHAR_DATA*, char*), CHAR_DATA* ch, const char* argument)
{
    char line[256];
    snprintf(line, sizeof line, "%s", argument);
    return command(ch, line);
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

int count_of(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Seeds the generator so that its next single bit is the one asked for;
// forced rolls leave the generator alone, so that bit is the next one drawn.
void seed_for_bit(unsigned bit)
{
    for (uint32_t s = 1;; ++s) {
        random_seed(0, s);
        if (random_bits(1) == bit) {
            random_seed(0, s);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Shooting: the refusals

struct ShootRefusal {
    const char* name;
    std::function<void(RangedScene&)> setup;
    int roll; // 0: not forced
    const char* argument;
    const char* said;
    int wait; // the lag left
};

void PrintTo(const ShootRefusal& c, std::ostream* os)
{
    *os << c.name;
}

void sharpen_bow(RangedScene& s)
{
    s.bow->value[4] |= WEAPON_VORPAL;
}

const ShootRefusal shoot_refusals[] = {
    {"without_the_skill", [](RangedScene& s) { s.ninja->pcdata->learned[gsn_bow] = 0; }, 0, "wolf",
     "Ты не умеешь стрелять из лука.\r\n", 0},
    {"without_a_bow",
     [](RangedScene& s) {
         unequip_char(s.bow);
         s.wield_dagger(s.ninja, WEAR_WIELD);
     },
     0, "wolf", "Возьми в руки лук.\r\n", 0},
    {"empty_quiver", [](RangedScene& s) { s.bow->value[1] = 0; }, 0, "wolf", "У тебя кончились стрелы.\r\n", 0},
    {"fewer_than_none", [](RangedScene& s) { s.bow->value[1] = -3; }, 0, "wolf", "У тебя кончились стрелы.\r\n", 0},
    {"blind", [](RangedScene& s) { s.ninja->affected_by |= int64_t(AFF_BLIND); }, 0, "wolf",
     "Глазки надо для начала полечить...\r\n", 0},
    {"tired", [](RangedScene& s) { s.ninja->move = 4; }, 0, "wolf", "У тебя нет сил сделать это.\r\n", 0},
    {"blunt_arrows", nullptr, 0, "%eye wolf", "Стрелы слишком тупые.\r\n", 0},
    {"unknown_point", sharpen_bow, 0, "%nose wolf",
     "Неправильная точка прицеливания (pain, eye, arm, rib, боль, глаз, бок, плечо).\r\n", 0},
    {"no_sniper",
     [](RangedScene& s) {
         sharpen_bow(s);
         s.ninja->pcdata->learned[gsn_vorpal_shoot] = 0;
     },
     0, "%eye wolf", "Ты не снайпер.\r\n", 0},
    {"oneself", nullptr, 0, "ivan", "Ах, ну до чего же остроумно!\r\n", 0},
    {"nobody_named", nullptr, 0, "", "Не указано имя.\r\n", 0},
    // Refused before the aim roll, which would fail.
    {"eyeless_victim",
     [](RangedScene& s) {
         sharpen_bow(s);
         s.wolf->parts &= ~PART_EYE;
     },
     100, "%глаз wolf", "У твоей жертвы нет глаз.\r\n", 0},
    {"aim_missed", sharpen_bow, 100, "%eye wolf", "Тебе не удается прицелиться.\r\n", 12},
};

class ShootRefusalTest : public ::testing::TestWithParam<ShootRefusal> {};

TEST_P(ShootRefusalTest, RefusesBeforeAnyArrowFlies)
{
    const ShootRefusal& c = GetParam();
    RangedScene s;
    s.wield_bow();
    if (c.setup)
        c.setup(s);
    const int arrows = s.bow->value[1];
    random_set_override(c.roll);
    run(do_shoot, s.ninja, c.argument);
    EXPECT_EQ(s.cap.take(s.ninja), c.said);
    EXPECT_EQ(s.bow->value[1], arrows);
    EXPECT_EQ(s.ninja->wait, c.wait);
    EXPECT_EQ(s.ninja->move, c.name == std::string("tired") ? 4 : 100);
    EXPECT_EQ(s.wolf->fighting, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shoot, ShootRefusalTest, ::testing::ValuesIn(shoot_refusals),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Aimed shots

struct AimCase {
    const char* word;
    int base; // the highest roll the aim takes at full skills and equal levels
};

void PrintTo(const AimCase& c, std::ostream* os)
{
    *os << c.word;
}

class AimedShotTest : public ::testing::TestWithParam<AimCase> {};

// At equal levels against a victim that is not fighting the aim is the
// point's base.
TEST_P(AimedShotTest, AimTakesRollsUpToThePointsBase)
{
    const AimCase& c = GetParam();
    for (int roll : {c.base, c.base + 1}) {
        SCOPED_TRACE(roll);
        RangedScene s;
        s.wield_bow();
        sharpen_bow(s);
        random_set_override(roll);
        char argument[64];
        snprintf(argument, sizeof argument, "%%%s wolf", c.word);
        run(do_shoot, s.ninja, argument);
        const std::string said = s.cap.take(s.ninja);
        if (roll == c.base) {
            EXPECT_TRUE(contains(said, "Ты стреляешь в волчицу!")) << said;
            // An aimed shot looses one arrow, even with the second arrow mastered.
            EXPECT_EQ(s.bow->value[1], ARROWS - 1);
            EXPECT_LT(s.wolf->hit, s.wolf->max_hit);
        } else {
            EXPECT_EQ(said, "Тебе не удается прицелиться.\r\n");
            EXPECT_EQ(s.bow->value[1], ARROWS);
        }
        EXPECT_EQ(vorpal_aim_point, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Points, AimedShotTest,
                         ::testing::Values(AimCase{"eye", 35}, AimCase{"глаз", 35}, AimCase{"rib", 45},
                                           AimCase{"бок", 45}, AimCase{"arm", 45}, AimCase{"плечо", 45},
                                           AimCase{"pain", 60}, AimCase{"боль", 60}),
                         [](const auto& info) { return std::to_string(info.index); });

// A victim in a fight is ten harder to aim at; "% rib" with a blank between
// is the same aim.
TEST(AimedShot, FightingVictimIsTenHarder)
{
    for (int roll : {35, 36}) {
        SCOPED_TRACE(roll);
        RangedScene s;
        s.wield_bow();
        sharpen_bow(s);
        CHAR_DATA* foe = s.sturdy_wolf(s.w.square);
        begin_fighting(s.wolf, foe);
        ASSERT_EQ(s.wolf->fighting, foe);
        random_set_override(roll);
        run(do_shoot, s.ninja, "% rib wolf");
        const std::string said = s.cap.take(s.ninja);
        if (roll == 35) {
            EXPECT_TRUE(contains(said, "Ты стреляешь в волчицу!")) << said;
            EXPECT_EQ(s.bow->value[1], ARROWS - 1);
        } else {
            EXPECT_EQ(said, "Тебе не удается прицелиться.\r\n");
        }
    }
}

// ---------------------------------------------------------------------------
// The volley

struct VolleyCase {
    const char* name;
    std::function<void(RangedScene&)> setup;
    int roll;
    int arrows_used;
    int misses;
};

void PrintTo(const VolleyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShootVolleyTest : public ::testing::TestWithParam<VolleyCase> {};

TEST_P(ShootVolleyTest, ArrowsAndMisses)
{
    const VolleyCase& c = GetParam();
    RangedScene s;
    s.wield_bow();
    if (c.setup)
        c.setup(s);
    const int arrows = s.bow->value[1];
    random_set_override(c.roll);
    run(do_shoot, s.ninja, "wolf");
    const std::string said = s.cap.take(s.ninja);
    EXPECT_EQ(count_of(said, "Ты стреляешь в волчицу!"), 1) << said;
    EXPECT_EQ(s.bow->value[1], arrows - c.arrows_used);
    EXPECT_EQ(count_of(said, "Стрела пролетела мимо."), c.misses) << said;
    EXPECT_EQ(s.ninja->move, 95);
    // The archer does not stay in the fight the shot started.
    EXPECT_EQ(s.ninja->fighting, nullptr);
}

const VolleyCase volley_cases[] = {
    {"double_arrow", nullptr, 1, 2, 0},
    {"without_double_arrow", [](RangedScene& s) { s.ninja->pcdata->learned[gsn_double_arrow] = 0; }, 1, 1, 0},
    {"last_arrow", [](RangedScene& s) { s.bow->value[1] = 1; }, 1, 1, 0},
    // Dex 3 and bow 50 give a chance of 6: the first arrow beats a roll of
    // 100 / 20, the second, at half the chance, does not.
    {"second_at_half_chance",
     [](RangedScene& s) {
         s.ninja->perm_stat[STAT_DEX] = 3;
         s.ninja->pcdata->learned[gsn_bow] = 50;
     },
     100, 2, 1},
    {"both_miss",
     [](RangedScene& s) {
         s.ninja->perm_stat[STAT_DEX] = 3;
         s.ninja->pcdata->learned[gsn_bow] = 20;
     },
     100, 2, 2},
};

INSTANTIATE_TEST_SUITE_P(Shoot, ShootVolleyTest, ::testing::ValuesIn(volley_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A player's arrow that the armour turns aside still grazes: half the blow
// of an arrow that gets through the same armour.
TEST(ShootVolley, ArmourTurnsAsideToHalfDamage)
{
    int taken[2] = {};
    for (int turned = 0; turned < 2; ++turned) {
        RangedScene s;
        // A bow's blow grows with its arrows.
        s.wield_bow(1000);
        s.ninja->pcdata->learned[gsn_double_arrow] = 0;
        // Only the archer's aim decides whether the armour turns the arrow.
        s.ninja->hitroll = turned ? 0 : 10000;
        for (int& a : s.wolf->armor)
            a = 100;
        random_set_override(50);
        run(do_shoot, s.ninja, "wolf");
        taken[turned] = s.wolf->max_hit - s.wolf->hit;
    }
    ASSERT_GT(taken[0], 2);
    EXPECT_NEAR(taken[1], taken[0] / 2.0, 1.0);
}

// The bowmaster's quick shot is paid from the idle counter; without the
// roll, and for aimed shots, the shot lags 12 pulses.
TEST(ShootVolley, BowmasterPaysFromTheIdleCounter)
{
    struct Case {
        const char* name;
        int bowmaster;
        bool aimed;
        int wait;
        int idle;
    };
    for (const Case& c : {Case{"master", 100, false, 0, 0}, Case{"no_master", 0, false, 12, 36},
                          Case{"aimed", 100, true, 12, 36}}) {
        SCOPED_TRACE(c.name);
        RangedScene s;
        s.wield_bow();
        sharpen_bow(s);
        s.ninja->pcdata->learned[gsn_bowmaster] = c.bowmaster;
        s.ninja->second_counter = 36;
        random_set_override(1);
        run(do_shoot, s.ninja, c.aimed ? "%rib wolf" : "wolf");
        EXPECT_EQ(s.ninja->wait, c.wait);
        EXPECT_EQ(s.ninja->second_counter, c.idle);
        ASSERT_NE(s.ninja->desc, nullptr);
        EXPECT_EQ(s.ninja->desc->may_act, c.wait == 0);
    }
}

// ---------------------------------------------------------------------------
// A shot into the next room

class ShotAfar : public ::testing::Test {
public:
    ShotAfar()
    {
        s.wield_bow();
        s.ninja->pcdata->learned[gsn_double_arrow] = 0;
        target = s.sturdy_wolf(s.w.temple);
        bystander = s.w.add_mobile(s.w.horse_proto, s.w.temple);
        s.cap.attach(target);
        s.w.maria->remove_from_room(false);
        s.w.maria->put_in_room(s.w.temple, false);
        s.cap.take(s.w.maria);
    }

    RangedScene s;
    CHAR_DATA* target = nullptr;
    CHAR_DATA* bystander = nullptr;
};

TEST_F(ShotAfar, HitIsToldAndTheRoomTakesCover)
{
    random_set_override(50);
    seed_for_bit(0);
    run(do_shoot, s.ninja, "n.wolf");
    const std::string said = s.cap.take(s.ninja);
    EXPECT_TRUE(contains(said, "Ты стреляешь в волчицу!\r\nСтрела попала в цель.")) << said;
    EXPECT_LT(target->hit, 100000); // cover recalculates the maximum
    // The arrow came from the square, south of the temple.
    EXPECT_TRUE(contains(s.cap.take(target), "Атака исходила с юга.\r\n"));
    // The watchers there did not see who shot.
    EXPECT_FALSE(contains(s.cap.take(s.w.maria), "Иван"));
    EXPECT_TRUE(uint64_t(bystander->affected_by) & AFF_HIDE);
    EXPECT_TRUE(uint64_t(target->affected_by) & AFF_HIDE);
    EXPECT_FALSE(ranged_attack_made);
    EXPECT_EQ(last_ranged_direction, -1);
    EXPECT_EQ(s.ninja->fighting, nullptr);
    EXPECT_EQ(target->fighting, nullptr);
    // Shot at from afar, the mobile is furious.
    EXPECT_TRUE(target->comm & COMM_FURIOUS);
}

TEST_F(ShotAfar, MissIsSeenWhereTheArrowFlew)
{
    s.ninja->perm_stat[STAT_DEX] = 3;
    s.ninja->pcdata->learned[gsn_bow] = 20;
    random_set_override(100);
    seed_for_bit(1);
    run(do_shoot, s.ninja, "n.wolf");
    EXPECT_TRUE(contains(s.cap.take(s.ninja), "Ты стреляешь в волчицу!\r\nСтрела пролетела мимо.\r\n"));
    EXPECT_EQ(s.cap.take(target), "Мимо просвистела стрела.\r\n");
    EXPECT_EQ(s.cap.take(s.w.maria), "Около волчицы пролетела стрела.\r\n");
    EXPECT_EQ(target->hit, 100000);
    EXPECT_EQ(s.bow->value[1], ARROWS - 1);
}

// The archer's cover is back after a shot from it into another room.
TEST_F(ShotAfar, HiddenArcherStaysHidden)
{
    char_add_affect(s.ninja, JOIN_STRONGER, gsn_hide, AFFECT_FROM_SKILL, 5, 50,
                    {{APPLY_AFFECT_BITS, int64_t(AFF_HIDE)}});
    random_set_override(50);
    run(do_shoot, s.ninja, "n.wolf");
    EXPECT_TRUE(uint64_t(s.ninja->affected_by) & AFF_HIDE);
    EXPECT_LT(target->hit, 100000); // cover recalculates the maximum
}

// ---------------------------------------------------------------------------
// Throwing: the refusals

struct ThrowRefusal {
    const char* name;
    std::function<void(RangedScene&)> setup;
    const char* argument;
    const char* said;
};

void PrintTo(const ThrowRefusal& c, std::ostream* os)
{
    *os << c.name;
}

const ThrowRefusal throw_refusals[] = {
    {"without_the_skill", [](RangedScene& s) { s.ninja->pcdata->learned[gsn_throwing] = 0; }, "wolf",
     "Ты не умеешь метать оружие.\r\n"},
    {"empty_hands", [](RangedScene& s) { unequip_char(worn_object(s.ninja, WEAR_WIELD)); }, "wolf",
     "Возьми в руки метательное оружие.\r\n"},
    {"not_throwable", [](RangedScene& s) { worn_object(s.ninja, WEAR_WIELD)->value[4] = 0; }, "wolf",
     "Можно бросать только метательное оружие.\r\n"},
    {"cursed", [](RangedScene& s) { worn_object(s.ninja, WEAR_WIELD)->extra_flags |= ITEM_NODROP; }, "wolf",
     "Ты не можешь избавиться от этой вещи.\r\n"},
    {"stuck", [](RangedScene& s) { worn_object(s.ninja, WEAR_WIELD)->extra_flags |= ITEM_NOREMOVE; }, "wolf",
     "Ты не можешь избавиться от этой вещи.\r\n"},
    {"blind", [](RangedScene& s) { s.ninja->affected_by |= int64_t(AFF_BLIND); }, "wolf",
     "Глаза болят - никак не получается прицелиться.\r\n"},
    {"nobody_to_hit", nullptr, "", "В кого бросать?\r\n"},
    {"oneself", nullptr, "ivan", "К твоему глубокому огорчению так делать - нельзя.\r\n"},
};

class ThrowRefusalTest : public ::testing::TestWithParam<ThrowRefusal> {};

TEST_P(ThrowRefusalTest, RefusesAndKeepsTheWeapon)
{
    const ThrowRefusal& c = GetParam();
    RangedScene s;
    OBJ_DATA* dagger = s.wield_dagger(s.ninja, WEAR_WIELD);
    if (c.setup)
        c.setup(s);
    random_set_override(1);
    run(do_throw, s.ninja, c.argument);
    EXPECT_EQ(s.cap.take(s.ninja), c.said);
    EXPECT_EQ(dagger->carried_by, s.ninja);
    EXPECT_EQ(s.ninja->wait, 0);
    EXPECT_EQ(s.wolf->hit, s.wolf->max_hit);
}

INSTANTIATE_TEST_SUITE_P(Throw, ThrowRefusalTest, ::testing::ValuesIn(throw_refusals),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Throwing: keeping the weapon

struct Retrieval {
    const char* name;
    int skill;      // "throwing" of the player thrower; 0: a mobile throws
    int move;
    int throwmaster;
    bool in_arena;  // the mobile stands in a running duel's copy of the area
    bool kept;
    int move_after;
};

void PrintTo(const Retrieval& c, std::ostream* os)
{
    *os << c.name;
}

const Retrieval retrievals[] = {
    {"skill_94", 94, 100, 100, false, false, 100},
    {"skill_95", 95, 100, 100, false, true, 100},
    {"skill_95_tired", 95, 2, 100, false, false, 2},
    // A quick throw costs 3 to pick up, a slow one 6.
    {"skill_95_quick_at_3", 95, 3, 100, false, true, 3},
    {"skill_95_slow_at_5", 95, 5, 0, false, false, 5},
    {"mobile", 0, 100, 0, false, true, 100},
    {"mobile_tired", 0, 5, 0, false, false, 5},
    {"mobile_tired_in_arena", 0, 5, 0, true, true, -1},
};

class ThrowRetrievalTest : public ::testing::TestWithParam<Retrieval> {};

TEST_P(ThrowRetrievalTest, KeepsPaysOrDrops)
{
    const Retrieval& c = GetParam();
    RangedScene s;
    ScopedValue<AREA_DATA*> arena(arena_template_area, c.in_arena ? s.w.city : nullptr);
    if (c.in_arena)
        s.w.city->flags |= AREA_INSTANCE;
    CHAR_DATA* thrower = s.ninja;
    // Mobiles know throwing through an ability bit of their own.
    ScopedValue<uint64_t> ability(skill_table[gsn_throwing].ability_bits, OFF_KICK);
    if (c.skill == 0) {
        thrower = s.w.add_mobile(s.w.horse_proto, s.w.square);
        thrower->off_flags |= OFF_KICK;
        thrower->level = 20;
        thrower->perm_stat[STAT_DEX] = 20;
        thrower->hitroll = 10;
    } else {
        s.ninja->pcdata->learned[gsn_throwing] = c.skill;
        s.ninja->pcdata->learned[gsn_throwmaster] = c.throwmaster;
    }
    thrower->move = c.move;
    OBJ_DATA* dagger = s.wield_dagger(thrower, WEAR_WIELD);
    random_set_override(50);
    run(do_throw, thrower, "wolf");
    EXPECT_LT(s.wolf->hit, s.wolf->max_hit);
    if (c.kept) {
        EXPECT_EQ(worn_object(thrower, WEAR_WIELD), dagger);
    } else {
        EXPECT_EQ(dagger->carried_by, nullptr);
        EXPECT_EQ(dagger->in_room, s.w.square);
    }
    EXPECT_EQ(thrower->move, c.move_after);
    if (c.in_arena)
        s.w.city->flags &= ~AREA_INSTANCE;
}

INSTANTIATE_TEST_SUITE_P(Throw, ThrowRetrievalTest, ::testing::ValuesIn(retrievals),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Throwing: the second dagger

struct SecondDagger {
    const char* name;
    std::function<void(RangedScene&, OBJ_DATA* second)> setup;
    int roll;
    int throws;
    int misses;
};

void PrintTo(const SecondDagger& c, std::ostream* os)
{
    *os << c.name;
}

const SecondDagger second_daggers[] = {
    {"two_alike", nullptr, 50, 2, 0},
    {"without_double_throw",
     [](RangedScene& s, OBJ_DATA*) { s.ninja->pcdata->learned[gsn_double_throw] = 0; }, 50, 1, 0},
    {"other_prototype",
     [](RangedScene& s, OBJ_DATA* second) {
         unequip_char(second);
         OBJ_INDEX_DATA* other = s.w.add_obj_proto(s.w.city, 3062, ITEM_WEAPON, "нож knife", "нож||а|у||ом|е");
         other->value[0] = 2;
         other->value[4] = WEAPON_THROWING;
         equip_char(s.w.give_object(other, s.ninja), WEAR_SECONDARY);
     },
     50, 1, 0},
    {"not_a_dagger", [](RangedScene&, OBJ_DATA* second) { second->value[0] = 1; }, 50, 1, 0},
    // A failed roll of the double throw sends the second dagger wide.
    {"double_throw_fails", [](RangedScene& s, OBJ_DATA*) { s.ninja->pcdata->learned[gsn_double_throw] = 40; }, 50, 2,
     1},
};

class SecondDaggerTest : public ::testing::TestWithParam<SecondDagger> {};

TEST_P(SecondDaggerTest, ThrowsFromBothHands)
{
    const SecondDagger& c = GetParam();
    RangedScene s;
    OBJ_DATA* first = s.wield_dagger(s.ninja, WEAR_WIELD);
    OBJ_DATA* second = s.wield_dagger(s.ninja, WEAR_SECONDARY);
    if (c.setup)
        c.setup(s, second);
    random_set_override(c.roll);
    run(do_throw, s.ninja, "wolf");
    const std::string said = s.cap.take(s.ninja);
    EXPECT_EQ(count_of(said, "Ты бросаешь кинжал в волчицу!"), c.throws) << said;
    EXPECT_EQ(count_of(said, "пролетел мимо волчицы."), c.misses) << said;
    // At 100 the thrower keeps what it threw.
    EXPECT_EQ(worn_object(s.ninja, WEAR_WIELD), first);
    // Not fighting before the throw, the thrower does not stay in the fight.
    EXPECT_EQ(s.ninja->fighting, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Throw, SecondDaggerTest, ::testing::ValuesIn(second_daggers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThrowAftermath, FighterKeepsFightingAndArmourTurnsTheDaggerAside)
{
    RangedScene s;
    s.wield_dagger(s.ninja, WEAR_WIELD);
    begin_fighting(s.ninja, s.wolf);
    ASSERT_EQ(s.ninja->fighting, s.wolf);
    s.cap.attach(s.wolf);
    random_set_override(2); // below 5 the armour always turns a blow aside
    run(do_throw, s.ninja, "");
    EXPECT_TRUE(contains(s.cap.take(s.ninja), "инжал ударил в доспехи волчицы и отскочил."));
    EXPECT_TRUE(contains(s.cap.take(s.wolf), "инжал ударил в твои доспехи и отскочил."));
    EXPECT_EQ(s.wolf->hit, s.wolf->max_hit);
    EXPECT_EQ(s.ninja->fighting, s.wolf);
}

// ---------------------------------------------------------------------------
// The quick wait

TEST(QuickWait, PaysFromTheIdleCounterFirst)
{
    RangedScene s;
    struct Step {
        int idle_before;
        int wait_after;
        int idle_after;
    };
    // Each step goes on from the one before; the wait is spent in between.
    for (const Step& step : {Step{36, 0, 0}, Step{5, 7, -7}, Step{-7, 12, -19}}) {
        SCOPED_TRACE(step.idle_before);
        s.ninja->wait = 0;
        s.ninja->second_counter = int16_t(step.idle_before);
        quick_wait(s.ninja, 12);
        EXPECT_EQ(s.ninja->wait, step.wait_after);
        EXPECT_EQ(s.ninja->second_counter, step.idle_after);
    }
    // A longer lag already running stays.
    s.ninja->wait = 20;
    s.ninja->second_counter = 5;
    quick_wait(s.ninja, 12);
    EXPECT_EQ(s.ninja->wait, 20);
    EXPECT_EQ(s.ninja->second_counter, -7);
}

// ---------------------------------------------------------------------------
// Cover and the noted direction

TEST(Cover, AwakeQuietMobilesHide)
{
    RangedScene s;
    CHAR_DATA* standing = s.wolf;
    CHAR_DATA* resting = s.sturdy_wolf(s.w.square);
    resting->position = POS_RESTING;
    CHAR_DATA* fighter = s.sturdy_wolf(s.w.square);
    CHAR_DATA* foe = s.sturdy_wolf(s.w.square);
    begin_fighting(fighter, foe);
    CHAR_DATA* glowing = s.sturdy_wolf(s.w.square);
    char_add_affect(glowing, JOIN_STRONGER, gsn_faerie_fire, AFFECT_FROM_SPELL, 5, 10,
                    {{APPLY_AFFECT_BITS, int64_t(AFF_FAERIE_FIRE)}});
    auto hidden = [](CHAR_DATA* ch) { return (uint64_t(ch->affected_by) & AFF_HIDE) != 0; };

    // Only once a ranged attack was made.
    cover_after_ranged_attack(s.w.square);
    EXPECT_FALSE(hidden(standing));

    ranged_attack_made = true;
    cover_after_ranged_attack(s.w.square);
    EXPECT_FALSE(ranged_attack_made);
    EXPECT_TRUE(hidden(standing));
    EXPECT_FALSE(hidden(resting));
    EXPECT_FALSE(hidden(fighter));
    EXPECT_FALSE(hidden(foe));
    EXPECT_FALSE(hidden(s.ninja));
    // A glowing mobile puts its glow out instead.
    EXPECT_FALSE(hidden(glowing));
    EXPECT_FALSE(glowing->is_affected(gsn_faerie_fire));
    EXPECT_FALSE(uint64_t(glowing->affected_by) & AFF_FAERIE_FIRE);
}

TEST(NoteDirection, ToldOnceToAnAwakeSeeingVictim)
{
    struct Case {
        const char* name;
        std::function<void(CHAR_DATA*)> setup;
        int skill;
        unsigned bit;
        bool told;
        bool noted; // the direction forgotten and the attack marked
    };
    const Case cases[] = {
        {"awake", nullptr, gsn_bow, 0, true, true},
        {"other_half", nullptr, gsn_bow, 1, false, true},
        {"blind", [](CHAR_DATA* v) { v->affected_by |= int64_t(AFF_BLIND); }, gsn_bow, 0, false, true},
        {"asleep", [](CHAR_DATA* v) { v->position = POS_SLEEPING; }, gsn_bow, 0, false, false},
        {"skill_without_the_mark", nullptr, gsn_kick, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RangedScene s;
        s.cap.attach(s.wolf);
        if (c.setup)
            c.setup(s.wolf);
        ScopedValue<int> direction(last_ranged_direction, 3);
        ScopedValue<bool> made(ranged_attack_made, false);
        seed_for_bit(c.bit);
        note_attack_direction(s.wolf, c.skill);
        EXPECT_EQ(s.cap.take(s.wolf), c.told ? "Атака исходила с востока.\r\n" : "");
        EXPECT_EQ(last_ranged_direction, c.noted ? -1 : 3);
        EXPECT_EQ(ranged_attack_made, c.noted);
        // Told once for the whole attack.
        seed_for_bit(0);
        note_attack_direction(s.wolf, c.skill);
        if (c.noted) {
            EXPECT_EQ(s.cap.take(s.wolf), "");
        }
    }
}

// ---------------------------------------------------------------------------
// Stumbling

TEST(Stumbling, BlindMobileRunsAboutOrFindsTheAttacker)
{
    struct Case {
        const char* name;
        bool blind;
        int roll;
        const char* seen;
        bool fights;
    };
    const Case cases[] = {
        {"seeing", false, 1, "", false},
        {"blind_runs_about", true, 70, "Волчица носится вокруг, спотыкаясь.\r\n", false},
        {"blind_stumbles_onto", true, 71, "Волчица наткнулась на тебя!\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RangedScene s;
        if (c.blind)
            s.wolf->affected_by |= int64_t(AFF_BLIND);
        random_set_override(c.roll);
        stumbling_victim(s.ninja, s.wolf);
        EXPECT_TRUE(s.wolf->comm & COMM_FURIOUS);
        EXPECT_EQ(s.cap.take(s.ninja), c.seen);
        EXPECT_EQ(s.wolf->fighting, c.fights ? s.ninja : nullptr);
    }
}

TEST(Stumbling, OnlyQuietAwakeMobiles)
{
    RangedScene s;
    CHAR_DATA* sleeper = s.sturdy_wolf(s.w.square);
    sleeper->position = POS_SLEEPING;
    CHAR_DATA* fighter = s.sturdy_wolf(s.w.square);
    begin_fighting(fighter, s.wolf);
    for (CHAR_DATA* victim : {sleeper, fighter, s.w.maria}) {
        victim->affected_by |= int64_t(AFF_BLIND);
        random_set_override(100);
        stumbling_victim(s.ninja, victim);
        EXPECT_FALSE(victim->comm & COMM_FURIOUS);
    }
    EXPECT_EQ(s.cap.take(s.ninja), "");
}

} // namespace
