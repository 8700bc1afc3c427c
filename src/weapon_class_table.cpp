// The weapon classes, numbered as weapons store them in value 0.
#include "tables.h"

#include "skills.h"

// name, Russian name, starting weapon, governing skill, backstab factor
constinit const WEAPON_CLASS_TYPE weapon_class_info[WEAPON_CLASS_COUNT] = {
    {"exotic", "экзотический", 0, nullptr, 2.0},           // 0
    {"sword", "меч", 200019, &gsn_sword, 2.0},             // 1
    {"dagger", "кинжал", 200018, &gsn_dagger, 3.0},        // 2
    {"spear", "копьё", 200020, &gsn_spear, 1.8},           // 3
    {"mace", "булава", 200017, &gsn_mace, 2.0},            // 4
    {"axe", "топор", 200022, &gsn_axe, 2.0},               // 5
    {"flail", "цеп", 200023, &gsn_flail, 1.5},             // 6
    {"whip", "хлыст", 200024, &gsn_whip, 1.5},             // 7
    {"polearm", "алебарда", 200025, &gsn_polearm, 1.8},    // 8
    {"bow", "лук", 0, &gsn_bow, 0.0},                      // 9
    {"staff", "посох", 200021, &gsn_staves, 1.2},          // 10
    {"shield", "щит", 0, &gsn_shield_hit, 0.0},            // 11
    {"sabre", "кривой меч", 0, &gsn_sword, 2.0},           // 12
};
