// Flora: the plants of the forest rooms, chosen by their area's climate at
// boot, and the fruit they bear in their season.
#include "flora.h"

#include <algorithm>
#include <string>

#include "act.h"
#include "act_obj.h"
#include "comm.h"
#include "db.h"
#include "druid.h"
#include "fight_rules.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "stats.h"
#include "util.h"

namespace {

// Both exclusion constants are masks tested with a bitwise and, so one matching bit is enough to
// rule an area or a room out. The room mask uses bits 39 and 40 and therefore needs a 64-bit type.
constexpr int64_t FLORA_EXCLUDED_AREAS = 0x2100;          // above, below
constexpr int64_t FLORA_EXCLUDED_ROOMS = 0x18000000000;   // dead, bio
constexpr int FLORA_MIN_HUMIDITY = 250;
constexpr int FLORA_SEED = 89342;
constexpr int FLORA_YEARS = 12;
// Months are counted 0 to 16; in_season adds this length to carry a season past the end of the
// year.
constexpr int FLORA_MONTHS = 17;
constexpr int FLORA_WARM_FROM = 15;
constexpr int FLORA_COLD_BELOW = -20;

// keywords, declinable name, room line; cycle, weight, first month, months,
// base yield, magic, fruit.
constexpr PlantKind flora_warm_kinds[] = {
    {"poison ivy ядовитый плющ", "ядовит|ый|ого|ому|ый|ым|ом плющ||а|у||ом|е", "Ядовитый плющ стелется тут.",
     5, 10, 3, 12, 3, true, 550001},
    {"coco palm tree кокосовая пальма", "кокосов|ая|ой|ой|ую|ой|ой пальм|а|ы|е|у|ой|е",
     "Кокосовая пальма шелестит тут листьями.", 5, 10, 3, 12, 1, false, 550002},
    {"fig tree смоковница инжир", "смоковниц|а|ы|е|у|ей|е", "Раскидистая смоковница растёт тут.", 4, 5, 7, 5, 3,
     false, 550033},
    {"lemon tree лимонное дерево лимон", "лимонн|ое|ого|ому|ое|ым|ом дерев|о|а|у|о|ом|е",
     "Лимонное дерево растёт тут.", 3, 4, 10, 6, 1, false, 550034},
    {"orange tree апельсиновое дерево апельсин", "апельсинов|ое|ого|ому|ое|ым|ом дерев|о|а|у|о|ом|е",
     "Апельсиновое дерево растёт тут.", 3, 4, 10, 6, 1, false, 550035},
    {"baobab tree баобаб", "баобаб||а|у||ом|е", "Толстый баобаб возвышается тут.", 10, 5, 15, 6, 1, false,
     550036},
    {"coffee tree кофейное дерево", "кофейн|ое|ого|ому|ое|ым|ом дерев|о|а|у|о|ом|е", "Кофейное дерево растёт тут.",
     4, 3, 12, 10, 10, false, 550037},
    {"banana bush банан", "банан||а|у||ом|е", "Банан раскинул тут широкие листья.", 2, 3, 5, 17, 5, false, 550038},
    {"orchid bush орхидея", "орхиде|я|и|е|ю|ей|е", "Орхидея цветёт тут.", 2, 3, 11, 4, 1, false, 550039},
    {"cactus grass кактус", "кактус||а|у||ом|е", "Колючий кактус торчит тут.", 3, 5, 9, 3, 1, true, 550040},
    {"pineapple grass ананас", "ананас||а|у||ом|е", "Ананас растёт тут.", 2, 2, 7, 4, 1, false, 550041},
    {"begonia grass бегония", "бегони|я|и|и|ю|ей|и", "Бегония цветёт тут.", 1, 4, 3, 12, 1, false, 550042},
    {"date palm tree финиковая пальма", "фиников|ая|ой|ой|ую|ой|ой пальм|а|ы|е|у|ой|е",
     "Финиковая пальма растёт тут.", 4, 6, 5, 9, 5, false, 550003},
    {"lignum vitae железное дерево бакаут", "железн|ое|ого|ому|ое|ым|ом дерев|о|а|у|о|ом|е",
     "Железное дерево растёт тут.", 4, 10, 5, 9, 10, true, 550051},
    {"lotus лотос", "лотос||а|у||ом|е", "Лотос цветёт тут.", 4, 3, 5, 9, 5, true, 550052},
    {"stramonium дурман", "дурман||а|у||ом|е", "Дурман пахнет тут.", 4, 9, 5, 9, 5, true, 550055},
    {"mangrove мангровое дерево мангр", "мангров|ое|ого|ому|ое|ым|ом дерев|о|а|у|о|ом|е",
     "Мангровое дерево стоит тут на корнях-ходулях.", 4, 9, 5, 9, 5, true, 550056},
    {"saffron шафран", "шафран||а|у||ом|е", "Шафран цветёт тут.", 4, 9, 5, 9, 5, true, 550060},
    {"upas анчар", "анчар||а|у||ом|е", "Анчар, древо яда, стоит тут.", 4, 9, 5, 9, 5, true, 550061},
};

// Row order matters as well as weight: init walks the rows with a running sum, so moving or
// inserting a row changes which kind a given seeded roll selects.
constexpr PlantKind flora_temperate_kinds[] = {
    {"mulberry tree шелковица", "шелковиц|а|ы|е|у|ей|е", "Шелковица растёт тут.", 7, 5, 8, 3, 10, false, 550004},
    {"oak tree дуб", "дуб||а|у||ом|е", "Могучий дуб раскинул тут ветви.", 9, 5, 12, 4, 5, true, 550021},
    {"cherry tree wild дикая вишня", "дик|ая|ой|ой|ую|ой|ой вишн|я|и|е|ю|ей|е", "Дикая вишня растёт тут.", 5, 5, 8,
     4, 3, false, 550022},
    {"poplar tree тополь", "топол|ь|я|ю|ь|ем|е", "Высокий тополь шумит тут.", 6, 5, 6, 2, 5, true, 550023},
    {"beech tree бук", "бук||а|у||ом|е", "Гладкоствольный бук растёт тут.", 8, 5, 10, 6, 5, false, 550024},
    {"abies pihta tree пихта", "пихт|а|ы|е|у|ой|е", "Пихта растёт тут.", 6, 5, 15, 6, 1, false, 550025},
    {"blackberry bush ежевика", "ежевик|а|и|е|у|ой|е", "Куст ежевики разросся тут.", 2, 5, 9, 3, 5, false,
     550026},
    {"samshit bush самшит", "самшит||а|у||ом|е", "Самшит зеленеет тут.", 2, 5, 7, 7, 1, false, 550027},
    {"grape vine bush виноградная лоза виноград", "виноградн|ая|ой|ой|ую|ой|ой лоз|а|ы|е|у|ой|е",
     "Виноградная лоза вьётся тут.", 2, 3, 10, 4, 5, false, 550028},
    {"fern grass папоротник", "папоротник||а|у||ом|е", "Папоротник раскинул тут резные листья.", 1, 5, 5, 10, 1,
     true, 550030},
    {"cucumber grass огурец", "огур|ец|ца|цу|ец|цом|це", "Огуречная плеть стелется тут.", 2, 2, 7, 6, 1, false,
     550031},
    {"bindweed grass вьюнок", "вьюн|ок|ка|ку|ок|ком|ке", "Вьюнок оплёл тут траву.", 1, 5, 4, 11, 1, false, 550032},
    {"acacia tree акация", "акаци|я|и|и|ю|ей|и", "Акация растёт тут.", 5, 3, 11, 5, 3, true, 550043},
    {"cedar tree кедр", "кедр||а|у||ом|е", "Кедр растёт тут.", 10, 2, 13, 4, 5, false, 550005},
    {"apple tree яблоня", "ябло|ня|ни|не|ню|ней|не", "Яблоня растёт тут.", 5, 3, 7, 4, 3, false, 550008},
    {"hemp конопля", "конопл|я|и|е|ю|ей|е", "Конопля растёт тут.", 5, 2, 7, 4, 3, true, 550053},
    {"burdock grass agrimony лопух репейник", "лопух||а|у||ом|е", "Лопух разросся тут.", 5, 2, 7, 4, 3, true,
     550058},
    {"banewort белладонна красавка", "белладонн|а|ы|е|у|ой|е", "Белладонна растёт тут.", 5, 2, 7, 4, 3, true,
     550059},
};

// The apple tree row stands both here and in the temperate table with the same values and fruit,
// so a change to one climate's copy leaves the other as it was.
constexpr PlantKind flora_cold_kinds[] = {
    {"fir tree ель ёлка", "ел|ь|и|и|ь|ью|и", "Тёмная ель растёт тут.", 7, 10, 10, 5, 4, false, 550006},
    {"birch tree берёза", "берёз|а|ы|е|у|ой|е", "Белая берёза растёт тут.", 7, 7, 10, 4, 5, false, 550009},
    {"aspen tree осина", "осин|а|ы|е|у|ой|е", "Осина дрожит тут листвой.", 7, 5, 11, 4, 5, false, 550010},
    {"lime tree липа", "лип|а|ы|е|у|ой|е", "Липа растёт тут.", 5, 3, 9, 3, 5, false, 550011},
    {"raspberry bush малина", "малин|а|ы|е|у|ой|е", "Малинник разросся тут.", 2, 3, 8, 6, 7, false, 550012},
    {"blueberry bush черника", "черник|а|и|е|у|ой|е", "Черничник стелется тут.", 1, 3, 10, 4, 10, false, 550013},
    {"wild rose bush шиповник", "шиповник||а|у||ом|е", "Шиповник растёт тут.", 2, 2, 11, 5, 3, false, 550014},
    {"hazel bush орешник лещина", "орешник||а|у||ом|е", "Орешник разросся тут.", 2, 3, 5, 9, 10, false, 550015},
    {"chamomile grass flower ромашка", "ромашк|а|и|е|у|ой|е", "Ромашки белеют тут.", 1, 5, 4, 11, 5, false, 550016},
    {"sorrel grass щавель", "щавел|ь|я|ю|ь|ем|е", "Щавель растёт тут.", 1, 5, 3, 12, 5, false, 550017},
    {"dandelion grass flower одуванчик", "одуванчик||а|у||ом|е", "Одуванчики желтеют тут.", 1, 5, 3, 12, 10, false,
     550018},
    {"nettle grass крапива", "крапив|а|ы|е|у|ой|е", "Жгучая крапива растёт тут.", 1, 5, 3, 12, 5, true, 550029},
    {"pine tree сосна", "сосн|а|ы|е|у|ой|е", "Высокая сосна растёт тут.", 7, 10, 9, 6, 6, false, 550007},
    {"apple tree яблоня", "ябло|ня|ни|не|ню|ней|не", "Яблоня растёт тут.", 5, 3, 7, 4, 3, false, 550008},
    {"juniper можжевельник", "можжевельник||а|у||ом|е", "Можжевельник растёт тут.", 5, 3, 7, 4, 3, true, 550050},
    {"mint мята", "мят|а|ы|е|у|ой|е", "Мята пахнет тут.", 5, 10, 7, 4, 3, true, 550054},
    {"flax spurge-flax лён", "л|ён|ьна|ьну|ён|ьном|ьне", "Лён голубеет тут.", 5, 5, 7, 4, 4, true, 550057},
};

// The totals in flora_tables are summed from the rows themselves, so a new row or a changed weight
// needs no second edit. Init uses the total as the upper bound of its roll.
constexpr int flora_total_weight(const PlantKind* kinds, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += kinds[i].weight;
    return sum;
}

constexpr int FLORA_WARM_COUNT = int(std::size(flora_warm_kinds));
constexpr int FLORA_TEMPERATE_COUNT = int(std::size(flora_temperate_kinds));
constexpr int FLORA_COLD_COUNT = int(std::size(flora_cold_kinds));

// Indexed by the result of flora_climate, so the rows must stand in the order of the FLORA_WARM,
// FLORA_TEMPERATE and FLORA_COLD values.
const FloraTable flora_tables[FLORA_CLIMATES] = {
    {flora_warm_kinds, FLORA_WARM_COUNT, flora_total_weight(flora_warm_kinds, FLORA_WARM_COUNT)},
    {flora_temperate_kinds, FLORA_TEMPERATE_COUNT,
     flora_total_weight(flora_temperate_kinds, FLORA_TEMPERATE_COUNT)},
    {flora_cold_kinds, FLORA_COLD_COUNT, flora_total_weight(flora_cold_kinds, FLORA_COLD_COUNT)},
};

// An area without rooms is refused before its first room is used. A null limbo excludes nothing,
// since the areas passed in are real ones.
bool flora_grows_in(AREA_DATA* area, AREA_DATA* limbo)
{
    if (area == limbo || !area->rooms || (area->flags & FLORA_EXCLUDED_AREAS))
        return false;
    // The climate of the first room stands for the whole area. A null climate gives false, which
    // is why init can read the climate of an accepted area without testing it again. A humidity of
    // exactly 250 is enough.
    const CLIMATE_DATA* climate = room_climate(area->rooms);
    return climate && climate->has_weather && climate->humidity >= FLORA_MIN_HUMIDITY;
}

// Out of season a plant starts empty. In season the base yield is shifted by up to about its own
// size, with fractions dropped: base 5 and a roll of 75 give 5 + 5 * 25 / 50 = 7, a roll of 25
// gives 3. The roll is not one of the seeded draws, so the starting yield is not tied to the
// room's seed.
int flora_boot_yield(const PlantKind& kind)
{
    if (!in_season(kind, weather_info.month))
        return 0;
    return kind.base_yield + kind.base_yield * (random_percent() - 50) / 50;
}

// Magic plants are for druids outside running games, and for immortals.
bool flora_sees_magic(CHAR_DATA* ch)
{
    // Immortal trust is tested first, so neither the druid flag nor a running game matters to an
    // immortal.
    if (trust_level(ch) >= LEVEL_IMMORTAL)
        return true;
    return (ch->act & ACT_DRUID) && !in_running_game(ch);
}

bool flora_visible_to(CHAR_DATA* ch, const Plant& plant)
{
    return !plant.kind->magic || flora_sees_magic(ch);
}

} // namespace

