// Stand-in until the scripting subsystem exists: no script runs.
#include "luavm.h"

#include <cstring>

#include "strutil.h"

bool LuaVM::Init()
{
    return true;
}

int LuaVM::RunFile(const char* name, int)
{
    return strpbrk(name, "/\\:") ? -1 : 0;
}

bool LuaVM::GetErrorMessage(char* buffer, int size, lua_State*)
{
    if (size < 1)
        return false;
    strzcpy(buffer, size, "unknown error message");
    return true;
}
