// Alchemy: elixirs and essences in drink containers, the essence table and
// its file, the spells essences lend, the use test of the objects made from
// them, and pouring and mixing.
#include "alchemy.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "act.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "effects.h"
#include "fight_damage.h"
#include "grammar.h"
#include "learning.h"
#include "mem.h"
#include "objects.h"
#include "paths.h"
#include "platform/files.h"
#include "random.h"
#include "skills.h"
#include "sky.h"
#include "stats.h"
#include "tables.h"
#include "util.h"
#include "weather.h"

// Each row holds a skill name, a weight and a mask. essence_spell walks a kind's rows in order and
// takes weights off a draw, so the weight is the width of a row's slice. In the first kind a draw
// of 0 to 55 picks the first row and 56 to 129 the second, while its weights add up to 5132 and a
// higher draw picks nothing. Moving a row or changing a weight changes the spell that existing
// patterns lend. alchemy_init divides by the weight, so it can't be zero.
const EssenceKind essence_kinds[ESSENCE_KIND_COUNT] = {
    {"волшебная слеза",
     30,
     {{"identify monster", 56, 2}, {"know abilities", 74, 2}, {"dark vision", 124, 7}, {"faerie fog", 186, 7},
      {"farsight", 186, 7}, {"locate object", 186, 2}, {"identify", 186, 2}, {"detect hidden", 249, 7},
      {"detect invis", 311, 7}, {"infravision", 435, 7}, {"detect magic", 560, 7}, {"know alignment", 591, 2},
      {"detect evil", 616, 7}, {"detect good", 616, 7}, {"detect poison", 616, 2}, {"holylight", 80, 1},
      {"detect exorcist", 30, 1}, {"detect necromancy", 30, 1}}},
    {"экстракт защиты",
     40,
     {{"crystal mind", 21, 3}, {"prayer norhat", 36, 3}, {"prayer otini", 57, 3}, {"accept pain", 72, 2},
      {"fire resistance", 137, 3}, {"water resistance", 137, 3}, {"air resistance", 137, 3},
      {"earth resistance", 137, 3}, {"dust devil", 144, 1}, {"protection shield", 158, 1}, {"magic cloud", 180, 1},
      {"bless", 216, 7}, {"sanctuary", 288, 7}, {"stone skin", 577, 7}, {"protection evil", 649, 1},
      {"protection good", 649, 1}, {"shield", 685, 7}, {"armor", 714, 7}}},
    {"живая вода",
     50,
     {{"release fancy", 5, 3}, {"release vorpal", 5, 3}, {"release breath", 11, 3}, {"release slow", 17, 3},
      {"release weaken", 17, 3}, {"release freezing", 28, 3}, {"release petrifaction", 28, 3},
      {"divided health", 45, 2}, {"release dirt", 56, 3}, {"release charm", 56, 3}, {"mass healing", 56, 4},
      {"heal", 85, 7}, {"cure critical", 90, 7}, {"release faerie", 113, 7}, {"cure serious", 141, 7},
      {"release blackjack", 170, 7}, {"release calm", 170, 4}, {"release chill", 170, 7}, {"release sex", 227, 7},
      {"remove curse", 340, 7}, {"cancellation", 454, 7}, {"cure blindness", 510, 7}, {"cure disease", 510, 7},
      {"cure poison", 561, 7}, {"cure light", 561, 7}, {"refresh", 561, 7}}},
    {"мёртвая вода",
     60,
     {{"harm", 5, 3}, {"violent sun", 11, 2}, {"cause critical", 17, 3}, {"burning grounds", 23, 2},
      {"fire breath", 23, 2}, {"lightning breath", 23, 3}, {"ice spears", 23, 3}, {"frost breath", 29, 2},
      {"cause serious", 29, 3}, {"gas breath", 35, 2}, {"acid breath", 35, 3}, {"chain lightning", 58, 2},
      {"acid blast", 88, 7}, {"ray of truth", 94, 7}, {"demonfire", 94, 7}, {"cause light", 117, 7},
      {"fireball", 176, 7}, {"holy word", 176, 4}, {"dispel evil", 176, 7}, {"dispel good", 176, 7},
      {"flamestrike", 176, 7}, {"call lightning", 176, 7}, {"colour spray", 294, 7}, {"lightning bolt", 353, 7},
      {"shocking grasp", 412, 7}, {"earthquake", 471, 4}, {"burning hands", 530, 7}, {"chill touch", 583, 7},
      {"magic missile", 583, 7}, {"mana drain", 18, 7}, {"thunderstorm", 23, 2}, {"whirlpool", 23, 2},
      {"geyser", 13, 3}, {"punishment", 13, 2}}},
    {"ядовитое вино",
     30,
     {{"freezing", 36, 7}, {"petrifaction", 36, 7}, {"dispel magic", 144, 7}, {"energy drain", 144, 7},
      {"heat metal", 180, 7}, {"faerie fire", 361, 7}, {"curse", 361, 7}, {"plague", 434, 7}, {"poison", 434, 7},
      {"blindness", 716, 7}, {"slow", 716, 7}, {"weaken", 716, 7}, {"change sex", 716, 7}, {"upas", 33, 7}}},
    {"кровь льва",
     30,
     {{"razors", 56, 2}, {"frenzy", 127, 7}, {"enchant armor", 141, 2}, {"enchant weapon", 141, 2},
      {"giant strength", 1133, 7}, {"haste", 1133, 7}, {"fireproof", 1133, 2}, {"recharge", 1133, 2},
      {"vampiric", 59, 2}, {"faerie sparks", 100, 7}, {"great bless", 80, 7}, {"fresh blood", 30, 2}}},
    {"сок ветра",
     40,
     {{"gray walls", 4, 4}, {"hole", 9, 3}, {"tornado", 22, 4}, {"gate", 180, 2}, {"summon", 180, 2},
      {"nexus", 180, 4}, {"portal", 180, 4}, {"pass door", 226, 7}, {"fly", 226, 7}, {"group recall", 271, 4},
      {"send", 271, 2}, {"teleport", 271, 1}, {"word of recall", 271, 1}, {"control weather", 447, 4},
      {"create food", 447, 4}, {"create rose", 447, 4}, {"create spring", 447, 4}, {"create water", 447, 2},
      {"floating disc", 447, 4}, {"beacon", 6, 2}, {"hop", 7, 2}, {"purify", 26, 7}}},
    {"сонный туман",
     30,
     {{"fancy", 15, 6}, {"exorcism", 77, 3}, {"turn undead", 77, 4}, {"charm person", 155, 2}, {"sleep", 186, 7},
      {"mass invis", 1401, 4}, {"invisibility", 1542, 7}, {"ventriloquate", 1542, 2}, {"dead eye", 93, 6},
      {"installation", 58, 2}, {"spiritism", 67, 2}, {"retain", 227, 2}}},
};

