// Regeneration of hit points, mana and movement, the rest of idle mobiles,
// and the decay of objects whose timers run out.
#include "fight_death.h"
#include "manuals.h"
#include "update.h"

#include <algorithm>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "classes.h"
#include "comm.h"
#include "fight.h"
#include "iterator_stack.h"
#include "learning.h"
#include "mem.h"
#include "newolc_containers.h"
#include "objects.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "util.h"
#include "dungeon.h"

namespace {

constexpr uint64_t AFF_HASTE_OR_SLOW = AFF_HASTE | AFF_SLOW;

// A mobile that has not fought for this long is restored.
constexpr int REST_AFTER_SECONDS = 300;
// One regeneration covers this many pulses of a tick.
constexpr int REGENERATION_PULSES = 12;

// The percentage chance that something once a tick happens within the span.
int span_percent(int pulses)
{
    // A span of half a tick gives 50. The division rounds down, so a very short span can come out
    // as 0.
    return pulses * 100 / PULSES_PER_TICK;
}

// A mobile's base by position: sleep speeds it up, a fight slows it most.
int mobile_by_position(CHAR_DATA* ch, int base)
{
    // With 300 hit points the callers pass a base of 300 / 10 + 5 = 35, which becomes 52 asleep,
    // 35 resting, 11 fighting and 17 in other positions.
    switch (ch->position) {
    case POS_SLEEPING:
        return base * 3 / 2;
    case POS_RESTING:
        return base;
    case POS_FIGHTING:
        return base / 3;
    default:
        return base / 2;
    }
}

int player_by_position(CHAR_DATA* ch, int base)
{
    // Players get the full base only asleep: 60 stays 60, and becomes 30 resting, 10 fighting and
    // 15 in other positions.
    switch (ch->position) {
    case POS_SLEEPING:
        return base;
    case POS_RESTING:
        return base / 2;
    case POS_FIGHTING:
        return base / 6;
    default:
        return base / 4;
    }
}

// The player's own healing skill: a roll below it adds up to as much again,
// and a character still missing points may learn from it.
int with_recovery_skill(CHAR_DATA* ch, int sn, int base, bool missing, int pulses)
{
    // One roll serves as both the test and the size of the bonus. With a skill of 80 and a base of
    // 40, a roll of 50 gives 40 + 20 = 60 and a roll of 90 adds nothing, so a better skill raises
    // both the chance and the largest bonus.
    const int roll = random_percent();
    if (roll < get_skill(ch, sn)) {
        base += roll * base / 100;
        // Learning is scaled to the span, because this runs several times a tick when the spans
        // are short; without it, shorter spans would teach faster.
        if (missing && span_percent(pulses) >= random_percent())
            learn_by_use(ch, sn, true, 8);
    }
    return base;
}

// The regeneration bit doubles the base; ancient knowledge of the skill may
// double it again.
int with_regeneration(CHAR_DATA* ch, int sn, int base, int pulses)
{
    if (affected(ch, AFF_REGENERATION))
        base *= 2;
    // The tests stand in this order so that use_ancient_knowledge() is called only for players,
    // and only after the once-a-tick roll has passed.
    if (ch->is_pc() && span_percent(pulses) >= random_percent() && use_ancient_knowledge(ch, sn, 1))
        base *= 2;
    return base;
}

// The room's rate and the furniture's bonus, both in percent.
int with_place(CHAR_DATA* ch, int base, int room_rate, int furniture_slot)
{
    // Each step rounds down separately. A base of 30 with a room rate of 150 gives 45, and
    // furniture of 120 percent then makes it 54. The slot differs by gain: 3 for hit points and
    // movement, 4 for mana.
    base = base * room_rate / 100;
    if (ch->on && ch->on->item_type == ITEM_FURNITURE)
        base = base * ch->on->value[furniture_slot] / 100;
    return base;
}

// A tick's amount scaled to the span: the whole part, and the fraction as
// the chance of one more point.
int over_span(int per_tick, int pulses)
{
    // An amount of 25 a tick over half a tick is 12.5: 12 points for certain and a thirteenth in
    // about half of the calls. Plain rounding down would lose small gains altogether.
    const double amount = double(per_tick) * pulses / PULSES_PER_TICK;
    int whole = int(amount);
    if (random_percent() < (amount - whole) * 100)
        ++whole;
    return whole;
}

bool player_parched(CHAR_DATA* ch)
{
    return ch->is_thirsty() || ch->is_hungry();
}

} // namespace

// ---------------------------------------------------------------------------
// Gains

