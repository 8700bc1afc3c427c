// The sphere tournament: the maps of sphere.xml, the game of two cults,
// its arena of cloned rooms and the half-spheres' callbacks.
#include "game_sphere.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "act.h"
#include "arguments.h"
#include "building.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "events.h"
#include "fight.h"
#include "fight_rules.h"
#include "grammar.h"
#include "handlers.h"
#include "keywords.h"
#include "labirint.h"
#include "mem.h"
#include "movement.h"
#include "mudstate.h"
#include "objects.h"
#include "paths.h"
#include "random.h"
#include "riding.h"
#include "script_value.h"
#include "skills.h"
#include "stats.h"
#include "template.h"
#include "util.h"
#include "xml.h"

namespace {

constexpr int LEVEL_GAME_ADMIN = 102;
constexpr int64_t PLR_SHOW_QUESTS = 0x8;
// ORed onto the template rooms in build_arena before any of them is cloned. The clones are given
// no flags of their own there.
constexpr int64_t ARENA_TEMPLATE_FLAGS = ROOM_FREE_KILL | ROOM_NO_RECALL | ROOM_NO_QUIT | ROOM_LABYRINTH;
constexpr int HALF_SPHERE_WAIT = 24;
constexpr int CARRIER_WAIT = 12;
// Cells beyond it make no exit of their own east or south.
constexpr int LAST_LINKED_LINE = 48;

const char* const CULT_NAMES[2] = {"культ {RAgnis{x", "культ {BKsara{X"};

// Checks for null, validity and a prototype before reading the vnum, so callers can pass any list
// entry or script argument straight in.
bool is_half_sphere(const OBJ_DATA* obj)
{
    return obj && obj->valid && obj->prototype &&
           (obj->prototype->vnum == SPHERE_AGNIS_VNUM || obj->prototype->vnum == SPHERE_KSARA_VNUM);
}

// The cult whose half-sphere it is.
int cult_of(const OBJ_DATA* obj)
{
    return obj->prototype->vnum == SPHERE_AGNIS_VNUM ? 0 : 1;
}

// Follows next_content, so it serves both a character's inventory and a room's contents. It does
// not look inside containers.
OBJ_DATA* first_half_sphere(OBJ_DATA* list)
{
    for (OBJ_DATA* obj = list; obj; obj = obj->next_content)
        if (is_half_sphere(obj))
            return obj;
    return nullptr;
}

// The suffix completes a Russian past form: "Убит" becomes "Убита" for a female, stays "Убит" for
// a male and becomes "Убито" for anything else.
const char* ending_by_sex(int sex)
{
    return sex == SEX_FEMALE ? "а" : sex == SEX_MALE ? "" : "о";
}

// One static form serves every viewer, so info sets its target first and clears it last. Lines are
// printed by their index here: 0 and 1 are the cult headers, 2 the energy, 3 one member, 4 the
// ticks left and 5 the map. Adding or moving a line means changing the numbers in info.
TextTemplate& info_form()
{
    static TextTemplate form("Культ {RAgnis{x:$f_\n"
                             "Культ {BKsara{x:$f_\n"
                             "Энергия: $A___ очк$a\n"
                             "$B__________$b_{x\n"
                             "Осталось: $C_ тик$c\n"
                             "Карта: {W$D________________________________________________{x\n");
    return form;
}

// A handler counts as the same only if both its event name and its function match. The index is
// tested for being non-negative before it is used in event_signature_table.
bool has_callback(Event* events, const char* event, EventCallback callback)
{
    if (!events)
        return false;
    for (EventHandler* handler : events->handlers)
        if (handler && handler->event_index >= 0 && handler->callback == callback &&
            !strcmp(event_signature_table[handler->event_index].name, event))
            return true;
    return false;
}

// Each kind once on the prototype, whatever the number of tournaments.
bool prepare_half_sphere_prototypes()
{
    for (int vnum : {SPHERE_AGNIS_VNUM, SPHERE_KSARA_VNUM}) {
        OBJ_INDEX_DATA* proto = get_obj_index(vnum);
        if (!proto) {
            log_bug("Can't find flag index.");
            return false;
        }
        if (!proto->events)
            proto->events = NEW_RECORD Event(EVENTS_OBJECT);
        const std::pair<const char*, EventCallback> callbacks[] = {
            {"GIVE", sphere_on_give}, {"DROP", sphere_on_drop}, {"GET", sphere_on_get}};
        for (const auto& [event, callback] : callbacks)
            if (!has_callback(proto->events, event, callback))
                proto->events->AddEventCallback(event, 100, "", callback);
    }
    return true;
}

// Text rows of one level: after each line break, carriage returns and
// blanks are skipped; the part before the first break is no row.
const char* read_level(SphereMap& map, int level, const char* text)
{
    const char* at = strchr(text, '\n');
    int row = 0;
    while (at) {
        ++at;
        while (*at == '\r' || *at == ' ')
            ++at;
        const char* end = strchr(at, '\n');
        size_t length = end ? size_t(end - at) : strlen(at);
        while (length > 0 && (at[length - 1] == '\r' || at[length - 1] == ' ' || at[length - 1] == '\t'))
            --length;
        // The piece after the last line break is no row if it is empty, which is what a closing
        // tag on its own line leaves behind.
        if (length > 0 || end) {
            if (row >= SPHERE_MAP_SIZE) {
                // Past the last row, one empty line is tolerated as long as no further line break
                // follows it. Text there is an error.
                if (length > 0 || (end && strchr(end + 1, '\n')))
                    return "Too many lines in sphere map";
            } else {
                if (length > size_t(SPHERE_MAP_SIZE))
                    return "Too long line in sphere map";
                // The terminator goes at index length, which may equal SPHERE_MAP_SIZE, so a grid
                // row needs room for one character more than that.
                memcpy(map.grid[level][row], at, length);
                map.grid[level][row][length] = 0;
            }
        }
        ++row;
        at = end;
    }
    return nullptr;
}

// Counts the cells that will take a vnum from base_vnum + 4 upward. The four letters A to D have
// fixed vnums and '.' is no room. An unknown letter is counted too, because build_arena spends a
// vnum on it even though it makes no room.
int ordinary_rooms(const SphereMap& map)
{
    int count = 0;
    for (const auto& level : map.grid)
        for (const auto& row : level)
            for (const char* cell = row; *cell; ++cell)
                if (!strchr(".ABCD", *cell))
                    ++count;
    return count;
}

// The template room a map letter is cloned from, or 0 for a letter with no room. C and D, the
// sources of the two cults, share one template, and so do A and B, their respawn rooms; within a
// pair the rooms differ by the vnum build_arena gives them.
int template_of(char cell)
{
    switch (cell) {
    case 'C':
    case 'D':
        return 90900;
    case 'A':
    case 'B':
        return 90902;
    case 'E':
        return 90901;
    case 'F':
        return 90903;
    case 'G':
        return 90904;
    case 'H':
        return 90905;
    default:
        return 0;
    }
}

} // namespace

