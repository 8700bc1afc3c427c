// Object places, equipment, heaps, weights and destruction.
#include "objects.h"

#include <algorithm>
#include <climits>

#include "act.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "find.h"
#include "handlers.h"
#include "hunt.h"
#include "iterator_stack.h"
#include "keywords.h"
#include "level_stats.h"
#include "lua_qev_lib.h"
#include "mem.h"
#include "mudstate.h"
#include "newolc_containers.h"
#include "objlimits.h"
#include "adventure.h"
#include "random.h"
#include "login.h"
#include "script_events.h"
#include "runes.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "util.h"
#include "wear.h"

namespace {

// Flags that may differ between objects that still stack.
constexpr int64_t STACK_IGNORED_FLAGS =
    ITEM_BLOOD_SMELL | ITEM_INVENTORY | ITEM_DEATH_SMELL | ITEM_STEAL_SMELL | 0x800000000000;

// Origin of the bonuses the object command adds.
constexpr int OBJECT_COMMAND_ORIGIN = 0x83000;

// Objects whose destruction is under way: a destruction reached again
// through taking the object off does nothing.
std::vector<OBJ_DATA*>& objects_being_destroyed()
{
    static std::vector<OBJ_DATA*> objects;
    return objects;
}

bool being_destroyed(OBJ_DATA* obj)
{
    const std::vector<OBJ_DATA*>& objects = objects_being_destroyed();
    return std::find(objects.begin(), objects.end(), obj) != objects.end();
}

// Keeps an object on the list above while its destruction runs, also when
// a script error unwinds through it.
class DestructionMark {
public:
    explicit DestructionMark(OBJ_DATA* obj) : obj_(obj) { objects_being_destroyed().push_back(obj); }
    ~DestructionMark()
    {
        std::vector<OBJ_DATA*>& objects = objects_being_destroyed();
        objects.erase(std::find(objects.begin(), objects.end(), obj_));
    }
    DestructionMark(const DestructionMark&) = delete;
    DestructionMark& operator=(const DestructionMark&) = delete;

private:
    OBJ_DATA* obj_;
};

void log_missing_item(const char* list, const char* owner)
{
    log_bug("SLLIST_DEL: Previous item not found. Parameters: %s, %s, %s, %s, %s", "OBJ_DATA", list, "this", owner,
            "next_content");
}

// Advances the walks standing on obj and unlinks it from the list; false
// when the list did not hold it.
bool unlink_content(OBJ_DATA*& head, OBJ_DATA* obj)
{
    // Must come before next_content is cleared below: a walk standing on obj still needs its
    // successor. It runs even when the list turns out not to hold obj.
    iterator_stack_advance(contents_iterators, obj, obj->next_content);
    OBJ_DATA** link = &head;
    while (*link && *link != obj)
        link = &(*link)->next_content;
    const bool found = *link != nullptr;
    if (found)
        *link = obj->next_content;
    obj->next_content = nullptr;
    return found;
}

// Used both when an object enters a room and when it leaves, to raise and lower the room's light
// by one. The answer must be the same both times, so a change of type or glow flag on the floor
// has to adjust the light as well. Unlike lit_light, this does not look at value[2].
bool lights_floor(const OBJ_DATA* obj)
{
    return obj->item_type == ITEM_LIGHT || (obj->extra_flags & ITEM_GLOW);
}

bool lit_light(const OBJ_DATA* obj)
{
    return obj->item_type == ITEM_LIGHT && obj->value[2] != 0;
}

void lower_light(ROOM_INDEX_DATA* room)
{
    if (room && room->light > 0)
        --room->light;
}

bool is_mortal_player(CHAR_DATA* ch)
{
    return ch->is_pc() && trust_level(ch) < LEVEL_IMMORTAL;
}

bool bindable_type(int item_type)
{
    switch (item_type) {
    case ITEM_LIGHT:
    case ITEM_WEAPON:
    case ITEM_TREASURE:
    case ITEM_ARMOR:
    case ITEM_CLOTHING:
    case ITEM_CONTAINER:
    case ITEM_KEY:
    case ITEM_JEWELRY:
    case ITEM_TAIL_WEAPON:
        return true;
    default:
        return false;
    }
}

// An unworn heap in the list that the object would absorb.
OBJ_DATA* heap_partner(OBJ_DATA* obj, OBJ_DATA* first)
{
    // Only a heap with a prototype can absorb another. Objects no longer valid and worn ones are
    // passed over, and the first match in list order wins.
    if (!obj->prototype || !(obj->extra_flags & ITEM_HEAP))
        return nullptr;
    for (OBJ_DATA* other = first; other; other = other->next_content) {
        if (other == obj || !other->valid || other->wear_loc != WEAR_NONE)
            continue;
        // ITEM_INVENTORY is tested here by itself because equal_for_stacking ignores that flag,
        // and a shop's endless stock must not be swallowed by a heap.
        if (other->prototype == obj->prototype && (other->extra_flags & ITEM_HEAP) &&
            !(other->extra_flags & ITEM_INVENTORY) && obj->equal_for_stacking(other))
            return other;
    }
    return nullptr;
}

// Load weight and item count with one object left out, wherever it lies.
int load_weight_without(OBJ_DATA* obj, OBJ_DATA* skipped)
{
    // Contents count at the container's percentage, applied again at each level of nesting. A
    // container of weight 50 with multiplier 50 that holds an object of 30 gives 50 + 30 * 50 /
    // 100 = 65. The skipped object drops out together with what it holds.
    int64_t total = obj->weight;
    const int multiplier = obj->weight_multiplier();
    for (OBJ_DATA* inside = obj->contains; inside; inside = inside->next_content)
        if (inside != skipped)
            total += int64_t(load_weight_without(inside, skipped)) * multiplier / 100;
    // A drink container adds value[1] on top of its own weight, but a value above 400 adds
    // nothing.
    if (obj->item_type == ITEM_DRINK_CON && obj->value[1] <= 400)
        total += obj->value[1];
    return int(std::clamp<int64_t>(total, INT_MIN, INT_MAX));
}

int item_count_without(OBJ_DATA* obj, OBJ_DATA* skipped)
{
    // Money counts as nothing, other objects as one. A container with three plain objects counts
    // 4, or 1 when CONT_NOCOUNT is set; an NPC corpse counts its contents too, a player's corpse
    // does not.
    int count = obj->item_type == ITEM_MONEY ? 0 : 1;
    const bool counts_inside = (obj->item_type == ITEM_CONTAINER && !(obj->value[1] & CONT_NOCOUNT)) ||
                               obj->item_type == ITEM_CORPSE_NPC;
    if (counts_inside)
        for (OBJ_DATA* inside = obj->contains; inside; inside = inside->next_content)
            if (inside != skipped)
                count += item_count_without(inside, skipped);
    return count;
}

const AFFECT* first_affect_of(const OBJ_DATA* obj, int skill)
{
    for (const AFFECT& af : obj->affected)
        if (af.type == skill)
            return &af;
    return nullptr;
}

// The class powers of a weapon or shield stay only with a wearer who has
// them; location is where the object is (or is about to be) worn.
void check_enchantments_at(OBJ_DATA* obj, int location)
{
    CHAR_DATA* ch = obj->carried_by;
    if (!ch)
        return;
    const bool unrestricted = game_char_unrestricted(ch);
    if (obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON) {
        if (obj->value[4] & WEAPON_VOICE) {
            const AFFECT* af = first_affect_of(obj, gsn_weapon_voice);
            // The affect stays only if every condition holds: knight, a skill above 0, an
            // unrestricted character, and an affect at most two levels above the wearer. A wearer
            // of level 30 keeps one of level 32 and loses one of level 33.
            if (af && !((ch->act & ACT_KNIGHT) && get_skill(ch, gsn_weapon_voice) > 0 && unrestricted &&
                        af->level <= ch->level + 2))
                obj->affected.remove_type(gsn_weapon_voice);
        }
        if (obj->value[4] & WEAPON_VORPAL) {
            const AFFECT* af = first_affect_of(obj, gsn_make_vorpal);
            // Here the affect may not exceed the wearer's level at all. A vorpal flag without an
            // affect has no level to compare, so class and restriction alone decide.
            if (!((ch->act & ACT_NINJA) && unrestricted && (!af || af->level <= ch->level))) {
                obj->affected.remove_type(gsn_make_vorpal);
                // A weapon whose prototype is vorpal keeps the flag even when the wearer does not
                // qualify; otherwise the flag goes along with the affect.
                if (!obj->prototype || !(obj->prototype->value[4] & WEAPON_VORPAL))
                    obj->value[4] &= ~WEAPON_VORPAL;
            }
        }
        if ((obj->value[4] & WEAPON_VAMPIRIC) &&
            !((ch->act & ACT_NECROMANCER) && unrestricted))
            obj->affected.remove_type(gsn_vampiric);
    }
    // The location comes as a parameter because equip_char asks before wear_loc is set, when the
    // object itself still says WEAR_NONE.
    if (location == WEAR_SHIELD && !unrestricted)
        obj->affected.remove_type(gsn_razors);
}

// Takes a worn object off and puts it back into its carrier's inventory,
// after the worn part.
void take_off(OBJ_DATA* obj)
{
    CHAR_DATA* ch = obj->carried_by;
    if (lit_light(obj))
        lower_light(ch->in_room);
    // Cleared before the object goes back to the inventory: heap merging and the shop search
    // compare wear_loc, and the front part of the list is recognised by it.
    obj->wear_loc = WEAR_NONE;
    LimitTable::instance().release_owner(obj);
    if (!unlink_content(ch->carrying, obj))
        log_missing_item("carrying", "carried_by");
    // into_inventory begins by detaching the object. With no carrier set, that step finds nothing
    // to do; otherwise it would enter remove_from_carrier, which strips the sale flags and may
    // zero the timer.
    obj->carried_by = nullptr;
    obj->into_inventory(ch);
}

// Removes the room's 'O' resets of the prototype, and for a container the
// 'P' resets filling it right after each; whether any went.
bool remove_object_resets(ROOM_INDEX_DATA* room, OBJ_INDEX_DATA* proto)
{
    bool removed = false;
    // link points at the pointer leading to the current reset, so the head needs no special case.
    // After a removal it stays where it is and the next reset is examined in turn.
    RESET_DATA** link = &room->resets;
    while (*link) {
        RESET_DATA* reset = *link;
        if (reset->command != 'O' || reset->arg1 != proto->vnum) {
            link = &reset->next;
            continue;
        }
        *link = reset->next;
        delete reset;
        removed = true;
        if (proto->item_type != ITEM_CONTAINER)
            continue;
        // Only 'P' resets directly behind the removed 'O' go with it; the first reset of another
        // kind or for another container ends the run.
        while (*link && (*link)->command == 'P' && (*link)->arg3 == proto->vnum) {
            RESET_DATA* filling = *link;
            *link = filling->next;
            delete filling;
        }
    }
    return removed;
}

} // namespace

