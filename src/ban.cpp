#include "ban.h"

#include <cstdio>
#include <memory>
// GCC 12 with the sanitizers warns inside the library's regex compiler.
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#pragma GCC diagnostic pop
#include <string>

#include "comm.h"
#include "fread.h"
#include "mem.h"
#include "paths.h"
#include "strutil.h"
#include "util.h"
#include "wiznet.h"

BAN_DATA* ban_list;

namespace {

// Case folding by the cp1251 rules, so that Cyrillic names fold too.
struct Cp1251RegexTraits : std::regex_traits<char> {
    char translate_nocase(char c) const { return lower_char(c); }
};

} // namespace

struct BanMatcher {
    // Null when the pattern does not compile.
    std::unique_ptr<std::basic_regex<char, Cp1251RegexTraits>> regex;
};

BAN_DATA::BAN_DATA(const char* text) : pattern(text)
{
    FF_ALLOCATOR::instance().inc_object_count(MC_BAN_DATA);
}

BAN_DATA::~BAN_DATA()
{
    FF_ALLOCATOR::instance().dec_object_count(MC_BAN_DATA);
    delete matcher;
}

namespace {

std::string ban_file_path()
{
    return std::string(mud.path[PATH_DATA_DIR]) + mud.path[PATH_BAN_FILE];
}

// Patterns are compiled once; a pattern that does not compile stays
// without a regex and is reported whenever a check reaches it.
BanMatcher& matcher_of(BAN_DATA* rule)
{
    if (!rule->matcher) {
        rule->matcher = new BanMatcher;
        try {
            rule->matcher->regex = std::make_unique<std::basic_regex<char, Cp1251RegexTraits>>(
                rule->pattern.c_str(), std::regex::ECMAScript | std::regex::icase);
        } catch (const std::regex_error&) {
            rule->matcher->regex.reset();
        }
    }
    return *rule->matcher;
}

// The whole text must match. A pattern too costly for this text counts as
// no match rather than ending the server.
bool whole_match(const std::basic_regex<char, Cp1251RegexTraits>& regex, const char* text)
{
    if (!text)
        return false;
    try {
        return std::regex_match(text, regex);
    } catch (const std::regex_error&) {
        return false;
    }
}

void announce(const char* text)
{
    // Patterns, names and host names are outside text: never a format.
    wiznet_broadcast("$t", nullptr, text, WIZ_BANNED, 0, 0);
}

} // namespace

void load_bans()
{
    const std::string path = ban_file_path();
    FILE* fp = fopen(path.c_str(), "r");
    if (!fp)
        return;
    strzcpy(file_context().name, sizeof file_context().name, path.c_str());
    file_context().line = 1;
    while (const char* word = fread_word_or_end(fp)) {
        auto* rule = new (__FILE__, __LINE__) BAN_DATA(word);
        rule->level = int32_t(fread_int64(fp));
        rule->target = fread_flag_number(fp);
        rule->from = int32_t(fread_int64(fp));
        rule->to = int32_t(fread_int64(fp));
        fread_skip_line(fp);
        rule->next = ban_list;
        ban_list = rule;
    }
    fclose(fp);
    clear_file_context();
}

bool check_ban(DESCRIPTOR_DATA* d, int64_t target)
{
    int number = 1;
    for (BAN_DATA* rule = ban_list, *next; rule; rule = next) {
        next = rule->next;
        if (rule->target != target) {
            number++;
            continue;
        }
        if (rule->to > 0 && rule->to < current_time) {
            char text[1024];
            snprintf(text, sizeof text, "Ban rule %d (%s) expired", number, rule->pattern.c_str());
            announce(text);
            ban_remove(rule);
            continue;
        }
        const BanMatcher& matcher = matcher_of(rule);
        if (!matcher.regex) {
            log("Error in check_ban: regex filter mask has wrong!");
            number++;
            continue;
        }
        const char* name = d->character ? d->character->name : nullptr;
        if (whole_match(*matcher.regex, name) || whole_match(*matcher.regex, d->host) ||
            whole_match(*matcher.regex, d->ip)) {
            char text[1024];
            snprintf(text, sizeof text, "%s@%s is banned by rule %d", name ? name : "(name not loaded yet)",
                     d->host ? d->host : "", number);
            announce(text);
            return true;
        }
        number++;
    }
    return false;
}

void ban_remove(BAN_DATA* rule)
{
    BAN_DATA** link = &ban_list;
    while (*link && *link != rule)
        link = &(*link)->next;
    if (*link)
        *link = rule->next;
    else
        log_bug("SLLIST_DEL: Previous item not found. Parameters: %s, %s, %s, %s, %s", "BAN_DATA", "ban_list", "this",
                "ban_list", "next");
    delete rule;
}
