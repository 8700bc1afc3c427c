// Tagged area files: the reader's block dispatch and the header block.
#include "newolc_area.h"

#include <cstring>

#include "db.h"
#include "flags.h"
#include "mem.h"
#include "newolc.h"
#include "util.h"
#include "weather.h"

namespace {

// Flags that only an editing session sets; a loaded area starts without them.
constexpr uint64_t AREA_EDITING_FLAGS_MASK = 0xFE803BFD;
constexpr int MAX_VNUM = 700000000;

} // namespace

InAreaFormat::~InAreaFormat()
{
    // A file aborted inside a block leaves nothing half-read behind.
    delete area_in_header_;
    delete mob_;
    delete obj_;
    delete room_;
}

int InAreaFormat::tag_kind(const char* name) { return block_kind_by_name(name, BLOCK_AREA, BLOCK_LUA); }

int InAreaFormat::header_kind() { return BLOCK_AREA; }

// Dispatches on the kind of the block being read; false for a kind that has no key reader here.
bool InAreaFormat::read_key()
{
    switch (current) {
    case BLOCK_AREA:
        return read_area_key();
    case BLOCK_MOB:
        return read_mob_key();
    case BLOCK_OBJ:
        return read_obj_key();
    case BLOCK_ROOM:
        return read_room_key();
    default:
        return false;
    }
}

void InAreaFormat::init_block()
{
    switch (current) {
    case BLOCK_AREA:
        pass_line();
        area_in_header_ = NEW_RECORD AREA_DATA;
        replace_string(area_in_header_->file_name, path_);
        area_in_header_->version = 30;
        // Made before the first key is read, because read_climate_key passes keys to it without a
        // null check.
        area_in_header_->climate = new CLIMATE_DATA;
        area_in_header_->climate->init();
        // The area joins the global list while its header is still unread, so the list follows the
        // order in which headers begin.
        append_head_tail(area_first, area_last, area_in_header_);
        break;
    case BLOCK_MOB:
        start_mob();
        break;
    case BLOCK_OBJ:
        start_obj();
        break;
    case BLOCK_ROOM:
        start_room();
        break;
    default:
        break;
    }
}

void InAreaFormat::finit_block()
{
    if (current == BLOCK_AREA && area_in_header_)
        finish_header();
    else if (current == BLOCK_MOB && mob_)
        finish_mob();
    else if (current == BLOCK_OBJ && obj_)
        finish_obj();
    else if (current == BLOCK_ROOM && room_)
        finish_room();
}

// A climate that cannot finish its setup abandons the file by throwing an int. When no header was
// finished, area_ is null and there is nothing to set up.
void InAreaFormat::end()
{
    if (area_ && area_->climate && !area_->climate->finish_setup(area_))
        throw 1;
}

// Tries the text keys, then the number keys, then those that need a call of their own. A key still
// unmatched goes to the climate record, whose answer is returned.
bool InAreaFormat::read_area_key()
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
    // The limits handed to get_val: vnums start at 1, and uid may use the whole non-negative range
    // of its int field.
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
        // The text is read and dropped: the key is accepted, but nothing in the area changes.
        get_str_static(false);
    } else {
        return read_climate_key();
    }
    return true;
}

// The header does not know these itself: the climate record reads its own.
bool InAreaFormat::read_climate_key()
{
    return area_in_header_->climate->read_key(*this, key());
}

void InAreaFormat::finish_header()
{
    AREA_DATA* area = area_in_header_;
    // Equal bounds pass: vnum_min 100 with vnum_max 100 is an area of one vnum.
    if (area->max_vnum < area->min_vnum)
        fail("FIN::finit_block: error in vnum_min/vnum_max.");
    if (area->max_level < area->min_level)
        fail("FIN::finit_block: error in level_min/level_max.");
    const uint64_t flags = uint64_t(area->flags);
    // The mask has only 32 bits, so the high half is carried over separately; a plain AND would
    // clear it. In the low half 0x403 becomes 0x001, since the mask lacks 0x400 and 0x002.
    area->flags = int64_t((flags & ~uint64_t(0xFFFFFFFF)) | (flags & AREA_EDITING_FLAGS_MASK));
    multifile = area->flags & AREA_MULTIFILE;
    area_ = area;
    // Ownership ends here: with this pointer cleared the destructor no longer deletes the finished
    // area, which later blocks reach through area_.
    area_in_header_ = nullptr;
    // Done last, when both names have been read, because a combined English name replaces the
    // Russian one.
    AREA_DATA::complete_names(area);
}

int load_tagged_area(const char* path)
{
    InAreaFormat reader(path);
    return reader.get_file(path);
}