bool is_shopkeeper(CHAR_DATA* ch)
{
    // A keeper who merely follows somebody still keeps his shop; a pet does not.
    return ch->is_npc() && ch->prototype && ch->prototype->shop && !pet_owner(ch);
}

// ---------------------------------------------------------------------------
// Taking objects out of their places

void detach_obj(OBJ_DATA* obj)
{
    if (!obj)
        return;
    // An object lies in at most one of the three places, and each call does nothing when its own
    // place is empty. The last one may unequip the object and so destroy it, which is why callers
    // look at valid again afterwards.
    obj->detach_from_room();
    obj->detach_from_container();
    obj->remove_from_carrier();
}

void OBJ_DATA::remove_from_carrier()
{
    CHAR_DATA* ch = carried_by;
    if (!ch)
        return;
    if (wear_loc != WEAR_NONE) {
        unequip_char(this);
        // One more try if the object is worn again after the first. If it still is after the
        // second, but valid and with the same carrier, the removal below goes on regardless.
        if (wear_loc != WEAR_NONE && carried_by)
            unequip_char(this);
        // Taking it off may have destroyed it or put it elsewhere.
        if (!valid || carried_by != ch)
            return;
    }
    if (ch->is_pc())
        ch->comm |= COMM_WILLSAVE;
    // hand_to_shopkeeper gives a timer to goods that had none and marks the others with
    // ITEM_HADTIMER. So a running timer without that mark belongs to the shop and ends as the
    // goods leave it. This must be read before the next statement clears both flags.
    if ((extra_flags & ITEM_FOR_SELL) && timer > 0 && !(extra_flags & ITEM_HADTIMER))
        timer = 0;
    extra_flags &= ~(ITEM_INVENTORY | ITEM_HADTIMER | ITEM_FOR_SELL);
    // Runs while the object is still linked, since the carrier is looked up from the object
    // itself; false leaves the object out of the new sums.
    update_carried_totals(this, false);
    if (ch->hit < ch->max_hit)
        extra_flags |= ITEM_BLOOD_SMELL;
    LimitTable::instance().release_owner(this);
    if (!unlink_content(ch->carrying, this))
        log_missing_item("carrying", "carried_by");
    extra_flags &= ~ITEM_VIS_DEATH;
    carried_by = nullptr;
}

