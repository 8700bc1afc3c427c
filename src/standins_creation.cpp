// Stand-ins for the race view and renaming that character creation calls.
// Each goes to its own component when that is built; until then each does
// the least a new character needs to get through creation.
#include "service_standins.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "character.h"
#include "comm.h"
#include "grammar.h"
#include "handlers.h"
#include "login.h"
#include "mem.h"
#include "names.h"
#include "nanny.h"
#include "paths.h"
#include "russian.h"
#include "save.h"
#include "skills.h"
#include "stats.h"
#include "strutil.h"
#include "tables.h"
#include "util.h"

bool rename_char(CHAR_DATA* actor, CHAR_DATA* ch, const char* new_name, bool)
{
    if (!ch || !ch->pcdata)
        return false;
    CHAR_DATA* to = actor ? actor : ch;
    char name[DESCRIPTOR_DATA::COMMAND_SIZE];
    strzcpy(name, int(sizeof name), new_name ? new_name : "");
    to_name_case(name);
    if (!is_name_allowed(name)) {
        write_to_char("Новое имя некорректно.\r\n", to);
        return false;
    }
    if (is_cyrillic_letter(static_cast<unsigned char>(name[0])))
        return set_rus_name(actor, ch, name, true);
    if (player_file_exists(name)) {
        write_to_char("Уже есть такой персонаж!\r\n", to);
        return false;
    }
    char old_path[1024];
    const bool had_file = player_file_path(old_path, sizeof old_path, mud.path[PATH_PLAYER_DIR], ch->name);
    char old_name[MAX_NAME_LENGTH + 1];
    strzcpy(old_name, int(sizeof old_name), ch->name);
    replace_string(ch->name, name);
    if (!save_character(ch)) {
        replace_string(ch->name, old_name);
        write_to_char("Новое имя некорректно.\r\n", to);
        return false;
    }
    if (had_file)
        remove(old_path);
    // The Russian name stays reserved for this character under its new name.
    char rus_name[GRAM_TEXT_SIZE];
    if (const char* path = rus_name_path(gram_string(rus_name, ch->short_descr, 'i'))) {
        char owner[MAX_NAME_LENGTH + 1];
        if (read_name_file(path, owner) && !text_differs(owner, old_name))
            write_name_file(path, ch->name);
    }
    ch->pcdata->login.rename_multi(ch);
    return true;
}

bool do_showrace(CHAR_DATA* ch, char* argument)
{
    if (!argument || text_differs(argument, "list")) {
        write_to_char("Эта команда пока недоступна.\r\n", ch);
        return false;
    }
    char rus_name[GRAM_TEXT_SIZE];
    for (RACE_DATA* race : race_list) {
        if (!race->pc_race)
            continue;
        print_to_char(ch, "  %-12s %s\r\n", race->name, gram_string(rus_name, race->rus_name, 'i'));
    }
    return false;
}
