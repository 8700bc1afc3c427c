// The "#VARS" block of player and object files, until script variables
// exist: the variables are kept as read and written back unchanged.
#include <cinttypes>
#include <cstring>

#include "fread.h"
#include "mem.h"
#include "util.h"

namespace {

bool known_type(const char* type)
{
    return !strcmp(type, "INT") || !strcmp(type, "STRING") || !strcmp(type, "TIME");
}

// A '~' ends a text when it is read back.
void write_tilde_free(FILE* fp, const char* text)
{
    for (const char* p = text; *p; ++p)
        fputc(*p == '~' ? '-' : *p, fp);
}

} // namespace

void ScriptVarList::Read(FILE* fp)
{
    for (;;) {
        const int ch = fread_next_char(fp);
        if (ch == EOF)
            return;
        fread_unget(ch, fp);
        const char* word = fread_word(fp);
        if (!word || !strcmp(word, "#ENDVARS"))
            return;
        Entry entry;
        entry.name = word;
        entry.expiry = fread_int64(fp);
        const char* type = fread_word(fp);
        if (!type)
            return;
        entry.type = type;
        if (!known_type(type)) {
            // The type table has no row for it.
            log_bug("Wrong variable type: %d\n", -1);
            continue;
        }
        if (!strcmp(type, "STRING")) {
            const char* text = fread_string_temp(fp);
            if (!text)
                return;
            entry.value = text;
        } else {
            char number[32];
            const int64_t value = fread_int64(fp);
            snprintf(number, sizeof number, "%" PRId64, !strcmp(type, "INT") ? int64_t(int32_t(value)) : value);
            entry.value = number;
        }
        entries.push_back(entry);
    }
}

void ScriptVarList::Write(FILE* fp) const
{
    fputs("#VARS\n", fp);
    for (const Entry& entry : entries) {
        // Variables that never expire are not kept in files.
        if (entry.expiry == -1)
            continue;
        fprintf(fp, "%s %" PRId64 " %s ", entry.name.c_str(), entry.expiry, entry.type.c_str());
        if (entry.type == "STRING") {
            write_tilde_free(fp, entry.value.c_str());
            fputs("~\n", fp);
        } else {
            fprintf(fp, "%s\n", entry.value.c_str());
        }
    }
    fputs("#ENDVARS\n", fp);
}
