// Card tables in the casino rooms: players ask to sit down, pay the opening
// stake, get five cards, exchange some once and bid in turn; the best hand
// takes the pot less the casino's cut. Nothing survives a restart.
#include "act_cards.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "act.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "find.h"
#include "grammar.h"
#include "handlers.h"
#include "keywords.h"
#include "mem.h"
#include "names.h"
#include "random.h"
#include "stats.h"
#include "strutil.h"
#include "util.h"
#include "visibility.h"

// Runs card tables, at most one per casino room, through repeating rounds of opening stakes, card
// exchange and bidding. do_cards finds the typed word in CARDS_ROWS, checks that row's conditions
// against the room's table and the caller's seat, then calls the handler, which leaves the rules
// to CARD_GAME and card_player. Tables hang on the card_games list and own a linked list of seats;
// seat states and the table's phase together decide the next step. Control passes through deal,
// start_bidding and next_bidder to showdown, which pays the pot and reopens the stakes phase.
// Removing a seat must be followed by delete_empty_card_games.
const int casino_rooms[] = {90005, 90006, 90007, 90008, 0};

CARD_GAME* card_games = nullptr;

namespace {

const char* const GAME_NAMES[] = {"неизв. игра", "покер"};
const char* const SUIT_NAMES[] = {"{Dпик{x", "{Dтреф{x", "{Rбубей{x", "{Rчeрв{x"};
const char* const RANK_NAMES[] = {"2", "3", "4", "5", "6", "7", "8", "9", "{W10", "{WВ", "{WД", "{WК", "{WТ"};
// Indexed by the low four bits of a hand's score, so the order here must match the category
// numbers that evaluate_hand assigns.
const char* const CATEGORY_NAMES[] = {
    "{Dнет коомбинации{x",
    "{wодна карта{x",
    "{wпара{x",
    "{Wдве {wпары{x",
    "{Wтри карты{x",
    "{cстрит{x",
    "{Cфлеш{x",
    "{Cф{cул {Cх{cаус{x",
    "{Wче{wтв{Wер{wка{x",
    "{Cс{cт{Cр{Cи{Cт{w-{Cф{cл{Cе{cш{x",
};
const char* const CARD_BUG = "{D[{Yb{yu{Yg{D]";

// Condition bits of the sub-commands.
constexpr int CARDS_IMMORTAL = 1;
// A table must stand in the caller's room. The caller may be a bystander or may sit at a table
// elsewhere, so the handler still has to look at the seat.
constexpr int CARDS_TABLE_HERE = 2;
constexpr int CARDS_NO_TABLE = 4;
// Stronger than CARDS_TABLE_HERE: the caller's seat must belong to the table in this room.
// Handlers of such rows receive a non-null game and seat and use both without checking.
constexpr int CARDS_SEATED = 8;

// Typed amounts are capped far above any purse, so that ten times the
// opening stake still fits.
constexpr int64_t CARDS_AMOUNT_CAP = 1'000'000'000'000'000LL;

constexpr int TABLE_FLAGS = TO_SELF | TO_CHAR;
constexpr size_t CARDS_WORD_SIZE = 256;
constexpr size_t CARDS_LINE_SIZE = 1024;

const char* game_name(const CARD_GAME* game)
{
    return GAME_NAMES[game->kind == 1 ? 1 : 0];
}

// plural_form for a 64-bit count: the last two digits decide.
const char* plural64(int64_t n, const char* one, const char* few, const char* many)
{
    // Taking the remainder first keeps the value within int: 1000000000021 becomes 21, which takes
    // the same Russian ending. Negative counts are all passed on as -1.
    return plural_form(n < 0 ? -1 : int(n % 100), one, few, many);
}

const char* coins_ending(int64_t n)
{
    return plural64(n, "а", "ы", "");
}

void tell_self(CHAR_DATA* ch, const char* text)
{
    show_chars(text, ch, ch, TABLE_FLAGS, POS_DEAD);
}

// A typed amount: digits with an optional sign, capped; false for anything
// else.
bool read_amount(const char* word, int64_t* value)
{
    if (!word || !*word || !is_signed_number(word))
        return false;
    // The sign is put aside and the digits are gathered as a positive number, so one cap serves
    // both signs.
    const bool negative = *word == '-';
    const char* p = word + ((*word == '-' || *word == '+') ? 1 : 0);
    int64_t n = 0;
    for (; *p; ++p) {
        n = n * 10 + (*p - '0');
        // Checking after each digit keeps the sum from overflowing: n is at most the cap before
        // the multiplication, and ten times the cap plus nine still fits in 64 bits. Longer input
        // is cut to the cap, not refused.
        if (n > CARDS_AMOUNT_CAP) {
            n = CARDS_AMOUNT_CAP;
            break;
        }
    }
    *value = negative ? -n : n;
    return true;
}

// The comma-separated words of a list, blanks around them dropped.
std::vector<std::string> comma_words(const char* text)
{
    std::vector<std::string> words;
    std::string word;
    auto flush = [&]() {
        size_t start = word.find_first_not_of(" \t");
        size_t end = word.find_last_not_of(" \t");
        words.push_back(start == std::string::npos ? "" : word.substr(start, end - start + 1));
        word.clear();
    };
    for (const char* p = text; *p; ++p) {
        if (*p == ',')
            flush();
        else
            word += *p;
    }
    // The last word has no comma after it and would be lost without this call.
    flush();
    return words;
}

bool in_casino(ROOM_INDEX_DATA* room)
{
    if (!room)
        return false;
    // The zero at the end of casino_rooms stops the loop, so new rooms must go in before it.
    for (const int* vnum = casino_rooms; *vnum; ++vnum)
        if (room->vnum == *vnum)
            return true;
    return false;
}

// Ascending card numbers are what evaluate_hand needs to find a straight by comparing neighbours.
// They also fix the positions a player sees, and exchange uses those positions as indexes.
void sort_hand(int* cards)
{
    std::sort(cards, cards + CARD_HAND_SIZE);
}

// ---------------------------------------------------------------------------
// Sub-commands

using CardsHandler = void (*)(CHAR_DATA* ch, char* argument, CARD_GAME* here, card_player* seat);

// Takes a seat out in the middle of whatever the table is doing. Stakes already paid stay in the
// pot. Both the seat and its table may be deleted on return, so callers must not touch either
// afterwards.
void leave_table(card_player* seat)
{
    CARD_GAME* game = seat->game;
    // Announced while the seat is still linked, so the one leaving gets the message too.
    game->tell("$C-Ti покидае$Yшь|т| игру.", seat->ch);
    if (seat->state == CARD_DEALT) {
        // Stepping back to accepted before check_end keeps the leaver out of the count of
        // remaining hands and out of the contest for the pot.
        seat->state = CARD_ACCEPTED;
        game->check_end();
    }
    // The turn has to move on while the seat is still in the list, because next_bidder starts its
    // search from the current bidder's successor.
    if (game->bidder == seat) {
        seat->state = CARD_ACCEPTED;
        game->next_bidder();
    }
    game->remove_player(seat);
    delete_empty_card_games();
}

void cards_info(CHAR_DATA* ch, char*, CARD_GAME* game, card_player*)
{
    if (!game) {
        write_to_char("Здесь никто не играет.\r\n", ch);
        return;
    }
    char line[CARDS_LINE_SIZE];
    snprintf(line, sizeof line,
             "{wЗа столом идёт игра в {G%s{w с начальной ставкой {Y%" PRId64 "{w монет%s и максимальной ставкой "
             "{Y%" PRId64 "{w монет%s.\r\nУчастники:\r\n",
             game_name(game), game->min_bet, coins_ending(game->min_bet), game->max_bet, coins_ending(game->max_bet));
    write_to_char(line, ch);
    for (card_player* p = game->players; p; p = p->next) {
        const char* state;
        switch (p->state) {
        case CARD_APPLICANT: state = "{Dещё не принят$A в игру.{x"; break;
        case CARD_ACCEPTED: state = "{wещё не сделал$A начальную ставку.{x"; break;
        case CARD_STAKE_PAID: state = "{cв ожидании сдачи карт.{x"; break;
        case CARD_DEALT: state = "{gобдумывает какие карты менять.{x"; break;
        case CARD_BIDDING: state = "{Cготовится делать или уже делает ставку.{x"; break;
        default: state = "в неопределённом состоянии.{x"; break;
        }
        show_chars((std::string("  $N ") + state).c_str(), ch, p->ch, TABLE_FLAGS, POS_DEAD);
    }
    switch (game->phase) {
    case CARD_PHASE_STAKES: write_to_char("Карты ещё не сданы.\r\n", ch); break;
    case CARD_PHASE_EXCHANGE: write_to_char("Карты сданы, игроки меняют карты.\r\n", ch); break;
    case CARD_PHASE_BIDDING:
        // During bidding the table should have a bidder; if there is none, the case falls through
        // to the message for an odd state.
        if (game->bidder) {
            show_chars("Идёт торговля. Слово за $C-tt.", ch, game->bidder->ch, TABLE_FLAGS, POS_DEAD);
            break;
        }
        [[fallthrough]];
    default: write_to_char("что-то странное в игре.\r\n", ch); break;
    }
    write_to_char("{x\r\n", ch);
}

void cards_list(CHAR_DATA* ch, char*, CARD_GAME*, card_player*)
{
    if (!card_games) {
        write_to_char("Сейчас никакие карточные игры не проводяться.\r\n", ch);
        return;
    }
    std::string text = "Сейчас проводятся такие игры:\r\n";
    for (CARD_GAME* game = card_games; game; game = game->next) {
        char line[CARDS_LINE_SIZE];
        snprintf(line, sizeof line, "{C[{W%s{C]: {G%s{x {w({W", game->room ? game->room->name : "", game_name(game));
        text += line;
        bool first = true;
        // Two passes over the seats: accepted players first in one colour, then applicants in
        // another. The flag for the first name is shared by both passes, so the commas come out
        // right even when a pass finds nobody.
        for (int accepted = 1; accepted >= 0; --accepted)
            for (card_player* p = game->players; p; p = p->next) {
                if ((p->state != CARD_APPLICANT) != (accepted == 1))
                    continue;
                if (!first)
                    text += "{w,";
                first = false;
                char name[GRAM_TEXT_SIZE];
                // The name is built for this viewer, taking into account whether the viewer can
                // see the player.
                act_name(name, ch, p->ch, "", can_see_char(ch, p->ch), false, false);
                text += accepted ? "{W" : "{D";
                text += name;
            }
        snprintf(line, sizeof line, "{w){x. С начальной ставкой {Y%" PRId64 "{w монет%s{x.\r\n", game->min_bet,
                 coins_ending(game->min_bet));
        text += line;
    }
    write_to_char(text.c_str(), ch);
}

void cards_start(CHAR_DATA* ch, char* argument, CARD_GAME*, card_player* seat)
{
    // The seat may be at a table in another room; do_cards has only made sure that this room has
    // no table.
    if (seat) {
        write_to_char("Ты не можешь начать новую игру, ты уже играешь!\r\n", ch);
        return;
    }
    char first[CARDS_WORD_SIZE];
    char second[CARDS_WORD_SIZE];
    char* rest = split_first_word(argument, first);
    split_first_word(rest, second);
    int64_t min_bet = 10;
    int64_t max_bet = 1000;
    if (*first) {
        if (!read_amount(first, &min_bet)) {
            write_to_char("Укажи начальную ставку.\r\n", ch);
            return;
        }
        // The default ceiling depends on the opening stake: a stake of 500 gives 1000, a stake of
        // 2000 gives 20000. A second typed amount replaces it.
        max_bet = min_bet <= 1000 ? 1000 : min_bet * 10;
        if (*second && !read_amount(second, &max_bet)) {
            write_to_char("Некоректная максимальная ставка.\r\n", ch);
            return;
        }
    }
    // This also turns away negative stakes, which read_amount lets through.
    if (min_bet < 2) {
        write_to_char("Минимальная начальная ставка - {Y2{x монеты.\r\n", ch);
        return;
    }
    if (min_bet >= max_bet) {
        write_to_char("Максимальная ставка должна быть больше минимальной!\r\n", ch);
        return;
    }
    CARD_GAME* game = new CARD_GAME(ch->in_room, min_bet, max_bet);
    game->next = card_games;
    card_games = game;
    // The table has no accepted player yet, so add_player seats the founder as accepted without
    // anyone's consent.
    game->add_player(ch);
    char line[CARDS_LINE_SIZE];
    snprintf(line, sizeof line,
             "$c-Ti начинае$yшь|т| игру в {C%s{x с начальной ставкой {Y%" PRId64 "{w монет%s и максимальной ставкой "
             "{Y%" PRId64 "{w монет%s{x.\r\n",
             game_name(game), min_bet, coins_ending(min_bet), max_bet, coins_ending(max_bet));
    show_chars(line, ch, nullptr, TO_ALL, POS_RESTING);
}

void cards_ask(CHAR_DATA* ch, char*, CARD_GAME* game, card_player* seat)
{
    // Refusing a seat at any table keeps each character to one seat, which card_seat_of depends on
    // when it returns the first match.
    if (seat) {
        write_to_char("Но ты уже играешь!\r\n", ch);
        return;
    }
    game->add_player(ch);
}

// The seat at this table of the character named, for accept and decline;
// null when refused (and told).
card_player* named_applicant(CHAR_DATA* ch, char* argument, CARD_GAME* game, card_player* seat, bool accepting)
{
    // An applicant has a seat and so passes the check in do_cards, but may not decide on other
    // applicants or let himself in.
    if (seat->state == CARD_APPLICANT) {
        write_to_char(accepting ? "Ты не имеешь право принимать прошения участвовать в игре!\r\n"
                                : "Ты не имеешь право отклонять прошения участвовать в игре!\r\n",
                      ch);
        return nullptr;
    }
    char name[CARDS_WORD_SIZE];
    split_first_word(argument, name);
    if (!*name) {
        write_to_char(accepting ? "Чью просьбу принять?\r\n" : "Чью просьбу отклонить?\r\n", ch);
        return nullptr;
    }
    CHAR_DATA* victim = find_char_in_world(ch, name, FIND_TELL, '1');
    if (!victim)
        return nullptr;
    if (victim == ch) {
        write_to_char("Зачем же себя принимать в игру?\r\n", ch);
        return nullptr;
    }
    card_player* target = card_seat_of(victim);
    // Being seated somewhere is not enough: the request must have been made at this table.
    if (!target || target->game != game) {
        show_chars("$C-Ti не подавал прошения на участие в игре.", ch, victim, TABLE_FLAGS, POS_DEAD);
        return nullptr;
    }
    return target;
}

void cards_accept(CHAR_DATA* ch, char* argument, CARD_GAME* game, card_player* seat)
{
    card_player* target = named_applicant(ch, argument, game, seat, true);
    if (!target)
        return;
    if (game->phase != CARD_PHASE_STAKES) {
        write_to_char("Дождись начала следующего тура.\r\n", ch);
        return;
    }
    // Applicants are not counted, so requests may pile up, but the number of accepted players is
    // bounded. The deck has to last for a full table.
    if (game->accepted_count() >= CARD_MAX_PLAYERS) {
        write_to_char("Игроков не может быть больше пяти.\r\n", ch);
        return;
    }
    if (target->state != CARD_APPLICANT) {
        show_chars("$N уже играет.\r\n", ch, target->ch, TABLE_FLAGS | TO_NOLINEFEED, POS_DEAD);
        return;
    }
    target->state = CARD_ACCEPTED;
    game->tell("$C-Ti принят$A в игру.", target->ch);
}

void cards_decline(CHAR_DATA* ch, char* argument, CARD_GAME* game, card_player* seat)
{
    card_player* target = named_applicant(ch, argument, game, seat, false);
    if (!target)
        return;
    // remove_player deletes the seat, so the character is kept aside for the two messages that
    // follow.
    CHAR_DATA* victim = target->ch;
    if (target->state != CARD_APPLICANT) {
        show_chars("Но $C-ti уже в игре.\r\n", ch, victim, TABLE_FLAGS | TO_NOLINEFEED, POS_DEAD);
        return;
    }
    game->remove_player(target);
    write_to_char("Твою просьбу принять участие в игре отклонили.\r\n", victim);
    show_chars("Ты отклонил$a просьбу $C2 о принятии в игру.", ch, victim, TABLE_FLAGS, POS_DEAD);
    delete_empty_card_games();
}

void cards_quit(CHAR_DATA*, char*, CARD_GAME*, card_player* seat)
{
    leave_table(seat);
}

void cards_bet(CHAR_DATA* ch, char* argument, CARD_GAME* game, card_player* seat)
{
    // The same command pays the opening stake or bids, depending on the phase. do_start_bet does
    // its own checks of the seat.
    if (game->phase == CARD_PHASE_STAKES) {
        // The opening stake is the table's; what was typed does not count.
        seat->do_start_bet();
        return;
    }
    switch (seat->state) {
    // During bidding an accepted seat belongs to someone who has dropped out of the round and must
    // wait for the next one.
    case CARD_ACCEPTED: write_to_char("Дождись начала нового тура.\r\n", ch); return;
    case CARD_BIDDING:
        if (game->bidder != seat) {
            write_to_char("Сейчас не твоя очередь делать ставку.\r\n", ch);
            return;
        }
        break;
    default: log_bug("ACT_CARDS: card_player::do_bet: Invalid player status: %d", seat->state); return;
    }
    char word[CARDS_WORD_SIZE];
    char* rest = split_first_word(argument, word);
    int64_t amount = 0;
    if (!read_amount(word, &amount)) {
        write_to_char("Укажи точное количество монет для ставки.\r\n", ch);
        game->bet_hint(seat);
        return;
    }
    // place_bet takes the gold without looking at the purse, so the amount has to be checked here.
    // A refused bet leaves the turn where it is.
    if (amount > ch->gold) {
        write_to_char("Ты не несёшь столько золота!\r\n", ch);
        game->bet_hint(seat);
        return;
    }
    char further[CARDS_WORD_SIZE];
    split_first_word(rest, further);
    // The word after the amount, if it matches, offers the others to open the cards.
    game->place_bet(seat, amount, keyword_matches(ch, further, "open|открыть"));
}

void cards_pass(CHAR_DATA*, char*, CARD_GAME*, card_player* seat)
{
    seat->pass();
}

void cards_show(CHAR_DATA* ch, char*, CARD_GAME* game, card_player* seat)
{
    // Anyone may ask at a table; only those seated at it have a hand.
    if (!seat || seat->game != game) {
        write_to_char("Для начала тебе надо присоединиться.\r\n", ch);
        return;
    }
    if (seat->state == CARD_APPLICANT) {
        write_to_char("Но тебя ещё не приняли в игру!\r\n", ch);
        return;
    }
    seat->show_cards(ch);
}

// Shows the pot and, once bidding has set one, the last bid. Outside bidding current_bet is zero
// and that part is left out.
void cards_bank(CHAR_DATA* ch, char*, CARD_GAME* game, card_player* seat)
{
    if (seat->state == CARD_APPLICANT) {
        write_to_char("Но тебя ещё не приняли в игру!\r\n", ch);
        return;
    }
    char line[CARDS_LINE_SIZE];
    int used = snprintf(line, sizeof line, "Сейчас в банке {Y%" PRId64 "{x золот%s монет%s.", game->pot,
                        plural64(game->pot, "ая", "ые", "ых"), coins_ending(game->pot));
    // The second piece is written at the length of the first; both are far shorter than the
    // buffer, so the remaining size cannot wrap below zero.
    if (game->current_bet >= 1)
        snprintf(line + used, sizeof line - size_t(used), " Текущая ставка: {Y%" PRId64 "{x монет%s\r\n",
                 game->current_bet, coins_ending(game->current_bet));
    else
        snprintf(line + used, sizeof line - size_t(used), "\r\n");
    write_to_char(line, ch);
}

// The whole list is checked before a card is touched, so a mistake in it costs nothing and the
// player may try again. After a valid list, or a refusal to change, the seat moves on to bidding
// and cannot exchange again this round.
void cards_change(CHAR_DATA* ch, char* argument, CARD_GAME* game, card_player* seat)
{
    if (seat->state == CARD_APPLICANT) {
        write_to_char("Но тебя ещё не приняли в игру!\r\n", ch);
        return;
    }
    if (seat->state != CARD_DEALT) {
        write_to_char("Тебе сейчас нельзя менять карты.\r\n", ch);
        return;
    }
    const char* list = skip_blanks(argument ? argument : "");
    if (!*list) {
        write_to_char("Укажи номера карт.\r\n", ch);
        return;
    }
    std::vector<int> positions;
    char first[CARDS_WORD_SIZE];
    split_first_word(const_cast<char*>(list), first);
    // Declining leaves the position list empty; exchange then draws nothing but still marks the
    // seat as ready to bid.
    if (keyword_matches(ch, first, "none|нет")) {
        for (card_player* p = game->players; p; p = p->next)
            if (p != seat)
                show_chars("$C-Ti не захотел$A менять карты.", p->ch, ch, TABLE_FLAGS, POS_RESTING);
    } else {
        for (const std::string& word : comma_words(list)) {
            int64_t n = 0;
            if (!read_amount(word.c_str(), &n) || n < 1 || n > CARD_HAND_SIZE) {
                char line[CARDS_LINE_SIZE];
                snprintf(line, sizeof line, "Неправильный номер карты: {W%s{x\r\n", word.c_str());
                write_to_char(line, ch);
                return;
            }
            // A repeated position would draw two cards for one place and use up the deck faster
            // than a full table allows for.
            if (std::find(positions.begin(), positions.end(), int(n)) != positions.end()) {
                write_to_char("Ты не можешь два раза менять одну и ту же карту!\r\n", ch);
                return;
            }
            positions.push_back(int(n));
        }
        char line[CARDS_LINE_SIZE];
        snprintf(line, sizeof line, "$C-Ti поменял$A {W%d{x карт%s.", int(positions.size()),
                 plural_form(int(positions.size()), "у", "ы", ""));
        for (card_player* p = game->players; p; p = p->next)
            if (p != seat)
                show_chars(line, p->ch, ch, TABLE_FLAGS, POS_RESTING);
    }
    game->exchange(seat, positions);
}

// Overwrites the hand of any seated player in card order, then shows the result. The words fill
// the slots from the left, and a bad word is reported without using up a slot, so the next good
// one takes its place.
void cards_set(CHAR_DATA* ch, char* argument, CARD_GAME*, card_player*)
{
    char name[CARDS_WORD_SIZE];
    char* rest = split_first_word(argument, name);
    CHAR_DATA* victim = *name ? find_char_in_world(ch, name, 0, '1') : nullptr;
    card_player* target = victim ? card_seat_of(victim) : nullptr;
    if (!target) {
        write_to_char("Игрок не участвует в игре.\r\n", ch);
        return;
    }
    if (target->game->phase <= CARD_PHASE_STAKES) {
        write_to_char("Карты ещё не розданы.\r\n", ch);
        return;
    }
    const char* list = skip_blanks(rest ? rest : "");
    if (!*list) {
        write_to_char("Укажи номера карт.\r\n", ch);
    } else {
        int slot = 0;
        for (const std::string& word : comma_words(list)) {
            int64_t n = 0;
            if (!read_amount(word.c_str(), &n) || n < 1 || n > CARD_DECK_SIZE) {
                char line[CARDS_LINE_SIZE];
                snprintf(line, sizeof line, "Неправильный номер карты: {W%s{x\r\n", word.c_str());
                write_to_char(line, ch);
                continue;
            }
            // Further words are still checked and reported, but nothing is written past the end of
            // the array.
            if (slot >= CARD_SLOTS)
                continue;
            // The highest number keeps the slot's card, as it always did.
            if (n < CARD_DECK_SIZE)
                target->cards[slot] = int(n);
            ++slot;
        }
    }
    target->show_cards(ch);
}

// One sub-command: its two names, the condition bits, the phases in which it is allowed and its
// handler. The phases are looked at only for rows that need a table.
struct CardsRow {
    const char* english;
    const char* russian;
    int conditions;
    int phases; // bits of the table phases; 0 any
    CardsHandler handler;
};

// do_cards takes the first usable row that matches, so the order settles a word that fits more
// than one. The same order is shown in the list of commands.
const CardsRow CARDS_ROWS[] = {
    {"info", "информация", 0, 0, cards_info},
    {"list", "список", CARDS_IMMORTAL, 0, cards_list},
    {"start", "начать", CARDS_NO_TABLE, 0, cards_start},
    {"ask", "запрос", CARDS_TABLE_HERE, 1 | 2 | 4, cards_ask},
    {"decline", "отклонить", CARDS_SEATED, 1 | 2 | 4, cards_decline},
    {"accept", "принять", CARDS_SEATED, 1, cards_accept},
    {"quit", "выйти", CARDS_SEATED, 1 | 2 | 4, cards_quit},
    {"bet", "ставка", CARDS_SEATED, 1 | 4, cards_bet},
    {"pass", "пасс", CARDS_SEATED, 4, cards_pass},
    {"show", "показать", CARDS_TABLE_HERE, 2 | 4, cards_show},
    {"bank", "банк", CARDS_SEATED, 1 | 2 | 4, cards_bank},
    {"change", "поменять", CARDS_SEATED, 2, cards_change},
    {"set", "установить", CARDS_IMMORTAL, 0, cards_set},
};

bool may_use(CHAR_DATA* ch, const CardsRow& row)
{
    return !(row.conditions & CARDS_IMMORTAL) || trust_level(ch) >= LEVEL_IMMORTAL;
}

} // namespace

