// Stand-ins for the sections of the player file until their readers and
// writers are built: a reader passes its section over, a writer writes its
// first line and "End".
#include "save_files.h"

#include <cstring>

#include "find.h"
#include "fread.h"
#include "mem.h"
#include "russian.h"
#include "save.h"
#include "strutil.h"

int player_file_version = -1;

namespace {

void skip_section(FILE* fp)
{
    while (const char* word = fread_word(fp)) {
        if (!strcmp(word, "End"))
            return;
        fread_skip_line(fp);
    }
}

} // namespace

void fwrite_pet(CHAR_DATA* pet, FILE* fp)
{
    fprintf(fp, "#PET\nVnum %d\nEnd\n\n", pet->prototype ? pet->prototype->vnum : 0);
}

int Fread_pet(CHAR_DATA*, CHAR_DATA**, FILE* fp)
{
    skip_section(fp);
    return 3;
}

bool player_file_path(char* out, size_t size, const char* directory, const char* name, const char* extension)
{
    char file_name[64];
    if (!name || strlen(name) >= sizeof file_name || !is_latin_name(name)) {
        out[0] = '\0';
        return false;
    }
    strzcpy(file_name, int(sizeof file_name), name);
    to_name_case(file_name);
    snprintf(out, size, "%s%s%s", directory, file_name, extension);
    return true;
}
