// The player commands of plain fighting.
#include "handlers.h"

#include <algorithm>

#include "act.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "druid.h"
#include "effects.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_commands.h"
#include "fight_damage.h"
#include "fight_death.h"
#include "fight_rules.h"
#include "find.h"
#include "group.h"
#include "keywords.h"
#include "knight.h"
#include "learning.h"
#include "manuals.h"
#include "mem.h"
#include "ninja.h"
#include "position.h"
#include "random.h"
#include "resist.h"
#include "riding.h"
#include "script_events.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "std/scoped_value.h"
#include "std/vector.h"
#include "tables.h"
#include "util.h"
#include "visibility.h"
#include "wear.h"

namespace {

// Turns typed fight orders into attacks: kill, backstab, bash, berserk, dirt kicking, kick, trip
// and the outright slay. The attack commands that strike follow one path: find the target, refuse
// what cannot work, let engage_victim accept or stop the attack, roll a chance, then deal damage
// and apply lag, learning and side effects. They share attack_outcome, preset to 3 and changed to
// 0 for success, 1 for a failed try and 2 for many refusals caused by the situation. Damage can
// kill the target or end a duel, so the code checks for both before it touches the target again.
constexpr int KILL_LAG = 12;
constexpr int ATTACK_STAB = 2; // a mobile's own attack type that may stab in the back

// sn indexes skill_table directly, so it must be a real skill number; the -1 that stands for plain
// blows elsewhere would read outside the table.
int beats(int sn)
{
    return skill_table[sn].beats;
}

bool is_hasted(const CHAR_DATA* ch)
{
    return (uint64_t(ch->affected_by) & AFF_HASTE) != 0;
}

bool flies(const CHAR_DATA* ch)
{
    return (uint64_t(ch->affected_by) & AFF_FLYING) != 0;
}

// True only when both parts are missing; legs without feet, or feet without legs, still count as
// something to stand on.
bool lacks_legs_and_feet(const CHAR_DATA* ch)
{
    return !(ch->parts & (PART_LEGS | PART_FEET));
}

// A resistance of 100 or more counts as full immunity. do_bash then drops its chance to 0, and
// do_trip refuses the attack before it rolls.
bool immune_to_bash(CHAR_DATA* ch)
{
    return ch->resistance(DAM_BASH, true, true) >= 100;
}

// How much bigger ch is; a victim that does not stand on two legs is
// easier to knock over.
int size_gap(const CHAR_DATA* ch, const CHAR_DATA* victim)
{
    int s = ch->size - victim->size;
    // A victim without FORM_BIPED takes one off the gap. Two fighters of size 3 give 0 if the
    // victim is a biped and -1 if not, and -1 halves the chance in do_bash and costs 10 in
    // do_trip.
    if (!(victim->form_flags & FORM_BIPED))
        --s;
    return s;
}

// A worn shield fitted with razors, in the hands of one who can strike
// with it.
bool has_razors_shield(CHAR_DATA* ch)
{
    // Three things must hold together: a shield in the slot, the razors affect found on it (an
    // index of 0 or more), and at least 1 in the shield hit skill.
    OBJ_DATA* shield = worn_object(ch, WEAR_SHIELD);
    return shield && shield->affected.find(gsn_razors) >= 0 && get_skill(ch, gsn_shield_hit) >= 1;
}

// The duel or battle ch took part in when its command began has ended.
bool arena_ended(const CHAR_DATA* ch, bool was_in_arena)
{
    // Commands save in_arena() before they strike and pass it here afterwards. Only the change
    // from inside to outside gives true, so a fight that began outside an arena is not cut short
    // by this test.
    return was_in_arena && !ch->in_arena();
}

// The named character, or without a name ch's opponent.
CHAR_DATA* named_or_opponent(CHAR_DATA* ch, char* argument, const char* without_opponent)
{
    // A typed name wins over the current opponent. Without a name and without a fight the given
    // text is written and null returned, so callers simply return on null and add no message of
    // their own.
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    if (word[0])
        return find_char_in_room(ch, word, FIND_TELL, '4');
    if (!ch->fighting)
        write_to_char(without_opponent, ch);
    return ch->fighting;
}

constexpr const char* NOT_FIGHTING = "Но ты ни с кем не сражаешься!\r\n";

// Those ch may pick without naming anyone: who fights ch, ch's opponent
// and the opponent's group.
Vector<CHAR_DATA*> kill_candidates(CHAR_DATA* ch)
{
    // One pass over the room, so nobody is listed twice, and an opponent who is elsewhere is not
    // listed at all. do_kill uses the list both to draw a random target and to limit what a
    // blinded fighter can aim at.
    Vector<CHAR_DATA*> found;
    if (!ch->in_room)
        return found;
    for (CHAR_DATA* rch = ch->in_room->people; rch; rch = rch->next_in_room) {
        if (rch == ch)
            continue;
        if (rch->fighting == ch || rch == ch->fighting || (ch->fighting && in_same_group(rch, ch->fighting)))
            found.push_back(rch);
    }
    return found;
}

bool is_candidate(const Vector<CHAR_DATA*>& candidates, CHAR_DATA* ch)
{
    for (CHAR_DATA* c : candidates)
        if (c == ch)
            return true;
    return false;
}

// Handles "kill -stop". The checks run from the harmless to the binding: no fight at all, a
// follower bound to its fighting master, then enemies still pressing ch. Only when all pass is the
// fight dropped.
void retreat(CHAR_DATA* ch)
{
    if (!ch->fighting) {
        write_to_char("Ты и так не воюешь!\r\n", ch);
        return;
    }
    // A follower stays by its fighting master; only the master who gave the
    // order hears why.
    CHAR_DATA* master = ch->master;
    if (ch->is_npc() && !ch->undead && master && master->fighting) {
        if (ordering_master == master)
            write_to_char(master->sex == SEX_FEMALE ? "Сначала сама прекрати бой!\r\n" : "Сначала сам прекрати бой!\r\n",
                          master);
        return;
    }
    // Only an enemy in POS_FIGHTING holds ch here. One that has ch as its opponent but is in
    // another position, such as asleep, does not prevent the retreat.
    for (CHAR_DATA* rch = ch->in_room ? ch->in_room->people : nullptr; rch; rch = rch->next_in_room)
        if (rch != ch && rch->fighting == ch && rch->position == POS_FIGHTING) {
            write_to_char("Нельзя, тебя атакуют!\r\n", ch);
            return;
        }
    cease_fighting(ch);
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti отступае$yшь|т|.");
    // Who leaves a fight of his own will no longer joins his group's fights.
    if (ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_AUTOASSIST))
        run_with_copy(ch, do_configuration, "autoassist off");
}

} // namespace