// Counts calls of alchemy_hour_update since alchemy_init. Records stamp their power with it. It
// isn't written to the file, so the stamps mean something only within one run.
int alchemy_hours = 0;

namespace {

// Sixteen words for the four colour bits, in the genitive because the messages put "цвета" after
// them.
const char* const colour_words[16] = {
    "чёрного", "тёмно-синего", "тёмно-зелёного", "сине-зелёного", "тёмно-красного", "фиолетового",
    "бурого",  "серого",       "белого",         "синего",        "зелёного",       "голубого",
    "красного", "розового",    "жёлтого",        "молочно-белого",
};
const char* const strength_words[8] = {
    "едва заметная", "слабая", "средняя", "выше средней", "сильная", "очень сильная", "замечательная", "офигительная",
};
// The lowest row weight that each strength can lend, so a stronger essence reaches rarer spells.
// The largest weight in essence_kinds is 1542, so strength 0 with its 5000 lends nothing. Strength
// 3 admits "sanctuary" (288 against 260) and strength 2 doesn't (370).
constexpr int minimum_weight[8] = {5000, 500, 370, 260, 170, 100, 50, 0};
// The bit tested in a row's mask for each item kind. The first two kinds share bit 1, so a row
// with mask 2 serves the third kind alone, and mask 3 serves the first three but not the fourth.
constexpr int kind_mask[ESSENCE_ITEM_KINDS] = {1, 1, 2, 4};

bool is_alchemical(int liquid)
{
    return liquid == LIQUID_ELIXIR || liquid == LIQUID_ESSENCE;
}

CHAR_DATA* holder_of(OBJ_DATA* container)
{
    return container ? container->top_carrier() : nullptr;
}

// Maps a number outside liquid_table to entry 0, so a bad value in an object can't index past the
// table.
int checked_liquid_number(int liquid)
{
    return liquid >= 0 && liquid < LIQUID_COUNT ? liquid : 0;
}

} // namespace

// Slot 0 is a blank that searches and saving skip, so real records start at index 1. A pointer
// into the table goes stale when a push_back or resize moves the vector, so don't hold one across
// essence_record_new or alchemy_load.
std::vector<ESSENCE>& essence_table()
{
    static std::vector<ESSENCE> table(1);
    return table;
}

const char* alchemy_colour_word(int properties)
{
    // The mask keeps the index in 0 to 15 whatever the other property bits hold, even for a
    // negative value.
    return colour_words[(properties >> ALCH_COLOUR_SHIFT) & 15];
}

int alchemy_strength(int properties)
{
    return (properties >> ALCH_STRENGTH_SHIFT) & 7;
}

const char* alchemy_strength_word(int properties)
{
    return strength_words[alchemy_strength(properties)];
}

// ---------------------------------------------------------------------------
// Essence spells and records

EssenceSpell essence_spell(int pattern, int properties, int base_level, int kind)
{
    // The answer depends on the four arguments and the tables alone, so nothing about the spell
    // needs storing: asking again with the same pattern gives the same spell. Callers take a skill
    // above 0 to mean that the essence lends one.
    EssenceSpell result;
    if (kind < 0 || kind >= ESSENCE_ITEM_KINDS)
        return result;
    // The seeded generator is shared with the elixir code, so its state is put aside here and
    // restored at the end. A return added in between would leave the caller's sequence disturbed.
    const SeededState saved = seeded_state();
    // The pattern is the start number: after a reset to a fixed state every
    // essence would draw the same threshold, which lies beyond every row.
    seeded_range_reset(uint32_t(pattern));
    // Mixing in the item kind lets one pattern draw differently for each kind of object.
    generator_mix(kind, 0, 0);
    long long g = seeded_number_range(0, 10000);
    const EssenceRow* chosen = nullptr;
    // Bits 24 to 26 of the pattern choose the essence kind: 0x03000000 gives index 3, "мёртвая
    // вода". The mask keeps the index in 0 to 7 for negative patterns too.
    for (const EssenceRow& row : essence_kinds[(pattern >> 24) & 7].rows) {
        // Each step takes off the weight less a tenth of it per item kind, so later kinds have
        // narrower slices and miss more often. A weight of 56 takes off 56 for kind 0, 51 for kind
        // 1 and 45 for kind 2. The row that brings g below zero is the chosen one.
        g += kind * row.weight / 10 - row.weight;
        if (g < 0) {
            chosen = &row;
            break;
        }
    }
    const int strength = alchemy_strength(properties);
    const int sn = chosen ? skill_number(chosen->skill) : 0;
    // Three tests must pass: the skill exists, its weight is high enough for the strength, and the
    // row's mask allows this kind of object. Failing one leaves the default result; another row
    // isn't tried.
    if (sn > 0 && chosen->weight >= minimum_weight[strength] && (chosen->mask & kind_mask[kind])) {
        const SKILL_ENTRY& row = skill_table[sn];
        int level = LEVEL_NEVER;
        bool found = false;
        // A superclass skill takes its first level as it stands. Others take the lowest usable
        // column, less ten.
        if (row.flags & SKILL_SUPERCLASS) {
            level = row.levels[0];
            found = true;
        } else {
            // Columns below 0 or above LEVEL_HERO are passed over. If none is left, found stays
            // false and the essence lends nothing.
            for (int column : row.levels)
                if (column >= 0 && column <= LEVEL_HERO && (!found || column < level)) {
                    level = column;
                    found = true;
                }
            level -= 10;
        }
        if (found) {
            result.skill = sn;
            // The container's level is a floor. A lowest column of 30 gives 20, but a container of
            // level 24 raises it to 24.
            result.min_level = std::max(base_level, level);
            // Strength 3 adds 3 plus a draw of 0 to 3. A staff gets no bonus and makes no draw, so
            // its spent value comes from an earlier place in the sequence. Reordering these draws
            // would alter the essences already in play.
            result.level = result.min_level + (kind == ESSENCE_STAFF ? 0 : strength + seeded_number_range(0, strength));
            result.spent = 1 + seeded_number_range(0, 3);
        }
    }
    seeded_restore(saved);
    return result;
}

