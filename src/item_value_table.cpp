// The names of each item type's five values, as immortals see and type them.
#include "mem.h"
#include "tables.h"

namespace {

// Gives the display name of one of an item's five values, chosen by item type and slot. Each row
// pairs a type with its names in slot order, and item_value_name scans the rows for the type; a
// type without a row gets the plain names instead. Slot 1 of ITEM_MONEY is "GOLD", while its slot
// 2 has the plain name "v2".
struct ItemValueNames {
    int item_type;
    const char* names[5];
};

// The slots follow the area files' keys for each type.
constexpr ItemValueNames item_value_names[] = {
    {ITEM_LIGHT, {"v0", "v1", "LIGHT_TIMER", "v3", "v4"}},
    {ITEM_SCROLL, {"SPELL_LEVEL", "SPELL1", "SPELL2", "SPELL3", "SPELL4"}},
    {ITEM_POTION, {"SPELL_LEVEL", "SPELL1", "SPELL2", "SPELL3", "SPELL4"}},
    {ITEM_PILL, {"SPELL_LEVEL", "SPELL1", "SPELL2", "SPELL3", "SPELL4"}},
    {ITEM_WAND, {"SPELL_LEVEL", "CHARGES_TOTAL", "CHARGES_LEFT", "SPELL1", "SPELL2"}},
    {ITEM_STAFF, {"SPELL_LEVEL", "CHARGES_TOTAL", "CHARGES_LEFT", "SPELL1", "SPELL2"}},
    {ITEM_WEAPON, {"WEAPON_CLASS", "WEAPON_AVE", "WEAPON_SPELL", "WEAPON_HITTYPE", "WEAPON_FLAGS"}},
    {ITEM_TAIL_WEAPON, {"WEAPON_CLASS", "WEAPON_AVE", "WEAPON_SPELL", "WEAPON_HITTYPE", "WEAPON_FLAGS"}},
    {ITEM_ARMOR, {"AC_PIERCE", "AC_BASH", "AC_SLASH", "AC_EXOTIC", "ARMOR_BULK"}},
    {ITEM_FURNITURE, {"FURNITURE_TOTAL", "FURNITURE_WEIGHT", "FURNITURE_FLAGS", "HEAL_RATE", "MANA_RATE"}},
    {ITEM_CONTAINER, {"CONTAINER_WEIGHT", "CONTAINER_FLAGS", "CONTAINER_KEY", "CONTAINER_MAX", "CONTAINER_MULT"}},
    {ITEM_DRINK_CON, {"DRINK_TOTAL", "DRINK_LEFT", "LIQUID_TYPE", "DRINK_FLAGS", "v4"}},
    {ITEM_FOUNTAIN, {"DRINK_TOTAL", "DRINK_LEFT", "LIQUID_TYPE", "DRINK_FLAGS", "v4"}},
    {ITEM_FOOD, {"FOOD_FILL", "FOOD_TOTAL", "v2", "FOOD_FLAGS", "v4"}},
    {ITEM_MONEY, {"SILVER", "GOLD", "v2", "v3", "v4"}},
    {ITEM_PORTAL, {"v0", "EXIT_FLAGS", "PORTAL_FLAGS", "PORTAL_ROOM", "PORTAL_KEY"}},
    {ITEM_MANUAL, {"MANUAL_PERCENT", "MANUAL_SPELL", "v2", "v3", "v4"}},
};

constexpr const char* plain_value_names[5] = {"v0", "v1", "v2", "v3", "v4"};

} // namespace

// Slots run from 0 to 4, and others give an empty string, so the result is never null. The first
// row with the type wins, so a second row for it would have no effect.
const char* item_value_name(int item_type, int slot)
{
    if (slot < 0 || slot > 4)
        return "";
    for (const ItemValueNames& row : item_value_names)
        if (row.item_type == item_type)
            return row.names[slot];
    return plain_value_names[slot];
}
