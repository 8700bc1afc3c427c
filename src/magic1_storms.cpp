// Bodies of the draining, omen, holy word, storm, chain lightning, dust
// devil, meteor and heated metal spells.
#include <algorithm>
#include <array>
#include <vector>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "effects.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "manuals.h"
#include "materials.h"
#include "mem.h"
#include "necros.h"
#include "random.h"
#include "resist.h"
#include "skills.h"
#include "spell_classes.h"
#include "stats.h"
#include "weather.h"
#include "wizard.h"
#include "position.h"

namespace {

// The damage kind a caster's side calls down.
int side_damage_kind(const CHAR_DATA* caster)
{
    // Prophecy and holy word take their damage kind from here and not from the skill's row, so one
    // skill can deal three kinds. The default stands for side 0, the neutral caster.
    switch (alignment_side(caster)) {
    case -1: return DAM_NEGATIVE;
    case 1: return DAM_HOLY;
    default: return DAM_ENERGY;
    }
}

bool is_mortal(CHAR_DATA* ch) { return trust_level(ch) < LEVEL_IMMORTAL; }


// One strike of a room storm at a bystander. Flying characters and riders
// only turn on the caster when the ground shakes.
struct StormKind {
    double spread;
    double power;
    bool spares_the_airborne;
};

// Strikes everyone in the room whom hits picks, stopping when the caster's
// duel ended; after_hit runs with the damage for each survivor of a strike.
template <class Hits, class AfterHit>
void strike_room(const StormKind& storm, int skill, int level, CHAR_DATA* caster, int source, ROOM_INDEX_DATA* room,
                 CastContext& cast, Hits hits, AfterHit after_hit)
{
    if (!caster || !room)
        return;
    // The watch is set up before the first strike and asked again ahead of each character, since a
    // strike can end the duel in the middle of the walk.
    const ArenaWatch arena(caster);
    const int kind = skill_damage_kind(skill);
    CHAR_DATA* cursor;
    IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, room->people);
    while (cursor) {
        CHAR_DATA* rch = cursor;
        // The cursor steps on before anything is done to rch, because a strike may kill or move
        // him and his next_in_room would then no longer lead through this room. The guard is given
        // this very variable, so the loop has to go on from it and not from a saved copy.
        cursor = rch->next_in_room;
        if (arena.left())
            return;
        // The hits test is asked at each character's turn and not for the whole room beforehand,
        // so it sees what earlier strikes changed, such as a fight that has just begun. The room
        // test drops anyone who has left in the meantime. The caster is not excluded here; that is
        // left to hits.
        if (is_dead_or_invalid(rch) || rch->in_room != room || !hits(rch))
            continue;
        // Such a character has already passed hits, so provoking is limited to those the spell may
        // strike. No damage is dealt to him and after_hit is not run.
        if (storm.spares_the_airborne && ((rch->affected_by & int64_t(AFF_FLYING)) || rch->mount)) {
            cast.provoke(rch, false, 0);
            continue;
        }
        const int dam =
            spell_damage(caster, rch, skill, level, source, random_spread(level, storm.spread), storm.power);
        // The result is ignored on purpose of the line below: after_hit runs for any survivor, and
        // the dam it receives is the amount asked for, not the amount taken.
        deal_damage(caster, rch, dam, skill, kind, DAMAGE_MESSAGES, 0);
        if (!is_dead_or_invalid(rch))
            after_hit(rch, dam);
    }
}

// A storm hits everyone in the room that an area spell may hit.
template <class AfterHit>
void storm_over_room(const StormKind& storm, int skill, int level, CHAR_DATA* caster, int source, ROOM_INDEX_DATA* room,
                     CastContext& cast, AfterHit after_hit)
{
    strike_room(
        storm, skill, level, caster, source, room, cast,
        [&](CHAR_DATA* rch) { return area_spell_may_hit(caster, rch, nullptr, skill); }, after_hit);
}

void no_after_hit(CHAR_DATA*, int) {}

} // namespace

// ---------------------------------------------------------------------------
// Energy drain

constinit const Class_spell_energy_drain Class_spell_energy_drain::object{};

bool Class_spell_energy_drain::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                        ROOM_INDEX_DATA*, CastContext&) const
{
    // Without this a self-cast would halve the caster's own mana and movement and then strike him
    // with his own drain. A cast without a caster gets through here and is turned away in perform.
    if (caster && victim == caster) {
        tell_speaking(caster, source, "Нельзя.\r\n");
        return false;
    }
    return true;
}