std::vector<SphereMap>& sphere_maps()
{
    static std::vector<SphereMap> maps;
    return maps;
}

// Raw pointers to the running games. tick adds a game once its arena is ready; finish and the
// destructor take it out. The object callbacks find their game through this list.
std::vector<SPHERE*>& started_spheres()
{
    static std::vector<SPHERE*> started;
    return started;
}

void forget_sphere_maps()
{
    sphere_maps().clear();
    GameManager::instance().unschedule("sphere");
}

// Can be run again, since the old maps and the old schedule are dropped first. If the document has
// the wrong root, it returns with no maps and nothing scheduled. A faulty map is logged and
// skipped without affecting the others.
void load_sphere_maps()
{
    note_boot_step("load_sphere_maps");
    forget_sphere_maps();
    XmlFile document(mud.path[PATH_SPHERE_FILE], "");
    if (!document.check_root("sphere_maps"))
        return;
    for (XmlNode* node : document.root()->children()) {
        if (strcmp(node->name(), "sphere_map"))
            continue;
        SphereMap map;
        const char* fault = nullptr;
        bool levels_fit = true;
        for (XmlNode* field : node->children()) {
            if (!strcmp(field->name(), "name")) {
                char name[50];
                // Longer names are cut to 49 bytes.
                snprintf(name, sizeof name, "%s", field->text());
                map.name = name;
            } else if (!strcmp(field->name(), "num")) {
                map.levels = field->int_text();
            } else if (!strcmp(field->name(), "level")) {
                const int n = field->int_attribute("n");
                // The attribute counts levels from 1 and the grid from 0. A number out of range
                // only sets a flag here, so that the map can be rejected after its name has been
                // read for the log, in whatever order the fields come.
                if (n < 1 || n > SPHERE_MAP_LEVELS) {
                    levels_fit = false;
                    continue;
                }
                // The first error found is the one reported; later levels do not overwrite it.
                if (const char* error = read_level(map, n - 1, field->text()))
                    fault = fault ? fault : error;
            }
        }
        if (fault) {
            log_bug("%s", fault);
            continue;
        }
        if (!levels_fit || map.levels < 1 || map.levels > SPHERE_MAP_LEVELS) {
            log_bug("Sphere map '%s' skipped: its levels are numbered outside 1..5.", map.name.c_str());
            continue;
        }
        // Each ordinary room needs its own vnum after the four fixed ones, and in_arena accepts
        // offsets up to 99 only, so the count has to be limited before the map is offered for
        // play.
        if (ordinary_rooms(map) > SPHERE_MAX_ROOMS) {
            log_bug("Sphere map '%s' skipped: more than %d rooms.", map.name.c_str(), SPHERE_MAX_ROOMS);
            continue;
        }
        sphere_maps().push_back(map);
    }
    GameManager::instance().schedule(new SPHERE, 8340);
}

// ---------------------------------------------------------------------------

SPHERE::~SPHERE()
{
    std::vector<SPHERE*>& started = started_spheres();
    started.erase(std::remove(started.begin(), started.end(), this), started.end());
}

// Makes a game in the waiting state and announces it, but does not register it: admin adds it to
// the GameManager itself, and spawn hands it back to its caller. Returns null for a bad level
// range or when no map is loaded.
SPHERE* SPHERE::create(int min, int max)
{
    if (min <= 0 || min >= max || max > 110 || sphere_maps().empty())
        return nullptr;
    SPHERE* game = new SPHERE;
    game->state = 0;
    game->ticks_left = 5;
    game->duration = 60;
    game->min_level = min;
    game->max_level = max;
    // The game points into the vector and holds no copy, so the pointer is good only as long as
    // sphere_maps() is left unchanged.
    game->map = &sphere_maps()[size_t(number_range(0, int(sphere_maps().size()) - 1))];
    char text[128];
    snprintf(text, sizeof text, "Объявляется турнир для {W%d{x - {W%d{x уровней.", min, max);
    game->announce(text);
    return game;
}

