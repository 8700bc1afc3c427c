// The fair-battle graph: the sides of a player kill from names and weights
// alone, the life of the battles in the registry, its log lines, and what
// feeds it in the game: blows, heals, the trophy and the end of adrenaline.
#include "fair_battles.h"

#include "comm.h"
#include "db.h"
#include "fight_damage.h"
#include "fight_death.h"
#include "grammar.h"
#include "magic1.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "resist.h"
#include "murder.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace fair {

// The trophy lists display names; here they are the name in brackets, so
// that a list can be told from the keys.
FAIR_PARTY party(const std::string& name)
{
    // The null character is enough for the graph tests, since names and weights alone decide the
    // sides. The name is the key under which a node is found; the bracketed copy is what the side
    // lists return, so a list wrongly built from keys would lose its first and last letters in
    // names_of and fail to match.
    return FAIR_PARTY{name, "[" + name + "]", nullptr};
}

// Undoes the brackets party() adds: "[Ivan]" has 6 characters, so substr(1, 4) gives "Ivan". Each
// entry must have been made by party(); an empty string would make substr throw, because position
// 1 lies past its end.
std::vector<std::string> names_of(const std::vector<std::string>& displays)
{
    std::vector<std::string> names;
    for (const std::string& display : displays)
        names.push_back(display.substr(1, display.size() - 2));
    return names;
}

// One call of add_relation in short form. The weight is positive for harm and negative for help,
// and records of the same ordered pair add up.
struct Record {
    const char* from;
    const char* to;
    int weight;
};

// Holds what get_groups and other_participants fill in. The entries are display names, not keys,
// so the tests pass them through names_of before comparing them with plain names.
struct Sides {
    std::vector<std::string> killer;
    std::vector<std::string> victim;
    std::vector<std::string> others;
};

// What the trophy does: the kill itself counts for the moment of the
// weighing, then is taken back.
Sides weigh(FAIR_BATTLES& battles, const std::string& killer, const std::string& victim)
{
    // The order of the calls matters. get_groups has to run while the 101 is on the link, and
    // other_participants takes the two finished sides as the lists of those to leave out. Taking
    // the 101 back restores the link's weight but not the graph's maximum, which does not go down.
    // With no earlier records a link of weight 0 from killer to victim is left behind.
    Sides sides;
    battles.add_relation(party(killer), party(victim), 101);
    battles.get_groups(killer, victim, sides.killer, sides.victim);
    battles.other_participants(victim, sides.others, sides.victim, sides.killer);
    battles.add_relation(party(killer), party(victim), -101);
    return sides;
}

// Feeds the records in the order given. That order is visible in the results: nodes stand in the
// order in which their names first appear, and the expected sides and log lines are written in the
// same order.
void record_all(FAIR_BATTLES& battles, const std::vector<Record>& records)
{
    for (const Record& r : records)
        battles.add_relation(party(r.from), party(r.to), r.weight);
}

// Looks for the link in the one direction asked for, so Ivan to Maria and Maria to Ivan give
// different answers. The result is a bare pointer to a link the graph owns, or null when the pair
// has no record in that direction; it is good only as long as the graph keeps the link.
const FAIR_LINK* link_between(const FAIR_GRAPH& graph, const std::string& from, const std::string& to)
{
    for (const auto& link : graph.links())
        if (link->first->name == from && link->second->name == to)
            return link.get();
    return nullptr;
}

// ---------------------------------------------------------------------------
// The sides of a kill: Ivan kills Maria after the records.

struct SidesCase {
    const char* name;
    std::vector<Record> records;
    std::vector<std::string> killer_side;
    std::vector<std::string> victim_side;
    std::vector<std::string> others;
};

// GoogleTest finds this overload by argument lookup and shows the case by its name on a failure,
// instead of dumping the bytes of the structure.
void PrintTo(const SidesCase& c, std::ostream* os)
{
    *os << c.name;
}

class SidesTest : public ::testing::TestWithParam<SidesCase> {};

