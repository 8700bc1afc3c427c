// Bodies of the cures and the release spells: each tries to dispel the few
// affects it knows, with texts of its own for what it finds; release calm
// works on the whole room.
#include "magic1.h"

#include "act.h"
#include "adventure.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "cure_spells.h"
#include "iterator_stack.h"
#include "mem.h"
#include "mudstate.h"
#include "paladin.h"
#include "skills.h"
#include "spell_classes.h"

namespace {

// Takes chosen affects off a character and words the outcome for the caster. A perform method
// picks a text table, a mask of affect bits and a list of skills with dispel levels, and cure()
// passes them on to spell_cure(), which tries the steps in order and reports once at the end. The
// mask does not choose what is removed; it tells "no such trouble" from "the same trouble, another
// cause". Release calm skips cure() and calls spell_cure() for the people of a room in turn. The
// tables are filled by position, so the order of the six texts matters.
constexpr CureTexts CURE_BLINDNESS = {
    "Ты и так нормально видишь.",
    "У $C2 нет проблем со зрением.",
    "Это невозможно излечить магией. Придётся подождать.",
    "К $c3 вернулось зрение.",
    nullptr,
    "Эту разновидность слепоты нельзя излечить данным заклинанием.",
};
// Shared by three steps (plague, contagion, headache), so the words name no particular illness.
// The text of the first successful removal stands for the whole cure.
constexpr CureTexts CURE_DISEASE = {
    "Ты не болеешь.",
    "$N выглядит вполне здоров$Gым|ым|ой||.",
    "Такая болезнь тебе не по зубам.",
    "$n выглядит выздоровевш$gим|им|ей||.",
    nullptr,
    "Эту болезнь нельзя излечить данным заклинанием.",
};
constexpr CureTexts CURE_POISON = {
    "Ты не отравлен$a.",
    "$N не выглядит отравленн$Gым|ым|ой||.",
    "Твоя магия бессильна против этой отравы.",
    "$n излечил$gось|ся|ась|| от отравления.",
    nullptr,
    "Такое отравление нельзя излечить данным заклинанием.",
};
// Uses the same blindness bit as the cures for dirt, smoke and vorpal wounds. A victim blinded by
// one of those has no splinters but does have the bit, and so gets the last text, not "no
// splinters".
constexpr CureTexts REMOVE_SPLINTERS = {
    "У тебя нет заноз.",
    "У $C2 нет заноз.",
    "Эти занозы невозможно извлечь магией. Придётся подождать.",
    "Занозы, мучившие $c4, исчезли.",
    nullptr,
    "Эти занозы невозможно извлечь данным заклинанием.",
};
constexpr CureTexts RELEASE_AGRIMONY = {
    "На тебе нет магических репейников.",
    "На $Cp нет магических репейников.",
    "От этих репейников тебе не избавиться.",
    "Репейники, облепившие $cv, рассыпаются.",
    "Репейники, облепившие тебя, рассыпаются.",
    "Такое заклинание здесь не поможет.",
};
// Goes with a zero mask, so a victim with neither a stun nor a headache gets one of the first two
// texts.
constexpr CureTexts RELEASE_BLACKJACK = {
    "Ты не ощущаешь головной боли.",
    "$N не страдает от головной боли.",
    "Эту головную боль тебе не вылечить.",
    "Взгляд $cr проясняется.",
    nullptr,
    "Ты неправильно определил$a причину головной боли.",
};
constexpr CureTexts RELEASE_BREATH = {
    "У тебя нет ожога глаз.",
    "$N не страдает от ожога глаз.",
    "Эти ожоги тебе не вылечить.",
    "Иней покрывает лицо $cr, глаза перестают слезиться, $e облегчённо вздыхает.",
    "Иней покрывает твоё лицо, глаза перестают слезиться от дыма.",
    "Ты неправильно определил$a причину слепоты.",
};
// The release calm loop picks people who carry the calm bit. If such a person has no gsn_calm
// affect, the caster hears the last text.
constexpr CureTexts RELEASE_CALM = {
    "Ты вполне готов$a драться.",
    "$N вполне готов$A к бою.",
    "Эту лень тебе не вылечить.",
    "$n больше не выглядит миролюбиво...",
    "Ты снова готов$a драться.",
    "Похоже, причина - не в calm.",
};
// The third text answers a charm that may_cure() refuses, which the caster is told is loyalty and
// not magic.
constexpr CureTexts RELEASE_CHARM = {
    "Ты не очарован$a.",
    "$N не очарован$A.",
    "Это - верность хозяину, а не магические чары.",
    "К $cd возвращается способность здраво мыслить.",
    nullptr,
    "Эти чары нельзя вылечить таким заклинанием.",
};
constexpr CureTexts RELEASE_CHILL = {
    "Ты не простужен$a.",
    "$N не простужен$A.",
    "Эту простуду тебе не вылечить.",
    "$n чихает и... выздоравливает.",
    "Ты чихаешь и перестаёшь мёрзнуть.",
    "Ты неправильно определил$a причину простуды.",
};
constexpr CureTexts RELEASE_DIRT = {
    "Твои глаза чисты.",
    "В глазах $Cr нет грязи.",
    "Эту грязь тебе не вычистить.",
    "Струя родниковой воды вымывает грязь из глаз $cr.",
    "Струя родниковой воды вымывает грязь из твоих глаз.",
    "Ты неправильно определил$a причину слепоты.",
};
constexpr CureTexts RELEASE_FAERIE = {
    "Вокруг тебя нет {Mрозовой ауры{x.",
    "Вокруг $Cr нет {Mрозовой ауры{x.",
    "Эту ауру тебе не уничтожить.",
    "$n избавил$gось|ся|ась|| от {Mрозовой ауры{x.",
    "Ты избавил$gось|ся|ась|| от {Mрозовой ауры{x.",
    "Эту ауру не уничтожить таким заклинанием.",
};
constexpr CureTexts RELEASE_FANCY = {
    "Вокруг тебя нет наваждений.",
    "Вокруг $Cr нет наваждений.",
    "Эти наваждения тебе не разогнать.",
    "Нестерпимо яркие лучи света разгоняют наваждения вокруг $cr.",
    "Нестерпимо яркие лучи света разгоняют наваждения.",
    "Этот морок не вылечить таким заклинанием.",
};
// Freezing and petrification set the same paralysis bit. The last text is what a caster reads
// after choosing the release for the wrong one of the two.
constexpr CureTexts RELEASE_FREEZING = {
    "Твои руки не обморожены.",
    "Руки $Cr не обморожены.",
    "Этот паралич тебе не вылечить.",
    "Хлоп! От рук $cr поднимается облачко инея.",
    "Хлоп! От твоих рук поднимается облачко инея.",
    "Этот паралич не вылечить таким заклинанием.",
};
constexpr CureTexts RELEASE_PETRIFACTION = {
    "Твои руки не парализованы.",
    "Руки $Cr не парализованы.",
    "Этот паралич тебе не вылечить.",
    "Хлоп! От рук $cr поднимается облачко серой пыли.",
    "Хлоп! От твоих рук поднимается облачко серой пыли.",
    "Этот паралич не вылечить таким заклинанием.",
};
// One set of words for three different affects, with a zero mask, as no single bit is tested for
// them here.
constexpr CureTexts RELEASE_PLANTS = {
    "На тебе нет таких воздействий.",
    "На $Cp нет таких воздействий.",
    "От этих проблем тебе не избавиться.",
    "{GЗелёная пыль{w сыпется из ушей $cr.",
    "{GЗелёная пыль{w сыпется из твоих ушей.",
    "Такое заклинание здесь не поможет.",
};
constexpr CureTexts RELEASE_SEX = {
    "У тебя вроде бы всё на месте, может быть, просто не та одежда?",
    "У $Cr вроде бы всё на месте, может быть, просто не та одежда?",
    "Тяжёлый и неизлечимый случай.",
    "У $cr снова отросло всё, что надо и отвалилось всё, что не надо.",
    "У тебя снова отросло всё, что надо и отвалилось всё, что не надо.",
    "Эту проблему не решить таким заклинанием.",
};
// Covers both the slow spell and the vorpal slowness, whose removal reads the same to the
// onlookers.
constexpr CureTexts RELEASE_SLOW = {
    "Ты не двигаешься замедленно.",
    "$N не двигается замедленно.",
    "Эта медлительность тебе не по зубам.",
    "$n больше не двигается замедленно.",
    "Ты больше не двигаешься замедленно.",
    "Эту медлительность не излечить таким заклинанием.",
};
constexpr CureTexts RELEASE_VORPAL = {
    "Твои глаза не искалечены.",
    "Глаза $Cr не искалечены.",
    "Эту слепоту тебе не вылечить.",
    "Кровь, заливающая глаза $cr, останавливается.",
    "Кровь, заливавшая твои глаза, останавливается.",
    "Ты неправильно определил$a причину слепоты.",
};
constexpr CureTexts RELEASE_WEAKEN = {
    "Ты не ослаблен$a.",
    "$N не ослаблен$A.",
    "Эта слабость тебе не по зубам.",
    "$n больше не чувствует слабости.",
    "Ты больше не чувствуешь слабости.",
    "Эту слабость не излечить таким заклинанием.",
};

// Lower half of a 64-bit affect mask; the conversion drops the upper 32 bits. spell_cure() takes
// the mask as two 32-bit words. For 0x0000000500000002 this gives 2.
constexpr uint32_t low_word(uint64_t bits)
{
    return uint32_t(bits);
}
// Upper half of the same mask, moved down before the cut: 0x0000000500000002 gives 5. The halves
// must go to spell_cure() low first, or it would rebuild a different mask.
constexpr uint32_t high_word(uint64_t bits)
{
    return uint32_t(bits >> 32);
}

// A text to the caster about the victim ($C).
void tell_caster(CHAR_DATA* caster, CHAR_DATA* victim, const char* text)
{
    // The text goes in as an argument of "%s", not as the format itself, so a per cent sign in a
    // table entry would not be read as a conversion.
    act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "%s", text);
}

