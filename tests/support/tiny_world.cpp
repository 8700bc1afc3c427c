/*
 * Builds a small world in the server's own global lists and takes it down again. The constructor
 * makes areas, linked rooms, races, a clan, prototypes and two players, and the add and give
 * methods extend that for a single test. Since the lists are shared by the whole process, one
 * world at a time may exist, and the destructor has to empty them in order: wars, characters and
 * objects first, then areas and prototypes, then the races and the clan. Free functions beside the
 * class handle penalties, helps, events and wars.
 */
#include "tiny_world.h"

#include "character.h"
#include "db.h"
#include "db2.h"
#include "extra.h"
#include "fair_battles.h"
#include "fight.h"
#include "grammar.h"
#include "level_stats.h"
#include "mem.h"
#include "movement.h"
#include "objects.h"
#include "objlimits.h"
#include "penalty.h"
#include "spells.h"
#include "util.h"
#include "war.h"
#include "dungeon.h"
#include "magic_loot.h"

namespace {

AREA_DATA* make_area(const char* name, const char* rus_name, int min_vnum, int max_vnum)
{
    AREA_DATA* area = NEW_RECORD AREA_DATA;
    set_text(area->name, name);
    set_text(area->rus_name, rus_name);
    area->min_vnum = min_vnum;
    area->max_vnum = max_vnum;
    append_head_tail(area_first, area_last, area);
    return area;
}

ROOM_INDEX_DATA* make_room(AREA_DATA* area, int vnum, const char* name, int sector)
{
    ROOM_INDEX_DATA* room = create_room(area, vnum);
    room->sector = sector;
    set_text(room->name, name);
    return room;
}

// Exits both ways.
void connect(ROOM_INDEX_DATA* from, int direction, ROOM_INDEX_DATA* to)
{
    // Opposite directions pair as 0 with 2, 1 with 3 and 4 with 5: connect(square, 1, market) also
    // makes exit 3 from the market back.
    static const int reverse[MAX_DIRECTIONS] = {2, 3, 0, 1, 5, 4};
    NEW_RECORD EXIT_DATA(from, direction, to, 0);
    NEW_RECORD EXIT_DATA(to, reverse[direction], from, 0);
}

// Races are not released with the areas: the destructor deletes human and wolf_race one by one, so
// a further race made here needs a delete of its own.
RACE_DATA* make_race(const char* name, const char* rus_name, const char* rus_female)
{
    RACE_DATA* race = NEW_RECORD RACE_DATA;
    set_text(race->name, name);
    set_text(race->rus_name, rus_name);
    set_text(race->rus_name_female, rus_female);
    race->pc_race = NEW_RECORD PCRACE_DATA; // statistics 13..18
    race_list.push_back(race);
    return race;
}

OBJ_INDEX_DATA* make_obj_proto(AREA_DATA* area, int vnum, int type, const char* keywords, const char* short_descr,
                               int gender)
{
    OBJ_INDEX_DATA* proto = NEW_RECORD OBJ_INDEX_DATA;
    proto->vnum = vnum;
    proto->area = area;
    proto->item_type = type;
    proto->gender = gender;
    proto->new_format = true;
    set_text(proto->name, keywords);
    set_text(proto->short_descr, short_descr);
    proto->weight = 10;
    index_add_obj(proto);
    return proto;
}

MOB_INDEX_DATA* make_mob_proto(AREA_DATA* area, int vnum, const char* keywords, const char* short_descr, int sex,
                               RACE_DATA* race)
{
    MOB_INDEX_DATA* proto = NEW_RECORD MOB_INDEX_DATA;
    proto->vnum = vnum;
    proto->area = area;
    proto->sex = sex;
    proto->race = race;
    proto->level = 10;
    set_text(proto->name, keywords);
    set_text(proto->short_descr, short_descr);
    char name[GRAM_TEXT_SIZE];
    // The name carries its case endings after bars; gram_string() picks one form, and the result
    // opens the sentence with a capital letter.
    set_text(proto->long_descr, std::string(upper_first(gram_string(name, short_descr, 'i'))) + " стоит здесь.");
    set_proto_stats_from_level(proto);
    index_add_mob(proto);
    return proto;
}

} // namespace

