// Resets: reading the reset sections of classic area files, carrying out a
// room's reset list, and the periodic area updates.
#include <cstdio>
#include <cstring>

#include "affects.h"
#include "comm.h"
#include "db.h"
#include "fread.h"
#include "hunt.h"
#include "iterator_stack.h"
#include "magic.h"
#include "mem.h"
#include "mines.h"
#include "movement.h"
#include "newolc_containers.h"
#include "periodic_standins.h"
#include "profiler.h"
#include "adventure.h"
#include "random.h"
#include "script_vars.h"
#include "service_standins.h"
#include "skills.h"
#include "util.h"
#include "wear.h"
#include "wiznet.h"

// Reset lists are read from area files, carried out room by room, and repeated as areas age.
// Load_resets attaches each reset to a room, in an order that reset_room depends on: it walks the
// list with the last mobile and last object in hand, and later entries equip the one or fill the
// other. area_update and areas_update add to an area's age and call reset_area when it is due.
// Prototypes carry the shared limits, such as live counts and the once-per-boot flags. This
// pointer names the room in hand while reset_area runs and is null once it ends.
ROOM_INDEX_DATA* room_being_reset;

namespace {

// Areas younger than this keep their floor and containers while players
// are about, so that what they leave lying is not replaced under them.
constexpr int OCCUPIED_RELOAD_AGE = 120;
constexpr const char* STRANGE_SOUNDS = "Ты слышишь какие-то странные звуки...\r\n";

// The text is logged through "%s", so a percent sign in it is not read as a format.
[[noreturn]] void reset_section_fatal(const char* text)
{
    log_bug("%s", text);
    fatal_exit(text);
}

// Null means the room has no resets yet.
RESET_DATA* last_reset(ROOM_INDEX_DATA* room)
{
    RESET_DATA* reset = room->resets;
    while (reset && reset->next)
        reset = reset->next;
    return reset;
}

// Keeps the order of the file, which reset_room relies on. The reset must not be in another list,
// since its next link is overwritten.
void append_reset(ROOM_INDEX_DATA* room, RESET_DATA* reset)
{
    reset->next = nullptr;
    if (RESET_DATA* tail = last_reset(room))
        tail->next = reset;
    else
        room->resets = reset;
}

// Identical 'M' and 'P' resets of one room share their count.
void share_room_maximum(ROOM_INDEX_DATA* room, RESET_DATA* reset)
{
    // The room may be missing here; Load_resets deals with that after its switch.
    if (!room)
        return;
    for (RESET_DATA* other = room->resets; other; other = other->next) {
        if (other->command == reset->command && other->arg1 == reset->arg1 && other->arg3 == reset->arg3) {
            // The first reset of the kind sets the count: if it has 2 and an identical one is read
            // with 5, the second becomes 2 as well.
            reset->arg4 = other->arg4;
            return;
        }
    }
}

int read_number(FILE* fp)
{
    return int(fread_int64(fp));
}

// Which numbers are present depends on the command, so command must be set first. Reading one too
// many or too few would shift what follows in the file.
void read_arguments(FILE* fp, bool old_form, RESET_DATA* reset)
{
    if (!old_form) {
        read_number(fp); // the old if-flag
        reset->arg1 = read_number(fp);
        reset->arg2 = read_number(fp);
        // 'G' and 'R' have no third argument in the text, and just 'P' and 'M' have a fourth. The
        // rest are set to 0 without reading.
        reset->arg3 = (reset->command == 'G' || reset->command == 'R') ? 0 : read_number(fp);
        reset->arg4 = (reset->command == 'P' || reset->command == 'M') ? read_number(fp) : 0;
        return;
    }
    // The old form has four numbers for every command, so they are read first and then assigned.
    int n[4];
    for (int& value : n)
        value = read_number(fp);
    switch (reset->command) {
    case 'D':
        reset->arg1 = n[1];
        reset->arg2 = n[2];
        reset->arg3 = n[3];
        reset->arg4 = 0;
        break;
    case 'E':
    case 'G':
    case 'O':
    case 'P':
        reset->arg1 = n[1];
        reset->arg2 = 0;
        reset->arg3 = n[3];
        reset->arg4 = 0;
        break;
    case 'M':
        reset->arg1 = n[1];
        reset->arg2 = n[2];
        reset->arg3 = n[3];
        // The room maximum of an old 'M' stands in the first number, which the other commands
        // leave unused.
        reset->arg4 = n[0];
        break;
    default:
        break;
    }
}

// A door reset sets the door's state once, at load; it is not kept.
void apply_door_reset(const RESET_DATA* reset, ROOM_INDEX_DATA* room)
{
    // The direction is tested before it indexes the exits. A missing exit, or one that is no door,
    // stops the load.
    EXIT_DATA* door = (reset->arg2 >= 0 && reset->arg2 < MAX_DIRECTIONS) ? room->exit[reset->arg2] : nullptr;
    if (!door || !(door->rs_flags & EX_ISDOOR)) {
        log_bug("Load_resets: 'D': exit %d, room %d not door.", reset->arg2, reset->arg1);
        fatal_exit("Load_resets: 'D': some exit, room not door.");
    }
    int64_t bits = 0;
    // 0 adds nothing, 1 closes the door, and 2 closes and locks it. Another value is logged and
    // adds nothing.
    switch (reset->arg3) {
    case 0:
        break;
    case 1:
        bits = EX_CLOSED;
        break;
    case 2:
        bits = EX_CLOSED | EX_LOCKED;
        break;
    default:
        log_bug("Load_resets: 'D': bad 'locks': %d.", reset->arg3);
        break;
    }
    // The bits go into the present state and into rs_flags, which restore_doors copies back later;
    // with the first alone the door would lose them at the next reset.
    door->exit_info |= bits;
    door->rs_flags |= bits;
    room_graph_changed();
}

// A missing mobile ends the load here, while the same exception in the linking code becomes
// LINK_FAILED.
MOB_INDEX_DATA* mob_for_reset(int vnum)
{
    try {
        return get_mob_index(vnum, true);
    } catch (const MissingPrototype&) {
        fatal_exit("Get_mob_index: bad vnum.");
    }
}

} // namespace

