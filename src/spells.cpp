// The spell family: what every spell object does unless its class says
// otherwise, the shared object of spells not written yet, the classes whose
// removal or argument hint differs, and the rules spells share.
#include "spells.h"

#include <algorithm>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "group.h"
#include "magic.h"
#include "mem.h"
#include "necros.h"
#include "random.h"
#include "skills.h"
#include "spell_classes.h"
#include "update.h"

namespace {

// An undead servant's mode: renew its spells at its next update.

const SKILL_ENTRY* row_of(int skill)
{
    // Numbers from 0 to MAX_SKILL - 1 have a row. Anything else gives null, so each use tests the
    // pointer before reading the row.
    return skill >= 0 && skill < MAX_SKILL ? &skill_table[skill] : nullptr;
}

bool has_text(const char* text) { return text && *text; }

// The spell comes back when the character's race or a worn object grants it.
void regrant(CHAR_DATA* ch, int skill)
{
    // Number 0 is a real row for row_of, yet it is never regranted.
    if (ch->valid && skill > 0)
        ch->reapply_granted_spell(skill);
}

// Whether slot 1 took the spell off a character still in play, so that
// what the spell held back may return.
bool ended_on_character(bool removed, CHAR_DATA* victim, OBJ_DATA* obj)
{
    // With an object given, CastFunctor::remove_affect never touches the victim, so a true result
    // then says nothing about the character.
    return removed && !obj && victim && victim->valid;
}

// Neither rage nor frenzy holds the character any more: a granted calm
// returns.
void calm_may_return(CHAR_DATA* ch)
{
    // Both are tested because they can overlap: when frenzy ends while AFF_BERSERK is still set,
    // calm stays away, and the later removal of berserk asks again.
    if (!(uint64_t(ch->affected_by) & AFF_BERSERK) && !ch->is_affected(gsn_frenzy))
        regrant(ch, gsn_calm);
}

// A freed mobile turns wild again where it lives, or goes back to its
// prototype's ways; its former master becomes its enemy.
void charm_ended(CHAR_DATA* mob)
{
    if (!mob->is_npc())
        return;
    MOB_INDEX_DATA* proto = mob->prototype;
    const bool calmed = (uint64_t(mob->affected_by) & AFF_CALM) != 0;
    if (!calmed && proto && (proto->act & ACT_AGGRESSIVE) && !(mob->act & ACT_AGGRESSIVE) && !mob->master &&
        is_in_home_range(mob)) {
        mob->act |= ACT_AGGRESSIVE;
        if (mob->in_room)
            act(mob, nullptr, mob, TO_ROOM, POS_RESTING, "$N грозно оглядывается вокруг.");
    } else {
        mob->act &= ~(ACT_AGGRESSIVE | ACT_PET);
        if (proto)
            mob->act |= proto->act & ACT_PET;
    }
    if (mob->master) {
        // The master is handed over as the enemy before unfollow is called, while the pointer has
        // just been tested.
        mob->start_adrenaline(mob->master);
        unfollow(mob);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The defaults

bool CastFunctor::remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const
{
    // A given object takes the whole call and the victim is ignored. False means nothing was
    // removed, and the overrides below rely on that to leave held-back spells alone.
    if (obj) {
        if (!obj->remove_affect_type(skill))
            return false;
        if (const SKILL_ENTRY* row = row_of(skill); row && has_text(row->obj_wear_off))
            obj->show_message(actor, row->obj_wear_off);
        // Runs only after a successful removal, so an object that did not carry the affect keeps
        // its enchantments untouched.
        obj->restore_prototype_enchantment(skill);
        return true;
    }
    if (!victim || !victim->remove_affect_type(skill))
        return false;
    show_wear_off(skill, actor, victim);
    // Only a bit is set here and the other modes stay as they are; the renewal itself is left for
    // later.
    if (victim->undead)
        victim->undead->modes |= UNDEAD_SPELL_UPKEEP_DUE;
    // The affect is already off, so a character whose race or gear grants this same spell may get
    // it straight back. The result is still true, and an override's own follow-up runs after this.
    regrant(victim, skill);
    return true;
}

bool CastFunctor::precheck(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const
{
    return true;
}

const char* CastFunctor::argument_hint() const { return ""; }

// constinit fixes the object at compile time, so static initialisers in other files can take its
// address or use it in any order.
constinit const NullSpell NullSpell::object{};

bool NullSpell::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*,
                         CastContext&) const
{
    if (caster)
        write_to_char("Это не заклинание!\r\n", caster);
    // The refusal stands without a caster too; only the message needs one.
    return false;
}

void NullSpell::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

// An explicit room wins over the caster's own. The result is null when neither is given, or when
// the caster stands in no room.
ROOM_INDEX_DATA* cast_room(CHAR_DATA* caster, ROOM_INDEX_DATA* room)
{
    return room ? room : caster ? caster->in_room : nullptr;
}

const CastFunctor& spell_object(int skill)
{
    const SKILL_ENTRY* row = row_of(skill);
    // A row without a spell is treated like a number outside the table, so the returned reference
    // can be used without a test.
    return row && row->spell ? *row->spell : NullSpell::object;
}

// ---------------------------------------------------------------------------
// Spells not written yet

constinit const PendingSpell PendingSpell::object{};

bool PendingSpell::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source, ROOM_INDEX_DATA*,
                            CastContext&) const
{
    // Casts without the CAST_OWN_WILL bit are refused silently.
    if (caster && (source & CAST_OWN_WILL))
        write_to_char("Это заклинание пока никому не даётся.\r\n", caster);
    return false;
}

void PendingSpell::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*, CastContext&) const {}

// ---------------------------------------------------------------------------
// What spell bodies share

void tell_speaking(CHAR_DATA* caster, int source, const char* text)
{
    if (caster && speaking_text_shown(source))
        write_to_char(text, caster);
}

void tell_spell_failed(CHAR_DATA* caster, int source)
{
    tell_speaking(caster, source, "У тебя ничего не получилось.\r\n");
}

// The state is taken at construction, so the watch must be made before the spell does anything
// that could move or kill the caster.
ArenaWatch::ArenaWatch(CHAR_DATA* caster) : caster_(caster), was_(caster && caster->in_arena()) {}

bool ArenaWatch::left() const
{
    // A caster who began outside the arena, or a null one, never counts as having left, and was_
    // then stops the test before the pointer is used. Death is checked before in_arena, so a dead
    // or invalid caster is not asked where he is.
    return was_ && (is_dead_or_invalid(caster_) || !caster_->in_arena());
}

// ---------------------------------------------------------------------------
// Removal that lets a held-back spell return

constinit const Class_spell_berserk Class_spell_berserk::object{};
constinit const Class_spell_frenzy Class_spell_frenzy::object{};
constinit const Class_spell_calm Class_spell_calm::object{};
constinit const Class_spell_charm_person Class_spell_charm_person::object{};
constinit const Class_spell_giant_strength Class_spell_giant_strength::object{};
constinit const Class_spell_haste Class_spell_haste::object{};
constinit const Class_spell_morphing Class_spell_morphing::object{};
constinit const Class_spell_slow Class_spell_slow::object{};
constinit const Class_spell_weaken Class_spell_weaken::object{};

bool Class_spell_berserk::remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const
{
    // The base removal goes first because calm_may_return reads the flags and affects that remain
    // afterwards.
    const bool removed = CastFunctor::remove_affect(skill, actor, victim, obj);
    if (ended_on_character(removed, victim, obj))
        calm_may_return(victim);
    return removed;
}

bool Class_spell_frenzy::remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const
{
    const bool removed = CastFunctor::remove_affect(skill, actor, victim, obj);
    if (ended_on_character(removed, victim, obj))
        calm_may_return(victim);
    return removed;
}

bool Class_spell_calm::remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const
{
    const bool removed = CastFunctor::remove_affect(skill, actor, victim, obj);
    if (ended_on_character(removed, victim, obj)) {
        // Each regrant tests the character's validity anew, so the second is skipped if the first
        // should leave him invalid.
        regrant(victim, gsn_berserk);
        regrant(victim, gsn_frenzy);
    }
    return removed;
}

bool Class_spell_charm_person::remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const
{
    const bool removed = CastFunctor::remove_affect(skill, actor, victim, obj);
    // Needs the charm already off: the follow-up settles the mobile's behaviour and then breaks
    // its tie to the master.
    if (ended_on_character(removed, victim, obj))
        charm_ended(victim);
    return removed;
}

bool Class_spell_giant_strength::remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim,
                                               OBJ_DATA* obj) const
{
    const bool removed = CastFunctor::remove_affect(skill, actor, victim, obj);
    if (ended_on_character(removed, victim, obj)) {
        // Two separate spells weaken, and either may be what race or gear grants, so both are
        // tried.
        regrant(victim, gsn_weaken);
        regrant(victim, gsn_vorpal_weaken);
    }
    return removed;
}

