// Tournaments in-process: the price, the settings and their ranges, who
// may create and join, acceptance, the timer's phases, the end of a fight
// with its payout and statistics, and the queries the fight code asks.
#include "war.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "comm.h"
#include "fight_death.h"
#include "handlers.h"
#include "mem.h"
#include "mudstate.h"
#include "newolc_sidetables.h"
#include "std/scoped_value.h"
#include "murder.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/player_saving.h"
#include "support/tiny_world.h"

namespace {

// The constructor body runs after the members below are built, so Ivan, Maria and Petr already
// exist when it starts. The tournament globals are reset because tests use literal numbers such as
// "join 1", which would miss if numbering went on from an earlier test. Ivan's 100 quest points
// are enough for create, which asks for 50.
class WarTest : public ::testing::Test {
protected:
    WarTest()
    {
        wars_init();
        cap.attach_playing(w.ivan);
        cap.attach_playing(w.maria);
        w.ivan->pcdata->quest_points = 100;
        w.ivan->position = POS_STANDING;
        w.maria->position = POS_STANDING;
    }
    ~WarTest() override
    {
        // This body runs before the members are destroyed, so the global murder and tournament
        // records are cleared while the characters still exist.
        Murder::instance().clear();
        wars_init();
    }

    // Empties the character's buffer first, so the text returned belongs to this command alone.
    // The line is copied because do_tournament takes a writable buffer. What the command shows to
    // other players stays in their buffers until a test takes it.
    std::string run(CHAR_DATA* ch, const std::string& line)
    {
        cap.take(ch);
        std::string copy = line;
        do_tournament(ch, copy.data());
        return cap.take(ch);
    }
    // Ivan's template, announced, with Maria and Petr in it.
    WAR_DATA* running(int win_condition)
    {
        // Covers the price that start takes, whatever an earlier part of the same test has spent.
        w.ivan->pcdata->quest_points = 1000;
        run(w.ivan, "create");
        WAR_DATA* war = war_organized_by(w.ivan);
        // A fatal gtest assertion returns without a value, so it cannot be used in a function that
        // gives back a pointer; the exception fails the test instead.
        if (!war)
            throw std::runtime_error("no tournament made");
        war->win_condition = win_condition;
        run(w.ivan, "start");
        run(w.maria, "join " + std::to_string(war->number));
        run(petr, "join " + std::to_string(war->number));
        // Set by hand once both have joined, so no test has to run the timer through the sign-up
        // phase. To let in one more player afterwards, a test must put the phase back to 1.
        war->phase = 2;
        return war;
    }

