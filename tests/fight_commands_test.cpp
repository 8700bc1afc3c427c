// The strikes of plain fighting: backstab, bash and its stages, berserk,
// dirt, kick, trip and the gods' slay, each with its refusals in their order
// and its chance driven by forced rolls.
#include "handlers.h"

#include "affects.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_commands.h"
#include "fight_rules.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "riding.h"
#include "skills.h"
#include "resist.h"
#include "stats.h"
#include "wear.h"

#include "std/scoped_value.h"

#include "support/damage_watch.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// A sentinel outside the outcome codes 0 to 3 that the cases expect. The scene writes it into
// attack_outcome, so a command that never sets the code can be told from one that sets it to 0.
constexpr int STRIKE_UNTOUCHED = 99;

// Ivan (level 10, every strike at 100) and Maria watching in the square,
// a she-wolf of Ivan's level, size and build that stands on two legs, and a
// horse. Rolls are forced per case; the generator is seeded otherwise.
class StrikeScene {
public:
    // The override in force is remembered before the body changes it, because the destructor puts
    // it back. The body then opens the skills to Ivan, builds the victims and finally attaches the
    // captures, so a test starts from a known state.
    StrikeScene() : saved_override_(random_override())
    {
        random_seed(5151, 1515);
        // Zero stands for no forced roll here, which is why a test that wants a draw of 0 has to
        // pass a negative number instead.
        random_set_override(0);
        // The list holds pointers to the skill number variables, and they are dereferenced when
        // the loop runs. The shield strike is among them so that its level is lowered too,
        // although its skill is taken away again below.
        for (int* sn : {&gsn_backstab, &gsn_bash, &gsn_berserk, &gsn_dirt_kicking, &gsn_kick, &gsn_trip,
                        &gsn_shield_hit}) {
            // This is a row of the program's own global table, so its four levels are copied out
            // first. Overwriting them before the copy would leave the destructor nothing true to
            // restore and would change the skills for later tests.
            SKILL_ENTRY& row = skill_table[*sn];
            saved_levels_.push_back({*sn, {row.levels[0], row.levels[1], row.levels[2], row.levels[3]}});
            // With all four entries at 1, Ivan's level 10 is enough whichever of them the skill
            // check reads, so a refusal in a test comes from the case and not from his level.
            for (int& level : row.levels)
                level = 1;
            w.ivan->pcdata->learned[*sn] = 100;
        }
        // A known shield strike would change the outcome and the texts of a bash. It stays at 0
        // unless a test teaches it, as the razors shield test does.
        w.ivan->pcdata->learned[gsn_shield_hit] = 0;
        // A corpse prototype has to exist before anything is slain: the slay test searches the
        // square for an object of type ITEM_CORPSE_NPC.
        limbo = w.add_area("Limbo", "Лимб||а|у||ом|е", 1, 99);
        w.add_obj_proto(limbo, OBJ_VNUM_CORPSE_NPC, ITEM_CORPSE_NPC, "труп corpse", "труп||а|у||ом|е %s");

        wolf = w.add_mobile(w.wolf_proto, w.square);
        wolf->level = w.ivan->level;
        // Hit points far beyond a single strike, so the wolf lives on and the tests can still read
        // her hit, daze and fighting fields afterwards.
        wolf->max_hit = wolf->hit = 5000;
        // Trip refuses a victim without legs and dirt one without eyes. The wolf starts with a
        // humanoid's parts, and the cases remove what they need missing.
        wolf->form_flags |= FORM_BIPED;
        wolf->parts = PARTS_HUMANOID;
        // The horse stands free in the square until a case links it, either as the mount of Ivan
        // or the wolf or as a rider on Ivan's back.
        horse = w.add_mobile(w.horse_proto, w.square);
        // Equal size, strength and dexterity make the expected numbers computable by hand, such as
        // the 93 for a trip or the 36 of daze after a bash. Changing a value here shifts the
        // borders in those tables.
        for (CHAR_DATA* ch : {w.ivan, wolf}) {
            ch->size = 2;
            ch->perm_stat[STAT_STR] = 15;
            ch->perm_stat[STAT_DEX] = 15;
        }
        // Maria is the witness. Without CONFIG_SKILLSPAM she does not read the message of a failed
        // bash, so the room texts could not be checked.
        w.maria->pcdata->config |= CONFIG_SKILLSPAM | CONFIG_OTHERSPAM;
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            cap.attach(ch);
        // The outcome is a global that keeps its value from one scene to the next, so it is reset
        // last, after the whole setup.
        attack_outcome = STRIKE_UNTOUCHED;
    }
    // Puts back the two pieces of global state the constructor saved, the roll override and the
    // skill levels. The outcome code is left as the command set it, and the next scene overwrites
    // it.
    ~StrikeScene()
    {
        random_set_override(saved_override_);
        for (const SavedLevels& s : saved_levels_)
            for (int i = 0; i < 4; ++i)
                skill_table[s.sn].levels[i] = s.levels[i];
    }
    // A copy would restore the same globals a second time, possibly in the middle of another
    // scene.
    StrikeScene(const StrikeScene&) = delete;
    StrikeScene& operator=(const StrikeScene&) = delete;

    // An object of the prototype made anew, worn by ch at the location.
    OBJ_DATA* wear(CHAR_DATA* ch, int item_type, int weapon_class, int wear_loc)
    {
        // A new vnum for every call gives each object its own prototype, so a weapon class written
        // into one cannot alter another worn in the same scene.
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, next_vnum_++, item_type, "клинок blade", "клин|ок|ка|ку|ок|ком|ке");
        // The class goes into the prototype before the object is made from it, so the object is
        // already the right kind of weapon when it is equipped.
        proto->value[0] = weapon_class;
        OBJ_DATA* obj = w.give_object(proto, ch);
        equip_char(obj, wear_loc);
        return obj;
    }
    // Class 2 satisfies the weapon check of backstab, unless the object also carries
    // WEAPON_TWO_HANDS. The tests use class 3 as another accepted weapon and class 9 as a refused
    // one.
    void dagger(CHAR_DATA* ch) { wear(ch, ITEM_WEAPON, 2, WEAR_WIELD); }

    // Declared before the capture on purpose: members are destroyed in reverse order, so the
    // capture goes first, while the characters it was attached to still exist.
    TinyWorld w;
    OutputCapture cap;
    AREA_DATA* limbo = nullptr;
    CHAR_DATA* wolf = nullptr;
    CHAR_DATA* horse = nullptr;

