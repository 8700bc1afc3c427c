// The druids' roots, nettle and midges: where and when the roots obey, whom
// they catch and what catching a player costs the druid; the nettle that
// stings round after round unless the victim shrugs off energy; the midges
// that blind a victim with eyes.
#include "druid_spells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "affects.h"
#include "comm.h"
#include "fight.h"
#include "group.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "resist.h"
#include "skills.h"
#include "stats.h"
#include "wizard.h"

#include "support/damage_watch.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace druid_roots_tests {

// The clock stands still at this second, so times set by a cast can be compared exactly. The value
// and the offsets added to it fit in 32 bits, which the casts to uint32_t for entangle_moment
// depend on.
constexpr int64_t RT_NOW = 1'000'000'000;
// The level each cast is made at, independent of the druid's own level 12. Link lengths follow
// from it: 40 * 2 / 5 = 16 for nettle and 40 * 2 / 3 = 26 for midges.
constexpr int RT_LEVEL = 40;
constexpr int RT_ENTANGLES_SEED = 550056;
constexpr int RT_NETTLE_SEED = 550029;
constexpr int RT_MIDGES_SEED = 550023;
constexpr int RT_SEED_CHARGES = 5;

// Dubrava, a level 12 druid with a pouch of five-charge seeds of the three
// spells, stands in the glade (a forest room) with Ivan, Maria and a
// she-wolf. Ivan and Maria have connections; nobody takes part in player
// killing. Every draw gives 1 unless a test pins another.
class RootsTest : public ::testing::Test {
public:
    // Members initialise in the order of their declaration, so the world and the capture are built
    // before these two globals are saved; the body then overwrites the globals.
    RootsTest() : saved_override_(random_override()), saved_time_(current_time)
    {
        current_time = RT_NOW;
        // Set before the characters are added, so that any draw made while they are created is
        // pinned as well.
        random_set_override(1);
        druid = w.add_player("Dubrava", "Дубрав|а|ы|е|у|ой|е", SEX_FEMALE, 12, w.glade);
        druid->act |= ACT_DRUID;
        wolf = w.add_mobile(w.wolf_proto, w.glade);
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            ch->put_in_room(w.glade, false);
        for (CHAR_DATA* ch : {druid, w.ivan, w.maria})
            out.attach(ch);
        // The seeds are remembered by vnum, so a test can reach the charge count of one spell's
        // seed and compare it with the other two.
        pouch = w.give_seed_pouch(druid);
        for (int vnum : {RT_ENTANGLES_SEED, RT_NETTLE_SEED, RT_MIDGES_SEED})
            seeds[vnum] = w.add_seed(pouch, vnum, RT_SEED_CHARGES);
    }
    // The body runs while the world member still exists, so the links are cleared before the
    // characters they point to are destroyed. The globals belong to the whole process and are put
    // back so that the next test starts from the same state.
    ~RootsTest() override
    {
        for (ROOM_INDEX_DATA* room : {w.glade, w.thicket, w.square})
            sustained_spells_clear(room->sustained_spells);
        random_set_override(saved_override_);
        current_time = saved_time_;
        cast_is_silent = false;
        power_of_elements_forget();
    }

    // The spell's pre-check and body, cast by the druid of her own will.
    bool rt_cast(int skill, CHAR_DATA* victim, int source = AFFECT_FROM_SPELL)
    {
        // The result says that the cast went through, not that the spell took hold: roots that
        // fail to grow and midges that are ignored still give true.
        CastContext cast(skill, RT_LEVEL, druid, victim, source);
        return cast.invoke(INVOKE_PRECHECK);
    }

    // One combat round of the glade's links.
    void rt_round() { sustained_spells_update(w.glade->sustained_spells, 3); }

    // Finds a link in the glade that has the druid as its caster, or null when there is none. A
    // round may end a link, so look it up again after rt_round instead of keeping the pointer.
    SUSTAINED_SPELL* rt_link(int skill, CHAR_DATA* target)
    {
        return sustained_spell_find(w.glade->sustained_spells, skill, druid, target);
    }