// Starts a fight or moves ch to another opponent. Without a name it draws from the fighters around
// ch, with a name it looks the target up, and a blinded fighter must first pass a skill roll. The
// return value is false on every path; the result is told through attack_outcome.
bool do_kill(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    attack_outcome = 3;
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);

    CHAR_DATA* target = nullptr;
    if (!word[0]) {
        if (!ch->fighting) {
            write_to_char("Кого убить?\r\n", ch);
            return false;
        }
        const Vector<CHAR_DATA*> candidates = kill_candidates(ch);
        // An empty list is possible even while ch fights, when the opponent is not in the room. It
        // must be caught before the draw, whose upper bound would otherwise be -1.
        if (candidates.empty())
            return false;
        // Both bounds can be drawn, so three candidates give index 0, 1 or 2. The draw may pick
        // the present opponent: the refusal for that case sits in the named branch, so the command
        // goes on and charges its lag without a switch.
        target = candidates[size_t(number_range(0, int(candidates.size()) - 1))];
    } else {
        // Tested before any name lookup, so the stop word is not taken for a character's name.
        if (keyword_matches(ch, word_after_dash(word), "-stop|-стоп")) {
            retreat(ch);
            return false;
        }
        // Only a blinded character who is already fighting gets this roll; out of a fight the
        // normal lookup below applies. Half the skill counts, so skill 80 succeeds on rolls up to
        // 40. A failed roll costs the full lag.
        if (ch->fighting && (uint64_t(ch->affected_by) & AFF_BLIND)) {
            const int skill = get_skill(ch, gsn_target);
            if (skill < 1 || random_percent() > skill / 2) {
                write_to_char("Непонятно, кто... где...\r\n", ch);
                learn_by_use(ch, gsn_target, false, 2);
                wait_at_least(ch, KILL_LAG);
                return false;
            }
            {
                // The aim finds the fighters around, blind as ch is.
                ScopedValue<int64_t> sighted(ch->affected_by, int64_t(uint64_t(ch->affected_by) & ~AFF_BLIND));
                // The blind bit is off only inside these braces and is back before ch learns or
                // attacks. The lookup runs without FIND_TELL, since the one message below covers
                // both a null result and someone outside the fight.
                target = find_char_in_room(ch, word, 0, '4');
            }
            learn_by_use(ch, gsn_target, true, 2);
            // Without this filter a blinded fighter could name and attack a bystander it has no
            // way to notice. Only those already in the fight pass.
            if (!target || !is_candidate(kill_candidates(ch), target)) {
                write_to_char("Таких тут не найдено.\r\n", ch);
                return false;
            }
        } else {
            target = find_char_in_room(ch, word, FIND_TELL, '4');
            if (!target)
                return false;
        }
        // Refused before engage_victim and before the lag, so naming the present opponent again
        // costs nothing.
        if (target == ch->fighting) {
            act(ch, nullptr, target, TO_CHAR | TO_SELF, POS_RESTING, "Ты уже дерёшься с н$Gим|им|ей|ими|!");
            return false;
        }
    }

    if (target == ch) {
        act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Ты бьёшь сам$a себя. БОЛЬНО!");
        return false;
    }
    attack_outcome = 0;
    // Engaging may start the fight already: what ch reads follows whether
    // it fought before the attack.
    CHAR_DATA* opponent = ch->fighting;
    // Any result but 0 ends the command here, before this command's own lag is charged.
    if (engage_victim(ch, target, 0, 0, 0) != 0)
        return false;
    wait_at_least(ch, KILL_LAG);
    // Uses the opponent saved before engage_victim. Had ch->fighting been read now, a fight just
    // opened by that call would look like an old one and ch would get the text for switching
    // targets.
    if (!opponent) {
        begin_fighting(ch, target);
        act(ch, nullptr, target, TO_ALL, POS_RESTING, "$c-ti атакуе$yшь|т| $C-tv!");
        return false;
    }
    act(ch, nullptr, target, TO_CHAR | TO_SELF, POS_RESTING, "Ты атакуешь $Cv!");
    // Compared with ch->fighting as it stands now, because the random draw or engage_victim may
    // already have made the target the opponent. Then there is nothing to switch and the hold
    // stays.
    if (target != ch->fighting) {
        release_hold(ch, true, false);
        switch_opponent(ch, target);
    }
    act(ch, nullptr, target, TO_ROOM, POS_RESTING, "$c-ti атакуе$yшь|т| $C-tv!");
    return false;
}

