// The repair command: mending one's own weapons and armour, or paying a
// repairman to do it.
#include "act.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "find.h"
#include "grammar.h"
#include "handlers.h"
#include "keywords.h"
#include "learning.h"
#include "mem.h"
#include "mob_features.h"
#include "names.h"
#include "random.h"
#include "shops.h"
#include "skills.h"
#include "stats.h"
#include "visibility.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Mends one carried object per command, first by the character's own skill and then, if that
// doesn't settle it, by a paid repairman in the same room. do_repair reads the words, tries
// repair_by_oneself, and on a false answer looks for a willing repairman, prices the work, checks
// the purse and only then charges. A bow that has fewer arrows than its prototype counts as
// needing work even at full condition. Speech and scripts may change the room along the way, so
// characters are tested for validity again between steps.
constexpr int REPAIR_BOW_CLASS = 9;
// Immortals from this trust are served unseen.
constexpr int REPAIR_UNSEEN_TRUST = 102;

// The prototype test here also protects refill_bow, which reads the prototype unchecked: call that
// only after this has answered true.
bool short_of_arrows(const OBJ_DATA* obj)
{
    return obj->item_type == ITEM_WEAPON && obj->value[0] == REPAIR_BOW_CLASS && obj->prototype &&
           obj->value[1] < obj->prototype->value[1];
}

void refill_bow(OBJ_DATA* bow)
{
    // The vorpal affect and its weapon bit go together with the refill, so new arrows don't
    // inherit the enchantment.
    bow->remove_affect_type(gsn_make_vorpal);
    bow->value[4] &= ~WEAPON_VORPAL;
    bow->value[1] = bow->prototype->value[1];
}

void repairman_says(CHAR_DATA* repairman, const std::string& text)
{
    // do_say takes writable text, hence the local copy.
    std::string line = text;
    do_say(repairman, line.data());
}

// The first repairman of the room willing to serve; each unwilling one says
// why. Null, with the reason told, when nobody serves.
CHAR_DATA* willing_repairman(CHAR_DATA* ch, const FEATURE*& trade)
{
    // Collected before anyone speaks, so that the loop below never follows next_in_room from a
    // mobile that speech has moved or removed.
    std::vector<CHAR_DATA*> candidates;
    for (CHAR_DATA* mob = ch->in_room->people; mob; mob = mob->next_in_room)
        if (mob->is_npc() && !mob->undead && mob->prototype && mob->prototype->specials.find_repairman() &&
            can_see_char(ch, mob))
            candidates.push_back(mob);
    // Each objection is spoken aloud, and the room's scripts may answer it.
    for (CHAR_DATA* mob : candidates) {
        // An earlier objection may have removed this mobile or the customer, or parted them, so
        // each candidate is tested again at its turn.
        if (!mob->valid || !ch->valid || mob->in_room != ch->in_room)
            continue;
        if (ch->trust < REPAIR_UNSEEN_TRUST && !can_see_char(mob, ch)) {
            repairman_says(mob, "Я не хочу вести дела с теми, кого я не вижу.");
            continue;
        }
        if (mob->remembers(ch)) {
            act(ch, nullptr, mob, TO_CHAR | TO_SELF, POS_DEAD, "$N не желает вести с тобой дела.");
            continue;
        }
        if (mob->fighting) {
            act(ch, nullptr, mob, TO_CHAR | TO_SELF, POS_DEAD, "Подожди, $N сейчас занят$A.");
            continue;
        }
        // The caller's trade is set only together with a returned repairman; on a null result it
        // keeps its former value.
        trade = mob->prototype->specials.find_repairman();
        return mob;
    }
    if (ch->valid)
        write_to_char(candidates.empty() ? "Здесь это некому ремонтировать.\r\n"
                                         : "Никто не согласился заняться ремонтом.\r\n",
                      ch);
    return nullptr;
}

