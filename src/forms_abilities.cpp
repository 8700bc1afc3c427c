// The natural abilities of a lycanthrope's animal bodies: the common start
// of each, the alternative attack of the form, breath, gaze, splash, swoop
// and web.
#include "forms_powers.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "act.h"
#include "act_move.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "effects.h"
#include "fight.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "find.h"
#include "forms.h"
#include "handlers.h"
#include "keywords.h"
#include "knight.h"
#include "learning.h"
#include "magic.h"
#include "mem.h"
#include "random.h"
#include "resist.h"
#include "riding.h"
#include "service_standins.h"
#include "skills.h"
#include "spells.h"
#include "stats.h"
#include "tracks.h"
#include "wear.h"

namespace {

// These lags are charged through finish_ability. The heavy one belongs to fire breath and swoop,
// the short one to the rest.
constexpr int ABILITY_LAG = 12;
constexpr int HEAVY_ABILITY_LAG = 24;
// Undead, constructs and the intangible have no blood to drink.
constexpr int64_t BLOODLESS_FORMS = FORM_UNDEAD | FORM_CONSTRUCT | FORM_INTANGIBLE;

bool flies(const CHAR_DATA* ch)
{
    return (uint64_t(ch->affected_by) & AFF_FLYING) != 0;
}

// The player mansions and the labyrinth are not to be searched from the air.
bool closed_to_air_search(const ROOM_INDEX_DATA* room)
{
    const AREA_DATA* area = room ? room->area : nullptr;
    if (!area)
        return true;
    if (mansion_area && area == mansion_area)
        return true;
    // Areas whose source is the labyrinth are closed like the labyrinth itself. Either area
    // pointer may be null, and then it closes nothing.
    return labyrinth_area && (area == labyrinth_area || area->source == labyrinth_area);
}

// From 100 percent on, the side effect tied to this damage kind is left out altogether; a lower
// resistance makes no difference to it.
bool resists_fully(CHAR_DATA* ch, int kind)
{
    return ch->resistance(kind, true, true) >= 100;
}

// A roll equal to the percentage still succeeds.
bool roll_succeeds(int percent)
{
    return percent >= random_percent();
}

// The ability's percentage failed or succeeded: the skill learns by it.
void finish_ability(CHAR_DATA* ch, int sn, bool success, int lag)
{
    // The lag falls on failure and success alike; only the learning is told which it was.
    wait_at_least(ch, lag);
    learn_by_use(ch, sn, success, 2);
}

// Swoop finds a victim that is not in the room from the air and lands
// beside it; the victim, or null when none was found or ch did not land.
CHAR_DATA* swoop_from_the_air(CHAR_DATA* ch, const char* description)
{
    CHAR_DATA* found = nullptr;
    // The swoop's own texts tell what came of the search.
    ROOM_INDEX_DATA* room = find_from_the_air(ch, description, &found, false);
    // Both a room and a victim are needed, since the landing uses the one and the attack the
    // other.
    if (!room || !found) {
        write_to_char("Таких тут не найдено.\r\n", ch);
        return nullptr;
    }
    if (room != ch->in_room) {
        // A move reported as done is not enough: ch must really stand in the room that was found,
        // or the swoop would go on somewhere else.
        if (!move_char(ch, room, MOVE_NO_ESCAPE_TEST, nullptr) || ch->in_room != room) {
            write_to_char("Тебе не удалось приземлиться там. Ты возвращаешься назад.\r\n", ch);
            return nullptr;
        }
        // Landing sets off the traps of the new room. A sprung trap ends the swoop, and ch himself
        // may not have survived it.
        if (spring_room_traps(ch, true) || is_dead_or_invalid(ch))
            return nullptr;
    }
    // The move and the traps may have changed things for the victim as well, so it is tested again
    // before the pointer is handed on.
    if (is_dead_or_invalid(found) || found->in_room != ch->in_room) {
        write_to_char("Таких тут не найдено.\r\n", ch);
        return nullptr;
    }
    return found;
}

// The spells the abilities set off, at a level, through their rows.
void cast_at(int sn, int level, CHAR_DATA* ch, CHAR_DATA* victim, int source)
{
    CastContext(sn, level, ch, victim, source).invoke(INVOKE_PRECHECK);
}

} // namespace

