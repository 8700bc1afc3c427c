// Bodies of the spells that quicken, strengthen, enrage, mend, hide and
// bless: haste, giant strength, frenzy, health mantle, invisibility, mass
// invis and bless, and farsight.
#include <algorithm>

#include "act.h"
#include "adventure.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "effects.h"
#include "forms.h"
#include "iterator_stack.h"
#include "mem.h"
#include "protect_spells.h"
#include "random.h"
#include "skills.h"
#include "spell_classes.h"
#include "stats.h"

namespace {

// The Dex of haste and the Str of giant strength: one step at each of the
// levels where slow grows stronger, so that a haste of the same level
// outweighs the slow.
int vigour_bonus(int level)
{
    // The result runs from 1 to 4: levels up to 17 give 1, 18 to 24 give 2, 25 to 31 give 3, and
    // 32 or more give 4. Level 25, for example, passes the first two tests and yields 1 + 1 + 1 +
    // 0 = 3. It is never below 1, which ease_weakness relies on.
    return 1 + (level > 17) + (level > 24) + (level > 31);
}

// The group of the skill, or null.
AFFECT* affect_group(CHAR_DATA* ch, int skill)
{
    // find gives an index, negative when the character has no such affect. The pointer returned
    // refers to a record inside the character's own list, so callers must copy what they need from
    // it before anything removes or adds affects.
    const int at = ch->affected.find(skill);
    return at < 0 ? nullptr : &ch->affected[unsigned(at)];
}

// A null group counts as undispellable too. That covers a victim whose affect bit is set while no
// group of the matching skill is found: there is nothing to remove, so the caster gets the same
// refusal.
bool undispellable(const AFFECT* af)
{
    return !af || (af->origin & AFFECT_UNDISPELLABLE);
}

void tell_powerless(CHAR_DATA* caster, int source)
{
    tell_speaking(caster, source, "Твоя магия тут бессильна.\r\n");
}

// A text to the caster about the victim ($C), when the source speaks.
void act_speaking(CHAR_DATA* caster, CHAR_DATA* victim, int source, const char* text)
{
    if (caster && speaking_text_shown(source))
        act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "%s", text);
}

// Weakness is a curse giant strength lifts outright when it is not stronger
// than the spell, and eases otherwise. Whether the spell is over.
bool ease_weakness(int level, CHAR_DATA* caster, CHAR_DATA* victim, int source)
{
    // Returns true when the cast is used up, whether weakness was refused, lifted or only eased.
    // False comes back only on the race skill path, and then giant strength goes on to add its own
    // bonus.
    const int at = victim->affected.find(gsn_weaken);
    const AFFECT* af = at < 0 ? nullptr : &victim->affected[unsigned(at)];
    // This also catches a missing group, so below this point af is not null and the index is not
    // negative.
    if (undispellable(af)) {
        tell_powerless(caster, source);
        return true;
    }
    // A race skill wipes the weakness whatever its size, with no comparison of strengths and no
    // quest notice.
    if (source & AFFECT_FROM_RACESKILL) {
        victim->remove_affect_type(gsn_weaken);
        return false;
    }
    const int n = vigour_bonus(level);
    // The Str penalty is the record after the group's first.
    const unsigned penalty = unsigned(at) + 1;
    // Three checks keep the code from touching a neighbour's record: the index must lie inside the
    // list, the record must be of the same skill, and it must not begin another group. If one
    // fails, the penalty is taken as 0.
    const bool has_penalty = penalty < victim->affected.size() && victim->affected[penalty].type == gsn_weaken &&
                             !victim->affected.starts_group(penalty);
    const int m = has_penalty ? victim->affected[penalty].modifier : 0;
    // The penalty is a negative modifier, so -m is its size. At level 25 the bonus is 3: a penalty
    // of -3 is lifted, while -4 is only eased. A missing penalty gives 0, which is always within
    // the bonus, so the code below runs only when the penalty record exists.
    if (-m <= n) {
        // The origin is copied first because af points into the list that remove_spell changes,
        // and the quest call still needs it afterwards.
        const int origin = af->origin;
        victim->remove_spell(caster, gsn_weaken);
        quest_on_spell(caster, victim, gsn_weaken, uint64_t(origin), false);
        return true;
    }
    // Since the penalty is larger than the bonus here, the sum stays below zero: -4 with a bonus
    // of 3 becomes -1. Easing can therefore never turn the curse into a gain, and each further
    // cast brings it closer to being lifted.
    victim->affected[penalty].modifier = m + n;
    // The modifier was edited in place rather than through an add or remove call, so the
    // character's totals are recomputed explicitly.
    victim->recalc();
    if (caster == victim)
        tell_speaking(caster, source, "Ты чувствуешь себя чуть-чуть сильнее.\r\n");
    else
        act_speaking(caster, victim, source, "$N теперь выглядит чуть-чуть сильнее.");
    return true;
}