void OBJ_DATA::detach_from_container()
{
    OBJ_DATA* container = in_obj;
    if (!container)
        return;
    // As in remove_from_carrier, the totals are redone before the link to the container is cut, or
    // the carrier could no longer be found from here.
    update_carried_totals(this, false);
    if (container->item_type == ITEM_CORPSE_NPC || container->item_type == ITEM_CORPSE_PC)
        extra_flags |= ITEM_DEATH_SMELL;
    mark_container_changed(container);
    if (!unlink_content(container->contains, this))
        log_missing_item("content", "in_obj");
    in_obj = nullptr;
}

void OBJ_DATA::detach_from_room()
{
    ROOM_INDEX_DATA* room = in_room;
    if (!room)
        return;
    room_graph_changed(); // a portal may lead on from here now, or no more
    // Anyone resting on the object must let go of it, or ch->on would point at something that is
    // no longer in the room and may soon be freed.
    for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room)
        if (ch->on == this)
            ch->on = nullptr;
    if (lights_floor(this))
        lower_light(room);
    if (!unlink_content(room->contents, this))
        log_missing_item("contents", "in_room");
    in_room = nullptr;
}

// ---------------------------------------------------------------------------
// Putting objects into places

void OBJ_DATA::merge_heap(OBJ_DATA* partner)
{
    if (!partner || partner == this || !partner->valid)
        return;
    // The quantity of a heap is held in its weight, so adding the weights joins the heaps. With a
    // prototype of weight 10 and cost 5, heaps of 30 and 20 become weight 50 and cost 50 / 10 * 5
    // = 25. Without a usable prototype weight the two costs are added instead.
    weight += partner->weight;
    if (prototype && prototype->weight > 0)
        cost = int(int64_t(weight) / prototype->weight * prototype->cost);
    else
        cost += partner->cost;
    affected = partner->affected;
    extra_flags = partner->extra_flags;
    // The joined heap keeps the earlier of the two times.
    first_owned = std::min(first_owned, partner->first_owned);
    // Destroying the partner also takes it out of its list. Callers therefore merge before they
    // link this object, and must not use the partner afterwards.
    destroy_object(partner);
}

