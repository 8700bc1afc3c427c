// The account command: the balance, gold and mined gems put in, gold
// taken out, and every refusal leaving purse, gems and balance alone.
#include "bank.h"
#include "handlers.h"
#include "mem.h"

#include "support/output_capture.h"
#include "support/test_environment.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

bool account_holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Ivan with 100 gold before a banker; his account starts empty.
class BankAccountCommandTest : public ::testing::Test {
public:
    BankAccountCommandTest()
    {
        // create_directories makes missing parents and accepts a directory that is already there,
        // so every test of the fixture can run it.
        std::filesystem::create_directories(scratch_directory() / "bank");
        ivan = w.ivan;
        ivan->gold = 100;
        ivan->silver = 50;
        MOB_INDEX_DATA* proto = w.add_mob_proto(w.city, 3095, "банкир banker", "банкир||а|у|а|ом|е");
        proto->specials.add("spec_bankholder");
        banker = w.add_mobile(proto, w.square);
        bank = bank_ref(ivan);
        // Adding the negated balance empties the account whatever it holds.
        bank->add(-bank->balance());
        // The ruby's prototype sits in an area of its own, numbered from 300000. The pearl refused
        // further down is a gem as well, but belongs to the city.
        mined = w.add_obj_proto(w.add_area("Mines", "Рудник|и|ов|ам|и|ами|ах", 300000, 300099), 300012, ITEM_GEM, "рубин ruby", "рубин||а|у||ом|е");
        cap.attach(ivan);
    }
    // The body runs before the members are destroyed, so the account is emptied while the world
    // still stands, and no test leaves gold in it for the next.
    ~BankAccountCommandTest() override { bank->add(-bank->balance()); }

    std::string account(const char* argument)
    {
        // do_account takes a writable buffer, so the argument is copied instead of handing over a
        // literal.
        std::string line = argument;
        do_account(ivan, line.data());
        return cap.take(ivan);
    }

    OBJ_DATA* gem(OBJ_INDEX_DATA* proto, int cost)
    {
        OBJ_DATA* obj = w.give_object(proto, ivan);
        // The cost goes on the object and not on its prototype, so two rubies of one prototype can
        // differ in price.
        obj->cost = cost;
        return obj;
    }

    // The order matters: cap is built after w and destroyed before it.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* banker = nullptr;
    BankRef* bank = nullptr;
    OBJ_INDEX_DATA* mined = nullptr;
};

TEST_F(BankAccountCommandTest, InfoNeedsNoBankerAndPutNeedsOne)
{
    // The amounts pick the Russian plural forms: 111 ends in 1 but still takes the form of the
    // many. The last one does not fit in 32 bits.
    const struct {
        int64_t balance;
        const char* told;
    } cases[] = {{0, "У Вас на счету 0 золотых монет."},
                 {1, "У Вас на счету 1 золотая монета."},
                 {3, "У Вас на счету 3 золотые монеты."},
                 {111, "У Вас на счету 111 золотых монет."},
                 {5000000000LL, "У Вас на счету 5000000000 золотых монет."}};
    // With the banker moved to the market, info must still answer while put is refused.
    banker->put_in_room(w.market, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balance);
        // Only the difference is added, so each row sets an exact balance: going from 3 to 111
        // adds 108.
        bank->add(c.balance - bank->balance());
        EXPECT_TRUE(account_holds(account("info"), c.told));
    }
    bank->add(-bank->balance());
    EXPECT_TRUE(account_holds(account("put 10"), "Для этого тебе необходимо придти в банк."));
    EXPECT_TRUE(account_holds(account(""), "Неправильный формат. См. справка счетбанк."));
    EXPECT_TRUE(account_holds(account("нечто"), "Неправильный формат. См. справка счетбанк."));
    // Without this flag the same refusal names the English help topic.
    ivan->pcdata->config &= ~CONFIG_RUSCMD;
    EXPECT_TRUE(account_holds(account(""), "Неправильный формат. См. help account."));
}

