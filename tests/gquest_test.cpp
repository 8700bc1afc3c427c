// The global quest: its making, joining and leaving, the clock and the
// progress rule, kills and the winner, the gods' protection and the hidden
// target.
#include "gquest.h"

#include "act_move.h"
#include "adventure.h"
#include "comm.h"
#include "db.h"
#include "fight_death.h"
#include "game.h"
#include "handlers.h"
#include "mem.h"
#include "movement.h"
#include "mudstate.h"
#include "random.h"
#include "skills.h"

#include "support/output_capture.h"
#include "std/scoped_value.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives global quests through their life in a tiny world and checks both their state and the text
// players get. A quest from GQ::create is given to the GameManager, gathers players through join,
// starts when its countdown runs out in tick and counts kills through on_kill. When it ends it
// leaves the manager and may be freed, so tests ask running before they use the pointer again.
// Output gathers in the capture until taken, hence the take calls whose result is dropped: they
// clear old text before the next check.
constexpr int64_t GQUEST_TEST_HEARS_QUESTS = 0x8;

// Six mobile prototypes of levels 40..45 in the forest, two of each in
// the world, and Ivan and Maria at level 45, both hearing announcements.
class GquestWorld : public ::testing::Test {
public:
    GquestWorld() : time_(current_time, 1700000000)
    {
        // A fixed seed makes the random choice of targets and durations repeatable.
        random_seed(2026, 123);
        for (int i = 0; i < 6; ++i) {
            MOB_INDEX_DATA* proto =
                w.add_mob_proto(w.forest, 5010 + i, "зверь beast" + std::to_string(i), "звер|ь|я|ю|я|ем|е");
            proto->level = 40 + i;
            protos.push_back(proto);
            for (int k = 0; k < 2; ++k) {
                // Without a home room: the start leaves them where they are.
                mobs.push_back(w.add_mobile(proto, k ? w.thicket : w.glade));
            }
        }
        for (CHAR_DATA* ch : {w.ivan, w.maria}) {
            ch->level = 45;
            ch->act |= GQUEST_TEST_HEARS_QUESTS;
            cap.attach_playing(ch);
        }
    }
    // The manager, the list of hidden targets and the random override are global and outlive the
    // test, so whatever a test left in them is cleared here. Quests that already ended are no
    // longer found by number.
    ~GquestWorld() override
    {
        GameManager& games = GameManager::instance();
        for (int number = 1; number < 100; ++number)
            if (GAME* game = games.find(number))
                games.remove(game);
        gq_hidden_targets().clear();
        random_set_override(0);
    }

    // A quest of levels 40..50 with two kills of each of the three, running
    // or announced.
    GQ* make_quest(int kills = 6)
    {
        // create returns null when too few prototypes fit. Nothing is added then, and the null
        // goes on to the caller.
        GQ* quest = GQ::create(40, 50, kills);
        if (quest)
            GameManager::instance().add(quest);
        // Drops the announcement, so a test sees only what follows it.
        cap.take(w.ivan);
        cap.take(w.maria);
        return quest;
    }

    // Cuts the countdown to its last tick, so one call of tick takes the quest from state 0,
    // announced, to state 1, running. The ASSERT returns from this helper only; the calling test
    // goes on.
    void start(GQ* quest)
    {
        quest->ticks_left = 1;
        quest->tick();
        ASSERT_EQ(quest->state, 1);
        cap.take(w.ivan);
        cap.take(w.maria);
    }

    // The manager gives number 0 for a quest it no longer holds, which is how a test learns that
    // the quest has ended. The quest's state is not looked at.
    bool running(GQ* quest) { return GameManager::instance().number_of(quest) != 0; }

    // Members are built in order and destroyed in reverse, so the clock is set before the world is
    // made and restored after it is gone.
    ScopedValue<int64_t> time_;
    TinyWorld w;
    // Declared after the world, so the capture goes before the world whose characters it is
    // attached to.
    OutputCapture cap;
    std::vector<MOB_INDEX_DATA*> protos;
    // Two entries for each prototype, in order: mobs[2 * i] in the glade and mobs[2 * i + 1] in
    // the thicket belong to protos[i].
    std::vector<CHAR_DATA*> mobs;
};