// The text arrives as a std::string, so a char* argument is copied before the old string is
// released, even if it is the field itself. The argument must not be null.
void set_text(char*& field, const std::string& text)
{
    release_string(field);
    field = dup_string(text.c_str());
}

void impose_penalty(CHAR_DATA* ch, int kind)
{
    add_penalty(ch, nullptr, PENALTY_NO_END, kind, nullptr, false);
}

void lift_penalties(CHAR_DATA* ch)
{
    // Each record is unlinked before it is deleted, so the character never points to a dead one.
    // Needs a character with pcdata.
    while (PENALTY_DATA* penalty = ch->pcdata->penalties) {
        ch->pcdata->penalties = penalty->next;
        delete penalty;
    }
}

void release_area_helps()
{
    // Ends because deleting a help takes it off the list; the help areas below have to be stepped
    // by hand.
    while (help_first)
        delete help_first;
    while (help_area_first) {
        HELP_AREA* next = help_area_first->next;
        delete help_area_first;
        help_area_first = next;
    }
    file_area = nullptr;
}

void release_areas_and_prototypes()
{
    // Entries of prototypes that are going mean nothing to the next world.
    LimitTable::instance().clear();
    forget_random_obj_lists();
    magic_loot_pool = MagicLootPool{};
    while (area_first)
        delete area_first;
    // The prototypes go after the areas, bucket by bucket. Both inner loops read the head anew
    // each time and rely on the delete to take the prototype out of its bucket.
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket) {
        while (MOB_INDEX_DATA* proto = mob_index_bucket(bucket))
            delete proto;
        while (OBJ_INDEX_DATA* proto = obj_index_bucket(bucket))
            delete proto;
    }
    // The next world counts its own highest vnums.
    top_vnum_mob = top_vnum_obj = 0;
}

TinyWorld::TinyWorld()
{
    // Order matters: rooms need their area, exits both rooms, prototypes their race, and
    // add_player() the human race and the square to stand in.
    city = make_area("Midgaard", "Мидгаард||а|у||ом|е", 3000, 3099);
    temple = make_room(city, 3001, "Храм", SECT_INSIDE);
    square = make_room(city, 3002, "Площадь", SECT_CITY);
    market = make_room(city, 3005, "Рынок", SECT_CITY);
    altar = make_room(city, 3054, "Алтарь", SECT_INSIDE);
    connect(square, 0, temple);
    connect(square, 1, market);
    connect(temple, 4, altar);
    temple_room = temple;
    altar_room = altar;

    forest = make_area("Forest", "Лес||а|у||ом|у", 5000, 5099);
    glade = make_room(forest, 5000, "Поляна", SECT_FOREST);
    thicket = make_room(forest, 5001, "Чаща", SECT_FOREST);
    connect(market, 1, glade);
    connect(glade, 0, thicket);

    clan = NEW_RECORD CLAN_DATA;
    set_text(clan->name, "Guardians");
    // Set rather than appended, so the clan list has to be empty when a world is made.
    clan_first = clan_last = clan;

    human = make_race("human", "человек||а|у|а|ом|е", "женщин|а|ы|е|у|ой|е");
    wolf_race = make_race("wolf", "вол|к|ка|ку|ка|ком|ке", "волчиц|а|ы|е|у|ей|е");

    shopkeeper_proto = make_mob_proto(city, 3000, "торговец shopkeeper", "торговец||а|у|а|ем|е", SEX_MALE, human);
    shopkeeper_proto->shop = NEW_RECORD SHOP_DATA;
    shopkeeper_proto->shop->keeper = 3000;
    shopkeeper_proto->shop->buy_type[0] = ITEM_LIGHT;
    wolf_proto = make_mob_proto(forest, 5000, "волчица wolf", "волчиц|а|ы|е|у|ей|е", SEX_FEMALE, wolf_race);
    wolf_proto->level = 5;
    // make_mob_proto() worked the figures out for level 10; with the level now 5 they have to be
    // computed again.
    set_proto_stats_from_level(wolf_proto);
    horse_proto = make_mob_proto(city, 3091, "лошадь horse", "лошад|ь|и|и|ь|ью|и", SEX_FEMALE, wolf_race);

    coins_proto = make_obj_proto(city, 3010, ITEM_MONEY, "монеты coins", "монет|ы||ам|ы|ами|ах", SEX_PLURAL);
    arrows_proto = make_obj_proto(city, 3011, ITEM_TRASH, "стрелы arrows", "стрел|ы||ам|ы|ами|ах", SEX_PLURAL);
    arrows_proto->extra_flags |= ITEM_HEAP;
    bag_proto = make_obj_proto(city, 3012, ITEM_CONTAINER, "сумка bag", "сумк|а|и|е|у|ой|е", SEX_FEMALE);
    torch_proto = make_obj_proto(city, 3013, ITEM_LIGHT, "факел torch", "факел||а|у||ом|е", SEX_MALE);
    torch_proto->value[2] = 24;
    sword_proto = make_obj_proto(city, 3014, ITEM_WEAPON, "меч sword", "меч||а|у||ом|е", SEX_MALE);
    // Once the limit is reached create_object() gives null, and so do add_object() and
    // give_object().
    sword_proto->limit = 1;
    chair_proto = make_obj_proto(city, 3090, ITEM_FURNITURE, "стул chair", "стул||а|у||ом|е", SEX_MALE);
    set_text(chair_proto->long_descr, "Стул стоит тут.");
    chair_proto->value[2] = 0x10 | 0x80; // sit on, rest on

    ivan = add_player("Ivan", "Иван||а|у|а|ом|е", SEX_MALE, 10, square);
    maria = add_player("Maria", "Мари|я|и|и|ю|ей|и", SEX_FEMALE, 12, square);
    // Listed without the announcement and the criminals file a damning
    // writes: a fixture leaves the disk alone.
    damned_list_add(maria->id);
}

