// The immortals' editors on a tiny world: who may set which field of whom,
// the ranges and their refusals, what each setter changes, the flag words
// and the texts that string replaces.
#include "set.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "act.h"
#include "comm.h"
#include "fight_death.h"
#include "handlers.h"
#include "level_stats.h"
#include "lookup.h"
#include "mem.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"

#include "support/form_prototypes.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

class SetCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wolf = w.add_mobile(w.wolf_proto, w.square);
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            out.attach(ch);
    }

    // An immortal of the trust in the square, on a captured connection.
    CHAR_DATA* immortal(int trust, const std::string& name = "Zeus")
    {
        CHAR_DATA* ch = w.add_player(name, "Зевс||а|у|а|ом|е", SEX_MALE, trust, w.square);
        out.attach(ch);
        return ch;
    }

    std::string run(bool (*command)(CHAR_DATA*, char*), CHAR_DATA* ch, const std::string& argument)
    {
        std::string line = argument;
        command(ch, line.data());
        return out.take(ch);
    }

    static bool holds(const std::string& said, const std::string& text)
    {
        return said.find(text) != std::string::npos;
    }

    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* wolf = nullptr;
};

// The table holds the rows the field list shows, each once, ended by a
// null name.
TEST_F(SetCommandsTest, TheFieldTables)
{
    std::set<std::string> names;
    int rows = 0;
    for (const SetCharField* row = set_char_fields; row->name; ++row, ++rows) {
        EXPECT_TRUE(names.insert(row->name).second) << row->name;
        EXPECT_NE(row->setter, nullptr) << row->name;
        EXPECT_LE(row->self_level, row->level) << row->name;
    }
    EXPECT_EQ(rows, 51);
    EXPECT_STREQ(set_char_fields[0].name, "str");
    EXPECT_STREQ(set_char_fields[rows - 1].name, "hunt");

    int flag_rows = 0;
    for (const FlagField* row = flag_fields; row->name; ++row, ++flag_rows)
        EXPECT_NE(row->table, nullptr) << row->name;
    EXPECT_EQ(flag_rows, 13);
    EXPECT_STREQ(flag_fields[0].name, "act");
    EXPECT_STREQ(flag_fields[12].name, "area");

    // Every item type names its five slots apart.
    for (int type = 0; type < 64; ++type) {
        std::set<std::string> slots;
        for (int slot = 0; slot < 5; ++slot)
            EXPECT_TRUE(slots.insert(item_value_name(type, slot)).second) << type << " " << slot;
    }
}

// Who may set which row on whom: the row's kind bits, its level, and the
// self-level that lets a lower immortal change himself only.
TEST_F(SetCommandsTest, PermissionsOfTheRows)
{
    struct Case {
        const char* name;
        int trust;
        const char* target; // "self", "Ivan" or "wolf"
        const char* line;   // field and value
        const char* answer;
    };
    const Case cases[] = {
        {"a field name is exact", 110, "self", "STR 20", "Нет такой опции.\r\n"},
        {"no field at all", 110, "Ivan", "", "Нет такой опции.\r\n"},
        {"105 on himself", 105, "self", "str 20", "Strength"},
        {"105 on another", 105, "Ivan", "str 20", "Ты можешь это делать только на себя.\r\n"},
        {"102 below the self-level", 102, "self", "str 20", "Тебе это нельзя менять.\r\n"},
        {"109 on another", 109, "Ivan", "str 15", "Strength"},
        {"a mobile's hit points at 105", 105, "wolf", "hp 100", "Hp"},
        {"a players-only row on a mobile", 110, "wolf", "pk 1", "Это можно изменять только у PC.\r\n"},
        {"a mobiles-only row on a player", 110, "Ivan", "level 20", "Это можно изменять только у NPC.\r\n"},
        {"a row without self-level rights", 108, "self", "security 1", "Тебе это нельзя менять.\r\n"},
        {"gold at 108 on himself", 108, "self", "gold 5", "Gold"},
        {"gold at 107 on himself", 107, "self", "gold 5", "Тебе это нельзя менять.\r\n"},
        {"ethos at its level", 102, "Ivan", "ethos 2", "Ethos"},
    };
    for (const Case& c : cases) {
        CHAR_DATA* god = immortal(c.trust);
        const std::string target = !strcmp(c.target, "self") ? "Zeus" : c.target;
        const std::string said = run(do_set, god, "char " + target + " " + c.line);
        EXPECT_TRUE(holds(said, c.answer)) << c.name << ":\n" << said;
        god->remove_from_room(false);
    }
}

