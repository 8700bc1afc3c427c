// The change of body: the morph command, the step engine that the wear-off
// of the transformation affect drives, entering and leaving a form, and the
// return to the own body at death.
#include "forms.h"

#include <cmath>

#include "act.h"
#include "act_obj.h"
#include "affects.h"
#include "arguments.h"
#include "comm.h"
#include "fight.h"
#include "group.h"
#include "handlers.h"
#include "interp.h"
#include "keywords.h"
#include "learning.h"
#include "mem.h"
#include "random.h"
#include "riding.h"
#include "save.h"
#include "skills.h"
#include "spell_classes.h"
#include "stats.h"
#include "util.h"
#include "wear.h"

namespace {

// Set while a dying lycanthrope is turned back: no position rule and no
// roll holds the steps back.
bool death_change = false;

// Holds death_change on for the length of a scope. The destructor puts back the previous value
// instead of false, so an inner scope that ends does not switch the flag off for an outer one.
// Copying is deleted because a second destructor run would restore the flag twice.
class DeathChange {
public:
    DeathChange() : previous_(death_change) { death_change = true; }
    ~DeathChange() { death_change = previous_; }
    DeathChange(const DeathChange&) = delete;
    DeathChange& operator=(const DeathChange&) = delete;

private:
    bool previous_;
};

// Works only while the form skills have consecutive numbers from gsn_basilisk to gsn_hamster; a
// skill numbered inside that range is taken for a form. While gsn_basilisk is not positive, no
// number matches.
bool is_form_skill(int sn)
{
    return gsn_basilisk > 0 && sn >= gsn_basilisk && sn <= gsn_hamster;
}

// The pointer must point into transmutter_forms, since the index is plain pointer subtraction.
int row_index(const TRANSMUTTER_FORM* form)
{
    return int(form - transmutter_forms);
}

// The row whose prototype is the character's body; null in its own body.
const TRANSMUTTER_FORM* current_row(CHAR_DATA* ch)
{
    if (!ch->form)
        return nullptr;
    // The distance of the vnum from FORM_FIRST_VNUM is the row number. The range test comes before
    // the table access, and the prototype comparison rejects a body whose vnum falls in the range
    // but which is not that row's prototype. Null can therefore also mean a body outside the
    // table.
    const int row = ch->form->vnum - FORM_FIRST_VNUM;
    if (row < 0 || row >= FORM_COUNT || transmutter_forms[row].prototype != ch->form)
        return nullptr;
    return &transmutter_forms[row];
}

// Gives 0 for a null row as well as for a row without a skill, so callers test for a positive
// number instead of checking the row first.
int form_skill_number(const TRANSMUTTER_FORM* form)
{
    return form && form->form_skill ? *form->form_skill : 0;
}

// The index of the first record of the transformation affect, or -1.
int morph_affect_at(const CHAR_DATA* ch)
{
    for (unsigned i = 0; i < ch->affected.size(); ++i)
        if (is_form_skill(ch->affected[i].type))
            return int(i);
    return -1;
}

// The record of the group opened at `first` with the apply, or null.
AFFECT* group_record(CHAR_DATA* ch, int first, int apply)
{
    // The records of one affect are expected to lie next to each other: the search stops at the
    // first record of another type. The result points into ch->affected, so it must not be kept
    // across anything that adds or removes affects.
    const int skill = ch->affected[unsigned(first)].type;
    for (unsigned i = unsigned(first); i < ch->affected.size() && ch->affected[i].type == skill; ++i)
        if (ch->affected[i].apply == apply)
            return &ch->affected[i];
    return nullptr;
}


// ---------------------------------------------------------------------------
// Hit points, mana and movement keep their share of the maximum

struct Shares {
    // Fractions of the maximum, where 1.0 is full.
    double hit, mana, move;
};

// A maximum of zero or less counts as a full share, which avoids dividing by zero.
double share(int value, int max)
{
    return max > 0 ? double(value) / double(max) : 1.0;
}

// Must run before reset_char_race_traits, while the maxima are still those of the old body;
// apply_shares then scales the new maxima.
Shares remember_shares(const CHAR_DATA* ch)
{
    return {share(ch->hit, ch->max_hit), share(ch->mana, ch->max_mana), share(ch->move, ch->max_move)};
}

void apply_shares(CHAR_DATA* ch, const Shares& s)
{
    // With 50 of 200 hit points the share is 0.25, so a new maximum of 120 gives 30. The floor of
    // 1 matters for small shares: 1 of 500 against a maximum of 100 rounds to 0, which would kill
    // by changing shape. Hit points at or below zero are left as they are.
    if (ch->hit > 0)
        ch->hit = std::max(1, int(std::lround(ch->max_hit * s.hit)));
    ch->mana = int(std::lround(ch->max_mana * s.mana));
    ch->move = int(std::lround(ch->max_move * s.move));
    ch->recalc();
    ch->comm &= ~(COMM_SHELL | COMM_MULTIATTACK);
}

// The venom the glands put on the weapons dries up.
void remove_gland_poison(CHAR_DATA* ch)
{
    for (int loc : {WEAR_WIELD, WEAR_SECONDARY}) {
        OBJ_DATA* obj = worn_object(ch, loc);
        if (!obj || gsn_poison <= 0)
            continue;
        bool removed = false;
        // The index moves on only when nothing was erased, because erasing shifts the next record
        // into the current place.
        for (unsigned i = 0; i < obj->affected.size();) {
            const AFFECT& af = obj->affected[i];
            // Poison of another origin stays on the weapon.
            if (af.type == gsn_poison && af.origin == AFFECT_FROM_SKILL) {
                obj->affected.erase(i, 1);
                removed = true;
            } else {
                ++i;
            }
        }
        // One recalculation after the loop covers all the records removed from this weapon.
        if (removed)
            obj->recalc_and_wearer();
    }
}

// A snapshot of the list, so that fit_carried_objects can take things off while it walks without
// depending on next_content of an object that may have moved.
Vector<OBJ_DATA*> carried_objects(CHAR_DATA* ch)
{
    Vector<OBJ_DATA*> objects;
    for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content)
        objects.push_back(obj);
    return objects;
}