void Class_spell_energy_drain::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim)
        return;
    // Provoking comes before the saving throw, so a victim who resists has still been provoked. He
    // is checked again afterwards because he may not have outlived it.
    cast.provoke_victim();
    if (is_dead_or_invalid(victim))
        return;
    bool harder = false;
    // A true result means the victim resisted. With a source other than a spell the cast then
    // fails at once, because the source is tested before the knowledge is rolled.
    if (skill_saving_throw(level, caster, victim, skill, source)) {
        // Only ancient knowledge drains one who resisted, and then deeper.
        harder = (source & AFFECT_FROM_SPELL) && use_ancient_knowledge(caster, skill, true);
        if (!harder) {
            write_to_awake_char("Ты чувствуешь могильный холод.\r\n", victim);
            tell_spell_failed(caster, source);
            return;
        }
    }

    int dam;
    // Below level 3 the strike is the caster's hit points plus one: 200 hit points give 201.
    // Nothing is taken from the victim's mana or movement, and the caster is not healed.
    if (victim->level < 3) {
        dam = caster->hit + 1;
    } else {
        victim->mana /= 2;
        victim->move /= 2;
        if (harder) {
            // Worked at level 50: mana 300 is halved to 150 and loses another 100, leaving 50;
            // movement 100 is halved to 50 and loses 25, leaving 25. The floor of 0 matters once
            // the halved amount is smaller than the second cut.
            victim->mana = std::max(0, victim->mana - 2 * level);
            victim->move = std::max(0, victim->move - level / 2);
        }
        dam = spell_damage(caster, victim, skill, level, source, random_spread(level, 1.0), 3.03);
        // The healing uses the computed amount and comes before deal_damage, so a blow that is
        // reduced or refused there does not shrink it. With 480 of 500 hit points and a dam of 60
        // the caster ends at 500.
        caster->hit = std::min(caster->max_hit, caster->hit + dam);
    }
    if (!deal_damage(caster, victim, dam, skill, skill_damage_kind(skill), DAMAGE_MESSAGES, 0))
        return;
    if (!is_dead_or_invalid(victim))
        write_to_char("Ты чувствуешь, как из тебя уходит жизнь!\r\n", victim);
    if (!is_dead_or_invalid(caster))
        write_to_char("О-о.... какой кайф!\r\n", caster);
}

// ---------------------------------------------------------------------------
// Prophecy

constinit const Class_spell_prophecy Class_spell_prophecy::object{};

void Class_spell_prophecy::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                   ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim)
        return;
    const int side = alignment_side(caster);
    const int kind = side_damage_kind(caster);
    if (side < 0) {
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING,
            "Откуда ни возьмись появилась стая воронов и напала на $c-Tv!");
        // Over 349 means 350 or more, the alignment that protection from evil asks of its caster.
        // A victim of that side loses the protection only if he also fails his saving throw. The
        // dispel comes before the damage, so the blow below meets him as the dispel left him.
        if (victim->alignment > 349 && !spell_saving_throw(level, caster, victim, skill, kind, source))
            victim->try_dispel(caster, gsn_protection_evil, level, "Силы добра больше не защищают $c2.",
                               "Силы добра больше не защищают тебя.");
    } else if (side == 0) {
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING,
            "Тысячи маленьких огоньков слетелись отовсюду, окружая $c-Tr!");
    } else {
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "Cвет вокруг $c-Tr меркнет...");
        if (victim->alignment < -349 && !spell_saving_throw(level, caster, victim, skill, kind, source))
            victim->try_dispel(caster, gsn_protection_good, level, "Силы зла больше не защищают $c2.",
                               "Силы зла больше не защищают тебя.");
    }
    if (is_dead_or_invalid(victim))
        return;
    // The caster's own bonus for this kind is added whole and outside the call, so the power of
    // 5.0 is not applied to it. Holy word adds only half of it.
    const int dam =
        caster->spell_damage[kind] + spell_damage(caster, victim, skill, level, source, random_spread(level, 5.0), 5.0);
    deal_damage(caster, victim, dam, skill, kind, DAMAGE_MESSAGES, 0);
}

// ---------------------------------------------------------------------------
// Holy word

constinit const Class_spell_holy_word Class_spell_holy_word::object{};

bool Class_spell_holy_word::perfect_alignment(int alignment)
{
    // Neutral is a band of three values, -1 to 1, while each extreme is a single one: 999 is not
    // perfect, but -1 is.
    return alignment == -1000 || alignment == 1000 || (alignment >= -1 && alignment <= 1);
}

namespace {

void holy_word_curse(int level, CHAR_DATA* caster, CHAR_DATA* victim, int source)
{
    // Both numbers given to curse_char follow l: at level 50 they are 100 and 50, and with the
    // knowledge 108 and 54. The source is tested first, so the knowledge is rolled for spells
    // only.
    const int l = (source & AFFECT_FROM_SPELL) && use_ancient_knowledge(caster, gsn_curse, true) ? level + 4 : level;
    if (!curse_char(victim, source, 2 * l, l))
        return;
    act(caster, nullptr, victim, TO_VICT, POS_RESTING, "Ты чувствуешь себя в плену у нечистой силы.");
    act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "Ты проклял$a $C4.");
    act(caster, nullptr, victim, TO_OTHERS, POS_RESTING, "$ci проклял$a $Cv.");
}

