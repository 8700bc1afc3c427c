// The mobile specials of the shipped world, one row a prototype.
#include "mobile_specials.h"

#include <iterator>

#include "db.h"
#include "mem.h"

const MobileSpecialRow mobile_special_rows[] = {
    // Illusions: a lycanthrope could otherwise breed them for the kill.
    {8, 0, false, true},
    // The belfry's chained hound and its watchman.
    {790010, MOBILE_SPECIAL_BEAST_HUNTER | MOBILE_SPECIAL_SHIELD_PIERCER, true, false},
    {790011, MOBILE_SPECIAL_YELLS, false, false},
};
const int mobile_special_row_count = int(std::size(mobile_special_rows));

void mark_mobile_specials()
{
    note_boot_step("mark_mobile_specials");
    for (const MobileSpecialRow& row : mobile_special_rows) {
        // A world without the prototype simply has no such mobile.
        MOB_INDEX_DATA* proto = get_mob_index(row.vnum);
        if (!proto)
            continue;
        proto->special_flags = row.flags;
        proto->snarls = row.snarls;
        proto->no_experience = row.no_experience;
    }
}

int64_t mobile_special_flags(CHAR_DATA* mobile)
{
    return mobile && mobile->is_npc() && mobile->prototype ? mobile->prototype->special_flags : 0;
}

bool mobile_snarls(CHAR_DATA* mobile)
{
    return mobile && mobile->is_npc() && mobile->prototype && mobile->prototype->snarls;
}

bool prototype_forbids_experience(MOB_INDEX_DATA* proto)
{
    return proto && proto->no_experience;
}