TinyWorld::~TinyWorld()
{
    // Has to come while player_list still holds the players, because it walks that list to clear
    // their war pointers.
    end_wars();
    while (char_list)
        remove_char_from_world(char_list);
    FIGHTS::instance().clean_up();
    FAIR_BATTLES::instance().clear();
    player_list = nullptr;
    while (object_list)
        destroy_object(object_list);
    damned_list_clear();
    temple_room = altar_room = nullptr;
    dungeon_template_area = nullptr;
    release_areas_and_prototypes();
    // Characters and mobile prototypes point to the races, so these go only when both are gone.
    delete human;
    delete wolf_race;
    delete clan;
    char_pool().collect();
    object_pool().collect();
}

void TinyWorld::make_dungeon_copy(AREA_DATA* area, bool copy)
{
    // The template is made once and shared by later copies, with vnums far above the city's and
    // the forest's. It stays until the destructor drops the pointer and the area.
    if (copy && !dungeon_template_area)
        dungeon_template_area = add_area("Dungeon", "Подземелье", 700000, 700099);
    // An ordinary area is its own source, so a call with copy false takes back an earlier one with
    // true.
    area->source = copy ? dungeon_template_area : area;
    if (copy)
        area->flags |= AREA_INSTANCE;
    else
        area->flags &= ~AREA_INSTANCE;
}

AREA_DATA* TinyWorld::add_area(const std::string& name, const std::string& rus_name, int min_vnum, int max_vnum)
{
    return make_area(name.c_str(), rus_name.c_str(), min_vnum, max_vnum);
}

ROOM_INDEX_DATA* TinyWorld::add_room(AREA_DATA* area, int vnum, const std::string& name)
{
    return make_room(area, vnum, name.c_str(), SECT_INSIDE);
}

ROOM_INDEX_DATA* TinyWorld::add_dark_room(AREA_DATA* area, int vnum, const std::string& name)
{
    ROOM_INDEX_DATA* room = make_room(area, vnum, name.c_str(), SECT_INSIDE);
    room->room_flags |= ROOM_DARK;
    return room;
}

EXIT_DATA* TinyWorld::add_exit(ROOM_INDEX_DATA* from, int direction, ROOM_INDEX_DATA* to, int64_t flags,
                               const std::string& keyword, const std::string& description)
{
    // Replaces an exit the constructor may have made; deleting null does nothing. The way back, if
    // there is one, keeps its own exit.
    delete from->exit[direction];
    EXIT_DATA* exit = NEW_RECORD EXIT_DATA(from, direction, to, flags);
    set_text(exit->keyword, keyword);
    exit->description = description.c_str();
    return exit;
}

