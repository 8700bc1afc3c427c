// Prompts, the description, the title, wimpy, the pager and sending
// followers away.
#include "settings_commands.h"

#include <cstdlib>
#include <cstring>

#include "act.h"
#include "arguments.h"
#include "comm.h"
#include "editor.h"
#include "find.h"
#include "group.h"
#include "handlers.h"
#include "keywords.h"
#include "mem.h"
#include "strutil.h"
#include "util.h"

namespace {

// "prompt all" stores this text as it stands. It skips prompt_from, so it is neither cut nor given
// a trailing blank.
const char* const DEFAULT_PROMPT = "{c<{w%h{c/{R%H{chp {w%m{c/{B%M{cmana {w%v{c/{y%V{cmv {w%e{c> {R%B %S{w";

// text_differs answers true for a mismatch, hence the negations. The callers pass the whole
// argument rather than its first word, so "on" followed by more text is not the switch but a new
// prompt.
bool word_is(const char* typed, const char* english, const char* russian)
{
    return !text_differs(typed, english) || !text_differs(typed, russian);
}

// A typed prompt as it is kept: cut, with a blank before the command
// unless it ends in a line break.
String prompt_from(const char* typed)
{
    // The cut comes first and the blank is added afterwards, so a long prompt may be kept as
    // PROMPT_MAX + 1 bytes, 151 in all.
    String text(typed, std::min(strlen(typed), size_t(PROMPT_MAX)));
    const size_t length = text.length();
    // The length test keeps the pointer from going before the start of a text shorter than two
    // bytes. "%h%c" is kept unchanged, while "%h" becomes "%h ".
    if (length < 2 || strcmp(text.c_str() + length - 2, "%c") != 0)
        text += " ";
    return text;
}

} // namespace

// The words "on" and "off" switch only the CONFIG_PROMPT bit and leave the text alone. Storing a
// text does the reverse: a player who has switched the prompt off keeps it off after typing a new
// one.
bool do_prompt(CHAR_DATA* ch, char* argument)
{
    if (!ch->pcdata)
        return false;
    PC_DATA* pc = ch->pcdata;
    argument = skip_blanks(argument);
    if (!*argument) {
        // Prompts are echoed through escape_colour_codes so that the player reads the codes he
        // typed instead of seeing their effect.
        print_to_char(ch, "Текущий статус (prompt): %s\r\n", escape_colour_codes(pc->prompt.c_str()));
        return false;
    }
    if (word_is(argument, "on", "да")) {
        pc->config |= CONFIG_PROMPT;
        write_to_char("Ты теперь будешь видеть статус (prompt).\r\n", ch);
        return false;
    }
    if (word_is(argument, "off", "нет")) {
        pc->config &= ~CONFIG_PROMPT;
        write_to_char("Ты больше не будешь видеть статус (prompt).\r\n", ch);
        return false;
    }
    // The switch words have been dealt with above, so whatever is left is either the default or a
    // prompt text.
    const String text = word_is(argument, "all", "все") ? String(DEFAULT_PROMPT) : prompt_from(argument);
    print_to_char(ch, "Старый статус (prompt): %s\r\n", escape_colour_codes(pc->prompt.c_str()));
    pc->prompt = text;
    print_to_char(ch, "Новый статус (prompt): %s\r\n", escape_colour_codes(pc->prompt.c_str()));
    return false;
}

// There is no on/off bit here: an empty battle_prompt is what counts as having none. That is why
// "remove" simply empties the string and why the texts below test its length.
bool do_battleprompt(CHAR_DATA* ch, char* argument)
{
    if (!ch->pcdata)
        return false;
    PC_DATA* pc = ch->pcdata;
    argument = skip_blanks(argument);
    if (!*argument) {
        print_to_char(ch, "Текущий бойстатус (battleprompt): %s\r\n",
                      pc->battle_prompt.length() ? escape_colour_codes(pc->battle_prompt.c_str()) : "нет");
        return false;
    }
    if (word_is(argument, "remove", "убрать")) {
        pc->battle_prompt = String();
        write_to_char("Бойстатус (battleprompt) стёрт.\r\n", ch);
        return false;
    }
    // prompt_from adds a blank to anything not ending in "%c", so the stored text has at least one
    // character and cannot be mistaken for a removed battle prompt.
    const String text = prompt_from(argument);
    if (pc->battle_prompt.length())
        print_to_char(ch, "Старый бойстатус (battleprompt): %s\r\n", escape_colour_codes(pc->battle_prompt.c_str()));
    pc->battle_prompt = text;
    print_to_char(ch, "Новый бойстатус (battleprompt): %s\r\n", escape_colour_codes(pc->battle_prompt.c_str()));
    return false;
}

// The argument merely asks for the editor; its words do not become part of the description. The
// editor is handed the address of the field, so nothing is stored by this command itself.
bool do_description(CHAR_DATA* ch, char* argument)
{
    if (*skip_blanks(argument)) {
        start_text_editor(ch, &ch->description);
        return false;
    }
    write_to_char("Твоё описание:\r\n", ch);
    write_to_char(ch->description.length() ? ch->description.c_str() : "(None).\r\n", ch);
    return false;
}