// An index outside the table is pulled to the nearest end instead of reading past the array. The
// reference is to static data and stays valid.
const FloraTable& flora_table(int climate)
{
    return flora_tables[std::clamp(climate, 0, FLORA_CLIMATES - 1)];
}

// The colder of the two seasons decides, whichever argument it is: 30 and 10 give 10, which is
// temperate. Exactly 15 is warm, and exactly -20 is still temperate.
int flora_climate(int summer, int winter)
{
    const int lower = std::min(summer, winter);
    if (lower >= FLORA_WARM_FROM)
        return FLORA_WARM;
    if (lower < FLORA_COLD_BELOW)
        return FLORA_COLD;
    return FLORA_TEMPERATE;
}

// The season is the half-open range from first_month to first_month + months. It may run over the
// end of the year.
bool in_season(const PlantKind& kind, int month)
{
    const int start = kind.first_month;
    const int end = start + kind.months;
    // A season reaching past month 16 is tested in two parts. With start 12 and 10 months, end is
    // 22: months 12 to 16 pass at once, while month 4 becomes 21 and passes and month 5 becomes 22
    // and fails.
    if (end > FLORA_MONTHS - 1) {
        if (month >= start)
            return true;
        month += FLORA_MONTHS;
    }
    return start <= month && month < end;
}