int hit_gain(CHAR_DATA* ch, int pulses)
{
    // The gain passes through position, skill, regeneration and place, then through affects and
    // constitution, and is scaled to the span last. A factor that brings it to 0 ends it, because
    // every later step only multiplies or divides.
    if (!ch || !ch->in_room)
        return 0;
    int base;
    if (ch->is_npc()) {
        base = mobile_by_position(ch, ch->max_hit / 10 + 5);
    } else {
        base = 0;
        // Hunger or thirst leaves the base at 0, so no later bonus can bring healing back. The
        // skill step below still runs and may still teach.
        if (!player_parched(ch)) {
            // At level 20 with constitution 18 this is 20 * 7 / 4 + 36 = 71, before the class
            // percentage is taken. The floor of 3 is applied before that percentage, not after it.
            const int f = std::max(3, ch->level * 7 / 4 + current_stat(ch, STAT_CON) * 2);
            base = class_hp_percent(ch) * f / 100;
        }
        if (ch->position < POS_FIGHTING)
            base = with_recovery_skill(ch, gsn_fast_healing, base, ch->hit < ch->max_hit, pulses);
        base = player_by_position(ch, base);
    }
    base = with_regeneration(ch, gsn_fast_healing, base, pulses);
    base = with_place(ch, base, ch->in_room->heal_rate, 3);

    const int con = current_stat(ch, STAT_CON);
    // Constitution is read once and used twice: below 25 a fight stops healing completely, and
    // above 20 whatever is left grows by 40 percent.
    if (affected(ch, AFF_PLAGUE))
        base = 0;
    if (affected(ch, AFF_POISON))
        base /= 4;
    if (ch->position == POS_FIGHTING && con < 25)
        base = 0;
    // Both affects are tested in one mask, so a character under haste and slow at once is still
    // halved once.
    if (affected(ch, AFF_HASTE_OR_SLOW))
        base /= 2;
    if (con > 20)
        base = base * 14 / 10;
    // The cap is what is missing to the maximum. With 120 hit points and a maximum of 100 it is
    // -20, so the result can be negative; regeneration_update() relies on that sign.
    return std::min(over_span(base, pulses), ch->max_hit - ch->hit);
}

int mana_gain(CHAR_DATA* ch, int pulses)
{
    if (!ch || !ch->in_room)
        return 0;
    int base;
    if (ch->is_npc()) {
        base = mobile_by_position(ch, ch->max_mana / 10 + 5);
    } else {
        base = 0;
        if (!player_parched(ch)) {
            const int f = current_stat(ch, STAT_WIS) + ch->level + current_stat(ch, STAT_INT) * 2;
            base = class_mana_percent(ch) * f / 100;
        }
        if (ch->position < POS_FIGHTING)
            base = with_recovery_skill(ch, gsn_meditation, base, ch->mana < ch->max_mana, pulses);
        // Halved before the position is applied, so a class that does not cast recovers half as
        // much mana in every position.
        if (!ch->is_caster_class())
            base /= 2;
        base = player_by_position(ch, base);
    }
    base = with_regeneration(ch, gsn_meditation, base, pulses);
    base = with_place(ch, base, ch->in_room->mana_rate, 4);

    // The weights differ from those for hit points: here poison stops the gain and plague leaves
    // an eighth, while there plague stops it and poison leaves a quarter.
    if (affected(ch, AFF_POISON))
        base = 0;
    if (affected(ch, AFF_PLAGUE))
        base /= 8;
    if (affected(ch, AFF_HASTE_OR_SLOW))
        base /= 2;
    // The two bonuses multiply: with both stats above 20 a base of 100 becomes 130 and then 143.
    if (current_stat(ch, STAT_INT) > 20)
        base = base * 13 / 10;
    if (current_stat(ch, STAT_WIS) > 20)
        base = base * 11 / 10;
    return std::min(over_span(base, pulses), ch->max_mana - ch->mana);
}

int move_gain(CHAR_DATA* ch, int pulses)
{
    if (!ch || !ch->in_room)
        return 0;
    // No healing skill or regeneration bit enters here. A player with dexterity 20 starts from 90
    // asleep, 70 resting and 50 otherwise, fighting included, while a hungry or thirsty one starts
    // from 3 in any position.
    const int dex = current_stat(ch, STAT_DEX);
    int base;
    if (ch->is_npc()) {
        base = ch->level;
    } else if (player_parched(ch)) {
        base = 3;
    } else if (ch->position == POS_SLEEPING) {
        base = dex * 2 + 50;
    } else if (ch->position == POS_RESTING) {
        base = dex + 50;
    } else {
        base = 50;
    }
    base = with_place(ch, base, ch->in_room->heal_rate, 3);

    if (affected(ch, AFF_PLAGUE))
        base = 0;
    if (affected(ch, AFF_POISON))
        base /= 4;
    if (affected(ch, AFF_HASTE_OR_SLOW))
        base /= 2;
    if (dex > 20)
        base = base * 14 / 10;
    return std::min(over_span(base, pulses), ch->max_move - ch->move);
}

