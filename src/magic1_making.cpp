// Bodies of the spells that make things out of nothing (food, a rose, a
// spring, water, a floating disc) and of the one that steers the wind.
#include <algorithm>

#include "act.h"
#include "alchemy.h"
#include "comm.h"
#include "db.h"
#include "keywords.h"
#include "magic.h"
#include "making_spells.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "spell_classes.h"
#include "spells.h"
#include "tables.h"
#include "wear.h"
#include "weather.h"

namespace {

// Conjures food, roses, springs and floating discs from object prototypes, fills drink containers
// and pushes the wind. The spells that place an object in a room find it with cast_room, build the
// object with make_object, set its values, put it down and announce it last. Create water instead
// changes a container that already exists. Control weather is split in two: precheck establishes
// that there is weather and that the argument is a known word, and perform relies on both.
constexpr int TO_CASTER = TO_SELF | TO_CHAR;
constexpr int OBJ_VNUM_FOOD = 20;
constexpr int OBJ_VNUM_SPRING = 22;
constexpr int OBJ_VNUM_DISC = 23;
constexpr int OBJ_VNUM_ROSE = 1001;
// Bit in value[3] of food, springs and drink containers. It is set with |= so that other bits
// there survive.
constexpr int POISONED = 0x1;
// A worn disc with one of these cannot be taken off for a new one.
constexpr int64_t DISC_STUCK = ITEM_NOREMOVE | ITEM_INVENTORY | ITEM_VIS_DEATH;

// The liquid table keeps no alchemical numbers yet: every liquid's word
// is plain.
int liquid_flag_word(int)
{
    return 0;
}

// Gives null when the number has no prototype, so callers must test the result before setting
// values.
OBJ_DATA* make_object(int vnum)
{
    OBJ_INDEX_DATA* proto = get_obj_index(vnum);
    return proto ? create_object(proto, 0, false) : nullptr;
}

// A text about the object to everyone with the caster; without one, to
// those near the object.
void show_to_all(CHAR_DATA* caster, OBJ_DATA* obj, int flags, const char* text)
{
    if (caster)
        act(caster, obj, nullptr, flags, POS_RESTING, "%s", text);
    else
        obj->show_message(nullptr, text);
}

// The range test relies on the order of the sector constants: a new sector numbered between inside
// and mountain would accept springs at once.
bool spring_ground(int sector)
{
    return (sector >= SECT_INSIDE && sector <= SECT_MOUNTAIN) || sector == SECT_DESERT;
}

// How many ticks a spring of the level runs on the ground.
int spring_ticks(int sector, int level)
{
    // At level 30 a spring runs 5 ticks in a city, 15 inside, 4 in the desert and 31 elsewhere.
    // The clamp also gives a desert spring at least 1 tick at low levels, where level / 4 is 0.
    switch (sector) {
    case SECT_CITY:
        return std::min(5, level / 3);
    case SECT_INSIDE:
        return level / 2;
    case SECT_DESERT:
        return std::clamp(level / 4, 1, 4);
    default:
        return level + 1;
    }
}

} // namespace

// The result is used as an index into liquid_table. Both ends of the range are included, hence
// LIQUID_COUNT - 1, and indexes 0 to 2 are left out.
int random_liquid()
{
    // Water, elixir and essence are never conjured.
    return number_range(3, LIQUID_COUNT - 1);
}

// ---------------------------------------------------------------------------
// Create food, create rose

constinit const Class_spell_create_food Class_spell_create_food::object{};

void Class_spell_create_food::perform(int, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                      ROOM_INDEX_DATA* room, CastContext&) const
{
    ROOM_INDEX_DATA* where = cast_room(caster, room);
    int vnum = OBJ_VNUM_FOOD;
    // One cast in four tries a random food; if none is found the ordinary one is used, so this
    // step cannot make the spell fail.
    if (random_bits(2) == 0) {
        vnum = random_obj_vnum_of_type(ITEM_FOOD);
        if (vnum <= 0)
            vnum = OBJ_VNUM_FOOD;
    }
    // Nothing is created without a room to hold it, so a failed cast leaves no stray object
    // behind. A missing room and a missing prototype end in the same message.
    OBJ_DATA* food = where ? make_object(vnum) : nullptr;
    if (!food) {
        tell_spell_failed(caster, source);
        return;
    }
    // Overwrites the prototype's numbers: level 20 gives 20 in value[1] and 10 in value[0].
    food->value[1] = level;
    food->value[0] = level / 2;
    // Four zero bits come up once in 16 casts.
    if (random_bits(4) == 0)
        food->value[3] |= POISONED;
    // Must precede the announcement: without a caster the text goes to those near the object, so
    // it needs a place first.
    food->into_room(where);
    show_to_all(caster, food, TO_ALL, "Перед $c-t5 вдруг появля$fется|ется|ется|ются| $p.");
}

