// The lists of people: the who filter's words, which players a filter lets
// through, the noble rank, the sort keys, the count's day maximum, where's
// rules of who may be known where, and whois's circles of power.
#include "who.h"

#include "handlers.h"
#include "fight_rules.h"
#include "mem.h"
#include "script_value.h"
#include "skills.h"
#include "tables.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

bool who_holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// On the square: Ivan (male mage, level 10) and Maria (female, level 12),
// the immortals Zeus (male) and Hera (female); each has a connection.
class WhoTest : public ::testing::Test {
public:
    // The day maximum outlives a single test, so it is remembered here and put back by the
    // destructor; otherwise one test's count would change the wording another one expects.
    WhoTest() : saved_maximum_(who_day_maximum())
    {
        ivan = w.ivan;
        maria = w.maria;
        // The Russian name is a stem followed by its case endings, split by bars: "Гер" and "а"
        // give "Гера".
        zeus = w.add_player("Zeus", "Зевс||а|у|а|ом|е", SEX_MALE, 110, w.square);
        hera = w.add_player("Hera", "Гер|а|ы|е|у|ой|е", SEX_FEMALE, 110, w.square);
        // The two classes differ so that "mage" picks Ivan and "not mage" picks Maria.
        ivan->pcdata->char_class = CLASS_MAGE;
        maria->pcdata->char_class = CLASS_WARRIOR;
        for (CHAR_DATA* ch : {ivan, maria, zeus, hera})
            cap.attach(ch);
    }
    ~WhoTest() override { who_set_day_maximum(saved_maximum_); }

    // Runs the parser and the matcher together without the sorting, so the result keeps the fixed
    // order Ivan, Maria, Zeus, Hera. A refused argument gives an empty list, just like a filter
    // that nobody passes.
    std::vector<CHAR_DATA*> listed(CHAR_DATA* viewer, const char* argument)
    {
        WhoFilter filter;
        std::vector<CHAR_DATA*> found;
        if (!who_parse_filter(viewer, argument, filter))
            return found;
        for (CHAR_DATA* ch : {ivan, maria, zeus, hera})
            if (who_filter_matches(viewer, ch, filter))
                found.push_back(ch);
        return found;
    }

    // A handler takes a writable char*, so the argument is copied into a local string first. Only
    // what the caller himself was told is returned.
    std::string run(bool (*handler)(CHAR_DATA*, char*), CHAR_DATA* ch, const char* argument)
    {
        std::string line = argument;
        handler(ch, line.data());
        return cap.take(ch);
    }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* maria = nullptr;
    CHAR_DATA* zeus = nullptr;
    CHAR_DATA* hera = nullptr;

private:
    int saved_maximum_;
};

struct ParseCase {
    const char* name;
    const char* argument;
    bool accepted;
    const char* told; // the refusal, or a header line
};

// Lets a failed check name its case, both here and in the messages built with "<< c".
std::ostream& operator<<(std::ostream& out, const ParseCase& c)
{
    return out << c.name;
}

