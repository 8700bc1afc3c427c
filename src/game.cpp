// The game manager: the schedule of prototypes, the running games by
// number, the minute step and the questions the world asks of the games.
#include "game.h"

#include <cstdio>
#include <cstring>

#include "channels.h"
#include "comm.h"
#include "db.h"
#include "grammar.h"
#include "manuals.h"
#include "mem.h"
#include "profiler.h"
#include "random.h"
#include "service_standins.h"

// Keeps the set of scheduled and running games, and sends their messages and rewards. Prototypes
// wait in schedule_; update() ticks the running games, then spawns new ones, which add() files in
// running_ by number. Calls into running games go over a copy of that map under a Busy scope,
// because a game may remove itself or another while it is being asked. remove() then parks the
// game in doomed_, and the end of the outermost scope deletes it. The free functions at the end
// pass their questions to the one manager.
void GAME::admin(CHAR_DATA* ch, const char*)
{
    write_to_char("Что?\r\n", ch);
}

void GAME::announce(const char* text)
{
    announcef(nullptr, nullptr, 0, 0, 0, 0x8, 0, "%s: {x%s", tag(), text);
}

void GAME::tell_participants(const char* text)
{
    // The characters are gathered before anything is written, so the sending loop does not depend
    // on descriptor_list staying the same. Each one's valid flag is checked just before the write.
    std::vector<CHAR_DATA*> listeners;
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next)
        if (!d->nanny && d->character)
            listeners.push_back(d->character);
    char line[GRAM_TEXT_SIZE + 128];
    snprintf(line, sizeof line, "%s: {x%s\r\n", tag(), text);
    for (CHAR_DATA* ch : listeners)
        if (ch->valid && is_participant(ch))
            write_to_char(line, ch);
}

void GAME::reward(CHAR_DATA* ch, int train_chance, int practice_chance, int gold_chance, int item_chance, int trains,
                  int practices, int gold, int quest_points)
{
    if (!ch)
        return;
    char line[GRAM_TEXT_SIZE + 128];
    if (quest_points > 0) {
        snprintf(line, sizeof line, "{wТы получаешь {W%d{w квест-очк%s!\r\n", quest_points,
                 plural_form(quest_points, "о", "а", "ов"));
        write_to_char(line, ch);
    }
    if (ch->pcdata)
        ch->pcdata->quest_points += quest_points;

    // A chance of 0 skips the roll; otherwise the award comes when the roll is not above the
    // chance. Each kind rolls for itself, so one call can give several awards or none. The message
    // is for positive amounts, while the addition takes the amount as it is.
    if (train_chance != 0 && random_percent() <= train_chance) {
        if (trains > 0) {
            snprintf(line, sizeof line, "Ты получаешь {W%d{w трениров%s!\r\n", trains,
                     plural_form(trains, "ку", "ки", "ок"));
            write_to_char(line, ch);
        }
        ch->train += trains;
    }
    if (practice_chance != 0 && random_percent() <= practice_chance) {
        if (practices > 0) {
            snprintf(line, sizeof line, "Ты получаешь {W%d{w практик%s!\r\n", practices,
                     plural_form(practices, "у", "и", ""));
            write_to_char(line, ch);
        }
        ch->practice += practices;
    }
    if (gold_chance != 0 && random_percent() <= gold_chance) {
        if (gold > 0) {
            snprintf(line, sizeof line, "Ты получаешь {Y%d{w %s!\r\n", gold,
                     plural_form(gold, "золотую монету", "золотые монеты", "золотых монет"));
            write_to_char(line, ch);
        }
        ch->gold += gold;
    }
    if (random_percent() <= item_chance) {
        // No manual may come back, and then the character gets neither an item nor a message.
        if (OBJ_DATA* item = create_random_manual(ch)) {
            item->give_to(ch);
            char name[GRAM_TEXT_SIZE];
            snprintf(line, sizeof line, "Ты получаешь в награду {W%s{w!\r\n",
                     gram_string(name, item->short_descr, 'v'));
            write_to_char(line, ch);
        }
    }
}

// ---------------------------------------------------------------------------

GameManager& GameManager::instance()
{
    static GameManager manager;
    return manager;
}

// Prototypes go first, and the emptied schedule_ leaves add() no deleted prototype to compare
// names with if finish() starts a game. The inner block ends the Busy scope before the last loop,
// so games that removed themselves are already deleted and out of running_, and the loop frees
// just the rest.
GameManager::~GameManager()
{
    for (Entry& entry : schedule_)
        delete entry.prototype;
    schedule_.clear();
    {
        Busy busy(*this);
        for (const auto& game : snapshot())
            if (still_running(game))
                game.second->finish();
    }
    // A game that failed to remove itself is still ours.
    for (auto& [number, game] : running_)
        delete game;
    running_.clear();
}

