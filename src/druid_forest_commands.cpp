// The druid's command `forest` with its sub-commands, and the seed pouch:
// finding, spending and charging the seeds a forest grows from.
#include "druid.h"

#include <algorithm>
#include <climits>

#include "act.h"
#include "comm.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "learning.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "weather.h"

namespace {

const char NOT_A_FORESTER[] = "Ты не умеешь управлять лесом.\r\n";
const char MIND_TOO_WEAK[] = "Твой разум этого не выдержит.\r\n";
// Guarding and growing both take this long at least.
constexpr int FOREST_WAIT = 24;

// The seed a forest grows from, by sector, cold and warm; -1 where none grows.
struct SectorSeeds {
    int cold;
    int warm;
};
// Rows stand in the order of the SECT_ numbers, since seed_for_room uses the room's sector as the
// index. A new sector needs its row at the matching place, not just anywhere in the table.
const SectorSeeds sector_seeds[] = {
    {550006, 550006}, // inside
    {550006, 550011}, // city
    {550025, 550009}, // field
    {-1, -1},         // forest
    {550025, 550009}, // hills
    {550025, 550027}, // mountain
    {-1, -1},         // swim
    {-1, -1},         // noswim
    {-1, -1},         // underwater
    {-1, -1},         // air
    {550007, 550036}, // desert
};
// Ties the table's length to the highest sector seed_for_room lets through; its range check could
// otherwise admit an index past the last row.
static_assert(std::size(sector_seeds) == SECT_DESERT + 1);

bool is_forester(CHAR_DATA* ch)
{
    if (get_skill(ch, gsn_forester) > 0)
        return true;
    write_to_char(NOT_A_FORESTER, ch);
    return false;
}

bool is_mortal(CHAR_DATA* ch)
{
    return trust_level(ch) < LEVEL_IMMORTAL;
}

// The room's own area climate; areas without one have no weather here.
const CLIMATE_DATA* area_climate(ROOM_INDEX_DATA* room)
{
    return room->area ? room->area->climate : nullptr;
}

// Gives the vnum of the seed that can grow here, or -1 where the sector is out of range or grows
// none. Warm means a temperature above 0, so a room at exactly 0, or one without a climate, takes
// the cold seed: mountain gives 550027 at 5 and 550025 at 0.
int seed_for_room(ROOM_INDEX_DATA* room)
{
    if (room->sector < 0 || room->sector > SECT_DESERT)
        return -1;
    const CLIMATE_DATA* climate = area_climate(room);
    const bool warm = climate && climate->temperature > 0;
    return warm ? sector_seeds[room->sector].warm : sector_seeds[room->sector].cold;
}

bool has_water_fountain(ROOM_INDEX_DATA* room)
{
    for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content)
        if (obj->item_type == ITEM_FOUNTAIN && !(obj->wear_flags & ITEM_TAKE) && obj->value[2] == 0)
            return true;
    return false;
}

bool sky_is(ROOM_INDEX_DATA* room, int low, int high)
{
    const CLIMATE_DATA* climate = area_climate(room);
    if (!climate)
        return false;
    const int sky = climate->sky_state();
    return sky >= low && sky <= high;
}

// Only a player's forests are counted and let go when he leaves the world:
// a mobile holding one would leave it pointing at a freed record.
bool mind_holds_another(CHAR_DATA* ch)
{
    // The stat has to be strictly above the racial base. The pcdata test also covers the callers:
    // growing and guarding push into ch->pcdata->forests with no test of their own once this has
    // returned true.
    return ch->pcdata && current_stat(ch, STAT_INT) > race_base(ch, STAT_INT);
}

// Ten points of the skill are held back: at skill 75 a roll of 65 succeeds and 66 fails.
bool forester_roll(CHAR_DATA* ch)
{
    return get_skill(ch, gsn_forester) - 10 >= random_percent();
}

// Only a seed already charged takes another over: an uncharged one would
// have its charges overwritten when the walk reaches it.
OBJ_DATA* charged_partner(OBJ_DATA* pouch, OBJ_DATA* seed)
{
    // By the time this is called the seed itself already carries ITEM_HUM, so without the obj !=
    // seed test it could be found as its own partner, doubled and then destroyed.
    for (OBJ_DATA* obj = pouch->contains; obj; obj = obj->next_content)
        if (obj != seed && obj->prototype == seed->prototype && (obj->extra_flags & ITEM_HUM))
            return obj;
    return nullptr;
}

