// The Lua state of the scripts: start-up and area scripts, handler calls
// and the handlers paused by delay.
#pragma once

#include <cstddef>
#include <string>

#include "std/vector.h"

struct lua_State;
class ScriptValue;

// VM instructions one entry from the host may run (a handler call with the
// handlers it raises, a resume, a chunk); a runaway loop then fails. The
// work done inside the string and table functions and the memory the entry
// takes are charged against it too, one instruction for every
// LUA_BYTES_PER_INSTRUCTION bytes.
constexpr int LUA_INSTRUCTION_BUDGET = 1000000;
constexpr int LUA_BYTES_PER_INSTRUCTION = 64;
// Bytes the whole Lua state may hold; an allocation past it fails as a Lua
// memory error.
constexpr size_t LUA_MEMORY_LIMIT = size_t(256) << 20;

// The settings above as the server runs with them.
struct LuaLimits {
    int instruction_budget = LUA_INSTRUCTION_BUDGET;
    size_t memory_limit = LUA_MEMORY_LIMIT;
};

namespace LuaVM {
// Makes the state, opens the allowed libraries and registers the globals.
bool Init();
// Closes the state (tests and the exit).
void Close();
lua_State* State();
// Runs lua/<name>: -1 for a name that is empty, begins with '.' or holds
// '/', '\' or ':', 1 when it failed (the error is on the stack), 0 on
// success. Error lines count from first_line.
int RunFile(const char* name, int first_line);
// The same for a text; chunk_name names it in error messages.
int RunString(const char* text, int first_line, const char* chunk_name = nullptr);
// The text a chunk of that source name ("@" and the name) was run from,
// and the line of the area file it began at; false for a chunk read from
// a file under lua/ and for names never run.
bool ChunkText(const char* source, std::string& text, int& first_line);
// The binary chunk of the Lua function a global of the name holds, read
// without running any script; false for a C function or any other value.
bool DumpGlobalFunction(const char* name, std::string& dump);
// Copies the error text of the thread (the main state's when null).
bool GetErrorMessage(char* buffer, int size, lua_State* thread);
// Calls the handler function for an event: 0 or 1 by its result, above 1
// when it failed.
int CallFunctionArguments(const char* path, const Vector<ScriptValue>& args);
// Resumes the delayed handlers whose time has come.
void Update();
// The handlers waiting in delay.
int DelayedCount();
// The limits in force, and their change (kept over Init and Close).
LuaLimits Limits();
void SetLimits(const LuaLimits& limits);
// Bytes the state holds now.
size_t MemoryInUse();
} // namespace LuaVM

// Runs the Lua block of every area that has one, at the area file's own
// line numbers; a failing block is logged and the boot goes on.
void run_area_lua_chunks();

// Puts the running handler thread L on the delayed list (or moves its entry
// to the end) to be resumed at the countdown + 1-th update, unless one of the
// held records dies first. The caller yields right after.
void lua_delay_enqueue(lua_State* L, int countdown);
void lua_delay_enqueue(lua_State* L, int countdown, const Vector<const void*>& held);

// A held record died: the handlers waiting on it will not resume.
void lua_delayed_forget(const void* record);

// Whether the name may be given to RunFile, dofile, loadfile or require.
bool lua_file_name_allowed(const char* name);