TEST_P(SidesTest, AroundTheKillerThenTheVictim)
{
    const SidesCase& c = GetParam();
    // A registry of its own for each case, not the game's shared instance(), so no case sees the
    // battles of another.
    FAIR_BATTLES battles;
    record_all(battles, c.records);
    const Sides sides = weigh(battles, "Ivan", "Maria");
    EXPECT_EQ(names_of(sides.killer), c.killer_side);
    EXPECT_EQ(names_of(sides.victim), c.victim_side);
    EXPECT_EQ(names_of(sides.others), c.others);
}

// The expected lists can be traced by hand. In "the largest set" Gleb has fought both Olga and
// Petr, so Ivan may stand with Gleb (2 players) or with Olga and Petr (3), and the larger set
// wins, leaving Gleb outside. In the help case 80 - 120 leaves -40, which separates nobody. For
// the 51 and 40 cases under 1500 the kill lifts the maximum to 1601, a third of which is about
// 533: 51 separates all the same, 40 does not.
const SidesCase sides_cases[] = {
    {"no links besides the kill", {}, {"Ivan"}, {"Maria"}, {}},
    {"two against one",
     {{"Ivan", "Maria", 200}, {"Gleb", "Maria", 200}, {"Maria", "Ivan", 150}},
     {"Ivan", "Gleb"}, {"Maria"}, {}},
    {"three who never fought each other",
     {{"Ivan", "Maria", 200}, {"Gleb", "Maria", 200}, {"Olga", "Maria", 200}, {"Maria", "Olga", 100}},
     {"Ivan", "Gleb", "Olga"}, {"Maria"}, {}},
    {"the victim's friend stands with her",
     {{"Ivan", "Maria", 200}, {"Ivan", "Olga", 200}, {"Olga", "Ivan", 100}},
     {"Ivan"}, {"Maria", "Olga"}, {}},
    {"two against two",
     {{"Ivan", "Maria", 200}, {"Gleb", "Olga", 200}, {"Olga", "Gleb", 100}, {"Gleb", "Maria", 100},
      {"Olga", "Ivan", 100}},
     {"Ivan", "Gleb"}, {"Maria", "Olga"}, {}},
    {"the largest set, not the first found",
     {{"Ivan", "Maria", 200}, {"Gleb", "Olga", 100}, {"Gleb", "Petr", 100}, {"Olga", "Maria", 100},
      {"Petr", "Maria", 100}, {"Gleb", "Maria", 100}},
     {"Ivan", "Olga", "Petr"}, {"Maria"}, {"Gleb"}},
    {"help outweighing harm is no fight",
     {{"Ivan", "Maria", 200}, {"Gleb", "Maria", 200}, {"Gleb", "Ivan", 80}, {"Gleb", "Ivan", -120}},
     {"Ivan", "Gleb"}, {"Maria"}, {}},
    {"a link of weight 0 keeps nobody in the battle",
     {{"Ivan", "Maria", 200}, {"Petr", "Ivan", 60}, {"Petr", "Ivan", -60}},
     {"Ivan"}, {"Maria"}, {"Petr"}},
    {"51 separates under any maximum",
     {{"Ivan", "Maria", 1500}, {"Gleb", "Ivan", 51}, {"Gleb", "Maria", 600}},
     {"Ivan"}, {"Maria"}, {"Gleb"}},
    {"40 is no fight below a third of the maximum",
     {{"Ivan", "Maria", 1500}, {"Gleb", "Ivan", 40}, {"Gleb", "Maria", 600}},
     {"Ivan", "Gleb"}, {"Maria"}, {}},
    // The maximum is the kill's 101: 40 is above a third of it, and stays
    // so while the sides are weighed.
    {"40 separates above a third of the maximum",
     {{"Gleb", "Ivan", 40}},
     {"Ivan"}, {"Maria", "Gleb"}, {}},
    {"a blow back makes a healed pair hostile",
     {{"Ivan", "Gleb", -300}, {"Gleb", "Ivan", 60}},
     {"Ivan"}, {"Maria", "Gleb"}, {}},
    // The killer's heals outweigh the kill: the victim is out of his battle
    // and no side can be told.
    {"the victim healed by the killer",
     {{"Ivan", "Maria", -500}},
     {}, {}, {"Ivan", "Maria"}},
};

