// The shop commands: list, buy, sell and value, for goods and for pets.
#include "shops.h"

#include "act.h"
#include "arguments.h"
#include "building.h"
#include "character.h"
#include "clans.h"
#include "comm.h"
#include "db.h"
#include "find.h"
#include "grammar.h"
#include "group.h"
#include "handlers.h"
#include "keywords.h"
#include "mem.h"
#include "name_lists.h"
#include "names.h"
#include "newolc.h"
#include "newspaper.h"
#include "objects.h"
#include "act_obj.h"
#include "socials.h"
#include "speech.h"
#include "service_standins.h"
#include "stats.h"
#include "util.h"
#include "visibility.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A keeper with this number among the buy types of its shop also sells newspapers; both the
// listing and the purchase test for it through sells_newspapers.
constexpr int SHOP_NEWSPAPER_TYPE = 38;
// The most pieces one purchase may ask for. It is the only bound on goods with unlimited stock,
// where the stock check can't fail.
constexpr int SHOP_MAX_COUNT = 99;
// In silver, the lowest base price at which a keeper takes a pet. With 5 * level * level a pet of
// level 1 is worth 5 and is refused, while level 2 gives 20.
constexpr int SHOP_SMALL_PET_PRICE = 6;

// Gold and silver as one sum in silver, 100 silver to the gold: 3 gold and 25 silver give 325. The
// sum is 64 bits wide because a large gold counter times 100 doesn't fit an int.
int64_t purse(CHAR_DATA* ch)
{
    return int64_t(ch->gold) * 100 + ch->silver;
}

// A price in silver units as money words; beyond what the coin counters
// hold it is cut, which only ever shows on refused deals.
char* price_words(char* out, char case_letter, int64_t price)
{
    const int64_t gold = std::min<int64_t>(price / 100, INT_MAX);
    return money_text(out, case_letter, int(gold), int(price % 100));
}

void keeper_tells(CHAR_DATA* keeper, CHAR_DATA* ch, const char* text)
{
    tell_to_char(keeper, ch, text);
}

// Coin counters are ints, so sums are worked out in 64 bits and pass through here before they are
// stored: below zero becomes 0, too much becomes INT_MAX.
int clamp_coins(int64_t value)
{
    return int(std::clamp<int64_t>(value, 0, INT_MAX));
}

// Takes the price from the customer's purse and gives the keeper the coins
// that left it.
void pay_keeper(CHAR_DATA* ch, CHAR_DATA* keeper, int64_t price)
{
    // The keeper is credited by what the purse lost, coin by coin, so the state before the charge
    // has to be kept. Callers check first that the purse covers the price.
    const int64_t gold_before = ch->gold;
    const int64_t silver_before = ch->silver;
    // charge_money gets an int, so a larger price goes in parts: 5000000000 is charged as
    // 2000000000 twice and then 1000000000.
    while (price > 0) {
        const int part = int(std::min<int64_t>(price, 2000000000));
        charge_money(ch, part);
        price -= part;
    }
    keeper->gold = clamp_coins(int64_t(keeper->gold) + gold_before - ch->gold);
    // The difference is negative if the customer ends up with more silver than before, as when a
    // gold coin is changed; the clamp then keeps the keeper's silver from dropping below 0.
    keeper->silver = clamp_coins(int64_t(keeper->silver) + silver_before - ch->silver);
}

// Both conditions count: in a pet shop room a keeper whose first buy type is set still trades in
// goods. The keeper must have a shop, which holds for one returned by find_keeper.
bool is_pet_shop(CHAR_DATA* ch, CHAR_DATA* keeper)
{
    return (ch->in_room->room_flags & ROOM_PET_SHOP) && keeper->prototype->shop->buy_type[0] == 0;
}

bool sells_newspapers(CHAR_DATA* keeper)
{
    for (int type : keeper->prototype->shop->buy_type)
        if (type == SHOP_NEWSPAPER_TYPE)
            return true;
    return false;
}

// Separates the goods from the keeper's own things, since both hang in the same carried list. Worn
// objects, unmarked ones and those without a cost are not offered.
bool on_sale(OBJ_DATA* obj)
{
    return obj->wear_loc == WEAR_NONE && (obj->extra_flags & ITEM_FOR_SELL) && obj->cost > 0;
}

// A heap sold by weight, for which the buyer may name an amount. The prototype is required because
// unit prices are worked out from its weight and cost.
bool weighed_heap(OBJ_DATA* obj)
{
    return (obj->extra_flags & ITEM_HEAP) && !(obj->extra_flags & ITEM_COUNTHEAP) && obj->prototype;
}

// A heap sold by the piece: a single object whose number of pieces follows from its weight. It
// excludes weighed_heap, so no object is both.
bool counted_heap(OBJ_DATA* obj)
{
    return (obj->extra_flags & ITEM_HEAP) && (obj->extra_flags & ITEM_COUNTHEAP) && obj->prototype;
}

// Prototype weight units in a heap; never 0, so that prices divide by it.
int64_t heap_units(OBJ_DATA* obj)
{
    // A prototype weight of 0 counts as 1, which avoids dividing by zero. A heap of weight 50 with
    // a prototype weight of 10 holds 5 units; a remainder is dropped.
    const int unit = std::max(1, obj->prototype->weight);
    return std::max<int64_t>(1, obj->weight / unit);
}