// Worn objects stay on a new body only by the claws or the skin skill; a
// few potions and pills become glands.
void fit_carried_objects(CHAR_DATA* ch)
{
    // One gland for each full ten points of skill: 75 allows 7, and below 10 there are none.
    const int glands = get_skill(ch, gsn_gland_transformation) / 10;
    int marked_glands = 0;
    for (OBJ_DATA* obj : carried_objects(ch)) {
        // Taking off an earlier object may have affected this one, so each entry of the snapshot
        // is checked again before use.
        if (!obj->valid || obj->carried_by != ch)
            continue;
        if (obj->wear_loc == WEAR_NONE) {
            // The roll comes last, so it is made only for a potion or pill while a gland is still
            // free. A failed roll uses up no gland, and the next potion or pill gets its own
            // chance.
            if ((obj->item_type == ITEM_POTION || obj->item_type == ITEM_PILL) && marked_glands < glands &&
                skill_roll(ch, gsn_gland_transformation, 6)) {
                obj->extra_flags |= ITEM_VIS_DEATH;
                ++marked_glands;
            }
            continue;
        }
        // Floating objects are neither rolled for nor marked; they stay where they are.
        if (obj->wear_loc == WEAR_FLOAT)
            continue;
        const bool weapon = obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON;
        const bool kept = weapon ? skill_roll(ch, gsn_claws_transformation, 3)
                                 : skill_roll(ch, gsn_skin_transformation, 6);
        // The mark records that the object became part of the body. leave_form clears it again,
        // except where the prototype carries it.
        if (kept)
            obj->extra_flags |= ITEM_VIS_DEATH;
        else
            obj->take_off(DROP_FORCED);
    }
}

// ---------------------------------------------------------------------------
// The steps

// What the body is changing into.
struct TargetBody {
    int size;
    int64_t form_flags;
    int64_t parts;
};

// One body part with the texts for losing and growing it. The order of the rows in the tables
// below is the order in which the steps happen.
struct PartStep {
    int64_t bit;
    const char* lose;
    const char* grow;
};

constexpr PartStep covering_steps[] = {
    {PART_SCALES, "С $c-tr слезает чешуя.", "$c-Ti покрывае$yшься|тся| чешуёй."},
    {PART_FEATHERS, "У $c-tr выпадают перья.", "$c-Ti покрывае$yшься|тся| перьями."},
    {PART_COAT, "У $c-tr облезает шерсть.", "$c-Ti покрывае$yшься|тся| шерстью."},
    {PART_SHELL, "У $c-tr рассыпается панцирь.", "У $c-tr появляется панцирь."},
};

