// What a kill is worth, the drift of the killer's alignment, and the
// sharing of a mobile's death among the killer's group.
#include "adventure.h"
#include "db.h"
#include "experience.h"
#include "fight_death.h"
#include "group.h"
#include "mem.h"
#include "paths.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "std/scoped_value.h"
#include "support/affect_record.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// ---------------------------------------------------------------------------
// The formulas

struct PointsCase {
    const char* name;
    int difference; // the victim's level minus the earner's
    // Thousandths added to the pay before rounding: at eight below, 0.4 becomes 0.5 with 250 and
    // 0.6 with 500, and both then round up to 1.
    int power;
    // False leaves out both the power and the far-stronger factor, which is why ten above is worth
    // 141 for a player and 139 for a mobile.
    bool mobile;
    // Wanted from kill_experience_points, as base is from base_experience_points. In these rows
    // the two agree up to the same level and part above it: 45 against 55 at one above.
    int kill;
    int base;
};

// The rows also pin the order of the steps: power comes before rounding. The same level shows 32,
// yet with power 500 it pays 49, where 32 x 1.5 would give only 48.
TEST(ExperiencePoints, FollowTheCurvesRoundedHalfUp)
{
    const PointsCase cases[] = {
        {"nine below is worth nothing", -9, 0, true, 0, 0},
        {"nine below, strong", -9, 500, true, 0, 0},
        {"eight below rounds 0.4 down", -8, 0, true, 0, 0},
        {"eight below, strong, rounds 0.6 up", -8, 500, true, 1, 1},
        {"an exact half rounds up", -8, 250, true, 1, 1},
        {"the same level", 0, 0, true, 32, 32},
        {"the same level, strong", 0, 500, true, 49, 49},
        {"one above", 1, 0, true, 45, 55},
        {"five above", 5, 0, true, 100, 115},
        {"five above, strong", 5, 500, true, 150, 173},
        {"ten above: the far-stronger factor starts", 10, 0, true, 139, 190},
        {"ten above, strong", 10, 500, true, 208, 285},
        {"a weak mobile pays less", 5, -500, true, 50, 58},
        {"a player ten above knows no factor", 10, 0, false, 141, 190},
        {"a player's power does not count", 0, 500, false, 32, 32},
    };
    for (const PointsCase& c : cases) {
        EXPECT_EQ(c.kill, kill_experience_points(c.difference, c.power, c.mobile)) << c.name;
        EXPECT_EQ(c.base, base_experience_points(c.difference, c.power, c.mobile)) << c.name;
    }
}

// Ivan (level 50) and Maria (40) in the square with connections, neither
// far from its next level; a she-wolf of level 50 there too. Every draw is
// forced to its highest value unless a test says otherwise.
class KillExperienceTest : public ::testing::Test {
public:
    // Both globals are held at neutral values, so no bonus countdown runs and no area counts as
    // the special one until a test sets it.
    KillExperienceTest()
        : bonus_(bonus_exp_countdown, 0), special_(second_special_area, nullptr)
    {
        random_set_override(1000);
        ivan = w.ivan;
        maria = w.maria;
        ivan->level = 50;
        maria->level = 40;
        ivan->exp = 50 * 1000;
        maria->exp = 40 * 1000;
        cap.attach(ivan);
        cap.attach(maria);
        wolf = w.add_mobile(w.wolf_proto, w.square);
        wolf->level = 50;
        // The tests below expect the plain figures of power 0 from this wolf, such as 32 at the
        // same level, even after they change its level.
        make_standard_mobile(wolf);
    }
    ~KillExperienceTest() override
    {
        // The undead record is declared after the world and so is destroyed before it; without
        // this the wolf would be left pointing at a dead record while the world is taken down.
        wolf->undead = nullptr;
        // 0 lifts the forcing, so that later tests in the same process draw freely again.
        random_set_override(0);
    }

    // A roll of the alignment drift (0..999) forced.
    static void force_roll(int roll) { random_set_override(roll == 0 ? -1 : roll); }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* wolf = nullptr;
    UNDEAD_DATA undead;

private:
    ScopedValue<int> bonus_;
    ScopedValue<AREA_DATA*> special_;
};

