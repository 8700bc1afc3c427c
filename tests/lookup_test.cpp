/*
 * Checks the lookups that turn typed text into a table row, a flag or a record, together with the
 * tables they search. The skill index tests fill a small skill table of their own, while the other
 * table tests read the real ones, so their expected numbers are row positions that change when
 * rows are inserted or reordered. The world tests build a TinyWorld or link records into the
 * global lists by hand. Objects local to a test are unhooked again before it ends, because the
 * globals and the world would otherwise point at dead memory.
 */
#include "lookup.h"

#include "character.h"
#include "codepage.h"
#include "db.h"
#include "grammar.h"
#include "materials.h"
#include "memory/clsmanager.h"
#include "mem.h"
#include "skills.h"
#include "tables.h"
#include "wiznet.h"

#include "support/configured_player.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using Player = ConfiguredPlayer;

// A skill table of a few rows in which short names begin longer ones.
class SkillIndexTest : public ::testing::Test {
protected:
    // snapshot_ is a member, so it is built before this body runs and already exists when the rows
    // are wiped.
    SkillIndexTest()
    {
        // Every row is cleared first; a real row left behind could match a short text such as
        // "fir" ahead of the rows set below.
        for (int sn = 0; sn < MAX_SKILL; ++sn)
            skill_table[sn] = SKILL_ENTRY{};
        set(0, "reserved", "reserved", 0);
        set(FIREBALL, "fireball", "огненный шар", SKILL_SPELL);
        set(FIRE, "fire", "огонь", 0);
        set(FIRE_SHIELD, "fire shield", "огненный щит", SKILL_SPELL);
        set(FIERY_BARRAGE, "fiery barrage", "огненный вал", SKILL_SPELL);
        set(BASH, "bash", "", 0);
    }

    // Writes three fields only; the rest of the row keeps the values given by SKILL_ENTRY{}.
    static void set(int sn, const char* name, const char* rus_name, uint64_t flags)
    {
        skill_table[sn].name = name;
        skill_table[sn].rus_name = rus_name;
        skill_table[sn].flags = flags;
    }

    // The numbers are also the search order. FIREBALL must stand before FIRE, so that "fire" meets
    // a longer name first and the preference for an exact name becomes visible.
    static constexpr int FIREBALL = 1, FIRE = 2, FIRE_SHIELD = 3, FIERY_BARRAGE = 4, BASH = 5;
    // The fixture has no other means of putting the table back, and tests outside it use the real
    // rows.
    SkillTableSnapshot snapshot_;
};

// Traces of the less obvious rows: "fi ba" passes over fireball, which has no second word, and
// fire shield, whose second word does not begin with "ba", and stops at fiery barrage. "fire" is a
// prefix of row 1 but equals row 2, so the answer is 2, unless first_match is set, which settles
// for row 1.
TEST_F(SkillIndexTest, WordPrefixesExactFirstUnlessFirstMatch)
{
    // With this flag set, text typed on the wrong keyboard layout is corrected: the keys f, i, r,
    // e give "ашку" in the Russian layout, so the lookup finds fire. The second player lacks the
    // flag and gets -1 for the same text.
    Player english_input(CONFIG_TRANSLITCMD);
    Player no_correction(0);
    struct Case {
        const char* what;
        CHAR_DATA* ch;
        const char* text;
        // When true, the first prefix match wins even if a later row has exactly the typed name.
        bool first_match;
        int expected;
    } cases[] = {
        {"each word begins a word of the name", nullptr, "fi ba", false, FIERY_BARRAGE},
        {"the exact row after a longer one", nullptr, "fire", false, FIRE},
        {"first_match takes the first prefix", nullptr, "fire", true, FIREBALL},
        {"an abbreviation takes the first prefix", nullptr, "fir", false, FIREBALL},
        {"letter case is ignored", nullptr, "FIRE SH", false, FIRE_SHIELD},
        {"runs of blanks separate words", nullptr, "  fire   shield ", false, FIRE_SHIELD},
        {"more words than the name has", nullptr, "fire shield wall", false, -1},
        {"a word must begin its own word", nullptr, "fire ba", false, -1},
        {"Russian text, Russian names", nullptr, "огонь", false, FIRE},
        {"Russian abbreviations", nullptr, "огн щ", false, FIRE_SHIELD},
        {"a row without a Russian name", nullptr, "б", false, -1},
        {"no such skill", nullptr, "xyz", false, -1},
        {"empty text", nullptr, "", false, -1},
        {"null text", nullptr, nullptr, false, -1},
        {"only blanks", nullptr, "   ", false, -1},
        {"typed in the Russian layout", &english_input.ch, "ашку", false, FIRE},
        {"corrected after leading blanks", &english_input.ch, "  ашку", false, FIRE},
        {"no correction asked for", &no_correction.ch, "ашку", false, -1},
    };
    // EXPECT does not stop at a failure, so one run reports every broken case, each labelled by
    // its text.
    for (const Case& c : cases)
        EXPECT_EQ(skill_index(c.ch, c.text, c.first_match), c.expected) << c.what;
}

