// Bodies of the spells that work on an object the caster holds: enchant
// armor and enchant weapon, fireproof, recharge and continual light; and
// the enchantment limit of objects.
#include <algorithm>
#include <cstdint>

#include "act.h"
#include "affects.h"
#include "comm.h"
#include "db.h"
#include "effects.h"
#include "magic.h"
#include "making_spells.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "save_obj.h"
#include "skills.h"
#include "spell_classes.h"
#include "spells.h"

namespace {

constexpr int SEEN = TO_ALL | TO_VIS_O1;
constexpr int TO_CASTER = TO_SELF | TO_CHAR;
// If this prototype is absent, continual light without an object fails.
constexpr int OBJ_VNUM_LIGHT_BALL = 21;
// How long the caster is blinded by a gain of four.
constexpr int ENCHANT_BLINDNESS_SECONDS = 15;

// Tail weapons count as weapons throughout: for the spell's precheck, the limit, the damage bonus
// and recharging.
bool weapon_type(const OBJ_DATA* obj)
{
    return obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON;
}

// The damage bonus that goes with a weapon's hit bonus.
int enchant_damroll(int plus)
{
    // Four tenths of the hit bonus, rounded to the nearest: +1 gives 0, +2 gives 1, +10 gives 4.
    return int(plus * 0.1 * 4.0 + 0.5);
}

void tell_caster(CHAR_DATA* caster, OBJ_DATA* obj, const char* text)
{
    // The text travels as an argument of "%s", so a percent sign in it is not read as a format. A
    // spell without a caster says nothing.
    if (caster)
        act(caster, obj, nullptr, TO_CASTER, POS_RESTING, "%s", text);
}

// A text about the object to everyone with the caster; without one, to
// those near the object.
void show_to_all(CHAR_DATA* caster, OBJ_DATA* obj, int flags, const char* text)
{
    if (caster)
        act(caster, obj, nullptr, flags, POS_RESTING, "%s", text);
    else
        obj->show_message(nullptr, text);
}

// The record of the enchantment group at the offset from its first one,
// or null.
AFFECT* enchant_record(OBJ_DATA* obj, int skill, unsigned offset)
{
    // Offsets follow the order in add_enchantment: 0 is the object bits, 1 the hit bonus or armor
    // class, 2 a weapon's damage bonus. The bounds and the type are checked because the group may
    // be missing or shorter than expected.
    const int at = obj->affected.find(skill);
    if (at < 0 || unsigned(at) + offset >= obj->affected.size())
        return nullptr;
    AFFECT& af = obj->affected[unsigned(at) + offset];
    return af.type == skill ? &af : nullptr;
}

// An object that loses its enchantment costs its prototype's price again.
// The failed flash burns off its runes as well.
void strip_enchantment(OBJ_DATA* obj, int skill, bool with_runes)
{
    obj->remove_affect_type(skill);
    // The runes are looked for only when their skill number is above 0.
    if (with_runes && gsn_runes > 0)
        obj->remove_affect_type(gsn_runes);
    // An object without a prototype keeps the cost it has.
    if (obj->prototype)
        obj->cost = obj->prototype->cost;
}

// Writes a new total into the existing records, deriving a weapon's damage bonus from it. Records
// that are missing are not created; that is the work of add_enchantment.
void set_plus(OBJ_DATA* obj, int skill, int plus)
{
    if (AFFECT* af = enchant_record(obj, skill, 1))
        af->modifier = plus;
    if (weapon_type(obj))
        if (AFFECT* af = enchant_record(obj, skill, 2))
            af->modifier = enchant_damroll(plus);
    // Changing a modifier in place does not by itself reach the object's totals or its wearer, so
    // they are recalculated.
    obj->recalc_and_wearer();
}

// First enchantment of an object. The order of the entries must stay as it is, since
// enchant_record finds them by offset: a weapon gets bits, hit and damage, armor gets bits and
// armor class.
void add_enchantment(OBJ_DATA* obj, int skill, int plus, int level, int source)
{
    if (weapon_type(obj))
        obj->affected.add_group(JOIN_SUM, skill, source, -1, level,
                                {{APPLY_OBJECT_BITS, ITEM_ENCHANTED},
                                 {APPLY_HITROLL, plus},
                                 {APPLY_DAMROLL, enchant_damroll(plus)}});
    else
        obj->affected.add_group(JOIN_SUM, skill, source, -1, level,
                                {{APPLY_OBJECT_BITS, ITEM_ENCHANTED}, {APPLY_AC, plus}});
    obj->recalc_and_wearer();
}

// The roll after what the object and the place make of it.
int enchant_roll(CHAR_DATA* caster, OBJ_DATA* obj, bool limit_reached)
{
    // At the limit the roll is 0 and no factor can raise it, so enchant_object ends in its flash
    // branch, never in a gain.
    int r = limit_reached ? 0 : random_percent();
    if (obj->extra_flags & ITEM_BLESS)
        r = r * 11 / 10;
    if (obj->extra_flags & ITEM_GLOW)
        r = r * 11 / 10;
    // Capped before the penalties, so they always bite: a blessed and glowing 90 grows to 99, then
    // 108, is cut to 100, and outside a laboratory ends at 80.
    r = std::min(r, 100);
    if (obj->extra_flags & ITEM_CURSE)
        r = r * 9 / 10;
    if (!caster->in_room || !(caster->in_room->room_flags & ROOM_LABORATORY))
        r = r * 8 / 10;
    // Runes leave at most 30 of 100, which is below the 65 a gain needs.
    if (gsn_runes > 0 && obj->affected.find(gsn_runes) >= 0)
        r = r * 3 / 10;
    return r;
}

void enchant_loss(CHAR_DATA* caster, OBJ_DATA* obj, int skill, int r, int plus)
{
    // Called with r from 5 to 24: 20 and above costs 3, less costs 1, but never more than the
    // object has. A loss of 2 therefore happens only to a +2 object, and an object without
    // enchantment loses 0.
    const int loss = std::min(r >= 20 ? 3 : 1, plus);
    if (loss <= 1) {
        act(caster, obj, nullptr, SEEN, POS_RESTING, "$p угрожающе гуд$fит|ит|ит|ят| и дым$fится|ится|ится|ятся|.");
    } else if (loss == 2) {
        // A dark object only sparks; others start to glow.
        if (obj->extra_flags & ITEM_DARK) {
            act(caster, obj, nullptr, SEEN, POS_RESTING, "$p трещ$fит|ит|ит|ат| и искр$fится|ится|ится|ятся|!");
        } else {
            act(caster, obj, nullptr, SEEN, POS_RESTING, "$p раскаля$fется|ется|ется|ются| докрасна!");
            obj->extra_flags |= ITEM_GLOW;
        }
    } else if (obj->extra_flags & ITEM_GLOW) {
        act(caster, obj, nullptr, SEEN, POS_RESTING, "$p тускне$fет|ет|ет|ют|.");
        obj->extra_flags &= ~(ITEM_GLOW | ITEM_MAGIC);
    } else {
        act(caster, obj, nullptr, SEEN, POS_RESTING, "$p черне$fет|ет|ет|ют| и обуглива$fется|ется|ется|ются|.");
        obj->extra_flags = (obj->extra_flags & ~ITEM_MAGIC) | ITEM_DARK;
    }
    const int left = plus - loss;
    // Nothing remains, so the records go and the flags follow, including a glow set just above; a
    // darkening stays. Otherwise the lower total is written: +5 with r of 22 is left at +2.
    if (left < 1) {
        strip_enchantment(obj, skill, false);
        obj->extra_flags &= ~(ITEM_GLOW | ITEM_MAGIC);
    } else {
        set_plus(obj, skill, left);
    }
    // Last, because the price depends on the enchantment as it stands after the change.
    update_enchanted_cost(obj);
}

void enchant_gain(CHAR_DATA* caster, OBJ_DATA* obj, int skill, int r, int plus, int max_plus, int level, int source)
{
    // From 65 up the gain is 1, from 75 it is 2, from 85 it is 3 and from 96 it is 4, cut to the
    // room left: a +4 object with a limit of 5 gains 1 even at r of 90. The room is at least 1,
    // since an object at its limit rolls 0 and never gets here.
    const int gain = std::min(r >= 96 ? 4 : r >= 85 ? 3 : r >= 75 ? 2 : 1, max_plus - plus);
    switch (gain) {
    case 1:
        act(caster, obj, nullptr, SEEN, POS_RESTING, "$p вспыхива$fет|ет|ет|ют| золотистой аурой.");
        break;
    case 2:
        act(caster, obj, nullptr, SEEN, POS_RESTING, "$p ослепительно вспыхива$fет|ет|ет|ют| золотистым оттенком!");
        break;
    case 3:
        act(caster, obj, nullptr, SEEN, POS_RESTING, "$o4 охватывает золотая молния!");
        break;
    // Only a gain of 4 arrives here. The caster pays for it with a short blindness.
    default:
        act(caster, nullptr, nullptr, TO_CASTER, POS_RESTING, "{YЗолотая вспышка ослепляет тебя!{w");
        act(caster, nullptr, nullptr, TO_ROOM, POS_RESTING, "{YЗолотая вспышка на мгновение озаряет всё вокруг!{w");
        blind_char(caster, gsn_blindness, AFFECT_FROM_SECONDARY, ENCHANT_BLINDNESS_SECONDS, level);
        break;
    }
    // A strong gain makes the object glow unless it is dark, and ends its invisibility in either
    // case.
    if (gain >= 2) {
        if (!(obj->extra_flags & ITEM_DARK))
            obj->extra_flags |= ITEM_GLOW;
        if (obj->extra_flags & ITEM_INVIS)
            obj->remove_affect_type(gsn_invisibility);
    }
    obj->extra_flags |= ITEM_MAGIC;
    const int raised = plus + gain;
    // The value is the new total, not the increase, so an object that has the record is
    // overwritten and only one without it gets a new group.
    if (enchant_record(obj, skill, 1))
        set_plus(obj, skill, raised);
    else
        add_enchantment(obj, skill, raised, level, source);
    // A warning: the next attempt on this object will roll 0.
    if (raised >= max_plus)
        act(caster, obj, nullptr, SEEN, POS_RESTING, "$p звен$fит|ит|ит|ят| от напряжения.");
    update_enchanted_cost(obj);
}

} // namespace

