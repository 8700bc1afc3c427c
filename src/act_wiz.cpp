// The immortals' commands that act on the world: moving themselves and
// others, loading, purging and cloning, forcing, echoes, ending fights,
// restoring, and taking over mobiles.
#include "act_wiz.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "act.h"
#include "act_move.h"
#include "arguments.h"
#include "comm.h"
#include "db.h"
#include "fight.h"
#include "find.h"
#include "grammar.h"
#include "handlers.h"
#include "interp.h"
#include "iterator_stack.h"
#include "keywords.h"
#include "labirint.h"
#include "mem.h"
#include "movement.h"
#include "name_lists.h"
#include "objects.h"
#include "objlimits.h"
#include "penalty.h"
#include "save.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"
#include "util.h"
#include "visibility.h"
#include "wiznet.h"

namespace {

// Command handlers split their argument with split_first_word, resolve the rest to a room,
// character or object, compare trust levels, and pass the work to helpers in the two unnamed
// namespaces. Every handler returns false, on success as on refusal, so the outcome shows only in
// the text sent and in the world. Several steps can remove a character or object, so code here
// copies targets into a vector or walks a list with an IteratorGuard, and tests valid before using
// a pointer again. Who plays whom is held in four linked fields, character and own_character of
// the descriptor and desc of both bodies, which do_switch, do_return and end_switch_of must change
// together.
constexpr int TRUST_IMPLEMENTOR = 110;
constexpr int TRUST_FORCE_MANY = 107;
constexpr int TRUST_FORCE_PLAYERS = 108;
constexpr int TRUST_RESTORE_ALL = 109;
constexpr int TRUST_CLONE_ANYTHING = 106;

// These two marks protect only against purging a whole room. purge_one, which takes a name, does
// not look at them.
constexpr int64_t ACT_NOPURGE = 0x200000;
constexpr int64_t ITEM_NOPURGE = 0x4000;
// The mark a character carries while it is the aggressor of a fight.
constexpr int64_t COMM_AGGRESSOR = 0x200000000;
// restore_char puts this value into second_counter.
constexpr int CONCENTRATION_FULL = 36;
// Counts a terminating byte, so smote_text_for returns at most 4607 bytes.
constexpr size_t SMOTE_SIZE = 4608;

// The flags shared by the world-wide searches of purge, transfer, force, restore and switch; the
// last two add a further flag to narrow the search.
constexpr int FIND_ANYWHERE = FIND_TELL | FIND_NO_VISIBILITY;

// Null text is treated as empty. The result is a std::string because the buffer lives only inside
// this call, so callers take c_str() within the same full expression.
std::string accusative(const char* text)
{
    char out[GRAM_TEXT_SIZE];
    gram_string(out, text ? text : "", 'v');
    return out;
}

// False while waiting_area is unset or the character is in no room, so callers need no checks of
// their own.
bool in_waiting_area(const CHAR_DATA* ch)
{
    return ch->in_room && waiting_area && ch->in_room->area == waiting_area;
}

// Counts players and mobiles alike, including the asking character if he is already in the room;
// do_goto relies on this total.
int people_in(const ROOM_INDEX_DATA* room)
{
    int count = 0;
    for (const CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room)
        ++count;
    return count;
}

// A private room is open to its owner and to the implementor.
bool may_enter_private(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    // The occupants are not counted here. do_at and do_transfer use this test, while do_goto has a
    // stricter one for the implementor.
    return owns_room(ch, room) || !room_is_private(room) || trust_level(ch) >= TRUST_IMPLEMENTOR;
}

// A character in a private room the immortal neither owns nor shares is
// reached only by the implementor in his own body.
bool reachable_in_private(CHAR_DATA* ch, CHAR_DATA* victim)
{
    // A victim in no room counts as reachable, so callers must still cope with a null in_room.
    ROOM_INDEX_DATA* room = victim->in_room;
    if (!room || room == ch->in_room || !room_is_private(room) || owns_room(ch, room))
        return true;
    // The is_pc test shuts out an implementor who is playing a mobile at the moment, whatever
    // trust that body has.
    return trust_level(ch) >= TRUST_IMPLEMENTOR && ch->is_pc();
}

// Needed after a command has been run on behalf of ch, since the command may have removed him.
// Both the valid mark and a place in char_list are required, and the walk costs time in proportion
// to the whole list.
bool still_in_world(CHAR_DATA* ch)
{
    if (!ch->valid)
        return false;
    for (CHAR_DATA* other = char_list; other; other = other->next)
        if (other == ch)
            return true;
    return false;
}

ROOM_INDEX_DATA* room_of_object(OBJ_DATA* obj)
{
    if (!obj)
        return nullptr;
    // A gem in a bag carried by a mobile resolves to the mobile's room: the outermost object is
    // the bag, and its carrier decides. The result is null when the carrier or the object is in no
    // room.
    OBJ_DATA* outer = obj->outermost();
    if (outer->carried_by)
        return outer->carried_by->in_room;
    return outer->in_room;
}

// Everyone in the room but ch, gathered first: a message may not move them,
// but the walk must not depend on it.
std::vector<CHAR_DATA*> others_in_room(CHAR_DATA* ch)
{
    // The pointers are a snapshot. A caller whose loop can remove people must test valid on each
    // one, as do_restore does.
    std::vector<CHAR_DATA*> others;
    if (ch->in_room)
        for (CHAR_DATA* rch = ch->in_room->people; rch; rch = rch->next_in_room)
            if (rch != ch)
                others.push_back(rch);
    return others;
}

// The poof text (or the mist) to everyone in the room who may see ch.
void show_poof(CHAR_DATA* ch, const char* own, const char* mist)
{
    // The player's own text travels as the argument of $t and has its dollars made literal, so
    // nothing he typed is read as a format code. An empty or null text selects the mist.
    const std::string text = literal_dollars(own ? own : "");
    for (CHAR_DATA* viewer : others_in_room(ch)) {
        if (!can_see_wizinvis(viewer, ch))
            continue;
        if (!text.empty())
            act(ch, text.c_str(), viewer, TO_VICT, POS_RESTING, "$t");
        else
            act(ch, nullptr, viewer, TO_VICT, POS_RESTING, "%s", mist);
    }
}

void look_auto(CHAR_DATA* ch, const char* how)
{
    // do_look takes a writable buffer, so the literal is copied first.
    std::string argument = how;
    do_look(ch, argument.data());
}

// ---------------------------------------------------------------------------
// Loading

MOB_INDEX_DATA* mob_prototype_named(TargetSpec& target)
{
    // With several matching prototypes the first one wins, by bucket number and then by place in
    // the chain, which need not be the order of vnums.
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket)
        for (MOB_INDEX_DATA* proto = mob_index_bucket(bucket); proto; proto = proto->next)
            if (target.matches_mob_index(proto))
                return proto;
    return nullptr;
}

