// Constructors and destructors of the world records, in alphabetical order
// of the record. A constructor counts its record first and marks it valid
// last; a destructor uncounts first and cuts every link that other records
// hold to the one going away.
#include "mem.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "act.h"
#include "act_move.h"
#include "adventure.h"
#include "affects.h"
#include "ban.h"
#include "clans.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "druid.h"
#include "fight.h"
#include "group.h"
#include "hunt.h"
#include "iterator_stack.h"
#include "login.h"
#include "lookup.h"
#include "lua_qev_lib.h"
#include "movement.h"
#include "weather.h"
#include "mudstate.h"
#include "names.h"
#include "nanny.h"
#include "objects.h"
#include "periodic_standins.h"
#include "riding.h"
#include "script_vars.h"
#include "tracks.h"
#include "service_standins.h"
#include "util.h"

// Owns the heads of the world's lists and makes and unmakes the records in them. Texts start as
// one shared empty string, which lets release treat set and unset fields alike. Deletion cascades:
// an area deletes its rooms, a room its exits, resets and contents, and a prototype removes its
// live copies. The order inside those destructors matters, because the helpers they call still
// read the record and the shared lists. Loops whose body may remove further records keep their
// cursor in an IteratorGuard.
CHAR_DATA* char_list;
CHAR_DATA* player_list;
OBJ_DATA* object_list;
AREA_DATA* area_first;
AREA_DATA* area_last;
WorldTotals world_totals;
// Raised by ~ROOM_INDEX_DATA around the destruction of contents, entrances and portals, so that
// code called from there can tell a room is going away.
bool removing_room;
HELP_DATA* help_first;
HELP_DATA* help_last;
CLAN_DATA* clan_first;
CLAN_DATA* clan_last;
RACE_DATA* default_race;
RACE_DATA* unique_race;

namespace {

FF_ALLOCATOR& allocator()
{
    return FF_ALLOCATOR::instance();
}

char* empty_text()
{
    // The cast only fits the fields' type. Many records share this one string, so its characters
    // must not be written through a field; give the field a new text instead.
    return const_cast<char*>(shared_empty_string());
}

void release(char*& text)
{
    // The text may be the shared empty string, which goes to release_string like any other; only
    // null is skipped.
    if (text)
        release_string(text);
    // The field stays readable and can be released again, as happens to the owner of a player's
    // corpse in ~OBJ_DATA.
    text = empty_text();
}

void log_missing(const char* type, const char* list, const char* owner, const char* link)
{
    // Reports a broken list without stopping: the callers go on with the deletion. The arguments
    // are plain words for the log, such as "EXIT_DATA", "entrances", "to_room", "next".
    log_bug("SLLIST_DEL: Previous item not found. Parameters: %s, %s, %s, %s, %s", type, list, "this", owner, link);
}

void init_char_common(CHAR_COMMON& c)
{
    c.name = c.short_descr = c.long_descr = empty_text();
}

void release_char_common(CHAR_COMMON& c)
{
    release(c.name);
    release(c.short_descr);
    release(c.long_descr);
    c.description.clear(true);
}

void init_obj_common(OBJ_COMMON& o)
{
    o.name = o.short_descr = o.long_descr = empty_text();
}

// Takes the head by reference, so the owner's list is empty (null) when this returns.
void free_extra_descriptions(EXTRA_DESCR_DATA*& list)
{
    while (list) {
        // Read before the delete, after which the record's link is gone.
        EXTRA_DESCR_DATA* next = list->next;
        delete list;
        list = next;
    }
}

void release_obj_common(OBJ_COMMON& o)
{
    release(o.name);
    release(o.short_descr);
    release(o.long_descr);
    free_extra_descriptions(o.extra_descr);
    o.affected.clear();
}

// Removes every reset of every room for which drop(reset) says so. The
// predicate sees the resets in list order, so it can remember what a
// removed reset gave out.
template <class Predicate>
void prune_resets(Predicate drop)
{
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket) {
        for (ROOM_INDEX_DATA* room = room_index_bucket(bucket); room; room = room->next) {
            // Points at the link that leads to the current reset, so removing the first one needs
            // no special case.
            RESET_DATA** link = &room->resets;
            while (*link) {
                RESET_DATA* reset = *link;
                // After a removal link stays where it is, since it already leads to the next
                // reset; it moves on only past a reset that is kept.
                if (drop(reset)) {
                    *link = reset->next;
                    delete reset;
                } else {
                    link = &reset->next;
                }
            }
        }
    }
}

// Takes a record out of a list with head and tail; false when it is not there.
template <class T>
bool unlink_head_tail(T*& head, T*& tail, T* record)
{
    // Trails one record behind, because a removed last record leaves its predecessor as the new
    // tail.
    T* previous = nullptr;
    T** link = &head;
    while (*link && *link != record) {
        previous = *link;
        link = &(*link)->next;
    }
    if (!*link)
        return false;
    *link = record->next;
    // For the only record previous is still null, so head and tail both end up null.
    if (tail == record)
        tail = previous;
    // Leaves no link into the old list. The destructors of clans and helps also test next to see
    // whether a record is listed.
    record->next = nullptr;
    return true;
}

// Takes an exit off its to-room's list of entrances.
void unlink_entrance(EXIT_DATA* exit)
{
    // The exit must have a to-room; the callers test that first. They also change to_room only
    // afterwards, as it is what leads to the list.
    EXIT_DATA** link = &exit->to_room->entrances;
    while (*link && *link != exit)
        link = &(*link)->next;
    if (*link)
        *link = exit->next;
    else
        log_missing("EXIT_DATA", "entrances", "to_room", "next");
    // Cleared even when the exit was not found, so a later link can't carry the old room's list
    // along.
    exit->next = nullptr;
}

} // namespace

// ---------------------------------------------------------------------------

AREA_DATA::AREA_DATA()
{
    allocator().inc_object_count(MC_AREA_DATA);
    // A new area is its own source. ~ROOM_INDEX_DATA compares a mobile's area with this field to
    // tell natives from strangers.
    source = this;
    name = rus_name = file_name = location_text = credits = version_text = reset_message = empty_text();
    ++world_totals.areas;
}

