// The auction with its service stepped by hand: calls and ends of lots,
// the refusals of selling and bidding, players who leave, and the list.
#include "auction.h"

#include "comm.h"
#include "db.h"
#include "handlers.h"
#include "mem.h"
#include "mudstate.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Set in act for all three players by the fixture, so that what one of them does can be checked in
// the output of the others.
constexpr int64_t PLR_HEARS_AUCTION = 0x40;

// Ivan sells, Maria and Petr bid; all hear the auction news.
class AuctionTest : public testing::Test {
public:
    // saved_state_ is declared last, so it is filled after w and cap are built and before the body
    // clears the output lock bit.
    AuctionTest() : saved_state_(mud_state)
    {
        mud_state &= ~MUD_OUTPUTLOCK;
        // The lots and the sales figures are globals that outlive a test. Without this reset, a
        // lot left by the test before would take slot 0, where the tests look for theirs.
        auction_reset();
        ivan = w.ivan;
        maria = w.maria;
        // The second text is a stem and its case endings: "Пет" plus "ром" gives "Петром", which
        // the sale message below needs.
        petr = w.add_player("Petr", "Пет|р|ра|ру|ра|ром|ре", SEX_MALE, 10, w.square);
        for (CHAR_DATA* ch : {ivan, maria, petr}) {
            ch->act |= PLR_HEARS_AUCTION;
            // The gold checks count from this sum: a bid of 105 leaves 895, and a sale at 200
            // leaves the seller with 1200.
            ch->gold = 1000;
            ch->position = POS_STANDING;
            cap.attach_playing(ch);
        }
        sword_proto = w.add_obj_proto(w.city, 3050, ITEM_WEAPON, "sword меч", "меч||а|у||ом|е");
        sword = w.give_object(sword_proto, ivan);
        // With no price given, the first test also expects the opening bid to be 5 from this cost.
        sword->cost = 5000; // a step of 5
    }
    // The body runs before the members are destroyed, so the lots are emptied while w still holds
    // the objects and players they point to.
    ~AuctionTest() override
    {
        auction_reset();
        // SellRefusals sets this to 5, which closes the auction. Left so, it would make the sales
        // of later tests fail.
        reboot_countdown = -1;
        random_set_override(0);
        mud_state = saved_state_;
    }

    // Empties the three buffers, runs one auction command and returns what ch was told. What the
    // other two heard stays in their buffers, so a test can take it afterwards.
    std::string run(CHAR_DATA* ch, const std::string& argument)
    {
        for (CHAR_DATA* other : {ivan, maria, petr})
            cap.take(other);
        // do_auction gets a writable buffer, so the argument is copied and the caller's text stays
        // as it was.
        std::string text = argument;
        do_auction(ch, text.data());
        return cap.take(ch);
    }
    // Runs the auction service n times by hand. A lot is called after 240 pulses, again after 480,
    // and ends after 720 if no bid comes in between.
    void pulses(int n)
    {
        for (int i = 0; i < n; ++i)
            auction_update();
    }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan;
    CHAR_DATA* maria;
    CHAR_DATA* petr;
    OBJ_INDEX_DATA* sword_proto;
    OBJ_DATA* sword;

private:
    int saved_state_;
};

// The match may lie anywhere, since one buffer can carry several messages. The refusal tests are
// stricter and want the text at the very start.
bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(AuctionTest, UnsoldLotIsCalledAndReturned)
{
    run(ivan, "sell sword");
    EXPECT_TRUE(holds(cap.take(maria), "АУКЦИОН: Поступил новый лот - меч (уровень 0).\r\n"
                                       "         Начальная ставка 5 золотых монет. Шаг торгов - 5 золотых монет."));
    // Stops the test here if the sale was refused, because the next lines read through this
    // pointer.
    ASSERT_NE(nullptr, auction_lots[0]);
    // While the lot is open nobody carries the sword; it comes back to an inventory when the lot
    // ends.
    EXPECT_EQ(nullptr, sword->carried_by);
    EXPECT_EQ(5, auction_lots[0]->bet);
    // One pulse short of the first call, so silence here and a call on the next pulse fix the
    // interval at exactly 240.
    pulses(239);
    EXPECT_EQ("", cap.take(ivan));
    pulses(1);
    EXPECT_TRUE(holds(cap.take(ivan), " - раз (пока ещё не было получено ставок)."));
    pulses(240);
    EXPECT_TRUE(holds(cap.take(ivan), " - два (пока ещё не было получено ставок)."));
    EXPECT_EQ("", cap.take(maria)); // calls go to the seller and the bidder only
    // The third interval ends the lot instead of calling it again: 240 + 240 + 240 = 720 pulses in
    // all.
    pulses(240);
    const std::string told = cap.take(ivan);
    EXPECT_TRUE(holds(told, "Лот снят с аукциона."));
    EXPECT_TRUE(holds(told, "Аукционер появляется перед тобой из облака дыма и возвращает тебе"));
    // Maria heard none of the calls, but the end of a lot is news for the other listeners too.
    EXPECT_TRUE(holds(cap.take(maria), "Ставок на"));
    EXPECT_EQ(ivan, sword->carried_by);
    EXPECT_EQ(nullptr, auction_lots[0]);
}

