// The spells that carry characters and parcels: gate, summon, teleport,
// word of recall, group recall and send.
#include "transport_spells.h"

#include <algorithm>
#include <string>
#include <vector>

#include "act.h"
#include "act_enter.h"
#include "act_move.h"
#include "act_obj.h"
#include "adventure.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "fight.h"
#include "fight_rules.h"
#include "find.h"
#include "group.h"
#include "handlers.h"
#include "mem.h"
#include "riding.h"
#include "save.h"
#include "script_events.h"
#include "service_standins.h"
#include "skills.h"
#include "tracks.h"
#include "transport.h"
#include "update.h"

// Carries characters between rooms by gate, summon, teleport and the two recalls, and passes
// parcels on to give_or_send. A carrying spell first runs its refusals, then calls move_char and
// checks who really arrived, since a mount or rider may take part and the move may fail. The room
// left must be remembered before the move, because ViewFrom needs it for the farewell text. The
// look and the traps come after the arrival texts, as they may kill the one who arrived. Gate,
// summon and send hold back learning in their precheck and release it on success.
constinit const Class_spell_teleport Class_spell_teleport::object{};
constinit const Class_spell_word_of_recall Class_spell_word_of_recall::object{};
constinit const Class_spell_group_recall Class_spell_group_recall::object{};

