/*
 * Builds necromancer players and undead mobiles on top of a TinyWorld, and clears the servants
 * away again. Servants share one prototype, and their undead records are filled in by hand after
 * the mobile is made. The global undead_list is the state that the clean-up empties.
 */
#include "undead_servants.h"

#include "db.h"
#include "group.h"
#include "mem.h"
#include "movement.h"
#include "necros.h"
#include "skills.h"
#include "tiny_world.h"

MOB_INDEX_DATA* undead_servant_proto(TinyWorld& w)
{
    constexpr int vnum = 3077;
    if (MOB_INDEX_DATA* proto = get_mob_index(vnum))
        return proto;
    MOB_INDEX_DATA* proto = w.add_mob_proto(w.city, vnum, "труп волка corpse wolf", "труп||а|у||ом|е волка");
    return proto;
}

CHAR_DATA* make_necromancer(TinyWorld& w, const char* name, const char* rus_name, int level, ROOM_INDEX_DATA* room)
{
    CHAR_DATA* ch = w.add_player(name, rus_name, SEX_MALE, level, room);
    ch->act |= ACT_NECROMANCER;
    ch->alignment = -1000; // the servant skills are for evil ones
    // A skill number that is not above 0 is passed over, so learned is not written at its slot.
    for (int sn : {gsn_consume, gsn_mind_contact, gsn_vast_contact, gsn_far_contact})
        if (sn > 0)
            ch->pcdata->learned[sn] = 100;
    return ch;
}

CHAR_DATA* make_undead_servant(TinyWorld& w, CHAR_DATA* master, int rank, const char* name, ROOM_INDEX_DATA* room)
{
    CHAR_DATA* servant = w.add_mobile(undead_servant_proto(w), room);
    UNDEAD_DATA* undead = undead_record_of(servant);
    undead->rank = rank;
    undead->name = name;
    undead->modes = UNDEAD_OBEYS | UNDEAD_ASSIST;
    if (master) {
        group_add_member(master, servant);
        servant->master = master;
    }
    return servant;
}

void remove_undead_servants()
{
    // Each round starts again from the head, because removing a character changes the list. A
    // valid servant's removal must unlink its record or end its validity, or the same head would
    // come round for ever.
    while (undead_list) {
        UNDEAD_DATA* undead = undead_list;
        CHAR_DATA* servant = undead->servant;
        if (servant && servant->valid) {
            remove_char_from_world(servant);
            continue;
        }
        // A record its character no longer owns still leaves the list.
        undead_list = undead->next;
        // A servant that already has another record keeps it.
        if (servant && servant->undead == undead)
            servant->undead = nullptr;
        delete undead;
    }
}
