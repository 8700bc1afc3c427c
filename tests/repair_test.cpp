// The repair command and the shopkeeper search: mending by oneself, the
// repairman's search, price and payment, the bow's arrows, and the hours
// and refusals of find_keeper.
#include "handlers.h"
#include "mem.h"
#include "random.h"
#include "shops.h"
#include "skills.h"
#include "stats.h"
#include "weather.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Every percent roll gives the value while one lives.
class RepairRolls {
public:
    // The override in force before is remembered and put back by the destructor, so scopes may be
    // nested and a test that ends early leaves no fixed roll behind.
    explicit RepairRolls(int roll) : saved_(random_override()) { random_set_override(roll); }
    ~RepairRolls() { random_set_override(saved_); }
    // Copying is ruled out because the copy's destructor would put the old roll back while the
    // first scope was still in use.
    RepairRolls(const RepairRolls&) = delete;
    RepairRolls& operator=(const RepairRolls&) = delete;

private:
    int saved_;
};

bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A smith on the square, and Ivan with a worn jacket (level 20, cost 1000,
// condition 50: 7 gold to mend) and 20 gold; noon, every shop open.
class RepairTest : public ::testing::Test {
public:
    // The hour belongs to the global weather, not to the test's world, so it is remembered here
    // and restored in the destructor.
    RepairTest() : saved_hour_(weather_info.hour)
    {
        weather_info.hour = 12;
        ivan = w.ivan;
        // The second name is a stem followed by its case endings, separated by bars. The messages
        // need them: the smith takes "куртку" but says that "куртка" is in fine condition.
        smith_proto = w.add_mob_proto(w.city, 3060, "кузнец smith", "кузнец||а|у|а|ом|е");
        // This special is what makes the mobile a repairman; without it the search finds nobody to
        // mend things.
        smith_proto->specials.add("spec_repairman");
        smith = w.add_mobile(smith_proto, w.square);
        jacket_proto = w.add_obj_proto(w.city, 3061, ITEM_ARMOR, "куртка jacket", "куртк|а|и|е|у|ой|е");
        jacket_proto->gender = SEX_FEMALE;
        jacket = w.give_object(jacket_proto, ivan);
        jacket->level = 20;
        jacket->cost = 1000;
        jacket->condition = 50;
        ivan->gold = 20;
        ivan->silver = 0;
        cap.attach(ivan);
        // Maria stands by as a witness, so that the lines meant for the room can be checked apart
        // from those meant for Ivan.
        cap.attach(w.maria);
    }
    ~RepairTest() override
    {
        weather_info.hour = saved_hour_;
        // Some cases set the smith fighting Maria without a real fight. The pointer is cleared
        // here, before the world takes its characters apart.
        if (smith->valid)
            smith->fighting = nullptr;
    }

    std::string repair(const char* argument)
    {
        // The command needs a writable buffer, so the argument is copied first. What is returned
        // is Ivan's output alone; Maria's waits until it is taken.
        std::string line = argument;
        do_repair(ivan, line.data());
        return cap.take(ivan);
    }

    // Ivan is a knight of level 40, who knows the repair skill at the
    // percentage.
    void know_repair(int percent)
    {
        ivan->level = 40;
        ivan->act |= ACT_KNIGHT;
        ivan->pcdata->learned[gsn_repair] = percent;
        // Makes sure that level, class and learned number together give exactly the asked
        // percentage, since the roll cases depend on it to the point. A failed ASSERT leaves just
        // this helper, not the calling test.
        ASSERT_EQ(get_skill(ivan, gsn_repair), percent);
    }

    OBJ_DATA* short_bow()
    {
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, 3062, ITEM_WEAPON, "лук bow", "лук||а|у||ом|е");
        // The prototype's value[1] is the full number of arrows, 20, and the bow's own value[1] is
        // what is left, 5. Refilling copies the first over the second, so the two have to differ
        // here.
        proto->value[0] = 9;
        proto->value[1] = 20;
        OBJ_DATA* bow = w.give_object(proto, ivan);
        bow->value[1] = 5;
        // The flag is there to be lost: the smith's service takes it off the bow.
        bow->value[4] = WEAPON_VORPAL;
        bow->level = 10;
        return bow;
    }

    // The world is declared before the capture and so outlives it. The pointers below are borrowed
    // from the world and are not freed here.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    MOB_INDEX_DATA* smith_proto = nullptr;
    CHAR_DATA* smith = nullptr;
    OBJ_INDEX_DATA* jacket_proto = nullptr;
    OBJ_DATA* jacket = nullptr;

private:
    int saved_hour_;
};

