// Shops: haggling, the goods list, buying, selling and valuing objects,
// the pet shop, and the money changer.
#include "act_obj.h"
#include "clans.h"
#include "db.h"
#include "handlers.h"
#include "login.h"
#include "mem.h"
#include "newspaper.h"
#include "objects.h"
#include "service_standins.h"
#include "random.h"
#include "shops.h"
#include "skills.h"
#include "stats.h"
#include "util.h"
#include "weather.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Fixes the result of the random rolls for the length of a scope and puts the earlier override
// back at its end. Copying is forbidden because a second copy would restore the saved value again,
// at some other time.
class ShopsRolls {
public:
    // The earlier override is read in the initializer list, before the body replaces it.
    explicit ShopsRolls(int roll) : saved_(random_override()) { random_set_override(roll); }
    ~ShopsRolls() { random_set_override(saved_); }
    ShopsRolls(const ShopsRolls&) = delete;
    ShopsRolls& operator=(const ShopsRolls&) = delete;

private:
    int saved_;
};

bool shops_holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The keeper of the tiny world in the market (light and food bought,
// profits 100/100, open 10..20), Ivan with 100 gold; noon.
class ShopsTest : public ::testing::Test {
public:
    // The hour is a global that outlives the fixture, so it is saved before noon is set and put
    // back by the destructor. Noon lies within the opening hours; tests that need a closed shop
    // set 22.
    ShopsTest() : saved_hour_(weather_info.hour)
    {
        weather_info.hour = 12;
        ivan = w.ivan;
        // The shop belongs to the keeper's prototype, so the profits and goods types that a test
        // changes here are the ones the commands read for the keeper.
        shop = w.shopkeeper_proto->shop;
        shop->buy_type[1] = ITEM_FOOD;
        keeper = w.add_mobile(w.shopkeeper_proto, w.square);
        // Enough to pay for whatever the tests sell. The test of a poor keeper lowers it.
        keeper->gold = 1000;
        ivan->gold = 100;
        ivan->silver = 0;
        // The name is a stem and six case endings parted by bars. For мук|а|и|е|у|ой|е the fourth
        // ending gives муку, the form used in the message of buying.
        lantern_proto = w.add_obj_proto(w.city, 3070, ITEM_LIGHT, "фонарь lantern", "фонар|ь|я|ю|ь|ём|е");
        lantern_proto->cost = 250;
        // Weights are kept in tenths: 20 stands for 2.0, and a flour heap of 55 is listed as 5.5.
        lantern_proto->weight = 20;
        bread_proto = w.add_obj_proto(w.city, 3071, ITEM_FOOD, "хлеб bread", "хлеб||а|у||ом|е");
        bread_proto->cost = 10;
        bread_proto->weight = 5;
        flour_proto = w.add_obj_proto(w.city, 3072, ITEM_TRASH, "мука flour", "мук|а|и|е|у|ой|е");
        flour_proto->cost = 20;
        flour_proto->weight = 10;
        cap.attach(ivan);
        // Maria is the onlooker; her captured text shows what the room is told about a purchase.
        cap.attach(w.maria);
    }
    ~ShopsTest() override { weather_info.hour = saved_hour_; }

    // Puts an object among the keeper's goods. ITEM_FOR_SELL marks it as stock, and ITEM_INVENTORY
    // in the flags makes the supply unlimited. The prototype's cost is copied, and callers that
    // need another price overwrite it on the returned object.
    OBJ_DATA* stock(OBJ_INDEX_DATA* proto, int64_t flags = 0)
    {
        OBJ_DATA* obj = w.give_object(proto, keeper);
        obj->extra_flags |= ITEM_FOR_SELL | flags;
        obj->cost = proto->cost;
        obj->level = 1;
        return obj;
    }

    // Puts goods sold by weight or by pieces into one object. Adding ITEM_COUNTHEAP makes the list
    // count the heap in units of the prototype's weight: bread of weight 15 at 5 a loaf is 3
    // loaves.
    OBJ_DATA* heap(OBJ_INDEX_DATA* proto, int weight, int64_t flags)
    {
        OBJ_DATA* obj = stock(proto, ITEM_HEAP | flags);
        obj->weight = weight;
        // The cost grows with the weight: flour of 55 at 20 silver per 10 costs 20 * 55 / 10 =
        // 110. The product is taken in 64 bits before the division, and the prototype's weight
        // must not be zero.
        obj->cost = int(int64_t(proto->cost) * weight / proto->weight);
        return obj;
    }

    // Runs a command as Ivan and returns what he was sent. Commands take a writable buffer, so the
    // argument is copied into a string of its own.
    std::string run(bool (*command)(CHAR_DATA*, char*), const char* argument)
    {
        std::string line = argument;
        command(ivan, line.data());
        return cap.take(ivan);
    }

    // The whole purse in silver, at 100 to the gold. The sum is made in 64 bits because a large
    // count of gold times 100 would not fit an int.
    int64_t purse() const { return int64_t(ivan->gold) * 100 + ivan->silver; }

    TinyWorld w;
    // Declared after the TinyWorld, so it is destroyed first, while the characters attached to it
    // still exist.
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* keeper = nullptr;
    SHOP_DATA* shop = nullptr;
    OBJ_INDEX_DATA* lantern_proto = nullptr;
    OBJ_INDEX_DATA* bread_proto = nullptr;
    OBJ_INDEX_DATA* flour_proto = nullptr;

private:
    int saved_hour_;
};

// Calls haggle directly. Without a successful roll the price is base * profit / 100; a success
// moves it towards 100% by the skill's share of the distance.
TEST_F(ShopsTest, HagglingMovesThePriceTowardsTheCustomer)
{
    const struct {
        const char* name;
        int profit_buy;
        int profit_sell;
        int skill;
        // A roll equal to the skill still succeeds: at skill 40 a roll of 40 wins and 41 loses.
        int roll;
        bool buying;
        int64_t base;
        // Buying at 150% with skill 40 takes 40% of the 50 silver of profit, so 150 becomes 130.
        // Selling at 50% adds 40% of the 50 silver lost, so 50 becomes 70. The result is raised to
        // at least 1, unless the base itself is 0.
        int64_t price;
        // Null means that the customer must see no haggling message at all.
        const char* seen;
    } cases[] = {
        {"no skill: the shop's profit", 150, 100, 0, 1, true, 100, 150, nullptr},
        {"a failed roll keeps the profit", 150, 100, 40, 41, true, 100, 150, "сбавить цену, но он не соглашается"},
        {"a success takes 40% of the profit off", 150, 100, 40, 40, true, 100, 130, "сбавить цену, и он соглашается"},
        {"selling: a success adds 40% of the loss", 100, 50, 40, 10, false, 100, 70, "заплатить дороже, и"},
        {"selling: a failure pays the profit", 100, 50, 40, 90, false, 100, 50, "заплатить дороже, но"},
        {"a cut of nothing is a failure", 101, 100, 40, 1, true, 1, 1, nullptr},
        {"no base, no price", 150, 100, 40, 1, true, 0, 0, nullptr},
        {"at least one silver", 100, 0, 0, 1, false, 100, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shop->profit_buy = c.profit_buy;
        shop->profit_sell = c.profit_sell;
        ivan->pcdata->learned[gsn_haggle] = c.skill;
        // Made anew in each pass, so the override of one case ends before the next begins.
        ShopsRolls rolls(c.roll);
        EXPECT_EQ(haggle(ivan, keeper, c.base, c.buying), c.price);
        const std::string seen = cap.take(ivan);
        if (c.seen)
            EXPECT_TRUE(shops_holds(seen, c.seen)) << seen;
        else
            EXPECT_FALSE(shops_holds(seen, "уговорить")) << seen;
    }
}

// The rows come out in the reverse of the order of stocking: the lantern is put in first and
// listed last.
TEST_F(ShopsTest, TheGoodsListShowsEachKindOfStock)
{
    // At 100% the listed prices are the stored costs, shown in gold with two decimals.
    shop->profit_buy = 100;
    stock(lantern_proto, ITEM_INVENTORY);
    heap(flour_proto, 55, 0);
    heap(bread_proto, 15, ITEM_COUNTHEAP);
    for (int i = 0; i < 3; ++i)
        stock(w.torch_proto)->cost = 7;
    // A heap lighter than one unit of its prototype still costs its price.
    heap(flour_proto, 5, 0)->cost = 30;
    const std::string list = run(do_list, "");
    EXPECT_TRUE(shops_holds(list, "[N   Ур.   Цена  Количество ] Предмет\r\n")) << list;
    // This is the heap of weight 5, half a unit. Having no whole unit to divide by, it shows its
    // full 30 silver.
    EXPECT_TRUE(shops_holds(list, "[1    1    0.30  вес:   0.5 ] мука\r\n")) << list;
    // Three separate torches of the same cost share one row, priced by the piece.
    EXPECT_TRUE(shops_holds(list, "[2    1    0.07     3 штуки ] факел\r\n")) << list;
    // 30 silver for 3 loaves.
    EXPECT_TRUE(shops_holds(list, "[3    1    0.10     3 штуки ] хлеб\r\n")) << list;
    // 110 silver for 5 whole units of 1.0.
    EXPECT_TRUE(shops_holds(list, "[4    1    0.22  вес:   5.5 ] мука\r\n")) << list;
    EXPECT_TRUE(shops_holds(list, "[5    1    2.50  не огранич.] фонарь\r\n")) << list;
    EXPECT_TRUE(shops_holds(run(do_list, "нечто"), "Среди моих товаров нет такого.")) << list;

    // At 22 the shop is past its closing hour: the list still works, but the lantern's 2.50 is
    // doubled to 5.00.
    weather_info.hour = 22;
    EXPECT_TRUE(shops_holds(run(do_list, "фонарь"), "   5.00  не огранич.] фонарь"));
}

TEST_F(ShopsTest, PiecesAreCountedInTheirPluralForm)
{
    // Russian chooses the plural form by the last digits, so 21 takes the singular word again,
    // while 5 takes the third form.
    const struct {
        int count;
        const char* word;
    } cases[] = {{1, "  1 штука ]"}, {2, "  2 штуки ]"}, {5, "  5 штук ]"}, {21, " 21 штука ]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Destroying the object makes its own link unusable, so the loop starts again from the
        // head of the keeper's list each time.
        for (OBJ_DATA* obj = keeper->carrying; obj; obj = keeper->carrying)
            destroy_object(obj);
        for (int i = 0; i < c.count; ++i)
            stock(w.torch_proto)->cost = 7;
        EXPECT_TRUE(shops_holds(run(do_list, ""), c.word));
    }
}

TEST_F(ShopsTest, BuyingRefusesInOrder)
{
    // The stock sets the limits for the table: lanterns without end, two torches, and 5.0 of
    // flour.
    stock(lantern_proto, ITEM_INVENTORY);
    stock(w.torch_proto)->cost = 10;
    stock(w.torch_proto)->cost = 10;
    heap(flour_proto, 50, 0);
    const struct {
        const char* name;
        // A whole number before the star counts pieces, and one with a decimal point asks for
        // weight. Thus 1.5 torches fail on the kind of goods, and 6.0 of flour fails against the
        // 5.0 in stock. The 150 lanterns are refused although their supply is unlimited.
        const char* argument;
        const char* told;
    } cases[] = {
        {"nothing named", "", "Что купить?"},
        {"not on sale", "нечто", "Я не продаю это"},
        {"by weight, not a weighed heap", "1.5*факел", "Это не продаётся на вес."},
        {"more than in stock", "3*факел", "У меня нет так много на складе."},
        {"more weight than in stock", "6.0*мука", "У меня нет так много на складе."},
        {"a count above 99", "150*фонарь", "Ты шутишь?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refusal must leave the purse as it was, whatever the reason given.
        const int64_t before = purse();
        EXPECT_TRUE(shops_holds(run(do_buy, c.argument), c.told));
        EXPECT_EQ(purse(), before);
    }
    ivan->gold = 0;
    // Five silver against a price of 250.
    ivan->silver = 5;
    EXPECT_TRUE(shops_holds(run(do_buy, "фонарь"), "У тебя не хватает денег."));
    EXPECT_EQ(purse(), 5);

    // Hands full, then a load too heavy: the customer's own lines.
    ivan->gold = 100;
    // Both counters are changed by hand, with no objects behind them, so the true values are kept
    // and put back.
    const int number = ivan->carry_number;
    const int weight = ivan->carry_weight;
    ivan->carry_number = 100000;
    EXPECT_TRUE(shops_holds(run(do_buy, "фонарь"), "Ты не сможешь нести так много вещей."));
    ivan->carry_number = number;
    // Set exactly at the limit, so the weight of one lantern is already too much.
    ivan->carry_weight = carry_weight_limit(ivan);
    EXPECT_TRUE(shops_holds(run(do_buy, "фонарь"), "Ты не сможешь нести такой большой вес."));
    ivan->carry_weight = weight;
    // 100 gold and the 5 silver left from the check above: neither refusal took money.
    EXPECT_EQ(purse(), 10005);
    EXPECT_FALSE(ivan->carrying);
}

// Buys from each sort of stock in turn: unlimited, counted pieces, and a weighed heap that is
// split.
TEST_F(ShopsTest, BuyingPaysTheKeeperAndGivesTheGoods)
{
    OBJ_DATA* lantern = stock(lantern_proto, ITEM_INVENTORY);
    stock(w.torch_proto)->cost = 10;
    stock(w.torch_proto)->cost = 10;
    heap(flour_proto, 50, 0);
    const int keeper_gold = keeper->gold;
    LogCapture log;

    std::string seen = run(do_buy, "фонарь");
    EXPECT_TRUE(shops_holds(seen, "Ты покупаешь фонарь за 2 золотые и 50 серебряных монет.")) << seen;
    EXPECT_TRUE(shops_holds(cap.take(w.maria), "Иван покупает фонарь.")) << seen;
    EXPECT_EQ(purse(), 10000 - 250);
    EXPECT_TRUE(lantern->valid && lantern->carried_by == keeper) << "unlimited stock sells copies";
    ASSERT_TRUE(ivan->carrying);
    // The copy sheds both stock flags; otherwise the customer's lantern would still be marked as
    // goods, and as unlimited ones.
    EXPECT_FALSE(ivan->carrying->extra_flags & (ITEM_FOR_SELL | ITEM_INVENTORY));

    seen = run(do_buy, "2*факел");
    EXPECT_TRUE(shops_holds(seen, "Ты покупаешь факел (2 штуки) за 20 серебряных монет.")) << seen;
    EXPECT_TRUE(shops_holds(cap.take(w.maria), "Иван покупает факел (2 штуки)."));

    // The heap of 5.0 costs 100 silver, so 2.5 of it costs 50.
    seen = run(do_buy, "2.5*мука");
    EXPECT_TRUE(shops_holds(seen, "Ты покупаешь муку (весом 2.5) за 50 серебряных монет.")) << seen;
    OBJ_DATA* left = nullptr;
    // Finds the flour that stays with the keeper after the split.
    for (OBJ_DATA* obj = keeper->carrying; obj; obj = obj->next_content)
        if (obj->prototype == flour_proto)
            left = obj;
    ASSERT_TRUE(left);
    // 50 - 25 in tenths: half of the heap has left the stock.
    EXPECT_EQ(left->weight, 25);
    EXPECT_EQ(purse(), 10000 - 250 - 20 - 50);
    // Asks only that the keeper holds more than the starting gold, not for an exact sum.
    EXPECT_GT(keeper->gold * 100 + keeper->silver, keeper_gold * 100);
}

TEST_F(ShopsTest, ObjectsOfAnotherCharacterOfTheAccountAreSkipped)
{
    LoginMulti alt;
    alt.eng = "Olaf";
    alt.rus = "Олаф";
    // The same number is set as the torch's owner_id below, and this match is what makes the torch
    // belong to another character of Ivan's account.
    alt.id = 999;
    ivan->pcdata->login.multis.push_back(alt);
    OBJ_DATA* bound = stock(w.torch_proto);
    bound->cost = 10;
    bound->owner_id = 999;
    // Checks the setup itself, since without it the refusal below would prove nothing.
    ASSERT_TRUE(bound->owned_by_alt(ivan));
    std::string seen = run(do_buy, "факел");
    EXPECT_TRUE(shops_holds(seen, "Предупреждение: ты не можешь купить предметы, добытые другим твоим персонажем."))
        << seen;
    // The bound torch is the only one in stock, so after the warning the search ends as if there
    // were none.
    EXPECT_TRUE(shops_holds(seen, "Я не продаю это")) << seen;
    EXPECT_EQ(bound->carried_by, keeper);

    // A free one behind it is sold, with the warning.
    OBJ_DATA* free_torch = stock(w.torch_proto);
    free_torch->cost = 10;
    seen = run(do_buy, "факел");
    EXPECT_TRUE(shops_holds(seen, "Ты покупаешь факел")) << seen;
    // The keeper still holds the bound torch, so the one sold must be the free one.
    EXPECT_EQ(bound->carried_by, keeper);
}

TEST_F(ShopsTest, AnUnpayablePriceIsNotEnoughMoney)
{
    OBJ_DATA* lantern = stock(lantern_proto, ITEM_INVENTORY);
    // Two at 327.67 times the cost pass every purse the counters hold.
    lantern->cost = INT_MAX;
    // Twice INT_MAX at 327.67 is about 1.4 million million silver, while INT_MAX gold is worth
    // about 0.2 million million. A price cut down to an int could look cheap, so the purse is
    // compared afterwards.
    shop->profit_buy = 32767;
    ivan->gold = 1000;
    const std::string seen = run(do_buy, "2*фонарь");
    EXPECT_TRUE(shops_holds(seen, "У тебя не хватает денег.")) << seen;
    EXPECT_EQ(purse(), 100000);
}

TEST_F(ShopsTest, SellingAndValuingRefuseInOrder)
{
    // Each object serves one outcome: the torch is of a type the shop buys, the bag is not, and
    // the bread is of a bought type but costs nothing.
    OBJ_DATA* torch = w.give_object(w.torch_proto, ivan);
    torch->cost = 100;
    OBJ_DATA* bag = w.give_object(w.bag_proto, ivan);
    bag->cost = 100;
    OBJ_DATA* cheap = w.give_object(bread_proto, ivan);
    cheap->cost = 0;
    const struct {
        const char* name;
        bool (*command)(CHAR_DATA*, char*);
        const char* argument;
        const char* told;
    } cases[] = {
        {"sell: nothing named", do_sell, "", "Что именно ты хочешь продать (sell)?"},
        {"sell: not carried", do_sell, "меч", "У тебя нет этой вещи"},
        {"sell: a type not bought", do_sell, "сумка", "Торговец не покупает такие предметы."},
        {"sell: worth nothing", do_sell, "хлеб", "Хлеб никто не купит."},
        {"value: nothing named", do_value, "", "Что оценить (value)?"},
        {"value: a type not bought", do_value, "сумка", "Торговец не покупает такие предметы."},
        {"value: worth nothing", do_value, "хлеб", "Хлеб никто не купит."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(shops_holds(run(c.command, c.argument), c.told));
        // The torch could have been sold, so it must still be with Ivan after each refusal.
        EXPECT_TRUE(torch->valid && torch->carried_by == ivan);
    }
    // Being spoken to by the keeper also makes him the one Ivan's reply goes to.
    EXPECT_EQ(ivan->reply, keeper);

    OBJ_DATA* limited = w.give_object(w.torch_proto, ivan);
    limited->cost = 100;
    // The limit sits on the prototype and so covers both torches. It is set back to -1 before the
    // next checks, which must fail for other reasons.
    w.torch_proto->limit = 5;
    EXPECT_TRUE(shops_holds(run(do_sell, "факел"), "не покупает такие предметы."));
    w.torch_proto->limit = -1;
    destroy_object(limited);

    keeper->gold = 0;
    // Ten silver is less than the 100 the torch would bring.
    keeper->silver = 10;
    EXPECT_TRUE(shops_holds(run(do_sell, "факел"), "Я думаю, что у меня не хватит денег купить у тебя факел"));

    weather_info.hour = 22;
    // The keeper is given money again, so only the hour can stop this sale.
    keeper->gold = 1000;
    run(do_sell, "факел");
    EXPECT_TRUE(torch->carried_by == ivan) << "no selling after hours";
}

TEST_F(ShopsTest, ASoldObjectJoinsTheStockAndValueNamesTheKeepersGender)
{
    // Half of the torch's cost of 100, so both the valuation and the sale must name 50 silver.
    shop->profit_sell = 50;
    OBJ_DATA* torch = w.give_object(w.torch_proto, ivan);
    torch->cost = 100;
    EXPECT_TRUE(shops_holds(run(do_value, "факел"), "Я дал бы тебе 50 серебряных монет за факел"));
    // The past tense of the keeper's verb agrees with the sex: дал, дала, дало.
    keeper->sex = SEX_FEMALE;
    EXPECT_TRUE(shops_holds(run(do_value, "факел"), "Я дала бы тебе"));
    keeper->sex = SEX_NEUTRAL;
    EXPECT_TRUE(shops_holds(run(do_value, "факел"), "Я дало бы тебе"));

    // Three valuations came before this, and the torch is still there to be sold.
    const std::string seen = run(do_sell, "факел");
    EXPECT_TRUE(shops_holds(seen, "Ты продаёшь факел за 50 серебряных монет.")) << seen;
    EXPECT_EQ(purse(), 10050);
    // Checked before the fields are read, because an object that was destroyed instead of stocked
    // must not be looked into.
    ASSERT_TRUE(torch->valid);
    EXPECT_EQ(torch->carried_by, keeper);
    EXPECT_TRUE(torch->extra_flags & ITEM_FOR_SELL);
}

// Calls money_changer directly. Its result tells whether the exchange took place, and the coins
// given are taken from the purse only in that case.
TEST_F(ShopsTest, TheChangerExchangesAtFivePercent)
{
    MOB_INDEX_DATA* proto = w.add_mob_proto(w.city, 3075, "меняла changer", "менял|а|ы|е|у|ой|е");
    CHAR_DATA* changer = w.add_mobile(proto, w.square);
    changer->act |= ACT_CHANGER;
    // The fee is 5% rounded down. For 420 silver it is 21, and the remaining 399 comes back as 3
    // gold and 99 silver. For 440 it is 22, leaving 418, or 4 gold and 18 silver. For 104 it is 5,
    // and the remaining 99 do not make one gold, hence the least of 105.
    const struct {
        const char* name;
        int gold;
        int silver;
        bool exchanged;
        int64_t gold_after;
        int64_t silver_after;
        const char* told;
    } cases[] = {
        {"both coins", 1, 105, false, 100, 1000, "вы хотите обменять золото или серебро?"},
        {"104 silver", 0, 104, false, 100, 1000, "нужно хотя бы 105 серебряных монет"},
        {"105 silver: one gold", 0, 105, true, 101, 895, "5 серебряных монет взято за услуги. Спасибо."},
        {"1 gold: 95 silver", 1, 0, true, 99, 1095, "5 серебряных монет взято за услуги."},
        {"21 silver of fee", 0, 420, true, 103, 580 + 99, "21 серебряная монета взята"},
        {"22 silver of fee", 0, 440, true, 104, 560 + 18, "22 серебряные монеты взяты"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The purse is refilled for each row, so the expected counts do not depend on the rows
        // before.
        ivan->gold = 100;
        ivan->silver = 1000;
        EXPECT_EQ(money_changer(ivan, changer, c.gold, c.silver), c.exchanged);
        EXPECT_EQ(ivan->gold, c.gold_after);
        EXPECT_EQ(ivan->silver, c.silver_after);
        const std::string seen = cap.take(ivan);
        EXPECT_TRUE(shops_holds(seen, c.told)) << seen;
    }
    ivan->gold = 0;
    ivan->silver = 105;
    changer->affected_by |= AFF_BLIND;
    EXPECT_FALSE(money_changer(ivan, changer, 0, 105));
    EXPECT_TRUE(shops_holds(cap.take(ivan), "Я не вижу вас!"));
    EXPECT_EQ(ivan->silver, 105);
    // Sight is given back so that the next refusal has its own cause.
    changer->affected_by &= ~AFF_BLIND;

    // Gold that no purse can hold: the coins stay with the giver.
    ivan->gold = INT_MAX;
    // 200 silver less the fee of 10 would give 1 gold and 90 silver, and one gold more would
    // overflow the count. Both counters must stay as they were.
    ivan->silver = 200;
    EXPECT_FALSE(money_changer(ivan, changer, 0, 200));
    EXPECT_EQ(ivan->gold, INT_MAX);
    EXPECT_EQ(ivan->silver, 200);
}

TEST_F(ShopsTest, ANewspaperShopListsTheIssuesInOrder)
{
    shop->buy_type[2] = 38;
    Newspaper paper;
    paper.name = "Вестник||а|у||ом|е";
    paper.price = 150;
    // Issue 11 begins with the same digit as issue 1. Issue 2 stands between them and does not
    // match, so the listing for 1 ends before 11 is reached.
    for (int number : {1, 2, 11}) {
        auto* issue = new NewspaperIssue;
        issue->paper = &paper;
        issue->number = number;
        paper.issues.push_back(issue);
    }
    newspapers.push_back(&paper);
    const std::string all = run(do_list, "");
    // The issues of a paper are listed until the first that does not match.
    // (A bare "1" would name the first in the room: the keeper comes first.)
    const std::string first = run(do_list, "торговец 1");
    // The global list holds a pointer to a local object, so it is taken out again before the test
    // ends.
    newspapers.pop_back();
    // The price of 150 silver is shown as 1.50, and the level column is 0.
    EXPECT_TRUE(shops_holds(all, "[1    0    1.50  не огранич.] Вестник, выпуск 1\r\n")) << all;
    EXPECT_TRUE(shops_holds(all, "[3    0    1.50  не огранич.] Вестник, выпуск 11\r\n")) << all;
    EXPECT_TRUE(shops_holds(first, "Вестник, выпуск 1\r\n")) << first;
    EXPECT_FALSE(shops_holds(first, "выпуск 11")) << first;
}

// The pet shop: the market is the shop, the room above it the pets' room.
class ShopsPetTest : public ShopsTest {
public:
    ShopsPetTest()
    {
        w.market->room_flags |= ROOM_PET_SHOP;
        // With no goods types left, the keeper deals in pets and not in objects.
        shop->buy_type[0] = 0;
        shop->buy_type[1] = 0;
        shop->profit_buy = 100;
        shop->profit_sell = 100;
        // The pets' room is found by its number, one above that of the shop, so this number must
        // follow the market's.
        pens = w.add_room(w.city, 3006, "Загоны");
        horse = w.add_mobile(w.horse_proto, pens);
        horse->act |= ACT_PET | ACT_RIDING;
        // Flag and level are set on the horse on show and on its prototype alike, so the one
        // listed and the one bought agree in price.
        w.horse_proto->act |= ACT_RIDING;
        horse->level = 2;
        horse_proto_level_ = w.horse_proto->level;
        w.horse_proto->level = 2;
        // The base fixture put the keeper in the square; both he and Ivan have to stand in the
        // market for the pet commands to work.
        ivan->put_in_room(w.market, true);
        keeper->put_in_room(w.market, true);
        // Above the horse's level of 2, so that the level check passes unless a test raises the
        // horse.
        ivan->level = 10;
    }
    // Runs before the base class is destroyed, while the prototype still exists.
    ~ShopsPetTest() override { w.horse_proto->level = horse_proto_level_; }

    ROOM_INDEX_DATA* pens = nullptr;
    CHAR_DATA* horse = nullptr;

private:
    int horse_proto_level_ = 0;
};

TEST_F(ShopsPetTest, PetsAreListedBoughtAndSoldBack)
{
    // 10 x 2 x 2 x 10 for a riding animal = 400; at 251% 1004 silver.
    shop->profit_buy = 251;
    std::string seen = run(do_list, "");
    EXPECT_TRUE(shops_holds(seen, "[N   Ур.     Цена ] Имя\r\n")) << seen;
    EXPECT_TRUE(shops_holds(seen, "[1    2     10.04 ] лошадь\r\n")) << seen;
    // Back to 100%, so the purchase costs the plain 400 silver.
    shop->profit_buy = 100;

    seen = run(do_buy, "лошадь");
    EXPECT_TRUE(shops_holds(seen, "Ты покупаешь лошадь за 4 золотые монеты.")) << seen;
    ASSERT_TRUE(ivan->pet);
    EXPECT_EQ(ivan->pet->in_room, w.market);
    // The collar text keeps the colour codes around the name as they are stored.
    EXPECT_TRUE(shops_holds(ivan->pet->description.c_str(), "Hадпись на ошейнике гласит 'Я принадлежу {GIvan{x'."));
    EXPECT_EQ(purse(), 10000 - 400);
    EXPECT_TRUE(horse->valid && horse->in_room == pens) << "the pet on show stays";

    // The bought horse stands in the shop now: the keeper is named first.
    EXPECT_TRUE(shops_holds(run(do_buy, "торговец лошадь"), "У тебя уже есть питомец."));

    // 50 x 2 x 2 for a riding animal.
    seen = run(do_sell, "лошадь");
    EXPECT_TRUE(shops_holds(seen, "Ты продаёшь лошадь за 2 золотые монеты.")) << seen;
    EXPECT_FALSE(ivan->pet);
    // The horse cost 400 and brings 200, so a purchase and a sale lose 200 silver.
    EXPECT_EQ(purse(), 10000 - 400 + 200);
}

TEST_F(ShopsPetTest, PetRefusals)
{
    EXPECT_TRUE(shops_holds(run(do_buy, ""), "Кого купить?"));
    EXPECT_TRUE(shops_holds(run(do_buy, "дракон"), "К сожалению, ты не можешь купить дракон здесь."));
    // Level 20 against Ivan's 10.
    horse->level = 20;
    EXPECT_TRUE(shops_holds(run(do_buy, "лошадь"), "У тебя ещё мало опыта, чтобы быть хозяином лошади."));
    horse->level = 2;
    // The purse stays empty from here on, so when a purchase succeeds below, the clan must have
    // paid for it.
    ivan->gold = 0;
    EXPECT_TRUE(shops_holds(run(do_buy, "лошадь"), "У тебя не хватает денег, чтобы купить лошадь."));
    EXPECT_TRUE(shops_holds(run(do_sell, "лошадь"), "Чтобы кого-нибудь продать, надо кого-нибудь купить!"));

    // The clan checks are met one by one: no clan, then a member whose pk_status is too low, then
    // a bank of 3 gold against a price of 4.
    ivan->pcdata->clan = nullptr;
    EXPECT_TRUE(shops_holds(run(do_buy, "клан лошадь"), "Но ты не состоишь в клане!"));
    ivan->pcdata->clan = w.clan;
    ivan->pcdata->pk_status = 1;
    EXPECT_TRUE(shops_holds(run(do_buy, "клан лошадь"), "За клановые деньги могут покупать только"));
    ivan->pcdata->pk_status = 2;
    w.clan->bank_gold = 3;
    EXPECT_TRUE(shops_holds(run(do_buy, "клан лошадь"), "В Вашем клановом банке недостаточно золота."));
    EXPECT_FALSE(ivan->pet);
    w.clan->bank_gold = 10;
    EXPECT_TRUE(shops_holds(run(do_buy, "клан лошадь"), "Ты покупаешь лошадь"));
    // 10 - 4 = 6 gold: the bank pays the full price.
    EXPECT_EQ(w.clan->bank_gold, 6);
    ASSERT_TRUE(ivan->pet);

    // A PK clan member's pet money goes to the clan bank.
    shop->profit_sell = 51;
    const std::string seen = run(do_sell, "лошадь");
    EXPECT_TRUE(shops_holds(seen, "отправлены в твой клановый банк!")) << seen;
    // 200 x 51% = 102 silver: 1 gold, and the 2 silver stay below 50.
    EXPECT_EQ(w.clan->bank_gold, 7);
    EXPECT_EQ(ivan->gold, 0);
    ivan->pcdata->clan = nullptr;
    ivan->pcdata->pk_status = 0;
}

TEST_F(ShopsPetTest, APetShopInAHomeSellsToItsPeopleOnly)
{
    AREA_DATA* saved = mansion_area;
    // Making the market's area the mansion area turns the shop into a home, which first has no
    // owner to match Ivan.
    mansion_area = w.city;
    std::string seen = run(do_buy, "лошадь");
    EXPECT_TRUE(shops_holds(seen, "Я не продаю ничего незнакомцам!")) << seen;
    EXPECT_FALSE(ivan->pet);
    // Naming Ivan as an owner is the only change between the refusal and the sale.
    w.market->owner_text = "Ivan";
    seen = run(do_buy, "лошадь");
    // The global is put back before the last check, so a failure there cannot leave it changed for
    // other tests.
    mansion_area = saved;
    w.market->owner_text = "";
    EXPECT_TRUE(shops_holds(seen, "Ты покупаешь лошадь")) << seen;
}

TEST_F(ShopsPetTest, AMissingPetRoomIsLogged)
{
    // Nothing is numbered one above the altar.
    LogCapture log;
    // Makes the altar, number 3054, a pet shop without a pets' room behind it.
    w.altar->room_flags |= ROOM_PET_SHOP;
    ivan->put_in_room(w.altar, true);
    keeper->put_in_room(w.altar, true);
    std::string seen = run(do_list, "");
    EXPECT_TRUE(shops_holds(seen, "Ты не можешь это делать здесь.")) << seen;
    seen = run(do_buy, "лошадь");
    EXPECT_TRUE(shops_holds(seen, "К сожалению, ты не можешь купить это здесь.")) << seen;
    // Read after both commands, so one text must hold a line from each, naming the command and the
    // room's number.
    const std::string logged = log.text();
    EXPECT_TRUE(shops_holds(logged, "Do_list: bad pet shop at vnum 3054.")) << logged;
    EXPECT_TRUE(shops_holds(logged, "Do_buy: bad pet shop at vnum 3054.")) << logged;
}

} // namespace