bool Class_spell_haste::remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const
{
    const bool removed = CastFunctor::remove_affect(skill, actor, victim, obj);
    if (ended_on_character(removed, victim, obj)) {
        regrant(victim, gsn_slow);
        regrant(victim, gsn_vorpal_slow);
    }
    return removed;
}

bool Class_spell_slow::remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const
{
    const bool removed = CastFunctor::remove_affect(skill, actor, victim, obj);
    // Something else may still be slowing the victim. Haste is asked for only once AFF_SLOW is
    // gone, otherwise it would return beside a slow that is still working.
    if (ended_on_character(removed, victim, obj) && !(uint64_t(victim->affected_by) & AFF_SLOW))
        regrant(victim, gsn_haste);
    return removed;
}

bool Class_spell_weaken::remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const
{
    const bool removed = CastFunctor::remove_affect(skill, actor, victim, obj);
    // The same condition as for slow: while any source keeps AFF_WEAKEN set, giant strength stays
    // held back.
    if (ended_on_character(removed, victim, obj) && !(uint64_t(victim->affected_by) & AFF_WEAKEN))
        regrant(victim, gsn_giant_strength);
    return removed;
}

// ---------------------------------------------------------------------------
// Argument hints

constinit const Class_spell_control_weather Class_spell_control_weather::object{};
constinit const Class_spell_gate Class_spell_gate::object{};
constinit const Class_spell_send Class_spell_send::object{};
constinit const Class_spell_summon Class_spell_summon::object{};
constinit const Class_spell_locate_object Class_spell_locate_object::object{};
constinit const Class_spell_ventriloquate Class_spell_ventriloquate::object{};

