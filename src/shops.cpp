/*
 * Finds the shopkeeper a character may deal with, works out prices and exchanges gold for silver.
 * find_keeper comes first in a trade: it applies the keeper's refusals and reports through
 * normal_hours whether the shop is open, which pet_shop_price turns into a doubled price. Opening
 * hours, profit percentages and the types bought come from the SHOP_DATA of the keeper's
 * prototype. Haggling and money changing count in silver, with 100 silver to one gold, and use
 * 64-bit sums. The money changer stands apart from the shop record and alters the purses itself.
 */
#include "shops.h"

#include "act.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "find.h"
#include "handlers.h"
#include "learning.h"
#include "mem.h"
#include "names.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "speech.h"
#include "stats.h"
#include "visibility.h"
#include "weather.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

namespace {

// Immortals above this trust are served whoever sees whom.
constexpr int KEEPER_SIGHT_TRUST = 101;


// The keeper's lines are spoken to the whole room.
void keeper_says(CHAR_DATA* keeper, const char* text)
{
    // do_say wants a writable argument, so the constant text is copied first.
    std::string line = text;
    do_say(keeper, line.data());
}

} // namespace

// Returns null for any refusal. The argument is moved past its first word only if that word names
// somebody in the room; otherwise it stays whole, so the caller can read it as the name of the
// goods.
CHAR_DATA* find_keeper(CHAR_DATA* ch, char*& argument, bool& normal_hours, int kind)
{
    // Set before the first return, so the caller has a defined value even when no keeper is found.
    normal_hours = true;
    if (!ch || !ch->in_room)
        return nullptr;
    // For KEEPER_REPAIR the refusals are left out and null alone tells the caller. The line about
    // closing time further down is spoken for repairs too.
    const bool silent = kind == KEEPER_REPAIR;
    const bool trusted = ch->trust > KEEPER_SIGHT_TRUST;

    CHAR_DATA* keeper = nullptr;
    char word[256];
    char* rest = split_first_word(argument ? argument : const_cast<char*>(""), word);
    if (word[0])
        keeper = find_char_in_room(ch, word, 0, '3');
    if (keeper) {
        argument = rest;
        // Naming someone who is no shopkeeper ends the search; another keeper in the room is not
        // tried in his place.
        if (!is_shopkeeper(keeper)) {
            if (!silent)
                act(ch, nullptr, keeper, TO_CHAR | TO_SELF, POS_DEAD, "$N ничего не продаёт и не покупает.");
            return nullptr;
        }
    } else {
        for (CHAR_DATA* mob = ch->in_room->people; mob && !keeper; mob = mob->next_in_room)
            if (is_shopkeeper(mob))
                keeper = mob;
    }
    // An unseen keeper gets the same answer as an absent one, so the message does not give him
    // away.
    if (!keeper || (!trusted && !can_see_char(ch, keeper))) {
        if (!silent)
            write_to_char("Здесь не с кем торговать.\r\n", ch);
        return nullptr;
    }

    // Used without a null test, so is_shopkeeper must accept only mobiles whose prototype has a
    // shop.
    const SHOP_DATA* shop = keeper->prototype->shop;
    const int hour = weather_info.hour;
    // Both hours count as open. With 8 to 20 the shop is closed at 7 and 21 but open at 20. With
    // 20 to 4 it is closed from 5 to 19.
    const bool before_opening = hour < shop->open_hour;
    // A shop open overnight is closed only between its closing and opening.
    const bool closed = shop->close_hour >= shop->open_hour ? before_opening || hour > shop->close_hour
                                                            : hour > shop->close_hour && before_opening;
    if (closed) {
        // Selling to a closed shop is refused outright. Other kinds go on with normal_hours false,
        // and applying the double price is left to the caller.
        if (kind == KEEPER_SELL) {
            keeper_says(keeper, before_opening ? "К сожалению, мы ещё не открылись, приходи позже."
                                               : "К сожалению, мы уже закрыты, приходи завтра.");
            return nullptr;
        }
        keeper_says(keeper, "В нерабочее время - двойная цена!");
        normal_hours = false;
    }

    // Sight is tested in both directions, and high trust skips both tests. It does not help
    // against a keeper who is fighting or who remembers the character.
    if (!trusted && !can_see_char(keeper, ch)) {
        if (!silent)
            keeper_says(keeper, "Я не хочу вести торговлю с теми, кого я не вижу.");
        return nullptr;
    }
    if (keeper->fighting) {
        if (!silent)
            act(ch, nullptr, keeper, TO_CHAR | TO_SELF, POS_DEAD, "Подожди, $N сейчас занят$A.");
        return nullptr;
    }
    if (keeper->remembers(ch)) {
        if (!silent)
            act(ch, nullptr, keeper, TO_CHAR | TO_SELF, POS_DEAD, "$N не желает с тобой торговать.");
        return nullptr;
    }
    return keeper;
}

