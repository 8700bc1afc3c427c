// MOB blocks of tagged area files: what each key leaves in the prototype,
// what the end of a block adds, and the exact report of each refusal.
#include "db.h"
#include "flags.h"
#include "fout.h"
#include "level_stats.h"
#include "lookup.h"
#include "mem.h"
#include "newolc.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/record_text.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Bits 36 and 39 do not fit in 32 bits, so the masks are built from 1LL and kept as int64_t.
constexpr int64_t ACT_TRACK = 1LL << 11;
constexpr int64_t ACT_SHOPLOADED = 1LL << 12;
constexpr int64_t ACT_UNDEAD = 1LL << 14;
constexpr int64_t ACT_KNIGHT = 1LL << 36;
constexpr int64_t ACT_DRUID = 1LL << 39;
constexpr int64_t OFF_TRACK = 1LL << 26;
constexpr int64_t FORM_UNDEAD = 1LL << 8;
constexpr int64_t IMM_SUMMON = 0x1;

// Sets the vnum range 7000..7099 that the bounds cases rely on. The closing #END is left to
// whoever appends the blocks.
const char* const HEADER = "#AREAQEV\neng Crypt\nvnum_min 7000\nvnum_max 7099\n\n";

int skill(const char* name)
{
    return skill_index(nullptr, name, false);
}

// The wolf race gives its mobiles sentinel, the bless spell, small size and
// an attack type of its own.
class MobBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        RACE_DATA* wolf = world.wolf_race;
        wolf->act = ACT_SENTINEL;
        wolf->spells.op_sn(true, skill("bless"), true);
        wolf->size = 1;
        // Type 5 goes by the name claw and size 1 by small in area files; the writer test counts
        // on both being left out as the race's own values.
        wolf->hit_type = 5;
        wolf->res_flags = IMM_FIRE;
    }

    // Returns the loader's status: 1 is expected for a refused file and 0 for a loaded one, even
    // when the loader logged reports on the way.
    int load(const std::string& text)
    {
        write_file("crypt.are", text);
        return load_tagged_area("crypt.are");
    }
    // One mobile block after the header.
    int load_mob(const std::string& keys) { return load(HEADER + std::string("#MOB 7000\n") + keys + "#END\n"); }

    // One world serves the whole loop of cases in a test, so a case that loads prototype 7000 has
    // to delete it before the next one can use the number.
    TinyWorld world;
};