TEST_F(WhoTest, TheFilterWordsAndTheirRefusals)
{
    // The short words stand at the edge of what is taken: "byrac", "byre" and "uns" are still
    // keywords, while the next test shows "bycl" falling through to a name.
    const ParseCase cases[] = {
        {"not_last", "not", false, "\"not\" не может быть последним аргументом."},
        {"not_twice", "not not female", false, "Два раза подряд \"not\"."},
        {"not_before_sort", "not byname", false, "\"not\" перед аргументом \"byname\" ставить нельзя."},
        {"two_names", "ivan petr", false, "Одно имя: ivan уже задано. Попытка задать второе: petr."},
        {"dash_name_then_name", "-iv petr", false, "Одно имя: iv уже задано. Попытка задать второе: petr."},
        {"helpers_refused", "helpers", false, "Ты не можешь видеть помощников новичков."},
        {"newbies_refused", "newbies", false, "Ты не можешь видеть новичков."},
        {"testers_refused", "testers", false, "Ты не можешь видеть тестеров."},
        {"pk_refused", "pk", false, "Ты не участвуешь в поединках между игроками."},
        {"wanted_refused", "wanted", false, "Ты не участвуешь в поединках между игроками."},
        {"female", "female", true, "В списке только персонажи женского пола."},
        {"female_short", "fem", true, "В списке только персонажи женского пола."},
        {"not_female", "not female", true, "Из списка исключены персонажи женского пола."},
        {"byname_reverse", "byname reverse", true, "Сортировка по именам.\r\nСортировка по убыванию."},
        {"byrace_min", "byrac", true, "Сортировка по расам."},
        {"byclan_min", "byclan", true, "Сортировка по кланам."},
        {"byclass", "byclass", true, "Сортировка по классам."},
        {"byremort_min", "byre", true, "Сортировка по числу ремортов."},
        {"unsorted", "uns", true, "Сортировка отменена (в порядке входа в игру)."},
        {"superclass_word", "sup", true, "В списке только игроки, имеющие суперкласс."},
        {"immortals_russian", "бес", true, "В списке только Бессмертные."},
        {"clan_whole", "clan", true, "В списке только клановые игроки."},
        {"mlt", "mlt", true, "В списке только игроки, прошедшие реморт."},
        {"class_name", "mag", true, "В списке только игроки класса маг."},
        {"superclass_name", "knight", true, "В списке только игроки суперкласса рыцарь."},
        {"clan_name", "guardians", true, "В списке только игроки клана Guardians."},
        {"dash_name", "-ma", true, "В списке только игроки с именами, начинающимися с ma."},
    };
    ivan->pcdata->incarnations = 2; // no newcomer, who would see the helpers
    for (const ParseCase& c : cases) {
        // A fresh filter for each case keeps the header text of one argument out of the next one's
        // check.
        WhoFilter filter;
        EXPECT_EQ(who_parse_filter(ivan, c.argument, filter), c.accepted) << c;
        // A refusal is sent to the player, while the header lines of an accepted argument are
        // gathered in the filter. Joined, they let one column of the table serve both.
        const std::string said = cap.take(ivan) + filter.header_text;
        std::string plain;
        for (size_t i = 0; i < said.size(); ++i) {
            // A colour code is a brace and the character after it, and both are dropped: "{Rabc"
            // becomes "abc". A brace at the very end has nothing after it and is kept as text.
            if (said[i] == '{' && i + 1 < said.size()) {
                ++i;
                continue;
            }
            plain += said[i];
        }
        EXPECT_TRUE(who_holds(plain, c.told)) << c << "\n" << plain;
    }
}

TEST_F(WhoTest, BelowTheMinimumLengthAWordIsAName)
{
    // One filter is used for all four arguments on purpose. "fe" is taken as a name although
    // "bycl" was one before it, and a second name would be refused, so each parse has to start
    // from a clean filter.
    WhoFilter filter;
    ASSERT_TRUE(who_parse_filter(ivan, "bycl", filter));
    // "bycl" could begin both "byclan" and "byclass"; it sorts by neither, and the order stays by
    // level.
    EXPECT_EQ(filter.sort, WHO_SORT_LEVEL);
    EXPECT_TRUE(filter.active[WHO_NAME]);
    EXPECT_EQ(filter.name, "bycl");
    ASSERT_TRUE(who_parse_filter(ivan, "byclan", filter));
    EXPECT_EQ(filter.sort, WHO_SORT_CLAN);
    ASSERT_TRUE(who_parse_filter(ivan, "fe", filter));
    EXPECT_FALSE(filter.active[WHO_FEMALE]);
    ASSERT_TRUE(who_parse_filter(ivan, "byname reverse", filter));
    EXPECT_EQ(filter.sort, WHO_SORT_NAME);
    EXPECT_TRUE(filter.reverse);
}

TEST_F(WhoTest, PrivilegedViewersMayAskForHelpersNewbiesTestersAndPk)
{
    // "pk" is missing from these words because it depends on taking part in duels and not on rank:
    // the last check shows Zeus refused.
    for (const char* word : {"helpers", "newbies", "testers", "wanted"}) {
        WhoFilter filter;
        EXPECT_TRUE(who_parse_filter(zeus, word, filter)) << word;
    }
    // With no PK status Ivan was refused both words in the table above; status 2 opens them.
    ivan->pcdata->pk_status = 2;
    WhoFilter filter;
    EXPECT_TRUE(who_parse_filter(ivan, "pk", filter));
    EXPECT_TRUE(who_parse_filter(ivan, "wanted", filter));
    EXPECT_FALSE(who_parse_filter(zeus, "pk", filter)) << "immortals take no part in duels";
}

