// The dungeon adventure on a nine-level template: loading and its checks,
// the game's joining, ticks and endings, the private copies and their
// repeatable layout, kills, the last portal and the owl flock.
#include "dungeon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "comm.h"
#include "db.h"
#include "events.h"
#include "handlers.h"
#include "labirint.h"
#include "mem.h"
#include "movement.h"
#include "mudstate.h"
#include "paths.h"
#include "random.h"
#include "script_value.h"
#include "std/scoped_value.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// The fewest levels that load: with one taken away the server stops.
constexpr int DT_LEVELS = 9;
// Set in a player's act flags by the tests that expect to read the announcements.
constexpr int64_t DT_SHOW_QUESTS = 0x8;

// First number of template level i, shared by its rooms, monsters and objects. Level 3 starts at
// 700030, so its key is 700030 and its portal and its boss are both 700031.
int level_base(int i)
{
    return DUNGEON_TEMPLATE_VNUM + DUNGEON_LEVEL_VNUMS * i;
}

class DungeonTest : public ::testing::Test {
public:
    // The clock is fixed for the length of a test and put back afterwards.
    DungeonTest() : time_(current_time, 1700000000)
    {
        area = w.add_area("Dungeon", "Подземель|е|я|ю|е|ем|е", 700000, 700999);
        for (int i = 0; i < DT_LEVELS; ++i)
            add_level(i);
        // Both levels lie inside the 40 - 46 window that the tests use for their games.
        w.ivan->level = 42;
        w.maria->level = 44;
        cap.attach_playing(w.ivan);
        cap.attach_playing(w.maria);
    }
    // The order matters: the games go first, while the copies and the template they refer to still
    // exist, then the template is forgotten, and the leftover copies are deleted last.
    ~DungeonTest() override
    {
        GameManager& games = GameManager::instance();
        for (int number = 1; number < 100; ++number)
            if (GAME* game = games.find(number))
                games.remove(game);
        forget_dungeon_templates();
        for (AREA_DATA* a = area_first; a;) {
            // The next area is read before the current one may be deleted.
            AREA_DATA* next = a->next;
            // Only the private copies are deleted here; the template area was added through the
            // tiny world and is left to it.
            if (a->flags & AREA_INSTANCE)
                delete a;
            a = next;
        }
        // The stamp counter outlives a test, so it is set back and each test starts with the same
        // first stamp.
        dungeon_stamp_counter() = DUNGEON_FIRST_STAMP;
        random_set_override(0);
    }

    // Builds a level that passes the checks of the loader: two rooms, an ordinary monster, a boss,
    // a single key and a portal. The chest, the bone and the mail give the loader and the copies
    // further kinds of object to treat. Each sits at a fixed offset from the base, which the tests
    // use to find it.
    void add_level(int i)
    {
        const int base = level_base(i);
        for (int k = 0; k < 2; ++k)
            w.add_room(area, base + k, "Ярус " + std::to_string(i) + "-" + std::to_string(k));
        MOB_INDEX_DATA* mob = w.add_mob_proto(area, base, "rat крыса", "крыс|а|ы|е|у|ой|е");
        mob->level = 20;
        MOB_INDEX_DATA* boss = w.add_mob_proto(area, base + 1, "lord владыка", "владык|а|и|е|у|ой|е");
        // At or above DUNGEON_BOSS_LEVEL, which is what makes it the boss; nothing else marks it
        // as one.
        boss->level = 50;
        boss->form_flags |= FORM_SENTIENT;
        w.add_obj_proto(area, base, ITEM_KEY, "key ключ", "ключ||а|у||ом|е");
        w.add_obj_proto(area, base + 1, ITEM_PORTAL, "arch арка", "арк|а|и|е|у|ой|е");
        w.add_obj_proto(area, base + 2, ITEM_CONTAINER, "chest сундук", "сундук||а|у||ом|е");
        w.add_obj_proto(area, base + 3, ITEM_TREASURE, "bone кость", "кост|ь|и|и|ь|ью|и");
        OBJ_INDEX_DATA* mail = w.add_obj_proto(area, base + 4, ITEM_ARMOR, "mail кольчуга", "кольчуг|а|и|е|у|ой|е");
        mail->wear_flags = ITEM_TAKE | ITEM_WEAR_BODY;
    }

