// The paladins against the undead: holy water and silver slivers burn
// them, turn undead drives them away, exorcism frees or destroys them, and
// detect necromancy senses them and their masters.
#include <vector>

#include "act.h"
#include "act_move.h"
#include "character.h"
#include "comm.h"
#include "fight.h"
#include "fight_commands.h"
#include "fight_damage.h"
#include "fight_death.h"
#include "fight_rules.h"
#include "group.h"
#include "iterator_stack.h"
#include "knight.h"
#include "mem.h"
#include "mines.h"
#include "paladin.h"
#include "paladin_spells.h"
#include "periodic_standins.h"
#include "random.h"
#include "riding.h"
#include "script_events.h"
#include "service_standins.h"
#include "skills.h"
#include "spell_classes.h"
#include "std/scoped_value.h"
#include "tables.h"
#include "wizard.h"

namespace {

constexpr int TERROR_MOVE_FLAGS = MOVE_MOUNT_FIRST | MOVE_PAY | MOVE_KNOCK_OFF_RIDER | MOVE_HOME_TEST;
// No record is kept of the directions already tried, so the same exit may be drawn twice, and a
// room with a way out can still end in the fallback text.
constexpr int TERROR_EXIT_TRIES = 6;
constexpr int SADDLE_FALL_DAZE = 48;
constexpr int TURNED_WAIT = 36;

// A running game keeps its own quarry: holy magic leaves it alone.
bool is_game_target(CHAR_DATA* ch)
{
    // A player, or an NPC without a prototype, never counts as a game's quarry, because the game
    // is looked up by the mob's prototype.
    return ch->is_npc() && ch->prototype && GameManager::instance().game_of_mob_index(ch->prototype) != nullptr;
}

// Accepts null and answers false. Only the form flag is tested, so nothing here keeps a player
// out; callers that mean NPCs alone must ask is_npc() themselves, as turn undead and exorcism do.
bool is_holy_target_undead(CHAR_DATA* ch)
{
    return ch && (ch->form_flags & FORM_UNDEAD) && !is_game_target(ch);
}

bool is_exorcist(CHAR_DATA* ch) { return ch->has_facet(FACET_EXORCIST, true); }
bool is_healer(CHAR_DATA* ch) { return ch->has_facet(FACET_HEALER, true); }

// One holy strike at each undead the spell may hit in the room; after_hit
// runs for a survivor that took damage.
template <class AfterHit>
void burn_undead_in_room(int skill, int level, double factor, CHAR_DATA* caster, CHAR_DATA* victim, int source,
                         ROOM_INDEX_DATA* room, AfterHit after_hit)
{
    // Set up before the first strike, because the consequences of a strike can change what left()
    // answers. Once it is true the walk ends and after_hit is no longer run.
    const ArenaWatch arena(caster);
    const int kind = skill_damage_kind(skill);
    CHAR_DATA* cursor;
    // The cursor is registered with the room's list instead of being a bare local, because a
    // strike can take people out of that list in the middle of the walk, the next one included.
    IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, room->people);
    while (cursor) {
        CHAR_DATA* rch = cursor;
        // Moved on before the strike: afterwards rch may be dead or elsewhere, and its
        // next_in_room would lead astray.
        cursor = rch->next_in_room;
        // Asked again at each step, since the previous strike or its after_hit may have cost the
        // caster its life. That ends the whole spell, while an unfit target is merely passed over.
        if (arena.left() || is_dead_or_invalid(caster))
            return;
        if (rch == caster || is_dead_or_invalid(rch) || rch->in_room != room || !is_holy_target_undead(rch))
            continue;
        if (!area_spell_may_hit(caster, rch, victim, skill))
            continue;
        // Level and factor each enter twice, in the random spread and in spell_damage, so a
        // caller's small change to either one shifts both.
        const int dam = spell_damage(caster, rch, skill, level, source, random_spread(level, factor), factor);
        if (deal_damage(caster, rch, dam, skill, kind, DAMAGE_MESSAGES, 0) && !is_dead_or_invalid(rch) &&
            !arena.left())
            after_hit(rch);
    }
}

// The walk of detect necromancy: the rooms of the area, in the mansions
// only those of the home the caster stands in.
bool sensed_room(const ROOM_INDEX_DATA* room, const ROOM_INDEX_DATA* here)
{
    // A null mansion_area means that no area is treated as mansions. Only the caster's room is
    // compared with it, because the walk never leaves that room's area.
    if (mansion_area && here->area == mansion_area)
        return room->home == here->home;
    return true;
}