    // This and the next member stand before the world and therefore outlive it: members are built
    // in this order and destroyed in reverse, so both settings hold during the world's setup and
    // teardown.
    SavingScope saving_{false};
    ScopedValue<uint64_t> side_tables_{side_table_state, 0};
    TinyWorld w;
    OutputCapture cap;
    // The initialiser uses w and cap, so petr must stay declared after both.
    CHAR_DATA* petr = [this] {
        CHAR_DATA* p = w.add_player("Petr", "Пет|р|ра|ру|ра|ром|ре", SEX_MALE, 20, w.square);
        cap.attach_playing(p);
        p->position = POS_STANDING;
        return p;
    }();
};

TEST_F(WarTest, PriceFollowsTheSettings)
{
    ASSERT_NE(run(w.ivan, "create").find("Шаблон турнира создан, его номер 1."), std::string::npos);
    WAR_DATA* war = war_list;
    EXPECT_EQ(war->cost_qp, 70);
    struct Step {
        const char* line;
        int price;
        const char* said;
    };
    // The rows build on one another, so their order matters. From 70 the price goes +5, -5, +5,
    // +15, +50, -25, -5 and +20 to reach 130, and it must then stay there through refused values
    // and through settings that cost nothing. The range rows try the first value outside each
    // limit, such as 9 and 201 for a duration of 10 to 200.
    const Step steps[] = {
        {"settings duration 30", 75, "Длительность турнира теперь 30 тиков."},
        {"settings potions", 70, "potions и pills работают."},
        {"settings teleport", 75, "Можно использовать заклинание teleport."},
        {"settings clan", 90, "Турнир окончится, когда в живых останутся игроки одного клана."},
        {"settings looting", 140, "Турнир теперь стоит на 50 qp дороже, общая стоимость 140."},
        {"settings restoring", 115, "Турнир теперь стоит на 25 qp дешевле, общая стоимость 115."},
        {"settings sex", 110, "Турнир окончится, когда в живых останутся игроки одного пола."},
        {"settings accept", 130, "Требуется одобрение (accept) инициатором турнира участия каждого игрока."},
        {"settings minlevel 0", 130, "Значение минуровень должно быть от 1 до 101."},
        {"settings minlevel 102", 130, "Значение минуровень должно быть от 1 до 101."},
        {"settings duration 9", 130, "Значение длительность должно быть от 10 до 200."},
        {"settings duration 201", 130, "Значение длительность должно быть от 10 до 200."},
        {"settings costgold 25001", 130, "Стоимость должна быть должно быть от 0 до 25000 gold."},
        {"settings costgold 25000", 130, "Участие в этом турнире для всех будет стоить "},
        {"settings zzz", 130, "zzz: нет такой опции."},
        {"settings area world", 130, "Турнир будет в Мире."},
        {"settings area nowhere", 130, "nowhere: нет такой арии."},
    };
    for (const Step& s : steps) {
        const std::string said = run(w.ivan, s.line);
        EXPECT_NE(said.find(s.said), std::string::npos) << s.line << ": " << said;
        EXPECT_EQ(war->cost_qp, s.price) << s.line;
    }
    // The refused 25001 left no trace and the limit itself was taken. The entry fee in gold does
    // not enter the price in quest points.
    EXPECT_EQ(war->cost_gold, 25000);
    EXPECT_EQ(war_cost(war), war->cost_qp);
}

TEST_F(WarTest, CreateIsRefusedInItsOrder)
{
    w.ivan->pcdata->quest_points = 49;
    EXPECT_EQ(run(w.ivan, "create"), "Тебе необходимо иметь не менее 50 квестовых очков.\r\n");
    // Ivan still has only 49 points, so two reasons to refuse hold at once; the answer shows that
    // the ban is looked at before the points.
    mud_state |= 0x200;
    EXPECT_EQ(run(w.ivan, "create"), "Туpниpы сейчас запpещены.\r\n");
    mud_state &= ~int64_t(0x200);
    w.ivan->pcdata->quest_points = 100;
    run(w.ivan, "create");
    EXPECT_EQ(run(w.ivan, "create"), "Hо ты уже организовал один турнир!\r\n");
    w.maria->pcdata->quest_points = 100;
    petr->pcdata->quest_points = 100;
    run(w.maria, "create");
    run(petr, "create");
    CHAR_DATA* fourth = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 20, w.square);
    cap.attach_playing(fourth);
    fourth->pcdata->quest_points = 100;
    // Ivan, Maria and Petr each hold a tournament by now. Oleg has points enough, so the number of
    // tournaments is what stops him.
    EXPECT_EQ(run(fourth, "create"), "Слишком много турниров, подожди немного.\r\n");
    EXPECT_EQ(run(fourth, "frobnicate").rfind("Hет такой команды.\r\nДопустимые команды: ", 0), 0u);
}

TEST_F(WarTest, NumbersWrapAndZeroIsNoChoice)
{
    war_next_number = 255;
    run(w.ivan, "create");
    EXPECT_EQ(war_list->number, 255);
    run(w.ivan, "cancel");
    run(w.ivan, "create");
    // The number after 255 is 0. Such a tournament can be started, yet "join 0" is answered as if
    // no number had been given. The cancel above is needed because one organiser may hold only one
    // tournament.
    EXPECT_EQ(war_list->number, 0);
    run(w.ivan, "start");
    EXPECT_EQ(run(w.maria, "join 0"), "Hужно указать порядковый номер турнира в списке.\r\n");
}

