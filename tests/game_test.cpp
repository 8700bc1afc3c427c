// The game manager with a fake kind of game: the answers with and without
// games, numbering, the schedule, games ending inside walks, rewards, and
// the game command.
#include "game.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "arena.h"
#include "comm.h"
#include "db.h"
#include "handlers.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "std/scoped_value.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// A game whose answers a test can script. The overrides count calls, run a hook the test has
// installed, or return a field the test sets, so a test steers the manager by changing members
// after the game has been added. Tests never delete a game they added; it leaves through
// GameManager::remove.
struct FakeGame : GAME {
    // The kind is both the name shown and the key the manager matches, so two games made with the
    // default argument count as the same kind for game_for_level and for the schedule.
    explicit FakeGame(GameManager& owner, const char* kind = "fake") : manager(owner), kind(kind)
    {
        min_level = 1;
        max_level = 100;
    }

    // The pointer refers to the string inside this game, so it must not be kept after the game is
    // gone.
    const char* name() const override { return kind.c_str(); }
    const char* russian_name() const override { return "подделка"; }
    const char* tag() const override { return "{C[ПОДДЕЛКА]"; }
    void tick() override
    {
        // Counted before the hook runs, because the hook may remove this very game; nothing of the
        // object is touched after the hook returns.
        ++ticks;
        if (when_ticked)
            when_ticked(*this);
    }
    void finish() override
    {
        if (when_finished)
            when_finished(*this);
        // The hook may already have removed this game. This line then still reads the manager
        // member and removes the same game a second time, so the stop case needs the object to
        // outlive its own removal until the walk is over.
        manager.remove(this);
    }
    void info(CHAR_DATA* ch) override { write_to_char("info\r\n", ch); }
    void join(CHAR_DATA* ch, const char*) override
    {
        members.insert(ch);
        // The set tells who is a member now, while the vector keeps one entry for each call,
        // repeats included. That is how a test sees whether a refused join got this far.
        joined.push_back(ch);
    }
    void leave(CHAR_DATA* ch) override { members.erase(ch); }
    GAME* spawn() override
    {
        ++spawns;
        // Null means that the prototype has nothing to start now, which is the answer until a test
        // sets spawn_answer.
        return spawn_answer ? spawn_answer() : nullptr;
    }
    bool on_kill(CHAR_DATA*, CHAR_DATA*) override
    {
        ++kills;
        if (when_killed)
            when_killed(*this);
        // Read after the hook, so a game that has just removed itself must still be readable here.
        // The default false lets the manager go on to the next game.
        return takes_deaths;
    }
    int may_attack(CHAR_DATA*, CHAR_DATA*, CHAR_DATA*) override { return attack; }
    bool claims_area(AREA_DATA* area) override { return area == claimed; }
    bool allows_skill(CHAR_DATA*, CHAR_DATA*, int) override { return skills; }
    bool is_participant(CHAR_DATA* ch) override { return members.count(ch) > 0; }

    // finish() removes the game from this manager, which has to be the one the game was added to
    // and has to outlive it.
    GameManager& manager;
    std::string kind;
    std::set<CHAR_DATA*> members;
    std::vector<CHAR_DATA*> joined;
    // Each hook is tested before it is called, so an unset one costs nothing. It receives the game
    // itself, which lets one lambda serve whichever game it is installed in.
    std::function<void(FakeGame&)> when_ticked, when_finished, when_killed;
    std::function<GAME*()> spawn_answer;
    AREA_DATA* claimed = nullptr;
    // -1 is no opinion, which lets the next game answer; 0 and 1 are opinions that end the search.
    int attack = -1;
    bool skills = true;
    bool takes_deaths = false;
    int ticks = 0;
    int spawns = 0;
    int kills = 0;
};

