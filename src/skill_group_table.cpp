// The skill groups players take at creation and with "gain". Row k is
// group -k; the rows after "all" are free for new groups. Only the free
// group has a Russian name so far.
#include "tables.h"

// The position of a row is its group number: no row holds a number of its own, and the trailing
// comments only count along. "attack" stands at index 12, so it is group -12; a row put in before
// it would make it -13 and shift each group after it, so new groups go after "all". The array has
// SKILL_GROUP_COUNT elements whatever is listed; those without an initialiser are
// value-initialised, and a row too many does not compile. With constinit the table is ready before
// any dynamic initialiser runs.
constinit const SKILL_GROUP skill_group_table[SKILL_GROUP_COUNT] = {
    {"reserved", ""}, // 0
    {"zur basics", "базовые умения"}, // 1
    {"mage basics", ""}, // 2
    {"cleric basics", ""}, // 3
    {"thief basics", ""}, // 4
    {"warrior basics", ""}, // 5
    {"mage default", ""}, // 6
    {"cleric default", ""}, // 7
    {"thief default", ""}, // 8
    {"warrior default", ""}, // 9
    {"weaponsmaster", ""}, // 10
    {"other skills", ""}, // 11
    {"attack", ""}, // 12
    {"beguiling", ""}, // 13
    {"benedictions", ""}, // 14
    {"combat", ""}, // 15
    {"creation", ""}, // 16
    {"curative", ""}, // 17
    {"detection", ""}, // 18
    {"draconian", ""}, // 19
    {"enchantment", ""}, // 20
    {"enhancement", ""}, // 21
    {"harmful", ""}, // 22
    {"healing", ""}, // 23
    {"illusions", ""}, // 24
    {"maledictions", ""}, // 25
    {"protective", ""}, // 26
    {"transportation", ""}, // 27
    {"weather", ""}, // 28
    {"arcane", ""}, // 29
    {"sorcery", ""}, // 30
    {"cognitive", ""}, // 31
    {"horseman", ""}, // 32
    {"craftsman", ""}, // 33
    {"resistance", ""}, // 34
    {"elemental", ""}, // 35
    {"blademaster", ""}, // 36
    {"traps", ""}, // 37
    {"releasing", ""}, // 38
    {"prayers", ""}, // 39
    {"soul", ""}, // 40
    {"raising", ""}, // 41
    {"transformations", ""}, // 42
    {"forms", ""}, // 43
    {"visions", ""}, // 44
    {"abilities", ""}, // 45
    {"hits", ""}, // 46
    {"trances", ""}, // 47
    {"thorns", ""}, // 48
    {"battle botanist", ""}, // 49
    {"knight", ""}, // 50
    {"wizard", ""}, // 51
    {"ninja", ""}, // 52
    {"paladin", ""}, // 53
    {"necromancer", ""}, // 54
    {"druid", ""}, // 55
    {"lycanthrope", ""}, // 56
    {"all", ""}, // 57
};
