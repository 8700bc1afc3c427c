/*
 * Answers numeric questions about a character from its level, race, form and flags, working out
 * the result on each call and storing nothing. Trust goes through one resolver that may replace a
 * switched mobile by its player. Skill percentages start from the level for mobiles and from the
 * learned value for players, then pass through the same permission test and penalties. Statistics
 * combine a permanent value with a modifier and are clamped, and the carry limits build on those
 * clamped values. The free functions that take a character accept null, except race_base, which
 * needs a real one.
 */
#include "stats.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "comm.h"
#include "forms.h"
#include "mem.h"
#include "service_standins.h"
#include "skills.h"
#include "tables.h"
#include "util.h"

// The row number is the strength itself, so the order and the count of 26 matter. The columns
// follow StrengthRow: hit, dam, carry, wield. The carry column is in tens, as carry_weight_limit
// multiplies it by 10.
const StrengthRow strength_table[26] = {
    {-5, -4, 0, 0},    // 0
    {-5, -4, 3, 1},    // 1
    {-3, -2, 3, 2},    // 2
    {-3, -1, 10, 3},   // 3
    {-2, -1, 25, 4},   // 4
    {-2, -1, 55, 5},   // 5
    {-1, 0, 80, 6},    // 6
    {-1, 0, 90, 7},    // 7
    {0, 0, 100, 8},    // 8
    {0, 0, 108, 9},    // 9
    {0, 0, 115, 10},   // 10
    {0, 0, 122, 11},   // 11
    {0, 0, 130, 12},   // 12
    {0, 0, 135, 13},   // 13
    {0, 1, 140, 14},   // 14
    {1, 1, 150, 15},   // 15
    {1, 2, 165, 16},   // 16
    {2, 3, 180, 22},   // 17
    {2, 3, 200, 25},   // 18
    {3, 4, 225, 30},   // 19
    {3, 5, 250, 35},   // 20
    {4, 6, 300, 40},   // 21
    {4, 6, 350, 45},   // 22
    {5, 7, 400, 50},   // 23
    {5, 8, 450, 55},   // 24
    {6, 9, 500, 60},   // 25
};

