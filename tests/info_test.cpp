// The information spells (detect poison, know alignment, locate object,
// ventriloquate, identify) and the routines spells share: the random
// prototype lists, the level of an enchanted object, spell names.
#include "info_spells.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "affects.h"
#include "censor.h"
#include "comm.h"
#include "db.h"
#include "magic.h"
#include "materials.h"
#include "objects.h"
#include "mem.h"
#include "penalty.h"
#include "random.h"
#include "skills.h"
#include "spell_classes.h"
#include "spells.h"
#include "tables.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace info_spells {

constexpr int ROLL_FAILS = 512;  // every percent roll 100: nobody saves
constexpr int ROLL_SAVES = -512; // every percent roll 0: everybody saves
constexpr int LEVEL = 30;

// Ivan (level 10) casts; Maria is the usual target; Oleg and Olga watch.
// All stand in the square with their output captured.
class InfoTest : public ::testing::Test {
public:
    // Takes note of the random override in force, so that the destructor can put it back. The
    // override is shared by the whole program, and a value left behind would decide the rolls of
    // later tests.
    InfoTest() : saved_override_(random_override())
    {
        caster = w.ivan;
        maria = w.maria;
        oleg = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 20, w.square);
        olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 20, w.square);
        for (CHAR_DATA* ch : {caster, maria, oleg, olga})
            out.attach(ch);
        // Set last, after the world and its players are built. Tests that need other rolls change
        // it themselves.
        random_set_override(ROLL_FAILS);
    }
    ~InfoTest() override { random_set_override(saved_override_); }

    // Runs the spell's perform directly and skips its precheck, so refusals made before the cast
    // need a call of their own. The same skill, level, caster and source go into the context and
    // into the call. The level defaults to LEVEL and not to Ivan's own 10.
    void cast(const CastFunctor& spell, int skill, CHAR_DATA* victim, OBJ_DATA* obj = nullptr,
              const std::string& text = "", int source = AFFECT_FROM_SPELL, int level = LEVEL)
    {
        CastContext context(skill, level, caster, victim, source);
        context.text = text;
        spell.perform(skill, level, caster, victim, obj, source, nullptr, context);
    }

    // Registers a new prototype on each call, so the caller has to pass an unused number. The
    // object ends up in the caster's hands.
    OBJ_DATA* make_object(int vnum, int type, const char* keywords, const char* short_descr)
    {
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, vnum, type, keywords, short_descr);
        return w.give_object(proto, caster);
    }

    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* caster = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* oleg = nullptr;
    CHAR_DATA* olga = nullptr;

private:
    int saved_override_;
};

// ---------------------------------------------------------------------------
// The random prototype lists

TEST_F(InfoTest, RandomListsLeaveOutClosedAreasAndMarkedObjects)
{
    // Moves a flag into the upper half of the 64-bit word: 0x400000 is bit 22, so multiplied by
    // this it becomes bit 54.
    constexpr int64_t SECOND = int64_t(1) << 32;
    struct Excluded {
        const char* name;
        int64_t area_flags;
        int64_t extra_flags;
    };
    static constexpr Excluded rows[] = {
        {"testing area", 0x40, 0},       {"godsonly area", 0x80, 0},     {"hidden area", 0x200, 0},
        {"no_quests area", 0x8000000, 0}, {"nodrop", 0, ITEM_NODROP},     {"inventory", 0, ITEM_INVENTORY},
        {"rot_death", 0, ITEM_ROT_DEATH}, {"vis_death", 0, ITEM_VIS_DEATH}, {"melt_drop", 0, ITEM_MELT_DROP},
        {"no_uncurse", 0, ITEM_NOUNCURSE}, {"reboot_once", 0, ITEM_REBOOT_ONCE},
        {"no_resets", 0, ITEM_NO_RESETS},  {"trap", 0, ITEM_TRAP},         {"hidden", 0, ITEM_HIDDEN},
        {"npc_only", 0, ITEM_NPC_ONLY},    {"nodisarm", 0, ITEM_NODISARM}, {"melt_remove", 0, ITEM_MELT_REMOVE},
        {"noquest", 0, 0x400000 * SECOND},
    };
    // The one potion without a mark and in an open area; the draws below must find nothing else.
    const OBJ_INDEX_DATA* kept = w.add_obj_proto(w.city, 3100, ITEM_POTION, "зелье potion", "зель|е|я|ю|е|ем|е");
    int vnum = 3101;
    int area_vnum = 6000;
    for (const Excluded& row : rows) {
        AREA_DATA* area = w.city;
        if (row.area_flags) {
            area = w.add_area(row.name, row.name, area_vnum, area_vnum + 99);
            area->flags |= row.area_flags;
            // A row with area flags gets an area of its own, a hundred numbers wide. The counter
            // then runs on from there: after the fourth area, at 6300, the nodrop potion is
            // numbered 6301 although it belongs to the city.
            vnum = area_vnum;
            area_vnum += 100;
        }
        OBJ_INDEX_DATA* proto = w.add_obj_proto(area, vnum++, ITEM_POTION, "зелье potion", "зель|е|я|ю|е|ем|е");
        proto->extra_flags |= row.extra_flags;
    }

    // The override picks each place of the list in turn (-512 the first).
    std::set<int> drawn;
    // The lists are made at the first draw, so every prototype has to exist before this loop
    // starts.
    for (int pick : {-512, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30}) {
        random_set_override(pick);
        drawn.insert(random_obj_vnum_of_type(ITEM_POTION));
    }
    // A set keeps each number once, so one element means that all thirteen picks gave the same
    // potion. A marked potion in the list would turn up at one of the picks and add its number.
    EXPECT_EQ(drawn, std::set<int>{kept->vnum});
}

