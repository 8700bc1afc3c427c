// The smith's services and the identifier: prices with the discounts, which
// services an object is offered, the order of the refusals, each service's
// change, and the identifier's payment.
#include "blacksmith.h"
#include "handlers.h"
#include "mem.h"
#include "skills.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// A plain search for a part of the text. It yields only true or false, so most checks add the
// whole text to the failure message.
bool bs_holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A smith on the square, and Ivan with a level-40 sword (no discount of
// his own), 300 quest points and 200 gold.
class BlacksmithTest : public ::testing::Test {
public:
    // Builds the scene anew for each test. The members are public because the case tables below
    // change them from lambdas, which are not members of the class.
    BlacksmithTest()
    {
        ivan = w.ivan;
        smith_proto = w.add_mob_proto(w.city, 3062, "оружейник armourer", "оружейни|к|ка|ку|ка|ком|ке");
        smith_proto->specials.add("spec_blacksmith");
        smith = w.add_mobile(smith_proto, w.square);
        sword_proto = w.add_obj_proto(w.city, 3063, ITEM_WEAPON, "меч sword", "меч||а|у||ом|е");
        // 1 is a weapon kind that can be sharpened; the tables below use 4, 6 and 10 for kinds
        // that cannot.
        sword_proto->value[0] = 1;
        sword = w.give_object(sword_proto, ivan);
        // The level sets the price of sharpening: 40 * 5 = 200 of the 300 quest points.
        sword->level = 40;
        ivan->pcdata->quest_points = 300;
        // Status 0 and 1 get no discount, 2 pays half and 3 pays a fifth.
        ivan->pcdata->pk_status = 0;
        ivan->gold = 200;
        cap.attach(ivan);
    }

    // Runs the command as Ivan and returns what he was told. The handler takes a writable char*,
    // so the argument is copied into a string of its own first.
    std::string blacksmith(const char* argument)
    {
        std::string line = argument;
        do_blacksmith(ivan, line.data());
        return cap.take(ivan);
    }

    // Declared before the capture and therefore destroyed after it, so Ivan still exists while the
    // capture goes away. The pointers below refer to things made through this world.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    MOB_INDEX_DATA* smith_proto = nullptr;
    CHAR_DATA* smith = nullptr;
    OBJ_INDEX_DATA* sword_proto = nullptr;
    OBJ_DATA* sword = nullptr;
};

// One price calculation. A price of -1 stands for five times the object's level.
struct PriceCase {
    const char* name;
    int price;
    int level; // -1: no object
    int divisor;
    int expected;
};

// Lets a failed check name its row; the other case types below have the same operator for the same
// reason.
std::ostream& operator<<(std::ostream& out, const PriceCase& c)
{
    return out << c.name;
}

// A price above 5 is divided, then raised to 5 if it fell below: level 2 costs 10, a fifth of that
// is 2, so 5 is paid. A price of 5 or less stays as it is, which keeps the free service at 0.
TEST(BlacksmithPrice, DividesOnlyPricesAboveFiveAndNeverBelowFive)
{
    const PriceCase cases[] = {
        {"sword_40_full", -1, 40, 1, 200},    {"sword_40_pk", -1, 40, 2, 100},  {"sword_40_red_pk", -1, 40, 5, 40},
        {"level_1_full", -1, 1, 1, 5},        {"level_1_pk", -1, 1, 2, 5},      {"level_1_red_pk", -1, 1, 5, 5},
        {"level_2_full", -1, 2, 1, 10},       {"level_2_pk", -1, 2, 2, 5},      {"level_2_red_pk", -1, 2, 5, 5},
        {"vamp_free", 0, 40, 5, 0},           {"five_kept", 5, 40, 5, 5},       {"six_raised_to_five", 6, 40, 5, 5},
        {"nouncurse_red_pk", 1500, 40, 5, 300}, {"level_price_without_object", -1, -1, 1, -1},
    };
    TinyWorld w;
    OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3064, ITEM_WEAPON, "клинок blade", "клин|ок|ка|ку|ок|ком|ке");
    for (const PriceCase& c : cases) {
        OBJ_DATA* obj = nullptr;
        // A level of -1 leaves the object null. A price by level then has nothing to go by and
        // comes back as -1.
        if (c.level >= 0) {
            obj = w.add_object(proto, w.square);
            obj->level = c.level;
        }
        EXPECT_EQ(blacksmith_price(c.price, obj, c.divisor), c.expected) << c;
    }
}

