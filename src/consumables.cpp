// Drinking, eating, filling and pouring, and poisoning objects: the
// conditions of a player and the liquids of fountains and drink containers.
#include "consumables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "act.h"
#include "affects.h"
#include "alchemy.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "effects.h"
#include "fight_damage.h"
#include "find.h"
#include "forms.h"
#include "forms_powers.h"
#include "grammar.h"
#include "handlers.h"
#include "learning.h"
#include "magic.h"
#include "mem.h"
#include "objects.h"
#include "paladin_spells.h"
#include "random.h"
#include "resist.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"
#include "update.h"
#include "util.h"
#include "visibility.h"
#include "wear.h"

namespace {

// A form with at least one of these bits has no use for food or drink. do_drink and do_eat test
// the mask before they read their argument, so such a character gets the same answer whatever was
// typed.
constexpr int64_t BODILESS_FORMS = FORM_UNDEAD | FORM_CONSTRUCT | FORM_MIST | FORM_INTANGIBLE;
// Value 3 of food and drink.
constexpr int POISONED_BIT = 0x1;
// The war rule that lets participants use potions and pills.
constexpr int64_t WAR_RULE_POTIONS = 16;
// Trust that may eat anything.
constexpr int TRUST_EATS_ANYTHING = 102;
// Poison given by a player's hands keeps the skill's origin.
constexpr int ENVENOM_ORIGIN = AFFECT_FROM_SKILL;

// Elixirs and essences are the alchemists' and are not for drinking.
bool not_drinkable(int liquid) { return liquid == LIQUID_ELIXIR || liquid == LIQUID_ESSENCE; }

// Value 3 is read as a set of bits, so other bits in it do not make the object poisoned.
bool is_poisoned(const OBJ_DATA* obj) { return (obj->value[3] & POISONED_BIT) != 0; }

// Resistance of 100 or more spares the character both the choking text and the poison; 99 still
// lets both through in full.
bool resists_all_poison(CHAR_DATA* ch) { return ch->resistance(DAM_POISON, true, true) >= 100; }

void choke(CHAR_DATA* ch) { act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Tv мучает удушье."); }

// Takes the first match in the order of the room's contents, skipping fountains the character
// cannot see. do_drink and do_fill fall back on it when no source was named; null means no room or
// no visible fountain.
OBJ_DATA* first_fountain(CHAR_DATA* ch)
{
    if (!ch->in_room)
        return nullptr;
    for (OBJ_DATA* obj = ch->in_room->contents; obj; obj = obj->next_content)
        if (obj->item_type == ITEM_FOUNTAIN && can_see_obj(ch, obj))
            return obj;
    return nullptr;
}

// The fountain's charged spell is cast on the drinker and a dose is gone.
void drink_oasis(CHAR_DATA* ch, OBJ_DATA* source)
{
    // The result is an index into the source's affects, and negative means it holds no such spell.
    // Leaving here costs neither a dose nor a wait.
    const int held = oasis_spell_record(source, gsn_oasis);
    if (held < 0 || ch->has_adrenaline() || is_in_game(ch))
        return;
    // This is a copy because the cast below may change the affects of the source or destroy it.
    // The modifier of this record holds the skill number to cast.
    const AFFECT spell = source->affected[unsigned(held)];
    const int skill = spell.modifier;
    // The range test protects the skill_table lookups. A number outside it casts nothing, yet the
    // dose below is still spent.
    if (skill > 0 && skill < MAX_SKILL) {
        char noun[GRAM_TEXT_SIZE * 2];
        char genitive[GRAM_TEXT_SIZE];
        snprintf(noun, sizeof noun, "%s из %s", skill_table[skill].noun,
                 gram_string(genitive, source->short_descr, '2'));
        // The noun buffer is declared before the scope and so outlives it; keep that order, as the
        // scope is given a pointer to the buffer.
        DamageMessageScope scope(false, noun, skill_table[skill].gender);
        CastContext cast(skill, spell.level, ch, ch, AFFECT_FROM_DRINK);
        cast.cast_from_item(true);
    }
    // After the cast the source may be gone and its affects may have moved, so validity is tested
    // and the index looked up again. A dose count of 3 drops to 2 and the spell stays; 1 drops to
    // 0 and the spell is removed, as it is when no dose record is found.
    if (source->valid) {
        const int now = oasis_spell_record(source, gsn_oasis);
        AFFECT* doses = now >= 0 ? oasis_doses(source, now) : nullptr;
        if (!doses || --doses->modifier <= 0)
            source->remove_affect_type(gsn_oasis);
    }
    if (!is_dead_or_invalid(ch))
        wait_at_least(ch, 24);
}

} // namespace

bool has_no_body_to_feed(const CHAR_DATA* ch) { return (ch->form_flags & BODILESS_FORMS) != 0; }

int size_factor_tenths(int size)
{
    static const int factors[] = {2, 5, 10, 20, 40, 100};
    // The clamp keeps the index inside the table: size -1 counts as 0 and gives 2, size 9 counts
    // as 5 and gives 100.
    return factors[std::clamp(size, 0, 5)];
}

int swallow_units(CHAR_DATA* ch, int liquid)
{
    // Multiplying before dividing keeps the tenths. A serving of 16 at factor 5 gives 80 / 10 = 8
    // units; a serving of 1 at factor 2 gives 0, which is raised to 1 so that a swallow always
    // takes something.
    return std::max(1, liquid_table[checked_liquid(liquid)].serving * size_factor_tenths(ch->size) / 10);
}

int checked_liquid(int liquid)
{
    if (liquid >= 0 && liquid < LIQUID_COUNT)
        return liquid;
    log_bug("Do_drink: bad liquid number %d.", liquid);
    return 0;
}

// Skill 0 needs a roll below 20, skill 50 below 60 and skill 100 below 100, so even an unskilled
// user has some chance.
bool magic_item_roll(int skill_percent) { return random_percent() < 20 + 4 * skill_percent / 5; }

// Finds the source, refuses what cannot be drunk, then applies the conditions, the poison, the
// loss of liquid and last the stored spell. It returns false on every path, so the interpreter is
// not asked to log the command.
bool do_drink(CHAR_DATA* ch, char* argument)
{
    if (has_no_body_to_feed(ch)) {
        write_to_char("Тебе это не нужно.\r\n", ch);
        return false;
    }
    char word[TargetSpec::NAME_SIZE];
    split_first_word(argument, word);
    OBJ_DATA* obj;
    if (!word[0]) {
        if (!(obj = first_fountain(ch))) {
            write_to_char("Чего выпить?\r\n", ch);
            return false;
        }
    } else if (!(obj = find_obj_here(ch, word, FIND_WORN | FIND_INVENTORY | FIND_ROOM, '4'))) {
        write_to_char("Ты не находишь этого.\r\n", ch);
        return false;
    }

    // The type is settled before the values are read, since value 1 as the amount and value 2 as
    // the liquid hold for drink sources.
    if (obj->item_type != ITEM_DRINK_CON && obj->item_type != ITEM_FOUNTAIN) {
        write_to_char("Ты не можешь пить отсюда.\r\n", ch);
        return false;
    }
    if (not_drinkable(obj->value[2])) {
        write_to_char("Это нельзя пить.\r\n", ch);
        return false;
    }
    // Fountains skip this test and are not drained below, so their amount does not matter.
    if (obj->item_type == ITEM_DRINK_CON && obj->value[1] < 1) {
        write_to_char("Тут пусто.\r\n", ch);
        return false;
    }
    // An index past the table would read unknown memory.
    if (obj->value[2] != checked_liquid(obj->value[2]))
        obj->value[2] = 0;
    // The object and the drinker are tested again after use_allowed, so nothing below works on one
    // that is gone.
    if (!obj->use_allowed(ch) || !obj->valid || is_dead_or_invalid(ch))
        return false;

    const LIQUID_TYPE& liquid = liquid_table[obj->value[2]];
    const int swallow = swallow_units(ch, obj->value[2]);
    const bool oasis = oasis_spell_record(obj, gsn_oasis) >= 0;
    // A source with a stored spell can be drunk from even when the character is quenched, because
    // such a drink leaves the conditions alone.
    if (!oasis && ch->quenched()) {
        write_to_char("Ты же лопнешь!\r\n", ch);
        return false;
    }

    act(ch, obj, liquid.rus_name, TO_ALL, POS_RESTING, "$c-Ti пьё$yшь|т| $Zv{w из $o2.");

    if (!oasis) {
        // The states before the change are kept so that the drunk and thirst messages appear only
        // when the state flips. The divisions drop fractions: a drunk value of 9 with a swallow of
        // 8 adds 72 / 36 = 2, but with a swallow of 3 it adds nothing.
        const bool was_drunk = ch->is_drunk();
        const bool was_thirsty = ch->is_thirsty();
        change_condition(ch, COND_DRUNK, liquid.drunk * swallow / 36);
        change_condition(ch, COND_FULL, liquid.full * swallow / 4);
        change_condition(ch, COND_THIRST, liquid.thirst * swallow / 10);
        change_condition(ch, COND_HUNGER, liquid.hunger * swallow / 2);
        if (!was_drunk && ch->is_drunk())
            write_to_char("Ты чувствуешь лёгкое опьянение.\r\n", ch);
        if (was_thirsty && !ch->is_thirsty())
            write_to_char("Ты больше не чувствуешь жажды.\r\n", ch);
        if (ch->is_full())
            write_to_char("Ты больше не выпьешь ни капли.\r\n", ch);
        ch->update_hunger_affect();
    }

    // Poison works on any drink, one with a stored spell included, and grows with the swallow: 8
    // units pass 24 as the third argument.
    if (is_poisoned(obj) && !resists_all_poison(ch)) {
        choke(ch);
        poison_char(ch, AFFECT_FROM_DRINK, 3 * swallow, random_fuzz(swallow));
    }
    // The loss is capped at what is left: with 3 units held and a swallow of 8, 3 are taken. A
    // container whose capacity in value 0 is not positive is never drained.
    if (obj->item_type == ITEM_DRINK_CON && obj->value[0] > 0)
        container_add_amount(obj, -std::min(obj->value[1], swallow));
    // The steps above may have ended the drinker or the object, so both are tested again. The
    // spell comes last because it may destroy either of them.
    if (oasis && obj->valid && !is_dead_or_invalid(ch))
        drink_oasis(ch, obj);
    return false;
}

void tell_act(CHAR_DATA* ch, OBJ_DATA* obj, const char* format)
{
    // The text goes in as an argument of "%s", so a percent sign in it is not taken for a format,
    // while its $ codes are left to act.
    act(ch, obj, nullptr, TO_CHAR | TO_SELF, POS_DEAD, "%s", format);
}

bool release_swallowed_spells(CHAR_DATA* ch, OBJ_DATA* obj, int source)
{
    // On false do_eat returns at once and does not call consume_one itself.
    if (!alchemy_item_works(ch, obj, 4, &obj->value[1]))
        return false;
    // The level is read before the loop because a spell may destroy the object. For the same
    // reason the loop tests validity before it reads the next slot. Skills 12, 30, 0, 7 cast 12
    // and 30 and stop at the empty slot; 7 is never reached.
    const int level = obj->value[0];
    for (int slot = 1; slot <= 4 && obj->valid && !is_dead_or_invalid(ch); ++slot) {
        const int skill = obj->value[slot];
        if (skill < 1)
            break;
        CastContext cast(skill, level, ch, ch, source);
        if (!cast.cast_from_item(true))
            break;
    }
    // True does not mean that a spell succeeded: an empty first slot or a failed cast also ends
    // here, and the item is then used up by do_eat.
    return true;
}

// Checks the eater and the object, shows the text, then applies nourishment, poison and a pill's
// spells before one item is consumed. Every path returns false, so no logging is asked for.
bool do_eat(CHAR_DATA* ch, char* argument)
{
    if (has_no_body_to_feed(ch)) {
        write_to_char("Тебе это не нужно.\r\n", ch);
        return false;
    }
    char word[TargetSpec::NAME_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Съесть что?\r\n", ch);
        return false;
    }
    OBJ_DATA* obj = find_obj_carried(ch, word, ch, '4');
    if (!obj) {
        write_to_char("У тебя нет этого.\r\n", ch);
        return false;
    }
    const bool food = obj->item_type == ITEM_FOOD;
    const bool pill = obj->item_type == ITEM_PILL;
    // High trust skips the type, war, level and fullness tests, so the code below must also cope
    // with an object that is neither food nor pill: it is simply consumed. The use_allowed and
    // pill spell checks still apply.
    if (trust_level(ch) < TRUST_EATS_ANYTHING) {
        if (!food && !pill) {
            write_to_char("Это не съедобно.\r\n", ch);
            return false;
        }
        if (pill && war_forbids(ch, WAR_RULE_POTIONS, 0)) {
            write_to_char("Hарушать условия турнира нельзя!\r\n", ch);
            return false;
        }
        if (pill && obj->level > ch->level) {
            send_formatted(write_to_char, ch, "Только после %d уровня ты сможешь проглотить это.\r\n", obj->level);
            act(ch, obj, nullptr, TO_ROOM, POS_RESTING, "Из-за нехватки опыта $n не может проглотить $o4.");
            return false;
        }
        // Both fullness tests concern food; a pill can be swallowed on a full stomach.
        if (food && ch->sated()) {
            write_to_char("На сытый желудок?... увы, не лезет.\r\n", ch);
            return false;
        }
        if (food && ch->is_full()) {
            write_to_char("На полный желудок?... увы, не лезет.\r\n", ch);
            return false;
        }
    }
    if (!obj->use_allowed(ch) || !obj->valid || is_dead_or_invalid(ch))
        return false;
    // The stored spells in slots 1 to 4 are checked before any text is shown or wait imposed, so a
    // refused pill stays uneaten.
    if (pill) {
        CastContext check(obj->value[1], obj->value[0], ch, ch, AFFECT_FROM_PILL);
        if (!check.check_item_spells(obj, 1, 4))
            return false;
    }

    // With this flag the room is told nothing and only the eater gets a line.
    if (obj->extra_flags & ITEM_VIS_DEATH) {
        tell_act(ch, obj, "Ты расходуешь $o4.");
    } else {
        act(ch, obj, nullptr, TO_ROOM, POS_RESTING, "$n ест $o4.");
        tell_act(ch, obj, "Ты ешь $o4.");
    }

    // Conditions change for players alone. The size factor divides here, whereas it multiplies a
    // swallow: value 20 counts as 20 at factor 10, as 10 at factor 20 and as 40 at factor 5. The
    // smallest factor is 2, so there is no division by zero.
    if (food && ch->is_pc()) {
        const int factor = size_factor_tenths(ch->size);
        const bool was_hungry = ch->is_hungry();
        change_condition(ch, COND_FULL, obj->value[0] * 10 / factor);
        change_condition(ch, COND_HUNGER, obj->value[1] * 10 / factor);
        if (was_hungry && !ch->is_hungry())
            write_to_char("Ты больше не испытываешь голода.\r\n", ch);
        if (ch->is_full())
            write_to_char("У тебя нет сил съесть ещё хоть кусочек.\r\n", ch);
        ch->update_hunger_affect();
    }
    // Unlike the conditions, poison also reaches non-players. A value 0 of 10 passes 21 and 11;
    // the added 1 keeps both above zero for food with a value of 0.
    if (food && is_poisoned(obj) && !resists_all_poison(ch)) {
        choke(ch);
        poison_char(ch, AFFECT_FROM_FOOD, 2 * obj->value[0] + 1, obj->value[0] + 1);
    }
    if (pill) {
        // The wait is set before the spells are released, while the eater is known to be there.
        wait_at_least(ch, 24);
        if (!release_swallowed_spells(ch, obj, AFFECT_FROM_PILL))
            return false;
    }
    // A spell of its own may have destroyed it already.
    if (obj->valid)
        consume_one(obj);
    return false;
}

// Fills a carried container from a named or the first visible fountain. The fountain's own amount
// is neither tested nor reduced.
bool do_fill(CHAR_DATA* ch, char* argument)
{
    char word[TargetSpec::NAME_SIZE];
    char source_word[TargetSpec::NAME_SIZE];
    argument = split_first_word(argument, word);
    split_first_word(argument, source_word);
    if (!word[0]) {
        write_to_char("Наполнить что?\r\n", ch);
        return false;
    }
    OBJ_DATA* obj = find_obj_carried(ch, word, ch, '4');
    if (!obj) {
        write_to_char("У тебя нет такой вещи.\r\n", ch);
        return false;
    }
    OBJ_DATA* fountain = nullptr;
    if (source_word[0]) {
        // A named object that is not a fountain is treated like no match, so both cases give the
        // same message below.
        fountain = ch->in_room ? find_obj_in_list(ch, source_word, ch->in_room->contents, '2') : nullptr;
        if (fountain && fountain->item_type != ITEM_FOUNTAIN)
            fountain = nullptr;
    } else {
        fountain = first_fountain(ch);
    }
    if (!fountain) {
        write_to_char("Тут нет источника!\r\n", ch);
        return false;
    }
    // The container was found before use_allowed ran on the fountain, so it too is tested again.
    if (!fountain->use_allowed(ch) || !fountain->valid || !obj->valid || is_dead_or_invalid(ch))
        return false;
    if (obj->item_type != ITEM_DRINK_CON) {
        write_to_char("Ты не можешь заполнить это.\r\n", ch);
        return false;
    }
    // An empty container takes any liquid. One that holds something accepts only the same liquid,
    // and never more elixir or essence, even when the fountain's matches.
    if (obj->value[1] != 0 && (obj->value[2] != fountain->value[2] || not_drinkable(obj->value[2]))) {
        write_to_char("Тут какая-то другая жидкость.\r\n", ch);
        return false;
    }
    // This also refuses an empty container of capacity 0, and it keeps the amount added at the end
    // above zero: 100 held of 400 adds 300.
    if (obj->value[1] >= obj->value[0]) {
        write_to_char("Твой контейнер полон.\r\n", ch);
        return false;
    }
    // The checked number is used for the name and stored in the container, so a bad liquid number
    // is not copied from the fountain.
    const int liquid = checked_liquid(fountain->value[2]);
    char name[GRAM_TEXT_SIZE];
    gram_string(name, liquid_table[liquid].rus_name, '4');
    act(ch, obj, fountain, TO_CHAR | TO_SELF, POS_DEAD, "Ты наливаешь %s{w в $o4 из $O2.", name);
    act(ch, obj, fountain, TO_ROOM, POS_RESTING, "$n наливает %s{w в $o4 из $O2.", name);
    obj->value[2] = liquid;
    container_add_amount(obj, obj->value[0] - obj->value[1]);
    return false;
}

// Works out source, target and amount from three words and leaves the pouring to alchemy_pour. A
// null target stands for pouring out, an amount of -1 for no amount given.
bool do_pour(CHAR_DATA* ch, char* argument)
{
    char source_word[TargetSpec::NAME_SIZE];
    char target_word[TargetSpec::NAME_SIZE];
    char amount_word[TargetSpec::NAME_SIZE];
    argument = split_first_word(argument, source_word);
    argument = split_first_word(argument, target_word);
    split_first_word(argument, amount_word);
    if (!source_word[0] || !target_word[0]) {
        write_to_char("Налить что-то во что?\r\n", ch);
        return false;
    }
    OBJ_DATA* source = find_obj_here(ch, source_word, FIND_WORN | FIND_INVENTORY, '4');
    if (!source) {
        write_to_char("У тебя нет такой вещи.\r\n", ch);
        return false;
    }
    // text_differs is false for equal texts, hence the negations. The keyword is settled before
    // any search, so pouring out needs no target and stays possible in a fight.
    const bool out = !text_differs(target_word, "-out") || !text_differs(target_word, "-наружу");
    OBJ_DATA* target = nullptr;
    if (!out) {
        if (ch->fighting) {
            write_to_char("Во время боя можно вылить жидкость только на землю.\r\n", ch);
            return false;
        }
        target = find_obj_here(ch, target_word, FIND_WORN | FIND_INVENTORY | FIND_ROOM, '4');
        if (!target) {
            // Objects come first: a character is looked for only when no object matches the word,
            // and then the thing held by that character becomes the target.
            CHAR_DATA* holder = find_char_in_room(ch, target_word, 0, '3');
            if (!holder) {
                write_to_char("Налить во что (или кому)?\r\n", ch);
                return false;
            }
            if (!(target = worn_object(holder, WEAR_HOLD))) {
                write_to_char("Он ничего не держит.\r\n", ch);
                return false;
            }
        }
    }
    int amount = -1;
    if (amount_word[0]) {
        if (!is_number_text(amount_word)) {
            write_to_char("Сколько единиц жидкости вылить?\r\n", ch);
            return false;
        }
        amount = atoi(amount_word);
    }
    // Both numbers must exceed 400. Asking for 500 from a source holding 600 pours all 600; from
    // one holding 300 the request goes on as 500, without the torrent text.
    if (amount > 400 && source->value[1] > 400) {
        act(ch, source, nullptr, TO_ALL, POS_RESTING, "Бурный поток хлынул из $o2!");
        amount = source->value[1];
    }
    alchemy_pour(ch, source, target, amount);
    return false;
}

bool do_envenom(CHAR_DATA* ch, char* argument)
{
    // For a player in a form the command means the form's own venom, and the argument is not
    // looked at.
    if (ch->is_pc() && get_char_form(ch)) {
        venom_glands(ch);
        return false;
    }
    char word[TargetSpec::NAME_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Отравить какую вещь?\r\n", ch);
        return false;
    }
    OBJ_DATA* obj = find_obj_here(ch, word, FIND_INVENTORY | FIND_WORN, '4');
    if (!obj) {
        write_to_char("У тебя нет этой вещи.\r\n", ch);
        return false;
    }
    const int skill = get_skill(ch, gsn_envenom);
    if (skill < 1) {
        write_to_char("Ты не умеешь обращаться с ядами и, скорее, отравишь себя.\r\n", ch);
        return false;
    }
    // The wait is charged before the roll, so a failed try costs time as well; a missing object or
    // lacking skill has already returned free of charge.
    wait_at_least(ch, skill_table[gsn_envenom].beats);
    // The refusal covers worn or wielded weapons; the same weapon lying in the inventory passes.
    if (ch->has_facet(FACET_EXORCIST, true) && obj->wear_loc != WEAR_NONE && is_weapon(obj)) {
        write_to_char("Эти вещи экзорцисту не к лицу.\r\n", ch);
        return false;
    }
    const int roll = random_percent();
    if (roll >= skill) {
        tell_act(ch, obj, "Тебе не удаётся отравить $o4.");
        learn_by_use(ch, gsn_envenom, false, 3);
        return false;
    }
    // The successful roll is used again, so a higher skill admits longer durations. At level 50 a
    // roll of 60 gives 60 * 25 / 100 = 15; a roll of 10 gives 2, raised to 5. The upper limit is
    // 25.
    const int duration = std::clamp(roll * (ch->level / 2) / 100, 5, 25);
    // Here -1 means the object cannot be poisoned and 0 that it already is; both return without a
    // learning step. The level passed is three quarters of the character's, 37 at level 50.
    switch (poison_obj(obj, ENVENOM_ORIGIN, duration, ch->level * 3 / 4)) {
    case -1:
        tell_act(ch, obj, "Ты не можешь отравить $o4.");
        return false;
    case 0:
        tell_act(ch, obj, "$o1 уже отравлен$b.");
        return false;
    default:
        break;
    }
    if (is_weapon(obj) && obj->value[0] == WEAPON_CLASS_BOW)
        act(ch, obj, nullptr, TO_ALL, POS_RESTING, "$c-Ti покрывае$yшь|т| стрелы для $o2 ядом.");
    else if (is_weapon(obj))
        act(ch, obj, nullptr, TO_ALL, POS_RESTING, "$c-Ti покрывае$yшь|т| $o4 ядом.");
    else
        act(ch, obj, nullptr, TO_ALL, POS_RESTING, "$c-Ti начиняе$yшь|т| $o4 ядом.");
    learn_by_use(ch, gsn_envenom, true, 3);
    return false;
}
