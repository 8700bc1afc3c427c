// The skill table and its groups: the compiled data against the rules the
// game relies on (each rule also shown catching a broken copy), the rows
// the game names in full, the boot's completion and its fatal checks on
// small tables, the damage tuning file, and the lookups by name.
#include "skills.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "act.h"
#include "lookup.h"
#include "mem.h"
#include "druid_spells.h"
#include "illusion_spells.h"
#include "ninja_spells.h"
#include "breath_spells.h"
#include "cure_spells.h"
#include "harm_spells.h"
#include "gateway_spells.h"
#include "info_spells.h"
#include "making_spells.h"
#include "transport_spells.h"
#include "paladin_spells.h"
#include "protect_spells.h"
#include "necro_spells.h"
#include "spell_classes.h"
#include "wizard_spells.h"
#include "tables.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// The data as compiled, before the boot completes it: rows 1..415 and
// groups 1..57 (index 0 unused).
std::vector<SKILL_ENTRY> compiled_rows()
{
    // The included text supplies the initializers. The array is built once and each call returns a
    // fresh copy, so a test can spoil its rows without touching the next test's.
    static const SKILL_ENTRY rows[] = {
#include "skill_rows.inc"
    };
    // The one blank element in front moves every compiled row up by one, so that the index equals
    // the skill number.
    std::vector<SKILL_ENTRY> all(1);
    all.insert(all.end(), std::begin(rows), std::end(rows));
    return all;
}

std::vector<SKILL_GROUP_ENTRY> compiled_groups()
{
    static const SKILL_GROUP_ENTRY groups[] = {
#include "skill_group_rows.inc"
    };
    // The blank element makes index k the place of group number -k, as data_faults and its
    // rating_of expect.
    std::vector<SKILL_GROUP_ENTRY> all(1);
    all.insert(all.end(), std::begin(groups), std::end(groups));
    return all;
}

// A private, changeable copy of the compiled tables. Flags, ratings and member slots belong to the
// copy, but its pointers still lead to the shared texts and number variables, so a test may
// redirect a pointer but must not write through it.
struct Data {
    std::vector<SKILL_ENTRY> rows = compiled_rows();
    std::vector<SKILL_GROUP_ENTRY> groups = compiled_groups();

    // Returns the first row with exactly this name, as a reference into the copy. An unknown name
    // throws, so a misspelled name in a test fails it and cannot pass as a change that did
    // nothing.
    SKILL_ENTRY& row(const char* name)
    {
        for (SKILL_ENTRY& r : rows)
            if (r.name && !strcmp(r.name, name))
                return r;
        throw std::runtime_error(std::string("no row ") + name);
    }
    SKILL_GROUP_ENTRY& group(const char* name)
    {
        for (SKILL_GROUP_ENTRY& g : groups)
            if (g.name && !strcmp(g.name, name))
                return g;
        throw std::runtime_error(std::string("no group ") + name);
    }
    // Counts the slots before the first null. The bound of 100 stops the scan when no null is
    // there, so a result of 100 means an unterminated group; data_faults tests for it with n > 99.
    int member_count(const SKILL_GROUP_ENTRY& g) const
    {
        int n = 0;
        while (n < 100 && g.members[n])
            ++n;
        return n;
    }
};

// A null pointer and an empty string count alike as missing, so callers need no null check of
// their own.
bool empty_text(const char* text) { return !text || !*text; }

// The order follows the marker bits: entry s belongs to SKILL_NECROMANCER << s, and the price sums
// below are indexed the same way.
const char* const SUPERCLASS_NAMES[] = {"necromancer", "paladin", "knight", "wizard", "ninja", "druid", "lycanthrope"};

