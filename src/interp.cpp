/*
 * Turns one line of input into a running command. interpret() has CommandLookup walk the command
 * table and its nested sub-command tables, puts the row found through passes_checks(), logs it,
 * offers it to area and room scripts, and only then calls the row's handler and clears up after
 * it. A word that matches no row goes to interpret_unknown(), which tries socials and scripts. The
 * matched names travel in the shared typed_words buffer, and last_match_exact tells whether the
 * latest match was a whole word. For rows picked by hides_argument(), logs and the crash line get
 * a marker in place of the argument.
 */
#include "interp.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "act.h"
#include "arena.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "command_table.h"
#include "fight.h"
#include "forms.h"
#include "handlers.h"
#include "keywords.h"
#include "mem.h"
#include "mudstate.h"
#include "paths.h"
#include "penalty.h"
#include "platform/kept_file.h"
#include "script_events.h"
#include "service_standins.h"
#include "skills.h"
#include "socials.h"
#include "stats.h"
#include "strutil.h"
#include "tables.h"
#include "util.h"

// Filled as soon as interpret() starts on a line, refined once the row is known, and emptied after
// the handler has returned.
char crash_command_line[CRASH_COMMAND_LINE_SIZE];
unsigned long secret_commands_seen;
// Holds the command's matched names only; its argument is never copied here.
char last_secret_command_words[COMMAND_WORDS_SIZE];

namespace {

constexpr size_t SUBCOMMAND_LIST_LIMIT = 1018;
const char* const HIDDEN_ARGUMENT = "<ARG hide>";
const char* const LAST_COMMAND_FILE = "last_command";

// The names of the rows matched by the running command, as typed. Shared:
// a handler that interprets another line overwrites it.
char typed_words[COMMAND_WORDS_SIZE];

bool is_latin_letter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Works on single bytes. A byte below 0xC0 that is no Latin letter counts as a symbol, which
// read_command_word() splits off as a word of its own.
bool is_cyrillic_byte(unsigned char c)
{
    return c >= 0xC0;
}

// Joins words with one blank, so "abc" and "cde" give "abc cde". What does not fit in
// COMMAND_WORDS_SIZE is cut off, and the buffer stays terminated.
void append_word(char* buffer, const char* word)
{
    size_t length = strlen(buffer);
    if (length + 1 < COMMAND_WORDS_SIZE)
        snprintf(buffer + length, COMMAND_WORDS_SIZE - length, "%s%s", length ? " " : "", word);
}

// The row's name the word is a prefix of, in the language of the word; a
// shortcut match gives the first English name.
const char* matching_name(const COMMAND_DATA& row, const char* word, bool by_shortcut)
{
    // A shortcut is compared as one byte, without a prefix match. last_match_exact therefore keeps
    // the true that read_command_word() set for a symbol, and the row counts as fully typed.
    if (by_shortcut)
        return row.shortcut && row.shortcut == word[0] ? row.name[0] : nullptr;
    const char* const* names = is_latin_letter(word[0]) ? row.name : row.rname;
    for (int i = 0; i < COMMAND_NAMES && names[i] && names[i][0]; ++i)
        if (!prefix_differs(word, names[i]))
            return names[i];
    return nullptr;
}

bool uses_shortcuts(CHAR_DATA* ch)
{
    return ch && ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_SHORTCUT);
}

// A grant counts only when the name matches exactly, so an abbreviated match gives no right. The
// words must be the full English path, sub-command included. last_match_exact has to be read right
// after the match that sets it.
bool is_granted(CHAR_DATA* ch, const char* english_words)
{
    return ch->pcdata && english_words && *english_words &&
           name_matches_keywords(english_words, ch->pcdata->granted) && last_match_exact;
}

bool row_named(const COMMAND_DATA* row, const char* english)
{
    return row->name[0] && strcmp(row->name[0], english) == 0;
}

// Rows whose argument never reaches a log or a file: the secret ones, and
// the commands that take another character's password.
bool hides_argument(const COMMAND_DATA* row)
{
    // The three commands are recognised by their first English name in full. If that name changes
    // in the command table, it must change here too, or their arguments will reach the logs.
    return (row->flags & CMD_SECRET_ARGUMENT) || row_named(row, "multis") || row_named(row, "alt") ||
           row_named(row, "setpass");
}

