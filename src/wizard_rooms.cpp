// The wizards' room spells that keep burning a victim round after round
// (burning grounds, thunderstorm, whirlpool, violent sun), and the single
// blows of the elements (ice spears, geyser, tornado).
#include "wizard.h"
#include "transport.h"
#include "wizard_spells.h"

#include <initializer_list>
#include <vector>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "druid.h"
#include "effects.h"
#include "fight.h"
#include "fight_damage.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "script_events.h"
#include "service_standins.h"
#include "skills.h"
#include "weather.h"

namespace {

// How many steps along open exits a tornado carries its victim.
constexpr int TORNADO_STEPS = 3;
// A geyser's water needs this long to gather again.
constexpr int GEYSER_REST_SECONDS = 17;
// What a spell under the victim does to the trees around it.
constexpr float FOREST_HARM = 2;
// Water's kind of harm to a forest, which counts only fire and cutting:
// the trees stand through a whirlpool.
constexpr int FOREST_WATER = 4;

// A sustained link casts its spell again every round with this source.
bool is_round(int source)
{
    // Any other source counts as a first cast: perform then plants a link in the room and strikes
    // no blow of its own.
    return source == AFFECT_FROM_ROOM;
}

// A resistance of 100 or more to the skill's kind of damage counts as untouchable; 99 still leaves
// the link burning.
bool fully_resists(CHAR_DATA* victim, int skill)
{
    return victim->resistance(skill_damage_kind(skill), true, true) >= 100;
}

// One blow of an element: the base drawn around the level, finished by the
// caster's and the victim's powers. Whether the damage went through.
bool strike(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, int source, double spread, double power)
{
    // The victim's saving throw is already inside spell_damage, so callers make none of their own
    // for the blow itself.
    const int damage = spell_damage(caster, victim, skill, level, source, random_spread(level, spread), power);
    // The blow may kill, so callers test the characters again with is_dead_or_invalid before using
    // them further.
    return deal_damage(caster, victim, damage, skill, skill_damage_kind(skill), DAMAGE_MESSAGES, 0);
}

// The first cast of a room spell: the link that keeps it going, the
// victim's anger, and the end of the spells this one does not live with.
// A victim the element cannot touch puts the new fire out at once.
void start_room_spell(int skill, int seconds, CHAR_DATA* caster, CHAR_DATA* victim, const char* message,
                      std::initializer_list<int*> quenched, CastContext& cast)
{
    // The room is remembered before the victim is provoked; comparing it with in_room afterwards
    // shows whether the victim is still here.
    ROOM_INDEX_DATA* room = victim->in_room;
    if (!room)
        return;
    SUSTAINED_SPELL* link = sustained_spell_add(room->sustained_spells, caster, victim, skill, seconds, message);
    cast.provoke(victim, true, 0);
    // Without a link, or with the victim dead or gone, the older spells are left alone: nothing
    // new has taken their place.
    if (!link || is_dead_or_invalid(victim) || victim->in_room != room)
        return;
    // The list holds addresses of skill numbers, read only here. The null caster leaves the caster
    // open, so rival links on this victim end whoever cast them, while other victims keep theirs.
    for (int* other : quenched)
        sustained_spell_remove_matching(room->sustained_spells, *other, nullptr, victim);
    // This comes after the quenching, so even a fully resistant victim loses the rival spells, and
    // then the new link goes too.
    if (fully_resists(victim, skill))
        sustained_spell_remove(room->sustained_spells, link);
}

// The sky's multiplier of the sun's heat; an area without weather has a
// clear sky.
double sun_strength(const CLIMATE_DATA* climate)
{
    // The factors are fractions of the clear sky's 1.9: a half for state 2 (0.95), a third for 3
    // (0.6333), a quarter for 4 (0.475). A state not listed counts as clear.
    double x;
    switch (climate->sky_state()) {
    case 2: x = 0.95; break;
    case 3: x = 0.6333; break;
    case 4: x = 0.475; break;
    default: x = 1.9; break;
    }
    // A low sun halves whatever the sky left: 1.9 becomes 0.95, and 0.475 becomes 0.2375. Darkness
    // is not handled here, so the caller must rule it out first.
    if (climate->sunlight == SUN_RISE || climate->sunlight == SUN_SET)
        x /= 2;
    return x;
}

} // namespace

void violent_sun_nightfall(ROOM_INDEX_DATA* room)
{
    // Nothing is removed while the skill number is not positive. With both caster and victim null,
    // the links of all casters on all victims in the room end together.
    if (room && gsn_violent_sun > 0)
        sustained_spell_remove_matching(room->sustained_spells, gsn_violent_sun, nullptr, nullptr);
}