OBJ_INDEX_DATA* obj_prototype_named(TargetSpec& target)
{
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket)
        for (OBJ_INDEX_DATA* proto = obj_index_bucket(bucket); proto; proto = proto->next)
            if (target.matches_obj_index(proto))
                return proto;
    return nullptr;
}

// Signs, spaces and the empty string all fail. The size of the number is not checked here;
// typed_vnum leaves that to parse_int_in_range.
bool all_digits(const char* text)
{
    if (!*text)
        return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

// A vnum typed alone, or as the name: -1 when the word is a name.
int typed_vnum(const TargetSpec& target, bool zero_allowed)
{
    // Without a name the ordinal itself is the vnum, and zero_allowed does not apply to it. A name
    // of "0" with zero_allowed false gives -1 and is then searched as a name, while an ordinal of
    // 0 comes back as 0 and load_object finds no prototype for it.
    if (!target.name[0])
        return target.ordinal;
    int vnum;
    if (all_digits(target.name) && parse_int_in_range(target.name, zero_allowed ? 0 : 1, INT_MAX, &vnum))
        return vnum;
    return -1;
}

void load_mobile(CHAR_DATA* ch, char* argument)
{
    TargetSpec target;
    target.parse(ch, argument, 0, '1');
    if (!target.usable) {
        write_to_char("Формат: load mob <vnum>|<имя>\r\n", ch);
        return;
    }
    // Zero is accepted as a mobile vnum, so only a negative result leads to the search by name.
    const int vnum = typed_vnum(target, true);
    MOB_INDEX_DATA* proto = vnum >= 0 ? get_mob_index(vnum) : mob_prototype_named(target);
    if (!proto) {
        write_to_char("Нет такого моба.\r\n", ch);
        return;
    }
    CHAR_DATA* mob = create_mobile(proto);
    mob->home_vnum = 0;
    char_to_room(mob, ch->in_room);
    act(ch, nullptr, mob, TO_ROOM, POS_RESTING, "$n создал$a $Cv!");
    wiznet_printf(ch, nullptr, WIZ_LOAD, WIZ_SECURE, trust_level(ch), "$N создал$A %s.",
                  accusative(mob->short_descr).c_str());
    write_to_char("Ok.\r\n", ch);
    // The INIT handler runs last, after the messages that read the mobile, because the handler may
    // remove it. Nothing below may touch mob.
    if (mob->valid && mob->events)
        mob->events->RunChar("INIT", mob);
}

// A loaded object: new, whole, in the immortal's hands when it can be
// taken, else on the floor. Null when the limit table refused it.
OBJ_DATA* make_loaded_object(CHAR_DATA* ch, OBJ_INDEX_DATA* proto, int quantity)
{
    OBJ_DATA* obj = create_object(proto, trust_level(ch), true);
    if (!obj)
        return nullptr;
    // OBJ_DATA::check_restricted skips the race and size groups for objects with this flag, so
    // clearing it makes a loaded object obey them.
    obj->extra_flags &= ~ITEM_VIS_DEATH;
    obj->condition = 100;
    // For a heap that is not a counted heap the quantity is its weight, and the price follows in
    // proportion. With a prototype of weight 10 and cost 50, a quantity of 25 gives weight 25 and
    // cost 50 * 25 / 10 = 125. The product is taken in 64 bits and clamped, so large quantities
    // cannot wrap the int cost.
    if (quantity > 0 && (obj->extra_flags & ITEM_HEAP) && !(obj->extra_flags & ITEM_COUNTHEAP)) {
        obj->weight = quantity;
        // A prototype without weight has no price per unit: the cost stays.
        if (proto->weight > 0)
            obj->cost = int(std::clamp<int64_t>(int64_t(proto->cost) * quantity / proto->weight, INT_MIN, INT_MAX));
    }
    if (obj->wear_flags & ITEM_TAKE)
        obj->into_inventory(ch);
    else
        obj->into_room(ch->in_room);
    return obj;
}

void load_object(CHAR_DATA* ch, char* argument)
{
    TargetSpec target;
    target.parse(ch, argument, TARGET_COUNTS, '1');
    if (!target.usable) {
        write_to_char("Формат: load obj <vnum>|<имя>\r\n", ch);
        return;
    }
    const int vnum = typed_vnum(target, false);
    // Three cases: a positive vnum is looked up, -1 means a name was typed, and 0 finds nothing.
    OBJ_INDEX_DATA* proto = vnum > 0 ? get_obj_index(vnum) : vnum < 0 ? obj_prototype_named(target) : nullptr;
    if (!proto) {
        write_to_char("Нет такого предмета.\r\n", ch);
        return;
    }
    // A limit of -1 marks a prototype without a limit; any other value asks for implementor trust.
    if (proto->limit != -1 && trust_level(ch) < TRUST_IMPLEMENTOR) {
        write_to_char("Только Имплементор может создавать лимиты!\r\n", ch);
        return;
    }
    // "5*name" asks for one object of that quantity; "5.name" for five.
    const int quantity = !target.one && target.count != TargetSpec::ALL ? target.count : 0;
    OBJ_DATA* last = nullptr;
    if (quantity > 0) {
        last = make_loaded_object(ch, proto, quantity);
        if (!last) {
            write_to_char("Не удалось создать объект.\r\n", ch);
            return;
        }
    } else {
        // Without a name the ordinal was already spent as the vnum, so it must not serve as a
        // count too: an ordinal of 3001 alone loads one object, not 3001. With a name the ordinal
        // is the number of objects, unless the target is marked single.
        const int count = !target.name[0] || target.single ? 1 : target.ordinal;
        if (count <= 0) {
            write_to_char("Failed.\r\n", ch);
            return;
        }
        if (count > LOAD_OBJECTS_MAX) {
            write_to_char(LOAD_TOO_MANY, ch);
            return;
        }
        for (int i = 0; i < count; ++i) {
            last = make_loaded_object(ch, proto, 0);
            // Stopping here leaves the objects loaded by earlier rounds in place, and they are not
            // announced.
            if (!last) {
                write_to_char("Не удалось создать объект.\r\n", ch);
                return;
            }
        }
    }
    // Placing the object may have ended it, and the messages below need a live one.
    if (!last->valid) {
        write_to_char("Failed.\r\n", ch);
        return;
    }
    // A batch is announced once, through its last object.
    act(ch, last, nullptr, TO_ALL, POS_RESTING, "$c-Ti создал$a $o-hv!");
    wiznet_broadcast("$N загрузил $o4.", ch, last, WIZ_LOAD, WIZ_SECURE, trust_level(ch));
}

// ---------------------------------------------------------------------------
// Purging

// A player who plays a mobile goes back to his body before he leaves.
void end_switch_of(CHAR_DATA* player)
{
    // While a player plays a mobile his own desc is null and the descriptor points at the mobile,
    // so he is found through own_character. purge_one must call this before it reads victim->desc,
    // or it would find no connection to close.
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        if (d->own_character != player || !d->character)
            continue;
        CHAR_DATA* body = d->character;
        body->desc = nullptr;
        d->character = player;
        d->own_character = nullptr;
        player->desc = d;
        return;
    }
}