TEST(BlacksmithOptions, ElevenRowsEndedByANullRow)
{
    int rows = 0;
    // The table is walked up to the row without a keyword, so that closing row must stay last.
    while (blacksmith_options[rows].keyword)
        ++rows;
    EXPECT_EQ(rows, BLACKSMITH_OPTION_COUNT);
    EXPECT_STREQ(blacksmith_options[0].keyword, "vamp");
    EXPECT_STREQ(blacksmith_options[8].keyword, "sharp");
    // -1 marks the one price here that depends on the object's level.
    EXPECT_EQ(blacksmith_options[8].price, -1);
    EXPECT_STREQ(blacksmith_options[10].keyword, "remnoput");
    for (int i = 0; i < rows; ++i) {
        // The kind is not the row number. Rows 1 to 5 have kinds 2 to 6, and the other six rows
        // are spelt out; together they use each kind from 1 to 11 once. Moving a row means
        // changing this mapping.
        EXPECT_EQ(blacksmith_options[i].kind, i == 0 ? 9 : i == 6 ? 10 : i == 7 ? 7 : i == 8 ? 1 : i == 9 ? 8 : i == 10 ? 11 : i + 1)
            << blacksmith_options[i].keyword;
        EXPECT_TRUE(blacksmith_options[i].handler) << blacksmith_options[i].keyword;
    }
}

// One object and one kind of service. prepare gets the fixture as well as the object, since some
// rows have to change the prototype or the area.
struct ApplicableCase {
    const char* name;
    int kind;
    std::function<void(BlacksmithTest&, OBJ_DATA*)> prepare;
    bool expected;
};

std::ostream& operator<<(std::ostream& out, const ApplicableCase& c)
{
    return out << c.name;
}

// Adds nothing to the fixture; it only gives this table a suite name of its own.
class BlacksmithApplicable : public BlacksmithTest {};