// One constant object serves all casts of a spell, so perform can keep nothing in it between
// rounds; what must last is kept in the room. constinit makes the compiler reject an initialiser
// that would have to run at startup.
constinit const Class_spell_burning_grounds Class_spell_burning_grounds::object{};
constinit const Class_spell_thunderstorm Class_spell_thunderstorm::object{};
constinit const Class_spell_whirlpool Class_spell_whirlpool::object{};
constinit const Class_spell_violent_sun Class_spell_violent_sun::object{};
constinit const Class_spell_ice_spears Class_spell_ice_spears::object{};
constinit const Class_spell_geyser Class_spell_geyser::object{};
constinit const Class_spell_tornado Class_spell_tornado::object{};

// ---------------------------------------------------------------------------
// Burning grounds

bool Class_spell_burning_grounds::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                           ROOM_INDEX_DATA* room, CastContext&) const
{
    // The room to test is worked out from the caster and the room passed in; if none results, the
    // cast fails without a word.
    room = cast_room(caster, room);
    if (!room)
        return false;
    if (is_water_sector(room->sector)) {
        tell_speaking(caster, source, "В воде это не сработает.\r\n");
        return false;
    }
    if (room->sector == SECT_AIR) {
        tell_speaking(caster, source, "В воздухе это не сработает.\r\n");
        return false;
    }
    return true;
}

void Class_spell_burning_grounds::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                          int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim)
        return;
    if (!is_round(source)) {
        // Integer division sets the duration: level 45 gives 22, and level 1 gives 0.
        start_room_spell(skill, level / 2, caster, victim,
                         "Запахло жареным. Это $c-ti раз$gожгло|жёг|ожгла|| волшебный костёр под $C-ct.",
                         {&gsn_whirlpool, &gsn_thunderstorm}, cast);
        return;
    }
    // The room is taken before the blow, which may kill or move the victim, so the trees harmed
    // are those where the fire burned.
    ROOM_INDEX_DATA* room = victim->in_room;
    strike(skill, level, caster, victim, source, 0.9, 1.9);
    if (room && room->forest)
        forest_damage(room->forest, caster, FOREST_HARM, FOREST_FIRE);
}

// ---------------------------------------------------------------------------
// Thunderstorm

bool Class_spell_thunderstorm::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                        ROOM_INDEX_DATA* room, CastContext&) const
{
    room = cast_room(caster, room);
    if (!room)
        return false;
    // Open air is not refused: perform strikes harder there.
    if (room->sector == SECT_INSIDE || room->sector == SECT_UNDERWATER || room->sector == SECT_DESERT ||
        (room->room_flags & ROOM_INDOORS)) {
        tell_speaking(caster, source, "Здесь это не сработает.\r\n");
        return false;
    }
    return true;
}

void Class_spell_thunderstorm::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim)
        return;
    if (!is_round(source)) {
        // Violent sun is not among the quenched spells, so a storm and a burning sun can hold the
        // same victim together.
        start_room_spell(skill, level / 2, caster, victim,
                         "Откуда ни возьмись, появляется чёрная туча и начинает метать молнии в $C-tv!",
                         {&gsn_whirlpool, &gsn_burning_grounds}, cast);
        return;
    }
    // The sector is read before the blow, while the victim is sure to be in place. Aloft both the
    // spread and the power rise, from 0.5 and 1.5 to 0.9 and 1.9.
    const bool aloft = victim->in_room && victim->in_room->sector == SECT_AIR;
    strike(skill, level, caster, victim, source, aloft ? 0.9 : 0.5, aloft ? 1.9 : 1.5);
    // The cloud darkens the sky over the whole area.
    if (!is_dead_or_invalid(caster))
        cast.cast_on_text(gsn_control_weather, level, "worse");
}

// ---------------------------------------------------------------------------
// Whirlpool

bool Class_spell_whirlpool::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                     ROOM_INDEX_DATA* room, CastContext&) const
{
    room = cast_room(caster, room);
    if (!room)
        return false;
    // Water and ordinary ground both pass; perform tells them apart by message and by strength.
    if (room->sector == SECT_INSIDE || room->sector == SECT_CITY || room->sector == SECT_AIR ||
        room->sector == SECT_DESERT) {
        tell_speaking(caster, source, "Здесь это не сработает.\r\n");
        return false;
    }
    return true;
}