// ---------------------------------------------------------------------------
// Messages and cards

int show_chars(const char* format, CHAR_DATA* actor, CHAR_DATA* victim, int flags, int min_position)
{
    return show(format, actor, victim, nullptr, nullptr, nullptr, nullptr, flags, min_position, nullptr, nullptr);
}

// Cards are numbered by rank and then suit, four to a rank: card 34 has rank index 34 / 4 = 8, the
// ten, and suit index 34 % 4 = 2. A number outside the deck gives the marker text and never
// reaches the name tables.
std::string card_text(int card)
{
    if (card < 0 || card >= CARD_DECK_SIZE)
        return CARD_BUG;
    return std::string("[") + RANK_NAMES[card / 4] + " " + SUIT_NAMES[card % 4] + "]";
}

// One percent, rounded down: a pot of 250 gives 2, and a pot under 100 gives nothing.
int64_t casino_cut(int64_t pot)
{
    return pot / 100;
}

// Expects the cards in ascending order. The score holds the category in its low four bits and the
// deciding rank above them, so it must be compared by category first, as best_player does, and not
// as a plain number.
PokerHand evaluate_hand(const int c[CARD_HAND_SIZE])
{
    int rank[CARD_HAND_SIZE];
    for (int i = 0; i < CARD_HAND_SIZE; ++i)
        rank[i] = c[i] / 4;
    auto same_rank = [&](int i) {
        int n = 0;
        for (int j = 0; j < CARD_HAND_SIZE; ++j)
            n += rank[j] == rank[i];
        return n;
    };
    int main_size = 0;
    int main_card = -1;
    for (int i = 0; i < CARD_HAND_SIZE; ++i) {
        const int n = same_rank(i);
        // The largest group of equal ranks wins, and between groups of the same size the higher
        // card. In 2 2 5 5 K the fives become the main group.
        if (n > main_size || (n == main_size && c[i] > main_card)) {
            main_size = n;
            main_card = c[i];
        }
    }
    const int main_rank = main_card / 4;
    int second_size = 0;
    int second_card = -1;
    for (int i = 0; i < CARD_HAND_SIZE; ++i) {
        // Leaving out the main rank makes the second group a different one: in 2 2 5 5 K it is the
        // pair of twos, so the hand counts as two pairs and not one.
        if (rank[i] == main_rank)
            continue;
        const int n = same_rank(i);
        if (n > second_size || (n == second_size && c[i] > second_card)) {
            second_size = n;
            second_card = c[i];
        }
    }
    int straight = 0;
    int flush = 0;
    // Four neighbouring pairs are compared, so a count of four means that all five cards run in
    // sequence or share a suit. The ace ranks highest here: A 2 3 4 5 sorts to ranks 0 1 2 3 12,
    // gives three steps and is no straight.
    for (int i = 0; i + 1 < CARD_HAND_SIZE; ++i) {
        straight += rank[i + 1] == rank[i] + 1;
        flush += c[i + 1] % 4 == c[i] % 4;
    }
    const int top_rank = rank[CARD_HAND_SIZE - 1];
    int category = 0;
    if (main_size == 1)
        category = 1;
    else if (main_size == 2)
        category = second_size == 2 ? 3 : 2;
    else if (main_size == 3)
        category = 4;
    // A pair of fives has rank index 3 and category 2, so 3 * 16 + 2 = 50. The checks below
    // replace this value with stronger categories as they find them.
    int score = main_rank * 16 + category;
    if (straight == 4)
        score = top_rank * 16 + 5;
    if (flush == 4)
        score = top_rank * 16 + 6;
    if (main_size == 3 && second_size == 2)
        score = main_rank * 16 + 7;
    else if (main_size == 4)
        score = main_rank * 16 + 8;
    // This has to come after the separate straight and flush checks, since both have already
    // matched and set a lower category.
    if (straight == 4 && flush == 4)
        score = top_rank * 16 + 9;

    PokerHand hand;
    hand.score = score;
    char line[CARDS_LINE_SIZE];
    // The categories in this test use all five cards and are described by the highest card; the
    // others are described by the size and rank of their groups.
    const int shown = score & 0xf;
    if (shown == 5 || shown == 6 || shown == 7 || shown == 9) {
        snprintf(line, sizeof line, "Лучшая комбинация: %s{x с лучшей картой [%s{x]", CATEGORY_NAMES[shown],
                 RANK_NAMES[top_rank]);
    } else {
        int used = snprintf(line, sizeof line, "Лучшая комбинация: {W%d{x карт%s номиналом [{W%s{x] ", main_size,
                            plural_form(main_size, "а", "ы", ""), RANK_NAMES[main_rank]);
        if (second_size > 1)
            used += snprintf(line + used, sizeof line - size_t(used), " и {W%d{x карт%s номиналом [%s{x] ",
                             second_size, plural_form(second_size, "а", "ы", ""), RANK_NAMES[second_card / 4]);
        snprintf(line + used, sizeof line - size_t(used), "(%s{x).", CATEGORY_NAMES[shown]);
    }
    hand.description = line;
    return hand;
}

