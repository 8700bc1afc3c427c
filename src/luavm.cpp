/*
 * Keeps a single Lua state and runs script chunks and event handlers in it under limits on work
 * and memory. Running a chunk or handler builds a HostEntry, which starts or shares an instruction
 * budget; the count hook, the allocator and the wrapped string and table functions all draw on
 * that budget. Handlers run in threads of their own, and one that calls delay stays on the delayed
 * list, anchored in the registry, until Update resumes it. RunFile and RunString make the state
 * when there is none, while CallFunctionArguments then does nothing.
 */
#include "luavm.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <lua.hpp>
#include <map>
#include <string>
#include <utility>

#include "db.h"
#include "lua_qev_lib.h"
#include "mem.h"
#include "mudstate.h"
#include "script_value.h"
#include "strutil.h"
#include "util.h"

namespace {
// Null before Init and after Close; the entry points test it before they touch Lua.
lua_State* state = nullptr;
// The thread running now (the main state outside handlers), so that a
// nested resume counts the C levels above it.
lua_State* running = nullptr;

// Instructions between two hook calls. The value also marks the normal mode of a thread: a hook
// count other than this means the thread was set to stop at its next instruction.
constexpr int HOOK_STEP = 1000;
const char* const BUDGET_MESSAGE = " script stopped: too many instructions without a pause";
LuaLimits limits;
// Falls to zero or below when the budget is gone. It only means something while entry_depth is
// above zero.
int64_t budget_left = 0;
// Stays set until the next outermost HostEntry, so nested handler calls cannot win back a spent
// budget.
bool budget_spent = false;
// HostEntry objects alive now. At zero no budget is in force, so opening the libraries in Init and
// closing the state are not charged unless a script is running.
int entry_depth = 0;
size_t memory_in_use = 0;
// Once the budget is spent, an allocation this large is refused rather
// than made and filled: the work it stands for is what is to be stopped.
constexpr size_t LARGE_ALLOCATION = 64 * 1024;

// The record is compared by address and not read through, so the pointer may outlive what it
// points to.
struct HeldRecord {
    const void* record;
    bool alive;
};

// The registry reference keeps the paused thread from being collected; the thread pointer is good
// only as long as that reference is held.
struct DelayedHandler {
    int countdown = 0;
    lua_State* thread = nullptr;
    int reference = LUA_NOREF;
    String name;
    Vector<HeldRecord> held;
};

// The list is allocated once and not destroyed, so it can still be used while static objects are
// torn down at exit.
Vector<DelayedHandler*>& delayed()
{
    static Vector<DelayedHandler*>* list = new Vector<DelayedHandler*>;
    return *list;
}

// Found by the thread, never by a kept index: Update erases and re-appends
// entries while it walks the list.
int delayed_index(lua_State* thread)
{
    Vector<DelayedHandler*>& list = delayed();
    for (unsigned i = list.size(); i-- > 0;)
        if (list[i]->thread == thread)
            return int(i);
    return -1;
}

// Runs once every HOOK_STEP instructions. With a budget of 1000000 and nothing else charged, the
// 1000th call brings budget_left to 0 and raises the error.
void budget_hook(lua_State* L, lua_Debug*)
{
    if (!budget_spent) {
        // A thread made while the budget was spent counts every instruction.
        if (lua_gethookcount(L) != HOOK_STEP) {
            // This thread got here after one instruction, not a thousand, so the normal step is
            // restored and nothing is charged.
            lua_sethook(L, budget_hook, LUA_MASKCOUNT, HOOK_STEP);
            return;
        }
        budget_left -= HOOK_STEP;
        if (budget_left > 0)
            return;
        budget_spent = true;
    }
    // From now on every instruction fails, so pcall cannot swallow it.
    lua_sethook(L, budget_hook, LUA_MASKCOUNT, 1);
    // Level 0 is the function the hook interrupted, so the message starts with the script's own
    // position.
    luaL_where(L, 0);
    lua_pushstring(L, BUDGET_MESSAGE);
    lua_concat(L, 2);
    lua_error(L);
}

// Work done outside the VM's own instructions (inside a library function,
// or memory taken) counts against the budget of the entry running now.
// True while some budget is left; once it is spent, the running thread
// fails at its next instruction.
bool charge(int64_t instructions)
{
    // Outside an entry there is no budget to draw on and the work is let through.
    if (!entry_depth)
        return true;
    budget_left -= instructions;
    if (budget_left > 0 && !budget_spent)
        return true;
    if (!budget_spent) {
        budget_spent = true;
        // No thread is marked as running while setup_call prepares an outermost handler call. The
        // new thread then meets the spent budget at its first hook call.
        if (running)
            lua_sethook(running, budget_hook, LUA_MASKCOUNT, 1);
    }
    return false;
}

int64_t bytes_as_instructions(uint64_t bytes)
{
    // Rounds down: 6400 bytes cost 100 instructions, and anything under 64 bytes costs nothing.
    return int64_t(bytes / LUA_BYTES_PER_INSTRUCTION);
}

// The state's allocator: the memory manager's, within the memory limit and
// charged to the budget. Shrinking and freeing never fail.
void* limited_alloc(void* ud, void* block, size_t old_size, size_t new_size)
{
    // For a new block Lua passes the kind of object in old_size, not a size, so it must not be
    // counted as memory held.
    const size_t held = block ? old_size : 0;
    if (new_size > held) {
        const size_t growth = new_size - held;
        // Growth is compared with the limit first, because the unsigned subtraction would wrap
        // otherwise. With a limit of 256 MB and 255 MB in use, a growth of 2 MB fails, as 255 is
        // more than 254. A null answer makes Lua collect garbage and try again before it raises a
        // memory error.
        if (growth > limits.memory_limit || memory_in_use > limits.memory_limit - growth)
            return nullptr;
        // The growth is charged whatever its size, but only a large one is refused. Small
        // allocations still succeed on a spent budget, which leaves room to build the error
        // message.
        if (!charge(bytes_as_instructions(growth)) && growth >= LARGE_ALLOCATION)
            return nullptr;
    }
    // The total is changed only after this call, so a failed growth leaves it as it was. Growing a
    // block from 100 to 300 bytes with 1000 in use gives 1000 - 100 + 300 = 1200. The subtractions
    // stop at zero, since the unsigned total would wrap below it.
    void* result = lua_alloc(ud, block, old_size, new_size);
    if (new_size == 0)
        memory_in_use -= held < memory_in_use ? held : memory_in_use;
    else if (result)
        memory_in_use = memory_in_use - (held < memory_in_use ? held : memory_in_use) + new_size;
    return result;
}

// The string and table functions of the Lua library walk their data in C,
// where no instruction is counted: each call is charged first with what it
// will walk or make, and refused when that spends the budget.
enum class Work { TEXTS, REPEAT, SORT };

struct ChargedFunction {
    lua_CFunction function;
    Work work;
};

// A wrapper finds its function by its index here, held as its upvalue. Entries are only appended
// while a state lives, so the indexes stay right; Init clears the list for the next state.
Vector<ChargedFunction>& charged_functions()
{
    static Vector<ChargedFunction>* list = new Vector<ChargedFunction>;
    return *list;
}

// Bytes of the texts and slots of the tables among the arguments.
uint64_t argument_work(lua_State* L)
{
    // The raw lengths run no metamethods. A text of 6400 bytes and a table of 800 slots, at 8
    // bytes a slot, give 12800 bytes, which charged_call turns into 200 instructions.
    uint64_t work = 0;
    for (int i = lua_gettop(L); i >= 1; --i) {
        if (lua_type(L, i) == LUA_TSTRING)
            work += lua_rawlen(L, i);
        else if (lua_type(L, i) == LUA_TTABLE)
            work += uint64_t(lua_rawlen(L, i)) * sizeof(lua_Number);
    }
    return work;
}

// Stands in for one library function: it adds up the cost of the call, charges it, then runs the
// real function on the same arguments.
int charged_call(lua_State* L)
{
    const ChargedFunction& entry = charged_functions()[unsigned(lua_tointeger(L, lua_upvalueindex(1)))];
    uint64_t work = argument_work(L);
    if (entry.work == Work::REPEAT && lua_type(L, 2) == LUA_TNUMBER) {
        // string.rep loops once a copy, even for an empty text.
        const double count = lua_tonumber(L, 2);
        // Also false for a NaN count, which must not reach the conversion to an integer below.
        if (count > 0) {
            const double bytes = double(lua_rawlen(L, 1) + (lua_gettop(L) >= 3 ? lua_rawlen(L, 3) : 0));
            // The extra 1 is the loop step of each copy. string.rep("ab", 1000) gives 1000 * 3 =
            // 3000, and with the 2 bytes of the argument itself 3002 bytes, or 46 instructions.
            // The sum is done in doubles and capped at 1e18, because a larger value might not fit
            // the integer.
            const double total = count * (bytes + 1);
            work += total < 1e18 ? uint64_t(total) : uint64_t(1e18);
        }
    } else if (entry.work == Work::SORT && lua_type(L, 1) == LUA_TTABLE) {
        // One instruction for each of about n * log2(n) comparisons, scaled up to bytes because
        // charge is given bytes divided by the same constant. For 1024 slots that is 10240, plus
        // 128 for the 8192 bytes of slots. Below two slots the logarithm adds nothing.
        const double n = double(lua_rawlen(L, 1));
        if (n > 1)
            work += uint64_t(n * std::log2(n)) * LUA_BYTES_PER_INSTRUCTION;
    }
    if (!charge(bytes_as_instructions(work))) {
        // Level 1 is the caller; level 0 would be this C function, which has no line to report.
        luaL_where(L, 1);
        lua_pushstring(L, BUDGET_MESSAGE);
        lua_concat(L, 2);
        return lua_error(L);
    }
    // Called in this frame, so that its argument errors name it as before.
    return entry.function(L);
}

// Every function of the library table at the top of the stack is charged.
void charge_library(lua_State* L, const char* library)
{
    // The names are collected first and the fields replaced once the walk is over. Replacing them
    // in the table also covers calls such as s:rep(n), because the string metatable looks methods
    // up in this same table.
    lua_getglobal(L, library);
    Vector<String> names;
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        // The type is tested before lua_tostring, which would turn a number key into a string in
        // place and confuse lua_next.
        if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1))
            names.push_back(String(lua_tostring(L, -2)));
        lua_pop(L, 1);
    }
    for (const String& name : names) {
        lua_getfield(L, -1, name.c_str());
        const Work work = !strcmp(name.c_str(), "rep") ? Work::REPEAT
                          : !strcmp(name.c_str(), "sort") ? Work::SORT
                                                          : Work::TEXTS;
        // Only the C pointer is kept, so a function that relied on upvalues would lose them here.
        charged_functions().push_back({lua_tocfunction(L, -1), work});
        lua_pop(L, 1);
        lua_pushinteger(L, lua_Integer(charged_functions().size() - 1));
        lua_pushcclosure(L, charged_call, 1);
        lua_setfield(L, -2, name.c_str());
    }
    lua_pop(L, 1);
}

