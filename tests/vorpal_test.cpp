// The ninjas' precise strike: the vorpal stance, sharpening blades and
// arrows, the strike's roll, the wounds by point, the two affect-only
// spells and the sharpened edge kept by its ninja, also through his file.
#include "ninja.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "affects.h"
#include "character.h"
#include "comm.h"
#include "fight_blows.h"
#include "handlers.h"
#include "magic.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "save.h"
#include "skills.h"
#include "std/scoped_value.h"

#include "support/damage_watch.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

namespace {

constexpr int NINJA_LEVEL = 40; // the ninjas' skills open at 40
// The saving test finds the reloaded dagger by this number, so the three prototypes must keep
// different vnums.
constexpr int DAGGER_VNUM = 3041;
constexpr int BOW_VNUM = 3042;
constexpr int MACE_VNUM = 3043;

// An empty part is found in every text, so a table row with an empty string would pass unnoticed;
// the callers test for that before they ask.
bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Ivan, a level-40 ninja, in the square with Maria; he carries a dagger, a
// bow with 20 arrows and a mace, none of them wielded. Every roll is forced.
class VorpalTest : public ::testing::Test {
public:
    // The override in force is stored before any test forces a roll, and the destructor puts it
    // back, so a roll forced here does not leak into the next test.
    VorpalTest() : saved_override_(random_override())
    {
        ninja = w.ivan;
        ninja->level = NINJA_LEVEL;
        ninja->act |= ACT_NINJA;
        // The second argument goes to value[0] as the weapon class. The sharpening tests depend on
        // it: the dagger and the bow can be sharpened, while the mace is refused by its kind.
        dagger_proto = weapon_proto(DAGGER_VNUM, 2, "кинжал dagger", "кинжал||а|у||ом|е");
        bow_proto = weapon_proto(BOW_VNUM, 9, "лук bow", "лук||а|у||ом|е");
        mace_proto = weapon_proto(MACE_VNUM, 4, "булава mace", "булав|а|ы|е|у|ой|е");
        dagger = w.give_object(dagger_proto, ninja);
        bow = w.give_object(bow_proto, ninja);
        // The arrows are counted in the bow's own charges; there is no separate quiver object.
        // Sharpening the bow means sharpening these arrows.
        bow->charges = 20;
        w.give_object(mace_proto, ninja);
        // Ivan's capture holds what the striker reads. Maria stands in the same square, so hers
        // holds what a bystander sees, or the victim's lines when she is the one struck.
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            out.attach(ch);
    }
    ~VorpalTest() override
    {
        // Blows leave fighting pointers behind. They are cleared here while the world still
        // exists, since the members are destroyed after this body has run.
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            ch->fighting = nullptr;
        random_set_override(saved_override_);
    }

    // Makes a weapon that can be taken and wielded. The weapon flags in value[4], where the
    // WEAPON_VORPAL bit lives, are not set here; the tests or the sharpening itself set them.
    OBJ_INDEX_DATA* weapon_proto(int vnum, int weapon_class, const char* keywords, const char* short_descr)
    {
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, vnum, ITEM_WEAPON, keywords, short_descr);
        proto->wear_flags = ITEM_TAKE | ITEM_WIELD;
        proto->value[0] = weapon_class;
        proto->value[1] = 10;
        proto->value[3] = 11;
        return proto;
    }

    // Works on players, since the percent is stored in pcdata. A percent of 0 is how the tests
    // take a skill away again.
    void learn(CHAR_DATA* ch, int sn, int percent) { ch->pcdata->learned[sn] = percent; }

    // Runs the command as the ninja and returns the text he got from it. The argument is copied
    // into a local array because do_vorpal gets a writable line, and anything past 255 bytes is
    // cut off. What Maria saw stays in her own capture until a test takes it.
    std::string vorpal(const char* argument)
    {
        char line[256];
        snprintf(line, sizeof line, "%s", argument);
        do_vorpal(ninja, line);
        return out.take(ninja);
    }

    // An edge consists of two marks, the WEAPON_VORPAL bit and an affect of type gsn_make_vorpal,
    // and both must be present. A false answer therefore does not say which of them is missing; a
    // test that cares about the bit has to check value[4] itself.
    static bool sharpened(const OBJ_DATA* obj)
    {
        if (!(obj->value[4] & WEAPON_VORPAL))
            return false;
        for (const AFFECT& af : obj->affected)
            if (af.type == gsn_make_vorpal)
                return true;
        return false;
    }