// The common gate of the abilities: skill, flight, open sky, victim, energy, then the start of the
// fight. On true, percent holds the skill and victim the target, which can be null only if the
// options do not ask for one. False does not mean that nothing happened: by then ch may have spent
// mana, flown to another room or died, so a caller must test him before using him further.
bool form_ability_preamble(CHAR_DATA* ch, char* argument, int sn, int& percent, int options, int cost,
                           CHAR_DATA*& victim)
{
    victim = nullptr;
    // Both results are set before the first return, so the caller finds defined values even when
    // ch is null.
    percent = ch ? get_skill(ch, sn) : 0;
    if (!ch || !ch->in_room)
        return false;
    if (percent <= 0) {
        write_to_char("Ты так не умеешь.\r\n", ch);
        return false;
    }
    if (options & ABILITY_AIRBORNE) {
        if (!flies(ch)) {
            write_to_char("Ты не летаешь.\r\n", ch);
            return false;
        }
        // Flying is not enough under water, as there is no air to rise into.
        if (ch->in_room->sector == SECT_UNDERWATER) {
            write_to_char("Ты под водой, взлететь тут не получится.\r\n", ch);
            return false;
        }
    }
    if ((options & ABILITY_OPEN_SKY) && (ch->in_room->room_flags & ROOM_INDOORS)) {
        write_to_char("Нужно открытое место.\r\n", ch);
        return false;
    }

    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    char* rest = split_first_word(argument, word);
    // With the area search on, a leading "-on" or "-на" is a mere filler: for "-on wolf" the word
    // becomes "wolf". Without that option it would be taken as the victim's name.
    if ((options & ABILITY_SEARCH_AREA) && keyword_matches(ch, word, "-на|-on"))
        rest = split_first_word(rest, word);
    if (word[0]) {
        victim = find_char_in_room(ch, word, 0, '4');
        if (!victim) {
            // The room is always searched first. The wider search needs the option and a starting
            // room that is not closed to it.
            if (!(options & ABILITY_SEARCH_AREA) || closed_to_air_search(ch->in_room)) {
                write_to_char("Таких тут не найдено.\r\n", ch);
                return false;
            }
            // The whole description, not only its first word, is looked for.
            std::string description = word;
            // For "old grey wolf" the room was searched for "old" alone, while the area search
            // gets all three words back together.
            if (rest && *rest)
                description.append(" ").append(rest);
            victim = swoop_from_the_air(ch, description.c_str());
            if (!victim)
                return false;
        }
    } else {
        // With no name given the present opponent is taken. It may be null, which is accepted when
        // the ability needs no victim.
        victim = ch->fighting;
        if (!victim && (options & ABILITY_NEEDS_VICTIM)) {
            write_to_char("Кого атаковать?\r\n", ch);
            return false;
        }
    }
    // This has to follow the choice of the victim, because a name typed by the player may well
    // lead to himself.
    if ((options & ABILITY_NOT_SELF) && victim == ch) {
        write_to_char("Нельзя атаковать самого себя.\r\n", ch);
        return false;
    }
    if (ch->mana < cost) {
        write_to_char("У тебя не хватает энергии.\r\n", ch);
        return false;
    }
    // The energy is paid before the fight is opened and before the caller rolls, so neither a
    // refused fight nor a failed roll gives it back.
    ch->mana -= cost;
    // A victim named or fought must be one ch may attack; without one the
    // ability goes on only when it needs none.
    if (victim)
        return engage_victim(ch, victim, sn, 0, 0) == 0 && !is_dead_or_invalid(victim) &&
               !is_dead_or_invalid(ch);
    return !(options & ABILITY_NEEDS_VICTIM);
}

// ---------------------------------------------------------------------------
// The alternative attack