TEST_F(BlacksmithApplicable, EachKindByTheObject)
{
    const auto nothing = [](BlacksmithTest&, OBJ_DATA*) {};
    // Makes a prepare step that sets the given bits. The inner lambda copies them, because it runs
    // after this call has returned.
    const auto flags = [](int64_t bits) { return [bits](BlacksmithTest&, OBJ_DATA* o) { o->extra_flags |= bits; }; };
    const ApplicableCase cases[] = {
        {"sharp_blade", 1, nothing, true},
        {"sharp_already_sharp", 1, [](BlacksmithTest&, OBJ_DATA* o) { o->value[4] |= WEAPON_SHARP; }, false},
        {"sharp_mace", 1, [](BlacksmithTest&, OBJ_DATA* o) { o->value[0] = 4; }, false},
        {"sharp_staff", 1, [](BlacksmithTest&, OBJ_DATA* o) { o->value[0] = 10; }, false},
        {"sharp_armour", 1, [](BlacksmithTest&, OBJ_DATA* o) { o->item_type = ITEM_ARMOR; }, false},
        {"sharp_tail", 1, [](BlacksmithTest&, OBJ_DATA* o) { o->item_type = ITEM_TAIL_WEAPON; }, true},
        {"togganti_good_antigood", 2, flags(ITEM_ANTIGOOD), true},
        {"togganti_good_antievil", 2, flags(ITEM_ANTIEVIL), false},
        {"remoanti_any_anti", 3, flags(ITEM_ANTINEUTRAL), true},
        {"remoanti_none", 3, nothing, false},
        {"nodrop_free", 4, nothing, true},
        {"nodrop_set", 4, flags(ITEM_NODROP), false},
        {"noremove_set", 5, flags(ITEM_NOREMOVE), false},
        {"nouncurse_set", 6, flags(ITEM_NOUNCURSE), false},
        {"burnproof_free", 7, nothing, true},
        {"burnproof_without_affect", 7, flags(ITEM_BURNPROOF), false},
        {"burnproof_timed_affect", 7,
         [](BlacksmithTest&, OBJ_DATA* o) {
             o->extra_flags |= ITEM_BURNPROOF;
             // A duration of 2400 runs out some day, so a lasting protection is still worth
             // offering.
             o->affected.add_group(3, gsn_fireproof, 0, 2400, 20, {{APPLY_OBJECT_BITS, ITEM_BURNPROOF}});
         },
         true},
        {"burnproof_lasting_affect", 7,
         [](BlacksmithTest&, OBJ_DATA* o) {
             o->extra_flags |= ITEM_BURNPROOF;
             // The same affect with a duration of -1 never runs out, so there is nothing left to
             // sell.
             o->affected.add_group(3, gsn_fireproof, 0, -1, 20, {{APPLY_OBJECT_BITS, ITEM_BURNPROOF}});
         },
         false},
        {"rust_weapon", 8, nothing, false},
        {"rust_armour", 8, [](BlacksmithTest&, OBJ_DATA* o) { o->item_type = ITEM_ARMOR; }, true},
        {"vamp_plain_prototype", 9, nothing, false},
        {"vamp_vampiric_prototype", 9, [](BlacksmithTest& t, OBJ_DATA*) { t.sword_proto->value[4] |= WEAPON_VAMPIRIC; },
         true},
        {"uncurse_smiths_curse", 10, flags(ITEM_NOUNCURSE), true},
        {"uncurse_prototype_curse", 10,
         [](BlacksmithTest& t, OBJ_DATA* o) {
             o->extra_flags |= ITEM_NOUNCURSE;
             // With the flag on the prototype too, the curse belongs to the object by nature, and
             // the smith lifts only one that was added later.
             t.sword_proto->extra_flags |= ITEM_NOUNCURSE;
         },
         false},
        {"remnoput_set", 11, flags(ITEM_NOPUT), true},
        {"remnoput_free", 11, nothing, false},
        {"unknown_kind", 12, nothing, false},
        {"limited_never", 4, [](BlacksmithTest& t, OBJ_DATA*) { t.sword_proto->limit = 3; }, false},
        {"notsave_never", 4, flags(ITEM_NOTSAVE), false},
        {"testing_area_never", 4, [](BlacksmithTest& t, OBJ_DATA*) { t.w.city->flags |= AREA_TESTING; }, false},
    };
    // 500 counts as good, so the togganti rows depend on the antigood flag.
    ivan->alignment = 500;
    for (const ApplicableCase& c : cases) {
        // A fresh object for each row, so changes to one object cannot reach the next row.
        OBJ_DATA* obj = w.give_object(sword_proto, ivan);
        c.prepare(*this, obj);
        EXPECT_EQ(blacksmith_applicable(ivan, obj, c.kind), c.expected) << c;
        // The prototype and the area are shared by all rows, so what prepare changed there is
        // undone by hand. A new row that touches another shared field needs its own line here.
        sword_proto->value[4] = 0;
        sword_proto->extra_flags = 0;
        sword_proto->limit = -1;
        w.city->flags &= ~AREA_TESTING;
    }
    // Without an object there is nothing to rule a service out, so even the unknown kind 12
    // passes.
    EXPECT_TRUE(blacksmith_applicable(ivan, nullptr, 12)) << "without an object every row is offered";
}

// One toggle: the alignment, the object's flags before it and the flags expected after it.
struct TogglingCase {
    const char* name;
    int alignment;
    int64_t before;
    int64_t after; // 0: refused, nothing changes
};

std::ostream& operator<<(std::ostream& out, const TogglingCase& c)
{
    return out << c.name;
}