namespace {

// The lower bound wins when the bounds cross, as a form's value may be
// below 3.
int bounded(int low, int64_t value, int high)
{
    // The narrowing to int comes after both comparisons, so a 64-bit sum outside the int range
    // cannot wrap into a plausible value.
    return value < low ? low : (value > high ? high : int(value));
}

// An immortal switched into a mobile answers for it; a body lent a
// connection answers for itself.
CHAR_DATA* answering_character(CHAR_DATA* ch)
{
    if (ch->desc && !connection_lent(ch->desc)) {
        CHAR_DATA* original = ch->desc->original();
        if (original)
            return original;
    }
    return ch;
}

// The order of the tests decides: igntrust first, then an explicit non-zero trust, then the level.
// Everything is read from the answering character, so a switched mobile's own trust and level play
// no part.
int trust_of(CHAR_DATA* ch, bool honour_igntrust)
{
    if (!ch)
        return 0;
    ch = answering_character(ch);
    // Requiring level below trust means the flag can lower the answer but not raise it: level 102
    // with trust 105 gives 102.
    if (honour_igntrust && ch->pcdata && (ch->pcdata->config & CONFIG_IGNTRUST) && ch->level < ch->trust)
        return ch->level;
    if (ch->trust)
        return ch->trust;
    // Reached with a trust of 0, so this caps the level: a mobile of level 110 answers 100.
    if (ch->is_npc() && ch->level > 100)
        return 100;
    return ch->level;
}

bool is_human(const RACE_DATA* race)
{
    return race && !text_differs(race->name, "human");
}

int race_max(CHAR_DATA* ch, int stat)
{
    // Without a player race the maximum is 25, the top of the ordinary range, so the race sets no
    // tighter limit.
    return ch->race && ch->race->pc_race ? ch->race->pc_race->max_stats[stat] : 25;
}

bool one_of(int sn, std::initializer_list<int> skills)
{
    // The test for a positive sn keeps skill 0 from matching a listed gsn variable that is itself
    // 0.
    return sn > 0 && std::find(skills.begin(), skills.end(), sn) != skills.end();
}

// Whether one word of the mobile's keywords is one of the trade words.
bool named_as(CHAR_DATA* ch, const char* trade_words)
{
    const char* list = trade_words;
    const char* start;
    while (*list) {
        while (*list == ' ')
            ++list;
        start = list;
        while (*list && *list != ' ')
            ++list;
        // Trailing spaces leave an empty word here; stopping avoids searching the keywords for it.
        if (list == start)
            break;
        char word[64];
        // A word longer than 63 bytes is cut to fit the buffer with its terminator.
        size_t length = std::min<size_t>(size_t(list - start), sizeof word - 1);
        memcpy(word, start, length);
        word[length] = '\0';
        if (exact_word_in_list(word, ch->name))
            return true;
    }
    return false;
}

// Derives a mobile's percentage from its level; the first matching rule returns, so specific rules
// must stay above general ones. Results may be negative or pass 100, and get_skill brings them
// into range: a third attack at level 5 gives -20, which becomes 0, and at level 35 gives 100.
int mobile_skill(CHAR_DATA* ch, int sn)
{
    const SKILL_ENTRY& row = skill_table[sn];
    const int level = ch->level;

    if (row.flags & SKILL_NOT_FOR_MOBILES)
        return 0;
    // A skill granted through the mobile's off_flags skips the rules below, including their
    // feature and class tests.
    if (row.ability_bits & uint64_t(ch->off_flags)) {
        if (sn == gsn_track && level + 60 > 0)
            return level + 90;
        return level + 60;
    }
    // Must come before the spell rules, which could otherwise grant these healing spells to a
    // mastered undead of rank below 8.
    if (ch->undead && ch->master && ch->undead->rank < 8 &&
        one_of(sn, {gsn_heal, gsn_mass_healing, gsn_cure_critical, gsn_cure_serious, gsn_cure_light}))
        return 0;
    if (sn == gsn_kick && sn > 0 && (ch->comm & COMM_CRUSHVICT))
        return level * 3 + 10;

    if (one_of(sn, {gsn_rescue, gsn_recall}))
        return level + 40;
    if (one_of(sn, {gsn_steal, gsn_pick_lock}))
        return ch->has_feature(&feature_thief) ? level + 10 : 0;
    if (one_of(sn, {gsn_sneak, gsn_hide}))
        return level * 2 + 20;
    if (one_of(sn, {gsn_shield_block}))
        return level * 2 + 10;
    if (one_of(sn, {gsn_second_attack}))
        return (ch->act & (ACT_WARRIOR | ACT_THIEF)) ? level * 3 + 10 : 0;
    if (one_of(sn, {gsn_third_attack}))
        return (ch->act & ACT_WARRIOR) ? level * 4 - 40 : 0;
    if (one_of(sn, {gsn_hand_to_hand}))
        return level * 2 + 40;
    // Treats the skill numbers from gsn_axe to gsn_whip as one block, so a skill numbered between
    // them gets the weapon percentage. The first two tests reject a block whose ends are unset or
    // reversed.
    if (gsn_axe > 0 && gsn_whip >= gsn_axe && sn >= gsn_axe && sn <= gsn_whip)
        return level * 5 / 2 + 40;

    struct Craft {
        int sn;
        const char* words;
    };
    // Not static, so the gsn variables are read at each call and later changes to them are seen.
    const Craft crafts[] = {
        {gsn_carpentry, "плотник столяр carpenter joiner"},
        {gsn_jewelry, "ювелир jeweller"},
        {gsn_blacksmith, "кузнец smith blacksmith"},
        {gsn_building, "каменщик камнетес камнетёс гончар bricklayer turner строитель builder"},
    };
    for (const Craft& craft : crafts)
        if (sn == craft.sn && sn > 0 && named_as(ch, craft.words))
            return level / 2;

    if (row.flags & SKILL_BREATH) {
        struct Breath {
            int sn;
            const FEATURE* feature;
        };
        const Breath breaths[] = {
            {gsn_acid_breath, &feature_breath_acid}, {gsn_frost_breath, &feature_breath_frost},
            {gsn_gas_breath, &feature_breath_gas},   {gsn_fire_breath, &feature_breath_fire},
            {gsn_lightning_breath, &feature_breath_lightning},
        };
        // Either the general breath feature or the one belonging to this particular breath is
        // enough.
        bool breathes = ch->has_feature(&feature_breath_any);
        for (const Breath& breath : breaths)
            if (sn == breath.sn && ch->has_feature(breath.feature))
                breathes = true;
        return breathes ? level * 2 + 40 : 0;
    }
    if (row.flags & SKILL_JUDGE)
        return ch->has_feature(&feature_cast_judge) ? level + 50 : 0;
    if (row.flags & SKILL_SPELL) {
        // The mage and cleric routes are independent: a spell carrying both flags can fail the
        // mage's level or feature test and still be granted by the cleric's.
        if ((row.flags & SKILL_MAGE_MOBILE) &&
            (ch->has_feature(&feature_cast_mage) || ch->has_feature(&feature_cast_undead) || (ch->act & ACT_MAGE)) &&
            level >= row.levels[CLASS_MAGE])
            return level * 2 + 40;
        if ((row.flags & SKILL_CLERIC_MOBILE) &&
            (ch->has_feature(&feature_cast_cleric) || ch->has_feature(&feature_cast_adept) ||
             (ch->act & ACT_CLERIC)) &&
            level >= row.levels[CLASS_CLERIC])
            return level * 2 + 40;
        return 0;
    }
    return 0;
}

} // namespace