// Tells whether the plant is in a growing year or a resting one. This is separate from in_season,
// which looks at months only.
bool plant_active(const Plant& plant, int year)
{
    // A cycle below 1 is raised to 1, because it is used as a divisor below.
    const int cycle = std::max(plant.kind->cycle, 1);
    // C++ keeps the sign of the dividend in a remainder, so FLORA_YEARS is added before the second
    // one: year 3 with offset 10 gives -7, then 5.
    const int d = ((year - plant.year_offset) % FLORA_YEARS + FLORA_YEARS) % FLORA_YEARS;
    // The plant grows for cycle years, then rests for the remainder of 12 by cycle, or for cycle
    // years when there is no remainder. Cycle 5 is active for d 0-4, rests for 5-6 and is active
    // for 7-11; cycle 4 is active for 0-3, rests for 4-7 and is active for 8-11.
    const int rest = FLORA_YEARS % cycle;
    return d % (cycle + (rest ? rest : cycle)) < cycle;
}

// A zero fruit_vnum or one without a prototype means never ripe. The yearly cycle is not consulted
// here; plant_active answers that separately.
bool Plant::is_ripe() const
{
    return kind->fruit_vnum && get_obj_index(kind->fruit_vnum) && yield > 0 && in_season(*kind, weather_info.month);
}