TEST_F(InfoTest, RandomDrawsOutsideTheTypesGiveNothing)
{
    struct Row {
        const char* name;
        int type;
    };
    // The first three numbers are no valid choice for a draw, while the wand is a proper type
    // without a prototype. Both cases give the same answer: 0 for the number and an empty name.
    static constexpr Row rows[] = {{"type 37", 37}, {"type 40", ITEM_TAIL_WEAPON}, {"negative", -1},
                                   {"no prototype of it", ITEM_WAND}};
    for (const Row& row : rows) {
        EXPECT_EQ(random_obj_vnum_of_type(row.type), 0) << row.name;
        EXPECT_EQ(random_obj_name(row.type), "") << row.name;
    }
    EXPECT_EQ(random_obj_name(ITEM_LIGHT), "факел") << "the nominative of the torch";
}

TEST_F(InfoTest, RandomListsAreMadeOnce)
{
    // This first draw is what makes the list, empty of wands at that moment.
    EXPECT_EQ(random_obj_vnum_of_type(ITEM_WAND), 0);
    w.add_obj_proto(w.city, 3100, ITEM_WAND, "жезл wand", "жезл||а|у||ом|е");
    EXPECT_EQ(random_obj_vnum_of_type(ITEM_WAND), 0) << "a prototype made later stays out";
}

// ---------------------------------------------------------------------------
// The level of an enchanted object

TEST_F(InfoTest, EnchantedObjectLevelByRule)
{
    struct Row {
        const char* name;
        int proto_level;
        int type;
        // Changes the prototype, the object or both before the level is asked for, which lets one
        // loop check rules that compare the two.
        std::function<void(OBJ_INDEX_DATA*, OBJ_DATA*)> change;
        int expected;
    };
    // Leaves the object as the fireproof spell would: the flag together with the affect that
    // carries it. The duration decides the result: -1 is permanent and adds a level, 100 is
    // temporary and adds none.
    const auto fireproof = [](OBJ_DATA* obj, int duration) {
        obj->extra_flags |= ITEM_BURNPROOF;
        AFFECT af;
        af.type = gsn_fireproof;
        af.origin = AFFECT_FROM_SPELL;
        af.duration = duration;
        af.level = 20;
        af.apply = APPLY_OBJECT_BITS;
        af.bitvector = uint64_t(ITEM_BURNPROOF);
        obj->affected.push(af);
    };
    // From a prototype of level 20, permanent fireproofing or swapped restrictions add 1, while
    // two restrictions taken away or a sharpened weapon add 2. The sum stops at 101: 100 + 2 gives
    // 101 and not 102. A prototype already at 105 gets no addition and is not lowered either.
    const Row rows[] = {
        {"unchanged", 20, ITEM_ARMOR, [](OBJ_INDEX_DATA*, OBJ_DATA*) {}, 20},
        {"own level when auto", 20, ITEM_ARMOR,
         [](OBJ_INDEX_DATA*, OBJ_DATA* obj) {
             // With this flag the object's own level is used and the prototype's 20 is ignored.
             obj->extra_flags |= ITEM_AUTO;
             obj->level = 33;
         },
         33},
        {"permanent fireproof", 20, ITEM_ARMOR, [&](OBJ_INDEX_DATA*, OBJ_DATA* obj) { fireproof(obj, -1); }, 21},
        {"temporary fireproof", 20, ITEM_ARMOR, [&](OBJ_INDEX_DATA*, OBJ_DATA* obj) { fireproof(obj, 100); }, 20},
        {"burnproof prototype", 20, ITEM_ARMOR,
         [&](OBJ_INDEX_DATA* proto, OBJ_DATA* obj) {
             // The flag was there from the start, so the spell has improved nothing and the level
             // stays at 20.
             proto->extra_flags |= ITEM_BURNPROOF;
             fireproof(obj, -1);
         },
         20},
        {"restrictions changed", 20, ITEM_ARMOR,
         [](OBJ_INDEX_DATA* proto, OBJ_DATA* obj) {
             proto->extra_flags |= ITEM_ANTIGOOD;
             // One restriction is exchanged for another: the object is as limited as before, but
             // differently, and this still costs a level.
             obj->extra_flags = (obj->extra_flags & ~ITEM_ANTIGOOD) | ITEM_ANTIEVIL;
         },
         21},
        {"restrictions removed", 20, ITEM_ARMOR,
         [](OBJ_INDEX_DATA* proto, OBJ_DATA* obj) {
             proto->extra_flags |= ITEM_ANTIGOOD | ITEM_ANTIEVIL;
             obj->extra_flags &= ~(ITEM_ANTIGOOD | ITEM_ANTIEVIL);
         },
         22},
        {"sharpened weapon", 20, ITEM_WEAPON, [](OBJ_INDEX_DATA*, OBJ_DATA* obj) { obj->value[4] |= WEAPON_SHARP; },
         22},
        {"sharp armour counts nothing", 20, ITEM_ARMOR,
         [](OBJ_INDEX_DATA*, OBJ_DATA* obj) { obj->value[4] |= WEAPON_SHARP; }, 20},
        {"sharp prototype", 20, ITEM_WEAPON,
         [](OBJ_INDEX_DATA* proto, OBJ_DATA* obj) {
             // Sharpness that comes from the prototype is no enchantment, so it is not counted.
             proto->value[4] |= WEAPON_SHARP;
             obj->value[4] |= WEAPON_SHARP;
         },
         20},
        {"capped at 101", 100, ITEM_WEAPON, [](OBJ_INDEX_DATA*, OBJ_DATA* obj) { obj->value[4] |= WEAPON_SHARP; },
         101},
        {"prototype above 101 as it is", 105, ITEM_WEAPON,
         [](OBJ_INDEX_DATA*, OBJ_DATA* obj) { obj->value[4] |= WEAPON_SHARP; }, 105},
    };
    int vnum = 3100;
    for (const Row& row : rows) {
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, vnum++, row.type, "вещь thing", "вещ|ь|и|и|ь|ью|и");
        proto->level = row.proto_level;
        OBJ_DATA* obj = w.give_object(proto, caster);
        // A value that no row expects. If the object's own level were used where the prototype's
        // should be, the result would show it.
        obj->level = 50;
        row.change(proto, obj);
        EXPECT_EQ(enchanted_obj_level(obj), row.expected) << row.name;
    }

    AREA_DATA* limbo = w.add_limbo();
    OBJ_INDEX_DATA* proto = w.add_obj_proto(limbo, 50, ITEM_WEAPON, "вещь thing", "вещ|ь|и|и|ь|ью|и");
    // The built-in area is recognised through this global, so it has to be set before the call.
    limbo_area = limbo;
    OBJ_DATA* obj = w.give_object(proto, caster);
    obj->level = 44;
    // Would be worth 2 levels on an ordinary weapon; here the result stays at 44.
    obj->value[4] |= WEAPON_SHARP;
    EXPECT_EQ(enchanted_obj_level(obj), 44) << "the built-in area's objects keep their own level";
    // The area goes away with this test's world, so the pointer must not outlive it.
    limbo_area = nullptr;
}

