// Derived values of characters and objects, rebuilt as a whole from the
// permanent values, the race or prototype, the affects and the equipment.
#include "affects.h"

#include <algorithm>
#include <cstdint>

#include "druid.h"
#include "forms.h"
#include "handlers.h"
#include "fight.h"
#include "mem.h"
#include "necros.h"
#include "mudstate.h"
#include "runes.h"
#include "service_standins.h"
#include "skills.h"
#include "util.h"
#include "wear.h"

namespace {

// Rounds a * b / 100 half away from zero.
int percent_of(int value, int percent)
{
    const int64_t product = int64_t(value) * percent;
    const int64_t rounded = product >= 0 ? (product + 50) / 100 : -((-product + 50) / 100);
    return int(rounded);
}

// A scaled amount joins the field as a float sum that is then truncated, so
// -1.2 on 5 gives 3, not 4.
// The sum saturates: affects read from a file may add up past what an int
// holds.
void add_scaled(int& field, float value)
{
    const double sum = double(field) + double(value);
    field = sum >= double(INT32_MAX) ? INT32_MAX : sum <= double(INT32_MIN) ? INT32_MIN : int(sum);
}

// A two-handed weapon held alone in both hands counts its bonuses twice;
// with a shield strapped on, only a little more.
float hands_factor(CHAR_DATA* ch, const OBJ_DATA* obj)
{
    if (!is_weapon(obj) || obj->wear_loc != WEAR_WIELD || !(obj->value[4] & WEAPON_TWO_HANDS) ||
        worn_object(ch, WEAR_SECONDARY))
        return 1.0f;
    return worn_object(ch, WEAR_SHIELD) ? 1.2f : 2.0f;
}

// Bits that object affects grant; rebuilt from the affects each time.
constexpr int64_t OBJ_AFFECT_BITS = ITEM_CURSE | ITEM_INVIS | ITEM_BLESS | ITEM_BURNPROOF | ITEM_ENCHANTED |
                                    ITEM_LIFE_SOURCE | ITEM_MANA_SOURCE;
constexpr int WEAPON_AFFECT_BITS = WEAPON_FLAMING | WEAPON_FROST | WEAPON_VAMPIRIC | WEAPON_SHOCKING |
                                   WEAPON_POISON | WEAPON_VOICE | WEAPON_CORROSIVE;

void apply_to_object(OBJ_DATA* obj, const AFFECT& af)
{
    if (af.duration >= 0)
        obj->extra_flags |= ITEM_AFFECTS_CHECKING;
    if (af.apply == APPLY_OBJECT_BITS)
        obj->extra_flags |= int64_t(af.bitvector);
    else if (af.apply == APPLY_WEAPON_BITS && is_weapon(obj))
        obj->value[4] |= int(af.bitvector & 0xFFFFFFFFu);
}

} // namespace

void CHAR_DATA::apply_affect(const AFFECT& af, int percent, float factor)
{
    if (af.duration >= 0)
        affected_by |= AFF_AFFECTS_CHECKING;

    float value = 0.0f;
    if (af.apply < APPLY_SPELL)
        value = float(percent_of(af.modifier, percent)) * factor;

    switch (af.apply) {
    case APPLY_STR: add_scaled(mod_stat[STAT_STR], value); return;
    case APPLY_DEX: add_scaled(mod_stat[STAT_DEX], value); return;
    case APPLY_INT: add_scaled(mod_stat[STAT_INT], value); return;
    case APPLY_WIS: add_scaled(mod_stat[STAT_WIS], value); return;
    case APPLY_CON: add_scaled(mod_stat[STAT_CON], value); return;
    case APPLY_SEX: add_scaled(sex, value); return;
    case APPLY_LEVEL: add_scaled(level_bonus, value); return;
    case APPLY_MANA: add_scaled(max_mana, value); return;
    case APPLY_HIT: add_scaled(max_hit, value); return;
    case APPLY_MOVE: add_scaled(max_move, value); return;
    case APPLY_AC:
        for (int& ac : armor)
            add_scaled(ac, value);
        return;
    case APPLY_HITROLL: add_scaled(hitroll, value); return;
    case APPLY_DAMROLL: add_scaled(damroll, value); return;
    case APPLY_SAVES: case 21: case 22: case 23: case APPLY_SAVING_SPELL: add_scaled(saving_throw, value); return;
    case APPLY_SIZE: add_scaled(size, value); return;
    case APPLY_RESIST_ALL:
        for (int kind = 1; kind < DAM_KINDS; ++kind)
            add_scaled(resist[kind], value);
        return;
    case APPLY_HEAL_BONUS: add_scaled(heal_bonus, value); return;
    case APPLY_SPELL_DAMAGE:
        for (int kind = 4; kind <= 21; ++kind)
            add_scaled(spell_damage[kind], value);
        return;
    case APPLY_NONE: case APPLY_CLASS: case APPLY_AGE: case APPLY_HEIGHT: case APPLY_WEIGHT: case APPLY_GOLD:
    case APPLY_EXP: case APPLY_ALIGN: case APPLY_CARRY: case APPLY_INTEGER: case APPLY_SPELL: case APPLY_UNFADE:
    case APPLY_OBJECT_BITS: case APPLY_WEAPON_BITS: case APPLY_WEAPON_RUNE:
        return;
    case APPLY_POSITION:
        if (af.modifier < position)
            position = af.modifier;
        if (position > POS_INCAP)
            affected_by |= AFF_WANT_STAND;
        return;
    case APPLY_AFFECT_BITS: affected_by |= int64_t(af.bitvector); return;
    case APPLY_RESIST_BITS: res_flags |= int64_t(af.bitvector); return;
    case APPLY_IMMUNE_BITS: imm_flags |= int64_t(af.bitvector); return;
    case APPLY_VULN_BITS: vuln_flags |= int64_t(af.bitvector); return;
    default:
        break;
    }
    if (af.apply >= APPLY_RESIST_FIRST && af.apply <= APPLY_RESIST_LAST) {
        add_scaled(resist[af.apply - 100], value);
        return;
    }
    if (af.apply >= APPLY_DAMAGE_FIRST && af.apply <= APPLY_DAMAGE_LAST) {
        add_scaled(spell_damage[af.apply - 151], value);
        return;
    }
    log_bug("CHAR_DATA::apply_affect: invalid APPLY: %d for '%s'.", af.apply, name);
}

