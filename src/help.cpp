/*
 * Finds help entries by keyword and sends them to players, or to a connection before it has a
 * character. The player commands go through find_help, which splits the text into a name and an
 * optional number, picks an entry by number or by plain search, and tells the player when there is
 * none. Searches walk the list from help_first, so the order of entries decides which one a number
 * or a connection gets.
 */
#include "help.h"

#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "stats.h"
#include "strutil.h"
#include "util.h"

#include <cstdio>

namespace {

constexpr int REMEMBERED_MATCHES = 20;
constexpr const char* SERVER_REVISION = "2900";

const char* help_keywords(const HELP_DATA* help)
{
    return help->keyword ? help->keyword : "";
}

// A keyword phrase of the entry equal to the text, case ignored; a quoted
// phrase counts as one.
bool help_phrase_equals(const HELP_DATA* help, const String& text)
{
    // A copy is taken because first_word consumes it phrase by phrase; an empty phrase means the
    // keywords have run out.
    String rest(help_keywords(help)), phrase;
    for (;;) {
        first_word(rest, phrase);
        if (phrase.length() == 0)
            return false;
        if (!text_differs(phrase.c_str(), text.c_str()))
            return true;
    }
}

enum class HelpMatch { NONE, PREFIX, EXACT };

HelpMatch help_match(const HELP_DATA* help, const String& text)
{
    // Tested first because a whole phrase can also pass the looser keyword match, and
    // searched_help must tell the two apart.
    if (help_phrase_equals(help, text))
        return HelpMatch::EXACT;
    return string_matches_keywords(text, String(help_keywords(help))) ? HelpMatch::PREFIX : HelpMatch::NONE;
}

const char* summary_entry_name(CHAR_DATA* ch)
{
    return is_russian(ch) ? "rus_summary" : "eng_summary";
}

// Counts down over the matches the player may read: for 3.word the number falls to 2, 1 and then 0
// at the third match, which is returned. Exact and prefix matches count alike. The number must
// start above zero, as find_help ensures.
HELP_DATA* numbered_help(CHAR_DATA* ch, const String& text, int number)
{
    const int trust = trust_level(ch);
    for (HELP_DATA* help = help_first; help; help = help->next) {
        // A negative level hides an entry from plain searches only.
        if (trust < (help->level < 0 ? 0 : help->level))
            continue;
        if (help_match(help, text) != HelpMatch::NONE && --number == 0)
            return help;
    }
    return nullptr;
}

// Plain search: one match, or one exact match among several, is the entry;
// several otherwise are listed for the player to pick by number.
HELP_DATA* searched_help(CHAR_DATA* ch, const String& text, bool* listed)
{
    const int trust = trust_level(ch);
    HELP_DATA* matches[REMEMBERED_MATCHES];
    int count = 0, exact_count = 0;
    HELP_DATA* exact = nullptr;
    bool more = false;
    for (HELP_DATA* help = help_first; help; help = help->next) {
        // A negative level still carries a required trust, shifted by one so that zero can be
        // expressed: -1 needs trust 0, -52 needs 51.
        const int level = help->level < 0 ? -help->level - 1 : help->level;
        if (trust < level)
            continue;
        const HelpMatch match = help_match(help, text);
        if (match == HelpMatch::NONE)
            continue;
        // Checked before storing, so exactly twenty matches fit without the closing line about
        // others; a twenty-first sets more and ends the walk.
        if (count == REMEMBERED_MATCHES) {
            more = true;
            break;
        }
        matches[count++] = help;
        if (match == HelpMatch::EXACT) {
            exact = help;
            ++exact_count;
        }
    }
    if (count == 0)
        return nullptr;
    if (count == 1)
        return matches[0];
    // A single whole-phrase match wins over entries that only share the prefix; two exact ones are
    // as ambiguous as none.
    if (exact_count == 1)
        return exact;

    const char* command_word = is_russian(ch) ? "справка" : "help";
    String list("{wНа данное слово найдены следующие подсказки:\r\n");
    for (int i = 0; i < count; ++i)
        list.appendf("{C%s %d.%s{w --> {W%s{w\r\n", command_word, i + 1, text.c_str(), help_keywords(matches[i]));
    if (more)
        list += "И другие...\r\n";
    list.appendf("Можно вызывать помощь с номером - например: {C%s 1.%s{w\r\n", command_word, text.c_str());
    write_to_char(list.c_str(), ch);
    *listed = true;
    // Null here is not a failed search: listed tells find_help that the player already has an
    // answer.
    return nullptr;
}

// The entry's text as shown: a leading dot keeps the blanks after it in
// the file and is not shown.
const char* help_shown_text(const HELP_DATA* help)
{
    const char* text = help->text.c_str();
    return text[0] == '.' ? text + 1 : text;
}

String help_page(CHAR_DATA* ch, const HELP_DATA* help)
{
    String page;
    if (trust_level(ch) > LEVEL_HERO && help->level > 0)
        page.appendf("Уровень доступа: %d.\r\n", help->level);
    page += help_shown_text(help);
    page += "{x";
    return page;
}

} // namespace

