// The knights' stances and shield skills: what the commands refuse and
// change, and the helpers that act inside other characters' blows and
// casts.
#include "character.h"
#include "knight.h"

#include <cstdio>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "act.h"
#include "affects.h"
#include "effects.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "group.h"
#include "handlers.h"
#include "magic.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "resist.h"
#include "script_vars.h"
#include "skills.h"
#include "stats.h"
#include "wear.h"
#include "std/scoped_value.h"

#include "support/damage_watch.h"
#include "support/output_capture.h"
#include "support/spell_watch.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

namespace {

constexpr int KNIGHT_LEVEL = 40; // the knights' skills open at 40
// Has to equal the source that reflect_magic puts on a spell it sends back. ReflectTest tells
// mirrored calls from ordinary ones by it.
constexpr int CAST_FROM_REFLECTION = 0x100000;

// Ivan is a level-40 knight in the square with Maria (a level-12 player);
// wolves come when a test asks. Every roll is forced.
class KnightTest : public ::testing::Test {
public:
    // Keeps the global override found at the start, so that the destructor can put it back after
    // the test's forced rolls.
    KnightTest() : saved_override_(random_override())
    {
        knight = w.ivan;
        knight->level = KNIGHT_LEVEL;
        knight->act |= ACT_KNIGHT;
        // Level, knight flag and class are all set because the skills under test are opened by who
        // the character is, not just by the learned percentage.
        set_player_class(knight, CLASS_WARRIOR);
        knight->perm_stat[STAT_DEX] = 20;
        // The round number keeps the shares easy to follow: deflecting a spell costs a hundredth,
        // 5 moves, and the lower limit for trying is a fiftieth, 10 moves.
        knight->max_move = knight->move = 500;
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            cap.attach(ch);
    }
    ~KnightTest() override
    {
        // The opponents were assigned directly to the fighting pointers, so they are cleared by
        // hand. This body runs before the members are destroyed, hence while the world still
        // exists.
        for (CHAR_DATA* ch : fighters)
            ch->fighting = nullptr;
        w.ivan->fighting = w.maria->fighting = nullptr;
        random_set_override(saved_override_);
    }

    // The value stays in force for all later rolls until it is replaced, so one call covers every
    // roll inside a command.
    void roll(int r) { random_set_override(r); }
    // Writes through pcdata, so it is meant for players.
    void learn(CHAR_DATA* ch, int sn, int percent) { ch->pcdata->learned[sn] = percent; }

    // Handlers take a plain char pointer, so the literal is copied into a writable buffer that
    // lives as long as the call.
    void command(bool (*handler)(CHAR_DATA*, char*), CHAR_DATA* ch, const char* argument)
    {
        char line[256];
        snprintf(line, sizeof line, "%s", argument);
        handler(ch, line);
    }

    // The wolf fights the knight, but he does not fight back until a test sets his own pointer.
    // Its 30000 hit points let it stand through repeated blows, and it is noted in fighters for
    // the destructor to clear.
    CHAR_DATA* wolf_fighting_knight(int size = 2)
    {
        CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
        wolf->size = size;
        wolf->max_hit = wolf->hit = 30000;
        wolf->fighting = knight;
        fighters.push_back(wolf);
        return wolf;
    }

