// The necromancers' curses and protections: contagion, upas and the poisoned
// provisions, mana drain, the smell of the dead and the sense for paladins.
#include <algorithm>
#include <cstdint>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "knight.h"
#include "magic.h"
#include "mem.h"
#include "necro_spells.h"
#include "necros.h"
#include "random.h"
#include "resist.h"
#include "skills.h"
#include "spell_classes.h"
#include "spells.h"
#include "stats.h"
#include "wizard.h"

namespace {

constexpr int CONTAGION_TICKS = 9;
constexpr int UPAS_TICKS = 10;
constexpr int UPAS_DAZE = 20;

// An "already" text about the victim, for a loud cast only.
void tell_already(CHAR_DATA* caster, CHAR_DATA* victim, int source, const char* text)
{
    // Contagion, upas and smell of the dead can run without a caster, so there may be nobody to
    // tell.
    if (caster && speaking_text_shown(source))
        act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "%s", text);
}


// The alchemists' own brews keep their power whatever poison reaches them.
bool exempt_potion(const OBJ_DATA* obj)
{
    // An object without a prototype counts as vnum 0, which lies outside the exempt numbers, so it
    // can be poisoned.
    const int vnum = obj->prototype ? obj->prototype->vnum : 0;
    return (vnum >= 20001 && vnum <= 20021) || vnum == 99195 || vnum == 99198;
}

} // namespace

// Being constinit, these objects exist before any dynamic initialisation runs, whatever the order
// of the source files.
constinit const Class_spell_necro_contagion Class_spell_necro_contagion::object{};
constinit const Class_spell_upas Class_spell_upas::object{};
constinit const Class_spell_mana_drain Class_spell_mana_drain::object{};
constinit const Class_spell_smell_of_dead Class_spell_smell_of_dead::object{};
constinit const Class_spell_detect_exorcist Class_spell_detect_exorcist::object{};

// ---------------------------------------------------------------------------
// Contagion and upas

void Class_spell_necro_contagion::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                          int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!victim || !valid_skill(skill))
        return;
    if (skill_saving_throw(level, caster, victim, skill, source)) {
        tell_spell_failed(caster, source);
        return;
    }
    // The affect carries the victim's own level; the cast's level counts only in the saving throw
    // above. When char_add_affect refuses, the spell ends without symptoms and without provoking
    // the victim.
    if (!char_add_affect(victim, JOIN_STRONGER, skill, source, CONTAGION_TICKS, victim->level,
                         {{APPLY_AFFECT_BITS, int64_t(AFF_PLAGUE)}})) {
        tell_already(caster, victim, source, "$C-Ti уже зараж$Gено|ён|ена||.");
        return;
    }
    // An undead form receives the affect like any other; just the symptoms differ.
    if (victim->form_flags & FORM_UNDEAD) {
        act(victim, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$c-Ti зачем-то почесал$gось|ся|ась|ись|.");
    } else {
        act(victim, nullptr, nullptr, TO_CHAR, POS_RESTING, "$c-Ti чувствуе$yшь|т| тошноту и головокружение.");
        act(victim, nullptr, victim, TO_OTHERS, POS_RESTING,
            (victim->parts & PART_EYE) ? "$N вдруг выпучил$A глаза и пошатнул$Gось|ся|ась||."
                                       : "$N вдруг пошатнул$Gось|ся|ась||.");
    }
    cast.provoke_victim();
}

void Class_spell_upas::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                               ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!victim || !valid_skill(skill))
        return;
    if (skill_saving_throw(level, caster, victim, skill, source)) {
        tell_spell_failed(caster, source);
        return;
    }
    // Provisions are spoiled before the affect is tried, so a victim who is already poisoned loses
    // them all the same. The saving throw is what spares them.
    poison_carried_objects(victim->carrying, level);
    if (!char_add_affect(victim, JOIN_STRONGER, skill, source, UPAS_TICKS, victim->level,
                         {{APPLY_AFFECT_BITS, int64_t(AFF_POISON)}})) {
        tell_already(caster, victim, source, "$C-Ti уже отравлен$A.");
        return;
    }
    inflict_daze(victim, UPAS_DAZE);
    write_to_char("Ты чувствуешь ужасную боль в животе.\r\n", victim);
    act(victim, nullptr, victim, TO_OTHERS, POS_RESTING, "$N вдруг закричал$A от боли и схватил$Gось|ся|ась|| за живот.");
    cast.provoke_victim();
    // The poison needs no caster, but the blow does. Both lives are checked again because the
    // steps above may have changed them.
    if (!caster || is_dead_or_invalid(victim) || is_dead_or_invalid(caster))
        return;
    deal_damage(caster, victim, random_spread(level, 0.75), skill, skill_damage_kind(skill), DAMAGE_MESSAGES, 0);
}