void set_crash_line(CHAR_DATA* ch, const char* text, const char* hidden_tail)
{
    snprintf(crash_command_line, sizeof crash_command_line, "LastCommand: %s -> %s%s", ch->name, text,
             hidden_tail ? hidden_tail : "");
}

// Until the row is known only the command word goes into the crash line, so
// a password typed after a secret command is never there.
void set_crash_line_word(CHAR_DATA* ch, char* line)
{
    char word[COMMAND_WORDS_SIZE];
    const char* text = skip_blanks(line);
    size_t length = 0;
    // Stops one byte short of the buffer's end to leave room for the zero; a longer word is cut.
    while (text[length] && !is_blank(text[length]) && length + 1 < sizeof word) {
        word[length] = text[length];
        ++length;
    }
    word[length] = '\0';
    set_crash_line(ch, word, nullptr);
}

int room_vnum(CHAR_DATA* ch)
{
    return ch->in_room ? ch->in_room->vnum : 0;
}

// Written before every command a player runs, so that after a crash it
// names the command that ran last. Kept open and overwritten in place: a
// file truncated to nothing on every command costs the file system a flush
// each time.
void write_last_command_file(CHAR_DATA* ch, const char* words, const char* argument)
{
    static KeptFile file(LAST_COMMAND_FILE, KeptFile::Use::overwrite);
    char line[4096]; // a typed line is shorter: the spill below is for what is not typed
    const int length = snprintf(line, sizeof line, "Command: %s, argument: %s, Executer: %s (in %ld)\n", words,
                                argument, ch->name, long(room_vnum(ch)));
    if (length < 0)
        return;
    // snprintf returns the full length without the zero, so 4095 still fits and 4096 means the
    // text was cut. The spill then formats it again with room for the zero, which is not written
    // to the file.
    if (size_t(length) < sizeof line) {
        file.write(line, size_t(length));
        return;
    }
    std::string longer(size_t(length) + 1, '\0');
    snprintf(longer.data(), longer.size(), "Command: %s, argument: %s, Executer: %s (in %ld)\n", words, argument,
             ch->name, long(room_vnum(ch)));
    file.write(longer.data(), size_t(length));
}

// Covers flagged players, rows above LEVEL_HERO, the global log switch, rows that ask for it, and
// commands the player has by grant.
bool must_log_before(CHAR_DATA* ch, const COMMAND_DATA* row, const char* english_words)
{
    if (ch->is_pc() && ((ch->act & PLR_LOG) || row->level > LEVEL_HERO))
        return true;
    if (mud_state & MUD_LOG_ALL)
        return true;
    if (row->flags & CMD_ALWAYS_LOG)
        return true;
    return ch->is_pc() && is_granted(ch, english_words);
}

// The colour codes a character may write; mortals may not write the
// language markers.
const char* allowed_markup(CHAR_DATA* ch)
{
    // The longer set adds only 'P' and 'E'. A mobile gets it while it acts for itself; one that
    // acts for somebody else is held to the mortal set, so an order cannot widen what its giver
    // may write.
    const bool full = trust_level(ch) >= LEVEL_IMMORTAL || (ch->is_npc() && responsible_char(ch) == ch);
    return full ? "xbcgmrwyBCGMRWYD*-S/+_{PE" : "xbcgmrwyBCGMRWYD*-S/+_{";
}

bool asks_for_morph_information(CHAR_DATA* ch, const COMMAND_DATA* row, char* argument)
{
    if (!row_named(row, "morph"))
        return false;
    char word[COMMAND_WORDS_SIZE];
    split_first_word(argument, word);
    return keyword_matches(ch, word, "information|statistic|информация|статистика");
}