// Without a name, the rows the immortal may set and on whom: a row he may
// set on nobody is left out.
TEST_F(SetCommandsTest, TheFieldListByTrust)
{
    struct Case {
        int trust;
        const char* line; // empty: the row is not listed
        const char* row;
    };
    const Case cases[] = {
        {105, "str      - Set Strength (accept number parameter), Self \r\n", "str"},
        {109, "str      - Set Strength (accept number parameter), PC \r\n", "str"},
        {105, "hp       - Set Hp (accept number parameter), Self NPC \r\n", "hp"},
        {106, "hp       - Set Hp (accept number parameter), PC NPC \r\n", "hp"},
        {105, "", "cp "},
        {110, "hunt     - Set Hunt victim (accept text parameter), NPC \r\n", "hunt"},
        {110, "race     - Set Race (accept text parameter), PC NPC \r\n", "race"},
    };
    for (const Case& c : cases) {
        CHAR_DATA* god = immortal(c.trust);
        const std::string list = run(do_set, god, "char");
        if (*c.line)
            EXPECT_TRUE(holds(list, c.line)) << c.trust << " " << c.row << ":\n" << list;
        else
            EXPECT_FALSE(holds(list, std::string("\n") + c.row)) << c.trust << " " << c.row << ":\n" << list;
        god->remove_from_room(false);
    }
}

// Each range edge is kept and the value past it refused with the row's
// own text; nothing changes on a refusal.
TEST_F(SetCommandsTest, RangesAndTheirRefusals)
{
    CHAR_DATA* god = immortal(110);
    struct Case {
        const char* target;
        const char* field;
        const char* good;
        const char* bad;
        const char* refusal;
    };
    const Case cases[] = {
        {"Zeus", "str", "25", "26", "Strength range is 3 to 25\r\n."},
        {"Zeus", "int", "3", "2", "Intellect range is 3 to 25\r\n."},
        {"Zeus", "wis", "3", "2", "Wisdom range is 3 to 25\r\n."},
        {"Zeus", "dex", "3", "2", "Dexterity range is 3 to 25\r\n."},
        {"Zeus", "con", "25", "26", "Constitution range is 3 to 25\r\n."},
        {"Ivan", "sex", "2", "3", "Sex range is 0 to 2.\r\n"},
        {"wolf", "level", "110", "111", "Level range is 0 to 110.\r\n"},
        {"Ivan", "age", "17", "16", "Age must be >=17.\r\n"},
        {"Ivan", "marry", "-1", "-2", "Marry time must be > -2 (days).\r\n"},
        {"Ivan", "cp", "40", "39", "CP must be >40.\r\n"},
        {"Ivan", "max_hp", "-10", "-11", "Допустимый диапазон очков здоровья от -10 до 300,000.\r\n"},
        {"Ivan", "max_mana", "300000", "300001", "Допустимый диапазон очков маны от 0 до 300,000.\r\n"},
        {"Ivan", "max_move", "0", "-1", "Допустимый диапазон очков движения от 0 to 300,000.\r\n"},
        {"Ivan", "hp", "300000", "300001", "Допустимый диапазон очков здоровья от -10 до 300,000.\r\n"},
        {"wolf", "mana", "0", "-1", "Допустимый диапазон очков маны от 0 до 300,000.\r\n"},
        {"Ivan", "move", "300000", "300001", "Допустимый диапазон очков движения от 0 до 300,000.\r\n"},
        {"wolf", "size", "5", "6",
         "Допустимые размеры: 0(tiny), 1(small), 2(medium), 3(large), 4(huge), 5(giant).\r\n"},
        {"Ivan", "prac", "500", "501", "Допустимое количество практик от 0 to 500.\r\n"},
        {"Ivan", "align", "-1000", "-1001", "Допустимый диапазон характера от -1000 до 1000.\r\n"},
        {"Ivan", "ethos", "3", "4", "Этос(ethos) должен быть в промежутке от 0 до 3.\r\n"},
        {"Ivan", "train", "110", "111", "Допустимое количество тренировок от 0 до 110.\r\n"},
        {"Ivan", "thirst", "-1", "-2", "Допустимая степень жажды от -1(мучения) до 100(доволен).\r\n"},
        {"Ivan", "hunger", "100", "101", "Допустимая степень сытости от -1(голоден) до 100(сыт до упора).\r\n"},
        {"Ivan", "drunk", "100", "101",
         "Допустимое алкогольное опьянение от -1(как стёклышко) до 100(в дым).\r\n"},
        {"Ivan", "full", "-1", "-2", "Full range is -1 to 100.\r\n"},
        {"wolf", "ldr", "-10000", "-10001", "Допустимые значения параметра от -10000 до 10000.\r\n"},
        {"wolf", "pmana", "-100", "-101", "Допустимые значения параметра от -100 до 10000.\r\n"},
        {"wolf", "lac3", "10000", "10001", "Допустимые значения параметра от -10000 до 10000.\r\n"},
    };
    for (const Case& c : cases) {
        const std::string head = std::string("char ") + c.target + " " + c.field + " ";
        const std::string kept = run(do_set, god, head + c.good);
        EXPECT_TRUE(holds(kept, "set to")) << c.field << " " << c.good << ":\n" << kept;
        const std::string refused = run(do_set, god, head + c.bad);
        EXPECT_EQ(refused, c.refusal) << c.field << " " << c.bad;
    }
}

