// The forbidden names file: read once after the boot, written whole whenever
// the login code adds a name.
#include "db.h"

#include <cstdio>
#include <string>

#include "fread.h"
#include "mem.h"
#include "paths.h"
#include "platform/files.h"
#include "strutil.h"
#include "util.h"

namespace {

std::string badnames_path()
{
    return std::string(mud.path[PATH_DATA_DIR]) + mud.path[PATH_BADNAMES_FILE];
}

void append_badname(const char* word)
{
    auto* record = new (__FILE__, __LINE__) BADNAME_DATA(word);
    BADNAME_DATA** tail = &badname_list;
    while (*tail)
        tail = &(*tail)->next;
    *tail = record;
}

bool at_end(FILE* fp)
{
    const int ch = getc(fp);
    if (ch == EOF)
        return true;
    ungetc(ch, fp);
    return false;
}

} // namespace

void load_badnames()
{
    clear_badnames();
    const std::string path = badnames_path();
    FILE* fp = fopen(path.c_str(), "r");
    if (!fp) {
        log("load_badnames: can't open file %s!", path.c_str());
        return;
    }
    strzcpy(file_context().name, sizeof file_context().name, path.c_str());
    file_context().line = 1;
    while (!at_end(fp)) {
        const char* word = fread_word(fp);
        if (!word || word[0] == '#')
            break;
        // The line end after a name; a quoted name has its closing quote
        // taken by the reader already.
        const bool last = fread_char(fp) == EOF;
        append_badname(word);
        if (last)
            break;
    }
    fclose(fp);
    clear_file_context();
}

bool save_badnames()
{
    const std::string path = badnames_path();
    ReplacementFile file(path.c_str());
    FILE* fp = file.stream();
    if (!fp) {
        log("Cannot open file %s!\r\n", path.c_str());
        return false;
    }
    for (BADNAME_DATA* bad = badname_list; bad; bad = bad->next)
        fprintf(fp, "%s\n", bad->name);
    fputs("#", fp);
    if (!file.commit()) {
        log_bug("save_badnames: %s was not written, the old list is kept.", path.c_str());
        return false;
    }
    return true;
}