// The title is checked in full before replace_string is called, so a refused title leaves the old
// one in place.
bool do_title(CHAR_DATA* ch, char* argument)
{
    if (ch->is_npc() || !ch->pcdata)
        return false;
    argument = skip_blanks(argument);
    if (!*argument) {
        write_to_char("Сменить титул на что?\r\n", ch);
        return false;
    }
    // Codes that would reach into the reader's own settings.
    for (const char* p = strchr(argument, '{'); p; p = strchr(p + 1, '{')) {
        // Looking at p[1] is valid even when the brace is the last character, because it is then
        // the terminating null and matches nothing. The search resumes one character on, so "{{/"
        // is refused too, at its second brace.
        if (p[1] == '*' || p[1] == '/' || p[1] == '\\') {
            write_to_char("В титуле применены недопустимые символы.\r\n", ch);
            return false;
        }
    }
    replace_string(ch->pcdata->title, argument);
    write_to_char("Титул изменён.\r\n", ch);
    return false;
}

// Accepts 0 to 50 percent, both ends included. A word that atoi cannot read counts as 0, and both
// refusals leave the old value in place.
bool do_wimpy(CHAR_DATA* ch, char* argument)
{
    char word[256];
    split_first_word(argument, word);
    if (!word[0]) {
        print_to_char(ch, "Ты пытаешься убегать при %d%% здоровья.\r\n", ch->wimpy);
        return false;
    }
    const int wimpy = atoi(word);
    if (wimpy < 0) {
        write_to_char("Твоё мужество превосходит мудрость.\r\n", ch);
        return false;
    }
    if (wimpy > 50) {
        write_to_char("Странное малодушие посетило тебя.\r\n", ch);
        return false;
    }
    ch->wimpy = wimpy;
    print_to_char(ch, "Ты пытаешься убегать (Wimp) при %d%% здоровья.\r\n", wimpy);
    return false;
}

// The stored number is two less than the one the player types and sees: 24 is kept as 22 and shown
// as 24 again. A stored 0 means the pager is off, which the lower limit of 10 keeps distinct from
// a real page, whose smallest stored value is 8.
bool do_scroll(CHAR_DATA* ch, char* argument)
{
    if (!ch->pcdata)
        return false;
    char word[256];
    split_first_word(argument, word);
    // The pager keeps two lines for the prompt and its own question.
    if (!word[0]) {
        if (ch->pcdata->lines)
            print_to_char(ch, "Количество строк в странице при листании равно %d.\r\n", ch->pcdata->lines + 2);
        else
            write_to_char("Листание сейчас отключено.\r\n", ch);
        return false;
    }
    // This must come before atoi, which turns a plain word into 0 and would switch the pager off.
    if (!is_signed_number(word)) {
        write_to_char("Надо указать число.\r\n", ch);
        return false;
    }
    const int lines = atoi(word);
    if (lines == 0) {
        ch->pcdata->lines = 0;
        write_to_char("Листание отключено.\r\n", ch);
        return false;
    }
    if (lines < 10 || lines > 100) {
        write_to_char("Надо указать число строк от 10 до 100 или 0.\r\n", ch);
        return false;
    }
    // Whoever reads this field must add the two lines back before showing it, as the query above
    // does.
    ch->pcdata->lines = lines - 2;
    print_to_char(ch, "Количество строк в странице теперь равно %d.\r\n", lines);
    return false;
}

// The cases run from special to general: the whole following, the pet, a charmed follower, then an
// ordinary one. The first three are handed to helpers, and only the last is taken apart here.
bool do_stopfollow(CHAR_DATA* ch, char* argument)
{
    if (ch->affected_by & AFF_CHARM) {
        write_to_char("Ты не можешь этого сделать - тобой управляют.\r\n", ch);
        return false;
    }
    char word[256];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("От кого ты хочешь избавиться?\r\n", ch);
        return false;
    }
    // Tested before the room is searched, so the word for everybody is not looked up as somebody's
    // name.
    if (keyword_matches(ch, word_after_dash(word), "-all|-все|-всех")) {
        stop_all_followers(ch);
        abandon_pet(ch);
        return false;
    }
    CHAR_DATA* victim = find_char_in_room(ch, word, FIND_TELL, '4');
    if (!victim)
        return false;
    if (victim == ch) {
        write_to_char("Хочешь избавиться от себя???\r\n", ch);
        return false;
    }
    // The pet is let go through abandon_pet, so it has to be caught before the general tests on
    // master and charm below.
    if (victim == ch->pet) {
        abandon_pet(ch);
        return false;
    }
    if (victim->master != ch) {
        act(ch, nullptr, victim, TO_CHAR, POS_DEAD, "$N не следует за тобой.");
        return false;
    }
    // A charmed follower goes through unfollow instead of the plain clearing of master and leader
    // further down.
    if (victim->affected_by & AFF_CHARM) {
        unfollow(victim);
        return false;
    }
    // The dismount runs while the victim still follows ch; the tie is cut afterwards.
    if (ch->rider == victim)
        run_with_copy(ch, do_dismount, "");
    act(ch, nullptr, victim, TO_VICT, POS_RESTING, "Ты более не следуешь за $ct.");
    act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "$Ci более не следует за тобой.");
    // master is cleared before the group is left, and leader last, after group_leave_all has run
    // with the old leader still set.
    victim->master = nullptr;
    // Who follows nobody is in nobody's group either.
    group_leave_all(victim, nullptr, nullptr, nullptr);
    victim->leader = nullptr;
    return false;
}