constexpr PartStep body_steps[] = {
    {PART_ARMS, "У $c-tr исчезают руки.", "У $c-tr появляются руки."},
    {PART_TAIL, "У $c-tr укорачивается хвост, а потом и вовсе исчезает.", "У $c-tr вырастает хвост."},
    {PART_TUSKS, "У $c-tr укорачиваются бивни, а потом и вовсе исчезают.", "У $c-tr вырастают бивни."},
    {PART_CLAWS, "У $c-tr пропадают когти.", "У $c-tr вырастают когти."},
    {PART_FANGS, "У $c-tr пропадают клыки.", "У $c-tr вырастают клыки."},
    {PART_WINGS, "У $c-tr усыхают крылья.", "У $c-tr вырастают крылья."},
};

// The flags are tested in order and the first match decides. Legs without any of the three flags
// count as four, and without PART_LEGS the flags do not matter.
int leg_count(int64_t parts, int64_t form_flags)
{
    if (!(parts & PART_LEGS))
        return 0;
    if (form_flags & FORM_BIPED)
        return 2;
    if (form_flags & FORM_INSECT)
        return 6;
    if (form_flags & FORM_SPIDER)
        return 8;
    return 4;
}

// Takes new count minus old count: from two legs to eight is 6, from six to four is -2.
const char* leg_count_text(int difference)
{
    switch (difference) {
    case 2: return "У $c-tr появляются ещё две ноги.";
    case 4: return "У $c-tr появляются ещё четыре ноги.";
    case 6: return "У $c-tr появляется ещё шесть ног.";
    case 8: return "У $c-tr появляется ещё восемь ног.";
    case -2: return "У $c-tr исчезают две ноги.";
    case -4: return "У $c-tr исчезают четыре ноги.";
    case -6: return "У $c-tr исчезает шесть ног.";
    case -8: return "У $c-tr исчезает восемь ног.";
    default: return "У $c-tr что-то происходит с ногами.";
    }
}

// Shown ends the current run after its message, Silent changed something without a text and lets
// run_steps look for the next difference, and None means the change is complete.
enum class StepResult { Shown, Silent, None };

// Performs the first difference between the body and the target; the text
// of a shown step in `text`.
StepResult change_one_thing(CHAR_DATA* ch, const TargetBody& target, AFFECT* size_record, const char*& text)
{
    // Old coverings go before new ones grow, one per call. From scales to a coat takes two steps:
    // the first call drops the scales, the next finds no covering left to lose and grows the coat.
    if ((ch->parts & PART_COVERINGS) != (target.parts & PART_COVERINGS)) {
        for (const PartStep& step : covering_steps)
            if (ch->parts & step.bit) {
                ch->parts &= ~step.bit;
                text = step.lose;
                return StepResult::Shown;
            }
        for (const PartStep& step : covering_steps)
            if (target.parts & step.bit) {
                ch->parts |= step.bit;
                text = step.grow;
                return StepResult::Shown;
            }
    }
    // The first differing row is toggled. The text is chosen after the toggle, so a bit that is
    // now set means the part has just grown.
    for (const PartStep& step : body_steps)
        if ((ch->parts & step.bit) != (target.parts & step.bit)) {
            ch->parts ^= step.bit;
            text = (ch->parts & step.bit) ? step.grow : step.lose;
            return StepResult::Shown;
        }
    // The form flags are taken over together with the legs, so new legs appear in the target's
    // number at once and the leg count step below finds nothing more to do.
    if ((ch->parts & PART_LEGS) != (target.parts & PART_LEGS)) {
        ch->parts ^= PART_LEGS;
        ch->form_flags = target.form_flags;
        text = (ch->parts & PART_LEGS) ? "У $c-tr появляются ноги." : "У $c-tr исчезают ноги.";
        return StepResult::Shown;
    }
    if ((ch->form_flags & FORM_LEGS_MASK) != (target.form_flags & FORM_LEGS_MASK)) {
        // Must be computed before the flags are overwritten, since it reads the old ones. The
        // difference is 0 when, for example, neither body has legs; the flags are still copied,
        // but there is nothing to tell.
        const int difference = leg_count(target.parts, target.form_flags) - leg_count(ch->parts, ch->form_flags);
        ch->form_flags = target.form_flags;
        if (difference == 0)
            return StepResult::Silent;
        text = leg_count_text(difference);
        return StepResult::Shown;
    }
    // Size moves by one per step through the modifier of the affect's size record, not by writing
    // ch->size; the recalculation in run_steps follows. Two sizes up therefore take two steps.
    // Without a size record the difference is ignored and the change counts as complete.
    if (ch->size != target.size && size_record) {
        const bool grows = ch->size < target.size;
        size_record->modifier += grows ? 1 : -1;
        text = grows ? "$c-Ti на глазах увеличивае$yшься|тся| в размерах."
                     : "$c-Ti на глазах уменьшае$yшься|тся| в размерах.";
        return StepResult::Shown;
    }
    return StepResult::None;
}