// What the plain setters store, numbers beyond 32 bits clamped.
TEST_F(SetCommandsTest, StoredValues)
{
    CHAR_DATA* god = immortal(110);
    run(do_set, god, "mob wolf gold 99999999999");
    EXPECT_EQ(wolf->gold, INT_MAX);
    run(do_set, god, "mob wolf silver -99999999999");
    EXPECT_EQ(wolf->silver, INT_MIN);
    run(do_set, god, "mob wolf timer many");
    EXPECT_EQ(wolf->timer, 0) << "a word is no number";

    run(do_set, god, "char Ivan age 20");
    EXPECT_EQ(w.ivan->age_years(), 20);
    run(do_set, god, "char Ivan marry 0");
    EXPECT_EQ(w.ivan->pcdata->last_divorce, 0);
    run(do_set, god, "char Ivan marry 5");
    EXPECT_EQ(w.ivan->pcdata->last_divorce, current_time - 2592000 + 5 * 86400);
    run(do_set, god, "char Ivan sex 2");
    EXPECT_EQ(w.ivan->true_sex, 2);
    run(do_set, god, "char Ivan max_hp 500");
    EXPECT_EQ(w.ivan->max_hit, 500);
    EXPECT_EQ(w.ivan->hit, 500);
    EXPECT_EQ(w.ivan->perm_hit, 500) << "the permanent maximum follows outside a form";
    run(do_set, god, "char Ivan align -500");
    EXPECT_EQ(w.ivan->alignment, -500);

    // The hunted: anyone in the world, or nobody again; no "set to" line.
    EXPECT_EQ(run(do_set, god, "mob wolf hunt Ivan"), "Волчица now will hunt to Иван...\r\n");
    EXPECT_EQ(wolf->hunting, w.ivan);
    EXPECT_EQ(run(do_set, god, "mob wolf hunt none"), "Target cleared.\r\n");
    EXPECT_EQ(wolf->hunting, nullptr);
    EXPECT_EQ(run(do_set, god, "mob wolf hunt nobody-at-all"), "Никого с таким именем не найдено.\r\n");

    const std::string classes = run(do_set, god, "char Ivan class nobody");
    EXPECT_EQ(classes.rfind("Possible classes are: ", 0), 0u) << classes;
    EXPECT_TRUE(holds(classes, class_table[0].name)) << classes;
    run(do_set, god, std::string("char Ivan class ") + class_table[1].name);
    EXPECT_EQ(w.ivan->pcdata->char_class, 1);
}