void purge_one(CHAR_DATA* ch, char* argument)
{
    CHAR_DATA* victim = find_char_in_world(ch, argument, FIND_ANYWHERE, '1');
    if (!victim)
        return;
    // Mobiles go without any comparison of trust. The message comes first because it needs the
    // victim still in the world.
    if (victim->is_npc()) {
        act(ch, nullptr, victim, TO_ROOM, POS_RESTING, "$n purges $Cv.");
        remove_char_from_world(victim);
        return;
    }
    if (victim == ch) {
        write_to_char("Ho ho ho.\r\n", ch);
        return;
    }
    // Equal trust is refused as well: an immortal of trust 107 cannot purge another of 107. The
    // victim is told of the attempt.
    if (trust_level(ch) <= trust_level(victim)) {
        write_to_char("Maybe that wasn't a good idea...\r\n", ch);
        print_to_char(victim, "%s tried to purge you!\r\n", ch->name);
        return;
    }
    act(ch, nullptr, victim, TO_ROOM, POS_RESTING, "$n disintegrates $Cv.");
    end_switch_of(victim);
    // Saving must precede the removal, while the character still has his objects and his room. A
    // character of level 1 or below is not saved.
    if (victim->level > 1)
        save_character(victim);
    // The descriptor is remembered before the removal because victim may not be read afterwards.
    // It is closed last, once the character is gone.
    DESCRIPTOR_DATA* d = victim->desc;
    {
        // He leaves with his objects: they stay his in his file.
        LimitModeScope limits(LIMIT_MODE_QUIT);
        remove_char_from_world(victim);
    }
    if (d)
        close_descriptor(d);
}

void purge_room(CHAR_DATA* ch)
{
    // The room is emptied in two passes, mobiles first and objects second, so objects that land on
    // the floor during the first pass are met by the second. Players and what they carry are left
    // alone.
    ROOM_INDEX_DATA* room = ch->in_room;
    if (!room)
        return;
    {
        CHAR_DATA* cursor;
        // The guard gives the cursor its starting value and ties it to the room's iterators for as
        // long as people are being removed.
        IteratorGuard<CHAR_DATA> guard(room_people_iterators, cursor, room->people);
        while (cursor) {
            CHAR_DATA* victim = cursor;
            // Step on before the removal: the victim's next_in_room is not to be read after it.
            cursor = victim->next_in_room;
            if (victim->is_npc() && !(victim->act & ACT_NOPURGE))
                remove_char_from_world(victim);
        }
    }
    {
        OBJ_DATA* cursor;
        IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, room->contents);
        while (cursor) {
            OBJ_DATA* obj = cursor;
            cursor = obj->next_content;
            // Objects may end as a consequence of others ending, so valid is tested before each is
            // destroyed.
            if (obj->valid && !(obj->extra_flags & ITEM_NOPURGE))
                destroy_object(obj);
        }
    }
    act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n очистил$a комнату!");
    write_to_char("Ok.\r\n", ch);
}

// ---------------------------------------------------------------------------
// Cloning

OBJ_DATA* copy_of(OBJ_DATA* source)
{
    // Copies the one object and may return null when creation is refused. What lies inside it is
    // the business of clone_contents.
    OBJ_DATA* copy = create_object(source->prototype, 0, true);
    if (copy)
        duplicate_object(source, copy);
    return copy;
}

// The bounds are inclusive: level 10 needs trust 104, level 11 needs 105, and from level 21 on 106
// is enough for any mobile.
int trust_to_clone_mobile(int level)
{
    if (level <= 0)
        return 102;
    if (level <= 5)
        return 103;
    if (level <= 10)
        return 104;
    if (level <= 20)
        return 105;
    return 106;
}

void clone_object(CHAR_DATA* ch, OBJ_DATA* obj)
{
    if (!may_clone_object(ch, obj)) {
        write_to_char("Your powers are not great enough for such a task.\r\n", ch);
        return;
    }
    OBJ_DATA* copy = copy_of(obj);
    if (!copy) {
        write_to_char("Не удалось создать объект.\r\n", ch);
        return;
    }
    // The contents are filled in before the copy is placed, so it enters the hands or the room
    // complete. Objects inside that ch may not clone are left out without a word.
    clone_contents(ch, obj, copy);
    if (obj->carried_by)
        copy->into_inventory(ch);
    else
        copy->into_room(ch->in_room);
    act(ch, copy, nullptr, TO_ROOM, POS_RESTING, "$n создаёт $o4.");
    act(ch, copy, nullptr, TO_CHAR, POS_DEAD, "Ты клонируешь $o4.");
    wiznet_broadcast("$N клонировал $o4.", ch, copy, WIZ_LOAD, WIZ_SECURE, trust_level(ch));
}