// Makes one fruit and hands it to ch, or returns null with the yield unchanged. Ripeness is not
// tested here, so a caller that cares must ask is_ripe first.
OBJ_DATA* Plant::pick(CHAR_DATA* ch)
{
    OBJ_INDEX_DATA* proto = get_obj_index(kind->fruit_vnum);
    OBJ_DATA* fruit = proto ? create_object(proto, proto->level, false) : nullptr;
    if (!fruit || !ch || !ch->in_room) {
        if (fruit)
            destroy_object(fruit);
        return nullptr;
    }
    // The fruit is taken off the plant in the picker's room, as if from the
    // ground there.
    fruit->into_room(ch->in_room);
    // A non-null result is the refusal text. It is passed as an argument to "%s", so its
    // characters are not read as a format, and the fruit is destroyed only after act has used it.
    if (const char* refusal = can_get_obj(ch, fruit, nullptr, true)) {
        act(ch, fruit, nullptr, TO_CHAR, POS_DEAD, "%s", refusal);
        destroy_object(fruit);
        return nullptr;
    }
    // The yield drops only once nothing can refuse the fruit any more.
    yield = std::max(yield - 1, 0);
    fruit->give_to(ch);
    act(ch, fruit, kind->name, TO_ALL, POS_RESTING, "$c-Ti срывае$yшь|т| $ov с $Zr{w.");
    return fruit;
}

