// Undead servants: the capacity rule, finding a servant by its name, the
// kinds table, clearing orders, the report channel, the servant list, the
// leaving paths and flesh turned into mana.
#include "necros.h"

#include "db.h"
#include "group.h"
#include "handlers.h"
#include "mem.h"
#include "movement.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "stats.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A necromancer Morgul (level 45) in the square, his output captured.
class NecrosTest : public ::testing::Test {
protected:
    // The initialisers run in this order before the constructor's body: necro needs w, and
    // saved_override_ reads the old forced draw before the body sets it to 0. Moving the members
    // around would break either.
    TinyWorld w;
    CHAR_DATA* necro = make_necromancer(w, "Morgul", "Моргул||а|у|а|ом|е", 45, w.square);
    OutputCapture cap;
    const int saved_override_ = random_override();

    NecrosTest()
    {
        cap.attach_playing(necro);
        random_set_override(0);
    }
    ~NecrosTest() override
    {
        // The global state is put back while w is still alive, so the servants leave rooms and
        // masters that still exist.
        random_set_override(saved_override_);
        remove_undead_servants();
    }

    // Wisdom as the capacity rule reads it.
    static void set_wisdom(CHAR_DATA* ch, int wisdom)
    {
        // Capacity goes by the current stat, hence the zeroed modifier. The assertion makes sure
        // no cap or bonus shifts the number, since the tests rely on one point more or less. It
        // also needs this function to return void.
        ch->perm_stat[STAT_WIS] = wisdom;
        ch->mod_stat[STAT_WIS] = 0;
        ASSERT_EQ(current_stat(ch, STAT_WIS), wisdom);
    }

    // Drops what was printed earlier, then returns just the handler's answer. Handlers take a
    // writable line, so the argument is copied; with its closing zero it has to fit the 256 bytes.
    std::string run(bool (*handler)(CHAR_DATA*, char*), CHAR_DATA* ch, const char* argument)
    {
        cap.take(ch);
        char line[256];
        strcpy(line, argument);
        handler(ch, line);
        return cap.take(ch);
    }
};

TEST_F(NecrosTest, CostsByRank)
{
    // Obedience and takeover price per rank.
    const int obey[UNDEAD_RANKS] = {8, 8, 8, 9, 9, 9, 10, 10, 11, 11};
    // Never below the obedience price, and one point dearer at ranks 2, 5 and 7: a ghost costs 8
    // to keep but 9 while another servant is being taken over.
    const int takeover[UNDEAD_RANKS] = {8, 8, 9, 9, 9, 10, 10, 11, 11, 11};
    for (int rank = 0; rank < UNDEAD_RANKS; ++rank) {
        EXPECT_EQ(undead_cost(rank), obey[rank]) << rank;
        EXPECT_EQ(undead_takeover_cost(rank), takeover[rank]) << rank;
    }
}

TEST_F(NecrosTest, WisdomCoversEachRankExactly)
{
    // One servant of each rank: the wisdom of its price suffices, one less
    // does not; taking it over (it belongs to nobody yet) costs the dearer
    // price.
    for (int rank = 0; rank < UNDEAD_RANKS; ++rank) {
        CHAR_DATA* own = make_undead_servant(w, necro, rank, "Own", w.square);
        own->level = necro->level;
        // The limit is inclusive: wisdom equal to the price is enough. For rank 9 that means 11
        // passes and 10 does not.
        set_wisdom(necro, undead_cost(rank));
        EXPECT_TRUE(undead_capacity_ok(necro)) << rank;
        set_wisdom(necro, undead_cost(rank) - 1);
        EXPECT_FALSE(undead_capacity_ok(necro)) << rank;
        // The first servant has to go before the stray is tried, or its price would be added to
        // that of the takeover.
        remove_undead_servants();

        CHAR_DATA* stray = make_undead_servant(w, nullptr, rank, "Stray", w.square);
        stray->level = necro->level - 1; // within reach of every rank
        // The stray belongs to nobody and no other servant is left, so the takeover price of this
        // one rank is the whole sum.
        set_wisdom(necro, undead_takeover_cost(rank));
        EXPECT_TRUE(may_control_undead(necro, stray)) << rank;
        set_wisdom(necro, undead_takeover_cost(rank) - 1);
        EXPECT_FALSE(may_control_undead(necro, stray)) << rank;
        remove_undead_servants();
    }
}