TEST_F(GquestWorld, CreateNeedsEnoughFitPrototypesAndWeighsThem)
{
    EXPECT_EQ(GQ::create(50, 40, 3), nullptr) << "max below min";
    EXPECT_EQ(GQ::create(40, 50, 7), nullptr) << "six prototypes only";
    // Of the levels 40 to 45 only 40, 41, 42 and 43 lie in that range, too few for six kills.
    EXPECT_EQ(GQ::create(36, 50, 6), nullptr) << "levels 36..43 hold only four";
    // Six kills need six fit prototypes, even though one target may require two kills, so losing a
    // single prototype is enough for null. Each condition is undone before the next, so only one
    // is at work at a time.
    protos[1]->imm_flags |= IMM_WEAPON;
    EXPECT_EQ(GQ::create(40, 50, 6), nullptr) << "one prototype immune";
    protos[1]->imm_flags = 0;
    protos[1]->act |= ACT_PRACTICE;
    EXPECT_EQ(GQ::create(40, 50, 6), nullptr) << "one prototype a teacher";
    protos[1]->act &= ~ACT_PRACTICE;
    // mobs[2] is one of the two instances of protos[1]. The other one is idle, yet the whole
    // prototype drops out.
    mobs[2]->fighting = w.ivan;
    EXPECT_EQ(GQ::create(40, 50, 6), nullptr) << "an instance fighting drops its prototype";
    mobs[2]->fighting = nullptr;
    // All six prototypes belong to the forest, so even three kills cannot be found once it is
    // closed.
    w.forest->flags |= AREA_NO_QUESTS;
    EXPECT_EQ(GQ::create(40, 50, 3), nullptr) << "a closed area";
    w.forest->flags &= ~AREA_NO_QUESTS;

    // Targets and duration are drawn at random, so the bounds are checked over twenty quests.
    // However the kills are spread, they must add up to the six asked for.
    for (int i = 0; i < 20; ++i) {
        GQ* quest = GQ::create(40, 50, 6);
        ASSERT_NE(quest, nullptr);
        EXPECT_EQ(quest->total_required(), 6);
        EXPECT_GE(quest->duration, 36);
        EXPECT_LE(quest->duration, 60);
        for (const GqTarget& target : quest->targets) {
            EXPECT_GE(target.required, 1);
            EXPECT_LE(target.required, 2);
            EXPECT_EQ(target.prototype->drop.chance, 1);
        }
        // This quest was never given to the manager, so the test owns it and deletes it.
        delete quest;
    }
    GQ* trimmed = GQ::create(40, 50, 4);
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->total_required(), 4);
    delete trimmed;
    // The announcement comes from create itself: none of these quests was added to the manager.
    EXPECT_NE(cap.take(w.ivan).find("Объявляется задание для 40 - 50 уровней."), std::string::npos);
}

TEST_F(GquestWorld, SpawnWaitsForTheGodsAndTheReboot)
{
    GQ prototype(1);
    // Saves the global flags and sets the ban in one step; the old value returns when the test
    // ends.
    ScopedValue<int64_t> state(mud_state, mud_state | MUD_NO_GQUESTS);
    EXPECT_EQ(prototype.spawn(), nullptr);
    // The ban is lifted by hand, so the second null can come only from the reboot countdown.
    mud_state &= ~MUD_NO_GQUESTS;
    ScopedValue<int> reboot(reboot_countdown, 20);
    EXPECT_EQ(prototype.spawn(), nullptr);
}

TEST_F(GquestWorld, JoiningLeavingAndStopping)
{
    GQ* quest = make_quest();
    ASSERT_NE(quest, nullptr);
    quest->join(w.ivan, "");
    EXPECT_EQ(cap.take(w.ivan), "Ты присоединяешься к заданию.\r\n");
    quest->join(w.maria, "");
    // The others hear of a new participant, while the one who joins gets a line of his own.
    EXPECT_NE(cap.take(w.ivan).find("Maria присоединяется к заданию."), std::string::npos);
    cap.take(w.maria);
    quest->join(w.ivan, "");
    EXPECT_EQ(cap.take(w.ivan), "Но ты уже участвуешь в этом задании.\r\n");
    EXPECT_EQ(quest->participant_count(), 2);
    EXPECT_EQ(std::string(quest->list_info().c_str()), "Надо убить 6 мобов");

    quest->leave(w.maria);
    EXPECT_EQ(cap.take(w.maria), "Ты отказываешься от участия в задании.\r\n");
    EXPECT_EQ(quest->participant_count(), 1) << "before the start the entry goes";
    quest->finish();
    EXPECT_FALSE(running(quest));
    const std::string stopped = cap.take(w.ivan);
    EXPECT_NE(stopped.find("Задание остановлено Бессмертными."), std::string::npos) << stopped;
    EXPECT_EQ(stopped.find("Задание отменено."), std::string::npos) << "one active participant before the start";

    // The same stop with two participants does add the line about cancelling, which the first
    // quest, down to Ivan alone, must not show.
    GQ* second = make_quest();
    second->join(w.ivan, "");
    second->join(w.maria, "");
    second->finish();
    EXPECT_NE(cap.take(w.ivan).find("Задание отменено."), std::string::npos);
}

