// The operator's configuration file: directories, main file names, the
// server-state flags it may switch on at boot and the local ports.
#include "save.h"

#include "comm.h"
#include "fread.h"
#include "luavm.h"
#include "memory/clsmanager.h"
#include "mudstate.h"
#include "paths.h"
#include "util.h"
#include "watchdog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Flag keys are compared exactly, unlike the path keys.
struct FlagKey {
    char letter;
    const char* key;
    int64_t flag;
};

const FlagKey flag_keys[] = {
    {'L', "LocalHostMode", MUD_LOCALHOST},
    {'L', "LogTo866", MUD_LOG866},
    {'L', "LogToKOI8", MUD_LOGKOI8},
    {'W', "WizLock", MUD_WIZLOCK},
};

// Directory entries are joined to file names by plain concatenation, so a
// directory without its closing '/' would name files beside it instead.
void store_path(int slot, const char* value)
{
    const bool directory = slot == PATH_PLAYER_DIR || slot == PATH_GODS_DIR || slot == PATH_REMORT_DIR ||
                           slot == PATH_DELETED_DIR || slot == PATH_PLAYER_LOG_DIR;
    const size_t length = strlen(value);
    if (directory && length > 0 && value[length - 1] != '/') {
        std::string closed = std::string(value) + '/';
        set_path(PathSlot(slot), closed.c_str());
    } else {
        set_path(PathSlot(slot), value);
    }
}

// The first word of the rest of the key's line; the line is consumed. A
// key without a value on its own line never takes the next line's key.
std::string value_word(FILE* fp)
{
    std::string line;
    for (int ch = fread_char(fp); ch != '\n' && ch != EOF; ch = fread_char(fp))
        line += char(ch);
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return std::string();
    return line.substr(start, line.find_first_of(" \t\r", start) - start);
}

// The local ports: a number from 1 to 65535; anything else leaves the port
// closed.
int read_port_number(FILE* fp, const char* key)
{
    const std::string word = value_word(fp);
    char* end = nullptr;
    const long number = strtol(word.c_str(), &end, 10);
    if (word.empty() || *end || number < 1 || number > 65535) {
        log_bug("read_config: %s needs a port number from 1 to 65535.", key);
        return 0;
    }
    return int(number);
}

// The command-session id is a secret: it is never logged, and one that
// could not stand before the '$' of a request leaves the command port
// closed.
void read_session_id(FILE* fp)
{
    const std::string word = value_word(fp);
    bool usable = !word.empty() && word.size() <= MAX_COMMAND_SESSION_ID;
    for (char c : word)
        if (static_cast<unsigned char>(c) < ' ' || c == '$')
            usable = false;
    if (usable)
        command_session_id = word;
    else
        log_bug("read_config: CommandSessionId is not usable; the command port stays closed.");
}

// How long one pass of the loop may run before the log names where it is:
// a number of seconds above 0; anything else keeps the default.
void read_long_pass_seconds(FILE* fp)
{
    const std::string word = value_word(fp);
    char* end = nullptr;
    const double seconds = strtod(word.c_str(), &end);
    if (word.empty() || *end || !(seconds > 0) || seconds > 3600) {
        log_bug("read_config: LongPassSeconds needs a number of seconds above 0.");
        return;
    }
    long_pass_seconds = seconds;
}

// The scripts' limits: a whole number in its range, else the default stays.
// LuaMemoryLimit is in megabytes.
void read_lua_limit(FILE* fp, const char* key, bool memory)
{
    const std::string word = value_word(fp);
    char* end = nullptr;
    const long long number = strtoll(word.c_str(), &end, 10);
    const long long low = memory ? 16 : 10000, high = memory ? 65536 : 1000000000;
    if (word.empty() || *end || number < low || number > high) {
        log_bug("read_config: %s needs a number from %lld to %lld.", key, low, high);
        return;
    }
    LuaLimits limits = LuaVM::Limits();
    if (memory)
        limits.memory_limit = size_t(number) << 20;
    else
        limits.instruction_budget = int(number);
    LuaVM::SetLimits(limits);
}

// True when the stream holds nothing but blanks from here on.
bool at_end(FILE* fp)
{
    const int ch = fread_next_char(fp);
    fread_unget(ch, fp);
    return ch == EOF;
}

} // namespace

void read_config()
{
    set_default_paths();
    service_port_number = 0;
    command_port_number = 0;
    command_session_id.clear();
    long_pass_seconds = DEFAULT_LONG_PASS_SECONDS;
    LuaVM::SetLimits(LuaLimits());
    FILE* fp = fopen(mud.path[PATH_CONFIG_FILE], "r");
    if (!fp)
        return;
    while (!at_end(fp)) {
        const char* word = fread_word(fp);
        if (!word)
            break;
        const char letter = upper_char(word[0]);
        if (letter == '#' || letter == '*' || letter == ';') {
            fread_skip_line(fp);
            continue;
        }
        if (letter == '$')
            break;
        if (letter == 'D' || letter == 'F') {
            const int slot = path_slot_for_key(word);
            if (slot) {
                if (char* value = fread_string(fp)) {
                    store_path(slot, value);
                    release_string(value);
                }
                continue;
            }
        }
        const FlagKey* match = nullptr;
        for (const FlagKey& key : flag_keys)
            if (key.letter == letter && strcmp(key.key, word) == 0)
                match = &key;
        if (match) {
            fread_skip_line(fp);
            mud_state |= match->flag;
            continue;
        }
        if (strcmp(word, "ServicePort") == 0 || strcmp(word, "CommandPort") == 0) {
            (word[0] == 'S' ? service_port_number : command_port_number) = read_port_number(fp, word);
            continue;
        }
        if (strcmp(word, "LongPassSeconds") == 0) {
            read_long_pass_seconds(fp);
            continue;
        }
        if (strcmp(word, "CommandSessionId") == 0) {
            read_session_id(fp);
            continue;
        }
        if (strcmp(word, "LuaMemoryLimit") == 0 || strcmp(word, "LuaInstructionBudget") == 0) {
            read_lua_limit(fp, word, word[3] == 'M');
            continue;
        }
        log_bug("read_config: string %s is unknown.", word);
        fread_skip_line(fp);
    }
    fclose(fp);
}