// Reads entries up to 'S' or the end of the file. Since 'S' closes the section, the 'S' resets
// that reset_room knows cannot come from here.
void Load_resets(FILE* fp, bool old_form)
{
    if (!area_last)
        reset_section_fatal("Load_resets: no #AREA seen yet.");
    // The room of the entry before. Commands that name no room, such as 'G', 'E' and 'P', belong
    // to it.
    ROOM_INDEX_DATA* current = nullptr;
    for (;;) {
        const int letter = fread_next_char(fp);
        if (letter == EOF || letter == 'S')
            break;
        if (letter == '*') {
            fread_skip_line(fp);
            continue;
        }
        RESET_DATA* reset = NEW_RECORD RESET_DATA;
        reset->command = char(letter);
        read_arguments(fp, old_form, reset);
        fread_skip_line(fp);

        ROOM_INDEX_DATA* room = current;
        RESET_DATA* container = nullptr;
        switch (reset->command) {
        case 'M': {
            MOB_INDEX_DATA* proto = mob_for_reset(reset->arg1);
            log("loading mob '%s'", proto->name);
            room = get_room_index(reset->arg3, true);
            if (reset->arg2 < 0)
                reset->arg2 = 0;
            if (reset->arg4 < 0)
                reset->arg4 = 0;
            // max_count becomes at least the largest arg2 among the mobile's 'M' resets read so
            // far.
            if (reset->arg2 > proto->max_count)
                proto->max_count = reset->arg2;
            share_room_maximum(room, reset);
            break;
        }
        case 'O':
            room = get_room_index(reset->arg3);
            break;
        case 'P':
            if (reset->arg2 < 0)
                reset->arg2 = 0;
            if (reset->arg4 < 0)
                reset->arg4 = 0;
            share_room_maximum(room, reset);
            if (room) {
                // The loop runs to the end on purpose: with several matches, the last one in the
                // list is the container meant.
                for (RESET_DATA* other = room->resets; other; other = other->next)
                    if ((other->command == 'O' || other->command == 'G' || other->command == 'E') &&
                        other->arg1 == reset->arg3)
                        container = other;
                if (!container) {
                    log_bug("Not found container %d for 'P' reset of object %d", reset->arg3, reset->arg1);
                    fatal_exit("Not found container for 'P' reset of object");
                }
            }
            break;
        case 'D':
            room = get_room_index(reset->arg1);
            if (room) {
                apply_door_reset(reset, room);
                // The door's state has been stored in the exit, so the entry is dropped. The room
                // still becomes the current one for the entries after it.
                delete reset;
                current = room;
                continue;
            }
            break;
        case 'R':
            room = get_room_index(reset->arg1);
            break;
        default:
            break;
        }
        // Reached when the named room does not exist, and also when a 'G', 'E' or 'P' comes before
        // any entry that names a room.
        if (!room) {
            delete reset;
            reset_section_fatal("load_resets : room == NULL");
        }
        if (container) {
            // Placed right behind its container's reset, because reset_room fills the last object
            // it handled; at the end of the list it could land in a different one. A second 'P'
            // for the same container therefore goes ahead of the first.
            reset->next = container->next;
            container->next = reset;
        } else {
            append_reset(room, reset);
        }
        current = room;
    }
}