void clone_mobile(CHAR_DATA* ch, CHAR_DATA* mob)
{
    if (!mob->is_npc() || mob->master || mob->undead || !mob->prototype) {
        write_to_char("You can only clone non-undead free mobiles.\r\n", ch);
        return;
    }
    // An immortal who is playing a mobile is refused here by the is_pc test, before trust counts.
    if (!ch->is_pc() || trust_level(ch) < trust_to_clone_mobile(mob->level)) {
        write_to_char("Your powers are not great enough for such a task.\r\n", ch);
        return;
    }
    CHAR_DATA* clone = create_mobile(mob->prototype);
    duplicate_mobile(mob, clone);
    // In the room first, so that whatever it cannot hold lands there.
    char_to_room(clone, ch->in_room);
    clone->home_vnum = 0;
    // Worn objects are put on once the clone carries everything.
    std::vector<std::pair<OBJ_DATA*, int>> to_wear;
    // Objects beyond the cloner's trust, and those whose creation is refused, are skipped, so the
    // clone can own less than its source.
    for (OBJ_DATA* obj = mob->carrying; obj; obj = obj->next_content) {
        if (!may_clone_object(ch, obj))
            continue;
        OBJ_DATA* copy = copy_of(obj);
        if (!copy)
            continue;
        clone_contents(ch, obj, copy);
        // A copy that did not reach the clone's inventory is not noted for wearing. The slot is
        // read from the source object.
        if (copy->into_inventory(clone) && obj->wear_loc != WEAR_NONE)
            to_wear.emplace_back(copy, obj->wear_loc);
    }
    // A copy noted earlier may since have ended or left the clone, so its validity and its carrier
    // are checked again before it is worn.
    for (auto [copy, slot] : to_wear)
        if (copy->valid && copy->carried_by == clone)
            equip_char(copy, slot);
    // INIT runs when the clone is placed and equipped, so the handler sees the finished mobile. It
    // may also remove it, hence the test that follows.
    if (clone->events)
        clone->events->RunChar("INIT", clone);
    if (!clone->valid)
        return;
    act(ch, nullptr, clone, TO_ALL, POS_RESTING, "$c-Ti создаё$yшь|т| $Cv.");
    wiznet_printf(ch, nullptr, WIZ_LOAD, WIZ_SECURE, 0, "$N клонировал$A %s.", accusative(clone->short_descr).c_str());
}

// ---------------------------------------------------------------------------
// Forcing

// The command as the forced character reads it: a text, never a format.
// A player's password and his character are his own: no immortal makes him
// type a command that takes a secret (changing the password, deleting or
// remaking the character).
bool secret_command_for(CHAR_DATA* victim, const char* command)
{
    // The lookup needs a writable line and is made for the victim rather than for the immortal,
    // because the victim is the one who will run the command. An unknown command is not treated as
    // secret.
    std::string line = command;
    CommandLookup lookup(line.data(), victim, false, nullptr);
    return lookup.found && (lookup.found->flags & CMD_SECRET_ARGUMENT);
}

// False when the command was refused for that victim. A forced command
// neither answers a confirmation the player was asked for nor leaves one
// that his own next line would answer.
bool force_one(CHAR_DATA* ch, CHAR_DATA* victim, const char* command, bool tell)
{
    // Stays null for a mobile, so the secret test and the handling of confirmations apply to
    // players alone, and forcing a mobile always returns true.
    PC_DATA* pc = victim->is_pc() ? victim->pcdata : nullptr;
    if (pc && secret_command_for(victim, command))
        return false;
    if (tell) {
        // Dollars in the command are made literal and the text is passed as $t, so the message
        // shows exactly what is to be run.
        const std::string shown = literal_dollars(command);
        act(ch, shown.c_str(), victim, TO_VICT, POS_DEAD, "$n forces you to '$t'.");
    }
    // The waiting confirmation is set aside and cleared before the command runs; writing it back
    // afterwards also wipes whatever confirmation the command itself set.
    const uint32_t pending = pc ? pc->confirm : 0;
    if (pc)
        pc->confirm = 0;
    std::string line = command;
    interpret(victim, line.data(), false);
    // The command may have removed the victim or replaced his pcdata. Only the same live record
    // gets its confirmation back.
    if (pc && victim->valid && victim->pcdata == pc)
        pc->confirm = pending;
    return true;
}

// False when the command was refused for any of them.
template <class Select>
bool force_players(CHAR_DATA* ch, const char* command, Select select)
{
    bool all_forced = true;
    CHAR_DATA* cursor;
    IteratorGuard<CHAR_DATA> guard(player_iterators, cursor, player_list);
    while (cursor) {
        CHAR_DATA* victim = cursor;
        cursor = victim->next_player;
        // force_one stands to the left of && on purpose: with the operands swapped, the first
        // refusal would stop every later player from being forced. The immortal himself is left
        // out.
        if (victim != ch && victim->valid && select(victim))
            all_forced = force_one(ch, victim, command, true) && all_forced;
    }
    return all_forced;
}

// ---------------------------------------------------------------------------
// Echoes