void Class_spell_whirlpool::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                    ROOM_INDEX_DATA*, CastContext& cast) const
{
    // The victim's room is required even for the first cast, since its sector chooses the message.
    if (!caster || !victim || !victim->in_room)
        return;
    ROOM_INDEX_DATA* room = victim->in_room;
    const bool water = is_water_sector(room->sector);
    if (!is_round(source)) {
        // Only burning grounds are put out. A thunderstorm cast earlier goes on beside the
        // whirlpool, whereas a thunderstorm cast later ends the whirlpool.
        start_room_spell(skill, level / 2, caster, victim,
                         water ? "$C-Ti начинает тонуть в водовороте, созданном $c-tt!"
                               : "Гудящие твёрдые струи ударили из-под земли и начали резать $C-tv!",
                         {&gsn_burning_grounds}, cast);
        return;
    }
    // In water the blow gets the same figures as a thunderstorm aloft; on land it gets the weaker
    // pair.
    strike(skill, level, caster, victim, source, water ? 0.9 : 0.5, water ? 1.9 : 1.5);
    if (room->forest)
        forest_damage(room->forest, caster, FOREST_HARM, FOREST_WATER);
}

// ---------------------------------------------------------------------------
// Violent sun

bool Class_spell_violent_sun::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                       ROOM_INDEX_DATA* room, CastContext&) const
{
    room = cast_room(caster, room);
    if (!room)
        return false;
    if (room->room_flags & ROOM_INDOORS) {
        tell_speaking(caster, source, "Это можно делать только на открытом воздухе.\r\n");
        return false;
    }
    // A room without an area passes this test.
    if (room->area && (room->area->flags & AREA_BELOW)) {
        tell_speaking(caster, source, "Слишком глубоко для этого.\r\n");
        return false;
    }
    // Only full darkness refuses the cast. Sunrise and sunset pass, and sun_strength then halves
    // the heat.
    if (room_climate(room)->sunlight == SUN_DARK) {
        tell_speaking(caster, source, "Ещё слишком темно для этого.\r\n");
        return false;
    }
    return true;
}

void Class_spell_violent_sun::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                      int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim || !victim->in_room)
        return;
    if (!is_round(source)) {
        // Multiplying before dividing keeps the fraction: level 50 gives 100 / 3 = 33, where
        // dividing first would give 32. The empty list leaves the victim's other room spells
        // running.
        start_room_spell(skill, 2 * level / 3, caster, victim,
                         "Воздух над $c-tt собирается в густое марево, преломляющее солнечные лучи.\r\n"
                         "Они начинают жечь $C-tv!",
                         {}, cast);
        return;
    }
    ROOM_INDEX_DATA* room = victim->in_room;
    const CLIMATE_DATA* climate = room_climate(room);
    // The light may have failed since the first cast, so each round looks again. In the dark no
    // blow falls, and all the sun's links in the room end, not just this one.
    if (climate->sunlight == SUN_DARK) {
        violent_sun_nightfall(room);
        return;
    }
    const double x = sun_strength(climate);
    // The heat sets both figures: a clear noon gives a spread of 0.95 and a power of 1.9, a clear
    // sunset 0.475 and 0.95.
    strike(skill, level, caster, victim, source, x / 2, x);
    // Full daylight is required here, so a round at sunrise or sunset burns the victim but leaves
    // the weather alone.
    if (climate->sunlight == SUN_LIGHT && !is_dead_or_invalid(caster))
        cast.cast_on_text(gsn_control_weather, level, "better");
}

// ---------------------------------------------------------------------------
// Ice spears

void Class_spell_ice_spears::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                     ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim)
        return;
    // The watch is set before the first blow and asked after each step that may have taken the
    // fight out of the arena.
    const ArenaWatch arena(caster);
    // The cold follows only a blow that went through and left the victim alive.
    if (!strike(skill, level, caster, victim, source, 2.3, 3.03) || is_dead_or_invalid(victim) || arena.left())
        return;
    // Freezing, the saving throw and the chill all use this reduced level: 50 gives 150 / 4 = 37.
    const int cold = 3 * level / 4;
    cast.cast_on_char(gsn_freezing, cold, victim);
    // The order matters: the throw is made only once the victim is known to have outlived the
    // freezing. A successful throw averts the chill, but not the freezing already cast.
    if (is_dead_or_invalid(victim) || arena.left() || skill_saving_throw(cold, caster, victim, skill, source))
        return;
    chill_char(victim, source, 7, cold);
    act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "Ледяное лезвие пронзает $c-tv!");
}

// ---------------------------------------------------------------------------
// Geyser

