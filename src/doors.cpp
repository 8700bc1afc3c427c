// The commands open, close, lock, unlock and pick. Exits, portals and
// containers keep their door bits in different places, so each command
// handles the three apart; the two sides of a two-way door change together.
#include "doors.h"

#include <cstddef>
#include <cstdint>

#include "act.h"
#include "act_move.h"
#include "arguments.h"
#include "character.h"
#include "classes.h"
#include "comm.h"
#include "find.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "labirint_trial.h"
#include "learning.h"
#include "mem.h"
#include "random.h"
#include "save.h"
#include "script_events.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"

namespace {

// Portal door bits (value 1).
constexpr int PORTAL_CLOSEABLE = 0x1;
// Set by do_close and cleared by do_open. lock_or_unlock and do_pick refuse a portal without it,
// so a portal is closed first and locked second.
constexpr int PORTAL_CLOSED = 0x2;
constexpr int PORTAL_LOCKED = 0x4;
constexpr int PORTAL_PICKPROOF = 0x20;
// Stops closing and locking only; do_open and unlocking do not look at it, so a portal that
// already stands closed can still be opened.
constexpr int PORTAL_NOCLOSE = 0x400;
// Makes lock and unlock answer that there is no lock, whatever key number value 4 holds.
constexpr int PORTAL_NOLOCK = 0x800;

// Container bits (value 1).
constexpr int CONT_CLOSEABLE = 0x1;
constexpr int CONT_PICKPROOF = 0x2;
// Not the same number as PORTAL_LOCKED (0x8 against 0x4) although both live in value 1, so the
// item type must be known before a bit is tested or changed.
constexpr int CONT_LOCKED = 0x8;

// Tested against exit_info, a different word from an object's value 1. It is 64 bits wide like the
// other masks that change_both_sides applies to exits.
constexpr int64_t EXIT_PICKPROOF = 0x20;

// A lock of this difficulty stands for the random one.
constexpr int RANDOM_DIFFICULTY = 100;
// From this trust on, lock and unlock skip both the key and the script event, and picking gets a
// fixed chance instead of a roll.
constexpr int KEYLESS_TRUST = 102;
// A mobile this many levels above the picker guards the lock.
constexpr int GUARD_LEVEL_MARGIN = 5;

// Only the first word of the argument counts.
constexpr size_t WORD_SIZE = 256;

// All four object searches use this one set of places, so a command finds the same things whether
// it opens, closes, locks or picks.
constexpr int OBJECT_PLACES = FIND_WORN | FIND_INVENTORY | FIND_ROOM;

// Takes 0 to 5. The first four are a circle where the opposite lies two steps on, so 1 gives 3 and
// 3 gives (3 + 2) % 4 = 1; 4 and 5 are simply swapped.
int reverse_direction(int door)
{
    return door < 4 ? (door + 2) % 4 : door == 4 ? 5 : 4;
}

// The far side of the door when it leads back here.
EXIT_DATA* far_side(ROOM_INDEX_DATA* here, EXIT_DATA* exit, int door)
{
    // Accepts a null exit and one without a target room; both count as having no far side.
    ROOM_INDEX_DATA* to = exit ? exit->to_room : nullptr;
    if (!to)
        return nullptr;
    EXIT_DATA* back = to->exit[reverse_direction(door)];
    // The opposite exit may exist and still lead to another room. Then the door is one-way from
    // here, and the other room's exit must stay untouched.
    return back && back->to_room == here ? back : nullptr;
}

// The door the word names, with its state checked; -1 when the word names
// none (the object search follows) or the check failed (*told set).
int chosen_door(CHAR_DATA* ch, const char* word, int wanted, bool* told)
{
    *told = false;
    // A direction is named even where there is no room to hold a door.
    const int door = ch->in_room ? lookup_door(ch, word, '4') : -1;
    // With *told still false the callers go on to look for an object of that name.
    if (door < 0)
        return -1;
    // Passing this check proves that the exit and its to_room are not null. The callers rely on it
    // and use both without testing again.
    if (!door_state_check(ch, ch->in_room->exit[door], wanted)) {
        *told = true;
        return -1;
    }
    return door;
}

// Sets or clears bits on this side and on the far side of a two-way door.
void change_both_sides(CHAR_DATA* ch, int door, int64_t bits, bool set)
{
    // Expects a door number that chosen_door has accepted, since neither the room nor the number
    // is checked here.
    EXIT_DATA* exit = ch->in_room->exit[door];
    EXIT_DATA* back = far_side(ch->in_room, exit, door);
    // back is null for a one-way door, and then only this side changes. Changing one side of a
    // two-way door alone would leave it open from one room and closed from the other.
    for (EXIT_DATA* side : {exit, back}) {
        if (!side)
            continue;
        if (set)
            side->exit_info |= bits;
        else
            side->exit_info &= ~bits;
    }
}

// Everybody behind a two-way door hears what happened to it.
void tell_far_room(CHAR_DATA* ch, int door, const char* format)
{
    EXIT_DATA* exit = ch->in_room->exit[door];
    EXIT_DATA* back = far_side(ch->in_room, exit, door);
    if (!back)
        return;
    CHAR_DATA* cursor;
    // Registers the cursor with the room's people iterators for as long as the walk lasts.
    IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, exit->to_room->people);
    while (cursor) {
        CHAR_DATA* rch = cursor;
        // The cursor moves on before act is called, so the loop does not read rch again after the
        // message has gone out.
        cursor = rch->next_in_room;
        // The far side's own exit is passed, not the one the actor used, so the text is built from
        // the door as the listeners have it.
        act(rch, nullptr, back, TO_CHAR | TO_SELF, POS_RESTING, "%s", format);
    }
}

