// Arena contests: the challenge command's duels and battles, the copies of
// the arena, the fighters' saved states and what a finished duel records.
#include "arena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "act_comm.h"
#include "affects.h"
#include "skills.h"
#include "comm.h"
#include "db.h"
#include "fight.h"
#include "fight_death.h"
#include "handlers.h"
#include "labirint.h"
#include "mem.h"
#include "movement.h"
#include "update.h"
#include "murder.h"

#include "std/scoped_value.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

namespace {

// Index into pcdata->stats: a finished duel adds one here for both fighters, while STAT_WIN_DUELS
// goes up for the winner alone. Battles change neither.
constexpr int STAT_ALL_DUELS = 11;
constexpr int STAT_WIN_DUELS = 12;

// Fixture with a small arena template registered in the global variables that the contest code
// reads. The members are public because the lambdas in the case tables reach them through an
// ArenaTest reference, which protected access would refuse from a test's derived class.
class ArenaTest : public testing::Test {
public:
    ArenaTest()
    {
        // The murder records are one instance for the whole process. Entries left by an earlier
        // test would upset the checks that expect exactly one record.
        Murder::instance().clear();
        limbo = w.add_limbo();
        // Room 4 is where the copy of a killed pet waits until the duel ends, so the pet tests
        // need it to exist.
        pet_room = w.add_room(limbo, 4, "Клетка");
        // The range ends at 600003, and cloning leaves out the top vnum. A copy therefore has
        // three rooms: gate, ring and barrier.
        arena = w.add_area("Arena", "Арен|а|ы|е|у|ой|е", 600000, 600003);
        gate = w.add_room(arena, 600000, "Ворота");
        ring = w.add_room(arena, 600001, "Круг");
        barrier = w.add_room(arena, 600002, "Барьер");
        w.add_room(arena, 600003, "Кладовая");
        // The exits come in pairs, 0 with 2 and 1 with 3, so each link between the rooms can be
        // walked both ways. The clone test follows exit 1 from the ring to the barrier.
        w.add_exit(gate, 0, ring);
        w.add_exit(ring, 2, gate);
        w.add_exit(ring, 1, barrier);
        w.add_exit(barrier, 3, ring);
        for (ROOM_INDEX_DATA* room : {gate, ring, barrier})
            room->room_flags |= ROOM_FREE_KILL;
        // New copies are made from this area. With a null pointer here an accepted challenge is
        // refused, which the "no arena" row uses.
        arena_template_area = arena;
        // Listing the template lets labyrinth_update free its empty copies. The first test counts
        // the copies before and after that call.
        reapable_clone_templates().push_back(arena);
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            out.attach_playing(ch);
    }
    // The body runs before the members are destroyed, so contests are removed while the characters
    // they point to still exist. The globals are then cleared because they would outlive this
    // world.
    ~ArenaTest() override
    {
        // The reference is to the live global list. The loop ends because challenge_remove takes
        // the entry out of it, so the size must be read again on each pass.
        std::vector<Challenge*>& list = get_challenge_list();
        while (!list.empty())
            challenge_remove(list.back());
        reapable_clone_templates().clear();
        arena_template_area = nullptr;
        Murder::instance().clear();
    }

    // Runs the challenge command with the given arguments and returns the text captured for that
    // player. Text waiting from earlier events comes back too, so tests that compare a whole reply
    // first take what the player was sent before. Output to the other players stays until it is
    // taken.
    std::string run(CHAR_DATA* ch, const std::string& line)
    {
        // do_challenge wants a writable buffer, so the line is copied and the caller's string
        // stays as it was.
        std::string copy = line;
        do_challenge(ch, copy.data());
        return out.take(ch);
    }

    // Asks where the character stands, not whether he belongs to a contest, which is what
    // in_arena() is checked for. A character without a room counts as outside.
    bool in_clone(CHAR_DATA* ch) { return ch->in_room && is_arena_clone(ch->in_room->area); }

    // The player stands in a copy of the labyrinth (the forest made one).
    void into_labyrinth(CHAR_DATA* ch)
    {
        // Three things make up the state: the global area pointer, the instance flag and the
        // player's room. out_of_labyrinth undoes them.
        labyrinth_area = w.forest;
        w.forest->flags |= AREA_INSTANCE;
        char_to_room(ch, w.glade);
    }
    // Can be called when nobody went in, so the case loops run it after every row. It brings back
    // Ivan and Maria alone; a test that sends someone else into the glade must move that player
    // itself.
    void out_of_labyrinth()
    {
        labyrinth_area = nullptr;
        w.forest->flags &= ~AREA_INSTANCE;
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            if (ch->in_room == w.glade)
                char_to_room(ch, w.square);
    }
    // The player fights a started duel with a stranger, in the list behind
    // the contest under test.
    void fight_elsewhere(CHAR_DATA* ch)
    {
        CHAR_DATA* stranger = w.add_player("Stranger", "Чуж|ой|ого|ому|ого|им|ом", SEX_MALE, 11, w.square);
        // The duel is built by hand and marked as started, so no copy of the arena is made and
        // nobody moves. It goes to the back so that the contest under test stays at the front of
        // the list.
        Duel* duel = NEW_RECORD Duel(ch, stranger);
        duel->started = true;
        get_challenge_list().push_back(duel);
    }
    // Empties the whole list, the contest under test included, so a caller that still needs its
    // own contest must trim the list itself.
    void end_other_duels()
    {
        std::vector<Challenge*>& list = get_challenge_list();
        while (!list.empty())
            challenge_remove(list.back());
    }

