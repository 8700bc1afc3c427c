// Trigger lines and script bodies of the older script design, as classic
// area files still carry them.
#pragma once

#include <cstdint>

#include "std/string.h"

struct OLD_TRIGGER {
    const char* name;  // as the trigger lines write it
    const char* event; // null: the kind no longer exists
    int entity_kind;
    uint8_t chance;    // 1: the third word is a chance, 0: a parameter
    const char* header; // the old typed declaration, "%s" for the script
};
// Ends with a row whose name is null.
extern const OLD_TRIGGER old_trigger_table[];
constexpr int OLD_TRIGGER_COUNT = 43;

// Wraps one body of a MOBPROGS, OBJPROGS or ROOMPROGS section (kind 'M',
// 'O' or 'R') as a function of the old language, under the declaration
// its trigger line made in the area being read. Never empty.
void ConvertOldSource(String& out, int vnum, char kind, const char* text);