// True for a player standing in a mansion room he may enter. A null mansion_area means that there
// are no homes to free anyone from a key.
bool in_enterable_home(CHAR_DATA* ch)
{
    return ch->is_pc() && mansion_area && ch->in_room && ch->in_room->area == mansion_area &&
           can_enter_home(ch, ch->in_room);
}

// The key rule of portals and containers; the key found goes to *key (null
// when none was needed). False after telling the character.
bool has_object_key(CHAR_DATA* ch, int key_vnum, int lock_id, bool keyless_home, OBJ_DATA** key)
{
    *key = nullptr;
    // Success without a key leaves *key null, so the object's event can be called with no key at
    // all.
    if (ch->is_pc() && keyless_home && in_enterable_home(ch))
        return true;
    *key = find_key(ch, key_vnum, lock_id, false);
    if (!*key) {
        write_to_char("У тебя нет ключа.\r\n", ch);
        return false;
    }
    // A key of the character's own level still works; only a higher one is refused. The search is
    // not resumed, so another fitting key further down the inventory is not tried.
    if ((*key)->level > ch->level) {
        write_to_char("Твой уровень слишком мал, чтобы воспользоваться этим ключом.\r\n", ch);
        return false;
    }
    return true;
}

// The key rule and the room's event of a door; false after telling.
bool door_key_allows(CHAR_DATA* ch, int door, const char* event)
{
    // Returns before the event as well as the key, so a room script cannot stop such a character.
    if (trust_level(ch) >= KEYLESS_TRUST)
        return true;
    EXIT_DATA* exit = ch->in_room->exit[door];
    if (!home_key_free(ch, exit->to_room)) {
        // A door has no lock id of its own: the uid of the room behind it is passed, and find_key
        // pairs it with the uid of the room the character stands in.
        OBJ_DATA* key = find_key(ch, exit->key, exit->to_room->uid, true);
        if (!key) {
            write_to_char("У тебя нет ключа от этой двери.\r\n", ch);
            return false;
        }
        if (key->level > ch->level) {
            write_to_char("Твой уровень слишком мал, чтобы воспользоваться этим ключом.\r\n", ch);
            return false;
        }
    }
    // The event runs only after the key rule is met, also when a home made the key needless. A
    // true result from the script forbids the action, hence the negation.
    return !RoomEvent(event, ch->in_room, ch, direction_names[door]);
}

// Portals and containers both come through here. As with doors, the event runs last and a true
// result from it stops the change of the lock bit.
bool object_key_allows(CHAR_DATA* ch, OBJ_DATA* obj, int key_vnum, int lock_id, bool keyless_home,
                       const char* event)
{
    if (trust_level(ch) >= KEYLESS_TRUST)
        return true;
    OBJ_DATA* key = nullptr;
    if (!has_object_key(ch, key_vnum, lock_id, keyless_home, &key))
        return false;
    return !ObjEvent2(event, obj, ch, key);
}

