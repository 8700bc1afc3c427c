#include "ban.h"

#include <re2/re2.h>

#include <cstdio>
#include <memory>
#include <string>

#include "codepage.h"
#include "comm.h"
#include "fread.h"
#include "mem.h"
#include "paths.h"
#include "strutil.h"
#include "util.h"
#include "wiznet.h"

BAN_DATA* ban_list;

struct BanMatcher {
    // Null when the pattern does not compile.
    std::unique_ptr<RE2> regex;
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

// Patterns and texts are matched as UTF-8, so that Cyrillic letters fold
// their case as Latin ones do.
std::string as_utf8(const char* text)
{
    return convert_text(cp1251_to_utf8, text);
}

// Patterns are compiled once, by an engine whose time grows only with the
// text, so that no rule can hold the loop. A pattern that does not compile
// stays without a regex: it is logged here once with its line and reported
// whenever a check reaches it.
BanMatcher& matcher_of(BAN_DATA* rule)
{
    if (!rule->matcher) {
        rule->matcher = new BanMatcher;
        RE2::Options options;
        options.set_case_sensitive(false);
        options.set_log_errors(false);
        auto regex = std::make_unique<RE2>(as_utf8(rule->pattern.c_str()), options);
        if (regex->ok())
            rule->matcher->regex = std::move(regex);
        else if (rule->line > 0)
            log("Ban rule '%s' (%s line %d) cannot be used: %s", rule->pattern.c_str(), ban_file_path().c_str(),
                rule->line, regex->error().c_str());
        else
            log("Ban rule '%s' cannot be used: %s", rule->pattern.c_str(), regex->error().c_str());
    }
    return *rule->matcher;
}

// The whole text must match.
bool whole_match(const RE2& regex, const char* text)
{
    return text && RE2::FullMatch(as_utf8(text), regex);
}

void announce(const char* text)
{
    // Patterns, names and host names are outside text: never a format.
    wiznet_text(text, nullptr, WIZ_BANNED, 0, 0);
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
        rule->line = file_context().line;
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
