// The player's door to the games: listing, joining, reading, leaving,
// stopping and the participants' talk, and every other word to the kinds'
// own administration.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "act.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "game.h"
#include "grammar.h"
#include "handlers.h"
#include "keywords.h"
#include "mem.h"
#include "stats.h"
#include "template.h"

namespace {

// Turns the players' game commands into calls on the manager and on single games. A handler
// usually splits off the first word, reads it as a game number and looks the game up; without a
// word it falls back on the character's own game or asks for a number. Handlers that call into a
// game themselves hold a Busy scope, so a game that ends during the call stays allocated until
// they return. The manager's join() and list() are here too and open their own scopes.
constexpr int LEVEL_GAME_ADMIN = 102;
constexpr size_t INPUT_WORD_SIZE = 256;

void show_usage(CHAR_DATA* ch)
{
    char line[1024];
    // Below level 102 the %s is filled with an empty string; from 102 up it adds the further
    // command words in both languages.
    snprintf(line, sizeof line,
             "Возможные команды: {W{Estatistics{x, {Wlist{x, {Wjoin{x, {Winfo{x, {Wtalk{x, {Wcancel{E{Pстатистика{x, "
             "{Wсписок{x, {Wприсоединиться{x, {Wинформация{x, {Wговорить{x, {Wотменить%s{P{x.\r\n",
             trust_level(ch) < LEVEL_GAME_ADMIN
                 ? ""
                 : "{P, {C{Estop{x, {Cstatus{x, {Cdungeon{x, {Cglobal{x, {Cgremlin{x, {Csphere{E{Pостановить{x, "
                   "{Cстатус{x, {Cприключение{x, {Cглобал{x, {Cгремлины{x, {Cсфера");
    write_to_char(line, ch);
}

// Text that is not a number reads as 0, which no game has.
int game_number(const char* word)
{
    // atoi stops at the first character that is not a digit, so "3abc" means game 3.
    return atoi(word);
}

void no_such_game(CHAR_DATA* ch)
{
    write_to_char("Нет такой игры.\r\n", ch);
}

TextTemplate& list_form()
{
    // One form is shared by all calls. list() prints its lines by index from 0: the title, the
    // column heads, the rule, the row of a game and the total, so a line added or moved here
    // changes the indexes there.
    static TextTemplate form("Список игр.\n"
                             "|  N |      Тип     | Игроки |  Уровни | Информация\n"
                             "+----+--------------+--------+---------+------------------------------\n"
                             "| $A | $G$B__________{x |   $C   | {W$D_{x-{W$E_{x |\n"
                             "Всего: {W$H{x игр$I\n");
    return form;
}

} // namespace

// The first word is tried as the name of a scheduled kind, then as the number of a running game.
// If it is neither, the character's own game gets the command, and the usage text is the last
// resort.
bool do_game(CHAR_DATA* ch, char* argument)
{
    char word[INPUT_WORD_SIZE];
    char* rest = split_first_word(argument, word);
    if (!*word) {
        show_usage(ch);
        return false;
    }
    GameManager& games = GameManager::instance();
    GameManager::Busy busy(games);
    for (const GameManager::Entry& entry : games.entries()) {
        const std::string names = std::string(entry.prototype->name()) + "|" + entry.prototype->russian_name();
        if (keyword_matches(ch, word, names.c_str())) {
            // A kind's name reaches the prototype and not a running game. Returning at once also
            // matters because the call may change the schedule, which would invalidate the loop's
            // iterators.
            entry.prototype->admin(ch, rest ? rest : "");
            return false;
        }
    }
    if (is_number_text(word)) {
        if (GAME* game = games.find(game_number(word)))
            game->admin(ch, rest ? rest : "");
        else
            no_such_game(ch);
        return false;
    }
    if (GAME* game = games.game_of_char(ch))
        game->admin(ch, argument);
    else
        show_usage(ch);
    return false;
}

bool do_game_list(CHAR_DATA* ch, char*)
{
    GameManager::instance().list(ch);
    return false;
}

bool do_game_join(CHAR_DATA* ch, char* argument)
{
    char word[INPUT_WORD_SIZE];
    char* rest = split_first_word(argument, word);
    if (!*word) {
        write_to_char("Введите номер игры, к которой хотите присоединиться.\r\n", ch);
        return false;
    }
    // No Busy scope is needed here, because the manager's join() opens one before it looks the
    // game up.
    GameManager::instance().join(ch, game_number(word), rest ? rest : "");
    return false;
}

bool do_game_info(CHAR_DATA* ch, char* argument)
{
    GameManager& games = GameManager::instance();
    GameManager::Busy busy(games);
    char word[INPUT_WORD_SIZE];
    split_first_word(argument, word);
    if (!*word) {
        // Without a number the character's own game is described; the prompt is for those who are
        // in none.
        if (GAME* game = games.game_of_char(ch))
            game->info(ch);
        else
            write_to_char("Введите номер игры, информацию о которой хотите посмотреть.\r\n", ch);
        return false;
    }
    if (GAME* game = games.find(game_number(word)))
        game->info(ch);
    else
        no_such_game(ch);
    return false;
}

bool do_game_cancel(CHAR_DATA* ch, char* argument)
{
    GameManager& games = GameManager::instance();
    GameManager::Busy busy(games);
    char word[INPUT_WORD_SIZE];
    split_first_word(argument, word);
    if (!*word) {
        if (GAME* game = games.game_of_char(ch)) {
            game->leave(ch);
            // The character is touched after leave() only if still valid, since the call may do
            // more than take a name off a list.
            if (ch->valid)
                ch->check_facet_equipment(true);
        } else {
            write_to_char("Введите номер игры, от которой хотите отказаться.\r\n", ch);
        }
        return false;
    }
    if (GAME* game = games.find(game_number(word)))
        game->leave(ch);
    else
        no_such_game(ch);
    return false;
}

