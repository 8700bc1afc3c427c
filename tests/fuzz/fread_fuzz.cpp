// Feeds arbitrary bytes to the line-format readers, one reader at a time and
// all of them mixed, over a memory stream, and to the configuration reader as
// config.txt. Strings keep their bounds and their CR LF line ends, every line
// end read is counted once, and configured directories end in '/'.
#include "fread.h"
#include "fuzz_support.h"
#include "memory/clsmanager.h"
#include "paths.h"
#include "save.h"
#include "util.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int READERS = 7;

void check_string(const char* text, bool line_ends_allowed)
{
    if (!text)
        return;
    const size_t length = strlen(text);
    check(length <= 16383);
    for (size_t i = 0; i < length; i++) {
        if (text[i] == '\n')
            check(line_ends_allowed && i > 0 && text[i - 1] == '\r');
        if (text[i] == '\r' && line_ends_allowed)
            check(text[i + 1] == '\n');
    }
}

void read_once(FILE* fp, int reader)
{
    switch (reader) {
    case 0: {
        char* text = fread_string(fp);
        check_string(text, true);
        if (text)
            check(!strchr(text, '~'));
        release_string(text);
        break;
    }
    case 1: check_string(fread_string_temp(fp), true); break;
    case 2: {
        char* text = fread_string_eol(fp);
        check_string(text, false);
        release_string(text);
        break;
    }
    case 3: {
        const char* word = fread_word(fp);
        if (word)
            check(strlen(word) <= 1021);
        break;
    }
    case 4: fread_flag_number(fp); break;
    case 5: fread_time_number(fp); break;
    case 6: fread_skip_line(fp); break;
    }
}

// Reads the whole stream with one reader (or all in turn when reader is
// READERS); a read that takes nothing is followed by a plain character.
void read_all(const uint8_t* data, size_t size, int reader)
{
    FILE* fp = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!fp)
        return;
    const int line = file_context().line;
    for (int turn = 0;; turn++) {
        const int next = getc(fp);
        if (next == EOF)
            break;
        ungetc(next, fp);
        const long before = ftell(fp);
        read_once(fp, reader == READERS ? turn % READERS : reader);
        if (ftell(fp) == before)
            fread_char(fp);
    }
    fclose(fp);
    check(file_context().line - line == std::count(data, data + size, '\n'));
    file_context().line = line;
}

void read_as_config(const uint8_t* data, size_t size)
{
    FILE* fp = fopen("config.txt", "wb");
    if (!fp)
        abort();
    fwrite(data, 1, size, fp);
    fclose(fp);
    read_config();
    for (int slot = 1; slot < PATH_SLOTS; slot++)
        check(mud.path[slot] != nullptr);
    for (int slot : {PATH_PLAYER_DIR, PATH_GODS_DIR, PATH_REMORT_DIR, PATH_DELETED_DIR, PATH_PLAYER_LOG_DIR}) {
        const char* dir = mud.path[slot];
        check(!*dir || dir[strlen(dir) - 1] == '/');
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enter_scratch_directory("zur-fread-fuzz", {"/data"});
    Fread_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    for (int reader = 0; reader <= READERS; reader++)
        read_all(data, size, reader);
    read_as_config(data, size);
    return 0;
}