// One entry from the host; the outermost one gets a fresh budget, nested
// handler calls share it.
class HostEntry {
public:
    explicit HostEntry(lua_State* thread)
    {
        // Only the step from 0 to 1 refills the budget. A handler raised from within a script
        // finds a depth of 1 and goes on with what is left.
        if (entry_depth++ == 0) {
            budget_left = limits.instruction_budget;
            budget_spent = false;
        }
        // Set at each entry, because an earlier overrun may have left the count at 1. A nested
        // entry on a spent budget gets 1 and fails at its first instruction.
        lua_sethook(thread, budget_hook, LUA_MASKCOUNT, budget_spent ? 1 : HOOK_STEP);
    }
    ~HostEntry() { --entry_depth; }
    HostEntry(const HostEntry&) = delete;
    HostEntry& operator=(const HostEntry&) = delete;
};

// Marks the thread as running for the life of the object and puts the former one back after it, so
// nested calls unwind in order.
class Running {
public:
    explicit Running(lua_State* thread) : saved_(running) { running = thread; }
    ~Running() { running = saved_; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    lua_State* saved_;
};

// Every use of the API from the host runs in a protected call, so that
// lua_panic stays unreachable.
int protected_run(lua_CFunction function, void* data)
{
    // The function finds data as its argument 1 and returns no results. On failure the error value
    // stays on top of the main state's stack, and the caller has to read or drop it.
    lua_pushcfunction(state, function);
    lua_pushlightuserdata(state, data);
    return lua_pcall(state, 1, 0, 0);
}

template <class T>
T* protected_data(lua_State* L)
{
    return static_cast<T*>(lua_touserdata(L, 1));
}

// If this returns, Lua aborts the process, so the log entry is the last trace of the error.
int lua_panic(lua_State* L)
{
    const char* message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    log_bug("Lua unprotected error (atpanic), type error %d, %s", lua_status(L), message);
    lua_settop(L, 0);
    return 0;
}

// Chunks are fed after first_line - 1 empty lines, so that error lines are
// those of the file the chunk was cut from.
struct ChunkReader {
    // Newlines still to be given out before the text or file itself.
    int padding = 0;
    const char* text = nullptr;
    size_t length = 0;
    FILE* file = nullptr;
    char buffer[4096];
};

// Called by lua_load until it returns null or a size of 0. For first_line 5000 the padding is
// 4999, given as one block of 4096 newlines and one of 903.
const char* read_chunk(lua_State*, void* data, size_t* size)
{
    ChunkReader* reader = static_cast<ChunkReader*>(data);
    if (reader->padding > 0) {
        const int n = reader->padding < int(sizeof reader->buffer) ? reader->padding : int(sizeof reader->buffer);
        memset(reader->buffer, '\n', size_t(n));
        reader->padding -= n;
        *size = size_t(n);
        return reader->buffer;
    }
    if (reader->file) {
        *size = fread(reader->buffer, 1, sizeof reader->buffer, reader->file);
        return *size ? reader->buffer : nullptr;
    }
    *size = reader->length;
    // The text goes out in one piece, and the zero length makes the next call report the end.
    reader->length = 0;
    return *size ? reader->text : nullptr;
}

// Loads lua/<name> as text; a Lua error when it cannot.
void load_file(lua_State* L, const char* name, int first_line)
{
    char path[512];
    snprintf(path, sizeof path, "lua/%s", name);
    ChunkReader reader;
    reader.padding = first_line - 1;
    reader.file = fopen(path, "rb");
    if (!reader.file)
        luaL_error(L, "cannot open %s", path);
    // The name stays on the stack while lua_load reads it and is removed from under the result
    // afterwards. The leading "@" tells Lua that the source is a file name.
    lua_pushfstring(L, "@%s", path);
    const int status = lua_load(L, read_chunk, &reader, lua_tostring(L, -1), "t");
    // Closed before the status is looked at, because lua_error does not return.
    fclose(reader.file);
    lua_remove(L, -2);
    if (status != LUA_OK)
        lua_error(L);
}

// What each text chunk was run from, by its source name, so that a
// listing can show the script's own lines.
std::map<std::string, std::pair<std::string, int>>& chunk_texts()
{
    // Keyed by the source name with its "@". A later chunk of the same name replaces the earlier
    // text.
    static auto* texts = new std::map<std::string, std::pair<std::string, int>>;
    return *texts;
}

// A name selects a file under lua/; when it is null, the text is run and chunk_name may be null
// too.
struct ChunkRun {
    const char* name;
    const char* text;
    const char* chunk_name;
    int first_line;
};

int run_chunk(lua_State* L)
{
    ChunkRun* run = protected_data<ChunkRun>(L);
    lua_settop(L, 0);
    if (run->name) {
        load_file(L, run->name, run->first_line);
    } else {
        ChunkReader reader;
        reader.padding = run->first_line - 1;
        reader.text = run->text;
        reader.length = strlen(run->text);
        lua_pushfstring(L, "@%s", run->chunk_name ? run->chunk_name : "string");
        // Stored before the text is compiled, so ChunkText can show the lines of a chunk with a
        // syntax error as well.
        chunk_texts()[lua_tostring(L, -1)] = {run->text, run->first_line};
        const int status = lua_load(L, read_chunk, &reader, lua_tostring(L, -1), "t");
        lua_remove(L, -2);
        if (status != LUA_OK)
            lua_error(L);
    }
    lua_call(L, 0, 0);
    return 0;
}

struct GlobalDump {
    const char* name;
    std::string* dump;
    bool found;
};

int append_dump(lua_State*, const void* bytes, size_t size, void* data)
{
    static_cast<std::string*>(data)->append(static_cast<const char*>(bytes), size);
    return 0;
}

// A raw read: a metatable on the globals must run no script here.
int dump_global(lua_State* L)
{
    GlobalDump* request = protected_data<GlobalDump>(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(L, request->name);
    lua_rawget(L, -2);
    // lua_dump can write out Lua functions only, so a C function is left as not found.
    if (lua_type(L, -1) == LUA_TFUNCTION && !lua_iscfunction(L, -1))
        request->found = lua_dump(L, append_dump, request->dump) == 0;
    return 0;
}

// A failing chunk leaves its error on the main stack for GetErrorMessage; it stays there until the
// caller drops it or the next outermost run clears the stack.
int run(ChunkRun& chunk)
{
    // The error or results of the last chunk go now, unless a chunk runs.
    if (!entry_depth)
        lua_settop(state, 0);
    HostEntry entry(state);
    Running now(state);
    return protected_run(run_chunk, &chunk) == LUA_OK ? 0 : 1;
}

// ---------------------------------------------------------------------------
// The allowed libraries.

int sandbox_dofile(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    if (!lua_file_name_allowed(name))
        return luaL_error(L, "dofile(): file name '%s' is not allowed", name);
    // With only the name left at index 1, whatever the chunk returns lies above it, and the count
    // of results is the top less one.
    lua_settop(L, 1);
    load_file(L, name, 1);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

int sandbox_loadfile(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    if (!lua_file_name_allowed(name))
        return luaL_error(L, "loadfile(): file name '%s' is not allowed", name);
    // An explicit nil counts as an environment and an absent argument does not, hence the test for
    // none.
    const bool env = !lua_isnone(L, 3);
    // The mode argument is not read, as load_file takes text only. A file that cannot be opened or
    // compiled raises an error instead of returning nil and a message.
    load_file(L, name, 1);
    if (env) {
        lua_pushvalue(L, 3);
        // The first upvalue of a loaded chunk is its _ENV.
        lua_setupvalue(L, -2, 1);
    }
    return 1;
}

// load in text mode only: a malformed binary chunk can crash the VM.
int sandbox_load(lua_State* L)
{
    int count = lua_gettop(L);
    // load(s) becomes load(s, nil, "t"). The list is not filled up to a fourth argument, because
    // load would take even a nil there as the environment; one the script did pass goes through
    // unchanged.
    if (count < 3) {
        lua_settop(L, 3);
        count = 3;
    }
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    // The upvalue is the library's own load, moved below the arguments to be called with them.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, count, LUA_MULTRET);
    return lua_gettop(L);
}

// require finds only lua/<name>.lua, whatever package.path says.
int sandbox_searcher(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    if (!*name || strpbrk(name, "/\\:")) {
        lua_pushfstring(L, "\n\tmodule name '%s' is not allowed", name);
        return 1;
    }
    String file(name);
    // The module a.b is looked up as lua/a/b.lua. Every dot becomes a slash before the ending is
    // added, so no ".." can be left in the path.
    for (unsigned i = 0; i < file.length(); ++i)
        if (file[i] == '.')
            file[i] = '/';
    file += ".lua";
    lua_settop(L, 1);
    load_file(L, file.c_str(), 1);
    // require hands this second value to the chunk after the module name.
    lua_pushfstring(L, "lua/%s", file.c_str());
    return 2;
}

// Keeps only the named fields of the global table.
void keep_only(lua_State* L, const char* table, const char* const* kept)
{
    lua_getglobal(L, table);
    Vector<String> removed;
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        // Drops the value and leaves the key, which lua_next needs for its next step. Keys that
        // are not strings are passed over and so remain in the table.
        lua_pop(L, 1);
        if (lua_type(L, -1) != LUA_TSTRING)
            continue;
        const char* key = lua_tostring(L, -1);
        bool keep = false;
        for (const char* const* name = kept; *name; ++name)
            keep = keep || !strcmp(*name, key);
        if (!keep)
            removed.push_back(String(key));
    }
    for (const String& key : removed) {
        lua_pushnil(L);
        lua_setfield(L, -2, key.c_str());
    }
    lua_pop(L, 1);
}

void open_sandbox(lua_State* L)
{
    static const luaL_Reg libraries[] = {
        {"_G", luaopen_base},     {LUA_LOADLIBNAME, luaopen_package}, {LUA_COLIBNAME, luaopen_coroutine},
        {LUA_TABLIBNAME, luaopen_table}, {LUA_OSLIBNAME, luaopen_os},  {LUA_STRLIBNAME, luaopen_string},
        {LUA_BITLIBNAME, luaopen_bit32}, {LUA_MATHLIBNAME, luaopen_math}, {LUA_DBLIBNAME, luaopen_debug},
    };
    for (const luaL_Reg& library : libraries) {
        luaL_requiref(L, library.name, library.func, 1);
        lua_pop(L, 1);
    }
    // Must follow the opening of the libraries, since it replaces fields of their tables.
    charge_library(L, LUA_STRLIBNAME);
    charge_library(L, LUA_TABLIBNAME);
    static const char* const os_kept[] = {"clock", "date", "time", "difftime", nullptr};
    keep_only(L, LUA_OSLIBNAME, os_kept);
    static const char* const debug_kept[] = {"traceback", nullptr};
    keep_only(L, LUA_DBLIBNAME, debug_kept);

    lua_getglobal(L, LUA_LOADLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "loadlib");
    lua_pushnil(L);
    lua_setfield(L, -2, "cpath");
    lua_pushnil(L);
    lua_setfield(L, -2, "searchpath");
    lua_pushliteral(L, "lua/?.lua");
    lua_setfield(L, -2, "path");
    // The preload searcher and ours; the file and C searchers go.
    lua_getfield(L, -1, "searchers");
    lua_pushcfunction(L, sandbox_searcher);
    // Slot 2 held the searcher for Lua files. Slots 3 and 4 are cleared from the end, so the list
    // has no gap at any point.
    lua_rawseti(L, -2, 2);
    lua_pushnil(L);
    lua_rawseti(L, -2, 4);
    lua_pushnil(L);
    lua_rawseti(L, -2, 3);
    lua_pop(L, 2);

    lua_register(L, "dofile", sandbox_dofile);
    lua_register(L, "loadfile", sandbox_loadfile);
    for (const char* name : {"load", "loadstring"}) {
        lua_getglobal(L, name);
        // Some Lua builds have no loadstring; a missing function is not created.
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            continue;
        }
        lua_pushcclosure(L, sandbox_load, 1);
        lua_setglobal(L, name);
    }
}

// ---------------------------------------------------------------------------
// delay

int lua_delay(lua_State* L)
{
    const lua_Integer count = luaL_checkinteger(L, 1);
    if (count < 0)
        return luaL_error(L, "lua: delay(): duration must be gross zero");
    // lua_pushthread returns true for the main thread, which cannot yield.
    if (lua_pushthread(L))
        return luaL_error(L, "lua: delay(): not inside an event handler");
    lua_pop(L, 1);
    int status = 0;
    Vector<const void*> held;
    // Read from last to first, so the leftmost status wins: delay(5, true, 0) takes 0 first and
    // then 1.
    for (int i = lua_gettop(L); i >= 2; --i) {
        if (lua_type(L, i) == LUA_TBOOLEAN) {
            status = lua_toboolean(L, i);
        } else if (lua_type(L, i) == LUA_TNUMBER) {
            status = int(lua_tointeger(L, i));
        } else if (CHAR_DATA* ch = lua_check_char(L, i, nullptr)) {
            held.push_back(ch);
        } else if (OBJ_DATA* obj = lua_check_obj(L, i, nullptr)) {
            held.push_back(obj);
        } else {
            return luaL_error(L, "lua: delay(): bad type checked object - need Char, Obj or numerical return status.");
        }
    }
    lua_delay_enqueue(L, int(count), held);
    lua_settop(L, 0);
    if (!status)
        return lua_yield(L, 0);
    lua_pushinteger(L, status);
    return lua_yield(L, 1);
}

} // namespace

