// Once a tick every character ages by one game hour: scripts, slow harm,
// the light burning down, hunger and drink, idle players leaving for limbo
// and then the game. Also the experience and level rules.
#include "update.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "act.h"
#include "act_comm.h"
#include "censor.h"
#include "character.h"
#include "classes.h"
#include "comm.h"
#include "db.h"
#include "fight.h"
#include "fight_death.h"
#include "grammar.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "labirint.h"
#include "mem.h"
#include "movement.h"
#include "necros.h"
#include "objects.h"
#include "paths.h"
#include "penalty.h"
#include "profiler.h"
#include "random.h"
#include "save.h"
#include "service_standins.h"
#include "wizard.h"
#include "skills.h"
#include "stats.h"
#include "util.h"
#include "wear.h"
#include "wiznet.h"
#include "tracks.h"

namespace {

// The test against ch->timer is a strict >, so the move to limbo comes at 2400 and the quit below
// at 4800.
constexpr int LIMBO_AFTER_PULSES = 2399;
constexpr int QUIT_AFTER_PULSES = 4799;
constexpr int WAITING_SECONDS = 120;
// A value of 20 still counts as sober: the antics in tick_player need 21 or more, and
// change_condition reports sobering on the way from above 20 to 20 or less.
constexpr int DRUNK_LIMIT = 20;
constexpr int AREA_MINUTES_CAP = 4000000;


// Hit points a level brings for constitution 0..25.
constexpr int con_hit_bonus[26] = {-4, -3, -3, -2, -2, -1, -1, -1, 0, 0, 0, 0, 0,
                                   0,  1,  1,  1,  2,  2,  3,  3,  4, 5, 5, 6, 7};
// Practice sessions a level brings for wisdom 0..25.
constexpr int wis_practice_bonus[26] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                        1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 5};

// tick_player picks a line with number_range(0, 7); a change in the number of lines needs those
// bounds changed too.
const char* const drunk_messages[8] = {
    "$c-Ti горлани$yшь|т| какую-то непристойную песенку.",
    "$c-Ti осоловело оглядывае$yшься|тся| по сторонам.",
    "$c-Ti глупо хихикае$yшь|т|.",
    "$c-Ti, с трудом держась на ногах, пристаё$yшь|т| к прохожим, пытаясь объяснить им, как прекрасен мир.",
    "$c-Ti восклицае$yшь|т| '{RЧелове-ек! Всем пива за мой счёт!{w'.",
    "$c-Ti икае$yшь|т|.",
    "$c-Ti пытае$yшься|тся| обнять столб.",
    "$c-Ti дремле$yшь|т| в обнимку с оказавшимся поблизости ослом.",
};

int table_at(const int (&table)[26], int value)
{
    // Stats outside the table use its nearest end: constitution 30 reads entry 25, a negative one
    // entry 0.
    return table[std::clamp(value, 0, 25)];
}

ROOM_INDEX_DATA* limbo_room()
{
    return get_room_index(ROOM_VNUM_IDLE);
}

bool in_limbo(const CHAR_DATA* ch)
{
    return ch->in_room && ch->in_room->vnum == ROOM_VNUM_IDLE;
}

// Asked after each harm in tick_character, since the harm may have killed the character or taken
// it out of its room.
bool gone(const CHAR_DATA* ch)
{
    return !ch->valid || !ch->in_room || ch->position == POS_DEAD;
}

// Who travels with the character to limbo and back: its pet, its mount and
// the followers it charmed; gathered first, since moving changes the lists.
std::vector<CHAR_DATA*> companions_of(CHAR_DATA* ch)
{
    std::vector<CHAR_DATA*> found;
    auto add = [&](CHAR_DATA* other) {
        // A pet that is also the mount or a charmed follower is found more than once; it is listed
        // once, so it is moved once.
        if (other && other != ch && other->valid && std::find(found.begin(), found.end(), other) == found.end())
            found.push_back(other);
    };
    add(ch->pet);
    add(ch->mount);
    // Both the master link and the charm are needed: a follower that came along uncharmed stays
    // behind.
    for (CHAR_DATA* other = char_list; other; other = other->next)
        if (other->master == ch && (other->affected_by & int64_t(AFF_CHARM)))
            add(other);
    return found;
}