    // The list answers with an index, negative when the skill is absent, which becomes null here.
    // The pointer leads into the character's own list, so read it before that list changes.
    const AFFECT* rt_affect(CHAR_DATA* ch, int skill)
    {
        const int at = ch->affected.find(skill);
        return at < 0 ? nullptr : &ch->affected[unsigned(at)];
    }

    // The druid fights as she comes: magic level 36 on level 1, so that the
    // damage core takes her spells' damage unchanged.
    void rt_plain_caster()
    {
        // Level 1 plus a bonus of 35 makes the magic level of 36 while the character's own level
        // stays at 1.
        druid->level = 1;
        druid->level_bonus = 35;
        druid->race = nullptr;
        druid->perm_stat[STAT_INT] = 13;
        druid->mod_stat[STAT_INT] = 0;
        // Wipes the bonus of every damage type, so a test that wants one must set it after calling
        // this helper.
        std::fill(std::begin(druid->spell_damage), std::end(druid->spell_damage), 0);
    }

    // Gives enough hit points to outlast the rounds of a test and clears resistances and armour,
    // so that blows arrive unreduced. Call it before setting a resistance, which it would
    // otherwise erase.
    static void rt_toughen(CHAR_DATA* ch)
    {
        ch->hit = ch->max_hit = 5000;
        std::fill(std::begin(ch->resist), std::end(ch->resist), 0);
        std::fill(std::begin(ch->armor), std::end(ch->armor), 0);
    }

    // Declared first and so destroyed last: the raw pointers below and the output capture refer to
    // characters and objects that live in this world.
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* druid = nullptr;
    CHAR_DATA* wolf = nullptr;
    OBJ_DATA* pouch = nullptr;
    std::map<int, OBJ_DATA*> seeds;

private:
    int saved_override_;
    int64_t saved_time_;
};

// ---------------------------------------------------------------------------
// Pre-checks

struct PrecheckCase {
    const char* name;
    // An address and not a number: the case table is built during static initialisation, and the
    // skill number is read when the test runs.
    int* skill;
    // Runs inside the test body on the finished fixture, so it can change the room, the druid or
    // the seeds before it names the victim. Null stands for a cast without a target.
    std::function<CHAR_DATA*(RootsTest&)> setup; // the victim
    int source;
    bool passes;
    // The whole text the druid receives, compared exactly; an empty string demands silence.
    const char* told;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const PrecheckCase& c) { return os << c.name; }

class RootsPrecheck : public RootsTest, public ::testing::WithParamInterface<PrecheckCase> {};

TEST_P(RootsPrecheck, RefusesInItsOrder)
{
    const PrecheckCase& c = GetParam();
    CHAR_DATA* victim = c.setup(*this);
    // Counted after the setup, because some setups empty a seed themselves and that must not look
    // like a charge spent by the pre-check.
    std::map<int, int> before;
    for (const auto& [vnum, seed] : seeds)
        before[vnum] = seed->charges;
    CastContext cast(*c.skill, RT_LEVEL, druid, victim, c.source);
    // The pre-check is called directly on the spell object, so the body does not run and cannot
    // add text or effects of its own.
    const CastFunctor& spell = spell_object(*c.skill);
    EXPECT_EQ(spell.precheck(*c.skill, RT_LEVEL, druid, victim, nullptr, c.source, druid->in_room, cast), c.passes);
    EXPECT_EQ(out.take(druid), c.told);
    for (const auto& [vnum, seed] : seeds)
        EXPECT_EQ(seed->charges, before[vnum]) << "a pre-check spends no seed";
}

CHAR_DATA* rt_nobody(RootsTest&) { return nullptr; }

const char RT_NO_GRIP[] = "Корням тут не за что уцепиться.\r\n";
const char RT_DISOBEY[] = "Корни тебе не подчиняются.\r\n";
const char RT_NO_SEED[] = "У тебя нет нужных семян.\r\n";
const char RT_FAILED[] = "У тебя ничего не получилось.\r\n";

// Changes the ground under everybody in the glade and returns no victim, since the roots are cast
// without a target.
CHAR_DATA* rt_in_sector(RootsTest& t, int sector)
{
    t.w.glade->sector = sector;
    return nullptr;
}

