// Mobile behaviours attached by name ("specials" of area files): the table
// of their names and descriptions, and a prototype's ordered list of them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "std/vector.h"

struct CHAR_DATA;
struct MOB_INDEX_DATA;

struct FEATURE_ROW {
    const char* name;        // null ends the table
    const char* description;
    int questor_kind;        // 0 kill .. 8 mine; 9 not a questor
    int64_t bit;             // its MOB_INDEX_DATA::features bit, 0 when none
};
extern const FEATURE_ROW feature_table[];

class FEATURES {
public:
    // Appends the first row whose name begins with the text; false (logged)
    // for an unknown name, one already listed, or a second questor.
    bool add(const char* name);
    // The row numbers, in the order added.
    int size() const { return int(rows.size()); }
    const FEATURE_ROW& operator[](int i) const { return feature_table[rows[i]]; }
    // The names, blank-separated; "" when empty. Names that do not fit are
    // left out.
    void to_text(char* out, size_t size) const;
    // Each feature's set-up of the prototype, in the order added.
    void setup_all(MOB_INDEX_DATA* mobile) const;
    // The highest share, in percent, by which the features make the mobile
    // give up its melee skills for its spells; 0 holds nothing back.
    int max_suppression(CHAR_DATA* mobile) const;

    Vector<int> rows;
};
