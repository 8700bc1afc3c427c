// The sphere tournament: its maps file, the arena built from a map, joining
// and balancing, kills and fusions with their points, the half-spheres'
// callbacks, the endings inside a hook, and the admin words.
#include "game_sphere.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "comm.h"
#include "db.h"
#include "events.h"
#include "mem.h"
#include "movement.h"
#include "paths.h"
#include "random.h"
#include "script_events.h"
#include "script_value.h"
#include "std/scoped_value.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace fs = std::filesystem;

namespace {

// Arena rooms are numbered from here, not in map order: the sources come first (C, Agnis, at +0
// and D, Ksara, at +1), then the respawn rooms (A at +2, B at +3), and the remaining letters
// follow row by row from +4. In the strip "ACEDB" the corridor E is therefore ST_BASE + 4.
constexpr int ST_BASE = SPHERE_BASE_VNUM;

// Fills one row of a level's grid; snprintf cuts text that does not fit the array and still ends
// it with a NUL.
void put_row(SphereMap& map, int level, int row, const std::string& text)
{
    snprintf(map.grid[level][row], sizeof map.grid[level][row], "%s", text.c_str());
}

// Gives each test a fresh world with a template area, four players fit for a 10-20 tournament and
// one small map. Games, maps and rooms live in globals that outlast a test, so the destructor has
// to undo them.
class SphereTest : public ::testing::Test {
public:
    SphereTest() : time_(current_time, 1700000000)
    {
        area = w.add_area("Spheres", "Сфер|ы|||ы|ами|ах", 90900, 90999);
        // Six template rooms, 90900 to 90905; the arena's own rooms are separate ones, numbered
        // from ST_BASE.
        for (int vnum = 90900; vnum <= 90905; ++vnum)
            w.add_room(area, vnum, "Шаблон " + std::to_string(vnum));
        agnis_half = w.add_obj_proto(area, 90900, ITEM_TREASURE, "hemisphere agnis", "полусфер|а|ы|е|у|ой|е Агнис");
        ksara_half = w.add_obj_proto(area, 90901, ITEM_TREASURE, "hemisphere ksara", "полусфер|а|ы|е|у|ой|е Ксара");
        agnis_half->wear_flags = ksara_half->wear_flags = ITEM_TAKE;
        petr = w.add_player("Petr", "Пётр||а|у|а|ом|е", SEX_MALE, 15, w.square);
        olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 15, w.square);
        // Level 15 lies inside the 10-20 range that announced() asks for; Ivan and Maria come from
        // TinyWorld and get the level only here.
        for (CHAR_DATA* ch : {w.ivan, w.maria, petr, olga}) {
            ch->level = 15;
            cap.attach_playing(ch);
        }
        // Two sources and two respawn rooms in a row, a corridor between.
        SphereMap small;
        small.levels = 1;
        small.name = "Полоса";
        put_row(small, 0, 0, "ACEDB");
        sphere_maps().push_back(small);
    }
    ~SphereTest() override
    {
        // This body runs before any member is destroyed, so the games end while their players and
        // rooms still exist.
        GameManager& games = GameManager::instance();
        for (int number = 1; number < 100; ++number)
            if (GAME* game = games.find(number))
                game->finish();
        forget_sphere_maps();
        // The next pointer is read before the delete, as the area that holds it is gone
        // afterwards.
        for (AREA_DATA* a = area_first; a;) {
            AREA_DATA* next = a->next;
            if (a->flags & AREA_INSTANCE)
                delete a;
            a = next;
        }
        // Most tests write no maps file; removing a missing file only returns false.
        fs::remove(mud.path[PATH_SPHERE_FILE]);
        random_set_override(0);
    }

    // A tournament that is open for joining but has no arena yet. Tests that play it to its end
    // ask GameManager for the outcome afterwards instead of using this pointer.
    SPHERE* announced()
    {
        SPHERE* game = SPHERE::create(10, 20);
        GameManager::instance().add(game);
        return game;
    }

    // Ivan and Petr for Agnis, Maria and Olga for Ksara, in the arena.
    SPHERE* started()
    {
        // Two players in each cult are enough to start, and five ticks take the game from its
        // announcement to state 1 with the arena built and the players in their sources.
        SPHERE* game = announced();
        game->join(w.ivan, "agnis");
        game->join(petr, "agnis");
        game->join(w.maria, "ksara");
        game->join(olga, "ksara");
        for (int i = 0; i < 5; ++i)
            game->tick();
        // Throws away the joining and starting messages, so that a test's next take() sees only
        // what it caused itself.
        for (CHAR_DATA* ch : {w.ivan, w.maria, petr, olga})
            cap.take(ch);
        return game;
    }

