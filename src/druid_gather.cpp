// The druid's `gather`: the plants of a room and the fruit they bear.
#include "handlers.h"

#include "act.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "flora.h"
#include "grammar.h"
#include "learning.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "visibility.h"

namespace {

constexpr size_t GATHER_WORD_SIZE = 1024;

} // namespace

// Looking over the plants with no argument works from the saddle, while picking needs the rider on
// foot. The refusals for a mount or an unknown plant come before the lag and cost no time.
bool do_gather(CHAR_DATA* ch, char* argument)
{
    if (!ch || !ch->in_room)
        return false;
    if (!ch->can_see_things(true))
        return false;
    const int skill = get_skill(ch, gsn_gather);
    if (skill <= 0) {
        write_to_char("Ты пытаешься что-то найти среди растений, но у тебя ничего не получается.\r\n", ch);
        return false;
    }
    const int beats = skill_table[gsn_gather].beats;
    char word[GATHER_WORD_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        // Looking over the plants takes as long as picking.
        wait_at_least(ch, beats);
        FloraRoom::list(ch);
        return false;
    }
    if (ch->mount) {
        write_to_char("Для начала нужно спешиться.\r\n", ch);
        return false;
    }
    Plant* plant = FloraRoom::find_plant(ch, word);
    if (!plant || !can_see_room(ch, ch->in_room)) {
        write_to_char("Ты не находишь этого.\r\n", ch);
        return false;
    }
    wait_at_least(ch, beats);
    const char* name = plant->kind->name;
    // The roll comes before the ripeness test, so a failed search does not tell whether the plant
    // had fruit. With skill 60 a roll of 60 passes and 61 fails.
    if (random_percent() > skill) {
        act(ch, nullptr, name, TO_CHAR, POS_RESTING, "Ты не наш$gло|ёл|ла|| плодов на $Zp{w.");
        learn_by_use(ch, gsn_gather, false, 2);
        return false;
    }
    // An unripe plant costs the lag set above but brings no learning, since the search itself did
    // not fail.
    if (!plant->is_ripe()) {
        char declined[GRAM_TEXT_SIZE];
        print_to_char(ch, "Похоже, что на %s нет плодов.\r\n", gram_string(declined, name, 'p'));
        return false;
    }
    if (plant->pick(ch))
        learn_by_use(ch, gsn_gather, true, 1);
    return false;
}