INSTANTIATE_TEST_SUITE_P(Fair, SidesTest, ::testing::ValuesIn(sides_cases));

// Olga's 60 against Gleb keeps her off the killer's side, and having no quarrel with Maria she
// joins the victim. The lists are compared with their brackets on, which shows that display names
// come out and that the main player of each side stands first.
TEST(FairSides, ListTheDisplayNamesInGroupOrder)
{
    FAIR_BATTLES battles;
    record_all(battles, {{"Ivan", "Maria", 200}, {"Gleb", "Maria", 200}, {"Olga", "Gleb", 60}});
    const Sides sides = weigh(battles, "Ivan", "Maria");
    EXPECT_EQ(sides.killer, (std::vector<std::string>{"[Ivan]", "[Gleb]"}));
    EXPECT_EQ(sides.victim, (std::vector<std::string>{"[Maria]", "[Olga]"}));
}

// Runs the weighing at the limit and one node past it. With LIMIT - 2 attackers, Ivan and Maria
// bring the count to exactly the limit and the helpers join Ivan; with LIMIT - 1 there is one node
// too many, so each side shrinks to its own player and the helpers move to the others.
TEST(FairSides, AboveTheNodeLimitEachSideIsItsOwnPlayer)
{
    for (const int attackers : {FAIR_SIDES_NODE_LIMIT - 2, FAIR_SIDES_NODE_LIMIT - 1}) {
        SCOPED_TRACE(attackers);
        FAIR_BATTLES battles;
        battles.add_relation(party("Ivan"), party("Maria"), 100);
        std::vector<std::string> helpers;
        for (int i = 0; i < attackers; ++i) {
            // The name is the node's key, so each helper needs a different letter: HelperA,
            // HelperB and so on. A repeated name would fall on an existing node and the count of
            // nodes would come out too low.
            helpers.push_back("Helper" + std::string(1, char('A' + i)));
            battles.add_relation(party(helpers.back()), party("Maria"), 100);
        }
        // Started after the records, so the text holds what the weighing itself logs.
        LogCapture log;
        const Sides sides = weigh(battles, "Ivan", "Maria");
        const int nodes = attackers + 2;
        const bool weighed = nodes <= FAIR_SIDES_NODE_LIMIT;
        std::vector<std::string> with_helpers{"Ivan"};
        with_helpers.insert(with_helpers.end(), helpers.begin(), helpers.end());
        EXPECT_EQ(names_of(sides.killer), weighed ? with_helpers : std::vector<std::string>{"Ivan"});
        EXPECT_EQ(names_of(sides.victim), std::vector<std::string>{"Maria"});
        EXPECT_EQ(names_of(sides.others), weighed ? std::vector<std::string>{} : helpers);
        const std::string limit_line = "Fair battles: " + std::to_string(nodes) +
                                       " participants are too many to weigh; each side is its own player";
        // Checks both directions at once: the line must be there when the limit is passed and must
        // be missing when it is not.
        EXPECT_EQ(log.text().find(limit_line) != std::string::npos, !weighed) << log.text();
    }
}

// ---------------------------------------------------------------------------
// Records, nodes and links

TEST(FairGraph, RecordsInTheTwoDirectionsAreTwoLinks)
{
    FAIR_BATTLES battles;
    record_all(battles, {{"Ivan", "Maria", 30}, {"Maria", "Ivan", 20}, {"Ivan", "Maria", 25}});
    ASSERT_EQ(battles.graphs().size(), 1u);
    const FAIR_GRAPH& graph = *battles.graphs()[0];
    ASSERT_EQ(graph.links().size(), 2u);
    // The two records from Ivan add up, 30 + 25 = 55, while the 20 from Maria stays on a link of
    // its own. Each node lists the links that leave it and those that reach it, hence two per
    // node.
    EXPECT_EQ(link_between(graph, "Ivan", "Maria")->weight, 55);
    EXPECT_EQ(link_between(graph, "Maria", "Ivan")->weight, 20);
    for (const auto& node : graph.nodes())
        EXPECT_EQ(node->links.size(), 2u) << node->name;
}

