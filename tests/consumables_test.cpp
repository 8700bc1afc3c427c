// Eating and drinking by the sizes and the liquid table, poisoned food and
// drink, fountains and containers, and the magic objects whose spells go
// through the casting pipeline: potions, pills, scrolls, wands, magic
// weapons and manuals; envenoming.
#include "consumables.h"

#include "affects.h"
#include "comm.h"
#include "game.h"
#include "handlers.h"
#include "magic.h"
#include "mem.h"
#include "objects.h"
#include "paladin_spells.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "tables.h"

#include "support/form_prototypes.h"
#include "support/holding_game.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/spell_watch.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A name is a stem and six case endings split by bars, and an empty ending leaves the bare stem.
// From the flask's line come "фляга", "из фляги" and "во флягу", forms that the expected messages
// below depend on.
const char* const FOUNTAIN_NAME = "фонтан||а|у||ом|е";
const char* const FLASK_NAME = "фляг|а|и|е|у|ой|е";

// Ivan (level 10) and Maria (12) in the square, both players; random draws
// forced where a case needs them.
class ConsumablesTest : public ::testing::Test {
public:
    // Builds the scene the cases share: listeners on both players, one prototype per kind of
    // object with its own keyword, and five spells that may be aimed at a character. The cases
    // find their objects by those English keywords, so a prototype's keyword and the word given to
    // the command must agree.
    ConsumablesTest()
    {
        random_set_override(0);
        ivan = w.ivan;
        maria = w.maria;
        for (CHAR_DATA* ch : {ivan, maria})
            out.attach(ch);
        fountain_proto = w.add_obj_proto(w.city, 3060, ITEM_FOUNTAIN, "fountain", FOUNTAIN_NAME);
        flask_proto = w.add_obj_proto(w.city, 3061, ITEM_DRINK_CON, "flask", FLASK_NAME);
        food_proto = w.add_obj_proto(w.city, 3062, ITEM_FOOD, "bread", "хлеб||а|у||ом|е");
        potion_proto = w.add_obj_proto(w.city, 3063, ITEM_POTION, "potion", "зель|е|я|ю|е|ем|е");
        pill_proto = w.add_obj_proto(w.city, 3064, ITEM_PILL, "pill", "пилюл|я|и|е|ю|ей|е");
        scroll_proto = w.add_obj_proto(w.city, 3065, ITEM_SCROLL, "scroll", "свит|ок|ка|ку|ок|ком|ке");
        wand_proto = w.add_obj_proto(w.city, 3066, ITEM_WAND, "wand", "жезл||а|у||ом|е");
        blade_proto = w.add_obj_proto(w.city, 3067, ITEM_WEAPON, "blade", "меч||а|у||ом|е");
        manual_proto = w.add_obj_proto(w.city, 3068, ITEM_MANUAL, "manual", "учебник||а|у||ом|е");
        // Defensive character spells by default, so that a potion or wand used without a target
        // word falls on its user. Cases that need another kind of target call make_spell again for
        // the same number.
        for (int sn : {gsn_magic_missile, gsn_cure_light, gsn_armor, gsn_bless, gsn_refresh})
            spells.make_spell(sn, TAR_CHAR | TAR_DEFENSIVE);
    }
    // Runs even when an ASSERT leaves a case early, so a forced roll or a war that was not cleared
    // there does not pass into the next case.
    ~ConsumablesTest() override
    {
        random_set_override(0);
        end_wars();
    }

    // The command with a writable copy of its words.
    static void run(bool (*handler)(CHAR_DATA*, char*), CHAR_DATA* ch, const std::string& words)
    {
        // The handlers take a char* and may write into it, so they get a local copy instead of the
        // literal. The copy lives until the handler returns, and the handler's bool result is
        // dropped: the cases judge by output and state.
        std::string copy = words;
        handler(ch, copy.data());
    }
    // The four numbers are plain ints in the order drunk, full, thirst, hunger, so a swapped pair
    // compiles silently. The scales count satisfaction: drinking raises thirst, and a high value
    // means the player needs nothing.
    static void set_conditions(CHAR_DATA* ch, int drunk, int full, int thirst, int hunger)
    {
        ch->pcdata->condition[COND_DRUNK] = drunk;
        ch->pcdata->condition[COND_FULL] = full;
        ch->pcdata->condition[COND_THIRST] = thirst;
        ch->pcdata->condition[COND_HUNGER] = hunger;
    }
    // Sets the liquid and leaves the other values as the prototype has them. A drink command
    // without words takes the fountain in the room, so a case that changes liquids must destroy
    // the old fountain first.
    OBJ_DATA* fountain(int liquid)
    {
        OBJ_DATA* obj = w.add_object(fountain_proto, w.square);
        obj->value[2] = liquid;
        return obj;
    }
    // Value 0 is the capacity, value 1 what is left and value 2 the index into the liquid table.
    // Value 3, the poison mark, is set by the case that needs it.
    OBJ_DATA* flask(int capacity, int amount, int liquid)
    {
        OBJ_DATA* obj = w.give_object(flask_proto, ivan);
        obj->value[0] = capacity;
        obj->value[1] = amount;
        obj->value[2] = liquid;
        return obj;
    }
    // A magic object carried by Ivan with the values.
    OBJ_DATA* magic(OBJ_INDEX_DATA* proto, std::initializer_list<int> values, int level = 1)
    {
        // Values fill the slots from 0 on, and slots past the end of the list keep what the
        // prototype gave. The list must not be longer than the object's value array. The default
        // level 1 lies below Ivan's 10, so level refusals arise only where a case asks for them.
        OBJ_DATA* obj = w.give_object(proto, ivan);
        int slot = 0;
        for (int v : values)
            obj->value[slot++] = v;
        obj->level = level;
        return obj;
    }
    const AFFECT* poison_on(CHAR_DATA* ch)
    {
        // The find gives an index, negative when the affect is absent, hence the signed test
        // before the cast. The pointer returned leads into the character's own list, so it should
        // be read before anything adds or removes affects.
        const int at = ch->affected.find(gsn_poison);
        return at < 0 ? nullptr : &ch->affected[unsigned(at)];
    }

    // The world is declared first, so it is built before the capture and the spell watch and
    // destroyed after them. The constructor relies on this when it takes the players and
    // prototypes from it.
    TinyWorld w;
    OutputCapture out;
    SpellWatch spells;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* maria = nullptr;
    OBJ_INDEX_DATA* fountain_proto = nullptr;
    OBJ_INDEX_DATA* flask_proto = nullptr;
    OBJ_INDEX_DATA* food_proto = nullptr;
    OBJ_INDEX_DATA* potion_proto = nullptr;
    OBJ_INDEX_DATA* pill_proto = nullptr;
    OBJ_INDEX_DATA* scroll_proto = nullptr;
    OBJ_INDEX_DATA* wand_proto = nullptr;
    OBJ_INDEX_DATA* blade_proto = nullptr;
    OBJ_INDEX_DATA* manual_proto = nullptr;
};