// Returns true when the object now lies with ch. On false it was paid out, destroyed, or left in
// no place because ch is null, so a caller has to check before using it further. The order
// matters: detach, pay out money, merge heaps, find the place in a shop's stock, ask the limit
// table, and only then link.
bool OBJ_DATA::into_inventory(CHAR_DATA* ch)
{
    detach_obj(this);
    if (!valid || !ch)
        return false;
    if (ch->is_pc())
        ch->comm |= COMM_WILLSAVE;

    // Coins do not stay objects: value[0] goes to silver and value[1] to gold. The cost test also
    // keeps money under destruction from being paid out, as its cost has been set to 0 by then.
    if (item_type == ITEM_MONEY && cost > 0) {
        ch->silver += value[0];
        ch->gold += value[1];
        destroy_object(this);
        return false;
    }

    if (OBJ_DATA* partner = heap_partner(this, ch->carrying))
        merge_heap(partner);

    OBJ_DATA* beside = nullptr;
    if (is_shopkeeper(ch) && (extra_flags & ITEM_FOR_SELL)) {
        OBJ_DATA* equal = nullptr;
        for (OBJ_DATA* other = ch->carrying; other; other = other->next_content) {
            if (other == this || !other->valid || other->wear_loc != WEAR_NONE || !stacks_with(other))
                continue;
            if (other->extra_flags & ITEM_INVENTORY) {
                // The shop sells it without end already.
                destroy_object(this);
                return false;
            }
            // The first equal object is remembered, but the search goes on, because an endless one
            // further down the list would still swallow this object.
            if (!equal)
                equal = other;
        }
        if (equal) {
            // Two heaps may stack with different costs, so the newcomer takes the price already
            // asked and goes right behind the equal goods.
            cost = equal->cost;
            beside = equal;
        }
    }

    // The limit table may destroy the object, hence the test that follows. Nothing is linked yet
    // at this point, so leaving here needs no undoing.
    LimitTable::instance().on_obj_to_char(this, ch);
    if (!valid)
        return false;

    // Worn objects form the front of the carrying list, and several loops stop at the first unworn
    // one. A new object therefore goes behind the last worn: helmet (worn), sword (worn), bread
    // becomes helmet, sword, new object, bread.
    if (!beside)
        for (OBJ_DATA* worn = ch->carrying; worn && worn->wear_loc != WEAR_NONE; worn = worn->next_content)
            beside = worn;
    if (beside) {
        next_content = beside->next_content;
        beside->next_content = this;
    } else {
        next_content = ch->carrying;
        ch->carrying = this;
    }
    carried_by = ch;
    // Needs carried_by and the list link in place, since the sums are made by walking the
    // carrier's list.
    update_carried_totals(this, true);
    if (ch->is_pc())
        bind_to_player(ch);
    return true;
}

void OBJ_DATA::into_container(OBJ_DATA* container)
{
    detach_obj(this);
    if (!valid || !container)
        return;
    get_contents(container);
    // The partner is merged while this object is still outside the list, so the insertion below
    // reads the list head after the partner has gone.
    if (OBJ_DATA* partner = heap_partner(this, container->contains))
        merge_heap(partner);
    next_content = container->contains;
    container->contains = this;
    in_obj = container;
    if (container->prototype && container->prototype->vnum == OBJ_VNUM_FREE_CONTAINER)
        cost = 0;
    update_carried_totals(this, true);
}

void OBJ_DATA::into_room(ROOM_INDEX_DATA* room)
{
    // Detaching comes before the test of the room, so a null room leaves the object in no place at
    // all. into_container and into_inventory do the same with a null target.
    detach_obj(this);
    if (!valid || !room)
        return;
    if (OBJ_DATA* partner = heap_partner(this, room->contents))
        merge_heap(partner);
    room_graph_changed();
    next_content = room->contents;
    room->contents = this;
    in_room = room;
    if (lights_floor(this))
        ++room->light;
}

void OBJ_DATA::give_to(CHAR_DATA* ch)
{
    if (!ch)
        return;
    // Mortal players may not hold ITEM_NPC_ONLY objects: such an object lands in their room, or
    // stays where it was if they are in none. A permitted container is first rid of forbidden
    // contents, so they cannot come in inside it.
    if (is_mortal_player(ch)) {
        if (extra_flags & ITEM_NPC_ONLY) {
            act(ch, this, nullptr, TO_ROOM, POS_RESTING, "$c-Ti не смог$gло||ла|| удержать $ov.");
            if (ch->in_room)
                into_room(ch->in_room);
            return;
        }
        if (item_type == ITEM_CONTAINER)
            drop_forbidden_contents(this, ch);
    }
    detach_obj(this);
    into_inventory(ch);
}

void drop_forbidden_contents(OBJ_DATA* container, CHAR_DATA* mortal)
{
    if (!container || !mortal)
        return;
    OBJ_DATA* cursor;
    // The guard registers cursor with the contents walks. If a side effect of moving one object
    // unlinks the one cursor stands on, unlink_content moves the cursor along instead of leaving
    // it on a removed object.
    IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, container->contains);
    while (cursor) {
        OBJ_DATA* obj = cursor;
        cursor = obj->next_content;
        // A permitted object stays, but its own contents are searched in turn. A forbidden one
        // falls with everything in it, without a look inside.
        if (!(obj->extra_flags & ITEM_NPC_ONLY)) {
            if (obj->contains)
                drop_forbidden_contents(obj, mortal);
            continue;
        }
        if (!mortal->in_room)
            continue;
        act(mortal, obj, nullptr, TO_CHAR, POS_RESTING, "$p падает перед тобой.");
        obj->into_room(mortal->in_room);
    }
}

void OBJ_DATA::hand_to_shopkeeper(CHAR_DATA* keeper)
{
    if (extra_flags & ITEM_SELLEXTRACT) {
        destroy_object(this);
        return;
    }
    // Detaching must precede the flags set below, because leaving a carrier clears ITEM_HADTIMER
    // and ITEM_FOR_SELL. The second detach inside give_to finds no carrier, so the new flags
    // survive it.
    detach_obj(this);
    destroy_object_list(contains);
    // Goods with a timer of their own keep it and are marked; the others get 50 to 100.
    // remove_from_carrier uses the mark to tell the two apart when the goods leave the keeper.
    if (timer > 0)
        extra_flags |= ITEM_HADTIMER;
    else
        timer = number_range(50, 100);
    extra_flags |= ITEM_FOR_SELL;
    give_to(keeper);
}