// ---------------------------------------------------------------------------
// Seats

void card_player::show_cards(CHAR_DATA* viewer)
{
    sort_hand(cards);
    if (viewer == ch)
        show_chars("Твои карты:", viewer, ch, TABLE_FLAGS | TO_NOLINEFEED, POS_DEAD);
    else
        show_chars("Карты $C2:", viewer, ch, TABLE_FLAGS | TO_NOLINEFEED, POS_DEAD);
    std::string line;
    for (int i = 0; i < CARD_HAND_SIZE; ++i) {
        char number[32];
        snprintf(number, sizeof number, " {C%d{w:", i + 1);
        line += number;
        line += card_text(cards[i]);
    }
    line += "\r\n";
    write_to_char(line.c_str(), viewer);
    evaluate(viewer);
}

// Stores the score in the seat for best_player. With a null viewer it scores silently, as showdown
// does before revealing the hands.
int card_player::evaluate(CHAR_DATA* viewer)
{
    sort_hand(cards);
    const PokerHand hand = evaluate_hand(cards);
    score = hand.score;
    if (viewer)
        show_chars(hand.description.c_str(), viewer, ch, TABLE_FLAGS, POS_DEAD);
    return score;
}

// Pays the table's fixed stake. Whoever pays last sets off the deal, because deal does nothing
// until each accepted player has paid.
void card_player::do_start_bet()
{
    if (state == CARD_APPLICANT) {
        tell_self(ch, "Ты ещё не принят$a в игру!");
        return;
    }
    if (state != CARD_ACCEPTED) {
        if (state != CARD_STAKE_PAID)
            log_bug("ACT_CARDS: card_player::do_start_bet: Invalid player status: %d", state);
        write_to_char("Начальная ставка уже сделана, ждём остальных.\r\n", ch);
        return;
    }
    // Without a second accepted player the deal would start at once for one person.
    if (game->accepted_count() < 2) {
        write_to_char("Ты собираешся играть сам с собой?\r\n", ch);
        return;
    }
    if (ch->gold < game->min_bet) {
        write_to_char("У тебя не хватает денег на начальную ставку.\r\n", ch);
        return;
    }
    char line[CARDS_LINE_SIZE];
    snprintf(line, sizeof line, "$C-Ti сделал$A начальную ставку в {Y%" PRId64 "{x монет%s.", game->min_bet,
             plural64(game->min_bet, "у", "ы", ""));
    game->tell(line, ch);
    // State, purse and pot are all settled before deal looks at the seats; otherwise this player
    // would still count as unpaid.
    state = CARD_STAKE_PAID;
    ch->gold -= int(game->min_bet);
    game->pot += game->min_bet;
    game->deal();
}