void send_to_limbo(CHAR_DATA* ch, ROOM_INDEX_DATA* limbo)
{
    // Stopping here for someone already in limbo also keeps kept_room from being overwritten with
    // limbo itself, which would lose the way back.
    if (!ch->in_room || ch->in_room == limbo)
        return;
    cease_fighting(ch);
    // Must come before the move, because char_to_room changes in_room.
    ch->kept_room = ch->in_room;
    char_to_room(ch, limbo);
}

void bring_back(CHAR_DATA* ch)
{
    ROOM_INDEX_DATA* room = ch->kept_room;
    // Someone who has left limbo by another way is not pulled back to the old room.
    if (!room || !in_limbo(ch))
        return;
    char_to_room(ch, room);
    ch->kept_room = nullptr;
}

// The effect that needs adrenaline ends once the fight is over.
bool still_has_adrenaline(const CHAR_DATA* ch)
{
    if (ch->is_npc())
        return ch->has_light_adrenaline();
    return ch->has_adrenaline();
}

void grow_tail(CHAR_DATA* ch)
{
    if (ch->position != POS_SLEEPING)
        return;
    const RACE_DATA* race = char_race(ch);
    if (!race || !(race->flags & RACE_TAIL) || (ch->parts & PART_TAIL))
        return;
    // Magical sleep and adrenaline rule it out; otherwise the random bit must come out 0, so a
    // sleeper may need several ticks.
    if ((ch->affected_by & int64_t(AFF_SLEEP)) || ch->has_adrenaline() || random_bits(1) != 0)
        return;
    // With the part set, the test above fails from now on, so the tail grows once.
    ch->parts |= PART_TAIL;
    ch->position = POS_RESTING;
    write_to_char("Ты просыпаешься. Чешется только что выросший хвостик.\r\n", ch);
    act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n просыпается и чешет хвост.");
}

// One character's hour; false when it did not live through it.
bool tick_character(CHAR_DATA* ch)
{
    ch->vars.PurgeExpired();
    if (ch->events && ch->events->has_tick) {
        ch->events->RunChar("TICK", ch);
        // The script may have removed the character or left it without a room, and everything
        // below needs both.
        if (!ch->valid || !ch->in_room)
            return false;
    }
    grow_tail(ch);

    if (ch->affected_by & AFF_PLAGUE) {
        contagion_tick(ch);
        if (gone(ch))
            return false;
    }
    if (ch->affected_by & AFF_POISON) {
        poison_tick(ch);
        if (gone(ch))
            return false;
    }
    if ((ch->affected_by & AFF_FANCY) && !still_has_adrenaline(ch))
        ch->remove_spell(nullptr, gsn_fancy);

    // The helpless bleed.
    if (ch->position <= POS_INCAP || ch->hit <= 0) {
        // Bleeding takes 6 a tick, so 2 hit points become -4. The position is then worked out
        // again from the new value, and only a result of POS_DEAD kills.
        ch->hit -= 6;
        refresh_position(ch);
        if (ch->position == POS_DEAD) {
            // Nobody else is to blame for bleeding out, so the character is passed as its own
            // killer.
            raw_kill(ch, ch, nullptr);
            return false;
        }
    }
    return true;
}

OBJ_DATA* held_light(CHAR_DATA* ch)
{
    OBJ_DATA* obj = worn_object(ch, WEAR_LIGHT);
    // value[2] is the time left. A light with 0 or less there is not returned, so burn_light never
    // counts it down or destroys it.
    return obj && obj->item_type == ITEM_LIGHT && obj->value[2] > 0 ? obj : nullptr;
}

