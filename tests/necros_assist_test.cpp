// Undead servants in their masters' fights: the special-attack checks (on
// their own and as an ordinary mobile's choice of skill), joining a fight
// by rank, and bringing back a weapon knocked from the master's hands.
#include "necros.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "affects.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_commands.h"
#include "fight_rules.h"
#include "group.h"
#include "magic.h"
#include "mem.h"
#include "movement.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "wear.h"
#include "wizard.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

#include <gtest/gtest.h>

namespace {

// A she-wolf (size 2, not sentient) fights Ivan in the square. Ivan is of
// size 2, has a humanoid body that is not two-legged, stands at 100 of 100
// hit points. Every roll gives 1.
class AttackChecksTest : public ::testing::Test {
public:
    AttackChecksTest() : saved_override_(random_override())
    {
        // The override is global, so the previous value is kept and the destructor puts it back
        // for the tests that follow.
        random_set_override(1);
        attacker = w.add_mobile(w.wolf_proto, w.square);
        // The size limits of bash and trip bind only a sentient attacker. The rows that test those
        // limits set the flag again through sentient_of_size_two.
        attacker->form_flags &= ~FORM_SENTIENT;
        attacker->size = 2;
        // Starts with no offence flags, so that a mobile's choice of skill depends only on the one
        // flag a test gives it.
        attacker->off_flags = 0;
        victim = w.ivan;
        victim->size = 2;
        victim->form_flags &= ~FORM_BIPED;
        // Supplies the eyes, legs and feet that the dirt and trip rows take away one at a time.
        victim->parts = PARTS_HUMANOID;
        victim->position = POS_STANDING;
        victim->max_hit = victim->hit = 100;
        // Both sides are set by hand, with no blows struck. Disarm and the backstab of a rider
        // depend on whom the attacker is fighting.
        attacker->fighting = victim;
        victim->fighting = attacker;
        cap.attach(victim);
    }
    ~AttackChecksTest() override { random_set_override(saved_override_); }

    // Every call makes a new prototype with the next number, so one test can dress the victim in
    // several different objects. The extra flags and weapon flags are set after the object is on,
    // so a flag such as ITEM_NOREMOVE plays no part in putting it on.
    OBJ_DATA* wear(int wear_loc, int item_type = ITEM_WEAPON, int64_t extra = 0, int weapon_flags = 0)
    {
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, next_vnum_++, item_type, "клинок blade", "клин||а|у||ом|е");
        OBJ_DATA* obj = w.give_object(proto, victim);
        equip_char(obj, wear_loc);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(worn_object(victim, wear_loc), obj);
        obj->extra_flags |= extra;
        obj->value[4] = weapon_flags;
        return obj;
    }
    // A horse of the size under Ivan.
    CHAR_DATA* mount(int size)
    {
        CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
        horse->size = size;
        // Legs alone are enough for the mount to be tripped, which the rider rows rely on.
        horse->parts = PART_LEGS;
        // Only the rider's side of the link is set.
        victim->mount = horse;
        return horse;
    }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* attacker = nullptr;
    CHAR_DATA* victim = nullptr;

private:
    int saved_override_;
    int next_vnum_ = 3030;
};

enum class AttackCheck { BACKSTAB, BASH, DWARFS, DIRT, TRIP, DISARM };

struct AttackCheckCase {
    const char* name;
    AttackCheck check;
    // Receives the fixture as well as the two fighters, so that a row can call wear and mount or
    // reach the world.
    std::function<void(AttackChecksTest&, CHAR_DATA* attacker, CHAR_DATA* victim)> setup;
    // "yes" / "no" for the checks that answer so, the hand word or "none".
    const char* expected;
};
void PrintTo(const AttackCheckCase& c, std::ostream* os) { *os << c.name; }

// Brings checks with different results to one string, so that a single table can hold them all.
// Five answer true or false; disarm returns the word for a hand, or null when there is nothing to
// take, shown as "none".
std::string run_attack_check(AttackCheck check, CHAR_DATA* a, CHAR_DATA* v)
{
    auto yes_no = [](bool b) { return std::string(b ? "yes" : "no"); };
    switch (check) {
    case AttackCheck::BACKSTAB: return yes_no(can_backstab(a, v));
    case AttackCheck::BASH: return yes_no(can_bash(a, v));
    case AttackCheck::DWARFS: return yes_no(dwarfs_victim(a, v));
    case AttackCheck::DIRT: return yes_no(can_dirt_kick(a, v));
    case AttackCheck::TRIP: return yes_no(can_trip(a, v));
    case AttackCheck::DISARM: {
        const char* slot = disarm_target_slot(a, v);
        return slot ? slot : "none";
    }
    }
    return "?";
}