struct MatchCase {
    const char* name;
    const char* argument;
    // The Latin names of those let through, in the order in which listed() goes over the players,
    // since the two vectors are compared as they are.
    std::vector<const char*> names;
    bool by_ivan = false; // else Zeus looks
};

std::ostream& operator<<(std::ostream& out, const MatchCase& c)
{
    return out << c.name;
}

TEST_F(WhoTest, WhoIsLetThroughTheFilter)
{
    ivan->pcdata->clan = w.clan;
    // Immortals pass or fail by sex and by name like anyone else, but a class word leaves them out
    // even when negated: "not mage" gives Maria alone, without Zeus and Hera.
    const MatchCase cases[] = {
        {"everybody", "", {"Ivan", "Maria", "Zeus", "Hera"}},
        {"female_mortals_and_immortals", "female", {"Maria", "Hera"}},
        {"not_female", "not female", {"Ivan", "Zeus"}},
        {"class_lists_no_immortals", "mage", {"Ivan"}},
        {"not_class_still_no_immortals", "not mage", {"Maria"}},
        {"immortals_only", "immortals", {"Zeus", "Hera"}},
        {"no_immortals", "not immortals", {"Ivan", "Maria"}},
        {"any_clan", "clan", {"Ivan"}},
        {"named_clan", "guardians", {"Ivan"}},
        {"name_prefix", "ma", {"Maria"}},
        {"russian_name_prefix", "зев", {"Zeus"}},
        {"not_name", "not -ma", {"Ivan", "Zeus", "Hera"}},
        {"group_range_keeps_immortals_out", "group", {"Ivan", "Maria"}, true},
        {"remorted", "mlt", {}},
        {"wanted_damned", "wanted", {"Maria"}, true},
    };
    // Must come before the loop: without a PK status Ivan's "wanted" would be refused, and
    // listed() would return nobody.
    ivan->pcdata->pk_status = 2;
    for (const MatchCase& c : cases) {
        std::vector<std::string> got;
        for (CHAR_DATA* ch : listed(c.by_ivan ? ivan : zeus, c.argument))
            got.push_back(ch->name);
        std::vector<std::string> expected(c.names.begin(), c.names.end());
        EXPECT_EQ(got, expected) << c;
    }
    ivan->pcdata->clan = nullptr;
}

TEST_F(WhoTest, WizardInvisibilityHidesFromTheLowerOnly)
{
    // The level lies between the two viewers: Ivan at 10 is below 105 and loses sight of her, Zeus
    // at 110 is above it and does not.
    hera->pcdata->invis_level = 105;
    std::vector<CHAR_DATA*> seen = listed(ivan, "");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), hera), 0);
    seen = listed(zeus, "");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), hera), 1);
    hera->pcdata->invis_level = 0;
}

struct RankCase {
    const char* name;
    int level;
    // Counts the first class too: 3 means char_class and two entries in more_classes.
    int classes;
    bool superclass;
    int status;
    int clan_status;
    int expected;
};

std::ostream& operator<<(std::ostream& out, const RankCase& c)
{
    return out << c.name;
}

