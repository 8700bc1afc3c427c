// Persistent containers: their files read lazily and written back, the
// object update's free-save-unload cycle and the boot check.
#include "newolc_containers.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "fin.h"
#include "fout.h"
#include "fread.h"
#include "mem.h"
#include "mudstate.h"
#include "objects.h"
#include "paths.h"
#include "platform/files.h"
#include "profiler.h"
#include "save.h"
#include "save_files.h"
#include "util.h"

namespace {

// Object records of files without a "#V" line.
constexpr int OLD_CONTAINER_VERSION = 31;

bool has_state(const OBJ_DATA* container, int bits)
{
    return container->prototype->value[1] & bits;
}

void set_state(OBJ_DATA* container, int bits)
{
    container->prototype->value[1] |= bits;
}

void clear_state(OBJ_DATA* container, int bits)
{
    container->prototype->value[1] &= ~bits;
}

void container_path(char* out, size_t size, const OBJ_DATA* container)
{
    snprintf(out, size, "%s%d.sav", mud.path[PATH_CONTAINER_DIR], int(container->container_id));
}

// A missing file is an ordinary empty container, so the open keeps quiet;
// whatever happens, bug lines come back on afterwards.
class QuietBugs {
public:
    QuietBugs() : saved_(bug_logging) { bug_logging = false; }
    ~QuietBugs() { bug_logging = saved_; }
    QuietBugs(const QuietBugs&) = delete;
    QuietBugs& operator=(const QuietBugs&) = delete;

private:
    bool saved_;
};

class ContainerReader : public FIN {
public:
    // True when the file was opened and read, also when the reading stopped
    // early at a damaged part (what came before it stays in the container).
    bool get_CONTAINER(OBJ_DATA* container);

private:
    void read_records(OBJ_DATA* container);
};

bool ContainerReader::get_CONTAINER(OBJ_DATA* container)
{
    char path[FIN_NAME_SIZE];
    container_path(path, sizeof path, container);
    ProfileScope profile("get_CONTAINER");
    try {
        {
            QuietBugs quiet;
            open(path);
        }
        read_records(container);
    } catch (int) {
        close();
        return false;
    }
    close();
    file_context().vnum = container->prototype->vnum;
    return true;
}

void ContainerReader::read_records(OBJ_DATA* container)
{
    clear_object_nest();
    int version = OLD_CONTAINER_VERSION;
    for (;;) {
        const int ch = fread_next_char(file);
        if (ch == '*') {
            fread_skip_line(file);
            continue;
        }
        if (ch != '#') {
            log_bug("fread_obj - unknown tag in loading containers");
            return;
        }
        const char* word = fread_word(file);
        if (!word)
            return;
        if (!text_differs(word, "V")) {
            version = int(fread_int64(file));
        } else if (!text_differs(word, "O")) {
            Fread_obj(nullptr, container, file, version);
        } else if (!text_differs(word, "END")) {
            return;
        } else {
            log_bug("fread_obj: bad section '%s' in loading containers.", word);
            return;
        }
    }
}

// Every object lying in a room of the area.
template <class Visit>
void for_each_room_object(AREA_DATA* area, Visit visit)
{
    for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area)
        for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content)
            visit(obj);
}

bool is_fullsave(const AREA_DATA* area)
{
    return area->flags & AREA_FULLSAVE;
}

// Writes the loaded containers of the full-save areas (all, or only the
// changed ones).
void save_fullsave_areas(bool all)
{
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (is_fullsave(area))
            save_area_containers(area, all);
}

// Reports every file of the containers folder that no persistent container
// lying in a room of a full-save area owns.
void report_dead_containers()
{
    std::set<int64_t> owned;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (is_fullsave(area))
            for_each_room_object(area, [&](OBJ_DATA* obj) {
                if (is_persistent_container(obj))
                    owned.insert(obj->container_id);
            });

    int dead = 0;
    if (char** names = loaddir(mud.path[PATH_CONTAINER_DIR])) {
        for (char** name = names; *name; ++name) {
            const long id = strtol(*name, nullptr, 10);
            if (owned.count(id))
                continue;
            log("Dead container: '%s'. Check and remove it!\n", *name);
            ++dead;
        }
        free_dir_list(names);
    }
    log("Dead containers found: %d\n", dead);
}

} // namespace

bool is_persistent_container(const OBJ_DATA* obj)
{
    return obj && obj->valid && obj->item_type == ITEM_CONTAINER && obj->container_id != 0 && obj->prototype;
}