namespace {

// Indexed by direction. The pairs are 0 and 2, 1 and 3, 4 and 5, so applying it twice gives the
// direction back.
constexpr int reverse_direction[MAX_DIRECTIONS] = {2, 3, 0, 1, 5, 4};

const char* area_name_of(ROOM_INDEX_DATA* room)
{
    return room->area ? room->area->name : "";
}

// A room without an area counts as one that may be reset.
bool never_reset(const AREA_DATA* area)
{
    return area && (area->flags & AREA_NO_RESET);
}

// Puts the room's exits back to their reset state, dropping whatever was opened, closed or
// otherwise changed in exit_info since.
void restore_doors(ROOM_INDEX_DATA* room)
{
    room_graph_changed();
    for (int dir = 0; dir < MAX_DIRECTIONS; ++dir) {
        EXIT_DATA* door = room->exit[dir];
        if (!door)
            continue;
        door->exit_info = door->rs_flags;
        if (!door->to_room)
            continue;
        // The far side is restored too, so both halves of a door agree, but not if the opposite
        // exit leads to some other room.
        if (EXIT_DATA* back = door->to_room->exit[reverse_direction[dir]]; back && back->to_room == room)
            back->exit_info = back->rs_flags;
    }
}

// Counts mobiles with a nonzero home_vnum, which reset_mobile sets. One that came straight from
// create_mobile is not counted until something sets it.
int reset_mobiles_in(ROOM_INDEX_DATA* room, MOB_INDEX_DATA* proto)
{
    int count = 0;
    for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room)
        if (ch->is_npc() && ch->prototype == proto && ch->home_vnum != 0)
            ++count;
    return count;
}

// A skill of 0 or less does nothing, which covers a spell name that skill_number did not find. The
// output is muted while the spell is cast.
void cast_on_self(CHAR_DATA* mob, int skill)
{
    if (skill <= 0)
        return;
    OutputMute mute;
    CastContext(skill, mob->level, mob, mob, AFFECT_FROM_SPELL).invoke(0);
}

// The spells resets cast are found by name, so that renamed rows are seen.
int skill_number(const char* name)
{
    // Starts at 1 because 0 is the answer for a name not found. Rows without a name are passed
    // over.
    for (int sn = 1; sn < MAX_SKILL; ++sn)
        if (skill_table[sn].name && strcmp(skill_table[sn].name, name) == 0)
            return sn;
    return 0;
}

