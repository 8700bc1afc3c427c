// The world records: characters, objects, prototypes, rooms and areas.
#pragma once

#include <cstdint>

#include "memory/clsmanager.h"
#include "std/string.h"

struct AREA_DATA;
struct CHAR_DATA;
struct DESCRIPTOR_DATA;
struct MOB_INDEX_DATA;
class NannyObj;
struct OBJ_DATA;
struct OBJ_INDEX_DATA;
struct PC_DATA;
struct ROOM_INDEX_DATA;

constexpr int64_t ACT_IS_NPC = 0x1;
constexpr int64_t PLR_COLOUR = 0x80000; // a player's act bit: colour on

// Channel (comm) bits.
constexpr int64_t COMM_AFK = 0x2000000;

// Positions.
constexpr int POS_DEAD = 0;
constexpr int POS_SLEEPING = 4;
constexpr int POS_RESTING = 5;
constexpr int POS_FIGHTING = 7;
constexpr int POS_STANDING = 8;

// Sexes.
constexpr int SEX_NEUTRAL = 0;
constexpr int SEX_MALE = 1;
constexpr int SEX_FEMALE = 2;
constexpr int SEX_PLURAL = 3;

// Trust from which a character is immortal.
constexpr int LEVEL_IMMORTAL = 102;

// Player configuration: the first option word in the low 32 bits, the
// second in the high ones.
constexpr uint64_t CONFIG_CAN_BEEP = 0x80;
constexpr uint64_t CONFIG_COMPACT = 0x400;              // no blank line before the prompt
constexpr uint64_t CONFIG_PROMPT = 0x1000;              // show the prompt
constexpr uint64_t CONFIG_LINEFEED = 0x4000000000;      // extra line ends for clients that do not echo
constexpr uint64_t CONFIG_MATH = 0x800000000000;        // fight figures line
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
    String prompt;
    String battle_prompt;
    String prompt_prefix; // the "%s" of the default prompt
    String after_prompt;  // written behind the prompt
    int lines = 22;       // pager page length; 0 means no limit
    int account_number = 0; // 0: no account
    String account_name;
};

struct CHAR_DATA {
    CHAR_DATA();
    ~CHAR_DATA();

    CHAR_DATA* next = nullptr; // the global character list
    PC_DATA* pcdata = nullptr; // null for mobiles
    CHAR_DATA* master = nullptr;
    CHAR_DATA* fighting = nullptr;
    DESCRIPTOR_DATA* desc = nullptr;
    ROOM_INDEX_DATA* in_room = nullptr;
    MOB_INDEX_DATA* prototype = nullptr;
    char* name;
    int64_t act = ACT_IS_NPC;
    int64_t comm = 0;
    int level = 0;
    int sex = SEX_NEUTRAL;
    int position = POS_STANDING;
    int wait = 0;  // pulses before its next command
    int timer = 0; // idle ticks
    int hit = 20, max_hit = 20;
    int mana = 100, max_mana = 100;
    int move = 100, max_move = 100;
    bool valid = false;

    bool is_npc() const { return (act & ACT_IS_NPC) != 0; }
};

// The repeat collapser of one connection: identical consecutive lines are
// held and written once with their count.
struct REPEAT_COLLAPSER {
    char* line = nullptr; // 4608 bytes, made on first use
    int length = 0;       // characters of the current line
    int held_length = 0;  // length of the held line, 0 when none
    int count = 0;        // times the held line came
};

// One client connection.
struct DESCRIPTOR_DATA {
    static constexpr int INPUT_SIZE = 4096;
    static constexpr int INPUT_USED = 4086; // never filled beyond this
    static constexpr int COMMAND_SIZE = 1024;
    static constexpr int OUTPUT_START_SIZE = 2000;

    DESCRIPTOR_DATA();
    ~DESCRIPTOR_DATA();
    DESCRIPTOR_DATA(const DESCRIPTOR_DATA&) = delete;
    DESCRIPTOR_DATA& operator=(const DESCRIPTOR_DATA&) = delete;

    DESCRIPTOR_DATA* next;
    CHAR_DATA* character;
    CHAR_DATA* own_character; // the player's own body while switched
    const struct CodePage* codepage;
    char* host; // the name in logs
    char* ip;   // the peer address, dotted decimal
    uint16_t reserved;
    int socket;
    NannyObj* nanny; // the login dialogue; null once playing
    bool open;
    bool had_input;
    bool keep_line;
    bool may_act;
    char input[INPUT_SIZE];
    char command[COMMAND_SIZE];
    char last_command[COMMAND_SIZE];
    int repeat_count;
    char* output;
    int output_size;
    int output_length;
    REPEAT_COLLAPSER collapser;
    char* pager_text;
    const char* pager_point;
    char* walk_text;
    char* walk_point;
    String* editor_text; // the text the line editor writes back to
    String editor_buffer;
    bool boost_taken;
    int port_kind;
    char injected_input[INPUT_SIZE];
    char* session_token;

    // The player's own character, through a switch.
    CHAR_DATA* original() const { return own_character ? own_character : character; }
};

extern CHAR_DATA* char_list;
extern OBJ_DATA* object_list;

RecordPool<CHAR_DATA>& char_pool();
RecordPool<OBJ_DATA>& object_pool();
RecordPool<DESCRIPTOR_DATA>& connection_pool();