bool trade_repairs(const FEATURE* trade, int item_type)
{
    // The list ends at the first negative number; a null list means that nothing is repaired.
    const int* types = trade->repaired_types();
    for (; types && *types >= 0; ++types)
        if (*types == item_type)
            return true;
    return false;
}

int clamp_gold(int64_t gold)
{
    return int(std::clamp<int64_t>(gold, INT_MIN, INT_MAX));
}

// Takes silver units from the purse; amounts beyond one int go in parts.
void charge_silver(CHAR_DATA* ch, int64_t amount)
{
    // For example, 4500000000 silver goes as 2000000000, 2000000000 and 500000000. Zero or a
    // negative amount takes nothing.
    while (amount > 0) {
        const int part = int(std::min<int64_t>(amount, 2000000000));
        charge_money(ch, part);
        amount -= part;
    }
}

// Own repair: true when the command is over, false when it goes on to a
// repairman.
bool repair_by_oneself(CHAR_DATA* ch, const char* word, int skill)
{
    if (!word[0]) {
        write_to_char("Отремонтировать что?\r\n", ch);
        return true;
    }
    OBJ_DATA* obj = find_obj_carried(ch, word, ch, '4');
    if (!obj) {
        write_to_char("Ты не несёшь этого.\r\n", ch);
        return true;
    }
    // An undamaged bow lacking arrows returns false, which sends the same command on to a
    // repairman; any other undamaged object ends it here.
    if (obj->condition >= 100) {
        if (!short_of_arrows(obj)) {
            write_to_char("Этот предмет не повреждён.\r\n", ch);
            return true;
        }
        write_to_char("Ты не сможешь сам пополнить стрелы, придётся обратиться к кузнецу.\r\n", ch);
        return false;
    }
    if (obj->item_type != ITEM_WEAPON && obj->item_type != ITEM_ARMOR && obj->item_type != ITEM_TAIL_WEAPON) {
        write_to_char("Ты умеешь ремонтировать только оружие и броню, придётся искать ремонтника. \r\n", ch);
        return false;
    }
    // Own repair thus covers conditions 61 to 99.
    if (obj->condition <= 60) {
        write_to_char("Этот предмет повреждён слишком сильно, придётся обратиться к кузнецу.\r\n", ch);
        return false;
    }
    // The worse the damage, the longer the wait: condition 61 gives 78, 90 gives 20, and from 94
    // up the floor of 12 holds. It is imposed before the roll, so a failure costs the time too.
    wait_at_least(ch, std::max(12, 200 - 2 * obj->condition));
    if (random_percent() <= skill) {
        learn_by_use(ch, gsn_repair, true, 2);
        write_to_char("Предмет отремонтирован.\r\n", ch);
        obj->condition = 100;
        // A damaged bow mended by its owner gets its arrows back as well, though arrows alone are
        // refused above.
        if (short_of_arrows(obj))
            refill_bow(obj);
        return true;
    }
    learn_by_use(ch, gsn_repair, false, 2);
    write_to_char("Не получилось.\r\n", ch);
    // Failure doesn't end the command: do_repair goes straight on to a repairman, who may mend the
    // object for money.
    return false;
}

} // namespace