int race_base(CHAR_DATA* ch, int stat)
{
    return ch->race && ch->race->pc_race ? ch->race->pc_race->min_stats[stat] : 0;
}

int trust_level(CHAR_DATA* ch)
{
    return trust_of(ch, true);
}

int trust_level_raw(CHAR_DATA* ch)
{
    return trust_of(ch, false);
}

int get_skill(CHAR_DATA* ch, int sn)
{
    if (!ch)
        return 0;
    // This answer returns early, so it is neither capped at 100 nor reduced by daze or drink:
    // level 50 gives 125.
    if (sn == -1)
        return ch->level * 5 / 2;
    if (sn < 0 || sn >= MAX_SKILL) {
        log_bug("Bad sn %d in get_skill.", sn);
        return 0;
    }
    const SKILL_ENTRY& row = skill_table[sn];

    int d;
    if (ch->is_npc() || !ch->pcdata) {
        d = mobile_skill(ch, sn);
    } else {
        // A player below the skill's level has 0 even if it was learned, unless the skill is
        // marked SKILL_SPENT_BY_USE.
        if (ch->level < skill_level_for(ch, sn) && !(row.high_flags & SKILL_SPENT_BY_USE))
            return 0;
        d = ch->pcdata->learned[sn];
        if (d > 0 && ch->is_morphed()) {
            d = form_skill_percent(ch, sn, d);
            if (d <= 0)
                return 0;
        }
    }

    if (!skill_allowed_for(ch, row.flags, row.high_flags))
        return 0;
    if (d < 0)
        return 0;
    // Capping before the penalties stops a surplus from absorbing them: a dazed mobile with 140 in
    // a non-spell skill drops to 66, not 93.
    int f = std::min(d, 100);
    // Values of 1 and 2 are spared, as integer division could turn them into 0. The penalties
    // multiply in turn, rounding down: 100 in a non-spell skill becomes 66 when dazed, 59 if also
    // drunk, and 44 if also paralysed with SKILL_PARALYSED set.
    if (f > 2) {
        if (ch->daze > 0) {
            if (sn > 0 && (row.flags & SKILL_SPELL))
                f /= 2;
            else if (!((row.flags & SKILL_GROUND_FIGHTING) && (ch->comm & COMM_CRUSHVICT)))
                f = f * 2 / 3;
        }
        if (f > 1 && ch->is_drunk())
            f = f * 9 / 10;
        if (f > 1 && (uint64_t(ch->affected_by) & AFF_PARALYSIS) && (row.flags & SKILL_PARALYSED))
            f = f * 3 / 4;
    }
    return bounded(0, f, 100);
}

// Unlike get_skill, this gives a player's learned value as it stands, without level, form or daze
// adjustments, and a mobile's value may pass 100: level 40 gives 140 with an ordinary weapon.
int weapon_skill_percent(CHAR_DATA* ch, int sn)
{
    if (!ch)
        return 0;
    // Covers a weapon class without a skill, for which weapon_class_skill returns 0.
    if (sn <= 0)
        return ch->level * 3;
    if (sn >= MAX_SKILL)
        return 0;
    if (ch->is_npc() || !ch->pcdata) {
        if (sn == gsn_bow || sn == gsn_shield_hit)
            return 0;
        if (sn == gsn_hand_to_hand)
            return ch->level * 2 + 40;
        return ch->level * 5 / 2 + 40;
    }
    return ch->pcdata->learned[sn];
}

