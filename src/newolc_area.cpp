// Tagged area files: the header block and the rooms. Mobile and object
// blocks, exits, resets, homes and script sections come with the records
// they fill; until then their keys are unknown and abort the file.
#include "newolc.h"

#include <cstring>

#include "db.h"
#include "fin.h"
#include "flags.h"
#include "mem.h"
#include "util.h"

namespace {

// Flags that only an editing session sets; a loaded area starts without them.
constexpr uint64_t AREA_EDITING_FLAGS_MASK = 0xFE803BFD;
constexpr int64_t AREA_MULTIFILE = 0x1000;
constexpr int MAX_VNUM = 700000000;

class InAreaFormat : public FIN {
public:
    explicit InAreaFormat(const char* path) : path_(path) {}

    ~InAreaFormat() override
    {
        // A file aborted before its header ended leaves nothing behind.
        delete area_in_header_;
        delete room_;
    }

    int tag_kind(const char* name) override { return block_kind_by_name(name, BLOCK_AREA, BLOCK_LUA); }
    int header_kind() override { return BLOCK_AREA; }

    bool read_key() override
    {
        switch (current) {
        case BLOCK_AREA:
            return read_area_key();
        case BLOCK_ROOM:
            return read_room_key();
        default:
            return false;
        }
    }

    void init_block() override
    {
        switch (current) {
        case BLOCK_AREA:
            pass_line();
            area_in_header_ = NEW_RECORD AREA_DATA;
            replace_string(area_in_header_->file_name, path_);
            area_in_header_->version = 30;
            append_head_tail(area_first, area_last, area_in_header_);
            break;
        case BLOCK_ROOM:
            start_room();
            break;
        default:
            break;
        }
    }

    void finit_block() override
    {
        if (current == BLOCK_AREA && area_in_header_)
            finish_header();
        else if (current == BLOCK_ROOM && room_)
            finish_room();
    }

private:
    bool read_area_key()
    {
        AREA_DATA* area = area_in_header_;
        struct Text {
            const char* key;
            char* AREA_DATA::*field;
        };
        static const Text texts[] = {
            {"eng", &AREA_DATA::name},     {"rus", &AREA_DATA::rus_name},
            {"credits", &AREA_DATA::credits}, {"where", &AREA_DATA::location_text},
            {"ver", &AREA_DATA::version_text},
        };
        for (const Text& text : texts)
            if (key_is(text.key)) {
                replace_string(area->*text.field, get_str_static(false));
                return true;
            }
        struct Number {
            const char* key;
            int AREA_DATA::*field;
            int min, max;
        };
        static const Number numbers[] = {
            {"level_min", &AREA_DATA::min_level, 0, 110}, {"level_max", &AREA_DATA::max_level, 0, 110},
            {"vnum_min", &AREA_DATA::min_vnum, 1, MAX_VNUM}, {"vnum_max", &AREA_DATA::max_vnum, 1, MAX_VNUM},
            {"recall", &AREA_DATA::recall_vnum, 1, MAX_VNUM}, {"uid", &AREA_DATA::uid_counter, 0, 2147483647},
        };
        for (const Number& number : numbers)
            if (key_is(number.key)) {
                area->*number.field = get_val(number.min, number.max);
                pass_line();
                return true;
            }
        if (key_is("message")) {
            replace_string(area->reset_message, get_str_static(true));
        } else if (key_is("flag")) {
            area->flags = int64_t(get_flags(area_flag_table, 0));
        } else if (key_is("event")) {
            get_event_line(area->events, 3);
        } else if (key_is("altar")) {
            get_str_static(false);
        } else {
            return read_climate_key();
        }
        return true;
    }

    // The climate keys are read and checked; the climate record that keeps
    // them comes with the weather of areas.
    bool read_climate_key()
    {
        static const struct {
            const char* key;
            int min, max;
        } climate[] = {{"geo_x", -180, 180}, {"geo_y", -90, 90}, {"humidity", 0, 1000},
                       {"summer", -40, 35}, {"winter", -40, 35}};
        for (const auto& c : climate)
            if (key_is(c.key)) {
                get_val(c.min, c.max);
                pass_line();
                return true;
            }
        return false;
    }

    void finish_header()
    {
        AREA_DATA* area = area_in_header_;
        if (area->max_vnum < area->min_vnum)
            fail("FIN::finit_block: error in vnum_min/vnum_max.");
        if (area->max_level < area->min_level)
            fail("FIN::finit_block: error in level_min/level_max.");
        const uint64_t flags = uint64_t(area->flags);
        area->flags = int64_t((flags & ~uint64_t(0xFFFFFFFF)) | (flags & AREA_EDITING_FLAGS_MASK));
        multifile = area->flags & AREA_MULTIFILE;
        area_ = area;
        area_in_header_ = nullptr;
        AREA_DATA::complete_names(area);
    }

    void start_room()
    {
        const int vnum = get_val(area_->min_vnum, area_->max_vnum);
        file_context().vnum = vnum;
        pass_line();
        if (get_room_index(vnum))
            fail("FIN::init_block: duplicate room vnum %d.", vnum);
        room_ = create_room(area_, vnum);
        room_->description = "";
        extra_tail_ = nullptr;
    }

    bool read_room_key()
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
            get_extra_descr(room->extra_descr, extra_tail_);
        } else {
            return false;
        }
        return true;
    }

    void finish_room()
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

    static constexpr int64_t AREA_FULLSAVE = 0x800;

    const char* path_;
    AREA_DATA* area_in_header_ = nullptr; // owned until the header ends
    AREA_DATA* area_ = nullptr;           // the area the blocks belong to
    ROOM_INDEX_DATA* room_ = nullptr;     // owned until its block ends
    ROOM_INDEX_DATA* previous_room_ = nullptr;
    EXTRA_DESCR_DATA* extra_tail_ = nullptr;
};

} // namespace

int load_tagged_area(const char* path)
{
    InAreaFormat reader(path);
    return reader.get_file(path);
}