void holy_word_strike(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, int source)
{
    // Perfect alignment skips the saving throw altogether, as the condition below stops at its
    // first half. It counts only for a cast from a spell, and a victim immune to the skill's
    // damage kind still gets his throw.
    const bool perfect = (source & AFFECT_FROM_SPELL) && Class_spell_holy_word::perfect_alignment(caster->alignment) &&
                         check_immune(victim, skill_damage_kind(skill)) != IS_IMMUNE;
    if (perfect || !skill_saving_throw(level, caster, victim, skill, source))
        holy_word_curse(level, caster, victim, source);
    if (is_dead_or_invalid(victim))
        return;
    const int kind = side_damage_kind(caster);
    const double spread = victim == caster->fighting ? 2.5 : 2.0;
    // With 200 from spell_damage and a bonus of 31 the blow is 200 + 15 = 215. A victim who makes
    // the second saving throw takes 107, so the halving covers the bonus too. Having resisted the
    // curse does not spare him the blow.
    int dam = spell_damage(caster, victim, skill, level, source, random_spread(level, spread), 1.0) +
              caster->spell_damage[kind] / 2;
    if (spell_saving_throw(level, caster, victim, skill, kind, source))
        dam /= 2;
    deal_damage(caster, victim, dam, skill, kind, DAMAGE_MESSAGES, 0);
}

} // namespace

void Class_spell_holy_word::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                    ROOM_INDEX_DATA* room, CastContext& cast) const
{
    room = cast_room(caster, room);
    if (!caster || !room)
        return;
    if ((caster->affected_by & int64_t(AFF_CHARM)) && !caster->is_cleric()) {
        if (quiet_text_shown(source))
            act(caster, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Ты же не хочешь этого делать, правда?");
        return;
    }
    act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti произноси$yшь|т| слова Божественной Силы!");

    CHAR_DATA* cursor;
    {
        IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, room->people);
        while (cursor) {
            CHAR_DATA* rch = cursor;
            cursor = rch->next_in_room;
            if (rch == caster || is_dead_or_invalid(rch) || rch->in_room != room || !is_mortal(rch))
                continue;
            if (caster->same_alignment(rch)) {
                if (area_spell_may_help(caster, rch, victim, skill))
                    cast.cast_on_char(gsn_bless, level, rch);
                // Everything is asked again because the blessing above is a whole cast of its own
                // and may have changed the state of rch.
                if (!is_dead_or_invalid(rch) && area_spell_may_help(caster, rch, victim, skill))
                    cast.cast_on_char(gsn_giant_strength, level, rch);
            } else if (area_spell_may_hit(caster, rch, victim, skill)) {
                holy_word_strike(skill, level, caster, rch, source);
            }
            if (is_dead_or_invalid(caster))
                return;
        }
    }

    // Only a cleric speaks the word without paying for it.
    if (!caster->is_cleric()) {
        write_to_char("Ты чувствуешь себя опустошённо.\r\n", caster);
        caster->move = 0;
        // The price is never fatal: 301 hit points leave 150, while 1 would halve to 0 and is kept
        // at 1.
        caster->hit = std::max(1, caster->hit / 2);
    }
}

// ---------------------------------------------------------------------------
// The room storms

constinit const Class_spell_blizzard Class_spell_blizzard::object{};
constinit const Class_spell_hurricane Class_spell_hurricane::object{};
constinit const Class_spell_mental_storm Class_spell_mental_storm::object{};
constinit const Class_spell_earthquake Class_spell_earthquake::object{};

void Class_spell_blizzard::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                   ROOM_INDEX_DATA* room, CastContext& cast) const
{
    if (!caster)
        return;
    cast.start_fight(victim, 0);
    act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti призывае$yшь|т| снежную бурю!");
    // Being aimed decides for the whole room: with a victim named, each survivor of a strike is
    // chilled, not the victim alone; without one the storm only deals damage.
    const bool aimed = victim != nullptr;
    // The weaker resistance is put on after the strike, so it does not add to that same blow. The
    // - 1 in the index lets a damage kind numbered 1 fall on APPLY_RESIST_FIRST. The -10 is given
    // for 40 seconds.
    storm_over_room({4.2, 5.52, false}, skill, level, caster, source, cast_room(caster, room), cast,
                    [&](CHAR_DATA* rch, int) {
                        if (aimed)
                            char_add_affect_secs(rch, JOIN_STRONGER, skill, source, 40, level,
                                                 {{APPLY_RESIST_FIRST - 1 + DAM_COLD, -10}});
                    });
}