// The spell's own seed has lost its charge; the other two keep theirs.
CHAR_DATA* rt_without_seed(RootsTest& t, int vnum, CHAR_DATA* victim)
{
    // The seed stays in the pouch with no charge, so the refusal speaks of seeds that are not
    // charged, not of seeds that are missing.
    t.seeds[vnum]->charges = 0;
    return victim;
}

// Each name becomes part of a test name, so it must be unique and made of letters, digits or
// underscores. Where two reasons to refuse hold at once, the expected text fixes which of them is
// checked first.
const PrecheckCase precheck_cases[] = {
    {"EntanglesOnSwimmingWater", &gsn_entangles, [](RootsTest& t) { return rt_in_sector(t, SECT_WATER_SWIM); },
     AFFECT_FROM_SPELL, false, RT_NO_GRIP},
    {"EntanglesOnDeepWater", &gsn_entangles, [](RootsTest& t) { return rt_in_sector(t, SECT_WATER_NOSWIM); },
     AFFECT_FROM_SPELL, false, RT_NO_GRIP},
    {"EntanglesUnderWater", &gsn_entangles, [](RootsTest& t) { return rt_in_sector(t, SECT_UNDERWATER); },
     AFFECT_FROM_SPELL, false, RT_NO_GRIP},
    {"EntanglesInTheAir", &gsn_entangles, [](RootsTest& t) { return rt_in_sector(t, SECT_AIR); }, AFFECT_FROM_SPELL,
     false, RT_NO_GRIP},
    {"EntanglesInADesert", &gsn_entangles, [](RootsTest& t) { return rt_in_sector(t, SECT_DESERT); },
     AFFECT_FROM_SPELL, true, ""},
    {"EntanglesInsideAHouse", &gsn_entangles, [](RootsTest& t) { return rt_in_sector(t, SECT_INSIDE); },
     AFFECT_FROM_SPELL, true, ""},
    {"EntanglesWhileEntangled",
     &gsn_entangles,
     [](RootsTest& t) {
         // The druid already carries the roots' own affect, and that alone is enough for a refusal
         // although her moment has come.
         char_add_affect_secs(t.druid, JOIN_AVERAGE, gsn_entangles, AFFECT_FROM_SPELL, 30, 12,
                              {{APPLY_AFFECT_BITS, int64_t(AFF_CALM)}});
         return rt_nobody(t);
     },
     AFFECT_FROM_SPELL, false, RT_DISOBEY},
    {"EntanglesBeforeItsMoment",
     &gsn_entangles,
     [](RootsTest& t) {
         // One second too early: at RT_NOW the roots still refuse a moment of RT_NOW + 1.
         t.druid->entangle_moment = uint32_t(RT_NOW + 1);
         return rt_nobody(t);
     },
     AFFECT_FROM_SPELL, false, RT_DISOBEY},
    {"EntanglesAtItsMoment",
     &gsn_entangles,
     [](RootsTest& t) {
         // The bound is inclusive: a moment equal to the current second lets the cast pass.
         t.druid->entangle_moment = uint32_t(RT_NOW);
         return rt_nobody(t);
     },
     AFFECT_FROM_SPELL, true, ""},
    {"EntanglesWaterBeforeTheMoment",
     &gsn_entangles,
     [](RootsTest& t) {
         // Both the ground and the moment forbid this cast. The answer about the grip shows that
         // the ground is checked first.
         t.druid->entangle_moment = uint32_t(RT_NOW + 1);
         return rt_in_sector(t, SECT_WATER_SWIM);
     },
     AFFECT_FROM_SPELL, false, RT_NO_GRIP},
    {"EntanglesAtHerself", &gsn_entangles, [](RootsTest& t) { return t.druid; }, AFFECT_FROM_SPELL,
     false, "Как ты себе это представляешь?\r\n"},
    {"EntanglesWithoutItsSeed", &gsn_entangles,
     [](RootsTest& t) { return rt_without_seed(t, RT_ENTANGLES_SEED, nullptr); }, AFFECT_FROM_SPELL, false,
     "У тебя есть подходящие семена, но они не заряжены магией.\r\n"},
    {"EntanglesFromAWandNeedsNoSeed", &gsn_entangles,
     [](RootsTest& t) { return rt_without_seed(t, RT_ENTANGLES_SEED, nullptr); }, AFFECT_FROM_WAND, true, ""},
    {"NettleAtHerself", &gsn_nettle, [](RootsTest& t) { return t.druid; }, AFFECT_FROM_SPELL, false,
     RT_FAILED},
    {"NettleAtHerselfFromAWandQuietly", &gsn_nettle, [](RootsTest& t) { return t.druid; },
     AFFECT_FROM_WAND, false, ""},
    {"NettleWithoutItsSeed", &gsn_nettle,
     [](RootsTest& t) { return rt_without_seed(t, RT_NETTLE_SEED, t.wolf); }, AFFECT_FROM_SPELL,
     false, "У тебя есть подходящие семена, но они не заряжены магией.\r\n"},
    {"NettleAtTheWolf", &gsn_nettle, [](RootsTest& t) { return t.wolf; }, AFFECT_FROM_SPELL, true,
     ""},
    {"MidgesAtHerself", &gsn_midges, [](RootsTest& t) { return t.druid; }, AFFECT_FROM_SPELL, false,
     RT_FAILED},
    {"MidgesWithoutItsSeed", &gsn_midges,
     [](RootsTest& t) { return rt_without_seed(t, RT_MIDGES_SEED, t.wolf); }, AFFECT_FROM_SPELL,
     false, "У тебя есть подходящие семена, но они не заряжены магией.\r\n"},
    {"MidgesAtTheWolf", &gsn_midges, [](RootsTest& t) { return t.wolf; }, AFFECT_FROM_SPELL, true,
     ""},
};

