// The wizards' hole and gray walls: displacing a character, and the rooms
// the walls raise around a fight and let fall again.
#include "wizard_walls.h"

#include "act.h"
#include "act_move.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "fight.h"
#include "arguments.h"
#include "handlers.h"
#include "mem.h"
#include "movement.h"
#include "objects.h"
#include "random.h"
#include "riding.h"
#include "script_events.h"
#include "service_standins.h"
#include "skills.h"
#include "spell_classes.h"
#include "tracks.h"
#include "update.h"
#include "util.h"
#include "wizard.h"
#include "wizard_spells.h"

namespace {

// The hole swallows into sky rooms from the air and into sea rooms from
// the water; the last room of each range is where it falls back to.
constexpr int HOLE_SKY_FIRST = 2600;
constexpr int HOLE_SKY_LAST = 2629;
constexpr int HOLE_SEA_FIRST = 12501;
constexpr int HOLE_SEA_LAST = 12893;
// Land holes lead underground: areas "below", but none hidden or closed
// to gates.
constexpr int64_t HOLE_AREA_WANTED = 0x2000;
// One of these bits is enough to rule an area out, even when the wanted bit is set.
constexpr int64_t HOLE_AREA_REFUSED = 0x10000200;

// Tested against the room the victim stands in, not the one he would land in. ROOM_GRAY_WALL is
// among the bits, so a hole can't be opened inside the walls.
constexpr int64_t HOLE_ROOM_REFUSED = 0x81c400 | ROOM_GRAY_WALL | ROOM_LABYRINTH;
constexpr int64_t WALLS_ROOM_REFUSED = 0x87ce00 | ROOM_NO_QUIT | ROOM_GRAY_WALL | ROOM_LABYRINTH;
// The room mask above is tested on the caster's room, this one on its area; a single matching bit
// refuses. ROOM_GRAY_WALL in the room mask keeps walls from rising within walls.
constexpr int64_t WALLS_AREA_REFUSED = 0x8c0;
// A fresh walls room is dark for its first hour; nobody quits inside.
constexpr int64_t WALLS_ADDED_FLAGS = ROOM_DARK | ROOM_NO_QUIT | ROOM_GRAY_WALL;

// Length of the affect that perform leaves on the caster. While it lasts, his next walls crumble
// at once.
constexpr int WALLS_COOLDOWN_SECONDS = 60;

ROOM_INDEX_DATA* void_room()
{
    return get_room_index(ROOM_VNUM_LIMBO);
}

// A random room of the vnum range, else its last room.
ROOM_INDEX_DATA* room_of_range(int first, int last)
{
    // The vnums may have gaps, so one random pick can miss, and the last room then stands in. If
    // that one is missing too the result is null, and find_hole_destination turns to the void
    // room.
    if (ROOM_INDEX_DATA* room = get_room_index(number_range(first, last)))
        return room;
    return get_room_index(last);
}

// An area without rooms is turned down first: underground_room draws from 0 to rooms - 1 and walks
// the list without testing for its end, so it needs at least one room.
bool hole_area(const AREA_DATA* area)
{
    return area->rooms && (area->flags & HOLE_AREA_WANTED) && !(area->flags & HOLE_AREA_REFUSED);
}

// A random room of a random underground area; null when there is none.
ROOM_INDEX_DATA* underground_room()
{
    int areas = 0;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (hole_area(area))
            ++areas;
    if (!areas)
        return nullptr;
    // The nth fitting area is found by counting down, and --n runs only for areas that fit. With
    // areas 2, 4 and 5 of the list fitting and n = 2, area 2 brings n to 1, area 4 brings it to 0,
    // and area 4 is chosen.
    int n = number_range(1, areas);
    AREA_DATA* chosen = area_first;
    for (; chosen; chosen = chosen->next)
        if (hole_area(chosen) && --n == 0)
            break;
    if (!chosen)
        return nullptr;
    int rooms = 0;
    for (ROOM_INDEX_DATA* room = chosen->rooms; room; room = room->next_in_area)
        ++rooms;
    // The draw is an offset from the head of the list: of 4 rooms, k = 0 takes the first and k = 3
    // follows three links to the last.
    int k = number_range(0, rooms - 1);
    ROOM_INDEX_DATA* room = chosen->rooms;
    while (k-- > 0)
        room = room->next_in_area;
    return room;
}

// Undead servants of the lower kinds fall into holes whatever their
// prototype says.
bool resists_holes(const CHAR_DATA* ch)
{
    // Only a non-player character carrying ACT_NO_HOLE can resist. Undead of ranks 1 to 3 lose
    // that protection; other ranks keep it.
    if (!ch->is_npc() || !(ch->act & ACT_NO_HOLE))
        return false;
    return !(ch->undead && ch->undead->rank >= 1 && ch->undead->rank <= 3);
}

void copy_extra_descriptions(ROOM_INDEX_DATA* to, const ROOM_INDEX_DATA* from)
{
    // The tail points at the link to fill, not at a record, so an empty list and a filled one are
    // extended alike and the copies keep the order of the source.
    EXTRA_DESCR_DATA** tail = &to->extra_descr;
    while (*tail)
        tail = &(*tail)->next;
    for (const EXTRA_DESCR_DATA* ed = from->extra_descr; ed; ed = ed->next) {
        EXTRA_DESCR_DATA* copy = NEW_RECORD EXTRA_DESCR_DATA;
        // replace_string takes the keyword as the value to be replaced, so the field must hold a
        // defined pointer before the call.
        copy->keyword = nullptr;
        replace_string(copy->keyword, ed->keyword ? ed->keyword : "");
        copy->description = ed->description;
        copy->valid = true;
        *tail = copy;
        tail = &copy->next;
    }
}

// The walls room: the caster's room as it looks, in the walls' area.
ROOM_INDEX_DATA* raise_walls_room(ROOM_INDEX_DATA* origin, CHAR_DATA* caster)
{
    ROOM_INDEX_DATA* walls = limbo_area ? create_room(limbo_area, -1) : nullptr;
    if (!walls)
        return nullptr;
    replace_string(walls->name, origin->name);
    walls->description = origin->description;
    copy_extra_descriptions(walls, origin);
    // The origin's own flags carry over, so what its room forbids stays forbidden inside. The
    // added ROOM_DARK also tells gray_walls_update that the room hasn't yet had its first update
    // with people in it.
    walls->room_flags = origin->room_flags | WALLS_ADDED_FLAGS;
    walls->light = origin->light;
    walls->sector = origin->sector;
    // The origin is kept as a vnum and looked up again when the walls fall, so no pointer to it
    // can go stale meanwhile. A value of 0 would make is_gray_walls_room deny the room.
    walls->walls_origin = origin->vnum;
    walls->walls_caster = caster->name;
    return walls;
}

// The links go with the room's people: moved first, they would end when
// their parties leave the room.
void hand_over_links(ROOM_INDEX_DATA* room, ROOM_INDEX_DATA* destination)
{
    SUSTAINED_SPELL* moved = room->sustained_spells;
    if (!moved)
        return;
    // The list is unhooked from the old room before it is spliced in front of the destination's
    // own. Moving a, b to a room that holds c gives a, b, c; the two rooms must not share records.
    room->sustained_spells = nullptr;
    SUSTAINED_SPELL* last = moved;
    while (last->next)
        last = last->next;
    last->next = destination->sustained_spells;
    destination->sustained_spells = moved;
}

} // namespace

