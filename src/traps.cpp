// Traps: objects lying in a room armed by a ninja against named victims,
// sprung by walkers, found by searchers and taken apart by the skilled.
#include "tracks.h"

#include "act.h"
#include "act_move.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "find.h"
#include "forms.h"
#include "grammar.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "keywords.h"
#include "learning.h"
#include "mem.h"
#include "mudstate.h"
#include "position.h"
#include "random.h"
#include "riding.h"
#include "skills.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "strutil.h"
#include "tables.h"
#include "util.h"
#include "visibility.h"

#include <algorithm>

namespace {

// Arms objects lying on a room's floor as traps and later springs, reveals or disarms them.
// do_trap handles the player command, while spring_room_traps scans a room and passes matching
// traps to trap_fire. A trap's whole state sits on the object: the ITEM_TRAP and ITEM_HIDDEN
// flags, the setter's name in owner and the victim list in killer. ROOM_HAS_TRAPS on the room must
// be set too, or searching and springing skip it. The two variables here hold the firing in
// progress, for code that runs inside it.
OBJ_DATA* firing_trap = nullptr;
// Turns true just before the second trap of one spring_room_traps pass fires, so the first trap
// still sees false.
bool multi_trap = false;

// Rooms where nobody may set a trap: safe, private, solitary, pet shops,
// the gods' and heroes' rooms, law rooms and the like.
constexpr int64_t NO_TRAP_ROOMS = 0x87d400;

// An energy clot makes a noise trap; anything else a mechanical one.
bool is_noise_trap(OBJ_DATA* trap)
{
    // The prototype's type wins over the object's own, which counts only when there is no
    // prototype.
    const int type = trap->prototype ? trap->prototype->item_type : trap->item_type;
    return type == ITEM_ENERGY_CLOT;
}

int trap_skill(OBJ_DATA* trap)
{
    return is_noise_trap(trap) ? gsn_rider_trap : gsn_weapon_trap;
}

bool is_trap_weapon(OBJ_DATA* obj)
{
    return obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON;
}

CHAR_DATA* trap_setter(OBJ_DATA* trap)
{
    // The trap keeps just a name, so the setter is looked up anew each time. A null setter means
    // the trap matches no victim and that trap_may_touch lets everyone handle it.
    return lookup_online_player(trap->owner);
}

// Turns the trap-search bit on for the length of a search step.
class TrapSearchScope {
public:
    TrapSearchScope() : saved_(mud_state) { mud_state |= MUD_TRAP_SEARCH; }
    ~TrapSearchScope() = default;
    TrapSearchScope(const TrapSearchScope&) = delete;
    TrapSearchScope& operator=(const TrapSearchScope&) = delete;

private:
    // Restores mud_state when the scope ends, which is why the destructor has nothing to do
    // itself.
    ScopedValue<int64_t> saved_;
};

void player_name_nominative(CHAR_DATA* ch, char* out)
{
    gram_string(out, ch->short_descr ? ch->short_descr : "", 'i');
}

// The searcher's chance to notice one hidden trap.
int detect_chance(CHAR_DATA* walker, OBJ_DATA* trap, CHAR_DATA* setter, int detect)
{
    // Example: detect 70, a trap 5 levels above the walker and a setter 10 points more skilled
    // give 70 - 5 - 10 = 55, and a scouting race lifts that to 75.
    int p = detect;
    if (trap->level > walker->level)
        p -= trap->level - walker->level;
    if (setter) {
        const int craft = get_skill(setter, trap_skill(trap));
        if (craft > detect)
            p -= craft - detect;
    }
    RACE_DATA* race = walker->is_npc() && walker->prototype ? walker->prototype->race : walker->race;
    if (race && (race->flags & RACE_SCOUT_BONUS))
        p += 20;
    // The cap comes before the glow and hum checks, so those can exceed 90. They replace the sum,
    // wiping out earlier penalties, and hum wins when both are set.
    p = std::min(p, 90);
    if (trap->extra_flags & ITEM_GLOW)
        p = 95;
    if (trap->extra_flags & ITEM_HUM)
        p = 99;
    // Halving comes last and so applies to the fixed values as well: a humming invisible trap
    // gives 99 / 2 = 49.
    if (trap->extra_flags & ITEM_INVIS)
        p /= 2;
    return p;
}

void search_room(CHAR_DATA* walker, ROOM_INDEX_DATA* room)
{
    // Counts traps already in plain view; it only decides which message an unsuccessful search
    // gives.
    int revealed = 0;
    int found = 0;
    if (room->room_flags & ROOM_HAS_TRAPS) {
        const int detect = get_skill(walker, gsn_detect_trap);
        for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content) {
            if (!(obj->extra_flags & ITEM_TRAP))
                continue;
            if (!(obj->extra_flags & ITEM_HIDDEN)) {
                ++revealed;
                continue;
            }
            CHAR_DATA* setter = trap_setter(obj);
            // A trap the walker may not touch is passed over silently and enters neither count.
            if (!trap_may_touch(walker, obj, setter))
                continue;
            if (detect_chance(walker, obj, setter, detect) >= random_percent()) {
                // The flag is on the object, so a found trap is revealed to everybody, and passes
                // that spring only hidden traps then skip it.
                obj->extra_flags &= ~ITEM_HIDDEN;
                ++found;
            }
        }
    }
    if (found == 1)
        write_to_char("Ага! Обнаружена ловушка!\r\n", walker);
    else if (found > 1)
        print_to_char(walker, "Ага! %s %d %s!\r\n", plural_form(found, "Обнаружена", "Обнаружено", "Обнаружено"),
                      found, plural_form(found, "ловушка", "ловушки", "ловушек"));
    else if (revealed > 0)
        write_to_char("Ты не находишь тут скрытых ловушек.\r\n", walker);
    else
        write_to_char("Ты не находишь тут ловушек.\r\n", walker);
    if (found > 0)
        learn_by_use(walker, gsn_detect_trap, true, 2);
    // Taking the larger value keeps a longer delay already running: 20 stays 20, 5 becomes 12.
    walker->wait = std::max(walker->wait, 12);
}