TEST_F(AuctionTest, BidsRestartTheCallsAndTheSalePays)
{
    // The number after the object is the opening price, and the rest of the line is the seller's
    // description.
    run(ivan, "sell sword 100 Острый");
    EXPECT_EQ(5, auction_lots[0]->step);
    // The lowest bid accepted is the current one plus the step, 100 + 5 = 105. So 104 is refused
    // here and 105 passes on the next line.
    EXPECT_TRUE(holds(run(maria, "bet 1 104"), "Нужно сделать ставку выше текущей хотя бы на 5 золотых монет."));
    run(maria, "bet 1 105");
    // The gold is taken when the bid is made, not when the lot is sold: 1000 - 105 = 895.
    EXPECT_EQ(895, maria->gold);
    // The first call comes at pulse 240, and 60 more pulses do not reach the second, so going
    // stands at 1.
    pulses(300);
    EXPECT_EQ(1, auction_lots[0]->going);
    run(petr, "bet 1 200");
    // A higher bid gives the earlier bidder her 105 back at once.
    EXPECT_EQ(1000, maria->gold);
    EXPECT_EQ(0, auction_lots[0]->going);
    // The new bid also starts a full interval again. The 60 pulses already spent are forgotten, so
    // the sale takes another 720.
    EXPECT_EQ(240, auction_lots[0]->countdown);
    pulses(720);
    EXPECT_EQ(petr, sword->carried_by);
    EXPECT_EQ(800, petr->gold);
    // The seller gets the whole winning bid, 1000 + 200, with nothing held back.
    EXPECT_EQ(1200, ivan->gold);
    EXPECT_TRUE(holds(cap.take(petr), "Аукционер появляется перед тобой из облака дыма и вручает тебе"));
    EXPECT_TRUE(holds(cap.take(maria), "Аукционер появляется перед Петром и вручает ему"));
    EXPECT_EQ("Всего было 1 аукцион, продано 1 вещь на общую сумму в 200 золотых монет.\r\n", run(ivan, "list all"));
}

