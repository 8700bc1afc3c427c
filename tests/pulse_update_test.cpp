/*
 * Calls the game's periodic updates directly on a tiny world and checks what they leave behind:
 * attacks by mobiles, their home and exit rules, counters, the reboot countdown, room scripts and
 * shopkeepers' money. A common fixture pins the game time, the random seed and the sneak timer,
 * and puts the globals back afterwards. Many rules are tables of named cases whose setup function
 * changes the mobile, the player or a room just before the update runs. Updates that depend on
 * chance are repeated for many pulses or run with the draw overridden. Room scripts must be marked
 * before they are executed, and the profiler is reset first so that the time budget starts anew.
 */
#include "script_value.h"
#include "update.h"

#include "comm.h"
#include "db.h"
#include "fight.h"
#include "fight_blows.h"
#include "mem.h"
#include "mobile_specials.h"
#include "mudstate.h"
#include "platform/clock.h"
#include "profiler.h"
#include "random.h"
#include "service_standins.h"
#include "util.h"

#include "std/scoped_value.h"
#include "support/damage_watch.h"
#include "support/fake_sockets.h"
#include "support/login_dialogue.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The ACT bits go into a mobile's act, CHR_ANGRY into chr_flags and AFF_BEASTSPITE into
// affected_by. All are plain integers, so the compiler does not notice a bit put into the wrong
// word.
constexpr int64_t PULSE_ACT_SENTINEL = 0x2;
constexpr int64_t ACT_STAY_AREA = 0x40;
constexpr int64_t ACT_WIMPY = 0x80;
constexpr int64_t ACT_NOPURGE = 0x200000;
constexpr int64_t ACT_OUTDOORS = 0x400000;
constexpr int64_t ACT_INDOORS = 0x1000000;
constexpr int64_t CHR_ANGRY = 0x100;
constexpr uint64_t AFF_BEASTSPITE = 0x2000000000;

// Indexes into a room's exit array. From the market, west leads to the square in the same area,
// east leaves the area and north has no exit; the exit cases rely on this layout.
constexpr int DIR_NORTH = 0;
constexpr int DIR_EAST = 1;
constexpr int DIR_WEST = 3;

// One attack as reconstructed from the watched blows; the pointers are borrowed from the world and
// serve for comparison.
struct PulseAttack {
    CHAR_DATA* attacker;
    CHAR_DATA* victim;
};

// Compares addresses and never reads through ch, so it can be asked about a mobile that an update
// has already removed from the game.
bool in_char_list(CHAR_DATA* ch)
{
    for (CHAR_DATA* rch = char_list; rch; rch = rch->next)
        if (rch == ch)
            return true;
    return false;
}

class PulseUpdateTest : public ::testing::Test {
protected:
    // The fixed values are set in the body, after the TinyWorld member has been built. The sneak
    // timer starts at 5 because at 1 sneaking no longer hides anyone.
    PulseUpdateTest()
        : saved_time_(current_time), saved_override_(random_override()), saved_countdown_(reboot_countdown),
          saved_sneak_(sneak_timer())
    {
        current_time = 1700000000;
        random_set_override(0);
        random_seed(12345, 67890);
        sneak_timer() = 5;
    }
    // Restores the globals while the world still exists, since members are destroyed after this
    // body. The countdown is restored too, although the constructor leaves it alone, because the
    // reboot tests overwrite it.
    ~PulseUpdateTest() override
    {
        current_time = saved_time_;
        random_set_override(saved_override_);
        reboot_countdown = saved_countdown_;
        sneak_timer() = saved_sneak_;
    }

    // A mobile of the city that attacks players of its level gap.
    CHAR_DATA* aggressive_mobile(ROOM_INDEX_DATA* room, int level)
    {
        CHAR_DATA* mob = w.add_mobile(w.shopkeeper_proto, room);
        // Assigned rather than or-ed, so bits the mobile already had are dropped and a case starts
        // from exactly these three.
        mob->act = ACT_IS_NPC | ACT_AGGRESSIVE | PULSE_ACT_SENTINEL;
        mob->level = level;
        return mob;
    }

    // Runs aggression pulse by pulse; whether anyone was attacked within
    // the pulses (each candidate wins its draw half the time). Every blow
    // lands on the players, who have hit points to spare, and is watched.
    bool attacked_within(int pulses)
    {
        // Refilling on every call keeps the players alive through tests that repeat attacks
        // hundreds of times. All players in the list are watched, so an attack on a bystander is
        // recorded too and fails the victim checks.
        for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
            if (ch->is_pc()) {
                ch->max_hit = ch->hit = 30000;
                watch_.watch(ch);
            }
        // An attack is recognised by its damage, so a miss would go unseen; the forced outcome
        // ends with this scope.
        ScopedValue<int> every_blow_lands(forced_outcome, 1);
        // Stops after the first pulse that dealt blows. With a draw won half the time, 64 quiet
        // pulses by bad luck have a chance of 1 in 2^64. Blows left from an earlier call end the
        // loop at once, so a test that calls this repeatedly clears watch_ in between.
        for (int i = 0; i < pulses && watch_.blows().empty(); ++i)
            AggrUpdate();
        // Compares each blow with the last entry alone: blows A-P, A-P, B-P give two attacks,
        // while A-P, B-P, A-P would give three.
        attacks_.clear();
        // An attack shows as the attacker's blows on the victim; its further
        // blows on the same victim are the same attack.
        for (const DealtDamage& blow : watch_.blows())
            if (attacks_.empty() || attacks_.back().attacker != blow.attacker ||
                attacks_.back().victim != blow.victim)
                attacks_.push_back({blow.attacker, blow.victim});
        return !attacks_.empty();
    }