namespace {

// What the attack does beyond its damage, in this order.
void attack_extras(CHAR_DATA* ch, CHAR_DATA* victim, const TRANSMUTTER_FORM& form, int hit_before)
{
    // Every effect has its own roll, so one blow may bring several of them or none. do_attack
    // comes here only after a blow that dealt damage and left both sides alive. hit_before is the
    // victim's health before that blow and serves the life drain at the end.
    const int extras = form.attack_extras;
    if ((extras & FORM_ATTACK_SHOCK) && random_percent() <= 30) {
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti зашатал$gось|ся|ась||.");
        inflict_daze(victim, 18);
    }
    // The chance is rolled first and the resistance asked only if the roll allows it. The frost,
    // blinding and venom effects below follow the same pattern with their own damage kinds.
    if ((extras & FORM_ATTACK_EYE_BURN) && random_percent() <= 20 && !resists_fully(victim, DAM_FIRE)) {
        blind_char(victim, gsn_fire_breath, AFFECT_FROM_SKILL, number_range(50, 70), ch->level);
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti ослепл$gено|ён|ена|| огнём!");
    }
    if ((extras & FORM_ATTACK_BLIND) && random_percent() <= 15 && !resists_fully(victim, DAM_LIGHT)) {
        blind_char(victim, gsn_blindness, AFFECT_FROM_SKILL, number_range(13, 26), ch->level);
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti ослепл$gено|ён|ена||!");
    }
    // Three records go in as one affect: the paralysis bit and a loss of 2 from both dexterity and
    // strength.
    if ((extras & FORM_ATTACK_FROST) && random_percent() <= 40 && !resists_fully(victim, DAM_COLD)) {
        char_add_affect_secs(victim, JOIN_STRONGER, gsn_freezing, AFFECT_FROM_SKILL, number_range(20, 40), ch->level,
                             {{APPLY_AFFECT_BITS, int64_t(AFF_PARALYSIS)}, {APPLY_DEX, -2}, {APPLY_STR, -2}});
        write_to_char("Ты чувствуешь обжигающий холод в руках.\r\n", victim);
        act(victim, nullptr, nullptr, TO_OTHERS, POS_RESTING, "Руки $cr покрываются инеем, $e морщится от боли.");
    }
    if ((extras & FORM_ATTACK_VENOM_BLIND) && random_percent() <= 15 && !resists_fully(victim, DAM_POISON)) {
        char_add_affect_secs(victim, JOIN_STRONGER, gsn_splash, AFFECT_FROM_SKILL, number_range(6, 10), ch->level,
                             {{APPLY_AFFECT_BITS, int64_t(AFF_BLIND)}});
        act(ch, nullptr, victim, TO_VICT, POS_RESTING, "$c-Ti попал$a ядом в твои глаза!");
        act(ch, nullptr, victim, TO_CHAR | TO_OTHERS, POS_RESTING, "$c-Ti попал$a ядом в глаза $Cr!");
    }
    // No resistance stops this one, but daze_reduction adjusts its duration. The strength loss
    // grows with the attacker: at level 52 it is 52 / 5 = 10.
    if ((extras & FORM_ATTACK_PAIN_POINT) && random_percent() <= 11) {
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti корчи$yшься|тся| от {rболи{x.");
        char_add_affect_secs(victim, JOIN_AVERAGE, gsn_vorpal_weaken, AFFECT_FROM_SKILL,
                             daze_reduction(victim, number_range(8, 17)), ch->level,
                             {{APPLY_AFFECT_BITS, int64_t(AFF_WEAKEN)}, {APPLY_STR, -(ch->level / 5)}});
        inflict_daze(victim, 8);
    }
    // Driven by the row's eye_chance and not by a bit of attack_extras, so a form can have it
    // without any other effect. The comparison is strict, unlike the rolls above.
    if (form.eye_chance > 0 && random_percent() < form.eye_chance) {
        act(victim, nullptr, nullptr, TO_OTHERS, POS_RESTING, "{rКровь{w заливает глаза $cr!");
        write_to_char("{rКровь{w заливает твои глаза!\r\n", victim);
        blind_char(victim, gsn_vorpal_blade, AFFECT_FROM_SKILL, daze_reduction(victim, number_range(6, 14)),
                   ch->level);
        inflict_daze(victim, 8);
    }
    // One random bit, so the poison takes hold in about half of the blows unless the victim
    // resists it fully.
    if ((extras & FORM_ATTACK_POISON) && random_bits(1) == 0 && !resists_fully(victim, DAM_POISON)) {
        poison_char(victim, AFFECT_FROM_SKILL, ch->level / 2, ch->level);
        write_to_char("Ты чувствуешь, как яд растекается по твоим жилам.\r\n", victim);
    }
    if ((extras & FORM_ATTACK_VAMPIRIC) && !(victim->form_flags & BLOODLESS_FORMS)) {
        // Counts what the victim really lost, not the damage that was rolled. Going from 200 to
        // 140 gives 60 drained: the victim loses up to 60 mana and the attacker gains 40 health
        // and 40 mana.
        const int drained = hit_before - victim->hit;
        if (drained > 0) {
            // The drained life takes the victim's energy with it; neither
            // side's pool leaves its bounds.
            if (victim->mana > 0)
                victim->mana = std::max(0, victim->mana - drained);
            const int gain = drained * 2 / 3;
            // The outer max protects a pool that already stands above its maximum. With 120 of 100
            // and a gain of 40 the inner min gives 100, and without the max the drain would cost
            // ch 20 health.
            ch->hit = std::max(ch->hit, std::min(ch->hit + gain, ch->max_hit));
            ch->mana = std::max(ch->mana, std::min(ch->mana + gain, ch->max_mana));
        }
    }
}

} // namespace

// Strikes with the attack of the form ch is in. The return value is false on every path; the
// result is told through attack_outcome, which is 3 if no blow was struck, 1 for a miss and 0 for
// a hit.
bool do_attack(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    // Set before the first refusal, so that a value left by an earlier attack cannot be mistaken
    // for this one's.
    attack_outcome = 3;
    const TRANSMUTTER_FORM* form = get_char_form(ch);
    if (!form || !form->attack) {
        write_to_char("Ты так не умеешь.\r\n", ch);
        return false;
    }
    const int sn = *form->attack;
    // Only forms with the mana bit pay, a tenth of the level rounded down: level 45 costs 4, and
    // below level 10 it is free.
    const int cost = (form->attack_extras & FORM_ATTACK_MANA) ? ch->level / 10 : 0;
    // Remembered before the fight begins, to notice later whether the blow has ended a bout in the
    // arena.
    const bool was_in_arena = ch->in_arena();
    int percent = 0;
    CHAR_DATA* victim = nullptr;
    if (!form_ability_preamble(ch, argument, sn, percent, ABILITY_NOT_SELF | ABILITY_NEEDS_VICTIM, cost, victim))
        return false;

    const int kind = skill_damage_kind(sn);
    const bool success = roll_succeeds(percent);
    // The three messages tell of the attempt and are shown whether or not the roll succeeded.
    act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "%s", form->attack_messages[0]);
    act(ch, nullptr, victim, TO_OTHERS, POS_RESTING, "%s", form->attack_messages[1]);
    act(ch, nullptr, victim, TO_VICT, POS_RESTING, "%s", form->attack_messages[2]);
    if (!success) {
        attack_outcome = 1;
        // A miss is still passed on as a blow of 0 damage, so that it is reported like other
        // blows.
        deal_damage(ch, victim, 0, sn, kind, DAMAGE_MESSAGES, 0);
    } else {
        attack_outcome = 0;
        // At level 40 with a factor of 2.5 the base is 100. A critical blow, one chance in four,
        // makes it 400, and the spread of ten percent either way then gives 360 to 440. The spread
        // comes after the multiplication and so grows with it.
        int dam = int(ch->level * form->attack_factor);
        if ((form->attack_extras & FORM_ATTACK_CRITICAL) && random_bits(2) == 0)
            dam *= 4;
        dam += dam * number_range(-10, 10) / 100;
        if (ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_MATH))
            fight_stats_add_attempt(ch, true, false);
        // Must be read before deal_damage, as the life drain is the difference between this and
        // the health left.
        const int hit_before = victim->hit;
        // A low level with a small factor can round down to 0; a blow that lands deals at least 1.
        const bool dealt = deal_damage(ch, victim, std::max(dam, 1), sn, kind, DAMAGE_MESSAGES | DAMAGE_SKILL_ATTACK, 0);
        // A blow that takes ch out of the arena has decided the bout, and the victim is then
        // spared the further effects.
        const bool arena_over = was_in_arena && !ch->in_arena();
        if (dealt && !arena_over && !is_dead_or_invalid(victim) && !is_dead_or_invalid(ch))
            attack_extras(ch, victim, *form, hit_before);
    }
    // The exchange may have cost ch his life, and neither lag nor learning may touch him after
    // that.
    if (is_dead_or_invalid(ch))
        return false;
    finish_ability(ch, sn, success, ABILITY_LAG);
    return false;
}