// A huge heap must not wrap its charges round to nothing.
int bounded_charges(int64_t charges)
{
    // The floor of 1 matters as much as the ceiling: one unit charged with 1 mana gives 1 / 2 = 0,
    // and find_seed takes a seed with 0 charges for an uncharged one.
    return int(std::clamp<int64_t>(charges, 1, INT_MAX));
}

} // namespace

// Returns the first pouch in the carried list, or null when there is none; a second pouch is not
// looked into.
OBJ_DATA* seed_pouch(CHAR_DATA* ch)
{
    for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content)
        if (obj->prototype && obj->prototype->vnum == OBJ_VNUM_SEED_CONTAINER)
            return obj;
    return nullptr;
}


// Returns the first seed of the kind that has charges, without spending anything. Failure is
// reported to the character here, with a separate line for seeds that are present but uncharged,
// so callers add no message.
OBJ_DATA* find_seed(CHAR_DATA* ch, int vnum)
{
    bool seen = false;
    if (OBJ_DATA* pouch = seed_pouch(ch))
        for (OBJ_DATA* obj = pouch->contains; obj; obj = obj->next_content) {
            if (!obj->prototype || obj->prototype->vnum != vnum)
                continue;
            if (obj->charges != 0)
                return obj;
            seen = true;
        }
    write_to_char(seen ? "У тебя есть подходящие семена, но они не заряжены магией.\r\n"
                       : "У тебя нет нужных семян.\r\n",
                  ch);
    return nullptr;
}

namespace {

// Immortals and casts by objects or other powers need no seed.
bool cast_needs_seed(CHAR_DATA* caster, int source)
{
    return trust_level(caster) < 102 && (uint32_t(source) & 0x1202) && !(uint32_t(source) & 0x100000);
}

} // namespace

// The test before a cast: it spends nothing. spend_spell_seed asks the same cast_needs_seed when
// the seed is really taken, so a cast let through without a seed is not charged for one later.
bool entangle_seed_check(CHAR_DATA* caster, int source, int vnum)
{
    return !cast_needs_seed(caster, source) || find_seed(caster, vnum);
}

void spend_spell_seed(CHAR_DATA* caster, int source, int vnum)
{
    if (cast_needs_seed(caster, source))
        if (OBJ_DATA* seed = find_seed(caster, vnum))
            use_seed(seed);
}

// Takes one charge and destroys the seed with the last one, so the pointer must not be used
// afterwards. The seed passed should hold a charge, as those from find_seed do: from 0 the count
// would go to -1 and miss the test for zero.
void use_seed(OBJ_DATA* seed)
{
    if (!seed)
        return;
    if (--seed->charges == 0)
        destroy_object(seed);
}

// Shares the druid's mana among the uncharged seeds of the pouch by unit, and half of what a heap
// takes becomes its charges. With 100 mana and heaps of 3 and 2 units, sum is 5 and share 20; the
// heaps cost 60 and 40 and get 30 and 20 charges, which leaves 0 mana.
void charge_seeds(CHAR_DATA* druid)
{
    act(druid, nullptr, nullptr, TO_ALL, POS_RESTING,
        "Внезапно поднялся сильный вихрь, целый ураган. Он подхватил $c-tv и вознёс над верхушками деревьев!");
    OBJ_DATA* pouch = seed_pouch(druid);
    if (pouch && pouch->contains) {
        int64_t sum = 0;
        for (OBJ_DATA* obj = pouch->contains; obj; obj = obj->next_content)
            if (!(obj->extra_flags & ITEM_HUM))
                sum += obj->unit_count();
        if (sum > 0) {
            // A unit takes at least 1 mana even when there are more units than mana. With 3 mana
            // and heaps of 3 and 2, the first heap uses it up and the walk stops with the second
            // still uncharged.
            const int share = int(std::clamp<int64_t>(druid->mana / sum, 1, 400));
            OBJ_DATA* cursor;
            IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, pouch->contains);
            while (cursor) {
                OBJ_DATA* seed = cursor;
                // Steps on before the body runs, because the seed may be destroyed below and its
                // next_content is then gone.
                cursor = seed->next_content;
                if (seed->extra_flags & ITEM_HUM)
                    continue;
                act(druid, seed, nullptr, TO_CHAR, POS_RESTING, "$oi гудит и наполняется магией.");
                seed->extra_flags |= ITEM_GLOW | ITEM_HUM | ITEM_MAGIC | ITEM_NOGET;
                seed->extra_flags &= ~ITEM_DARK;
                seed->remove_affect_type(gsn_invisibility);
                seed->timer = 0;
                // Kept in a local because the mana is taken after the merge, when the seed may no
                // longer exist. The product is widened so that a large heap does not overflow int.
                const int64_t spent = int64_t(share) * seed->unit_count();
                seed->charges = bounded_charges(spent / 2);
                // Seeds of one kind gather in one object.
                if (OBJ_DATA* partner = charged_partner(pouch, seed)) {
                    partner->charges = bounded_charges(int64_t(partner->charges) + seed->charges);
                    partner->weight += seed->weight;
                    destroy_object(seed);
                }
                druid->mana = int(druid->mana - spent);
                if (druid->mana <= 0)
                    break;
            }
        }
    }
    act(druid, nullptr, nullptr, TO_ALL, POS_RESTING, "Вихрь, постепенно затихая, опустил $c-tv на землю.");
}