TEST_F(GquestWorld, GivenUpPlayerCannotRejoin)
{
    GQ* quest = make_quest();
    quest->join(w.ivan, "");
    quest->join(w.maria, "");
    start(quest);
    quest->leave(w.maria);
    // The entry that stays is the difference from leaving before the start: there it is removed,
    // here it remains and a new join is refused.
    EXPECT_EQ(quest->participant_count(), 2) << "a running quest keeps the entry";
    // The quest counts as taken part in although Maria gave it up.
    EXPECT_EQ(w.maria->pcdata->stats[5], 1);
    cap.take(w.maria);
    quest->join(w.maria, "");
    EXPECT_EQ(cap.take(w.maria), "Ты не можешь больше присоединяться к этому заданию.\r\n");
}

TEST_F(GquestWorld, TheStartTakesTheTargetsAwayAndTellsWhoMayJoin)
{
    GQ* quest = make_quest(3);
    ASSERT_NE(quest, nullptr);
    quest->on_enter_world(w.ivan);
    EXPECT_EQ(cap.take(w.ivan), "Сейчас объявлено глобальное задание (gquest) для игроков 40-50 уровней, ты можешь "
                                "принять в нём участие.\r\n");
    // Level 60 lies outside 40..50, so she is told nothing on entering, while Ivan at 45 is
    // invited.
    w.maria->level = 60;
    quest->on_enter_world(w.maria);
    EXPECT_EQ(cap.take(w.maria), "");

    std::vector<CHAR_DATA*> targets;
    for (CHAR_DATA* mob : mobs)
        if (quest->is_target(mob)) {
            // The start takes away only targets that have a home room, and the fixture gives them
            // none, so each target gets the room it stands in.
            mob->home_vnum = mob->in_room->vnum;
            targets.push_back(mob);
        }
    ASSERT_FALSE(targets.empty());
    // Ivan has to stand beside a target to see it flash and vanish.
    transfer_char(w.ivan, targets.front()->in_room, true);
    cap.take(w.ivan);
    quest->join(w.ivan, "");
    cap.take(w.ivan);
    // The start helper is not used here because it would throw away the very text this test
    // checks.
    quest->ticks_left = 1;
    quest->tick();
    EXPECT_EQ(quest->state, 1);
    const std::string text = cap.take(w.ivan);
    EXPECT_NE(text.find("вспыхивает, окружаясь миллионом искр!"), std::string::npos) << text;
    EXPECT_NE(text.find("Поскольку участвует только один игрок, время будет отсчитываться вдвое быстрее."),
              std::string::npos)
        << text;
    for (CHAR_DATA* mob : targets)
        EXPECT_FALSE(mob->valid) << "taken out before the resets";
    // Once the quest runs, the line on entering says that it is under way instead of announced.
    quest->on_enter_world(w.ivan);
    EXPECT_NE(cap.take(w.ivan).find("Сейчас идёт глобальное задание"), std::string::npos);
}

