// The per-pulse affect update: durations count down, expired groups wear
// off, worn mana springs pour out, and contagions spread between people.
#include "affects.h"

#include <algorithm>
#include <climits>

#include "character.h"
#include "comm.h"
#include "fight_death.h"
#include "fight_rules.h"
#include "iterator_stack.h"
#include "magic.h"
#include "mem.h"
#include "profiler.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "weather.h"

namespace {

constexpr int64_t ROOM_LAW = 0x40000;
constexpr int64_t AREA_NO_WEATHER = 0x20000000;
constexpr int MANA_SPRING_PERIOD = 12;
constexpr int STRONG_WIND = 5;

// A character with no descriptor counts as playing; one with a descriptor counts only while its
// nanny is unset.
bool plays(CHAR_DATA* ch) { return !ch->desc || !ch->desc->nanny; }

// The skills whose group has run out, in list order, each once.
Vector<int> expired_skills(const AFFECT_LIST& list)
{
    Vector<int> skills;
    for (unsigned i = 0; i < list.size(); ++i) {
        const AFFECT& af = list[i];
        // A group is judged by its first affect alone, the same one that tick() counts down.
        // Negative durations have no time limit and never match.
        if (af.duration != 0 || !list.starts_group(i))
            continue;
        bool listed = false;
        for (int sn : skills)
            listed |= sn == af.type;
        if (!listed)
            skills.push_back(af.type);
    }
    return skills;
}

// Whether a group of the skill has still run out: an earlier wear-off may
// have changed the list.
bool still_expired(const AFFECT_LIST& list, int skill)
{
    for (unsigned i = 0; i < list.size(); ++i)
        if (list[i].type == skill && list[i].duration == 0 && list.starts_group(i))
            return true;
    return false;
}

// A worn mana spring pours its power into a wizard; more than the wizard
// holds darkens the eyes.
void mana_spring_step(AFFECT& af, CHAR_DATA* wearer, OBJ_DATA* obj)
{
    if (!(wearer->act & ACT_WIZARD) || (obj->extra_flags & ITEM_BURNPROOF) || obj->condition < 100)
        return;
    if (uint64_t(wearer->affected_by) & AFF_TRANSFUSION)
        return;
    // A level 50 object gives 25 mana and pays 25 * 240000 = 6000000 off its duration. The 64-bit
    // product cannot overflow, and the floor of 0 leaves the affect to wear off on a later
    // affects_tick(), because a negative value would make it endless.
    const int power = obj->level / 2;
    if (af.duration >= 0)
        af.duration = int32_t(std::max<int64_t>(0, af.duration - int64_t(power) * 240000));
    wearer->mana += power;
    if (wearer->mana <= wearer->max_mana)
        return;
    wearer->mana = wearer->max_mana;
    // Only overflowing mana hurts; reaching the maximum exactly is free. At level 50 the cost is
    // 50 / 4 + 1 = 13 hit points, and the + 1 keeps it above zero for objects below level 4.
    wearer->hit -= obj->level / 4 + 1;
    write_to_char("У тебя темнеет в глазах.\r\n", wearer);
    if (wearer->hit >= 1)
        return;
    ROOM_INDEX_DATA* room = wearer->in_room;
    if (wearer->is_immortal() || (room && (room->room_flags & (ROOM_SAFE | ROOM_PRISON))))
        wearer->hit = 1;
    else
        raw_kill(wearer, wearer, nullptr);
}

bool stops_contagion(ROOM_INDEX_DATA* room)
{
    return room->vnum == ROOM_VNUM_LIMBO || room->vnum == ROOM_VNUM_IDLE ||
           (room->room_flags & (ROOM_SAFE | ROOM_NEWBIES_ONLY | ROOM_LAW | ROOM_PRISON));
}

// Everyone in the room but the carrier who may catch it is infected.
void infect_room(CHAR_DATA* carrier, ROOM_INDEX_DATA* room, int skill, int level)
{
    CHAR_DATA* cursor;
    IteratorGuard<CHAR_DATA> guard(room_people_iterators, cursor, room->people);
    while (cursor && carrier->valid) {
        CHAR_DATA* victim = cursor;
        // The cursor moves on before the cast, which may take the victim out of the room. The
        // carrier is tested again on each turn for the same reason.
        cursor = victim->next_in_room;
        if (victim == carrier || !victim->valid || !may_catch(carrier, victim, level))
            continue;
        CastContext(skill, level, carrier, victim, AFFECT_FROM_SECONDARY).invoke(3);
    }
}

// Where the contagion drifts from the room: with a strong wind outdoors
// downwind, else through any exit. -1 when nowhere.
int drift_direction(ROOM_INDEX_DATA* room)
{
    AREA_DATA* area = room->area;
    int wind = 0;
    int force = 0;
    if (area)
        area_wind(area, &wind, &force);
    const bool sheltered =
        (room->room_flags & ROOM_INDOORS) || !area || (area->flags & AREA_NO_WEATHER) || force < STRONG_WIND;
    if (!sheltered) {
        // An even wind names one door; an odd one lies between two and picks either. Wind 5 gives
        // door 2 or 3, wind 7 gives 3 or 0. The door may have no exit, so the caller must check
        // for null.
        int door = (wind / 2) % 4;
        if (wind % 2 && number_range(0, 1))
            door = (door + 1) % 4;
        return door;
    }
    int doors[MAX_DIRECTIONS];
    int count = 0;
    for (int door = 0; door < MAX_DIRECTIONS; ++door)
        if (room->exit[door])
            doors[count++] = door;
    return count ? doors[number_range(0, count - 1)] : -1;
}

} // namespace