// Tells whether ch can strike victim from behind, and writes the reason when it cannot, except for
// an unseen victim, where it stays silent. Several refusals set attack_outcome themselves; the
// others leave what the caller set, which is 3 from do_backstab. It changes nothing else, so it
// can be asked before engaging.
bool is_may_backstab(CHAR_DATA* ch, CHAR_DATA* victim)
{
    if (!ch || !victim) {
        log_bug("is_may_backstab: NULL pointer: ch or victim");
        attack_outcome = 3;
        return false;
    }
    if (ch->fighting) {
        write_to_char("Ты не можешь зайти противнику за спину.\r\n", ch);
        attack_outcome = 2;
        return false;
    }
    if (!can_see_char(ch, victim)) {
        attack_outcome = 2;
        return false;
    }
    if (victim == ch) {
        write_to_char("Как можно незаметно спрятаться от себя?\r\n", ch);
        attack_outcome = 3;
        return false;
    }
    // Another form strikes with what it has.
    if (!(ch->is_pc() && ch->is_morphed())) {
        OBJ_DATA* weapon = worn_object(ch, WEAR_WIELD);
        bool fits;
        if (weapon) {
            // weapon_class_of gives -1 for something that is no weapon, so the range test has to
            // come before weapon_class_info is indexed. The class must also have a factor above
            // 1.1 and the weapon must not need two hands.
            const int weapon_class = weapon_class_of(weapon);
            fits = weapon->item_type == ITEM_WEAPON && weapon_class >= 0 && weapon_class < WEAPON_CLASS_COUNT &&
                   weapon_class_info[weapon_class].backstab_factor > 1.1 && !(weapon->value[4] & WEAPON_TWO_HANDS);
        } else {
            // With an empty hand only a mobile whose own attack type is the stab may go on; a
            // player always needs a fitting weapon unless morphed.
            fits = ch->is_npc() && ch->attack_type == ATTACK_STAB;
        }
        if (!fits) {
            write_to_char("У тебя нет подходящего оружия.\r\n", ch);
            return false;
        }
    }
    if (victim->mount) {
        write_to_char("Против всадника не получится.\r\n", ch);
        attack_outcome = 2;
        return false;
    }
    if (ch->rider) {
        write_to_char("Всадник мешает.\r\n", ch);
        return false;
    }
    // 64-bit copies keep the products below from overflowing with large hit points. With a maximum
    // of 1000, a victim who sees ch is on guard below 750, and one who does not is on guard below
    // 200. A victim in a position under resting is not on guard at any health.
    const int64_t hit = victim->hit;
    const int64_t max_hit = victim->max_hit;
    if (victim->position >= POS_RESTING &&
        ((can_see_char(victim, ch) && hit * 4 < max_hit * 3) || hit * 5 < max_hit)) {
        act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "$N смотрит очень подозрительно... ты не можешь спрятаться от н$S.");
        attack_outcome = 2;
        return false;
    }
    return true;
}

// Needs a named target, since an opponent in a running fight cannot be taken from behind. Success
// strikes through multi_hit with the skill's number, so the blows count as a backstab; failure
// goes through deal_damage with 0 damage.
bool do_backstab(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    attack_outcome = 3;
    if (uint64_t(ch->affected_by) & AFF_MASQUERADE) {
        write_to_char("Сначала надо покинуть укрытие.\r\n", ch);
        return false;
    }
    if (get_skill(ch, gsn_backstab) < 1) {
        write_to_char("Ты не знаешь такого удара!\r\n", ch);
        return false;
    }
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Ударить сзади (backstab) кого?\r\n", ch);
        return false;
    }
    CHAR_DATA* target = find_char_in_room(ch, word, FIND_TELL, '4');
    // The order matters: the target must exist before it is examined, and engage_victim comes
    // last, so an impossible backstab does not reach the step that can open a fight.
    if (!target || !is_may_backstab(ch, target) || engage_victim(ch, target, gsn_backstab, 0, 0) != 0)
        return false;

    // Done only after every refusal, so a backstab that could not be tried does not cost ch its
    // hiding.
    strip_concealment(ch);
    wait_at_least(ch, beats(gsn_backstab));
    const int s = get_skill(ch, gsn_backstab);
    // The chance grows with the square of the skill: 50 gives 25 and 80 gives 64. A target below
    // resting is struck without fail by anyone with more than 1 in the skill.
    if (random_percent() < s * s / 100 || (s > 1 && target->position < POS_RESTING)) {
        learn_by_use(ch, gsn_backstab, true, 1);
        multi_hit(ch, target, gsn_backstab);
        attack_outcome = 0;
    } else {
        learn_by_use(ch, gsn_backstab, false, 1);
        deal_damage(ch, target, 0, gsn_backstab, 0, DAMAGE_MESSAGES, 0);
        attack_outcome = 1;
    }
    // The blows may have killed the target, so this comes before its position is read. A survivor
    // below sleeping is no longer fought, and one still asleep is made to stand.
    if (is_dead_or_invalid(target))
        return false;
    if (target->position < POS_SLEEPING) {
        cease_fighting(ch);
    } else if (target->position == POS_SLEEPING) {
        char empty[] = "";
        do_stand(target, empty);
    }
    return false;
}

