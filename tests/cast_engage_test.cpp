// Running a spell object, casts from inside a spell, the victim's reaction
// to a cast, the permission checks spells share and the spells of magic
// objects.
#include "magic.h"

#include "comm.h"
#include "fight.h"
#include "fight_rules.h"
#include "group.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "riding.h"
#include "skills.h"
#include "std/scoped_value.h"

#include "support/output_capture.h"
#include "support/spell_watch.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The fixture pins current_time to this value, so a test can tell that something was stamped by
// the cast under test: HelpingAFighterDrawsTheCasterIntoTheFight sets last_fight_time to -1 and
// then looks for exactly this number.
constexpr int64_t CAST_ENGAGE_NOW = 1700000000;
// Given to the gsn_sleep row alone. The case table provokes that row both ways: a direct cast
// leaves a grudge but no fight, an indirect call starts the fight as well.
constexpr uint64_t CAST_ENGAGE_DIRECT_NO_FIGHT = 0x2; // high row flag

// Ivan (level 10) and Maria (12) in the square with connections, neither in
// player killing; a she-wolf beside them. The test spells: an attack, a
// help, an attack that a direct cast does not fight over, a double action,
// release charm and remove curse; every row is watched.
class CastEngageTest : public ::testing::Test {
public:
    // Each test starts from a pinned clock, an attack outcome of 0, no ordering master and casts
    // that are not silent. Setups write cast_is_silent directly and do not put it back themselves;
    // that is left to the scoped members.
    CastEngageTest()
        : time_(current_time, CAST_ENGAGE_NOW), outcome_(attack_outcome, 0), master_(ordering_master, nullptr),
          silent_(cast_is_silent, false)
    {
        // The override is global and some tests set it to 1 or 100, so it is set to 0 both here
        // and in the destructor; a test that needs another roll sets it after this point.
        random_set_override(0);
        ivan = w.ivan;
        maria = w.maria;
        maria->pcdata->undamn();
        wolf = w.add_mobile(w.wolf_proto, w.square);
        for (CHAR_DATA* ch : {ivan, maria})
            out.attach(ch);
        spells.make_spell(gsn_magic_missile, TAR_CHAR | TAR_ATTACK);
        spells.make_spell(gsn_cure_light, TAR_CHAR | TAR_DEFENSIVE);
        // The same target flags as magic missile, so a difference in outcome between the two rows
        // comes from the high row flag and not from the kind of target.
        spells.make_spell(gsn_sleep, TAR_CHAR | TAR_ATTACK, CAST_ENGAGE_DIRECT_NO_FIGHT);
        spells.make_spell(gsn_cancellation, TAR_CHAR | TAR_DEFENSIVE | TAR_DUAL);
        spells.make_spell(gsn_release_charm, TAR_CHAR | TAR_DEFENSIVE);
        spells.make_spell(gsn_remove_curse, TAR_CHAR | TAR_DEFENSIVE);
    }
    // The body runs before the members are destroyed, while the world still holds Ivan and Maria.
    // It undoes groups that a case formed between them, as AreaSpellSparesTheGroup does; a case
    // that puts a mobile into a group has to take it out itself.
    ~CastEngageTest() override
    {
        random_set_override(0);
        for (CHAR_DATA* ch : {ivan, maria})
            group_forget(ch);
    }

    // A further wolf from the same prototype, distinct from the member wolf; without a room it
    // stands in the square with the others. Useful as a second victim, an opponent or a pet's
    // master.
    CHAR_DATA* mobile(ROOM_INDEX_DATA* room = nullptr) { return w.add_mobile(w.wolf_proto, room ? room : w.square); }
    CHAR_DATA* player(const char* name, int level)
    {
        CHAR_DATA* ch = w.add_player(name, name, SEX_MALE, level, w.square);
        out.attach(ch);
        return ch;
    }
    // A fight is two one-way links, so it is begun from both sides. The engagement tests look at
    // both fighting pointers, and a case that needs just one side sets the pointer by hand.
    static void fight(CHAR_DATA* a, CHAR_DATA* b)
    {
        begin_fighting(a, b);
        begin_fighting(b, a);
    }
    // Sets three things: master, leader and the charm bit. A loop that uses the same wolf again
    // has to clear all three, or the next case would still see somebody's pet.
    static void tame(CHAR_DATA* pet, CHAR_DATA* master)
    {
        pet->master = pet->leader = master;
        pet->affected_by |= int64_t(AFF_CHARM);
    }

    // Members are built in this order and destroyed in reverse, so the world outlives the output
    // capture and the spell watch. They are public because the setups in the case tables are free
    // functions that reach them through a reference to the fixture.
    TinyWorld w;
    OutputCapture out;
    SpellWatch spells;
    // These three point at characters that belong to the world; the fixture does not free them.
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* wolf = nullptr;

private:
    // Declared last, so these are set after the world is built and are the first members to go,
    // while the world and the spell watch still exist.
    ScopedValue<int64_t> time_;
    ScopedValue<int> outcome_;
    ScopedValue<CHAR_DATA*> master_;
    ScopedValue<bool> silent_;
};

// ---------------------------------------------------------------------------
// Running the spell object

