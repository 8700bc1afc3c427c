// The account command: a player's gold and mined gems kept with a banker.
#include "bank.h"

#include "act.h"
#include "act_obj.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "grammar.h"
#include "handlers.h"
#include "keywords.h"
#include "mem.h"
#include "mob_features.h"
#include "names.h"
#include "objects.h"
#include "util.h"

#include <climits>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Both ends belong to the range: mined() accepts 300010 and 300038 themselves.
constexpr int FIRST_MINED_VNUM = 300010;
constexpr int LAST_MINED_VNUM = 300038;
// Object costs are in hundredths of a gold coin, so 200 is the 2 gold coins named in the refusal.
// It is tested for each object, not for the sum of a pile.
constexpr int ACCOUNT_MIN_GEM_COST = 200;
constexpr size_t ACCOUNT_PUT_LIMIT = 17;
// A word of 9 characters or more is refused, a sign included, so at most 99999999 reaches the
// withdrawal and its narrowing to int cannot overflow.
constexpr size_t ACCOUNT_JOKE_DIGITS = 9;

// The banker's lines beginning "$N": the character is the actor.
void banker_line(CHAR_DATA* ch, CHAR_DATA* banker, const char* text)
{
    // The text goes through "%s", so a percent sign in it is not taken for a printf code, while
    // its $N is still expanded afterwards, with the banker as the victim.
    act(ch, nullptr, banker, TO_CHAR, POS_DEAD, "%s", text);
}

// money_text takes an int, so larger amounts are clamped and worded as 2147483647. Only the
// wording is affected; the account keeps the full 64-bit value.
std::string gold_words_in(char case_letter, int64_t gold)
{
    char out[GRAM_TEXT_SIZE];
    return money_text(out, case_letter, int(std::min<int64_t>(gold, INT_MAX)), 0);
}

bool mined(OBJ_DATA* obj)
{
    // An object without a prototype counts as not mined, so it is never accepted.
    return obj->prototype && obj->prototype->vnum >= FIRST_MINED_VNUM && obj->prototype->vnum <= LAST_MINED_VNUM;
}

// Whether the object may go into the account; tells why not.
bool gem_accepted(CHAR_DATA* ch, CHAR_DATA* banker, OBJ_DATA* obj)
{
    // Treasure, gems and jewelry of other origin get a hint about the jeweller; anything else gets
    // the shorter refusal. Both end in false.
    if (!mined(obj)) {
        if (obj->item_type == ITEM_TREASURE || obj->item_type == ITEM_GEM || obj->item_type == ITEM_JEWELRY) {
            act(banker, obj, ch, TO_VICT, POS_DEAD,
                "$n {wговорит тебе '{GЯ принимаю только драгоценные камни и металлы, добытые старателями в "
                "рудниках.{w'{x");
            act(banker, obj, ch, TO_VICT, POS_DEAD, "$n {wговорит тебе '{GТы можешь попробовать продать $o4 {Gювелиру.{w'{x");
        } else {
            act(banker, obj, ch, TO_VICT, POS_DEAD, "$n {wговорит тебе '{GЯ скупаю только драгоценные камни и металлы.{w'{x");
        }
        return false;
    }
    // A cost of 199 is refused and 200 passes. This also guarantees put_gems at least 2 whole
    // gold, which leaves something to credit after the fee.
    if (obj->cost < ACCOUNT_MIN_GEM_COST) {
        act(banker, obj, ch, TO_VICT, POS_DEAD, "$n {wговорит тебе '{GСтоимость $o2 меньше 2 золотых монет.{w'{x");
        return false;
    }
    return drop_check(obj, DROP_IN_ARENA_FIGHT);
}

void put_coins(CHAR_DATA* ch, CHAR_DATA* banker, BankRef* bank, int64_t gold, int64_t silver)
{
    // Any silver refuses the whole deposit, even when gold is named along with it.
    if (silver > 0) {
        banker_line(ch, banker, "$N говорит тебе '{GИзвините, но на счёт можно класть только золото.{w'");
        return;
    }
    // The marker for "all" must become a real amount before the range check. With an empty purse
    // it becomes 0 and is refused below.
    if (gold == TargetSpec::ALL)
        gold = ch->gold;
    if (gold <= 0 || gold > ch->gold) {
        banker_line(ch, banker, "$N говорит тебе '{GК сожалению, Вы не располагаете такой суммой.{w'");
        return;
    }
    // The log takes hundredths of a gold coin: a deposit of 5 gold is logged as 500.
    log_coin_transfer(ch, gold * 100, banker, TRANSFER_GIVE, false);
    // The check above keeps gold between 1 and the purse's own int value, so the cast loses
    // nothing and the purse cannot go negative.
    ch->gold -= int(gold);
    bank->add(gold);
    const std::string amount = gold_words_in('4', gold);
    const std::string total = gold_words_in('1', bank->balance());
    act(ch, nullptr, banker, TO_CHAR, POS_DEAD,
        "$N говорит тебе '{GВы добавляете на свой счёт {Y%s{G. Всего на счету теперь {Y%s{G.{w'", amount.c_str(),
        total.c_str());
    ch->comm |= COMM_WILLSAVE;
}