const char* Class_spell_control_weather::argument_hint() const { return "{Ebetter|worse{E{Pлучше|хуже{P"; }
const char* Class_spell_gate::argument_hint() const { return HINT_CREATURE_ELSEWHERE; }
const char* Class_spell_send::argument_hint() const { return "<предметы в рюкзаке> <другой игрок>"; }
const char* Class_spell_summon::argument_hint() const { return HINT_CREATURE_ELSEWHERE; }
const char* Class_spell_locate_object::argument_hint() const { return "<название предмета>"; }
const char* Class_spell_ventriloquate::argument_hint() const { return "<текст>"; }

// ---------------------------------------------------------------------------
// Rules spells share

bool spell_saving_throw(int level, CHAR_DATA* caster, CHAR_DATA* victim, int skill, int damage_kind, int source)
{
    if (!victim)
        return false;
    const int resistance = victim->resistance(damage_kind, true, true);
    // Full resistance is settled before the source bits, so even a CAST_NEVER_SAVES spell is
    // resisted at 100 or more.
    if (resistance >= 100)
        return true;
    if (source & CAST_NEVER_SAVES)
        return false;
    if (victim == caster && (source & CAST_SELF_NEVER_SAVES))
        return false;

    // An illusion's own strength decides against the spells that see
    // through illusions of that strength.
    if ((uint64_t(victim->affected_by) & AFF_FANCY) && !(source & AFFECT_FROM_FEATURE)) {
        const SKILL_ENTRY* row = row_of(skill);
        const int needed = row ? row->illusion_resistance : 0;
        // A negative requirement means an illusion always resists this spell, and zero leaves the
        // matter to the usual rolls below.
        if (needed < 0)
            return true;
        const int at = victim->affected.find(gsn_fancy);
        // The strength is read from the entry directly after the gsn_fancy one, so the order of
        // the two in the list matters. With needed 50, a modifier of 60 denies the save, while 40
        // falls through to the usual rolls.
        if (needed > 0 && at >= 0 && unsigned(at) + 1 < victim->affected.size() &&
            victim->affected[unsigned(at) + 1].modifier >= needed)
            return false;
    }

    // Partial resistance gets a roll of its own, independent of level; failing it still leaves the
    // level-based roll.
    if (random_percent() <= resistance)
        return true;
    // CAST_LEVEL_DEFENCE counts the bare level and leaves out level_bonus and saving_throw.
    const int defence = (source & CAST_LEVEL_DEFENCE) ? 4 * victim->level : magic_defence(victim);
    // Each level is worth 4 points. A level 50 spell against a defence of 200 gives 40 - 200 + 200
    // = 40; at spell level 40 it is 80, and at 60 it is 0, raised to 5. The clamp keeps level
    // alone from deciding the outcome.
    const int chance = std::clamp(40 - 4 * level + defence, 5, 95);
    return random_percent() < chance;
}

