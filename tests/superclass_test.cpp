// Superclasses: the trainable limits, the change of superclass and what it
// takes away and pays back, the trial of the labyrinth and the dreams.
#include "superclass.h"

#include "affects.h"
#include "comm.h"
#include "effects.h"
#include "forms.h"
#include "labirint.h"
#include "labirint_trial.h"
#include "mem.h"
#include "objects.h"
#include "riding.h"
#include "skills.h"
#include "tables.h"

#include "support/form_prototypes.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A fixed clock lets times be compared exactly, such as the moment stored when a dream ends.
constexpr int64_t SC_NOW = 1700000000;

// Used where the captured output may hold more than the phrase of interest; where nothing else may
// be said, the tests compare the whole output.
bool sc_has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The guild skills of the bits whose prices add up to exactly the cost,
// learned by the player; false when no choice of them does.
bool learn_guild_skills(CHAR_DATA* ch, uint64_t bits, int cost)
{
    std::vector<int> skills;
    // Starting at 1 keeps skill number 0 free, so that in the table below 0 can stand for the
    // empty sum while -1 means not reached.
    for (int sn = 1; sn < MAX_SKILL; ++sn) {
        const SKILL_ENTRY& row = skill_table[sn];
        // A price of 0 has to be left out: the walk back at the end subtracts prices and would
        // never get past such a skill.
        if (row.name && (row.flags & SKILL_SUPERCLASS) && (row.high_flags & bits) && row.ratings[0] > 0)
            skills.push_back(sn);
    }
    // Which sums the first skills reach, and by which last skill.
    std::vector<int> by(cost + 1, -1);
    by[0] = 0;
    // by[sum] keeps the first skill that reached the sum and is not overwritten. The skill behind
    // by[sum - price] is therefore an earlier one, and the walk back can't use the same skill
    // twice.
    for (int sn : skills) {
        const int price = skill_table[sn].ratings[0];
        // Going downwards keeps a skill from building on itself. With prices 20 and 30 and a cost
        // of 50, the first marks 20; the second then finds 20 marked and marks 50. Going upwards,
        // the 20 alone would also mark 40.
        for (int sum = cost; sum >= price; --sum)
            if (by[sum] == -1 && by[sum - price] != -1)
                by[sum] = sn;
    }
    // The player is still untouched here, so a failed search leaves no skills half learned.
    if (by[cost] == -1)
        return false;
    // Takes the last skill of the sum, subtracts its price and repeats until 0. Earlier skills are
    // not cleared, so a caller who wants an exact total has to empty the learned array first.
    for (int sum = cost; sum > 0; sum -= skill_table[by[sum]].ratings[0])
        ch->pcdata->learned[by[sum]] = 60;
    return true;
}

// Common ground for the tests below: a small world, Ivan at level 40 with his output captured, and
// a pinned clock. The clock and the labyrinth area are globals, so the destructor puts them back
// for whichever test runs next.
class SuperclassTest : public ::testing::Test {
public:
    // The old time is saved in the initialiser list, before the body overwrites the global.
    SuperclassTest() : saved_time_(current_time)
    {
        current_time = SC_NOW;
        ivan = w.ivan;
        ivan->level = 40;
        cap.attach(ivan);
    }
    ~SuperclassTest() override
    {
        current_time = saved_time_;
        // The derived trial fixture points this global at an area of its own world, which is
        // destroyed right after this body.
        labyrinth_area = nullptr;
    }

    // Order matters: members are destroyed in reverse, so the capture goes before the world that
    // holds the characters it is attached to.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;

private:
    int64_t saved_time_;
};

// ---------------------------------------------------------------------------
// The limits