// Chooses a level range from the players now online and creates a game for it, or returns null.
// Nothing starts when quests are switched off, when a reboot is 0 to 30 ticks of the countdown
// away, or when a sphere game already covers any level from 1 to 101.
GAME* SPHERE::spawn()
{
    if ((mud_state & MUD_NO_GQUESTS) || (reboot_countdown >= 0 && reboot_countdown <= 30))
        return nullptr;
    GameManager& games = GameManager::instance();
    for (int level = 1; level <= 101; ++level)
        if (games.game_for_level(level, "sphere"))
            return nullptr;
    int count[102] = {};
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        CHAR_DATA* ch = d->character;
        // Levels outside 1 to 101 are dropped here, which also keeps the index into count within
        // its 102 entries.
        if (d->nanny || !ch || !ch->pcdata || ch->level < 1 || ch->level > 101)
            continue;
        if (ch->trust > 101 || games.game_of_char(ch) || ch->pcdata->pk_group <= 1)
            continue;
        ++count[ch->level];
    }
    std::vector<int> candidates;
    // Treats each level j as a possible lower bound and adds up the players from j upward while
    // levels_in_range accepts the pair. At least six are needed for j to become a candidate.
    for (int j = 1; j <= 93; ++j) {
        int players = 0;
        for (int k = j; k <= 101 && levels_in_range(j, k, true); ++k)
            players += count[k];
        if (players > 5)
            candidates.push_back(j);
    }
    if (candidates.empty())
        return nullptr;
    const int low = candidates[size_t(number_range(0, int(candidates.size()) - 1))];
    // The width is a tenth of the lower level, held between 4 and 8. Level 20 gives 2, raised to
    // 4, so 20-24; level 50 gives 5, so 50-55; level 93 gives 9, cut to 8, so 93-101.
    const int high = std::min(101, low + std::min(std::max(low / 10, 4), 8));
    return create(low, high);
}

// Returns 0 for Agnis, 1 for Ksara and -1 for an outsider or null. The same number is added to
// base_vnum to reach a cult's source and to base_vnum + 2 to reach its respawn room.
int SPHERE::team_of(CHAR_DATA* ch) const
{
    if (!ch)
        return -1;
    if (std::find(agnis_members.begin(), agnis_members.end(), ch) != agnis_members.end())
        return 0;
    if (std::find(ksara_members.begin(), ksara_members.end(), ch) != ksara_members.end())
        return 1;
    return -1;
}

// False until state becomes 1, so the callbacks ignore the arena while it is being built and
// filled. The area pointer is compared as well as the vnum, so a room with a fitting number in
// another area does not count.
bool SPHERE::in_arena(const ROOM_INDEX_DATA* room) const
{
    return state == 1 && arena && room && room->area == arena && room->vnum - base_vnum >= 0 &&
           room->vnum - base_vnum <= 99;
}

// The word is parsed before membership and the lock are checked, so a wrong word gets the list of
// options in every case.
void SPHERE::join(CHAR_DATA* ch, const char* argument)
{
    char buffer[256];
    snprintf(buffer, sizeof buffer, "%s", argument ? argument : "");
    char word[128];
    split_first_word(buffer, word);
    int cult;
    if (keyword_matches(ch, word, "agnis|агнис"))
        cult = 0;
    else if (keyword_matches(ch, word, "ksara|ксара"))
        cult = 1;
    else if (keyword_matches(ch, word, "random|случайно"))
        cult = 2;
    else {
        write_to_char("Возможные параметры: {W{Eagnis{E{Pагнис{P{x, {W{Eksara{E{Pксара{P{x, "
                      "{W{Erandom{E{Pслучайно{P{x.\r\n",
                      ch);
        return;
    }
    if (team_of(ch) != -1) {
        write_to_char("Ты уже участвуешь в противостоянии стихий.\r\n", ch);
        return;
    }
    if (locked || state == 1) {
        write_to_char("Сейчас присоединиться к турниру нельзя.\r\n", ch);
        return;
    }
    ch->act |= PLR_SHOW_QUESTS;
    char name[GRAM_TEXT_SIZE];
    char text[GRAM_TEXT_SIZE + 64];
    snprintf(text, sizeof text, "%s присоединяется к турниру.", ch->bilingual_name(name, 'i', false));
    // Sent before the player is put on a list, so the newcomer sees only the personal message
    // below.
    tell_participants(text);
    write_to_char("Ты присоединяешься к противостоянию стихий.\r\n", ch);
    // A random choice evens out the sides: with 3 in Agnis and 2 in Ksara the player goes to
    // Ksara. Only equal sides are decided by chance.
    if (cult == 2) {
        if (ksara_members.size() < agnis_members.size())
            cult = 1;
        else if (agnis_members.size() < ksara_members.size())
            cult = 0;
        else
            cult = number_range(0, 1);
    }
    (cult == 0 ? agnis_members : ksara_members).push_back(ch);
}

// The sources are base_vnum for Agnis and base_vnum + 1 for Ksara, which is what cult_of gives as
// an offset. If the room is not found, the half-sphere stays where it is.
void SPHERE::send_home(OBJ_DATA* half_sphere)
{
    ROOM_INDEX_DATA* source = get_room_index(base_vnum + cult_of(half_sphere));
    if (source)
        half_sphere->into_room(source);
}

