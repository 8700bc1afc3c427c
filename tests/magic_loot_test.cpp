/*
 * Checks the random loot maker from its pool of base items up to the finished object. The drop
 * tests fill the global magic_loot_pool by hand, let a collect step pick the candidates for a
 * level and a wear mask, and then let the make step turn them into an object. The make step reads
 * what the last collect left in the pool, so the order add, collect, make has to be kept. Other
 * tests pin rows of the two affix tables by index and check how rows are chosen, named and
 * applied. Rolls are either forced through a global override or drawn from a seeded generator, so
 * that results repeat.
 */
#include "magic_loot.h"

#include "affects.h"
#include "db.h"
#include "grammar.h"
#include "mem.h"
#include "objects.h"
#include "random.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The pool holds only the test's rows; the world's end empties it again.
class MagicLootTest : public testing::Test {
protected:
    // The body runs after the world member is built, so rows that its construction might have put
    // in the pool are dropped as well.
    MagicLootTest() { magic_loot_pool = MagicLootPool{}; }
    // The override is global. Left on, it would force the rolls of whichever test runs next.
    ~MagicLootTest() override { random_set_override(0); }

    // Adds only the prototype. A test still has to add a pool row with the same vnum, level and
    // wear flags, because nothing here touches the pool.
    OBJ_INDEX_DATA* loot_proto(int vnum, int type, int level, int64_t wear, const char* short_descr, int gender)
    {
        OBJ_INDEX_DATA* proto = w.add_obj_proto(w.city, vnum, type, "добыча loot", short_descr);
        proto->level = level;
        proto->wear_flags = wear;
        proto->gender = gender;
        return proto;
    }

    TinyWorld w;
};

// Runs one collect and returns a copy of the candidates. The candidates and the requested level
// also stay in the pool, which is why tests that only want an object call this, ignore the result
// and go on to magic_loot_make.
std::vector<int> collected(int level, int64_t wear, int fallback)
{
    // Starts a fresh drop, so that each call reports its own candidates and not those of the call
    // before.
    magic_loot_pool.begin_drop();
    magic_loot_collect(level, int(wear), fallback);
    return magic_loot_pool.candidates;
}

TEST_F(MagicLootTest, CollectTakesTheLevelWindowAndTheWearMask)
{
    // vnum = 201000 + level for rings; the sword is 201100.
    for (int level : {0, 1, 2, 9, 10, 12, 15, 16})
        magic_loot_pool.add(level, ITEM_TAKE | ITEM_WEAR_FINGER, 201000 + level);
    // Level 12 lies inside the window of a level 15 request, so only the wear mask can keep this
    // row out of the ring cases. The requests leave out ITEM_TAKE, which both kinds of row carry.
    magic_loot_pool.add(12, ITEM_TAKE | ITEM_WIELD, 201100);

    struct Case {
        const char* name;
        int level;
        int64_t wear;
        // Used only when the level is 0. The 99 in the first cases would give quite another window
        // if it were taken by mistake.
        int fallback;
        std::vector<int> vnums;
        // The level the pool must remember after the collect: the fallback where it was used, and
        // 15 even when no row matched the wear mask.
        int requested;
    } cases[] = {
        {"level 15 draws 10..15", 15, ITEM_WEAR_FINGER, 99, {201010, 201012, 201015}, 15},
        {"level 1 draws 0..1", 1, ITEM_WEAR_FINGER, 99, {201000, 201001}, 1},
        {"level 0 takes the fallback", 0, ITEM_WEAR_FINGER, 15, {201010, 201012, 201015}, 15},
        {"only rows sharing a wear bit", 15, ITEM_WIELD, 0, {201100}, 15},
        {"an empty wear set finds nothing", 15, 0, 0, {}, 15},
    };
    for (const Case& c : cases) {
        // The collect has to come first, since it sets the requested level that the next check
        // reads.
        EXPECT_EQ(collected(c.level, c.wear, c.fallback), c.vnums) << c.name;
        EXPECT_EQ(magic_loot_pool.requested_level, c.requested) << c.name;
    }
}

