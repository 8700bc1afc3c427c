// The world boot: the fixed order in which the world is built before the
// first pulse, and the best-affect tables it ends with.
#include "db.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "affects.h"
#include "alchemy.h"
#include "ban.h"
#include "auction.h"
#include "bank.h"
#include "manuals.h"
#include "gquest.h"
#include "rating.h"
#include "building.h"
#include "censor.h"
#include "db2.h"
#include "forms.h"
#include "necros.h"
#include "dungeon.h"
#include "fread.h"
#include "game_sphere.h"
#include "labirint.h"
#include "luavm.h"
#include "mem.h"
#include "flora.h"
#include "mines.h"
#include "mobile_specials.h"
#include "newolc.h"
#include "newolc_containers.h"
#include "newolc_sidetables.h"
#include "object_sequence.h"
#include "paths.h"
#include "murder.h"
#include "vote.h"
#include "music.h"
#include "periodic_standins.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "adventure.h"
#include "random.h"
#include "runes.h"
#include "save.h"
#include "school.h"
#include "script_vars.h"
#include "note.h"
#include "war.h"
#include "service_standins.h"
#include "services.h"
#include "skills.h"
#include "socials.h"
#include "strutil.h"
#include "swear.h"
#include "util.h"
#include "weather.h"

// Boot_db runs the loaders one after another, and their order carries the dependencies: the areas
// are read from a list, then rooms and special areas are looked up among them, exits are linked,
// clans and their members loaded and the areas reset. Some failures end the process, while certain
// missing rooms or areas only leave a null pointer in the globals below. Named steps are reported
// through note_boot_step to an optional observer. Near the end build_best_affects scans the object
// prototypes into this table.
BEST_AFFECT best_affects[BEST_AFFECT_SLOTS][BEST_AFFECT_LEVELS][BEST_AFFECT_LOCATIONS];

bool boot_in_progress;
bool full_scan_in_progress;
bool check_containers_at_boot;
int reboot_countdown = -1;
ROOM_INDEX_DATA* waiting_room;
ROOM_INDEX_DATA* waiting_pets_room;
AREA_DATA* limbo_area;
AREA_DATA* waiting_area;
AREA_DATA* arena_template_area;
AREA_DATA* mine_area;
AREA_DATA* second_special_area;

void (*boot_step_observer)(const char* step);

// Does nothing unless an observer is installed. The text may belong to a temporary string, as in
// offer_tagged_area, so an observer that keeps it must copy it.
void note_boot_step(const char* step)
{
    if (boot_step_observer)
        boot_step_observer(step);
}