AREA_DATA::~AREA_DATA()
{
    allocator().dec_object_count(MC_AREA_DATA);
    forget_path_searches();
    // Runs while the area's fields are intact, since each room reads source, room_count and
    // recall_room as it goes. The loop ends only because a room unlinks itself through its area
    // pointer, so the rooms in this list must have that pointer set to this area.
    while (rooms)
        delete rooms; // the room takes itself out of this list
    // The result is ignored on purpose, unlike for clans and helps, where a listed record that is
    // not found gets logged.
    unlink_head_tail(area_first, area_last, this); // an area may never have been listed
    next = nullptr;
    Event::Release(events);
    events = nullptr;
    delete climate;
    climate = nullptr;
    --world_totals.areas;
    release(name);
    release(rus_name);
    release(file_name);
    release(location_text);
    release(credits);
    release(version_text);
    release(reset_message);
}

// ---------------------------------------------------------------------------

CHAR_DATA::CHAR_DATA()
{
    allocator().inc_object_count(MC_CHAR_DATA);
    init_char_common(*this);
    remember = prefix = empty_text();
    valid = true;
}

CHAR_DATA::~CHAR_DATA()
{
    allocator().dec_object_count(MC_CHAR_DATA);
    script_record_forget(this);
    // The links to other characters are cut only for a record still marked valid; the releases
    // further down run in either case.
    if (valid) {
        unlink_rider(this, false);
        // The constructor does not count mobiles, so the total may not include this one; the test
        // keeps it from going below zero.
        if (is_npc() && world_totals.npcs > 0)
            --world_totals.npcs;
        // Cleared before the helpers below run, so one that looks at valid sees a character
        // already on its way out.
        valid = false;
        if (is_pc()) {
            dismiss_pet(this);
            dismiss_undead_servants(this);
        }
        stop_all_followers(this);
        abandon_pet(this);
        group_forget(this);
        forget_guard_links(this);
    }
    valid = false;

    // The whole state is saved and put back, not just the one bit cleared: if an outer extraction
    // had already set MUD_EXTRACTING, it must stay set after this.
    const int64_t saved_state = mud_state;
    mud_state |= MUD_EXTRACTING;
    destroy_object_list(carrying);
    mud_state = saved_state;

    release(remember);
    release(prefix);
    // Only player data made for this character is its to free. Its forests
    // must not keep pointing at a record that is gone, however it left.
    if (pcdata && pcdata->owner == this) {
        // Has to precede the delete of pcdata, while the player data is still there to be read.
        release_forests(this);
        delete pcdata;
    }
    pcdata = nullptr;
    affected.clear();
    // A mobile may share its prototype's event list. That list belongs to the prototype, so only a
    // list of the mobile's own is released here.
    if (events && !(prototype && prototype->events == events))
        Event::Release(events);
    events = nullptr;
    // Areas may remember a player by pointer; those pointers are cleared so none outlives the
    // record.
    if (!is_npc())
        for (AREA_DATA* area = area_first; area; area = area->next)
            if (area->referenced_player == this)
                area->referenced_player = nullptr;
    release_char_common(*this);
}

// ---------------------------------------------------------------------------

CHAT_DATA::CHAT_DATA()
{
    allocator().inc_object_count(MC_CHAT_DATA);
}

CHAT_DATA::~CHAT_DATA()
{
    allocator().dec_object_count(MC_CHAT_DATA);
}

// ---------------------------------------------------------------------------

CLAN_DATA::CLAN_DATA()
{
    allocator().inc_object_count(MC_CLAN_DATA);
    name = who_name = empty_text();
    for (auto& form : rank_names)
        for (char*& rank : form)
            rank = empty_text();
    for (int i = 0; i < SOCIALS; ++i)
        social_names[i] = socials[i] = empty_text();
    // The diplomacy part needs a way back to its clan, and a clan sets it once here.
    diplomacy.owner = this;
    // The default texts are copies, not literals, because the destructor and any later change hand
    // them to release_string.
    recall_message = dup_string("$n молится о перемещении!");
    recall_leave_message = dup_string("$n мгновенно исчезает.");
    crucifix_long_descr = dup_string(CLAN_CRUCIFIX_LONG_DESCR);
    crucifix_description = dup_string(CLAN_CRUCIFIX_DESCRIPTION);
    valid = true;
}