void SPHERE::leave(CHAR_DATA* ch)
{
    const int team = team_of(ch);
    if (team == -1) {
        write_to_char("Но ты не участвуешь в этом противостоянии стихий!\r\n", ch);
        return;
    }
    std::vector<CHAR_DATA*>& members = team == 0 ? agnis_members : ksara_members;
    // Removed before the message goes out, so that the others are told and the leaver is not.
    members.erase(std::remove(members.begin(), members.end(), ch), members.end());
    char name[GRAM_TEXT_SIZE];
    char text[GRAM_TEXT_SIZE + 64];
    snprintf(text, sizeof text, "%s покидает турнир.", ch->bilingual_name(name, 'i', false));
    tell_participants(text);
    // Before the start nobody has been moved and no half-sphere exists, so leaving the list is
    // enough.
    if (state != 1)
        return;
    // The half-sphere has to go back before the player does, or it would leave the arena in the
    // inventory. Looking for one is enough: on_get lets a member keep only the other cult's half,
    // and build_arena makes one of each.
    if (OBJ_DATA* carried = first_half_sphere(ch->carrying))
        send_home(carried);
    return_to_world(ch);
}

void SPHERE::on_quit(CHAR_DATA* ch)
{
    if (team_of(ch) != -1)
        leave(ch);
}

void SPHERE::return_to_world(CHAR_DATA* ch)
{
    if (!ch || !ch->valid)
        return;
    ch->clear_adrenaline();
    ch->return_from_game_room();
    cease_fighting(ch);
    unlink_rider(ch, true);
}

// Any riding link is cut before the move, so rider and mount are not still tied together when one
// of them changes rooms. Anyone below standing is then woken; do_wake gets a writable empty buffer
// for its argument.
void SPHERE::enter_arena(CHAR_DATA* ch, int vnum)
{
    ROOM_INDEX_DATA* room = get_room_index(vnum);
    if (!room || !ch->valid)
        return;
    unlink_rider(ch, true);
    ch->enter_game_room(room);
    if (ch->position < POS_STANDING) {
        char none[] = "";
        do_wake(ch, none);
    }
}

// While waiting, ticks_left always falls; once running, it falls only if duration is not 0, since
// 0 means no time limit. A game made by create starts at 5, so the first four ticks announce 4, 3,
// 2 and 1 and the fifth either starts or cancels it.
void SPHERE::tick()
{
    if (state == 0 || duration != 0)
        --ticks_left;
    if (state == 0 && ((ticks_left >= 1 && ticks_left <= 5) || ticks_left == 10)) {
        char text[64];
        snprintf(text, sizeof text, "Остаётся %d тик%s до начала.", ticks_left,
                 plural_form(ticks_left, "", "а", "ов"));
        tell_participants(text);
    }
    if (state == 1)
        ++ticks_run;
    if (ticks_left > 0 || (state == 1 && duration == 0))
        return;
    if (state == 1) {
        finish();
        return;
    }
    // Each cult needs at least two members. A cancelled game returns before any arena is built.
    if (agnis_members.size() < 2 || ksara_members.size() < 2) {
        tell_participants("Слишком мало участников - турнир отменяется.");
        GameManager::instance().remove(this);
        return;
    }
    build_arena();
    // Walks a copy, so a change to the member list during the move cannot break the loop.
    for (CHAR_DATA* ch : std::vector<CHAR_DATA*>(agnis_members))
        enter_arena(ch, base_vnum);
    for (CHAR_DATA* ch : std::vector<CHAR_DATA*>(ksara_members))
        enter_arena(ch, base_vnum + 1);
    tell_participants("Турнир начинается!");
    // duration is copied only here. After that, tick looks only at whether it is zero, while
    // ticks_left does the counting.
    ticks_left = duration;
    ticks_run = 0;
    // Set last, when the rooms exist and the players are inside: from this point in_arena can say
    // yes, and once the game is on the started list the callbacks will ask it.
    state = 1;
    started_spheres().push_back(this);
}

