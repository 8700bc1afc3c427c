// A tiny world for world-model tests: two areas, a few rooms with exits,
// object and mobile prototypes, and two players. Everything it made is
// released when it goes, so the memory class counters return to where they
// were.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "mem.h"

struct AREA_DATA;
struct CHAR_DATA;
struct CLAN_DATA;
struct EXIT_DATA;
struct EXTRA_DESCR_DATA;
struct MOB_INDEX_DATA;
struct OBJ_DATA;
struct OBJ_INDEX_DATA;
struct RACE_DATA;
struct RESET_DATA;
struct ROOM_INDEX_DATA;

// Deletes every area (with its rooms) and every mobile and object prototype.
void release_areas_and_prototypes();
// Deletes the help entries and help areas an area file brought, and forgets
// the file being read.
void release_area_helps();
// Replaces a record's shared text field with a copy of the text.
void set_text(char*& field, const std::string& text);

// A penalty of the kind without end for the player, imposed without a save.
void impose_penalty(CHAR_DATA* ch, int kind);
// The player's penalties gone, without a save.
void lift_penalties(CHAR_DATA* ch);

class TinyWorld {
public:
    TinyWorld();
    ~TinyWorld();
    TinyWorld(const TinyWorld&) = delete;
    TinyWorld& operator=(const TinyWorld&) = delete;

    // "Midgaard" (3000..3099): the temple 3001 north of the square 3002,
    // the market 3005 east of the square, the altar 3054 up from the temple.
    AREA_DATA* city = nullptr;
    ROOM_INDEX_DATA* temple = nullptr; // 3001, inside
    ROOM_INDEX_DATA* square = nullptr; // 3002, city
    ROOM_INDEX_DATA* market = nullptr; // 3005, city
    ROOM_INDEX_DATA* altar = nullptr;  // 3054, inside

    // "Forest" (5000..5099): the glade 5000 east of the market, the
    // thicket 5001 north of the glade. Both outdoor (sector forest).
    AREA_DATA* forest = nullptr;
    ROOM_INDEX_DATA* glade = nullptr;   // 5000
    ROOM_INDEX_DATA* thicket = nullptr; // 5001

    // The clan "Guardians", on the clan list.
    CLAN_DATA* clan = nullptr;

    // Races, in the race list: "human" (the player race) and "wolf".
    RACE_DATA* human = nullptr;
    RACE_DATA* wolf_race = nullptr;

    // Mobile prototypes.
    MOB_INDEX_DATA* shopkeeper_proto = nullptr; // 3000, city, with a shop
    MOB_INDEX_DATA* wolf_proto = nullptr;       // 5000, forest, female
    MOB_INDEX_DATA* horse_proto = nullptr;      // 3091, city, female, a mount

    // Object prototypes (city area).
    OBJ_INDEX_DATA* coins_proto = nullptr;  // 3010, money
    OBJ_INDEX_DATA* arrows_proto = nullptr; // 3011, a heap (plural)
    OBJ_INDEX_DATA* bag_proto = nullptr;    // 3012, container (female)
    OBJ_INDEX_DATA* torch_proto = nullptr;  // 3013, light (male)
    OBJ_INDEX_DATA* sword_proto = nullptr;  // 3014, weapon limited to 1
    OBJ_INDEX_DATA* chair_proto = nullptr;  // 3090, furniture (male): sit and rest on it

    // Players in the square: Ivan ("Иван||а|у|а|ом|е", male, level 10) and
    // Maria ("Мари|я|и|и|ю|ей|и", female, level 12, damned). Both read
    // Russian.
    CHAR_DATA* ivan = nullptr;
    CHAR_DATA* maria = nullptr;

    // Makes the area a copy of a dungeon template made for a game, or an
    // ordinary area again; the world's end forgets the template.
    void make_dungeon_copy(AREA_DATA* area, bool copy);