void burn_light(CHAR_DATA* ch)
{
    OBJ_DATA* light = held_light(ch);
    if (!light)
        return;
    // A light with 6 left drops to 5 and flickers; one with 1 left drops to 0 and falls through to
    // its end below.
    if (--light->value[2] > 0) {
        if (light->value[2] <= 5)
            act(ch, light, nullptr, TO_CHAR, POS_RESTING, "$p мерцает.");
        return;
    }
    // Burnt out, it no longer counts as lit when it goes.
    if (ch->in_room && ch->in_room->light > 0)
        --ch->in_room->light;
    // Both messages name the object through $p, so they go out before it is destroyed.
    act(ch, light, nullptr, TO_ROOM, POS_RESTING, "$p исчезает.");
    act(ch, light, nullptr, TO_CHAR, POS_RESTING, "$p мерцает и исчезает.");
    destroy_object(light);
}

// Tells are kept for later while the player walks a path or has just
// fought, with savetell on.
bool collecting_tells(const CHAR_DATA* ch)
{
    if (!(ch->pcdata->config & CONFIG_SAVETELL))
        return false;
    // The fight part holds while fewer than 10 seconds have passed since the last fight action: 9
    // still collects, 10 no longer does.
    return (ch->desc && ch->desc->walk_text) || current_time - ch->pcdata->last_fight_action < 10;
}

void remind_of_tells(CHAR_DATA* ch)
{
    PC_DATA* pc = ch->pcdata;
    if (!ch->desc || pc->replay.length() == 0 || (ch->comm & COMM_AFK))
        return;
    // While tells are being collected the reminder waits, unless CONFIG_CATCHTELL asks for it
    // anyway.
    if (collecting_tells(ch) && !(pc->config & CONFIG_CATCHTELL))
        return;
    if (pc->config & CONFIG_AUTOREPLAY) {
        // do_replay takes its argument as a writable char*, so it gets a local buffer and not a
        // literal.
        char none[] = "";
        do_replay(ch, none);
    } else {
        write_to_char("У тебя есть непрочитанные сообщения (tells).\r\n", ch);
    }
}

void tick_player(CHAR_DATA* ch)
{
    if (ch->level < LEVEL_IMMORTAL) {
        burn_light(ch);
        // Past the limit this is called on each tick, but move_to_limbo returns at once for a
        // player already there.
        if (ch->timer > LIMBO_AFTER_PULSES)
            move_to_limbo(ch);
        // A true result or a character no longer valid ends the hour here; the steps below would
        // read its player data.
        if (ch->tick_conditions() || !ch->valid)
            return;
    }
    remind_of_tells(ch);
    expire_penalties(ch);
    if (!ch->valid)
        return;

    // Immortals and players below POS_SITTING stay quiet however much they drank.
    if (ch->level < LEVEL_IMMORTAL && ch->position >= POS_SITTING && ch->pcdata->condition[COND_DRUNK] > DRUNK_LIMIT)
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "%s", drunk_messages[number_range(0, 7)]);

    if (waiting_area && ch->in_room && ch->in_room->area == waiting_area &&
        current_time - ch->pcdata->login.this_time > WAITING_SECONDS)
        load_to_room(ch, false);

    // Mortals quit even while connected, immortals only without a connection. It stands last
    // because nothing may touch ch once raw_quit has run.
    if (ch->timer > QUIT_AFTER_PULSES && (ch->level < LEVEL_IMMORTAL || !ch->desc)) {
        write_to_char("До встречи!\r\n", ch);
        raw_quit(ch, 0);
    }
}

