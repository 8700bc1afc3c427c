// The ninjas' precise strike: the vorpal stance, the sharpened edge it
// needs, the strike itself and the wounds it leaves.
#include "ninja.h"

#include "act.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "effects.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "find.h"
#include "handlers.h"
#include "knight.h"
#include "learning.h"
#include "mem.h"
#include "ninja_spells.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"
#include "util.h"
#include "std/scoped_value.h"

// Runs one command and two combat steps around a special strike. do_vorpal either flips a stance
// flag on the character or picks a carried weapon, checks it and tries to sharpen it. In combat,
// vorpal_strike rolls the skill and makes one blow with vorpal_mode raised, while vorpal_wound
// turns an aimed or random point into blindness, slowness, weakness, pain or just a message. The
// two spell objects lend the slowness and the weakness an affect type, and their perform only
// logs.
constinit const Class_spell_vorpal_slow Class_spell_vorpal_slow::object{};
constinit const Class_spell_vorpal_weaken Class_spell_vorpal_weaken::object{};

namespace {

constexpr int SHARPEN_LAG = 24;
constexpr int SPOILED_ARROWS = 10;
// Taken from the condition on a failed try: a blade at 100 drops to 75, under the limit below, and
// is refused until its condition is raised.
constexpr int SPOILED_EDGE = 25;
constexpr int SHARPEN_MIN_CONDITION = 80;

bool sharpenable(int weapon_class)
{
    return weapon_class == WEAPON_CLASS_SWORD || weapon_class == WEAPON_CLASS_DAGGER ||
           weapon_class == WEAPON_CLASS_SPEAR || weapon_class == WEAPON_CLASS_BOW ||
           weapon_class == WEAPON_CLASS_SABRE;
}

// The caller passes only "on" or "off", so whatever isn't "on" is handled as "off". The false
// returned is the command's result, not a sign of failure.
bool vorpal_stance(CHAR_DATA* ch, const char* word)
{
    if (!text_differs(word, "on")) {
        // One of the three skills is enough. Only switching on is guarded, so a character who has
        // lost the skills can still switch the stance off.
        if (get_skill(ch, gsn_vorpal_blade) <= 0 && get_skill(ch, gsn_vorpal_shoot) <= 0 &&
            get_skill(ch, gsn_vorpal_throw) <= 0) {
            write_to_char("Ты не умеешь наносить vorpal-удары.\r\n", ch);
            return false;
        }
        if (ch->comm & COMM_VORPAL) {
            write_to_char("Уже.\r\n", ch);
            return false;
        }
        ch->comm |= COMM_VORPAL;
        write_to_char("Теперь ты будешь наносить vorpal-удары при первой возможности.\r\n", ch);
        return false;
    }
    if (!(ch->comm & COMM_VORPAL)) {
        write_to_char("Уже.\r\n", ch);
        return false;
    }
    ch->comm &= ~COMM_VORPAL;
    write_to_char("Теперь ты не будешь наносить vorpal-удары.\r\n", ch);
    return false;
}

// The weapon the character may sharpen now, or null (told why).
OBJ_DATA* weapon_to_sharpen(CHAR_DATA* ch, const char* word)
{
    // The checks go from the character to the weapon, and the first that fails explains itself.
    // sharpen relies on all of them having passed.
    if (ch->fighting) {
        write_to_char("Нельзя, ты все ещё сражаешься.\r\n", ch);
        return nullptr;
    }
    if (get_skill(ch, gsn_make_vorpal) <= 0) {
        write_to_char("Ты не владеешь секретом особой заточки оружия.\r\n", ch);
        return nullptr;
    }
    if (!word[0]) {
        write_to_char("Заточить что?\r\n", ch);
        return nullptr;
    }
    OBJ_DATA* obj = find_obj_here(ch, word, FIND_INVENTORY | FIND_WORN, '4');
    if (!obj || obj->carried_by != ch || !is_weapon_object(obj)) {
        write_to_char("У тебя нет этого оружия.\r\n", ch);
        return nullptr;
    }
    if (obj->value[4] & WEAPON_VORPAL) {
        write_to_char("Уже заточено.\r\n", ch);
        return nullptr;
    }
    if (!sharpenable(obj->value[0])) {
        write_to_char("Ты умеешь затачивать только кинжалы, мечи, копья и стрелы.\r\n", ch);
        return nullptr;
    }
    if (obj->value[0] == WEAPON_CLASS_BOW && obj->charges <= 0) {
        write_to_char("У тебя кончились стрелы - нечего затачивать.\r\n", ch);
        return nullptr;
    }
    if (obj->condition < SHARPEN_MIN_CONDITION) {
        write_to_char("Оружие в недостаточно хорошем состоянии.\r\n", ch);
        return nullptr;
    }
    return obj;
}

// Needs a weapon that weapon_to_sharpen has returned. The lag, the loss of hiding and the learning
// come before the outcome is acted on, so a failed try pays them too.
void sharpen(CHAR_DATA* ch, OBJ_DATA* obj)
{
    wait_at_least(ch, SHARPEN_LAG);
    ch->remove_affect_type(gsn_hide);
    const bool arrows = obj->value[0] == WEAPON_CLASS_BOW;
    // A weapon above the character's level fails without a roll. Otherwise the skill is the
    // highest passing roll: with skill 60, a 60 succeeds and a 61 spoils the work.
    const bool success = obj->level <= ch->level && random_percent() <= get_skill(ch, gsn_make_vorpal);
    learn_by_use(ch, gsn_make_vorpal, success, 2);
    if (!success) {
        // The spoiled arrows are counted whole, even past the last one.
        if (arrows) {
            obj->charges -= SPOILED_ARROWS;
            write_to_char("Ты пытаешься особым образом заточить стрелы, но только портишь несколько штук.\r\n", ch);
        } else {
            obj->condition -= SPOILED_EDGE;
            write_to_char("Ты пытаешься особым образом заточить клинок, но у тебя ничего не получается.\r\n", ch);
        }
        return;
    }
    obj_effect_vorpal(obj, AFFECT_FROM_SKILL, -1, ch->level);
    if (arrows)
        act(ch, obj, nullptr, TO_ALL, POS_RESTING, "$c-Ti особым образом затачивае$yшь|т| наконечники стрел для $o2.");
    else
        act(ch, obj, nullptr, TO_ALL, POS_RESTING,
            "$c-Ti особым образом затачивае$yшь|т| лезвие $o2, делая кончик похожим на тонкую иглу.");
}

// The wound's affect replaces the spell it works against.
void wound_affect(CHAR_DATA* ch, CHAR_DATA* victim, int wound, int undone, uint64_t bits, int apply, int seconds)
{
    // The opposing spell goes first, so that haste doesn't stay beside slowness, nor giant
    // strength beside weakness.
    victim->remove_spell(ch, undone);
    // The stat loss is a fifth of the attacker's level, rounded down: level 50 gives -10, while
    // level 4 gives 0 and leaves only the affect bits.
    char_add_affect_secs(victim, JOIN_AVERAGE, wound, AFFECT_FROM_SKILL, seconds, ch->level,
                         {{APPLY_AFFECT_BITS, int64_t(bits)}, {apply, -(ch->level / 5)}});
}

} // namespace