    // Each call puts one more wolf in the square, with no wounds or affects from earlier cases.
    // The 30000 hit points let it outlive the blows, and the eye is added so that the eye wound
    // has something to hit.
    CHAR_DATA* wolf()
    {
        CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
        wolf->max_hit = wolf->hit = 30000;
        wolf->parts |= PART_EYE;
        return wolf;
    }

    // These members are public because the case tables reach them from outside: the setups through
    // a VorpalTest reference, the weapon column through member pointers. Protected access would
    // refuse both to the classes that TEST_F derives.
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* ninja = nullptr;
    OBJ_INDEX_DATA* dagger_proto = nullptr;
    OBJ_INDEX_DATA* bow_proto = nullptr;
    OBJ_INDEX_DATA* mace_proto = nullptr;
    OBJ_DATA* dagger = nullptr;
    OBJ_DATA* bow = nullptr;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// The stance

TEST_F(VorpalTest, TheStanceNeedsAVorpalSkillAndSaysWhenNothingChanges)
{
    EXPECT_EQ(vorpal("on"), "Ты не умеешь наносить vorpal-удары.\r\n");
    EXPECT_FALSE(ninja->comm & COMM_VORPAL);

    learn(ninja, gsn_vorpal_throw, 1); // any of the three will do
    EXPECT_EQ(vorpal("on"), "Теперь ты будешь наносить vorpal-удары при первой возможности.\r\n");
    EXPECT_TRUE(ninja->comm & COMM_VORPAL);
    // Asking for the stance already taken must leave the bit alone; a command that toggled it
    // would fail here.
    EXPECT_EQ(vorpal("on"), "Уже.\r\n");
    EXPECT_TRUE(ninja->comm & COMM_VORPAL);

    EXPECT_EQ(vorpal("off"), "Теперь ты не будешь наносить vorpal-удары.\r\n");
    EXPECT_FALSE(ninja->comm & COMM_VORPAL);
    EXPECT_EQ(vorpal("off"), "Уже.\r\n");
    EXPECT_FALSE(ninja->comm & COMM_VORPAL);
}

// ---------------------------------------------------------------------------
// Sharpening

TEST_F(VorpalTest, SharpeningIsRefusedInOrderWithoutLagOrRoll)
{
    // The setup gets the fixture itself, so a row can change the ninja, his weapons or the room
    // before the command is run.
    struct Case {
        const char* name;
        std::function<void(VorpalTest&)> setup;
        const char* argument;
        const char* answer;
    };
    // Rows named "before" break two conditions at once, and the answer shows which is checked
    // first. The fighting ninja also has skill 0, yet hears about the fight; the dagger already
    // sharp also has condition 10, yet hears that it is sharp. A torch or a sword left over from
    // its row does no harm, because later rows use other names.
    const Case cases[] = {
        {"fighting before the skill", [](VorpalTest& t) { t.ninja->fighting = t.w.maria; t.learn(t.ninja, gsn_make_vorpal, 0); },
         "кинжал", "Нельзя, ты все ещё сражаешься.\r\n"},
        {"no skill before the name", [](VorpalTest& t) { t.learn(t.ninja, gsn_make_vorpal, 0); }, "",
         "Ты не владеешь секретом особой заточки оружия.\r\n"},
        {"no name", [](VorpalTest&) {}, "", "Заточить что?\r\n"},
        {"nothing of the name", [](VorpalTest&) {}, "копьё", "У тебя нет этого оружия.\r\n"},
        {"not a weapon", [](VorpalTest& t) { t.w.give_object(t.w.torch_proto, t.ninja); }, "torch",
         "У тебя нет этого оружия.\r\n"},
        {"lying on the floor", [](VorpalTest& t) { t.w.add_object(t.w.sword_proto, t.w.square); }, "sword",
         "У тебя нет этого оружия.\r\n"},
        {"already sharp before a spoiled edge", [](VorpalTest& t) { t.dagger->value[4] |= WEAPON_VORPAL; t.dagger->condition = 10; },
         "кинжал", "Уже заточено.\r\n"},
        {"a mace", [](VorpalTest&) {}, "булава", "Ты умеешь затачивать только кинжалы, мечи, копья и стрелы.\r\n"},
        {"no arrows", [](VorpalTest& t) { t.bow->charges = 0; }, "лук", "У тебя кончились стрелы - нечего затачивать.\r\n"},
        {"fewer than no arrows", [](VorpalTest& t) { t.bow->charges = -4; }, "лук",
         "У тебя кончились стрелы - нечего затачивать.\r\n"},
        {"a worn edge", [](VorpalTest& t) { t.dagger->condition = 79; }, "кинжал",
         "Оружие в недостаточно хорошем состоянии.\r\n"},
    };
    for (const Case& c : cases) {
        // Each row starts again from a ninja who would succeed: full skill, no fight, a blank
        // dagger in full condition and 20 arrows. The setup then spoils just what its row is
        // about.
        learn(ninja, gsn_make_vorpal, 100);
        ninja->fighting = nullptr;
        dagger->value[4] = 0;
        dagger->condition = 100;
        bow->charges = 20;
        c.setup(*this);
        ninja->wait = 0;
        // With skill 100 a roll of 1 would win, so a refusal in the weapon rows cannot be mistaken
        // for a lost roll.
        random_set_override(1);
        EXPECT_EQ(vorpal(c.argument), c.answer) << c.name;
        EXPECT_EQ(ninja->wait, 0) << c.name;
        // This holds for the row "already sharp" too: its setup sets the bit alone, without the
        // affect, and sharpened() wants both.
        EXPECT_FALSE(sharpened(dagger)) << c.name;
        EXPECT_FALSE(sharpened(bow)) << c.name;
    }
}

TEST_F(VorpalTest, ASuccessfulSharpeningLeavesTheEdgeAndTellsTheRoom)
{
    struct Case {
        const char* argument;
        // A pointer to a fixture member, so the table can name the weapon; the loop turns it into
        // the object with this->*.
        OBJ_DATA* VorpalTest::*weapon;
        const char* own;
        const char* seen;
    };
    const Case cases[] = {
        {"кинжал", &VorpalTest::dagger,
         "Ты особым образом затачиваешь лезвие кинжала, делая кончик похожим на тонкую иглу.\r\n",
         "Иван особым образом затачивает лезвие кинжала, делая кончик похожим на тонкую иглу.\r\n"},
        {"лук", &VorpalTest::bow, "Ты особым образом затачиваешь наконечники стрел для лука.\r\n",
         "Иван особым образом затачивает наконечники стрел для лука.\r\n"},
    };
    learn(ninja, gsn_make_vorpal, 60);
    ninja->wait = 0;
    for (const Case& c : cases) {
        OBJ_DATA* weapon = this->*(c.weapon);
        // A roll equal to the skill still succeeds, 60 against 60. The failure test below takes
        // the other side of the border with 61.
        random_set_override(60);
        EXPECT_EQ(vorpal(c.argument), c.own);
        // Taking Maria's text in each round also empties her capture, so the bow's line is
        // compared without the dagger's before it.
        EXPECT_EQ(out.take(w.maria), c.seen);
        EXPECT_TRUE(sharpened(weapon)) << c.argument;
        for (const AFFECT& af : weapon->affected)
            if (af.type == gsn_make_vorpal) {
                // The affect carries the level of the ninja who did the sharpening, and its
                // negative duration makes it permanent.
                EXPECT_EQ(af.level, NINJA_LEVEL) << c.argument;
                EXPECT_LT(af.duration, 0) << "the edge does not wear off: " << c.argument;
            }
        EXPECT_GE(ninja->wait, 24) << c.argument;
    }
    EXPECT_EQ(bow->charges, 20) << "a success spends no arrows";
}

// Both weapons fail on the same forced roll, 61 against a skill of 60. Each is then tried a second
// time, to show that the loss itself bars the next attempt.
TEST_F(VorpalTest, AFailedSharpeningSpoilsTenArrowsEvenFromFewerOrAQuarterOfTheBlade)
{
    learn(ninja, gsn_make_vorpal, 60);
    // The hiding is added directly as a lasting skill affect, so the check further down shows that
    // the attempt removed it, even though the attempt failed.
    ninja->affected.add_group(JOIN_STRONGER, gsn_hide, AFFECT_FROM_SKILL, -1, NINJA_LEVEL,
                              {{APPLY_AFFECT_BITS, int64_t(AFF_HIDE)}});
    bow->charges = 6;
    random_set_override(61);
    EXPECT_EQ(vorpal("лук"), "Ты пытаешься особым образом заточить стрелы, но только портишь несколько штук.\r\n");
    // Ten arrows are taken without stopping at zero: 6 - 10 = -4. The refusal must therefore test
    // for zero or less, which is why the table above has a row with -4.
    EXPECT_EQ(bow->charges, -4);
    EXPECT_FALSE(sharpened(bow));
    EXPECT_GE(ninja->wait, 24);
    EXPECT_FALSE(ninja->is_affected(gsn_hide)) << "sharpening brings the ninja out of hiding";
    EXPECT_EQ(vorpal("лук"), "У тебя кончились стрелы - нечего затачивать.\r\n");

    EXPECT_EQ(vorpal("кинжал"), "Ты пытаешься особым образом заточить клинок, но у тебя ничего не получается.\r\n");
    // One failure costs 25 points of condition, from 100 to 75. That is under the limit, since 79
    // is already refused in the table above, so the next call ends in a refusal before any roll.
    EXPECT_EQ(dagger->condition, 75);
    EXPECT_FALSE(sharpened(dagger));
    EXPECT_EQ(vorpal("кинжал"), "Оружие в недостаточно хорошем состоянии.\r\n");
}

// Skill 100 and a roll of 1 would otherwise succeed, so the level alone decides here: 41 on the
// dagger against 40 for the ninja. The answer is that of a failed attempt, not one of the
// refusals.
TEST_F(VorpalTest, AWeaponAboveTheNinjasLevelFailsWhateverTheRoll)
{
    learn(ninja, gsn_make_vorpal, 100);
    dagger->level = NINJA_LEVEL + 1;
    random_set_override(1);
    EXPECT_EQ(vorpal("кинжал"), "Ты пытаешься особым образом заточить клинок, но у тебя ничего не получается.\r\n");
    EXPECT_FALSE(sharpened(dagger));
}

// ---------------------------------------------------------------------------
// The edge kept by its ninja

TEST_F(VorpalTest, OnlyANinjaKeepsTheEdgeWhenWieldingIt)
{
    learn(ninja, gsn_make_vorpal, 100);
    random_set_override(1);
    vorpal("кинжал");
    ASSERT_TRUE(sharpened(dagger));
    equip_char(dagger, WEAR_WIELD);
    // Without this check the test would prove nothing if the dagger had not been wielded at all,
    // because the edge is judged at the moment of wielding.
    ASSERT_EQ(dagger->wear_loc, WEAR_WIELD);
    EXPECT_TRUE(sharpened(dagger)) << "the ninja mark is the superclass act bit";

    unequip_char(dagger);
    dagger->give_to(w.maria);
    // Maria gets the same level as Ivan, so the dagger's level cannot be what costs her the edge;
    // what she lacks is the ACT_NINJA bit.
    w.maria->level = NINJA_LEVEL;
    equip_char(dagger, WEAR_WIELD);
    // The bit is checked apart from the affect, since sharpened() would also be false with just
    // one of them gone.
    EXPECT_FALSE(dagger->value[4] & WEAPON_VORPAL) << "no ninja, no edge";
    EXPECT_FALSE(sharpened(dagger));
}

namespace fs = std::filesystem;

// Ivan as he was saved, read back as his next login reads him.
class VorpalSavingTest : public VorpalTest {
protected:
    // The base class has already built the world and the ninja when this body runs. The directory
    // must be the one that reloaded() names as "../player/", or the load would not find the saved
    // file.
    VorpalSavingTest() : players_(scratch_directory() / "player")
    {
        fs::create_directories(players_);
        ninja->pcdata->login.name = "Ivan";
        ninja->pcdata->char_class = CLASS_THIEF;
        ninja->saved_room = w.square;
    }
    // Runs before the base destructor and before the world goes away, so the reloaded characters
    // are discarded while their rooms and prototypes still exist. Ivan.ips lies outside the player
    // directory and has to be removed separately; if it does not exist, remove() simply returns
    // false.
    ~VorpalSavingTest() override
    {
        for (CHAR_DATA* ch : fresh_)
            char_pool().discard(ch);
        fs::remove_all(players_);
        fs::remove(scratch_directory() / "ipsec" / "Ivan.ips");
    }