// Works in a fixed order: clone area, fixed rooms, ordinary rooms, exits, callbacks, half-spheres.
// Exits need every room to be in cells already, and the half-spheres need the sources to exist.
void SPHERE::build_arena()
{
    ROOM_INDEX_DATA* first_template = get_room_index(SPHERE_AGNIS_VNUM);
    if (!first_template) {
        log_bug("Can't found 90900 room");
        return;
    }
    arena = create_clone_area(first_template->area, nullptr, base_vnum, base_vnum + 100,
                              base_vnum - SPHERE_AGNIS_VNUM);
    for (int vnum = SPHERE_AGNIS_VNUM; vnum <= SPHERE_LAST_TEMPLATE_VNUM; ++vnum)
        if (ROOM_INDEX_DATA* room = get_room_index(vnum))
            room->room_flags |= ARENA_TEMPLATE_FLAGS;

    static ROOM_INDEX_DATA* cells[SPHERE_MAP_LEVELS][SPHERE_MAP_SIZE][SPHERE_MAP_SIZE];
    // The array is static and still holds the room pointers of the previous arena, so it must be
    // cleared before use.
    memset(cells, 0, sizeof cells);
    // Clones one cell's room and records it in cells. An unknown letter or a failed clone leaves a
    // null there, which the linking below treats just like '.'.
    auto make = [&](int l, int r, int c, int vnum) {
        const int template_vnum = template_of(map->grid[l][r][c]);
        if (!template_vnum) {
            log_bug("Unknown type in sphere_map: '%c'", map->grid[l][r][c]);
            return;
        }
        ROOM_INDEX_DATA* room = create_room_clone(arena, get_room_index(template_vnum), vnum, true);
        if (!room)
            return;
        // The map makes every way of the arena.
        for (int direction = 0; direction < MAX_DIRECTIONS; ++direction)
            delete room->exit[direction];
        cells[l][r][c] = room;
    };
    const int levels = map ? std::min(map->levels, SPHERE_MAP_LEVELS) : 0;
    // The position in this string is the offset from base_vnum: C is 0 and D is 1, the sources; A
    // is 2 and B is 3, the respawn rooms. send_home, on_kill and try_fuse all rely on this order.
    static const char FIXED[] = "CDAB";
    for (int l = 0; l < levels; ++l)
        for (int r = 0; r < SPHERE_MAP_SIZE; ++r)
            for (int c = 0; c < SPHERE_MAP_SIZE && map->grid[l][r][c]; ++c)
                if (const char* fixed = strchr(FIXED, map->grid[l][r][c]))
                    make(l, r, c, base_vnum + int(fixed - FIXED));
    // Ordinary rooms are numbered level by level, row by row, in reading order, starting after the
    // four fixed offsets.
    int next = base_vnum + 4;
    for (int l = 0; l < levels; ++l)
        for (int r = 0; r < SPHERE_MAP_SIZE; ++r)
            for (int c = 0; c < SPHERE_MAP_SIZE && map->grid[l][r][c]; ++c) {
                const char cell = map->grid[l][r][c];
                if (cell != '.' && !strchr(FIXED, cell))
                    make(l, r, c, next++);
            }

    // Respawn rooms are one-way. No exit is made into them, so an enemy cannot walk in, while
    // their own exits out are still linked.
    auto respawn = [&](ROOM_INDEX_DATA* room) {
        return room->vnum == base_vnum + 2 || room->vnum == base_vnum + 3;
    };
    for (int l = 0; l < levels; ++l)
        for (int r = 0; r < SPHERE_MAP_SIZE; ++r)
            for (int c = 0; c < SPHERE_MAP_SIZE; ++c) {
                ROOM_INDEX_DATA* room = cells[l][r][c];
                if (!room)
                    continue;
                struct Step {
                    bool allowed;
                    int l, r, c, direction;
                };
                // Rows grow southward and columns eastward, and the next level is up. From row 3,
                // column 5, direction 0 leads to row 2 and direction 1 to column 6 of the same
                // level. The allowed flag is tested before cells is read, which keeps the index
                // inside the array.
                const Step steps[] = {{r > 0, l, r - 1, c, 0},
                                      {c <= LAST_LINKED_LINE, l, r, c + 1, 1},
                                      {r <= LAST_LINKED_LINE, l, r + 1, c, 2},
                                      {c > 0, l, r, c - 1, 3},
                                      {l + 1 < SPHERE_MAP_LEVELS, l + 1, r, c, 4},
                                      {l > 0, l - 1, r, c, 5}};
                for (const Step& step : steps) {
                    if (!step.allowed)
                        continue;
                    ROOM_INDEX_DATA* neighbour = cells[step.l][step.r][step.c];
                    if (!neighbour || respawn(neighbour))
                        continue;
                    link_rooms(room, step.direction, neighbour, respawn(room));
                }
            }

    if (!prepare_half_sphere_prototypes())
        return;
    for (int vnum : {base_vnum, base_vnum + 1}) {
        ROOM_INDEX_DATA* source = get_room_index(vnum);
        // The area check keeps the callback off a room that merely has the same vnum but is not
        // part of this arena.
        if (!source || source->area != arena)
            continue;
        // A list of its own: clone rooms otherwise share the template's.
        Event::Release(source->events);
        source->events = NEW_RECORD Event(EVENTS_ROOM);
        source->events->AddEventCallback("DROP", 100, "", sphere_source_on_drop);
    }
    for (int cult = 0; cult < 2; ++cult) {
        ROOM_INDEX_DATA* source = get_room_index(base_vnum + cult);
        OBJ_INDEX_DATA* proto = get_obj_index(cult == 0 ? SPHERE_AGNIS_VNUM : SPHERE_KSARA_VNUM);
        if (!source || !proto)
            continue;
        if (OBJ_DATA* half = create_object(proto, proto->level, false))
            half->into_room(source);
    }
}

// Returns true if these points ended the game. finish has then destroyed the half-spheres, sent
// the members home and deleted the arena, so the caller must stop at once and not touch any of
// them. A limit lowered by admin takes effect the next time someone scores.
bool SPHERE::add_points(int team, int points)
{
    (team == 0 ? agnis_energy : ksara_energy) += points;
    if (agnis_energy >= score_limit || ksara_energy >= score_limit) {
        finish();
        return true;
    }
    return false;
}

// Returns false, with the victim untouched, unless both are members. Otherwise the victim is
// restored instead of dying, the killer's cult gets a point if the cults differ, a carried
// half-sphere falls to the floor, and the victim goes to the respawn room of their own cult.
bool SPHERE::on_kill(CHAR_DATA* killer, CHAR_DATA* victim)
{
    const int victim_team = team_of(victim);
    const int killer_team = team_of(killer);
    if (victim_team == -1 || killer_team == -1)
        return false;
    victim->hit = victim->max_hit;
    victim->mana = victim->max_mana;
    victim->move = victim->max_move;
    victim->reset_affects(false);
    char name[GRAM_TEXT_SIZE];
    victim->bilingual_name(name, 'i', false);
    char text[GRAM_TEXT_SIZE + 128];
    if (killer_team != victim_team) {
        if (add_points(killer_team, 1)) {
            return_to_world(victim);
            return true;
        }
        snprintf(text, sizeof text, "%s - плюс очко. Убит%s {W%s{x.", CULT_NAMES[killer_team],
                 ending_by_sex(victim->sex), name);
        tell_participants(text);
    }
    if (OBJ_DATA* carried = first_half_sphere(victim->carrying)) {
        ROOM_INDEX_DATA* room = victim->in_room;
        // Looked up before the carried half is put down, or the search could find that very half
        // and fuse it with itself.
        OBJ_DATA* lying = room ? first_half_sphere(room->contents) : nullptr;
        if (room)
            carried->into_room(room);
        const bool fused = lying && try_fuse(carried, lying);
        // The fusion may have scored and ended the game. finish leaves state as it is but takes
        // the game off the started list, so the list is what shows it.
        if (state != 1 || std::find(started_spheres().begin(), started_spheres().end(), this) ==
                              started_spheres().end()) {
            return_to_world(victim);
            return true;
        }
        if (!fused) {
            snprintf(text, sizeof text, "%s потерял%s полусферу.", name, ending_by_sex(victim->sex));
            tell_participants(text);
        }
    }
    // Offset 2 for Agnis and 3 for Ksara. If the map has no such room, the victim is returned to
    // the world instead.
    ROOM_INDEX_DATA* respawn = get_room_index(base_vnum + 2 + victim_team);
    if (respawn && in_arena(respawn)) {
        cease_fighting(victim);
        char_to_room(victim, respawn);
    } else {
        return_to_world(victim);
    }
    return true;
}

