// The command prefix and aliases applied to a connection's line before it
// is interpreted, and the commands that define aliases.
#include <cstring>

#include "arguments.h"
#include "comm.h"
#include "handlers.h"
#include "interp.h"
#include "keywords.h"
#include "mem.h"
#include "strutil.h"
#include "util.h"

// Turns a raw input line into the one passed to interpret, and edits the player's alias table used
// on the way. substitute_alias first puts the player's prefix in front, then replaces the first
// word if it names an alias; do_alias and do_unalias change the table. The table is two parallel
// arrays, alias and alias_sub, filled from slot 0 without gaps. Searches stop at the first empty
// name, so a new entry goes into the first free slot and a deletion must close its gap.
unsigned long dispatched_lines;

namespace {

constexpr size_t LINE_LIMIT = 1024;
constexpr size_t EXPANSION_SIZE = 4608;
// Never expanded, and never usable as alias names, so a player can always
// reach the commands that undo a bad alias.
const char* const PROTECTED_WORDS = "alias|алиас|unalias|аналиас|prefix|префикс|delete|стереться";

// The player whose aliases apply: the connection's own, also while switched.
PC_DATA* alias_owner(CHAR_DATA* ch)
{
    CHAR_DATA* owner = ch->desc ? ch->desc->original() : ch;
    // Null for a creature with no player behind it; do_alias and do_unalias then return without a
    // message.
    return owner && owner->is_pc() ? owner->pcdata : nullptr;
}

int alias_count(const PC_DATA* pc)
{
    int count = 0;
    while (count < MAX_ALIAS && pc->alias[count][0])
        ++count;
    return count;
}

bool is_protected_word(CHAR_DATA* ch, char* line)
{
    char word[LINE_LIMIT];
    split_first_word(line, word);
    return keyword_matches(ch, word, PROTECTED_WORDS);
}

// Double quotes pair outside single quotes and single quotes outside double
// ones, up to the end of the text or of its first line.
bool quotes_balance(const char* text)
{
    // A quote of one kind inside the other is plain text: "it's" balances because the apostrophe
    // is met while in_double is set, but 'it's' ends with in_single still set.
    bool in_double = false;
    bool in_single = false;
    for (const char* p = text; *p && *p != '\n'; ++p) {
        if (*p == '"' && !in_single)
            in_double = !in_double;
        else if (*p == '\'' && !in_double)
            in_single = !in_single;
    }
    return !in_double && !in_single;
}

// The slot whose name equals the word without regard to case, or -1.
int find_alias_any_case(const PC_DATA* pc, const char* name)
{
    for (int i = 0; i < MAX_ALIAS && pc->alias[i][0]; ++i)
        if (!text_differs(pc->alias[i], name))
            return i;
    return -1;
}

// Unlike find_alias_any_case, this tells case apart. do_alias looks without case, so defining KK
// again changes an existing kk, yet only a typed kk is expanded or deleted.
int find_alias_exact(const PC_DATA* pc, const char* name)
{
    for (int i = 0; i < MAX_ALIAS && pc->alias[i][0]; ++i)
        if (strcmp(pc->alias[i], name) == 0)
            return i;
    return -1;
}

void list_aliases(CHAR_DATA* ch, const PC_DATA* pc)
{
    if (!pc->alias[0][0]) {
        write_to_char("Ни один alias не определён.\r\n", ch);
        return;
    }
    write_to_char("Список alias:\r\n", ch);
    for (int i = 0; i < MAX_ALIAS && pc->alias[i][0] && pc->alias_sub[i][0]; ++i)
        print_to_char(ch, "    %s:  %s\r\n", pc->alias[i], pc->alias_sub[i]);
}

} // namespace