CLAN_DATA::~CLAN_DATA()
{
    allocator().dec_object_count(MC_CLAN_DATA);
    valid = false;
    // The clan owns its member records. The next link is read first, as the delete takes it away.
    while (members) {
        CLANPLR_DATA* next_member = members->next;
        delete members;
        members = next_member;
    }
    // A clan that was never listed matches none of the three tests and is skipped. A listed one is
    // first, last or has a next, so failing to find it means a damaged list and is logged.
    if ((clan_first == this || next || clan_last == this) && !unlink_head_tail(clan_first, clan_last, this))
        log_missing("CLAN_DATA", "clan_list", "clan_list", "next");
    diplomacy.entries.clear();
    release(name);
    release(who_name);
    release(recall_message);
    release(recall_leave_message);
    release(crucifix_long_descr);
    release(crucifix_description);
    for (auto& form : rank_names)
        for (char*& rank : form)
            release(rank);
    for (int i = 0; i < SOCIALS; ++i) {
        release(social_names[i]);
        release(socials[i]);
    }
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------

EXIT_DATA::EXIT_DATA()
{
    allocator().inc_object_count(MC_EXIT_DATA);
    keyword = empty_text();
    ++world_totals.exits;
    // Reported whenever an exit appears, disappears or changes its target, since each of these
    // changes which rooms connect.
    room_graph_changed();
}

// Delegates to the plain constructor first, so the counting is done once and matches the
// destructor. A null to gives an exit that leads nowhere and stands in no entrance list.
EXIT_DATA::EXIT_DATA(ROOM_INDEX_DATA* from, int dir, ROOM_INDEX_DATA* to, int64_t flags) : EXIT_DATA()
{
    if (to) {
        // Pushed at the front, so the newest entrance comes first. The exit's own next field is
        // the link, which is why an exit can be in only one room's list.
        next = to->entrances;
        to->entrances = this;
        to_room = to;
        vnum = to->vnum;
    }
    // Current and reset flags start out equal.
    exit_info = rs_flags = flags;
    direction = slot = dir;
    from_room = from;
    // A direction out of range leaves the from-room's array alone; the exit still remembers
    // from_room and slot, and the destructor repeats the range test.
    if (from && dir >= 0 && dir < MAX_DIRECTIONS)
        from->exit[dir] = this;
}

EXIT_DATA::~EXIT_DATA()
{
    room_graph_changed();
    release(keyword);
    // Unlinking needs to_room, so it is cleared only afterwards.
    if (to_room) {
        unlink_entrance(this);
        to_room = nullptr;
    }
    // The slot may meanwhile hold another exit; it is emptied only if it still points at this one.
    if (from_room && slot >= 0 && slot < MAX_DIRECTIONS && from_room->exit[slot] == this)
        from_room->exit[slot] = nullptr;
    from_room = nullptr;
    --world_totals.exits;
    allocator().dec_object_count(MC_EXIT_DATA);
}

// For an exit without a to-room. It does not leave an old entrance list as retarget does: next
// would be overwritten and the rest of that list cut off. The exit's vnum is not changed either.
void EXIT_DATA::link_to_room(ROOM_INDEX_DATA* room)
{
    if (!room)
        return;
    room_graph_changed();
    to_room = room;
    next = room->entrances;
    room->entrances = this;
}

void EXIT_DATA::retarget(ROOM_INDEX_DATA* room)
{
    // Covers null to null as well, and avoids a needless report of a changed graph.
    if (room == to_room)
        return;
    room_graph_changed();
    if (to_room)
        unlink_entrance(this);
    next = nullptr;
    // With a null room the exit stays in its from-room but leads nowhere, with vnum 0 and no
    // entrance list.
    to_room = room;
    vnum = room ? room->vnum : 0;
    if (room) {
        next = room->entrances;
        room->entrances = this;
    }
}

// ---------------------------------------------------------------------------

EXTRA_DESCR_DATA::EXTRA_DESCR_DATA()
{
    allocator().inc_object_count(MC_EXTRA_DESCR_DATA);
    keyword = empty_text();
    valid = true;
}

EXTRA_DESCR_DATA::~EXTRA_DESCR_DATA()
{
    allocator().dec_object_count(MC_EXTRA_DESCR_DATA);
    valid = false;
    release(keyword);
}

// ---------------------------------------------------------------------------

HOME_DATA::HOME_DATA(ROOM_INDEX_DATA* bound_room)
{
    // set_room calls back into the room's set_home, which adds the reference; a home bound to a
    // room therefore starts with a count of 1.
    set_room(bound_room);
}

HOME_DATA::~HOME_DATA()
{
    // Frees only the name in memory. The file on disk is removed by set_room, and not by this
    // destructor.
    if (area_file_name)
        release_string(area_file_name);
}

void HOME_DATA::set_room(ROOM_INDEX_DATA* new_room)
{
    // Done before the early return, so a room whose home pointer differs is corrected even when
    // the home already names that room. The two calls do not loop: set_home returns at once when
    // the pointer is already right.
    if (new_room)
        new_room->set_home(this);
    if (room == new_room)
        return;
    // The home's file is named after its entrance; a home that moves
    // leaves no stale file behind.
    if (room && area_file_name) {
        // Both the file on disk and its name go while the name still describes the old entrance;
        // the new name is built below.
        remove(area_file_name);
        release_string(area_file_name);
        area_file_name = nullptr;
    }
    room = new_room;
    // An area without a file name has no folder for the home's file.
    if (!new_room || !new_room->area || !new_room->area->file_name || !*new_room->area->file_name)
        return;
    std::string name = new_room->area->file_name;
    // Only the last extension is cut. An area file "town.are" and room 3001 give
    // "town/home_3001.are"; a name without a dot is used whole.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    name += "/home_" + std::to_string(new_room->vnum) + ".are";
    area_file_name = dup_string(name.c_str());
}

// references counts the rooms whose home pointer names the home, while the home's own room field
// names just one of them, the entrance. Passing null detaches the room.
void ROOM_INDEX_DATA::set_home(HOME_DATA* new_home)
{
    if (home == new_home)
        return;
    room_graph_changed();
    if (HOME_DATA* old = home) {
        --old->references;
        // Emptied before the old home is told, so the room no longer names a home that may be
        // deleted a few lines on.
        home = nullptr;
        // If this room was the entrance, set_room(nullptr) removes the home's file and clears its
        // room. It must come before the delete, which would leave the file behind.
        if (old->room == this)
            old->set_room(nullptr);
        // Other rooms may still belong to the home; it goes with the last of them.
        if (old->references <= 0)
            delete old;
    }
    home = new_home;
    if (new_home)
        ++new_home->references;
}

// ---------------------------------------------------------------------------
// Text setters. The copy is made before the old text goes, so a record may
// be given its own text.

namespace {

void replace_text(char*& field, const char* text)
{
    // The field itself must not be null-tested elsewhere for this to work: it is expected to hold
    // at least the shared empty string, set by the constructor.
    char* copy = dup_string(text);
    release_string(field);
    field = copy;
}

} // namespace

// The text setters of characters and mobile prototypes work alike: replace the text, then run
// complete_texts, which therefore sees the new one. Assigning a field directly would skip that
// step.
void CHAR_DATA::set_name(const char* text)
{
    replace_text(name, text);
    MOB_INDEX_DATA::complete_texts(this);
}

void CHAR_DATA::set_short_descr(const char* text)
{
    replace_text(short_descr, text);
    MOB_INDEX_DATA::complete_texts(this);
}

void CHAR_DATA::set_long_descr(const char* text)
{
    replace_text(long_descr, text);
    MOB_INDEX_DATA::complete_texts(this);
}

void MOB_INDEX_DATA::set_name(const char* text)
{
    replace_text(name, text);
    complete_texts(this);
}

void MOB_INDEX_DATA::set_short_descr(const char* text)
{
    replace_text(short_descr, text);
    complete_texts(this);
}

void MOB_INDEX_DATA::set_long_descr(const char* text)
{
    replace_text(long_descr, text);
    complete_texts(this);
}

// These setters sit in the common base, so objects and object prototypes share them.
void OBJ_COMMON::set_name(const char* text)
{
    replace_text(name, text);
    OBJ_INDEX_DATA::complete_texts(this, false);
}

void OBJ_COMMON::set_short_descr(const char* text)
{
    replace_text(short_descr, text);
    OBJ_INDEX_DATA::complete_texts(this, false);
}

void OBJ_COMMON::set_long_descr(const char* text)
{
    replace_text(long_descr, text);
    OBJ_INDEX_DATA::complete_texts(this, false);
}

void OBJ_COMMON::set_descr(const String& text)
{
    // description is a String and manages its own memory, so no copy or release is needed here.
    description = text;
    OBJ_INDEX_DATA::complete_texts(this, false);
}

// ---------------------------------------------------------------------------

MOB_INDEX_DATA::MOB_INDEX_DATA()
{
    allocator().inc_object_count(MC_MOB_INDEX_DATA);
    init_char_common(*this);
    ++world_totals.mob_prototypes;
}

MOB_INDEX_DATA::~MOB_INDEX_DATA()
{
    allocator().dec_object_count(MC_MOB_INDEX_DATA);

    CHAR_DATA* cursor;
    {
        // Removing one character can take others with it, possibly the one saved as next. The
        // cursor is registered with the list's iterators for that reason; a plain local pointer
        // could be left on a deleted record.
        IteratorGuard<CHAR_DATA> guard(character_iterators, cursor, char_list);
        while (cursor) {
            CHAR_DATA* ch = cursor;
            // Moved on before any work, as ch may be gone by the end of the pass.
            cursor = ch->next;
            // The shared list is released once, further down. A mobile still pointing at it after
            // losing its prototype would fail the sharing test in ~CHAR_DATA and release it a
            // first time there.
            if (events && ch->events == events)
                ch->events = nullptr;
            if (ch->prototype != this)
                continue;
            // The fight ends and the room is told while the mobile still stands in it with its
            // names.
            cease_fighting(ch);
            ::act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n исчезает.");
            // Cleared before the removal, so nothing that runs there reaches the prototype being
            // destroyed.
            ch->prototype = nullptr;
            remove_char_from_world(ch);
        }
    }

    index_remove_mob(this);

    // Object prototypes may name this mobile as their maker; the pointer is dropped and the
    // prototype itself stays.
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket)
        for (OBJ_INDEX_DATA* proto = obj_index_bucket(bucket); proto; proto = proto->next)
            if (proto->maker == this)
                proto->maker = nullptr;

    // An 'M' reset of this mobile takes the equipment and inventory resets
    // after it with it, and the 'P' resets that fill what those gave out.
    Vector<int> given_out;
    // True while the resets being read belong to a removed 'M' reset. It is state kept between
    // calls of the predicate, which relies on list order.
    bool after_removed_m = false;
    prune_resets([&](RESET_DATA* reset) {
        switch (reset->command) {
        case 'M':
            // With vnum 3000, the run M 3000, E 3020, G 3021, P into 3021, M 3001, E 3022 loses
            // its first four resets. M 3001 turns the flag off, so the last two stay.
            after_removed_m = reset->arg1 == vnum;
            return after_removed_m;
        case 'E':
        case 'G':
        case 'S':
            // Remembers what the mobile would have been given, for the 'P' case below.
            if (after_removed_m)
                given_out.push_back(reset->arg1);
            return after_removed_m;
        // arg3 names the container to be filled. The flag is left unchanged, so an 'E' or 'G' that
        // follows a 'P' still counts as the same mobile's.
        case 'P':
            for (int given : given_out)
                if (reset->arg3 == given)
                    return true;
            return false;
        default:
            // Any other command ends the run of resets that belong to the mobile.
            after_removed_m = false;
            return false;
        }
    });

    // By now no mobile in char_list points at this list; the loop above has detached them.
    Event::Release(events);
    events = nullptr;
    if (shop) {
        delete shop;
        shop = nullptr;
    }
    --world_totals.mob_prototypes;
    spells.clear();
    release_char_common(*this);
}

