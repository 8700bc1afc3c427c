/*
 * Sells goods and status changes for quest points, driven by one table of rows. Listing and buying
 * both find the questmaster, then ask quest_shop_price() about each row; a negative answer hides
 * the row from that player. A purchase either creates the row's object or runs its action, and
 * points are taken only when that step returns true. Ethos and PK changes share one timestamp,
 * last_status_change, so an oath of either kind restarts the waiting time for both.
 */
#include "quest_shop.h"

#include <cstdarg>
#include <cstdio>

#include "act.h"
#include "arguments.h"
#include "channels.h"
#include "comm.h"
#include "db.h"
#include "fight.h"
#include "fight_rules.h"
#include "keywords.h"
#include "lookup.h"
#include "mem.h"
#include "save.h"
#include "util.h"
#include "wear.h"

namespace {

constexpr int ETHOS_LAWFUL = 1;
constexpr int ETHOS_NEUTRAL = 2;
constexpr int ETHOS_CHAOTIC = 3;
constexpr int PK_PEACEFUL = 0;
constexpr int PK_KILLER = 2;
constexpr int PK_LOOTER = 3;
constexpr int SECONDS_PER_DAY = 86400;
constexpr int ETHOS_BASE_PRICE = 750;
constexpr int PK_BASE_PRICE = 1500;
// Who hears of a changed PK status: the receivers' player flag.
constexpr int64_t PK_NEWS_RECEIVERS = 32;

const char* const BUY_HINT =
    "Для того, чтобы купить что-нибудь, наберите: {C{Equest buy{E{Pквест купить{P <покупка>{x.\r\n";

// Like every action in the table, it returns true to have quest_buy() charge the price; false
// means nothing was sold and no points are taken.
bool buy_trains(CHAR_DATA* ch, CHAR_DATA* questmaster)
{
    ch->train += 3;
    act(ch, nullptr, questmaster, TO_ROOM, POS_RESTING, "$N даёт 3 тренировки $cd.");
    act(ch, nullptr, questmaster, TO_CHAR | TO_SELF, POS_DEAD, "$N даёт тебе 3 тренировки.");
    return true;
}

bool buy_restoring(CHAR_DATA* ch, CHAR_DATA* questmaster)
{
    // Refusing comes before any change, so a false result leaves the player exactly as he was.
    if (check_adrenaline(ch, "Тебе не продадут это, пока ты не успокоишься."))
        return false;
    ch->hit = ch->max_hit;
    ch->mana = ch->max_mana;
    ch->move = ch->max_move;
    // Called once the hit points are full, so the position is worked out from the new values and
    // not from the wounded ones.
    refresh_position(ch);
    act(ch, nullptr, questmaster, TO_ROOM, POS_RESTING, "$N полностью восстанавливает здоpовье и энеpгию $cd!");
    act(ch, nullptr, questmaster, TO_CHAR | TO_SELF, POS_DEAD, "$N полностью восстанавливает твои здоpовье и энеpгию.");
    return true;
}

// The oath is taken before everyone present and counts from now.
void take_oath(CHAR_DATA* ch, CHAR_DATA* questmaster, const char* oath)
{
    act(ch, nullptr, questmaster, TO_ALL, POS_RESTING, "%s", oath);
    ch->pcdata->last_status_change = current_time;
}

// The oath is taken before the save so that the file holds the new ethos together with the time it
// was changed.
bool buy_ethos(CHAR_DATA* ch, CHAR_DATA* questmaster, int ethos, const char* oath)
{
    ch->pcdata->ethos = ethos;
    take_oath(ch, questmaster, oath);
    save_character(ch);
    return true;
}

bool buy_lawful(CHAR_DATA* ch, CHAR_DATA* questmaster)
{
    return buy_ethos(ch, questmaster, ETHOS_LAWFUL, "$c-Ti кляне$yшься|тся| $Cd отныне строго следовать законам.");
}

bool buy_neutral(CHAR_DATA* ch, CHAR_DATA* questmaster)
{
    return buy_ethos(ch, questmaster, ETHOS_NEUTRAL,
                     "$c-Ti кляне$yшься|тся| $Cd, что буде$yшь|т| отныне следовать законам... но в разумных пределах.");
}

bool buy_chaotic(CHAR_DATA* ch, CHAR_DATA* questmaster)
{
    return buy_ethos(ch, questmaster, ETHOS_CHAOTIC,
                     "$c-Ti кляне$yшься|тся| $Cd, что буде$yшь|т| отныне всегда нарушать законы, когда это выгодно.");
}

bool buy_pk_status(CHAR_DATA* ch, CHAR_DATA* questmaster, int status, const char* oath, const char* news)
{
    // The file keeps the status as its PK group: both change together.
    ch->pcdata->pk_status = ch->pcdata->pk_group = status;
    // The new status is already set here, so the news and the check of worn objects both run with
    // it in place. The save comes last and so includes whatever that check changed.
    take_oath(ch, questmaster, oath);
    announcef(ch, nullptr, POS_DEAD, 0, MAX_LEVEL, PK_NEWS_RECEIVERS, 0, "%s", news);
    ch->check_worn_objects(WORN_CHECK_PK);
    save_character(ch);
    return true;
}

bool buy_pk_on(CHAR_DATA* ch, CHAR_DATA* questmaster)
{
    return buy_pk_status(ch, questmaster, PK_KILLER,
                         "$c-Ti кляне$yшься|тся| $Cd, что больше не жажде$yшь|т| чужого добра.",
                         "$N теперь {Y(PK){w!");
}

bool buy_pk_off(CHAR_DATA* ch, CHAR_DATA* questmaster)
{
    return buy_pk_status(ch, questmaster, PK_PEACEFUL,
                         "$c-Ti кляне$yшься|тся| $Cd, что больше не жажде$yшь|т| чужой крови.",
                         "$N больше не {Y(PK){w!");
}

// Both ends are sold only to a neutral character. Going from lawful to chaotic therefore takes two
// purchases, by way of neutral, with the waiting time between them.
int price_lawful_chaotic(CHAR_DATA* ch)
{
    return ch->pcdata->ethos == ETHOS_NEUTRAL ? ethos_change_price(ch, ETHOS_BASE_PRICE) : -1;
}

int price_neutral(CHAR_DATA* ch)
{
    return ch->pcdata->ethos != ETHOS_NEUTRAL ? ethos_change_price(ch, ETHOS_BASE_PRICE) : -1;
}

// Status 3 can only move to 2 here, and price_pk_off() takes 2 to 0, so leaving PK altogether from
// 3 takes two oaths. A character with status 0 is offered neither row.
int price_pk_on(CHAR_DATA* ch)
{
    return ch->pcdata->pk_status == PK_LOOTER ? ethos_change_price(ch, PK_BASE_PRICE) : -1;
}

int price_pk_off(CHAR_DATA* ch)
{
    return ch->pcdata->pk_status == PK_KILLER ? ethos_change_price(ch, PK_BASE_PRICE) : -1;
}

bool offered_to_class(CHAR_DATA* ch, const QUEST_SHOP_ROW& row)
{
    return row.char_class == 0 || row.char_class == ch->pcdata->char_class;
}

} // namespace