void trap_find(CHAR_DATA* ch, char* argument)
{
    if (get_skill(ch, gsn_detect_trap) <= 0) {
        write_to_char("Ты не умеешь находить механические ловушки.\r\n", ch);
        return;
    }
    if (charm_holds(ch, true, true))
        return;
    char word[TargetSpec::NAME_SIZE];
    split_first_word(argument, word);
    const int door = lookup_door(ch, word, 0);
    if (door < 0) {
        write_to_char("Неправильное направление.\r\n", ch);
        return;
    }
    {
        // The search is a real step through the exit. The bit lasts only for this move, and any
        // spring_room_traps call made meanwhile searches the room before springing anything.
        TrapSearchScope search;
        move_with_rider(ch, door);
    }
    // The step can kill the walker, so check before touching the character again.
    if (!is_dead_or_invalid(ch))
        ch->wait = std::max(ch->wait, 12);
}

void trap_disarm(CHAR_DATA* ch, char* argument)
{
    const int skill = get_skill(ch, gsn_disarm_trap);
    if (skill <= 0) {
        write_to_char("Ты не умеешь обезвреживать механические ловушки.\r\n", ch);
        return;
    }
    char word[TargetSpec::NAME_SIZE];
    split_first_word(argument, word);
    OBJ_DATA* trap = nullptr;
    CHAR_DATA* setter = nullptr;
    if (*word) {
        trap = find_obj_in_list(ch, word, ch->in_room->contents, '4');
        if (!trap) {
            write_to_char("Какой предмет ты хочешь извлечь из ловушки?\r\n", ch);
            return;
        }
        if (!(trap->extra_flags & ITEM_TRAP)) {
            write_to_char("Это - не ловушка.\r\n", ch);
            return;
        }
        setter = trap_setter(trap);
        if (!trap_may_touch(ch, trap, setter)) {
            write_to_char("Извини, но из-за ограничений ПК ты не можешь трогать эту ловушку.\r\n", ch);
            return;
        }
    } else {
        // Without a name, the first trap in the room that the character can see and may touch is
        // taken, and its setter is kept for the chance below.
        for (OBJ_DATA* obj = ch->in_room->contents; obj && !trap; obj = obj->next_content) {
            if (!(obj->extra_flags & ITEM_TRAP) || !can_see_obj(ch, obj))
                continue;
            CHAR_DATA* candidate = trap_setter(obj);
            if (trap_may_touch(ch, obj, candidate)) {
                trap = obj;
                setter = candidate;
            }
        }
        if (!trap) {
            act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD,
                "Ты не видишь тут ловушек, которые ты мог$gло||ла|| бы обезвредить.");
            return;
        }
    }

    int chance = skill;
    if (setter && setter->level > ch->level)
        chance -= setter->level - ch->level;
    // Uses the permanent dexterity, with 25 giving the full chance. Skill 80 against a setter 10
    // levels higher leaves 70, and dexterity 20 makes that 70 * 20 / 25 = 56. Multiplying before
    // dividing avoids losing the fraction early.
    if (random_percent() < chance * ch->perm_stat[STAT_DEX] / 25) {
        act(ch, trap, nullptr, TO_CHAR, POS_DEAD, "Ты успешно обезвреживаешь ловушку, извлекая из нее $o4.");
        act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n обезвреживает ловушку.");
        disarm_trap_object(trap);
    } else {
        act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD, "Ты не смог$gло||ла|| обезвредить ловушку.");
        learn_by_use(ch, gsn_disarm_trap, false, 2);
        // A failed attempt fires the trap directly, without the victim and skill checks of
        // spring_room_traps, so it hits even someone the trap was not set for.
        trap_fire(ch, trap, setter);
    }
    if (!is_dead_or_invalid(ch))
        ch->wait = std::max(ch->wait, 24);
}

