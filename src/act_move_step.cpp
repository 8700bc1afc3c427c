// A step through an exit: the door, the lines the watchers read, the look at
// the new room, the followers; the direction commands and run on top of it.
#include "act_move.h"

#include <cstring>

#include "act.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "fight.h"
#include "fight_damage.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "learning.h"
#include "mem.h"
#include "random.h"
#include "save.h"
#include "script_events.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "strutil.h"
#include "tables.h"
#include "util.h"
#include "tracks.h"

namespace {

// Trust at which a player walks through closed doors. Do_move does not ask it of characters that
// are not players, so those are stopped whatever their trust.
constexpr int TRUST_THROUGH_DOORS = 103;
// The tiredness affect counts steps; the third one hurts.
constexpr int TIRED_STEPS = 3;
// Counts the terminating zero, so a run path holds at most 1023 characters.
constexpr size_t RUN_PATH_SIZE = 1024;

// A door number out of range is the caller's fault: logged, never told.
bool valid_door(int door)
{
    if (door >= 0 && door < MAX_DIRECTIONS)
        return true;
    log("Do_move: bad door %d.", door);
    return false;
}

bool passes_door(CHAR_DATA* ch, EXIT_DATA* exit)
{
    // EX_NOPASS on the exit outweighs the pass-door affect.
    if (exit->exit_info & EX_NOPASS)
        return false;
    if (!(ch->affected_by & AFF_PASS_DOOR))
        return false;
    // A mounted character needs the affect on both itself and its mount.
    return !ch->mount || (ch->mount->affected_by & AFF_PASS_DOOR);
}

bool is_water(ROOM_INDEX_DATA* room)
{
    return room->sector == SECT_WATER_SWIM || room->sector == SECT_WATER_NOSWIM;
}

// The exit walked through while the step runs.
class DirectionScope {
public:
    // The previous value is kept because steps can nest: a script or command started during one
    // step may begin another, and the outer direction must come back afterwards.
    explicit DirectionScope(int door) : saved_(current_direction) { current_direction = door; }
    ~DirectionScope() { current_direction = saved_; }
    DirectionScope(const DirectionScope&) = delete;
    DirectionScope& operator=(const DirectionScope&) = delete;

private:
    int saved_;
};

// Whether the mover goes unseen; a sneak the character learned is a roll of
// the skill of the one who started the step, any other sneak always holds.
bool sneaks_unseen(CHAR_DATA* mover, CHAR_DATA* starter)
{
    if (!(mover->affected_by & AFF_SNEAK))
        return false;
    const int index = mover->affected.find(gsn_sneak);
    // A sneak flag with no affect record behind it, or with one of another origin, holds without a
    // roll and teaches nothing.
    if (index < 0 || mover->affected[unsigned(index)].origin != AFFECT_FROM_SKILL)
        return true;
    // The roll succeeds when it does not exceed the skill: with skill 60, a roll of 60 hides the
    // step and 61 shows it. Both outcomes are passed on to learning.
    const bool unseen = get_skill(starter, gsn_sneak) >= random_percent();
    learn_by_use(starter, gsn_sneak, unseen, 5);
    return unseen;
}

// Called once the mover already stands in the new room, so the room left must be handed in. Flying
// is tested before water and water before the mount: a flyer above water is said to fly, and a
// rider crossing water to swim.
void show_departure(CHAR_DATA* mover, ROOM_INDEX_DATA* from, int door)
{
    // The watchers there read it by that room's light and sight.
    ViewFrom seen(mover, from);
    const char* phrase = direction_departures[door];
    if (mover->affected_by & AFF_FLYING) {
        act(mover, nullptr, phrase, TO_OTHERS, POS_RESTING, "$n улета$gет|ет|ет|ют| $T.");
    } else if (is_water(from)) {
        act(mover, nullptr, phrase, TO_OTHERS, POS_RESTING, "$n уплыва$gет|ет|ет|ют| $T.");
    } else if (mover->mount) {
        act(mover, nullptr, phrase, TO_OTHERS, POS_RESTING, "$n уезжа$gет|ет|ет|ют| $T.");
    } else {
        RACE_DATA* race = char_race(mover);
        // A race may bring its own verb; without a race or a verb the plain one is used.
        const char* verb = race && race->walk_out ? race->walk_out : "уходит";
        act(mover, verb, phrase, TO_OTHERS, POS_RESTING, "$n $t $T.");
    }
}

void show_arrival(CHAR_DATA* mover, ROOM_INDEX_DATA* from)
{
    // Here the mount is tested first, and its own flying flag chooses the verb, not the rider's.
    // The water tests look at the room left, not at the one entered.
    if (CHAR_DATA* mount = mover->mount) {
        if (mount->affected_by & AFF_FLYING)
            act(mover, nullptr, mount, TO_OTHERS, POS_RESTING, "$n прилета$gет|ет|ет|ют| на $C-t6.");
        else if (from->sector == SECT_WATER_NOSWIM)
            act(mover, nullptr, mount, TO_OTHERS, POS_RESTING, "$n приплыва$gет|ет|ет|ют|, сидя на $C-t6.");
        else if (from->sector == SECT_WATER_SWIM)
            act(mover, nullptr, mount, TO_OTHERS, POS_RESTING, "$n приплыва$gет|ет|ет|ют| на $C-t6.");
        else
            act(mover, nullptr, mount, TO_OTHERS, POS_RESTING, "$n приезжа$gет|ет|ет|ют| на $C-t6.");
    } else if (mover->affected_by & AFF_FLYING) {
        act(mover, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$n прилета$gет|ет|ет|ют|.");
    } else if (is_water(from)) {
        act(mover, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$n приплыва$gет|ет|ет|ют|.");
    } else {
        RACE_DATA* race = char_race(mover);
        const char* verb = race && race->walk_in ? race->walk_in : "приходит";
        act(mover, verb, nullptr, TO_OTHERS, POS_RESTING, "$n $t.");
    }
}

// The tiredness affect keeps its step count in its integer record.
void count_tired_step(CHAR_DATA* ch)
{
    if (!(ch->affected_by & AFF_TIREDNESS))
        return;
    const int tiredness = skill_number("tiredness");
    for (AFFECT& af : ch->affected) {
        if (af.type != tiredness || af.apply != APPLY_INTEGER)
            continue;
        // Starting from 0, the first two steps store 1 and 2 and return. The third makes 3, resets
        // the count to 0 and brings the pain, so the cycle repeats while the affect lasts.
        if (++af.modifier < TIRED_STEPS)
            return;
        af.modifier = 0;
        write_to_char("Внезапная боль схватила тебя, голова пошла кругом.\r\n", ch);
        act(ch, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$n внезапно схватил$gось|ся|ась|ись| за голову.");
        // Raises the delay to at least 24 and leaves a longer one as it is.
        if (ch->wait < 24)
            ch->wait = 24;
        set_daze(ch, 48);
        return;
    }
}

// Everybody left behind who follows the mover makes the same step. Each
// step takes a follower (and maybe others) out of the room's list while it
// is walked, so the walk keeps its place on the iterator stack.
void lead_followers(CHAR_DATA* mover, ROOM_INDEX_DATA* from, int door, int trap_filter)
{
    CHAR_DATA* cursor;
    IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, from->people);
    while (cursor) {
        CHAR_DATA* follower = cursor;
        // The cursor moves on before the step, since afterwards the follower's next_in_room may
        // belong to the list of another room.
        cursor = follower->next_in_room;
        if (!follower->valid || follower->in_room != from || !follows_mover(follower, mover))
            continue;
        act(follower, nullptr, mover, TO_CHAR | TO_SELF, POS_RESTING, "Ты следуешь за $Gним|ним|ней|ними|.");
        // This recursion brings along the follower's own followers too. With told null, refusals
        // go to the order giver or to the follower itself.
        Do_move(follower, door, trap_filter, nullptr);
        // The nested steps can kill the mover, and the next follows_mover call would read it.
        if (is_dead_or_invalid(mover))
            return;
    }
}

// A letter of a run path: a direction, a door letter (o open, l unlock, in
// either layout) or a repeat count.
bool is_direction_letter(char c)
{
    static const char letters[] = "neswudсвюзнх";
    // strchr also finds the terminating zero of the list, so a zero character is ruled out first.
    return c && strchr(letters, c) != nullptr;
}

bool is_door_letter(char c)
{
    return c == 'l' || c == 'o' || c == "к"[0] || c == "о"[0];
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

void Do_move(CHAR_DATA* ch, int door, int trap_filter, CHAR_DATA* told)
{
    if (!ch)
        return;
    if (!told)
        told = ordering_master ? ordering_master : ch;
    if (!valid_door(door))
        return;
    ROOM_INDEX_DATA* from = ch->in_room;
    if (!from || (ch->comm & COMM_SHELL))
        return;
    // The script event comes before the exit and door tests, so it runs even when there is no exit
    // that way, and a true result ends the step without a message from here.
    if (EventExit(ch, direction_names[door]))
        return;

    EXIT_DATA* exit = from->exit[door];
    ROOM_INDEX_DATA* to = exit ? exit->to_room : nullptr;
    // Players with this option are kept out of homes they may not enter, but a charmed one is
    // exempt from this test.
    if (!to || (ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_IGNOREMANSIONS) &&
                !(ch->affected_by & AFF_CHARM) && home_entry_forbidden(from, to, ch))) {
        write_to_char("Увы, ты не можешь двигаться туда.\r\n", told);
        return;
    }
    if ((exit->exit_info & EX_CLOSED) && (ch->is_npc() || trust_level(ch) < TRUST_THROUGH_DOORS) &&
        !passes_door(ch, exit)) {
        act(told, nullptr, exit, TO_CHAR | TO_SELF, POS_DEAD, "{W$D1{w - тут закрыто.{x");
        return;
    }

    CHAR_DATA* mover;
    {
        // The scope closes right after move_char, so the look, the traps and the followers run
        // with the earlier direction restored.
        DirectionScope direction(door);
        mover = move_char(ch, to, MOVE_STEP, told);
    }
    // From here on the mover may be the rider and not ch.
    if (!mover)
        return;

    const bool wizinvis = mover->is_pc() && mover->pcdata && mover->pcdata->invis_level > LEVEL_HERO;
    // The short circuit matters: a mover hidden by invis_level makes no sneak roll and learns
    // nothing from the step.
    if (!wizinvis && !sneaks_unseen(mover, ch)) {
        show_departure(mover, from, door);
        show_arrival(mover, from);
    }
    if (mover->is_pc())
        clear_track_marks(mover->in_room);

    run_with_copy(mover, do_look, "auto auto");
    // The mount looks for itself only if it came along.
    if (mover->mount && mover->mount->in_room == mover->in_room)
        run_with_copy(mover->mount, do_look, "auto auto");

    // The step is counted for the one who started it, even when its rider was the one moved.
    if (!is_dead_or_invalid(ch))
        count_tired_step(ch);
    games_on_move(mover);
    if (spring_room_traps(mover, trap_filter != 0) || is_dead_or_invalid(mover))
        return;
    // If the mover is back where it began, followers have nowhere to go and no greeting is due.
    if (mover->in_room == from)
        return;
    // Followers arrive before the greeting event, so greeting scripts find the group already
    // there. The walk may kill the mover, hence the test after it.
    lead_followers(mover, from, door, trap_filter);
    if (!is_dead_or_invalid(mover))
        EventGreet(mover, direction_names[door]);
}

bool follows_mover(CHAR_DATA* follower, CHAR_DATA* mover)
{
    if (!follower || !mover || follower == mover)
        return false;
    // Opponents fighting the mover pursue it just as those it leads do.
    if (follower->master != mover && follower->fighting != mover)
        return false;
    if (follower->master == mover && follower->undead && follower->undead->stays)
        return false;
    // A follower that carries a rider does not set off by itself.
    if (follower->rider || (follower->affected_by & AFF_MASQUERADE))
        return false;
    if (CHAR_DATA* owner = pet_owner(follower); owner && owner->is_morphed())
        return false;
    if (follower->position == POS_STANDING)
        return true;
    if (!(follower->affected_by & AFF_CHARM) || (follower->affected_by & AFF_SLEEP))
        return false;
    // This test can change the follower: a charmed one that is sitting or resting is made to
    // stand, while a sleeping one stays behind. Standing up may fail, so the position is read
    // again.
    run_with_copy(follower, do_stand, "");
    return follower->position == POS_STANDING;
}

void move_direction(CHAR_DATA* ch, int door)
{
    if (!ch)
        return;
    const bool running = ch->desc && ch->desc->walk_text;
    if (!running) {
        Do_move(ch, door, 1, nullptr);
        return;
    }
    ROOM_INDEX_DATA* from = ch->in_room;
    // Doors are opened and mounts left automatically only during a run; an ordinary step meets the
    // closed door in Do_move.
    clear_the_way(ch, door);
    Do_move(ch, door, 0, nullptr);
    // A step that went nowhere and costs no time ends the run.
    if (ch->valid && ch->in_room == from && ch->wait <= 0 && ch->daze <= 0)
        drop_walk_path(ch->desc);
}

void move_with_rider(CHAR_DATA* ch, int door)
{
    if (!ch)
        return;
    clear_the_way(ch, door);
    // The rider, if there is one, starts the step, so sneaking and tiredness are counted for the
    // rider.
    Do_move(ch->rider ? ch->rider : ch, door, 1, nullptr);
}

void clear_the_way(CHAR_DATA* ch, int door)
{
    if (!valid_door(door))
        return;
    if (!ch || !ch->in_room)
        return;
    EXIT_DATA* exit = ch->in_room->exit[door];
    if (!exit)
        return;
    // Opening may fail. Nothing is reported back, because Do_move tests the door again.
    if ((exit->exit_info & EX_CLOSED) && !passes_door(ch, exit))
        run_with_copy(ch, do_open, direction_names[door]);
    if (exit->to_room && exit->to_room->sector == SECT_INSIDE && ch->mount &&
        too_big_for_indoors(ch, ch->mount))
        run_with_copy(ch, do_dismount, "");
}

// The six direction commands differ only in the index they pass, 0 for north to 5 for down, which
// selects both the exit and its names.
bool do_north(CHAR_DATA* ch, char*)
{
    move_direction(ch, 0);
    return false;
}

bool do_east(CHAR_DATA* ch, char*)
{
    move_direction(ch, 1);
    return false;
}

bool do_south(CHAR_DATA* ch, char*)
{
    move_direction(ch, 2);
    return false;
}

bool do_west(CHAR_DATA* ch, char*)
{
    move_direction(ch, 3);
    return false;
}

bool do_up(CHAR_DATA* ch, char*)
{
    move_direction(ch, 4);
    return false;
}

bool do_down(CHAR_DATA* ch, char*)
{
    move_direction(ch, 5);
    return false;
}

bool do_run(CHAR_DATA* ch, char* argument)
{
    argument = skip_blanks(argument);
    // The path is stored on the descriptor, so a character without one cannot run.
    if (!ch->desc || !*argument) {
        write_to_char("Куда бежать?\r\n", ch);
        return false;
    }
    if (ch->affected_by & AFF_TIREDNESS) {
        write_to_char("Ты еле переставляешь ноги.\r\n", ch);
        return false;
    }

    char path[RUN_PATH_SIZE];
    size_t length = 0;
    // Words are joined without blanks and lowered: "2N e3" becomes "2ne3", and the trimming below
    // leaves "2ne". Characters beyond the buffer are dropped silently.
    while (*argument) {
        char word[RUN_PATH_SIZE];
        argument = split_first_word(argument, word);
        for (const char* p = word; *p && length < RUN_PATH_SIZE - 1; ++p)
            path[length++] = lower_char(*p);
    }
    path[length] = '\0';

    // A count after the last letter has nothing to repeat.
    while (length > 0 && is_digit(path[length - 1]))
        path[--length] = '\0';
    bool direction = false;
    // The scan goes backwards, so of several wrong letters the last is the one reported.
    for (size_t i = length; i-- > 0;) {
        const char c = path[i];
        if (is_direction_letter(c)) {
            direction = true;
        } else if (!is_door_letter(c) && !is_digit(c)) {
            print_to_char(ch, "%c - неверное направление.\r\n", c);
            return false;
        }
    }
    // Door letters and counts alone, such as "2ol", make no run.
    if (!direction) {
        // The "H" is a Latin letter.
        write_to_char("Hи одного направления так и не введено.\r\n", ch);
        return false;
    }

    // The old path goes only after the new one has passed every test, so a mistyped command leaves
    // a current run untouched.
    drop_walk_path(ch->desc);
    ch->desc->walk_text = dup_string(path);
    // walk_point points into walk_text, so the two must be replaced together. A non-null walk_text
    // is also how move_direction recognises a run.
    ch->desc->walk_point = ch->desc->walk_text;
    write_to_char("Ты начинаешь бежать...\r\n", ch);
    return false;
}