// ---------------------------------------------------------------------------
// Timing

bool AFFECT_LIST::tick(CHAR_DATA* ch, OBJ_DATA* obj)
{
    bool timed = false;
    for (unsigned i = 0; i < size(); ++i) {
        if (!starts_group(i))
            continue;
        AFFECT& af = (*this)[i];
        if (af.duration < 0)
            continue;
        // A group at 0 still counts as timed, so the owner keeps its checking flag until the next
        // pass wears the group off.
        timed = true;
        if (af.duration == 0)
            continue;
        --af.duration;
        // The level fades each time the duration reaches a multiple of 256, 0 included: a duration
        // of 300 loses one level at 256 and another at 0.
        if (!(af.origin & AFFECT_LEVEL_KEEPING) && af.level > 0 && af.duration % 256 == 0)
            --af.level;
    }

    if (!obj || !ch || obj->wear_loc == WEAR_NONE || !(obj->extra_flags & (ITEM_LIFE_SOURCE | ITEM_MANA_SOURCE)))
        return timed;
    if (pulse_counter % MANA_SPRING_PERIOD != 0 || !game_char_unrestricted(ch))
        return timed;
    const int at = find(gsn_mana_spring);
    if (at < 0)
        return timed;
    mana_spring_step((*this)[unsigned(at)], ch, obj);
    // A wearer's death also reports true, so OBJ_DATA::affects_tick() leaves the object's flags
    // alone after the kill.
    return timed || is_dead_or_invalid(ch);
}

// Wear-off comes before the countdown, so a duration of 1 drops to 0 in this call and the group
// goes in the next. Removing one effect may change the list or end the character, hence the skills
// gathered beforehand and the checks after each step.
void CHAR_DATA::affects_tick()
{
    for (int skill : expired_skills(affected)) {
        if (still_expired(affected, skill))
            remove_spell_effect(skill, nullptr, this, nullptr);
        if (!valid)
            return;
    }
    // With no timed group left, affects_update() skips this character until apply_affect() meets a
    // timed affect and sets the flag again.
    if (!affected.tick(this, nullptr))
        affected_by &= ~int64_t(AFF_AFFECTS_CHECKING);
}

void OBJ_DATA::affects_tick()
{
    for (int skill : expired_skills(affected)) {
        if (still_expired(affected, skill))
            remove_spell_effect(skill, nullptr, nullptr, this);
        if (!valid)
            return;
    }
    // The outermost carrier is passed for the mana spring, which tick() pours only when the object
    // itself is worn.
    if (!affected.tick(top_carrier(), this))
        extra_flags &= ~ITEM_AFFECTS_CHECKING;
}