// ---------------------------------------------------------------------------
// Run-time rooms

bool is_gray_walls_room(const ROOM_INDEX_DATA* room)
{
    // The flag alone isn't enough: a room that carries it without an origin is not taken for a
    // raised one, and gray_walls_update leaves it standing.
    return room && (room->room_flags & ROOM_GRAY_WALL) && room->walls_origin != 0;
}

ROOM_INDEX_DATA* gray_walls_origin(const ROOM_INDEX_DATA* room)
{
    // A null room, a vanished origin and a room that names itself as its origin all lead to the
    // void room.
    ROOM_INDEX_DATA* origin = room ? get_room_index(room->walls_origin) : nullptr;
    return origin && origin != room ? origin : void_room();
}

void destroy_run_time_room(ROOM_INDEX_DATA* room, ROOM_INDEX_DATA* destination)
{
    if (!room)
        return;
    // The loops below run until the room is empty, and moving its people into the same room would
    // never empty it. Such a destination counts as none.
    if (destination == room)
        destination = nullptr;
    if (destination) {
        hand_over_links(room, destination);
        // The loop walks a copy of the list, so a change that a move makes to the live one can't
        // upset the iteration. Fights go before the people, so that those fighting travel as a
        // group and the loop after takes whoever is left.
        const Vector<FIGHT_DATA*> fights = FIGHTS::instance().fights;
        for (FIGHT_DATA* fight : fights)
            if (fight->room == room && fight->count() > 0)
                fight->move_to_room(destination);
        // The head is read afresh each time and each move has to unlink it from this room. A saved
        // next pointer could go stale if a move took others along.
        while (CHAR_DATA* ch = room->people)
            char_to_room(ch, destination);
        while (OBJ_DATA* obj = room->contents)
            obj->into_room(destination);
        // Those who wait out of the world come back to where the room stood.
        for (CHAR_DATA* ch = char_list; ch; ch = ch->next) {
            // These characters are not in the room's list of people, so the loop above misses
            // them. Without this their pointers would outlive the room.
            if (ch->kept_room == room)
                ch->kept_room = destination;
            if (ch->saved_room == room)
                ch->saved_room = destination;
        }
    }
    // Freed and cleared before the room itself, so the destructor finds no track left to deal
    // with.
    delete room->track;
    room->track = nullptr;
    // The destructor takes the exits into the room and out of it, and
    // anything a missing destination left behind.
    delete room;
}