// Ivan reads Russian: the usages name the Russian words.
TEST_F(GquestWorld, AdministrationAnswersByTrust)
{
    // One object stands for the kind of quest and offers statistics and start; the other is a made
    // quest and offers complete, status and hide.
    GQ prototype(1);
    GQ* quest = make_quest(3);
    ASSERT_NE(quest, nullptr);
    struct Case {
        bool on_prototype;
        int trust;
        const char* argument;
        const char* answer;
    };
    // A word that the trust or the object does not allow is answered like an unknown one, with the
    // list of words that are allowed. A start cut short asks for the first argument still missing.
    // At trust 0 complete is allowed, but Ivan has won nothing and is refused.
    const Case cases[] = {
        {true, 0, "", "Допустимые аргументы: статистика.\r\n"},
        {true, 110, "", "Допустимые аргументы: статистика, начать.\r\n"},
        {true, 0, "start 1 10 3", "Допустимые аргументы: статистика.\r\n"},
        {true, 110, "start", "Введите минимальный уровень.\r\n"},
        {true, 110, "start 1", "Введите максимальный уровень.\r\n"},
        {true, 110, "start 1 10", "Введите число мобов.\r\n"},
        {true, 110, "start 80 90 3", "Не удалось создать новый квест.\r\n"},
        {true, 110, "hide -1 here -1", "Допустимые аргументы: статистика, начать.\r\n"},
        {false, 0, "", "Допустимые аргументы: завершить.\r\n"},
        {false, 110, "", "Допустимые аргументы: завершить, статус, спрятать.\r\n"},
        {false, 0, "status", "Допустимые аргументы: завершить.\r\n"},
        {false, 0, "complete", "Ты не победитель.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.on_prototype << " " << c.trust << " " << c.argument);
        w.ivan->trust = c.trust;
        (c.on_prototype ? static_cast<GQ*>(&prototype) : quest)->admin(w.ivan, c.argument);
        // Comparing the whole text also proves that nothing else was sent.
        EXPECT_EQ(cap.take(w.ivan), c.answer);
    }
}

TEST_F(GquestWorld, WithoutProgressTheQuestEndsAtTheNinthTick)
{
    struct Case {
        int kills;
        int last_tick;
    };
    // Without kills the quest is cancelled at tick 9. A single kill puts this off by eight ticks,
    // to tick 17.
    for (const Case& c : {Case{0, 9}, Case{1, 17}}) {
        SCOPED_TRACE(c.kills);
        GQ* quest = make_quest();
        ASSERT_NE(quest, nullptr);
        // A duration far beyond 17 ticks keeps the time limit from ending the quest first.
        quest->duration = 60;
        quest->join(w.ivan, "");
        quest->join(w.maria, "");
        start(quest);
        // Ivan joined first, so entry 0 is his. Writing the count directly avoids the other
        // effects of on_kill.
        if (c.kills)
            quest->participants[0].kills[0] = 1;
        // Ticks 1 to last_tick - 1 must leave the quest alive; the deciding tick follows the loop,
        // with the capture cleared before it. The ASSERT also stops the test before it would use a
        // quest that ended early.
        for (int tick = 1; tick < c.last_tick; ++tick) {
            quest->tick();
            ASSERT_TRUE(running(quest)) << tick;
        }
        cap.take(w.ivan);
        quest->tick();
        EXPECT_FALSE(running(quest));
        const std::string text = cap.take(w.ivan);
        const std::string progress = c.kills ? "За " + std::to_string(c.last_tick) + " тиков убит 1 монстр."
                                             : "За 9 тиков убито 0 монстров.";
        EXPECT_NE(text.find(progress), std::string::npos) << text;
        EXPECT_NE(text.find("Задание отменено."), std::string::npos) << text;
    }
}

TEST_F(GquestWorld, KillsCountUpToTheRequirementAndTheFirstToFinishWins)
{
    GQ* quest = make_quest(3);
    ASSERT_NE(quest, nullptr);
    quest->join(w.ivan, "");
    quest->join(w.maria, "");
    start(quest);
    // Reports the kills straight to on_kill without a fight. Both instances of a prototype are
    // gone through, so a requirement of 2 gives four calls, and the surplus counts nothing. The
    // loop reads the quest's own targets, which works because two active participants keep the
    // quest alive after a win.
    auto kill_all = [&](CHAR_DATA* killer) {
        for (const GqTarget& target : quest->targets)
            for (CHAR_DATA* mob : mobs)
                if (mob->prototype == target.prototype)
                    for (int i = 0; i < target.required; ++i)
                        quest->on_kill(killer, mob);
    };
    CHAR_DATA* some_target = nullptr;
    for (CHAR_DATA* mob : mobs)
        if (mob->prototype == quest->targets[0].prototype)
            some_target = mob;
    ASSERT_NE(some_target, nullptr);
    const int required = quest->targets[0].required;
    // With a requirement of 2 this makes four calls, and the count must stop at 2.
    for (int i = 0; i < required + 2; ++i)
        EXPECT_FALSE(quest->on_kill(w.ivan, some_target));
    EXPECT_EQ(quest->participants[0].kills[0], required) << "over-kills count nothing";
    // create had set this value to 1; it is -1 once the required kills are made.
    EXPECT_EQ(quest->targets[0].prototype->drop.chance, -1);

    // Ivan's first target is already complete, so the kills of the remaining targets bring the
    // victory.
    kill_all(w.ivan);
    EXPECT_EQ(quest->winner_id, int(w.ivan->id));
    EXPECT_EQ(w.ivan->pcdata->stats[6], 1);
    EXPECT_NE(cap.take(w.maria).find("Задание первым выполнил Ivan."), std::string::npos);
    kill_all(w.maria);
    // A later finisher is announced, but neither replaces the winner nor gets a win in her
    // statistics.
    EXPECT_EQ(quest->winner_id, int(w.ivan->id));
    EXPECT_NE(cap.take(w.ivan).find("Задание также выполнила Maria."), std::string::npos);
    EXPECT_EQ(w.maria->pcdata->stats[6], 0);
    EXPECT_TRUE(running(quest)) << "two active participants";
}

TEST_F(GquestWorld, TheLastActiveWinnerEndsTheQuestAtOnceOrAtTheNextTick)
{
    // With pk_group 0 the last kill ends the quest at once; with 1 the quest stays until the next
    // tick.
    for (int pk_group : {0, 1}) {
        SCOPED_TRACE(pk_group);
        GQ* quest = make_quest(3);
        ASSERT_NE(quest, nullptr);
        quest->join(w.ivan, "");
        start(quest);
        w.ivan->pcdata->pk_group = pk_group;
        // The last kill may end the quest and free it: the targets are read
        // from a copy, and no kill is counted once it is gone.
        const std::vector<GqTarget> targets = quest->targets;
        for (const GqTarget& target : targets)
            for (CHAR_DATA* mob : mobs)
                if (mob->prototype == target.prototype)
                    for (int i = 0; i < target.required && running(quest); ++i)
                        quest->on_kill(w.ivan, mob);
        // Only the pointer is handed to the manager here, since with pk_group 0 the quest is
        // already gone.
        EXPECT_EQ(running(quest), pk_group != 0);
        if (pk_group) {
            quest->tick();
            EXPECT_FALSE(running(quest));
        }
        // Both ways of ending give the same closing text, with the winner's name.
        EXPECT_NE(cap.take(w.ivan).find("Время, отведённое на задание, вышло. Победитель Ivan."), std::string::npos);
        w.ivan->pcdata->pk_group = 0;
    }
}

TEST_F(GquestWorld, TheGodsProtectTargetsAndParticipants)
{
    GQ* quest = make_quest(3);
    ASSERT_NE(quest, nullptr);
    quest->join(w.ivan, "");
    CHAR_DATA* target = nullptr;
    CHAR_DATA* other = w.add_mobile(w.wolf_proto, w.glade);
    for (CHAR_DATA* mob : mobs)
        if (quest->is_target(mob))
            target = mob;
    ASSERT_NE(target, nullptr);
    // Petr is the outsider: his level fits the quest, but he never joins.
    CHAR_DATA* petr = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 45, w.square);
    cap.attach_playing(petr);

    struct Case {
        const char* name;
        bool running;
        CHAR_DATA* attacker;
        CHAR_DATA* victim;
        // 0 means that the gods forbid the attack, -1 that the quest does not interfere.
        int answer;
        // Text the observer must receive; an empty string means he must be told nothing.
        const char* told;
    };
    const Case cases[] = {
        {"participant before the start", false, w.ivan, target, 0, "временно находится под защитой Богов."},
        {"participant while running", true, w.ivan, target, -1, ""},
        {"outsider", true, petr, target, 0, "временно находится под защитой Богов."},
        {"target on participant before", false, target, w.ivan, 0, ""},
        {"target on participant running", true, target, w.ivan, -1, ""},
        {"outsider on participant", true, petr, w.ivan, 0, "выполняет задание Богов, они защищают его."},
        {"participant on outsider", true, w.ivan, petr, 0, "Ты выполняешь задание Богов."},
        {"target on outsider", true, target, petr, 0, ""},
        {"unrelated", true, petr, other, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is set directly, so a case can switch between announced and running without a
        // real start and its effect on the targets.
        quest->state = c.running ? 1 : 0;
        // No output is captured for mobiles, so Petr watches when the attacker is one.
        CHAR_DATA* observer = c.attacker->is_npc() ? petr : c.attacker;
        cap.take(observer);
        EXPECT_EQ(quest->may_attack(c.attacker, c.victim, observer), c.answer);
        const std::string told = cap.take(observer);
        if (*c.told) {
            EXPECT_NE(told.find(c.told), std::string::npos) << told;
        } else {
            EXPECT_EQ(told, "");
        }
    }
    quest->state = 1;
    // A participant may fight his target in a running quest but not summon it. The ban covers
    // targets only: the wolf can be summoned. An outsider may not calm a participant, who may
    // still calm himself.
    EXPECT_FALSE(quest->allows_skill(w.ivan, target, gsn_summon));
    EXPECT_TRUE(quest->allows_skill(w.ivan, other, gsn_summon));
    EXPECT_FALSE(quest->allows_skill(petr, w.ivan, gsn_calm));
    EXPECT_TRUE(quest->allows_skill(w.ivan, w.ivan, gsn_calm));
}

TEST_F(GquestWorld, HidingATargetAndBringingItHome)
{
    GQ* quest = make_quest(3);
    ASSERT_NE(quest, nullptr);
    w.ivan->trust = 110;
    // The prototypes have vnums 5010 to 5015, so 4999 cannot be a target.
    std::string argument = "hide 4999 here -1";
    quest->admin(w.ivan, argument.c_str());
    EXPECT_EQ(cap.take(w.ivan), "Моб не найден.\r\n") << "no target of that vnum";
    // With -1 the quest looks for a unique mobile by itself. Each prototype has two instances in
    // the world, so there is none.
    argument = "hide -1 here -1";
    quest->admin(w.ivan, argument.c_str());
    EXPECT_EQ(cap.take(w.ivan), "Уникальных мобов не найдено.\r\n");

    MOB_INDEX_DATA* proto = quest->targets[0].prototype;
    CHAR_DATA* first = nullptr;
    // The search follows the order of char_list, and the first instance found there is the one the
    // command is expected to hide.
    for (CHAR_DATA* ch = char_list; ch && !first; ch = ch->next)
        if (ch->is_npc() && ch->prototype == proto)
            first = ch;
    ASSERT_NE(first, nullptr);
    ROOM_INDEX_DATA* home = first->in_room;
    // A home room gives unhide a place to return the mobile to, which the check after unhide
    // relies on.
    first->home_vnum = home->vnum;
    // The quotes keep the hint of several words together as one argument. The word here stands for
    // Ivan's room, the square.
    argument = "hide " + std::to_string(proto->vnum) + " here \"под старым дубом\"";
    quest->admin(w.ivan, argument.c_str());
    EXPECT_TRUE(quest->hidden);
    EXPECT_EQ(std::string(quest->hint.c_str()), "под старым дубом");
    EXPECT_EQ(first->in_room, w.square);
    EXPECT_TRUE(first->comm & COMM_HIDDEN);
    // Maria has not joined, yet she hears of the hidden target: the news is not only for
    // participants.
    EXPECT_NE(cap.take(w.maria).find(
                  "Одна из целей квеста спрятана. Участники смогут посмотреть подсказку после начала."),
              std::string::npos);
    EXPECT_NE(std::string(quest->list_info().c_str()).find(", одна из целей квеста спрятана"), std::string::npos);

    // A fresh one of the prototype goes into hiding as it is made.
    CHAR_DATA* reset = w.add_mobile(proto, w.glade);
    // INIT is run by hand to play the making of a fresh mobile; it must move from the glade to the
    // square.
    reset->events->RunChar("INIT", reset);
    EXPECT_EQ(reset->in_room, w.square);
    // Removed again, so the checks after unhide concern the first mobile alone.
    remove_char_from_world(reset);

    quest->unhide();
    EXPECT_FALSE(quest->hidden);
    EXPECT_EQ(first->in_room, home);
    EXPECT_FALSE(first->comm & COMM_HIDDEN);
    // The list is global, so nothing of this quest may stay in it once the target is back.
    EXPECT_TRUE(gq_hidden_targets().empty());
}

TEST_F(GquestWorld, AnAutomaticHintGarblesEveryPiece)
{
    GQ* quest = make_quest(3);
    ASSERT_NE(quest, nullptr);
    w.ivan->trust = 110;
    // Fixes the random draws, so that garbling strikes every piece of the hint and the result is
    // predictable.
    random_set_override(1000);
    // The last -1 asks for a hint made by the quest in place of a text from the command.
    const std::string argument = "hide " + std::to_string(quest->targets[0].prototype->vnum) + " here -1";
    quest->admin(w.ivan, argument.c_str());
    // Lifted right after the command, so later draws are random again.
    random_set_override(0);
    const std::string hint = quest->hint.c_str();
    // The garbled part stands between single quotes. Its first character must be an asterisk, and
    // the hint must close with a quote and a full stop.
    const size_t quote = hint.find('\'');
    ASSERT_NE(quote, std::string::npos) << hint;
    EXPECT_EQ(hint[quote + 1], '*') << hint;
    EXPECT_EQ(hint.substr(hint.size() - 2), "'.") << hint;
}

} // namespace