// Asks for the price without paying, with a shopkeeper in the same room, because a closed shop
// there doubles what the smith wants.
TEST_F(RepairTest, ThePriceInGold)
{
    const struct {
        const char* name;
        int level;
        int cost;
        int condition;
        bool keeper_closed;
        const char* price;
    } cases[] = {
        {"((100 - 50) x 1000 / 100 + 20 x 10) / 100", 20, 1000, 50, false, "7 золотых монет"},
        {"double while the shop is closed", 20, 1000, 50, true, "14 золотых монет"},
        {"at least one", 1, 10, 90, false, "1 золотую монету"},
        {"a costly object passes an int", 20, 2147483647, 1, false, "21260090 золотых монет"},
    };
    CHAR_DATA* keeper = w.add_mobile(w.shopkeeper_proto, w.square);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jacket->level = c.level;
        jacket->cost = c.cost;
        jacket->condition = c.condition;
        // The shop is open from 10 to 20, so 22 falls outside its hours and 12 inside.
        weather_info.hour = c.keeper_closed ? 22 : 12;
        const std::string said = repair("value куртка");
        EXPECT_TRUE(holds(said, "Кузнец произносит 'Я могу отремонтировать куртку, но это будет стоить " +
                                    std::string(c.price) + ".'"))
            << said;
        EXPECT_EQ(holds(said, "Торговец произносит 'В нерабочее время - двойная цена!'"), c.keeper_closed) << said;
        EXPECT_EQ(jacket->condition, c.condition) << "asking costs nothing";
    }
    EXPECT_TRUE(keeper->valid);
}

TEST_F(RepairTest, PayingTheSmith)
{
    // A gold coin is 100 silver, so 6 gold and 99 silver make 699 against a price of 700. The
    // refusal names the one coin missing and leaves purse and jacket alone.
    ivan->gold = 6;
    ivan->silver = 99;
    EXPECT_TRUE(holds(repair("куртка"), "У тебя не хватает 1 серебряной монеты чтобы оплатить мои услуги."));
    EXPECT_EQ(jacket->condition, 50);
    EXPECT_EQ(ivan->gold, 6);
    EXPECT_EQ(ivan->silver, 99);

    // One more silver makes exactly 700, so the payment has to draw on both kinds of coin.
    ivan->silver = 100;
    // Empties what Maria has heard up to now, so that the exact comparison below sees just the
    // repair.
    cap.take(w.maria);
    const int smith_gold = smith->gold;
    EXPECT_EQ(repair("куртка"), "Кузнец берёт куртку, ремонтирует и возвращает тебе.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Кузнец берёт куртку у Ивана, ремонтирует и возвращает Ивану.\r\n");
    EXPECT_EQ(jacket->condition, 100);
    // The purse is compared as a sum in silver, whatever coins the change is given in. The smith's
    // side is counted in gold and grows by 7.
    EXPECT_EQ(ivan->gold * 100 + ivan->silver, 0);
    EXPECT_EQ(smith->gold, smith_gold + 7);
    EXPECT_GE(ivan->wait, 12);

    // Ivan has no money left by now, so these answers come before any question of payment. The
    // word value with nothing after it counts as no object named.
    EXPECT_TRUE(holds(repair("куртка"), "Но ведь куртка в отличном состоянии!"));
    EXPECT_TRUE(holds(repair(""), "Что ты хочешь отремонтировать?"));
    EXPECT_TRUE(holds(repair("value"), "Что ты хочешь отремонтировать?"));
    EXPECT_TRUE(holds(repair("шлем"), "У тебя нет ничего такого."));
}