void trap_set(CHAR_DATA* ch, const char* object_word, char* victims)
{
    ROOM_INDEX_DATA* room = ch->in_room;
    OBJ_DATA* obj = find_obj_in_list(ch, object_word, room->contents, '4');
    if (!obj) {
        write_to_char("Тут нет такого предмета (или он все ещё у тебя в руках или в рюкзаке).\r\n", ch);
        return;
    }
    if (obj->extra_flags & ITEM_TRAP) {
        write_to_char("Предмет уже закреплен в ловушке.\r\n", ch);
        return;
    }
    // The kind of object decides which skill is required, trained and used for the delay.
    const bool noise = is_noise_trap(obj);
    const int sn = noise ? gsn_rider_trap : gsn_weapon_trap;
    const int skill = get_skill(ch, sn);
    if (skill < 1) {
        print_to_char(ch, "Ты не умеешь ставить %s ловушки.\r\n", noise ? "шумовые" : "механические");
        return;
    }
    if (is_trap_weapon(obj)) {
        const int weapon_class = obj->value[0];
        if (weapon_class == 0 || weapon_class == WEAPON_CLASS_FLAIL || weapon_class == WEAPON_CLASS_WHIP) {
            write_to_char("Этот вид оружия нельзя применять в ловушках.\r\n", ch);
            return;
        }
    } else if (!noise) {
        write_to_char("Предмет должен быть оружием или сгустком энергии.\r\n", ch);
        return;
    }
    if (obj->level > ch->level) {
        write_to_char("У тебя недостаточно опыта, чтобы использовать это оружие.\r\n", ch);
        return;
    }
    if (room->room_flags & NO_TRAP_ROOMS) {
        write_to_char("Здесь запрещено ставить ловушки.\r\n", ch);
        return;
    }
    if (is_water_or_air_sector(room->sector)) {
        write_to_char("Здесь негде закрепить ловушку.\r\n", ch);
        return;
    }
    // Last of the refusals: nothing has been changed up to here, so each early return leaves
    // object and room as they were.
    if (!victims || !*victims) {
        write_to_char("Укажите, на кого должна среагировать ловушка? ({Wmob{w, {Wplayer{w, {Wall{w или имя "
                      "конкретного игрока){x\r\n",
                      ch);
        return;
    }

    learn_by_use(ch, sn, true, 2);
    act(ch, obj, nullptr, TO_CHAR | TO_ROOM, POS_RESTING, "$c-Ti используе$yшь|т| $o4, чтобы сделать ловушку.");
    obj->extra_flags |= ITEM_TRAP | ITEM_HIDDEN;
    // Without this flag search_room and spring_room_traps would never look at the new trap.
    room->room_flags |= ROOM_HAS_TRAPS;
    // This name is the only link back to the setter; trap_setter resolves it when the trap is
    // searched, sprung or disarmed.
    replace_string(obj->owner, ch->name);
    // A trap lies on the floor and never is a player's corpse, so the
    // killer's name is free to hold whom it waits for.
    obj->killer = victims;
    // Skill is at least 1 here, so the division is defined. Skill 1 costs 112, skill 50 costs 14
    // and skill 100 costs 13.
    ch->wait = std::max(ch->wait, 100 / skill + 12);
}

} // namespace

