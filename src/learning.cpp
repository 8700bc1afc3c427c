// Learning by use and the class, price and experience rules of learning.
#include "learning.h"

#include <algorithm>

#include "act.h"
#include "character.h"
#include "learning_rows.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"
#include "update.h"

// Indexed directly by intelligence, so it needs an entry for each value from 0 to 25;
// learn_by_use_chance clamps the stat before reading it.
const int learn_by_intelligence[26] = {3,  5,  7,  8,  9,  10, 11, 12, 13, 15, 17, 19, 22,
                                       25, 28, 31, 34, 37, 40, 44, 49, 55, 60, 70, 80, 85};

// ---------------------------------------------------------------------------
// Rows of both tables

SkillRow skill_row(int number)
{
    SkillRow row;
    if (number > 0 && number < MAX_SKILL && skill_table[number].name) {
        const SKILL_ENTRY& e = skill_table[number];
        row = {number, e.name, e.rus_name, e.declined, e.description, e.levels, e.ratings, e.flags, e.high_flags,
               nullptr};
    } else if (number < 0 && number > -SKILL_GROUP_COUNT && skill_group_table[-number].name) {
        const SKILL_GROUP_ENTRY& e = skill_group_table[-number];
        row = {number, e.name, e.rus_name, e.declined, e.description, e.levels, e.ratings, e.flags, e.high_flags,
               e.members};
    }
    return row;
}

bool is_superclass_row(const SkillRow& row)
{
    return (row.flags & SKILL_SUPERCLASS) != 0;
}

// Moves the markers down to where a row's high_flags keep them, so the two can be compared with a
// plain AND.
uint64_t superclass_markers(CHAR_DATA* ch)
{
    return ch ? (uint64_t(ch->act) >> 32) & SKILL_SUPERCLASS_MARKERS : 0;
}

bool is_race_skill(CHAR_DATA* ch, int sn)
{
    return ch && ch->race && ch->race->pc_race && ch->race->pc_race->skills.find(sn) >= 0;
}