// Narrowed to int because find_key compares it with a key's value 0. Portals use the same field as
// containers.
int container_lock_id(OBJ_DATA* obj)
{
    return int(obj->container_id);
}

// Taking the array by reference fixes its size at compile time: a buffer of another length does
// not compile. The callers drop the returned pointer, since only the first word counts.
char* first_word_of(char* argument, char (&word)[WORD_SIZE])
{
    return split_first_word(argument, word);
}

} // namespace

// A bit missing from wanted demands the opposite state, it does not mean "don't care". Opening
// asks for closed alone and so refuses a locked door; closing asks for 0 and so needs a door both
// open and unlocked. The first failed test gives the only message: with 0 and a door closed and
// locked, the player hears that it is not open.
bool door_state_check(CHAR_DATA* ch, EXIT_DATA* exit, int wanted)
{
    if (!exit || !exit->to_room || !(exit->exit_info & EX_ISDOOR)) {
        write_to_char("С этой стороны нет дверей.\r\n", ch);
        return false;
    }
    const bool closed = exit->exit_info & EX_CLOSED;
    const bool locked = exit->exit_info & EX_LOCKED;
    if ((wanted & DOOR_WANT_CLOSED) && !closed) {
        write_to_char("Эта дверь не закрыта.\r\n", ch);
        return false;
    }
    if (!(wanted & DOOR_WANT_CLOSED) && closed) {
        write_to_char("Эта дверь не открыта.\r\n", ch);
        return false;
    }
    if ((wanted & DOOR_WANT_LOCKED) && !locked) {
        write_to_char("Эта дверь не заперта.\r\n", ch);
        return false;
    }
    if (!(wanted & DOOR_WANT_LOCKED) && locked) {
        write_to_char("Эта дверь заперта.\r\n", ch);
        return false;
    }
    return true;
}

// Walks the top level of what the character carries and does not look inside containers. A key
// with the right number but the wrong values is passed over, so several keys of one prototype can
// be carried and the fitting one is found.
OBJ_DATA* find_key(CHAR_DATA* ch, int key_vnum, int lock_id, bool door)
{
    for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content) {
        if (!obj->prototype || obj->prototype->vnum != key_vnum)
            continue;
        // An object of another type can serve as a key; its values then mean something else, so
        // the number alone decides.
        if (obj->item_type != ITEM_KEY)
            return obj;
        const int a = obj->value[0];
        const int b = obj->value[1];
        // A key with both values 0 is bound to no particular lock and fits each one that asks for
        // its number.
        if (a == 0 && b == 0)
            return obj;
        if (door) {
            const int here = ch->in_room ? ch->in_room->uid : 0;
            // The pair fits in either order, so one key works from both sides. A key with 120 and
            // 345 used in room 345 on the door to 120 matches through the second half: a is the
            // lock id and b is here.
            if ((a == here && b == lock_id) || (a == lock_id && b == here))
                return obj;
        } else if (a == lock_id) {
            // Portals and containers compare value 0 only; value 1 matters here just for the
            // unbound case above.
            return obj;
        }
    }
    return nullptr;
}

// Decides whether a player's right to a home replaces the door key. Mobiles, a world without
// mansions and a character outside any room get false. A null target counts as lying outside the
// mansions.
bool home_key_free(CHAR_DATA* ch, ROOM_INDEX_DATA* target)
{
    if (!ch || ch->is_npc() || !mansion_area || !ch->in_room)
        return false;
    const bool target_in_mansions = target && target->area == mansion_area;
    if (ch->in_room->area == mansion_area) {
        if (!can_enter_home(ch, ch->in_room))
            return false;
        // Inside the mansions the player needs the right to his own room, and to the target too if
        // it is another mansion room. Going out to the street needs only the first.
        return !(target_in_mansions && !can_enter_home(ch, target));
    }
    // From outside, only a door into a mansion room he may enter is free; a door between two
    // ordinary rooms is left to the key rule.
    return target_in_mansions && can_enter_home(ch, target);
}

