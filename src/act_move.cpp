// Movement between rooms and the doors of exits.
#include "act_move.h"

#include <algorithm>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "classes.h"
#include "comm.h"
#include "db.h"
#include "druid.h"
#include "fight.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "forms_powers.h"
#include "grammar.h"
#include "group.h"
#include "handlers.h"
#include "interp.h"
#include "keywords.h"
#include "labirint_trial.h"
#include "mem.h"
#include "movement.h"
#include "name_lists.h"
#include "objects.h"
#include "riding.h"
#include "save.h"
#include "script_events.h"
#include "service_standins.h"
#include "dungeon.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"
#include "util.h"
#include "visibility.h"
#include "tracks.h"
#include "knight.h"

namespace {

// Whether the word names the door in the case: its keywords declined.
bool door_keywords_match(const char* word, const char* keywords, char case_letter)
{
    char declined[GRAM_TEXT_SIZE];
    gram_string(declined, keywords, case_letter);
    return name_matches_keywords(word, declined);
}

} // namespace

// Either test is enough to refuse. By the second, sizes 1 and 3 add up to 4 and fit, while 1 and 4
// make 5 and do not.
bool too_big_for_indoors(const CHAR_DATA* rider, const CHAR_DATA* mount)
{
    return rider->size > SIZE_SMALL || rider->size + mount->size > 4;
}

// Tries direction names, then the general word for a door, then the keywords of the exits, and
// returns the direction's index or -1. A direction name is accepted whether or not the room has an
// exit there, so callers must test the exit themselves.
int lookup_door(CHAR_DATA* ch, const char* word, char case_letter)
{
    if (!word || !*word)
        return -1;
    for (int door = 0; door < MAX_DIRECTIONS; ++door)
        if (keyword_matches(ch, word, direction_names[door]) || keyword_matches(ch, word, direction_names_ru[door]))
            return door;
    // A zero case letter limits the search to direction names, and so does a missing character or
    // room.
    if (!case_letter || !ch || !ch->in_room)
        return -1;
    ROOM_INDEX_DATA* room = ch->in_room;
    if (keyword_matches(ch, word, "door|дверь|двери")) {
        for (int door = 0; door < MAX_DIRECTIONS; ++door)
            if (room->exit[door] && (room->exit[door]->exit_info & EX_ISDOOR))
                return door;
        // The general word never goes on to the exit keywords, even when the room has no door.
        return -1;
    }
    for (int door = 0; door < MAX_DIRECTIONS; ++door) {
        EXIT_DATA* exit = room->exit[door];
        if (!exit || !exit->keyword || !*exit->keyword)
            continue;
        // Case '1' is tried whatever case was asked for; the asked case is added when it is a
        // different one.
        if (door_keywords_match(word, exit->keyword, '1') ||
            (case_letter != '1' && door_keywords_match(word, exit->keyword, case_letter)))
            return door;
    }
    return -1;
}

// Shared state of the step in progress: an index into direction_names, or -1 when the move follows
// no exit. It decides the event's direction word, the track left, the labyrinth rules for mobiles
// and whether sneaking survives the step.
int current_direction = -1;

// Looks through the carried objects themselves and does not search inside containers.
OBJ_DATA* carried_boat(CHAR_DATA* ch)
{
    for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content)
        if (obj->item_type == ITEM_BOAT)
            return obj;
    return nullptr;
}