TEST_F(BankAccountCommandTest, PuttingAndTakingGold)
{
    // The rows share one purse and one account, so their order counts. After "put 30" there are 70
    // and 30; the huge put then moves just the 70 left, giving 0 and 100; "get 40" ends at 40 and
    // 60. A row added in the middle shifts the numbers after it.
    const struct {
        const char* argument;
        const char* told;
        int gold_after;
        int64_t balance_after;
    } cases[] = {
        {"put", "Сколько и чего вы хотите положить на свой счёт?", 100, 0},
        {"put 5 silver", "Извините, но на счёт можно класть только золото.", 100, 0},
        {"put 101 gold", "К сожалению, Вы не располагаете такой суммой.", 100, 0},
        {"put 12345678901234567", "Это шутка такая?", 100, 0},
        {"put 30", "Вы добавляете на свой счёт 30 золотых монет. Всего на счету теперь 30 золотых монет.", 70, 30},
        {"put 999999999", "Всего на счету теперь 100 золотых монет.", 0, 100},
        {"get", "Сколько золотых монет вы хотите снять со счёта?", 0, 100},
        {"get 123456789", "Это шутка такая? Я сообщу в вышестоящие инстанции", 0, 100},
        {"get 0", "Я сообщу в вышестоящие инстанции о Ваших неблаговидных намерениях.", 0, 100},
        {"get 101", "Вы не располагаете ТАКОЙ суммой на своём счету.", 0, 100},
        {"get 40", "Вы сняли 40 золотых монет со своего счёта, остаток на счету: 60.", 40, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        const std::string seen = account(c.argument);
        EXPECT_TRUE(account_holds(seen, c.told)) << seen;
        EXPECT_EQ(ivan->gold, c.gold_after);
        EXPECT_EQ(bank->balance(), c.balance_after);
    }
}

TEST_F(BankAccountCommandTest, MinedGemsGoInLessTheFee)
{
    // A cost of 100 counts as one gold coin: 3 * 15000 gives 450. The fee of 22 is five per cent,
    // 22.5, rounded down, which leaves 428.
    for (int i = 0; i < 3; ++i)
        gem(mined, 15000);
    std::string seen = account("put 3*рубин");
    EXPECT_TRUE(account_holds(seen, "сумму с продажи 3 драгоценностей (рубин) общей стоимостью 450 золотых монет. "
                                    "С вас взят банковский процент - 22 золотые монеты.")) << seen;
    EXPECT_EQ(bank->balance(), 428);
    EXPECT_FALSE(ivan->carrying);

    // Two gold coins raise the balance only from 428 to 429: a fee of one coin is taken even where
    // five per cent would round down to nothing.
    gem(mined, 200);
    seen = account("put рубин");
    EXPECT_TRUE(account_holds(seen, "1 драгоценности (рубин) общей стоимостью 2 золотые монеты")) << seen;
    EXPECT_EQ(bank->balance(), 429);
}

TEST_F(BankAccountCommandTest, OneRefusalKeepsEveryOfferedGem)
{
    OBJ_DATA* good = gem(mined, 15000);
    // 150 is worth one gold coin, under the least price of two. The ruby worth 150 coins is
    // offered in the same command and must stay with Ivan too.
    OBJ_DATA* cheap = gem(mined, 150);
    std::string seen = account("put all.рубин");
    EXPECT_TRUE(account_holds(seen, "Стоимость рубина меньше 2 золотых монет.")) << seen;
    EXPECT_TRUE(good->valid && cheap->valid);
    EXPECT_EQ(bank->balance(), 0);

    OBJ_INDEX_DATA* pearl = w.add_obj_proto(w.city, 3096, ITEM_GEM, "жемчуг pearl", "жемчуг||а|у||ом|е");
    // Same type and cost as the good ruby, so the price cannot be the reason for the refusal.
    gem(pearl, 15000);
    seen = account("put жемчуг");
    EXPECT_TRUE(account_holds(seen, "Я принимаю только драгоценные камни и металлы, добытые старателями в рудниках."));
    EXPECT_TRUE(account_holds(seen, "Ты можешь попробовать продать жемчуг ювелиру."));
    seen = account("put сумка");
    EXPECT_TRUE(account_holds(seen, "У вас этого нет.")) << seen;
    // The torch would be worth 10 gold coins, so it is refused for its type and not for being
    // cheap.
    w.give_object(w.torch_proto, ivan)->cost = 1000;
    seen = account("put факел");
    EXPECT_TRUE(account_holds(seen, "Я скупаю только драгоценные камни и металлы.")) << seen;
    EXPECT_EQ(bank->balance(), 0);
}

} // namespace
