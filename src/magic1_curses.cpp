// Bodies of the curses that blind, slow, weaken, give headaches, curse,
// change the sex, spread the plague and poison characters and objects.
#include <algorithm>
#include <cstdint>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "effects.h"
#include "fight.h"
#include "harm_spells.h"
#include "magic.h"
#include "magic_costs.h"
#include "manuals.h"
#include "mem.h"
#include "mudstate.h"
#include "resist.h"
#include "skills.h"
#include "spell_classes.h"
#include "spells.h"
#include "std/scoped_value.h"
#include "wear.h"

namespace {

// Casts harmful spells on characters, and two of them, curse and poison, on objects as well. A
// typical body checks its arguments, lets the victim save, puts the affect on through a helper
// such as blind_char(), shows the texts and then calls provoke_victim(). When the helper reports
// that nothing was added, the caster is told so and the victim is not provoked. Plague and poison
// turn this round: they provoke first, so a saved victim is provoked too, and must check that the
// victim outlived it. The small helpers at the top deal with a missing caster.
constexpr int POISON_TICKS = 5;
// Added to the level of a curse when use_ancient_knowledge() succeeds: a level 40 curse then
// saves, lasts and sticks as one of level 44.
constexpr int CURSE_KNOWLEDGE_BONUS = 4;

// Sleeping and every lower position count as not awake; callers use it to keep sensations from a
// victim who cannot feel them.
bool awake(const CHAR_DATA* ch)
{
    return ch->position > POS_SLEEPING;
}

// A text to the caster about the victim ($C), when the source speaks.
void tell_caster(CHAR_DATA* caster, CHAR_DATA* victim, bool shown, const char* text)
{
    // Both conditions are needed: a spell may come without a caster, and some sources are to stay
    // silent.
    if (caster && shown)
        act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "%s", text);
}

// The same about an object ($o, $p).
void tell_caster_obj(CHAR_DATA* caster, OBJ_DATA* obj, bool shown, const char* text)
{
    if (caster && shown)
        act(caster, obj, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "%s", text);
}

// A text about the object to everyone near it; without a caster, to those
// near the object.
void show_to_all(CHAR_DATA* caster, OBJ_DATA* obj, const char* text)
{
    // act() is given the caster as its actor, so without one the object shows the text itself.
    if (caster)
        act(caster, obj, nullptr, TO_ALL, POS_RESTING, "%s", text);
    else
        obj->show_message(nullptr, text);
}

// Base duration from the skill table, or 0 for a number outside it. headache_curse() relies on
// this guard, as it does not check gsn_headache itself.
int row_duration(int skill)
{
    return valid_skill(skill) ? skill_table[skill].duration : 0;
}

// Exactly at an end of the scale, or exactly in its middle.
bool perfect_alignment(int alignment)
{
    // The middle is three values wide, -1, 0 and 1, but the ends are exact: 999 does not qualify.
    return alignment == -1000 || alignment == 1000 || (alignment >= -1 && alignment <= 1);
}

// One cast does one thing to the object: it breaks a blessing, or else strips the mana spring, or
// else lays the curse. A blessed object therefore needs at least two casts to become cursed.
void curse_object(int level, CHAR_DATA* caster, OBJ_DATA* obj, int source)
{
    const int blessed = obj->affected.find(gsn_bless);
    if (blessed >= 0) {
        const AFFECT& bless = obj->affected[unsigned(blessed)];
        // The blessing resists by its own level and origin. If it holds, the object stays as it
        // was, and the caster is told whatever the source.
        if (dispel_resists(level, bless.level, bless.origin)) {
            tell_caster_obj(caster, obj, true, "Святая аура $o2 сильнее тебя, ты не можешь её перебороть.");
            return;
        }
        // The reference to the blessing must not be read after this, since the affect it points to
        // is gone.
        obj->remove_affect_type(gsn_bless);
        show_to_all(caster, obj, "$p окружа$fется|ется|ется|ются| красной аурой и наполня$fется|ется|ется|ются| злом.");
        return;
    }
    if (obj->affected.find(gsn_mana_spring) >= 0) {
        // Taking away the mana spring uses up the cast, so the curse itself waits for another.
        obj->remove_spell(caster, gsn_mana_spring);
        return;
    }
    // A level 30 curse passes 60 and 30 here. A false result is reported as an object already
    // filled with evil.
    if (!obj_effect_curse(obj, source, 2 * level, level))
        tell_caster_obj(caster, obj, speaking_text_shown(source), "$p уже наполнен$b ЗЛОМ.");
}

} // namespace

