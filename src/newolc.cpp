// Writing areas in the tagged format: one file, or a folder of files for a
// multi-file area, every key left out whose value the reader would assume.
#include "newolc.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "comm.h"
#include "db.h"
#include "flags.h"
#include "fout.h"
#include "mem.h"
#include "newolc_containers.h"
#include "util.h"
#include "weather.h"
#include "wizard_walls.h"

namespace {

constexpr int64_t AREA_FOR_TRANSLATION = int64_t(1) << 33;
constexpr int64_t AREA_ROOMS_CHANGED = int64_t(1) << 36;
constexpr int64_t AREA_MOBS_CHANGED = int64_t(1) << 37;
// Run-time area bits that never go to a file: changed, loading, 4, the
// translation mark, stay_area, 35 and the two change marks.
constexpr int64_t AREA_UNSAVED_FLAGS = (int64_t(1) << 0) | (int64_t(1) << 2) | (int64_t(1) << 4) |
                                       (int64_t(0x1F) << 33);
// An object prototype already written into a home file of this save.
constexpr int64_t ITEM_IN_HOME_FILE = int64_t(1) << 47;
// A home whose rooms still have to go to its own file.
constexpr int64_t HOME_PENDING_WRITE = 0x8;

const char* const UNKEPT_VERSION = "Version $Id: $";

void write_header(FOUT& out, AREA_DATA* area, bool translation)
{
    FOUT::set_block("#AREAQEV", -1);
    out.put_format("#AREAQEV\r\n");
    // A combined name, as an old header leaves it, is written split: the
    // reader would split it, and the next save would differ.
    String english;
    String russian(area->rus_name ? area->rus_name : "");
    split_combined_name(area->name, english, russian);
    out.put_str("eng", english.c_str(), nullptr);
    out.put_str("rus", russian.c_str(), nullptr);
    if (!translation) {
        out.put_flags("flag", area->flags & ~AREA_UNSAVED_FLAGS, area_flag_table, 0);
        out.put_int("vnum_min", area->min_vnum, 0);
        out.put_int("vnum_max", area->max_vnum, 0);
        out.put_int("level_min", area->min_level, 1);
        out.put_int("level_max", area->max_level, 101);
        out.put_str("message", area->reset_message, nullptr);
        out.put_str("credits", area->credits, nullptr);
        out.put_str("where", area->location_text, nullptr);
        if (area->climate)
            area->climate->write(out);
        out.put_int("uid", area->uid_counter, 0);
        out.put_int("recall", area->recall_vnum, 0);
        if (area->events)
            area->events->Write(&out);
    }
    if (!server_options.keep_versions)
        out.put_str("ver", UNKEPT_VERSION, nullptr);
    else
        out.put_str("ver", area->version_text, nullptr);
    out.newline();
}

void write_mobs(FOUT& out, AREA_DATA* area, bool translation)
{
    for (int vnum = area->min_vnum; vnum <= area->max_vnum && vnum > 0; ++vnum)
        if (MOB_INDEX_DATA* mob = get_mob_index(vnum))
            write_mob_block(out, mob, translation);
}

// A raw section: the reader takes the text up to "#~" less the character
// before it, so the text is followed by one line feed of its own.
void write_raw_section(FOUT& out, const char* tag, const String& text)
{
    if (!text.length())
        return;
    FOUT::set_block(tag, -1);
    out.put_format("%s\r\n", tag);
    out.put_buf(text.c_str(), text.length());
    out.put_format("\n#~\r\n\r\n");
}

void write_scripts(FOUT& out, AREA_DATA* area, bool translation)
{
    if (translation)
        return;
    write_raw_section(out, "#EVENTS", area->event_text);
    write_raw_section(out, "#LUA", area->lua_text);
}

void write_end(FOUT& out)
{
    FOUT::set_block("", -1);
    out.put_format("#END\r\n");
}

// One whole file; a failure leaves the old file as it was.
template <typename Body>
bool write_one_file(const std::string& path, Body body)
{
    FOUT out;
    try {
        out.open(path.c_str());
        body(out);
        write_end(out);
        out.close(false);
        return true;
    } catch (int) {
        out.close(true);
        return false;
    }
}

bool is_item_reset(char command)
{
    return command == 'P' || command == 'O' || command == 'G' || command == 'E' || command == 'S';
}

std::string home_file_name(const HOME_DATA* home, const std::string& folder, bool translation)
{
    if (!translation && home->area_file_name && *home->area_file_name)
        return home->area_file_name;
    return folder + "/home_" + std::to_string(home->room ? home->room->vnum : 0) + ".are";
}

// The rooms of one home, its first room first, then the objects their
// resets load that no other home file of this save holds yet.
void write_home(FOUT& out, AREA_DATA* area, HOME_DATA* home, bool translation)
{
    const ROOM_INDEX_DATA* previous = nullptr;
    auto belongs = [&](ROOM_INDEX_DATA* room) { return room->home == home && room != home->room; };
    if (home->room && home->room->area == area) {
        write_room_block(out, home->room, previous, translation);
        previous = home->room;
    }
    for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area)
        if (belongs(room)) {
            write_room_block(out, room, previous, translation);
            previous = room;
        }
    auto write_objects = [&](ROOM_INDEX_DATA* room) {
        for (RESET_DATA* reset = room->resets; reset; reset = reset->next) {
            if (!is_item_reset(reset->command))
                continue;
            OBJ_INDEX_DATA* obj = get_obj_index(reset->arg1);
            if (!obj || obj->area != area || (obj->extra_flags & ITEM_IN_HOME_FILE))
                continue;
            write_obj_block(out, obj, translation);
            obj->extra_flags |= ITEM_IN_HOME_FILE;
        }
    };
    if (home->room && home->room->area == area)
        write_objects(home->room);
    for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area)
        if (belongs(room))
            write_objects(room);
}