// The plants list owns the objects; the room lists link the same objects through next_in_room and
// own nothing. The head moves on before each delete, because next cannot be read afterwards.
Flora::~Flora()
{
    while (Plant* plant = plants) {
        plants = plant->next;
        delete plant;
    }
}

// The single object is built on the first call and lives until program exit, which keeps the
// pointer given to register_time_listener valid.
Flora& Flora::instance()
{
    static Flora flora;
    return flora;
}

// Frees every plant, so a Plant pointer kept from before this call is dangling afterwards.
void Flora::clear()
{
    Flora& flora = instance();
    while (Plant* plant = flora.plants) {
        flora.plants = plant->next;
        delete plant;
    }
    // The room lists pointed at the objects just deleted, so every room's head is reset too.
    for (AREA_DATA* area = area_first; area; area = area->next)
        for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area)
            room->plants = nullptr;
}

void Flora::init()
{
    note_boot_step("Flora::init");
    // Must come before tail is set: the first append writes over the list head, and plants still
    // hanging there would be lost.
    clear();
    Flora& flora = instance();
    Plant** tail = &flora.plants;
    // The area holding the idle room is the one treated as limbo and left without plants. If that
    // room does not exist, no area is excluded on this ground.
    ROOM_INDEX_DATA* idle = get_room_index(ROOM_VNUM_IDLE);
    AREA_DATA* limbo = idle ? idle->area : nullptr;
    for (AREA_DATA* area = area_first; area; area = area->next) {
        if (!flora_grows_in(area, limbo))
            continue;
        const CLIMATE_DATA* climate = room_climate(area->rooms);
        const FloraTable& table = flora_table(flora_climate(climate->summer, climate->winter));
        for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area) {
            if (room->sector != SECT_FOREST || (room->room_flags & FLORA_EXCLUDED_ROOMS))
                continue;
            // The room's own seed gives it the same plants at every boot.
            seeded_range_reset(uint32_t(room->vnum + FLORA_SEED));
            Plant** room_tail = &room->plants;
            // The count, then a kind roll and a year offset for each plant, are drawn in this
            // order from the room's sequence. An added, removed or reordered seeded draw changes
            // the plants of existing rooms.
            const int count = seeded_number_range(1, 9);
            for (int i = 0; i < count; ++i) {
                const int roll = seeded_number_range(0, table.total_weight);
                const PlantKind* kind = nullptr;
                int sum = 0;
                // Weighted choice: the first row whose running sum reaches the roll wins. In the
                // warm table the first weights are 10, 10 and 5, so a roll of 12 passes the first
                // sum of 10 and stops at 20, the second row.
                for (int k = 0; k < table.count && !kind; ++k) {
                    sum += table.kinds[k].weight;
                    if (sum >= roll)
                        kind = &table.kinds[k];
                }
                // A plant without a kind must not enter the lists, since the other methods
                // dereference kind without a test.
                if (!kind) {
                    log_bug("%s", "Flora::init(): Очень и очень странно, не нашли тип растения...");
                    continue;
                }
                Plant* plant = new Plant;
                plant->kind = kind;
                plant->room = room;
                plant->yield = flora_boot_yield(*kind);
                // The offset shifts the growing and resting years of each plant, so plants of one
                // kind need not rest in the same years.
                plant->year_offset = seeded_number_range(0, FLORA_YEARS - 1);
                *tail = plant;
                // Each plant is appended to two lists, the global one used by on_time and clear
                // and the room's own one used by list and find_plant. Both keep creation order.
                tail = &plant->next;
                *room_tail = plant;
                room_tail = &plant->next_in_room;
            }
        }
    }
    // Init may run again, but the listener must be registered once, or each day would be applied
    // to the yields several times.
    static bool listening = false;
    if (!listening) {
        register_time_listener(&flora, TIME_DAY);
        listening = true;
    }
}