// Whether the cure may attack the affect at all. A mobile does not cure
// itself of what a quest laid on it unless it was ordered to.
bool may_cure(const AFFECT& af, CHAR_DATA* caster, CHAR_DATA* victim)
{
    // This flag wins over everything else: no caster, order or level gets past it, and the affect
    // then counts as found but not dispellable.
    if (af.origin & AFFECT_UNDISPELLABLE)
        return false;
    // All the conditions must hold for a refusal: a quest affect, a caster who is a mobile, the
    // victim being that same mobile, and no order in force. A player, another character's cure or
    // a cure without a caster is let through.
    return !((af.origin & AFFECT_FROM_QUEST) && caster && caster == victim && caster->is_npc() &&
             !(mud_state & MUD_ORDERED));
}

// The common call of the single-target cures.
void cure(CHAR_DATA* caster, CHAR_DATA* victim, int source, uint64_t bits, const CureTexts& texts,
          std::initializer_list<CureStep> steps)
{
    // A missing victim ends the cure silently, which lets most perform methods pass their victim
    // on unchecked. The result of spell_cure() is dropped, since the spells here have no use for
    // it.
    if (victim)
        spell_cure(caster, victim, source, low_word(bits), high_word(bits), texts, steps);
}

} // namespace

// Tries to dispel each listed skill from the victim and returns true if at least one affect went.
// It gathers what happened in found, dispellable, removed and resisted while it walks the steps,
// and afterwards turns them into at most one closing text. It can be called with no caster; the
// dispels still run, but there is no closing text.
bool spell_cure(CHAR_DATA* caster, CHAR_DATA* victim, int source, uint32_t bits_low, uint32_t bits_high,
                const CureTexts& texts, std::initializer_list<CureStep> steps)
{
    if (!victim)
        return false;
    // Worked out once and added to the dispel level of every step. Without a caster it is 0, as
    // there is no level to read.
    const int bonus = caster ? paladin_heal_bonus(caster, caster->level, source) : 0;
    bool found = false;
    bool dispellable = false;
    int removed = 0;
    int resisted = 0;
    for (const CureStep& step : steps) {
        // Checked before each step, because the dispel or the quest hook of an earlier step may
        // have ended the victim.
        if (is_dead_or_invalid(victim))
            break;
        const int at = victim->affected.find(step.skill);
        // A negative index means the victim has no affect of this skill; the step then leaves no
        // trace in the counters.
        if (at < 0)
            continue;
        found = true;
        // A copy, not a reference: a successful try_dispel() takes the affect off the list, and
        // its origin is still needed for the quest hook after that.
        const AFFECT af = victim->affected[unsigned(at)];
        // A refused affect leaves found true but does not set dispellable. If the other steps find
        // nothing they may attack, the caster learns that the affect cannot be dispelled.
        if (!may_cure(af, caster, victim))
            continue;
        dispellable = true;
        // Only the first removal is told, in the cure's own words.
        const char* seen = removed == 0 ? texts.seen : "";
        const char* felt = removed == 0 ? texts.felt : "";
        // The step level already holds the spell's own shift, so level 40 with a step of level - 8
        // and a bonus of 3 tries at 35.
        if (victim->try_dispel(caster, step.skill, step.dispel_level + bonus, seen, felt)) {
            ++removed;
            // Runs once per affect removed, with the origin from the copy, so quests hear of every
            // removal and not just the first.
            quest_on_spell(caster, victim, step.skill, uint64_t(af.origin), false);
        } else {
            ++resisted;
        }
    }

    // Past this point there are only texts for the caster, so a missing, dead or muted one ends
    // the work here. The result is the same as at the end.
    if (!caster || !quiet_text_shown(source) || is_dead_or_invalid(caster))
        return removed > 0;
    // None of the listed skills was on the victim. If one of the mask's bits is set all the same,
    // something else causes the trouble: removing splinters from a victim blinded by dirt ends in
    // the other_cause text.
    if (!found) {
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined.
        const uint64_t bits = uint64_t(bits_low) | (uint64_t(bits_high) << 32);
        // With a zero mask this test always passes, so a cure without a bit of its own answers
        // that there is nothing to cure.
        if (!(uint64_t(victim->affected_by) & bits))
            tell_caster(caster, victim, caster == victim ? texts.nothing_self : texts.nothing_other);
        else
            tell_caster(caster, victim, texts.other_cause);
    } else if (!dispellable) {
        // Needs every affect found to have been refused. One refused and one resisted counts as a
        // plain failure instead.
        tell_caster(caster, victim, texts.undispellable);
    } else if (removed == 0) {
        write_to_char("У тебя ничего не получилось.\r\n", caster);
    } else if (resisted > 0) {
        // Some went and some held, as when poison is dispelled but upas resists. Affects refused
        // by may_cure() are not counted in resisted, so they do not bring up this text.
        act(caster, nullptr, victim, TO_ALL, POS_RESTING, "%s", "Похоже, заклинание сработало лишь отчасти.");
    }
    return removed > 0;
}