// ---------------------------------------------------------------------------

OBJ_DATA::OBJ_DATA()
{
    allocator().inc_object_count(MC_OBJ_DATA);
    init_obj_common(*this);
    owner = empty_text();
    valid = true;
}

OBJ_DATA::~OBJ_DATA()
{
    allocator().dec_object_count(MC_OBJ_DATA);
    script_record_forget(this);
    // Texts and events are released once, while the record is valid; what follows the block works
    // on fields that can be cleared twice. Nothing here takes the object out of object_list or
    // away from its holder, so that has to happen before the delete.
    if (valid) {
        release_obj_common(*this);
        if (item_type == ITEM_CORPSE_PC)
            release(owner);
        // As with mobiles, a list shared with the prototype is left for the prototype to release.
        if (events && !(prototype && prototype->events == events))
            Event::Release(events);
        events = nullptr;
        valid = false;
    }
    release(owner);
    extra_values.clear();
    affected.clear();
    description.clear(true);
}

// Follows in_obj to the top: for a ring in a pouch in a bag it gives the bag, and for an object in
// no container the object itself.
OBJ_DATA* OBJ_DATA::outermost()
{
    OBJ_DATA* outer = this;
    while (outer->in_obj)
        outer = outer->in_obj;
    return outer;
}

CHAR_DATA* OBJ_DATA::top_carrier()
{
    // Null when the outermost object is carried by nobody, for example when it lies in a room.
    return outermost()->carried_by;
}

// ---------------------------------------------------------------------------

OBJ_INDEX_DATA::OBJ_INDEX_DATA()
{
    allocator().inc_object_count(MC_OBJ_INDEX_DATA);
    init_obj_common(*this);
    material = owner_text = rus_name = empty_text();
    // Each message slot gets the shared empty string, so the release loop in the destructor can
    // run over all of them.
    for (char*& message : messages)
        message = empty_text();
    ++world_totals.obj_prototypes;
    valid = true;
}

