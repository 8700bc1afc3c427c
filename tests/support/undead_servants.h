// Undead servants for tests: a necromancer with the servant skills and
// servants of a chosen rank, made the way the pet file links loaded ones.
#pragma once

struct CHAR_DATA;
struct ROOM_INDEX_DATA;
class TinyWorld;

// The mobile prototype servants are made of (vnum 3077 in the city, "труп
// волка"), made on first use.
struct MOB_INDEX_DATA;
MOB_INDEX_DATA* undead_servant_proto(TinyWorld& w);

// An evil player flagged necromancer, at the level, in the room, knowing consume,
// mind contact, vast contact and far contact at 100% (the skills answer
// from level 40 on).
CHAR_DATA* make_necromancer(TinyWorld& w, const char* name, const char* rus_name, int level, ROOM_INDEX_DATA* room);

// A servant of the rank (0 skeleton .. 9 lich) given the name, in the room:
// linked into undead_list, modes UNDEAD_OBEYS | UNDEAD_ASSIST, in its
// master's group with master set (master may be null: no master).
CHAR_DATA* make_undead_servant(TinyWorld& w, CHAR_DATA* master, int rank, const char* name, ROOM_INDEX_DATA* room);

// Every servant leaves the world, so undead_list is empty again.
void remove_undead_servants();