void card_player::pass()
{
    switch (state) {
    case CARD_APPLICANT: tell_self(ch, "Ты ещё не принят$a в игру!"); return;
    case CARD_DEALT:
        show_chars("$C-Ti разочарованно бросае$yшь|т| карты.", ch, ch, TO_ALL, POS_RESTING);
        state = CARD_ACCEPTED;
        game->check_end();
        return;
    case CARD_BIDDING:
        if (game->bidder != this) {
            write_to_char("Дождись своей очереди.\r\n", ch);
            return;
        }
        game->tell("$C-Ti решил$A не продолжать торговлю и выйти из игры.", ch);
        state = CARD_ACCEPTED;
        game->next_bidder();
        return;
    default: write_to_char("Сейчас ты не можешь пропустить ход.\r\n", ch); return;
    }
}

// ---------------------------------------------------------------------------
// Tables

CARD_GAME::CARD_GAME(ROOM_INDEX_DATA* where, int64_t min, int64_t max) : room(where), min_bet(min), max_bet(max)
{
    register_time_listener(this, 0);
}

// Frees the seats still attached but does not unlink the table from card_games; whoever deletes a
// table must do that first.
CARD_GAME::~CARD_GAME()
{
    unregister_time_listener(this);
    while (players) {
        card_player* seat = players;
        players = seat->next;
        delete seat;
    }
}