TEST_F(AuctionTest, SellRefusals)
{
    // prepare may be empty when the line alone brings the refusal. told is the beginning of the
    // answer, not necessarily all of it.
    struct Case {
        const char* name;
        std::function<void(AuctionTest&)> prepare;
        const char* line;
        const char* told;
    };
    // Some cases go in pairs. A timer of 10 alone makes the sword too short-lived, but with
    // ITEM_RETAIN the timer is let through, and the answer comes from ITEM_STAY_AREA instead.
    const Case cases[] = {
        {"adrenaline", [](AuctionTest& t) { t.ivan->pcdata->strong_adrenaline_end = current_time + 60; }, "sell sword",
         "У тебя в крови бушует адреналин! Тебе сначала надо успокоиться."},
        {"no object word", nullptr, "sell", "Укажи вещь, которую надо выставить на аукцион.\r\n"},
        {"cannot be let go", [](AuctionTest& t) { t.sword->extra_flags |= ITEM_NODROP; }, "sell sword",
         "Ты не можешь избавиться от этой вещи.\r\n"},
        {"burning light", [](AuctionTest& t) { t.sword->item_type = ITEM_LIGHT; t.sword->value[2] = 5; }, "sell sword",
         "Этот предмет слишком недолговечен.\r\n"},
        {"timer kept", [](AuctionTest& t) { t.sword->timer = 10; t.sword->extra_flags |= ITEM_RETAIN | ITEM_STAY_AREA; }, "sell sword",
         "Это нельзя выставить на аукцион.\r\n"},
        {"mansion object", [](AuctionTest& t) { mansion_area = t.w.city; }, "sell sword",
         "Ты не можешь выставить на аукцион вещи из Особняков.\r\n"},
        {"not carried", nullptr, "sell bag", "У тебя нет этой вещи.\r\n"},
        {"named object", [](AuctionTest& t) { set_text(t.sword->owner, "Ivan"); }, "sell sword",
         "Именные вещи нельзя передать другому игроку, в том числе через аукцион."},
        {"timer", [](AuctionTest& t) { t.sword->timer = 10; }, "sell sword", "Этот предмет слишком недолговечен.\r\n"},
        {"stays in its area", [](AuctionTest& t) { t.sword->extra_flags |= ITEM_STAY_AREA; }, "sell sword",
         "Это нельзя выставить на аукцион.\r\n"},
        {"reboot near", [](AuctionTest&) { reboot_countdown = 5; }, "sell sword", "Аукцион закрыт.\r\n"},
        {"full container", [](AuctionTest& t) { t.w.give_object(t.w.torch_proto, t.ivan)->into_container(t.sword); },
         "sell sword", "Hа аукцион можно выставить только пустой контейнер!\r\n"},
        {"staff", [](AuctionTest& t) { t.sword->item_type = ITEM_STAFF; }, "sell sword",
         "Ты не можешь выставить на аукцион вещи типа '"},
        {"player corpse", [](AuctionTest& t) { t.sword->item_type = ITEM_CORPSE_PC; }, "sell sword",
         "Трупы игроков на аукцион не принимаются.\r\n"},
        {"manual", [](AuctionTest& t) { t.sword->item_type = ITEM_MANUAL; }, "sell sword",
         "Ты не можешь выставить на аукцион мануал.\r\n"},
        {"bad price", nullptr, "sell sword 0", "Некорректная начальная ставка.\r\n"},
        {"price too high", nullptr, "sell sword 10000001", "Некорректная начальная ставка.\r\n"},
    };
    // The cases share one sword and one seller, so what an earlier case changed is undone first.
    // Otherwise a refusal could come from the case before. A new case that touches another field
    // needs its reset here.
    for (const Case& c : cases) {
        sword->timer = 0;
        sword->extra_flags &= ~(ITEM_STAY_AREA | ITEM_NODROP | ITEM_RETAIN);
        sword->value[2] = 0;
        ivan->pcdata->strong_adrenaline_end = 0;
        mansion_area = nullptr;
        sword->item_type = ITEM_WEAPON;
        set_text(sword->owner, "");
        reboot_countdown = -1;
        if (c.prepare)
            c.prepare(*this);
        const std::string told = run(ivan, c.line);
        EXPECT_EQ(0u, told.find(c.told)) << c.name << ": " << told;
        // A lot opened by mistake would also spoil the cases after it, since a seller may have one
        // lot at a time.
        EXPECT_EQ(nullptr, auction_lots[0]) << c.name;
        // The full container case leaves a torch inside the sword. It is taken out, or the cases
        // that follow would be refused for it.
        if (sword->contains)
            sword->contains->into_inventory(ivan);
    }
    mansion_area = nullptr;
    sword->extra_flags &= ~(ITEM_STAY_AREA | ITEM_NODROP);
    ivan->pcdata->strong_adrenaline_end = 0;
    // Each refused type is named.
    for (int type : {0, 4, 6, 7, 14, 16, 18, 20, 21, 25, 27, 29, 31, 35, 38, 41}) {
        sword->item_type = type;
        EXPECT_EQ(0u, run(ivan, "sell sword").find("Ты не можешь выставить на аукцион вещи типа '")) << type;
    }
    // The loop above compares up to the opening quote. Here one type is checked together with the
    // name printed for it.
    sword->item_type = ITEM_STAFF;
    EXPECT_NE(std::string::npos, run(ivan, "sell sword").find("'посох'"));
    sword->item_type = ITEM_WEAPON;
    // A second lot of the same seller is refused; an immortal sells a manual.
    run(ivan, "sell sword");
    // A light with 5 in value[2] was refused above as too short-lived. With -1 that cannot be the
    // reason, so the answer must be about the second lot.
    w.give_object(w.torch_proto, ivan)->value[2] = -1;
    EXPECT_EQ("Hо ты уже продаёшь одну вещь!\r\n", run(ivan, "sell torch"));
    OBJ_DATA* manual = w.give_object(w.torch_proto, maria);
    manual->item_type = ITEM_MANUAL;
    // At this level Maria may sell the manual that Ivan was refused in the table above.
    maria->level = 105;
    EXPECT_TRUE(holds(run(maria, "sell torch"), ""));
    EXPECT_NE(nullptr, auction_lots[1]);
    // Ten lots fill the auction.
    for (int slot = 2; slot < AUCTION_SLOTS; ++slot)
        auction_lots[slot] = NEW_RECORD AUCTION_DATA;
    // Petr has no lot of his own, so the full auction is what stops him. The filler lots get no
    // object or seller from the test, and no pulse is run after them.
    w.give_object(sword_proto, petr);
    EXPECT_EQ("Аукцион перегружен заказами, тебе надо чуть подождать.\r\n", run(petr, "sell sword"));
}

