// The clan rating: the kill, duel and global-quest rewards, the ranking
// order, the daily decay, the round command and rating.xml.
#include "rating.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "clan_diplomacy.h"
#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "paths.h"
#include "util.h"

#include "std/scoped_value.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace fs = std::filesystem;

namespace {

// Flag given to WiznetListener so that the kill test can collect the notices about points won and
// lost.
constexpr int64_t WIZ_RATING = 0x8000000;

// Ivan of the Hunters and Maria of the Wanderers start equal and at war, so a kill between them
// counts unless a case changes something. The rating is a process-wide singleton that outlives the
// fixture, so the table and its file are cleared both before and after each test.
class RatingTest : public testing::Test {
public:
    void SetUp() override
    {
        remove_file();
        rating.destroy();
        set_text(w.clan->name, "Hunters");
        set_text(w.clan->who_name, "{EHunters{E{PОхотники{P");
        wanderers = add_clan("Wanderers", "{EWanderers{E{PСтранники{P");
        w.ivan->pcdata->clan = w.clan;
        w.maria->pcdata->clan = wanderers;
        // Equal level and maximum hit points keep the strength difference at 0; the exact point
        // counts below depend on that.
        w.maria->level = w.ivan->level;
        w.maria->max_hit = w.ivan->max_hit;
        // The kill cases below show that a killer with 0 or a victim with 1 makes a kill count for
        // nothing.
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            ch->pcdata->pk_group = 2;
        // Each clan keeps its own state towards the other, so every change of relation has to be
        // made on both sides.
        w.clan->diplomacy.set_state(wanderers, DIPLOMACY_WAR, false);
        wanderers->diplomacy.set_state(w.clan, DIPLOMACY_WAR, false);
        out.attach(imm);
    }
    void TearDown() override
    {
        // The round entries and both players point at the clans, so the rating is destroyed and
        // the players are detached before wanderers is deleted; the world with its players lives
        // on until after this method.
        rating.destroy();
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            ch->pcdata->clan = nullptr;
        delete wanderers;
        remove_file();
    }

    // The clan goes into the global clan list, where loading the rating file must find it, or its
    // entry is skipped. The caller deletes the clan.
    CLAN_DATA* add_clan(const char* name, const char* who_name)
    {
        CLAN_DATA* clan = NEW_RECORD CLAN_DATA;
        set_text(clan->name, name);
        set_text(clan->who_name, who_name);
        append_head_tail(clan_first, clan_last, clan);
        return clan;
    }

