// The four classes, numbered as players store them (CharClass, skills.h),
// and the seven superclasses.
#include "tables.h"

#include "mem.h"
#include "skills.h"

// Rows are found by class number alone, so their order must follow CharClass; a row missing at the
// end would still compile and leave null names. For a player with several classes the percent
// columns count by their maximum: mage (60, 100) with thief (100, 50) gives 100 in both.
constinit const CLASS_TYPE class_table[CLASS_COUNT] = {
    {"mage", "Mag", "маг", "Маг", 1, 200018, {3018, 9618}, 60, 100, &gsn_group_mage_basics, &gsn_group_mage_default,
     CLASS_CASTER},
    {"cleric", "Cle", "клерик", "Кле", 2, 200017, {3003, 9619}, 70, 80, &gsn_group_cleric_basics,
     &gsn_group_cleric_default, CLASS_CASTER},
    {"thief", "Thi", "вор", "Вор", 3, 200018, {3028, 9639}, 100, 50, &gsn_group_thief_basics,
     &gsn_group_thief_default, 0},
    {"warrior", "War", "воин", "Вои", 0, 200019, {3022, 9633}, 100, 50, &gsn_group_warrior_basics,
     &gsn_group_warrior_default, 0},
};

// Several rows may share a base class, and then also the 0x10000 or 0x20000 value: cleric has
// three rows, mage two. Only the ACT_ bit differs in every row. The name pair is male, then
// female, with the word repeated where one form serves both.
constinit const SUPERCLASS_TYPE superclass_table[SUPERCLASS_COUNT] = {
    {"K", "knight", {"рыцарь", "валькирия"}, "Рыцарей", CLASS_WARRIOR, ACT_KNIGHT, 0x80000, 0, 500035,
     SUPERCLASS_FULL_REFUND},
    {"W", "wizard", {"колдун", "ведьма"}, "Колдунов", CLASS_MAGE, ACT_WIZARD, 0x20000, 0, 500022, SUPERCLASS_FULL_REFUND},
    {"J", "ninja", {"ниндзя", "ниндзя"}, "Ниндзя", CLASS_THIEF, ACT_NINJA, 0x40000, 0, 500058, SUPERCLASS_FULL_REFUND},
    {"N", "necromancer", {"некромант", "некромант"}, "Некромантов", CLASS_CLERIC, ACT_NECROMANCER, 0x10000, 0xc0,
     500007, SUPERCLASS_FULL_REFUND},
    {"P", "paladin", {"паладин", "паладин"}, "Паладинов", CLASS_CLERIC, ACT_PALADIN, 0x10000, 0x20, 500048,
     SUPERCLASS_FULL_REFUND},
    {"D", "druid", {"друид", "друид"}, "Друидов", CLASS_CLERIC, ACT_DRUID, 0x10000, 0, 500075, SUPERCLASS_FULL_REFUND},
    {"L", "lycanthrope", {"оборотень", "оборотень"}, "Оборотней", CLASS_MAGE, ACT_LYCANTHROPE, 0x20000, 0, 500066,
     SUPERCLASS_FULL_REFUND},
};

// Exit slots in this order.
constinit const char* const direction_names[DIRECTION_COUNT] = {"north", "east", "south", "west", "up", "down"};
// Parallel to direction_names: one index must mean the same exit in all four arrays.
constinit const char* const direction_names_ru[DIRECTION_COUNT] = {"север", "восток", "юг", "запад", "вверх", "вниз"};
// Phrases for movement towards the exit, preposition included where Russian needs one.
constinit const char* const direction_departures[DIRECTION_COUNT] = {"на север", "на восток", "на юг",
                                                                     "на запад", "вверх",    "вниз"};
// Indexed by the direction travelled, not the side entered from: index 0, going north, gives "с
// юга". Reversing the direction before the lookup would name the wrong side.
constinit const char* const direction_arrivals[DIRECTION_COUNT] = {"с юга",     "с запада", "с севера",
                                                                   "с востока", "снизу",    "сверху"};