    DUNGEON* start(int min, int max, int difficulty)
    {
        // The template must be loaded before a game is created on it. The game is then handed to
        // the manager, where the destructor finds and removes it.
        load_dungeon_templates();
        DUNGEON* game = DUNGEON::create(min, max, difficulty);
        GameManager::instance().add(game);
        return game;
    }

    // The game running with the players joined and built.
    DUNGEON* running(std::initializer_list<CHAR_DATA*> players, int difficulty = 3)
    {
        DUNGEON* game = start(40, 46, difficulty);
        for (CHAR_DATA* ch : players)
            game->join(ch, "");
        // The game starts on its third tick; by then the players must have joined, or it would be
        // cancelled instead.
        for (int i = 0; i < 3; ++i)
            game->tick();
        return game;
    }

    std::string run(bool (*command)(CHAR_DATA*, char*), CHAR_DATA* ch, const char* argument)
    {
        std::string text = argument;
        command(ch, text.data());
        return cap.take(ch);
    }

    // Declared first, so the clock is put back last, after the world is gone.
    ScopedValue<int64_t> time_;
    TinyWorld w;
    AREA_DATA* area = nullptr;
    OutputCapture cap;
};

// What one level of a copy holds, read back from its rooms.
struct LevelCount {
    // Stays at -1 if the level holds no monster to read it from.
    int template_level = -1;
    int rooms = 0;
    int monsters = 0;
    int bosses = 0;
    int portals = 0;
    int fixtures = 0;
    int keys = 0;
    // The room with the highest number, since the scan goes upwards.
    ROOM_INDEX_DATA* last_made = nullptr;
    ROOM_INDEX_DATA* boss_room = nullptr;
    std::vector<int> portal_targets;
    bool portal_has_callback = false;
};

// Here j is the place of the level within the copy, not its number in the template; the latter is
// worked out and stored in template_level.
LevelCount count_level(AREA_DATA* copy, int j)
{
    LevelCount c;
    const int first = copy->min_vnum + DUNGEON_COPY_LEVEL_VNUMS * j;
    for (int vnum = first; vnum < first + DUNGEON_COPY_LEVEL_VNUMS; ++vnum) {
        // A level seldom fills its whole block of numbers, so gaps are skipped and do not end the
        // scan.
        ROOM_INDEX_DATA* room = get_room_index(vnum);
        if (!room)
            continue;
        ++c.rooms;
        c.last_made = room;
        for (CHAR_DATA* mob = room->people; mob; mob = mob->next_in_room) {
            // Players may stand here too: they are carried into the first room as soon as the copy
            // is built.
            if (!mob->is_npc())
                continue;
            // A copied monster keeps its template prototype, whose number gives the level away:
            // for 700031 it is 31 / 10 = 3.
            c.template_level = (mob->prototype->vnum - DUNGEON_TEMPLATE_VNUM) / DUNGEON_LEVEL_VNUMS;
            if (mob->prototype->level >= DUNGEON_BOSS_LEVEL) {
                ++c.bosses;
                c.boss_room = room;
            } else {
                ++c.monsters;
            }
            // Only keys carried by monsters are counted, so one lying on the floor would show up
            // as missing.
            for (OBJ_DATA* obj = mob->carrying; obj; obj = obj->next_content)
                if (obj->item_type == ITEM_KEY)
                    ++c.keys;
        }
        for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content) {
            if (obj->item_type == ITEM_PORTAL) {
                ++c.portals;
                // value[3] is the number of the room the portal leads to.
                c.portal_targets.push_back(obj->value[3]);
                if (obj->events)
                    for (EventHandler* handler : obj->events->handlers)
                        c.portal_has_callback |= handler->callback == dungeon_portal_on_use;
            } else if (obj->item_type == ITEM_CONTAINER) {
                ++c.fixtures;
            }
        }
    }
    return c;
}

