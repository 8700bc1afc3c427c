// After the areas are read: exits are linked, reset lists and prototypes
// checked against each other, and old-format objects converted.
#include <algorithm>

#include "strutil.h"

#include "db.h"
#include "fin.h"
#include "mem.h"
#include "util.h"

namespace {

// Area data is cross-checked once the areas are in memory, and then old-format object prototypes
// are brought to the new format. fix_exits checks the reset lists, links the exits in two passes,
// checks containers and portals, and finds the recall rooms. A fault that cannot be repaired is
// logged and thrown as the int LINK_FAILED; milder ones give a warning, and some are corrected in
// place. Convert_objects works out object levels from the reset lists before Obj_convert derives
// costs and values from those levels.
constexpr int LINK_FAILED = 1;

// Notes which record is being checked. If the check throws, the context is left standing and still
// names that record.
void set_context(int vnum, AREA_DATA* area)
{
    FileContext& context = file_context();
    context.vnum = vnum;
    strzcpy(context.name, sizeof context.name, area ? area->file_name : "");
}

// The lookups that must find their prototype log the bug line themselves.
MOB_INDEX_DATA* needed_mob(int vnum)
{
    try {
        return get_mob_index(vnum, true);
    } catch (const MissingPrototype&) {
        throw LINK_FAILED;
    }
}

// Turns the lookup's exception into LINK_FAILED, so code above fix_exits has one kind of failure
// to catch from these checks.
OBJ_INDEX_DATA* needed_obj(int vnum)
{
    try {
        return get_obj_index(vnum, true);
    } catch (const MissingPrototype&) {
        throw LINK_FAILED;
    }
}

// The reset must be in the room's list, since the walk ends on reaching it and has no test for the
// end of the list.
bool first_of_its_kind(ROOM_INDEX_DATA* room, RESET_DATA* reset)
{
    for (RESET_DATA* other = room->resets; other != reset; other = other->next)
        if (other->command == reset->command && other->arg1 == reset->arg1 && other->arg3 == reset->arg3)
            return false;
    return true;
}

// Follows the list in order with the last mobile and object in hand, much as reset_room does, so
// that a reset that depends on an earlier one is caught here and not during play.
void check_resets(ROOM_INDEX_DATA* room)
{
    MOB_INDEX_DATA* last_mob = nullptr;
    OBJ_INDEX_DATA* last_obj = nullptr;
    for (RESET_DATA* reset = room->resets; reset; reset = reset->next) {
        switch (reset->command) {
        // Load_resets applies door resets and deletes them, so one still in a list is an error.
        case 'D':
            log_bug("fix_exits : found 'D' reset");
            throw LINK_FAILED;
        case 'E':
        case 'G':
        case 'S': {
            // The object is looked up before the mobile is tested, so a missing object is the
            // fault reported when both are wrong.
            OBJ_INDEX_DATA* proto = needed_obj(reset->arg1);
            if (!last_mob)
                {
            log_bug("fix_exits : mob not found for 'G/E/S' reset for object %d", reset->arg1);
            throw LINK_FAILED;
            }
            last_obj = proto;
            break;
        }
        case 'M':
            last_mob = needed_mob(reset->arg1);
            // The call is made for its warning; a missing room does not stop the linking.
            get_room_index(reset->arg3, true);
            // Identical 'M' resets share one count, so it is added once. Two of them for the same
            // mobile and room, with arg4 at 2, raise max_count by 2 and not by 4.
            if (first_of_its_kind(room, reset))
                last_mob->max_count += reset->arg4;
            // A 'P' that follows needs an object reset after this mobile, not one from before it.
            last_obj = nullptr;
            break;
        case 'O':
            // The mobile is kept, so a 'G' or 'E' after an 'O' still belongs to the last 'M'.
            last_obj = needed_obj(reset->arg1);
            get_room_index(reset->arg3, true);
            break;
        case 'P':
            needed_obj(reset->arg1);
            if (!last_obj)
                {
            log_bug("fix_exits: object not found for 'P' reset for object %d", reset->arg1);
            throw LINK_FAILED;
            }
            if (reset->arg3 != last_obj->vnum) {
                log_warning("fix_exits: bad container vnum %d for 'P' reset for object %d", reset->arg3,
                            reset->arg1);
                // reset_contents refuses a container whose vnum differs from arg3, so the reset is
                // pointed at the object it will be given.
                reset->arg3 = last_obj->vnum;
            }
            if (last_obj->item_type != ITEM_CONTAINER && !exact_word_in_list("container", last_obj->name))
                log_warning("fix_exits: object %d put in non-container %d", reset->arg1, last_obj->vnum);
            break;
        case 'R':
            get_room_index(reset->arg1, true);
            // arg2 is a count of exits and not an index, so MAX_DIRECTIONS itself is valid.
            if (reset->arg2 < 0 || reset->arg2 > MAX_DIRECTIONS)
                {
            log_bug("fix_exits : value %d is out of range", reset->arg2);
            throw LINK_FAILED;
            }
            last_mob = nullptr;
            last_obj = nullptr;
            break;
        default:
            {
            log_bug("fix_exits : bad reset cmd '%c'", reset->command);
            throw LINK_FAILED;
            }
        }
    }
    if (room->area && (room->area->flags & AREA_LAW))
        room->room_flags |= ROOM_LAW;
}

// The next room is read after the action has run, so the action must not remove the room from the
// index.
template <class F>
void for_each_room(F action)
{
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket)
        for (ROOM_INDEX_DATA* room = room_index_bucket(bucket); room; room = room->next)
            action(room);
}