// The caller's text for the amount: its first "%d" takes the number, its
// first "%s" the plural word and "%%" is a percent sign; anything else is
// copied as it stands, so the text is never a format.
std::string amount_message(const char* text, int amount, const char* word)
{
    // With amount 5 and the word "очков", the text "+%d %s (100%%)" becomes "+5 очков (100%)". A
    // second "%d" would be copied unchanged.
    std::string out;
    bool number_used = false;
    bool word_used = false;
    // Reading p[1] is within the text: at the last character it is the closing zero, so a lone "%"
    // at the end is simply copied.
    for (const char* p = text; *p; ++p) {
        if (*p == '%' && p[1] == 'd' && !number_used) {
            out += std::to_string(amount);
            number_used = true;
            ++p;
        } else if (*p == '%' && p[1] == 's' && !word_used) {
            out += word;
            word_used = true;
            ++p;
        } else if (*p == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

void announce_level(CHAR_DATA* ch)
{
    const bool hero = ch->level == LEVEL_HERO;
    // The text goes in as an argument of "%s", not as the format itself. The level was already
    // raised by the caller, so the hero test sees the new one.
    act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD, "%s",
        hero ? "{CТы достиг$gло||ла|| уровня SUPERHERO!!{x" : "{CТы поднял$gось|ся|ась|| на следующий уровень!!{x");
    log("%s gained level %d", ch->name, ch->level);
    char notice[64];
    snprintf(notice, sizeof notice, "$N получил$a %d уровень.", ch->level);
    wiznet_broadcast(notice, ch, ch, WIZ_LEVELS, 0, 0);

    const char* cheer = hero ? "{W$N{w {Cтеперь {YSUPERHERO!{x" : "{W$N{w достигает следующей ступени!{x";
    CHAR_DATA* cursor;
    IteratorGuard<CHAR_DATA> guard(player_iterators, cursor, player_list);
    while (cursor) {
        CHAR_DATA* player = cursor;
        // The cursor moves on before the player is handled, so the walk does not read the next
        // link from a player that may be gone.
        cursor = player->next_player;
        if (player->valid && player->in_room)
            act(player, nullptr, ch, TO_CHAR | TO_SELF, POS_DEAD, "%s", cheer);
    }
}

int as_int(int64_t value)
{
    // Only the upper end is cut; the callers pass a positive distance to the threshold.
    return int(std::min<int64_t>(value, INT_MAX));
}

} // namespace

// ---------------------------------------------------------------------------
// The tick

void char_update()
{
    ProfileScope scope("char_update");
    {
        CHAR_DATA* cursor;
        IteratorGuard<CHAR_DATA> guard(character_iterators, cursor, char_list);
        while (cursor) {
            CHAR_DATA* ch = cursor;
            cursor = ch->next;
            // Those in limbo do not age: no scripts, poison or bleeding there. Their idle time is
            // still judged in the player walk below.
            if (!ch->valid || !ch->in_room || in_limbo(ch) || ch->position == POS_DEAD)
                continue;
            tick_character(ch);
        }
    }

    // A walls room may collapse and be freed: the next is read first.
    if (limbo_area)
        for (ROOM_INDEX_DATA *room = limbo_area->rooms, *next; room; room = next) {
            next = room->next_in_area;
            gray_walls_update(room);
        }

    wiznet_broadcast("TICK!", nullptr, nullptr, WIZ_TICKS, 0, 0);

    {
        // Players get a second walk of their own after the harm. It does not skip limbo, since the
        // quit for long idling has to reach players waiting there.
        CHAR_DATA* cursor;
        IteratorGuard<CHAR_DATA> guard(player_iterators, cursor, player_list);
        while (cursor) {
            CHAR_DATA* ch = cursor;
            cursor = ch->next_player;
            if (ch->valid && ch->pcdata)
                tick_player(ch);
        }
    }

    get_censor().expire_rules();
}

void full_update()
{
    if (bonus_exp_countdown > 0)
        --bonus_exp_countdown;
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        if (ch->valid && ch->in_room && ch->in_room->area) {
            AREA_DATA* area = ch->in_room->area;
            // Each player present adds one, so three players in an area add 3 per call. The cap
            // keeps the counter far from overflowing.
            area->player_minutes = std::min(area->player_minutes + 1, AREA_MINUTES_CAP);
        }
}

void change_condition(CHAR_DATA* ch, int condition, int amount)
{
    if (!ch || ch->is_npc() || !ch->pcdata || ch->level >= LEVEL_IMMORTAL)
        return;
    // The index comes from the caller and is checked before it reaches the array.
    if (condition < 0 || condition >= MAX_CONDITIONS)
        return;
    int& value = ch->pcdata->condition[condition];
    const int before = value;
    // The sum is made in 64 bits and then cut to the int range, so a huge amount cannot overflow.
    int64_t after = int64_t(before) + amount;
    after = std::clamp<int64_t>(after, INT_MIN, INT_MAX);
    // Only these two stop at zero: fullness 5 with -8 becomes 0, while the other conditions may go
    // negative.
    if ((condition == COND_DRUNK || condition == COND_FULL) && after < 0)
        after = 0;
    value = int(after);
    // Said once, on crossing the limit: 22 with -3 gives 19 and the message, 20 with -3 gives 17
    // and none.
    if (condition == COND_DRUNK && before > DRUNK_LIMIT && value <= DRUNK_LIMIT)
        act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD, "Ты протрезвел$a.");
}