namespace {

// Movement points a step costs, by sector: half the sum of both rooms.
constexpr int sector_loss[] = {1, 2, 2, 3, 4, 6, 4, 1, 6, 10, 6};

// Sectors outside the table are clamped to its ends, so a sector added after SECT_DESERT would
// cost as much as the desert until the table and this bound are extended.
int loss_of(const ROOM_INDEX_DATA* room)
{
    const int sector = room->sector;
    return sector_loss[sector < SECT_INSIDE ? SECT_INSIDE : sector > SECT_DESERT ? SECT_DESERT : sector];
}

// Only a character that has them recalculates: most steps conceal nothing.
void drop_skill_affects(CHAR_DATA* ch, int skill)
{
    // skill_number can give a value that is not positive for a name it does not know, which must
    // not reach the affect functions.
    if (skill > 0 && ch->is_affected(skill))
        ch->remove_affect_type(skill);
}

bool is_clone(const AREA_DATA* area)
{
    return area && (area->flags & AREA_INSTANCE);
}

bool is_labyrinth_clone(const AREA_DATA* area)
{
    return is_clone(area) && labyrinth_area && area->source == labyrinth_area;
}

// Template vnums plus the offset are the vnums of the clone's rooms.
int clone_offset(const AREA_DATA* clone)
{
    return clone->vnum_offset;
}

bool steps_into_mansions(const ROOM_INDEX_DATA* from, const ROOM_INDEX_DATA* to)
{
    return mansion_area && to->area == mansion_area && (!from || from->area != mansion_area);
}

void tell(CHAR_DATA* told, const char* text)
{
    write_to_char(text, told);
}

// A refusal that names the mover when it goes to someone else.
void tell_about(CHAR_DATA* told, CHAR_DATA* ch, const char* own_text, const char* other_format)
{
    // The text goes in through %s, so a percent sign in it is not read as a format.
    if (told == ch)
        write_to_char(own_text, told);
    else
        act(told, nullptr, ch, TO_CHAR | TO_SELF, POS_DEAD, "%s", other_format);
}

// The first awake character of the room fighting the one that tries to go.
CHAR_DATA* holder_of(CHAR_DATA* ch, bool awake_only)
{
    // A character that is not fighting is held by nobody, even if someone in the room fights it.
    // With awake_only false, sleeping opponents hold as well.
    if (!ch->fighting || !ch->in_room)
        return nullptr;
    for (CHAR_DATA* other = ch->in_room->people; other; other = other->next_in_room)
        if (other != ch && other->fighting == ch && (!awake_only || other->position > POS_SLEEPING))
            return other;
    return nullptr;
}

void tell_held(CHAR_DATA* told, CHAR_DATA* ch, CHAR_DATA* holder)
{
    if (told == ch) {
        act(ch, nullptr, holder, TO_CHAR | TO_SELF, POS_DEAD, "$N не даёт тебе удрать!");
        return;
    }
    // The third-party slot of act is taken by ch, so the holder's name is prepared as text, in the
    // form the told character sees.
    char name[GRAM_TEXT_SIZE];
    holder->seen_name_for(name, told, '1');
    act(told, nullptr, ch, TO_CHAR | TO_SELF, POS_DEAD, "%s не даёт тво$M $C3 удрать!", name);
}

bool named_among_owners(CHAR_DATA* ch, const ROOM_INDEX_DATA* room)
{
    for (const String& owner : room->owners)
        if (!text_differs(owner.c_str(), ch->name))
            return true;
    return false;
}

// Empty slots of the guild list are skipped. A room shared by several classes is foreign unless
// the character has them all.
bool is_foreign_guild_room(CHAR_DATA* ch, const ROOM_INDEX_DATA* room)
{
    for (int c = 0; c < CLASS_COUNT; ++c)
        for (int vnum : class_table[c].guild_rooms)
            if (vnum && vnum == room->vnum && !has_class(ch, c))
                return true;
    return false;
}

// What the step costs, paid only once nothing can stop it any more, so
// that a refused step charges nothing.
struct StepCharge {
    int cost = 0;
    bool step_wait = false;
    bool rider_wait = false;
    bool burrs = false; // the burrs of agrimony took the place of the step's wait

    // The burrs of agrimony may hold a step that would wait; they tell the
    // walker and give their own lag.
    bool held(CHAR_DATA* ch)
    {
        if (!step_wait || !affected(ch, AFF_AGRIMONY))
            return false;
        // Set before the outcome is known, so that a step which goes on skips the ordinary wait in
        // pay.
        burrs = true;
        return !burdock_hinders_move(ch);
    }

