// The druid's taming of wild animals and the spells of his own mind and body:
// anesthesia, the energy and mnemonic trances and the wild fusion.
#include "druid_spells.h"

#include <cstdint>

#include "act.h"
#include "affects.h"
#include "comm.h"
#include "effects.h"
#include "forms_powers.h"
#include "group.h"
#include "learning.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "visibility.h"

// constinit makes the compiler prove that the object is ready before any start-up code runs, so
// its address can be put in a table during start-up whatever the order of the source files.
constinit const Class_spell_anesthesia Class_spell_anesthesia::object{};
constinit const Class_spell_energy_trance Class_spell_energy_trance::object{};
constinit const Class_spell_mnemonic_trance Class_spell_mnemonic_trance::object{};
constinit const Class_spell_wild_fusion Class_spell_wild_fusion::object{};

namespace {

// Each number is used both to look for a seed and to spend it. The two uses must share one
// constant, or one seed would be demanded and another taken.
constexpr int SEED_TAME = 550055;
constexpr int SEED_ANESTHESIA = 550053;
constexpr int SEED_ENERGY_TRANCE = 550037;
constexpr int SEED_MNEMONIC_TRANCE = 550052;
constexpr int SEED_WILD_FUSION = 550054;

// Anesthesia on another lasts this long; on the druid himself, the row's
// duration.
constexpr int ANESTHESIA_OTHER_SECONDS = 5;
// Counted in ticks, unlike the seconds of the anesthesia above.
constexpr int MNEMONIC_TICKS = 10;
// A druid leads no more than this many creatures before taming another.
constexpr int TAMED_FOLLOWERS_LIMIT = 4;


// Both trances are entered sitting or resting.
bool relaxed(const CHAR_DATA* ch)
{
    // Two positions are named instead of a range, so a standing or a sleeping druid is refused
    // alike.
    return ch->position == POS_RESTING || ch->position == POS_SITTING;
}

// Gathers the conditions whose failure gets one and the same answer, that the animal ignores the
// druid. They are tested from left to right with the dice last, so no roll is made when something
// else already forbids the taming.
bool may_be_tamed(CHAR_DATA* druid, CHAR_DATA* animal, int skill)
{
    const int64_t form = animal->form_flags;
    // The druid may not be below the animal: level 20 can try a level 20 animal but not a level 21
    // one. For the roll, a skill of 75 succeeds on 65 or less.
    return druid->position == POS_STANDING && animal->position > POS_SLEEPING && !animal->fighting &&
           !(animal->act & ACT_PET) && (form & FORM_ANIMAL) && !(form & (FORM_SENTIENT | FORM_UNDEAD)) &&
           druid->level >= animal->level && !animal->master && !animal->leader &&
           !(uint64_t(druid->affected_by) & AFF_CHARM) && pack_has_room(druid, TAMED_FOLLOWERS_LIMIT) &&
           random_percent() <= skill - 10;
}

} // namespace

// ---------------------------------------------------------------------------
// Taming

void tame_animal(CHAR_DATA* druid, CHAR_DATA* animal)
{
    if (!druid || !animal)
        return;
    const int skill = get_skill(druid, gsn_tame);
    if (skill == 0) {
        write_to_char("Ты не умеешь приручать зверей.\r\n", druid);
        return;
    }
    // Immortals tame without a seed, so this one flag governs both the search here and the
    // spending further down.
    const bool mortal = trust_level(druid) < LEVEL_IMMORTAL;
    if (mortal && !find_seed(druid, SEED_TAME))
        return;
    // The group command finds animals anywhere in the world; only one at
    // hand can be tamed.
    if (animal->in_room != druid->in_room || !can_see_char(animal, druid)) {
        act(druid, nullptr, animal, TO_CHAR, POS_RESTING, "$N не видит тебя.");
        return;
    }
    // may_be_tamed refuses a fighting animal too; the test stands here first so that the druid
    // learns the reason.
    if (animal->fighting) {
        act(druid, nullptr, animal, TO_CHAR, POS_RESTING, "$N сейчас немного занят$A.");
        return;
    }
    // The call rolls dice, so it is made once for each attempt. A failed roll ends here and costs
    // no seed.
    if (!may_be_tamed(druid, animal, skill)) {
        act(druid, nullptr, animal, TO_CHAR, POS_RESTING, "$N игнорирует тебя.");
        return;
    }
    // Spent only after the last refusal. The seed is looked up again instead of being kept from
    // the first search.
    if (mortal)
        use_seed(find_seed(druid, SEED_TAME));
    // The animal is loosed from any old tie before the new one is made, then follows the druid,
    // and only then joins his group and is charmed.
    unfollow(animal);
    Add_follower(animal, druid);
    group_add_member(druid, animal);
    act(druid, nullptr, animal, TO_ALL, POS_RESTING, "$c-Ti укротил$a $C-tv.");
    // The negative duration makes the charm permanent. Its level is the animal's own, not the
    // druid's.
    charm_char(animal, AFFECT_FROM_SKILL, -1, animal->level);
    // Reached on success alone; refused attempts teach nothing.
    learn_by_use(druid, gsn_tame, true, 3);
}