    static fs::path file() { return fs::path(mud.path[PATH_DATA_DIR]) / mud.path[PATH_RATING_FILE]; }
    static void remove_file()
    {
        // The error_code overload keeps a failed removal from throwing; a file that does not exist
        // is no error.
        std::error_code ignored;
        fs::remove(file(), ignored);
    }
    static std::string read_file()
    {
        // Binary mode keeps the bytes as they are on disk, which the round trip test compares. A
        // missing file reads as an empty string.
        std::ifstream in(file(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A started round with both clans at the points given.
    ROUND_DATA& active_round(int hunters, int wanderers_points)
    {
        // start_round takes over the pending round, makes it the active one and clears the
        // pointer. The points are then written straight into the entries, so neither the ranking
        // order nor the file follows until something sorts or saves. Both clans must be in the
        // started round, since the index from find_clan is used unchecked.
        rating.pending = new ROUND_DATA;
        rating.pending->number = int(rating.rounds.size()) + 1;
        rating.start_round();
        ROUND_DATA& round = *rating.active_round();
        round.clans[size_t(round.find_clan(w.clan))].points = hunters;
        round.clans[size_t(round.find_clan(wanderers))].points = wanderers_points;
        return round;
    }
    int points(CLAN_DATA* clan)
    {
        ROUND_DATA& round = *rating.active_round();
        return round.clans[size_t(round.find_clan(clan))].points;
    }
    // The reference points into the round's vector. Sorting can put another clan in that place and
    // starting a round changes the active one, so fetch it anew instead of keeping it.
    ROUND_CLAN_DATA& entry(CLAN_DATA* clan)
    {
        ROUND_DATA& round = *rating.active_round();
        return round.clans[size_t(round.find_clan(clan))];
    }

    // Handlers take a writable char*, so the argument is copied into a string whose buffer they
    // may change. The result is what the immortal was told; the handler's own return value is
    // dropped.
    std::string round_command(bool (*handler)(CHAR_DATA*, char*), const std::string& argument)
    {
        std::string line = argument;
        handler(imm, line.data());
        return out.take(imm);
    }

    TinyWorld w;
    Rating& rating = Rating::instance();
    CLAN_DATA* wanderers = nullptr;
    // Must stay below w: members are initialised in the order of declaration, and this one calls
    // into the world.
    CHAR_DATA* imm = w.add_player("Odin", "Один||а|у|а|ом|е", SEX_MALE, 110, w.temple);
    OutputCapture out;
};

TEST_F(RatingTest, KillBaseFollowsThePointDifferenceAndTheMultipliers)
{
    // The default factors apply. The base is 100 plus a tenth of the difference, so 200 gives 120;
    // loot doubles it, a fair kill multiplies by 1.3 and superiority divides by 1.3, with the
    // fraction dropped (76.9 becomes 76). All together: 120 * 2 * 1.3 = 312.
    const ROUND_DATA round;
    const struct {
        const char* name;
        int diff;
        bool loot;
        int fairness;
        int expected;
    } cases[] = {
        {"diff 200", 200, false, 0, 120},
        {"diff 201 is capped", 201, false, 0, 120},
        {"diff -200", -200, false, 0, 80},
        {"diff -201 gives nothing", -201, false, 0, 0},
        {"even clans", 0, false, 0, 100},
        {"both loot", 0, true, 0, 200},
        {"a fair kill", 0, false, 1, 130},
        {"a kill with superiority", 0, false, -1, 76},
        {"loot and fair", 200, true, 1, 312},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rating_kill_base(round, c.diff, c.loot, c.fairness), c.expected) << c.name;
}

TEST_F(RatingTest, StrengthDifferenceIsClampedToAHalf)
{
    ROUND_DATA round;
    // Takes hit points out of the sum, leaving the levels to decide. Ten levels give 0.08, so
    // ninety would give 0.72 and are cut to 0.5.
    round.hp_penalty = 0;
    const struct {
        const char* name;
        int killer_level;
        int victim_level;
        double expected;
    } cases[] = {
        {"ten levels up", 20, 10, 0.08},
        {"far above", 100, 10, 0.5},
        {"far below", 10, 100, -0.5},
    };
    for (const auto& c : cases) {
        w.ivan->level = c.killer_level;
        w.maria->level = c.victim_level;
        EXPECT_NEAR(rating_strength_difference(round, w.ivan, w.maria), c.expected, 1e-9) << c.name;
    }
}

TEST_F(RatingTest, AKillMovesPointsAndAPoorVictimClanEndsAtZero)
{
    // The difference is the victim's clan minus the killer's: 40 - 0 adds 4 to the base of 100.
    // The victim's clan can lose only the 40 it has, yet the killer's clan still gets the full
    // 104, so the two amounts need not match.
    active_round(0, 40);
    WiznetListener listener(WIZ_RATING);
    Rating::pk_result(w.ivan, w.maria, 0);
    // diff 40: 104 points, the strength difference 0.
    EXPECT_EQ(points(wanderers), 0);
    EXPECT_EQ(points(w.clan), 104);
    EXPECT_EQ(entry(w.clan).pk_kills, 1);
    EXPECT_EQ(entry(wanderers).pk_losses, 1);
    // The two amounts also cover the Russian plural: 40 takes "очков", 104 takes "очка".
    const std::string notices = listener.take();
    EXPECT_NE(notices.find("Клан Wanderers теряет 40 очков славы! Игрок - Maria"), std::string::npos) << notices;
    EXPECT_NE(notices.find("Клан Hunters получает 104 очка славы! Игрок - Ivan"), std::string::npos) << notices;
    // Nothing here calls save(), so pk_result has to write the file itself.
    EXPECT_NE(read_file().find("<points>104</points>"), std::string::npos) << "the file follows the table";
}

TEST_F(RatingTest, KillsThatChangeNothing)
{
    const struct {
        const char* name;
        // A plain function pointer cannot capture, so each case gets the fixture as an argument
        // and reaches its public members.
        void (*prepare)(RatingTest&);
    } cases[] = {
        {"allied clans",
         [](RatingTest& t) {
             t.w.clan->diplomacy.set_state(t.wanderers, DIPLOMACY_PEACE, false);
             t.wanderers->diplomacy.set_state(t.w.clan, DIPLOMACY_PEACE, false);
         }},
        {"the same clan", [](RatingTest& t) { t.w.maria->pcdata->clan = t.w.clan; }},
        {"a peaceful killer", [](RatingTest& t) { t.w.ivan->pcdata->pk_group = 0; }},
        {"a victim of status 1", [](RatingTest& t) { t.w.maria->pcdata->pk_group = 1; }},
        {"a victim without a clan", [](RatingTest& t) { t.w.maria->pcdata->clan = nullptr; }},
        {"a kill in an arena room", [](RatingTest& t) { t.w.square->room_flags |= ROOM_FREE_KILL; }},
    };
    // One fixture serves all the cases, so each starts from a fresh round at 100 points apiece. A
    // kill that counted would add 100 to the killer's clan.
    for (const auto& c : cases) {
        rating.destroy();
        active_round(100, 100);
        c.prepare(*this);
        Rating::pk_result(w.ivan, w.maria, 0);
        EXPECT_EQ(points(w.clan), 100) << c.name;
        EXPECT_EQ(entry(w.clan).pk_kills, 0) << c.name;
        // Undoes whatever the case changed. The checks above do not stop the test on failure, so
        // this always runs; a new case that touches something else needs its reset here too.
        w.square->room_flags &= ~ROOM_FREE_KILL;
        w.clan->diplomacy.set_state(wanderers, DIPLOMACY_WAR, false);
        wanderers->diplomacy.set_state(w.clan, DIPLOMACY_WAR, false);
        w.maria->pcdata->clan = wanderers;
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            ch->pcdata->pk_group = 2;
    }
}

TEST_F(RatingTest, DuelsPayTenUnlessTheWinnerLeadsByMoreThanSeventy)
{
    // Chosen so that one payment crosses the limit: 170 - 100 is 70 and pays, then 180 - 90 is 90
    // and does not.
    active_round(170, 100);
    Rating::duel_result(w.ivan, w.maria);
    EXPECT_EQ(points(w.clan), 180) << "a lead of exactly 70 still pays";
    EXPECT_EQ(points(wanderers), 90);
    EXPECT_EQ(entry(w.clan).duel_wins, 1);
    EXPECT_EQ(entry(wanderers).duel_losses, 1);
    Rating::duel_result(w.ivan, w.maria);
    EXPECT_EQ(points(w.clan), 180) << "a lead of 90 changes nothing";
    EXPECT_EQ(entry(w.clan).duel_wins, 1);
}

TEST_F(RatingTest, GlobalQuestRewards)
{
    active_round(0, 1000);
    // The null entry does not count as a clan, which leaves the winner's clan alone in the list.
    Rating::gq_result(w.ivan, {w.clan, nullptr});
    EXPECT_EQ(points(w.clan), 0) << "a single clan in the list changes nothing";
    EXPECT_EQ(entry(w.clan).gq_wins, 0);

    Rating::gq_result(w.ivan, {w.clan, wanderers});
    EXPECT_EQ(points(wanderers), 990);
    EXPECT_EQ(points(w.clan), 10) << "the minimum reward beats a loss of 10";

    // The charge is a hundredth with the fraction dropped: 1000 lost 10 before, and now 9 goes for
    // each listing. The winner's clan collects both, 18, but the quest counts as one win for it.
    Rating::gq_result(w.ivan, {w.clan, wanderers, wanderers});
    EXPECT_EQ(points(wanderers), 990 - 9 - 9) << "a clan listed twice is charged twice";
    EXPECT_EQ(entry(wanderers).gq_losses, 3);
    EXPECT_EQ(points(w.clan), 10 + 18);
    EXPECT_EQ(entry(w.clan).gq_wins, 2);
}

TEST_F(RatingTest, MissingClansAreBugLinesInTheirOwnWording)
{
    ROUND_DATA& round = active_round(100, 100);
    // Only the round's entry goes; the clan itself and Maria's membership stay, so the three calls
    // get as far as looking the clan up.
    round.clans.erase(round.clans.begin() + round.find_clan(wanderers));
    LogCapture log;
    Rating::pk_result(w.ivan, w.maria, 0);
    Rating::duel_result(w.ivan, w.maria);
    Rating::gq_result(w.ivan, {w.clan, wanderers, w.clan});
    // One log gathers all three calls, so this checks that each wording appears, not which call
    // wrote it.
    const std::string text = log.text();
    EXPECT_TRUE(has_bug(text, "No clan Wanderers found in active round")) << text;
    EXPECT_TRUE(has_bug(text, "No Wanderers clan found in active round")) << text;
    EXPECT_TRUE(has_bug(text, "Clan Wanderers not found in active round")) << text;
}

TEST_F(RatingTest, EqualPointsAreOrderedByTheWinRatioProduct)
{
    ROUND_CLAN_DATA idle;
    ROUND_CLAN_DATA loser;
    loser.pk_losses = 3;
    loser.duel_losses = 1;
    ROUND_CLAN_DATA winner;
    winner.duel_wins = 1;
    // False in both directions means equal, which a sort needs from its comparison. The loser has
    // no wins in any kind, and a clan without events ranks the same.
    EXPECT_FALSE(round_clan_better(idle, loser)) << "no events counts as only losses";
    EXPECT_FALSE(round_clan_better(loser, idle));
    // The winner has duel wins but no kills, so a ratio of 0 in one kind must not wipe out the
    // whole product.
    EXPECT_TRUE(round_clan_better(winner, idle));
    ROUND_CLAN_DATA rich;
    rich.points = 1;
    EXPECT_TRUE(round_clan_better(rich, winner)) << "points first";

    ROUND_DATA round;
    round.clans = {idle, winner, loser};
    // Marks the idle entry so that it can be recognised after the sort. The order becomes winner,
    // idle, loser: idle moves down one place but stays ahead of its equal.
    round.clans[0].clan = w.clan;
    round.sort();
    EXPECT_EQ(round.clans[0].duel_wins, 1);
    EXPECT_EQ(round.clans[1].clan, w.clan) << "the sort keeps the earlier order of equals";
}

TEST_F(RatingTest, ADayDecaysThePointsAndBanksAPart)
{
    active_round(150, 0);
    // With the old file gone, the text read below can only come from the daily update.
    remove_file();
    rating.on_time(TIME_DAY);
    EXPECT_EQ(points(w.clan), 149);
    // A hundredth of 150 is banked with its fraction, while the points are whole numbers and drop
    // by 1.
    EXPECT_DOUBLE_EQ(entry(w.clan).permanent, 1.5);
    EXPECT_NE(read_file().find("<permanent>1.500000</permanent>"), std::string::npos);
}

TEST_F(RatingTest, RoundCommands)
{
    // The commands below run as one story, each relying on the state left by those before it;
    // reordering them changes the answers.
    EXPECT_EQ(round_command(do_round_start, ""), "Раунд не был создан.\r\n");
    EXPECT_EQ(round_command(do_round_finish, ""), "Нет активного раунда.\r\n");
    EXPECT_EQ(round_command(do_round_history, ""), "Список прошлых раундов:\r\nНет.\r\n");
    EXPECT_EQ(round_command(do_round_create, ""), "Создан раунд с номером 1.\r\n");
    EXPECT_EQ(round_command(do_round_create, ""), "Раунд уже создан.\r\n");

    // Factor names may be shortened, and an ambiguous prefix has a fixed winner: "pk" means
    // pk_factor and "gq" means gq_pk_factor. The row with the unknown name prints the values set
    // by the rows above it, so the order of rows matters.
    const struct {
        const char* argument;
        const char* expected;
    } sets[] = {
        {"pending rot 1", "Выберите created для редактируемого и active для активного раундов.\r\n"},
        {"active rot 1", "Нет раунда.\r\n"},
        {"created name Осень", "Название раунда установлено в Осень.\r\n"},
        {"created rot -1", "Неверный формат.\r\nИспользуйте round set created|active <factor> <value>."},
        {"created rot many", "Неверный формат.\r\nИспользуйте round set created|active <factor> <value>."},
        {"created rot 0.5", "Коэффициент гниения (rot_factor) установлен в 0.500000.\r\n"},
        {"created pk 0.2", "Коэффициент PK (pk_factor) установлен в 0.200000.\r\n"},
        {"created pk_l 3", "Бонус за Loot (pk_loot_bonus) установлен в 3.000000.\r\n"},
        {"created pk_fai 1.5", "Бонус за честное убийство (pk_fair_bonus) установлен в 1.500000.\r\n"},
        {"created gq 0.2", "Коэффициент за gq (gq_pk_factor) установлен в 0.200000.\r\n"},
        {"created gq_r 0.02", "Бонус за gq (gq_rating_factor) установлен в 0.020000.\r\n"},
        {"created d 0.3", "Коэффициент за дуэли (duel_pk_factor) установлен в 0.300000.\r\n"},
        {"created li 0.1", "Коэффициент за ношение лимит (limit_penalty) установлен в 0.100000.\r\n"},
        {"created le 0.01", "Бонус за разницу в уровнях (level_penalty) установлен в 0.010000.\r\n"},
        {"created h 0.7", "Бонус за неполное hp (hp_penalty) установлен в 0.700000.\r\n"},
        {"created rem 0.2", "Коэффициент за разницу в ремортах (remort_penalty) установлен в 0.200000.\r\n"},
        {"created speed 1",
         "Нет такого свойства.\r\n"
         "Коэффициент гниения     (rot_factor)       : 0.500000\r\n"
         "Коэффициент за gq       (gq_pk_factor)     : 0.200000\r\n"
         "Бонус от рейтинга за gq (gq_rating_factor) : 0.020000\r\n"
         "Коэффициент за PK       (pk_factor)        : 0.200000\r\n"
         "Бонус за Loot           (pk_loot_bonus)    : 3.000000\r\n"
         "Бонус за честный бой    (pk_fair_bonus)    : 1.500000\r\n"
         "Коэффициент за дуэли    (duel_pk_factor)   : 0.300000\r\n"},
    };
    for (const auto& c : sets)
        EXPECT_EQ(round_command(do_round_set, c.argument), c.expected) << c.argument;

    EXPECT_EQ(round_command(do_round_start, ""), "");
    EXPECT_EQ(rating.active, 0);
    EXPECT_EQ(rating.pending, nullptr);
    EXPECT_EQ(round_command(do_round_set, "active name Зима"), "Название раунда установлено в Зима.\r\n");
    // Writing points does not reorder the table, so it is sorted by hand to put the Wanderers
    // first, as the winner of the round about to be replaced.
    entry(wanderers).points = 30;
    rating.active_round()->sort();

    // Starting a second round closes the first: its entries are emptied, and the winner, the score
    // and the printed table remain as text.
    round_command(do_round_create, "");
    round_command(do_round_start, "");
    ROUND_DATA* first = rating.rounds[0];
    EXPECT_TRUE(first->clans.empty());
    // The stored winner is the full name with colour codes; the history list below prints just the
    // Russian part of it.
    EXPECT_EQ(first->winner, "{EWanderers{E{PСтранники{P");
    EXPECT_EQ(first->winner_points, 30);
    EXPECT_NE(first->description.find("Всего"), std::string::npos) << "the replaced round keeps its table";

    EXPECT_EQ(round_command(do_round_finish, ""), "Ok.\r\n");
    EXPECT_EQ(rating.active, 1) << "a finished round stays current";
    // With two rounds, 0 and 3 are out of range and fall back to the list, as an empty argument
    // does. Both clans ended round 2 at 0 points, so the tie leaves the Hunters first, and its
    // missing name prints as nothing.
    for (const char* argument : {"0", "3", ""})
        EXPECT_EQ(round_command(do_round_history, argument),
                  "Список прошлых раундов:\r\n"
                  " 1. Зима. Победитель: клан Странники со счётом 30.\r\n"
                  " 2. . Победитель: клан Охотники со счётом 0.\r\n")
            << argument;
    // rfind with position 0 tests only the start of the text; the table after the heading is not
    // compared.
    EXPECT_EQ(round_command(do_round_history, "1").rfind("Раунд номер 1: Зима\r\n\r\n", 0), 0u);
}

TEST_F(RatingTest, TheFileIsReadBackAsItWasWritten)
{
    active_round(0, 0);
    rating.rounds[0]->name = "Осень";
    Rating::duel_result(w.ivan, w.maria);
    entry(w.clan).permanent = 2.25;
    rating.pending = new ROUND_DATA;
    rating.pending->number = 2;
    rating.start_round();
    entry(wanderers).pk_losses = 4;
    entry(wanderers).gq_wins = 2;
    rating.active_round()->sort();
    rating.save();
    const std::string written = read_file();

    // Emptying the table means that what follows can come only from the file; the new pending
    // round is there for load to discard.
    rating.destroy();
    rating.pending = new ROUND_DATA;
    rating.load();
    EXPECT_EQ(rating.pending, nullptr) << "a pending round does not survive";
    ASSERT_EQ(rating.rounds.size(), 2u);
    EXPECT_EQ(rating.active, 1);
    EXPECT_EQ(rating.rounds[0]->name, "Осень");
    rating.save();
    // Comparing whole files catches any saved field that load loses or alters, without naming each
    // one.
    EXPECT_EQ(read_file(), written);

    // A clan the clan list does not know is skipped.
    std::string renamed = written;
    // Searching with the quotes matches the whole name only; 11 is its nine letters plus two
    // quotes. The replacement never matches the search, so starting over from the beginning ends.
    for (size_t at = renamed.find("\"Wanderers\""); at != std::string::npos; at = renamed.find("\"Wanderers\""))
        renamed.replace(at, 11, "\"Strangers\"");
    {
        // The inner block closes the stream, so the text is on disk before load reads it.
        std::ofstream rewrite(file(), std::ios::binary);
        rewrite << renamed;
    }
    // Loads over a filled table: still two rounds, not four, so load replaces what was there.
    rating.load();
    ASSERT_EQ(rating.rounds.size(), 2u);
    ASSERT_EQ(rating.rounds[1]->clans.size(), 1u);
    EXPECT_EQ(rating.rounds[1]->clans[0].clan, w.clan);

    {
        std::ofstream rewrite(file(), std::ios::binary);
        // Well-formed XML under the wrong root: load reports it and leaves an empty table with no
        // active round, not the rounds loaded before.
        rewrite << "<?xml version=\"1.0\"?>\n<ratings/>\n";
    }
    LogCapture log;
    rating.load();
    EXPECT_TRUE(rating.rounds.empty());
    EXPECT_EQ(rating.active, -1);
    EXPECT_NE(log.text().find("Bad root name"), std::string::npos) << log.text();
}

} // namespace
