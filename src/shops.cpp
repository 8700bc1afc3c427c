#include "shops.h"

#include "act.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "find.h"
#include "handlers.h"
#include "mem.h"
#include "visibility.h"
#include "weather.h"

#include <string>

namespace {

// Immortals above this trust are served whoever sees whom.
constexpr int KEEPER_SIGHT_TRUST = 101;

bool keeps_shop(CHAR_DATA* mob)
{
    return mob->is_npc() && mob->prototype && mob->prototype->shop && !pet_owner(mob);
}

// The keeper's lines are spoken to the whole room.
void keeper_says(CHAR_DATA* keeper, const char* text)
{
    std::string line = text;
    do_say(keeper, line.data());
}

} // namespace

CHAR_DATA* find_keeper(CHAR_DATA* ch, char*& argument, bool& normal_hours, int kind)
{
    normal_hours = true;
    if (!ch || !ch->in_room)
        return nullptr;
    const bool silent = kind == KEEPER_REPAIR;
    const bool trusted = ch->trust > KEEPER_SIGHT_TRUST;

    CHAR_DATA* keeper = nullptr;
    char word[256];
    char* rest = split_first_word(argument ? argument : const_cast<char*>(""), word);
    if (word[0])
        keeper = find_char_in_room(ch, word, 0, '3');
    if (keeper) {
        argument = rest;
        if (!keeps_shop(keeper)) {
            if (!silent)
                act(ch, nullptr, keeper, TO_CHAR | TO_SELF, POS_DEAD, "$N ничего не продаёт и не покупает.");
            return nullptr;
        }
    } else {
        for (CHAR_DATA* mob = ch->in_room->people; mob && !keeper; mob = mob->next_in_room)
            if (keeps_shop(mob))
                keeper = mob;
    }
    if (!keeper || (!trusted && !can_see_char(ch, keeper))) {
        if (!silent)
            write_to_char("Здесь не с кем торговать.\r\n", ch);
        return nullptr;
    }

    const SHOP_DATA* shop = keeper->prototype->shop;
    const int hour = weather_info.hour;
    const bool before_opening = hour < shop->open_hour;
    // A shop open overnight is closed only between its closing and opening.
    const bool closed = shop->close_hour >= shop->open_hour ? before_opening || hour > shop->close_hour
                                                            : hour > shop->close_hour && before_opening;
    if (closed) {
        if (kind == KEEPER_SELL) {
            keeper_says(keeper, before_opening ? "К сожалению, мы ещё не открылись, приходи позже."
                                               : "К сожалению, мы уже закрыты, приходи завтра.");
            return nullptr;
        }
        keeper_says(keeper, "В нерабочее время - двойная цена!");
        normal_hours = false;
    }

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
