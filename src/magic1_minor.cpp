// Bodies of the concealment spells hide and sneak and of the short spells
// berserk, crucify, enchant item, protection shield, regeneration and swim.
// Masquerade lives with the ninja's cover, farsight with the sight spells.
#include "gateway_spells.h"

#include <algorithm>
#include <cstdint>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "effects.h"
#include "mem.h"
#include "periodic_standins.h"
#include "service_standins.h"
#include "skills.h"
#include "spell_classes.h"

// Bodies of short spells that mostly hang one affect on the victim and report the outcome. They
// check the target, ask char_add_affect or obj_add_affect to join the affect under the rule
// JOIN_REFUSE_WEAKER, and some use the returned result to choose a message. Hide and sneak put a
// row of refusals in front of that, and share the test for ground underfoot. The source of the
// cast goes into the affect and also decides, through speaking_text_shown or quiet_text_shown,
// whether certain texts appear.
constinit const Class_spell_crucify Class_spell_crucify::object{};
constinit const Class_spell_enchant_item Class_spell_enchant_item::object{};
constinit const Class_spell_hide Class_spell_hide::object{};
constinit const Class_spell_sneak Class_spell_sneak::object{};
constinit const Class_spell_protection_shield Class_spell_protection_shield::object{};
constinit const Class_spell_regeneration Class_spell_regeneration::object{};
constinit const Class_spell_swim Class_spell_swim::object{};

namespace {

// The war rule that allows hiding.
constexpr int64_t WAR_RULE_HIDING = 4;

// Nobody conceals himself in the air, and only fish in the water.
bool no_ground_to_hide(const CHAR_DATA* ch)
{
    // A character in no room counts as having no ground, which also protects the sector tests that
    // follow from a null room.
    const ROOM_INDEX_DATA* room = ch->in_room;
    return !room || room->sector == SECT_AIR || (is_water_sector(room->sector) && !(ch->form_flags & FORM_FISH));
}

// Callers work out loud once from the source and pass it in, so every refusal of one cast is shown
// or withheld alike.
void tell_loud(CHAR_DATA* ch, bool loud, const char* text)
{
    if (loud)
        write_to_char(text, ch);
}

} // namespace

// ---------------------------------------------------------------------------
// Berserk

void Class_spell_berserk::perform(int, int level, CHAR_DATA*, CHAR_DATA* victim, OBJ_DATA*, int source,
                                  ROOM_INDEX_DATA*, CastContext&) const
{
    // The work is done by berserk_char; the text here covers its refusal. A missing victim ends
    // the spell silently.
    if (victim && !berserk_char(victim, source, level))
        write_to_char("Твой пульс учащается, но ничего не происходит.\r\n", victim);
}

// ---------------------------------------------------------------------------
// Crucify

void Class_spell_crucify::perform(int, int level, CHAR_DATA*, CHAR_DATA* victim, OBJ_DATA*, int source,
                                  ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim)
        return;
    // At level 30 this gives 6 to hitroll and damroll, 300 hit points and -3 to saves for a
    // duration of 10. Integer division leaves the saves untouched below level 10 and the two rolls
    // below level 5. The message appears when the affect was not added.
    if (!char_add_affect(victim, JOIN_REFUSE_WEAKER, gsn_crucify, source, level / 3, level,
                         {{APPLY_HITROLL, level / 5},
                          {APPLY_DAMROLL, level / 5},
                          {APPLY_HIT, 10 * level},
                          {APPLY_SAVES, -(level / 10)}}))
        write_to_char("У тебя ничего не получилось.\r\n", victim);
}

// ---------------------------------------------------------------------------
// Enchant item

void Class_spell_enchant_item::perform(int skill, int level, CHAR_DATA*, CHAR_DATA*, OBJ_DATA* obj, int source,
                                       ROOM_INDEX_DATA*, CastContext&) const
{
    // The affect is filed under the skill being cast and its duration equals the level. The result
    // is ignored, so a refused join passes without a message.
    if (obj)
        obj_add_affect(obj, JOIN_REFUSE_WEAKER, skill, source, level, level,
                       {{APPLY_OBJECT_BITS, ITEM_ENCHANTED}});
}

// ---------------------------------------------------------------------------
// Hide