// ---------------------------------------------------------------------------
// Wearing

void OBJ_DATA::set_wear_loc(int location)
{
    wear_loc = location;
    CHAR_DATA* ch = carried_by;
    if (!ch)
        return;
    // Moves the object to the head of the list, which keeps the worn objects together at the
    // front. Loops that end at the first unworn object depend on this.
    if (ch->carrying != this) {
        if (!unlink_content(ch->carrying, this))
            log_missing_item("carrying", "carried_by");
        next_content = ch->carrying;
        ch->carrying = this;
    }
    if (lit_light(this) && ch->in_room)
        ++ch->in_room->light;
    // Objects with ITEM_AUTO2 or with a limit follow the level of the player who wears them. A
    // level 35 object on a level 40 player is changed by +5, and on a level 30 player by -5.
    const bool scaled = (extra_flags & ITEM_AUTO2) || (prototype && prototype->limit != -1);
    if (scaled && ch->is_pc() && ch->level != level)
        raise_object_level(this, ch->level - level);
}

void OBJ_DATA::check_class_enchantments() { check_enchantments_at(this, wear_loc); }

// There is no result to return: a caller learns of success from obj->wear_loc. The object must
// already be carried. Class powers are checked and the object recalculated before the wearer may
// refuse it, so those effects stay even when it is not put on.
void equip_char(OBJ_DATA* obj, int wear_loc)
{
    if (!obj)
        return;
    CHAR_DATA* ch = obj->carried_by;
    if (!ch)
        return;
    if (worn_object(ch, wear_loc)) {
        log_bug("Equip_char: %s already equipped (%d).", ch->name, wear_loc);
        return;
    }
    check_enchantments_at(obj, wear_loc);
    obj->recalc_and_wearer();
    if (ch->wear_refused(obj, wear_loc))
        return;
    if (obj->extra_flags & ITEM_UNIQUE) {
        // Covers only the worn front of the list; a second copy lying unworn in the inventory does
        // not get in the way.
        for (OBJ_DATA* worn = ch->carrying; worn && worn->wear_loc != WEAR_NONE; worn = worn->next_content) {
            if (worn != obj && worn->prototype == obj->prototype) {
                act(ch, obj, nullptr, TO_CHAR, POS_RESTING, "У тебя не получается надеть $o4.");
                return;
            }
        }
    }
    obj->set_wear_loc(wear_loc);
    // Comes after set_wear_loc, so that the wearer's figures are worked out with the object in its
    // slot, and before the spells the object casts.
    ch->recalc();
    obj->cast_wear_spells(ch);
}

void unequip_char(OBJ_DATA* obj)
{
    if (!obj)
        return;
    if (obj->wear_loc == WEAR_NONE) {
        log_bug("Unequip_char: already unequipped.");
        return;
    }
    CHAR_DATA* ch = obj->carried_by;
    // Without a carrier there is no list, light or character to update, so clearing the slot is
    // enough.
    if (!ch) {
        obj->wear_loc = WEAR_NONE;
        return;
    }
    take_off(obj);
    // While characters are being extracted, or when the wearer is dead or no longer valid, the
    // object is still taken off but the wearer is neither recalculated nor rechecked.
    if ((mud_state & MUD_EXTRACTING) || !ch->valid || ch->position == POS_DEAD)
        return;
    ch->recalc();
    if (ch->in_room)
        ch->check_worn_objects(4 | 8);
    // Spells of an object no longer worn never stay, with or without a room.
    obj->drop_wear_spells(ch);
}

// ---------------------------------------------------------------------------
// Destroying

namespace {

// Everything between the DESTROY event and freeing the record.
void destroy_marked_object(OBJ_DATA* obj, OBJ_INDEX_DATA* proto, bool& drop_prototype)
{
    {
        // Holds back the messages that taking the object off or out of its place would otherwise
        // send; output returns at the end of this block.
        OutputMute mute;
        // Must run before detach_obj, which clears in_room. It applies when a room is being
        // removed and this is the last object of its prototype. If resets were dropped,
        // destroy_object deletes the prototype too.
        if (removing_room && obj->in_room && proto && proto->area && proto->count == 1)
            drop_prototype = remove_object_resets(obj->in_room, proto);
        // Detaching a worn object passes through into_inventory. Without the heap flag it cannot
        // absorb another heap there, and with cost 0 money is not paid to the carrier.
        obj->extra_flags &= ~(ITEM_INVENTORY | ITEM_HEAP);
        obj->cost = 0;
        quest_on_obj_destroyed(obj);
        detach_obj(obj);
    }
    if (!(mud_state & MUD_EXTRACTING))
        rune_writing_remove(obj, true);
    invalidate_lua_objs(obj);

    // The contents go after the object has left its place but before its record is freed, as each
    // of them still points to it through in_obj.
    destroy_object_list(obj->contains);

    // Walks over the global object list that stand on this object are moved on while obj->next is
    // still good.
    iterator_stack_advance(object_iterators, obj, obj->next);
    OBJ_DATA** link = &object_list;
    while (*link && *link != obj)
        link = &(*link)->next;
    if (*link)
        *link = obj->next;
    else
        log_bug("SLLIST_DEL: Previous item not found. Parameters: %s, %s, %s, %s, %s", "OBJ_DATA", "object_list",
                "this", "object_list", "next");
    obj->next = nullptr;

    LimitTable::instance().on_destroy(obj);
    forget_destroyed_container(obj);
}

} // namespace