    // Finds a half-sphere of the given prototype lying on a room's floor. Null means either no
    // such half there or no such room, so it also works when the arena is gone; a half in
    // someone's hands is not found.
    static OBJ_DATA* half_in(int vnum, int kind)
    {
        ROOM_INDEX_DATA* room = get_room_index(vnum);
        for (OBJ_DATA* obj = room ? room->contents : nullptr; obj; obj = obj->next_content)
            if (obj->prototype->vnum == kind)
                return obj;
        return nullptr;
    }

    // Members are built in this order and destroyed in reverse: the clock is set before the world
    // is made, and the capture goes before the players it is attached to.
    ScopedValue<int64_t> time_;
    TinyWorld w;
    AREA_DATA* area = nullptr;
    OBJ_INDEX_DATA* agnis_half = nullptr;
    OBJ_INDEX_DATA* ksara_half = nullptr;
    CHAR_DATA* petr = nullptr;
    CHAR_DATA* olga = nullptr;
    OutputCapture cap;
};

TEST_F(SphereTest, TheArenaFollowsItsMap)
{
    // Drops the fixture's strip, leaving the map below as the only one the tournament can take.
    sphere_maps().clear();
    SphereMap map;
    map.levels = 2;
    map.name = "Проба";
    put_row(map, 0, 0, "C.ED");
    put_row(map, 0, 1, "BX..");
    // A stands in column 49 and E in column 50, so this row tests the exits between the two cells
    // at that column.
    put_row(map, 1, 0, std::string(49, '.') + "AE");
    put_row(map, 1, 1, "E");
    sphere_maps().push_back(map);
    SPHERE* game = announced();
    LogCapture log;
    // Called directly, without ticks, so the arena can be looked at with nobody in it.
    game->build_arena();
    EXPECT_TRUE(has_bug(log.text(), "Unknown type in sphere_map: 'X'")) << log.text();

    for (int offset : {0, 1, 2, 3, 4, 6, 7})
        EXPECT_NE(get_room_index(ST_BASE + offset), nullptr) << offset;
    EXPECT_EQ(get_room_index(ST_BASE + 5), nullptr) << "the unknown letter takes a vnum and no room";
    ROOM_INDEX_DATA* agnis_source = get_room_index(ST_BASE);
    ROOM_INDEX_DATA* ksara_respawn = get_room_index(ST_BASE + 3);
    // B lies right below C on level 0, so its exit 0 leads up the grid into the Agnis source. The
    // link is one-way: the source gets no exit 2 back.
    EXPECT_EQ(ksara_respawn->exit[0] ? ksara_respawn->exit[0]->to_room : nullptr, agnis_source);
    EXPECT_EQ(agnis_source->exit[2], nullptr) << "no way into a respawn room";
    EXPECT_EQ(ksara_respawn->exit[1], nullptr) << "nothing east of it";
    ROOM_INDEX_DATA* corridor = get_room_index(ST_BASE + 4);
    ROOM_INDEX_DATA* ksara_source = get_room_index(ST_BASE + 1);
    ASSERT_NE(corridor->exit[1], nullptr);
    EXPECT_EQ(corridor->exit[1]->to_room, ksara_source);
    EXPECT_EQ(ksara_source->exit[3]->to_room, corridor);
    EXPECT_EQ(get_room_index(ST_BASE + 2)->exit[1], nullptr) << "column 49 makes no east exit of its own";
    // Room +6 is the E in column 50; its neighbour on side 3 is A, a respawn room, which nobody
    // may walk into.
    EXPECT_EQ(get_room_index(ST_BASE + 6)->exit[3], nullptr);
    EXPECT_TRUE(get_room_index(90903)->room_flags & ROOM_FREE_KILL);
    EXPECT_EQ(half_in(ST_BASE, 90900) != nullptr, true);
    EXPECT_EQ(half_in(ST_BASE + 1, 90901) != nullptr, true);
    // The template has no list here, so the source must have received one. With a shared list,
    // handlers meant for one arena room would stay on the template after the game.
    EXPECT_NE(agnis_source->events, get_room_index(90900)->events) << "a list of its own";
}