bool do_vorpal(CHAR_DATA* ch, char* argument)
{
    if (!ch)
        return false;
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    if (!text_differs(word, "on") || !text_differs(word, "off"))
        return vorpal_stance(ch, word);
    if (OBJ_DATA* obj = weapon_to_sharpen(ch, word))
        sharpen(ch, obj);
    return false;
}

// False means that no blow was made, so the caller can still attack in its own way. True says
// nothing of whether the blow landed, as the result of single_hit isn't looked at.
bool vorpal_strike(CHAR_DATA* attacker, CHAR_DATA* victim, int attack_skill, int vorpal_skill, int wear_loc,
                   int blow_flags)
{
    if (!attacker || !victim)
        return false;
    if (!skill_roll(attacker, vorpal_skill, 1))
        return false;
    const int slot = wear_loc == WEAR_SECONDARY ? WEAR_SECONDARY : WEAR_WIELD;
    // The mode holds for the length of this scope, so the guard must stay above single_hit.
    ScopedValue<bool> vorpal(vorpal_mode, true);
    single_hit(attacker, victim, attack_skill, slot, blow_flags);
    return true;
}

void vorpal_wound(CHAR_DATA* ch, CHAR_DATA* victim, int attack_skill)
{
    if (!ch || !victim || is_dead_or_invalid(victim))
        return;
    // Without an aimed point the draw is from 1 to 12: one number for the eyes, two for slowness,
    // two for weakness, one for pain and six for a plain deep wound.
    const int point = vorpal_aim_point >= 0 ? vorpal_aim_point : number_range(1, 12);
    // An arrow drives deeper than a blade.
    const int factor = attack_skill == gsn_bow ? 4 : 1;
    // A blade draws 2 to 10 and an arrow 8 to 40, before daze_reduction adjusts it for the victim.
    // Blindness, slowness and weakness all take this value as their length.
    const int d = daze_reduction(victim, factor * number_range(2, 10));

    if (point <= 1 && (victim->parts & PART_EYE)) {
        act(victim, nullptr, nullptr, TO_OTHERS, POS_RESTING, " ... {rкровь{w заливает глаза $cr!");
        if (victim->position > POS_SLEEPING)
            write_to_char(" ... {Rкровь из век{w заливает глаза!\r\n", victim);
        blind_char(victim, gsn_vorpal_blade, AFFECT_FROM_SKILL, d, ch->level);
        set_daze(victim, 4);
    } else if (point == 2 || point == 3) {
        act(victim, nullptr, nullptr, TO_OTHERS, POS_RESTING, " ... движения $cr замедляются из-за {rраны в боку{w.");
        write_to_char(" ... твои движения замедляются из-за {Rраны в боку{w.\r\n", victim);
        wound_affect(ch, victim, gsn_vorpal_slow, gsn_haste, AFF_SLOW, APPLY_DEX, d);
    } else if (point == 4 || point == 5) {
        act(victim, nullptr, nullptr, TO_OTHERS, POS_RESTING, " ... удары $cr слабеют из-за {rтяжелой раны{w.");
        write_to_char(" ... твои удары слабеют из-за {Rтяжелой раны{w.\r\n", victim);
        wound_affect(ch, victim, gsn_vorpal_weaken, gsn_giant_strength, AFF_WEAKEN, APPLY_STR, d);
    } else if (point == 6 && !affected(victim, AFF_ANESTHESIA)) {
        act(victim, nullptr, nullptr, TO_OTHERS, POS_RESTING, " ... $n корчится от {rболи{w.");
        write_to_char(" ... ты вздрагиваешь от {Rужасной боли{w!\r\n", victim);
        // An arrow gives 48 to 64 here, a blade 12 to 16. Unlike the lasting wounds, this value
        // isn't put through daze_reduction first.
        set_daze(victim, factor * number_range(12, 16));
    } else {
        // Reached by points from 7 up, by an eyeless victim at 0 or 1 and by an anesthetised one
        // at 6. Only the attacker is told, and nothing is applied.
        act(ch, nullptr, victim, TO_CHAR, POS_RESTING, " ... ты наносишь $Cd глубокую {rрану{w!");
    }
}

// Only the wounds carry these affects; nothing casts them.
bool Class_spell_vorpal_slow::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                       int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_vorpal_slow::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*,
                                      CastContext&) const
{
    // The wound itself comes from wound_affect, so a call here is only logged and leaves the
    // victim as it was.
    log_bug("spell_vorpal_slow::cast() has invoked!");
}

bool Class_spell_vorpal_weaken::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                         int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_vorpal_weaken::perform(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*,
                                        CastContext&) const
{
    log_bug("spell_vorpal_weaken::cast() has invoked!");
}