    // Ivan challenged Maria and she accepted.
    void start_duel()
    {
        // Maria's notice of the challenge comes out with her own accept, inside run. Ivan still
        // holds the notice of her answer, so his output is taken separately and the test goes on
        // with both players' text cleared.
        run(w.ivan, "send maria");
        run(w.maria, "accept ivan");
        out.take(w.ivan);
        ASSERT_TRUE(in_clone(w.ivan));
        ASSERT_TRUE(in_clone(w.maria));
    }

    // Walks the global area list and adds up the results of is_arena_clone, so the template itself
    // does not count, nor do the ordinary areas.
    int clone_count()
    {
        int count = 0;
        for (AREA_DATA* area = area_first; area; area = area->next)
            count += is_arena_clone(area);
        return count;
    }

    // Declared before the output capture, so the world is built first and destroyed last: the
    // capture goes while the characters it is attached to still exist.
    TinyWorld w;
    AREA_DATA* limbo = nullptr;
    ROOM_INDEX_DATA* pet_room = nullptr;
    AREA_DATA* arena = nullptr;
    ROOM_INDEX_DATA* gate = nullptr;
    ROOM_INDEX_DATA* ring = nullptr;
    ROOM_INDEX_DATA* barrier = nullptr;
    OutputCapture out;
};

// Follows one duel through its whole life: pending, accepted, fought, recorded, and its empty copy
// freed. The later tests take up single steps of this path.
TEST_F(ArenaTest, ADuelFromChallengeToTheEnd)
{
    EXPECT_EQ(run(w.ivan, "send maria"), "Ты вызываешь Марию на поединок!\r\n");
    EXPECT_EQ(out.take(w.maria), "Иван вызывает тебя на поединок!\r\n");
    // A pending duel shows up in info but not in list. A battle differs: it is listed as soon as
    // it is created.
    EXPECT_EQ(run(w.ivan, "list"), "Список сражений.\r\n\r\nВсего 0.\r\n") << "a pending duel is not listed";
    EXPECT_EQ(run(w.ivan, "info"), "Ты бросил вызов Марии.\r\n");
    EXPECT_EQ(run(w.maria, "info"), "Иван бросил тебе вызов.\r\n");
    EXPECT_FALSE(w.ivan->in_arena());

    // The share of hit points is saved when the challenge is accepted, so it must be set before
    // that. Half of the maximum is the 50 looked for in the list, and the value that comes back at
    // the end.
    w.ivan->hit = w.ivan->max_hit / 2;
    const std::string accepted = run(w.maria, "принять ivan");
    // rfind with position 0 can match at the very start only, so this is a "starts with" check.
    // Whatever the player is shown after the answer line is left open.
    EXPECT_EQ(accepted.rfind("Ты принимаешь вызов Ивана.\r\n", 0), 0u) << accepted;
    EXPECT_EQ(out.take(w.ivan).rfind("Мария принимает твой вызов.\r\n", 0), 0u);
    EXPECT_TRUE(w.ivan->in_arena());
    EXPECT_TRUE(in_clone(w.ivan));
    EXPECT_TRUE(in_clone(w.maria));
    EXPECT_EQ(w.ivan->in_room->area->min_vnum, ARENA_CLONE_VNUM);

    const std::string list = run(w.ivan, "list");
    EXPECT_NE(list.find("Иван"), std::string::npos) << list;
    EXPECT_NE(list.find("Мария"), std::string::npos) << list;
    EXPECT_NE(list.find("50"), std::string::npos) << list;
    EXPECT_NE(list.find("Всего 1."), std::string::npos) << list;
    EXPECT_EQ(run(w.ivan, "cancel"), "Слишком поздно, - вызов принят, сражайся!\r\n");

    // Far below the saved half, so the check after the duel can pass only if the saved share is
    // put back.
    w.ivan->hit = 1;
    // The killer is the first argument and the victim the second: Maria wins here and Ivan loses.
    // He does not die for good, the duel ends instead.
    raw_kill(w.maria, w.ivan, nullptr);
    EXPECT_NE(out.take(w.ivan).find("Ты проиграл."), std::string::npos);
    EXPECT_NE(out.take(w.maria).find("Поединок завершён, ты выиграла!"), std::string::npos);
    EXPECT_EQ(w.ivan->in_room, w.square);
    EXPECT_EQ(w.maria->in_room, w.square);
    // Worked out the way the restore does it, percent times maximum divided by 100, so that
    // integer rounding agrees.
    EXPECT_EQ(w.ivan->hit, 50 * w.ivan->max_hit / 100);
    EXPECT_FALSE(w.ivan->in_arena());
    EXPECT_TRUE(get_challenge_list().empty());
    EXPECT_EQ(w.ivan->pcdata->stats[STAT_ALL_DUELS], 1);
    EXPECT_EQ(w.ivan->pcdata->stats[STAT_WIN_DUELS], 0);
    EXPECT_EQ(w.maria->pcdata->stats[STAT_ALL_DUELS], 1);
    EXPECT_EQ(w.maria->pcdata->stats[STAT_WIN_DUELS], 1);
    ASSERT_EQ(Murder::instance().records().size(), 1u);

    // The end of a duel sends the fighters home but leaves the copy standing. It goes at the next
    // labyrinth_update, once it is empty.
    EXPECT_EQ(clone_count(), 1);
    labyrinth_update();
    EXPECT_EQ(clone_count(), 0) << "the reaper frees the empty copy";
}

// Every row has Ivan send a challenge with one obstacle in the way, and the loop clears that
// obstacle before the next row.
TEST_F(ArenaTest, SendRefusalsInOrder)
{
    CHAR_DATA* olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 11, w.square);
    out.attach_playing(olga);
    const struct {
        const char* name;
        const char* line;
        // A plain function pointer, which a lambda without captures converts to. That is why the
        // fixture and Olga are passed in as arguments.
        void (*prepare)(ArenaTest&, CHAR_DATA*);
        const char* expected;
    } cases[] = {
        {"no name", "send", nullptr, "Нужно указать имя того, кому ты хочешь бросить вызов.\r\n"},
        {"nobody", "send nobody", nullptr, "Игрока с таким именем не найдено.\r\n"},
        {"self", "send ivan", nullptr, "Ну и как ты это себе представляешь?\r\n"},
        {"quiet", "send maria", [](ArenaTest& t, CHAR_DATA*) { t.w.maria->comm |= COMM_QUIET; },
         "Мария сейчас слишком занята и ничего не слышит (quiet).\r\n"},
        {"deaf", "send maria", [](ArenaTest& t, CHAR_DATA*) { t.w.maria->comm |= COMM_DEAF; },
         "Мария сейчас не хочет ни с кем разговаривать (deaf).\r\n"},
        {"PK range", "send maria", [](ArenaTest& t, CHAR_DATA*) { t.w.maria->level = 100; },
         "Вызов игроков вне твоего PK range невозможен.\r\n"},
        {"prison", "send maria", [](ArenaTest& t, CHAR_DATA*) { impose_penalty(t.w.ivan, 6); },
         "Сначала отсиди в тюрьме, потом будешь биться.\r\n"},
        {"the other in prison", "send maria", [](ArenaTest& t, CHAR_DATA*) { impose_penalty(t.w.maria, 6); },
         "Мария сейчас в отсидке. Подожди, пока выйдет из тюрьмы.\r\n"},
        {"in the labyrinth", "send maria", [](ArenaTest& t, CHAR_DATA*) { t.into_labyrinth(t.w.ivan); },
         "Ты сейчас участвуешь в одном из заданий.\r\n"},
        {"the other in the labyrinth", "send maria", [](ArenaTest& t, CHAR_DATA*) { t.into_labyrinth(t.w.maria); },
         "Мария сейчас выполняет задание.\r\n"},
        {"already in a contest", "send maria",
         [](ArenaTest& t, CHAR_DATA* olga) { t.run(t.w.ivan, std::string("send ") + olga->name); },
         "Ты уже участвуешь в одной из дуэлей.\r\n"},
    };
    for (const auto& c : cases) {
        // The first three rows need no setup and have a null pointer here.
        if (c.prepare)
            c.prepare(*this, olga);
        EXPECT_EQ(run(w.ivan, c.line), c.expected) << c.name;
        std::vector<Challenge*>& list = get_challenge_list();
        // The "already in a contest" row leaves Ivan's challenge to Olga pending. Left in the
        // list, it would refuse whatever he sent next.
        while (!list.empty())
            challenge_remove(list.back());
        // Undoes what the rows may have changed, whichever row ran: the channel flags, the level
        // of 100, the penalties of either player and the stay in the labyrinth.
        w.maria->comm &= ~(COMM_QUIET | COMM_DEAF);
        w.maria->level = 12;
        lift_penalties(w.ivan);
        lift_penalties(w.maria);
        out_of_labyrinth();
        out.take(w.maria);
        out.take(olga);
    }
}