void Class_spell_hurricane::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                    ROOM_INDEX_DATA* room, CastContext& cast) const
{
    if (!caster)
        return;
    cast.start_fight(victim, 0);
    act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti призывае$yшь|т| ураган!");
    storm_over_room(
        {4.5, 6.06, false}, skill, level, caster, source, cast_room(caster, room), cast, [&](CHAR_DATA* rch, int) {
            // The throw decides only about the daze; the storm's damage has been dealt by the time
            // this runs.
            if (skill_saving_throw(level, caster, rch, skill, source))
                return;
            act(rch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Ураганный ветер сбивает твоё дыхание!");
            act(rch, nullptr, nullptr, TO_ROOM, POS_RESTING, "Ураганный ветер сбивает дыхание $c2.");
            set_daze(rch, 24);
        });
}

void Class_spell_mental_storm::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    if (!caster)
        return;
    cast.start_fight(victim, 0);
    write_to_char("Ты, мысленно напрягшись, вызываешь ментальный шторм!\r\n", caster);
    act(caster, nullptr, nullptr, TO_ROOM, POS_RESTING, "$^$ci вызывает ментальный шторм!");
    storm_over_room({4.5, 4.5, false}, skill, level, caster, source, cast_room(caster, room), cast, no_after_hit);
}

namespace {

// A character elsewhere in the zone of an earthquake may lose his footing.
void earthquake_far_away(int skill, int level, CHAR_DATA* caster, CHAR_DATA* ch, int source, int& knowledge)
{
    write_to_awake_char("Земля дрожит и трясётся.\r\n", ch);
    if (is_water_or_air_sector(ch->in_room->sector) || skill_saving_throw(level + 4, caster, ch, skill, source) ||
        attack_forbidden(caster, ch, 1))
        return;
    // The knowledge is rolled once per cast; what it gave holds for the rest.
    if (knowledge < 0)
        knowledge = use_ancient_knowledge(caster, skill, true) ? 1 : 0;
    // Without the knowledge the quake is only a tremor elsewhere in the zone: no attack is
    // registered, nobody is woken and nobody falls.
    if (knowledge == 0)
        return;
    if (ch->position == POS_SLEEPING || ch->position == POS_SITTING) {
        char nothing[] = "";
        do_wake(ch, nothing);
    }
    register_attack(caster, ch);
    // The resistance becomes a chance to fall: 30 leaves 70 percent, 100 or more still leaves 5,
    // and a negative resistance is capped at 100.
    const int chance = std::max(5, std::min(100, 100 - ch->resistance(skill_damage_kind(skill), true, true)));
    if (random_percent() > chance)
        return;
    act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Земля ушла у тебя из-под ног, ты упал$a.");
    char_remove_affect_types(ch, {gsn_sneak, gsn_hide});
    // The wait is raised to 24 and not added to, so repeated falls do not pile up and a longer
    // wait already running is kept.
    ch->wait = std::max(ch->wait, 24);
}

} // namespace

void Class_spell_earthquake::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                     ROOM_INDEX_DATA* room, CastContext& cast) const
{
    room = cast_room(caster, room);
    if (!caster || !room)
        return;
    if (is_water_or_air_sector(room->sector)) {
        write_to_char("Где ты видишь землю?!\r\n", caster);
        return;
    }
    act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti заставляе$yшь|т| землю дрожать и трястись.");
    cast.start_fight(victim, 0);

    // The value -1 means not rolled yet, 0 failed and 1 worked. It is passed by reference through
    // the whole walk and rolled at the first character who gets past the earlier tests, so a cast
    // that finds no such character uses no roll.
    int knowledge = -1;
    CHAR_DATA* cursor;
    {
        IteratorGuard<CHAR_DATA> walk(character_iterators, cursor, char_list);
        while (cursor) {
            CHAR_DATA* ch = cursor;
            cursor = ch->next;
            // The caster's room is left out because storm_over_room deals with it after this walk.
            // Area and zone must both match for the tremor to reach a character.
            if (is_dead_or_invalid(ch) || !ch->in_room || ch->in_room == room || ch->in_room->area != room->area ||
                ch->in_room->zone != room->zone)
                continue;
            earthquake_far_away(skill, level, caster, ch, source, knowledge);
            if (is_dead_or_invalid(caster))
                return;
        }
    }
    storm_over_room({1.3, 3.03, true}, skill, level, caster, source, room, cast, no_after_hit);
}

// ---------------------------------------------------------------------------
// Call lightning

constinit const Class_spell_call_lightning Class_spell_call_lightning::object{};

bool Class_spell_call_lightning::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                          ROOM_INDEX_DATA* room, CastContext&) const
{
    room = cast_room(caster, room);
    if (!room)
        return false;
    if (room->room_flags & ROOM_INDOORS) {
        tell_speaking(caster, source, "Тебе надо находиться под открытым небом.\r\n");
        return false;
    }
    if (room_climate(room)->sky_state() < 3) {
        tell_speaking(caster, source, "Для этого тебе необходима плохая погода.\r\n");
        return false;
    }
    return true;
}