namespace {

constexpr int ROOM_VNUM_WAITING_PETS = 93;
constexpr int ROOM_VNUM_TEMPLE = 3001;
constexpr int ROOM_VNUM_ALTAR = 3054;
constexpr int MANSION_AREA_VNUM = 400000;
constexpr int ARENA_TEMPLATE_VNUM = 600000;
constexpr int MINE_AREA_VNUM = 300000;
constexpr int SECOND_SPECIAL_AREA_VNUM = 790000;
// A day and a half of real minutes between automatic reboots.
constexpr int AUTO_REBOOT_MINUTES = 4320;

constexpr int64_t ITEM_NORANDOM = 0x8000000;

// The wear flags after "take" in the order of the wear-flag table, where
// float (bit 16) comes before tail (bit 15).
constexpr int64_t best_affect_slot_flags[BEST_AFFECT_SLOTS] = {
    1LL << 1,  1LL << 2,  1LL << 3,  1LL << 4,  1LL << 5,  1LL << 6,  1LL << 7,  1LL << 8,
    1LL << 9,  1LL << 10, 1LL << 11, 1LL << 12, 1LL << 13, 1LL << 14, 1LL << 16, 1LL << 15,
};
// The position here is the last index of best_affects, so hitroll is column 3; reordering the list
// changes what each column means to readers of the table.
constexpr int best_affect_locations[BEST_AFFECT_LOCATIONS] = {
    APPLY_HIT, APPLY_MANA, APPLY_MOVE, APPLY_HITROLL, APPLY_DAMROLL, APPLY_HEAL_BONUS,
};

// Passes on the tagged reader's answer: read_area_list takes 0 as done, 1 as fatal and anything
// else as a file for the classic reader.
int offer_tagged_area(const char* path)
{
    std::string step = std::string("load_tagged_area ") + path;
    note_boot_step(step.c_str());
    return load_tagged_area(path);
}

// Every file the list names is offered to the tagged reader first; the
// classic reader takes what is not tagged.
void read_area_list(FILE* list)
{
    for (;;) {
        const char* word = fread_word(list);
        // A list without its "$" ends with the file; fread_word has said so.
        if (!word || word[0] == '$')
            return;
        // Only the first character counts: a word starting with #, / or ; drops the rest of its
        // line, just as a word starting with $ ends the list.
        if (word[0] == '#' || word[0] == '/' || word[0] == ';') {
            fread_skip_line(list);
            continue;
        }
        // The word buffer is not ours: a classic reader reads words too.
        char name[1024];
        strzcpy(name, sizeof name, word);
        strzcpy(file_context().name, sizeof file_context().name, name);
        switch (offer_tagged_area(name)) {
        case 0:
            break;
        case 1:
            fatal_exit("Could not load some area");
        default:
            load_area_file(name);
            break;
        }
    }
}

// A list that cannot be opened ends the process here. An empty one passes, and the boot then stops
// in find_well_known_rooms for want of the altar and temple.
void load_area_list()
{
    note_boot_step("area.lst");
    const char* path = mud.path[PATH_AREA_LIST];
    FILE* list = fopen(path, "r");
    if (!list) {
        perror(path);
        fatal_exit("Could not open area.lst");
    }
    read_area_list(list);
    note_boot_step("areas loaded");
    fputs("\rareas loaded                \r", stdout);
    // The text ends in a carriage return, not a newline, so a line-buffered stdout could hold it
    // back without this flush.
    fflush(stdout);
    fclose(list);
}

// Only the altar and the temple are required. The two waiting rooms may stay null, so code using
// them must check.
void find_well_known_rooms()
{
    note_boot_step("well-known rooms");
    altar_room = get_room_index(ROOM_VNUM_ALTAR);
    temple_room = get_room_index(ROOM_VNUM_TEMPLE);
    waiting_room = get_room_index(ROOM_VNUM_WAITING);
    waiting_pets_room = get_room_index(ROOM_VNUM_WAITING_PETS);
    if (!altar_room || !temple_room)
        fatal_exit("Altar or Temple not found.");
}

// Homes live in their own area; the clans that follow need their halls in it.
void find_mansion_area()
{
    note_boot_step("mansion_area");
    mansion_area = nullptr;
    // The loop condition tests mansion_area too, so the first match ends the walk. The lowest vnum
    // must match exactly: an area starting at 400001 is passed over.
    for (AREA_DATA* area = area_first; area && !mansion_area; area = area->next)
        if (area->min_vnum == MANSION_AREA_VNUM)
            mansion_area = area;
    if (!mansion_area)
        fatal_exit("mansion.are is not loaded.");
}

void find_arena_template()
{
    note_boot_step("arena_template_area");
    arena_template_area = nullptr;
    mine_area = nullptr;
    second_special_area = nullptr;
    for (AREA_DATA* area = area_first; area; area = area->next) {
        // No null test here, unlike the two below: of several areas starting at 600000 the last in
        // the list wins, while the other two pointers keep their first match.
        if (area->min_vnum == ARENA_TEMPLATE_VNUM)
            arena_template_area = area;
        // Found with the arena: the other areas the world knows by their vnums.
        if (area->min_vnum == MINE_AREA_VNUM && !mine_area)
            mine_area = area;
        if (area->min_vnum == SECOND_SPECIAL_AREA_VNUM && !second_special_area)
            second_special_area = area;
    }
    find_labyrinth_area();
    find_school_area();
    // Copies of the arena are freed once their contest is over and nobody is inside.
    if (arena_template_area)
        reapable_clone_templates().push_back(arena_template_area);
}

void find_limbo_and_waiting_areas()
{
    note_boot_step("limbo and waiting areas");
    ROOM_INDEX_DATA* limbo = get_room_index(ROOM_VNUM_IDLE);
    ROOM_INDEX_DATA* waiting = get_room_index(ROOM_VNUM_WAITING);
    limbo_area = limbo ? limbo->area : nullptr;
    waiting_area = waiting ? waiting->area : nullptr;
}

// The two path parts are joined with nothing between them, so any separator must already be in one
// of them.
bool data_file_exists(PathSlot slot)
{
    std::string path = std::string(mud.path[PATH_DATA_DIR]) + mud.path[slot];
    return file_exists(path.c_str());
}

// Each of the four is looked at, whatever the others gave.
bool side_files_exist()
{
    note_boot_step("side files");
    bool all = true;
    // The call stands left of && so that it runs even once the result is false; the other way
    // round, the first missing file would stop the remaining checks.
    for (PathSlot slot : {PATH_CLAN_TABLE_FILE, PATH_LIMITS_FILE, PATH_PETITION_FILE, PATH_GQ_STAT_FILE})
        all = data_file_exists(slot) && all;
    return all;
}

// Without its side files the clan member table is rebuilt from every
// player file.
void load_clan_members(bool side_files)
{
    // One missing file of the four is enough to take the slow path below, even when the clan
    // member table itself is there.
    if (side_files) {
        note_boot_step("load_clan_member_table");
        load_clan_member_table();
        note_boot_step("load_petitions");
        load_petitions();
        return;
    }
    log("Can't open clan members's table or limit table! execute old loading procedure...");
    full_scan_in_progress = true;
    note_boot_step("Full_scan");
    Full_scan();
    full_scan_in_progress = false;
    note_boot_step("save_clan_members");
    save_clan_members();
    note_boot_step("save_petitions");
    save_petitions();
}

void seed_random()
{
    note_boot_step("random_seed");
    // The 64-bit count of seconds is split into its low and high halves for the two 32-bit seeds:
    // 4294967298 would give 2 and 1.
    const uint64_t now = uint64_t(wall_seconds());
    random_seed(uint32_t(now), uint32_t(now >> 32));
    random_set_override(0);
}

} // namespace