bool skill_saving_throw(int level, CHAR_DATA* caster, CHAR_DATA* victim, int skill, int source)
{
    return spell_saving_throw(level, caster, victim, skill, skill_damage_kind(skill), source);
}

int skill_damage_kind(int skill)
{
    const SKILL_ENTRY* row = row_of(skill);
    return row ? row->damage_kind : 0;
}

int magic_defence(CHAR_DATA* ch)
{
    if (!ch)
        return 0;
    // The saving throw weighs less as level grows, with the divisor held at 50 for lower levels. A
    // saving_throw of 20 adds 40 points at level 10 or 50, as much as ten levels, but only 20
    // points at level 100.
    return (ch->level + ch->level_bonus) * 4 + ch->saving_throw * 100 / std::max(ch->level, 50);
}

bool dispel_resists(int dispel_level, int affect_level, int kind)
{
    // Decided before any level is looked at, so it holds even for an affect of level 0.
    if (kind & AFFECT_UNDISPELLABLE)
        return true;
    // Five levels are worth 25 points in the roll below. They are added before the zero test, so a
    // natural affect of level -3 counts as 2 and still gets its roll.
    if (kind & AFFECT_FROM_NATURE)
        affect_level += 5;
    if (affect_level <= 0)
        return false;
    // Equal levels give 50. The limits are reached at nine levels' difference: 95 when the affect
    // is stronger, 5 when it is weaker. A natural affect of level 20 against a level 20 dispel
    // gets 5 * 15 = 75.
    const int save = std::clamp(5 * (affect_level - dispel_level + 10), 5, 95);
    return random_percent() < save;
}

void show_wear_off(int skill, CHAR_DATA* actor, CHAR_DATA* victim)
{
    const SKILL_ENTRY* row = row_of(skill);
    if (!row || !victim || !victim->in_room)
        return;
    // A sleeper learns in his sleep that the magic sleep has left him.
    const int awake_enough = skill == gsn_sleep ? POS_SLEEPING : POS_RESTING;
    // The table text is passed as an argument to a fixed format, so a percent sign in it is not
    // taken as a directive.
    if (has_text(row->wear_off))
        act(victim, nullptr, actor, TO_SELF | TO_CHAR, awake_enough, "%s", row->wear_off);
    // The lower position for magic sleep applies to the victim's own line only; onlookers must be
    // at least resting.
    if (has_text(row->wear_off_room))
        act(victim, nullptr, actor, TO_ROOM, POS_RESTING, "%s", row->wear_off_room);
}
