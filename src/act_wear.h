// Wearing, wielding, holding and taking off objects.
#pragma once

#include "mem.h"

// The default message of each wear location, by its number.
extern const char* const wear_messages[MAX_WEAR];

// The restriction word of an object prototype (wear_restrictions), by group.
// A group restricts only while some but not all of its bits are set.
constexpr int64_t RESTRICT_PC = 0x1;
constexpr int64_t RESTRICT_NPC = 0x2;
constexpr int64_t RESTRICT_UNDEAD = 0x4;
constexpr int64_t RESTRICT_PET = 0x8;
constexpr int64_t RESTRICT_KIND = 0xf;
constexpr int64_t RESTRICT_NOPK = 0x10;
constexpr int64_t RESTRICT_YPK = 0x20;
constexpr int64_t RESTRICT_RPK = 0x40;
constexpr int64_t RESTRICT_PK_STATUS = 0x70;
constexpr int64_t RESTRICT_NEWBIE = 0x80;
constexpr int64_t RESTRICT_MLT = 0x100;
constexpr int64_t RESTRICT_HERO = 0x200;
constexpr int64_t RESTRICT_EXPERIENCE = 0x380;
constexpr int64_t RESTRICT_NOSC = 0x400;
constexpr int64_t RESTRICT_SC = 0x800;
constexpr int64_t RESTRICT_SC_PRESENCE = 0xc00;
constexpr int64_t RESTRICT_HUMAN = 0x1000;
constexpr int64_t RESTRICT_ELF = 0x2000;
constexpr int64_t RESTRICT_DWARF = 0x4000;
constexpr int64_t RESTRICT_GIANT = 0x8000;
constexpr int64_t RESTRICT_HALFLING = 0x10000;
constexpr int64_t RESTRICT_DROW = 0x20000;
constexpr int64_t RESTRICT_HALF_GRIFFON = 0x40000;
constexpr int64_t RESTRICT_SPRITE = 0x80000;
constexpr int64_t RESTRICT_CENTAUR = 0x100000;
constexpr int64_t RESTRICT_ETHEREAL = 0x200000;
constexpr int64_t RESTRICT_LIZARD = 0x400000;
constexpr int64_t RESTRICT_RACE = 0x7ff000;
constexpr int64_t RESTRICT_SIZE_TINY = 0x800000; // size 0; each larger size the next bit
constexpr int64_t RESTRICT_SIZE = 0x1f800000;
constexpr int64_t RESTRICT_CLERIC = 0x20000000;
constexpr int64_t RESTRICT_MAGE = 0x40000000;
constexpr int64_t RESTRICT_THIEF = 0x80000000;
constexpr int64_t RESTRICT_WARRIOR = 0x100000000;
constexpr int64_t RESTRICT_CLASS = 0x1e0000000;
constexpr int64_t RESTRICT_NECROMANCER = 0x200000000;
constexpr int64_t RESTRICT_PALADIN = 0x400000000;
constexpr int64_t RESTRICT_WIZARD = 0x800000000;
constexpr int64_t RESTRICT_KNIGHT = 0x1000000000;
constexpr int64_t RESTRICT_NINJA = 0x2000000000;
constexpr int64_t RESTRICT_DRUID = 0x4000000000;
constexpr int64_t RESTRICT_LYCANTHROPE = 0x8000000000;
constexpr int64_t RESTRICT_SUPERCLASS = 0xfe00000000;
constexpr int64_t RESTRICT_LAWFUL = 0x10000000000;
constexpr int64_t RESTRICT_ETHOS_NEUTRAL = 0x20000000000;
constexpr int64_t RESTRICT_CHAOTIC = 0x40000000000;
constexpr int64_t RESTRICT_ETHOS = 0x70000000000;
constexpr int64_t RESTRICT_GOOD = 0x80000000000;
constexpr int64_t RESTRICT_NEUTRAL = 0x100000000000;
constexpr int64_t RESTRICT_EVIL = 0x200000000000;
constexpr int64_t RESTRICT_ALIGNMENT = 0x380000000000;
constexpr int64_t RESTRICT_ALL = INT64_MIN; // bit 63: anyone