// Takes the exits of every room through one pass, so the second pass starts when the first has
// been over the whole world.
void link_exits(int pass)
{
    for_each_room([pass](ROOM_INDEX_DATA* room) {
        for (EXIT_DATA* exit : room->exit)
            if (exit)
                FIN::fix_exit(exit, pass);
        if (pass != 1)
            return;
        // Judged after this room's exits had their first pass: a room where none of them has a
        // to_room is closed to mobiles with ROOM_NO_MOB.
        bool linked = false;
        for (EXIT_DATA* exit : room->exit)
            linked = linked || (exit && exit->to_room);
        if (!linked)
            room->room_flags |= ROOM_NO_MOB;
    });
}

// Either the item type or a keyword is enough, and the keyword may be English or Russian.
bool is_key(OBJ_INDEX_DATA* proto)
{
    return proto->item_type == ITEM_KEY || exact_word_in_list("key", proto->name) ||
           exact_word_in_list("ключ", proto->name);
}

void check_object(OBJ_INDEX_DATA* proto)
{
    set_context(proto->vnum, proto->area);
    // A container with a missing key object fails the whole link, while a missing portal key
    // further down is just a warning.
    if (proto->item_type == ITEM_CONTAINER && proto->value[2] > 0) {
        needed_obj(proto->value[2]);
        return;
    }
    if (proto->item_type != ITEM_PORTAL)
        return;
    // Afterwards the destination is either -1 or the vnum of an existing room, which is then
    // marked with ROOM_PORTALS.
    if (proto->value[3] < 1) {
        proto->value[3] = -1;
    } else if (ROOM_INDEX_DATA* room = get_room_index(proto->value[3], true)) {
        room->room_flags |= ROOM_PORTALS;
    } else {
        proto->value[3] = -1;
    }
    if (proto->value[4] > 0) {
        OBJ_INDEX_DATA* key = get_obj_index(proto->value[4]);
        if (!key)
            log_warning("FIN::fix_exit: portal key (%d) not found", proto->value[4]);
        else if (!is_key(key))
            log_warning("FIN::fix_exit: portal key (%d) is not a key", proto->value[4]);
    }
}

} // namespace

// Must run after every area is loaded, since resets and exits may name records of other areas. It
// should run once per load, because check_resets adds to max_count.
void fix_exits()
{
    for_each_room([](ROOM_INDEX_DATA* room) {
        set_context(room->vnum, room->area);
        check_resets(room);
    });
    // Clears the last room's name, so that it is not taken for the place of a problem met while
    // linking exits.
    clear_file_context();
    link_exits(1);
    link_exits(2);
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket)
        for (OBJ_INDEX_DATA* proto = obj_index_bucket(bucket); proto; proto = proto->next)
            check_object(proto);
    clear_file_context();
    // A recall_vnum of 0 means none was given. A vnum without a room is warned about and leaves
    // recall_room null.
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area->recall_vnum != 0)
            area->recall_room = get_room_index(area->recall_vnum, true);
}

