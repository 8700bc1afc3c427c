#include "superclass.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "affects.h"
#include "forms.h"
#include "learning_rows.h"
#include "mem.h"
#include "skills.h"
#include "tables.h"

namespace {
// The guild affects that only a superclass keeps up.
constexpr int64_t SUPERCLASS_AFFECTS = 0xf4;
// The superclass marks live in the second flag word, the high half of act.
constexpr int64_t SUPERCLASS_ACT_MASK = int64_t(SKILL_SUPERCLASS_MARKERS) << 32;
} // namespace

const SUPERCLASS_TYPE* get_char_class(const CHAR_DATA* ch)
{
    if (!ch)
        return nullptr;
    for (const SUPERCLASS_TYPE& row : superclass_table)
        if (ch->act & row.marker)
            return &row;
    return nullptr;
}

void set_char_class(CHAR_DATA* ch, int64_t act_bits, int64_t class_bits)
{
    if (!ch)
        return;
    ch->act &= ~SUPERCLASS_ACT_MASK;
    ch->affected_by &= ~SUPERCLASS_AFFECTS;
    ch->act |= int64_t(uint32_t(act_bits)) | (int64_t(uint32_t(class_bits)) << 32);
}

int trainable_limit(int level, bool has_superclass)
{
    if (level <= 0)
        return 20;
    if (level <= 5)
        return 700 + 25 * (level - 1);
    if (level <= 10)
        return 800 + 20 * (level - 5);
    if (level <= 15)
        return 900 + 40 * (level - 10);
    if (level <= 38)
        return 1100 + 60 * (level - 15);
    if (level == 39)
        return 2560;
    if (level > 101)
        return 30000;
    if (has_superclass) {
        if (level <= 90)
            return 1300 + 40 * (level - 40);
        if (level <= 93)
            return 3300 + 30 * (level - 90);
        if (level == 94)
            return 3410;
        if (level <= 99)
            return 3410 + 30 * (level - 94);
        return level == 100 ? 3580 : 3600;
    }
    if (level <= 77)
        return 2600 + 80 * (level - 40);
    if (level == 78)
        return 5940;
    if (level <= 88)
        return 5940 + 80 * (level - 78);
    if (level == 89)
        return 7120;
    if (level == 90)
        return 7600;
    if (level <= 99)
        return 7600 + 200 * (level - 90);
    return level == 100 ? 9500 : 9600;
}

namespace {

bool has_superclass(CHAR_DATA* ch)
{
    return (uint64_t(ch->act) >> 32) & SKILL_SUPERCLASS_MARKERS;
}

} // namespace

int CHAR_DATA::hit_limit()
{
    if (is_npc())
        return 1000000;
    return trainable_limit(level, has_superclass(this));
}

int CHAR_DATA::mana_limit()
{
    if (is_npc())
        return 1000500;
    return trainable_limit(level, has_superclass(this)) + 500;
}

bool may_learn_other_class_skill(CHAR_DATA* ch, int64_t act_bits, uint64_t superclass_bits)
{
    if (!ch || ch->is_npc() || !ch->pcdata || ch->level < 40)
        return false;
    const uint64_t wanted = (superclass_bits | (uint64_t(act_bits) >> 32)) & SKILL_SUPERCLASS_MARKERS;
    if ((uint64_t(ch->act) >> 32) & wanted)
        return false;
    if (!skill_table[1].name)
        return false;
    int cost = 0;
    for (int sn = 1; sn < MAX_SKILL; ++sn) {
        const SKILL_ENTRY& row = skill_table[sn];
        if (row.name && (row.flags & SKILL_SUPERCLASS) && (row.high_flags & wanted) && ch->pcdata->learned[sn] > 0)
            cost += row.ratings[0];
    }
    return cost >= 50;
}

namespace {

// Where weapons with class-bound enchantments are worn.
constexpr int CLASS_BOUND_WEAR_LOCATIONS[] = {16, 19, 11, 20};
// Affects placed by runes and scripts stay whatever their skill.
constexpr int KEPT_AFFECT_ORIGINS = 0x20000 | 0x40000;

} // namespace

bool CHAR_DATA::drop_class_affects()
{
    std::vector<int> going;
    for (const AFFECT& af : affected) {
        if (af.type <= 0 || af.type >= MAX_SKILL || (af.origin & KEPT_AFFECT_ORIGINS))
            continue;
        if (!(skill_table[af.type].flags & SKILL_SUPERCLASS) || is_race_skill(this, af.type))
            continue;
        if (std::find(going.begin(), going.end(), af.type) == going.end())
            going.push_back(af.type);
    }
    bool removed = false;
    for (int skill : going)
        removed = remove_affect_type(skill) || removed;
    std::vector<OBJ_DATA*> worn;
    for (OBJ_DATA* obj = carrying; obj; obj = obj->next_content)
        if (std::find(std::begin(CLASS_BOUND_WEAR_LOCATIONS), std::end(CLASS_BOUND_WEAR_LOCATIONS), obj->wear_loc) !=
            std::end(CLASS_BOUND_WEAR_LOCATIONS))
            worn.push_back(obj);
    for (OBJ_DATA* obj : worn)
        if (obj->valid && obj->carried_by == this)
            obj->check_class_enchantments();
    affected_by &= ~SUPERCLASS_AFFECTS;
    if (is_morphed())
        leave_form(this);
    return removed;
}