// Holds a fixed clock, a small world and a capture of Ivan's output. Many tests use the
// GameManager singleton, which outlives the fixture, so whatever a test leaves in it would change
// the numbers and answers the next test sees.
class GameTest : public ::testing::Test {
public:
    // With the clock pinned, the schedule's sums come out the same in each run. The members are
    // built before this body, so Ivan already exists when his output is attached.
    GameTest() : time_(current_time, 1700000000) { cap.attach_playing(w.ivan); }
    // The body runs before the members are destroyed, so the games go while the characters they
    // may point to still exist. Numbers are handed out smallest first, so the range 1 to 99
    // reaches whatever a test has left behind.
    ~GameTest() override
    {
        GameManager& games = GameManager::instance();
        for (int number = 1; number < 100; ++number)
            if (GAME* game = games.find(number))
                games.remove(game);
        // Tests set the override to 1, 10, 40 or 60; passing 0 here keeps those values from
        // reaching the next test.
        random_set_override(0);
    }

    std::string run(bool (*command)(CHAR_DATA*, char*), CHAR_DATA* ch, const char* argument)
    {
        // Commands take a writable char*, so the literal is copied into a string whose buffer they
        // may change. The result is what the character was sent since the last take, so output
        // left over from earlier steps would show up here too.
        std::string text = argument;
        command(ch, text.data());
        return cap.take(ch);
    }

    // The order of these members matters: they are destroyed in reverse, so the capture goes
    // before the characters it watches, and the clock is put back last.
    ScopedValue<int64_t> time_;
    TinyWorld w;
    OutputCapture cap;
};

// Neutral is not the same value everywhere. Questions about a permission answer true, questions
// about a privilege answer false, may_attack answers -1, and the name is an empty string instead
// of null. The last line checks that asking printed nothing, not even a refused skill.
TEST_F(GameTest, WithoutGamesEveryAnswerIsNeutral)
{
    GameManager& games = GameManager::instance();
    EXPECT_EQ(games.may_attack(w.ivan, w.maria, w.ivan), -1);
    EXPECT_TRUE(games.char_unrestricted(w.ivan));
    EXPECT_TRUE(games.allows_group_change(w.ivan));
    EXPECT_FALSE(games.lifts_group_limits(w.ivan));
    EXPECT_FALSE(games.boosts_damage(w.ivan));
    EXPECT_FALSE(games.on_kill(w.ivan, w.maria));
    EXPECT_TRUE(games.allows_skill(w.ivan, w.maria, 1));
    EXPECT_EQ(games.game_of_char(w.ivan), nullptr);
    EXPECT_FALSE(games.game_for_level(50, ""));
    EXPECT_FALSE(is_in_game(w.ivan));
    EXPECT_FALSE(in_global_or_dungeon_game(w.ivan));
    EXPECT_STREQ(game_name_of_char(w.ivan), "");
    EXPECT_EQ(cap.take(w.ivan), "");
}

TEST_F(GameTest, TheGamesAnswerInNumberOrder)
{
    GameManager& games = GameManager::instance();
    auto* first = new FakeGame(games, "dungeon");
    auto* second = new FakeGame(games);
    games.add(first);
    games.add(second);
    // The first game keeps its -1, so the search passes over it and takes the 0 of the second.
    // Once the first says 1, its lower number wins and the second's 0 no longer counts.
    second->attack = 0;
    first->members.insert(w.ivan);
    second->members.insert(w.ivan);

    EXPECT_EQ(games.may_attack(w.ivan, w.maria, nullptr), 0) << "the first opinion";
    first->attack = 1;
    EXPECT_EQ(games.may_attack(w.ivan, w.maria, nullptr), 1);
    // The first game would answer 1 here, so the -1 shows that the manager settles this case
    // without taking a game's opinion. The null attacker on the next line is handled the same way.
    EXPECT_EQ(games.may_attack(w.ivan, w.ivan, nullptr), -1) << "nobody attacks himself";
    EXPECT_EQ(games.may_attack(nullptr, w.maria, nullptr), -1);
    // Ivan is a member of both games, and the one with the lower number is reported. The name
    // checked below comes from that same game.
    EXPECT_EQ(games.game_of_char(w.ivan), first);
    EXPECT_TRUE(in_global_or_dungeon_game(w.ivan));
    EXPECT_STREQ(game_name_of_char(w.ivan), "dungeon");

    // Levels 1..100: any kind, or only the kind named.
    EXPECT_TRUE(games.game_for_level(50, ""));
    EXPECT_TRUE(games.game_for_level(50, nullptr));
    EXPECT_TRUE(games.game_for_level(50, "fake"));
    EXPECT_FALSE(games.game_for_level(50, "sphere"));
    EXPECT_FALSE(games.game_for_level(101, ""));

    // A refused skill is told to its user, and only to a user.
    second->skills = false;
    EXPECT_FALSE(games.allows_skill(w.ivan, w.maria, 1));
    EXPECT_EQ(cap.take(w.ivan), "У тебя ничего не получилось.\r\n");
    EXPECT_FALSE(games.allows_skill(nullptr, w.ivan, 1));
    EXPECT_EQ(cap.take(w.ivan), "");
}