private:
    // One saved row of the skill table, keyed by its skill number so that the destructor can find
    // the row again.
    struct SavedLevels {
        int sn;
        int levels[4];
    };
    std::vector<SavedLevels> saved_levels_;
    int saved_override_;
    int next_vnum_ = 3060;
};

using StrikeCommand = bool (*)(CHAR_DATA*, char*);

// Commands take a writable char*, so the literal is copied into a local buffer first. An argument
// longer than 255 characters would be cut off by snprintf.
bool strike_run(StrikeCommand command, CHAR_DATA* ch, const char* argument)
{
    char line[256];
    snprintf(line, sizeof line, "%s", argument);
    return command(ch, line);
}

// One precondition: the scene it needs, what Ivan types, all he reads and
// the outcome code left (STRIKE_UNTOUCHED: not set at all).
struct StrikeRefusal {
    const char* name;
    // Runs on a fresh scene before the command and should break one precondition while satisfying
    // the others that could answer first, for instance by handing Ivan a dagger.
    std::function<void(StrikeScene&)> setup;
    const char* argument;
    const char* said;
    // The code is compared as well as the text, since two refusals that both print a line may
    // leave different codes, 2 or 3.
    int outcome;
};

// Runs the command once per case in a scene of its own, so that affects, positions and flags set
// for one refusal cannot reach the next. The text must match in full, which means an extra line
// fails the case as surely as a wrong one.
void expect_strike_refusals(StrikeCommand command, const std::vector<StrikeRefusal>& cases)
{
    for (const StrikeRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        StrikeScene s;
        c.setup(s);
        // Drops whatever the setup itself made Ivan read, such as lines about equipping a weapon,
        // so that the comparison sees the command's output alone.
        s.cap.take(s.w.ivan);
        strike_run(command, s.w.ivan, c.argument);
        EXPECT_EQ(s.cap.take(s.w.ivan), c.said);
        EXPECT_EQ(attack_outcome, c.outcome);
    }
}

// Stands in for the cases where the plain scene is already enough, because an empty std::function
// would throw when called.
void strike_no_setup(StrikeScene&) {}

void give_strike_affect(CHAR_DATA* ch, int sn)
{
    char_add_affect(ch, JOIN_REFUSE_WEAKER, sn, AFFECT_FROM_SPELL, 10, 10, {{APPLY_NONE, 0}});
    // A fatal assertion inside a helper returns from the helper alone. The case goes on after it,
    // but the failure is recorded.
    ASSERT_TRUE(ch->is_affected(sn));
}

// Puts Ivan into a fight without striking through a command, so no roll is used and no outcome
// code is needed from the setup.
void ivan_engages_wolf(StrikeScene& s)
{
    begin_fighting(s.w.ivan, s.wolf);
    ASSERT_EQ(s.w.ivan->fighting, s.wolf);
}

// The wolf rides the horse.
void wolf_rides_horse(StrikeScene& s)
{
    // The rider comes first and the mount second, as the check of wolf->mount below confirms.
    // Swapping them would silently test another refusal.
    link_rider(s.wolf, s.horse);
    ASSERT_EQ(s.wolf->mount, s.horse);
}

// ---------------------------------------------------------------------------
// Backstab

TEST(StrikeBackstab, RefusalsInTheirOrder)
{
    expect_strike_refusals(
        do_backstab,
        {
            {"under a masquerade",
             [](StrikeScene& s) { s.w.ivan->affected_by |= int64_t(AFF_MASQUERADE); }, "wolf",
             "Сначала надо покинуть укрытие.\r\n", 3},
            {"without the skill", [](StrikeScene& s) { s.w.ivan->pcdata->learned[gsn_backstab] = 0; }, "wolf",
             "Ты не знаешь такого удара!\r\n", 3},
            {"without a name", strike_no_setup, "", "Ударить сзади (backstab) кого?\r\n", 3},
            {"while fighting",
             [](StrikeScene& s) {
                 // The dagger rules out the refusal for lack of a suitable weapon, leaving the
                 // fight as the reason for the answer.
                 s.dagger(s.w.ivan);
                 ivan_engages_wolf(s);
             },
             "wolf", "Ты не можешь зайти противнику за спину.\r\n", 2},
            {"oneself", [](StrikeScene& s) { s.dagger(s.w.ivan); }, "ivan",
             "Как можно незаметно спрятаться от себя?\r\n", 3},
            {"with bare hands", strike_no_setup, "wolf", "У тебя нет подходящего оружия.\r\n", 3},
            {"with a bow", [](StrikeScene& s) { s.wear(s.w.ivan, ITEM_WEAPON, 9, WEAR_WIELD); }, "wolf",
             "У тебя нет подходящего оружия.\r\n", 3},
            {"with a two-handed dagger",
             [](StrikeScene& s) { s.wear(s.w.ivan, ITEM_WEAPON, 2, WEAR_WIELD)->value[4] |= WEAPON_TWO_HANDS; },
             "wolf", "У тебя нет подходящего оружия.\r\n", 3},
            {"against a rider",
             [](StrikeScene& s) {
                 // Armed first, so that the wolf's being mounted is what stops him and not his
                 // bare hands.
                 s.dagger(s.w.ivan);
                 wolf_rides_horse(s);
             },
             "wolf", "Против всадника не получится.\r\n", 2},
            {"carrying a rider",
             [](StrikeScene& s) {
                 // Here the horse is the rider and Ivan the mount. The outcome differs from the
                 // case above: 3 when the attacker carries someone, 2 when the victim is mounted.
                 s.dagger(s.w.ivan);
                 link_rider(s.horse, s.w.ivan);
             },
             "wolf", "Всадник мешает.\r\n", 3},
        });
}