// ---------------------------------------------------------------------------
// Conditions

TEST_F(ConsumablesTest, DrinkingChangesTheConditionsBySwallowOfTheDrinkersSize)
{
    struct Case {
        const char* what;
        int size;
        int liquid;
        int drunk, full, thirst, hunger; // gained
    };
    // Gains are worked out from the units swallowed and cut to whole numbers. Water fills by a
    // quarter of its units: 32 gives 8, and the tiny drinker's 32 x 0.2 = 6.4 becomes 6 units,
    // which give 1. Milk is richer, 48 for 96 units.
    const Case cases[] = {
        {"medium, water: 32 units", 2, 0, 0, 8, 32, 0},
        {"tiny, water: 6 units (32 x 0.2)", 0, 0, 0, 1, 6, 0},
        {"small, beer: 12 units", 1, 3, 2, 3, 9, 6},
        {"giant, whisky: 40 units", 5, 7, 133, 10, 20, 0},
        {"huge, milk: 96 units", 4, 12, 0, 48, 86, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ivan->size = c.size;
        // Starting from zero makes the values read afterwards equal to the gains in the table.
        set_conditions(ivan, 0, 0, 0, 0);
        OBJ_DATA* source = fountain(c.liquid);
        run(do_drink, ivan, "");
        EXPECT_EQ(ivan->pcdata->condition[COND_DRUNK], c.drunk);
        EXPECT_EQ(ivan->pcdata->condition[COND_FULL], c.full);
        EXPECT_EQ(ivan->pcdata->condition[COND_THIRST], c.thirst);
        EXPECT_EQ(ivan->pcdata->condition[COND_HUNGER], c.hunger);
        // The next case puts its own fountain in the square, and with two of them the wordless
        // command could pick the wrong liquid.
        destroy_object(source);
        out.take(ivan);
    }
}

TEST_F(ConsumablesTest, DrinkingTellsWhatChangedAndStopsAboveThirstTwelve)
{
    fountain(0);
    set_conditions(ivan, 0, 0, 0, 0);
    run(do_drink, ivan, "");
    std::string said = out.take(ivan);
    EXPECT_NE(said.find("Ты пьёшь воду"), std::string::npos) << said;
    EXPECT_NE(said.find("Ты больше не чувствуешь жажды."), std::string::npos) << said;
    EXPECT_NE(out.take(maria).find("Иван пьёт воду"), std::string::npos);

    // The first swallow brought thirst from 0 to 32, which is above 12, so the second is refused
    // and the value must stay at 32.
    run(do_drink, ivan, "");
    EXPECT_NE(out.take(ivan).find("Ты же лопнешь!"), std::string::npos);
    EXPECT_EQ(ivan->pcdata->condition[COND_THIRST], 32);

    // Thirst 12 still takes a swallow; the full stomach is told.
    set_conditions(ivan, 20, 40, 12, 10);
    // A swallow of this liquid is 10 units for Ivan, unlike the 32 of water, so 100 drops to 90.
    // Starting from thirst 12 he was not thirsty, which is why the message about thirst must be
    // missing while drunkenness and fullness are told.
    OBJ_DATA* wine = flask(100, 100, 4);
    run(do_drink, ivan, "flask");
    said = out.take(ivan);
    EXPECT_NE(said.find("Ты чувствуешь лёгкое опьянение."), std::string::npos) << said;
    EXPECT_NE(said.find("Ты больше не выпьешь ни капли."), std::string::npos) << said;
    EXPECT_EQ(said.find("жажды"), std::string::npos) << said;
    EXPECT_EQ(wine->value[1], 90);
}

TEST_F(ConsumablesTest, FountainsAndBottomlessContainersAreNeverEmptied)
{
    struct Case {
        const char* what;
        int capacity;
        int amount;
        int left;
    };
    // Ivan's swallow of water is 32 units: 50 - 32 leaves 18, while 10 is less than a swallow and
    // must stop at 0 instead of going negative. With capacity 0 the amount is left alone, so 5
    // stays 5.
    const Case cases[] = {
        {"a swallow taken", 100, 50, 18},
        {"less than a swallow: emptied", 100, 10, 0},
        {"capacity 0: endless", 0, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_conditions(ivan, 0, 0, 0, 0);
        OBJ_DATA* obj = flask(c.capacity, c.amount, 0);
        run(do_drink, ivan, "flask");
        EXPECT_EQ(obj->value[1], c.left);
        destroy_object(obj);
    }
    out.take(ivan);
    OBJ_DATA* source = fountain(0);
    // Seven units are fewer than a swallow, yet the drinker must gain the full 32 and the number
    // must stay 7: a fountain's amount neither limits the swallow nor goes down.
    source->value[1] = 7;
    set_conditions(ivan, 0, 0, 0, 0);
    run(do_drink, ivan, "");
    EXPECT_EQ(ivan->pcdata->condition[COND_THIRST], 32) << out.take(ivan);
    EXPECT_EQ(source->value[1], 7);
}

TEST_F(ConsumablesTest, DrinkRefusesWhatCannotBeDrunkAndTakesBadLiquidsForWater)
{
    struct Case {
        const char* what;
        int type;
        int amount;
        int liquid;
        const char* said;
        bool logged;
    };
    // The last two rows stand just outside the table on either side: a negative index, and
    // LIQUID_COUNT, which is one past the last valid index. Both are drunk as water and reported
    // in the log with the bad number.
    const Case cases[] = {
        {"elixir", ITEM_DRINK_CON, 10, 1, "Это нельзя пить.", false},
        {"essence", ITEM_DRINK_CON, 10, 2, "Это нельзя пить.", false},
        {"empty", ITEM_DRINK_CON, 0, 0, "Тут пусто.", false},
        {"not for drinking", ITEM_FOOD, 10, 0, "Ты не можешь пить отсюда.", false},
        {"negative liquid", ITEM_DRINK_CON, 10, -3, "Ты пьёшь воду", true},
        {"liquid past the table", ITEM_DRINK_CON, 10, LIQUID_COUNT, "Ты пьёшь воду", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_conditions(ivan, 0, 0, 0, 0);
        OBJ_DATA* obj = flask(100, c.amount, c.liquid);
        // The type is changed after creation, so the object still answers to "flask" and the
        // refusal comes from its type, not from a failed search.
        obj->item_type = c.type;
        // A fresh capture for each case, so that a line logged for one bad liquid is not counted
        // for another. The comparison below works both ways: a good liquid must leave no such
        // line.
        LogCapture log;
        run(do_drink, ivan, "flask");
        const std::string said = out.take(ivan);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        const std::string line = "Do_drink: bad liquid number " + std::to_string(c.liquid) + ".";
        EXPECT_EQ(has_bug(log.text(), line), c.logged) << log.text();
        destroy_object(obj);
    }
    // No fountain stands in the square in this case, so the wordless command has nothing to fall
    // back on and asks what to drink.
    run(do_drink, ivan, "");
    EXPECT_NE(out.take(ivan).find("Чего выпить?"), std::string::npos);
    run(do_drink, ivan, "кувшин");
    EXPECT_NE(out.take(ivan).find("Ты не находишь этого."), std::string::npos);
}

TEST_F(ConsumablesTest, EatingFoodFillsByTheEatersSize)
{
    struct Case {
        const char* what;
        int size;
        int full;   // value 0
        int hunger; // value 1
        int full_gained, hunger_gained;
    };
    // Both values are scaled by the eater's size and cut down to whole numbers: for the large one
    // 5 / 2 gives 2, for the giant 25 / 10 gives 2.
    const Case cases[] = {
        {"tiny: five times", 0, 10, 4, 50, 20},
        {"medium", 2, 10, 4, 10, 4},
        {"large: half", 3, 10, 5, 5, 2},
        {"giant: a tenth", 5, 10, 25, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ivan->size = c.size;
        set_conditions(ivan, 0, 0, 0, 0);
        OBJ_DATA* food = magic(food_proto, {c.full, c.hunger});
        run(do_eat, ivan, "bread");
        // The flag is read after the object was used up. This and the similar checks below rely on
        // destroy_object marking the object as not valid while its memory can still be read.
        EXPECT_FALSE(food->valid);
        EXPECT_EQ(ivan->pcdata->condition[COND_FULL], c.full_gained);
        EXPECT_EQ(ivan->pcdata->condition[COND_HUNGER], c.hunger_gained);
        EXPECT_NE(out.take(ivan).find("Ты ешь хлеб."), std::string::npos);
    }
}

TEST_F(ConsumablesTest, PoisonedFoodAndDrinkChokeUnlessPoisonCannotHarm)
{
    struct Case {
        const char* what;
        bool drink;
        bool immune;
    };
    const Case cases[] = {
        {"drink", true, false},
        {"food", false, false},
        {"drink, immune", true, true},
        {"food, immune", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Poison from the case before would otherwise be found again, and an immune eater would
        // seem to be poisoned.
        ivan->affected.remove_type(gsn_poison);
        ivan->imm_flags = c.immune ? IMM_POISON : 0;
        set_conditions(ivan, 0, 0, 0, 0);
        if (c.drink) {
            // Value 3 marks the drink as poisoned. This flask is not destroyed after the case, so
            // the immune drinker later carries two; both are poisoned, and it does not matter
            // which one the word finds.
            flask(100, 100, 0)->value[3] = 1;
            run(do_drink, ivan, "flask");
        } else {
            // Slots 0 and 1 are the filling values, slot 3 the poison mark, as with drink. The
            // strength of the poison checked below belongs to this 6, so changing it means
            // changing the expected numbers too.
            magic(food_proto, {6, 4, 0, 1});
            run(do_eat, ivan, "bread");
        }
        const std::string said = out.take(ivan);
        const AFFECT* poison = poison_on(ivan);
        // Immunity must stop both the message and the affect. The food or drink itself is still
        // consumed in the ordinary way.
        EXPECT_EQ(said.find("Тебя мучает удушье.") != std::string::npos, !c.immune) << said;
        ASSERT_EQ(poison != nullptr, !c.immune);
        if (!poison)
            continue;
        if (c.drink) {
            EXPECT_EQ(poison->origin, AFFECT_FROM_DRINK);
            // The poison lasts three ticks for each unit swallowed: 32 units of water give 96
            // ticks. Its level may vary by one around the swallow, so a range of 31 to 33 is
            // accepted here, while food gives an exact level.
            EXPECT_EQ(poison->duration, affect_pulses(3 * 32, PULSES_PER_TICK));
            EXPECT_GE(poison->level, 31);
            EXPECT_LE(poison->level, 33);
        } else {
            EXPECT_EQ(poison->origin, AFFECT_FROM_FOOD);
            EXPECT_EQ(poison->duration, affect_pulses(13, PULSES_PER_TICK));
            EXPECT_EQ(poison->level, 7);
        }
    }
}

TEST_F(ConsumablesTest, BodilessFormsNeitherEatNorDrink)
{
    fountain(0);
    magic(food_proto, {5, 5});
    magic(potion_proto, {1, gsn_armor});
    // The form is assigned, not added to the former one, so each flag has to cause the refusal by
    // itself. The bread and the potion serve for all four rounds because a refused command does
    // not use them up.
    for (int64_t form : {FORM_UNDEAD, FORM_CONSTRUCT, FORM_MIST, FORM_INTANGIBLE}) {
        ivan->form_flags = form;
        run(do_drink, ivan, "");
        run(do_eat, ivan, "bread");
        run(do_quaff, ivan, "potion");
        const std::string said = out.take(ivan);
        size_t count = 0;
        // Counts how often the refusal appears in the joined output of the three commands. Moving
        // on by one byte from each match cannot skip a later one, since the phrase does not
        // overlap itself.
        for (size_t at = said.find("Тебе это не нужно."); at != std::string::npos;
             at = said.find("Тебе это не нужно.", at + 1))
            ++count;
        EXPECT_EQ(count, 3u) << said;
    }
    EXPECT_TRUE(spells.bodies.empty());
}

// ---------------------------------------------------------------------------
// Refusals

TEST_F(ConsumablesTest, EatAndQuaffRefuseInOrder)
{
    struct Case {
        const char* what;
        bool (*handler)(CHAR_DATA*, char*);
        const char* words;
        int type;
        int level;
        bool war;
        int hunger, full;
        const char* said;
    };
    // Ivan is level 10, so 11 is the lowest level that is refused. Hunger 25 and fullness 41 are
    // each tried with the other at 0, which shows which of the two conditions stopped him.
    const Case cases[] = {
        {"eat nothing", do_eat, "", ITEM_FOOD, 1, false, 0, 0, "Съесть что?"},
        {"eat what is not carried", do_eat, "яблоко", ITEM_FOOD, 1, false, 0, 0, "У тебя нет этого."},
        {"eat a potion", do_eat, "thing", ITEM_POTION, 1, false, 0, 0, "Это не съедобно."},
        {"a pill in a war without potions", do_eat, "thing", ITEM_PILL, 1, true, 0, 0,
         "Hарушать условия турнира нельзя!"},
        {"a pill above the level", do_eat, "thing", ITEM_PILL, 11, false, 0, 0,
         "Только после 11 уровня ты сможешь проглотить это."},
        {"food when sated", do_eat, "thing", ITEM_FOOD, 1, false, 25, 0, "На сытый желудок?... увы, не лезет."},
        {"food when full", do_eat, "thing", ITEM_FOOD, 1, false, 0, 41, "На полный желудок?... увы, не лезет."},
        {"quaff nothing", do_quaff, "", ITEM_POTION, 1, false, 0, 0, "Осушить залпом (quaff) что?"},
        {"quaff what is not carried", do_quaff, "яблоко", ITEM_POTION, 1, false, 0, 0, "У тебя нет такого зелья."},
        {"quaff a pill", do_quaff, "thing", ITEM_PILL, 1, false, 0, 0, "Ты можешь пить (quaff) только зелье (potions)."},
        {"quaff in a war without potions", do_quaff, "thing", ITEM_POTION, 1, true, 0, 0,
         "Hарушать условия турнира нельзя!"},
        {"quaff above the level", do_quaff, "thing", ITEM_POTION, 11, false, 0, 0,
         "Эта жидкость слишком сильна для твоего уровня."},
    };
    // One prototype serves all rows: the type is set on the object itself, so the word "thing"
    // finds it whatever it currently is.
    OBJ_INDEX_DATA* thing_proto = w.add_obj_proto(w.city, 3069, ITEM_FOOD, "thing", "вещ|ь|и|и|ь|ью|и");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A tournament whose rules allow everything but potions.
        end_wars();
        // The mask has all bits set but 16, the one that allows potions. The pill is refused under
        // the same bit, with the same words.
        if (c.war)
            enlist_in_war({ivan}, ~int64_t(16));
        // The table lists hunger before fullness, the helper takes fullness before hunger, hence
        // the crossed order here. Thirst is set to a harmless 20.
        set_conditions(ivan, 0, c.full, 20, c.hunger);
        // Level 1 and a real spell in the next slot: had a potion or pill slipped through, a cast
        // would be recorded, so the empty list below proves the refusal.
        OBJ_DATA* obj = magic(thing_proto, {1, gsn_armor}, c.level);
        obj->item_type = c.type;
        run(c.handler, ivan, c.words);
        const std::string said = out.take(ivan);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_TRUE(obj->valid);
        EXPECT_TRUE(spells.bodies.empty());
        destroy_object(obj);
    }
    // The room sees the one short of experience.
    magic(pill_proto, {1, gsn_armor}, 30);
    // The pill of level 30 is far above Ivan's 10, and the last row left no war behind, so this is
    // the refusal by level. The case looks at what Maria is shown instead of Ivan.
    run(do_eat, ivan, "pill");
    EXPECT_NE(out.take(maria).find("Из-за нехватки опыта Иван не может проглотить пилюлю."), std::string::npos);
}

TEST_F(ConsumablesTest, ImmortalsEatAnythingAndBodyPartsAreSpent)
{
    // Such trust lifts the check of what is edible, so even a weapon is eaten and destroyed.
    ivan->trust = 102;
    OBJ_DATA* sword = magic(blade_proto, {0, 0, 0, 0});
    run(do_eat, ivan, "blade");
    EXPECT_FALSE(sword->valid);
    EXPECT_NE(out.take(ivan).find("Ты ешь меч."), std::string::npos);
    EXPECT_NE(out.take(maria).find("Иван ест меч."), std::string::npos);

    // Back to a mortal's trust, and hungry again, so that the body part is eaten under ordinary
    // rules and is not refused for a full stomach.
    ivan->trust = 0;
    set_conditions(ivan, 0, 0, 0, 0);
    OBJ_DATA* part = magic(food_proto, {1, 1});
    // With this flag the bread is told as spent and the room hears nothing of eating. Maria's
    // earlier line about the sword was already taken out, so a match here could come only from
    // this command.
    part->extra_flags |= ITEM_VIS_DEATH;
    run(do_eat, ivan, "bread");
    const std::string spent = out.take(ivan);
    EXPECT_NE(spent.find("Ты расходуешь хлеб."), std::string::npos) << spent;
    EXPECT_EQ(out.take(maria).find("ест"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The spells of magic objects

TEST_F(ConsumablesTest, MagicObjectsCastTheirSpellsInOrderUntilTheFirstEmptyValue)
{
    struct Case {
        const char* what;
        bool (*handler)(CHAR_DATA*, char*);
        const char* words;
        OBJ_INDEX_DATA* ConsumablesTest::*proto;
        std::vector<int> values;
        int level;      // of the cast
        int source;
        bool used_up;
        const char* said;
    };
    // In potions, pills and scrolls slot 0 is the level and the spells follow. The 0 in slot 3
    // ends the list, so the spell in slot 4 must not be cast. Wands keep their spells from slot 3
    // on, and the zeros in slots 1 and 2 do not stop them.
    const Case cases[] = {
        {"potion", do_quaff, "potion", &ConsumablesTest::potion_proto,
         {7, gsn_armor, gsn_bless, 0, gsn_refresh}, 7, AFFECT_FROM_POTION, true, "Ты выпиваешь до дна зелье."},
        {"pill", do_eat, "pill", &ConsumablesTest::pill_proto,
         {8, gsn_armor, gsn_bless, 0, gsn_refresh}, 8, AFFECT_FROM_PILL, true, "Ты ешь пилюлю."},
        {"scroll", do_recite, "scroll", &ConsumablesTest::scroll_proto,
         {9, gsn_armor, gsn_bless, 0, gsn_refresh}, 9, AFFECT_FROM_SCROLL, true,
         "Ты зачитываешь вслух свиток 'свиток'."},
        {"wand", do_zap, "", &ConsumablesTest::wand_proto,
         {6, 0, 0, gsn_armor, gsn_bless}, 6, AFFECT_FROM_WAND, false, "Ты взмахиваешь жезлом над собой."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spells.clear();
        // Cleared so that the delay of at least 24 measured below was set by this use and not left
        // over from the previous object.
        ivan->wait = 0;
        OBJ_DATA* obj = w.give_object(this->*c.proto, ivan);
        for (unsigned slot = 0; slot < c.values.size(); ++slot)
            obj->value[slot] = c.values[slot];
        obj->charges = 3;
        // An owner reads his own scroll without a chance of failure, so the scroll row does not
        // hang on a roll. For the other objects the name makes no difference to what is checked.
        set_text(obj->owner, "Иван");
        // A wand works from the hand, without being named, so it has to be held before the
        // command; the others are found by word among what Ivan carries.
        if (c.handler == do_zap)
            obj->wear_at(WEAR_HOLD, true);
        // The wand's roll succeeds.
        random_set_override(-1);
        run(c.handler, ivan, c.words);
        random_set_override(0);
        // The comparison covers the order as well as the set: armor before bless, as in the slots,
        // and no refresh from behind the zero.
        EXPECT_EQ(spells.performed(), (std::vector<int>{gsn_armor, gsn_bless}));
        for (const SpellCall& call : spells.bodies) {
            EXPECT_EQ(call.level, c.level);
            EXPECT_EQ(call.source, c.source);
            EXPECT_EQ(call.victim, ivan);
        }
        EXPECT_GE(ivan->wait, 24);
        EXPECT_EQ(obj->valid, !c.used_up);
        // Told once for the whole object, however many spells it holds.
        const std::string said = out.take(ivan);
        // The second search starts one byte after the first match and must find nothing. If the
        // first one fails, adding 1 to npos wraps to 0, so the second check merely repeats the
        // search and the first expectation reports the failure.
        const size_t first = said.find(c.said);
        EXPECT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find(c.said, first + 1), std::string::npos) << said;
        if (!c.used_up) {
            // Zapping costs one charge for the whole list of spells, not one per spell: two casts
            // took 3 down to 2.
            EXPECT_EQ(obj->charges, 2);
            destroy_object(obj);
        }
    }
}

TEST_F(ConsumablesTest, AnObjectDestroyedByItsOwnSpellEndsTheListAndIsNotUsedUpTwice)
{
    // Stands in for a spell that destroys the object it came from. It must return right after the
    // destruction, because going on would read the next link of an object that has just been
    // destroyed.
    spells.on_body = [](const SpellCall& call, CastContext&) {
        for (OBJ_DATA* obj = call.caster->carrying; obj; obj = obj->next_content)
            if (obj->item_type == ITEM_POTION || obj->item_type == ITEM_PILL || obj->item_type == ITEM_SCROLL) {
                destroy_object(obj);
                return;
            }
    };
    struct Case {
        const char* what;
        bool (*handler)(CHAR_DATA*, char*);
        const char* words;
        OBJ_INDEX_DATA* ConsumablesTest::*proto;
    };
    const Case cases[] = {
        {"potion", do_quaff, "potion", &ConsumablesTest::potion_proto},
        {"pill", do_eat, "pill", &ConsumablesTest::pill_proto},
        {"scroll", do_recite, "scroll", &ConsumablesTest::scroll_proto},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spells.clear();
        // Three spells are listed and the hook destroys the object during the first, so exactly
        // one cast may be recorded. The command has to notice this before it reads the next slot
        // and again before it uses the object up.
        OBJ_DATA* obj = magic(this->*c.proto, {5, gsn_armor, gsn_bless, gsn_refresh});
        set_text(obj->owner, "Иван");
        run(c.handler, ivan, c.words);
        EXPECT_EQ(spells.performed(), (std::vector<int>{gsn_armor}));
        EXPECT_FALSE(obj->valid);
    }
}

TEST_F(ConsumablesTest, SuccessRollsDecideWhetherScrollsAndWandsWork)
{
    // 20 + 4 x 50 / 5 = 60: a roll of 59 succeeds, 60 fails.
    ivan->pcdata->learned[gsn_literacy] = 50;
    // The same value as for literacy, so one bound of 60 serves both the scroll rows and the wand
    // rows.
    ivan->pcdata->learned[gsn_wands] = 50;
    struct Case {
        const char* what;
        bool (*handler)(CHAR_DATA*, char*);
        OBJ_INDEX_DATA* ConsumablesTest::*proto;
        bool owned;
        int roll;
        bool works;
        const char* failure;
    };
    // Rolls of 59 and 60 stand on either side of the bound. The owner's row uses 100, which would
    // fail for anyone else with this skill, and so shows that owning the scroll skips the roll.
    const Case cases[] = {
        {"scroll, roll below", do_recite, &ConsumablesTest::scroll_proto, false, 59, true, nullptr},
        {"scroll, roll at the bound", do_recite, &ConsumablesTest::scroll_proto, false, 60, false,
         "Ты неправильно произносишь одно слово - и ничего не происходит."},
        {"the owner's scroll never fails", do_recite, &ConsumablesTest::scroll_proto, true, 100, true, nullptr},
        {"wand, roll below", do_zap, &ConsumablesTest::wand_proto, false, 59, true, nullptr},
        {"wand, roll at the bound", do_zap, &ConsumablesTest::wand_proto, false, 60, false,
         "А результат твоих стараний - лишь дым и искры."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spells.clear();
        const bool wand = c.handler == do_zap;
        OBJ_DATA* obj = wand ? magic(wand_proto, {5, 0, 0, gsn_armor}) : magic(scroll_proto, {5, gsn_armor});
        obj->charges = 2;
        if (c.owned)
            set_text(obj->owner, "Иван");
        if (wand)
            obj->wear_at(WEAR_HOLD, true);
        // Forced just around the command, so that making the objects and checking the results do
        // not depend on it.
        random_set_override(c.roll);
        run(c.handler, ivan, wand ? "" : "scroll");
        random_set_override(0);
        EXPECT_EQ(spells.bodies.size(), c.works ? 1u : 0u);
        const std::string said = out.take(ivan);
        if (c.failure) {
            EXPECT_NE(said.find(c.failure), std::string::npos) << said;
        }
        // Failure costs as much as success: the wand goes from 2 charges to 1 and the scroll is
        // destroyed whatever the roll was.
        if (wand) {
            EXPECT_EQ(obj->charges, 1);
            destroy_object(obj);
        } else {
            EXPECT_FALSE(obj->valid);
        }
    }
    // Maria's output is not taken inside the loop, so this one search covers what she saw during
    // all five rows.
    EXPECT_NE(out.take(maria).find("Судя по выражению лица Ивана, он ожидал явно другого эффекта."),
              std::string::npos);
}

TEST_F(ConsumablesTest, ZapAndReciteRefuseDistantTargetsAndSpentWands)
{
    run(do_zap, ivan, "");
    EXPECT_NE(out.take(ivan).find("Ты ничего не держишь в руке."), std::string::npos);
    OBJ_DATA* wand = magic(wand_proto, {5, 0, 0, gsn_armor});
    wand->wear_at(WEAR_HOLD, true);
    // The direction before the name points at a target outside the square, which is refused before
    // anything is cast.
    run(do_zap, ivan, "n.мария");
    EXPECT_NE(out.take(ivan).find("Волшебные палочки не могут действовать на таком расстоянии."), std::string::npos);
    // The wand stays in hand and the words are empty again, so the missing charge is the one
    // reason left to refuse.
    wand->charges = 0;
    run(do_zap, ivan, "");
    EXPECT_NE(out.take(ivan).find("Жезл не заряжен."), std::string::npos);

    OBJ_DATA* scroll = magic(scroll_proto, {5, gsn_armor});
    run(do_recite, ivan, "scroll n.мария");
    EXPECT_NE(out.take(ivan).find("Волшебные свитки не могут действовать на таком расстоянии."), std::string::npos);
    // A refused target must not cost the scroll. It is then used again with level 11, one above
    // Ivan's, to reach the refusal by level.
    EXPECT_TRUE(scroll->valid);
    scroll->level = 11;
    run(do_recite, ivan, "scroll");
    EXPECT_NE(out.take(ivan).find("Этот свиток слишком сложен для твоего понимания."), std::string::npos);
    EXPECT_TRUE(spells.bodies.empty());
}

TEST_F(ConsumablesTest, ZapTellsByTarget)
{
    struct Case {
        const char* what;
        int target;
        const char* words;
        const char* to_ivan;
        const char* to_maria;
    };
    const Case cases[] = {
        {"himself", TAR_CHAR | TAR_DEFENSIVE, "", "Ты взмахиваешь жезлом над собой.", "Иван взмахивает жезлом над собой."},
        {"another", TAR_CHAR | TAR_DEFENSIVE, "мария", "Ты взмахиваешь жезлом в сторону Марии.",
         "Иван взмахивает жезлом в твою сторону."},
        {"an object", TAR_OBJ | TAR_OBJ_INVENTORY, "bread", "Ты взмахиваешь жезлом над хлебом.",
         "Иван взмахивает жезлом над хлебом."},
        {"nothing", TAR_AREA, "", "Ты взмахиваешь жезлом.", "Иван взмахивает жезлом."},
    };
    // By the formula of the roll, 20 + 4 x 100 / 5 = 100, the highest bound, so the four zaps
    // below are not meant to fail.
    ivan->pcdata->learned[gsn_wands] = 100;
    OBJ_DATA* wand = magic(wand_proto, {5, 0, 0, gsn_refresh});
    // One wand serves all four rows at one charge each, so 10 is more than enough to keep it from
    // running dry.
    wand->charges = 10;
    wand->wear_at(WEAR_HOLD, true);
    magic(food_proto, {1, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spells.clear();
        // The same spell number gets new target flags for each row. The message follows from the
        // spell's target and the words given, while the wand itself does not change.
        spells.make_spell(gsn_refresh, c.target);
        run(do_zap, ivan, c.words);
        const std::string to_ivan = out.take(ivan);
        const std::string to_maria = out.take(maria);
        EXPECT_NE(to_ivan.find(c.to_ivan), std::string::npos) << to_ivan;
        EXPECT_NE(to_maria.find(c.to_maria), std::string::npos) << to_maria;
        EXPECT_EQ(spells.bodies.size(), 1u);
    }
}

// ---------------------------------------------------------------------------
// Magic weapons

TEST_F(ConsumablesTest, BrandishCastsByTheSpellsTargets)
{
    // The third character in the room beside Ivan and Maria, which makes the count of 3 for a
    // spell cast on everyone present.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    struct Case {
        const char* what;
        int target;
        int value3;
        size_t casts;
    };
    // An area spell runs once even though it may also take characters. With TAR_SELF the two
    // others in the room are passed over, and a spell for objects alone finds nobody to fall on.
    const Case cases[] = {
        {"area: once", TAR_AREA | TAR_CHAR, 1, 1},
        {"characters: each of the room", TAR_CHAR | TAR_DEFENSIVE, 1, 3},
        {"the brandisher only", TAR_CHAR | TAR_SELF, 1, 1},
        {"objects only: nothing", TAR_OBJ | TAR_OBJ_INVENTORY, 1, 0},
        {"neither: a text target", TAR_TEXT, 1, 1},
        {"value 3 is 0: nothing happens", TAR_CHAR | TAR_DEFENSIVE, 0, 0},
    };
    ivan->pcdata->learned[gsn_sword] = 100;
    OBJ_DATA* blade = w.give_object(blade_proto, ivan);
    blade->wear_at(WEAR_WIELD, true);
    blade->value[0] = WEAPON_CLASS_SWORD;
    // Value 2 holds the spell and value 3 must not be 0 for it to work. The level of the cast
    // comes from the object's own level, here 14, and not from a value slot as with potions and
    // wands.
    blade->value[2] = gsn_refresh;
    blade->level = 14;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spells.clear();
        spells.make_spell(gsn_refresh, c.target);
        blade->value[3] = c.value3;
        // Two charges before each row and one after, also in the rows where nothing is cast:
        // raising the weapon costs the charge.
        blade->charges = 2;
        random_set_override(1);
        run(do_brandish, ivan, "");
        random_set_override(0);
        EXPECT_EQ(spells.bodies.size(), c.casts);
        for (const SpellCall& call : spells.bodies) {
            EXPECT_EQ(call.source, AFFECT_FROM_STAFF);
            EXPECT_EQ(call.level, 14);
        }
        if (c.target == (TAR_CHAR | TAR_SELF) && !spells.bodies.empty()) {
            EXPECT_EQ(spells.bodies[0].victim, ivan);
        }
        EXPECT_EQ(blade->charges, 1);
        const std::string said = out.take(ivan);
        EXPECT_NE(said.find("Ты поднимаешь меч."), std::string::npos) << said;
        // The line that nothing happens belongs to a zero in value 3. The row with a spell for
        // objects casts nothing either, but must not print it.
        EXPECT_EQ(said.find("...и ничего не происходит.") != std::string::npos, c.value3 == 0) << said;
    }
    EXPECT_TRUE(wolf->in_room);
}

TEST_F(ConsumablesTest, BrandishRefuses)
{
    struct Case {
        const char* what;
        const char* words;
        const char* said;
    };
    const Case cases[] = {
        {"another word", "третье", "Формат: "},
        {"nothing in the second hand", "второе", "В этой руке нет подходящего оружия."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(do_brandish, ivan, c.words);
        EXPECT_NE(out.take(ivan).find(c.said), std::string::npos);
    }
    // The plain blade has no spell in value 2, so it is refused as not magical. Giving it a spell
    // but no charge then leads on to the next refusal. The hand may be named in English or in
    // Russian.
    OBJ_DATA* blade = w.give_object(blade_proto, ivan);
    blade->wear_at(WEAR_WIELD, true);
    run(do_brandish, ivan, "first");
    EXPECT_NE(out.take(ivan).find("Так применять можно только волшебное оружие."), std::string::npos);
    blade->value[2] = gsn_armor;
    blade->charges = 0;
    run(do_brandish, ivan, "первое");
    EXPECT_NE(out.take(ivan).find("Меч не заряжен."), std::string::npos);
}

// ---------------------------------------------------------------------------
// Manuals

TEST_F(ConsumablesTest, ManualsRaiseKnowledgeOrTheSkillItself)
{
    struct Case {
        const char* what;
        bool spent_by_use;
        int learned, knowledge, level;
        int learned_after, knowledge_after;
        bool read;
        const char* said;
    };
    // The forced draw raises by 20: knowledge 10 becomes 30, and 90 would become 110 but stops at
    // 100. For a skill spent by use the same 20 goes to the skill itself, even from 0, and
    // knowledge stays as it was.
    const Case cases[] = {
        {"knowledge rises by the draw", false, 40, 10, 1, 40, 30, true, "Первое впечатление"},
        {"knowledge capped at 100", false, 40, 90, 1, 40, 100, true, "Первое впечатление"},
        {"a skill not learned", false, 0, 10, 1, 0, 10, false, "Ты не можешь ничего разобрать."},
        {"spent by use: the skill rises", true, 0, 10, 1, 20, 10, true, "Первое впечатление"},
        {"above the reader's level", false, 40, 10, 11, 40, 10, false,
         "Этот свиток слишком сложен для твоего понимания."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew in each row because the flag that decides which of the two numbers rises
        // belongs to the skill, not to the manual.
        spells.make_spell(gsn_armor, TAR_CHAR, c.spent_by_use ? SKILL_SPENT_BY_USE : 0);
        ivan->pcdata->learned[gsn_armor] = c.learned;
        ivan->pcdata->ancient_knowledge[gsn_armor] = c.knowledge;
        ivan->wait = 0;
        OBJ_DATA* manual = magic(manual_proto, {0, gsn_armor}, c.level);
        // The first narrative; the smallest rise, 20.
        random_set_override(-1);
        // Called directly and not through a command, so no word is parsed; value 1 of the manual
        // names the skill.
        read_manual(ivan, manual);
        random_set_override(0);
        EXPECT_EQ(ivan->pcdata->learned[gsn_armor], c.learned_after);
        EXPECT_EQ(ivan->pcdata->ancient_knowledge[gsn_armor], c.knowledge_after);
        const bool read = c.read;
        EXPECT_NE(out.take(ivan).find(c.said), std::string::npos);
        // Reading uses the manual up and delays the reader, while a refusal does neither. A manual
        // that was refused therefore has to be destroyed by the loop.
        EXPECT_EQ(manual->valid, !read);
        EXPECT_EQ(ivan->wait >= 24, read);
        if (read) {
            EXPECT_NE(out.take(maria).find("Иван изучает учебник."), std::string::npos);
        } else {
            destroy_object(manual);
        }
    }
}

// ---------------------------------------------------------------------------
// Envenoming

TEST_F(ConsumablesTest, EnvenomPoisonsByTheRoll)
{
    struct Case {
        const char* what;
        OBJ_INDEX_DATA* ConsumablesTest::*proto;
        int weapon_class;
        int roll;
        bool poisoned_before;
        const char* said;
    };
    const Case cases[] = {
        {"roll at the skill fails", &ConsumablesTest::blade_proto, WEAPON_CLASS_SWORD, 60, false,
         "Тебе не удаётся отравить меч."},
        {"a weapon", &ConsumablesTest::blade_proto, WEAPON_CLASS_SWORD, 59, false, "Ты покрываешь меч ядом."},
        {"a bow", &ConsumablesTest::blade_proto, WEAPON_CLASS_BOW, 59, false, "Ты покрываешь стрелы для меча ядом."},
        {"food", &ConsumablesTest::food_proto, 0, 59, false, "Ты начиняешь хлеб ядом."},
        {"food already poisoned", &ConsumablesTest::food_proto, 0, 59, true, "Хлеб уже отравлен."},
        {"a scroll cannot be", &ConsumablesTest::scroll_proto, 0, 59, false, "Ты не можешь отравить свиток."},
    };
    ivan->pcdata->learned[gsn_envenom] = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ivan->wait = 0;
        // Slot 0 is the weapon class for the blade and slot 3 the poison mark for food. The other
        // rows put zeros there, which change nothing for them.
        OBJ_DATA* obj = magic(this->*c.proto, {c.weapon_class, 0, 0, c.poisoned_before ? 1 : 0});
        random_set_override(c.roll);
        const std::string word = c.proto == &ConsumablesTest::blade_proto  ? "blade"
                                 : c.proto == &ConsumablesTest::food_proto ? "bread"
                                                                           : "scroll";
        run(do_envenom, ivan, word);
        random_set_override(0);
        EXPECT_NE(out.take(ivan).find(c.said), std::string::npos);
        // Checked in every row: the delay is charged for a failed roll, for food already poisoned
        // and for an object that cannot be poisoned, as well as for success.
        EXPECT_GE(ivan->wait, skill_table[gsn_envenom].beats);
        if (obj->item_type == ITEM_WEAPON) {
            const int at = obj->affected.find(gsn_poison);
            // The skill is 60, so a roll of 60 leaves the weapon clean and 59 poisons it. Food
            // keeps its poison in a value and not as an affect, hence the test for weapons alone.
            EXPECT_EQ(at >= 0, c.roll < 60);
            // Level 10: a roll of 59 gives 59 x 5 / 100 = 2, raised to 5.
            if (at >= 0) {
                EXPECT_EQ(obj->affected[unsigned(at)].duration, affect_pulses(5, PULSES_PER_TICK));
            }
        }
        destroy_object(obj);
    }
    // Without the skill the command refuses with a warning of its own, which differs from the
    // message after a failed roll.
    ivan->pcdata->learned[gsn_envenom] = 0;
    magic(blade_proto, {WEAPON_CLASS_SWORD});
    run(do_envenom, ivan, "blade");
    EXPECT_NE(out.take(ivan).find("Ты не умеешь обращаться с ядами и, скорее, отравишь себя."), std::string::npos);
}

TEST_F(ConsumablesTest, AShapeShiftedPlayerEnvenomsWithHisVenomGlands)
{
    FormPrototypes forms{w};
    // Full skill in his own body: if the command asked for it, the blade would be poisoned and the
    // case would fail.
    ivan->pcdata->learned[gsn_envenom] = 100;
    OBJ_DATA* blade = magic(blade_proto, {WEAPON_CLASS_SWORD});
    forms.put_in_form(ivan, 19);
    // Without the venom bite the glands do nothing; the envenoming skill of
    // his own body is not asked.
    run(do_envenom, ivan, "blade");
    // Compares the whole output and not a part of it, so any further message from the ordinary way
    // of envenoming would show up.
    EXPECT_EQ(out.take(ivan), "Ты так не умеешь.\r\n");
    EXPECT_EQ(blade->affected.find(gsn_poison), -1);
}

// ---------------------------------------------------------------------------
// Filling and pouring

TEST_F(ConsumablesTest, FillTakesTheFountainsLiquidToTheBrim)
{
    struct Case {
        const char* what;
        int amount;
        int liquid;
        const char* said;
        int amount_after;
    };
    // What the flask held before matters only while something is left: with amount 0 liquid 5 is
    // replaced by water, with 30 units it is refused. A full flask is told so and stays at 100.
    const Case cases[] = {
        {"empty, of another liquid", 0, 5, "Ты наливаешь воду во флягу из фонтана.", 100},
        {"some water left", 30, 0, "Ты наливаешь воду во флягу из фонтана.", 100},
        {"another liquid in it", 30, 5, "Тут какая-то другая жидкость.", 30},
        {"an elixir in it", 30, 1, "Тут какая-то другая жидкость.", 30},
        {"full", 100, 0, "Твой контейнер полон.", 100},
    };
    // The order of the set-up brings out two refusals: first there is no flask, then a flask but
    // no fountain. The fountain is added after both.
    run(do_fill, ivan, "flask");
    EXPECT_NE(out.take(ivan).find("У тебя нет такой вещи."), std::string::npos);
    OBJ_DATA* obj = flask(100, 0, 0);
    run(do_fill, ivan, "flask");
    EXPECT_NE(out.take(ivan).find("Тут нет источника!"), std::string::npos);
    fountain(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        obj->value[1] = c.amount;
        obj->value[2] = c.liquid;
        run(do_fill, ivan, "flask");
        const std::string said = out.take(ivan);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(obj->value[1], c.amount_after);
        // Whenever the amount changed, the flask was filled, and its liquid must now be the
        // fountain's, number 0. In the refused rows the old liquid is not looked at.
        if (c.amount_after != c.amount) {
            EXPECT_EQ(obj->value[2], 0);
        }
    }
    EXPECT_NE(out.take(maria).find("Иван наливает воду во флягу из фонтана."), std::string::npos);
}

TEST_F(ConsumablesTest, PourChecksItsWordsAndTellsOfATorrent)
{
    struct Case {
        const char* what;
        const char* words;
        const char* said;
    };
    // The first five rows are refused before anything is poured, so the flask is still full for
    // the last one. There 1000 units are asked of a flask that holds 500, which still gives the
    // torrent. The way out may be written "-out" or "-наружу".
    const Case cases[] = {
        {"one word", "flask", "Налить что-то во что?"},
        {"no such source", "кувшин -out", "У тебя нет такой вещи."},
        {"nothing named", "flask кувшин", "Налить во что (или кому)?"},
        {"a character holding nothing", "flask мария", "Он ничего не держит."},
        {"an amount that is no number", "flask -наружу много", "Сколько единиц жидкости вылить?"},
        {"a torrent", "flask -out 1000", "Бурный поток хлынул из фляги!"},
    };
    flask(500, 500, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(do_pour, ivan, c.words);
        const std::string said = out.take(ivan);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
    EXPECT_NE(out.take(maria).find("Бурный поток хлынул из фляги!"), std::string::npos);
    // Ivan is set fighting just for this command and freed before the check, so the world is not
    // torn down with a fight still going on. Naming Maria as the target makes it a pour into
    // something else, which combat forbids.
    ivan->fighting = maria;
    run(do_pour, ivan, "flask мария");
    ivan->fighting = nullptr;
    EXPECT_NE(out.take(ivan).find("Во время боя можно вылить жидкость только на землю."), std::string::npos);
}

} // namespace

namespace {

// ---------------------------------------------------------------------------
// Fountains charged by an oasis

TEST_F(ConsumablesTest, AnOasisCastsItsSpellAndCountsItsDosesDown)
{
    struct Case {
        const char* what;
        int doses;
        bool adrenaline;
        size_t casts;
        int doses_after; // -1: the charge is gone
        // Has a default, so the first three rows can leave it out.
        bool in_game = false;
    };
    // A cast takes one dose, 2 to 1, and at the last dose the whole charge leaves the fountain.
    // Where adrenaline or a game forbids it, there is no cast and the doses stay at 2.
    const Case cases[] = {
        {"two doses: one left", 2, false, 1, 1},
        {"the last dose: the charge goes", 1, false, 1, -1},
        {"under adrenaline: nothing", 2, true, 0, 2},
        {"held in a game: nothing", 2, false, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spells.clear();
        ivan->wait = 0;
        // Full of water: an oasis is drunk whatever the thirst, and changes
        // no condition.
        set_conditions(ivan, 0, 0, 30, 0);
        // The field holds the time at which the adrenaline ends, so a moment ahead of the current
        // time means it is still active, and 0 that there is none.
        ivan->pcdata->strong_adrenaline_end = c.adrenaline ? current_time + 1000 : 0;
        OBJ_DATA* source = fountain(0);
        // The charge is an affect on the fountain with two records, the spell to cast and the
        // doses left. Its level, 33, becomes the level of the cast, as checked below.
        obj_add_affect(source, JOIN_STRONGER, gsn_oasis, AFFECT_FROM_SECONDARY, -1, 33,
                       {{APPLY_SPELL, gsn_cure_light}, {APPLY_INTEGER, c.doses}});
        // The game is registered just around the drink, so the search for a game that holds Ivan
        // finds it during this command and in no other row.
        GAME* game = c.in_game ? new HoldingGame(ivan) : nullptr;
        if (game)
            GameManager::instance().add(game);
        run(do_drink, ivan, "");
        if (game)
            GameManager::instance().remove(game);
        // Thirst 30 is above the bound of 12 at which plain water is refused, so a cast shows that
        // the check was passed over, and the unchanged 30 that no water was swallowed.
        EXPECT_EQ(ivan->pcdata->condition[COND_THIRST], 30);
        // An ASSERT and not an EXPECT, because the lines below read the first recorded cast, which
        // must exist.
        ASSERT_EQ(spells.bodies.size(), c.casts);
        if (c.casts) {
            EXPECT_EQ(spells.bodies[0].skill, gsn_cure_light);
            EXPECT_EQ(spells.bodies[0].level, 33);
            EXPECT_EQ(spells.bodies[0].source, AFFECT_FROM_DRINK);
            EXPECT_EQ(spells.bodies[0].victim, ivan);
            EXPECT_GE(ivan->wait, 24);
        }
        // Gives the position of the spell record, which oasis_doses then needs to find the record
        // of the doses. Both are asserted before use, as a missing one would be an index below 0
        // or a null pointer.
        const int held = oasis_spell_record(source, gsn_oasis);
        if (c.doses_after < 0) {
            EXPECT_EQ(source->affected.find(gsn_oasis), -1);
        } else {
            ASSERT_GE(held, 0);
            ASSERT_NE(oasis_doses(source, held), nullptr);
            EXPECT_EQ(oasis_doses(source, held)->modifier, c.doses_after);
        }
        destroy_object(source);
    }
}

TEST_F(ConsumablesTest, ACharmedUserWhoSeesMagicWillNotTurnAPotionsAttackOnHimself)
{
    // Turned into an attack for this case; the constructor had made it defensive like the others.
    spells.make_spell(gsn_magic_missile, TAR_CHAR | TAR_ATTACK);
    ivan->master = ivan->leader = maria;
    ivan->affected_by |= int64_t(AFF_CHARM | AFF_DETECT_MAGIC);
    // The harmless spell stands first, yet it must not be cast either. The potion is thus judged
    // as a whole before its first spell, and the refusal leaves it unused.
    OBJ_DATA* potion = magic(potion_proto, {5, gsn_armor, gsn_magic_missile});
    run(do_quaff, ivan, "potion");
    EXPECT_TRUE(potion->valid);
    EXPECT_TRUE(spells.bodies.empty());
    // Takes away just the two flags added above and unties Ivan from Maria before the world is
    // torn down.
    ivan->affected_by &= ~int64_t(AFF_CHARM | AFF_DETECT_MAGIC);
    ivan->master = ivan->leader = nullptr;
}

} // namespace
