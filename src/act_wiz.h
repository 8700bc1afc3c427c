// The immortals' commands that act on the world: moving, loading, purging,
// cloning, forcing, echoes, restoring and taking over mobiles.
#pragma once

#include <string>

struct CHAR_DATA;

// The answer of force when the command takes a player's secret.
constexpr const char* FORCE_SECRET_REFUSED = "You cannot force a player to do that.\r\n";
// The most objects one "load obj N.name" makes: each is a record in the
// world, and a mistyped count must not stall the game making millions.
constexpr int LOAD_OBJECTS_MAX = 100;
// What load obj answers for an "N." count above it.
constexpr const char* LOAD_TOO_MANY = "Не больше 100 предметов за раз.\r\n";
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

// "room <vnum|name>", "obj <name>", "mob <name>", or anything: a character,
// then a room, then an object. Null when nothing is found.
ROOM_INDEX_DATA* locate_room(CHAR_DATA* ch, const char* text);

// Harmful affects gone, damnation lifted, points full, on its feet.
void restore_char(CHAR_DATA* healer, CHAR_DATA* target);

// Whether the immortal's trust allows a copy of the object: never of a
// limited one, else by its level and cost.
bool may_clone_object(CHAR_DATA* ch, OBJ_DATA* obj);
// Copies into copy every object inside source that may be cloned, with its
// own contents.
void clone_contents(CHAR_DATA* ch, OBJ_DATA* source, OBJ_DATA* copy);

// What a listener named in a smote reads: its name becomes "you", its
// name with "'s" "your". At most 4607 characters.
std::string smote_text_for(const char* text, const char* name);

// The world statistics that stat shows by sub-command: the damage by level,
// the materials, an area, the exits between an area and the rest, and the
// ways into a room.
bool stat_damage(CHAR_DATA* ch, char* argument);
bool stat_material(CHAR_DATA* ch, char* argument);
bool stat_area(CHAR_DATA* ch, char* argument);
bool stat_area_exits(CHAR_DATA* ch, char* argument);
bool stat_exits(CHAR_DATA* ch, char* argument);

struct COMMAND_DATA;
// The rows of the table that are switched off or hold switched-off
// sub-commands, the sub-commands listed below their row, indent + 2.
void list_disabled_commands(CHAR_DATA* ch, const COMMAND_DATA* table, int indent);

// While engaged, the player, gods, Russian-name and account folders of the
// path table are the test server's; every exit puts the old ones back.
// Engaging twice changes nothing more.
class TestServerPaths {
public:
    explicit TestServerPaths(bool engage = true);
    ~TestServerPaths();
    TestServerPaths(const TestServerPaths&) = delete;
    TestServerPaths& operator=(const TestServerPaths&) = delete;
    void engage();
    void restore();

private:
    static constexpr int SLOTS = 4;
    const char* saved_[SLOTS] = {};
    bool engaged_ = false;
};
// With the test server's folders engaged: the player saved there with
// "test" among his granted commands (only in that copy), his Russian-name
// file and his account.
void copy_profile_to_test_server(CHAR_DATA* player);
// A copy on the test server for a tester who has none there; false, with
// a message, when the player is not found or trusted above ch.
bool sync_tester_profile(CHAR_DATA* ch, const char* name);
// Removes the player's file, gods file, Russian-name file and account file
// (in the test server's folders when asked); false when there was no
// player file.
bool delete_profile_files(CHAR_DATA* player, bool on_test_server);
// The names in the player folder (the test server's when asked), for
// free_dir_list; null when it cannot be read.
char** list_profile_files(bool test_server);