// Joins two half-spheres lying in the same arena room. The points depend on the room, not on who
// brought them: at offset 0 Agnis gets 3, at offset 1 Ksara does, and anywhere else nobody scores.
// So an Agnis member scores by carrying the Ksara half to the Agnis source while the Agnis half
// lies there.
bool SPHERE::try_fuse(OBJ_DATA* a, OBJ_DATA* b)
{
    if (!is_half_sphere(a) || !is_half_sphere(b) || !a->in_room || a->in_room != b->in_room ||
        !in_arena(a->in_room))
        return false;
    ROOM_INDEX_DATA* room = a->in_room;
    // act needs a character to speak through, so with nobody in the room the message is left out.
    if (CHAR_DATA* witness = room->people)
        act(witness, a, b, TO_ALL, POS_RESTING,
            "$o1 и $O1 слились воедино.\r\nНа миг {Wяркий белый{x свет залил комнату, но затем всё прекратилось.");
    const int offset = room->vnum - base_vnum;
    if (offset == 0 || offset == 1) {
        // If the game ended here, both objects are already destroyed, so they must not be sent
        // home.
        if (add_points(offset, 3))
            return true;
        char text[128];
        snprintf(text, sizeof text, "%s - +3 очка. Создана элементальная сфера.", CULT_NAMES[offset]);
        tell_participants(text);
    }
    send_home(a);
    send_home(b);
    return true;
}

// A member carrying a half-sphere is slowed after moving, and so is everyone up the chain of
// leaders, so that a group cannot pull its carrier along faster. The seen list stops the walk if
// the chain loops back on itself.
void SPHERE::on_move(CHAR_DATA* ch)
{
    if (team_of(ch) == -1 || !first_half_sphere(ch->carrying))
        return;
    std::vector<CHAR_DATA*> seen;
    for (CHAR_DATA* at = ch; at && std::find(seen.begin(), seen.end(), at) == seen.end(); at = at->leader) {
        seen.push_back(at);
        wait_at_least(at, CARRIER_WAIT);
    }
}

// The answers are -1 when the victim is not a member and the game has no say, 0 to forbid and 1 to
// permit. Outsiders may not attack members, nor may members of one cult attack each other. Only
// membership is looked at, not state.
int SPHERE::may_attack(CHAR_DATA* attacker, CHAR_DATA* victim, CHAR_DATA*)
{
    const int victim_team = team_of(victim);
    if (victim_team == -1)
        return -1;
    const int attacker_team = team_of(attacker);
    if (attacker_team == -1)
        return 0;
    return attacker_team != victim_team ? 1 : 0;
}

bool SPHERE::allows_skill(CHAR_DATA* user, CHAR_DATA*, int sn)
{
    return !(team_of(user) != -1 && (sn == gsn_hide || sn == gsn_masquerade || sn == gsn_hole));
}

bool SPHERE::lifts_group_limits(CHAR_DATA* ch)
{
    return ch && !ch->is_npc() && team_of(ch) != -1;
}

// Covers members and also NPCs whose direct master is a member; a master's master is not
// considered.
bool SPHERE::boosts_damage(CHAR_DATA* ch)
{
    if (!ch)
        return false;
    return team_of(ch) != -1 || (ch->is_npc() && ch->master && team_of(ch->master) != -1);
}

// Ends the game in either state. A waiting game is just removed; a running one first announces the
// result and is taken apart. The order matters: half-spheres go before the players so none is
// carried out, and players leave before the rooms they stand in are deleted.
void SPHERE::finish()
{
    if (state == 1) {
        announce(agnis_energy > ksara_energy   ? "Победил культ {RAgnis{x!"
                 : ksara_energy > agnis_energy ? "Победил культ {BKsara{x!"
                                               : "Ничья!");
        // Collected first, because destroying objects while walking object_list would break the
        // walk. The valid check covers one that went away along with an earlier one.
        std::vector<OBJ_DATA*> halves;
        for (OBJ_DATA* obj = object_list; obj; obj = obj->next)
            if (is_half_sphere(obj))
                halves.push_back(obj);
        for (OBJ_DATA* obj : halves)
            if (obj->valid)
                destroy_object(obj);
        std::vector<CHAR_DATA*> members(agnis_members);
        members.insert(members.end(), ksara_members.begin(), ksara_members.end());
        for (CHAR_DATA* ch : members)
            return_to_world(ch);
        std::vector<SPHERE*>& started = started_spheres();
        started.erase(std::remove(started.begin(), started.end(), this), started.end());
        delete arena;
        arena = nullptr;
    }
    GameManager::instance().remove(this);
}

