// Potions, scrolls, manuals, wands and magic weapons: the spells stored in
// objects released through the casting pipeline, with the user's success
// roll, the wait and the charges they cost.
#include "consumables.h"

#include <algorithm>
#include <cstring>

#include "act.h"
#include "affects.h"
#include "alchemy.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "find.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "learning.h"
#include "magic.h"
#include "making_spells.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "util.h"
#include "wear.h"

namespace {

// The war rule that lets participants use potions and pills.
constexpr int64_t WAR_RULE_ITEM_POTIONS = 16;
// Every use of a magic object holds the user this long at least.
constexpr int MAGIC_ITEM_WAIT = 24;
// Learning from magic objects is slow.
constexpr int MAGIC_ITEM_LEARNING = 2;

// Value 2 holds the stored spell, which do_brandish releases, so a weapon without a positive
// number there is an ordinary one.
bool is_magic_weapon(const OBJ_DATA* obj)
{
    return (obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON) && obj->value[2] > 0;
}

// The choice below uses the size of this array, so a new text needs no other change.
const char* const MANUAL_NARRATIVES[] = {
    "Первое впечатление о ветхости древнего свитка оказывается обманчивым: буквы на нём\r\n"
    "выцвели, но не стёрлись. Ты медленно разбираешь строку за строкой, и мысли давно\r\n"
    "ушедшего мастера становятся понятны тебе, будто он сам стоит рядом.\r\n",
    "Свиток, который ты изучаешь, сохранился относительно неплохо. Ты сверяешь\r\n"
    "непривычные знаки с тем, что уже знаешь сам, и с каждой прочитанной строкой\r\n"
    "твоё умение становится чуточку глубже.\r\n",
    "Ты осторожно разворачиваешь древний свиток и пытаешься его прочитать. Пергамент\r\n"
    "хрустит под пальцами, часть слов осыпается пылью, но того, что осталось, хватает,\r\n"
    "чтобы понять, о чём писал его автор.\r\n",
};

} // namespace

// Raises one skill of a player by a random step and uses up the manual. Each refusal returns
// before the manual is consumed or a wait is set.
void read_manual(CHAR_DATA* ch, OBJ_DATA* manual)
{
    if (!ch || !manual)
        return;
    // A manual of exactly the reader's level can still be read.
    if (manual->level > ch->level) {
        write_to_char("Этот свиток слишком сложен для твоего понимания.\r\n", ch);
        return;
    }
    // The skill number comes from the object and is later used as an index, so its range is
    // checked before the tables are touched.
    const int skill = manual->value[1];
    PC_DATA* pc = ch->is_pc() ? ch->pcdata : nullptr;
    if (!pc || skill <= 0 || skill >= MAX_SKILL) {
        write_to_char("Ты не можешь ничего разобрать.\r\n", ch);
        return;
    }
    // A skill with this flag can be read up from nothing. Other skills must already be known,
    // since the manual only deepens them.
    const bool spent_by_use = skill_table[skill].high_flags & SKILL_SPENT_BY_USE;
    if (!spent_by_use && pc->learned[skill] <= 0) {
        write_to_char("Ты не можешь ничего разобрать.\r\n", ch);
        return;
    }
    // A reference, so the new value lands directly in the chosen array: learned for skills spent
    // by use, ancient_knowledge for the rest.
    int& value = spent_by_use ? pc->learned[skill] : pc->ancient_knowledge[skill];
    // The sum is capped at 100: a value of 85 and a roll of 27 give 112, stored as 100. At 100 the
    // manual is still used up.
    value = std::min(100, value + number_range(20, 30));
    write_to_char(MANUAL_NARRATIVES[number_range(0, int(std::size(MANUAL_NARRATIVES)) - 1)], ch);
    act(ch, manual, nullptr, TO_ROOM, POS_RESTING, "$n изучает $o4.");
    // Comes after the message, which still needs the object for its name.
    consume_one(manual);
    wait_at_least(ch, MAGIC_ITEM_WAIT);
}