TEST_F(MagicLootTest, AnEmptyPoolRequestsNoLevelAndMakesNothing)
{
    EXPECT_TRUE(collected(15, ITEM_WEAR_FINGER, 0).empty());
    // Differs from a filled pool without a matching row, where the requested level is still
    // recorded.
    EXPECT_EQ(magic_loot_pool.requested_level, 0);
    EXPECT_EQ(magic_loot_make(), nullptr);
}

TEST(MagicAffixTables, RowCountsAndSpotRows)
{
    // Rows are pinned by index, because other tests pick their affixes by index too. A row put in
    // or taken out in the middle shifts the ones behind it and shows up here.
    const std::vector<MagicAffix>& prefixes = magic_prefix_table();
    const std::vector<MagicAffix>& suffixes = magic_suffix_table();
    ASSERT_EQ(prefixes.size(), 106u);
    ASSERT_EQ(suffixes.size(), 211u);

    const MagicAffix& bronze = prefixes[0];
    // The four names are the neuter, masculine, feminine and plural forms, in that order. Each is
    // a stem followed by six case endings, from nominative to prepositional.
    EXPECT_EQ(bronze.names[0], "бронзов|ое|ого|ому|ое|ым|ом");
    EXPECT_EQ(bronze.names[1], "бронзов|ый|ого|ому|ый|ым|ом");
    EXPECT_EQ(bronze.names[2], "бронзов|ая|ой|ой|ую|ой|ой");
    EXPECT_EQ(bronze.names[3], "бронзов|ые|ых|ым|ые|ыми|ых");
    EXPECT_EQ(bronze.level, 1);
    EXPECT_EQ(bronze.wear_mask, 0x1bffe);
    EXPECT_EQ(bronze.applies[0].location, APPLY_HITROLL);
    EXPECT_EQ(bronze.applies[0].low, 1);
    EXPECT_EQ(bronze.applies[0].high, 3);
    // Location 0 marks an unused apply, so this row has just one.
    EXPECT_EQ(bronze.applies[1].location, 0);

    const MagicAffix& snow = prefixes[43];
    EXPECT_EQ(snow.names[1], "белоснежн|ый|ого|ому|ый|ым|ом");
    EXPECT_EQ(snow.level, 10);
    EXPECT_EQ(snow.wear_mask, 0xa000);
    EXPECT_EQ(snow.applies[1].location, APPLY_WEAPON_BITS);
    EXPECT_EQ(snow.applies[1].low, 2 | 8); // frost and sharp

    // Nine of these ten rows share a name and only row 66 differs, so a loop pins the run and the
    // place of the exception.
    for (int row = 63; row <= 72; ++row)
        EXPECT_EQ(prefixes[row].names[1],
                  row == 66 ? "раскаленн|ый|ого|ому|ый|ым|ом" : "искрящ|ийся|егося|емуся|ийся|имся|емся")
            << row;
    EXPECT_EQ(prefixes[66].level, 40);
    EXPECT_EQ(prefixes[105].names[1], "угрожающ|ий|его|ему|ий|им|ем");
    EXPECT_EQ(prefixes[105].level, 100);

    // A suffix is one finished word in names[0], with no endings to decline.
    EXPECT_EQ(suffixes[59].names[0], "Защиты");
    EXPECT_EQ(suffixes[59].level, 100);
    EXPECT_EQ(suffixes[59].wear_mask, 0x204);
    EXPECT_EQ(suffixes[58].wear_mask, 0x1020e);

    const MagicAffix& water = suffixes[110];
    EXPECT_EQ(water.names[0], "Водяного");
    EXPECT_EQ(water.level, 10);
    // For the penalty, low is the end nearer to zero: -3 to -8 goes downwards, so low is the
    // greater number. Code that draws a value must accept both directions.
    const MagicAffixApply expected[3] = {{nullptr, 165, 1, 8}, {nullptr, 155, -3, -8}, {nullptr, 114, 1, 8}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(water.applies[i].location, expected[i].location) << i;
        EXPECT_EQ(water.applies[i].low, expected[i].low) << i;
        EXPECT_EQ(water.applies[i].high, expected[i].high) << i;
    }

    // Row 210 is the last of the 211, so the table is checked at its far end as well.
    const MagicAffix& unique = suffixes[210];
    EXPECT_EQ(unique.names[0], "Уникума");
    EXPECT_EQ(unique.level, 100);
    EXPECT_EQ(unique.wear_mask, 0x13f8);

    // Every row names itself and adds at least one affect.
    for (const std::vector<MagicAffix>* table : {&prefixes, &suffixes})
        for (const MagicAffix& row : *table) {
            EXPECT_FALSE(row.names[0].empty());
            EXPECT_NE(row.applies[0].location, 0) << row.names[0];
        }
}