void clear_home_marks(AREA_DATA* area)
{
    for (int vnum = area->min_vnum; vnum <= area->max_vnum && vnum > 0; ++vnum)
        if (OBJ_INDEX_DATA* obj = get_obj_index(vnum))
            obj->extra_flags &= ~ITEM_IN_HOME_FILE;
}

bool write_folder_area(AREA_DATA* area, const std::string& target, bool changed_only, bool translation)
{
    const size_t dot = target.rfind('.');
    const size_t slash = target.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        // The reader would not find the folder either.
        log_bug("write_area_files: file extension not found in '%s'.", target.c_str());
        return false;
    }
    const std::string folder = target.substr(0, dot);
    // A folder that is not there yet (a translation copy, an area just made
    // multi-file) is made rather than failing every file in it.
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        log_bug("write_area_files: can not create folder '%s'.", folder.c_str());

    bool ok = write_one_file(target, [&](FOUT& out) { write_header(out, area, translation); });

    if (!changed_only || (area->flags & AREA_MOBS_CHANGED)) {
        if (write_one_file(folder + "/mobs.are", [&](FOUT& out) { write_mobs(out, area, translation); }))
            area->flags &= ~AREA_MOBS_CHANGED;
        else
            ok = false;
    }
    if (!changed_only)
        ok &= write_one_file(folder + "/events.are", [&](FOUT& out) { write_scripts(out, area, translation); });

    if (!changed_only || (area->flags & AREA_ROOMS_CHANGED)) {
        const bool rooms_written = write_one_file(folder + "/rooms.are", [&](FOUT& out) {
            const ROOM_INDEX_DATA* previous = nullptr;
            for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area) {
                if (is_gray_walls_room(room))
                    continue;
                if (room->home) {
                    room->home->flags |= HOME_PENDING_WRITE;
                    continue;
                }
                write_room_block(out, room, previous, translation);
                previous = room;
            }
        });
        if (rooms_written)
            area->flags &= ~AREA_ROOMS_CHANGED;
        else
            ok = false;
        for (;;) {
            HOME_DATA* home = nullptr;
            for (ROOM_INDEX_DATA* room = area->rooms; room && !home; room = room->next_in_area)
                if (room->home && (room->home->flags & HOME_PENDING_WRITE))
                    home = room->home;
            if (!home)
                break;
            home->flags &= ~HOME_PENDING_WRITE;
            ok &= write_one_file(home_file_name(home, folder, translation),
                                 [&](FOUT& out) { write_home(out, area, home, translation); });
        }
    }

    if (changed_only) {
        clear_home_marks(area);
        return ok;
    }
    ok &= write_one_file(folder + "/objs.are", [&](FOUT& out) {
        for (int vnum = area->min_vnum; vnum <= area->max_vnum && vnum > 0; ++vnum) {
            OBJ_INDEX_DATA* obj = get_obj_index(vnum);
            if (!obj)
                continue;
            if (obj->extra_flags & ITEM_IN_HOME_FILE)
                obj->extra_flags &= ~ITEM_IN_HOME_FILE;
            else
                write_obj_block(out, obj, translation);
        }
    });
    // A failed objs.are leaves marks behind that the next save would
    // take for home objects.
    clear_home_marks(area);
    return ok;
}

} // namespace

bool write_area_files(AREA_DATA* area, bool changed_only)
{
    bool ok = true;
    if (area->flags & AREA_FULLSAVE)
        ok = save_area_containers(area, false);
    const bool translation = area->flags & AREA_FOR_TRANSLATION;
    const std::string target = translation ? std::string("for_translate_") + area->file_name : area->file_name;

    if (area->flags & AREA_MULTIFILE) {
        ok &= write_folder_area(area, target, changed_only, translation);
    } else {
        ok &= write_one_file(target, [&](FOUT& out) {
            write_header(out, area, translation);
            write_mobs(out, area, translation);
            for (int vnum = area->min_vnum; vnum <= area->max_vnum && vnum > 0; ++vnum)
                if (OBJ_INDEX_DATA* obj = get_obj_index(vnum))
                    write_obj_block(out, obj, translation);
            const ROOM_INDEX_DATA* previous = nullptr;
            for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area) {
                if (is_gray_walls_room(room))
                    continue;
                write_room_block(out, room, previous, translation);
                previous = room;
            }
            write_scripts(out, area, translation);
        });
    }
    clear_file_context();
    return ok;
}

void save_all_areas()
{
    bool ok = true;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (strstr(area->file_name, ".are"))
            ok &= write_area_files(area, false);
    if (!ok)
        log_bug("[ FATAL ] Not all areas were saved successfully.");
    clear_file_context();
}

void save_area_by_file_name(const char* file, bool translate)
{
    for (AREA_DATA* area = area_first; area; area = area->next) {
        if (strcmp(area->file_name, file) != 0)
            continue;
        const int64_t flags = area->flags;
        if (translate)
            area->flags |= AREA_FOR_TRANSLATION;
        write_area_files(area, false);
        area->flags = (area->flags & ~AREA_FOR_TRANSLATION) | (flags & AREA_FOR_TRANSLATION);
    }
}
