// The blademaster's tricks: special attacks chosen with "trick", each
// weaker against a victim that has seen it lately.
#include "handlers.h"
#include "knight.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "act.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "effects.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "find.h"
#include "iterator_stack.h"
#include "keywords.h"
#include "learning.h"
#include "lookup.h"
#include "magic.h"
#include "materials.h"
#include "mem.h"
#include "random.h"
#include "riding.h"
#include "skills.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "tables.h"
#include "visibility.h"
#include "wear.h"

namespace {

// The least wait a used trick leaves on its user; do_trick raises a shorter wait to this and keeps
// a longer one.
constexpr int TRICK_LAG = 18;
constexpr int TRICK_MOVES = 2;
// How long a victim remembers a trick: the first use, each further use, at most.
constexpr int FAMILIARITY_SECONDS = 15;
// Added to the time still left on the memory, not to the time since first use, so quick repeats
// pile up until the maximum below.
constexpr int FAMILIARITY_MORE_SECONDS = 18;
constexpr int FAMILIARITY_MAX_SECONDS = 240;
// Bounds the right shift in trick_familiarity: at 6 a skill of 100 is down to 100 >> 6 = 1.
constexpr int FAMILIARITY_MAX_LEVEL = 6;

bool is_class_in(int k, std::initializer_list<int> classes)
{
    return std::find(classes.begin(), classes.end(), k) != classes.end();
}

bool half_chance()
{
    return random_percent() <= 50;
}

// What one trick works with.
struct TrickUse {
    CHAR_DATA* ch;
    // Null in a sweep until sweep_room fills it in; the tricks themselves expect a victim.
    CHAR_DATA* victim;
    int sn;
    int slot;
    OBJ_DATA* weapon;
    int k; // the weapon's class
    // Result of the familiarity roll, made before perform. The trick still decides whether the
    // weapon, the light or the victim's state lets a good roll count.
    bool success;
};

// One blow of the trick in the chosen slot, with the blow state set for it
// alone; true when it did damage.
bool trick_blow(const TrickUse& t, int outcome, double factor = 1.0, double defence = 1.0)
{
    // Callers pass 1 when the trick came off, 0 for the sweep at the legs, and -1 when the blow is
    // struck without the trick's benefit.
    ScopedValue<int> forced(forced_outcome, outcome);
    ScopedValue<double> multiplied(forced_factor, factor);
    ScopedValue<double> defended(defence_factor, defence);
    return single_hit(t.ch, t.victim, t.sn, t.slot, 0);
}

bool dodged(const TrickUse& t)
{
    // Raises the defence factor to 1.5 for this one check. The heavy blows call it before
    // trick_blow, so a victim that dodges here takes no blow at all.
    ScopedValue<double> defended(defence_factor, 1.5);
    return check_dodge(t.ch, t.victim, t.weapon);
}

void catchlight(const TrickUse& t)
{
    // The glint needs both fighters sighted, a metal or precious weapon, light in the room and a
    // good roll. It deals no damage either way; if one condition fails, the room just sees an
    // attempt.
    if (!(t.ch->affected_by & AFF_BLIND) && !(t.victim->affected_by & AFF_BLIND) &&
        (material_flags(t.weapon) & (MATERIAL_METAL | MATERIAL_PRECIOUS)) && !room_is_dark(t.ch->in_room) &&
        t.success) {
        act(t.ch, nullptr, t.victim, TO_ROOM, POS_RESTING, "$C-Ti ослепл$Gено|ён|ена|| ярким бликом от оружия $cr!");
        act(t.ch, nullptr, t.victim, TO_CHAR, POS_RESTING, "$C-Ti ослепл$Gено|ён|ена|| бликом от твоего оружия!");
        // The blindness helper counts whole seconds: the glint's 9..12
        // pulses become the seconds that hold them.
        const int pulses = number_range(9, 12);
        // Adding PULSES_PER_SECOND - 1 before the integer division rounds up. If a second held 4
        // pulses, 9 would give 12 / 4 = 3 and 12 would give 15 / 4 = 3.
        blind_char(t.victim, gsn_blindness, AFFECT_FROM_SKILL, (pulses + PULSES_PER_SECOND - 1) / PULSES_PER_SECOND,
                   t.ch->level);
        return;
    }
    act(t.ch, nullptr, t.victim, TO_ALL, POS_RESTING, "$c-Ti пытае$yшься|тся| ослепить $C-tv бликом от оружия!");
}

void circle_attack(const TrickUse& t)
{
    int outcome = -1;
    // On a good roll the first set of weapon classes gets the forced outcome outright and the
    // second set half the time. Other classes, and failed rolls, still strike, but with -1.
    if (t.success && (is_class_in(t.k, {3, 5, 6, 7, 8, 10}) || (is_class_in(t.k, {1, 4, 12}) && half_chance())))
        outcome = 1;
    trick_blow(t, outcome);
}

void circle_trip(const TrickUse& t)
{
    // Without a fitting weapon class and a good roll this is a plain blow with no trip after it.
    if (!(is_class_in(t.k, {3, 8, 10}) && t.success)) {
        trick_blow(t, -1);
        return;
    }
    // The sweep passes outcome 0 and cuts the defence factor to 0.3. The trip follows only a blow
    // that did damage.
    if (!trick_blow(t, 0, 1.0, 0.3))
        return;
    CHAR_DATA* victim = t.victim;
    // The blow may have killed the victim, so that is tested before its fields are read. Either
    // legs or feet are enough to be tripped; a mounted victim or one in its shell is not.
    if (is_dead_or_invalid(victim) || !(victim->parts & (PART_LEGS | PART_FEET)) || victim->mount ||
        (victim->comm & COMM_SHELL))
        return;
    const int sector = victim->in_room ? victim->in_room->sector : SECT_INSIDE;
    // Someone flying, in water or in the air cannot fall, so the message speaks of lost bearings
    // instead. The daze below is the same in both cases.
    if (!(victim->affected_by & AFF_FLYING) && !is_water_or_air_sector(sector)) {
        act(t.ch, nullptr, victim, TO_VICT, POS_RESTING, "$n подсекает тебя, и ты падаешь!");
        act(t.ch, nullptr, victim, TO_CHAR, POS_RESTING, "Ты подсекаешь $C4, и $E падает!");
        act(t.ch, nullptr, victim, TO_OTHERS, POS_RESTING, "$n подсекает $C4 - и $E падает.");
    } else {
        act(t.ch, nullptr, victim, TO_VICT, POS_RESTING, "$n бьёт тебя по ногам, и ты теряешь ориентацию!");
        act(t.ch, nullptr, victim, TO_CHAR, POS_RESTING, "Ты бьёшь по ногам $C4, и $E теряет ориентацию!");
        act(t.ch, nullptr, victim, TO_OTHERS, POS_RESTING, "$n бьёт по ногам $C4, заставив $s потерять ориентацию!");
    }
    inflict_daze(victim, 24);
    keep_in_saddle(victim, 0, 50, true);
}

void deadly_blow(const TrickUse& t)
{
    // The victim must be at a fifth of its health or less: with 500 at most, 100 qualifies (500 <=
    // 500) and 101 does not (505). The widening to 64 bits keeps the product from overflowing.
    // When the test fails no blow is struck.
    if (t.k != WEAPON_CLASS_BOW && int64_t(t.victim->hit) * 5 <= t.victim->max_hit && t.success) {
        act(t.ch, nullptr, t.victim, TO_ALL, POS_RESTING, "$c-Ti обрушивае$yшь|т| смертельный удар на $C-tv!");
        if (!dodged(t))
            trick_blow(t, 1, 5.0);
        return;
    }
    act(t.ch, nullptr, t.victim, TO_ALL, POS_RESTING, "$c-Ti обрушивае$yшь|т| смертельный удар на $C-tv! Мимо.");
}

void dive(const TrickUse& t)
{
    // A stunned victim has no back to get behind. The familiarity roll is already made by now, and
    // do_trick still charges moves and lag after this return.
    if (t.victim->position <= POS_STUNNED) {
        act(t.ch, nullptr, t.victim, TO_CHAR, POS_RESTING, "Жертва оглушена и лежит на спине.");
        return;
    }
    if (!t.success) {
        act(t.ch, nullptr, t.victim, TO_ALL, POS_RESTING,
            "$c-Ti делае$yшь|т| несколько обманных движений... без толку!");
        return;
    }
    act(t.ch, nullptr, t.victim, TO_CHAR | TO_OTHERS, POS_RESTING,
        "$c-Ti делае$yшь|т| несколько обманных движений... и оказывае$yшься|тся| за спиной врага!");
    act(t.ch, nullptr, t.victim, TO_VICT, POS_RESTING,
        "$c-Ti делае$yшь|т| несколько обманных движений... и оказывае$yшься|тся| за твоей спиной!");
    // The reward is a full round of ordinary attacks, passed -1 instead of the trick's own number,
    // so trick_blow and its factors play no part.
    multi_hit(t.ch, t.victim, -1);
    // A 60 percent chance of a second round. The first may have killed either side or ended the
    // fight, so both are checked before the victim's opponent is read.
    if (random_percent() <= 60 && !is_dead_or_invalid(t.ch) && !is_dead_or_invalid(t.victim) &&
        t.victim->fighting == t.ch)
        multi_hit(t.ch, t.victim, -1);
}

void noose(const TrickUse& t)
{
    // Only a whip can be looped round a neck. The trick deals no damage itself; its effect is a
    // daze drawn from 24 to 35 and a test of the saddle.
    if (t.k == WEAPON_CLASS_WHIP && t.success) {
        act(t.ch, nullptr, t.victim, TO_VICT, POS_RESTING, "$n обвивает твоё горло хлыстом!");
        act(t.ch, nullptr, t.victim, TO_CHAR | TO_OTHERS, POS_RESTING, "$c-Ti обвивае$yшь|т| горло $Cr хлыстом!");
        inflict_daze(t.victim, number_range(24, 35));
        keep_in_saddle(t.victim, 0, 50, true);
        return;
    }
    act(t.ch, nullptr, t.victim, TO_ALL, POS_RESTING,
        "$c-Ti пытае$yшься|тся| накинуть петлю $C-td на шею, но неудачно.");
}

void savage_hit(const TrickUse& t)
{
    // Works like the deadly blow but at any level of the victim's health, and with the smaller
    // factor of 3.5. A bow or a failed roll means no blow.
    if (t.k != WEAPON_CLASS_BOW && t.success) {
        act(t.ch, nullptr, t.victim, TO_ALL, POS_RESTING, "$c-Ti с громким воплем обрушивае$yшь|т| удар на $C-tv!");
        if (!dodged(t))
            trick_blow(t, 1, 3.5);
        return;
    }
    act(t.ch, nullptr, t.victim, TO_ALL, POS_RESTING, "$c-Ti с громким воплем обрушивае$yшь|т| удар на $C-tv! Мимо.");
}

void sting_stab(const TrickUse& t)
{
    // Limited to weapon classes 0 to 3; the lower bound also shuts out a negative class.
    if (t.k >= 0 && t.k <= 3 && t.success) {
        act(t.ch, nullptr, t.victim, TO_ROOM, POS_RESTING,
            "$n делает неуловимое движение и наносит молниеносный удар!");
        act(t.ch, nullptr, t.victim, TO_CHAR, POS_RESTING, "Ты обманываешь противника и наносишь быстрый удар!");
        // The order matters: the blow is struck first, then its damage, the victim's survival and
        // its position are checked. A victim knocked below fighting position gets no daze.
        if (trick_blow(t, 1, 2.0) && !is_dead_or_invalid(t.victim) && t.victim->position >= POS_FIGHTING)
            set_daze(t.victim, 48);
        return;
    }
    act(t.ch, nullptr, t.victim, TO_ROOM, POS_RESTING, "$n делает несколько быстрых выпадов, но не слишком удачно.");
    act(t.ch, nullptr, t.victim, TO_CHAR, POS_RESTING,
        "Ты пытаешься обмануть противника, но хитрый приём не получается.");
}

void strange_attack(const TrickUse& t)
{
    // Class 0 needs just the familiarity roll, classes 1, 2 and 12 cannot succeed, and the rest
    // must also win an even chance.
    if (t.success && (t.k == 0 || (!is_class_in(t.k, {1, 2, 12}) && half_chance()))) {
        act(t.ch, nullptr, t.victim, TO_ALL, POS_RESTING,
            "$c-Ti вытворяе$yшь|т| какие-то дурацкие кренделя... и внезапно попадае$yшь|т| по $C-td!");
        // A damaging hit also clears the victim's wait, so whatever delay it was under is gone.
        if (trick_blow(t, 1, 2.6) && !is_dead_or_invalid(t.victim))
            t.victim->wait = 0;
        return;
    }
    act(t.ch, nullptr, t.victim, TO_ALL, POS_RESTING, "$c-Ti вытворяе$yшь|т| какие-то дурацкие кренделя.");
}

// The victim's armour as one value: the mean of its four armour classes.
int armour_value(const CHAR_DATA* ch)
{
    // Integer division drops the fraction: 100, 80, 60 and 45 add up to 285 and give 71.
    return (ch->armor[0] + ch->armor[1] + ch->armor[2] + ch->armor[3]) / 4;
}

void thunder_strike(const TrickUse& t)
{
    if (t.ch->mount)
        act(t.ch, nullptr, t.ch->mount, TO_ALL, POS_RESTING,
            "$c-Ti поднимае$yшь|т| $Cv на дыбы и наноси$yшь|т| сокрушительный удар!");
    else
        act(t.ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti наноси$yшь|т| сокрушительный удар!");
    const bool strikes = t.success && is_class_in(t.k, {1, 4, 5, 6, 12});
    // The blow comes first in the condition, so it is struck whether or not the trick came off; a
    // failure merely lowers it to outcome -1 and factor 1. The armour cracks after a successful
    // trick that did damage and left the victim alive.
    if (!trick_blow(t, strikes ? 1 : -1, strikes ? 2.5 : 1.0) || !strikes || is_dead_or_invalid(t.victim))
        return;
    act(t.ch, nullptr, t.victim, TO_OTHERS, POS_RESTING, "Доспехи $C-Tr хрустят!");
    act(t.ch, nullptr, t.victim, TO_CHAR, POS_RESTING,
        "Доспехи $C-Tr хрустят! Твои удары легче находят бреши в броне!");
    act(t.ch, nullptr, t.victim, TO_VICT, POS_RESTING, "Твои доспехи хрустят!");
    // The penalty is half the mean armour: 70 gives -35. Clamping at zero keeps a negative mean
    // from turning into a bonus. The affect is filed under the skill that trick_familiarity has
    // already used for the victim's memory of this trick.
    char_add_affect(t.victim, JOIN_STRONGER, gsn_thunder_strike, AFFECT_FROM_SKILL,
                    skill_table[gsn_thunder_strike].duration, t.ch->level,
                    {{APPLY_AC, -(std::max(0, armour_value(t.victim)) / 2)}});
}

// Picks the trick by skill number; a number not listed does nothing, silently. A trick added to
// the skill group needs a branch here too, or do_trick would accept it and charge for it without
// effect.
void perform(const TrickUse& t)
{
    if (t.sn == gsn_catchlight)
        catchlight(t);
    else if (t.sn == gsn_circle_attack)
        circle_attack(t);
    else if (t.sn == gsn_circle_trip)
        circle_trip(t);
    else if (t.sn == gsn_deadly_blow)
        deadly_blow(t);
    else if (t.sn == gsn_dive)
        dive(t);
    else if (t.sn == gsn_noose)
        noose(t);
    else if (t.sn == gsn_savage_hit)
        savage_hit(t);
    else if (t.sn == gsn_sting_stab)
        sting_stab(t);
    else if (t.sn == gsn_strange_attack)
        strange_attack(t);
    else if (t.sn == gsn_thunder_strike)
        thunder_strike(t);
}

const SKILL_GROUP_ENTRY& blademaster_group()
{
    // The group's number is negated to index the table: a value of -7 would pick entry 7.
    return skill_group_table[-gsn_group_blademaster];
}

bool is_blademaster_trick(int sn)
{
    // Members are pointers to skill numbers, so the numbers are read at the time of the call. A
    // null pointer ends the list early.
    for (const int* member : blademaster_group().members) {
        if (!member)
            break;
        if (*member == sn)
            return true;
    }
    return false;
}

// The n-th trick of the group (from 1), or -1 past its end.
int nth_blademaster_trick(long n)
{
    long i = 0;
    for (const int* member : blademaster_group().members) {
        if (!member)
            break;
        if (++i == n)
            return *member;
    }
    return -1;
}

// The trick a word names: its English or Russian name, or its place in the
// group; -1 for none.
int trick_by_word(CHAR_DATA* ch, const char* word)
{
    if (is_signed_number(word)) {
        // A number out of range gives -1 here or in nth_blademaster_trick, and do_trick refuses it
        // like an unknown name. A name may match a skill outside the group, which is why do_trick
        // checks membership afterwards.
        const long n = strtol(word, nullptr, 10);
        return n >= 1 && n <= 100 ? nth_blademaster_trick(n) : -1;
    }
    return skill_index(ch, word, true);
}

// The wear slot a weapon word names, or -1 when the word names none.
int weapon_slot_by_word(CHAR_DATA* ch, const char* word)
{
    const char* bare = word_after_dash(word);
    if (keyword_matches(ch, bare, "first|первое|-1"))
        return WEAR_WIELD;
    if (keyword_matches(ch, bare, "second|второе|-2"))
        return WEAR_SECONDARY;
    if (keyword_matches(ch, bare, "tail|хвост|-3"))
        return WEAR_TAIL;
    return -1;
}

// Every character of the room that a sweeping blow may reach gets its own
// familiarity roll and the trick; whether any roll succeeded.
bool sweep_room(TrickUse t, int skill)
{
    // The room and the current opponent are noted before the first blow, since the blows can move
    // the attacker or change whom he fights.
    ROOM_INDEX_DATA* room = t.ch->in_room;
    CHAR_DATA* primary = t.ch->fighting;
    bool any = false;
    CHAR_DATA* cursor;
    // The cursor moves on to the next person before the trick is performed, and a blow may take
    // that very person out of the room. Registering the cursor with the room's iterators covers
    // that case.
    IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, room->people);
    while (cursor) {
        CHAR_DATA* victim = cursor;
        cursor = victim->next_in_room;
        if (!victim->valid || victim->in_room != room || victim == t.ch ||
            !area_spell_may_hit(t.ch, victim, primary, t.sn))
            continue;
        // The use was passed by value, so the victim and roll written here stay within the sweep.
        t.victim = victim;
        t.success = trick_familiarity(victim, t.sn, skill);
        any = any || t.success;
        perform(t);
        // If a victim's answer killed the attacker or moved him elsewhere, the sweep ends with
        // whoever it has already reached.
        if (is_dead_or_invalid(t.ch) || t.ch->in_room != room)
            break;
    }
    return any;
}

} // namespace