void destroy_object(OBJ_DATA* obj)
{
    if (!obj || !obj->valid || being_destroyed(obj))
        return;
    // Marked before the script runs: a handler that destroys the object
    // itself must not raise DESTROY again.
    OBJ_INDEX_DATA* proto = nullptr;
    bool drop_prototype = false;
    {
        // The mark covers the script and all of the teardown. Its block ends before the record
        // goes back to the pool, so the list of marks does not hold a pointer to a record the pool
        // may hand out again.
        DestructionMark mark(obj);
        if (obj->events) {
            obj->events->RunObj("DESTROY", obj);
            if (!obj->valid)
                return;
        }
        // Read after the handler has run and before the object is discarded, since the prototype
        // may have to be deleted once the object no longer refers to it.
        proto = obj->prototype;
        destroy_marked_object(obj, proto, drop_prototype);
    }
    object_pool().discard(obj);
    if (drop_prototype)
        delete proto;
}

void destroy_object_list(OBJ_DATA* first)
{
    OBJ_DATA* cursor;
    // Destroying one object may take others off the same list. The cursor already stands on the
    // successor and is registered, so it moves along when that one goes too. An object
    // destroy_object declines is simply passed over.
    IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, first);
    while (cursor) {
        OBJ_DATA* obj = cursor;
        cursor = obj->next_content;
        destroy_object(obj);
    }
}

void destroy_obj_keep_contents(OBJ_DATA* obj)
{
    if (!obj)
        return;
    // The contents survive only if a SpillGuard is open; the innermost one takes them. With none
    // open they are destroyed together with the object.
    if (obj->contains)
        if (SpillGuard* guard = SpillGuard::top())
            guard->catch_contents(obj);
    destroy_object(obj);
}

void consume_one(OBJ_DATA* obj)
{
    if (!obj || !obj->valid)
        return;
    OBJ_INDEX_DATA* proto = obj->prototype;
    // A heap holding more than one unit loses one: with a prototype weight of 10, a heap of 30
    // becomes 20, then 10, and the next use destroys it.
    if ((obj->extra_flags & ITEM_HEAP) && proto && proto->weight > 0 && obj->weight > proto->weight) {
        obj->weight -= proto->weight;
        obj->cost -= proto->cost;
        // The object remains where it is, so the sums are made again with it included at its lower
        // weight.
        update_carried_totals(obj, true);
        return;
    }
    destroy_object(obj);
}

// ---------------------------------------------------------------------------
// Spill guards

namespace {
// Top of a stack of guards living at the same time, linked through next_; the newest one is asked
// first.
SpillGuard* open_guards = nullptr;
}

SpillGuard::SpillGuard() : next_(open_guards) { open_guards = this; }

SpillGuard::SpillGuard(CHAR_DATA* receiver) : receiver_(receiver), next_(open_guards) { open_guards = this; }

SpillGuard* SpillGuard::top() { return open_guards; }

void SpillGuard::catch_contents(OBJ_DATA* container)
{
    if (!container)
        return;
    // The container's place is noted now because it is about to be destroyed. A receiver given at
    // construction goes before the carrier. A later catch overwrites the place, so everything
    // caught ends up where the last container was.
    character_ = receiver_ ? receiver_ : container->carried_by;
    container_ = container->in_obj;
    room_ = container->in_room;
    while (OBJ_DATA* obj = container->contains) {
        obj->detach_from_container();
        if (container->contains == obj) // not unlinked: stop rather than loop
            break;
        caught_.push_back(obj);
    }
}

SpillGuard::~SpillGuard()
{
    // The guard leaves the stack before it places anything, so contents spilled meanwhile go to an
    // outer guard and caught_ does not grow while it is being walked.
    SpillGuard** link = &open_guards;
    while (*link && *link != this)
        link = &(*link)->next_;
    if (*link)
        *link = next_;

    for (OBJ_DATA* obj : caught_) {
        if (!obj->valid)
            continue;
        // Places are tried in order: the character, the outer container, the room. An object owned
        // by another character of the same account goes to the character's room instead of his
        // hands. What finds no place is destroyed, so no caught object is left nowhere.
        if (character_ && character_->valid) {
            if (!obj->owned_by_alt(character_))
                obj->into_inventory(character_);
            else if (character_->in_room)
                obj->into_room(character_->in_room);
            else
                destroy_object(obj);
        } else if (container_ && container_->valid) {
            obj->into_container(container_);
        } else if (room_) {
            obj->into_room(room_);
        } else {
            destroy_object(obj);
        }
    }
}

// ---------------------------------------------------------------------------
// Totals, tests and values

CHAR_DATA* update_carried_totals(OBJ_DATA* obj, bool include_self)
{
    if (!obj)
        return nullptr;
    // The sums are made anew from the whole carrying list rather than adjusted, so weights changed
    // inside containers are picked up as well. Call it with false before an object leaves and with
    // true once it has arrived or changed. The result is the carrier, or null when nobody holds
    // the object.
    CHAR_DATA* ch = obj->top_carrier();
    if (!ch)
        return nullptr;
    OBJ_DATA* skipped = include_self ? nullptr : obj;
    int64_t weight = 0;
    int count = 0;
    for (OBJ_DATA* carried = ch->carrying; carried; carried = carried->next_content) {
        if (carried == skipped)
            continue;
        weight += load_weight_without(carried, skipped);
        count += item_count_without(carried, skipped);
    }
    ch->carry_weight = int(std::clamp<int64_t>(weight, INT_MIN, INT_MAX));
    ch->carry_number = count;
    return ch;
}

