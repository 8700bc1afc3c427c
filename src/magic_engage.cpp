// The cast record, running a spell object, the victim's reaction to a cast,
// the permission checks spells share and the spells of magic objects.
#include "magic.h"

#include "act.h"
#include "character.h"
#include "clans.h"
#include "comm.h"
#include "fight.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "group.h"
#include "mem.h"
#include "necros.h"
#include "periodic_standins.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "spells.h"
#include "stats.h"
#include "knight.h"

namespace {

// The guild-skill refusal of the item path was told during this command.
constexpr uint32_t CAST_STATE_GUILD_TOLD = 0x4;
// High row flag: cast directly, the spell does not start a fight.
constexpr uint64_t SKILL_DIRECT_NO_FIGHT = 0x2;

constexpr int64_t AFF_CHARMED = int64_t(AFF_CHARM);

// Numbers outside the table have no row.
const SKILL_ENTRY* row_of(int skill)
{
    // Zero counts as outside the table too, so skill 0 and MAX_SKILL both give null, and callers
    // must test for null before reading a flag.
    return skill > 0 && skill < MAX_SKILL ? &skill_table[skill] : nullptr;
}

// A number without a row yields 0, so each mask test on the result fails and the skill counts as
// neither offensive nor beneficial.
int target_flags(int skill)
{
    const SKILL_ENTRY* row = row_of(skill);
    return row ? row->target : 0;
}

// This is not the opposite of beneficial_row: a row may carry both bits or neither, so callers
// test the two separately.
bool offensive_row(int skill)
{
    return target_flags(skill) & TAR_ATTACK;
}

bool beneficial_row(int skill)
{
    return target_flags(skill) & TAR_DEFENSIVE;
}

bool charmed(const CHAR_DATA* ch)
{
    return ch->affected_by & AFF_CHARMED;
}

// The permission checks below pass verbose through to here, so the same check can serve as a
// silent query.
void tell(CHAR_DATA* ch, bool verbose, const char* text)
{
    if (verbose && ch)
        write_to_char(text, ch);
}

// A source the victim takes for the caster's own doing.
bool own_will_or_secondary(int source)
{
    return source & CAST_OWN_WILL_OR_SECONDARY;
}

} // namespace

// ---------------------------------------------------------------------------
// The cast record

CastContext::CastContext(int skill_, int level_, CHAR_DATA* caster_, CHAR_DATA* victim_, int source_)
    : skill(skill_), level(level_), target_kind(CAST_TARGET_CHAR), caster(caster_), victim(victim_),
      source(source_)
{
    // The victim's room wins over the caster's, so a cast at somebody elsewhere acts where the
    // victim stands. With neither of them the room is null.
    room = victim ? victim->in_room : caster ? caster->in_room : nullptr;
}

// The room is the caster's even when the object lies elsewhere, and null without a caster.
CastContext::CastContext(int skill_, int level_, CHAR_DATA* caster_, OBJ_DATA* obj_, int source_)
    : skill(skill_), level(level_), target_kind(CAST_TARGET_OBJ), caster(caster_), obj(obj_), source(source_)
{
    room = caster ? caster->in_room : nullptr;
}

CastContext::CastContext(int skill_, int level_, CHAR_DATA* caster_, const char* text_, int source_)
    : skill(skill_), text(text_ ? text_ : ""), level(level_), target_kind(CAST_TARGET_TEXT), caster(caster_),
      source(source_)
{
    room = caster ? caster->in_room : nullptr;
}

// Returns false when the precheck or a reflection stopped the spell before perform. The precheck
// runs first, so a cast that fails it never reaches reflect_magic. The arguments of perform are
// read from the record only after both steps.
bool CastContext::invoke(int flags)
{
    const CastFunctor& spell = spell_object(skill);
    if ((flags & INVOKE_PRECHECK) && !spell.precheck(skill, level, caster, victim, obj, source, room, *this))
        return false;
    if ((flags & INVOKE_DEFLECT) && reflect_magic(*this))
        return false;
    spell.perform(skill, level, caster, victim, obj, source, room, *this);
    return true;
}

// ---------------------------------------------------------------------------
// Casts from inside a spell body

