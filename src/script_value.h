// The tagged value that event arguments, handler results and script
// variables carry.
#pragma once

#include <cstdint>

#include "std/string.h"

struct AREA_DATA;
struct CHAR_DATA;
struct OBJ_DATA;
struct ROOM_INDEX_DATA;

constexpr int SVT_UNDEF = 0;
constexpr int SVT_INT = 1;
constexpr int SVT_STRING = 2;
constexpr int SVT_CHAR = 3;
constexpr int SVT_OBJ = 4;
constexpr int SVT_ROOM = 5;
constexpr int SVT_AREA = 6;
constexpr int SVT_TIME = 7;
constexpr int SVT_VOID = 8;

class ScriptValue {
public:
    ScriptValue() = default;
    ScriptValue(int value) : type_(SVT_INT), word_(intptr_t(value)) {}
    ScriptValue(const char* text) : type_(SVT_STRING), text_(text ? text : "") {}
    ScriptValue(CHAR_DATA* ch) : type_(SVT_CHAR), word_(intptr_t(ch)) {}
    ScriptValue(OBJ_DATA* obj) : type_(SVT_OBJ), word_(intptr_t(obj)) {}
    ScriptValue(ROOM_INDEX_DATA* room) : type_(SVT_ROOM), word_(intptr_t(room)) {}
    ScriptValue(AREA_DATA* area) : type_(SVT_AREA), word_(intptr_t(area)) {}
    ScriptValue(long long time) : type_(SVT_TIME), word_(intptr_t(int32_t(time))), high_(int32_t(time >> 32)) {}
    // An INT beyond the range of int (sums of money); named, since a long
    // long argument makes a TIME.
    static ScriptValue WideInt(int64_t value);

    void SetInt(int value);
    void SetChar(CHAR_DATA* ch);
    void SetString(const char* text);
    void SetTime(int low, int high);

    int GetType() const { return type_; }
    // An INT's number in full width; 0 for the other types.
    int64_t GetInt() const { return type_ == SVT_INT ? int64_t(word_) : 0; }
    // The truth of the value by its type; an INT's own number.
    int IsTrue() const;
    CHAR_DATA* GetChar() const { return type_ == SVT_CHAR ? static_cast<CHAR_DATA*>(GetPointer()) : nullptr; }
    void* GetPointer() const { return reinterpret_cast<void*>(word_); }
    const char* GetString() const { return text_.c_str(); }
    long long GetTime() const;
    const char* TypeName() const;
    // A CHAR or OBJ value kept in a script variable carries the tag its
    // record had when it was stored; 0 for none.
    int RecordTag() const { return type_ == SVT_CHAR || type_ == SVT_OBJ ? high_ : 0; }
    void SetRecordTag(int tag) { high_ = tag; }

private:
    int type_ = SVT_UNDEF;
    // The INT (64 bits), the record pointer, or the low half of a TIME.
    intptr_t word_ = 0;
    int high_ = 0;
    String text_;
};

struct SCRIPT_TYPE {
    const char* name;
    int id;
    bool variable;
    bool signature;
};
// Ends with a row whose name is null.
extern const SCRIPT_TYPE script_type_table[];
const SCRIPT_TYPE* script_type_by_name(const char* name);
const SCRIPT_TYPE* script_type_by_id(int id);