INSTANTIATE_TEST_SUITE_P(Roots, RootsPrecheck, ::testing::ValuesIn(precheck_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RootsTest, EachSpellSpendsOneChargeOfItsOwnSeed)
{
    random_set_override(512); // no saving throw, and the roots fail: the seed goes all the same
    rt_toughen(wolf);
    const struct {
        int* skill;
        int vnum;
        CHAR_DATA* victim;
    } spells[] = {
        {&gsn_entangles, RT_ENTANGLES_SEED, nullptr},
        {&gsn_nettle, RT_NETTLE_SEED, wolf},
        {&gsn_midges, RT_MIDGES_SEED, wolf},
    };
    for (const auto& s : spells) {
        SCOPED_TRACE(skill_table[*s.skill].name);
        // Taken anew for each spell, because the charges spent by the earlier spells carry over.
        // After entangles the counts are 4, 5, 5, and nettle must then bring them to 4, 4, 5.
        std::map<int, int> before;
        for (const auto& [vnum, seed] : seeds)
            before[vnum] = seed->charges;
        ASSERT_TRUE(rt_cast(*s.skill, s.victim));
        for (const auto& [vnum, seed] : seeds)
            EXPECT_EQ(seed->charges, before[vnum] - (vnum == s.vnum ? 1 : 0)) << vnum;
    }
    // A round of the links is no new cast: it spends nothing.
    rt_round();
    EXPECT_EQ(seeds[RT_NETTLE_SEED]->charges, RT_SEED_CHARGES - 1);
    EXPECT_EQ(seeds[RT_MIDGES_SEED]->charges, RT_SEED_CHARGES - 1);
}

// ---------------------------------------------------------------------------
// Entangles

// The chance and the hold by the ground: open land (field, forest, hills)
// holds 90 % and 53..106 seconds, any other 50 % and 20..40 seconds. The
// forced draw is the percentage roll and the number of seconds alike.
TEST_F(RootsTest, RootsGripByTheGround)
{
    // One draw serves twice: it must not exceed the chance, and it is then brought into the range
    // of seconds. In the field, 90 passes the 90 % and lies within 53..106, so it holds 90
    // seconds; in the city, 50 passes the 50 % but is cut down to 40 seconds; a draw of 1 is
    // raised to 53 or 20.
    struct Case {
        const char* what;
        int sector;
        int draw;
        int seconds; // 0: the roots fail
    };
    const Case cases[] = {
        {"forest, the shortest hold", SECT_FOREST, 1, 53},
        {"field at the edge of its chance", SECT_FIELD, 90, 90},
        {"hills just past it", SECT_HILLS, 91, 0},
        {"mountain, the shortest hold", SECT_MOUNTAIN, 1, 20},
        {"city at the edge of its chance", SECT_CITY, 50, 40},
        {"desert just past it", SECT_DESERT, 51, 0},
    };
    // Six casts follow, one more than a seed's usual five charges allow.
    seeds[RT_ENTANGLES_SEED]->charges = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A druid who is still entangled is refused by the pre-check, so the hold of the previous
        // case has to go before the next cast.
        druid->affected.remove_type(gsn_entangles);
        druid->recalc();
        w.glade->sector = c.sector;
        random_set_override(c.draw);
        ASSERT_TRUE(rt_cast(gsn_entangles, nullptr));
        const AFFECT* af = rt_affect(druid, gsn_entangles);
        if (c.seconds == 0) {
            EXPECT_EQ(out.take(druid), "Корни безуспешно попытались вырасти из земли.\r\n");
            EXPECT_EQ(af, nullptr);
            continue;
        }
        EXPECT_EQ(out.take(druid), "Корни начинают вырастать из земли.\r\nДревесные корни опутывают тебя.\r\n");
        ASSERT_NE(af, nullptr);
        // Durations are kept in pulses, so the seconds of the table are converted before
        // comparing.
        EXPECT_EQ(af->duration, c.seconds * PULSES_PER_SECOND);
        EXPECT_EQ(af->level, RT_LEVEL);
        EXPECT_EQ(af->origin, AFFECT_FROM_SPELL);
        EXPECT_TRUE(uint64_t(druid->affected_by) & AFF_CALM);
    }
}