// An empty filter lets everything through. Otherwise either the keywords or the name in the first
// grammatical case has to match.
bool filter_matches(const char* filter, OBJ_DATA* obj)
{
    return !filter[0] || name_matches_keywords(filter, obj->name) || obj_matches_in_case(filter, obj, '1');
}

// Names are stored with their case forms, so they go through gram_string before being put in a
// list line; '1' picks the nominative.
std::string nominative_of(const char* text)
{
    char out[GRAM_TEXT_SIZE];
    return gram_string(out, text, '1');
}

// The animals of a pet shop stand in the room numbered one above the shop: a shop at 3000 keeps
// them in 3001. The result is null when there is no such room, and both callers test for that.
ROOM_INDEX_DATA* pets_room(CHAR_DATA* ch)
{
    return get_room_index(ch->in_room->vnum + 1);
}

// In silver, before the shop's profit and haggling: level 10 costs 1000, that is 10 gold; a riding
// animal of that level costs 10000, and twice as much outside the shop's hours.
int64_t pet_base_price(CHAR_DATA* pet, bool normal_hours)
{
    const int64_t level = pet->level;
    int64_t price = 10 * level * level;
    if (pet->act & ACT_RIDING)
        price *= 10;
    return normal_hours ? price : price * 2;
}

// A pet shop in a player's home sells to those who may be there.
bool serves_only_the_home(CHAR_DATA* ch)
{
    ROOM_INDEX_DATA* room = ch->in_room;
    // Without a mansion area, or in a room outside it, there is no restriction.
    if (!mansion_area || room->area != mansion_area)
        return false;
    // True means the customer is turned away. Any one of the three grounds, access of 1 or either
    // kind of ownership, is enough to be served.
    return mansion_access(ch, room) != 1 && !owns_room(ch, room) && !is_room_owner(ch, room);
}

// Finds any matching creature, even one without ACT_PET, so that buy_pet can answer that it isn't
// for sale instead of claiming it isn't there. The fourth case is tried because that is the form a
// player types after "buy".
CHAR_DATA* pet_in_room(ROOM_INDEX_DATA* room, const char* name)
{
    for (CHAR_DATA* pet = room->people; pet; pet = pet->next_in_room)
        if (pet->is_npc() && (name_matches_keywords(name, pet->name) || char_matches_in_case(name, pet, '4')))
            return pet;
    return nullptr;
}

// ---------------------------------------------------------------------------
// list

void list_pets(CHAR_DATA* ch, CHAR_DATA* keeper, const char* filter, bool normal_hours)
{
    ROOM_INDEX_DATA* room = pets_room(ch);
    if (!room) {
        log_bug("Do_list: bad pet shop at vnum %d.", ch->in_room->vnum);
        write_to_char("Ты не можешь это делать здесь.\r\n", ch);
        return;
    }
    std::string out;
    // Set before the filter is applied, so an empty result can be told apart: no animals at all,
    // or none that match the filter.
    bool any_pet = false;
    int number = 0;
    char line[GRAM_TEXT_SIZE];
    for (CHAR_DATA* pet = room->people; pet; pet = pet->next_in_room) {
        if (!pet->is_npc() || !(pet->act & ACT_PET))
            continue;
        any_pet = true;
        if (filter[0] && !name_matches_keywords(filter, pet->name) && !char_matches_in_case(filter, pet, '1'))
            continue;
        if (out.empty())
            out = "[N   Ур.     Цена ] Имя\r\n";
        // The price is the one before haggling, so the purchase itself may come out differently.
        const int64_t price = pet_shop_price(keeper, pet, normal_hours);
        // The cents keep their leading zero: 10 gold 5 silver reads "10.05".
        snprintf(line, sizeof line, "[{Y%-2d{w %3d %6lld.%02d ] {Y%s{x\r\n", ++number, pet->level,
                 static_cast<long long>(price / 100), int(price % 100), nominative_of(pet->short_descr).c_str());
        out += line;
    }
    if (out.empty()) {
        write_to_char(any_pet ? "К сожалению, у нас нет таких животных.\r\n"
                              : "К сожалению, в данный момент у нас нет животных.\r\n",
                      ch);
        return;
    }
    write_to_char(literal_dollars(out.c_str()).c_str(), ch);
}