// Orders reach only rows their kind of servant may run.
bool refused_by_order(CHAR_DATA* ch, uint32_t flags)
{
    // is_npc() must come first, because for players the same act field holds PLR_ bits. A pet is
    // judged by CMD_PET_ORDER alone, even when it is charmed too; a servant that is neither pet
    // nor charmed is not refused here.
    if (ch->is_npc() && (ch->act & ACT_PET))
        return !(flags & CMD_PET_ORDER);
    if (!(ch->affected_by & AFF_CHARM))
        return false;
    if (ch->is_npc())
        return !(flags & CMD_CHARM_ORDER);
    return !(flags & CMD_CHARMED_PLAYER);
}

// The refusals that end the command before anything runs; false when one
// of them answered.
bool passes_checks(CHAR_DATA* ch, const COMMAND_DATA* row, const CommandLookup& lookup, char* argument,
                   bool by_order, bool& result)
{
    const uint32_t fl = row->flags;
    // Every refusal makes interpret() return false except the adrenaline one, which returns true
    // when the command was an order.
    result = false;
    if (ch->is_pc() && has_penalty(ch, PENALTY_FREEZE) && !(fl & CMD_FROZEN_OK)) {
        print_to_char(ch, "Ты полностью заморожен%s!\r\n", ch->sex == SEX_FEMALE ? "а" : "");
        return false;
    }
    if (ch->is_pc() && has_penalty(ch, PENALTY_PRISON) && (fl & CMD_NOT_IN_PRISON)) {
        write_to_char("Ты не можешь делать это, будучи в заключении!\r\n", ch);
        return false;
    }
    if (!ch->in_reality() && !(fl & CMD_OUTSIDE_REALITY) && trust_level(ch) < LEVEL_IMMORTAL) {
        write_to_char("Ты не можешь этого сделать вне реальности.\r\n", ch);
        return false;
    }
    if (lookup.disabled) {
        write_to_char("Эта команда в данный момент запрещена.\r\n", ch);
        return false;
    }
    // typed_words holds the whole names of the matched rows, not the abbreviation, so the message
    // can show what has to be typed.
    if (!lookup.complete) {
        act(ch, typed_words, nullptr, TO_SELF | TO_CHAR, POS_DEAD,
            "Если ты имел$a в виду команду '{C$t{w', напиши её полностью.");
        return false;
    }
    if ((fl & CMD_ADRENALINE) && ch->has_adrenaline()) {
        write_to_char("У тебя в крови бушует адреналин! Тебе сначала надо успокоиться.\r\n", ch);
        result = by_order;
        return false;
    }
    if ((fl & CMD_CHARM_CHECK) && charm_holds(ch, true, true))
        return false;
    // The "c" of "cделать" is a Latin letter in both texts.
    if ((fl & CMD_NOT_MOUNTED) && ch->mount) {
        write_to_char("Это нельзя cделать верхом.\r\n", ch);
        return false;
    }
    if ((fl & CMD_NOT_IN_FORM) && ch->is_morphed()) {
        write_to_char("Это нельзя cделать в теле зверя.\r\n", ch);
        return false;
    }
    if ((ch->affected_by & AFF_MASQUERADE) && !(fl & CMD_KEEPS_COVER)) {
        write_to_char("Для этого тебе придётся покинуть укрытие.\r\n", ch);
        return false;
    }
    // This step and the next do not refuse; they change the character's state and let the checks
    // go on. A later refusal, for position for example, does not undo them. do_afk() takes a
    // writable string, hence the local array.
    if (is_afk(ch) && !(fl & CMD_AFK_OK)) {
        char empty[] = "";
        do_afk(ch, empty);
    }
    if ((ch->comm & COMM_CRUSHAGGR) && (fl & CMD_BREAKS_HOLD) && !asks_for_morph_information(ch, row, argument))
        release_hold(ch, true, false);
    if ((fl & CMD_NOT_IN_SHELL) && (ch->comm & COMM_SHELL)) {
        write_to_char("Невозможно: ты прячешься под панцирем!\r\n", ch);
        return false;
    }
    if ((fl & CMD_NOT_HELD_DOWN) && (ch->comm & COMM_CRUSHVICT)) {
        write_to_char("Не выйдет - тебя душат!!!\r\n", ch);
        return false;
    }
    if ((fl & CMD_NO_ARGUMENT) && *argument) {
        write_to_char("Эта команда не может иметь аргументов.\r\n", ch);
        return false;
    }
    if ((fl & CMD_NO_SCRIPT) && (mud_state & MUD_IN_SCRIPT)) {
        log_bug("Char.execute(%s): command couldn't be executed in script (security reason)", row->name[0]);
        return false;
    }
    if (!check_colour_codes(ch, argument, allowed_markup(ch)))
        return false;
    if (ch->position < row->position) {
        explain_position(ch);
        return false;
    }
    if (by_order && refused_by_order(ch, fl))
        return false;
    return true;
}