// Highest bonus the enchant spells will reach: a quarter of the level for weapons, a fifth for
// armor, rounded to the nearest and at least 1. A level 50 weapon allows 13, level 50 armor 10.
// Other objects give 0.
int obj_max_plus(OBJ_DATA* obj)
{
    if (!obj)
        return 0;
    double factor;
    if (weapon_type(obj))
        factor = 0.25;
    else if (obj->item_type == ITEM_ARMOR)
        factor = 0.2;
    else
        return 0;
    // With a prototype whose limit is not -1 the prototype's level counts, not the level of this
    // particular object.
    const int level = obj->prototype && obj->prototype->limit != -1 ? obj->prototype->level : obj->level;
    return std::max(1, int(level * factor + 0.5));
}

// One roll decides everything, read from the bottom up: dust at 1, a flash below 5, a loss below
// 25, nothing below 65 and a gain from there on. The order of the tests matters, as each relies on
// the earlier ones having returned.
void enchant_object(CHAR_DATA* caster, OBJ_DATA* obj, int level, int source)
{
    if (!caster || !obj)
        return;
    const int skill = obj->item_type == ITEM_ARMOR ? gsn_enchant_armor : gsn_enchant_weapon;
    const int max_plus = obj_max_plus(obj);
    // No record means the object is not enchanted yet, which counts as +0.
    const AFFECT* current = enchant_record(obj, skill, 1);
    const int plus = current ? current->modifier : 0;
    const int r = enchant_roll(caster, obj, max_plus <= plus);

    // Tested on the adjusted roll, so a raw 2 outside a laboratory also ends here: 2 * 8 / 10 is
    // 1. The text names the object, so it has to come before the destruction.
    if (r == 1) {
        act(caster, obj, nullptr, SEEN, POS_RESTING,
            "$p щёлка$fет|ет|ет|ют|, словно лопнувшая струна, и рассыпа$fется|ется|ется|ются| в пыль!");
        destroy_object(obj);
        return;
    }
    if (r < 5) {
        const bool burnproof = obj->extra_flags & ITEM_BURNPROOF;
        const int room_left = max_plus - plus;
        // The closer to the limit, the more dangerous the flash. With a limit of 13, an ordinary
        // object explodes from +8 on, and a burnproof one from +10 on. A burnproof object with a
        // limit of 1 or 2 only fades.
        if ((!burnproof && room_left < 6) || (burnproof && max_plus > 2 && room_left < 4)) {
            act(caster, obj, nullptr, SEEN, POS_RESTING,
                "$p вспыхива$fет|ет|ет|ют| ярким светом... и взрыва$fется|ется|ется|ются|!");
            destroy_object(obj);
            return;
        }
        // The object survives but loses its enchantment and its runes.
        act(caster, obj, nullptr, TO_ALL, POS_RESTING, "$p ярко вспыхива$fет|ет|ет|ют| - и гасн$fет|ет|ет|ут|... жаль.");
        strip_enchantment(obj, skill, true);
        obj->extra_flags &= ~(ITEM_GLOW | ITEM_MAGIC);
        return;
    }
    if (r < 25) {
        enchant_loss(caster, obj, skill, r, plus);
        return;
    }
    if (r < 65) {
        tell_spell_failed(caster, source);
        return;
    }
    enchant_gain(caster, obj, skill, r, plus, max_plus, level, source);
}