void SPHERE::info(CHAR_DATA* viewer)
{
    TextTemplate& form = info_form();
    form.set_target(viewer);
    char name[GRAM_TEXT_SIZE];
    for (int cult = 0; cult < 2; ++cult) {
        // Sources exist only while the game runs, so the "(S)" mark, shown when a cult's half lies
        // at its own source, stays empty before the start.
        ROOM_INDEX_DATA* source = state == 1 ? get_room_index(base_vnum + cult) : nullptr;
        bool home = false;
        if (source)
            for (OBJ_DATA* obj = source->contents; obj; obj = obj->next_content)
                if (is_half_sphere(obj) && cult_of(obj) == cult)
                    home = true;
        form.set('f', home ? "(S)" : "", TEMPLATE_LEFT);
        form.print_line(cult);
        for (CHAR_DATA* member : cult == 0 ? agnis_members : ksara_members) {
            const char* mark = "";
            // The colour of the mark tells whose half-sphere is carried, not which cult the
            // carrier belongs to.
            for (OBJ_DATA* obj = member->carrying; obj; obj = obj->next_content)
                if (is_half_sphere(obj))
                    mark = cult_of(obj) == 0 ? "{R(!){x" : "{B(!){x";
            form.set('B', member->colored_name_for(name, viewer, 'i', false), TEMPLATE_LEFT);
            form.set('b', mark, TEMPLATE_LEFT);
            form.print_line(3);
        }
        const int energy = cult == 0 ? agnis_energy : ksara_energy;
        form.set('A', energy);
        form.set('a', plural_form(energy, "о", "а", "ов"), TEMPLATE_LEFT);
        form.print_line(2);
        form.print_line(-1);
    }
    // A running game with no time limit has no remaining time to show.
    if (!(state == 1 && duration == 0)) {
        form.set('C', ticks_left);
        form.set('c', plural_form(ticks_left, "", "а", "ов"), TEMPLATE_LEFT);
        form.print_line(4);
    }
    form.set('D', map ? map->name.c_str() : "", TEMPLATE_LEFT);
    form.print_line(5);
    form.set_target(nullptr);
}

// Serves both the scheduled prototype, known by ticks_left being -1, and real games. "start" works
// only on the prototype, "lock" and "limit" only on a real game, and all three need trust above
// 101.
void SPHERE::admin(CHAR_DATA* ch, const char* argument)
{
    char buffer[512];
    snprintf(buffer, sizeof buffer, "%s", argument ? argument : "");
    char word[128], a[64], b[64];
    char* rest = split_first_word(buffer, word);
    const bool prototype = ticks_left == -1;
    const bool admin = trust_level(ch) > 101;
    if (admin && prototype && keyword_matches(ch, word, "start|начать")) {
        rest = split_first_word(rest, a);
        split_first_word(rest, b);
        const int min = atoi(a), max = atoi(b);
        // The same conditions make create return null; they are tested here first so that each
        // gets its own message.
        if (min <= 0 || min >= max || max > 110) {
            write_to_char("Введите допустимый диапазон уровней.\r\n", ch);
            return;
        }
        if (sphere_maps().empty()) {
            write_to_char("Не найдено ни одной карты.\r\n", ch);
            return;
        }
        // An arena's cloned rooms take up vnums in this range, so a room already standing there
        // stops a new game from being made.
        if (get_room_index(SPHERE_BASE_VNUM)) {
            write_to_char("Комната 91000 уже существует.\r\n", ch);
            return;
        }
        SPHERE* game = create(min, max);
        if (!game) {
            write_to_char("Турнир создать не удалось.\r\n", ch);
            return;
        }
        char line[128];
        snprintf(line, sizeof line, "Турнир для %d-%d уровней создан.\r\n", min, max);
        write_to_char(line, ch);
        GameManager::instance().add(game);
        return;
    }
    if (admin && !prototype && keyword_matches(ch, word, "lock|заблокировать")) {
        locked = !locked;
        write_to_char(locked ? "Теперь присоединиться к игре нельзя.\r\n" : "Снова можно присоединиться к игре.\r\n",
                      ch);
        return;
    }
    if (admin && !prototype && keyword_matches(ch, word, "limit|предел")) {
        rest = split_first_word(rest, a);
        split_first_word(rest, b);
        char line[128];
        if (keyword_matches(ch, a, "score|очки")) {
            // atoi gives 0 for text that is not a number. A score limit of 0 ends the game at the
            // next points scored, and a time of 0 means no time limit.
            score_limit = atoi(b);
            snprintf(line, sizeof line, "Предел установлен в %d очков.\r\n", score_limit);
        } else if (keyword_matches(ch, a, "time|время")) {
            duration = atoi(b);
            snprintf(line, sizeof line, "Длительность игры установлена в %d тиков.\r\n", duration);
        } else {
            snprintf(line, sizeof line, "Допустимые аргументы: {C{Escore{E{Pочки{P{x, {C{Etime{E{Pвремя{P{x.\r\n");
        }
        write_to_char(line, ch);
        return;
    }
    if (!admin)
        write_to_char("Неизвестный параметр.\r\n", ch);
    else if (prototype)
        write_to_char("Допустимые аргументы: {C{Estart{E{Pначать{P{x.\r\n", ch);
    else
        write_to_char("Допустимые аргументы: {C{Elimit{E{Pпредел{P{x, {C{Elock{E{Pзаблокировать{P{x.\r\n", ch);
}

// ---------------------------------------------------------------------------
// Callbacks

