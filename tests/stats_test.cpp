// Trust, skill percentages, statistics and carry limits of characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "druid.h"
#include "lookup.h"
#include "mem.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "support/form_prototypes.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// Each test gets its own TinyWorld and skill table snapshot, so a test may rewrite characters,
// prototypes and table rows freely. The usual path is to set the fields of Ivan or of a fresh
// mobile, call one function from the statistics code, and compare the number it returns.
class StatsTest : public ::testing::Test {
protected:
    // The body of a destructor runs before the members are destroyed, so both players still exist
    // here. They go back to CLASS_NONE whatever class the test gave them.
    ~StatsTest() override
    {
        set_player_class(w.ivan, CLASS_NONE);
        set_player_class(w.maria, CLASS_NONE);
    }

    // Each call adds another wolf to the glade, so flags set on one mobile do not reach the next.
    // The act bits are added to those the mobile already has; the default of 0 adds none.
    CHAR_DATA* mobile(int level, int64_t act = 0)
    {
        CHAR_DATA* mob = w.add_mobile(w.wolf_proto, w.glade);
        mob->level = level;
        mob->act |= act;
        return mob;
    }

    // This changes the one prototype that all wolves of the test share. The old name is released
    // first, so the argument must not point into it.
    void rename_wolves(const char* keywords)
    {
        release_string(w.wolf_proto->name);
        w.wolf_proto->name = dup_string(keywords);
    }

    // Declared before the snapshot and therefore destroyed after it: the skill rows are put back
    // while the world still exists.
    TinyWorld w;
    SkillTableSnapshot table;
};

// Pins some numbers that other tests use as indices into skill_table, and the end of the table:
// row 415 is the last with a name, and row 416 has a null name.
TEST_F(StatsTest, SkillNumbersAreBoundByName)
{
    EXPECT_EQ(gsn_kick, 119);
    EXPECT_EQ(gsn_track, 211);
    EXPECT_EQ(gsn_axe, 101);
    EXPECT_EQ(gsn_whip, 108);
    // The name is given in capitals and still finds row 119, so the lookup ignores case. The next
    // check finds a skill by its Russian name, and a name that matches nothing gives -1.
    EXPECT_EQ(skill_index(nullptr, "KICK", false), 119);
    EXPECT_EQ(skill_index(nullptr, "наезд", false), gsn_charge);
    EXPECT_EQ(skill_index(nullptr, "no such skill", false), -1);
    EXPECT_EQ(skill_index(nullptr, "", false), -1);
    EXPECT_STREQ(skill_table[0].name, "reserved");
    EXPECT_STREQ(skill_table[415].name, "hurricane");
    EXPECT_EQ(skill_table[416].name, nullptr);
}

// The snapshot is taken at the start of the inner block and its destructor runs at the closing
// brace, so the checks after the block see the restored tables. A flag, a name pointer and a group
// price are changed to cover both tables.
TEST(SkillTableSnapshotTest, PutsBackChangedRowsAndGroups)
{
    // A copy of the whole row, not a reference; otherwise it would change together with the table
    // and the comparison below would prove nothing.
    const SKILL_ENTRY kick = skill_table[gsn_kick];
    const int basics_price = skill_group_table[1].ratings[0];
    {
        SkillTableSnapshot snapshot;
        skill_table[gsn_kick].flags = 0x1;
        skill_table[5].name = "kick";
        // Adding to the price read earlier makes the new value differ from the old one whatever
        // that was.
        skill_group_table[1].ratings[0] = basics_price + 7;
    }
    EXPECT_STREQ(skill_table[5].name, "burning hands");
    EXPECT_EQ(skill_table[gsn_kick].flags, kick.flags);
    EXPECT_EQ(skill_group_table[1].ratings[0], basics_price);
}