TEST_F(DungeonTest, LoadingFlagsTheTemplateAndSchedulesTheKind)
{
    load_dungeon_templates();
    ASSERT_EQ(dungeon_template_area, area);
    EXPECT_EQ(dungeon_levels().size(), size_t(DT_LEVELS));
    ROOM_INDEX_DATA* room = get_room_index(700031);
    EXPECT_EQ(room->room_flags & (ROOM_NOWHERE | ROOM_NO_TELEPORT | ROOM_LABYRINTH),
              ROOM_NOWHERE | ROOM_NO_TELEPORT | ROOM_LABYRINTH);
    EXPECT_TRUE(get_mob_index(700030)->imm_flags & IMM_SUMMON);
    EXPECT_FALSE(get_mob_index(700030)->imm_flags & IMM_CHARM) << "only bosses";
    EXPECT_TRUE(get_mob_index(700031)->imm_flags & IMM_CHARM);
    OBJ_INDEX_DATA* portal = get_obj_index(700031);
    EXPECT_EQ(portal->value[4], 700030) << "the level's key opens it";
    EXPECT_EQ(portal->value[1] & 0x67, 0x67);
    EXPECT_TRUE(get_obj_index(700030)->extra_flags & ITEM_NODROP);
    EXPECT_TRUE(get_obj_index(700033)->extra_flags & ITEM_NOLOCATE);
    EXPECT_TRUE(get_obj_index(700034)->extra_flags & ITEM_ROT_DEATH) << "armour";
    const auto& entries = GameManager::instance().entries();
    // The kind must be registered exactly once; a second entry would be counted here.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const GameManager::Entry& e) { return !strcmp(e.prototype->name(), "dungeon"); }),
              1);
}

struct TemplateFaultCase {
    const char* name;
    // A plain function pointer; the lambdas in the table convert to it because they capture
    // nothing.
    void (*spoil)(TinyWorld& w, AREA_DATA* area);
    const char* message;
};

class DungeonTemplateFault : public DungeonTest, public ::testing::WithParamInterface<TemplateFaultCase> {};

// A faulty level forgets the whole template, and nothing is flagged.
TEST_P(DungeonTemplateFault, ForgetsTheTemplate)
{
    // The damage is done before loading, since the checks run inside load_dungeon_templates.
    GetParam().spoil(w, area);
    LogCapture log;
    load_dungeon_templates();
    EXPECT_TRUE(has_bug(log.text(), GetParam().message)) << log.text();
    EXPECT_EQ(dungeon_template_area, nullptr);
    // Room 700000 belongs to level 0, which has no fault in these cases. Its missing flag shows
    // that flagging waits until the levels have passed their checks.
    EXPECT_FALSE(get_room_index(700000)->room_flags & ROOM_LABYRINTH);
    for (const GameManager::Entry& e : GameManager::instance().entries())
        EXPECT_STRNE(e.prototype->name(), "dungeon");
}

// Each case breaks one rule on one level, and the message must name that level. The last two mark
// the border between monster and boss: a boss lowered to 44 no longer counts as one, while a
// monster raised to 45 stops being an ordinary one.
INSTANTIATE_TEST_SUITE_P(
    Levels, DungeonTemplateFault,
    ::testing::Values(
        TemplateFaultCase{"NoKey",
                          [](TinyWorld& w, AREA_DATA* a) {
                              get_obj_index(700030)->item_type = ITEM_TREASURE;
                              (void)w;
                              (void)a;
                          },
                          "Not found key or multiple keys for dungeon level #3"},
        TemplateFaultCase{"TwoKeys",
                          [](TinyWorld&, AREA_DATA*) { get_obj_index(700053)->item_type = ITEM_KEY; },
                          "Not found key or multiple keys for dungeon level #5"},
        TemplateFaultCase{"NoPortal",
                          [](TinyWorld&, AREA_DATA*) { get_obj_index(700011)->item_type = ITEM_TREASURE; },
                          "Not found portal for dungeon level #1"},
        TemplateFaultCase{"NoBoss", [](TinyWorld&, AREA_DATA*) { get_mob_index(700081)->level = 44; },
                          "Not found boss for dungeon level #8"},
        TemplateFaultCase{"NoMob", [](TinyWorld&, AREA_DATA*) { get_mob_index(700020)->level = 45; },
                          "Not found mob for dungeon level #2"}),
    [](const ::testing::TestParamInfo<TemplateFaultCase>& info) { return std::string(info.param.name); });

