// The auction command and its service: selling, bidding, listing, the calls
// and the end of each lot.
#include "auction.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "act.h"
#include "act_obj.h"
#include "affects.h"
#include "arguments.h"
#include "channels.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "fight_rules.h"
#include "find.h"
#include "flags.h"
#include "grammar.h"
#include "handlers.h"
#include "info_spells.h"
#include "interp.h"
#include "keywords.h"
#include "learning.h"
#include "magic.h"
#include "mem.h"
#include "names.h"
#include "objects.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "template.h"
#include "util.h"
#include "visibility.h"

// Runs a world-wide auction in which players put up one object each and others bid gold for it.
// do_auction picks a row of auction_rows, checks the player against its flags and passes the lot
// to the row's handler. auction_sell stores a lot in a free slot of auction_lots, and it stays
// there until auction_free_lot. auction_update counts every lot down and settles it at the third
// call. A bidder's gold leaves his purse at once and is kept only as lot->bet: auction_bet and
// auction_stop give it back, and auction_update passes it to the seller.
AUCTION_DATA* auction_lots[AUCTION_SLOTS];
int auction_put_up = 0;
int auction_sold = 0;
int64_t auction_sales_total = 0;

namespace {

// Who hears news of the auction: the receiver's player flag.
constexpr int64_t PLR_HEARS_AUCTION = 0x40;
// The limit itself is accepted: auction_sell takes 10000000 as an opening price and refuses
// 10000001.
constexpr int64_t MAX_START_PRICE = 10000000;
// The extra flags a player may learn of, as lore shows them; the rest are
// the game's own marks.
constexpr uint32_t LOT_SHOWN_EXTRA_LOW = 0xf75dbff7;
constexpr uint32_t LOT_SHOWN_EXTRA_HIGH = 0xc63577ee;

const char* const LIST_FORM =
    "{x #    продавец                    лот                     lvl   ставка   время\n"
    "{G---+------------+---------------------------------------+-----+--------+--------{x\n"
    "$A   $B_________ $C______________________________________ {x$D_  $E______  $F/$G{x\n";

// Flags of the sub-command rows.
constexpr int AF_IMMORTAL = 0x2;
// The first argument is a lot number. do_auction resolves it, so the handler of such a row gets a
// lot that is not null.
constexpr int AF_NUMBER = 0x4;
// Refused while the player is morphed.
constexpr int AF_NO_ANIMAL = 0x8;

// The result is copied out of the local buffer into a string, so several declined texts can stand
// side by side in one message. A null text counts as empty.
std::string declined(const char* text, char case_letter)
{
    char out[GRAM_TEXT_SIZE];
    gram_string(out, text ? text : "", case_letter);
    return out;
}

// money_text is given an int, so larger sums are shown as the largest int instead of wrapping:
// 3000000000 comes out as 2147483647. Only the text is limited, not the sum itself.
std::string money(int64_t gold, char case_letter)
{
    char out[GRAM_TEXT_SIZE];
    money_text(out, case_letter, int(std::min<int64_t>(gold, INT32_MAX)), 0);
    return out;
}

// The name is read from the object, so a message that names the lot has to be built before
// lot->obj is set to null; after that the name is empty.
std::string lot_name(AUCTION_DATA* lot, char case_letter = '1')
{
    return declined(lot->obj ? lot->obj->short_descr : "", case_letter);
}

// Either party of a lot may have left the game, so a null receiver is passed over.
void deliver_once(CHAR_DATA* ch, const char* text)
{
    if (ch)
        write_to_char(text, ch);
}

// Types 1 to 40 are accepted except those in the list; 0 and 41 are refused as out of range.
// Corpses of players and manuals have checks of their own in auction_sell.
bool refused_item_type(int type)
{
    if (type < 1 || type > 40)
        return true;
    for (int refused : {4, 6, 7, 14, 16, 18, 20, 21, 25, 27, 29, 31, 35, 38})
        if (type == refused)
            return true;
    return false;
}

// Holds a player to one lot at a time. A lot whose seller link was cleared no longer counts for
// anyone.
bool sells(CHAR_DATA* ch)
{
    for (AUCTION_DATA* lot : auction_lots)
        if (lot && lot->seller == ch)
            return true;
    return false;
}

// Any player may look at a lot. The lore roll decides how much he learns of the object, while rank
// and being the seller decide which names he sees.
void auction_info(AUCTION_DATA* lot, CHAR_DATA* ch, const char*)
{
    // auction_sell puts the opening price into bet, so a positive bet does not mean that somebody
    // has bid; lot->bidder tells that.
    if (lot->bet < 1)
        write_to_char("{wСтавок на этот лот ещё не получено.{x\r\n", ch);
    else
        print_to_char(ch, "{wТекущая ставка на этот лот - %s.\r\n", money(lot->bet, '1').c_str());
    const bool immortal = trust_level(ch) >= LEVEL_IMMORTAL;
    // The bidder's name is kept from other players, the rest of the bidders included.
    if (lot->bidder && (ch == lot->seller || immortal)) {
        const char* ending = lot->bidder->sex == SEX_FEMALE ? "а" : lot->bidder->sex == SEX_MALE ? "" : "о";
        print_to_char(ch, "Последнюю ставку сделал%s %s.\r\n", ending, lot->bidder->name);
    }
    OBJ_DATA* obj = lot->obj;
    // A fresh roll for each look: with a skill of 60, a roll of 61 fails and a roll of 60
    // succeeds. Both outcomes go to learn_by_use.
    if (get_skill(ch, gsn_lore) < number_range(1, 100)) {
        // A failed roll still gives name, type, level and flags. The 64 flag bits are cut into two
        // 32-bit halves, and each is masked so that the game's own marks stay hidden.
        print_to_char(ch, "{wЛот '{W%s{w' - %s.\r\nУровень {W%d{w. Флаги {W%s{x\r\n", lot_name(lot).c_str(),
                      item_type_table.names_of(is_russian(ch), uint64_t(obj->item_type)), obj->level,
                      extra_flag_names(is_russian(ch), uint32_t(obj->extra_flags) & LOT_SHOWN_EXTRA_LOW,
                                       uint32_t(uint64_t(obj->extra_flags) >> 32) & LOT_SHOWN_EXTRA_HIGH));
        learn_by_use(ch, gsn_lore, false, 1);
    } else {
        // A successful roll casts the identify spell on the lot's object, so the player reads the
        // spell's own report and this command needs no second description of objects.
        CastContext cast(gsn_identify, 101, ch, obj, AFFECT_FROM_SPELL);
        cast.invoke(0);
        learn_by_use(ch, gsn_lore, true, 2);
    }
    if (lot->description.length())
        write_text_to_char(("{wОписание продавца: " + std::string(lot->description.c_str()) + "{w\r\n").c_str(), ch);
    if (immortal && lot->seller)
        act(ch, nullptr, lot->seller, TO_CHAR, POS_DEAD, "Продавец: $N.");
}

// The word "all" gives the totals since the last reset instead of the table. A null word is
// allowed and means the plain table.
void auction_list(AUCTION_DATA*, CHAR_DATA* ch, const char* word)
{
    if (word && !text_differs(word, "all")) {
        print_to_char(ch, "Всего было {W%d{w %s, продано %s на общую сумму в %s.\r\n", auction_put_up,
                      plural_form(auction_put_up, "аукцион", "аукциона", "аукционов"),
                      (std::to_string(auction_sold) + " " + plural_form(auction_sold, "вещь", "вещи", "вещей")).c_str(),
                      money(auction_sales_total, '4').c_str());
        return;
    }
    bool any = false;
    for (AUCTION_DATA* lot : auction_lots)
        any = any || lot;
    if (!any) {
        // With no lots the heading is left out too, and the player is told so only for "noempty",
        // the word do_auction passes after he has named a free slot.
        if (word && !text_differs(word, "noempty"))
            write_to_char("В данный момент аукцион пуст.\r\n", ch);
        return;
    }
    // The form is built on the first call and kept for later ones, so the viewer has to be set
    // anew each time.
    static TextTemplate form(LIST_FORM);
    form.set_target(ch);
    form.print_line(0, true);
    form.print_line(1, true);
    for (AUCTION_DATA* lot : auction_lots) {
        if (!lot)
            continue;
        form.set('A', lot->slot + 1);
        // A lot with no seller left and a lot of an immortal both show the auctioneer as seller.
        // The null test must come first, as trust_level is then asked about the seller.
        const bool hidden = !lot->seller || trust_level(lot->seller) >= LEVEL_IMMORTAL;
        form.set('B', hidden ? "{YАукционер{x" : char_display_name(lot->seller), TEMPLATE_LEFT);
        form.set('C', lot_name(lot).c_str(), TEMPLATE_LEFT);
        form.set('D', lot->obj ? lot->obj->level : 0);
        form.set('E', lot->bet);
        form.set('F', lot->going);
        form.set('G', lot->countdown);
        form.print_line(2, true);
    }
    form.append("\r\nHабери {C{Eauction bet{E{Pаукцион ставка{P <номер> <ставка>{x, чтобы сделать ставку.\r\n");
    form.flush();
}

// Arguments are the object, an optional opening price and a description. All refusals stand before
// the object leaves the seller, so a refused sale changes nothing.
void auction_sell(AUCTION_DATA*, CHAR_DATA* ch, char* argument)
{
    if (check_adrenaline(ch, "У тебя в крови бушует адреналин! Тебе сначала надо успокоиться."))
        return;
    if (sells(ch)) {
        write_to_char("Hо ты уже продаёшь одну вещь!\r\n", ch);
        return;
    }
    // Takes the lowest free slot. Slots count from 0 here, while players see and type slot + 1.
    int slot = 0;
    while (slot < AUCTION_SLOTS && auction_lots[slot])
        ++slot;
    if (slot == AUCTION_SLOTS) {
        write_to_char("Аукцион перегружен заказами, тебе надо чуть подождать.\r\n", ch);
        return;
    }
    char word[256];
    char* rest = split_first_word(argument, word);
    if (!*word) {
        write_to_char("Укажи вещь, которую надо выставить на аукцион.\r\n", ch);
        return;
    }
    OBJ_DATA* obj = find_obj_carried(ch, word, ch, '4');
    // A worn object gets the same answer as a missing one; it has to be taken off first.
    if (!obj || obj->wear_loc != WEAR_NONE) {
        write_to_char("У тебя нет этой вещи.\r\n", ch);
        return;
    }
    if (!obj->can_release(0))
        return;
    if (obj->owner && *obj->owner) {
        act(ch, obj, nullptr, TO_CHAR, POS_DEAD, "Именные вещи нельзя передать другому игроку, в том числе через аукцион.");
        return;
    }
    // Refuses what could run out while it is on sale: an object with a running timer, unless it
    // has ITEM_RETAIN, and a light whose value[2] is 0 or more. A light with a negative value
    // there passes.
    if ((obj->timer > 0 && !(obj->extra_flags & ITEM_RETAIN)) || (obj->item_type == ITEM_LIGHT && obj->value[2] >= 0)) {
        write_to_char("Этот предмет слишком недолговечен.\r\n", ch);
        return;
    }
    if (obj->extra_flags & ITEM_STAY_AREA) {
        write_to_char("Это нельзя выставить на аукцион.\r\n", ch);
        return;
    }
    // A negative countdown does not close the auction; values from 0 to 5 do, so that no new lot
    // starts shortly before a reboot.
    if (reboot_countdown >= 0 && reboot_countdown <= 5) {
        write_to_char("Аукцион закрыт.\r\n", ch);
        return;
    }
    if (obj->contains) {
        write_to_char("Hа аукцион можно выставить только пустой контейнер!\r\n", ch);
        return;
    }
    // Stands before the checks for corpses and manuals, so a type on the refused list gets this
    // general answer.
    if (refused_item_type(obj->item_type)) {
        const char* type = item_type_table.names_of(is_russian(ch), uint64_t(obj->item_type));
        print_to_char(ch, "Ты не можешь выставить на аукцион вещи типа '%s'.\r\n", type);
        return;
    }
    if (obj->item_type == ITEM_CORPSE_PC) {
        write_to_char("Трупы игроков на аукцион не принимаются.\r\n", ch);
        return;
    }
    if (obj->item_type == ITEM_MANUAL && trust_level(ch) < LEVEL_IMMORTAL) {
        write_to_char("Ты не можешь выставить на аукцион мануал.\r\n", ch);
        return;
    }
    // While mansion_area is null, or the object has no prototype, this rule does not apply.
    if (mansion_area && obj->prototype && obj->prototype->area == mansion_area) {
        write_to_char("Ты не можешь выставить на аукцион вещи из Особняков.\r\n", ch);
        return;
    }
    // The price may be left out: "sword 500 fine blade" opens at 500 with the description "fine
    // blade", while "sword fine blade" opens at 5 and keeps both words as the description.
    int64_t price = 5;
    char* description = rest;
    char number[256];
    char* after_number = split_first_word(rest, number);
    if (*number && is_number_text(number)) {
        price = strtoll(number, nullptr, 10);
        // The length test refuses numbers too long for strtoll as well, whatever value it gave for
        // them.
        if (strlen(number) > 9 || price < 1 || price > MAX_START_PRICE) {
            write_to_char("Некорректная начальная ставка.\r\n", ch);
            return;
        }
        description = after_number;
    }
    // From here on only the lot refers to the object, so each way of ending the lot has to hand it
    // over or destroy it.
    obj->remove_from_carrier();
    auto* lot = NEW_RECORD AUCTION_DATA;
    lot->obj = obj;
    lot->seller = ch;
    // The opening price stands in bet with no bidder beside it, which lets auction_bet apply one
    // rule to first and later bids.
    lot->bet = int(price);
    // The step is a thousandth of the object's cost and at least 1: a cost of 25000 gives 25, and
    // a cost of 900 gives 1.
    lot->step = std::max(1, obj->cost / 1000);
    lot->description = description ? description : "";
    lot->slot = slot;
    auction_lots[slot] = lot;
    ++auction_put_up;
    auction_announce(lot, true, "Поступил новый лот - {W%s{w (уровень {W%d{w).\r\n         Начальная ставка %s. Шаг торгов - %s.",
                     lot_name(lot).c_str(), obj->level, money(lot->bet, '1').c_str(), money(lot->step, '1').c_str());
}

// The new bid is checked in full before the earlier bidder gets his gold back, so a refused bid
// leaves the lot and both purses as they were.
void auction_bet(AUCTION_DATA* lot, CHAR_DATA* ch, char* argument)
{
    if (ch == lot->seller) {
        write_to_char("Ты продаёшь, а не покупаешь!\r\n", ch);
        return;
    }
    if (lot->obj->owned_by_alt(ch)) {
        write_to_char("Ты не можешь купить этот предмет. Он добыт другим твоим персонажем. \r\n", ch);
        return;
    }
    if (!ch->may_hold_limited(lot->obj)) {
        write_to_char("Уникальные вещи могут покупать только игроки, участвующие в PK.\r\n", ch);
        return;
    }
    char word[256];
    split_first_word(argument, word);
    if (!*word) {
        write_to_char("Сколько золотых поставим?\r\n", ch);
        return;
    }
    // Text that is no number or is longer than 12 characters becomes 0 and is refused by the next
    // test, so strtoll cannot overflow.
    const int64_t amount = is_number_text(word) && strlen(word) <= 12 ? strtoll(word, nullptr, 10) : 0;
    if (amount < 1) {
        write_to_char("Нужно поставить хотя бы {Y1{w золотую монету.\r\n", ch);
        return;
    }
    // The first bid must also beat the opening price by a step: with bet 100 and step 25 the least
    // bid is 125. The sum is made in 64 bits, so it cannot overflow an int.
    if (amount < int64_t(lot->bet) + lot->step) {
        print_to_char(ch, "Нужно сделать ставку выше текущей хотя бы на %s.\r\n", money(lot->step, '4').c_str());
        return;
    }
    // Runs before the refund below, so a player who raises his own bid needs the whole new amount
    // in his purse.
    if (amount > ch->gold) {
        write_to_char("У тебя нет столько денег!\r\n", ch);
        return;
    }
    // The refund uses the old lot->bet and so must come before bet is overwritten. A bidder who
    // has left the game is null here, and nothing is paid back.
    if (CHAR_DATA* previous = lot->bidder) {
        previous->gold += lot->bet;
        // An outbid player is told here, because auction_announce below reaches only the seller
        // and the new bidder.
        if (previous != lot->seller)
            print_to_char(previous, "{YАУКЦИОН [%d]: {wСтавка в %s на {W%s{w принята.\r\n", lot->slot + 1,
                          money(amount, '4').c_str(), lot_name(lot, '4').c_str());
    }
    lot->bidder = ch;
    // The gold is taken when the bid is made, not at the sale, so the bidder cannot spend it
    // meanwhile.
    ch->gold -= int(amount);
    lot->bet = int(amount);
    // Each bid starts the calls afresh: a bid after the second call gives the lot three more calls
    // of AUCTION_COUNTDOWN pulses each.
    lot->going = 0;
    lot->countdown = AUCTION_COUNTDOWN;
    auction_announce(lot, false, "Ставка в %s на {W%s{w принята.", money(amount, '4').c_str(),
                     lot_name(lot, '4').c_str());
}

// The object goes to the immortal who stops the lot, not back to the seller, and the standing bid
// is refunded.
void auction_stop(AUCTION_DATA* lot, CHAR_DATA* ch, char*)
{
    // Announced first, while lot->obj still gives the name.
    auction_announce(lot, true, "Продажа остановлена {DБессмертными{w. Лот %s конфискован.", lot_name(lot).c_str());
    lot->obj->into_inventory(ch);
    lot->obj = nullptr;
    if (lot->bidder) {
        lot->bidder->gold += lot->bet;
        write_to_char("Тебе возвращены деньги.\r\n", lot->bidder);
    }
    auction_free_lot(lot);
}

// One sub-command: what do_auction matches, checks and calls.
struct AuctionRow {
    NAME_PAIR name;
    int flags;
    // The lowest position in which the command works; 0 sets no real limit.
    int position;
    // The lot is null for rows without AF_NUMBER. The argument is what follows the words already
    // taken, and is never null.
    void (*handler)(AUCTION_DATA* lot, CHAR_DATA* ch, char* argument);
};

void info_row(AUCTION_DATA* lot, CHAR_DATA* ch, char* argument) { auction_info(lot, ch, argument); }
// Cuts the argument down to its first word, since auction_list compares whole words.
void list_row(AUCTION_DATA* lot, CHAR_DATA* ch, char* argument)
{
    char word[256];
    split_first_word(argument, word);
    auction_list(lot, ch, word);
}

// Searched from the top, and the first matching name wins, so the order matters if two names can
// match the same input. The help text lists the commands in this order too.
const AuctionRow auction_rows[] = {
    {{"info", "информация"}, AF_NUMBER, 0, info_row},
    {{"sell", "лот"}, AF_NO_ANIMAL, 5, auction_sell},
    {{"list", "список"}, 0, 0, list_row},
    {{"stop", "остановить"}, AF_IMMORTAL | AF_NUMBER, 0, auction_stop},
    {{"bet", "ставка"}, AF_NUMBER | AF_NO_ANIMAL, 5, auction_bet},
};

} // namespace

