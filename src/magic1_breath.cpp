// Bodies of the dragons' breaths: acid and lightning go at one victim, fire,
// frost and gas fill a room, its floor and everyone in it.
#include "breath_spells.h"

#include "act.h"
#include "character.h"
#include "effects.h"
#include "fight_damage.h"
#include "iterator_stack.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "spell_classes.h"
#include "wizard.h"

namespace {

using ElementalStrike = void (*)(CHAR_DATA* source, void* target, int level, int damage, int kind, int origin);

// The elemental factor of every breath's spell damage.
constexpr double BREATH_POWER = 6.06;

// A breath that goes at its victim alone.
struct AimedBreath {
    double spread;
    ElementalStrike strike;
    // Acid loses force on its way to another room; a ball of lightning does not.
    bool weaker_from_afar;
    const char* to_room;
    const char* to_victim;
    const char* to_victim_afar;
    const char* to_breather;
};

// A breath that fills the room it acts in.
struct RoomBreath {
    double spread;
    ElementalStrike strike;
    // Fire and frost strike the floor and the bystanders with half their force.
    bool halved;
    // Extra recipient filter of the room's text.
    int room_flags;
    const char* to_room;
    // Null: the victim reads the room's text with everyone else.
    const char* to_victim;
    const char* to_victim_afar;
    const char* to_breather;
};

constexpr AimedBreath ACID_BREATH{
    4.6,
    elemental_acid,
    true,
    "$n брызгает кислотой в $C4.",
    "$n брызгает струёй едкой кислоты на тебя.",
    "Кто-то брызгает струёй едкой кислоты на тебя.",
    "Ты брызгаешь кислотой на $C-sv.",
};

constexpr AimedBreath LIGHTNING_BREATH{
    4.5,
    elemental_shock,
    false,
    "$n выдыхает в сторону $C2 ослепительную шаровую молнию!",
    "$n выдыхает в твою сторону ослепительную шаровую молнию!",
    "Кто-то направил на тебя ослепительную шаровую молнию!",
    "Ты выдыхаешь ослепительную шаровую молнию в сторону $C-sr!",
};

constexpr RoomBreath FIRE_BREATH{
    4.5,
    elemental_fire,
    true,
    0,
    "$n выдыхает струю ослепительного пламени!",
    "$n выдыхает на тебя струю ослепительного пламени!",
    "Кто-то выдыхает на тебя струю ослепительного пламени!",
    "Ты выдыхаешь струю ослепительного пламени!",
};

constexpr RoomBreath FROST_BREATH{
    4.6,
    elemental_cold,
    true,
    0,
    "$n выдыхает облако обмораживающе-холодного воздуха!",
    "$n дует на тебя ледяным холодным воздухом!",
    "Кто-то дует на тебя ледяным холодным воздухом!",
    "Ты выдыхаешь облако обмораживающе-холодного воздуха!",
};

constexpr RoomBreath GAS_BREATH{
    4.6,
    elemental_poison,
    false,
    TO_VIS_C1,
    "$n выдыхает облако отравляющего газа!",
    nullptr,
    nullptr,
    "Ты выдыхаешь облако отравляющего газа!",
};

// A breather pinned to the ground, or breathing into another room, does
// less: each halves the force.
int breath_divisor(const CHAR_DATA* breather, bool afar)
{
    int d = 1;
    if (breather->comm & COMM_CRUSHVICT)
        d *= 2;
    if (afar)
        d *= 2;
    return d;
}

// A wild beast breathes with the whole weight of its body.
int wild_breather_bonus(const CHAR_DATA* breather)
{
    return breather->is_npc() && !breather->master ? breather->hit / 100 : 0;
}

// One victim's share: its own roll, finished as spell damage, with the wild
// breather's weight, divided.
int victim_damage(int skill, int level, CHAR_DATA* breather, CHAR_DATA* victim, int source, double spread, int bonus,
                  int d)
{
    const int base = random_spread(level, spread);
    return (spell_damage(breather, victim, skill, level, source, base, BREATH_POWER) + bonus) / d;
}

void tell_aimed(const AimedBreath& breath, CHAR_DATA* breather, CHAR_DATA* victim, bool afar)
{
    act(breather, nullptr, victim, TO_OTHERS, POS_RESTING, "%s", breath.to_room);
    act(breather, nullptr, victim, TO_VICT, POS_RESTING, "%s", afar ? breath.to_victim_afar : breath.to_victim);
    act(breather, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "%s", breath.to_breather);
}

void tell_room_breath(const RoomBreath& breath, CHAR_DATA* breather, CHAR_DATA* victim)
{
    if (victim && victim != breather && breath.to_victim) {
        const bool afar = victim->in_room != breather->in_room;
        act(breather, nullptr, victim, TO_OTHERS | breath.room_flags, POS_RESTING, "%s", breath.to_room);
        act(breather, nullptr, victim, TO_VICT, POS_RESTING, "%s", afar ? breath.to_victim_afar : breath.to_victim);
    } else {
        act(breather, nullptr, nullptr, TO_OTHERS | breath.room_flags, POS_RESTING, "%s", breath.to_room);
    }
    act(breather, nullptr, nullptr, TO_CHAR, POS_RESTING, "%s", breath.to_breather);
}

void breathe_at(const AimedBreath& breath, int skill, int level, CHAR_DATA* breather, CHAR_DATA* victim, int source)
{
    if (!breather || !breather->in_room || !victim || is_dead_or_invalid(victim) || !victim->in_room)
        return;
    const bool afar = victim->in_room != breather->in_room;
    // Only a breath of the breather's own will is told here: a form's breath
    // has been told by its command, and the other sources keep it quiet.
    if (is_own_will(source))
        tell_aimed(breath, breather, victim, afar);
    const ArenaWatch arena(breather);
    const int d = breath_divisor(breather, afar && breath.weaker_from_afar);
    const int damage =
        victim_damage(skill, level, breather, victim, source, breath.spread, wild_breather_bonus(breather), d);
    deal_damage(breather, victim, damage, skill, skill_damage_kind(skill), DAMAGE_MESSAGES, 0);
    if (is_dead_or_invalid(victim) || arena.left())
        return;
    breath.strike(breather, victim, level, damage, STRIKE_CHAR, source);
}

void breathe_over_room(const RoomBreath& breath, int skill, int level, CHAR_DATA* breather, CHAR_DATA* victim,
                       int source, ROOM_INDEX_DATA* room)
{
    room = cast_room(breather, room);
    if (!breather || !breather->in_room || !room)
        return;
    if (victim && is_dead_or_invalid(victim))
        victim = nullptr;
    if (is_own_will(source))
        tell_room_breath(breath, breather, victim);
    const ArenaWatch arena(breather);
    const int d = breath_divisor(breather, room != breather->in_room);
    const int bonus = wild_breather_bonus(breather);
    const int kind = skill_damage_kind(skill);

    int floor_damage = (random_spread(level, breath.spread) + bonus) / d;
    if (breath.halved)
        floor_damage /= 2;
    breath.strike(breather, room, level, floor_damage, STRIKE_ROOM, source);

    CHAR_DATA* cursor;
    IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, room->people);
    while (cursor) {
        CHAR_DATA* rch = cursor;
        cursor = rch->next_in_room;
        if (arena.left() || is_dead_or_invalid(breather))
            return;
        if (is_dead_or_invalid(rch) || rch->in_room != room || !area_spell_may_hit(breather, rch, victim, skill))
            continue;
        int damage = victim_damage(skill, level, breather, rch, source, breath.spread, bonus, d);
        if (breath.halved && rch != victim)
            damage /= 2;
        const bool dealt = deal_damage(breather, rch, damage, skill, kind, DAMAGE_MESSAGES, 0);
        if (dealt && !is_dead_or_invalid(rch) && !arena.left())
            breath.strike(breather, rch, level, damage / 2, STRIKE_CHAR, source);
    }
}

} // namespace