// In another form the maximum shown is the form's: the own body's
// permanent maximum moves by the difference through the form's factor.
TEST_F(SetCommandsTest, MaximumInAnotherForm)
{
    FormPrototypes forms(w);
    const FormPrototypes::HitFactorForms picked = forms.by_hit_factor();
    ASSERT_NE(picked.stronger, 0);
    CHAR_DATA* god = immortal(110);
    w.ivan->perm_hit = 200;
    forms.put_in_form(w.ivan, picked.stronger);
    const int permanent = w.ivan->perm_hit;
    const int shown = w.ivan->max_hit;
    ASSERT_EQ(shown, int(200 * picked.stronger_factor));

    EXPECT_TRUE(holds(run(do_set, god, "char Ivan max_hp " + std::to_string(shown + 300)), "set to"));
    EXPECT_EQ(w.ivan->max_hit, shown + 300);
    EXPECT_EQ(w.ivan->hit, shown + 300);
    EXPECT_EQ(w.ivan->perm_hit, permanent + int(std::lround(300 / picked.stronger_factor)));
}

// Security is given only up to the giver's own, unless he is the
// implementor; a mobile gives none.
TEST_F(SetCommandsTest, SecurityUpToTheGiversOwn)
{
    CHAR_DATA* god = immortal(109);
    god->pcdata->security = 5;
    EXPECT_EQ(run(do_set, god, "char Ivan security 6"), "Valid security is 0-5.\r\n");
    EXPECT_TRUE(holds(run(do_set, god, "char Ivan security 5"), "set to"));
    EXPECT_EQ(w.ivan->pcdata->security, 5);
    god->pcdata->security = 0;
    EXPECT_EQ(run(do_set, god, "char Ivan security 1"), "Valid security is 0 only.\r\n");
    CHAR_DATA* implementor = immortal(110, "Odin");
    EXPECT_TRUE(holds(run(do_set, implementor, "char Ivan security 9"), "set to"));
    EXPECT_EQ(w.ivan->pcdata->security, 9);
}

// A new race: the player's trained points above the old race's base come
// back as trains and the statistics start from the new race's base.
TEST_F(SetCommandsTest, RaceChangeRefundsTrainedStatistics)
{
    CHAR_DATA* god = immortal(110);
    EXPECT_EQ(run(do_set, god, "char Ivan race nosuchrace"), "Некорректная раса.\r\n");
    // The wolves are no players' race here.
    PCRACE_DATA* wolf_player_race = w.wolf_race->pc_race;
    w.wolf_race->pc_race = nullptr;
    EXPECT_EQ(run(do_set, god, "char Ivan race wolf"), "Раса не для игроков.\r\n");
    w.wolf_race->pc_race = wolf_player_race;

    for (int& stat : w.ivan->perm_stat)
        stat = 15;
    w.ivan->train = 1;
    const int base = race_base(w.ivan, STAT_STR);
    EXPECT_TRUE(holds(run(do_set, god, "char Ivan race human"), "set to"));
    for (int stat = 0; stat < MAX_STATS; ++stat)
        EXPECT_EQ(w.ivan->perm_stat[stat], base);
    EXPECT_EQ(w.ivan->train, 1 + 5 * (15 - base));

    // A mobile takes any race.
    EXPECT_TRUE(holds(run(do_set, god, "mob wolf race human"), "set to"));
    EXPECT_EQ(wolf->race, w.human);
}

// A level addition goes into the prototype, whose figures follow the
// mobile's level; the mobile is made from them again.
TEST_F(SetCommandsTest, LevelAndPercentAdditionsRemakeTheMobile)
{
    CHAR_DATA* god = immortal(106);
    wolf->level = 10;
    run(do_set, god, "mob wolf lhp 10");
    EXPECT_EQ(w.wolf_proto->level_add.hp, 10);
    EXPECT_EQ(w.wolf_proto->hit, level_hit_points(20));
    EXPECT_EQ(wolf->hit, wolf->max_hit);
    const int before = wolf->perm_hit;
    run(do_set, god, "mob wolf php 100");
    EXPECT_EQ(w.wolf_proto->percent_add.hp, 100);
    EXPECT_GT(wolf->perm_hit, before);
    run(do_set, god, "mob wolf lac2 5");
    EXPECT_EQ(w.wolf_proto->level_add.armor_class[2], 5);
    EXPECT_EQ(w.wolf_proto->armor[2], level_armor_class(15, 2));
}