    // The waits raise the lag to at least 2 and do not add up: a walker with 5 left keeps 5, and
    // both flags together still give 2.
    void pay(CHAR_DATA* ch) const
    {
        if (step_wait && !burrs)
            ch->wait = std::max(ch->wait, 2);
        if (rider_wait)
            ch->wait = std::max(ch->wait, 2);
        ch->move -= cost;
    }
};

// Checks 10-19 for players; null ends the move, else the target (a
// labyrinth room becomes its clone).
ROOM_INDEX_DATA* player_rules(CHAR_DATA* ch, ROOM_INDEX_DATA* target, CHAR_DATA* mount, CHAR_DATA* told, int flags,
                              StepCharge& charge)
{
    ROOM_INDEX_DATA* from = ch->in_room;
    if (war_forbids(ch, 8, 0) && (target->room_flags & ROOM_SAFE)) {
        tell(told, "Правилами турнира запрещено входить в safe room.\r\n");
        return nullptr;
    }
    AREA_DATA* battlefield = tournament_battlefield(ch);
    if (battlefield && from && from->area == battlefield && target->area != battlefield) {
        tell(told, "Правилами турнира запрещено покидать поле боя.\r\n");
        return nullptr;
    }
    if (is_foreign_guild_room(ch, target)) {
        tell_about(told, ch, "Тебя не хотят здесь видеть.\r\n", "Тво$Gё|его|ю|| $C4 не хотят здесь видеть.");
        return nullptr;
    }
    // The mount argument is null for a rider whose mount was left out indoors, so this branch runs
    // for it too; movement_cost then gives 0 because ch->mount is still set, and just the wait
    // remains.
    if ((flags & MOVE_PAY) && !mount) {
        const int cost = movement_cost(ch, from, target);
        if (ch->move < cost) {
            tell_about(told, ch, "Тебе нужно отдохнуть.\r\n", "Тво$Gё|й|я|| $N слишком устал$A.");
            return nullptr;
        }
        charge.step_wait = true;
        charge.cost = cost;
    }
    charge.rider_wait = ch->mount != nullptr;
    if (target->room_flags & ROOM_LABYRINTH) {
        // Kept before the target is replaced, since the clone's room is found from it: template
        // vnum 500 with an offset of 1000 gives room 1500.
        const int template_vnum = target->vnum;
        AREA_DATA* clone = labyrinth_create_clone(ch, template_vnum);
        ROOM_INDEX_DATA* copy = clone ? get_room_index(clone_offset(clone) + template_vnum) : nullptr;
        if (!copy) {
            log_bug("move_char: cannot create clone for room %d, char %s.", template_vnum, ch->name);
            act(told, nullptr, nullptr, TO_CHAR | TO_SELF, POS_DEAD, "Извини, но сейчас этот уровень недоступен.");
            return nullptr;
        }
        target = copy;
    }
    if (is_labyrinth_clone(target->area) && from && from->area != target->area) {
        const char* text = "{CТы входишь на первый уровень Лабиринта.{x";
        if (is_labyrinth_clone(from->area)) {
            // Vnums of different clones compare only after their offsets are removed. Room 1510 of
            // a clone at 1000 is place 510, room 2530 of one at 2000 is place 530, so this counts
            // as the next level.
            const int old_place = from->vnum - clone_offset(from->area);
            const int new_place = target->vnum - clone_offset(target->area);
            text = new_place > old_place ? "{CТы попадаешь на следующий уровень Лабиринта.{x"
                                         : "{CТы возвращаешься на предыдующий уровень Лабиринта.{x";
        }
        act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_DEAD, "%s", text);
    }
    return target;
}