void affects_update()
{
    ProfileScope scope("affects_update");
    {
        CHAR_DATA* cursor;
        IteratorGuard<CHAR_DATA> guard(character_iterators, cursor, char_list);
        while (cursor) {
            CHAR_DATA* ch = cursor;
            cursor = ch->next;
            if (!ch->valid || !(uint64_t(ch->affected_by) & AFF_AFFECTS_CHECKING))
                continue;
            // Time stands still for characters skipped here: their durations do not move until
            // they are back in play.
            if (!ch->in_room || ch->in_room->vnum == ROOM_VNUM_IDLE || !plays(ch))
                continue;
            ch->affects_tick();
        }
    }
    {
        OBJ_DATA* cursor;
        IteratorGuard<OBJ_DATA> guard(object_iterators, cursor, object_list);
        while (cursor) {
            OBJ_DATA* obj = cursor;
            cursor = obj->next;
            if (!obj->valid || !(obj->extra_flags & ITEM_AFFECTS_CHECKING))
                continue;
            // A carried object ages only while its carrier is in a room and playing. Otherwise it
            // ages when it lies in no container, or in one whose container_id is 0.
            bool due;
            if (CHAR_DATA* carrier = obj->carried_by)
                due = carrier->in_room && plays(carrier);
            else
                due = !obj->in_obj || obj->in_obj->container_id == 0;
            if (due)
                obj->affects_tick();
        }
    }
}

// ---------------------------------------------------------------------------
// Contagion

bool may_catch(CHAR_DATA* carrier, CHAR_DATA* victim, int level)
{
    // Fighting the carrier, from either side, overrides every protection below, including those of
    // newbies and immortals.
    if (carrier->fighting == victim || victim->fighting == carrier)
        return true;
    // A victim under a player's control is judged by that player's protections; with no player
    // behind it, it can always catch the disease.
    CHAR_DATA* player = controlling_player(victim);
    if (!player || player->is_npc())
        return true;
    if (player->pcdata && current_time < player->pcdata->strong_adrenaline_end)
        return false;
    // The range is measured from the level of the contagion, not from the carrier's own.
    if (!levels_in_range(level, player->level, false))
        return false;
    return !player->is_newbie() && !player->is_immortal();
}

void spread_contagion(CHAR_DATA* carrier, ROOM_INDEX_DATA* room)
{
    if (!carrier || !room || stops_contagion(room))
        return;

    const int plague = carrier->affected.find(gsn_plague);
    if (plague >= 0) {
        const AFFECT& af = carrier->affected[unsigned(plague)];
        // Plague is cast two levels weaker than the carrier's, so level 10 spreads at 8 and level
        // 2 at 0, while level 1 no longer spreads. When plague does spread, the other contagion
        // waits; a quest plague or a spent one lets it through.
        if (af.level > 1 && !(af.origin & AFFECT_FROM_QUEST)) {
            infect_room(carrier, room, gsn_plague, af.level - 2);
            return;
        }
    }

    const int necro = carrier->affected.find(gsn_necro_contagion);
    if (necro < 0)
        return;
    // The level is copied because the casts in infect_room() may change the carrier's affects
    // before the drift below uses it.
    const int level = carrier->affected[unsigned(necro)].level;
    if (level < 2 || (carrier->affected[unsigned(necro)].origin & AFFECT_FROM_QUEST))
        return;
    infect_room(carrier, room, gsn_necro_contagion, level);

    // The casts may have moved or ended the carrier, and the drift next door needs it still
    // standing here.
    if (room != carrier->in_room || !carrier->valid)
        return;
    const int door = drift_direction(room);
    EXIT_DATA* exit = door >= 0 ? room->exit[door] : nullptr;
    if (!exit || !exit->to_room || (exit->exit_info & EX_CLOSED) || exit->to_room == room)
        return;
    if (!stops_contagion(exit->to_room))
        infect_room(carrier, exit->to_room, gsn_necro_contagion, level);
}
