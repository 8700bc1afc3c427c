// Routines several spells and loaders share: random prototypes of an item
// type, the level an enchanted object counts at, and skill names in the
// reader's language.
#include <algorithm>
#include <string>
#include <vector>

#include "affects.h"
#include "character.h"
#include "db.h"
#include "grammar.h"
#include "mem.h"
#include "random.h"
#include "skills.h"
#include "spells.h"
#include "util.h"

namespace {

constexpr int RANDOM_TYPE_COUNT = 37; // item types 0..36

// Areas and objects that nobody should come by at random.
constexpr int64_t RANDOM_AREA_EXCLUDED = 0x80002c0; // testing, godsonly, hidden, no_quests
// One excluded bit is enough to keep an object out.
constexpr int64_t RANDOM_EXTRA_EXCLUDED = (int64_t(0x444590) << 32) | 0x8211a080;

constexpr int64_t ALIGNMENT_RESTRICTIONS = ITEM_ANTIGOOD | ITEM_ANTIEVIL | ITEM_ANTINEUTRAL;
constexpr int MAX_OBJECT_LEVEL = 101;
constexpr int FIRST_SPELL_NAMED = 1;
constexpr int LAST_SPELL_NAMED = 417;

// The flag is kept apart from the vectors because an empty list is a valid result; without it, a
// type with no objects would cause a rebuild at every request.
struct RandomLists {
    bool built = false;
    std::vector<int> vnums[RANDOM_TYPE_COUNT];
};

RandomLists& random_lists()
{
    static RandomLists lists;
    return lists;
}

// The type is checked first because callers use it as an array index once this returns true. A
// prototype without an area passes the area test.
bool may_come_at_random(const OBJ_INDEX_DATA* proto)
{
    if (proto->item_type < 0 || proto->item_type >= RANDOM_TYPE_COUNT)
        return false;
    if (proto->area && (proto->area->flags & RANDOM_AREA_EXCLUDED))
        return false;
    return !(proto->extra_flags & RANDOM_EXTRA_EXCLUDED);
}

// Made once, at the first call, in hash order; prototypes changed later
// keep their old places.
void build_random_lists(RandomLists& lists)
{
    // The first pass only counts, so that each vector can reserve its full size before the second
    // fills it. Both passes must use the same filter.
    int counts[RANDOM_TYPE_COUNT] = {};
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket)
        for (OBJ_INDEX_DATA* proto = obj_index_bucket(bucket); proto; proto = proto->next)
            if (may_come_at_random(proto))
                ++counts[proto->item_type];
    for (int type = 0; type < RANDOM_TYPE_COUNT; ++type)
        lists.vnums[type].reserve(size_t(counts[type]));
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket)
        for (OBJ_INDEX_DATA* proto = obj_index_bucket(bucket); proto; proto = proto->next)
            if (may_come_at_random(proto))
                lists.vnums[proto->item_type].push_back(proto->vnum);
    lists.built = true;
}

bool has_permanent_fireproof(const OBJ_DATA* obj)
{
    return std::any_of(obj->affected.begin(), obj->affected.end(),
                       [](const AFFECT& af) { return af.type == gsn_fireproof && af.duration < 0; });
}

bool is_weapon_type(int item_type)
{
    return item_type == ITEM_WEAPON || item_type == ITEM_TAIL_WEAPON;
}

} // namespace

// Answers 0 for a type out of range or one with no allowed objects. Otherwise each listed
// prototype has one entry in the draw.
int random_obj_vnum_of_type(int item_type)
{
    if (item_type < 0 || item_type >= RANDOM_TYPE_COUNT)
        return 0;
    RandomLists& lists = random_lists();
    if (!lists.built)
        build_random_lists(lists);
    const std::vector<int>& vnums = lists.vnums[item_type];
    if (vnums.empty())
        return 0;
    return vnums[size_t(number_range(0, int(vnums.size()) - 1))];
}

// The next draw rebuilds the lists from the prototypes of that time. Clearing the vectors matters
// as much as the flag, since building appends to them.
void forget_random_obj_lists()
{
    RandomLists& lists = random_lists();
    for (std::vector<int>& vnums : lists.vnums)
        vnums.clear();
    lists.built = false;
}

std::string random_obj_name(int item_type)
{
    const int vnum = random_obj_vnum_of_type(item_type);
    if (vnum <= 0)
        return {};
    OBJ_INDEX_DATA* proto = get_obj_index(vnum);
    // The lists are kept between calls, so a listed vnum is looked up again and may no longer have
    // a prototype.
    if (!proto) {
        log_bug("Cannot found object vnum '%d'", vnum);
        return {};
    }
    char name[GRAM_TEXT_SIZE];
    gram_string(name, proto->short_descr, '1');
    return name;
}

// Starts from the prototype's level and adds to it for what the object has gained since. A level
// 50 weapon made fireproof (+1), freed of all alignment restrictions (+2) and sharpened (+2)
// counts as 55.
int enchanted_obj_level(OBJ_DATA* obj)
{
    OBJ_INDEX_DATA* proto = obj->prototype;
    if (!proto || (obj->extra_flags & ITEM_AUTO) || (limbo_area && proto->area == limbo_area))
        return obj->level;
    int level = proto->level;
    // Returned before the cap below, which would otherwise lower such an object to 101.
    if (level > MAX_OBJECT_LEVEL)
        return level;
    // The flag must be new compared with the prototype and backed by an affect of negative
    // duration, so a temporary fireproofing does not count.
    if ((obj->extra_flags & ITEM_BURNPROOF) && !(proto->extra_flags & ITEM_BURNPROOF) &&
        has_permanent_fireproof(obj))
        ++level;
    const int64_t restrictions = obj->extra_flags & ALIGNMENT_RESTRICTIONS;
    // Any change of the restrictions costs one level, and removing them all costs a second.
    if (restrictions != (proto->extra_flags & ALIGNMENT_RESTRICTIONS)) {
        ++level;
        if (!restrictions)
            ++level;
    }
    if (is_weapon_type(obj->item_type) && (obj->value[4] & WEAPON_SHARP) && !(proto->value[4] & WEAPON_SHARP))
        level += 2;
    return std::min(level, MAX_OBJECT_LEVEL);
}

// Falls back from the Russian name to the plain one and then to "", so the result is never null.
const char* skill_display_name(CHAR_DATA* ch, int skill)
{
    if (!valid_skill(skill))
        return "";
    const SKILL_ENTRY& row = skill_table[skill];
    if (is_russian(ch) && row.rus_name && *row.rus_name)
        return row.rus_name;
    return row.name ? row.name : "";
}

std::string spell_names_text(CHAR_DATA* viewer, int first, int second, int third, int fourth)
{
    std::string text;
    for (int skill : {first, second, third, fourth}) {
        // Empty slots, numbers outside the named range and skills without a name are skipped
        // silently.
        if (skill < FIRST_SPELL_NAMED || skill > LAST_SPELL_NAMED || !valid_skill(skill) || !skill_table[skill].name)
            continue;
        // Each name brings its own leading blank, so the text starts with one unless it is empty.
        text += " '";
        text += skill_display_name(viewer, skill);
        text += "'";
    }
    return text;
}