// Rows without SKILL_SPELL are passed over before the exact name can count: "fire" equals row 2,
// but that row has no flags, so the first spell beginning with it, row 1, is the answer.
TEST_F(SkillIndexTest, SpellsAreLookedUpAmongSpellsOnly)
{
    EXPECT_EQ(spell_index(nullptr, "fire"), FIREBALL); // "fire" itself is no spell
    EXPECT_EQ(spell_index(nullptr, "fire s"), FIRE_SHIELD);
    // bash is in the table at row 5, yet with flags of 0 it does not exist for this lookup.
    EXPECT_EQ(spell_index(nullptr, "bash"), -1);
    EXPECT_EQ(spell_index(nullptr, ""), -1);
}

// Reads the real group table. "mage" fits both rows 2 and 6 and yields the lower; the second word
// "d" is what moves the answer to 6.
TEST(SkillGroupIndex, GroupsByEitherLanguage)
{
    EXPECT_EQ(skill_group_index(nullptr, "zur"), 1);
    EXPECT_EQ(skill_group_index(nullptr, "mage"), 2);     // mage basics before mage default
    EXPECT_EQ(skill_group_index(nullptr, "mage d"), 6);
    EXPECT_EQ(skill_group_index(nullptr, "базовые"), 1);
    EXPECT_EQ(skill_group_index(nullptr, "all"), 57);
    EXPECT_EQ(skill_group_index(nullptr, "no group"), -1);
}

// A plain TEST without the fixture, so it searches the full skill table. The results are compared
// with the gsn_ variables rather than with numbers, which lets rows move without breaking it.
TEST(SkillIndex, TheRealTableFindsWholeNames)
{
    EXPECT_EQ(skill_index(nullptr, "KICK", false), gsn_kick);
    EXPECT_EQ(skill_index(nullptr, "acid blast", false), gsn_acid_blast);
    EXPECT_EQ(skill_index(nullptr, "ac bl", false), gsn_acid_blast);
}

// ---------------------------------------------------------------------------
// Tables: sizes, ends and what the rules rely on.