// Null means that no mobile was made, including when enough are alive already. reset_room then
// skips the 'G', 'E' and 'S' entries behind it, so an old mobile is not equipped again.
CHAR_DATA* reset_mobile(ROOM_INDEX_DATA* room, const RESET_DATA* reset)
{
    MOB_INDEX_DATA* proto = get_mob_index(reset->arg1);
    if (!proto) {
        log_bug("Reset_room: 'M' arg1: bad mob vnum %d.", reset->arg1);
        return nullptr;
    }
    if (reset->arg3 != room->vnum) {
        log_bug("Reset_area: 'M' arg3: bad room vnum %d.", reset->arg3);
        return nullptr;
    }
    int world_count = proto->count;
    // In an area marked AREA_NO_RESET, copies are counted across its own rooms, and those
    // elsewhere do not use up the maximum.
    if (never_reset(room->area)) {
        world_count = 0;
        for (ROOM_INDEX_DATA* other = room->area->rooms; other; other = other->next_in_area)
            world_count += reset_mobiles_in(other, proto);
    }
    // Both limits must leave space. With max_count 5 and arg4 2, a room holding 2 gets none even
    // if just 3 are alive.
    if (world_count >= proto->max_count)
        return nullptr;
    if (reset_mobiles_in(room, proto) >= reset->arg4)
        return nullptr;

    // create_mobile counts it in the prototype's live count.
    CHAR_DATA* mob = create_mobile(proto);
    mob->home_vnum = room->vnum;
    // Infravision is cast where the room is dark, or where its sector is neither inside nor city.
    if (!(mob->affected_by & AFF_INFRARED) &&
        ((room->room_flags & ROOM_DARK) || (room->sector != SECT_INSIDE && room->sector != SECT_CITY)))
        cast_on_self(mob, skill_number("infravision"));
    if (!(mob->affected_by & AFF_FLYING) && room->sector == SECT_AIR)
        cast_on_self(mob, skill_number("fly"));
    // The room behind a pet shop keeps its stock.
    if (ROOM_INDEX_DATA* shop = get_room_index(room->vnum - 1); shop && (shop->room_flags & ROOM_PET_SHOP)) {
        // The shop is the room one vnum lower, so stock for shop 3031 stands in 3032. The
        // prototype is marked as well, and with it the mobiles made from it later.
        mob->act |= ACT_PET;
        proto->act |= ACT_PET;
        room->room_flags |= ROOM_GODS_ONLY | ROOM_NOWHERE | ROOM_LIGHT;
        room_graph_changed();
    }
    char_to_room(mob, room);
    // Saved variables are restored before INIT, so the script starts with them and with the mobile
    // in its room. INIT may remove the mobile, which is why reset_room tests valid before using
    // it.
    get_script_var_store().RestoreMob(mob);
    if (mob->events)
        mob->events->RunChar("INIT", mob);
    return mob;
}

// A heap lying in the room stands for as many copies as it has units.
int floor_units(OBJ_DATA* obj)
{
    if (!(obj->extra_flags & ITEM_HEAP))
        return 1;
    return (obj->extra_flags & ITEM_COUNTHEAP) ? obj->unit_count() : obj->quantity;
}

// Holds back new floor objects and container contents, but not mobiles or what they carry. At age
// 119 with a player present nothing is added; at 120 it is.
bool occupied_and_young(ROOM_INDEX_DATA* room)
{
    return room->area && room->area->player_count > 0 && room->area->age < OCCUPIED_RELOAD_AGE;
}

// Asked before an object is made by a reset. ITEM_REBOOT_DONE is set by note_reset_made below, and
// the two together let a once-per-boot object be made by resets a single time.
bool may_create(OBJ_INDEX_DATA* proto)
{
    return !proto->limit_reached() && !(proto->extra_flags & ITEM_REBOOT_DONE);
}