void lua_delay_enqueue(lua_State* L, int countdown, const Vector<const void*>& held)
{
    DelayedHandler* entry;
    // A handler that delays again keeps its entry and its registry reference; only the countdown
    // and the held records are new.
    const int index = delayed_index(L);
    if (index >= 0) {
        entry = delayed()[index];
        delayed().erase(unsigned(index), 1);
    } else {
        entry = new DelayedHandler;
        entry->thread = L;
        lua_pushthread(L);
        entry->reference = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    entry->countdown = countdown;
    entry->held.clear();
    for (const void* record : held)
        entry->held.push_back({record, true});
    // Update walks from the end to the front, so an appended entry is not met again in the same
    // pass. With A, B, C on the list, B delaying again gives A, C, B, and the walk goes on with A.
    delayed().push_back(entry);
}

void lua_delay_enqueue(lua_State* L, int countdown)
{
    lua_delay_enqueue(L, countdown, Vector<const void*>());
}

namespace {
int unref(lua_State* L)
{
    luaL_unref(L, LUA_REGISTRYINDEX, *protected_data<int>(L));
    return 0;
}

void release_reference(int reference)
{
    if (reference != LUA_NOREF)
        protected_run(unref, &reference);
}

void drop_delayed(lua_State* thread)
{
    // A thread without an entry is left alone, so the error path of a handler that did not delay
    // may call this too.
    const int index = delayed_index(thread);
    if (index < 0)
        return;
    DelayedHandler* entry = delayed()[index];
    delayed().erase(unsigned(index), 1);
    release_reference(entry->reference);
    delete entry;
}

// ---------------------------------------------------------------------------
// Handler calls

struct CallSetup {
    const char* path;
    const Vector<ScriptValue>* args;
    lua_State* thread = nullptr;
    int reference = LUA_NOREF;
    int argument_count = 0;
    bool found = false;
};

// Makes the thread, finds the function and pushes it with its arguments.
int setup_call(lua_State* L)
{
    CallSetup* call = protected_data<CallSetup>(L);
    call->thread = lua_newthread(L);
    // Anchored at once, because the allocations that follow may start a collection.
    call->reference = luaL_ref(L, LUA_REGISTRYINDEX);
    String path(call->path);
    bool method = false;
    // Only the first colon counts: "A.b:c" is looked up as A.b.c, and the table A.b is passed as
    // the first argument.
    for (unsigned i = 0; i < path.length(); ++i)
        if (path[i] == ':') {
            path[i] = '.';
            method = true;
            break;
        }
    // Stack: the table holding the value, the value.
    lua_pushnil(L);
    lua_pushglobaltable(L);
    for (const char* part = path.c_str(); *part;) {
        const char* end = strchr(part, '.');
        const size_t length = end ? size_t(end - part) : strlen(part);
        // A path that goes on through something other than a table ends as nil, which the caller
        // reports as no such function.
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
            break;
        }
        lua_pushlstring(L, part, length);
        lua_gettable(L, -2);
        lua_remove(L, -3);
        if (!end)
            break;
        part = end + 1;
    }
    // Stack: ..., holder, value (the empty path leaves the global table).
    if (!lua_isfunction(L, -1))
        return 0;
    call->found = true;
    // Puts the function below its holder. The holder then goes along as the self argument of a
    // method, or is dropped.
    lua_insert(L, -2);
    int count = method ? 1 : 0;
    if (!method)
        lua_pop(L, 1);
    lua_xmove(L, call->thread, 1 + count);
    call->argument_count = count + push_script_values(call->thread, *call->args);
    return 0;
}

int result_of(lua_State* thread, const char* path)
{
    // Only the last returned value counts, and none at all means 0.
    const int count = lua_gettop(thread);
    if (!count)
        return 0;
    switch (lua_type(thread, count)) {
    case LUA_TNIL:
        return 0;
    case LUA_TBOOLEAN:
        return lua_toboolean(thread, count);
    case LUA_TNUMBER: {
        const double value = lua_tonumber(thread, count);
        // Numbers are rounded first, so 0.4 gives 0, while 0.5 and -1 give 1. NaN is tested before
        // llround, which has no defined result for it.
        return !std::isnan(value) && std::llround(value) != 0 ? 1 : 0;
    }
    default:
        log_bug("LuaVM::CallFunctionArguments(): %s() return invalid value (%s)", path,
                lua_typename(thread, lua_type(thread, count)));
        return 0;
    }
}

int resume(lua_State* thread, int argument_count)
{
    Running now(thread);
    return lua_resume(thread, running ? running : state, argument_count);
}
} // namespace