// A linear search by pattern. A creator_id of 0 marks an empty slot and is skipped, which is why
// new records are given a nonzero one. Returns null when the pattern has no record.
ESSENCE* essence_record_for(int pattern)
{
    std::vector<ESSENCE>& table = essence_table();
    for (size_t i = 1; i < table.size(); ++i)
        if (table[i].creator_id != 0 && table[i].pattern == pattern)
            return &table[i];
    return nullptr;
}

// Adds a record without looking for an existing one, so callers try essence_record_for first. The
// file is rewritten at once, and the pointer is taken after the push_back that may move the table.
ESSENCE* essence_record_new(CHAR_DATA* ch, int pattern, int properties)
{
    ESSENCE record;
    record.creator_name = ch && ch->name ? ch->name : "";
    record.creator_id = ch ? ch->id : 0;
    // A record nobody made would never be written; it still needs an owner.
    if (record.creator_id == 0)
        record.creator_id = 1;
    record.pattern = pattern;
    record.properties = properties;
    record.first_made = record.last_made = current_time;
    record.power_stamp = alchemy_hours;
    essence_table().push_back(record);
    alchemy_save();
    return &essence_table().back();
}

// Power comes back one point per alchemy hour up to 100, worked out when it is needed instead of
// on each tick. A power of 40 stamped at hour 10 and read at hour 25 becomes 55. Moving the stamp
// forward keeps the same hours from being counted twice.
void essence_power_update(ESSENCE* record)
{
    if (!record || record->power_stamp >= alchemy_hours)
        return;
    // The sum is done in long long so that the cap applies before the value is narrowed to int.
    record->power = int(std::min<long long>(100, (long long)record->power + alchemy_hours - record->power_stamp));
    record->power_stamp = alchemy_hours;
}

// Records a finished essence, but only if at least one kind of object could get a spell from it.
// On a repeat of a known pattern the count and date change, while the first maker stays the
// creator and goes on paying half price in alchemy_item_works.
void essence_made(CHAR_DATA* ch, OBJ_DATA* container)
{
    const int pattern = container->value[4];
    const int properties = container->value[3];
    bool lends = false;
    for (int kind = 0; kind < ESSENCE_ITEM_KINDS && !lends; ++kind)
        lends = essence_spell(pattern, properties, container->level, kind).skill > 0;
    if (!lends)
        return;
    if (ESSENCE* record = essence_record_for(pattern)) {
        record->last_made = current_time;
        ++record->times_made;
        alchemy_save();
        return;
    }
    essence_record_new(ch, pattern, properties);
}

// Ties an object to the essence it was made from. The ARCANE flag sends it through the tests in
// alchemy_item_works and essence_pattern leads there to the record. A missing record is made here,
// since an arcane object without one fails each use.
ESSENCE* essence_mark_item(CHAR_DATA* ch, OBJ_DATA* container, OBJ_DATA* obj)
{
    obj->extra_flags |= ITEM_ARCANE | ITEM_NOTSAVE;
    obj->extra_flags &= ~(ITEM_HEAP | ITEM_COUNTHEAP);
    obj->essence_pattern = container->value[4];
    if (ESSENCE* record = essence_record_for(container->value[4]))
        return record;
    return essence_record_new(ch, container->value[4], container->value[3]);
}

// Decides whether one use of an object succeeds, charging the essence's power for it. Objects
// without the ARCANE flag pass untouched. The skills list ends at count or at the first number
// that isn't positive. False can mean that obj has just been destroyed, so a caller mustn't rely
// on it afterwards.
bool alchemy_item_works(CHAR_DATA* user, OBJ_DATA* obj, int count, const int* skills)
{
    if (!user || !obj || !(obj->extra_flags & ITEM_ARCANE))
        return true;
    ESSENCE* record = essence_record_for(obj->essence_pattern);
    if (!record)
        return false;
    // The use is counted before the outcome is known, so failures count too. A count of 0 stops
    // after this, with no cost and no risk.
    record->last_used = current_time;
    ++record->times_used;
    if (count == 0)
        return true;

    const bool creator = user && user->id == record->creator_id;
    // Weapons carry the spell level in their own level, other objects in value[0].
    const int carried_level = (obj->item_type == ITEM_WEAPON || obj->item_type == ITEM_TAIL_WEAPON) ? obj->level
                                                                                                     : obj->value[0];
    long long cost = 0;
    for (int i = 0; i < count && skills && skills[i] > 0; ++i) {
        const int sn = skills[i];
        // A user without the skill pays its energy, and each level the object stands above the
        // user adds one. With energy 17, an object of level 30 and a user of level 25 the cost is
        // 22, or 11 for the creator. A skill costs at least 1.
        long long one = 0;
        if (valid_skill(sn) && get_skill(user, sn) < 1)
            one += skill_table[sn].alchemy_energy;
        one += std::max(0, carried_level - user->level);
        if (creator)
            one /= 2;
        cost += std::max(1LL, one);
    }
    // Recovery is added first, then p keeps the power as it was before this use. The tests below
    // judge p, so the cost of this use is felt at the next one.
    essence_power_update(record);
    const int p = record->power;
    // The floor keeps the result within int however large the cost gets.
    record->power = int(std::max<long long>(INT32_MIN / 2, p - cost));

    // Power below zero risks the object itself. Below -100 it is lost for certain; at -40 it is
    // lost when the roll is under 40. The messages come before destroy_object because they name
    // the object.
    if (p < 0 && (p < -100 || p + random_percent() < 0)) {
        act(user, obj, nullptr, TO_ROOM, POS_RESTING,
            "$o1 $cr ярко вспыхива$fет|ет|ет|ют| и рассыпа$fется|ется|ется|ются|.");
        act(user, obj, nullptr, TO_CHAR, POS_DEAD, "$o1 ярко вспыхива$fет|ет|ет|ют| и рассыпа$fется|ется|ется|ются|.");
        destroy_object(obj);
        return false;
    }
    const bool charged = obj->item_type == ITEM_WAND || obj->item_type == ITEM_WEAPON ||
                         obj->item_type == ITEM_TAIL_WEAPON;
    // Under 30 power an object with several charges may lose half of them, rounded down, so 5
    // becomes 2. At power 0 this takes a roll above 70, at 20 one above 90. An object with a
    // single charge skips this test.
    if (p < 30 && charged && obj->charges > 1 && p + 70 < random_percent()) {
        act(user, obj, nullptr, TO_ROOM, POS_RESTING, "$o1 $cr дым$fится|ится|ится|ятся|.");
        act(user, obj, nullptr, TO_CHAR, POS_DEAD, "$o1 дым$fится|ится|ится|ятся|.");
        obj->charges /= 2;
        return false;
    }
    // From 70 up the use succeeds without a roll. Below that it needs a roll of at most p + 30: up
    // to 80 at power 50, up to 30 at power 0. A failure here leaves the object and its charges
    // alone, but the power has been spent.
    if (p >= 70 || p + 30 >= random_percent())
        return true;
    act(user, obj, nullptr, TO_ROOM, POS_RESTING, "$o1 $cr разбрасыва$fет|ет|ет|ют| искры.");
    act(user, obj, nullptr, TO_CHAR, POS_DEAD, "$o1 разбрасыва$fет|ет|ет|ют| искры.");
    return false;
}