// ---------------------------------------------------------------------------
// Breath

namespace {

// One row for each kind of breath. needs_victim decides whether the breath may start without a
// target and to_victim which set of messages is used, so the two must agree: a row with to_victim
// set has to require a victim.
struct BreathKind {
    const char* words;
    // Held by address because the skill number is only given at boot, after this table is built.
    int* spell;
    int cost;
    int lag;
    bool needs_victim;
    // Fire, frost and gas fill the room; acid and lightning go at the victim.
    const char* to_room;
    // Null for the breaths that fill the room, and do_breath tells the two sorts apart by it.
    const char* to_victim;
    const char* to_self;
};

const BreathKind breath_kinds[] = {
    {"fire|огонь|огнем|огнём", &gsn_fire_breath, 10, HEAVY_ABILITY_LAG, false,
     "$n выдыхает струю ослепительного пламени!", nullptr, "Ты выдыхаешь струю ослепительного пламени!"},
    {"frost|cold|холодом|морозом", &gsn_frost_breath, 8, ABILITY_LAG, false,
     "$n выдыхает облако обмораживающе-холодного воздуха!", nullptr,
     "Ты выдыхаешь облако обмораживающе-холодного воздуха!"},
    {"gas|poison|газом|ядом", &gsn_gas_breath, 6, ABILITY_LAG, false, "$n выдыхает облако отравляющего газа!", nullptr,
     "Ты выдыхаешь облако отравляющего газа!"},
    {"acid|кислотой|кислота", &gsn_acid_breath, 6, ABILITY_LAG, true, "$n брызгает кислотой в $C4.",
     "$n брызгает струёй едкой кислоты на тебя.", "Ты брызгаешь кислотой на $C-sv."},
    {"lightning|электричеством|молния|молнией", &gsn_lightning_breath, 10, ABILITY_LAG, true,
     "$n выдыхает в сторону $C2 ослепительную шаровую молнию!", "$n выдыхает в твою сторону ослепительную шаровую молнию!",
     "Ты выдыхаешь ослепительную шаровую молнию в сторону $C-sr!"},
};

// Rows are tried in order and the first whose words match is taken. An empty word is turned away
// beforehand, so a bare command never picks a breath by chance.
const BreathKind* breath_kind_of(CHAR_DATA* ch, const char* word)
{
    if (!word[0])
        return nullptr;
    for (const BreathKind& kind : breath_kinds)
        if (keyword_matches(ch, word, kind.words))
            return &kind;
    return nullptr;
}

} // namespace

