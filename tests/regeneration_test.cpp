/*
 * Checks how characters regain hit points, mana and movement, and how objects run out of time, by
 * calling the update functions on a tiny world with the clock and the random draws fixed. Most
 * tests walk a table of cases: each row sets up a character or an object, one gain function or one
 * whole pass runs, and the result is compared with numbers worked out by hand. The player, the
 * rooms and the skill table are shared by the rows of a test, so each loop resets or destroys what
 * the row before it changed. A fixed roll answers every draw of a call alike.
 */
#include "script_value.h"
#include "update.h"

#include "comm.h"
#include "db.h"
#include "manuals.h"
#include "mem.h"
#include "movement.h"
#include "objects.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The fixed present. Fight times are counted back from it, so a case can sit exactly on the five
// minute limit.
constexpr int64_t REGEN_NOW = 1700000000;

// The affect bit that doubles the hit gain, 80 to 160 over a tick in the table below.
constexpr int64_t AFF_REGENERATION = 0x10000000;

// The tiny world with the clock and every random draw fixed, the fast
// healing and meditation rows open to every class, and the hooks put back.
class RegenerationTest : public ::testing::Test {
protected:
    // The clock and the override are saved in the initialiser list because the body overwrites
    // both.
    RegenerationTest() : saved_time_(current_time), saved_override_(random_override())
    {
        current_time = REGEN_NOW;
        // A roll of 100 misses the skills learned at 50 and drops every fraction, so the gains are
        // whole numbers unless a case sets another roll.
        random_set_override(100);
        for (int sn : {gsn_fast_healing, gsn_meditation})
            for (int& level : skill_table[sn].levels)
                level = 1;
    }
    ~RegenerationTest() override
    {
        current_time = saved_time_;
        random_set_override(saved_override_);
    }

    // Ivan as a level 32 warrior with every statistic 13 but constitution
    // 12: a hit base of 32 * 7 / 4 + 12 * 2 = 80 a tick while sleeping.
    CHAR_DATA* warrior(int position)
    {
        // This is the same Ivan on every call, not a new character. Only the fields set here are
        // reset, so a test that changes others must put them back itself.
        CHAR_DATA* ch = w.ivan;
        set_player_class(ch, CLASS_WARRIOR);
        ch->level = 32;
        ch->perm_stat[STAT_CON] = 12;
        ch->position = position;
        // One point out of 1000 leaves far more missing than any gain in the tables, so the cap on
        // missing points does not interfere unless a case asks for it.
        ch->hit = ch->mana = ch->move = 1;
        ch->max_hit = ch->max_mana = ch->max_move = 1000;
        ch->pcdata->learned[gsn_fast_healing] = 50;
        ch->pcdata->learned[gsn_meditation] = 50;
        return ch;
    }

    SkillTableSnapshot skills;
    TinyWorld w;
    OutputCapture cap;

private:
    int64_t saved_time_;
    int saved_override_;
};

// ---------------------------------------------------------------------------
// Gains

struct PositionCase {
    const char* what;
    bool mobile;
    int position;
    // The gains of one pass, added to a starting value of 1, not the totals.
    int hit;
    int move;
};

TEST_F(RegenerationTest, OneRegenerationGivesByPosition)
{
    // Every roll is 100, so fractions are dropped. A player sleeps at the
    // full base (80 -> 4), rests at a half, sits and stands at a quarter; a
    // mobile's base (1550 / 10 + 5 = 160 -> 8) grows by half in sleep and
    // halves standing. Fighting with constitution below 25 gives nothing.
    const PositionCase cases[] = {
        {"player sleeping", false, POS_SLEEPING, 4, 3}, // move 13 * 2 + 50 = 76 -> 3.8
        {"player resting", false, POS_RESTING, 2, 3},   // move 63 -> 3.15
        {"player sitting", false, POS_SITTING, 1, 2},   // move 50 -> 2.5
        {"player standing", false, POS_STANDING, 1, 2},
        {"player fighting", false, POS_FIGHTING, 0, 2},
        {"mobile sleeping", true, POS_SLEEPING, 12, 2}, // move: its level 40 -> 2
        {"mobile resting", true, POS_RESTING, 8, 2},
        {"mobile standing", true, POS_STANDING, 4, 2},
        {"mobile fighting", true, POS_FIGHTING, 0, 2},
    };
    CHAR_DATA* player = warrior(POS_STANDING);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both characters live through the whole loop and each pass may heal both; only the one
        // named by the case is reset and compared.
        CHAR_DATA* ch = c.mobile ? wolf : player;
        if (c.mobile) {
            ch->level = 40;
            ch->max_hit = 1550;
            ch->max_move = 1000;
        }
        ch->position = c.position;
        ch->hit = ch->move = 1;
        // One pass covers 12 of the 240 pulses of a tick, a twentieth: 80 a tick gives 80 * 12 /
        // 240 = 4, and 76 gives 3.8, cut to 3 by the roll of 100.
        regeneration_update();
        EXPECT_EQ(ch->hit, 1 + c.hit);
        EXPECT_EQ(ch->move, 1 + c.move);
    }
}