// Every playing character that passes the test gets the text, with the
// prefix when its trust is at least the sender's.
template <class Reaches>
void echo_to(CHAR_DATA* ch, const char* text, const char* prefix, Reaches reaches)
{
    // With a sender of trust 108, a listener of 108 reads the prefix and then the text, while one
    // of 105 reads the text alone. The sender passes the same test when he is within reach, so he
    // sees the prefix too.
    const int trust = trust_level(ch);
    const std::string line = literal_dollars(text) + "\r\n";
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        CHAR_DATA* listener = d->character;
        // A descriptor still in its nanny stage has no character in play and is passed over.
        if (d->nanny || !listener || !reaches(listener))
            continue;
        if (trust_level(listener) >= trust)
            write_to_char(prefix, listener);
        write_to_char(line.c_str(), listener);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Shared operations

ROOM_INDEX_DATA* locate_room(CHAR_DATA* ch, const char* text)
{
    // Splitting writes into the buffer, so it works on a copy and the original text stays whole
    // for the search without a kind word.
    std::string copy = text ? text : "";
    char kind[COMMAND_WORDS_SIZE];
    char* rest = split_first_word(copy.data(), kind);
    // A leading "room", "obj" or "mob" limits the search to that kind, and a miss there is final.
    // Without such a word the order is character, room name, object, so a character hides a room
    // of the same name.
    if (!text_differs(kind, "room"))
        return find_room_by_name(ch, rest);
    if (!text_differs(kind, "obj"))
        return room_of_object(find_obj_in_world(ch, rest, '1'));
    if (!text_differs(kind, "mob")) {
        CHAR_DATA* victim = find_char_in_world(ch, rest, FIND_NO_VISIBILITY, '1');
        return victim ? victim->in_room : nullptr;
    }
    // A character who is in no room does not end the search; the text is then tried as a room and
    // as an object.
    if (CHAR_DATA* victim = find_char_in_world(ch, text, FIND_NO_VISIBILITY, '1'); victim && victim->in_room)
        return victim->in_room;
    if (ROOM_INDEX_DATA* room = find_room_by_name(ch, text))
        return room;
    return room_of_object(find_obj_in_world(ch, text, '1'));
}

void restore_char(CHAR_DATA* healer, CHAR_DATA* target)
{
    if (!target)
        return;
    // The skill numbers are gathered first, each once, because removing an effect changes the list
    // being walked. Charm is kept out of this list and handled below for players only, so a
    // charmed mobile stays charmed.
    std::vector<int> harmful;
    for (const AFFECT& af : target->affected)
        if (af.type > 0 && af.type < MAX_SKILL && af.type != gsn_charm_person &&
            (skill_table[af.type].flags & SKILL_HARMFUL) &&
            std::find(harmful.begin(), harmful.end(), af.type) == harmful.end())
            harmful.push_back(af.type);
    for (int skill : harmful)
        target->remove_affect_type(skill);
    if (target->is_pc()) {
        // A number of zero or less means the charm skill is not known, and the affect test would
        // be meaningless.
        if (gsn_charm_person > 0 && target->is_affected(gsn_charm_person))
            target->remove_spell(healer, gsn_charm_person);
        if (target->pcdata)
            target->pcdata->undamn();
    }
    target->hit = target->max_hit;
    target->mana = target->max_mana;
    target->move = target->max_move;
    target->daze = 0;
    target->wait = 0;
    target->second_counter = CONCENTRATION_FULL;
    target->position = POS_STANDING;
    target->reset_conditions();
    act(healer, nullptr, target, TO_VICT, POS_DEAD, "$n вылечил$a тебя.");
}

bool may_clone_object(CHAR_DATA* ch, OBJ_DATA* obj)
{
    // Objects with a limit are refused before trust is looked at, so not even the implementor can
    // clone one.
    if (!ch || !obj || !obj->prototype || obj->prototype->limit != -1)
        return false;
    const int trust = trust_level(ch);
    if (trust >= TRUST_CLONE_ANYTHING)
        return true;
    // Each trust step has its own ceilings, and both level and cost must fit. At 104 an object of
    // level 10 and cost 500 passes, one of cost 501 does not. Below 102 nothing may be cloned.
    switch (trust) {
    case 105:
        return obj->level <= 20 && obj->cost < 1001;
    case 104:
        return obj->level <= 10 && obj->cost < 501;
    case 103:
        return obj->level <= 5 && obj->cost < 251;
    case 102:
        return obj->level == 0 && obj->cost <= 100;
    default:
        return false;
    }
}

void clone_contents(CHAR_DATA* ch, OBJ_DATA* source, OBJ_DATA* copy)
{
    if (!source || !copy)
        return;
    // A container that may not be cloned is skipped with all it holds, even if those things would
    // pass by themselves. Each accepted copy is filled by the recursive call before it is put into
    // its parent.
    for (OBJ_DATA* inner = source->contains; inner; inner = inner->next_content) {
        if (!may_clone_object(ch, inner))
            continue;
        OBJ_DATA* inner_copy = copy_of(inner);
        if (!inner_copy)
            continue;
        clone_contents(ch, inner, inner_copy);
        inner_copy->into_container(copy);
    }
}

// Rewrites an emote for one listener, turning his name into "you" and his name with 's into
// "your". For the name Bob, "waves at Bob's dog" becomes "waves at your dog". Matching is
// case-sensitive and ignores word boundaries. A null or empty name, or one that does not occur,
// leaves the text as it is apart from the length cap.
std::string smote_text_for(const char* text, const char* name)
{
    std::string out;
    const size_t length = name ? strlen(name) : 0;
    const char* first = length ? strstr(text, name) : nullptr;
    if (!first) {
        out = text;
    } else {
        out.assign(text, first);
        std::string pending; // letters that may yet spell the name
        bool after_name = false;
        bool after_apostrophe = false;
        for (const char* p = first; *p; ++p) {
            // The possessive is recognised only while no partial name is pending. The apostrophe
            // directly after the name becomes "r", completing "your", and an s directly after that
            // is dropped.
            if (pending.empty()) {
                if (after_name && *p == '\'') {
                    out += 'r';
                    after_name = false;
                    after_apostrophe = true;
                    continue;
                }
                if (after_apostrophe && *p == 's') {
                    after_apostrophe = false;
                    continue;
                }
            }
            // Any other character ends the possessive: for Bob, "Bob' s" gives "your s", with the
            // later s kept.
            after_name = after_apostrophe = false;
            if (*p == name[pending.size()]) {
                pending += *p;
                if (pending.size() == length) {
                    out += "you";
                    pending.clear();
                    after_name = true;
                }
                continue;
            }
            // The letters held back did not spell the name after all and are written out
            // unchanged: "Bo!" stays "Bo!".
            out += pending;
            pending.clear();
            // The letter that broke the match may begin a new one. For Bob, "BBob" later in the
            // text writes out the first B, starts again at the second and ends as "Byou".
            if (*p == name[0]) {
                pending += *p;
                if (length == 1) {
                    out += "you";
                    pending.clear();
                    after_name = true;
                }
                continue;
            }
            out += *p;
        }
        // Text that ends in the middle of a possible name still owes its held letters.
        out += pending;
    }
    if (out.size() >= SMOTE_SIZE)
        out.resize(SMOTE_SIZE - 1);
    return out;
}

// ---------------------------------------------------------------------------
// Commands

namespace {

// The room an immortal names to go to; null, with the refusal said, when
// there is none.
ROOM_INDEX_DATA* room_to_go_to(CHAR_DATA* ch, char* argument)
{
    if (!argument || !*argument) {
        write_to_char("Goto where?\r\n", ch);
        return nullptr;
    }
    ROOM_INDEX_DATA* room = locate_room(ch, argument);
    if (!room)
        write_to_char("No such location.\r\n", ch);
    return room;
}

// The immortal leaves in his mist, arrives in the room and looks; goto
// also takes him out of the waiting area, violate does not.
void poof_to(CHAR_DATA* ch, ROOM_INDEX_DATA* room, bool out_of_waiting_area, const char* look)
{
    // Order matters: the fight ends first, the parting text is shown while ch is still in the old
    // room, and the arrival text and the look come after the move.
    cease_fighting(ch);
    show_poof(ch, ch->pcdata ? ch->pcdata->bamfout : nullptr, "$n leaves in a swirling mist.");
    if (out_of_waiting_area && in_waiting_area(ch))
        load_to_room(ch, false);
    transfer_char(ch, room, out_of_waiting_area);
    show_poof(ch, ch->pcdata ? ch->pcdata->bamfin : nullptr, "$n appears in a swirling mist.");
    look_auto(ch, look);
}

} // namespace

bool do_goto(CHAR_DATA* ch, char* argument)
{
    ROOM_INDEX_DATA* room = room_to_go_to(ch, argument);
    if (!room)
        return false;
    // An implementor enters a private room he does not own only if at most one person is inside.
    // people_in counts ch too when he is already there.
    const bool allowed = owns_room(ch, room) || !room_is_private(room) ||
                         (people_in(room) <= 1 && trust_level(ch) >= TRUST_IMPLEMENTOR);
    if (!allowed) {
        write_to_char("Там не найдётся для тебя места.\r\n", ch);
        return false;
    }
    poof_to(ch, room, true, "auto");
    return false;
}

bool do_violate(CHAR_DATA* ch, char* argument)
{
    ROOM_INDEX_DATA* room = room_to_go_to(ch, argument);
    if (!room)
        return false;
    // The mirror of do_goto: this command accepts private rooms alone and does not count who is
    // inside.
    if (!room_is_private(room)) {
        write_to_char("That room isn't private, use goto.\r\n", ch);
        return false;
    }
    poof_to(ch, room, false, "auto auto");
    return false;
}

bool do_at(CHAR_DATA* ch, char* argument)
{
    char where[COMMAND_WORDS_SIZE];
    char* command = split_first_word(argument, where);
    if (!where[0] || !command || !*command) {
        write_to_char("At where what?\r\n", ch);
        return false;
    }
    ROOM_INDEX_DATA* room = locate_room(ch, where);
    if (!room) {
        write_to_char("No such location.\r\n", ch);
        return false;
    }
    if (!may_enter_private(ch, room)) {
        write_to_char("Там не найдётся для тебя места.\r\n", ch);
        return false;
    }
    // Room, seat, mount and the mount's seat are noted before the move, since all four are needed
    // to put things back afterwards.
    ROOM_INDEX_DATA* original = ch->in_room;
    OBJ_DATA* seat = ch->on;
    CHAR_DATA* mount = ch->mount;
    OBJ_DATA* mount_seat = mount ? mount->on : nullptr;
    // Moves with char_to_room directly, without the poof texts and the look that poof_to gives.
    char_to_room(ch, room);
    if (mount)
        char_to_room(mount, room);

    // interpret takes a writable line, so the command gets a buffer of its own, which also
    // outlives any reuse of the argument.
    std::string line = command;
    interpret(ch, line.data(), false);

    // The command may have taken him out of the world, or moved him on.
    if (!original || !still_in_world(ch))
        return false;
    // He is brought back from wherever the command left him, so a goto run through this command
    // does not last. The mount follows only if it is still his.
    char_to_room(ch, original);
    if (mount && ch->mount == mount && mount->valid)
        char_to_room(mount, original);
    // A seat is given back only while it still stands there.
    if (seat && seat->valid && seat->in_room == original)
        ch->on = seat;
    // The mount may have stayed behind or lost its place, so it must be back in the original room,
    // and its seat still there, before the link is restored.
    if (mount && mount->valid && mount->in_room == original && mount_seat && mount_seat->valid &&
        mount_seat->in_room == original)
        mount->on = mount_seat;
    return false;
}

bool do_transfer(CHAR_DATA* ch, char* argument)
{
    char whom[COMMAND_WORDS_SIZE];
    char where[COMMAND_WORDS_SIZE];
    char* rest = split_first_word(argument, whom);
    split_first_word(rest, where);
    if (!whom[0]) {
        write_to_char("Transfer whom (and where)?\r\n", ch);
        return false;
    }
    // Builds one line per visible player and feeds it back into this command: "all temple" with
    // Ann and Bob playing runs "Ann temple" and "Bob temple". The names are gathered first because
    // each transfer runs code that can change the descriptor list.
    if (!text_differs(whom, "all")) {
        std::vector<std::string> lines;
        for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
            CHAR_DATA* victim = d->character;
            if (d->nanny || !victim || victim == ch || !victim->in_room || !can_see_char(ch, victim))
                continue;
            lines.push_back(std::string(victim->name) + " " + where);
        }
        for (const std::string& line : lines) {
            // A transfer can have side effects on the immortal as well; once he is gone the rest
            // are dropped.
            if (!still_in_world(ch))
                break;
            run_with_copy(ch, do_transfer, line.c_str());
        }
        return false;
    }

    // Without a second word the victim comes to the immortal. This is also what "all" alone does,
    // since its lines then end in an empty place.
    ROOM_INDEX_DATA* room = where[0] ? locate_room(ch, where) : ch->in_room;
    if (!room) {
        write_to_char("No such location.\r\n", ch);
        return false;
    }
    if (!may_enter_private(ch, room)) {
        write_to_char("Там не найдётся для тебя места.\r\n", ch);
        return false;
    }
    CHAR_DATA* victim = find_char_in_world(ch, whom, FIND_ANYWHERE, '1');
    if (!victim)
        return false;
    if (!victim->in_room) {
        write_to_char("They are in limbo.\r\n", ch);
        return false;
    }
    // The victim stops fighting and the smoke is shown in the old room before he moves. He then
    // looks around for himself, through look_auto with him as the viewer.
    cease_fighting(victim);
    act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n исчезает в облачке дыма.");
    if (in_waiting_area(victim))
        load_to_room(victim, false);
    transfer_char(victim, room, true);
    act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n появляется из облачка дыма.");
    if (victim != ch)
        act(ch, nullptr, victim, TO_VICT, POS_DEAD, "$n переносит тебя.");
    look_auto(victim, "auto auto");
    write_to_char("Ok.\r\n", ch);
    return false;
}