TEST_F(WarTest, JoiningPaysAndAcceptanceDecides)
{
    run(w.ivan, "create");
    WAR_DATA* war = war_list;
    run(w.ivan, "settings costgold 100");
    run(w.ivan, "settings accept");
    w.ivan->pcdata->quest_points = 1000;
    run(w.ivan, "start");
    EXPECT_EQ(w.ivan->pcdata->quest_points, 1000 - war->cost_qp);

    w.maria->gold = 50;
    EXPECT_NE(run(w.maria, "join 1").find("Участие в этом турнире стоит 100 gold, у тебя только 50."),
              std::string::npos);
    w.maria->gold = 150;
    // With acceptance required, the fee is taken on applying, 150 - 100 = 50, but the player is
    // not counted until the organiser agrees.
    EXPECT_EQ(run(w.maria, "join 1"), "Ты подаёшь заявку на участие в турнире.\r\n");
    EXPECT_EQ(w.maria->gold, 50);
    EXPECT_EQ(war->count, 0);
    petr->gold = 100;
    run(petr, "join 1");

    run(w.ivan, "reject Maria");
    // Rejection gives the fee back and unties the player from the tournament, so at the end the
    // bank holds only Petr's 100.
    EXPECT_EQ(w.maria->gold, 150);
    EXPECT_EQ(w.maria->pcdata->war, nullptr);
    run(w.ivan, "accept Petr");
    EXPECT_EQ(war->count, 1);
    EXPECT_EQ(run(w.ivan, "accept Petr"), "Твоё согласие не требуется.\r\n");
    EXPECT_EQ(war->bank, 100);
}

TEST_F(WarTest, JoinRulesRefuseInTheirOrder)
{
    run(w.ivan, "create");
    WAR_DATA* war = war_list;
    run(w.ivan, "start");
    struct Case {
        int64_t rules;
        int min_level;
        const char* said;
    };
    const Case cases[] = {
        {0, 13, "Этот турнир для игроков 13-101 уровней!"},
        {0x200, 1, "Этот турнир только для перерождённых (MLT) игроков."},
        {0x800, 1, "Этот турнир только для клановых игроков."},
        {0x2000, 1, "Этот турнир только для мужчин."},
    };
    for (const Case& c : cases) {
        // The whole rules word is overwritten, so a row never inherits the rule before it. A
        // refusal must leave Maria outside, or her next try would get a different answer.
        war->rules = c.rules;
        war->min_level = c.min_level;
        EXPECT_NE(run(w.maria, "join 1").find(c.said), std::string::npos) << c.said;
    }
    war->rules = 0x4000;
    war->min_level = 1;
    EXPECT_NE(run(w.maria, "join 1").find("[TOUR]: Теперь "), std::string::npos);
}

TEST_F(WarTest, TimerRunsThePhases)
{
    run(w.ivan, "create");
    // A template that is never announced also runs out: one update takes the last tick and removes
    // it.
    war_list->time_left = 1;
    war_update();
    EXPECT_EQ(war_list, nullptr);

    w.ivan->pcdata->quest_points = 100;
    run(w.ivan, "create");
    run(w.ivan, "start");
    run(w.maria, "join " + std::to_string(war_list->number));
    war_list->time_left = 1;
    war_update();
    EXPECT_EQ(war_list, nullptr);
    EXPECT_EQ(w.maria->pcdata->war, nullptr);

    WAR_DATA* war = running(0);
    // The tick is taken off before the message is made, so 4 is announced as 3.
    war->time_left = 4;
    cap.take(w.maria);
    war_update();
    EXPECT_NE(cap.take(w.maria).find("До окончания войны осталось 3 тиков!"), std::string::npos);
    war->bank = 500;
    // Time running out in the fight ends the tournament without a winner: Maria's gold stays as it
    // was although the bank holds 500.
    war->time_left = 1;
    const int gold = w.maria->gold;
    war_update();
    EXPECT_EQ(war_list, nullptr);
    EXPECT_EQ(w.maria->gold, gold);

    LogCapture log;
    war = running(0);
    war->phase = 7;
    war->time_left = 1;
    war_update();
    EXPECT_TRUE(has_bug(log.text(), "war_update: unknown phase 7!")) << log.text();
}

