// Following: the follow command and the link to a master.
#include "group.h"

#include "act.h"
#include "arguments.h"
#include "comm.h"
#include "find.h"
#include "handlers.h"
#include "mem.h"
#include "stats.h"
#include "util.h"

void Add_follower(CHAR_DATA* ch, CHAR_DATA* master)
{
    if (!ch || !master)
        return;
    if (ch->master) {
        log_bug("Add_follower: non-null leader.");
        return;
    }
    ch->master = master;
    if (!master->in_room)
        return;
    act(ch, nullptr, master, TO_VICT, POS_RESTING, "$n теперь следует за тобой.");
    act(ch, nullptr, master, TO_CHAR, POS_RESTING, "Ты теперь следуешь за $Ct.");
}

bool do_follow(CHAR_DATA* ch, char* argument)
{
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("За кем следовать?\r\n", ch);
        return false;
    }
    CHAR_DATA* victim = find_char_in_room(ch, word, FIND_TELL, '5');
    if (!victim)
        return false;
    if ((ch->affected_by & AFF_CHARM) && ch->master) {
        act(ch, nullptr, ch->master, TO_CHAR, POS_RESTING, "Но тебе хочется следовать за $Ct!");
        return false;
    }
    if (victim == ch->master) {
        write_to_char("Уже.\r\n", ch);
        return false;
    }
    if (victim == ch) {
        CHAR_DATA* master = ch->master;
        if (!master) {
            write_to_char("Ты и так ни за кем не следуешь.\r\n", ch);
            return false;
        }
        // The group commands will end following with their own texts; until
        // then only the link goes.
        act(ch, nullptr, master, TO_VICT, POS_RESTING, "$n более не следует за тобой.");
        act(master, nullptr, ch, TO_VICT, POS_RESTING, "Ты более не следуешь за $ct.");
        ch->master = nullptr;
        return false;
    }
    if (trust_level(ch) < LEVEL_IMMORTAL &&
        ((victim->is_pc() && victim->pcdata && !(victim->pcdata->config & CONFIG_CAN_FOLLOW)) || victim->undead ||
         victim->mount)) {
        act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "$N не нуждается в попутчиках.");
        return false;
    }
    if (CHAR_DATA* old_master = ch->master) {
        act(ch, nullptr, old_master, TO_VICT, POS_RESTING, "$n более не следует за тобой.");
        ch->master = nullptr;
    }
    Add_follower(ch, victim);
    return false;
}
