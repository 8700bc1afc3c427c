// The steal command: its refusals, the chance, a thief caught, and coins
// and objects taken.
#include "act_obj.h"
#include "fight.h"
#include "handlers.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "stats.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pins the random source for the life of one object and puts the earlier override back in the
// destructor, so a test that leaves early on a failed ASSERT cannot pass its fixed roll on to the
// next one. Copying is deleted because a copy would restore the saved value a second time, at a
// moment of its own.
class StealRolls {
public:
    // The old override is read in the initializer list, before the body replaces it; the other
    // order would save the new roll.
    explicit StealRolls(int roll) : saved_(random_override()) { random_set_override(roll); }
    ~StealRolls() { random_set_override(saved_); }
    StealRolls(const StealRolls&) = delete;
    StealRolls& operator=(const StealRolls&) = delete;

private:
    int saved_;
};

// Both may attack each other outside the arena.
void steal_test_player_killers(CHAR_DATA* a, CHAR_DATA* b)
{
    // Both characters must be players, since pcdata is used without a check.
    a->pcdata->pk_status = 1;
    b->pcdata->pk_status = 1;
}

bool steal_holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Ivan, a thief of level 20 with the skill at 80, and a sleeping wolf
// with 50 gold, 300 silver and a sword.
class StealTest : public ::testing::Test {
public:
    // Only Ivan and Maria get a capture, so what the wolf is told is not recorded. The bag
    // prototype is made takeable here too, because the container row of the chance test steals a
    // bag.
    StealTest()
    {
        ivan = w.ivan;
        ivan->level = 20;
        ivan->act |= ACT_THIEF;
        ivan->pcdata->learned[gsn_steal] = 80;
        wolf = w.add_mobile(w.wolf_proto, w.square);
        wolf->gold = 50;
        wolf->silver = 300;
        wolf->position = POS_SLEEPING;
        sword_proto = w.add_obj_proto(w.city, 3080, ITEM_WEAPON, "клинок blade", "клин|ок|ка|ку|ок|ком|ке");
        sword_proto->wear_flags = ITEM_TAKE;
        w.bag_proto->wear_flags |= ITEM_TAKE;
        sword = w.give_object(sword_proto, wolf);
        cap.attach(ivan);
        cap.attach(w.maria);
    }

    // Runs the command as Ivan and returns what he was told. The command takes a writable buffer,
    // so the literal is copied first. Maria's output stays in the capture until a test takes it.
    std::string steal(const char* argument)
    {
        std::string line = argument;
        do_steal(ivan, line.data());
        return cap.take(ivan);
    }

    // Members are destroyed in reverse order, so the captures go before the world whose characters
    // they are attached to.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* wolf = nullptr;
    OBJ_INDEX_DATA* sword_proto = nullptr;
    OBJ_DATA* sword = nullptr;
};

TEST_F(StealTest, RefusalsComeInOrder)
{
    EXPECT_TRUE(steal_holds(steal("клинок"), "Украсть что, у кого?"));
    EXPECT_TRUE(steal_holds(steal("клинок Ivan"), "Это бессмысленно."));
    EXPECT_TRUE(steal_holds(steal("кольцо волчица"), "Ты не находишь это."));
    // From here on each obstacle is set for one call and then removed, so the next call gets past
    // it and meets its own refusal.
    w.square->room_flags |= 0x100000;
    EXPECT_TRUE(steal_holds(steal("клинок волчица"), "Воровство в этой комнате запрещено."));
    w.square->room_flags &= ~int64_t(0x100000);
    wolf->position = POS_FIGHTING;
    EXPECT_TRUE(steal_holds(steal("клинок волчица"), "Обкрадывание дерущихся не разрешается."));
    wolf->position = POS_SLEEPING;
    wolf->trust = 102;
    wolf->level = 102;
    EXPECT_TRUE(steal_holds(steal("клинок волчица"), "Воруй у кого-нибудь своего размера."));
    wolf->trust = 0;
    wolf->level = w.wolf_proto->level;
    EXPECT_EQ(sword->carried_by, wolf);

    // Comes last because it changes Ivan himself: he loses both the skill and the thief flag, and
    // neither is given back.
    ivan->pcdata->learned[gsn_steal] = 0;
    ivan->act &= ~ACT_THIEF;
    EXPECT_TRUE(steal_holds(steal("клинок волчица"), "Украсть? А как это делать?"));
}