// A row reached without its sub-command: the sub-commands the character may
// use, in its language.
void list_subcommands(CHAR_DATA* ch, const COMMAND_DATA* row, const char* english_words)
{
    const bool russian = is_russian(ch);
    std::string list;
    char words[COMMAND_WORDS_SIZE];
    for (const COMMAND_DATA* sub = row->subcommands; sub->name[0]; ++sub) {
        // The whole path is needed because command_allowed() looks it up among the character's
        // grants.
        snprintf(words, sizeof words, "%s %s", english_words, sub->name[0]);
        if (!command_allowed(ch, sub, words))
            continue;
        const char* name = russian && sub->rname[0] && sub->rname[0][0] ? sub->rname[0] : sub->name[0];
        const std::string item = std::string("{C") + name + "{w";
        // Counts the separator and the four bytes of colour codes as well as the name. With 1010
        // bytes in the list, "{Clook{w" would make 1010 + 2 + 8 = 1020, over the limit, so ", .."
        // closes the list at 1014.
        const size_t grown = list.size() + (list.empty() ? 0 : 2) + item.size();
        if (grown > SUBCOMMAND_LIST_LIMIT) {
            list += ", ..";
            break;
        }
        if (!list.empty())
            list += ", ";
        list += item;
    }
    print_to_char(ch, "Неправильный аргумент.\r\nДопустимые аргументы: %s.\r\n", list.c_str());
}

// True means that a script has taken the command and nothing more should be done with it. The
// area's script is asked first, and the room's only if that one declines; without a room no script
// is asked.
bool raise_room_events(const char* event, CHAR_DATA* ch, const char* words, const char* argument)
{
    ROOM_INDEX_DATA* room = ch->in_room;
    if (!room)
        return false;
    if (room->area && room->area->events && AreaEvent(event, room, ch, words, argument))
        return true;
    return AllEventsInRoom2(event, room, ch, words, argument);
}

// A word that names no command: a social, a script's own command, a
// servant's puzzled answer, or "Чего?".
bool interpret_unknown(CHAR_DATA* ch, char* line, bool raw)
{
    char* rest = read_command_word(line, ch, typed_words, raw);
    bool social;
    {
        // The inner block ends the scope object's life right after the social, before any script
        // is called.
        RaceHidingScope hiding;
        social = check_social(ch, typed_words, rest);
    }
    if (social)
        return true;

    // The line is split anew because read_command_word() may have corrected the keyboard layout or
    // cut off a leading symbol. Scripts get the first word as it was typed.
    rest = split_first_word(line, typed_words);
    if (raise_room_events("NEWCMD", ch, typed_words, rest))
        return true;

    // Somebody else is responsible for this line, so the answer goes to the master and the order
    // counts as handled. A sleeping or worse-off servant gives no answer at all.
    if (responsible_char(ch) != ch && ch->master) {
        if (ch->position <= POS_SLEEPING)
            return true;
        if (ch->form_flags & FORM_SENTIENT)
            act(ch, nullptr, ch->master, TO_VICT, POS_RESTING,
                "$n {wговорит тебе '{GХозя$Gин|ин|йка||, я не понимаю, чего ты хочешь.{w'{x");
        else
            act(ch, nullptr, ch->master, TO_VICT, POS_RESTING, "$n, похоже, не понимает, как выполнить твой приказ.");
        return true;
    }
    write_to_char("Чего?\r\n", ch);
    return false;
}

} // namespace