// ---------------------------------------------------------------------------
// Elixirs

namespace {

int quarter_of(int sector)
{
    // Three sectors to a quarter: 1 to 3 give 0, 4 to 6 give 1, 10 to 12 give 3.
    return ((sector - 1) / 3) & 3;
}

// The sky of the hour steers the generator: the sun, a coin, the moons and
// two planets.
void mix_sky(int64_t t)
{
    // The coins and planet choices come from the seeded generator as well, so one seed and one
    // hour lead to one result. A skipped branch also skips its draw and shifts what follows, so
    // the order of steps is part of the outcome.
    const SkyPoint sun = sun_position(t);
    const int s = sky_sector(sun.x, sun.y);
    if (seeded_number_range(0, 1) == 0)
        generator_mix(s, 0, 1);
    const SkyPoint otini = moon_otini_position(t);
    const SkyPoint norhat = moon_norhat_position(t);
    const int m1 = sky_sector(otini.x, otini.y);
    const int m2 = sky_sector(norhat.x, norhat.y);
    // An XOR of 2 means opposite quarters, 0 with 2 or 1 with 3. Sectors 1 and 7 are opposite and
    // leave both moons out; sectors 1 and 3 share a quarter but fail on their low two bits.
    // Sectors 1 and 2 pass both tests.
    if ((quarter_of(m1) ^ quarter_of(m2)) != 2 && ((m1 & 3) ^ (m2 & 3)) != 2) {
        if (seeded_number_range(0, 1) == 0)
            generator_mix(m1, 0, 1);
        // Two moons in the same quarter act as one, so the second is mixed in only from another
        // quarter.
        if (quarter_of(m1) != quarter_of(m2))
            generator_mix(m2, 0, 1);
    }
    // One of planets 0 to 2 is drawn here and one of 3 to 8 below. The inner one counts unless it
    // shares the sun's sector; the outer must differ from the sun in both quarter and low two
    // bits.
    const SkyPoint inner = planet_position(t, seeded_number_range(0, 2));
    const int inner_sector = sky_sector(inner.x, inner.y);
    if (inner_sector != s)
        generator_mix(inner_sector, 0, 1);
    const SkyPoint outer = planet_position(t, seeded_number_range(3, 8));
    const int p = sky_sector(outer.x, outer.y);
    if (quarter_of(p) != quarter_of(s) && (p & 3) != (s & 3))
        generator_mix(p, 0, 1);
}

} // namespace

// Works one operation on an elixir. The seeded draws continue from the generator's current state,
// so the caller seeds it first, as both pouring paths do with the old pattern. False means the
// container wasn't touched and the player has been told why. True means it changed, and the caller
// passes the old properties to elixir_changed for the outcome.
bool elixir_step(CHAR_DATA* ch, OBJ_DATA* container, int operation, int skill, int set, int clear)
{
    // This roll uses the ordinary generator, so a lack of skill can spoil even a recipe that
    // worked before. In pour_magic_item the emptied container then explodes through
    // elixir_changed.
    if (skill < random_percent()) {
        container_set_amount(container, 0);
        return true;
    }
    // One draw in ten finishes the work. The pattern and properties stay as they were and become
    // those of the essence, and the maker's level becomes the floor for the spells it lends.
    if (seeded_number_range(0, 9) == 0) {
        container->extra_flags |= ITEM_GLOW;
        container->value[2] = LIQUID_ESSENCE;
        if (ch)
            container->level = ch->level;
        return true;
    }
    // The sky is mixed in after the essence draw, so the hour affects the outcomes below but not
    // the chance of finishing.
    if (operation == ELIXIR_SPELL)
        mix_sky(weather_info.hours);
    uint32_t r = 0;
    // One draw serves twice: its reduced value picks the outcome and the raw number in r supplies
    // the new properties and pattern. Value 0 kills the magic, 1 to 6 refuse the attempt, and 7
    // alone goes on to change the elixir.
    switch (seeded_number_range_raw(0, 7, &r)) {
    case 0:
        container->extra_flags &= ~ITEM_MAGIC;
        alchemy_discharge(container);
        // Set after alchemy_discharge, which zeroes this value.
        container->value[3] = 1;
        return true;
    case 1:
        write_to_char("Ты пробуешь это на капле эликсира...\r\nНичего не произошло.\r\n", ch);
        return false;
    case 2:
        write_to_char("Ты пробуешь это на капле эликсира...\r\nКапля эликсира разрядилась.\r\n", ch);
        return false;
    case 3:
        write_to_char("Ты пробуешь это на капле эликсира...\r\nБах!! Нет, этого делать явно не стоит...\r\n", ch);
        return false;
    case 4:
        write_to_char("Ты пробуешь это на капле эликсира...\r\nОна зашипела и испарилась.\r\n", ch);
        return false;
    case 5:
        write_to_char("Ты вспоминаешь главу из учебника алхимии. Так делать нельзя.\r\n", ch);
        return false;
    case 6:
        write_to_char("Охранное заклинание вовремя предупредило тебя, что не надо даже пробовать.\r\n", ch);
        return false;
    default:
        break;
    }
    // Bits 1 to 8 are replaced by those of the raw number and the rest are kept. Old properties
    // 0x201 with r 0xab5 give 0x201 | 0x0b4 = 0x2b5.
    int properties = (container->value[3] & ~0x1fe) | int(r & 0x1fe);
    properties |= set;
    // Clearing comes after setting, so a bit named in both masks ends up off.
    properties &= ~clear;
    // Heat and cold cancel out, so the pair isn't stored together.
    if ((properties & (ALCH_HOT | ALCH_COLD)) == (ALCH_HOT | ALCH_COLD))
        properties &= ~(ALCH_HOT | ALCH_COLD);
    // The draw is made only for a spell, and the next one only for mixing, because && stops early.
    if (operation == ELIXIR_SPELL && seeded_number_range(0, 1) == 0)
        properties |= ALCH_SPELL_MARK;
    if (operation == ELIXIR_MIXING && seeded_number_range(0, 2) == 0)
        properties |= ALCH_MIX_MARK;
    // The new pattern is also the seed of the next step, so each elixir's history is a chain that
    // can be repeated.
    container->value[4] = int(r);
    container->value[3] = properties;
    return true;
}