// Keeps, for each slot, level and location, the largest modifier found and the vnum that gives it.
// The table is zeroed first, so a rebuild forgets earlier results and a modifier of 0 means no
// object qualified.
void build_best_affects()
{
    note_boot_step("best_affects");
    memset(best_affects, 0, sizeof best_affects);
    for (int vnum = 0; vnum <= top_vnum_obj; ++vnum) {
        OBJ_INDEX_DATA* proto = get_obj_index(vnum);
        if (!proto)
            continue;
        if (proto->area && (proto->area->flags & AREA_GODSONLY))
            continue;
        // A negative level has no row.
        if (proto->level < 0 || proto->level >= BEST_AFFECT_LEVELS)
            continue;
        if (proto->limit != -1 || (proto->extra_flags & ITEM_NORANDOM))
            continue;
        int slot = 0;
        // Only the first matching flag counts: an object with bits 1 and 2 goes to slot 0 alone,
        // and one with bits 15 and 16 to slot 14, where bit 16 stands. With no match slot reaches
        // BEST_AFFECT_SLOTS and the object is skipped.
        while (slot < BEST_AFFECT_SLOTS && !(proto->wear_flags & best_affect_slot_flags[slot]))
            ++slot;
        if (slot == BEST_AFFECT_SLOTS)
            continue;
        BEST_AFFECT* row = best_affects[slot][proto->level];
        for (const AFFECT& af : proto->affected) {
            if (af.type != 0)
                continue;
            for (int i = 0; i < BEST_AFFECT_LOCATIONS; ++i) {
                // Strictly greater, starting from zero: penalties never enter, and a tie keeps the
                // lower vnum. With +3 on vnum 500, +5 on 600 and +5 on 700, the cell ends as 5
                // from 600. Two applies of one object to the same location are compared, not
                // added.
                if (af.apply == best_affect_locations[i] && af.modifier > row[i].modifier) {
                    row[i].modifier = af.modifier;
                    row[i].vnum = proto->vnum;
                }
            }
        }
    }
}

namespace {

// A write killed half way leaves its temporary file beside the file it was
// to replace, which stayed whole: the leftover is of no use.
void remove_unfinished_writes()
{
    note_boot_step("remove_unfinished_writes");
    for (const char* directory : {".", mud.path[PATH_PLAYER_DIR], mud.path[PATH_ACCOUNT_DIR]})
        for (const std::string& path : remove_unfinished_replacements(directory))
            log("Boot: removed %s, left by a write that never finished.", path.c_str());
}

} // namespace