// Each row starts from a fresh challenge by Ivan, puts one obstacle in the way and has Maria
// answer. The obstacle may lie with her, with him, with their room or with the arena itself.
TEST_F(ArenaTest, AcceptRefusalsInOrder)
{
    const struct {
        const char* name;
        const char* line;
        void (*prepare)(ArenaTest&);
        const char* expected;
    } cases[] = {
        {"no name", "accept", nullptr, "Чей вызов принять?\r\n"},
        {"no challenge", "accept ivan",
         [](ArenaTest& t) {
             // Withdraws the challenge the loop has just sent. Maria's notice of the cancelling
             // must be taken as well, or it would stand in front of the reply being compared.
             t.run(t.w.ivan, "cancel");
             t.out.take(t.w.maria);
         },
         "Но Иван не вызывал тебя на поединок!\r\n"},
        {"in a duel already", "accept ivan", [](ArenaTest& t) { t.fight_elsewhere(t.w.maria); },
         "Для начала тебе нужно завершить текущий поединок.\r\n"},
        {"PK range", "accept ivan", [](ArenaTest& t) { t.w.maria->level = 100; },
         "Дуэль с игроками вне твоего PK range запрещена.\r\n"},
        {"challenger in a duel", "accept ivan", [](ArenaTest& t) { t.fight_elsewhere(t.w.ivan); },
         "Подожди пока твой противник завершит текущий поединок.\r\n"},
        {"AFK challenger", "accept ivan", [](ArenaTest& t) { t.w.ivan->comm |= COMM_AFK; },
         "Иван сейчас в AFK режиме, попробуй немного позже.\r\n"},
        {"challenger without a connection", "accept ivan", [](ArenaTest& t) { t.w.ivan->desc = nullptr; },
         "У Иван потеряна связь, попробуй немного позже.\r\n"},
        {"out of reality", "accept ivan", [](ArenaTest& t) { t.w.square->room_flags |= ROOM_NON_EXISTENCE; },
         "Твой противник сейчас вне реальности, дождись его воплощения.\r\n"},
        {"fighting", "accept ivan", [](ArenaTest& t) { t.w.maria->fighting = t.w.ivan; },
         "Но ты ведь и так дерёшься!\r\n"},
        {"adrenaline", "accept ivan",
         [](ArenaTest& t) { t.w.maria->pcdata->strong_adrenaline_end = current_time + 100; },
         "Не надо действовать сгоряча. Ты слишком взволнована, успокойся.\r\n"},
        {"busy challenger", "accept ivan",
         [](ArenaTest& t) { t.w.ivan->pcdata->strong_adrenaline_end = current_time + 100; },
         "Твой противник сейчас немного занят, попробуй позднее.\r\n"},
        {"the gatekeeper's area", "accept ivan", [](ArenaTest& t) { waiting_area = t.w.city; },
         "Привратник не дремлет, - подожди немного.\r\n"},
        {"in the labyrinth", "accept ivan", [](ArenaTest& t) { t.into_labyrinth(t.w.maria); },
         "Ты сейчас участвуешь в одном из заданий.\r\n"},
        {"challenger in the labyrinth", "accept ivan", [](ArenaTest& t) { t.into_labyrinth(t.w.ivan); },
         "Иван сейчас выполняет задание.\r\n"},
        {"no arena", "accept ivan", [](ArenaTest&) { arena_template_area = nullptr; },
         "Возникли небольшие проблемы, в данный момент дуэль невозможна.\r\n"},
    };
    // Kept because one row sets Ivan's connection to null to imitate a lost link; the loop puts
    // this pointer back.
    DESCRIPTOR_DATA* const ivan_link = w.ivan->desc;
    for (const auto& c : cases) {
        run(w.ivan, "send maria");
        // Removes the notice of the challenge, which would otherwise come first in the reply to
        // accept.
        out.take(w.maria);
        if (c.prepare)
            c.prepare(*this);
        EXPECT_EQ(run(w.maria, c.line), c.expected) << c.name;
        // A refusal must come before anyone is moved, so Maria is still outside a copy.
        EXPECT_FALSE(in_clone(w.maria)) << c.name;
        std::vector<Challenge*>& list = get_challenge_list();
        while (!list.empty())
            challenge_remove(list.back());
        w.maria->level = 12;
        w.ivan->comm &= ~COMM_AFK;
        w.square->room_flags &= ~ROOM_NON_EXISTENCE;
        // The adrenaline rows set an end 100 past current_time, which would hold for the rest of
        // the loop; -1 clears it for both players.
        w.ivan->pcdata->strong_adrenaline_end = w.maria->pcdata->strong_adrenaline_end = -1;
        arena_template_area = arena;
        // The row set the pointer directly without starting a fight, so clearing this one side is
        // enough.
        w.maria->fighting = nullptr;
        w.ivan->desc = ivan_link;
        waiting_area = nullptr;
        out_of_labyrinth();
        end_other_duels();
        out.take(w.ivan);
    }
}