// Tells the player as it finds a guard, so callers just return. The guard must be awake, nobody's
// pet and more than five levels above: against a picker of level 20 a mobile of 25 is ignored and
// one of 26 stops him.
bool lock_guarded(CHAR_DATA* ch)
{
    for (CHAR_DATA* rch = ch->in_room->people; rch; rch = rch->next_in_room) {
        if (rch->is_npc() && rch->position > POS_SLEEPING && !pet_owner(rch) &&
            rch->level > ch->level + GUARD_LEVEL_MARGIN) {
            act(ch, nullptr, rch, TO_CHAR | TO_SELF, POS_DEAD, "$N стоит слишком близко к замку.");
            return true;
        }
    }
    return false;
}

// Rolls dice, so each call may differ; do_pick calls it once per attempt and uses that one result
// throughout.
int pick_chance(CHAR_DATA* ch)
{
    if (trust_level(ch) >= KEYLESS_TRUST)
        return 250;
    const int skill = get_skill(ch, gsn_pick_lock);
    int chance = skill + roll_dice(1, current_stat(ch, STAT_DEX)) + roll_dice(3, current_stat(ch, STAT_INT));
    if (ch->is_npc() ? (ch->act & ACT_THIEF) != 0 : is_thief(ch))
        chance += 15;
    // One deduction for either effect; having both at once does not cost 30.
    if (ch->affected_by & (AFF_SLOW | AFF_HASTE))
        chance -= 15;
    // A curse takes the whole skill back out and leaves the dice and the other adjustments. With
    // skill 80, dice of 40 in all and the thief's 15, the chance falls from 135 to 55.
    if (ch->affected_by & AFF_CURSE)
        chance -= skill;
    return chance < 0 ? 5 : chance;
}

// The fixed 90 keeps such a lock hard: a picker with a low skill depends on good dice in
// pick_chance to reach it.
int random_lock_difficulty()
{
    return roll_dice(2, 20) + 90;
}

// ---------------------------------------------------------------------------
// open

namespace {

// What differs between open and close for doors. The tables below are filled by position, so a new
// field needs its value at the same place in both.
struct SwingTexts {
    const char* no_word;
    // The mask for door_state_check, where 0 means open and unlocked.
    int door_wanted;
    // True sets EX_CLOSED on the door, false clears it.
    bool closing;
    const char* door_done;
    // Goes to the room behind through tell_far_room, to people who do not see who moved the door.
    const char* far_side_seen;
    const char* not_found;
};

const SwingTexts open_texts = {
    "Открыть что?\r\n",           DOOR_WANT_CLOSED, false, "$c-Ti открывае$yшь|т| $D4.",
    "Ты видишь, что $D4 кто-то открыл.", "Открыть $T? Где это?",
};

const SwingTexts close_texts = {
    "Закрыть что?\r\n", 0, true, "$c-Ti закрывае$yшь|т| $D4.", "Кто-то закрыл $D4.", "Закрыть $T? Где это?",
};

// A door the word names is opened or closed on both sides and nullptr comes
// back; else the object the word names here, or nullptr with the user told.
OBJ_DATA* swung_door_or_object(CHAR_DATA* ch, char* argument, const SwingTexts& t)
{
    char word[WORD_SIZE];
    first_word_of(argument, word);
    // An empty word must stop here, before it is tried as a direction or as an object name.
    if (!word[0]) {
        write_to_char(t.no_word, ch);
        return nullptr;
    }
    bool told;
    const int door = chosen_door(ch, word, t.door_wanted, &told);
    // The player already has his answer. Going on to the object search would add a second message
    // or act on something he did not mean.
    if (told)
        return nullptr;
    if (door >= 0) {
        EXIT_DATA* exit = ch->in_room->exit[door];
        change_both_sides(ch, door, EX_CLOSED, t.closing);
        act(ch, nullptr, exit, TO_ALL, POS_RESTING, "%s", t.door_done);
        tell_far_room(ch, door, t.far_side_seen);
        return nullptr;
    }
    // Reached only when the word names no door, so a door takes precedence over an object of the
    // same name.
    OBJ_DATA* obj = find_obj_here(ch, word, OBJECT_PLACES, '4');
    if (!obj)
        act(ch, nullptr, word, TO_CHAR | TO_SELF, POS_DEAD, "%s", t.not_found);
    return obj;
}

} // namespace