TEST_F(NecrosTest, CapacityCountsOnlyOwnServants)
{
    CHAR_DATA* other = make_necromancer(w, "Zarg", "Зарг||а|у|а|ом|е", 30, w.market);
    make_undead_servant(w, necro, 2, "Ghost", w.square);  // 8, takeover 9
    make_undead_servant(w, other, 9, "Alien", w.market);  // 11, not his
    CHAR_DATA* stray = make_undead_servant(w, nullptr, 3, "Ghoul", w.square); // takeover 9
    // Level with the necromancer, which a ghoul's rank allows, so the answers further down depend
    // on wisdom alone.
    stray->level = necro->level;

    // Just the ghost counts, at its price of 8. The other necromancer's servant and the stray
    // would raise the sum far above that if they were included.
    set_wisdom(necro, 8);
    EXPECT_TRUE(undead_capacity_ok(necro));
    set_wisdom(necro, 7);
    EXPECT_FALSE(undead_capacity_ok(necro));

    // Taking the ghoul: 9 + 9, his own ghost at the dearer price too.
    set_wisdom(necro, 18);
    EXPECT_TRUE(may_control_undead(necro, stray));
    // At the plain price the ghost and the ghoul would come to 8 + 9 = 17 and this would pass. The
    // refusal shows that the ghost is charged 9 during a takeover.
    set_wisdom(necro, 17);
    EXPECT_FALSE(may_control_undead(necro, stray));
}

TEST_F(NecrosTest, LevelLimitOfControlByRank)
{
    struct Case {
        const char* name;
        int rank;
        int above; // servant level minus the necromancer's
        bool controlled;
    };
    const Case cases[] = {
        {"skeleton 8 above", 0, 8, true},
        {"skeleton 9 above", 0, 9, false},
        {"ghoul 5 above", 3, 5, true},
        {"ghoul 6 above", 3, 6, false},
        {"lich 1 below", 9, -1, true},
        {"lich level with him", 9, 0, false},
        {"lich 9 above", 9, 9, false},
    };
    // Above the dearest takeover price, 11, so wisdom never decides here and the level does.
    set_wisdom(necro, 23);
    for (const Case& c : cases) {
        CHAR_DATA* stray = make_undead_servant(w, nullptr, c.rank, "Stray", w.square);
        // With the necromancer at 45, a skeleton is accepted at 53 and refused at 54, a ghoul at
        // 50 and 51, a lich at 44 and 45.
        stray->level = necro->level + c.above;
        EXPECT_EQ(may_control_undead(necro, stray), c.controlled) << c.name;
        remove_undead_servants();
    }
    // Not a servant at all.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // The wolf carries no undead record, so the question must be answered before anything is read
    // from one.
    EXPECT_FALSE(may_control_undead(necro, wolf));
}

TEST_F(NecrosTest, FindsAnyMastersServantByItsName)
{
    // The second master stands in another room with a servant of his own: the search goes by name,
    // whatever the master or the place.
    CHAR_DATA* other = make_necromancer(w, "Zarg", "Зарг||а|у|а|ом|е", 30, w.market);
    CHAR_DATA* grom = make_undead_servant(w, necro, 3, "Гром", w.square);
    CHAR_DATA* kost = make_undead_servant(w, other, 0, "Kost", w.market);
    struct Case {
        const char* text;
        CHAR_DATA* found;
    };
    // The first word alone is read, in either case, Cyrillic included, with leading blanks, a dash
    // or quotes passed over. It has to be the whole name: "Гро" is too short and "Громы" too long.
    const Case cases[] = {
        {"Гром", grom},       {"гРОМ", grom},   {"-гром", grom},         {"kost kill ivan", kost},
        {"  KOST", kost},     {"Гро", nullptr}, {"Громы", nullptr},      {"-", nullptr},
        {"", nullptr},        {"Ivan", nullptr}, {"'Kost' rest", kost},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_undead_by_name(c.text), c.found) << "'" << c.text << "'";
    // A null pointer is a permitted argument and finds nobody, just as an empty text does.
    EXPECT_EQ(find_undead_by_name(nullptr), nullptr);
}

