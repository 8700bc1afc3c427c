// masquerade: a ninja takes cover where it stands, and the spell that
// makes the cover.
#include "handlers.h"
#include "ninja.h"

#include "act.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "learning.h"
#include "magic.h"
#include "mem.h"
#include "periodic_standins.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "spell_classes.h"
#include "stats.h"

namespace {

// Puts a character under cover or brings it out again. do_masquerade works as a switch: with the
// cover on it removes it, and otherwise it checks skill, place and idle pulses, rolls, and casts
// the spell on the character itself. The spell's perform makes its own checks and sets the
// AFF_MASQUERADE bit. That bit links the two: the command reads it to choose its direction and,
// after the cast, to see whether the cover was really made.
constexpr int64_t OFF_MASQUERADE = 0x10000000;
// The idle pulses a cover takes to find; fewer make the character wait
// for the rest and try again.
constexpr int MASQUERADE_PULSES = 12;
constexpr int MASQUERADE_FAIL_WAIT = 12;
// The war rule that allows hiding.
constexpr int64_t WAR_RULE_HIDING = 4;

// A player out of cover moves as quietly as its skills let it again.
void give_back_stealth(CHAR_DATA* ch)
{
    // Granted spells come back first. The loop then adds the skill's own effect only where the bit
    // is still missing, so an effect is not laid over a granted one.
    ch->reapply_granted_spell(gsn_sneak);
    ch->reapply_granted_spell(gsn_hide);
    const struct {
        int sn;
        uint64_t bit;
    } stealth[] = {{gsn_sneak, AFF_SNEAK}, {gsn_hide, AFF_HIDE}};
    for (const auto& s : stealth)
        if (get_skill(ch, s.sn) > 0 && !(uint64_t(ch->affected_by) & s.bit))
            char_add_affect(ch, JOIN_REFUSE_WEAKER, s.sn, AFFECT_FROM_SKILL, -1, ch->level,
                            {{APPLY_AFFECT_BITS, int64_t(s.bit)}});
}

bool cover_refused_here(ROOM_INDEX_DATA* room)
{
    // Each area pointer is tested before it is compared, so an area that was not found does not
    // match a room without one.
    return !room || room->sector == SECT_AIR || (mansion_area && room->area == mansion_area) ||
           (waiting_area && room->area == waiting_area);
}

} // namespace

// constinit makes the compiler refuse anything but constant initialization, so the object is ready
// before dynamic initialization runs.
constinit const Class_spell_masquerade Class_spell_masquerade::object{};

void Class_spell_masquerade::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                     ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim)
        return;
    // Decides only whether a refusal is explained; the refusal itself is the same either way.
    const bool loud = speaking_text_shown(source);
    if (uint64_t(caster->affected_by) & AFF_MASQUERADE) {
        if (loud)
            act(caster, nullptr, nullptr, TO_CHAR | TO_SELF, POS_DEAD, "Ты уже замаскирован$a.");
        return;
    }
    if (caster->rider || victim->rider) {
        if (loud)
            write_to_char("Нельзя, когда под седлом.\r\n", caster);
        return;
    }
    ROOM_INDEX_DATA* room = victim->in_room;
    // Fish may take cover in water, but air is refused to them as well.
    if (!room || (is_water_sector(room->sector) && !(victim->form_flags & FORM_FISH)) || room->sector == SECT_AIR) {
        if (loud)
            write_to_char("Для начала опустись на землю.\r\n", victim);
        return;
    }
    if (war_forbids(victim, WAR_RULE_HIDING, 0) ||
        !GameManager::instance().allows_skill(caster, victim, gsn_masquerade)) {
        if (loud)
            write_to_char("Маскироваться запрещено правилами этого турнира.\r\n", victim);
        return;
    }
    // The cover takes the place of hiding, so the old affect goes before the new one is added.
    // give_back_stealth later makes up for it when a player leaves the cover.
    victim->remove_affect_type(gsn_hide);
    char_add_affect(victim, JOIN_REFUSE_WEAKER, gsn_masquerade, source, level, level,
                    {{APPLY_AFFECT_BITS, int64_t(AFF_MASQUERADE)}});
    victim->on = nullptr;
    act(victim, nullptr, nullptr, TO_CHAR | TO_SELF, POS_DEAD,
        "Ты наш$gло|ел|ла|| укрытие, забрал$gось|ся|ась|| туда и затаил$gось|ся|ась||.");
}

bool do_masquerade(CHAR_DATA* ch, char*)
{
    if (!ch || !ch->in_room)
        return false;
    if (uint64_t(ch->affected_by) & AFF_MASQUERADE) {
        ch->remove_spell(ch, gsn_masquerade);
        // Validity is checked again after the removal, before the character is used further. Only
        // players get their stealth back.
        if (ch->valid && ch->is_pc())
            give_back_stealth(ch);
        return false;
    }
    // A mobile with the flag counts as fully skilled without its skill being asked.
    const int skill = ch->is_npc() && (ch->off_flags & OFF_MASQUERADE) ? 100 : get_skill(ch, gsn_masquerade);
    if (skill < 1) {
        write_to_char("Ты не умеешь маскироваться.\r\n", ch);
        return false;
    }
    if (cover_refused_here(ch->in_room)) {
        write_to_char("Ты не умеешь маскироваться в подобных местах.\r\n", ch);
        return false;
    }
    // With 5 pulses saved up the character waits for the other 7, and nothing is spent yet.
    // keep_line holds the typed line so the command can be tried again.
    if (ch->second_counter < MASQUERADE_PULSES) {
        wait_at_least(ch, MASQUERADE_PULSES - ch->second_counter);
        if (ch->desc)
            ch->desc->keep_line = true;
        return false;
    }
    // Paid before the roll, so a failed search costs the pulses too: 15 leaves 3.
    ch->second_counter = int16_t(ch->second_counter - MASQUERADE_PULSES);

    int chance = skill;
    // Whole division, so a skill of 75 becomes 37.
    if (uint64_t(ch->affected_by) & AFF_FAERIE_FIRE)
        chance /= 2;
    if (chance >= random_percent()) {
        CastContext(gsn_masquerade, ch->cast_level(), ch, ch, AFFECT_FROM_SKILL).invoke(INVOKE_DEFLECT | INVOKE_PRECHECK);
        // The cast may leave the character invalid, so it is checked before ch is used for
        // learning.
        if (!ch->valid)
            return false;
    } else {
        write_to_char("Ты пытаешься замаскироваться, но не находишь подходящего места.\r\n", ch);
        wait_at_least(ch, MASQUERADE_FAIL_WAIT);
    }
    // Success is judged by the bit and not by the roll: a good roll whose spell was refused, for
    // instance by the tournament rules, counts as a failure for learning.
    learn_by_use(ch, gsn_masquerade, (uint64_t(ch->affected_by) & AFF_MASQUERADE) != 0, 3);
    return false;
}