// Builds the whole table first and sends it in one go. Rows come from the keeper's carried
// objects, then from the newspapers if the keeper sells them, with one running number over both.
// The number counts printed rows, so a filter changes it.
void list_goods(CHAR_DATA* ch, CHAR_DATA* keeper, const char* filter, bool normal_hours)
{
    act(ch, nullptr, keeper, TO_ROOM, POS_RESTING, "$c-T1 проси$yшь|т| у $C-t2 список товаров.");
    const SHOP_DATA* shop = keeper->prototype->shop;
    std::string out;
    int number = 0;
    // Wider than a name buffer, since a line holds a name and the columns before it.
    char line[2 * GRAM_TEXT_SIZE];
    // The heading is added with the first row, so an empty string at the end means that nothing
    // was found.
    auto add = [&](const char* text) {
        if (out.empty())
            out = "[N   Ур.   Цена  Количество ] Предмет\r\n";
        out += text;
    };
    for (OBJ_DATA* obj = keeper->carrying; obj; obj = obj->next_content) {
        if (!on_sale(obj) || !filter_matches(filter, obj))
            continue;
        // The shop's percentage, with haggling left out: a cost of 250 at a profit_buy of 120
        // shows as 300, or 3.00. Cheap goods never fall to 0.
        int64_t price = std::max<int64_t>(1, int64_t(obj->cost) * shop->profit_buy / 100);
        if (!normal_hours)
            price *= 2;
        const std::string name = nominative_of(obj->short_descr);
        // Tested before the heap kinds: unlimited goods show no count or weight, whatever else
        // they are.
        if (obj->extra_flags & ITEM_INVENTORY) {
            snprintf(line, sizeof line, "[{Y%-2d{w %3d %4lld.%02d  не огранич.] %s\r\n", ++number, obj->level,
                     static_cast<long long>(price / 100), int(price % 100), name.c_str());
        } else if (weighed_heap(obj)) {
            // A heap's cost is for all of it, so the row shows the price of one prototype weight
            // unit: 500 for 10 units shows as 0.50.
            price = std::max<int64_t>(1, price / heap_units(obj));
            snprintf(line, sizeof line, "[{Y%-2d{w %3d %4lld.%02d  вес:%4d.%1d ] %s\r\n", ++number, obj->level,
                     static_cast<long long>(price / 100), int(price % 100), obj->weight / 10, obj->weight % 10,
                     name.c_str());
        } else {
            int64_t count = 1;
            if (counted_heap(obj)) {
                count = heap_units(obj);
                price = std::max<int64_t>(1, price / count);
            } else {
                // Neighbours that stack become one row. Moving obj itself to the last of the run
                // makes the outer loop go on behind it, so no piece is listed twice. Equal goods
                // that aren't adjacent get separate rows.
                while (obj->next_content && on_sale(obj->next_content) && obj->stacks_with(obj->next_content)) {
                    obj = obj->next_content;
                    ++count;
                }
            }
            snprintf(line, sizeof line, "[{Y%-2d{w %3d %4lld.%02d   %3lld %s ] %s\r\n", ++number, obj->level,
                     static_cast<long long>(price / 100), int(price % 100), static_cast<long long>(count),
                     plural_form(int(std::min<int64_t>(count, INT_MAX)), "штука", "штуки", "штук"), name.c_str());
        }
        add(line);
    }
    // Newspapers aren't carried by the keeper; the rows are made from the global list of papers
    // and their issues. The level column is a fixed 0.
    if (sells_newspapers(keeper)) {
        for (Newspaper* paper : newspapers) {
            const std::string paper_name = nominative_of(paper->name.c_str());
            for (NewspaperIssue* issue : paper->issues) {
                snprintf(line, sizeof line, "%s, выпуск %d", paper_name.c_str(), issue->number);
                if (filter[0] && !name_matches_keywords(filter, line))
                    break;
                const std::string issue_name = line;
                snprintf(line, sizeof line, "[{Y%-2d{w   0 %4d.%02d  не огранич.] %s\r\n", ++number,
                         paper->price / 100, paper->price % 100, issue_name.c_str());
                add(line);
            }
        }
    }
    if (out.empty()) {
        // With a filter only the customer is told, as the shop may well have other goods; without
        // one the shop is empty and the whole room hears it.
        if (filter[0])
            act(ch, nullptr, keeper, TO_CHAR, POS_RESTING, "$N говорит тебе '{GСреди моих товаров нет такого.{w'");
        else
            act(ch, nullptr, keeper, TO_ALL, POS_RESTING,
                "$N говорит $c-tr '{GИзвини, приятель$g||ница||, но я ничего не продаю. Быть может, ты мне что "
                "нибудь предложишь?{w'");
        return;
    }
    write_paged_to_char(literal_dollars(out.c_str()).c_str(), ch);
}

// ---------------------------------------------------------------------------
// buy

