// Rune writings: the rune table, runes.xml, the affects and wearing checks
// of a writing, the conversion of older objects, destruction and the
// corpse, and lore.
#include "runes.h"

#include "act_obj.h"
#include "comm.h"
#include "db.h"
#include "fight_death.h"
#include "handlers.h"
#include "mem.h"
#include "movement.h"
#include "objects.h"
#include "paths.h"
#include "random.h"
#include "skills.h"
#include "stats.h"

#include "support/files.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Built from the game's own path table, so the tests read and write the file that the store itself
// uses.
std::filesystem::path runes_test_file()
{
    return std::filesystem::path(mud.path[PATH_DATA_DIR]) / mud.path[PATH_RUNES_FILE];
}

bool runes_text_has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

int runes_count_of(const std::string& text, const std::string& part)
{
    int n = 0;
    // The search goes on one character after the last hit, so overlapping matches would be counted
    // too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The rune table as it was before the test.
class RunesTableGuard {
public:
    // Copies the pointers and not the entries behind them, so those entries must outlive the
    // guard.
    RunesTableGuard() : saved_(rune_table) {}
    ~RunesTableGuard() { rune_table = saved_; }
    // A copy would restore the table a second time, perhaps after a later change.
    RunesTableGuard(const RunesTableGuard&) = delete;
    RunesTableGuard& operator=(const RunesTableGuard&) = delete;

private:
    std::vector<const MagicAffect*> saved_;
};

// Forces every draw that honours the override while it lives.
class RunesRoll {
public:
    // Takes over the current override and hands it back, so these can be nested: an inner roll
    // ends with its block and the outer one is in force again.
    explicit RunesRoll(int roll) : saved_(random_override()) { random_set_override(roll); }
    ~RunesRoll() { random_set_override(saved_); }
    RunesRoll(const RunesRoll&) = delete;
    RunesRoll& operator=(const RunesRoll&) = delete;

private:
    int saved_;
};

// The store and runes.xml as they were before the test.
class RunesStoreGuard {
public:
    // Keeps both halves of the state, the store in memory and the text on disk, because the tests
    // change them together.
    RunesStoreGuard() : saved_(rune_writings())
    {
        std::error_code ignored;
        // The form with an error code reports a failure as false instead of throwing.
        had_file_ = std::filesystem::exists(runes_test_file(), ignored);
        if (had_file_)
            text_ = read_file(runes_test_file());
    }
    ~RunesStoreGuard()
    {
        // The file follows the store back: an old text is written again, and a file that was not
        // there is removed. Destroying inscribed objects rewrites the file, so this must run after
        // the world is gone.
        rune_writings() = saved_;
        std::error_code ignored;
        if (had_file_)
            write_file(runes_test_file(), text_);
        else
            std::filesystem::remove(runes_test_file(), ignored);
    }
    RunesStoreGuard(const RunesStoreGuard&) = delete;
    RunesStoreGuard& operator=(const RunesStoreGuard&) = delete;

private:
    RuneWritings saved_;
    // Tells a missing file from an empty one, which the text alone could not.
    bool had_file_ = false;
    std::string text_;
};

class RunesTest : public ::testing::Test {
public:
    // Empties the store and starts the ids at 1, so the tests can expect exact ids. The table is
    // built first, because the writings refer to its entries by index.
    RunesTest()
    {
        build_rune_table();
        rune_writings().writings.clear();
        rune_writings().next_free = 1;
        ring_proto = w.add_obj_proto(w.city, 3020, ITEM_JEWELRY, "кольцо ring", "кольц|о|а|у|о|ом|е");
        ring_proto->wear_flags = ITEM_TAKE | ITEM_WEAR_FINGER;
        ring_proto->gender = SEX_NEUTRAL;
        cap.attach(w.ivan);
    }

    // A writing of the entries in the store, its marker on the object.
    int inscribe(OBJ_DATA* obj, std::vector<int> affects, int flags = 0, int64_t discharging = INT64_MAX,
                 int creator = 0, uint64_t word = 0)
    {
        // The store hands out the id, and the object receives only a marker with that id. What the
        // writing grants stays in the store, so a test can discharge or erase it later without
        // touching the object.
        RUNE_WRITING writing;
        writing.affects = std::move(affects);
        writing.flags = flags;
        writing.discharging = discharging;
        writing.creator_id = creator;
        writing.word = word;
        // Without an object the writing records vnum 0.
        writing.obj_vnum = obj && obj->prototype ? obj->prototype->vnum : 0;
        const int id = rune_writings().add(writing);
        if (obj)
            mark(obj, id);
        return id;
    }

    static void mark(OBJ_DATA* obj, int id)
    {
        // The link from an object to its writing: a permanent rune affect with APPLY_WEAPON_RUNE,
        // whose bitvector holds the writing's id instead of flags. The id is not checked here, so
        // a test can also mark an object with one that the store lacks.
        AFFECT marker;
        marker.type = gsn_runes;
        marker.origin = AFFECT_FROM_RUNE;
        marker.duration = -1;
        marker.level = obj->level;
        marker.apply = APPLY_WEAPON_RUNE;
        marker.bitvector = uint64_t(id);
        obj->affected.push(marker);
    }

    // The ring is only carried; a test that needs it worn equips it itself.
    OBJ_DATA* ring() { return w.give_object(ring_proto, w.ivan); }

    // The world goes first: destroying its inscribed objects changes the
    // store and the file, which the guard then puts back.
    RunesStoreGuard store_guard;
    TinyWorld w;
    OutputCapture cap;
    OBJ_INDEX_DATA* ring_proto = nullptr;
};

// ---------------------------------------------------------------------------
// The table

struct RuneRow {
    int index;
    char kind; // 's' stat, 'p' spell, 'f' flag
    int location;
    // The address of the gsn variable and not its value, so the row does not depend on when skill
    // numbers are assigned. The test compares addresses too.
    const int* skill;
    uint64_t bits;
    int low, high;
    // Says which pair of the entry holds the range. A scaled entry has it in low1 and high1, with
    // multiplier and divisor 1; the others have it in low2 and high2, with multiplier 0, so the
    // object's level plays no part.
    bool scaled;
    // What the entry adds to the wearer's rune load, which may not exceed 100.
    int load;
    // Compared as a whole with the entry's restriction_bits. Conversion turns such bits into the
    // flags of a writing.
    unsigned restrictions;
};

void PrintTo(const RuneRow& row, std::ostream* os) { *os << "entry " << row.index; }

// Mostly the first and last entries of each block, where an entry added or lost would shift the
// rest. Stored writings name entries by index, so such a shift would change what they grant.
const RuneRow rune_rows[] = {
    {0, 's', APPLY_STR, nullptr, 0, -25, -1, false, 0, 0},
    {5, 's', APPLY_HIT, nullptr, 0, -600, -10, true, 0, 0},
    {12, 's', APPLY_SIZE, nullptr, 0, -2, -1, false, 0, 0},
    {13, 'p', APPLY_SPELL, &gsn_detect_evil, 0, 0, 0, false, 1, 0},
    {23, 'p', APPLY_SPELL, &gsn_sanctuary, 0, 0, 0, false, 20, 0xc0},
    {41, 'p', APPLY_SPELL, &gsn_frenzy, 0, 0, 0, false, 10, 0},
    {43, 'p', APPLY_SPELL, &gsn_prayer_otini, 0, 0, 0, false, 25, 0xe4},
    {65, 'p', APPLY_SPELL, &gsn_double, 0, 0, 0, false, 40, 0xc0},
    {66, 's', APPLY_STR, nullptr, 0, 1, 25, false, 2, 0},
    {71, 's', APPLY_LEVEL, nullptr, 0, 1, 2, false, 30, 0x80},
    {73, 's', APPLY_MANA, nullptr, 0, 10, 1000, true, 5, 0},
    {75, 's', APPLY_LEVEL, nullptr, 0, 1, 2, false, 30, 8},
    {80, 's', APPLY_SIZE, nullptr, 0, 1, 2, false, 10, 8},
    {92, 's', APPLY_SAVES, nullptr, 0, 1, 5, true, 3, 0},
    {93, 'f', APPLY_OBJECT_BITS, nullptr, uint64_t(ITEM_BLESS), 0, 0, false, 0, 0},
    {105, 'f', APPLY_OBJECT_BITS, nullptr, uint64_t(ITEM_NOLOOT), 0, 0, false, 0, 0xc4},
    {106, 'f', APPLY_OBJECT_BITS, nullptr, uint64_t(ITEM_NODISARM), 0, 0, false, 0, 0xc0},
    {107, 'f', APPLY_WEAPON_BITS, nullptr, WEAPON_FLAMING, 0, 0, false, 0, 0xc0},
    {113, 'f', APPLY_WEAPON_BITS, nullptr, WEAPON_CORROSIVE, 0, 0, false, 0, 0xc0},
    {114, 'f', APPLY_IMMUNE_BITS, nullptr, uint64_t(IMM_CHARM), 0, 0, false, 51, 0xd0},
    {132, 'f', APPLY_IMMUNE_BITS, nullptr, uint64_t(IMM_HARM), 0, 0, false, 51, 0xd0},
    {133, 'f', APPLY_RESIST_BITS, nullptr, uint64_t(IMM_CHARM), 0, 0, false, 25, 0xc0},
    {151, 'f', APPLY_RESIST_BITS, nullptr, uint64_t(IMM_HARM), 0, 0, false, 25, 0xc0},
    {152, 'f', APPLY_VULN_BITS, nullptr, uint64_t(IMM_CHARM), 0, 0, false, 0, 0},
    {170, 'f', APPLY_VULN_BITS, nullptr, uint64_t(IMM_HARM), 0, 0, false, 0, 0},
};

class RuneTableRowTest : public ::testing::TestWithParam<RuneRow> {};

TEST_P(RuneTableRowTest, EntryHoldsItsRune)
{
    build_rune_table();
    // A fatal check, because the next lines index the table without looking at its size.
    ASSERT_EQ(rune_table.size(), unsigned(RUNE_TABLE_SIZE));
    const RuneRow& row = GetParam();
    const MagicAffect* entry = rune_table[unsigned(row.index)];
    EXPECT_EQ(entry->magic_load, row.load);
    EXPECT_EQ(entry->restriction_bits, row.restrictions);
    if (row.kind == 's') {
        // The entry's class must agree with the row's kind; a null here means that another kind of
        // entry sits at this index.
        const auto* stat = dynamic_cast<const ApplyStatAffect*>(entry);
        ASSERT_NE(stat, nullptr);
        EXPECT_EQ(stat->location, row.location);
        if (row.scaled) {
            EXPECT_EQ(std::vector<int>({stat->low1, stat->high1, stat->multiplier, stat->divisor, stat->low2, stat->high2}),
                      std::vector<int>({row.low, row.high, 1, 1, 0, 0}));
        } else {
            // With multiplier 0 and low1 at 0 the first draw adds nothing, and the modifier is the
            // second draw alone.
            EXPECT_EQ(stat->multiplier, 0);
            EXPECT_EQ(std::vector<int>({stat->low2, stat->high2}), std::vector<int>({row.low, row.high}));
        }
    } else if (row.kind == 'p') {
        const auto* spell = dynamic_cast<const ApplySpellAffect*>(entry);
        ASSERT_NE(spell, nullptr);
        EXPECT_EQ(spell->skill, row.skill);
    } else {
        const auto* flag = dynamic_cast<const ApplyFlagAffect*>(entry);
        ASSERT_NE(flag, nullptr);
        EXPECT_EQ(flag->location, row.location);
        EXPECT_EQ(flag->bits, row.bits);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RuneTableRowTest, ::testing::ValuesIn(rune_rows),
                         [](const ::testing::TestParamInfo<RuneRow>& info) {
                             return "Entry" + std::to_string(info.param.index);
                         });

// Walks the whole table, where the row test above takes samples: spells fill 13 to 65, flags run
// from 93 to the end, and the rest must be stat entries.
TEST(RuneTable, KindsFollowTheFixedOrder)
{
    build_rune_table();
    ASSERT_EQ(rune_table.size(), unsigned(RUNE_TABLE_SIZE));
    for (int i = 0; i < RUNE_TABLE_SIZE; ++i) {
        const MagicAffect* entry = rune_table[unsigned(i)];
        const bool spell = dynamic_cast<const ApplySpellAffect*>(entry) != nullptr;
        const bool flag = dynamic_cast<const ApplyFlagAffect*>(entry) != nullptr;
        EXPECT_EQ(spell, i >= 13 && i <= 65) << i;
        EXPECT_EQ(flag, i >= 93) << i;
        if (const auto* stat = dynamic_cast<const ApplyStatAffect*>(entry)) {
            // A stat entry must fit even with neither a character nor an object given.
            EXPECT_TRUE(stat->fits(nullptr, nullptr)) << i;
        }
        if (const auto* s = dynamic_cast<const ApplySpellAffect*>(entry)) {
            // The variable behind the pointer must already hold a real skill number.
            EXPECT_GT(*s->skill, 0) << i;
        }
    }
    // The three damage-kind blocks name the same kinds in the same order.
    for (int k = 0; k < 19; ++k) {
        // The blocks are 19 entries long and follow one another: 114 + 19 = 133, 133 + 19 = 152,
        // and 152 + 19 = 171, the end of the table. One kind is therefore found in all three at
        // the same offset.
        const auto* immunity = dynamic_cast<const ApplyFlagAffect*>(rune_table[unsigned(114 + k)]);
        const auto* resistance = dynamic_cast<const ApplyFlagAffect*>(rune_table[unsigned(133 + k)]);
        const auto* vulnerability = dynamic_cast<const ApplyFlagAffect*>(rune_table[unsigned(152 + k)]);
        ASSERT_TRUE(immunity && resistance && vulnerability);
        EXPECT_EQ(immunity->bits, resistance->bits) << k;
        EXPECT_EQ(immunity->bits, vulnerability->bits) << k;
    }
}

struct RuneFitCase {
    const char* name;
    int index;            // an entry of the table, or -1 for the entry made here
    const char* target;   // "weapon", "tail", "armour", "knight", "paladin", "wizard", "nobody"
    bool fits;
};

void PrintTo(const RuneFitCase& c, std::ostream* os) { *os << c.name; }

// Weapon flags fit both weapon types and nothing else, not even a character. ITEM_NODISARM is the
// opposite: it fits armour but neither kind of weapon. A spell tied to a class needs a character
// of that class, so entry 43 accepts the paladin and refuses the wizard and the one without a
// guild. Resistances, immunities and stats do not mind the target.
const RuneFitCase rune_fit_cases[] = {
    {"ResistanceOnAnything", 133, "armour", true},
    {"ImmunityOnACharacter", 114, "nobody", true},
    {"NodisarmNotOnAWeapon", 106, "weapon", false},
    {"NodisarmNotOnATailWeapon", 106, "tail", false},
    {"NodisarmOnArmour", 106, "armour", true},
    {"NolootOnAWeapon", 105, "weapon", true},
    {"WeaponFlagOnAWeapon", 107, "weapon", true},
    {"WeaponFlagOnATailWeapon", 107, "tail", true},
    {"WeaponFlagNotOnArmour", 107, "armour", false},
    {"WeaponFlagNotOnACharacter", 107, "knight", false},
    {"AnyClassSpell", 23, "nobody", true},
    {"PaladinSpellOnAPaladin", 43, "paladin", true},
    {"PaladinSpellNotOnAWizard", 43, "wizard", false},
    {"PaladinSpellNotWithoutAGuild", 43, "nobody", false},
    {"WizardSpellOnAWizard", 45, "wizard", true},
    {"StatEntry", 66, "armour", true},
};

class RuneFitTest : public ::testing::TestWithParam<RuneFitCase> {};

TEST_P(RuneFitTest, FitsItsTarget)
{
    // A world for each case, so that the class bit set on Ivan below does not reach the next one.
    TinyWorld w;
    build_rune_table();
    const RuneFitCase& c = GetParam();
    const std::string target = c.target;
    CHAR_DATA* ch = nullptr;
    OBJ_DATA* obj = nullptr;
    // Either the object or the character is set, never both; the other stays null, as fits() must
    // accept.
    if (target == "weapon" || target == "tail" || target == "armour") {
        const int type = target == "weapon" ? ITEM_WEAPON : target == "tail" ? ITEM_TAIL_WEAPON : ITEM_ARMOR;
        obj = w.add_object(w.add_obj_proto(w.city, 3030, type, "вещь thing", "вещ|ь|и|и|ь|ью|и"), w.square);
    } else {
        ch = w.ivan;
        // For "nobody" no bit is added, which leaves Ivan without a class.
        ch->act |= target == "knight" ? ACT_KNIGHT : target == "paladin" ? ACT_PALADIN
                                                   : target == "wizard"  ? ACT_WIZARD
                                                                         : 0;
    }
    EXPECT_EQ(rune_table[unsigned(c.index)]->fits(ch, obj), c.fits);
}

INSTANTIATE_TEST_SUITE_P(Cases, RuneFitTest, ::testing::ValuesIn(rune_fit_cases),
                         [](const ::testing::TestParamInfo<RuneFitCase>& info) { return std::string(info.param.name); });

TEST(RuneTable, StatEntriesFitOnlyValidLocationsAndRanges)
{
    // The fields are the location, the first range, multiplier, divisor and the second range. A
    // range that runs backwards is refused in either place: 5 to 1 in the first, 3 to 2 in the
    // second. Sex and APPLY_SPELL_AFFECT are refused as locations although their ranges are in
    // order.
    const struct {
        ApplyStatAffect entry;
        bool fits;
    } cases[] = {
        {{APPLY_SIZE, 0, 0, 0, 1, -2, -1}, true},
        {{APPLY_SAVES, 1, 5, 1, 1, 0, 0}, true},
        {{APPLY_SEX, 0, 0, 0, 1, 1, 2}, false},
        {{APPLY_SPELL_AFFECT, 0, 0, 0, 1, 1, 2}, false},
        {{APPLY_STR, 5, 1, 1, 1, 0, 0}, false},
        {{APPLY_STR, 0, 0, 0, 1, 3, 2}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.entry.fits(nullptr, nullptr), c.fits) << c.entry.location;
    // Affect bits are not a valid place for a flag entry either, even with no target to object.
    EXPECT_FALSE(ApplyFlagAffect(APPLY_AFFECT_BITS, 1).fits(nullptr, nullptr));
}

// modifier = max(low1, multiplier x level x r1 / (divisor x 100)) + r2, with
// both draws forced to the roll (brought into their ranges).
TEST(RuneTable, StatApplyScalesWithTheObjectLevel)
{
    TinyWorld w;
    build_rune_table();
    OBJ_DATA* obj = w.add_object(w.add_obj_proto(w.city, 3030, ITEM_ARMOR, "вещь thing", "вещ|ь|и|и|ь|ью|и"), w.square);
    // The table's scaled entries leave the second range at zero, so this one exists to use both
    // draws. At level 50 with a roll of 5: 2 x 50 x 5 / 100 = 5, plus 5 brought into 1..3, which
    // is 3, makes 8. At level 1 the first part is 0 and rises to low1 = 1, so the sum is 4.
    const ApplyStatAffect both(APPLY_STR, 1, 10, 2, 1, 1, 3);
    // Shows where low1 takes over. Entry 72 with a roll of 300 gives 150 at level 50, but at level
    // 1 the 3 is raised to 10. For the loss in entry 5 the lower bound of -600 is far away, so
    // level 1 really gives -600 / 100 = -6. A roll outside the range is brought to its edge: -90
    // becomes -25.
    const struct {
        const char* name;
        const MagicAffect* entry;
        int level;
        int roll;
        int location;
        int modifier;
    } cases[] = {
        {"curse of strength", rune_table[0], 50, -5, APPLY_STR, -5},
        {"curse below its range", rune_table[0], 1, -90, APPLY_STR, -25},
        {"strength", rune_table[66], 1, 7, APPLY_STR, 7},
        {"scaled hit points at level 1", rune_table[72], 1, 300, APPLY_HIT, 10},
        {"scaled hit points at level 50", rune_table[72], 50, 300, APPLY_HIT, 150},
        {"scaled loss at level 1", rune_table[5], 1, -600, APPLY_HIT, -6},
        {"scaled loss at level 50", rune_table[5], 50, -600, APPLY_HIT, -300},
        {"hitroll at level 1", rune_table[77], 1, 50, APPLY_HITROLL, 1},
        {"hitroll at level 50", rune_table[77], 50, 50, APPLY_HITROLL, 25},
        {"both draws", &both, 50, 5, APPLY_STR, 8},
        {"both draws at level 1", &both, 1, 5, APPLY_STR, 4},
    };
    for (const auto& c : cases) {
        obj->level = c.level;
        RunesRoll roll(c.roll);
        AFFECT af;
        // A leftover that apply() must clear: the affect it fills has type 0 and is known as a
        // rune only by its origin.
        af.type = 99;
        c.entry->apply(obj, af);
        EXPECT_EQ(af.apply, c.location) << c.name;
        EXPECT_EQ(af.modifier, c.modifier) << c.name;
        EXPECT_EQ(af.type, 0) << c.name;
        EXPECT_EQ(af.origin, AFFECT_FROM_RUNE) << c.name;
        EXPECT_EQ(af.duration, -1) << c.name;
        EXPECT_EQ(af.level, c.level) << c.name;
    }
    AFFECT af;
    rune_table[23]->apply(obj, af);
    EXPECT_EQ(af.apply, APPLY_SPELL);
    EXPECT_EQ(af.modifier, gsn_sanctuary);
    // The same affect is filled again on purpose. The sanctuary number left in the modifier must
    // be wiped, because a flag entry carries its meaning in the bitvector.
    rune_table[114]->apply(obj, af);
    EXPECT_EQ(af.apply, APPLY_IMMUNE_BITS);
    EXPECT_EQ(af.modifier, 0);
    EXPECT_EQ(af.bitvector, uint64_t(IMM_CHARM));
}

// ---------------------------------------------------------------------------
// runes.xml

class RunesFileTest : public ::testing::Test {
public:
    RunesStoreGuard guard;
};

TEST_F(RunesFileTest, WrittenAndReadBackByteForByte)
{
    RuneWritings store;
    RUNE_WRITING first;
    first.creator_name = "Вася";
    first.creator_id = 700000005;
    // Each byte is one rune, the lowest first: the high half is the rune and the low half the gem
    // plus one. So 0x53 is rune 5 with gem 2, and 0x01 is rune 0 with gem 0.
    first.word = 0x153;
    first.obj_vnum = 3016;
    first.discharging = 4102444800LL;
    first.affects = {66, 16, 133};
    first.flags = RUNE_WRITING_RED_PK;
    store.add(first);
    RUNE_WRITING second;
    // The low half is 0, which means no gem and is written as gem -1.
    second.word = 0x50;
    // A time before 1970, to show that the sign survives the file.
    second.discharging = -5;
    store.add(second);
    ASSERT_TRUE(store.save());
    const std::string written = read_file(runes_test_file());

    EXPECT_TRUE(runes_text_has(written, "<writing id=\"1\">")) << written;
    EXPECT_TRUE(runes_text_has(written, "<rune gem=\"2\">5</rune>")) << written;
    EXPECT_TRUE(runes_text_has(written, "<rune gem=\"0\">0</rune>")) << written;
    EXPECT_TRUE(runes_text_has(written, "<rune gem=\"-1\">5</rune>")) << written;
    // Two bytes of the first word and one of the second: the empty upper bytes are not written.
    EXPECT_EQ(runes_count_of(written, "<rune "), 3) << written;
    EXPECT_EQ(runes_count_of(written, "<flags>"), 1) << "only a writing with flags has them";
    EXPECT_TRUE(runes_text_has(written, "<discharging>4102444800</discharging>")) << written;

    RuneWritings read;
    read.load();
    ASSERT_EQ(read.count(), 2);
    const RUNE_WRITING* back = read.find(1);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->creator_name.c_str(), "Вася");
    EXPECT_EQ(back->creator_id, 700000005);
    EXPECT_EQ(back->word, 0x153u);
    EXPECT_EQ(back->obj_vnum, 3016);
    EXPECT_EQ(back->discharging, 4102444800LL);
    EXPECT_EQ(back->affects, std::vector<int>({66, 16, 133}));
    EXPECT_EQ(back->flags, RUNE_WRITING_RED_PK);
    EXPECT_EQ(read.find(2)->word, 0x50u);
    // Ids 1 and 2 are taken, so loading must work out 3 as the next one; the number is not given
    // in the file.
    EXPECT_EQ(read.next_free, 3);
    ASSERT_TRUE(read.save());
    // Saving what was read must give the same text, which also covers the values of the second
    // writing that are not compared one by one.
    EXPECT_EQ(read_file(runes_test_file()), written);
}

TEST_F(RunesFileTest, ReaderIgnoresCaseTakesAnyAffectChildAndMasksFlags)
{
    // Mixed case, an affect list with other tag names and with spaces round a number, an unknown
    // child, and an element beside the writings that is not one. The ids come in falling order
    // with gaps.
    write_file(runes_test_file(), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                  "<WRITINGS>\n"
                                  " <Writing id=\"4\">\n"
                                  "  <CHAR id=\"9\" name=\"Иван\"/>\n"
                                  "  <Discharging>77</Discharging>\n"
                                  "  <OBJ_VNUM>3017</OBJ_VNUM>\n"
                                  "  <FLAGS>13</FLAGS>\n"
                                  "  <Affects><affect>5</affect><rune>170</rune><x> 7 </x></Affects>\n"
                                  "  <Word><Rune gem=\"2\">5</Rune><anything gem=\"0\">16</anything><rune>5</rune></Word>\n"
                                  "  <unknown>1</unknown>\n"
                                  " </Writing>\n"
                                  " <other id=\"6\"/>\n"
                                  " <writing id=\"2\"/>\n"
                                  "</WRITINGS>\n");
    RuneWritings store;
    store.load();
    ASSERT_EQ(store.count(), 2);
    const RUNE_WRITING* w = store.find(4);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->creator_id, 9);
    EXPECT_STREQ(w->creator_name.c_str(), "Иван");
    EXPECT_EQ(w->discharging, 77);
    EXPECT_EQ(w->obj_vnum, 3017);
    // 13 is 8 + 4 + 1, and only the three known flags are kept: 4 + 1 = 5.
    EXPECT_EQ(w->flags, 5);
    EXPECT_EQ(w->affects, std::vector<int>({5, 170, 7}));
    // Rune 16 is rune 0; a rune without a gem has none.
    EXPECT_EQ(w->word, 0x500153u);
    // The lowest free id and not the highest plus one: 2 and 4 are taken, 1 is not.
    EXPECT_EQ(store.next_free, 1);
}

TEST_F(RunesFileTest, MissingFileOrAnotherRootGivesAnEmptyStore)
{
    std::error_code ignored;
    std::filesystem::remove(runes_test_file(), ignored);
    RuneWritings store;
    // Put in beforehand to show that a load drops the old contents even when there is nothing to
    // read.
    store.writings[3] = RUNE_WRITING();
    store.load();
    EXPECT_EQ(store.count(), 0);
    EXPECT_EQ(store.next_free, 1);

    // The writing inside is well formed; the name of the root alone makes the file count for
    // nothing.
    write_file(runes_test_file(), "<?xml version=\"1.0\"?>\n<runes><writing id=\"1\"/></runes>\n");
    store.load();
    EXPECT_EQ(store.count(), 0);
}

TEST_F(RunesFileTest, DamagedPartsAreDroppedWithALogLineEach)
{
    // Damage at every level: bad numbers, numbers too large, indexes just outside 0..170, bad ids,
    // a missing id and an id used twice. Each must cost only its own part, so writings 3 and 5
    // survive.
    write_file(runes_test_file(),
               "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
               "<writings>\n"
               " <writing id=\"3\">\n"
               "  <discharging>100</discharging>\n"
               "  <affects><affect>5</affect><affect>171</affect><affect>-1</affect><affect>abc</affect>"
               "<affect>99999999999999999999</affect><affect>6x</affect><affect/><affect>170</affect></affects>\n"
               "  <word><rune gem=\"zz\">1</rune><rune gem=\"0\">2</rune></word>\n"
               " </writing>\n"
               " <writing id=\"0\"><affects><affect>1</affect></affects></writing>\n"
               " <writing id=\"-4\"/>\n"
               " <writing id=\"x\"/>\n"
               " <writing/>\n"
               " <writing id=\"99999999999\"/>\n"
               " <writing id=\"5\"><discharging>12abc</discharging><obj_vnum>99999999999</obj_vnum>"
               "<flags>many</flags></writing>\n"
               " <writing id=\"5\"/>\n"
               "</writings>\n");
    LogCapture log;
    RuneWritings store;
    store.load();
    ASSERT_EQ(store.count(), 2);
    const RUNE_WRITING* w = store.find(3);
    ASSERT_NE(w, nullptr);
    // The neighbours of the bad indexes stay and keep their order.
    EXPECT_EQ(w->affects, std::vector<int>({5, 170}));
    EXPECT_EQ(w->discharging, 100);
    // The second rune, gem 0 with rune 2, gives 0x21 and keeps its place in the second byte.
    // Closing the gap would change the word to 0x21.
    EXPECT_EQ(w->word, 0x2100u) << "the bad rune leaves its byte empty";
    const RUNE_WRITING* damaged = store.find(5);
    ASSERT_NE(damaged, nullptr);
    // A number that cannot be read in full counts as 0: for 12abc the leading 12 is not used.
    EXPECT_EQ(damaged->discharging, 0);
    EXPECT_EQ(damaged->obj_vnum, 0);
    EXPECT_EQ(damaged->flags, 0);
    EXPECT_EQ(store.next_free, 1);

    const std::string logged = log.text();
    for (const char* bad : {"'171'", "'-1'", "'abc'", "'99999999999999999999'", "'6x'", "''", "'zz'",
                            "writing id '0'", "writing id '-4'", "writing id 'x'", "writing id '99999999999'",
                            "'12abc'", "'many'", "writing 5 twice"})
        EXPECT_TRUE(runes_text_has(logged, bad)) << bad << " in\n" << logged;
    // One line for each fault: six affects, one gem, five ids, three fields of writing 5, and its
    // repeated id. The exact count also shows that the good parts log nothing.
    EXPECT_EQ(runes_count_of(logged, "rune_writings_load"), 16) << logged;
}

TEST_F(RunesFileTest, FailedWriteKeepsTheOldFile)
{
    write_file(runes_test_file(), "<?xml version=\"1.0\"?>\n<writings/>\n");
    RuneWritings store;
    store.add(RUNE_WRITING());
    // Unlocked at the end of the test body, before the fixture's guard puts the old file back into
    // the same folder.
    ReadOnlyFolder locked(runes_test_file().parent_path());
    // The protection may have no effect, for example for a user whom permissions do not bind; the
    // save would then succeed and the test would prove nothing.
    if (!locked.active())
        GTEST_SKIP() << "the data folder cannot be made read-only here";
    LogCapture log;
    EXPECT_FALSE(store.save());
    // A failed save must not leave the old file cut short or empty.
    EXPECT_EQ(read_file(runes_test_file()), "<?xml version=\"1.0\"?>\n<writings/>\n");
    EXPECT_TRUE(runes_text_has(log.text(), "rune_writings_save"));
}

TEST_F(RunesFileTest, BootStepReadsTheFileAgain)
{
    write_file(runes_test_file(), "<?xml version=\"1.0\"?>\n<writings><writing id=\"2\">"
                                  "<affects><affect>170</affect><affect>171</affect></affects></writing></writings>\n");
    // Emptied so that the one writing found below can only have come from the file.
    rune_writings().writings.clear();
    LogCapture log;
    // Stands for the boot step: it must leave both the table and the store ready for use.
    runes_load();
    EXPECT_EQ(rune_table.size(), unsigned(RUNE_TABLE_SIZE));
    ASSERT_EQ(rune_writings().count(), 1);
    EXPECT_EQ(rune_writings().find(2)->affects, std::vector<int>({170}));
    EXPECT_EQ(rune_writings().next_free, 1);
    EXPECT_TRUE(runes_text_has(log.text(), "bad rune index '171'")) << "a damaged file is told at boot";
}

// ---------------------------------------------------------------------------
// What a writing grants and whom it refuses

TEST_F(RunesTest, AffectsFollowTheWritingWhileItWorks)
{
    OBJ_DATA* obj = ring();
    obj->level = 20;
    EXPECT_TRUE(rune_affects(obj).is_empty()) << "no writing";
    const int id = inscribe(obj, {66, 23, 133});
    {
        // The strength entry draws its value when the affects are asked for, so the roll must be
        // in force during the call.
        RunesRoll roll(4);
        const AFFECT_LIST granted = rune_affects(obj);
        ASSERT_EQ(granted.size(), 3u);
        // The affects come in the order of the writing: 66 strength, 23 sanctuary, 133 resistance
        // to charm.
        EXPECT_EQ(granted[0].apply, APPLY_STR);
        EXPECT_EQ(granted[0].modifier, 4);
        EXPECT_EQ(granted[1].modifier, gsn_sanctuary);
        EXPECT_EQ(granted[2].bitvector, uint64_t(IMM_CHARM));
        // The level is the object's; the writing does not hold one.
        EXPECT_EQ(granted[2].level, 20);
    }
    // One second in the past is enough. The writing stays in the store but grants nothing.
    rune_writings().writings[id].discharging = current_time - 1;
    EXPECT_TRUE(rune_affects(obj).is_empty()) << "discharged";
    rune_writings().writings.erase(id);
    EXPECT_TRUE(rune_affects(obj).is_empty()) << "missing from the store";
}

TEST_F(RunesTest, WearerGetsTheStatsAndLosesThemWhenItComesOff)
{
    OBJ_DATA* obj = ring();
    inscribe(obj, {66, 133});
    const int before = w.ivan->mod_stat[STAT_STR];
    // Held until the end of the test, so that putting on and taking off see the same draw and the
    // strength returns exactly to where it was.
    RunesRoll roll(6);
    equip_char(obj, WEAR_FINGER_L);
    ASSERT_EQ(obj->wear_loc, WEAR_FINGER_L);
    EXPECT_EQ(w.ivan->mod_stat[STAT_STR], before + 6);
    EXPECT_TRUE(w.ivan->res_flags & IMM_CHARM);
    // Must undo both kinds of effect, the added strength and the resistance bit.
    unequip_char(obj);
    EXPECT_EQ(w.ivan->mod_stat[STAT_STR], before);
    EXPECT_FALSE(w.ivan->res_flags & IMM_CHARM);
}

struct RuneWearCase {
    const char* name;
    int flags;          // -1: no writing; -2: a marker whose writing is missing
    bool discharged;
    int pk_status;
    // Makes Ivan, who tries the ring on, the creator of the writing; otherwise Maria is.
    bool by_creator;
    bool silent;
    bool allowed;
    const char* told;   // "" nothing
};

void PrintTo(const RuneWearCase& c, std::ostream* os) { *os << c.name; }

// The PK flag asks for a status of at least 2 and the red one for 3. The creator flag looks at the
// creator alone, so status 3 does not help another player and status 0 does not hinder the
// creator. A writing that is discharged or missing from the store refuses nobody, whatever its
// flags say.
const RuneWearCase rune_wear_cases[] = {
    {"NoWriting", -1, false, 0, false, false, true, ""},
    {"WritingMissingFromTheStore", -2, false, 0, false, false, true, ""},
    {"DischargedRefusesNobody", RUNE_WRITING_RED_PK | RUNE_WRITING_CREATOR, true, 0, false, false, true, ""},
    {"PkFlagStatus0", RUNE_WRITING_PK, false, 0, false, false, false, "Кольцо может надеть только (PK).\r\n"},
    {"PkFlagStatus1", RUNE_WRITING_PK, false, 1, false, false, false, "Кольцо может надеть только (PK).\r\n"},
    {"PkFlagStatus2", RUNE_WRITING_PK, false, 2, false, false, true, ""},
    {"PkFlagStatus3", RUNE_WRITING_PK, false, 3, false, false, true, ""},
    {"RedPkFlagStatus0", RUNE_WRITING_RED_PK, false, 0, false, false, false, "Кольцо может надеть только -PK-.\r\n"},
    {"RedPkFlagStatus2", RUNE_WRITING_RED_PK, false, 2, false, false, false, "Кольцо может надеть только -PK-.\r\n"},
    {"RedPkFlagStatus3", RUNE_WRITING_RED_PK, false, 3, false, false, true, ""},
    {"RedPkFlagSilent", RUNE_WRITING_RED_PK, false, 0, false, true, false, ""},
    {"CreatorOnlyOther", RUNE_WRITING_CREATOR, false, 3, false, false, false,
     "Кольцо может надеть только создатель рунной надписи.\r\n"},
    {"CreatorOnlyCreator", RUNE_WRITING_CREATOR, false, 0, true, false, true, ""},
};

class RuneWearTest : public RunesTest, public ::testing::WithParamInterface<RuneWearCase> {};

TEST_P(RuneWearTest, WritingDecidesWhoWearsIt)
{
    const RuneWearCase& c = GetParam();
    OBJ_DATA* obj = ring();
    // The fixture emptied the store, so id 42 leads nowhere. With -1 neither branch runs and the
    // ring stays bare.
    if (c.flags == -2)
        mark(obj, 42);
    else if (c.flags >= 0)
        inscribe(obj, {66}, c.flags, c.discharged ? current_time - 1 : INT64_MAX,
                 c.by_creator ? int(w.ivan->id) : int(w.maria->id));
    w.ivan->pcdata->pk_status = c.pk_status;
    // Drops what was said while the test was being set up, so the next take holds the answer
    // alone.
    cap.take(w.ivan);
    EXPECT_EQ(rune_wear_allowed(obj, c.silent), c.allowed);
    EXPECT_EQ(cap.take(w.ivan), c.told);
}

INSTANTIATE_TEST_SUITE_P(Cases, RuneWearTest, ::testing::ValuesIn(rune_wear_cases),
                         [](const ::testing::TestParamInfo<RuneWearCase>& info) { return std::string(info.param.name); });

struct RuneLoadCase {
    const char* name;
    // One list for each worn object, in the order of the slots in the test; no more than three
    // fit.
    std::vector<std::vector<int>> worn; // the writings of the worn objects
    bool overloaded;
};

void PrintTo(const RuneLoadCase& c, std::ostream* os) { *os << c.name; }

// A spell weighs once, however many worn objects carry it, while a stat entry weighs each time it
// appears. The limit itself is allowed: 100 passes, and one more spell of load 1 makes 101 and is
// too much.
const RuneLoadCase rune_load_cases[] = {
    {"NothingWorn", {}, false},
    // 51 + 25 + 20 once = 96; counted three times it would be 136.
    {"ASpellCountsOnceOverAllObjects", {{23, 114, 133}, {23}, {23}}, false},
    // 51 + 25 + 20 + 3 + 1 = 100.
    {"ExactlyTheLimit", {{114, 133}, {23, 20}, {13}}, false},
    {"OneAboveTheLimit", {{114, 133}, {23, 20}, {13, 14}}, true},
    // Stat entries weigh too: 30 + 30 + 2 x 21 = 102.
    {"StatLoads", {{71, 75}, {66, 67, 68, 69, 70}, {66, 67, 68, 69, 70, 66, 67, 68, 69, 70, 66, 67, 68, 69, 70, 66}}, true},
};

class RuneLoadTest : public RunesTest, public ::testing::WithParamInterface<RuneLoadCase> {};

TEST_P(RuneLoadTest, WornWritingsWeighTowardTheLimit)
{
    const RuneLoadCase& c = GetParam();
    const int slots[] = {WEAR_FINGER_L, WEAR_FINGER_R, WEAR_NECK_1};
    for (unsigned i = 0; i < c.worn.size(); ++i) {
        OBJ_DATA* obj = ring();
        inscribe(obj, c.worn[i]);
        equip_char(obj, slots[i]);
        // An object that did not get onto its slot would weigh nothing, and the sum would be wrong
        // without a sign of it.
        ASSERT_EQ(obj->wear_loc, slots[i]);
    }
    // What is only carried weighs nothing.
    inscribe(ring(), {114, 133, 65, 60});
    EXPECT_EQ(runes_overloaded(w.ivan), c.overloaded);

    OBJ_DATA* next = ring();
    // With no load of its own, this ring can be refused only because of what is already worn.
    inscribe(next, {93}); // load 0
    cap.take(w.ivan);
    EXPECT_EQ(rune_wear_allowed(next, false), !c.overloaded);
    EXPECT_EQ(cap.take(w.ivan),
              c.overloaded ? "Кольцо переполнено магией. Попробуй снять одну или несколько вещей.\r\n" : "");
    // The silent check must give the same answer and say nothing, as the empty take below shows.
    EXPECT_TRUE(rune_wear_allowed(next, true) == !c.overloaded);
    EXPECT_EQ(cap.take(w.ivan), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, RuneLoadTest, ::testing::ValuesIn(rune_load_cases),
                         [](const ::testing::TestParamInfo<RuneLoadCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Older objects, destruction and the corpse

AFFECT runes_old_affect(int apply, int modifier, uint64_t bits)
{
    // An affect as older objects carry it, stored on the object itself with the rune's type and
    // origin. Conversion must find the table entry that could have given it.
    AFFECT af;
    af.type = gsn_runes;
    af.origin = AFFECT_FROM_RUNE;
    af.duration = -1;
    af.level = 50;
    af.apply = apply;
    af.modifier = modifier;
    af.bitvector = bits;
    return af;
}

TEST_F(RunesTest, OlderRuneAffectsBecomeOneWriting)
{
    // Two ids are taken, so the converted writing has to become number 3.
    rune_writings().writings[1] = RUNE_WRITING();
    rune_writings().writings[2] = RUNE_WRITING();
    rune_writings().next_free = 3;
    // The object's flags are built anew from the prototype, so this decides what is left: glow
    // stays, while the hum set on the object alone goes.
    ring_proto->extra_flags = ITEM_GLOW | ITEM_VIS_DEATH;
    OBJ_DATA* obj = ring();
    obj->level = 50;
    obj->extra_flags = ITEM_GLOW | ITEM_HUM | ITEM_NOLOOT | ITEM_PK | ITEM_RED_PK;
    AFFECT own;
    // Without the rune origin this affect belongs to the object and must come through conversion
    // untouched.
    own.origin = 0;
    own.duration = -1;
    own.apply = APPLY_HITROLL;
    own.modifier = 2;
    obj->affected.push(own);
    obj->affected.push(runes_old_affect(APPLY_SPELL, gsn_prayer_otini, 0));   // 43: 0xe4
    obj->affected.push(runes_old_affect(APPLY_WEAPON_RUNE, 0, 7));
    obj->affected.push(runes_old_affect(APPLY_OBJECT_BITS, 0, uint64_t(ITEM_NOLOOT))); // 105: 0xc4
    obj->affected.push(runes_old_affect(APPLY_DAMROLL, 15, 0));              // 78 at level 50: 8
    obj->affected.push(runes_old_affect(APPLY_OBJECT_BITS, 0, 0x3));        // no entry

    convert_rune_affects(obj);

    ASSERT_EQ(rune_writings().count(), 3);
    const RUNE_WRITING* w3 = rune_writings().find(3);
    ASSERT_NE(w3, nullptr);
    // In the order of the object's affects, not of the table. The old marker gives no entry, and
    // the flag set 0x3 is dropped because nothing in the table has it.
    EXPECT_EQ(w3->affects, std::vector<int>({43, 105, 78}));
    // The restrictions of entries 43 and 105 are joined into one set of flags for the whole
    // writing. The file below shows it as 2 + 4 = 6.
    EXPECT_EQ(w3->flags, RUNE_WRITING_RED_PK | RUNE_WRITING_CREATOR);
    EXPECT_EQ(w3->obj_vnum, 3020);
    EXPECT_EQ(w3->word, 0u);
    EXPECT_EQ(rune_writings().next_free, 4);
    // The old marker with the number 7 is replaced by one that leads to the new writing.
    EXPECT_EQ(obj_rune_writing_id(obj), 3);
    ASSERT_EQ(obj->affected.size(), 2u) << "the object keeps its own affect and the marker";
    EXPECT_EQ(obj->affected[0].apply, APPLY_HITROLL);
    // The prototype's flags, red_pk put back, vis_death gone; noloot comes
    // back from the writing, log from its entries.
    EXPECT_EQ(obj->extra_flags & ~ITEM_NOLOOT, ITEM_GLOW | ITEM_RED_PK | ITEM_LOG);
    // Conversion saves the store at once, so the id now on the object is already in the file.
    const std::string saved = read_file(runes_test_file());
    EXPECT_TRUE(runes_text_has(saved, "<writing id=\"3\">")) << saved;
    EXPECT_TRUE(runes_text_has(saved, "<flags>6</flags>")) << saved;
}

// A stat entry matches every modifier it can give at the object's level; the
// first matching entry in table order wins.
TEST_F(RunesTest, ConversionFindsTheFirstEntryThatCouldGiveTheAffect)
{
    // Several entries can give the same value, and the first wins: level +2 fits both 71 and 75
    // and becomes 71. The object's level decides what a scaled entry can reach, so 150 hit points
    // fit entry 72 at level 50, while 50 at level 1 fit nothing. An affect without a match is left
    // out, and the writing is then empty.
    const struct {
        const char* name;
        int level;
        int apply;
        int modifier;
        uint64_t bits;
        std::vector<int> affects;
    } cases[] = {
        {"strength before the smaller strength", 50, APPLY_STR, 5, 0, {66}},
        {"strength beyond every range", 50, APPLY_STR, 30, 0, {}},
        {"a curse", 50, APPLY_DEX, -3, 0, {1}},
        {"hit points at level 50", 50, APPLY_HIT, 150, 0, {72}},
        {"hit points at level 1", 1, APPLY_HIT, 10, 0, {72}},
        {"too many hit points for level 1", 1, APPLY_HIT, 50, 0, {}},
        {"a scaled loss at level 1", 1, APPLY_HIT, -6, 0, {5}},
        {"level before the creator's level", 50, APPLY_LEVEL, 2, 0, {71}},
        {"a spell", 50, APPLY_SPELL, gsn_sanctuary, 0, {23}},
        {"a vulnerability", 50, APPLY_VULN_BITS, 0, uint64_t(IMM_CHARM), {152}},
        {"a flag set no entry has", 50, APPLY_VULN_BITS, 0, uint64_t(IMM_CHARM | IMM_BASH), {}},
    };
    for (const auto& c : cases) {
        OBJ_DATA* obj = ring();
        obj->level = c.level;
        // Conversion makes a writing only for an object with a marker; without this line the
        // affect would just be removed.
        obj->affected.push(runes_old_affect(APPLY_WEAPON_RUNE, 0, 1));
        obj->affected.push(runes_old_affect(c.apply, c.modifier, c.bits));
        convert_rune_affects(obj);
        const RUNE_WRITING* made = rune_writings().find(obj_rune_writing_id(obj));
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_EQ(made->affects, c.affects) << c.name;
        // Only the new marker is left: the old affect goes whether or not an entry was found for
        // it.
        EXPECT_EQ(obj->affected.size(), 1u) << c.name;
    }
}

TEST_F(RunesTest, ConversionFlagsFollowTheRestrictionBits)
{
    // The table has no entry that asks only for a PK wearer: one made here.
    RunesTableGuard table_guard;
    const ApplyFlagAffect pk_hum(APPLY_OBJECT_BITS, uint64_t(ITEM_HUM), 0, RUNE_NEEDS_PK);
    const ApplyFlagAffect both(APPLY_OBJECT_BITS, uint64_t(ITEM_BLESS), 0, RUNE_NEEDS_PK | RUNE_NEEDS_RED_PK);
    // The table now points at locals of this test, so the guard above has to bring the real
    // entries back before another test reads them.
    rune_table = {&pk_hum, &both};
    const struct {
        uint64_t bits;
        // An entry that asks for both PK and red PK gives only the red flag, which is the stricter
        // of the two.
        int flags;
    } cases[] = {{uint64_t(ITEM_HUM), RUNE_WRITING_PK}, {uint64_t(ITEM_BLESS), RUNE_WRITING_RED_PK}};
    for (const auto& c : cases) {
        OBJ_DATA* obj = ring();
        obj->affected.push(runes_old_affect(APPLY_WEAPON_RUNE, 0, 1));
        obj->affected.push(runes_old_affect(APPLY_OBJECT_BITS, 0, c.bits));
        convert_rune_affects(obj);
        const RUNE_WRITING* made = rune_writings().find(obj_rune_writing_id(obj));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->flags, c.flags);
        // Neither of these restrictions makes conversion set the log flag.
        EXPECT_FALSE(obj->extra_flags & ITEM_LOG);
    }
}

TEST_F(RunesTest, WithoutAMarkerEveryRuneAffectGoes)
{
    // The ring gets rune affects and an own one but no marker, so there is no sign of a writing to
    // convert into.
    OBJ_DATA* obj = ring();
    obj->level = 50;
    obj->affected.push(runes_old_affect(APPLY_SPELL, gsn_sanctuary, 0));
    obj->affected.push(runes_old_affect(APPLY_STR, 5, 0));
    AFFECT own;
    own.duration = -1;
    own.apply = APPLY_DEX;
    own.modifier = 1;
    obj->affected.push(own);
    convert_rune_affects(obj);
    ASSERT_EQ(obj->affected.size(), 1u);
    EXPECT_EQ(obj->affected[0].apply, APPLY_DEX);
    // No writing is made, not even an empty one, and so no file is saved either.
    EXPECT_EQ(rune_writings().count(), 0);
    std::error_code ignored;
    EXPECT_FALSE(std::filesystem::exists(runes_test_file(), ignored));
}

TEST_F(RunesTest, DestructionFreesTheIdButLeavingTheWorldDoesNot)
{
    OBJ_DATA* first = ring();
    OBJ_DATA* second = ring();
    const int first_id = inscribe(first, {66});
    const int second_id = inscribe(second, {67});
    EXPECT_EQ(rune_writings().next_free, 3);

    // A mobile leaving the world takes its objects along; their writings
    // stay for the file they are saved in.
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    OBJ_DATA* carried = w.give_object(ring_proto, wolf);
    const int carried_id = inscribe(carried, {68});
    // Takes the wolf and its ring out of the world without counting the ring as destroyed, so
    // writing 3 stays and the next id is still 4.
    remove_char_from_world(wolf);
    EXPECT_NE(rune_writings().find(carried_id), nullptr);
    EXPECT_EQ(rune_writings().next_free, 4);

    // Real destruction erases the writing, saves the file at once and moves the next free id back
    // to the gap at 1.
    destroy_object(first);
    EXPECT_EQ(rune_writings().find(first_id), nullptr);
    EXPECT_EQ(rune_writings().next_free, first_id);
    const std::string saved = read_file(runes_test_file());
    EXPECT_FALSE(runes_text_has(saved, "<writing id=\"1\">")) << saved;
    EXPECT_TRUE(runes_text_has(saved, "<writing id=\"2\">")) << saved;

    OBJ_DATA* third = ring();
    EXPECT_EQ(inscribe(third, {69}), first_id) << "the freed id is the next one";
    // With 1 filled again, the search passes over 2 and 3, which are still in use, and stops at 4.
    EXPECT_EQ(rune_writings().next_free, 4);
    EXPECT_NE(rune_writings().find(second_id), nullptr);
}

TEST_F(RunesTest, CorpseShowsObjectsThatGlitterWithRunes)
{
    AREA_DATA* limbo = w.add_area("Limbo", "Лимб||а|у||ом|е", 1, 99);
    // Making a corpse needs prototypes for the coins and for the corpse itself, so the small world
    // gets them here.
    for (int vnum = OBJ_VNUM_SILVER_ONE; vnum <= OBJ_VNUM_COINS; ++vnum)
        w.add_obj_proto(limbo, vnum, ITEM_MONEY, "монеты coins", "монет|ы|||ы|ами|ах");
    w.add_obj_proto(limbo, OBJ_VNUM_CORPSE_NPC, ITEM_CORPSE_NPC, "труп corpse", "труп||а|у||ом|е %s");
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    w.wolf_proto->wealth = 0;
    OBJ_DATA* inscribed = w.give_object(ring_proto, wolf);
    // The word is what counts for the corpse: a ring whose writing has one falls to the ground in
    // sight of all.
    inscribe(inscribed, {66}, 0, INT64_MAX, 0, 0x53);
    OBJ_DATA* noloot = w.give_object(ring_proto, wolf);
    inscribe(noloot, {67}, 0, INT64_MAX, 0, 0x53);
    // Has the same word as the first ring, so only this flag can be the reason why it stays in the
    // corpse.
    noloot->extra_flags |= ITEM_NOLOOT;
    OBJ_DATA* plain = w.give_object(ring_proto, wolf);
    EXPECT_EQ(rune_writing_word(inscribed), 0x53u);
    EXPECT_EQ(rune_writing_word(plain), 0u);
    cap.take(w.ivan);

    OBJ_DATA* corpse = make_corpse(w.ivan, wolf, 0);
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(inscribed->in_room, w.square);
    EXPECT_EQ(noloot->in_obj, corpse);
    EXPECT_EQ(plain->in_obj, corpse);
    // Exactly one line, for the ring that fell; the two that stayed are not mentioned.
    EXPECT_EQ(runes_count_of(cap.take(w.ivan), "Кольцо падает, поблёскивая рунами.\r\n"), 1);
}

// ---------------------------------------------------------------------------
// Lore

TEST_F(RunesTest, LoreListsTheRunesAfterTheObjectsOwnAffects)
{
    w.ivan->pcdata->learned[gsn_lore] = 100;
    w.ivan->level = 50;
    // Learning lore to 100 is not enough when the class cannot use it, and the list would then
    // never be shown.
    if (get_skill(w.ivan, gsn_lore) <= 0)
        GTEST_SKIP() << "the fixture's class does not reach lore";
    ring_proto->description = "Медное кольцо.";
    OBJ_DATA* obj = ring();
    AFFECT own;
    own.duration = -1;
    own.apply = APPLY_RESIST_BITS;
    own.bitvector = uint64_t(IMM_FIRE);
    obj->affected.push(own);
    // One entry of each kind, stat, spell and flag, so that the order of the groups can be checked
    // below.
    inscribe(obj, {66, 16, 152});
    // Entry 66 then gives exactly +1, the text searched for below.
    RunesRoll roll(1);
    cap.take(w.ivan);
    // A string of its own, because do_lore takes a pointer to text it may change.
    std::string line = "кольцо";
    do_lore(w.ivan, line.data());
    const std::string seen = cap.take(w.ivan);
    const size_t own_line = seen.find("даёт стойкость к огонь\r\n");
    const size_t strength = seen.find("   +1 Сила");
    const size_t spell = seen.find("даёт заклинание обнаружение невидимого\r\n");
    const size_t vulnerability = seen.find("даёт уязвимость к чары\r\n");
    // All four must be found before their places are compared: a missing text has the largest
    // position there is and could pass as coming later.
    ASSERT_NE(spell, std::string::npos) << seen;
    ASSERT_NE(own_line, std::string::npos) << seen;
    ASSERT_NE(strength, std::string::npos) << seen;
    ASSERT_NE(vulnerability, std::string::npos) << seen;
    EXPECT_LT(own_line, strength) << seen;
    EXPECT_LT(strength, spell) << "stats first, then the kinds:\n" << seen;
    EXPECT_LT(spell, vulnerability) << seen;
}

} // namespace