// ---------------------------------------------------------------------------
// The cures

constinit const Class_spell_cure_blindness Class_spell_cure_blindness::object{};
// Unlike most of its neighbours it looks at the victim before calling cure(), hence its own null
// check. Fire breath smoke stops the spell entirely, even when an ordinary blindness lies on the
// victim too.
void Class_spell_cure_blindness::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                         ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim)
        return;
    // The smoke of a fire breath is not a blindness this spell knows.
    if (victim->is_affected(gsn_fire_breath)) {
        if (caster && quiet_text_shown(source))
            tell_caster(caster, victim, CURE_BLINDNESS.other_cause);
        // Leaving here is what keeps gsn_blindness untouched while the smoke lasts.
        return;
    }
    cure(caster, victim, source, AFF_BLIND, CURE_BLINDNESS, {{gsn_blindness, level}});
}

constinit const Class_spell_cure_disease Class_spell_cure_disease::object{};
// All three steps are tried in one cast. At level 40 the plague and the headache are tried at 40
// and the contagion at 32, each plus the healing bonus.
void Class_spell_cure_disease::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                       ROOM_INDEX_DATA*, CastContext&) const
{
    cure(caster, victim, source, AFF_PLAGUE, CURE_DISEASE,
         {{gsn_plague, level}, {gsn_necro_contagion, level - 8}, {gsn_headache, level}});
}