// ---------------------------------------------------------------------------
// Displacement

ROOM_INDEX_DATA* find_hole_destination(CHAR_DATA* ch)
{
    // For a rider it is the mount's room that counts, as in perform. A null character, or one in
    // no room, ends in the void room.
    CHAR_DATA* faller = ch && ch->mount ? ch->mount : ch;
    ROOM_INDEX_DATA* here = faller ? faller->in_room : nullptr;
    ROOM_INDEX_DATA* room = nullptr;
    if (here) {
        if (here->sector == SECT_AIR)
            room = room_of_range(HOLE_SKY_FIRST, HOLE_SKY_LAST);
        else if (is_water_sector(here->sector))
            room = room_of_range(HOLE_SEA_FIRST, HOLE_SEA_LAST);
        else
            room = underground_room();
    }
    return room ? room : void_room();
}

void displace_char(CHAR_DATA* caster, CHAR_DATA* victim, ROOM_INDEX_DATA* room)
{
    // A victim already in the target room is left alone, so he gets neither the arrival message
    // nor a second round of traps.
    if (!victim || !room || victim->in_room == room || is_dead_or_invalid(victim))
        return;
    if (!game_char_unrestricted(victim)) {
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "Боги возвращают $cv назад.");
        return;
    }
    // When the move fails nothing below may run, since the victim has not arrived. The caster is
    // passed along with the move.
    if (!move_char(victim, room, MOVE_NO_ESCAPE_TEST | MOVE_KEEP_APART, caster))
        return;
    // A move can end in the victim's death, so he is tested again before he is touched. The same
    // is done after the rider is split off.
    if (is_dead_or_invalid(victim))
        return;
    // An aggressive creature thrown out of its home range turns peaceful, so that it doesn't
    // attack whoever it lands among. Nothing here gives the flag back.
    if (victim->is_npc() && (victim->act & ACT_AGGRESSIVE) && !is_in_home_range(victim))
        victim->act &= ~ACT_AGGRESSIVE;
    char_remove_affect_types(victim, {gsn_sleep});
    act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n внезапно появляется.");
    split_rider_if_apart(victim);
    if (is_dead_or_invalid(victim))
        return;
    // The look comes before the traps, so the victim sees where he is before something there
    // strikes him.
    run_with_copy(victim, do_look, "auto auto");
    spring_room_traps(victim, false);
}

// ---------------------------------------------------------------------------
// Hole

constinit const Class_spell_hole Class_spell_hole::object{};