OBJ_INDEX_DATA::~OBJ_INDEX_DATA()
{
    allocator().dec_object_count(MC_OBJ_INDEX_DATA);
    release(material);
    release(owner_text);
    release(rus_name);
    for (char*& message : messages)
        release(message);

    OBJ_DATA* cursor;
    {
        // Destroying a container can also destroy what is in it, which may be the next object of
        // the list; the registered cursor allows for that.
        IteratorGuard<OBJ_DATA> guard(object_iterators, cursor, object_list);
        while (cursor) {
            OBJ_DATA* obj = cursor;
            cursor = obj->next;
            if (obj->prototype != this)
                continue;
            // Detached before the prototype pointer is cleared, because ~OBJ_DATA recognises a
            // shared list only through the prototype and would otherwise release it.
            if (events && obj->events == events)
                obj->events = nullptr;
            // top_carrier looks through containers, so a player hears of a lost object inside a
            // bag too. The name is taken before the object goes; objects nobody carries vanish
            // without a message.
            if (CHAR_DATA* carrier = obj->top_carrier()) {
                char name[4608];
                gram_string(name, obj->short_descr, '1');
                print_to_char(carrier, "%s исчезает.\r\n", name);
            }
            // Code run by the destruction must not reach a prototype that is already partly
            // released.
            obj->prototype = nullptr;
            destroy_object(obj);
        }
    }

    index_remove_obj(this);

    prune_resets([&](RESET_DATA* reset) {
        switch (reset->command) {
        case 'E':
        case 'G':
        case 'O':
        case 'S':
            return reset->arg1 == vnum;
        case 'P':
            // A 'P' reset is void when either side is missing: arg1 is the object put in, arg3 the
            // container it goes into.
            return reset->arg1 == vnum || reset->arg3 == vnum;
        default:
            return false;
        }
    });

    Event::Release(events);
    events = nullptr;
    --world_totals.obj_prototypes;
    release_obj_common(*this);
    description.clear(true);
    valid = false;
}

// ---------------------------------------------------------------------------

PC_DATA::PC_DATA()
{
    allocator().inc_object_count(MC_PC_DATA);
    prompt = "{c<{w%h{c/{R%H{chp {w%m{c/{B%M{cmana {w%v{c/{y%V{cmv {w%e{c> {R%B %S{w";
    title = afk_message = visible_list = blacklist = bamfin = bamfout = email = password_hash = granted = empty_text();
    for (int i = 0; i < MAX_ALIAS; ++i)
        alias[i] = alias_sub[i] = empty_text();
    // Starting from the current time and not from zero, a new player's intervals are measured from
    // creation.
    for (int64_t& stamp : timestamps)
        stamp = current_time;
    valid = true;
}

PC_DATA::~PC_DATA()
{
    allocator().dec_object_count(MC_PC_DATA);
    valid = false;
    // Listed by address so that one loop can release them and reset the pointers. A new text field
    // must be added both here and to the constructor's chain, or it leaks or is released
    // uninitialised.
    for (char** text :
         {&title, &afk_message, &visible_list, &blacklist, &bamfin, &bamfout, &email, &password_hash, &granted})
        release(*text);
    for (int i = 0; i < MAX_ALIAS; ++i) {
        release(alias[i]);
        release(alias_sub[i]);
    }
    // The chat, dream and note records and the saved skills belong to the player; delete accepts
    // null, so absent ones need no test.
    delete chat;
    chat = nullptr;
    delete dream;
    dream = nullptr;
    delete note_in_progress;
    note_in_progress = nullptr;
    delete[] saved_skills;
    saved_skills = nullptr;
    quest_list_clear(quests);
    for (NoteList& list : note_lists)
        list.entries.clear();
    // The head moves on before the delete, so the list stays consistent at each step.
    while (PENALTY_DATA* penalty = penalties) {
        penalties = penalty->next;
        delete penalty;
    }
}

PC_DATA* new_pc_data(CHAR_DATA* ch)
{
    PC_DATA* pc = NEW_RECORD PC_DATA;
    // The back link decides ownership: ~CHAR_DATA deletes player data only when owner is that
    // character. An earlier pcdata of ch is not freed here.
    pc->owner = ch;
    ch->pcdata = pc;
    return pc;
}

int next_mobile_number()
{
    // The first number given is 1, and the count starts afresh with each run of the program.
    static int last_number = 0;
    return ++last_number;
}

unsigned next_player_id()
{
    static unsigned last_id = 0;
    const unsigned now = unsigned(current_time);
    // Follows the clock but never repeats within a run: two calls at time 1000 give 1000 and 1001,
    // a third at 1001 gives 1002, and one at 1010 gives 1010.
    last_id = now > last_id ? now : last_id + 1;
    return last_id;
}

// Returns null in every case, so a caller can drop the path and return or assign the result in one
// statement. Only walk_text is released; walk_point is merely cleared with it.
char* drop_walk_path(DESCRIPTOR_DATA* d)
{
    if (!d)
        return nullptr;
    if (d->walk_text)
        release_string(d->walk_text);
    d->walk_text = d->walk_point = nullptr;
    return nullptr;
}

// ---------------------------------------------------------------------------

RACE_DATA::RACE_DATA()
{
    allocator().inc_object_count(MC_RACE_DATA);
    name = rus_name = rus_name_female = hate = like = empty_text();
    // Copied because the destructor releases these texts and a race may be given others.
    walk_in = dup_string("приходит");
    walk_out = dup_string("уходит");
    valid = true;
}

RACE_DATA::~RACE_DATA()
{
    allocator().dec_object_count(MC_RACE_DATA);
    valid = false;
    // The race leaves race_list and the two global pointers before its parts are freed, so a
    // search can't meet a half-destroyed race. default_race or unique_race may be null after this.
    race_list.remove_value(this);
    if (default_race == this)
        default_race = nullptr;
    if (unique_race == this)
        unique_race = nullptr;
    delete pc_race;
    pc_race = nullptr;
    spells.clear();
    release(hate);
    release(like);
    release(name);
    release(rus_name);
    release(rus_name_female);
    release(walk_in);
    release(walk_out);
}