TEST_F(SuperclassTest, TheLimitsByLevelWithAndWithoutAGuild)
{
    struct Case {
        int level;
        int guild; // hit limit of a guild member
        int none;  // and of a player without a guild
    };
    // Up to level 39 a guild makes no difference. From 40 to 77 a player without one has exactly
    // twice the member's limit, 1300 against 2600 at level 40. From 78 the gap is wider than
    // double, and from 102 both limits are 30000.
    const Case cases[] = {
        {0, 20, 20},        {1, 700, 700},      {5, 800, 800},      {39, 2560, 2560},   {40, 1300, 2600},
        {50, 1700, 3400},   {77, 2780, 5560},   {78, 2820, 5940},   {89, 3260, 7120},   {90, 3300, 7600},
        {94, 3410, 8400},   {100, 3580, 9500},  {101, 3600, 9600},  {102, 30000, 30000}, {110, 30000, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        ivan->level = c.level;
        // The case before this one left the bit set, so it is cleared before the limit without a
        // guild is read.
        ivan->act &= ~ACT_WIZARD;
        EXPECT_EQ(ivan->hit_limit(), c.none);
        EXPECT_EQ(ivan->mana_limit(), c.none + 500);
        ivan->act |= ACT_WIZARD;
        EXPECT_EQ(ivan->hit_limit(), c.guild);
        EXPECT_EQ(ivan->mana_limit(), c.guild + 500);
    }
    // A mobile doesn't follow the level table; its hit limit is a flat million, though mana still
    // lies 500 above it.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    EXPECT_EQ(wolf->hit_limit(), 1000000);
    EXPECT_EQ(wolf->mana_limit(), 1000500);
}

// Level 50 (the line at 2000): what was cut above the line comes back as
// quest points (500 for 30), what was cut below it as trains (one for 10).
TEST_F(SuperclassTest, CutMaximaArePaidBack)
{
    struct Case {
        const char* name;
        bool guild;      // limit 1700, else 3400
        int trained_hit;
        int quest_points;
        int trains;
        int hit_after;
    };
    // The divisions drop fractions: 100 cut above the line gives 100 * 500 / 30 = 1666 quest
    // points. In the third row 2100 falls to 1700, so the 100 above 2000 becomes 1666 points and
    // the 300 below it 30 trains.
    const Case cases[] = {
        {"100 above the line", false, 3500, 1666, 0, 3400},
        {"below the line", true, 1900, 0, 20, 1700},
        {"across the line", true, 2100, 1666, 30, 1700},
        {"under the limits", true, 1600, 0, 0, 1600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ivan->level = 50;
        ivan->act = (ivan->act & ~ACT_WIZARD) | (c.guild ? ACT_WIZARD : 0);
        ivan->perm_hit = c.trained_hit;
        // Mana stays far below its own limit, so whatever is paid back comes from the hit points
        // alone.
        ivan->perm_mana = 100;
        ivan->pcdata->quest_points = 0;
        ivan->train = 0;
        ivan->trim_to_class_limits();
        EXPECT_EQ(ivan->perm_hit, c.hit_after);
        EXPECT_EQ(ivan->pcdata->quest_points, c.quest_points);
        EXPECT_EQ(ivan->train, c.trains);
    }
}

TEST_F(SuperclassTest, OtherGuildsSkillsNeedFiftyWorthLearned)
{
    // An ASSERT, because with no set of skills worth exactly 49 the refusal below would prove
    // nothing.
    ASSERT_TRUE(learn_guild_skills(ivan, SKILL_WIZARD, 49));
    EXPECT_FALSE(may_learn_other_class_skill(ivan, 0, SKILL_WIZARD));
    // The helper only adds skills; without this clearing, the 49 learned before would count on top
    // of the 50.
    for (int& learned : ivan->pcdata->learned)
        learned = 0;
    ASSERT_TRUE(learn_guild_skills(ivan, SKILL_WIZARD, 50));
    EXPECT_TRUE(may_learn_other_class_skill(ivan, 0, SKILL_WIZARD));
    ivan->level = 39;
    EXPECT_FALSE(may_learn_other_class_skill(ivan, 0, SKILL_WIZARD)) << "below level 40";
    // Back at a sufficient level, so that the next refusal can come only from the guild bit.
    ivan->level = 40;
    ivan->act |= ACT_WIZARD;
    EXPECT_FALSE(may_learn_other_class_skill(ivan, 0, SKILL_WIZARD)) << "already his";
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    // The level is high enough, which leaves being a mobile without learned skills as the ground
    // for refusal.
    wolf->level = 50;
    EXPECT_FALSE(may_learn_other_class_skill(wolf, 0, SKILL_WIZARD));
}

// ---------------------------------------------------------------------------
// The change of superclass

TEST_F(SuperclassTest, TheAlignmentFollowsPaladinsAndNecromancers)
{
    struct Case {
        const char* name;
        int64_t from;
        uint64_t to;
        int alignment;
        int after;
    };
    // The alignment moves only when it doesn't suit the new guild, and then just across the line:
    // -349 becomes -351 for a necromancer, -500 becomes -349 for a paladin. The 500 and the -600
    // already suit and stay.
    const Case cases[] = {
        {"paladin to necromancer", ACT_PALADIN, SKILL_NECROMANCER, -349, -351},
        {"necromancer to paladin", ACT_NECROMANCER, SKILL_PALADIN, -500, -349},
        {"paladin stays good", 0, SKILL_PALADIN, 500, 500},
        {"necromancer stays evil", 0, SKILL_NECROMANCER, -600, -600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The guild markers occupy the upper 32 bits of act, in the same order as the skill flags.
        // Clearing all of them first keeps the guild of the previous case out of this one.
        ivan->act = (ivan->act & ~(int64_t(SKILL_SUPERCLASS_MARKERS) << 32)) | c.from;
        ivan->alignment = c.alignment;
        set_char_class(ivan, 0, int64_t(c.to));
        EXPECT_EQ(ivan->alignment, c.after);
        // The cast to unsigned comes before the shift, so the sign bit isn't copied downwards into
        // the result.
        EXPECT_EQ(uint64_t(ivan->act) >> 32 & SKILL_SUPERCLASS_MARKERS, c.to);
    }
}

TEST_F(SuperclassTest, AChangeTakesTheOldGuildsThingsAway)
{
    ivan->act |= ACT_WIZARD;
    ivan->pcdata->facet = 1;
    ivan->affected_by |= 0xf4 | AFF_BLIND;
    // Each of the four stands for a different rule on what a change removes, and whisper differs
    // from the others in coming from a rune. Just the first is expected to go.
    for (int sn : {gsn_concentration, gsn_charge, gsn_whisper, gsn_armor})
        char_add_affect(ivan, JOIN_STRONGER, sn, sn == gsn_whisper ? AFFECT_FROM_RUNE : AFFECT_FROM_SPELL, 10, 40,
                        {{APPLY_HITROLL, 1}});
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    link_rider(ivan, horse);
    CHAR_DATA* pet = w.add_mobile(w.wolf_proto, w.square);
    // The pet carries a mark in the upper half of its act as well; the change has to clear it
    // there, not only on the master.
    pet->act |= ACT_PET | (int64_t(0x10000) << 32);
    pet->master = ivan;
    ivan->pet = pet;

    set_char_class(ivan, 0, int64_t(SKILL_KNIGHT));

    EXPECT_NE(ivan->act & ACT_KNIGHT, 0);
    EXPECT_EQ(ivan->act & ACT_WIZARD, 0);
    EXPECT_EQ(ivan->pcdata->facet, -1) << "a peaceful player's facet";
    EXPECT_EQ(ivan->affected_by & 0xf4, 0u);
    EXPECT_FALSE(ivan->is_affected(gsn_concentration)) << "the wizard's guild affect";
    EXPECT_TRUE(ivan->is_affected(gsn_charge)) << "the one exempt skill";
    EXPECT_TRUE(ivan->is_affected(gsn_whisper)) << "put on by a rune";
    EXPECT_TRUE(ivan->is_affected(gsn_armor)) << "no guild skill";
    EXPECT_EQ(ivan->mount, nullptr);
    EXPECT_EQ(pet->act & (int64_t(0x10000) << 32), 0);

    // Both ends of the bond are cut, since master and pet each hold a pointer to the other.
    ivan->pet = nullptr;
    pet->master = nullptr;
    // The same change as before apart from this status, which is what makes the facet survive.
    ivan->pcdata->pk_status = 2;
    ivan->pcdata->facet = 1;
    set_char_class(ivan, 0, int64_t(SKILL_WIZARD));
    EXPECT_EQ(ivan->pcdata->facet, 1) << "a PK player keeps his facet";
}

// The old guild's marks go with it: the knight's blessing on his sword, and
// the animal form.
TEST_F(SuperclassTest, AChangeTakesTheFormAndTheWeaponsGuildBlessing)
{
    FormPrototypes forms{w};
    ivan->act |= ACT_KNIGHT;
    OBJ_DATA* sword = w.give_object(w.sword_proto, ivan);
    ASSERT_NE(sword, nullptr);
    equip_char(sword, WEAR_WIELD);
    ASSERT_TRUE(obj_effect_voice(sword, AFFECT_FROM_SKILL, 10, 40));
    // The blessing must leave the sword wielded, or the change of guild would be tried on
    // something other than a weapon in the hand.
    ASSERT_EQ(sword->wear_loc, WEAR_WIELD);
    set_char_class(ivan, 0, int64_t(SKILL_PALADIN));
    // find gives -1 when the object has no such affect.
    EXPECT_EQ(sword->affected.find(gsn_weapon_voice), -1);

    // The table begins at FORM_FIRST_VNUM, so the entry for 42 sits at the difference of the two.
    enter_form(ivan, &transmutter_forms[42 - FORM_FIRST_VNUM]);
    ASSERT_NE(ivan->form, nullptr);
    set_char_class(ivan, 0, int64_t(SKILL_WIZARD));
    EXPECT_EQ(ivan->form, nullptr);
}

// ---------------------------------------------------------------------------
// The trial

class TrialTest : public SuperclassTest {
protected:
    // The base fixture is complete before this body runs, so the world can already take new areas
    // and rooms. Ivan starts in the hall of altars.
    TrialTest()
    {
        labyrinth_area = w.add_area("Labyrinth", "Лабиринт||а|у||ом|е", 500000, 509999);
        hall = w.add_room(labyrinth_area, 500090, "Зал алтарей");
        wizards_end = w.add_room(labyrinth_area, 500022, "Башня колдунов");
        knights_end = w.add_room(labyrinth_area, 500035, "Ристалище");
        ivan->put_in_room(hall, false);
    }

    ROOM_INDEX_DATA* hall = nullptr;
    ROOM_INDEX_DATA* wizards_end = nullptr;
    ROOM_INDEX_DATA* knights_end = nullptr;
};

TEST_F(TrialTest, TheAltarsGiveBackTheGuildsSkills)
{
    struct Case {
        const char* name;
        int64_t guild;
        int skill;
        bool all;
        int trains; // given back; -1: the trial does not start
    };
    // A guild's own skill is given back at either altar. A shared one is given back only at the
    // altar of all: 18 trains there, and 0 at the altar of one, where it stays learned at 80.
    const Case cases[] = {
        {"his guild's own skill, the altar of all", ACT_WIZARD, gsn_concentration, true, 15},
        {"his guild's own skill, the altar of one", ACT_WIZARD, gsn_concentration, false, 15},
        {"a shared skill, the altar of all", ACT_KNIGHT, gsn_charge, true, 18},
        {"a shared skill, the altar of one", ACT_KNIGHT, gsn_charge, false, 0},
        {"no guild", 0, gsn_charge, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A trial that starts carries him off to another altar room, so each case first brings him
        // back.
        ivan->put_in_room(hall, false);
        ivan->act = (ivan->act & ~(int64_t(SKILL_SUPERCLASS_MARKERS) << 32)) | c.guild;
        ivan->pcdata->learned[c.skill] = 80;
        ivan->train = 0;
        // Throws away what was said while he was being moved, leaving only the trial's own words
        // for the check.
        cap.take(ivan);
        labyrinth_trial_start(ivan, c.all);
        const std::string told = cap.take(ivan);
        // Without a guild nothing happens at all: no message, and he stays where he is.
        if (c.trains < 0) {
            EXPECT_EQ(told, "");
            EXPECT_EQ(ivan->in_room, hall);
            continue;
        }
        EXPECT_TRUE(sc_has(told, "Клубы чёрного дыма вырываются из Алтаря")) << told;
        EXPECT_EQ(ivan->train, c.trains);
        EXPECT_EQ(ivan->pcdata->learned[c.skill], c.trains ? 0 : 80);
        // The guild is lost whichever altar was used, even when no skill was given back.
        EXPECT_EQ(ivan->act & (int64_t(SKILL_SUPERCLASS_MARKERS) << 32), 0);
        EXPECT_EQ(ivan->in_room, w.altar);
    }
}

TEST_F(TrialTest, TheEndRoomOfAnotherGuildGivesItsTitle)
{
    ivan->act |= ACT_WIZARD;
    ivan->put_in_room(wizards_end, false);
    cap.take(ivan);
    // Reaching the end room of the guild he already has is passed over in silence.
    labyrinth_trial_check(ivan);
    EXPECT_EQ(cap.take(ivan), "") << "his own guild's end";

    // Maria has no guild, and she reaches the same room as Ivan does later. The title follows the
    // sex of the player, while the guild bit gained is the same.
    w.maria->level = 40;
    cap.attach(w.maria);
    w.maria->put_in_room(knights_end, false);
    labyrinth_trial_check(w.maria);
    EXPECT_TRUE(sc_has(cap.take(w.maria), "Ты прошла Испытание Лабиринтом Истины успешно. Теперь ты получаешь звание "
                                          "'Валькирия'."));
    EXPECT_NE(w.maria->act & ACT_KNIGHT, 0);

    // Ivan is still a wizard at this point, so his new title has to replace the old guild, not
    // join it.
    ivan->put_in_room(knights_end, false);
    labyrinth_trial_check(ivan);
    EXPECT_TRUE(sc_has(cap.take(ivan), "Теперь ты получаешь звание 'Рыцарь'."));
    EXPECT_NE(ivan->act & ACT_KNIGHT, 0);
    EXPECT_EQ(ivan->act & ACT_WIZARD, 0);
}

// ---------------------------------------------------------------------------
// Dreams

class DreamTest : public SuperclassTest {
public:
    DreamTest() { cell = w.add_room(w.city, 7780, "Келья"); }

    // Ivan asleep in the cell, starting the wizards' dream.
    DREAM_DATA* dream_of_wizards()
    {
        // Brings him back to the cell each time, since a case may have moved him elsewhere. The
        // result is read from the player, and null means that no dream began.
        ivan->put_in_room(cell, false);
        start_class_dream(ivan, 0, int64_t(SKILL_WIZARD));
        return ivan->pcdata->dream;
    }

    ROOM_INDEX_DATA* cell = nullptr;
};

TEST_F(DreamTest, ThePeriodFollowsTheLearnedCost)
{
    // The wizards' skills are worth 300 in all: one dearer skill for 350.
    SkillTableSnapshot snapshot;
    // Without the higher price no choice of skills could add up to 350, and the last case would
    // stop at its ASSERT.
    skill_table[gsn_fancy].ratings[0] += 50;
    struct Case {
        int cost;
        int period; // -1: no dream
    };
    // The periods fit 7 less the cost divided by 50 without its fraction: 50 gives 6, 300 gives 1
    // and 350 gives 0. A cost of 49 stays under the least that brings a dream; it goes first,
    // while no dream is stored yet.
    for (const Case c : {Case{49, -1}, Case{50, 6}, Case{300, 1}, Case{350, 0}}) {
        SCOPED_TRACE(c.cost);
        for (int& learned : ivan->pcdata->learned)
            learned = 0;
        ASSERT_TRUE(learn_guild_skills(ivan, SKILL_WIZARD, c.cost));
        DREAM_DATA* dream = dream_of_wizards();
        if (c.period < 0) {
            EXPECT_EQ(dream, nullptr);
            continue;
        }
        ASSERT_NE(dream, nullptr);
        EXPECT_EQ(dream->period, c.period);
        EXPECT_EQ(ivan->position, POS_SLEEPING);
    }
}

TEST_F(DreamTest, RidingSkillsMakeUpTheSumForOneWhoIsRidden)
{
    // By the same sum 290 / 50 is 5, giving period 2. The riding skills learned next count only
    // once the flag is set; they then lift the total to at least 300 and the period drops to 1.
    ASSERT_TRUE(learn_guild_skills(ivan, SKILL_WIZARD, 290));
    ivan->pcdata->learned[gsn_riding] = 50;
    ivan->pcdata->learned[gsn_mounted_casting] = 50;
    ivan->pcdata->learned[gsn_charge] = 50;
    EXPECT_EQ(dream_of_wizards()->period, 2) << "without the riding flag";
    ivan->act |= ACT_RIDING;
    EXPECT_EQ(dream_of_wizards()->period, 1);
}

TEST_F(DreamTest, TheDreamOfNoGuildNeedsAGuild)
{
    ivan->put_in_room(cell, false);
    // With no guild to lose, no dream is stored. With one, the period is 1 although no skills were
    // learned here.
    start_class_dream(ivan, 0, DREAM_NO_SUPERCLASS);
    EXPECT_EQ(ivan->pcdata->dream, nullptr);
    ivan->act |= ACT_NINJA;
    start_class_dream(ivan, 0, DREAM_NO_SUPERCLASS);
    ASSERT_NE(ivan->pcdata->dream, nullptr);
    EXPECT_EQ(ivan->pcdata->dream->period, 1);
    // With the story emptied, the very next step reaches the end of the dream and applies the
    // change.
    ivan->pcdata->dream->text = "";
    dream_advance(ivan);
    EXPECT_EQ(ivan->act & (int64_t(0x3ff) << 32), 0) << "no superclass, and no stray bit beyond them";
    EXPECT_EQ(ivan->pcdata->dream, nullptr);
}

// A whole dream at period 1: a piece a step, an empty piece a pause, then
// the final text; he wakes up in the guild and looks around.
TEST_F(DreamTest, TheStoryIsToldAndHeWakesUpInTheGuild)
{
    ivan->put_in_room(cell, false);
    // He has to be asleep already: dream_start refuses a player who is awake.
    ivan->position = POS_SLEEPING;
    // Static, so that the lambda can use it without a capture. It outlives the test, hence the
    // reset to 0 when the test is run again.
    static int completions;
    completions = 0;
    ASSERT_TRUE(dream_start(ivan, "один;;два", "конец $gсна|сна|сна||", 1, 1, [](CHAR_DATA* ch, int) {
        ++completions;
        ch->act |= ACT_WIZARD;
        return true;
    }));
    cap.take(ivan);
    // The semicolons cut the story into "один", an empty piece and "два". Each spoken piece gets a
    // capital and a line break; the empty one uses up a step without a word.
    const char* const steps[] = {"Один\r\n", "", "Два\r\n"};
    for (const char* step : steps) {
        dream_advance(ivan);
        EXPECT_EQ(cap.take(ivan), step);
    }
    // Telling the last piece doesn't finish the dream; it takes one more step to give the final
    // text, run the callback and wake him.
    EXPECT_EQ(completions, 0);
    dream_advance(ivan);
    const std::string woke = cap.take(ivan);
    EXPECT_TRUE(sc_has(woke, "Конец сна")) << woke;
    EXPECT_TRUE(sc_has(woke, "Келья")) << "he looks around";
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(ivan->position, POS_STANDING);
    EXPECT_EQ(ivan->pcdata->last_dream, SC_NOW);
    EXPECT_EQ(ivan->pcdata->dream, nullptr);
}

TEST_F(DreamTest, WhatEndsADreamAndWhatKeepsIt)
{
    struct Case {
        const char* name;
        // A plain function pointer, which a lambda without captures converts to. It reaches the
        // fixture through a reference, so the members it touches have to be public.
        void (*disturb)(DreamTest&);
        bool kept;
    };
    const Case cases[] = {
        {"waking", [](DreamTest& t) { t.ivan->position = POS_STANDING; }, false},
        {"leaving the room", [](DreamTest& t) { t.ivan->put_in_room(t.w.square, false); }, false},
        {"adrenaline", [](DreamTest& t) { t.ivan->pcdata->strong_adrenaline_end = SC_NOW + 60; }, false},
        {"without a connection", [](DreamTest& t) { t.ivan->desc = nullptr; }, true},
        {"nothing", [](DreamTest&) {}, true},
    };
    ASSERT_TRUE(learn_guild_skills(ivan, SKILL_WIZARD, 300));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The adrenaline case leaves an end time in the future, which would spoil the dreams of
        // the cases after it.
        ivan->pcdata->strong_adrenaline_end = -1;
        ASSERT_NE(dream_of_wizards(), nullptr);
        // One case drops the connection, so it is kept here and put back once the step is over.
        DESCRIPTOR_DATA* connection = ivan->desc;
        c.disturb(*this);
        dream_advance(ivan);
        ivan->desc = connection;
        EXPECT_EQ(ivan->pcdata->dream != nullptr, c.kept);
        // No case may finish the dream within this single step, so the guild must not be granted
        // even where the dream goes on.
        EXPECT_EQ(ivan->act & ACT_WIZARD, 0);
        ivan->position = POS_STANDING;
    }
}

TEST_F(DreamTest, ASecondDreamReplacesTheFirst)
{
    ivan->put_in_room(cell, false);
    ivan->position = POS_SLEEPING;
    ASSERT_TRUE(dream_start(ivan, "первый", "", 3, 0, nullptr));
    // Ivan is still asleep with the first dream under way, and the new one takes its place without
    // waiting for it to end.
    ASSERT_TRUE(dream_start(ivan, "второй", "", 5, 2, nullptr));
    ASSERT_NE(ivan->pcdata->dream, nullptr);
    EXPECT_STREQ(ivan->pcdata->dream->text.c_str(), "второй");
    EXPECT_EQ(ivan->pcdata->dream->period, 5);
    ivan->position = POS_STANDING;
    // A refused start must leave the stored dream as it was, which the next check confirms by its
    // text.
    EXPECT_FALSE(dream_start(ivan, "третий", "", 1, 0, nullptr)) << "awake";
    EXPECT_STREQ(ivan->pcdata->dream->text.c_str(), "второй");
}

} // namespace