// A mobile's trust is its level, capped at 100, so level 120 gives 100 and level 50 stays 50. A
// null character has trust 0.
TEST_F(StatsTest, TrustLevels)
{
    CHAR_DATA* big_mob = mobile(120);
    EXPECT_EQ(trust_level(big_mob), 100);
    EXPECT_EQ(trust_level(mobile(50)), 50);
    EXPECT_EQ(trust_level(nullptr), 0);
    EXPECT_EQ(trust_level_raw(nullptr), 0);

    CHAR_DATA* imm = w.ivan;
    imm->level = 102;
    imm->trust = 105;
    EXPECT_EQ(trust_level(imm), 105);
    // With this flag the lower of level and trust counts: 102 against a trust of 105 gives 102.
    // The raw value ignores the flag and stays 105.
    imm->pcdata->config |= CONFIG_IGNTRUST;
    EXPECT_EQ(trust_level(imm), 102);
    EXPECT_EQ(trust_level_raw(imm), 105);
    // igntrust only ever lowers.
    imm->level = 108;
    EXPECT_EQ(trust_level(imm), 105);
    // A trust of 0 means that none was granted, so the level of 108 counts, even with the flag
    // still set.
    imm->trust = 0;
    EXPECT_EQ(trust_level(imm), 108);

    // A switched mobile is judged by the immortal inside it.
    OutputCapture cap;
    DESCRIPTOR_DATA* d = cap.attach(big_mob);
    // The mobile's own answer was 100; with the immortal behind its descriptor it becomes 108,
    // which also shows that the cap for mobiles no longer applies.
    d->own_character = imm;
    EXPECT_EQ(trust_level(big_mob), 108);
    d->own_character = nullptr;
    EXPECT_EQ(trust_level(big_mob), 100);
}

// The number -1 is not an error: it asks for a chance that depends on level alone. At level 60 it
// is 150 for a player and a mobile alike, so this path is not cut off at 100.
TEST_F(StatsTest, LevelBasedChanceAndBadNumbers)
{
    w.ivan->level = 60;
    EXPECT_EQ(get_skill(w.ivan, -1), 150);
    EXPECT_EQ(get_skill(mobile(60), -1), 150);

    // Capturing starts after the valid calls. A bad number must both return 0 and leave its own
    // line in the log.
    LogCapture log;
    EXPECT_EQ(get_skill(w.ivan, 418), 0);
    EXPECT_EQ(get_skill(w.ivan, -2), 0);
    const std::string text = log.text();
    EXPECT_NE(text.find("Bad sn 418 in get_skill."), std::string::npos) << text;
    EXPECT_NE(text.find("Bad sn -2 in get_skill."), std::string::npos) << text;
}

// The cases show the factors: daze leaves two thirds of a skill (90 to 60) but half of a spell (90
// to 45), drunkenness nine tenths (81), paralysis three quarters (67.5, cut to 67). Together they
// multiply: 90, 60, 54, 40. A knowledge of 2 is not reduced at all.
TEST_F(StatsTest, PlayerSkillPenalties)
{
    CHAR_DATA* ch = w.ivan;
    ch->level = 30;
    struct Case {
        const char* what;
        int sn;
        int learned;
        int daze;
        // Stands for COMM_CRUSHVICT. On the ground, daze spares bash but still lowers kick.
        bool knocked_down;
        int drunk;
        bool paralysed;
        int expected;
    };
    // Only kick gets the flag, so the same paralysis leaves bash at 90. The fixture's snapshot
    // takes the flag away again.
    skill_table[gsn_kick].flags |= SKILL_PARALYSED;
    const Case cases[] = {
        {"plain", gsn_kick, 90, 0, false, 0, false, 90},
        {"above 100", gsn_kick, 150, 0, false, 0, false, 100},
        {"negative", gsn_kick, -5, 0, false, 0, false, 0},
        {"dazed skill", gsn_kick, 90, 5, false, 0, false, 60},
        {"dazed spell", gsn_armor, 90, 5, false, 0, false, 45},
        {"dazed on the ground, ground skill", gsn_bash, 90, 5, true, 0, false, 90},
        {"dazed on the ground, other skill", gsn_kick, 90, 5, true, 0, false, 60},
        {"too little to daze", gsn_kick, 2, 5, false, 21, true, 2},
        {"drunk", gsn_kick, 90, 0, false, 21, false, 81},
        {"barely sober", gsn_kick, 90, 0, false, 20, false, 90},
        {"paralysed", gsn_kick, 90, 0, false, 0, true, 67},
        {"paralysis spares other skills", gsn_bash, 90, 0, false, 0, true, 90},
        {"everything", gsn_kick, 90, 5, false, 21, true, 40},
    };
    for (const Case& c : cases) {
        ch->pcdata->learned[c.sn] = c.learned;
        ch->daze = c.daze;
        ch->comm = c.knocked_down ? (ch->comm | COMM_CRUSHVICT) : (ch->comm & ~COMM_CRUSHVICT);
        // The bound lies between 20 and 21: a value of 20 costs nothing yet.
        ch->pcdata->condition[COND_DRUNK] = c.drunk;
        ch->affected_by = c.paralysed ? AFF_PARALYSIS : 0;
        EXPECT_EQ(get_skill(ch, c.sn), c.expected) << c.what;
        // Forgotten again, so that a case knows only the skill it names.
        ch->pcdata->learned[c.sn] = 0;
    }
}

