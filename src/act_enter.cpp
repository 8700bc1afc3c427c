/*
 * Moves characters through portal objects and draws the random rooms such journeys may end in. The
 * enter command finds a portal lying in the room and hands it to enter_portal, which tests the
 * traveller, settles the destination, tests that too and leaves the step itself to move_char.
 * Followers then come through by the same function, so a chain of followers is walked by
 * recursion. Scripts and traps on the way can kill the mover or destroy the portal, so both are
 * tested again after the calls that may do so. The portal's charge is spent after the followers
 * have passed.
 */
#include "act_enter.h"

#include "act.h"
#include "act_move.h"
#include "arguments.h"
#include "building.h"
#include "character.h"
#include "classes.h"
#include "comm.h"
#include "db.h"
#include "find.h"
#include "game.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "save.h"
#include "script_events.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"
#include "tracks.h"
#include "transport.h"
#include "visibility.h"

namespace {

constexpr int TRIES = 10;

// The low word is widened before the join and the high word before the shift; shifting a 32-bit
// value by 32 would be undefined.
uint64_t mask_of(uint32_t low, uint32_t high)
{
    return uint64_t(low) | (uint64_t(high) << 32);
}

int count_rooms(const AREA_DATA* area)
{
    int count = 0;
    for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area)
        ++count;
    return count;
}

// Two passes over the area list: the first counts the areas that qualify, the second counts a
// drawn number down to zero. Both must use the same condition. With three such areas and n = 2,
// the first leaves n at 1 and the second brings it to 0 and is returned. Null when none qualifies.
AREA_DATA* random_area(uint64_t excluded)
{
    int count = 0;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area->rooms && !(area->flags & excluded))
            ++count;
    if (!count)
        return nullptr;
    int n = number_range(1, count);
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area->rooms && !(area->flags & excluded) && --n == 0)
            return area;
    return nullptr;
}

// A vnum drawn over the area's range; a gap in the range takes a room of
// the list instead, so that sparse areas still give a room on every draw.
ROOM_INDEX_DATA* random_room_of(AREA_DATA* area)
{
    ROOM_INDEX_DATA* room = get_room_index(number_range(area->min_vnum, area->max_vnum));
    // A vnum within the range may still belong to a room of another area, which is refused here.
    if (room && room->area == area)
        return room;
    const int count = count_rooms(area);
    if (!count)
        return nullptr;
    // Zero steps give the head of the list and count - 1 steps the last room, so the walk cannot
    // run past the end.
    int n = number_range(0, count - 1);
    for (room = area->rooms; n > 0; --n)
        room = room->next_in_area;
    return room;
}

// A room listed for several classes is refused as soon as the character lacks one of them.
bool other_class_guild(CHAR_DATA* ch, const ROOM_INDEX_DATA* room)
{
    for (int c = 0; c < CLASS_COUNT; ++c)
        for (int vnum : class_table[c].guild_rooms)
            if (vnum == room->vnum && !has_class(ch, c))
                return true;
    return false;
}

bool is_guest(CHAR_DATA* ch)
{
    return ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_GUEST);
}

// A step from outside the mansion area into a room of it.
bool entering_mansions(const CHAR_DATA* ch, const ROOM_INDEX_DATA* room)
{
    return mansion_area && room->area == mansion_area && (!ch->in_room || ch->in_room->area != mansion_area);
}

// Mobiles leave before the master test, so that test concerns players who follow someone. Guests
// skip the home test, both as the traveller and as the master.
bool takes_room(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    if (!can_see_room(ch, room))
        return false;
    if (ch->is_npc() && (ch->act & ACT_AGGRESSIVE) && (room->room_flags & ROOM_LAW))
        return false;
    if (!is_guest(ch) && entering_mansions(ch, room) && !can_enter_home(ch, room))
        return false;
    if (ch->is_npc())
        return true;
    // A follower is not sent into a home its master could not follow it to.
    CHAR_DATA* master = ch->master;
    return !(master && !is_guest(master) && entering_mansions(ch, room) && !can_enter_home(master, room));
}

} // namespace