    // Reads the saved file into a second character, while the first Ivan stays in the world. The
    // new one is listed in fresh_ before the load, so it is discarded even when the load goes
    // wrong. EXPECT is used because an ASSERT cannot stand in a function that returns a value.
    CHAR_DATA* reloaded()
    {
        CHAR_DATA* ch = create_player_char("Ivan", nullptr);
        fresh_.push_back(ch);
        EXPECT_EQ(load_char_obj(ch, LOAD_QUIET, "../player/", false), 3);
        return ch;
    }

    // Returns the first object of that vnum, or null. Worn things are in the carrying list as
    // well, so a wielded dagger is found here; objects without a prototype are passed over.
    static OBJ_DATA* carried(CHAR_DATA* ch, int vnum)
    {
        for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content)
            if (obj->prototype && obj->prototype->vnum == vnum)
                return obj;
        return nullptr;
    }

    SavingScope saving_{true};
    fs::path players_;
    std::vector<CHAR_DATA*> fresh_;
};

TEST_F(VorpalSavingTest, TheWieldedEdgeComesBackWithTheNinja)
{
    learn(ninja, gsn_make_vorpal, 100);
    random_set_override(1);
    vorpal("кинжал");
    equip_char(dagger, WEAR_WIELD);
    ASSERT_TRUE(sharpened(dagger));
    ASSERT_TRUE(ninja->save());

    CHAR_DATA* back = reloaded();
    // The act bit has to come back from the file too: without it the next wielding would strip the
    // edge, as it does for Maria above.
    EXPECT_TRUE(back->act & ACT_NINJA);
    OBJ_DATA* again = carried(back, DAGGER_VNUM);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->wear_loc, WEAR_WIELD);
    EXPECT_TRUE(sharpened(again));

    // Wielded anew after the login, it stays sharp.
    unequip_char(again);
    equip_char(again, WEAR_WIELD);
    EXPECT_TRUE(sharpened(again));
}

