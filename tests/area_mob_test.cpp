// MOB blocks of tagged area files: what each key leaves in the prototype,
// what the end of a block adds, and the exact report of each refusal.
#include "db.h"
#include "flags.h"
#include "level_stats.h"
#include "lookup.h"
#include "mem.h"
#include "newolc.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr int64_t ACT_SENTINEL = 1LL << 1;
constexpr int64_t ACT_TRACK = 1LL << 11;
constexpr int64_t ACT_SHOPLOADED = 1LL << 12;
constexpr int64_t ACT_UNDEAD = 1LL << 14;
constexpr int64_t ACT_KNIGHT = 1LL << 36;
constexpr int64_t ACT_DRUID = 1LL << 39;
constexpr int64_t OFF_TRACK = 1LL << 26;
constexpr int64_t FORM_UNDEAD = 1LL << 8;
constexpr int64_t IMM_SUMMON = 0x1;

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
        wolf->hit_type = 5;
        wolf->res_flags = IMM_FIRE;
    }

    int load(const std::string& text)
    {
        write_file("crypt.are", text);
        return load_tagged_area("crypt.are");
    }
    // One mobile block after the header.
    int load_mob(const std::string& keys) { return load(HEADER + std::string("#MOB 7000\n") + keys + "#END\n"); }

    TinyWorld world;
};

TEST_F(MobBlock, RefusalsAbortTheFile)
{
    struct Case {
        const char* name;
        std::string text;
        const char* bug;
    };
    const std::string h = HEADER;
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
        LogCapture log;
        EXPECT_EQ(load(c.text), 1);
        EXPECT_NE(log.text().find(std::string("MSG: ") + c.bug + "\n"), std::string::npos) << log.text();
        EXPECT_EQ(get_mob_index(7000), nullptr) << "an aborted block leaves no prototype behind";
        EXPECT_EQ(get_mob_index(7050), nullptr);
    }
}