namespace {

// The secondary cast shares the caster, text and state of the cast it
// comes from; having engaged one victim says nothing of another.
void run_secondary(const CastContext& from, CastContext& cast)
{
    cast.text = from.text;
    cast.state = from.state;
    // Example: a cast that engaged A and then casts on B drops the bit, so start_fight can still
    // engage B. A second cast on A keeps it and does not engage him again.
    if (cast.target_kind != CAST_TARGET_CHAR || cast.victim != from.victim)
        cast.state &= ~CAST_STATE_ENGAGED;
    // Only the precheck is asked for, so secondary casts are not passed to reflect_magic here.
    cast.invoke(INVOKE_PRECHECK);
}

} // namespace

// The nested record gets its own skill, level and victim but this record's caster. It dies when
// the call returns, and its state bits are not copied back here.
void CastContext::cast_on_char(int skill_, int level_, CHAR_DATA* victim_)
{
    CastContext cast(skill_, level_, caster, victim_, AFFECT_FROM_SECONDARY);
    run_secondary(*this, cast);
}

void CastContext::cast_on_obj(int skill_, int level_, OBJ_DATA* obj_)
{
    CastContext cast(skill_, level_, caster, obj_, AFFECT_FROM_SECONDARY);
    run_secondary(*this, cast);
}

void CastContext::cast_on_text(int skill_, int level_, const char* text_)
{
    CastContext cast(skill_, level_, caster, text_, AFFECT_FROM_SECONDARY);
    // run_secondary is not used because it would overwrite the new text with the text of the outer
    // cast. A text names no victim, so the engaged bit is dropped.
    cast.state = state & ~CAST_STATE_ENGAGED;
    cast.invoke(INVOKE_PRECHECK);
}

// ---------------------------------------------------------------------------
// The victim's reaction

int CastContext::provoke(CHAR_DATA* given, bool direct, int damage_flags)
{
    // A null argument means the cast's own victim. Passing somebody else clears the engaged bit,
    // so a spell that works through several people can engage each of them in turn.
    CHAR_DATA* v = given ? given : victim;
    if (given && given != victim)
        state &= ~CAST_STATE_ENGAGED;
    // Nobody reacts without a caster, to his own spell, when already fighting the caster, or when
    // dead. The spell itself goes on in these cases.
    if (!caster || !v || v == caster || v->fighting == caster || is_dead_or_invalid(v))
        return PROVOKE_GO_ON;
    if (!offensive_row(skill) && !beneficial_row(skill))
        return PROVOKE_GO_ON;
    // One's own pet does not turn on its master.
    if (v->master == caster && (v->is_npc() || charmed(v)))
        return PROVOKE_GO_ON;

    // After the test above, a row without the beneficial bit must be offensive. A row with both
    // bits takes the helping path further down.
    if (!beneficial_row(skill)) {
        // A masterless mobile holds a grudge only when it noticed the cast.
        const bool deferred = v->is_npc() && !v->master;
        // Players and mobiles with a master are registered before the tests of sleep and
        // perception, so the attack counts even if they never notice it.
        if (!deferred)
            register_attack(caster, v);
        // start_fight would refuse a sleeper with PROVOKE_NOT_ENGAGED. Leaving here instead
        // returns PROVOKE_GO_ON.
        if (v->position <= POS_SLEEPING)
            return PROVOKE_GO_ON;
        if (!own_will_or_secondary(source)) {
            // How well the victim recognises an item cast depends on his own skill with that kind
            // of item. Sources other than wand and scroll use 100.
            const int alertness = source == AFFECT_FROM_WAND     ? get_skill(v, gsn_wands)
                                  : source == AFFECT_FROM_SCROLL ? get_skill(v, gsn_literacy)
                                                                 : 100;
            // Without AFF_DETECT_MAGIC the item cast goes unnoticed. With it, a skill of 40 gives
            // a threshold of 65, so a roll of 66 misses the cast. From a skill of 75 on the
            // threshold is at least 100, which a percent roll cannot exceed.
            if (!(v->affected_by & int64_t(AFF_DETECT_MAGIC)) || random_percent() > alertness + 25)
                return PROVOKE_GO_ON;
        } else {
            if (cast_is_silent)
                return PROVOKE_GO_ON;
            // An indirect effect that reaches a victim in another room starts no fight, while a
            // direct one goes on to start_fight, which handles differing rooms itself.
            if (!direct && v->in_room != caster->in_room)
                return PROVOKE_GO_ON;
        }
        // Reached only when the cast was noticed, so the masterless mobile is registered now.
        if (deferred)
            register_attack(caster, v);
        const SKILL_ENTRY* row = row_of(skill);
        // The attack has been registered by this point. The flag only holds back the fight.
        if (direct && row && (row->high_flags & SKILL_DIRECT_NO_FIGHT))
            return PROVOKE_GO_ON;
        return start_fight(v, damage_flags);
    }

    // Freeing somebody else's servant is treated as an attack on the master, so the master is
    // registered and fought, not the servant.
    if (skill == gsn_release_charm && v->master && v->master != caster) {
        register_attack(caster, v->master);
        return start_fight(v->master, damage_flags);
    }
    // Example: the caster heals a player who fights another player and a masterless wolf. The
    // other player is registered as attacked, the wolf is not. Both directions are tested because
    // an opponent may be fighting the target without being the target's own opponent.
    if (!is_neutral_help(caster, v, skill) && v->fighting && (v->is_pc() || v->master) && v->in_room) {
        // Whoever helps a fighter takes part in the fight.
        for (CHAR_DATA* rch = v->in_room->people; rch; rch = rch->next_in_room)
            if ((rch->fighting == v || v->fighting == rch) && (rch->is_pc() || rch->master))
                register_attack(caster, rch);
    }
    return PROVOKE_GO_ON;
}