bool is_hidden(const CHAR_DATA* ch) { return (uint64_t(ch->affected_by) & AFF_HIDE) != 0; }

// Whether the necromancer and the caster may fight each other.
bool necromancer_sensed(CHAR_DATA* caster, CHAR_DATA* ch)
{
    // Asked in both directions, since the answer may depend on who strikes; a ban either way keeps
    // the necromancer unnoticed.
    return (ch->act & ACT_NECROMANCER) && !attack_forbidden(caster, ch, 1) && !attack_forbidden(ch, caster, 1);
}

// A free undead, or one whose master the caster may attack.
bool undead_sensed(CHAR_DATA* caster, CHAR_DATA* ch)
{
    if (!is_holy_target_undead(ch))
        return false;
    // The ban is asked about the master and not about the servant itself, so an undead with no
    // master is sensed without any such test.
    return !ch->master || !attack_forbidden(caster, ch->master, 1);
}

// The rooms (by name, each once) where what the test picks is felt; a
// hidden one counts but betrays no room.
template <class Test>
void sense_rooms(CHAR_DATA* caster, Test sensed, bool& found, std::vector<const char*>& names)
{
    // The caller must have made sure that the caster stands in a room and that the room has an
    // area.
    ROOM_INDEX_DATA* here = caster->in_room;
    for (ROOM_INDEX_DATA* room = here->area->rooms; room; room = room->next_in_area) {
        if (!sensed_room(room, here))
            continue;
        for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room) {
            if (ch == caster || !sensed(ch))
                continue;
            found = true;
            if (!is_hidden(ch)) {
                // Only the pointer is kept, so the list must be printed while the rooms still
                // exist.
                names.push_back(room->name);
                // One visible match names the room, and leaving here keeps it from being listed
                // again. After a hidden match the loop goes on, because a visible one may stand
                // further down the list.
                break;
            }
        }
    }
}

// An empty list is normal: when all that was sensed is hidden, the header is printed alone.
void tell_sensed(CHAR_DATA* caster, const char* header, const std::vector<const char*>& names)
{
    write_to_char(header, caster);
    for (const char* name : names)
        print_to_char(caster, " %s{w\r\n", name);
}

} // namespace

// ---------------------------------------------------------------------------
// Flight in terror

void flee_in_terror(CHAR_DATA* scarer, CHAR_DATA* victim, const char* room_text, const char* fallback_text)
{
    if (!victim || is_dead_or_invalid(victim) || !victim->in_room)
        return;
    // The victim leaves its own saddle before any exit is tried, and is not put back if every try
    // fails.
    if (victim->mount) {
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti в ужасе вывалил$gось|ся|ась|| из седла!");
        inflict_daze(victim, SADDLE_FALL_DAZE);
        unlink_rider(victim, true);
    }
    cease_fighting(victim);
    // Here the victim is itself the mount: the block above dealt with the saddle it sat in, this
    // deals with the rider on its back.
    if (victim->rider)
        keep_in_saddle(victim, 50, 100, true);

    // Remembered because scripts and the move change victim->in_room. Each try is compared with
    // it, and the departure text is shown there.
    ROOM_INDEX_DATA* from = victim->in_room;
    for (int attempt = 0; attempt < TERROR_EXIT_TRIES; ++attempt) {
        const int door = random_exit_direction(from, true);
        // A negative direction means there is nothing to draw from, so further tries are pointless
        // and the fallback text follows.
        if (door < 0)
            break;
        EXIT_DATA* exit = from->exit[door];
        if (!flee_exit_usable(victim, exit))
            continue;
        // A true answer from the exit script rules out this direction, and another one is drawn.
        if (EventExit(victim, direction_names[door]))
            continue;
        // The script may let the move pass and still have killed the victim or carried it off.
        // Then the flight is over, without any text.
        if (is_dead_or_invalid(victim) || victim->in_room != from)
            return;
        CHAR_DATA* arrived;
        {
            // The direction is a shared variable, set for the length of the move only; the inner
            // block ends before the text so that the old value is back by then.
            ScopedValue<int> direction(current_direction, door);
            arrived = move_char(victim, exit->to_room, TERROR_MOVE_FLAGS, nullptr);
        }
        if (!arrived)
            continue;
        if (room_text) {
            // The runaway already stands in the next room, so the view is set back to the room it
            // left, where the onlookers are.
            ViewFrom seen(arrived, from);
            act(arrived, nullptr, direction_departures[door], TO_OTHERS, POS_RESTING, "%s", room_text);
        }
        arrived->position = POS_STANDING;
        return;
    }
    // Reached when no try succeeded. The scarer matters only to this text and has no part in
    // choosing the way.
    if (!is_dead_or_invalid(victim) && fallback_text)
        act(victim, nullptr, scarer, TO_ALL, POS_RESTING, "%s", fallback_text);
}