enum GainKind { HIT, MANA, MOVE };

// One call of a gain function. The row names the points, the position, the span in pulses and the
// roll used for every draw; prepare then changes the character or the furniture away from the
// plain state.
struct GainCase {
    const char* what;
    GainKind kind;
    int position;
    int pulses;
    int roll;
    // A plain function pointer, so the lambdas in the table cannot capture and must work through
    // their two arguments.
    void (*prepare)(CHAR_DATA* ch, OBJ_DATA* furniture);
    int expected;
};

// For rows that test the plain state, so the loop can call prepare without a null check.
void nothing(CHAR_DATA*, OBJ_DATA*) {}

// The player knows the skill of old, wholly, and lets it work.
void regen_knows_of_old(CHAR_DATA* ch, int sn)
{
    // The knowledge counts only together with the config flag, so both are set here and both are
    // cleared between the cases.
    ch->pcdata->ancient_knowledge[sn] = 100;
    ch->pcdata->config |= CONFIG_BONUS;
}

void make_mage(CHAR_DATA* ch)
{
    // Must run after the loop has set every statistic to 13, which is why the rows call it from
    // prepare. The class matters too: the warrior row with the same 16s gets 20 where the mage
    // gets 80.
    set_player_class(ch, CLASS_MAGE);
    ch->perm_stat[STAT_INT] = ch->perm_stat[STAT_WIS] = 16;
}