OBJ_DATA* current_trap_object()
{
    // Null except while trap_fire is running.
    return firing_trap;
}

bool several_traps_firing()
{
    return multi_trap;
}

bool trap_matches_victim(CHAR_DATA* walker, OBJ_DATA* trap, CHAR_DATA* setter)
{
    // A trap needs its setter online and never catches the setter.
    if (!walker || !trap || !setter || setter == walker)
        return false;
    if (attack_forbidden(setter, walker, 1) || is_kill_steal(setter, walker))
        return false;
    const char* list = trap->killer.c_str();
    // A leading % aims the trap at mobs by keyword: "% wolf" waits for a mob with that keyword,
    // while a bare % matches nobody. Lists without it catch only players.
    if (*list == '%') {
        const char* words = skip_blanks(list + 1);
        return walker->is_npc() && *words && name_matches_keywords(words, walker->name);
    }
    if (walker->is_npc())
        return false;
    char nominative[GRAM_TEXT_SIZE];
    player_name_nominative(walker, nominative);
    // A player can be listed by name or by the nominative of the short description; an empty
    // nominative is not looked up.
    return exact_word_in_list(walker->name, list) || (*nominative && exact_word_in_list(nominative, list));
}

bool trap_may_touch(CHAR_DATA* walker, OBJ_DATA* trap, CHAR_DATA* setter)
{
    // The last test runs in the opposite direction to the one in trap_matches_victim: here the
    // walker must be allowed to attack the setter.
    return !setter || trap_matches_victim(walker, trap, setter) || !attack_forbidden(walker, setter, 1);
}

void disarm_trap_object(OBJ_DATA* trap)
{
    if (!trap)
        return;
    // The object stays on the floor as an ordinary item. The room flag is left alone, and a later
    // spring_room_traps pass clears it once no traps remain.
    trap->extra_flags &= ~(ITEM_TRAP | ITEM_HIDDEN);
    replace_string(trap->owner, "");
    trap->killer = "";
}