TEST_F(MobBlock, KeysAndTheirResults)
{
    struct Case {
        const char* name;
        const char* keys;
        std::function<void(const MOB_INDEX_DATA*)> check;
    };
    const Case cases[] = {
        {"race defaults", "race wolf\nlevel 20\n",
         [](const MOB_INDEX_DATA* m) {
             EXPECT_EQ(m->act, ACT_IS_NPC | ACT_SENTINEL);
             EXPECT_EQ(m->size, 1);
             EXPECT_EQ(m->attack_type, 5);
             EXPECT_EQ(m->res_flags, IMM_FIRE);
             EXPECT_GE(m->spells.find(skill("bless")), 0);
             EXPECT_EQ(m->sex, SEX_MALE) << "the writer leaves out sex 1";
             EXPECT_EQ(m->default_pos, POS_STANDING);
             EXPECT_EQ(m->level, 20);
             EXPECT_EQ(m->hit, level_hit_points(20));
         }},
        {"flag words are relative to the race", "race wolf\nlevel 1\nflag -sentinel aggressive\nres -fire cold\n",
         [](const MOB_INDEX_DATA* m) {
             EXPECT_EQ(m->act, ACT_IS_NPC | ACT_AGGRESSIVE);
             EXPECT_EQ(m->res_flags, IMM_COLD);
         }},
        {"none clears even npc, which the end puts back", "race wolf\nlevel 1\nflag none\n",
         [](const MOB_INDEX_DATA* m) { EXPECT_EQ(m->act, ACT_IS_NPC); }},
        {"class flags bring their base classes", "race wolf\nlevel 1\nflag knight druid\n",
         [](const MOB_INDEX_DATA* m) {
             EXPECT_EQ(m->act, ACT_IS_NPC | ACT_SENTINEL | ACT_KNIGHT | ACT_DRUID | ACT_WARRIOR | ACT_CLERIC);
         }},
        {"undead and track", "race wolf\nlevel 1\nflag undead track\n",
         [](const MOB_INDEX_DATA* m) {
             EXPECT_EQ(m->act & (ACT_UNDEAD | ACT_TRACK), ACT_UNDEAD | ACT_TRACK);
             EXPECT_EQ(m->form_flags, FORM_UNDEAD);
             EXPECT_EQ(m->off_flags, OFF_TRACK);
         }},
        {"fast, fly and invis give their spells once", "race wolf\nlevel 1\nspell haste\noff fast fly invis\n",
         [](const MOB_INDEX_DATA* m) {
             EXPECT_EQ(m->spells.size(), 4) << "bless, haste, fly, invisibility";
             EXPECT_GE(m->spells.find(skill("fly")), 0);
             EXPECT_GE(m->spells.find(skill("invisibility")), 0);
         }},
        {"spell list against the race's", "race wolf\nlevel 1\nspell -bless sanctuary\n",
         [](const MOB_INDEX_DATA* m) {
             ASSERT_EQ(m->spells.size(), 1);
             EXPECT_EQ(m->spells[0], skill("sanctuary"));
         }},
        {"resist all", "race wolf\nlevel 1\nresist all 5\nresist fire 20\n",
         [](const MOB_INDEX_DATA* m) {
             EXPECT_EQ(m->base_resist[0], 0);
             for (int k = 1; k <= 22; ++k)
                 EXPECT_EQ(m->base_resist[k], k == 4 ? 25 : 5) << k;
         }},
        {"resist weapon and none", "race wolf\nlevel 1\nresist weapon -10\nresist none\nresist magic 3\n",
         [](const MOB_INDEX_DATA* m) {
             for (int k = 1; k <= 21; ++k)
                 EXPECT_EQ(m->base_resist[k], k <= 3 ? -10 : 0) << k;
             EXPECT_EQ(m->base_resist[22], 3);
         }},
        {"a bare resist number is reported and skipped", "race wolf\nlevel 1\nresist 10\nalign 5\n",
         [](const MOB_INDEX_DATA* m) {
             for (int k = 0; k <= 22; ++k)
                 EXPECT_EQ(m->base_resist[k], 0) << k;
             EXPECT_EQ(m->alignment, 5);
         }},
        {"drop entries are capped at the mobile's level",
         "race wolf\nlevel 20\ndrop_tc armor 50\ndrop_tc 'finger neck' 5\ndrop_tc treasure 20\ndrop_chance 7\n",
         [](const MOB_INDEX_DATA* m) {
             ASSERT_EQ(m->drop.entries.size(), 3);
             EXPECT_EQ(m->drop.entries[0].level, 20);
             EXPECT_EQ(m->drop.entries[0].wear, 0x1F8);
             EXPECT_EQ(m->drop.entries[1].level, 5);
             EXPECT_EQ(m->drop.entries[1].wear, 0x6);
             EXPECT_EQ(m->drop.entries[2].wear, 0x6);
             EXPECT_EQ(m->drop.chance, 7);
         }},
        {"a shop makes the keeper safe", "race wolf\nlevel 1\nshop light food\nshop_sell 80\nshop_open 6\n",
         [](const MOB_INDEX_DATA* m) {
             ASSERT_NE(m->shop, nullptr);
             EXPECT_EQ(m->shop->keeper, 7000);
             EXPECT_EQ(m->shop->buy_type[0], ITEM_LIGHT);
             EXPECT_EQ(m->shop->buy_type[1], 19); // food
             EXPECT_EQ(m->shop->buy_type[2], 0);
             EXPECT_EQ(m->shop->profit_sell, 80);
             EXPECT_EQ(m->shop->profit_buy, 100);
             EXPECT_EQ(m->shop->open_hour, 6);
             EXPECT_EQ(m->imm_flags, IMM_SUMMON | IMM_CHARM);
             EXPECT_TRUE(m->act & ACT_SHOPLOADED);
         }},
        {"shoploaded without a shop is dropped", "race wolf\nlevel 1\nflag shoploaded\n",
         [](const MOB_INDEX_DATA* m) {
             EXPECT_EQ(m->shop, nullptr);
             EXPECT_FALSE(m->act & ACT_SHOPLOADED);
         }},
        {"level offsets and percentages, aliases too",
         "race wolf\nlevel 20\nhp 5\ndamroll -3\nac_exotic 4\nac1 2\nhr% 10\nac_bash% -5\nmana% 7\nrating% 15\n",
         [](const MOB_INDEX_DATA* m) {
             EXPECT_EQ(m->level_add.hp, 5);
             EXPECT_EQ(m->hit, level_hit_points(25));
             EXPECT_EQ(m->damroll, level_damroll(17));
             EXPECT_EQ(m->armor[3], level_armor_class(24, 3));
             EXPECT_EQ(m->armor[0], level_armor_class(22, 0));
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
             EXPECT_STREQ(m->long_descr, "Вурдалак бродит.\r\nИ воет.");
             EXPECT_STREQ(m->description.c_str(), "Страшный.\r\n");
             EXPECT_TRUE(exact_word_in_list("ghoul", m->name)) << m->name;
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
             ASSERT_EQ(m->specials.size(), 2);
             EXPECT_STREQ(m->specials[0].name, "spec_thief");
             EXPECT_NE(m->features, 0);
         }},
        {"event lines are kept", "race wolf\nlevel 1\nevent greet 100 hello\nevent death 50 bye\n",
         [](const MOB_INDEX_DATA* m) {
             ASSERT_NE(m->events, nullptr);
             ASSERT_EQ(m->events->lines.size(), 2);
             EXPECT_STREQ(m->events->lines[1].c_str(), "death 50 bye");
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
    const Case cases[] = {
        {"undead keyword without the form", "race wolf\nlevel 1\nkeys undead skeleton\n",
         "Mob 7000 has name 'undead' but has not any undead flags!"},
        {"unknown resist kind", "race wolf\nlevel 1\nresist 10\n", "wrong index for resist token (10)"},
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
    ASSERT_EQ(load_mob("race wolf\nlevel 1\nkeys undead skeleton\nflag undead\n"), 0);
    EXPECT_EQ(log.text().find("has name 'undead'"), std::string::npos) << log.text();
}

} // namespace