// ---------------------------------------------------------------------------
// Rest and regeneration

void rest_at_home(CHAR_DATA* ch)
{
    // Players, followers and mobiles in a fight are turned away before anything is changed, their
    // fought_recently flag included.
    if (!ch || !ch->is_npc() || ch->master || ch->fighting)
        return;
    // Affects first: what they gave or took from the maxima goes with them.
    ch->reset_affects(true);
    // The prototype's own spells are put back before the points are filled, so that the maxima
    // copied below already include them.
    if (ch->prototype)
        ch->apply_spell_list(&ch->prototype->spells, true);
    ch->hit = ch->max_hit;
    ch->mana = ch->max_mana;
    ch->move = ch->max_move;
    ch->fought_recently = false;
    ch->position = (uint64_t(ch->affected_by) & AFF_CHARM) ? POS_STANDING : ch->default_pos;
    // Nothing here moves the mobile. It is restored wherever it stands, and the flag is dropped
    // only if that place counts as home.
    if (is_in_home_range(ch))
        ch->away_from_home = false;
}

void regeneration_update()
{
    CHAR_DATA* cursor;
    IteratorGuard<CHAR_DATA> guard(character_iterators, cursor, char_list);
    while (cursor) {
        CHAR_DATA* ch = cursor;
        cursor = ch->next;
        if (!ch->valid)
            continue;
        if (ch->position > POS_INCAP) {
            // rest_at_home() clears fought_recently itself, so a mobile is restored once after a
            // fight and not again in each later call.
            if (ch->fought_recently && !ch->fought_within(REST_AFTER_SECONDS))
                rest_at_home(ch);
            const int gain = hit_gain(ch, REGENERATION_PULSES);
            // A curse blocks healing but lets a negative gain through. Mana and movement stand
            // inside the same block, so a cursed character with nothing to lose regains neither of
            // them.
            if (!(affected(ch, AFF_CURSE) && gain >= 0)) {
                ch->hit += gain;
                if (trust_level(ch) >= LEVEL_IMMORTAL) {
                    ch->hit = std::max(ch->hit, 1);
                } else if (ch->hit <= 0) {
                    // The position is worked out again from the new hit points before the death
                    // test, since having 0 or fewer does not by itself mean dead.
                    refresh_position(ch);
                    if (ch->position == POS_DEAD) {
                        raw_kill(ch, ch, nullptr);
                        // The character must not be touched after raw_kill(), not even by the
                        // limits at the bottom of the loop.
                        continue;
                    }
                }
                ch->mana += mana_gain(ch, REGENERATION_PULSES);
                ch->move += move_gain(ch, REGENERATION_PULSES);
            }
        }
        // These limits stand outside the position and curse tests, so points above the maximum are
        // also cut for those who gain nothing.
        ch->hit = std::min(ch->hit, ch->max_hit);
        ch->mana = std::min(ch->mana, ch->max_mana);
        ch->move = std::min(ch->move, ch->max_move);
    }
}

// ---------------------------------------------------------------------------
// Object decay