// Check 20 for mobiles; null ends the move, else the target (a pet led into
// a clone goes to its master).
ROOM_INDEX_DATA* mobile_rules(CHAR_DATA* ch, ROOM_INDEX_DATA* target, StepCharge& charge)
{
    ROOM_INDEX_DATA* from = ch->in_room;
    charge.step_wait = true;
    if (!(ch->act & ACT_PET) && !ch->undead && steps_into_mansions(from, target)) {
        // The rider is told in any case, but a master only when it already stands in the target
        // room, so a mobile wandering on its own is refused silently.
        if (ch->rider)
            act(ch->rider, nullptr, ch, TO_CHAR | TO_SELF, POS_DEAD, "Ты не можешь въехать на $C6 в особняки.");
        else if (ch->master && ch->master->in_room == target)
            act(ch->master, nullptr, ch, TO_CHAR | TO_SELF, POS_DEAD, "Ты не можешь ввести $C4 в особняки.");
        return nullptr;
    }
    AREA_DATA* from_area = from ? from->area : nullptr;
    AREA_DATA* to_area = target->area;
    if (from_area == to_area)
        return target;
    if (is_labyrinth_clone(from_area) || is_labyrinth_clone(to_area)) {
        // An owner leaving for an ordinary area gives up its clone before the remaining rules are
        // tried.
        if (is_labyrinth_clone(from_area) && from_area->clone_owner == ch && !is_clone(to_area))
            release_clone_ownership(ch);
        // A mobile placed into a labyrinth clone from an ordinary area, rather than walking in,
        // arrives without possessions or money.
        if (current_direction == -1 && !is_clone(from_area) && is_labyrinth_clone(to_area)) {
            destroy_object_list(ch->carrying);
            ch->gold = ch->silver = 0;
        }
        // On foot, a mobile cannot leave a room marked ROOM_LABYRINTH for another area.
        if (current_direction != -1) {
            if (from->room_flags & ROOM_LABYRINTH)
                return nullptr;
            if (is_clone(to_area)) {
                const bool charmed = affected(ch, AFF_CHARM);
                if (charmed && pet_owner(ch)) {
                    // The master may already stand in a clone other than the one the exit leads
                    // to, so the pet is sent to the master's room instead of the target.
                    target = ch->master->in_room;
                    if (!target)
                        return nullptr;
                } else {
                    // A charmed mobile without an owner is cut loose from its rider and followers,
                    // and the step is refused all the same.
                    if (charmed) {
                        unlink_rider(ch, true);
                        stop_all_followers(ch);
                    }
                    return nullptr;
                }
            }
        }
    }
    AREA_DATA* source = is_clone(from_area) ? from_area->source : nullptr;
    // Natives of the labyrinth or the dungeon template may not be taken out of their clone into an
    // ordinary area. The target's area is read afresh, because a pet's target may have changed
    // above.
    if (source && ch->prototype && ch->prototype->area == source &&
        (source == labyrinth_area || (dungeon_template_area && source == dungeon_template_area)) &&
        !is_clone(target->area)) {
        if (CHAR_DATA* owner = pet_owner(ch))
            act(owner, from_area->rus_name, ch, TO_CHAR | TO_SELF, POS_DEAD, "Ты не можешь вывести $C4 из $z2{w.");
        return nullptr;
    }
    return target;
}

// A script event that swallows the arrival, or kills the mover, ends it.
bool enter_events_stop(CHAR_DATA* ch, ROOM_INDEX_DATA* target)
{
    // Scripts get the word "unknown" when the move follows no exit.
    const char* way = current_direction >= 0 && current_direction < DIRECTION_COUNT
                          ? direction_names[current_direction]
                          : "unknown";
    // The area's event runs before the room's, and the room's is skipped once the first has
    // stopped the move. The character still stands in the old room while both run.
    if (target->area && target->area->events &&
        (AreaEvent("ENTER", target, ch, way, nullptr) || is_dead_or_invalid(ch)))
        return true;
    return target->events && (RoomEvent("ENTER", target, ch, way) || is_dead_or_invalid(ch));
}