// Decides how a bash ends and hands that on as the last argument of deal_damage: 1 thrown back by
// a shield, 2 landed, 3 missed. The same numbers are the stages of bash_stage_effects, where the
// texts, the learning and the knockdown are kept, so change them together.
bool do_bash(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    attack_outcome = 3;
    const int sh = get_skill(ch, gsn_shield_hit);
    const int skill = get_skill(ch, gsn_bash);
    if (skill < 1) {
        write_to_char("Ты не знаешь такого удара!\r\n", ch);
        return false;
    }
    CHAR_DATA* target = named_or_opponent(ch, argument, NOT_FIGHTING);
    if (!target)
        return false;
    // A mobile goes for the mount under a rider, while a player is refused. From here on every
    // check and the damage concern the mount.
    if (target->mount) {
        if (!ch->is_npc()) {
            act(ch, nullptr, target, TO_CHAR, POS_RESTING, "$E сидит слишком высоко.");
            attack_outcome = 2;
            return false;
        }
        target = target->mount;
    }
    if (!mount_may_attack(ch, target) || !hold_allows_target(ch, target))
        return false;
    if (target->position < POS_FIGHTING || is_on_ground(target)) {
        act(ch, nullptr, target, TO_CHAR, POS_RESTING, "Дай $M сначала встать.");
        attack_outcome = 2;
        return false;
    }
    if (target == ch) {
        write_to_char("Ты пытаешься расшибить себе мозги, но ничего не выходит.\r\n", ch);
        return false;
    }
    // A target without a room counts as indoors, so neither terrain refusal below applies to it.
    const int sector = target->in_room ? target->in_room->sector : SECT_INSIDE;
    if (sector == SECT_AIR) {
        write_to_char("Ты высоко над землёй. Сбить кого-то с ног здесь не получится.\r\n", ch);
        attack_outcome = 2;
        return false;
    }
    if (is_water_sector(sector)) {
        write_to_char("Ты в воде. Сбить кого-то с ног здесь не получится.\r\n", ch);
        attack_outcome = 2;
        return false;
    }
    if (engage_victim(ch, target, gsn_bash, 0, 0) != 0)
        return false;
    // A paladin's own shield lets him through; a razors shield cuts it.
    if (ch->is_affected(gsn_protection_shield) && !is_paladin(ch) && !has_razors_shield(ch)) {
        write_to_char("Ты больно удаpяешься об окpужающий тебя волшебный щит!\r\n", ch);
        attack_outcome = 2;
        return false;
    }

    // Percent chance that the target's protection shield throws the bash back, rolled only if it
    // has one. Outside the level range it depends on who is higher: 80 against a higher target, 40
    // against a lower one.
    int shield_chance;
    if (is_paladin(ch))
        shield_chance = 5;
    else if (in_level_range(ch, target, true))
        shield_chance = 60;
    else
        shield_chance = ch->level < target->level ? 80 : 40;
    if (target->is_affected(gsn_protection_shield) && random_percent() < shield_chance) {
        wait_at_least(ch, beats(gsn_bash) * 3 / 2);
        attack_outcome = 1;
        deal_damage(ch, target, 0, gsn_bash, DAM_BASH, 0, 1);
        return false;
    }

    // With skill 80, strength 20 and the target's dexterity 18 this starts at 80 + 20 - 24 = 76.
    // At equal levels a shield hit skill of 50 makes it 81. A size gap of 1 then gives 91, while a
    // gap of -1 halves it to 40.
    int chance = skill + current_stat(ch, STAT_STR) - current_stat(target, STAT_DEX) * 4 / 3;
    if (is_hasted(ch))
        chance += 10;
    if (is_hasted(target))
        chance -= 30;
    chance += ch->level - target->level;
    if (flies(target))
        chance -= 10;
    if (sh > 0)
        chance += sh / 10;
    const int s = size_gap(ch, target);
    if (s >= 1)
        chance += 10 * s;
    else if (s < 0)
        chance /= 2;
    // The order of these steps decides who wins: the clamp leaves everyone a chance from 5 to 95,
    // a paladin is then set to 95, and immunity comes last, so it beats even the paladin.
    chance = std::clamp(chance, 5, 95);
    if (is_paladin(ch))
        chance = 95;
    if (immune_to_bash(target))
        chance = 0;

    if (random_percent() < chance) {
        wait_at_least(ch, beats(gsn_bash));
        // The upper limit grows with both the chance and ch's size: chance 81 and size 3 give 4 +
        // 6 + 2, so 2 to 12 points. attack_outcome is not set here; stage 2 of bash_stage_effects
        // does that.
        deal_damage(ch, target, number_range(2, chance / 20 + 2 * ch->size + 2), gsn_bash, DAM_BASH, 0, 2);
        return false;
    }
    // A miss costs half as much lag again as a hit and puts ch's own seat in the saddle at risk.
    deal_damage(ch, target, 0, gsn_bash, DAM_BASH, 0, 3);
    wait_at_least(ch, beats(gsn_bash) * 3 / 2);
    keep_in_saddle(ch, 50, 100, true);
    attack_outcome = 1;
    return false;
}