TEST_F(RegenerationTest, GainsFollowTheirModifiers)
{
    // Over a whole tick (240 pulses) the base is given exactly. The warrior
    // has a hit base of 80; a mage of level 32 with intelligence and wisdom
    // 16 has a mana base of 16 + 32 + 16 * 2 = 80; the warrior's mana base
    // is half of it, halved again since warriors do not cast.
    const GainCase cases[] = {
        {"hit, plain", HIT, POS_SLEEPING, 240, 100, nothing, 80},
        {"hit, regeneration affect", HIT, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) { ch->affected_by |= AFF_REGENERATION; }, 160},
        {"hit, ancient knowledge doubles again", HIT, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) {
             // The two doublings multiply: 80 * 2 = 160 for the affect, then 320 for the
             // knowledge.
             ch->affected_by |= AFF_REGENERATION;
             regen_knows_of_old(ch, gsn_fast_healing);
         },
         320},
        // 12 pulses give the knowledge a 5 percent chance: a roll of 100 misses.
        {"hit, ancient knowledge missing its chance", HIT, POS_SLEEPING, 12, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) {
             // Without the knowledge the affect alone gives 160 a tick, and 160 * 12 / 240 = 8. A
             // working knowledge would show as 16.
             ch->affected_by |= AFF_REGENERATION;
             regen_knows_of_old(ch, gsn_fast_healing);
             regen_knows_of_old(ch, gsn_meditation);
         },
         8},
        {"hit, room heal rate 50", HIT, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) { ch->in_room->heal_rate = 50; }, 40},
        {"hit, room mana rate is not for hit points", HIT, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) { ch->in_room->mana_rate = 10; }, 80},
        {"hit, furniture heal bonus 150", HIT, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA* bed) {
             // Value 3 is the percentage for hit points and movement: 80 * 150 / 100 = 120. It
             // counts because the character is on the furniture.
             bed->value[3] = 150;
             ch->on = bed;
         },
         120},
        {"hit, furniture mana bonus is not for hit points", HIT, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA* bed) {
             // Value 4 is the mana percentage. Set to 300 it would give 240 if the hit gain read
             // the wrong slot.
             bed->value[4] = 300;
             ch->on = bed;
         },
         80},
        {"hit, plague", HIT, POS_SLEEPING, 240, 100, [](CHAR_DATA* ch, OBJ_DATA*) { ch->affected_by |= AFF_PLAGUE; },
         0},
        {"hit, poison", HIT, POS_SLEEPING, 240, 100, [](CHAR_DATA* ch, OBJ_DATA*) { ch->affected_by |= AFF_POISON; },
         20},
        {"hit, haste", HIT, POS_SLEEPING, 240, 100, [](CHAR_DATA* ch, OBJ_DATA*) { ch->affected_by |= AFF_HASTE; },
         40},
        {"hit, slow", HIT, POS_SLEEPING, 240, 100, [](CHAR_DATA* ch, OBJ_DATA*) { ch->affected_by |= AFF_SLOW; }, 40},
        // 56 + 21 * 2 = 98, then 98 * 14 / 10.
        {"hit, constitution 21", HIT, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) { ch->perm_stat[STAT_CON] = 21; }, 137},
        {"hit, thirsty", HIT, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) { ch->pcdata->condition[COND_THIRST] = 0; }, 0},
        {"hit, fast healing roll 30 below skill 50", HIT, POS_SLEEPING, 240, 30, nothing, 80 + 24},
        {"hit, fast healing roll 50 not below skill 50", HIT, POS_SLEEPING, 240, 50, nothing, 80},
        {"hit, fast healing not while standing", HIT, POS_STANDING, 240, 30, nothing, 20},
        {"hit, no more than is missing", HIT, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) { ch->hit = ch->max_hit - 7; }, 7},
        // Standing over 6 pulses: 20 * 6 / 240 = 0.5, one point when the
        // roll is below 50.
        {"hit, half a point with roll 49", HIT, POS_STANDING, 6, 49, nothing, 1},
        {"hit, half a point with roll 50", HIT, POS_STANDING, 6, 50, nothing, 0},

        {"mana, warrior", MANA, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) { ch->perm_stat[STAT_INT] = ch->perm_stat[STAT_WIS] = 16; }, 20},
        {"mana, mage sleeping", MANA, POS_SLEEPING, 240, 100, [](CHAR_DATA* ch, OBJ_DATA*) { make_mage(ch); }, 80},
        {"mana, mage resting", MANA, POS_RESTING, 240, 100, [](CHAR_DATA* ch, OBJ_DATA*) { make_mage(ch); }, 40},
        {"mana, mage standing", MANA, POS_STANDING, 240, 100, [](CHAR_DATA* ch, OBJ_DATA*) { make_mage(ch); }, 20},
        {"mana, meditation roll 30", MANA, POS_SLEEPING, 240, 30, [](CHAR_DATA* ch, OBJ_DATA*) { make_mage(ch); },
         80 + 24},
        {"mana, room mana rate 50", MANA, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) {
             make_mage(ch);
             // Mana follows the mana rate, 80 * 50 / 100 = 40. The heal rate of 10 is a decoy that
             // would give 8.
             ch->in_room->mana_rate = 50;
             ch->in_room->heal_rate = 10;
         },
         40},
        {"mana, furniture mana bonus 150", MANA, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA* bed) {
             make_mage(ch);
             // A decoy again: the heal bonus of 10 would leave 8 points, while the mana bonus
             // gives 80 * 150 / 100 = 120.
             bed->value[3] = 10;
             bed->value[4] = 150;
             ch->on = bed;
         },
         120},
        {"mana, poison", MANA, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) {
             make_mage(ch);
             // Poison stops mana altogether, whereas it leaves a quarter of the hit gain, 20 of
             // 80.
             ch->affected_by |= AFF_POISON;
         },
         0},
        {"mana, plague", MANA, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) {
             make_mage(ch);
             // Plague leaves an eighth of the mana, 80 / 8 = 10, though it stops hit points and
             // movement completely.
             ch->affected_by |= AFF_PLAGUE;
         },
         10},
        {"mana, slow", MANA, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) {
             make_mage(ch);
             // Slow halves the mana gain, 80 / 2 = 40, just as it halves the hit gain.
             ch->affected_by |= AFF_SLOW;
         },
         40},
        // 16 + 32 + 42 = 90, * 13 / 10.
        {"mana, intelligence 21", MANA, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) {
             make_mage(ch);
             // Intelligence above the mage's 16 counts twice: it raises the base to 90 and brings
             // the factor of 13 / 10, so 117.
             ch->perm_stat[STAT_INT] = 21;
         },
         117},
        // 21 + 32 + 32 = 85, * 11 / 10.
        {"mana, wisdom 21", MANA, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) {
             make_mage(ch);
             // Wisdom enters the base once, not doubled like intelligence. 85 * 11 / 10 = 93.5,
             // and the roll of 100 drops the half.
             ch->perm_stat[STAT_WIS] = 21;
         },
         93},
        {"mana, fighting still gains", MANA, POS_FIGHTING, 240, 100, [](CHAR_DATA* ch, OBJ_DATA*) { make_mage(ch); },
         13},

        {"move, sleeping", MOVE, POS_SLEEPING, 240, 100, nothing, 76},
        {"move, resting", MOVE, POS_RESTING, 240, 100, nothing, 63},
        {"move, standing", MOVE, POS_STANDING, 240, 100, nothing, 50},
        {"move, hungry", MOVE, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) { ch->pcdata->condition[COND_HUNGER] = 0; }, 3},
        {"move, room heal rate 50", MOVE, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) { ch->in_room->heal_rate = 50; }, 38},
        {"move, furniture heal bonus 200", MOVE, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA* bed) {
             // Movement uses the same slot as hit points: 76 * 200 / 100 = 152.
             bed->value[3] = 200;
             ch->on = bed;
         },
         152},
        {"move, plague", MOVE, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) { ch->affected_by |= AFF_PLAGUE; }, 0},
        {"move, poison", MOVE, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) { ch->affected_by |= AFF_POISON; }, 19},
        {"move, haste", MOVE, POS_SLEEPING, 240, 100, [](CHAR_DATA* ch, OBJ_DATA*) { ch->affected_by |= AFF_HASTE; },
         38},
        // 21 * 2 + 50 = 92, * 14 / 10.
        {"move, dexterity 21", MOVE, POS_SLEEPING, 240, 100,
         [](CHAR_DATA* ch, OBJ_DATA*) { ch->perm_stat[STAT_DEX] = 21; }, 128},
    };
    // One bed serves all rows. It has no effect until a row puts the character on it.
    OBJ_DATA* bed = w.add_object(w.add_obj_proto(w.city, 3050, ITEM_FURNITURE, "кровать bed", "кроват|ь|и|и|ь|ью|и"),
                                 w.square);
    for (const GainCase& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* ch = warrior(c.position);
        // Sets every statistic afresh, since rows raise single ones to 21. Constitution stays at
        // 12 because the hit base of 80 depends on it.
        for (int i = 0; i < MAX_STATS; ++i)
            ch->perm_stat[i] = i == STAT_CON ? 12 : 13;
        ch->affected_by = 0;
        // Without this the next row would still lie on the bed of the row before it.
        ch->on = nullptr;
        ch->pcdata->condition[COND_THIRST] = ch->pcdata->condition[COND_HUNGER] = 100;
        // The rates belong to the room, not to the character, so warrior() does not reset them.
        ch->in_room->heal_rate = ch->in_room->mana_rate = 100;
        bed->value[3] = bed->value[4] = 100;
        std::fill(std::begin(ch->pcdata->ancient_knowledge), std::end(ch->pcdata->ancient_knowledge), 0);
        ch->pcdata->config &= ~CONFIG_BONUS;
        // Comes after all the resets, or they would wipe out what the row sets up.
        c.prepare(ch, bed);
        random_set_override(c.roll);
        // The gain functions are called directly instead of through the pass, so the span can be
        // chosen and the returned number compared without rounding over several passes.
        const int gain = c.kind == HIT ? hit_gain(ch, c.pulses)
                       : c.kind == MANA ? mana_gain(ch, c.pulses)
                                        : move_gain(ch, c.pulses);
        EXPECT_EQ(gain, c.expected);
    }
}