constinit const Class_spell_cure_poison Class_spell_cure_poison::object{};
// Upas is tried 7 levels lower than common poison: at level 30 the steps are 30 and 23.
void Class_spell_cure_poison::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                      ROOM_INDEX_DATA*, CastContext&) const
{
    cure(caster, victim, source, AFF_POISON, CURE_POISON, {{gsn_poison, level}, {gsn_upas, level - 7}});
}

constinit const Class_spell_remove_splinters Class_spell_remove_splinters::object{};
// Looks for splinters alone, though the mask is the general blindness bit; the bit serves to pick
// the answer when no splinters are found.
void Class_spell_remove_splinters::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                           int source, ROOM_INDEX_DATA*, CastContext&) const
{
    cure(caster, victim, source, AFF_BLIND, REMOVE_SPLINTERS, {{gsn_splinters, level}});
}

// ---------------------------------------------------------------------------
// The release spells

constinit const Class_spell_release_agrimony Class_spell_release_agrimony::object{};
void Class_spell_release_agrimony::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                           int source, ROOM_INDEX_DATA*, CastContext&) const
{
    cure(caster, victim, source, AFF_AGRIMONY, RELEASE_AGRIMONY, {{gsn_agrimony, level}});
}

constinit const Class_spell_release_blackjack Class_spell_release_blackjack::object{};
// The stun is tried at a fixed 200 whatever the caster's level, while the headache depends on it:
// at level 30 it is tried at 35.
void Class_spell_release_blackjack::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                            int source, ROOM_INDEX_DATA*, CastContext&) const
{
    // A stun is a blow, not a spell: it gives way but for the rarest roll.
    cure(caster, victim, source, 0, RELEASE_BLACKJACK, {{gsn_blackjack, 200}, {gsn_headache, level + 5}});
}