// Not a spell body but a curse that other code can call with a level and a source. It always works
// with gsn_headache, and provokes the victim only once the headache has landed.
void headache_curse(int level, CHAR_DATA* caster, CHAR_DATA* victim, int source, CastContext& cast)
{
    if (!victim)
        return;
    // Anesthesia protects completely and is tested first, so no saving throw is made for such a
    // victim.
    if ((uint64_t(victim->affected_by) & AFF_ANESTHESIA) ||
        skill_saving_throw(level, caster, victim, gsn_headache, source)) {
        tell_spell_failed(caster, source);
        return;
    }
    // False means that no headache was added; the caster is told, and the victim has nothing to
    // answer for.
    if (!headache_char(victim, source, spell_duration(row_duration(gsn_headache), level, victim), level)) {
        tell_caster(caster, victim, speaking_text_shown(source), "$C-Ti уже глупее некуда.");
        return;
    }
    // The victim is the actor here and looks at the caster, or at themselves when there is none.
    act(victim, nullptr, caster ? caster : victim, TO_ALL, POS_RESTING, "$c-Ti тупо смотри$yшь|т| на $C-cv.");
    cast.provoke_victim();
}

// ---------------------------------------------------------------------------
// Blindness

constinit const Class_spell_blindness Class_spell_blindness::object{};

// The plainest of the bodies and a pattern for the rest: save, apply, tell the room, provoke. The
// skill number comes from the caller, so it is checked before it is used for the duration.
void Class_spell_blindness::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                    ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!victim || !valid_skill(skill))
        return;
    if (skill_saving_throw(level, caster, victim, skill, source)) {
        tell_spell_failed(caster, source);
        return;
    }
    // False means that the blindness was not added, which is told as the victim being blind
    // already.
    if (!blind_char(victim, skill, source, spell_duration(row_duration(skill), level, victim), level)) {
        tell_caster(caster, victim, speaking_text_shown(source), "$C-Ti уже ослепл$Gено|ён|ена||.");
        return;
    }
    act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti ослепл$gено|ён|ена||!");
    cast.provoke_victim();
}

// ---------------------------------------------------------------------------
// Slow

void Class_spell_slow::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                               ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!victim || !valid_skill(skill))
        return;
    // Remembered now because the haste is removed further on, while the choice of texts below
    // still depends on it.
    const bool hasted = uint64_t(victim->affected_by) & AFF_HASTE;
    // On oneself the spell only takes the haste away.
    if (hasted && caster == victim) {
        // No saving throw stands in the way when casting on oneself, and no slowness follows.
        victim->remove_affect_type(gsn_haste);
        show_wear_off(gsn_haste, caster, victim);
        return;
    }
    if (skill_saving_throw(level, caster, victim, skill, source)) {
        tell_spell_failed(caster, source);
        return;
    }
    // For another victim the haste goes first and the slowness is tried in the same cast, once the
    // save has failed.
    if (hasted)
        victim->remove_affect_type(gsn_haste);
    // Even if the slowness does not take, a hasted victim has lost the haste, so its wear-off text
    // is shown in place of the complaint. When the slowness does take, its own text is the only
    // one.
    if (!slow_char(victim, source, spell_duration(row_duration(skill), level, victim), level)) {
        if (hasted)
            show_wear_off(gsn_haste, caster, victim);
        else
            tell_caster(caster, victim, speaking_text_shown(source), "$C-Ti не може$Yшь|т| двигаться ещё медленнее!");
        return;
    }
    act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti теперь двигае$yшься|тся|  м  е  д  л  е  н  н  о.");
    cast.provoke_victim();
}

// ---------------------------------------------------------------------------
// Weaken