// Moves every yield once a day, including plants in a resting year.
void Flora::on_time(int unit)
{
    if (unit != TIME_DAY)
        return;
    const int month = weather_info.month;
    for (Plant* plant = plants; plant; plant = plant->next) {
        const PlantKind& kind = *plant->kind;
        if (in_season(kind, month)) {
            // Growth pulls the yield toward the base and is negative above it; swing adds noise
            // around zero. With base 10, yield 4 and rolls of 50 and 60, growth is 3 and swing is
            // 2, giving 9. Fractions are dropped, so with base 1 the swing is 0 for rolls 1 to 99.
            const int growth = random_percent() * (kind.base_yield - plant->yield) / 100;
            const int swing = (random_percent() - 50) * kind.base_yield / 50;
            plant->yield += growth + swing;
        } else if (plant->yield > 0) {
            --plant->yield;
        }
        // A bad swing can outweigh the growth: base 10, yield 0 and two rolls of 10 give 1 - 8 =
        // -7, which is stored as 0.
        plant->yield = std::max(plant->yield, 0);
    }
}

namespace FloraRoom {

void list(CHAR_DATA* ch)
{
    if (!ch || !ch->in_room)
        return;
    // Mortals get only active plants they may see. Immortals get all of them, with the resting
    // ones marked.
    const bool mortal = trust_level(ch) < LEVEL_IMMORTAL;
    const bool keywords = ch->pcdata && (ch->pcdata->config & CONFIG_OBJSHOWNAME);
    const int year = weather_info.year;
    bool shown = false;
    for (Plant* plant = ch->in_room->plants; plant; plant = plant->next_in_room) {
        const bool active = plant_active(*plant, year);
        if (mortal && (!active || !flora_visible_to(ch, *plant)))
            continue;
        std::string line = "{w  ";
        line += plant->kind->room_line;
        if (!active)
            line += " {D[inactive]{x";
        line += "{x";
        if (keywords) {
            // Only the first keyword is shown, such as "poison" for the poison ivy. Without a
            // blank, find gives npos and substr takes the whole string.
            const std::string words = plant->kind->keywords;
            line += " [";
            line += words.substr(0, words.find(' '));
            line += "]";
        }
        line += "\r\n";
        write_to_char(line.c_str(), ch);
        shown = true;
    }
    // Plants that were skipped do not count as shown, so a room holding only hidden or resting
    // ones reads to a mortal as if nothing grew there.
    if (shown)
        return;
    const FOREST_DATA* forest = ch->in_room->forest;
    if (forest && forest->state < FOREST_WILD)
        write_to_char("В магическом лесу невозможно добыть семена или плоды.\r\n", ch);
    else
        write_to_char("Тут ничего не растёт.\r\n", ch);
}

// Returns the first match in room order, or null. Resting plants are passed over for everyone, so
// an immortal cannot name one that list marks as inactive. The plant stays owned by Flora and must
// not be deleted by the caller.
Plant* find_plant(CHAR_DATA* ch, const char* name)
{
    if (!ch || !ch->in_room || !name || !*name)
        return nullptr;
    const int year = weather_info.year;
    for (Plant* plant = ch->in_room->plants; plant; plant = plant->next_in_room)
        if (plant_active(*plant, year) && flora_visible_to(ch, *plant) && name_matches_keywords(name, plant->kind->keywords))
            return plant;
    return nullptr;
}

} // namespace FloraRoom