void TinyWorld::add_extra_descr(EXTRA_DESCR_DATA*& list, const std::string& keywords, const std::string& description)
{
    extra_descr_set(list, keywords.c_str(), description.c_str());
}

OBJ_INDEX_DATA* TinyWorld::add_obj_proto(AREA_DATA* area, int vnum, int type, const std::string& keywords,
                                         const std::string& short_descr)
{
    return make_obj_proto(area, vnum, type, keywords.c_str(), short_descr.c_str(), SEX_MALE);
}

MOB_INDEX_DATA* TinyWorld::add_mob_proto(AREA_DATA* area, int vnum, const std::string& keywords,
                                         const std::string& short_descr)
{
    return make_mob_proto(area, vnum, keywords.c_str(), short_descr.c_str(), SEX_MALE, wolf_race);
}

AREA_DATA* TinyWorld::add_limbo()
{
    // The constructor makes none of this: a test whose code looks up these rooms or corpses by
    // vnum has to call it first, and once only. The range 1 to 99 also covers the body parts.
    AREA_DATA* limbo = add_area("Limbo", "Лимб||а|у||ом|е", 1, 99);
    add_room(limbo, ROOM_VNUM_LIMBO, "Void");
    add_room(limbo, ROOM_VNUM_IDLE, "Limbo");
    add_obj_proto(limbo, OBJ_VNUM_CORPSE_NPC, ITEM_CORPSE_NPC, "труп corpse", "труп||а|у||ом|е %s");
    add_obj_proto(limbo, OBJ_VNUM_CORPSE_PC, ITEM_CORPSE_PC, "труп corpse", "труп||а|у||ом|е %s");
    return limbo;
}

void TinyWorld::add_body_part_protos(AREA_DATA* area)
{
    const int ranges[][2] = {{12, 19}, {32, 45}, {55, 63}};
    for (const auto& range : ranges) {
        for (int vnum = range[0]; vnum <= range[1]; ++vnum) {
            OBJ_INDEX_DATA* proto = make_obj_proto(area, vnum, ITEM_TRASH, "часть part", "част|ь|и|и|ь|ью|и %s",
                                                   SEX_FEMALE);
            set_text(proto->long_descr, "Часть %s лежит здесь.");
        }
    }
    // Made by the loop, as 13 falls in 12 to 19, so the lookup finds it; it is then turned into
    // food.
    OBJ_INDEX_DATA* heart = get_obj_index(13);
    heart->item_type = ITEM_FOOD;
    heart->gender = SEX_NEUTRAL;
    set_text(heart->short_descr, "сердц|е|а|у|е|ем|е %s (100% свежее)");
}

RESET_DATA* TinyWorld::add_reset(ROOM_INDEX_DATA* room, char command, int arg1, int arg2, int arg3, int arg4)
{
    RESET_DATA* reset = NEW_RECORD RESET_DATA;
    reset->command = command;
    reset->arg1 = arg1;
    reset->arg2 = arg2;
    reset->arg3 = arg3;
    reset->arg4 = arg4;
    // Follows the links to the end, so resets keep the order they were added in; an empty list
    // needs no case of its own, as link then points to room->resets.
    RESET_DATA** link = &room->resets;
    while (*link)
        link = &(*link)->next;
    *link = reset;
    return reset;
}

CHAR_DATA* TinyWorld::add_player(const std::string& name, const std::string& rus_name, int sex, int level,
                                 ROOM_INDEX_DATA* room)
{
    // Static, so the ids run on from one world to the next and no player repeats an earlier one's.
    static unsigned next_id = 700000001;
    CHAR_DATA* ch = char_pool().take(__FILE__, __LINE__);
    new_pc_data(ch);
    ch->act &= ~ACT_IS_NPC;
    ch->id = next_id++;
    set_text(ch->name, name);
    set_text(ch->short_descr, rus_name);
    ch->pcdata->login.name = name.c_str(); // every player has an account
    ch->sex = ch->true_sex = sex;
    ch->level = level;
    ch->race = human;
    ch->pcdata->config |= CONFIG_RUSCMD;
    for (int i = 0; i < MAX_STATS; ++i)
        ch->perm_stat[i] = 13;
    ch->next = char_list;
    char_list = ch;
    ch->next_player = player_list;
    player_list = ch;
    // Without a room the player is still on both lists, and the destructor finds him there.
    if (room)
        ch->put_in_room(room, false);
    return ch;
}