void help_to_descriptor(DESCRIPTOR_DATA* d, const char* keyword, bool mortals_only)
{
    // No trust is checked and no number parsed, as there may be no character; only mortals_only
    // narrows the choice.
    const String words(keyword ? keyword : "");
    for (HELP_DATA* help = help_first; help; help = help->next) {
        if (mortals_only && help->level > LEVEL_HERO)
            continue;
        if (!string_matches_keywords(words, String(help_keywords(help))))
            continue;
        write_text_to_desc(help_shown_text(help), d);
        return;
    }
    write_to_desc("Справок по этой теме не найдено.\r\n", d);
}

HELP_DATA* find_help(CHAR_DATA* ch, const char* text)
{
    if (!ch)
        return nullptr;
    if (!text || !*skip_blanks(text))
        text = summary_entry_name(ch);

    // The parser gets a writable copy, cut to the size of a target name, since the text may be a
    // literal.
    char copy[TargetSpec::NAME_SIZE];
    snprintf(copy, sizeof copy, "%s", text);
    TargetSpec target;
    target.parse(ch, copy, TARGET_PHRASE, '1');
    if (!target.usable) {
        write_to_char("На какую тему нужна подсказка?\r\n", ch);
        return nullptr;
    }
    const String name(target.name);
    bool listed = false;
    HELP_DATA* help =
        target.ordinal > 0 ? numbered_help(ch, name, target.ordinal) : searched_help(ch, name, &listed);
    // An entry without text counts as missing, so the player gets the message below instead of an
    // empty page.
    if (help && help->text.length() == 0)
        help = nullptr;
    if (!help && !listed) {
        String answer;
        answer.appendf("На слово %s подсказок нет.\r\n", name.c_str());
        write_to_char(answer.c_str(), ch);
    }
    return help;
}

bool show_help_entry(CHAR_DATA* ch, const char* keyword)
{
    HELP_DATA* help = find_help(ch, keyword);
    if (!help)
        return false;
    write_paged_to_char(help_page(ch, help).c_str(), ch);
    return true;
}

bool do_help(CHAR_DATA* ch, char* argument)
{
    show_help_entry(ch, argument && *skip_blanks(argument) ? argument : summary_entry_name(ch));
    return false;
}

bool do_motd(CHAR_DATA* ch, char*)
{
    show_help_entry(ch, is_russian(ch) ? "rus_motd" : "eng_motd");
    return false;
}

bool do_imotd(CHAR_DATA* ch, char*)
{
    // The revision closes the same page as the message.
    HELP_DATA* help = find_help(ch, "imotd");
    // Without an entry the page still goes out with the revision alone, after the message
    // find_help has sent.
    String page = help ? help_page(ch, help) : String();
    page.appendf("\r\n{DРевизия сервера: {W%s\r\n\r\n{x", SERVER_REVISION);
    write_paged_to_char(page.c_str(), ch);
    return false;
}

bool do_rules(CHAR_DATA* ch, char*)
{
    show_help_entry(ch, "rules");
    return false;
}

bool do_wizlist(CHAR_DATA* ch, char*)
{
    show_help_entry(ch, "wizlist");
    return false;
}

bool do_credits(CHAR_DATA* ch, char*)
{
    show_help_entry(ch, "velm");
    return false;
}