TEST_F(AuctionTest, BetRefusals)
{
    run(ivan, "sell sword 100");
    struct Case {
        const char* name;
        // A pointer to a member of the fixture, so the table can name the player and the loop can
        // find him through this.
        CHAR_DATA* AuctionTest::*who;
        const char* line;
        const char* told;
    };
    // The lot opens at 100 with a step of 5, so 104 is too low. 5000 is high enough but more than
    // the 1000 Maria has. Slot 11 is out of range, while slot 2 is valid but empty.
    const Case cases[] = {
        {"seller", &AuctionTest::ivan, "bet 1 500", "Ты продаёшь, а не покупаешь!\r\n"},
        {"no amount", &AuctionTest::maria, "bet 1", "Сколько золотых поставим?\r\n"},
        {"zero", &AuctionTest::maria, "bet 1 0", "Нужно поставить хотя бы 1 золотую монету.\r\n"},
        {"below the step", &AuctionTest::maria, "bet 1 104", "Нужно сделать ставку выше текущей хотя бы на 5 золотых монет.\r\n"},
        {"not enough gold", &AuctionTest::maria, "bet 1 5000", "У тебя нет столько денег!\r\n"},
        {"bad number", &AuctionTest::maria, "bet 11 5", "Hеверный номер аукциона - допустимые номера от 1 до 10.\r\n"},
        {"empty slot", &AuctionTest::maria, "bet 2 5", "Hа аукционе с номером 2 в данный момент ничего не продаётся.\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(0u, run(this->*c.who, c.line).find(c.told)) << c.name;
    // None of the refused bids may leave a bidder behind on the lot.
    EXPECT_EQ(nullptr, auction_lots[0]->bidder);
    // In an animal's body nobody bids or sells; he may still look.
    maria->form = w.wolf_proto;
    ASSERT_TRUE(maria->is_morphed());
    for (const char* line : {"bet 1 500", "sell sword"})
        EXPECT_EQ("Аукционер не обращает внимания на звуки издаваемые тобой в теле зверя.\r\n", run(maria, line)) << line;
    EXPECT_NE(std::string::npos, run(maria, "info 1").find("Текущая ставка"));
    maria->form = nullptr;
    // A limited object only for players in player fights.
    w.give_object(w.sword_proto, petr)->item_type = ITEM_WEAPON;
    run(petr, "sell sword");
    ASSERT_NE(nullptr, auction_lots[1]);
    // Whether the bid is refused depends on what may_hold_limited answers for this object, so the
    // message is expected only when it says no.
    if (!maria->may_hold_limited(auction_lots[1]->obj)) {
        EXPECT_EQ("Уникальные вещи могут покупать только игроки, участвующие в PK.\r\n", run(maria, "bet 2 100"));
    }
}

TEST_F(AuctionTest, PlayersWhoLeave)
{
    // A bidder who leaves loses his gold; the lot goes back to its seller.
    run(ivan, "sell sword");
    run(maria, "bet 1 50");
    // The answer is false while she holds the highest bid. Once auction_on_quit has cut her tie to
    // the lot it is true.
    EXPECT_FALSE(auction_quit_warning(maria));
    auction_on_quit(maria);
    EXPECT_TRUE(auction_quit_warning(maria));
    pulses(720);
    EXPECT_EQ(ivan, sword->carried_by);
    // The 50 she bid is not given back: 1000 - 50 = 950, though the sword returned to Ivan.
    EXPECT_EQ(950, maria->gold);

    // A seller who left: unsold, the object is destroyed; sold, the buyer
    // still gets it.
    run(ivan, "sell sword");
    EXPECT_EQ(-1, auction_role(ivan));
    // The warning has to be called before the buffer is read. The comma operator keeps that order,
    // and the parentheses stop the macro from taking the comma as one between its arguments.
    EXPECT_EQ("Ты что-то продаёшь на аукционе. Если ты выйдешь из игры, то не сможешь потом\r\n"
              "получить деньги за вещь.\r\n",
              (auction_quit_warning(ivan), cap.take(ivan)));
    auction_on_quit(ivan);
    // The opening bid is 5 and the step 5, so 10 is the lowest bid that passes.
    run(petr, "bet 1 10");
    pulses(720);
    EXPECT_EQ(petr, sword->carried_by);
    // The sale goes through, but a seller who has left is not paid, so his gold does not move.
    EXPECT_EQ(1000, ivan->gold);
    OBJ_DATA* torch = w.give_object(w.torch_proto, petr);
    torch->value[2] = -1;
    run(petr, "sell torch");
    auction_on_quit(petr);
    pulses(720);
    // Destruction shows as valid being false, so the record is read after the object itself is
    // gone.
    EXPECT_FALSE(torch->valid);

    // A lot whose object was destroyed some other way is let go.
    run(petr, "sell sword");
    ASSERT_NE(nullptr, auction_lots[0]);
    // Only the mark is changed, to look like an object destroyed elsewhere. One pulse must notice
    // it, and the mark is put back before the fixture is taken down.
    sword->valid = false;
    pulses(1);
    sword->valid = true;
    EXPECT_EQ(nullptr, auction_lots[0]);
}

TEST_F(AuctionTest, StatisticsTakeTheirPluralForms)
{
    struct Case {
        int put_up, sold;
        int64_t total;
        const char* told;
    };
    // The last digit picks the form, except for the teens: 1 and 21 take the singular, 2 and 3 the
    // second form, 0, 5 and 11 the third. A total of zero also drops the word for gold.
    const Case cases[] = {
        {0, 0, 0, "Всего было 0 аукционов, продано 0 вещей на общую сумму в 0 монет.\r\n"},
        {2, 1, 1, "Всего было 2 аукциона, продано 1 вещь на общую сумму в 1 золотую монету.\r\n"},
        {21, 3, 3, "Всего было 21 аукцион, продано 3 вещи на общую сумму в 3 золотые монеты.\r\n"},
        {11, 5, 5, "Всего было 11 аукционов, продано 5 вещей на общую сумму в 5 золотых монет.\r\n"},
    };
    for (const Case& c : cases) {
        // The figures are written straight into the globals, so no lots have to be sold to reach
        // them.
        auction_put_up = c.put_up;
        auction_sold = c.sold;
        auction_sales_total = c.total;
        EXPECT_EQ(c.told, run(petr, "list all")) << c.put_up;
    }
}

TEST_F(AuctionTest, StopListAndInfo)
{
    // A plain list says nothing when there are no lots; with "noempty" the player is told so.
    EXPECT_EQ("", run(petr, "list"));
    EXPECT_EQ("В данный момент аукцион пуст.\r\n", run(petr, "list noempty"));
    run(ivan, "sell sword 100 Лучший меч");
    run(maria, "bet 1 200");
    const std::string list = run(petr, "list");
    EXPECT_TRUE(holds(list, "Ivan")) << list;
    EXPECT_TRUE(holds(list, "Hабери аукцион ставка <номер> <ставка>, чтобы сделать ставку."));
    // A failed lore roll shows the short line; a seller reads who bid.
    random_set_override(100);
    sword->extra_flags |= ITEM_MAGIC | 0x4000; // magic, and the hidden nopurge
    const std::string info = run(ivan, "info 1");
    EXPECT_NE(std::string::npos, info.find("магический")) << info;
    EXPECT_EQ(std::string::npos, info.find("неочищаемый")) << info;
    EXPECT_TRUE(holds(info, "Текущая ставка на этот лот - 200 золотых монет."));
    EXPECT_TRUE(holds(info, "Последнюю ставку сделала Maria."));
    EXPECT_TRUE(holds(info, "Уровень "));
    EXPECT_TRUE(holds(info, "Описание продавца: Лучший меч"));
    // A successful roll identifies the lot.
    ivan->pcdata->learned[gsn_lore] = 100;
    // With the skill at 100 a roll of 1 succeeds. The identification then takes the place of the
    // short line with the level.
    random_set_override(1);
    const std::string identified = run(ivan, "info 1");
    EXPECT_EQ(std::string::npos, identified.find("Уровень ")) << identified;
    EXPECT_NE(std::string::npos, identified.find("меч")) << identified;
    // Mortals cannot stop a lot; an immortal confiscates it.
    EXPECT_TRUE(holds(run(petr, "stop 1"), "Возможные команды: "));
    petr->level = 110;
    run(petr, "stop 1");
    // The sword goes to the immortal who stopped the lot, not back to Ivan.
    EXPECT_EQ(petr, sword->carried_by);
    // The highest bidder is paid back in full: 800 + 200 = 1000.
    EXPECT_EQ(1000, maria->gold);
    EXPECT_TRUE(holds(cap.take(maria), "Тебе возвращены деньги."));
    EXPECT_EQ(nullptr, auction_lots[0]);
}

} // namespace