// Good begins at 350 and evil at -350, and both sides of the upper bound are tried. The flag
// against the player's own side gives way to the two others: a good player's antigood becomes
// antievil and antineutral. Without that flag the service is refused.
TEST_F(BlacksmithTest, TogglingFollowsThePresentAlignment)
{
    // Masks the three alignment flags, so that other bits on the sword do not disturb the
    // comparison.
    constexpr int64_t all = ITEM_ANTIGOOD | ITEM_ANTIEVIL | ITEM_ANTINEUTRAL;
    const TogglingCase cases[] = {
        {"good_350", 350, ITEM_ANTIGOOD, ITEM_ANTIEVIL | ITEM_ANTINEUTRAL},
        {"neutral_349", 349, ITEM_ANTINEUTRAL, ITEM_ANTIGOOD | ITEM_ANTIEVIL},
        {"neutral_0", 0, ITEM_ANTINEUTRAL, ITEM_ANTIGOOD | ITEM_ANTIEVIL},
        {"neutral_minus_349", -349, ITEM_ANTINEUTRAL, ITEM_ANTIGOOD | ITEM_ANTIEVIL},
        {"evil_minus_350", -350, ITEM_ANTIEVIL, ITEM_ANTIGOOD | ITEM_ANTINEUTRAL},
        {"good_without_antigood", 350, ITEM_ANTIEVIL, 0},
        {"neutral_without_antineutral", 0, ITEM_ANTIGOOD, 0},
        {"evil_without_antievil", -350, ITEM_ANTIGOOD, 0},
    };
    for (const TogglingCase& c : cases) {
        ivan->alignment = c.alignment;
        sword->extra_flags = c.before;
        // Filled up for each row, as a paid toggle takes 500 and leaves 100.
        ivan->pcdata->quest_points = 600;
        const std::string said = blacksmith("togganti меч");
        if (c.after) {
            EXPECT_EQ(sword->extra_flags & all, c.after) << c;
            EXPECT_EQ(ivan->pcdata->quest_points, 100) << c;
            EXPECT_TRUE(bs_holds(said, "Теперь ты сможешь носить")) << c << "\n" << said;
        } else {
            EXPECT_EQ(sword->extra_flags & all, c.before) << c;
            EXPECT_EQ(ivan->pcdata->quest_points, 600) << c;
            EXPECT_TRUE(bs_holds(said, "уже может использовать")) << c << "\n" << said;
            // The refusal comes after the sword was handed over, so the smith has to give it back.
            EXPECT_TRUE(bs_holds(said, "возвращает тебе")) << c << "\n" << said;
        }
    }
}

TEST_F(BlacksmithTest, SharpeningPaysRaisesTheLevelAndLogsByArgument)
{
    // Has to exist before the command runs, or the log line would be missed.
    LogCapture log;
    const std::string said = blacksmith("sharp меч");
    EXPECT_TRUE(bs_holds(said, "Теперь твоё оружие будет острым, как бритва.")) << said;
    EXPECT_TRUE(sword->value[4] & WEAPON_SHARP);
    EXPECT_EQ(sword->level, 42);
    EXPECT_EQ(ivan->pcdata->quest_points, 100);
    // A service at full price leaves no discount mark on the object.
    EXPECT_FALSE(sword->extra_flags & (ITEM_PK | ITEM_RED_PK));
    EXPECT_TRUE(bs_holds(log.text(), "QP_spent: Ivan blacksmith sharp меч (200 QP)")) << log.text();
}

// One discounted sharpening: the status, the marks on the sword before it, and the points and
// marks expected after it.
struct DiscountCase {
    const char* name;
    int status;
    int64_t before;
    int quest_points_left;
    int64_t marks;
};

std::ostream& operator<<(std::ostream& out, const DiscountCase& c)
{
    return out << c.name;
}