void CARD_GAME::on_time(int) {}

// Counts the seats past the applicant state, including those who have dropped out of the current
// round. Zero means the table has nobody left to run it.
int CARD_GAME::accepted_count() const
{
    int n = 0;
    for (card_player* p = players; p; p = p->next)
        n += p->state != CARD_APPLICANT;
    return n;
}

// Goes to each seat at the table, applicants included.
void CARD_GAME::tell(const char* text, CHAR_DATA* acting)
{
    for (card_player* p = players; p; p = p->next)
        show_chars(text, p->ch, acting, TABLE_FLAGS, POS_RESTING);
}

// Seats a character at the head of the list, so the newest seat comes first in turn order. Someone
// already accepted has to approve the request, unless there is no such player; then the newcomer
// is accepted at once.
card_player* CARD_GAME::add_player(CHAR_DATA* ch)
{
    // Sent before the new seat is linked, so the applicant does not get the notice of his own
    // request.
    tell("$N подал$A прошение участвовать в Вашей игре.", ch);
    const bool empty = accepted_count() == 0;
    card_player* seat = new card_player;
    seat->game = this;
    seat->ch = ch;
    seat->next = players;
    players = seat;
    if (empty) {
        seat->state = CARD_ACCEPTED;
        tell("$C-Ti принят$A в игру.", ch);
    } else {
        char line[CARDS_LINE_SIZE];
        snprintf(line, sizeof line, "Твоё прошение присоединиться к игре в {C%s{x отправлено.\r\n", game_name(this));
        write_to_char(line, ch);
    }
    return seat;
}

