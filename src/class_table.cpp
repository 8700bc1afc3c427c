// The four classes, numbered as players store them (CharClass, skills.h).
#include "tables.h"

constinit const CLASS_TYPE class_table[CLASS_COUNT] = {
    {"mage", "Mag", "маг", "Маг", 1, 200018, {3018, 9618}, 60, 100, "mage basics", "mage default", CLASS_CASTER},
    {"cleric", "Cle", "клерик", "Кле", 2, 200017, {3003, 9619}, 70, 80, "cleric basics", "cleric default",
     CLASS_CASTER},
    {"thief", "Thi", "вор", "Вор", 3, 200018, {3028, 9639}, 100, 50, "thief basics", "thief default", 0},
    {"warrior", "War", "воин", "Вои", 0, 200019, {3022, 9633}, 100, 50, "warrior basics", "warrior default", 0},
};

// Exit slots in this order.
constinit const char* const direction_names[DIRECTION_COUNT] = {"north", "east", "south", "west", "up", "down"};
constinit const char* const direction_names_ru[DIRECTION_COUNT] = {"север", "восток", "юг", "запад", "вверх", "вниз"};
constinit const char* const direction_departures[DIRECTION_COUNT] = {"на север", "на восток", "на юг",
                                                                     "на запад", "вверх",    "вниз"};
constinit const char* const direction_arrivals[DIRECTION_COUNT] = {"с юга",     "с запада", "с севера",
                                                                   "с востока", "снизу",    "сверху"};