// The first word chooses the breath and the rest names the victim. All kinds share the dragon
// breath skill for the roll and for learning, while the row supplies spell, cost and lag. An
// unknown kind is refused before any energy is spent.
bool do_breath(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    char* rest = split_first_word(argument, word);
    const BreathKind* kind = breath_kind_of(ch, word);
    if (!kind) {
        write_to_char("Надо указать тип дыхания.\r\n", ch);
        return false;
    }
    // Fire, frost and gas may start with no victim at all, but one that is named, or already being
    // fought, still goes through the preamble's tests and on to the spell.
    const int options = ABILITY_NOT_SELF | (kind->needs_victim ? ABILITY_NEEDS_VICTIM : 0);
    int percent = 0;
    CHAR_DATA* victim = nullptr;
    if (!form_ability_preamble(ch, rest, gsn_dragon_breath, percent, options, kind->cost, victim))
        return false;

    const bool success = roll_succeeds(percent);
    // The mana was taken in the preamble, so a breath that fizzles costs as much as one that
    // works.
    if (!success) {
        write_to_char("Пшшш-ш-шиик!\r\n", ch);
    } else {
        // An aimed breath needs three views of the scene, the room's, the victim's and one's own.
        // The others have no victim to name, so null goes to act and two views are enough.
        if (kind->to_victim) {
            act(ch, nullptr, victim, TO_OTHERS, POS_RESTING, "%s", kind->to_room);
            act(ch, nullptr, victim, TO_VICT, POS_RESTING, "%s", kind->to_victim);
            act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "%s", kind->to_self);
        } else {
            act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "%s", kind->to_room);
            act(ch, nullptr, nullptr, TO_CHAR, POS_RESTING, "%s", kind->to_self);
        }
        // The breath has been told here: the spell is cast as a secondary
        // one, which keeps its own texts to itself.
        cast_at(*kind->spell, ch->cast_level(), ch, victim, AFFECT_FROM_SECONDARY);
    }
    // The spell may have turned against ch; he is tested before the lag and the learning.
    if (is_dead_or_invalid(ch))
        return false;
    finish_ability(ch, gsn_dragon_breath, success, kind->lag);
    return false;
}