void trap_fire(CHAR_DATA* walker, OBJ_DATA* trap, CHAR_DATA* setter)
{
    if (!walker || !trap || !walker->in_room)
        return;
    act(walker, nullptr, nullptr, TO_CHAR | TO_ROOM, POS_RESTING, "$c-Ti попал$a в ловушку!");
    strip_concealment(walker);
    trap->extra_flags &= ~ITEM_HIDDEN;
    // Lets code reached from the blow ask current_trap_object which trap is firing; the earlier
    // value returns on leaving.
    ScopedValue<OBJ_DATA*> current(firing_trap, trap);

    const bool noise = is_noise_trap(trap);
    ROOM_INDEX_DATA* room = walker->in_room;
    for (int door = 0; door < MAX_DIRECTIONS; ++door) {
        EXIT_DATA* exit = room->exit[door];
        ROOM_INDEX_DATA* beyond = exit ? exit->to_room : nullptr;
        // Exits looping back here are skipped, and an empty room has nobody to address the message
        // through.
        if (!beyond || beyond == room || !beyond->people)
            continue;
        act(beyond->people, nullptr, nullptr, TO_ALL, POS_RESTING,
            noise ? "Треск и грохот доносится %s!" : "Вопль боли доносится %s!", direction_arrivals[door]);
    }

    // Taken before the blow, so that only a fight the trap itself started is ended below.
    const bool was_fighting = walker->fighting != nullptr;
    if (noise) {
        act(walker, nullptr, nullptr, TO_CHAR, POS_RESTING,
            "С треском, грохотом и дымом перед тобой взрывается {RОГНЕННЫЙ ШАР{w!!!");
        // The blast does its harm through the mount, which is dazed and may throw the rider; a
        // walker on foot only gets the message.
        if (CHAR_DATA* mount = walker->mount) {
            act(mount, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n пугается и встает на дыбы!");
            set_daze(mount, 60);
            keep_in_saddle(walker, 0, 50, true);
        }
    } else if (setter) {
        // The blow is struck in the setter's name, so with no setter a mechanical trap deals none.
        single_hit(setter, walker, gsn_weapon_trap, WEAR_TRAP_WEAPON, 0);
    }

    if (!is_dead_or_invalid(walker)) {
        walker->wait = std::max(walker->wait, 12);
        if (!was_fighting && walker->fighting)
            cease_fighting(walker);
    }
    // A trap works once. The blow may have destroyed the object, hence the validity check.
    if (trap->valid)
        disarm_trap_object(trap);
}

// Returns true only when the character is dead or invalid afterwards, so callers must stop using
// it then.
bool spring_room_traps(CHAR_DATA* ch, bool only_hidden)
{
    if (!ch || !ch->in_room)
        return false;
    // The mount meets the traps first, in its own pass. That may kill or move the rider, so both
    // are checked again below.
    if (CHAR_DATA* mount = ch->mount; mount && mount->in_room == ch->in_room)
        spring_room_traps(mount, only_hidden);
    if (is_dead_or_invalid(ch))
        return true;
    if (!ch->in_room)
        return false;

    FormViewScope form_view(false);
    ROOM_INDEX_DATA* room = ch->in_room;
    // Searching precedes springing, so with only_hidden set a trap found just now no longer fires.
    if (mud_state & MUD_TRAP_SEARCH)
        search_room(ch, room);
    if (!(room->room_flags & ROOM_HAS_TRAPS))
        return false;

    ScopedValue<bool> several(multi_trap, false);
    // Level 9 allows one trap per pass, level 10 two and level 35 four.
    const int most = ch->level / 10 + 1;
    int fired = 0;
    bool any_trap = false;
    OBJ_DATA* cursor;
    IteratorGuard<OBJ_DATA> walk(contents_iterators, cursor, room->contents);
    while (cursor && fired < most) {
        OBJ_DATA* trap = cursor;
        // Step on before firing, since the current trap may leave the list while it fires.
        cursor = trap->next_content;
        if (!(trap->extra_flags & ITEM_TRAP))
            continue;
        // Set ahead of the filters, so traps meant for others still keep the room flagged.
        any_trap = true;
        if (only_hidden && !(trap->extra_flags & ITEM_HIDDEN))
            continue;
        CHAR_DATA* setter = trap_setter(trap);
        if (!trap_matches_victim(ch, trap, setter))
            continue;
        // Springs when the roll plus 10 does not exceed the setter's skill: at skill 60 a roll of
        // 50 fires and 51 does not.
        if (get_skill(setter, trap_skill(trap)) < random_percent() + 10)
            continue;
        // Noise traps go off only under riders, mechanical ones only for those on foot.
        if (is_noise_trap(trap) != (ch->mount != nullptr))
            continue;
        if (fired > 0)
            multi_trap = true;
        register_attack(setter, ch);
        trap_fire(ch, trap, setter);
        ++fired;
        if (is_dead_or_invalid(ch))
            return true;
        // The character has left the room, so its remaining traps no longer apply.
        if (ch->in_room != room)
            break;
    }
    // Both ways of stopping early need a fired trap, which sets any_trap, so reaching this with it
    // false means the whole list was checked.
    if (!any_trap)
        room->room_flags &= ~ROOM_HAS_TRAPS;
    if (fired > 0 && ch->position == POS_SLEEPING)
        run_with_copy(ch, do_stand, "");
    return false;
}

bool do_trap(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    char word[TargetSpec::NAME_SIZE];
    char* rest = split_first_word(argument, word);
    if (!*word) {
        write_to_char("Формат: trap <предмет> <жертва1> [<жертва2> <жертва3> <жертва4>], trap find <направление>, "
                      "trap disarm <предмет>.\r\n",
                      ch);
        return false;
    }
    // The subcommands are tried first; any other word is taken as the name of an object to arm.
    if (keyword_matches(ch, word, "find|искать|поиск"))
        trap_find(ch, rest);
    else if (keyword_matches(ch, word, "disarm|обезвредить"))
        trap_disarm(ch, rest);
    else
        trap_set(ch, word, rest);
    return false;
}