TEST_F(DungeonTest, EightLevelsStopTheServer)
{
    // Both rooms of the ninth level go, which leaves eight levels.
    for (int vnum = 700080; vnum < 700082; ++vnum)
        delete get_room_index(vnum);
    // The call runs in a child process, because it ends the program. Its memory is lost with it,
    // so the reason is read from the shutdown file afterwards.
    EXPECT_EXIT(load_dungeon_templates(), ::testing::ExitedWithCode(1), "");
    const char* shutdown = mud.path[PATH_SHUTDOWN_FILE] ? mud.path[PATH_SHUTDOWN_FILE] : "shutdown.txt";
    EXPECT_NE(read_file(shutdown).find("Too few levels in dungeon"), std::string::npos) << read_file(shutdown);
}

TEST_F(DungeonTest, AnnouncedJoinedLeftAndJoinedAgain)
{
    w.ivan->act |= DT_SHOW_QUESTS;
    DUNGEON* game = start(40, 46, 3);
    EXPECT_FLOAT_EQ(game->factor, 2.0f);
    EXPECT_NE(cap.take(w.ivan).find("Объявляется задание 3-й степени сложности для 40 - 46 уровней."),
              std::string::npos);
    // Maria joins first so that she is already a participant when Ivan arrives and can be told of
    // him.
    game->join(w.maria, "");
    EXPECT_NE(cap.take(w.maria).find("Ты присоединяешься к заданию."), std::string::npos);
    game->join(w.ivan, "");
    EXPECT_NE(cap.take(w.maria).find("К заданию присоединяется "), std::string::npos);
    game->info(w.ivan);
    const std::string info = cap.take(w.ivan);
    for (const char* line : {"Задание", "-й степени сложности.", "Осталось", "тика до начала задания.", "Участники:",
                             "Всего 2 игрока."})
        EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;

    game->leave(w.ivan);
    EXPECT_EQ(game->participant_count(), 1) << "leaving before the start removes the entry";
    game->join(w.ivan, "");
    EXPECT_EQ(game->participant_count(), 2);
    cap.take(w.ivan);
}

TEST_F(DungeonTest, NobodyJoinedCancelsTheGame)
{
    w.ivan->act |= DT_SHOW_QUESTS;
    DUNGEON* game = start(40, 46, 3);
    // Two ticks pass and the game is still number 1; the third, which would have started it, finds
    // nobody and cancels it.
    game->tick();
    game->tick();
    EXPECT_EQ(GameManager::instance().number_of(game), 1);
    cap.take(w.ivan);
    game->tick();
    EXPECT_NE(cap.take(w.ivan).find("Задание отменено."), std::string::npos);
    EXPECT_TRUE(GameManager::instance().idle());
}

TEST_F(DungeonTest, TwoCopiesOfOneGameShareTheirLevels)
{
    DUNGEON* game = running({w.ivan, w.maria}, 4);
    // State 1 is the running game, in which the copies exist.
    ASSERT_EQ(game->state, 1);
    AREA_DATA* first = game->copy_of(w.ivan);
    AREA_DATA* second = game->copy_of(w.maria);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_GE(first->min_vnum, DUNGEON_CLONE_VNUM);
    // The difficulty sets the number of levels, so a game of difficulty 4 gets a copy four blocks
    // long.
    EXPECT_EQ(first->max_vnum - first->min_vnum + 1, 4 * DUNGEON_COPY_LEVEL_VNUMS);
    // The copies lie side by side, but the test does not care whose comes first, hence the
    // absolute difference.
    EXPECT_EQ(std::abs(second->min_vnum - first->min_vnum), 4 * DUNGEON_COPY_LEVEL_VNUMS);
    EXPECT_EQ(first->source, area);
    EXPECT_TRUE(first->flags & AREA_HIDDEN);

    // Kept by template level, because the second copy may hold the same levels in another order.
    std::map<int, LevelCount> by_template;
    std::set<int> first_levels, second_levels;
    for (int j = 0; j < 4; ++j) {
        LevelCount a = count_level(first, j);
        first_levels.insert(a.template_level);
        by_template[a.template_level] = a;
        EXPECT_GE(a.rooms, 20);
        EXPECT_LE(a.monsters + a.bosses, 30);
        EXPECT_EQ(a.bosses, 1);
        EXPECT_EQ(a.boss_room, a.last_made) << "the boss stands in the last room made";
        EXPECT_EQ(a.keys, 1) << "one monster carries the key";
        EXPECT_EQ(a.portals, 1);
        // Each portal leads to the first room of the next level, and the one on the last level
        // leads to the altar.
        const int target = j == 3 ? ROOM_VNUM_ALTAR : first->min_vnum + DUNGEON_COPY_LEVEL_VNUMS * (j + 1);
        EXPECT_EQ(a.portal_targets, std::vector<int>{target});
        EXPECT_EQ(a.portal_has_callback, j == 3);
    }
    for (int j = 0; j < 4; ++j) {
        LevelCount b = count_level(second, j);
        second_levels.insert(b.template_level);
        // A level missing from the first copy would be created here as an empty count, and the
        // room comparison would then fail.
        const LevelCount& a = by_template[b.template_level];
        EXPECT_EQ(b.rooms, a.rooms) << "level " << b.template_level;
        EXPECT_EQ(b.monsters, a.monsters);
        EXPECT_EQ(b.fixtures, a.fixtures);
    }
    EXPECT_EQ(first_levels, second_levels);
    EXPECT_EQ(count_level(first, 3).template_level, count_level(second, 3).template_level) << "the same last level";
    EXPECT_EQ(w.ivan->in_room, get_room_index(first->min_vnum)) << "carried in at once";
}