TEST_F(RegenerationTest, MobileMoveGainIsItsLevelAndNothingWithoutARoom)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    wolf->level = 40;
    wolf->move = 1;
    wolf->max_move = 1000;
    // A whole tick gives a mobile its level, 40, which agrees with the 2 points a pass in the
    // position table: 40 * 12 / 240.
    EXPECT_EQ(move_gain(wolf, 240), 40);

    CHAR_DATA* nowhere = w.add_mobile(w.wolf_proto, nullptr);
    // All three are set to 1 so that the zeros below come from having no room and not from having
    // nothing to regain.
    nowhere->hit = nowhere->mana = nowhere->move = 1;
    EXPECT_EQ(hit_gain(nowhere, 240), 0);
    EXPECT_EQ(mana_gain(nowhere, 240), 0);
    EXPECT_EQ(move_gain(nowhere, 240), 0);
}

// A case of practice by healing. The same roll decides whether the skill works, whether a short
// span gets its chance and whether the use teaches.
struct LearnCase {
    const char* what;
    int roll;
    int pulses;
    bool at_maximum;
    bool learns;
};

TEST_F(RegenerationTest, FastHealingIsPractisedWhenItWorksOnAWoundedPlayer)
{
    const LearnCase cases[] = {
        {"roll 30 below the skill, wounded", 30, 240, false, true},
        {"roll 30 below the skill, unhurt", 30, 240, true, false},
        {"roll 60 above the skill", 60, 240, false, false},
        // 12 pulses give a 5 percent chance to learn.
        {"the span's chance missed", 30, 12, false, false},
        {"the span's chance taken", 5, 12, false, true},
    };
    // Rating 1 and intelligence 13: a use slowed eightfold has 31 per mille
    // to teach, enough for a roll of 30; ninefold would not be.
    skill_table[gsn_fast_healing].ratings[CLASS_WARRIOR] = 1;
    for (const LearnCase& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* ch = warrior(POS_RESTING);
        ch->perm_stat[STAT_INT] = 13;
        // With no hit points missing the skill has nothing to heal, so even a roll below the skill
        // must not teach.
        if (c.at_maximum)
            ch->hit = ch->max_hit;
        random_set_override(c.roll);
        hit_gain(ch, c.pulses);
        // warrior() sets the skill to 50 on each round, so a lesson in one case cannot carry over
        // into the next.
        EXPECT_EQ(ch->pcdata->learned[gsn_fast_healing], c.learns ? 51 : 50);
    }
}

// ---------------------------------------------------------------------------
// The regeneration pass

struct PassCase {
    // What one pass does to a sleeping, stunned or incapacitated warrior. The flag killed is read
    // from where he ends up, since the dead come back in the temple.
    const char* what;
    int level;
    int position;
    int hit;
    int64_t affects;
    int hit_after;
    bool killed;
    bool mana_and_move_gain;
};