int CastContext::start_fight(CHAR_DATA* v, int damage_flags)
{
    // These refusals come before the engaged bit is set, so a later call in the same cast may
    // still start the fight.
    if (!caster || !v || caster == v || is_dead_or_invalid(caster) || is_dead_or_invalid(v) ||
        v->position <= POS_SLEEPING)
        return PROVOKE_NOT_ENGAGED;
    // A fight needs both sides in one room. The attack is only reported, with a null attacker, and
    // the engaged bit stays clear.
    if (caster->in_room != v->in_room) {
        undead_report_attacked(nullptr, v, skill);
        return PROVOKE_NOT_ENGAGED;
    }
    // One cast engages its victim once.
    if (state & CAST_STATE_ENGAGED)
        return PROVOKE_NOT_ENGAGED;
    // Set before engage_victim, so the bit remains even when that call returns non-zero and the
    // cast does not try a second time.
    state |= CAST_STATE_ENGAGED;

    // When the caster is being ridden, the rider becomes the attacker and fights in the caster's
    // place.
    CHAR_DATA* attacker = caster->rider ? caster->rider : caster;
    // A non-zero result goes back to the caller unchanged and skips the start of the fight below.
    const int r = engage_victim(attacker, v, skill, 2, damage_flags);
    if (r != 0)
        return r;
    // Each side is set fighting only if it was idle, so somebody already busy with another
    // opponent keeps that opponent. If both were busy, nothing is reported to
    // undead_report_attacked.
    if (!attacker->fighting || !v->fighting) {
        if (!attacker->fighting)
            begin_fighting(attacker, v);
        if (!v->fighting)
            begin_fighting(v, attacker);
        undead_report_attacked(attacker, v, skill);
    }
    return PROVOKE_GO_ON;
}

// Goes straight to start_fight, without the registration and perception tests of provoke, and
// drops the result. A null victim is turned away there.
void CastContext::provoke_victim()
{
    if (!cast_is_silent)
        start_fight(victim, 0);
}