// Shows that the difference is the victim's level minus the earner's, not the reverse: 15 against
// 10 gives 5 and pays 100, while 5 against 10 gives -5 and pays 6.
TEST_F(KillExperienceTest, KillExperienceMeasuresTheVictimAgainstTheEarner)
{
    ivan->level = 10;
    wolf->level = 15;
    EXPECT_EQ(100, kill_experience(ivan, wolf));
    EXPECT_EQ(115, base_experience(ivan, wolf));
    wolf->level = 5;
    EXPECT_EQ(6, kill_experience(ivan, wolf));
    wolf->level = 20;
    maria->level = 20;
    EXPECT_EQ(139, kill_experience(ivan, wolf));
    // The same ten levels as the wolf just above, but a player victim is spared the far-stronger
    // factor.
    EXPECT_EQ(141, kill_experience(ivan, maria));
}

// ---------------------------------------------------------------------------
// One member's share

struct ShareCase {
    const char* name;
    std::function<void(KillExperienceTest&)> setup;
    int group_level;
    // Values outside a draw's range land on its nearer end, so against 24..40 a roll of 1 gives 24
    // and 1000 gives 40.
    int roll; // the forced draw
    int share;
};

// The share is the draw times the earner's level over the group level: 24 x 10 / 20 = 12, and with
// a group level of 0 taken as 1, 24 x 10 / 1 = 240. The incarnation and player-killer rows then
// scale the 24 itself: x 2 = 48, x 1.5 = 36, x 1.25 = 30.
TEST_F(KillExperienceTest, ShareScalesTheKillByLevelAndGroup)
{
    // Ivan at 10 against a wolf at 10: the kill is worth 32, drawn in 24..40.
    const ShareCase cases[] = {
        {"the lowest draw", [](KillExperienceTest&) {}, 10, 1, 24},
        {"the highest draw", [](KillExperienceTest&) {}, 10, 1000, 40},
        {"a group twice his level halves it", [](KillExperienceTest&) {}, 20, 1, 12},
        {"a group level of 0 counts as 1", [](KillExperienceTest&) {}, 0, 1, 240},
        {"a first incarnation doubles it", [](KillExperienceTest& t) { t.ivan->pcdata->incarnations = 1; }, 10, 1, 48},
        {"a second adds a half", [](KillExperienceTest& t) { t.ivan->pcdata->incarnations = 2; }, 10, 1, 36},
        {"a third adds nothing", [](KillExperienceTest& t) { t.ivan->pcdata->incarnations = 3; }, 10, 1, 24},
        {"player killers earn a quarter more", [](KillExperienceTest& t) { t.ivan->pcdata->pk_group = 2; }, 10, 1, 30},
        {"the no-experience mark", [](KillExperienceTest& t) { t.wolf->exp = -999999999; }, 10, 1, 0},
        {"nine levels below", [](KillExperienceTest& t) { t.wolf->level = 1; }, 10, 1, 0},
    };
    for (const ShareCase& c : cases) {
        // One Ivan and one wolf serve all the rows, so whatever a setup may change is put back
        // before the next setup runs.
        ivan->level = wolf->level = 10;
        ivan->pcdata->incarnations = ivan->pcdata->pk_group = 0;
        wolf->exp = 0;
        c.setup(*this);
        random_set_override(c.roll);
        EXPECT_EQ(c.share, experience_share(ivan, wolf, c.group_level)) << c.name;
    }
    // Ivan is still at level 10 and Maria at 40, so the 0 comes from the victim being a player and
    // not from a difference too low to pay.
    EXPECT_EQ(0, experience_share(ivan, maria, 10)) << "killing a player";
}

struct DriftCase {
    const char* name;
    int alignment;
    int victim_alignment;
    int ethos;
    // The step is taken when the roll is below the chance: with a chance of 450, 449 moves and 450
    // does not.
    int roll;
    int after;
    std::function<void(KillExperienceTest&)> setup = nullptr;
};