TEST_F(RegenerationTest, RegenerationHandlesCurseDeathAndMaxima)
{
    // A sleeping warrior gains 4 hit points a regeneration unless something
    // stops it; plague stops the gain without a curse.
    const PassCase cases[] = {
        {"plain", 32, POS_SLEEPING, 10, 0, 14, false, true},
        {"cursed gets nothing", 32, POS_SLEEPING, 10, AFF_CURSE, 10, false, false},
        {"cursed above the maximum takes the cut", 32, POS_SLEEPING, 1200, AFF_CURSE, 1000, false, true},
        // Stunned at a quarter of the base, 20 a tick: 1 point.
        // The dead come back with one hit point, in the temple here.
        {"mortal without hit points dies", 32, POS_STUNNED, -5, 0, 1, true, false},
        {"immortal keeps one hit point", 102, POS_STUNNED, -5, 0, 1, false, true},
        {"incapacitated gains nothing", 32, POS_INCAP, 10, 0, 10, false, false},
        {"incapacitated above the maximum is cut down", 32, POS_INCAP, 1500, 0, 1000, false, false},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* ch = warrior(c.position);
        // The case that dies leaves Ivan in the temple, so each round starts by bringing him back
        // to the square.
        char_to_room(ch, w.square);
        ch->level = c.level;
        ch->perm_stat[STAT_DEX] = 25; // sleeping or not, some movement is due
        ch->hit = c.hit;
        // Half of the maximum: above zero and below the cap, so any gain shows as more than 500.
        ch->mana = ch->move = 500;
        ch->affected_by = c.affects;
        random_set_override(1); // every fraction gives its point
        regeneration_update();
        // A cursed character is cut from 1200 to the maximum of 1000 but gains nothing at 10, so
        // the curse blocks the gain and not the cut.
        EXPECT_EQ(ch->hit, c.hit_after);
        EXPECT_EQ(ch->in_room == w.temple, c.killed);
        EXPECT_EQ(ch->move > 500, c.mana_and_move_gain);
        // Mana and movement go together: in every case either both rise or neither does.
        EXPECT_EQ(ch->mana > 500, c.mana_and_move_gain);
        ch->position = POS_STANDING;
    }
}

// A mobile is restored only if it is marked as having fought, is no follower, is not fighting now
// and fought at least 300 seconds ago. Each failing row breaks one of these conditions.
struct RestCase {
    const char* what;
    int seconds_ago;
    bool marked;
    bool has_master;
    bool fighting;
    bool restored;
};

TEST_F(RegenerationTest, AMobileRestsFiveMinutesAfterItsFight)
{
    const RestCase cases[] = {
        {"fought 300 seconds ago", 300, true, false, false, true},
        {"fought 299 seconds ago", 299, true, false, false, false},
        {"not marked", 3000, false, false, false, false},
        {"a follower", 300, true, true, false, false},
        {"still fighting", 300, true, false, true, false},
    };
    for (const RestCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new wolf for each case, since a restored one has lost its mark, its poison and its
        // position.
        CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
        wolf->default_pos = POS_RESTING;
        // Different from the default position, so a restored wolf can be told from one that was
        // left alone.
        wolf->position = POS_SLEEPING;
        wolf->home_vnum = w.glade->vnum;
        wolf->away_from_home = true;
        wolf->fought_recently = c.marked;
        wolf->last_fight_time = REGEN_NOW - c.seconds_ago;
        wolf->master = c.has_master ? w.ivan : nullptr;
        wolf->fighting = c.fighting ? w.ivan : nullptr;
        wolf->affected_by |= AFF_POISON;
        // From 1 point an ordinary pass does not reach the maximum, so being full proves the
        // complete restoration.
        wolf->hit = wolf->mana = wolf->move = 1;

        regeneration_update();
        EXPECT_EQ(wolf->hit == wolf->max_hit, c.restored);
        EXPECT_EQ(wolf->mana == wolf->max_mana, c.restored);
        EXPECT_EQ(wolf->move == wolf->max_move, c.restored);
        EXPECT_EQ(wolf->position, c.restored ? POS_RESTING : POS_SLEEPING);
        EXPECT_EQ((wolf->affected_by & AFF_POISON) == 0, c.restored);
        // The mark goes only with the restoration. One that is still waiting, following or
        // fighting keeps it for a later pass.
        EXPECT_EQ(wolf->fought_recently, c.marked && !c.restored);
        EXPECT_EQ(wolf->away_from_home, !c.restored);
        // Ivan is not really in this fight, so the wolf's pointers to him are cut before the next
        // case.
        wolf->master = wolf->fighting = nullptr;
    }
}

