// The materials, in the order area files and objects number them. Row 0
// stands for an unknown material; the rest are sorted by English name.
#include "materials.h"

namespace {
// Defines the table that gives each material its names and property flags, with short local
// aliases so that a row reads as one line. Flags are ORed together: iron is METAL, IRON and COLD,
// or 0x1 + 0x4 + 0x10 = 0x15.
constexpr int METAL = MATERIAL_METAL;
constexpr int SILVER = MATERIAL_SILVER;
constexpr int IRON = MATERIAL_IRON;
constexpr int WOOD = MATERIAL_WOOD;
constexpr int COLD = MATERIAL_VULN_COLD;
constexpr int BASH = MATERIAL_VULN_BASH;
constexpr int FLAME = MATERIAL_VULN_FLAME;
constexpr int HEAT = MATERIAL_VULN_HEAT;
constexpr int UNBREAKABLE = MATERIAL_UNBREAKABLE;
constexpr int PRECIOUS = MATERIAL_PRECIOUS;
constexpr int PERISHABLE = MATERIAL_PERISHABLE;
constexpr int FLOATS = MATERIAL_FLOATS;
} // namespace

// A material's number is its row, so inserting in the middle renumbers what follows: a row put
// before "brass" moves it from 4 to 5. MATERIAL_COUNT must change with the rows; one row too many
// does not compile, while one too few leaves a last row with null names. constinit guarantees the
// table is ready before any start-up code runs.
constinit const MATERIAL_TYPE material_table[MATERIAL_COUNT] = {
    {"nonset", "не установлен", 0},
    {"adamant", "адамант", METAL | UNBREAKABLE},
    {"adamantite", "адамантит", METAL | UNBREAKABLE},
    {"bone", "кость", 0},
    {"brass", "латунь", METAL},
    {"bronze", "бронза", METAL},
    {"clay", "глина", BASH},
    {"cloth", "ткань", FLAME | FLOATS},
    {"copper", "медь", METAL},
    {"crystal", "хрусталь", BASH | PRECIOUS},
    {"diamond", "алмаз", PRECIOUS},
    {"ebony", "эбеновое дерево", WOOD | FLAME},
    {"energy", "энергия", 0},
    {"feathers", "перья", FLAME | FLOATS},
    {"flesh", "плоть", PERISHABLE},
    {"food", "пища", PERISHABLE},
    {"fur", "мех", FLAME},
    {"gem", "самоцвет", PRECIOUS},
    {"glass", "стекло", BASH},
    {"gold", "золото", METAL | PRECIOUS},
    {"ice", "лёд", HEAT | FLOATS},
    {"iron", "железо", METAL | IRON | COLD},
    {"ivory", "слоновая кость", 0},
    {"leather", "кожа", FLAME},
    {"mithril", "мифрил", METAL},
    {"oak", "дуб", WOOD | FLAME | FLOATS},
    {"paper", "бумага", FLAME | FLOATS},
    {"pearl", "жемчуг", PRECIOUS},
    {"platinum", "платина", METAL | PRECIOUS},
    {"silk", "шёлк", FLAME | FLOATS},
    {"silver", "серебро", METAL | SILVER},
    {"steel", "сталь", METAL},
    {"stone", "камень", 0},
    {"vegetable", "растение", PERISHABLE | FLAME},
    {"wood", "дерево", WOOD | FLAME | FLOATS},
    {"wool", "шерсть", FLAME | FLOATS},
};