// A row with a vnum needs no action, but one with vnum 0 must have it, since quest_buy() calls it
// unchecked. QUEST_SHOP_ROWS must equal the number of rows written here: a larger value would add
// zeroed rows, which have null texts and count as free offers. The two "pk" rows share a keyword
// safely because their price functions require different statuses, so at most one is on offer.
constinit const QUEST_SHOP_ROW quest_shop_table[QUEST_SHOP_ROWS] = {
    {"trains|тренировки", "3 тренировки (trains, тренировки)", 500, 0, 0, buy_trains, nullptr},
    {"decanter|графин", "Бездонный графин (decanter, графин)", 700, 0, 20000, nullptr, nullptr},
    {"protection|защита", "Снадобье Божественной защиты (protection, защита)", 50, 0, 20001, nullptr, nullptr},
    {"cancellation|отмена", "Снадобье Отмены Заклинаний (cancellation, отмена)", 100, 0, 20002, nullptr, nullptr},
    {"blindness|слепота", "Снадобье лечения слепоты (blindness, слепота)", 20, 0, 20003, nullptr, nullptr},
    {"healing|лечение", "Лечебное снадобье (healing, лечение)", 50, 0, 20005, nullptr, nullptr},
    {"transportation|перемещение", "Свиток Пеpемещения (transportation, перемещение)", 250, 0, 20004, nullptr,
     nullptr},
    {"restoring|восстановление", "Восстановление здоpовья и маны (restoring, восстановление)", 100, 0, 0,
     buy_restoring, nullptr},
    {"lawful|законопослушный", "Смена этоса на Lawful (lawful, законопослушный)", 0, 0, 0, buy_lawful,
     price_lawful_chaotic},
    {"neutral|нейтральный", "Смена этоса на Neutral (neutral, нейтральный)", 0, 0, 0, buy_neutral, price_neutral},
    {"chaotic|хаотический", "Смена этоса на Chaotic (chaotic, хаотический)", 0, 0, 0, buy_chaotic,
     price_lawful_chaotic},
    {"pk|пк", "Смена {R(-PK-){w на {Y(PK){w (pk)", 0, 0, 0, buy_pk_on, price_pk_on},
    {"pk|пк", "Смена {Y(PK){w на {DнеPK{w (pk)", 0, 0, 0, buy_pk_off, price_pk_off},
};