bool Class_spell_hole::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim || !victim->in_room)
        return false;
    const ROOM_INDEX_DATA* room = victim->in_room;
    // The hole can serve as an escape for the caster himself or his mount, so for these two a
    // fight or adrenaline rules it out. Against others neither matters.
    const bool own = victim == caster || victim == caster->mount;
    // EventExit stands last because || stops at the first true test: the script hears of the exit
    // only when nothing else has refused it. Moved forward, it would also run for holes that never
    // open.
    const bool refused = (own && (caster->has_adrenaline() || caster->fighting)) || resists_holes(victim) ||
                         (room->room_flags & HOLE_ROOM_REFUSED) ||
                         (room->area && (room->area->flags & AREA_INSTANCE)) ||
                         (labyrinth_area && room->area == labyrinth_area) || EventExit(victim, "hole");
    if (refused) {
        tell_speaking(caster, source, "У тебя ничего не получилось.\r\n");
        return false;
    }
    return true;
}

void Class_spell_hole::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                               ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim)
        return;
    // Provoking comes before the sector is read, because it may leave the victim dead or out of
    // any room.
    cast.provoke_victim();
    if (is_dead_or_invalid(victim) || !victim->in_room)
        return;
    CHAR_DATA* faller = victim->mount ? victim->mount : victim;
    const int sector = faller->in_room->sector;
    // The order of the tests matters. Water and air are taken out first; of the remaining sectors
    // those numbered below SECT_DESERT split open and the rest raise dust, so renumbering sectors
    // changes the text.
    const char* opening = is_water_sector(sector)       ? "Около $c-tr возникает водоворот!"
                          : sector == SECT_AIR   ? "Мощный вихрь налетает на $c-tr!"
                          : sector < SECT_DESERT ? "Земля разверзлась под $c-tt!"
                                                 : "Около $c-tr возникает пыльный вихрь!";
    act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "%s", opening);

    // When a mount is the target, its rider makes the save. The throw is made at level - 2: a cast
    // at level 30 is resisted as one of level 28.
    CHAR_DATA* saver = victim->rider ? victim->rider : victim;
    if (spell_saving_throw(level - 2, caster, saver, skill, skill_damage_kind(skill), source)) {
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Td удаётся спастись.");
        return;
    }
    // Flying changes only the words; a flying victim is drawn in all the same.
    const char* falling = sector == SECT_AIR                       ? "$c-tr уносит в неизвестном направлении."
                          : (faller->affected_by & int64_t(AFF_FLYING)) ? "Какая-то сила затягивает $c-tv туда!"
                                                                     : "$c-Ti падае$yшь|т| туда!";
    act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "%s", falling);

    // Read before the move, so that what happens on arrival doesn't count. When both were in
    // adrenaline, a victim who lives gets an affect of 120 to 240 seconds that modifies nothing
    // and serves only as a mark.
    const bool both_in_adrenaline = caster->has_adrenaline() && victim->has_adrenaline();
    displace_char(caster, victim, find_hole_destination(victim));
    if (both_in_adrenaline && !is_dead_or_invalid(victim))
        char_add_affect_secs(victim, JOIN_STRONGER, skill, source, number_range(120, 240), level,
                             {{APPLY_NONE, 0}});
}

// ---------------------------------------------------------------------------
// Gray walls

constinit const Class_spell_gray_walls Class_spell_gray_walls::object{};

bool Class_spell_gray_walls::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                      ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !caster->in_room)
        return false;
    const ROOM_INDEX_DATA* room = caster->in_room;
    const AREA_DATA* area = room->area;
    const bool special_area = area && ((mine_area && area == mine_area) || (mansion_area && area == mansion_area) ||
                                       (second_special_area && area == second_special_area));
    if (special_area || (room->room_flags & WALLS_ROOM_REFUSED) || (area && (area->flags & WALLS_AREA_REFUSED))) {
        tell_speaking(caster, source, "Здесь нельзя это делать.\r\n");
        return false;
    }
    return true;
}