// What every reset does to the prototype of an object it made.
void note_reset_made(OBJ_INDEX_DATA* proto, bool clear_no_resets)
{
    if (clear_no_resets)
        proto->extra_flags &= ~ITEM_NO_RESETS;
    // The flag lives on the prototype, so a copy made in one room also stops resets in other
    // rooms.
    if (proto->extra_flags & ITEM_REBOOT_ONCE)
        proto->extra_flags |= ITEM_REBOOT_DONE;
}

// Returns the copy already on the floor, if it serves, so that a 'P' behind it can refill the
// container. Null makes reset_room pass over those 'P' entries.
OBJ_DATA* reset_floor_object(ROOM_INDEX_DATA* room, const RESET_DATA* reset)
{
    OBJ_INDEX_DATA* proto = get_obj_index(reset->arg1);
    if (!proto) {
        log_bug("Reset_room: 'O' arg1 : bad obj vnum %d (area %s)", reset->arg1, area_name_of(room));
        return nullptr;
    }
    if (reset->arg3 != room->vnum) {
        log_bug("Reset_room: 'O' arg3 : bad room vnum %d (area %s)", reset->arg3, area_name_of(room));
        return nullptr;
    }
    // The k-th 'O' reset of a vnum is satisfied by the k-th copy on the floor.
    int k = 0;
    for (RESET_DATA* other = room->resets; other; other = other->next) {
        if (other->command == 'O' && other->arg1 == reset->arg1)
            ++k;
        if (other == reset)
            break;
    }
    for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content) {
        if (obj->prototype != proto)
            continue;
        k -= floor_units(obj) + 1;
        if (k <= 0) {
            // A container or portal that stayed on the floor gets value 1 back from the prototype,
            // undoing changes made since the last reset.
            if (obj->item_type == ITEM_CONTAINER || obj->item_type == ITEM_PORTAL)
                obj->value[1] = proto->value[1];
            return obj;
        }
    }
    if (occupied_and_young(room) || !may_create(proto))
        return nullptr;
    OBJ_DATA* obj = create_object(proto, proto->level, true);
    if (!obj)
        return nullptr;
    note_reset_made(proto, true);
    // An object made for the floor is worth 1 at most, whatever its prototype's cost.
    if (obj->cost > 1)
        obj->cost = 1;
    obj->into_room(room);
    // INIT runs once the object is in the room and may destroy it; reset_room tests valid before
    // filling it.
    if (obj->events)
        obj->events->RunObj("INIT", obj);
    return obj;
}

// Looks at the top level of the container. A heap counts as one here, unlike on the floor.
int copies_inside(OBJ_DATA* container, OBJ_INDEX_DATA* proto)
{
    int count = 0;
    for (OBJ_DATA* obj = get_contents(container); obj; obj = obj->next_content)
        if (obj->prototype == proto)
            ++count;
    return count;
}

void reset_contents(ROOM_INDEX_DATA* room, const RESET_DATA* reset, OBJ_DATA* container)
{
    OBJ_INDEX_DATA* proto = get_obj_index(reset->arg1);
    if (!proto) {
        log_bug("Reset_room: 'P' arg1 : bad obj vnum %d (area %s).", reset->arg1, area_name_of(room));
        return;
    }
    // The container comes from the entry before and not from arg3, so the two are compared before
    // anything is put in.
    if (!container->prototype || container->prototype->vnum != reset->arg3) {
        log_bug("Reset_room: 'P' arg3 : bad container vnum %d (area %s).", reset->arg3, area_name_of(room));
        return;
    }
    // With arg4 at 3, a container holding 3 copies is left alone, while one holding a single copy
    // gets 3 more and ends with 4 if the limits allow.
    if (occupied_and_young(room) || reset->arg4 <= 0 || copies_inside(container, proto) >= reset->arg4)
        return;
    // A short container gets a full count of new copies, not a top-up.
    for (int i = 0; i < reset->arg4 && may_create(proto); ++i) {
        // may_create is asked again for each copy, because the one before may have reached the
        // limit or set ITEM_REBOOT_DONE.
        OBJ_DATA* obj = create_object(proto, random_fuzz(container->level), true);
        if (!obj)
            return;
        note_reset_made(proto, true);
        obj->into_container(container);
        if (obj->events)
            obj->events->RunObj("INIT", obj);
    }
}