namespace {

// An old-format object takes the level of the mobile that loads it: the
// smaller of the two, or the mobile's when it had none.
void take_mobile_level(OBJ_INDEX_DATA* proto, int level)
{
    // With no level yet, a level 20 mobile gives 20, a later level 12 mobile lowers it to 12, and
    // a level 30 one changes nothing.
    proto->level = proto->level < 1 ? level : std::min(proto->level, level);
}

// Sets a floor by item type for goods carried by a shopkeeper. It raises levels and does not lower
// them: a potion at 3 becomes 5, and one at 8 stays.
void raise_shop_level(OBJ_INDEX_DATA* proto)
{
    int least = 0;
    switch (proto->item_type) {
    case ITEM_SCROLL:
    case ITEM_WEAPON:
    case ITEM_ARMOR:
    case ITEM_TAIL_WEAPON:
        least = 10;
        break;
    case ITEM_WAND:
    case ITEM_TREASURE:
        least = 15;
        break;
    case ITEM_POTION:
    case ITEM_PILL:
        least = 5;
        break;
    case ITEM_STAFF:
        least = 20;
        // The type changes at once, so a second visit finds a wand with a floor of 15, which the
        // level of at least 20 already meets.
        proto->item_type = ITEM_WAND;
        break;
    default:
        break;
    }
    proto->level = std::max(proto->level, least);
}

// Bad entries are logged and skipped instead of stopping the conversion. A bad 'M' leaves last_mob
// null, so the objects that follow it are reported rather than given the level of an earlier
// mobile.
void convert_room_levels(ROOM_INDEX_DATA* room)
{
    MOB_INDEX_DATA* last_mob = nullptr;
    for (RESET_DATA* reset = room->resets; reset; reset = reset->next) {
        switch (reset->command) {
        case 'M':
            last_mob = get_mob_index(reset->arg1);
            if (!last_mob)
            log_bug("Convert_objects: 'M': bad vnum %d.", reset->arg1);
            break;
        case 'E':
        case 'G': {
            OBJ_INDEX_DATA* proto = get_obj_index(reset->arg1);
            if (!proto) {
            log_bug("Convert_objects: 'E' or 'G': bad vnum %d.", reset->arg1);
                break;
            }
            if (!last_mob) {
            log_bug("Convert_objects: 'E' or 'G': null mob for vnum %d.", reset->arg1);
                break;
            }
            if (proto->new_format)
                break;
            if (last_mob->shop)
                raise_shop_level(proto);
            else
                take_mobile_level(proto, last_mob->level);
            break;
        }
        case 'O': {
            OBJ_INDEX_DATA* proto = get_obj_index(reset->arg1);
            if (!proto) {
            log_bug("Convert_objects: 'O': bad vnum %d.", reset->arg1);
                break;
            }
            if (!last_mob) {
            log_bug("Convert_objects: 'O': No mob reset yet.");
                break;
            }
            // Taking 2 from a low mobile level can give a negative result; Obj_convert raises that
            // to 0.
            if (!proto->new_format)
                take_mobile_level(proto, last_mob->level - 2);
            break;
        }
        case 'P': {
            OBJ_INDEX_DATA* proto = get_obj_index(reset->arg1);
            OBJ_INDEX_DATA* container = get_obj_index(reset->arg3);
            if (!proto || !container) {
            log_bug("Convert_objects: 'P': bad vnum %d.", proto ? reset->arg3 : reset->arg1);
                break;
            }
            // The content keeps its own level if that is at least 1 and below the container's. In
            // a level 15 container, 10 stays 10, while 0 and 20 both become 15.
            if (!proto->new_format && !(proto->level >= 1 && proto->level < container->level))
                proto->level = container->level;
            break;
        }
        default:
            break;
        }
    }
}

bool all_new_format()
{
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket)
        for (OBJ_INDEX_DATA* proto = obj_index_bucket(bucket); proto; proto = proto->next)
            if (!proto->new_format)
                return false;
    return true;
}

} // namespace

// Levels are gathered from the rooms of all areas first, because an object may be loaded outside
// its own area. Converting earlier would set new_format and shut out the remaining resets. Rooms
// and objects are reached through the areas' vnum ranges.
void Convert_objects()
{
    if (!area_first || all_new_format())
        return;
    for (AREA_DATA* area = area_first; area; area = area->next)
        for (int vnum = area->min_vnum; vnum <= area->max_vnum; ++vnum)
            if (ROOM_INDEX_DATA* room = get_room_index(vnum))
                convert_room_levels(room);
    for (AREA_DATA* area = area_first; area; area = area->next)
        for (int vnum = area->min_vnum; vnum <= area->max_vnum; ++vnum)
            Obj_convert(get_obj_index(vnum));
}

// Works once per prototype: null and new-format records return at once, so overlapping vnum ranges
// do no harm.
void Obj_convert(OBJ_INDEX_DATA* proto)
{
    if (!proto || proto->new_format)
        return;
    // Needed before the weapon sum below, where a level of -4 would make n zero and the division
    // fail.
    if (proto->level < 0)
        proto->level = 0;
    const int level = proto->level;
    proto->cost = level * 10;
    switch (proto->item_type) {
    case ITEM_WEAPON:
    case ITEM_TAIL_WEAPON: {
        proto->value[2] = 0;
        // At level 20, n is capped from 6 to 5, d is 27 / 5 = 5, and value 1 becomes 5 * 5 * 6 =
        // 150.
        const int n = std::min(level / 4 + 1, 5);
        const int d = (level + 7) / n;
        proto->value[1] = 5 * d * (d + 1);
        break;
    }
    case ITEM_ARMOR:
        // Level 20 gives 20 / 5 + 3 = 7 in the first three values; the fourth is left as it was
        // read.
        proto->value[0] = proto->value[1] = proto->value[2] = level / 5 + 3;
        break;
    case ITEM_MONEY:
        proto->value[0] = proto->cost;
        break;
    case ITEM_STAFF:
    case ITEM_WAND:
        // Staves are wands now; the charges follow value 1.
        proto->item_type = ITEM_WAND;
        proto->charges = proto->value[1];
        break;
    // These types need no change beyond the level and cost set above.
    case 1:
    case 2:
    case 8:
    case 10:
    case 11:
    case 12:
    case 13:
    case 15:
    case 17:
    case 18:
    case 19:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 28:
    case 38:
        break;
    default:
        log_bug("Obj_convert: vnum %d bad type.", proto->vnum);
        break;
    }
    // Set for unknown types too, so they are logged once. From here on create_object skips its
    // old-format branches for this prototype.
    proto->new_format = true;
}