char* read_command_word(char* src, CHAR_DATA* ch, char* word, bool raw)
{
    if (!src) {
        word[0] = '\0';
        return src;
    }
    src = skip_blanks(src);
    const unsigned char first = *src;
    // A symbol is a whole word even with no blank after it: "'hello" gives "'" and "hello". Being
    // complete in itself, it counts as an exact match.
    if (first && !is_latin_letter(first) && !is_cyrillic_byte(first)) {
        word[0] = char(first);
        word[1] = '\0';
        src = skip_blanks(src + 1);
        last_match_exact = true;
        return src;
    }
    char* rest = split_first_word(src, word, COMMAND_WORDS_SIZE);
    // A raw line keeps its word as typed; otherwise a word typed in the wrong keyboard layout is
    // put right before the tables are searched.
    if (!raw)
        correct_layout(ch, word);
    return rest;
}

CommandLookup::CommandLookup(char* text, CHAR_DATA* ch, bool raw, char* typed_words_or_null)
    : ch_(ch), raw_(raw), typed_words_(typed_words_or_null)
{
    if (typed_words_)
        typed_words_[0] = '\0';
    search(cmd_table, text, false, true);
}

// Searches depth first and takes the first usable row, so table order decides what an abbreviation
// means. Say "ab cd ef" meets a row "abc" with a sub-command "cde": the result is the sub-row with
// "ef" as the rest. If no sub-command fits, the result is "abc" itself with "cd ef" as its
// argument.
bool CommandLookup::search(COMMAND_DATA* table, char* text, bool parent_disabled, bool parent_complete)
{
    char word[COMMAND_WORDS_SIZE];
    char* after = read_command_word(text, ch_, word, raw_);
    if (!word[0])
        return false;
    const bool by_shortcut = !is_latin_letter(word[0]) && !is_cyrillic_byte(word[0]) && uses_shortcuts(ch_);
    // Lengths to fall back to: a row that leads nowhere is cut off both word lists before the next
    // one is tried. A nested search that fails has already restored its own additions.
    const size_t english_mark = strlen(english_words);
    const size_t typed_mark = typed_words_ ? strlen(typed_words_) : 0;

    for (COMMAND_DATA* row = table; row->name[0]; ++row) {
        const char* name = matching_name(*row, word, by_shortcut);
        if (!name)
            continue;
        // A sub-command inherits both states: under a disabled parent it is disabled, and under a
        // parent that had to be typed in full but was not it is incomplete.
        const bool row_disabled = parent_disabled || (row->flags & CMD_DISABLED);
        // last_match_exact must be read here, since the nested search and the grant check below
        // make matches of their own.
        const bool row_complete = parent_complete && !((row->flags & CMD_FULL_NAME) && !last_match_exact);
        append_word(english_words, row->name[0]);
        if (typed_words_)
            append_word(typed_words_, name);

        if (row->subcommands && search(row->subcommands, after, row_disabled, row_complete))
            return true;
        // The parent is tested only after its sub-commands, so a usable sub-command is found even
        // under a parent the character may not use. A row that is not allowed is passed over, and
        // a later one may still match. Without a character any matching row will do.
        if (!ch_ || command_allowed(ch_, row, english_words)) {
            found = row;
            rest = after;
            disabled = row_disabled;
            complete = row_complete;
            return true;
        }
        english_words[english_mark] = '\0';
        if (typed_words_)
            typed_words_[typed_mark] = '\0';
    }
    return false;
}

bool command_allowed(CHAR_DATA* ch, const COMMAND_DATA* row, const char* english_words)
{
    // For a mobile, rows below LEVEL_HERO need only one of the two flags, whatever its trust; from
    // LEVEL_HERO up its trust must reach the row's level. Grants play no part.
    if (ch->is_npc())
        return (row->flags & (CMD_MOBILE | CMD_PET_ORDER)) &&
               (row->level < LEVEL_HERO || row->level <= trust_level(ch));
    if (!(row->flags & CMD_PLAYER))
        return false;
    // A grant replaces the level, but not the missing CMD_PLAYER flag tested above.
    return row->level == 0 || row->level <= trust_level(ch) || is_granted(ch, english_words);
}