TEST_F(StealTest, TheChanceFollowsSightSpeedAndSleep)
{
    // With a roll of 50: success when the chance is 50 or more.
    const struct {
        const char* name;
        int skill;
        int position;
        int thief_dex;
        int victim_dex;
        int64_t victim_affects;
        bool container;
        bool stolen;
    } cases[] = {
        {"asleep: the full skill", 80, POS_SLEEPING, 15, 15, 0, false, true},
        {"asleep, a container halves it", 80, POS_SLEEPING, 15, 15, 0, true, false},
        {"awake, seen: a quarter", 80, POS_STANDING, 15, 15, 0, false, false},
        {"awake, quicker by 3: +30", 80, POS_STANDING, 18, 15, 0, false, true},
        {"awake, a slow victim: +30", 80, POS_STANDING, 15, 15, int64_t(AFF_SLOW), false, true},
        {"awake, a blind victim: a half", 100, POS_STANDING, 15, 15, int64_t(AFF_BLIND), false, true},
        {"asleep, clamped to 95", 100, POS_SLEEPING, 15, 15, 0, false, true},
    };
    // Traced by row: 80 passes; 80 / 2 = 40 fails; 80 / 4 = 20 fails; 20 + 30 = 50 just passes,
    // for the quicker thief and for the slow victim alike; 100 / 2 = 50 just passes; 95 passes.
    StealRolls rolls(50);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a new target, because a stolen one leaves the wolf. The fixture's sword
        // answers to the same keyword, so a sword row that expects success holds only if the newly
        // given one is picked.
        OBJ_DATA* target = w.give_object(c.container ? w.bag_proto : sword_proto, wolf);
        ivan->pcdata->learned[gsn_steal] = c.skill;
        ivan->perm_stat[STAT_DEX] = c.thief_dex;
        wolf->perm_stat[STAT_DEX] = c.victim_dex;
        wolf->position = c.position;
        // Assigned whole, not added, so the slow or blind affect of one row does not reach the
        // next.
        wolf->affected_by = c.victim_affects;
        wolf->fighting = nullptr;
        ivan->wait = 0;
        const std::string seen = steal(c.container ? "сумка волчица" : "клинок волчица");
        EXPECT_EQ(target->carried_by == ivan, c.stolen) << seen;
        // Destroys the target whoever holds it now, so it cannot be found again in a later row.
        if (target->valid)
            destroy_object(target);
        // A failed attempt can start a fight; ending it on both sides and healing the wolf gives
        // the next row the same start.
        cease_fighting(wolf);
        cease_fighting(ivan);
        wolf->hit = wolf->max_hit;
    }
}

TEST_F(StealTest, ProtectedVictimsAlwaysCatchTheThief)
{
    // With a roll of 1, skill 80 and a sleeping victim the theft would succeed, so the failure can
    // come only from the immunity bit set below.
    StealRolls rolls(1);
    wolf->imm_flags |= 0x4000000;
    const std::string seen = steal("клинок волчица");
    EXPECT_TRUE(steal_holds(seen, "Увы.")) << seen;
    EXPECT_EQ(sword->carried_by, wolf);
    // The sword is marked although it did not change hands.
    EXPECT_TRUE(sword->extra_flags & ITEM_BLOOD_SMELL);
    EXPECT_NE(wolf->position, POS_SLEEPING) << "the victim wakes";
    EXPECT_TRUE(steal_holds(cap.take(w.maria), "Иван пытается обокрасть волчицу."));
}

TEST_F(StealTest, ACaughtThiefIsYelledAtWhateverTheVictimHears)
{
    // The chance is clamped to 95, so a roll of 100 fails whatever the skill.
    StealRolls rolls(100);
    steal_test_player_killers(ivan, w.maria);
    w.maria->gold = 10;
    w.maria->comm |= COMM_QUIET | COMM_DEAF;
    const std::string seen = steal("-gold Maria");
    EXPECT_TRUE(steal_holds(seen, "Увы.")) << seen;
    EXPECT_TRUE(steal_holds(cap.take(w.maria), "Иван пытается обокрасть тебя!"));
    // The yell got through to a quiet and deaf victim, and both settings must still be on
    // afterwards.
    EXPECT_EQ(w.maria->comm & (COMM_QUIET | COMM_DEAF), COMM_QUIET | COMM_DEAF);
    EXPECT_EQ(w.maria->gold, 10);
    EXPECT_EQ(ivan->gold, 0);
}

