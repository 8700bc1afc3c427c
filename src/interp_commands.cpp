// The interpreter's own commands: repeating a line, chasing somebody, the
// command list and the description of one command.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "act.h"
#include "act_move.h"
#include "arena.h"
#include "arguments.h"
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
// Set while the command of a chase that caught up runs.
bool chase_running = false;

// Holds one of the marks above set while the command it guards runs.
class RunningMark {
public:
    // The mark is cleared rather than restored on the way out, so a command tests the mark and
    // refuses to start before it creates this object.
    explicit RunningMark(bool& mark) : mark_(mark) { mark_ = true; }
    ~RunningMark() { mark_ = false; }
    // A copy's destructor would clear the mark while the guarded command was still running.
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

private:
    bool& mark_;
};

// A chaser runs through rooms without reading their full descriptions.
class ShortDescriptions {
public:
    explicit ShortDescriptions(CHAR_DATA* ch) : pc_(ch->is_pc() ? ch->pcdata : nullptr)
    {
        // Just the CONFIG_DESC bit is saved and put back by OR, so other config bits changed
        // during the move survive. If the bit was off to begin with, saved_ is 0 and the
        // destructor sets nothing.
        if (pc_) {
            saved_ = pc_->config & CONFIG_DESC;
            pc_->config &= ~CONFIG_DESC;
        }
    }
    ~ShortDescriptions()
    {
        if (pc_)
            pc_->config |= saved_;
    }
    ShortDescriptions(const ShortDescriptions&) = delete;
    ShortDescriptions& operator=(const ShortDescriptions&) = delete;

private:
    PC_DATA* pc_;
    uint64_t saved_ = 0;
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

// A name list ends at its first null or empty entry, or at COMMAND_NAMES when full; the bound is
// tested first so that the array is not read past its end.
bool names_present(const char* const* names, int i)
{
    return i < COMMAND_NAMES && names[i] && names[i][0];
}

const char* listed_name(const COMMAND_DATA& row, bool russian)
{
    return russian && names_present(row.rname, 0) ? row.rname[0] : row.name[0];
}

// The argument may be shortened: "f" already selects the full list through "full". An empty
// argument is turned away before the prefix comparison and gives the short list.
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

// Rows above LEVEL_HERO stay out of the list whatever the character's trust. Level and trust are
// compared here directly, without command_allowed.
bool listed_for(CHAR_DATA* ch, const COMMAND_DATA& row)
{
    return row.level <= LEVEL_HERO && row.level <= trust_level(ch) && !(row.flags & (CMD_UNLISTED | CMD_DISABLED));
}

} // namespace

bool do_repeat(CHAR_DATA* ch, char* argument)
{
    DESCRIPTOR_DATA* d = ch->desc;
    // Returning without setting keep_line ends the repetition, so a newly typed or injected line
    // stops a running repeat.
    if (!d || input_waiting(d))
        return false;
    // This is the inner repeat. Clearing the mark is how the outer do_repeat, still waiting for
    // substitute_alias to return, learns that it must not keep its line.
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

    RunningMark mark(repeat_running);
    // The line may move, disconnect or remove the character, so ch->valid and ch->desc are tested
    // again once it returns. A false result ends the repetition too.
    const bool ran = substitute_alias(d, line);
    // A repeat nested in the line ended this one too.
    if (!ran || !repeat_running || !ch->valid || !ch->desc || ch->timer > REPEAT_IDLE_PULSES || is_afk(ch))
        return false;
    // The connection is read afresh, since the command may have replaced the one held before it
    // ran.
    d = ch->desc;
    // With 5000 waiting and a wait of 4, 5000 / 4 = 1250 exceeds 1000 and the repetition ends;
    // with a wait of 5 it is exactly 1000 and goes on. Taking at least 1 avoids a division by
    // zero.
    if (d->output_length / std::max(ch->wait, 1) <= REPEAT_OUTPUT_PER_PULSE) {
        d->keep_line = true;
        ch->wait = std::max(ch->wait, 2);
    } else {
        ch->wait = std::max(ch->wait, 4);
    }
    return false;
}

