// Bodies of the single-affect protective spells: infravision, pass door,
// sanctuary, the two protections and fly.
#include "act.h"
#include "affects.h"
#include "comm.h"
#include "mem.h"
#include "protect_spells.h"
#include "skills.h"
#include "spell_classes.h"
#include "stats.h"

namespace {

// The alignment the gods of good ask of a caster; below the other bound the
// gods of evil take one.
constexpr int GOOD_ALIGNMENT = 350;
// Both bounds are inclusive: a weighed alignment of exactly 350 passes for protection from evil
// and exactly -350 passes for protection from good, while 0 is refused by both. Sanctuary also
// uses this bound to choose between the black and the white aura.
constexpr int EVIL_ALIGNMENT = -350;
// An immortal this evil wears a black sanctuary.
constexpr int BLACK_AURA_TRUST = 102;

// The one affect of a protective spell, for the row's duration.
bool add_bit(int skill, int level, CHAR_DATA* victim, int source, uint64_t bit)
{
    // The skill indexes skill_table directly, so callers have to pass valid_skill first. A false
    // result means the affect was refused, and callers then answer the caster instead of
    // announcing the spell.
    return char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, skill_table[skill].duration, level,
                           {{APPLY_AFFECT_BITS, int64_t(bit)}});
}

// The protection of a caster of the right alignment: its bit and one point
// of saves.
void protect(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, int source, uint64_t bit,
             const char* told_target, const char* told_caster)
{
    // The bit and the point of saves go in through one call with one duration, so a refusal leaves
    // out both.
    if (char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, skill_table[skill].duration, level,
                        {{APPLY_AFFECT_BITS, int64_t(bit)}, {APPLY_SAVES, 1}})) {
        act(victim, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "%s", told_target);
        // On a self-cast the caster has already read the target's line above, so a second line
        // would repeat the news.
        if (caster && caster != victim)
            act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "%s", told_caster);
        return;
    }
    // Reached only when the add was refused. The target is told nothing then; a caster gets an
    // answer if the source lets quiet text through.
    if (!caster || !quiet_text_shown(source))
        return;
    if (caster == victim)
        write_to_char("У тебя уже есть защита.\r\n", caster);
    else
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N уже имеет защиту.");
}

// Whose alignment the gods weigh: the caster's; an object's cast without a
// caster, the protected one's.
int weighed_alignment(CHAR_DATA* caster, CHAR_DATA* victim)
{
    // The victim is read without a test, so both protection spells reject a null victim before
    // they weigh anything.
    return caster ? caster->alignment : victim->alignment;
}

} // namespace

// ---------------------------------------------------------------------------
// Infravision

constinit const Class_spell_infravision Class_spell_infravision::object{};

void Class_spell_infravision::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                      int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    if (!add_bit(skill, level, victim, source, AFF_INFRARED)) {
        // This refusal passes through speaking_text_shown, as in pass door, while the other spells
        // here ask quiet_text_shown. A shared helper for the refusals would have to keep that
        // difference.
        if (caster && speaking_text_shown(source))
            act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "$C-Ti уже види$Yшь|т| в темноте.");
        return;
    }
    act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "В глазах $c2 загорелись красные огоньки.");
    write_to_awake_char("В твоих глазах загорелись красные огоньки.\r\n", victim);
}

// ---------------------------------------------------------------------------
// Pass door

constinit const Class_spell_pass_door Class_spell_pass_door::object{};

void Class_spell_pass_door::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                    int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    if (!add_bit(skill, level, victim, source, AFF_PASS_DOOR)) {
        if (caster && speaking_text_shown(source))
            act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING,
                "$C-Ti уже може$Yшь|т| проходить сквозь двери.");
        return;
    }
    act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti станови$yшься|тся| полупрозрачн$gым|ым|ой|ыми|.");
}

// ---------------------------------------------------------------------------
// Sanctuary

constinit const Class_spell_sanctuary Class_spell_sanctuary::object{};