// ---------------------------------------------------------------------------
// The strike and its wounds

TEST_F(VorpalTest, TheStrikeRollsTheSkillAndRaisesTheVorpalModeForOneBlow)
{
    struct Case {
        const char* name;
        int skill;
        int roll;
        bool struck;
    };
    // The three rows mark the border of the roll: 96 against 95 misses and 96 against 96 hits.
    // With skill 0 even the best roll of 1 gives no strike.
    const Case cases[] = {
        {"no skill", 0, 1, false},
        {"a failed roll", 95, 96, false},
        {"a roll at the skill", 96, 96, true},
    };
    // The dagger is wielded without having been sharpened, so this test covers the skill roll
    // alone; the edge plays no part in it.
    equip_char(dagger, WEAR_WIELD);
    CHAR_DATA* victim = wolf();
    DamageWatch watch;
    watch.watch(victim);
    // One entry is added per blow, holding vorpal_mode as it was at that moment. The length
    // therefore counts the blows, and the values tell whether the mode was up.
    std::vector<bool> modes;
    watch.on_blow = [&](const DealtDamage&) { modes.push_back(vorpal_mode); };
    for (const Case& c : cases) {
        modes.clear();
        learn(ninja, gsn_vorpal_blade, c.skill);
        random_set_override(c.roll);
        EXPECT_EQ(vorpal_strike(ninja, victim, -1, gsn_vorpal_blade, WEAR_WIELD, 0), c.struck) << c.name;
        // A strike must give exactly one blow with the mode raised, {true}; a miss must give no
        // blow at all, an empty list.
        EXPECT_EQ(modes, std::vector<bool>(c.struck ? 1 : 0, true)) << c.name;
        // The mode is a global, so it has to be down again after the call, or later ordinary blows
        // would pass for vorpal ones.
        EXPECT_FALSE(vorpal_mode) << c.name;
        const std::string told = out.take(ninja);
        // At the forced roll the random point is 12, a deep wound.
        EXPECT_EQ(has(told, "глубокую"), c.struck) << c.name << ": " << told;
        // The strike starts a fight, so both sides are released and the next row begins from
        // peace.
        ninja->fighting = victim->fighting = nullptr;
    }
}