// Every rule the compiled data must keep; one line per fault found.
std::vector<std::string> data_faults(const Data& d)
{
    // Faults are collected and the scan goes on, so one broken field may give several lines. The
    // tests that break a copy look for their own line among them.
    std::vector<std::string> faults;
    auto fault = [&](const std::string& text) { faults.push_back(text); };
    // These skills must have -2 in all four ratings, and every other row must have no rating of -2
    // or lower.
    const std::set<std::string> nobody = {"runes", "change sex", "headache", "general purpose", "high explosive",
                                          "swim", "tail"};
    const std::set<std::string> centaur = {"riding", "mounted fighting", "mounted casting", "charge"};
    int not_spells = 0;
    int superclass_sum[7] = {};
    // 416 is the 415 compiled rows plus the blank index 0, which the message takes off again.
    if (d.rows.size() != 416)
        fault("rows: " + std::to_string(d.rows.size() - 1));
    for (size_t sn = 1; sn < d.rows.size(); ++sn) {
        const SKILL_ENTRY& r = d.rows[sn];
        const std::string name = r.name ? r.name : "";
        const std::string at = "row " + std::to_string(sn) + " " + name + ": ";
        // The form of the declinable name is looked at only when all four texts are present. It
        // must begin with the English name and a bar, as in "acid blast|поток||а|у||ом|е кислоты";
        // rfind from position 0 matches at the very start and nowhere else.
        if (name.empty() || empty_text(r.rus_name) || empty_text(r.declined) || empty_text(r.description))
            fault(at + "a name or description missing");
        else if (std::string(r.declined).rfind(name + "|", 0) != 0)
            fault(at + "declinable name does not start with the English name");
        // Reads the value behind the pointer, so the number variables must already be filled when
        // this runs. Bless pointed at another variable is caught because the value there is not
        // its row index.
        if (!r.number || *r.number != int(sn))
            fault(at + "skill-number variable");
        if (!(r.flags & SKILL_SPELL))
            ++not_spells;
        // A target that names a place for objects needs TAR_OBJ as well; the boot ends the process
        // on the same fault.
        if ((r.target & TAR_OBJ_PLACES) && !(r.target & TAR_OBJ))
            fault(at + "TAR_OBJ missed");
        if (r.damage_kind < 0 || r.damage_kind > 21 || r.gender < 0 || r.gender > 3)
            fault(at + "damage kind or gender");
        if (r.min_position != 4 && r.min_position != 5 && r.min_position != 7 && r.min_position != 8)
            fault(at + "position");
        // The two tests differ on purpose: the first wants exactly -2 in all four columns, the
        // second finds a single value of -2 or below, so a stray -3 in an ordinary row is a fault
        // too.
        const bool rated_nobody = std::all_of(r.ratings, r.ratings + 4, [](int v) { return v == -2; });
        const bool any_nobody = std::any_of(r.ratings, r.ratings + 4, [](int v) { return v <= -2; });
        if (nobody.count(name) ? !rated_nobody : any_nobody)
            fault(at + "rating -2");
        // Compares both ways: the bit on a skill outside the set is a fault, and so is its absence
        // on one inside it.
        if (bool(r.flags & SKILL_CENTAUR) != bool(centaur.count(name)))
            fault(at + "centaur bit");
        // The boot works these two bits out itself, so finding them in the compiled data means a
        // row was written with a result in place of its input.
        if (r.flags & (SKILL_SUPERCLASS | SKILL_PRICE_SUMMED))
            fault(at + "a bit the boot sets");
        // A marker alone does not make a superclass skill: the row must also lack every mobile
        // class bit. Armor carries markers together with class bits and is left out here and in
        // the sums.
        if ((r.high_flags & SKILL_SUPERCLASS_MARKERS) && !(r.flags & SKILL_MOBILE_CLASS_BITS)) {
            const int levels[4] = {40, 103, 103, 103};
            // Column 1 is left free, since charge has 1 there and fancy 4; columns 2 and 3 must be
            // -1.
            if (!std::equal(levels, levels + 4, r.levels) || r.ratings[0] <= 0 || r.ratings[2] != -1 ||
                r.ratings[3] != -1)
                fault(at + "superclass levels or ratings");
            // A skill shared by several superclasses counts in full for each of them. Charge has
            // markers 0x18, the paladin and knight bits, so its price of 18 goes into both sums.
            for (int s = 0; s < 7; ++s)
                if (r.high_flags & (SKILL_NECROMANCER << s))
                    superclass_sum[s] += r.ratings[0];
        }
    }
    // Names and labels tell one row from another.
    std::map<std::string, size_t> seen[3];
    // Each kind of name has a map of its own, so a Russian name may equal another row's label;
    // only two equal texts of the same kind are a fault.
    for (size_t sn = 1; sn < d.rows.size(); ++sn) {
        const char* texts[3] = {d.rows[sn].rus_name, d.rows[sn].short_name, d.rows[sn].rus_short_name};
        for (int i = 0; i < 3; ++i) {
            // A row may go without a label, and blank ones must not clash with each other.
            if (empty_text(texts[i]))
                continue;
            // emplace keeps the first owner of a text, so the message can name both rows: giving
            // shield hit the label of bash reports rows 111 and 172.
            auto [at, fresh] = seen[i].emplace(texts[i], sn);
            if (!fresh)
                fault("rows " + std::to_string(at->second) + " and " + std::to_string(sn) + " share a name");
        }
    }
    if (not_spells != 144)
        fault("rows that are not spells: " + std::to_string(not_spells));
    // The skills of each superclass must cost 300 together. Raising fancy by 1 makes the wizard
    // sum 301, so a change of one price has to be balanced within every superclass that shares the
    // skill.
    for (int s = 0; s < 7; ++s)
        if (superclass_sum[s] != 300)
            fault(std::string(SUPERCLASS_NAMES[s]) + " skills priced " + std::to_string(superclass_sum[s]));

    // The sign chooses the table: 145 reads row 145, while -57 reads group 57.
    auto rating_of = [&](int number, int column) {
        return number > 0 ? d.rows[size_t(number)].ratings[column] : d.groups[size_t(-number)].ratings[column];
    };
    if (d.groups.size() != 58)
        fault("groups: " + std::to_string(d.groups.size() - 1));
    for (size_t k = 1; k < d.groups.size(); ++k) {
        const SKILL_GROUP_ENTRY& g = d.groups[k];
        const std::string name = g.name ? g.name : "";
        const std::string at = "group -" + std::to_string(k) + " " + name + ": ";
        if (name.empty() || empty_text(g.rus_name) || empty_text(g.declined) || empty_text(g.description))
            fault(at + "a name or description missing");
        // Group numbers are negative, so that a member list can hold skills and groups side by
        // side.
        if (!g.number || *g.number != -int(k))
            fault(at + "group-number variable");
        if (bool(g.flags & SKILL_CENTAUR) != (name == "horseman"))
            fault(at + "centaur bit");
        const int n = d.member_count(g);
        if (n > 99)
            fault(at + "no terminator");
        // The values behind the pointers are collected here. Members outside the tables are
        // reported and left out, because the checks below use these values as indexes.
        std::vector<int> members;
        for (int i = 0; i < n; ++i) {
            const int m = *g.members[i];
            if (m == 0 || m >= int(d.rows.size()) || -m >= int(d.groups.size()))
                fault(at + "a member outside the tables");
            else
                members.push_back(m);
        }
        for (size_t i = 0; i < members.size(); ++i) {
            // j runs over the whole list, not just past i, because a nested group may stand before
            // or after the skill it repeats. The i < j condition then reports an equal pair once
            // only.
            for (size_t j = 0; j < members.size(); ++j) {
                if (i < j && members[i] == members[j])
                    fault(at + "double member " + std::to_string(members[i]));
                if (members[j] < 0 && members[i] > 0) {
                    // Looks one level down: a skill is compared with the direct members of the
                    // nested group and not with groups inside that one.
                    const SKILL_GROUP_ENTRY& nested = d.groups[size_t(-members[j])];
                    for (int x = 0; x < d.member_count(nested); ++x)
                        if (*nested.members[x] == members[i])
                            fault(at + "member " + std::to_string(members[i]) + " also in a nested group");
                }
            }
        }
        // In a summed column every member, nested ones too, has a price.
        for (int column = 0; column < 4; ++column) {
            // A column with a price of its own needs nothing from its members; only PRICE_SUM
            // columns are followed.
            if (g.ratings[column] != PRICE_SUM)
                continue;
            // A work list that grows while it is read, which is why the loop goes by index:
            // push_back may move the elements. The limit of 1000 ends the walk if groups contain
            // each other in a circle.
            std::vector<int> open = members;
            for (size_t i = 0; i < open.size() && i < 1000; ++i) {
                const int rating = rating_of(open[i], column);
                // Only a nested group that is itself summed in this column is opened. One with its
                // own positive price counts as priced, and anything else at 0 or below is a fault.
                if (rating == PRICE_SUM && open[i] < 0) {
                    const SKILL_GROUP_ENTRY& nested = d.groups[size_t(-open[i])];
                    for (int x = 0; x < d.member_count(nested); ++x)
                        open.push_back(*nested.members[x]);
                } else if (rating <= 0) {
                    fault(at + "unpriced member " + std::to_string(open[i]) + " in summed column " +
                          std::to_string(column));
                }
            }
        }
    }
    return faults;
}

// One text serves both uses: comparing it with "" shows every fault at once, and a case can search
// it for its own line.
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(SkillData, KeepsEveryRule)
{
    EXPECT_EQ(joined(data_faults(Data{})), "");
}

