// Script variables that outlive their records: those of rooms, of unique
// mobiles and of named game entities, kept through extraction and reboots
// in variables.xml.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "mem.h"

struct ScriptVarStore {
    // Mobiles by prototype vnum, rooms by vnum, entities by name (bytes).
    std::map<int32_t, ScriptVarList> mobiles;
    std::map<int32_t, ScriptVarList> rooms;
    std::map<std::string, ScriptVarList> entities;

    // Replaces the maps with variables.xml; missing or foreign: empty.
    void Load();
    // Writes variables.xml: false when the old file had to stay.
    bool Save();
    // Keeps a mobile's variables under its prototype's vnum, when no reset
    // may make more than one of it; players and other mobiles are left.
    void StoreMob(CHAR_DATA* mobile);
    // Gives a mobile the variables kept under its prototype's vnum; the
    // entry stays, so the next of it gets them too.
    void RestoreMob(CHAR_DATA* mobile);
    void StoreRoom(ROOM_INDEX_DATA* room);
    void RestoreRoom(ROOM_INDEX_DATA* room);
    void StoreEntity(const char* name, const ScriptVarList& list);
    void RestoreEntity(const char* name, ScriptVarList& list);
    void EraseEntity(const char* name);
};

// Variables that name a character or an object hold its address with a tag
// that the record keeps until it is destroyed; a variable whose record has
// gone, even when a new record took its memory, then names nothing.
// Called by the destructors of characters and objects.
void script_record_forget(const void* record);

// The live character a CHAR variable of the list names; null when there is
// none or it has died.
CHAR_DATA* script_char_variable(const ScriptVarList& vars, const char* name);
// The number an INT variable of the list holds; 0 when there is none.
int script_int_variable(const ScriptVarList& vars, const char* name);