// A group is known when all its members are, nested groups included, so one without members counts
// as known. The recursion relies on no group containing itself.
bool row_known(const SkillRow& row, const int* learned)
{
    if (!row.valid())
        return false;
    if (!row.is_group())
        return learned[row.number] > 0;
    for (int i = 0; i < 100 && row.members[i]; ++i)
        if (!row_known(skill_row(*row.members[i]), learned))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Class values, levels, ratings and prices

int class_column_value(CHAR_DATA* ch, const int columns[4])
{
    // Values below -1 are codes for everybody, not levels or prices, and must not enter the search
    // for the lowest.
    if (columns[0] < -1)
        return columns[0];
    int value = -1;
    auto take = [&value](int v) {
        // A negative best is replaced by any usable value, and a usable one only by a lower. With
        // columns {-1, 5, 3, -1}, main class 0 and further classes 1 and 2, the result goes -1, 5,
        // 3.
        if (v >= 0 && (value < 0 || v < value))
            value = v;
    };
    const int main_class = player_class(ch);
    if (main_class == CLASS_NONE) {
        // Mobiles and characters without a class: the best column.
        for (int c = 0; c < 4; ++c)
            take(columns[c]);
        return value;
    }
    value = columns[main_class];
    for (int c : ch->pcdata->more_classes)
        if (c >= 0 && c < 4)
            take(columns[c]);
    return value;
}

int skill_level_for(CHAR_DATA* ch, int sn)
{
    // An out-of-range number gets a level above LEVEL_IMMORTAL instead of reading past the table.
    if (sn < 0 || sn >= MAX_SKILL)
        return LEVEL_IMMORTAL + 1;
    const SKILL_ENTRY& row = skill_table[sn];
    // Superclass rows keep a single level in the first column, so the class columns are not
    // searched. This test comes before the race one and wins when both apply.
    if (row.flags & SKILL_SUPERCLASS)
        return row.levels[0];
    if (is_race_skill(ch, sn))
        return 1;
    return class_column_value(ch, row.levels);
}

bool skill_allowed_for(CHAR_DATA* ch, uint64_t flags, uint64_t high_flags)
{
    if (!ch)
        return false;
    // Mobiles skip this test; a player needs a marker in common with the row and must not be in a
    // game that forbids such skills.
    if ((flags & SKILL_SUPERCLASS) && !ch->is_npc() &&
        (!(superclass_markers(ch) & high_flags) || game_forbids_superclass_skills(ch)))
        return false;
    // The three alignment tests split the scale without gaps: 350 and up, -350 and down, and -349
    // to 349 between them.
    if ((flags & SKILL_NOT_GOOD) && ch->alignment > 349)
        return false;
    if ((flags & SKILL_NOT_EVIL) && ch->alignment < -349)
        return false;
    if ((flags & SKILL_NOT_NEUTRAL) && ch->alignment >= -349 && ch->alignment <= 349)
        return false;
    if ((flags & SKILL_NOT_IN_TRANSFUSION) && (ch->affected_by & AFF_TRANSFUSION))
        return false;
    // Only characters with ACT_LYCANTHROPE are held to their form; others pass this flag.
    if ((flags & SKILL_FORM_ONLY) && (ch->act & ACT_LYCANTHROPE) && !ch->is_morphed())
        return false;
    return true;
}

int skill_learn_rating(CHAR_DATA* ch, int sn)
{
    if (!ch || ch->is_npc() || !ch->pcdata || sn <= 0 || sn >= MAX_SKILL)
        return 0;
    if (ch->comm & COMM_AFK)
        return 0;
    const int learned = ch->pcdata->learned[sn];
    // An unlearned skill cannot be started by use, and a finished one has nothing left to gain.
    if (learned < 1 || learned > 99)
        return 0;
    const SKILL_ENTRY& row = skill_table[sn];
    if (!skill_allowed_for(ch, row.flags, row.high_flags) || ch->level < skill_level_for(ch, sn))
        return 0;
    // Superclass rows use the ratings differently: the first is the price, the second the learning
    // divisor.
    if (row.flags & SKILL_SUPERCLASS)
        return row.ratings[1];
    if (is_race_skill(ch, sn))
        return 2;
    // This can be negative when no class of the character has the skill, so callers treat anything
    // of 0 or less as not learnable.
    return class_column_value(ch, row.ratings);
}

int skill_price_for(CHAR_DATA* ch, int number)
{
    const SkillRow row = skill_row(number);
    if (!row.valid())
        return RATING_NOT_A_SKILL;
    // Members priced 3 and 4 make 7, but 3 and -1 make -1: one member that cannot be had makes the
    // whole group unavailable, with that member's code as the reason.
    if (row.is_group() && (row.flags & SKILL_PRICE_SUMMED)) {
        int sum = 0;
        for (int i = 0; i < 100 && row.members[i]; ++i) {
            const int price = skill_price_for(ch, *row.members[i]);
            if (price < 0)
                return price;
            sum += price;
        }
        return sum;
    }
    if (is_superclass_row(row))
        return row.ratings[0];
    return class_column_value(ch, row.ratings);
}

// ---------------------------------------------------------------------------
// Learning by use

int learn_by_use_chance(CHAR_DATA* ch, int sn, int multiplier)
{
    const int rating = skill_learn_rating(ch, sn);
    if (rating <= 0 || multiplier <= 0)
        return 0;
    const int intelligence = std::clamp(current_stat(ch, STAT_INT), 0, 25);
    // Intelligence 18 gives 40, so rating 4 with multiplier 2 yields 400 / 8 = 50 per mille. The
    // division drops fractions, and a large enough divisor brings the chance to 0.
    return learn_by_intelligence[intelligence] * 10 / (rating * multiplier);
}

void skill_improve(CHAR_DATA* ch, int sn, bool success)
{
    if (!ch || ch->is_npc() || !ch->pcdata || sn <= 0 || sn >= MAX_SKILL)
        return;
    int& learned = ch->pcdata->learned[sn];
    // A skill at 0 must be bought or taught before it can improve.
    if (learned == 0 || learned >= 100)
        return;
    const char* declined = skill_table[sn].declined;
    if (success) {
        act(ch, declined, nullptr, TO_CHAR, POS_DEAD, "Ты улучшаешь своё умение {W$lr{w.");
        learned += 1;
    } else {
        act(ch, declined, nullptr, TO_CHAR, POS_DEAD,
            "Осознав свои ошибки, ты становишься более искусн$gым|ым|ой|ыми| в {W$lp{w.");
        // Mistakes teach 1 to 3 points where a success teaches 1. From 98 this may reach 101,
        // which the cap below brings back to 100.
        learned += number_range(1, 3);
    }
    if (learned >= 100) {
        learned = 100;
        act(ch, declined, nullptr, TO_CHAR, POS_DEAD, "Ты теперь в совершенстве знаешь {W$lv{w!");
    }
}

void learn_by_use(CHAR_DATA* ch, int sn, bool success, int multiplier)
{
    if (!ch || sn <= 0 || sn >= MAX_SKILL)
        return;
    // Using such a skill up comes before the learning tests, so it also happens in arenas and in
    // rooms where nothing can be learned. If it falls to 0, the rating below is 0 and this use
    // teaches nothing.
    if (success && (skill_table[sn].high_flags & SKILL_SPENT_BY_USE) && !ch->is_npc() && ch->pcdata) {
        int& learned = ch->pcdata->learned[sn];
        learned = std::max(0, learned - number_range(1, 2));
    }
    const int rating = skill_learn_rating(ch, sn);
    if (rating <= 0)
        return;
    ROOM_INDEX_DATA* room = ch->in_room;
    if (!room || (room->room_flags & (ROOM_PRISON | ROOM_NON_EXISTENCE)) || ch->in_arena())
        return;
    if (room->area && (room->area->flags & AREA_NO_IMPROVESKILL))
        return;
    if (number_range(1, 1000) > learn_by_use_chance(ch, sn, multiplier))
        return;
    const int learned = ch->pcdata->learned[sn];
    // The second gate narrows as the skill grows: a success at 65 or below has threshold 70, at 90
    // it has 20, and from 98 on it stays at 5. A failure draws its threshold without regard to the
    // skill.
    const int threshold = success ? std::clamp((100 - learned) * 2, 5, 70) : number_range(30, 70);
    if (random_percent() >= threshold)
        return;
    skill_improve(ch, sn, success);
    // Harder skills bring more experience, up to a limit: rating 4 gives 8, rating 10 or more
    // gives 20.
    add_experience(ch, std::min(rating, 10) * 2, "");
}

// ---------------------------------------------------------------------------
// Experience per level

int64_t exp_to_next_level(CHAR_DATA* ch)
{
    if (!ch || ch->is_npc() || !ch->pcdata || ch->level > 100)
        return 0;
    return int64_t(level_exp_cost(ch, -1)) * (ch->level + 1) - ch->exp;
}

// Measures the missing experience at the old cost per level, then sets exp from the new cost. At
// level 9 with 9500 exp, a cost going from 1000 to 1200 keeps 500 missing: 12000 - 500 = 11500.
void add_creation_points(CHAR_DATA* ch, int delta)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return;
    if (ch->level > 100) {
        ch->pcdata->creation_points += delta;
        return;
    }
    const int64_t remainder = exp_to_next_level(ch);
    ch->pcdata->creation_points += delta;
    // A character with no experience at all stays at 0 instead of being given some by the
    // adjustment.
    if (ch->exp != 0)
        ch->exp = int64_t(level_exp_cost(ch, -1)) * (ch->level + 1) - remainder;
}