TEST_F(SphereTest, JoiningChoosesACultAndBalances)
{
    SPHERE* game = announced();
    cap.take(w.ivan);
    // An unknown cult only prints the choices and does not enter him, which is why the next join
    // still succeeds.
    game->join(w.ivan, "water");
    EXPECT_NE(cap.take(w.ivan).find("Возможные параметры"), std::string::npos);
    game->join(w.ivan, "agnis");
    EXPECT_EQ(cap.take(w.ivan), "Ты присоединяешься к противостоянию стихий.\r\n");
    EXPECT_TRUE(w.ivan->act & 0x8) << "he hears the announcements";
    game->join(w.ivan, "ksara");
    EXPECT_EQ(cap.take(w.ivan), "Ты уже участвуешь в противостоянии стихий.\r\n");

    game->join(w.maria, "ksara");
    // A cult chosen by name is accepted even when it is already the larger one; only "random"
    // evens the numbers. Before the fifth player it is 1 Agnis against 3 Ksara.
    game->join(petr, "ksara");
    game->join(olga, "ksara");
    CHAR_DATA* fifth = w.add_player("Fedor", "Фёдор||а|у|а|ом|е", SEX_MALE, 15, w.square);
    game->join(fifth, "random");
    // Team 0 is Agnis.
    EXPECT_EQ(game->team_of(fifth), 0) << "2 Agnis and 3 Ksara give Agnis";

    game->locked = true;
    CHAR_DATA* sixth = w.add_player("Gleb", "Глеб||а|у|а|ом|е", SEX_MALE, 15, w.square);
    cap.attach_playing(sixth);
    game->join(sixth, "agnis");
    EXPECT_EQ(cap.take(sixth), "Сейчас присоединиться к турниру нельзя.\r\n");
}

TEST_F(SphereTest, TooFewInACultCancels)
{
    // Four players join, as many as in started(), but split 1 to 3: the minimum is counted for
    // each cult and not for the whole game.
    SPHERE* game = announced();
    game->join(w.ivan, "agnis");
    game->join(w.maria, "ksara");
    game->join(petr, "ksara");
    game->join(olga, "ksara");
    for (int i = 0; i < 5; ++i)
        game->tick();
    EXPECT_NE(cap.take(w.ivan).find("Слишком мало участников - турнир отменяется."), std::string::npos);
    EXPECT_TRUE(GameManager::instance().idle());
    EXPECT_EQ(get_room_index(ST_BASE), nullptr);
}

TEST_F(SphereTest, KillsScoreAndRespawn)
{
    SPHERE* game = started();
    ASSERT_EQ(game->state, 1);
    EXPECT_EQ(w.ivan->in_room, get_room_index(ST_BASE));
    EXPECT_EQ(w.maria->in_room, get_room_index(ST_BASE + 1));

    // The killer comes first, then the victim. True means the game has dealt with the death
    // itself, by moving the victim to the respawn room; false leaves it to the ordinary death
    // code.
    EXPECT_TRUE(GameManager::instance().on_kill(w.ivan, w.maria));
    EXPECT_EQ(game->agnis_energy, 1);
    EXPECT_NE(cap.take(petr).find("плюс очко. Убита Мария."), std::string::npos);
    EXPECT_EQ(w.maria->in_room, get_room_index(ST_BASE + 3)) << "the Ksara respawn room";

    EXPECT_TRUE(GameManager::instance().on_kill(w.ivan, petr));
    EXPECT_EQ(game->agnis_energy, 1) << "no point within the cult";
    EXPECT_EQ(petr->in_room, get_room_index(ST_BASE + 2));

    CHAR_DATA* mobile = w.add_mobile(w.wolf_proto, get_room_index(ST_BASE + 4));
    EXPECT_FALSE(GameManager::instance().on_kill(mobile, olga)) << "a mobile's kill is an ordinary death";
    EXPECT_FALSE(GameManager::instance().on_kill(w.ivan, mobile));
    // 1 is the answer for an enemy in the game; 0 comes back both for a cult mate and for an
    // attacker who is no player.
    EXPECT_EQ(GameManager::instance().may_attack(w.ivan, w.maria, nullptr), 1);
    EXPECT_EQ(GameManager::instance().may_attack(w.ivan, petr, nullptr), 0);
    EXPECT_EQ(GameManager::instance().may_attack(mobile, w.ivan, nullptr), 0);
}