// ---------------------------------------------------------------------------
// Limbo

void move_to_limbo(CHAR_DATA* ch)
{
    ROOM_INDEX_DATA* limbo = limbo_room();
    // Without a limbo room nobody is moved, and a second call for someone already there changes
    // nothing.
    if (!ch || !ch->valid || !ch->in_room || !limbo || ch->in_room == limbo)
        return;
    cease_fighting(ch);
    // Message, save and track all come before the move, while the character still stands in the
    // room it is leaving.
    act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n растворяется в пустоте.");
    write_to_char("Ты растворяешься в пустоте.\r\n", ch);
    if (ch->level > 1)
        save_character(ch);
    leave_track(ch, -1);

    const std::vector<CHAR_DATA*> companions = companions_of(ch);
    send_to_limbo(ch, limbo);
    // Moving one companion may affect another, so each is checked again just before its turn.
    for (CHAR_DATA* other : companions)
        if (other->valid)
            send_to_limbo(other, limbo);
}

void return_from_limbo(CHAR_DATA* ch)
{
    // Needs a live connection with no nanny set, a remembered room, and a character that still
    // stands in limbo.
    if (!ch || !ch->valid || !ch->desc || ch->desc->nanny || !ch->kept_room || !in_limbo(ch))
        return;
    // Without the reset the timer would still be over the limit, and the next tick would send the
    // player straight back.
    ch->timer = 0;
    const std::vector<CHAR_DATA*> companions = companions_of(ch);
    bring_back(ch);
    for (CHAR_DATA* other : companions)
        if (other->valid)
            bring_back(other);
    // Said after the move, so that the people in the old room see the return.
    act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n вернул$gось|ся|ась|| из небытия.");
}

// ---------------------------------------------------------------------------
// Experience and levels

int level_exp_cost(CHAR_DATA* ch, int points)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return 1000;
    const int used = points < 0 ? ch->pcdata->creation_points : points;
    // The first 40 points are free. In the first incarnation 60 points give (20 + 20) * 50 = 2000
    // per level, and 40 or fewer give 1000.
    const int c = used > 40 ? used - 40 : 0;
    if (ch->pcdata->incarnations < 2)
        return (c + 20) * 50;
    // From the second incarnation on each one adds 1000: three incarnations with 60 points cost
    // 3000 + 1000 = 4000.
    return ch->pcdata->incarnations * 1000 + c * 50;
}

int add_experience(CHAR_DATA* ch, int amount, const char* message)
{
    if (!ch || amount == 0 || ch->is_npc() || !ch->pcdata || ch->level > 100)
        return 0;
    if (ch->in_room && ch->in_room->area && (ch->in_room->area->flags & AREA_NO_RESET))
        return 0;

    const int64_t cost = level_exp_cost(ch, -1);
    // Experience never ends below the cost of one level. A loss does not lower the level; it only
    // widens the distance to the next.
    ch->exp = std::max(ch->exp + amount, cost);

    // std::abs(INT_MIN) has no int result, so that one value is replaced by INT_MAX.
    const int shown = amount == INT_MIN ? INT_MAX : std::abs(amount);
    const char* word = plural_form(shown, "очко", "очка", "очков");
    if (!message)
        print_to_char(ch, amount > 0 ? "Ты получаешь %d %s опыта.\r\n" : "Ты теряешь %d %s опыта.\r\n", shown,
                      word);
    else if (*message)
        write_to_char(amount_message(message, shown, word).c_str(), ch);

    // The total needed for the next level: at cost 1000 a level 10 character needs 11000.
    int64_t threshold = cost * (ch->level + 1);
    if (ch->exp < threshold)
        return as_int(threshold - ch->exp);
    while (ch->level < LEVEL_HERO) {
        if (!(ch->pcdata->config & CONFIG_GETEXP)) {
            // With CONFIG_GETEXP off the player does not rise: experience is held one point short
            // of the threshold and anything beyond it is dropped.
            ch->exp = threshold - 1;
            return 1;
        }
        // Raised first, since announce_level and advance_level both read the new level; the save
        // follows once the gains are in.
        ++ch->level;
        announce_level(ch);
        advance_level(ch, false);
        save_character(ch);
        // One award can bring several levels. At cost 1000, level 10 with 12500 passes 11000 and
        // 12000, stops at level 12 and returns 13000 - 12500 = 500.
        threshold = cost * (ch->level + 1);
        if (ch->exp < threshold)
            return as_int(threshold - ch->exp);
    }
    return 0;
}