// Below the level at which the class gains it, a learned skill counts as 0; the stored 75 stays
// and shows again at level 12.
TEST_F(StatsTest, PlayerSkillLevelAndRestrictions)
{
    CHAR_DATA* ch = w.ivan;
    set_player_class(ch, CLASS_WARRIOR);
    ch->level = 10;
    ch->pcdata->learned[gsn_third_attack] = 75; // warriors from 12
    EXPECT_EQ(get_skill(ch, gsn_third_attack), 0);
    ch->level = 12;
    EXPECT_EQ(get_skill(ch, gsn_third_attack), 75);

    // Knowledge spent by use is kept below the level.
    ch->level = 10;
    // The flag stays on for the rest of the test. The alignment cases below run at level 10 and
    // could not reach 75 without it.
    skill_table[gsn_third_attack].high_flags |= SKILL_SPENT_BY_USE;
    EXPECT_EQ(get_skill(ch, gsn_third_attack), 75);

    // Alignment restrictions.
    struct Case {
        uint64_t flag;
        int alignment;
        int expected;
    };
    // The cases sit on both sides of each bound: evil is -350 and lower, good is 350 and higher,
    // and neutral is everything from -349 to 349.
    const Case cases[] = {
        {SKILL_NOT_EVIL, -350, 0},  {SKILL_NOT_EVIL, -349, 75},   {SKILL_NOT_NEUTRAL, -349, 0},
        {SKILL_NOT_NEUTRAL, 349, 0}, {SKILL_NOT_NEUTRAL, 350, 75}, {SKILL_NOT_GOOD, 350, 0},
        {SKILL_NOT_GOOD, 349, 75},
    };
    // Each case adds its restriction to these original flags, so restrictions do not pile up from
    // case to case.
    const uint64_t flags = skill_table[gsn_third_attack].flags;
    for (const Case& c : cases) {
        skill_table[gsn_third_attack].flags = flags | c.flag;
        ch->alignment = c.alignment;
        EXPECT_EQ(get_skill(ch, gsn_third_attack), c.expected) << c.flag << " at " << c.alignment;
    }
}