bool do_load(CHAR_DATA* ch, char* argument)
{
    char kind[COMMAND_WORDS_SIZE];
    char* rest = split_first_word(argument, kind);
    if (!text_differs(kind, "mob") || !text_differs(kind, "char")) {
        load_mobile(ch, rest);
        return false;
    }
    if (!text_differs(kind, "obj")) {
        load_object(ch, rest);
        return false;
    }
    write_to_char("Syntax:\r\n", ch);
    write_to_char("  load mob <vnum>\r\n", ch);
    write_to_char("  load obj <vnum> <level>\r\n", ch);
    return false;
}

bool do_purge(CHAR_DATA* ch, char* argument)
{
    // A name removes one character anywhere in the world; no argument clears the room the immortal
    // stands in.
    if (argument && *argument)
        purge_one(ch, argument);
    else
        purge_room(ch);
    return false;
}

bool do_clone(CHAR_DATA* ch, char* argument)
{
    if (!argument || !*argument) {
        write_to_char("Clone what?\r\n", ch);
        return false;
    }
    constexpr int NEAR = FIND_INVENTORY | FIND_WORN | FIND_ROOM;
    char kind[COMMAND_WORDS_SIZE];
    char* rest = split_first_word(argument, kind);
    OBJ_DATA* obj = nullptr;
    CHAR_DATA* mob = nullptr;
    // A kind word limits the search to objects or to mobiles. Otherwise the whole argument is
    // tried as an object first, so an object hides a mobile that answers to the same name.
    if (keyword_matches(ch, kind, "object|объект|предмет")) {
        obj = find_obj_here(ch, rest, NEAR, '1');
    } else if (keyword_matches(ch, kind, "mobile|character|моб|чар|персонаж")) {
        mob = find_char_in_room(ch, rest, 0, '1');
    } else {
        obj = find_obj_here(ch, argument, NEAR, '1');
        mob = obj ? nullptr : find_char_in_room(ch, argument, 0, '1');
    }
    if (obj)
        clone_object(ch, obj);
    else if (mob)
        clone_mobile(ch, mob);
    else
        write_to_char("You don't see that here.\r\n", ch);
    return false;
}