void Class_spell_sanctuary::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                    int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    // The colour changes only the wording: both auras set the same AFF_SANCTUARY bit. Both
    // conditions must hold, so trust 102 with alignment -349 still gives the white one. It is
    // worked out before the add because the refusal texts name the aura too.
    const bool black = trust_level(victim) >= BLACK_AURA_TRUST && victim->alignment <= EVIL_ALIGNMENT;
    const char* aura = black ? "{DЧёрной Аурой{w" : "{Wбелой аурой{w";
    if (add_bit(skill, level, victim, source, AFF_SANCTUARY)) {
        act(victim, aura, nullptr, TO_ALL, POS_RESTING, "$c-Ti окружае$yшься|тся| $t.");
        return;
    }
    if (!caster || !quiet_text_shown(source))
        return;
    if (caster == victim)
        write_to_char(black ? "Тебя уже окружает {DЧёрная Аура{w.\r\n" : "Тебя уже окружает {Wбелая аура{w.\r\n",
                      caster);
    else
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N уже окруж$Gено|ён|ена|| %s.", aura);
}

// ---------------------------------------------------------------------------
// Protection evil and good

constinit const Class_spell_protection_evil Class_spell_protection_evil::object{};

void Class_spell_protection_evil::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                          int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    // The "p" of "Добpа" is a Latin letter in the system's text.
    if (weighed_alignment(caster, victim) < GOOD_ALIGNMENT) {
        tell_speaking(caster, source, "{wБоги {CДобpа{w не хотят защищать тебя от сил {DЗла{w.\r\n");
        return;
    }
    // Reached only with a weighed alignment of 350 or more. When there is a caster, the victim's
    // own alignment plays no part, so a good caster can protect an evil victim.
    protect(skill, level, caster, victim, source, AFF_PROTECT_EVIL,
            "Ты чувствуешь себя очищенн$Gым|ым|ой|| и благословленн$Gым|ым|ой||.", "$N защищён от зла.");
}

constinit const Class_spell_protection_good Class_spell_protection_good::object{};

void Class_spell_protection_good::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                          int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    // The mirror of the check in protection from evil: -350 passes and -349 is refused.
    if (weighed_alignment(caster, victim) > EVIL_ALIGNMENT) {
        tell_speaking(caster, source, "{wБоги {DЗла{w не хотят защищать тебя от сил {CДобpа{w.\r\n");
        return;
    }
    protect(skill, level, caster, victim, source, AFF_PROTECT_GOOD, "Ты объединяешься с силами зла.",
            "$N защищён от сил добра.");
}

// ---------------------------------------------------------------------------
// Fly

constinit const Class_spell_fly Class_spell_fly::object{};

void Class_spell_fly::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                              int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!valid_skill(skill))
        return;
    // An object takes precedence: this branch returns before the victim is looked at, so a cast
    // given both touches only the object.
    if (obj) {
        // The object's affect is given level + 3, so 53 at level 50, and not the duration of the
        // skill's row that add_bit uses for a character.
        if (obj_add_affect(obj, JOIN_REFUSE_WEAKER, skill, source, level + 3, level,
                           {{APPLY_OBJECT_BITS, ITEM_FLY}})) {
            // The room is tested first because an object may lie in no room; such an object gets
            // the plain text.
            const bool rises = obj->in_room && obj->in_room->sector == SECT_UNDERWATER;
            obj->show_message(caster, rises ? "$p взлетает." : "$p поднимается в воздух.");
        } else if (caster && quiet_text_shown(source)) {
            act(caster, obj, nullptr, TO_CHAR, POS_RESTING, "$p уже летает.");
        }
        return;
    }
    if (!victim)
        return;
    // The mount is checked before the add, so a rider gets no affect at all, and a cast without a
    // caster ends here without a word.
    if (victim->mount) {
        if (caster && quiet_text_shown(source))
            act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "Не выйдет - $C-ti еде$Yшь|т| верхом.");
        return;
    }
    if (add_bit(skill, level, victim, source, AFF_FLYING)) {
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti взлетае$yшь|т|.");
        return;
    }
    if (!caster || !quiet_text_shown(source))
        return;
    if (caster == victim)
        write_to_char("Ты уже можешь летать.\r\n", caster);
    else
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N не нуждается в твоей помощи, чтобы летать.");
}
