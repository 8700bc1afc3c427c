// The fast updates of the world: aggression, the mobile update, mobiles
// going home, the wait and sneak counters, the reboot countdown, dreams,
// room TICK scripts under a time budget and delayed script handlers.
#include "update.h"

#include <cstdio>
#include <cstring>

#include "act.h"
#include "act_move.h"
#include "comm.h"
#include "db.h"
#include "fight_blows.h"
#include "fight_rules.h"
#include "grammar.h"
#include "handlers.h"
#include "hunt.h"
#include "iterator_stack.h"
#include "labirint_trial.h"
#include "luavm.h"
#include "mobile_specials.h"
#include "movement.h"
#include "mem.h"
#include "objects.h"
#include "periodic_standins.h"
#include "profiler.h"
#include "random.h"
#include "service_standins.h"
#include "act_obj.h"
#include "strutil.h"
#include "util.h"
#include "visibility.h"
#include "wear.h"

namespace {

constexpr int64_t ACT_SCAVENGER = 0x4;
constexpr int64_t ACT_STAY_AREA = 0x40;
constexpr int64_t ACT_NOPURGE = 0x200000;
constexpr int64_t ACT_OUTDOORS = 0x400000;
constexpr int64_t ACT_INDOORS = 0x1000000;
constexpr int64_t ACT_UPDATE_ALWAYS = 0x10000000;
constexpr int64_t CHR_ANGRY = 0x100;

// A player's shield against the aggression of shield-piercing mobiles.
constexpr int64_t PLR_AGGR_SHIELD = 0x10;

// Rooms where a mobile never walks on its own.
constexpr int64_t ROOM_MOBILES_KEEP_OUT = ROOM_NO_MOB | ROOM_PRIVATE | ROOM_SAFE | ROOM_SOLITARY;
// Rooms in which a mobile away from home may not stay.
constexpr int64_t ROOM_NOT_FOR_MOBILES = ROOM_MOBILES_KEEP_OUT | ROOM_PET_SHOP | ROOM_IMP_ONLY | ROOM_GODS_ONLY |
                                        ROOM_HEROES_ONLY | ROOM_NEWBIES_ONLY | ROOM_FREE_KILL | ROOM_PRISON;
// The combined mask is pinned here, so changing a ROOM_ bit in a way that alters the set of barred
// rooms stops the build instead of quietly sending mobiles home from other rooms.
static_assert(ROOM_NOT_FOR_MOBILES == 0x93DE04);

// aggress() gathers its candidates in an array of this size; once it is full, people further down
// the room's list are not considered in that call.
constexpr int MAX_AGGRESSION_PAIRS = 10;
// return_update() leaves a stray mobile where it is until this many seconds have passed since its
// last fight.
constexpr int RETURN_AFTER_FIGHT_SECONDS = 300;
constexpr int MAX_SECOND_COUNTER = 36;

// The process-wide state of the pulse updates.
struct UpdateRecord {
    // Rooms marked for their TICK script, in marking order; a room stays
    // on the list (its mark cleared) once its script ran.
    struct TickRoom {
        // Kept across several calls of room_scripts_update_execute(), so it must not be
        // dereferenced before a lookup by vnum has returned this same pointer.
        ROOM_INDEX_DATA* room;
        int vnum; // to tell whether the room still exists
        // Cleared just before the script runs, which is how a later call knows where to take up
        // the list again.
        bool marked;
    };
    Vector<TickRoom> tick_rooms;
    int sneak_timer = 0;
};

// The record is a function-local static, built on the first call, so the sneak timer starts at 0
// and the list of marked rooms starts empty.
UpdateRecord& update_record()
{
    static UpdateRecord record;
    return record;
}

bool is_charmed(CHAR_DATA* ch)
{
    return (uint64_t(ch->affected_by) & AFF_CHARM) != 0;
}

bool alive(CHAR_DATA* ch)
{
    return ch->valid && ch->position > POS_DEAD;
}

// Whether the mobile is in a state to start a fight on its own.
bool may_turn_aggressive(CHAR_DATA* mob)
{
    // These state checks come before the random roll, so a mobile that is busy, delayed, charmed
    // or lying below the resting position uses up no random number.
    if (!mob->is_npc() || mob->fighting || mob->wait != 0 || mob->hunting || is_charmed(mob) ||
        mob->position < POS_RESTING)
        return false;
    // Only a roll of 0 goes on, so with a single random bit about half of the ready mobiles hold
    // back in a given look at the room.
    if (random_bits(1) != 0)
        return false;
    // Anger is tested before the calming affect and the wimpy flag, so neither of them holds back
    // an angry mobile.
    if (mob->chr_flags & CHR_ANGRY)
        return true;
    return !(uint64_t(mob->affected_by) & AFF_CALM) && !(mob->act & ACT_WIMPY);
}

// Only living players below immortal level whom the mobile can see qualify. Visibility is asked
// from the mobile's side, so two mobiles in one room may have different candidates.
bool may_be_victim(CHAR_DATA* mob, CHAR_DATA* victim)
{
    if (victim->is_npc() || victim->level >= LEVEL_IMMORTAL || !alive(victim) || !can_see_char(mob, victim))
        return false;
    // Sneaking protects in every pulse but the one in which the timer holds 1.
    return update_record().sneak_timer < 2 || !(uint64_t(victim->affected_by) & AFF_SNEAK);
}

// 0: no attack; else why the mobile attacks the victim.
int attack_reason(CHAR_DATA* mob, CHAR_DATA* victim)
{
    // This veto stands before every reason below, so neither a grudge nor an aggressive nature
    // gets round it.
    if (GameManager::instance().may_attack(mob, victim, nullptr) == 0)
        return 0;
    const int64_t special = mobile_special_flags(mob);
    // The cheap flag tests come first, the random roll and the attack_forbidden() query last, so
    // those two run only for a marked victim facing a mobile with the matching special flag.
    if ((uint64_t(victim->affected_by) & AFF_BEASTSPITE) && (special & MOBILE_SPECIAL_BEAST_HUNTER) &&
        random_bits(1) == 0 && !attack_forbidden(mob, victim, 1))
        return 1;
    // A victim without player data counts as having no remorts, which closes the level-based way
    // to reason 2 below.
    const int remorts = victim->pcdata ? victim->pcdata->incarnations : 0;
    // Remembering the victim is not enough by itself. The mobile must also have a prototype and no
    // master, or be angry, or face a victim with more than one remort who is at most 8 levels
    // above it.
    if (mob->remembers(victim) && ((mob->prototype && !mob->master) || (mob->chr_flags & CHR_ANGRY) ||
                                   (remorts > 1 && mob->level >= victim->level - 8)))
        return 2;
    // The level test lets a mobile attack up to 8 levels above itself: a victim of level 30 is
    // open to level 22 but not to level 21. A mobile with a connection attached is left out.
    if ((mob->act & ACT_AGGRESSIVE) && !mob->desc && mob->level >= victim->level - 8) {
        const bool shielded = (victim->act & PLR_AGGR_SHIELD) && (special & MOBILE_SPECIAL_SHIELD_PIERCER);
        const bool asleep = (uint64_t(victim->affected_by) & AFF_SLEEP) && (special & MOBILE_SPECIAL_BEAST_HUNTER);
        // The two exemptions count only while is_in_game() is false for the victim; when it is
        // true, the attack goes ahead whatever the shield or the sleep says.
        if (is_in_game(victim) || (!shielded && !asleep))
            return 3;
    }
    return 0;
}

// Whether the mobile attacked someone in its room.
bool aggress(CHAR_DATA* mob)
{
    struct Pair {
        CHAR_DATA* victim;
        int reason;
    };
    Pair pairs[MAX_AGGRESSION_PAIRS];
    int count = 0;
    // Candidates are gathered first and the attack comes after the loop, so the room's list is not
    // walked on once blows have been struck.
    for (CHAR_DATA* victim = mob->in_room->people; victim && count < MAX_AGGRESSION_PAIRS;
         victim = victim->next_in_room) {
        if (!may_be_victim(mob, victim))
            continue;
        const int reason = attack_reason(mob, victim);
        if (reason != 0)
            pairs[count++] = Pair{victim, reason};
    }
    if (count == 0)
        return false;

    // Every gathered candidate has the same chance, whatever its reason; the reason only chooses
    // the message. Reason 3 attacks without one.
    const Pair& pick = pairs[number_range(0, count - 1)];
    CHAR_DATA* victim = pick.victim;
    if (pick.reason == 1) {
        if (mobile_snarls(mob))
            act(mob, nullptr, victim, TO_ROOM, POS_RESTING, "$n, оскалив зубы, атакует $C-tv!");
        else
            act(mob, nullptr, victim, TO_ROOM, POS_RESTING, "$n яростно атакует $C-tv!");
    } else if (pick.reason == 2 && random_percent() < 10 && (mobile_special_flags(mob) & MOBILE_SPECIAL_YELLS)) {
        char name[GRAM_TEXT_SIZE];
        char threat[GRAM_TEXT_SIZE + 64];
        victim->name_for(name, mob, 'i');
        snprintf(threat, sizeof threat, "%s{M, готовься умирать!", name);
        do_yell(mob, threat);
    }
    // The message and the yell run other code between the choice and the first blow, so both
    // records are checked again before they are used.
    if (mob->valid && victim->valid)
        attack_char(mob, victim);
    // True means that a victim was chosen, even if the check above then dropped the attack; the
    // caller stops looking at this room either way.
    return true;
}

// The most expensive object of the floor the mobile may take.
OBJ_DATA* best_object_to_take(CHAR_DATA* mob)
{
    OBJ_DATA* best = nullptr;
    // Starting at 1 with a strict comparison leaves objects of cost 0 or 1 on the floor, and of
    // several equally dear objects the first in the list wins.
    int max_cost = 1;
    for (OBJ_DATA* obj = mob->in_room->contents; obj; obj = obj->next_content) {
        // A zero result from can_get_obj() means that nothing prevents the taking. It is asked
        // only about objects dearer than the best so far.
        if (obj->cost > max_cost && !can_get_obj(mob, obj, nullptr, false)) {
            best = obj;
            max_cost = obj->cost;
        }
    }
    return best;
}

void scavenge(CHAR_DATA* mob)
{
    OBJ_DATA* obj = best_object_to_take(mob);
    if (!obj)
        return;
    take_obj(mob, obj, nullptr);
    // Picking up may end the mobile or the object, or leave the object elsewhere, so nothing below
    // may run unless the mobile really carries it.
    if (!mob->valid || !obj->valid || obj->carried_by != mob)
        return;
    const bool weapon = obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON;
    // A weapon is put on only when the mobile's level suffices and its wielding hand is empty, so
    // scavenging does not replace a weapon already held.
    if (weapon && obj->level <= mob->level && !worn_object(mob, WEAR_WIELD))
        obj->wear_on_carrier(false);
}

void wander(CHAR_DATA* mob)
{
    int doors[MAX_DIRECTIONS];
    int count = 0;
    for (int door = 0; door < MAX_DIRECTIONS; ++door)
        if (mob->in_room->exit[door])
            doors[count++] = door;
    if (count == 0)
        return;
    // The direction is drawn from all existing exits and tested afterwards. With four exits of
    // which one is closed, about a quarter of the draws leave the mobile where it is.
    const int door = doors[number_range(0, count - 1)];
    if (exit_usable_by_mobile(mob, door))
        move_direction(mob, door);
}

// Shopkeepers earn back what they spent, up to their prototype's wealth.
void gain_wealth(CHAR_DATA* mob)
{
    const int64_t wealth = mob->prototype->wealth;
    // Wealth is reckoned in silver, one gold being 100. The test precedes the payment, so the last
    // payment may end a little above the prototype's wealth.
    if (int64_t(mob->gold) * 100 + mob->silver >= wealth)
        return;
    // With a wealth of 1000000 and rolls of 10, this adds 10 * 1000000 / 5000000 = 2 gold and 10 *
    // 1000000 / 50000 = 200 silver. Division rounds down, so a wealth below 250000 earns no gold
    // at all here.
    mob->gold += int(number_range(1, 20) * wealth / 5000000);
    mob->silver += int(number_range(1, 20) * wealth / 50000);
}

void update_mobile(CHAR_DATA* mob)
{
    // Hunting comes before the tests of master and area, so a hunter keeps up its chase even in an
    // area without players. The hunt may end the mobile, hence the validity checks that follow.
    if ((mob->act & ACT_HUNTER) && mob->hunting)
        hunt(mob);
    if (mob->valid)
        mob->run_features();
    if (!mob->valid || !alive(mob) || mob->master || !mob->in_room)
        return;
    AREA_DATA* area = mob->in_room->area;
    // Without players in the area a mobile does nothing more, unless it is flagged to be updated
    // regardless. A mobile whose room has no area is treated in the same way.
    if (!(area && area->player_count > 0) && !(mob->act & ACT_UPDATE_ALWAYS))
        return;
    if (is_shopkeeper(mob))
        gain_wealth(mob);
    if (mob->position != POS_STANDING)
        return;
    // Six random bits must all be 0, about one call in 64, and the roll is made only when
    // something lies on the floor.
    if ((mob->act & ACT_SCAVENGER) && mob->in_room->contents && random_bits(6) == 0) {
        scavenge(mob);
        // Taking an object can end the mobile or remove it from its room, and wander() reads the
        // room's exits.
        if (!mob->valid || !mob->in_room)
            return;
    }
    // Three bits give about one attempt in 8. A sentinel keeps its place but has earned and
    // scavenged like the others by this point.
    if (!(mob->act & ACT_SENTINEL) && random_bits(3) == 0)
        wander(mob);
}

} // namespace