// A kill moves the alignment by one point at most. Steps towards the middle, or outwards while
// still inside 750, are certain. Further out the chance per mille is 1250 less the distance from
// 0, then halved or quartered by ethos: at 800 that is 450, 225 and 112 (112.5 cut down). The
// final step onto 1000 or -1000 has its own small chances of 20, 10 and 5.
TEST_F(KillExperienceTest, AlignmentDriftsAwayFromTheVictimsOnARoll)
{
    const DriftCase cases[] = {
        {"in the middle always", 0, -500, 1, 999, 1},
        {"towards the middle always", 800, 1000, 1, 999, 799},
        {"towards the middle always, halved", -800, -1000, 2, 999, -799},
        {"outwards: 1250 - 800 per mille", 800, 0, 1, 449, 801},
        {"outwards: not at 450", 800, 0, 1, 450, 800},
        {"outwards below zero alike", -800, 0, 1, 449, -801},
        {"outwards below zero: not at 450", -800, 0, 1, 450, -800},
        {"halved for a neutral ethos", 800, 0, 2, 224, 801},
        {"halved: not at 225", 800, 0, 2, 225, 800},
        {"quartered for a chaotic ethos", 800, 0, 3, 111, 801},
        {"quartered: not at 112", 800, 0, 3, 112, 800},
        {"just inside 750 always", 749, 0, 3, 999, 750},
        {"to 1000 lawful: 20", 999, 0, 1, 19, 1000},
        {"to 1000 lawful: not at 20", 999, 0, 1, 20, 999},
        {"to 1000 chaotic: 5", 999, 0, 3, 4, 1000},
        {"to 1000 chaotic: not at 5", 999, 0, 3, 5, 999},
        {"to -1000 neutral: 10", -999, 0, 2, 9, -1000},
        {"to -1000 neutral: not at 10", -999, 0, 2, 10, -999},
        {"never past the end", 1000, 0, 1, 0, 1000},
        {"the same alignment stays", 300, 300, 1, 0, 300},
        {"a noalign victim moves nothing", 0, -500, 1, 0, 0,
         [](KillExperienceTest& t) { t.wolf->act |= ACT_NOALIGN; }},
        {"the special area moves nothing", 0, -500, 1, 0, 0,
         [](KillExperienceTest& t) { second_special_area = t.w.square->area; }},
    };
    for (const DriftCase& c : cases) {
        ivan->level = wolf->level = 10;
        // Undoes the last two rows' setups; a mark left standing would freeze the alignment in
        // every row after it.
        wolf->act &= ~ACT_NOALIGN;
        second_special_area = nullptr;
        ivan->alignment = c.alignment;
        wolf->alignment = c.victim_alignment;
        ivan->pcdata->ethos = c.ethos;
        // Most rows carry no setup, and calling an empty std::function throws.
        if (c.setup)
            c.setup(*this);
        // A plain 0 would lift the forcing instead of forcing a zero, so force_roll passes -1 for
        // it.
        force_roll(c.roll);
        // This call is what moves the alignment. Its result must be above 0, or a row expecting no
        // change could pass merely because the kill was worthless.
        EXPECT_LT(0, experience_share(ivan, wolf, 10)) << c.name;
        EXPECT_EQ(c.after, ivan->alignment) << c.name;
    }
}

// With a victim at -1000 and a roll of 0, Ivan would surely step from 0 to 1; only the nine levels
// between them, which make the kill worth nothing, hold him still.
TEST_F(KillExperienceTest, AlignmentStaysWhenTheKillIsWorthNothing)
{
    ivan->level = 10;
    wolf->level = 1;
    wolf->alignment = -1000;
    force_roll(0);
    EXPECT_EQ(0, experience_share(ivan, wolf, 10));
    EXPECT_EQ(0, ivan->alignment);
}

// ---------------------------------------------------------------------------
// The group's share of a kill

struct GroupKillCase {
    const char* name;
    std::function<void(KillExperienceTest&)> setup;
    // The whole text the member receives, compared exactly; an empty string means that nothing at
    // all is said.
    const char* ivan_reads;
    const char* maria_reads;
    // Five below the lowest earning level: 45 gives 40, 54 gives 49. It is -1 when no corpse is to
    // be left.
    int loot_level;
    // Who dealt the death: null, Ivan.
    CHAR_DATA* KillExperienceTest::*killer = nullptr;
};