int weapon_class_skill(int weapon_class)
{
    if (weapon_class < 0 || weapon_class >= WEAPON_CLASS_COUNT)
        return 0;
    // The table holds a pointer to the skill number, not the number, so the current value is read
    // at each call.
    const int* skill = weapon_class_info[weapon_class].skill;
    return skill ? *skill : 0;
}

int weapon_skill_number(CHAR_DATA* ch, OBJ_DATA* weapon)
{
    // A player's form takes precedence over any weapon passed in.
    if (ch && ch->pcdata && ch->form)
        return form_first_skill(ch);
    if (weapon && weapon->item_type == ITEM_WEAPON) {
        const int weapon_class = weapon->value[0];
        // A class outside 0..12 falls through to hand to hand, while one inside the range but
        // without a skill gives 0.
        if (weapon_class >= 0 && weapon_class <= 12)
            return weapon_class_skill(weapon_class);
    }
    return gsn_hand_to_hand;
}

int current_stat(CHAR_DATA* ch, int stat)
{
    if (!ch || stat < 0 || stat >= MAX_STATS)
        return 3;
    // In 64 bits: the modifier is a sum of affects and may be as large as
    // an int.
    const int64_t p = ch->perm_stat[stat];
    const int64_t m = ch->mod_stat[stat];
    if (ch->is_npc() || !ch->pcdata)
        return bounded(3, p + m, 25);
    if (const TRANSMUTTER_FORM* form = get_char_form(ch)) {
        const int c = form->stats[stat];
        // Up to 4 points trained above the racial base count, and 4 are taken off the form's
        // value, so a fully trained player without modifiers gets exactly c. With base 15,
        // permanent 17, modifier 1 and c 22 the result is 1 + 2 + 22 - 4 = 21.
        const int64_t b = m + std::min<int64_t>(p - race_base(ch, stat), 4) + c - 4;
        return bounded(3, b, c);
    }
    // A racial maximum of 18 gives a ceiling of 22, or 25 for a human's prime statistic (18 + 6 +
    // 1).
    int ceiling = race_max(ch, stat) + (is_prime_stat(ch, stat) ? 6 : 4) + (is_human(ch->race) ? 1 : 0);
    ceiling = std::min(ceiling, 25);
    int64_t value = p + m;
    // Each entry in forests costs a point of intelligence. It is taken before the clamp, so points
    // above the ceiling absorb it first.
    if (stat == STAT_INT)
        value -= int64_t(ch->pcdata->forests.size());
    return bounded(3, value, ceiling);
}

int stat_limit(CHAR_DATA* ch, int stat)
{
    if (!ch || stat < 0 || stat >= MAX_STATS)
        return 25;
    if (ch->is_npc() || !ch->pcdata || ch->level > LEVEL_IMMORTAL)
        return 25;
    int limit = race_max(ch, stat);
    // The human bonus counts for the prime statistic alone: from a racial maximum of 18, a human's
    // prime may reach 21 and any other statistic 18.
    if (is_prime_stat(ch, stat))
        limit += is_human(ch->race) ? 3 : 2;
    return std::min(limit, 25);
}

int npc_combat_stat(CHAR_DATA* ch, int stat)
{
    if (!ch || stat < 0 || stat >= MAX_STATS)
        return 14;
    if (!ch->is_npc())
        return 14;
    // Uses the permanent value alone, so affects that change mod_stat do not show here.
    return bounded(3, ch->perm_stat[stat], 25);
}

int carry_count_limit(CHAR_DATA* ch)
{
    if (!ch)
        return 0;
    if (!ch->is_npc() && ch->level >= LEVEL_IMMORTAL)
        return 1000;
    // Dexterity 20 at level 30 allows 40 + 30 + 21 = 91 objects. As the current value is used, a
    // modifier or a form moves the limit.
    return 2 * current_stat(ch, STAT_DEX) + ch->level + 21;
}

int carry_weight_limit(CHAR_DATA* ch)
{
    if (!ch)
        return 0;
    if (!ch->is_npc() && ch->level >= LEVEL_IMMORTAL)
        return 10000000;
    // A form's strength may pass the table's last row.
    const int strength = std::clamp(current_stat(ch, STAT_STR), 0, 25);
    // Strength 18 at level 10 gives 200 + 10 * 200 = 2200.
    return ch->level * 20 + 10 * strength_table[strength].carry;
}

void CHAR_DATA::change_alignment(int value)
{
    // The new alignment must be stored before the worn objects are checked, or the check would see
    // the old one. A character outside any room skips the check.
    set_alignment(value);
    if (in_room)
        check_worn_objects(1);
}