void Boot_db()
{
    note_boot_step("register_services");
    register_services();
    note_boot_step("Fread_init");
    Fread_init();
    boot_in_progress = true;
    note_boot_step("read_config");
    read_config();
    remove_unfinished_writes();
    note_boot_step("ObjectSequencerService::instance");
    ObjectSequencerService::instance();
    seed_random();
    check_build_marker();
    note_boot_step("init_skill_table");
    init_skill_table();
    note_boot_step("load_socials");
    load_socials();
    note_boot_step("load_races");
    if (!load_races())
        fatal_exit("Error in race file.");
    note_boot_step("start_game_clock");
    start_game_clock();
    auction_reset();
    wars_init();
    quest_set_epoch();
    note_boot_step("reboot_countdown");
    // Replaces the -1 that means no reboot is pending, so the countdown is set before the areas
    // are read.
    reboot_countdown = AUTO_REBOOT_MINUTES;
    note_boot_step("ScriptVarStore::Load");
    get_script_var_store().Load();
    load_area_list();

    // From here on every step starts with no file being read.
    clear_file_context();
    find_well_known_rooms();
    clear_file_context();
    note_boot_step("load_helps");
    if (!load_helps())
        fatal_exit("Error in help file.");
    clear_file_context();
    note_boot_step("fix_exits");
    // Whatever fix_exits throws over a world it cannot link becomes a fatal exit with a message,
    // not an uncaught exception.
    try {
        fix_exits();
    } catch (...) {
        fatal_exit("Error during link. Abort program.");
    }
    clear_file_context();
    run_area_lua_chunks();
    clear_file_context();
    find_mansion_area();
    check_mansions();
    clear_file_context();
    note_boot_step("load_clans");
    if (!load_clans())
        fatal_exit("Error - at least one clan must be loaded!");
    clear_file_context();
    Rating::instance().load();
    clear_file_context();
    mines_init();
    alchemy_init();
    load_vote();
    clear_file_context();
    Flora::init();
    clear_file_context();
    find_arena_template();
    clear_file_context();
    find_limbo_and_waiting_areas();
    clear_file_context();
    note_boot_step("get_bank");
    get_bank();
    clear_file_context();
    // Asked here but used only by load_clan_members further down, so files that appear or vanish
    // in the steps between do not change the choice.
    const bool side_files = side_files_exist();
    clear_file_context();
    load_notes();
    clear_file_context();
    full_scan_in_progress = false;
    clear_file_context();
    boot_transmutter_forms();
    mark_mobile_specials();
    boot_undead_tables();
    note_boot_step("runes_load");
    runes_load();
    clear_file_context();
    load_clan_members(side_files);
    clear_file_context();
    note_boot_step("load_helpers");
    load_helpers();
    note_boot_step("load_testers");
    load_testers();
    clear_file_context();
    note_boot_step("Convert_objects");
    Convert_objects();
    clear_file_context();
    note_boot_step("load_criminals");
    load_criminals();
    clear_file_context();
    note_boot_step("areas_update");
    {
        // Every numbered object of the first resets would otherwise write
        // the counter file once a hundred objects.
        ObjectSequencerService::HoldSaves hold;
        // The braces end the hold right after the first resets, so it does not cover the later
        // steps.
        areas_update();
    }
    clear_file_context();
    note_boot_step("boot_manuals");
    boot_manuals();
    clear_file_context();
    if (check_containers_at_boot) {
        note_boot_step("load_all_containers");
        load_all_containers();
        note_boot_step("save_all_containers");
        save_all_containers();
    }
    clear_file_context();
    boot_in_progress = false;
    clear_file_context();
    note_boot_step("load_bans");
    load_bans();
    load_music();
    clear_file_context();
    // Must follow Convert_objects, which changes old-format prototypes: built earlier, the table
    // would hold their unconverted values.
    build_best_affects();
    clear_file_context();
    note_boot_step("Murder::load");
    Murder::instance().load();
    clear_file_context();
    note_boot_step("GameManager::schedule");
    GameManager::instance().schedule(new GQ(1), 1860);
    clear_file_context();
    load_dungeon_templates();
    load_sphere_maps();
    clear_file_context();
    note_boot_step("Censor::load");
    get_censor().load();
    note_boot_step("swear_dictionary_load");
    swear_dictionary_load();
    clear_file_context();
    log("World: %d areas, %d rooms, %d mobile prototypes, %d object prototypes, %d resets.", world_totals.areas,
        world_totals.rooms, world_totals.mob_prototypes, world_totals.obj_prototypes, world_totals.resets);
}