// Releases all the potion's spells on the drinker with no success roll. It returns false on every
// path, so the result does not tell whether anything was drunk.
bool do_quaff(CHAR_DATA* ch, char* argument)
{
    if (has_no_body_to_feed(ch)) {
        write_to_char("Тебе это не нужно.\r\n", ch);
        return false;
    }
    char word[TargetSpec::NAME_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Осушить залпом (quaff) что?\r\n", ch);
        return false;
    }
    OBJ_DATA* obj = find_obj_carried(ch, word, ch, '4');
    if (!obj) {
        write_to_char("У тебя нет такого зелья.\r\n", ch);
        return false;
    }
    if (obj->item_type != ITEM_POTION) {
        write_to_char("Ты можешь пить (quaff) только зелье (potions).\r\n", ch);
        return false;
    }
    if (war_forbids(ch, WAR_RULE_ITEM_POTIONS, 0)) {
        write_to_char("Hарушать условия турнира нельзя!\r\n", ch);
        return false;
    }
    if (obj->level > ch->level) {
        write_to_char("Эта жидкость слишком сильна для твоего уровня.\r\n", ch);
        return false;
    }
    // Validity and life are tested after use_allowed, so a change made during that call is noticed
    // before the object is used further.
    if (!obj->use_allowed(ch) || !obj->valid || is_dead_or_invalid(ch))
        return false;
    // This record only carries the check of slots 1 to 4. The spells themselves are released by
    // release_swallowed_spells. A refusal here costs neither the potion nor a wait.
    CastContext check(obj->value[1], obj->value[0], ch, ch, AFFECT_FROM_POTION);
    if (!check.check_item_spells(obj, 1, 4))
        return false;

    // With this flag the room sees nothing, and only the user is told that the object was spent.
    if (obj->extra_flags & ITEM_VIS_DEATH) {
        tell_act(ch, obj, "Ты расходуешь $o4.");
    } else {
        act(ch, obj, nullptr, TO_ROOM, POS_RESTING, "$n до дна осушает $o4.");
        tell_act(ch, obj, "Ты выпиваешь до дна $o4.");
    }
    // Set before the spells run, so the wait applies however they end.
    wait_at_least(ch, MAGIC_ITEM_WAIT);
    // On false the function leaves at once, without touching the potion again.
    if (!release_swallowed_spells(ch, obj, AFFECT_FROM_POTION))
        return false;
    // A spell of its own may have destroyed it already.
    if (obj->valid)
        consume_one(obj);
    return false;
}