TEST_F(SphereTest, FusingInASourceScoresForItsCult)
{
    SPHERE* game = started();
    // Ivan brings the Ksara half home, where the Agnis half lies.
    OBJ_DATA* ksara = half_in(ST_BASE + 1, 90901);
    ASSERT_NE(ksara, nullptr);
    // Ivan already stands in the Agnis source, where the game put him at the start, so dropping
    // the Ksara half here brings the two together. A fusion is worth 3 points, a kill 1.
    ksara->give_to(w.ivan);
    ksara->drop(0);
    EXPECT_EQ(game->agnis_energy, 3);
    EXPECT_EQ(half_in(ST_BASE + 1, 90901), ksara) << "both go home";
    EXPECT_NE(half_in(ST_BASE, 90900), nullptr);

    // In the enemy's source the enemy scores.
    OBJ_DATA* agnis = half_in(ST_BASE, 90900);
    // Points follow the room and not the one who drops: Ivan is of Agnis, yet his drop in the
    // Ksara source gives Ksara its 3 points.
    agnis->give_to(w.ivan);
    char_to_room(w.ivan, get_room_index(ST_BASE + 1));
    agnis->drop(0);
    EXPECT_EQ(game->ksara_energy, 3);

    // Anywhere else in the arena the half-sphere will not leave the hand.
    agnis = half_in(ST_BASE, 90900);
    agnis->give_to(w.ivan);
    char_to_room(w.ivan, get_room_index(ST_BASE + 4));
    cap.take(w.ivan);
    agnis->drop(0);
    // A refused drop must leave the half with its carrier, not merely print the message.
    EXPECT_EQ(agnis->carried_by, w.ivan);
    EXPECT_NE(cap.take(w.ivan).find("свободно проходит сквозь твои пальцы"), std::string::npos);
}

TEST_F(SphereTest, HalfSpheresStayInTheHandsAndSlowTheirCarriers)
{
    SPHERE* game = started();
    OBJ_DATA* agnis = half_in(ST_BASE, 90900);
    agnis->give_to(w.ivan);
    // Ivan and Petr lead each other, so following leaders never reaches a null; on_move() has to
    // stop by itself.
    petr->leader = w.ivan;
    w.ivan->leader = petr;
    // Both waits start from zero, so the 12 checked below can come only from on_move().
    w.ivan->wait = petr->wait = 0;
    game->on_move(w.ivan);
    EXPECT_GE(w.ivan->wait, 12);
    EXPECT_GE(petr->wait, 12) << "his leader waits for him";

    char_to_room(w.ivan, get_room_index(ST_BASE + 4));
    cap.take(w.ivan);
    // The callback expects the object, the giver and the receiver in this order. It returns 1 to
    // refuse the gift and 0 to let it pass.
    Vector<ScriptValue> args;
    args.push_back(ScriptValue(agnis));
    args.push_back(ScriptValue(w.ivan));
    args.push_back(ScriptValue(petr));
    EXPECT_EQ(sphere_on_give(args).GetInt(), 1);
    EXPECT_NE(cap.take(w.ivan).find("свободно проходит сквозь твои пальцы"), std::string::npos);

    char_to_room(w.ivan, w.square);
    EXPECT_EQ(sphere_on_give(args).GetInt(), 0) << "outside the arena";
    agnis->drop(0);
    EXPECT_EQ(agnis->in_room, w.square) << "a drop outside the arena is allowed";
    // Breaks the circle of leaders before the world and its characters are destroyed.
    petr->leader = w.ivan->leader = nullptr;
}

TEST_F(SphereTest, TakingHalfSpheres)
{
    SPHERE* game = started();
    OBJ_DATA* ksara = half_in(ST_BASE + 1, 90901);
    char_to_room(w.ivan, ksara->in_room);
    // ObjEvent() returns true when a handler has stopped the ordinary taking, and false when it
    // may go on.
    EXPECT_FALSE(ObjEvent("GET", ksara, w.ivan)) << "the enemy's half may be taken";
    EXPECT_NE(cap.take(petr).find("захвачена!"), std::string::npos);
    // Seizing the enemy's half costs at least 24, twice the least wait for a step with a half in
    // hand.
    EXPECT_GE(w.ivan->wait, 24);

    OBJ_DATA* agnis = half_in(ST_BASE, 90900);
    agnis->into_room(get_room_index(ST_BASE + 4));
    char_to_room(petr, agnis->in_room);
    // True here although nothing is refused outright: the game has moved the half home, so Petr
    // must not also pick it up.
    EXPECT_TRUE(ObjEvent("GET", agnis, petr)) << "one's own half outside the source goes home";
    EXPECT_EQ(agnis->in_room, get_room_index(ST_BASE));

    char_to_room(w.maria, get_room_index(ST_BASE + 1));
    OBJ_DATA* own = half_in(ST_BASE + 1, 90901);
    if (own) {
        EXPECT_TRUE(ObjEvent("GET", own, w.maria)) << "one's own half stays at its source";
        EXPECT_NE(cap.take(w.maria).find("Тебе не удаётся схватить"), std::string::npos);
    }
    EXPECT_EQ(game->state, 1);
}