// Fewer than three classes or no superclass gives 0 whatever the level. Then duels, the fourth
// class and level 101 part the ways: four classes at level 50 give 2 to a peaceful player and 5 to
// a fighter, and at 101 both get 6. A clan leader still at 49 with four classes gets 4, and a hero
// of status 3 gets 7 or 8 by his clan standing, 7 or 8, even with three classes only.
TEST_F(WhoTest, TheNobleRankDecisionTree)
{
    const RankCase cases[] = {
        {"two_classes", 50, 2, true, 0, 0, 0},
        {"no_superclass", 50, 3, false, 0, 0, 0},
        {"three_peaceful", 50, 3, true, 0, 0, 1},
        {"four_peaceful", 50, 4, true, 0, 0, 2},
        {"three_pk", 50, 3, true, 2, 0, 3},
        {"four_pk", 50, 4, true, 1, 0, 5},
        {"leader_49", 49, 4, true, 1, 10, 4},
        {"leader_49_three_classes", 49, 3, true, 1, 10, 3},
        {"hero_three_peaceful", 101, 3, true, 0, 0, 1},
        {"hero_four_peaceful", 101, 4, true, 0, 0, 6},
        {"hero_red_pk_low_rank", 101, 4, true, 3, 7, 7},
        {"hero_red_pk_high_rank", 101, 3, true, 3, 8, 8},
        {"hero_pk_three", 101, 3, true, 2, 0, 3},
        {"hero_pk_four", 101, 4, true, 2, 0, 6},
    };
    for (const RankCase& c : cases) {
        ivan->level = c.level;
        // All cases share one Ivan, so the list is emptied and rebuilt each time. The loop starts
        // at 1 because char_class is already the first class; the added class is the same each
        // time, so it is the number that counts here.
        ivan->pcdata->more_classes.clear();
        for (int i = 1; i < c.classes; ++i)
            ivan->pcdata->more_classes.push_back(CLASS_CLERIC);
        // One superclass flag stands for having any. It is cleared as well as set, or the flag of
        // one case would remain for the next.
        ivan->act = c.superclass ? (ivan->act | ACT_WIZARD) : (ivan->act & ~ACT_WIZARD);
        ivan->pcdata->pk_status = c.status;
        ivan->pcdata->clan_status = c.clan_status;
        EXPECT_EQ(who_rank(ivan), c.expected) << c;
    }
    // An immortal has the top rank without any preparation of classes or flags, and a mobile,
    // which is no player, gets 0.
    EXPECT_EQ(who_rank(zeus), 9);
    CHAR_DATA* mob = w.add_mobile(w.wolf_proto, w.square);
    EXPECT_EQ(who_rank(mob), 0);
}

TEST_F(WhoTest, TextKeysSkipLeadingBlanksAndTiesGoByRank)
{
    set_text(ivan->name, "  Bob");
    set_text(maria->name, "Al");
    // A positive result puts the first argument after the second. Had the blanks counted, a space,
    // lower than any letter, would have put Ivan before "Al".
    EXPECT_GT(who_compare(ivan, maria, WHO_SORT_NAME, true), 0) << "\"  Bob\" sorts as \"Bob\"";
    // Equal levels: the higher rank comes later.
    ivan->level = maria->level = 50;
    // Three classes and a superclass flag give Maria a rank above 0, while Ivan with his single
    // class stays at 0.
    maria->pcdata->more_classes.push_back(CLASS_CLERIC);
    maria->pcdata->more_classes.push_back(CLASS_THIEF);
    maria->act |= ACT_KNIGHT;
    EXPECT_LT(who_compare(ivan, maria, WHO_SORT_LEVEL, true), 0);
    // The same pair is asked the other way round, for a sort needs a comparison whose sign turns
    // with its arguments.
    EXPECT_GT(who_compare(maria, ivan, WHO_SORT_LEVEL, true), 0);
    // Names sort by byte value of cp1251, not by the signed char.
    set_text(maria->name, "Яна");
    // "Я" is 0xDF in cp1251, which is negative as a signed char and would then come before "B"
    // (0x42).
    EXPECT_LT(who_compare(ivan, maria, WHO_SORT_NAME, true), 0);
}

TEST_F(WhoTest, TheDayMaximumIsKeptAndTheEqualCountIsTheMaximum)
{
    // From 0 the first count raises the maximum to 2. The second finds 2 against 2, and an equal
    // count must still be called the maximum. Zeus and Hera are connected but are not counted.
    who_set_day_maximum(0);
    EXPECT_TRUE(who_holds(run(do_count, ivan, ""), "Всего 2 игрока, это максимум на сегодня."));
    EXPECT_TRUE(who_holds(run(do_count, ivan, ""), "Всего 2 игрока, это максимум на сегодня."));
    // A maximum above the present count is left alone and only reported.
    who_set_day_maximum(7);
    EXPECT_TRUE(who_holds(run(do_count, ivan, ""), "Всего 2 игрока, максимум на сегодня было 7."));
    // "who" keeps the same maximum as "count": starting from 1 it finds two players and must store
    // 2, which is read back at the end.
    who_set_day_maximum(1);
    const std::string list = run(do_who, ivan, "");
    EXPECT_TRUE(who_holds(list, "Всего 2 игрока.")) << list;
    EXPECT_TRUE(who_holds(list, "Максимум игроков на сегодня был 2.")) << list;
    EXPECT_EQ(who_day_maximum(), 2);
}