// The two ways a pending duel goes away: the challenged player declines it or the challenger
// cancels it. Either way the other side is told and the list is left empty.
TEST_F(ArenaTest, DeclineCancelAndTheUnknownWord)
{
    EXPECT_EQ(run(w.maria, "decline"), "Чей вызов ты хочешь отклонить?\r\n");
    EXPECT_EQ(run(w.maria, "decline maria"), "Это как?\r\n");
    EXPECT_EQ(run(w.maria, "cancel"), "Но тебя никто не вызывал на поединок!\r\n");
    run(w.ivan, "send maria");
    // Maria's notice is taken first because the reply to her decline is compared as a whole.
    out.take(w.maria);
    EXPECT_EQ(run(w.maria, "decline ivan"), "Ты отклоняешь вызов Ивана!\r\n");
    EXPECT_EQ(out.take(w.ivan), "Мария отклонила твой вызов!\r\n");
    EXPECT_TRUE(get_challenge_list().empty());

    run(w.ivan, "send maria");
    out.take(w.maria);
    EXPECT_EQ(run(w.ivan, "cancel"), "Ты отменяешь дуэль.\r\n");
    EXPECT_EQ(out.take(w.maria), "Иван отменяет дуэль.\r\n");
    EXPECT_TRUE(get_challenge_list().empty());

    const std::string usage = run(w.ivan, "dance");
    EXPECT_EQ(usage.rfind("Hет такой команды.\r\nДопустимые команды: ", 0), 0u) << usage;
    EXPECT_NE(usage.find("start"), std::string::npos);
    // An empty line gives the same text as an unknown word, including the list of allowed
    // commands.
    EXPECT_EQ(run(w.ivan, ""), usage);
}

// A player under another's control cannot use the command, not even for list. Control comes in two
// forms here: a running order and the charm flag.
TEST_F(ArenaTest, NobodyChallengesOnAnothersBehalf)
{
    {
        // While this scope lives, commands count as ordered by Maria. Ivan is told nothing and the
        // refusal goes to her, which is checked after the scope closes.
        OrderScope order(w.maria);
        EXPECT_EQ(run(w.ivan, "list"), "");
    }
    EXPECT_EQ(out.take(w.maria), "Иван не хочет расставаться с тобой даже ради дуэли!\r\n");

    w.ivan->affected_by |= AFF_CHARM;
    w.ivan->master = w.maria;
    EXPECT_EQ(run(w.ivan, "list"), "Ты не хочешь расставаться с хозяйкой даже ради дуэли!\r\n");
    // The charm flag without a master is a broken state: the command still does nothing for the
    // player, but reports a bug. The log capture has to exist before the command runs.
    w.ivan->master = nullptr;
    LogCapture log;
    EXPECT_EQ(run(w.ivan, "list"), "");
    EXPECT_TRUE(has_bug(log.text(), "AFF_CHARM with no master.")) << log.text();
    w.ivan->affected_by &= ~AFF_CHARM;
}