// The full price is 200: half leaves 200 of 300 points, a fifth costs 40 and leaves 260. The
// object keeps the mark of the discount used, and the red mark replaces the plain one, so the two
// never stand together here.
TEST_F(BlacksmithTest, TheDiscountMarksTheObjectForItsStanding)
{
    const DiscountCase cases[] = {
        {"pk_half", 2, 0, 200, ITEM_PK},
        {"red_pk_fifth", 3, 0, 260, ITEM_RED_PK},
        {"red_pk_takes_pk_away", 3, ITEM_PK, 260, ITEM_RED_PK},
    };
    for (const DiscountCase& c : cases) {
        // The row before has sharpened the sword and raised its level. Without this reset the next
        // sharpening would be refused, or priced from level 42.
        sword->value[4] = 0;
        sword->level = 40;
        sword->extra_flags = c.before;
        ivan->pcdata->pk_status = c.status;
        ivan->pcdata->quest_points = 300;
        blacksmith("discount sharp меч");
        EXPECT_EQ(ivan->pcdata->quest_points, c.quest_points_left) << c;
        EXPECT_EQ(sword->extra_flags & (ITEM_PK | ITEM_RED_PK), c.marks) << c;
    }
}

struct LevelCase {
    int before;
    int after;
};

// Sharpening adds 2 levels but does not lift the object past 101: 100 becomes 101, not 102. A
// level already above that, such as 105, is not pulled down.
TEST_F(BlacksmithTest, TheLevelStopsAt101AndAHigherOneStays)
{
    for (LevelCase c : {LevelCase{100, 101}, LevelCase{101, 101}, LevelCase{105, 105}, LevelCase{1, 3}}) {
        sword->value[4] = 0;
        sword->level = c.before;
        // Enough for the dearest row, level 105 at 525 points.
        ivan->pcdata->quest_points = 1000;
        blacksmith("sharp меч");
        EXPECT_EQ(sword->level, c.after) << c.before;
    }
}

// One refused command: what to type, how to change the scene first, and a part of the reply.
struct RefusalCase {
    const char* name;
    const char* argument;
    std::function<void(BlacksmithTest&)> prepare;
    const char* told;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c)
{
    return out << c.name;
}

TEST_F(BlacksmithTest, RefusalsInTheirOrderChangeNothing)
{
    const auto none = [](BlacksmithTest&) {};
    // Some rows break two conditions at once to show which is checked first: "polish шлем" has
    // neither a known option nor a carried object, and the reply is about the option.
    const RefusalCase cases[] = {
        {"no_option_word", "", none, "Кто-то шепчет 'Посмотри на трон'."},
        {"option_case_sensitive", "SHARP меч", none, "Я не умею это делать."},
        {"unknown_row_before_object", "polish шлем", none, "Я не умею это делать."},
        {"no_object", "sharp шлем", none, "У тебя нет этой вещи."},
        {"limited", "sharp меч", [](BlacksmithTest& t) { t.sword_proto->limit = 2; },
         "Я ничего не смогу сделать с этой вещью."},
        {"notsave", "sharp меч", [](BlacksmithTest& t) { t.sword->extra_flags |= ITEM_NOTSAVE; },
         "Я ничего не смогу сделать с этой вещью."},
        {"testing_area", "sharp меч", [](BlacksmithTest& t) { t.w.city->flags |= AREA_TESTING; },
         "Я ничего не смогу сделать с этой вещью."},
        {"heavy_heap", "sharp меч",
         [](BlacksmithTest& t) {
             t.sword->extra_flags |= ITEM_HEAP;
             // A heap heavier than its prototype holds more than one thing, and the smith works on
             // a single one.
             t.sword->weight = t.sword_proto->weight + 10;
         },
         "Для начала отдели одну вещь."},
        {"too_few_quest_points", "sharp меч", [](BlacksmithTest& t) { t.ivan->pcdata->quest_points = 199; },
         "У тебя слишком мало квестовых очков для этого."},
        {"discount_at_status_1", "discount sharp меч", [](BlacksmithTest& t) { t.ivan->pcdata->pk_status = 1; },
         "Тебе скидка не положена."},
        {"red_pk_object_under_half", "discount list меч",
         [](BlacksmithTest& t) {
             t.ivan->pcdata->pk_status = 2;
             // A sword already marked for the fifth is refused to a player who pays half.
             t.sword->extra_flags |= ITEM_RED_PK;
         },
         "Предмет уже получил скидку для жёсткого уровня (-PK-)."},
        {"handler_refuses_blunt", "sharp меч", [](BlacksmithTest& t) { t.sword->value[0] = 6; },
         "У меча отсутствует лезвие, нечего затачивать."},
        {"vamp_never_vampiric", "vamp меч", none, "меч раньше не обладал эффектом вампиризма."},
        {"rust_undamaged", "rust меч", none, "Этот предмет не повреждён магией."},
        {"remnoput_free", "remnoput меч", none, "Но на мече нет ограничения по засовыванию!"},
    };
    for (const RefusalCase& c : cases) {
        // Each row starts from the same sword, prototype, area and player, whatever the row before
        // changed.
        sword->extra_flags = 0;
        sword->value[0] = 1;
        sword->value[4] = 0;
        sword->level = 40;
        sword->weight = sword_proto->weight;
        sword_proto->limit = -1;
        w.city->flags &= ~AREA_TESTING;
        ivan->pcdata->quest_points = 300;
        ivan->pcdata->pk_status = 0;
        c.prepare(*this);
        // Taken after prepare, because some rows change the flags or the points themselves; only
        // what the command does is to be compared.
        const int64_t flags_before = sword->extra_flags;
        const int points_before = ivan->pcdata->quest_points;
        const std::string said = blacksmith(c.argument);
        EXPECT_TRUE(bs_holds(said, c.told)) << c << "\n" << said;
        EXPECT_EQ(ivan->pcdata->quest_points, points_before) << c;
        EXPECT_EQ(sword->extra_flags, flags_before) << c;
        EXPECT_EQ(sword->level, 40) << c;
        // Also holds for the refusals that come once the smith has the sword in hand: it must end
        // up with Ivan again.
        EXPECT_EQ(sword->carried_by, ivan) << c;
    }
    sword_proto->limit = -1;
    w.city->flags &= ~AREA_TESTING;
}

