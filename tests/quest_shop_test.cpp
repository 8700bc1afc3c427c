// The quest-point shop: what the list offers for the ethos, the PK status
// and the time of the last change, and what a purchase gives and costs.
#include "quest_shop.h"

#include "adventure.h"
#include "comm.h"
#include "db.h"
#include "handlers.h"
#include "mem.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// A fixed clock, in seconds, makes the ages of a change exact, so the tests can stand right on the
// three-day limit.
constexpr int64_t SHOP_NOW = 1700000000;
constexpr int64_t SHOP_DAY = 86400;

bool shop_has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Ivan (two classes, neutral, peaceful, never changed) and the
// questmaster in the square; the goods 20000..20005 exist.
class QuestShopTest : public ::testing::Test {
protected:
    // The clock is a global of the game, so the fixture keeps its value here and the destructor
    // puts it back for the tests that follow.
    QuestShopTest() : saved_time_(current_time)
    {
        current_time = SHOP_NOW;
        AREA_DATA* goods = w.add_area("Goods", "Товары", 20000, 20099);
        for (int vnum = 20000; vnum <= 20005; ++vnum)
            w.add_obj_proto(goods, vnum, ITEM_POTION, "снадобье potion", "снадобь|е|я|ю|е|ем|е");
        // The special is put on the wolf's prototype before the mobile is made from it, so the
        // questmaster here is a she-wolf and the expected texts name her.
        w.wolf_proto->specials.add("spec_questmaster");
        questmaster = w.add_mobile(w.wolf_proto, w.square);
        ivan = w.ivan;
        // The class count multiplies the price of a change: with 2 classes an ethos change costs 2
        // * 750 = 1500 and a PK change 2 * 1500 = 3000.
        ivan->pcdata->incarnations = 2;
        ivan->pcdata->ethos = 2;
        ivan->pcdata->pk_status = 0;
        // -1 stands for "never changed", which makes the first change free.
        ivan->pcdata->last_status_change = -1;
        cap.attach(ivan);
        cap.attach(w.maria);
    }
    ~QuestShopTest() override { current_time = saved_time_; }

    // Runs the quest command as Ivan and returns what he read. Output left from earlier is drained
    // first, so the result holds this command alone; Maria's output is not drained and has to be
    // taken separately. The command takes a writable C string, hence the copy with its own
    // terminator.
    std::string quest(const std::string& argument)
    {
        cap.take(ivan);
        std::vector<char> text(argument.begin(), argument.end());
        text.push_back('\0');
        do_quest(ivan, text.data());
        return cap.take(ivan);
    }

    // The capture is declared after the world and so is destroyed before it, while the characters
    // it is attached to still exist.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* questmaster = nullptr;
    CHAR_DATA* ivan = nullptr;

private:
    int64_t saved_time_;
};

TEST_F(QuestShopTest, TheListShowsThePricesAndTheHint)
{
    const std::string list = quest("list");
    EXPECT_TRUE(shop_has(list, "Ты просишь у волчицы список квестовых покупок.")) << list;
    EXPECT_TRUE(shop_has(list, "Ты можешь купить:")) << list;
    EXPECT_TRUE(shop_has(list, "  500qp...........3 тренировки (trains, тренировки)")) << list;
    EXPECT_TRUE(shop_has(list, "   20qp...........Снадобье лечения слепоты (blindness, слепота)")) << list;
    EXPECT_TRUE(shop_has(list, "    0qp...........Смена этоса на Lawful (lawful, законопослушный)")) << list;
    EXPECT_TRUE(shop_has(list, "купить <покупка>.")) << list;
    // Maria stands by as a witness: she must read the request in the third person.
    const std::string seen = cap.take(w.maria);
    EXPECT_TRUE(shop_has(seen, "Иван просит у волчицы список квестовых покупок.")) << seen;
}