GameManager::Busy::Busy(GameManager& manager) : manager_(manager) { ++manager_.busy_; }

GameManager::Busy::~Busy()
{
    // Scopes nest, for instance a query made from inside a tick. Only the outermost one brings the
    // count to 0 and frees the removed games; an inner one would pull a game from under its
    // caller.
    if (--manager_.busy_ == 0)
        manager_.release_doomed();
}

void GameManager::release_doomed()
{
    // The batch is swapped out before deletion, because a game's destructor may itself lead to
    // remove() or to another Busy scope. Those then work on doomed_ and not on the vector being
    // walked, and the outer loop picks up whatever was added.
    while (!doomed_.empty()) {
        std::vector<GAME*> going;
        going.swap(doomed_);
        for (GAME* game : going)
            delete game;
    }
}

std::vector<std::pair<int, GAME*>> GameManager::snapshot() const
{
    return std::vector<std::pair<int, GAME*>>(running_.begin(), running_.end());
}

bool GameManager::still_running(const std::pair<int, GAME*>& game) const
{
    // The number alone is not enough, since remove() gives numbers back: if game 2 ends during a
    // walk and a new game takes 2, the pointer differs and the newcomer is not taken for the old
    // one.
    auto found = running_.find(game.first);
    return found != running_.end() && found->second == game.second;
}

void GameManager::schedule(GAME* prototype, int64_t period)
{
    if (!prototype)
        return;
    // update() adds a whole period to last_start, so the random part comes on top of it. With a
    // period of 600 and a roll of 200, the first game starts once more than 800 seconds have
    // passed.
    schedule_.push_back({prototype, current_time + number_range(0, int(period)), period});
}

void GameManager::unschedule(const char* name)
{
    // The index moves on only past an entry that stays; after an erase the next entry has slid
    // into the same slot.
    for (size_t i = 0; i < schedule_.size();) {
        if (strcmp(schedule_[i].prototype->name(), name)) {
            ++i;
            continue;
        }
        delete schedule_[i].prototype;
        schedule_.erase(schedule_.begin() + long(i));
    }
}

void GameManager::add(GAME* game)
{
    if (!game)
        return;
    // Starting a game in whatever way restarts the clock of its kind, so the next scheduled one is
    // a full period away. A null from spawn() returns above and leaves the clock alone, so
    // update() tries again on its next call.
    for (Entry& entry : schedule_)
        if (!strcmp(entry.prototype->name(), game->name())) {
            entry.last_start = current_time;
            break;
        }
    // next_number_ is kept at the lowest free number, from 1 up. With 1, 2 and 3 running it is 4;
    // removing 2 lowers it to 2, the next game takes 2, and the loop steps over 3 back to 4.
    running_[next_number_] = game;
    ++next_number_;
    while (running_.count(next_number_))
        ++next_number_;
}

// A game that is not in running_ is left alone, so a second call during the same Busy scope cannot
// queue it for deletion twice.
void GameManager::remove(GAME* game)
{
    for (auto it = running_.begin(); it != running_.end(); ++it) {
        if (it->second != game)
            continue;
        if (it->first < next_number_)
            next_number_ = it->first;
        running_.erase(it);
        // A walk or a call into the game may still be on the stack.
        if (busy_ > 0)
            doomed_.push_back(game);
        else
            delete game;
        return;
    }
}

GAME* GameManager::find(int number)
{
    auto found = running_.find(number);
    return found == running_.end() ? nullptr : found->second;
}

int GameManager::number_of(GAME* game)
{
    for (const auto& [number, running] : running_)
        if (running == game)
            return number;
    return 0;
}

void GameManager::update()
{
    ProfileScope profile("GameManager::update");
    {
        // The block closes the scope before the schedule is looked at. Games spawned below are not
        // in this snapshot and get their first tick on the next update.
        Busy busy(*this);
        for (const auto& game : snapshot())
            if (still_running(game))
                game.second->tick();
    }
    for (size_t i = 0; i < schedule_.size(); ++i) {
        Entry& entry = schedule_[i];
        // A period of 0 keeps the clock from ever starting the kind. The comparison is strict:
        // with last_start 1000 and period 600, the game starts at 1601 at the earliest.
        if (entry.period != 0 && current_time > entry.last_start + entry.period)
            add(entry.prototype->spawn());
    }
}

// Every query walks the games as they stand, each looked up again before
// it is asked: an answer may end a game, its own or another.
int GameManager::may_attack(CHAR_DATA* attacker, CHAR_DATA* victim, CHAR_DATA* observer)
{
    if (!attacker || !victim || attacker == victim)
        return -1;
    int answer = -1;
    // The first game with an opinion decides and later ones are not asked: if game 1 answers -1
    // and game 2 answers 0, the result is 0 whatever game 3 would say.
    first_game([&](GAME* game) { return (answer = game->may_attack(attacker, victim, observer)) != -1; });
    return answer;
}