void recompute_charge_weight(OBJ_DATA* obj)
{
    if (!obj || !obj->prototype)
        return;
    // Full charges come from the prototype, or 10 when it names none. The weight follows the share
    // left: a prototype weight of 10 with 3 of 5 charges gives 6.
    const int full = obj->prototype->value[1] > 0 ? obj->prototype->value[1] : 10;
    int weight = int((long long)obj->prototype->weight * obj->charges / full);
    // Zero here is the mark recharge leaves on a wand; such an object weighs half.
    if (obj->value[1] == 0)
        weight /= 2;
    obj->weight = weight;
    // Done after the new weight is stored, so the carrier's totals pick it up.
    update_carried_totals(obj, true);
}

// ---------------------------------------------------------------------------
// Enchant armor, enchant weapon

constinit const Class_spell_enchant_armor Class_spell_enchant_armor::object{};

// Turns away anything but armor, or a missing object, with a text when there is a caster to read
// it.
bool Class_spell_enchant_armor::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int,
                                         ROOM_INDEX_DATA*, CastContext&) const
{
    if (obj && obj->item_type == ITEM_ARMOR)
        return true;
    if (caster)
        write_to_char("Это - не броня.\r\n", caster);
    return false;
}

// The caster's own level is used, not the level of the cast, and without a caster nothing happens.
void Class_spell_enchant_armor::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int source,
                                        ROOM_INDEX_DATA*, CastContext&) const
{
    if (caster)
        enchant_object(caster, obj, caster->level, source);
}

