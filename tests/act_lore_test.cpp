// Special knowledge (knowledge) and recalling object kinds (lore).
#include "act_obj.h"
#include "handlers.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "stats.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Fixes the result of random rolls for one scope. The destructor puts back the override found at
// construction, so a test that leaves early through a failed ASSERT does not pass its fixed roll
// on to later tests. Copies are deleted because a second owner would restore the saved value a
// second time.
class LoreRolls {
public:
    explicit LoreRolls(int roll) : saved_(random_override()) { random_set_override(roll); }
    ~LoreRolls() { random_set_override(saved_); }
    LoreRolls(const LoreRolls&) = delete;
    LoreRolls& operator=(const LoreRolls&) = delete;

private:
    int saved_;
};

bool lore_holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The first three rows of the table, joined by the compiler into one string. The bare-frame test
// compares it byte for byte, so each space and "\r\n" counts.
const char* const LORE_FRAME_TOP = "    /~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~/~~\\\r\n"
                                   "   |   Особые знания заклинаний и умений   |___|\r\n"
                                   "   |-+--+---+---+---+---+---+---+---+---+--|\r\n";

class LoreTest : public ::testing::Test {
public:
    LoreTest()
    {
        ivan = w.ivan;
        cap.attach(ivan);
    }

    // Gives back what the command printed to Ivan and drops the command's own bool result. The
    // commands take a writable char*, so the literal is copied into a local string first and that
    // buffer is handed over.
    std::string run(bool (*command)(CHAR_DATA*, char*), const char* argument)
    {
        std::string line = argument;
        command(ivan, line.data());
        return cap.take(ivan);
    }

    // A weapon prototype named "клинок" with a description.
    OBJ_INDEX_DATA* blade(int vnum)
    {
        // The description must not be empty: the candidate filter passes over prototypes without
        // one. Level 5 is the number WhatLoreTells later expects in "Уровень 5."
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, vnum, ITEM_WEAPON, "клинок blade", "клин|ок|ка|ку|ок|ком|ке");
        proto->description = "Стальной клинок.";
        proto->level = 5;
        proto->value[3] = 3;
        return proto;
    }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
};

TEST_F(LoreTest, KnowledgeOfAFreshCharacterIsTheBareFrame)
{
    const std::string seen = run(do_knowledge, "");
    EXPECT_EQ(seen, std::string(LORE_FRAME_TOP) +
                        "   |-+--+---+---+---+---+---+---+---+---+--|\r\n"
                        "   |     Всего:  0 заклинаний и умений.    |\r\n"
                        "   +-------------------------+-------------+\r\n");
}

TEST_F(LoreTest, KnowledgeListsRawKnowledgeAndSkillsSpentByUse)
{
    ivan->pcdata->ancient_knowledge[gsn_lore] = 40;
    const int spent = gsn_haggle;
    // skill_table is shared by the whole test program, so the flags are saved before the bit is
    // added. They are put back right after the command and before the first ASSERT, which could
    // otherwise return with the table still changed.
    const uint64_t flags = skill_table[spent].high_flags;
    skill_table[spent].high_flags |= SKILL_SPENT_BY_USE;
    ivan->pcdata->learned[spent] = 7;
    // A learned skill without the flag is no special knowledge.
    ivan->pcdata->learned[gsn_steal] = 50;
    const std::string seen = run(do_knowledge, "");
    skill_table[spent].high_flags = flags;
    // Skills in number order, the names to the left, the percentages too.
    const std::string haggle_line = std::string("   | ") + skill_table[spent].rus_name;
    const std::string lore_line = std::string("   | ") + skill_table[gsn_lore].rus_name;
    // find gives npos, the largest value, for a missing line, so a table without the haggle row
    // fails here as well as one in the wrong order.
    ASSERT_LT(seen.find(haggle_line), seen.find(lore_line)) << seen;
    // The number is padded on the right to a fixed width: "7" takes three spaces before the
    // percent sign and "40" takes two, which keeps the right border straight.
    EXPECT_TRUE(lore_holds(seen, "|  7   %  |\r\n")) << seen;
    EXPECT_TRUE(lore_holds(seen, "|  40  %  |\r\n")) << seen;
    EXPECT_FALSE(lore_holds(seen, skill_table[gsn_steal].rus_name)) << seen;

    // The English interface names the skills in English.
    ivan->pcdata->config &= ~CONFIG_RUSCMD;
    // The flag was already restored after the first run, so it has to be set again for the English
    // table and taken back once more.
    skill_table[spent].high_flags |= SKILL_SPENT_BY_USE;
    const std::string english = run(do_knowledge, "");
    skill_table[spent].high_flags = flags;
    EXPECT_TRUE(lore_holds(english, std::string("   | ") + skill_table[gsn_lore].name + " ")) << english;
    // This looks at the first, Russian output. Two entries give "заклинания и умения", while zero
    // gives "заклинаний и умений" and one gives "заклинание и умение".
    EXPECT_TRUE(lore_holds(seen, "Всего:  2 заклинания и умения.")) << seen;
}

TEST_F(LoreTest, AnImmortalLooksAtAnotherPlayer)
{
    // Maria gets one entry while Ivan has none, so the total alone tells whose knowledge was
    // printed: 0 means his own, 1 means hers.
    w.maria->pcdata->ancient_knowledge[gsn_lore] = 10;
    EXPECT_TRUE(lore_holds(run(do_knowledge, "Maria"), " 0 заклинаний и умений.")) << "mortals see themselves";
    ivan->trust = 110;
    EXPECT_TRUE(lore_holds(run(do_knowledge, "Maria"), " 1 заклинание и умение."));
}