// Whoever of the new room holds the roots and may reach the mover binds it.
void entangle(CHAR_DATA* ch)
{
    const int entangles = skill_number("entangles");
    if (entangles <= 0)
        return;
    bool bound = false;
    int pulses = 0;
    // The loop does not stop at the first match, so the last person with the roots decides the
    // duration.
    for (CHAR_DATA* other = ch->in_room->people; other; other = other->next_in_room) {
        if (other == ch || other->is_npc())
            continue;
        const int index = other->affected.find(entangles);
        if (index < 0)
            continue;
        // Members of the mover's group bind it as well; others must be allowed to attack it.
        if (in_same_group(other, ch) || !attack_forbidden(other, ch, 1)) {
            bound = true;
            pulses = other->affected[unsigned(index)].duration;
        }
    }
    if (!bound)
        return;
    // The duration is turned from pulses into seconds, four to one: 40 pulses left on the holder
    // bind the mover for 10 seconds.
    char_add_affect_secs(ch, JOIN_STRONGER, entangles, AFFECT_FROM_SPELL, pulses / 4, ch->level,
                         {{APPLY_AFFECT_BITS, int64_t(AFF_HOLD)}});
    act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "Древесные корни опутывают $c-tv.");
}

// Checks 2-10; false ends the move. Indoors a mount that does not go first
// is left out (mount becomes null).
bool first_checks(CHAR_DATA* ch, ROOM_INDEX_DATA* target, int flags, CHAR_DATA* told, CHAR_DATA*& mount)
{
    if (!target) {
        tell(told, "Увы, ты не можешь двигаться туда.\r\n");
        return false;
    }
    ROOM_INDEX_DATA* from = ch->in_room;
    if (waiting_area && from && from->area == waiting_area && target->area != waiting_area) {
        tell(told, "{YПривратник Преддверия {wвозвращает тебя назад.\r\n");
        return false;
    }
    if (ch->form_flags & FORM_PLANT) {
        tell(told, "Корни мешают.\r\n");
        return false;
    }
    // Comes before most refusals, so even a step that fails in the later tests runs do_afk. The
    // empty text is a local array because the command takes a writable argument.
    if (ch->comm & COMM_AFK) {
        char empty[] = "";
        do_afk(ch, empty);
    }
    if (!(flags & (MOVE_NO_ESCAPE_TEST | MOVE_RESUME_FIGHT))) {
        if (CHAR_DATA* holder = holder_of(ch, true)) {
            tell_held(told, ch, holder);
            return false;
        }
        // A mount that has already gone ahead is in another room and is not tested again when its
        // rider follows. Unlike the rider's own opponents, the mount's hold it even asleep.
        if (ch->mount && ch->mount->in_room == from)
            if (CHAR_DATA* holder = holder_of(ch->mount, false)) {
                tell_held(told, ch->mount, holder);
                return false;
            }
    }
    mount = ch->mount;
    if (mount && mount->position <= POS_SITTING) {
        if (told == ch)
            act(ch, nullptr, mount, TO_CHAR | TO_SELF, POS_DEAD, "$N не готов$A везти тебя.");
        else
            explain_position(told);
        return false;
    }
    if (mount && target->sector == SECT_INSIDE && !(flags & MOVE_KNOCK_OFF_RIDER)) {
        if (!(flags & MOVE_MOUNT_FIRST)) {
            // From here on the character is judged as walking; arrive later separates the pair if
            // they are too big.
            mount = nullptr;
        } else if (too_big_for_indoors(ch, mount)) {
            tell(told, "Там слишком тесно, чтобы въехать верхом.\r\n");
            return false;
        }
    }
    if (target->sector == SECT_AIR) {
        // On a mount it is the mount that must fly; the rider's own flight does not help.
        if (mount && !affected(mount, AFF_FLYING)) {
            if (told == ch)
                act(ch, nullptr, mount, TO_CHAR | TO_SELF, POS_DEAD, "Тво$Gё|й|я|| $N не может летать.");
            else
                tell(told, "Ты не можешь летать.\r\n");
            return false;
        }
        if (!mount && !affected(ch, AFF_FLYING) && trust_level(ch) < LEVEL_IMMORTAL) {
            tell_about(told, ch, "Ты не можешь летать.\r\n", "Тво$Gё|й|я|| $N не может летать.");
            return false;
        }
    }
    // Homes, deep water and the fish form concern players alone.
    if (ch->is_npc())
        return true;
    // Applies when the caller asks for it with MOVE_HOME_TEST; guests and charmed characters are
    // exempt.
    if ((flags & MOVE_HOME_TEST) && !(ch->pcdata->config & CONFIG_GUEST) && steps_into_mansions(from, target) &&
        !affected(ch, AFF_CHARM) && !can_enter_home(ch, target)) {
        tell(told, "Там - чей-то дом.\r\n");
        return false;
    }
    // Flying or swimming will do, asked of the mount if there is one. Otherwise a boat is needed,
    // and it must be usable by the character; immortals pass without one, yet a boat they carry is
    // still tested.
    if (target->sector == SECT_WATER_NOSWIM && !affected(mount ? mount : ch, AFF_FLYING | AFF_SWIM)) {
        OBJ_DATA* boat = carried_boat(ch);
        if (!boat && trust_level(ch) < LEVEL_IMMORTAL) {
            tell(told, "Тебе нужна лодка, чтобы идти туда.\r\n");
            return false;
        }
        if (boat && !boat->use_allowed(ch))
            return false;
    }
    if ((ch->form_flags & FORM_FISH) && (target->sector < SECT_WATER_SWIM || target->sector > SECT_UNDERWATER)) {
        tell(told, "Тебе нужна вода, чтобы плыть туда.\r\n");
        return false;
    }
    return true;
}