// ---------------------------------------------------------------------------
// Gaze, splash and web

bool do_gaze(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    int percent = 0;
    CHAR_DATA* victim = nullptr;
    // The 12 is the mana cost, the same for all four looks and paid before one of them is drawn.
    if (!form_ability_preamble(ch, argument, gsn_gaze, percent, ABILITY_NOT_SELF | ABILITY_NEEDS_VICTIM, 12, victim))
        return false;

    // Shown ahead of the roll, so the room sees the eyes flare even when nothing comes of it.
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "Жёлтый огонь вспыхивает в глазах $cr.");
    const bool success = roll_succeeds(percent);
    if (!success) {
        write_to_char("Ничего не произошло.\r\n", ch);
    } else {
        struct Look {
            const char* text;
            int* spell;
        };
        // random_bits(2) gives 0 to 3, so the table must keep exactly four rows; each look has the
        // same chance.
        static const Look looks[4] = {
            {"$C-Ti на мгновение превращае$Yшься|тся| в камень!", &gsn_petrifaction},
            {"$C-Ti на мгновение превращае$Yшься|тся| в глыбу льда!", &gsn_freezing},
            {"$C-Ti на мгновение превращае$Yшься|тся| в черепаху!", &gsn_slow},
            {"$C-Ti на мгновение превращае$Yшься|тся| в статую!", &gsn_gaze},
        };
        const Look& look = looks[random_bits(2)];
        act(ch, nullptr, victim, TO_ALL, POS_RESTING, "%s", look.text);
        // The text has already been shown, and the spell drawn along with it is cast at the plain
        // level, where breath uses cast_level.
        cast_at(*look.spell, ch->level, ch, victim, AFFECT_FROM_SKILL);
    }
    if (is_dead_or_invalid(ch))
        return false;
    finish_ability(ch, gsn_gaze, success, ABILITY_LAG);
    return false;
}

bool do_splash(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    int percent = 0;
    CHAR_DATA* victim = nullptr;
    if (!form_ability_preamble(ch, argument, gsn_splash, percent, ABILITY_NOT_SELF | ABILITY_NEEDS_VICTIM, 10,
                               victim))
        return false;

    const bool success = roll_succeeds(percent);
    // The saving throw is made only after a successful roll. A victim that saves looks to everyone
    // like a plain miss, yet ch learns as from a success, because success holds the roll alone.
    if (!success || skill_saving_throw(ch->level, ch, victim, gsn_splash, AFFECT_FROM_SKILL)) {
        act(ch, nullptr, victim, TO_ALL, POS_RESTING, "$c-Ti брызгае$yшь|т| ядом в $C-tv.");
    } else {
        act(ch, nullptr, victim, TO_VICT, POS_RESTING, "$c-Ti попал$a ядом в твои глаза!");
        act(ch, nullptr, victim, TO_CHAR | TO_OTHERS, POS_RESTING, "$c-Ti попал$a ядом в глаза $Cr!");
        // The same blinding that the alternative attack's venom sets off, but with a duration of
        // 20 to 40 where that one has 6 to 10.
        char_add_affect_secs(victim, JOIN_STRONGER, gsn_splash, AFFECT_FROM_SKILL, number_range(20, 40), ch->level,
                             {{APPLY_AFFECT_BITS, int64_t(AFF_BLIND)}});
    }
    finish_ability(ch, gsn_splash, success, ABILITY_LAG);
    return false;
}