// ---------------------------------------------------------------------------
// Spell names

TEST_F(InfoTest, SpellNamesTextSkipsNumbersOutsideTheSpells)
{
    EXPECT_EQ(spell_names_text(caster, 0, 418, -1, 0), "");
    // Each name comes with a space before it and in quotes, in the order of the arguments. The
    // skipped numbers between the two leave no gap, and the string starts with a space.
    EXPECT_EQ(spell_names_text(caster, gsn_bless, 0, 418, gsn_armor),
              std::string(" '") + skill_table[gsn_bless].rus_name + "' '" + skill_table[gsn_armor].rus_name + "'");
}

} // namespace info_spells

namespace info_spells {

// ---------------------------------------------------------------------------
// Detect poison

TEST_F(InfoTest, DetectPoisonByKindAndContents)
{
    // The amount goes into value 1 and the poison into value 3. The amount matters for a drink
    // container alone: there 0 means empty and wins over the poison, while a fountain with 0 is
    // still examined. Poison on something that is not food or drink is ignored.
    struct Row {
        const char* name;
        int type;
        int amount;
        int poison;
        const char* expected;
    };
    static constexpr Row rows[] = {
        {"not food", ITEM_ARMOR, 0, 1, "Это не годится для еды или питья.\r\n"},
        {"empty drink", ITEM_DRINK_CON, 0, 1, "Ты ничего не чувствуешь.\r\n"},
        {"poisoned drink", ITEM_DRINK_CON, 10, 1, "Ты чувствуешь яд. Отравлено!\r\n"},
        {"clean drink", ITEM_DRINK_CON, 10, 0, "Вроде бы яда тут нет.\r\n"},
        {"poisoned food", ITEM_FOOD, 0, 1, "Ты чувствуешь яд. Отравлено!\r\n"},
        {"clean fountain", ITEM_FOUNTAIN, 0, 0, "Вроде бы яда тут нет.\r\n"},
    };
    int vnum = 3100;
    for (const Row& row : rows) {
        OBJ_DATA* obj = make_object(vnum++, row.type, "вещь thing", "вещ|ь|и|и|ь|ью|и");
        obj->value[1] = row.amount;
        obj->value[3] = row.poison;
        cast(Class_spell_detect_poison::object, gsn_detect_poison, nullptr, obj);
        EXPECT_EQ(out.take(caster), row.expected) << row.name;
    }
    // With neither a victim nor an object the spell asks what it should examine.
    cast(Class_spell_detect_poison::object, gsn_detect_poison, nullptr, nullptr);
    EXPECT_EQ(out.take(caster), "Что проверить на наличие яда?\r\n");
}

// ---------------------------------------------------------------------------
// Know alignment

TEST_F(InfoTest, KnowAlignmentBandsAndComparison)
{
    struct Row {
        int alignment;
        const char* band;
    };
    // The bands are not symmetrical around zero. On the good side the border belongs to the weaker
    // band, 700 and 350 being still the milder texts; on the evil side it belongs to the stronger
    // one, so -100, -350 and -700 already begin the next band.
    static constexpr Row rows[] = {
        {701, "Мария - воплощение добра.\r\n"},
        {700, "Мария честна и справедлива.\r\n"},
        {351, "Мария честна и справедлива.\r\n"},
        {350, "Мария часто совершает добрые поступки.\r\n"},
        {101, "Мария часто совершает добрые поступки.\r\n"},
        {100, "Мария не имеет чётких принципов и убеждений.\r\n"},
        {-99, "Мария не имеет чётких принципов и убеждений.\r\n"},
        {-100, "Мария лжёт даже своим друзьям.\r\n"},
        {-349, "Мария лжёт даже своим друзьям.\r\n"},
        {-350, "Мария - безжалостная убийца.\r\n"},
        {-699, "Мария - безжалостная убийца.\r\n"},
        {-700, "Мария - воплощение самого зла!\r\n"},
    };
    // Chosen to equal one of the rows, so that all three comparisons occur: 101 is kinder, 100 is
    // the same and -99 is more evil.
    caster->alignment = 100;
    for (const Row& row : rows) {
        maria->alignment = row.alignment;
        cast(Class_spell_know_alignment::object, gsn_know_alignment, maria);
        const char* comparison = row.alignment > 100   ? "Мария добрее тебя.\r\n"
                                 : row.alignment < 100 ? "Мария злее тебя.\r\n"
                                                       : "Мария такая же, как ты.\r\n";
        EXPECT_EQ(out.take(caster), std::string(row.band) + comparison) << row.alignment;
    }

    // The caster's alignment is 100, the top of the neutral band, and the line about that band is
    // the whole answer.
    cast(Class_spell_know_alignment::object, gsn_know_alignment, caster);
    EXPECT_EQ(out.take(caster), "Иван не имеет чётких принципов и убеждений.\r\n") << "no comparison with oneself";
}

// ---------------------------------------------------------------------------
// Locate object

class LocateTest : public InfoTest {
public:
    // The ring's level 5 lies below the caster's 10, so it can be found unless a row makes it
    // harder.
    LocateTest()
    {
        ring = w.add_obj_proto(w.city, 3100, ITEM_TREASURE, "кольцо ring", "кольц|о|а|у|о|ом|е");
        ring->set_long_descr("Кольцо лежит здесь.");
        ring->level = 5;
    }
    // Casts at level 10 by default and not at the fixture's 30; the expected number of finds and
    // the level check depend on that.
    void locate(const std::string& text, int level = 10)
    {
        cast(Class_spell_locate_object::object, gsn_locate_object, nullptr, nullptr, text, AFFECT_FROM_SPELL, level);
    }
    static int lines(const std::string& text)
    {
        int count = 0;
        for (char c : text)
            count += c == '\n';
        return count;
    }
    OBJ_INDEX_DATA* ring = nullptr;
};

TEST_F(LocateTest, LevelTenFindsAtMostTwentyEachOnATwentyPercentRoll)
{
    // Thirty rings in two places are more than the limit of twenty, so the limit is what ends the
    // list.
    for (int i = 0; i < 30; ++i)
        w.add_object(ring, i % 2 ? w.market : w.glade);

    // The override gives each ring the same roll. A roll of 20 still finds and 21 does not, so the
    // two casts stand on either side of the border.
    random_set_override(20);
    // The comma operator finishes the cast before the output is taken.
    const std::string found = (locate("ring"), out.take(caster));
    EXPECT_EQ(lines(found), 20);
    EXPECT_NE(found.find("кольцо - в месте с названием '"), std::string::npos) << found;

    random_set_override(21);
    locate("ring");
    // The first letter of "Hичего" is a Latin H, and the comparison is byte for byte. The same
    // spelling is needed in the table below.
    EXPECT_EQ(out.take(caster), "Hичего не найдено ни на небе, ни на земле.\r\n");
}

TEST_F(LocateTest, WhatIsReportedAndHow)
{
    // Each row places its objects through a function that receives the test itself. A null
    // expectation stands for the reply that nothing was found.
    struct Row {
        const char* name;
        std::function<void(LocateTest&)> place;
        const char* expected;
    };
    const Row rows[] = {
        {"on the floor", [](LocateTest& t) { t.w.add_object(t.ring, t.w.market); },
         "кольцо - в месте с названием 'Рынок'\r\n"},
        {"carried", [](LocateTest& t) { t.w.give_object(t.ring, t.oleg); }, "кольцо - у Олег\r\n"},
        {"inside a carried bag",
         [](LocateTest& t) {
             OBJ_DATA* bag = t.w.give_object(t.w.bag_proto, t.olga);
             OBJ_DATA* ring = t.w.add_object(t.ring, t.w.market);
             // The ring is made in a room, so it has to leave that room before it goes into the
             // bag. The answer names the person who carries the bag and not the bag.
             ring->detach_from_room();
             ring->into_container(bag);
         },
         "кольцо - у Ольга\r\n"},
        {"above the caster's level",
         [](LocateTest& t) { t.w.add_object(t.ring, t.w.market)->level = 11; }, nullptr},
        {"nolocate", [](LocateTest& t) { t.w.add_object(t.ring, t.w.market)->extra_flags |= ITEM_NOLOCATE; },
         nullptr},
        {"another name", [](LocateTest& t) { t.w.add_object(t.w.torch_proto, t.w.market); }, nullptr},
        {"in a godsonly area elsewhere",
         [](LocateTest& t) {
             // The flag hides objects in another area, but not those in the area where the caster
             // stands, as the last row shows.
             t.w.forest->flags |= 0x80;
             t.w.add_object(t.ring, t.w.glade);
         },
         nullptr},
        {"in a godsonly area here",
         [](LocateTest& t) {
             t.w.city->flags |= 0x80;
             t.w.add_object(t.ring, t.w.square);
         },
         "кольцо - в месте с названием 'Площадь'\r\n"},
    };
    // A roll well below the border of 20, so chance never explains why an object is missing from
    // the answer.
    random_set_override(1);
    for (const Row& row : rows) {
        // Clears the objects left by the row before. The loop ends because each call takes the
        // head of the list away.
        while (object_list)
            destroy_object(object_list);
        // The two godsonly rows set these bits on areas that all the rows share, so they are
        // cleared before each placement.
        w.city->flags &= ~int64_t(0x80);
        w.forest->flags &= ~int64_t(0x80);
        row.place(*this);
        locate("ring");
        EXPECT_EQ(out.take(caster), row.expected ? row.expected : "Hичего не найдено ни на небе, ни на земле.\r\n")
            << row.name;
    }

    while (object_list)
        destroy_object(object_list);
    w.city->flags &= ~int64_t(0x80);
    // With this trust the same line also gives the number of the room.
    caster->trust = 110;
    w.add_object(ring, w.market);
    locate("ring");
    EXPECT_EQ(out.take(caster), "кольцо - в месте с названием 'Рынок' [Room 3005]\r\n");
}

TEST_F(LocateTest, AnEmptyArgumentIsRefusedBeforeTheCast)
{
    CastContext context(gsn_locate_object, 10, caster, static_cast<CHAR_DATA*>(nullptr), AFFECT_FROM_SPELL);
    context.text = "  ";
    // The precheck is called on its own because the cast helper goes past it. Two spaces count as
    // no argument, and the false result is what stops the spell.
    EXPECT_FALSE(Class_spell_locate_object::object.precheck(gsn_locate_object, 10, caster, nullptr, nullptr,
                                                            AFFECT_FROM_SPELL, nullptr, context));
    EXPECT_EQ(out.take(caster), "Найти что?\r\n");
}

// ---------------------------------------------------------------------------
// Ventriloquate

class VentriloquateTest : public InfoTest {
public:
    // The list of censored words is shared by the whole program and is emptied for the next test.
    // This destructor runs before that of the base fixture, so the two characters still exist when
    // their penalties are lifted.
    ~VentriloquateTest() override
    {
        get_censor().clear();
        for (CHAR_DATA* ch : {caster, maria})
            lift_penalties(ch);
    }
    void speak(CHAR_DATA* victim, const std::string& text, int source = AFFECT_FROM_SPELL)
    {
        cast(Class_spell_ventriloquate::object, gsn_ventriloquate, victim, nullptr, text, source);
    }
    // Takes the text of all four in a fixed order, each part under its owner's name, so one
    // comparison also proves who heard nothing. It empties the captures as well.
    std::string heard_by_all()
    {
        std::string all;
        for (CHAR_DATA* ch : {caster, maria, oleg, olga})
            all += std::string(ch->name) + ": " + out.take(ch);
        return all;
    }
};

TEST_F(VentriloquateTest, RefusalsTellOnlyTheCaster)
{
    struct Row {
        const char* name;
        std::function<void(VentriloquateTest&)> prepare;
        const char* text;
        const char* expected;
    };
    const Row rows[] = {
        {"sleeping victim", [](VentriloquateTest& t) { t.maria->position = POS_SLEEPING; }, "привет",
         "У тебя ничего не получилось.\r\n"},
        {"censored", [](VentriloquateTest&) { get_censor().insert_word("дурак"); }, "ты дурак",
         "Фразу не одобрила магическая цензура.\r\n"},
        {"caster may not talk", [](VentriloquateTest& t) { impose_penalty(t.caster, PENALTY_NOSAY); }, "привет",
         "Тебе запретили разговаривать, и с чужой помощью тоже.\r\n"},
        {"victim may not talk", [](VentriloquateTest& t) { impose_penalty(t.maria, PENALTY_NOSAY); }, "привет",
         "Твоей жертве запрещено разговаривать.\r\n"},
    };
    for (const Row& row : rows) {
        // Undoes what the row before may have changed: the sleep, the censored word and the
        // penalties on either side. Without this an earlier refusal could answer for a later row.
        maria->position = POS_STANDING;
        get_censor().clear();
        lift_penalties(caster);
        lift_penalties(maria);
        row.prepare(*this);
        // The first word names the victim and is not spoken; what follows it is the text.
        speak(maria, std::string("Maria ") + row.text);
        EXPECT_EQ(heard_by_all(), std::string("Ivan: ") + row.expected + "Maria: Oleg: Olga: ") << row.name;
    }
}

TEST_F(VentriloquateTest, BelieversAndDoubtersHearTheTextAsItIs)
{
    // A text that would be a format must stay as typed.
    speak(maria, "Maria мне 100% %s $n нравится");
    EXPECT_EQ(heard_by_all(), "Ivan: Ты заставляешь Марию произнести 'мне 100% %s $n нравится'\r\n"
                              "Maria: Кто-то заставляет тебя произнести 'мне 100% %s $n нравится'\r\n"
                              "Oleg: Мария произносит 'мне 100% %s $n нравится'\r\n"
                              "Olga: Мария произносит 'мне 100% %s $n нравится'\r\n");

    // Now the onlookers save and learn that someone makes her speak. The lines for the caster and
    // the victim keep their form.
    random_set_override(ROLL_SAVES);
    speak(maria, "Maria привет");
    EXPECT_EQ(heard_by_all(), "Ivan: Ты заставляешь Марию произнести 'привет'\r\n"
                              "Maria: Кто-то заставляет тебя произнести 'привет'\r\n"
                              "Oleg: Кто-то заставляет Марию произнести 'привет'\r\n"
                              "Olga: Кто-то заставляет Марию произнести 'привет'\r\n");
}

TEST_F(VentriloquateTest, OnItselfTheCasterPretends)
{
    // Cast on oneself as a spell it is a pretence, so Ivan gets two lines, while the room hears
    // him speak in the ordinary way.
    speak(caster, "Ivan привет");
    EXPECT_EQ(heard_by_all(), "Ivan: Ты делаешь вид, что кто-то заставляет тебя произнести 'привет'\r\n"
                              "Ты чувствуешь себя очень хитрым.\r\n"
                              "Maria: Иван произносит 'привет'\r\n"
                              "Oleg: Иван произносит 'привет'\r\n"
                              "Olga: Иван произносит 'привет'\r\n");

    // The same target and text with a scroll as the source: Ivan is told that someone makes him
    // speak, and the line about his cunning does not appear.
    speak(caster, "Ivan привет", AFFECT_FROM_SCROLL);
    EXPECT_EQ(out.take(caster), "Кто-то заставляет тебя произнести 'привет'\r\n")
        << "not of his own will, he is made to say it";
}

TEST_F(VentriloquateTest, AnEmptyTextIsOneOfEightPhrasesByThreeBits)
{
    static constexpr const char* phrases[] = {
        "Жизнь прекрасна!",     "Всё что нам нужно - это любовь!", "Миру - мир!",
        "Давайте жить дружно?!", "Пьянству - бой!",                 "Я люблю этот Мир...",
        "Я всех вас просто обожаю!", "Пойдём в кабак, хлебнём свежего эля?",
    };
    std::set<unsigned> seen;
    // Tries seeds until each phrase has come up. The limit of 1000 ends the loop if one never
    // does, and the count after the loop then fails.
    for (uint32_t seed = 1; seen.size() < std::size(phrases) && seed < 1000; ++seed) {
        // The generator is seeded twice with the same pair: once to learn which three bits come
        // next, and once more so that the spell draws the same ones. A draw of bits by the spell
        // before its phrase would break the match.
        random_seed(seed * 0x9e3779b9u, ~seed);
        const unsigned bits = random_bits(3);
        random_seed(seed * 0x9e3779b9u, ~seed);
        // The victim's name alone leaves no text, and this makes the spell choose a phrase.
        speak(maria, "Maria");
        EXPECT_EQ(out.take(oleg), std::string("Мария произносит '") + phrases[bits] + "'\r\n") << seed;
        seen.insert(bits);
        // Throws away what the others heard, so that nothing piles up over the seeds.
        heard_by_all();
    }
    EXPECT_EQ(seen.size(), std::size(phrases));
}

} // namespace info_spells