// The innate traits of the body it is in again, and the affect ends the
// default way, with its wear-off texts.
bool abort_change(int skill, CHAR_DATA* actor, CHAR_DATA* ch)
{
    // The steps wrote parts and form flags directly into the character, so ending the affect alone
    // would not undo them.
    reset_char_race_traits(ch, false);
    // Looked up after the reset, so that the type comes from the affect as it is now; the passed
    // skill serves when there is none.
    const int at = morph_affect_at(ch);
    const int sn = at >= 0 ? ch->affected[unsigned(at)].type : skill;
    // The qualified call goes to the base class method. A call through the override with a null
    // actor would land in run_steps and start another step.
    return Class_spell_morphing::object.CastFunctor::remove_affect(sn, actor, ch, nullptr);
}

// What a body grew with or wears is no spell to shake off.
constexpr int UNSHAKEABLE_ORIGINS = AFFECT_FROM_RACESKILL | AFFECT_FROM_EQUIPMENT | AFFECT_FROM_RUNE | AFFECT_FROM_BIO;

// A completed change may shake one harmful spell off.
void shake_off_spell(CHAR_DATA* ch)
{
    // An affect may have several records; each type gets one chance, not one per record.
    Vector<int> tried;
    for (unsigned i = 0; i < ch->affected.size(); ++i) {
        const AFFECT af = ch->affected[i];
        // Guards the index into skill_table.
        if (af.type <= 0 || af.type >= MAX_SKILL)
            continue;
        bool seen = false;
        for (int sn : tried)
            seen |= sn == af.type;
        if (seen)
            continue;
        // Noted before the filters below, so the first record of a type decides for the whole
        // type: if it is ruled out, later records of that type are not looked at.
        tried.push_back(af.type);
        const SKILL_ENTRY& row = skill_table[af.type];
        if ((af.origin & UNSHAKEABLE_ORIGINS) || !(row.target & TAR_ATTACK) || af.duration < 0)
            continue;
        if (af.type == gsn_gray_walls || af.type == gsn_hole)
            continue;
        const int kind = row.damage_kind;
        if (kind == 9 || kind == 10 || kind == 12 || kind == 18)
            continue;
        // Kind 0 has a flat base of 50; other kinds add the resistance, up to a base of 100. A
        // resistance of 20 gives 70. At level 40 against a spell of level 50 that becomes 60, and
        // the spell goes if random_percent returns 60 or less. SKILL_SUPERCLASS halves the base
        // before the levels count.
        int d = kind == 0 ? 50 : std::min(100, 50 + ch->resistance(kind, true, true));
        if (row.flags & SKILL_SUPERCLASS)
            d /= 2;
        if (d + ch->level - af.level >= random_percent()) {
            // Returning at once keeps it to one spell and avoids going on with an index into a
            // list that has just changed.
            remove_spell_effect(af.type, nullptr, ch, nullptr);
            return;
        }
    }
}