    // A new area at the end of the area list, without rooms (the boot needs
    // the mansion area, lowest vnum 400000).
    AREA_DATA* add_area(const std::string& name, const std::string& rus_name, int min_vnum, int max_vnum);
    // The area of the built-in rooms and objects (vnums 1..99): the void
    // (1), the idle room (2) and the corpse prototypes of mobiles (10) and
    // players (11), short "труп||а|у||ом|е %s".
    AREA_DATA* add_limbo();
    // A new room of the area (sector inside), without exits.
    ROOM_INDEX_DATA* add_room(AREA_DATA* area, int vnum, const std::string& name);
    // A new dark room of the area (sector inside, ROOM_DARK), without exits.
    ROOM_INDEX_DATA* add_dark_room(AREA_DATA* area, int vnum, const std::string& name);
    // A one-way exit with its flags (EX_*), the door's declinable keywords
    // and a description; to may be null.
    EXIT_DATA* add_exit(ROOM_INDEX_DATA* from, int direction, ROOM_INDEX_DATA* to, int64_t flags = 0,
                        const std::string& keyword = "", const std::string& description = "");
    // An extra description at the head of a room's or an object's list (a
    // record the keywords already match gets the text instead).
    void add_extra_descr(EXTRA_DESCR_DATA*& list, const std::string& keywords, const std::string& description);
    // A new object prototype of the area.
    OBJ_INDEX_DATA* add_obj_proto(AREA_DATA* area, int vnum, int type, const std::string& keywords,
                                  const std::string& short_descr);
    // A new mobile prototype of the area (male, of the wolf race, level 10).
    MOB_INDEX_DATA* add_mob_proto(AREA_DATA* area, int vnum, const std::string& keywords,
                                  const std::string& short_descr);
    // The body parts and remains a death leaves (12..19, 32..45, 55..63) in
    // the area: short "част|ь|и|и|ь|ью|и %s", long "Часть %s лежит здесь.";
    // the heart 13 is food, "сердц|е|а|у|е|ем|е %s (100% свежее)".
    void add_body_part_protos(AREA_DATA* area);

    // A reset at the end of the room's reset list.
    RESET_DATA* add_reset(ROOM_INDEX_DATA* room, char command, int arg1, int arg2, int arg3, int arg4);

    // A new player in the room (null: nowhere), reading Russian.
    CHAR_DATA* add_player(const std::string& name, const std::string& rus_name, int sex, int level,
                          ROOM_INDEX_DATA* room);
    // A new mobile of the prototype in the room.
    CHAR_DATA* add_mobile(MOB_INDEX_DATA* proto, ROOM_INDEX_DATA* room);
    // A new object on the floor of the room, or carried by ch; null when its
    // prototype's limit refused it.
    OBJ_DATA* add_object(OBJ_INDEX_DATA* proto, ROOM_INDEX_DATA* room);
    OBJ_DATA* give_object(OBJ_INDEX_DATA* proto, CHAR_DATA* ch);
    // A druid's seed pouch, and a seed of the vnum with its charges put in
    // it (the seed's prototype is made the first time).
    OBJ_DATA* give_seed_pouch(CHAR_DATA* owner);
    OBJ_DATA* add_seed(OBJ_DATA* pouch, int vnum, int charges);
};

// The standard statistics of a mobile of its level (hit points, armour,
// rolls) and no powers; its power rating is computed then, and is 0.
void make_standard_mobile(CHAR_DATA* mobile);

// A native handler of a record's script event (kind: EVENTS_*); the list is
// made on first use and goes with the record.
void add_native_event(Event*& events, int kind, const char* name, EventCallback callback);

// A running genocide tournament with the rule bits (and battlefield, when
// given) whose accepted participants are the players.
WAR_DATA* enlist_in_war(std::initializer_list<CHAR_DATA*> players, int64_t rules, AREA_DATA* area = nullptr);
// Every tournament gone and every player out of them.
void end_wars();