// Doors are finished inside swung_door_or_object, and only portals and containers continue here.
// Every path returns false, so the result does not tell whether anything was opened.
bool do_open(CHAR_DATA* ch, char* argument)
{
    OBJ_DATA* obj = swung_door_or_object(ch, argument, open_texts);
    if (!obj)
        return false;
    if (obj->item_type == ITEM_PORTAL) {
        const int flags = obj->value[1];
        // The first reason that fits is the one told, so the order matters: a portal that cannot
        // be closed at all must not be reported as already open.
        const char* refusal = !(flags & PORTAL_CLOSEABLE) ? "Это не открывается.\r\n"
                              : !(flags & PORTAL_CLOSED)  ? "Тут уже открыто.\r\n"
                              : (flags & PORTAL_LOCKED)   ? "Тут заперто.\r\n"
                                                          : nullptr;
        if (refusal) {
            write_to_char(refusal, ch);
            return false;
        }
        obj->value[1] &= ~PORTAL_CLOSED;
    } else if (obj->item_type == ITEM_CONTAINER) {
        const int flags = obj->value[1];
        const char* refusal = !(flags & CONT_CLOSED)     ? "Тут уже открыто.\r\n"
                              : !(flags & CONT_CLOSEABLE) ? "Ты не можешь этого сделать.\r\n"
                              : (flags & CONT_LOCKED)     ? "Тут заперто.\r\n"
                                                          : nullptr;
        if (refusal) {
            write_to_char(refusal, ch);
            return false;
        }
        obj->value[1] &= ~CONT_CLOSED;
    } else {
        write_to_char("Это не контейнер.\r\n", ch);
        return false;
    }
    act(ch, obj, nullptr, TO_CHAR | TO_SELF, POS_DEAD, "Ты открываешь $o4.");
    act(ch, obj, nullptr, TO_ROOM, POS_RESTING, "$n открывает $o4.");
    // Comes after the bit is cleared and the messages are sent, so the altar is already seen open
    // when the trial starts. A refused opening returned earlier and starts nothing.
    if (obj->item_type == ITEM_CONTAINER && obj->prototype) {
        if (obj->prototype->vnum == TRIAL_ALTAR_ALL)
            labyrinth_trial_start(ch, true);
        else if (obj->prototype->vnum == TRIAL_ALTAR_ONE)
            labyrinth_trial_start(ch, false);
    }
    return false;
}

// ---------------------------------------------------------------------------
// close

bool do_close(CHAR_DATA* ch, char* argument)
{
    OBJ_DATA* obj = swung_door_or_object(ch, argument, close_texts);
    if (!obj)
        return false;
    if (obj->item_type == ITEM_PORTAL) {
        const int flags = obj->value[1];
        // PORTAL_NOCLOSE is tested here but not in do_open, so such a portal, once opened, cannot
        // be shut again by this command.
        const char* refusal = (!(flags & PORTAL_CLOSEABLE) || (flags & PORTAL_NOCLOSE))
                                  ? "Ты не можешь этого сделать.\r\n"
                              : (flags & PORTAL_CLOSED) ? "Тут уже закрыто.\r\n"
                                                        : nullptr;
        if (refusal) {
            write_to_char(refusal, ch);
            return false;
        }
        obj->value[1] |= PORTAL_CLOSED;
    } else if (obj->item_type == ITEM_CONTAINER) {
        const int flags = obj->value[1];
        // No test of the lock is needed: a container that is already closed, locked or not, is
        // refused by the first condition.
        const char* refusal = (flags & CONT_CLOSED)       ? "Тут закрыто.\r\n"
                              : !(flags & CONT_CLOSEABLE) ? "Ты не можешь этого сделать.\r\n"
                                                          : nullptr;
        if (refusal) {
            write_to_char(refusal, ch);
            return false;
        }
        obj->value[1] |= CONT_CLOSED;
    } else {
        write_to_char("Это не контейнер.\r\n", ch);
        return false;
    }
    act(ch, obj, nullptr, TO_CHAR | TO_SELF, POS_DEAD, "Ты закрываешь $o4.");
    act(ch, obj, nullptr, TO_ROOM, POS_RESTING, "$n закрывает $o4.");
    return false;
}