void buy_pet(CHAR_DATA* ch, CHAR_DATA* keeper, char* argument, bool normal_hours)
{
    // Creatures without a player behind them stop here; the clan branch below reads pcdata.
    if (ch->is_npc())
        return;
    char word[TargetSpec::NAME_SIZE];
    char* rest = split_first_word(argument, word);
    // "buy clan dog" pays from the clan bank: the first word is taken as the payer and the next
    // one becomes the name of the pet. With "buy clan" alone the word ends up empty and the
    // question below is asked.
    const bool clan_pays = word[0] && keyword_matches(ch, word, "clan|клан");
    if (clan_pays)
        split_first_word(rest, word);
    if (!word[0]) {
        write_to_char("Кого купить?\r\n", ch);
        return;
    }
    if (ch->pet) {
        write_to_char("У тебя уже есть питомец.\r\n", ch);
        return;
    }
    ROOM_INDEX_DATA* room = pets_room(ch);
    if (!room) {
        log_bug("Do_buy: bad pet shop at vnum %d.", ch->in_room->vnum);
        write_to_char("К сожалению, ты не можешь купить это здесь.\r\n", ch);
        return;
    }
    CHAR_DATA* pet = pet_in_room(room, word);
    if (!pet) {
        print_to_char(ch, "К сожалению, ты не можешь купить %s здесь.\r\n", word);
        return;
    }
    if (serves_only_the_home(ch)) {
        keeper_tells(keeper, ch, "Я не продаю ничего незнакомцам!");
        return;
    }
    if (!(pet->act & ACT_PET)) {
        act(ch, nullptr, pet, TO_CHAR, POS_DEAD, "$N не продаётся.");
        return;
    }
    if (pet->level > ch->level) {
        act(ch, nullptr, pet, TO_CHAR, POS_DEAD, "У тебя ещё мало опыта, чтобы быть хозяином $C2.");
        return;
    }
    // Haggling comes after the refusals that don't depend on the price, so a refused customer
    // doesn't haggle.
    const int64_t price = haggle(ch, keeper, pet_base_price(pet, normal_hours), true);
    // The haggling may end with one of the three gone, so they are checked again before any money
    // moves.
    if (!ch->valid || !keeper->valid || !pet->valid)
        return;
    if (clan_pays) {
        CLAN_DATA* clan = ch->pcdata->clan;
        if (!clan) {
            keeper_tells(keeper, ch, "Но ты не состоишь в клане!");
            return;
        }
        if (ch->pcdata->pk_status < 2) {
            keeper_tells(keeper, ch, "За клановые деньги могут покупать только {Y(PK) {Gи {R-PK-{G.");
            return;
        }
        // The bank counts whole gold, so the price is compared and charged in gold: 1234 silver
        // takes 12.
        if (price / 100 > clan->bank_gold) {
            keeper_tells(keeper, ch, "В Вашем клановом банке недостаточно золота.");
            return;
        }
        clan->bank_gold -= price / 100;
        keeper->gold = clamp_coins(int64_t(keeper->gold) + price / 100);
        // The clan's gold is kept in the clan file; a crash must not undo the purchase.
        save_clan_file();
    } else {
        if (purse(ch) < price) {
            act(ch, nullptr, pet, TO_CHAR, POS_DEAD, "У тебя не хватает денег, чтобы купить $C4.");
            return;
        }
        pay_keeper(ch, keeper, price);
    }

    // The animal in the back room is only the sample and stays there. The customer gets a new one
    // from the same prototype, so the shop doesn't run out.
    CHAR_DATA* bought = create_mobile(pet->prototype);
    if (!bought)
        return;
    char collar[GRAM_TEXT_SIZE];
    // The collar line is added to the description the new pet already has and carries the buyer's
    // name.
    snprintf(collar, sizeof collar, "%sHадпись на ошейнике гласит 'Я принадлежу {G%s{x'.\r\n",
             bought->description.c_str(), ch->name);
    bought->description = collar;
    bought->put_in_room(ch->in_room, true);
    char amount[GRAM_TEXT_SIZE];
    price_words(amount, '4', price);
    act(ch, nullptr, bought, TO_CHAR, POS_RESTING, "Ты покупаешь $C4 за %s.", amount);
    act(ch, nullptr, bought, TO_OTHERS, POS_RESTING, "$n приобретает себе питомца, $C4.");
    ch->set_pet(bought);
    // Run last, when the pet already stands in the room and belongs to the customer, so the script
    // finds the finished state.
    if (bought->events)
        bought->events->RunChar("INIT", bought);
}

// Unlimited goods stay on the shelf. A new object is made from the prototype and then takes over
// what may differ on the shelf piece: level, flags, affects, weight and cost. Null when no object
// could be made.
OBJ_DATA* copy_for_sale(OBJ_DATA* obj)
{
    OBJ_DATA* copy = create_object(obj->prototype, obj->level, false);
    if (!copy)
        return nullptr;
    copy->level = obj->level;
    // The copy is the customer's, no shop's goods.
    copy->extra_flags = obj->extra_flags & ~(ITEM_INVENTORY | ITEM_FOR_SELL | ITEM_HADTIMER);
    copy->wear_flags = obj->wear_flags;
    copy->affected = obj->affected;
    copy->weight = obj->weight;
    copy->cost = obj->cost;
    return copy;
}

// Reached from buy_goods when no carried object matches. Sells the first issue whose "name, выпуск
// number" text matches, using the same wording as the list, so the issue number can serve as a
// keyword too.
void buy_newspaper(CHAR_DATA* ch, CHAR_DATA* keeper, const char* word, bool normal_hours)
{
    char name[GRAM_TEXT_SIZE];
    for (Newspaper* paper : newspapers) {
        const std::string paper_name = nominative_of(paper->name.c_str());
        for (NewspaperIssue* issue : paper->issues) {
            snprintf(name, sizeof name, "%s, выпуск %d", paper_name.c_str(), issue->number);
            if (!name_matches_keywords(word, name))
                continue;
            // Made before the price is known, because its flags decide whether there is haggling.
            // From here on each refusal has to destroy it.
            OBJ_DATA* obj = newspaper_issue_object(issue);
            if (!obj)
                return;
            int64_t price = paper->price;
            if (!normal_hours)
                price *= 2;
            // Goods with ITEM_SELLEXTRACT have a fixed price: the shop's percentage is applied
            // here directly, as haggle, which would otherwise do it, isn't called.
            price = (obj->extra_flags & ITEM_SELLEXTRACT)
                        ? std::max<int64_t>(1, price * keeper->prototype->shop->profit_buy / 100)
                        : haggle(ch, keeper, price, true);
            // The lost participant and the short purse share one exit so that the object is
            // destroyed in both cases; the keeper only speaks if both are still there.
            if (!ch->valid || !keeper->valid || purse(ch) < price) {
                if (ch->valid && keeper->valid)
                    keeper_tells(keeper, ch, "У тебя не хватает денег.");
                destroy_object(obj);
                return;
            }
            pay_keeper(ch, keeper, price);
            newspaper_sale(issue, price);
            char amount[GRAM_TEXT_SIZE];
            price_words(amount, '4', price);
            act(ch, obj, nullptr, TO_OTHERS, POS_RESTING, "$n покупает $o4.");
            act(ch, obj, nullptr, TO_CHAR, POS_RESTING, "Ты покупаешь $o4 за %s.", amount);
            log_item_transfer(keeper, obj, ch, TRANSFER_BUY, false, 1);
            obj->give_to(ch);
            return;
        }
    }
    keeper_tells(keeper, ch, "Я не продаю это - смотри команду '{Elist{E{Pсписок{P'.");
}