TEST(UndeadKinds, ColumnsOtherCodeReads)
{
    struct Case {
        int rank;
        const char* name;
        int64_t imm;
        int64_t res;
        int64_t vuln;
        int sex;
        int from;
        int scale;
    };
    const Case cases[] = {
        {0, "skeleton", IMM_CHARM | IMM_POISON, IMM_COLD | IMM_NEGATIVE, IMM_BASH | IMM_HOLY | IMM_SILVER, SEX_MALE, -1,
         5},
        {2, "ghost", IMM_CHARM | IMM_POISON, IMM_COLD | IMM_NEGATIVE, IMM_HOLY | IMM_SILVER, SEX_NEUTRAL, 0, 2},
        {5, "ghast", IMM_CHARM | IMM_POISON | IMM_DISEASE, IMM_FIRE | IMM_COLD | IMM_NEGATIVE, IMM_LIGHT | IMM_SILVER,
         SEX_MALE, 3, 7},
        {7, "mummy", IMM_CHARM | IMM_POISON | IMM_DISEASE, IMM_COLD | IMM_NEGATIVE | IMM_ENERGY,
         IMM_HOLY | IMM_SILVER, SEX_FEMALE, 3, 6},
        {8, "vampire", IMM_CHARM | IMM_POISON | IMM_NEGATIVE | IMM_DISEASE, IMM_PIERCE | IMM_COLD | IMM_NEGATIVE,
         IMM_HOLY | IMM_LIGHT | IMM_SILVER, SEX_MALE, 5, 9},
        {9, "lich", IMM_CHARM | IMM_POISON | IMM_NEGATIVE | IMM_DISEASE, IMM_MAGIC, IMM_HOLY, SEX_MALE, 6, 1},
    };
    for (const Case& c : cases) {
        const UNDEAD_KIND& kind = undead_kinds[c.rank];
        // Checked first, so that a kind moved within the table shows up as a wrong name and not
        // merely as a set of odd flags.
        EXPECT_STREQ(kind.name, c.name);
        EXPECT_EQ(kind.imm_flags, c.imm) << c.name;
        EXPECT_EQ(kind.res_flags, c.res) << c.name;
        EXPECT_EQ(kind.vuln_flags, c.vuln) << c.name;
        EXPECT_EQ(kind.sex, c.sex) << c.name;
        EXPECT_EQ(kind.from, c.from) << c.name;
        EXPECT_EQ(kind.resist_scale, c.scale) << c.name;
    }
}

// Counts the %s in a pattern and gives -1 on any other use of the percent sign, a doubled one or
// one at the very end included. As -1 equals no expected count, such a pattern fails its test.
int count_conversions(const char* format)
{
    int n = 0;
    // Steps over both characters of a conversion before the next search. In "%s and %s" it stops
    // twice and the result is 2.
    for (const char* p = format; (p = strchr(p, '%')); p += 2) {
        if (p[1] != 's')
            return -1; // anything else would read an argument nobody passes
        ++n;
    }
    return n;
}

TEST(UndeadKinds, PatternsTakeTheirArguments)
{
    // The raising fills the patterns with snprintf: a stray conversion
    // would read past its arguments.
    for (const UNDEAD_KIND& kind : undead_kinds) {
        // The ghoul's and the vampire's room lines end the creature's word.
        const int gendered = !strcmp(kind.name, "ghoul") || !strcmp(kind.name, "vampire") ? 2 : 1;
        EXPECT_EQ(count_conversions(kind.short_pattern), 1) << kind.name;
        EXPECT_EQ(count_conversions(kind.room_pattern), gendered) << kind.name;
        EXPECT_EQ(count_conversions(kind.corpse_room_line), 1) << kind.name;
        // These texts take no argument, so a percent sign has no place in them; an empty one would
        // leave a player with a blank line.
        for (const char* text : {kind.description, kind.rise_text, kind.turn_text, kind.corpse_description}) {
            EXPECT_NE(text[0], '\0') << kind.name;
            EXPECT_EQ(strchr(text, '%'), nullptr) << kind.name;
        }
        // The pointer difference is the kind's own index. A kind may refer just to an earlier
        // entry, which rules out loops; the skeleton at index 0 passes with its -1.
        EXPECT_LT(kind.from, int(&kind - undead_kinds)) << kind.name;
    }
}