// Unlinks and deletes the seat, then moves the round on if the others were waiting for it. When no
// accepted player remains it stops there and leaves the table to delete_empty_card_games.
void CARD_GAME::remove_player(card_player* seat)
{
    for (card_player** link = &players; *link; link = &(*link)->next)
        if (*link == seat) {
            *link = seat->next;
            break;
        }
    // Clears the pointer before the seat is freed, so the table keeps no reference to it.
    if (bidder == seat)
        bidder = nullptr;
    delete seat;
    if (!accepted_count())
        return;
    switch (phase) {
    case CARD_PHASE_STAKES:
        // The leaver may have been the last one who had not paid. If one paid player remains, deal
        // gives him a hand, start_bidding waits because he has not exchanged yet, and check_end
        // finds a single hand and awards him the pot.
        deal();
        start_bidding();
        check_end();
        break;
    case CARD_PHASE_EXCHANGE:
        // The leaver may have been the last one still choosing cards, in which case the bidding
        // can begin now.
        start_bidding();
        check_end();
        break;
    case CARD_PHASE_BIDDING: check_end(); break;
    default: break;
    }
}

// Takes a random card out of the deck, so it cannot turn up twice in a round. An empty deck throws
// std::runtime_error.
int CARD_GAME::draw_card()
{
    if (deck.empty())
        throw std::runtime_error("card deck is empty!");
    const int at = number_range(0, int(deck.size()) - 1);
    const int card = deck[size_t(at)];
    deck.erase(deck.begin() + at);
    return card;
}

// Called after each payment and each departure in the stakes phase. It does nothing while an
// accepted player has yet to pay; applicants neither hold it up nor get cards.
void CARD_GAME::deal()
{
    if (phase != CARD_PHASE_STAKES)
        return;
    for (card_player* p = players; p; p = p->next)
        if (p->state != CARD_APPLICANT && p->state != CARD_STAKE_PAID)
            return;
    tell("Все участники сделали начальную ставку - раздаём карты.", players->ch);
    // A full deck is built for each round, since the last round's cards were drawn out of the old
    // one.
    deck.clear();
    for (int card = 0; card < CARD_DECK_SIZE; ++card)
        deck.push_back(card);
    for (card_player* p = players; p; p = p->next) {
        if (p->state == CARD_APPLICANT)
            continue;
        for (int i = 0; i < CARD_HAND_SIZE; ++i)
            p->cards[i] = draw_card();
        p->show_cards(p->ch);
        p->state = CARD_DEALT;
    }
    phase = CARD_PHASE_EXCHANGE;
}