// Frees the record and its slot, and settles neither object nor gold; callers do that first. The
// slot is cleared only if it still holds this very lot, so another lot cannot be dropped by
// mistake.
void auction_free_lot(AUCTION_DATA* lot)
{
    if (!lot)
        return;
    if (lot->slot >= 0 && lot->slot < AUCTION_SLOTS && auction_lots[lot->slot] == lot)
        auction_lots[lot->slot] = nullptr;
    delete lot;
}

// With to_everyone set, the lot itself is not used. Otherwise the seller and the bidder of this
// moment are told, so auction_bet calls it after storing the new bidder.
void auction_announce(AUCTION_DATA* lot, bool to_everyone, const char* format, ...)
{
    char text[GRAM_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    // Text longer than the buffer is cut, not overrun.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const std::string line = std::string("{YАУКЦИОН: {w") + text;
    if (to_everyone) {
        announce(line.c_str(), PLR_HEARS_AUCTION, 0);
        return;
    }
    const std::string told = line + "\r\n";
    deliver_once(lot->seller, told.c_str());
    // Keeps one character from hearing the same line twice if he stands in both places.
    if (lot->bidder != lot->seller)
        deliver_once(lot->bidder, told.c_str());
}

// Selling outranks bidding: the first pass goes through all the slots for a seller, so a player
// who sells lot 5 and bids on lot 1 gets -1.
int auction_role(CHAR_DATA* ch)
{
    for (AUCTION_DATA* lot : auction_lots) {
        if (lot && lot->seller == ch)
            return -1;
    }
    for (AUCTION_DATA* lot : auction_lots) {
        if (lot && lot->bidder == ch)
            return 1;
    }
    return 0;
}

void auction_reset()
{
    note_boot_step("auction_reset");
    // The loop takes the slots by reference, so that the slot itself is set to null after the
    // delete and not a copy of it.
    for (AUCTION_DATA*& lot : auction_lots) {
        delete lot;
        lot = nullptr;
    }
    auction_put_up = 0;
    auction_sold = 0;
    auction_sales_total = 0;
}

// Only the links are cut; the lots run on and no gold is returned. A lot without its bidder can
// still be bid on, and ends as unsold if nobody does.
void auction_on_quit(CHAR_DATA* ch)
{
    for (AUCTION_DATA* lot : auction_lots) {
        if (!lot)
            continue;
        if (lot->seller == ch)
            lot->seller = nullptr;
        if (lot->bidder == ch)
            lot->bidder = nullptr;
    }
}

// Only warns and answers; it changes no lot. The links are cut by auction_on_quit.
bool auction_quit_warning(CHAR_DATA* ch)
{
    switch (auction_role(ch)) {
    case -1:
        write_to_char("Ты что-то продаёшь на аукционе. Если ты выйдешь из игры, то не сможешь потом\r\n"
                      "получить деньги за вещь.\r\n",
                      ch);
        return false;
    case 1:
        write_to_char("Ты что-то покупаешь на аукционе. Если ты выйдешь из игры, то не сможешь потом\r\n"
                      "получить вещь, за которую торгуешься, и потеряешь поставленные деньги.\r\n",
                      ch);
        return false;
    default:
        return true;
    }
}

namespace {

// The links are kept across pulses: one that died without leaving the
// game the usual way is dropped.
void forget_dead_links(AUCTION_DATA* lot)
{
    if (lot->seller && !lot->seller->valid)
        lot->seller = nullptr;
    if (lot->bidder && !lot->bidder->valid)
        lot->bidder = nullptr;
}

} // namespace

// Counts down every lot once per pulse. After the last bid a lot gets its first call at pulse 240
// and its second at 480, and ends at 720.
void auction_update()
{
    for (AUCTION_DATA* lot : auction_lots) {
        if (!lot)
            continue;
        forget_dead_links(lot);
        if (!lot->obj || !lot->obj->valid) {
            log_bug("auction_update: the object of lot %d is gone", lot->slot + 1);
            auction_free_lot(lot);
            continue;
        }
        // Passes on only when the countdown reaches 0, which is once in AUCTION_COUNTDOWN pulses.
        if (--lot->countdown >= 1)
            continue;
        lot->countdown = AUCTION_COUNTDOWN;
        ++lot->going;
        // The first two calls go to the seller and the bidder alone; the third falls through to
        // the settlement below.
        if (lot->going < 3) {
            if (lot->bet < 1)
                auction_announce(lot, false, "{W%s{w - %s (пока ещё не было получено ставок).", lot_name(lot).c_str(),
                                 money(lot->bet, '1').c_str());
            else
                auction_announce(lot, false, "{W%s{w - %s - %s%s.", lot_name(lot).c_str(), money(lot->bet, '1').c_str(),
                                 lot->going == 1 ? "раз" : "два",
                                 lot->bidder ? "" : " (пока ещё не было получено ставок)");
            continue;
        }
        OBJ_DATA* obj = lot->obj;
        // The bidder decides here, as bet is positive from the opening price on. A lot whose
        // bidder has left therefore takes the unsold branch.
        if (lot->bet > 0 && lot->bidder) {
            CHAR_DATA* buyer = lot->bidder;
            auction_announce(lot, true, "Лот {W%s{w продан {W%s{w за %s.", lot_name(lot).c_str(),
                             declined(buyer->short_descr && *buyer->short_descr ? buyer->short_descr : buyer->name, '3')
                                 .c_str(),
                             money(lot->bet, '4').c_str());
            // The lot lets go of the object before the buyer gets it; obj keeps it for the
            // messages. The announcement above had to come earlier, as it reads the name through
            // the lot.
            lot->obj = nullptr;
            obj->into_inventory(buyer);
            act(buyer, obj, nullptr, TO_CHAR, POS_DEAD,
                "{YАукционер{x появляется перед тобой из облака дыма и вручает тебе {W$o4{w.");
            act(buyer, obj, nullptr, TO_ROOM, POS_RESTING,
                "{YАукционер{x появляется перед $ct и вручает $m {W$o4{w.");
            // The buyer paid when he bid, so only the seller's purse changes. If the seller has
            // left, nobody gets the gold, yet the sale still counts in the totals.
            if (lot->seller)
                lot->seller->gold += lot->bet;
            ++auction_sold;
            auction_sales_total += lot->bet;
        } else {
            auction_announce(lot, true, "Ставок на {W%s{w не получено. Лот снят с аукциона.", lot_name(lot, '4').c_str());
            lot->obj = nullptr;
            // An unsold object goes back to its seller; with no seller left it is destroyed, as
            // nobody else holds it.
            if (CHAR_DATA* seller = lot->seller) {
                obj->into_inventory(seller);
                act(seller, obj, nullptr, TO_CHAR, POS_DEAD,
                    "{YАукционер{x появляется перед тобой из облака дыма и возвращает тебе {W$o4{w.");
                act(seller, obj, nullptr, TO_ROOM, POS_RESTING,
                    "{YАукционер{x появляется перед $ct и возвращает $m {W$o4{w.");
            } else {
                destroy_object(obj);
            }
        }
        // This clears the slot in the array; the loop goes on unharmed because its lot is a copy
        // of the pointer.
        auction_free_lot(lot);
    }
}

// Checks run from the player to the command, its position, the lot number and the animal form, and
// only then is the handler called. The result is false on every path.
bool do_auction(CHAR_DATA* ch, char* argument)
{
    if (!ch || ch->is_npc())
        return false;
    if (ch->in_labyrinth()) {
        write_to_char("Сейчас ты не можешь пользоваться аукционом.\r\n", ch);
        return false;
    }
    const bool immortal = trust_level(ch) >= LEVEL_IMMORTAL;
    char word[256];
    char* rest = split_first_word(argument, word);
    const AuctionRow* row = nullptr;
    if (*word) {
        for (const AuctionRow& r : auction_rows) {
            // For others an immortal row does not exist: its name is not matched here, nor is it
            // shown in the help below.
            if ((r.flags & AF_IMMORTAL) && !immortal)
                continue;
            if (pair_name_matches(&r.name, ch, word)) {
                row = &r;
                break;
            }
        }
    }
    if (!row) {
        std::string text = "{wВозможные команды: {C";
        for (const AuctionRow& r : auction_rows) {
            if ((r.flags & AF_IMMORTAL) && !immortal)
                continue;
            text += bilingual_name(&r.name, ch);
            text += " ";
        }
        text += "\r\n{wТакже стоит почитать {W{Ehelp auction{E{Pсправка аукцион{P{x\r\n";
        write_to_char(text.c_str(), ch);
        return false;
    }
    if (ch->position < row->position) {
        explain_position(ch);
        return false;
    }
    AUCTION_DATA* lot = nullptr;
    if (row->flags & AF_NUMBER) {
        char number[256];
        rest = split_first_word(rest, number);
        if (!*number || !is_number_text(number)) {
            // A missing or unreadable number shows the lots to choose from, and prints nothing
            // when there are none.
            auction_list(nullptr, ch, "");
            return false;
        }
        // More than 6 characters count as 0, which the range test refuses, so atoi never meets a
        // number too large for it.
        const int n = strlen(number) > 6 ? 0 : atoi(number);
        if (n < 1 || n > AUCTION_SLOTS) {
            print_to_char(ch, "Hеверный номер аукциона - допустимые номера от 1 до %d.\r\n", AUCTION_SLOTS);
            return false;
        }
        lot = auction_lots[n - 1];
        if (!lot) {
            print_to_char(ch, "Hа аукционе с номером %d в данный момент ничего не продаётся.\r\n", n);
            auction_list(nullptr, ch, "noempty");
            return false;
        }
    }
    if ((row->flags & AF_NO_ANIMAL) && ch->is_morphed()) {
        write_to_char("{YАукционер{x не обращает внимания на звуки издаваемые тобой в теле зверя.\r\n", ch);
        return false;
    }
    // A null rest becomes an empty string, so the handlers can split it without a test.
    row->handler(lot, ch, rest ? rest : const_cast<char*>(""));
    return false;
}