constinit const Class_spell_release_breath Class_spell_release_breath::object{};
// The counterpart of cure blindness for smoke: it attacks gsn_fire_breath, 3 levels below the
// cast.
void Class_spell_release_breath::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                         int source, ROOM_INDEX_DATA*, CastContext&) const
{
    cure(caster, victim, source, AFF_BLIND, RELEASE_BREATH, {{gsn_fire_breath, level - 3}});
}

constinit const Class_spell_release_charm Class_spell_release_charm::object{};
// Attacks gsn_charm_person alone. A victim with the charm bit from another source is reported as
// having chains of another kind.
void Class_spell_release_charm::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                        ROOM_INDEX_DATA*, CastContext&) const
{
    cure(caster, victim, source, AFF_CHARM, RELEASE_CHARM, {{gsn_charm_person, level + 3}});
}

constinit const Class_spell_release_chill Class_spell_release_chill::object{};
void Class_spell_release_chill::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                        ROOM_INDEX_DATA*, CastContext&) const
{
    cure(caster, victim, source, 0, RELEASE_CHILL, {{gsn_chill_touch, level + 4}});
}

constinit const Class_spell_release_dirt Class_spell_release_dirt::object{};
void Class_spell_release_dirt::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                       ROOM_INDEX_DATA*, CastContext&) const
{
    cure(caster, victim, source, AFF_BLIND, RELEASE_DIRT, {{gsn_dirt_kicking, level}});
}

constinit const Class_spell_release_faerie Class_spell_release_faerie::object{};
// Fire and fog are separate affects, so a victim under both has both tried, at 36 and 35 for a
// level 30 cast.
void Class_spell_release_faerie::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                         int source, ROOM_INDEX_DATA*, CastContext&) const
{
    cure(caster, victim, source, AFF_FAERIE_FIRE, RELEASE_FAERIE,
         {{gsn_faerie_fire, level + 6}, {gsn_faerie_fog, level + 5}});
}

constinit const Class_spell_release_fancy Class_spell_release_fancy::object{};
// The largest handicap among the release spells: a level 30 cast is tried at 24.
void Class_spell_release_fancy::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                        ROOM_INDEX_DATA*, CastContext&) const
{
    cure(caster, victim, source, AFF_FANCY, RELEASE_FANCY, {{gsn_fancy, level - 6}});
}

constinit const Class_spell_release_freezing Class_spell_release_freezing::object{};
void Class_spell_release_freezing::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                           int source, ROOM_INDEX_DATA*, CastContext&) const
{
    cure(caster, victim, source, AFF_PARALYSIS, RELEASE_FREEZING, {{gsn_freezing, level - 2}});
}