// Who else the roots catch: the druid's group, and those she may attack
// that are mobiles, in her level range or of her clan. Catching a player
// by an attack keeps the roots from her for 400 to 800 seconds.
struct CatchCase {
    const char* name;
    std::function<CHAR_DATA*(RootsTest&)> setup; // the bystander
    bool caught;
    // Seen through last_fight_time, which a hostile catch sets to the current second; a friend is
    // caught without it.
    bool registered; // as attacked
    bool moment_set;
};

std::ostream& operator<<(std::ostream& os, const CatchCase& c) { return os << c.name; }

class RootsCatch : public RootsTest, public ::testing::WithParamInterface<CatchCase> {};

TEST_P(RootsCatch, CatchesFriendsAndThoseItMayAttack)
{
    const CatchCase& c = GetParam();
    CHAR_DATA* bystander = c.setup(*this);
    // Cleared for everyone present after the setup, so that a time equal to RT_NOW can come from
    // this cast alone.
    for (CHAR_DATA* rch = w.glade->people; rch; rch = rch->next_in_room)
        rch->last_fight_time = 0;

    ASSERT_TRUE(rt_cast(gsn_entangles, nullptr));

    EXPECT_TRUE(druid->is_affected(gsn_entangles)) << "the druid is of her own group";
    EXPECT_EQ(bystander->is_affected(gsn_entangles), c.caught);
    EXPECT_EQ((uint64_t(bystander->affected_by) & AFF_CALM) != 0, c.caught);
    // The capture is attached to the players of the fixture and not to the wolf, so text is
    // checked for players only.
    if (bystander->is_pc()) {
        EXPECT_EQ(out.take(bystander), c.caught ? "Древесные корни опутывают тебя.\r\n" : "");
    }
    EXPECT_EQ(bystander->last_fight_time == RT_NOW, c.registered);
    // The forced draw of 1 picks the shortest delay, 400 seconds, so the moment becomes
    // 1,000,000,400. With no player caught by an attack it keeps its initial 0.
    EXPECT_EQ(druid->entangle_moment, c.moment_set ? uint32_t(RT_NOW + 400) : 0u);
}

// Works through pcdata, so the character must be a player. An attack between two players needs
// this on both sides: with the druid alone enrolled, Ivan is not caught.
void rt_join_pk(CHAR_DATA* ch)
{
    ch->pcdata->pk_status = 1;
}

