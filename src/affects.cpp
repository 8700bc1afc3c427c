// Affect records and lists, joining groups, adding and removing affects,
// dispels, resets and the spells that worn objects grant.
#include "affects.h"

#include <algorithm>
#include <climits>

#include "act.h"
#include "character.h"
#include "effects.h"
#include "group.h"
#include "iterator_stack.h"
#include "lookup.h"
#include "memory/clsmanager.h"
#include "magic.h"
#include "mem.h"
#include "necros.h"
#include "runes.h"
#include "service_standins.h"
#include "skills.h"
#include "spells.h"
#include "update.h"

namespace {


// A permanent duration compared with timed ones.
constexpr int64_t PERMANENT_LENGTH = 999999999;

// Saturates instead of wrapping, so 64-bit products and sums from joining pin to the 32-bit limits
// instead of changing sign.
int32_t clamp_to_int(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Index after the run of records of the type starting at first.
unsigned group_end(const AFFECT_LIST& list, unsigned first)
{
    // The index must already be valid, since the record at first is read without a check. Only
    // adjacent records count: types 5, 5, 7, 5 with first 0 give 2, and the last 5 stays outside
    // the run.
    unsigned end = first + 1;
    while (end < list.size() && list[end].type == list[first].type)
        ++end;
    return end;
}

// Records at or above APPLY_SPELL carry a spell number or bits, which must not be scaled, summed
// or compared as amounts.
bool is_numeric(const AFFECT& af) { return af.apply < APPLY_SPELL; }

// Changes the merged group's numeric modifiers where the old group has a
// numeric record at the same position.
template <class Merge>
void merge_modifiers(AFFECT_LIST& merged, const AFFECT_LIST& old, unsigned old_first, unsigned old_end, Merge merge)
{
    // Pairing is by position, not by apply, so both groups need their records in the same order. A
    // new record past the end of the old run keeps its own modifier.
    for (unsigned i = 0; i < merged.size() && old_first + i < old_end; ++i) {
        const AFFECT& o = old[old_first + i];
        if (is_numeric(merged[i]) && is_numeric(o))
            merged[i].modifier = clamp_to_int(merge(int64_t(o.modifier), int64_t(merged[i].modifier)));
    }
}

// Whether the merged group brings nothing over the old one. A numeric
// record the old group has no counterpart for is something new.
bool not_better(const AFFECT_LIST& merged, const AFFECT_LIST& old, unsigned old_first, unsigned old_end)
{
    // Negative durations mean permanent, so they are mapped to a huge length; compared raw, -1
    // would rank below every timed affect.
    auto length = [](int duration) { return duration < 0 ? PERMANENT_LENGTH : int64_t(duration); };
    const int64_t merged_length = length(merged[0].duration);
    const int64_t old_length = length(old[old_first].duration);
    // A small gain is ignored once the old affect still has plenty left. From 200 to 250 is not
    // longer (gain 50, old above 120), while from 100 to 130 is.
    const bool longer = merged_length > old_length && !(merged_length - old_length < 60 && old_length > 120);
    if (longer)
        return false;
    for (unsigned i = 0; i < merged.size(); ++i) {
        if (!is_numeric(merged[i]))
            continue;
        // Any difference counts as new, even a lower modifier, because the test is inequality and
        // not size.
        if (old_first + i >= old_end || merged[i].modifier != old[old_first + i].modifier)
            return false;
    }
    return true;
}

bool is_disease(int skill)
{
    // Zero marks a record without a skill, so it is ruled out before the comparisons.
    return skill > 0 &&
           (skill == gsn_poison || skill == gsn_plague || skill == gsn_upas || skill == gsn_necro_contagion);
}

// Replaces a skill's wear-off texts in its row for one removal.
class WearOffTextsSwap {
public:
    // Only the pointers are swapped, so the given texts must outlive this object. A null text
    // leaves that message as it was, and a skill outside the table makes the whole object do
    // nothing.
    WearOffTextsSwap(int skill, const char* victim_text, const char* room_text)
        : row_(skill > 0 && skill < MAX_SKILL ? &skill_table[skill] : nullptr)
    {
        if (!row_)
            return;
        victim_ = row_->wear_off;
        room_ = row_->wear_off_room;
        if (victim_text)
            row_->wear_off = victim_text;
        if (room_text)
            row_->wear_off_room = room_text;
    }
    // Puts both pointers back on every way out of the scope, so the shared skill table doesn't
    // keep one caller's texts.
    ~WearOffTextsSwap()
    {
        if (!row_)
            return;
        row_->wear_off = victim_;
        row_->wear_off_room = room_;
    }
    // A copy would restore the row a second time, possibly over a later swap.
    WearOffTextsSwap(const WearOffTextsSwap&) = delete;
    WearOffTextsSwap& operator=(const WearOffTextsSwap&) = delete;

private:
    // Null when the skill has no row; both constructor and destructor test it.
    SKILL_ENTRY* row_;
    const char* victim_ = nullptr;
    const char* room_ = nullptr;
};

bool list_holds(const Vector<int>& list, int skill)
{
    for (int sn : list)
        if (sn == skill)
            return true;
    return false;
}

// Whether the race, or an undead servant's kind, grants the spell for good.
bool nature_grants(CHAR_DATA* ch, int skill)
{
    // The race is asked first; the undead kind matters only when the race does not list the spell.
    if (RACE_DATA* race = char_race(ch); race && list_holds(race->spells.skills, skill))
        return true;
    if (!ch->undead)
        return false;
    const UNDEAD_KIND* kind = undead_kind_row(ch);
    return kind && list_holds(kind->skills.skills, skill);
}

// Looks only at the object's own records with type 0, so a spell entry that belongs to an affect
// on the object does not count, nor do rune affects.
bool object_grants(OBJ_DATA* obj, int skill)
{
    for (const AFFECT& af : obj->affected)
        if (af.type == 0 && af.apply == APPLY_SPELL && af.modifier == skill)
            return true;
    return false;
}

// Each spell a list grants while worn (apply 1000) is cast on the wearer.
void cast_granted(OBJ_DATA* obj, const AFFECT_LIST& list, CHAR_DATA* wearer, int origin)
{
    for (unsigned i = 0; i < list.size(); ++i) {
        // Checked again before each cast, because the previous one may have destroyed the object
        // or killed the wearer.
        if (!obj->valid || is_dead_or_invalid(wearer))
            return;
        if (list[i].apply != APPLY_SPELL)
            continue;
        CastContext(list[i].modifier, obj->level, wearer, wearer, origin).invoke(3);
    }
}

// Each spell a list granted while worn leaves the wearer; a disease stays as
// the wearer's own.
void drop_granted(OBJ_DATA* obj, const AFFECT_LIST& list, CHAR_DATA* wearer, int origin)
{
    for (unsigned i = 0; i < list.size(); ++i) {
        if (!obj->valid || is_dead_or_invalid(wearer))
            return;
        if (list[i].apply != APPLY_SPELL)
            continue;
        const int skill = list[i].modifier;
        // Only the first record of the skill is examined. The spell is left alone unless that
        // record has the given origin and is permanent, so a timed affect from a potion or caster
        // survives taking the object off.
        const int at = wearer->affected.find(skill);
        if (at < 0 || !(wearer->affected[at].origin & origin) || wearer->affected[at].duration >= 0)
            continue;
        if (is_disease(skill)) {
            // Changing the origin cuts the tie to the object: a later drop with the same origin no
            // longer matches these records.
            for (AFFECT& af : wearer->affected)
                if (af.type == skill && (af.origin & origin))
                    af.origin = AFFECT_FROM_NATURE;
        } else {
            // Goes through the spell's own removal instead of erasing records, so whatever that
            // spell does on ending still happens.
            remove_spell_effect(skill, wearer, wearer, nullptr);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Records

AFFECT::AFFECT() { FF_ALLOCATOR::instance().inc_object_count(MC_AFFECT); }
// A copy is a separate object for the allocator's count, so it is counted here to balance the
// decrement in the destructor.
AFFECT::AFFECT(const AFFECT& other)
    : type(other.type), origin(other.origin), duration(other.duration), level(other.level), apply(other.apply),
      modifier(other.modifier), bitvector(other.bitvector)
{
    FF_ALLOCATOR::instance().inc_object_count(MC_AFFECT);
}
AFFECT::~AFFECT() { FF_ALLOCATOR::instance().dec_object_count(MC_AFFECT); }
// All seven fields must match, so two records of one spell with different time left are not equal.
bool AFFECT::operator==(const AFFECT& o) const
{
    return type == o.type && origin == o.origin && duration == o.duration && level == o.level && apply == o.apply &&
           modifier == o.modifier && bitvector == o.bitvector;
}

// ---------------------------------------------------------------------------
// Lists

int AFFECT_LIST::find(int skill) const
{
    // Returns the first match, which for a joined affect is the start of its group; join and
    // try_dispel pass it to group_end. A missing skill gives -1, to be tested before any cast to
    // unsigned.
    for (unsigned i = 0; i < size(); ++i)
        if ((*this)[i].type == skill)
            return int(i);
    return -1;
}

bool AFFECT_LIST::starts_group(unsigned index) const
{
    const AFFECT& af = (*this)[index];
    // Plain records (type 0) and runes each stand alone even when adjacent to their own kind. The
    // index test comes first so that index - 1 is not read for the first record.
    return index == 0 || af.type == 0 || af.type != (*this)[index - 1].type || af.type == gsn_runes;
}

// Compacts in place and keeps the order, which matters because groups are recognised by adjacency.
// Dropping B from A B C copies C into slot 1 and cuts the size to 2.
template <typename Drop>
bool AFFECT_LIST::remove_if(Drop drop)
{
    const unsigned before = size();
    unsigned kept = 0;
    for (unsigned i = 0; i < before; ++i) {
        if (drop((*this)[i]))
            continue;
        // Skips the self-copy while nothing has been dropped yet.
        if (kept != i)
            (*this)[kept] = (*this)[i];
        ++kept;
    }
    if (kept == before)
        return false;
    // The list only shrinks here, so the blank record is just the fill value that resize asks for.
    resize(kept, AFFECT());
    return true;
}

bool AFFECT_LIST::remove_type(int skill)
{
    return remove_if([skill](const AFFECT& af) { return af.type == skill; });
}

bool AFFECT_LIST::remove_origin(int origins)
{
    // The argument is a mask: a record goes if it shares at least one origin bit with it.
    return remove_if([origins](const AFFECT& af) { return (af.origin & origins) != 0; });
}

bool AFFECT_LIST::remove_types(std::initializer_list<int> skills)
{
    bool removed = false;
    for (int skill : skills)
        removed |= remove_type(skill);
    return removed;
}

bool AFFECT_LIST::remove_same(const AFFECT& af)
{
    // Removes one record at most, so of two identical ones the second stays.
    for (unsigned i = 0; i < size(); ++i) {
        if ((*this)[i] == af) {
            erase(i, 1);
            return true;
        }
    }
    return false;
}

AFFECT_LIST AFFECT_LIST::select_type(int skill) const
{
    AFFECT_LIST selected;
    for (const AFFECT& af : *this)
        if (af.type == skill)
            selected.push(af);
    return selected;
}

// Records are kept from the unfading marker to the end of its run. For a group to survive whole,
// the marker must be its first record, since those before it are passed over.
void AFFECT_LIST::keep_unfading()
{
    AFFECT_LIST kept;
    for (unsigned i = 0; i < size();) {
        if ((*this)[i].apply != APPLY_UNFADE) {
            ++i;
            continue;
        }
        const unsigned end = group_end(*this, i);
        for (; i < end; ++i)
            kept.push((*this)[i]);
    }
    *this = std::move(kept);
}

// ---------------------------------------------------------------------------
// Joining

bool AFFECT_LIST::add_group(int mode, int skill, int origin, int duration, int level,
                            std::span<const ApplyValue> applies)
{
    AFFECT_LIST group;
    group.reserve(unsigned(applies.size()));
    for (const ApplyValue& value : applies) {
        AFFECT af;
        af.type = skill;
        af.origin = origin;
        af.duration = duration;
        af.level = level;
        af.apply = value.apply;
        // The apply number decides which field gets the value: amounts are clamped into modifier,
        // while flag sets go to bitvector at full 64-bit width. The other field keeps its default.
        if (value.apply < APPLY_AFFECT_BITS)
            af.modifier = clamp_to_int(value.value);
        else
            af.bitvector = uint64_t(value.value);
        group.push(af);
    }
    return join(mode, group);
}

// Adds a group, or merges it with the first existing run of the same type. A false result means
// the list is unchanged. The mode decides how time and modifiers combine; the checks on origin
// apply in all modes.
bool AFFECT_LIST::join(int mode, const AFFECT_LIST& group)
{
    if (group.is_empty())
        return false;
    AFFECT_LIST merged = group;
    if (merged[0].origin & AFFECT_LASTING)
        for (AFFECT& af : merged)
            af.duration = -1;
    // Copied by value, because merged is rewritten below while the original duration, level and
    // origin are still needed.
    const AFFECT g = merged[0];
    const int at = find(g.type);
    // Type 0 records are never merged, so several plain bonuses can sit side by side.
    if (g.type == 0 || at < 0) {
        append(merged);
        return true;
    }

    const unsigned old_first = unsigned(at);
    const unsigned old_end = group_end(*this, old_first);
    const AFFECT o = (*this)[old_first];
    const bool new_perm = g.duration < 0;
    const bool old_perm = o.duration < 0;
    // Levels act as weights and are raised to at least 1, so the divisions by top cannot divide by
    // zero.
    const int64_t h = std::max(g.level, 1);
    const int64_t l = std::max(o.level, 1);
    const int64_t top = std::max(h, l);

    if (mode == JOIN_REFUSE_WEAKER && g.level < o.level)
        return false;
    // A quest affect already in place cannot be replaced by the same skill from elsewhere,
    // whatever the mode or level.
    if (o.origin & AFFECT_FROM_QUEST)
        return false;
    // Equipment may renew an equipment affect but not take over one that came from another source;
    // otherwise removing the item would end it.
    if ((g.origin & AFFECT_FROM_EQUIPMENT) && !(o.origin & AFFECT_FROM_EQUIPMENT))
        return false;

    // An old group with a level-keeping origin passes that origin on to the result; in other cases
    // the newcomer's origin wins.
    const int origin = (o.origin & AFFECT_LEVEL_KEEPING) ? o.origin : g.origin;
    int64_t duration = g.duration;
    // Mode 2 and 4 with a permanent side: an equipment group yields to the
    // new group's own timing.
    const int64_t permanent_result = (o.origin & AFFECT_FROM_EQUIPMENT) ? g.duration : -1;

    switch (mode) {
    case JOIN_AVERAGE:
        // Each side is weighted by level and divided by the higher level, not by the sum. New
        // level 20 for 100 and old level 10 for 60 give (2000 + 600) / 20 = 130; equal levels
        // simply add.
        duration = new_perm || old_perm ? -1 : (h * g.duration + l * o.duration) / top;
        merge_modifiers(merged, *this, old_first, old_end,
                        [&](int64_t old_mod, int64_t new_mod) { return (l * old_mod + h * new_mod) / top; });
        break;
    case JOIN_STRONGER:
        // The larger weighted time wins. New level 20 for 100 against old level 40 for 30 gives
        // max(2000, 1200) / 40 = 50, so a low-level cast is scaled down.
        duration = new_perm || old_perm ? permanent_result : std::max(h * g.duration, l * o.duration) / top;
        merge_modifiers(merged, *this, old_first, old_end, [&](int64_t old_mod, int64_t new_mod) {
            // For penalties the stronger value is the more negative one, hence min when the new
            // modifier is below zero.
            return new_mod < 0 ? std::min(l * old_mod, h * new_mod) / top : std::max(l * old_mod, h * new_mod) / top;
        });
        break;
    case JOIN_REFUSE_WEAKER:
        // A timed cast must not cut a permanent affect short. Otherwise the new time and modifiers
        // replace the old ones unmerged.
        if (old_perm && !new_perm)
            return false;
        break;
    case JOIN_SUM:
        duration = new_perm || old_perm ? permanent_result : int64_t(o.duration) + g.duration;
        merge_modifiers(merged, *this, old_first, old_end,
                        [](int64_t old_mod, int64_t new_mod) { return old_mod + new_mod; });
        break;
    default:
        break;
    }
    for (AFFECT& af : merged) {
        // Every record of the group gets the same origin, level and time, as callers read these
        // from the first record alone.
        af.origin = origin;
        af.level = int32_t(top);
        af.duration = clamp_to_int(duration);
    }

    // Applies only when the new level is not above the old one; a higher level always goes
    // through, even with equal or shorter results.
    if (l >= h && not_better(merged, *this, old_first, old_end))
        return false;
    // Must follow the merging and comparison, which still read the old records. It removes all
    // records of the type, not just the first run, and the merged group moves to the end of the
    // list.
    remove_type(g.type);
    append(merged);
    return true;
}

// ---------------------------------------------------------------------------
// Adding and removing

int32_t affect_pulses(int64_t amount, int per_unit)
{
    // Negative amounts are markers, not times, and pass through unscaled: -1 stays -1 instead of
    // becoming -1 times the unit. Others are multiplied in 64 bits and then clamped.
    return amount < 0 ? int32_t(amount) : clamp_to_int(amount * per_unit);
}

bool char_add_affect(CHAR_DATA* ch, int mode, int skill, int origin, int ticks, int level,
                     std::initializer_list<ApplyValue> applies)
{
    if (!ch)
        return false;
    bool added = ch->affected.add_group(mode, skill, origin, affect_pulses(ticks, PULSES_PER_TICK), level, applies);
    // Runs even when the group was refused; the return value alone tells whether the list changed.
    ch->recalc();
    return added;
}

bool char_add_affect_secs(CHAR_DATA* ch, int mode, int skill, int origin, int seconds, int level,
                          std::initializer_list<ApplyValue> applies)
{
    if (!ch)
        return false;
    bool added = ch->affected.add_group(mode, skill, origin, affect_pulses(seconds, PULSES_PER_SECOND), level, applies);
    ch->recalc();
    return added;
}

bool obj_add_affect(OBJ_DATA* obj, int mode, int skill, int origin, int ticks, int level,
                    std::initializer_list<ApplyValue> applies)
{
    if (!obj)
        return false;
    bool added = obj->affected.add_group(mode, skill, origin, affect_pulses(ticks, PULSES_PER_TICK), level, applies);
    // Recalculates the wearer along with the object, since the object's affects count towards
    // whoever wears it.
    obj->recalc_and_wearer();
    return added;
}

bool char_remove_affect_types(CHAR_DATA* ch, std::initializer_list<int> skills)
{
    if (!ch)
        return false;
    bool removed = ch->affected.remove_types(skills);
    ch->recalc();
    return removed;
}

// Returns pulses, not ticks or seconds. A null character or missing skill gives -1000 and a
// permanent affect 999999999, so a plain comparison ranks absent, timed and permanent correctly.
int affect_time_left(CHAR_DATA* ch, int skill)
{
    const int index = ch ? ch->affected.find(skill) : -1;
    if (index < 0)
        return -1000;
    const int32_t left = ch->affected[unsigned(index)].duration;
    return left < 0 ? 999999999 : left;
}

bool CHAR_DATA::remove_affect_type(int skill)
{
    bool removed = affected.remove_type(skill);
    recalc();
    return removed;
}

bool OBJ_DATA::remove_affect_type(int skill)
{
    bool removed = affected.remove_type(skill);
    recalc_and_wearer();
    return removed;
}

bool remove_spell_effect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj)
{
    // Guards the lookup by skill number. Valid skills run from 1 to MAX_SKILL - 1; type 0 records
    // have no spell to end.
    if (skill <= 0 || skill >= MAX_SKILL)
        return false;
    return spell_object(skill).remove_affect(skill, actor, victim, obj);
}

bool CHAR_DATA::remove_spell(CHAR_DATA* actor, int skill) { return remove_spell_effect(skill, actor, this, nullptr); }

// The victim is null here and the object null in the character version, so a spell's removal code
// must cope with either.
bool OBJ_DATA::remove_spell(CHAR_DATA* actor, int skill) { return remove_spell_effect(skill, actor, nullptr, this); }

bool CHAR_DATA::try_dispel(CHAR_DATA* caster, int skill, int dispel_level, const char* text_a, const char* text_b)
{
    const int at = affected.find(skill);
    if (at < 0)
        return false;
    const AFFECT af = affected[unsigned(at)];
    if (af.origin & AFFECT_UNDISPELLABLE)
        return false;
    // A resisted dispel still costs the affect one level on each record of its group, so repeated
    // attempts get easier as the level falls. The call reports false all the same.
    if (dispel_resists(dispel_level, af.level, af.origin)) {
        const unsigned end = group_end(affected, unsigned(at));
        for (unsigned i = unsigned(at); i < end; ++i)
            --affected[i].level;
        return false;
    }
    // Stays in force until the function returns, so the removal below uses these texts: text_b for
    // the victim, text_a for the room.
    WearOffTextsSwap swap(skill, text_b, text_a);
    return remove_spell_effect(skill, caster, this, nullptr);
}

void CHAR_DATA::reset_affects(bool drop_everything)
{
    // Must come before affected_by is cleared below, or the charm flag would already be gone.
    if (uint64_t(affected_by) & AFF_CHARM)
        stop_all_followers(this);
    if (drop_everything)
        affected.release();
    else
        affected.keep_unfading();
    // Wiped before recalc, so that bits from the dropped affects do not linger.
    affected_by = 0;
    recalc();

    // Innate spells come back before those of worn objects, so the latter meet them in join.
    if (RACE_DATA* race = char_race(this))
        apply_spell_list(&race->spells, true);

    // Silences the recasting of worn objects' spells until the function returns.
    OutputMute mute;
    OBJ_DATA* cursor;
    IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, carrying);
    // Stops at the first unworn object, so worn objects must come first in the carrying list.
    while (cursor && cursor->wear_loc != WEAR_NONE && valid) {
        OBJ_DATA* obj = cursor;
        // Moved on before the cast, because the object may be gone afterwards; the guard registers
        // the cursor with the contents iterators for the time of the loop.
        cursor = obj->next_content;
        obj->cast_wear_spells(this);
    }
}

void CHAR_DATA::reapply_granted_spell(int skill)
{
    if (skill <= 0)
        return;
    const int at = affected.find(skill);
    // With no affect present, -1 lets a source of level 0 or above qualify.
    const int existing = at >= 0 ? affected[unsigned(at)].level : -1;
    // Nature takes precedence over equipment, but only if it would raise the level. The old affect
    // is removed first, so the new one is not merged with it.
    if (nature_grants(this, skill) && existing < magic_level()) {
        remove_affect_type(skill);
        CastContext(skill, magic_level(), this, this, AFFECT_FROM_RACESKILL).invoke(3);
        return;
    }

    OBJ_DATA* best = nullptr;
    // Picks the highest level above the existing one, and the first worn on a tie: with 20 in
    // place and objects of 15, 30 and 30, the first 30 is chosen.
    for (OBJ_DATA* obj = carrying; obj && obj->wear_loc != WEAR_NONE; obj = obj->next_content)
        if (obj->level > existing && (!best || obj->level > best->level) && object_grants(obj, skill))
            best = obj;
    if (!best)
        return;
    // Read before hunger_penalty, after which the object is no longer touched.
    const int level = best->level;
    if (skill == gsn_weaken) {
        hunger_penalty();
        // The penalty can leave the character invalid, and then nothing more may be cast on it.
        if (!valid)
            return;
    }
    CastContext(skill, level, this, this, AFFECT_FROM_EQUIPMENT).invoke(3);
}

// ---------------------------------------------------------------------------
// Objects

void OBJ_DATA::cast_wear_spells(CHAR_DATA* wearer)
{
    if (!wearer)
        return;
    // A copy: a cast may change the object's list or destroy the object.
    const AFFECT_LIST own = affected;
    cast_granted(this, own, wearer, AFFECT_FROM_EQUIPMENT);
    // Rune spells are cast under their own origin, so taking the object off can tell them from its
    // ordinary ones. Both sides are checked again because the first round may have ended either.
    if (valid && !is_dead_or_invalid(wearer))
        cast_granted(this, rune_affects(this), wearer, AFFECT_FROM_RUNE);
}

void OBJ_DATA::drop_wear_spells(CHAR_DATA* wearer)
{
    if (!wearer)
        return;
    // A copy: removals recalculate and may change the object's own list.
    const AFFECT_LIST own = affected;
    drop_granted(this, own, wearer, AFFECT_FROM_EQUIPMENT);
    // Skipped if the first round of removals has ended the object or the wearer.
    if (valid && !is_dead_or_invalid(wearer))
        drop_granted(this, rune_affects(this), wearer, AFFECT_FROM_RUNE);
}

// Gives back an enchantment the prototype has but this object has lost, for one skill. It needs a
// table row with that skill and a flag set on the prototype and clear here.
void OBJ_DATA::restore_prototype_enchantment(int skill)
{
    if (!prototype || extra_flags == prototype->extra_flags)
        return;
    for (const OBJ_EFFECT& row : obj_effect_table) {
        if (!row.extra_flag || *row.skill != skill)
            continue;
        if ((prototype->extra_flags & row.extra_flag) && !(extra_flags & row.extra_flag))
            row.handler(this, AFFECT_FROM_NATURE, -1, level);
    }
}

// The message needs someone present to be sent through: the carrier if in a room, else the first
// person where the object lies. With neither, nothing is shown.
void OBJ_DATA::show_message(CHAR_DATA* second, const char* format)
{
    if (!format)
        return;
    if (carried_by && carried_by->in_room)
        act(carried_by, this, second, TO_ALL, POS_RESTING, "%s", format);
    else if (in_room && in_room->people)
        act(in_room->people, this, second, TO_ALL, POS_RESTING, "%s", format);
}

void OBJ_DATA::copy_prototype_affects()
{
    if (!prototype)
        return;
    // Takes only the plain records; those that belong to a skill are left behind. It appends
    // without looking for duplicates, so calling it twice doubles the bonuses.
    for (const AFFECT& af : prototype->affected)
        if (af.type == 0)
            affected.push(af);
}

// Turns flag bits into permanent natural affect groups on this prototype. Each goes through
// add_group, so it merges with a group of the same skill under the mode in its table row.
void OBJ_INDEX_DATA::flags_to_affects(int64_t extra, int64_t second)
{
    struct Conversion {
        bool present;
        int skill;
        int mode;
        int64_t flag;
        int saves; // 0: no saving throw record
        int level;
    };
    const Conversion conversions[] = {
        {(extra & ITEM_CURSE) != 0, gsn_curse, JOIN_STRONGER, ITEM_CURSE, -1, level},
        {(extra & ITEM_BLESS) != 0, gsn_bless, JOIN_REFUSE_WEAKER, ITEM_BLESS, 1, level},
        {(extra & ITEM_INVIS) != 0, gsn_invisibility, JOIN_REFUSE_WEAKER, ITEM_INVIS, 0, level},
        {(extra & ITEM_BURNPROOF) != 0, gsn_fireproof, JOIN_REFUSE_WEAKER, ITEM_BURNPROOF, 0, 220},
        {(extra & ITEM_ENCHANTED) != 0, gsn_enchant_item, JOIN_AVERAGE, ITEM_ENCHANTED, 0, level},
        {(second & 0x4000) != 0, gsn_scripting, JOIN_REFUSE_WEAKER, 0x400000000000, 0, level},
    };
    for (const Conversion& c : conversions) {
        if (!c.present)
            continue;
        // A set ITEM_CURSE bit yields two records, the object bit and saves -1, both with duration
        // -1. Rows with saves 0 give the bit record alone, not an empty saves record.
        if (c.saves)
            affected.add_group(c.mode, c.skill, AFFECT_FROM_NATURE, -1, c.level,
                               {{APPLY_OBJECT_BITS, c.flag}, {APPLY_SAVES, c.saves}});
        else
            affected.add_group(c.mode, c.skill, AFFECT_FROM_NATURE, -1, c.level, {{APPLY_OBJECT_BITS, c.flag}});
    }
}