void Class_spell_gray_walls::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                     int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !caster->in_room)
        return;
    act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "{DС=Е=Р=Ы=Е С=Т=Е=Н=Ы начали подниматься из-под земли...{x");
    cast.provoke_victim();
    if (is_dead_or_invalid(caster) || !caster->in_room)
        return;
    // The walls need a fight, a caster with some blood lost and no affect left from an earlier
    // cast. Even then both of two random bits come up zero one time in four, and the walls
    // crumble.
    if (!caster->fighting || !caster->fight || caster->hit >= caster->max_hit || caster->is_affected(skill) ||
        random_bits(2) == 0) {
        act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "{D...и с тихим шорохом рассыпались в пыль.{x");
        return;
    }
    // Below a fifth of his health the caster has bled too much. The division is whole: with
    // max_hit 203 the bound is 40, so 39 fails and 40 passes.
    if (caster->hit < caster->max_hit / 5) {
        act(caster, nullptr, nullptr, TO_ROOM, POS_RESTING, "{D... но пресытившись {Rкровью $c2{D, внезапно растаяли.{x");
        write_to_char("{D... но, пресытившись твоей {Rкровью{w, внезапно растаяли.{x\r\n", caster);
        return;
    }
    ROOM_INDEX_DATA* origin = caster->in_room;
    ROOM_INDEX_DATA* walls = raise_walls_room(origin, caster);
    if (!walls) {
        act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "{D... но земля содрогнулась, отторгнув чужеродный камень.{x");
        return;
    }
    // By now the victim matters only for the message below; without one, or when it is the caster,
    // his current opponent is addressed.
    if (!victim || victim == caster)
        victim = caster->fighting;

    // The copies whose caster and target both came along stay; the
    // originals of those end silently as their parties leave.
    sustained_spells_copy(walls->sustained_spells, origin->sustained_spells);
    // The sustained spells have to be copied before this, since the originals end as their parties
    // leave. caster->fight was found non-null above.
    caster->fight->move_to_room(walls);
    {
        // The mute lasts to the closing brace, so links dropped because a party stayed behind end
        // without a word, while the messages after it are heard.
        OutputMute mute;
        sustained_spells_keep_in_room(walls->sustained_spells, walls);
    }

    act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "{DС=Е=Р=Ы=Е С=Т=Е=Н=Ы встали вокруг, глухие к мольбам.{x");
    // The target may not have been part of the fight and so still stand in the old room, where
    // this text would be untrue.
    if (victim && victim->in_room == walls)
        act(caster, nullptr, victim, TO_VICT, POS_RESTING,
            "{DС=Е=Р=Ы=Е С=Т=Е=Н=Ы отгородили $C4{D, $S врагов и друзей от остального Мира.{x");
    // Set only when the walls really rose; a failed attempt leaves no cooldown behind.
    char_add_affect_secs(caster, JOIN_REFUSE_WEAKER, skill, source, WALLS_COOLDOWN_SECONDS, level,
                         {{APPLY_UNFADE, 0}});
}

// An empty room falls at once. One with people in it loses its darkness on the first update and
// from then on falls with an even chance at each, so it outlasts at least one update.
void gray_walls_update(ROOM_INDEX_DATA* room)
{
    if (!is_gray_walls_room(room))
        return;
    // Looked up while the room still exists, as it reads the origin from it.
    ROOM_INDEX_DATA* destination = gray_walls_origin(room);
    if (room->people) {
        if (room->room_flags & ROOM_DARK) {
            room->room_flags &= ~ROOM_DARK;
            return;
        }
        if (random_bits(1) == 1)
            return;
        act(room->people, nullptr, nullptr, TO_ALL, POS_RESTING, "{WЯркий свет вдруг ударил в глаза.{x");
    }
    // The people are noted down now, because the room's list is emptied by the move and the room
    // is freed with it.
    Vector<CHAR_DATA*> arrivals;
    for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room)
        arrivals.push_back(ch);
    destroy_run_time_room(room, destination);
    // Someone may have become invalid or gone elsewhere during the move; only those who stand at
    // the destination are announced. The freed room isn't touched here.
    for (CHAR_DATA* ch : arrivals)
        if (ch->valid && ch->in_room == destination)
            act(ch, nullptr, ch, TO_OTHERS, POS_RESTING,
                "Из небытия, осыпанн$Gое|ый|ая|| {Dсерой пылью{w, вдруг появляется $N.");
}