// ---------------------------------------------------------------------------
// lock and unlock

namespace {

// One body serves both commands, and this carries the difference. Filled by position, like
// SwingTexts.
struct LockTexts {
    const char* no_word;
    const char* not_found;
    // The script event that may forbid the action, raised on the room for a door and on the object
    // for a portal or container.
    const char* event;
    // Chooses the state that is required as well as the one that is set, so the two cannot drift
    // apart.
    bool locking;
    const char* door_done;
    const char* portal_wrong_state; // locked when locking, unlocked when unlocking
    const char* portal_done;
    const char* container_wrong_state;
};

const LockTexts lock_texts = {
    "Запереть что?\r\n",          "Запереть $T? Где это?", "LOCK", true, "$c-Ti запирае$yшь|т| $D4.",
    "Тут уже заперто.\r\n",       "$c-Ti запира$yешь|т| $o4.", "Тут уже заперто.\r\n",
};

const LockTexts unlock_texts = {
    "Отпереть что?\r\n",    "Отпереть $T? Где это?",      "UNLOCK", false, "$c-Ti отпирае$yшь|т| $D4.",
    "Тут не заперто.\r\n",  "$c-Ti отпира$yешь|ет| $o4.", "Тут не заперто.\r\n",
};

bool lock_or_unlock(CHAR_DATA* ch, char* argument, const LockTexts& t)
{
    char word[WORD_SIZE];
    first_word_of(argument, word);
    if (!word[0]) {
        write_to_char(t.no_word, ch);
        return false;
    }
    bool told;
    // Locking asks for closed without locked, which also refuses a door that is locked already;
    // unlocking asks for both.
    const int door = chosen_door(ch, word, t.locking ? DOOR_WANT_CLOSED : DOOR_WANT_CLOSED | DOOR_WANT_LOCKED, &told);
    if (told)
        return false;
    if (door >= 0) {
        EXIT_DATA* exit = ch->in_room->exit[door];
        // A door without a positive key number has no lock to turn. This comes before the key
        // search, so the player is not told that he lacks a key which does not exist.
        if (exit->key <= 0) {
            write_to_char("На этой двери не видно замка.\r\n", ch);
            return false;
        }
        // Must precede the change, since the script may still forbid it.
        if (!door_key_allows(ch, door, t.event))
            return false;
        // Both sides get the bit, but unlike opening and closing nothing is told to the room
        // behind.
        change_both_sides(ch, door, EX_LOCKED, t.locking);
        act(ch, nullptr, exit, TO_ALL, POS_RESTING, "%s", t.door_done);
        return false;
    }
    OBJ_DATA* obj = find_obj_here(ch, word, OBJECT_PLACES, '4');
    if (!obj) {
        act(ch, nullptr, word, TO_CHAR | TO_SELF, POS_DEAD, "%s", t.not_found);
        return false;
    }
    if (obj->item_type == ITEM_PORTAL) {
        const int flags = obj->value[1];
        const bool locked = flags & PORTAL_LOCKED;
        const char* refusal = nullptr;
        // Asked only when locking, so a portal that is locked and may not be closed can still be
        // unlocked.
        if (t.locking && (!(flags & PORTAL_CLOSEABLE) || (flags & PORTAL_NOCLOSE)))
            refusal = "Ты не можешь этого сделать.\r\n";
        else if (!(flags & PORTAL_CLOSED))
            refusal = "Тут не закрыто.\r\n";
        else if (obj->value[4] < 0 || (flags & PORTAL_NOLOCK))
            refusal = "Тут нет замка.\r\n";
        else if (locked == t.locking)
            refusal = t.portal_wrong_state;
        if (refusal) {
            write_to_char(refusal, ch);
            return false;
        }
        // Unlocking a portal of a home without a key needs one that can be
        // carried away.
        const bool keyless_home = t.locking || (obj->wear_flags & ITEM_TAKE);
        // Value 4 is the number of the portal's key; a container keeps its own in value 2.
        if (!object_key_allows(ch, obj, obj->value[4], container_lock_id(obj), keyless_home, t.event))
            return false;
        if (t.locking)
            obj->value[1] |= PORTAL_LOCKED;
        else
            obj->value[1] &= ~PORTAL_LOCKED;
        act(ch, obj, nullptr, TO_ALL, POS_RESTING, "%s", t.portal_done);
        return false;
    }
    if (obj->item_type == ITEM_CONTAINER) {
        const int flags = obj->value[1];
        const bool locked = flags & CONT_LOCKED;
        // locked == t.locking means that there is nothing to do: already locked when locking,
        // already unlocked when unlocking.
        const char* refusal = !(flags & CONT_CLOSED) ? "Тут не закрыто.\r\n"
                              : obj->value[2] <= 0    ? "Тут нет замка.\r\n"
                              : locked == t.locking   ? t.container_wrong_state
                                                      : nullptr;
        if (refusal) {
            write_to_char(refusal, ch);
            return false;
        }
        // The home rule is open in both directions for containers; the carrying condition applies
        // to portals alone.
        if (!object_key_allows(ch, obj, obj->value[2], container_lock_id(obj), true, t.event))
            return false;
        if (t.locking) {
            obj->value[1] |= CONT_LOCKED;
            act(ch, obj, nullptr, TO_CHAR | TO_SELF, POS_DEAD, "Ты запираешь $o4.");
            act(ch, obj, nullptr, TO_ROOM, POS_RESTING, "$n запирает $o4.");
        } else {
            obj->value[1] &= ~CONT_LOCKED;
            act(ch, obj, nullptr, TO_ALL, POS_RESTING, "$c-Ti отпирае$yшь|т| $ov.");
        }
        return false;
    }
    write_to_char("Это не контейнер.\r\n", ch);
    return false;
}

} // namespace