bool do_game_stop(CHAR_DATA* ch, char* argument)
{
    GameManager& games = GameManager::instance();
    GameManager::Busy busy(games);
    char word[INPUT_WORD_SIZE];
    split_first_word(argument, word);
    if (!*word) {
        // Unlike info and cancel, an empty argument does not fall back on the character's own
        // game: ending a game for everyone takes an explicit number.
        write_to_char("Введите номер игры, которую хотите остановить.\r\n", ch);
        return false;
    }
    if (GAME* game = games.find(game_number(word)))
        game->finish();
    else
        no_such_game(ch);
    return false;
}

// The speaker's words go as text: nothing in them is read as a code.
bool do_game_talk(CHAR_DATA* ch, char* argument)
{
    GameManager& games = GameManager::instance();
    GameManager::Busy busy(games);
    GAME* game = games.game_of_char(ch);
    if (!game || !game->has_talk()) {
        write_to_char("Тебе не с кем поговорить.\r\n", ch);
        return false;
    }
    char name[GRAM_TEXT_SIZE];
    const std::string line = std::string("# ") + game->tag() + "{x[" + ch->bilingual_name(name, 'i', false) +
                             "]: " + literal_dollars(argument ? argument : "") + "\r\n";
    // As the writes may affect the connections, the listeners are collected first, and validity
    // and membership are checked for each just before sending.
    std::vector<CHAR_DATA*> listeners;
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next)
        if (!d->nanny && d->character)
            listeners.push_back(d->character);
    for (CHAR_DATA* listener : listeners)
        if (listener->valid && game->is_participant(listener) && !is_blacklisted_by(ch, listener, nullptr))
            write_to_char(line.c_str(), listener);
    return false;
}

bool do_game_statistics(CHAR_DATA* ch, char*)
{
    GqStatTable::instance().show(ch);
    return false;
}

// Checks run from the game to the character: the number, the level, a duel, the labyrinth, then
// other games. The first that fails gives its message and ends the attempt, so a kind's own join()
// sees only characters who passed them all.
void GameManager::join(CHAR_DATA* ch, int number, const char* rest)
{
    Busy busy(*this);
    GAME* game = find(number);
    if (!game) {
        no_such_game(ch);
        return;
    }
    char line[128];
    // Both limits are allowed levels: a game for 10 to 20 turns away 9 and 21.
    if (ch->level < game->min_level || ch->level > game->max_level) {
        snprintf(line, sizeof line, "Эта игра для %d-%d уровней.\r\n", game->min_level, game->max_level);
        write_to_char(line, ch);
        return;
    }
    if (ch->in_arena()) {
        write_to_char("Ты уже участвуешь в дуэли.\r\n", ch);
        return;
    }
    if (ch->in_labyrinth()) {
        write_to_char("Ты сейчас находишься в лабиринте.\r\n", ch);
        return;
    }
    // Only two exclusive games shut each other out; a game that is not exclusive can be joined
    // beside any other. The walk includes the requested game, so joining the same exclusive game
    // twice is refused here as well.
    if (game->is_exclusive() &&
        first_game([&](GAME* other) { return other->is_exclusive() && other->is_participant(ch); })) {
        write_to_char("Но ты уже участвуешь в одной игре.\r\n", ch);
        return;
    }
    game->join(ch, rest);
    // The game's join() may leave the character invalid, and the equipment checks below must not
    // run then.
    if (!ch->valid)
        return;
    ch->check_two_handed();
    ch->unequip_restricted();
}

void GameManager::list(CHAR_DATA* ch)
{
    Busy busy(*this);
    TextTemplate& form = list_form();
    // The form outlives this call, so its target is set here and cleared at the end; otherwise it
    // would keep pointing at this character.
    form.set_target(ch);
    form.print_line(0);
    form.print_line(2);
    form.print_line(1);
    form.print_line(2);
    // Games are counted as they are shown and not taken from the map's size, so the total matches
    // the rows even if one ends during the walk.
    int count = 0;
    for (const auto& game : snapshot()) {
        if (!still_running(game))
            continue;
        GAME* running = game.second;
        ++count;
        form.set('A', game.first);
        form.set('B', is_russian(ch) ? running->russian_name() : running->name(), TEMPLATE_CENTER);
        // The character's own game takes precedence over the state: it gets {G whether it is
        // waiting or running. Of the others, a running one gets {Y and the rest {w.
        form.set_text('G', running->is_participant(ch) ? "{G" : running->state == 1 ? "{Y" : "{w", true);
        form.set('C', running->participant_count());
        form.set('D', running->min_level);
        form.set('E', running->max_level, TEMPLATE_LEFT);
        form.print_line(3, false, true);
        const String info = running->list_info();
        // The game's own text can be of any length, so it is sent after the row and outside the
        // form's fixed columns, and brings the line end with it.
        const std::string tail = std::string(" ") + info.c_str() + "\r\n";
        write_to_char(tail.c_str(), ch);
    }
    // With no rows the rule under the column heads already closes the table, and a second one
    // would double it.
    if (count)
        form.print_line(2);
    form.set('H', count);
    // The ending completes the "игр" in the form's last line: 1 gives "игра.", 2 "игры." and 5
    // "игр.".
    form.set('I', plural_form(count, "а.", "ы.", "."), TEMPLATE_LEFT);
    form.print_line(-1);
    form.print_line(4);
    form.set_target(nullptr);
}