// Picks the goods, settles quantity and stock, checks what the customer can carry, fixes the
// price, takes the money and only then moves the objects. Up to the payment each refusal leaves
// purse and stock as they were.
void buy_goods(CHAR_DATA* ch, CHAR_DATA* keeper, char* argument, bool normal_hours)
{
    if (!argument || !argument[0]) {
        write_to_char("Что купить?\r\n", ch);
        return;
    }
    TargetSpec target;
    target.parse(ch, argument, TARGET_COUNTS, '4');
    if (!target.usable || !target.name[0]) {
        write_to_char("Что купить?\r\n", ch);
        return;
    }
    OBJ_DATA* obj = nullptr;
    bool skipped = false;
    int seen = 0;
    for (OBJ_DATA* item = keeper->carrying; item && !obj; item = item->next_content) {
        if (!on_sale(item) || !can_see_obj(ch, item) ||
            !(name_matches_keywords(target.name, item->name) || obj_matches_in_case(target.name, item, '4')))
            continue;
        // Another character of the same player brought this in, so it is passed over and doesn't
        // count towards the ordinal. The warning below is given even if a different piece is
        // found.
        if (item->owned_by_alt(ch)) {
            skipped = true;
            continue;
        }
        // Counts matching pieces one by one, not the rows of the list: with ordinal 2 the first
        // match raises seen to 1 and is skipped, the second is taken. Without an ordinal the first
        // match is used.
        if (target.ordinal > 0 && ++seen < target.ordinal)
            continue;
        obj = item;
    }
    if (skipped)
        write_to_char("Предупреждение: ты не можешь купить предметы, добытые другим твоим персонажем.\r\n", ch);
    if (!obj) {
        if (sells_newspapers(keeper))
            buy_newspaper(ch, keeper, target.name, normal_hours);
        else
            keeper_tells(keeper, ch, "Я не продаю это - смотри команду '{Elist{E{Pсписок{P'.");
        return;
    }

    const bool by_weight = weighed_heap(obj);
    const bool by_units = counted_heap(obj);
    // Naming an amount only makes sense for a heap sold by weight; count heaps and single goods
    // are bought by number.
    if (target.amount != 0 && !by_weight) {
        keeper_tells(keeper, ch, "Это не продаётся на вес.");
        return;
    }
    const int64_t count = target.one ? 1 : target.count;
    // Without an amount a weighed heap is bought whole. For other goods the weight plays no part
    // in the stock, load or price.
    const int64_t weight = target.amount != 0 ? target.amount : obj->weight;
    // Stock is measured in the unit of the sale: weight for a weighed heap, pieces otherwise.
    // Single goods count from the chosen piece through the neighbours that stack with it, so like
    // goods further along the shelf aren't included.
    int64_t stock = 1;
    if (obj->extra_flags & ITEM_INVENTORY)
        stock = INT64_MAX;
    else if (by_units)
        stock = heap_units(obj);
    else if (by_weight)
        stock = obj->weight;
    else
        for (OBJ_DATA* next = obj->next_content; next && on_sale(next) && obj->stacks_with(next);
             next = next->next_content)
            ++stock;
    if ((by_weight ? weight : count) > stock) {
        keeper_tells(keeper, ch, "У меня нет так много на складе.");
        return;
    }
    if (count < 1 || count > SHOP_MAX_COUNT || weight < 0) {
        keeper_tells(keeper, ch, "Ты шутишь?");
        return;
    }
    // A part of a heap arrives as one object and takes one place in the inventory, however many
    // units it holds.
    const int items = by_weight || by_units ? 1 : int(count);
    if (!obj->fits_carry_count(ch, items)) {
        write_to_char("Ты не сможешь нести так много вещей.\r\n", ch);
        return;
    }
    const int64_t unit_weight = by_units ? std::max(1, obj->prototype->weight) : 0;
    // Uses the weight that will really be handed over: for a count heap 3 pieces of unit weight 10
    // make 30. The coins are weighed as they are before paying.
    const int64_t load = by_weight ? weight : by_units ? unit_weight * count : int64_t(obj->load_weight()) * count;
    if (load + ch->carry_weight + coin_weight(ch->gold, ch->silver) > carry_weight_limit(ch)) {
        write_to_char("Ты не сможешь нести такой большой вес.\r\n", ch);
        return;
    }

    int64_t price;
    // The heap's price follows the prototype: weight 25 of goods costing 40 per weight 10 comes to
    // 25 * 40 / 10 = 100. Multiplying first keeps the fraction that an early division would lose.
    if (by_weight)
        price = weight * obj->prototype->cost / std::max(1, obj->prototype->weight);
    else if (by_units)
        price = count * obj->cost / heap_units(obj);
    else
        price = count * obj->cost;
    if (!normal_hours)
        price *= 2;
    price = haggle(ch, keeper, price, true);
    // Besides checking that everyone is still there, this makes sure the goods haven't left the
    // keeper during the haggling.
    if (!ch->valid || !keeper->valid || !obj->valid || obj->carried_by != keeper)
        return;
    if (purse(ch) < price) {
        keeper_tells(keeper, ch, "У тебя не хватает денег.");
        return;
    }
    pay_keeper(ch, keeper, price);

    char amount[GRAM_TEXT_SIZE];
    price_words(amount, '4', price);
    const char* pieces = plural_form(int(count), "штука", "штуки", "штук");
    if (by_weight) {
        act(ch, obj, nullptr, TO_OTHERS, POS_RESTING, "$n покупает $o4.");
        act(ch, obj, nullptr, TO_CHAR, POS_RESTING, "Ты покупаешь $o4 (весом {Y%d.%d{w) за %s.", int(weight / 10),
            int(weight % 10), amount);
    } else if (count == 1) {
        act(ch, obj, nullptr, TO_OTHERS, POS_RESTING, "$n покупает $o4.");
        act(ch, obj, nullptr, TO_CHAR, POS_RESTING, "Ты покупаешь $o4 за %s.", amount);
    } else {
        act(ch, obj, nullptr, TO_OTHERS, POS_RESTING, "$n покупает $o4 ({Y%d{w %s).", int(count), pieces);
        act(ch, obj, nullptr, TO_CHAR, POS_RESTING, "Ты покупаешь $o4 ({Y%d{w %s) за %s.", int(count), pieces,
            amount);
    }
    log_item_transfer(keeper, obj, ch, TRANSFER_BUY, false, int(count));

    // The pieces are gathered first and handed over afterwards, because detaching an object breaks
    // the next_content chain the gathering follows.
    std::vector<OBJ_DATA*> bought;
    if (by_weight || by_units) {
        TargetSpec part;
        // The split is given in weight for both heap kinds, so a number of pieces is turned into
        // weight first: 3 pieces of unit weight 10 become 30.
        part.split_amount = int(by_weight ? weight : unit_weight * count);
        OBJ_DATA* piece = part.take_quantity(obj);
        bought.push_back(piece);
    } else if (obj->extra_flags & ITEM_INVENTORY) {
        for (int64_t i = 0; i < count; ++i)
            if (OBJ_DATA* copy = copy_for_sale(obj))
                bought.push_back(copy);
    } else {
        OBJ_DATA* next = obj;
        // Takes the same run of neighbours that was counted as stock, beginning with the chosen
        // piece.
        for (int64_t i = 0; i < count && next; ++i) {
            bought.push_back(next);
            next = next->next_content;
        }
    }
    for (OBJ_DATA* piece : bought) {
        if (!piece->valid)
            continue;
        // Leaving the keeper takes the shop's marks off (and a shelf timer).
        detach_obj(piece);
        piece->give_to(ch);
    }
}