void plain_setup(AttackChecksTest&, CHAR_DATA*, CHAR_DATA*) {}

void sentient_of_size_two(CHAR_DATA* a)
{
    a->form_flags |= FORM_SENTIENT;
    a->size = 2;
}

void in_sector(CHAR_DATA* v, int sector)
{
    // The sector belongs to the room, so the ground changes for the attacker as well.
    v->in_room->sector = sector;
}

void blind(CHAR_DATA* v)
{
    // A blind victim cannot see the attacker, which gives the "unseen" rows of the backstab; it
    // also leaves no eyes to throw dirt into.
    v->affected_by |= int64_t(AFF_BLIND);
}

void flying(CHAR_DATA* ch)
{
    ch->affected_by |= int64_t(AFF_FLYING);
}

// Most rows stand next to one that differs by a single condition, so a failure points to the rule
// that changed. The victim has 100 hit points at most, so its hit value reads as a percentage: a
// seen backstab works at 75 and fails at 74, an unseen one works at 20 and fails at 19.
const AttackCheckCase attack_check_cases[] = {
    // Backstab: an awake, hurt victim watches its back.
    {"BackstabsAnUnhurtVictim", AttackCheck::BACKSTAB, plain_setup, "yes"},
    {"BackstabsAtThreeQuartersSeen", AttackCheck::BACKSTAB,
     [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { v->hit = 75; }, "yes"},
    {"NoBackstabBelowThreeQuartersSeen", AttackCheck::BACKSTAB,
     [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { v->hit = 74; }, "no"},
    {"BackstabsBelowThreeQuartersUnseen", AttackCheck::BACKSTAB,
     [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) {
         v->hit = 74;
         blind(v);
     },
     "yes"},
    {"BackstabsAtAFifthUnseen", AttackCheck::BACKSTAB,
     [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) {
         v->hit = 20;
         blind(v);
     },
     "yes"},
    {"NoBackstabBelowAFifthUnseen", AttackCheck::BACKSTAB,
     [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) {
         v->hit = 19;
         blind(v);
     },
     "no"},
    {"BackstabsASleeperNearDeath", AttackCheck::BACKSTAB,
     [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) {
         // 10 is below both limits, so only the sleep can explain the success.
         v->hit = 10;
         v->position = POS_SLEEPING;
     },
     "yes"},
    {"NoBackstabOfARiderInAFight", AttackCheck::BACKSTAB,
     [](AttackChecksTest& t, CHAR_DATA*, CHAR_DATA*) { t.mount(2); }, "no"},
    {"BackstabsARiderOutOfAFight", AttackCheck::BACKSTAB,
     [](AttackChecksTest& t, CHAR_DATA* a, CHAR_DATA*) {
         t.mount(2);
         // Only the attacker's side of the fight is ended; the victim still fights it, and the
         // backstab is allowed all the same.
         a->fighting = nullptr;
     },
     "yes"},

    // Bash: footing, and what a sentient attacker can throw.
    {"Bashes", AttackCheck::BASH, plain_setup, "yes"},
    {"NoBashInShallowWater", AttackCheck::BASH,
     [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { in_sector(v, SECT_WATER_SWIM); }, "no"},
    {"NoBashInTheAir", AttackCheck::BASH, [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { in_sector(v, SECT_AIR); },
     "no"},
    {"BashesOnTheMountains", AttackCheck::BASH,
     [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { in_sector(v, SECT_MOUNTAIN); }, "yes"},
    {"BashesInTheDesert", AttackCheck::BASH,
     [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { in_sector(v, SECT_DESERT); }, "yes"},
    {"SentientNoBashOfOneSizeLarger", AttackCheck::BASH,
     [](AttackChecksTest&, CHAR_DATA* a, CHAR_DATA* v) {
         sentient_of_size_two(a);
         v->size = 3;
     },
     "no"},
    {"SentientBashesABipedOneSizeLarger", AttackCheck::BASH,
     [](AttackChecksTest&, CHAR_DATA* a, CHAR_DATA* v) {
         // Size 3 against 2 is refused in the row above. Two-legged victims earn one size of
         // tolerance, and the next row shows that it does not stretch to two.
         sentient_of_size_two(a);
         v->size = 3;
         v->form_flags |= FORM_BIPED;
     },
     "yes"},
    {"SentientNoBashOfABipedTwoSizesLarger", AttackCheck::BASH,
     [](AttackChecksTest&, CHAR_DATA* a, CHAR_DATA* v) {
         sentient_of_size_two(a);
         v->size = 4;
         v->form_flags |= FORM_BIPED;
     },
     "no"},
    {"ABeastBashesAnySize", AttackCheck::BASH, [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { v->size = 5; },
     "yes"},
    {"SentientNoBashOfARiderOnAHugeMount", AttackCheck::BASH,
     [](AttackChecksTest& t, CHAR_DATA* a, CHAR_DATA*) {
         sentient_of_size_two(a);
         // The rider is no larger than the attacker, so it is the size of the mount that forbids
         // the bash.
         t.mount(4);
     },
     "no"},

    // Crush: two sizes larger, no flyer, no servant of a master.
    {"DwarfsTwoSizesSmaller", AttackCheck::DWARFS, [](AttackChecksTest&, CHAR_DATA* a, CHAR_DATA*) { a->size = 4; },
     "yes"},
    {"NoDwarfingOneSizeSmaller", AttackCheck::DWARFS,
     [](AttackChecksTest&, CHAR_DATA* a, CHAR_DATA* v) {
         a->size = 4;
         // 4 against 3 leaves a difference of one, and the crush needs two.
         v->size = 3;
     },
     "no"},
    {"NoDwarfingAFlyer", AttackCheck::DWARFS,
     [](AttackChecksTest&, CHAR_DATA* a, CHAR_DATA* v) {
         a->size = 4;
         flying(v);
     },
     "no"},
    {"NoDwarfingARiderOnALargeMount", AttackCheck::DWARFS,
     [](AttackChecksTest& t, CHAR_DATA* a, CHAR_DATA*) {
         a->size = 4;
         // The rider alone would be two sizes smaller; the mount of size 3 brings the difference
         // down to one.
         t.mount(3);
     },
     "no"},
    {"DwarfsAFlyingRiderThroughItsWalkingMount", AttackCheck::DWARFS,
     [](AttackChecksTest& t, CHAR_DATA* a, CHAR_DATA* v) {
         a->size = 4;
         t.mount(2);
         // For a rider it is the mount's flight that counts, so the rider's own changes nothing.
         flying(v);
     },
     "yes"},
    {"NoDwarfingByAMobileWithAMaster", AttackCheck::DWARFS,
     [](AttackChecksTest& t, CHAR_DATA* a, CHAR_DATA*) {
         a->size = 4;
         a->master = t.w.maria;
     },
     "no"},

    // Dirt: eyes to fill, ground to kick.
    {"KicksDirt", AttackCheck::DIRT, plain_setup, "yes"},
    {"NoDirtAtARider", AttackCheck::DIRT, [](AttackChecksTest& t, CHAR_DATA*, CHAR_DATA*) { t.mount(2); }, "no"},
    {"NoDirtAtTheBlind", AttackCheck::DIRT, [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { blind(v); }, "no"},
    {"NoDirtAtTheEyeless", AttackCheck::DIRT,
     [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { v->parts &= ~PART_EYE; }, "no"},
    {"NoDirtInDeepWater", AttackCheck::DIRT,
     [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { in_sector(v, SECT_WATER_NOSWIM); }, "no"},
    {"NoDirtInTheAir", AttackCheck::DIRT, [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { in_sector(v, SECT_AIR); },
     "no"},
    {"KicksDirtInTheDesert", AttackCheck::DIRT,
     [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { in_sector(v, SECT_DESERT); }, "yes"},

    // Trip: the mount is what stands on the ground.
    {"Trips", AttackCheck::TRIP, plain_setup, "yes"},
    {"NoTripOfAFlyer", AttackCheck::TRIP, [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { flying(v); }, "no"},
    {"NoTripOfARiderOnAFlyingMount", AttackCheck::TRIP,
     [](AttackChecksTest& t, CHAR_DATA*, CHAR_DATA*) { flying(t.mount(2)); }, "no"},
    {"NoTripUnderWater", AttackCheck::TRIP,
     [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { in_sector(v, SECT_UNDERWATER); }, "no"},
    {"NoTripInAShell", AttackCheck::TRIP, [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { v->comm |= COMM_SHELL; },
     "no"},
    {"TripsARiderInAShellThroughItsMount", AttackCheck::TRIP,
     [](AttackChecksTest& t, CHAR_DATA*, CHAR_DATA* v) {
         t.mount(2);
         // The shell protects only someone on his own feet. Here the mount is the one tripped, so
         // the rider's shell does not help.
         v->comm |= COMM_SHELL;
     },
     "yes"},
    {"TripsOnFeetAlone", AttackCheck::TRIP,
     [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { v->parts &= ~PART_LEGS; }, "yes"},
    {"TripsOnLegsAlone", AttackCheck::TRIP,
     [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { v->parts &= ~PART_FEET; }, "yes"},
    {"NoTripWithoutLegsAndFeet", AttackCheck::TRIP,
     [](AttackChecksTest&, CHAR_DATA*, CHAR_DATA* v) { v->parts &= ~(PART_LEGS | PART_FEET); }, "no"},
    {"SentientNoTripOfOneSizeLarger", AttackCheck::TRIP,
     [](AttackChecksTest&, CHAR_DATA* a, CHAR_DATA* v) {
         sentient_of_size_two(a);
         v->size = 3;
     },
     "no"},
    {"SentientTripsABipedOneSizeLarger", AttackCheck::TRIP,
     [](AttackChecksTest&, CHAR_DATA* a, CHAR_DATA* v) {
         sentient_of_size_two(a);
         v->size = 3;
         v->form_flags |= FORM_BIPED;
     },
     "yes"},

    // Disarm: the first hand whose weapon can leave it.
    {"DisarmsTheMainWeapon", AttackCheck::DISARM,
     [](AttackChecksTest& t, CHAR_DATA*, CHAR_DATA*) { t.wear(WEAR_WIELD); }, "first"},
    {"NoDisarmOfAnotherThanTheOpponent", AttackCheck::DISARM,
     [](AttackChecksTest& t, CHAR_DATA* a, CHAR_DATA*) {
         t.wear(WEAR_WIELD);
         // The weapon could leave the hand, but the attacker is not fighting its owner, and that
         // alone refuses the disarm.
         a->fighting = nullptr;
     },
     "none"},
    {"NoDisarmOfTheUnarmed", AttackCheck::DISARM, plain_setup, "none"},
    {"DisarmsTheSecondWeaponOfAnEmptyMainHand", AttackCheck::DISARM,
     [](AttackChecksTest& t, CHAR_DATA*, CHAR_DATA*) { t.wear(WEAR_SECONDARY); }, "second"},
    {"DisarmsTheSecondWeaponWhenTheMainWillNotLeave", AttackCheck::DISARM,
     [](AttackChecksTest& t, CHAR_DATA*, CHAR_DATA*) {
         // The main weapon cannot be knocked away, so the check moves on to the second hand
         // instead of giving up.
         t.wear(WEAR_WIELD, ITEM_WEAPON, ITEM_NODISARM);
         t.wear(WEAR_SECONDARY);
     },
     "second"},
    {"NoDisarmOfANoremoveWeapon", AttackCheck::DISARM,
     [](AttackChecksTest& t, CHAR_DATA*, CHAR_DATA*) { t.wear(WEAR_WIELD, ITEM_WEAPON, ITEM_NOREMOVE); }, "none"},
    {"NoDisarmOfAShopSupply", AttackCheck::DISARM,
     [](AttackChecksTest& t, CHAR_DATA*, CHAR_DATA*) { t.wear(WEAR_WIELD, ITEM_WEAPON, ITEM_INVENTORY); }, "none"},
    {"NoDisarmOfAGrownHand", AttackCheck::DISARM,
     [](AttackChecksTest& t, CHAR_DATA*, CHAR_DATA*) { t.wear(WEAR_WIELD, ITEM_WEAPON, ITEM_VIS_DEATH); }, "none"},
    {"NoDisarmOfAVoiceWeapon", AttackCheck::DISARM,
     [](AttackChecksTest& t, CHAR_DATA*, CHAR_DATA*) { t.wear(WEAR_WIELD, ITEM_WEAPON, 0, WEAPON_VOICE); }, "none"},
    {"DisarmsATailWeapon", AttackCheck::DISARM,
     [](AttackChecksTest& t, CHAR_DATA*, CHAR_DATA*) { t.wear(WEAR_TAIL, ITEM_TAIL_WEAPON); }, "tail"},
    {"DisarmsAPlainWeaponOnTheTail", AttackCheck::DISARM,
     [](AttackChecksTest& t, CHAR_DATA*, CHAR_DATA*) {
         // The weapon in the second hand is a grown one and cannot leave, so the choice passes to
         // the tail, where an ordinary weapon counts as well as a tail weapon.
         t.wear(WEAR_SECONDARY, ITEM_WEAPON, ITEM_VIS_DEATH);
         t.wear(WEAR_TAIL, ITEM_WEAPON);
     },
     "tail"},
    {"NoDisarmOfATailThatIsNoWeapon", AttackCheck::DISARM,
     [](AttackChecksTest& t, CHAR_DATA*, CHAR_DATA*) { t.wear(WEAR_TAIL, ITEM_ARMOR); }, "none"},
    {"NoDisarmOfATailWeaponThatWillNotLeave", AttackCheck::DISARM,
     [](AttackChecksTest& t, CHAR_DATA*, CHAR_DATA*) { t.wear(WEAR_TAIL, ITEM_TAIL_WEAPON, ITEM_NODISARM); },
     "none"},
};

class AttackCheckTableTest : public AttackChecksTest, public ::testing::WithParamInterface<AttackCheckCase> {};

TEST_P(AttackCheckTableTest, AnswersForTheAttackerAndVictim)
{
    const AttackCheckCase& c = GetParam();
    c.setup(*this, attacker, victim);
    // A global that the checks may write to; cleared so that a value from an earlier test cannot
    // be mistaken for this one's.
    attack_outcome = 0;
    EXPECT_EQ(run_attack_check(c.check, attacker, victim), c.expected);
    // Only a disarm with nothing to take reports itself refused.
    const bool refused = c.check == AttackCheck::DISARM && std::string(c.expected) == "none";
    EXPECT_EQ(attack_outcome, refused ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Checks, AttackCheckTableTest, ::testing::ValuesIn(attack_check_cases),
                         [](const ::testing::TestParamInfo<AttackCheckCase>& info) { return info.param.name; });

// The same rows through an ordinary mobile's choice of its offensive skill,
// given only the offence flag of the attack (a disarming mobile lies on the
// ground). Its own backstab opening asks the command's refusals instead.
std::vector<AttackCheckCase> mobile_attack_check_cases()
{
    // Reuses the table above, so a new row for any attack but the backstab is tested in both ways
    // at once.
    std::vector<AttackCheckCase> rows;
    for (const AttackCheckCase& c : attack_check_cases)
        if (c.check != AttackCheck::BACKSTAB)
            rows.push_back(c);
    return rows;
}

class MobileAttackCheckTest : public AttackChecksTest, public ::testing::WithParamInterface<AttackCheckCase> {};

TEST_P(MobileAttackCheckTest, QualifiesTheMobilesSkill)
{
    const AttackCheckCase& c = GetParam();
    c.setup(*this, attacker, victim);
    int64_t flag = 0;
    int skill = 0;
    switch (c.check) {
    case AttackCheck::BASH: flag = OFF_BASH, skill = MOB_SKILL_BASH; break;
    case AttackCheck::DWARFS: flag = OFF_CRUSH, skill = MOB_SKILL_CRUSH; break;
    case AttackCheck::DIRT: flag = OFF_DIRT_KICK, skill = MOB_SKILL_DIRT_KICK; break;
    case AttackCheck::TRIP: flag = OFF_TRIP, skill = MOB_SKILL_TRIP; break;
    case AttackCheck::DISARM:
        flag = OFF_DISARM, skill = MOB_SKILL_DISARM;
        // Only a disarming mobile is put on the ground; the other attacks are chosen standing.
        attacker->comm |= COMM_CRUSHVICT;
        break;
    case AttackCheck::BACKSTAB: FAIL() << "not a mobile's skill choice";
    }
    attacker->off_flags = flag;
    const std::string expected = c.expected;
    // Both "yes" and a hand word such as "tail" mean that the attack is possible.
    const bool qualifies = expected != "no" && expected != "none";
    attack_outcome = 0;
    // The result is a set of bits, one per skill, so the comparison also proves that no other
    // skill was offered. If MOB_SKILL_TRIP were 3, a trip that is possible would have to give
    // exactly 8.
    EXPECT_EQ(mob_skill_candidates(attacker, victim), qualifies ? 1u << skill : 0u);
    // Differs from the direct call, where a disarm with nothing to take sets the outcome to 2.
    EXPECT_EQ(attack_outcome, 0) << "asking is no attack";
}

INSTANTIATE_TEST_SUITE_P(Checks, MobileAttackCheckTest, ::testing::ValuesIn(mobile_attack_check_cases()),
                         [](const ::testing::TestParamInfo<AttackCheckCase>& info) { return info.param.name; });

TEST_F(AttackChecksTest, AMobileAimsItsDisarmAtTheHandThatCanLoseItsWeapon)
{
    // The main weapon cannot leave the hand, so a disarm aimed there would take nothing. The
    // attack has to use the same choice of hand as the check that allowed it.
    OBJ_DATA* main = wear(WEAR_WIELD, ITEM_WEAPON, ITEM_NODISARM);
    OBJ_DATA* second = wear(WEAR_SECONDARY);
    attacker->off_flags = OFF_DISARM;
    attacker->level = 50;
    blind(victim);
    // This call chooses the skill and also carries it out, which is why the weapon is already gone
    // in the checks below.
    ASSERT_EQ(mob_offensive_skill(attacker, victim), MOB_SKILL_DISARM);
    EXPECT_EQ(worn_object(victim, WEAR_WIELD), main);
    EXPECT_NE(second->carried_by, victim) << "the second weapon was knocked away";
}

// ---------------------------------------------------------------------------
// Joining the master's fight

// In the market, in room order: wolf A (500 hit points) fights Ivan; wolf B
// (300), whom Ivan fights; wolf C (100), idle in B's group; then Ivan's
// servant and Ivan himself.
class UndeadAssistTest : public ::testing::Test {
public:
    UndeadAssistTest() : saved_override_(random_override())
    {
        random_set_override(1);
        master = w.ivan;
        // Far more than the blows begun in these tests can take from him.
        master->max_hit = master->hit = 30000;
        cap.attach(master);
        wolf_a = w.add_mobile(w.wolf_proto, w.market);
        wolf_b = w.add_mobile(w.wolf_proto, w.market);
        wolf_c = w.add_mobile(w.wolf_proto, w.market);
        // The three values differ, so the weakest enemy is always wolf C. It fights nobody and
        // counts as an enemy only through the group it shares with wolf B.
        wolf_a->max_hit = wolf_a->hit = 500;
        wolf_b->max_hit = wolf_b->hit = 300;
        wolf_c->max_hit = wolf_c->hit = 100;
        // Maria, away in the square, leads both as her pets.
        group_add_member(w.maria, wolf_b);
        group_add_member(w.maria, wolf_c);
    }
    ~UndeadAssistTest() override { random_set_override(saved_override_); }

    // The servant of the rank, the room ordered and the fights begun.
    CHAR_DATA* servant_of_rank(int rank)
    {
        CHAR_DATA* servant = make_undead_servant(w, master, rank, "слуга", w.square);
        // A newcomer goes to the front of the room's list, so the last one placed, wolf A, ends up
        // first. The wolves are already in the market and are placed again just for this order.
        for (CHAR_DATA* ch : {master, servant, wolf_c, wolf_b, wolf_a})
            char_to_room(ch, w.market);
        // Ivan takes wolf B as his opponent before wolf A attacks him. He keeps that opponent, so
        // "the master's opponent" and "the first enemy in the room" are two different wolves.
        begin_fighting(master, wolf_b);
        begin_fighting(wolf_a, master);
        return servant;
    }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* master = nullptr;
    CHAR_DATA* wolf_a = nullptr;
    CHAR_DATA* wolf_b = nullptr;
    CHAR_DATA* wolf_c = nullptr;

private:
    int saved_override_;
};

struct AssistRankCase {
    int rank;
    const char* expected;
};
void PrintTo(const AssistRankCase& c, std::ostream* os) { *os << "rank " << c.rank; }

class UndeadAssistRankTest : public UndeadAssistTest, public ::testing::WithParamInterface<AssistRankCase> {};

TEST_P(UndeadAssistRankTest, TheRankChoosesTheTarget)
{
    CHAR_DATA* servant = servant_of_rank(GetParam().rank);
    ASSERT_EQ(master->fighting, wolf_b);
    undead_assist(servant);
    const CHAR_DATA* attacked = servant->fighting;
    // Turns the pointer into a letter, so that a failure names the wolf that was attacked.
    const char* name = attacked == wolf_a ? "A" : attacked == wolf_b ? "B" : attacked == wolf_c ? "C" : "nobody";
    EXPECT_STREQ(name, GetParam().expected);
    // Joining the fight must leave no master recorded as giving an order.
    EXPECT_EQ(ordering_master, nullptr);
}

// 0 and 1: the master's opponent; 2 to 6: the first enemy in the room; 7
// and above: the weakest enemy.
INSTANTIATE_TEST_SUITE_P(Ranks, UndeadAssistRankTest,
                         ::testing::Values(AssistRankCase{0, "B"}, AssistRankCase{1, "B"}, AssistRankCase{2, "A"},
                                           AssistRankCase{6, "A"}, AssistRankCase{7, "C"}, AssistRankCase{9, "C"}),
                         [](const ::testing::TestParamInfo<AssistRankCase>& info) {
                             return "Rank" + std::to_string(info.param.rank);
                         });

TEST_F(UndeadAssistTest, ALowServantTakesWhoeverFightsItsMasterOnceTheOpponentIsGone)
{
    CHAR_DATA* servant = servant_of_rank(0);
    // With wolf B out of the room, the lowest rank turns to wolf A, which is fighting Ivan. Wolf C
    // is there too but fights nobody, so it is not taken.
    char_to_room(wolf_b, w.square);
    undead_assist(servant);
    EXPECT_EQ(servant->fighting, wolf_a);
}

struct AssistRefusalCase {
    const char* name;
    std::function<void(UndeadAssistTest&, CHAR_DATA* servant)> setup;
    bool joins;
};
void PrintTo(const AssistRefusalCase& c, std::ostream* os) { *os << c.name; }

class UndeadAssistRefusalTest : public UndeadAssistTest, public ::testing::WithParamInterface<AssistRefusalCase> {};

TEST_P(UndeadAssistRefusalTest, JoinsOnlyWhenNothingForbidsIt)
{
    const AssistRefusalCase& c = GetParam();
    CHAR_DATA* servant = servant_of_rank(0);
    // Runs after the fights have begun, so a row changes a situation in which the servant would
    // otherwise join.
    c.setup(*this, servant);
    undead_assist(servant);
    // A servant of rank 0 goes for its master's opponent, so joining means attacking wolf B and
    // nobody else.
    EXPECT_EQ(servant->fighting, c.joins ? wolf_b : nullptr);
}

// The first row shows that the untouched scene leads to an attack; each later row spoils one
// condition. When wolf B may not be attacked, the servant stays out altogether, although wolf A is
// still fighting Ivan.
const AssistRefusalCase assist_refusal_cases[] = {
    {"NothingForbidsIt", [](UndeadAssistTest&, CHAR_DATA*) {}, true},
    {"NoMaster", [](UndeadAssistTest&, CHAR_DATA* s) { s->master = nullptr; }, false},
    {"HeldByTheFearOfTurning", [](UndeadAssistTest&, CHAR_DATA* s) { s->affected_by |= int64_t(AFF_UNDEAD_FEAR); },
     false},
    {"Blind", [](UndeadAssistTest&, CHAR_DATA* s) { s->affected_by |= int64_t(AFF_BLIND); }, false},
    {"AssistModeOff", [](UndeadAssistTest&, CHAR_DATA* s) { s->undead->modes &= ~UNDEAD_ASSIST; }, false},
    {"Escaping", [](UndeadAssistTest&, CHAR_DATA* s) { s->undead->modes |= UNDEAD_ESCAPE; }, false},
    {"SafeRoom", [](UndeadAssistTest& t, CHAR_DATA*) { t.w.market->room_flags |= ROOM_SAFE; }, false},
    {"NewbiesRoom", [](UndeadAssistTest& t, CHAR_DATA*) { t.w.market->room_flags |= ROOM_NEWBIES_ONLY; }, false},
    {"Prison", [](UndeadAssistTest& t, CHAR_DATA*) { t.w.market->room_flags |= ROOM_PRISON; }, false},
    {"TheEnemyMayNotBeAttacked", [](UndeadAssistTest& t, CHAR_DATA*) { t.wolf_b->act |= ACT_TRAIN; }, false},
    {"TheFightIsInAnotherRoom", [](UndeadAssistTest& t, CHAR_DATA* s) { char_to_room(s, t.w.square); }, false},
};

INSTANTIATE_TEST_SUITE_P(Refusals, UndeadAssistRefusalTest, ::testing::ValuesIn(assist_refusal_cases),
                         [](const ::testing::TestParamInfo<AssistRefusalCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// A knocked weapon brought back

// Ivan's servant with the get mode stands beside him in the square; a blade
// lies on the floor.
class KnockedWeaponTest : public ::testing::Test {
public:
    KnockedWeaponTest()
    {
        master = w.ivan;
        cap.attach(master);
        servant = make_undead_servant(w, master, 2, "слуга", w.square);
        servant->undead->modes |= UNDEAD_GET;
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3030, ITEM_WEAPON, "клинок blade", "клин||а|у||ом|е");
        // Set on the prototype before the object is made from it, so that the blade can be picked
        // up and wielded.
        proto->wear_flags |= ITEM_TAKE | ITEM_WIELD;
        blade = w.add_object(proto, w.square);
    }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* master = nullptr;
    CHAR_DATA* servant = nullptr;
    OBJ_DATA* blade = nullptr;
};

struct KnockedWeaponCase {
    const char* name;
    std::function<void(KnockedWeaponTest&)> setup;
    bool returned;
};
void PrintTo(const KnockedWeaponCase& c, std::ostream* os) { *os << c.name; }

class KnockedWeaponCaseTest : public KnockedWeaponTest, public ::testing::WithParamInterface<KnockedWeaponCase> {};

TEST_P(KnockedWeaponCaseTest, AServantThatMayBringItBringsIt)
{
    GetParam().setup(*this);
    // Called directly with the blade already on the floor, so these rows test the servant's choice
    // without a disarm.
    return_knocked_weapon(master, blade);
    if (GetParam().returned) {
        EXPECT_EQ(blade->carried_by, master);
    } else {
        // Without a willing servant the blade is left exactly where it fell and nobody picks it
        // up.
        EXPECT_EQ(blade->in_room, w.square);
        EXPECT_EQ(blade->carried_by, nullptr);
    }
}

const KnockedWeaponCase knocked_weapon_cases[] = {
    {"AServantWithTheGetMode", [](KnockedWeaponTest&) {}, true},
    {"Resting", [](KnockedWeaponTest& t) { t.servant->position = POS_RESTING; }, true},
    {"WithoutTheGetMode", [](KnockedWeaponTest& t) { t.servant->undead->modes &= ~UNDEAD_GET; }, false},
    {"SeeingNothing", [](KnockedWeaponTest& t) { t.servant->affected_by |= int64_t(AFF_BLIND); }, false},
    {"StillBusy", [](KnockedWeaponTest& t) { t.servant->wait = 2; }, false},
    {"Asleep", [](KnockedWeaponTest& t) { t.servant->position = POS_SLEEPING; }, false},
    {"AnotherMastersServant",
     [](KnockedWeaponTest& t) {
         // The servant leaves Ivan's group before its master is changed, so no tie to Ivan is left
         // that could still make it his.
         group_forget(t.servant);
         t.servant->master = t.w.maria;
     },
     false},
    {"TheMasterIsElsewhere", [](KnockedWeaponTest& t) { char_to_room(t.master, t.w.market); }, false},
    {"TheFirstServantThatMay",
     [](KnockedWeaponTest& t) {
         t.servant->undead->modes &= ~UNDEAD_GET;
         CHAR_DATA* second = make_undead_servant(t.w, t.master, 3, "второй", t.w.market);
         second->undead->modes |= UNDEAD_GET;
         // The one that may not comes first in the room.
         char_to_room(second, t.w.square);
         // Placed last, so it stands first in the room. The search has to pass over this servant,
         // which lacks the get mode, and go on to the second one.
         char_to_room(t.servant, t.w.square);
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Servants, KnockedWeaponCaseTest, ::testing::ValuesIn(knocked_weapon_cases),
                         [](const ::testing::TestParamInfo<KnockedWeaponCase>& info) { return info.param.name; });

TEST_F(KnockedWeaponTest, AWeaponNotOnTheFloorStaysWhereItIs)
{
    // Made from the same prototype as the blade but carried by Maria, so it lies in no room from
    // which a servant could fetch it.
    OBJ_DATA* held = w.give_object(blade->prototype, w.maria);
    return_knocked_weapon(master, held);
    EXPECT_EQ(held->carried_by, w.maria);
}

TEST_F(KnockedWeaponTest, TheServantOfTheDisarmedOneBringsItsWeaponBack)
{
    OBJ_DATA* own = w.give_object(blade->prototype, master);
    equip_char(own, WEAR_WIELD);
    ASSERT_EQ(worn_object(master, WEAR_WIELD), own);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // The return is part of the disarm itself; the test does not call return_knocked_weapon.
    ASSERT_TRUE(disarm_weapon(wolf, master, WEAR_WIELD));
    // The weapon comes back into the inventory and not into the hand, so Ivan still has to wield
    // it again.
    EXPECT_EQ(own->carried_by, master);
    EXPECT_EQ(worn_object(master, WEAR_WIELD), nullptr);
}

TEST_F(KnockedWeaponTest, TheServantBringsBackAWeaponDroppedInTheHeat)
{
    OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3031, ITEM_WEAPON, "меч sword", "меч||а|у||ом|е");
    proto->wear_flags |= ITEM_TAKE | ITEM_WIELD;
    // The material and level are set on the prototype before the sword is made from it; the weight
    // is changed on the sword alone.
    set_text(proto->material, "steel");
    proto->level = 5;
    OBJ_DATA* sword = w.give_object(proto, master);
    sword->weight = 10;
    equip_char(sword, WEAR_WIELD);
    ASSERT_EQ(worn_object(master, WEAR_WIELD), sword);
    // Keeps Ivan alive through the heat, so that it is the dropped sword that is tested.
    master->max_hit = master->hit = 30000;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // This fixture does not look after the override itself, so the test saves it here. No fatal
    // assertion stands between setting it and putting it back.
    const int saved = random_override();
    // The heat always wins: no saving throw, and a light sword is let go.
    random_set_override(512);
    {
        // The inner block ends before the override is restored, so both objects are destroyed
        // while the rolls are still fixed.
        PowerOfElementsRound one_cast;
        CastContext cast(gsn_heat_metal, 40, wolf, master, AFFECT_FROM_SPELL);
        cast.invoke(INVOKE_PRECHECK);
    }
    random_set_override(saved);
    // As after a disarm, the sword is back with Ivan but no longer in his hand.
    EXPECT_EQ(sword->carried_by, master);
    EXPECT_EQ(worn_object(master, WEAR_WIELD), nullptr);
}

} // namespace