// No difference is left: the body is the target's.
bool complete_change(CHAR_DATA* ch, int skill, int target)
{
    // The records go first, because the size modifier gathered during the steps would otherwise
    // still lie on top of the finished body.
    ch->affected.remove_type(skill);
    ch->recalc();
    // A negative target stands for the own body. Any other value indexes the form table directly,
    // so the caller must have checked it against FORM_COUNT.
    if (target < 0) {
        leave_form(ch);
        act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD, "Ты возвращаешься в нормальный вид.");
    } else {
        enter_form(ch, &transmutter_forms[target]);
        act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD, "Ты окончательно превращаешься в $cv.");
    }
    act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "Оборотень окончательно превращается в $cv.");
    release_hold(ch, false, false);
    // Releasing the hold may have consequences for the character, hence the new test of valid here
    // and below. At death the position is already POS_DEAD, so no spell is shaken off then.
    if (ch->valid && ch->position != POS_DEAD)
        shake_off_spell(ch);
    if (ch->valid && (ch->comm & COMM_CRUSHVICT) && ch->fighting)
        release_hold(ch->fighting, false, false);
    return true;
}

// Performs one visible step per call, or finishes the change. It loops only after a silent step,
// and then the position and skill rolls are made again.
bool run_steps(int skill, CHAR_DATA* ch)
{
    for (;;) {
        const int at = morph_affect_at(ch);
        if (at < 0) {
            // Without the affect there is no target to work towards. In life the change is
            // aborted; at death the form is dropped directly, so that the body still comes back.
            if (!death_change)
                return abort_change(skill, nullptr, ch);
            log_bug("Bug trap in lycanthrope_death: not found morphing affect for %s", ch->name);
            leave_form(ch);
            return true;
        }
        const int sn = ch->affected[unsigned(at)].type;
        // A position below sleeping aborts the change, and so does any failed roll. A sleeper
        // needs no roll; a fighter who passes the battle roll still faces the awake roll.
        if (!death_change) {
            bool holds = ch->position >= POS_SLEEPING;
            if (holds && ch->position == POS_FIGHTING)
                holds = skill_roll(ch, gsn_battle_transformation, 2);
            if (holds && ch->position > POS_SLEEPING)
                holds = skill_roll(ch, gsn_awake_transformation, 2);
            if (!holds || !ch->valid)
                return abort_change(sn, nullptr, ch);
        }

        AFFECT* timing = &ch->affected[unsigned(at)];
        // Rearms the affect instead of letting it end, so its next wear-off brings the next step.
        timing->duration = 8;
        const AFFECT* target_record = group_record(ch, at, APPLY_FORM_TARGET);
        // A missing target record is treated like -1, the way back to the own body.
        const int target = target_record ? target_record->modifier : -1;
        TargetBody body{};
        if (target >= 0 && target < FORM_COUNT && transmutter_forms[target].prototype) {
            const MOB_INDEX_DATA* proto = transmutter_forms[target].prototype;
            body = {proto->size, proto->form_flags, proto->parts};
        } else if (ch->race) {
            body = {ch->race->size, ch->race->form, ch->race->parts};
        } else {
            // With neither a form nor a race to aim for, the body is its own target. No difference
            // is found and the change completes at once.
            body = {ch->size, ch->form_flags, ch->parts};
        }

        const char* text = nullptr;
        switch (change_one_thing(ch, body, group_record(ch, at, APPLY_FORM_SIZE), text)) {
        case StepResult::Silent:
            continue;
        case StepResult::None:
            // An index past the end of the table is turned into -1, which keeps complete_change
            // from reading outside it.
            return complete_change(ch, sn, target < FORM_COUNT ? target : -1);
        case StepResult::Shown:
            break;
        }
        act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD, "%s", text);
        act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "%s", text);
        ch->recalc();
        if (skill_roll(ch, gsn_fast_transformation, 2)) {
            // The affect is looked up anew because the recalculation and the roll came in between.
            // A quarter of 8 makes the next step due after 2.
            const int now = morph_affect_at(ch);
            if (now >= 0)
                ch->affected[unsigned(now)].duration /= 4;
        }
        return true;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The step engine

bool Class_spell_morphing::remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const
{
    // Calls on an object, or without a victim, have no body to change and take the default path.
    if (obj || !victim)
        return CastFunctor::remove_affect(skill, actor, victim, obj);
    // The actor tells the two uses apart. With one, somebody is ending the affect and the change
    // is broken off; do_morph passes the character itself for this. Without one it is a wear-off,
    // which advances the change by a step; lycanthrope_death passes null to get the same.
    if (actor)
        return abort_change(skill, actor, victim);
    return run_steps(skill, victim);
}