    // The saved values stand above w because members are initialised in order of declaration: they
    // are read before TinyWorld is built.
    int64_t saved_time_;
    int saved_override_;
    int saved_countdown_;
    int saved_sneak_;
    TinyWorld w;
    DamageWatch watch_;
    // Rebuilt by each call of attacked_within, so it describes the latest call.
    std::vector<PulseAttack> attacks_;
};

// ---------------------------------------------------------------------------
// Aggression

struct AggressionCase {
    // Becomes the last part of the test's name, so it must be unique in its table and hold
    // letters, digits or underscores, as GoogleTest demands.
    const char* name;
    // Runs when the level-30 mobile and the level-20 victim already stand in the market, so it can
    // change either of them or their room.
    void (*setup)(CHAR_DATA* mob, CHAR_DATA* victim);
    bool attacked;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; otherwise a failing case is printed as raw bytes.
void PrintTo(const AggressionCase& c, std::ostream* os) { *os << c.name; }


class AggressionTest : public PulseUpdateTest, public ::testing::WithParamInterface<AggressionCase> {};

// A gap of 8 levels is the widest still attacked: 30 against 38 fights, 30 against 39 does not.
// Neither wait_update nor sneak_update runs in these cases, so a wait of 1 or a timer value holds
// for all 64 pulses.
const AggressionCase aggression_cases[] = {
    {"LevelThirtyAttacksThirtyEight", [](CHAR_DATA*, CHAR_DATA* v) { v->level = 38; }, true},
    {"LevelThirtyLeavesThirtyNine", [](CHAR_DATA*, CHAR_DATA* v) { v->level = 39; }, false},
    {"SneakHidesWhileTimerAtTwo",
     [](CHAR_DATA*, CHAR_DATA* v) {
         // Also relies on AggrUpdate leaving the timer alone: a single step down to 1 within the
         // 64 pulses would expose the victim.
         sneak_timer() = 2;
         v->affected_by |= int64_t(AFF_SNEAK);
     },
     false},
    {"SneakFailsWhileTimerAtOne",
     [](CHAR_DATA*, CHAR_DATA* v) {
         sneak_timer() = 1;
         v->affected_by |= int64_t(AFF_SNEAK);
     },
     true},
    {"SafeRoom", [](CHAR_DATA*, CHAR_DATA* v) { v->in_room->room_flags |= ROOM_SAFE; }, false},
    {"PrisonRoom", [](CHAR_DATA*, CHAR_DATA* v) { v->in_room->room_flags |= ROOM_PRISON; }, false},
    {"Immortal",
     [](CHAR_DATA* m, CHAR_DATA* v) {
         // The mobile is raised as well, because at level 30 the level gap alone would already
         // spare an immortal and the case would prove nothing.
         m->level = 110;
         v->level = LEVEL_IMMORTAL;
     },
     false},
    {"WaitingMobile", [](CHAR_DATA* m, CHAR_DATA*) { m->wait = 1; }, false},
    {"SleepingMobile", [](CHAR_DATA* m, CHAR_DATA*) { m->position = POS_SLEEPING; }, false},
    {"WimpyMobile", [](CHAR_DATA* m, CHAR_DATA*) { m->act |= ACT_WIMPY; }, false},
    {"AngryWimpyMobile",
     [](CHAR_DATA* m, CHAR_DATA*) {
         m->act |= ACT_WIMPY;
         m->chr_flags |= CHR_ANGRY;
     },
     true},
    {"RememberedEnemyBeyondTheGap",
     [](CHAR_DATA* m, CHAR_DATA* v) {
         // With the aggressive bit off and a gap of 30 levels, the remembered name is the one
         // remaining reason to attack. It has to match the first name given to add_player.
         m->act &= ~ACT_AGGRESSIVE;
         v->level = 60;
         replace_string(m->remember, "Petr");
     },
     true},
    {"PeacefulMobile", [](CHAR_DATA* m, CHAR_DATA*) { m->act &= ~ACT_AGGRESSIVE; }, false},
};

TEST_P(AggressionTest, AttacksOnlyWhomTheRulesAllow)
{
    const AggressionCase& c = GetParam();
    CHAR_DATA* victim = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 20, w.market);
    CHAR_DATA* mob = aggressive_mobile(w.market, 30);
    c.setup(mob, victim);

    // A case that expects peace has to stay quiet for all 64 pulses; one that expects an attack
    // ends at the first.
    EXPECT_EQ(attacked_within(64), c.attacked);
    for (const PulseAttack& a : attacks_) {
        EXPECT_EQ(a.attacker, mob);
        EXPECT_EQ(a.victim, victim);
    }
    // One attack per mobile and player in a pulse.
    EXPECT_LE(attacks_.size(), 1u);
}

