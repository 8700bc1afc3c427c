// A lycanthrope leads the beasts of its form's kind as a pack.
#include "forms_powers.h"

#include "act.h"
#include "affects.h"
#include "effects.h"
#include "forms.h"
#include "group.h"
#include "mem.h"

namespace {

// More followers than this and no beast joins the pack.
constexpr int PACK_LIMIT = 4;

// The race a beast must be of to run with the leader: its form's, unless it
// is the race of unique creatures, which run with nobody.
bool of_pack_race(CHAR_DATA* leader, CHAR_DATA* beast)
{
    const TRANSMUTTER_FORM* form = get_char_form(leader);
    if (!form || !form->prototype || !beast->is_npc())
        return false;
    const RACE_DATA* race = form->prototype->race;
    return race && beast->race == race && race != unique_race;
}

} // namespace

bool pack_has_room(CHAR_DATA* leader, int limit)
{
    if (!leader)
        return false;
    GROUP* group = group_find(leader);
    if (!group)
        return true;
    int count = 0;
    for (CHAR_DATA* member : group->collect_members())
        if (member->is_npc() && member->master == leader)
            ++count;
    return count <= limit;
}

void pack_add(CHAR_DATA* leader, CHAR_DATA* follower)
{
    if (!leader || !follower)
        return;
    if (!of_pack_race(leader, follower)) {
        act(leader, nullptr, follower, TO_CHAR, POS_RESTING, "$N не понимает тебя.");
        return;
    }
    if (follower->fighting) {
        act(leader, nullptr, follower, TO_CHAR, POS_RESTING, "$N сейчас немного занят$A.");
        return;
    }
    if (follower->level > leader->level || follower->master || follower->leader || (follower->act & ACT_PET) ||
        !pack_has_room(leader, PACK_LIMIT)) {
        act(leader, nullptr, follower, TO_CHAR, POS_RESTING, "$N не хочет признавать тебя главой стаи.");
        return;
    }
    unfollow(follower);
    Add_follower(follower, leader);
    group_add_member(leader, follower);
    act(leader, nullptr, follower, TO_VICT, POS_RESTING, "$n включил$a тебя в свою стаю.");
    act(leader, nullptr, follower, TO_CHAR, POS_RESTING, "$N присоединил$Gось|ся|ась|| к твоей стае.");
    charm_char(follower, AFFECT_FROM_RACESKILL, -1, follower->level);
}