TEST_F(VorpalTest, TheWoundFollowsThePoint)
{
    struct Case {
        const char* name;
        int point;
        bool eyes;
        bool anesthesia;
        const char* to_attacker; // empty: nothing
        const char* to_victim_room;
        int wound;        // the affect it leaves; 0 for none
        int daze;
    };
    // Together with the next test the points read: 1 the eye, 2 and 3 the side, 4 and 5 the
    // weakening wound, 6 the pain, 9 and 12 a plain deep wound. A victim who cannot suffer the
    // special wound, being without eyes or under anesthesia, gets the deep one instead.
    const Case cases[] = {
        {"eye", 1, true, false, "", "заливает глаза", gsn_vorpal_blade, 4},
        {"eye of the eyeless", 1, false, false, "глубокую", "", 0, 0},
        {"no eye at 0 either", 0, false, false, "глубокую", "", 0, 0},
        {"side", 3, true, false, "", "замедляются", gsn_vorpal_slow, 0},
        {"heavy", 4, true, false, "", "слабеют", gsn_vorpal_weaken, 0},
        {"pain", 6, true, false, "", "корчится", 0, 12},
        {"pain under anesthesia", 6, true, true, "глубокую", "", 0, 0},
        {"elsewhere", 9, true, false, "глубокую", "", 0, 0},
    };
    for (const Case& c : cases) {
        CHAR_DATA* victim = wolf();
        if (!c.eyes)
            victim->parts &= ~PART_EYE;
        if (c.anesthesia)
            victim->affected_by |= AFF_ANESTHESIA;
        // The aim replaces the random point until the end of this round. The forced roll is 7 in
        // each row, so the different wounds come from the aim and not from the roll.
        ScopedValue<int> aimed(vorpal_aim_point, c.point);
        random_set_override(7);
        vorpal_wound(ninja, victim, gsn_dagger);
        const std::string attacker = out.take(ninja);
        // An empty text here means that the attacker's line is not compared, not that he hears
        // nothing; the next test shows his line for each wound.
        if (c.to_attacker[0]) {
            EXPECT_TRUE(has(attacker, c.to_attacker)) << c.name << ": " << attacker;
        }
        EXPECT_EQ(has(attacker, "глубокую"), std::string(c.to_attacker) == "глубокую") << c.name;
        const std::string room = out.take(w.maria);
        if (c.to_victim_room[0]) {
            EXPECT_TRUE(has(room, c.to_victim_room)) << c.name << ": " << room;
        } else {
            // A deep wound is told to the attacker alone, so Maria must have read nothing.
            EXPECT_EQ(room, "") << c.name;
        }
        // All three types are checked in each row, so a wound that leaves a second affect besides
        // its own is caught as well.
        for (int sn : {gsn_vorpal_blade, gsn_vorpal_slow, gsn_vorpal_weaken})
            EXPECT_EQ(victim->is_affected(sn), sn == c.wound) << c.name << " " << sn;
        EXPECT_EQ(victim->daze, c.daze) << c.name;
        victim->fighting = nullptr;
    }
}

