// Stand-ins for the class questions, the race view and renaming that character
// creation calls. Each goes to its own component when that is built; until
// then each does the least a new character needs to get through creation.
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

bool has_class(CHAR_DATA* ch, int char_class)
{
    if (!ch || !ch->pcdata || ch->is_npc())
        return false;
    if (ch->pcdata->char_class == char_class)
        return true;
    for (int held : ch->pcdata->more_classes)
        if (held == char_class)
            return true;
    return false;
}

bool is_multiclass(CHAR_DATA* ch)
{
    return ch && ch->pcdata && !ch->is_npc() && ch->pcdata->more_classes.size() > 0;
}

namespace {

// The highest of a class column over the player's classes; 100 without one.
int best_class_percent(CHAR_DATA* ch, int CLASS_TYPE::*column)
{
    if (!ch || !ch->pcdata || ch->is_npc())
        return 100;
    int best = -1;
    for (int c = 0; c < CLASS_COUNT; ++c)
        if (has_class(ch, c))
            best = std::max(best, class_table[c].*column);
    return best < 0 ? 100 : best;
}

} // namespace

int class_hp_percent(CHAR_DATA* ch) { return best_class_percent(ch, &CLASS_TYPE::hp_percent); }
int class_mana_percent(CHAR_DATA* ch) { return best_class_percent(ch, &CLASS_TYPE::mana_percent); }

bool CHAR_DATA::is_caster_class()
{
    for (int c = 0; c < CLASS_COUNT; ++c)
        if ((class_table[c].flags & CLASS_CASTER) && has_class(this, c))
            return true;
    return false;
}

bool CHAR_DATA::is_cleric()
{
    if (is_npc())
        return (act & ACT_CLERIC) || has_feature(&feature_cast_cleric) || has_feature(&feature_cast_adept);
    return has_class(this, CLASS_CLERIC);
}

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