TEST_F(GameTest, NumbersAreTheSmallestFree)
{
    // A manager of its own, so the numbers start at 1 whatever the singleton holds.
    GameManager games;
    FakeGame* made[3];
    // The loop variable is a reference to the pointer, so the assignment fills the array itself.
    // The three games get 1, 2 and 3.
    for (FakeGame*& game : made) {
        game = new FakeGame(games);
        games.add(game);
    }
    EXPECT_EQ(games.number_of(made[0]), 1);
    EXPECT_EQ(games.number_of(made[2]), 3);
    games.remove(made[1]);
    EXPECT_EQ(games.find(2), nullptr);
    auto* again = new FakeGame(games);
    games.add(again);
    // Removing the second game freed number 2, and the other games were not renumbered. The next
    // one added takes 2, and the one after it finds 1 to 3 in use and takes 4.
    EXPECT_EQ(games.number_of(again), 2);
    auto* next = new FakeGame(games);
    games.add(next);
    EXPECT_EQ(games.number_of(next), 4);
    games.add(nullptr);
    games.remove(nullptr);
    // Adding null must not use up a number: with 1 to 4 taken, 5 is still free.
    EXPECT_EQ(games.find(5), nullptr);
}

TEST_F(GameTest, APrototypeIsAskedUntilItSpawnsAndThenAfterItsPeriod)
{
    GameManager games;
    // The override decides the offset of the first start. With 40, last_start lies 40 seconds
    // ahead of the clock, so a period of 100 has run out only after 140.
    random_set_override(40);
    auto* prototype = new FakeGame(games);
    games.schedule(prototype, 100);
    ASSERT_EQ(games.entries().size(), 1u);
    EXPECT_EQ(games.entries()[0].last_start, current_time + 40);

    // Exactly last_start plus the period: 40 + 100 = 140. The prototype is not asked at the
    // boundary itself, only once the clock is past it, which is why one more second makes the
    // difference.
    current_time += 140;
    games.update();
    EXPECT_EQ(prototype->spawns, 0) << "the period has not passed yet";
    current_time += 1;
    games.update();
    // The clock does not move between these two updates. A null spawn leaves last_start as it was,
    // so the prototype is still due and is asked again.
    games.update();
    EXPECT_EQ(prototype->spawns, 2) << "a null spawn is asked again at every update";
    // Idle speaks of running games, so a prototype waiting in the schedule does not count.
    EXPECT_TRUE(games.idle());

    prototype->spawn_answer = [&] { return new FakeGame(games); };
    games.update();
    EXPECT_EQ(prototype->spawns, 3);
    ASSERT_NE(games.find(1), nullptr);
    // A spawn that succeeds sets last_start to the present time, without the random offset used
    // when the prototype was scheduled.
    EXPECT_EQ(games.entries()[0].last_start, current_time);
    // Again exactly one period later, so no second spawn is due. The running game does get its
    // tick, and the count of 1 shows that the update that spawned it did not tick it as well.
    current_time += 100;
    games.update();
    EXPECT_EQ(prototype->spawns, 3);
    EXPECT_EQ(static_cast<FakeGame*>(games.find(1))->ticks, 1) << "a new game is ticked from the next update";

    // An administrator's start restarts the period of its kind only.
    current_time += 50;
    games.add(new FakeGame(games, "other"));
    // The clock has moved 100 and then 50 since the spawn. A game of the kind "other" leaves this
    // entry alone, so it still lies 150 back; a "fake" one added by hand moves it to now.
    EXPECT_EQ(games.entries()[0].last_start, current_time - 150);
    games.add(new FakeGame(games));
    EXPECT_EQ(games.entries()[0].last_start, current_time);
}

