/*
 * Switches a character from one superclass to another and works out what hangs on it: how far hit
 * points and mana may be trained, and whether another guild's skills are open. The superclass is
 * held as mark bits in the high half of act, and the limits read it from there. set_char_class
 * writes the new marks first and only then strips affects, maxima, servants and form, so the cut
 * uses the new superclass's limits. Skill rows carry the same marks in high_flags, so prices can
 * be summed by guild.
 */
#include "superclass.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "affects.h"
#include "druid.h"
#include "forms.h"
#include "group.h"
#include "learning_rows.h"
#include "mem.h"
#include "riding.h"
#include "skills.h"
#include "tables.h"
#include "wear.h"

namespace {
// The guild affects that only a superclass keeps up.
constexpr int64_t SUPERCLASS_AFFECTS = 0xf4;
// The superclass marks live in the second flag word, the high half of act.
constexpr int64_t SUPERCLASS_ACT_MASK = int64_t(SKILL_SUPERCLASS_MARKERS) << 32;
// A pet's mark of its master's guild, in its second flag word.
constexpr int64_t PET_GUILD_MARK = int64_t(0x10000) << 32;
// Alignment edges of the guilds: paladins are never evil, necromancers are.
constexpr int PALADIN_LOWEST_ALIGNMENT = -349;
// -350 lies between the two edges, so set_char_class moves it either way: up to -349 for a
// paladin, down to -351 for a necromancer.
constexpr int NECROMANCER_HIGHEST_ALIGNMENT = -351;

uint64_t superclass_bits_of(const CHAR_DATA* ch)
{
    return (uint64_t(ch->act) >> 32) & SKILL_SUPERCLASS_MARKERS;
}

bool has_superclass(CHAR_DATA* ch)
{
    return superclass_bits_of(ch) != 0;
}

// Guild skills stay with a character whose race has them by nature; the
// knights' and paladins' charge is also a centaur's own.
bool keeps_guild_affect(CHAR_DATA* ch, const AFFECT& af)
{
    if (af.origin == AFFECT_FROM_RUNE || af.origin == AFFECT_FROM_SCRIPT)
        return true;
    return af.type == gsn_charge || (ch->is_pc() && is_race_skill(ch, af.type));
}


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

// Removing a skill's records shifts the list, so the index advances only past a record that stays;
// the loop relies on remove_affect_type taking out at least the record at i. The result tells of
// removed records only, not of the bits cleared or the form left at the end.
bool CHAR_DATA::drop_class_affects()
{
    bool dropped = false;
    for (unsigned i = 0; i < affected.size();) {
        const AFFECT& af = affected[i];
        const bool guild = af.type > 0 && af.type < MAX_SKILL && (skill_table[af.type].flags & SKILL_SUPERCLASS);
        if (guild && !keeps_guild_affect(this, af)) {
            // Kept records of the same skill sit elsewhere in the list only
            // when their origin keeps them, so the whole skill goes.
            bool all_go = true;
            for (const AFFECT& other : affected)
                if (other.type == af.type && keeps_guild_affect(this, other))
                    all_go = false;
            if (all_go) {
                remove_affect_type(af.type);
                dropped = true;
                continue;
            }
        }
        ++i;
    }
    for (int location : {WEAR_WIELD, WEAR_SECONDARY, WEAR_SHIELD, WEAR_TAIL}) {
        if (OBJ_DATA* obj = worn_object(this, location)) {
            obj->check_class_enchantments();
            obj->recalc_and_wearer();
        }
    }
    affected_by &= ~SUPERCLASS_AFFECTS;
    if (form)
        leave_form(this);
    return dropped;
}

// Pays back what is cut at two rates, split at 40 points per level. At level 50 the line is 2,000
// and the superclass limit 1,700: hit points of 2,600 lose 300 below the line, worth 30 train, and
// 600 above it, worth 600 * 500 / 30 = 10,000 quest points. Losses of both maxima are summed
// before the divisions, which round down.
void CHAR_DATA::trim_to_class_limits()
{
    if (is_npc() || !pcdata)
        return;
    const int line = level * 40;
    int under_line = 0;
    int over_line = 0;
    auto cut = [&](int& trained, int limit) {
        if (trained <= limit)
            return;
        const int old_value = trained;
        trained = limit;
        if (limit < line)
            under_line += std::min(line, old_value) - limit;
        if (old_value > line)
            over_line += old_value - std::max(limit, line);
    };
    cut(perm_hit, hit_limit());
    cut(perm_mana, mana_limit());
    // A cut adds a positive amount to one of the sums, so two zeros mean neither maximum changed.
    if (!under_line && !over_line)
        return;
    pcdata->quest_points += over_line * 500 / 30;
    train += under_line / 10;
    recalc();
}

void set_char_class(CHAR_DATA* ch, int64_t act_bits, int64_t class_bits)
{
    if (!ch)
        return;
    if (ch->pcdata && ch->pcdata->pk_status == 0)
        ch->pcdata->facet = -1;
    ch->act &= ~SUPERCLASS_ACT_MASK;
    ch->affected_by &= ~SUPERCLASS_AFFECTS;
    // The 32-bit casts keep act_bits, sign extension included, out of the half that holds the
    // marks. Low bits already in act stay set.
    ch->act |= int64_t(uint32_t(act_bits)) | (int64_t(uint32_t(class_bits) & SKILL_SUPERCLASS_MARKERS) << 32);

    ch->drop_class_affects();
    ch->trim_to_class_limits();
    unlink_rider(ch, true);
    release_forests(ch);
    dismiss_undead_servants(ch);
    leave_form(ch);

    if (ch->act & ACT_PALADIN) {
        if (ch->alignment < PALADIN_LOWEST_ALIGNMENT)
            ch->change_alignment(PALADIN_LOWEST_ALIGNMENT);
    } else if ((ch->act & ACT_NECROMANCER) && ch->alignment > NECROMANCER_HIGHEST_ALIGNMENT) {
        ch->change_alignment(NECROMANCER_HIGHEST_ALIGNMENT);
    }

    for (CHAR_DATA* other = char_list; other; other = other->next)
        if (other->valid && other->is_npc() && (other == ch->pet || (other->master == ch && (other->act & ACT_PET))))
            other->act &= ~PET_GUILD_MARK;
    ch->check_two_handed();
    ch->unequip_restricted();
}

// The tests run in rising order, so a branch can take lower levels as handled. has_superclass
// matters only from 40 to 101: at 40 the limit is 1,300 with it and 2,600 without.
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
    // Levels written out singly break the slopes: 78 would be 5,640 by the line above but is
    // 5,940, and 89 would be 6,820 by the slope before it but is 7,120.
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

// A skill marked for several of the wanted guilds is counted once, at ratings[0] whatever the
// player's class.
int learned_guild_cost(CHAR_DATA* ch, uint64_t superclass_bits)
{
    if (!ch || !ch->pcdata)
        return 0;
    const uint64_t wanted = superclass_bits & SKILL_SUPERCLASS_MARKERS;
    int cost = 0;
    for (int sn = 1; sn < MAX_SKILL; ++sn) {
        const SKILL_ENTRY& row = skill_table[sn];
        if (row.name && (row.flags & SKILL_SUPERCLASS) && (row.high_flags & wanted) && ch->pcdata->learned[sn] > 0)
            cost += row.ratings[0];
    }
    return cost;
}

// Marks may come in superclass_bits or in the high half of act_bits. A superclass already borne
// gives false, and so does an empty set, since it costs 0 and 50 is needed.
bool may_learn_other_class_skill(CHAR_DATA* ch, int64_t act_bits, uint64_t superclass_bits)
{
    if (!ch || ch->is_npc() || !ch->pcdata || ch->level < 40)
        return false;
    const uint64_t wanted = (superclass_bits | (uint64_t(act_bits) >> 32)) & SKILL_SUPERCLASS_MARKERS;
    if ((uint64_t(ch->act) >> 32) & wanted)
        return false;
    if (!skill_table[1].name)
        return false;
    return learned_guild_cost(ch, wanted) >= 50;
}