bool do_forest(CHAR_DATA* ch, char*)
{
    if (get_skill(ch, gsn_forester) > 0)
        write_to_char("Доступные команды: {C{Egrow{E{Pвырастить{P{x, {C{Eguard{E{Pохранять{P{x, "
                      "{C{Eforget{E{Pзабыть{P{x, {C{Eheal{E{Pвылечить{P{x, {C{Elist{E{Pсписок{P{x.\r\n",
                      ch);
    else
        write_to_char(NOT_A_FORESTER, ch);
    return false;
}

// A mortal's seed is found early but spent only after the refusals, so a refused attempt costs
// nothing. Once the seed is in the ground it is lost, whether water is lacking or the roll fails.
bool do_forest_grow(CHAR_DATA* ch, char*)
{
    if (!is_forester(ch))
        return false;
    ROOM_INDEX_DATA* room = ch->in_room;
    if (!room)
        return false;
    const int vnum = seed_for_room(room);
    if (room->forest || (room->room_flags & ROOM_PRISON) || vnum == -1) {
        write_to_char("Ты не можешь вырастить лес тут.\r\n", ch);
        return false;
    }
    OBJ_DATA* seed = nullptr;
    if (is_mortal(ch) && !(seed = find_seed(ch, vnum)))
        return false;
    if (ch->position < POS_STANDING || (ch->affected_by & AFF_CHARM)) {
        write_to_char("У тебя ничего не получилось.\r\n", ch);
        return false;
    }
    if (!mind_holds_another(ch)) {
        write_to_char(MIND_TOO_WEAK, ch);
        return false;
    }
    ch->wait = std::max({ch->wait, skill_table[gsn_forester].beats, FOREST_WAIT});
    if (seed)
        use_seed(seed);
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING,
        "$c-Ti заботливо кладё$yшь|т| зёрнышко в землю, надеясь вырастить лес.");

    // Rain counts only outdoors, while a fountain serves indoors and out.
    const bool rains = !(room->room_flags & ROOM_INDOORS) && sky_is(room, 3, 3);
    if (!has_water_fountain(room) && !rains) {
        write_to_char("Из земли не показывается ни травинки.\r\n", ch);
        return false;
    }
    if (forester_roll(ch)) {
        learn_by_use(ch, gsn_forester, true, 2);
        ch->pcdata->forests.push_back(new FOREST_DATA(room, ch));
    } else {
        learn_by_use(ch, gsn_forester, false, 2);
        write_to_char("Вырастают сорняки.\r\n", ch);
    }
    return false;
}