TEST(LookupTables, AttackTypes)
{
    // Row 0 doubles as the answer for text that matches nothing, so it has to stay "none".
    EXPECT_STREQ(attack_table[0].name, "none");
    // The bars separate case endings after a stem: "удар||а|у||ом|е" stands for удар, удара,
    // удару, удар, ударом, ударе. An ending left out shifts all later cases.
    EXPECT_STREQ(attack_table[1].noun, "скользящ|ий|его|ему|ий|им|ем удар||а|у||ом|е");
    EXPECT_STREQ(attack_table[17].noun, "удар||а|у||ом|е кулаком");
    EXPECT_STREQ(attack_table[ATTACK_TYPE_COUNT - 1].name, "reply");
    EXPECT_EQ(attack_table[0].damage_kind, -1);
    EXPECT_EQ(attack_table[ATTACK_TYPE_COUNT - 1].damage_kind, 23);
    // Order matters to a prefix search that takes the first match: "peck" is row 23 and the longer
    // name found by "peckb" is row 24. The other way round, "peck" would also fit the earlier,
    // longer name.
    for (int i = 0; i < ATTACK_TYPE_COUNT; ++i) {
        // Every row is found by its own name: no name begins with an
        // earlier one.
        EXPECT_EQ(attack_type_index(attack_table[i].name), i) << attack_table[i].name;
        char nominative[GRAM_TEXT_SIZE];
        gram_string(nominative, attack_table[i].noun, 'i');
        // A bar surviving in the nominative would show that the endings of the noun are malformed.
        EXPECT_EQ(strchr(nominative, '|'), nullptr) << attack_table[i].name;
        EXPECT_TRUE(attack_table[i].gender >= 0 && attack_table[i].gender <= 2);
    }
}

TEST(LookupTables, Liquids)
{
    EXPECT_STREQ(liquid_table[0].name, "water");
    EXPECT_STREQ(liquid_table[LIQUID_COUNT - 1].name, "cordial");
    // Row 4 is also what "RED" and the single letter "r" must find in the lookup cases further
    // down.
    EXPECT_STREQ(liquid_table[4].rus_name, "{Rкрасн|ое|ого|ому|ое|ым|ом вин|о|а|у|о|ом|е");
    EXPECT_STREQ(liquid_table[22].colour, "honey-colored");
    // The round trip fails if an earlier row's name begins with the whole name of a later row,
    // since the earlier one would then be returned.
    for (int i = 0; i < LIQUID_COUNT; ++i)
        EXPECT_EQ(liq_lookup(liquid_table[i].name), i) << liquid_table[i].name;
}

TEST(LookupTables, PenaltiesWiznetClassesGroups)
{
    EXPECT_STREQ(penalty_table[0].name, "nochannel");
    EXPECT_STREQ(penalty_table[PENALTY_FREEZE].imposed, "Тебя заморозили");
    EXPECT_STREQ(penalty_table[PENALTY_FREEZE].lifted, "Тебя разморозили");
    EXPECT_STREQ(penalty_table[PENALTY_PRISON].name, "prison");
    EXPECT_STREQ(penalty_table[PENALTY_COUNT - 1].name, "nosay");

    // Collects the bits seen so far; insert().second turns false when two channels share one.
    std::set<int64_t> bits;
    for (const WIZNET_TYPE& channel : wiznet_table) {
        // Exactly one bit per channel, so that a mask can switch each channel by itself. Zero bits
        // or two would both fail here.
        EXPECT_EQ(__builtin_popcountll(channel.bit), 1) << channel.name;
        EXPECT_TRUE(bits.insert(channel.bit).second) << channel.name;
        EXPECT_TRUE(channel.level >= 102 && channel.level <= 110) << channel.name;
    }
    // These rows are pinned by position as well as by bit; the prefix cases below expect 22 for
    // "pro" and 19 for "Deb".
    EXPECT_EQ(wiznet_table[22].bit, WIZ_PROGERROR);
    EXPECT_EQ(wiznet_table[19].bit, WIZ_DEBUG);
    EXPECT_EQ(wiznet_table[5].bit, WIZ_LINKS);
    EXPECT_EQ(wiznet_table[7].bit, WIZ_SPAM);
    // Bits 14 and 21 belong to no channel, and a new channel that took one of them would fail
    // here.
    EXPECT_FALSE(bits.count(0x4000) || bits.count(0x200000));

    EXPECT_STREQ(class_table[CLASS_WARRIOR].rus_who_name, "Вои");
    // The mask leaves the other class flags free to change.
    EXPECT_EQ(class_table[CLASS_MAGE].flags & CLASS_CASTER, CLASS_CASTER);

    EXPECT_STREQ(skill_group_table[0].name, "reserved");
    EXPECT_STREQ(skill_group_table[57].name, "all");
    // The null name directly after "all" marks the end of the table, so a new group has to go
    // before it, and that also moves the 57 expected by the group lookup test.
    EXPECT_EQ(skill_group_table[58].name, nullptr);
}