void Class_spell_hide::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                               ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim)
        return;
    // Governs the refusals below; the success text at the end is written regardless.
    const bool loud = speaking_text_shown(source);
    if (uint64_t(caster->affected_by) & AFF_HIDE) {
        if (loud)
            act(caster, nullptr, nullptr, TO_CHAR | TO_SELF, POS_DEAD, "Ты уже спрятал$gось|ся|ась||.");
        return;
    }
    if (caster->rider || victim->rider) {
        tell_loud(caster, loud, "Нельзя, когда верхом.\r\n");
        return;
    }
    if (uint64_t(caster->affected_by) & AFF_FAERIE_FIRE) {
        tell_loud(caster, loud, "Ты слишком ярко светишься, чтобы спрятаться.\r\n");
        return;
    }
    // The victim's surroundings count here, not the caster's, and the victim is the one told.
    if (no_ground_to_hide(victim)) {
        tell_loud(victim, loud, "Для начала опустись на землю.\r\n");
        return;
    }
    // Two separate authorities can forbid hiding, the war rules and the game manager, and either
    // is enough. The second is asked only when the first has no objection.
    if (war_forbids(victim, WAR_RULE_HIDING, 0) || !GameManager::instance().allows_skill(caster, victim, gsn_hide)) {
        tell_loud(victim, loud, "Прятаться запрещено правилами этого турнира.\r\n");
        return;
    }
    // Everything that changes the victim stands after the last refusal, so a failed attempt costs
    // him neither his masquerade nor his place on whatever he occupies.
    victim->remove_affect_type(gsn_masquerade);
    // The duration is -1, where the timed spells here pass a number derived from the level. The
    // 64-bit cast matches the type of the modifier that carries the flag.
    char_add_affect(victim, JOIN_REFUSE_WEAKER, gsn_hide, source, -1, level, {{APPLY_AFFECT_BITS, int64_t(AFF_HIDE)}});
    victim->on = nullptr;
    write_to_char("Ты прячешься.\r\n", victim);
}

// ---------------------------------------------------------------------------
// Sneak

void Class_spell_sneak::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim)
        return;
    const bool loud = speaking_text_shown(source);
    // Someone already sneaking is turned away here, before a second affect is attempted.
    if (uint64_t(victim->affected_by) & AFF_SNEAK) {
        tell_loud(victim, loud, "Ты хочешь двигаться ещё тише?!\r\n");
        return;
    }
    // Either side of a riding pair is refused, the one who rides and the one who carries.
    if (victim->mount || victim->rider) {
        tell_loud(caster, loud, "При верховой езде двигаться бесшумно не получится.\r\n");
        return;
    }
    if (no_ground_to_hide(victim)) {
        tell_loud(victim, loud, "Для начала опустись на землю.\r\n");
        return;
    }
    // The result is not examined, so the closing text is sent even if the join is refused.
    char_add_affect(victim, JOIN_REFUSE_WEAKER, gsn_sneak, source, -1, level,
                    {{APPLY_AFFECT_BITS, int64_t(AFF_SNEAK)}});
    write_to_char("Ты пытаешься двигаться бесшумно.\r\n", victim);
}

// ---------------------------------------------------------------------------
// Protection shield

void Class_spell_protection_shield::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                            int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim)
        return;
    // The shield works by being there: the deflection looks for the skill.
    if (char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, std::max(5, level / 5), level,
                        {{APPLY_NONE, 0}})) {
        write_to_awake_char("Волшебная защитная ауpа окpужает тебя.\r\n", victim);
        act(victim, nullptr, caster, TO_ROOM | TO_VIS_C1, POS_RESTING, "$n окpужается волшебной защитной ауpой.");
        return;
    }
    // Reached when the join was refused. The victim hears nothing of it unless he is also the
    // caster, and without a caster there is no one to tell.
    if (!caster || !quiet_text_shown(source))
        return;
    if (caster == victim)
        write_to_char("Hо тебя уже окpужает щит!\r\n", caster);
    else
        act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "$N уже окpужен$A волшебным щитом.");
}

// ---------------------------------------------------------------------------
// Regeneration

void Class_spell_regeneration::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext&) const
{
    // Falls back to the caster when no victim is given, so the spell fails silently only when both
    // are missing.
    CHAR_DATA* target = victim ? victim : caster;
    if (!target)
        return;
    // The texts come first and whatever the affect does, so a second cast
    // tells them again.
    if (speaking_text_shown(source)) {
        write_to_char("Твои раны теперь заживают быстрее.\r\n", target);
        act(target, nullptr, nullptr, TO_ROOM | TO_VIS_C1, POS_RESTING,
            "Движения $c-tr стали энергичней. Похоже, $s раны будут теперь заживать быстрее.");
    }
    // A third of the level: 30 gives a duration of 10, and levels 1 and 2 give 0.
    char_add_affect(target, JOIN_REFUSE_WEAKER, skill, source, level / 3, level,
                    {{APPLY_AFFECT_BITS, int64_t(AFF_REGENERATION)}});
}

// ---------------------------------------------------------------------------
// Swim

void Class_spell_swim::perform(int skill, int level, CHAR_DATA*, CHAR_DATA* victim, OBJ_DATA*, int source,
                               ROOM_INDEX_DATA*, CastContext&) const
{
    // Lasts the full level, three times as long as regeneration at the same level. Neither success
    // nor refusal is announced.
    if (victim)
        char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, level, level,
                        {{APPLY_AFFECT_BITS, int64_t(AFF_SWIM)}});
}