// Positions count from 1 in the order last shown to the player. All places are refilled before
// show_cards sorts the hand again, as sorting in between would shift them. Thrown cards do not go
// back: with 52 cards, five players use 25 in the deal and at most 25 here.
void CARD_GAME::exchange(card_player* seat, const std::vector<int>& positions)
{
    for (int position : positions)
        seat->cards[position - 1] = draw_card();
    seat->show_cards(seat->ch);
    seat->state = CARD_BIDDING;
    start_bidding();
}

// Opens the bidding once each accepted player has exchanged; called after every exchange and on
// departures, it returns quietly while someone is still choosing.
void CARD_GAME::start_bidding()
{
    if (phase != CARD_PHASE_EXCHANGE)
        return;
    for (card_player* p = players; p; p = p->next)
        if (p->state != CARD_APPLICANT && p->state != CARD_BIDDING)
            return;
    // The first bid has to beat the opening stake: with a stake of 10 the hint asks for at least
    // 11.
    current_bet = min_bet;
    highest = 0;
    phase = CARD_PHASE_BIDDING;
    tell("Все участники поменяли карты - начинаем торговлю.", players->ch);
    // With no bidder set, next_bidder searches from the head of the list.
    bidder = nullptr;
    next_bidder();
}

// Walks the seats in a circle from the one after the current bidder and picks the first still in
// the bidding. The current bidder is not picked again, so if nobody else is left the round goes to
// showdown.
void CARD_GAME::next_bidder()
{
    if (!players)
        return;
    card_player* start = bidder && bidder->next ? bidder->next : players;
    card_player* chosen = nullptr;
    card_player* p = start;
    do {
        if (p == bidder)
            break;
        if (p->state == CARD_BIDDING) {
            chosen = p;
            break;
        }
        p = p->next ? p->next : players;
    } while (p != start);
    if (!chosen) {
        showdown();
        return;
    }
    bidder = chosen;
    check_end();
    // check_end may just have finished the round and cleared the bidder, so both are tested before
    // the turn is announced.
    if (phase == CARD_PHASE_BIDDING && bidder) {
        tell("Слово за $C-tt!", bidder->ch);
        bet_hint(bidder);
    }
}

void CARD_GAME::bet_hint(card_player* seat)
{
    char line[CARDS_LINE_SIZE];
    if (open_offered) {
        // What this seat still lacks to equal the highest total; paying exactly that accepts the
        // offer to open the cards.
        const int64_t call = highest - seat->stake;
        snprintf(line, sizeof line,
                 "Поставь {Y%" PRId64 "{x монет%s, если хочешь открыть карты, и болee {Y%" PRId64
                 "{x, чтобы продолжить торговлю.\r\n",
                 call, plural64(call, "у", "ы", ""), current_bet);
    } else {
        snprintf(line, sizeof line, "Поставь как минимум {Y%" PRId64 "{x монет%s.\r\n", current_bet + 1,
                 plural64(current_bet + 1, "у", "ы", ""));
    }
    write_to_char(line, seat->ch);
}

// A bid must be above the last one, or, once someone has offered to open, equal to what the seat
// lacks. Say A bids 11 and B bids 12 with an offer: A may pay 12 - 11 = 1 to agree, or more than
// 12 to raise. The caller must have checked the turn and the purse.
void CARD_GAME::place_bet(card_player* seat, int64_t amount, bool open)
{
    if (amount <= current_bet && (!open_offered || amount != highest - seat->stake)) {
        bet_hint(seat);
        return;
    }
    CHAR_DATA* ch = seat->ch;
    if (amount <= 0) {
        log("POKER: %s bets %" PRId64 " gold.", ch->name, amount);
        return;
    }
    char line[CARDS_LINE_SIZE];
    snprintf(line, sizeof line, "$C-Ti сделал$A ставку в {Y%" PRId64 "{x монет%s.", amount,
             plural64(amount, "у", "ы", ""));
    tell(line, ch);
    pot += amount;
    bool offers = open;
    if (amount > current_bet) {
        current_bet = amount;
        if (open_offered)
            tell("$C-Ti повышае$Yшь|т| ставку, тем самым отвергая предложение открыть карты.", ch);
        // A raise cancels the standing offer. The raiser's own offer, if made, is set afterwards
        // and so survives.
        open_offered = false;
    } else if (open_offered) {
        tell("$C-Ti соглашае$Yшся|тся| открыть карты.", ch);
        // Agreeing to an offer does not make a new one, even if the word for opening was typed
        // again.
        offers = false;
    }
    if (offers) {
        tell("$C-Ti предлагае$Yшь|т| открыть карты.", ch);
        open_offered = true;
    }
    ch->gold -= int(amount);
    // The total of all bids by this seat in the round, unlike current_bet, which is the size of
    // the last raise. Equal totals are what ends the bidding.
    seat->stake += amount;
    highest = std::max(highest, seat->stake);
    // A bid that reaches the table's ceiling ends the round at once, without waiting for the
    // others to match it.
    if (amount < max_bet) {
        next_bidder();
        return;
    }
    tell("$C-Ti поставил$A максимальную ставку.", ch);
    showdown();
}

// Ends the round when one hand is left or when all remaining hands have bid the same total. Seats
// that dropped out do not count. With totals of 12 and 12 and a highest of 12 the cards are
// opened.
void CARD_GAME::check_end()
{
    int left = 0;
    bool all_even = true;
    for (card_player* p = players; p; p = p->next) {
        if (p->state != CARD_DEALT && p->state != CARD_BIDDING)
            continue;
        ++left;
        all_even = all_even && p->stake == highest;
    }
    // At the start of bidding all totals are zero and therefore equal; the test on highest keeps
    // the round from ending before the first bid.
    if (left == 1 || (left > 0 && all_even && highest != 0))
        showdown();
}

// Compares the category first and then the rank: a pair of twos, score 2, beats a lone ace, score
// 12 * 16 + 1 = 193. On a full tie the earlier seat in the list stays ahead. Relies on scores
// stored by evaluate.
card_player* CARD_GAME::best_player()
{
    card_player* best = nullptr;
    for (card_player* p = players; p; p = p->next) {
        if (p->state < CARD_STAKE_PAID)
            continue;
        if (!best || (p->score & 0xf) > (best->score & 0xf) ||
            ((p->score & 0xf) == (best->score & 0xf) && p->score / 16 > best->score / 16))
            best = p;
    }
    return best;
}