void poison_carried_objects(OBJ_DATA* list, int level)
{
    // Follows next_content and calls itself for whatever an object contains, so a potion in a bag
    // within a bag is reached too. A null list does nothing.
    for (OBJ_DATA* obj = list; obj; obj = obj->next_content) {
        switch (obj->item_type) {
        case ITEM_POTION:
            // This break leaves the switch, not the loop: the brew is kept, and its contents, if
            // any, are still searched.
            if (exempt_potion(obj))
                break;
            [[fallthrough]];
        case ITEM_PILL:
            // Potions and pills are rewritten whole: the level goes to value[0], upas to value[1],
            // and zeroing the other three removes whatever they held.
            obj->value[0] = level;
            obj->value[1] = gsn_upas;
            obj->value[2] = obj->value[3] = obj->value[4] = 0;
            break;
        case ITEM_DRINK_CON:
            // Elixirs and essences turn to plain, poisoned water.
            if (obj->value[2] >= 0 && obj->value[2] <= 2)
                obj->value[2] = 0;
            obj->value[4] = 0;
            // value[3] is the poison mark for drinks as for food below. Neither keeps the level,
            // unlike potions and pills.
            obj->value[3] = 1;
            break;
        case ITEM_FOOD:
            obj->value[3] = 1;
            break;
        default:
            break;
        }
        if (obj->contains)
            poison_carried_objects(obj->contains, level);
    }
}

// ---------------------------------------------------------------------------
// Mana drain

void Class_spell_mana_drain::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                     int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim || !valid_skill(skill))
        return;
    // The saving throw guards the drain alone; the damage after this block is dealt whether or not
    // the victim saved.
    if (!skill_saving_throw(level, caster, victim, skill, source)) {
        // A victim already in debt of mana has nothing to lose.
        const int taken = std::max(0, victim->mana / 2);
        // With 100 mana the victim loses 50 at once, and the affect adds an APPLY_MANA modifier of
        // -25, or -50 for a paladin. With -30 mana the half is -15, which the limit raises to 0;
        // without it the subtraction would give mana back.
        victim->mana -= taken;
        int ticks = skill_table[skill].duration;
        if (victim->is_npc())
            ticks *= 2;
        // A paladin's magic is what the necromancers hate most.
        const int loss = is_paladin(victim) ? taken : taken / 2;
        // The result is not looked at: the mana is already gone, so the messages follow even when
        // the affect was not joined.
        char_add_affect(victim, JOIN_AVERAGE, skill, source, ticks, level, {{APPLY_MANA, -loss}});
        write_to_awake_char("Ты чувствуешь, как твоя магия уходит, словно вода в песок!\r\n", victim);
        act(victim, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$n выглядит опустошённо.");
    }
    const int damage = spell_damage(caster, victim, skill, level, source, random_spread(level, 2.5), 2.5);
    deal_damage(caster, victim, damage, skill, skill_damage_kind(skill), DAMAGE_MESSAGES, 0);
}

// ---------------------------------------------------------------------------
// Smell of the dead

namespace {

// The wiser the wearer, the longer the stench clings.
int smell_of_dead_ticks(CHAR_DATA* ch, int base)
{
    // Each threshold passed adds one more base. With a base of 10, wisdom 19 gives 10 ticks, 20
    // gives 20, 22 gives 30 and 24 gives 40.
    const int wisdom = current_stat(ch, STAT_WIS);
    return (1 + (wisdom > 19) + (wisdom > 21) + (wisdom > 23)) * base;
}

} // namespace

void Class_spell_smell_of_dead::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                        int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    // No saving throw is rolled for this protection. The duration depends on the victim's wisdom,
    // not the caster's.
    if (!char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source,
                         smell_of_dead_ticks(victim, skill_table[skill].duration), level,
                         {{APPLY_IMMUNE_BITS, IMM_DISEASE}})) {
        tell_already(caster, victim, source, "$C-Ti уже защищ$Gено|ён|ена|| от болезней.");
        return;
    }
    act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "Ты чувствуешь запашок... как от дохлой кошки.");
}

// ---------------------------------------------------------------------------
// Detect exorcist

void Class_spell_detect_exorcist::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*,
                                          CastContext&) const
{
    if (!caster || !caster->in_room || !caster->in_room->area)
        return;
    int found = 0;
    for (ROOM_INDEX_DATA* room = caster->in_room->area->rooms; room; room = room->next_in_area) {
        for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room) {
            if (ch == caster || !is_paladin(ch))
                continue;
            // The ban is asked in both directions, and either one is enough to leave the paladin
            // out, even out of the count.
            if (attack_forbidden(caster, ch, 1) || attack_forbidden(ch, caster, 1))
                continue;
            // Counting comes before the hiding check, so the heading appears once, for the first
            // paladin, even when no room name follows.
            if (found++ == 0)
                write_to_char("Ты чуешь проклятого паладина поблизости.\r\n", caster);
            // A hidden paladin betrays his presence, not his place.
            if (!(uint64_t(ch->affected_by) & AFF_HIDE)) {
                print_to_char(caster, " %s{w\r\n", room->name);
                // One visible paladin is enough to name the room, so it is listed once. A hidden
                // one does not end the loop, since a visible one may stand beside him.
                break;
            }
        }
    }
    if (!found)
        write_to_char("Тут и не пахнет паладинами.\r\n", caster);
}