constinit const Class_spell_acid_breath Class_spell_acid_breath::object{};
constinit const Class_spell_gas_breath Class_spell_gas_breath::object{};
constinit const Class_spell_fire_breath Class_spell_fire_breath::object{};
constinit const Class_spell_frost_breath Class_spell_frost_breath::object{};
constinit const Class_spell_lightning_breath Class_spell_lightning_breath::object{};

void Class_spell_acid_breath::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                      ROOM_INDEX_DATA*, CastContext&) const
{
    breathe_at(ACID_BREATH, skill, level, caster, victim, source);
}

void Class_spell_lightning_breath::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                           int source, ROOM_INDEX_DATA*, CastContext&) const
{
    breathe_at(LIGHTNING_BREATH, skill, level, caster, victim, source);
}

void Class_spell_fire_breath::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                      ROOM_INDEX_DATA* room, CastContext&) const
{
    breathe_over_room(FIRE_BREATH, skill, level, caster, victim, source, room);
}

void Class_spell_frost_breath::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA* room, CastContext&) const
{
    breathe_over_room(FROST_BREATH, skill, level, caster, victim, source, room);
}

void Class_spell_gas_breath::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                     ROOM_INDEX_DATA* room, CastContext&) const
{
    breathe_over_room(GAS_BREATH, skill, level, caster, victim, source, room);
}