// Seen without colour, as Maria and Ivan read.
TEST_F(VorpalTest, TheWoundsAndTheirTexts)
{
    // The victim is a player this time, so both sides of each wound can be read: Maria is
    // addressed directly, and Ivan reads about her. Her wounds pile up from block to block, while
    // each aim ends with its braces.
    CHAR_DATA* victim = w.maria;
    victim->parts |= PART_EYE;
    victim->max_hit = victim->hit = 1000;
    random_set_override(7);
    {
        ScopedValue<int> aimed(vorpal_aim_point, 1);
        vorpal_wound(ninja, victim, gsn_dagger);
    }
    EXPECT_EQ(out.take(w.maria), " ... кровь из век заливает глаза!\r\n");
    EXPECT_EQ(out.take(ninja), " ... кровь заливает глаза Марии!\r\n");
    EXPECT_TRUE(affected(victim, AFF_BLIND));

    {
        ScopedValue<int> aimed(vorpal_aim_point, 2);
        vorpal_wound(ninja, victim, gsn_dagger);
    }
    EXPECT_EQ(out.take(w.maria), " ... твои движения замедляются из-за раны в боку.\r\n");
    EXPECT_EQ(out.take(ninja), " ... движения Марии замедляются из-за раны в боку.\r\n");
    EXPECT_TRUE(affected(victim, AFF_SLOW));
    // The wound adds two affects under one type; the next test looks among them for the lost
    // dexterity or strength.
    EXPECT_EQ(victim->affected.select_type(gsn_vorpal_slow).size(), 2u);

    {
        ScopedValue<int> aimed(vorpal_aim_point, 5);
        vorpal_wound(ninja, victim, gsn_dagger);
    }
    EXPECT_EQ(out.take(w.maria), " ... твои удары слабеют из-за тяжелой раны.\r\n");
    EXPECT_EQ(out.take(ninja), " ... удары Марии слабеют из-за тяжелой раны.\r\n");
    EXPECT_TRUE(affected(victim, AFF_WEAKEN));

    {
        ScopedValue<int> aimed(vorpal_aim_point, 6);
        vorpal_wound(ninja, victim, gsn_bow);
    }
    EXPECT_EQ(out.take(w.maria), " ... ты вздрагиваешь от ужасной боли!\r\n");
    EXPECT_EQ(out.take(ninja), " ... Мария корчится от боли.\r\n");
    // The sum is exactly 48, although Maria has already taken the eye wound, which dazes too; the
    // two do not add up.
    EXPECT_EQ(victim->daze, 4 * 12) << "an arrow's pain lasts four times as long";

    {
        ScopedValue<int> aimed(vorpal_aim_point, 12);
        vorpal_wound(ninja, victim, gsn_dagger);
    }
    EXPECT_EQ(out.take(ninja), " ... ты наносишь Марии глубокую рану!\r\n");
    EXPECT_EQ(out.take(w.maria), "");
}