TEST_F(NecrosTest, ClearingOrdersKeepsOnlyTheSpellsItKnows)
{
    struct Case {
        const char* name;
        bool has_master;
        uint32_t before;
        uint32_t after;
    };
    // The spell bits survive, UNDEAD_ASSIST is set, and UNDEAD_OBEYS follows the master, not the
    // old value: the cleric gains it though it was off, while the servant without a master loses
    // it though it was on.
    const Case cases[] = {
        {"everything on, with master", true, 0xFFFFFu, UNDEAD_MAGE_SPELLS | UNDEAD_CLERIC_SPELLS | UNDEAD_ASSIST | UNDEAD_OBEYS},
        {"cleric, with master", true, UNDEAD_CLERIC_SPELLS | UNDEAD_WIMPY | UNDEAD_REPORTS,
         UNDEAD_CLERIC_SPELLS | UNDEAD_ASSIST | UNDEAD_OBEYS},
        {"without master", false, UNDEAD_OBEYS | UNDEAD_MAGE_SPELLS | UNDEAD_HUNTING,
         UNDEAD_MAGE_SPELLS | UNDEAD_ASSIST},
    };
    for (const Case& c : cases) {
        CHAR_DATA* servant = make_undead_servant(w, c.has_master ? necro : nullptr, 5, "Gul", w.square);
        UNDEAD_DATA* undead = servant->undead;
        // Replaces the modes the helper gave the servant, so that the row's value is exactly what
        // the clearing starts from.
        undead->modes = c.before;
        undead->stays = true;
        undead->orders.push_back(UNDEAD_ORDER{});
        undead->orders.push_back(UNDEAD_ORDER{});
        set_text(servant->remember, "Ivan Maria");

        undead_clear_orders(servant);
        EXPECT_EQ(undead->modes, c.after) << c.name;
        EXPECT_EQ(undead->orders.size(), 0u) << c.name;
        EXPECT_FALSE(undead->stays) << c.name;
        // Either form of an empty list will do, a null pointer or an empty text; the next check
        // asks the servant itself whether Ivan is forgotten.
        EXPECT_TRUE(!servant->remember || !servant->remember[0]) << c.name;
        EXPECT_FALSE(servant->remembers(w.ivan)) << c.name;
        remove_undead_servants();
    }
    // Null and a creature without a record are both accepted and nothing happens; the wolf must
    // not be given a record on the way.
    undead_clear_orders(nullptr);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    undead_clear_orders(wolf); // no record: nothing to clear
    EXPECT_EQ(wolf->undead, nullptr);
}

TEST_F(NecrosTest, ReportStyles)
{
    // The servant is in the market while its master stands in the square. In the same room he
    // would see for himself and these reports would not be sent.
    CHAR_DATA* servant = make_undead_servant(w, necro, 3, "Гром", w.market);
    struct Case {
        const char* name;
        uint32_t style;
        const char* heard;
    };
    const Case cases[] = {
        {"detailed", 0, "[Доклад]: Гром [Рынок]\r\n[Доклад]: Я нашёл 3 меча\r\n"},
        {"normal", UNDEAD_REPORT_NORMAL, "[Доклад] Гром [Рынок]: Я нашёл 3 меча\r\n"},
        {"short", UNDEAD_REPORT_SHORT, "[Д] Гром x3 меча [Рынок]\r\n"},
        {"silent", UNDEAD_REPORT_NORMAL | UNDEAD_REPORT_SHORT, ""},
    };
    for (const Case& c : cases) {
        // The style is held in two bits: none set is the detailed form, one or the other the
        // normal or the short form, and both together silence the servant.
        servant->undead->modes = UNDEAD_OBEYS | UNDEAD_REPORTS | c.style;
        cap.take(necro);
        // Two formats share one list of arguments, the second being for the short style. Both must
        // therefore take the same types in the same order, here a number and a word.
        undead_say(servant, false, "Я нашёл %d %s", "x%d %s", 3, "меча");
        EXPECT_EQ(cap.take(necro), c.heard) << c.name;
    }
}