void Class_spell_call_lightning::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                         int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    room = cast_room(caster, room);
    if (!caster || !room)
        return;
    write_to_char("Молния, посланная Богами, бьёт по твоим врагам!\r\n", caster);
    act(caster, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n просит Богов поразить $s врагов молнией!");
    cast.start_fight(victim, 0);

    // This walk only writes text, so it follows the next pointers without a guard; the walks that
    // deal damage register their cursor.
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        if (ch->valid && ch->in_room && ch->in_room != room && ch->in_room->area == room->area &&
            !(ch->in_room->room_flags & ROOM_INDOORS))
            write_to_awake_char("Молнии сверкают на небе.\r\n", ch);

    // The lightning strikes the victim and whoever fights the caster.
    strike_room(
        {1.7, 3.03, false}, skill, level, caster, source, room, cast,
        [&](CHAR_DATA* rch) { return rch->fighting == caster || rch == victim; },
        [&](CHAR_DATA* rch, int dam) {
            // The knowledge is rolled anew for each survivor, unlike in the earthquake. The caster
            // is tested here because strike_room has looked only at the target after the blow. The
            // shock is given the same dam as the strike itself.
            if (!is_dead_or_invalid(caster) && use_ancient_knowledge(caster, skill, true))
                elemental_shock(caster, rch, level * 5, dam, STRIKE_CHAR, source);
        });
}

// ---------------------------------------------------------------------------
// Chain lightning

constinit const Class_spell_chain_lightning Class_spell_chain_lightning::object{};

namespace {

constexpr size_t CHAIN_MAX_TARGETS = 100;
constexpr int CHAIN_STRIKES = 10;
// At level 50 the first strike is cast at level 50, the second at 46 and the tenth at 14.
constexpr int CHAIN_LEVEL_STEP = 4;

// The victim first, then whoever else in the room the lightning may jump to.
std::vector<CHAR_DATA*> chain_targets(int skill, CHAR_DATA* caster, CHAR_DATA* victim, ROOM_INDEX_DATA* room)
{
    std::vector<CHAR_DATA*> targets;
    // The victim goes in without being asked about by area_spell_may_hit. He has to come first,
    // since perform announces the front of the list as the one the bolt leaves the hand for.
    if (victim)
        targets.push_back(victim);
    if (!room)
        return targets;
    for (CHAR_DATA* rch = room->people; rch && targets.size() < CHAIN_MAX_TARGETS; rch = rch->next_in_room) {
        // A ridden mount is passed over, and so is whoever rides the victim. The caster is passed
        // over as well; he can join only through the bounce in perform.
        if (rch == victim || rch == caster || rch->rider || (victim && rch->mount == victim))
            continue;
        if (area_spell_may_hit(caster, rch, victim, skill))
            targets.push_back(rch);
    }
    return targets;
}

} // namespace

void Class_spell_chain_lightning::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                          int source, ROOM_INDEX_DATA* room, CastContext&) const
{
    room = cast_room(caster, room);
    if (!caster || !room)
        return;
    // After a bounce two targets share the ten strikes in turn. At level 50 the victim's five come
    // at levels 50, 42, 34, 26 and 18, and the caster's at 46, 38, 30, 22 and 14.
    std::vector<CHAR_DATA*> targets = chain_targets(skill, caster, victim, room);
    // A lone target makes the lightning bounce back to its caster.
    if (targets.size() == 1 && caster->in_room == room && caster != victim)
        targets.push_back(caster);
    // This is met when nobody could be chosen, or when the one target could not be paired with the
    // caster. The spell ends before anyone is struck or stripped of concealment.
    if (targets.size() < 2) {
        act(caster, nullptr, nullptr, TO_ROOM, POS_RESTING, "Разряд молнии возникает в руке $c2 и исчезает.");
        write_to_char("Разряд молнии возникает в твоей руке и исчезает.\r\n", caster);
        return;
    }

    CHAR_DATA* first = targets.front();
    strip_concealment(first);
    act(caster, nullptr, first, TO_OTHERS, POS_RESTING, "Разряд молнии возникает в руке $c2 и ударяет в $C4.");
    act(caster, nullptr, first, TO_CHAR, POS_RESTING, "Разряд молнии возникает в твоей руке и ударяет в $C-t4.");
    if (first->in_room == caster->in_room)
        act(caster, nullptr, first, TO_VICT, POS_RESTING, "Разряд молнии возникает в руке $c2 и ударяет по тебе!");

    // The strikes are summed per target before any is dealt, so a target takes his share in one
    // deal_damage call. A death early in the chain does not pass the remaining strikes on to
    // others.
    std::vector<int> totals(targets.size(), 0);
    for (int strike = 0; strike < CHAIN_STRIKES; ++strike) {
        const size_t at = size_t(strike) % targets.size();
        CHAR_DATA* target = targets[at];
        const int strike_level = level - CHAIN_LEVEL_STEP * strike;
        // A strike that falls on the caster himself is computed as coming from an unknown source
        // and not from his own spell.
        const int strike_source = target == caster ? AFFECT_FROM_UNKNOWN : source;
        totals[at] +=
            spell_damage(caster, target, skill, strike_level, strike_source, random_spread(strike_level, 1.01), 0.91);
    }

    const ArenaWatch arena(caster);
    const int kind = skill_damage_kind(skill);
    for (size_t i = 0; i < targets.size(); ++i) {
        if (arena.left())
            return;
        CHAR_DATA* target = targets[i];
        // The targets were gathered before any damage was dealt, so each is checked again for
        // death or departure before his turn.
        if (is_dead_or_invalid(target) || target->in_room != room)
            continue;
        if (i > 0) {
            strip_concealment(target);
            if (target == caster) {
                act(caster, nullptr, nullptr, TO_ROOM, POS_RESTING, "Молния бьёт в $c4... Ого!");
                act(caster, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING,
                    "Ты стал$a жертвой своей собственной молнии!");
            } else {
                act(target, nullptr, nullptr, TO_ALL, POS_RESTING, "Молния бьёт по $c-t3!");
            }
        }
        deal_damage(caster, target, totals[i], skill, kind, DAMAGE_MESSAGES, 0);
    }
    if (is_dead_or_invalid(caster))
        return;
    act(caster, nullptr, nullptr, TO_ROOM, POS_RESTING, "Молния, исчерпав свою энергию, исчезает.");
    act(caster, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING,
        "Молния, исчерпав свою энергию, исчезает возле твоих ног.");
}