// Goes from player to player and lets the mobiles of each player's room look for a victim. A
// mobile picks among everyone in the room, so the one attacked need not be the player whose turn
// it is, and a room with three players is walked three times.
void AggrUpdate()
{
    ProfileScope scope("aggr_update");
    core_info("AggrUpdate", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    CHAR_DATA* cursor;
    {
        // The cursors are registered with the iterator lists and moved on before the body runs,
        // because an attack may take characters out of the lists being walked. The inner block
        // ends the registration before the context is cleared.
        IteratorGuard<CHAR_DATA> players(player_iterators, cursor, player_list);
        while (cursor) {
            CHAR_DATA* player = cursor;
            cursor = player->next_player;
            ROOM_INDEX_DATA* room = player->in_room;
            if (!room || (room->room_flags & (ROOM_SAFE | ROOM_PRISON)))
                continue;
            core_info_set_char(player);
            CHAR_DATA* next_mob;
            IteratorGuard<CHAR_DATA> people(room_people_iterators, next_mob, room->people);
            while (next_mob) {
                CHAR_DATA* mob = next_mob;
                next_mob = mob->next_in_room;
                // One choice of a victim ends the walk of this room, so at most one mobile starts
                // an attack in each player's turn.
                if (may_turn_aggressive(mob) && aggress(mob))
                    break;
            }
        }
    }
    clear_core_info(false);
}

void MobileUpdate()
{
    ProfileScope scope("mobile_update");
    // Declared before the walk so that it covers all of it; the hunts of this update can share
    // their searches until room_graph_changed() is called.
    SharedPathSearches hunters_share_searches;
    core_info("MobileUpdate", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    CHAR_DATA* cursor;
    {
        IteratorGuard<CHAR_DATA> walk(character_iterators, cursor, char_list);
        while (cursor) {
            CHAR_DATA* ch = cursor;
            cursor = ch->next;
            // Characters parked in the idle room are passed over entirely, players included: no
            // adrenaline, no auras and no scripts.
            if (!ch->valid || !ch->in_room || ch->in_room->vnum == ROOM_VNUM_IDLE)
                continue;
            core_info_set_char(ch);
            ch->adrenaline_update();
            ch->spread_auras();
            if (ch->events && ch->events->has_random) {
                ch->events->RunChar("RANDOM", ch);
                // A script may change whatever the kept searches read.
                room_graph_changed();
            }
            // The auras and the RANDOM script may have ended the character, so validity is asked
            // again before the mobile part.
            if (ch->valid && ch->is_npc())
                update_mobile(ch);
        }
    }
    clear_core_info(false);
}

// Says whether a mobile would walk through the door by itself. wander() asks it before a step and
// is_in_home_range() to see whether a mobile can roam at all, so a rule added here also changes
// which mobiles count as being away from home.
bool exit_usable_by_mobile(CHAR_DATA* ch, int door)
{
    if (!ch || !ch->in_room || door < 0 || door >= MAX_DIRECTIONS)
        return false;
    EXIT_DATA* exit = ch->in_room->exit[door];
    if (!exit || !exit->to_room || (exit->exit_info & EX_CLOSED))
        return false;
    ROOM_INDEX_DATA* to = exit->to_room;
    // Only the flags of the room beyond count; a mobile that already stands in such a room may
    // leave it.
    if (to->room_flags & ROOM_MOBILES_KEEP_OUT)
        return false;
    // The room beyond is compared with the area the mobile is in now, not with its home area, so a
    // mobile that was carried elsewhere is held in the foreign area.
    if (((ch->act & ACT_STAY_AREA) || GameManager::instance().keeps_in_area(ch)) && to->area != ch->in_room->area)
        return false;
    if ((ch->act & ACT_OUTDOORS) && (to->room_flags & ROOM_INDOORS))
        return false;
    if ((ch->act & ACT_INDOORS) && !(to->room_flags & ROOM_INDOORS))
        return false;
    return !mansion_area || to->area != mansion_area;
}

// Decides whether a character is where it belongs; return_update() removes mobiles for which this
// is false. The order of the tests matters, because each early answer overrides the rules below
// it. A null character or one without a room is not at home.
bool is_in_home_range(CHAR_DATA* ch)
{
    if (!ch)
        return false;
    if (ch->is_pc())
        return true;
    ROOM_INDEX_DATA* room = ch->in_room;
    if (!room)
        return false;
    // Comes before the tests of master and home, so in such a room even a mobile without a home
    // counts as in place.
    if (room->room_flags & ROOM_NON_EXISTENCE)
        return true;
    if (ch->master || is_charmed(ch) || ch->home_vnum == 0)
        return false;
    // The exact home room is accepted before the sentinel and room flag tests. A sentinel is
    // therefore at home in that room, and elsewhere in its area it counts as astray.
    if (room->vnum == ch->home_vnum)
        return true;
    MOB_INDEX_DATA* proto = ch->prototype;
    if (!proto || room->area != proto->area || (ch->act & ACT_SENTINEL) || (proto->act & ACT_PET))
        return false;
    if (room->room_flags & ROOM_NOT_FOR_MOBILES)
        return false;
    // A roaming mobile needs at least one exit it would use itself; in a room it could not walk
    // out of, it counts as astray even inside its own area.
    for (int door = 0; door < MAX_DIRECTIONS; ++door)
        if (exit_usable_by_mobile(ch, door))
            return true;
    return false;
}

// A stray mobile is not walked back: it is taken out of the world. Followers, sleepers, hunters,
// charmed mobiles, group members with a leader and those flagged against purging are spared.
void return_update()
{
    ProfileScope scope("return_update");
    CHAR_DATA* cursor;
    IteratorGuard<CHAR_DATA> walk(character_iterators, cursor, char_list);
    while (cursor) {
        CHAR_DATA* ch = cursor;
        cursor = ch->next;
        if (!ch->valid || ch->master || !ch->is_npc() || is_in_home_range(ch))
            continue;
        // The random bit spares about half of the strays in each call, so a crowd of them goes
        // over several calls rather than at once.
        if (random_bits(1) != 0 || ch->fighting || ch->fought_within(RETURN_AFTER_FIGHT_SECONDS))
            continue;
        if ((uint64_t(ch->affected_by) & AFF_SLEEP) || is_charmed(ch) || ch->leader || ch->hunting ||
            (ch->act & ACT_NOPURGE))
            continue;
        remove_char_from_world(ch);
    }
}

// Runs over a plain list without a registered cursor, which holds as long as the body only changes
// counters. Anything added here that can remove a character needs the guarded walk used by the
// other updates.
void wait_update()
{
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next) {
        if (ch->wait > 0)
            --ch->wait;
        if (ch->daze > 0)
            --ch->daze;
        // This counter stops at its maximum, while the timer below grows without a limit of its
        // own.
        if (ch->second_counter < MAX_SECOND_COUNTER)
            ++ch->second_counter;
        ++ch->timer;
    }
}

// Counts down and draws a new length in the same call in which it would reach 0. A draw of 6 is
// seen as 6, 5, 4, 3, 2, 1, and the next call replaces it with a fresh number from 6 to 18, so
// sneakers are exposed once per round.
void sneak_update()
{
    int& timer = update_record().sneak_timer;
    if (--timer <= 0)
        timer = number_range(6, 18);
}

void send_to_all_playing(const char* text)
{
    DESCRIPTOR_DATA* cursor;
    IteratorGuard<DESCRIPTOR_DATA> walk(connection_iterators, cursor, descriptor_list);
    while (cursor) {
        DESCRIPTOR_DATA* d = cursor;
        cursor = d->next;
        // The connection's text goes out in its own character's colours,
        // also while it plays a switched mobile.
        if (!d->nanny && d->character)
            write_to_desc(text, d);
    }
}

// Announces the present value first and lowers it afterwards: a countdown set to 15 is announced
// at 15 and leaves as 14, and 14 to 11 pass in silence. At 0 the reboot is started. A negative
// countdown matches no warning and is not lowered, so nothing happens.
void check_reboot()
{
    ProfileScope scope("check_reboot");
    static const struct {
        int minutes;
        const char* text;
    } warnings[] = {
        {15, "{R* Мир вокруг начинает смазываться и тускнеть.{x\r\n"},
        {10, "{R* Очертания предметов дрожат и плавятся, как воск свечи.{x\r\n"},
        {5, "{R* Ветер безвременья возвещает о скором закате мира.{x\r\n"},
        {4, "{R* Порядок рушится под наступающими волнами хаоса.{x\r\n"},
        {3, "{R* Из Замка Богов доносятся отзвуки заклинания.{x\r\n"},
        {2, "{R* Вихри вероятности изменяют законы реальности.{x\r\n"},
        {1, "{R* Сознание затуманивается, исчезают заботы и радости.{x\r\n"},
        {0, "{R* Мир гаснет, чтобы, возродясь, вновь принять героев.{x\r\n"},
    };
    for (const auto& warning : warnings) {
        if (warning.minutes != reboot_countdown)
            continue;
        send_to_all_playing(warning.text);
        if (warning.minutes == 0) {
            // The command gets a writable array, since command arguments are not const and a
            // literal must not be written to.
            char now[] = "now";
            do_reboot(nullptr, now);
        }
        break;
    }
    if (reboot_countdown > 0)
        --reboot_countdown;
}

void dreams_update()
{
    ProfileScope scope("dreams_update");
    CHAR_DATA* cursor;
    IteratorGuard<CHAR_DATA> walk(player_iterators, cursor, player_list);
    while (cursor) {
        CHAR_DATA* ch = cursor;
        cursor = ch->next_player;
        dream_advance(ch);
    }
}

// Builds the list that room_scripts_update_execute() works off. Rooms still waiting from the
// previous round lose that turn and are marked afresh. Expired variables are purged in every room,
// with or without a script.
void room_scripts_update_mark()
{
    ProfileScope scope("room_scripts_update_mark");
    Vector<UpdateRecord::TickRoom>& list = update_record().tick_rooms;
    list.clear();
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket) {
        for (ROOM_INDEX_DATA* room = room_index_bucket(bucket); room; room = room->next) {
            room->vars.PurgeExpired();
            if (room->events && room->events->has_tick)
                list.push_back(UpdateRecord::TickRoom{room, room->vnum, true});
        }
    }
}

// Meant to be called repeatedly between two markings, each call running scripts until the time
// budget is used up. With five rooms and time for two, the first call runs rooms 0 and 1, and the
// next skips their cleared marks and starts at room 2.
void room_scripts_update_execute()
{
    ProfileScope scope("room_scripts_update_execute");
    Vector<UpdateRecord::TickRoom>& list = update_record().tick_rooms;
    for (unsigned i = 0; i < list.size(); ++i) {
        UpdateRecord::TickRoom& entry = list[i];
        if (!entry.marked)
            continue;
        entry.marked = false;
        // A room may have been destroyed since it was marked.
        if (get_room_index(entry.vnum) == entry.room)
            entry.room->events->RunRoom("TICK", entry.room);
        // The budget is checked after a script has run, so a call makes some progress even when
        // the time was already short.
        if (!profiler()->within_budget())
            return;
    }
    // Reached only when the whole list was walked without the budget running out; until then the
    // cleared marks must stay in place.
    list.clear();
}

void PulseScripting()
{
    core_info("PulseScripting", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    LuaVM::Update();
    clear_core_info(false);
}

// Hands out the live counter, not a copy, so writing through it changes at once whether sneaking
// protects against aggression.
int& sneak_timer()
{
    return update_record().sneak_timer;
}