// ---------------------------------------------------------------------------

RESET_DATA::RESET_DATA()
{
    allocator().inc_object_count(MC_RESET_DATA);
    // Only the count is kept here; unlinking a reset from its room is up to whoever deletes it, as
    // prune_resets does.
    ++world_totals.resets;
}

RESET_DATA::~RESET_DATA()
{
    allocator().dec_object_count(MC_RESET_DATA);
    --world_totals.resets;
}

// ---------------------------------------------------------------------------

ROOM_INDEX_DATA::ROOM_INDEX_DATA()
{
    allocator().inc_object_count(MC_ROOM_INDEX_DATA);
    name = empty_text();
    ++world_totals.rooms;
    // Reported at both ends of a room's life, for a room without exits too.
    room_graph_changed();
}

ROOM_INDEX_DATA::~ROOM_INDEX_DATA()
{
    allocator().dec_object_count(MC_ROOM_INDEX_DATA);
    // The room's forest goes with it, out of its druid's list too.
    if (forest)
        forest_remove(forest, nullptr);
    // The spells cast here end without a word: nobody stays to hear them.
    sustained_spells_clear(sustained_spells);
    delete track;
    track = nullptr;
    owners.clear();

    // People: the area's own mobiles go with the room; charmed mobiles of
    // other areas and players are moved out. A room the world falls back to
    // is never its own refuge.
    AREA_DATA* home_area = area ? area->source : nullptr;
    CHAR_DATA* cursor;
    {
        // First pass: mobiles only. A removal can take other people of the room along, hence the
        // registered cursor.
        IteratorGuard<CHAR_DATA> guard(room_people_iterators, cursor, people);
        while (cursor) {
            CHAR_DATA* ch = cursor;
            cursor = ch->next_in_room;
            if (!ch->is_npc())
                continue;
            // Needs a master, a prototype and a different home area. An uncharmed mobile from
            // another area is therefore removed with the room, as is one without a prototype.
            bool foreign_charmed = ch->master && ch->prototype && ch->prototype->area != home_area;
            if (!foreign_charmed)
                remove_char_from_world(ch);
        }
    }
    // This room is still in the index here, so the lookup can return the very room being
    // destroyed.
    ROOM_INDEX_DATA* temple = get_room_index(ROOM_VNUM_TEMPLE);
    ROOM_INDEX_DATA* altar = get_room_index(ROOM_VNUM_ALTAR);
    if (temple == this)
        temple = nullptr;
    if (altar == this)
        altar = nullptr;
    {
        // Second pass: whoever is left, meaning players and charmed strangers.
        IteratorGuard<CHAR_DATA> guard(room_people_iterators, cursor, people);
        while (cursor) {
            CHAR_DATA* ch = cursor;
            cursor = ch->next_in_room;
            bool damned = ch->pcdata && ch->pcdata->is_damned();
            // The damned go to the temple and others to the altar; if the first choice is missing,
            // the other room serves both.
            ROOM_INDEX_DATA* refuge = damned ? temple : altar;
            if (!refuge)
                refuge = damned ? altar : temple;
            // With neither room available the character is still taken out and ends up in no room,
            // since its in_room must not outlive this one.
            if (refuge)
                transfer_char(ch, refuge, true);
            else
                ch->remove_from_room(true);
        }
    }

    removing_room = true;
    // Always takes the head, so it ends only because destroy_object removes the object from this
    // list.
    while (contents)
        destroy_object(contents);
    removing_room = false;

    // Taken out of the index only after the people have left, so that code run by the moves could
    // still find the room by its number.
    index_remove_room(this);
    if (area) {
        ROOM_INDEX_DATA** link = &area->rooms;
        while (*link && *link != this)
            link = &(*link)->next_in_area;
        if (*link)
            *link = next_in_area;
        else
            log_missing("ROOM_INDEX_DATA", "rooms", "area", "next_in_area");
        next_in_area = nullptr;
        --area->room_count;
        // An area must not recall into a room that is gone; both the pointer and the number are
        // reset.
        if (area->recall_room == this) {
            area->recall_room = nullptr;
            area->recall_vnum = 0;
        }
    }

    removing_room = true;
    while (entrances)
        delete entrances; // each exit takes itself off this list
    // The flag saves a walk through the whole object list for rooms no portal leads to. Portals
    // are matched by the room number in value[3].
    if (room_flags & ROOM_PORTALS) {
        OBJ_DATA* obj_cursor;
        IteratorGuard<OBJ_DATA> guard(object_iterators, obj_cursor, object_list);
        while (obj_cursor) {
            OBJ_DATA* obj = obj_cursor;
            obj_cursor = obj->next;
            if (obj->item_type == ITEM_PORTAL && obj->value[3] == vnum)
                destroy_object(obj);
        }
    }
    removing_room = false;

    // What remains are exits leading elsewhere: one leading back into this room went with the
    // entrances, and its destructor emptied the slot. Clearing slot and from_room first keeps the
    // exit's destructor from touching this array.
    for (EXIT_DATA*& door : exit) {
        if (door) {
            EXIT_DATA* going = door;
            door = nullptr;
            going->from_room = nullptr;
            delete going;
        }
    }
    free_extra_descriptions(extra_descr);
    while (resets) {
        RESET_DATA* next_reset = resets->next;
        delete resets;
        resets = next_reset;
    }

    invalidate_lua_rooms(this);
    // Done while the room still has its name and number.
    get_script_var_store().StoreRoom(this);
    Event::Release(events);
    events = nullptr;

    release(name);
    // Characters outside the room may remember it. A kept room becomes the temple, which is null
    // if the temple is missing or is this room; a saved room is simply forgotten.
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next) {
        if (ch->is_pc() && ch->kept_room == this)
            ch->kept_room = temple;
        if (ch->is_pc() && ch->pet && ch->pet->kept_room == this)
            ch->pet->kept_room = temple;
        if (ch->saved_room == this)
            ch->saved_room = nullptr;
    }

    if (HOME_DATA* bound = home) {
        // The home may outlive the room through its other rooms, so it is marked before the link
        // is cut.
        bound->flags |= HOME_ROOM_GONE;
        home = nullptr;
        --bound->references;
        // Cleared directly and not through set_room, so the home's file on disk is left where it
        // is.
        if (bound->room == this)
            bound->room = nullptr;
        if (bound->references <= 0)
            delete bound;
    }

    --world_totals.rooms;
    room_graph_changed();
    description.clear(true);
    night_description.clear(true);
    owner_text.clear(true);
    master.clear(true);
}