TEST(MagicAffixTables, FitsTheBaseLevelWindowCappedByTheRequest)
{
    const std::vector<MagicAffix>& prefixes = magic_prefix_table();
    // A base of level 3 takes rows of levels 0..9, but only up to the request.
    EXPECT_EQ(magic_affix_fits(prefixes, 3, ITEM_WEAR_FINGER, 3), (std::vector<int>{0, 11}));
    // The base and its window are the same as before. Raising the cap from 3 to 9 keeps rows 0 and
    // 11 and lets four more in.
    EXPECT_EQ(magic_affix_fits(prefixes, 3, ITEM_WEAR_FINGER, 9), (std::vector<int>{0, 11, 22, 73, 84, 95}));

    const std::vector<int> sword = magic_affix_fits(prefixes, 10, ITEM_WIELD, 10);
    EXPECT_NE(std::find(sword.begin(), sword.end(), 33), sword.end()) << "a weapon row";
    EXPECT_NE(std::find(sword.begin(), sword.end(), 1), sword.end()) << "a row of every slot";

    // The mask 0xa000 belongs to rows such as 43, which carry weapon bits. No ring or amulet may
    // receive one, whatever its base level.
    for (int64_t wear : {ITEM_WEAR_FINGER, ITEM_WEAR_NECK})
        for (int level = 0; level <= 100; level += 5)
            for (int row : magic_affix_fits(prefixes, level, wear, 100))
                EXPECT_NE(prefixes[unsigned(row)].wear_mask, 0xa000) << "level " << level << " row " << row;
}

TEST_F(MagicLootTest, NamesDeclineInEveryGenderAndCase)
{
    const std::vector<MagicAffix>& prefixes = magic_prefix_table();
    // Suffixes do not decline, so the same word must come out in all six cases.
    const MagicAffix* strength = &magic_suffix_table()[0];
    const char* sword = "меч||а|у||ом|е";
    const char* ring = "кольц|о|а|у|о|ом|е";
    const char* mail = "кольчуг|а|и|е|у|ой|е";
    const char* gloves = "перчат|ки|ок|кам|ки|ками|ках";
    struct Case {
        const char* name;
        const MagicAffix* prefix;
        const MagicAffix* suffix;
        const char* base;
        int gender;
        const char* forms[6];
    } cases[] = {
        {"hard, prefix and suffix", &prefixes[0], strength, sword, SEX_MALE,
         {"бронзовый меч Силы", "бронзового меча Силы", "бронзовому мечу Силы", "бронзовый меч Силы",
          "бронзовым мечом Силы", "бронзовом мече Силы"}},
        {"stressed", &prefixes[2], nullptr, sword, SEX_MALE,
         {"стальной меч", "стального меча", "стальному мечу", "стальной меч", "стальным мечом", "стальном мече"}},
        {"velar", &prefixes[73], nullptr, gloves, SEX_PLURAL,
         {"крепкие перчатки", "крепких перчаток", "крепким перчаткам", "крепкие перчатки", "крепкими перчатками",
          "крепких перчатках"}},
        {"hushing", &prefixes[95], strength, ring, SEX_NEUTRAL,
         {"угрожающее кольцо Силы", "угрожающего кольца Силы", "угрожающему кольцу Силы", "угрожающее кольцо Силы",
          "угрожающим кольцом Силы", "угрожающем кольце Силы"}},
        {"reflexive", &prefixes[63], nullptr, mail, SEX_FEMALE,
         {"искрящаяся кольчуга", "искрящейся кольчуги", "искрящейся кольчуге", "искрящуюся кольчугу",
          "искрящейся кольчугой", "искрящейся кольчуге"}},
        {"suffix alone", nullptr, strength, mail, SEX_FEMALE,
         {"кольчуга Силы", "кольчуги Силы", "кольчуге Силы", "кольчугу Силы", "кольчугой Силы", "кольчуге Силы"}},
    };
    // Only carries the description through gram_string; what kind of object it is plays no part.
    OBJ_DATA* obj = w.add_object(w.torch_proto, w.square);
    for (const Case& c : cases) {
        // The name is stored as one declinable text and split into cases only when printed. For
        // the first case the prefix's masculine form and the base give "бронзового меча" in the
        // second case.
        obj->set_short_descr(magic_loot_name(c.prefix, c.suffix, c.base, c.gender).c_str());
        for (int n = 0; n < 6; ++n) {
            char out[GRAM_TEXT_SIZE];
            EXPECT_STREQ(gram_string(out, obj->short_descr, case_letter_of(n + 1)), c.forms[n]) << c.name << " case " << n + 1;
        }
    }
    EXPECT_EQ(magic_loot_name(&prefixes[0], nullptr, sword, 7), "") << "no form for the gender";
    // Without any affix the result is empty, not the bare base name.
    EXPECT_EQ(magic_loot_name(nullptr, nullptr, sword, SEX_MALE), "");
}