namespace info_spells {

// ---------------------------------------------------------------------------
// Identify

class IdentifyTest : public InfoTest {
public:
    // Empties the capture first, so the report holds nothing but this one cast.
    std::string identify(OBJ_DATA* obj)
    {
        out.take(caster);
        cast(Class_spell_identify::object, gsn_identify, nullptr, obj);
        return out.take(caster);
    }
};

// The report is searched for pieces of text instead of being compared whole: each string in shown
// must occur in it and none in hidden may. A row therefore need not follow changes in other parts
// of the report.
struct IdentifyRow {
    const char* name;
    int type;
    std::function<void(IdentifyTest&, OBJ_DATA*)> prepare;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
};

TEST_F(IdentifyTest, ReportsByKindAndState)
{
    // Builds the preparing function for a container, with the difficulty copied into it. The
    // difficulty sits in the charges field: 0 means no lock, 299 is still described as very
    // complex, and from 300 the lock is not identified.
    const auto lock = [](int difficulty) {
        return [difficulty](IdentifyTest&, OBJ_DATA* obj) {
            obj->value[4] = 100;
            obj->charges = difficulty;
        };
    };
    // Gives the object a numeric affect along with its condition. The remark on the condition
    // shows the distance from 100: 80 is 20% weaker, 115 is 15% stronger. A damaged object without
    // such an affect gets no remark.
    const auto numeric_affect = [](OBJ_DATA* obj, int condition) {
        AFFECT af;
        af.duration = -1;
        af.apply = APPLY_HITROLL;
        af.modifier = 2;
        obj->affected.push(af);
        obj->condition = condition;
    };
    const char* const NO_LOCK = "замок";
    const IdentifyRow rows[] = {
        {"wand", ITEM_WAND,
         [](IdentifyTest&, OBJ_DATA* obj) {
             // The wand keeps its charges apart from the values; value 0 is the level and value 3
             // the spell.
             obj->charges = 3;
             obj->value[0] = 12;
             obj->value[3] = gsn_bless;
         },
         {"Объект 'вещь thing'\r\n", "Имеет 3 заряда 12 уровня 'благословение'.\r\n"},
         {}},
        {"wand of many charges", ITEM_WAND,
         [](IdentifyTest&, OBJ_DATA* obj) {
             // Eleven ends in 1 but takes the plural form "зарядов", so the choice of the word
             // cannot go by the last digit alone.
             obj->charges = 11;
             obj->value[0] = 5;
             obj->value[3] = gsn_armor;
         },
         {"Имеет 11 зарядов 5 уровня 'броня'.\r\n"},
         {}},
        {"weapon not worn", ITEM_WEAPON,
         [](IdentifyTest&, OBJ_DATA* obj) {
             obj->value[0] = 1;
             // Kept in tenths: 105 is printed as 10.5.
             obj->value[1] = 105;
         },
         {"Класс оружия: меч (sword).\r\nСреднее повреждение от этого оружия: 10.5.\r\n"
          "В твоих руках: надень и узнаешь.\r\n"},
         {"Флаги оружия"}},
        {"weapon worn", ITEM_WEAPON,
         [](IdentifyTest&, OBJ_DATA* obj) {
             obj->value[0] = 12;
             obj->value[1] = 105;
             obj->value[4] = WEAPON_SHARP;
             // The damage in the caster's own hands is told only for a weapon he wields; otherwise
             // the report says to put it on first.
             obj->wear_loc = WEAR_WIELD;
         },
         {"Класс оружия: кривой меч (sabre).\r\n", "В твоих руках: ", "Флаги оружия: "},
         {"надень и узнаешь"}},
        {"weapon of an unknown class", ITEM_WEAPON, [](IdentifyTest&, OBJ_DATA* obj) { obj->value[0] = 11; },
         {"Класс оружия: неизвестный.\r\n"},
         {}},
        {"armour", ITEM_ARMOR,
         [](IdentifyTest&, OBJ_DATA* obj) {
             obj->value[0] = 1;
             obj->value[1] = 2;
             obj->value[2] = 3;
             obj->value[3] = 4;
         },
         {"Класс брони против укола: 1, удара: 2, рубящего удара: 3, прочих: 4.\r\n"},
         {}},
        {"container without lock", ITEM_CONTAINER, lock(0), {"Ёмкость: "}, {NO_LOCK, "Множитель"}},
        {"lock 1", ITEM_CONTAINER, lock(1), {"Установлен очень лёгкий замок.\r\n"}, {}},
        {"lock 50", ITEM_CONTAINER, lock(50), {"Установлен лёгкий замок.\r\n"}, {}},
        {"lock 100", ITEM_CONTAINER, lock(100), {"Установлен простой замок.\r\n"}, {}},
        {"lock 150", ITEM_CONTAINER, lock(150), {"Установлен обычный замок.\r\n"}, {}},
        {"lock 200", ITEM_CONTAINER, lock(200), {"Установлен сложный замок.\r\n"}, {}},
        {"lock 299", ITEM_CONTAINER, lock(299), {"Установлен очень сложный замок.\r\n"}, {}},
        {"lock 300", ITEM_CONTAINER, lock(300), {"Замок идентифицировать не удалось.\r\n"}, {}},
        {"drink", ITEM_DRINK_CON,
         [](IdentifyTest&, OBJ_DATA* obj) {
             // Capacity and contents are kept in tenths as well: 55 of 100 is printed as 5.5 of
             // 10.0. Value 2 picks the liquid, and 0 is water.
             obj->value[0] = 100;
             obj->value[1] = 55;
             obj->value[2] = 0;
         },
         {"Содержит вода (5.5 из 10.0).\r\n"},
         {}},
        {"empty drink", ITEM_DRINK_CON, [](IdentifyTest&, OBJ_DATA* obj) { obj->value[0] = 100; },
         {"Тут пусто (ёмкость - 10.0).\r\n"},
         {}},
        {"fountain", ITEM_FOUNTAIN, [](IdentifyTest&, OBJ_DATA*) {}, {"Содержит вода.\r\n"}, {}},
        {"portal", ITEM_PORTAL,
         [](IdentifyTest&, OBJ_DATA* obj) {
             obj->value[1] = 0;
             obj->value[2] = 0x1;
             // Two uses left are mentioned. The next row leaves the charges untouched and expects
             // no such line, since that portal has no end to its uses.
             obj->charges = 2;
         },
         {"Свойства портала: ", "Энергии портала хватит только на 2 перемещения.\r\n"},
         {}},
        {"portal of endless uses", ITEM_PORTAL, [](IdentifyTest&, OBJ_DATA*) {}, {"Свойства портала: "},
         {"Энергии портала"}},
        {"blank scroll", ITEM_SCROLL, [](IdentifyTest&, OBJ_DATA* obj) { obj->value[0] = 20; },
         {"Неопределённое заклинание неизвестного уровня.\r\n"},
         {}},
        {"scroll", ITEM_SCROLL,
         [](IdentifyTest&, OBJ_DATA* obj) {
             obj->value[0] = 20;
             // Value 0 is the level, and the spells are in the slots after it. Slot 3 is left
             // unfilled between the two names and does not show in the text.
             obj->value[2] = gsn_armor;
             obj->value[4] = gsn_bless;
         },
         {"Заклинание 20 уровня 'броня' 'благословение'.\r\n"},
         {}},
        {"decaying, known to the caster", ITEM_FOOD,
         [](IdentifyTest& t, OBJ_DATA* obj) {
             // The material is changed on the prototype. Each row has its own, so the flesh does
             // not reach other rows.
             set_text(obj->prototype->material, "flesh");
             obj->timer = 5;
             t.caster->pcdata->learned[gsn_fresh_blood] = 100;
         },
         {"Предмет разлагается. Процесс закончится примерно через 5 тиков.\r\n"},
         {}},
        {"decay stopped", ITEM_FOOD,
         [](IdentifyTest& t, OBJ_DATA* obj) {
             set_text(obj->prototype->material, "flesh");
             obj->timer = 2;
             // Bit 13 of the upper half, so bit 45 of the whole word. It halts the decay, and the
             // report then speaks in the past tense of the time that was left.
             obj->extra_flags |= int64_t(0x2000) << 32;
             t.caster->pcdata->learned[gsn_fresh_blood] = 100;
         },
         {"Процесс гниения был приостановлен за 2 тика до полного разложения.\r\n"},
         {}},
        {"decaying, unknown to the caster", ITEM_FOOD,
         [](IdentifyTest&, OBJ_DATA* obj) {
             // The same decaying flesh, but the loop has set the caster's knowledge back to zero,
             // so the report keeps silent about it.
             set_text(obj->prototype->material, "flesh");
             obj->timer = 5;
         },
         {},
         {"Процесс", "Предмет разлагается"}},
        {"damaged", ITEM_ARMOR, [&](IdentifyTest&, OBJ_DATA* obj) { numeric_affect(obj, 80); },
         {"Предмет повреждён, поэтому все эффекты, выраженные в числах, ослаблены на 20%.\r\n"},
         {}},
        {"in excellent condition", ITEM_ARMOR, [&](IdentifyTest&, OBJ_DATA* obj) { numeric_affect(obj, 115); },
         {"Предмет в отличном состоянии, поэтому все эффекты, выраженные в числах, усилены на 15%.\r\n"},
         {}},
        {"damaged without numbers", ITEM_ARMOR, [](IdentifyTest&, OBJ_DATA* obj) { obj->condition = 80; }, {},
         {"Предмет повреждён"}},
        {"looted by the caster", ITEM_ARMOR,
         [](IdentifyTest& t, OBJ_DATA* obj) {
             obj->owner_id = t.caster->id;
             // A minute more than two hours, which still counts as two: the age is cut down to
             // whole hours.
             obj->first_owned = current_time - 2 * 3600 - 60;
         },
         {"Добыто тобой 2 часа назад.\r\n"},
         {"Immortal"}},
        {"looted by another", ITEM_ARMOR,
         [](IdentifyTest& t, OBJ_DATA* obj) {
             obj->owner_id = t.oleg->id;
             // Exactly three days. Time that passes during the test makes the age longer, so it
             // cannot fall to two.
             obj->first_owned = current_time - 3 * 86400;
         },
         {"Добыто 3 дня назад.\r\n"},
         {"тобой"}},
        {"never looted", ITEM_ARMOR,
         [](IdentifyTest&, OBJ_DATA* obj) {
             obj->owner_id = 0;
             obj->first_owned = 0;
         },
         {},
         {"Добыто"}},
    };
    // Fresh blood is the evil necromancers' own: level 45, with their marker.
    caster->level = 45;
    caster->alignment = -500;
    set_player_class(caster, CLASS_MAGE);
    caster->act |= int64_t(0x4) << 32;
    // The ids differ so that the two looting rows can tell the caster from another player. The
    // rows were written above, but their functions read the ids when the loop runs them, which is
    // after this point.
    caster->id = 77;
    oleg->id = 78;
    int vnum = 3100;
    for (const IdentifyRow& row : rows) {
        // A row that needs the skill sets it in its own preparation, so it is reset before that
        // and not after.
        caster->pcdata->learned[gsn_fresh_blood] = 0;
        OBJ_DATA* obj = make_object(vnum++, row.type, "вещь thing", "вещ|ь|и|и|ь|ью|и");
        row.prepare(*this, obj);
        const std::string report = identify(obj);
        for (const std::string& text : row.shown)
            EXPECT_NE(report.find(text), std::string::npos) << row.name << ": " << text << "\n" << report;
        for (const std::string& text : row.hidden)
            EXPECT_EQ(report.find(text), std::string::npos) << row.name << ": " << text << "\n" << report;
    }
}

TEST_F(IdentifyTest, ImmortalsLearnWhenAndByWhom)
{
    struct Row {
        const char* name;
        unsigned owner;
        int64_t when;
        const char* looter;
    };
    // High enough for the immortal part of the report; at 101, tried at the end of the test, that
    // part is missing.
    caster->trust = 110;
    caster->id = 77;
    // Id 0 means that no looter is recorded. Id 999 belongs to nobody online, so a question mark
    // takes the place of the name, while 77 is the caster himself and gives his name.
    const Row rows[] = {
        {"nobody", 0, 0, "Добыто: неизвестно когда.\r\nДобытчик: не указан.\r\n"},
        {"a player away", 999, 0, "Добытчик Id: 999 (?).\r\n"},
        {"the caster online", 77, 0, "Добытчик Id: 77 (Ivan).\r\n"},
    };
    int vnum = 3100;
    for (const Row& row : rows) {
        OBJ_DATA* obj = make_object(vnum++, ITEM_ARMOR, "вещь thing", "вещ|ь|и|и|ь|ью|и");
        obj->owner_id = row.owner;
        obj->first_owned = row.when;
        const std::string report = identify(obj);
        EXPECT_NE(report.find("=== Immortal only info ===\r\n"), std::string::npos) << row.name;
        EXPECT_NE(report.find(row.looter), std::string::npos) << row.name << "\n" << report;
    }

    caster->trust = 101;
    EXPECT_EQ(identify(make_object(vnum, ITEM_ARMOR, "вещь thing", "вещ|ь|и|и|ь|ью|и")).find("Immortal"),
              std::string::npos);
}

TEST_F(IdentifyTest, HeaderNamesWhatPlayersMaySee)
{
    OBJ_DATA* obj = make_object(3100, ITEM_WEAPON, "вещь thing", "вещ|ь|и|и|ь|ью|и");
    // Replaces the flags, so exactly three are set. The report must name the first and the last
    // and leave out the smell of blood.
    obj->extra_flags = ITEM_GLOW | ITEM_BLOOD_SMELL | ITEM_ROT_DEATH;
    // The weight is in tenths too and is printed as 2.5.
    obj->weight = 25;
    obj->cost = 40;
    obj->level = 7;
    const std::string plain = identify(obj);
    // Cuts the report where the weapon's own part begins. The expected header is put together from
    // the game's own name tables, so the test fixes the layout and the choice of flags, not the
    // wording of each name.
    EXPECT_EQ(plain.substr(0, plain.find("Класс оружия")),
              std::string("Объект 'вещь thing'\r\nТип: ") + object_type_text(true, ITEM_WEAPON) + ", материал: " +
                  material_table[obj->material].rus_name + ", доп. флаги: " +
                  extra_flag_names(true, uint32_t(ITEM_GLOW | ITEM_ROT_DEATH), 0) + ".\r\n" +
                  "Вес: 2.5, стоит: 40, уровень: 7, использование: " + wear_flag_names(true, uint32_t(obj->wear_flags)) +
                  ".\r\n")
        << "the smell marks are the game's own";

    // This mark is set among the weapon's flags, yet the report lists it with the extra flags, as
    // 0x4000 of their upper half. The name function takes the two halves as separate arguments.
    obj->value[4] = WEAPON_VOICE;
    const std::string voiced = identify(obj);
    const std::string flags = extra_flag_names(true, uint32_t(ITEM_GLOW | ITEM_ROT_DEATH), 0x4000);
    EXPECT_NE(voiced.find(std::string("доп. флаги: ") + flags + ".\r\n"), std::string::npos) << voiced;
}

} // namespace info_spells