// The generator replaces the numeric suffix with the case's name, giving for instance
// Rules/AggressionTest.AttacksOnlyWhomTheRulesAllow/SafeRoom.
INSTANTIATE_TEST_SUITE_P(Rules, AggressionTest, ::testing::ValuesIn(aggression_cases),
                         [](const ::testing::TestParamInfo<AggressionCase>& info) { return info.param.name; });

// The special flags and the snarl come from the mobile's prototype.
struct SpecialCase {
    const char* name;
    // When false, the test strips ACT_AGGRESSIVE, so an attack can come from the special flags
    // alone.
    bool aggressive;
    // Written to the prototype's special_flags, not to the mobile itself.
    int64_t flags;
    bool snarls;
    void (*victim_setup)(CHAR_DATA* victim);
    bool attacked;
    const char* witnessed; // what the room sees before the blows; "" nothing
};
void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.name; }

class SpecialFlagsTest : public PulseUpdateTest, public ::testing::WithParamInterface<SpecialCase> {};

// The bit is 2^37, beyond a 32-bit word, so affected_by has to be handled as 64 bits throughout.
void spite(CHAR_DATA* v) { v->affected_by |= int64_t(AFF_BEASTSPITE); }
void put_to_sleep(CHAR_DATA* v) { v->affected_by |= int64_t(AFF_SLEEP); }
// Goes into the player's act, unlike the two helpers above, which change affected_by.
void raise_shield(CHAR_DATA* v) { v->act |= 0x10; }

// The victim is of level 90, far beyond the plain aggression of a level-30
// mobile, unless the case lowers him.
const SpecialCase special_cases[] = {
    {"BeastHunterFallsOnTheSpited", false, MOBILE_SPECIAL_BEAST_HUNTER, false, spite, true, "яростно атакует Петра!"},
    {"SnarlingBeastHunter", false, MOBILE_SPECIAL_BEAST_HUNTER, true, spite, true,
     "Торговец, оскалив зубы, атакует Петра!"},
    {"SpitedButNoHunter", false, 0, true, spite, false, ""},
    {"HunterButNoSpite", false, MOBILE_SPECIAL_BEAST_HUNTER, true, [](CHAR_DATA*) {}, false, ""},
    {"SleeperSafeFromTheHunter", true, MOBILE_SPECIAL_BEAST_HUNTER, false,
     [](CHAR_DATA* v) {
         // Level 20 brings the victim back into ordinary aggression, which this mobile has, so the
         // lack of an attack is due to his sleep. The next case has the same sleeper and another
         // special flag, and there he is attacked.
         v->level = 20;
         put_to_sleep(v);
     },
     false, ""},
    {"SleeperTakenByOthers", true, MOBILE_SPECIAL_SHIELD_PIERCER, false,
     [](CHAR_DATA* v) {
         v->level = 20;
         put_to_sleep(v);
     },
     true, ""},
    {"ShieldAgainstThePiercer", true, MOBILE_SPECIAL_SHIELD_PIERCER, false,
     [](CHAR_DATA* v) {
         // Paired with the case below: the same shield and level stop the piercer but not the
         // beast hunter, so the outcome hangs on the special flag.
         v->level = 20;
         raise_shield(v);
     },
     false, ""},
    {"ShieldAgainstOthersIsNone", true, MOBILE_SPECIAL_BEAST_HUNTER, false,
     [](CHAR_DATA* v) {
         v->level = 20;
         raise_shield(v);
     },
     true, ""},
};

TEST_P(SpecialFlagsTest, TheirRulesChooseTheVictim)
{
    const SpecialCase& c = GetParam();
    OutputCapture out;
    CHAR_DATA* victim = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 90, w.market);
    // At level 95 the witness is far out of reach of a level-30 mobile's plain aggression and
    // carries no spite, so he can watch without becoming a victim.
    CHAR_DATA* witness = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 95, w.market);
    out.attach(witness);
    CHAR_DATA* mob = aggressive_mobile(w.market, 30);
    if (!c.aggressive)
        mob->act &= ~ACT_AGGRESSIVE;
    w.shopkeeper_proto->special_flags = c.flags;
    w.shopkeeper_proto->snarls = c.snarls;
    c.victim_setup(victim);

    EXPECT_EQ(attacked_within(64), c.attacked);
    for (const PulseAttack& a : attacks_)
        EXPECT_EQ(a.victim, victim);
    const std::string seen = out.take(witness);
    // Tests the first character, so an empty string skips the check.
    if (*c.witnessed) {
        EXPECT_NE(seen.find(c.witnessed), std::string::npos) << seen;
    }
    // The snarl must appear exactly when the prototype snarls and an attack took place.
    // SpitedButNoHunter, for example, has a snarling prototype but no attack, so the words must be
    // absent.
    EXPECT_EQ(seen.find("оскалив зубы") != std::string::npos, c.snarls && c.attacked) << seen;
}

INSTANTIATE_TEST_SUITE_P(Rules, SpecialFlagsTest, ::testing::ValuesIn(special_cases),
                         [](const ::testing::TestParamInfo<SpecialCase>& info) { return info.param.name; });