// ---------------------------------------------------------------------------

SHOP_DATA::SHOP_DATA()
{
    allocator().inc_object_count(MC_SHOP_DATA);
    ++world_totals.shops;
}

SHOP_DATA::~SHOP_DATA()
{
    allocator().dec_object_count(MC_SHOP_DATA);
    --world_totals.shops;
}

// ---------------------------------------------------------------------------
// Records whose fields their owners give.

AUCTION_DATA::AUCTION_DATA()
{
    allocator().inc_object_count(MC_AUCTION_DATA);
    valid = true;
}

AUCTION_DATA::~AUCTION_DATA()
{
    allocator().dec_object_count(MC_AUCTION_DATA);
    valid = false;
}

CLANPLR_DATA::CLANPLR_DATA()
{
    allocator().inc_object_count(MC_CLANPLR_DATA);
}

CLANPLR_DATA::~CLANPLR_DATA()
{
    allocator().dec_object_count(MC_CLANPLR_DATA);
}

// Finds the clan's record of a player or makes one; null for mobiles and for players without a
// clan.
CLANPLR_DATA* clan_member_record(CHAR_DATA* player)
{
    if (!player || player->is_npc() || !player->pcdata || !player->pcdata->clan)
        return nullptr;
    CLAN_DATA* clan = player->pcdata->clan;
    // The search by name comes first, so asking twice does not add a second record.
    if (CLANPLR_DATA* member = clan_member_by_name(player->name, clan))
        return member;
    auto* member = NEW_RECORD CLANPLR_DATA;
    // Filled before it is linked, so the list never shows an empty record.
    clan_member_fill(player, member);
    member->next = clan->members;
    clan->members = member;
    // Raised only when a record is added, together with the list.
    clan->member_count++;
    return member;
}

HELP_AREA::HELP_AREA()
{
    allocator().inc_object_count(MC_HELP_AREA);
    file_name = empty_text();
}

HELP_AREA::~HELP_AREA()
{
    allocator().dec_object_count(MC_HELP_AREA);
    release(file_name);
}

HELP_DATA::HELP_DATA()
{
    allocator().inc_object_count(MC_HELP_DATA);
    keyword = empty_text();
    ++world_totals.helps;
    valid = true;
}

HELP_DATA::~HELP_DATA()
{
    allocator().dec_object_count(MC_HELP_DATA);
    --world_totals.helps;
    // The same test as for clans, with valid added: a help already marked invalid is not looked
    // for in the list.
    if (valid && (help_first == this || next || help_last == this) && !unlink_head_tail(help_first, help_last, this))
        log_missing("HELP_DATA", "help_list", "help_list", "next");
    valid = false;
    release(keyword);
}

MURDER_DATA::MURDER_DATA()
{
    allocator().inc_object_count(MC_MURDER_DATA);
}

MURDER_DATA::~MURDER_DATA()
{
    allocator().dec_object_count(MC_MURDER_DATA);
}

NOTE_DATA::NOTE_DATA()
{
    allocator().inc_object_count(MC_NOTE_DATA);
    valid = true;
}

NOTE_DATA::~NOTE_DATA()
{
    allocator().dec_object_count(MC_NOTE_DATA);
    valid = false;
}

PCRACE_DATA::PCRACE_DATA()
{
    allocator().inc_object_count(MC_PCRACE_DATA);
    who_name = rus_who_name = not_classes = spoken_language = empty_text();
    // The race file leaves out these values, so they are its defaults.
    for (int i = 0; i < MAX_STATS; ++i) {
        min_stats[i] = 13;
        max_stats[i] = 18;
    }
    valid = true;
}

PCRACE_DATA::~PCRACE_DATA()
{
    allocator().dec_object_count(MC_PCRACE_DATA);
    valid = false;
    release(who_name);
    release(rus_who_name);
    release(not_classes);
    release(spoken_language);
    skills.clear();
}

PENALTY_DATA::PENALTY_DATA()
{
    allocator().inc_object_count(MC_PENALTY_DATA);
    imposer = reason = empty_text();
    valid = true;
}

PENALTY_DATA::~PENALTY_DATA()
{
    allocator().dec_object_count(MC_PENALTY_DATA);
    valid = false;
    release(imposer);
    release(reason);
}

SOCIAL_DATA::SOCIAL_DATA()
{
    allocator().inc_object_count(MC_SOCIAL_DATA);
    name = rus_name = empty_text();
    for (char*& t : text)
        t = empty_text();
    valid = true;
}

SOCIAL_DATA::~SOCIAL_DATA()
{
    allocator().dec_object_count(MC_SOCIAL_DATA);
    valid = false;
    release(name);
    release(rus_name);
    for (char*& t : text)
        release(t);
}

UNDEAD_DATA::UNDEAD_DATA()
{
    allocator().inc_object_count(MC_UNDEAD_DATA);
}

UNDEAD_DATA::~UNDEAD_DATA()
{
    allocator().dec_object_count(MC_UNDEAD_DATA);
    orders.clear();
}

WAR_DATA::WAR_DATA()
{
    allocator().inc_object_count(MC_WAR_DATA);
    organizer = organizer_case = empty_text();
    valid = true;
}

WAR_DATA::~WAR_DATA()
{
    allocator().dec_object_count(MC_WAR_DATA);
    valid = false;
    // The war owns its player records; they go before its texts, each link read ahead of the
    // delete.
    while (players) {
        WAR_PLAYER* next_player = players->next;
        delete players;
        players = next_player;
    }
    release(organizer);
    release(organizer_case);
}

WAR_PLAYER::WAR_PLAYER()
{
    allocator().inc_object_count(MC_WAR_PLAYER);
    name = empty_text();
    valid = true;
}