// ---------------------------------------------------------------------------
// Buying

namespace {

// Walks nested groups down to single skills. Only values below 1 are raised to 1, so a skill
// already practised keeps its progress.
void learn_members(CHAR_DATA* ch, const SkillRow& row)
{
    if (!row.valid())
        return;
    if (!row.is_group()) {
        int& learned = ch->pcdata->learned[row.number];
        if (learned < 1)
            learned = 1;
        return;
    }
    for (int i = 0; i < 100 && row.members[i]; ++i)
        learn_members(ch, skill_row(*row.members[i]));
}

} // namespace

void learn_skill_or_group(CHAR_DATA* ch, int number)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return;
    const SkillRow row = skill_row(number);
    if (!row.valid())
        return;
    learn_members(ch, row);
    const int price = skill_price_for(ch, number);
    // Free rows and the negative refusal codes cost nothing, though the skills have been marked by
    // now; callers decide beforehand whether the purchase is allowed.
    if (price <= 0)
        return;
    // While saved_skills is set, the price goes into creation points and no trainings are spent.
    if (ch->pcdata->saved_skills) {
        add_creation_points(ch, price);
        return;
    }
    ch->train -= price;
    const int main_class = player_class(ch);
    // Bought across classes: every level costs more from now on.
    if (!is_superclass_row(row) && main_class != CLASS_NONE && row.ratings[main_class] == RATING_NOT_FOR_CLASS)
        add_creation_points(ch, price);
}

bool skill_roll(CHAR_DATA* ch, int sn, int multiplier)
{
    const int skill = get_skill(ch, sn);
    if (skill <= 0)
        return false;
    const bool success = skill >= random_percent();
    // Learning follows the comparison, so an improvement counts from the next roll and cannot
    // change this one.
    learn_by_use(ch, sn, success, multiplier);
    return success;
}