// ---------------------------------------------------------------------------
// Dust devil

constinit const Class_spell_dust_devil Class_spell_dust_devil::object{};

namespace {

// The armour the protective wind gives, by min(level, power) 0..70.
constexpr std::array<int, 71> DUST_DEVIL_AC = {1,  1,  1,  1,  1,  1,  2,  2,  2,  3,  3,  3,  4,  4,  4,  5,  5,  6,
                                               6,  6,  7,  7,  8,  8,  9,  9,  10, 11, 12, 13, 14, 15, 17, 18, 19, 20,
                                               21, 22, 23, 24, 25, 27, 29, 30, 32, 34, 36, 37, 39, 41, 43, 45, 48, 50,
                                               53, 55, 58, 60, 63, 65, 67, 70, 72, 75, 77, 79, 81, 84, 86, 88, 90};

// Sources whose wind never dies down: worn objects, resets, race grants,
// scripts and the like.
constexpr int DUST_DEVIL_PERMANENT = 0xae000;

} // namespace

int Class_spell_dust_devil::power(int level, int sector)
{
    // Indoors level 60 gives 60 + (20 - 60) / 2 = 40, about two thirds of the level. In the desert
    // it gives 60 + 10 = 70. The divisions drop fractions.
    if (sector == SECT_INSIDE)
        return level + (level / 3 - level) / 2;
    if (sector == SECT_DESERT)
        return level + level / 6;
    return level;
}

int Class_spell_dust_devil::armour(int victim_level, int strength)
{
    // The smaller number counts, so a strong wind does little for a weak character: at level 10 he
    // gets 3 from any wind of 10 or more. The clamp keeps the index inside the 71 entries; level
    // 80 in a wind of 75 reads the last one, 90.
    return DUST_DEVIL_AC[size_t(std::clamp(std::min(victim_level, strength), 0, 70))];
}

int Class_spell_dust_devil::seconds(int strength, int source, ROOM_INDEX_DATA* room)
{
    if (source & DUST_DEVIL_PERMANENT)
        return -1;
    // Strength 40 falls under the floor of 10 and gives 600 seconds, cut to 120 under sky state 3
    // and to 60 under state 4. Strength 70 gives 840. Indoors, or without a room, the sky is not
    // asked.
    int duration = 60 * std::max(10, strength / 5);
    if (room && !(room->room_flags & ROOM_INDOORS)) {
        const int sky = room_climate(room)->sky_state();
        if (sky == 3)
            duration /= 5;
        else if (sky == 4)
            duration /= 10;
    }
    return duration;
}

bool Class_spell_dust_devil::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                      ROOM_INDEX_DATA* room, CastContext&) const
{
    room = cast_room(caster, room);
    if (!room)
        return false;
    if (is_water_sector(room->sector)) {
        tell_speaking(caster, source, "Тут слишком мокро, чтобы вызвать пыльный смерч.\r\n");
        return false;
    }
    if (room->sector == SECT_AIR) {
        tell_speaking(caster, source, "Ты слишком высоко, чтобы вызвать пыльный смерч.\r\n");
        return false;
    }
    return true;
}