// Plays out the stage numbers do_bash passes: 1 gives only the texts of the repelled bash, 3 the
// miss with its learning, 2 the hit with the knockdown. Any other stage does nothing. do_bash does
// no learning itself, so it must stay here.
void bash_stage_effects(CHAR_DATA* ch, CHAR_DATA* victim, int stage)
{
    if (!ch || !victim)
        return;
    if (stage == 1) {
        act(ch, nullptr, victim, TO_VICT, POS_RESTING, "$n удаpяется об окpужающий тебя волшебный щит и отлетает назад!");
        act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "Окpужающий $C4 волшебный щит отбpасывает тебя назад!");
        act(ch, nullptr, victim, TO_OTHERS, POS_RESTING,
            "$n пытается сбить $C4 с ног, но отлетает от окpужающего $S магического щита.");
        return;
    }
    if (stage == 3) {
        act(ch, nullptr, victim, TO_CHAR | TO_SKILLSPAM, POS_RESTING,
            "Тебе не удалось сбить с ног $C4 - и ты сам$a падаешь!");
        act(ch, nullptr, victim, TO_OTHERS | TO_SKILLSPAM, POS_RESTING, "У $c2 не вышло сбить с ног $C4 - и $e падает!");
        act(ch, nullptr, victim, TO_VICT | TO_SKILLSPAM, POS_RESTING, "У $c2 не вышло сбить тебя с ног - и $e упал$a!");
        learn_by_use(ch, gsn_bash, false, 1);
        return;
    }
    if (stage != 2)
        return;

    // Even a successful roll does not topple a victim this much bigger: size 2 against a biped of
    // 4, or against a non-biped of 3, both give -2. It is learned from as a failure and the victim
    // is neither dazed nor released from a hold.
    if (size_gap(ch, victim) < -1) {
        act(ch, nullptr, victim, TO_VICT, POS_RESTING, "$n пытается сбить тебя с ног... пускай набивает себе шишки и синяки.");
        act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "Ты пытаешься сбить $C4 с ног и только набиваешь себе синяк!");
        act(ch, nullptr, victim, TO_OTHERS | TO_VISALWAYS_C1 | TO_VISALWAYS_C2, POS_RESTING,
            "$n наивно пытается сбить $C4 с ног... весело-то как!");
        learn_by_use(ch, gsn_bash, false, 1);
        attack_outcome = 3;
        return;
    }
    const bool razors = has_razors_shield(ch);
    // The texts need a living victim in a room, but the learning and the success below count even
    // when the bash killed it.
    if (!is_dead_or_invalid(victim) && victim->in_room) {
        const char* to_victim;
        const char* to_ch;
        const char* to_room;
        if (razors || is_paladin(ch)) {
            to_victim = "$n заставляет тебя ползать, мощно сбив с ног своим щитом!";
            to_ch = "Ты сбиваешь $C4 с ног своим щитом, заставляя $S ползать!";
            to_room = "$n мощно сбивает с ног своим щитом $C4, заставляя $S ползать.";
        } else if (flies(victim)) {
            to_victim = "$n сшибает тебя! Ты больно ударяешься оземь!";
            to_ch = "Ты сшибаешь $C4, смачно приложив о землю!";
            to_room = "$n мощно сшибает $C4 на землю!";
        } else if (lacks_legs_and_feet(victim)) {
            to_victim = "$n мощно толкает тебя, так что ты летишь вверх тормашками!";
            to_ch = "Ты толкаешь $C4, и $E отлетает, кувыркаясь!";
            to_room = "$n мощно толкает $C4, отшвырнув $S!";
        } else {
            to_victim = "$n {wзаставляет тебя ползать, мощно сбив с ног!";
            to_ch = "Ты сбиваешь $C4 с ног, заставляя $S ползать!";
            to_room = "$n мощно сбивает с ног $C4, заставляя $S ползать.";
        }
        act(ch, nullptr, victim, TO_VICT, POS_RESTING, "%s", to_victim);
        act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "%s", to_ch);
        act(ch, nullptr, victim, TO_OTHERS, POS_RESTING, "%s", to_room);
    }
    learn_by_use(ch, gsn_bash, true, 1);
    attack_outcome = 0;
    if (is_dead_or_invalid(victim))
        return;
    if (razors) {
        // The razors leave the victim unable to act rather than dazed.
        const int r = number_range(8, 16);
        // The wait is only ever raised: a victim already waiting 20 keeps 20 when the draw is 12.
        victim->wait = std::max(victim->wait, r);
        victim->timer = -r;
    } else {
        // Plain sizes count here, not size_gap, so the victim's form plays no part. Equal sizes
        // give 3 * 12 = 36, a bigger ch 48, and a smaller one 24.
        inflict_daze(victim, std::clamp(ch->size - victim->size + 3, 2, 4) * 12);
    }
    keep_in_saddle(victim, 0, 50, true);
    release_hold(victim, true, true);
}