// Describes how properties differ from the earlier reference. Each part starts with a comma and a
// space, so the parts can be joined freely and the caller drops the first two characters. A bit
// that was set in the reference and differs now has gone out, hence the opposite words.
std::string elixir_difference_text(int properties, int reference)
{
    std::string text;
    const int differ = properties ^ reference;
    if (differ & ALCH_HOT)
        text += (reference & ALCH_HOT) ? ", остыл" : ", нагрелся";
    if (differ & ALCH_COLD)
        text += (reference & ALCH_COLD) ? ", согрелся" : ", охладился";
    if (differ & ALCH_CLEAR)
        text += (reference & ALCH_CLEAR) ? ", очистился" : ", помутнел";
    if (differ & ALCH_THICK)
        text += (reference & ALCH_THICK) ? ", растаял" : ", загустел";
    const int hue = properties & 0x38;
    // In a clear elixir a change in the three hue bits is enough to name the colour. If some but
    // not all of those bits are set, the colour is named in any case.
    if (((differ & 0x38) && (properties & ALCH_CLEAR)) || (hue != 0 && hue != 0x38)) {
        text += ", стал ";
        text += alchemy_colour_word(properties);
        text += " цвета";
    }
    // The text must not stay empty, because elixir_changed skips two characters without looking.
    if (text.empty())
        text = ", немного поменял оттенок";
    return text;
}

// Plays out the result of elixir_step, with reference holding the properties from before it. An
// empty container explodes whether or not it is carried; the other outcomes need a holder. The
// container may be gone on return, so callers do this last.
void elixir_changed(OBJ_DATA* container, int reference)
{
    CHAR_DATA* holder = holder_of(container);
    if (container->value[1] <= 0) {
        alchemy_explosion(container);
        return;
    }
    // Only a carried container is worked on; nobody is there to tell.
    if (!holder)
        return;
    if (container->value[2] == LIQUID_ESSENCE) {
        act(holder, container, nullptr, TO_ALL, POS_RESTING,
            "{WЭликсир в $o6{W засветился, разбрасывая искры. Эссенция готова!{w");
        essence_made(holder, container);
        learn_by_use(holder, gsn_alchemy, true, 1);
        return;
    }
    // The liquid is no longer an elixir, so there are no properties worth comparing.
    if (container->value[2] != LIQUID_ELIXIR) {
        act(holder, container, nullptr, TO_ALL | TO_SPELLSPAM, POS_RESTING, "Магическая аура вокруг $or гаснет.");
        return;
    }
    const std::string text = elixir_difference_text(container->value[3], reference);
    act(holder, container, nullptr, TO_ALL | TO_SPELLSPAM, POS_RESTING, "Эликсир в $o6 %s.",
        text.c_str() + 2);
    learn_by_use(holder, gsn_alchemy, true, 2);
}

// Destroys the container, and if someone carries it, strikes that character with one of four
// blasts. Without a holder it vanishes with no message.
void alchemy_explosion(OBJ_DATA* container)
{
    struct Blast {
        const char* message;
        int* skill;
        void (*strike)(CHAR_DATA*, void*, int, int, int, int);
    };
    // The skill numbers are held by pointer and read at the moment of the blast, not when this
    // table is set up.
    static const Blast blasts[4] = {
        {"Раздался громкий хлопок и на месте $o2 образовался огненный шар!", &gsn_fireball, elemental_fire},
        {"Внезапно появилось облако холодного пара и $p разлетел$fось|ся|ась|ись| на мелкие кусочки!",
         &gsn_chill_touch, elemental_cold},
        {"С жутким шипением жидкость вскипела, выливаясь наружу, и $p превратил$fось|ся|ась|ись| в комок едкой "
         "грязи!",
         &gsn_acid_blast, elemental_acid},
        {"Мощный разряд молнии ударил из $o2 в $c-tv!", &gsn_shocking_grasp, elemental_shock},
    };
    // Holder and damage are taken first, since the strike may do away with the container.
    CHAR_DATA* holder = holder_of(container);
    // Level 20 gives 1 to 70. A negative level counts as 0 and gives 1 to 10.
    const int damage = number_range(1, 3 * std::max(0, container->level) + 10);
    const Blast& blast = blasts[number_range(0, 3)];
    if (holder) {
        act(holder, container, nullptr, TO_ALL, POS_RESTING, "%s", blast.message);
        const int sn = *blast.skill;
        const int kind = valid_skill(sn) ? skill_table[sn].damage_kind : 0;
        // The holder is both source and victim. Each step may kill, so the elemental strike and
        // the learning each check again that the holder is still there.
        if (deal_damage(holder, holder, damage, sn, kind, 0, 0) && !is_dead_or_invalid(holder))
            blast.strike(holder, holder, 100, damage, STRIKE_CHAR, AFFECT_FROM_POTION);
        if (!is_dead_or_invalid(holder))
            learn_by_use(holder, gsn_alchemy, false, 2);
    }
    // The strike may have destroyed the container already.
    if (container->valid)
        destroy_object(container);
}

// ---------------------------------------------------------------------------
// Containers

bool in_laboratory(CHAR_DATA* ch)
{
    // The refusal is told here, so callers can simply return on false.
    if (ch->in_room && (ch->in_room->room_flags & ROOM_LABORATORY))
        return true;
    write_to_char("Для этого тебе надо прийти в лабораторию.\r\n", ch);
    return false;
}

const char* fill_level_word(OBJ_DATA* container)
{
    // With a capacity of 100 the words change at 25, 75 and 100. The comparison multiplies instead
    // of dividing, so small capacities don't round, and long long leaves room for the product.
    const long long amount = container->value[1], capacity = container->value[0];
    if (amount * 4 < capacity)
        return "Меньше, чем наполовину";
    if (amount * 4 < capacity * 3)
        return "Наполовину";
    if (amount < capacity)
        return "Больше, чем наполовину";
    return "До краёв";
}

