// Paths over the room graph and the mobiles that hunt along them.
#pragma once

#include <cstdint>
#include <string>

struct CHAR_DATA;
struct ROOM_INDEX_DATA;

// The act bit of a mobile that walks toward its hunted character.
constexpr int64_t ACT_HUNTER = 0x40000000;

// Steps 0..5 are the exits; 6 + k enters the portal at position k of the
// room's object list.
constexpr int PATH_FIRST_PORTAL_STEP = 6;
constexpr int PATH_LAST_STEP = 255;
// The rooms one search of the hunters and the walking strings records.
constexpr int PATH_ROOM_LIMIT = 40000;
// A walking string longer than this gives up.
constexpr size_t PATH_TEXT_LIMIT = 4588;

// The first step from one room toward another, or -1. A negative limit
// ignores closed doors and bounds the rooms recorded by its absolute value.
// The character (may be null) must see the rooms it walks through.
int find_path(int start_vnum, int target_vnum, CHAR_DATA* ch, int limit, bool stay_in_area, bool allow_homes);

// The walking string from one room to another ("nne;enter 2.portal;u"), or
// a text beginning with "#" when there is none.
std::string path_to_commands(CHAR_DATA* ch, ROOM_INDEX_DATA* from, ROOM_INDEX_DATA* to, bool stay_in_area,
                             bool allow_homes);

// The first step of a hunter from its room toward another, as find_path
// gives it with doors ignored and homes allowed; inside SharedPathSearches
// from a search shared by the hunters of that room who see what it sees.
int hunter_first_step(CHAR_DATA* mobile, ROOM_INDEX_DATA* target_room, bool stay_in_area);

// Tells the searches kept for reuse that something they read changed: an
// exit or a door, a room, or the objects lying in a room.
void room_graph_changed();
// Frees what the searches keep between calls (a world area went).
void forget_path_searches();

// While one lives (one mobile update), hunters of the same prey who see the
// same rooms share one search, kept until the room graph changes; outside
// one, every hunter searches alone.
class SharedPathSearches {
public:
    SharedPathSearches();
    ~SharedPathSearches();
    SharedPathSearches(const SharedPathSearches&) = delete;
    SharedPathSearches& operator=(const SharedPathSearches&) = delete;
};

// "3ne" for "nnne": a run of equal characters as its count and the character.
std::string compress_path_runs(const std::string& path);

// One step of a hunting mobile: a spell it lacks, or a step toward its
// target and the threat when it arrives.
void hunt(CHAR_DATA* mobile);
// The hunter threatens and attacks its target in its room; with
// may_transport a mage instead carries itself to the target's area.
// Whether it acted.
bool hunt_arrival(CHAR_DATA* mobile, bool may_transport);