// Applies the keeper's percentage and then lets the skill win back part of the difference from
// base. With base 100, profit_buy 150 and skill 50, the price is 150, the cut is 50 * 50 / 100 =
// 25, and 125 is returned.
int64_t haggle(CHAR_DATA* ch, CHAR_DATA* keeper, int64_t base, bool buying)
{
    if (base <= 0 || !keeper->prototype || !keeper->prototype->shop)
        return base;
    const SHOP_DATA* shop = keeper->prototype->shop;
    // The division rounds down, so the floor of 1 keeps cheap goods from becoming free.
    int64_t price = std::max<int64_t>(1, base * (buying ? shop->profit_buy : shop->profit_sell) / 100);
    const int skill = get_skill(ch, gsn_haggle);
    // With no difference to argue over, or no skill, there is neither a message nor any learning.
    if (price == base || skill <= 0)
        return price;
    bool success = skill >= random_percent();
    if (price > base) {
        // A won roll still counts as a failure if the cut rounds down to nothing: a difference of
        // 1 at skill 50 gives 50 / 100 = 0. The message and the learning follow this corrected
        // result.
        const int64_t cut = success ? (price - base) * skill / 100 : 0;
        success = cut > 0;
        price -= cut;
        act(ch, nullptr, keeper, TO_ALL, POS_RESTING,
            success ? "$c-Ti пытае$yшься|тся| уговорить $C4 сбавить цену, и $E соглашается."
                    : "$c-Ti пытае$yшься|тся| уговорить $C4 сбавить цену, но $E не соглашается.");
    } else {
        // The same sum upwards: base 100 with a price of 60 and skill 50 gives a rise of 20, so
        // 80.
        const int64_t rise = success ? (base - price) * skill / 100 : 0;
        success = rise > 0;
        price += rise;
        act(ch, nullptr, keeper, TO_ALL, POS_RESTING,
            success ? "$c-Ti пытае$yшься|тся| уговорить $C4 заплатить дороже, и $E соглашается."
                    : "$c-Ti пытае$yшься|тся| уговорить $C4 заплатить дороже, но $E не соглашается.");
    }
    // Learning requires that the paying side could afford the final price, so haggling over
    // something out of reach teaches nothing. The gold is widened before it is multiplied, which
    // avoids overflow.
    CHAR_DATA* payer = buying ? ch : keeper;
    if (int64_t(payer->gold) * 100 + payer->silver >= price)
        learn_by_use(ch, gsn_haggle, success, 4);
    return price;
}

bool shop_buys_type(CHAR_DATA* keeper, OBJ_DATA* obj)
{
    if (!keeper || !keeper->prototype || !keeper->prototype->shop || !obj)
        return false;
    // Tail weapons are bought wherever weapons are.
    const int type = obj->item_type == ITEM_TAIL_WEAPON ? ITEM_WEAPON : obj->item_type;
    // A zero ends the list early; a full list simply ends with the array.
    for (int trade : keeper->prototype->shop->buy_type) {
        if (trade == 0)
            break;
        if (trade == type)
            return true;
    }
    return false;
}