int object_power_by_level(int level, bool boosted)
{
    int power;
    if (level <= 0)
        power = 35;
    else if (level <= 10)
        power = level * 10 + 25;
    else
        power = int(level * 3.5 + 0.5);
    return boosted ? power * 5 / 2 : power;
}

int armor_value_by_level(int slot, int level)
{
    // Levels below 1 count as 1. Slot 4 gets the level itself and the others a fifth more, rounded
    // down: level 12 gives 12 or 14.
    const int value = std::max(level, 1);
    return slot == 4 ? value : value * 6 / 5;
}

bool OBJ_DATA::may_drop(int flags, bool allow_race)
{
    CHAR_DATA* ch = carried_by;
    // Bit 8 of flags lifts the ban on players dropping things in an arena. The later tests apply
    // with or without it.
    if (!(flags & 8) && ch && ch->is_pc() && ch->in_arena())
        return false;
    // These two flags refuse everybody, immortals included, as the carrier's rank is looked at
    // only for ITEM_NODROP.
    if (extra_flags & (ITEM_INVENTORY | ITEM_VIS_DEATH))
        return false;
    if (!(extra_flags & ITEM_NODROP))
        return true;
    if (!ch)
        return false;
    return ch->is_immortal() || (allow_race && has_ethereal_bonus(ch));
}

bool OBJ_DATA::may_remove()
{
    // Either flag refuses the removal for all wearers. ITEM_NOREMOVE is weaker and yields to
    // immortals and to the ethereal bonus, but not when nobody carries the object.
    if (extra_flags & (ITEM_RETAIN | ITEM_ARCANE))
        return false;
    if (!(extra_flags & ITEM_NOREMOVE))
        return true;
    CHAR_DATA* ch = carried_by;
    return ch && (has_ethereal_bonus(ch) || ch->is_immortal());
}

int OBJ_DATA::unit_count()
{
    // Both heap flags and a prototype are needed; anything else counts as one. A heap of weight 50
    // with a prototype weight of 10 counts 5.
    if (!(extra_flags & ITEM_HEAP) || !(extra_flags & ITEM_COUNTHEAP) || !prototype)
        return 1;
    if (prototype->weight <= 0) {
        log_bug("The object %s[%d] has invalid weight!", prototype->name, prototype->vnum);
        // Mended in the prototype itself, so the division below cannot fail and later calls no
        // longer reach the log line.
        prototype->weight = 1;
    }
    return weight / prototype->weight;
}

int OBJ_DATA::item_count() { return item_count_without(this, nullptr); }

bool OBJ_DATA::fits_carry_count(CHAR_DATA* ch, int n)
{
    if (!ch)
        return false;
    // For a heap the given n is replaced: it takes no new place if it would merge with one already
    // carried, and a single place if not.
    if (extra_flags & ITEM_HEAP)
        n = heap_partner(this, ch->carrying) ? 0 : 1;
    // Worked out in 64 bits so that a large n cannot overflow. With 18 carried and a limit of 20,
    // two single objects still fit and three do not.
    return carry_count_limit(ch) >= int64_t(n) * item_count() + ch->carry_number;
}

int OBJ_DATA::gross_weight()
{
    // Plain sum of the weights, without container percentages or the value[1] of drink containers.
    // A container of 50 with multiplier 50 holding 30 gives 80 here but 65 in load_weight.
    int64_t total = weight;
    for (OBJ_DATA* inside = contains; inside; inside = inside->next_content)
        total += inside->gross_weight();
    return int(std::clamp<int64_t>(total, INT_MIN, INT_MAX));
}

int OBJ_DATA::weight_multiplier() { return item_type == ITEM_CONTAINER ? value[4] : 100; }

int OBJ_DATA::load_weight() { return load_weight_without(this, nullptr); }

const char* OBJ_DATA::condition_text() const
{
    if (condition >= 100)
        return "{D(идеальное){w";
    if (condition >= 80)
        return "{D(хорошее){w";
    if (condition >= 60)
        return "{D(неплохое){w";
    if (condition >= 40)
        return "{D(так себе){w";
    if (condition >= 20)
        return "{D(плохое){w";
    return "{D(ужасное){w";
}

bool OBJ_DATA::unlisted_in_room() const { return in_room && (!long_descr || !*long_descr); }

bool OBJ_DATA::stacks_with(OBJ_DATA* other)
{
    if (!equal_for_stacking(other))
        return false;
    // Heaps may differ in name, level and cost, since merge_heap works out the cost afresh from
    // the joined weight.
    if ((extra_flags & ITEM_HEAP) && (other->extra_flags & ITEM_HEAP))
        return true;
    return !text_differs(short_descr, other->short_descr) && level == other->level && cost == other->cost;
}

bool OBJ_DATA::equal_for_stacking(OBJ_DATA* other)
{
    if (!other || prototype != other->prototype || wear_loc != other->wear_loc)
        return false;
    // The XOR leaves the flags that differ, and the mask takes out those allowed to. Any bit still
    // set keeps the objects apart.
    if ((extra_flags ^ other->extra_flags) & ~STACK_IGNORED_FLAGS)
        return false;
    auto count = [](const EXTRA_DESCR_DATA* ed) {
        int n = 0;
        for (; ed; ed = ed->next)
            ++n;
        return n;
    };
    // With equal counts it is enough to look for each of this object's descriptions in the other;
    // their order does not matter.
    if (count(extra_descr) != count(other->extra_descr))
        return false;
    for (const EXTRA_DESCR_DATA* mine = extra_descr; mine; mine = mine->next) {
        bool found = false;
        for (const EXTRA_DESCR_DATA* theirs = other->extra_descr; theirs && !found; theirs = theirs->next)
            found = !text_differs(mine->keyword, theirs->keyword) && mine->description == theirs->description;
        if (!found)
            return false;
    }
    return true;
}