TEST_F(DungeonTest, TheAllLevelsGameMakesFeebleMonstersThatPayNothing)
{
    random_set_override(1); // the 10 % roll, difficulty 1
    load_dungeon_templates();
    // The temporary game serves as the prototype, and spawn returns a separate object or null.
    DUNGEON* game = static_cast<DUNGEON*>(DUNGEON().spawn());
    ASSERT_NE(game, nullptr);
    // The forced roll is lifted before the game is built, so the layout is drawn freely.
    random_set_override(0);
    EXPECT_EQ(game->min_level, 1);
    EXPECT_EQ(game->max_level, 101);
    EXPECT_FLOAT_EQ(game->factor, 1.0f);
    GameManager::instance().add(game);
    game->join(w.ivan, "");
    for (int i = 0; i < 3; ++i)
        game->tick();
    AREA_DATA* copy = game->copy_of(w.ivan);
    ASSERT_NE(copy, nullptr);
    CHAR_DATA* monster = nullptr;
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        if (ch->is_npc() && ch->in_room && ch->in_room->area == copy) {
            // This holds for the bosses as well, so it is checked before the ordinary monsters are
            // picked out.
            EXPECT_EQ(ch->max_hit, 1);
            if (ch->prototype->level < DUNGEON_BOSS_LEVEL)
                monster = ch;
        }
    ASSERT_NE(monster, nullptr);
    const int points = w.ivan->pcdata->quest_points;
    // The kill is still entered for the participant, although it is not rewarded.
    EXPECT_FALSE(game->on_kill(w.ivan, monster));
    EXPECT_EQ(game->active_entry(w.ivan)->kills, 1);
    EXPECT_EQ(w.ivan->pcdata->quest_points, points);
}

// With every draw forced high there is no all-levels game, the crowded band
// is picked first and loses its lower levels, and the last, lightest window
// is drawn: the one of the two players of level 80.
TEST_F(DungeonTest, TheSpawnDrawsAWindowOfPlayers)
{
    load_dungeon_templates();
    w.ivan->level = w.maria->level = 80;
    // Five players of level 30 make the crowded band, against the two of level 80.
    for (int i = 0; i < 5; ++i) {
        CHAR_DATA* ch = w.add_player("Gost" + std::string(1, char('a' + i)), "Гост||я|ю|я|ем|е", SEX_MALE, 30, w.square);
        cap.attach_playing(ch);
    }
    random_set_override(100);
    GAME* game = DUNGEON().spawn();
    random_set_override(0);
    ASSERT_NE(game, nullptr);
    // The limits are inclusive, so a difference of 6 is a window of seven levels, and the next two
    // checks make sure that 80 is among them.
    EXPECT_EQ(game->max_level - game->min_level, 6);
    EXPECT_LE(game->min_level, 80);
    EXPECT_GE(game->max_level, 80);
    EXPECT_EQ(static_cast<DUNGEON*>(game)->difficulty, 6);
    // This game was never added to the manager, so the test has to delete it.
    delete game;

    // With this flag set, spawn returns null even though players are there. The flag is global and
    // is cleared again for the other tests.
    mud_state |= MUD_NO_GQUESTS;
    EXPECT_EQ(DUNGEON().spawn(), nullptr);
    mud_state &= ~MUD_NO_GQUESTS;
}