// ---------------------------------------------------------------------------
// sell and value

void sell_pet(CHAR_DATA* ch, CHAR_DATA* keeper, const char* word)
{
    if (ch->is_npc())
        return;
    if (!ch->pet) {
        write_to_char("Чтобы кого-нибудь продать, надо кого-нибудь купить!\r\n", ch);
        return;
    }
    CHAR_DATA* pet = nullptr;
    // Looks at everyone visible in the room rather than just the customer's pet, so a wrong target
    // can be told apart from an absent one. The pet must therefore be present to be sold.
    for (CHAR_DATA* other = ch->in_room->people; other && !pet; other = other->next_in_room)
        if (other != ch && can_see_char(ch, other) && char_matches_in_case(word, other, '4'))
            pet = other;
    if (!pet) {
        keeper_tells(keeper, ch, "А где, собственно, товар? Шутки шутить вздумал?");
        char nothing[] = "";
        check_social(keeper, "frown", nothing);
        return;
    }
    if (pet != ch->pet) {
        write_to_char("Это не твой питомец!\r\n", ch);
        return;
    }
    if (pet->fighting) {
        keeper_tells(keeper, ch, "Я не собираюсь приобретать дерущегося питомца!");
        return;
    }
    // The prototype's level counts where there is one, so levels gained later don't raise the
    // price.
    const int64_t level = pet->prototype ? pet->prototype->level : pet->level;
    // Half the base a shop asks for a pet of that level: level 10 gives 500 here against 1000 when
    // buying. The limit is tested before the riding factor, so a riding animal of level 1 is
    // refused as well.
    const int64_t small = 5 * level * level;
    if (small < SHOP_SMALL_PET_PRICE) {
        keeper_tells(keeper, ch, "Твой питомец не стоит и гроша! Прочь, обманывай кого-нибудь другого!");
        return;
    }
    const int64_t price = haggle(ch, keeper, (pet->act & ACT_RIDING) ? small * 10 : small, false);
    if (!ch->valid || !keeper->valid || !pet->valid || ch->pet != pet)
        return;
    if (purse(keeper) < price) {
        keeper_tells(keeper, ch, "Увы, у меня не хватает денег, чтобы купить Вашего питомца...");
        return;
    }
    // Whatever the pet carries would change hands with it, so it has to be empty first.
    if (pet->carrying || pet->gold || pet->silver) {
        keeper_tells(keeper, ch, "Мне чужого не надо - сними c твоего питомца вещи и деньги!");
        return;
    }
    act(ch, nullptr, pet, TO_OTHERS, POS_RESTING, "$n продаёт $Cv.");
    charge_money(keeper, int(std::min<int64_t>(price, INT_MAX)));
    keeper->gold = std::max(keeper->gold, 0);
    keeper->silver = std::max(keeper->silver, 0);
    char amount[GRAM_TEXT_SIZE];
    price_words(amount, '4', price);
    act(ch, nullptr, pet, TO_CHAR, POS_RESTING, "Ты продаёшь $Cv за %s.", amount);
    CLAN_DATA* clan = ch->pcdata->clan;
    if (clan && ch->pcdata->pk_status > 1) {
        keeper_tells(keeper, ch, "Деньги за проданного тобою питомца отправлены в твой клановый банк!");
        // Only whole gold goes to the bank, rounded up when more than 50 silver is left over: 250
        // adds 2 gold, 251 adds 3.
        clan->bank_gold += price / 100 + (price % 100 > 50 ? 1 : 0);
        save_clan_file();
    } else {
        ch->gold = clamp_coins(int64_t(ch->gold) + price / 100);
        ch->silver = clamp_coins(int64_t(ch->silver) + price % 100);
    }
    // Comes last, as the messages above still name the pet.
    dismiss_pet(ch);
}