// Level 10 gives 1000, ten times that for a mobile with ACT_RIDING, and double again out of hours:
// 20000. A profit of 120 percent then makes 24000. A keeper without a shop record sells at 100
// percent.
int64_t pet_shop_price(CHAR_DATA* keeper, CHAR_DATA* pet, bool normal_hours)
{
    const int64_t level = pet->level;
    int64_t price = 10 * level * level;
    if (pet->act & ACT_RIDING)
        price *= 10;
    if (!normal_hours)
        price *= 2;
    const int profit = keeper->prototype && keeper->prototype->shop ? keeper->prototype->shop->profit_buy : 100;
    return std::max<int64_t>(1, price * profit / 100);
}

namespace {

void changer_tells(CHAR_DATA* changer, CHAR_DATA* giver, const char* text)
{
    tell_to_char(changer, giver, text);
}

} // namespace

// Returns false with nothing changed, or true with both purses updated. The offered coins are
// subtracted from the giver's purse at the end, so he must still be holding them when this is
// called.
bool money_changer(CHAR_DATA* giver, CHAR_DATA* changer, int gold, int silver)
{
    if (!can_see_char(changer, giver)) {
        changer_tells(changer, giver, "Извините, но я не смогу обменять вам деньги. Я не вижу вас!");
        return false;
    }
    if (gold > 0 && silver > 0) {
        changer_tells(changer, giver, "Я не понимаю: вы хотите обменять золото или серебро?");
        return false;
    }
    // 105 is the smallest sum that yields a whole gold coin: the fee is 105 / 20 = 5 and 100
    // remains. At 104 the fee is also 5, leaving 99.
    if (gold <= 0 && silver < 105) {
        changer_tells(changer, giver,
                      "Прошу прощения, но для обмена нужно хотя бы 105 серебряных монет или одна золотая.");
        return false;
    }
    const int64_t total = int64_t(gold) * 100 + silver;
    // The fee is a twentieth, rounded down. 250 silver costs 12 and returns 238 as 2 gold and 38
    // silver; 1 gold costs 5 and returns 95 silver.
    const int64_t commission = total / 20;
    const int64_t rest = total - commission;
    const int64_t gold_back = silver > 0 ? rest / 100 : 0;
    const int64_t silver_back = silver > 0 ? rest % 100 : rest;
    // The new balances are worked out in 64 bits and tested before anything is said or stored, so
    // the casts to int further down come after the range check. The changer's purse gains the fee
    // alone; the coins he hands out are not taken from it.
    const int64_t new_gold = int64_t(giver->gold) - gold + gold_back;
    const int64_t new_silver = int64_t(giver->silver) - silver + silver_back;
    const int64_t changer_silver = int64_t(changer->silver) + commission;
    // Coins that no purse can hold stay where they were.
    if (new_gold > INT_MAX || new_silver > INT_MAX || changer_silver > INT_MAX) {
        changer_tells(changer, giver, "Извините, но у меня не найдётся столько монет.");
        return false;
    }

    char given[GRAM_TEXT_SIZE];
    char returned[GRAM_TEXT_SIZE];
    money_text(given, '4', gold, silver);
    money_text(returned, '4', int(gold_back), int(silver_back));
    // Room for both money texts plus the words around them. The same buffer is used again for the
    // fee once the first line has been spoken.
    char line[2 * GRAM_TEXT_SIZE + 64];
    snprintf(line, sizeof line, "За %s я даю %s.", given, returned);
    changer_tells(changer, giver, line);
    char fee[GRAM_TEXT_SIZE];
    money_text(fee, '1', 0, int(commission));
    snprintf(line, sizeof line, "%s взят%s за услуги. Спасибо.", fee,
             plural_form(int(commission), "а", "ы", "о"));
    changer_tells(changer, giver, line);

    // The purses are written last, after every refusal has been passed, so an exchange is never
    // left half done.
    giver->gold = int(new_gold);
    giver->silver = int(new_silver);
    changer->silver = int(changer_silver);
    return true;
}