// What quitting does depends on whether the duel has started: a pending one disappears without a
// record, a started one is lost by the player who quits.
TEST_F(ArenaTest, QuittingEndsOrWithdraws)
{
    run(w.ivan, "send maria");
    arena_on_quit(w.ivan);
    EXPECT_TRUE(get_challenge_list().empty()) << "a pending duel is withdrawn";
    EXPECT_TRUE(Murder::instance().records().empty());

    // The same two players can start again only because the withdrawn duel left them free.
    start_duel();
    arena_on_quit(w.ivan);
    EXPECT_TRUE(get_challenge_list().empty());
    EXPECT_EQ(w.ivan->in_room, w.square);
    EXPECT_EQ(w.maria->in_room, w.square);
    EXPECT_EQ(w.maria->pcdata->stats[STAT_WIN_DUELS], 1) << "a quit counts as a defeat";
    EXPECT_EQ(w.ivan->pcdata->stats[STAT_ALL_DUELS], 1);
    EXPECT_EQ(Murder::instance().records().size(), 1u);
}

// A fighter leaving the world is out of his contest before he goes: the
// contest keeps no pointer to him.
TEST_F(ArenaTest, EveryWayOutOfTheWorldEndsTheDuelFirst)
{
    const struct {
        const char* name;
        void (*leave)(CHAR_DATA* ch);
    } ways[] = {
        {"quit", [](CHAR_DATA* ch) { raw_quit(ch, 0); }},
        {"idle-out",
         [](CHAR_DATA* ch) {
             // An idle time of 5000 is enough for the next char_update to send the character out.
             // The link-dead row does the same after dropping the connection.
             ch->timer = 5000;
             char_update();
         }},
        {"link-dead timeout",
         [](CHAR_DATA* ch) {
             ch->desc = nullptr;
             ch->timer = 5000;
             char_update();
         }},
    };
    int wins = 0;
    for (const auto& way : ways) {
        // A new opponent for each way, since the one before may have left the world. Ivan stays
        // the same throughout.
        CHAR_DATA* vera = w.add_player("Vera", "Вер|а|ы|е|у|ой|е", SEX_FEMALE, 10, w.square);
        run(w.ivan, "send vera");
        run(vera, "accept ivan");
        ASSERT_TRUE(vera->in_arena()) << way.name;
        way.leave(vera);
        EXPECT_TRUE(get_challenge_list().empty()) << way.name;
        EXPECT_EQ(w.ivan->in_room, w.square) << way.name;
        // Ivan's counter is kept between passes, so the expected number of wins goes 1, 2, 3.
        EXPECT_EQ(w.ivan->pcdata->stats[STAT_WIN_DUELS], ++wins) << way.name;
        // Her room matters only if she is still in the world; a way out that removes her
        // altogether has nothing more to check.
        if (vera->valid)
            EXPECT_FALSE(in_clone(vera)) << way.name << ": kept in the world, but out of the arena";
        out.take(w.ivan);
    }
}

TEST_F(ArenaTest, TheFighterComesBackAsHeWent)
{
    w.ivan->perm_hit = 1000;
    w.ivan->recalc();
    // With a maximum of 1000 this gives 339 hit points. The share is saved as a whole 33 percent,
    // so 330 come back.
    w.ivan->hit = w.ivan->max_hit * 339 / 1000;
    char_add_affect(w.ivan, JOIN_AVERAGE, gsn_bless, AFFECT_FROM_SPELL, 10, 10, {{APPLY_HITROLL, 2}});
    // Read after the blessing and before the duel, as the value the restore has to reach again.
    const int hitroll = w.ivan->hitroll;
    start_duel();
    // Stands in for what a fight may do: the affects are stripped, the hit points fall and an
    // entanglement is set. The restore must undo the first two and clear the last.
    w.ivan->affected.release();
    w.ivan->recalc();
    w.ivan->hit = 5;
    w.ivan->entangle_moment = uint32_t(current_time + 500);
    raw_kill(w.maria, w.ivan, nullptr);
    EXPECT_EQ(w.ivan->hit, 33 * w.ivan->max_hit / 100) << "33.9 percent comes back as 33";
    EXPECT_TRUE(w.ivan->is_affected(gsn_bless));
    EXPECT_EQ(w.ivan->hitroll, hitroll);
    EXPECT_EQ(w.ivan->entangle_moment, 0u);
    EXPECT_EQ(w.ivan->position, POS_STANDING);
}

// Pins the order of the saved states: the challenger before the challenged, then the pets in the
// same order, then the undead servants, newest first.
TEST_F(ArenaTest, StatesAreSavedFightersFirstThenTheirPetsThenServants)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    CHAR_DATA* cub = w.add_mobile(w.wolf_proto, w.square);
    w.ivan->set_pet(wolf);
    w.maria->set_pet(cub);
    // The newest servant heads the undead list.
    CHAR_DATA* skeleton = make_undead_servant(w, w.ivan, 0, "кость", w.square);
    // Made after the skeleton, so it is nearer the head of the undead list. That puts Maria's
    // ghoul before Ivan's skeleton although Ivan is the first fighter.
    CHAR_DATA* ghoul = make_undead_servant(w, w.maria, 1, "гниль", w.square);
    // Belongs to nobody, so it must not be saved: two pets and two servants make the four expected
    // below.
    make_undead_servant(w, nullptr, 0, "ничей", w.square);
    start_duel();
    Challenge* duel = get_challenge_list().front();
    ASSERT_EQ(duel->participants.size(), 2u);
    EXPECT_EQ(duel->participants[0].ch, w.ivan);
    EXPECT_EQ(duel->participants[1].ch, w.maria);
    ASSERT_EQ(duel->servants.size(), 4u);
    EXPECT_EQ(duel->servants[0].ch, wolf);
    EXPECT_EQ(duel->servants[0].master, w.ivan);
    EXPECT_EQ(duel->servants[1].ch, cub);
    EXPECT_EQ(duel->servants[2].ch, ghoul);
    EXPECT_EQ(duel->servants[2].master, w.maria);
    EXPECT_EQ(duel->servants[3].ch, skeleton);
    std::vector<Challenge*>& list = get_challenge_list();
    // The contest holds pointers to the servants, so it is removed before they are.
    while (!list.empty())
        challenge_remove(list.back());
    remove_undead_servants();
}