// One call pays everybody, so each row checks three things together: the returned loot level,
// Ivan's text and Maria's. Divisions drop the remainder, as in 40 x 50 / 60 = 33.3, read as 33.
TEST_F(KillExperienceTest, TheGroupInTheRoomSharesTheKill)
{
    // Ivan 50 and Maria 40 in one group: G = 2 x 90 / 3 = 60, the lowest
    // earning level 50 - 5. Ivan's kill is worth 32, drawn at 40 unless the
    // roll is forced lower: 40 x 50 / 60 = 33.
    const GroupKillCase cases[] = {
        {"the weaker of 50 and 40 earns nothing", [](KillExperienceTest&) {}, "Ты получаешь 33 очка опыта.\r\n",
         "Ты слишком слаба для этой гpуппы.\r\n", 40},
        {"a weak male reads his own ending",
         [](KillExperienceTest& t) {
             t.ivan->level = 40;
             t.maria->level = 50;
         },
         "Ты слишком слаб для этой гpуппы.\r\n", "Ты получаешь 33 очка опыта.\r\n", 40},
        {"a weak neuter reads its own",
         [](KillExperienceTest& t) { t.maria->sex = SEX_NEUTRAL; }, "Ты получаешь 33 очка опыта.\r\n",
         "Ты слишком слабо для этой гpуппы.\r\n", 40},
        // G = 2 x 95 / 3 = 63; Maria's kill at 5 levels above is worth 100,
        // drawn at 125: 125 x 45 / 63 = 89.
        {"the lowest earning level earns", [](KillExperienceTest& t) { t.maria->level = 45; },
         "Ты получаешь 31 очко опыта.\r\n", "Ты получаешь 89 очков опыта.\r\n", 40},
        {"hit once by a level 80: nothing and no corpse",
         [](KillExperienceTest& t) {
             // The record of 80 stands above the group's best level, 60, which costs the group
             // both the pay and the corpse. A record equal to the best does not, as the next row
             // shows.
             t.ivan->level = 60;
             t.wolf->top_attacker_level = 80;
         },
         "", "", -1},
        // G = 66, 40 x 60 / 66 = 36; the lowest earning level 54.
        {"a record at the group's best still pays",
         [](KillExperienceTest& t) {
             // The wolf rises along with Ivan to keep the difference at 0, so the kill is still
             // worth 32 and drawn at 40.
             t.ivan->level = t.wolf->level = 60;
             t.wolf->top_attacker_level = 60;
         },
         "Ты получаешь 36 очков опыта.\r\n", "Ты слишком слаба для этой гpуппы.\r\n", 49},
        {"a contagious victim pays nothing",
         [](KillExperienceTest& t) {
             t.wolf->affected.push(make_affect(gsn_necro_contagion, AFFECT_FROM_SPELL, 10, 10, APPLY_NONE, 0));
         },
         "", "", 40},
        {"a pet pays nothing", [](KillExperienceTest& t) { t.wolf->act |= ACT_PET; }, "", "", 40},
        {"a prototype marked worthless pays nothing",
         [](KillExperienceTest& t) { t.wolf->prototype->no_experience = true; }, "", "", 40},
        {"an undead servant pays nothing", [](KillExperienceTest& t) { t.wolf->undead = &t.undead; }, "",
         "", 40},
        {"nor does a kill in a game's clone", [](KillExperienceTest& t) { t.w.city->flags |= AREA_NO_RESET; }, "",
         "", 40},
        {"no experience in a tournament",
         [](KillExperienceTest& t) { enlist_in_war({t.ivan}, 0); },
         "Во время турнира опыт не даётся.\r\n", "Ты слишком слаба для этой гpуппы.\r\n", 40},
        {"the credited killer away earns for his own blow",
         [](KillExperienceTest& t) { t.ivan->put_in_room(t.w.market, false); }, "Ты получаешь 33 очка опыта.\r\n",
         "Ты слишком слаба для этой гpуппы.\r\n", 40, &KillExperienceTest::ivan},
        {"away, he still sets the levels but earns nothing for another's blow",
         [](KillExperienceTest& t) { t.ivan->put_in_room(t.w.market, false); }, "",
         "Ты слишком слаба для этой гpуппы.\r\n", 40},
        // A share of 33 gets a bonus drawn in 20..33.
        {"the SUPERHERO bonus", [](KillExperienceTest&) { bonus_exp_countdown = 3; },
         "Ты получаешь 33 очка опыта.\r\nБонус от SUPERHERO 33 очка.\r\n", "Ты слишком слаба для этой гpуппы.\r\n",
         40},
        // At 5 levels below the kill is worth 6, drawn at 7: 7 x 50 / 60 = 5.
        {"the SUPERHERO bonus doubles a small share",
         [](KillExperienceTest& t) {
             // The share is only 5, yet the bonus is 10: for a small share it is twice the share,
             // where a share of 33 draws one no greater than itself.
             bonus_exp_countdown = 3;
             t.wolf->level = 45;
         },
         "Ты получаешь 5 очков опыта.\r\nБонус от SUPERHERO 10 очков.\r\n", "Ты слишком слаба для этой гpуппы.\r\n",
         40},
        // The lowest draws: 24 x 50 / 60 = 20, the reward in 5..10.
        {"the divine reward", [](KillExperienceTest&) { random_set_override(1); },
         "Ты получаешь 20 очков опыта.\r\nНаграда от Богов 5 очков.\r\n", "Ты слишком слаба для этой гpуппы.\r\n",
         40},
        {"outside the group nothing is shared",
         [](KillExperienceTest& t) { group_forget(t.maria); }, "Ты получаешь 40 очков опыта.\r\n", "", 45},
        // G = 60 + 10 / 2 = 65: 24 x 50 / 65 = 18.
        {"a mobile in the group: no reward, a higher group level",
         [](KillExperienceTest& t) {
             // The lowest draw is the one that brought the divine reward above, so its absence
             // here is due to the pet in the group.
             random_set_override(1);
             CHAR_DATA* pet = t.w.add_mobile(t.w.wolf_proto, t.w.square);
             pet->level = 10;
             pet->master = t.ivan;
             pet->affected_by |= AFF_CHARM;
             group_add_member(t.ivan, pet);
         },
         "Ты получаешь 18 очков опыта.\r\n", "Ты слишком слаба для этой гpуппы.\r\n", 40},
    };
    for (const GroupKillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Memberships are dropped before Maria is added again, since a row may have taken her out
        // of the group.
        group_forget(ivan);
        group_forget(maria);
        group_add_member(ivan, maria);
        // Brings Ivan back from the market, where the rows about an absent killer send him.
        ivan->put_in_room(w.square, false);
        ivan->level = 50;
        maria->level = 40;
        maria->sex = SEX_FEMALE;
        wolf->level = 50;
        // -1 stands for no attacker on record, so the level check cannot withhold the pay.
        wolf->top_attacker_level = -1;
        wolf->act &= ~ACT_PET;
        wolf->prototype->no_experience = false;
        wolf->affected.clear();
        wolf->undead = nullptr;
        w.city->flags &= ~AREA_NO_RESET;
        end_wars();
        bonus_exp_countdown = 0;
        // Must come before the setup, because some rows force the lowest draws instead.
        random_set_override(1000);
        c.setup(*this);
        // Starts true so that the check below proves the call writes the flag even when no quest
        // asks for a body part.
        bool force = true;
        // Unless the row names a killer, a new horse strikes the blow while Ivan is still the one
        // credited. That split is what tells the two rows with Ivan away apart.
        CHAR_DATA* killer = c.killer ? this->*c.killer : w.add_mobile(w.horse_proto, w.square);

        EXPECT_EQ(c.loot_level, share_kill_experience(killer, ivan, wolf, &force));
        EXPECT_FALSE(force);
        // Taking the text also empties it, so the next row compares only its own lines.
        EXPECT_EQ(c.ivan_reads, cap.take(ivan));
        EXPECT_EQ(c.maria_reads, cap.take(maria));
    }
}