// Works in or out of a fight and ignores its argument. Every attempt that gets as far as the roll
// costs lag and energy.
bool do_berserk(CHAR_DATA* ch, char*)
{
    if (!ch)
        return false;
    const int skill = get_skill(ch, gsn_berserk);
    if (skill < 1) {
        write_to_char("Твоё лицо становится багровым, но ничего не происходит.\r\n", ch);
        return false;
    }
    if (ch->move < 50) {
        write_to_char("У тебя недостаточно энергии.\r\n", ch);
        return false;
    }
    if (uint64_t(ch->affected_by) & AFF_CALM) {
        // Removing the calm takes the whole command: even when the dispel works, ch must enter the
        // command again to rage. Success only halves the lag.
        if (ch->try_dispel(ch, gsn_calm, ch->level, nullptr, nullptr)) {
            wait_at_least(ch, 12);
            return false;
        }
        wait_at_least(ch, 24);
        write_to_char("Тебе ведь не хочется впадать в ярость, правда?\r\n", ch);
        return false;
    }
    // The divisor is at least 1, so a maximum of 0 cannot divide by zero. Lower health helps: with
    // skill 80 in a fight, full health gives 80 + 10 - 50 + 25 = 65, and a fifth of it gives 105.
    const int health = ch->hit * 100 / std::max(ch->max_hit, 1);
    const int chance = skill + (ch->position == POS_FIGHTING ? 10 : 0) - health / 2 + 25;
    // berserk_char runs only after a good roll, and if it then refuses, the attempt is charged as
    // a failure: twice the lag but about half the energy.
    if (random_percent() < chance && berserk_char(ch, 0x1000, ch->magic_level())) {
        wait_at_least(ch, 12);
        // The cost stops at 50, which is the energy demanded at the start. At level 40 it is 20,
        // against 10 for a failure.
        ch->move -= std::clamp(ch->level / 2, 1, 50);
        learn_by_use(ch, gsn_berserk, true, 2);
        return false;
    }
    wait_at_least(ch, 24);
    ch->move -= std::clamp(ch->level / 4, 1, 25);
    write_to_char("Твой пульс учащается, но ничего не происходит.\r\n", ch);
    learn_by_use(ch, gsn_berserk, false, 2);
    return false;
}

// Blinds the target on a hit that deals damage. The refusals, including the one for terrain
// without dirt, come before engage_victim, so a kick that cannot work does not start a fight from
// here.
bool do_dirt(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    attack_outcome = 3;
    const bool was_in_arena = ch->in_arena();
    const int skill = get_skill(ch, gsn_dirt_kicking);
    if (skill < 1) {
        write_to_char("Твои ноги скользят в грязи.\r\n", ch);
        return false;
    }
    CHAR_DATA* target = named_or_opponent(ch, argument, "Но ты не воюешь!\r\n");
    if (!target)
        return false;
    if (target->comm & COMM_SHELL) {
        write_to_char("Панцирь мешает.\r\n", ch);
        return false;
    }
    if (target->is_affected(gsn_dirt_kicking)) {
        act(ch, nullptr, target, TO_CHAR, POS_RESTING, "$E уже ослепл$Gено|ён|ена|ены|.");
        attack_outcome = 2;
        return false;
    }
    if (!(target->parts & PART_EYE)) {
        write_to_char("У жертвы нет глаз.\r\n", ch);
        return false;
    }
    if (target == ch) {
        write_to_char("Очень забавно.\r\n", ch);
        return false;
    }
    if (target->mount) {
        write_to_char("Против всадника не получится.\r\n", ch);
        attack_outcome = 2;
        return false;
    }
    if (!hold_allows_target(ch, target))
        return false;

    // Skill 50 counts as 50 for a mobile without a master, as 60 for a ninja whose roll succeeds
    // and as 35 for everyone else.
    double m = 0.7;
    if (ch->is_npc() && !ch->master)
        m = 1.0;
    else if (is_ninja(ch) && dan_shu_roll(ch, 1))
        m = 1.2;
    int chance = int(skill * m) + current_stat(ch, STAT_DEX) - 2 * current_stat(target, STAT_DEX);
    if (is_hasted(ch))
        chance += 10;
    if (is_hasted(target))
        chance -= 25;
    // One-sided on purpose of the test: a higher level adds 2 per level, but a lower one costs
    // nothing. Size works the other way, as only a smaller ch pays, 5 per step.
    if (ch->level > target->level)
        chance += 2 * (ch->level - target->level);
    if (ch->size < target->size)
        chance += 5 * (ch->size - target->size);
    // Round figures are nudged, so that a chance never sits on a step of five.
    if (chance % 5 == 0)
        ++chance;
    // The ground under ch supplies the dirt. Each shift here is a multiple of five, so the nudge
    // above carries through: 30 became 31 and is 11 indoors. The cut for a flying ch and the clamp
    // follow later.
    switch (ch->in_room->sector) {
    case SECT_INSIDE:
        chance -= 20;
        break;
    case SECT_CITY:
    case SECT_MOUNTAIN:
        chance -= 10;
        break;
    case SECT_FIELD:
        chance += 5;
        break;
    case SECT_DESERT:
        chance += 10;
        break;
    case SECT_WATER_SWIM:
    case SECT_WATER_NOSWIM:
    case SECT_UNDERWATER:
    case SECT_AIR:
        write_to_char("Тут нет грязи (dirt) - нечего кинуть.\r\n", ch);
        attack_outcome = 2;
        return false;
    default:
        break;
    }

    if (engage_victim(ch, target, gsn_dirt_kicking, 0, 0) != 0)
        return false;
    if (flies(ch))
        chance /= 3;
    chance = std::clamp(chance, 5, 95);

    if (random_percent() < chance) {
        // The blinding depends on damage having been dealt. A throw that is absorbed gets its own
        // texts, yet it still counts as a success for learning and for attack_outcome.
        if (!deal_damage(ch, target, number_range(2, 5), gsn_dirt_kicking, DAM_NONE, DAMAGE_SKILL_ATTACK, 0)) {
            act(ch, nullptr, target, TO_CHAR, POS_RESTING, "Твой бросок грязи не достиг цели!");
            act(ch, nullptr, target, TO_VICT, POS_RESTING, "Бросок грязи $cr промахивается мимо тебя....");
        } else {
            if (arena_ended(ch, was_in_arena))
                return false;
            if (!is_dead_or_invalid(target)) {
                act(ch, nullptr, target, TO_CHAR | TO_OTHERS, POS_RESTING,
                    "$N ослепл$Gено|ён|ена|ены| грязью, попавшей в глаза!");
                act(ch, nullptr, target, TO_VICT, POS_RESTING, "$n, ударив ногой, попал$a грязью в твои глаза!");
                blind_char(target, gsn_dirt_kicking, 0x1000, daze_reduction(target, number_range(10, 50)), ch->level);
                release_hold(target, true, true);
            }
        }
        learn_by_use(ch, gsn_dirt_kicking, true, 2);
        wait_at_least(ch, beats(gsn_dirt_kicking));
        attack_outcome = 0;
        return false;
    }
    deal_damage(ch, target, 0, gsn_dirt_kicking, DAM_NONE, DAMAGE_MESSAGES, 0);
    if (arena_ended(ch, was_in_arena))
        return false;
    learn_by_use(ch, gsn_dirt_kicking, false, 2);
    wait_at_least(ch, beats(gsn_dirt_kicking));
    attack_outcome = 1;
    return false;
}