void put_gems(CHAR_DATA* ch, CHAR_DATA* banker, BankRef* bank, TargetSpec& target)
{
    std::vector<OBJ_DATA*> offered;
    for (OBJ_DATA* obj = ch->carrying; obj && !target.finished; obj = obj->next_content) {
        if (obj->wear_loc != WEAR_NONE)
            continue;
        // The first match fixes the prototype for the whole pile. Others are skipped before
        // matches() sees them, so one deposit never mixes kinds and a single name can describe it
        // in the reply.
        if (!offered.empty() && obj->prototype != offered.front()->prototype)
            continue;
        if (target.matches(nullptr, obj, nullptr))
            offered.push_back(obj);
    }
    if (offered.empty()) {
        banker_line(ch, banker, "$N говорит тебе '{GУ вас этого нет.{w'");
        return;
    }
    // Every object is looked at before any is taken.
    for (OBJ_DATA* obj : offered)
        if (!gem_accepted(ch, banker, obj))
            return;
    int64_t worth = 0;
    for (OBJ_DATA* obj : offered)
        worth += obj->cost;
    // The name is taken while the first object still exists; the reply that uses it comes after
    // all of them are destroyed.
    char name[GRAM_TEXT_SIZE];
    gram_string(name, offered.front()->short_descr, '1');
    const std::string gem_name = name;
    const int count = int(offered.size());
    for (OBJ_DATA* obj : offered) {
        // Logging reads the object, so it has to come before destroy_object. After this loop the
        // pointers in offered must not be followed.
        log_item_transfer(ch, obj, banker, TRANSFER_GIVE, false, 1);
        destroy_object(obj);
    }
    // The fee is 5% of the whole gold, rounded down, but at least 1. Three gems of cost 1550 are
    // worth 4650: 46 gold, fee 2, so 44 are credited and the odd 50 hundredths are dropped. A
    // single gem of cost 200 gives 2 gold, fee 1, credit 1.
    const int64_t fee = std::max<int64_t>(1, worth / 100 / 20);
    bank->add(worth / 100 - fee);
    const std::string sum = gold_words_in('1', worth / 100);
    const std::string fee_words = gold_words_in('1', fee);
    act(ch, nullptr, banker, TO_CHAR, POS_DEAD,
        "$N говорит тебе '{GВы добавляете на свой счёт сумму с продажи %d %s (%s) общей стоимостью %s. С вас взят "
        "банковский процент - %s.",
        count, count == 1 ? "драгоценности" : "драгоценностей", gem_name.c_str(), sum.c_str(), fee_words.c_str());
    ch->comm |= COMM_WILLSAVE;
}

void account_put(CHAR_DATA* ch, char* argument)
{
    CHAR_DATA* banker = find_banker(ch);
    if (!banker)
        return;
    BankRef* bank = bank_ref(ch);
    if (strlen(argument) >= ACCOUNT_PUT_LIMIT) {
        banker_line(ch, banker, "$N говорит тебе '{GЭто шутка такая?{w'");
        return;
    }
    TargetSpec target;
    target.parse(ch, argument, TARGET_COUNTS, '4');
    // A number with no name, as in "put 50", means gold.
    const bool bare_number = !target.name[0] && target.ordinal > 0;
    if (!target.usable || target.all || (!target.name[0] && !bare_number)) {
        banker_line(ch, banker, "$N говорит тебе '{GСколько и чего вы хотите положить на свой счёт?{w'");
        return;
    }
    // "5 silver" names coins as "5*silver" does.
    const bool counted_coins = target.ordinal > 0 && target.name[0] && !target.names_coins();
    // Coin words are tried before the inventory, so "5 gold" never searches for an object of that
    // name. Counted silver is still passed to put_coins, which gives the refusal.
    if (bare_number)
        put_coins(ch, banker, bank, target.ordinal, 0);
    else if (counted_coins && keyword_matches(ch, target.name, "gold|золото|золота"))
        put_coins(ch, banker, bank, target.ordinal, 0);
    else if (counted_coins && keyword_matches(ch, target.name, "silver|coin|coins|серебро|серебра"))
        put_coins(ch, banker, bank, 0, target.ordinal);
    else if (target.names_coins())
        put_coins(ch, banker, bank, target.gold, target.silver);
    else
        put_gems(ch, banker, bank, target);
}