void CHAR_DATA::recalc()
{

    // 1. The base of each kind of character.
    const TRANSMUTTER_FORM* form_factors = nullptr;
    if (is_npc()) {
        // A mobile made without a prototype starts from its race, so that
        // flags granted by affects never outlive them.
        RACE_DATA* base_race = prototype && prototype->race ? prototype->race : race;
        const int* own_resist = prototype ? prototype->base_resist : base_resist;
        imm_flags = prototype ? prototype->imm_flags : base_race ? base_race->imm_flags : 0;
        res_flags = prototype ? prototype->res_flags : base_race ? base_race->res_flags : 0;
        vuln_flags = prototype ? prototype->vuln_flags : base_race ? base_race->vuln_flags : 0;
        if (undead) {
            if (const UNDEAD_KIND* kind = undead_kind_row(this)) {
                imm_flags |= kind->imm_flags;
                res_flags |= kind->res_flags;
                vuln_flags |= kind->vuln_flags;
            }
            imm_flags &= ~IMM_HOLY;
            res_flags &= ~IMM_HOLY;
        }
        for (int i = 0; i < 4; ++i)
            armor[i] = perm_armor[i];
        // Its own rolls from its level; without them a mobile's hit roll
        // would not survive the first recalculation.
        hitroll = perm_hitroll;
        damroll = perm_damroll;
        heal_bonus = 0;
        if (prototype)
            size = prototype->size;
        else if (base_race)
            size = base_race->size;
        sex = true_sex;
        for (int kind = 0; kind < DAM_KINDS; ++kind)
            resist[kind] = (base_race ? base_race->resist[kind] : 0) + own_resist[kind];
    } else {
        if (form) {
            imm_flags = form->imm_flags;
            res_flags = form->res_flags;
            vuln_flags = form->vuln_flags;
            size = form->size;
            sex = form->sex;
            for (int kind = 0; kind < DAM_KINDS; ++kind)
                resist[kind] = (form->race ? form->race->resist[kind] : 0) + form->base_resist[kind];
            form_factors = get_char_form(this);
        } else {
            imm_flags = race ? race->imm_flags : 0;
            res_flags = race ? race->res_flags : 0;
            vuln_flags = race ? race->vuln_flags : 0;
            if (race)
                size = race->size;
            sex = true_sex;
            for (int kind = 0; kind < DAM_KINDS; ++kind)
                resist[kind] = (race ? race->resist[kind] : 0) + base_resist[kind];
        }
        for (int& ac : armor)
            ac = 0;
        damroll = 0;
        hitroll = level / 2;
    }

    // 2. What every character starts from.
    for (int& m : mod_stat)
        m = 0;
    max_mana = perm_mana;
    max_hit = perm_hit;
    saving_throw = 0;
    level_bonus = 0;
    const int64_t base = 10 * int64_t(perm_stat[STAT_CON]) + 5 * int64_t(perm_stat[STAT_DEX]);
    move_base = max_move = int(std::clamp<int64_t>(base, INT32_MIN, INT32_MAX));
    // A raised servant's body is no fresher than its level.
    if (undead)
        max_move = int(std::min<int64_t>(max_move, 10 * int64_t(level)));
    heal_bonus = 0;
    for (int kind = 0; kind < DAM_KINDS; ++kind)
        spell_damage[kind] = base_spell_damage[kind];
    // Worn objects are checked again when the affects move the size away
    // from the body's own.
    const int old_size = size;
    const bool wanted_stand = (affected_by & AFF_WANT_STAND) != 0;
    affected_by = 0;

    // 3. Its own affects.
    for (unsigned i = 0; i < affected.size(); ++i)
        apply_affect(affected[i], 100, 1.0f);

    // 4. What it wears.
    for (OBJ_DATA* obj = carrying; obj && obj->wear_loc != WEAR_NONE; obj = obj->next_content) {
        const float factor = hands_factor(this, obj);
        for (unsigned i = 0; i < obj->affected.size(); ++i) {
            const AFFECT& af = obj->affected[i];
            if (gsn_runes > 0 && af.type == gsn_runes) {
                const AFFECT_LIST writing = rune_affects(obj);
                for (unsigned j = 0; j < writing.size(); ++j)
                    apply_affect(writing[j], 100, 1.0f);
            } else {
                apply_affect(af, obj->condition, factor);
            }
        }
        if (obj->item_type == ITEM_ARMOR)
            for (int i = 0; i < 4; ++i)
                armor[i] += std::min(percent_of(obj->value[i], obj->condition), obj->level * 2 + 20);
    }

    // 5. Movement follows the statistics as modified.
    const int64_t moves = int64_t(max_move) + 5 * (int64_t(perm_stat[STAT_DEX]) + mod_stat[STAT_DEX]) +
                          10 * (int64_t(perm_stat[STAT_CON]) + mod_stat[STAT_CON]) - move_base;
    max_move = int(std::clamp<int64_t>(moves, INT32_MIN, INT32_MAX));

    // 6. Bounds.
    max_hit = std::max(max_hit, 1);
    max_mana = std::max(max_mana, 1);
    max_move = std::max(max_move, 1);
    hitroll = std::max(hitroll, 0);
    damroll = std::max(damroll, 0);
    heal_bonus = std::max(heal_bonus, 0);
    level_bonus = std::max(level_bonus, -level);
    size = std::clamp(size, 0, 5);
    for (int& r : resist)
        r = std::max(r, -100);

    // 7. A position cap is gone: get up.
    if (wanted_stand && !(affected_by & AFF_WANT_STAND)) {
        if (!in_room) {
            refresh_position(this);
        } else if (position != POS_DEAD) {
            char empty[] = "";
            do_stand(this, empty);
            if (fighting)
                position = POS_FIGHTING;
        }
    }

    // 8. A form scales what the player's own body would have.
    if (form_factors && is_pc() && form) {
        sex = form->sex;
        hitroll = int(hitroll * form_factors->hitroll);
        for (int& ac : armor)
            ac = int(ac * form_factors->armor);
        saving_throw = int(saving_throw * form_factors->saves);
        max_hit = int(max_hit * form_factors->hit);
        max_mana = int(max_mana * form_factors->mana);
        max_move = int(max_move * form_factors->move);
    }

    // 9, 10. What no longer fits goes.
    check_worn_limits(this, 999999999, old_size);
    check_forest_limit(this);
}