// Makes the character invisible for the skill's affect; whether it was added.
bool fade_out(CHAR_DATA* ch, int skill, int source, int ticks, int level, const char* text)
{
    // The text is shown only once the affect is in place. A refusal is silent here and is left to
    // the caller, which may explain it or, as in mass invis, pass on to the next person.
    if (!char_add_affect(ch, JOIN_REFUSE_WEAKER, skill, source, ticks, level,
                         {{APPLY_AFFECT_BITS, int64_t(AFF_INVISIBLE)}}))
        return false;
    // Everybody still sees it go.
    act(ch, nullptr, nullptr, TO_ALL | TO_VISALWAYS_C1, POS_RESTING, "%s", text);
    return true;
}

// Mass invis uses this to leave out characters whose trust reaches LEVEL_IMMORTAL.
bool is_mortal_here(CHAR_DATA* ch)
{
    return trust_level(ch) < LEVEL_IMMORTAL;
}

} // namespace

// ---------------------------------------------------------------------------
// Haste

void Class_spell_haste::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    // On a slowed victim an ordinary cast is spent on the slow alone: it is refused, dispelled or
    // fails, and in each case the function returns without adding haste. Only a race skill removes
    // the slow and goes on to quicken the victim in the same call.
    if (victim->affected_by & int64_t(AFF_SLOW)) {
        const AFFECT* slow = affect_group(victim, gsn_slow);
        if (undispellable(slow)) {
            tell_powerless(caster, source);
            return;
        }
        if (source & AFFECT_FROM_RACESKILL) {
            // A race's own speed overcomes the slow at once.
            victim->remove_affect_type(gsn_slow);
        } else {
            // Read before try_dispel, which may remove the group that slow points into. The quest
            // call needs the origin after a successful dispel.
            const int origin = slow->origin;
            if (victim->try_dispel(caster, gsn_slow, level, nullptr, nullptr))
                quest_on_spell(caster, victim, gsn_slow, uint64_t(origin), false);
            else
                tell_spell_failed(caster, source);
            return;
        }
    }
    const int n = vigour_bonus(level);
    // The haste bit and the Dex bonus go in as one affect, so they are added or refused together.
    // A level 20 cast brings +2 Dex.
    if (char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, skill_table[skill].duration, level,
                        {{APPLY_AFFECT_BITS, int64_t(AFF_HASTE)}, {APPLY_DEX, n}})) {
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti теперь двигае$yшься|тся| гораздо быстрее.");
        return;
    }
    act_speaking(caster, victim, source, "$C-Ti не може$Yшь|т| двигаться ещё быстрее!");
}

// ---------------------------------------------------------------------------
// Giant strength