TEST_F(NecrosTest, ReportsReachAnAbsentOrBlindMaster)
{
    CHAR_DATA* servant = make_undead_servant(w, necro, 3, "Гром", w.market);
    struct Case {
        const char* name;
        ROOM_INDEX_DATA* master_room;
        bool blind;
        int position;
        bool always;
        uint32_t modes;
        bool heard;
    };
    const uint32_t reports = UNDEAD_OBEYS | UNDEAD_REPORTS | UNDEAD_REPORT_NORMAL;
    // A master beside his servant hears nothing unless he is blind or the report is marked as
    // always sent. That mark does not override reports switched off. Sleep lets a report through,
    // being stunned does not.
    const Case cases[] = {
        {"elsewhere", w.square, false, POS_STANDING, false, reports, true},
        {"beside it", w.market, false, POS_STANDING, false, reports, false},
        {"beside it, blind", w.market, true, POS_STANDING, false, reports, true},
        {"beside it, always", w.market, false, POS_STANDING, true, reports, true},
        {"reports off", w.square, false, POS_STANDING, true, reports & ~UNDEAD_REPORTS, false},
        {"asleep", w.square, false, POS_SLEEPING, false, reports, true},
        {"stunned", w.square, false, POS_STUNNED, false, reports, false},
    };
    for (const Case& c : cases) {
        // He is moved anew in every row, even when he already stands in the right room, so no row
        // depends on where the one before left him.
        necro->remove_from_room(false);
        necro->put_in_room(c.master_room, false);
        necro->affected_by = c.blind ? int64_t(AFF_BLIND) : 0;
        necro->position = c.position;
        servant->undead->modes = c.modes;
        // Emptied after the move, so that the search below sees the report alone.
        cap.take(necro);
        undead_say(servant, c.always, "%s", "%s", "Тихо");
        EXPECT_EQ(cap.take(necro).find("Тихо") != std::string::npos, c.heard) << c.name;
    }
    necro->affected_by = 0;
    necro->position = POS_STANDING;

    // A servant nobody masters reports to nobody.
    servant->master = nullptr;
    servant->undead->modes = reports;
    // He is awake, in another room and reports are on, so with a master this would be heard.
    // Nothing but the missing master keeps it back.
    undead_say(servant, true, "%s", "%s", "Тихо");
    EXPECT_EQ(cap.take(necro), "");
}

TEST_F(NecrosTest, ReportCutsTheRoomNameWithoutCountingColour)
{
    // The name is cut at 30 visible letters and its colour codes are dropped. If the four
    // characters of {G and {x were counted, the cut would already fall after "рын".
    set_text(w.market->name, "{GОчень длинное название{x рыночной площади");
    CHAR_DATA* servant = make_undead_servant(w, necro, 3, "Гром", w.market);
    servant->undead->modes = UNDEAD_OBEYS | UNDEAD_REPORTS | UNDEAD_REPORT_SHORT;
    undead_say(servant, false, "%s", "%s", "ок");
    EXPECT_EQ(cap.take(necro), "[Д] Гром ок [Очень длинное название рыночно]\r\n");
}

TEST_F(NecrosTest, AttackReports)
{
    CHAR_DATA* servant = make_undead_servant(w, necro, 3, "Гром", w.market);
    servant->undead->modes = UNDEAD_OBEYS | UNDEAD_REPORTS;
    // 150 of 200 hit points give the 75% that stands in every expected line.
    servant->max_hit = 200;
    servant->hit = 150;
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.market);
    struct Case {
        const char* name;
        CHAR_DATA* attacker;
        int skill;
        const char* heard;
    };
    // Skill 0 is a plain blow and prints no name in brackets. MAX_SKILL lies just past the table
    // and is treated the same way, without a lookup. A missing attacker becomes "кем-то".
    const Case cases[] = {
        {"a blow", w.ivan, 0, "Я атакован Иваном[75%]!"},
        {"nobody", nullptr, 0, "Я атакован кем-то[75%]!"},
        {"a skill", w.ivan, gsn_bash, "Я атакован (сбивание с ног) Иваном[75%]!"},
        {"the rider for his mount", horse, 0, "Я атакован Иваном[75%]!"},
        {"beyond the table", w.ivan, MAX_SKILL, "Я атакован Иваном[75%]!"},
    };
    w.ivan->remove_from_room(false);
    w.ivan->put_in_room(w.market, false);
    // Holds during every row but shows in one: when the horse attacks, its rider is named in its
    // place.
    horse->rider = w.ivan;
    for (const Case& c : cases) {
        cap.take(necro);
        undead_report_attacked(c.attacker, servant, c.skill);
        const std::string text = cap.take(necro);
        EXPECT_NE(text.find(c.heard), std::string::npos) << c.name << ": " << text;
    }
    horse->rider = nullptr;
}