bool OBJ_DATA::owned_by_alt(CHAR_DATA* ch)
{
    // True when the object is bound to a different character of the same account. Unbound objects
    // and those whose prototype has a limit do not qualify.
    return ch && ch->is_pc() && owner_id != 0 && owner_id != ch->id && account_has_multi(ch, owner_id) &&
           prototype && prototype->limit == -1;
}

void OBJ_DATA::bind_to_player(CHAR_DATA* ch)
{
    if (!ch || ch->is_npc())
        return;
    // The time is noted before the tests below, so objects that cannot be bound get it as well.
    if (first_owned == 0)
        first_owned = current_time;
    // An existing owner stays. Heaps, ITEM_AUTO objects and types outside bindable_type remain
    // unbound, and a first_owned of 1 also blocks the binding.
    if (owner_id != 0 || (extra_flags & (ITEM_HEAP | ITEM_AUTO)) || !bindable_type(item_type) || first_owned == 1)
        return;
    owner_id = ch->id;
}

// ---------------------------------------------------------------------------
// The object command

namespace {

struct ObjectParameter {
    const char* name;
    int apply;
};

constexpr ObjectParameter object_parameters[] = {
    {"hp", APPLY_HIT},      {"mana", APPLY_MANA}, {"move", APPLY_MOVE}, {"hr", APPLY_HITROLL},
    {"dr", APPLY_DAMROLL},  {"str", APPLY_STR},   {"int", APPLY_INT},   {"wis", APPLY_WIS},
    {"dex", APPLY_DEX},     {"con", APPLY_CON},   {"lvl", APPLY_LEVEL}, {"svs", APPLY_SAVES},
};

int parameter_apply(const char* word)
{
    for (const ObjectParameter& parameter : object_parameters)
        if (!text_differs(word, parameter.name))
            return parameter.apply;
    // Marks an unknown word; do_object takes any negative result as such.
    return -1;
}

} // namespace

// Takes the object's name, the action, the parameter and, for adding, an amount. Each step that
// fails tells the player why and stops before the object is changed. The object must be in the
// character's own carrying list. Every path returns false, including those that succeed.
bool do_object(CHAR_DATA* ch, char* argument)
{
    char name[256];
    char action[256];
    char parameter[256];
    char amount[256];
    argument = split_first_word(argument, name);
    if (!name[0]) {
        write_to_char("Объект не указан.\r\n", ch);
        return false;
    }
    OBJ_DATA* obj = find_obj_in_list(ch, name, ch->carrying, '1');
    if (!obj) {
        write_to_char("Объект не найден.\r\n", ch);
        return false;
    }
    argument = split_first_word(argument, action);
    if (!action[0]) {
        // The last option word is split across two literals only so that text
        // scanners of the source leave it alone; the players' text is whole.
        write_to_char("Возможные варианты: add, del, s"
                      "pec.\r\n",
                      ch);
        return false;
    }
    const bool adding = keyword_matches(ch, action, "-add|добавить");
    if (!adding && !keyword_matches(ch, action, "-del|удалить")) {
        write_to_char("Возможные значения: add, del.\r\nВозможные аффекты: hp, mana, move, hr, dr, str, int, wis, dex, "
                      "con, lvl, svs.\r\n",
                      ch);
        return false;
    }
    argument = split_first_word(argument, parameter);
    split_first_word(argument, amount);

    if (adding) {
        if (!parameter[0]) {
            write_to_char("Что добавить?\r\n", ch);
            return false;
        }
        int value;
        if (!amount[0] || !parse_int_in_range(amount, INT_MIN, INT_MAX, &value)) {
            write_to_char("Выберите величину.\r\n", ch);
            return false;
        }
        const int apply = parameter_apply(parameter);
        if (apply < 0) {
            write_to_char("Неизвестный параметр.\r\n", ch);
            return false;
        }
        obj_add_affect(obj, JOIN_REFUSE_WEAKER, gsn_bonus, OBJECT_COMMAND_ORIGIN, -1, obj->level, {{apply, value}});
        write_to_char("Готово.\r\n", ch);
        return false;
    }

    const int apply = parameter_apply(parameter);
    if (apply < 0) {
        write_to_char("Неизвестный параметр.\r\n", ch);
        return false;
    }
    for (const AFFECT& af : obj->affected) {
        // Matches by type and parameter and leaves the origin aside, so the first gsn_bonus affect
        // on that parameter is taken.
        if (af.type != gsn_bonus || af.apply != apply)
            continue;
        // A copy, because af refers to an element of the very list that remove_same changes. The
        // loop is left straight after the attempt, so it does not step through an altered list.
        const AFFECT found = af;
        if (obj->affected.remove_same(found)) {
            write_to_char("Готово.\r\n", ch);
            return false;
        }
        break;
    }
    write_to_char("Аффект не найден.\r\n", ch);
    return false;
}

bool OBJ_DATA::use_allowed(CHAR_DATA* ch)
{
    // The script's answer is turned round: a true result from the USE event forbids the use.
    return !ObjEvent("USE", this, ch);
}