// Reveals the hands, pays the winner and resets the table for the next round. The list of seats
// must not be empty. It can run from deep inside next_bidder or check_end, so their callers must
// expect the phase to have changed.
void CARD_GAME::showdown()
{
    bidder = nullptr;
    tell("Тур завершён.", players->ch);
    for (card_player* shown = players; shown; shown = shown->next)
        if (shown->state >= CARD_STAKE_PAID)
            shown->evaluate(nullptr);
    // Everyone at the table sees each competing hand, applicants included; players who dropped out
    // keep theirs hidden.
    for (card_player* viewer = players; viewer; viewer = viewer->next)
        for (card_player* shown = players; shown; shown = shown->next)
            if (shown->state >= CARD_STAKE_PAID)
                shown->show_cards(viewer->ch);
    // The winner is picked before the loop below wipes the states and scores that the choice
    // depends on.
    card_player* best = best_player();
    CHAR_DATA* winner = best ? best->ch : nullptr;
    for (card_player* p = players; p; p = p->next) {
        p->stake = 0;
        p->score = 0;
        if (p->state != CARD_APPLICANT)
            p->state = CARD_ACCEPTED;
    }
    if (winner) {
        tell("{WВыигрышной{x комбинацией обладает $N.", winner);
        const int64_t cut = casino_cut(pot);
        const int64_t share = pot - cut;
        // The sum is made in 64 bits and then limited, so a large win stops at the top of the int
        // range and does not wrap to a negative purse.
        winner->gold = int(std::min<int64_t>(INT_MAX, int64_t(winner->gold) + share));
        char line[CARDS_LINE_SIZE];
        snprintf(line, sizeof line, "{Y%" PRId64 "{x %s в фонд Казино.", cut,
                 plural64(cut, "монета отчислена", "монеты отчислено", "монет отчислено"));
        show_chars(line, winner, nullptr, TO_ALL, POS_RESTING);
        snprintf(line, sizeof line, "$c-Ti получае$yшь|т| {Y%" PRId64 "{x монет%s в качестве выигрыша.", share,
                 plural64(share, "у", "ы", ""));
        show_chars(line, winner, nullptr, TO_ALL, POS_RESTING);
        tell("Сделай начальную ставку для начала нового тура.", winner);
    }
    phase = CARD_PHASE_STAKES;
    current_bet = 0;
    highest = 0;
    pot = 0;
    open_offered = false;
}

// ---------------------------------------------------------------------------
// The table list

CARD_GAME* card_game_in(ROOM_INDEX_DATA* room)
{
    for (CARD_GAME* game = card_games; game; game = game->next)
        if (game->room == room)
            return game;
    return nullptr;
}

// Searches all tables, not just the one in the character's room, so a player who walked away is
// still found.
card_player* card_seat_of(CHAR_DATA* ch)
{
    for (CARD_GAME* game = card_games; game; game = game->next)
        for (card_player* p = game->players; p; p = p->next)
            if (p->ch == ch)
                return p;
    return nullptr;
}

// Deletes the tables that have no accepted player, telling any waiting applicants first. Table and
// seat pointers held by the caller may be invalid afterwards.
void delete_empty_card_games()
{
    for (CARD_GAME** link = &card_games; *link;) {
        CARD_GAME* game = *link;
        if (game->accepted_count()) {
            // Moves on only past a table that stays; after a deletion the link already points at
            // the next one.
            link = &game->next;
            continue;
        }
        while (card_player* seat = game->players) {
            tell_self(seat->ch, "Игра, в которую ты подал$a прошение завершилась.");
            game->players = seat->next;
            delete seat;
        }
        *link = game->next;
        delete game;
    }
}

// Lets other code take a character out of whatever game he is in. A null or unseated character is
// ignored.
void card_game_leave(CHAR_DATA* ch)
{
    if (card_player* seat = ch ? card_seat_of(ch) : nullptr)
        leave_table(seat);
}

// Returns true once a handler has been called, even if the handler itself then refuses; false
// means that the place, the word or the row's conditions did not fit.
bool do_cards(CHAR_DATA* ch, char* argument)
{
    if (!ch || !in_casino(ch->in_room)) {
        if (ch)
            write_to_char("Если хочешь играть в карты, иди в Казино.\r\n", ch);
        return false;
    }
    char word[CARDS_WORD_SIZE];
    char* rest = split_first_word(argument, word);
    const CardsRow* row = nullptr;
    for (const CardsRow& candidate : CARDS_ROWS) {
        // Rows the caller may not use are skipped here and in the list below, so to such a player
        // they look like unknown words.
        if (!may_use(ch, candidate))
            continue;
        const std::string names = std::string(candidate.english) + "|" + candidate.russian;
        if (keyword_matches(ch, word, names.c_str())) {
            row = &candidate;
            break;
        }
    }
    if (!row) {
        std::string text = "Hет такой команды.\r\nДопустимые команды: ";
        const bool russian = is_russian(ch);
        for (const CardsRow& candidate : CARDS_ROWS)
            if (may_use(ch, candidate)) {
                text += russian ? candidate.russian : candidate.english;
                text += " ";
            }
        text += "\r\n";
        write_to_char(text.c_str(), ch);
        return false;
    }
    CARD_GAME* here = card_game_in(ch->in_room);
    card_player* seat = card_seat_of(ch);
    const int needs_table = CARDS_TABLE_HERE | CARDS_SEATED;
    // This test comes before the ones that read the table's phase or compare the seat with it, so
    // those have a table to work with.
    if ((row->conditions & needs_table) && !here) {
        write_to_char(seat ? "Вернись туда, где ты играешь!\r\n" : "Тут никто не играет!\r\n", ch);
        return false;
    }
    if ((row->conditions & CARDS_SEATED) && (!seat || seat->game != here)) {
        write_to_char(seat ? "Иди играть в свою игру!\r\n" : "Для начала тебе надо присоединиться.\r\n", ch);
        return false;
    }
    // Each phase is one bit, so a single test covers several allowed phases. Checking needs_table
    // first guarantees that here is not null.
    if ((row->conditions & needs_table) && row->phases && !(row->phases & here->phase)) {
        write_to_char("Ты не можешь этого сделать на данной стадии игры.\r\n", ch);
        return false;
    }
    if ((row->conditions & CARDS_NO_TABLE) && here) {
        write_to_char("Здесь уже идёт игра.\r\n", ch);
        return false;
    }
    row->handler(ch, rest, here, seat);
    return true;
}