WAR_PLAYER::~WAR_PLAYER()
{
    allocator().dec_object_count(MC_WAR_PLAYER);
    valid = false;
    release(name);
}

// ---------------------------------------------------------------------------
// The class table reports a record class's memory as its size times its
// live count; the sizes are the record types', known only here.

namespace {

template <class T>
void record_size(uint8_t tag)
{
    // Nothing checks that the tag matches the type, so each pair below has to be kept right by
    // hand.
    memory_class(tag).object_size = sizeof(T);
}

// Exists only for its constructor, which runs during start-up through the record_sizes object,
// before main. A new record class needs its line here, or its size is never entered.
struct RecordSizes {
    RecordSizes()
    {
        record_size<AREA_DATA>(MC_AREA_DATA);
        record_size<RESET_DATA>(MC_RESET_DATA);
        record_size<EXIT_DATA>(MC_EXIT_DATA);
        record_size<ROOM_INDEX_DATA>(MC_ROOM_INDEX_DATA);
        record_size<SHOP_DATA>(MC_SHOP_DATA);
        record_size<OBJ_INDEX_DATA>(MC_OBJ_INDEX_DATA);
        record_size<MOB_INDEX_DATA>(MC_MOB_INDEX_DATA);
        record_size<PENALTY_DATA>(MC_PENALTY_DATA);
        record_size<EXTRA_DESCR_DATA>(MC_EXTRA_DESCR_DATA);
        record_size<AUCTION_DATA>(MC_AUCTION_DATA);
        record_size<CLANPLR_DATA>(MC_CLANPLR_DATA);
        record_size<NOTE_DATA>(MC_NOTE_DATA);
        record_size<DESCRIPTOR_DATA>(MC_DESCRIPTOR_DATA);
        record_size<OBJ_DATA>(MC_OBJ_DATA);
        record_size<CHAR_DATA>(MC_CHAR_DATA);
        record_size<PC_DATA>(MC_PC_DATA);
        record_size<UNDEAD_DATA>(MC_UNDEAD_DATA);
        record_size<HELP_AREA>(MC_HELP_AREA);
        record_size<HELP_DATA>(MC_HELP_DATA);
        record_size<CLAN_DATA>(MC_CLAN_DATA);
        record_size<SOCIAL_DATA>(MC_SOCIAL_DATA);
        record_size<RACE_DATA>(MC_RACE_DATA);
        record_size<PCRACE_DATA>(MC_PCRACE_DATA);
        record_size<WAR_DATA>(MC_WAR_DATA);
        record_size<WAR_PLAYER>(MC_WAR_PLAYER);
        record_size<BAN_DATA>(MC_BAN_DATA);
        record_size<BADNAME_DATA>(MC_BADNAME_DATA);
        record_size<CHAT_DATA>(MC_CHAT_DATA);
        record_size<Event>(MC_EVENT);
        record_size<MURDER_DATA>(MC_MURDER_DATA);
        record_size<AFFECT>(MC_AFFECT);
    }
} record_sizes;

} // namespace

// ---------------------------------------------------------------------------

RecordPool<CHAR_DATA>& char_pool()
{
    // A function-local static is built on first use, so the pool is ready even for callers running
    // during start-up. The other two pools work the same way.
    static RecordPool<CHAR_DATA> pool(MC_CHAR_DATA);
    return pool;
}

RecordPool<OBJ_DATA>& object_pool()
{
    static RecordPool<OBJ_DATA> pool(MC_OBJ_DATA);
    return pool;
}

RecordPool<DESCRIPTOR_DATA>& connection_pool()
{
    static RecordPool<DESCRIPTOR_DATA> pool(MC_DESCRIPTOR_DATA);
    return pool;
}

// ---------------------------------------------------------------------------

DESCRIPTOR_DATA::DESCRIPTOR_DATA()
{
    // Counted by the pool, which takes every connection record.
    next = nullptr;
    character = own_character = nullptr;
    codepage = nullptr;
    host = ip = nullptr;
    reserved = 0;
    // No open socket has the number -1, so it stands for "not connected" where 0 would be a real
    // descriptor.
    socket = -1;
    nanny = nullptr;
    open = true;
    had_input = keep_line = may_act = replaying = false;
    input[0] = '\0';
    injected_input[0] = '\0';
    command[0] = '\0';
    last_command[0] = '\0';
    repeat_count = 0;
    // Unset texts of a connection are null, not the shared empty string used by the world records,
    // so the destructor tests each before releasing it.
    output = nullptr;
    output_size = output_length = 0;
    collapser = REPEAT_COLLAPSER();
    pager_text = nullptr;
    pager_point = nullptr;
    walk_text = walk_point = nullptr;
    editor_text = nullptr;
    boost_taken = false;
    port_kind = 0;
    telnet_state = 0;
    session_token = nullptr;
}

DESCRIPTOR_DATA::~DESCRIPTOR_DATA()
{
    // A client that hung up mid-line may have been typing a password.
    explicit_bzero(input, sizeof input);
    // explicit_bzero and not memset, whose writes a compiler may drop when the memory is about to
    // die. The other buffers can hold earlier or injected input, so they are wiped as well.
    explicit_bzero(command, sizeof command);
    explicit_bzero(last_command, sizeof last_command);
    explicit_bzero(injected_input, sizeof injected_input);
    if (host)
        release_string(host);
    if (output)
        release_string(output);
    if (walk_text)
        release_string(walk_text);
    if (pager_text)
        release_string(pager_text);
    if (ip)
        release_string(ip);
    if (session_token)
        release_string(session_token);
    // The pointers into released texts are cleared along with the texts, so nothing in the record
    // still refers to freed memory.
    host = output = walk_text = pager_text = ip = session_token = nullptr;
    walk_point = nullptr;
    pager_point = nullptr;
    helpedit_release_connection(this);
    // Freed before the reset below, which would otherwise lose the only pointer to the line.
    delete[] collapser.line;
    collapser = REPEAT_COLLAPSER();
    delete_nanny(nanny);
    nanny = nullptr;
    // Only dropped, not released, unlike the texts above.
    editor_text = nullptr;
    open = false;
}