void Class_spell_giant_strength::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                         int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    // Tiredness is handled before weakness and ends the call in every branch. A victim with both
    // therefore needs separate casts, and no strength is added while tiredness is still there at
    // the start of the cast.
    if (victim->affected_by & int64_t(AFF_TIREDNESS)) {
        if (undispellable(affect_group(victim, gsn_tiredness))) {
            // A roll above 50 removes the tiredness; the spell's level plays no part in it.
            tell_powerless(caster, source);
        } else if (random_percent() > 50) {
            victim->remove_spell(caster, gsn_tiredness);
        } else if (caster == victim) {
            tell_speaking(caster, source, "Ты чувствуешь себя чуть-чуть бодрее.\r\n");
        } else {
            act_speaking(caster, victim, source, "$N теперь выглядит чуть-чуть бодрее.");
        }
        return;
    }
    // The bit is tested first, so ease_weakness runs only for a weakened victim. A false result
    // means the weakness is already gone and the strength can be added.
    if ((victim->affected_by & int64_t(AFF_WEAKEN)) && ease_weakness(level, caster, victim, source))
        return;
    if (char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, skill_table[skill].duration, level,
                        {{APPLY_STR, vigour_bonus(level)}})) {
        write_to_awake_char("Твои мускулы дрожат от избытка силы!\r\n", victim);
        act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "Мускулы $c2 дрожат от избытка силы.");
        return;
    }
    if (!caster || !quiet_text_shown(source))
        return;
    if (caster == victim)
        write_to_char("Ты не можешь стать ещё сильнее!\r\n", caster);
    else
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N не может стать ещё сильнее.");
}

// ---------------------------------------------------------------------------
// Frenzy

void Class_spell_frenzy::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                 ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    // Holds the null test of the caster as well, so the messages below may use the caster freely
    // once this is true.
    const bool shown = caster && quiet_text_shown(source);
    if (victim->affected_by & int64_t(AFF_CALM)) {
        // A worn object's frenzy does not break a calm.
        if (source & AFFECT_FROM_EQUIPMENT)
            return;
        // The dispel is tried three levels below the cast. If it fails, the spell ends here; if it
        // succeeds, control falls through and the frenzy is added in the same cast, unlike haste
        // after a slow.
        if (!victim->try_dispel(caster, gsn_calm, level - 3, nullptr, nullptr)) {
            if (!shown)
                return;
            if (caster == victim)
                write_to_char("Почему бы тебе не расслабиться на мгновение?\r\n", caster);
            else
                act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N не хочет ни с кем сражаться.");
            return;
        }
    }
    // Whole-number division: level 20 gives a step of 3, so +3 hitroll, +3 damroll and -15 armour
    // class, with a duration of 20 / 3 = 6.
    const int step = level / 6;
    // The berserk test comes first, so for a berserk victim nothing is added at all and the cast
    // ends with the same text as a refused frenzy.
    const bool added = !(victim->affected_by & int64_t(AFF_BERSERK)) &&
                       char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, level / 3, level,
                                       {{APPLY_HITROLL, step}, {APPLY_DAMROLL, step}, {APPLY_AC, -5 * step}});
    if (added) {
        // Holy rage gives way only after the frenzy has been accepted; a refused cast leaves it
        // untouched.
        victim->remove_affect_type(gsn_holy_rage);
        write_to_awake_char("В тебе вспыхивает дикая ярость!\r\n", victim);
        act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "В глазах $c2 вспыхивает дикая ярость!");
        return;
    }
    if (!shown)
        return;
    if (caster == victim)
        write_to_char("Ты уже в ярости.\r\n", caster);
    else
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N уже в ярости.");
}

// ---------------------------------------------------------------------------
// Health mantle

constinit const Class_spell_health_mantle Class_spell_health_mantle::object{};