// Gleb heals Maria while she is fighting Olga. The -250 lands on the link from Gleb to Maria and
// nowhere else: the two links of the fight keep their weights, and no link appears between the
// healer and the healed player's enemy.
TEST(FairGraph, AHealRecordsOnlyItsOwnLink)
{
    FAIR_BATTLES battles;
    record_all(battles, {{"Olga", "Maria", 300}, {"Maria", "Olga", 200}, {"Gleb", "Maria", -250}});
    const FAIR_GRAPH& graph = *battles.graphs()[0];
    ASSERT_EQ(graph.links().size(), 3u);
    EXPECT_EQ(link_between(graph, "Gleb", "Maria")->weight, -250);
    EXPECT_EQ(link_between(graph, "Olga", "Maria")->weight, 300);
    EXPECT_EQ(link_between(graph, "Maria", "Olga")->weight, 200);
    EXPECT_EQ(link_between(graph, "Gleb", "Olga"), nullptr);
    EXPECT_EQ(link_between(graph, "Olga", "Gleb"), nullptr);
}

// The maximum follows the highest weight a link has reached, not the present one: 300 - 300 leaves
// the link at 0 and the maximum at 300. The share of the maximum that separates two players is
// therefore not lowered by later heals.
TEST(FairGraph, TheMaximumWeightIsNeverLowered)
{
    FAIR_BATTLES battles;
    record_all(battles, {{"Ivan", "Maria", 300}, {"Ivan", "Maria", -300}});
    const FAIR_GRAPH& graph = *battles.graphs()[0];
    EXPECT_EQ(link_between(graph, "Ivan", "Maria")->weight, 0);
    EXPECT_EQ(graph.max_weight(), 300);
}

// The sums are held at the ends of the 32-bit range: INT_MAX + 1000 stays at the top and INT_MIN -
// 1000 at the bottom. A plain signed addition would overflow here, which is undefined in C++, and
// a wrapped sum would turn harm into help.
TEST(FairGraph, WeightsStopAtTheEndsOfTheRange)
{
    FAIR_BATTLES battles;
    record_all(battles, {{"Ivan", "Maria", INT_MAX}, {"Ivan", "Maria", 1000}, {"Maria", "Ivan", INT_MIN},
                         {"Maria", "Ivan", -1000}});
    const FAIR_GRAPH& graph = *battles.graphs()[0];
    EXPECT_EQ(link_between(graph, "Ivan", "Maria")->weight, INT32_MAX);
    EXPECT_EQ(link_between(graph, "Maria", "Ivan")->weight, INT32_MIN);
}

TEST(FairGraph, TwoCharactersOfOneNameShareOneNode)
{
    // Stand-ins for two characters: the graph keeps the last one seen and
    // never reads it.
    int first = 0;
    int second = 0;
    // Only the addresses matter. Neither pointer may be followed, since an int stands behind it
    // and not a character.
    CHAR_DATA* old_body = reinterpret_cast<CHAR_DATA*>(&first);
    CHAR_DATA* new_body = reinterpret_cast<CHAR_DATA*>(&second);
    FAIR_BATTLES battles;
    battles.add_relation(FAIR_PARTY{"Ivan", "[Ivan]", old_body}, party("Maria"), 60);
    battles.add_relation(FAIR_PARTY{"Ivan", "[Ivan]", new_body}, party("Maria"), 60);
    ASSERT_EQ(battles.graphs().size(), 1u);
    const FAIR_GRAPH& graph = *battles.graphs()[0];
    ASSERT_EQ(graph.nodes().size(), 2u);
    EXPECT_EQ(graph.find_node("Ivan")->character, new_body);
    EXPECT_EQ(link_between(graph, "Ivan", "Maria")->weight, 120);
}

// ---------------------------------------------------------------------------
// Battles joining and ending