// The last two cases differ in the shared clan alone, which shows that the clan makes up for a
// level out of range. Of the flags, moment_set is true just where a player was caught as an enemy
// and not as a group member.
const CatchCase catch_cases[] = {
    {"GroupMember",
     [](RootsTest& t) {
         CHAR_DATA* ivan = t.w.ivan;
         group_add_member(t.druid, ivan);
         return ivan;
     },
     true, false, false},
    {"WildMobile", [](RootsTest& t) { return t.wolf; }, true, true, false},
    {"PlayerInRangeAndInPk",
     [](RootsTest& t) {
         CHAR_DATA* ivan = t.w.ivan;
         rt_join_pk(ivan);
         rt_join_pk(t.druid);
         return ivan;
     },
     true, true, true},
    {"PlayerOutOfPk",
     [](RootsTest& t) {
         rt_join_pk(t.druid);
         return t.w.ivan;
     },
     false, false, false},
    // Maria is damned: the druid may attack her, yet she is out of range.
    {"AttackablePlayerOutOfRange",
     [](RootsTest& t) {
         CHAR_DATA* maria = t.w.maria;
         CHAR_DATA* druid = t.druid;
         // Moves the druid's own level away from Maria's. The range is judged by this and not by
         // the level of the cast, which remains 40.
         druid->level = 30;
         rt_join_pk(maria);
         rt_join_pk(druid);
         return maria;
     },
     false, false, false},
    {"AttackablePlayerOutOfRangeOfHerClan",
     [](RootsTest& t) {
         TinyWorld& w = t.w;
         CHAR_DATA* druid = t.druid;
         druid->level = 30;
         rt_join_pk(w.maria);
         rt_join_pk(druid);
         w.maria->pcdata->clan = druid->pcdata->clan = w.clan;
         return w.maria;
     },
     true, true, true},
};