bool lua_file_name_allowed(const char* name)
{
    // "quest.lua" passes; ".quest", "a/b" and "c:x" do not.
    return name && *name && *name != '.' && !strpbrk(name, "/\\:");
}

namespace LuaVM {
int init_state(lua_State* L)
{
    lua_atpanic(L, lua_panic);
    open_sandbox(L);
    lua_register_library(L);
    lua_register(L, "delay", lua_delay);
    return 0;
}

bool Init()
{
    if (state)
        Close();
    // The allocator counts from the first block of the new state, so the total has to be reset
    // before lua_newstate.
    memory_in_use = 0;
    charged_functions().clear();
    state = lua_newstate(limited_alloc, nullptr);
    lua_atpanic(state, lua_panic);
    // init_state reads no data; the variable only gives protected_run a pointer to pass.
    int dummy = 0;
    if (protected_run(init_state, &dummy) != LUA_OK)
        log_bug("LuaVM::Init: %s", lua_tostring(state, -1));
    lua_settop(state, 0);
    return true;
}

void Close()
{
    if (!state)
        return;
    // The registry references are not released one by one, as lua_close frees the threads with the
    // whole state.
    for (DelayedHandler* entry : delayed())
        delete entry;
    delayed().clear();
    chunk_texts().clear();
    lua_close(state);
    state = nullptr;
}

lua_State* State()
{
    return state;
}

int RunFile(const char* name, int first_line)
{
    if (!lua_file_name_allowed(name))
        return -1;
    if (!state)
        Init();
    InScriptScope in_script;
    ChunkRun chunk{name, nullptr, nullptr, first_line};
    return run(chunk);
}

int RunString(const char* text, int first_line, const char* chunk_name)
{
    if (!state)
        Init();
    InScriptScope in_script;
    ChunkRun chunk{nullptr, text, chunk_name, first_line};
    return run(chunk);
}

bool ChunkText(const char* source, std::string& text, int& first_line)
{
    const auto found = chunk_texts().find(source ? source : "");
    if (found == chunk_texts().end())
        return false;
    text = found->second.first;
    first_line = found->second.second;
    return true;
}

bool DumpGlobalFunction(const char* name, std::string& dump)
{
    dump.clear();
    if (!state)
        return false;
    GlobalDump request{name, &dump, false};
    if (protected_run(dump_global, &request) != LUA_OK) {
        // A failure leaves its error on the main stack, and it is dropped here so that the stack
        // is as it was before.
        lua_pop(state, 1);
        return false;
    }
    return request.found;
}

bool GetErrorMessage(char* buffer, int size, lua_State* thread)
{
    if (size < 1)
        return false;
    lua_State* L = thread ? thread : state;
    // Only a string is copied, so an error raised with a table gives the general text. The value
    // itself stays on the stack.
    if (L && lua_gettop(L) > 0 && lua_type(L, -1) == LUA_TSTRING)
        strzcpy(buffer, size, lua_tostring(L, -1));
    else
        strzcpy(buffer, size, "unknown error message");
    return true;
}

int CallFunctionArguments(const char* path, const Vector<ScriptValue>& args)
{
    if (!state)
        return 0;
    InScriptScope in_script;
    // The hook is set on the main state because lua_newthread copies it to the handler's thread.
    HostEntry host(state);
    CallSetup call;
    call.path = path;
    call.args = &args;
    if (protected_run(setup_call, &call) != LUA_OK) {
        char message[4608];
        GetErrorMessage(message, sizeof message, nullptr);
        log_bug("LuaVM::CallFunctionArguments(): error in event handler '%s': %s", path, message);
        lua_pop(state, 1);
        release_reference(call.reference);
        return LUA_ERRRUN;
    }
    int result = 0;
    if (!call.found) {
        log_bug("LuaVM::CallFunctionArguments(): no such function '%s'", path);
    } else {
        const int status = resume(call.thread, call.argument_count);
        if (status == LUA_YIELD) {
            // lua_delay_enqueue has put the thread on the list with a reference of its own, so
            // releasing the one of this call below does not free it. The path is kept for the log
            // messages of Update.
            const int index = delayed_index(call.thread);
            if (index >= 0)
                delayed()[index]->name = String(path);
        } else if (status != LUA_OK) {
            drop_delayed(call.thread);
            char message[4608];
            // The error lies on the handler's own stack and has to be read before that stack is
            // cleared below.
            GetErrorMessage(message, sizeof message, call.thread);
            log_bug("LuaVM::CallFunctionArguments(): error in event handler '%s': %s", path, message);
            result = status;
        } else {
            result = result_of(call.thread, path);
        }
        lua_settop(call.thread, 0);
    }
    release_reference(call.reference);
    return result;
}

void Update()
{
    Vector<DelayedHandler*>& list = delayed();
    // A handler may change the list while it runs, so the index is tested against the current size
    // at each step.
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        if (i >= int(list.size()))
            continue;
        DelayedHandler* entry = list[i];
        // A countdown of 2 goes to 1, then 0, then -1, and the handler resumes at the third
        // update.
        if (--entry->countdown >= 0)
            continue;
        lua_State* thread = entry->thread;
        bool alive = true;
        for (const HeldRecord& held : entry->held)
            alive = alive && held.alive;
        if (!alive) {
            drop_delayed(thread);
            continue;
        }
        if (lua_status(thread) != LUA_YIELD) {
            log_bug("LuaVM::Update(): error starting event handler '%s': thread status is not LUA_YIELD (%d)!",
                    entry->name.c_str(), lua_status(thread));
            drop_delayed(thread);
            continue;
        }
        // Copied before the resume, so the error message does not depend on the entry still being
        // there.
        const String name = entry->name;
        InScriptScope in_script;
        // Built inside the loop, so each resumed handler gets a full budget when Update is not
        // itself called from within an entry.
        HostEntry host(thread);
        // Drops what delay yielded; the call to delay then returns no values in the script.
        lua_settop(thread, 0);
        const int status = resume(thread, 0);
        if (status == LUA_YIELD) {
            lua_settop(thread, 0);
            continue;
        }
        if (status != LUA_OK) {
            char message[4608];
            GetErrorMessage(message, sizeof message, thread);
            log_bug("LuaVM::Update(): error in event handler '%s': %s", name.c_str(), message);
        }
        drop_delayed(thread);
    }
}

