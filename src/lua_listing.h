// Listings of Lua 5.2 bytecode for builders: the prototypes a binary chunk
// carries, written as the compiler's full listing, with the script's own
// source lines between the instructions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "std/string.h"

// Type numbers of the constants, as the Lua API numbers them.
constexpr int LUA_LIST_NIL = 0;
constexpr int LUA_LIST_BOOLEAN = 1;
constexpr int LUA_LIST_NUMBER = 3;
constexpr int LUA_LIST_STRING = 4;

struct LuaPrototype {
    struct Constant {
        int type = LUA_LIST_NIL;
        bool boolean = false;
        double number = 0;
        std::string text;
    };
    struct Local {
        std::string name;
        int start_pc = 0;
        int end_pc = 0;
    };
    struct Upvalue {
        bool named = false;
        std::string name;
        int in_stack = 0;
        int index = 0;
    };

    bool has_source = false;
    std::string source;
    int line_defined = 0;
    int last_line_defined = 0;
    int params = 0;
    bool vararg = false;
    int stack_size = 0;
    std::vector<uint32_t> code;
    std::vector<int> lines; // per instruction; empty without line information
    std::vector<Constant> constants;
    std::vector<std::unique_ptr<LuaPrototype>> functions;
    std::vector<Upvalue> upvalues;
    std::vector<Local> locals;
};

// The main prototype of a binary chunk that lua_dump of this build wrote;
// null, with a log line, for anything else or a chunk cut short.
std::unique_ptr<LuaPrototype> lua_read_dump(const std::string& dump);

// The header, the code and, when full, the constants, locals and upvalues,
// then every nested prototype the same way, depth first.
void lua_list_function(String& text, const LuaPrototype& proto, bool full);
void lua_list_header(String& text, const LuaPrototype& proto);
void lua_list_code(String& text, const LuaPrototype& proto);
// The source's n-th line (from 1) on a line of its own; nothing when the
// source has fewer lines.
void lua_list_source_line(String& text, const char* source, int line);
void lua_list_constant(String& text, const LuaPrototype& proto, int index);
void lua_list_string(String& text, const std::string& value);
void lua_list_debug(String& text, const LuaPrototype& proto);