void account_get(CHAR_DATA* ch, char* argument)
{
    CHAR_DATA* banker = find_banker(ch);
    if (!banker)
        return;
    char word[256];
    split_first_word(argument, word);
    if (!word[0] || !is_signed_number(word)) {
        banker_line(ch, banker, "$N говорит тебе '{GСколько золотых монет вы хотите снять со счёта?{w'");
        return;
    }
    if (strlen(word) >= ACCOUNT_JOKE_DIGITS) {
        banker_line(ch, banker,
                    "$N говорит тебе '{GЭто шутка такая? Я сообщу в вышестоящие инстанции о Ваших неблаговидных "
                    "намерениях.{w'");
        return;
    }
    const int64_t amount = strtoll(word, nullptr, 10);
    // A signed number such as "-5" gets this far. Without this test it would pass the balance
    // check and move gold from the purse into the account.
    if (amount <= 0) {
        banker_line(ch, banker,
                    "$N говорит тебе '{GЯ сообщу в вышестоящие инстанции о Ваших неблаговидных намерениях.{w'");
        return;
    }
    BankRef* bank = bank_ref(ch);
    // Gold beyond what the purse's counter holds is refused like gold not there.
    if (amount > bank->balance() || int64_t(ch->gold) + amount > INT_MAX) {
        banker_line(ch, banker, "$N говорит тебе '{GВы не располагаете ТАКОЙ суммой на своём счету.{w'");
        return;
    }
    log_coin_transfer(banker, amount * 100, ch, TRANSFER_GIVE, false);
    bank->add(-amount);
    ch->gold += int(amount);
    const std::string taken = gold_words_in('4', amount);
    // The balance is read after the withdrawal, so the reply shows what remains, as a plain number
    // without the clamp of gold_words_in.
    act(ch, nullptr, banker, TO_CHAR, POS_DEAD,
        "$N говорит тебе '{GВы сняли {Y%s{G со своего счёта, остаток на счету: {Y%" PRId64 "{G.{w'", taken.c_str(),
        bank->balance());
    ch->comm |= COMM_WILLSAVE;
}

} // namespace

// Returns the first NPC in the room whose prototype has the bankholder feature. On failure,
// including a character in no room, it tells the player itself, so callers just return on null.
CHAR_DATA* find_banker(CHAR_DATA* ch)
{
    for (CHAR_DATA* mob = ch->in_room ? ch->in_room->people : nullptr; mob; mob = mob->next_in_room)
        if (mob->is_npc() && mob->prototype && mob->prototype->specials.holds(&feature_bankholder))
            return mob;
    write_to_char("Для этого тебе необходимо придти в банк.\r\n", ch);
    return nullptr;
}

// Reading the balance works anywhere, while put and get look for a banker in the room first. Every
// path returns false, so the result does not tell success from refusal.
bool do_account(CHAR_DATA* ch, char* argument)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return false;
    char word[256];
    char* rest = split_first_word(argument, word);
    if (word[0] && keyword_matches(ch, word, "info|информация")) {
        const int64_t balance = bank_ref(ch)->balance();
        // The remainder fits an int for any balance and keeps the last digits, on which the
        // Russian plural depends: 1234021 gives 21, which takes the singular form.
        print_to_char(ch, "У Вас на счету %" PRId64 " %s.\r\n", balance,
                      plural_form(int(balance % 1000), "золотая монета",
                                  "золотые монеты", "золотых монет"));
        return false;
    }
    if (word[0] && keyword_matches(ch, word, "put|положить")) {
        account_put(ch, rest);
        return false;
    }
    if (word[0] && keyword_matches(ch, word, "get|снять")) {
        account_get(ch, rest);
        return false;
    }
    write_to_char(is_russian(ch) ? "Неправильный формат. См. {Wсправка счетбанк{x.\r\n"
                                 : "Неправильный формат. См. {Whelp account{x.\r\n",
                  ch);
    return false;
}