void log_player_command(CHAR_DATA* ch, const char* words, const char* argument_or_null)
{
    const char* argument = argument_or_null ? argument_or_null : HIDDEN_ARGUMENT;
    char path[1024];
    // All mobiles share one file named "NPC", while each player has their own. If no path can be
    // made or the file does not open, the entry goes to the general log.
    make_path(path, mud.path[PATH_PLAYER_LOG_DIR], ch->is_npc() ? "NPC" : ch->name, "", false);
    FILE* file = path[0] ? fopen(path, "a") : nullptr;
    if (!file) {
        log("Log %s: %s %s", ch->name, words, argument);
        return;
    }
    const time_t now = time_t(current_time);
    struct tm local {};
    localtime_r(&now, &local);
    // localtime_r counts years from 1900 and months from 0, hence the two additions.
    fprintf(file, "%04d/%02d/%02d %02d:%02d:%02d (%d) %s %s\n", local.tm_year + 1900, local.tm_mon + 1,
            local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, room_vnum(ch), words, argument);
    fclose(file);
}

// The short strings are gender endings for the Russian adjectives: none for male, "а" for female
// and "о" for the rest. Positions not listed get no message.
void explain_position(CHAR_DATA* ch)
{
    switch (ch->position) {
    case POS_DEAD:
        print_to_char(ch, "Расслабься - ты МЁРТВ%s.\r\n",
                      ch->sex == SEX_MALE ? "" : ch->sex == SEX_FEMALE ? "А" : "О");
        break;
    case POS_MORTAL:
    case POS_INCAP:
        write_to_char("Ты чувствуешь себя слишком плохо для этого.\r\n", ch);
        break;
    case POS_STUNNED:
        print_to_char(ch, "Ты оглушён%s. Так что лежи спокойно.\r\n",
                      ch->sex == SEX_MALE ? "" : ch->sex == SEX_FEMALE ? "а" : "о");
        break;
    case POS_SLEEPING:
        write_to_char("Ты собираешься сделать это во сне?\r\n", ch);
        break;
    case POS_RESTING:
        write_to_char("Для этого тебе придётся встать.\r\n", ch);
        break;
    case POS_SITTING:
        write_to_char("Может лучше сначала встать?\r\n", ch);
        break;
    case POS_FIGHTING:
        // The "H" is a Latin letter.
        write_to_char("Hельзя! Ты всё ещё сражаешься!\r\n", ch);
        break;
    default:
        break;
    }
}

void explain_position_concentrate(CHAR_DATA* ch)
{
    if (ch->position == POS_FIGHTING)
        write_to_char("Ты не можешь расслабиться и сосредоточиться.\r\n", ch);
    else
        explain_position(ch);
}

// A script's line with a control character could smuggle a second command
// or terminal codes past the checks.
static bool holds_control_character(const char* line)
{
    // The cast matters where char is signed: a Cyrillic byte such as 0xC0 would read as -64, fall
    // below 0x20 and have ordinary text refused.
    for (const char* p = line; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20)
            return true;
    return false;
}