// The ethos and PK rows by the ethos, the PK status and the days since the
// last change: never changed they are free, within two days hidden, after
// three whole days they cost 750 (ethos) or 1500 (PK) per class.
TEST_F(QuestShopTest, TheChangeRowsFollowEthosStatusAndTime)
{
    // The nine cases cross ethos 1, 2 and 3 with PK status 0, 2 and 3. From neutral (2) both other
    // oaths are open, while from lawful (1) or chaotic (3) the only way is back to neutral. Status
    // 3 offers "pk on", status 2 offers "pk off", and 0 offers neither.
    struct Case {
        int ethos;
        int pk_status;
        std::vector<const char*> shown; // keywords of the change rows offered
    };
    const Case cases[] = {
        {1, 0, {"neutral"}},           {1, 2, {"neutral", "pk off"}}, {1, 3, {"neutral", "pk on"}},
        {2, 0, {"lawful", "chaotic"}}, {2, 2, {"lawful", "chaotic", "pk off"}},
        {2, 3, {"lawful", "chaotic", "pk on"}},
        {3, 0, {"neutral"}},           {3, 2, {"neutral", "pk off"}}, {3, 3, {"neutral", "pk on"}},
    };
    // Only whole days count: two and a half days are still two, so the rows stay hidden, while
    // exactly three days open them. The prices are those for Ivan's two classes.
    const struct {
        const char* name;
        int64_t changed;
        int ethos_price; // -1: hidden
        int pk_price;
    } times[] = {
        {"never", -1, 0, 0},
        {"two days ago", SHOP_NOW - 2 * SHOP_DAY - SHOP_DAY / 2, -1, -1},
        {"three days ago", SHOP_NOW - 3 * SHOP_DAY, 1500, 3000},
    };
    const char* const names[] = {"lawful", "neutral", "chaotic", "pk on", "pk off"};
    for (const Case& c : cases) {
        for (const auto& t : times) {
            SCOPED_TRACE(std::to_string(c.ethos) + "/" + std::to_string(c.pk_status) + " " + t.name);
            ivan->pcdata->ethos = c.ethos;
            ivan->pcdata->pk_status = c.pk_status;
            ivan->pcdata->last_status_change = t.changed;
            for (int i = 0; i < 5; ++i) {
                // The change rows stand at 8 to 12 of the shop table in the order of names: three
                // for the ethos, then two for PK. Adding or moving a row before them means
                // changing this offset.
                const QUEST_SHOP_ROW& row = quest_shop_table[8 + i];
                bool wanted = false;
                for (const char* shown : c.shown)
                    wanted = wanted || std::string(shown) == names[i];
                const int price = i < 3 ? t.ethos_price : t.pk_price;
                // A price of -1 means the row is hidden. A row the case does not want must give -1
                // at all three times, even when a change would be free.
                EXPECT_EQ(quest_shop_price(ivan, row), wanted ? price : -1) << names[i];
            }
        }
    }
    // An old file without a class count pays for one class.
    ivan->pcdata->incarnations = 0;
    ivan->pcdata->last_status_change = SHOP_NOW - 3 * SHOP_DAY;
    // The loop left the ethos at 3, from which the lawful row is hidden; neutral opens it again.
    // The change is three days old because a first one would be free and show nothing of the class
    // count, here 1 * 750.
    ivan->pcdata->ethos = 2;
    EXPECT_EQ(quest_shop_price(ivan, quest_shop_table[8]), 750);
}

// One purchase: the state before it, what is typed after "buy", and what must be true afterwards.
// A null prepare leaves the fixture's state as it is.
struct QuestShopBuyCase {
    const char* name;
    const char* argument;
    int points;
    void (*prepare)(CHAR_DATA* ivan, CHAR_DATA* maria);
    // It is looked for in Ivan's and Maria's output joined together, since one refusal is told to
    // the rider.
    const char* told; // part of what Ivan reads
    int points_after;
    int trains_after;
    bool logged;
};

// GoogleTest finds this function by the parameter's type and prints the case's name instead of its
// raw bytes.
void PrintTo(const QuestShopBuyCase& c, std::ostream* os) { *os << c.name; }

// The two trains cases stand on both sides of the limit: 500 points buy and leave 0, 499 are
// refused and stay 499. In each refused case the points and trains keep their values and nothing
// is logged. The restoring cost is 100, so that case also ends at 0.
const QuestShopBuyCase buy_cases[] = {
    {"ExactlyThePrice", "trains", 500, nullptr, "даёт тебе 3 тренировки.", 0, 3, true},
    {"OnePointShort", "trains", 499, nullptr,
     "произносит 'Извини, Иван, но у тебя слишком мало квестовых очков, чтобы купить это.'", 499, 0, false},
    {"NoSuchRow", "zzz", 500, nullptr, "Этого нет в списке покупок.", 500, 0, false},
    {"NoArgument", "", 500, nullptr, "купить <покупка>.", 500, 0, false},
    {"StrongAdrenaline", "trains", 500,
     [](CHAR_DATA* ivan, CHAR_DATA*) { ivan->pcdata->strong_adrenaline_end = SHOP_NOW + 60; },
     "произносит 'Я подожду, пока ты успокоишься.'", 500, 0, false},
    {"RestoringUnderHisRidersAdrenaline", "restoring", 500,
     [](CHAR_DATA* ivan, CHAR_DATA* maria) {
         // The adrenaline is Maria's and not Ivan's: the purchase must be refused because of the
         // one who rides him. Both ends of the link are set, as rider and mount point at each
         // other.
         maria->pcdata->strong_adrenaline_end = SHOP_NOW + 60;
         ivan->rider = maria;
         maria->mount = ivan;
     },
     "Тебе не продадут это, пока ты не успокоишься.", 500, 0, false}, // told to the rider
    {"Restoring", "restoring", 100, [](CHAR_DATA* ivan, CHAR_DATA*) { ivan->hit = 1; },
     "полностью восстанавливает твои здоpовье и энеpгию.", 0, 0, true},
    {"AMissingPrototype", "blindness", 500, [](CHAR_DATA*, CHAR_DATA*) { delete get_obj_index(20003); }, "", 500, 0,
     false},
    {"TheFirstOathIsFree", "lawful", 0, nullptr, "клянешься", 0, 0, true},
};