TEST_F(NecrosTest, UndeadListsOwnServants)
{
    CHAR_DATA* other = make_necromancer(w, "Zarg", "Зарг||а|у|а|ом|е", 30, w.market);
    // Belongs to the other master and must be missing from the listing, which is compared in full.
    make_undead_servant(w, other, 5, "Alien", w.market);
    CHAR_DATA* kost = make_undead_servant(w, necro, 0, "Kost", w.square);
    set_text(kost->short_descr, "скелет волка");
    kost->undead->stays = true;
    kost->undead->modes = UNDEAD_OBEYS;
    kost->max_hit = kost->hit = 100;
    kost->max_mana = 40;
    // 30 of 40 gives 75%. The other servant has a maximum of 0 mana, which has to print as 0% and
    // not end in a division by zero.
    kost->mana = 30;
    kost->position = POS_RESTING;
    CHAR_DATA* grom = make_undead_servant(w, necro, 3, "Гром", w.square);
    // Colour codes take no room in the 20 columns.
    set_text(grom->short_descr, "{Rскелет{x старого серого волка-оборотня");
    grom->undead->modes = UNDEAD_OBEYS | UNDEAD_ASSIST | UNDEAD_REPORTS | UNDEAD_GET;
    grom->undead->orders.push_back(UNDEAD_ORDER{});
    grom->undead->orders.push_back(UNDEAD_ORDER{});
    grom->max_hit = 100;
    grom->hit = 50;
    grom->max_mana = 0;
    grom->position = POS_STANDING;

    // The servant made last comes first. Capitals mark the settings that are on; F is small for
    // Kost because it stays. The last column starts with the number of orders, two for the one and
    // none for the other.
    const std::string listing = "Гром         ghoul     (скелет старого серог) [AFewpRsG]  50%hp   0%mana  stand  2/4 \r\n"
                                "Kost         skeleton  (скелет волка        ) [afewprsg] 100%hp  75%mana   rest  0/1 \r\n";
    EXPECT_EQ(run(do_undead, necro, ""), listing);
    // A word is nobody's name for a mortal.
    EXPECT_EQ(run(do_undead, necro, "Zarg"), listing);

    // An immortal may name the master whose servants he wants to see, in either case. Without a
    // name he is shown his own list and, unlike a mortal who is no necromancer, is not turned
    // away.
    CHAR_DATA* god = w.add_player("God", "Бог||а|у|а|ом|е", SEX_MALE, LEVEL_IMMORTAL, w.temple);
    cap.attach_playing(god);
    EXPECT_EQ(run(do_undead, god, "morgul"), listing);
    EXPECT_EQ(run(do_undead, god, "Nobody"), "Player not found.\r\n");
    EXPECT_EQ(run(do_undead, god, ""), "У тебя нет ни одного Неупокоенного.\r\n");
}

TEST_F(NecrosTest, UndeadIsForNecromancers)
{
    // The question of profession comes before the list: Ivan is refused, while a necromancer with
    // no servants is told that he has none.
    cap.attach_playing(w.ivan);
    EXPECT_EQ(run(do_undead, w.ivan, ""), "Ты - не некромант.\r\n");
    EXPECT_EQ(run(do_undead, necro, ""), "У тебя нет ни одного Неупокоенного.\r\n");
}

// Morgul with mana 10/200 and move 30/100; the body parts of a death in a
// limbo area (the heart 13 is food).
class ConsumeTest : public NecrosTest {
protected:
    // Runs after the base constructor, so Morgul and the capture exist already. Ivan is attached
    // as an onlooker, for the line the room sees when flesh is bitten.
    ConsumeTest()
    {
        w.add_body_part_protos(w.add_area("Limbo", "Лимб||а|у||ом|е", 1, 99));
        necro->mana = 10;
        necro->max_mana = 200;
        necro->move = 30;
        necro->max_move = 100;
        cap.attach_playing(w.ivan);
    }

    // A piece of flesh in Morgul's hands.
    OBJ_DATA* flesh(int vnum, int timer, int level)
    {
        // The piece takes timer and level from the caller and not from its prototype, since both
        // decide whether it can be eaten and what it yields.
        OBJ_DATA* obj = w.give_object(get_obj_index(vnum), necro);
        obj->timer = timer;
        obj->level = level;
        return obj;
    }
};