// ---------------------------------------------------------------------------
// Entering and leaving

void enter_form(CHAR_DATA* ch, const TRANSMUTTER_FORM* form)
{
    if (!ch || !form || !form->prototype || ch->form == form->prototype)
        return;
    // Must be read before ch->form is replaced. A form without a race of its own falls back to the
    // character's race, here and for the new form.
    RACE_DATA* old_race = ch->form && ch->form->race ? ch->form->race : ch->race;
    ch->form = form->prototype;
    // Outside a room only the form pointer is set; traits, objects and points stay untouched.
    if (!ch->in_room)
        return;
    const Shares shares = remember_shares(ch);
    reset_char_race_traits(ch, false);
    fit_carried_objects(ch);
    RACE_DATA* new_race = form->prototype->race ? form->prototype->race : ch->race;
    const PCRACE_DATA* old_pc = old_race ? old_race->pc_race : nullptr;
    const PCRACE_DATA* new_pc = new_race ? new_race->pc_race : nullptr;
    // Followers stay when both bodies have the same player race record, or both have none.
    if (old_pc != new_pc)
        release_charmed(ch);
    // Venom on the weapons survives only in a form that may use the venom bite.
    if (gsn_venom_bite <= 0 || !form->allowed[gsn_venom_bite])
        remove_gland_poison(ch);
    // Last, because taking objects off and resetting the traits can both move the maxima.
    apply_shares(ch, shares);
}

void leave_form(CHAR_DATA* ch)
{
    if (!ch || !ch->form)
        return;
    ch->form = nullptr;
    if (!ch->in_room)
        return;
    const Shares shares = remember_shares(ch);
    reset_char_race_traits(ch, false);
    // A body part keeps the mark its prototype gives it; only what the form
    // marked loses it.
    for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content)
        if (!obj->prototype || !(obj->prototype->extra_flags & ITEM_VIS_DEATH))
            obj->extra_flags &= ~ITEM_VIS_DEATH;
    // Unconditional, unlike in enter_form, where the races are compared first.
    release_charmed(ch);
    remove_gland_poison(ch);
    apply_shares(ch, shares);
}

void lycanthrope_death(CHAR_DATA* ch)
{
    if (!ch || !ch->form)
        return;
    const int at = morph_affect_at(ch);
    if (at >= 0) {
        // A change already under way is redirected to the own body and goes on from the parts it
        // has now.
        if (AFFECT* target = group_record(ch, at, APPLY_FORM_TARGET))
            target->modifier = -1;
    } else if (const int sn = form_skill_number(current_row(ch)); sn > 0) {
        // With no change running, one is started with the skill of the current form, so that death
        // uses the same steps as a voluntary return.
        char_add_affect_secs(ch, JOIN_STRONGER, sn, MORPH_AFFECT_KIND, 1, ch->level,
                             {{APPLY_FORM_TARGET, -1}, {APPLY_FORM_SIZE, 0},
                              {APPLY_AFFECT_BITS, int64_t(AFF_MORPHING)}});
    }
    // Must stand before the steps: with the position set to POS_DEAD, run_steps would otherwise
    // abort each of them. The flag is restored on every way out of the function.
    DeathChange forced;
    remove_gland_poison(ch);
    ch->position = POS_DEAD;
    // Every step shrinks the difference, so the body is back within a few
    // dozen steps; the bound only guards against a step that changes nothing.
    for (int guard = 0; ch->form && ch->valid && guard < 64; ++guard) {
        const int now = morph_affect_at(ch);
        // If the affect has vanished, the skill of the current form keeps the loop going. If that
        // is missing too, the form is left without steps.
        const int sn = now >= 0 ? ch->affected[unsigned(now)].type : form_skill_number(current_row(ch));
        if (sn <= 0) {
            leave_form(ch);
            break;
        }
        // The null actor makes this a wear-off, so it steps forward instead of aborting.
        remove_spell_effect(sn, nullptr, ch, nullptr);
    }
}

// ---------------------------------------------------------------------------
// The command