class QuestShopBuyTest : public QuestShopTest, public ::testing::WithParamInterface<QuestShopBuyCase> {};

TEST_P(QuestShopBuyTest, APurchaseCostsItsPriceOnlyWhenItTookPlace)
{
    const QuestShopBuyCase& c = GetParam();
    ivan->pcdata->quest_points = c.points;
    // Starting from 0 makes trains_after the number bought.
    ivan->train = 0;
    if (c.prepare)
        c.prepare(ivan, w.maria);
    // The log is captured from here on, after the preparation, so it covers the purchase itself.
    LogCapture log;
    std::string told = quest(std::string("buy ") + c.argument);
    told += cap.take(w.maria);
    // The riding case's links are undone before the checks, so the world is taken down without
    // them; for the other cases this changes nothing.
    ivan->rider = nullptr;
    w.maria->mount = nullptr;
    EXPECT_TRUE(shop_has(told, c.told)) << told;
    EXPECT_EQ(ivan->pcdata->quest_points, c.points_after);
    EXPECT_EQ(ivan->train, c.trains_after);
    EXPECT_EQ(shop_has(log.text(), "QP_spent: Ivan quest buy "), c.logged) << log.text();
    // This case lowered the hit points to 1, so reaching the maximum shows that the service was
    // really given and not just announced.
    if (std::string(c.name) == "Restoring") {
        EXPECT_EQ(ivan->hit, ivan->max_hit);
    }
}

// The case names become parts of the test names, so they must be unique and made of letters,
// digits or underscores only.
INSTANTIATE_TEST_SUITE_P(QuestShop, QuestShopBuyTest, ::testing::ValuesIn(buy_cases),
                         [](const ::testing::TestParamInfo<QuestShopBuyCase>& info) {
                             return std::string(info.param.name);
                         });

// The potion costs 50, so 60 points leave 10. The owner is kept twice, as a field and in the text
// a player reads.
TEST_F(QuestShopTest, AnItemBearsItsOwnersName)
{
    ivan->pcdata->quest_points = 60;
    LogCapture log;
    const std::string told = quest("buy protection");
    EXPECT_TRUE(shop_has(told, "даёт тебе")) << told;
    OBJ_DATA* potion = ivan->carrying;
    ASSERT_NE(potion, nullptr);
    EXPECT_EQ(potion->prototype->vnum, 20001);
    EXPECT_STREQ(potion->owner, "Ivan");
    // The stored text still has its colour codes around the name; they are part of the comparison.
    EXPECT_STREQ(potion->description.c_str(), "На нём нанесена надпись с именем владельца - {GIvan{x.\r\n");
    EXPECT_EQ(ivan->pcdata->quest_points, 10);
    EXPECT_TRUE(shop_has(log.text(), "QP_spent: Ivan quest buy protection|защита (50 QP)")) << log.text();
}

// The oaths: the ethos row saves the time; "pk" takes the status down one
// step, through the second row when the first one is hidden.
TEST_F(QuestShopTest, OathsChangeTheEthosAndThePkStatus)
{
    ivan->pcdata->quest_points = 10000;
    const std::string oath = quest("buy lawful");
    EXPECT_TRUE(shop_has(oath, "отныне строго следовать законам.")) << oath;
    EXPECT_EQ(ivan->pcdata->ethos, 1);
    EXPECT_EQ(ivan->pcdata->last_status_change, SHOP_NOW);
    // No time has passed since the oath, so even with thousands of points left the ethos rows are
    // gone from the list.
    EXPECT_FALSE(shop_has(quest("list"), "Смена этоса")) << "no change within three days";

    // Exactly three whole days later the rows are back, now at full price: 2 classes * 1500 = 3000
    // for a PK step.
    current_time += 3 * SHOP_DAY;
    ivan->pcdata->pk_status = 3;
    EXPECT_TRUE(shop_has(quest("buy pk"), "больше не жаждешь чужого добра."));
    EXPECT_EQ(ivan->pcdata->pk_status, 2);
    EXPECT_EQ(ivan->pcdata->pk_group, 2) << "the file keeps it";
    EXPECT_EQ(ivan->pcdata->quest_points, 10000 - 3000);

    current_time += 3 * SHOP_DAY;
    // At status 2 the "pk on" row is hidden, so the same word now reaches "pk off" and the status
    // goes from 2 straight to 0. The second 3000 brings the total to 6000.
    EXPECT_TRUE(shop_has(quest("buy pk"), "больше не жаждешь чужой крови."));
    EXPECT_EQ(ivan->pcdata->pk_status, 0);
    EXPECT_EQ(ivan->pcdata->quest_points, 10000 - 6000);
    // Comparing the whole answer also shows that nothing else was printed.
    EXPECT_EQ(quest("buy pk"), "Этого нет в списке покупок.\r\n") << "a peaceful player has no PK row";
}

} // namespace