OBJ_DATA* get_contents(OBJ_DATA* container)
{
    if (!container)
        return nullptr;
    if (is_persistent_container(container)) {
        clear_state(container, CONT_WILLFREE);
        if (!has_state(container, CONT_LOADED)) {
            // Set first: putting the objects read into the container looks
            // inside it again.
            set_state(container, CONT_LOADED);
            ContainerReader reader;
            reader.get_CONTAINER(container);
        }
    }
    return container->contains;
}

OBJ_DATA* mark_container_changed(OBJ_DATA* container)
{
    if (is_persistent_container(container))
        set_state(container, CONT_WILLSAVE);
    return container;
}

void update_container(OBJ_DATA* container)
{
    if (!is_persistent_container(container) || !has_state(container, CONT_LOADED))
        return;
    if (!has_state(container, CONT_WILLFREE)) {
        set_state(container, CONT_WILLFREE);
        return;
    }
    if (has_state(container, CONT_WILLSAVE)) {
        // Stays loaded until a later pass finds it saved and untouched.
        save_character(nullptr);
        return;
    }
    {
        // No extraction by a player: taking off and re-checks are skipped.
        ExtractingScope extracting;
        destroy_object_list(container->contains);
    }
    // Taking the objects out marked the container changed; nothing of it
    // is left to save.
    clear_state(container, CONT_LOADED | CONT_WILLFREE | CONT_WILLSAVE);
}

void forget_destroyed_container(OBJ_DATA* container)
{
    // While another copy stands, the state is still that copy's: cleared,
    // it would read the file a second time into what it already holds.
    if (!is_persistent_container(container) || container->prototype->count > 0)
        return;
    clear_state(container, CONT_LOADED | CONT_WILLFREE | CONT_WILLSAVE);
}

void load_all_containers()
{
    ProfileScope profile("load_all_containers");
    bool any_area = false;
    for (AREA_DATA* area = area_first; area; area = area->next) {
        if (!is_fullsave(area))
            continue;
        any_area = true;
        int read = 0;
        int errors = 0;
        for_each_room_object(area, [&](OBJ_DATA* obj) {
            if (!is_persistent_container(obj) || has_state(obj, CONT_LOADED))
                return;
            set_state(obj, CONT_LOADED);
            log("Loading '%d.sav'\n", int(obj->container_id));
            ContainerReader reader;
            if (reader.get_CONTAINER(obj)) {
                ++read;
                return;
            }
            char path[FIN_NAME_SIZE];
            container_path(path, sizeof path, obj);
            if (file_exists(path)) {
                log("Bad container '%d.sav'\n", int(obj->container_id));
                ++errors;
            }
        });
        log("Checked %d containers (%d had errors)\n", read + errors, errors);
    }
    // Once against every full-save area: checked area by area, the files of
    // the other areas' containers would be called dead.
    if (any_area)
        report_dead_containers();
}

bool FOUT::put_CONTAINER(OBJ_DATA* container)
{
    char path[FIN_NAME_SIZE];
    container_path(path, sizeof path, container);
    CoreSection section("FOUT::put_CONTAINER", path);
    const bool saved = write_whole(path, [this, container] {
        if (container->contains) {
            put_format("#V %d", PLAYER_FILE_VERSION);
            newline();
            newline();
            fwrite_obj(nullptr, container->contains, file_->stream(), 0);
        }
        put_buf("#END", 4);
        newline();
    });
    file_context().vnum = container->prototype->vnum;
    return saved;
}

bool save_area_containers(AREA_DATA* area, bool all)
{
    bool ok = true;
    for_each_room_object(area, [&](OBJ_DATA* obj) {
        if (!is_persistent_container(obj) || !has_state(obj, CONT_LOADED))
            return;
        if (!all && !has_state(obj, CONT_WILLSAVE))
            return;
        clear_state(obj, CONT_WILLSAVE);
        FOUT out;
        if (!out.put_CONTAINER(obj)) {
            // Still changed: unmarked, the next pass would let the contents
            // go with only the old file left.
            set_state(obj, CONT_WILLSAVE);
            ok = false;
        }
    });
    return ok;
}

void save_all_containers()
{
    CoreSection section("save_all_containers", nullptr);
    save_fullsave_areas(true);
}

void save_containers()
{
    CoreSection section("save_containers", nullptr);
    save_fullsave_areas(false);
}