ROOM_INDEX_DATA* pick_random_room(CHAR_DATA* ch, AREA_DATA* area, uint32_t area_low, uint32_t area_high,
                                  uint32_t room_low, uint32_t room_high)
{
    const uint64_t excluded_rooms = mask_of(room_low, room_high);
    for (int i = 0; i < TRIES; ++i) {
        // The area is drawn once and kept, so later tries draw other rooms of the same area rather
        // than a new area.
        if (!area)
            area = random_area(mask_of(area_low, area_high));
        // No area has both rooms and clean flags; further tries could not change that, so the
        // fallback is used.
        if (!area)
            break;
        ROOM_INDEX_DATA* room = random_room_of(area);
        // A refused room uses up one of the tries; nothing is drawn in its place within the same
        // turn.
        if (!room || room_is_private(room) || (room->room_flags & excluded_rooms))
            continue;
        // Mobiles may land in guild rooms; players, and draws made for nobody, may not.
        if ((!ch || ch->is_pc()) && other_class_guild(ch, room))
            continue;
        if (!ch || takes_room(ch, room))
            return room;
    }
    // The fallback room is returned without passing the tests of the loop.
    return get_room_index(RANDOM_ROOM_FALLBACK);
}

// ---------------------------------------------------------------------------
// Entering portals