bool do_force(CHAR_DATA* ch, char* argument)
{
    char target[COMMAND_WORDS_SIZE];
    char* command = split_first_word(argument, target);
    if (!target[0] || !command || !*command) {
        write_to_char("Force whom to do what?\r\n", ch);
        return false;
    }
    const int trust = trust_level(ch);
    // Returns true when the command must stop, and has already told the immortal why.
    auto refused_below = [ch, trust](int needed) {
        if (trust >= needed)
            return false;
        write_to_char("Not at your level!\r\n", ch);
        return true;
    };
    bool all_forced = true;
    if (!text_differs(target, "all")) {
        if (refused_below(TRUST_FORCE_MANY))
            return false;
        // Strictly lower trust is required, so peers are passed over without a message.
        all_forced = force_players(ch, command, [trust](CHAR_DATA* v) { return trust_level(v) < trust; });
    } else if (!text_differs(target, "mobs")) {
        if (refused_below(TRUST_FORCE_MANY))
            return false;
        CHAR_DATA* cursor;
        // The forced command can remove mobiles, including the next one in the list, so the walk
        // goes through a registered cursor. The result of force_one is ignored because it refuses
        // only players.
        IteratorGuard<CHAR_DATA> guard(character_iterators, cursor, char_list);
        while (cursor) {
            CHAR_DATA* victim = cursor;
            cursor = victim->next;
            if (victim->is_npc() && victim->valid)
                force_one(ch, victim, command, false);
        }
    } else if (!text_differs(target, "players")) {
        if (refused_below(TRUST_FORCE_PLAYERS))
            return false;
        // "players" takes levels below LEVEL_HERO and "gods" takes LEVEL_HERO and above, so
        // between them the two words cover each level once.
        all_forced = force_players(
            ch, command, [trust](CHAR_DATA* v) { return trust_level(v) < trust && v->level < LEVEL_HERO; });
    } else if (!text_differs(target, "gods")) {
        if (refused_below(TRUST_FORCE_PLAYERS))
            return false;
        all_forced = force_players(
            ch, command, [trust](CHAR_DATA* v) { return trust_level(v) < trust && v->level > LEVEL_HERO - 1; });
    } else {
        CHAR_DATA* victim = find_char_in_world(ch, target, FIND_ANYWHERE, '1');
        if (!victim)
            return false;
        if (victim == ch) {
            write_to_char("Aye aye, right away!\r\n", ch);
            return false;
        }
        if (!reachable_in_private(ch, victim)) {
            write_to_char("That character is in a private room.\r\n", ch);
            return false;
        }
        // Equal trust is enough to refuse, for mobiles and players alike.
        if (trust_level(victim) >= trust) {
            write_to_char("Do it yourself!\r\n", ch);
            return false;
        }
        // Forcing a single mobile needs no set trust level; a single player needs the same 107 as
        // "all".
        if (victim->is_pc() && refused_below(TRUST_FORCE_MANY))
            return false;
        if (!force_one(ch, victim, command, true))
            write_to_char(FORCE_SECRET_REFUSED, ch);
        return false;
    }
    // A refusal for one player turns the answer into the refusal text, though the command did run
    // for the others.
    write_to_char(all_forced ? "Ok.\r\n" : FORCE_SECRET_REFUSED, ch);
    return false;
}

bool do_echo(CHAR_DATA* ch, char* argument)
{
    if (!argument || !*argument) {
        write_to_char("Local echo what?\r\n", ch);
        return false;
    }
    ROOM_INDEX_DATA* room = ch->in_room;
    // Outside any room the test fails for everybody, so the echo reaches no one.
    echo_to(ch, argument, "local> ", [room](CHAR_DATA* v) { return room && v->in_room == room; });
    return false;
}

bool do_zecho(CHAR_DATA* ch, char* argument)
{
    if (!argument || !*argument) {
        write_to_char("Zone echo what?\r\n", ch);
        return false;
    }
    AREA_DATA* area = ch->in_room ? ch->in_room->area : nullptr;
    echo_to(ch, argument, "zone> ", [area](CHAR_DATA* v) { return area && v->in_room && v->in_room->area == area; });
    return false;
}

bool do_pecho(CHAR_DATA* ch, char* argument)
{
    char whom[COMMAND_WORDS_SIZE];
    char* text = split_first_word(argument, whom);
    if (!whom[0] || !text || !*text) {
        write_to_char("Personal echo what?\r\n", ch);
        return false;
    }
    CHAR_DATA* victim = find_char_in_world(ch, whom, FIND_TELL, '1');
    if (!victim)
        return false;
    const int trust = trust_level(ch);
    // The victim sees the prefix when his trust equals or exceeds the sender's: 107 to 107 shows
    // it, 107 to 105 does not. A sender at exactly implementor trust is never marked.
    if (victim != ch && trust != TRUST_IMPLEMENTOR && trust_level(victim) >= trust)
        write_to_char("personal> ", victim);
    const std::string line = literal_dollars(text) + "\r\n";
    write_to_char(line.c_str(), victim);
    if (victim != ch) {
        write_to_char("personal> ", ch);
        write_to_char(line.c_str(), ch);
    }
    return false;
}