TEST(FairBattles, ARecordBetweenTwoBattlesMergesThem)
{
    FAIR_BATTLES battles;
    record_all(battles, {{"Ivan", "Maria", 200}, {"Gleb", "Olga", 700}});
    ASSERT_EQ(battles.graphs().size(), 2u);
    battles.add_relation(party("Maria"), party("Gleb"), 80);
    ASSERT_EQ(battles.graphs().size(), 1u);
    const FAIR_GRAPH& graph = *battles.graphs()[0];
    std::vector<std::string> names;
    for (const auto& node : graph.nodes())
        names.push_back(node->name);
    // The nodes of the older battle come first and those of the other are appended in their own
    // order. The new link of 80 makes three links, and the 700 of the second battle becomes the
    // maximum of the joined one.
    EXPECT_EQ(names, (std::vector<std::string>{"Ivan", "Maria", "Gleb", "Olga"}));
    EXPECT_EQ(graph.links().size(), 3u);
    EXPECT_EQ(graph.max_weight(), 700);
    EXPECT_EQ(graph.active_count(), 4);
}

TEST(FairBattles, AMergeAddsTheSameLinksAndJoinsTheNodes)
{
    int seen_last = 0;
    CHAR_DATA* olga_now = reinterpret_cast<CHAR_DATA*>(&seen_last);
    FAIR_GRAPH into;
    into.add_relation(party("Ivan"), party("Maria"), 30);
    into.add_relation(party("Olga"), party("Ivan"), 10);
    // Olga is unmarked here but marked in the other graph, so the merge has two different flags to
    // combine, and a character pointer that only the other graph knows.
    into.unmark("Olga");
    FAIR_GRAPH other;
    other.add_relation(party("Ivan"), party("Maria"), 40);
    other.add_relation(FAIR_PARTY{"Olga", "[Olga]", olga_now}, party("Petr"), 20);

    into.merge(other);

    // Ivan, Maria and Olga are in both graphs and Petr in one, so four nodes remain. Of the links,
    // Ivan to Maria is in both and becomes 30 + 40 = 70, which neither graph had as its maximum
    // before; the other two are taken as they are.
    ASSERT_EQ(into.nodes().size(), 4u);
    EXPECT_EQ(into.find_node("Olga")->active, 1) << "the active flags are or-ed";
    EXPECT_EQ(into.find_node("Olga")->character, olga_now) << "an active node brings its character";
    EXPECT_EQ(into.links().size(), 3u);
    EXPECT_EQ(link_between(into, "Ivan", "Maria")->weight, 70);
    EXPECT_EQ(link_between(into, "Olga", "Petr")->weight, 20);
    EXPECT_EQ(into.max_weight(), 70) << "a sum is a weight the links have reached";
    // Every link in a node's list must start or end at that very node object. A link still
    // pointing at a node of the emptied graph would fail here even if the names were equal.
    for (const auto& node : into.nodes())
        for (const FAIR_LINK* link : node->links)
            EXPECT_TRUE(link->first == node.get() || link->second == node.get()) << node->name;
    EXPECT_TRUE(other.nodes().empty());
}

// Walks one player through being forgotten, coming back and starting elsewhere. Forgetting takes
// away the mark and not the node, and a battle lives while at least two of its nodes are marked.
TEST(FairBattles, ForgettingEndsBattlesWithFewerThanTwoWhoCount)
{
    FAIR_BATTLES battles;
    record_all(battles, {{"Ivan", "Maria", 100}});
    battles.forget("Ivan");
    EXPECT_TRUE(battles.graphs().empty()) << "one of two forgotten";

    record_all(battles, {{"Ivan", "Maria", 100}, {"Gleb", "Maria", 100}});
    battles.forget("Gleb");
    ASSERT_EQ(battles.graphs().size(), 1u);
    // Refers to the graph object itself, not to a slot of the registry's list, so it stays usable
    // while further battles are added, up to the call that ends this battle.
    const FAIR_GRAPH& graph = *battles.graphs()[0];
    EXPECT_EQ(graph.nodes().size(), 3u) << "a forgotten node stays";
    EXPECT_FALSE(graph.has_marked_node("Gleb"));
    EXPECT_EQ(graph.active_count(), 2);

    // A new blow of his joins him to the battle he is still known in by
    // his victim.
    battles.add_relation(party("Gleb"), party("Ivan"), 100);
    ASSERT_EQ(battles.graphs().size(), 1u);
    EXPECT_TRUE(graph.has_marked_node("Gleb"));

    // Forgotten, he starts a battle of his own with a stranger.
    battles.forget("Gleb");
    // Neither Gleb, now unmarked, nor Petr counts in a battle at this moment, so the record opens
    // a second one. Gleb then has a node in both graphs, marked only in the new one.
    battles.add_relation(party("Gleb"), party("Petr"), 100);
    ASSERT_EQ(battles.graphs().size(), 2u);
    EXPECT_EQ(battles.graphs()[1]->nodes().size(), 2u);
    std::vector<std::string> others;
    // Gleb is looked up where he is marked, so the answer is Petr and not Ivan or Maria from the
    // old battle. The lists to leave out hold display names, and the return value is the number of
    // names added.
    EXPECT_EQ(battles.other_participants("Gleb", others, {"[Gleb]"}, {}), 1);
    EXPECT_EQ(others, std::vector<std::string>{"[Petr]"});

    // Three nodes remain in the first battle, but Ivan and Gleb are unmarked, so one player counts
    // and the battle ends. The reference taken above must not be read after this call.
    battles.forget("Ivan");
    EXPECT_EQ(battles.graphs().size(), 1u) << "Maria alone counts in the first";
}