// The object offered to the keeper, or null after the refusal.
OBJ_DATA* offered_object(CHAR_DATA* ch, CHAR_DATA* keeper, const char* word)
{
    OBJ_DATA* obj = find_obj_carried(ch, word, ch, '4');
    // A worn object is answered as if it weren't there; it has to be taken off before it can be
    // offered.
    if (!obj || obj->wear_loc != WEAR_NONE) {
        act(keeper, nullptr, ch, TO_VICT, POS_DEAD, "$n {wговорит тебе '{GУ тебя нет этой вещи{w'.{x");
        // Only players have pcdata; for them the keeper becomes the one a reply goes to, as this
        // refusal is worded as a tell.
        if (ch->pcdata)
            ch->reply = keeper;
        return nullptr;
    }
    return obj;
}

void sell_goods(CHAR_DATA* ch, CHAR_DATA* keeper, const char* word)
{
    OBJ_DATA* obj = offered_object(ch, keeper, word);
    if (!obj || !drop_check(obj, DROP_IN_ARENA_FIGHT))
        return;
    if (!can_see_obj(keeper, obj)) {
        act(keeper, nullptr, ch, TO_VICT, POS_DEAD, "$n не видит, что ты ему предлагаешь.");
        return;
    }
    if (obj->prototype && obj->prototype->vnum == OBJ_VNUM_NEWSPAPER) {
        keeper_tells(keeper, ch, "Ну и зачем мне эта макулатура?");
        return;
    }
    // Objects whose prototype has a limit other than -1 are refused even if the shop buys their
    // type. Without a prototype only the type decides.
    if (!shop_buys_type(keeper, obj) || (obj->prototype && obj->prototype->limit != -1)) {
        act(keeper, nullptr, ch, TO_VICT, POS_DEAD, "$n не покупает такие предметы.");
        return;
    }
    if (obj->contains) {
        write_to_char("Внутри предмета что-то есть.\r\n", ch);
        return;
    }
    if (obj->cost < 1) {
        act(ch, obj, nullptr, TO_CHAR, POS_DEAD, "$o4 никто не купит.");
        return;
    }
    // Goods with ITEM_SELLEXTRACT bring a fixed share without haggling: a cost of 250 at a
    // profit_sell of 60 gives 150. At least 1 silver is paid.
    const int64_t price =
        (obj->extra_flags & ITEM_SELLEXTRACT)
            ? std::max<int64_t>(1, int64_t(obj->cost) * keeper->prototype->shop->profit_sell / 100)
            : haggle(ch, keeper, obj->cost, false);
    // Haggling may have ended with someone gone or the object out of the customer's hands, so no
    // money moves before this is checked.
    if (!ch->valid || !keeper->valid || !obj->valid || obj->carried_by != ch)
        return;
    if (purse(keeper) < price) {
        act(keeper, obj, ch, TO_VICT, POS_DEAD,
            "$n {wговорит тебе '{GЯ думаю, что у меня не хватит денег купить у тебя $o4{w'.{x");
        return;
    }
    log_item_transfer(ch, obj, keeper, TRANSFER_SELL, false, 1);
    act(ch, obj, nullptr, TO_OTHERS, POS_RESTING, "$n продаёт $ov.");
    charge_money(keeper, int(std::min<int64_t>(price, INT_MAX)));
    keeper->gold = std::max(keeper->gold, 0);
    keeper->silver = std::max(keeper->silver, 0);
    char amount[GRAM_TEXT_SIZE];
    price_words(amount, '4', price);
    act(ch, obj, nullptr, TO_CHAR, POS_RESTING, "Ты продаёшь $ov за %s.", amount);
    ch->gold = clamp_coins(int64_t(ch->gold) + price / 100);
    ch->silver = clamp_coins(int64_t(ch->silver) + price % 100);
    // The object changes hands last: the log and the messages above still describe it as the
    // customer's.
    obj->hand_to_shopkeeper(keeper);
}

} // namespace