// -2 means that no loot level was set, which the caller can tell from -1 for no corpse and from 0,
// a genuine level.
TEST_F(KillExperienceTest, OnlyAMobileKilledForAPlayerSetsTheLootLevel)
{
    bool force = true;
    EXPECT_EQ(-2, share_kill_experience(ivan, ivan, maria, &force)) << "a player victim";
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    EXPECT_EQ(-2, share_kill_experience(horse, horse, wolf, &force)) << "a mobile credited killer";
    // Neither refused call says anything to Ivan, even the one that credits him.
    EXPECT_EQ("", cap.take(ivan));

    // Alone, the lowest earning level is the killer's own, less 5, never
    // below 0, whatever the kill pays.
    wolf->exp = -999999999;
    ivan->level = 12;
    EXPECT_EQ(7, share_kill_experience(ivan, ivan, wolf, &force));
    ivan->level = 3;
    EXPECT_EQ(0, share_kill_experience(ivan, ivan, wolf, &force));
}

// A quest any player's kill of a mobile completes.
class ExperienceKillQuest : public QUEST_DATA {
public:
    bool save(FILE*) const override { return true; }
    bool read(FILE*) override { return true; }
    void describe(String&) const override {}
    void offer(CHAR_DATA*, CHAR_DATA*, int) override {}
    void stat(CHAR_DATA*) const override {}
    // Receives the one who struck the blow as killer; a true result is what sets the force flag in
    // share_kill_experience.
    bool on_kill(CHAR_DATA*, CHAR_DATA* killer, CHAR_DATA* victim) override
    {
        return killer->is_pc() && victim->is_npc();
    }
};

TEST_F(KillExperienceTest, AQuestCompletedByTheKillForcesABodyPart)
{
    // The quest is Maria's while Ivan does the killing, so the kill must be announced beyond the
    // killer's own quests.
    maria->pcdata->quests.push_back(NEW_RECORD ExperienceKillQuest);
    bool force = false;
    share_kill_experience(ivan, ivan, wolf, &force);
    EXPECT_TRUE(force);
    // The quests hear of the blow's author, not of the one credited.
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    share_kill_experience(horse, ivan, wolf, &force);
    // The flag was still true from the first call, so false shows that it is written anew each
    // time.
    EXPECT_FALSE(force);
}

} // namespace