constinit const Class_spell_enchant_weapon Class_spell_enchant_weapon::object{};

bool Class_spell_enchant_weapon::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int,
                                          ROOM_INDEX_DATA*, CastContext&) const
{
    if (obj && weapon_type(obj))
        return true;
    if (caster)
        write_to_char("Это - не оружие.\r\n", caster);
    return false;
}

// As with armor, the caster's own level counts. enchant_object picks the skill from the object's
// type.
void Class_spell_enchant_weapon::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int source,
                                         ROOM_INDEX_DATA*, CastContext&) const
{
    if (caster)
        enchant_object(caster, obj, caster->level, source);
}

// ---------------------------------------------------------------------------
// Fireproof

constinit const Class_spell_fireproof Class_spell_fireproof::object{};

void Class_spell_fireproof::perform(int, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int source,
                                    ROOM_INDEX_DATA*, CastContext&) const
{
    if (!obj)
        return;
    // A false result is reported as an object already protected.
    if (!obj_effect_fireproof(obj, source, random_fuzz(level / 4), level))
        tell_caster(caster, obj, "$p уже защище$fно|н|на|ны| от магии.");
}

// ---------------------------------------------------------------------------
// Recharge

constinit const Class_spell_recharge Class_spell_recharge::object{};

// Works in two stages: find the item's level and full charge, then let one roll choose between
// full, partial, nothing and mishap.
void Class_spell_recharge::perform(int, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int,
                                   ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !obj)
        return;
    const bool wand = obj->item_type == ITEM_WAND;
    int item_level;
    int full;
    if (wand) {
        // A wand whose full charge is 0 has been recharged before and is refused.
        if (obj->value[1] == 0) {
            write_to_char("Эта вещь уже перезаряжена однажды.\r\n", caster);
            return;
        }
        item_level = obj->value[0];
        full = obj->value[1];
    } else if (weapon_type(obj) && obj->value[3] >= 1 && obj->prototype) {
        item_level = obj->level;
        full = obj->prototype->charges;
    } else {
        write_to_char("Эта вещь не перезаряжается.\r\n", caster);
        return;
    }
    // One and a half times the level must exceed the item's: level 20 handles items up to 29.
    if (level * 3 / 2 <= item_level) {
        write_to_char("Твоего умения ещё недостаточно, чтобы перезарядить это.\r\n", caster);
        return;
    }
    const int missing = full - obj->charges;
    // Missing charges weigh by their square, and half the level is the floor. At level 40 with an
    // item of level 30, 5 missing charges give 80 + 40 - 25 - 30 = 65, while 10 would give -10 and
    // so 20.
    const int chance = std::max(2 * level + 40 - missing * missing - item_level, level / 2);
    const int r = random_percent();

    // With a chance of 65: below 32 is a full recharge, up to 65 a partial one, up to 95 nothing,
    // and above that a mishap.
    if (r < chance / 2) {
        act(caster, obj, nullptr, TO_ALL, POS_RESTING, "$p мягко свет$fится|ится|ится|ятся|.");
        // An object holding more than its full charge keeps the surplus.
        obj->charges = std::max(obj->charges, full);
        if (wand)
            obj->value[1] = 0;
        return;
    }
    if (r <= chance) {
        act(caster, obj, nullptr, SEEN, POS_RESTING, "$p тускло свет$fится|ится|ится|ятся|.");
        // The roll is also the percentage restored, at least one charge: 5 missing at r of 50
        // returns 2.
        if (obj->charges < full)
            obj->charges += std::max(1, (full - obj->charges) * r / 100);
        if (wand)
            obj->value[1] = 0;
        // Has to follow the zeroing above, because the weight is halved by that mark.
        recompute_charge_weight(obj);
        return;
    }
    // The cap of 95 leaves a risk of mishap however good the chance is. It destroys a wand, while
    // a weapon only flares up.
    if (r > std::min(chance * 3 / 2, 95)) {
        if (wand) {
            act(caster, obj, nullptr, TO_ALL, POS_RESTING,
                "$p ярко загора$fется|ется|ется|ются| и взрыва$fется|ется|ется|ются|!");
            destroy_object(obj);
        } else {
            act(caster, obj, nullptr, TO_ALL, POS_RESTING, "$p ярко загора$fется|ется|ется|ются| и угрожающе гудит.");
        }
        return;
    }
    // The first letter is a Latin one.
    write_to_char("Hичего не произошло.\r\n", caster);
    // A fruitless try costs a wand one point of its full charge. It stops at 1, since 0 would mark
    // the wand as recharged.
    if (wand && full > 1)
        obj->value[1] -= 1;
}