TEST_F(DungeonTest, TheLastPortalWaitsForEveryBossThenCrownsTheWinner)
{
    w.ivan->act |= DT_SHOW_QUESTS;
    DUNGEON* game = running({w.ivan, w.maria}, 3);
    AREA_DATA* copy = game->copy_of(w.ivan);
    OBJ_DATA* portal = nullptr;
    // Both players have a copy with a last portal, so the area must match as well as the
    // destination.
    for (OBJ_DATA* obj = object_list; obj; obj = obj->next)
        if (obj->item_type == ITEM_PORTAL && obj->in_room && obj->in_room->area == copy && obj->value[3] == 3054)
            portal = obj;
    ASSERT_NE(portal, nullptr);
    cap.take(w.ivan);
    // The count is written by hand instead of fighting: two of the three bosses that a game of
    // difficulty 3 has.
    game->active_entry(w.ivan)->bosses = 2;
    EXPECT_FALSE(portal->use_allowed(w.ivan));
    EXPECT_NE(cap.take(w.ivan).find("Ты не можешь войти в портал!"), std::string::npos);
    EXPECT_EQ(GameManager::instance().number_of(game), 1) << "the game goes on";

    game->active_entry(w.ivan)->bosses = 3;
    const int points = w.ivan->pcdata->quest_points;
    const int wins = w.ivan->pcdata->stats[6];
    // False even on victory: the portal does not carry the winner itself, because the ending of
    // the game has already moved him to the altar.
    EXPECT_FALSE(portal->use_allowed(w.ivan));
    const std::string said = cap.take(w.ivan);
    EXPECT_NE(said.find("ПОБЕДА!"), std::string::npos) << said;
    EXPECT_NE(said.find("Задание для 40 - 46 уровней первым выполнил"), std::string::npos) << said;
    // The reward varies, so only its limits are checked.
    EXPECT_GE(w.ivan->pcdata->quest_points - points, 100);
    EXPECT_LE(w.ivan->pcdata->quest_points - points, 160);
    EXPECT_EQ(w.ivan->pcdata->stats[6], wins + 1);
    EXPECT_EQ(w.ivan->in_room, w.altar);
    EXPECT_EQ(w.maria->in_room, w.temple) << "the damned go to the temple";
    EXPECT_TRUE(GameManager::instance().idle());
    // The area still exists after the game, merely without an owner, and the fixture's destructor
    // deletes it.
    EXPECT_EQ(copy->clone_owner, nullptr) << "left for the reaper";
    for (OBJ_DATA* obj = object_list; obj; obj = obj->next)
        EXPECT_FALSE(obj->valid && obj->item_type == ITEM_KEY && obj->prototype->area == area) << "stamped keys go";
}

TEST_F(DungeonTest, TheClockWarnsAndRunsOut)
{
    w.ivan->act |= DT_SHOW_QUESTS;
    DUNGEON* game = running({w.ivan}, 1);
    cap.take(w.ivan);
    // The tick counts down before it warns, so 6 set beforehand gives the warning for 5, 3 that
    // for 2, and 2 that for 1.
    const std::pair<int, const char*> warnings[] = {
        {6, "До конца осталось всего 5 тиков."}, {3, "До конца осталось всего 2 тика."}, {2, "До конца остался всего 1 тик."}};
    for (const auto& [before, text] : warnings) {
        game->ticks_left = before;
        game->tick();
        EXPECT_NE(cap.take(w.ivan).find(text), std::string::npos) << text;
    }
    // One tick was left after the last warning; this one uses it up and ends the game without a
    // winner.
    game->tick();
    EXPECT_NE(cap.take(w.ivan).find("Задание для 40 - 46 уровней никто не выполнил."), std::string::npos);
    EXPECT_TRUE(GameManager::instance().idle());
    EXPECT_EQ(w.ivan->in_room, w.altar);
}