// Checks 12-20; null ends the move, else the room to go to.
ROOM_INDEX_DATA* later_checks(CHAR_DATA* ch, ROOM_INDEX_DATA* target, int flags, CHAR_DATA* told, CHAR_DATA* mount,
                              StepCharge& charge)
{
    ROOM_INDEX_DATA* from = ch->in_room;
    if (!can_see_room(ch, target)) {
        tell_about(told, ch, "Тебя туда не пускают.\r\n", "$C4 туда не пускают.");
        return nullptr;
    }
    if (!(flags & MOVE_IGNORE_CHARM) && charm_holds(ch, true, true))
        return nullptr;
    if (target->room_flags & ROOM_GRAY_WALL) {
        tell(told, "{DХолодный камень С=Е=Р=Ы=Х С=Т=Е=Н преградил тебе путь.\r\n");
        return nullptr;
    }
    if (target->area && (target->area->flags & AREA_LEVEL_STRICT) && trust_level(ch) < LEVEL_IMMORTAL) {
        // A pet is measured by its owner's level. A mobile without an owner has no level to
        // compare and passes.
        CHAR_DATA* counted = ch->is_pc() ? ch : pet_owner(ch);
        if (counted && (counted->level > target->area->max_level || counted->level < target->area->min_level)) {
            tell(told, "Какая-то сила останавливает тебя.\r\n");
            return nullptr;
        }
    }
    if (web_hinders_move(ch))
        return nullptr;
    // Owners and those named in the room's list enter even when it counts as private, as does
    // trust above LEVEL_HERO.
    if (!owns_room(ch, target) && !named_among_owners(ch, target) && trust_level(ch) <= LEVEL_HERO &&
        room_is_private(target)) {
        tell(told, "Там не найдётся для тебя места.\r\n");
        return nullptr;
    }
    // Adrenaline of the character or of a pet's owner bars the way into safe rooms and mansions. A
    // damned player is barred too, unless the step starts in a safe room.
    if ((target->room_flags & ROOM_SAFE) || steps_into_mansions(from, target)) {
        CHAR_DATA* owner = pet_owner(ch);
        const bool damned = ch->is_pc() && ch->pcdata->is_damned();
        if (ch->has_adrenaline() || (owner && owner->has_adrenaline()) ||
            (damned && !(from && (from->room_flags & ROOM_SAFE)))) {
            if (damned)
                tell(told, "Какая-то сила останавливает тебя.\r\n");
            else
                tell_about(told, ch, "Тебе вначале нужно успокоиться.\r\n", "Тво$M $C3 вначале нужно успокоиться.");
            return nullptr;
        }
    }
    return ch->is_pc() ? player_rules(ch, target, mount, told, flags, charge) : mobile_rules(ch, target, charge);
}