TEST(LookupTables, Materials)
{
    EXPECT_STREQ(material_table[0].name, "nonset");
    EXPECT_STREQ(material_table[0].rus_name, "не установлен");
    EXPECT_STREQ(material_table[1].rus_name, "адамант");
    EXPECT_STREQ(material_table[2].name, "adamantite");
    // English and Russian names go into one set, so a name must be unique across both languages,
    // not just within its own. Building std::string from them also requires that neither is null.
    std::set<std::string> names;
    int silver = 0, iron = 0, wood = 0;
    for (int i = 0; i < MATERIAL_COUNT; ++i) {
        const MATERIAL_TYPE& row = material_table[i];
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_TRUE(names.insert(row.rus_name).second) << row.rus_name;
        // Row 0, "nonset", stays outside the order; the first pair compared is rows 1 and 2. There
        // the shorter "adamant" sorts before "adamantite", so typing "adamant" finds row 1 and
        // "adamanti" row 2.
        if (i > 1) { // sorted, so that a prefix finds the first in the alphabet
            EXPECT_LT(strcmp(material_table[i - 1].name, row.name), 0) << row.name;
        }
        // The double negation turns a masked flag into 0 or 1, so the sums count rows and not flag
        // values.
        silver += !!(row.flags & MATERIAL_SILVER);
        iron += !!(row.flags & MATERIAL_IRON);
        wood += !!(row.flags & MATERIAL_WOOD);
    }
    // Together with the counts below this ties the silver and iron flags to the rows found by
    // those names. Wood may be set on several rows.
    EXPECT_EQ(material_table[material_index("silver")].flags & MATERIAL_SILVER, MATERIAL_SILVER);
    EXPECT_EQ(material_table[material_index("iron")].flags & MATERIAL_IRON, MATERIAL_IRON);
    EXPECT_EQ(material_table[material_index("wood")].flags & MATERIAL_WOOD, MATERIAL_WOOD);
    EXPECT_EQ(silver, 1);
    EXPECT_EQ(iron, 1);
    EXPECT_GE(wood, 1);
    // Never wearing out is the mark of the two adamant rows.
    for (int i = 0; i < MATERIAL_COUNT; ++i)
        EXPECT_EQ(!!(material_table[i].flags & MATERIAL_UNBREAKABLE), i == 1 || i == 2) << material_table[i].name;
}

// ---------------------------------------------------------------------------
// Lookups by fixed tables, each with its own rule and answer for none.

struct TextCase {
    // May be null: the pointer is handed to the lookup unchanged, to check its answer for missing
    // text.
    const char* text;
    int expected;
};