bool Class_spell_geyser::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                  ROOM_INDEX_DATA* room, CastContext&) const
{
    room = cast_room(caster, room);
    if (!caster || !room)
        return false;
    // This relies on the order of the sector numbers: everything from SECT_WATER_SWIM up is
    // refused except the desert. A sector added above that mark is refused too unless it is
    // excepted here.
    if (room->sector >= SECT_WATER_SWIM && room->sector != SECT_DESERT) {
        tell_speaking(caster, source, "Тут неоткуда взяться гейзеру.\r\n");
        return false;
    }
    // The rest belongs to the room, whoever cast the last geyser. The bound is inclusive: after a
    // geyser at second 100, the next can rise at 118.
    if (current_time - room->last_geyser <= GEYSER_REST_SECONDS) {
        tell_speaking(caster, source, "Тут подземные воды высохли.\r\n");
        return false;
    }
    if (!victim || (caster->comm & COMM_CRUSHVICT)) {
        if (speaking_text_shown(source))
            act(caster, nullptr, nullptr, TO_CHAR, POS_RESTING, "На кого направить гейзер?");
        return false;
    }
    return true;
}

void Class_spell_geyser::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                 ROOM_INDEX_DATA* room, CastContext&) const
{
    room = victim ? victim->in_room : cast_room(caster, room);
    if (!caster || !victim || !room)
        return;
    // The rest starts before the blow, so a geyser that does no damage still uses up the water.
    room->last_geyser = current_time;
    act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti взывае$yшь|т| к стихии воды.");
    act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "Около $c-tr возникает гейзер.");
    const ArenaWatch arena(caster);
    // The blow is not left to strike, because the same damage figure is needed again for the
    // elemental shock below.
    const int damage = spell_damage(caster, victim, skill, level, source, random_spread(level, 4.0), 6.0);
    if (!deal_damage(caster, victim, damage, skill, skill_damage_kind(skill), DAMAGE_MESSAGES, 0) ||
        is_dead_or_invalid(victim) || arena.left())
        return;
    elemental_shock(caster, victim, level, damage, STRIKE_CHAR, source);
}

// ---------------------------------------------------------------------------
// Tornado

void Class_spell_tornado::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                  ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !caster->in_room)
        return;
    ROOM_INDEX_DATA* room = caster->in_room;
    act(caster, nullptr, nullptr, TO_ALL, POS_RESTING,
        "{wОгромный смерч, насыщенный {Cмолниями{w, появляется из ниоткуда...");
    // Out of a fight, or where transport is barred, the tornado only appears and vanishes,
    // touching nobody.
    if (caster->fighting && !(room->room_flags & ROOM_NO_TRANSPORT)) {
        // Those swept away stop fighting the caster: the sides are taken
        // before the wind rises.
        std::vector<CHAR_DATA*> sides;
        // Both directions count: those fighting the caster, and the one the caster fights even if
        // that one is not fighting back.
        for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room)
            if (rch != caster && (rch->fighting == caster || caster->fighting == rch))
                sides.push_back(rch);
        const ArenaWatch arena(caster);
        for (CHAR_DATA* rch : sides) {
            // Losing the caster ends the whole spell, closing message included; losing one victim,
            // as tested next, skips only that one.
            if (arena.left() || is_dead_or_invalid(caster) || caster->in_room != room)
                return;
            if (is_dead_or_invalid(rch) || rch->in_room != room)
                continue;
            // A ridden mount stands or falls by its rider's saving throw, though the blow and the
            // flight are its own.
            CHAR_DATA* saver = rch->rider ? rch->rider : rch;
            // The throw is made against a level ten higher, 60 for a level 50 spell. Success saves
            // the victim from being carried off, not from the blow.
            if (skill_saving_throw(level + 10, caster, saver, skill, source)) {
                act(rch, nullptr, nullptr, TO_ALL, POS_RESTING, "Смерч атакует $c-tv!");
                strike(skill, level, caster, rch, source, 1.8, 2.2);
                continue;
            }
            release_hold(rch, false, false);
            // A script that stops the exit spares the victim the blow as well, since the strike
            // comes later. The script may also kill or move the victim, hence the further tests.
            if (EventExit(rch, "tornado") || is_dead_or_invalid(rch) || rch->in_room != room)
                continue;
            act(rch, nullptr, nullptr, TO_ALL, POS_RESTING, "Смерч уносит $c-tv!");
            strike(skill, level, caster, rch, source, 1.8, 2.2);
            // The destination is drawn only after the blow, and only for a victim still alive and
            // in this room, so nobody already moved elsewhere is moved twice.
            if (!is_dead_or_invalid(rch) && rch->in_room == room && !is_dead_or_invalid(caster))
                displace_char(caster, rch, random_walk_room(rch, TORNADO_STEPS));
        }
    }
    if (!is_dead_or_invalid(caster) && caster->in_room == room)
        act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "...и исчезает.");
}