// Rolls the skill against the victim's memory of the trick and deepens that memory, whether or not
// the roll succeeds. The memory is an affect filed under the trick's own number, with its level
// counting the uses. The first use rolls the full skill; later ones halve it once per remembered
// level.
bool trick_familiarity(CHAR_DATA* victim, int trick, int skill)
{
    if (!victim)
        return false;
    const int index = victim->affected.find(trick);
    if (index < 0) {
        char_add_affect_secs(victim, JOIN_STRONGER, trick, AFFECT_FROM_SKILL, FAMILIARITY_SECONDS, 1,
                             {{APPLY_INTEGER, 1}});
        return skill >= random_percent();
    }
    AFFECT& memory = victim->affected[unsigned(index)];
    // The clamp keeps the shift below in range. It matters because thunder_strike adds its affect
    // under the same number with the attacker's level, which can be far above 6.
    const int previous = std::clamp(int(memory.level), 0, FAMILIARITY_MAX_LEVEL);
    memory.level = std::min(previous + 1, FAMILIARITY_MAX_LEVEL);
    // The thunder strike's cracked armour shares the skill's affect: a
    // memory already longer (or lasting) is never cut short.
    const int longest = FAMILIARITY_MAX_SECONDS * PULSES_PER_SECOND;
    // A negative duration marks a lasting affect and is left alone.
    if (memory.duration >= 0 && memory.duration < longest)
        memory.duration = std::min(memory.duration + FAMILIARITY_MORE_SECONDS * PULSES_PER_SECOND, longest);
    // Uses the level from before this attempt. With skill 80 the chances run 80 on the first use,
    // then 40, 20, 10, 5, 2 and 1.
    return (skill >> previous) >= random_percent();
}