// The answer for no match differs by table: -1 where the caller must notice, or a usable default
// such as 0 for materials, 8 for positions, 1 for sexes and 2 for sizes. A single letter goes to
// the earliest fitting row, so "в" gives class 2 although "Воин" is class 3.
TEST(Lookups, EachTableItsRuleAndDefault)
{
    struct Family {
        const char* what;
        // Only lookups of this exact signature fit. Those that answer with a flag mask or a record
        // pointer have tests of their own below.
        int (*lookup)(const char*);
        std::vector<TextCase> cases;
    } families[] = {
        {"attack types: first-letter prefix, else none",
         attack_type_index,
         {{"z", 0}, {"", 0}, {nullptr, 0}, {"SL", 1}, {"sla", 3}, {"peck", 23}, {"peckb", 24}, {"re", 43}}},
        {"liquids: first-letter prefix",
         liq_lookup,
         {{"w", 0}, {"wh", 7}, {"RED", 4}, {"r", 4}, {"ro", 18}, {"xx", -1}, {"", -1}, {nullptr, -1}}},
        {"penalties: the whole name",
         penalty_index,
         {{"FREEZE", 5}, {"prison", 6}, {"NoSay", 12}, {"free", -1}, {"freezer", -1}, {"", -1}, {nullptr, -1}}},
        {"wiznet: first-letter prefix",
         wiznet_index,
         {{"p", 1}, {"pr", 1}, {"pro", 22}, {"Deb", 19}, {"x", -1}, {"", -1}}},
        {"classes: prefix by the first letter's language",
         class_index,
         {{"m", 0}, {"CL", 1}, {"вор", 2}, {"Воин", 3}, {"в", 2}, {"mag", 0}, {"маг", 0}, {"x", -1}, {"", -1}}},
        {"directions: prefix",
         direction_index,
         {{"n", 0}, {"E", 1}, {"UP", 4}, {"d", 5}, {"x", -1}, {"", -1}, {nullptr, -1}}},
        {"materials: prefix of either name, else nonset",
         material_index,
         {{"adamant", 1}, {"adamanti", 2}, {"АДАМАНТИТ", 2}, {"sil", 29}, {"silv", 30}, {"xyz", 0},
          {"steel plate", 0}, {"", 0}, {nullptr, 0}}},
        {"positions: flag table, default standing",
         position_by_name,
         {{"sleep", 4}, {"REST", 5}, {"no such position", 8}, {"", 8}}},
        {"sexes: flag table, default male", sex_by_name, {{"female", 2}, {"neutral", 0}, {"no such sex", 1}, {"", 1}}},
        {"sizes: flag table, default medium", size_by_name, {{"tiny", 0}, {"gi", 5}, {"no such size", 2}, {"", 2}}},
        {"item types: flag table, none is -1",
         item_type_by_name,
         {{"weapon", 5}, {"cont", 15}, {"оружие", -1}, {"no such type", -1}, {"", -1}}},
        {"weapon classes: prefix by the first letter's language",
         weapon_class_index,
         {{"s", 1}, {"sa", 12}, {"SPEAR", 3}, {"меч", 1}, {"кр", 12}, {"к", 2}, {"bow", 9}, {"no such class", -1},
          {"", -1}}},
    };
    // The label swaps null for "(null)", because a null char pointer must not be streamed.
    for (const Family& family : families)
        for (const TextCase& c : family.cases)
            EXPECT_EQ(family.lookup(c.text), c.expected) << family.what << ": " << (c.text ? c.text : "(null)");
}