bool do_smote(CHAR_DATA* ch, char* argument)
{
    if (ch->is_pc() && has_penalty(ch, PENALTY_NOEMOTE)) {
        write_to_char("You can't show your emotions.\r\n", ch);
        return false;
    }
    if (!argument || !*argument) {
        write_to_char("Emote what?\r\n", ch);
        return false;
    }
    // The text goes out without the sender's name being added, so the name inside it is what tells
    // listeners who acted. The match is case-sensitive.
    if (!ch->name || !strstr(argument, ch->name)) {
        write_to_char("You must include your name in an smote.\r\n", ch);
        return false;
    }
    // The sender reads his words unchanged; each listener with a connection gets a version made
    // for his own name.
    write_text_to_char((std::string(argument) + "\r\n").c_str(), ch);
    for (CHAR_DATA* listener : others_in_room(ch)) {
        if (!listener->desc)
            continue;
        const std::string text = smote_text_for(argument, listener->name) + "\r\n";
        write_text_to_char(text.c_str(), listener);
    }
    return false;
}

bool do_peace(CHAR_DATA* ch, char*)
{
    ROOM_INDEX_DATA* room = ch->in_room;
    if (!room)
        return false;
    // This pass comes before any fight is ended, because the aggressor mark is cleared only from
    // those who still have an opponent. Mobiles also lose their aggressive flag and their
    // memories, so they do not start again at once.
    for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room) {
        if (rch->fighting)
            rch->comm &= ~COMM_AGGRESSOR;
        if (rch->is_npc()) {
            rch->act &= ~ACT_AGGRESSIVE;
            forget_all(rch);
        }
    }
    for (CHAR_DATA* rch : others_in_room(ch))
        cease_fighting(rch);
    // The others were stopped from a gathered list, and the immortal, whom that list leaves out,
    // is stopped last.
    cease_fighting(ch);
    sustained_spells_clear(room->sustained_spells);
    write_to_char("Ok.\r\n", ch);
    return false;
}

bool do_restore(CHAR_DATA* ch, char* argument)
{
    char word[COMMAND_WORDS_SIZE];
    split_first_word(argument, word);
    const int trust = trust_level(ch);
    if (!word[0] || !text_differs(word, "room")) {
        ROOM_INDEX_DATA* room = ch->in_room;
        if (!room)
            return false;
        // The immortal is healed along with the room. The list is complete before the first
        // healing, and valid is tested in case someone on it is gone by his turn.
        std::vector<CHAR_DATA*> people{ch};
        for (CHAR_DATA* other : others_in_room(ch))
            people.push_back(other);
        for (CHAR_DATA* target : people)
            if (target->valid)
                restore_char(ch, target);
        wiznet_printf(ch, nullptr, WIZ_RESTORE, WIZ_SECURE, trust, "$N восстановил$A комнату %d.", room->vnum);
        write_to_char("Комната вылечена.\r\n", ch);
        return false;
    }
    // With trust below 109 the word "all" is not special and falls through to the search for a
    // character by that name.
    if (trust >= TRUST_RESTORE_ALL && !text_differs(word, "all")) {
        for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next)
            if (!d->nanny && d->character)
                restore_char(ch, d->character);
        write_to_char("All active players restored.\r\n", ch);
        return false;
    }
    // Someone in the room is preferred, mobiles included; the wider search adds FIND_PLAYERS.
    CHAR_DATA* victim = find_char_in_room(ch, word, 0, '1');
    if (!victim)
        victim = find_char_in_world(ch, word, FIND_ANYWHERE | FIND_PLAYERS, '1');
    if (!victim)
        return false;
    restore_char(ch, victim);
    wiznet_printf(ch, nullptr, WIZ_RESTORE, WIZ_SECURE, trust, "$N восстановил$A %s",
                  accusative(victim->short_descr).c_str());
    write_to_char("Ok.\r\n", ch);
    return false;
}

bool do_switch(CHAR_DATA* ch, char* argument)
{
    if (!argument || !*argument) {
        write_to_char("В кого ты хочешь вселиться?\r\n", ch);
        return false;
    }
    DESCRIPTOR_DATA* d = ch->desc;
    if (!d)
        return false;
    // own_character has room for one body only, so a second switch would lose the way back to the
    // first.
    if (d->own_character) {
        write_to_char("Ты уже в другой оболочке.\r\n", ch);
        return false;
    }
    CHAR_DATA* victim = find_char_in_world(ch, argument, FIND_ANYWHERE | FIND_MOBILES, '1');
    if (!victim)
        return false;
    if (victim == ch) {
        write_to_char("Ты хочешь вселиться сам в себя?.\r\n", ch);
        return false;
    }
    if (!reachable_in_private(ch, victim)) {
        write_to_char("Этот монстр в приватной комнате.\r\n", ch);
        return false;
    }
    // A mobile with a descriptor is already being played, and taking it would cut off that
    // connection.
    if (victim->desc) {
        write_to_char("В этого монстра уже вселился кто-то другой.\r\n", ch);
        return false;
    }
    wiznet_printf(ch, nullptr, WIZ_SWITCHES, WIZ_SECURE, 0, "$N вселил$Gось|ся|ась|| в %s",
                  accusative(victim->short_descr).c_str());
    // Four links change together: the descriptor shows the mobile and remembers the immortal, the
    // mobile gets the connection, and the immortal's body is left without one. end_switch_of finds
    // its way back through exactly these fields.
    d->character = victim;
    d->own_character = ch;
    victim->desc = d;
    ch->desc = nullptr;
    // The mobile takes over the immortal's communication settings, so his output keeps behaving as
    // it did. The reply goes to the victim because the connection is now there.
    victim->comm = ch->comm;
    write_to_char("Ok.\r\n", victim);
    return false;
}

bool do_return(CHAR_DATA* ch, char*)
{
    DESCRIPTOR_DATA* d = ch->desc;
    if (!d || !d->own_character) {
        write_to_char("Ты - в собственном теле.\r\n", ch);
        return false;
    }
    if (responsible_char(ch) != ch) {
        write_to_char("Чего?\r\n", ch);
        return false;
    }
    // Sent before the links change, while the connection still belongs to the mobile.
    write_to_char("You return to your original body. Type 'replay' to see missed tells.\r\n", ch);
    CHAR_DATA* own = d->own_character;
    wiznet_printf(own, nullptr, WIZ_SWITCHES, WIZ_SECURE, 0, "$N отпустил$A %s.",
                  accusative(ch->short_descr).c_str());
    // Undoes the links made by do_switch and leaves the mobile in the world. The comm settings
    // copied onto it are not reset here.
    d->character = own;
    d->own_character = nullptr;
    own->desc = d;
    ch->desc = nullptr;
    return false;
}