// The numbers typed to set: clamped beyond 32 bits, whole 64-bit words for
// flags, 0 for anything but a number.
TEST_F(SetCommandsTest, TypedNumbers)
{
    struct Case {
        const char* text;
        int value;
        int64_t value64;
    };
    const Case cases[] = {
        {"42", 42, 42},
        {"-7", -7, -7},
        {"+", 0, 0},
        {"12a", 0, 0},
        {"", 0, 0},
        {"2147483648", INT_MAX, 2147483648LL},
        {"-99999999999", INT_MIN, -99999999999LL},
        {"99999999999999999999999", INT_MAX, INT64_MAX},
        {"-1", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set_typed_number(c.text), c.value) << c.text;
        EXPECT_EQ(set_typed_number64(c.text), c.value64) << c.text;
    }
}

// Objects: value0 capped at 110 whatever the type, the other values
// unchecked, by slot word or the type's value name; the other fields.
TEST_F(SetCommandsTest, ObjectFields)
{
    CHAR_DATA* god = immortal(110);
    OBJ_DATA* sword = w.give_object(w.sword_proto, god);
    ASSERT_NE(sword, nullptr);
    struct Case {
        const char* line;
        const char* answer;
    };
    const Case cases[] = {
        {"sword value0 500", "Ok.\r\n"},
        {"sword v1 -5", "Ok.\r\n"},
        {"sword WEAPON_HITTYPE 99999", "Ok.\r\n"},
        {"sword value4 7", "Ok.\r\n"},
        {"sword sex 9", "Ok.\r\n"},
        {"sword cost 12", "Ok.\r\n"},
        {"sword material iron", "Ok.\r\n"},
        {"sword wear 8193", "Ok.\r\n"},
        {"sword material nosuchstuff", "Нет такого материала.\r\n"},
        {"nothing-here value0 1", "Hичего не найдено ни на небе, ни на земле.\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(do_set, god, std::string("obj ") + c.line), c.answer) << c.line;
    EXPECT_EQ(sword->value[0], 110);
    EXPECT_EQ(sword->value[1], -5);
    EXPECT_EQ(sword->value[3], 99999);
    EXPECT_EQ(sword->value[4], 7);
    EXPECT_EQ(sword->gender, 3);
    EXPECT_EQ(sword->cost, 12);
    EXPECT_EQ(sword->material, material_index("iron"));
    EXPECT_EQ(sword->wear_flags, 8193);

    // The names are exact, so another type's name or a wrong case is no slot.
    for (const char* wrong : {"sword weapon_class 1", "sword LIGHT_TIMER 1", "sword value5 1"}) {
        const std::string said = run(do_set, god, std::string("obj ") + wrong);
        EXPECT_EQ(said.rfind("Syntax:\r\n", 0), 0u) << wrong << ":\n" << said;
    }
    EXPECT_EQ(sword->value[0], 110);

    // The whole extra word, sign-extended.
    EXPECT_EQ(run(do_set, god, "obj sword extra -1"), "Ok.\r\n");
    EXPECT_EQ(sword->extra_flags, int64_t(-1));
    sword->extra_flags = 0;
}

// Rooms: this room or a location, numbers only, a home's condition marks
// it for writing, a private room only for the implementor.
TEST_F(SetCommandsTest, RoomFields)
{
    CHAR_DATA* god = immortal(109);
    EXPECT_EQ(run(do_set, god, "room this sector 2"), "Ok.\r\n");
    EXPECT_EQ(w.square->sector, 2);
    EXPECT_EQ(run(do_set, god, "room 3001 flags -1"), "Ok.\r\n");
    EXPECT_EQ(w.temple->room_flags, int64_t(-1));
    w.temple->room_flags = 0;
    EXPECT_EQ(run(do_set, god, "room here sector many"), "Значение должно быть числом.\r\n");
    EXPECT_EQ(run(do_set, god, "room here homecondition 5"), "Это не дом.\r\n");
    EXPECT_EQ(run(do_set, god, "room 999999 sector 1"), "No such location.\r\n");

    ROOM_INDEX_DATA* cell = w.add_room(w.city, 3060, "Келья");
    cell->room_flags |= ROOM_SOLITARY;
    w.add_mobile(w.wolf_proto, cell);
    EXPECT_EQ(run(do_set, god, "room 3060 sector 1"), "Там не найдётся для тебя места.\r\n");
    CHAR_DATA* implementor = immortal(110, "Odin");
    EXPECT_EQ(run(do_set, implementor, "room 3060 sector 1"), "Ok.\r\n");

    HOME_DATA* home = new HOME_DATA(cell);
    EXPECT_EQ(run(do_set, implementor, "room 3060 homecondition 70"), "Ok.\r\n");
    EXPECT_EQ(home->condition, 70);
    EXPECT_TRUE(home->flags & HOME_CHANGED);
    cell->set_home(nullptr);
}

// Skills: one by name or every row, 0..100.
TEST_F(SetCommandsTest, SkillFields)
{
    CHAR_DATA* god = immortal(110);
    EXPECT_EQ(run(do_set, god, "skill Ivan all 50"), "Ok.\r\n");
    int named = 0;
    for (int sn = 0; sn < MAX_SKILL; ++sn)
        if (skill_table[sn].name) {
            ++named;
            EXPECT_EQ(w.ivan->pcdata->learned[sn], 50) << skill_table[sn].name;
        }
    EXPECT_GT(named, 0);
    EXPECT_EQ(run(do_set, god, "skill Ivan nosuchskill 5"), "Такого умения или заклинания не существует.\r\n");
    EXPECT_EQ(run(do_set, god, "skill Ivan all much"), "Значение должно быть числом.\r\n");
    EXPECT_EQ(run(do_set, god, "skill Ivan all 101"), "Значение должно быть в пределах от 0 до 100.\r\n");
    EXPECT_EQ(run(do_set, god, "skill Ivan all -1"), "Значение должно быть в пределах от 0 до 100.\r\n");
    const std::string syntax = run(do_set, god, "skill Ivan");
    EXPECT_TRUE(holds(syntax, "  set skill <name> all <value>\r\n")) << syntax;
}

// flag: the rows of each kind within the trust; a row of another kind is
// no flag of this one; the act word keeps its NPC bit the kind's way.
TEST_F(SetCommandsTest, FlagWords)
{
    CHAR_DATA* god = immortal(106);
    EXPECT_EQ(run(do_flag, god, "char Ivan act"),
              "Hет такого флага.\r\nHабери flag char Ivan чтобы увидеть список флагов.\r\n");
    // 106 does not reach the player rows.
    EXPECT_EQ(run(do_flag, god, "char Ivan plr 0").rfind("Hет такого флага.", 0), 0u);
    const std::string mob_rows = run(do_flag, god, "mob wolf");
    EXPECT_TRUE(holds(mob_rows, "(Mob Action flags)")) << mob_rows;
    EXPECT_FALSE(holds(mob_rows, "(Player flags)")) << mob_rows;

    wolf->act &= ~ACT_SENTINEL;
    run(do_flag, god, "mob wolf act +sentinel");
    EXPECT_TRUE(wolf->act & ACT_SENTINEL);
    run(do_flag, god, "mob wolf act -sentinel");
    EXPECT_FALSE(wolf->act & ACT_SENTINEL);
    run(do_flag, god, "mob wolf act 0");
    EXPECT_TRUE(wolf->is_npc()) << "a mobile stays a mobile";
    const std::string listed = run(do_flag, god, "mob wolf act ?");
    EXPECT_TRUE(holds(listed, " sentinel")) << listed;

    CHAR_DATA* higher = immortal(107, "Odin");
    const std::string player_rows = run(do_flag, higher, "char Ivan");
    EXPECT_TRUE(holds(player_rows, "(Player flags)")) << player_rows;
    run(do_flag, higher, "char Ivan plr 0");
    EXPECT_TRUE(w.ivan->is_pc()) << "a player stays a player";

    OBJ_DATA* sword = w.give_object(w.sword_proto, higher);
    ASSERT_NE(sword, nullptr);
    run(do_flag, higher, "obj sword extra +glow");
    EXPECT_TRUE(sword->extra_flags & ITEM_GLOW);
    run(do_flag, higher, "room this room +dark");
    EXPECT_TRUE(w.square->room_flags & ROOM_DARK);
    w.square->room_flags &= ~ROOM_DARK;
    run(do_flag, higher, "area this area +godsonly");
    EXPECT_TRUE(w.city->flags & AREA_GODSONLY);
    w.city->flags &= ~AREA_GODSONLY;
    EXPECT_EQ(run(do_flag, higher, "obj nothing extra"), "У тебя нет такого объекта.\r\n");
    EXPECT_EQ(run(do_flag, higher, "room 999999 room"), "Hет такой комнаты.\r\n");
    EXPECT_EQ(run(do_flag, higher, "area nowhere-at-all area"), "Hет такой арии.\r\n");
    EXPECT_EQ(run(do_flag, higher, "Ivan"), "Флаги кого/чего ты хочешь менять?\r\n"
                                             "Hабери flag без параметров, чтобы узнать формат команды.\r\n");
    EXPECT_EQ(run(do_flag, higher, "").rfind("Syntax:\r\n  flag mob  <name> <field> <flags>\r\n", 0), 0u);
}

// string on characters: players keep their own texts, mobiles take any;
// "{/" breaks lines, "note" takes the note being written.
TEST_F(SetCommandsTest, StringCharacters)
{
    CHAR_DATA* god = immortal(110);
    struct Case {
        const char* line;
        const char* answer;
    };
    const Case cases[] = {
        {"char Ivan desc Новый", "Описание игрока изменяется комадной description.\r\n"},
        {"char Ivan add Ещё", "Описание игрока изменяется комадной description.\r\n"},
        {"char Ivan name Petr", "Используй команду rename для этого.\r\n"},
        {"char Ivan short Пётр", "Используй команду rename для этого.\r\n"},
        {"char Ivan long Стоит.", "У игроков нет длинного описания.\r\n"},
        {"mob wolf title Вожак", "У мобов нет титула.\r\n"},
        {"mob wolf murderchar Рвёт", "Мобы не умеют стильно убивать.\r\n"},
        {"char Ivan title the Brave", "Ok.\r\n"},
        {"mob wolf desc Серая{/волчица.", "Ok.\r\n"},
        {"mob wolf description note", "Вначале напишите ноту.\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(do_string, god, c.line), c.answer) << c.line;
    EXPECT_STREQ(w.ivan->pcdata->title, "the Brave");
    EXPECT_EQ(run(do_string, god, "mob wolf short серая волчиц|а|ы|е|у|ей|е"), "Ok.\r\n");
    EXPECT_STREQ(wolf->short_descr, "серая волчиц|а|ы|е|у|ей|е");
    EXPECT_EQ(run(do_string, god, "mob волчица long Серая волчица воет."), "Ok.\r\n");
    EXPECT_STREQ(wolf->long_descr, "Серая волчица воет.");
    EXPECT_STREQ(wolf->description.c_str(), "Серая\r\nволчица.");

    EXPECT_EQ(run(do_string, god, "mob wolf add " + std::string(4600, 'x')), "Слишком длинное описание.\r\n");
    EXPECT_STREQ(wolf->description.c_str(), "Серая\r\nволчица.");

    god->pcdata->note_in_progress = NEW_RECORD NOTE_DATA;
    god->pcdata->note_in_progress->text = "Из ноты.\r\n";
    EXPECT_EQ(run(do_string, god, "mob wolf desc note"), "Ok.\r\n");
    EXPECT_STREQ(wolf->description.c_str(), "Из ноты.\r\n");
    EXPECT_EQ(god->pcdata->note_in_progress, nullptr) << "the note is used up";
}

// The kill texts become message formats: "{S" is the "$" of a code. A code
// whose argument the kill has not got still prints, and nothing breaks.
TEST_F(SetCommandsTest, MurderTextsAreFormats)
{
    CHAR_DATA* god = immortal(110);
    EXPECT_EQ(run(do_string, god, "char Ivan murderchar Ты рвёшь {SN на части{/и {Sp пропадает."), "Ok.\r\n");
    EXPECT_STREQ(w.ivan->pcdata->murder_style[0].c_str(), "Ты рвёшь $N на части\r\nи $p пропадает.");
    EXPECT_EQ(run(do_string, god, "char Ivan murderroom {Sn рвёт {SN {St."), "Ok.\r\n");

    murder_style(w.ivan, w.maria);
    const std::string killer = out.take(w.ivan);
    EXPECT_TRUE(holds(killer, "Ты рвёшь Мари")) << killer;
    EXPECT_TRUE(holds(killer, "пропадает.")) << killer;
    // The room's text names a text the kill has not got: the code prints
    // nothing.
    const std::string room = out.take(god);
    EXPECT_EQ(room, "Иван рвёт Мария .\r\n");

    EXPECT_EQ(run(do_string, god, "char Ivan murderchar"), "Ok.\r\n");
    EXPECT_EQ(w.ivan->pcdata->murder_style[0].length(), 0u) << "an empty text is the default again";
}

// string on objects: texts, the owner, and the extra descriptions.
TEST_F(SetCommandsTest, StringObjects)
{
    CHAR_DATA* god = immortal(110);
    OBJ_DATA* sword = w.give_object(w.sword_proto, god);
    ASSERT_NE(sword, nullptr);

    EXPECT_EQ(run(do_string, god, "obj sword owner Ivan"), "Ok.\r\n");
    EXPECT_STREQ(sword->owner, "Ivan");
    EXPECT_EQ(run(do_string, god, "obj sword owner null"), "Ok.\r\n");
    EXPECT_STREQ(sword->owner, "");
    run(do_string, god, "obj sword owner Ivan");
    EXPECT_EQ(run(do_string, god, "obj sword owner none"), "Ok.\r\n");
    EXPECT_STREQ(sword->owner, "");

    EXPECT_EQ(run(do_string, god, "obj sword extended руны Древние{/руны."), "Ok.\r\n");
    EXPECT_EQ(run(do_string, god, "obj sword extended руны Ещё."), "This object already has extra desc 'руны'\r\n");
    EXPECT_EQ(run(do_string, god, "obj sword extended клинок"), "Syntax: string <object> ext <keyword> <string>\r\n");
    run(do_string, god, "obj sword extended клинок Острый.");
    ASSERT_NE(sword->extra_descr, nullptr);
    EXPECT_STREQ(sword->extra_descr->keyword, "клинок") << "the newest first";
    EXPECT_EQ(run(do_string, god, "obj sword exlist"),
              "Extra descriptions:\r\nExtra 'клинок':\r\nОстрый.Extra 'руны':\r\nДревние\r\nруны."
              "Extra descriptions in pIndexData:\r\n");
    EXPECT_EQ(run(do_string, god, "obj sword exdel руны"), "Extra desc 'руны' deleted\r\n");
    EXPECT_EQ(run(do_string, god, "obj sword exdel руны"), "This object has not extra desc 'руны'\r\n");
    EXPECT_EQ(run(do_string, god, "obj sword exdel"), "Syntax: string <object> exdel <keyword>\r\n");
    run(do_string, god, "obj sword extended руны Снова.");
    EXPECT_EQ(run(do_string, god, "obj sword exdel all"), "Extra desc 'руны' deleted\r\nExtra desc 'клинок' deleted\r\n");
    EXPECT_EQ(sword->extra_descr, nullptr);

    EXPECT_EQ(run(do_string, god, "obj nothing-here name x"), "Hичего не найдено ни на небе, ни на земле.\r\n");
    EXPECT_EQ(run(do_string, god, "obj sword").rfind("Syntax:\r\n", 0), 0u);
}

// An immortal who stands nowhere (as a command from the outside may come)
// is told there is nothing here rather than reaching through a null room.
TEST_F(SetCommandsTest, AnImmortalNowhere)
{
    CHAR_DATA* god = w.add_player("Zeus", "Зевс||а|у|а|ом|е", SEX_MALE, 110, nullptr);
    out.attach(god);
    struct Case {
        bool (*command)(CHAR_DATA*, char*);
        const char* line;
        const char* answer;
    };
    const Case cases[] = {
        {do_set, "room this sector 1", "No such location.\r\n"},
        {do_set, "room here flags 1", "No such location.\r\n"},
        {do_flag, "room this room", "Hет такой комнаты.\r\n"},
        {do_flag, "area this area", "Hет такой арии.\r\n"},
        {do_flag, "obj sword extra", "У тебя нет такого объекта.\r\n"},
        {do_set, "mob wolf hp 5", "Hp"},
        // string looks with the eyes, which see nothing from nowhere.
        {do_string, "mob wolf long Волчица воет.", "Никого с таким именем не найдено.\r\n"},
        {do_set, "obj nothing-here v0 1", "Hичего не найдено ни на небе, ни на земле.\r\n"},
    };
    for (const Case& c : cases) {
        const std::string said = run(c.command, god, c.line);
        EXPECT_TRUE(holds(said, c.answer)) << c.line << ":\n" << said;
    }
}

} // namespace