void Class_spell_dust_devil::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                     ROOM_INDEX_DATA* room, CastContext&) const
{
    room = cast_room(caster, room);
    if (!caster || !room)
        return;
    const int strength = power(level, room->sector);
    const int wind_seconds = seconds(strength, source, room);

    write_to_awake_char("Дует слабый ветер. Ветер превращается в вихрь. Вихрь превращается в ТВОЙ смерч!\r\n", caster);
    if (!victim)
        act(caster, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n создал$a смерч!");
    else if (victim == caster)
        act(caster, nullptr, nullptr, TO_ROOM, POS_RESTING, "$c1 создал$a смерч вокруг себя!");
    else
        act(caster, nullptr, victim, TO_ROOM, POS_RESTING, "$c1 создал$a смерч вокруг $C-t2!");

    const ArenaWatch arena(caster);
    CHAR_DATA* cursor;
    {
        IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, room->people);
        while (cursor) {
            CHAR_DATA* rch = cursor;
            cursor = rch->next_in_room;
            if (arena.left())
                return;
            if (is_dead_or_invalid(rch) || rch->in_room != room)
                continue;
            const bool mortal = is_mortal(rch);
            const bool hostile = rch != caster && mortal && area_spell_may_hit(caster, rch, victim, skill);
            // The caster is shielded even if he is an immortal. Mortals whom the spell may not hit
            // share the wind, with armour by their own level, while an immortal bystander gets
            // neither wind nor blow.
            if (rch == caster || (mortal && !hostile)) {
                char_add_affect_secs(rch, JOIN_REFUSE_WEAKER, skill, source, wind_seconds, level,
                                     {{APPLY_AC, armour(rch->level, strength)}});
                continue;
            }
            // When a victim is named, other characters open to attack are left alone: they are not
            // struck, and having failed the test above they are not shielded either.
            if (!hostile || (victim && rch != victim))
                continue;
            // One roll serves both the sand and the blow. The sand goes first, so the target is
            // checked again before the damage is dealt.
            const int dam = random_spread(strength, rch == caster->fighting ? 2.5 : 1.1);
            elemental_sand(caster, rch, level, dam, STRIKE_CHAR, source);
            if (!is_dead_or_invalid(rch))
                deal_damage(caster, rch, dam, skill, DAM_AIR, DAMAGE_MESSAGES, 0);
        }
    }
    // The room itself is swept only when the wind was aimed at someone other than the caster, and
    // not where ROOM_SAFE is set.
    if (victim && victim != caster && !(room->room_flags & ROOM_SAFE))
        elemental_sand(caster, room, level, random_spread(strength, 4.0), STRIKE_ROOM, source);
}

// ---------------------------------------------------------------------------
// Minute meteors

constinit const Class_spell_minute_meteors Class_spell_minute_meteors::object{};

void Class_spell_minute_meteors::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                         int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster)
        return;
    if (victim == caster) {
        write_to_char("Ничего не происходит.\r\n", caster);
        return;
    }
    // The first cast only gathers the meteors; the second throws them.
    if (!caster->is_affected(skill)) {
        caster->wait = std::max(caster->wait, 24);
        act(caster, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING,
            "На кончиках пальцев твоей руки появляются маленькие метеоры.");
        act(caster, nullptr, nullptr, TO_ROOM, POS_RESTING,
            "На кончиках пальцев руки $cr появляются маленькие метеоры.");
        // This affect is how the spell remembers its first cast: is_affected finds it on the next
        // one. The minus applies before the division, which rounds toward zero, so level 50 gives
        // -6 and level 7 gives 0.
        char_add_affect_secs(caster, JOIN_STRONGER, skill, source, skill_table[skill].duration, level,
                             {{APPLY_SAVES, -level / 8}});
        return;
    }

    // Without a victim the throw goes to the caster's opponent. The two refusals below return
    // before the affect is removed, so the gathered meteors are kept for another try.
    CHAR_DATA* target = victim ? victim : caster->fighting;
    if (!target) {
        write_to_char("Не указан персонаж!\r\n", caster);
        return;
    }
    if (target == caster) {
        write_to_char("Это заклинание нельзя направить на себя!\r\n", caster);
        return;
    }
    // Intelligence 20 gives 3 meteors and 21 gives 4. Each carries a quarter of dam, so with a dam
    // of 200 three of them deal 150 and four deal 200.
    const int meteors = current_stat(caster, STAT_INT) / 7 + 1;
    const int dam = spell_damage(caster, target, skill, level, source, random_spread(level, 3.6), 5.52);
    // The meteors are spent before the first one lands, so a throw cut short by a death or the end
    // of a duel does not leave them for another cast.
    caster->remove_affect_type(skill);
    const ArenaWatch arena(caster);
    const int kind = skill_damage_kind(skill);
    for (int i = 0; i < meteors; ++i) {
        if (arena.left() || is_dead_or_invalid(target) || is_dead_or_invalid(caster))
            return;
        deal_damage(caster, target, dam / 4, skill, kind, DAMAGE_MESSAGES, 0);
    }
}

