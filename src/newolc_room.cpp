// Tagged area files: ROOM blocks.
#include "newolc_area.h"

#include "db.h"
#include "flags.h"
#include "mem.h"
#include "util.h"

namespace {

constexpr int64_t AREA_FULLSAVE = 0x800;

} // namespace

void InAreaFormat::read_raw() {}

void InAreaFormat::start_room()
{
    const int vnum = get_val(area_->min_vnum, area_->max_vnum);
    file_context().vnum = vnum;
    pass_line();
    if (get_room_index(vnum))
        fail("FIN::init_block: duplicate room vnum %d.", vnum);
    room_ = create_room(area_, vnum);
    room_->description = "";
    room_extra_tail_ = nullptr;
}

bool InAreaFormat::read_room_key()
{
    ROOM_INDEX_DATA* room = room_;
    if (key_is("name")) {
        replace_string(room->name, get_str_static(false));
    } else if (key_is("desc")) {
        room->description = get_strs_static();
    } else if (key_is("flag")) {
        room->room_flags = int64_t(get_flags(room_flag_table, 0));
    } else if (key_is("sector")) {
        room->sector = get_key(sector_table);
        pass_line();
    } else if (key_is("hp")) {
        room->heal_rate = get_val(-10000, 10000);
        pass_line();
    } else if (key_is("mana")) {
        room->mana_rate = get_val(-10000, 10000);
        pass_line();
    } else if (key_is("clan")) {
        room->clan = get_clan_name();
    } else if (key_is("cond")) {
        get_val(0, 10000);
        pass_line();
    } else if (key_is("event")) {
        get_event_line(room->events, 2);
    } else if (key_is("extra")) {
        get_extra_descr(room->extra_descr, room_extra_tail_);
    } else {
        return false;
    }
    return true;
}

void InAreaFormat::finish_room()
{
    ROOM_INDEX_DATA* room = room_;
    // A room without texts repeats the previous room's.
    if (!room->name[0] && previous_room_)
        replace_string(room->name, previous_room_->name);
    if (room->description.length() == 0 && previous_room_)
        room->description = previous_room_->description;
    if (room->sector == SECT_INSIDE && !(room->room_flags & (ROOM_INDOORS | ROOM_OUTDOORS | ROOM_OBSERVATORY))) {
        if (area_->flags & AREA_FULLSAVE)
            room->room_flags |= ROOM_INDOORS;
        else
            log_warning("Sector inside and no indoors or outdoors flags. Room %d Name: %s", room->vnum,
                        room->name);
    }
    if ((room->room_flags & ROOM_INDOORS) && (room->room_flags & ROOM_OUTDOORS))
        log_warning("Both indoors or outdoors flags. Room %d Name: %s", room->vnum, room->name);
    ROOM_INDEX_DATA::complete_texts(room);
    previous_room_ = room;
    room_ = nullptr;
}