INSTANTIATE_TEST_SUITE_P(Roots, RootsCatch, ::testing::ValuesIn(catch_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Nettle

TEST_F(RootsTest, NettleStingsOnEveryRoundOfItsLink)
{
    random_set_override(512); // spreads give their base times their factor; nobody saves
    rt_plain_caster();
    // Half of this, 5, is added to each round's sting. It must follow rt_plain_caster, which sets
    // all these bonuses to zero.
    druid->spell_damage[DAM_ENERGY] = 10;
    rt_toughen(wolf);

    ASSERT_TRUE(rt_cast(gsn_nettle, wolf));
    EXPECT_EQ(out.take(w.maria), "Дубрава бросает семена крапивы так, что они полностью облепляют волчицу.\r\n");
    SUSTAINED_SPELL* link = rt_link(gsn_nettle, wolf);
    ASSERT_NE(link, nullptr);
    // Whole-number arithmetic from left to right: 80 / 5 = 16.
    EXPECT_EQ(link->duration, RT_LEVEL * 2 / 5);
    EXPECT_EQ(wolf->fighting, druid) << "the victim fights back";
    EXPECT_EQ(wolf->hit, 5000) << "the first cast only sows";

    // A round stings with the link's level spread by 1.0, the druid's
    // intelligence factor 0.7 and half her bonus for energy: a round's.
    const int each_round = int(link->level * 0.7) + 5;
    // Watching begins after the cast, so the list holds the blows of the rounds and its size can
    // be matched to the round number.
    DamageWatch watch;
    watch.watch(wolf);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        rt_round();
        // Exactly one blow is added per round. The assertion stops the test on a mismatch, so
        // back() is not called on an empty list.
        ASSERT_EQ(watch.blows().size(), size_t(round));
        // The product is cut to a whole number before the bonus is added: a link of level 36 would
        // give 25.2, then 25, and 30 with the bonus.
        EXPECT_EQ(watch.blows().back(), (DealtDamage{druid, wolf, each_round, "nettle"}));
    }
}

TEST_F(RootsTest, AVictimImmuneToEnergyLosesTheNettleAtOnce)
{
    random_set_override(512);
    rt_toughen(wolf);

    // Immune from the first cast: the link is sown and gone.
    wolf->resist[DAM_ENERGY] = 100;
    // Immunity does not refuse the cast: it succeeds and the room sees the seeds thrown, yet no
    // link is left afterwards.
    ASSERT_TRUE(rt_cast(gsn_nettle, wolf));
    EXPECT_EQ(out.take(w.maria), "Дубрава бросает семена крапивы так, что они полностью облепляют волчицу.\r\n");
    EXPECT_EQ(rt_link(gsn_nettle, wolf), nullptr);

    // Immune since: the next round ends the link.
    wolf->resist[DAM_ENERGY] = 0;
    ASSERT_TRUE(rt_cast(gsn_nettle, wolf));
    // Proves that a link stood before the immunity came, so that its absence after the round is
    // the work of that round.
    ASSERT_NE(rt_link(gsn_nettle, wolf), nullptr);
    wolf->resist[DAM_ENERGY] = 100;
    DamageWatch watch;
    watch.watch(wolf);
    rt_round();
    EXPECT_EQ(rt_link(gsn_nettle, wolf), nullptr);
    // The round that finds the victim immune ends the link without dealing a blow, not even one of
    // zero damage.
    EXPECT_TRUE(watch.blows().empty());
    rt_round();
    EXPECT_TRUE(watch.blows().empty());
}

// ---------------------------------------------------------------------------
// Midges

TEST_F(RootsTest, MidgesGatherAndWorkOnAVictimThatFailsItsSave)
{
    random_set_override(512);
    rt_toughen(wolf);
    ASSERT_TRUE(rt_cast(gsn_midges, wolf));
    EXPECT_EQ(out.take(w.maria), "К волчице со всех сторон начинают слетаться всякие насекомые.\r\n");
    SUSTAINED_SPELL* link = rt_link(gsn_midges, wolf);
    ASSERT_NE(link, nullptr);
    // Multiplied first and then divided, 80 / 3 gives 26; the remainder is dropped.
    EXPECT_EQ(link->duration, RT_LEVEL * 2 / 3);
    EXPECT_EQ(wolf->fighting, druid);
    EXPECT_FALSE(wolf->is_affected(gsn_dirt_kicking)) << "the first cast only gathers them";
}

// A victim saves by its level's roll, or outright when the earth cannot
// touch it.
TEST_F(RootsTest, AVictimThatSavesIgnoresTheMidges)
{
    // The two ways to save are kept apart. A draw of 1 saves without any resistance, while 512
    // would fail the roll, so in the second pass the immunity must be what saves the wolf.
    for (bool immune : {false, true}) {
        SCOPED_TRACE(immune ? "immune to earth" : "a low roll");
        random_set_override(immune ? 512 : 1);
        rt_toughen(wolf);
        // Set after rt_toughen, which clears every resistance.
        wolf->resist[DAM_EARTH] = immune ? 100 : 0;
        ASSERT_TRUE(rt_cast(gsn_midges, wolf));
        EXPECT_EQ(out.take(w.maria), "К волчице со всех сторон начинают слетаться всякие насекомые.\r\n"
                                     "Волчица игнорирует мошкару.\r\n");
        EXPECT_EQ(rt_link(gsn_midges, wolf), nullptr);
        // Both sides leave the fight, so the second pass starts from the same peace as the first.
        cease_fighting(wolf);
        cease_fighting(druid);
    }
}

TEST_F(RootsTest, NoMidgesFlyUnderWater)
{
    random_set_override(512);
    rt_toughen(wolf);
    w.glade->sector = SECT_UNDERWATER;
    // The pre-check lets the cast through even here. The water stops the spell in its body, after
    // the charge is spent and before a fight starts or the room hears anything.
    ASSERT_TRUE(rt_cast(gsn_midges, wolf));
    EXPECT_EQ(rt_link(gsn_midges, wolf), nullptr);
    EXPECT_EQ(wolf->fighting, nullptr);
    EXPECT_EQ(out.take(w.maria), "");
    EXPECT_EQ(seeds[RT_MIDGES_SEED]->charges, RT_SEED_CHARGES - 1) << "the seed is thrown all the same";
}

// What a round of the midges does by the victim's eyes.
TEST_F(RootsTest, MidgesBlindAVictimWithEyesOnEachRound)
{
    struct Case {
        const char* what;
        bool eyes;
        bool blind;
        bool dazed;
        bool link_stays;
        const char* room_hears;
    };
    const Case cases[] = {
        {"sighted", true, false, true, true, "Мошкара лезет в глаза волчице - она дезориентирована.\r\n"},
        {"without eyes", false, false, false, false, "Волчица игнорирует мошкару.\r\n"},
        {"blind already", true, true, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        random_set_override(512);
        // A fresh wolf for each case, so that neither the daze nor the missing eyes of an earlier
        // one carry over.
        CHAR_DATA* victim = w.add_mobile(w.wolf_proto, w.glade);
        rt_toughen(victim);
        // Fixes the expected hitroll penalty: 21 / 4 is 5 in whole numbers, so the modifier is
        // -15.
        victim->level = 21;
        if (!c.eyes)
            victim->parts &= ~PART_EYE;
        if (c.blind)
            char_add_affect(victim, JOIN_STRONGER, gsn_blindness, AFFECT_FROM_SPELL, 5, 10,
                            {{APPLY_AFFECT_BITS, int64_t(AFF_BLIND)}});
        ASSERT_TRUE(rt_cast(gsn_midges, victim));
        SUSTAINED_SPELL* link = rt_link(gsn_midges, victim);
        ASSERT_NE(link, nullptr);
        // Copied before the round, because the round may remove the link and leave the pointer
        // dangling.
        const int link_level = link->level;
        // Throws away the text of the cast, so that the next take holds what the round itself
        // said.
        out.take(w.maria);

        rt_round();
        EXPECT_EQ(out.take(w.maria), c.room_hears);
        EXPECT_EQ(rt_link(gsn_midges, victim) != nullptr, c.link_stays);
        const AFFECT* af = rt_affect(victim, gsn_dirt_kicking);
        // A victim who is blind already gets no second daze and the room hears nothing, but the
        // link stays, unlike that of a victim without eyes, which ends at once.
        ASSERT_EQ(af != nullptr, c.dazed);
        if (!af)
            continue;
        EXPECT_EQ(af->origin, AFFECT_FROM_ROOM);
        EXPECT_EQ(af->level, link_level);
        EXPECT_EQ(af->duration, 4 * PULSES_PER_SECOND);
        EXPECT_TRUE(uint64_t(victim->affected_by) & AFF_BLIND);
        // The daze consists of several entries under one skill, and rt_affect returns a single one
        // of them, so the hitroll entry is searched for in the whole group.
        const AFFECT_LIST group = victim->affected.select_type(gsn_dirt_kicking);
        const bool hitroll = std::any_of(group.begin(), group.end(), [](const AFFECT& a) {
            return a.apply == APPLY_HITROLL && a.modifier == -3 * (21 / 4);
        });
        EXPECT_TRUE(hitroll);
        // The sighted wolf's link would go on working in the next case's round and add its line to
        // what Maria hears there.
        sustained_spells_clear(w.glade->sustained_spells);
    }
}

TEST_F(RootsTest, APlayerPlaguedByMidgesIsToldSo)
{
    random_set_override(512);
    rt_toughen(w.maria);
    // The midges are an attack, so both players must take part in player killing before the druid
    // can cast them at Maria.
    rt_join_pk(druid);
    rt_join_pk(w.maria);
    ASSERT_TRUE(rt_cast(gsn_midges, w.maria));
    ASSERT_NE(rt_link(gsn_midges, w.maria), nullptr);
    // Both listeners are emptied after the cast, so each then holds the round's line alone: Maria
    // the one addressed to her, Ivan the one that names her.
    out.take(w.maria);
    out.take(w.ivan);
    rt_round();
    EXPECT_EQ(out.take(w.maria), "Мошкара лезет тебе в глаза - ты дезориентирована.\r\n");
    EXPECT_EQ(out.take(w.ivan), "Мошкара лезет в глаза Марии - она дезориентирована.\r\n");
}

} // namespace druid_roots_tests