TEST_F(RepairTest, TheSmithRefillsABowsArrows)
{
    OBJ_DATA* bow = short_bow();
    // One payment covers both services, and each has its own line for Ivan and for the room.
    EXPECT_EQ(repair("лук"), "Кузнец берёт лук, ремонтирует и возвращает тебе.\r\n"
                             "Кузнец пополняет твой запас стрел к луку.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Кузнец берёт лук у Ивана, ремонтирует и возвращает Ивану.\r\n"
                                 "Кузнец продаёт Ивану стрелы к луку.\r\n");
    EXPECT_EQ(bow->value[1], 20);
    EXPECT_EQ(bow->value[4] & WEAPON_VORPAL, 0);
    // The bow isn't damaged, so the repair part of the price is 0 and its level gives 10 x 10 /
    // 100 = 1 gold.
    EXPECT_EQ(ivan->gold, 19) << "a perfect bow costs its level's part, at least 1";
}

struct RepairmanCase {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing and get the
    // fixture as their argument.
    void (*arrange)(RepairTest&);
    const char* argument;
    const char* said; // a part of what Ivan reads
};

// gtest finds this by the argument's type and prints the name in failures instead of the raw
// bytes, so it has to stay in the same namespace as the struct.
void PrintTo(const RepairmanCase& c, std::ostream* os) { *os << c.name; }

// Each row upsets one condition of the search. The smith who doesn't see Ivan gives two lines, and
// two rows with the same setup check one each. A busy smith ends the matter when he is alone, but
// with a second one in the room the search goes on and the repair is done. A trust of 102 lets an
// unseen Ivan be served.
const RepairmanCase repairman_cases[] = {
    {"nobody_here", [](RepairTest& t) { t.smith->put_in_room(t.w.market, false); }, "куртка",
     "Здесь это некому ремонтировать.\r\n"},
    {"a_smith_Ivan_does_not_see", [](RepairTest& t) { t.smith->affected_by |= AFF_INVISIBLE; }, "куртка",
     "Здесь это некому ремонтировать.\r\n"},
    {"a_smith_who_does_not_see_Ivan", [](RepairTest& t) { t.ivan->affected_by |= AFF_INVISIBLE; }, "куртка",
     "Кузнец произносит 'Я не хочу вести дела с теми, кого я не вижу.'"},
    {"then_nobody_agrees", [](RepairTest& t) { t.ivan->affected_by |= AFF_INVISIBLE; }, "куртка",
     "Никто не согласился заняться ремонтом.\r\n"},
    {"an_immortal_is_served_unseen", [](RepairTest& t) { t.ivan->affected_by |= AFF_INVISIBLE, t.ivan->trust = 102; },
     "куртка", "Кузнец берёт куртку"},
    {"a_smith_who_remembers", [](RepairTest& t) { set_text(t.smith->remember, "Ivan"); }, "куртка",
     "Кузнец не желает вести с тобой дела.\r\n"},
    {"a_fighting_smith", [](RepairTest& t) { t.smith->fighting = t.w.maria; }, "куртка",
     "Подожди, кузнец сейчас занят.\r\n"},
    {"the_next_smith_serves",
     [](RepairTest& t) { t.smith->fighting = t.w.maria, t.w.add_mobile(t.smith_proto, t.w.square); }, "куртка",
     "Кузнец берёт куртку"},
    {"not_his_trade", [](RepairTest& t) { t.w.give_object(t.w.torch_proto, t.ivan)->condition = 50; }, "факел",
     "Кузнец произносит 'Это можно отремонтировать, но не у меня.'"},
};

// The setup of RepairTest is joined with a parameter. The fixture's members are public because the
// table's lambdas, which stand outside the class, reach into them.
class RepairmanTest : public RepairTest, public ::testing::WithParamInterface<RepairmanCase> {};