TEST_F(RegenerationTest, PlayersAreNeverRestoredSo)
{
    CHAR_DATA* ch = warrior(POS_SLEEPING);
    ch->fought_recently = true;
    // Called directly, because a whole pass would also give the ordinary gain and hide whether the
    // hit points stayed at 1.
    rest_at_home(ch);
    EXPECT_EQ(ch->hit, 1);
    EXPECT_EQ(ch->position, POS_SLEEPING);
}

// ---------------------------------------------------------------------------
// Object decay

struct TimerCase {
    // One object and one pass. timer_after is compared only when the object survives.
    const char* what;
    int timer;
    int64_t extra_flags;
    int condition;
    bool decays;
    int timer_after;
};

TEST_F(RegenerationTest, ObjectTimersCountDownOnceATick)
{
    const TimerCase cases[] = {
        {"timer 1 decays", 1, 0, 100, true, 0},
        {"timer 2 waits", 2, 0, 100, false, 1},
        {"timer 0 never runs", 0, 0, 100, false, 0},
        {"a shop's endless supply never runs", 1, ITEM_INVENTORY, 100, false, 1},
        {"ruined goes at once", 0, 0, -1, true, 0},
    };
    cap.attach(w.ivan);
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_DATA* torch = w.add_object(w.torch_proto, w.square);
        torch->timer = c.timer;
        torch->extra_flags |= c.extra_flags;
        torch->condition = c.condition;
        // The timer is lowered first and then tested: 1 falls to 0 and the object decays, 2 falls
        // to 1 and waits. A timer already at 0 means no limit, yet a condition below zero ends the
        // object without one.
        ObjUpdate();
        EXPECT_EQ(torch->valid, !c.decays);
        EXPECT_EQ(cap.take(w.ivan), c.decays ? "Факел рассыпается в пыль.\r\n" : "");
        if (torch->valid) {
            EXPECT_EQ(torch->timer, c.timer_after);
            // A survivor must go, or its decay in a later pass would add a line to the text of
            // another case.
            destroy_object(torch);
        }
    }
}

// The text depends on the kind of object, on whether it floats and still holds something, and on
// the number of its name.
struct RegenMessageCase {
    const char* what;
    int item_type;
    bool floating;
    bool filled;
    bool plural;
    const char* text;
};

TEST_F(RegenerationTest, DecayMessageFitsTheKind)
{
    const RegenMessageCase cases[] = {
        {"potion", ITEM_POTION, false, false, false, "Камень испаряется.\r\n"},
        {"potions", ITEM_POTION, false, false, true, "Стрелы испаряются.\r\n"},
        {"container", ITEM_CONTAINER, false, false, false, "Камень рассыпается в порошок.\r\n"},
        {"floating container", ITEM_CONTAINER, true, false, false, "Камень мерцает и исчезает.\r\n"},
        {"floating container with contents", ITEM_CONTAINER, true, true, false,
         "Камень мерцает и исчезает, содержимое с грохотом валится на пол.\r\n"},
        {"food", ITEM_FOOD, false, false, false, "Камень разлагается.\r\n"},
        {"mobile corpse", ITEM_CORPSE_NPC, false, false, false, "Камень обращается в прах.\r\n"},
        {"player corpse", ITEM_CORPSE_PC, false, false, false, "Камень обращается в прах.\r\n"},
        {"fountain", ITEM_FOUNTAIN, false, false, false, "Камень иссякает.\r\n"},
        {"portal", ITEM_PORTAL, false, false, false, "Камень исчезает.\r\n"},
        {"anything else", ITEM_WEAPON, false, false, false, "Камень рассыпается в пыль.\r\n"},
    };
    // One neutral stone plays every kind, so only the verb and the ending of the message differ
    // between the rows.
    OBJ_INDEX_DATA* stone = w.add_obj_proto(w.city, 3052, ITEM_TRASH, "камень stone", "кам|ень|ня|ню|ень|нем|не");
    stone->gender = SEX_MALE;
    cap.attach(w.ivan);
    for (const RegenMessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_DATA* obj = w.add_object(c.plural ? w.arrows_proto : stone, w.square);
        // Changes the type of this one object, not of its prototype, so the next case starts from
        // plain trash again.
        obj->item_type = c.item_type;
        obj->timer = 1;
        if (c.floating)
            obj->wear_flags |= ITEM_WEAR_FLOAT;
        // Only an object inside makes the container announce that its contents fall.
        if (c.filled)
            create_object(w.bag_proto, -1, false)->into_container(obj);
        ObjUpdate();
        EXPECT_EQ(cap.take(w.ivan), c.text);
        EXPECT_FALSE(obj->valid);
        // The bag that fell out of the floating container is still on the floor, so the room is
        // emptied before the next case.
        while (w.square->contents)
            destroy_object(w.square->contents);
    }
}

// The time of a carried object runs only while its carrier is connected, and being inside a bag
// changes nothing about that.
struct CarrierCase {
    const char* what;
    bool connected;
    bool in_bag;
    bool decays;
};