    OBJ_DATA* make_object(int type, int64_t wear, const char* keywords, const char* short_descr,
                          CHAR_DATA* owner = nullptr)
    {
        // Each object gets a prototype of its own under the next free number, so changing one
        // item's prototype cannot alter another item.
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, next_vnum++, type, keywords, short_descr);
        proto->wear_flags = ITEM_TAKE | wear;
        return w.give_object(proto, owner ? owner : knight);
    }
    OBJ_DATA* wear_shield(CHAR_DATA* ch)
    {
        OBJ_DATA* shield = make_object(ITEM_ARMOR, ITEM_WEAR_SHIELD, "щит shield", "щит||а|у||ом|е", ch);
        // Well below the knight's level of 40. A shield above it would be refused by do_razors.
        shield->level = 10;
        equip_char(shield, WEAR_SHIELD);
        return shield;
    }
    OBJ_DATA* wield(int weapon_class, int slot, const char* keywords = "кинжал dagger",
                    const char* short_descr = "кинжал||а|у||ом|е")
    {
        OBJ_DATA* weapon = make_object(ITEM_WEAPON, ITEM_WIELD, keywords, short_descr);
        weapon->value[0] = weapon_class;
        weapon->value[1] = 100;
        weapon->value[3] = 11;
        equip_char(weapon, slot);
        return weapon;
    }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* knight = nullptr;
    // Wolves made by wolf_fighting_knight, kept only so that their fighting pointers can be reset.
    std::vector<CHAR_DATA*> fighters;
    int next_vnum = 3040;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// Hard hand

TEST_F(KnightTest, HardHandMakesDefencesHarderOnlyForAKnightsLuckyBlow)
{
    struct Case {
        const char* name;
        bool is_knight;
        int skill;
        int roll;
        // Put into the global defence_factor for the time of the call; hard_hand_factor starts
        // from it.
        double defence;
        // A knight whose roll does not exceed his skill gets the given factor times 0.8, so 1.5
        // becomes 1.2. In the other rows the factor comes back unchanged. At skill 75 a roll of 75
        // still counts and 76 does not.
        double expected;
    };
    const Case cases[] = {
        {"KnightWithinSkill", true, 75, 75, 1.0, 0.8},
        {"KnightAboveSkill", true, 75, 76, 1.0, 1.0},
        {"ScalesTheGivenFactor", true, 75, 1, 1.5, 1.2},
        {"KnightWithoutSkill", true, 0, 1, 1.0, 1.0},
        {"NotAKnight", false, 75, 1, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        knight->act = c.is_knight ? (knight->act | ACT_KNIGHT) : (knight->act & ~ACT_KNIGHT);
        learn(knight, gsn_hard_hand, c.skill);
        roll(c.roll);
        // Scoped to one pass of the loop, so no row sees the factor of the row before.
        ScopedValue<double> factor(defence_factor, c.defence);
        // 1.5 x 0.8 has no exact binary form, so the comparison allows for the last few bits.
        EXPECT_DOUBLE_EQ(hard_hand_factor(knight), c.expected);
    }
}

// ---------------------------------------------------------------------------
// The multiattack stance

// Ivan fights a wolf and others fight him; a forced outcome makes every
// blow land, so that each opponent struck shows in the damage watch.
class AreaAttackTest : public KnightTest {
public:
    // The victim is the knight's main opponent, and any further wolf made by a test becomes an
    // extra one. Stance, skill and blow strength are in place, so a test only adds wolves and
    // picks the roll.
    AreaAttackTest()
    {
        learn(knight, gsn_area_attack, 100);
        knight->damroll = 20;
        knight->comm |= COMM_MULTIATTACK;
        victim = wolf_fighting_knight();
        knight->fighting = victim;
    }

    // The extra opponents in the order the room lists them.
    std::vector<CHAR_DATA*> extras_in_room_order()
    {
        // The room's own list decides who is considered first. Reading the order from it keeps the
        // expectations independent of where new arrivals are inserted.
        std::vector<CHAR_DATA*> found;
        for (CHAR_DATA* rch = w.square->people; rch; rch = rch->next_in_room)
            if (rch != victim && rch->fighting == knight)
                found.push_back(rch);
        return found;
    }

    // Who the stance struck.
    std::vector<CHAR_DATA*> struck(int r)
    {
        // Extras are put under watch just before the round, and clear drops blows recorded by an
        // earlier call, so each result belongs to one roll.
        for (CHAR_DATA* q : extras_in_room_order())
            watch.watch(q);
        watch.clear();
        roll(r);
        // Covers only the blows and ends with this function. Whether an opponent is reached at all
        // still depends on the roll set above.
        ScopedValue<int> lands(forced_outcome, 1);
        EXPECT_FALSE(area_attack_extra(knight, victim, -1));
        std::vector<CHAR_DATA*> hit;
        for (CHAR_DATA* q : extras_in_room_order())
            if (!watch.blows_to(q).empty())
                hit.push_back(q);
        return hit;
    }

    DamageWatch watch;
    CHAR_DATA* victim = nullptr;
};

// The thresholds in the tests below, 50, 25 and 80, hold only for this dexterity, skill and speed.
// If one of them shifts, this test points to the fixture rather than to the stance.
TEST_F(AreaAttackTest, FixtureGivesBaseFifty)
{
    EXPECT_EQ(current_stat(knight, STAT_DEX), 20);
    EXPECT_EQ(get_skill(knight, gsn_area_attack), 100);
    EXPECT_EQ(speed_mark(knight), 0);
}

// The base of 50 is divided by the opponent's place in the count: 50 for the first, 50 / 2 = 25
// for the second. A roll of 50 reaches the first alone, 51 reaches nobody, and 25 reaches both.
TEST_F(AreaAttackTest, ChancesFallWithEachOpponentCounted)
{
    wolf_fighting_knight();
    wolf_fighting_knight();
    const std::vector<CHAR_DATA*> extras = extras_in_room_order();
    ASSERT_EQ(extras.size(), 2u);
    EXPECT_EQ(struck(50), std::vector<CHAR_DATA*>{extras[0]}) << "the first at 50, the second at 25";
    EXPECT_EQ(struck(51), std::vector<CHAR_DATA*>{});
    EXPECT_EQ(struck(25), extras);
}

TEST_F(AreaAttackTest, ABigOpponentIsEasierToReach)
{
    wolf_fighting_knight(3);
    // One extra of size 3 is reached up to 80, where a size of 2 stops at 50.
    EXPECT_EQ(struck(80).size(), 1u);
    EXPECT_EQ(struck(81).size(), 0u);
}

TEST_F(AreaAttackTest, AtMostTwoExtraOpponentsARound)
{
    for (int i = 0; i < 3; ++i)
        wolf_fighting_knight();
    // Read before the round, so that the first two in the list can be named in the expectation.
    const std::vector<CHAR_DATA*> extras = extras_in_room_order();
    // 16 is within the third one's chance (50 / 3) too.
    EXPECT_EQ(struck(16), std::vector<CHAR_DATA*>(extras.begin(), extras.begin() + 2));
}

TEST_F(AreaAttackTest, NothingOutsideTheStanceOrWhenHindered)
{
    wolf_fighting_knight();
    struct Case {
        const char* name;
        void (*spoil)(CHAR_DATA*);
    };
    const Case cases[] = {
        {"StanceOff", [](CHAR_DATA* ch) { ch->comm &= ~COMM_MULTIATTACK; }},
        {"Blind", [](CHAR_DATA* ch) { ch->affected_by |= int64_t(AFF_BLIND); }},
        {"Dazed", [](CHAR_DATA* ch) { ch->daze = 1; }},
        {"NoSkill", [](CHAR_DATA* ch) { ch->pcdata->learned[gsn_area_attack] = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old bits are saved because a spoiled flag has to be gone before the next row. Daze
        // and skill go back to their known fixture values instead.
        const int64_t comm = knight->comm;
        const int64_t affected = knight->affected_by;
        c.spoil(knight);
        // The lowest roll would reach the extra wolf if nothing hindered the knight, so an empty
        // result comes from the spoiled condition.
        EXPECT_TRUE(struck(1).empty());
        knight->comm = comm;
        knight->affected_by = affected;
        knight->daze = 0;
        learn(knight, gsn_area_attack, 100);
    }
}

// ---------------------------------------------------------------------------
// Commands

TEST_F(KnightTest, MirrorSwitchesAndWatchesOneSpell)
{
    // The table is shared by the whole program, so the snapshot must be taken before the flags
    // below are changed.
    SkillTableSnapshot snapshot;
    const int watched = gsn_fireball;
    // The flags are set here instead of being read from the table: fireball can be reflected by a
    // shield and armor by nothing, whatever the table held before.
    skill_table[watched].flags |= SKILL_SHIELD_REFLECTS;
    skill_table[gsn_armor].flags &= ~(SKILL_SHIELD_REFLECTS | SKILL_WEAPON_REFLECTS);
    const std::string name = skill_table[watched].rus_name;
    const std::string on = "Ты реже бьёшь, но следишь за магическими атаками.\r\n";
    const std::string on_watching = "Ты реже бьёшь, но следишь за магическими атаками, особенно " + name + ".\r\n";
    const std::string off = "Ты больше не следишь за магическими атаками.\r\n";
    struct Case {
        const char* name;
        bool was_on;
        int skill;
        const char* argument;
        std::string said;
        bool is_on;
        // Number of the skill whose magic is watched, 0 when the stance is on without a chosen
        // spell or is off.
        int spell; // watched afterwards
    };
    // A word that is not a switch is looked up as a spell name. Plain "on" therefore fails like
    // any unknown name and only "-on" switches the stance, while "off" works without a dash. An
    // empty argument flips the stance, and repeating the current state answers that it is already
    // so.
    const Case cases[] = {
        {"NoWordTurnsOn", false, 75, "", on, true, 0},
        {"NoWordTurnsOff", true, 75, "", off, false, 0},
        {"DashedOn", false, 75, "-on", on, true, 0},
        {"RussianOn", false, 75, "включить", on, true, 0},
        {"OnAgain", true, 75, "-on", "Уже.\r\n", true, 0},
        {"Off", true, 75, "off", off, false, 0},
        {"RussianOffPrefix", true, 75, "выкл", off, false, 0},
        {"OffAgain", false, 75, "off", "Уже.\r\n", false, 0},
        {"PlainOnNamesASpell", false, 75, "on", "Неправильный параметр.\r\n", false, 0},
        {"UnknownSpell", false, 75, "xyzzy", "Неправильный параметр.\r\n", false, 0},
        {"SpellThatCannotBeReflected", false, 75, "armor", "Эту атаку невозможно отразить.\r\n", false, 0},
        {"WatchesTheSpell", false, 75, "fireball", on_watching, true, watched},
        {"NeedsTheSkill", false, 0, "-on", "Ты не умеешь этого делать.\r\n", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        knight->comm = c.was_on ? (knight->comm | COMM_MIRROR) : (knight->comm & ~COMM_MIRROR);
        // The watched spell is stored apart from the stance flag, so both are reset before each
        // row.
        knight->remove_affect_type(gsn_mirror);
        learn(knight, gsn_mirror, c.skill);
        command(do_mirror, knight, c.argument);
        EXPECT_EQ(cap.take(knight), c.said);
        EXPECT_EQ((knight->comm & COMM_MIRROR) != 0, c.is_on);
        // find gives a position, or a negative number when there is none. The sign has to be
        // tested before the result is used as an index.
        const int at = knight->affected.find(gsn_mirror);
        if (c.spell) {
            ASSERT_GE(at, 0);
            // The choice is kept as an affect of the mirror skill itself, with the watched skill's
            // number as its modifier. Its negative duration keeps it from running out.
            EXPECT_EQ(knight->affected[unsigned(at)].apply, APPLY_SPELL);
            EXPECT_EQ(knight->affected[unsigned(at)].modifier, c.spell);
            EXPECT_LT(knight->affected[unsigned(at)].duration, 0) << "permanent";
        } else {
            EXPECT_LT(at, 0);
        }
    }
}

TEST_F(KnightTest, MirrorWatchingTheSameSpellAgainIsAlready)
{
    SkillTableSnapshot snapshot;
    skill_table[gsn_fireball].flags |= SKILL_SHIELD_REFLECTS;
    learn(knight, gsn_mirror, 75);
    command(do_mirror, knight, "fireball");
    // Throws away the text of the first command, so that only the answer to the repeated one is
    // compared.
    cap.take(knight);
    command(do_mirror, knight, "fireball");
    EXPECT_EQ(cap.take(knight), "Уже.\r\n");
    command(do_mirror, knight, "off");
    EXPECT_LT(knight->affected.find(gsn_mirror), 0) << "switching off forgets the spell";
}

TEST_F(KnightTest, MultiattackSwitchesTheStance)
{
    const std::string on = "Теперь ты будешь наносить удары по нескольким противникам.\r\n";
    const std::string off = "Теперь ты будешь атаковать только одного противника.\r\n";
    const std::string unavailable = "Это умение тебе недоступно.\r\n";
    struct Case {
        const char* name;
        int skill;
        bool charmed;
        // Whether somebody's order is in force while the command runs; a charmed knight acts only
        // then.
        bool ordered;
        bool was_on;
        const char* argument;
        std::string said;
        bool is_on;
    };
    // Unlike the mirror, switching on a stance that is already on repeats the full message. Only
    // "on" and "off" fix the state; an empty argument and any unknown word flip it.
    const Case cases[] = {
        {"Toggles", 100, false, false, false, "", on, true},
        {"TogglesBack", 100, false, false, true, "", off, false},
        {"OnStaysOn", 100, false, false, true, "on", on, true},
        {"Off", 100, false, false, true, "off", off, false},
        {"AnyOtherWordToggles", 100, false, false, false, "maybe", on, true},
        {"WithoutTheSkill", 0, false, false, false, "on", unavailable, false},
        {"CharmedOnItsOwn", 100, true, false, false, "on", "Без приказа горячо любимого начальства?! Ну уж нет...\r\n",
         false},
        {"CharmedAndOrdered", 100, true, true, false, "on", on, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        learn(knight, gsn_area_attack, c.skill);
        // The whole set of affects is assigned, so a charm from one row cannot reach the next.
        knight->affected_by = c.charmed ? int64_t(AFF_CHARM) : 0;
        knight->comm = c.was_on ? (knight->comm | COMM_MULTIATTACK) : (knight->comm & ~COMM_MULTIATTACK);
        // Names Maria as the one ordering, or nobody, for this pass only; the previous value
        // returns at the end of the loop body.
        ScopedValue<CHAR_DATA*> order(ordering_master, c.ordered ? w.maria : nullptr);
        command(do_multiattack, knight, c.argument);
        EXPECT_EQ(cap.take(knight), c.said);
        EXPECT_EQ((knight->comm & COMM_MULTIATTACK) != 0, c.is_on);
    }
}

TEST_F(KnightTest, MultiattackForMobilesOnlyByNature)
{
    // A mobile has no learned percentage to go by. The ability bit in off_flags takes its place:
    // without it the command leaves the flag unset.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    command(do_multiattack, wolf, "on");
    EXPECT_FALSE(wolf->comm & COMM_MULTIATTACK);
    wolf->off_flags |= 0x1; // area_attack
    command(do_multiattack, wolf, "on");
    EXPECT_TRUE(wolf->comm & COMM_MULTIATTACK);
}

TEST_F(KnightTest, RazorsRefusals)
{
    learn(knight, gsn_razors, 100);
    OBJ_DATA* shield = make_object(ITEM_ARMOR, ITEM_WEAR_SHIELD, "щит shield", "щит||а|у||ом|е");
    shield->level = 10;
    OBJ_DATA* helmet = make_object(ITEM_ARMOR, ITEM_WEAR_HEAD, "шлем helmet", "шлем||а|у||ом|е");
    OBJ_DATA* heavy = make_object(ITEM_ARMOR, ITEM_WEAR_SHIELD, "башня tower", "башн|я|и|е|ю|ей|е");
    // Only one level too high, which fixes the limit at the knight's own level.
    heavy->level = KNIGHT_LEVEL + 1;
    make_object(ITEM_WEAPON, ITEM_WIELD, "меч sword", "меч||а|у||ом|е");
    (void)helmet;
    struct Case {
        const char* name;
        int skill;
        const char* argument;
        const char* said;
    };
    // The first three rows fail before any object is judged: skill, empty argument, name not
    // found. The last three name a carried object that is not armour, not a shield, or too high in
    // level, and they share one answer.
    const Case cases[] = {
        {"NoSkill", 0, "shield", "Ты не умеешь это делать.\r\n"},
        {"NoWord", 100, "", "Какой предмет усеять шипами?\r\n"},
        {"NotCarried", 100, "boots", "У тебя нет такой вещи.\r\n"},
        {"NotArmour", 100, "sword", "Неподходящий предмет.\r\n"},
        {"NotAShield", 100, "helmet", "Неподходящий предмет.\r\n"},
        {"AboveTheKnightsLevel", 100, "tower", "Неподходящий предмет.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        learn(knight, gsn_razors, c.skill);
        knight->wait = 0;
        command(do_razors, knight, c.argument);
        EXPECT_EQ(cap.take(knight), c.said);
        // A refusal costs no wait, unlike an attempt that fails on its roll.
        EXPECT_EQ(knight->wait, 0);
    }
    // Shield and tower must both have stayed bare: one was named without the skill, the other was
    // above the knight's level.
    EXPECT_LT(shield->affected.find(gsn_razors), 0);
    EXPECT_LT(heavy->affected.find(gsn_razors), 0);
}

TEST_F(KnightTest, RazorsStayOnlyOnASuccessfulRoll)
{
    OBJ_DATA* shield = wear_shield(knight);
    learn(knight, gsn_razors, 60);
    // One above the skill of 60. The attempt is made, costs the full wait and leaves the shield
    // without spikes; the roll of 60 below is the highest that succeeds.
    roll(61);
    command(do_razors, knight, "shield");
    EXPECT_LT(shield->affected.find(gsn_razors), 0) << "a failure takes them off again";
    EXPECT_GE(knight->wait, 24);
    cap.take(knight);

    roll(60);
    knight->wait = 0;
    command(do_razors, knight, "shield");
    EXPECT_GE(shield->affected.find(gsn_razors), 0);
    EXPECT_GE(knight->wait, 24);
    cap.take(knight);

    // The roll that has just succeeded is still in force, so the answer comes from the spikes
    // already there.
    command(do_razors, knight, "shield");
    EXPECT_EQ(cap.take(knight), "Здесь уже некуда прикрепить ещё шипов.\r\n");
}

// ---------------------------------------------------------------------------
// Slam

class SlamTest : public KnightTest {
public:
    // A slam of 90 lands on rolls up to 90 / 3 = 30. The tests use 1 and 10 for a blow and 31 for
    // a miss.
    SlamTest()
    {
        learn(knight, gsn_slam, 90);
        knight->damroll = 20;
        target = w.add_mobile(w.wolf_proto, w.square);
        target->max_hit = target->hit = 30000;
        watch.watch(target);
    }

    DamageWatch watch;
    CHAR_DATA* target = nullptr; // a she-wolf
};

TEST_F(SlamTest, RefusalsInTheirOrder)
{
    struct Case {
        const char* name;
        void (*setup)(SlamTest&);
        const char* argument;
        const char* said;
        // Expected value of the global attack_outcome: 3 when no attack is possible, 2 when the
        // target is not on her feet. The later tests show the other two values, 1 for a miss and 0
        // for a blow that lands.
        int outcome;
    };
    const Case cases[] = {
        {"NoSkill", [](SlamTest& t) { t.learn(t.knight, gsn_slam, 0); }, "wolf", "Ты не знаешь такого удара!\r\n", 3},
        {"NobodyToStrike", [](SlamTest&) {}, "", "Но ты ни с кем не сражаешься!\r\n", 3},
        {"NobodyOfThatName", [](SlamTest&) {}, "troll", "Таких тут не найдено.\r\n", 3},
        {"NoShield", [](SlamTest&) {}, "wolf", "Для этого приёма нужен щит!\r\n", 3},
        {"TooTired",
         [](SlamTest& t) {
             t.wear_shield(t.knight);
             // One move short of the 20 that a slam costs; DamageBySpikesAndProtection sees the
             // price as 100 falling to 80.
             t.knight->move = 19;
         },
         "wolf", "У тебя нет сил для этого!\r\n", 3},
        {"Oneself", [](SlamTest& t) { t.wear_shield(t.knight); }, "ivan",
         "Ты бьёшь щитом себя по голове. Умней от этого не станешь!\r\n", 3},
        {"TargetSitting",
         [](SlamTest& t) {
             t.wear_shield(t.knight);
             t.target->position = POS_SITTING;
         },
         "wolf", "Дай ей сначала встать.\r\n", 2},
        {"TargetHeldDown",
         [](SlamTest& t) {
             t.wear_shield(t.knight);
             t.target->comm |= COMM_CRUSHVICT;
         },
         "wolf", "Дай ей сначала встать.\r\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlamTest* self = this;
        c.setup(*self);
        // Set to a value that no row expects, so a result left over from the row before cannot
        // pass.
        attack_outcome = 0;
        // Read after the setup, because the row for the tired knight changes his moves itself.
        const int moves = knight->move;
        command(do_slam, knight, c.argument);
        EXPECT_EQ(cap.take(knight), c.said);
        EXPECT_EQ(attack_outcome, c.outcome);
        EXPECT_EQ(knight->move, moves);
        EXPECT_TRUE(watch.blows().empty());
        // Back to the fixture for the next row.
        learn(knight, gsn_slam, 90);
        knight->move = knight->max_move;
        target->position = POS_STANDING;
        target->comm &= ~COMM_CRUSHVICT;
        // Rows that need a shield put on a new one, so the slot has to be empty again. The shield
        // taken off stays among his things.
        if (OBJ_DATA* shield = worn_object(knight, WEAR_SHIELD))
            unequip_char(shield);
    }
}

TEST_F(SlamTest, AMissCostsNothingButTheAttempt)
{
    wear_shield(knight);
    const int moves = knight->move;
    roll(31); // above 90 / 3
    command(do_slam, knight, "wolf");
    EXPECT_EQ(cap.take(knight), "Твой мощный удар щитом промахивается мимо волчицы\r\n");
    EXPECT_EQ(cap.take(w.maria), "Мощный удар щитом Ивана промахивается мимо волчицы!\r\n");
    EXPECT_EQ(attack_outcome, 1);
    EXPECT_TRUE(watch.blows().empty());
    // Only a blow that lands uses up moves; the miss leaves them as they were.
    EXPECT_EQ(knight->move, moves);
}

TEST_F(SlamTest, DamageBySpikesAndProtection)
{
    // damroll 960 + level 40 = 1000: x 5 / 3 without spikes, x 3 / 4
    // against a protection shield; spikes pierce, a plain shield bashes.
    struct Case {
        const char* name;
        bool razors;
        bool protection;
    };
    const Case cases[] = {
        {"PlainShield", false, false},
        {"Spiked", true, false},
        {"PlainShieldAgainstProtection", false, true},
        {"SpikedAgainstProtection", true, true},
    };
    OBJ_DATA* shield = wear_shield(knight);
    // Too high for the shield's blow to dispel her protection.
    target->level = 60;
    // Damage per row in table order. The checks after the loop compare ratios to the first row, so
    // whatever the damage core multiplies in for this pair of characters cancels out.
    std::vector<int> dealt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One shield serves all four rows, so spikes are removed before each and put on again only
        // where the row asks for them.
        shield->remove_affect_type(gsn_razors);
        if (c.razors)
            obj_effect_razors(shield, AFFECT_FROM_SKILL, -1, KNIGHT_LEVEL);
        knight->damroll = 960;
        target->remove_affect_type(gsn_protection_shield);
        // The affect changes no value of hers; what counts for the blow is that it is present.
        if (c.protection)
            char_add_affect(target, 0, gsn_protection_shield, AFFECT_FROM_SPELL, 10, 90, {{APPLY_NONE, 0}});
        roll(1);
        watch.clear();
        knight->move = 100;
        knight->wait = 0;
        command(do_slam, knight, "wolf");
        ASSERT_EQ(watch.blows().size(), 1u);
        EXPECT_EQ(watch.blows()[0].source, "slam");
        // Exactly one blow was asserted above, so the first record is the slam of this row.
        dealt.push_back(watch.blows()[0].amount);
        EXPECT_EQ(attack_outcome, 0);
        EXPECT_EQ(knight->move, 80);
        EXPECT_GE(knight->wait, skill_table[gsn_slam].beats);
        // She stood idle before, so this also shows that the slam starts the fight.
        EXPECT_EQ(target->fighting, knight) << "she turns on him";
        EXPECT_EQ(target->is_affected(gsn_protection_shield), c.protection);
        cap.take(knight);
        cap.take(w.maria);
    }
    ASSERT_EQ(dealt.size(), 4u);
    // Adds the four raw amounts to a failure message, as a ratio alone would not show which row
    // went wrong.
    SCOPED_TRACE(std::to_string(dealt[0]) + " " + std::to_string(dealt[1]) + " " +
                                std::to_string(dealt[2]) + " " + std::to_string(dealt[3]));
    // From 1000 the plain shield deals about 1666 and the spiked one 1000, which is 60 percent.
    // Protection leaves 1250 of the plain blow, 75 percent, and 750 of the spiked one, 45 percent.
    // The tolerance of 1 takes up the integer rounding.
    EXPECT_NEAR(dealt[1] * 100.0 / dealt[0], 60, 1) << "spikes: 60 against 100";
    EXPECT_NEAR(dealt[2] * 100.0 / dealt[0], 75, 1) << "protection: three quarters";
    EXPECT_NEAR(dealt[3] * 100.0 / dealt[0], 45, 1);
}

TEST_F(SlamTest, AStrongBlowMayBreakTheProtection)
{
    wear_shield(knight);
    char_add_affect(target, 0, gsn_protection_shield, AFFECT_FROM_SPELL, 10, 90, {{APPLY_NONE, 0}});
    // 90 / 20 + 40 - 10 = 34: the roll of 10 is below it, and above the
    // protection's save of 5 against level 110.
    roll(10);
    // The same roll of 10 is also within the 30 that a slam needs to land, so the blow reaches her
    // protection.
    command(do_slam, knight, "wolf");
    EXPECT_FALSE(target->is_affected(gsn_protection_shield));
}

// ---------------------------------------------------------------------------
// Voice

TEST_F(KnightTest, VoiceSpeaksToTheDaggerAndMocksForOutsiders)
{
    // A second knight is in the room because the onlookers' text depends on who listens: Oleg
    // reads the words themselves, while Maria, no knight, only learns that something was
    // whispered.
    CHAR_DATA* oleg = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 30, w.square);
    oleg->act |= ACT_KNIGHT;
    cap.attach(oleg);
    learn(knight, gsn_weapon_voice, 75);
    wield(2, WEAR_WIELD);
    roll(100); // the roll fails: only the words
    command(do_voice, knight, "");
    EXPECT_EQ(cap.take(knight),
              "Ты аккуратно проводишь кинжалом по ладони. Выступает кровь. Ты тщательно размазываешь её по лезвию и, "
              "поднеся оружие к самым глазам, тихо шепчешь: \"Ну что, кинжальчик, вкусно? Ещё хочешь? Тогда давай "
              "перережем пару глоток!\"\r\nУ тебя ничего не получилось.\r\n");
    EXPECT_EQ(cap.take(oleg),
              "Иван аккуратно проводит кинжалом по ладони. Выступает кровь. Иван тщательно размазывает её по лезвию и, "
              "поднеся оружие к самым глазам, тихо шепчет: \"Ну что, кинжальчик, вкусно? Ещё хочешь? Тогда давай "
              "перережем пару глоток!\"\r\n");
    EXPECT_EQ(cap.take(w.maria),
              "Иван аккуратно проводит кинжалом по ладони. Выступает кровь. Иван тщательно размазывает её по лезвию и, "
              "поднеся оружие к самым глазам, что-то тихо шепчет.\r\n");
    // Speaking the words costs the wait even when nothing comes of them.
    EXPECT_GE(knight->wait, 24);
}

TEST_F(KnightTest, VoiceWordsByWeaponClass)
{
    struct Case {
        const char* name;
        int weapon_class;
        // Only the beginning is compared, as each speech is longer and is followed by the text of
        // the failed roll.
        const char* begins; // what the knight reads
    };
    const Case cases[] = {
        {"SwordHasItsOwn", 1, "Подняв кинжал над головой, ты выкрикиваешь слова заклятия"},
        {"Spear", 3, "Ты с силой ударяешь кинжалом оземь"},
        {"Exotic", 0, "Ты обращаешься к кинжалу, убеждая его помочь тебе в бою"},
        {"Sabre", 12, "Ты обращаешься к кинжалу"},
    };
    learn(knight, gsn_weapon_voice, 75);
    // The same object is used throughout and only its class number changes. It keeps its name, so
    // each speech mentions a dagger whatever the class. Classes 0 and 12 share an opening.
    OBJ_DATA* weapon = wield(1, WEAR_WIELD);
    roll(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        weapon->value[0] = c.weapon_class;
        command(do_voice, knight, "first");
        EXPECT_EQ(cap.take(knight).rfind(c.begins, 0), 0u);
    }
}

TEST_F(KnightTest, VoiceRefusalsAndTheEnchantment)
{
    struct Case {
        const char* name;
        void (*setup)(KnightTest&);
        const char* argument;
        int roll;
        const char* said; // after the words, when they are spoken
        // Separates two kinds of failure: a refusal before the words costs nothing, while a
        // failure after them has already cost the wait.
        bool spoken;
        bool enchanted;
    };
    // With voice and dagger both at 75 a roll of 75 enchants and 76 does not. A condition of 99 is
    // enough for the weapon not to respond, even at a roll of 1. With an empty argument the weapon
    // in the second hand is used when the first hand is empty, whereas asking for "second" does
    // not fall back to the first.
    const Case cases[] = {
        {"NothingWielded", [](KnightTest&) {}, "", 1, "Для заговора оружия сначала им нужно вооружиться!\r\n", false,
         false},
        {"EmptySecondHand", [](KnightTest& t) { t.wield(2, WEAR_WIELD); }, "second", 1,
         "Для заговора оружия сначала им нужно вооружиться!\r\n", false, false},
        {"HeldItemIsNoWeapon",
         [](KnightTest& t) {
             OBJ_DATA* torch = t.make_object(ITEM_LIGHT, ITEM_HOLD, "факел torch", "факел||а|у||ом|е");
             equip_char(torch, WEAR_HOLD);
         },
         "held", 1, "Увы, это не оружие.\r\n", false, false},
        {"NotAKnight",
         [](KnightTest& t) {
             t.wield(2, WEAR_WIELD);
             t.knight->act &= ~ACT_KNIGHT;
         },
         "", 1, "Это умение доступно только для рыцарей.\r\n", false, false},
        {"NoSkill",
         [](KnightTest& t) {
             t.wield(2, WEAR_WIELD);
             t.learn(t.knight, gsn_weapon_voice, 0);
         },
         "", 1, "Ты не умеешь говорить на древнем языке оружия.\r\n", false, false},
        {"SecondWeaponWhenNothingWielded", [](KnightTest& t) { t.wield(2, WEAR_SECONDARY); }, "", 1, "", true, true},
        {"WornWeapon",
         [](KnightTest& t) {
             OBJ_DATA* dagger = t.wield(2, WEAR_WIELD);
             dagger->condition = 99;
         },
         "", 1, "Кинжал не откликается тебе.\r\n", true, false},
        {"RollAboveChance", [](KnightTest& t) { t.wield(2, WEAR_WIELD); }, "", 76, "У тебя ничего не получилось.\r\n",
         true, false},
        {"Enchants", [](KnightTest& t) { t.wield(2, WEAR_WIELD); }, "", 75, "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Skills and knighthood are renewed before the setup, since some setups take one of them
        // away.
        learn(knight, gsn_weapon_voice, 75);
        learn(knight, gsn_dagger, 75);
        knight->act |= ACT_KNIGHT;
        c.setup(*this);
        roll(c.roll);
        knight->wait = 0;
        command(do_voice, knight, c.argument);
        const std::string said = cap.take(knight);
        if (c.spoken) {
            EXPECT_EQ(said.rfind("Ты аккуратно проводишь кинжалом", 0), 0u) << said;
            EXPECT_GE(knight->wait, 24);
        } else {
            EXPECT_EQ(said, c.said);
            EXPECT_EQ(knight->wait, 0);
        }
        // An empty text means success, where only the enchantment itself is checked.
        if (c.spoken && *c.said) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
        bool enchanted = false;
        // Worn things stay on the carried list, so this walk also finds a weapon that is in the
        // hand.
        for (OBJ_DATA* obj = knight->carrying; obj; obj = obj->next_content)
            enchanted = enchanted || obj->affected.find(gsn_weapon_voice) >= 0;
        EXPECT_EQ(enchanted, c.enchanted);
        // Everything off and away for the next row.
        while (OBJ_DATA* obj = knight->carrying) {
            // Whatever is worn is taken off before it is destroyed, so the slot is free for the
            // next row. The loop reads the head of the list anew each time, because destroying an
            // object removes it from there.
            if (obj->wear_loc != WEAR_NONE)
                unequip_char(obj);
            destroy_object(obj);
        }
        cap.take(w.maria);
    }
}

TEST_F(KnightTest, VoiceOnAnObedientWeaponSaysSo)
{
    learn(knight, gsn_weapon_voice, 75);
    learn(knight, gsn_dagger, 75);
    OBJ_DATA* dagger = wield(2, WEAR_WIELD);
    roll(1);
    command(do_voice, knight, "");
    // The second command needs an enchanted weapon, so the test stops here if the first one
    // failed.
    ASSERT_GE(dagger->affected.find(gsn_weapon_voice), 0);
    const int at = dagger->affected.find(gsn_weapon_voice);
    // 12 ticks of the skill and wisdom - 10.
    EXPECT_EQ(dagger->affected[unsigned(at)].duration,
              affect_pulses(std::max(2, 12 + current_stat(knight, STAT_WIS) - 10), PULSES_PER_TICK));
    cap.take(knight);
    command(do_voice, knight, "");
    const std::string said = cap.take(knight);
    // The words are spoken again before the weapon is found to be obedient, so the sentence is
    // searched for anywhere in the text.
    EXPECT_NE(said.find("Кинжал уже и так послушен тебе.\r\n"), std::string::npos) << said;
}

// ---------------------------------------------------------------------------
// Magic reflection

// Maria casts a watched spell at Ivan, who stands in the mirror stance with
// the mirror at 60; the spell's body only records its calls.
class ReflectTest : public KnightTest {
public:
    // The spell can be reflected by shield and by weapons alike, so what the knight holds decides
    // how it is met. Both skills are at 60, which gives both ways of reflecting the same
    // thresholds.
    ReflectTest() : spells({gsn_magic_missile})
    {
        spells.make_spell(sn, TAR_ATTACK);
        skill_table[sn].flags |= SKILL_SHIELD_REFLECTS | SKILL_WEAPON_REFLECTS;
        skill_table[sn].damage_kind = DAM_ENERGY;
        knight->comm |= COMM_MIRROR;
        learn(knight, gsn_mirror, 60);
        learn(knight, gsn_crossed_blades, 60);
        caster = w.maria;
        caster->max_hit = caster->hit = 30000;
    }

    OBJ_DATA* reflecting_shield()
    {
        OBJ_DATA* shield = wear_shield(knight);
        // This is the mark that reflect_magic looks for: NothingToReflect removes it and the
        // shield no longer reflects.
        shield->extra_flags |= ITEM_BURNPROOF;
        return shield;
    }
    void watch_the_spell()
    {
        // The same form that do_mirror leaves behind, an affect of the mirror skill holding the
        // spell's number and never running out, but without the command's messages.
        char_add_affect(knight, 0, gsn_mirror, AFFECT_FROM_SKILL, -1, KNIGHT_LEVEL, {{APPLY_SPELL, sn}});
    }
    bool reflect(int r, int source = AFFECT_FROM_SPELL)
    {
        roll(r);
        CastContext cast(sn, 20, caster, knight, source);
        const bool deflected = reflect_magic(cast);
        // A spell sent back changes caster, victim and source on its way. The context still
        // belongs to the one who called, so it has to come back as it was given.
        EXPECT_EQ(cast.caster, caster) << "roles restored";
        EXPECT_EQ(cast.victim, knight);
        EXPECT_EQ(cast.source, source);
        return deflected;
    }

    // Shorthand for the one spell that SpellWatch takes over in this fixture.
    const int sn = gsn_magic_missile;
    SpellWatch spells;
    CHAR_DATA* caster = nullptr;
};

TEST_F(ReflectTest, ChanceBySkillAndWatchedSpell)
{
    struct Case {
        const char* name;
        bool shield; // else crossed weapons
        bool watched;
        int roll;
        bool deflected;
    };
    // Two limits apply: 60 x 7 / 10 = 42 for the watched spell and 60 / 3 = 20 for any other. Each
    // is tried at its edge with the shield, and crossed weapons are sampled against the same
    // numbers.
    const Case cases[] = {
        {"ShieldWatchedWithin", true, true, 42, true}, // 60 x 7 / 10
        {"ShieldWatchedAbove", true, true, 43, false},
        {"ShieldOtherSpellWithin", true, false, 20, true}, // 60 / 3
        {"ShieldOtherSpellAbove", true, false, 21, false},
        {"BladesWatchedWithin", false, true, 42, true},
        {"BladesOtherSpellAbove", false, false, 21, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_DATA* shield = nullptr;
        OBJ_DATA* blades[2] = {};
        if (c.shield) {
            shield = reflecting_shield();
        } else {
            blades[0] = wield(1, WEAR_WIELD, "меч sword", "меч||а|у||ом|е");
            blades[1] = wield(1, WEAR_SECONDARY, "меч sword", "меч||а|у||ом|е");
            for (OBJ_DATA* blade : blades)
                blade->extra_flags |= ITEM_BURNPROOF;
        }
        knight->remove_affect_type(gsn_mirror);
        if (c.watched)
            watch_the_spell();
        // A deflection costs 5 of the 500 moves, so they are filled up again before the cost of
        // the next row is measured.
        knight->move = knight->max_move;
        EXPECT_EQ(reflect(c.roll), c.deflected);
        // Only a deflection is paid for; an attempt that fails on its roll is free.
        EXPECT_EQ(knight->move, knight->max_move - (c.deflected ? knight->max_move / 100 : 0));
        // Either the shield or the two blades exist in a row, and the null entries are passed
        // over. The things are destroyed so that the next row starts with empty hands.
        for (OBJ_DATA* obj : {shield, blades[0], blades[1]}) {
            if (obj) {
                unequip_char(obj);
                destroy_object(obj);
            }
        }
        cap.take(knight);
        cap.take(caster);
    }
}

TEST_F(ReflectTest, NothingToReflect)
{
    OBJ_DATA* shield = reflecting_shield();
    struct Case {
        const char* name;
        void (*spoil)(ReflectTest&, OBJ_DATA*);
        int source;
    };
    // Each row breaks one condition of a reflection that would succeed at roll 1. Spells from
    // wands and potions are left alone, and the tired knight has 500 / 50 - 1 = 9 moves, just too
    // few.
    const Case cases[] = {
        {"FromAWand", [](ReflectTest&, OBJ_DATA*) {}, AFFECT_FROM_WAND},
        {"FromAPotion", [](ReflectTest&, OBJ_DATA*) {}, AFFECT_FROM_POTION},
        {"OutOfTheStance", [](ReflectTest& t, OBJ_DATA*) { t.knight->comm &= ~COMM_MIRROR; }, AFFECT_FROM_SPELL},
        {"ShieldWithoutTheMark", [](ReflectTest&, OBJ_DATA* s) { s->extra_flags &= ~ITEM_BURNPROOF; },
         AFFECT_FROM_SPELL},
        {"SpellOnlyForBlades",
         [](ReflectTest& t, OBJ_DATA*) { skill_table[t.sn].flags &= ~SKILL_SHIELD_REFLECTS; }, AFFECT_FROM_SPELL},
        {"NoSkill", [](ReflectTest& t, OBJ_DATA*) { t.learn(t.knight, gsn_mirror, 0); }, AFFECT_FROM_SPELL},
        {"TooTired", [](ReflectTest& t, OBJ_DATA*) { t.knight->move = t.knight->max_move / 50 - 1; },
         AFFECT_FROM_SPELL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(*this, shield);
        EXPECT_FALSE(reflect(1, c.source));
        // Neither sent back nor cast on: the helper leaves an unreflected spell for its caller to
        // carry out.
        EXPECT_TRUE(spells.bodies.empty());
        // Undoes whatever the row has spoiled, in all cases alike, so the rows do not depend on
        // their order.
        knight->comm |= COMM_MIRROR;
        shield->extra_flags |= ITEM_BURNPROOF;
        skill_table[sn].flags |= SKILL_SHIELD_REFLECTS;
        learn(knight, gsn_mirror, 60);
        knight->move = knight->max_move;
    }
    // Oneself.
    roll(1);
    // Caster and victim are the same person, so there is nobody to turn the spell against, though
    // the stance and the shield would allow it.
    CastContext own(sn, 20, knight, knight, AFFECT_FROM_SPELL);
    EXPECT_FALSE(reflect_magic(own));
}

TEST_F(ReflectTest, ShieldSendsTheSpellBackOrStrikesForNothing)
{
    reflecting_shield();
    watch_the_spell();
    // 20 is within 60 / 3: the spell goes back to its caster.
    EXPECT_TRUE(reflect(20));
    ASSERT_EQ(spells.bodies.size(), 1u);
    EXPECT_EQ(spells.bodies[0].caster, knight);
    EXPECT_EQ(spells.bodies[0].victim, caster);
    EXPECT_EQ(spells.bodies[0].source, CAST_FROM_REFLECTION);
    EXPECT_EQ(cap.take(caster), "Иван молниеносно заслоняется щитом, отражая твою магию!\r\n");
    const std::string seen = cap.take(knight);
    EXPECT_NE(seen.find("Ты молниеносно заслоняешься щитом, отражая магию Марии!\r\n"), std::string::npos) << seen;

    // 21 is not: the caster only feels the spell's touch.
    spells.clear();
    EXPECT_TRUE(reflect(21));
    EXPECT_TRUE(spells.bodies.empty());
    const std::string told = cap.take(caster);
    EXPECT_EQ(told.rfind("Иван молниеносно заслоняется щитом, отражая твою магию!\r\n", 0), 0u) << told;
}

TEST_F(ReflectTest, ACasterFromAfarAlwaysGetsItBack)
{
    reflecting_shield();
    watch_the_spell();
    caster->leave_room();
    caster->put_in_room(w.market, false);
    // 42 is the highest roll that still deflects and far above the 20 needed to send a spell back
    // to someone in the room. With the caster in another room that second limit does not apply.
    EXPECT_TRUE(reflect(42));
    ASSERT_EQ(spells.bodies.size(), 1u);
    EXPECT_EQ(spells.bodies[0].victim, caster);
}

TEST_F(ReflectTest, AMirroredSpellIsNeverMirroredAgain)
{
    // Both stand in the stance with reflecting shields, and the spell's body
    // casts it once more at whoever it hit.
    reflecting_shield();
    caster->comm |= COMM_MIRROR;
    // Maria is made the knight's equal, with stance, class, skill and shield, so that she could
    // reflect whatever is cast at her.
    caster->level = KNIGHT_LEVEL;
    caster->act |= ACT_KNIGHT;
    set_player_class(caster, CLASS_WARRIOR);
    caster->pcdata->learned[gsn_mirror] = 100;
    OBJ_DATA* her_shield = wear_shield(caster);
    her_shield->extra_flags |= ITEM_BURNPROOF;
    int nested = 0;
    spells.on_body = [&](const SpellCall& call, CastContext&) {
        // Ends the chain at the fourth body, since each of the first three casts the spell once
        // more.
        if (++nested > 3)
            return;
        // The new cast is an ordinary one by its source, and it asks for deflection. Only the fact
        // that a mirrored spell is still running can keep Maria from reflecting it.
        CastContext again(call.skill, 20, call.caster, call.victim, AFFECT_FROM_SPELL);
        again.invoke(INVOKE_DEFLECT);
    };
    roll(1);
    CastContext cast(sn, 20, caster, knight, AFFECT_FROM_SPELL);
    EXPECT_TRUE(reflect_magic(cast));
    int mirrored = 0;
    for (const SpellCall& call : spells.bodies)
        mirrored += call.source == CAST_FROM_REFLECTION;
    EXPECT_EQ(mirrored, 1);
    // The mirrored call and the three casts nested in it. The nested ones all landed as ordinary
    // spells.
    EXPECT_EQ(spells.bodies.size(), 4u);
}

TEST_F(ReflectTest, CrossedBladesScatterTheSpell)
{
    for (int slot : {WEAR_WIELD, WEAR_SECONDARY})
        wield(1, slot, "меч sword", "меч||а|у||ом|е")->extra_flags |= ITEM_BURNPROOF;
    // With a shield this roll would send the spell back, being within 20. Blades deflect it at the
    // same roll but only scatter it.
    EXPECT_TRUE(reflect(1));
    EXPECT_TRUE(spells.bodies.empty()) << "never sent back";
    const std::string told = cap.take(caster);
    EXPECT_EQ(told.rfind("Иван молниеносно скрещивает своё оружие, рассеивая твою магию!\r\n", 0), 0u) << told;
}

TEST_F(ReflectTest, PaladinInquisitorsMirrorDoublesTheCastersMana)
{
    // Takes away the knight's way of reflecting, stance and knighthood, so that what remains is
    // the magical mirror with its own rule.
    knight->comm &= ~COMM_MIRROR;
    knight->act = (knight->act & ~ACT_KNIGHT) | ACT_PALADIN;
    knight->pcdata->facet = 2;
    knight->affected_by |= int64_t(AFF_MIRROR);
    // One above the limit of 40, so the spell passes and the caster's variable must still read 0.
    // At 40 the mirror deflects it and sets the variable on the caster.
    EXPECT_FALSE(reflect(41));
    EXPECT_EQ(script_int_variable(caster->vars, "double_mana"), 0);
    EXPECT_TRUE(reflect(40));
    EXPECT_NE(script_int_variable(caster->vars, "double_mana"), 0);
    EXPECT_EQ(cap.take(caster), "Магическое зеркало Ивана отклоняет твою магию!\r\n");
    EXPECT_EQ(cap.take(knight), "Твоё магическое зеркало отклоняет магию Марии!\r\n");

    knight->pcdata->facet = 1;
    // The lowest roll with all else unchanged, so the facet alone makes the difference.
    EXPECT_FALSE(reflect(1)) << "another facet";
}

// ---------------------------------------------------------------------------
// Shield strike and circular defence

class ShieldHitTest : public KnightTest {
public:
    ShieldHitTest()
    {
        learn(knight, gsn_shield_hit, 100);
        wolf = wolf_fighting_knight();
        knight->fighting = wolf;
        shield = wear_shield(knight);
        // Three different numbers, so that values lost or mixed up when the shield turns from
        // weapon back to armour would be noticed.
        shield->value[0] = 7;
        shield->value[1] = 8;
        shield->value[3] = 5;
        watch.watch(wolf);
        roll(15);
    }

    DamageWatch watch;
    CHAR_DATA* wolf = nullptr;
    OBJ_DATA* shield = nullptr;
};

TEST_F(ShieldHitTest, NeedsSpikesAndTheSkill)
{
    // The skill is there and the spikes are not; the second call turns this around. Neither may
    // lead to a blow.
    EXPECT_FALSE(shield_hit(knight, wolf)) << "no spikes";
    obj_effect_razors(shield, AFFECT_FROM_SKILL, -1, KNIGHT_LEVEL);
    learn(knight, gsn_shield_hit, 0);
    EXPECT_FALSE(shield_hit(knight, wolf));
    EXPECT_TRUE(watch.blows().empty());
}

TEST_F(ShieldHitTest, StrikesAsASpikedWeaponAndComesBackAShield)
{
    obj_effect_razors(shield, AFFECT_FROM_SKILL, -1, KNIGHT_LEVEL);
    bool checked = false;
    // Looks at the shield in the middle of the blow, the only time it is a weapon. It sits in the
    // second hand then, with a power of three fifths of what its level would give.
    watch.on_blow = [&](const DealtDamage&) {
        checked = true;
        EXPECT_EQ(worn_object(knight, WEAR_SECONDARY), shield);
        EXPECT_EQ(shield->item_type, ITEM_WEAPON);
        EXPECT_EQ(shield->value[0], 11);
        EXPECT_EQ(shield->value[1], object_power_by_level(shield->level, false) * 3 / 5);
    };
    EXPECT_TRUE(shield_hit(knight, wolf));
    // The expectations inside the callback count for nothing if it is never called, so its run is
    // confirmed here.
    EXPECT_TRUE(checked);
    ASSERT_EQ(watch.blows().size(), 1u);
    EXPECT_EQ(watch.blows()[0].source, "shield hit");
    // Once the blow is over, type, slot and all three borrowed values are back, and the second
    // hand is empty again.
    EXPECT_EQ(shield->item_type, ITEM_ARMOR);
    EXPECT_EQ(shield->wear_loc, WEAR_SHIELD);
    EXPECT_EQ(shield->value[0], 7);
    EXPECT_EQ(shield->value[1], 8);
    EXPECT_EQ(shield->value[3], 5);
    EXPECT_EQ(worn_object(knight, WEAR_SECONDARY), nullptr);
}

TEST_F(ShieldHitTest, HasteStrikesTwice)
{
    obj_effect_razors(shield, AFFECT_FROM_SKILL, -1, KNIGHT_LEVEL);
    knight->affected_by |= int64_t(AFF_HASTE);
    EXPECT_TRUE(shield_hit(knight, wolf));
    EXPECT_EQ(watch.blows().size(), 2u);
    // With two blows the change to a weapon and back must still end with a shield.
    EXPECT_EQ(shield->item_type, ITEM_ARMOR);
}

TEST_F(ShieldHitTest, ArmourRecalculatedDuringTheBlowCountsTheShieldAgain)
{
    obj_effect_razors(shield, AFFECT_FROM_SKILL, -1, KNIGHT_LEVEL);
    // The starting armour is computed by the same function that runs during the blow, so both
    // sides of the comparison are made alike.
    knight->recalc();
    const std::vector<int> armour(std::begin(knight->armor), std::end(knight->armor));
    // At this moment the shield is a weapon in the second hand and gives no armour. The totals can
    // match again only if its share is counted anew when it returns to its slot.
    watch.on_blow = [&](const DealtDamage&) { knight->recalc(); };
    EXPECT_TRUE(shield_hit(knight, wolf));
    EXPECT_EQ(std::vector<int>(std::begin(knight->armor), std::end(knight->armor)), armour);
}

TEST_F(ShieldHitTest, AShieldTakenOffDuringTheBlowStaysOff)
{
    obj_effect_razors(shield, AFFECT_FROM_SKILL, -1, KNIGHT_LEVEL);
    // A blow may have side effects on equipment. The return to a shield must then restore the type
    // and the values but not put it back on the arm.
    watch.on_blow = [&](const DealtDamage&) { unequip_char(shield); };
    EXPECT_TRUE(shield_hit(knight, wolf));
    EXPECT_EQ(shield->wear_loc, WEAR_NONE);
    EXPECT_EQ(shield->item_type, ITEM_ARMOR);
    EXPECT_EQ(shield->value[0], 7);
}

// Maria is attacked by a wolf; Ivan guards her and shares her group.
class CircularDefenceTest : public KnightTest {
public:
    CircularDefenceTest()
    {
        wolf = w.add_mobile(w.wolf_proto, w.square);
        // Four things make the guard work and are set by hand: a shared group, the guard link on
        // both sides, and the knight's own fight. The sword gives him something to parry with.
        group_add_member(knight, w.maria);
        w.maria->pcdata->guarded_by = knight;
        knight->guarding = w.maria;
        knight->fighting = wolf;
        learn(knight, gsn_circular_defence, 100);
        learn(knight, gsn_parry, 100);
        wield(1, WEAR_WIELD, "меч sword", "меч||а|у||ом|е");
    }
    ~CircularDefenceTest() override
    {
        // This body runs before the base fixture is torn down, so the links between the two are
        // cut while both characters still exist.
        w.maria->pcdata->guarded_by = nullptr;
        knight->guarding = nullptr;
        group_forget(knight);
        group_forget(w.maria);
    }

    CHAR_DATA* wolf = nullptr;
};

TEST_F(CircularDefenceTest, TheGuardParriesForHisCharge)
{
    struct Case {
        const char* name;
        void (*setup)(CircularDefenceTest&);
        int roll;
        bool parried;
    };
    // With circular defence at 100 the limit is 100 / 2 = 50, so 10 parries and 51 does not. All
    // later rows use the good roll of 10 and break one condition each, down to a guard who has
    // left the room.
    const Case cases[] = {
        {"WithinHalfTheSkill", [](CircularDefenceTest&) {}, 10, true},
        {"AboveHalfTheSkill", [](CircularDefenceTest&) {}, 51, false},
        {"NoCircularDefence", [](CircularDefenceTest& t) { t.learn(t.knight, gsn_circular_defence, 0); }, 10, false},
        {"CannotParry", [](CircularDefenceTest& t) { t.learn(t.knight, gsn_parry, 0); }, 10, false},
        {"NotFighting", [](CircularDefenceTest& t) { t.knight->fighting = nullptr; }, 10, false},
        {"NoGuard", [](CircularDefenceTest& t) { t.w.maria->pcdata->guarded_by = nullptr; }, 10, false},
        {"ElsewhereNow",
         [](CircularDefenceTest& t) {
             t.knight->leave_room();
             t.knight->put_in_room(t.w.market, false);
         },
         10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup(*this);
        roll(c.roll);
        EXPECT_EQ(circular_defence(wolf, w.maria, nullptr), c.parried);
        // Puts back what a row may have changed, skills, fight, guard link and place, so that each
        // row starts from a working guard.
        learn(knight, gsn_circular_defence, 100);
        learn(knight, gsn_parry, 100);
        knight->fighting = wolf;
        w.maria->pcdata->guarded_by = knight;
        if (knight->in_room != w.square) {
            knight->leave_room();
            knight->put_in_room(w.square, false);
        }
        cap.take(knight);
    }
}

TEST_F(CircularDefenceTest, OnlyAGroupMateProtects)
{
    // The guard links stay and only the group is gone. The roll of 10 parries in the table above,
    // so membership alone decides.
    group_forget(w.maria);
    roll(10);
    EXPECT_FALSE(circular_defence(wolf, w.maria, nullptr));
}

} // namespace