void Class_spell_weaken::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                 ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!victim || !valid_skill(skill))
        return;
    if (skill_saving_throw(level, caster, victim, skill, source)) {
        tell_spell_failed(caster, source);
        return;
    }
    // Declared outside the block because the result is needed after ordering_master has its old
    // value back: the final texts and the provocation do not run under the override.
    bool weakened;
    {
        // What the victim drops for weakness is the caster's doing. The
        // strength checks of the changes themselves wait for the explicit
        // check after each loss.
        ScopedValue<CHAR_DATA*> originator(ordering_master, caster);
        // Giant strength is removed before the weakness is laid on, and each loss gets its own
        // check of worn objects. The strength is lost even if the victim then proves to be
        // weakened already.
        bool had_strength;
        {
            ScopedValue<int64_t> state(mud_state);
            // Raised just for the removal inside these braces. The explicit check below must run
            // with the flag back at its former state.
            mud_state |= MUD_WEAKENING;
            had_strength = victim->remove_affect_type(gsn_giant_strength);
        }
        if (had_strength)
            victim->check_worn_objects(WORN_CHECK_STRENGTH);
        {
            ScopedValue<int64_t> state(mud_state);
            // The flag is raised again for the second change, separately, so that the check
            // between the two is not muted.
            mud_state |= MUD_WEAKENING;
            weakened = weaken_char(victim, source, spell_duration(row_duration(skill), level, victim), level);
        }
        if (weakened) {
            if (awake(victim))
                write_to_char("Ты чувствуешь, как силы покидают тебя.\r\n", victim);
            act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n выглядит беспомощно и слабо.");
            // Comes after the texts, so the victim reads of the weakness before anything falls
            // from their hands.
            victim->check_worn_objects(WORN_CHECK_STRENGTH);
        }
    }
    if (!weakened) {
        tell_caster(caster, victim, speaking_text_shown(source), "$C-Ti уже ослаблен$A.");
        return;
    }
    cast.provoke_victim();
}

// ---------------------------------------------------------------------------
// Curse

constinit const Class_spell_curse Class_spell_curse::object{};

// An object takes precedence over a victim and is handled entirely by curse_object(), without
// ancient knowledge or provocation. For a character, a sure curse skips the saving throw but can
// still fail to be added.
void Class_spell_curse::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                                ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!valid_skill(skill))
        return;
    if (obj) {
        curse_object(level, caster, obj, source);
        return;
    }
    if (!victim)
        return;
    // True for a curse that comes from a spell. Both special advantages below, the sure curse and
    // the ancient knowledge, need it and a caster. A sure curse further needs a perfect alignment,
    // a victim of another alignment and no immunity to the curse's kind of damage.
    const bool by_command = source & AFFECT_FROM_SPELL;
    // A perfectly aligned caster's curse cannot be shrugged off by the other side.
    const bool sure = by_command && caster && perfect_alignment(caster->alignment) &&
                      !caster->same_alignment(victim) &&
                      check_immune(victim, skill_damage_kind(skill)) != IS_IMMUNE;
    // The raise comes before the saving throw, so it counts in the throw as well as in the
    // duration and level of the curse.
    if (by_command && caster && use_ancient_knowledge(caster, skill, false))
        level += CURSE_KNOWLEDGE_BONUS;
    // A sure curse never reaches the throw, as the test stops at its first half.
    if (!sure && skill_saving_throw(level, caster, victim, skill, source)) {
        tell_spell_failed(caster, source);
        return;
    }
    if (!curse_char(victim, source, spell_duration(row_duration(skill), level, victim), level)) {
        tell_caster(caster, victim, quiet_text_shown(source), "$C-Ti уже проклят$A.");
        return;
    }
    write_to_char("Ты чувствуешь себя в плену у нечистой силы.\r\n", victim);
    // Three cases: a caster cursing another, told to both the caster and the onlookers; a caster
    // cursing themselves, told to the onlookers; and no caster, where the victim's own text is all
    // there is.
    if (caster && caster != victim) {
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "Ты проклял$a $C4.");
        act(caster, nullptr, victim, TO_OTHERS, POS_RESTING, "$ci проклял$a $Cv.");
    } else if (caster) {
        act(caster, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$ci проклял$a себя.");
    }
    cast.provoke_victim();
}

// ---------------------------------------------------------------------------
// Change sex

constinit const Class_spell_change_sex Class_spell_change_sex::object{};

// Refuses a victim who already has this affect or whose sex differs from the true one. Past both
// checks the current sex equals true_sex, which the modifier below depends on.
void Class_spell_change_sex::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                     int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!victim || !valid_skill(skill))
        return;
    if (victim->is_affected(skill)) {
        tell_caster(caster, victim, speaking_text_shown(source), "На $C-t2 уже наложено это заклинание.");
        return;
    }
    if (skill_saving_throw(level, caster, victim, skill, source)) {
        tell_spell_failed(caster, source);
        return;
    }
    // Here the change has another cause than this spell. Since the throw comes first, a victim who
    // saved is reported as a failed spell instead.
    if (victim->sex != victim->true_sex) {
        if (!quiet_text_shown(source) || !caster)
            return;
        if (caster == victim)
            write_to_char("Ты уже и так выглядишь глупее некуда.\r\n", caster);
        else
            act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$C2 уже и так выглядит как чучело.");
        return;
    }
    // Taken before the affect is added, because the closing text depends on the sex the victim
    // had.
    const bool female = victim->sex == SEX_FEMALE;
    // A female becomes male; any other sex becomes female.
    const int new_sex = female ? SEX_MALE : SEX_FEMALE;
    // The modifier is a difference, not the new sex itself: for a true male it is SEX_FEMALE -
    // SEX_MALE, which added to the true sex gives female.
    char_add_affect(victim, JOIN_STRONGER, skill, source, spell_duration(row_duration(skill), level, victim), level,
                    {{APPLY_SEX, new_sex - victim->true_sex}});
    act(victim, nullptr, nullptr, TO_ALL, POS_RESTING,
        female ? "$c-Ti ста$yла|новится| похожей на мужчину!" : "$c-Ti ста$yл|новится| похожим на женщину!");
    cast.provoke_victim();
}