// ---------------------------------------------------------------------------
// Anesthesia

bool Class_spell_anesthesia::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                      ROOM_INDEX_DATA*, CastContext&) const
{
    return !caster || entangle_seed_check(caster, source, SEED_ANESTHESIA);
}

void Class_spell_anesthesia::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                     int source, ROOM_INDEX_DATA*, CastContext&) const
{
    // Comes before the tests of victim and skill, so the spending does not depend on what the
    // spell achieves.
    if (caster)
        spend_spell_seed(caster, source, SEED_ANESTHESIA);
    // The skill number indexes skill_table below, so it has to be proved valid first.
    if (!victim || !valid_skill(skill))
        return;
    victim->daze = 0;
    char_remove_affect_types(victim, {gsn_headache});
    const int seconds = victim == caster ? skill_table[skill].duration : ANESTHESIA_OTHER_SECONDS;
    // The bit and the penalty go in by one call and are accepted or refused together. The hit roll
    // loses one for each full eight levels: level 40 gives -5, level 7 gives 0.
    if (char_add_affect_secs(victim, JOIN_REFUSE_WEAKER, skill, source, seconds, level,
                             {{APPLY_AFFECT_BITS, int64_t(AFF_ANESTHESIA)}, {APPLY_HITROLL, -(level / 8)}})) {
        write_to_awake_char("Тебе кажется, что твоё тело исчезло, остался лишь разум.\r\n", victim);
        if (caster)
            act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "Теперь $N не чувствует боли.");
        return;
    }
    // Reached only when the affect was refused. The caster is told if there is one and the source
    // lets such quiet texts through.
    if (!caster || !quiet_text_shown(source))
        return;
    if (victim == caster)
        write_to_char("Твоё тело уже нечувствительно.\r\n", caster);
    else
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "Тело $Cr уже нечувствительно к боли.");
}

// ---------------------------------------------------------------------------
// The trances

bool Class_spell_energy_trance::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                         ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster)
        return true;
    if (!relaxed(caster)) {
        tell_speaking(caster, source, "Для входа в энергетический транс надо сесть и расслабиться.\r\n");
        return false;
    }
    // The comparison also catches mana above the maximum, which perform would otherwise bring
    // down, since it sets the mana to max_mana instead of adding to it.
    if (caster->mana >= caster->max_mana) {
        tell_speaking(caster, source, "У тебя уже достаточно маны.\r\n");
        return false;
    }
    return entangle_seed_check(caster, source, SEED_ENERGY_TRANCE);
}

void Class_spell_energy_trance::perform(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                        ROOM_INDEX_DATA*, CastContext&) const
{
    if (caster)
        spend_spell_seed(caster, source, SEED_ENERGY_TRANCE);
    CHAR_DATA* ch = victim ? victim : caster;
    if (!ch)
        return;
    ch->mana = ch->max_mana;
    write_to_char("Ты на мгновение теряешь сознание, ощущая, как неведомые силы вливаются в тебя.\r\n", ch);
}

bool Class_spell_mnemonic_trance::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                           ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster)
        return true;
    if (!relaxed(caster)) {
        tell_speaking(caster, source, "Для входа в мнемонический транс надо сесть и расслабиться.\r\n");
        return false;
    }
    return entangle_seed_check(caster, source, SEED_MNEMONIC_TRANCE);
}

void Class_spell_mnemonic_trance::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                          int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (caster)
        spend_spell_seed(caster, source, SEED_MNEMONIC_TRANCE);
    if (!victim || !valid_skill(skill))
        return;
    // A false result means that the join rule kept what was there, so the text about the memories
    // is left for a trance that really began.
    if (!char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, MNEMONIC_TICKS, level,
                         {{APPLY_AFFECT_BITS, int64_t(AFF_MNEMONIC)}})) {
        tell_speaking(caster, source, "Ты уже в трансе.\r\n");
        return;
    }
    write_to_awake_char("Ты узнаёшь много нового... ах, нет, это всего лишь забытые воспоминания...\r\n", victim);
}

// ---------------------------------------------------------------------------
// Wild fusion

bool Class_spell_wild_fusion::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                       ROOM_INDEX_DATA*, CastContext&) const
{
    return !caster || entangle_seed_check(caster, source, SEED_WILD_FUSION);
}

void Class_spell_wild_fusion::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                      int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (caster)
        spend_spell_seed(caster, source, SEED_WILD_FUSION);
    if (!victim || !valid_skill(skill))
        return;
    // On success the victim and the room get different texts and the method ends; everything after
    // this block deals with a refusal.
    if (char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, skill_table[skill].duration, level,
                        {{APPLY_AFFECT_BITS, int64_t(AFF_WILD_FUSION)}})) {
        write_to_char("Налёт цивилизованности покидает тебя, обнажая дикое естество.\r\n", victim);
        act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "В глазах $cr появляется сумасшедший блеск.");
        return;
    }
    if (!caster || !quiet_text_shown(source))
        return;
    if (victim == caster)
        write_to_char("Гр-р-р-р-р... Ухх!\r\n", caster);
    else
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N выглядит достаточно сумасшедш$Gим|им|ей||.");
}