TEST_F(RegenerationTest, ObjectsOfALinkDeadPlayerKeepTheirTime)
{
    const CarrierCase cases[] = {
        {"connected, carried", true, false, true},
        {"connected, in a carried bag", true, true, true},
        {"link-dead, carried", false, false, false},
        {"link-dead, in a carried bag", false, true, false},
    };
    for (const CarrierCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so Maria is connected only while the case that attached her
        // runs. The shared capture would keep her connected for the link-dead rows.
        OutputCapture capture;
        if (c.connected)
            capture.attach(w.maria);
        OBJ_DATA* torch = w.give_object(w.torch_proto, w.maria);
        if (c.in_bag)
            torch->into_container(w.give_object(w.bag_proto, w.maria));
        torch->timer = 1;
        ObjUpdate();
        EXPECT_EQ(torch->valid, !c.decays);
        // A link-dead owner's torch keeps its full timer of 1: the count is paused, not merely the
        // decay.
        EXPECT_EQ(torch->valid ? torch->timer : 0, c.decays ? 0 : 1);
        if (c.connected) {
            EXPECT_EQ(capture.take(w.maria), "Факел рассыпается в пыль.\r\n");
        }
        while (w.maria->carrying)
            destroy_object(w.maria->carrying);
    }
}

TEST_F(RegenerationTest, AShopkeepersPotionDecaysSilentlyAndPaysAFifth)
{
    cap.attach(w.ivan);
    CHAR_DATA* keeper = w.add_mobile(w.shopkeeper_proto, w.square);
    keeper->silver = 10;
    OBJ_DATA* potion = w.give_object(w.add_obj_proto(w.city, 3051, ITEM_POTION, "зелье potion", "зель|е|я|ю|е|ем|е"),
                                     keeper);
    // A fifth of 104 is 20.8, cut to 20, so the keeper's silver goes from 10 to 30.
    potion->cost = 104;
    potion->timer = 1;
    ObjUpdate();
    EXPECT_FALSE(potion->valid);
    EXPECT_EQ(keeper->silver, 10 + 20);
    EXPECT_EQ(keeper->carrying, nullptr);
    // Ivan stands in the same room and would have seen the usual line about an evaporating potion.
    EXPECT_EQ(cap.take(w.ivan), "");
}

TEST_F(RegenerationTest, AWornFloatingContainerSpillsInTheRoom)
{
    cap.attach(w.ivan);
    cap.attach(w.maria);
    OBJ_DATA* disc = w.give_object(w.bag_proto, w.ivan);
    disc->wear_flags |= ITEM_WEAR_FLOAT;
    // Worn, not just carried: that is what makes the contents land in the room.
    disc->set_wear_loc(WEAR_FLOAT);
    OBJ_DATA* torch = create_object(w.torch_proto, -1, false);
    torch->into_container(disc);
    disc->timer = 1;
    ObjUpdate();
    EXPECT_FALSE(disc->valid);
    const std::string text = "Сумка мерцает и исчезает, содержимое с грохотом валится на пол.\r\n";
    EXPECT_EQ(cap.take(w.ivan), text);
    // The wearer and the bystander read the same text, since the contents fall where both can see
    // them.
    EXPECT_EQ(cap.take(w.maria), text);
    ASSERT_TRUE(torch->valid);
    // The torch outlives its container and comes to lie in the room, not in Ivan's inventory.
    EXPECT_EQ(torch->in_room, w.square);
}

// What becomes of the things left inside when a container decays. They vanish only with a mobile's
// corpse outside a dungeon.
struct CorpseCase {
    const char* what;
    int item_type;
    bool in_dungeon;
    bool leftovers_stay;
};

TEST_F(RegenerationTest, AMobileCorpseTakesItsLeftoversAlong)
{
    const CorpseCase cases[] = {
        {"mobile corpse", ITEM_CORPSE_NPC, false, false},
        {"mobile corpse in the dungeon", ITEM_CORPSE_NPC, true, true},
        {"player corpse", ITEM_CORPSE_PC, false, true},
        {"chest", ITEM_CONTAINER, false, true},
    };
    for (const CorpseCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Called for every case with its own flag, so the dungeon state of one row does not reach
        // the next.
        w.make_dungeon_copy(w.city, c.in_dungeon);
        // A bag given another type stands in for each corpse, so the rows differ in nothing but
        // the type and the dungeon.
        OBJ_DATA* corpse = w.add_object(w.bag_proto, w.square);
        corpse->item_type = c.item_type;
        corpse->timer = 1;
        OBJ_DATA* torch = create_object(w.torch_proto, -1, false);
        torch->into_container(corpse);
        ObjUpdate();
        EXPECT_FALSE(corpse->valid);
        // A leftover that stays must also be moved out, so the check below looks for it in the
        // room.
        EXPECT_EQ(torch->valid, c.leftovers_stay);
        if (torch->valid) {
            EXPECT_EQ(torch->in_room, w.square);
            destroy_object(torch);
        }
    }
}