// ---------------------------------------------------------------------------
// Holy water and silver slivers

constinit const Class_spell_holy_water Class_spell_holy_water::object{};

void Class_spell_holy_water::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                     int source, ROOM_INDEX_DATA* room, CastContext&) const
{
    room = cast_room(caster, room);
    if (!caster || !room)
        return;
    if (is_healer(caster))
        level -= 1;
    // At level 50 a healer strikes at level 49 with factor 7.49, an exorcist at level 50 with
    // 8.49.
    const double factor = is_exorcist(caster) ? 8.49 : 7.49;
    act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti брызгае$yшь|т| святой водой вокруг.");
    burn_undead_in_room(skill, level, factor, caster, victim, source, room, [](CHAR_DATA*) {});
}

constinit const Class_spell_silver_slivers Class_spell_silver_slivers::object{};

void Class_spell_silver_slivers::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                         int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    room = cast_room(caster, room);
    if (!caster || !room)
        return;
    const bool exorcist = is_exorcist(caster);
    // The three steps add up: from level 50 an exorcist casts at 51, a healer at 49, anyone else
    // at 50, and one with both facets at 50 again.
    level += 1;
    if (!exorcist)
        level -= 1;
    if (is_healer(caster))
        level -= 1;
    act(caster, nullptr, nullptr, TO_ALL, POS_RESTING,
        "Раздаётся взрыв, и тысячи крошечных серебряных осколков разлетаются от $c-tr.");
    burn_undead_in_room(skill, level, exorcist ? 6.49 : 5.49, caster, victim, source, room, [&](CHAR_DATA* hit) {
        // The level is the adjusted one, captured by reference. An exorcist of level 50 thus
        // dispels at 51 plus 0 to 31.
        cast.cast_on_char(gsn_dispel_magic, level + number_range(0, 31), hit);
    });
}

// ---------------------------------------------------------------------------
// Turn undead

constinit const Class_spell_turn_undead Class_spell_turn_undead::object{};

void Class_spell_turn_undead::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                      int source, ROOM_INDEX_DATA* room, CastContext&) const
{
    room = cast_room(caster, room);
    if (!caster || !room)
        return;
    act(caster, nullptr, nullptr, TO_ROOM, POS_RESTING, "Вокруг головы $cr появляется светящийся ореол.");
    act(caster, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Ты призываешь на помощь духов святых.");
    // The exorcist's facet is tested first and wins if the caster has both.
    const int chance = is_exorcist(caster) ? 75 : is_healer(caster) ? 40 : 50;

    CHAR_DATA* cursor;
    IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, room->people);
    while (cursor) {
        CHAR_DATA* rch = cursor;
        cursor = rch->next_in_room;
        if (is_dead_or_invalid(caster))
            return;
        if (rch == caster || is_dead_or_invalid(rch) || rch->in_room != room || !rch->is_npc() ||
            !is_holy_target_undead(rch))
            continue;
        // A servant's own strength, not luck, decides whether it holds.
        const bool turned = rch->undead ? random_percent() >= 10 * (rch->level - caster->level)
                                        : random_percent() <= chance;
        // For a servant the bar is ten per level of its lead: one three levels above the caster is
        // turned on a roll of 30 or more, and one at the caster's level or below is always turned,
        // as its bar is zero or less.
        if (!turned || !area_spell_may_hit(caster, rch, victim, skill))
            continue;
        // No damage is dealt by this spell, so the attack has to be registered by hand. What
        // follows from that may kill the target, hence the new check.
        register_attack(caster, rch);
        if (is_dead_or_invalid(rch))
            continue;
        // Fear and delay are laid on before the flight, so they hold even when the undead finds no
        // way out.
        char_add_affect_secs(rch, JOIN_STRONGER, skill, source, number_range(5, 20), level,
                             {{APPLY_AFFECT_BITS, int64_t(AFF_UNDEAD_FEAR)}});
        wait_at_least(rch, TURNED_WAIT);
        flee_in_terror(caster, rch, "$n сбежал$a $T!", "$c-Ti в ужасе отскакивае$yшь|т| от $C-tr!");
    }
}