void Class_spell_health_mantle::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                        int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    // Tested before the add, so a second cast neither renews the mantle nor reaches the healing
    // below. The healing thus comes once per mantle.
    if (victim->is_affected(skill)) {
        if (caster)
            act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "Но мантия жизни уже окружает $C-tr.");
        return;
    }
    // The duration follows the spell's level but the APPLY_HIT amount follows the victim's: a
    // level 30 cast on a level 20 victim lasts 10 and gives 200.
    if (!char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, level / 3, level,
                         {{APPLY_AFFECT_BITS, int64_t(AFF_REGENERATION)}, {APPLY_HIT, 10 * victim->level}})) {
        tell_spell_failed(caster, source);
        return;
    }
    // The immediate healing is also taken from the victim's level, 100 points at level 20. For a
    // morphed player it is multiplied by the form's hit value, but never by less than 1, so a form
    // cannot shrink it.
    double amount = 5.0 * victim->level;
    // A changed body takes the healing as its form takes it.
    if (victim->is_pc() && victim->is_morphed())
        if (const TRANSMUTTER_FORM* form = get_char_form(victim))
            amount *= std::max(1.0, double(form->hit));
    // The test keeps a victim already above the maximum from being cut down to it. Adding 0.5
    // makes the conversion to int round to the nearest point, and the cap is applied before it:
    // 950 of 1000 with 100 healed ends at 1000.
    if (victim->hit < victim->max_hit)
        victim->hit = int(std::min<double>(victim->max_hit, victim->hit + amount + 0.5));
    act(victim, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING,
        "Невесомая мантия, сотканная из переливающихся {Gзелёных{x нитей, окутывает твоё тело.");
    act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING,
        "$n окружается облегающей тело пеленой, которая переливается всеми оттенками {Gзелёного{w.");
}

// ---------------------------------------------------------------------------
// Invisibility

constinit const Class_spell_invisibility Class_spell_invisibility::object{};

void Class_spell_invisibility::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                       int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!valid_skill(skill))
        return;
    // An object takes precedence: when one is given, the victim is ignored and every path returns
    // from this block.
    if (obj) {
        if (!(obj->wear_flags & ITEM_TAKE)) {
            if (caster)
                write_to_char("У тебя ничего не получилось.\r\n", caster);
            return;
        }
        // The glow is cleared before the invisibility is tried, so an object that is already
        // invisible loses it too.
        obj->extra_flags &= ~ITEM_GLOW;
        // Read before obj_effect_invis runs, so that the test below sees the state from before
        // this cast.
        const bool was_invisible = obj->extra_flags & ITEM_INVIS;
        // The order matters: an invisible object skips the effect, and the caster is tested last,
        // so the effect is still tried when there is no caster to tell.
        if ((was_invisible || !obj_effect_invis(obj, source, level + 12, level)) && caster)
            act(caster, obj, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "$p уже невидим$fо||а|ы|.");
        return;
    }
    if (!victim)
        return;
    // A charmed servant will not hide its beloved master from its own eyes.
    if (caster && victim == caster->master && charm_holds(caster, false, false))
        return;
    // Faerie fire blocks the spell outright rather than being dispelled by it, and the whole room
    // is told why.
    if (victim->affected_by & int64_t(AFF_FAERIE_FIRE)) {
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "{MРозовая аура{w мешает $c-td исчезнуть.");
        return;
    }
    if (!fade_out(victim, skill, source, skill_table[skill].duration, level,
                  "$c-Ti растворяе$yшься|тся| в пространстве."))
        act_speaking(caster, victim, source, "$C-Ti уже невидим$A.");
}

// ---------------------------------------------------------------------------
// Mass invis

constinit const Class_spell_mass_invis Class_spell_mass_invis::object{};

void Class_spell_mass_invis::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                     int source, ROOM_INDEX_DATA* room, CastContext&) const
{
    // A charmed caster's spell does nothing, whoever is in the room.
    if (!valid_skill(skill) || charm_holds(caster, false, false))
        return;
    ROOM_INDEX_DATA* where = cast_room(caster, room);
    if (!where)
        return;
    // People with any of these bits are passed over. Including AFF_INVISIBLE means that those
    // already unseen get neither a second affect nor a second message.
    constexpr uint64_t UNFIT = AFF_FAERIE_FIRE | AFF_INVISIBLE | AFF_MASQUERADE;
    CHAR_DATA* cursor;
    {
        // The guard lives only inside these braces, so the walk over the room is closed before the
        // final message to the caster.
        IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, where->people);
        while (cursor) {
            CHAR_DATA* rch = cursor;
            // The cursor moves on before rch is handled, so the next step does not depend on where
            // rch is once the spell has worked on it.
            cursor = rch->next_in_room;
            if (is_dead_or_invalid(rch) || rch->in_room != where || !is_mortal_here(rch) ||
                (uint64_t(rch->affected_by) & UNFIT) || !area_spell_may_help(caster, rch, victim, skill))
                continue;
            // The affect is recorded under gsn_invisibility, while the duration comes from the
            // skill that was cast. It goes in at half strength: a level 40 cast leaves a level 20
            // affect.
            fade_out(rch, gsn_invisibility, source, skill_table[skill].duration, level / 2,
                     "$c-Ti медленно растворяе$yшься|тся| в пространстве.");
        }
    }
    // The caster is checked again after the walk. The message does not depend on how many people
    // faded, so it appears even when nobody did.
    if (caster && !is_dead_or_invalid(caster))
        write_to_char("Заклинание удалось.\r\n", caster);
}