namespace {

bool inside_persistent_container(const OBJ_DATA* obj)
{
    // The search begins with the object's holder, so a persistent container lying free does not
    // count as inside itself and still reaches its own update.
    for (const OBJ_DATA* outer = obj->in_obj; outer; outer = outer->in_obj)
        if (is_persistent_container(outer))
            return true;
    return false;
}

// Objects of players who are away or still logging in keep their time.
bool carrier_keeps_time(CHAR_DATA* carrier)
{
    if (!carrier->valid || !carrier->in_room)
        return true;
    return carrier->is_pc() && (!carrier->desc || carrier->desc->nanny);
}

const char* decay_message(OBJ_DATA* obj)
{
    switch (obj->item_type) {
    case ITEM_POTION:
        return "$o1 испаря$fется|ется|ется|ются|.";
    case ITEM_CONTAINER:
        if (!(obj->wear_flags & ITEM_WEAR_FLOAT))
            return "$o1 рассыпа$fется|ется|ется|ются| в порошок.";
        if (obj->contains)
            return "$o1 мерца$fет|ет|ет|ют| и исчеза$fет|ет|ет|ют|, содержимое с грохотом валится на пол.";
        return "$o1 мерца$fет|ет|ет|ют| и исчеза$fет|ет|ет|ют|.";
    case ITEM_FOOD:
        return "$o1 разлага$fется|ется|ется|ются|.";
    case ITEM_CORPSE_NPC:
    case ITEM_CORPSE_PC:
        return "$o1 обраща$fется|ется|ется|ются| в прах.";
    case ITEM_FOUNTAIN:
        return "$o1 иссяка$fет|ет|ет|ют|.";
    case ITEM_PORTAL:
        return "$o1 исчеза$fет|ет|ет|ют|.";
    default:
        return "$o1 рассыпа$fется|ется|ется|ются| в пыль.";
    }
}

// The free container (a fixed one, not to be taken) keeps its gifts' ends
// quiet.
bool silent_in_pit(OBJ_DATA* obj)
{
    // Only the direct holder is looked at; an object inside a bag inside the free container is
    // announced as usual.
    OBJ_DATA* pit = obj->in_obj;
    return pit && pit->prototype && pit->prototype->vnum == OBJ_VNUM_FREE_CONTAINER && !(pit->wear_flags & ITEM_TAKE);
}

void announce_decay(OBJ_DATA* obj, CHAR_DATA* carrier, const char* message)
{
    if (carrier) {
        if (is_shopkeeper(carrier)) {
            // A shopkeeper gets a fifth of the cost in silver in place of a message: an object of
            // cost 500 leaves 100.
            carrier->silver += obj->cost / 5;
            return;
        }
        if (obj->carried_by == carrier && obj->wear_loc == WEAR_FLOAT) {
            // A floating object is put into the room before the message and before its
            // destruction, so what it held spills from the room rather than from the carrier.
            obj->into_room(carrier->in_room);
            act(carrier, obj, nullptr, TO_ALL, POS_RESTING, "%s", message);
        } else {
            act(carrier, obj, nullptr, TO_CHAR, POS_RESTING, "%s", message);
        }
        return;
    }
    // Without a carrier the first person in the room serves as the actor that act() needs, and an
    // empty room gets no message.
    ROOM_INDEX_DATA* room = obj->outermost()->in_room;
    if (room && room->people && !silent_in_pit(obj))
        act(room->people, obj, nullptr, TO_ALL, POS_RESTING, "%s", message);
}

// One object of the walk: its timer runs, and at its end it goes.
void decay_step(OBJ_DATA* obj)
{
    core_info_set_obj(obj);
    CHAR_DATA* carrier = obj->top_carrier();
    if (carrier && carrier_keeps_time(carrier))
        return;
    if (inside_persistent_container(obj))
        return;
    // An object that is neither carried nor lying in a room, however deeply it is nested, does not
    // age.
    if (!carrier && !obj->outermost()->in_room)
        return;
    if (obj->in_room && is_persistent_container(obj))
        update_container(obj);

    obj->vars.PurgeExpired();
    if (obj->events && obj->events->has_tick)
        obj->events->RunObj("TICK", obj);
    // The TICK script may have destroyed the object, and everything below reads its fields.
    if (!obj->valid)
        return;

    // A negative condition skips the timer altogether, so such an object goes on to its end even
    // without a timer or with the inventory flag.
    if (obj->condition >= 0) {
        // A timer of 0 or less means that the object does not age. One set to 3 becomes 2 and 1 in
        // two calls and ends in the third.
        if (obj->timer <= 0 || (obj->extra_flags & ITEM_INVENTORY))
            return;
        if (--obj->timer > 0)
            return;
    }
    // A nonzero answer from the TIMER script keeps the object. Its timer now stands at 0, so
    // unless it is set again or the condition is negative, later calls let the object be.
    if (obj->events && obj->events->RunObj("TIMER", obj))
        return;
    if (!obj->valid)
        return;

    // The carrier is asked for again because the scripts above may have moved the object since the
    // first look.
    announce_decay(obj, obj->top_carrier(), decay_message(obj));

    if (!obj->contains) {
        destroy_object(obj);
    } else if (obj->item_type == ITEM_CORPSE_NPC && obj->in_room && !is_dungeon_copy(obj->in_room->area)) {
        // The update's own scope takes the corpse's leftovers and, having no
        // place to put them, destroys them at its end.
        obj->detach_from_room();
        destroy_obj_keep_contents(obj);
    } else {
        // This scope ends with the block, so the contents are settled while the place of this
        // object still matters, not at the end of the whole update.
        SpillGuard spill;
        destroy_obj_keep_contents(obj);
    }
}

} // namespace

// Ages every valid object once. The spill scope is declared before the list guard and is therefore
// destroyed after it, so leftovers are dealt with when the walk is already over.
void ObjUpdate()
{
    core_info("ObjUpdate", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    {
        SpillGuard spill;
        OBJ_DATA* cursor;
        IteratorGuard<OBJ_DATA> guard(object_iterators, cursor, object_list);
        while (cursor) {
            OBJ_DATA* obj = cursor;
            cursor = obj->next;
            if (obj->valid)
                decay_step(obj);
        }
    }
    clear_core_info(false);
}
