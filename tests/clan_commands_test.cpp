// Clan commands over a clan of five members, two of them in the game: the
// rank gates, the member list, expelling and raising, rank names,
// petitions, clan socials, the clan bank, applying and leaving, and the
// immortals' guild command.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "clan_commands.h"
#include "clans.h"
#include "comm.h"
#include "handlers.h"
#include "lookup.h"
#include "mem.h"
#include "newolc_sidetables.h"

#include "std/scoped_value.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

constexpr int64_t NOW = 1'760'000'000;

bool clan_cmd_holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

struct Absent {
    const char* name;
    const char* rus;
    int level;
    int rank;
};

class ClanCommands : public testing::Test {
protected:
    void SetUp() override
    {
        set_text(w.clan->who_name, "{EGuardians{E{PСтражи{P");
        out.attach(w.ivan);
        out.attach(w.maria);
        clan_add_member(w.ivan, w.clan);
        clan_add_member(w.maria, w.clan);
        set_rank(w.ivan, CLAN_RANK_OFFICER);
        set_rank(w.maria, 5);
        for (const Absent& a : absent)
            add_record(a.name, a.rus, a.level, a.rank);
    }
    void TearDown() override
    {
        for (CHAR_DATA* ch : {w.ivan, w.maria}) {
            clan_remove_member(ch);
            ch->pcdata->clan = nullptr;
        }
        while (CLANPLR_DATA* m = w.clan->members) {
            w.clan->members = m->next;
            delete m;
        }
        w.clan->member_count = 0;
    }

    void set_rank(CHAR_DATA* ch, int rank)
    {
        ch->pcdata->clan_status = rank;
        clan_member_by_name(ch->name, w.clan)->rank = rank;
    }
    CLANPLR_DATA* add_record(const char* name, const char* rus, int level, int rank)
    {
        CLANPLR_DATA* m = NEW_RECORD CLANPLR_DATA;
        m->name = name;
        m->short_descr = rus;
        m->level = level;
        m->rank = rank;
        m->last_seen = NOW - 86400;
        m->next = w.clan->members;
        w.clan->members = m;
        w.clan->member_count++;
        return m;
    }

    std::string run(bool (*command)(CHAR_DATA*, char*), CHAR_DATA* ch, const std::string& argument)
    {
        std::string line = argument;
        command(ch, line.data());
        return out.take(ch);
    }
    std::string clanwork(CHAR_DATA* ch, const std::string& argument) { return run(do_clanwork, ch, argument); }

    // Where each name first appears in the text; npos when it does not.
    static std::vector<size_t> positions(const std::string& text, const std::vector<std::string>& names)
    {
        std::vector<size_t> at;
        for (const std::string& name : names)
            at.push_back(text.find(name));
        return at;
    }

    const Absent absent[3] = {{"Anna", "Анна", 30, 2}, {"Boris", "Борис", 12, 9}, {"Zoya", "Зоя", 12, 0}};
    ScopedValue<int64_t> clock_{current_time, NOW};
    ScopedValue<uint64_t> side_tables_{side_table_state, SIDE_CLAN_MEMBERS_LOADING};
    TinyWorld w;
    OutputCapture out;
};

// ---------------------------------------------------------------------------
// Rank gates

struct GateCase {
    const char* name;
    int rank;
    bool immortal;
    const char* offered; // the Russian row names the usage lists, in order
};

void PrintTo(const GateCase& c, std::ostream* os)
{
    *os << c.name;
}

const GateCase gate_cases[] = {
    {"Junior", 0, false, "дипломатия социал"},
    {"Deputy", 5, false, "список прошения дипломатия социал"},
    {"Officer", 8, false, "список исключить звание прошения дипломатия социал"},
    {"Leader", 10, false, "список исключить описание звание таблица прошения дипломатия социал"},
    {"ImmortalActsAtFive", 10, true, "список прошения дипломатия социал"},
};

class ClanworkGates : public ClanCommands, public testing::WithParamInterface<GateCase> {};