// One success roll covers the whole scroll. Each filled slot then resolves its own target from the
// same words, so one spell may be skipped while another is cast.
bool do_recite(CHAR_DATA* ch, char* argument)
{
    char word[TargetSpec::NAME_SIZE];
    char* target_text = split_first_word(argument, word);
    // Points at the terminator of word, which gives the code below an empty string to read in
    // place of a null pointer.
    if (!target_text)
        target_text = word + std::strlen(word);
    OBJ_DATA* obj = word[0] ? find_obj_carried(ch, word, ch, '4') : nullptr;
    if (!obj) {
        write_to_char("У тебя нет этого свитка (scroll).\r\n", ch);
        return false;
    }
    // An owner's scroll is written for him and never misread.
    const bool success = (obj->owner && obj->owner[0]) || magic_item_roll(get_skill(ch, gsn_literacy));
    // Manuals share the literacy roll but leave before the scroll checks, since read_manual tests
    // the level itself. A failed roll keeps the manual and sets no wait.
    if (obj->item_type == ITEM_MANUAL) {
        if (success)
            read_manual(ch, obj);
        else
            write_to_char("Ты не можешь разобрать, что написано на свитке.\r\n", ch);
        return false;
    }
    if (obj->item_type != ITEM_SCROLL) {
        write_to_char("Ты можешь зачитать {E(recite) {Eтолько свитки{E (scrolls, manuals){E.\r\n", ch);
        return false;
    }
    if (obj->level > ch->level) {
        write_to_char("Этот свиток слишком сложен для твоего понимания.\r\n", ch);
        return false;
    }
    if (is_direction_target(target_text)) {
        write_to_char("Волшебные свитки не могут действовать на таком расстоянии.\r\n", ch);
        return false;
    }
    if (!obj->use_allowed(ch) || !obj->valid || is_dead_or_invalid(ch))
        return false;

    const int level = obj->value[0];
    bool shown = false;
    // Each spell may destroy the scroll or kill the reader, so both are tested again before every
    // slot.
    for (int slot = 1; slot <= 4 && obj->valid && !is_dead_or_invalid(ch); ++slot) {
        const int skill = obj->value[slot];
        // The first empty slot ends the list: with 12, 0, 30 in the slots only spell 12 is
        // released.
        if (skill < 1)
            break;
        CastContext cast(skill, level, ch, ch, AFFECT_FROM_SCROLL);
        // A slot whose target cannot be resolved is passed over, and the next one is tried.
        if (!cast.resolve_target(skill, level, ch, target_text, AFFECT_FROM_SCROLL, shown))
            continue;
        if (!cast.check_item_spells(obj, slot, slot))
            continue;
        // The announcement, the learning and the wait happen once per scroll, at the first slot
        // that passes both checks, however many spells follow.
        if (!shown) {
            shown = true;
            act(ch, obj, nullptr, TO_ROOM, POS_RESTING, "$n зачитывает вслух слова со свитка '$o1'.");
            tell_act(ch, obj, "Ты зачитываешь вслух свиток '$o1'.");
            if (!success)
                write_to_char("Ты неправильно произносишь одно слово - и ничего не происходит.\r\n", ch);
            learn_by_use(ch, gsn_literacy, success, MAGIC_ITEM_LEARNING);
            wait_at_least(ch, MAGIC_ITEM_WAIT);
        }
        // A misread spell still goes through this call with success false, which counts the cast
        // but releases nothing. A result of false means the target is gone, so the remaining
        // spells are dropped.
        if (!cast.cast_from_item(success))
            break;
    }
    // The scroll is used up whether or not it was read correctly, unless one of its spells already
    // destroyed it.
    if (obj->valid)
        consume_one(obj);
    return false;
}