void advance_level(CHAR_DATA* ch, bool silent)
{
    if (!ch)
        return;
    if (ch->pcdata)
        ch->pcdata->last_level_hours = ch->played_hours();

    const int con = current_stat(ch, STAT_CON);
    const int intelligence = current_stat(ch, STAT_INT);
    const int wis = current_stat(ch, STAT_WIS);
    // The roll adds -2 to 2 to the table's bonus: constitution 20 has 3, so 1 to 5 before the
    // class percentage.
    const int hit_roll = table_at(con_hit_bonus, con) + number_range(1, 5) - 3;
    // With intelligence and wisdom both 20 the range is 10 to 44.
    const int mana_roll = number_range(intelligence / 2, wis / 5 + intelligence * 2);
    int hit_gain = std::max(3, hit_roll * class_hp_percent(ch) / 100);
    int mana_gain = std::max(3, mana_roll * class_mana_percent(ch) / 100);
    // Applied after the minimum of 3, so a woman's hit point gain can be 2 and her mana gain is at
    // least 5.
    if (ch->gender() == SEX_FEMALE) {
        mana_gain += 2;
        hit_gain -= 1;
    }
    ch->max_hit += hit_gain;
    ch->max_mana += mana_gain;
    ch->perm_hit += hit_gain;
    ch->perm_mana += mana_gain;

    const bool full_remort = ch->is_pc() && (ch->act & PLR_FULL_REMORT) && ch->level > 10;
    // Up to level 80 each level brings a train, above that every fifth: 85, 90 and so on.
    const bool trains = ch->level <= 80 || ch->level % 5 == 0;
    int practices = 0;
    if (!full_remort) {
        practices = table_at(wis_practice_bonus, wis);
        ch->practice += practices;
        if (trains)
            ch->train += 1;
    }

    if (!silent) {
        const char* hit_word = plural_form(hit_gain, "очко", "очка", "очков");
        if (full_remort)
            print_to_char(ch, "{wТы получаешь: {R%d{w %s здоровья ({Whp{w), {C%d{w маны ({Wmana{w).\r\n", hit_gain,
                          hit_word, mana_gain);
        else
            print_to_char(ch, "{wТы получаешь: {R%d{w %s здоровья ({Whp{w), {C%d{w маны ({Wmana{w), {W%d{w %s%s.\r\n",
                          hit_gain, hit_word, mana_gain, practices,
                          plural_form(practices, "практику", "практики", "практик"),
                          trains ? " и {Wодну{w тренировку" : "");
    }
    if (ch->is_pc() && ch->pet && ch->pet->valid) {
        // Linking raises the pet to its master's level: judge it before.
        const bool weak_pet = ch->pet->level < ch->level;
        ch->set_pet(ch->pet);
        if (weak_pet)
            write_to_char("Тебе пора подыскать питомца посильнее.\r\n", ch);
    }

    // Cut last, after the gain was added and announced, so the message may name more than the
    // permanent value keeps.
    ch->perm_hit = std::min(ch->perm_hit, ch->hit_limit());
    ch->perm_mana = std::min(ch->perm_mana, ch->mana_limit());
}