// The result is a bit mask, so no match is 0 and not -1. Abbreviations are refused: "poisoned"
// gives 0x80 and "poison" nothing.
TEST(Lookups, WeaponFlagsByWholeName)
{
    const struct {
        const char* text;
        int64_t expected;
    } cases[] = {
        {"flaming", 0x1}, {"VORPAL", 0x10}, {"poisoned", 0x80}, {"poison", 0}, {"throwing", 0x400},
        {"voice", 0x100}, {"sharpened", 0},  {"", 0},            {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(weapon_flag_by_name(c.text), c.expected) << (c.text ? c.text : "(null)");
}

// The result is a pointer into codepage_table. "win" stops at row 1, the first name it begins, and
// it takes the longer "windows(zmud6" to reach row 7.
TEST(Lookups, CodePagesByPrefix)
{
    EXPECT_EQ(codepage_by_name("koi"), &codepage_table[0]);
    EXPECT_EQ(codepage_by_name("win"), &codepage_table[1]);
    EXPECT_EQ(codepage_by_name("windows(zmud6"), &codepage_table[7]);
    EXPECT_EQ(codepage_by_name("utf"), &codepage_table[9]);
    EXPECT_EQ(codepage_by_name("ebcdic"), nullptr);
    EXPECT_EQ(codepage_by_name(""), nullptr);
}

// An item may carry several wear bits, but one slot decides its table. Tail comes before float
// though its slot number is higher: 0x8000 | 0x10000 gives slot 15, not 14. The take bit 0x1
// selects no slot.
TEST(Lookups, WearStatsTableTakesTheFirstSlotInOrder)
{
    const struct {
        const char* what;
        int64_t wear;
        int slot; // -1: none
    } cases[] = {
        {"nothing", 0, -1},
        {"take alone", 0x1, -1},
        {"finger", 0x1 | 0x2, 0},
        {"neck before wield", 0x4 | 0x2000, 1},
        {"hold", 0x4000, 13},
        {"float", 0x10000, 14},
        {"tail", 0x8000, 15},
        {"tail is tested before float", 0x8000 | 0x10000, 15},
    };
    // The test for a negative slot keeps -1 from being used as an array index.
    for (const auto& c : cases)
        EXPECT_EQ(wear_stats_table(c.wear), c.slot < 0 ? nullptr : best_affects[c.slot]) << c.what;
}

// ---------------------------------------------------------------------------
// Lookups in the world's lists.

TEST(WorldLookups, AreasByKeywordsOrRussianName)
{
    // Both names of an area are searched: "midg" and "FOREST" go by the keywords, "лес" and
    // "мидгаард" by the Russian name.
    TinyWorld w;
    EXPECT_EQ(find_area_by_name("midg"), w.city);
    EXPECT_EQ(find_area_by_name("FOREST"), w.forest);
    EXPECT_EQ(find_area_by_name("лес"), w.forest);
    EXPECT_EQ(find_area_by_name("мидгаард"), w.city);
    EXPECT_EQ(find_area_by_name("мидгаарда"), nullptr); // the nominative only
    EXPECT_EQ(find_area_by_name("desert"), nullptr);
    EXPECT_EQ(find_area_by_name(""), nullptr);
}

TEST(WorldLookups, RacesByLanguageAndPlayerPart)
{
    TinyWorld w;
    EXPECT_EQ(race_by_name("hu", false), w.human);
    EXPECT_EQ(race_by_name("WOLF", false), w.wolf_race);
    EXPECT_EQ(race_by_name("чел", false), w.human);
    EXPECT_EQ(race_by_name("волк", false), w.wolf_race);
    EXPECT_EQ(race_by_name("elf", false), nullptr);
    EXPECT_EQ(race_by_name("", false), nullptr);

    // The original pointers are kept because the lines below replace them in race records owned by
    // the world.
    PCRACE_DATA* const human_part = w.human->pc_race;
    PCRACE_DATA* const wolf_part = w.wolf_race->pc_race;
    PCRACE_DATA player_part;
    // With true as second argument only races that have a pc_race part count. Human gets one and
    // wolf loses its own, so "wo" and "волк" now find nothing although both matched above.
    w.human->pc_race = &player_part;
    w.wolf_race->pc_race = nullptr;
    EXPECT_EQ(race_by_name("hu", true), w.human);
    EXPECT_EQ(race_by_name("wo", true), nullptr);
    EXPECT_EQ(race_by_name("волк", true), nullptr);
    // player_part is destroyed before w, so the world must stop pointing at it here.
    w.human->pc_race = human_part;
    w.wolf_race->pc_race = wolf_part;
}

TEST(WorldLookups, HelpsByTheirKeywordLists)
{
    HELP_DATA* armor = NEW_RECORD HELP_DATA;
    HELP_DATA* greeting = NEW_RECORD HELP_DATA;
    // The string the new record starts with is released before the field is overwritten, or it
    // would be lost.
    release_string(armor->keyword);
    // The quotes make two words one keyword. It is found by "armor   class" with extra blanks, and
    // AC stands as a second keyword.
    armor->keyword = dup_string("'ARMOR CLASS' AC");
    release_string(greeting->keyword);
    greeting->keyword = dup_string("GREETING");
    // The list is linked by hand; first, next and last all have to agree for a walk or a later
    // removal to work.
    help_first = armor;
    armor->next = greeting;
    help_last = greeting;

    EXPECT_EQ(help_by_keywords("armor   class"), armor);
    EXPECT_EQ(help_by_keywords("  ac "), armor);
    EXPECT_EQ(help_by_keywords("greet"), greeting);
    EXPECT_EQ(help_by_keywords("weapon"), nullptr);
    EXPECT_EQ(help_by_keywords("   "), nullptr);

    // Nothing here unlinks the records, so the check that follows relies on deletion taking them
    // out of the list.
    delete armor;
    delete greeting;
    EXPECT_EQ(help_first, nullptr);
}

TEST(WorldLookups, ClansAndTheirMembers)
{
    CLAN_DATA* knights = NEW_RECORD CLAN_DATA;
    CLAN_DATA* rangers = NEW_RECORD CLAN_DATA;
    release_string(knights->name);
    knights->name = dup_string("Knights");
    release_string(rangers->name);
    rangers->name = dup_string("Rangers");
    // Search order is knights, then rangers.
    knights->next = rangers;
    clan_first = knights;
    clan_last = rangers;
    CLANPLR_DATA* member = NEW_RECORD CLANPLR_DATA;
    member->name = "Ivan";
    member->short_descr = "Ваня";
    // Only rangers get the member, which is why the same name finds nobody among the knights.
    rangers->members = member;

    EXPECT_EQ(clan_by_name("kn"), knights);
    EXPECT_EQ(clan_by_name("RANGERS"), rangers);
    EXPECT_EQ(clan_by_name("rangerss"), nullptr);
    EXPECT_EQ(clan_by_name(""), nullptr);
    // Members need the whole name, in either language and any letter case, whereas clans accept an
    // abbreviation: "iva" fails where "kn" succeeds.
    EXPECT_EQ(clan_member_by_name("ivan", rangers), member);
    EXPECT_EQ(clan_member_by_name("ВАНЯ", rangers), member);
    EXPECT_EQ(clan_member_by_name("iva", rangers), nullptr);
    EXPECT_EQ(clan_member_by_name("ivan", knights), nullptr);

    // The list is emptied before the records are freed, so that no later lookup walks into them.
    clan_first = clan_last = nullptr;
    delete knights;
    delete rangers;
}

TEST(WorldLookups, WithoutAClanEveryoneSharesTheBuiltInRecord)
{
    TinyWorld w;
    // Kept for pointer comparison: players, mobiles and a null character must all get this same
    // record, not equal copies. A change made through one of them would therefore show for all.
    CLAN_DATA* none = clan_of_char(w.ivan);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(clan_of_char(w.maria), none);
    EXPECT_EQ(clan_of_char(w.add_mobile(w.wolf_proto, w.glade)), none);
    EXPECT_EQ(clan_of_char(nullptr), none);
    EXPECT_STREQ(none->name, "");
    // The $ codes are still unexpanded here; the record holds templates, not finished messages.
    EXPECT_STREQ(none->recall_message, "$n молится о перемещении!");
    EXPECT_STREQ(none->recall_leave_message, "$n мгновенно исчезает.");
    EXPECT_STREQ(none->crucifix_long_descr, "Труп $c2, распятый на кресте, высится тут.");
    EXPECT_STREQ(none->crucifix_description,
                 "На огромном деревянном кресте распят труп $c2, котор$gое|ого|ую|| убил$A $C1.\r\n"
                 "Глядя на то, как кровь стекает по брёвнам и собирается в лужицу, ты чувствуешь, что\r\n"
                 "тебе больше не хочется связываться с воинами клана $K.\r\n");
    EXPECT_STREQ(none->who_name, "[          ]");
    EXPECT_EQ(clan_by_name(""), nullptr); // it is in no list

    CLAN_DATA clan;
    w.ivan->pcdata->clan = &clan;
    EXPECT_EQ(clan_of_char(w.ivan), &clan);
    // clan is a local and dies before w, so the player must let go of it first.
    w.ivan->pcdata->clan = nullptr;
}

TEST(WorldLookups, QuestmasterInTheRoom)
{
    TinyWorld w;
    OutputCapture out;
    out.attach(w.ivan);
    EXPECT_EQ(find_questmaster(w.ivan), nullptr);
    EXPECT_EQ(out.take(w.ivan), "Ты не можешь сделать это тут.\r\n");

    w.add_mobile(w.shopkeeper_proto, w.square); // no questmaster
    // The feature goes on the prototype, not on the single mobile, and is in place before the
    // mobile is created.
    w.wolf_proto->specials.push(&feature_questmaster);
    CHAR_DATA* questor = w.add_mobile(w.wolf_proto, w.square);
    EXPECT_EQ(find_questmaster(w.ivan), questor);
    EXPECT_EQ(out.take(w.ivan), "");

    // A questmaster who is present but fighting is refused with a message of its own, so the
    // caller gets null for two different reasons.
    questor->fighting = w.maria;
    EXPECT_EQ(find_questmaster(w.ivan), nullptr);
    EXPECT_NE(out.take(w.ivan).find("сейчас занят"), std::string::npos);
    questor->fighting = nullptr;
    // The prototype drops the feature again before the world is torn down.
    w.wolf_proto->specials.list.clear();
}

// ---------------------------------------------------------------------------
// Races of characters.

TEST(CharRace, PrototypeRaceFirstThenOwn)
{
    TinyWorld w;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    // Given a race unlike its prototype's, the wolf shows which one wins; with equal races the
    // check would prove nothing.
    wolf->race = w.human;
    EXPECT_EQ(char_race(wolf), w.wolf_race);
    EXPECT_EQ(char_race(w.ivan), w.ivan->race);
    EXPECT_EQ(char_race(nullptr), nullptr);
}

TEST(CharRace, NounsDeclinedBySex)
{
    TinyWorld w;
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade); // female
    // Both players share one race, so the different nouns can only come from their sex.
    w.ivan->race = w.human;
    w.maria->race = w.human;
    const struct {
        const char* what;
        CHAR_DATA* ch;
        // Selects the grammatical case: 'i' gives the nominative женщина, 'r' the genitive
        // волчицы, and 'T' the instrumental женщиной, the same as 't'.
        char case_letter;
        const char* expected;
    } cases[] = {
        {"male player", w.ivan, 'v', "человека"},
        {"female player", w.maria, 'i', "женщина"},
        {"female mobile", wolf, 'r', "волчицы"},
        {"case letters in upper case", w.maria, 'T', "женщиной"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(race_noun(c.ch, c.case_letter), c.expected) << c.what;

    // Without a female form the male one serves.
    release_string(w.human->rus_name_female);
    w.human->rus_name_female = dup_string("");
    EXPECT_STREQ(race_noun(w.maria, 'i'), "человек");

    w.ivan->form = w.wolf_proto;
    EXPECT_STREQ(race_noun(w.ivan, 'i'), "");
    // The borrowed prototype is detached again before the world goes away.
    w.ivan->form = nullptr;
    EXPECT_STREQ(race_noun(nullptr, 'i'), "");
}

TEST(MaterialFlags, FromThePrototypesMaterialName)
{
    TinyWorld w;
    OBJ_DATA* sword = w.add_object(w.sword_proto, w.glade);
    release_string(w.sword_proto->material);
    // The sword already exists when the text changes, yet the new material counts: the name is
    // read from the prototype at each call and not stored with the object. The Russian name works
    // as well as the English one.
    w.sword_proto->material = dup_string("серебро");
    EXPECT_EQ(material_flags(sword) & MATERIAL_SILVER, MATERIAL_SILVER);
    release_string(w.sword_proto->material);
    w.sword_proto->material = dup_string("unknown");
    EXPECT_EQ(material_flags(sword), 0);
    EXPECT_EQ(material_flags(nullptr), 0);
}

} // namespace