TEST_F(WhoTest, TheListGroupsMortalsAndImmortals)
{
    // Only Zeus hides. Hera stays visible, so Ivan's list still has the heading of the immortals,
    // though not Zeus under it.
    zeus->pcdata->invis_level = 105;
    zeus->pcdata->incog_level = 105;
    const std::string seen_by_ivan = run(do_who, ivan, "");
    EXPECT_FALSE(who_holds(seen_by_ivan, "Зевс")) << seen_by_ivan;
    EXPECT_TRUE(who_holds(seen_by_ivan, "Бессмертные, находящиеся в мире:")) << seen_by_ivan;
    EXPECT_TRUE(who_holds(seen_by_ivan, "(Проклятая)")) << seen_by_ivan;
    const std::string seen_by_zeus = run(do_who, zeus, "");
    EXPECT_TRUE(who_holds(seen_by_zeus, "Зевс (Incog) (Wizi)")) << seen_by_zeus;
    // Both positions are taken in one text, so the smaller one is the name printed earlier.
    EXPECT_LT(seen_by_zeus.find("Иван"), seen_by_zeus.find("Бессмертные")) << "mortals come first";
}

// A knight of the rank with everything of the guild learned but the one
// skill; true: a centaur that cannot learn its kind's innate skills.
class WhoisCircles : public WhoTest {
public:
    int knight_row = -1;
    // Stays at -1 when no row of the guild is innate to centaurs; the test that needs it checks
    // this before using it as an index.
    int innate_row = -1;

    // Gives Ivan 75 in each named skill of the knights' guild, the centaurs' innate one included;
    // a test that wants it missing sets it back to 0. The players are already there, as they are
    // made in the constructor.
    void SetUp() override
    {
        for (int sn = 0; sn < MAX_SKILL; ++sn) {
            const SKILL_ENTRY& row = skill_table[sn];
            if (!row.name || !(row.flags & SKILL_SUPERCLASS) || !(row.high_flags & SKILL_KNIGHT))
                continue;
            if (row.flags & SKILL_CENTAUR)
                innate_row = sn;
            ivan->pcdata->learned[sn] = 75;
        }
    }
};

TEST_F(WhoisCircles, EachGuildIsPricedToThreeHundred)
{
    for (int i = 0; i < SUPERCLASS_COUNT; ++i) {
        int sum = 0;
        for (int sn = 0; sn < MAX_SKILL; ++sn) {
            const SKILL_ENTRY& row = skill_table[sn];
            // The flags of a skill are kept in two fields, while a guild's marker is tested
            // against one 64-bit value. The upper field is moved up by 32 bits to make that value.
            const uint64_t flags = (row.high_flags << 32) | row.flags;
            // Only named superclass skills that can be had by level 101 are added up, each by its
            // first rating, so a new skill in a guild must be paid for by cheapening others.
            if (row.name && (row.flags & SKILL_SUPERCLASS) && row.levels[0] <= 101 &&
                (flags & uint64_t(superclass_table[i].marker)))
                sum += row.ratings[0];
        }
        // The sum matters because a circle is worth 50: 300 / 50 = 6 is the last title, and with a
        // sum of 299 the division would give 5 and nobody could reach it.
        EXPECT_EQ(sum, 300) << superclass_table[i].name;
    }
}

TEST_F(WhoisCircles, ACentaurKnightWithoutItsInnateSkillReachesTheLastCircle)
{
    ASSERT_GE(innate_row, 0) << "the knights' guild has an innate skill of centaurs";
    // The skill is unlearned first, and the sum is asked twice. Without the centaur's mark the
    // missing skill keeps it below 300; with the mark its price is granted although nothing was
    // learned.
    ivan->pcdata->learned[innate_row] = 0;
    ivan->act |= ACT_KNIGHT;
    EXPECT_LT(whois_circle_sums(ivan)[0], 300) << "not a centaur: the skill is missing";
    ivan->act |= ACT_RIDING;
    EXPECT_EQ(whois_circle_sums(ivan)[0], 300);
    // Circles are numbered from 0 in the code and from 1 on the card: 300 / 50 = 6 is shown as the
    // 7th.
    EXPECT_STREQ(superclass_circle_title(0, whois_circle_sums(ivan)[0] / 50, SEX_MALE), "Грандмастер Клинка");
    const std::string card = run(do_whois, ivan, "ivan");
    EXPECT_TRUE(who_holds(card, "Сейчас: Грандмастер Клинка в Гильдии Рыцарей (7-й круг Cилы)")) << card;
    ivan->act &= ~(ACT_KNIGHT | ACT_RIDING);
}