void OBJ_DATA::recalc()
{
    if (!valid)
        return;
    extra_flags &= ~OBJ_AFFECT_BITS;
    // Flight a spell gave ends with its affect; a prototype's own stays.
    if (prototype && !(prototype->extra_flags & ITEM_FLY))
        extra_flags &= ~ITEM_FLY;
    if (is_weapon(this))
        value[4] = (value[4] & ~WEAPON_AFFECT_BITS) | (prototype ? prototype->value[4] & WEAPON_AFFECT_BITS : 0);

    for (unsigned i = 0; i < affected.size(); ++i) {
        const AFFECT& af = affected[i];
        if (gsn_runes > 0 && af.type == gsn_runes) {
            const AFFECT_LIST writing = rune_affects(this);
            for (unsigned j = 0; j < writing.size(); ++j)
                apply_to_object(this, writing[j]);
        } else {
            apply_to_object(this, af);
        }
    }
}

void OBJ_DATA::recalc_and_wearer()
{
    recalc();
    if (carried_by && wear_loc != WEAR_NONE)
        carried_by->recalc();
}

OutputMute::OutputMute() : was_set_((mud_state & MUD_OUTPUTLOCK) != 0) { mud_state |= MUD_OUTPUTLOCK; }
OutputMute::~OutputMute()
{
    if (!was_set_)
        mud_state &= ~MUD_OUTPUTLOCK;
}