TEST(FairBattles, NobodyOutsideTheBattlesHasSidesOrCompanions)
{
    FAIR_BATTLES battles;
    record_all(battles, {{"Ivan", "Maria", 100}});
    // Empties the registry, so the later questions cover both a name it has not met and one whose
    // battle is over. The lists must stay empty and the count be 0.
    battles.forget("Maria");
    Sides sides;
    battles.get_groups("Olga", "Ivan", sides.killer, sides.victim);
    EXPECT_TRUE(sides.killer.empty());
    EXPECT_TRUE(sides.victim.empty());
    EXPECT_EQ(battles.other_participants("Olga", sides.others, {}, {}), 0);
    EXPECT_TRUE(sides.others.empty());
}

// ---------------------------------------------------------------------------
// Log lines

TEST(FairLog, TheWeighingIsLoggedWithNodesLinksAndSizes)
{
    FAIR_BATTLES battles;
    record_all(battles, {{"Ivan", "Maria", 200}, {"Gleb", "Maria", 150}});
    // Opened after the records so that the text comes from the weighing. The 200 from Ivan reads
    // as 301 in the log because the kill's 101 is on the link while the line is written; Gleb's
    // 150 is unchanged. The names follow the order of the records.
    LogCapture log;
    weigh(battles, "Ivan", "Maria");
    const std::string text = log.text();
    EXPECT_NE(text.find("Fair battles: getGroup(Ivan, Maria). Nodes = Ivan Maria Gleb \r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Fair battles: Links = From Ivan to Maria weight 301, From Gleb to Maria weight 150, \r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Fair battles: groups have size 2 and 1\r\n"), std::string::npos) << text;
}

// The kill lifts -500 only to -399, so the killer has no hostile link to the victim and she is not
// in his battle. The weighing reports this and stops before the line with the sizes, which is why
// that line must be missing.
TEST(FairLog, AVictimOutOfTheBattleIsAnError)
{
    FAIR_BATTLES battles;
    record_all(battles, {{"Ivan", "Maria", -500}});
    LogCapture log;
    weigh(battles, "Ivan", "Maria");
    EXPECT_TRUE(has_bug(log.text(), "Maria not found in graph.")) << log.text();
    EXPECT_EQ(log.text().find("groups have size"), std::string::npos) << log.text();
}

// ---------------------------------------------------------------------------
// In the game: what feeds the graph, the trophy, the end of adrenaline.

std::string display_of(CHAR_DATA* ch)
{
    // The returned std::string copies the text while this buffer still exists.
    char name[GRAM_TEXT_SIZE];
    return ch->bilingual_name(name, '1', true);
}

// Searches the battles of the shared registry by the characters' names, in the one direction
// given, and returns null if no battle has such a link.
const FAIR_LINK* game_link(CHAR_DATA* from, CHAR_DATA* to)
{
    for (const auto& graph : FAIR_BATTLES::instance().graphs())
        if (const FAIR_LINK* link = link_between(*graph, from->name, to->name))
            return link;
    return nullptr;
}