// Only a wand held in the hand can be used. Value 0 is the level and slots 3 and 4 hold the
// spells. One roll and one charge cover both spells.
bool do_zap(CHAR_DATA* ch, char* argument)
{
    // A null argument becomes an empty string, since the target text is read unconditionally
    // below.
    const char* target_text = argument ? argument : "";
    OBJ_DATA* wand = worn_object(ch, WEAR_HOLD);
    if (!wand) {
        write_to_char("Ты ничего не держишь в руке.\r\n", ch);
        return false;
    }
    if (wand->item_type != ITEM_WAND) {
        write_to_char("Ты можешь взмахивать (zap) только волшебной палочкой (wand).\r\n", ch);
        return false;
    }
    if (is_direction_target(target_text)) {
        write_to_char("Волшебные палочки не могут действовать на таком расстоянии.\r\n", ch);
        return false;
    }
    // Tested before use_allowed, so an empty wand costs no roll, wait or learning.
    if (wand->charges <= 0) {
        tell_act(ch, wand, "$o1 не заряжен$b.");
        return false;
    }
    if (!wand->use_allowed(ch) || !wand->valid || is_dead_or_invalid(ch))
        return false;

    // Rolled once before the loop, so both spells succeed or fail together.
    const bool success = magic_item_roll(get_skill(ch, gsn_wands));
    const int level = wand->value[0];
    bool shown = false;
    for (int slot = 3; slot <= 4 && wand->valid && !is_dead_or_invalid(ch); ++slot) {
        const int skill = wand->value[slot];
        if (skill < 1)
            break;
        CastContext cast(skill, level, ch, ch, AFFECT_FROM_WAND);
        if (!cast.resolve_target(skill, level, ch, target_text, AFFECT_FROM_WAND, shown))
            continue;
        if (!cast.check_item_spells(wand, slot, slot))
            continue;
        // The first slot that passes its checks pays for the whole use. If no slot passes, the
        // wand keeps its charge and the user gets no wait.
        if (!shown) {
            shown = true;
            // Only the pointer that matches the target kind is taken. With a text target both stay
            // null and the plain gesture at the end is shown.
            CHAR_DATA* victim = cast.target_kind == CAST_TARGET_CHAR ? cast.victim : nullptr;
            OBJ_DATA* target = cast.target_kind == CAST_TARGET_OBJ ? cast.obj : nullptr;
            if (victim == ch) {
                act(ch, wand, nullptr, TO_ALL, POS_RESTING, "$c-Ti взмахивае$yшь|т| $o5 над собой.");
            } else if (victim) {
                // Three messages, so that the onlookers, the user and the victim each read the
                // gesture from their own side.
                act(ch, wand, victim, TO_OTHERS, POS_RESTING, "$n взмахивает $o5 в направлении $Cr.");
                act(ch, wand, victim, TO_CHAR, POS_DEAD, "Ты взмахиваешь $o5 в сторону $Cr.");
                act(ch, wand, victim, TO_VICT, POS_RESTING, "$n взмахивает $o5 в твою сторону.");
            } else if (target) {
                act(ch, wand, target, TO_ROOM, POS_RESTING, "$n взмахивает $o5 над $O5.");
                act(ch, wand, target, TO_CHAR | TO_SELF, POS_DEAD, "Ты взмахиваешь $o5 над $O5.");
            } else {
                act(ch, wand, nullptr, TO_ROOM, POS_RESTING, "$n взмахивает $o5.");
                tell_act(ch, wand, "Ты взмахиваешь $o5.");
            }
            // Failure is only announced here. The learning, the wait and the charge below apply to
            // it as well.
            if (!success) {
                write_to_char("А результат твоих стараний - лишь дым и искры.\r\n", ch);
                act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING,
                    "Судя по выражению лица $cr, $e ожидал$a явно другого эффекта.");
            }
            learn_by_use(ch, gsn_wands, success, MAGIC_ITEM_LEARNING);
            wait_at_least(ch, MAGIC_ITEM_WAIT);
            --wand->charges;
            // Must follow the decrement, so that it works from the new number of charges.
            recompute_charge_weight(wand);
            // A wand brewed from an essence may fail, or crumble to nothing.
            if (!alchemy_item_works(ch, wand, 2, &wand->value[3]))
                break;
        }
        if (!cast.cast_from_item(success))
            break;
    }
    return false;
}