TEST_F(WhoisCircles, TheCardShowsTheClassAndTheCirclesToTheRightViewers)
{
    // Ivan has the skills here but no ACT_KNIGHT, so the card says what he has reached ("Достиг
    // звания") and not what he is now ("Сейчас"), as it did in the test before.
    const std::string to_himself = run(do_whois, ivan, "ivan");
    EXPECT_TRUE(who_holds(to_himself, "Класс:")) << to_himself;
    EXPECT_TRUE(who_holds(to_himself, "Достиг звания Грандмастер Клинка в Гильдии Рыцарей (7-й круг Cилы)"))
        << to_himself;
    EXPECT_TRUE(who_holds(to_himself, "Обычных квестов:")) << to_himself;
    // Another mortal gets neither the class nor the circles, yet the global quests are open to
    // her.
    const std::string to_maria = run(do_whois, maria, "ivan");
    EXPECT_FALSE(who_holds(to_maria, "Класс:")) << to_maria;
    EXPECT_FALSE(who_holds(to_maria, "круг Cилы")) << to_maria;
    EXPECT_TRUE(who_holds(to_maria, "Выиграл глобальных квестов:")) << to_maria;
    // An immortal sees what Ivan sees of himself, and also the effectiveness and the input
    // language.
    const std::string to_zeus = run(do_whois, zeus, "ivan");
    EXPECT_TRUE(who_holds(to_zeus, "круг Cилы")) << to_zeus;
    EXPECT_TRUE(who_holds(to_zeus, "(eff.   0%)")) << to_zeus;
    EXPECT_TRUE(who_holds(to_zeus, "Язык ввода команд:")) << to_zeus;
    EXPECT_TRUE(who_holds(run(do_whois, ivan, ""), "Нужно указать имя."));
}

TEST_F(WhoisCircles, APaladinSeesItsFacetInItsOwnCircle)
{
    // Only the end of the line is compared, because the number of the paladin's circle is not what
    // is tested; the facet has to stand inside the same brackets as the circle.
    ivan->act |= ACT_PALADIN;
    ivan->pcdata->facet = FACET_EXORCIST;
    EXPECT_TRUE(who_holds(run(do_whois, ivan, "ivan"), "-й круг Cилы, Экзорцист)"));
    const std::string to_zeus = run(do_whois, zeus, "ivan");
    EXPECT_TRUE(who_holds(to_zeus, "Экзорцист")) << to_zeus;
    ivan->act &= ~ACT_PALADIN;
}

// Where: Ivan on the square; the market next to it is in the same area.
class WhereTest : public WhoTest {};

TEST_F(WhereTest, WhoIsKnownWhere)
{
    // Maria goes next door, so that she is listed for being in the same area and not for standing
    // beside Ivan.
    maria->remove_from_room(false);
    maria->put_in_room(w.market, false);
    std::string said = run(do_where, ivan, "");
    EXPECT_TRUE(who_holds(said, "Игроки недалеко от тебя:")) << said;
    EXPECT_TRUE(who_holds(said, "(Ты) ")) << said;
    EXPECT_TRUE(who_holds(said, "Мария")) << said;

    // Hidden elsewhere, and not one who may attack Ivan: missing, even to
    // a forester's eye.
    maria->affected_by |= AFF_HIDE;
    ivan->affected_by |= AFF_FORESTER_EYE;
    said = run(do_where, ivan, "");
    EXPECT_FALSE(who_holds(said, "Мария")) << said;
    // Being hidden is not the same as sneaking: a sneaking player is listed with an unknown place,
    // a hidden one must not leave even that trace.
    EXPECT_FALSE(who_holds(said, "неизвестно где")) << said;
    ivan->affected_by &= ~AFF_FORESTER_EYE;
    maria->affected_by &= ~AFF_HIDE;

    // A second way of staying off the list, set among the communication flags and independent of
    // AFF_HIDE, which has just been cleared.
    maria->comm |= COMM_HIDDEN;
    EXPECT_FALSE(who_holds(run(do_where, ivan, ""), "Мария"));
    maria->comm &= ~COMM_HIDDEN;

    // A closed room is told of only to those who see where they stand.
    w.market->room_flags |= ROOM_NOWHERE;
    // The cellar belongs to the same area, so Maria disappears from the list because of the dark
    // and not because of the distance. Back on the square, with the market still closed, she is
    // listed again.
    ROOM_INDEX_DATA* cellar = w.add_dark_room(w.city, 3070, "Погреб");
    ivan->remove_from_room(false);
    ivan->put_in_room(cellar, false);
    EXPECT_FALSE(who_holds(run(do_where, ivan, ""), "Мария"));
    ivan->remove_from_room(false);
    ivan->put_in_room(w.square, false);
    EXPECT_TRUE(who_holds(run(do_where, ivan, ""), "Мария"));
    const std::string to_zeus = run(do_where, zeus, "");
    EXPECT_TRUE(who_holds(to_zeus, "Мария")) << "immortals know\n" << to_zeus;
    w.market->room_flags &= ~ROOM_NOWHERE;

    // A blind player is refused the whole command, so no names are printed at all.
    ivan->affected_by |= AFF_BLIND;
    EXPECT_TRUE(who_holds(run(do_where, ivan, ""), "Ничего не видно!"));
    ivan->affected_by &= ~AFF_BLIND;

    // The word that matched nobody is given back as it was typed.
    EXPECT_TRUE(who_holds(run(do_where, ivan, "дракон"), "Ты не находишь дракон."));
}