namespace {

// A portal's value 1 holds exit flags, value 2 its gate flags, value 3 the
// destination vnum; its charges count uses (0 unlimited, -1 used up).
constexpr int PORTAL_EXIT_FLAGS = 1;
constexpr int PORTAL_GATE_FLAGS = 2;
constexpr int PORTAL_TO_VNUM = 3;
// Affects the wording of departure and arrival, not where the portal leads.
constexpr int GATE_NORMAL_EXIT = 0x1;
constexpr int GATE_NO_CURSED = 0x2;
// The portal itself moves to the destination together with the traveller.
constexpr int GATE_GOES_ALONG = 0x4;
constexpr int GATE_UNSTABLE = 0x8;
constexpr int GATE_RANDOM = 0x10;
constexpr int CHARGES_USED_UP = -1;
constexpr int PALADIN_GATE_VNUM = 53;
constexpr int UNSTABLE_CHANCE = 4;
constexpr int ADRENALINE_WALK_STEPS = 5;

constexpr int TRUST_PORTAL_IMMORTAL = 103;
constexpr int TRUST_PRIVATE_ROOMS = 110;
constexpr int TRUST_MANSION_LIMIT = 101;

// Random destinations avoid closed, hidden and unreachable areas and rooms.
constexpr uint32_t PORTAL_AREA_LOW = 0x100002C0;
constexpr uint32_t PORTAL_AREA_HIGH = 0x48;
constexpr uint32_t PORTAL_ROOM_LOW = 0xA3CE00;
constexpr uint32_t PORTAL_ROOM_HIGH = 0x20A;

// A carried portal dropped in these rooms would be a way out of them.
constexpr int64_t CARRIED_PORTAL_BARRED = ROOM_NO_RECALL | ROOM_IMP_ONLY | ROOM_GODS_ONLY | ROOM_HEROES_ONLY |
                                          ROOM_PRISON | ROOM_GRAY_WALL | ROOM_LABYRINTH;

bool is_paladin_gate(const OBJ_DATA* portal)
{
    return portal->prototype && portal->prototype->vnum == PALADIN_GATE_VNUM;
}

bool portal_immortal(CHAR_DATA* ch)
{
    return ch->is_pc() && trust_level(ch) >= TRUST_PORTAL_IMMORTAL;
}

ROOM_INDEX_DATA* random_portal_room(CHAR_DATA* ch)
{
    return pick_random_room(ch, nullptr, PORTAL_AREA_LOW, PORTAL_AREA_HIGH, PORTAL_ROOM_LOW, PORTAL_ROOM_HIGH);
}

// The checks before the destination; the refusal told, false when refused.
bool may_step_in(CHAR_DATA* ch, OBJ_DATA* portal, bool primary)
{
    const int exit_flags = portal->value[PORTAL_EXIT_FLAGS];
    const bool immortal = portal_immortal(ch);
    // Passing through doors helps against a closed portal unless it also carries EX_NOPASS.
    if ((exit_flags & EX_CLOSED) && !immortal &&
        ((exit_flags & EX_NOPASS) || !(ch->affected_by & AFF_PASS_DOOR))) {
        write_to_char("Тут закрыто.\r\n", ch);
        return false;
    }
    // The stored vnum must be positive even for a random portal, since this test runs before
    // portal_destination writes a new one. An ITEM_TAKE portal is also refused in the barred
    // rooms.
    if (!immortal && (portal->value[PORTAL_TO_VNUM] < 1 ||
                      ((portal->value[PORTAL_GATE_FLAGS] & GATE_NO_CURSED) && char_or_mount_cursed(ch)) ||
                      ((portal->wear_flags & ITEM_TAKE) && (ch->in_room->room_flags & CARRIED_PORTAL_BARRED)))) {
        write_to_char("Что-то мешает тебе войти туда...\r\n", ch);
        return false;
    }
    // Trust gives no exemption here. The paladin mark is asked of the primary traveller alone, so
    // followers who are no paladins may come along.
    if (is_paladin_gate(portal) && (is_in_game(ch) || (primary && !(ch->act & ACT_PALADIN)))) {
        write_to_char("Тебе нельзя туда.\r\n", ch);
        return false;
    }
    return true;
}

// A random portal remembers the room it chose, so that a look into it shows
// that room.
ROOM_INDEX_DATA* portal_destination(CHAR_DATA* ch, OBJ_DATA* portal)
{
    const int gate = portal->value[PORTAL_GATE_FLAGS];
    if (gate & GATE_RANDOM) {
        ROOM_INDEX_DATA* room = random_portal_room(ch);
        // When no room is found the old vnum stays, and the null result becomes a refusal in
        // may_arrive.
        if (room)
            portal->value[PORTAL_TO_VNUM] = room->vnum;
        return room;
    }
    // An unstable portal that goes astray does not store the room, so the next traveller is again
    // sent to its regular vnum unless the roll strikes again.
    if ((gate & GATE_UNSTABLE) && random_percent() <= UNSTABLE_CHANCE)
        return random_portal_room(ch);
    return get_room_index(portal->value[PORTAL_TO_VNUM]);
}

bool may_arrive(CHAR_DATA* ch, OBJ_DATA* portal, ROOM_INDEX_DATA* to)
{
    ROOM_INDEX_DATA* from = ch->in_room;
    // Entering an instance area is barred from outside one; a step that starts in an instance area
    // is not stopped by this test.
    const bool cloned_from_outside =
        to && !(from->area && (from->area->flags & AREA_INSTANCE)) && to->area && (to->area->flags & AREA_INSTANCE);
    // The null test must come first, as the later conditions read the room.
    if (!to || to == from || !can_see_room(ch, to) ||
        (room_is_private(to) && !(ch->is_pc() && trust_level(ch) >= TRUST_PRIVATE_ROOMS)) || cloned_from_outside) {
        act(ch, portal, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Ты не можешь войти в $o4.");
        act(ch, portal, nullptr, TO_ROOM, POS_RESTING, "$n не может войти в $o4.");
        return false;
    }
    const bool mansions_involved = mansion_area && (from->area == mansion_area || to->area == mansion_area);
    // One room with an access of -1 is enough to refuse, be it the one left or the one entered.
    // Portals with a running timer are exempt, and so is trust above the limit.
    if (mansions_involved && (mansion_access(ch, from) == -1 || mansion_access(ch, to) == -1) && portal->timer <= 0 &&
        trust_level(ch) <= TRUST_MANSION_LIMIT) {
        write_to_char("Тебе нельзя пользоваться этим порталом.\r\n", ch);
        return false;
    }
    return true;
}

// The room left sees the traveller go in; it is lit for these lines only.
void show_portal_departure(CHAR_DATA* mover, OBJ_DATA* portal, ROOM_INDEX_DATA* from, bool primary)
{
    ViewFrom seen(mover, from);
    // The mover has already arrived elsewhere by now, so the old room's light is set for the
    // messages and must be put back before returning.
    const int light = from->light;
    from->light = 1;
    if (is_paladin_gate(portal) && primary)
        act(mover, nullptr, nullptr, TO_ALL, POS_RESTING,
            "Перед $c-tt возникают волшебные врата, сотканные из переливов огня и света.");
    act(mover, portal, nullptr, TO_OTHERS, POS_RESTING, "$n входит в $o4.");
    if (portal->value[PORTAL_GATE_FLAGS] & GATE_NORMAL_EXIT)
        act(mover, portal, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Ты входишь в $o4.");
    else
        act(mover, portal, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Ты входишь в $o4 и оказываешься где-то...");
    from->light = light;
}

bool portal_still_open(const OBJ_DATA* portal)
{
    return portal->valid && portal->charges != CHARGES_USED_UP;
}

// Everybody left behind who follows the mover comes through after it. A
// script or a trap met on the way may destroy the portal, which ends the
// walk.
void send_followers(CHAR_DATA* mover, OBJ_DATA* portal, ROOM_INDEX_DATA* from)
{
    CHAR_DATA* cursor;
    IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, from->people);
    while (cursor && portal_still_open(portal)) {
        CHAR_DATA* follower = cursor;
        // The cursor advances before the follower moves, because afterwards next_in_room belongs
        // to the list of the new room.
        cursor = follower->next_in_room;
        if (!follower->valid || follower->in_room != from || !follows_mover(follower, mover))
            continue;
        act(follower, nullptr, mover, TO_CHAR | TO_SELF, POS_RESTING, "Ты следуешь за $Ct.");
        // This call sends the follower's own followers in turn, and as it is not primary it spends
        // no charge.
        enter_portal(follower, portal, false);
        if (is_dead_or_invalid(mover))
            return;
    }
}

// The last charge makes the portal vanish.
void use_charge(CHAR_DATA* mover, OBJ_DATA* portal, ROOM_INDEX_DATA* from)
{
    // Unlimited (0) and used up (-1) portals both stop here. From 2 the charge drops to 1 and the
    // portal stays; from 1 it drops to 0, is marked used up and the portal is destroyed.
    if (!portal->valid || portal->charges <= 0)
        return;
    if (--portal->charges > 0)
        return;
    portal->charges = CHARGES_USED_UP;
    if (!is_dead_or_invalid(mover))
        act(mover, portal, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "$p исчеза$fет|ет|ет|ют|.");
    // The messages need somebody standing in the room left, so an empty room gets none.
    if (CHAR_DATA* witness = from->people) {
        if (is_paladin_gate(portal))
            act(witness, portal, nullptr, TO_ALL, POS_RESTING, "Волшебные врата гаснут.");
        else
            act(witness, portal, nullptr, TO_ALL, POS_RESTING, "$p исчеза$fет|ет|ет|ют|.");
    }
    destroy_object(portal);
}

} // namespace

// The order matters: refusals come before the exit event, the move before the messages, and the
// followers before the charge, so that they can still share the last one.
void enter_portal(CHAR_DATA* ch, OBJ_DATA* portal, bool primary)
{
    if (!ch || !portal || !ch->in_room || ch->fighting)
        return;
    if (portal->item_type != ITEM_PORTAL) {
        write_to_char("Ты не видишь пути внутрь.\r\n", ch);
        return;
    }
    if (!may_step_in(ch, portal, primary))
        return;
    ROOM_INDEX_DATA* to = portal_destination(ch, portal);
    if (!may_arrive(ch, portal, to))
        return;
    // The event may destroy the portal, so its validity is tested before it is asked whether the
    // character may use it.
    if (EventExit(ch, "portal") || !portal->valid || !portal->use_allowed(ch))
        return;
    // The replacement room comes after may_arrive, so the checks left for it are those of
    // move_char, which also refuses a null room.
    if ((portal->charges == 1 || ch->is_affected(gsn_hole)) && ch->is_pc() && ch->has_adrenaline())
        to = random_walk_room(ch, ADRENALINE_WALK_STEPS);

    ROOM_INDEX_DATA* from = ch->in_room;
    // The one who arrives need not be ch: the rider moves in place of a mount, and the mount is
    // returned when its rider fell off.
    CHAR_DATA* mover = move_char(ch, to, MOVE_RIDER_INSTEAD | MOVE_MOUNT_FIRST, nullptr);
    if (!mover)
        return;
    // Read again because move_char may swap the target, for example for a labyrinth clone.
    to = mover->in_room;
    show_portal_departure(mover, portal, from, primary);
    if (portal->valid && (portal->value[PORTAL_GATE_FLAGS] & GATE_GOES_ALONG) && portal->in_room == from && to) {
        portal->detach_from_room();
        portal->into_room(to);
    }
    if (portal->value[PORTAL_GATE_FLAGS] & GATE_NORMAL_EXIT)
        act(mover, portal, nullptr, TO_OTHERS, POS_RESTING, "$n прибывает.");
    else
        act(mover, portal, nullptr, TO_OTHERS, POS_RESTING, "$n прибывает через $o4.");
    run_with_copy(mover, do_look, "auto auto");

    // Followers stay behind if a trap struck, or if the mover died or is back in the old room.
    if (!spring_room_traps(mover, true) && !is_dead_or_invalid(mover) && mover->in_room != from)
        send_followers(mover, portal, from);
    if (primary)
        use_charge(mover, portal, from);
    if (!is_dead_or_invalid(mover))
        EventGreet(mover, "portal");
}

// Returns false in every case, a successful passage included. The portal is sought among the
// room's contents, not in the inventory.
bool do_enter(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Нет, нельзя это сделать.\r\n", ch);
        return false;
    }
    OBJ_DATA* portal = find_obj_in_list(ch, word, ch->in_room->contents, '1');
    if (!portal) {
        write_to_char("Ты не видишь этого тут.\r\n", ch);
        return false;
    }
    enter_portal(ch, portal, true);
    return false;
}