bool do_chase(CHAR_DATA* ch, char* argument)
{
    DESCRIPTOR_DATA* d = ch->desc;
    if (!d)
        return false;
    if (chase_running) {
        write_to_char("chase внутри chase.\r\n", ch);
        return false;
    }
    // Clearing the mark makes the enclosing do_repeat stop as well, so the refused chase is not
    // tried again and again.
    if (repeat_running) {
        write_to_char("chase внутри repeat.\r\n", ch);
        repeat_running = false;
        return false;
    }

    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    char* rest = split_first_word(argument, word);
    // "step" limits the chase to a single move: the next word becomes the victim, and the line is
    // not kept afterwards.
    const bool one_step = !text_differs(word, "step");
    if (one_step)
        rest = split_first_word(rest, word);
    if (!word[0]) {
        write_to_char("Формат: chase <жертва> [<команда>]\r\n", ch);
        return false;
    }
    // The line may be rewritten below: keep the command apart.
    char command[DESCRIPTOR_DATA::COMMAND_SIZE];
    strzcpy(command, sizeof command, rest ? rest : "");

    TargetSpec target;
    unsigned long id = 0;
    // "#57" is an id, while "#" alone or "#5a" is parsed as an ordinary target. "#0" passes this
    // test but is refused below, because an id of 0 names nobody.
    const bool by_id = word[0] == '#' && word[1] && strspn(word + 1, "0123456789") == strlen(word + 1);
    if (by_id)
        id = strtoul(word + 1, nullptr, 10);
    else
        target.parse(ch, word, 0, '2');
    if (by_id ? id == 0 : !target.usable) {
        write_to_char("За кем погнаться?\r\n", ch);
        return false;
    }

    // By id the target stays empty and only the id matches.
    auto search = [&](ROOM_INDEX_DATA* room) { return find_char_in_other_room(!by_id, ch, room, &target, int(id)); };
    ROOM_INDEX_DATA* const start = ch->in_room;
    // The chaser's own room comes first. A hit here leaves direction at -1, which later means that
    // the quarry has been caught.
    CHAR_DATA* quarry = start ? search(start) : nullptr;
    int direction = -1;
    int steps = 0;
    const int reach = (ch->affected_by & AFF_FARSIGHT) ? 2 : 1;
    // Looks along a straight line through each exit, one room deep or two with AFF_FARSIGHT, and
    // stops at the first match. With two doors leading to matches, the lower door number wins.
    for (int door = 0; start && !quarry && door < MAX_DIRECTIONS; ++door) {
        ROOM_INDEX_DATA* room = start;
        for (int step = 1; step <= reach && !quarry; ++step) {
            EXIT_DATA* exit = room->exit[door];
            ROOM_INDEX_DATA* to = exit ? exit->to_room : nullptr;
            // A missing exit, a closed door or a way back to the starting room ends this line of
            // sight; the next door is then tried from start again.
            if (!to || (exit->exit_info & EX_CLOSED) || to == start)
                break;
            room = to;
            if ((quarry = search(room))) {
                direction = door;
                steps = step;
            }
        }
    }
    if (!quarry) {
        write_to_char("Нет тут таких.\r\n", ch);
        return false;
    }

    if (direction < 0) {
        act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Ты догнал$a свою жертву!");
        if (command[0]) {
            RunningMark mark(chase_running);
            substitute_alias(d, command);
        } else if (!one_step && quarry->is_pc() && quarry->desc && quarry->desc->walk_text) {
            // With no command to run, the line is kept so that the chase resumes when the quarry
            // leaves; this needs a connected player whose walk_text is set.
            d->keep_line = true;
        }
        return false;
    }

    act(ch, nullptr, quarry, TO_CHAR, POS_RESTING, "Увидев $Cv %s, ты бросаешься в погоню!",
        ranged_place_text(direction, steps));
    // Taken before the move, so that nothing after it has to touch the quarry, which may be gone
    // by then.
    const unsigned quarry_id = quarry->id;
    {
        ShortDescriptions brief(ch);
        // One room per run, even when the quarry was seen two rooms away; the kept line brings the
        // next step.
        move_direction(ch, direction);
    }
    // An unchanged room means that the move failed, and the chase ends instead of trying the same
    // exit forever.
    if (!ch->valid || ch->in_room == start || !ch->desc || one_step)
        return false;
    d = ch->desc;
    // Mobiles carry no id: their chase goes on by the name it was given.
    if (!by_id && quarry_id) {
        // "chase bob kick" with a quarry whose id is 57 becomes "chase #57 kick", so the next run
        // follows the same character and not another who answers to the name.
        const std::string line = "chase #" + std::to_string(quarry_id) + " " + command;
        strzcpy(d->command, sizeof d->command, line.c_str());
    }
    d->keep_line = true;
    ++ch->wait;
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
    // The table ends at a row whose first name is null.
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
    // Rows of five end themselves, so a line end is owed just for a partial last row: 7 commands
    // leave 2 on it, 10 leave none.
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
    // With no character given, the lookup refuses nothing, so commands the reader may not use are
    // described too.
    const CommandLookup lookup(text, nullptr, false, nullptr);
    const COMMAND_DATA* row = lookup.found;
    if (!row) {
        // The "H" is a Latin letter.
        write_to_char("Hет такой команды.\r\n", ch);
        return false;
    }
    // A row without a Russian name is shown under its English one even to a Russian reader. The
    // language comes from is_russian here, while do_commands tests CONFIG_RUSCMD.
    const bool russian = is_russian(ch) && names_present(row->rname, 0);
    const char* const* primary = russian ? row->rname : row->name;
    const char* const* other = russian ? row->name : row->rname;

    std::string out;
    char line[1024];
    snprintf(line, sizeof line, "{C%s{w: %s.\r\n", primary[0], row->help ? row->help : "");
    out += line;

    std::vector<const char*> synonyms;
    // The first name of the chosen language is already in the heading, so its synonyms start at 1;
    // those of the other language start at 0.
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