// ---------------------------------------------------------------------------
// Continual light

constinit const Class_spell_continual_light Class_spell_continual_light::object{};

void Class_spell_continual_light::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int source,
                                          ROOM_INDEX_DATA* room, CastContext& cast) const
{
    // A text target or no object at all means a ball of light for the room; otherwise the object
    // itself is lit.
    if (cast.target_kind == CAST_TARGET_TEXT || !obj) {
        ROOM_INDEX_DATA* where = cast_room(caster, room);
        OBJ_INDEX_DATA* proto = get_obj_index(OBJ_VNUM_LIGHT_BALL);
        // No room or no prototype leaves no ball, and the spell fails before anything is placed.
        OBJ_DATA* ball = where && proto ? create_object(proto, 0, false) : nullptr;
        if (!ball) {
            tell_spell_failed(caster, source);
            return;
        }
        // Placed before the texts, which without a caster are shown to those near the ball.
        ball->into_room(where);
        if (caster && is_own_will(source))
            act(caster, ball, nullptr, TO_ALL | TO_VIS_C1, POS_RESTING,
                "$c-Ti делае$yшь|т| пасс руками - и появля$fется|ется|ется|ются| $p.");
        else
            show_to_all(caster, ball, SEEN, "Появля$fется|ется|ется|ются| $p.");
        return;
    }
    // Dark objects swallow the light and stay unchanged, so this spell never joins the glow to the
    // dark flag.
    if (obj->extra_flags & ITEM_DARK) {
        tell_caster(caster, obj, "$p поглоща$fет|ет|ет|ют| свет.");
        return;
    }
    if (obj->extra_flags & ITEM_GLOW) {
        tell_caster(caster, obj, "$p уже свет$fится|ится|ится|ятся|.");
        return;
    }
    obj->extra_flags |= ITEM_GLOW;
    // Light ends invisibility. It is removed before the text about the object is sent.
    if (obj->extra_flags & ITEM_INVIS) {
        obj->remove_affect_type(gsn_invisibility);
        show_to_all(caster, obj, SEEN, "$p появля$fется|ется|ется|ются| в поле зрения, засветившись ярким белым светом.");
    } else {
        show_to_all(caster, obj, SEEN, "$p засвети$fлось|лся|лась|лись| ярким белым светом.");
    }
}