// True means help that takes no side: provoke then registers no attack on the target's opponents,
// and beneficial_spell_permitted skips the interference check.
bool is_neutral_help(CHAR_DATA* caster, CHAR_DATA* target, int skill)
{
    if (!target || skill < 1)
        return false;
    if (skill == gsn_remove_curse && !(target->affected_by & int64_t(AFF_CURSE)))
        return true;
    // One's own servant may be helped freely only while it is out of combat.
    if (target->is_npc() && caster && target->master == caster && !target->fighting)
        return true;
    // Either affect is enough. Curing poison on a sleeping target is neutral, while the same cure
    // on one who is awake and uncharmed is not.
    const bool helpless = target->affected_by & int64_t(AFF_SLEEP | AFF_CHARM);
    if (!helpless)
        return false;
    for (int cure : {gsn_cure_blindness, gsn_cure_disease, gsn_cure_poison, gsn_release_breath, gsn_release_vorpal,
                     gsn_release_dirt})
        if (skill == cure)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Permission

bool spell_allowed(CHAR_DATA* caster, int skill, bool verbose)
{
    // The forbidden flag is tested first so that a banned spell gets its own message. Skill 0 and
    // numbers beyond the table have no row and are refused as no spell.
    const SKILL_ENTRY* row = row_of(skill);
    if (row && (row->flags & SKILL_FORBIDDEN)) {
        tell(caster, verbose, "Прости, друг, но это заклинание временно запрещено {DБессмертными{w.\r\n");
        return false;
    }
    if (!row || !(row->flags & SKILL_SPELL)) {
        tell(caster, verbose, "Это не заклинание.\r\n");
        return false;
    }
    return true;
}

// A row with both bits must pass both checks, and one with neither needs only spell_allowed. The
// first refusal ends the call.
bool may_cast_at(CHAR_DATA* caster, CHAR_DATA* victim, bool verbose, int skill)
{
    if (!spell_allowed(caster, skill, verbose))
        return false;
    if (offensive_row(skill) && !offensive_spell_permitted(caster, victim, verbose, skill))
        return false;
    if (beneficial_row(skill) && !beneficial_spell_permitted(caster, victim, verbose, skill))
        return false;
    return true;
}

bool offensive_spell_permitted(CHAR_DATA* caster, CHAR_DATA* victim, bool verbose, int skill)
{
    if (!caster)
        return true;
    // Tested before the victim, so an area cast with no victim is refused in such a room as well.
    if (caster->in_room && (caster->in_room->room_flags & ROOM_SAFE)) {
        tell(caster, verbose, "Не в этой комнате.\r\n");
        return false;
    }
    if (!victim)
        return true;
    // A negative answer leaves the decision to the ordinary rules below. Otherwise the answer is
    // final: 1 permits and other values refuse, whatever the later checks would say.
    const int games = GameManager::instance().may_attack(caster, victim, verbose ? caster : nullptr);
    if (games >= 0)
        return games == 1;
    // A running fight needs no new permission, unless ordering_master is set. Then the target goes
    // through the checks below like a new one.
    if (victim == caster->fighting && !ordering_master)
        return true;
    // A necromancer may spread his contagion through his own servants.
    if (skill == gsn_necro_contagion && victim->undead && victim->master == caster)
        return true;
    if (attack_forbidden(caster, victim, verbose ? 0 : 1))
        return false;
    if (is_kill_steal(caster, victim)) {
        tell(responsible_char(caster), verbose, "Вороватое убийство запрещено.\r\n");
        return false;
    }
    return true;
}

bool beneficial_spell_permitted(CHAR_DATA* caster, CHAR_DATA* target, bool verbose, int skill)
{
    // A spell on oneself passes at once, but not while ordering_master is set.
    if (!caster || !target || (target == caster && !ordering_master))
        return true;
    const bool claimed = target->is_npc() && target->prototype &&
                         GameManager::instance().game_of_mob_index(target->prototype) != nullptr;
    if (claimed || is_kill_steal(caster, target)) {
        tell(caster, verbose, "У тебя ничего не получилось.\r\n");
        return false;
    }
    // Dual spells are held to stricter terms. A mobile must be in the caster's group. A player
    // must share both group and clan and, if charmed, have CONFIG_CANCEL on. A player without
    // pcdata counts as having it off.
    if ((target_flags(skill) & TAR_DUAL) && target != caster) {
        if (target->is_npc()) {
            if (!in_same_group(caster, target)) {
                tell(caster, verbose, "Это - не твой монстр.\r\n");
                return false;
            }
        } else {
            const bool cancel_on = target->pcdata && (target->pcdata->config & CONFIG_CANCEL);
            if (!in_same_group(caster, target) || !in_same_clan(caster, target) || (charmed(target) && !cancel_on)) {
                tell(caster, verbose, "Заклинания двойного действия заблокированы (config cancel off).\r\n");
                return false;
            }
        }
    }
    // provoke turns this spell into a fight with the master, so attacking the master must be
    // permitted first.
    if (skill == gsn_release_charm && target->master && target->master != caster &&
        attack_forbidden(caster, target->master, 2 | (verbose ? 0 : 1)))
        return false;
    if (is_neutral_help(caster, target, skill))
        return true;
    return !interference_forbidden(caster, target, verbose);
}

// The primary target gets no exemption as caster or group member, while other people of the group
// are spared. Only the primary's refusal is explained to the caster, so a crowded room does not
// flood him with messages.
bool area_spell_may_hit(CHAR_DATA* caster, CHAR_DATA* bystander, CHAR_DATA* primary, int skill)
{
    if (!bystander)
        return true;
    if (bystander != primary && (bystander == caster || (caster && in_same_group(caster, bystander))))
        return false;
    if (!offensive_spell_permitted(caster, bystander, bystander == primary, skill))
        return false;
    // A wild mobile lets those alone who have nothing to do with its fight.
    if (caster && caster->is_npc() && !caster->master && bystander->fighting != caster &&
        caster->fighting != bystander)
        return false;
    return true;
}

bool area_spell_may_help(CHAR_DATA* caster, CHAR_DATA* bystander, CHAR_DATA* primary, int skill)
{
    if (!beneficial_spell_permitted(caster, bystander, bystander == primary, skill))
        return false;
    if (!bystander || bystander == primary)
        return true;
    // The primary has already returned above, so a masquerade keeps only bystanders out of an area
    // blessing.
    if (bystander->affected_by & int64_t(AFF_MASQUERADE))
        return false;
    return !(caster && bystander->groups_fighting(caster));
}

// Messages appear only when the victim is the primary. do_brandish passes a null primary with a
// real victim, so its walk through the room is silent and offensive spells spare the caster's
// group.
bool may_item_cast_at(CHAR_DATA* caster, CHAR_DATA* victim, CHAR_DATA* primary, int skill)
{
    if (!spell_allowed(caster, skill, victim == primary))
        return false;
    if (offensive_row(skill) && !area_spell_may_hit(caster, victim, primary, skill))
        return false;
    if (beneficial_row(skill) && !area_spell_may_help(caster, victim, primary, skill))
        return false;
    return true;
}

// ---------------------------------------------------------------------------
// The spells of magic objects

namespace {

// No victim fits only an area spell, and a victim needs TAR_CHAR. TAR_SELF narrows that further to
// the caster himself.
bool fits_char(const CastContext& cast, int target)
{
    if (!cast.victim)
        return target & TAR_AREA;
    if (is_dead_or_invalid(cast.victim) || !(target & TAR_CHAR))
        return false;
    return !(target & TAR_SELF) || cast.victim == cast.caster;
}

// Where the object is decides which bit is needed: worn, carried or lying in a room. One inside a
// container needs only TAR_OBJ.
bool fits_obj(const OBJ_DATA* obj, int target)
{
    if (!obj || !obj->valid || !(target & TAR_OBJ))
        return false;
    if (obj->carried_by) {
        if (obj->wear_loc != WEAR_NONE)
            return target & TAR_OBJ_WORN;
        return target & (TAR_OBJ_INVENTORY | TAR_OBJ_INVENTORY2);
    }
    if (obj->in_room)
        return target & TAR_OBJ_ROOM;
    return true; // inside a container
}

bool fits_target(const CastContext& cast)
{
    // Skill 0 has no target bits, so it fits no character or object, but it does fit a text
    // target.
    const int target = cast.skill == 0 ? 0 : target_flags(cast.skill);
    switch (cast.target_kind) {
    case CAST_TARGET_CHAR:
        return fits_char(cast, target);
    case CAST_TARGET_OBJ:
        return fits_obj(cast.obj, target);
    default:
        return cast.skill == 0 || (target & (TAR_TEXT | TAR_AREA));
    }
}

} // namespace

// True tells the caller to go on with the next spell or victim, even when nothing was cast. False
// means the target died or was destroyed, and the item loops stop on it. The parameter is the
// user's success roll: when false, the permission is still checked but the spell is not released.
bool CastContext::cast_from_item(bool cast)
{
    // A target of the wrong kind skips this one spell and does not end the item's use.
    if (!fits_target(*this))
        return true;
    // Counted before the permission and success tests, so refused and failed spells are included.
    if (caster && caster->is_pc())
        fight_stats_add_casts(caster, 1);

    const SKILL_ENTRY* row = row_of(skill);
    if (row && (row->flags & SKILL_SUPERCLASS) && caster && !game_char_unrestricted(caster)) {
        if (!(state & CAST_STATE_GUILD_TOLD))
            write_to_char("Во время GQ нельзя использовать умения Гильдий.\r\n", caster);
        state |= CAST_STATE_GUILD_TOLD;
        return true;
    }

    if (may_cast_at(caster, victim, false, skill) && cast) {
        // The victim reacts before the spell takes effect, and the result is ignored, so the spell
        // goes on whether or not a fight began.
        provoke(nullptr, true, 0);
        if (!crowd_blocks_attack(caster, victim, skill, "$c-Td помешали - вокруг $Cr слишком большая толпа.", nullptr))
            invoke(INVOKE_DEFLECT | INVOKE_PRECHECK);
    }

    // The reaction or the spell may have killed the victim, so the state is looked at again after
    // both.
    if (target_kind == CAST_TARGET_CHAR && victim && is_dead_or_invalid(victim))
        return false;
    if (target_kind == CAST_TARGET_OBJ && (!obj || !obj->valid))
        return false;
    return true;
}