TEST_F(ConsumeTest, Refusals)
{
    OBJ_INDEX_DATA* bread = w.add_obj_proto(w.city, 3078, ITEM_FOOD, "хлеб bread", "хлеб||а|у||ом|е");
    struct Case {
        const char* name;
        int vnum;
        int timer;
        int64_t extra;
        const char* argument;
        const char* answer;
    };
    // Every row spoils one condition of an edible piece, which is a body part that is food, has
    // time left and is not dried. The first two rows spoil the argument instead.
    const Case cases[] = {
        {"nothing named", 13, 5, 0, "", "Что употребить для восстановления маны?\r\n"},
        {"not carried", 13, 5, 0, "sword", "У тебя этого нет.\r\n"},
        {"a body part but no food", 12, 5, 0, "part", "Это не годится.\r\n"},
        {"food but no body part", 3078, 5, 0, "bread", "Это не годится.\r\n"},
        {"rotten through", 13, 0, 0, "part", "Это не годится.\r\n"},
        {"dried for keeping", 13, 5, ITEM_RETAIN, "part", "Оно высушено для хранения, надо восстановить.\r\n"},
    };
    for (const Case& c : cases) {
        // The bread comes from its own prototype; its timer is set below as for the flesh, so it
        // is refused for what it is and not for its age.
        OBJ_DATA* obj = c.vnum == 3078 ? w.give_object(bread, necro) : flesh(c.vnum, c.timer, 10);
        obj->timer = c.timer;
        obj->extra_flags |= c.extra;
        EXPECT_EQ(run(do_consume, necro, c.argument), c.answer) << c.name;
        // A refusal costs nothing: the piece stays in his hands, the mana does not move and there
        // is no wait.
        EXPECT_EQ(obj->carried_by, necro) << c.name;
        EXPECT_EQ(necro->mana, 10) << c.name;
        EXPECT_EQ(necro->wait, 0) << c.name;
        // Several rows use the same keyword, so a piece left over would be found in place of the
        // next row's own.
        destroy_object(obj);
    }

    // The piece is a fit one this time, so the answer can come from the unlearned skill alone.
    necro->pcdata->learned[gsn_consume] = 0;
    flesh(13, 5, 10);
    EXPECT_EQ(run(do_consume, necro, "part"), "Ты не умеешь превращать жизненные соки в ману.\r\n");
}

TEST_F(ConsumeTest, TooBigAPieceIsBittenButKept)
{
    // Eleven levels above the eater, 56 against 45. Unlike the plain refusals, this one comes
    // after the bite, which he and the room both see, yet the piece is kept and no wait follows.
    OBJ_DATA* obj = flesh(13, 5, necro->level + 11);
    const std::string text = run(do_consume, necro, "part");
    EXPECT_NE(text.find("вгрызаешься"), std::string::npos) << text;
    EXPECT_NE(text.find("Этот кусок оказался великоват для тебя.\r\n"), std::string::npos) << text;
    EXPECT_NE(cap.take(w.ivan).find("вгрызается"), std::string::npos);
    EXPECT_EQ(obj->carried_by, necro);
    EXPECT_EQ(necro->mana, 10);
    EXPECT_EQ(necro->wait, 0);
}

