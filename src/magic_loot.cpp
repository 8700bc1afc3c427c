/*
 * Turns a drawn base object into random loot by giving it affects and a new name from two tables
 * of affix rows. A drop runs through the shared pool in a fixed order: begin_drop() empties the
 * previous drop's state, magic_loot_collect() appends the vnums that fit, and magic_loot_make()
 * draws one of them and creates the object. The maker then rolls separately for a prefix and a
 * suffix, each drawn from the rows that magic_affix_fits() accepts for the prototype's level and
 * wear flags and for the level kept in the pool. Both tables are built on first use and stay
 * constant, so the code passes pointers to their rows.
 */
#include "magic_loot.h"

#include "affects.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "lookup.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "skills.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

// The rows outlive a drop, while the candidates and the requested level belong to the current one.
MagicLootPool magic_loot_pool;

void MagicLootPool::add(int level, int64_t wear_flags, int vnum)
{
    // Only the low 32 bits of the wear flags are kept, and magic_loot_collect() cuts its mask to
    // the same width before comparing.
    rows.push_back(MagicLootRow{level, uint32_t(wear_flags), vnum});
}

void MagicLootPool::begin_drop()
{
    // Collecting appends and never clears, so without this the vnums of an earlier drop could be
    // drawn again. The rows stay, as they are the source for later drops.
    candidates.clear();
    requested_level = 0;
}

namespace {

// Weapon flag bits that an apply at location 2005 carries.
constexpr int64_t WF_FLAMING = 1;
constexpr int64_t WF_FROST = 2;
constexpr int64_t WF_SHARP = 8;
constexpr int64_t WF_SHOCKING = 64;

// A row fits a base object when its mask shares at least one bit with the object's wear flags; the
// other bits need not match.
constexpr int64_t MASK_ANY = 0x1bffe;
constexpr int64_t MASK_WEAPON = 0xa000;
constexpr int64_t MASK_JEWEL = 0x1020e;
constexpr int64_t MASK_NECK_SHIELD = 0x204;
constexpr int64_t MASK_ARMOUR = 0x3f8;
// The same bits as MASK_ARMOUR with 0x1000 added.
constexpr int64_t MASK_ARMOUR_WRIST = 0x13f8;

// Apply locations by damage kind.
enum Kind {
    // The order matters: resist() and damage() turn these values into apply locations by plain
    // addition, so a kind inserted in the middle would shift every later one.
    DK_BASH = 1, DK_PIERCE, DK_SLASH, DK_FIRE, DK_COLD, DK_LIGHTNING, DK_ACID, DK_POISON, DK_NEGATIVE, DK_HOLY, DK_ENERGY, DK_MENTAL,
    DK_DISEASE, DK_WATER, DK_LIGHT, DK_OTHER, DK_HARM, DK_CHARM, DK_SOUND, DK_AIR, DK_EARTH, DK_MAGIC
};
// DK_BASH is 1, so it falls exactly on APPLY_RESIST_FIRST.
constexpr int resist(Kind kind) { return APPLY_RESIST_FIRST - 1 + kind; }
// The damage locations begin with fire: DK_FIRE is 4 and falls on APPLY_DAMAGE_FIRST. The three
// physical kinds before it would land below that block and must not be passed.
constexpr int damage(Kind kind) { return APPLY_DAMAGE_FIRST - 4 + kind; }

struct Range {
    int low;
    int high;
};

// The ends may come in either order, since magic_affix_apply() sorts them before drawing.
MagicAffixApply ranged(int location, Range range) { return MagicAffixApply{nullptr, location, range.low, range.high}; }
// A bit set is applied whole and not drawn, so both ends hold the same value.
MagicAffixApply bits(int location, int64_t set) { return MagicAffixApply{nullptr, location, set, set}; }

// The endings of the four forms (neuter, masculine, feminine, plural) of
// each declension type.
enum Declension { HARD, STRESSED, VELAR, HUSHING, REFLEXIVE };
// The first index is the Declension and the second the form, so the rows must keep the order of
// the enum. Each string holds six case endings parted by bars, beginning with the nominative.
const char* const endings[5][4] = {
    {"ое|ого|ому|ое|ым|ом", "ый|ого|ому|ый|ым|ом", "ая|ой|ой|ую|ой|ой", "ые|ых|ым|ые|ыми|ых"},
    {"ое|ого|ому|ое|ым|ом", "ой|ого|ому|ой|ым|ом", "ая|ой|ой|ую|ой|ой", "ые|ых|ым|ые|ыми|ых"},
    {"ое|ого|ому|ое|им|ом", "ий|ого|ому|ий|им|ом", "ая|ой|ой|ую|ой|ой", "ие|их|им|ие|ими|их"},
    {"ее|его|ему|ее|им|ем", "ий|его|ему|ий|им|ем", "ая|ей|ей|ую|ей|ей", "ие|их|им|ие|ими|их"},
    {"ееся|егося|емуся|ееся|имся|емся", "ийся|егося|емуся|ийся|имся|емся", "аяся|ейся|ейся|уюся|ейся|ейся",
     "иеся|ихся|имся|иеся|имися|ихся"},
};

// Stems are compared whole, so a new adjective that does not take the hard endings has to be
// listed here.
Declension declension_of(const std::string& stem)
{
    for (const char* s : {"стальн", "золот", "свят"})
        if (stem == s)
            return STRESSED;
    for (const char* s : {"бойцовск", "солдатск", "королевск", "арктическ", "крепк"})
        if (stem == s)
            return VELAR;
    if (stem == "угрожающ")
        return HUSHING;
    if (stem == "искрящ")
        return REFLEXIVE;
    // An unlisted stem gets the "ый" pattern, even if the adjective was written with "ий" or "ой".
    return HARD;
}

// Rows are named by the masculine nominative; the reflexive ending is four
// letters, every other two.
void set_adjective(MagicAffix& row, const std::string& adjective)
{
    // The cut must leave exactly the stem that declension_of() knows: "стальной" loses two letters
    // and gives "стальн", "искрящийся" loses four and gives "искрящ". Sizes count chars, so this
    // relies on one char to a letter.
    const size_t ending = adjective.size() > 4 && adjective.compare(adjective.size() - 4, 4, "ийся") == 0 ? 4 : 2;
    const std::string stem = adjective.substr(0, adjective.size() - ending);
    const Declension type = declension_of(stem);
    // For "стальной" the masculine form becomes "стальн|ой|ого|ому|ой|ым|ом": the stem, then its
    // endings, all parted by bars.
    for (int form = 0; form < 4; ++form)
        row.names[form] = stem + "|" + endings[type][form];
}

// Collects rows in the order of the calls. That order is the table order, and magic_affix_fits()
// answers with indexes into it.
struct TableBuilder {
    std::vector<MagicAffix> rows;