TEST_F(GameTest, AnAreaResetsEarlyWhenEmptyOrClaimed)
{
    GameManager& games = GameManager::instance();
    AREA_DATA* special = w.add_area("Special", "Особая", 99200, 99299);
    w.add_room(special, 99200, "Особая комната");
    auto* game = new FakeGame(games);
    games.add(game);
    // The claim stays in force through the whole loop, so the rows for the city also show that
    // claiming one area does not affect another.
    game->claimed = w.forest;
    struct Case {
        const char* label;
        AREA_DATA* area;
        int players;
        bool early;
    };
    // The city appears twice and only its player count differs: with nobody in it the reset comes
    // early, with one player it does not. The other two areas are reset early although they are
    // occupied.
    const Case cases[] = {
        {"an empty area", w.city, 0, true},
        {"the area of room 99200", special, 3, true},
        {"an area a game claims", w.forest, 2, true},
        {"an occupied area nobody claims", w.city, 1, false},
    };
    for (const Case& c : cases) {
        c.area->player_count = c.players;
        EXPECT_EQ(games.area_resets_early(c.area), c.early) << c.label;
        // Put back to zero so that a row's players do not stay in an area that a later row uses.
        c.area->player_count = 0;
    }
}

// A game ends itself and the next one from inside a walk: nothing freed is
// touched, and the game after them still has its turn.
TEST_F(GameTest, GamesEndingInsideAWalk)
{
    GameManager& games = GameManager::instance();
    // One way for the manager to be in the middle of its games. arm puts the ending hook into the
    // slot that this walk calls, and walk then sets the walk off.
    struct Walk {
        const char* label;
        std::function<void(FakeGame&, std::function<void(FakeGame&)>)> arm;
        std::function<void(GameTest&)> walk;
    };
    const Walk walks[] = {
        {"tick", [](FakeGame& g, auto end) { g.when_ticked = end; }, [](GameTest&) { GameManager::instance().update(); }},
        {"on_kill", [](FakeGame& g, auto end) { g.when_killed = end; },
         [](GameTest& t) { EXPECT_FALSE(GameManager::instance().on_kill(t.w.ivan, t.w.maria)); }},
        {"finish of the stop command",
         [](FakeGame& g, auto end) { g.when_finished = end; },
         [](GameTest& t) {
             t.w.ivan->level = 102;
             t.w.ivan->trust = 102;
             // Number 1 is the armed game, so its finish() runs the hook, which removes the first
             // two games, and then goes on to remove itself once more.
             t.run(do_game_stop, t.w.ivan, "1");
         }},
    };
    // The hook removes the first two games and the end of the round removes the third, so each
    // round starts with an empty manager and the numbers are 1, 2 and 3 again.
    for (const Walk& walk : walks) {
        auto* first = new FakeGame(games);
        auto* second = new FakeGame(games);
        auto* third = new FakeGame(games);
        games.add(first);
        games.add(second);
        games.add(third);
        // Runs while the manager is still inside the walk. find() must answer null at once for
        // both games, even if the objects themselves are kept until the walk has ended.
        walk.arm(*first, [&games, second](FakeGame& self) {
            games.remove(&self);
            games.remove(second);
            EXPECT_EQ(games.find(1), nullptr);
            EXPECT_EQ(games.find(2), nullptr);
        });
        walk.walk(*this);
        EXPECT_EQ(games.find(1), nullptr) << walk.label;
        EXPECT_EQ(games.find(2), nullptr) << walk.label;
        // The survivor keeps number 3 although 1 and 2 are free again. This is an ASSERT because
        // the lines below read through third.
        ASSERT_EQ(games.find(3), third) << walk.label;
        // Only the tick and kill walks visit each game in turn, so only they have a count to
        // check; the stop command addresses a single number. The label is turned into a string so
        // that the text is compared and not the pointer.
        if (std::string(walk.label) == "tick") {
            EXPECT_EQ(third->ticks, 1);
        }
        if (std::string(walk.label) == "on_kill") {
            EXPECT_EQ(third->kills, 1);
        }
        games.remove(third);
    }
}