// Mobiles have no learned percentages; their skill comes from level, act bits and the features of
// their prototype. Spells of a fitting caster give 40 + 2 x level: 82 at level 21, 96 at level 28
// and 60 at level 10.
TEST_F(StatsTest, MobileSkills)
{
    // The keyword in the middle is Russian for smith and serves the blacksmith case. The same
    // mobile still knows no carpentry.
    rename_wolves("волк кузнец wolf");
    struct Case {
        const char* what;
        int sn;
        int level;
        int64_t act;
        // A behaviour to put on the prototype, or null for none.
        const FEATURE* feature;
        int expected;
    };
    const Case cases[] = {
        {"rescue", gsn_rescue, 20, 0, 0, 60},
        {"recall", gsn_recall, 20, 0, 0, 60},
        {"hand to hand", gsn_hand_to_hand, 20, 0, 0, 80},
        {"sneak", gsn_sneak, 20, 0, 0, 60},
        {"hide", gsn_hide, 20, 0, 0, 60},
        {"shield block", gsn_shield_block, 20, 0, 0, 50},
        {"axe", gsn_axe, 20, 0, 0, 90},
        {"polearm", gsn_polearm, 20, 0, 0, 90},
        {"whip", gsn_whip, 20, 0, 0, 90},
        {"weapon skills end at whip", gsn_shield_block, 20, 0, 0, 50},
        {"second attack, warrior", gsn_second_attack, 20, ACT_WARRIOR, 0, 70},
        {"second attack, thief", gsn_second_attack, 20, ACT_THIEF, 0, 70},
        {"second attack, mage", gsn_second_attack, 20, ACT_MAGE, 0, 0},
        {"third attack, warrior", gsn_third_attack, 20, ACT_WARRIOR, 0, 40},
        {"third attack, thief", gsn_third_attack, 20, ACT_THIEF, 0, 0},
        {"steal without the thief behaviour", gsn_steal, 20, 0, 0, 0},
        {"steal", gsn_steal, 20, 0, &feature_thief, 30},
        {"pick lock", gsn_pick_lock, 20, 0, &feature_thief, 30},
        {"blacksmith", gsn_blacksmith, 21, 0, 0, 10},
        {"carpentry of a smith", gsn_carpentry, 21, 0, 0, 0},
        {"kick standing", gsn_kick, 20, ACT_WARRIOR, 0, 0},
        {"acid breath", gsn_acid_breath, 20, 0, &feature_breath_acid, 80},
        {"any breath", gsn_frost_breath, 20, 0, &feature_breath_any, 80},
        {"another breath", gsn_fire_breath, 20, 0, &feature_breath_acid, 0},
        {"cleric spell below its level", gsn_heal, 20, ACT_CLERIC, 0, 0},
        {"cleric spell", gsn_heal, 21, ACT_CLERIC, 0, 82},
        {"cleric spell by behaviour", gsn_heal, 21, 0, &feature_cast_adept, 82},
        {"cleric spell of a mage", gsn_heal, 21, ACT_MAGE, 0, 0},
        {"mage spell", gsn_acid_blast, 28, ACT_MAGE, 0, 96},
        {"mage spell of an undead caster", gsn_acid_blast, 28, 0, &feature_cast_undead, 96},
        {"mage spell below its level", gsn_acid_blast, 27, ACT_MAGE, 0, 0},
        {"spell of both kinds, cleric", gsn_armor, 10, ACT_CLERIC, 0, 60},
        {"reserved", 0, 20, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The list belongs to the shared prototype; without clearing it, the behaviour of one case
        // would give skills to the next.
        w.wolf_proto->specials.list.clear();
        if (c.feature)
            w.wolf_proto->specials.push(c.feature);
        CHAR_DATA* mob = mobile(c.level, c.act);
        EXPECT_EQ(get_skill(mob, c.sn), c.expected) << c.what;
    }
}

// Here one mobile is changed step by step, so each part has to undo what would decide the next
// one.
TEST_F(StatsTest, MobileSkillsFromAbilitiesAndSituations)
{
    CHAR_DATA* mob = mobile(20);
    // Ability bits give level + 60, tracking level + 90.
    mob->off_flags = 0x4;
    EXPECT_EQ(get_skill(mob, gsn_bash), 80);
    // Tracking gets the same bit as bash, so the mobile's one ability flag covers both skills: 20
    // + 60 for bash, 5 + 90 for tracking.
    skill_table[gsn_track].ability_bits = 0x4;
    mob->level = 5;
    EXPECT_EQ(get_skill(mob, gsn_track), 95);
    // The flag beats the ability bit, which the mobile still has.
    skill_table[gsn_bash].flags |= SKILL_NOT_FOR_MOBILES;
    EXPECT_EQ(get_skill(mob, gsn_bash), 0);
    // Cleared so that the ability bits cannot answer for the checks that follow.
    mob->off_flags = 0;

    // Knocked down, a mobile kicks from the ground.
    mob->level = 20;
    mob->comm |= COMM_CRUSHVICT;
    EXPECT_EQ(get_skill(mob, gsn_kick), 70);

    // The judge's powers.
    skill_table[gsn_swoop].flags = SKILL_JUDGE;
    EXPECT_EQ(get_skill(mob, gsn_swoop), 0);
    w.wolf_proto->specials.push(&feature_cast_judge);
    EXPECT_EQ(get_skill(mob, gsn_swoop), 70);
    w.wolf_proto->specials.list.clear();

    // A weak undead servant cannot heal.
    mob->act |= ACT_CLERIC;
    mob->level = 30;
    EXPECT_EQ(get_skill(mob, gsn_heal), 100);
    alignas(16) char servant_record[64] = {};
    mob->undead = reinterpret_cast<UNDEAD_DATA*>(servant_record);
    // The refusal needs both the undead record and a master; once the master is gone, healing
    // returns to 40 + 2 x 30 = 100. Rescue, which is no healing, stays at level + 40 = 70
    // throughout.
    mob->master = w.ivan;
    EXPECT_EQ(get_skill(mob, gsn_heal), 0);
    EXPECT_EQ(get_skill(mob, gsn_cure_light), 0);
    EXPECT_EQ(get_skill(mob, gsn_rescue), 70);
    mob->master = nullptr;
    EXPECT_EQ(get_skill(mob, gsn_heal), 100);
    // The record is a local array and the mobile outlives this function, so the pointer must not
    // remain.
    mob->undead = nullptr;
}

// Numbers 0 and -1 name no weapon skill and give 3 x level, here 60, to both. The player otherwise
// has only what was learned: 55 with the sword and 0 with bare hands, where the mobile has 80.
TEST_F(StatsTest, WeaponSkills)
{
    CHAR_DATA* mob = mobile(20);
    CHAR_DATA* ch = w.ivan;
    ch->level = 20;
    ch->pcdata->learned[gsn_sword] = 55;
    struct Case {
        int sn;
        int mobile;
        int player;
    };
    const Case cases[] = {
        {0, 60, 60}, {-1, 60, 60}, {gsn_sword, 90, 55}, {gsn_hand_to_hand, 80, 0}, {gsn_bow, 0, 0},
        {gsn_shield_hit, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(weapon_skill_percent(mob, c.sn), c.mobile) << c.sn;
        EXPECT_EQ(weapon_skill_percent(ch, c.sn), c.player) << c.sn;
    }

    EXPECT_EQ(weapon_skill_number(ch, nullptr), gsn_hand_to_hand);
    OBJ_DATA* sword = w.give_object(w.sword_proto, ch);
    sword->item_type = ITEM_WEAPON;
    // Pairs of weapon class and skill number. Class 12 shares the sword skill, class 0 gives
    // number 0, and an unknown class such as 99 falls back to bare hands.
    const int classes[][2] = {{1, gsn_sword}, {2, gsn_dagger}, {5, gsn_axe}, {8, gsn_polearm},
                              {9, gsn_bow},   {12, gsn_sword}, {0, 0},       {99, gsn_hand_to_hand}};
    for (const auto& [weapon_class, sn] : classes) {
        sword->value[0] = weapon_class;
        EXPECT_EQ(weapon_skill_number(ch, sword), sn) << weapon_class;
    }
    // The torch is not a weapon, so it counts as fighting with bare hands.
    OBJ_DATA* torch = w.give_object(w.torch_proto, ch);
    EXPECT_EQ(weapon_skill_number(ch, torch), gsn_hand_to_hand);

    // A form fights with its own body, whatever is wielded.
    FormPrototypes forms(w);
    forms.put_in_form(ch, 42);
    // Class 1 gave the sword skill above; the same sword in the hand of a wolf form now gives the
    // wolf skill.
    sword->value[0] = 1;
    EXPECT_EQ(weapon_skill_number(ch, sword), gsn_wolf);
    EXPECT_EQ(weapon_skill_number(ch, nullptr), gsn_wolf);
    ch->form = nullptr;
}

// The ceiling for a player is the race's maximum of 18 plus 4, one more for a human and two more
// for the main statistic of the class, never above 25. That gives 23 for a classless human and 25
// for a warrior's strength. The floor is 3.
TEST_F(StatsTest, CurrentStatistics)
{
    CHAR_DATA* ch = w.ivan; // human: maxima 18
    struct Case {
        int char_class;
        int stat;
        int perm;
        int mod;
        int expected;
    };
    const Case cases[] = {
        {CLASS_NONE, STAT_STR, 13, 2, 15},     {CLASS_NONE, STAT_STR, 25, 0, 23},
        {CLASS_WARRIOR, STAT_STR, 30, 0, 25},  {CLASS_WARRIOR, STAT_DEX, 30, 0, 23},
        {CLASS_NONE, STAT_STR, 1, 0, 3},       {CLASS_NONE, STAT_CON, 13, -20, 3},
        {CLASS_MAGE, STAT_INT, 18, 0, 15},      // three forests held
    };
    // Each forest the player controls costs a point of intelligence.
    for (ROOM_INDEX_DATA* room : {w.temple, w.square, w.market})
        ch->pcdata->forests.push_back(new FOREST_DATA(room, ch));
    for (const Case& c : cases) {
        set_player_class(ch, c.char_class);
        ch->perm_stat[c.stat] = c.perm;
        ch->mod_stat[c.stat] = c.mod;
        EXPECT_EQ(current_stat(ch, c.stat), c.expected) << c.stat << " " << c.perm << "+" << c.mod;
        // Back to 13 without a modifier, so that no case inherits the values of another.
        ch->perm_stat[c.stat] = 13;
        ch->mod_stat[c.stat] = 0;
    }

    // Not human: no extra point.
    set_player_class(ch, CLASS_NONE);
    ch->race = w.wolf_race;
    ch->perm_stat[STAT_STR] = 25;
    EXPECT_EQ(current_stat(ch, STAT_STR), 22);
    ch->race = w.human;

    // A shape-shifted player counts from its form's value (the wolf's
    // strength 25, the bat's 10): modifier + at most 4 over the race's base
    // 13 + form - 4, within 3..form.
    FormPrototypes forms(w);
    // Traced for the wolf with 15 and -4: 15 is 2 over the base, and 2 - 4 + 25 - 4 = 19. With 30
    // the excess counts as 4, giving 21. For the bat with 13 and -8 the sum is 0 - 8 + 10 - 4 =
    // -2, raised to 3.
    struct FormCase {
        int vnum;
        int perm;
        int mod;
        int expected;
    } const form_cases[] = {{42, 15, -4, 19}, {42, 30, -4, 21}, {42, 15, -30, 3}, {42, 30, 10, 25},
                            {20, 15, -4, 4},  {20, 30, 0, 10},  {20, 13, -8, 3}};
    for (const FormCase& c : form_cases) {
        forms.put_in_form(ch, c.vnum);
        ch->perm_stat[STAT_STR] = c.perm;
        ch->mod_stat[STAT_STR] = c.mod;
        EXPECT_EQ(current_stat(ch, STAT_STR), c.expected) << c.vnum << ": " << c.perm << "+" << c.mod;
    }
    ch->form = nullptr;

    CHAR_DATA* mob = mobile(10);
    mob->perm_stat[STAT_DEX] = 20;
    mob->mod_stat[STAT_DEX] = 10;
    EXPECT_EQ(current_stat(mob, STAT_DEX), 25);
    mob->mod_stat[STAT_DEX] = -30;
    EXPECT_EQ(current_stat(mob, STAT_DEX), 3);
}

// The ceiling for training is lower than that for current values: the race's maximum, plus 2 for
// the main statistic of the class, plus 1 more if human. A warrior reaches 21 as a human and 20 as
// a wolf.
TEST_F(StatsTest, TrainingCeilings)
{
    CHAR_DATA* ch = w.ivan;
    EXPECT_EQ(stat_limit(ch, STAT_STR), 18);
    set_player_class(ch, CLASS_WARRIOR);
    EXPECT_EQ(stat_limit(ch, STAT_STR), 21);
    EXPECT_EQ(stat_limit(ch, STAT_INT), 18);
    ch->race = w.wolf_race;
    EXPECT_EQ(stat_limit(ch, STAT_STR), 20);
    // 24 + 2 would be 26, so this shows the cap at 25.
    w.wolf_race->pc_race->max_stats[STAT_STR] = 24;
    EXPECT_EQ(stat_limit(ch, STAT_STR), 25);
    ch->race = w.human;
    ch->level = 103;
    EXPECT_EQ(stat_limit(ch, STAT_INT), 25);
    EXPECT_EQ(stat_limit(mobile(5), STAT_INT), 25);

    CHAR_DATA* mob = mobile(5);
    mob->perm_stat[STAT_CON] = 40;
    EXPECT_EQ(npc_combat_stat(mob, STAT_CON), 25);
    mob->perm_stat[STAT_CON] = 0;
    EXPECT_EQ(npc_combat_stat(mob, STAT_CON), 3);
    mob->perm_stat[STAT_CON] = 17;
    EXPECT_EQ(npc_combat_stat(mob, STAT_CON), 17);
    EXPECT_EQ(npc_combat_stat(ch, STAT_CON), 14);
}

// The count is 2 x dexterity + level + 21, and the weight is 20 x level plus ten times the carry
// column of strength_table. For the mobile that is 20 + 110 + 21 = 151 pieces and 2200 + 5000 =
// 7200 of weight.
TEST_F(StatsTest, CarryLimits)
{
    CHAR_DATA* ch = w.ivan; // strength and dexterity 13
    ch->level = 101;
    EXPECT_EQ(carry_count_limit(ch), 2 * 13 + 122);
    EXPECT_EQ(carry_weight_limit(ch), 101 * 20 + 1350);
    ch->perm_stat[STAT_STR] = 25;
    EXPECT_EQ(carry_weight_limit(ch), 101 * 20 + 10 * 400); // a classless human stops at 23
    // From level 102 on a player gets fixed allowances, and strength and dexterity no longer
    // matter.
    ch->level = 102;
    EXPECT_EQ(carry_count_limit(ch), 1000);
    EXPECT_EQ(carry_weight_limit(ch), 10000000);

    // Mobiles have no immortal allowance.
    CHAR_DATA* mob = mobile(110);
    mob->perm_stat[STAT_STR] = 25;
    mob->perm_stat[STAT_DEX] = 10;
    EXPECT_EQ(carry_count_limit(mob), 20 + 110 + 21);
    EXPECT_EQ(carry_weight_limit(mob), 110 * 20 + 5000);
}

// Statistics run up to 25 and index this table, so it needs rows 0 to 25. Along it the carry
// column may stay level but not fall, while the wield column must rise at each step.
TEST(StrengthTable, HasEveryRow)
{
    EXPECT_EQ(strength_table[0].carry, 0);
    EXPECT_EQ(strength_table[16].dam, 2);
    EXPECT_EQ(strength_table[17].wield, 22);
    EXPECT_EQ(strength_table[25].hit, 6);
    EXPECT_EQ(strength_table[25].carry, 500);
    for (int str = 1; str < 26; ++str) {
        EXPECT_GE(strength_table[str].carry, strength_table[str - 1].carry) << str;
        EXPECT_GT(strength_table[str].wield, strength_table[str - 1].wield) << str;
    }
}

// The value given replaces the old one instead of being added: -400 after 1000 gives -400, not
// 600. The result is kept within -1000 and 1000.
TEST_F(StatsTest, ChangeAlignmentClamps)
{
    w.ivan->change_alignment(5000);
    EXPECT_EQ(w.ivan->alignment, 1000);
    w.ivan->change_alignment(-400);
    EXPECT_EQ(w.ivan->alignment, -400);
    w.ivan->change_alignment(-1001);
    EXPECT_EQ(w.ivan->alignment, -1000);
}

} // namespace