// Strikes once for damage based on ch's level; size, a ninja's roll and ancient knowledge raise
// it. The target's thorns answer at the very end, after a hit and after a miss.
bool do_kick(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    attack_outcome = 3;
    const bool was_in_arena = ch->in_arena();
    if (get_skill(ch, gsn_kick) < 1) {
        write_to_char("Оставь искуcство рукопашного боя для знающих его.\r\n", ch);
        return false;
    }
    CHAR_DATA* target = named_or_opponent(ch, argument, NOT_FIGHTING);
    if (!target)
        return false;
    if (target == ch) {
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "Бум!!! Нет, это не колокол. Это $c-ti стукнул$a себя по лбу.");
        return false;
    }
    if (!mount_may_attack(ch, target) || !hold_allows_target(ch, target) ||
        engage_victim(ch, target, gsn_kick, 0, 0) != 0)
        return false;
    // Charged before the roll, so a hit and a miss cost the same.
    wait_at_least(ch, beats(gsn_kick));

    if (get_skill(ch, gsn_kick) < random_percent()) {
        attack_outcome = 1;
        deal_damage(ch, target, 0, gsn_kick, DAM_BASH, DAMAGE_MESSAGES, 0);
        if (arena_ended(ch, was_in_arena))
            return false;
        learn_by_use(ch, gsn_kick, false, 1);
        if (!is_dead_or_invalid(target))
            thorns_strike_back(ch, target, nullptr, false);
        return false;
    }

    attack_outcome = 0;
    // Kept to see afterwards whether the kick really took hit points; if not, neither the daze nor
    // the release from a hold is tried.
    const int hit_before = target->hit;
    // m scales the damage and c is the percent chance to break the target's hold. A ninja's good
    // roll, size 4 and ancient knowledge together give m = 1.5 + 0.33 + 1.0 = 2.83 and c = 90.
    double m = 1.0;
    int c = 50;
    if (is_ninja(ch) && dan_shu_roll(ch, 2)) {
        m = 1.5;
        c = 80;
    }
    if (ch->size > 3)
        m += (ch->size - 3) * 0.33;
    if (ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_MATH))
        fight_stats_add_attempt(ch, true, false);
    if (use_ancient_knowledge(ch, gsn_kick, true)) {
        m += 1.0;
        c += 10;
    }
    deal_damage(ch, target, random_spread(ch->level, m), gsn_kick, DAM_BASH, DAMAGE_MESSAGES | DAMAGE_SKILL_ATTACK,
                0);
    if (arena_ended(ch, was_in_arena))
        return false;
    // The target must be known to be alive before its hit points are read. Only a strengthened
    // kick, with m above 1.0, can daze.
    if (!is_dead_or_invalid(target) && target->hit < hit_before) {
        if (m > 1.0 && random_percent() < 11)
            inflict_daze(target, 12);
        if (random_percent() < c)
            release_hold(target, true, true);
    }
    learn_by_use(ch, gsn_kick, true, 1);
    if (!is_dead_or_invalid(target))
        thorns_strike_back(ch, target, nullptr, true);
    return false;
}