TEST_F(GameTest, RewardsNameTheirAmountsInTheRightForm)
{
    GameManager& games = GameManager::instance();
    // A plain local that is never added: reward() works on the character it is given and does not
    // need the game to be running.
    FakeGame game(games);
    random_set_override(1);
    struct Case {
        int amount;
        const char* points;
        const char* trains;
        const char* practices;
        const char* gold;
    };
    // The Russian form follows the number. 1 and 21 take the singular, 2 and 22 the second form, 5
    // the third. 11 takes the third form as well although it ends in 1, so a rule that looked at
    // the last digit alone would fail here.
    const Case cases[] = {
        {1, "квест-очко", "тренировку", "практику", "золотую монету"},
        {2, "квест-очка", "тренировки", "практики", "золотые монеты"},
        {5, "квест-очков", "тренировок", "практик", "золотых монет"},
        {11, "квест-очков", "тренировок", "практик", "золотых монет"},
        {21, "квест-очко", "тренировку", "практику", "золотую монету"},
        {22, "квест-очка", "тренировки", "практики", "золотые монеты"},
    };
    for (const Case& c : cases) {
        // Ivan is the same in each row and his totals keep growing, so the starting values are
        // read anew every time.
        const int points = w.ivan->pcdata->quest_points;
        const int trains = w.ivan->train;
        game.reward(w.ivan, 100, 100, 100, 0, c.amount, c.amount, c.amount, c.amount);
        const std::string n = std::to_string(c.amount);
        EXPECT_EQ(cap.take(w.ivan), "Ты получаешь " + n + " " + c.points + "!\r\nТы получаешь " + n + " " +
                                        c.trains + "!\r\nТы получаешь " + n + " " + c.practices +
                                        "!\r\nТы получаешь " + n + " " + c.gold + "!\r\n")
            << c.amount;
        EXPECT_EQ(w.ivan->pcdata->quest_points, points + c.amount);
        EXPECT_EQ(w.ivan->train, trains + c.amount);
    }

    // Lost quest points go without a word; chances not rolled give nothing.
    random_set_override(60);
    const int points = w.ivan->pcdata->quest_points;
    const int gold = w.ivan->gold;
    // The roll of 60 misses the chances 50 and 59, the second by only one. The last amount has no
    // chance of its own, so the -4 is applied whatever the roll.
    game.reward(w.ivan, 50, 0, 59, 0, 3, 3, 3, -4);
    EXPECT_EQ(cap.take(w.ivan), "");
    EXPECT_EQ(w.ivan->pcdata->quest_points, points - 4);
    EXPECT_EQ(w.ivan->gold, gold);
}

TEST_F(GameTest, ARewardItemIsGivenAndNamed)
{
    // A roll of 10 draws the fourth reward prototype.
    w.add_obj_proto(w.city, 103039, ITEM_LIGHT, "факел torch", "факел||а|у||ом|е");
    FakeGame game(GameManager::instance());
    random_set_override(10);
    // The fourth chance is the one for an item. A roll of 10 meets a chance of 10, so a roll equal
    // to the chance succeeds, while 60 against 59 in the test above does not.
    game.reward(w.ivan, 0, 0, 0, 10, 0, 0, 0, 0);
    EXPECT_EQ(cap.take(w.ivan), "Ты получаешь в награду факел!\r\n");
    ASSERT_NE(w.ivan->carrying, nullptr);
    EXPECT_EQ(w.ivan->carrying->prototype->vnum, 103039);
}

TEST_F(GameTest, TheCommandWithoutWordsShowsTheUsageByTrust)
{
    const std::string mortal = run(do_game, w.ivan, "");
    // Both languages are in the text; a reader of Russian sees his own.
    EXPECT_EQ(mortal, "Возможные команды: статистика, список, присоединиться, информация, говорить, отменить.\r\n");
    // Only the trust is raised and the level stays as it was, so the longer list is seen to depend
    // on trust.
    w.ivan->trust = 102;
    const std::string immortal = run(do_game, w.ivan, "");
    EXPECT_EQ(immortal, "Возможные команды: статистика, список, присоединиться, информация, говорить, отменить, "
                        "остановить, статус, приключение, глобал, гремлины, сфера.\r\n");
    // A leading number is taken as the number of a game, and with no game 7 the word after it does
    // not matter.
    EXPECT_EQ(run(do_game, w.ivan, "7 start"), "Нет такой игры.\r\n");
}