TEST_F(WhereTest, TheThirtyFirstPersonEndsTheList)
{
    std::vector<CHAR_DATA*> wolves;
    // One more than the list will show. They stand in the market, so they are found through the
    // area and not in Ivan's own room.
    for (int i = 0; i < 31; ++i)
        wolves.push_back(w.add_mobile(w.wolf_proto, w.market));
    const std::string said = run(do_where, ivan, "wolf");
    EXPECT_TRUE(who_holds(said, "И другие...")) << said;
    size_t lines = 0;
    // Each search starts one character past the last find, or it would stop at the same line end
    // for ever.
    for (size_t at = said.find("\r\n"); at != std::string::npos; at = said.find("\r\n", at + 1))
        ++lines;
    // Thirty wolves and the closing "И другие..." make 31 lines, which also shows that a search by
    // name prints no heading.
    EXPECT_EQ(lines, 31u) << said;
}

// Maria hides in a grove of the city's area, a player killer like Ivan who
// may attack him; Ivan asks where people are.
class WhereHiddenTest : public WhereTest {
public:
    // Sets up what the cases take for granted: a forest (sector 3), equal levels and a common PK
    // status and group, so that Maria may attack Ivan.
    WhereHiddenTest()
    {
        grove = w.add_room(w.city, 3071, "Роща");
        grove->sector = 3;
        for (CHAR_DATA* ch : {ivan, maria}) {
            ch->level = 20;
            ch->pcdata->pk_status = ch->pcdata->pk_group = 2;
        }
        maria->remove_from_room(false);
        maria->put_in_room(grove, false);
        // Some cases add a flag to a whole race. The first values are kept here to be put back
        // after every case and once more in the destructor.
        saved_human_flags = w.human->flags;
        saved_wolf_flags = w.wolf_race->flags;
    }
    ~WhereHiddenTest() override
    {
        w.human->flags = saved_human_flags;
        w.wolf_race->flags = saved_wolf_flags;
    }

    ROOM_INDEX_DATA* grove = nullptr;
    int64_t saved_human_flags = 0;
    int64_t saved_wolf_flags = 0;
};

struct WhereCase {
    const char* name;
    // Changes the world for one case. It gets the fixture as an argument, because the table is
    // built before any case is run.
    std::function<void(WhereHiddenTest&)> prepare;
    const char* expected; // the place shown, or null: Maria not listed
};

std::ostream& operator<<(std::ostream& out, const WhereCase& c)
{
    return out << c.name;
}