// Steps 21-30: the burrs that hold the walker, the events, then the arrival
// itself.
CHAR_DATA* arrive(CHAR_DATA* ch, ROOM_INDEX_DATA* target, int flags, StepCharge& charge)
{
    if (charge.held(ch))
        return nullptr;
    if (!(flags & MOVE_NO_ENTER_EVENTS) && enter_events_stop(ch, target))
        return nullptr;
    charge.pay(ch);
    if (CHAR_DATA* mount = ch->mount; mount && target->sector == SECT_INSIDE && too_big_for_indoors(ch, mount)) {
        // With the option the rider is knocked off with a message and a daze; without it the pair
        // is parted quietly.
        if (flags & MOVE_KNOCK_OFF_RIDER) {
            act(ch, nullptr, mount, TO_ALL, POS_RESTING,
                "Что-то сверху ударило $c-t2 по голове.\r\n$c-Ti падае$yшь|т| с $C-t2.");
            set_daze(ch, 12);
        }
        unlink_rider(ch, true);
    }
    // Saved before the placing, which clears the fight.
    CHAR_DATA* opponent = ch->fighting;
    // The track belongs to the room being left, so it is made while the character is still in it.
    leave_track(ch, current_direction);
    ch->drop_area_bound(target);
    char_to_room(ch, target);
    // Placing ends the old fight; the option takes it up again here.
    if ((flags & MOVE_RESUME_FIGHT) && opponent)
        begin_fighting(ch, opponent);
    if (ch->is_pc() && labyrinth_area && target->area == labyrinth_area)
        labyrinth_trial_check(ch);
    // A mount sent ahead is briefly in another room than its rider; without this option that gap
    // would part them.
    if (!(flags & MOVE_KEEP_APART))
        unlink_if_apart(ch);
    drop_skill_affects(ch, gsn_hide);
    // Sneaking lasts through an ordinary walk on land, but not over water, through the air or on a
    // move that follows no exit.
    if (current_direction == -1 || is_water_or_air_sector(target->sector))
        drop_skill_affects(ch, gsn_sneak);
    drop_skill_affects(ch, skill_number("masquerade"));
    entangle(ch);
    return ch;
}

} // namespace