// ---------------------------------------------------------------------------
// Bless

constinit const Class_spell_bless Class_spell_bless::object{};

void Class_spell_bless::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                                ROOM_INDEX_DATA*, CastContext&) const
{
    if (!valid_skill(skill))
        return;
    if (obj) {
        const int at = obj->affected.find(gsn_curse);
        if (at >= 0) {
            // A copy of the group's first record, whose level and origin decide whether the curse
            // withstands the dispel.
            const AFFECT curse = obj->affected[unsigned(at)];
            if (dispel_resists(level, curse.level, curse.origin)) {
                if (caster && speaking_text_shown(source))
                    act(caster, obj, nullptr, TO_CHAR | TO_SELF, POS_RESTING,
                        "Зло в $o6 слишком сильно, ты не смог$gло||ла|| изгнать его.");
                return;
            }
            // Lifting the curse uses up the cast, so blessing the same object takes another one.
            obj->remove_affect_type(gsn_curse);
            obj->show_message(nullptr, "$p отсвечива$fет|ет|ет|ют| бледно-голубым.");
            return;
        }
        // The effect stands first in the condition, so the object is blessed even with no caster
        // or a silent source; the later tests only govern the refusal text.
        if (!obj_effect_bless(obj, source, level + 6, level) && caster && speaking_text_shown(source))
            act(caster, obj, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "$p уже освящ$fено|ён|ена||.");
        return;
    }
    if (!victim)
        return;
    // Casters may bless themselves in the middle of a fight, but nobody else who is fighting. With
    // no caster, a fighting victim is refused as well.
    if (victim != caster && victim->fighting) {
        tell_speaking(caster, source, "Погоди... Подерётся, потом попробуешь ещё раз.\r\n");
        return;
    }
    if (bless_char(victim, source, skill_table[skill].duration, level)) {
        act(victim, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Ты получаешь благословение от своего Бога.");
        if (caster)
            act(caster, nullptr, victim, TO_CHAR | TO_OTHERS, POS_RESTING,
                "$c-Ti дари$yшь|т| $C3 благословение $yтвоего|своего| Бога.");
        return;
    }
    if (caster && quiet_text_shown(source))
        act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "У $C-tr уже есть божественное благословение.");
}

// ---------------------------------------------------------------------------
// Farsight

constinit const Class_spell_farsight Class_spell_farsight::object{};

void Class_spell_farsight::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                   ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    // The duration is a quarter of the level in whole numbers, so a level 30 cast gives 7.
    if (char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, level / 4, level,
                        {{APPLY_AFFECT_BITS, int64_t(AFF_FARSIGHT)}})) {
        write_to_awake_char("Твой взгляд устремляется вдаль...\r\n", victim);
        act(victim, nullptr, caster, TO_ROOM | TO_VIS_C1, POS_RESTING, "$n теперь видит очень далеко.");
        return;
    }
    if (!caster || !quiet_text_shown(source))
        return;
    if (caster == victim)
        write_to_char("Ты хочешь видеть ЕЩЁ дальше???\r\n", caster);
    else
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N не может видеть ещё дальше.");
}