// Shows that the checks can fail. Each case spoils one thing in a fresh copy and expects the
// matching line, so a rule that stopped working would be noticed even while the real data is good.
TEST(SkillData, EachRuleCatchesABrokenCopy)
{
    struct Case {
        const char* what;
        std::function<void(Data&)> breaks;
        const char* fault;
    };
    // Static storage lets the lambdas use it without a capture. Its value of 0 equals no real
    // skill or group number, so it serves both as a wrong number variable and as a member outside
    // the tables.
    static int stray_variable = 0;
    const Case cases[] = {
        {"no Russian name", [](Data& d) { d.row("bless").rus_name = ""; }, "bless: a name or description missing"},
        {"no declinable name", [](Data& d) { d.row("bless").declined = ""; }, "bless: a name or description"},
        {"no description", [](Data& d) { d.row("bless").description = ""; }, "bless: a name or description"},
        {"a declinable name of another skill", [](Data& d) { d.row("bless").declined = "curse|проклятие"; },
         "bless: declinable name"},
        {"another row's variable", [](Data& d) { d.row("bless").number = &stray_variable; },
         "bless: skill-number variable"},
        {"a superclass skill priced higher", [](Data& d) { d.row("fancy").ratings[0] += 1; },
         "wizard skills priced 301"},
        {"a superclass skill for a mobile class", [](Data& d) { d.row("fancy").flags |= SKILL_MAGE_MOBILE; },
         "wizard skills priced"},
        {"an object place without TAR_OBJ", [](Data& d) { d.row("bless").target = TAR_OBJ_INVENTORY; },
         "bless: TAR_OBJ missed"},
        {"a double member", [](Data& d) { d.group("zur basics").members[3] = d.group("zur basics").members[0]; },
         "zur basics: double member"},
        {"a member also in a nested group",
         [](Data& d) {
             SKILL_GROUP_ENTRY& all = d.group("all");
             const int n = d.member_count(all);
             // n is the index of the terminating null, so this appends a member. The group has 32
             // of them, far from filling its slots.
             all.members[n] = &gsn_dagger; // the mage basics hold it
         },
         "all: member 102 also in a nested group"},
        {"a member not for the class in a summed group",
         [](Data& d) { d.row("astrology").ratings[2] = -1; }, "arcane: unpriced member"},
        {"a member nobody learns in a summed group",
         [](Data& d) {
             SKILL_GROUP_ENTRY& arcane = d.group("arcane");
             // Runes is rated -2 in all columns, so any summed column of this group meets a member
             // without a price.
             arcane.members[d.member_count(arcane)] = &gsn_runes;
         },
         "arcane: unpriced member 145"},
        {"-2 on one more row", [](Data& d) { d.row("bless").ratings[1] = -2; }, "bless: rating -2"},
        {"-2 taken from runes", [](Data& d) { d.row("runes").ratings[3] = 1; }, "runes: rating -2"},
        {"centaur bit on another row", [](Data& d) { d.row("bash").flags |= SKILL_CENTAUR; }, "bash: centaur bit"},
        {"centaur bit taken from charge", [](Data& d) { d.row("charge").flags &= ~SKILL_CENTAUR; },
         "charge: centaur bit"},
        {"centaur bit taken from horseman", [](Data& d) { d.group("horseman").flags &= ~SKILL_CENTAUR; },
         "horseman: centaur bit"},
        {"armor without class bits", [](Data& d) { d.row("armor").flags &= ~SKILL_MOBILE_CLASS_BITS; },
         "skills priced"},
        {"one more spell bit", [](Data& d) { d.row("bash").flags |= SKILL_SPELL; }, "not spells: 143"},
        {"a superclass skill in a class column", [](Data& d) { d.row("fancy").levels[2] = 30; },
         "fancy: superclass levels"},
        {"a label of another row", [](Data& d) { d.row("shield hit").short_name = d.row("bash").short_name; },
         "rows 111 and 172 share a name"},
        {"a position not in use", [](Data& d) { d.row("bash").min_position = 6; }, "bash: position"},
        {"a gender past plural", [](Data& d) { d.row("bash").gender = 4; }, "bash: damage kind or gender"},
        {"a bit only the boot sets", [](Data& d) { d.row("fancy").flags |= SKILL_SUPERCLASS; },
         "fancy: a bit the boot sets"},
        {"a group without a description", [](Data& d) { d.group("combat").description = ""; },
         "combat: a name or description missing"},
        {"a group with another's variable", [](Data& d) { d.group("combat").number = &gsn_group_attack; },
         "combat: group-number variable"},
        {"a group without a terminator",
         [](Data& d) {
             // The loop variable is a reference to the pointer, so every slot is overwritten and
             // no null remains. The 100 equal members also give 4950 double-member lines, which do
             // no harm because only the expected text is searched for.
             for (const int*& member : d.group("combat").members)
                 member = &gsn_bash;
         },
         "combat: no terminator"},
        {"a member of no row", [](Data& d) { d.group("combat").members[0] = &stray_variable; },
         "combat: a member outside the tables"},
        {"a damage kind past the table", [](Data& d) { d.row("bash").damage_kind = 22; }, "bash: damage kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew on each pass, so one case's damage cannot hide or cause the fault of the
        // next.
        Data d;
        c.breaks(d);
        const std::string faults = joined(data_faults(d));
        EXPECT_NE(faults.find(c.fault), std::string::npos) << faults;
    }
}

// Pins whole rows as literals, so an edit to the data shows up even where it breaks no general
// rule. Rows whose flags the boot changes are read from a compiled copy, the others from the live
// table.
TEST(SkillData, RowsTheGameGivesInFull)
{
    const SKILL_ENTRY& acid = skill_table[1];
    EXPECT_STREQ(acid.name, "acid blast");
    EXPECT_STREQ(acid.rus_name, "поток кислоты");
    EXPECT_STREQ(acid.declined, "acid blast|поток||а|у||ом|е кислоты");
    EXPECT_STREQ(acid.description, "Бьёт жертву потоком кислоты");
    EXPECT_EQ(std::vector<int>(acid.levels, acid.levels + 4), (std::vector<int>{28, 103, 35, 32}));
    EXPECT_EQ(std::vector<int>(acid.ratings, acid.ratings + 4), (std::vector<int>{1, -1, 2, 2}));
    EXPECT_EQ(acid.number, &gsn_acid_blast);
    EXPECT_EQ(acid.flags, 0x0302e800u);
    EXPECT_EQ(acid.high_flags, 0u);
    EXPECT_EQ(acid.target, 9);
    EXPECT_EQ(acid.min_position, 7);
    EXPECT_EQ(acid.min_mana, 20);
    EXPECT_EQ(acid.beats, 12);
    EXPECT_EQ(acid.gender, 1);
    EXPECT_STREQ(acid.noun, "поток||а|у||ом|е кислоты");
    EXPECT_EQ(acid.illusion_resistance, 3);
    EXPECT_EQ(acid.damage_kind, 7);
    EXPECT_STREQ(acid.short_name, "ablast");
    EXPECT_STREQ(acid.rus_short_name, "потокк");
    EXPECT_EQ(acid.duration, 0);
    EXPECT_EQ(acid.alchemy_energy, 0);

    const SKILL_ENTRY& armor = skill_table[2];
    EXPECT_STREQ(armor.name, "armor");
    EXPECT_EQ(std::vector<int>(armor.levels, armor.levels + 4), (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(std::vector<int>(armor.ratings, armor.ratings + 4), (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(armor.flags, 0x0043a900u) << "class bits keep it from being a superclass skill";
    // 0x1ac is 0x4, 0x8, 0x20, 0x80 and 0x100: the necromancer, paladin, wizard, druid and
    // lycanthrope markers, as the class table test below ties them to the superclass rows.
    EXPECT_EQ(armor.high_flags, 0x1acu);
    EXPECT_EQ(armor.target, 10);
    EXPECT_EQ(armor.min_position, 8);
    EXPECT_EQ(armor.min_mana, 5);
    EXPECT_EQ(armor.beats, 12);
    EXPECT_EQ(armor.gender, 2);
    EXPECT_STREQ(armor.wear_off, "Твоя волшебная защита исчезает.");
    EXPECT_STREQ(armor.wear_off_room, "Защита $cr исчезла.");
    EXPECT_EQ(armor.damage_kind, 21);
    EXPECT_EQ(armor.duration, 60);

    const SKILL_ENTRY& bash = skill_table[111];
    EXPECT_STREQ(bash.name, "bash");
    EXPECT_STREQ(bash.rus_name, "сбивание с ног");
    EXPECT_EQ(std::vector<int>(bash.levels, bash.levels + 4), (std::vector<int>{103, 103, 103, 1}));
    EXPECT_EQ(std::vector<int>(bash.ratings, bash.ratings + 4), (std::vector<int>{-1, -1, -1, 4}));
    EXPECT_EQ(bash.flags, 0x04080000u);
    EXPECT_EQ(bash.target, 0);
    EXPECT_EQ(bash.min_position, 7);
    EXPECT_EQ(bash.beats, 24);
    EXPECT_STREQ(bash.noun, "сбивающ|ий|его|ему|ий|им|ем удар||а|у||ом|е");
    EXPECT_EQ(bash.damage_kind, 1);
    EXPECT_EQ(bash.ability_bits, 0x4u);

    // As compiled; the boot's changes are checked below.
    Data d;
    // Read from the copy because the live row has SKILL_SUPERCLASS added to these flags, and the
    // comparison with 0x80000000 would fail there.
    const SKILL_ENTRY& charge = d.rows[170];
    EXPECT_STREQ(charge.name, "charge");
    EXPECT_STREQ(charge.rus_name, "наезд");
    EXPECT_EQ(charge.flags, 0x80000000u);
    EXPECT_EQ(charge.high_flags, 0x18u);
    EXPECT_EQ(std::vector<int>(charge.levels, charge.levels + 4), (std::vector<int>{40, 103, 103, 103}));
    EXPECT_EQ(std::vector<int>(charge.ratings, charge.ratings + 4), (std::vector<int>{18, 1, -1, -1}));
    EXPECT_EQ(charge.beats, 24);
    EXPECT_STREQ(charge.noun, "удар||а|у||ом|е с разгону");

    const SKILL_ENTRY& fancy = d.rows[183];
    EXPECT_STREQ(fancy.name, "fancy");
    EXPECT_EQ(fancy.levels[0], 40);
    EXPECT_EQ(fancy.ratings[0], 80);
    EXPECT_EQ(fancy.ratings[1], 4);
    EXPECT_EQ(fancy.flags, 0x00a06900u);
    EXPECT_EQ(fancy.high_flags, 0x20u);

    const SKILL_ENTRY& blizzard = skill_table[410];
    EXPECT_STREQ(blizzard.name, "blizzard");
    EXPECT_EQ(std::vector<int>(blizzard.levels, blizzard.levels + 4), (std::vector<int>{80, 103, 103, 103}));
    EXPECT_EQ(std::vector<int>(blizzard.ratings, blizzard.ratings + 4), (std::vector<int>{1, -1, -1, -1}));
    EXPECT_EQ(blizzard.flags, 0x0220a804u);
    EXPECT_EQ(blizzard.target, 0x49);
    EXPECT_EQ(blizzard.min_mana, 200);
    EXPECT_EQ(blizzard.beats, 24);
    EXPECT_EQ(blizzard.damage_kind, 5);
}

// Checks the rows around the real data, which code walking the tables may meet, and then the sizes
// and prices of a few groups as compiled.
TEST(SkillData, EndRowsAndGroupSizes)
{
    EXPECT_STREQ(skill_table[0].name, "reserved");
    EXPECT_STREQ(skill_table[0].declined, "reserved");
    EXPECT_EQ(skill_table[0].ratings[0], -3);
    EXPECT_EQ(skill_table[0].levels[3], 103);
    EXPECT_EQ(skill_table[0].spell, &NullSpell::object);
    // Row 416 closes the table: it has no name but still holds a spell object, ratings of -3 and
    // tuning factors of 1.0. Row 417 behind it is zero in the fields checked, its tuning factor
    // included.
    EXPECT_EQ(skill_table[416].name, nullptr);
    EXPECT_EQ(skill_table[416].spell, &NullSpell::object);
    EXPECT_EQ(skill_table[416].ratings[2], -3);
    EXPECT_EQ(skill_table[416].min_position, 8);
    EXPECT_EQ(skill_table[416].tuning[0], 1.0);
    EXPECT_EQ(skill_table[417].levels[0], 0);
    EXPECT_EQ(skill_table[417].min_position, 0);
    EXPECT_EQ(skill_table[417].tuning[0], 0.0);
    EXPECT_EQ(skill_group_table[0].flags & SKILL_NO_GAIN, SKILL_NO_GAIN);
    EXPECT_EQ(skill_group_table[58].name, nullptr);
    EXPECT_EQ(skill_group_table[71].name, nullptr);

    Data d;
    const struct {
        const char* group;
        int members;
    } sizes[] = {{"zur basics", 3}, {"mage default", 10}, {"knight", 17}, {"all", 32}};
    for (const auto& s : sizes)
        EXPECT_EQ(d.member_count(d.group(s.group)), s.members) << s.group;
    const SKILL_GROUP_ENTRY& zur = d.group("zur basics");
    EXPECT_STREQ(zur.rus_name, "базовые умения");
    EXPECT_STREQ(zur.description, "Умения группы бесплатно даются всем персонажам");
    EXPECT_EQ(zur.flags, SKILL_NO_GAIN);
    EXPECT_EQ(std::vector<int>(zur.ratings, zur.ratings + 4), (std::vector<int>{0, 0, 0, 0}));
    const SKILL_GROUP_ENTRY& mage = d.group("mage default");
    EXPECT_EQ(std::vector<int>(mage.levels, mage.levels + 4), (std::vector<int>{0, -1, -1, -1}));
    EXPECT_EQ(mage.ratings[0], 40);
    EXPECT_EQ(d.group("knight").high_flags & SKILL_SUPERCLASS_MARKERS, SKILL_KNIGHT);
    // In the compiled copy the price is still the PRICE_SUM mark; the boot replaces it with the
    // sum of the members, so this must not be read from the live table.
    EXPECT_EQ(d.group("knight").ratings[0], PRICE_SUM);
    EXPECT_EQ(d.group("knight").levels[0], 40);
}

// What a new character of each class is given, and at which level.
TEST(SkillData, BasicsGiveTheFirstWeaponAndSpells)
{
    Data d;
    const struct {
        const char* group;
        std::vector<int*> skills;
    } basics[] = {{"mage basics", {&gsn_dagger, &gsn_armor, &gsn_magic_missile}},
                  {"cleric basics", {&gsn_mace, &gsn_armor, &gsn_cure_light}},
                  {"thief basics", {&gsn_dagger}},
                  {"warrior basics", {&gsn_sword}}};
    for (const auto& b : basics) {
        const SKILL_GROUP_ENTRY& g = d.group(b.group);
        for (int* skill : b.skills) {
            // Points at the terminating null, so the search covers just the members. It compares
            // addresses of number variables, not their values, and getting end back means the
            // skill is not in the group.
            const int* const* end = g.members + d.member_count(g);
            EXPECT_NE(std::find(g.members, end, skill), end) << b.group << " " << skill_table[*skill].name;
        }
    }
    EXPECT_EQ(skill_table[gsn_magic_missile].levels[CLASS_MAGE], 1);
    EXPECT_EQ(skill_table[gsn_cure_light].levels[CLASS_CLERIC], 1);
    EXPECT_TRUE(skill_table[gsn_armor].flags & SKILL_NO_GAIN);
}

// Looks at the live tables after the boot has run on them: the numbers given out, the flags
// derived from the markers and the prices summed for groups.
TEST(SkillBoot, CompletesTheRealTable)
{
    EXPECT_EQ(gsn_acid_blast, 1);
    EXPECT_EQ(gsn_hurricane, 415);
    EXPECT_EQ(gsn_vorpal_weaken, 390);
    EXPECT_EQ(gsn_group_zur_basics, -1);
    EXPECT_EQ(gsn_group_all, -57);

    const SKILL_ENTRY& charge = skill_table[gsn_charge];
    // Masking with both bits and comparing with one proves two things: the superclass bit is set
    // and SKILL_NOT_EVIL is not. Charge belongs to knights as well as paladins, so the paladins'
    // alignment limit must not stay on it.
    EXPECT_EQ(charge.flags & (SKILL_SUPERCLASS | SKILL_NOT_EVIL), SKILL_SUPERCLASS);
    EXPECT_EQ(skill_table[gsn_armor].flags & SKILL_SUPERCLASS, 0u);
    EXPECT_EQ(skill_table[gsn_fancy].flags, 0x00a06900u | SKILL_SUPERCLASS);
    EXPECT_EQ(skill_table[gsn_shield_hit].flags & SKILL_SUPERCLASS, SKILL_SUPERCLASS);
    for (int sn = 1; sn <= 415; ++sn) {
        const SKILL_ENTRY& row = skill_table[sn];
        // Equality, not a bit test: only skills marked for necromancers alone must have their
        // alignment bits. One shared with another superclass is skipped.
        if ((row.high_flags & SKILL_SUPERCLASS_MARKERS) == SKILL_NECROMANCER &&
            !(row.flags & SKILL_MOBILE_CLASS_BITS)) {
            EXPECT_EQ(row.flags & SKILL_ALIGNMENT_BITS, SKILL_NOT_NEUTRAL | SKILL_NOT_GOOD) << row.name;
        }
        EXPECT_NE(row.spell, nullptr) << row.name;
    }

    // A summed price is the sum of the members' prices in that column.
    const SKILL_GROUP_ENTRY& arcane = skill_group_table[-gsn_group_arcane];
    EXPECT_TRUE(arcane.flags & SKILL_PRICE_SUMMED);
    for (int column = 0; column < 4; ++column) {
        int sum = 0;
        // Every member is used as a skill number, so this loop holds only while the group contains
        // no nested group; a negative number would index before the table.
        for (int i = 0; arcane.members[i]; ++i)
            sum += skill_table[*arcane.members[i]].ratings[column];
        EXPECT_EQ(arcane.ratings[column], sum) << column;
        // Without this a column where both sides are 0 would pass the comparison above.
        EXPECT_GT(sum, 0);
    }
    // These are the positions of the superclass groups. Their first price must be positive by now,
    // whether it was written in the row or summed by the boot.
    for (int k = 34; k <= 56; ++k) {
        const SKILL_GROUP_ENTRY& g = skill_group_table[k];
        EXPECT_TRUE(g.flags & SKILL_SUPERCLASS) << g.name;
        EXPECT_GT(g.ratings[0], 0) << g.name;
    }
}

TEST(ClassTables, RowsAsTheGameGivesThem)
{
    struct ClassRow {
        const char *name, *who, *rus, *rus_who;
        int prime, vnum, room, room2, hp, mana;
        int *basics, *defaults;
        int flags;
    };
    const ClassRow classes[] = {
        {"mage", "Mag", "маг", "Маг", 1, 200018, 3018, 9618, 60, 100, &gsn_group_mage_basics,
         &gsn_group_mage_default, 1},
        {"cleric", "Cle", "клерик", "Кле", 2, 200017, 3003, 9619, 70, 80, &gsn_group_cleric_basics,
         &gsn_group_cleric_default, 1},
        {"thief", "Thi", "вор", "Вор", 3, 200018, 3028, 9639, 100, 50, &gsn_group_thief_basics,
         &gsn_group_thief_default, 0},
        {"warrior", "War", "воин", "Вои", 0, 200019, 3022, 9633, 100, 50, &gsn_group_warrior_basics,
         &gsn_group_warrior_default, 0},
    };
    // The index is the class number itself, so the order of the expected rows is part of what is
    // checked.
    for (int c = 0; c < CLASS_COUNT; ++c) {
        const CLASS_TYPE& row = class_table[c];
        const ClassRow& want = classes[c];
        SCOPED_TRACE(want.name);
        EXPECT_STREQ(row.name, want.name);
        EXPECT_STREQ(row.who_name, want.who);
        EXPECT_STREQ(row.rus_name, want.rus);
        EXPECT_STREQ(row.rus_who_name, want.rus_who);
        EXPECT_EQ(row.prime_stat, want.prime);
        EXPECT_EQ(row.object_vnum, want.vnum);
        EXPECT_EQ(row.guild_rooms[0], want.room);
        EXPECT_EQ(row.guild_rooms[1], want.room2);
        EXPECT_EQ(row.hp_percent, want.hp);
        EXPECT_EQ(row.mana_percent, want.mana);
        EXPECT_EQ(row.basics_group, want.basics);
        EXPECT_EQ(row.default_group, want.defaults);
        EXPECT_EQ(row.flags, want.flags);
        // The variable holds a negative group number once the boot has run. This ties each class
        // to a group called by the class name and "basics".
        EXPECT_STREQ(skill_group_table[-*row.basics_group].name, (std::string(want.name) + " basics").c_str());
    }

    struct SuperRow {
        const char *tag, *name, *guild;
        int base;
        int64_t marker, mobile_bits, skill_flags;
        uint64_t skill_marker;
        const char *title, *female_title;
        int trial_room;
    };
    // The rows follow the order of superclass_table, which is not that of the marker bits used by
    // SUPERCLASS_NAMES, so an index into one must not be used on the other. The mobile bits go
    // with the base class: 0x10000 for base 1, 0x20000 for base 0, 0x40000 for base 2 and 0x80000
    // for base 3.
    const SuperRow supers[] = {
        {"K", "knight", "Рыцарей", 3, 0x1000000000, 0x80000, 0, SKILL_KNIGHT, "рыцарь", "валькирия", 500035},
        {"W", "wizard", "Колдунов", 0, 0x2000000000, 0x20000, 0, SKILL_WIZARD, "колдун", "ведьма", 500022},
        {"J", "ninja", "Ниндзя", 2, 0x4000000000, 0x40000, 0, SKILL_NINJA, "ниндзя", "ниндзя", 500058},
        {"N", "necromancer", "Некромантов", 1, 0x400000000, 0x10000, 0xc0, SKILL_NECROMANCER, "некромант",
         "некромант", 500007},
        {"P", "paladin", "Паладинов", 1, 0x800000000, 0x10000, 0x20, SKILL_PALADIN, "паладин", "паладин", 500048},
        {"D", "druid", "Друидов", 1, 0x8000000000, 0x10000, 0, SKILL_DRUID, "друид", "друид", 500075},
        {"L", "lycanthrope", "Оборотней", 0, 0x10000000000, 0x20000, 0, SKILL_LYCANTHROPE, "оборотень", "оборотень",
         500066},
    };
    for (int s = 0; s < SUPERCLASS_COUNT; ++s) {
        const SUPERCLASS_TYPE& row = superclass_table[s];
        const SuperRow& want = supers[s];
        SCOPED_TRACE(want.name);
        EXPECT_STREQ(row.tag, want.tag);
        EXPECT_STREQ(row.name, want.name);
        EXPECT_STREQ(row.rus_guild, want.guild);
        EXPECT_EQ(row.base_class, want.base);
        EXPECT_EQ(row.marker, want.marker);
        EXPECT_EQ(row.mobile_class_bits, want.mobile_bits);
        EXPECT_EQ(row.skill_flags, want.skill_flags);
        // The knight marker is 0x10 in a skill row and 0x1000000000 here. The shift is done in 64
        // bits, since the result does not fit in 32.
        EXPECT_EQ(uint64_t(row.marker), want.skill_marker << 32) << "the skill rows' marker, moved up";
        EXPECT_STREQ(row.rus_name[0], want.title);
        EXPECT_STREQ(row.rus_name[1], want.female_title);
        EXPECT_EQ(row.trial_room, want.trial_room);
        EXPECT_EQ(row.flags, SUPERCLASS_FULL_REFUND);
    }
}

// ---------------------------------------------------------------------------
// The boot on small tables

// Four skills and three groups with variables of their own.
struct SmallTables {
    // The rows and groups below point into these arrays of the same object, so a copy of it would
    // still fill the original's numbers. Each test builds its own and hands it on by reference.
    // Index 0 is given to no row and stays 0.
    int numbers[5] = {};
    int group_numbers[4] = {};
    SKILL_ENTRY rows[6];
    SKILL_GROUP_ENTRY groups[4];

    // Rows 1 to 4 are the skills, between the reserved row 0 and row 5, which keeps its defaults
    // and closes the table; group 3 does the same for the groups.
    SmallTables()
    {
        rows[0] = {.name = "reserved", .ratings = {-3, -3, -3, -3}};
        // Stands before "fire", so a lookup that took the first name with a matching prefix would
        // find this row for "fire". The tuning tests rely on that order.
        rows[1] = {.name = "fire bolt", .rus_name = "огненная стрела", .ratings = {2, 3, -1, -1},
                   .number = &numbers[1], .flags = SKILL_SPELL, .target = TAR_ATTACK | TAR_CHAR};
        rows[2] = {.name = "fire", .ratings = {5, 5, 5, 5}, .number = &numbers[2]};
        // Two markers on one row, to check that the paladins' alignment bit does not stay on a
        // shared skill.
        rows[3] = {.name = "charge", .levels = {40, 103, 103, 103}, .ratings = {18, 1, -1, -1},
                   .number = &numbers[3], .flags = SKILL_CENTAUR, .high_flags = SKILL_KNIGHT | SKILL_PALADIN};
        rows[4] = {.name = "soul drain", .levels = {40, 103, 103, 103}, .ratings = {7, 1, -1, -1},
                   .number = &numbers[4], .high_flags = SKILL_NECROMANCER};
        groups[0] = {.name = "reserved", .ratings = {-3, -3, -3, -3}, .flags = SKILL_NO_GAIN};
        groups[1] = {.name = "flames", .levels = {0, 0, -1, -1}, .ratings = {PRICE_SUM, PRICE_SUM, -1, -1},
                     .number = &group_numbers[1], .members = {&numbers[1], &numbers[2]}};
        // One member is a skill and the other a summed group, so pricing this group needs the
        // price of the nested one.
        groups[2] = {.name = "guild", .levels = {40, -1, -1, -1}, .ratings = {PRICE_SUM, -1, -1, -1},
                     .number = &group_numbers[2], .high_flags = SKILL_KNIGHT,
                     .members = {&numbers[3], &group_numbers[1]}};
    }
    void boot(const char* tuning_file = "no-such-file.txt")
    {
        // The counts include the reserved entry and the closing one. With the default file name
        // there is nothing to read, and the tuning factors stay as they were.
        init_skill_table(rows, 6, groups, 4, tuning_file);
    }
};

TEST(SkillBoot, CompletesSmallTables)
{
    SmallTables t;
    t.boot();
    // The numbers all start at 0, so the values here can only come from the boot, which gives each
    // row its index and each group its index negated.
    EXPECT_EQ(std::vector<int>(t.numbers + 1, t.numbers + 5), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(t.group_numbers[1], -1);
    EXPECT_EQ(t.group_numbers[2], -2);
    EXPECT_EQ(t.rows[3].flags, SKILL_CENTAUR | SKILL_SUPERCLASS) << "the paladin's 0x20 taken back";
    EXPECT_EQ(t.rows[4].flags, SKILL_SUPERCLASS | SKILL_NOT_NEUTRAL | SKILL_NOT_GOOD);
    EXPECT_EQ(t.rows[1].flags, SKILL_SPELL);
    // Column 0 is 2 + 5 and column 1 is 3 + 5. The last two columns are not summed and keep their
    // -1.
    EXPECT_EQ(std::vector<int>(t.groups[1].ratings, t.groups[1].ratings + 4), (std::vector<int>{7, 8, -1, -1}));
    EXPECT_EQ(t.groups[1].flags, SKILL_PRICE_SUMMED);
    // Charge costs 18 and the nested group 7 in column 0, which makes 25.
    EXPECT_EQ(t.groups[2].ratings[0], 18 + 7) << "nested summed groups add up";
    EXPECT_EQ(t.groups[2].flags, SKILL_PRICE_SUMMED | SKILL_SUPERCLASS);
    // Spell objects are bound where the rows are written; the boot binds none.
    EXPECT_EQ(t.rows[1].spell, &NullSpell::object);
    EXPECT_EQ(t.rows[5].spell, &NullSpell::object);
}

// The fatal messages go to the console; the death test reads them there.
void boot_to_death(SmallTables& t, const char* tuning_file = "no-such-file.txt")
{
    // Runs in the child process of a death test, where only the error stream is captured. Text
    // already buffered for standard output has to leave first, or it would be written to the error
    // stream after dup2 and mix with the message.
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    t.boot(tuning_file);
}

// GoogleTest runs suites whose names end in DeathTest before the others. Each case makes one
// change to good small tables, so the expected message can be put down to that change.
TEST(SkillBootDeathTest, EachFaultEndsTheProcessWithItsMessage)
{
    struct Case {
        const char* what;
        std::function<void(SmallTables&)> breaks;
        const char* message;
    };
    const Case cases[] = {
        {"a group of 100 members",
         [](SmallTables& t) {
             // Takes the closing group, which is otherwise blank, and leaves no slot null, so the
             // scan for the terminator must give up.
             for (const int*& member : t.groups[3].members)
                 member = &t.numbers[1];
         },
         "Terminator in group not found"},
        {"a member twice", [](SmallTables& t) { t.groups[1].members[2] = &t.numbers[1]; }, "Double item in group"},
        {"a member also in a nested group that follows it",
         [](SmallTables& t) {
             // Fire becomes the first member while the nested group that also holds it comes
             // second, so a check looking only backwards would miss it. The plain price set next
             // keeps this column out of the summing.
             t.groups[2].members[0] = &t.numbers[2];
             t.groups[2].ratings[0] = 1;
         },
         "Double item in nested group"},
        {"an object place without TAR_OBJ", [](SmallTables& t) { t.rows[2].target = TAR_OBJ_ROOM; },
         "TAR_OBJ target flag missed"},
        {"a SKILL_NO_GAIN skill without a price",
         [](SmallTables& t) {
             // Column 1 is summed in the group that holds fire, and the -1 gives it no price
             // there. The SKILL_NO_GAIN bit set on the next line selects a message of its own,
             // which names the skill and the column.
             t.rows[2].ratings[1] = -1;
             t.rows[2].flags = SKILL_NO_GAIN;
         },
         "SKILL_NO_GAIN skill in PRICE_SUM group\\. \\[fire,1\\]"},
        {"a skill nobody learns", [](SmallTables& t) { t.rows[1].ratings[0] = -2; },
         "Bad skill price in PRICE_SUM group\\. \\[fire bolt,0\\]"},
        {"row 0 as a member", [](SmallTables& t) { t.groups[1].members[1] = &t.numbers[0]; },
         "Bad skill price in PRICE_SUM group\\. \\[reserved,0\\]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallTables t;
        c.breaks(t);
        // The boot runs in a child process, so its exit does not end the tests. The pattern may
        // match anywhere in the error output, and the exit code must be 1.
        EXPECT_EXIT(boot_to_death(t), testing::ExitedWithCode(1),
                    std::string("Abnormal termination of MUD: ") + c.message);
    }
    // The first line is good and names a known skill; the second names none and must end the
    // process. The end line is never reached.
    write_file("gsn-bad.txt", "1.1 1.2 1.3 1.4 fire\n2 2 2 2 ice\n0 0 0 0 .\n");
    SmallTables t;
    EXPECT_EXIT(boot_to_death(t, "gsn-bad.txt"), testing::ExitedWithCode(1),
                "Abnormal termination of MUD: Bad skill in gsn.txt");
    std::filesystem::remove("gsn-bad.txt");
}

// ---------------------------------------------------------------------------
// The tuning file

std::vector<double> tuning_of(const SKILL_ENTRY& row) { return {row.tuning, row.tuning + 4}; }

// The file gives the factor for 40 before the one for 101, and a row holds them the other way
// round. So 1.5 2.5 3.5 4.5 in the file must arrive as {2.5, 1.5, 4.5, 3.5}.
TEST(SkillTuning, ReadInFileOrderStoredInRowOrder)
{
    struct Case {
        const char* what;
        const char* file; // null: no file
        int row;
        std::vector<double> tuning; // F101, F40, sF101, sF40
    };
    const Case cases[] = {
        {"no file leaves 1.0", nullptr, 1, {1, 1, 1, 1}},
        {"an empty file", "", 1, {1, 1, 1, 1}},
        {"file order F40 F101 sF40 sF101", "1.5 2.5 3.5 4.5 fire bolt\n0 0 0 0 .\n", 1, {2.5, 1.5, 4.5, 3.5}},
        {"the exact name wins over a longer one", "1.5 2.5 3.5 4.5 fire\n0 0 0 0 .\n", 2, {2.5, 1.5, 4.5, 3.5}},
        {"a prefix tunes its skill", "1.5 2.5 3.5 4.5 sou\n0 0 0 0 .\n", 4, {2.5, 1.5, 4.5, 3.5}},
        {"a last line without a line end keeps its whole name", "1.5 2.5 3.5 4.5 fire bolt", 1,
         {2.5, 1.5, 4.5, 3.5}},
        {"CRLF line ends", "1.5 2.5 3.5 4.5 fire\r\n0 0 0 0 .\r\n", 2, {2.5, 1.5, 4.5, 3.5}},
        {"lines after the end line are not read", "0 0 0 0 .\n1.5 2.5 3.5 4.5 nothing like it\n", 1,
         {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Done before each case so that the case with no file cannot read what an earlier case or
        // an interrupted run left behind.
        std::filesystem::remove("gsn-read.txt");
        if (c.file)
            write_file("gsn-read.txt", c.file);
        SmallTables t;
        t.boot("gsn-read.txt");
        // Exact comparison of doubles works here because halves such as 1.5 and 2.5 have exact
        // binary values.
        EXPECT_EQ(tuning_of(t.rows[c.row]), c.tuning);
        // "fire" is a prefix of "fire bolt": it must not tune that row.
        if (c.row == 2) {
            EXPECT_EQ(tuning_of(t.rows[1]), (std::vector<double>{1, 1, 1, 1}));
        }
    }
    std::filesystem::remove("gsn-read.txt");
}

// Checks which rows are written and in which order, and then boots fresh tables from the result to
// show that reading and writing agree.
TEST(SkillTuning, WritesTunedRowsOnly)
{
    struct Case {
        const char* what;
        std::vector<double> tuning; // row order: F101, F40, sF101, sF40
        const char* file;
    };
    // Factors as far from 1 as 0.999 and 1.001 still count as untuned, while 1.002 does not. One
    // such factor writes all four, since a line has no way to leave one out.
    const Case cases[] = {
        {"untuned", {1, 1, 1, 1}, "0 0 0 0 .\n"},
        {"within a thousandth", {1.0005, 0.999, 1.001, 1.0005}, "0 0 0 0 .\n"},
        {"one factor beyond writes all four", {1, 1, 1, 1.002},
         "1.000000 1.000000 1.002000 1.000000 fire bolt\n0 0 0 0 .\n"},
        {"file order F40 F101 sF40 sF101", {2, 0.5, 4, 3},
         "0.500000 2.000000 3.000000 4.000000 fire bolt\n0 0 0 0 .\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallTables t;
        std::copy(c.tuning.begin(), c.tuning.end(), t.rows[1].tuning);
        EXPECT_TRUE(save_skill_tuning(t.rows, 6, "gsn-write.txt"));
        EXPECT_EQ(read_file("gsn-write.txt"), c.file);

        // What was written reads back as it was.
        SmallTables again;
        again.boot("gsn-write.txt");
        // A row that was not written comes back as 1.0, not as its old 1.0005. The tolerance fits
        // the six decimals of the file.
        for (int f = 0; f < 4; ++f)
            EXPECT_NEAR(again.rows[1].tuning[f], std::string(c.file) == "0 0 0 0 .\n" ? 1.0 : c.tuning[size_t(f)], 1e-6);
    }
    std::filesystem::remove("gsn-write.txt");
}

TEST(SkillTuning, AFailedWriteKeepsTheOldFileAndWarns)
{
    SmallTables t;
    t.rows[1].tuning[0] = 2;
    std::filesystem::create_directory("no-write");
    write_file("no-write/gsn.txt", "old\n");
    // Without write permission on a directory no entry can be created or renamed in it, yet an
    // existing file could still be overwritten. The expected failure therefore depends on
    // save_skill_tuning making a new file there instead of opening the old one.
    std::filesystem::permissions("no-write", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    LogCapture log;
    const bool written = save_skill_tuning(t.rows, 6, "no-write/gsn.txt");
    // Given back before the checks, so that remove_all at the end can delete the directory
    // whatever they find.
    std::filesystem::permissions("no-write", std::filesystem::perms::owner_all);
    if (getuid() != 0) { // root writes anywhere
        EXPECT_FALSE(written);
        EXPECT_NE(log.text().find("Save_skill_tuning: cannot write no-write/gsn.txt"), std::string::npos)
            << log.text();
        EXPECT_EQ(read_file("no-write/gsn.txt"), "old\n");
    }
    // A missing directory fails for root as well, so this half of the test counts for every user.
    EXPECT_FALSE(save_skill_tuning(t.rows, 6, "no-such-directory/gsn.txt"));
    EXPECT_NE(log.text().find("Save_skill_tuning: cannot write no-such-directory/gsn.txt"), std::string::npos);
    std::filesystem::remove_all("no-write");
}

TEST(SkillTuning, DamageFollowsTheLevelBetweenTheTwoFactors)
{
    // The lines below write factors into the global table, so the snapshot has to be taken before
    // them.
    SkillTableSnapshot snapshot;
    double* f = skill_table[gsn_acid_blast].tuning;
    // The ordinary pair rises with level and the superclass pair is flat at 0.5, so a mix-up of
    // the pairs changes the result at every level but one near 10.
    f[TUNING_40] = 1.0;
    f[TUNING_101] = 2.0;
    f[TUNING_SUPER_40] = 0.5;
    f[TUNING_SUPER_101] = 0.5;
    struct Case {
        const char* what;
        int damage, level;
        bool superclass;
        int expected;
    };
    // The factor is a straight line through levels 40 and 101, which are 61 apart. At level 70 it
    // is 1 + 30/61, about 1.49, so damage 3 gives 4.48 and rounds to 4. At level 10 it is 1 -
    // 30/61, and 61 becomes 31. At level 1 it is about 0.36, so damage 1 would round to 0 and is
    // held at 1.
    const Case cases[] = {
        {"level 40 takes F40", 100, 40, false, 100},
        {"level 101 takes F101", 100, 101, false, 200},
        {"level 70: 1 + 30/61, rounded half up", 61, 70, false, 91},
        {"below a half rounds down", 3, 70, false, 4},
        {"a half rounds up", 5, 70, true, 3},
        {"below 40 it goes on falling", 61, 10, false, 31},
        {"the superclass pair", 100, 70, true, 50},
        {"positive damage stays at least 1", 1, 1, false, 1},
        {"no damage stays none", 0, 70, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tuned_damage(gsn_acid_blast, c.damage, c.level, c.superclass), c.expected) << c.what;
    EXPECT_DOUBLE_EQ(tuning_factor(1.0, 2.0, 70), 1.0 + 30.0 / 61.0);
    EXPECT_EQ(tuned_damage(gsn_bash, 37, 70, false), 37) << "an untuned row";
}

// ---------------------------------------------------------------------------
// Names

TEST(SkillNames, FoundByEitherNamePrefixAndMistypedLayout)
{
    TinyWorld w;
    // Needed for the case typed in the wrong keyboard layout, the only one that passes a
    // character; the other cases pass null.
    w.ivan->pcdata->config |= CONFIG_TRANSLITCMD;
    struct Case {
        const char* typed;
        CHAR_DATA* ch;
        int expected;
    };
    // The expected numbers are copied from the variables when this array is built, so the boot
    // must have given them out by then.
    const Case cases[] = {
        {"поток кислоты", nullptr, gsn_acid_blast},
        {"поток", nullptr, gsn_acid_blast},
        {"сбив", nullptr, gsn_bash},
        {"наезд", nullptr, gsn_charge},
        {"acid b", nullptr, gsn_acid_blast},
        {"gjnjr rbckjns", w.ivan, gsn_acid_blast}, // "поток кислоты" typed in the English layout
        {"ыгзукыешешщт", nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skill_index(c.ch, c.typed, false), c.expected) << c.typed;
}

TEST(SkillNames, DeclinableNameInAMessage)
{
    TinyWorld w;
    OutputCapture cap;
    cap.attach(w.ivan);
    // The declinable text is passed as the argument that $lr prints in the form the sentence
    // needs. After the English name comes the stem "поток" and then its endings: the second one,
    // "а", followed by " кислоты", gives "потока кислоты".
    act(w.ivan, skill_table[gsn_acid_blast].declined, nullptr, TO_CHAR, POS_RESTING, "Ты боишься $lr.");
    EXPECT_EQ(cap.take(w.ivan), "Ты боишься потока кислоты.\r\n");
}

} // namespace