// A block must open with race and then level because later keys build on both: flag words change
// the race's flags, and stat offsets such as hp are counted from the level.
TEST_F(MobBlock, RefusalsAbortTheFile)
{
    struct Case {
        const char* name;
        std::string text;
        const char* bug;
        // A message logged before the one that aborts the load, for a case that produces two.
        const char* earlier_bug = nullptr;
    };
    const std::string h = HEADER;
    // Two rows show how resist reads its words. In "resist brimstone 10" the unknown kind is
    // dropped and reading goes on at 10, which is then taken for a key. In "resist -10" the number
    // is first reported as a wrong kind and then met again as a key, hence two messages. In the
    // row with reversed vnums the area's own block is refused, and that happens only once #MOB
    // follows it.
    const Case cases[] = {
        {"level before race", h + "#MOB 7000\nlevel 5\nrace wolf\n#END\n",
         "FIN::get_MOB: Tag 'race' must be first in block."},
        {"align second", h + "#MOB 7000\nrace wolf\nalign 100\nlevel 5\n#END\n",
         "FIN::get_MOB: Tag 'level' must be second in block."},
        {"no keys at all", h + "#MOB 7000\n#END\n", "FIN::finit_block: 'race' tag not found."},
        {"race without level", h + "#MOB 7000\nrace wolf\n#END\n", "FIN::finit_block: 'level' tag not found."},
        {"vnum outside the area", h + "#MOB 7100\nrace wolf\nlevel 1\n#END\n",
         "FIN::get_val: number 7100 is out of bounds 7000..7099"},
        {"vnum twice", h + "#MOB 7001\nrace wolf\nlevel 1\n#MOB 7001\n#END\n",
         "FIN::init_block: duplicate mob vnum 7001."},
        {"vnums reversed abort at the mob tag",
         "#AREAQEV\nvnum_min 7099\nvnum_max 7000\n#MOB 7050\nrace wolf\nlevel 1\n#END\n",
         "FIN::finit_block: error in vnum_min/vnum_max."},
        {"unknown race", h + "#MOB 7000\nrace dragon\n#END\n", "FIN::get_race_name: Wrong race: dragon"},
        {"unknown clan", h + "#MOB 7000\nrace wolf\nlevel 1\nclan Nobody\n#END\n",
         "FIN::get_clan_name: Wrong clan: Nobody"},
        {"level above 110", h + "#MOB 7000\nrace wolf\nlevel 111\n#END\n",
         "FIN::get_val: number 111 is out of bounds 0..110"},
        {"shop buys below cost", h + "#MOB 7000\nrace wolf\nlevel 1\nshop_buy 99\n#END\n",
         "FIN::get_val: number 99 is out of bounds 100..32767"},
        {"percent below -100", h + "#MOB 7000\nrace wolf\nlevel 1\nhp% -101\n#END\n",
         "FIN::get_val: number -101 is out of bounds -100..10000"},
        {"resist above 100", h + "#MOB 7000\nrace wolf\nlevel 1\nresist fire 101\n#END\n",
         "FIN::get_val: number 101 is out of bounds -100..100"},
        {"resist with an unknown kind leaves its number as a key",
         h + "#MOB 7000\nrace wolf\nlevel 1\nresist brimstone 10\n#END\n", "FIN::parse_tag: Unknown tag '10'."},
        {"resist with a bare number", h + "#MOB 7000\nrace wolf\nlevel 1\nresist -10\n#END\n",
         "FIN::parse_tag: Unknown tag '-10'.", "wrong index for resist token (-10)"},
        {"drop level 0", h + "#MOB 7000\nrace wolf\nlevel 10\ndrop_tc any 0\n#END\n",
         "FIN::get_val: number 0 is out of bounds 1..101"},
        {"unknown position", h + "#MOB 7000\nrace wolf\nlevel 1\npos flying\n#END\n",
         "FIN::get_key: found wrong key: 'flying'"},
        {"number and a word", h + "#MOB 7000\nrace wolf\nlevel 1 high\n#END\n",
         "FIN::pass_line: Superfluous symbols in string."},
        {"unknown key", h + "#MOB 7000\nrace wolf\nlevel 1\nwings 2\n#END\n", "FIN::parse_tag: Unknown tag 'wings'."},
        {"desc without its end", h + "#MOB 7000\nrace wolf\nlevel 1\ndesc\nA long story\n#END\n",
         "FIN::get_t(): unexpected EOF: '~' not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so a message from an earlier one cannot satisfy the
        // search.
        LogCapture log;
        EXPECT_EQ(load(c.text), 1);
        // The "MSG: " in front and the line break behind pin both ends, so a message with extra
        // text after the expected words does not match.
        EXPECT_NE(log.text().find(std::string("MSG: ") + c.bug + "\n"), std::string::npos) << log.text();
        if (c.earlier_bug) {
            EXPECT_NE(log.text().find(std::string("MSG: ") + c.earlier_bug + "\n"), std::string::npos) << log.text();
        }
        EXPECT_EQ(get_mob_index(7000), nullptr) << "an aborted block leaves no prototype behind";
        // 7050 is the mobile of the case with reversed vnums; the other cases do not use it.
        EXPECT_EQ(get_mob_index(7050), nullptr);
    }
}

TEST_F(MobBlock, KeysAndTheirResults)
{
    struct Case {
        const char* name;
        const char* keys;
        // Called on prototype 7000 after a load that returned 0 and before the prototype is
        // deleted.
        std::function<void(const MOB_INDEX_DATA*)> check;
    };
    const Case cases[] = {
        {"race defaults", "race wolf\nlevel 20\n",
         [](const MOB_INDEX_DATA* m) {
             // The race only gives sentinel; the npc bit is added by the loader.
             EXPECT_EQ(m->act, ACT_IS_NPC | ACT_SENTINEL);
             EXPECT_EQ(m->size, 1);
             EXPECT_EQ(m->attack_type, 5);
             EXPECT_EQ(m->res_flags, IMM_FIRE);
             EXPECT_GE(m->spells.find(skill("bless")), 0);
             EXPECT_EQ(m->sex, SEX_MALE) << "the writer leaves out sex 1";
             EXPECT_EQ(m->default_pos, POS_STANDING);
             EXPECT_EQ(m->level, 20);
             // Without an hp key the points come straight from the level, with no offset.
             EXPECT_EQ(m->hit, level_hit_points(20));
         }},
        {"flag words are relative to the race", "race wolf\nlevel 1\nflag -sentinel aggressive\nres -fire cold\n",
         [](const MOB_INDEX_DATA* m) {
             EXPECT_EQ(m->act, ACT_IS_NPC | ACT_AGGRESSIVE);
             // The list starts from the race's fire: "-fire" takes that out and "cold" is added,
             // so only cold is left.
             EXPECT_EQ(m->res_flags, IMM_COLD);
         }},
        {"none clears even npc, which the end puts back", "race wolf\nlevel 1\nflag none\n",
         [](const MOB_INDEX_DATA* m) { EXPECT_EQ(m->act, ACT_IS_NPC); }},
        {"class flags bring their base classes", "race wolf\nlevel 1\nflag knight druid\n",
         [](const MOB_INDEX_DATA* m) {
             // The keys name only knight and druid. Warrior and cleric come along with them, and
             // sentinel is the race's.
             EXPECT_EQ(m->act, ACT_IS_NPC | ACT_SENTINEL | ACT_KNIGHT | ACT_DRUID | ACT_WARRIOR | ACT_CLERIC);
         }},
        {"undead and track", "race wolf\nlevel 1\nflag undead track\n",
         [](const MOB_INDEX_DATA* m) {
             // Masked, because the npc bit and the race's sentinel are set as well. Each of the
             // two words also sets a bit in a second field: undead in the form flags, track in the
             // off flags.
             EXPECT_EQ(m->act & (ACT_UNDEAD | ACT_TRACK), ACT_UNDEAD | ACT_TRACK);
             EXPECT_EQ(m->form_flags, FORM_UNDEAD);
             EXPECT_EQ(m->off_flags, OFF_TRACK);
         }},
        {"fast, fly and invis give their spells once", "race wolf\nlevel 1\nspell haste\noff fast fly invis\n",
         [](const MOB_INDEX_DATA* m) {
             // Both "spell haste" and "off fast" ask for haste. A size of 4 instead of 5 shows
             // that a spell already in the list is not added again.
             EXPECT_EQ(m->spells.size(), 4) << "bless, haste, fly, invisibility";
             EXPECT_GE(m->spells.find(skill("fly")), 0);
             EXPECT_GE(m->spells.find(skill("invisibility")), 0);
         }},
        {"spell list against the race's", "race wolf\nlevel 1\nspell -bless sanctuary\n",
         [](const MOB_INDEX_DATA* m) {
             // The race's bless is removed by "-bless", so the new spell is the only one left.
             ASSERT_EQ(m->spells.size(), 1);
             EXPECT_EQ(m->spells[0], skill("sanctuary"));
         }},
        {"resist all", "race wolf\nlevel 1\nresist all 5\nresist fire 20\n",
         [](const MOB_INDEX_DATA* m) {
             // Index 0 is not a kind and stays untouched by "all", which covers 1 to 22. Repeated
             // lines add up: fire, index 4, gets 5 + 20 = 25.
             EXPECT_EQ(m->base_resist[0], 0);
             for (int k = 1; k <= 22; ++k)
                 EXPECT_EQ(m->base_resist[k], k == 4 ? 25 : 5) << k;
         }},
        {"resist weapon and none", "race wolf\nlevel 1\nresist weapon -10\nresist none\nresist magic 3\n",
         [](const MOB_INDEX_DATA* m) {
             // "weapon" stands for kinds 1 to 3. The "none" line after it does not clear them, so
             // they keep -10, and the later magic line sets index 22 on its own.
             for (int k = 1; k <= 21; ++k)
                 EXPECT_EQ(m->base_resist[k], k <= 3 ? -10 : 0) << k;
             EXPECT_EQ(m->base_resist[22], 3);
         }},
        {"an unknown resist kind alone is reported and skipped", "race wolf\nlevel 1\nresist brimstone\nalign 5\n",
         [](const MOB_INDEX_DATA* m) {
             for (int k = 0; k <= 22; ++k)
                 EXPECT_EQ(m->base_resist[k], 0) << k;
             // The align key after the bad line is still read, which shows that only the unknown
             // kind was skipped.
             EXPECT_EQ(m->alignment, 5);
         }},
        {"drop entries are capped at the mobile's level",
         "race wolf\nlevel 20\ndrop_tc armor 50\ndrop_tc 'finger neck' 5\ndrop_tc treasure 20\ndrop_chance 7\n",
         [](const MOB_INDEX_DATA* m) {
             ASSERT_EQ(m->drop.entries.size(), 3u);
             // The level 50 asked for is lowered to the mobile's 20, while the 5 of the next entry
             // is below the cap and stays.
             EXPECT_EQ(m->drop.entries[0].level, 20);
             // 0x1F8 is bits 3 to 8, the places "armor" stands for. Finger and neck make 0x6, bits
             // 1 and 2, and "treasure" stands for the same two.
             EXPECT_EQ(m->drop.entries[0].wear, 0x1F8);
             EXPECT_EQ(m->drop.entries[1].level, 5);
             EXPECT_EQ(m->drop.entries[1].wear, 0x6);
             EXPECT_EQ(m->drop.entries[2].wear, 0x6);
             EXPECT_EQ(m->drop.chance, 7);
         }},
        {"a shop makes the keeper safe", "race wolf\nlevel 1\nshop light food\nshop_sell 80\nshop_open 6\n",
         [](const MOB_INDEX_DATA* m) {
             ASSERT_NE(m->shop, nullptr);
             // The keeper is filled in from the vnum of the block, as no key gives it.
             EXPECT_EQ(m->shop->keeper, 7000);
             EXPECT_EQ(m->shop->buy_type[0], ITEM_LIGHT);
             EXPECT_EQ(m->shop->buy_type[1], 19); // food
             // A 0 follows the last type bought, so the two goods take entries 0 and 1.
             EXPECT_EQ(m->shop->buy_type[2], 0);
             EXPECT_EQ(m->shop->profit_sell, 80);
             // No shop_buy key was given; 100 is the default and also the lowest value the reader
             // accepts.
             EXPECT_EQ(m->shop->profit_buy, 100);
             EXPECT_EQ(m->shop->open_hour, 6);
             // Neither immunity is in the keys: having a shop adds both, and the shoploaded bit
             // below as well.
             EXPECT_EQ(m->imm_flags, IMM_SUMMON | IMM_CHARM);
             EXPECT_TRUE(m->act & ACT_SHOPLOADED);
         }},
        {"shoploaded without a shop is dropped", "race wolf\nlevel 1\nflag shoploaded\n",
         [](const MOB_INDEX_DATA* m) {
             EXPECT_EQ(m->shop, nullptr);
             // The bit follows the shop and not the flag word, so it is cleared when the block has
             // no shop.
             EXPECT_FALSE(m->act & ACT_SHOPLOADED);
         }},
        {"level offsets and percentages, aliases too",
         "race wolf\nlevel 20\nhp 5\ndamroll -3\nac_exotic 4\nac1 2\nhr% 10\nac_bash% -5\nmana% 7\nrating% 15\n",
         [](const MOB_INDEX_DATA* m) {
             EXPECT_EQ(m->level_add.hp, 5);
             // An offset moves the level a stat is computed from and is not added to the stat
             // itself: 20 + 5 gives the hit points of level 25, and damroll -3 gives the damroll
             // of level 17.
             EXPECT_EQ(m->hit, level_hit_points(25));
             EXPECT_EQ(m->damroll, level_damroll(17));
             // ac_exotic is another name for ac4, and armor counts from 0, so its offset 4 lands
             // in armor[3] as level 24. In the same way ac1 goes to armor[0] as level 22.
             EXPECT_EQ(m->armor[3], level_armor_class(24, 3));
             EXPECT_EQ(m->armor[0], level_armor_class(22, 0));
             // Percentages are kept as written and leave the level-based values above alone.
             EXPECT_EQ(m->percent_add.hitroll, 10);
             EXPECT_EQ(m->percent_add.armor_class[1], -5);
             EXPECT_EQ(m->percent_add.mana, 7);
             EXPECT_EQ(m->rating_percent, 15);
         }},
        {"enumerations, numbers and the clan",
         "race wolf\nlevel 1\nsex female\nsize huge\npos sit\nstart_pos sleeping ; asleep\nhittype bite\n"
         "group 12\nmoney 300\nalign -1000\nclan Guardians\n",
         [](const MOB_INDEX_DATA* m) {
             EXPECT_EQ(m->sex, SEX_FEMALE);
             EXPECT_EQ(m->size, 4);
             EXPECT_EQ(m->default_pos, POS_SITTING);
             // The line goes on with "; asleep", which the reader passes over. A plain extra word
             // would abort the load, as the refusal case "level 1 high" shows.
             EXPECT_EQ(m->start_pos, POS_SLEEPING);
             EXPECT_EQ(m->attack_type, attack_type_index("bite"));
             EXPECT_EQ(m->group, 12);
             EXPECT_EQ(m->wealth, 300);
             EXPECT_EQ(m->alignment, -1000);
             ASSERT_NE(m->clan, nullptr);
             EXPECT_STREQ(m->clan->name, "Guardians");
         }},
        {"texts", "race wolf\nlevel 1\nkeys Ghoul\nname  вурдалак||а|у|а|ом|е\nnlong\nВурдалак бродит.\nИ воет.\n~\n"
                  "desc\nСтрашный.\n~\n",
         [](const MOB_INDEX_DATA* m) {
             EXPECT_STREQ(m->short_descr, "вурдалак||а|у|а|ом|е");
             // The two lines of nlong are joined by one line break and the last break is dropped,
             // whereas desc below keeps its final one.
             EXPECT_STREQ(m->long_descr, "Вурдалак бродит.\r\nИ воет.");
             EXPECT_STREQ(m->description.c_str(), "Страшный.\r\n");
             EXPECT_TRUE(exact_word_in_list("ghoul", m->name)) << m->name;
             // This word is not in the keys line; it is taken from the first form of the name.
             EXPECT_TRUE(exact_word_in_list("вурдалак", m->name)) << m->name;
         }},
        {"texts default", "race wolf\nlevel 1\n",
         [](const MOB_INDEX_DATA* m) {
             EXPECT_STREQ(m->short_descr, "монстр||а|у|а|ом|е");
             EXPECT_STREQ(m->long_descr, "Тут кто-то есть.");
             EXPECT_STREQ(m->description.c_str(), "Ты не видишь ничего особенного.\r\n");
         }},
        {"features", "race wolf\nlevel 1\nspec spec_thief\nspec spec_fido\nspec spec_nonsense\n",
         [](const MOB_INDEX_DATA* m) {
             // The third name, spec_nonsense, is unknown and skipped without failing the load.
             ASSERT_EQ(m->specials.size(), 2);
             EXPECT_STREQ(feature_name(m->specials[0]), "spec_thief");
             // Compares addresses: the list holds pointers to the shared feature object.
             EXPECT_EQ(m->specials[0], &feature_thief);
         }},
        {"event lines are kept", "race wolf\nlevel 1\nevent GREET lua:hello\nevent DEATH lua:bye CHANCE 50\n",
         [](const MOB_INDEX_DATA* m) {
             ASSERT_NE(m->events, nullptr);
             ASSERT_EQ(m->events->handlers.size(), 2u);
             // Handlers keep the order of the file, and the "lua:" in front of the function name
             // is not stored.
             EXPECT_STREQ(m->events->handlers[1]->function.c_str(), "bye");
             EXPECT_EQ(m->events->handlers[1]->chance, 50);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ASSERT_EQ(load_mob(c.keys), 0) << log.text();
        MOB_INDEX_DATA* mob = get_mob_index(7000);
        ASSERT_NE(mob, nullptr);
        EXPECT_EQ(mob->area, area_last);
        c.check(mob);
        // Frees the number 7000; otherwise the next case would be refused as a duplicate vnum.
        delete mob;
    }
}

TEST_F(MobBlock, ReportsThatDoNotAbort)
{
    struct Case {
        const char* name;
        const char* keys;
        const char* report;
    };
    // The report is searched for as a substring, so the entries need not hold the whole logged
    // line.
    const Case cases[] = {
        {"undead keyword without the form", "race wolf\nlevel 1\nkeys undead skeleton\n",
         "Mob 7000 has name 'undead' but has not any undead flags!"},
        {"unknown resist kind", "race wolf\nlevel 1\nresist brimstone\n", "wrong index for resist token (brimstone)"},
        {"unknown feature", "race wolf\nlevel 1\nspec spec_nonsense\n", "FEATURES::add: Feature 'spec_nonsense' is unknown"},
        {"unknown flag word", "race wolf\nlevel 1\nflag sentinel flying\n", "list2flag: found wrong word: 'flying'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ASSERT_EQ(load_mob(c.keys), 0) << log.text();
        EXPECT_NE(log.text().find(c.report), std::string::npos) << log.text();
        delete get_mob_index(7000);
    }
    // The undead form silences the warning.
    LogCapture log;
    // The same keywords as in the first case with only the flag added, so the flag alone accounts
    // for the missing report.
    ASSERT_EQ(load_mob("race wolf\nlevel 1\nkeys undead skeleton\nflag undead\n"), 0);
    EXPECT_EQ(log.text().find("has name 'undead'"), std::string::npos) << log.text();
}

// The crypt's mobiles, written as an area of their own.
void write_crypt(const char* path, bool translation)
{
    // The header is written by hand and must stay equal to the one that MobWriter::block strips
    // off. Going through the vnums in rising order makes the file independent of the order in
    // which the mobiles were loaded.
    FOUT out;
    out.open(path);
    out.put_format("#AREAQEV\r\neng Crypt\r\nvnum_min 7000\r\nvnum_max 7099\r\n\r\n");
    for (int vnum = 7000; vnum <= 7099; ++vnum)
        if (MOB_INDEX_DATA* mob = get_mob_index(vnum))
            write_mob_block(out, mob, translation);
    out.put_format("#END\r\n");
    out.close(false);
}

// Takes the descriptions as strings, so they can still be compared after the prototypes themselves
// are deleted.
std::vector<std::string> describe_crypt()
{
    std::vector<std::string> mobs;
    for (int vnum = 7000; vnum <= 7099; ++vnum)
        if (const MOB_INDEX_DATA* mob = get_mob_index(vnum))
            mobs.push_back(describe_mob(mob));
    return mobs;
}

// The mobiles go before the area they point to. Numbers without a mobile give a null pointer, and
// deleting that does nothing. A file with the same vnums can be loaded again only after this.
void forget_crypt()
{
    for (int vnum = 7000; vnum <= 7099; ++vnum)
        delete get_mob_index(vnum);
    delete area_last;
}

// The block a single mobile is written as.
class MobWriter : public MobBlock {
protected:
    // Loads one block, writes it back, drops the prototype and the area, and returns what stands
    // between the header and #END in the written file.
    std::string block(const std::string& keys, bool translation = false)
    {
        LogCapture log;
        EXPECT_EQ(load_mob(keys), 0) << log.text();
        write_crypt("crypt_out.are", translation);
        forget_crypt();
        const std::string text = read_file("crypt_out.are");
        const std::string header = "#AREAQEV\r\neng Crypt\r\nvnum_min 7000\r\nvnum_max 7099\r\n\r\n";
        const std::string end = "#END\r\n";
        EXPECT_EQ(text.substr(0, header.size()), header);
        // On a file that is too short the unsigned subtraction below would wrap round; handing
        // back the whole text makes the comparison fail with something to read.
        if (text.size() < header.size() + end.size())
            return text;
        return text.substr(header.size(), text.size() - header.size() - end.size());
    }
};

// The expected text keeps only what differs from the race, the level and the fixed defaults, so a
// value written out in the keys but equal to its default has to disappear.
TEST_F(MobWriter, BlocksLeaveOutWhatTheReaderAssumes)
{
    struct Case {
        const char* name;
        const char* keys;
        const char* block;
    };
    // "SHOP none" comes from shop_buy 100 alone: the key creates a shop without goods, which must
    // not get lost although its price is the default. In the resistance row, weapon -5 on top of
    // all 100 gives 95. Fire comes to 100 + 60 = 160, above the 100 that the reader takes per
    // line, so it is split into two lines that add up again. The drops of this level 0 mobile are
    // written as level 1, the lowest the reader accepts.
    const Case cases[] = {
        {"race and level only", "race wolf\nlevel 0\n", "#MOB 7000\r\nRACE wolf\r\nLEVEL 0\r\n\r\n"},
        {"written defaults are left out",
         "race wolf\nlevel 3\nsex male\npos stand\nstart_pos standing\nsize small\nhittype claw\nalign 0\n"
         "name монстр||а|у|а|ом|е\nlong Тут кто-то есть.\nspell bless\nflag sentinel\nres fire\nshop_buy 100\n",
         "#MOB 7000\r\nRACE wolf\r\nLEVEL 3\r\nimm summon charm\r\nSHOP none\r\n\r\n"},
        {"differences from the race",
         "race wolf\nlevel 3\nflag -sentinel aggressive\nres cold\nsize giant\nhittype none\nsex neutral\n"
         "spell -bless sanctuary\npos sleeping\n",
         "#MOB 7000\r\nRACE wolf\r\nLEVEL 3\r\nflag -sentinel aggressive\r\nres cold\r\nsex neutral\r\n"
         "pos sleep\r\nsize giant\r\nhittype none\r\nspell -bless sanctuary\r\n\r\n"},
        {"keywords beyond the names, texts",
         "race wolf\nlevel 3\nkeys ghoul вурдалак wol\nname вурдалак||а|у|а|ом|е\nnlong\nБродит.\nВоет.\n~\n"
         "desc\nСтрашный.\n~\n",
         "#MOB 7000\r\nRACE wolf\r\nLEVEL 3\r\nkeys ghoul\r\nname вурдалак||а|у|а|ом|е\r\n"
         "nlong\r\nБродит.\r\nВоет.~\r\ndesc\r\nСтрашный.\r\n~\r\n\r\n"},
        {"shop, offsets and events",
         "race wolf\nlevel 3\nshop light trash\nshop_sell 80\nshop_close 23\ngroup 4\nmoney 12\nhp -2\n"
         "ac_exotic 3\nhr% 10\nrating% -5\nclan Guardians\nspec spec_fido\nevent GREET lua:hi()\n",
         "#MOB 7000\r\nRACE wolf\r\nLEVEL 3\r\nimm summon charm\r\nfeature spec_fido\r\nclan Guardians\r\n"
         "group 4\r\nmoney 12\r\nSHOP light trash\r\nshop_sell 80\r\nshop_close 23\r\nhp -2\r\nac4 +3\r\n"
         "hr% +10\r\nrating% -5\r\nevent GREET lua:hi()\r\n\r\n"},
        {"resistances and drops",
         "race wolf\nlevel 0\nresist all 100\nresist fire 60\nresist weapon -5\ndrop_tc armor 30\n"
         "drop_tc 'finger neck legs' 5\ndrop_chance 3\n",
         "#MOB 7000\r\nRACE wolf\r\nLEVEL 0\r\nresist bash 95\r\nresist pierce 95\r\nresist slash 95\r\n"
         "resist fire 100\r\nresist fire 60\r\nresist cold 100\r\nresist lightning 100\r\nresist acid 100\r\n"
         "resist poison 100\r\nresist negative 100\r\nresist holy 100\r\nresist energy 100\r\n"
         "resist mental 100\r\nresist disease 100\r\nresist water 100\r\nresist light 100\r\n"
         "resist other 100\r\nresist harm 100\r\nresist charm 100\r\nresist sound 100\r\nresist air 100\r\n"
         "resist earth 100\r\nresist magic 100\r\ndrop_tc armor 1\r\ndrop_tc 'finger neck legs' 1\r\n"
         "drop_chance 3\r\n\r\n"},
        {"translation keeps the texts only",
         "race wolf\nlevel 3\nkeys ghoul\nlong Гуль здесь.\nalign 300\nflag aggressive\nevent GREET lua:hi()\n",
         "#MOB 7000\r\nkeys ghoul\r\nlong Гуль здесь.\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name picks the mode: rfind at position 0 tests whether the name starts with
        // "translation". Renaming such a case would switch it to a normal write.
        EXPECT_EQ(block(c.keys, std::string(c.name).rfind("translation", 0) == 0), c.block);
    }
}

// Load, save, load, save: the second file equals the first byte for byte,
// and the reloaded prototypes equal the first ones field for field.
TEST_F(MobWriter, RoundTripKeepsEveryField)
{
    // The four mobiles cover different edges. 7000 sets a long run of keys, among them fire at
    // 160, which needs two lines. 7001 has a shop known only by a default price. 7002 is level 0
    // with a drop and a shop whose hours are both 0. 7003 is at 110, the highest level the reader
    // allows, and has blanks around a line of its long text.
    const std::string mobs =
        "#MOB 7000\nrace wolf\nlevel 20\nkeys ghoul corpse-eater (old)\nname  вурдалак||а|у|а|ом|е \n"
        "long Вурдалак (гуль) грызёт кость.\ndesc\n  Серая кожа.\nКрасные глаза.\n~\nalign -350\n"
        "flag -sentinel aggressive undead knight\noff fast bash -dodge\nimm poison\nres -fire cold\nvuln holy\n"
        "form sentient\npart -tail claws\nsex plural\nsize huge\npos rest\nstart_pos sleep\nhittype bite\n"
        "group 77\nmoney 1234\nclan Guardians\nspec spec_thief\nspec spec_poison\nspell -bless sanctuary\n"
        "event GREET lua:hello() PARAM north\nevent DEATH lua:bye() CHANCE 10\nresist all 100\nresist fire 60\nresist weapon -20\n"
        "hp 5\nmana -5\ndr 2\nhr -2\nac1 1\nac2 2\nac3 3\nac4 4\nhp% 50\nmana% -50\ndr% 10\nhr% 20\nac1% 5\n"
        "ac2% 6\nac3% 7\nac4% 8\nrating% 9\ndrop_tc any 50\ndrop_tc 'finger head' 10\ndrop_chance 4\n\n"
        "#MOB 7001\nrace wolf\nlevel 1\nshop_buy 100\n\n"
        "#MOB 7002\nrace human\nlevel 0\ndrop_tc treasure 10\nshop food light trash\nshop_buy 150\n"
        "shop_sell 50\nshop_open 0\nshop_close 0\n\n"
        "#MOB 7003\nrace wolf\nlevel 110\nnlong\nОн здесь.\n  И там.  \n~\nsex neutral\nhittype none\n"
        "flag lycanthrope track\noff fly invis\nspell haste\n\n";
    LogCapture log;
    ASSERT_EQ(load(HEADER + mobs + "#END\n"), 0) << log.text();
    const std::vector<std::string> first = describe_crypt();
    // Makes sure that the four blocks were really loaded; two empty lists would compare equal
    // further down.
    ASSERT_EQ(first.size(), 4u);

    write_crypt("crypt1.are", false);
    // Has to come after the descriptions are taken and the file is written, and before the reload,
    // which would otherwise meet vnums already in use.
    forget_crypt();
    ASSERT_EQ(load_tagged_area("crypt1.are"), 0) << log.text() << read_file("crypt1.are");
    const std::vector<std::string> reloaded = describe_crypt();
    // An assertion and not an expectation, because the loop below indexes both lists by the size
    // of the first.
    ASSERT_EQ(reloaded.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(reloaded[i], first[i]);

    write_crypt("crypt2.are", false);
    // Comparing the files also catches differences that describe_mob might not show, such as the
    // order of keys or a value that is written differently after a reload.
    EXPECT_EQ(read_file("crypt2.are"), read_file("crypt1.are"));
}

} // namespace
