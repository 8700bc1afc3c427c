// What the object commands share: coin amounts and weight, finding the
// container a word names, and the prototype's own message texts.
#include "act_obj.h"

#include "act.h"
#include "arguments.h"
#include "comm.h"
#include "find.h"
#include "mem.h"

// Turns typed amounts and words into values a command can act on, and tells the character why when
// it can't. The coin check rewrites its reference arguments, so callers must subtract and announce
// what comes back, not what they passed in. The container lookup refuses in a fixed order: not
// found, closed, forbidden corpse. Message texts are chosen apart from this, with null meaning
// that nothing is to be shown.
int coin_weight(int gold, int silver)
{
    return gold / 5 + silver / 20;
}

bool coin_amounts_valid(CHAR_DATA* ch, int& gold, int& silver)
{
    if (gold == TargetSpec::ALL)
        gold = int(ch->gold);
    if (silver == TargetSpec::ALL)
        silver = int(ch->silver);
    // The sum is taken in 64 bits because two large ints could overflow. An "all" from an empty
    // purse has become 0 by now and is refused here when the other amount is 0 too.
    if (silver < 0 || gold < 0 || int64_t(gold) + silver == 0) {
        write_to_char("Прости, но ты не можешь этого сделать.\r\n", ch);
        return false;
    }
    if (silver > ch->silver) {
        write_to_char("Ты не несёшь столько серебра!\r\n", ch);
        return false;
    }
    if (gold > ch->gold) {
        write_to_char("Ты не несёшь столько золота!\r\n", ch);
        return false;
    }
    return true;
}

OBJ_DATA* find_container(CHAR_DATA* ch, char* word, char case_letter)
{
    TargetSpec target;
    target.parse(ch, word, 0, case_letter);
    OBJ_DATA* container = find_obj_parsed(ch, target, FIND_INVENTORY | FIND_ROOM);
    if (!container) {
        // "3.сумка" with two bags around: there are some, just not that many.
        if (target.ordinal > 1 && target.counted > 0)
            write_to_char("Тут не так много этих предметов.\r\n", ch);
        else
            write_to_char("Тут нет такого контейнера.\r\n", ch);
        return nullptr;
    }
    // Only ITEM_CONTAINER is tested for the closed flag. Objects of other types pass, so callers
    // must check the type themselves.
    if (container->item_type == ITEM_CONTAINER && (container->value[1] & CONT_CLOSED)) {
        act(ch, nullptr, container, TO_CHAR, POS_DEAD, "Увы, но $O1 закрыт$B.");
        return nullptr;
    }
    if (!corpse_access(ch, container)) {
        write_to_char("Тебе нельзя трогать этот труп.\r\n", ch);
        return nullptr;
    }
    return container;
}

const char* object_message(const OBJ_DATA* obj, int which, const char* fallback)
{
    const OBJ_INDEX_DATA* proto = obj ? obj->prototype : nullptr;
    if (!proto || which < 0 || which >= OBJ_MESSAGE_COUNT)
        return fallback;
    // One bit for each message: which 3 tests the mask 8.
    if (proto->silent_messages & (1u << which))
        return nullptr;
    return *proto->messages[which] ? proto->messages[which] : fallback;
}
