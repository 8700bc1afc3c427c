/*
 * Checks text against a list of banned words, penalises the character who used one and keeps a
 * record of the penalties it gave. Words are held lower-cased, sorted and without duplicates,
 * since both lookup and insertion use binary search. A hit in check_text goes on to impose, which
 * sets the penalty and then adds a rule to the record. Words and rules share one XML file, which
 * is rewritten whole whenever a command or a penalty changes either list. The do_ functions at the
 * end pass player commands to the single shared Censor.
 */
#include "censor.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "arguments.h"
#include "comm.h"
#include "grammar.h"
#include "handlers.h"
#include "mem.h"
#include "paths.h"
#include "penalty.h"
#include "stats.h"
#include "strutil.h"
#include "tables.h"
#include "util.h"
#include "xml.h"

namespace {

constexpr int LEVEL_IMMORTAL_LOWEST = 102;
constexpr int64_t SECONDS_PER_DAY = 86400;

// The text is lower-cased the same way, so a word stored otherwise would
// never match.
String lowered(const char* text)
{
    // Null text gives an empty key rather than a failure.
    std::string out = text ? text : "";
    for (char& c : out)
        c = lower_char(c);
    return String(out.c_str());
}

// The more penalty points already held, the longer the term: 15 gives one day, 16 and 30 give two,
// 31 gives three.
int days_for(int penalty_points)
{
    if (penalty_points < 16)
        return 1;
    return penalty_points <= 30 ? 2 : 3;
}

void put_child(XmlNode* parent, const char* name, const char* text)
{
    if (XmlNode* child = parent->add_child(name))
        child->set_text(text);
}

} // namespace

Censor& get_censor()
{
    // Built on the first call and shared by every caller afterwards.
    static Censor censor;
    return censor;
}

void Censor::clear()
{
    words_.clear();
    rules_.clear();
}

void Censor::load()
{
    XmlFile document(mud.path[PATH_CENSOR_FILE], mud.path[PATH_DATA_DIR]);
    XmlNode* root = document.root();
    // With no readable root, or a root of another name, the lists in memory stay as they are.
    if (!root || text_differs(root->name(), "censorship"))
        return;
    words_.clear();
    for (XmlNode* child : root->children()) {
        if (!text_differs(child->name(), "word")) {
            // A hand-edited file need not be in order, nor lower case.
            insert_word(child->text());
            continue;
        }
        if (text_differs(child->name(), "penalty"))
            continue;
        // Fields may come in any order; unknown ones are ignored and absent ones keep the defaults
        // of CensorRule.
        CensorRule rule;
        for (XmlNode* field : child->children()) {
            const char* name = field->name();
            if (!text_differs(name, "name"))
                rule.name = field->text();
            else if (!text_differs(name, "phrase"))
                rule.phrase = field->text();
            else if (!text_differs(name, "type"))
                rule.type = field->text();
            else if (!text_differs(name, "time_set"))
                rule.time_set = field->int_value();
            else if (!text_differs(name, "duration"))
                rule.duration = field->int_text();
        }
        rules_.push_back(rule);
    }
}

// Returns what the document's save gave; a negative number means failure, which is also logged.
// The lists in memory are kept either way.
int Censor::save()
{
    XmlFile document;
    XmlNode* root = document.set_root("censorship");
    for (const String& word : words_)
        put_child(root, "word", word.c_str());
    for (const CensorRule& rule : rules_) {
        XmlNode* entry = root->add_child("penalty");
        if (!entry)
            continue;
        put_child(entry, "name", rule.name.c_str());
        put_child(entry, "phrase", rule.phrase.c_str());
        put_child(entry, "type", rule.type.c_str());
        char number[32];
        snprintf(number, sizeof number, "%" PRId64, rule.time_set);
        put_child(entry, "time_set", number);
        snprintf(number, sizeof number, "%d", rule.duration);
        put_child(entry, "duration", number);
    }
    const int written = document.save(mud.path[PATH_CENSOR_FILE], mud.path[PATH_DATA_DIR]);
    if (written < 0)
        log_bug("Censor::save: %s%s was not saved.", mud.path[PATH_DATA_DIR], mud.path[PATH_CENSOR_FILE]);
    return written;
}

bool Censor::check_text(CHAR_DATA* ch, const char* text, int kind)
{
    // Characters with a trust of 102 or more are never checked.
    if (!ch || !text || trust_level(ch) >= LEVEL_IMMORTAL_LOWEST)
        return false;
    // Only the blank separates words: "слово!" is another word.
    const std::string whole = text;
    size_t start = 0;
    // The bound is inclusive so that start, set one past the last word's end, finishes the loop.
    // "ab  cd" gives "ab" at 0, an empty piece at 3 that is skipped, "cd" at 4, and then start is
    // 7, beyond the size of 6. The first banned word decides; the rest is not read.
    while (start <= whole.size()) {
        size_t end = whole.find(' ', start);
        if (end == std::string::npos)
            end = whole.size();
        if (end > start && find_word(whole.substr(start, end - start).c_str()) >= 0)
            return impose(ch, text, kind);
        start = end + 1;
    }
    return false;
}