TEST_P(RepairmanTest, SearchesTheRoom)
{
    const RepairmanCase& c = GetParam();
    // The change is made on a fresh fixture for each row, so nothing has to be undone before the
    // next.
    c.arrange(*this);
    const std::string said = repair(c.argument);
    EXPECT_TRUE(holds(said, c.said)) << said;
}

INSTANTIATE_TEST_SUITE_P(Repair, RepairmanTest, ::testing::ValuesIn(repairman_cases),
                         [](const ::testing::TestParamInfo<RepairmanCase>& info) {
                             // The row's name becomes part of the test's name, where gtest accepts
                             // just letters, digits and underscores; names in this table can't
                             // have spaces.
                             return std::string(info.param.name);
                         });

// Mending by oneself, then on to a smith when it fails or may not be tried.
struct OwnRepairCase {
    const char* name;
    int item_type;
    int condition;
    int roll;
    // Has to be the very beginning of the output, because a smith's lines may follow it.
    const char* said;     // Ivan's own lines
    bool smith_asked;     // then the smith's search
    int condition_after;
    int wait_at_least;
};

void PrintTo(const OwnRepairCase& c, std::ostream* os) { *os << c.name; }

// The skill is 80 throughout: a roll of 80 succeeds and 81 fails. Condition 61 is the lowest that
// Ivan may mend, and at 60 even a roll of 1 doesn't help. The waits fit twice the missing
// condition with 12 as the least: 39 missing gives 78, 30 gives 60, and 5 gives 12 instead of 10.
// The clothing goes on to the smith too, but comes back unmended at 70.
const OwnRepairCase own_cases[] = {
    {"condition_61", ITEM_ARMOR, 61, 80, "Предмет отремонтирован.\r\n", false, 100, 78},
    {"condition_95", ITEM_ARMOR, 95, 80, "Предмет отремонтирован.\r\n", false, 100, 12},
    {"a_weapon", ITEM_WEAPON, 70, 80, "Предмет отремонтирован.\r\n", false, 100, 60},
    {"failed", ITEM_ARMOR, 70, 81, "Не получилось.\r\n", true, 100, 60},
    {"condition_60", ITEM_ARMOR, 60, 1,
     "Этот предмет повреждён слишком сильно, придётся обратиться к кузнецу.\r\n", true, 100, 12},
    {"not_weapon_nor_armour", ITEM_CLOTHING, 70, 1,
     "Ты умеешь ремонтировать только оружие и броню, придётся искать ремонтника. \r\n", true, 70, 0},
    {"undamaged", ITEM_ARMOR, 100, 1, "Этот предмет не повреждён.\r\n", false, 100, 0},
};

class OwnRepairTest : public RepairTest, public ::testing::WithParamInterface<OwnRepairCase> {};

TEST_P(OwnRepairTest, ByTheSkill)
{
    const OwnRepairCase& c = GetParam();
    know_repair(80);
    jacket->item_type = c.item_type;
    jacket->condition = c.condition;
    // The fixed roll has to be alive during the command, so it is set up before the call and lasts
    // to the end of the test.
    RepairRolls rolls(c.roll);
    const std::string said = repair("куртка");
    // Searching backwards from position 0 can match nowhere but at the start, so this asks whether
    // the output begins with the text.
    EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
    // The capital letter matters: Ivan's own line about a badly damaged item also mentions a
    // smith, in small letters, and must not be taken for the smith speaking.
    EXPECT_EQ(holds(said, "Кузнец"), c.smith_asked) << said;
    EXPECT_EQ(jacket->condition, c.condition_after);
    EXPECT_GE(ivan->wait, c.wait_at_least);
}