TEST_F(WarTest, OpponentsFollowTheWinCondition)
{
    WAR_DATA* war = running(0);
    EXPECT_TRUE(war_opponents(w.maria, petr));
    war->win_condition = 5;
    EXPECT_TRUE(war_opponents(w.maria, petr)); // female against male
    petr->sex = SEX_FEMALE;
    EXPECT_FALSE(war_opponents(w.maria, petr));
    war->win_condition = 2;
    // Under condition 2 two players without a clan are not opponents, but a clan member and a
    // clanless player are.
    EXPECT_FALSE(war_opponents(w.maria, petr));
    petr->pcdata->clan = w.clan;
    EXPECT_TRUE(war_opponents(w.maria, petr));
    petr->pcdata->clan = nullptr;
    war->win_condition = 9;
    LogCapture log;
    EXPECT_FALSE(war_opponents(w.maria, petr));
    EXPECT_TRUE(has_bug(log.text(), "Unknown war type!"));
    EXPECT_FALSE(war_opponents(w.maria, w.maria));
}

TEST_F(WarTest, LastClanStandingSharesTheBank)
{
    CHAR_DATA* oleg = w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 20, w.square);
    cap.attach_playing(oleg);
    oleg->position = POS_STANDING;
    WAR_DATA* war = running(2);
    // Phase 1 is restored for a moment because Oleg joins after running has already moved on to
    // phase 2.
    war->phase = 1;
    run(oleg, "join " + std::to_string(war->number));
    war->phase = 2;
    w.maria->pcdata->clan = w.clan;
    petr->pcdata->clan = w.clan;
    war->bank = 900;
    const int maria_gold = w.maria->gold;
    const int petr_gold = petr->gold;
    ASSERT_EQ(war->count, 3);

    // The killer comes first and the dead second. With Oleg out, those left share one clan, so the
    // fight ends and the bank of 900 is split into 450 for each of the two.
    war_death(w.maria, oleg);
    EXPECT_EQ(war_list, nullptr);
    EXPECT_EQ(w.maria->gold, maria_gold + 450);
    EXPECT_EQ(petr->gold, petr_gold + 450);
    EXPECT_EQ(w.maria->pcdata->stats[9], 1);
    EXPECT_EQ(petr->pcdata->stats[9], 1);
    EXPECT_EQ(oleg->pcdata->stats[9], 0);
    EXPECT_EQ(w.maria->pcdata->war, nullptr);
    w.maria->pcdata->clan = nullptr;
    petr->pcdata->clan = nullptr;
}

TEST_F(WarTest, AKillEndsAGenocideAndPaysTheKiller)
{
    // raw_kill goes through a whole death rather than calling war_death directly, so the world
    // needs limbo, its rooms and the body part prototypes first.
    AREA_DATA* limbo = w.add_limbo();
    w.add_body_part_protos(limbo);
    for (int vnum = 5; vnum <= 20; ++vnum)
        w.add_room(limbo, vnum, "У врат смерти");
    WAR_DATA* war = running(0);
    war->bank = 1000;
    const int gold = petr->gold;
    raw_kill(petr, w.maria, nullptr);
    EXPECT_EQ(war_list, nullptr);
    // Petr is the only one left of two, so he takes the whole bank.
    EXPECT_EQ(petr->gold, gold + 1000);
    EXPECT_EQ(petr->pcdata->stats[8], 1);
    EXPECT_EQ(petr->pcdata->war, nullptr);
    EXPECT_EQ(w.maria->pcdata->war, nullptr);
}

TEST_F(WarTest, TalkShowsTheTextAsTyped)
{
    running(0);
    // The percent signs and $n must arrive as plain characters: the text may be used neither as a
    // printf format nor as a template for names.
    run(w.maria, "talk 50% и %s $n");
    EXPECT_NE(cap.take(petr).find("]: 50% и %s $n"), std::string::npos);
}

} // namespace