bool do_lock(CHAR_DATA* ch, char* argument) { return lock_or_unlock(ch, argument, lock_texts); }
bool do_unlock(CHAR_DATA* ch, char* argument) { return lock_or_unlock(ch, argument, unlock_texts); }

// ---------------------------------------------------------------------------
// pick

namespace {

// The roll of a pick that got that far: the wait is charged first.
bool pick_roll(CHAR_DATA* ch, int chance, int difficulty)
{
    wait_at_least(ch, skill_table[gsn_pick_lock].beats);
    if (difficulty == RANDOM_DIFFICULTY)
        difficulty = random_lock_difficulty();
    // An equal chance succeeds: against 110 a chance of 110 opens the lock and 109 fails.
    if (chance < difficulty) {
        write_to_char("Неудачно.\r\n", ch);
        learn_by_use(ch, gsn_pick_lock, false, 2);
        return false;
    }
    // Success is not learned here. The callers do that after clearing the lock bit, while failure
    // was learned above.
    return true;
}

void picked_object(CHAR_DATA* ch, OBJ_DATA* obj)
{
    act(ch, obj, nullptr, TO_CHAR | TO_SELF, POS_DEAD, "Ты вскрываешь замок на $o6.");
    act(ch, obj, nullptr, TO_ROOM, POS_RESTING, "$n вскрывает замок на $o6.");
    learn_by_use(ch, gsn_pick_lock, true, 2);
}

// The pick of a portal's or container's lock that passed the refusals: the
// wait, a guard too near, a lock too good and the roll; the lock bit of
// value 1 goes on success.
void pick_object_lock(CHAR_DATA* ch, OBJ_DATA* obj, int chance, bool lying_here, bool pickproof, int difficulty,
                      int locked_bit)
{
    // Charged before the guard and the pickproof test, so those refusals cost time too. For a door
    // do_pick makes both tests before pick_roll, and they cost no wait.
    wait_at_least(ch, skill_table[gsn_pick_lock].beats);
    // A guard protects only what lies in the room; a box the picker carries can be worked on
    // beside him.
    if (lying_here && lock_guarded(ch))
        return;
    if (pickproof) {
        write_to_char("Похоже, этот замок тебе не по зубам.\r\n", ch);
        return;
    }
    if (!pick_roll(ch, chance, difficulty))
        return;
    // The bit comes from the caller because portals and containers use different ones.
    // PORTAL_CLOSED or CONT_CLOSED stays set, so the thing still has to be opened.
    obj->value[1] &= ~locked_bit;
    picked_object(ch, obj);
}

} // namespace