TEST_P(ClanworkGates, OfferTheRowsOfTheRank)
{
    const GateCase& c = GetParam();
    set_rank(w.ivan, c.rank);
    if (c.immortal)
        w.ivan->level = 110;
    const std::string usage = clanwork(w.ivan, c.immortal ? "Guardians" : "");
    w.ivan->level = 10;
    std::string listed;
    for (const char* word : {"список", "исключить", "описание", "звание", "таблица", "прошения", "дипломатия",
                             "социал"})
        if (clan_cmd_holds(usage, std::string(word) + "  "))
            listed += listed.empty() ? word : std::string(" ") + word;
    EXPECT_EQ(listed, c.offered) << usage;
    EXPECT_EQ(w.ivan->pcdata->clan_status, c.rank);
}

INSTANTIATE_TEST_SUITE_P(ClanCommands, ClanworkGates, testing::ValuesIn(gate_cases),
                         [](const testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The member list

TEST_F(ClanCommands, ListSortsByEveryKeyInTurnAndFiltersBothNames)
{
    // Levels: Ivan 10, Maria 12, Boris 12, Zoya 12, Anna 30.
    std::string list = clanwork(w.ivan, "list bylevel byname");
    const std::vector<size_t> at = positions(list, {"Иван", "Борис", "Мария", "Зоя", "Анна"});
    for (size_t i = 0; i + 1 < at.size(); ++i) {
        ASSERT_NE(at[i], std::string::npos) << list;
        EXPECT_LT(at[i], at[i + 1]) << i << "\n" << list;
    }
    EXPECT_TRUE(clan_cmd_holds(list, "Всего 5 игроков.\r\n")) << list;
    EXPECT_TRUE(clan_cmd_holds(list, "присутствует")) << list;

    list = clanwork(w.ivan, "список порангу a");
    EXPECT_TRUE(clan_cmd_holds(list, "Анна")) << list;
    EXPECT_FALSE(clan_cmd_holds(list, "Борис")) << list;
    EXPECT_TRUE(clan_cmd_holds(list, "Всего 1 игрок.\r\n")) << list;

    // The filter reads the Russian name too.
    list = clanwork(w.ivan, "list бор");
    EXPECT_TRUE(clan_cmd_holds(list, "Борис")) << list;
    EXPECT_TRUE(clan_cmd_holds(list, "Всего 1 игрок.\r\n")) << list;

    EXPECT_EQ(clanwork(w.ivan, "list Xavier"), "В твоём клане нет ни одного игрока с таким именем.\r\n");
}

TEST_F(ClanCommands, AClanOfTwoHundredAndFiftyIsListedWhole)
{
    for (int i = 0; i < 245; ++i) {
        const std::string name = "Member" + std::string(1, char('a' + i / 26)) + char('a' + i % 26);
        add_record(name.c_str(), "", 20, 1);
    }
    clanwork(w.ivan, "list byname");
    // The pager holds what is still to be shown.
    ASSERT_TRUE(w.ivan->desc->pager_text);
    const std::string list = w.ivan->desc->pager_text;
    EXPECT_TRUE(clan_cmd_holds(list, "Всего 250 игроков.\r\n")) << list.substr(list.size() > 200 ? list.size() - 200 : 0);
    EXPECT_TRUE(clan_cmd_holds(list, "Memberjk")) << "the last one of the 245";
}

// ---------------------------------------------------------------------------
// Expelling and raising

TEST_F(ClanCommands, NamesOutsideTheAlphabetAreRefusedBeforeAnyFile)
{
    for (const char* name : {"../Boris", "Bo$ris", "B"}) {
        EXPECT_EQ(clanwork(w.ivan, std::string("remove ") + name), std::string(name) + " не состоит в твоём клане!\r\n");
        EXPECT_EQ(clanwork(w.ivan, std::string("raise ") + name + " 2"),
                  std::string(name) + " не состоит в твоём клане!\r\n");
    }
    EXPECT_EQ(clanwork(w.ivan, "remove Stranger"), "Stranger не состоит в твоём клане!\r\n");
}

struct RaiseCase {
    const char* name;
    int caller_rank;
    int target_rank;
    const char* new_rank;
    bool done;
};

void PrintTo(const RaiseCase& c, std::ostream* os)
{
    *os << c.name;
}

const RaiseCase raise_cases[] = {
    {"ToOwnRank", 8, 5, "9", true},
    {"DownALowerOne", 8, 5, "1", true},
    {"AboveOwnRank", 8, 5, "10", false},
    {"AnEqual", 8, 8, "2", false},
    {"AHigherOne", 8, 9, "2", false},
    {"LeaderMakesALeader", 10, 5, "11", true},
};

class ClanworkRaise : public ClanCommands, public testing::WithParamInterface<RaiseCase> {};

TEST_P(ClanworkRaise, ByRank)
{
    const RaiseCase& c = GetParam();
    set_rank(w.ivan, c.caller_rank);
    set_rank(w.maria, c.target_rank);
    const std::string said = clanwork(w.ivan, std::string("raise Maria ") + c.new_rank);
    const int expected = c.done ? atoi(c.new_rank) - 1 : c.target_rank;
    EXPECT_EQ(w.maria->pcdata->clan_status, expected) << said;
    EXPECT_EQ(clan_member_by_name("Maria", w.clan)->rank, expected);
    if (c.done) {
        EXPECT_TRUE(clan_cmd_holds(said, "теперь")) << said;
        EXPECT_TRUE(clan_cmd_holds(out.take(w.maria), "Ты теперь "));
    } else {
        EXPECT_EQ(said, "У тебя ничего не вышло.\r\n");
    }
    EXPECT_EQ(clan_cmd_holds(w.clan->leaders.c_str(), "Maria"), c.done && expected == CLAN_RANK_LEADER);
    EXPECT_EQ(w.ivan->wait, 0) << "only an expulsion makes the caller wait";
}

INSTANTIATE_TEST_SUITE_P(ClanCommands, ClanworkRaise, testing::ValuesIn(raise_cases),
                         [](const testing::TestParamInfo<RaiseCase>& info) { return std::string(info.param.name); });

TEST_F(ClanCommands, RaiseNeedsAKnownRankAndBothWords)
{
    EXPECT_TRUE(clan_cmd_holds(clanwork(w.ivan, "raise Maria"), "Синтаксис: "));
    const std::string said = clanwork(w.ivan, "raise Maria 12");
    EXPECT_TRUE(clan_cmd_holds(said, "12: нет такой должности в твоём клане.\r\nСписок должностей:")) << said;
}

TEST_F(ClanCommands, RemoveExpelsOnlyALowerRankAndMakesTheCallerWait)
{
    set_rank(w.maria, 8);
    EXPECT_EQ(clanwork(w.ivan, "remove Maria"), "Hу и нахальство!\r\n");
    EXPECT_EQ(w.ivan->wait, CLAN_REMOVE_WAIT);
    EXPECT_EQ(w.maria->pcdata->clan, w.clan);

    w.ivan->wait = 0;
    set_rank(w.maria, 7);
    const std::string said = clanwork(w.ivan, "исключить Maria");
    EXPECT_TRUE(clan_cmd_holds(said, "Ты исключаешь")) << said;
    EXPECT_EQ(w.ivan->wait, CLAN_REMOVE_WAIT);
    EXPECT_EQ(w.maria->pcdata->clan, nullptr);
    EXPECT_EQ(clan_member_by_name("Maria", w.clan), nullptr);
    EXPECT_TRUE(clan_cmd_holds(out.take(w.maria), "Тебя исключили из клана "));
}

// ---------------------------------------------------------------------------
// Rank names

struct StatusCase {
    const char* name;
    const char* argument;
    const char* said;
};

void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << c.name;
}

const StatusCase status_cases[] = {
    {"Zero", "0 Новичок", "Hомер звания должен быть от 1 до 11!\r\n"},
    {"Twelve", "12 Новичок", "Hомер звания должен быть от 1 до 11!\r\n"},
    {"NotANumber", "first Новичок", "Hомер звания должен быть от 1 до 11!\r\n"},
    {"NoName", "3", "Hужно указать строку - название должности.\r\n"},
    {"MaleOnly", "11 Глава",
     "Название должности установлено в:\r\nГлава {w(для мужчин).\r\nГлава {w(для женщин).\r\nГлава {w(для "
     "неопределившихся).\r\n"},
    {"AllThree", "1 Новичок Новенькая Новое",
     "Название должности установлено в:\r\nНовичок {w(для мужчин).\r\nНовенькая {w(для женщин).\r\nНовое {w(для "
     "неопределившихся).\r\n"},
};

class ClanworkStatus : public ClanCommands, public testing::WithParamInterface<StatusCase> {};

TEST_P(ClanworkStatus, Answers)
{
    set_rank(w.ivan, CLAN_RANK_LEADER);
    const std::string said = clanwork(w.ivan, std::string("status ") + GetParam().argument);
    // Colour codes are taken out for a reader without colour.
    std::string expected = GetParam().said;
    for (size_t at; (at = expected.find("{w")) != std::string::npos;)
        expected.erase(at, 2);
    EXPECT_EQ(said, expected);
}

INSTANTIATE_TEST_SUITE_P(ClanCommands, ClanworkStatus, testing::ValuesIn(status_cases),
                         [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Petitions

TEST_F(ClanCommands, AcceptingAPetitionRefusesUntilThePlayerMayJoin)
{
    CHAR_DATA* newcomer = w.add_player("Pavel", "Павел||а|у|а|ом|е", SEX_MALE, 10, w.square);
    out.attach(newcomer);
    EXPECT_EQ(clanwork(w.ivan, "petition accept Pavel"), "Pavel не подавал(а) заявки на вступление в Ваш клан.\r\n");
    EXPECT_EQ(clanwork(w.ivan, "petition accept Nobody"), "Nobody сейчас не в игре.\r\n");

    w.clan->petition = "Pavel";
    newcomer->pcdata->strong_adrenaline_end = NOW + 60;
    EXPECT_EQ(clanwork(w.ivan, "petition accept Pavel"), "Попробуй немного позднее. Он слишком взволнован.\r\n");
    newcomer->pcdata->strong_adrenaline_end = 0;

    newcomer->pcdata->last_status_change = -1;
    const std::string said = clanwork(w.ivan, "прошения принять Pavel");
    EXPECT_TRUE(clan_cmd_holds(said, "Ты принимаешь")) << said;
    EXPECT_EQ(newcomer->pcdata->clan, w.clan);
    EXPECT_EQ(newcomer->pcdata->clan_status, 0);
    EXPECT_EQ(newcomer->pcdata->last_status_change, NOW) << "a clanless newcomer's PK-status time";
    EXPECT_STREQ(w.clan->petition.c_str(), "");
    EXPECT_TRUE(clan_cmd_holds(out.take(newcomer), "Ты принят в клан "));
    clan_remove_member(newcomer);
}

TEST_F(ClanCommands, ListingAndRejectingPetitions)
{
    EXPECT_EQ(clanwork(w.maria, "petition list"), "На данный момент нет подавших прошение на вступление в Ваш клан.\r\n");
    w.clan->petition = "Pavel Olga";
    EXPECT_EQ(clanwork(w.maria, "petition list"), "В Ваш клан на данный момент хотят вступить:\r\nPavel Olga\r\n ");
    EXPECT_EQ(clanwork(w.maria, "petition reject Olga"), "Ты отклоняешь заявку Olga на вступление в свой клан.\r\n");
    EXPECT_STREQ(w.clan->petition.c_str(), "Pavel");
    EXPECT_EQ(clanwork(w.maria, "petition reject Olga"), "Olga не подавал(а) заявки на вступление в Ваш клан.\r\n");
}

struct PetitionCase {
    const char* name;
    int rank;     // -1: no clan
    int level;
    const char* argument;
    const char* petitions; // the clan's list before
    const char* said;
};

void PrintTo(const PetitionCase& c, std::ostream* os)
{
    *os << c.name;
}

const PetitionCase petition_cases[] = {
    {"QuitWithoutClan", -1, 10, "quit", "", "Ты и так уже не в клане.\r\n"},
    {"OfficerCannotQuit", 8, 10, "quit", "", "deputy клана не может так просто выйти из него.\r\n"},
    {"LeaderCannotApply", 10, 10, "Guardians", "", "leader клана не может подавать прошение на вступление в клан.\r\n"},
    {"TooYoung", -1, 4, "Guardians", "", "Твой уровень слишком мал для вступления в клан.\r\n"},
    {"UnknownClan", -1, 10, "Bears", "", "'Bears': нет такого клана.\r\n"},
    {"OwnClan", 2, 10, "Guardians", "", "Ты и так уже в этом клане.\r\n"},
    {"AlreadyListed", -1, 10, "Guardians", "Ivan", "Ты уже есть в списке подавших прошение на вступление в данный клан!\r\n"},
    {"Applies", -1, 10, "Guardians", "", "Ты подаёшь прошение клану на членство в нём.\r\n"},
    {"RemoveNoClan", -1, 10, "remove", "", "Не указан клан.\r\n"},
    {"RemoveUnknown", -1, 10, "remove Bears", "", "Bears: нет такого клана.\r\n"},
    {"RemoveUnlisted", -1, 10, "remove Guardians", "",
     "Тебя нет в списке подавших прошение на вступление в данный клан!\r\n"},
    {"Removes", -1, 10, "отменить Guardians", "Ivan", "Ты отклоняешь заявку на вступление в клан.\r\n"},
    {"Lists", -1, 10, "", "Ivan", "Список кланов, в которые тобой были поданы заявки:\r\n Guardians  \r\n"},
    {"ListsNone", -1, 10, "", "", "На текущий момент у тебя нет заявок на вступление в какой-либо клан!\r\n"},
};

class Petition : public ClanCommands, public testing::WithParamInterface<PetitionCase> {};

TEST_P(Petition, Answers)
{
    const PetitionCase& c = GetParam();
    if (c.rank < 0)
        clan_remove_member(w.ivan);
    else
        set_rank(w.ivan, c.rank);
    w.ivan->level = c.level;
    w.clan->petition = c.petitions;
    EXPECT_EQ(run(do_petition, w.ivan, c.argument), c.said);
}

INSTANTIATE_TEST_SUITE_P(ClanCommands, Petition, testing::ValuesIn(petition_cases),
                         [](const testing::TestParamInfo<PetitionCase>& info) { return std::string(info.param.name); });

TEST_F(ClanCommands, APetitionListStopsShortOfItsLimit)
{
    clan_remove_member(w.ivan);
    std::string full;
    while (full.size() + 4 + 1 <= CLAN_PETITION_LIMIT)
        full += full.empty() ? "Abcd" : " Abcd";
    w.clan->petition = full.c_str();
    EXPECT_EQ(run(do_petition, w.ivan, "Guardians"), "Слишком много игроков стремятся попасть в этот клан.\r\n");
    EXPECT_EQ(w.clan->petition.length(), full.size());
}

// ---------------------------------------------------------------------------
// Clan socials

struct ConvertCase {
    const char* name;
    const char* text;
    const char* converted;
};

void PrintTo(const ConvertCase& c, std::ostream* os)
{
    *os << c.name;
}

const ConvertCase convert_cases[] = {
    {"Ending", "[c1] поклонил[a]ся.", "$c1 поклонил$aся."},
    {"Pronoun", "[e] улыбается", "$e улыбается"},
    {"Alternative", "[g]он|она", "$gон|она"},
    {"ActorCases", "[c3] [c6]", "$c3 $c6"},
    {"OtherGroupsVanish", "a[x]b[c7]c[cc]d[]e", "abcde"},
    {"UnclosedStays", "a[c1", "a[c1"},
    {"DollarCannotCode", "$n 100$", "Sn 100S"},
};

class SocialConvert : public testing::TestWithParam<ConvertCase> {};

TEST_P(SocialConvert, Converts)
{
    char out[256];
    EXPECT_STREQ(clan_social_text_convert(out, GetParam().text), GetParam().converted);
}

INSTANTIATE_TEST_SUITE_P(ClanCommands, SocialConvert, testing::ValuesIn(convert_cases),
                         [](const testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });

TEST_F(ClanCommands, SocialsCostTheBankAndStopAtFive)
{
    set_rank(w.ivan, CLAN_RANK_LEADER);
    w.clan->bank_qp = 49;
    EXPECT_EQ(clanwork(w.ivan, "social add поклон|bow [c1] кланяется."),
              "На счету клана недостаточно квестовых очков\r\n");
    w.clan->bank_qp = 1000;
    EXPECT_EQ(clanwork(w.ivan, "social add поклон|bow [c1] кланяется."),
              "Социал добавлен\r\nСо счёта клана снято 50 квестовых очков\r\n");
    EXPECT_EQ(w.clan->bank_qp, 950);
    EXPECT_EQ(clanwork(w.ivan, "social add b|смех хохочет."), "Такой клановый социал уже есть\r\n")
        << "one alternative reaches the first social";
    EXPECT_TRUE(clan_cmd_holds(clanwork(w.ivan, "social поклон"), "# Иван кланяется.")) << "$c1 became the actor";

    for (const char* name : {"two", "three", "four", "five"})
        clanwork(w.ivan, std::string("social add ") + name + " текст");
    EXPECT_EQ(clanwork(w.ivan, "social add six текст"), "Достигнуто максимальное число клановых социалов\r\n");
    EXPECT_EQ(w.clan->bank_qp, 750);

    out.take(w.maria);
    EXPECT_EQ(clanwork(w.maria, "social remove two"),
              "Эта возможность доступна только в клановом звании не ниже leader.\r\n");
    EXPECT_EQ(clanwork(w.ivan, "social remove two"), "Готово.\r\n");
    EXPECT_EQ(clanwork(w.ivan, "social two"), "Клановый социал two не найден\r\n");
    const std::string list = clanwork(w.maria, "social");
    EXPECT_TRUE(clan_cmd_holds(list, "Список клановых социалов:\r\n")) << list;
    EXPECT_FALSE(clan_cmd_holds(list, "Синтаксис")) << "only a leader sees the usage";
    // The text is acted to the one who asks.
    EXPECT_TRUE(clan_cmd_holds(list, "кланком социал поклон|bow\r\nМария кланяется.")) << list;
}

// ---------------------------------------------------------------------------
// The clan bank

struct BankCase {
    const char* name;
    int rank;   // -1: no clan
    int level;  // trust follows the level
    const char* argument;
    const char* said_starts;
    int64_t bank_qp_after;
    int64_t bank_gold_after;
};

void PrintTo(const BankCase& c, std::ostream* os)
{
    *os << c.name;
}

// The bank holds 100 qp and 1000 gold; the player 60 qp and 150 gold.
const BankCase bank_cases[] = {
    {"NoClan", -1, 10, "show", "Банк доступен только клановым игрокам.", 100, 1000},
    {"JuniorMayNotLook", 0, 10, "show", "Ты пока не можешь смотреть состояние счёта клана.", 100, 1000},
    {"MemberLooks", 1, 10, "show", "В данный момент на счету клана Guardians 100 quest points и 1000 gold.", 100, 1000},
    {"FortyNineQp", 0, 10, "add 49 qp", "В клановый банк может быть добавлено не меньше 50 квестовых очков.", 100, 1000},
    {"FiftyQp", 0, 10, "add 50 qp", "Ты добавляешь 50 quest points в клановый банк, у тебя остаётся 10.", 150, 1000},
    {"MoreQpThanOwned", 0, 10, "add 61 qp", "У тебя есть всего 60 quest points!", 100, 1000},
    {"NinetyNineGold", 0, 10, "add 99 gold", "В клановый банк может быть добавлено не меньше 100 золотых монет.", 100,
     1000},
    {"HundredGold", 0, 10, "add 100 gold", "Ты добавляешь ", 100, 1100},
    {"MoreGoldThanCarried", 0, 10, "add 151 gold", "У тебя есть всего ", 100, 1000},
    {"BeyondSixtyFourBits", 0, 10, "add 99999999999999999999 qp", "Примеры использования команды clanbank:", 100, 1000},
    {"NotANumber", 0, 10, "add fifty qp", "Примеры использования команды clanbank:", 100, 1000},
    {"ImmortalCannotAdd", 0, 102, "add 50 qp", "Бессмертные не могут добавлять чего-либо на счёт кланового банка.",
     100, 1000},
    {"MortalCannotTake", 0, 10, "get Guardians 10 gold", "Только Бессмертные могут снимать с кланового счёта.", 100,
     1000},
    {"LowImmortalCannotTake", -1, 105, "get Guardians 10 gold", "У тебя слишком малый уровень для данной операции.",
     100, 1000},
    {"TakeGold", -1, 106, "get Guardians 10 gold", "Вы сняли ", 100, 990},
    {"TakeBelowFive", -1, 106, "get Guardians 4 qp", "Со счёта клана можно снимать не менее 5 квестовых очков.", 100,
     1000},
    {"TakeAboveTheBank", -1, 106, "get Guardians 101 qp", "На счету клана Guardians нет столько квестовых очков.", 100,
     1000},
    {"TakeQp", -1, 110, "get Guardians 100 quest", "Со счёта клана Guardians снято 100 quest points.", 0, 1000},
    {"TakeUnknownUnit", -1, 110, "get Guardians 10 silver", "Примеры использования команды clanbank:", 100, 1000},
    {"TakeUnknownClan", -1, 110, "get Bears 10 gold", "Нет такого клана.", 100, 1000},
    {"ImmortalListsEveryClan", -1, 102, "show", "В данный момент на счету кланов:\r\nGuardians                  1000 "
                                               "золота     100 qp", 100, 1000},
};

class ClanBank : public ClanCommands, public testing::WithParamInterface<BankCase> {};

TEST_P(ClanBank, Answers)
{
    const BankCase& c = GetParam();
    if (c.rank < 0)
        clan_remove_member(w.ivan);
    else
        set_rank(w.ivan, c.rank);
    ScopedValue<int> level(w.ivan->level, c.level);
    ScopedValue<int> trust(w.ivan->trust, c.level);
    w.clan->bank_qp = 100;
    w.clan->bank_gold = 1000;
    w.ivan->pcdata->quest_points = 60;
    w.ivan->gold = 150;
    const std::string said = run(do_clanbank, w.ivan, c.argument);
    EXPECT_EQ(said.rfind(c.said_starts, 0), 0u) << said;
    EXPECT_EQ(w.clan->bank_qp, c.bank_qp_after);
    EXPECT_EQ(w.clan->bank_gold, c.bank_gold_after);
    EXPECT_EQ(w.ivan->pcdata->quest_points, 60 - int(c.bank_qp_after > 100 ? c.bank_qp_after - 100 : 0));
    EXPECT_EQ(w.ivan->gold, 150 - int(c.bank_gold_after > 1000 ? c.bank_gold_after - 1000 : 0))
        << "the immortal is given nothing";
}

INSTANTIATE_TEST_SUITE_P(ClanCommands, ClanBank, testing::ValuesIn(bank_cases),
                         [](const testing::TestParamInfo<BankCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// guild

TEST_F(ClanCommands, GuildPutsAPlayerIntoAClanAtARank)
{
    CHAR_DATA* newcomer = w.add_player("Pavel", "Павел||а|у|а|ом|е", SEX_MALE, 4, w.square);
    out.attach(newcomer);
    ScopedValue<int> level(w.maria->level, 110);
    EXPECT_TRUE(clan_cmd_holds(run(do_guild, w.maria, "Pavel"), "Синтаксис: guild"));
    EXPECT_EQ(run(do_guild, w.maria, "Pavel Guardians"), "Он слишком мал.\r\n");
    newcomer->level = 20;
    EXPECT_EQ(run(do_guild, w.maria, "Pavel Bears"), "Bears: нет такого клана.\r\n");
    EXPECT_TRUE(clan_cmd_holds(run(do_guild, w.maria, "Pavel Guardians 12"), "12: нет такой должности в твоём клане.\r\n"));
    EXPECT_EQ(newcomer->pcdata->clan, nullptr);

    w.clan->petition = "Pavel";
    EXPECT_TRUE(clan_cmd_holds(run(do_guild, w.maria, "Pavel Guardians 11"), "Pavel теперь leader клана"));
    EXPECT_EQ(newcomer->pcdata->clan, w.clan);
    EXPECT_EQ(newcomer->pcdata->clan_status, CLAN_RANK_LEADER);
    EXPECT_EQ(clan_member_by_name("Pavel", w.clan)->rank, CLAN_RANK_LEADER);
    EXPECT_TRUE(clan_cmd_holds(w.clan->leaders.c_str(), "Pavel"));
    EXPECT_STREQ(w.clan->petition.c_str(), "");

    EXPECT_TRUE(clan_cmd_holds(run(do_guild, w.maria, "Pavel none"), "Ты исключаешь"));
    EXPECT_EQ(newcomer->pcdata->clan, nullptr);
    EXPECT_TRUE(clan_cmd_holds(out.take(newcomer), "Тебя исключили из клана!\r\n"));
}

TEST_F(ClanCommands, WhoNameIsCentredInTwelveColumns)
{
    // The smaller half of the blanks goes before.
    EXPECT_STREQ(clan_who_name(false, w.clan), " Guardians  ");
    EXPECT_STREQ(clan_who_name(true, w.clan), "   Стражи   ");
    EXPECT_STREQ(clan_who_name(true, nullptr), "            ");
}

} // namespace
