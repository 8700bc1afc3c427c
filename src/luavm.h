// The Lua state of the scripts.
#pragma once

struct lua_State;

namespace LuaVM {
// Opens the libraries and registers the globals.
bool Init();
// Runs lua/<name>: -1 for a name with '/', '\' or ':', 1 when it failed
// (the error is on the stack), 0 on success.
int RunFile(const char* name, int first_line);
// Copies the error text of the thread (the main state's when null).
bool GetErrorMessage(char* buffer, int size, lua_State* thread);
// Resumes the delayed handlers whose time has come.
void Update();
} // namespace LuaVM