TEST_F(SphereTest, TheScoreLimitEndsTheGameInsideAKill)
{
    SPHERE* game = started();
    // One kill gives one point, so the game ends while on_kill() is still running; it must still
    // report the death as handled.
    game->score_limit = 1;
    w.ivan->act |= 0x8;
    EXPECT_TRUE(GameManager::instance().on_kill(w.ivan, w.maria));
    EXPECT_TRUE(GameManager::instance().idle());
    EXPECT_EQ(get_room_index(ST_BASE), nullptr) << "the arena is gone";
    for (CHAR_DATA* ch : {w.ivan, w.maria, petr, olga})
        EXPECT_EQ(ch->in_room, w.square) << ch->name;
    EXPECT_NE(cap.take(w.ivan).find("Победил культ Agnis!"), std::string::npos);
    // Looks through the global list for anything made from the Spheres area. Objects already
    // marked invalid may still be linked there and do not count.
    for (OBJ_DATA* obj = object_list; obj; obj = obj->next)
        EXPECT_FALSE(obj->valid && obj->prototype && obj->prototype->area == area);
}

TEST_F(SphereTest, TheScoreLimitEndsTheGameInsideAFusion)
{
    SPHERE* game = started();
    // A single fusion reaches this limit, so the game ends inside the drop of the very object that
    // caused it. The half is not touched afterwards, because the end of a game removes both.
    game->score_limit = 3;
    OBJ_DATA* ksara = half_in(ST_BASE + 1, 90901);
    ksara->give_to(w.ivan);
    ksara->drop(0);
    EXPECT_TRUE(GameManager::instance().idle());
    EXPECT_EQ(w.ivan->in_room, w.square);
}

TEST_F(SphereTest, TwoTournamentsLeaveOneCallbackOfEachKind)
{
    // The callbacks hang on the prototypes, which outlive a tournament. If each start added its
    // own set, two rounds would leave 6 handlers on a prototype instead of 3.
    for (int round = 0; round < 2; ++round) {
        SPHERE* game = started();
        game->finish();
    }
    for (OBJ_INDEX_DATA* proto : {agnis_half, ksara_half}) {
        ASSERT_NE(proto->events, nullptr);
        EXPECT_EQ(proto->events->handlers.size(), 3u);
    }
    EXPECT_EQ(get_room_index(90900)->events, nullptr) << "the template room keeps its list";
}

TEST_F(SphereTest, AdminWords)
{
    forget_sphere_maps();
    SphereMap small;
    small.levels = 1;
    put_row(small, 0, 0, "ACEDB");
    // Never handed to GameManager: it only takes the "start" word, and the tournament it creates
    // is a separate object, found below as number 1.
    SPHERE prototype;
    prototype.admin(w.ivan, "start 10 20");
    EXPECT_EQ(cap.take(w.ivan), "Неизвестный параметр.\r\n");
    // Ivan's level of 15 does not open the admin words; before this, even "start" is answered as
    // an unknown parameter.
    w.ivan->trust = 105;
    prototype.admin(w.ivan, "start 10 20");
    EXPECT_EQ(cap.take(w.ivan), "Не найдено ни одной карты.\r\n");
    sphere_maps().push_back(small);
    prototype.admin(w.ivan, "start 20 10");
    EXPECT_EQ(cap.take(w.ivan), "Введите допустимый диапазон уровней.\r\n");
    prototype.admin(w.ivan, "start 10 20");
    EXPECT_NE(cap.take(w.ivan).find("Турнир для 10-20 уровней создан."), std::string::npos);
    GAME* game = GameManager::instance().find(1);
    ASSERT_NE(game, nullptr);
    game->admin(w.ivan, "lock");
    EXPECT_EQ(cap.take(w.ivan), "Теперь присоединиться к игре нельзя.\r\n");
    game->admin(w.ivan, "limit score 5");
    EXPECT_EQ(cap.take(w.ivan), "Предел установлен в 5 очков.\r\n");
    game->admin(w.ivan, "limit time 0");
    EXPECT_EQ(cap.take(w.ivan), "Длительность игры установлена в 0 тиков.\r\n");
    // Builds the rooms from ST_BASE on, so the next "start" finds its vnums taken: two arenas
    // cannot stand at the same time.
    static_cast<SPHERE*>(game)->build_arena();
    prototype.admin(w.ivan, "start 10 20");
    EXPECT_EQ(cap.take(w.ivan), "Комната 91000 уже существует.\r\n");
    w.ivan->trust = 0;
}