// ---------------------------------------------------------------------------
// Plague

constinit const Class_spell_plague Class_spell_plague::object{};

// The victim is provoked before the saving throw, so even a plague that does not take has its
// consequences.
void Class_spell_plague::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                 ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!victim || !valid_skill(skill))
        return;
    cast.provoke_victim();
    // The provocation may have ended the victim, and everything below would work on a dead
    // character.
    if (is_dead_or_invalid(victim))
        return;
    if (skill_saving_throw(level, caster, victim, skill, source)) {
        // A save without a caster passes with no text at all; a sleeping caster who saves against
        // their own plague reads nothing either.
        if (caster == victim) {
            if (awake(victim))
                write_to_char("Ты чувствуешь боль, но она быстро проходит.\r\n", victim);
        } else if (caster) {
            act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N не заболевает.");
        }
        return;
    }
    // Another spell that finds the plague already there says nothing of it.
    if (!(source & AFFECT_FROM_SECONDARY) || !(uint64_t(victim->affected_by) & AFF_PLAGUE))
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti корчи$yшься|тся| в агонии от чумы.");
    // Comes after the text on purpose of order: the check above must see whether the plague was
    // there before this call. The table's duration is passed as it is, without spell_duration().
    plague_char(victim, source, row_duration(skill), level);
}

// ---------------------------------------------------------------------------
// Poison

constinit const Class_spell_poison Class_spell_poison::object{};

// Poisons the object if there is one, otherwise the victim. The object branch never provokes
// anyone, while the victim is provoked before the throw.
void Class_spell_poison::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                                 ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!valid_skill(skill))
        return;
    if (obj) {
        const bool weapon = obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON;
        // Stops an exorcist from poisoning a weapon that is being worn; an unworn weapon or
        // another kind of object passes this test.
        if (weapon && obj->wear_loc != WEAR_NONE && caster && caster->has_facet(FACET_EXORCIST, true)) {
            write_to_char("Эти вещи экзорцисту не к лицу.\r\n", caster);
            return;
        }
        // The first number is an eighth of the level held between 5 and 25: level 30 gives 3,
        // raised to 5; level 100 gives 12; level 240 gives 30, cut to 25. The second is half the
        // level. A result of -1 means the object cannot be poisoned, 0 that it already is, and
        // anything else is success.
        switch (poison_obj(obj, source, std::clamp(level / 8, 5, 25), level / 2)) {
        case -1:
            tell_caster_obj(caster, obj, speaking_text_shown(source), "Ты не можешь отравить $o4.");
            return;
        case 0:
            tell_caster_obj(caster, obj, speaking_text_shown(source), "$p уже отравлен$b.");
            return;
        default:
            break;
        }
        show_to_all(caster, obj, weapon ? "На $o6 выступают капли яда." : "$p отравле$fно|н|на|ны| ядовитым веществом.");
        return;
    }
    if (!victim)
        return;
    cast.provoke_victim();
    // As with the plague, the victim may not have survived the provocation.
    if (is_dead_or_invalid(victim))
        return;
    if (skill_saving_throw(level, caster, victim, skill, source)) {
        act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "Кожа $c2 становится зеленоватой, но это быстро проходит.");
        if (awake(victim))
            write_to_char("Ты чувствуешь боль, но она проходит.\r\n", victim);
        return;
    }
    if (awake(victim))
        write_to_char("Ты чувствуешь себя очень плохо - тебя отравили.\r\n", victim);
    act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n выглядит очень болезненно.");
    // Lasts a fixed number of ticks; the caster's level goes into the strength of the poison but
    // not into this number.
    poison_char(victim, source, POISON_TICKS, level);
}