TEST_F(BlacksmithTest, ElsewhereNobodyServesButTheDiscountIsRefusedFirst)
{
    // The smith moves to another room and Ivan stays, so the square has nobody to serve him.
    smith->remove_from_room(false);
    smith->put_in_room(w.market, false);
    EXPECT_TRUE(bs_holds(blacksmith("list"), "Ты не можешь сделать это тут."));
    // The right to a discount is checked before the search for a smith, so this reply does not
    // tell that he is away.
    EXPECT_TRUE(bs_holds(blacksmith("discount list"), "Тебе скидка не положена."));
}

TEST_F(BlacksmithTest, TheListShowsWhatTheObjectMayGet)
{
    const std::string all = blacksmith("list");
    int rows = 0;
    // Counts the rows by their price column, so no other line of the list may contain " qp".
    for (size_t at = all.find(" qp"); at != std::string::npos; at = all.find(" qp", at + 1))
        ++rows;
    EXPECT_EQ(rows, 11) << all;
    EXPECT_TRUE(bs_holds(all, "уровень предмета * 5 qp, уровень +2")) << all;
    EXPECT_TRUE(bs_holds(all, "Hабери 'blacksmith <команда> <объект>'")) << all;

    ivan->pcdata->pk_status = 2;
    // Half of five points a level is 2,5, which the list prints with a comma; a fifth is a plain
    // 1.
    EXPECT_TRUE(bs_holds(blacksmith("discount list"), "уровень предмета * 2,5 qp"));
    ivan->pcdata->pk_status = 3;
    const std::string red = blacksmith("discount list");
    EXPECT_TRUE(bs_holds(red, "уровень предмета * 1 qp"));
    EXPECT_TRUE(bs_holds(red, "  300 qp")) << "nouncurse's 1500 at a fifth\n" << red;
    // With an object named the list shows the real sum, 40 * 1, in place of the formula.
    EXPECT_TRUE(bs_holds(blacksmith("discount list меч"), "   40 qp, уровень +2"));

    // A limited object gets no service at all, yet the lines above and below the rows are still
    // printed.
    sword_proto->limit = 5;
    const std::string limited = blacksmith("list меч");
    sword_proto->limit = -1;
    EXPECT_EQ(limited.find(" qp"), std::string::npos) << limited;
    EXPECT_TRUE(bs_holds(limited, "Я могу сделать для тебя следующее:")) << limited;
    EXPECT_TRUE(bs_holds(limited, "скидка в 5 раз")) << limited;
}