// ---------------------------------------------------------------------------
// Exorcism

constinit const Class_spell_exorcism Class_spell_exorcism::object{};

bool Class_spell_exorcism::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int,
                                    ROOM_INDEX_DATA*, CastContext&) const
{
    if (caster && victim == caster) {
        write_to_char("Это невозможно.\r\n", caster);
        return false;
    }
    return true;
}

void Class_spell_exorcism::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                   int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim || victim == caster || is_dead_or_invalid(victim))
        return;
    // The level serves only the saving throws below: from 50 a healer casts at 48 and an exorcist
    // at 52. Unlike in silver slivers the two do not add up; the healer's loss wins.
    if (is_healer(caster))
        level -= 2;
    else if (is_exorcist(caster))
        level += 2;
    const int kind = skill_damage_kind(skill);

    // Tested before the necromancer's flag, so an undead necromancer is treated as undead and its
    // servants are left alone.
    if (is_holy_target_undead(victim)) {
        cast.provoke_victim();
        // Provoking the victim can have deadly consequences for either side before the saving
        // throw is made.
        if (is_dead_or_invalid(victim) || is_dead_or_invalid(caster))
            return;
        if (spell_saving_throw(level, caster, victim, skill, kind, source)) {
            act(caster, nullptr, victim, TO_ALL, POS_RESTING, "Красноватое свечение возникает вокруг $Cr... и гаснет.");
            return;
        }
        // A player in undead form has been provoked and has failed the throw, but is neither
        // released nor destroyed.
        if (!victim->is_npc())
            return;
        // Only a servant that still has a master is released; one without a master goes on to be
        // destroyed like any other undead.
        if (victim->undead && victim->master) {
            act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "Яркое пламя охватывает $cv!");
            release_undead_servant(victim);
            return;
        }
        // A death script may claim the death by answering true, or finish the victim itself. In
        // both cases raw_kill must not run on top of it.
        if (victim->events && (CharEvent("DEATH", victim, caster) || is_dead_or_invalid(victim)))
            return;
        raw_kill(caster, victim, nullptr);
        return;
    }

    if (victim->act & ACT_NECROMANCER) {
        // Released ones leave the master's group: gather them first.
        std::vector<CHAR_DATA*> servants;
        // This walks the list of all characters and not the room, so servants far from their
        // master are reached too.
        for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
            if (ch->valid && ch->undead && ch->master == victim)
                servants.push_back(ch);
        bool released = false;
        for (CHAR_DATA* servant : servants) {
            // Releasing one servant may have consequences for those gathered after it, so each is
            // checked again before its own saving throw.
            if (is_dead_or_invalid(servant) || servant->master != victim)
                continue;
            if (spell_saving_throw(level, caster, servant, skill, kind, source))
                continue;
            release_undead_servant(servant);
            released = true;
        }
        if (released)
            act(victim, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n хватается за голову и морщится от боли.");
        else
            write_to_char("У тебя ничего не получилось.\r\n", caster);
        return;
    }
    write_to_char("Похоже, это не подействует.\r\n", caster);
}

// ---------------------------------------------------------------------------
// Detect necromancy

constinit const Class_spell_detect_necromancy Class_spell_detect_necromancy::object{};

void Class_spell_detect_necromancy::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int,
                                            ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !caster->in_room || !caster->in_room->area)
        return;
    bool necromancers = false;
    bool undead = false;
    std::vector<const char*> necromancer_rooms;
    std::vector<const char*> undead_rooms;
    // Two separate walks: a room that holds both kinds is named under both headers.
    sense_rooms(
        caster, [&](CHAR_DATA* ch) { return necromancer_sensed(caster, ch); }, necromancers, necromancer_rooms);
    sense_rooms(caster, [&](CHAR_DATA* ch) { return undead_sensed(caster, ch); }, undead, undead_rooms);
    // The flag decides and not the list, since a hidden necromancer sets the flag without adding a
    // name.
    if (necromancers)
        tell_sensed(caster, "Ты чувствуешь силу некромантии поблизости.\r\n", necromancer_rooms);
    if (undead)
        tell_sensed(caster, "Ты чувствуешь неупокоенные души поблизости.\r\n", undead_rooms);
    if (!necromancers && !undead)
        write_to_char("Ты не чувствуешь ни одного признака некромантии поблизости.\r\n", caster);
}