TEST_F(LoreTest, RefusalsOfLore)
{
    EXPECT_TRUE(lore_holds(run(do_lore, "клинок"), "Ты ничего не знаешь об этом умении."));
    ivan->pcdata->learned[gsn_lore] = 100;
    ivan->level = 50;
    // With no usable skill every argument would meet the first refusal above and the table below
    // would prove nothing. The check must follow the changes to learned and level, as it judges
    // the character they produce.
    if (get_skill(ivan, gsn_lore) <= 0)
        GTEST_SKIP() << "the fixture's class does not reach lore";
    const struct {
        const char* argument;
        const char* told;
    } cases[] = {
        {"", "О чём ты хочешь вспомнить?"},
        {"ме", "Недостаточно конкретное указание предмета."},
        {"weapon", "Недостаточно конкретное указание предмета."},
        {"оружие", "Недостаточно конкретное указание предмета."},
        {"нечтотакое", "Ты ничего не знаешь о предмете с таким названием."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_TRUE(lore_holds(run(do_lore, c.argument), c.told));
    }
}

TEST_F(LoreTest, CandidatesAreFilteredAndCountedInIndexOrder)
{
    // Two good blades stay in the world for the whole test, so positions 1 and 2 are taken and
    // position 3 is free for a prototype that slips through the filter.
    OBJ_INDEX_DATA* first = blade(3081);
    OBJ_INDEX_DATA* second = blade(3082);
    EXPECT_EQ(lore_prototype("клинок", 1), first);
    EXPECT_EQ(lore_prototype("клинок", 2), second);
    EXPECT_EQ(lore_prototype("клинок", 3), nullptr);

    // Each entry spoils one property of an otherwise acceptable blade, so a failure points at a
    // single filter rule. The lambdas capture nothing, which lets them be stored as plain function
    // pointers.
    const struct {
        const char* name;
        void (*spoil)(OBJ_INDEX_DATA*);
    } cases[] = {
        {"no description", [](OBJ_INDEX_DATA* p) { p->description = ""; }},
        {"a unique id", [](OBJ_INDEX_DATA* p) { p->uid = 5; }},
        {"above level 101", [](OBJ_INDEX_DATA* p) { p->level = 102; }},
        {"money", [](OBJ_INDEX_DATA* p) { p->item_type = ITEM_MONEY; }},
        {"an npc corpse", [](OBJ_INDEX_DATA* p) { p->item_type = ITEM_CORPSE_NPC; }},
        {"a player corpse", [](OBJ_INDEX_DATA* p) { p->item_type = ITEM_CORPSE_PC; }},
        {"a testing area", [](OBJ_INDEX_DATA* p) { p->area->flags |= AREA_TESTING; }},
        {"a gods' area", [](OBJ_INDEX_DATA* p) { p->area->flags |= AREA_GODSONLY; }},
        {"a hidden area", [](OBJ_INDEX_DATA* p) { p->area->flags |= AREA_HIDDEN; }},
    };
    int vnum = 3083;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_INDEX_DATA* spoiled = blade(vnum++);
        // vnum has already moved on here. The first round makes blade 3083 and an area from 7000 +
        // 3084 * 10 = 37840 to 37849; the next starts at 37850, so the ranges do not overlap.
        spoiled->area = w.add_area("Spare", "Запас||а|у||ом|е", 7000 + vnum * 10, 7009 + vnum * 10);
        // Cases with "area" in their name keep the spare area, because they set flags on it.
        // Flagging the city instead would also hide the two good blades and shift the count.
        if (std::string(c.name).find("area") == std::string::npos)
            spoiled->area = w.city;
        c.spoil(spoiled);
        EXPECT_EQ(lore_prototype("клинок", 3), nullptr);
        spoiled->item_type = ITEM_TRASH;
        // The prototype stays in the world, so it is renamed to stop answering to "клинок". In the
        // next round the new blade is again the sole possible third match.
        replace_string(spoiled->name, "spare");
    }
}

TEST_F(LoreTest, WhatLoreTells)
{
    ivan->pcdata->learned[gsn_lore] = 100;
    ivan->level = 50;
    if (get_skill(ivan, gsn_lore) <= 0)
        GTEST_SKIP() << "the fixture's class does not reach lore";
    OBJ_INDEX_DATA* proto = blade(3081);
    proto->extra_flags = ITEM_GLOW | ITEM_BLOOD_SMELL | ITEM_FOR_SELL;
    // The description holds two parts split by "{L". The checks below expect the part after the
    // mark in the output and the part before it left out.
    proto->description = "Стальной клинок.{LКлинки эти куют на севере.\r\n";
    {
        // A roll of 1 makes the recall succeed. The inner block ends this override before the roll
        // of 100 below, which makes the same command on the same object fail.
        LoreRolls rolls(1);
        const std::string seen = run(do_lore, "клинок");
        EXPECT_TRUE(lore_holds(seen, "'клинок' тип оружие, доп. флаги ")) << seen;
        EXPECT_FALSE(lore_holds(seen, "на_продажу")) << seen;
        EXPECT_TRUE(lore_holds(seen, "Уровень 5.\r\n")) << seen;
        EXPECT_TRUE(lore_holds(seen, "Материал: ")) << seen;
        EXPECT_TRUE(lore_holds(seen, "Тип удара: ")) << seen;
        EXPECT_TRUE(lore_holds(seen, "Клинки эти куют на севере.\r\n")) << seen;
        EXPECT_FALSE(lore_holds(seen, "Стальной клинок.")) << seen;
    }
    LoreRolls rolls(100);
    EXPECT_TRUE(lore_holds(run(do_lore, "клинок"), "Ты не в силах вспомнить о такой вещи."));
}

} // namespace