int DelayedCount()
{
    return int(delayed().size());
}

LuaLimits Limits()
{
    return limits;
}

void SetLimits(const LuaLimits& wanted)
{
    // A new memory limit holds from the next allocation, a new instruction budget from the next
    // outermost entry.
    limits = wanted;
}

size_t MemoryInUse()
{
    return memory_in_use;
}
} // namespace LuaVM

void run_area_lua_chunks()
{
    note_boot_step("run_area_lua_chunks");
    for (AREA_DATA* area = area_first; area; area = area->next) {
        if (!area->lua_text.length())
            continue;
        // The message has to be read before the next area runs, because an outermost run clears
        // the main stack first.
        if (LuaVM::RunString(area->lua_text.c_str(), area->lua_line, area->file_name)) {
            char message[4608];
            LuaVM::GetErrorMessage(message, sizeof message, nullptr);
            log_bug("Lua error in %s: %s", area->file_name, message);
        }
    }
}

void lua_delayed_forget(const void* record)
{
    // Entries are only marked, so the list keeps its shape even while Update walks it. A marked
    // handler is dropped when its countdown ends and is counted by DelayedCount until then. The
    // mark lasts even if a new record later gets the same address.
    for (DelayedHandler* entry : delayed())
        for (HeldRecord& held : entry->held)
            if (held.record == record)
                held.alive = false;
}