constinit const Class_spell_create_rose Class_spell_create_rose::object{};

void Class_spell_create_rose::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                      ROOM_INDEX_DATA* room, CastContext&) const
{
    ROOM_INDEX_DATA* where = cast_room(caster, room);
    OBJ_DATA* rose = where ? make_object(OBJ_VNUM_ROSE) : nullptr;
    if (!rose) {
        tell_spell_failed(caster, source);
        return;
    }
    rose->into_room(where);
    show_to_all(caster, rose, TO_ALL, "$c-Ti создае$yшь|т| прекрасную красную розу.");
}

// ---------------------------------------------------------------------------
// Create spring, create water

constinit const Class_spell_create_spring Class_spell_create_spring::object{};

void Class_spell_create_spring::perform(int, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                        ROOM_INDEX_DATA* room, CastContext&) const
{
    ROOM_INDEX_DATA* where = cast_room(caster, room);
    // With no room the cast ends silently, unlike food and rose, which report a failure.
    if (!where)
        return;
    // Tested before the object is made, so a refusal has nothing to clean up.
    if (!spring_ground(where->sector)) {
        tell_speaking(caster, source, "Неподходящее место для родника.\r\n");
        return;
    }
    OBJ_DATA* spring = make_object(OBJ_VNUM_SPRING);
    if (!spring) {
        tell_spell_failed(caster, source);
        return;
    }
    spring->timer = spring_ticks(where->sector, level);
    // One spring in four carries a random liquid, and its long description is replaced by one that
    // does not name the contents. The others get liquid 0 and keep the value[3] of the prototype.
    if (random_bits(2) == 0) {
        spring->value[2] = random_liquid();
        spring->value[3] = liquid_flag_word(spring->value[2]);
        spring->set_long_descr("Ты видишь волшебный родник.");
    } else {
        spring->value[2] = 0;
    }
    // Must follow the block above, whose plain assignment to value[3] would wipe the poison bit.
    if (random_bits(4) == 0)
        spring->value[3] |= POISONED;
    spring->into_room(where);
    show_to_all(caster, spring, TO_ALL, "$p струится из земли.");
}

constinit const Class_spell_create_water Class_spell_create_water::object{};

void Class_spell_create_water::perform(int, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int,
                                       ROOM_INDEX_DATA* room, CastContext&) const
{
    if (!obj)
        return;
    if (obj->item_type == ITEM_FOUNTAIN) {
        if (caster)
            write_to_char("Будь поскромнее.\r\n", caster);
        return;
    }
    if (obj->item_type != ITEM_DRINK_CON) {
        if (caster)
            write_to_char("Оно не удержит жидкость.\r\n", caster);
        return;
    }
    // Drawn before the test: a container of water may turn out to hold
    // another liquid than the one conjured.
    const int liquid = random_bits(2) == 0 ? random_liquid() : 0;
    // An empty container accepts whatever was drawn. One that holds water refuses about one cast
    // in four, when another liquid is drawn; one that holds liquid 5 accepts the cast only if 5
    // comes up.
    if (obj->value[1] != 0 && obj->value[2] != liquid) {
        if (caster)
            write_to_char("Там уже есть другая жидкость.\r\n", caster);
        return;
    }
    // value[0] is the capacity and value[1] the amount inside, so a full container stops here and
    // the amount added below is at least 1 for any level from 0 up.
    if (obj->value[0] <= obj->value[1]) {
        if (caster)
            write_to_char("Туда больше не влезет.\r\n", caster);
        return;
    }
    ROOM_INDEX_DATA* where = cast_room(caster, room);
    const CLIMATE_DATA* climate = room_climate(where);
    // A sky state above 2 doubles the yield per level; a room without a climate gets the lower
    // factor.
    const int factor = climate && climate->sky_state() > 2 ? 4 : 2;
    // At level 10 this is 21 units, or 41 with the higher factor, but never more than the free
    // space: a container of 30 that holds 15 takes 15.
    container_add_amount(obj, std::min(obj->value[0] - obj->value[1], factor * level + 1));
    obj->value[2] = liquid;
    // Assignment rather than |= drops the bits of the old contents, an earlier poison included.
    // The new poison roll must therefore come after it.
    obj->value[3] = liquid_flag_word(liquid);
    if (random_bits(4) == 0)
        obj->value[3] |= POISONED;
    if (caster)
        act(caster, obj, liquid_table[liquid].rus_name, TO_CASTER, POS_RESTING, "$p наполне$fно|н|на|ны| $Zt{w.");
}