bool GameManager::char_unrestricted(CHAR_DATA* ch)
{
    // One restricting game is enough for false; with no games running the answer is true.
    return !first_game([&](GAME* game) { return !game->is_unrestricted(ch); });
}

bool GameManager::allows_group_change(CHAR_DATA* ch)
{
    return !first_game([&](GAME* game) { return !game->allows_group_change(ch); });
}

bool GameManager::lifts_group_limits(CHAR_DATA* ch)
{
    return first_game([&](GAME* game) { return game->lifts_group_limits(ch); });
}

bool GameManager::boosts_damage(CHAR_DATA* ch)
{
    return first_game([&](GAME* game) { return game->boosts_damage(ch); });
}

bool GameManager::on_kill(CHAR_DATA* killer, CHAR_DATA* victim)
{
    // The walk stops at the game that takes the death over, so games with higher numbers do not
    // hear of it.
    return first_game([&](GAME* game) { return game->on_kill(killer, victim); });
}

void GameManager::on_enter_world(CHAR_DATA* ch)
{
    // Returning false keeps first_game() going, so the event reaches every game still running and
    // not just the first.
    first_game([&](GAME* game) {
        game->on_enter_world(ch);
        return false;
    });
}

void GameManager::on_move(CHAR_DATA* ch)
{
    first_game([&](GAME* game) {
        game->on_move(ch);
        return false;
    });
}

void GameManager::on_quit(CHAR_DATA* ch)
{
    first_game([&](GAME* game) {
        game->on_quit(ch);
        return false;
    });
}

bool GameManager::area_resets_early(AREA_DATA* area)
{
    // An area without players may always be reset early, as may the one holding the room below.
    // For others a running game has to claim the area.
    if (!area || area->player_count == 0)
        return true;
    ROOM_INDEX_DATA* room = get_room_index(99200);
    if (room && room->area == area)
        return true;
    return first_game([&](GAME* game) { return game->claims_area(area); });
}

bool GameManager::allows_skill(CHAR_DATA* user, CHAR_DATA* target, int sn)
{
    if (!first_game([&](GAME* game) { return !game->allows_skill(user, target, sn); }))
        return true;
    if (user)
        write_to_char("У тебя ничего не получилось.\r\n", user);
    return false;
}

GAME* GameManager::game_of_char(CHAR_DATA* ch)
{
    // The walk's own Busy scope has ended when the pointer is returned. A caller that goes on to
    // call into the game needs a scope of its own, or the game may be deleted during that call.
    return first_game([&](GAME* game) { return game->is_participant(ch); });
}

GAME* GameManager::game_of_mob_index(MOB_INDEX_DATA* proto)
{
    return first_game([&](GAME* game) { return game->claims_mob_index(proto); });
}

bool GameManager::keeps_in_area(CHAR_DATA* mobile)
{
    return mobile && mobile->prototype && game_of_mob_index(mobile->prototype);
}

bool GameManager::game_for_level(int level, const char* name)
{
    return first_game([&](GAME* game) {
        // Both level limits are inclusive: a game for 10 to 20 accepts 20 and refuses 21.
        return game->min_level <= level && level <= game->max_level && (!name || !*name || !strcmp(game->name(), name));
    });
}

// ---------------------------------------------------------------------------

bool is_in_game(CHAR_DATA* ch)
{
    return !GameManager::instance().char_unrestricted(ch);
}

bool in_global_or_dungeon_game(CHAR_DATA* ch)
{
    const char* name = game_name_of_char(ch);
    return !strcmp(name, "global") || !strcmp(name, "dungeon");
}

const char* game_name_of_char(CHAR_DATA* ch)
{
    GAME* game = GameManager::instance().game_of_char(ch);
    // The empty string in place of null lets callers pass the result straight to strcmp.
    return game ? game->name() : "";
}

bool game_char_unrestricted(CHAR_DATA* ch)
{
    return GameManager::instance().char_unrestricted(ch);
}

bool game_allows_group_change(CHAR_DATA* ch)
{
    return GameManager::instance().allows_group_change(ch);
}

bool game_lifts_group_limits(CHAR_DATA* ch)
{
    return GameManager::instance().lifts_group_limits(ch);
}

bool game_forbids_superclass_skills(CHAR_DATA* ch)
{
    return !GameManager::instance().char_unrestricted(ch);
}

bool game_raises_damage(CHAR_DATA* ch)
{
    return GameManager::instance().boosts_damage(ch);
}

void games_on_move(CHAR_DATA* ch)
{
    GameManager::instance().on_move(ch);
}

void games_on_enter_world(CHAR_DATA* ch)
{
    GameManager::instance().on_enter_world(ch);
}

void games_on_quit(CHAR_DATA* ch)
{
    GameManager::instance().on_quit(ch);
}