// Names the first cause that fits, for the log. A slot of -1 means no place to wear it was found,
// so the strength test is skipped and the answer is "parts".
const char* wear_failure_reason(CHAR_DATA* mob, OBJ_DATA* obj, int slot)
{
    if (!mob->alignment_allows(obj))
        return "align";
    if (slot >= 0 && !mob->strong_enough_for(obj, slot))
        return "weight";
    if (slot < 0 || !mob->has_body_slot(obj, slot))
        return "parts";
    return "unknown";
}

// Gives the object and tries to wear it; if that fails the mobile normally just carries it.
// Handing it over can destroy or move the object, so valid and carried_by are tested again.
void equip_mobile(CHAR_DATA* mob, OBJ_DATA* obj)
{
    obj->extra_flags &= ~ITEM_INVENTORY;
    obj->give_to(mob);
    int slot = -1;
    if (obj->valid && obj->carried_by == mob) {
        MOB_INDEX_DATA* proto = mob->prototype;
        const int level = proto->level;
        // The prototype takes the object's level while the object is put on. Other mobiles share
        // that prototype, so the old level must be restored on the way out.
        proto->level = obj->level;
        slot = obj->wear_location_for();
        {
            OutputMute mute;
            obj->wear_at(slot, true);
        }
        // Equipment may have raised the maxima, so the mobile is filled up again.
        mob->hit = mob->max_hit;
        mob->mana = mob->max_mana;
        proto->level = level;
    }
    if (!obj->valid || (obj->carried_by == mob && obj->wear_loc == slot && slot >= 0))
        return;
    // The object ended up neither carried, nor in a room, nor in a container, so it is handed back
    // to the mobile instead of being left nowhere.
    if (!obj->carried_by && !obj->in_room && !obj->in_obj)
        obj->give_to(mob);
    // Logged during boot and not later, or the same line would return with each reset.
    if (boot_in_progress)
        log_warning("Mob %d [%s] cannot wear object %d [%s] (reason: %s)", mob->prototype->vnum, mob->name,
                    obj->prototype->vnum, obj->name, wear_failure_reason(mob, obj, slot));
}

// Returns the object if the mobile still carries it at the end, so a 'P' behind it can fill it.
// 'G' and 'E' differ in whether the object is worn; an 'S' for a mobile without a shop is treated
// as a 'G'.
OBJ_DATA* reset_mobile_object(ROOM_INDEX_DATA* room, const RESET_DATA* reset, CHAR_DATA* mob)
{
    OBJ_INDEX_DATA* proto = get_obj_index(reset->arg1);
    if (!proto) {
        log_bug("Reset_room: %c: arg1 : bad obj vnum %d (area %s).", reset->command, reset->arg1,
                area_name_of(room));
        return nullptr;
    }
    if (!may_create(proto))
        return nullptr;
    OBJ_DATA* obj;
    if (reset->command == 'S' && mob->prototype->shop) {
        obj = create_object(proto, 0, true);
        if (!obj)
            return nullptr;
        // Goods without a cost are not put up for sale unless the keeper is a questor; they are
        // still given, with a warning during boot.
        if (proto->cost > 0 || mob->is_questor()) {
            obj->extra_flags |= ITEM_INVENTORY | ITEM_FOR_SELL;
            proto->extra_flags &= ~ITEM_NO_RESETS;
        } else if (boot_in_progress && !(obj->extra_flags & ITEM_NOLOCATE)) {
            log_warning("Object %d (%s) with cost %d given to shopkeeper %d (%s)", proto->vnum, proto->name,
                        proto->cost, mob->prototype->vnum, mob->prototype->name);
        }
        // ITEM_NO_RESETS is left as it is here, since the sale branch has already cleared it for
        // goods on offer.
        note_reset_made(proto, false);
    } else {
        obj = create_object(proto, proto->level, true);
        if (!obj)
            return nullptr;
        note_reset_made(proto, true);
    }
    if (reset->command == 'E')
        equip_mobile(mob, obj);
    else
        obj->give_to(mob);
    // Giving or wearing may have destroyed the object, so it is tested before its script is run.
    if (!obj->valid)
        return nullptr;
    if (obj->events)
        obj->events->RunObj("INIT", obj);
    // maker ends as the lowest-level mobile prototype that was given the object. A level 12 one
    // replaces a level 20 one, and an equal level changes nothing.
    if (!proto->maker || mob->prototype->level < proto->maker->level)
        proto->maker = mob->prototype;
    return obj->carried_by == mob ? obj : nullptr;
}

