// The six elemental strikes: acid, cold, fire, poison, sand and shock
// reach from a room or a character down to the objects lying or carried
// there, spoil or destroy them by item type, and give the character the
// element's ailment when it fails its saving throw.
#include "effects.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "act.h"
#include "affects.h"
#include "comm.h"
#include "druid.h"
#include "fight_damage.h"
#include "iterator_stack.h"
#include "materials.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "spells.h"

namespace {

enum Element { ACID, COLD, FIRE, POISON, SAND, SHOCK };

// What happens to an object the element reaches.
enum Outcome {
    DESTROYED,          // together with its contents
    DESTROYED_SPILLING, // its contents go to the open SpillGuard
    POISONED,           // a food or drink becomes poisoned
    WORN_DOWN,          // armour or a weapon loses a point
};

// One item type an element affects.
struct ObjectRow {
    int item_type;
    int change; // added to the chance; the chance itself when fixed
    bool fixed;
    bool (*fits)(OBJ_DATA* obj); // null: every object of the type
    const char* text;            // null: no message
    const char* metal_text;      // null: text for every material
    Outcome outcome;
};

bool holds_liquid(OBJ_DATA* obj) { return obj->value[1] >= 1; }
bool not_full(OBJ_DATA* obj) { return obj->value[0] != obj->value[1]; }
bool is_armour(OBJ_DATA* obj) { return obj->item_type == ITEM_ARMOR; }

const ObjectRow cold_rows[] = {
    {ITEM_POTION, 25, false, nullptr, "$o1 моментально замерза$fет|ет|ет|ют| и лопа$fется|ется|ется|ются|!", nullptr,
     DESTROYED},
    {ITEM_DRINK_CON, 5, false, holds_liquid, "$o1 моментально замерза$fет|ет|ет|ют| и разрыва$fется|ется|ется|ются|!",
     nullptr, DESTROYED},
};

const ObjectRow fire_rows[] = {
    {ITEM_SCROLL, 50, false, nullptr, "$o1 сгора$fет|ет|ет|ют|!", nullptr, DESTROYED_SPILLING},
    {ITEM_WAND, 0, false, nullptr, "$o1 вспыхива$fет|ет|ет|ют| и рассыпа$fется|ется|ется|ются|!", nullptr,
     DESTROYED_SPILLING},
    {ITEM_POTION, 25, false, nullptr, "$o1 вскипа$fет|ет|ет|ют| и испаря$fется|ется|ется|ются|!", nullptr,
     DESTROYED_SPILLING},
    {ITEM_CONTAINER, 0, false, nullptr, "$o1 вспыхива$fет|ет|ет|ют| и сгора$fет|ет|ет|ют|!", nullptr,
     DESTROYED_SPILLING},
    {ITEM_FOOD, 0, false, nullptr, "$o1 обуглива$fется|ется|ется|ются|!", nullptr, DESTROYED_SPILLING},
    {ITEM_PILL, 0, false, nullptr, "$o1 та$fет|ет|ет|ют|!", nullptr, DESTROYED_SPILLING},
};

const ObjectRow poison_rows[] = {
    {ITEM_FOOD, 0, false, nullptr, nullptr, nullptr, POISONED},
    {ITEM_DRINK_CON, 0, false, not_full, nullptr, nullptr, POISONED},
};

const ObjectRow shock_rows[] = {
    {ITEM_WAND, 10, false, nullptr, "$o1 взрыва$fется|ется|ется|ются| от перегрузки!", nullptr, DESTROYED},
    {ITEM_JEWELRY, -10, false, nullptr, "$o1 сгора$fет|ет|ет|ют|.", "$o1 плав$fится|ится|ится|ятся|.", DESTROYED},
};

// Sand looks at the prototype's item type; of those, only real armour wears
// down, anything else made from an armour prototype is destroyed.
const ObjectRow sand_rows[] = {
    {ITEM_SCROLL, 20, false, nullptr, "$o1 окружа$fется|ется|ется|ются| песком.", nullptr, DESTROYED_SPILLING},
    {ITEM_WAND, 50, true, nullptr, "$o1 разламыва$fется|ется|ется|ются|.", nullptr, DESTROYED_SPILLING},
    {ITEM_ARMOR, -10, false, is_armour, "В $o6 образуются дыры.", "$o1 ржаве$fет|ет|ет|ют|.", WORN_DOWN},
    {ITEM_ARMOR, -10, false, nullptr, "В $o6 образуются дыры.", "$o1 ржаве$fет|ет|ет|ют|.", DESTROYED},
    {ITEM_POTION, 10, false, nullptr, "$o1 разбивается вдребезги летящим песком.", nullptr, DESTROYED_SPILLING},
    {ITEM_CLOTHING, 0, false, nullptr, "$o1 разрыва$fется|ется|ется|ются| на мелкие кусочки.", nullptr,
     DESTROYED_SPILLING},
    {ITEM_CONTAINER, 50, false, nullptr, "$o1 разлага$fется|ется|ется|ются|.", nullptr, DESTROYED_SPILLING},
    {ITEM_CORPSE_NPC, 50, false, nullptr, "$o1 разлага$fется|ется|ется|ются|.", nullptr, DESTROYED_SPILLING},
    {ITEM_CORPSE_PC, 50, false, nullptr, "$o1 разлага$fется|ется|ется|ются|.", nullptr, DESTROYED_SPILLING},
};

const ObjectRow acid_rows[] = {
    {ITEM_SCROLL, 10, false, nullptr, "$p сгора$fет|ет|ет|ют|.", nullptr, DESTROYED_SPILLING},
    {ITEM_WAND, -10, false, nullptr, "$p разламыва$fется|ется|ется|ются|.", nullptr, DESTROYED_SPILLING},
    {ITEM_WEAPON, 0, false, nullptr, "$p крош$fится|ится|ится|атся|.", "$p ржаве$fет|ет|ет|ют|.", WORN_DOWN},
    {ITEM_TAIL_WEAPON, 0, false, nullptr, "$p крош$fится|ится|ится|атся|.", "$p ржаве$fет|ет|ет|ют|.", WORN_DOWN},
    {ITEM_ARMOR, 0, false, nullptr, "В $o6 образуются дыры.", "$p ржаве$fет|ет|ет|ют|.", WORN_DOWN},
    {ITEM_CLOTHING, 0, false, nullptr, "$p разрыва$fется|ется|ется|ются| на мелкие кусочки.", nullptr,
     DESTROYED_SPILLING},
    {ITEM_CONTAINER, 0, false, nullptr, "$p разлага$fется|ется|ется|ются|.", nullptr, DESTROYED_SPILLING},
    {ITEM_CORPSE_NPC, 0, false, nullptr, "$p разлага$fется|ется|ется|ются|.", nullptr, DESTROYED_SPILLING},
    {ITEM_CORPSE_PC, 0, false, nullptr, "$p разлага$fется|ется|ется|ются|.", nullptr, DESTROYED_SPILLING},
};

template <size_t N>
const ObjectRow* find_row(const ObjectRow (&rows)[N], int item_type, OBJ_DATA* obj)
{
    for (const ObjectRow& row : rows)
        if (row.item_type == item_type && (!row.fits || row.fits(obj)))
            return &row;
    return nullptr;
}

const ObjectRow* row_for(Element element, OBJ_DATA* obj)
{
    switch (element) {
    case ACID:
        return find_row(acid_rows, obj->item_type, obj);
    case COLD:
        return find_row(cold_rows, obj->item_type, obj);
    case FIRE:
        return find_row(fire_rows, obj->item_type, obj);
    case POISON:
        return find_row(poison_rows, obj->item_type, obj);
    case SAND:
        return find_row(sand_rows, obj->prototype ? obj->prototype->item_type : obj->item_type, obj);
    case SHOCK:
        return find_row(shock_rows, obj->item_type, obj);
    }
    return nullptr;
}

// The repeat marker: within one strike, an object of the same prototype as
// the one examined before it is told only to those who want every spell
// line, so a boiling heap of potions reads as one line.
int marker_vnum = 0;
int marker_option = 0;

void reset_marker()
{
    marker_vnum = 0;
    marker_option = 0;
}

void mark_object(OBJ_DATA* obj)
{
    const int vnum = obj->prototype ? obj->prototype->vnum : 0;
    if (vnum == marker_vnum) {
        marker_option = TO_SPELLSPAM;
    } else {
        marker_vnum = vnum;
        marker_option = 0;
    }
}

// To the carrier and everyone with it, or to the room the object lies in;
// an object inside a container goes unseen.
void object_message(OBJ_DATA* obj, const char* text)
{
    if (!text)
        return;
    CHAR_DATA* actor = obj->carried_by ? obj->carried_by : obj->in_room ? obj->in_room->people : nullptr;
    if (!actor || !actor->in_room)
        return;
    show(text, actor, nullptr, obj, nullptr, nullptr, nullptr, TO_ALL | marker_option, POS_RESTING, nullptr, nullptr);
}

// Acid and sand wear armour and weapons down by one point, once: a second
// strike finds the point already gone and says nothing.
void wear_down(OBJ_DATA* obj, int level, int origin, const char* text)
{
    const bool armour = obj->item_type == ITEM_ARMOR;
    const int skill = armour ? gsn_enchant_armor : gsn_enchant_weapon;
    const int at = obj->affected.find(skill);
    if (at >= 0) {
        const unsigned first = unsigned(at);
        if (first + 1 < obj->affected.size() && obj->affected[first + 1].modifier == -1)
            return;
        obj->affected.remove(first, 1);
    }
    if (armour)
        obj_add_affect(obj, JOIN_STRONGER, skill, origin, -1, level,
                       {{APPLY_OBJECT_BITS, ITEM_ENCHANTED}, {APPLY_AC, -1}});
    else
        obj_add_affect(obj, JOIN_STRONGER, skill, origin, -1, level,
                       {{APPLY_OBJECT_BITS, ITEM_ENCHANTED}, {APPLY_HITROLL, -1}, {APPLY_DAMROLL, 0}});
    object_message(obj, text);
}

void apply_outcome(Element element, const ObjectRow& row, OBJ_DATA* obj, int level, int origin)
{
    const char* text = row.metal_text && (material_flags(obj) & MATERIAL_METAL) ? row.metal_text : row.text;
    switch (row.outcome) {
    case POISONED:
        obj->value[3] = 1;
        return;
    case WORN_DOWN:
        wear_down(obj, level, origin, text);
        return;
    case DESTROYED:
    case DESTROYED_SPILLING:
        break;
    }
    object_message(obj, text);
    // Unique objects show the damage but survive fire and sand.
    if ((element == FIRE || element == SAND) && obj->prototype && obj->prototype->uid != 0)
        return;
    if (row.outcome == DESTROYED_SPILLING)
        destroy_obj_keep_contents(obj);
    else
        destroy_object(obj);
}

bool in_cloned_area(CHAR_DATA* ch)
{
    return ch && ch->in_room && ch->in_room->area && (ch->in_room->area->flags & AREA_INSTANCE);
}

// The chance of cold, fire, poison, sand and shock before the object's own
// modifiers: it grows ever slower past 25 and 50.
int softened_chance(int level, int damage)
{
    int c = level / 4 + damage / 10;
    if (c > 25)
        c = (c - 25) / 2 + 25;
    if (c > 50)
        c = (c - 50) / 2 + 50;
    return c;
}

void strike_object(Element element, CHAR_DATA* source, OBJ_DATA* obj, int level, int damage, int origin)
{
    if (obj->extra_flags & (ITEM_BURNPROOF | ITEM_VIS_DEATH))
        return;
    if (element == POISON && (obj->extra_flags & ITEM_BLESS))
        return;
    if (number_range(0, 4) == 0)
        return;
    if (element == SHOCK && in_cloned_area(source))
        return;
    const ObjectRow* row = row_for(element, obj);
    if (!row)
        return;

    int c;
    if (element == ACID) {
        c = level / 2 + damage / 10;
        if (obj->extra_flags & ITEM_BLESS)
            c /= 2;
        c -= obj->level / 2;
        c += row->change;
    } else {
        c = softened_chance(level, damage);
        if (element != POISON && (obj->extra_flags & ITEM_BLESS))
            c -= 5;
        c -= 2 * obj->level;
        c = row->fixed ? row->change : c + row->change;
    }
    c = std::clamp(c, 5, 95);
    if (random_percent() > c)
        return;
    apply_outcome(element, *row, obj, level, origin);
}

// The victim's saving throw against the element; sand's is always judged
// as if it came from a wand or a scroll.
bool resists(Element element, CHAR_DATA* source, CHAR_DATA* victim, int level, int damage, int origin)
{
    int skill = 0;
    switch (element) {
    case ACID: // acid leaves the character itself alone
        return false;
    case COLD:
        skill = gsn_frost_breath;
        break;
    case FIRE:
        skill = gsn_fire_breath;
        break;
    case POISON:
        skill = gsn_poison;
        break;
    case SAND:
        skill = gsn_dust_devil;
        origin = AFFECT_FROM_WAND | AFFECT_FROM_SCROLL;
        break;
    case SHOCK:
        skill = gsn_lightning_breath;
        break;
    }
    return skill_saving_throw(level / 4 + damage / 20, source, victim, skill, origin);
}


// A line about the victim for its room and for the source wherever it is.
void tell_room_and_source(CHAR_DATA* victim, CHAR_DATA* source, const char* text)
{
    show(text, victim, source, nullptr, nullptr, nullptr, nullptr, TO_OTHERS | TO_VICT, POS_RESTING, nullptr, nullptr);
}

void strike_character(Element element, CHAR_DATA* source, CHAR_DATA* victim, int level, int damage, int origin)
{
    if (element == ACID)
        return;
    if (element == SAND && (victim->affected_by & AFF_BLIND))
        return;
    if (resists(element, source, victim, level, damage, origin))
        return;
    switch (element) {
    case ACID:
        break;
    case COLD:
        chill_char(victim, origin, 6, level);
        tell_room_and_source(victim, source, "$n обволакивается голубым свечением.");
        act(victim, nullptr, nullptr, TO_CHAR, POS_RESTING, "Страшный холод сковывает тебя.");
        break;
    case FIRE:
        if (blind_char(victim, gsn_fire_breath, origin, number_range(30, 210), level))
            show("$c-Ti ослепл$gено|ён|ена|ены| дымом!", victim, source, nullptr, nullptr, nullptr, nullptr, TO_ALL,
                 POS_RESTING, nullptr, nullptr);
        break;
    case POISON:
        act(victim, nullptr, nullptr, TO_CHAR, POS_RESTING, "Ты чувствуешь, как по твоим венам течёт яд.");
        tell_room_and_source(victim, source, "$n отравлен$a.");
        poison_char(victim, origin, level / 2, level);
        break;
    case SAND:
        dust_blind_char(source, victim, level, origin);
        break;
    case SHOCK: {
        tell_room_and_source(victim, source, "$n цепенеет и спотыкается.");
        write_to_char("Ты цепенешь, мускулы становятся непослушными.\r\n", victim);
        int pulses = std::clamp(level / 4 + damage / 20, 6, 36);
        if (victim->is_affected(gsn_prayer_otini) && victim->has_facet(FACET_INQUISITOR, true))
            pulses /= 2;
        set_daze(victim, pulses);
        break;
    }
    }
}

void strike(Element element, CHAR_DATA* source, void* target, int level, int damage, int kind, int origin);

// Strikes every object of the list with kind "object"; the objects may be
// destroyed under the walk.
void strike_list(Element element, CHAR_DATA* source, OBJ_DATA* first, int level, int damage, int origin)
{
    OBJ_DATA* cursor;
    IteratorGuard<OBJ_DATA> guard(contents_iterators, cursor, first);
    while (cursor) {
        OBJ_DATA* obj = cursor;
        cursor = obj->next_content;
        strike(element, source, obj, level, damage, STRIKE_OBJ, origin);
    }
}

void strike(Element element, CHAR_DATA* source, void* target, int level, int damage, int kind, int origin)
{
    if (!target)
        return;
    if (kind != STRIKE_OBJ)
        reset_marker();
    switch (kind) {
    case STRIKE_ROOM: {
        auto* room = static_cast<ROOM_INDEX_DATA*>(target);
        {
            // What spills from destroyed containers lands where they lay.
            std::optional<SpillGuard> spill;
            if (element == ACID || element == FIRE || element == SAND)
                spill.emplace();
            strike_list(element, source, room->contents, level, damage, origin);
        }
        if (element == FIRE && room->forest)
            forest_damage(room->forest, source, 5, 1);
        return;
    }
    case STRIKE_CHAR: {
        auto* victim = static_cast<CHAR_DATA*>(target);
        if (!victim->valid)
            return;
        if (element != SAND && is_shopkeeper(victim))
            return;
        strike_character(element, source, victim, level, damage, origin);
        // A burning bag's contents go back to its bearer.
        std::optional<SpillGuard> spill;
        if (element == ACID || element == FIRE)
            spill.emplace();
        strike_list(element, source, victim->carrying, level, damage, origin);
        return;
    }
    case STRIKE_OBJ: {
        auto* obj = static_cast<OBJ_DATA*>(target);
        if (!obj->valid)
            return;
        mark_object(obj);
        strike_object(element, source, obj, level, damage, origin);
        return;
    }
    default:
        return;
    }
}

} // namespace

void elemental_acid(CHAR_DATA* source, void* target, int level, int damage, int kind, int origin)
{
    strike(ACID, source, target, level, damage, kind, origin);
}

void elemental_cold(CHAR_DATA* source, void* target, int level, int damage, int kind, int origin)
{
    strike(COLD, source, target, level, damage, kind, origin);
}

void elemental_fire(CHAR_DATA* source, void* target, int level, int damage, int kind, int origin)
{
    strike(FIRE, source, target, level, damage, kind, origin);
}

void elemental_poison(CHAR_DATA* source, void* target, int level, int damage, int kind, int origin)
{
    strike(POISON, source, target, level, damage, kind, origin);
}

void elemental_sand(CHAR_DATA* source, void* target, int level, int damage, int kind, int origin)
{
    strike(SAND, source, target, level, damage, kind, origin);
}

void elemental_shock(CHAR_DATA* source, void* target, int level, int damage, int kind, int origin)
{
    strike(SHOCK, source, target, level, damage, kind, origin);
}