bool Censor::impose(CHAR_DATA* ch, const char* text, int kind)
{
    // The answer is still true here: the text was caught, but nobody is penalised. The range test
    // also guards the index into penalty_table below.
    if (kind == CENSOR_NO_PENALTY || ch->is_npc() || !ch->pcdata || kind < 0 || kind >= PENALTY_COUNT)
        return true;
    // Taken from the points held before this penalty is added: with 20 points the term is two
    // days, ending at current_time + 172800.
    const int days = days_for(ch->pcdata->penalty_points);
    CensorRule rule;
    char name[GRAM_TEXT_SIZE];
    rule.name = gram_string(name, ch->short_descr, 'v');
    rule.phrase = text;
    rule.type = penalty_table[kind].name;
    rule.time_set = current_time;
    rule.duration = days;
    // The rule is recorded and saved only once the penalty has been set, so a refused one leaves
    // no trace in the list.
    if (!add_penalty(ch, nullptr, current_time + days * SECONDS_PER_DAY, kind, text, true))
        return false;
    rules_.push_back(rule);
    save();
    return true;
}

void Censor::expire_rules()
{
    Vector<CensorRule> kept;
    // A rule is kept through the very second its term ends. Only the record is dropped here; the
    // character's penalty is not touched.
    for (const CensorRule& rule : rules_)
        if (rule.time_set + int64_t(rule.duration) * SECONDS_PER_DAY >= current_time)
            kept.push_back(rule);
    // Nothing expired, so the file is not rewritten.
    if (kept.size() == rules_.size())
        return;
    rules_ = kept;
    save();
}

// Gives the word's index in words_, or -1. The binary search is valid only while words_ stays
// sorted, which is why words enter through insert_word.
int Censor::find_word(const char* word) const
{
    const String key = lowered(word);
    const String* at = std::lower_bound(words_.begin(), words_.end(), key);
    return at != words_.end() && *at == key ? int(at - words_.begin()) : -1;
}

int Censor::insert_word(const char* word)
{
    const String key = lowered(word);
    const String* at = std::lower_bound(words_.begin(), words_.end(), key);
    // The index is computed before the insertion, which may move the storage that the pointer
    // refers to. A word already present is not added again, and its existing index is returned.
    const unsigned index = unsigned(at - words_.begin());
    if (at == words_.end() || !(*at == key))
        words_.insert(index, key);
    return int(index);
}

void Censor::add_word(CHAR_DATA* ch, const char* word)
{
    if (!word || !word[0])
        return;
    // Looked up first only to tell the character; insert_word would ignore the duplicate silently.
    if (find_word(word) >= 0) {
        write_to_char("Это слово уже присутствует в словаре.\r\n", ch);
        return;
    }
    insert_word(word);
    save();
    write_to_char("Ok.\r\n", ch);
}

void Censor::remove_word(CHAR_DATA* ch, const char* word)
{
    // A null or empty word is answered like an unknown one.
    const int index = word && word[0] ? find_word(word) : -1;
    if (index < 0) {
        write_to_char("Это слово не найдено в словаре.\r\n", ch);
        return;
    }
    words_.remove(unsigned(index), 1);
    save();
    write_to_char("Ok.\r\n", ch);
}

void Censor::list_words(CHAR_DATA* ch) const
{
    std::string text = "Список ругательств:\r\n\r\n";
    int number = 0;
    for (const String& word : words_)
        text += std::to_string(++number) + ". " + literal_dollars(word.c_str()) + "\r\n";
    const int count = int(words_.size());
    // The three endings produce слово, слова and слов to suit the count.
    text += "\r\nВсего " + std::to_string(count) + " слов" + plural_form(count, "о", "а", "") + ".\r\n";
    write_paged_to_char(text.c_str(), ch);
}

void Censor::list_rules(CHAR_DATA* ch) const
{
    std::string text = "Список наказаний, поставленных автоматической цензурой:\r\n\r\n";
    int number = 0;
    for (const CensorRule& rule : rules_) {
        const char* set = time_to_text(time_t(rule.time_set));
        // Copied into a string before time_to_text is called again, so the first date survives
        // even if both calls share a buffer.
        const std::string from = set ? set : "";
        // The end is not stored but worked out from the start and the term in days, as in
        // expire_rules.
        const char* until = time_to_text(time_t(rule.time_set + int64_t(rule.duration) * SECONDS_PER_DAY));
        text += std::to_string(++number) + ". {Y" + rule.type.c_str() + "{x поставлен {W" + rule.name.c_str() +
                "{x с " + from + " до " + (until ? until : "") + " за '" + literal_dollars(rule.phrase.c_str()) +
                "'.\r\n";
    }
    const int count = int(rules_.size());
    text += "\r\nВсего поставлено " + std::to_string(count) + " наказани" + plural_form(count, "е", "я", "й") +
            ".\r\n";
    write_to_char(text.c_str(), ch);
}

bool do_censor_penalties(CHAR_DATA* ch, char*)
{
    get_censor().list_rules(ch);
    return false;
}

bool do_censor_list(CHAR_DATA* ch, char*)
{
    get_censor().list_words(ch);
    return false;
}

bool do_censor_add(CHAR_DATA* ch, char* argument)
{
    char word[1024];
    // Only the first word of the argument is used; an entry with a blank in it could never match,
    // since check_text splits at blanks.
    split_first_word(argument, word);
    get_censor().add_word(ch, word);
    return false;
}

bool do_censor_remove(CHAR_DATA* ch, char* argument)
{
    char word[1024];
    split_first_word(argument, word);
    get_censor().remove_word(ch, word);
    return false;
}