TEST_F(CastEngageTest, InvokeAsksThePrecheckOnlyWhenToldAndStopsOnItsRefusal)
{
    struct Case {
        const char* what;
        int flags;
        // What the pre-check would answer if it were asked. It is true in two rows that do not
        // ask, to show that a refusal has no weight without INVOKE_PRECHECK.
        bool refuses;
        bool prechecked;
        bool ran;
    };
    const Case cases[] = {
        {"no flags: the body alone", 0, true, false, true},
        {"pre-check allows", INVOKE_PRECHECK, false, true, true},
        {"pre-check refuses", INVOKE_PRECHECK, true, true, false},
        {"deflection possible: nothing deflects yet", INVOKE_PRECHECK | INVOKE_DEFLECT, false, true, true},
        {"deflection without the pre-check", INVOKE_DEFLECT, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spells.clear();
        // Assigned on each turn, with an empty list when nothing is refused, so the refusal of one
        // case cannot leak into the next.
        spells.refused = c.refuses ? std::vector<int>{gsn_cure_light} : std::vector<int>{};
        CastContext cast(gsn_cure_light, 24, ivan, maria, AFFECT_FROM_POTION);

        // The return value tells whether the body ran: with a refusing pre-check that was asked it
        // is false, and no body is recorded.
        EXPECT_EQ(cast.invoke(c.flags), c.ran);
        ASSERT_EQ(spells.prechecks.size(), c.prechecked ? 1u : 0u);
        // An assertion and not an expectation, because the first recorded body is indexed just
        // below.
        ASSERT_EQ(spells.bodies.size(), c.ran ? 1u : 0u);
        if (c.ran) {
            const SpellCall& body = spells.bodies[0];
            EXPECT_EQ(body.prechecked, c.prechecked);
            EXPECT_EQ(body.level, 24);
            EXPECT_EQ(body.caster, ivan);
            EXPECT_EQ(body.victim, maria);
            EXPECT_EQ(body.source, AFFECT_FROM_POTION);
            EXPECT_EQ(body.room, w.square);
        }
    }
}

// The outer spell's body casts four more spells through its own context: at Maria, at a torch, at
// a text and at the outer victim. The recorded bodies then show what each inner cast inherits from
// the outer one and what it sets anew.
TEST_F(CastEngageTest, SecondaryCastsKeepCasterTextAndStateAndAskThePrecheck)
{
    const int outer = gsn_magic_missile;
    const int inner = gsn_cure_light;
    OBJ_DATA* torch = w.give_object(w.torch_proto, ivan);
    // Maria is moved away so that the rooms differ: the cast at her must run in the market, while
    // the ones at the torch and at the text stay in the square.
    maria->put_in_room(w.market, false);
    spells.on_body = [&](const SpellCall& call, CastContext& cast) {
        // The callback runs for the inner bodies too. Without this return each of them would cast
        // four more spells, and the recursion would not end.
        if (call.skill != outer)
            return;
        // The levels 15 to 18 differ from each other and from the outer 30, so each recorded body
        // can be matched to the call that made it.
        cast.cast_on_char(inner, 15, maria);
        cast.cast_on_obj(inner, 16, torch);
        cast.cast_on_text(inner, 17, "громко");
        // The wolf is also the outer cast's victim, which makes this the one inner cast that keeps
        // the engaged flag.
        cast.cast_on_char(inner, 18, wolf);
    };
    CastContext cast(outer, 30, ivan, wolf, AFFECT_FROM_SPELL);
    // The outer text is passed on to the inner casts at a character or an object; only the cast at
    // a text replaces it with its own.
    cast.text = "волк";
    // Two flags with different fates: the one against learning reaches all four inner casts, while
    // the engaged one is dropped for Maria, the torch and the text, since those are not the victim
    // that was engaged.
    cast.state = CAST_STATE_NO_LEARNING | CAST_STATE_ENGAGED;

    ASSERT_TRUE(cast.invoke(0));

    struct Expected {
        int level;
        CHAR_DATA* victim;
        OBJ_DATA* obj;
        ROOM_INDEX_DATA* room;
        int kind;
        const char* text;
        uint32_t state; // engaged only for the same victim
    };
    const Expected expected[] = {
        {15, maria, nullptr, w.market, CAST_TARGET_CHAR, "волк", CAST_STATE_NO_LEARNING},
        {16, nullptr, torch, w.square, CAST_TARGET_OBJ, "волк", CAST_STATE_NO_LEARNING},
        {17, nullptr, nullptr, w.square, CAST_TARGET_TEXT, "громко", CAST_STATE_NO_LEARNING},
        {18, wolf, nullptr, w.square, CAST_TARGET_CHAR, "волк", CAST_STATE_NO_LEARNING | CAST_STATE_ENGAGED},
    };
    // One outer body and four inner ones. The outer body is recorded before its callback casts the
    // others, so it has index 0 and the expected rows start at index 1.
    ASSERT_EQ(spells.bodies.size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const SpellCall& body = spells.bodies[i + 1];
        const Expected& e = expected[i];
        EXPECT_EQ(body.skill, inner);
        EXPECT_TRUE(body.prechecked);
        EXPECT_EQ(body.source, AFFECT_FROM_SECONDARY);
        EXPECT_EQ(body.caster, ivan);
        EXPECT_EQ(body.level, e.level);
        EXPECT_EQ(body.victim, e.victim);
        EXPECT_EQ(body.obj, e.obj);
        EXPECT_EQ(body.room, e.room);
        EXPECT_EQ(body.target_kind, e.kind);
        EXPECT_EQ(body.text, e.text);
        EXPECT_EQ(body.state, e.state);
    }

    // A refusing pre-check keeps the secondary body from running.
    spells.clear();
    // Only the inner spell is refused, and the callback is still in place after clear(), so the
    // outer body runs again and tries its four casts once more.
    spells.refused = {inner};
    ASSERT_TRUE(cast.invoke(0));
    EXPECT_EQ(spells.performed(), std::vector<int>{outer});
    // Four and not five: the outer cast is invoked without flags and asks no pre-check, while each
    // of the four inner casts asks one and is stopped by it.
    EXPECT_EQ(spells.prechecks.size(), 4u);
}

// ---------------------------------------------------------------------------
// The victim's reaction

enum class CastEngageCall { ProvokeDirect, ProvokeIndirect, StartFight, ProvokeVictim };

// One row of the engagement table: a scene, the call made in it, and three outcomes that vary
// independently. A direct cast at a wolf in another room, for example, starts no fight and yet
// leaves a grudge.
struct CastEngageCase {
    const char* name;
    // Sets the world up; returns the victim (Ivan casts).
    std::function<CHAR_DATA*(CastEngageTest&)> setup;
    // The address and not the number: the table is filled during static initialisation, and the
    // test reads the variable only when it runs.
    int* skill;
    CastEngageCall call;
    int source;
    // A result of 0 does not promise a fight. It is also expected for a sleeping, dead or charmed
    // victim and for a silent cast, so the two fields below have to be checked on their own.
    int result; // ignored for ProvokeVictim
    bool fights;     // caster and victim fight each other afterwards
    bool remembers;  // the mobile victim holds a grudge
};

// GoogleTest finds this function by its name and argument type and uses it to print the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const CastEngageCase& c, std::ostream* os)
{
    *os << c.name;
}

// The plain scene, with nothing changed: the fixture's wolf, awake and in Ivan's room. Rows that
// use it differ only in the spell, the call or the source.
CHAR_DATA* cast_engage_awake_wolf(CastEngageTest& t)
{
    return t.wolf;
}

// Most rows change one thing from SameRoomDirect. Reading neighbours together shows the rules:
// with the wolf in the market, the indirect call gives 0 and no grudge, the direct one 3 and a
// grudge, and start_fight 3 without a grudge.
const CastEngageCase cast_engage_cases[] = {
    {"SameRoomDirect", cast_engage_awake_wolf, &gsn_magic_missile, CastEngageCall::ProvokeDirect, AFFECT_FROM_SPELL, 0, true, true},
    {"SameRoomIndirect", cast_engage_awake_wolf, &gsn_magic_missile, CastEngageCall::ProvokeIndirect, AFFECT_FROM_SPELL, 0, true,
     true},
    {"StartFightSameRoom", cast_engage_awake_wolf, &gsn_magic_missile, CastEngageCall::StartFight, AFFECT_FROM_SPELL, 0, true, true},
    {"OtherRoomIndirect",
     [](CastEngageTest& t) {
         t.wolf->put_in_room(t.w.market, false);
         return t.wolf;
     },
     &gsn_magic_missile, CastEngageCall::ProvokeIndirect, AFFECT_FROM_SPELL, 0, false, false},
    {"OtherRoomDirect",
     [](CastEngageTest& t) {
         // Unlike the indirect row above, a direct cast from afar is remembered by the wolf,
         // although no fight can begin between two rooms.
         t.wolf->put_in_room(t.w.market, false);
         return t.wolf;
     },
     &gsn_magic_missile, CastEngageCall::ProvokeDirect, AFFECT_FROM_SPELL, 3, false, true},
    {"StartFightOtherRoom",
     [](CastEngageTest& t) {
         t.wolf->put_in_room(t.w.market, false);
         return t.wolf;
     },
     &gsn_magic_missile, CastEngageCall::StartFight, AFFECT_FROM_SPELL, 3, false, false},
    {"AsleepIsHitWithoutAFight",
     [](CastEngageTest& t) {
         // Through provoke a sleeping victim gives 0, so the spell may go on without a fight; the
         // row below makes the same scene and gets 3 from start_fight, which was asked for the
         // fight itself.
         t.wolf->position = POS_SLEEPING;
         return t.wolf;
     },
     &gsn_magic_missile, CastEngageCall::ProvokeDirect, AFFECT_FROM_SPELL, 0, false, false},
    {"StartFightAsleep",
     [](CastEngageTest& t) {
         t.wolf->position = POS_SLEEPING;
         return t.wolf;
     },
     &gsn_magic_missile, CastEngageCall::StartFight, AFFECT_FROM_SPELL, 3, false, false},
    {"OwnCharmedPet",
     [](CastEngageTest& t) {
         // The pet's master is the caster himself, so the attack neither starts a fight nor leaves
         // a grudge.
         CastEngageTest::tame(t.wolf, t.ivan);
         return t.wolf;
     },
     &gsn_magic_missile, CastEngageCall::ProvokeDirect, AFFECT_FROM_SPELL, 0, false, false},
    {"DeadVictim",
     [](CastEngageTest& t) {
         // Only the position is changed. The wolf stays in the world, so its fighting pointer and
         // its memory can still be read after the call.
         t.wolf->position = POS_DEAD;
         return t.wolf;
     },
     &gsn_magic_missile, CastEngageCall::ProvokeDirect, AFFECT_FROM_SPELL, 0, false, false},
    {"DirectCastOfARowThatStartsNoFight", cast_engage_awake_wolf, &gsn_sleep, CastEngageCall::ProvokeDirect, AFFECT_FROM_SPELL, 0,
     false, true},
    {"IndirectCallOfThatRowFights", cast_engage_awake_wolf, &gsn_sleep, CastEngageCall::ProvokeIndirect, AFFECT_FROM_SPELL, 0, true,
     true},
    {"SilentCastGoesUnnoticed",
     [](CastEngageTest& t) {
         // Set during the setup, before the cast is built. The fixture's scoped member holds the
         // value from before the test.
         cast_is_silent = true;
         return t.wolf;
     },
     &gsn_magic_missile, CastEngageCall::ProvokeDirect, AFFECT_FROM_SPELL, 0, false, false},
    {"PotionUnnoticedWithoutDetectMagic", cast_engage_awake_wolf, &gsn_magic_missile, CastEngageCall::ProvokeDirect,
     AFFECT_FROM_POTION, 0, false, false},
    {"PotionNoticedWithDetectMagic",
     [](CastEngageTest& t) {
         // The same potion as in the row above, where the wolf notices nothing. The notice needs
         // both this bit and the roll set on the next line.
         t.wolf->affected_by |= int64_t(AFF_DETECT_MAGIC);
         random_set_override(100); // within the alertness of 100 + 25
         return t.wolf;
     },
     &gsn_magic_missile, CastEngageCall::ProvokeDirect, AFFECT_FROM_POTION, 0, true, true},
    {"TheGodsProtectATrainer",
     [](CastEngageTest& t) {
         // A protected mobile gives a result of its own, 1, and there is no fight; the wolf still
         // remembers who tried.
         t.wolf->act |= ACT_TRAIN;
         return t.wolf;
     },
     &gsn_magic_missile, CastEngageCall::ProvokeDirect, AFFECT_FROM_SPELL, 1, false, true},
    {"HelpToAMobileStartsNothing", cast_engage_awake_wolf, &gsn_cure_light, CastEngageCall::ProvokeDirect, AFFECT_FROM_SPELL, 0,
     false, false},
    {"HarmfulBodyProvokesItsVictim", cast_engage_awake_wolf, &gsn_magic_missile, CastEngageCall::ProvokeVictim, AFFECT_FROM_SPELL, 0,
     true, true},
    {"SilentHarmfulBodyDoesNot",
     [](CastEngageTest& t) {
         cast_is_silent = true;
         return t.wolf;
     },
     &gsn_magic_missile, CastEngageCall::ProvokeVictim, AFFECT_FROM_SPELL, 0, false, false},
};

// The parameter is added in a subclass, so the plain TEST_F tests keep the base fixture and the
// setups can go on taking a CastEngageTest reference.
class CastEngageResults : public CastEngageTest, public ::testing::WithParamInterface<CastEngageCase> {};

TEST_P(CastEngageResults, EngageTheVictimAsItsStateAllows)
{
    const CastEngageCase& c = GetParam();
    // The setup comes first, so the cast is built on the finished scene, with the victim already
    // moved, asleep or tamed.
    CHAR_DATA* victim = c.setup(*this);
    CastContext cast(*c.skill, 20, ivan, victim, c.source);
    switch (c.call) {
    case CastEngageCall::ProvokeDirect:
        // A null first argument stands for the cast's own victim; OneCastEngagesItsVictimOnce
        // passes somebody else there. The second argument tells a direct cast from an indirect
        // one.
        EXPECT_EQ(cast.provoke(nullptr, true, 0), c.result);
        break;
    case CastEngageCall::ProvokeIndirect:
        EXPECT_EQ(cast.provoke(nullptr, false, 0), c.result);
        break;
    case CastEngageCall::StartFight:
        EXPECT_EQ(cast.start_fight(victim, 0), c.result);
        break;
    case CastEngageCall::ProvokeVictim:
        // Gives no result to compare; its effect shows only in the fight and the grudge checked
        // below.
        cast.provoke_victim();
        break;
    }
    // Counts as a fight only when both links are set, each side pointing at the other.
    EXPECT_EQ(ivan->fighting == victim && victim->fighting == ivan, c.fights);
    EXPECT_EQ(victim->remembers(ivan), c.remembers);
}

// The last argument turns the row's name into part of the test name. GoogleTest wants such names
// to be unique and made of letters and digits, so a new row needs a name without spaces.
INSTANTIATE_TEST_SUITE_P(CastEngage, CastEngageResults, ::testing::ValuesIn(cast_engage_cases),
                         [](const ::testing::TestParamInfo<CastEngageCase>& info) { return std::string(info.param.name); });

// The engagement is kept in the cast's state. The first start_fight sets the flag and a second one
// for the same victim declines, while provoke at a victim who already fights the caster still lets
// the spell go on.
TEST_F(CastEngageTest, OneCastEngagesItsVictimOnce)
{
    CHAR_DATA* other = mobile();
    CastContext cast(gsn_magic_missile, 20, ivan, wolf, AFFECT_FROM_SPELL);

    EXPECT_EQ(cast.start_fight(wolf, 0), PROVOKE_GO_ON);
    EXPECT_TRUE(cast.state & CAST_STATE_ENGAGED);
    EXPECT_EQ(cast.start_fight(wolf, 0), PROVOKE_NOT_ENGAGED) << "a second call in the same cast";
    EXPECT_EQ(cast.provoke(nullptr, true, 0), PROVOKE_GO_ON) << "the victim fights the caster already";

    // Provoking someone else starts that engagement anew.
    EXPECT_EQ(cast.provoke(other, true, 0), PROVOKE_GO_ON);
    // Ivan is already fighting the first wolf by now, so only the new victim's side of the
    // engagement is looked at.
    EXPECT_EQ(other->fighting, ivan);
}

// The horse is the caster of the cast, yet the fight is linked between the wolf and the rider; the
// horse's own fighting pointer plays no part in the checks.
TEST_F(CastEngageTest, ARiddenCasterSendsItsRiderIntoTheFight)
{
    CHAR_DATA* horse = mobile();
    link_rider(ivan, horse);
    CastContext cast(gsn_magic_missile, 20, horse, wolf, AFFECT_FROM_FEATURE);

    EXPECT_EQ(cast.start_fight(wolf, 0), PROVOKE_GO_ON);
    EXPECT_EQ(wolf->fighting, ivan);
    EXPECT_EQ(ivan->fighting, wolf);
    // The fixture's destructor undoes groups but not riding, so the test parts rider and horse
    // itself.
    unlink_rider(ivan, false);
}

// Asks the rule directly, without a cast. What is neutral depends on the spell and on the target's
// state together: remove curse is neutral until the target is cursed, a heal on one's own pet
// until the pet fights, and on a sleeper cure poison is neutral where a heal is not.
TEST_F(CastEngageTest, NeutralHelpIsHelpThatTakesNoSide)
{
    struct Case {
        const char* what;
        int* skill;
        // Changes the target's state and returns it. The changes stay on the shared Maria and wolf
        // until the end of the turn.
        std::function<CHAR_DATA*(CastEngageTest&)> target;
        bool neutral;
    };
    const Case cases[] = {
        {"remove curse on someone uncursed", &gsn_remove_curse, [](CastEngageTest& t) { return t.maria; }, true},
        {"remove curse on the cursed",
         &gsn_remove_curse,
         [](CastEngageTest& t) {
             t.maria->affected_by |= int64_t(AFF_CURSE);
             return t.maria;
         },
         false},
        {"one's own idle pet",
         &gsn_cure_light,
         [](CastEngageTest& t) {
             CastEngageTest::tame(t.wolf, t.ivan);
             return t.wolf;
         },
         true},
        {"one's own pet in a fight",
         &gsn_cure_light,
         [](CastEngageTest& t) {
             CastEngageTest::tame(t.wolf, t.ivan);
             // The opponent is a new mobile, so the pet is in a real fight in which neither Ivan
             // nor Maria takes part.
             CastEngageTest::fight(t.wolf, t.mobile());
             return t.wolf;
         },
         false},
        {"somebody else's idle pet",
         &gsn_cure_light,
         [](CastEngageTest& t) {
             CastEngageTest::tame(t.wolf, t.maria);
             return t.wolf;
         },
         false},
        {"cure poison on a sleeper",
         &gsn_cure_poison,
         [](CastEngageTest& t) {
             t.maria->affected_by |= int64_t(AFF_SLEEP);
             return t.maria;
         },
         true},
        {"release dirt on the charmed",
         &gsn_release_dirt,
         [](CastEngageTest& t) {
             t.maria->affected_by |= int64_t(AFF_CHARM);
             return t.maria;
         },
         true},
        {"cure blindness on someone awake", &gsn_cure_blindness, [](CastEngageTest& t) { return t.maria; }, false},
        {"a heal on a sleeper",
         &gsn_cure_light,
         [](CastEngageTest& t) {
             t.maria->affected_by |= int64_t(AFF_SLEEP);
             return t.maria;
         },
         false},
        {"no target", &gsn_remove_curse, [](CastEngageTest&) { return static_cast<CHAR_DATA*>(nullptr); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* target = c.target(*this);
        EXPECT_EQ(is_neutral_help(ivan, target, *c.skill), c.neutral);
        // The cases share one Maria and one wolf. A curse, sleep, charm, master or fight left over
        // would change the next answer, so the state is wiped after each case.
        maria->affected_by = 0;
        wolf->master = wolf->leader = nullptr;
        wolf->affected_by = 0;
        cease_fighting(wolf);
    }
}

// The result of provoke is the same in all cases, so whether Ivan was drawn in is read from his
// last_fight_time. He gets no opponent of his own even when he is drawn in.
TEST_F(CastEngageTest, HelpingAFighterDrawsTheCasterIntoTheFight)
{
    struct Case {
        const char* what;
        int* skill;
        // Maria's opponent, when she fights; Petr stands by.
        std::function<CHAR_DATA*(CastEngageTest&, CHAR_DATA* petr)> opponent;
        bool drawn;
    };
    const Case cases[] = {
        {"a heal on a player fighting a player", &gsn_cure_light, [](CastEngageTest&, CHAR_DATA* petr) { return petr; },
         true},
        {"neutral help draws nobody", &gsn_remove_curse, [](CastEngageTest&, CHAR_DATA* petr) { return petr; }, false},
        {"a wild mobile opponent does not count", &gsn_cure_light,
         [](CastEngageTest& t, CHAR_DATA*) { return t.wolf; }, false},
        {"someone else's pet does",
         &gsn_cure_light,
         [](CastEngageTest& t, CHAR_DATA* petr) {
             // With Petr as its master the wolf counts as a player's side. The row above has the
             // same wolf without a master, and there Ivan stays out of it.
             CastEngageTest::tame(t.wolf, petr);
             return t.wolf;
         },
         true},
        {"she is not fighting", &gsn_cure_light,
         [](CastEngageTest&, CHAR_DATA*) { return static_cast<CHAR_DATA*>(nullptr); }, false},
    };
    CHAR_DATA* petr = player("Petr", 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* opponent = c.opponent(*this, petr);
        // A null opponent means that Maria is not fighting at all, which is the last case.
        if (opponent)
            fight(maria, opponent);
        // The clock does not move during the test, so the value has to be made different before
        // each cast; otherwise a stamp from an earlier case would pass for a new one.
        ivan->last_fight_time = -1;

        CastContext cast(*c.skill, 20, ivan, maria, AFFECT_FROM_SPELL);
        EXPECT_EQ(cast.provoke(nullptr, true, 0), PROVOKE_GO_ON);
        EXPECT_EQ(ivan->last_fight_time == CAST_ENGAGE_NOW, c.drawn) << "the caster's part in the fight is registered";
        EXPECT_EQ(ivan->fighting, nullptr) << "helping is no blow";
        cease_fighting(maria);
        wolf->master = wolf->leader = nullptr;
        wolf->affected_by = 0;
    }
}

// The wolf is the spell's victim, but the engagement is with its master. The wolf itself stays out
// of the fight, and a master who sleeps or is elsewhere gives PROVOKE_NOT_ENGAGED.
TEST_F(CastEngageTest, ReleaseCharmTurnsThePetsMasterOnTheCaster)
{
    struct Case {
        const char* what;
        std::function<CHAR_DATA*(CastEngageTest&)> master; // of the wolf
        int result;
        bool master_fights;
    };
    const Case cases[] = {
        {"a mobile master fights the caster", [](CastEngageTest& t) { return t.mobile(); }, PROVOKE_GO_ON, true},
        {"a sleeping master does not",
         [](CastEngageTest& t) {
             CHAR_DATA* master = t.mobile();
             master->position = POS_SLEEPING;
             return master;
         },
         PROVOKE_NOT_ENGAGED, false},
        {"a master elsewhere does not", [](CastEngageTest& t) { return t.mobile(t.w.market); }, PROVOKE_NOT_ENGAGED,
         false},
        {"releasing one's own pet is no attack", [](CastEngageTest& t) { return t.ivan; }, PROVOKE_GO_ON, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* master = c.master(*this);
        // Overwrites the master from the previous case, so the wolf needs no cleaning between
        // turns.
        tame(wolf, master);

        CastContext cast(gsn_release_charm, 20, ivan, wolf, AFFECT_FROM_SPELL);
        EXPECT_EQ(cast.provoke(nullptr, true, 0), c.result);
        // In the last case the master is Ivan himself. The first condition keeps the expression
        // false there, as there is nobody else who could turn on him.
        EXPECT_EQ(master != ivan && master->fighting == ivan && ivan->fighting == master, c.master_fights);
        EXPECT_EQ(wolf->fighting, nullptr) << "the pet itself is not attacked";
        // The first case leaves Ivan in a fight with the master; it has to end before the next one
        // looks at his fighting pointer.
        cease_fighting(ivan);
    }
}

// ---------------------------------------------------------------------------
// Permission

struct CastPermissionCase {
    const char* name;
    // Sets the world up and asks the check.
    std::function<bool(CastEngageTest&)> check;
    bool allowed;
    // The whole output, line end included. An empty string means that the check must stay quiet,
    // both when it allows and when it refuses without a word.
    const char* ivan_reads;
};

void PrintTo(const CastPermissionCase& c, std::ostream* os)
{
    *os << c.name;
}

// Two ways of keeping quiet are covered. spell_allowed, may_cast_at and beneficial_spell_permitted
// take a flag that turns the message on. The area and item checks take the primary target instead
// and give the reason only when the character asked about is that primary.
const CastPermissionCase cast_permission_cases[] = {
    {"AForbiddenSpell",
     [](CastEngageTest& t) {
         skill_table[gsn_magic_missile].flags |= SKILL_FORBIDDEN;
         return spell_allowed(t.ivan, gsn_magic_missile, true);
     },
     false, "Прости, друг, но это заклинание временно запрещено Бессмертными.\r\n"},
    {"ASkillIsNoSpell", [](CastEngageTest& t) { return spell_allowed(t.ivan, gsn_kick, true); }, false,
     "Это не заклинание.\r\n"},
    {"RowZeroIsNoSpell", [](CastEngageTest& t) { return spell_allowed(t.ivan, 0, true); }, false,
     "Это не заклинание.\r\n"},
    {"ANegativeNumberIsNoSpell", [](CastEngageTest& t) { return spell_allowed(t.ivan, -5, true); }, false,
     "Это не заклинание.\r\n"},
    {"QuietRefusal", [](CastEngageTest& t) { return spell_allowed(t.ivan, gsn_kick, false); }, false, ""},
    {"AnAttackInASafeRoom",
     [](CastEngageTest& t) {
         t.w.square->room_flags |= ROOM_SAFE;
         return may_cast_at(t.ivan, t.wolf, true, gsn_magic_missile);
     },
     false, "Не в этой комнате.\r\n"},
    {"AHelpInASafeRoom",
     [](CastEngageTest& t) {
         t.w.square->room_flags |= ROOM_SAFE;
         return may_cast_at(t.ivan, t.maria, true, gsn_cure_light);
     },
     true, ""},
    {"AMobileTheGodsProtect",
     [](CastEngageTest& t) {
         t.wolf->act |= ACT_TRAIN;
         return may_cast_at(t.ivan, t.wolf, true, gsn_magic_missile);
     },
     false, "Боги этого не одобрят.\r\n"},
    {"KillStealing",
     [](CastEngageTest& t) {
         CastEngageTest::fight(t.wolf, t.maria);
         return may_cast_at(t.ivan, t.wolf, true, gsn_magic_missile);
     },
     false, "Вороватое убийство запрещено.\r\n"},
    {"OnesOwnOpponentIsNoKillStealing",
     [](CastEngageTest& t) {
         CastEngageTest::fight(t.wolf, t.maria);
         // One link is enough here: the wolf fights Maria, but Ivan's own pointer makes it his
         // opponent too. The answer is kept in a variable so that the pointer can be cleared
         // before returning.
         t.ivan->fighting = t.wolf;
         const bool allowed = may_cast_at(t.ivan, t.wolf, true, gsn_magic_missile);
         t.ivan->fighting = nullptr;
         return allowed;
     },
     true, ""},
    {"HelpingAMobileSomebodyElseFights",
     [](CastEngageTest& t) {
         CastEngageTest::fight(t.wolf, t.maria);
         return may_cast_at(t.ivan, t.wolf, true, gsn_cure_light);
     },
     false, "У тебя ничего не получилось.\r\n"},
    {"DoubleActionOnAStrangeMobile",
     [](CastEngageTest& t) { return may_cast_at(t.ivan, t.wolf, true, gsn_cancellation); }, false,
     "Это - не твой монстр.\r\n"},
    {"DoubleActionOnAGroupMobile",
     [](CastEngageTest& t) {
         // The wolf joins Ivan's group just for the question. It is taken out again before the
         // return, because the fixture's destructor forgets only Ivan and Maria.
         group_add_member(t.ivan, t.wolf);
         const bool allowed = may_cast_at(t.ivan, t.wolf, true, gsn_cancellation);
         group_forget(t.wolf);
         return allowed;
     },
     true, ""},
    {"DoubleActionOnAPlayerOutsideTheGroup",
     [](CastEngageTest& t) { return may_cast_at(t.ivan, t.maria, true, gsn_cancellation); }, false,
     "Заклинания двойного действия заблокированы (config cancel off).\r\n"},
    {"DoubleActionOnOneself",
     [](CastEngageTest& t) { return may_cast_at(t.ivan, t.ivan, true, gsn_cancellation); }, true, ""},
    {"ReleasingAPlayersPetIsAnAttackOnHim",
     [](CastEngageTest& t) {
         // Maria is the wolf's master, so the spell is judged as an attack on a player and refused
         // with that text, although its target is a mobile.
         CastEngageTest::tame(t.wolf, t.maria);
         return may_cast_at(t.ivan, t.wolf, true, gsn_release_charm);
     },
     false, "Тебе нельзя нападать на игроков.\r\n"},
    {"HelpingInAFightOneMayNotJoin",
     [](CastEngageTest& t) {
         CastEngageTest::fight(t.maria, t.player("Petr", 12));
         return may_cast_at(t.ivan, t.maria, true, gsn_cure_light);
     },
     false, "Тебе нельзя нападать на игроков.\r\n"},
    {"NeutralHelpInThatFight",
     [](CastEngageTest& t) {
         // The same fight as in the row above, where a heal is refused. Remove curse on the
         // uncursed Maria takes no side, so it is allowed.
         CastEngageTest::fight(t.maria, t.player("Petr", 12));
         return may_cast_at(t.ivan, t.maria, true, gsn_remove_curse);
     },
     true, ""},
    {"QuietHelpRefusal",
     [](CastEngageTest& t) {
         // The scene of HelpingAMobileSomebodyElseFights, asked with the message turned off: still
         // refused, but Ivan reads nothing.
         CastEngageTest::fight(t.wolf, t.maria);
         return beneficial_spell_permitted(t.ivan, t.wolf, false, gsn_cure_light);
     },
     false, ""},
    {"AreaSpellSparesTheCaster",
     [](CastEngageTest& t) { return area_spell_may_hit(t.ivan, t.ivan, t.wolf, gsn_magic_missile); }, false, ""},
    {"AreaSpellSparesTheGroup",
     [](CastEngageTest& t) {
         group_add_member(t.ivan, t.maria);
         return area_spell_may_hit(t.ivan, t.maria, t.wolf, gsn_magic_missile);
     },
     false, ""},
    {"AreaSpellInASafeRoomTellsOfThePrimary",
     [](CastEngageTest& t) {
         t.w.square->room_flags |= ROOM_SAFE;
         return area_spell_may_hit(t.ivan, t.wolf, t.wolf, gsn_magic_missile);
     },
     false, "Не в этой комнате.\r\n"},
    {"AreaSpellInASafeRoomIsQuietOfABystander",
     [](CastEngageTest& t) {
         // Differs from the row above only in the primary target, which is null here. The wolf is
         // then a bystander, so the refusal is the same but no text is sent.
         t.w.square->room_flags |= ROOM_SAFE;
         return area_spell_may_hit(t.ivan, t.wolf, nullptr, gsn_magic_missile);
     },
     false, ""},
    {"AWildMobileSparesBystandersOutsideItsFight",
     [](CastEngageTest& t) { return area_spell_may_hit(t.wolf, t.mobile(), t.ivan, gsn_magic_missile); }, false, ""},
    {"AWildMobileHitsItsOpponent",
     [](CastEngageTest& t) {
         // The wolf is the caster in this row and the one above. A new mobile beside it is spared
         // until the two fight each other.
         CHAR_DATA* other = t.mobile();
         CastEngageTest::fight(t.wolf, other);
         return area_spell_may_hit(t.wolf, other, t.ivan, gsn_magic_missile);
     },
     true, ""},
    {"AreaHelpSkipsAMasqueradedBystander",
     [](CastEngageTest& t) {
         t.maria->affected_by |= int64_t(AFF_MASQUERADE);
         return area_spell_may_help(t.ivan, t.maria, t.ivan, gsn_cure_light);
     },
     false, ""},
    {"AreaHelpReachesAMasqueradedPrimary",
     [](CastEngageTest& t) {
         // The same masquerade as above, but Maria is now the primary target, and for her it does
         // not matter.
         t.maria->affected_by |= int64_t(AFF_MASQUERADE);
         return area_spell_may_help(t.ivan, t.maria, t.maria, gsn_cure_light);
     },
     true, ""},
    {"AreaHelpSkipsTheCastersFoes",
     [](CastEngageTest& t) {
         CastEngageTest::fight(t.ivan, t.wolf);
         return area_spell_may_help(t.ivan, t.wolf, t.ivan, gsn_cure_light);
     },
     false, ""},
    {"ItemCastTellsOfThePrimary",
     [](CastEngageTest& t) { return may_item_cast_at(t.ivan, t.wolf, t.wolf, gsn_kick); }, false,
     "Это не заклинание.\r\n"},
    {"ItemCastIsQuietOfABystander",
     [](CastEngageTest& t) { return may_item_cast_at(t.ivan, t.wolf, t.maria, gsn_kick); }, false, ""},
    {"ItemAttackSparesTheCastersGroup",
     [](CastEngageTest& t) {
         // Maria is in Ivan's group and is not the primary target, so she is spared and Ivan is
         // told nothing.
         group_add_member(t.ivan, t.maria);
         return may_item_cast_at(t.ivan, t.maria, t.wolf, gsn_magic_missile);
     },
     false, ""},
};

class CastEngagePermission : public CastEngageTest, public ::testing::WithParamInterface<CastPermissionCase> {};

TEST_P(CastEngagePermission, RefusesWithItsText)
{
    const CastPermissionCase& c = GetParam();
    EXPECT_EQ(c.check(*this), c.allowed);
    // Read after the check has run and compared as a whole, so an extra line fails the test as
    // surely as a missing one.
    EXPECT_EQ(out.take(ivan), c.ivan_reads);
}

INSTANTIATE_TEST_SUITE_P(CastEngage, CastEngagePermission, ::testing::ValuesIn(cast_permission_cases),
                         [](const ::testing::TestParamInfo<CastPermissionCase>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// The spells of a magic object

// A staff of three spells: a help, one that takes only a carried object,
// and an attack. The caller walks them as the object commands do.
class CastEngageItemTest : public CastEngageTest {
public:
    // The base constructor has already made Ivan and the rows for the heal and the attack, so only
    // the row for a carried object is added here.
    CastEngageItemTest()
    {
        spells.make_spell(gsn_enchant_armor, TAR_OBJ | TAR_OBJ_INVENTORY);
        staff = w.give_object(w.torch_proto, ivan);
        // The numbers go into slots 1 to 3 of this object, not of its prototype. A cast at a
        // character must skip the middle one, so the tests can see whether the walk goes on past
        // it.
        staff->value[1] = gsn_cure_light;
        staff->value[2] = gsn_enchant_armor;
        staff->value[3] = gsn_magic_missile;
        ivan->pcdata->config |= CONFIG_MATH;
    }

    // The spells that were released, as the object commands release them.
    int release(CastContext& cast, bool really = true)
    {
        // All three slots are checked once, before the first spell is released.
        EXPECT_TRUE(cast.check_item_spells(staff, 1, 3));
        int released = 0;
        // The walk ends at the first slot without a spell number, even if a later one is filled.
        for (int slot = 1; slot <= 3 && staff->value[slot] > 0; ++slot) {
            // One context serves the whole walk, and only its skill changes from slot to slot;
            // caster, victim, level and source stay the same.
            cast.skill = staff->value[slot];
            // Counted before the cast, so the total includes skipped spells and the one that stops
            // the walk: three spells of which one does not fit give 3, and a victim dead after the
            // first gives 1.
            ++released;
            // False means that the rest of the object's spells must not be released. A spell that
            // merely does not fit gives true, and the walk goes on.
            if (!cast.cast_from_item(really))
                break;
        }
        return released;
    }

    OBJ_DATA* staff = nullptr;
};

TEST_F(CastEngageItemTest, SkipsTheSpellThatDoesNotFitAndCastsTheOthers)
{
    // The skill is 0 because release() sets it from the slot before each cast.
    CastContext cast(0, 25, ivan, wolf, AFFECT_FROM_STAFF);

    // All three are released but only two bodies run: the middle spell wants a carried object, and
    // the target is a character.
    EXPECT_EQ(release(cast), 3);
    EXPECT_EQ(spells.performed(), (std::vector<int>{gsn_cure_light, gsn_magic_missile}));
    for (const SpellCall& body : spells.bodies) {
        EXPECT_TRUE(body.prechecked);
        EXPECT_EQ(body.victim, wolf);
        EXPECT_EQ(body.level, 25);
        EXPECT_EQ(body.source, AFFECT_FROM_STAFF);
    }
    EXPECT_EQ(ivan->pcdata->fight_stats.casts, 2) << "the skipped spell is not counted";
    EXPECT_EQ(wolf->fighting, nullptr) << "a staff goes unnoticed without detect magic";
    EXPECT_EQ(out.take(ivan), "");
}

TEST_F(CastEngageItemTest, AVictimThatNoticesTheStaffFightsBack)
{
    // Without this bit the same staff goes unnoticed, as the previous test shows. The fight that
    // follows does not stop the walk: both fitting spells are still cast.
    wolf->affected_by |= int64_t(AFF_DETECT_MAGIC);
    random_set_override(1);
    CastContext cast(0, 25, ivan, wolf, AFFECT_FROM_STAFF);

    release(cast);
    EXPECT_EQ(wolf->fighting, ivan);
    EXPECT_EQ(spells.performed(), (std::vector<int>{gsn_cure_light, gsn_magic_missile}));
}

TEST_F(CastEngageItemTest, ADeadVictimStopsTheRest)
{
    // The heal in slot 1 runs first and leaves the victim dead, so cast_from_item answers false
    // and the attack in slot 3 is not reached.
    spells.on_body = [this](const SpellCall&, CastContext&) { wolf->position = POS_DEAD; };
    CastContext cast(0, 25, ivan, wolf, AFFECT_FROM_STAFF);

    EXPECT_EQ(release(cast), 1);
    EXPECT_EQ(spells.performed(), std::vector<int>{gsn_cure_light});
    wolf->position = POS_STANDING;
}

TEST_F(CastEngageItemTest, WithoutTheCastFlagNothingIsCast)
{
    CastContext cast(0, 25, ivan, wolf, AFFECT_FROM_STAFF);

    // The walk still passes all three slots, but without the flag neither a pre-check nor a body
    // is run.
    EXPECT_EQ(release(cast, false), 3);
    EXPECT_TRUE(spells.bodies.empty());
    EXPECT_TRUE(spells.prechecks.empty());
}

TEST_F(CastEngageItemTest, AnAttackIsHeldBackInASafeRoomQuietly)
{
    // The attack is dropped and the heal is still cast. Unlike may_cast_at with its message turned
    // on, the object gives Ivan no reason.
    w.square->room_flags |= ROOM_SAFE;
    CastContext cast(0, 25, ivan, wolf, AFFECT_FROM_STAFF);

    release(cast);
    EXPECT_EQ(spells.performed(), std::vector<int>{gsn_cure_light});
    EXPECT_EQ(out.take(ivan), "");
}

// Each case remakes the row with other place flags and puts a new torch somewhere. The body runs
// only where the two agree; with TAR_OBJ alone no place is asked for, and even a torch inside a
// bag fits.
TEST_F(CastEngageItemTest, AnObjectTargetFitsOnlyWhereTheRowLooks)
{
    struct Case {
        const char* what;
        int target;
        // Puts the object where the case needs it.
        std::function<void(CastEngageItemTest&, OBJ_DATA*)> place;
        bool fits;
    };
    const Case cases[] = {
        {"carried, row looks in the inventory", TAR_OBJ | TAR_OBJ_INVENTORY, [](CastEngageItemTest&, OBJ_DATA*) {}, true},
        {"carried, row looks in the inventory first", TAR_OBJ | TAR_OBJ_INVENTORY2, [](CastEngageItemTest&, OBJ_DATA*) {},
         true},
        {"carried, row looks only on the floor", TAR_OBJ | TAR_OBJ_ROOM, [](CastEngageItemTest&, OBJ_DATA*) {}, false},
        {"worn, row looks in the inventory", TAR_OBJ | TAR_OBJ_INVENTORY,
         [](CastEngageItemTest&, OBJ_DATA* obj) { obj->wear_loc = WEAR_HOLD; }, false},
        {"worn, row looks at what is worn", TAR_OBJ | TAR_OBJ_WORN,
         [](CastEngageItemTest&, OBJ_DATA* obj) { obj->wear_loc = WEAR_HOLD; }, true},
        {"on the floor, row looks on the floor", TAR_OBJ | TAR_OBJ_ROOM,
         [](CastEngageItemTest& t, OBJ_DATA* obj) {
             // The torch is handed to Ivan before the case begins, so it has to leave his hands
             // before it is put into the room.
             obj->remove_from_carrier();
             obj->into_room(t.w.square);
         },
         true},
        {"on the floor, row looks in the inventory", TAR_OBJ | TAR_OBJ_INVENTORY,
         [](CastEngageItemTest& t, OBJ_DATA* obj) {
             obj->remove_from_carrier();
             obj->into_room(t.w.square);
         },
         false},
        {"inside a bag, any place", TAR_OBJ,
         [](CastEngageItemTest& t, OBJ_DATA* obj) {
             OBJ_DATA* bag = t.w.give_object(t.w.bag_proto, t.ivan);
             obj->remove_from_carrier();
             obj->into_container(bag);
         },
         true},
        {"a row for characters only", TAR_CHAR | TAR_DEFENSIVE, [](CastEngageItemTest&, OBJ_DATA*) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spells.clear();
        spells.make_spell(gsn_enchant_armor, c.target);
        // A new torch for each case, because the setups wear it, drop it or pack it away; it is
        // destroyed at the end of the turn.
        OBJ_DATA* target = w.give_object(w.torch_proto, ivan);
        c.place(*this, target);
        CastContext cast(gsn_enchant_armor, 25, ivan, target, AFFECT_FROM_STAFF);

        // True in the cases that do not fit as well: a mismatch skips one spell and does not stop
        // the object, so the count of bodies is what tells them apart.
        EXPECT_TRUE(cast.cast_from_item(true));
        EXPECT_EQ(spells.bodies.size(), c.fits ? 1u : 0u);
        destroy_object(target);
    }
}

TEST_F(CastEngageItemTest, TextAndAreaSpellsNeedTheirRowFlags)
{
    struct Case {
        const char* what;
        int target;
        // Chooses the context built for a character instead of the one with a text. The victim in
        // it is null unless the row has TAR_SELF, in which case it is the wolf.
        bool with_victim;
        bool fits;
    };
    const Case cases[] = {
        {"a text row with a text", TAR_TEXT, false, true},
        {"an area row with a text", TAR_AREA, false, true},
        {"a character row with a text", TAR_CHAR | TAR_DEFENSIVE, false, false},
        {"an area row without a victim", TAR_CHAR | TAR_AREA | TAR_ATTACK, true, true},
        {"a character row without a victim", TAR_CHAR | TAR_ATTACK, true, false},
        {"a self-only row at somebody else", TAR_CHAR | TAR_SELF | TAR_DEFENSIVE, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spells.clear();
        spells.make_spell(gsn_enchant_armor, c.target);
        CastContext text_cast(gsn_enchant_armor, 25, ivan, "слова", AFFECT_FROM_STAFF);
        CastContext char_cast(gsn_enchant_armor, 25, ivan,
                              (c.target & TAR_SELF) ? wolf : static_cast<CHAR_DATA*>(nullptr), AFFECT_FROM_STAFF);
        // Both contexts are built in each turn and one is used. With TAR_SELF the wolf is not the
        // caster, so no body runs; with TAR_AREA a null victim is enough, and one does.
        CastContext& cast = c.with_victim ? char_cast : text_cast;

        EXPECT_TRUE(cast.cast_from_item(true));
        EXPECT_EQ(spells.bodies.size(), c.fits ? 1u : 0u);
    }
}

} // namespace