TEST_F(BlacksmithTest, RustRestoresThePrototypeAndItsLastingInvisibility)
{
    OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3065, ITEM_ARMOR, "шлем helmet", "шлем||а|у||ом|е");
    // The helmet is meant to be invisible and to glow; the object below has lost both and gained
    // two other flags, a lower cost and a lasting affect.
    proto->extra_flags = ITEM_INVIS | ITEM_GLOW;
    proto->cost = 500;
    OBJ_DATA* helmet = w.give_object(proto, ivan);
    helmet->extra_flags = ITEM_MAGIC | ITEM_DARK;
    helmet->cost = 40;
    // The second part, the loss of hitroll, is what makes this count as damage; the next test has
    // the armour bonus alone.
    helmet->affected.add_group(3, gsn_enchant_armor, 0, -1, 20, {{APPLY_AC, 10}, {APPLY_HITROLL, -1}});
    // Exactly the price, which shows that a player may spend his last points.
    ivan->pcdata->quest_points = 100;
    const std::string said = blacksmith("rust шлем");
    EXPECT_TRUE(bs_holds(said, "теперь такой, как прежде")) << said;
    EXPECT_EQ(ivan->pcdata->quest_points, 0);
    EXPECT_EQ(helmet->cost, 500);
    // find() gives -1 when the affect is gone.
    EXPECT_EQ(helmet->affected.find(gsn_enchant_armor), -1);
    EXPECT_TRUE(helmet->extra_flags & ITEM_GLOW);
    EXPECT_FALSE(helmet->extra_flags & (ITEM_MAGIC | ITEM_DARK));
    EXPECT_TRUE(helmet->extra_flags & ITEM_INVIS);
    const int invisible = helmet->affected.find(gsn_invisibility);
    // Fatal on purpose: the next line uses the result as an index.
    ASSERT_GE(invisible, 0);
    // Restoring the flag alone is not enough: the invisibility also comes back as an affect, with
    // a negative duration so that it does not run out.
    EXPECT_LT(helmet->affected[unsigned(invisible)].duration, 0) << "invisible for good";
}

TEST_F(BlacksmithTest, AnEnchantmentWithNothingAfterItIsNoDamage)
{
    sword->affected.add_group(3, gsn_enchant_armor, 0, -1, 20, {{APPLY_AC, 10}});
    // Rust is offered for armour only, so the sword is turned into armour to leave the affects as
    // the reason for the refusal.
    sword->item_type = ITEM_ARMOR;
    EXPECT_TRUE(bs_holds(blacksmith("rust меч"), "Этот предмет не повреждён магией."));
    EXPECT_EQ(ivan->pcdata->quest_points, 300);
}

TEST_F(BlacksmithTest, RemnoputBindsTheObjectToNobody)
{
    sword->extra_flags |= ITEM_NOPUT;
    sword->owner_id = 77;
    blacksmith("remnoput меч");
    EXPECT_FALSE(sword->extra_flags & ITEM_NOPUT);
    // An owner of 1 means nobody in particular here; the former 77 must not survive the service.
    EXPECT_EQ(sword->owner_id, 1u);
    EXPECT_EQ(ivan->pcdata->quest_points, 150);
}

TEST_F(BlacksmithTest, VampNeedsNoQuestPoints)
{
    sword_proto->value[4] |= WEAPON_VAMPIRIC;
    // The service is free, so having no points must not stop it.
    ivan->pcdata->quest_points = 0;
    const std::string said = blacksmith("vamp меч");
    EXPECT_TRUE(bs_holds(said, "вытягивать жизнь в бою")) << said;
    EXPECT_TRUE(sword->value[4] & WEAPON_VAMPIRIC);
    EXPECT_EQ(ivan->pcdata->quest_points, 0);
    // Once the sword has the flag, a second request is refused.
    EXPECT_TRUE(bs_holds(blacksmith("vamp меч"), "уже имеет постоянный эффект вампиризма"));
}