// The exit count of an 'R' reset is clamped to the six slots, whatever the
// reset list says.
void shuffle_exits(ROOM_INDEX_DATA* room, const RESET_DATA* reset)
{
    // The room shuffled is the one named by arg1, which need not be the room that holds the reset.
    ROOM_INDEX_DATA* target = reset->arg1 < 0 ? nullptr : get_room_index(reset->arg1);
    if (!target) {
        log_bug("Reset_room: 'R': bad vnum %d (area %s).", reset->arg1, area_name_of(room));
        return;
    }
    const int count = reset->arg2 > MAX_DIRECTIONS ? MAX_DIRECTIONS : reset->arg2;
    room_graph_changed();
    for (int i = 0; i < count - 1; ++i) {
        // Drawing from i upward leaves settled slots alone and may keep exit i in place. With a
        // count of 4, slots 0 to 3 are mixed and the others stay; a count below 2 does nothing.
        const int j = number_range(i, count - 1);
        EXIT_DATA* swap = target->exit[i];
        target->exit[i] = target->exit[j];
        target->exit[j] = swap;
        // Each exit records its own slot, which must match its place in the array after a swap.
        // Either place may be empty.
        if (target->exit[i])
            target->exit[i]->slot = i;
        if (target->exit[j])
            target->exit[j]->slot = j;
    }
}

} // namespace

// Carries out the list in order, so moving an entry changes who gets an object or what gets
// filled. Doors are restored first and the room's own RESET script runs last, when the contents
// are in place.
void reset_room(ROOM_INDEX_DATA* room)
{
    if (!room)
        return;
    // The timer counts resets and runs down while there is a temporary description: set to 3, the
    // text goes at the third reset.
    if (!(room->temp_description.length() == 0) && --room->temp_description_timer <= 0) {
        room->temp_description = String();
        room->temp_description_author = String();
        room->temp_description_timer = 0;
        room->graffiti_strength = 0;
    }
    mine_reset_hook(room);
    room->room_flags &= ~ROOM_CLEAR_BLOOD;
    if (!never_reset(room->area))
        restore_doors(room);

    // These two link the entries: an 'M' sets who receives objects, and 'O', 'G', 'E' and 'S' set
    // what a 'P' fills. A null left by a failed entry makes the ones that depend on it do nothing.
    CHAR_DATA* last_mob = nullptr;
    OBJ_DATA* last_obj = nullptr;
    for (RESET_DATA* reset = room->resets; reset; reset = reset->next) {
        switch (reset->command) {
        case 'M':
            last_mob = reset_mobile(room, reset);
            break;
        case 'O':
            last_obj = reset_floor_object(room, reset);
            break;
        case 'P':
            // The container may have been destroyed by its INIT script or by the filling before.
            if (last_obj && last_obj->valid)
                reset_contents(room, reset, last_obj);
            break;
        case 'G':
        case 'E':
        case 'S':
            if (!last_mob || !last_mob->valid)
                break;
            last_obj = reset_mobile_object(room, reset, last_mob);
            break;
        case 'R':
            shuffle_exits(room, reset);
            break;
        // Door states are restored from the exits, so there is nothing to do here.
        case 'D':
            break;
        default:
            log_bug("Reset_room: bad command %c.", reset->command);
            break;
        }
    }
    for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room)
        if (ch->is_npc())
            ch->power_rating();
    if (room->events)
        room->events->RunRoom("RESET", room);
}