bool do_morph(CHAR_DATA* ch, char* argument)
{
    if (!(ch->act & ACT_LYCANTHROPE)) {
        write_to_char("Ты - не оборотень.\r\n", ch);
        return false;
    }
    char word[COMMAND_WORDS_SIZE];
    char* rest = split_first_word(argument, word);
    if (word[0] && keyword_matches(ch, word, "information|statistic|информация|статистика")) {
        show_form_information(ch, rest);
        return false;
    }

    // The two variables answer different questions: target says where the change goes, with -1 for
    // the own body, while row says whose skill is tested. On the way back, row is therefore the
    // form being left.
    const TRANSMUTTER_FORM* row = nullptr;
    int target = -1;
    if (word[0]) {
        row = form_by_name(ch, word);
        if (!row) {
            print_to_char(ch, "%s {x- неизвестная форма.\r\n", word);
            return false;
        }
        if (ch->form && ch->form == row->prototype) {
            write_to_char("Ты уже находишься в этом обличье.\r\n", ch);
            return false;
        }
        target = row_index(row);
    } else {
        if (!ch->form) {
            write_to_char("Ты уже находишься в нормальном обличье.\r\n", ch);
            return false;
        }
        row = current_row(ch);
    }

    // During a change, the command breaks it off, whichever valid form was named. Passing the
    // character as actor is what selects the abort.
    if (uint64_t(ch->affected_by) & AFF_MORPHING) {
        const int at = morph_affect_at(ch);
        if (at >= 0)
            remove_spell_effect(ch->affected[unsigned(at)].type, ch, ch, nullptr);
        return false;
    }
    // Not asked on the way back to the own body, where target is -1. A character without a room
    // counts as indoors and is refused.
    if (target >= 0 && row->prototype && (row->prototype->form_flags & FORM_FISH)) {
        const int sector = ch->in_room ? ch->in_room->sector : SECT_INSIDE;
        if (sector != SECT_WATER_SWIM && sector != SECT_WATER_NOSWIM && sector != SECT_UNDERWATER) {
            write_to_char("Такую форму можно принять только в воде.\r\n", ch);
            return false;
        }
    }
    // Magical sleep blocks the command; ordinary sleep does not, and even spares the awake factor
    // below.
    if (uint64_t(ch->affected_by) & AFF_SLEEP) {
        write_to_char("Тебя усыпили, в таком состоянии ты не можешь менять формы.\r\n", ch);
        return false;
    }

    const int sn = form_skill_number(row);
    const bool fighting = ch->fighting != nullptr;
    const bool awake = ch->position != POS_SLEEPING;
    // Each hindrance scales the chance with integer division. A form skill of 80 with battle 50
    // and awake 75 gives 80, then 40, then 30. A fighter is normally awake as well and pays both.
    int chance = sn > 0 ? get_skill(ch, sn) : 0;
    if (fighting)
        chance = chance * get_skill(ch, gsn_battle_transformation) / 100;
    if (awake)
        chance = chance * get_skill(ch, gsn_awake_transformation) / 100;

    const bool success = sn > 0 && chance >= random_percent();
    if (success) {
        // Success only attaches the affect; the body itself changes step by step as the affect
        // wears off. The size record starts at 0 and gathers the size steps.
        char_add_affect_secs(ch, JOIN_STRONGER, sn, MORPH_AFFECT_KIND, 1, ch->level,
                             {{APPLY_FORM_TARGET, target}, {APPLY_FORM_SIZE, 0},
                              {APPLY_AFFECT_BITS, int64_t(AFF_MORPHING)}});
        write_to_char("Ты начинаешь превращение.\r\n", ch);
        release_hold(ch, false, false);
        unlink_rider(ch, true);
        if (uint64_t(ch->affected_by) & AFF_HIDE)
            ch->remove_affect_type(gsn_hide);
    } else {
        write_to_char("Ты пытаешься начать превращение, но ничего не происходит.\r\n", ch);
        // The failure delay is at least 12 and does not shorten a longer one already running.
        ch->wait = std::max(ch->wait, 12);
    }
    // A hopeless attempt teaches nothing. A chance of 1 or more also implies a positive sn, so
    // learn_by_use gets a real skill.
    if (chance >= 1) {
        learn_by_use(ch, sn, success, 2);
        if (fighting)
            learn_by_use(ch, gsn_battle_transformation, success, 2);
        if (awake)
            learn_by_use(ch, gsn_awake_transformation, success, 2);
    }
    // Every path of the command returns false, a successful start included.
    return false;
}