// Reads an optional weapon word, the trick and, unless it sweeps, an optional victim. The checks
// run first and cost nothing; then comes the familiarity roll, the trick and the price. The result
// is false on each path, whether or not the trick worked.
bool do_trick(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    char* rest = split_first_word(argument, word);
    int slot = WEAR_WIELD;
    if (word[0]) {
        // The first word may name a weapon slot, in which case the next one is read as the trick.
        // Otherwise it is itself the trick and the main weapon is used.
        const int named = weapon_slot_by_word(ch, word);
        if (named >= 0) {
            slot = named;
            rest = split_first_word(rest, word);
        }
    }
    OBJ_DATA* weapon = worn_object(ch, slot);
    if (!weapon || (weapon->item_type != ITEM_WEAPON && weapon->item_type != ITEM_TAIL_WEAPON)) {
        write_to_char("Какое оружие применить?\r\n", ch);
        return false;
    }
    if (!word[0]) {
        write_to_char("Какой приём применить?\r\n", ch);
        return false;
    }
    const int sn = trick_by_word(ch, word);
    // Zero and negative numbers are turned away first, so the group and skill lookups see a
    // positive one.
    if (sn <= 0 || !is_blademaster_trick(sn) || get_skill(ch, sn) <= 0) {
        write_to_char("Ты не знаешь такого приёма.\r\n", ch);
        return false;
    }
    const bool sweeping = sn == gsn_circle_attack || sn == gsn_circle_trip;
    CHAR_DATA* victim = nullptr;
    if (!sweeping) {
        split_first_word(rest, word);
        if (word[0]) {
            victim = find_char_in_room(ch, word, FIND_TELL, '4');
            if (!victim)
                return false;
            if (victim == ch) {
                write_to_char("Не ху лю гань.\r\n", ch);
                return false;
            }
        } else {
            // With no victim named, the trick goes against the current opponent.
            victim = ch->fighting;
            if (!victim) {
                write_to_char("Против кого применить приём?\r\n", ch);
                return false;
            }
        }
    }
    // Refuses anyone with fewer moves than TRICK_MOVES takes.
    if (ch->move <= 1) {
        write_to_char("У тебя не хватает сил сделать это.\r\n", ch);
        return false;
    }

    const int skill = get_skill(ch, sn);
    TrickUse use{ch, victim, sn, slot, weapon, weapon_class_of(weapon), false};
    bool outcome;
    if (sweeping) {
        if (sn == gsn_circle_attack)
            act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti наноси$yшь|т| круговой удар!");
        else
            act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti наноси$yшь|т| круговой удар по ногам!");
        outcome = sweep_room(use, skill);
    } else {
        // If the fight cannot be opened, the command ends before the victim learns the trick and
        // before moves or lag are charged.
        if (engage_victim(ch, victim, sn, 0, 0) != 0)
            return false;
        use.success = trick_familiarity(victim, sn, skill);
        outcome = use.success;
        perform(use);
    }
    // The attacker may have died during his own trick; nothing is learned or charged then.
    if (is_dead_or_invalid(ch))
        return false;
    learn_by_use(ch, sn, outcome, 2);
    // Moves may have dropped during the fight since the check above, hence the floor at zero.
    ch->move = std::max(0, ch->move - TRICK_MOVES);
    ch->wait = std::max(ch->wait, TRICK_LAG);
    return false;
}