bool do_web(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    int percent = 0;
    CHAR_DATA* victim = nullptr;
    // ABILITY_NOT_SELF is not among the options, unlike in the other abilities here, so the
    // preamble's own test does not stop ch from naming himself.
    if (!form_ability_preamble(ch, argument, gsn_web, percent, ABILITY_NEEDS_VICTIM, 10, victim))
        return false;

    const bool success = roll_succeeds(percent);
    if (!success)
        act(ch, nullptr, victim, TO_ALL, POS_RESTING, "$c-Ti пытае$yшься|тся| опутать $C-cv паутиной.");
    else
        cast_at(gsn_web, ch->level, ch, victim, AFFECT_FROM_SKILL);
    if (is_dead_or_invalid(ch))
        return false;
    // Learning follows the roll; whether the web held the victim is not looked at.
    finish_ability(ch, gsn_web, success, ABILITY_LAG);
    return false;
}

// ---------------------------------------------------------------------------
// Swoop

bool do_swoop(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    // As in do_attack, 3 stands until the roll and so marks every refusal, the failed flights
    // included.
    attack_outcome = 3;
    // The preamble tests skill and flight again, but these tests have to come before the take-off
    // message, or the room would see somebody rise who cannot.
    if (get_skill(ch, gsn_swoop) <= 0) {
        write_to_char("Ты не умеешь этого делать.\r\n", ch);
        return false;
    }
    if (!flies(ch)) {
        write_to_char("Ты не летаешь.\r\n", ch);
        return false;
    }
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti взлетае$yшь|т| ввысь!");
    int percent = 0;
    CHAR_DATA* victim = nullptr;
    // The only ability here that may look beyond the room. On success ch can therefore stand in
    // another room than the one he started from, with the victim beside him.
    const int options =
        ABILITY_AIRBORNE | ABILITY_OPEN_SKY | ABILITY_NOT_SELF | ABILITY_NEEDS_VICTIM | ABILITY_SEARCH_AREA;
    // The room has seen ch take off, so a refusal must also bring him down again, unless he died
    // on the way, for example in a trap where he landed.
    if (!form_ability_preamble(ch, argument, gsn_swoop, percent, options, 0, victim)) {
        if (!is_dead_or_invalid(ch))
            act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti возвраща$yешься|ется|!");
        return false;
    }

    act(ch, nullptr, victim, TO_ALL, POS_RESTING, "$c-Ti пикируе$yшь|т| на $C-tv!");
    const bool success = roll_succeeds(percent);
    if (!success) {
        attack_outcome = 1;
        deal_damage(ch, victim, 0, gsn_swoop, skill_damage_kind(gsn_swoop), DAMAGE_MESSAGES, 0);
    } else {
        attack_outcome = 0;
        // The dodge is rolled separately before the blow. A dodged swoop still counts as a success
        // for attack_outcome, the lag and the learning.
        if (!check_dodge(ch, victim, worn_object(ch, WEAR_WIELD)))
            single_hit(ch, victim, gsn_swoop, WEAR_WIELD, 0);
        // A rider's seat is tested even when the blow itself was dodged, as long as he is still
        // alive.
        if (!is_dead_or_invalid(victim) && victim->mount)
            keep_in_saddle(victim, 0, 90, true);
    }
    if (is_dead_or_invalid(ch))
        return false;
    finish_ability(ch, gsn_swoop, success, HEAVY_ABILITY_LAG);
    // ch may have been fighting somebody else when he swooped. He turns to the new victim only if
    // it is alive and still in his room.
    if (!is_dead_or_invalid(victim) && victim->in_room == ch->in_room && ch->fighting != victim)
        switch_opponent(ch, victim);
    return false;
}