// Knocks the target down for light damage and a daze. Unlike do_bash it plays its texts and
// learning itself, so it passes deal_damage the stage 0.
bool do_trip(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    attack_outcome = 3;
    const bool was_in_arena = ch->in_arena();
    const int skill = get_skill(ch, gsn_trip);
    if (skill < 1) {
        write_to_char("Подсечка (trip), это что такое?\r\n", ch);
        return false;
    }
    CHAR_DATA* target = named_or_opponent(ch, argument, NOT_FIGHTING);
    if (!target)
        return false;
    if (target->mount) {
        if (!ch->is_npc()) {
            act(ch, nullptr, target, TO_CHAR, POS_RESTING, "$E сидит слишком высоко.");
            return false;
        }
        target = target->mount;
    }
    // Must follow the swap to the mount: a mobile that names its own rider has itself as the
    // target by now.
    if (target == ch) {
        write_to_char("Ты растягиваешься на земле.\r\n", ch);
        wait_at_least(ch, 2 * beats(gsn_trip));
        act(ch, nullptr, nullptr, TO_OTHERS, POS_RESTING, "$n спотыкается о свои ноги!");
        return false;
    }
    if (!mount_may_attack(ch, target))
        return false;
    const int sector = target->in_room ? target->in_room->sector : SECT_INSIDE;
    if (is_water_sector(sector)) {
        write_to_char("Ты в воде. Подсечь под ноги здесь не получится.\r\n", ch);
        attack_outcome = 2;
        return false;
    }
    if (sector == SECT_AIR) {
        write_to_char("Ты высоко над землёй. Подсечь под ноги здесь не получится.\r\n", ch);
        attack_outcome = 2;
        return false;
    }
    if (target->position < POS_FIGHTING || is_on_ground(target) || (target->comm & COMM_CRUSHAGGR)) {
        act(ch, nullptr, target, TO_CHAR, POS_RESTING, "$N уже валяется.");
        attack_outcome = 2;
        return false;
    }
    if (engage_victim(ch, target, gsn_trip, 0, 0) != 0)
        return false;
    // This test and the next two run after engage_victim, so a trip refused here may already have
    // opened the fight. Of the three only the immune target costs ch lag.
    if (flies(target)) {
        act(ch, nullptr, target, TO_CHAR, POS_RESTING, "У тебя ничего не вышло. $^$E летает.");
        attack_outcome = 2;
        return false;
    }
    if (lacks_legs_and_feet(target) || (target->comm & COMM_SHELL)) {
        act(ch, nullptr, target, TO_CHAR, POS_RESTING, "Подсечь $Cv под ноги? А где ты наш$gло|ёл|ла|| ноги?");
        return false;
    }
    if (immune_to_bash(target)) {
        act(ch, nullptr, target, TO_CHAR, POS_RESTING, "$N неуязвим$A к твоей подсечке!");
        attack_outcome = 2;
        wait_at_least(ch, beats(gsn_trip) * 2 / 3);
        return false;
    }

    // With skill 80, dexterity 20 and the target's 18 this gives 80 + 20 - 27 = 73, and three
    // levels more make it 79. There is no clamp as in do_bash, so the result may fall below 0 or
    // pass 100.
    int chance = skill + current_stat(ch, STAT_DEX) - current_stat(target, STAT_DEX) * 3 / 2;
    if (is_hasted(ch))
        chance += 10;
    if (is_hasted(target))
        chance -= 20;
    chance += 2 * (ch->level - target->level);
    const int s = size_gap(ch, target);
    if (s >= 1)
        chance += 10;
    else if (s == -1)
        chance -= 10;
    else if (s < -1)
        chance = 0;
    // Added after the size rule, so a ninja keeps a chance of 25 even against a target whose size
    // has just set it to 0.
    if (is_ninja(ch) && dan_shu_roll(ch, 1))
        chance += 25;

    if (random_percent() < chance) {
        act(ch, nullptr, target, TO_VICT, POS_RESTING, "$n подсекает тебя, и ты падаешь!");
        act(ch, nullptr, target, TO_CHAR, POS_RESTING, "Ты подсекаешь $C4, и $E падает!");
        act(ch, nullptr, target, TO_OTHERS | TO_OTHERSPAM, POS_RESTING, "$n подсекает $C4 - и $E падает.");
        learn_by_use(ch, gsn_trip, true, 1);
        attack_outcome = 0;
        wait_at_least(ch, beats(gsn_trip));
        // The target's own size sets the upper limit, so size 3 gives 2 to 8. The tests stop at
        // the first that applies: the daze needs damage dealt, a duel still running and a living
        // target.
        if (!deal_damage(ch, target, number_range(2, 2 * target->size + 2), gsn_trip, DAM_BASH, DAMAGE_MESSAGES, 0) ||
            arena_ended(ch, was_in_arena) || is_dead_or_invalid(target))
            return false;
        inflict_daze(target, 24);
        keep_in_saddle(target, 0, 50, true);
        return false;
    }
    // Separates a hopeless trip from an unlucky one: a chance of 0 or less reports 2, a lost roll
    // reports 1.
    attack_outcome = chance <= 0 ? 2 : 1;
    wait_at_least(ch, beats(gsn_trip) * 2 / 3);
    deal_damage(ch, target, 0, gsn_trip, DAM_BASH, DAMAGE_MESSAGES, 0);
    // A miss deals nothing, so only a lost target or an ended duel stops it.
    if (arena_ended(ch, was_in_arena) || is_dead_or_invalid(target))
        return false;
    learn_by_use(ch, gsn_trip, false, 1);
    return false;
}

// Kills without a skill, a roll or a fight, and leaves attack_outcome alone.
bool do_slay(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Убить кого?\r\n", ch);
        return false;
    }
    CHAR_DATA* target = find_char_in_room(ch, word, 0, '4');
    if (!target)
        return false;
    if (target == ch) {
        write_to_char("Самоубийство - смертельный грех.\r\n", ch);
        return false;
    }
    // Protects only players of a level equal to or above ch's trust; mobiles can be slain at any
    // level.
    if (target->is_pc() && target->level >= trust_level(ch)) {
        write_to_char("Тебе это не удалось.\r\n", ch);
        return false;
    }
    act(ch, nullptr, target, TO_ALL, POS_RESTING, "$c-Ti хладнокровно убивае$yшь|т| $C-tv!");
    // The target's own DEATH script runs first and may prevent the death by returning true. It may
    // also have removed the target itself, and then raw_kill must not touch it.
    if (target->events && (CharEvent("DEATH", target, ch) || is_dead_or_invalid(target)))
        return false;
    raw_kill(ch, target, nullptr);
    return false;
}
