// The interpreter's own commands: repeating a line, the command list and
// the description of one command.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "character.h"
#include "comm.h"
#include "command_table.h"
#include "grammar.h"
#include "handlers.h"
#include "interp.h"
#include "mem.h"
#include "service_standins.h"
#include "stats.h"
#include "strutil.h"
#include "util.h"

namespace {

// Set while a repeated line runs; a repeat inside it clears it, which also
// ends the outer repeat.
bool repeat_running = false;

class RepeatMark {
public:
    RepeatMark() { repeat_running = true; }
    ~RepeatMark() { repeat_running = false; }
    RepeatMark(const RepeatMark&) = delete;
    RepeatMark& operator=(const RepeatMark&) = delete;
};

// A repeat stops once its player has been away from the keyboard this long.
constexpr int REPEAT_IDLE_PULSES = 240;
// Output waiting per pulse of wait beyond which the line is not run again.
constexpr int REPEAT_OUTPUT_PER_PULSE = 1000;

bool input_waiting(const DESCRIPTOR_DATA* d)
{
    return d->input[0] || d->injected_input[0];
}

// ---------------------------------------------------------------------------

constexpr int COMMANDS_PER_LINE = 5;

bool names_present(const char* const* names, int i)
{
    return i < COMMAND_NAMES && names[i] && names[i][0];
}

const char* listed_name(const COMMAND_DATA& row, bool russian)
{
    return russian && names_present(row.rname, 0) ? row.rname[0] : row.name[0];
}

bool wants_full_list(const char* argument)
{
    if (!*argument)
        return false;
    if (!strcmp(argument, "?"))
        return true;
    for (const char* word : {"full", "все", "подробно", "complete"})
        if (!prefix_differs(argument, word))
            return true;
    return false;
}

bool listed_for(CHAR_DATA* ch, const COMMAND_DATA& row)
{
    return row.level <= LEVEL_HERO && row.level <= trust_level(ch) && !(row.flags & (CMD_UNLISTED | CMD_DISABLED));
}

} // namespace

bool do_repeat(CHAR_DATA* ch, char* argument)
{
    DESCRIPTOR_DATA* d = ch->desc;
    if (!d || input_waiting(d))
        return false;
    if (repeat_running) {
        write_to_char("repeat внутри repeat.\r\n", ch);
        repeat_running = false;
        d->keep_line = false;
        return false;
    }
    char line[DESCRIPTOR_DATA::COMMAND_SIZE];
    strzcpy(line, sizeof line, skip_blanks(argument ? argument : ""));
    if (!line[0]) {
        write_to_char("Что повторять?\r\n", ch);
        return false;
    }

    RepeatMark mark;
    const bool ran = substitute_alias(d, line);
    // A repeat nested in the line ended this one too.
    if (!ran || !repeat_running || !ch->valid || !ch->desc || ch->timer > REPEAT_IDLE_PULSES || is_afk(ch))
        return false;
    d = ch->desc;
    if (d->output_length / std::max(ch->wait, 1) <= REPEAT_OUTPUT_PER_PULSE) {
        d->keep_line = true;
        ch->wait = std::max(ch->wait, 2);
    } else {
        ch->wait = std::max(ch->wait, 4);
    }
    return false;
}

bool do_commands(CHAR_DATA* ch, char* argument)
{
    char wanted[DESCRIPTOR_DATA::COMMAND_SIZE];
    strzcpy(wanted, sizeof wanted, argument ? argument : "");
    trim_blanks(wanted);
    const bool full = wants_full_list(wanted);
    const bool russian = ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_RUSCMD);

    std::string out;
    char cell[1024];
    int count = 0;
    for (const COMMAND_DATA* row = cmd_table; row->name[0]; ++row) {
        if (!listed_for(ch, *row))
            continue;
        ++count;
        if (full) {
            snprintf(cell, sizeof cell, "{C%-12s{w  %s\r\n", listed_name(*row, russian), row->help ? row->help : "");
        } else {
            snprintf(cell, sizeof cell, "%-15s%s", listed_name(*row, russian),
                     count % COMMANDS_PER_LINE == 0 ? "\r\n" : "");
        }
        out += cell;
    }
    if (!full && count % COMMANDS_PER_LINE)
        out += "\r\n";
    snprintf(cell, sizeof cell, "\r\nВсего найдено {Y%d{w %s.\r\n", count,
             plural_form(count, "команда", "команды", "команд"));
    out += cell;
    write_paged_to_char(out.c_str(), ch);
    return false;
}

bool do_help_command(CHAR_DATA* ch, char* argument)
{
    char text[DESCRIPTOR_DATA::COMMAND_SIZE];
    strzcpy(text, sizeof text, argument ? argument : "");
    const CommandLookup lookup(text, nullptr, false, nullptr);
    const COMMAND_DATA* row = lookup.found;
    if (!row) {
        // The "H" is a Latin letter.
        write_to_char("Hет такой команды.\r\n", ch);
        return false;
    }
    const bool russian = is_russian(ch) && names_present(row->rname, 0);
    const char* const* primary = russian ? row->rname : row->name;
    const char* const* other = russian ? row->name : row->rname;

    std::string out;
    char line[1024];
    snprintf(line, sizeof line, "{C%s{w: %s.\r\n", primary[0], row->help ? row->help : "");
    out += line;

    std::vector<const char*> synonyms;
    for (int i = 1; names_present(primary, i); ++i)
        synonyms.push_back(primary[i]);
    for (int i = 0; names_present(other, i); ++i)
        synonyms.push_back(other[i]);
    for (size_t i = 0; i < synonyms.size(); ++i) {
        out += i == 0 ? "Синонимы: {C" : "{x, {C";
        out += synonyms[i];
    }
    if (!synonyms.empty())
        out += "{x.\r\n";

    if (row->shortcut) {
        snprintf(line, sizeof line, "Быстрый вызов - символ {G%c{x\r\n", row->shortcut);
        out += line;
    }
    // The "H" is a Latin letter.
    snprintf(line, sizeof line, "Hабери '{C%s %s{w' для получения подробной подсказки.\r\n",
             is_russian(ch) ? "справка" : "help", primary[0]);
    out += line;
    write_to_char(out.c_str(), ch);
    return false;
}
