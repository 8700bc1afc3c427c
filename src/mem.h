// The world records: characters, objects, prototypes, rooms and areas.
#pragma once

#include <cstdint>

#include "memory/clsmanager.h"

struct AREA_DATA;
struct CHAR_DATA;
struct MOB_INDEX_DATA;
struct OBJ_DATA;
struct OBJ_INDEX_DATA;
struct PC_DATA;
struct ROOM_INDEX_DATA;

constexpr int64_t ACT_IS_NPC = 0x1;

// Player configuration bits that the foundation reads.
constexpr uint64_t CONFIG_TRANSLITCMD = 0x2000000000;   // correct the keyboard layout
constexpr uint64_t CONFIG_RUSCMD = 0x8000000000000;     // types and reads Russian
constexpr uint64_t CONFIG_ONELANG = 0x10000000000000;   // one command language only

constexpr int ITEM_CONTAINER = 15;
constexpr int ITEM_MONEY = 20;
constexpr int ITEM_TRASH = 13;

struct AREA_DATA {
    AREA_DATA();
    ~AREA_DATA();

    char* name;
};

struct ROOM_INDEX_DATA {
    ROOM_INDEX_DATA();
    ~ROOM_INDEX_DATA();

    int vnum = 0;
    char* name;
    AREA_DATA* area = nullptr;
};

struct MOB_INDEX_DATA {
    MOB_INDEX_DATA();
    ~MOB_INDEX_DATA();

    int vnum = 0;
};

struct OBJ_INDEX_DATA {
    OBJ_INDEX_DATA();
    ~OBJ_INDEX_DATA();

    int vnum = 0;
    char* name;
    char* short_descr;
    char* description;
    int item_type = ITEM_TRASH;
    int limit = -1; // -1: unlimited
    bool valid = false;
};

struct OBJ_DATA {
    OBJ_DATA();
    ~OBJ_DATA();

    OBJ_DATA* next = nullptr;         // the global object list
    OBJ_DATA* next_content = nullptr; // the list of the place it is in
    OBJ_DATA* contains = nullptr;
    OBJ_DATA* in_obj = nullptr;
    CHAR_DATA* carried_by = nullptr;
    ROOM_INDEX_DATA* in_room = nullptr;
    OBJ_INDEX_DATA* prototype = nullptr;
    char* name;
    char* short_descr;
    char* description;
    int item_type = ITEM_TRASH;
    int value[5] = {};
    int64_t extra_flags = 0;
    bool valid = false;

    // The container (or the object itself) that holds it outermost.
    OBJ_DATA* outermost_container();
};

struct PC_DATA {
    uint64_t config = 0;
};

struct CHAR_DATA {
    CHAR_DATA();
    ~CHAR_DATA();

    CHAR_DATA* next = nullptr; // the global character list
    PC_DATA* pcdata = nullptr; // null for mobiles
    CHAR_DATA* master = nullptr;
    ROOM_INDEX_DATA* in_room = nullptr;
    MOB_INDEX_DATA* prototype = nullptr;
    char* name;
    int64_t act = ACT_IS_NPC;
    bool valid = false;

    bool is_npc() const { return (act & ACT_IS_NPC) != 0; }
};

extern CHAR_DATA* char_list;
extern OBJ_DATA* object_list;

RecordPool<CHAR_DATA>& char_pool();
RecordPool<OBJ_DATA>& object_pool();