TEST_F(StealTest, CoinsFromAMobileAndFromAPlayer)
{
    StealRolls rolls(1);
    // From a mobile: at most 1 x 20 gold and 1 x 20 silver at the least roll.
    std::string seen = steal("-gold волчица");
    // The level is 20, so the roll of 1 gives 1 x 20 of each coin: 50 - 20 = 30 gold and 300 - 20
    // = 280 silver. The argument names gold, yet silver is taken as well.
    EXPECT_TRUE(steal_holds(seen, "Ура! Тебе удалось украсть 20 золотых и 20 серебряных монет.")) << seen;
    EXPECT_EQ(wolf->gold, 30);
    EXPECT_EQ(wolf->silver, 280);

    // From a player: 1..L x his coins / 110; one roll of 1 takes nothing.
    steal_test_player_killers(ivan, w.maria);
    w.maria->gold = 100;
    w.maria->silver = 50;
    w.maria->position = POS_SLEEPING;
    // In whole numbers 1 x 100 / 110 and 1 x 50 / 110 are both 0, so the attempt passes the chance
    // but brings nothing.
    seen = steal("-деньги Maria");
    EXPECT_TRUE(steal_holds(seen, "Тебе не досталось ни одной монеты.")) << seen;
    EXPECT_EQ(w.maria->gold, 100);

    enlist_in_war({ivan, w.maria}, 0, w.city);
    seen = steal("-деньги Maria");
    EXPECT_TRUE(steal_holds(seen, "Правилами турнира запрещено воровать.")) << seen;
    end_wars();
}

TEST_F(StealTest, AThiefAboveTheCapNeverTakesMoreThanCarried)
{
    // At level 10,000 almost every roll of 1..L passes 110: the share of a
    // player's coins would be more than he has.
    random_seed(94, 94);
    // Seeded rolls are used because one pinned value cannot do here: it would have to be 95 or
    // less to pass the chance, yet 110 or more to claim the whole purse.
    steal_test_player_killers(ivan, w.maria);
    // A share roll of 5,500 would give 5,500 x 100 / 110 = 5,000 coins out of a purse of 100 if
    // nothing limited it.
    ivan->level = 10000;
    int emptied = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        ivan->gold = 0;
        ivan->wait = 0;
        w.maria->gold = 100;
        w.maria->silver = 0;
        w.maria->position = POS_SLEEPING;
        steal("-gold Maria");
        EXPECT_GE(w.maria->gold, 0);
        // Holds for a theft and for a failure alike: coins move between the two purses and are
        // neither made nor lost.
        EXPECT_EQ(ivan->gold + w.maria->gold, 100);
        emptied += w.maria->gold == 0;
        if (w.maria->fighting) {
            cease_fighting(w.maria);
            cease_fighting(ivan);
        }
    }
    // Without one emptied purse the checks above would also pass if all twenty attempts had
    // failed.
    EXPECT_GT(emptied, 0);
}

TEST_F(StealTest, ObjectsThatCannotBeStolen)
{
    // The least roll passes the chance, so the outcomes below depend on the flags of the sword
    // alone.
    StealRolls rolls(1);
    sword->extra_flags |= ITEM_NOSTEAL;
    std::string seen = steal("клинок волчица");
    EXPECT_TRUE(steal_holds(seen, "Ты не смог украсть это.")) << seen;
    EXPECT_EQ(sword->carried_by, wolf);

    sword->extra_flags &= ~ITEM_NOSTEAL;
    sword->extra_flags |= ITEM_INVENTORY;
    seen = steal("клинок волчица");
    EXPECT_TRUE(steal_holds(seen, "Ты стащил один из них!")) << seen;
    EXPECT_EQ(sword->carried_by, wolf) << "a shop's stock gives a copy";
    // Has to stop the test when nothing was received, as the next line reads the object.
    ASSERT_TRUE(ivan->carrying);
    EXPECT_EQ(ivan->carrying->prototype, sword_proto);

    sword->extra_flags &= ~ITEM_INVENTORY;
    seen = steal("клинок волчица");
    EXPECT_TRUE(steal_holds(seen, "У тебя получилось!")) << seen;
    // Ivan already holds the copy with the same prototype, so the check is on this very object and
    // not on its kind.
    EXPECT_EQ(sword->carried_by, ivan);
}

} // namespace