// Aims the weapon's spell by the target flags of its row, not by words from the user. The argument
// only chooses the hand.
bool do_brandish(CHAR_DATA* ch, char* argument)
{
    char word[TargetSpec::NAME_SIZE];
    split_first_word(argument, word);
    int hand = WEAR_WIELD;
    // text_differs returns false on a match, so the negated calls accept the word. No word at all
    // means the first hand.
    if (!word[0] || !text_differs(word, "first") || !text_differs(word, "первое")) {
        hand = WEAR_WIELD;
    } else if (!text_differs(word, "second") || !text_differs(word, "второе")) {
        hand = WEAR_SECONDARY;
    } else {
        write_to_char("Формат: {Ebrandish [first|second]{E{Pразрядить [первое|второе]{P\r\n", ch);
        return false;
    }
    OBJ_DATA* weapon = worn_object(ch, hand);
    if (!weapon) {
        write_to_char("В этой руке нет подходящего оружия.\r\n", ch);
        return false;
    }
    if (!is_magic_weapon(weapon)) {
        write_to_char("Так применять можно только волшебное оружие.\r\n", ch);
        return false;
    }
    if (weapon->charges <= 0) {
        tell_act(ch, weapon, "$o1 не заряжен$b.");
        return false;
    }
    if (!weapon->use_allowed(ch) || !weapon->valid || is_dead_or_invalid(ch))
        return false;
    const int skill = weapon->value[2];
    // A weapon's value 0 is its class: the spell works at the weapon's level.
    const int level = weapon->level;
    {
        // The stored spell is checked on the user himself before any message, so a refusal costs
        // no charge, wait or learning.
        CastContext check(skill, level, ch, ch, AFFECT_FROM_STAFF);
        if (!check.check_item_spells(weapon, 2, 2))
            return false;
    }
    // The chance comes from the skill with this class of weapon. A class without a skill rolls
    // with 0 and teaches nothing.
    const int weapon_sn = weapon_class_skill(weapon->value[0]);
    const bool success = magic_item_roll(weapon_sn > 0 ? get_skill(ch, weapon_sn) : 0);
    act(ch, weapon, nullptr, TO_ALL, POS_RESTING, "$c-Ti поднимае$yшь|т| $o4.");
    // A value 3 of zero keeps the spell from working even after a good roll. Learning below
    // follows the roll alone, and the charge and the wait are paid in either case.
    const bool works = success && weapon->value[3] != 0;
    if (!works)
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "...и ничего не происходит.");
    if (weapon_sn > 0)
        learn_by_use(ch, weapon_sn, success, MAGIC_ITEM_LEARNING);
    wait_at_least(ch, MAGIC_ITEM_WAIT);
    --weapon->charges;
    // alchemy_item_works stands first in the condition, so it runs on failed uses too.
    if (!alchemy_item_works(ch, weapon, 2, &weapon->value[2]) || !works)
        return false;
    // The call above may have changed the weapon or its user, so both are tested again. The range
    // test protects the table lookup that follows.
    if (!weapon->valid || is_dead_or_invalid(ch) || skill <= 0 || skill >= MAX_SKILL)
        return false;

    // The order of the branches decides for rows with several bits: a row with both TAR_AREA and
    // TAR_CHAR is cast once without a victim, not once for each person in the room.
    const int target = skill_table[skill].target;
    if (target & TAR_AREA) {
        // The cast to CHAR_DATA* selects the constructor, because a bare nullptr would fit the
        // object and text versions equally well.
        CastContext cast(skill, level, ch, static_cast<CHAR_DATA*>(nullptr), AFFECT_FROM_STAFF);
        cast.cast_from_item(true);
    } else if (target & TAR_SELF) {
        CastContext cast(skill, level, ch, ch, AFFECT_FROM_STAFF);
        cast.cast_from_item(true);
    } else if (target & TAR_CHAR) {
        // A cast may kill or move anyone of the room.
        ROOM_INDEX_DATA* room = ch->in_room;
        CHAR_DATA* cursor;
        // The guard ties cursor to room_people_iterators for the length of the walk, so cursor
        // must be declared before it and outlive it. A missing room gives an empty walk.
        IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, room ? room->people : nullptr);
        while (cursor && !is_dead_or_invalid(ch)) {
            CHAR_DATA* victim = cursor;
            // Moved on before the cast, because a victim who is killed or sent away may no longer
            // link to the next person in this room.
            cursor = victim->next_in_room;
            // The null primary makes these checks silent, and people the spell may not touch are
            // passed over without ending the walk.
            if (is_dead_or_invalid(victim) || !may_item_cast_at(ch, victim, nullptr, skill))
                continue;
            CastContext cast(skill, level, ch, victim, AFFECT_FROM_STAFF);
            if (!cast.cast_from_item(true))
                break;
        }
    } else if (!(target & TAR_OBJ)) {
        // The empty string selects the text constructor. Rows that take only objects do not get
        // here and release nothing.
        CastContext cast(skill, level, ch, "", AFFECT_FROM_STAFF);
        cast.cast_from_item(true);
    }
    return false;
}