TEST_F(WhereHiddenTest, HidingAndTheShadowCloud)
{
    // Shared by the cases that start with a hidden Maria; those add what Ivan has against it, and
    // only some of it helps.
    const auto hide = [](WhereHiddenTest& t) { t.maria->affected_by |= AFF_HIDE; };
    // The eye works by Maria's surroundings: in sector 3 she is found, in sector 1 she is not,
    // with all else equal.
    const WhereCase cases[] = {
        {"plain", [](WhereHiddenTest&) {}, "Роща"},
        {"hidden", hide, nullptr},
        {"hidden_forester_eye_in_forest",
         [&](WhereHiddenTest& t) {
             hide(t);
             t.ivan->affected_by |= AFF_FORESTER_EYE;
         },
         "Роща"},
        {"hidden_forester_eye_in_a_field",
         [&](WhereHiddenTest& t) {
             hide(t);
             t.ivan->affected_by |= AFF_FORESTER_EYE;
             t.grove->sector = 1;
         },
         nullptr},
        {"hidden_keen_race",
         [&](WhereHiddenTest& t) {
             hide(t);
             t.ivan->affected_by |= AFF_DETECT_HIDDEN;
             // Detection and a race with the flag 0x800 together reveal her. Ivan has to change
             // his race for it, and the loop makes him human again.
             t.w.wolf_race->flags |= 0x800;
             t.ivan->race = t.w.wolf_race;
         },
         "Роща"},
        // Seeing hidden people is not knowing where they hide.
        {"hidden_detected_same_keen_race",
         [&](WhereHiddenTest& t) {
             hide(t);
             t.ivan->affected_by |= AFF_DETECT_HIDDEN;
             // Here the flag goes to the human race, which Ivan keeps, and the same detection no
             // longer helps.
             t.w.human->flags |= 0x800;
         },
         nullptr},
        {"hidden_peaceful_even_to_the_eye",
         [&](WhereHiddenTest& t) {
             hide(t);
             t.ivan->affected_by |= AFF_FORESTER_EYE;
             // Differs from the earlier case of the eye in the forest only in her PK status and
             // group: once she may not attack him, the eye shows him nothing.
             t.maria->pcdata->pk_status = t.maria->pcdata->pk_group = 0;
         },
         nullptr},
        {"sneaking", [](WhereHiddenTest& t) { t.maria->affected_by |= AFF_SNEAK; }, "неизвестно где"},
        {"sneaking_in_faerie_fire",
         [](WhereHiddenTest& t) { t.maria->affected_by |= AFF_SNEAK | AFF_FAERIE_FIRE; }, "Роща"},
        {"shadow_cloud",
         [](WhereHiddenTest& t) { t.w.city->vars.SetForDuration("shadow_cloud", ScriptValue(t.ivan), "60 second"); },
         nullptr},
        {"shadow_cloud_seen_by_the_shadow_clan",
         [](WhereHiddenTest& t) {
             // The cloud is a variable of the area with a time limit, long enough for one case;
             // the loop clears it afterwards. With the clan named "Shadow" Ivan sees through the
             // very cloud that hid Maria in the case before.
             t.w.city->vars.SetForDuration("shadow_cloud", ScriptValue(t.ivan), "60 second");
             set_text(t.w.clan->name, "Shadow");
             t.ivan->pcdata->clan = t.w.clan;
         },
         "Роща"},
    };
    // Checked before the loop, because the cases that reveal a hidden Maria hold only while she
    // may attack him; without this a wrong setup would look like a fault in "where".
    ASSERT_FALSE(attack_forbidden(maria, ivan, 1)) << "Maria may attack Ivan";
    for (const WhereCase& c : cases) {
        c.prepare(*this);
        const std::string said = run(do_where, ivan, "");
        // Only the text from her name to the end of that line is kept, so a place on Ivan's own
        // line cannot pass for hers. If she is not listed it stays empty, which is just what a
        // null expectation asks for.
        std::string maria_line;
        const size_t at = said.find("Мария");
        if (at != std::string::npos)
            maria_line = said.substr(at, said.find("\r\n", at) - at);
        if (c.expected)
            EXPECT_TRUE(who_holds(maria_line, c.expected)) << c << "\n" << said;
        else
            EXPECT_TRUE(maria_line.empty()) << c << "\n" << said;
        // Everything that any case may change is undone here, whatever this one did, since all
        // cases share one world. A new case that touches something else must have it put back here
        // too.
        maria->affected_by &= ~(AFF_HIDE | AFF_SNEAK | AFF_FAERIE_FIRE);
        ivan->affected_by &= ~(AFF_FORESTER_EYE | AFF_DETECT_HIDDEN);
        grove->sector = 3;
        w.human->flags = saved_human_flags;
        w.wolf_race->flags = saved_wolf_flags;
        ivan->race = w.human;
        maria->pcdata->pk_status = maria->pcdata->pk_group = 2;
        w.city->vars.Clear();
        ivan->pcdata->clan = nullptr;
        set_text(w.clan->name, "Guardians");
    }
}

} // namespace