CHAR_DATA* TinyWorld::add_mobile(MOB_INDEX_DATA* proto, ROOM_INDEX_DATA* room)
{
    CHAR_DATA* mob = create_mobile(proto);
    if (room)
        mob->put_in_room(room, false);
    return mob;
}

OBJ_DATA* TinyWorld::add_object(OBJ_INDEX_DATA* proto, ROOM_INDEX_DATA* room)
{
    OBJ_DATA* obj = create_object(proto, -1, false);
    if (obj) // none beyond its prototype's limit
        obj->into_room(room);
    return obj;
}

OBJ_DATA* TinyWorld::give_object(OBJ_INDEX_DATA* proto, CHAR_DATA* ch)
{
    OBJ_DATA* obj = create_object(proto, -1, false);
    if (obj) // none beyond its prototype's limit
        obj->into_inventory(ch);
    return obj;
}

OBJ_DATA* TinyWorld::give_seed_pouch(CHAR_DATA* owner)
{
    OBJ_INDEX_DATA* proto = get_obj_index(OBJ_VNUM_SEED_CONTAINER);
    if (!proto)
        proto = add_obj_proto(city, OBJ_VNUM_SEED_CONTAINER, ITEM_CONTAINER, "мешочек pouch", "мешоч|ек|ка|ку|ек|ком|ке");
    return give_object(proto, owner);
}

OBJ_DATA* TinyWorld::add_seed(OBJ_DATA* pouch, int vnum, int charges)
{
    OBJ_INDEX_DATA* proto = get_obj_index(vnum);
    if (!proto)
        proto = add_obj_proto(city, vnum, ITEM_TRASH, "семечко seed", "семечк|о|а|у|о|ом|е");
    OBJ_DATA* seed = create_object(proto, -1, false);
    seed->charges = charges;
    seed->into_container(pouch);
    return seed;
}

void add_native_event(Event*& events, int kind, const char* name, EventCallback callback)
{
    // The first call creates the event and fixes its kind; later calls add to it and their kind is
    // not used.
    if (!events)
        events = NEW_RECORD Event(kind);
    events->AddEventCallback(name, 100, "", callback);
}

WAR_DATA* enlist_in_war(std::initializer_list<CHAR_DATA*> players, int64_t rules, AREA_DATA* area)
{
    WAR_DATA* war = NEW_RECORD WAR_DATA;
    war->number = war_next_number++;
    war->phase = 2;
    war->rules = rules;
    war->area = area;
    war->next = war_list;
    war_list = war;
    // link holds the address of the next pointer to fill, so the records stand in the order the
    // players were given.
    WAR_PLAYER** link = &war->players;
    for (CHAR_DATA* ch : players) {
        WAR_PLAYER* record = NEW_RECORD WAR_PLAYER;
        release_string(record->name);
        record->name = dup_string(ch->name);
        record->flags = WAR_PLAYER_ACCEPTED;
        *link = record;
        link = &record->next;
        // The player points to his war and his own record; end_wars() clears both. With two
        // players count ends at 2.
        ch->pcdata->war = war;
        ch->pcdata->war_player = record;
        ++war->count;
    }
    return war;
}

void end_wars()
{
    // Cleared before wars_init(), so no player keeps the address of a war that is gone.
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        if (ch->pcdata) {
            ch->pcdata->war = nullptr;
            ch->pcdata->war_player = nullptr;
        }
    wars_init();
}

void make_standard_mobile(CHAR_DATA* mobile)
{
    const int level = mobile->level;
    mobile->max_hit = level_hit_points(level);
    for (int kind = 0; kind < 4; ++kind)
        mobile->armor[kind] = level_armor_class(level, kind);
    mobile->perm_damroll = mobile->damroll = level_damroll(level);
    mobile->perm_hitroll = mobile->hitroll = level_hitroll(level);
    mobile->affected_by = 0;
    mobile->off_flags = 0;
    mobile->imm_flags = 0;
    // The cached rating belongs to the old figures. It is overwritten and power_rating() is called
    // for its effect, its result unused.
    mobile->cached_power_rating = -999999999;
    mobile->power_rating();
}