TEST_F(MagicLootTest, MakesTheObjectWithBothAffixesAndNoput)
{
    loot_proto(201010, ITEM_TREASURE, 10, ITEM_TAKE | ITEM_WEAR_FINGER, "кольц|о|а|у|о|ом|е", SEX_NEUTRAL);
    magic_loot_pool.add(10, ITEM_TAKE | ITEM_WEAR_FINGER, 201010);
    // Called for what it leaves in the pool.
    collected(10, ITEM_WEAR_FINGER, 0);
    // Every roll 1: both affixes, the second fitting row of each, the low end.
    random_set_override(1);
    OBJ_DATA* obj = magic_loot_make();
    ASSERT_NE(obj, nullptr);
    char out[GRAM_TEXT_SIZE];
    EXPECT_STREQ(gram_string(out, obj->short_descr, 'i'), "смертельное кольцо Ловкости");
    EXPECT_TRUE(obj->extra_flags & ITEM_NOPUT);
    ASSERT_EQ(obj->affected.size(), 2u) << "each apply its own record";
    EXPECT_EQ(obj->affected[0].apply, APPLY_DAMROLL);
    EXPECT_EQ(obj->affected[0].modifier, 1);
    EXPECT_EQ(obj->affected[1].apply, APPLY_DEX);
    EXPECT_EQ(obj->affected[1].modifier, 1);
    // A negative duration marks a lasting affect.
    EXPECT_LT(obj->affected[0].duration, 0);
    EXPECT_EQ(obj->affected[0].type, 0);
    EXPECT_EQ(obj->affected[0].origin, AFFECT_FROM_UNKNOWN);
    destroy_object(obj);
}