INSTANTIATE_TEST_SUITE_P(Repair, OwnRepairTest, ::testing::ValuesIn(own_cases),
                         [](const ::testing::TestParamInfo<OwnRepairCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RepairTest, OwnRepairOfABowAndWithoutAnObject)
{
    know_repair(80);
    // A player with the skill is answered by his own branch of the command, with other words than
    // the ones an unskilled player gets from the smith's side.
    EXPECT_EQ(repair(""), "Отремонтировать что?\r\n");
    EXPECT_EQ(repair("шлем"), "Ты не несёшь этого.\r\n");

    OBJ_DATA* bow = short_bow();
    const std::string full = repair("лук");
    // An undamaged bow that lacks arrows can't be helped by the skill, so the command passes it on
    // to the smith, who fills it up.
    EXPECT_EQ(full.rfind("Ты не сможешь сам пополнить стрелы, придётся обратиться к кузнецу.\r\n", 0), 0u) << full;
    EXPECT_TRUE(holds(full, "Кузнец пополняет твой запас стрел к луку.")) << full;

    // The smith's refill is undone and the smith sent away, so the arrows that come back this time
    // can be owed to Ivan's own mending alone.
    bow->value[1] = 5;
    bow->condition = 70;
    smith->put_in_room(w.market, false);
    RepairRolls rolls(1);
    EXPECT_TRUE(holds(repair("лук"), "Предмет отремонтирован.\r\n"));
    EXPECT_EQ(bow->value[1], 20) << "mending refills the arrows";
    EXPECT_EQ(repair("value лук"), "Здесь это некому ремонтировать.\r\n") << "a price is asked of a smith";
}

// ---------------------------------------------------------------------------
// The shopkeeper

class KeeperTest : public RepairTest {
public:
    // Adds a shopkeeper beside the smith, so the search has to tell a keeper with a shop from a
    // mobile without one.
    KeeperTest()
    {
        keeper = w.add_mobile(w.shopkeeper_proto, w.square);
        shop = w.shopkeeper_proto->shop;
    }
    ~KeeperTest() override
    {
        // The hours are kept with the shop of the prototype, and the tests write to them directly,
        // so the usual 10 and 20 are put back here.
        shop->open_hour = 10;
        shop->close_hour = 20;
    }

    CHAR_DATA* find(const char* argument, int kind, bool& normal)
    {
        // The search moves the pointer along inside this buffer, so the buffer is a member that
        // stays alive. What is left of the argument is copied to rest_ for the test to compare.
        line = argument;
        char* rest = line.data();
        CHAR_DATA* found = find_keeper(ivan, rest, normal, kind);
        rest_ = rest;
        return found;
    }

    CHAR_DATA* keeper = nullptr;
    SHOP_DATA* shop = nullptr;
    std::string line;
    std::string rest_;
};

// Both limits belong to the opening hours: from 10 to 20 the shop is open at 10 and at 20. When
// opening comes after closing, as with 20 and 6, the hours run over midnight, so 2 is open and 12
// is shut.
TEST_F(KeeperTest, OpeningHours)
{
    const struct {
        const char* name;
        int open;
        int close;
        int hour;
        bool open_now;
        bool before_opening;
    } cases[] = {
        {"overnight at noon", 20, 6, 12, false, true}, {"overnight at two", 20, 6, 2, true, false},
        {"overnight at six", 20, 6, 6, true, false},   {"overnight at twenty", 20, 6, 20, true, false},
        {"by day, before", 10, 20, 9, false, true},     {"by day, after", 10, 20, 21, false, false},
        {"by day, at ten", 10, 20, 10, true, false},    {"by day, at twenty", 10, 20, 20, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shop->open_hour = c.open;
        shop->close_hour = c.close;
        weather_info.hour = c.hour;
        // These three kinds still find the keeper after hours; he remarks on the double price and
        // normal comes back false, which tells the caller to charge it.
        for (int kind : {KEEPER_BUY, KEEPER_LIST, KEEPER_REPAIR}) {
            SCOPED_TRACE(kind);
            // Starts as false, so a true value at an open hour has to come from the call.
            bool normal = false;
            EXPECT_EQ(find("", kind, normal), keeper);
            EXPECT_EQ(normal, c.open_now);
            EXPECT_EQ(cap.take(ivan),
                      c.open_now ? "" : "# Торговец произносит 'В нерабочее время - двойная цена!'\r\n");
        }
        bool normal = false;
        // Selling is refused outright when the shop is shut, and the words depend on the side of
        // the day: at 9 the shop has not opened yet, at 21 it has closed.
        EXPECT_EQ(find("", KEEPER_SELL, normal), c.open_now ? keeper : nullptr);
        const char* refusal = c.before_opening ? "# Торговец произносит 'К сожалению, мы ещё не открылись, приходи позже.'\r\n"
                                               : "# Торговец произносит 'К сожалению, мы уже закрыты, приходи завтра.'\r\n";
        EXPECT_EQ(cap.take(ivan), c.open_now ? "" : refusal);
    }
}

// A buyer is told why nobody serves him, while the repair kind gets a null keeper in silence. That
// suits a smith's price, where a shopkeeper matters for the doubling but is not needed.
TEST_F(KeeperTest, Refusals)
{
    const struct {
        const char* name;
        void (*arrange)(KeeperTest&);
        const char* argument;
        const char* said; // to a buyer; a repair hears nothing
    } cases[] = {
        {"nobody keeps a shop", [](KeeperTest& t) { t.keeper->put_in_room(t.w.market, false); }, "",
         "Здесь не с кем торговать.\r\n"},
        {"a named smith sells nothing", [](KeeperTest&) {}, "кузнец", "Кузнец ничего не продаёт и не покупает.\r\n"},
        {"an unseen keeper", [](KeeperTest& t) { t.keeper->affected_by |= AFF_INVISIBLE; }, "",
         "Здесь не с кем торговать.\r\n"},
        {"a keeper who does not see", [](KeeperTest& t) { t.ivan->affected_by |= AFF_INVISIBLE; }, "",
         "# Торговец произносит 'Я не хочу вести торговлю с теми, кого я не вижу.'\r\n"},
        {"a fighting keeper", [](KeeperTest& t) { t.keeper->fighting = t.w.maria; }, "",
         "Подожди, торговец сейчас занят.\r\n"},
        {"a keeper who remembers", [](KeeperTest& t) { set_text(t.keeper->remember, "Ivan"); }, "",
         "Торговец не желает с тобой торговать.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        // The same arrangement is tried for both kinds before it is undone, so the difference in
        // what Ivan hears comes from the kind alone.
        for (int kind : {KEEPER_BUY, KEEPER_REPAIR}) {
            bool normal = true;
            EXPECT_EQ(find(c.argument, kind, normal), nullptr);
            EXPECT_EQ(cap.take(ivan), kind == KEEPER_REPAIR ? "" : c.said);
        }
        // The rows share one fixture, so each thing that an arrangement may have changed is put
        // back here: place, invisibility on both sides, the fight and the keeper's memory. A new
        // row that changes something else has to be undone here as well.
        keeper->put_in_room(w.square, false);
        keeper->affected_by = ivan->affected_by = 0;
        keeper->fighting = nullptr;
        set_text(keeper->remember, "");
    }
}

TEST_F(KeeperTest, NamedOrFirstAndTheTrustedSeeAll)
{
    bool normal = false;
    // The first word is tried as a keeper's name. If it fits, it is taken off and the goods
    // remain; if it names nobody, the first keeper in the room is used and the word is left as the
    // goods.
    EXPECT_EQ(find("торговец свеча", KEEPER_BUY, normal), keeper);
    EXPECT_EQ(rest_, "свеча") << "the keeper's name is taken off";
    EXPECT_EQ(find("свеча", KEEPER_BUY, normal), keeper);
    EXPECT_EQ(rest_, "свеча") << "a word naming nobody stays";

    // Both are made invisible, so neither can see the other by ordinary means. A trust of 101 is
    // still not enough, and from 102 the search succeeds in both directions.
    keeper->affected_by |= AFF_INVISIBLE;
    ivan->affected_by |= AFF_INVISIBLE;
    ivan->trust = 101;
    EXPECT_EQ(find("", KEEPER_BUY, normal), nullptr);
    cap.take(ivan);
    ivan->trust = 102;
    EXPECT_EQ(find("", KEEPER_BUY, normal), keeper);
}

} // namespace