bool do_list(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    bool normal_hours = true;
    CHAR_DATA* keeper = find_keeper(ch, argument, normal_hours, KEEPER_LIST);
    if (!keeper)
        return false;
    char filter[TargetSpec::NAME_SIZE];
    // find_keeper has already moved argument past a keeper's name, so this is the word that
    // narrows the list; it is empty if none was typed.
    split_first_word(argument, filter);
    if (is_pet_shop(ch, keeper))
        list_pets(ch, keeper, filter, normal_hours);
    else
        list_goods(ch, keeper, filter, normal_hours);
    return false;
}

bool do_buy(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    bool normal_hours = true;
    CHAR_DATA* keeper = find_keeper(ch, argument, normal_hours, KEEPER_BUY);
    // Finding the keeper can itself have effects on either side, so both are checked before the
    // trade starts.
    if (!keeper || !ch->valid || !keeper->valid)
        return false;
    if (is_pet_shop(ch, keeper))
        buy_pet(ch, keeper, argument, normal_hours);
    else
        buy_goods(ch, keeper, argument, normal_hours);
    return false;
}

namespace {

// The keeper and the thing offered: "sell thing" or "sell keeper thing",
// which names the keeper first. Null when either is missing (told).
CHAR_DATA* keeper_and_offer(CHAR_DATA* ch, char* argument, char (&word)[TargetSpec::NAME_SIZE], const char* ask)
{
    char* rest = split_first_word(argument, word);
    if (!word[0]) {
        write_to_char(ask, ch);
        return nullptr;
    }
    // With a single word it must be the thing, so find_keeper gets an empty line and takes the
    // first keeper in the room. With two or more it gets the whole line and may consume the first
    // word as a name.
    char* keeper_part = rest && rest[0] ? argument : const_cast<char*>("");
    char* keeper_line = keeper_part;
    bool normal_hours = true;
    CHAR_DATA* keeper = find_keeper(ch, keeper_line, normal_hours, KEEPER_SELL);
    if (!keeper || !ch->valid || !keeper->valid)
        return nullptr;
    // A moved pointer means the first word named the keeper, so the thing is the next one. If it
    // didn't move, as with "sell long sword" and no keeper called that, the first word stays the
    // thing.
    if (keeper_line != keeper_part)
        split_first_word(keeper_line, word);
    if (!word[0]) {
        write_to_char(ask, ch);
        return nullptr;
    }
    return keeper;
}

} // namespace

bool do_sell(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    char word[TargetSpec::NAME_SIZE];
    CHAR_DATA* keeper = keeper_and_offer(ch, argument, word, "Что именно ты хочешь продать (sell)?\r\n");
    if (!keeper)
        return false;
    if (is_pet_shop(ch, keeper))
        sell_pet(ch, keeper, word);
    else
        sell_goods(ch, keeper, word);
    return false;
}

bool do_value(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    char word[TargetSpec::NAME_SIZE];
    CHAR_DATA* keeper = keeper_and_offer(ch, argument, word, "Что оценить (value)?\r\n");
    if (!keeper)
        return false;
    OBJ_DATA* obj = offered_object(ch, keeper, word);
    if (!obj)
        return false;
    if (!can_see_obj(keeper, obj)) {
        act(keeper, nullptr, ch, TO_VICT, POS_DEAD, "$n не видит то, что ты ему предлагаешь.");
        return false;
    }
    if (!drop_check(obj, DROP_IN_ARENA_FIGHT))
        return false;
    if (!shop_buys_type(keeper, obj)) {
        act(keeper, nullptr, ch, TO_VICT, POS_DEAD, "$n не покупает такие предметы.");
        return false;
    }
    if (obj->cost <= 0) {
        act(ch, obj, nullptr, TO_CHAR, POS_DEAD, "$o4 никто не купит.");
        return false;
    }
    // The shop's plain percentage without haggling, so a sale may bring a different sum: a cost of
    // 250 at a profit_sell of 60 is valued at 150, or 1 gold 50 silver. The keeper's purse isn't
    // looked at here.
    const int64_t price = std::max<int64_t>(1, int64_t(obj->cost) * keeper->prototype->shop->profit_sell / 100);
    char amount[GRAM_TEXT_SIZE];
    price_words(amount, '4', price);
    // The Russian past tense agrees with the speaker's sex: "дал" for a male keeper, "дала" for a
    // female one, "дало" for a neutral one.
    const char* ending = keeper->sex == SEX_NEUTRAL ? "о" : keeper->sex == SEX_FEMALE ? "а" : "";
    act(keeper, obj, ch, TO_VICT, POS_DEAD, "$n {wговорит тебе '{GЯ дал%s бы тебе %s за $o4{w'.{x", ending, amount);
    return false;
}