TEST_F(GameTest, TheListShowsEveryGameAndTheirCount)
{
    // The blank after "игр." belongs to the text: the three forms "игр. ", "игра." and "игры." are
    // all five characters wide.
    EXPECT_EQ(run(do_game_list, w.ivan, ""), "Список игр.\r\n"
                                             "+----+--------------+--------+---------+------------------------------\r\n"
                                             "|  N |      Тип     | Игроки |  Уровни | Информация\r\n"
                                             "+----+--------------+--------+---------+------------------------------\r\n"
                                             "\r\n"
                                             "Всего:  0 игр. \r\n");
    GameManager& games = GameManager::instance();
    games.add(new FakeGame(games));
    EXPECT_NE(run(do_game_list, w.ivan, "").find("Всего:  1 игра.\r\n"), std::string::npos);
    games.add(new FakeGame(games));
    const std::string two = run(do_game_list, w.ivan, "");
    // The row ends with an empty information column because the fake game adds nothing of its own
    // there. The search includes the closing rule and the total, so it also proves that game 2 is
    // the last row.
    EXPECT_NE(two.find("|  2 |   подделка   |    0   |   1-100 | \r\n"
                       "+----+--------------+--------+---------+------------------------------\r\n"
                       "\r\nВсего:  2 игры.\r\n"),
              std::string::npos)
        << two;
}

// The type's colour: green for one's own game, yellow for a running one,
// white for one that waits for players.
TEST_F(GameTest, TheListColoursEachGameByWhereTheReaderStands)
{
    w.ivan->act |= PLR_COLOUR;
    // Sends a bare colour code to Ivan and takes what it turns into, so the test does not have to
    // spell out the terminal sequences.
    auto colour = [&](const char* code) {
        write_to_char(code, w.ivan);
        return cap.take(w.ivan);
    };
    const std::string green = colour("{G"), yellow = colour("{Y"), white = colour("{w");
    // If colours were not being rendered, the codes could come out alike and the searches below
    // would prove nothing.
    ASSERT_NE(green, yellow);
    GameManager& games = GameManager::instance();
    auto* own = new FakeGame(games);
    auto* running = new FakeGame(games);
    auto* waiting = new FakeGame(games);
    for (FakeGame* game : {own, running, waiting})
        games.add(game);
    own->members.insert(w.ivan);
    // Both games have the same state, so what sets green apart from yellow is Ivan's membership
    // alone. The third keeps its initial state.
    own->state = running->state = 1;
    const std::string list = run(do_game_list, w.ivan, "");
    const size_t first = list.find(green + "  подделка");
    const size_t second = list.find(yellow + "  подделка");
    const size_t third = list.find(white + "  подделка");
    ASSERT_NE(first, std::string::npos) << list;
    ASSERT_NE(second, std::string::npos) << list;
    ASSERT_NE(third, std::string::npos) << list;
    // The games were added in this order, so increasing positions tie each colour to the right
    // game and not merely to some row.
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
}

// Each step removes the obstacle met before it, so that the next refusal shows: no number, not a
// number, an unknown number, the level range, a duel, and last a game already joined.
TEST_F(GameTest, JoiningIsRefusedInItsOrder)
{
    GameManager& games = GameManager::instance();
    auto* game = new FakeGame(games);
    games.add(game);

    EXPECT_EQ(run(do_game_join, w.ivan, ""), "Введите номер игры, к которой хотите присоединиться.\r\n");
    EXPECT_EQ(run(do_game_join, w.ivan, "abc"), "Нет такой игры.\r\n");
    EXPECT_EQ(run(do_game_join, w.ivan, "2"), "Нет такой игры.\r\n");
    game->min_level = 20;
    game->max_level = 30;
    EXPECT_EQ(run(do_game_join, w.ivan, "1"), "Эта игра для 20-30 уровней.\r\n");
    // The upper bound stays at 30, which still admits Ivan, so the next refusal can only come from
    // the duel.
    game->min_level = 1;
    Duel* duel = NEW_RECORD Duel(w.ivan, w.maria);
    duel->started = true;
    // The challenge list is global. The duel has to be taken off it again before the next join,
    // which would otherwise meet the same refusal.
    get_challenge_list().push_back(duel);
    EXPECT_EQ(run(do_game_join, w.ivan, "1"), "Ты уже участвуешь в дуэли.\r\n");
    challenge_remove(duel);
    // None of the refused attempts may have reached the game's own join().
    EXPECT_TRUE(game->joined.empty());

    // The word after the number is left for the game, which here ignores it. The empty answer
    // shows that the command adds no text of its own when a join goes through.
    EXPECT_EQ(run(do_game_join, w.ivan, "1 red"), "");
    ASSERT_EQ(game->joined.size(), 1u);
    EXPECT_EQ(run(do_game_join, w.ivan, "1"), "Но ты уже участвуешь в одной игре.\r\n");
    EXPECT_EQ(game->joined.size(), 1u) << "the kind is not asked";
}