// Returns the character that ended up in the room, or null when the move was refused. With
// MOVE_MOUNT_FIRST a pair is moved by two nested calls, mount then rider, each with the flag
// cleared so that it does not split again.
CHAR_DATA* move_char(CHAR_DATA* ch, ROOM_INDEX_DATA* target, int flags, CHAR_DATA* told)
{
    if (!ch)
        return nullptr;
    // Under an order the refusals go to the master who gave it, not to the one who moves.
    if (!told)
        told = ordering_master ? ordering_master : ch;
    if ((flags & MOVE_RIDER_INSTEAD) && ch->rider) {
        ch = ch->rider;
        flags |= MOVE_MOUNT_FIRST;
    }
    // Kept, the mount's own move would hand the step back to its rider.
    flags &= ~MOVE_RIDER_INSTEAD;

    CHAR_DATA* mount = nullptr;
    if (!first_checks(ch, target, flags, told, mount))
        return nullptr;
    if (mount && (flags & MOVE_MOUNT_FIRST)) {
        // The charm test is waived for the mount since its rider leads it, and MOVE_KEEP_APART
        // keeps the bond until the rider arrives.
        CHAR_DATA* mount_arrived = move_char(mount, target, (flags & ~MOVE_MOUNT_FIRST) | MOVE_IGNORE_CHARM | MOVE_KEEP_APART, told);
        if (!mount_arrived)
            return nullptr;
        // Something on the mount's way, such as a script, may have ended the riding; the former
        // rider then stays where it is.
        if (!ch->mount)
            return mount_arrived;
        CHAR_DATA* arrived = move_char(ch, target, flags & ~MOVE_MOUNT_FIRST, told);
        // A refused rider who is no longer mounted just stays behind, and null is returned
        // although the mount has moved.
        if (arrived || !ch->mount)
            return arrived;
        // The mount is through but the rider was refused: it falls, is delayed and dazed, and the
        // pair is parted. The mount is then reported as the one who arrived.
        act(ch, nullptr, mount, TO_ALL, POS_RESTING, "$C-Ti уехал$A вперёд, а $c-ti вылетел$a из седла!");
        ch->wait = std::max(ch->wait, 24);
        inflict_daze(ch, 24);
        unlink_rider(ch, true);
        return mount_arrived;
    }
    StepCharge charge;
    target = later_checks(ch, target, flags, told, mount, charge);
    if (!target)
        return nullptr;
    return arrive(ch, target, flags, charge);
}

// Integer steps, each rounding down: sector losses 3 and 6 give 4, flying makes it 2, slowness 4
// and overload 32. A cost of 1 halves to 0. Mounted characters pay nothing.
int movement_cost(CHAR_DATA* ch, ROOM_INDEX_DATA* from, ROOM_INDEX_DATA* to)
{
    if (!ch || !from || !to || ch->mount)
        return 0;
    int cost = (loss_of(to) + loss_of(from)) / 2;
    if (affected(ch, AFF_FLYING | AFF_HASTE))
        cost /= 2;
    if ((ch->act & ACT_RIDING) && !ch->rider)
        cost /= 2;
    if (affected(ch, AFF_SLOW))
        cost *= 2;
    // Coins weigh too, 20 silver or 5 gold to a unit: 100 silver and 50 gold add 5 + 10 = 15.
    // Overload and tiredness together still multiply the cost once.
    const bool overloaded = ch->carry_weight + ch->silver / 20 + ch->gold / 5 > carry_weight_limit(ch);
    if (overloaded || affected(ch, AFF_TIREDNESS))
        cost *= 8;
    return cost;
}

// Places the character directly, without the checks, costs, events or tracks of move_char; the one
// refusal is for leaving the waiting area, and force lifts it.
void transfer_char(CHAR_DATA* ch, ROOM_INDEX_DATA* target, bool force)
{
    if (!ch || !target)
        return;
    if (!force && waiting_area && ch->in_room && ch->in_room->area == waiting_area) {
        write_to_char("{YПривратник Преддверия {wвозвращает тебя назад.\r\n", ch);
        return;
    }
    // Hiding and sneaking end with the transfer, and so do the roots, which would otherwise still
    // hold the character in the new room.
    if (affected(ch, AFF_SNEAK | AFF_HIDE))
        char_remove_affect_types(ch, {gsn_sneak, gsn_hide});
    drop_skill_affects(ch, skill_number("entangles"));
    char_to_room(ch, target);
    // Mount and rider are placed by hand, so the pair stays together without a second transfer.
    if (ch->mount)
        char_to_room(ch->mount, target);
    if (ch->rider)
        char_to_room(ch->rider, target);
}