    void prefix(const char* adjective, int level, int64_t mask, std::initializer_list<MagicAffixApply> applies)
    {
        MagicAffix row;
        set_adjective(row, adjective);
        finish(row, level, mask, applies);
    }
    // The noun does not change with the base's gender, so all four forms get the same text.
    void suffix(const char* noun, int level, int64_t mask, std::initializer_list<MagicAffixApply> applies)
    {
        MagicAffix row;
        for (std::string& name : row.names)
            name = noun;
        finish(row, level, mask, applies);
    }
    // Takes at most three applies, the size of the row's array. Slots left over keep location 0,
    // which magic_affix_apply() reads as the end of the list.
    void finish(MagicAffix& row, int level, int64_t mask, std::initializer_list<MagicAffixApply> applies)
    {
        row.level = level;
        row.wear_mask = mask;
        int n = 0;
        for (const MagicAffixApply& s : applies)
            row.applies[n++] = s;
        // The row is moved from, so a caller must not use it after finish().
        rows.push_back(std::move(row));
    }
};

// Levels of most rows: 10..100 by ten; of some, 5 and 10 first.
constexpr int tens[10] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
// A tier's name, level and ranges are picked by one index from parallel arrays, so an array paired
// with this one needs eleven entries in the same order.
constexpr int five_tens[11] = {5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};

// Each loop makes one family of adjectives, a row for each level tier. The same adjective may name
// several rows with different levels and ranges, and each of them is a separate choice in the
// draw.
std::vector<MagicAffix> build_prefixes()
{
    TableBuilder t;
    const char* metals[11] = {"бронзовый", "железный", "стальной", "серебряный", "золотой", "платиновый",
                              "деревянный", "адамантитовый", "эбонитовый", "малахитовый", "облачный"};
    const int one_tens[11] = {1, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    const Range metal_hr[11] = {{1, 3}, {1, 4}, {2, 6}, {2, 9}, {3, 11}, {5, 13},
                                {6, 14}, {8, 16}, {9, 18}, {10, 21}, {15, 25}};
    // For i = 4 this makes "золотой" at level 40 with a hitroll of 3 to 11.
    for (int i = 0; i < 11; ++i)
        t.prefix(metals[i], one_tens[i], MASK_ANY, {ranged(APPLY_HITROLL, metal_hr[i])});

    const char* cruel[11] = {"зазубренный", "смертельный", "смертельный", "ужасный", "ужасный", "отвратительный",
                             "тяжёлый", "тяжёлый", "тяжёлый", "беспощадный", "беспощадный"};
    // The upper end grows by one with each tier, from 0..1 at level 1 to 1..11 at level 100.
    for (int i = 0; i < 11; ++i)
        t.prefix(cruel[i], one_tens[i], MASK_ANY, {ranged(APPLY_DAMROLL, {i == 0 ? 0 : 1, i + 1})});

    // These two rows cover levels 5 and 10 with fixed ranges; the next family gives both bonuses
    // from level 20 up.
    t.prefix("острый", 5, MASK_ANY, {ranged(APPLY_DAMROLL, {1, 2}), ranged(APPLY_HITROLL, {1, 3})});
    t.prefix("острый", 10, MASK_ANY, {ranged(APPLY_DAMROLL, {0, 1}), ranged(APPLY_HITROLL, {1, 4})});

    const Range superb_hr[9] = {{2, 5}, {3, 7}, {3, 10}, {4, 9}, {5, 10}, {6, 11}, {8, 14}, {9, 15}, {10, 20}};
    for (int i = 0; i < 9; ++i) {
        // The nine tiers skip level 10, hence the index i + 1. For i = 3 the level is 50, the
        // damroll 1..5 and the hitroll 4..9.
        const int level = tens[i + 1];
        t.prefix("превосходный", level, MASK_ANY,
                 {ranged(APPLY_DAMROLL, {1, level / 10}), ranged(APPLY_HITROLL, superb_hr[i])});
    }

    // The adjective changes with the tier: one for levels 10 to 50, another for 60 and 70, a third
    // from 80 up.
    const Range fighter_dr[10] = {{0, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {2, 10}};
    const Range fighter_hr[10] = {{2, 4}, {2, 6}, {3, 7}, {3, 10}, {5, 10},
                                  {6, 12}, {8, 13}, {9, 14}, {10, 15}, {12, 20}};
    for (int i = 0; i < 10; ++i)
        t.prefix(i < 5 ? "бойцовский" : i < 7 ? "солдатский" : "королевский", tens[i], MASK_WEAPON,
                 {ranged(APPLY_DAMROLL, fighter_dr[i]), ranged(APPLY_HITROLL, fighter_hr[i]),
                  bits(APPLY_WEAPON_BITS, WF_SHARP)});

    // The two weapon bits go into one apply, since magic_affix_apply() passes the whole set in a
    // single affect.
    const Range frost_dr[10] = {{2, 7}, {3, 7}, {4, 8}, {4, 10}, {5, 11}, {7, 12}, {8, 15}, {10, 16}, {12, 18}, {15, 25}};
    for (int i = 0; i < 10; ++i)
        t.prefix(i < 4 ? "белоснежный" : "арктический", tens[i], MASK_WEAPON,
                 {ranged(APPLY_DAMROLL, frost_dr[i]), bits(APPLY_WEAPON_BITS, WF_FROST | WF_SHARP)});

    const Range fire_dr[10] = {{1, 2}, {1, 2}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {2, 8}, {2, 9}};
    for (int i = 0; i < 10; ++i)
        t.prefix(i == 7 ? "пламенный" : "огненный", tens[i], MASK_WEAPON,
                 {ranged(APPLY_DAMROLL, fire_dr[i]), bits(APPLY_WEAPON_BITS, WF_FLAMING | WF_SHARP)});

    // Unlike the two families before it, this one adds a hitroll and does not carry the sharp bit.
    const Range spark_dr[10] = {{1, 2}, {1, 2}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {2, 8}};
    const Range spark_hr[10] = {{2, 5}, {3, 8}, {5, 10}, {7, 12}, {8, 14},
                                {9, 18}, {10, 20}, {11, 22}, {12, 25}, {15, 30}};
    for (int i = 0; i < 10; ++i)
        t.prefix(i == 3 ? "раскаленный" : "искрящийся", tens[i], MASK_WEAPON,
                 {ranged(APPLY_DAMROLL, spark_dr[i]), ranged(APPLY_HITROLL, spark_hr[i]),
                  bits(APPLY_WEAPON_BITS, WF_SHOCKING)});

    const char* sturdy[11] = {"крепкий", "крепкий", "прочный", "прочный", "великолепный", "великолепный",
                              "священный", "великолепный", "великолепный", "великолепный", "святой"};
    const Range sturdy_ac[11] = {{5, 10}, {7, 15}, {10, 20}, {15, 25}, {20, 30}, {25, 35},
                                 {30, 45}, {35, 55}, {40, 60}, {50, 70}, {60, 100}};
    for (int i = 0; i < 11; ++i)
        t.prefix(sturdy[i], five_tens[i], MASK_ANY, {ranged(APPLY_AC, sturdy_ac[i])});

    // The menacing rows below read this damroll array too, so a change here alters both families.
    const Range unique_dr[11] = {{1, 2}, {1, 3}, {1, 3}, {1, 4}, {1, 4}, {1, 4}, {1, 4}, {1, 5}, {1, 6}, {1, 6}, {1, 7}};
    const Range unique_hr[11] = {{1, 3}, {1, 4}, {1, 5}, {1, 7}, {1, 8}, {1, 9},
                                 {1, 9}, {1, 10}, {1, 11}, {1, 12}, {1, 15}};
    const Range unique_ac[11] = {{1, 10}, {1, 10}, {5, 15}, {10, 20}, {10, 20}, {15, 25},
                                 {20, 30}, {22, 35}, {25, 40}, {27, 47}, {30, 50}};
    for (int i = 0; i < 11; ++i)
        t.prefix("уникальный", five_tens[i], MASK_ANY,
                 {ranged(APPLY_DAMROLL, unique_dr[i]), ranged(APPLY_HITROLL, unique_hr[i]), ranged(APPLY_AC, unique_ac[i])});

    const Range menace_ac[11] = {{1, 15}, {1, 15}, {5, 20}, {10, 25}, {10, 25}, {15, 30},
                                 {20, 35}, {22, 40}, {25, 45}, {30, 50}, {35, 55}};
    for (int i = 0; i < 11; ++i)
        t.prefix("угрожающий", five_tens[i], MASK_ANY, {ranged(APPLY_DAMROLL, unique_dr[i]), ranged(APPLY_AC, menace_ac[i])});
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // vector would be copied.
    return std::move(t.rows);
}

// The series most element suffixes share: a bonus to one kind of damage, a
// penalty to its opposite and a resistance.
void standard_series(TableBuilder& t, const char* noun, Kind bonus, Kind penalty, Kind resistance)
{
    const Range up[10] = {{1, 8}, {2, 8}, {3, 9}, {4, 12}, {6, 15}, {8, 19}, {10, 24}, {12, 28}, {14, 32}, {18, 41}};
    // Penalties are written with the end nearer zero first and are put in order when applied.
    const Range down[10] = {{-3, -8}, {-3, -12}, {-3, -17}, {-5, -19}, {-7, -17},
                            {-8, -22}, {-11, -21}, {-14, -29}, {-18, -35}, {-22, -41}};
    for (int i = 0; i < 10; ++i)
        t.suffix(noun, tens[i], MASK_ARMOUR,
                 {ranged(damage(bonus), up[i]), ranged(damage(penalty), down[i]), ranged(resist(resistance), {1, 8})});
}

// Builds the suffix rows family by family. Families with their own balance carry their own arrays,
// and the rest go through standard_series().
std::vector<MagicAffix> build_suffixes()
{
    TableBuilder t;
    for (int level : tens)
        t.suffix("Силы", level, MASK_ANY, {ranged(APPLY_STR, {1, 3})});
    for (int level : tens)
        t.suffix("Ловкости", level, MASK_ANY, {ranged(APPLY_DEX, {1, 3})});
    const Range mongoose_hp[3] = {{5, 15}, {10, 30}, {15, 35}};
    for (int i = 0; i < 10; ++i) {
        const int level = tens[i];
        // The three lowest tiers take their hit points from the array, the others from the level:
        // 40 gives 20..40.
        t.suffix("Мангуста", level, MASK_ANY,
                 {ranged(APPLY_DEX, {1, 3}), ranged(APPLY_HIT, i < 3 ? mongoose_hp[i] : Range{level / 2, level})});
    }
    const Range titan_hp[3] = {{10, 25}, {10, 30}, {20, 40}};
    for (int i = 0; i < 10; ++i) {
        const int level = tens[i];
        // From level 30 the formula would give 20..40, the same as the last array entry; at 40 it
        // gives 30..60.
        t.suffix("Титана", level, MASK_ANY,
                 {ranged(APPLY_HIT, i < 3 ? titan_hp[i] : Range{level - 10, 2 * level - 20}), ranged(APPLY_CON, {1, 3})});
    }
    const Range sorcery_mana[3] = {{5, 25}, {10, 20}, {20, 40}};
    for (int i = 0; i < 10; ++i) {
        const int level = tens[i];
        // Three cases: the array up to level 30, the formula above it, and a range of its own at
        // 100. Level 90 gives 80..160, while 100 gives 100..200 instead of the formula's 90..180.
        const Range mana = i < 3 ? sorcery_mana[i] : level == 100 ? Range{100, 200} : Range{level - 10, 2 * level - 20};
        const Range mind = i < 2 ? Range{1, 2} : Range{1, 3};
        t.suffix("Колдовства", level, MASK_ANY, {ranged(APPLY_MANA, mana), ranged(APPLY_INT, mind), ranged(APPLY_WIS, mind)});
    }
    // The top tier fits fewer bases than the others, as its mask is a subset of MASK_JEWEL.
    for (int level : tens)
        t.suffix("Защиты", level, level == 100 ? MASK_NECK_SHIELD : MASK_JEWEL,
                 {ranged(resist(DK_BASH), {1, 3}), ranged(resist(DK_PIERCE), {1, 3}), ranged(resist(DK_SLASH), {1, 3})});
    const Range absorb_svs[10] = {{1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {2, 8}, {2, 8}, {2, 9}, {2, 10}, {2, 10}};
    for (int i = 0; i < 10; ++i)
        t.suffix("Поглощения", tens[i], MASK_JEWEL,
                 {ranged(APPLY_SAVING_SPELL, absorb_svs[i]), ranged(resist(DK_MAGIC), {1, 5})});

    const Range fire_up[10] = {{1, 8}, {1, 9}, {1, 10}, {1, 11}, {2, 12}, {3, 14}, {4, 17}, {7, 25}, {9, 30}, {15, 40}};
    const Range fire_down[10] = {{-2, -16}, {-3, -16}, {-3, -16}, {-3, -16}, {-5, -17},
                                 {-5, -20}, {-10, -22}, {-10, -25}, {-10, -30}, {-32, -55}};
    for (int i = 0; i < 10; ++i)
        t.suffix("Огня", tens[i], MASK_ARMOUR,
                 {ranged(damage(DK_FIRE), fire_up[i]), ranged(damage(DK_COLD), fire_down[i]), ranged(resist(DK_FIRE), {1, 8})});
    const Range cold_up[10] = {{1, 8}, {1, 9}, {2, 10}, {3, 10}, {4, 12}, {7, 15}, {8, 16}, {9, 20}, {10, 25}, {20, 41}};
    const Range cold_down[10] = {{-3, -8}, {-3, -9}, {-5, -15}, {-5, -17}, {-10, -17},
                                 {-10, -20}, {-14, -27}, {-15, -29}, {-26, -35}, {-32, -55}};
    for (int i = 0; i < 10; ++i)
        t.suffix("Стужи", tens[i], MASK_ARMOUR,
                 {ranged(damage(DK_COLD), cold_up[i]), ranged(damage(DK_FIRE), cold_down[i]), ranged(resist(DK_COLD), {1, 8})});
    const Range holy_up[10] = {{1, 8}, {1, 8}, {3, 9}, {4, 10}, {5, 13}, {6, 18}, {8, 20}, {10, 24}, {15, 30}, {20, 41}};
    const Range holy_down[10] = {{-3, -8}, {-3, -10}, {-3, -15}, {-3, -18}, {-7, -19},
                                 {-9, -22}, {-11, -23}, {-11, -33}, {-15, -33}, {-24, -41}};
    for (int i = 0; i < 10; ++i)
        t.suffix("Паладина", tens[i], MASK_ARMOUR,
                 {ranged(damage(DK_HOLY), holy_up[i]), ranged(damage(DK_NEGATIVE), holy_down[i]), ranged(resist(DK_NEGATIVE), {1, 8})});
    standard_series(t, "Некроманта", DK_ENERGY, DK_HOLY, DK_HOLY);
    standard_series(t, "Водяного", DK_WATER, DK_FIRE, DK_WATER);
    standard_series(t, "Энтропии", DK_ACID, DK_LIGHTNING, DK_ACID);
    const Range wizardry[10] = {{1, 5}, {1, 10}, {5, 15}, {5, 20}, {10, 25}, {15, 30}, {20, 35}, {25, 40}, {30, 45}, {30, 50}};
    for (int i = 0; i < 10; ++i) {
        const int level = tens[i];
        // The hit point penalty runs from half the level to the full level, so 50 gives -50..-25.
        // Level 10 is an exception and starts at -1 instead of -5.
        t.suffix("Волшебства", level, MASK_ARMOUR,
                 {ranged(APPLY_SPELL_DAMAGE, wizardry[i]), ranged(APPLY_HIT, i == 0 ? Range{-1, -10} : Range{-(level / 2), -level}),
                  ranged(resist(DK_MAGIC), {1, 4})});
    }
    standard_series(t, "Костоправа", DK_HARM, DK_NEGATIVE, DK_HARM);
    standard_series(t, "Тверди", DK_EARTH, DK_AIR, DK_EARTH);
    standard_series(t, "Ветров", DK_AIR, DK_EARTH, DK_AIR);
    standard_series(t, "Вспышки", DK_LIGHT, DK_SOUND, DK_LIGHT);
    standard_series(t, "Грома", DK_SOUND, DK_LIGHT, DK_SOUND);
    standard_series(t, "Молнии", DK_LIGHTNING, DK_COLD, DK_LIGHTNING);
    const Range healer[10] = {{1, 5}, {1, 10}, {5, 10}, {5, 15}, {10, 15}, {10, 20}, {15, 20}, {15, 25}, {20, 25}, {20, 30}};
    const Range sickly[10] = {{-1, -4}, {-1, -4}, {-1, -8}, {-5, -9}, {-5, -9},
                              {-5, -11}, {-10, -15}, {-10, -19}, {-11, -22}, {-16, -25}};
    // The sickly range serves both penalties, but each becomes an apply of its own and is drawn
    // separately.
    for (int i = 0; i < 10; ++i)
        t.suffix("Лекаря", tens[i], MASK_ARMOUR,
                 {ranged(APPLY_HEAL_BONUS, healer[i]), ranged(damage(DK_DISEASE), sickly[i]), ranged(damage(DK_POISON), sickly[i])});
    // A single row at level 100, so it needs a requested level of at least 100 and a base of level
    // 94 or more.
    t.suffix("Уникума", 100, MASK_ARMOUR_WRIST,
             {ranged(resist(DK_BASH), {5, 15}), ranged(resist(DK_SLASH), {5, 15}), ranged(resist(DK_PIERCE), {5, 15})});
    return std::move(t.rows);
}

} // namespace

// Goes through the applies in order and gives the object one affect for each, choosing the value
// by the kind of location.
void magic_affix_apply(OBJ_DATA* obj, const MagicAffix& row)
{
    for (const MagicAffixApply& s : row.applies) {
        if (s.location == 0)
            break;
        if (s.location == APPLY_OBJECT_BITS || s.location == APPLY_WEAPON_BITS) {
            // A bit set is handed over as it stands, because a number drawn between two sets would
            // be an unrelated mix of bits.
            obj_add_affect(obj, JOIN_REFUSE_WEAKER, 0, AFFECT_FROM_UNKNOWN, -1, row.level, {{s.location, s.low}});
        } else if (s.location == APPLY_SPELL) {
            // The spell is named by text and looked up here. A missing name or a result of 0 or
            // less adds nothing, and the loop goes on to the next apply.
            const int sn = s.spell ? skill_number(s.spell) : -1;
            if (sn > 0)
                obj_add_affect(obj, JOIN_REFUSE_WEAKER, 0, AFFECT_FROM_UNKNOWN, -1, row.level, {{s.location, sn}});
        } else {
            // A penalty stored as -3, -8 becomes the range -8..-3, so number_range() gets its
            // lower end first.
            const int low = int(std::min(s.low, s.high));
            const int high = int(std::max(s.low, s.high));
            obj_add_affect(obj, JOIN_AVERAGE, 0, AFFECT_FROM_UNKNOWN, -1, row.level,
                           {{s.location, number_range(low, high)}});
        }
    }
}

namespace {

// Every fitting row has one entry in the draw. The pointer leads into the table passed in, so that
// table must outlive it; null means that no row fits.
const MagicAffix* draw_affix(const std::vector<MagicAffix>& table, const OBJ_INDEX_DATA* proto, int requested)
{
    const std::vector<int> fits = magic_affix_fits(table, proto->level, proto->wear_flags, requested);
    if (fits.empty())
        return nullptr;
    return &table[unsigned(fits[unsigned(number_range(0, int(fits.size()) - 1))])];
}

} // namespace

const std::vector<MagicAffix>& magic_prefix_table()
{
    // Built at the first call and never changed afterwards, so pointers to its rows stay valid.
    static const std::vector<MagicAffix> table = build_prefixes();
    return table;
}

const std::vector<MagicAffix>& magic_suffix_table()
{
    static const std::vector<MagicAffix> table = build_suffixes();
    return table;
}

std::vector<int> magic_affix_fits(const std::vector<MagicAffix>& table, int base_level, int64_t base_wear,
                                  int requested_level)
{
    // The window is six levels to either side of the base, cut off at 0 below and at the requested
    // level above. Base 50 with request 52 gives 44..52, so of the round tens only 50 fits. A
    // request more than six levels under the base leaves the window empty.
    const int lowest = std::max(0, base_level - 6);
    const int highest = std::min(requested_level, base_level + 6);
    std::vector<int> fits;
    for (size_t i = 0; i < table.size(); ++i) {
        const MagicAffix& row = table[i];
        if ((row.wear_mask & base_wear) != 0 && row.level >= lowest && row.level <= highest)
            fits.push_back(int(i));
    }
    return fits;
}

std::string magic_loot_name(const MagicAffix* prefix, const MagicAffix* suffix, const char* base, int gender)
{
    std::string name;
    // A gender outside 0..3 or an empty form drops the prefix word alone; the suffix below can
    // still name the object.
    if (prefix && gender >= 0 && gender < 4 && !prefix->names[gender].empty())
        name = prefix->names[gender] + " " + base;
    // Without a prefix word the name is still empty here, so the base name has to be put in first.
    if (suffix)
        name = (name.empty() ? std::string(base) : name) + " " + suffix->names[0];
    return name;
}

// May be called several times for one drop, as it adds to the candidates already there. A vnum
// matched by two calls stands in the list twice and is drawn that much more often.
void magic_loot_collect(int level, int wear_mask, int fallback_level)
{
    MagicLootPool& pool = magic_loot_pool;
    if (level == 0)
        level = fallback_level;
    // Accepts levels from two thirds of the wanted one, rounded down, to the level itself: 50
    // takes 33..50.
    for (const MagicLootRow& row : pool.rows)
        if (row.level >= level * 2 / 3 && row.level <= level && (row.wear & uint32_t(wear_mask)) != 0)
            pool.candidates.push_back(row.vnum);
    // Set even when no row matched, and the last call wins. It later caps the level of the
    // affixes.
    if (!pool.rows.empty())
        pool.requested_level = level;
}

// Draws from the candidates but does not use them up, so further calls before the next
// begin_drop() draw from the same list.
OBJ_DATA* magic_loot_make()
{
    MagicLootPool& pool = magic_loot_pool;
    if (pool.candidates.empty())
        return nullptr;
    const int vnum = pool.candidates[unsigned(number_range(0, int(pool.candidates.size()) - 1))];
    OBJ_INDEX_DATA* proto = get_obj_index(vnum);
    if (!proto)
        return nullptr;
    OBJ_DATA* obj = create_object(proto, proto->level, true);
    // The new name is built around the prototype's short description, so an object without one is
    // given up.
    if (!proto->short_descr || !*proto->short_descr) {
        // Through the ordinary destruction, so that the live counts stay right.
        destroy_object(obj);
        return nullptr;
    }

    const MagicAffix* prefix = nullptr;
    if (random_percent() < 90) {
        // The prototype's level and wear flags decide what fits, not those of the created object.
        prefix = draw_affix(magic_prefix_table(), proto, pool.requested_level);
        // A row without the gender's form gives nothing at all.
        if (prefix && magic_loot_name(prefix, nullptr, "", proto->gender).empty())
            prefix = nullptr;
        // The form was checked before this point, so a prefix that cannot be shown adds no affects
        // either.
        if (prefix) {
            magic_affix_apply(obj, *prefix);
            // A material the lookup answers with 0 or less leaves the object's own in place.
            if (prefix->material && material_index(prefix->material) > 0)
                obj->material = material_index(prefix->material);
        }
    }
    const MagicAffix* suffix = nullptr;
    if (random_percent() < 60) {
        suffix = draw_affix(magic_suffix_table(), proto, pool.requested_level);
        if (suffix)
            magic_affix_apply(obj, *suffix);
    }
    // With neither affix the name is empty and the object keeps the description it was created
    // with.
    const std::string name = magic_loot_name(prefix, suffix, proto->short_descr, proto->gender);
    if (!name.empty())
        obj->set_short_descr(name.c_str());

    if (obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON) {
        // The multiplication comes before the division to keep the precision: a power of 40 with a
        // percentage of 25 gives 40 * 125 / 100 = 50.
        const int power = object_power_by_level(obj->level, obj->value[0] == 9) * (100 + proto->weapon_percent) / 100;
        // The computed power can only raise the value, never lower what the object already has.
        obj->value[1] = std::max(obj->value[1], power);
    }
    obj->extra_flags |= ITEM_NOPUT;
    return obj;
}

void show_mob_magic_drop(CHAR_DATA* viewer, CHAR_DATA* mobile)
{
    // A mobile without drop entries prints nothing at all, not even its chance.
    if (!viewer || !mobile || !mobile->prototype || mobile->prototype->drop.entries.size() == 0)
        return;
    const bool russian = is_russian(viewer);
    std::string wear;
    // The entries are joined in their stored order and not merged, so a wear flag named by two of
    // them appears twice.
    for (const MOB_DROP_ENTRY& entry : mobile->prototype->drop.entries) {
        wear += wear_flag_names(russian, uint32_t(entry.wear));
        wear += ' ';
    }
    print_to_char(viewer, "Magic Drop Wear: {W%s{w\n", wear.c_str());
    print_to_char(viewer, "Magic Drop Chance: {W%d{w\n", mobile->prototype->drop.chance);
}