bool substitute_alias(DESCRIPTOR_DATA* d, char* line)
{
    // Counted before the character check, so lines from a connection without a character are
    // included.
    ++dispatched_lines;
    CHAR_DATA* ch = d->character;
    if (!ch)
        return false;
    CHAR_DATA* owner = d->original();

    // The extra byte holds the terminator, as prefix, blank and line may together fill exactly
    // 1024 bytes. This buffer and expanded are declared at function level because line may point
    // into them until interpret returns.
    char prefixed[LINE_LIMIT + 1];
    if (owner->prefix && owner->prefix[0] && prefix_differs("prefix", line)) {
        const size_t prefix_length = strlen(owner->prefix);
        const size_t line_length = strlen(line);
        // A 20-byte prefix leaves room for a line of 1003 bytes. A longer line goes on without the
        // prefix, and aliases still apply to it.
        if (prefix_length + 1 + line_length > LINE_LIMIT) {
            write_to_char("Line too long, prefix not processed.\r\n", ch);
        } else {
            memcpy(prefixed, owner->prefix, prefix_length);
            prefixed[prefix_length] = ' ';
            memcpy(prefixed + prefix_length + 1, line, line_length + 1);
            line = prefixed;
        }
    }

    const PC_DATA* pc = owner->is_pc() ? owner->pcdata : nullptr;
    char expanded[EXPANSION_SIZE];
    // The word looked up is the first one after prefixing: with the prefix "say" and the line
    // "hi", it is "say" that may be an alias.
    if (pc && pc->alias[0][0] && !is_protected_word(ch, line)) {
        char word[LINE_LIMIT];
        const char* rest = split_first_word(line, word);
        const int slot = find_alias_exact(pc, word);
        if (slot >= 0) {
            // The body is not searched for aliases again, so one whose body begins with its own
            // name expands just once.
            snprintf(expanded, sizeof expanded, "%s%s%s", pc->alias_sub[slot], rest && *rest ? " " : "",
                     rest ? rest : "");
            // A result of 1024 bytes or more is cut to 1023 and still run.
            if (strlen(expanded) >= LINE_LIMIT) {
                expanded[LINE_LIMIT - 1] = '\0';
                write_to_char("Alias substitution too long. Truncated.\r\n", ch);
            }
            line = expanded;
        }
    }
    return interpret(ch, line, false);
}

bool do_alias(CHAR_DATA* ch, char* argument)
{
    PC_DATA* pc = alias_owner(ch);
    if (!pc)
        return false;
    argument = skip_blanks(argument);
    if (!*argument) {
        list_aliases(ch, pc);
        return false;
    }

    // The name is taken as typed, quotes included, so that quoted names are
    // refused rather than unquoted.
    char name[LINE_LIMIT];
    size_t length = 0;
    char* rest = argument;
    while (*rest && *rest != ' ' && length + 1 < sizeof name)
        name[length++] = *rest++;
    name[length] = '\0';
    // Drops what is left of a name cut at 1023 bytes, so that its tail does not become the start
    // of the body.
    while (*rest && *rest != ' ')
        ++rest;
    rest = skip_blanks(rest);

    if (keyword_matches(ch, name, PROTECTED_WORDS)) {
        write_to_char("Это слово нельзя использовать для alias.\r\n", ch);
        return false;
    }
    if (strchr(name, '"') || strchr(name, '\'')) {
        write_to_char("Слова с кавычками нельзя использовать для alias.\r\n", ch);
        return false;
    }

    const int existing = find_alias_any_case(pc, name);
    if (!*rest) {
        if (existing >= 0)
            print_to_char(ch, "%s alias для '%s'.\r\n", pc->alias[existing], pc->alias_sub[existing]);
        else
            write_to_char("Такой alias не определён.\r\n", ch);
        return false;
    }
    if (!quotes_balance(rest)) {
        write_to_char("Все кавычки, указанные в теле alias, должны быть закрыты!\r\n", ch);
        return false;
    }
    if (existing >= 0) {
        replace_string(pc->alias_sub[existing], rest);
        print_to_char(ch, "%s переопределено как '%s'.\r\n", pc->alias[existing], pc->alias_sub[existing]);
        return false;
    }
    // With no gaps in the table, the count is also the index of the first free slot.
    const int slot = alias_count(pc);
    if (slot >= MAX_ALIAS) {
        write_to_char("Извините, вы достигли предела по количеству alias.\r\n", ch);
        return false;
    }
    replace_string(pc->alias[slot], name);
    replace_string(pc->alias_sub[slot], rest);
    print_to_char(ch, "%s определено как '%s'.\r\n", pc->alias[slot], pc->alias_sub[slot]);
    return false;
}

bool do_unalias(CHAR_DATA* ch, char* argument)
{
    PC_DATA* pc = alias_owner(ch);
    if (!pc)
        return false;
    char word[LINE_LIMIT];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Какой alias удалить?\r\n", ch);
        return false;
    }
    const int slot = find_alias_exact(pc, word);
    if (slot < 0) {
        write_to_char("Такой alias не найден.\r\n", ch);
        return false;
    }
    // Both strings are kept aside because the shift overwrites their slot. The shift leaves the
    // last slot with a pointer that is also held elsewhere, so that slot gets the shared empty
    // string, which also marks the end of the table.
    char* name = pc->alias[slot];
    char* body = pc->alias_sub[slot];
    for (int i = slot; i + 1 < MAX_ALIAS; ++i) {
        pc->alias[i] = pc->alias[i + 1];
        pc->alias_sub[i] = pc->alias_sub[i + 1];
    }
    pc->alias[MAX_ALIAS - 1] = const_cast<char*>(shared_empty_string());
    pc->alias_sub[MAX_ALIAS - 1] = const_cast<char*>(shared_empty_string());
    release_string(name);
    release_string(body);
    write_to_char("Alias удалён.\r\n", ch);
    return false;
}
