// Line-format reading primitives.
#include "fread.h"

#include "util.h"

void Fread_init() {}

int fread_char(FILE* fp)
{
    int ch = getc(fp);
    if (ch == '\n')
        ++file_context().line;
    return ch;
}

void fread_unget(int ch, FILE* fp)
{
    if (ch == EOF)
        return;
    if (ch == '\n')
        --file_context().line;
    ungetc(ch, fp);
}

int fread_next_char(FILE* fp)
{
    int ch;
    do
        ch = fread_char(fp);
    while (ch == ' ' || (ch >= 9 && ch <= 13));
    return ch;
}

int64_t fread_flag_number(FILE*) { return 0; }
int64_t fread_time_number(FILE*) { return 0; }
int64_t fread_int64(FILE* fp) { return fread_time_number(fp); }
char* fread_string(FILE*) { return nullptr; }
char* fread_string_temp(FILE*) { return nullptr; }
char* fread_string_eol(FILE*) { return nullptr; }
char* fread_word(FILE*) { return nullptr; }
void fread_skip_line(FILE*) {}

bool file_exists(const char* path)
{
    FILE* fp = fopen(path, "r");
    if (!fp)
        return false;
    fclose(fp);
    return true;
}