void show_container_contents(CHAR_DATA* viewer, OBJ_DATA* container)
{
    if (container->value[1] <= 0) {
        write_to_char("Тут пусто.\r\n", viewer);
        return;
    }
    // The liquid number comes from the object, so it is checked before it indexes the table.
    const int liquid = checked_liquid_number(container->value[2]);
    if (!is_alchemical(liquid)) {
        act(viewer, fill_level_word(container), liquid_table[liquid].rus_name, TO_CHAR, POS_DEAD,
            "$t наполнено $Zt{w.");
        return;
    }
    const int properties = container->value[3];
    const bool elixir = liquid == LIQUID_ELIXIR;
    const char* heat = "";
    // With both heat bits or neither set no word is shown. The two endings agree with "эликсиром"
    // (masculine) and "эссенцией" (feminine).
    if ((properties & (ALCH_HOT | ALCH_COLD)) == ALCH_HOT)
        heat = elixir ? "горячим " : "горячей ";
    else if ((properties & (ALCH_HOT | ALCH_COLD)) == ALCH_COLD)
        heat = elixir ? "холодным " : "холодной ";
    const char* clarity = (properties & ALCH_CLEAR) ? (elixir ? "прозрачным " : "прозрачной ")
                                                    : (elixir ? "мутным " : "мутной ");
    const char* thickness = (properties & ALCH_THICK) ? (elixir ? "густым " : "густой ") : "";
    const char* noun = elixir ? "эликсиром" : "эссенцией";
    const int hue = properties & 0x38;
    // Cloudy contents with none or all of the hue bits set show no colour.
    if ((properties & ALCH_CLEAR) || (hue != 0 && hue != 0x38))
        print_to_char(viewer, "%s наполнено %s%s%s%s %s цвета.\r\n", fill_level_word(container), heat, clarity,
                      thickness, noun, alchemy_colour_word(properties));
    else
        print_to_char(viewer, "%s наполнено %s%s%s%s.\r\n", fill_level_word(container), heat, clarity, thickness,
                      noun);
    if (viewer->level > LEVEL_HERO)
        print_to_char(viewer, "Для иммов: Эссенция номер %d.\r\n", container->value[4]);
}

// Turns alchemical contents into liquid 0 without touching the amount. Other liquids are left
// alone. The level goes back to the prototype's, and a vessel that held an essence gets its
// prototype's names back.
void alchemy_discharge(OBJ_DATA* container)
{
    if (!container || !is_alchemical(container->value[2]))
        return;
    if (OBJ_INDEX_DATA* proto = container->prototype) {
        container->level = proto->level;
        // This test needs the old liquid number, so the values are zeroed after it.
        if (container->value[2] == LIQUID_ESSENCE) {
            container->set_name(proto->name);
            container->set_short_descr(proto->short_descr);
        }
    }
    container->value[2] = 0;
    container->value[3] = 0;
    container->value[4] = 0;
}

// The one place here that sets the amount by hand goes through these steps: hold it between 0 and
// the capacity, refresh the carrier's totals, and discharge an emptied vessel so no essence or
// elixir data outlives its liquid.
void container_set_amount(OBJ_DATA* container, int amount)
{
    if (!container)
        return;
    // A negative capacity is treated as 0, since std::clamp needs its upper bound to be no less
    // than the lower.
    container->value[1] = std::clamp(amount, 0, std::max(container->value[0], 0));
    update_carried_totals(container, true);
    if (container->value[1] == 0)
        alchemy_discharge(container);
}

void container_add_amount(OBJ_DATA* container, int delta)
{
    if (!container)
        return;
    // Widened so that a large delta can't overflow before it is clamped.
    const long long amount = (long long)container->value[1] + delta;
    container_set_amount(container, int(std::clamp<long long>(amount, 0, std::max(container->value[0], 0))));
}

// ---------------------------------------------------------------------------
// Pouring

