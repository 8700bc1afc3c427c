// The socials file: read once at boot, never written.
#include "socials.h"

#include <cstdio>
#include <cstring>

#include "flags.h"
#include "fread.h"
#include "lookup.h"
#include "mem.h"
#include "paths.h"
#include "strutil.h"
#include "util.h"

SOCIAL_DATA* social_first;

namespace {

struct TextKey {
    const char* key;
    SOCIAL_DATA::Text text;
};

constexpr TextKey text_keys[] = {
    {"CharNoarg", SOCIAL_DATA::CHAR_NOARG},       {"RoomNoarg", SOCIAL_DATA::ROOM_NOARG},
    {"CharFound", SOCIAL_DATA::CHAR_FOUND},       {"RoomFound", SOCIAL_DATA::ROOM_FOUND},
    {"VictFound", SOCIAL_DATA::VICT_FOUND},       {"CharNotfound", SOCIAL_DATA::CHAR_NOTFOUND},
    {"CharAuto", SOCIAL_DATA::CHAR_AUTO},         {"OthersAuto", SOCIAL_DATA::OTHERS_AUTO},
    {"Answers", SOCIAL_DATA::ANSWERS},            {"Style", SOCIAL_DATA::STYLE},
};

// The rest of the line replaces the field; a failed read keeps the old text.
void read_text(FILE* fp, char*& field)
{
    if (char* text = fread_string_eol(fp)) {
        release_string(field);
        field = text;
    }
}

// "Case" leaves its number in the letter; a record becomes usable when the
// number turns into the letter, at the '#' word after it or at the end of
// the file.
void finish_social(SOCIAL_DATA* social)
{
    if (social && social->case_letter != '1')
        social->case_letter = char('0' + social->case_letter);
}

void read_key(FILE* fp, SOCIAL_DATA* social, const char* key)
{
    if (!text_differs(key, "Name")) {
        read_text(fp, social->name);
        return;
    }
    if (!text_differs(key, "RusName")) {
        read_text(fp, social->rus_name);
        return;
    }
    if (!text_differs(key, "Case")) {
        social->case_letter = char(fread_int64(fp));
        return;
    }
    for (const TextKey& row : text_keys) {
        if (!text_differs(key, row.key)) {
            read_text(fp, social->text[row.text]);
            return;
        }
    }
    if (!strcmp(key, "Flags")) {
        if (char* list = fread_string_eol(fp)) {
            social->flags = uint32_t(social_flag_table.list2flag(list, 0, nullptr));
            release_string(list);
        }
        return;
    }
    if (!strcmp(key, "Clan")) {
        // The clans are read later in the boot; until then no name finds one.
        social->clan = clan_by_name(fread_word(fp));
        return;
    }
    log("read_socials: string %s is unknown.", key);
    fread_skip_line(fp);
}

// The records after the head, up to "#END" or the end of the file.
void read_socials(FILE* fp)
{
    SOCIAL_DATA** tail = &social_first;
    SOCIAL_DATA* social = nullptr;
    while (const char* word = fread_word_or_end(fp)) {
        if (word[0] == '#') {
            finish_social(social);
            if (!strcmp(word, "#END"))
                return;
            social = NEW_RECORD SOCIAL_DATA;
            *tail = social;
            tail = &social->next;
            fread_skip_line(fp);
            continue;
        }
        if (word[0] == '*' || word[0] == ';') {
            fread_skip_line(fp);
            continue;
        }
        if (!social) {
            log("read_socials: string %s comes before the first social.", word);
            fread_skip_line(fp);
            continue;
        }
        read_key(fp, social, word);
    }
    // A file cut short still gives its last record whole.
    finish_social(social);
}

} // namespace

void load_socials()
{
    social_first = nullptr;
    const char* path = mud.path[PATH_SOCIAL_FILE];
    FILE* fp = fopen(path, "r");
    if (!fp) {
        log("load_socials: can't open social filename %s!", path);
        fatal_exit("load_socials: can't open social file");
    }
    strzcpy(file_context().name, sizeof file_context().name, path);
    file_context().line = 1;
    const char* head = fread_word(fp);
    if (!head || strcmp(head, "#SOCIALS")) {
        fclose(fp);
        log("load_socials: incorrect social file (no #SOCIALS found.");
        fatal_exit("load_socials: incorrect social file (no #SOCIALS found).");
    }
    read_socials(fp);
    fclose(fp);
    clear_file_context();
}

// Stand-in until the interpreter performs socials: no word is a social.
bool check_social(CHAR_DATA*, const char*, char*)
{
    return false;
}
