/*
 * Turns type names into ids and back, and sets and reads the tagged script value. The type field
 * decides how the shared word is understood: a number, a pointer or half of a time. Setters
 * therefore replace the type together with the word and the text, and readers that depend on the
 * kind look at the type first.
 */
#include "script_value.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "character.h"
#include "mem.h"

// INT and VOID have two spellings under one id. A search by id stops at the first row, so the
// upper-case spelling must stay first: it is the one written to files.
const SCRIPT_TYPE script_type_table[] = {
    {"UNDEF", SVT_UNDEF, false, false}, {"INT", SVT_INT, true, true},     {"int", SVT_INT, true, true},
    {"STRING", SVT_STRING, true, true}, {"CHAR", SVT_CHAR, true, true},   {"OBJ", SVT_OBJ, true, true},
    {"AREA", SVT_AREA, true, true},     {"ROOM", SVT_ROOM, true, true},   {"TIME", SVT_TIME, true, true},
    {"VOID", SVT_VOID, false, true},    {"void", SVT_VOID, false, true},  {nullptr, 0, false, false},
};

const SCRIPT_TYPE* script_type_by_name(const char* name)
{
    for (const SCRIPT_TYPE* row = script_type_table; row->name; ++row)
        if (!strcmp(row->name, name))
            return row;
    return nullptr;
}

const SCRIPT_TYPE* script_type_by_id(int id)
{
    for (const SCRIPT_TYPE* row = script_type_table; row->name; ++row)
        if (row->id == id)
            return row;
    return nullptr;
}

ScriptValue ScriptValue::WideInt(int64_t value)
{
    ScriptValue result;
    result.type_ = SVT_INT;
    result.word_ = intptr_t(value);
    return result;
}

void ScriptValue::SetInt(int value)
{
    type_ = SVT_INT;
    word_ = value;
    text_ = String();
}

void ScriptValue::SetChar(CHAR_DATA* ch)
{
    type_ = SVT_CHAR;
    word_ = intptr_t(ch);
    text_ = String();
}

void ScriptValue::SetString(const char* text)
{
    type_ = SVT_STRING;
    word_ = 0;
    text_ = String(text ? text : "");
}

void ScriptValue::SetTime(int low, int high)
{
    type_ = SVT_TIME;
    word_ = low;
    high_ = high;
    text_ = String();
}

long long ScriptValue::GetTime() const
{
    // The low half is stored sign-extended, and the unsigned cast stops its sign bits from
    // covering the high half. Low -1 with high 1 gives 4294967296 + 4294967295 = 8589934591.
    return (static_cast<long long>(high_) << 32) | static_cast<uint32_t>(word_);
}

// An INT answers its number, clamped: 4294967296 gives 2147483647, where a plain cast would leave
// 0. CHAR and OBJ look into the record itself, so the pointer must still lead to one.
int ScriptValue::IsTrue() const
{
    switch (type_) {
    case SVT_STRING:
        return text_.length() ? 1 : 0;
    case SVT_CHAR:
        return word_ && !is_dead_or_invalid(GetChar()) ? 1 : 0;
    case SVT_OBJ:
        return word_ && static_cast<OBJ_DATA*>(GetPointer())->valid ? 1 : 0;
    case SVT_ROOM:
    case SVT_AREA:
        return word_ ? 1 : 0;
    case SVT_INT:
        // A wide INT keeps its sign and its truth.
        return int(std::clamp<int64_t>(word_, INT_MIN, INT_MAX));
    default:
        return int(word_);
    }
}

const char* ScriptValue::TypeName() const
{
    // Indexed by type, so the order must follow the SVT_ constants from 0 to 8.
    static const char* const names[] = {"void", "INT", "STRING", "CHAR", "OBJ", "ROOM", "AREA", "TIME", "void"};
    return type_ >= 0 && type_ <= SVT_VOID ? names[type_] : "BUG!";
}