TEST_F(ArenaTest, APetKilledByTheOpponentComesBackAsACopy)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    w.ivan->set_pet(wolf);
    // Something to carry, so the test can see that the copy gets the pet's belongings too.
    w.give_object(w.torch_proto, wolf);
    start_duel();
    // Puts the wolf beside its master in the copy of the arena, where the opponent could have
    // killed it.
    char_to_room(wolf, w.ivan->in_room);
    arena_pet_died(w.maria, wolf);
    Challenge* duel = get_challenge_list().front();
    // The copy takes the place of the dead wolf in the same entry; the number of entries stays at
    // one.
    ASSERT_EQ(duel->servants.size(), 1u);
    CHAR_DATA* copy = duel->servants[0].ch;
    ASSERT_NE(copy, wolf);
    // The copy is not yet tied to Ivan while it waits in room 4. The end of the duel makes him its
    // master, sets it as his pet and brings it to his room.
    EXPECT_TRUE(duel->servants[0].relink);
    EXPECT_EQ(copy->in_room, pet_room);
    ASSERT_NE(copy->carrying, nullptr);
    EXPECT_EQ(copy->carrying->prototype, w.torch_proto);
    EXPECT_EQ(copy->hit, copy->max_hit);

    raw_kill(w.maria, w.ivan, nullptr);
    EXPECT_EQ(copy->master, w.ivan);
    EXPECT_EQ(w.ivan->pet, copy);
    EXPECT_EQ(copy->in_room, w.square);
}

// Removing a creature from the world also drops its entry from the contest. Without that the
// restore at the end would work with a pointer to a pet that is gone.
TEST_F(ArenaTest, APetThatLeavesTheWorldIsForgotten)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    w.ivan->set_pet(wolf);
    start_duel();
    remove_char_from_world(wolf);
    EXPECT_TRUE(get_challenge_list().front()->servants.empty());
    raw_kill(w.maria, w.ivan, nullptr);
    EXPECT_EQ(w.ivan->pet, nullptr);
}

TEST_F(ArenaTest, APetKilledByItsOwnMasterIsGone)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    w.ivan->set_pet(wolf);
    start_duel();
    // The same call as in the test of the opponent's kill, but the killer is the master: the entry
    // is dropped and no copy is made.
    arena_pet_died(w.ivan, wolf);
    EXPECT_TRUE(get_challenge_list().front()->servants.empty());
}

TEST_F(ArenaTest, ClonesTakeFreshVnumsAndAFailedCopyGoes)
{
    // Called directly, without a contest, so the vnums can be checked one copy at a time.
    AREA_DATA* first = create_area_clone(w.ivan);
    ASSERT_NE(first, nullptr);
    // The template spans 600000 to 600003 and its top is left out, so the copy takes 610000 to
    // 610002.
    EXPECT_EQ(first->min_vnum, 610000);
    EXPECT_EQ(first->max_vnum, 610002) << "the template's top vnum is not copied";
    EXPECT_EQ(get_room_index(610003), nullptr);
    ROOM_INDEX_DATA* copy = get_room_index(610001);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->exit[1], nullptr);
    // The ring's copy leads to the barrier's copy, not to room 600002 of the template; otherwise
    // fighters could walk out into the template.
    EXPECT_EQ(copy->exit[1]->to_room, get_room_index(610002)) << "exits lead within the copy";

    AREA_DATA* second = create_area_clone(w.maria);
    ASSERT_NE(second, nullptr);
    // The first copy ends at 610002 and is still there, so the second takes the next free number.
    EXPECT_EQ(second->min_vnum, 610003);

    // A room in the way makes the copy fail and vanish.
    AREA_DATA* other = w.add_area("Other", "Друг|ое|ого|ому|ое|им|ом", 610007, 610007);
    w.add_room(other, 610007, "Помеха");
    LogCapture log;
    EXPECT_EQ(create_area_clone(w.ivan), nullptr);
    EXPECT_TRUE(has_bug(log.text(), "create_area_clone: cannot create new room")) << log.text();
    // The room made before the failure is taken back as well, and the two finished copies stay.
    EXPECT_EQ(get_room_index(610006), nullptr);
    EXPECT_EQ(clone_count(), 2);
}

// Adds two more players, which gives the four a battle needs: two teams of two.
class BattleTest : public ArenaTest {
public:
    BattleTest()
    {
        petr = w.add_player("Petr", "Пётр||а|у|а|ом|е", SEX_MALE, 11, w.square);
        olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 11, w.square);
        for (CHAR_DATA* ch : {petr, olga})
            out.attach_playing(ch);
    }
    // Clears the notices that joining and starting send to the members, so that the next reply can
    // be compared as a whole.
    void take_all()
    {
        for (CHAR_DATA* ch : {w.ivan, w.maria, petr, olga})
            out.take(ch);
    }
    CHAR_DATA* petr = nullptr;
    CHAR_DATA* olga = nullptr;
};