void reset_area(AREA_DATA* area)
{
    if (!area || never_reset(area))
        return;
    for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area) {
        // Set before the room's scripts and spells run. A direct call of reset_room does not set
        // it.
        room_being_reset = room;
        reset_room(room);
    }
    room_being_reset = nullptr;
}

namespace {

bool resets_early(AREA_DATA* area)
{
    return GameManager::instance().area_resets_early(area);
}

// Reaches awake players who stand in the area and are past the login dialogue.
void tell_players_of_reset(AREA_DATA* area)
{
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        if (!d->character || d->nanny)
            continue;
        CHAR_DATA* ch = d->original();
        if (!ch || !ch->in_room || ch->in_room->area != area || ch->position <= POS_SLEEPING)
            continue;
        const HOME_DATA* home = ch->in_room->home;
        // The home's own message goes first, then the area's, then the general one.
        if (home && !(home->reset_message.length() == 0)) {
            write_to_char(home->reset_message.c_str(), ch);
            write_to_char("\r\n", ch);
        } else if (area->reset_message && area->reset_message[0]) {
            write_to_char(area->reset_message, ch);
            write_to_char("\r\n", ch);
        } else {
            write_to_char(STRANGE_SOUNDS, ch);
        }
    }
}

// Counts one step of age per call. Nothing happens before age 3; from then on TICK runs on each
// call, and the reset comes at 15, or sooner if resets_early allows it.
void update_one_area(AREA_DATA* area)
{
    // The age is raised before the flag is tested, so an area that is not reset still grows older.
    if (++area->age < 3 || never_reset(area))
        return;
    area->vars.PurgeExpired();
    if (area->events && area->events->has_tick)
        area->events->RunArea("TICK", area);
    if (area->age < 15 && !resets_early(area))
        return;
    core_info("AreaUpdate", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, area);
    reset_area(area);
    clear_core_info(false);
    wiznet_printf(nullptr, nullptr, WIZ_RESETS, 0, 0, "Area '%s' has just been reset.", area->name);
    tell_players_of_reset(area);
    // Cleared after reset_area, because the floor and container resets read the age to decide
    // whether to hold back.
    area->age = 0;
}

} // namespace

// Moves a single area on by the same step as areas_update, so calling both makes that area age
// twice.
void area_update(AREA_DATA* area)
{
    if (area)
        update_one_area(area);
}

void areas_update()
{
    ProfileScope scope("areas_update");
    mine_random_cave_in();
    for (AREA_DATA* area = area_first; area; area = area->next)
        update_one_area(area);
}

// Has no test of age or AREA_NO_RESET, so areas that are not reset run their RANDOM scripts too.
void areas_random_update()
{
    ProfileScope scope("areas_random_update");
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area->events && area->events->has_random)
            area->events->RunArea("RANDOM", area);
}

void objects_random_update()
{
    ProfileScope scope("objects_random_update");
    OBJ_DATA* cursor;
    IteratorGuard<OBJ_DATA> guard(object_iterators, cursor, object_list);
    while (cursor) {
        OBJ_DATA* obj = cursor;
        // Moved on before the script runs, since obj may be gone afterwards. The guard registers
        // the cursor in object_iterators for as long as the loop lasts, so keep both if the loop
        // is changed.
        cursor = obj->next;
        if (obj->valid && obj->events && obj->events->has_random)
            obj->events->RunObj("RANDOM", obj);
    }
}