namespace {

// The war rules that let their fighters teleport and summon.
constexpr int64_t WAR_RULE_TELEPORT = 1;
// Gate is barred by this rule too, not just summon.
constexpr int64_t WAR_RULE_SUMMON = 2;

// The mount goes first and a rider is carried instead.
constexpr int GATE_MOVE = MOVE_RIDER_INSTEAD | MOVE_MOUNT_FIRST;
// Since the rider may be moved in place of the caster, work with the character move_char returns,
// not with the one passed in.
constexpr int RECALL_MOVE = MOVE_RIDER_INSTEAD | MOVE_MOUNT_FIRST;
// Whoever held a member in a fight lets it go.
constexpr int GROUP_RECALL_MOVE = MOVE_RIDER_INSTEAD | MOVE_MOUNT_FIRST | MOVE_NO_ESCAPE_TEST;
// Rider and mount may part; the split is told afterwards.
constexpr int SUMMON_MOVE = MOVE_KEEP_APART;
constexpr int TELEPORT_MOVE = MOVE_KEEP_APART | MOVE_KNOCK_OFF_RIDER;

// The target must be below the spell level plus this: at level 50 a target of 52 can come and one
// of 53 cannot.
constexpr int SUMMON_LEVEL_MARGIN = 3;
// Tested here on the caster's area; can_be_summoned looks at the target's.
constexpr int64_t AREA_NO_GATING = 0x10000000;
// The length of the walk for the cursed and also for those under adrenaline.
constexpr int CURSED_STEPS = 5;
// Taken from a member only if the recall pulled him out of a fight.
constexpr int GROUP_RECALL_EXPERIENCE = 50;

// Where teleport may drop anyone: no hidden, testing, gods' or no-gating
// area, no clone and no area of strict levels; no room closed to transport
// or to teleport.
constexpr uint32_t TELEPORT_AREA_LOW = 0x100002c0;
// The masks are 64 bits wide but pick_random_room takes them as two 32-bit halves: a flag from bit
// 32 up belongs in the high one, shifted down by 32.
constexpr uint32_t TELEPORT_AREA_HIGH = 0x48;
constexpr uint32_t TELEPORT_ROOM_LOW = 0xa3ce00;
constexpr uint32_t TELEPORT_ROOM_HIGH = 0x20a;
// A random room of the recall area is one transport may bring anyone into.
constexpr uint32_t RECALL_ROOM_LOW = uint32_t(TRANSPORT_IN_BARRED);
// Both halves are derived from TRANSPORT_IN_BARRED, so a change there reaches the recall rooms by
// itself: here the low half is 0x83ce00 and the high half 0x20a.
constexpr uint32_t RECALL_ROOM_HIGH = uint32_t(TRANSPORT_IN_BARRED >> 32);

constexpr const char* GATE_FAILED = "У тебя ничего не вышло.\r\n";
constexpr const char* SPELL_FAILED = "У тебя ничего не получилось.\r\n";
constexpr const char* ALREADY_THERE = "Ты уже там, куда хочешь попасть.\r\n";
// Holds gender forms that act resolves, so it must not go through write_to_char.
constexpr const char* LOST_ON_THE_WAY = "Ты совсем растерял$Gось|ся|ась||.";

// False for null and for mobiles as well as for an unset bit. Where a mobile should not be
// refused, the caller must test is_pc first.
bool has_config(CHAR_DATA* ch, uint64_t bit)
{
    return ch && ch->is_pc() && ch->pcdata && (ch->pcdata->config & bit);
}

bool is_damned_player(CHAR_DATA* ch)
{
    return ch->is_pc() && ch->pcdata && ch->pcdata->is_damned();
}

// A mobile gives 0, the same as a player of no group.
int pk_group_of(CHAR_DATA* ch)
{
    return ch->is_pc() && ch->pcdata ? ch->pcdata->pk_group : 0;
}

// A null area matches nothing, so a special area that was not loaded bars nobody.
bool in_area(const ROOM_INDEX_DATA* room, const AREA_DATA* area)
{
    return area && room && room->area == area;
}

// The text depends on the source of the cast; when speaking is not shown for it, the failure
// passes without a word.
void tell_lost(CHAR_DATA* caster, int source)
{
    if (speaking_text_shown(source))
        act(caster, nullptr, caster, TO_CHAR, POS_DEAD, "%s", LOST_ON_THE_WAY);
}

// A player without the guest setting is brought into no home he may not
// enter.
bool refused_as_guest(CHAR_DATA* ch, ROOM_INDEX_DATA* from, ROOM_INDEX_DATA* to)
{
    // Mobiles pass freely, and the guest setting skips the home test altogether.
    return ch->is_pc() && !has_config(ch, CONFIG_GUEST) && home_entry_forbidden(from, to, ch);
}

// The automatic look and the traps of the new room; true when the traps
// killed the one who arrived.
bool look_and_spring_traps(CHAR_DATA* ch)
{
    // Only players look, but the traps work on mobiles too. The look comes first, while the one
    // who arrived is still sure to be alive.
    if (ch->is_pc())
        run_with_copy(ch, do_look, "auto auto");
    return spring_room_traps(ch, true);
}

// ---------------------------------------------------------------------------
// Gate

// The pet that steps through the gate behind its master.
CHAR_DATA* gate_companion(CHAR_DATA* caster)
{
    // Must be asked before the master moves, because the pet has to share his room. It must also
    // be out of combat, without a rider, at least resting and not cursed.
    CHAR_DATA* pet = caster->pet;
    if (!pet || is_dead_or_invalid(pet) || pet->in_room != caster->in_room || pet->fighting || pet->rider ||
        pet->position < POS_RESTING || (uint64_t(pet->affected_by) & AFF_CURSE))
        return nullptr;
    // A shape-shifted master's pet stays where it is.
    return caster->is_morphed() ? nullptr : pet;
}

void gate_pet_follows(CHAR_DATA* pet, ROOM_INDEX_DATA* from, ROOM_INDEX_DATA* to)
{
    // Checked anew: the master's passage and the traps beyond it ran after the pet was chosen, and
    // it may have died or left.
    if (is_dead_or_invalid(pet) || pet->in_room != from || !to)
        return;
    // Shown before the transfer, while the pet still stands in the old room. The spells that use
    // move_char tell it afterwards through ViewFrom.
    act(pet, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n входит в образовавшиеся магические врата и исчезает.");
    write_to_char("Ты входишь в образовавшиеся магические врата и исчезаешь.\r\n", pet);
    transfer_char(pet, to, false);
    // The transfer may not have brought the pet there; then there is no arrival to tell and no
    // trap to spring.
    if (pet->in_room != to)
        return;
    act(pet, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n появляется из магических врат.");
    look_and_spring_traps(pet);
}

// ---------------------------------------------------------------------------
// Summon

// A charmed player comes only to his master; someone else's mobile only
// when it is the caster's own pet.
bool summon_spares_masters(CHAR_DATA* caster, CHAR_DATA* target)
{
    // An uncharmed player passes whoever he follows. A charmed player with a master passes only if
    // that master is the caster. A mobile passes if it has no master, is its own master, follows
    // the caster or is his pet.
    const bool charmed = (uint64_t(target->affected_by) & AFF_CHARM) != 0;
    return (target->is_pc() && !charmed) || !target->master || target->master == target || target == caster->pet ||
           (target->master == caster && (target->is_npc() || charmed));
}

// Expects a caster in a room and a target that is not null, as perform has checked. The script
// event stands last, so it runs only for a summoning that everything else allows.
bool summon_allowed(int skill, int level, CHAR_DATA* caster, CHAR_DATA* target, int source)
{
    ROOM_INDEX_DATA* here = caster->in_room;
    // can_be_summoned judges the room the target leaves; the flags here judge the room it would
    // enter.
    if (target == caster || !can_be_summoned(target) || (here->room_flags & TRANSPORT_IN_BARRED))
        return false;
    if ((target->is_npc() && (target->act & ACT_AGGRESSIVE)) || target->level >= level + SUMMON_LEVEL_MARGIN)
        return false;
    if (target->fighting || target->rider || !summon_spares_masters(caster, target))
        return false;
    // The setting is a player's consent; mobiles have none and get a saving throw instead.
    if (target->is_pc() && !has_config(target, CONFIG_SUMMON))
        return false;
    if (here->area && (here->area->flags & AREA_NO_GATING))
        return false;
    // The caster's own pet does not resist. For other mobiles this is a roll, so a repeated cast
    // may end differently.
    if (target->is_npc() && target != caster->pet && skill_saving_throw(level, caster, target, skill, source))
        return false;
    if (target->is_npc() && in_area(here, mansion_area))
        return false;
    if (in_area(here, second_special_area) || caster->has_adrenaline() || is_quest_target(caster, target))
        return false;
    // Into a clone only mobiles come.
    if (here->area && (here->area->flags & AREA_INSTANCE) && target->is_pc())
        return false;
    // A true result from the script forbids the departure.
    return !EventExit(target, "summon");
}

// ---------------------------------------------------------------------------
// Teleport

// The cursed, and those still excited by a fight, only get a few rooms
// away; a player of the first PK group who is not damned goes anywhere.
bool teleport_stays_near(CHAR_DATA* caster, bool cursed)
{
    // The curse is tested first, so the exception for the first PK group lifts only the limit set
    // by adrenaline.
    if (cursed)
        return true;
    return caster->has_adrenaline() && !(pk_group_of(caster) == 1 && !is_damned_player(caster));
}

// ---------------------------------------------------------------------------
// Group recall

bool counts_for_group_recall(CHAR_DATA* caster, CHAR_DATA* member, int source)
{
    // A mount under a rider is not listed by itself; it travels with the rider's move.
    if (!in_same_group(caster, member) || member->rider)
        return false;
    // A charmed player is left behind even when grouped with the caster, while a charmed mobile
    // may come.
    if (member->is_pc() && (uint64_t(member->affected_by) & AFF_CHARM))
        return false;
    return !check_adrenaline_recall(member, source);
}

// Carries one member; false when the traps killed it, which ends the
// recall.
bool recall_member(CHAR_DATA* member, ROOM_INDEX_DATA* from, ROOM_INDEX_DATA* to)
{
    // True means "go on with the next one", not "carried". A member may already be gone because an
    // earlier member's move took it along.
    if (is_dead_or_invalid(member) || member->in_room != from)
        return true;
    // Judged for each member alone: a cursed one stays and is told so, and the others still go.
    if ((from->room_flags & TRANSPORT_OUT_BARRED) || char_or_mount_cursed(member) || is_damned_player(member)) {
        write_to_char("Боги не откликаются вам.\r\n", member);
        return true;
    }
    if (EventExit(member, "group recall"))
        return true;
    // Read before the move, after which the fight may no longer show.
    const bool was_fighting = member->fighting != nullptr;
    // The texts, the loss of experience and the traps below apply to the character returned, which
    // may be the rider instead of the listed member.
    CHAR_DATA* arrived = move_char(member, to, GROUP_RECALL_MOVE, nullptr);
    if (!arrived || is_dead_or_invalid(arrived))
        return true;
    if (was_fighting) {
        write_to_char("Боги возвращают вас из битвы!\r\n", arrived);
        add_experience(arrived, -GROUP_RECALL_EXPERIENCE, nullptr);
    }
    {
        // The member is already in the new room; this scope lets those in the old one see him
        // vanish. It must close before the arrival text.
        ViewFrom seen(arrived, from);
        act(arrived, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n внезапно исчезает.");
    }
    act(arrived, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n появляется тут, словно из воздуха.");
    // Turned round: the traps report a death with true, while this method stops the recall with
    // false.
    return !look_and_spring_traps(arrived);
}

} // namespace

// ---------------------------------------------------------------------------
// Gate

bool Class_spell_gate::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source, ROOM_INDEX_DATA*,
                                CastContext& cast) const
{
    // Refuses an empty name and sets the no-learning bit, which perform clears once the caster is
    // through.
    return gate_precheck(caster, source, cast);
}

// Finds the target by name, has can_gate judge the way, moves the caster and lastly lets his pet
// follow. The pet and the old room are noted before the move, since neither can be worked out
// after it.
void Class_spell_gate::perform(int, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                               ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !caster->in_room)
        return;
    if (war_forbids(caster, WAR_RULE_SUMMON, 0)) {
        write_to_char("Правилами турнира запрещено использовать 'gate'.\r\n", caster);
        return;
    }
    CHAR_DATA* target = find_char_in_world(caster, cast.text.c_str(), 0, '1');
    // The script event runs only when a target was found and can_gate agreed. All three failures
    // give the same text, so the caster does not learn which one it was.
    if (!target || !can_gate(caster, target, level, source) || EventExit(caster, "gate")) {
        write_to_char(GATE_FAILED, caster);
        return;
    }
    if (charm_holds(caster, true, true))
        return;
    ROOM_INDEX_DATA* from = caster->in_room;
    // Asked about the target's own room, before adrenaline may turn the caster aside to another.
    if (refused_as_guest(caster, from, target->in_room)) {
        write_to_char("Ты хочешь пойти в гости? Тогда включи опцию mansion guest в конфиге.\r\n", caster);
        return;
    }
    CHAR_DATA* pet = gate_companion(caster);
    // For a player under adrenaline this is the end of a short walk from his own room, not the
    // target's room.
    ROOM_INDEX_DATA* to = adrenaline_destination(caster, target->in_room);
    CHAR_DATA* mover = move_char(caster, to, GATE_MOVE, nullptr);
    // Returning here leaves the no-learning bit set, so a gate that moved nobody teaches nothing.
    if (!mover || is_dead_or_invalid(mover))
        return;
    // The room really reached may differ from the one asked for; the glimpses and the pet must use
    // the real one.
    to = mover->in_room;
    {
        // Those left behind read it by their own room's light.
        ViewFrom seen(mover, from);
        act(mover, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n делает шаг в образовавшиеся магические врата и исчезает.");
    }
    write_to_char("Ты входишь в образовавшиеся магические врата и исчезаешь.\r\n", mover);
    // The rooms are swapped between the two calls: the first argument is where the watchers stand,
    // the second is the room whose area they glimpse.
    show_gate_glimpse(mover, from, to, "Тебе показалось, что врата вели в сторону $zr{w.");
    act(mover, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n появляется из магических врат.");
    show_gate_glimpse(mover, to, from, "Ты увидел$a сквозь врата кусочек местности, похожей на $zv{w.");
    cast.state &= ~CAST_STATE_NO_LEARNING;
    // Traps may kill the mover, so he is not spoken to afterwards; below, the pointer is merely
    // compared.
    look_and_spring_traps(mover);
    // A pet stays behind when a mount carried someone else through.
    if (pet && mover == caster)
        gate_pet_follows(pet, from, to);
}

// ---------------------------------------------------------------------------
// Summon

bool Class_spell_summon::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source, ROOM_INDEX_DATA*,
                                  CastContext& cast) const
{
    return summon_precheck(caster, source, cast);
}

// Here the target travels and the caster stays, so the war rule, the guest setting and the traps
// all concern the target.
void Class_spell_summon::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                 ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !caster->in_room)
        return;
    CHAR_DATA* target = find_char_in_world(caster, cast.text.c_str(), 0, '1');
    // The fighter's rule is asked of the one called: an outsider cannot pull a fighter away
    // either.
    if (target && war_forbids(target, WAR_RULE_SUMMON, 0)) {
        write_to_char("Правилами турнира запрещено использовать 'summon'.\r\n", caster);
        return;
    }
    if (!target || !summon_allowed(skill, level, caster, target, source)) {
        write_to_char(SPELL_FAILED, caster);
        return;
    }
    ROOM_INDEX_DATA* here = caster->in_room;
    // Kept now, as after the move target->in_room is the caster's room and the old one could not
    // be found again.
    ROOM_INDEX_DATA* from = target->in_room;
    // It is the target's guest setting that counts, not the caster's, and the caster is told of
    // the refusal.
    if (refused_as_guest(target, from, here)) {
        act(caster, nullptr, target, TO_CHAR, POS_DEAD, "$N не хочет идти к тебе в гости...");
        return;
    }
    CHAR_DATA* arrived;
    {
        // Silences the move itself, since the spell tells the departure and arrival in its own
        // words. The block ends the silence before any of those texts, the failure included.
        OutputMute mute;
        arrived = move_char(target, here, SUMMON_MOVE, nullptr);
    }
    // A non-null result is not enough: somebody else may have been moved, so the target itself
    // must be alive and in this room.
    if (!arrived || is_dead_or_invalid(target) || target->in_room != here) {
        write_to_char(SPELL_FAILED, caster);
        return;
    }
    {
        ViewFrom seen(target, from);
        act(target, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n внезапно исчезает.");
    }
    show_gate_glimpse(target, from, here, "Кажется $E отправил$Gось|ся|ась|| в сторону $zr{w...");
    act(target, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n внезапно появляется.");
    act(caster, nullptr, target, TO_VICT, POS_DEAD, "$n призвал$a тебя!");
    // The field has 8 signed bits: level 130 is stored as 127, where a plain cast would turn it
    // negative.
    target->attacker_level = int8_t(std::clamp(caster->level, 0, 127));
    cast.state &= ~CAST_STATE_NO_LEARNING;
    if (target->is_npc()) {
        // Counts as a fight for the mobile: among other things, own_smell in the tracks then gives
        // its marks the smell of adrenaline for 500 seconds.
        target->last_fight_time = current_time;
        // The caster's level is noted only when the summoning took the mobile out of its home
        // range.
        if (!is_in_home_range(target))
            note_attacker_level(caster, target, false);
    }
    // The move may leave rider and mount in different rooms. They are parted only after the
    // summoning has been told, and before traps may kill the target.
    split_rider_if_apart(target);
    look_and_spring_traps(target);
}

// ---------------------------------------------------------------------------
// Teleport

void Class_spell_teleport::perform(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                   ROOM_INDEX_DATA*, CastContext&) const
{
    // Only null is refused here; a caster without a room fails with the spell's usual text further
    // down.
    if (!caster)
        return;
    if (war_forbids(caster, WAR_RULE_TELEPORT, 0)) {
        write_to_char("Правилами турнира запрещено использовать 'teleport'.\r\n", caster);
        return;
    }
    ROOM_INDEX_DATA* from = caster->in_room;
    // The spell takes the caster only; a cast by name leaves no victim.
    if ((victim && victim != caster) || !from || (from->room_flags & TRANSPORT_OUT_BARRED) ||
        (caster->is_pc() && caster->fighting) || EventExit(caster, "teleport")) {
        // Reached for a victim other than the caster, a barred room, a player in a fight or a
        // script's refusal. A fighting mobile is not stopped.
        tell_spell_failed(caster, source);
        return;
    }
    if (charm_holds(caster, true, true))
        return;
    // Asked once, before the move, since both rooms are told of the curse afterwards.
    const bool cursed = char_or_mount_cursed(caster);
    ROOM_INDEX_DATA* to = teleport_stays_near(caster, cursed)
                              ? random_walk_room(caster, CURSED_STEPS)
                              : pick_random_room(caster, nullptr, TELEPORT_AREA_LOW, TELEPORT_AREA_HIGH,
                                                 TELEPORT_ROOM_LOW, TELEPORT_ROOM_HIGH);
    // A walk that found no way out moves nobody.
    CHAR_DATA* arrived = to && to != from ? move_char(caster, to, TELEPORT_MOVE, nullptr) : nullptr;
    // Covers no room found, a move refused, a death on the way and a move that ended where it
    // began.
    if (!arrived || is_dead_or_invalid(arrived) || arrived->in_room == from) {
        tell_spell_failed(caster, source);
        return;
    }
    {
        ViewFrom seen(arrived, from);
        act(arrived, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n исчезает!");
        // Only the curse is told to the watchers; a teleport kept short by adrenaline looks like
        // an ordinary one.
        if (cursed)
            act(arrived, nullptr, nullptr, TO_ROOM, POS_RESTING, "Кажется $s сдерживает проклятие...");
    }
    act(arrived, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n внезапно появляется.");
    if (cursed)
        act(arrived, nullptr, nullptr, TO_ROOM, POS_RESTING, "Кажется $s сдерживает проклятие...");
    // A rider or mount left in the old room is parted from the one who arrived before the traps
    // act.
    split_rider_if_apart(arrived);
    look_and_spring_traps(arrived);
}

// ---------------------------------------------------------------------------
// Word of recall

void Class_spell_word_of_recall::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                         ROOM_INDEX_DATA*, CastContext&) const
{
    // Without a room there is nothing to recall from, and the tests below read the room's area and
    // flags.
    if (!caster || !caster->in_room)
        return;
    // Only a player prays his way home.
    if (caster->is_npc() || !caster->pcdata) {
        tell_spell_failed(caster, source);
        return;
    }
    if (tournament_battlefield(caster)) {
        tell_speaking(caster, source, "Ты участвуешь в турнире - веди себя прилично.\r\n");
        return;
    }
    ROOM_INDEX_DATA* from = caster->in_room;
    ROOM_INDEX_DATA* recall = temple_room;
    // With no temple room loaded, the caster is told he lost his way.
    if (!recall) {
        tell_lost(caster, source);
        return;
    }
    // A player of a PK group lands anywhere in the recall area.
    const bool anywhere = pk_group_of(caster) != 0;
    // For a PK group the whole recall area counts as "there", even though the spell would pick
    // another room in it. Others may still recall from a room next to the temple.
    if (anywhere ? from->area == recall->area : from == recall) {
        write_to_char(ALREADY_THERE, caster);
        return;
    }
    ROOM_INDEX_DATA* to =
        anywhere ? pick_random_room(caster, recall->area, 0, 0, RECALL_ROOM_LOW, RECALL_ROOM_HIGH) : recall;
    // Happens only on the random choice, when no room of the area passes the flag masks.
    if (!to) {
        tell_lost(caster, source);
        return;
    }
    if (check_adrenaline_recall(caster, source))
        return;
    if ((from->room_flags & TRANSPORT_OUT_BARRED) || char_or_mount_cursed(caster) || is_damned_player(caster)) {
        tell_spell_failed(caster, source);
        return;
    }
    // The script event comes after the other refusals, so it does not run for a recall that would
    // fail anyway.
    if (charm_holds(caster, true, true) || EventExit(caster, "word of recall"))
        return;
    // Done only when nothing can refuse any more, so that a failed prayer does not free the caster
    // from his fight.
    cease_fighting(caster);
    // The old room was saved in from at the start; the vanishing text below needs it.
    CHAR_DATA* arrived = move_char(caster, to, RECALL_MOVE, nullptr);
    if (!arrived || is_dead_or_invalid(arrived))
        return;
    {
        ViewFrom seen(arrived, from);
        act(arrived, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n исчезает.");
    }
    act(arrived, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n появляется в комнате.");
    look_and_spring_traps(arrived);
}

// ---------------------------------------------------------------------------
// Group recall

void Class_spell_group_recall::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                       ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !caster->in_room)
        return;
    // The caster's own adrenaline or charm stops the whole recall; the same adrenaline test on
    // another member only leaves that member out.
    if (check_adrenaline_recall(caster, source) || charm_holds(caster, true, true))
        return;
    ROOM_INDEX_DATA* here = caster->in_room;
    // The list is taken before anybody moves: a move changes the room's chain, and following
    // next_in_room then would lead into another room.
    std::vector<CHAR_DATA*> members;
    bool player_killer = false;
    for (CHAR_DATA* rch = here->people; rch; rch = rch->next_in_room) {
        if (!counts_for_group_recall(caster, rch, source))
            continue;
        members.push_back(rch);
        // One such member decides for the whole group. In a room barred to transport the flag
        // stays unset, and recall_member will turn everybody away there.
        if (rch->in_pk() && !(here->room_flags & TRANSPORT_OUT_BARRED))
            player_killer = true;
    }
    ROOM_INDEX_DATA* recall = temple_room;
    if (!recall) {
        tell_lost(caster, source);
        return;
    }
    // With a player killer among them the group lands anywhere in the
    // recall area.
    if (player_killer ? here->area == recall->area : here == recall) {
        write_to_char(ALREADY_THERE, caster);
        return;
    }
    // Chosen once for all, so the group lands together even when the room is random.
    ROOM_INDEX_DATA* to =
        player_killer ? pick_random_room(caster, recall->area, 0, 0, RECALL_ROOM_LOW, RECALL_ROOM_HIGH) : recall;
    if (!to) {
        tell_lost(caster, source);
        return;
    }
    // Told before the first move, while the caster is still among those who should hear it.
    act(caster, nullptr, nullptr, TO_ROOM, POS_RESTING,
        "$n возносит молитву Богам с просьбой перенести свою группу в Остранд!");
    write_to_char("Ты просишь Богов перенести твою группу в Остранд!\r\n", caster);
    // Scripts and traps may take members away; each is checked as its turn
    // comes.
    for (CHAR_DATA* member : members)
        if (!recall_member(member, here, to))
            break;
}

// ---------------------------------------------------------------------------
// Send

bool Class_spell_send::precheck(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*,
                                CastContext& cast) const
{
    // The caster learns only from a parcel that went.
    cast.state |= CAST_STATE_NO_LEARNING;
    return true;
}

// A thin front for give_or_send, which does the work; only the refusal of charmed casters and the
// learning are handled here.
void Class_spell_send::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*,
                               CastContext& cast) const
{
    if (!caster)
        return;
    // A charmed caster's goods cannot be sent off by order. The reply goes to whoever gave the
    // order, or to the caster when nobody did.
    if (uint64_t(caster->affected_by) & AFF_CHARM) {
        if (ordering_master)
            write_to_char("Видимо order remove all, drop all, give all уже перепробовано...\r\n", ordering_master);
        else
            write_to_char("Похоже, твой send временно сломался.\r\n", caster);
        return;
    }
    // give_or_send takes a writable buffer, so it gets a copy and cast.text stays whole.
    std::string words = cast.text;
    if (give_or_send(caster, words.data(), true))
        cast.state &= ~CAST_STATE_NO_LEARNING;
}