namespace {

const char* units_instrumental(int n)
{
    return plural_form(n, "единицей", "единицами", "единицами");
}

const char* units_counted(int n)
{
    return plural_form(n, "единица", "единицы", "единиц");
}

// A potion or a pill dissolved in an elixir.
void pour_magic_item(CHAR_DATA* ch, OBJ_DATA* item, OBJ_DATA* target)
{
    const bool potion = item->item_type == ITEM_POTION;
    const int skill = get_skill(ch, gsn_alchemy);
    if (skill < 1) {
        write_to_char("Ты - не алхимик.\r\n", ch);
        return;
    }
    if (target->value[2] != LIQUID_ELIXIR) {
        write_to_char(potion ? "Зелье можно добавлять только в эликсир.\r\n"
                             : "Снадобья можно растворять только в эликсире.\r\n",
                      ch);
        return;
    }
    if (!in_laboratory(ch))
        return;
    // Seeding with the elixir's pattern fixes how much one item serves, so asking again gives the
    // same number. The draws in elixir_step carry on from this seed.
    seeded_range_reset(uint32_t(target->value[4]));
    const int serves = potion ? seeded_number_range(10, 100) : seeded_number_range(2, 1000);
    // If the item serves 60 units, 80 units of elixir are refused and the player learns the limit.
    if (target->value[1] > serves) {
        print_to_char(ch,
                      potion ? "Слишком много эликсира. Этого зелья хватит для смешивания с %d %s такого эликсира.\r\n"
                             : "Слишком много эликсира. Этого снадобья хватит для смешивания с %d %s такого "
                               "эликсира.\r\n",
                      serves, units_instrumental(serves));
        return;
    }
    const int before = target->value[3];
    // A refused attempt returns before consume_one, so the potion or pill is kept.
    if (!elixir_step(ch, target, ELIXIR_MIXING, skill, 0, 0))
        return;
    act(ch, item, nullptr, TO_ALL, POS_RESTING,
        potion ? "$c-Ti добавляе$yшь|т| $o4 в эликсир." : "$c-Ti растворяе$yшь|т| $o4 в эликсире.");
    // Used up after the message that names it. elixir_changed comes last because it can destroy
    // the vessel and hurt the character.
    consume_one(item);
    elixir_changed(target, before);
}

void pour_liquid(CHAR_DATA* ch, OBJ_DATA* source, OBJ_DATA* target, int amount)
{
    if (source->value[1] <= 0) {
        act(ch, source, nullptr, TO_CHAR, POS_DEAD, "$o1 ничего не содержит для переливания.");
        return;
    }
    if (target->value[1] >= target->value[0]) {
        act(ch, target, nullptr, TO_CHAR, POS_DEAD, "$o1 заполнен$b до отказа.");
        return;
    }
    // An essence may not go into a vessel whose short description differs from its prototype's.
    // alchemy_discharge would later put the prototype's names back over the custom ones. Null
    // descriptions compare as empty text.
    if (source->value[2] == LIQUID_ESSENCE && target->prototype &&
        strcmp(target->short_descr ? target->short_descr : "",
               target->prototype->short_descr ? target->prototype->short_descr : "") != 0) {
        write_to_char("Нельзя переливать эссенцию в переименованный сосуд.\r\n", ch);
        return;
    }
    // A negative amount means all of it. The result is cut to what the source holds and the target
    // can take: 30 units into a vessel with 45 of 60 pours 15.
    int f = amount < 0 ? source->value[1] : amount;
    f = std::max(0, std::min({f, source->value[1], target->value[0] - target->value[1]}));

    const int skill = get_skill(ch, gsn_alchemy);
    const int from = source->value[2], into = target->value[2];
    bool mixing = false;
    if (target->value[1] > 0) {
        // Same liquid and same pattern is a plain top-up. Alchemical liquids must match in level
        // too, or the target explodes.
        if (from == into && source->value[4] == target->value[4]) {
            if (is_alchemical(from) && source->level != target->level) {
                alchemy_explosion(target);
                return;
            }
        } else if (!is_alchemical(from) && !is_alchemical(into)) {
            write_to_char("В сосудах содержатся разные жидкости.\r\n", ch);
            return;
        } else if (from != into && skill < 1) {
            write_to_char("Ты - не алхимик.\r\n", ch);
            return;
        } else if (into != LIQUID_ELIXIR || (long long)f + target->value[1] > 1000 || from == LIQUID_WATER ||
                   from == LIQUID_ESSENCE || (from == LIQUID_ELIXIR && source->level != target->level)) {
            alchemy_explosion(target);
            return;
        } else if (skill > 0) {
            if (!in_laboratory(ch))
                return;
            // The share needed comes from the elixir's own pattern, so it is the same at each try.
            // A draw of 25 for 40 units of elixir asks for 100 units of ingredient.
            seeded_range_reset(uint32_t(target->value[4]));
            const int needed = std::max(1, int((long long)seeded_number_range(2, 50) * target->value[1] / 10));
            if (source->value[1] < needed) {
                print_to_char(ch,
                              "Не хватает ингредиента. Для смешивания с %d %s этого эликсира необходимо %d %s "
                              "ингредиента.\r\n",
                              target->value[1], units_instrumental(target->value[1]), needed, units_counted(needed));
                return;
            }
            // In mixing, the recipe's quantity replaces the amount the player asked for.
            f = needed;
            mixing = true;
        }
    }
    const int before = target->value[3];
    // The step runs before anything is moved or announced, so a refusal leaves both vessels as
    // they were.
    if (mixing && !elixir_step(ch, target, ELIXIR_MIXING, skill, 0, 0))
        return;

    char name[GRAM_TEXT_SIZE];
    gram_string(name, liquid_table[checked_liquid_number(from)].rus_name, '4');
    act(ch, source, target, TO_CHAR | TO_SELF, POS_DEAD, "Ты переливаешь %s{w из $o2 в $O4.", name);
    act(ch, source, target, TO_ROOM, POS_RESTING, "$n переливает %s{w из $o2 в $O4.", name);
    if (!mixing) {
        // An empty target takes over the level along with the liquid, because essence_spell uses
        // it as the floor.
        if (target->value[1] == 0 && is_alchemical(from))
            target->level = source->level;
        // Copied before the source is drained: emptying it runs alchemy_discharge, which zeroes
        // these three values.
        target->value[2] = source->value[2];
        target->value[3] = source->value[3];
        target->value[4] = source->value[4];
    }
    container_add_amount(source, -f);
    container_add_amount(target, f);
    // Called once the amounts are settled, as it reads the target's amount and may destroy the
    // target.
    if (mixing && target->valid)
        elixir_changed(target, before);
}

} // namespace

// Entry point for pouring. Without a target the source is emptied on the spot; otherwise the
// source's type decides between dissolving a potion or pill and pouring a liquid. A negative
// amount means everything.
void alchemy_pour(CHAR_DATA* ch, OBJ_DATA* source, OBJ_DATA* target, int amount)
{
    if (!ch || !source)
        return;
    if (!target) {
        if (source->item_type != ITEM_DRINK_CON) {
            write_to_char("Это - не сосуд для жидкостей.\r\n", ch);
            return;
        }
        if (source->value[1] <= 0) {
            write_to_char("Тут уже пусто.\r\n", ch);
            return;
        }
        const int liquid = checked_liquid_number(source->value[2]);
        act(ch, source, liquid_table[liquid].rus_name, TO_ALL, POS_RESTING,
            "$c-Ti опорожняе$yшь|т| $ov, осторожно выливая $Zv{w.");
        // Ground takes the liquid; water and air carry it away at once.
        if (ch->in_room && !is_water_or_air_sector(ch->in_room->sector))
            wait_at_least(ch, 12);
        // More than the vessel holds is fine, since container_add_amount stops at zero.
        container_add_amount(source, amount < 0 ? -source->value[1] : -amount);
        return;
    }
    if (target->item_type != ITEM_DRINK_CON) {
        write_to_char("Выливать можно только в сосуд для жидкостей.\r\n", ch);
        return;
    }
    if (target == source) {
        write_to_char("Это как?!\r\n", ch);
        return;
    }
    // Both objects must be carried by the character directly, not inside something else. Emptying
    // without a target has returned by now and doesn't need this.
    if (source->carried_by != ch || target->carried_by != ch) {
        write_to_char("Оба сосуда должны быть у тебя в руках.\r\n", ch);
        return;
    }
    switch (source->item_type) {
    case ITEM_POTION:
    case ITEM_PILL:
        pour_magic_item(ch, source, target);
        return;
    case ITEM_DRINK_CON:
        pour_liquid(ch, source, target, amount);
        return;
    default:
        write_to_char("Это - не сосуд для жидкостей.\r\n", ch);
        return;
    }
}

// ---------------------------------------------------------------------------
// The alchemy file

namespace {

// Accepts a word only if all of it is a decimal number within the limits. *out is written on
// success alone.
bool read_long(const std::string& word, long long low, long long high, long long* out)
{
    if (word.empty())
        return false;
    // strtoll reports overflow through errno and doesn't reset it, so an old error would otherwise
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = strtoll(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high)
        return false;
    *out = value;
    return true;
}

// An R line's skill name runs between single quotes.
bool read_quoted(std::istringstream& line, std::string* text)
{
    // Takes the rest of the line whole, because names such as 'detect hidden' contain spaces that
    // >> would split on.
    std::string rest;
    std::getline(line, rest);
    const size_t open = rest.find('\'');
    const size_t close = open == std::string::npos ? open : rest.find('\'', open + 1);
    if (close == std::string::npos)
        return false;
    *text = rest.substr(open + 1, close - open - 1);
    return true;
}

} // namespace