// The slowing wound ends haste and the weakening one ends giant strength, each leaving the other
// spell alone. Both spells are put on first, so the checks after the first wound can show that
// giant strength outlives it.
TEST_F(VorpalTest, AWoundUndoesTheSpellItWorksAgainst)
{
    CHAR_DATA* victim = wolf();
    victim->affected.add_group(JOIN_STRONGER, gsn_haste, AFFECT_FROM_SPELL, 1000, 20,
                               {{APPLY_AFFECT_BITS, int64_t(AFF_HASTE)}});
    victim->affected.add_group(JOIN_STRONGER, gsn_giant_strength, AFFECT_FROM_SPELL, 1000, 20,
                               {{APPLY_STR, 3}});
    victim->recalc();
    random_set_override(7);
    ScopedValue<int> aimed(vorpal_aim_point, 2);
    vorpal_wound(ninja, victim, gsn_dagger);
    EXPECT_FALSE(victim->is_affected(gsn_haste));
    EXPECT_TRUE(victim->is_affected(gsn_giant_strength));
    // A plain assignment is enough: the ScopedValue above still restores the value it saved when
    // the test ends.
    vorpal_aim_point = 4;
    vorpal_wound(ninja, victim, gsn_dagger);
    EXPECT_FALSE(victim->is_affected(gsn_giant_strength));
    // The dexterity and strength both fall by a fifth of the striker's level.
    for (int sn : {gsn_vorpal_slow, gsn_vorpal_weaken}) {
        // The loop would pass in silence if no affect changed dexterity or strength, so the flag
        // demands at least one. The expected loss is 40 / 5 = 8 points.
        bool modified = false;
        for (const AFFECT& af : victim->affected.select_type(sn))
            if (af.apply == APPLY_DEX || af.apply == APPLY_STR) {
                EXPECT_EQ(af.modifier, -(NINJA_LEVEL / 5)) << sn;
                modified = true;
            }
        EXPECT_TRUE(modified) << sn;
    }
}

// ---------------------------------------------------------------------------
// The affect-only spells

TEST_F(VorpalTest, TheWoundSpellsOnlyLogWhenInvoked)
{
    struct Case {
        int* skill;
        const char* line;
    };
    const Case cases[] = {
        {&gsn_vorpal_slow, "spell_vorpal_slow::cast() has invoked!"},
        {&gsn_vorpal_weaken, "spell_vorpal_weaken::cast() has invoked!"},
    };
    for (const Case& c : cases) {
        CHAR_DATA* victim = wolf();
        // A new capture for each spell, so the line of the first cannot satisfy the check of the
        // second.
        LogCapture log;
        CastContext cast(*c.skill, NINJA_LEVEL, ninja, victim, AFFECT_FROM_SPELL);
        skill_table[*c.skill].spell->perform(*c.skill, NINJA_LEVEL, ninja, victim, nullptr, AFFECT_FROM_SPELL,
                                             w.square, cast);
        EXPECT_TRUE(has_bug(log.text(), c.line)) << log.text();
        // The wolf is new, so an empty list proves that the call added nothing. The slowing and
        // weakening seen in the tests above come from vorpal_wound.
        EXPECT_TRUE(victim->affected.empty()) << c.line;
        EXPECT_EQ(out.take(ninja), "") << c.line;
    }
}

} // namespace