TEST_F(DungeonTest, GivingUpAfterTheStartIsFinal)
{
    DUNGEON* game = running({w.ivan, w.maria}, 1);
    game->leave(w.ivan);
    // The kept entry is what bars the player from joining again, unlike leaving before the start,
    // which removes it.
    EXPECT_EQ(game->participant_count(), 2) << "the entry stays as given up";
    EXPECT_FALSE(game->is_participant(w.ivan));
    cap.take(w.ivan);
    game->join(w.ivan, "");
    EXPECT_NE(cap.take(w.ivan).find("Ты не можешь больше присоединиться к этому приключению."), std::string::npos);
    // Ivan's entry is still there but no longer active, so the game ends when Maria gives up too.
    game->leave(w.maria);
    EXPECT_TRUE(GameManager::instance().idle()) << "nobody active is left";
}

TEST_F(DungeonTest, MayTakePartRefusesInOrder)
{
    DUNGEON* game = start(40, 46, 1);
    cap.take(w.ivan);
    // Each obstacle is lifted before the next is set up, so each refusal is seen on its own, and
    // the last check passes with none left.
    w.ivan->fighting = w.maria;
    EXPECT_FALSE(game->may_take_part(w.ivan));
    EXPECT_EQ(cap.take(w.ivan), "Cначала закончи бой...\r\n");
    w.ivan->fighting = nullptr;
    w.ivan->position = POS_SLEEPING;
    EXPECT_FALSE(game->may_take_part(w.ivan));
    EXPECT_NE(cap.take(w.ivan), "");
    w.ivan->position = POS_STANDING;
    impose_penalty(w.ivan, 6);
    EXPECT_FALSE(game->may_take_part(w.ivan));
    EXPECT_EQ(cap.take(w.ivan), "Hо ведь ты сидишь в тюрьме - как ты будешь выполнять задание?\r\n");
    lift_penalties(w.ivan);
    EXPECT_TRUE(game->may_take_part(w.ivan));
}

TEST_F(DungeonTest, TheOwlFlockCarriesBackOrDrops)
{
    DUNGEON* game = running({w.ivan}, 1);
    AREA_DATA* copy = game->copy_of(w.ivan);
    ROOM_INDEX_DATA* first = get_room_index(copy->min_vnum);
    cap.take(w.ivan);
    // He already stands in the first room of his copy, so there is nowhere to carry him.
    game->recall(w.ivan);
    EXPECT_EQ(cap.take(w.ivan), "Ты уже там, куда хочешь попасть.\r\n");

    CHAR_DATA* pet = w.add_mobile(w.wolf_proto, w.square);
    w.ivan->pet = pet;
    pet->master = w.ivan;
    char_to_room(w.ivan, w.square);
    // The flag on the room he leaves from makes the flock drop him: he stays where he is and is
    // dazed.
    w.square->room_flags |= ROOM_NOQUEST;
    game->recall(w.ivan);
    EXPECT_NE(cap.take(w.ivan).find("роняет!"), std::string::npos);
    EXPECT_EQ(w.ivan->daze, 12);
    EXPECT_EQ(w.ivan->in_room, w.square);
    w.square->room_flags &= ~ROOM_NOQUEST;

    w.ivan->daze = 0;
    game->recall(w.ivan);
    EXPECT_NE(cap.take(w.ivan).find("уносит."), std::string::npos);
    EXPECT_EQ(w.ivan->in_room, first);
    EXPECT_EQ(pet->in_room, first) << "the pet follows";
    // The pair is separated before the world is torn down, so neither is left pointing at the
    // other.
    w.ivan->pet = nullptr;
    pet->master = nullptr;
}

TEST_F(DungeonTest, AdminWordsByTrust)
{
    load_dungeon_templates();
    // Loading has just registered the dungeon, so its prototype is the last entry.
    GAME* prototype = GameManager::instance().entries().back().prototype;
    prototype->admin(w.ivan, "start 40 46 3");
    EXPECT_EQ(cap.take(w.ivan), "Нет такой команды.\r\n");
    w.ivan->level = 105;
    w.ivan->trust = 105;
    // The limits are the wrong way round, and the answer is the format line instead of a game.
    prototype->admin(w.ivan, "start 46 40 3");
    EXPECT_EQ(cap.take(w.ivan), "Формат: game dungeon start <minLevel> <maxLevel> <difficulty>.\r\n");
    prototype->admin(w.ivan, "start 40 46 3");
    EXPECT_NE(cap.take(w.ivan).find("Новый квест создан.\r\n"), std::string::npos);
    EXPECT_FALSE(GameManager::instance().idle());
    w.ivan->trust = 0;
}

} // namespace