// Ivan, Maria and Gleb, level 1 without armour or resistances, with 300
// hit points; the wolf may serve Ivan.
class FairInTheGame : public ::testing::Test {
public:
    // The override is read in the initializer list, before the body replaces it, so the destructor
    // can put the former value back.
    FairInTheGame() : saved_override_(random_override())
    {
        random_set_override(0);
        gleb = w.add_player("Gleb", "Глеб||а|у|а|ом|е", SEX_MALE, 1, w.square);
        wolf = w.add_mobile(w.wolf_proto, w.square);
        for (CHAR_DATA* ch : {w.ivan, w.maria, gleb, wolf}) {
            ch->level = 1;
            // Half of the hit points leaves room both ways: a blow of 45 does not kill and a heal
            // of 45 is not cut off at the maximum. The round 300 also makes the expected weights
            // easy to work out.
            ch->max_hit = ch->perm_hit = 300;
            ch->hit = 150;
            for (int& a : ch->armor)
                a = 0;
            for (int& r : ch->resist)
                r = 0;
            out.attach(ch);
        }
    }
    ~FairInTheGame() override
    {
        random_set_override(saved_override_);
        // The murder records are shared by the whole program, so those left by the blows and the
        // kill have to go before the next test.
        Murder::instance().clear();
    }

    // The player corpse and the finger.
    void add_death_prototypes()
    {
        AREA_DATA* limbo = w.add_area("Limbo", "Лимб||а|у||ом|е", 1, 99);
        OBJ_INDEX_DATA* corpse =
            w.add_obj_proto(limbo, OBJ_VNUM_CORPSE_PC, ITEM_CORPSE_PC, "труп corpse", "труп||а|у||ом|е %s");
        set_text(corpse->long_descr, "Здесь лежит труп %s, %d%% цел.");
        w.add_obj_proto(limbo, OBJ_VNUM_TROPHY, ITEM_TREASURE, "палец finger", "пал|ец|ьца|ьцу|ец|ьцем|ьце");
    }

    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* gleb = nullptr;
    CHAR_DATA* wolf = nullptr;

private:
    int saved_override_;
};

TEST_F(FairInTheGame, BlowsAndHealsBetweenPlayersCountInThousandthsOfLife)
{
    enum class Who { Nobody, Ivan, Gleb, Wolf, Maria };
    struct Case {
        const char* name;
        bool blow; // else a heal
        Who actor;
        Who target;
        bool wolf_serves_ivan;
        Who credited;
    };
    const Case cases[] = {
        {"a player's blow", true, Who::Gleb, Who::Maria, false, Who::Gleb},
        {"a servant's blow counts for its master", true, Who::Wolf, Who::Maria, true, Who::Ivan},
        {"a free mobile's blow", true, Who::Wolf, Who::Maria, false, Who::Nobody},
        {"a player's blow at a mobile", true, Who::Gleb, Who::Wolf, false, Who::Nobody},
        {"a blow at oneself", true, Who::Gleb, Who::Gleb, false, Who::Nobody},
        {"a player's heal", false, Who::Gleb, Who::Maria, false, Who::Gleb},
        {"a servant's heal counts for its master", false, Who::Wolf, Who::Maria, true, Who::Ivan},
        {"a heal of oneself", false, Who::Gleb, Who::Gleb, false, Who::Nobody},
    };
    // Turns the names used in the table into the fixture's characters. Nobody gives null, which
    // the loop reads as "no link is expected".
    auto who = [this](Who w_) -> CHAR_DATA* {
        switch (w_) {
        case Who::Ivan:
            return w.ivan;
        case Who::Gleb:
            return gleb;
        case Who::Wolf:
            return wolf;
        case Who::Maria:
            return w.maria;
        case Who::Nobody:
            break;
        }
        return nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty registry, because a link left by the previous case would
        // hide a missing record or add to the weight.
        FAIR_BATTLES::instance().clear();
        CHAR_DATA* target = who(c.target);
        wolf->master = c.wolf_serves_ivan ? w.ivan : nullptr;
        target->hit = 150;
        if (c.blow)
            deal_damage(who(c.actor), target, 45, PLAIN_BLOW + 3, DAM_SLASH, DAMAGE_NO_ENGAGE, 0);
        else
            spell_heal(45, 0, who(c.actor), target, AFFECT_FROM_SPELL, "");
        // The weight is worked out from the change that took place, not from the 45 asked for. The
        // check against 0 keeps the cases without a link from passing merely because nothing
        // happened.
        const int changed = target->hit - 150;
        ASSERT_NE(changed, 0);
        CHAR_DATA* credited = who(c.credited);
        if (!credited) {
            EXPECT_TRUE(FAIR_BATTLES::instance().graphs().empty());
            continue;
        }
        const FAIR_LINK* link = game_link(credited, target);
        ASSERT_NE(link, nullptr);
        // Harm lowers hit and must give a positive weight, hence the minus. A loss of 45 out of
        // 300 gives 45 * 1000 / 300 = 150, and a heal of 45 gives -150.
        EXPECT_EQ(link->weight, -changed * 1000 / 300);
        EXPECT_EQ(link->first->display_name, display_of(credited));
    }
    wolf->master = nullptr;
}