int SPHERE::on_get(OBJ_DATA* obj, CHAR_DATA* ch)
{
    if (!ch || !in_arena(ch->in_room))
        return -1;
    const int team = team_of(ch);
    const int cult = cult_of(obj);
    if (team != -1 && cult != team) {
        char name[GRAM_TEXT_SIZE];
        gram_string(name, obj->short_descr, 'i');
        sentence_case(name);
        char text[GRAM_TEXT_SIZE + 32];
        snprintf(text, sizeof text, "%s захвачена!", name);
        tell_participants(text);
        wait_at_least(ch, HALF_SPHERE_WAIT);
        return 0;
    }
    if (team != -1 && ch->in_room->vnum != base_vnum + team) {
        act(ch, obj, nullptr, TO_ROOM, POS_RESTING,
            "$o1 в руках $c2 мгновенно вспыхивает и растворяется в дружеской стихии.");
        act(ch, obj, nullptr, TO_CHAR | TO_SELF, POS_RESTING,
            "$o1 в твоих руках мгновенно вспыхивает и растворяется в дружеской стихии.");
        send_home(obj);
        char name[GRAM_TEXT_SIZE];
        gram_string(name, obj->short_descr, 'i');
        sentence_case(name);
        char text[GRAM_TEXT_SIZE + 32];
        snprintf(text, sizeof text, "%s возвращена к источнику.", name);
        tell_participants(text);
        wait_at_least(ch, HALF_SPHERE_WAIT);
        return 1;
    }
    act(ch, obj, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Тебе не удаётся схватить $o4.");
    act(ch, obj, nullptr, TO_ROOM, POS_RESTING, "$c1 пытается схватить $o4, но неудачно.");
    return 1;
}

namespace {

// The started tournaments as they stand; each is looked up again before
// it is asked, since an answer may end one.
template <typename Asks>
int ask_started(Asks asks)
{
    GameManager::Busy busy(GameManager::instance());
    const std::vector<SPHERE*> started = started_spheres();
    for (SPHERE* game : started) {
        const std::vector<SPHERE*>& now = started_spheres();
        if (std::find(now.begin(), now.end(), game) == now.end())
            continue;
        const int answer = asks(game);
        if (answer != -1)
            return answer;
    }
    return 0;
}

// The type is checked before the cast, so a missing or different first argument gives null.
OBJ_DATA* object_argument(const Vector<ScriptValue>& args)
{
    return args.empty() || args[0].GetType() != SVT_OBJ ? nullptr : static_cast<OBJ_DATA*>(args[0].GetPointer());
}

} // namespace

ScriptValue sphere_on_get(const Vector<ScriptValue>& args)
{
    OBJ_DATA* obj = object_argument(args);
    CHAR_DATA* ch = args.size() > 1 ? args[1].GetChar() : nullptr;
    if (!is_half_sphere(obj) || !ch)
        return ScriptValue(0);
    return ScriptValue(ask_started([&](SPHERE* game) { return game->on_get(obj, ch); }));
}

// A half-sphere can be dropped only at one of the two sources; elsewhere in the arena the drop is
// stopped with 1. It can still end up on another floor when its carrier is killed, since on_kill
// moves it there directly.
ScriptValue sphere_on_drop(const Vector<ScriptValue>& args)
{
    CHAR_DATA* ch = args.size() > 1 ? args[1].GetChar() : nullptr;
    if (!ch)
        return ScriptValue(0);
    return ScriptValue(ask_started([&](SPHERE* game) {
        if (!game->in_arena(ch->in_room))
            return -1;
        const int offset = ch->in_room->vnum - game->base_vnum;
        if (offset == 0 || offset == 1)
            return 0;
        act(ch, object_argument(args), nullptr, TO_CHAR | TO_SELF, POS_RESTING,
            "$o1 свободно проходит сквозь твои пальцы, не причиняя вреда.");
        return 1;
    }));
}

// Handing a half-sphere over is refused everywhere in the arena, sources included, so it changes
// hands only by being picked up.
ScriptValue sphere_on_give(const Vector<ScriptValue>& args)
{
    CHAR_DATA* giver = args.size() > 1 ? args[1].GetChar() : nullptr;
    if (!giver)
        return ScriptValue(0);
    return ScriptValue(ask_started([&](SPHERE* game) {
        if (!game->in_arena(giver->in_room))
            return -1;
        act(giver, object_argument(args), nullptr, TO_CHAR | TO_SELF, POS_RESTING,
            "$o1 свободно проходит сквозь твои пальцы, не причиняя вреда.");
        return 1;
    }));
}

// Runs on the source rooms and gets the dropped object as its third argument. It looks for a half
// of the other cult on the floor and fuses the two, which is how points are made at a source. The
// result is always 0, whatever the games answered.
ScriptValue sphere_source_on_drop(const Vector<ScriptValue>& args)
{
    CHAR_DATA* ch = args.size() > 1 ? args[1].GetChar() : nullptr;
    OBJ_DATA* dropped = args.size() > 2 && args[2].GetType() == SVT_OBJ
                            ? static_cast<OBJ_DATA*>(args[2].GetPointer())
                            : nullptr;
    if (!ch || !is_half_sphere(dropped))
        return ScriptValue(0);
    ask_started([&](SPHERE* game) {
        if (!game->in_arena(ch->in_room))
            return -1;
        for (OBJ_DATA* obj = ch->in_room->contents; obj; obj = obj->next_content)
            if (obj != dropped && is_half_sphere(obj) && cult_of(obj) != cult_of(dropped)) {
                game->try_fuse(dropped, obj);
                // try_fuse has moved or destroyed both objects by now, so next_content can no
                // longer be followed.
                break;
            }
        return 0;
    });
    return ScriptValue(0);
}