struct BackstabWaryCase {
    const char* name;
    // Written straight into hit against a maximum of 100, so the number is both the percentage and
    // the hit points.
    int hit_percent;
    int position;
    // False blinds the wolf, which takes away her view of Ivan without changing his view of her.
    bool victim_sees;
    bool refused;
};

// Whom the wound makes wary: a victim that sees the attacker below three
// quarters, any awake victim below a fifth; a sleeper never.
TEST(StrikeBackstab, AWoundedVictimIsWary)
{
    // The cases sit on both sides of each border: 74 against 75 for a victim that sees, 19 against
    // 20 for a blind one. The resting case shows that lying down awake still counts as awake.
    const BackstabWaryCase cases[] = {
        {"seeing at 74%", 74, POS_STANDING, true, true},
        {"seeing at 75%", 75, POS_STANDING, true, false},
        {"blind at 74%", 74, POS_STANDING, false, false},
        {"blind at 19%", 19, POS_STANDING, false, true},
        {"resting at 19%", 19, POS_RESTING, true, true},
        {"blind at 20%", 20, POS_STANDING, false, false},
        {"asleep at 1%", 1, POS_SLEEPING, true, false},
    };
    for (const BackstabWaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        StrikeScene s;
        s.dagger(s.w.ivan);
        // The scene's 5000 has to be replaced too, or 74 hit points would be under two percent and
        // every awake victim would be wary.
        s.wolf->max_hit = 100;
        s.wolf->hit = c.hit_percent;
        s.wolf->position = c.position;
        if (!c.victim_sees)
            s.wolf->affected_by |= int64_t(AFF_BLIND);
        // Asks the check directly instead of typing the command, so no blow is struck and the text
        // and the code come from the check itself.
        EXPECT_EQ(is_may_backstab(s.w.ivan, s.wolf), !c.refused);
        EXPECT_EQ(s.cap.take(s.w.ivan),
                  c.refused ? "Волчица смотрит очень подозрительно... ты не можешь спрятаться от неё.\r\n" : "");
        // When the backstab is allowed the code is not looked at here; the next test shows that
        // the check then leaves it untouched.
        if (c.refused) {
            EXPECT_EQ(attack_outcome, 2);
        }
    }
}