constinit const Class_spell_release_petrifaction Class_spell_release_petrifaction::object{};
void Class_spell_release_petrifaction::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                               int source, ROOM_INDEX_DATA*, CastContext&) const
{
    cure(caster, victim, source, AFF_PARALYSIS, RELEASE_PETRIFACTION, {{gsn_petrifaction, level - 2}});
}

constinit const Class_spell_release_plants Class_spell_release_plants::object{};
// Three independent affects with falling odds: a level 30 cast tries pollen at 39, tiredness at 36
// and beastspite at 33. Two may go and one resist, which gives the partial success text.
void Class_spell_release_plants::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                         int source, ROOM_INDEX_DATA*, CastContext&) const
{
    cure(caster, victim, source, 0, RELEASE_PLANTS,
         {{gsn_pollen, level + 9}, {gsn_tiredness, level + 6}, {gsn_beastspite, level + 3}});
}

constinit const Class_spell_release_sex Class_spell_release_sex::object{};
// Removes the change sex affect; a sex changed by some other means is not touched.
void Class_spell_release_sex::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                      ROOM_INDEX_DATA*, CastContext&) const
{
    cure(caster, victim, source, 0, RELEASE_SEX, {{gsn_change_sex, level + 9}});
}

constinit const Class_spell_release_slow Class_spell_release_slow::object{};
// The vorpal slowness gets 3 levels more than the spell of slowness: 36 against 33 at level 30.
void Class_spell_release_slow::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                       ROOM_INDEX_DATA*, CastContext&) const
{
    cure(caster, victim, source, AFF_SLOW, RELEASE_SLOW, {{gsn_slow, level + 3}, {gsn_vorpal_slow, level + 6}});
}

constinit const Class_spell_release_vorpal Class_spell_release_vorpal::object{};
void Class_spell_release_vorpal::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                         int source, ROOM_INDEX_DATA*, CastContext&) const
{
    cure(caster, victim, source, AFF_BLIND, RELEASE_VORPAL, {{gsn_vorpal_blade, level + 6}});
}

constinit const Class_spell_release_weaken Class_spell_release_weaken::object{};
// Mirrors release slow in its two steps and their levels, with the weakness bit as the mask.
void Class_spell_release_weaken::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                         int source, ROOM_INDEX_DATA*, CastContext&) const
{
    cure(caster, victim, source, AFF_WEAKEN, RELEASE_WEAKEN,
         {{gsn_weaken, level + 3}, {gsn_vorpal_weaken, level + 6}});
}

// ---------------------------------------------------------------------------
// Release calm: everyone calmed in the room

constinit const Class_spell_release_calm Class_spell_release_calm::object{};
// Works on everyone in the room who is calmed and whom area_spell_may_help() accepts. The victim
// argument is not the target; it is only handed to that check.
void Class_spell_release_calm::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA* room, CastContext&) const
{
    ROOM_INDEX_DATA* where = cast_room(caster, room);
    if (!where)
        return;
    bool anyone = false;
    CHAR_DATA* cursor;
    {
        IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, where->people);
        while (cursor) {
            CHAR_DATA* rch = cursor;
            // The step to the next person comes before any work on this one, because a cure may
            // take the person out of the room and change the link.
            cursor = rch->next_in_room;
            // Filters out the dead, those no longer in this room, those without the calm bit and
            // those the spell may not help. None of them counts towards anyone.
            if (is_dead_or_invalid(rch) || rch->in_room != where || !(uint64_t(rch->affected_by) & AFF_CALM) ||
                !area_spell_may_help(caster, rch, victim, skill))
                continue;
            // Set before the attempt, so a resisted or impossible cure still counts as someone in
            // need, and the closing text stays silent.
            anyone = true;
            if (caster)
                tell_caster(caster, rch, "Ты пытаешься разозлить $C-cv.");
            // Shaking off one's own calm is much easier than another's.
            spell_cure(caster, rch, source, low_word(AFF_CALM), high_word(AFF_CALM), RELEASE_CALM,
                       {{gsn_calm, rch == caster ? level + 12 : level + 2}});
            // The cure may have cost the caster their life; the rest of the room is then left
            // alone and nothing more is said.
            if (caster && is_dead_or_invalid(caster))
                return;
        }
    }
    if (!anyone)
        tell_speaking(caster, source, "Похоже, никому здесь не требуется твоя помощь.\r\n");
}