TEST_F(GameTest, InfoCancelAndStopWithAndWithoutNumbers)
{
    GameManager& games = GameManager::instance();
    auto* game = new FakeGame(games);
    games.add(game);
    EXPECT_EQ(run(do_game_info, w.ivan, ""), "Введите номер игры, информацию о которой хотите посмотреть.\r\n");
    EXPECT_EQ(run(do_game_info, w.ivan, "1"), "info\r\n");
    EXPECT_EQ(run(do_game_info, w.ivan, "5"), "Нет такой игры.\r\n");
    EXPECT_EQ(run(do_game_cancel, w.ivan, ""), "Введите номер игры, от которой хотите отказаться.\r\n");
    EXPECT_EQ(run(do_game_cancel, w.ivan, "5"), "Нет такой игры.\r\n");
    // Put into the set directly, without the join command. From here on info and cancel work
    // without a number, because they can find the game Ivan is in.
    game->members.insert(w.ivan);
    EXPECT_EQ(run(do_game_info, w.ivan, ""), "info\r\n");
    EXPECT_EQ(run(do_game_cancel, w.ivan, ""), "");
    EXPECT_FALSE(game->is_participant(w.ivan));
    // The cancel above took Ivan out, so he is put back to try the form with a number.
    game->members.insert(w.ivan);
    EXPECT_EQ(run(do_game_cancel, w.ivan, "1"), "");
    EXPECT_FALSE(game->is_participant(w.ivan));

    EXPECT_EQ(run(do_game_stop, w.ivan, ""), "Введите номер игры, которую хотите остановить.\r\n");
    EXPECT_EQ(run(do_game_stop, w.ivan, "x"), "Нет такой игры.\r\n");
    // Stopping calls finish(), and the game's finish() is what takes it out of the manager, which
    // leaves the manager idle.
    EXPECT_EQ(run(do_game_stop, w.ivan, "1"), "");
    EXPECT_TRUE(games.idle());
}

TEST_F(GameTest, TalkReachesTheParticipantsWhoListen)
{
    CHAR_DATA* petr = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 10, w.square);
    cap.attach_playing(w.maria);
    cap.attach_playing(petr);
    EXPECT_EQ(run(do_game_talk, w.ivan, "привет"), "Тебе не с кем поговорить.\r\n");

    GameManager& games = GameManager::instance();
    auto* game = new FakeGame(games);
    games.add(game);
    game->members = {w.ivan, w.maria};
    // The $n and %s must arrive as typed, so a player's words are never used as a format string.
    // The {C of the tag leaves no trace because Ivan has colours off here.
    EXPECT_EQ(run(do_game_talk, w.ivan, "$n и %s"), "# [ПОДДЕЛКА][Иван]: $n и %s\r\n");
    EXPECT_EQ(cap.take(w.maria), "# [ПОДДЕЛКА][Иван]: $n и %s\r\n");
    EXPECT_EQ(cap.take(petr), "") << "not a participant";

    // The game and its members are unchanged, so Maria's silence comes from the blacklist alone.
    set_text(w.maria->pcdata->blacklist, "Ivan");
    run(do_game_talk, w.ivan, "ещё");
    EXPECT_EQ(cap.take(w.maria), "") << "she ignores him";
}

} // namespace