TEST_F(SphereTest, AStoppedClockShowsNoTicks)
{
    SPHERE* game = started();
    // A duration of 0 means no limit, so a tick with no ticks left must not end the game, and
    // info() leaves out the line with the remaining time.
    game->duration = 0;
    game->ticks_left = 0;
    game->tick();
    EXPECT_EQ(game->state, 1) << "no time limit";
    game->info(w.ivan);
    const std::string info = cap.take(w.ivan);
    EXPECT_EQ(info.find("Осталось:"), std::string::npos) << info;
    EXPECT_NE(info.find("Карта: Полоса"), std::string::npos) << info;
}

struct MapFileCase {
    const char* name;
    const char* text; // null: no file
    // Whether "sphere" is among GameManager's kinds after loading. The right root element is
    // enough for that, even when no map in it is usable.
    bool kind;
    size_t maps;
    // A message that must be logged; null means the log is not checked.
    const char* log;
};

class SphereMapFile : public SphereTest, public ::testing::WithParamInterface<MapFileCase> {};

TEST_P(SphereMapFile, Loads)
{
    if (GetParam().text)
        write_file(mud.path[PATH_SPHERE_FILE], GetParam().text);
    LogCapture log;
    // The fixture has already put one map in the list, and the expected counts leave it out, so
    // loading must replace the old maps even when the file is missing.
    load_sphere_maps();
    bool kind = false;
    for (const GameManager::Entry& e : GameManager::instance().entries())
        kind |= !strcmp(e.prototype->name(), "sphere");
    EXPECT_EQ(kind, GetParam().kind);
    EXPECT_EQ(sphere_maps().size(), GetParam().maps);
    if (GetParam().log) {
        EXPECT_TRUE(has_bug(log.text(), GetParam().log)) << log.text();
    }
}

// One row of 61 letters, too long for a map. The test case keeps only a pointer to this text, so
// the string needs static lifetime.
const std::string long_row = "<sphere_maps><sphere_map><name>A</name><num>1</num><level n=\"1\">\n" +
                             std::string(61, 'E') + "\n</level></sphere_map></sphere_maps>";

// A bad map is dropped whole, but those after it still load: "Six" numbers its level 6 and is
// skipped, "Ok" remains, giving 1 map. The case names become parts of test names, so they hold
// only letters.
INSTANTIATE_TEST_SUITE_P(
    Files, SphereMapFile,
    ::testing::Values(
        MapFileCase{"Missing", nullptr, false, 0, nullptr},
        MapFileCase{"OtherRoot", "<maps/>", false, 0, nullptr},
        MapFileCase{"NoMap", "<sphere_maps/>", true, 0, nullptr},
        MapFileCase{"TwoLevels",
                    "<sphere_maps><sphere_map><name>Two</name><num>2</num>"
                    "<level n=\"1\">\n  AEFEB\n  C.G.D\n</level><level n=\"2\">\n ..H..\n</level>"
                    "</sphere_map></sphere_maps>",
                    true, 1, nullptr},
        MapFileCase{"LevelOutOfRange",
                    "<sphere_maps><sphere_map><name>Six</name><num>1</num><level n=\"6\">\nAB\n</level>"
                    "</sphere_map><sphere_map><name>Ok</name><num>1</num><level n=\"1\">\nCD\n</level>"
                    "</sphere_map></sphere_maps>",
                    true, 1, "Sphere map 'Six' skipped: its levels are numbered outside 1..5."},
        MapFileCase{"LongRow", long_row.c_str(), true, 0, "Too long line in sphere map"}),
    [](const ::testing::TestParamInfo<MapFileCase>& info) { return std::string(info.param.name); });

} // namespace