// ---------------------------------------------------------------------------
// Heat metal

constinit const Class_spell_heat_metal Class_spell_heat_metal::object{};

namespace {

// Objects that never heat: burn-proof, stuck to the hands, shop stock and
// the like.
constexpr int64_t HEAT_PROOF = 0x1053000;

bool heats_up(OBJ_DATA* obj, int level)
{
    // The draw has to exceed the object's level. At level 50 an object of level 30 passes on draws
    // from 31 to 100, and one of level 100 cannot pass.
    if (obj->level >= number_range(1, 2 * level) || (obj->extra_flags & HEAT_PROOF) ||
        !(material_flags(obj) & MATERIAL_METAL) || obj->wear_loc == WEAR_FLOAT)
        return false;
    switch (obj->item_type) {
    case ITEM_WEAPON:
    case ITEM_TAIL_WEAPON: return !(obj->value[4] & WEAPON_FLAMING);
    case ITEM_LIGHT:
    case ITEM_WAND:
    case ITEM_TREASURE:
    case ITEM_ARMOR:
    case ITEM_KEY:
    case ITEM_GEM:
    case ITEM_JEWELRY: return true;
    default: return false;
    }
}

void heat_metal_failed(CHAR_DATA* caster, CHAR_DATA* victim, int source)
{
    write_to_awake_char("Ты чувствуешь сильное тепло.\r\n", victim);
    if (caster && caster != victim && quiet_text_shown(source))
        write_to_char("У тебя ничего не получилось.\r\n", caster);
}

} // namespace

void Class_spell_heat_metal::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                     ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim)
        return;
    cast.provoke_victim();
    if (is_dead_or_invalid(victim))
        return;
    if (skill_saving_throw(level + 2, caster, victim, skill, source)) {
        heat_metal_failed(caster, victim, source);
        return;
    }

    bool heated = false;
    int dam = 0;
    // Weapons that fell from the hands; the victim's servants may bring them
    // back once the heat has done its work.
    std::vector<OBJ_DATA*> dropped_weapons;
    OBJ_DATA* cursor;
    {
        IteratorGuard<OBJ_DATA> walk(contents_iterators, cursor, victim->carrying);
        while (cursor) {
            OBJ_DATA* obj = cursor;
            cursor = obj->next_content;
            if (!obj->valid || obj->carried_by != victim || !heats_up(obj, level))
                continue;
            heated = true;
            // With dexterity 20 an object of weight 150 comes to 15, which must be below a draw
            // from 1 to 40. A worn object must also be removable, and may_drop is asked last. If
            // one of these fails, the object stays and burns its holder.
            const bool drops = obj->weight / 10 < number_range(1, 2 * current_stat(victim, STAT_DEX)) &&
                               (obj->wear_loc == WEAR_NONE || obj->may_remove()) && obj->may_drop(0, true);
            if (drops) {
                act(victim, obj, nullptr, TO_ROOM, POS_RESTING, "$n вскрикивает и бросает $o4!");
                act(victim, obj, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Ты бросаешь $o4, чтобы не обжечься.");
                // Letting go is the cheaper outcome: an object of level 30 adds 10 to 30 when
                // dropped, but 30 to 60 when it stays.
                dam += number_range(obj->level / 3, obj->level);
                // This is noted before into_room moves the object, since wear_loc describes its
                // place on the victim.
                const bool in_hand = obj->wear_loc != WEAR_NONE &&
                                     (obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON);
                obj->into_room(victim->in_room);
                if (in_hand)
                    dropped_weapons.push_back(obj);
            } else {
                act(victim, obj, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "$p обжига$fет|ет|ет|ют| тебя!");
                dam += number_range(obj->level, 2 * obj->level);
            }
        }
    }
    // Nothing hot enough ends the spell just like a resisted one, although the victim has been
    // provoked already.
    if (!heated) {
        heat_metal_failed(caster, victim, source);
        return;
    }
    // The weapons wait until the walk is over, so nothing is handed back to the victim while his
    // belongings are still being gone through.
    for (OBJ_DATA* weapon : dropped_weapons)
        return_knocked_weapon(victim, weapon);
    // Taking and giving run scripts.
    if (is_dead_or_invalid(victim))
        return;
    // The sum gathered from the objects takes the place that a random_spread result has in the
    // other spells, so the blow depends on how many objects heated and on their levels. It is
    // dealt once, after the intelligence factor is applied and the fraction dropped.
    dam = spell_damage(caster, victim, skill, level, source, dam, 3.03);
    dam = int(dam * spell_intelligence_factor(caster));
    deal_damage(caster, victim, dam, skill, skill_damage_kind(skill), DAMAGE_MESSAGES, 0);
}