// A mobile falling on a remembered enemy yells its threat about one time in
// ten, and only when its prototype says it yells.
TEST_F(PulseUpdateTest, OnlyAYellerThreatensARememberedEnemy)
{
    OutputCapture out;
    CHAR_DATA* victim = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 20, w.market);
    CHAR_DATA* witness = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 95, w.market);
    // Channels reach only those who play, while output is on.
    ScopedValue<int64_t> output_on(mud_state, mud_state & ~MUD_OUTPUTLOCK);
    out.attach_playing(witness);
    CHAR_DATA* mob = aggressive_mobile(w.market, 30);
    mob->act &= ~ACT_AGGRESSIVE;
    replace_string(mob->remember, "Petr");
    // The flagless round comes first and must give no threat at all in 200 attacks; the second
    // repeats it with the yelling flag on the same prototype.
    for (const int64_t flags : {int64_t(0), MOBILE_SPECIAL_YELLS}) {
        SCOPED_TRACE(flags);
        w.shopkeeper_proto->special_flags = flags;
        int attacks = 0;
        int threats = 0;
        for (int i = 0; i < 200; ++i) {
            // Without this, attacked_within would find the blows of the previous round and report
            // an attack without running a pulse.
            watch_.clear();
            attacks += attacked_within(64) ? 1 : 0;
            // Taking the text also empties the capture, so a threat is counted for its own round
            // and not again in the next.
            threats += out.take(witness).find("готовься умирать!") != std::string::npos ? 1 : 0;
            // Both sides leave the fight and the mobile's wait is cleared, since a waiting mobile
            // does not attack. The next round thus begins as a fresh attack on the remembered
            // enemy.
            cease_fighting(mob);
            cease_fighting(victim);
            mob->wait = 0;
        }
        EXPECT_EQ(attacks, 200);
        if (flags) {
            // About 20 threats are expected in 200 attacks. The bounds are wide: at one in ten, no
            // threat at all would have a chance of 0.9^200, below one in a billion.
            EXPECT_GT(threats, 0);
            EXPECT_LT(threats, 60);
        } else {
            EXPECT_EQ(threats, 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Homes of mobiles

struct HomeCase {
    const char* name;
    // Places the forest mobile and sets it up; w is the tiny world.
    void (*setup)(TinyWorld& w, CHAR_DATA* mob);
    bool in_range;
};
void PrintTo(const HomeCase& c, std::ostream* os) { *os << c.name; }


class HomeRangeTest : public PulseUpdateTest, public ::testing::WithParamInterface<HomeCase> {};

// The wolf starts in the glade, which shares its area with the thicket, while the market belongs
// to another. A home elsewhere in the same area is enough for a wanderer as long as a way on is
// open; a sentinel must be in the very room.
const HomeCase home_cases[] = {
    {"InItsHomeRoom", [](TinyWorld& w, CHAR_DATA* m) { m->home_vnum = w.glade->vnum; }, true},
    {"WithoutAHome", [](TinyWorld&, CHAR_DATA*) {}, false},
    {"CharmedAtHome",
     [](TinyWorld& w, CHAR_DATA* m) {
         // The home room is the strongest claim a mobile has, so the refusal here can come from
         // the charm alone.
         m->home_vnum = w.glade->vnum;
         m->affected_by |= int64_t(AFF_CHARM);
     },
     false},
    {"OwnAreaWithAWayOn", [](TinyWorld& w, CHAR_DATA* m) { m->home_vnum = w.thicket->vnum; }, true},
    {"SentinelAwayFromHome",
     [](TinyWorld& w, CHAR_DATA* m) {
         m->home_vnum = w.thicket->vnum;
         m->act |= PULSE_ACT_SENTINEL;
     },
     false},
    {"RoomBarredToMobiles",
     [](TinyWorld& w, CHAR_DATA* m) {
         // Bars the room the mobile stands in, not its home.
         m->home_vnum = w.thicket->vnum;
         w.glade->room_flags |= ROOM_PET_SHOP;
     },
     false},
    {"NoWayOn",
     [](TinyWorld& w, CHAR_DATA* m) {
         // The home lies in the mobile's own area, so all that is missing is an exit. The thicket
         // and the market are closed to mobiles by different flags, which checks both.
         m->home_vnum = w.thicket->vnum;
         w.thicket->room_flags |= ROOM_NO_MOB;
         w.market->room_flags |= ROOM_SAFE;
     },
     false},
    {"AnotherArea",
     [](TinyWorld& w, CHAR_DATA* m) {
         // The home is the glade, and the mobile is then moved out of it into the other area.
         m->home_vnum = w.glade->vnum;
         m->remove_from_room(false);
         m->put_in_room(w.market, false);
     },
     false},
    {"BeyondExistence",
     [](TinyWorld& w, CHAR_DATA* m) {
         // No home is set, which by itself means out of range (see WithoutAHome), so the true
         // result comes from the room's flag and the master.
         w.glade->room_flags |= ROOM_NON_EXISTENCE;
         m->master = w.ivan;
     },
     true},
};

TEST_P(HomeRangeTest, MobilesStayWhereTheyBelong)
{
    CHAR_DATA* mob = w.add_mobile(w.wolf_proto, w.glade);
    mob->act = ACT_IS_NPC;
    GetParam().setup(w, mob);
    EXPECT_EQ(is_in_home_range(mob), GetParam().in_range);
    // One case writes master directly into the field; clearing it keeps that link to Ivan from
    // surviving into the teardown of the world.
    mob->master = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Rules, HomeRangeTest, ::testing::ValuesIn(home_cases),
                         [](const ::testing::TestParamInfo<HomeCase>& info) { return info.param.name; });

TEST_F(PulseUpdateTest, PlayersAreAlwaysInRange)
{
    EXPECT_TRUE(is_in_home_range(w.ivan));
}

struct ExitCase {
    const char* name;
    // May lie outside the exit array: NoSuchDoor passes 6, so the function under test has to check
    // the range before it indexes.
    int door;
    void (*setup)(TinyWorld& w, CHAR_DATA* mob);
    bool usable;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }


class MobileExitTest : public PulseUpdateTest, public ::testing::WithParamInterface<ExitCase> {};

// The mobile stands in the market and the cases change the exit, the room beyond or the mobile's
// own limits. The square is not indoors by default, which is why IndoorMobileIntoTheOpen needs no
// room flag.
const ExitCase exit_cases[] = {
    {"OpenWay", DIR_WEST, [](TinyWorld&, CHAR_DATA*) {}, true},
    {"NoExit", DIR_NORTH, [](TinyWorld&, CHAR_DATA*) {}, false},
    {"NoSuchDoor", 6, [](TinyWorld&, CHAR_DATA*) {}, false},
    {"ClosedDoor", DIR_WEST, [](TinyWorld& w, CHAR_DATA*) { w.market->exit[DIR_WEST]->exit_info |= EX_CLOSED; },
     false},
    {"SafeRoomBeyond", DIR_WEST, [](TinyWorld& w, CHAR_DATA*) { w.square->room_flags |= ROOM_SAFE; }, false},
    {"SolitaryRoomBeyond", DIR_WEST, [](TinyWorld& w, CHAR_DATA*) { w.square->room_flags |= ROOM_SOLITARY; },
     false},
    {"StaysInItsArea", DIR_EAST, [](TinyWorld&, CHAR_DATA* m) { m->act |= ACT_STAY_AREA; }, false},
    {"StaysInItsAreaWithinIt", DIR_WEST, [](TinyWorld&, CHAR_DATA* m) { m->act |= ACT_STAY_AREA; }, true},
    {"OutdoorMobileIntoAHouse", DIR_WEST,
     [](TinyWorld& w, CHAR_DATA* m) {
         m->act |= ACT_OUTDOORS;
         w.square->room_flags |= ROOM_INDOORS;
     },
     false},
    {"IndoorMobileIntoTheOpen", DIR_WEST, [](TinyWorld&, CHAR_DATA* m) { m->act |= ACT_INDOORS; }, false},
    {"IndoorMobileIntoAHouse", DIR_WEST,
     [](TinyWorld& w, CHAR_DATA* m) {
         m->act |= ACT_INDOORS;
         w.square->room_flags |= ROOM_INDOORS;
     },
     true},
};

TEST_P(MobileExitTest, MobilesWalkOnlyWhereTheyMay)
{
    CHAR_DATA* mob = w.add_mobile(w.shopkeeper_proto, w.market);
    // Clears limits such as staying in the area or indoors, so a refusal comes from what the case
    // sets.
    mob->act = ACT_IS_NPC;
    GetParam().setup(w, mob);
    EXPECT_EQ(exit_usable_by_mobile(mob, GetParam().door), GetParam().usable);
}

INSTANTIATE_TEST_SUITE_P(Rules, MobileExitTest, ::testing::ValuesIn(exit_cases),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return info.param.name; });

struct ReturnCase {
    const char* name;
    void (*setup)(TinyWorld& w, CHAR_DATA* mob);
    // Whether the mobile has left the character list within 64 updates.
    bool goes;
};
void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }


class ReturnTest : public PulseUpdateTest, public ::testing::WithParamInterface<ReturnCase> {};

// The limit is 300 seconds, inclusive. With the time pinned at 1700000000, a fight at 1699999701
// keeps the mobile and one at 1699999700 lets it go.
const ReturnCase return_cases[] = {
    {"FoughtTwoHundredNinetyNineSecondsAgo", [](TinyWorld&, CHAR_DATA* m) { m->last_fight_time = current_time - 299; },
     false},
    {"FoughtThreeHundredSecondsAgo", [](TinyWorld&, CHAR_DATA* m) { m->last_fight_time = current_time - 300; },
     true},
    {"NeverFought", [](TinyWorld&, CHAR_DATA*) {}, true},
    {"AtHome", [](TinyWorld& w, CHAR_DATA* m) { m->home_vnum = w.market->vnum; }, false},
    {"Asleep", [](TinyWorld&, CHAR_DATA* m) { m->affected_by |= int64_t(AFF_SLEEP); }, false},
    {"NeverPurged", [](TinyWorld&, CHAR_DATA* m) { m->act |= ACT_NOPURGE; }, false},
    {"InAGroup", [](TinyWorld& w, CHAR_DATA* m) { m->leader = w.ivan; }, false},
};

TEST_P(ReturnTest, MobilesAwayFromHomeGoAfterTheirLastFight)
{
    // A forest mobile in the city market: out of its home range.
    CHAR_DATA* mob = w.add_mobile(w.wolf_proto, w.market);
    mob->act = ACT_IS_NPC;
    GetParam().setup(w, mob);

    bool gone = false;
    // Stops as soon as the mobile is gone, because from then on mob is just an address for
    // in_char_list and must not be read.
    for (int i = 0; i < 64 && !gone; ++i) {
        return_update();
        gone = !in_char_list(mob);
    }
    EXPECT_EQ(gone, GetParam().goes);
    // A mobile that stayed still exists, and InAGroup gave it Ivan as leader, so the link is cut
    // before teardown. One that went home must not be touched.
    if (!gone)
        mob->leader = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Rules, ReturnTest, ::testing::ValuesIn(return_cases),
                         [](const ::testing::TestParamInfo<ReturnCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Counters

TEST_F(PulseUpdateTest, WaitAndDazeRunDownWhileTheSecondCounterRisesToItsCap)
{
    // Over three updates wait goes 2, 1, 0, 0 and daze 1, 0, 0, 0, neither falling below zero. The
    // second counter goes 34, 35, 36, 36 and stops at its cap, while timer rises by one each time,
    // from 7 to 10.
    w.ivan->wait = 2;
    w.ivan->daze = 1;
    w.ivan->second_counter = 34;
    w.ivan->timer = 7;
    for (int i = 0; i < 3; ++i)
        wait_update();
    EXPECT_EQ(w.ivan->wait, 0);
    EXPECT_EQ(w.ivan->daze, 0);
    EXPECT_EQ(w.ivan->second_counter, 36);
    EXPECT_EQ(w.ivan->timer, 10);
}

TEST_F(PulseUpdateTest, TheSneakTimerCountsDownAndRestartsAtRandom)
{
    // From 2 the timer steps to 1, and the next update draws a new value instead of reaching 0.
    // The override of 11 makes that draw visible.
    sneak_timer() = 2;
    sneak_update();
    EXPECT_EQ(sneak_timer(), 1);
    random_set_override(11);
    sneak_update();
    EXPECT_EQ(sneak_timer(), 11);

    // Lets the draws vary again; over 200 updates the timer has to stay within 1 to 18, whether it
    // is counting down or restarting.
    random_set_override(0);
    for (int i = 0; i < 200; ++i) {
        sneak_update();
        EXPECT_GE(sneak_timer(), 1);
        EXPECT_LE(sneak_timer(), 18);
    }
}

// ---------------------------------------------------------------------------
// The reboot countdown

struct RebootCase {
    const char* name;
    int countdown;
    const char* warning; // "" for none
    int after;
};
void PrintTo(const RebootCase& c, std::ostream* os) { *os << c.name; }


class RebootTest : public PulseUpdateTest, public ::testing::WithParamInterface<RebootCase> {};

// The warning is chosen by the value before the countdown: 15 warns and leaves 14. Minutes 16 and
// 11 are silent but still count, and -1 means no reboot is pending, so it stays as it is.
const RebootCase reboot_cases[] = {
    {"SixteenIsSilent", 16, "", 15},
    {"Fifteen", 15, "* Мир вокруг начинает смазываться и тускнеть.\r\n", 14},
    {"Eleven", 11, "", 10},
    {"Ten", 10, "* Очертания предметов дрожат и плавятся, как воск свечи.\r\n", 9},
    {"Five", 5, "* Ветер безвременья возвещает о скором закате мира.\r\n", 4},
    {"Four", 4, "* Порядок рушится под наступающими волнами хаоса.\r\n", 3},
    {"Three", 3, "* Из Замка Богов доносятся отзвуки заклинания.\r\n", 2},
    {"Two", 2, "* Вихри вероятности изменяют законы реальности.\r\n", 1},
    {"One", 1, "* Сознание затуманивается, исчезают заботы и радости.\r\n", 0},
    {"NonePending", -1, "", -1},
};

TEST_P(RebootTest, WarnsAtItsMinutesAndCountsDown)
{
    OutputCapture out;
    out.attach_playing(w.ivan);
    reboot_countdown = GetParam().countdown;
    check_reboot();
    // Compares the whole text, so a second warning or any other output in the same tick fails as
    // well.
    EXPECT_EQ(out.take(w.ivan), GetParam().warning);
    EXPECT_EQ(reboot_countdown, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Minutes, RebootTest, ::testing::ValuesIn(reboot_cases),
                         [](const ::testing::TestParamInfo<RebootCase>& info) { return info.param.name; });

// At zero the last warning goes out and the reboot itself ends the game:
// the players quit and every connection closes after it was written.
TEST_F(PulseUpdateTest, AtZeroTheLastWarningComesAndTheGameEnds)
{
    // check_reboot sets MUD_SHUTDOWN in the global state; restoring it on exit keeps the following
    // tests from running in a game that is shutting down.
    ScopedValue<int64_t> state(mud_state);
    FakeSockets sockets;
    LoginDialogue link(sockets);
    link.use_plain_codepage();
    DESCRIPTOR_DATA* d = link.connection();
    // Turns the login connection into Ivan's: character and descriptor point at each other, and
    // the login dialogue is retired so that it no longer handles the connection.
    d->character = w.ivan;
    w.ivan->desc = d;
    link.nanny()->retire();
    reboot_countdown = 0;
    check_reboot();
    const std::string seen = link.take();
    // (The plain code page sends the letter "я" as another byte.)
    EXPECT_NE(seen.find("* Мир гаснет, чтобы, возрод"), std::string::npos) << seen;
    EXPECT_TRUE(link.closed());
    EXPECT_NE(mud_state & MUD_SHUTDOWN, 0);
    // The countdown stays at 0 rather than going on to -1, the value that means nothing is
    // pending.
    EXPECT_EQ(reboot_countdown, 0);
}

TEST_F(PulseUpdateTest, TheFifteenMinuteWarningComesOneTickAfterSixteen)
{
    OutputCapture out;
    out.attach_playing(w.ivan);
    reboot_countdown = 16;
    check_reboot();
    EXPECT_EQ(out.take(w.ivan), "");
    check_reboot();
    EXPECT_EQ(out.take(w.ivan), "* Мир вокруг начинает смазываться и тускнеть.\r\n");
    EXPECT_EQ(reboot_countdown, 14);
}

TEST_F(PulseUpdateTest, AnnouncementsReachOnlyPlayingConnections)
{
    FakeSockets sockets;
    LoginDialogue login(sockets);
    login.use_plain_codepage();
    // Drains what the login has already sent, so the empty result at the end speaks of the
    // announcement alone.
    login.take();

    OutputCapture out;
    DESCRIPTOR_DATA* playing = out.attach_playing(w.ivan);
    // Maria's connection plays a mobile; the text comes in her colours.
    CHAR_DATA* mob = w.add_mobile(w.shopkeeper_proto, w.square);
    DESCRIPTOR_DATA* switched = out.attach_playing(mob);
    // The colour setting is given to Maria and not to the mobile, so coloured text shows that it
    // was looked up through own_character.
    switched->own_character = w.maria;
    w.maria->act |= PLR_COLOUR;
    // A character not playing through any connection.
    CHAR_DATA* linkless = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 20, w.square);

    // Ivan has to receive the line with its colour codes stripped, the mobile's connection the
    // same words with colour sequences around them.
    send_to_all_playing("{RГремит гром.{x\r\n");

    EXPECT_EQ(out.text(w.ivan), "Гремит гром.\r\n");
    EXPECT_NE(out.text(mob).find("Гремит гром."), std::string::npos);
    EXPECT_NE(out.text(mob), "Гремит гром.\r\n"); // coloured
    EXPECT_EQ(login.connection()->output_length, 0);
    EXPECT_EQ(login.take(), "");
    EXPECT_EQ(linkless->desc, nullptr);
    (void)playing;
    // The link to Maria was made by hand and is removed before the capture and the world are torn
    // down.
    switched->own_character = nullptr;
}

TEST_F(PulseUpdateTest, TheDamnedAreAnnouncedToEveryonePlaying)
{
    OutputCapture out;
    // The witness stands in the market while Ivan is in the square, so the text cannot have
    // reached him merely by being in the same room.
    CHAR_DATA* witness = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 20, w.market);
    out.attach_playing(witness);
    w.ivan->pcdata->damn();
    EXPECT_EQ(out.take(witness), "Иван теперь ПРОКЛЯТ!");
    w.ivan->pcdata->undamn();
}

// ---------------------------------------------------------------------------
// Room TICK scripts

struct StepClock : ClockSource {
    // Stands still by itself and moves when a room script adds its step, which makes the budget
    // arithmetic exact.
    uint64_t now = 5000000;
    uint64_t monotonic_microseconds() override { return now; }
    int64_t wall_seconds() override { return 1700000000; }
};

struct TickRun {
    StepClock* clock;
    uint64_t step; // microseconds each script takes
    std::vector<int> rooms;
};
// The script handlers capture nothing, so they reach the running test's record through this
// pointer. It is set for the lifetime of a RoomTickTest and null otherwise.
TickRun* tick_run = nullptr;

struct BudgetCase {
    const char* name;
    uint64_t step;
    // How many of the three TICK rooms run before the budget stops the first pass.
    size_t first_pass;
};
void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }


class RoomTickTest : public PulseUpdateTest, public ::testing::WithParamInterface<BudgetCase> {
protected:
    // The clock is installed before any pass resets the profiler, so pulse start and script times
    // come from the same source. Room 3093 has a RANDOM line and must never turn up among the
    // rooms run.
    RoomTickTest()
    {
        set_clock_source(&clock_);
        run_.clock = &clock_;
        run_.step = GetParam().step;
        tick_run = &run_;
        for (int vnum : {3090, 3091, 3092})
            scripted_room(vnum, "TICK lua:room_tick");
        scripted_room(3093, "RANDOM lua:room_random");
    }
    // Both globals point into this object, so they are cleared before its members are destroyed.
    ~RoomTickTest() override
    {
        tick_run = nullptr;
        set_clock_source(nullptr);
    }

    // Rooms have no RANDOM: that list stays empty and is not run.
    void scripted_room(int vnum, const char* line)
    {
        ROOM_INDEX_DATA* room = w.add_room(w.city, vnum, "Комната");
        room->events = NEW_RECORD Event(2);
        // handlers[0] exists only if the line was accepted, hence the check. The handler's
        // callback is replaced, so the room is recorded and the clock moved forward without
        // running the Lua function named in the line.
        if (room->events->AddEventLine(line))
            room->events->handlers[0]->callback = [](const Vector<ScriptValue>& args) {
                tick_run->rooms.push_back(static_cast<ROOM_INDEX_DATA*>(args[0].GetPointer())->vnum);
                tick_run->clock->now += tick_run->step;
                return ScriptValue(0);
            };
    }

    // One execution pass in a pulse of its own.
    std::vector<int> pass()
    {
        run_.rooms.clear();
        // Starts a new pulse at the clock's present time. Without it a later pass would still
        // count the time of earlier ones and find its budget already spent.
        profiler()->reset();
        room_scripts_update_execute();
        return run_.rooms;
    }

    StepClock clock_;
    TickRun run_;
};

// The budget ends at 187500 microseconds. After one script of 187499 there is still time, so a
// second runs and brings the clock to 374998: two rooms. A step of 187500 stops after the first,
// and three of 10 take 30 in all.
const BudgetCase budget_cases[] = {
    {"JustWithinTheBudget", 187499, 2},
    {"BudgetSpent", 187500, 1},
    {"Quick", 10, 3},
};

TEST_P(RoomTickTest, PassesStopOnTheBudgetAndFinishTheRoomsBeforeTheNextMarking)
{
    room_scripts_update_mark();
    std::vector<int> ran = pass();
    ASSERT_EQ(ran.size(), GetParam().first_pass);
    // Later passes take up the rooms left over: two then one for the step of 187499, one at a time
    // for 187500. The check for an empty pass keeps a stalled update from looping forever.
    while (ran.size() < 3) {
        std::vector<int> more = pass();
        ASSERT_FALSE(more.empty());
        ran.insert(ran.end(), more.begin(), more.end());
    }
    EXPECT_EQ(ran, (std::vector<int>{3090, 3091, 3092}));
    // Every marked room ran once; nothing runs until the next marking.
    EXPECT_TRUE(pass().empty());

    // A new marking makes the rooms eligible again, beginning with the first.
    room_scripts_update_mark();
    EXPECT_EQ(pass().front(), 3090);
}

INSTANTIATE_TEST_SUITE_P(Budget, RoomTickTest, ::testing::ValuesIn(budget_cases),
                         [](const ::testing::TestParamInfo<BudgetCase>& info) { return info.param.name; });

// Filled by note_room_tick, a plain function with no access to a fixture; it outlives a test, so
// the user clears it first.
std::vector<int> rooms_ticked;
ScriptValue note_room_tick(const Vector<ScriptValue>& args)
{
    rooms_ticked.push_back(static_cast<ROOM_INDEX_DATA*>(args[0].GetPointer())->vnum);
    return ScriptValue(0);
}

TEST_F(PulseUpdateTest, ARoomDestroyedAfterMarkingIsSkipped)
{
    std::vector<int>& ran = rooms_ticked;
    ran.clear();
    ROOM_INDEX_DATA* doomed = w.add_room(w.city, 3090, "Комната");
    doomed->events = NEW_RECORD Event(2);
    doomed->events->AddEventCallback("TICK", 100, "", note_room_tick);
    ROOM_INDEX_DATA* kept = w.add_room(w.city, 3091, "Комната");
    kept->events = NEW_RECORD Event(2);
    kept->events->AddEventCallback("TICK", 100, "", note_room_tick);

    // The order is the point: the room is deleted after it was marked, so the execution has to
    // cope with a marked room that no longer exists. The profiler is reset last, giving the pass a
    // full budget.
    room_scripts_update_mark();
    delete doomed;
    profiler()->reset();
    room_scripts_update_execute();
    EXPECT_EQ(ran, std::vector<int>{3091});
}

// ---------------------------------------------------------------------------
// The mobile update

TEST_F(PulseUpdateTest, ShopkeepersEarnBackTheirWealthWhilePlayersAreNear)
{
    w.shopkeeper_proto->wealth = 1000000;
    CHAR_DATA* near = w.add_mobile(w.shopkeeper_proto, w.square);   // Ivan and Maria are here
    CHAR_DATA* rich = w.add_mobile(w.shopkeeper_proto, w.square);
    CHAR_DATA* alone = w.add_mobile(w.shopkeeper_proto, w.thicket); // nobody in the forest
    for (CHAR_DATA* mob : {near, rich, alone}) {
        mob->act = ACT_IS_NPC | PULSE_ACT_SENTINEL;
        mob->gold = 0;
        mob->silver = 0;
    }
    // Already holds enough gold for a prototype of this wealth, so the update must add neither
    // gold nor silver even though players are near.
    rich->gold = 10000;
    // Fixes the random draw; the expected 4 gold and 400 silver hold for this draw together with a
    // wealth of 1000000, so changing either changes them.
    random_set_override(20);
    MobileUpdate();
    EXPECT_EQ(near->gold, 4);
    EXPECT_EQ(near->silver, 400);
    EXPECT_EQ(rich->gold, 10000);
    EXPECT_EQ(rich->silver, 0);
    // Differs from the first shopkeeper in its room alone: with no player in the forest it earns
    // nothing.
    EXPECT_EQ(alone->gold, 0);
    EXPECT_EQ(alone->silver, 0);
}

} // namespace