TEST_F(ConsumeTest, Gains)
{
    struct Case {
        const char* name;
        int learned;
        int roll;
        int mana, move; // before
        int level;      // the piece's; its timer is 5
        const char* answer;
        int mana_after, move_after;
    };
    // The roll succeeds up to and including the skill: 100 passes at 100, 51 fails at 50. The
    // first row gains 55 mana and 30 move; the second stops at the maxima of 200 and 100.
    const Case cases[] = {
        {"success", 100, 1, 10, 30, 10, "Ты чувствуешь, как энергия наполняет тебя!\r\n", 65, 60},
        {"success at the maximum", 100, 100, 190, 80, 40, "Ты чувствуешь, как энергия наполняет тебя!\r\n", 200,
         100},
        {"failed roll", 50, 51, 10, 30, 10, "И... ничего не произошло.\r\n", 10, 30},
    };
    // Makes sure the learned percentage is the skill itself, with nothing added or taken off; the
    // rolls in the rows are chosen on that footing.
    ASSERT_EQ(get_skill(necro, gsn_consume), 100);
    for (const Case& c : cases) {
        necro->pcdata->learned[gsn_consume] = c.learned;
        necro->mana = c.mana;
        necro->move = c.move;
        necro->wait = 0;
        flesh(13, 5, c.level);
        // Forced just around the command, and lifted before the checks, so nothing else in the
        // test draws the same number.
        random_set_override(c.roll);
        const std::string text = run(do_consume, necro, "part");
        random_set_override(0);
        EXPECT_NE(text.find(c.answer), std::string::npos) << c.name << ": " << text;
        EXPECT_EQ(necro->mana, c.mana_after) << c.name;
        EXPECT_EQ(necro->move, c.move_after) << c.name;
        // Success and failure cost the same wait, in contrast to the refusals, where it stays 0.
        EXPECT_EQ(necro->wait, 12) << c.name;
        EXPECT_EQ(necro->carrying, nullptr) << c.name; // eaten either way
    }
}

TEST_F(NecrosTest, ReleasedServantsForgetTheirMaster)
{
    CHAR_DATA* other = make_necromancer(w, "Zarg", "Зарг||а|у|а|ом|е", 45, w.market);
    CHAR_DATA* grom = make_undead_servant(w, necro, 3, "Гром", w.square);
    CHAR_DATA* kost = make_undead_servant(w, necro, 0, "Kost", w.market);
    // The control: a servant of someone else, in the same room as Kost, that has to keep both its
    // master and its obedience.
    CHAR_DATA* alien = make_undead_servant(w, other, 0, "Alien", w.market);
    for (CHAR_DATA* servant : {grom, kost}) {
        // Following a master is not enough for this test: the leader is set too, so that the
        // release has a group to break up, as the assertion below confirms.
        servant->leader = necro;
        servant->undead->modes |= UNDEAD_REPORTS | UNDEAD_PASSIVE;
        servant->undead->orders.push_back(UNDEAD_ORDER{});
    }
    ASSERT_TRUE(in_same_group(necro, grom));

    // The master dies.
    release_undead_servants(necro);
    const std::string told = cap.take(necro);
    for (CHAR_DATA* servant : {grom, kost}) {
        EXPECT_EQ(servant->master, nullptr);
        EXPECT_EQ(servant->leader, nullptr);
        EXPECT_FALSE(in_same_group(necro, servant));
        EXPECT_EQ(servant->undead->orders.size(), 0u);
        // The same state that clearing the orders gives a servant without a master: reports and
        // passivity are gone along with the obedience.
        EXPECT_EQ(servant->undead->modes, UNDEAD_ASSIST); // no longer obeys
    }
    EXPECT_NE(told.find("Ты больше не чувствуешь разум"), std::string::npos) << told;
    EXPECT_EQ(alien->master, other);
    EXPECT_EQ(alien->undead->modes & UNDEAD_OBEYS, UNDEAD_OBEYS);
}

TEST_F(NecrosTest, AQuittingMastersServantsLeaveTheWorld)
{
    CHAR_DATA* other = make_necromancer(w, "Zarg", "Зарг||а|у|а|ом|е", 45, w.market);
    make_undead_servant(w, other, 3, "Alien", w.market);
    // The second servant is in another room, so the dismissal has to go by master and not by
    // place.
    make_undead_servant(w, other, 0, "Alien2", w.glade);
    CHAR_DATA* grom = make_undead_servant(w, necro, 3, "Гром", w.market);
    cap.attach(w.ivan);
    // Ivan is brought to the market, where one of the leaving servants stands, to read the line
    // the room is shown.
    w.ivan->remove_from_room(false);
    w.ivan->put_in_room(w.market, false);

    dismiss_undead_servants(other);
    // Stops the test here if the list is empty, as the next lines read its first entry. That entry
    // has to be Гром and the last one too, so both of the other master's servants are gone.
    ASSERT_NE(undead_list, nullptr);
    EXPECT_EQ(undead_list->servant, grom);
    EXPECT_EQ(undead_list->next, nullptr);
    EXPECT_NE(cap.take(w.ivan).find("возвращается в преисподнюю."), std::string::npos);
}

} // namespace