TEST_F(RegenerationTest, TheFixedFreeContainerKeepsItsDecayQuiet)
{
    cap.attach(w.ivan);
    for (bool takeable : {false, true}) {
        SCOPED_TRACE(takeable ? "takeable" : "fixed");
        OBJ_DATA* pit = w.add_object(w.coins_proto, w.square); // vnum 3010
        pit->item_type = ITEM_CONTAINER;
        // Without the take flag the container is fixed in place, and only then is the decay inside
        // it silent. The torch itself decays in both rounds.
        pit->wear_flags = takeable ? ITEM_TAKE : 0;
        OBJ_DATA* torch = create_object(w.torch_proto, -1, false);
        torch->into_container(pit);
        torch->timer = 1;
        ObjUpdate();
        EXPECT_FALSE(torch->valid);
        EXPECT_EQ(cap.take(w.ivan), takeable ? "Факел рассыпается в пыль.\r\n" : "");
        // Removes the container before the second round, which puts another one with the same
        // number in the room.
        destroy_object(pit);
    }
}

TEST_F(RegenerationTest, ObjectsInAPersistentContainerOrNowhereKeepTheirTime)
{
    OBJ_DATA* chest = w.add_object(w.bag_proto, w.square);
    // The nonzero id is what marks the chest as persistent. The pouch inside it has none of its
    // own.
    chest->container_id = 77;
    OBJ_DATA* pouch = create_object(w.bag_proto, -1, false);
    pouch->into_container(chest);
    OBJ_DATA* inside = create_object(w.torch_proto, -1, false);
    // The torch lies two levels deep, so the update has to climb past the pouch to the outermost
    // container to find the id.
    inside->into_container(pouch);
    inside->timer = 1;
    // In no room, no container and no one's hands, so there is no place where it could decay.
    OBJ_DATA* nowhere = create_object(w.torch_proto, -1, false);
    nowhere->timer = 1;
    ObjUpdate();
    EXPECT_TRUE(inside->valid);
    EXPECT_EQ(inside->timer, 1);
    EXPECT_TRUE(nowhere->valid);
    EXPECT_EQ(nowhere->timer, 1);
}

TEST_F(RegenerationTest, ScriptsMayEndOrKeepAnObject)
{
    // Static because the callbacks capture nothing and can only reach a variable that outlives the
    // call. For the same reason it is cleared at the start, or a repeated run would add to the old
    // list.
    static std::vector<std::string> raised;
    raised.clear();
    // A TICK handler that purges its object; a TIMER handler that keeps it.
    OBJ_DATA* purged = w.add_object(w.torch_proto, w.square);
    OBJ_DATA* kept = w.add_object(w.torch_proto, w.square);
    OBJ_DATA* plain = w.add_object(w.torch_proto, w.square);
    // The first value serves as a tag telling the shared callbacks which object they were raised
    // for: 1 purges itself, 2 is kept, and 0 is expected on the plain one.
    purged->value[0] = 1;
    kept->value[0] = 2;
    for (OBJ_DATA* obj : {purged, kept, plain}) {
        obj->events = NEW_RECORD Event(1);
        obj->events->AddEventCallback("TICK", 100, "", [](const Vector<ScriptValue>& args) {
            raised.push_back("TICK");
            OBJ_DATA* obj = static_cast<OBJ_DATA*>(args[0].GetPointer());
            // Destroys the object while the update is still handling it. The update must notice
            // this and go on to the next object without raising TIMER.
            if (obj->value[0] == 1)
                destroy_object(obj);
            return ScriptValue(0);
        });
        obj->events->AddEventCallback("TIMER", 100, "", [](const Vector<ScriptValue>& args) {
            raised.push_back("TIMER");
            // A result of 1 from TIMER stops the decay; 0 lets it go on.
            return ScriptValue(static_cast<OBJ_DATA*>(args[0].GetPointer())->value[0] == 2 ? 1 : 0);
        });
        obj->events->AddEventCallback("DESTROY", 100, "", [](const Vector<ScriptValue>&) {
            raised.push_back("DESTROY");
            return ScriptValue(0);
        });
        obj->timer = 1;
    }
    // The plain torch raises TICK, TIMER and DESTROY. The kept one raises TICK and TIMER and stops
    // there. The purged one raises TICK and then DESTROY from inside its own handler.
    ObjUpdate();
    EXPECT_FALSE(purged->valid);
    ASSERT_TRUE(kept->valid);
    // The kept torch has used up its time and stays at 0, the value at which a timer no longer
    // runs.
    EXPECT_EQ(kept->timer, 0);
    EXPECT_FALSE(plain->valid);
    // Newest first in the object list: plain, kept, purged.
    EXPECT_EQ(raised,
              (std::vector<std::string>{"TICK", "TIMER", "DESTROY", "TICK", "TIMER", "TICK", "DESTROY"}));
}

} // namespace