TEST_F(FairInTheGame, TheTrophyNamesBothSidesAndTheOthers)
{
    add_death_prototypes();
    CHAR_DATA* olga = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 1, w.market);
    // Olga has fought both Maria and Gleb. She cannot stand with the victim, nor on a side that
    // has Gleb on it, so she ends up among the other participants, even though she is in another
    // room than the kill.
    FAIR_BATTLES::add_relation(w.ivan, w.maria, 200);
    FAIR_BATTLES::add_relation(gleb, w.maria, 200);
    FAIR_BATTLES::add_relation(w.maria, w.ivan, 100);
    FAIR_BATTLES::add_relation(olga, w.maria, 100);
    FAIR_BATTLES::add_relation(olga, gleb, 100);

    w.maria->gold = w.maria->silver = 0;
    make_corpse(w.ivan, w.maria, -2);

    OBJ_DATA* finger = nullptr;
    // The trophy is expected in the killer's own inventory and is told by the number of its
    // prototype, since its texts are rewritten for the victim.
    for (OBJ_DATA* obj = w.ivan->carrying; obj; obj = obj->next_content)
        if (obj->prototype && obj->prototype->vnum == OBJ_VNUM_TROPHY)
            finger = obj;
    ASSERT_NE(finger, nullptr);
    // Two against one, Ivan and Gleb against Maria, is what puts the words about greater numbers
    // into the short description.
    EXPECT_NE(std::string(finger->short_descr).find(" с численным преимуществом "), std::string::npos)
        << finger->short_descr;
    const std::string text = finger->description.c_str();
    EXPECT_NE(text.find("Союзники {W{EIvan{E{PИвана{P{w:\r\n" + display_of(w.ivan) + ", " + display_of(gleb) +
                        ".\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Союзники {W{EMaria{E{PМарии{P{w:\r\n" + display_of(w.maria) + ".\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Другие участники боя: " + display_of(olga) + "."), std::string::npos) << text;
    EXPECT_EQ(game_link(w.ivan, w.maria)->weight, 200) << "the kill counts only while the sides are weighed";
}

TEST_F(FairInTheGame, TheEndOfAdrenalineEndsTheBattle)
{
    FAIR_BATTLES::add_relation(w.ivan, w.maria, 200);
    w.ivan->pcdata->strong_adrenaline_end = current_time + 60;
    w.ivan->adrenaline_update();
    EXPECT_EQ(FAIR_BATTLES::instance().graphs().size(), 1u) << "still excited";
    // An end that lies in the past lets the update forget Ivan. That leaves Maria as the one
    // marked player, and a battle with fewer than two is removed.
    w.ivan->pcdata->strong_adrenaline_end = -1;
    w.ivan->adrenaline_update();
    EXPECT_TRUE(FAIR_BATTLES::instance().graphs().empty());
}

} // namespace fair