TEST_F(BlacksmithTest, BurnproofReplacesATimedProtectionWithALastingOne)
{
    // Protection that will run out; the flag below goes with it, as on an object protected by the
    // spell.
    sword->affected.add_group(3, gsn_fireproof, 0, 2400, 20, {{APPLY_OBJECT_BITS, ITEM_BURNPROOF}});
    sword->extra_flags |= ITEM_BURNPROOF;
    blacksmith("burnproof меч");
    const int i = sword->affected.find(gsn_fireproof);
    ASSERT_GE(i, 0);
    // The affect found is now the lasting one, with a negative duration.
    EXPECT_LT(sword->affected[unsigned(i)].duration, 0);
    EXPECT_EQ(ivan->pcdata->quest_points, 50);
    // Filled up to the full price, so the second refusal can only come from the protection and not
    // from a lack of points.
    ivan->pcdata->quest_points = 250;
    EXPECT_TRUE(bs_holds(blacksmith("burnproof меч"), "уже защищён от магии!"));
    EXPECT_EQ(ivan->pcdata->quest_points, 250);
}

// The identifier on the square; Ivan of level 10 pays 20 gold.
class BlacksmithIdentify : public BlacksmithTest {
public:
    // The base constructor has already built the world and put the smith on the square, so the
    // identifier joins him there.
    BlacksmithIdentify()
    {
        sage_proto = w.add_mob_proto(w.city, 3066, "оценщик appraiser", "оценщи|к|ка|ку|ка|ком|ке");
        sage_proto->specials.add("spec_identify");
        sage = w.add_mobile(sage_proto, w.square);
    }

    // The counterpart of blacksmith() for the identifier, with the same writable copy of the
    // argument.
    std::string identify(const char* argument)
    {
        std::string line = argument;
        do_identify(ivan, line.data());
        return cap.take(ivan);
    }

    MOB_INDEX_DATA* sage_proto = nullptr;
    CHAR_DATA* sage = nullptr;
};

TEST_F(BlacksmithIdentify, RefusalsInTheirOrder)
{
    // One coin short of the price. Money is checked before the argument, so even an empty command
    // is told the price.
    ivan->gold = 19;
    EXPECT_TRUE(bs_holds(identify(""), "У тебя слишком мало денег, это стоит 20 золотых монет."))
        << "the price is told even without an object";
    ivan->gold = 200;
    EXPECT_TRUE(bs_holds(identify(""), "Что пpоидентифициpовать (identify)?"));
    EXPECT_TRUE(bs_holds(identify("шлем"), "У тебя нет этой вещи."));
    EXPECT_EQ(ivan->gold, 200);

    // The sword is named and could be paid for, so the invisibility is the only thing left to
    // refuse.
    ivan->affected_by |= AFF_INVISIBLE;
    EXPECT_TRUE(bs_holds(identify("меч"), "С невидимками не работаю."));
    ivan->affected_by &= ~AFF_INVISIBLE;

    // Only the identifier leaves. The smith is still on the square, which shows that he does not
    // stand in for the other.
    sage->remove_from_room(false);
    sage->put_in_room(w.market, false);
    const std::string away = identify("меч");
    EXPECT_TRUE(bs_holds(away, "Ты не можешь сделать это тут.\r\nЗдесь тебе никто с этим не поможет.")) << away;
    // None of the refusals cost anything.
    EXPECT_EQ(ivan->gold, 200);
}

TEST_F(BlacksmithIdentify, TheReportIsPaidByTheLevel)
{
    const std::string said = identify("меч");
    EXPECT_TRUE(bs_holds(said, "Ты даёшь меч оценщику, он задумывается и произносит:")) << said;
    EXPECT_TRUE(bs_holds(said, "возвращает тебе меч и берёт с тебя 20 золотых монет.")) << said;
    // 20 of the 200 gold, the price for Ivan's level of 10.
    EXPECT_EQ(ivan->gold, 180);
    // Only the length is checked, so the wording of the report itself may change without breaking
    // this test.
    EXPECT_GT(said.size(), 200u) << "the identify report";
}

} // namespace
