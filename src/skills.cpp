#include "skills.h"

#include <cstring>

#include "act.h"
#include "comm.h"
#include "lookup.h"
#include "mem.h"
#include "util.h"

// Rows by skill number. Rows 416 and 417 are the empty end rows.
SKILL_ENTRY skill_table[MAX_SKILL] = {
    /* 0 */ {"reserved", "reserved", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 1 */ {"acid blast", "поток кислоты", {28, 103, 35, 32}, 0x302e800, 0x0, 0x0},
    /* 2 */ {"armor", "", {1, 1, 2, 2}, 0x43a900, 0x0, 0x1ac},
    /* 3 */ {"bless", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 4 */ {"blindness", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 5 */ {"burning hands", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 6 */ {"call lightning", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 7 */ {"calm", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 8 */ {"cancellation", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 9 */ {"cause critical", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 10 */ {"cause light", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 11 */ {"cause serious", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 12 */ {"harm", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 13 */ {"chain lightning", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 14 */ {"charm person", "", {20, 103, 103, 103}, 0x220800, 0x0, 0x0},
    /* 15 */ {"chill touch", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 16 */ {"colour spray", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 17 */ {"continual light", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 18 */ {"control weather", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 19 */ {"create food", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 20 */ {"create rose", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 21 */ {"create spring", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 22 */ {"create water", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 23 */ {"cure blindness", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 24 */ {"cure critical", "", {103, 13, 103, 103}, 0x10800, 0x0, 0x0},
    /* 25 */ {"cure disease", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 26 */ {"cure light", "", {103, 1, 103, 103}, 0x10800, 0x0, 0x0},
    /* 27 */ {"cure poison", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 28 */ {"cure serious", "", {103, 7, 103, 103}, 0x10800, 0x0, 0x0},
    /* 29 */ {"curse", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 30 */ {"demonfire", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 31 */ {"detect evil", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 32 */ {"detect good", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 33 */ {"detect hidden", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 34 */ {"detect invis", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 35 */ {"detect magic", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 36 */ {"detect poison", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 37 */ {"dispel magic", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 38 */ {"dispel evil", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 39 */ {"dispel good", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 40 */ {"dust devil", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 41 */ {"earthquake", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 42 */ {"enchant armor", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 43 */ {"enchant weapon", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 44 */ {"energy drain", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 45 */ {"faerie fire", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 46 */ {"faerie fog", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 47 */ {"farsight", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 48 */ {"fireball", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 49 */ {"fireproof", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 50 */ {"flamestrike", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 51 */ {"fly", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 52 */ {"floating disc", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 53 */ {"frenzy", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 54 */ {"gate", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 55 */ {"giant strength", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 56 */ {"group recall", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 57 */ {"haste", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 58 */ {"heal", "", {103, 21, 103, 103}, 0x10800, 0x0, 0x0},
    /* 59 */ {"heat metal", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 60 */ {"holy word", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 61 */ {"identify", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 62 */ {"infravision", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 63 */ {"invisibility", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 64 */ {"know alignment", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 65 */ {"lightning bolt", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 66 */ {"locate object", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 67 */ {"magic cloud", "", {30, 103, 103, 103}, 0x20800, 0x0, 0x0},
    /* 68 */ {"magic missile", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 69 */ {"mass healing", "", {103, 38, 103, 103}, 0x10800, 0x0, 0x0},
    /* 70 */ {"mass invis", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 71 */ {"nexus", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 72 */ {"pass door", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 73 */ {"plague", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 74 */ {"poison", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 75 */ {"portal", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 76 */ {"protection evil", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 77 */ {"protection good", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 78 */ {"protection shield", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 79 */ {"ray of truth", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 80 */ {"recharge", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 81 */ {"refresh", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 82 */ {"remove curse", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 83 */ {"remove splinters", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 84 */ {"sanctuary", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 85 */ {"send", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 86 */ {"shield", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 87 */ {"shocking grasp", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 88 */ {"sleep", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 89 */ {"slow", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 90 */ {"stone skin", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 91 */ {"summon", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 92 */ {"teleport", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 93 */ {"ventriloquate", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 94 */ {"weaken", "", {11, 14, 103, 103}, 0x220800, 0x0, 0x0},
    /* 95 */ {"word of recall", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 96 */ {"acid breath", "", {103, 103, 103, 103}, 0x804, 0x0, 0x0},
    /* 97 */ {"gas breath", "", {103, 103, 103, 103}, 0x804, 0x0, 0x0},
    /* 98 */ {"fire breath", "", {103, 103, 103, 103}, 0x804, 0x0, 0x0},
    /* 99 */ {"frost breath", "", {103, 103, 103, 103}, 0x804, 0x0, 0x0},
    /* 100 */ {"lightning breath", "", {103, 103, 103, 103}, 0x804, 0x0, 0x0},
    /* 101 */ {"axe", "", {1, 1, 1, 1}, 0x0, 0x0, 0x0},
    /* 102 */ {"dagger", "", {1, 1, 1, 1}, 0x0, 0x0, 0x0},
    /* 103 */ {"flail", "", {1, 1, 1, 1}, 0x0, 0x0, 0x0},
    /* 104 */ {"mace", "", {1, 1, 1, 1}, 0x0, 0x0, 0x0},
    /* 105 */ {"polearm", "", {1, 1, 1, 1}, 0x0, 0x0, 0x0},
    /* 106 */ {"spear", "", {1, 1, 1, 1}, 0x0, 0x0, 0x0},
    /* 107 */ {"sword", "", {1, 1, 1, 1}, 0x0, 0x0, 0x0},
    /* 108 */ {"whip", "", {1, 1, 1, 1}, 0x0, 0x0, 0x0},
    /* 109 */ {"shield block", "", {103, 20, 10, 1}, 0x0, 0x0, 0x0},
    /* 110 */ {"backstab", "", {103, 103, 1, 103}, 0x40000, 0x0, 0x0},
    /* 111 */ {"bash", "сбивание с ног", {103, 103, 103, 1}, 0x4080000, 0x4, 0x0},
    /* 112 */ {"berserk", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 113 */ {"dirt kicking", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 114 */ {"disarm", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 115 */ {"dodge", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 116 */ {"enhanced damage", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 117 */ {"envenom", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 118 */ {"hand to hand", "", {25, 10, 15, 6}, 0x0, 0x0, 0x0},
    /* 119 */ {"kick", "", {103, 12, 14, 8}, 0x80000, 0x0, 0x0},
    /* 120 */ {"parry", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 121 */ {"rescue", "", {103, 103, 103, 1}, 0x0, 0x0, 0x0},
    /* 122 */ {"trip", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 123 */ {"second attack", "", {30, 24, 12, 5}, 0x0, 0x0, 0x0},
    /* 124 */ {"second weapon", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 125 */ {"third attack", "", {103, 103, 24, 12}, 0x0, 0x0, 0x0},
    /* 126 */ {"fast healing", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 127 */ {"haggle", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 128 */ {"hide", "", {103, 103, 1, 103}, 0x0, 0x0, 0x0},
    /* 129 */ {"lore", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 130 */ {"meditation", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 131 */ {"observation", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 132 */ {"peek", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 133 */ {"pick lock", "", {103, 103, 7, 103}, 0x0, 0x0, 0x0},
    /* 134 */ {"sneak", "", {103, 103, 4, 103}, 0x0, 0x0, 0x0},
    /* 135 */ {"steal", "", {103, 103, 5, 103}, 0x0, 0x0, 0x0},
    /* 136 */ {"literacy", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 137 */ {"staves", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 138 */ {"wands", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 139 */ {"recall", "", {1, 1, 1, 1}, 0x0, 0x0, 0x0},
    /* 140 */ {"mining", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 141 */ {"building", "", {10, 10, 10, 10}, 0x0, 0x0, 0x0},
    /* 142 */ {"carpentry", "", {10, 10, 10, 10}, 0x0, 0x0, 0x0},
    /* 143 */ {"blacksmith", "", {10, 10, 10, 10}, 0x0, 0x0, 0x0},
    /* 144 */ {"jewelry", "", {10, 10, 10, 10}, 0x0, 0x0, 0x0},
    /* 145 */ {"runes", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 146 */ {"riding", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 147 */ {"mounted fighting", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 148 */ {"mounted casting", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 149 */ {"weapon voice", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 150 */ {"repair", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 151 */ {"dual weapon", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 152 */ {"fencing", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 153 */ {"circular defence", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 154 */ {"mirror", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 155 */ {"hard hand", "", {103, 103, 103, 20}, 0x0, 0x0, 0x0},
    /* 156 */ {"endurance", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 157 */ {"catchlight", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 158 */ {"circle attack", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 159 */ {"circle trip", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 160 */ {"dive", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 161 */ {"thunder strike", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 162 */ {"sting stab", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 163 */ {"deadly blow", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 164 */ {"strange attack", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 165 */ {"savage hit", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 166 */ {"noose", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 167 */ {"crossed blades", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 168 */ {"area attack", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 169 */ {"crush", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 170 */ {"charge", "наезд", {40, 103, 103, 103}, 0x80001000, 0x8000000, 0x18},
    /* 171 */ {"target", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 172 */ {"shield hit", "", {40, 103, 103, 103}, 0x1000, 0x0, 0x10},
    /* 173 */ {"slam", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 174 */ {"concentration", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 175 */ {"whisper", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 176 */ {"mana spring", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 177 */ {"mana transfusion", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 178 */ {"fire resistance", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 179 */ {"water resistance", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 180 */ {"air resistance", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 181 */ {"earth resistance", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 182 */ {"razors", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 183 */ {"fancy", "", {40, 103, 103, 103}, 0xa07900, 0x0, 0x20},
    /* 184 */ {"violent sun", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 185 */ {"burning grounds", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 186 */ {"whirlpool", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 187 */ {"thunderstorm", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 188 */ {"ice spears", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 189 */ {"freezing", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 190 */ {"petrifaction", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 191 */ {"geyser", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 192 */ {"hole", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 193 */ {"tornado", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 194 */ {"far casting", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 195 */ {"gray walls", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 196 */ {"power of elements", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 197 */ {"throwing", "", {103, 103, 10, 5}, 0x0, 0x0, 0x0},
    /* 198 */ {"double throw", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 199 */ {"bow", "", {103, 103, 10, 5}, 0x0, 0x0, 0x0},
    /* 200 */ {"bowmaster", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 201 */ {"throwmaster", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 202 */ {"double arrow", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 203 */ {"weapon trap", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 204 */ {"rider trap", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 205 */ {"detect trap", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 206 */ {"disarm trap", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 207 */ {"blackjack", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 208 */ {"vorpal blade", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 209 */ {"vorpal throw", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 210 */ {"vorpal shoot", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 211 */ {"track", "", {103, 103, 15, 20}, 0x0, 0x0, 0x0},
    /* 212 */ {"hare track", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 213 */ {"masquerade", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 214 */ {"dan shu", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 215 */ {"blind fighting", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 216 */ {"flee jump", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 217 */ {"fade", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 218 */ {"eagle eye", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 219 */ {"identify monster", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 220 */ {"know abilities", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 221 */ {"face to face", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 222 */ {"dark vision", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 223 */ {"scent", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 224 */ {"make vorpal", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 225 */ {"release blackjack", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 226 */ {"release breath", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 227 */ {"release calm", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 228 */ {"release charm", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 229 */ {"release chill", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 230 */ {"release dirt", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 231 */ {"release faerie", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 232 */ {"release fancy", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 233 */ {"release freezing", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 234 */ {"release petrifaction", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 235 */ {"release sex", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 236 */ {"release slow", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 237 */ {"release vorpal", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 238 */ {"release weaken", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 239 */ {"release agrimony", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 240 */ {"release plants", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 241 */ {"crystal mind", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 242 */ {"detect necromancy", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 243 */ {"detect exorcist", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 244 */ {"holy water", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 245 */ {"oasis", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 246 */ {"silver slivers", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 247 */ {"prayer jalinne", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 248 */ {"prayer norhat", "", {40, 103, 103, 103}, 0x1800, 0x0, 0x8},
    /* 249 */ {"prayer otini", "", {40, 103, 103, 103}, 0x1800, 0x0, 0x8},
    /* 250 */ {"punishment", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 251 */ {"crusader strike", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 252 */ {"fist of justice", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 253 */ {"holy rage", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 254 */ {"judgment", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 255 */ {"astrology", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 256 */ {"alchemy", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 257 */ {"divided health", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 258 */ {"faerie sparks", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 259 */ {"purify", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 260 */ {"great bless", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 261 */ {"holylight", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 262 */ {"accept pain", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 263 */ {"beacon", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 264 */ {"hop", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 265 */ {"exorcism", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 266 */ {"healer", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 267 */ {"tranquility", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 268 */ {"turn undead", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 269 */ {"raise", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 270 */ {"morph skeleton", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 271 */ {"morph zombie", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 272 */ {"morph ghost", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 273 */ {"morph ghoul", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 274 */ {"morph spirit", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 275 */ {"morph ghast", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 276 */ {"morph wraith", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 277 */ {"morph mummy", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 278 */ {"morph vampire", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 279 */ {"morph lich", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 280 */ {"obedience", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 281 */ {"convoke", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 282 */ {"appearance", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 283 */ {"dead eye", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 284 */ {"steal name", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 285 */ {"resurrect", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 286 */ {"necro contagion", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 287 */ {"upas", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 288 */ {"spiritism", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 289 */ {"mana drain", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 290 */ {"vampiric", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 291 */ {"retain", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 292 */ {"fresh blood", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 293 */ {"voodoo", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 294 */ {"doll", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 295 */ {"smell of dead", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 296 */ {"ashes", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 297 */ {"bloody sacrifice", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 298 */ {"installation", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 299 */ {"absorption", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 300 */ {"consume", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 301 */ {"mind contact", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 302 */ {"vast contact", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 303 */ {"far contact", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 304 */ {"skin transformation", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 305 */ {"claws transformation", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 306 */ {"awake transformation", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 307 */ {"fast transformation", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 308 */ {"battle transformation", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 309 */ {"gland transformation", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 310 */ {"hallucinations", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 311 */ {"flicker", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 312 */ {"false wounds", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 313 */ {"false affects", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 314 */ {"ephemerality", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 315 */ {"double", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 316 */ {"hologram", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 317 */ {"basilisk", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 318 */ {"bat", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 319 */ {"bear", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 320 */ {"cat", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 321 */ {"chimera", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 322 */ {"dragon", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 323 */ {"eagle", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 324 */ {"hornet", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 325 */ {"hydra", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 326 */ {"manticore", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 327 */ {"mastodon", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 328 */ {"owl", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 329 */ {"panther", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 330 */ {"pegasus", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 331 */ {"phoenix", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 332 */ {"shark", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 333 */ {"spider", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 334 */ {"skate", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 335 */ {"skunk", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 336 */ {"sphinx", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 337 */ {"turtle", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 338 */ {"unicorn", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 339 */ {"viper", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 340 */ {"wolf", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 341 */ {"wyvern", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 342 */ {"hamster", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 343 */ {"swoop", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 344 */ {"flight", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 345 */ {"web", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 346 */ {"venom bite", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 347 */ {"gaze", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 348 */ {"dragon breath", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 349 */ {"shell", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 350 */ {"splash", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 351 */ {"acid spit", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 352 */ {"vampire bite", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 353 */ {"scratch out", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 354 */ {"peck out", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 355 */ {"thorn shower", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 356 */ {"cold blast", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 357 */ {"scorpion sting", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 358 */ {"flaming peck", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 359 */ {"wing gust", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 360 */ {"shocking embrace", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 361 */ {"miraculous horn", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 362 */ {"tear", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 363 */ {"bite throat", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 364 */ {"memorization", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 365 */ {"mnemonic trance", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 366 */ {"energy trance", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 367 */ {"tame", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 368 */ {"anesthesia", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 369 */ {"wild fusion", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 370 */ {"toxic thorns", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 371 */ {"splinter thorns", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 372 */ {"sharp thorns", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 373 */ {"hard thorns", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 374 */ {"strong thorns", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 375 */ {"midges", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 376 */ {"beastspite", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 377 */ {"entangles", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 378 */ {"agrimony", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 379 */ {"tiredness", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 380 */ {"pollen", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 381 */ {"caustic juice", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 382 */ {"bark", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 383 */ {"forester eye", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 384 */ {"spirit of forest", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 385 */ {"gather", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 386 */ {"forester", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 387 */ {"nettle", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 388 */ {"enchant item", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 389 */ {"bonus", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 390 */ {"vorpal(weaken)", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 391 */ {"vorpal(slow)", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 392 */ {"splinters", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 393 */ {"guarding", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 394 */ {"hunt", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 395 */ {"judgment affect", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 396 */ {"change sex", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 397 */ {"headache", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 398 */ {"word of transportation", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 399 */ {"general purpose", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 400 */ {"high explosive", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 401 */ {"swim", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 402 */ {"tail", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 403 */ {"regeneration", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 404 */ {"fear", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 405 */ {"health mantle", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 406 */ {"crucify", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 407 */ {"scripting", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 408 */ {"minute meteors", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 409 */ {"direct sound", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 410 */ {"blizzard", "", {80, 103, 103, 103}, 0x220a804, 0x0, 0x0},
    /* 411 */ {"holy touch", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 412 */ {"unholy touch", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 413 */ {"mental storm", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 414 */ {"prophecy", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 415 */ {"hurricane", "", {103, 103, 103, 103}, 0x0, 0x0, 0x0},
    /* 416 */ {nullptr, nullptr, {103, 103, 103, 103}, 0, 0, 0},
    /* 417 */ {nullptr, nullptr, {0, 0, 0, 0}, 0, 0, 0},
};

int gsn_acid_blast, gsn_armor, gsn_charm_person, gsn_cure_critical, gsn_cure_light, gsn_cure_serious, gsn_fancy,
    gsn_heal, gsn_magic_cloud, gsn_mass_healing, gsn_weaken, gsn_blizzard;
int gsn_acid_breath, gsn_gas_breath, gsn_fire_breath, gsn_frost_breath, gsn_lightning_breath;
int gsn_axe, gsn_dagger, gsn_flail, gsn_mace, gsn_polearm, gsn_spear, gsn_sword, gsn_whip;
int gsn_shield_block, gsn_backstab, gsn_bash, gsn_hand_to_hand, gsn_kick, gsn_rescue, gsn_second_attack,
    gsn_third_attack, gsn_hide, gsn_pick_lock, gsn_sneak, gsn_steal, gsn_recall;
int gsn_building, gsn_carpentry, gsn_blacksmith, gsn_jewelry;
int gsn_hard_hand, gsn_charge, gsn_shield_hit, gsn_throwing, gsn_bow, gsn_track, gsn_prayer_norhat,
    gsn_prayer_otini, gsn_swoop;
int gsn_runes, gsn_berserk, gsn_frenzy, gsn_calm, gsn_giant_strength, gsn_haste, gsn_slow, gsn_poison, gsn_plague,
    gsn_upas, gsn_necro_contagion, gsn_mana_spring, gsn_bonus, gsn_curse, gsn_bless, gsn_invisibility, gsn_fireproof,
    gsn_enchant_item, gsn_scripting, gsn_weapon_voice, gsn_make_vorpal, gsn_vampiric, gsn_razors;
int gsn_fast_healing, gsn_meditation;

namespace {

struct SkillNumberBinding {
    int* variable;
    const char* name;
};

constexpr SkillNumberBinding skill_number_bindings[] = {
    {&gsn_acid_blast, "acid blast"},
    {&gsn_armor, "armor"},
    {&gsn_charm_person, "charm person"},
    {&gsn_cure_critical, "cure critical"},
    {&gsn_cure_light, "cure light"},
    {&gsn_cure_serious, "cure serious"},
    {&gsn_fancy, "fancy"},
    {&gsn_heal, "heal"},
    {&gsn_magic_cloud, "magic cloud"},
    {&gsn_mass_healing, "mass healing"},
    {&gsn_weaken, "weaken"},
    {&gsn_blizzard, "blizzard"},
    {&gsn_acid_breath, "acid breath"},
    {&gsn_gas_breath, "gas breath"},
    {&gsn_fire_breath, "fire breath"},
    {&gsn_frost_breath, "frost breath"},
    {&gsn_lightning_breath, "lightning breath"},
    {&gsn_axe, "axe"},
    {&gsn_dagger, "dagger"},
    {&gsn_flail, "flail"},
    {&gsn_mace, "mace"},
    {&gsn_polearm, "polearm"},
    {&gsn_spear, "spear"},
    {&gsn_sword, "sword"},
    {&gsn_whip, "whip"},
    {&gsn_shield_block, "shield block"},
    {&gsn_backstab, "backstab"},
    {&gsn_bash, "bash"},
    {&gsn_hand_to_hand, "hand to hand"},
    {&gsn_kick, "kick"},
    {&gsn_rescue, "rescue"},
    {&gsn_second_attack, "second attack"},
    {&gsn_third_attack, "third attack"},
    {&gsn_hide, "hide"},
    {&gsn_pick_lock, "pick lock"},
    {&gsn_sneak, "sneak"},
    {&gsn_steal, "steal"},
    {&gsn_recall, "recall"},
    {&gsn_building, "building"},
    {&gsn_carpentry, "carpentry"},
    {&gsn_blacksmith, "blacksmith"},
    {&gsn_jewelry, "jewelry"},
    {&gsn_hard_hand, "hard hand"},
    {&gsn_charge, "charge"},
    {&gsn_shield_hit, "shield hit"},
    {&gsn_throwing, "throwing"},
    {&gsn_bow, "bow"},
    {&gsn_track, "track"},
    {&gsn_prayer_norhat, "prayer norhat"},
    {&gsn_prayer_otini, "prayer otini"},
    {&gsn_swoop, "swoop"},
    {&gsn_runes, "runes"},
    {&gsn_berserk, "berserk"},
    {&gsn_frenzy, "frenzy"},
    {&gsn_calm, "calm"},
    {&gsn_giant_strength, "giant strength"},
    {&gsn_haste, "haste"},
    {&gsn_slow, "slow"},
    {&gsn_poison, "poison"},
    {&gsn_plague, "plague"},
    {&gsn_upas, "upas"},
    {&gsn_necro_contagion, "necro contagion"},
    {&gsn_mana_spring, "mana spring"},
    {&gsn_bonus, "bonus"},
    {&gsn_curse, "curse"},
    {&gsn_bless, "bless"},
    {&gsn_invisibility, "invisibility"},
    {&gsn_fireproof, "fireproof"},
    {&gsn_enchant_item, "enchant item"},
    {&gsn_scripting, "scripting"},
    {&gsn_weapon_voice, "weapon voice"},
    {&gsn_make_vorpal, "make vorpal"},
    {&gsn_vampiric, "vampiric"},
    {&gsn_razors, "razors"},
    {&gsn_fast_healing, "fast healing"},
    {&gsn_meditation, "meditation"},
};

bool skill_numbers_bound = false;

// Code may read a skill-number variable before anything asks the table.
[[maybe_unused]] const bool bound_at_start = (ensure_skill_numbers(), true);

} // namespace

void ensure_skill_numbers()
{
    if (!skill_numbers_bound)
        bind_skill_numbers();
}

void bind_skill_numbers()
{
    skill_numbers_bound = true;
    for (const SkillNumberBinding& binding : skill_number_bindings) {
        // Only the row of that very name: a variable whose row is gone must
        // not take a longer name that begins the same way.
        int sn = skill_index(nullptr, binding.name, false);
        *binding.variable = sn > 0 && !text_differs(skill_table[sn].name, binding.name) ? sn : 0;
    }
}

int player_class(CHAR_DATA* ch)
{
    if (!ch || !ch->pcdata)
        return CLASS_NONE;
    return ch->pcdata->char_class;
}

void set_player_class(CHAR_DATA* ch, int char_class)
{
    if (!ch || !ch->pcdata)
        return;
    ch->pcdata->char_class = char_class < CLASS_MAGE || char_class > CLASS_WARRIOR ? CLASS_NONE : char_class;
}

int skill_level_for(CHAR_DATA* ch, int sn)
{
    ensure_skill_numbers();
    if (sn < 0 || sn >= MAX_SKILL)
        return LEVEL_IMMORTAL + 1;
    const SKILL_ENTRY& row = skill_table[sn];
    if (row.flags & SKILL_SUPERCLASS)
        return row.levels[0];
    int char_class = player_class(ch);
    if (char_class != CLASS_NONE)
        return row.levels[char_class];
    int lowest = row.levels[0];
    for (int level : row.levels)
        if (level < lowest)
            lowest = level;
    return lowest;
}

bool skill_allowed_for(CHAR_DATA* ch, uint64_t flags, uint64_t)
{
    if (!ch)
        return false;
    if (ch->alignment < -349)
        return !(flags & SKILL_NOT_EVIL);
    if (ch->alignment > 349)
        return !(flags & SKILL_NOT_GOOD);
    return !(flags & SKILL_NOT_NEUTRAL);
}

bool is_prime_stat(CHAR_DATA* ch, int stat)
{
    if (!ch)
        return false;
    if (ch->is_npc()) {
        return (stat == STAT_INT && (ch->act & ACT_MAGE)) || (stat == STAT_WIS && (ch->act & ACT_CLERIC)) ||
               (stat == STAT_DEX && (ch->act & ACT_THIEF)) || (stat == STAT_STR && (ch->act & ACT_WARRIOR));
    }
    switch (player_class(ch)) {
    case CLASS_MAGE:
        return stat == STAT_INT;
    case CLASS_CLERIC:
        return stat == STAT_WIS;
    case CLASS_THIEF:
        return stat == STAT_DEX;
    case CLASS_WARRIOR:
        return stat == STAT_STR;
    default:
        return false;
    }
}

int form_first_skill(CHAR_DATA*)
{
    ensure_skill_numbers();
    return gsn_hand_to_hand;
}

bool has_feature(CHAR_DATA* ch, int64_t feature)
{
    return ch && ch->is_npc() && ch->prototype && (ch->prototype->features & feature);
}

CHAR_DATA* find_feature_mobile(CHAR_DATA* ch, int64_t feature)
{
    if (!ch || !ch->in_room)
        return nullptr;
    for (CHAR_DATA* mob = ch->in_room->people; mob; mob = mob->next_in_room) {
        if (!has_feature(mob, feature) || mob->undead)
            continue;
        if (mob->fighting) {
            act(ch, nullptr, mob, TO_CHAR, POS_DEAD, "Подожди, $N сейчас занят$A.");
            return nullptr;
        }
        return mob;
    }
    write_to_char("Ты не можешь сделать это тут.\r\n", ch);
    return nullptr;
}

SkillTableSnapshot::SkillTableSnapshot() : saved_(new SKILL_ENTRY[MAX_SKILL])
{
    memcpy(saved_, skill_table, sizeof skill_table);
}

SkillTableSnapshot::~SkillTableSnapshot()
{
    memcpy(skill_table, saved_, sizeof skill_table);
    delete[] saved_;
    bind_skill_numbers();
}

int skill_number(const char* english)
{
    for (int sn = 1; sn < MAX_SKILL && skill_table[sn].name; ++sn)
        if (!text_differs(skill_table[sn].name, english))
            return sn;
    return 0;
}