// Reads R lines (a spell's energy), an N line (table size) and E lines (records) up to a # mark. N
// must come before the E lines, since they fill slots it has made. Bad R and E lines and unknown
// keys are logged and skipped, so one damaged line doesn't lose the rest.
void alchemy_load(const char* path)
{
    std::vector<ESSENCE>& table = essence_table();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("alchemy_init: can't open file %s!", path);
        return;
    }
    size_t filled = 0;
    std::string line;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so a carriage return before the newline has to be
        // removed by hand.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string key;
        if (!(words >> key))
            continue;
        if (key == "#")
            break;
        if (key == "R") {
            std::string rarity_word, name;
            long long rarity = 0;
            if (!(words >> rarity_word) || !read_long(rarity_word, INT32_MIN, INT32_MAX, &rarity) ||
                !read_quoted(words, &name)) {
                log("alchemy_init: bad line '%s' skipped.", line.c_str());
                continue;
            }
            const int sn = skill_number(name.c_str());
            // Replaces the default that alchemy_init worked out from the row weights. A name that
            // isn't a known skill is passed over.
            if (sn > 0)
                skill_table[sn].alchemy_energy = int(rarity);
        } else if (key == "N") {
            std::string word;
            long long count = 0;
            // The count includes the blank slot 0, so N 3 makes room for two E lines.
            if (words >> word && read_long(word, 1, 9999, &count))
                table.resize(size_t(count));
        } else if (key == "E") {
            std::string f[9];
            bool complete = true;
            // All nine fields must be there. The creator's name is read as a single word.
            for (std::string& field : f)
                complete = complete && static_cast<bool>(words >> field);
            long long id, pattern, properties, first, last, made, used_at, used;
            // Pattern and properties are accepted in signed or unsigned form. The cast through
            // uint32_t below folds both to the same bits: 4294967295 and -1 each become -1.
            if (!complete || !read_long(f[1], 0, UINT32_MAX, &id) ||
                !read_long(f[2], INT32_MIN, UINT32_MAX, &pattern) ||
                !read_long(f[3], INT32_MIN, UINT32_MAX, &properties) || !read_long(f[4], INT64_MIN, INT64_MAX, &first) ||
                !read_long(f[5], INT64_MIN, INT64_MAX, &last) || !read_long(f[6], 0, INT32_MAX, &made) ||
                !read_long(f[7], INT64_MIN, INT64_MAX, &used_at) || !read_long(f[8], 0, INT32_MAX, &used)) {
                log("alchemy_init: bad line '%s' skipped.", line.c_str());
                continue;
            }
            // Slot 0 is taken, so the last usable index is the table size less one.
            if (filled + 1 >= table.size()) {
                log("alchemy_init: bad count of essentions");
                continue;
            }
            ESSENCE& record = table[++filled];
            record.creator_name = f[0];
            record.creator_id = unsigned(id);
            record.pattern = int(uint32_t(pattern));
            record.properties = int(uint32_t(properties));
            record.first_made = first;
            record.last_made = last;
            record.times_made = int(made);
            record.last_used = used_at;
            record.times_used = int(used);
            // Power isn't in the file. Every loaded essence starts full, stamped with the current
            // hour.
            record.power = 100;
            record.power_stamp = alchemy_hours;
        } else {
            log("alchemy_init: bad line '%s' skipped.", line.c_str());
        }
    }
}

// Builds the full text in memory before opening the output, in the format alchemy_load reads.
// Returns false and logs if opening, writing or committing fails.
bool alchemy_save_to(const char* path)
{
    std::string text;
    char line[512];
    for (int sn = 1; sn < MAX_SKILL && skill_table[sn].name; ++sn) {
        if (!(skill_table[sn].flags & SKILL_SPELL))
            continue;
        snprintf(line, sizeof line, "R %3d '%s'\n", skill_table[sn].alchemy_energy, skill_table[sn].name);
        text += line;
    }
    const std::vector<ESSENCE>& table = essence_table();
    // Written before the E lines because loading sizes the table from it. Records without a
    // creator are counted but not written, which leaves blank slots at the next load.
    snprintf(line, sizeof line, "N %ld\n", long(table.size()));
    text += line;
    for (size_t i = 1; i < table.size(); ++i) {
        const ESSENCE& e = table[i];
        if (e.creator_id == 0)
            continue;
        snprintf(line, sizeof line, "E %s %u %d %d %" PRId64 " %" PRId64 " %d %" PRId64 " %d\n",
                 e.creator_name.empty() ? "-" : e.creator_name.c_str(), e.creator_id, e.pattern, e.properties,
                 e.first_made, e.last_made, e.times_made, e.last_used, e.times_used);
        text += line;
    }
    text += "#\n";
    ReplacementFile file(path);
    FILE* out = file.stream();
    // The tests run left to right, so commit is reached only after the whole text has been
    // written.
    if (!out || fwrite(text.data(), 1, text.size(), out) != text.size() || !file.commit()) {
        log("alchemy_save: can't open file %s!", path);
        return false;
    }
    return true;
}

std::string alchemy_file_path()
{
    // The two parts are joined as they are, so the directory setting must end with its own
    // separator.
    return std::string(mud.path[PATH_DATA_DIR] ? mud.path[PATH_DATA_DIR] : "") +
           (mud.path[PATH_ALCHEMY_FILE] ? mud.path[PATH_ALCHEMY_FILE] : "alchemy.txt");
}

void alchemy_save()
{
    // The result is dropped here; a failed save shows only in the log.
    alchemy_save_to(alchemy_file_path().c_str());
}

// Sets up energies, clock and table in that order, then loads the file over them. If the file
// can't be opened, the defaults and an empty table remain.
void alchemy_init()
{
    note_boot_step("alchemy_init");
    for (const EssenceKind& kind : essence_kinds)
        for (const EssenceRow& row : kind.rows) {
            const int sn = skill_number(row.skill);
            // Common spells are cheap: weight 56 gives 17 and weight 1133 gives 0 by integer
            // division. A value that is already set is kept.
            if (sn > 0 && skill_table[sn].alchemy_energy == 0)
                skill_table[sn].alchemy_energy = 1000 / row.weight;
        }
    // The clock is reset before loading, because alchemy_load stamps each record with it.
    alchemy_hours = 0;
    essence_table().assign(1, ESSENCE());
    alchemy_load(alchemy_file_path().c_str());
}

// One tick of the clock. No record is touched here; essence_power_update works out the missed
// hours at the next use.
void alchemy_hour_update()
{
    ++alchemy_hours;
}