// Takes over an abandoned forest. State, owner and the player's list change together here, and
// do_forest_forget reverses the same three. The lag is set before the roll, so a failure costs it
// too.
bool do_forest_guard(CHAR_DATA* ch, char*)
{
    if (!is_forester(ch))
        return false;
    FOREST_DATA* forest = ch->in_room ? ch->in_room->forest : nullptr;
    if (!forest) {
        write_to_char("Тут и леса нет, чтобы охранять.\r\n", ch);
        return false;
    }
    if (forest->owner == ch) {
        write_to_char("Ты уже управляешь этим лесом.\r\n", ch);
        return false;
    }
    if (forest->state != FOREST_ABANDONED) {
        write_to_char("Твой разум не сможет управлять этим лесом.\r\n", ch);
        return false;
    }
    if (!mind_holds_another(ch)) {
        write_to_char(MIND_TOO_WEAK, ch);
        return false;
    }
    ch->wait = std::max(ch->wait, FOREST_WAIT);
    if (!forester_roll(ch)) {
        learn_by_use(ch, gsn_forester, false, 2);
        write_to_char("Этот лес подкинул тебе непростую загадку.\r\n", ch);
        return false;
    }
    forest->state = FOREST_GUARDED;
    forest->age = 0;
    forest->owner = ch;
    ch->pcdata->forests.push_back(forest);
    learn_by_use(ch, gsn_forester, true, 2);
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING,
        "Яркий лучик солнца пробивается сквозь листву заливая всё своим теплом.");
    return false;
}

bool do_forest_forget(CHAR_DATA* ch, char*)
{
    if (!is_forester(ch))
        return false;
    FOREST_DATA* forest = ch->in_room ? ch->in_room->forest : nullptr;
    if (!forest) {
        write_to_char("Тут и леса нет, чтобы забывать.\r\n", ch);
        return false;
    }
    if (forest->owner != ch) {
        write_to_char("Этот лес тебе не подвластен.\r\n", ch);
        return false;
    }
    forest->state = FOREST_ABANDONED;
    forest->age = 0;
    forest->owner = nullptr;
    if (ch->pcdata)
        ch->pcdata->forests.remove_value(forest);
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "Лес медленно начинает увядать.");
    return false;
}

bool do_forest_heal(CHAR_DATA* ch, char*)
{
    if (!is_forester(ch))
        return false;
    ROOM_INDEX_DATA* room = ch->in_room;
    FOREST_DATA* forest = room ? room->forest : nullptr;
    if (!forest) {
        write_to_char("Тут и леса нет, чтобы лечить.\r\n", ch);
        return false;
    }
    if (forest->owner != ch) {
        write_to_char("Ты не знаешь, как вылечить этот лес.\r\n", ch);
        return false;
    }
    // Unlike in growing, a fountain does not help outdoors, where the sky must be 3 or 4; indoors
    // only a fountain counts.
    const bool water = (room->room_flags & ROOM_INDOORS) ? has_water_fountain(room) : sky_is(room, 3, 4);
    if (!water) {
        write_to_char("Для лечения леса нужна вода.\r\n", ch);
        return false;
    }
    if (forest->health == 100) {
        write_to_char("Твой лес уже полностью здоров.\r\n", ch);
        return false;
    }
    if (is_mortal(ch)) {
        OBJ_DATA* seed = find_seed(ch, OBJ_VNUM_HEALING_SEED);
        if (!seed)
            return false;
        // Spent before the roll, so a failed healing loses the seed and leaves the health as it
        // was.
        use_seed(seed);
    }
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti бросае$yшь|т| семечко в землю, надеясь восстановить лес.");
    ch->wait = std::max(ch->wait, skill_table[gsn_forester].beats);
    if (forester_roll(ch)) {
        forest->health = 100;
        write_to_char("Лес полностью восстановился.\r\n", ch);
    } else {
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "С одного из деревьев упал лист и закрыл семечко.");
    }
    return false;
}

bool do_forest_list(CHAR_DATA* ch, char*)
{
    if (!is_forester(ch))
        return false;
    if (!ch->pcdata || ch->pcdata->forests.empty()) {
        write_to_char("Ты не охраняешь ни одного леса.\r\n", ch);
        return false;
    }
    write_to_char("Список охраняемых лесов:\r\n\r\n", ch);
    for (FOREST_DATA* forest : ch->pcdata->forests) {
        // The cast drops any fraction. Each colour begins at its bound: 24 shows as y, 25 as Y and
        // 75 as G.
        const int health = int(forest->health);
        const char colour = health < 10 ? 'R' : health < 25 ? 'y' : health < 50 ? 'Y' : health < 75 ? 'g' : 'G';
        print_to_char(ch, "{W%s{x ({%c%d%%{x)\r\n", forest->room->name, colour, health);
    }
    return false;
}