// ---------------------------------------------------------------------------
// Floating disc

constinit const Class_spell_floating_disc Class_spell_floating_disc::object{};

void Class_spell_floating_disc::perform(int, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                        ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster)
        return;
    // A worn disc that cannot come off ends the spell before a new one is created.
    OBJ_DATA* worn = worn_object(caster, WEAR_FLOAT);
    if (worn && (worn->extra_flags & DISC_STUCK)) {
        act(caster, worn, nullptr, TO_CASTER, POS_RESTING, "Ты не можешь снять $o4.");
        return;
    }
    OBJ_DATA* disc = make_object(OBJ_VNUM_DISC);
    if (!disc) {
        tell_spell_failed(caster, source);
        return;
    }
    // The test needs the finished object, so the disc is made first and must be destroyed on
    // refusal, or it would stay in existence with no owner.
    if (!disc->fits_carry_count(caster, 1)) {
        destroy_object(disc);
        write_to_char("У тебя уже нет места для летающего диска.\r\n", caster);
        return;
    }
    // Both values follow the caster's level and not the spell's: level 20 gives 2000 and 100.
    disc->value[0] = caster->level * 100;
    disc->value[3] = caster->level * 5;
    // With caster and spell both at level 20 the disc lasts between 30 and 40 ticks, since up to
    // half the spell level is taken off.
    disc->timer = caster->level * 2 - number_range(0, level / 2);
    act(caster, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti создае$yшь|т| летающий диск.");
    // The disc must be in the caster's hands before it is worn, because wear_on_carrier is given
    // no character and works from the one carrying it.
    disc->give_to(caster);
    disc->wear_on_carrier(false);
}

// ---------------------------------------------------------------------------
// Control weather

bool Class_spell_control_weather::precheck(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                           ROOM_INDEX_DATA*, CastContext& cast) const
{
    // Refuses without a word when there is no caster or room; the later refusals go through
    // tell_speaking, which is also given the source.
    if (!caster || !caster->in_room)
        return false;
    const CLIMATE_DATA* climate = room_climate(caster->in_room);
    if (!climate || !climate->has_weather) {
        tell_speaking(caster, source, "Ты пытаешься вызвать ветер, но здесь его не бывает.\r\n");
        return false;
    }
    if (caster->in_room->room_flags & ROOM_INDOORS) {
        tell_speaking(caster, source, "Чтобы вызвать ветер, стоит сначала выйти на улицу.\r\n");
        return false;
    }
    // Both words must be checked here, because perform treats whatever does not match the first as
    // a wish for worse weather.
    if (!keyword_matches(caster, cast.text.c_str(), "better|лучше") &&
        !keyword_matches(caster, cast.text.c_str(), "worse|хуже")) {
        tell_speaking(caster, source, "Ты хочешь сделать погоду лучше (better) или хуже (worse)?\r\n");
        return false;
    }
    return true;
}

void Class_spell_control_weather::perform(int, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA*, int source,
                                          ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !caster->in_room)
        return;
    // A south wind clears the sky, a north one clouds it.
    const bool better = keyword_matches(caster, cast.text.c_str(), "better|лучше");
    // The climate is used without a null test: precheck has already refused rooms that lack one.
    room_climate(caster->in_room)->push_wind(level, better);
    tell_speaking(caster, source, "Ветер подчиняется тебе. Скоро он изменит погоду.\r\n");
}