// Tests the skill, the word and the eyes before any dice are rolled, then takes a door first and
// an object second, as the other commands do.
bool do_pick(CHAR_DATA* ch, char* argument)
{
    if (get_skill(ch, gsn_pick_lock) <= 0) {
        write_to_char("Ты не умеешь вскрывать замки.\r\n", ch);
        return false;
    }
    char word[WORD_SIZE];
    first_word_of(argument, word);
    if (!word[0]) {
        write_to_char("Вскрыть что?\r\n", ch);
        return false;
    }
    if (ch->affected_by & AFF_BLIND) {
        write_to_char("Ты не видишь замка.\r\n", ch);
        return false;
    }
    const int chance = pick_chance(ch);
    // For doors this waives the missing lock and the pickproof bit. It does not waive the guard.
    const bool trusted = trust_level(ch) >= KEYLESS_TRUST;

    bool told;
    const int door = chosen_door(ch, word, DOOR_WANT_CLOSED | DOOR_WANT_LOCKED, &told);
    if (told)
        return false;
    if (door >= 0) {
        EXIT_DATA* exit = ch->in_room->exit[door];
        if (exit->key <= 0 && !trusted) {
            write_to_char("На этой двери не видно замка.\r\n", ch);
            return false;
        }
        if (lock_guarded(ch))
            return false;
        if ((exit->exit_info & EXIT_PICKPROOF) && !trusted) {
            write_to_char("Похоже, эта дверь тебе не по зубам.\r\n", ch);
            return false;
        }
        // The exit carries its own difficulty, with 100 replaced by a random one inside pick_roll.
        if (!pick_roll(ch, chance, exit->lock))
            return false;
        // Only the lock goes, on both sides; the door stays closed until someone opens it.
        change_both_sides(ch, door, EX_LOCKED, false);
        act(ch, nullptr, exit, TO_ALL, POS_RESTING, "$c-Ti вскрывае$yшь|т| $D4.");
        learn_by_use(ch, gsn_pick_lock, true, 2);
        return false;
    }
    OBJ_DATA* obj = find_obj_here(ch, word, OBJECT_PLACES, '4');
    if (!obj) {
        act(ch, nullptr, word, TO_CHAR | TO_SELF, POS_DEAD, "Вскрыть замок на $T? Где это?");
        return false;
    }
    // Tells a thing lying in the room from one worn or carried, since the guard rule depends on
    // it.
    const bool lying_here = obj->in_room == ch->in_room;
    if (obj->item_type == ITEM_PORTAL) {
        const int flags = obj->value[1];
        const char* refusal = !(flags & PORTAL_CLOSEABLE) ? "Ты не можешь этого сделать.\r\n"
                              : !(flags & PORTAL_CLOSED)  ? "Тут не закрыто.\r\n"
                              : obj->value[4] < 0         ? "Тут нет замка.\r\n"
                                                          : nullptr;
        if (refusal) {
            write_to_char(refusal, ch);
            return false;
        }
        // Portals hold no difficulty of their own, so each attempt draws a new random one.
        pick_object_lock(ch, obj, chance, lying_here, flags & PORTAL_PICKPROOF, RANDOM_DIFFICULTY, PORTAL_LOCKED);
        return false;
    }
    if (obj->item_type == ITEM_CONTAINER) {
        const int flags = obj->value[1];
        const char* refusal = !(flags & CONT_CLOSED)  ? "Тут не закрыто.\r\n"
                              : obj->value[2] < 0     ? "Тут нет замка.\r\n"
                              : !(flags & CONT_LOCKED) ? "Тут не заперто.\r\n"
                                                       : nullptr;
        if (refusal) {
            write_to_char(refusal, ch);
            return false;
        }
        // A container keeps its difficulty in charges, and 100 there asks for the random one as it
        // does for doors.
        pick_object_lock(ch, obj, chance, lying_here, flags & CONT_PICKPROOF, obj->charges, CONT_LOCKED);
        return false;
    }
    write_to_char("Это не контейнер.\r\n", ch);
    return false;
}
