// What objects are made of: the material table and its flags.
#pragma once

struct OBJ_DATA;

constexpr int MATERIAL_METAL = 0x1;
constexpr int MATERIAL_SILVER = 0x2;
constexpr int MATERIAL_IRON = 0x4;
constexpr int MATERIAL_WOOD = 0x8;
constexpr int MATERIAL_VULN_COLD = 0x10;
constexpr int MATERIAL_VULN_BASH = 0x20;
constexpr int MATERIAL_VULN_FLAME = 0x40;
constexpr int MATERIAL_VULN_HEAT = 0x80;
constexpr int MATERIAL_UNBREAKABLE = 0x200; // never wears; sounds dull when it falls
constexpr int MATERIAL_PRECIOUS = 0x400;
constexpr int MATERIAL_PERISHABLE = 0x800;
constexpr int MATERIAL_FLOATS = 0x2000;

struct MATERIAL_TYPE {
    const char* name;     // English
    const char* rus_name;
    int flags;
};
constexpr int MATERIAL_COUNT = 36;
// Row 0 is "nonset", what an object without a known material has.
extern const MATERIAL_TYPE material_table[MATERIAL_COUNT];

// The flags of the object's material (its prototype's), 0 for none.
int material_flags(OBJ_DATA* obj);
