// The operator's configuration file: directories, main file names and the
// server-state flags it may switch on at boot.
#include "save.h"

#include "fread.h"
#include "memory/clsmanager.h"
#include "mudstate.h"
#include "paths.h"
#include "util.h"

#include <cstdio>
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
        log_bug("read_config: string %s is unknown.", word);
        fread_skip_line(fp);
    }
    fclose(fp);
}