int ethos_change_price(CHAR_DATA* ch, int base)
{
    // A negative time marks a character who has never changed status; zero or more is a real time
    // and starts the wait.
    const int64_t changed = ch->pcdata->last_status_change;
    if (changed < 0)
        return 0;
    // Whole days, rounded down: 2 days 23 hours gives 2 and is still refused, 3 days gives 3 and
    // is accepted. With base 750 and two classes the price is then 1500.
    const int64_t days = (current_time - changed) / SECONDS_PER_DAY;
    // An old file without a class count still counts one class: never free.
    const int classes = ch->pcdata->incarnations < 1 ? 1 : ch->pcdata->incarnations;
    return days > 2 ? base * classes : -1;
}

int quest_shop_price(CHAR_DATA* ch, const QUEST_SHOP_ROW& row)
{
    // A fixed price wins over the function. A row with neither costs 0, which means free and on
    // offer, not hidden.
    if (row.price || !row.price_of)
        return row.price;
    return row.price_of(ch);
}

void questmaster_say(CHAR_DATA* questmaster, CHAR_DATA* ch, const char* format, ...)
{
    // The text is formatted here first and cut to fit this buffer; act() then expands the codes in
    // it, with ch as $N.
    char text[ACT_TYPED_SIZE / 2];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    act(questmaster, nullptr, ch, TO_ROOM, POS_RESTING, "$n произносит '{G%s{w'", text);
}

bool quest_shop_give_item(CHAR_DATA* ch, CHAR_DATA* questmaster, int vnum)
{
    // An unknown vnum and a failed creation both end in false, before any message is shown, so the
    // buyer is not charged.
    OBJ_INDEX_DATA* proto = get_obj_index(vnum);
    OBJ_DATA* obj = proto ? create_object(proto, ch->level, true) : nullptr;
    if (!obj)
        return false;
    obj->description = String::format("На нём нанесена надпись с именем владельца - {G%s{x.\r\n", ch->name);
    if (ch->is_pc())
        replace_string(obj->owner, ch->name);
    act(ch, obj, questmaster, TO_ROOM, POS_RESTING, "$N даёт $o4 $c3.");
    act(ch, obj, questmaster, TO_CHAR | TO_SELF, POS_DEAD, "$N даёт тебе $o4.");
    obj->give_to(ch);
    return true;
}

void quest_shop_list(CHAR_DATA* ch)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return;
    // Without a questmaster the command ends here, with no message of its own.
    CHAR_DATA* questmaster = find_questmaster(ch);
    if (!questmaster)
        return;
    act(ch, nullptr, questmaster, TO_ROOM, POS_RESTING, "$n просит у $C2 список квестовых покупок.");
    act(ch, nullptr, questmaster, TO_CHAR | TO_SELF, POS_DEAD, "Ты просишь у $C2 список квестовых покупок.");
    write_to_char("{wТы можешь купить:\r\n", ch);
    for (const QUEST_SHOP_ROW& row : quest_shop_table) {
        const int price = quest_shop_price(ch, row);
        // The test is >= 0 because a free first change of ethos or PK has price 0 and must still
        // be listed.
        if (offered_to_class(ch, row) && price >= 0)
            print_to_char(ch, "{W%5dqp{w...........%s\r\n", price, row.text);
    }
    write_to_char(BUY_HINT, ch);
}

void quest_buy(CHAR_DATA* ch, char* argument)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return;
    CHAR_DATA* questmaster = find_questmaster(ch);
    if (!questmaster)
        return;
    // Starts empty so that a null argument leads to the same hint as a blank one.
    char word[256] = "";
    if (argument)
        split_first_word(argument, word);
    if (!word[0]) {
        write_to_char(BUY_HINT, ch);
        return;
    }
    if (ch->has_adrenaline()) {
        questmaster_say(questmaster, ch, "Я подожду, пока ты успокоишься.");
        return;
    }
    for (const QUEST_SHOP_ROW& row : quest_shop_table) {
        const int price = quest_shop_price(ch, row);
        // An unavailable row is skipped, not refused, so the search can reach a later row with the
        // same keyword. With status 2 the first "pk" row answers -1 and the second is bought. If
        // no row is left, the player is told the item is not on the list, even when only the
        // waiting time stands in the way.
        if (!keyword_matches(ch, word, row.keyword) || !offered_to_class(ch, row) || price < 0)
            continue;
        // Points equal to the price are enough: 100 points buy a row costing 100. A free row skips
        // the comparison.
        if (price > 0 && price > ch->pcdata->quest_points) {
            questmaster_say(questmaster, ch, "Извини, $N{G, но у тебя слишком мало квестовых очков, чтобы купить это.");
            return;
        }
        const bool bought = row.vnum ? quest_shop_give_item(ch, questmaster, row.vnum) : row.buy(ch, questmaster);
        // Only what was handed over is spent and logged; the file then
        // holds the points with the purchase, not before it.
        if (bought) {
            ch->pcdata->quest_points -= price;
            log("QP_spent: %s quest buy %s (%d QP)", ch->name, row.keyword, price);
            save_character(ch);
        }
        // The first available match ends the search whether or not it was handed over, so one
        // command buys at most one row.
        return;
    }
    write_to_char("Этого нет в списке покупок.\r\n", ch);
}