// Without a weapon only a mobile whose own attack is a stab may go on; an
// unseen victim is refused without a word.
TEST(StrikeBackstab, WhoMayGoOn)
{
    struct Case {
        const char* name;
        // Builds or equips the attacker inside the scene and returns it, since the mobiles can be
        // created only once the scene's world exists.
        std::function<CHAR_DATA*(StrikeScene&)> attacker;
        bool allowed;
        // This is what Ivan reads even when the attacker is a mobile. In those cases it shows that
        // a bystander is told nothing.
        const char* said;
        int outcome;
    };
    // Two silent refusals differ in their code: the biting mobile leaves it unset, the blind
    // player gets 2. A caller therefore cannot take an untouched code to mean that the backstab is
    // allowed.
    const Case cases[] = {
        {"a stabbing mobile",
         [](StrikeScene& s) {
             // A second animal from the wolf's prototype, separate from the scene's wolf, who
             // remains the victim.
             CHAR_DATA* thief = s.w.add_mobile(s.w.wolf_proto, s.w.square);
             thief->attack_type = 2;
             return thief;
         },
         true, "", STRIKE_UNTOUCHED},
        {"a biting mobile",
         [](StrikeScene& s) {
             CHAR_DATA* biter = s.w.add_mobile(s.w.wolf_proto, s.w.square);
             biter->attack_type = 10;
             return biter;
         },
         false, "", STRIKE_UNTOUCHED},
        {"a blind player with a dagger",
         [](StrikeScene& s) {
             // The dagger makes his blindness the one obstacle left.
             s.dagger(s.w.ivan);
             s.w.ivan->affected_by |= int64_t(AFF_BLIND);
             return s.w.ivan;
         },
         false, "", 2},
        {"a player with a spear",
         [](StrikeScene& s) {
             s.wear(s.w.ivan, ITEM_WEAPON, 3, WEAR_WIELD);
             return s.w.ivan;
         },
         true, "", STRIKE_UNTOUCHED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrikeScene s;
        CHAR_DATA* attacker = c.attacker(s);
        EXPECT_EQ(is_may_backstab(attacker, s.wolf), c.allowed);
        EXPECT_EQ(s.cap.take(s.w.ivan), c.said);
        EXPECT_EQ(attack_outcome, c.outcome);
    }
}

// A mobile with the backstab ability opens its attack with a backstab when
// it may, and with plain blows otherwise.
TEST(StrikeBackstab, AMobileOpensWithABackstab)
{
    // The same attack is made twice, and just Ivan's wounds differ, so the change in the first
    // blow can be put down to his wariness.
    for (const bool wounded : {false, true}) {
        SCOPED_TRACE(wounded ? "a wary victim" : "an unwary victim");
        StrikeScene s;
        // ScopedValue restores the old setting at the end of the pass, so the forced outcome does
        // not reach other tests.
        ScopedValue<int> lands(forced_outcome, 1);
        CHAR_DATA* thief = s.w.add_mobile(s.w.wolf_proto, s.w.square);
        // The flag gives the mobile the ability, while attack type 2 lets it pass the weapon check
        // with nothing in its hands. Without either one the opening blow would not be a backstab.
        thief->off_flags |= OFF_BACKSTAB;
        thief->attack_type = 2;
        thief->level = 30;
        s.w.ivan->max_hit = 30000;
        // 100 of 30000 is a third of a percent, far below the fifth at which any awake victim
        // turns wary; 30000 of 30000 leaves him unsuspecting.
        s.w.ivan->hit = wounded ? 100 : 30000;
        DamageWatch watch;
        watch.watch(s.w.ivan);
        attack_char(thief, s.w.ivan);
        // Fatal on purpose, because taking the front of an empty list in the next line would be
        // undefined.
        ASSERT_FALSE(watch.blows().empty());
        // The first blow decides. Later ones in the same attack may be plain in both passes.
        EXPECT_EQ(watch.blows().front().source == "backstab", !wounded) << watch.blows().front().source;
    }
}

// A missing victim must be caught before it is looked at. The check writes a bug line, returns
// false and still sets the code to 3, so a caller reading the code sees a refusal.
TEST(StrikeBackstab, NullArgumentsAreLoggedAndRefused)
{
    StrikeScene s;
    LogCapture log;
    EXPECT_FALSE(is_may_backstab(s.w.ivan, nullptr));
    EXPECT_TRUE(has_bug(log.text(), "is_may_backstab: NULL pointer: ch or victim")) << log.text();
    EXPECT_EQ(attack_outcome, 3);
}

// A sleeper is struck for any skill above 1, whatever the roll; an awake
// victim only below skill squared over 100.
TEST(StrikeBackstab, TheRollAndTheSleeper)
{
    struct Case {
        const char* name;
        int skill;
        int position;
        int roll;
        int outcome;
    };
    // For skill 50 the border is 50 * 50 / 100 = 25, so 24 strikes and 25 misses. Skill 2 squared
    // over 100 is 0 in whole numbers and could never strike an awake victim, yet it strikes the
    // sleeper on a roll of 100.
    const Case cases[] = {
        {"asleep, skill 2, the worst roll", 2, POS_SLEEPING, 100, 0},
        {"awake, skill 50, roll 24", 50, POS_STANDING, 24, 0},
        {"awake, skill 50, roll 25", 50, POS_STANDING, 25, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrikeScene s;
        s.dagger(s.w.ivan);
        s.w.ivan->pcdata->learned[gsn_backstab] = c.skill;
        s.wolf->position = c.position;
        random_set_override(c.roll);
        strike_run(do_backstab, s.w.ivan, "wolf");
        EXPECT_EQ(attack_outcome, c.outcome);
        // The lag is owed on a hit and on a miss alike. It is a lower bound, since the blow itself
        // may add to the wait.
        EXPECT_GE(s.w.ivan->wait, skill_table[gsn_backstab].beats);
    }
}

// ---------------------------------------------------------------------------
// Bash

TEST(StrikeBash, RefusalsInTheirOrder)
{
    // An empty name is refused here because Ivan has no opponent to fall back on. A victim held
    // down by a grip gets the same answer as a sitting one, although her position is still
    // standing.
    expect_strike_refusals(
        do_bash,
        {
            {"without the skill", [](StrikeScene& s) { s.w.ivan->pcdata->learned[gsn_bash] = 0; }, "wolf",
             "Ты не знаешь такого удара!\r\n", 3},
            {"at peace without a name", strike_no_setup, "", "Но ты ни с кем не сражаешься!\r\n", 3},
            {"nobody of that name", strike_no_setup, "troll", "Таких тут не найдено.\r\n", 3},
            {"a rider is too high for a player", wolf_rides_horse, "wolf", "Она сидит слишком высоко.\r\n", 2},
            {"a sitting victim", [](StrikeScene& s) { s.wolf->position = POS_SITTING; }, "wolf",
             "Дай ей сначала встать.\r\n", 2},
            {"one held down", [](StrikeScene& s) { s.wolf->comm |= COMM_CRUSHVICT; }, "wolf",
             "Дай ей сначала встать.\r\n", 2},
            {"oneself", strike_no_setup, "ivan", "Ты пытаешься расшибить себе мозги, но ничего не выходит.\r\n", 3},
            {"in the air", [](StrikeScene& s) { s.w.square->sector = SECT_AIR; }, "wolf",
             "Ты высоко над землёй. Сбить кого-то с ног здесь не получится.\r\n", 2},
            {"in the water", [](StrikeScene& s) { s.w.square->sector = SECT_WATER_NOSWIM; }, "wolf",
             "Ты в воде. Сбить кого-то с ног здесь не получится.\r\n", 2},
            {"inside one's own magic shield",
             [](StrikeScene& s) { give_strike_affect(s.w.ivan, gsn_protection_shield); }, "wolf",
             "Ты больно удаpяешься об окpужающий тебя волшебный щит!\r\n", 2},
        });
}

// A mobile bashes the mount of a rider instead.
TEST(StrikeBash, AMobileBashesTheMountOfARider)
{
    // The counterpart of the refusal above: a player is told that the rider sits too high, while a
    // mobile is turned towards the mount. The fight must therefore be with the horse, though Ivan
    // was named.
    StrikeScene s;
    CHAR_DATA* bear = s.w.add_mobile(s.w.wolf_proto, s.w.square);
    bear->off_flags |= OFF_BASH;
    link_rider(s.w.ivan, s.horse);
    random_set_override(1);
    strike_run(do_bash, bear, "ivan");
    EXPECT_EQ(bear->fighting, s.horse);
}

struct StrikeBashChance {
    const char* name;
    std::function<void(StrikeScene&)> setup;
    int chance; // the roll below it succeeds, the roll at it fails
};

// Ivan's chance against the wolf is bounded to 5..95; a paladin's is always
// 95, and nobody knocks down a victim immune to bash.
TEST(StrikeBash, TheChanceIsBounded)
{
    // Skill 1, strength 3 against dexterity 25 and level 10 against 40 push the chance under its
    // lower bound, so the 5 that remains is the bound itself.
    auto weak = [](StrikeScene& s) {
        s.w.ivan->pcdata->learned[gsn_bash] = 1;
        s.w.ivan->perm_stat[STAT_STR] = 3;
        s.wolf->perm_stat[STAT_DEX] = 25;
        s.wolf->level = 40;
    };
    // Skill stays at the scene's 100, and strength 18 against dexterity 3 carries the chance past
    // 95.
    auto strong = [](StrikeScene& s) {
        s.w.ivan->perm_stat[STAT_STR] = 18;
        s.wolf->perm_stat[STAT_DEX] = 3;
    };
    // The last two cases reuse the extremes against their grain: the paladin gets 95 from the
    // hopeless scene, and immunity brings the sure one down to 0.
    const StrikeBashChance cases[] = {
        {"a hopeless bash still has 5", weak, 5},
        {"a sure bash has no more than 95", strong, 95},
        {"a hopeless paladin has 95",
         [&](StrikeScene& s) {
             weak(s);
             s.w.ivan->act |= ACT_PALADIN;
         },
         95},
        {"a sure bash against immunity has 0",
         [&](StrikeScene& s) {
             strong(s);
             s.wolf->resist[DAM_BASH] = 100;
         },
         0},
    };
    for (const StrikeBashChance& c : cases) {
        // The lowest draw, 0, is forced by a negative override.
        const std::vector<int> rolls = c.chance > 0 ? std::vector<int>{c.chance - 1, c.chance} : std::vector<int>{0};
        // A chance of 5 is tried with 4, which must succeed, and 5, which must fail. For a chance
        // of 0 no roll lies below it, so the lowest draw alone is tried and must fail.
        for (const int roll : rolls) {
            SCOPED_TRACE(std::string(c.name) + ", roll " + std::to_string(roll));
            StrikeScene s;
            c.setup(s);
            random_set_override(roll == 0 ? -1 : roll);
            strike_run(do_bash, s.w.ivan, "wolf");
            const bool knocked = roll < c.chance;
            EXPECT_EQ(attack_outcome, knocked ? 0 : 1);
            // Daze goes with the outcome: a knock-down leaves some, a failed bash none.
            EXPECT_EQ(s.wolf->daze > 0, knocked);
        }
    }
}

// The victim's magic shield throws the basher back in its stead.
TEST(StrikeBash, TheVictimsShieldThrowsBack)
{
    StrikeScene s;
    give_strike_affect(s.wolf, gsn_protection_shield);
    // A roll of 1 would otherwise knock the wolf down, so the failure below is the shield's doing.
    random_set_override(1);
    strike_run(do_bash, s.w.ivan, "wolf");
    EXPECT_EQ(attack_outcome, 1);
    EXPECT_EQ(s.cap.take(s.w.ivan), "Окpужающий волчицу волшебный щит отбpасывает тебя назад!\r\n");
    EXPECT_EQ(s.cap.take(s.w.maria), "Иван пытается сбить волчицу с ног, но отлетает от окpужающего её магического щита.\r\n");
    // An exact value, half as much again as the usual lag, multiplied before dividing so that an
    // odd number of beats loses just the half.
    EXPECT_EQ(s.w.ivan->wait, skill_table[gsn_bash].beats * 3 / 2);
    EXPECT_EQ(s.wolf->daze, 0);
}

// Far too big a victim laughs the bash off, even before blind eyes.
TEST(StrikeBash, AFarBiggerVictimIsNotKnockedDown)
{
    StrikeScene s;
    // Two sizes above Ivan's 2. One size is not enough for this answer: at size 3 she still goes
    // down, with a shorter daze.
    s.wolf->size = 4;
    s.w.maria->affected_by |= int64_t(AFF_BLIND);
    random_set_override(1);
    strike_run(do_bash, s.w.ivan, "wolf");
    EXPECT_EQ(s.cap.take(s.w.ivan), "Ты пытаешься сбить волчицу с ног и только набиваешь себе синяк!\r\n");
    EXPECT_EQ(s.cap.take(s.w.maria), "Иван наивно пытается сбить волчицу с ног... весело-то как!\r\n");
    // The code is 3, that of a refusal, and not the 1 of a failed roll, even though the roll was
    // as good as it could be.
    EXPECT_EQ(attack_outcome, 3);
    EXPECT_EQ(s.wolf->daze, 0);
}

struct StrikeKnockDown {
    const char* name;
    std::function<void(StrikeScene&)> setup;
    const char* to_ivan;
    const char* to_maria;
    // With both at size 2 it is 36. Ivan at size 5 gives 48 and the wolf at size 3 gives 24, so a
    // bigger basher dazes longer.
    int daze;
};

// The texts of a knock-down follow the shield and the victim's build; the
// daze the difference in size.
TEST(StrikeBash, KnockDownTexts)
{
    // The paladin case wears no shield: the class flag alone selects the shield texts. In the
    // other cases the victim's flying or missing legs choose the wording, and the size changes
    // nothing but the daze.
    const StrikeKnockDown cases[] = {
        {"a paladin's shield", [](StrikeScene& s) { s.w.ivan->act |= ACT_PALADIN; },
         "Ты сбиваешь волчицу с ног своим щитом, заставляя её ползать!\r\n",
         "Иван мощно сбивает с ног своим щитом волчицу, заставляя её ползать.\r\n", 36},
        {"a flying victim", [](StrikeScene& s) { s.wolf->affected_by |= int64_t(AFF_FLYING); },
         "Ты сшибаешь волчицу, смачно приложив о землю!\r\n", "Иван мощно сшибает волчицу на землю!\r\n", 36},
        {"a victim without legs", [](StrikeScene& s) { s.wolf->parts &= ~(PART_LEGS | PART_FEET); },
         "Ты толкаешь волчицу, и она отлетает, кувыркаясь!\r\n", "Иван мощно толкает волчицу, отшвырнув её!\r\n", 36},
        {"a plain bash by one much bigger", [](StrikeScene& s) { s.w.ivan->size = 5; },
         "Ты сбиваешь волчицу с ног, заставляя её ползать!\r\n",
         "Иван мощно сбивает с ног волчицу, заставляя её ползать.\r\n", 48},
        {"a plain bash on one a size bigger", [](StrikeScene& s) { s.wolf->size = 3; },
         "Ты сбиваешь волчицу с ног, заставляя её ползать!\r\n",
         "Иван мощно сбивает с ног волчицу, заставляя её ползать.\r\n", 24},
    };
    for (const StrikeKnockDown& c : cases) {
        SCOPED_TRACE(c.name);
        StrikeScene s;
        c.setup(s);
        // Stage 2 is the knock-down, entered directly so that no roll or refusal comes before the
        // texts. Stage 3 is the failure.
        bash_stage_effects(s.w.ivan, s.wolf, 2);
        EXPECT_EQ(s.cap.take(s.w.ivan), c.to_ivan);
        EXPECT_EQ(s.cap.take(s.w.maria), c.to_maria);
        EXPECT_EQ(s.wolf->daze, c.daze);
        EXPECT_EQ(attack_outcome, 0);
    }
}

// A razors shield leaves the victim unable to act instead of dazed.
TEST(StrikeBash, ARazorsShieldStopsTheVictimsActions)
{
    StrikeScene s;
    s.w.ivan->act |= ACT_KNIGHT; // the shield strike is a knight's
    // The scene set this skill to 0, and without it the shield's affect would play no part in the
    // bash.
    s.w.ivan->pcdata->learned[gsn_shield_hit] = 50;
    OBJ_DATA* shield = s.wear(s.w.ivan, ITEM_ARMOR, 0, WEAR_SHIELD);
    // The affect lies on the shield and not on Ivan, so the bash has to find it through what he
    // wears.
    obj_add_affect(shield, JOIN_REFUSE_WEAKER, gsn_razors, AFFECT_FROM_SPELL, 10, 10, {{APPLY_NONE, 0}});
    // These three checks confirm the worn shield, its affect and a usable skill before the bash.
    // If the setup stops working, the test fails here and not in the numbers below.
    ASSERT_EQ(worn_object(s.w.ivan, WEAR_SHIELD), shield);
    ASSERT_GE(shield->affected.find(gsn_razors), 0);
    ASSERT_GE(get_skill(s.w.ivan, gsn_shield_hit), 1);
    random_set_override(12);
    bash_stage_effects(s.w.ivan, s.wolf, 2);
    EXPECT_EQ(s.cap.take(s.w.ivan), "Ты сбиваешь волчицу с ног своим щитом, заставляя её ползать!\r\n");
    // The victim's wait is 12 and her timer the same number negated, while daze stays 0. The two
    // ways of stopping a victim do not add up.
    EXPECT_EQ(s.wolf->wait, 12);
    EXPECT_EQ(s.wolf->timer, -12);
    EXPECT_EQ(s.wolf->daze, 0);
}

TEST(StrikeBash, AFailedBashIsASkillMessage)
{
    StrikeScene s;
    // Stage 3 prints the failure without a roll, so the texts can be checked by themselves.
    bash_stage_effects(s.w.ivan, s.wolf, 3);
    EXPECT_EQ(s.cap.take(s.w.ivan), "Тебе не удалось сбить с ног волчицу - и ты сам падаешь!\r\n");
    EXPECT_EQ(s.cap.take(s.w.maria), "У Ивана не вышло сбить с ног волчицу - и он падает!\r\n");
    // The same failure once more, now with the witness's setting off. Her earlier text was already
    // taken, so an empty string means that nothing new reached her.
    s.w.maria->pcdata->config &= ~CONFIG_SKILLSPAM;
    bash_stage_effects(s.w.ivan, s.wolf, 3);
    EXPECT_EQ(s.cap.take(s.w.maria), "");
}

// ---------------------------------------------------------------------------
// Berserk

TEST(StrikeBerserk, RefusalsAndTheRoll)
{
    // Berserk needs no victim and leaves the outcome code alone, hence the untouched marker in
    // every case. A move of 49 is already too little to begin.
    expect_strike_refusals(
        do_berserk,
        {
            {"without the skill", [](StrikeScene& s) { s.w.ivan->pcdata->learned[gsn_berserk] = 0; }, "",
             "Твоё лицо становится багровым, но ничего не происходит.\r\n", STRIKE_UNTOUCHED},
            {"tired", [](StrikeScene& s) { s.w.ivan->move = 49; }, "", "У тебя недостаточно энергии.\r\n",
             STRIKE_UNTOUCHED},
            {"a failed roll",
             [](StrikeScene& s) {
                 // Skill 10 against a forced 100 makes the failure certain; with the scene's skill
                 // of 100 it might not be.
                 s.w.ivan->pcdata->learned[gsn_berserk] = 10;
                 random_set_override(100);
             },
             "", "Твой пульс учащается, но ничего не происходит.\r\n", STRIKE_UNTOUCHED},
        });
}

TEST(StrikeBerserk, AFailedRollCostsMovesAndTime)
{
    StrikeScene s;
    s.w.ivan->pcdata->learned[gsn_berserk] = 10;
    // A round number that is enough to begin, so that the cost can be read off exactly.
    s.w.ivan->move = 100;
    random_set_override(100);
    strike_run(do_berserk, s.w.ivan, "");
    EXPECT_EQ(s.w.ivan->move, 100 - 2); // level 10 / 4
    EXPECT_EQ(s.w.ivan->wait, 24);
}

// ---------------------------------------------------------------------------
// Dirt

TEST(StrikeDirt, RefusalsInTheirOrder)
{
    // Air and water share one answer, since neither has anything to kick up. A victim is taken as
    // already blinded when she carries the affect of this very skill.
    expect_strike_refusals(
        do_dirt,
        {
            {"without the skill", [](StrikeScene& s) { s.w.ivan->pcdata->learned[gsn_dirt_kicking] = 0; },
             "wolf", "Твои ноги скользят в грязи.\r\n", 3},
            {"at peace without a name", strike_no_setup, "", "Но ты не воюешь!\r\n", 3},
            {"a victim in its shell", [](StrikeScene& s) { s.wolf->comm |= COMM_SHELL; }, "wolf",
             "Панцирь мешает.\r\n", 3},
            {"a victim already blinded", [](StrikeScene& s) { give_strike_affect(s.wolf, gsn_dirt_kicking); }, "wolf",
             "Она уже ослеплена.\r\n", 2},
            {"a victim without eyes", [](StrikeScene& s) { s.wolf->parts &= ~PART_EYE; }, "wolf",
             "У жертвы нет глаз.\r\n", 3},
            {"oneself", strike_no_setup, "ivan", "Очень забавно.\r\n", 3},
            {"a rider", wolf_rides_horse, "wolf", "Против всадника не получится.\r\n", 2},
            {"in the water", [](StrikeScene& s) { s.w.square->sector = SECT_WATER_SWIM; }, "wolf",
             "Тут нет грязи (dirt) - нечего кинуть.\r\n", 2},
            {"in the air", [](StrikeScene& s) { s.w.square->sector = SECT_AIR; }, "wolf",
             "Тут нет грязи (dirt) - нечего кинуть.\r\n", 2},
        });
}

struct StrikeDirtChance {
    const char* name;
    int wolf_dex;
    bool ivan_flies;
    int chance;
};

// Ivan (skill 50 as a player: 35, dexterity 15) in a field (+5) against the
// wolf: 35 + 15 - 2 x dexterity + 5.
TEST(StrikeDirt, TheChance)
{
    // Dexterity 15 gives 35 + 15 - 30 = 20, raised to 21, and the field makes it 26. Dexterity 3
    // gives 44 + 5 = 49, and a third of it is 16. Dexterity 21 gives 8 + 5 = 13, a third is 4, and
    // it ends at 5. The division for flying thus comes after the field's bonus.
    const StrikeDirtChance cases[] = {
        {"a round 20 becomes 21", 15, false, 26},
        {"a flying kicker's 49 becomes 16", 3, true, 16},
        {"a flying kicker's 13 becomes 4, then 5", 21, true, 5},
    };
    for (const StrikeDirtChance& c : cases) {
        // The roll just under the chance must blind and the roll equal to it must miss, which pins
        // the chance to a single number.
        for (const int roll : {c.chance - 1, c.chance}) {
            SCOPED_TRACE(std::string(c.name) + ", roll " + std::to_string(roll));
            StrikeScene s;
            s.w.square->sector = SECT_FIELD;
            s.w.ivan->pcdata->learned[gsn_dirt_kicking] = 50;
            s.wolf->perm_stat[STAT_DEX] = c.wolf_dex;
            if (c.ivan_flies)
                s.w.ivan->affected_by |= int64_t(AFF_FLYING);
            random_set_override(roll);
            strike_run(do_dirt, s.w.ivan, "wolf");
            EXPECT_EQ(attack_outcome, roll < c.chance ? 0 : 1);
        }
    }
}

TEST(StrikeDirt, AHitBlindsTheVictim)
{
    StrikeScene s;
    s.w.square->sector = SECT_FIELD;
    random_set_override(1);
    strike_run(do_dirt, s.w.ivan, "wolf");
    // The blindness is recorded under the skill's own number, the same affect that makes a second
    // kick of dirt refused.
    EXPECT_TRUE(s.wolf->is_affected(gsn_dirt_kicking));
    // Searched for and not compared whole, because a hit may print other lines around this one.
    EXPECT_NE(s.cap.take(s.w.ivan).find("Волчица ослеплена грязью, попавшей в глаза!\r\n"), std::string::npos);
    EXPECT_NE(s.cap.take(s.w.maria).find("Волчица ослеплена грязью, попавшей в глаза!\r\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Kick

TEST(StrikeKick, RefusalsInTheirOrder)
{
    // Kick has few refusals of its own: the skill, an opponent and a target other than oneself.
    // Terrain, riders and position are not among the cases.
    expect_strike_refusals(do_kick,
                    {
                        {"without the skill", [](StrikeScene& s) { s.w.ivan->pcdata->learned[gsn_kick] = 0; },
                         "wolf", "Оставь искуcство рукопашного боя для знающих его.\r\n", 3},
                        {"at peace without a name", strike_no_setup, "", "Но ты ни с кем не сражаешься!\r\n", 3},
                        {"oneself", strike_no_setup, "ivan", "Бум!!! Нет, это не колокол. Это ты стукнул себя по лбу.\r\n",
                         3},
                    });
}

TEST(StrikeKick, AHitHurtsAndAMissDoesNot)
{
    // The border is inclusive here: with skill 50 a roll of 50 hits and 51 misses. For backstab,
    // bash, dirt and trip a roll equal to the chance already fails.
    for (const int roll : {51, 50}) {
        SCOPED_TRACE(roll);
        StrikeScene s;
        s.w.ivan->pcdata->learned[gsn_kick] = 50;
        // Both are raised together, so the difference in level stays zero.
        s.w.ivan->level = s.wolf->level = 40;
        random_set_override(roll);
        strike_run(do_kick, s.w.ivan, "wolf");
        const bool hit = roll <= 50;
        EXPECT_EQ(attack_outcome, hit ? 0 : 1);
        EXPECT_EQ(s.wolf->hit < s.wolf->max_hit, hit);
        // A miss starts the fight just as a hit does, so the wolf turns on Ivan in both passes.
        EXPECT_EQ(s.wolf->fighting, s.w.ivan);
        EXPECT_GE(s.w.ivan->wait, skill_table[gsn_kick].beats);
    }
}

// ---------------------------------------------------------------------------
// Trip

TEST(StrikeTrip, RefusalsInTheirOrder)
{
    // A rider is refused in the same words as for bash but with code 3 instead of 2. A victim
    // holding someone in a grip counts as lying down whatever her position says.
    expect_strike_refusals(
        do_trip,
        {
            {"without the skill", [](StrikeScene& s) { s.w.ivan->pcdata->learned[gsn_trip] = 0; }, "wolf",
             "Подсечка (trip), это что такое?\r\n", 3},
            {"at peace without a name", strike_no_setup, "", "Но ты ни с кем не сражаешься!\r\n", 3},
            {"a rider is too high for a player", wolf_rides_horse, "wolf", "Она сидит слишком высоко.\r\n", 3},
            {"oneself", strike_no_setup, "ivan", "Ты растягиваешься на земле.\r\n", 3},
            {"in the water", [](StrikeScene& s) { s.w.square->sector = SECT_UNDERWATER; }, "wolf",
             "Ты в воде. Подсечь под ноги здесь не получится.\r\n", 2},
            {"in the air", [](StrikeScene& s) { s.w.square->sector = SECT_AIR; }, "wolf",
             "Ты высоко над землёй. Подсечь под ноги здесь не получится.\r\n", 2},
            {"a resting victim", [](StrikeScene& s) { s.wolf->position = POS_RESTING; }, "wolf",
             "Волчица уже валяется.\r\n", 2},
            {"a victim holding a grip", [](StrikeScene& s) { s.wolf->comm |= COMM_CRUSHAGGR; }, "wolf",
             "Волчица уже валяется.\r\n", 2},
            {"a flying victim", [](StrikeScene& s) { s.wolf->affected_by |= int64_t(AFF_FLYING); }, "wolf",
             "У тебя ничего не вышло. Она летает.\r\n", 2},
            {"a victim without legs", [](StrikeScene& s) { s.wolf->parts &= ~(PART_LEGS | PART_FEET); }, "wolf",
             "Подсечь волчицу под ноги? А где ты нашёл ноги?\r\n", 3},
            {"a victim immune to bash",
             [](StrikeScene& s) {
                 // A resistance of 100 counts as immunity, as it does for bash. Trip refuses such
                 // a victim outright, while bash goes ahead and fails.
                 s.wolf->resist[DAM_BASH] = 100;
             },
             "wolf", "Волчица неуязвима к твоей подсечке!\r\n", 2},
        });
}

TEST(StrikeTrip, TrippingOneselfLagsAndAmusesTheRoom)
{
    StrikeScene s;
    strike_run(do_trip, s.w.ivan, "ivan");
    // Tripping oneself is refused as an attack and yet costs time, exactly twice the skill's usual
    // lag.
    EXPECT_EQ(s.w.ivan->wait, 2 * skill_table[gsn_trip].beats);
    EXPECT_EQ(s.cap.take(s.w.maria), "Иван спотыкается о свои ноги!\r\n");
}

// Ivan and the wolf alike: chance = 100 + 15 - 22; a size less takes 10,
// two sizes less make it 0 (refused rather than failed).
TEST(StrikeTrip, TheRollKnocksDown)
{
    struct Case {
        const char* name;
        int wolf_size;
        int roll;
        int outcome;
    };
    // For equals the chance is 93, so 92 trips and 93 fails. At size 3 it drops to 83 and a roll
    // of 82 still trips. At size 4 even a roll of 1 gets the refusal code 2 and not the failure
    // code 1.
    const Case cases[] = {
        {"an equal below 93", 2, 92, 0},
        {"an equal at 93", 2, 93, 1},
        {"a size bigger below 83", 3, 82, 0},
        {"two sizes bigger", 4, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StrikeScene s;
        s.wolf->size = c.wolf_size;
        random_set_override(c.roll);
        strike_run(do_trip, s.w.ivan, "wolf");
        EXPECT_EQ(attack_outcome, c.outcome);
        // A trip dazes for 24, less than the 36 of a bash between equals. A failure and a refusal
        // leave no daze at all.
        EXPECT_EQ(s.wolf->daze, c.outcome == 0 ? 24 : 0);
        if (c.outcome == 0) {
            EXPECT_NE(s.cap.take(s.w.ivan).find("Ты подсекаешь волчицу, и она падает!\r\n"), std::string::npos);
            EXPECT_NE(s.cap.take(s.w.maria).find("Иван подсекает волчицу - и она падает.\r\n"), std::string::npos);
        }
    }
}

// ---------------------------------------------------------------------------
// Slay

TEST(StrikeSlay, RefusalsInTheirOrder)
{
    // Slay never sets the outcome code in these cases. A name that matches nobody gives Ivan no
    // text whatever, unlike bash, which says that no such target was found.
    expect_strike_refusals(do_slay,
                    {
                        {"without a name", strike_no_setup, "", "Убить кого?\r\n", STRIKE_UNTOUCHED},
                        {"nobody of that name", strike_no_setup, "troll", "", STRIKE_UNTOUCHED},
                        {"oneself", strike_no_setup, "ivan", "Самоубийство - смертельный грех.\r\n", STRIKE_UNTOUCHED},
                        {"a player at the god's trust",
                         [](StrikeScene& s) {
                             // Level and trust of 12 are not enough against Maria, who is a
                             // player. The next test uses 107 for both.
                             s.w.ivan->trust = 12;
                             s.w.ivan->level = 12;
                         },
                         "maria", "Тебе это не удалось.\r\n", STRIKE_UNTOUCHED},
                    });
}

TEST(StrikeSlay, AMobileSlainLeavesACorpse)
{
    StrikeScene s;
    s.w.ivan->level = s.w.ivan->trust = 107;
    strike_run(do_slay, s.w.ivan, "wolf");
    // rfind from position 0 checks the beginning alone: the line must come first, and whatever the
    // death prints after it is accepted.
    EXPECT_EQ(s.cap.take(s.w.ivan).rfind("Ты хладнокровно убиваешь волчицу!\r\n", 0), 0u);
    EXPECT_EQ(s.cap.take(s.w.maria).rfind("Иван хладнокровно убивает волчицу!\r\n", 0), 0u);
    // The wolf is read through her old pointer after death, so the test relies on the struct
    // staying in memory with valid cleared.
    EXPECT_FALSE(s.wolf->valid);
    bool corpse = false;
    // Walks the square's contents for any object of the corpse type, since slaying hands back no
    // pointer to the corpse it leaves.
    for (OBJ_DATA* obj = s.w.square->contents; obj; obj = obj->next_content)
        corpse |= obj->item_type == ITEM_CORPSE_NPC;
    EXPECT_TRUE(corpse);
}

} // namespace