// Returns false on every path, whether or not anything was repaired.
bool do_repair(CHAR_DATA* ch, char* argument)
{
    if (!ch->in_room)
        return false;
    char word[256];
    char* rest = split_first_word(argument, word);
    // Asking for a price skips own repair, so it neither trains the skill nor risks a roll.
    const bool price_only = word[0] && keyword_matches(ch, word, "-value|-стоимость");
    const int skill = get_skill(ch, gsn_repair);
    if (skill > 0 && !price_only && repair_by_oneself(ch, word, skill))
        return false;
    if (!ch->valid)
        return false;

    const FEATURE* trade = nullptr;
    CHAR_DATA* repairman = willing_repairman(ch, trade);
    if (!repairman || !ch->valid)
        return false;
    // The first word was the price keyword, so the object's name is the next one.
    if (price_only)
        split_first_word(rest, word);
    if (!word[0]) {
        repairman_says(repairman, "Что ты хочешь отремонтировать?");
        return false;
    }
    OBJ_DATA* obj = find_obj_carried(ch, word, ch, '4');
    if (!obj) {
        repairman_says(repairman, "У тебя нет ничего такого.");
        return false;
    }
    char descr[GRAM_TEXT_SIZE];
    // Nothing is charged for an object that needs neither mending nor arrows.
    if (obj->condition >= 100 && !short_of_arrows(obj)) {
        repairman_says(repairman, std::string("Но ведь {W") + gram_string(descr, obj->short_descr, '1') +
                                      "{G в отличном состоянии!");
        return false;
    }
    if (!trade_repairs(trade, obj->item_type)) {
        repairman_says(repairman, "Это можно отремонтировать, но не у меня.");
        return false;
    }

    // In 64 bits: the cost of a costly object times the damage passes an int.
    int64_t price = ((100 - int64_t(obj->condition)) * obj->cost / 100 + int64_t(obj->level) * 10) / 100;
    // The price is in gold. With condition 40, cost 5000 and level 20 it is (60 * 5000 / 100 +
    // 200) / 100 = 32. A bow at condition 100 pays only the level part, here 2. Divisions round
    // down, so cheap work can reach 0 and is raised to 1.
    price = std::max<int64_t>(price, 1);
    bool normal_hours = true;
    char nothing[] = "";
    char* no_keeper_name = nothing;
    // Called for normal_hours alone; its result is not used. Outside normal hours the price
    // doubles, in the quote as well as in the charge.
    find_keeper(ch, no_keeper_name, normal_hours, KEEPER_REPAIR);
    if (!normal_hours)
        price *= 2;
    // These pointers were taken before find_keeper ran, so they are tested again before the object
    // is described or money moves.
    if (!ch->valid || !repairman->valid || !obj->valid)
        return false;

    char amount[GRAM_TEXT_SIZE];
    if (price_only) {
        repairman_says(repairman, std::string("Я могу отремонтировать {W") + gram_string(descr, obj->short_descr, '4') +
                                      "{G, но это будет стоить " + money_text(amount, '4', clamp_gold(price), 0) +
                                      ".");
        return false;
    }
    // Purse and price are compared in silver, 100 to the gold. With 3 gold 50 silver against a
    // price of 5, 150 silver is missing and is told as 1 gold 50 silver.
    const int64_t purse = int64_t(ch->gold) * 100 + ch->silver;
    if (purse < price * 100) {
        const int64_t missing = price * 100 - purse;
        repairman_says(repairman, std::string("У тебя не хватает ") +
                                      money_text(amount, '2', clamp_gold(missing / 100), int(missing % 100)) +
                                      " чтобы оплатить мои услуги.");
        return false;
    }
    // Every refusal lies above this point; from here on the customer pays and the repair cannot
    // fail.
    wait_at_least(ch, 12);
    charge_silver(ch, price * 100);
    // Added in 64 bits and then clamped, so a rich repairman's gold stops at the int limit instead
    // of overflowing.
    repairman->gold = clamp_gold(int64_t(repairman->gold) + price);
    act(ch, obj, repairman, TO_ROOM | TO_VIS_ANY, POS_RESTING, "$N берёт $ov у $cr, ремонтирует и возвращает $cd.");
    act(ch, obj, repairman, TO_CHAR, POS_RESTING, "$N берёт $ov, ремонтирует и возвращает тебе.");
    obj->condition = 100;
    // Tested before refill_bow, which would make the answer false. The arrows are covered by the
    // price already taken.
    if (short_of_arrows(obj)) {
        act(ch, obj, repairman, TO_ROOM | TO_VIS_ANY, POS_RESTING, "$N продаёт $cd стрелы к $od.");
        act(ch, obj, repairman, TO_CHAR, POS_RESTING, "$N пополняет твой запас стрел к $od.");
        refill_bow(obj);
    }
    return false;
}