bool interpret(CHAR_DATA* ch, char* line, bool raw)
{
    if ((mud_state & MUD_IN_SCRIPT) && holds_control_character(line)) {
        log_bug("Char.execute(): command line with a control character refused (security reason)");
        return false;
    }
    set_crash_line_word(ch, line);
    line = skip_blanks(line);

    if (!*line) {
        // An empty line withdraws a confirmation that a command was waiting for.
        if (ch->is_pc() && ch->pcdata)
            ch->pcdata->confirm = 0;
        write_to_char(ch->desc && ch->desc->keep_line ? "\r\n" : "{x", ch);
        return true;
    }

    CommandLookup lookup(line, ch, raw, typed_words);
    COMMAND_DATA* row = lookup.found;
    if (!row) {
        // No row means there is no flag to say what to hide, so the whole line is recorded.
        set_crash_line(ch, line, nullptr);
        return interpret_unknown(ch, line, raw);
    }
    char* argument = lookup.rest;
    const bool hidden = hides_argument(row);
    if (hidden) {
        ++secret_commands_seen;
        snprintf(last_secret_command_words, sizeof last_secret_command_words, "%s", typed_words);
        set_crash_line(ch, typed_words, *argument ? " <ARG hide>" : nullptr);
    }
    else
        set_crash_line(ch, line, nullptr);
    const char* logged_argument = hidden ? nullptr : argument;

    // True when another character answers for this one, as with an ordered servant. Orders meet an
    // extra check in passes_checks() and are not written to the last-command file.
    const bool by_order = responsible_char(ch) != ch;
    // No copy of a secret stays to be repeated by "!" or read later.
    if (hidden && !by_order && ch->desc)
        explicit_bzero(ch->desc->last_command, sizeof ch->desc->last_command);
    bool refused_result = false;
    if (!passes_checks(ch, row, lookup, argument, by_order, refused_result))
        return refused_result;
    if (!by_order)
        write_last_command_file(ch, typed_words, hidden ? HIDDEN_ARGUMENT : argument);

    // A secret row is logged only after it ran, when it asks to be; the
    // password commands keep their line beforehand, argument hidden.
    const bool logged = !(row->flags & CMD_SECRET_ARGUMENT) && must_log_before(ch, row, lookup.english_words);
    if (logged)
        log_player_command(ch, typed_words, logged_argument);

    // Scripts get the English names whatever language was typed, so one test covers both. A script
    // that returns true ends the command before its handler runs.
    if (!(row->flags & CMD_NO_SCRIPT_EVENT) && raise_room_events("COMMAND", ch, lookup.english_words, argument))
        return false;

    // A handler may interpret other lines, which overwrite the shared
    // words; the log line after it names this command.
    char words[COMMAND_WORDS_SIZE];
    snprintf(words, sizeof words, "%s", typed_words);
    // The handler gets the writable original and may cut it up, so the log line written afterwards
    // needs its own copy.
    std::string argument_copy = argument;
    // Tells an old confirmation from one requested now. A handler that sets confirm from 0 to 5
    // leaves 5 standing, as the value before was 0; at the next command the value before is 5, so
    // its handler can still read it and it is cleared afterwards.
    const uint32_t confirm_before = ch->is_pc() && ch->pcdata ? ch->pcdata->confirm : 0;
    core_info(words, hidden ? HIDDEN_ARGUMENT : argument, nullptr, ch, nullptr, nullptr, nullptr, nullptr, nullptr);

    // Hiding ends before the handler runs, so the command itself is already carried out in the
    // open.
    if ((ch->affected_by & AFF_HIDE) && !(row->flags & CMD_KEEPS_COVER))
        ch->remove_affect_type(gsn_hide);
    if ((row->flags & (CMD_ATTACK | CMD_SPEECH)) && ch->race && (ch->race->flags & RACE_SCOUT_BONUS))
        mud_state |= MUD_RACE_HIDING;
    if ((row->flags & CMD_TRUE_FORM) || row->level > LEVEL_HERO)
        form_view_set(false);

    bool wants_log = false;
    // A row's own handler comes first even when it has sub-commands; the list is only for rows
    // that have nothing else to run.
    if (row->do_fun)
        wants_log = row->do_fun(ch, argument);
    else if (row->subcommands)
        list_subcommands(ch, row, lookup.english_words);
    else
        log_warning("No action function for command %s (user input: %s)", words,
                    hidden ? HIDDEN_ARGUMENT : line);

    // The handler may have removed its own character, so valid is tested before ch is used again.
    // Testing logged keeps a command that was logged beforehand from getting a second line.
    if (wants_log && !logged && ch->valid)
        log_player_command(ch, words, hidden ? nullptr : argument_copy.c_str());
    // Plain memset on a string about to be destroyed could be optimised away; explicit_bzero is
    // not.
    if (hidden)
        explicit_bzero(argument_copy.data(), argument_copy.size());
    clear_core_info(false);
    if (confirm_before && ch->valid && ch->pcdata)
        ch->pcdata->confirm = 0;
    mud_state &= ~MUD_COMMAND_BITS;
    form_view_set(true);
    crash_command_line[0] = '\0';
    return true;
}