TEST_F(MagicLootTest, BitAppliesAreSetsAndPenaltiesDrawBetweenTheirValues)
{
    random_seed(115, 7);
    OBJ_DATA* sword = w.add_object(w.sword_proto, w.square);
    // Clears affects the object may have come with, so that the indices below count the affix's
    // own records.
    sword->affected.clear();
    const MagicAffix& spark = magic_prefix_table()[72]; // DR 2..8, HR 15..30, shocking
    magic_affix_apply(sword, spark);
    ASSERT_EQ(sword->affected.size(), 3u);
    EXPECT_EQ(sword->affected[2].apply, APPLY_WEAPON_BITS);
    // A bit apply is stored as a set in bitvector, not as a number in modifier.
    EXPECT_EQ(sword->affected[2].bitvector, 64u);
    EXPECT_EQ(sword->affected[2].level, 100);

    // Fire's cold penalty at level 100 lies between -32 and -55.
    const MagicAffix& fire = magic_suffix_table()[79];
    // Makes sure that the second apply of this row is still the penalty before its range is
    // tested.
    ASSERT_EQ(fire.applies[1].low, -32);
    std::vector<int> seen;
    // The range holds 24 values, so 40 draws from a working generator give far more than five
    // different ones.
    for (int i = 0; i < 40; ++i) {
        OBJ_DATA* obj = w.add_object(w.torch_proto, w.square);
        obj->affected.clear();
        magic_affix_apply(obj, fire);
        ASSERT_EQ(obj->affected.size(), 3u);
        const int penalty = obj->affected[1].modifier;
        EXPECT_GE(penalty, -55);
        EXPECT_LE(penalty, -32);
        if (std::find(seen.begin(), seen.end(), penalty) == seen.end())
            seen.push_back(penalty);
        destroy_object(obj);
    }
    EXPECT_GT(seen.size(), 5u) << "drawn, not stuck at one end";
}

TEST_F(MagicLootTest, WeaponsReachThePowerOfTheirLevel)
{
    OBJ_INDEX_DATA* proto = loot_proto(201020, ITEM_WEAPON, 10, ITEM_TAKE | ITEM_WIELD, "меч||а|у||ом|е", SEX_MALE);
    proto->weapon_percent = 20;
    magic_loot_pool.add(10, ITEM_TAKE | ITEM_WIELD, 201020);
    collected(10, ITEM_WIELD, 0);
    random_set_override(100);
    OBJ_DATA* obj = magic_loot_make();
    ASSERT_NE(obj, nullptr);
    // The bound comes to 150 in whole numbers. It is a minimum, so a stronger result passes too.
    EXPECT_GE(obj->value[1], 125 * 120 / 100);
    EXPECT_TRUE(obj->extra_flags & ITEM_NOPUT);
    destroy_object(obj);
}

TEST_F(MagicLootTest, APrototypeWithoutAShortDescriptionLeavesNothingBehind)
{
    OBJ_INDEX_DATA* proto = loot_proto(201030, ITEM_TREASURE, 5, ITEM_TAKE | ITEM_WEAR_FINGER, "кольц|о|а|у|о|ом|е", 0);
    // Blanked after the prototype is built, so everything else about it is in order and the pool
    // still offers it.
    set_text(proto->short_descr, "");
    magic_loot_pool.add(5, ITEM_TAKE | ITEM_WEAR_FINGER, 201030);
    collected(5, ITEM_WEAR_FINGER, 0);
    // Noted after the collect and before the make, so both checks below measure the make alone.
    const int count = proto->count;
    OBJ_DATA* first = object_list;
    EXPECT_EQ(magic_loot_make(), nullptr);
    EXPECT_EQ(proto->count, count);
    EXPECT_EQ(object_list, first);
}

TEST_F(MagicLootTest, TheMobileDisplayShowsTheDropData)
{
    OutputCapture out;
    out.attach(w.ivan);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.glade);
    show_mob_magic_drop(w.ivan, wolf);
    EXPECT_EQ(out.take(w.ivan), "") << "an empty drop list shows nothing";

    w.wolf_proto->drop.chance = 19;
    drop_list_push(w.wolf_proto->drop, 5, ITEM_WEAR_FINGER | ITEM_WEAR_NECK);
    drop_list_push(w.wolf_proto->drop, 0, ITEM_WIELD);
    show_mob_magic_drop(w.ivan, wolf);
    // Built with the same helper for the names, so that the test pins the layout and not the
    // wording of the flags. Each entry of the drop list is followed by a space, the last one
    // included.
    std::string wear = wear_flag_names(true, ITEM_WEAR_FINGER | ITEM_WEAR_NECK);
    wear = wear + " " + wear_flag_names(true, ITEM_WIELD) + " ";
    // The capture drops the colour codes.
    EXPECT_EQ(out.take(w.ivan), "Magic Drop Wear: " + wear + "\nMagic Drop Chance: 19\n");
}

} // namespace