TEST_F(BattleTest, JoiningAndStarting)
{
    EXPECT_EQ(run(w.ivan, "start"), "Но ты не объявлял битву!\r\n");
    EXPECT_EQ(run(w.ivan, "create"), "Ты объявляешь о начале битвы.\r\n");
    EXPECT_EQ(run(w.ivan, "create"), "Ты уже участвуешь в одной из дуэлей.\r\n");
    EXPECT_EQ(run(w.maria, "join"), "К чьей битве присоединиться?\r\n");
    EXPECT_EQ(run(w.maria, "join petr 1"), "Но Пётр не объявлял битву!\r\n");
    EXPECT_EQ(run(w.maria, "join ivan 3"), "К какой команде ты хочешь присоединиться?");
    EXPECT_FALSE(arena_is_battle_member(w.maria));
    EXPECT_EQ(run(w.maria, "join ivan 1"), "Ты присоединяешься к первой команде.\r\n");
    EXPECT_EQ(out.take(w.ivan), "[ДУЭЛИ]: Мария присоединяется к первой команде.\r\n");
    EXPECT_EQ(run(w.maria, "join ivan 2"), "Но ты уже участвуешь!\r\n");
    // A team holds two. Ivan belongs to the first team as the creator, so Maria has already filled
    // it.
    EXPECT_EQ(run(petr, "join ivan 1"), "Команда уже набрана.\r\n");
    EXPECT_EQ(run(petr, "join ivan 2"), "Ты присоединяешься ко второй команде.\r\n");
    take_all();
    // Three players are not enough, even though one team is complete.
    EXPECT_EQ(run(w.ivan, "start"), "Недостаточно участников.\r\n");

    const std::string list = run(olga, "list");
    EXPECT_NE(list.find("| 1. Иван"), std::string::npos) << "a pending battle is listed";
    EXPECT_NE(list.find("Всего 1."), std::string::npos) << list;

    EXPECT_EQ(run(olga, "join ivan 2"), "Ты присоединяешься ко второй команде.\r\n");
    take_all();
    // The members are checked again at the start, so a player who joined properly can still hold
    // the battle back.
    olga->comm |= COMM_AFK;
    EXPECT_EQ(run(w.ivan, "start"), "Ольга сейчас в AFK режиме, попробуй немного позже.\r\n");
    olga->comm &= ~COMM_AFK;
    EXPECT_EQ(run(w.ivan, "start").rfind("Ты начинаешь битву.\r\n", 0), 0u);
    for (CHAR_DATA* ch : {w.ivan, w.maria, petr, olga})
        EXPECT_TRUE(in_clone(ch)) << ch->name;
    // Team mates have to arrive in the same room of the copy; the two pairs are compared
    // separately.
    EXPECT_EQ(w.ivan->in_room, w.maria->in_room) << "a team starts together";
    EXPECT_EQ(petr->in_room, olga->in_room);
    EXPECT_EQ(run(w.ivan, "start"), "Но битва уже начата!\r\n");
}

// A team is beaten when both its members are down. The deaths come from different killers here, so
// it does not matter who struck.
TEST_F(BattleTest, TheSecondDeathOfATeamEndsTheBattle)
{
    run(w.ivan, "create");
    run(w.maria, "join ivan 1");
    run(petr, "join ivan 2");
    run(olga, "join ivan 2");
    run(w.ivan, "start");
    take_all();

    raw_kill(w.ivan, petr, nullptr);
    EXPECT_EQ(petr->in_room, w.square) << "a fallen member goes home at once";
    EXPECT_NE(out.take(olga).find("[ДУЭЛИ]: Пётр убит.\r\n"), std::string::npos);
    EXPECT_NE(out.take(w.ivan).find("Пётр убит."), std::string::npos);
    // Olga still stands for the second team, so the first death must not close the battle.
    EXPECT_FALSE(get_challenge_list().empty());

    raw_kill(w.maria, olga, nullptr);
    EXPECT_TRUE(get_challenge_list().empty());
    for (CHAR_DATA* ch : {w.ivan, w.maria, petr, olga}) {
        EXPECT_EQ(ch->in_room, w.square) << ch->name;
        EXPECT_EQ(ch->pcdata->stats[STAT_ALL_DUELS], 0) << "a battle records no counters";
    }
    // Murder records are for duels: a finished duel leaves one, a finished battle none.
    EXPECT_TRUE(Murder::instance().records().empty());
}

TEST_F(BattleTest, CreateAndJoinRefusals)
{
    const struct {
        const char* name;
        // A pointer to a member, so a row can name its player without holding the character
        // itself. It is resolved against the fixture when the command is run.
        CHAR_DATA* BattleTest::*who;
        const char* line;
        void (*prepare)(BattleTest&);
        const char* expected;
    } cases[] = {
        {"create in prison", &BattleTest::olga, "create", [](BattleTest& t) { impose_penalty(t.olga, 6); },
         "Сначала отсиди в тюрьме, потом будешь биться.\r\n"},
        {"create in the labyrinth", &BattleTest::olga, "create", [](BattleTest& t) { t.into_labyrinth(t.olga); },
         "Ты сейчас участвуешь в одном из заданий.\r\n"},
        {"join in a duel", &BattleTest::olga, "join ivan 2", [](BattleTest& t) { t.fight_elsewhere(t.olga); },
         "Для начала тебе нужно завершить текущий поединок.\r\n"},
        {"join out of PK range", &BattleTest::olga, "join ivan 2", [](BattleTest& t) { t.olga->level = 100; },
         "Дуэль с игроками вне твоего PK range запрещена.\r\n"},
        {"join fighting", &BattleTest::olga, "join ivan 2", [](BattleTest& t) { t.olga->fighting = t.petr; },
         "Но ты ведь и так дерёшься!\r\n"},
        {"join excited", &BattleTest::olga, "join ivan 2",
         [](BattleTest& t) { t.olga->pcdata->strong_adrenaline_end = current_time + 100; },
         "Не надо действовать сгоряча. Ты слишком взволнована, успокойся.\r\n"},
        {"join by the gatekeeper", &BattleTest::olga, "join ivan 2", [](BattleTest& t) { waiting_area = t.w.city; },
         "Привратник не дремлет, - подожди немного.\r\n"},
        {"join from the labyrinth", &BattleTest::olga, "join ivan 2", [](BattleTest& t) { t.into_labyrinth(t.olga); },
         "Ты сейчас участвуешь в одном из заданий.\r\n"},
    };
    // One battle serves all the rows. It has room for Olga throughout, since none of her attempts
    // may succeed.
    run(w.ivan, "create");
    for (const auto& c : cases) {
        // Called without a check, because every row of this table has its own setup.
        c.prepare(*this);
        EXPECT_EQ(run(this->*c.who, c.line), c.expected) << c.name;
        EXPECT_FALSE(arena_is_battle_member(olga)) << c.name;
        lift_penalties(olga);
        out_of_labyrinth();
        // out_of_labyrinth moves Ivan and Maria only, so Olga is brought back from the glade here.
        if (olga->in_room == w.glade)
            char_to_room(olga, w.square);
        olga->level = 11;
        olga->fighting = nullptr;
        olga->pcdata->strong_adrenaline_end = -1;
        waiting_area = nullptr;
        std::vector<Challenge*>& list = get_challenge_list();
        // Stops at one entry: the first is Ivan's battle, which the next rows need. A duel added
        // by fight_elsewhere lies behind it and is removed.
        while (list.size() > 1)
            challenge_remove(list.back());
    }
}

// The battle has its full four members before the loop, so a refusal can come only from the row's
// obstacle. The reply has to name the member who causes it.
TEST_F(BattleTest, StartRefusalsNameTheMember)
{
    run(w.ivan, "create");
    run(w.maria, "join ivan 1");
    run(petr, "join ivan 2");
    run(olga, "join ivan 2");
    take_all();
    DESCRIPTOR_DATA* const olga_link = olga->desc;
    const struct {
        const char* name;
        void (*prepare)(BattleTest&);
        const char* expected;
    } cases[] = {
        {"out of PK range", [](BattleTest& t) { t.olga->level = 100; },
         "Битва с Ольгой запрещена - вне твоего PK уровня.\r\n"},
        {"in a duel", [](BattleTest& t) { t.fight_elsewhere(t.olga); }, "Подожди пока Ольга завершит текущий поединок.\r\n"},
        {"AFK", [](BattleTest& t) { t.olga->comm |= COMM_AFK; }, "Ольга сейчас в AFK режиме, попробуй немного позже.\r\n"},
        {"no connection", [](BattleTest& t) { t.olga->desc = nullptr; }, "У Ольга потеряна связь, попробуй немного позже.\r\n"},
        {"out of reality",
         [](BattleTest& t) {
             // The flag goes on the market and Olga alone is moved there. On the square it would
             // touch the other members as well, and the reply might name one of them.
             t.w.market->room_flags |= ROOM_NON_EXISTENCE;
             char_to_room(t.olga, t.w.market);
         },
         "Ольга сейчас вне реальности, дождись его воплощения.\r\n"},
        {"busy", [](BattleTest& t) { t.olga->fighting = t.petr; }, "Ольга сейчас немного занят, попробуй позднее.\r\n"},
        {"by the gatekeeper",
         [](BattleTest& t) {
             // The forest holds nobody but Olga, so the reply names her. The next row watches the
             // city instead, where the organizer stands too, and there Ivan is the one named.
             waiting_area = t.w.forest;
             char_to_room(t.olga, t.w.glade);
         },
         "Ольга сейчас находится под пристальным взглядом Привратника.\r\n"},
        {"the organizer himself by the gatekeeper", [](BattleTest& t) { waiting_area = t.w.city; },
         "Иван сейчас находится под пристальным взглядом Привратника.\r\n"},
        {"in the labyrinth", [](BattleTest& t) { t.into_labyrinth(t.olga); }, "Ольга сейчас выполняет задание.\r\n"},
    };
    for (const auto& c : cases) {
        c.prepare(*this);
        EXPECT_EQ(run(w.ivan, "start"), c.expected) << c.name;
        // A refused start must leave the members where they were; Olga stands for them here.
        EXPECT_FALSE(in_clone(olga)) << c.name;
        olga->level = 11;
        olga->comm &= ~COMM_AFK;
        olga->desc = olga_link;
        olga->fighting = nullptr;
        w.market->room_flags &= ~ROOM_NON_EXISTENCE;
        waiting_area = nullptr;
        out_of_labyrinth();
        // Brings her back from the market or the glade, whichever the row used.
        if (olga->in_room != w.square)
            char_to_room(olga, w.square);
        std::vector<Challenge*>& list = get_challenge_list();
        // Drops the extra duel but keeps the battle at the front, so all its members stay joined
        // for the next row.
        while (list.size() > 1)
            challenge_remove(list.back());
    }
}

} // namespace
