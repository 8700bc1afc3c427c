// Classic area files: the section structure, the area header, helps,
// object limits and old-style programs, and the areas command.
#include "db2.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "arguments.h"
#include "comm.h"
#include "db.h"
#include "flags.h"
#include "fread.h"
#include "grammar.h"
#include "handlers.h"
#include "mem.h"
#include "newolc.h"
#include "old_triggers.h"
#include "stats.h"
#include "character.h"
#include "strutil.h"
#include "util.h"

// Loads classic area files into the area, help and prototype records, and prints the area list for
// a player. load_area_file takes a '#' and a section word at a time and lets read_section pick the
// reader, until a '$' word ends the file. An AREA or AREADATA section appends an area and makes it
// file_area; flags, events, programs and helps that follow are attached through that pointer, so
// the header has to come before them. file_area is cleared for each file, while area_last lives on
// and is the area that extend_area_vnums widens. do_areas only reads the finished list.
AREA_DATA* file_area;
HELP_AREA* help_area_first;

namespace {

constexpr int64_t AREA_LOADING = 0x4;
constexpr int64_t AREA_SPECIAL_LOADING = 0x10;

void append_area(AREA_DATA* area)
{
    // area_last and file_area name the same area after this, until the next file clears file_area
    // alone.
    append_head_tail(area_first, area_last, area);
    file_area = area;
}

// Section names and their readers; the file name is the area-list word.
void read_section(FILE* fp, const char* section, const char* file_name)
{
    struct Section {
        const char* name;
        void (*read)(FILE*);
    };
    // Two pairs of readers differ only in the case of their first letter: MOBILES goes to
    // load_mobiles, the full format, and MOBOLD to Load_mobiles, the older one with its stats
    // taken from the level.
    static const Section sections[] = {
        {"AREA", load_area},
        {"AREADATA", load_areadata},
        {"EVENTS", load_events},
        {"MOBOLD", Load_mobiles},
        {"MOBILES", load_mobiles},
        {"MOBPROGS", [](FILE* f) { Load_progs(f, 'M'); }},
        {"OBJECTS", Load_objects},
        {"OBJPROGS", [](FILE* f) { Load_progs(f, 'O'); }},
        {"OLIMITS", Load_olimits},
        {"RESETS", [](FILE* f) { Load_resets(f, false); }},
        {"RESETOLD", [](FILE* f) { Load_resets(f, true); }},
        {"ROOMPROGS", [](FILE* f) { Load_progs(f, 'R'); }},
        {"ROOMS", Load_rooms},
        {"SHOPS", Load_shops},
        {"SPECIALS", Load_specials},
    };
    for (const Section& entry : sections)
        if (!text_differs(section, entry.name)) {
            entry.read(fp);
            return;
        }
    // Sections from here on need more than the file pointer, so they stand outside the table.
    if (!text_differs(section, "FLAG")) {
        // The number is read even when there is no area to take it, or the next '#' would not be
        // found where load_area_file looks for it.
        const int64_t flags = fread_flag_number(fp);
        if (file_area)
            file_area->flags = flags;
        return;
    }
    if (!text_differs(section, "RESETMESSAGE")) {
        char* message = fread_string(fp);
        if (file_area && message)
            replace_string(file_area->reset_message, message);
        release_string(message);
        return;
    }
    if (!text_differs(section, "HELPS")) {
        load_area_helps(fp, file_name);
        return;
    }
    // A section that nobody reads has no known end, so there is no way to skip to the next one and
    // the boot stops.
    classic_fatal("Boot_db: bad section name.");
}

// The area list's text of an area, for sorting: without its "(...)" tail
// and without a leading colour code.
std::string sort_key(const AREA_DATA* area)
{
    // The tail is cut first, then one two-character colour code: "{RForest (old)" becomes
    // "{RForest " and then "Forest ". The space before the bracket stays in the key.
    std::string name = area->name;
    const size_t paren = name.find('(');
    if (paren != std::string::npos)
        name.resize(paren);
    if (name.size() >= 2 && name[0] == '{')
        name.erase(0, 2);
    return name;
}

// A number argument, or the given value for any other word.
int area_bound(const char* word, int otherwise)
{
    // do_areas passes 0 and -1 as the fallbacks, so without two usable numbers low is not below
    // high and no level filter applies.
    return is_number_text(word) ? atoi(word) : otherwise;
}

} // namespace

void classic_fatal(const char* text)
{
    log_bug("%s", text);
    fatal_exit(text);
}

void extend_area_vnums(int vnum)
{
    AREA_DATA* area = area_last;
    if (!area)
        return;
    // A zero at either end counts as a range not yet set, and both ends start at vnum. From 0-0,
    // vnum 3001 gives 3001-3001, then 3005 gives 3001-3005, and 2990 gives 2990-3005.
    if (area->min_vnum == 0 || area->max_vnum == 0)
        area->min_vnum = area->max_vnum = vnum;
    area->min_vnum = std::min(area->min_vnum, vnum);
    area->max_vnum = std::max(area->max_vnum, vnum);
}

void load_area(FILE* fp)
{
    AREA_DATA* area = NEW_RECORD AREA_DATA;
    // The fields have no labels and are told apart by order alone: file name, area name, credits,
    // lowest vnum, highest vnum. A string that fails to read leaves the new record's own value in
    // place.
    char* text = fread_string(fp);
    if (text)
        replace_string(area->file_name, text);
    release_string(text);
    text = fread_string(fp);
    if (text)
        replace_string(area->name, text);
    release_string(text);
    text = fread_string(fp);
    if (text)
        replace_string(area->credits, text);
    release_string(text);
    area->min_vnum = int(fread_int64(fp));
    area->max_vnum = int(fread_int64(fp));
    area->flags = AREA_LOADING;
    // The loading mark passes from the previous area to this one. It has to be cleared before
    // append_area, which moves area_last on to the new area.
    if (area_last)
        area_last->flags &= ~AREA_LOADING;
    append_area(area);
}

void load_areadata(FILE* fp)
{
    AREA_DATA* area = NEW_RECORD AREA_DATA;
    // The labelled format has no entry for the file name, so it comes from the file context that
    // load_area_file filled in.
    replace_string(area->file_name, current_file_name());
    area->flags = 0;
    auto read_text = [fp](char*& field) {
        char* text = fread_string(fp);
        if (text)
            replace_string(field, text);
        release_string(text);
    };
    for (;;) {
        const char* word = fread_word(fp);
        if (!word)
            break;
        // The first letter only narrows the choice; the full word still has to match. Labels may
        // come in any order, and a label that is absent keeps the value the record started with.
        const char letter = upper_char(word[0]);
        if (letter == 'C' && !text_differs(word, "Credits")) {
            read_text(area->credits);
        } else if (letter == 'E' && !text_differs(word, "End")) {
            break;
        } else if (letter == 'F' && !text_differs(word, "Flags")) {
            // Flags replaces the whole set, while SpecialLoading below adds a single bit to what
            // is there, so the order of these two labels matters.
            area->flags = fread_flag_number(fp);
        } else if (letter == 'L' && !text_differs(word, "Levels")) {
            area->min_level = int(fread_int64(fp));
            area->max_level = int(fread_int64(fp));
        } else if (letter == 'N' && !text_differs(word, "Name")) {
            read_text(area->name);
        } else if (letter == 'R' && !text_differs(word, "ResetMessage")) {
            read_text(area->reset_message);
        } else if (letter == 'S' && !text_differs(word, "SpecialLoading")) {
            area->flags |= AREA_SPECIAL_LOADING;
        } else if (letter == 'V' && !text_differs(word, "VNUMs")) {
            area->min_vnum = int(fread_int64(fp));
            area->max_vnum = int(fread_int64(fp));
        } else if (letter == 'V' && !text_differs(word, "Version")) {
            read_text(area->version_text);
        }
        // Any other word is skipped alone.
    }
    append_area(area);
    AREA_DATA::complete_names(area);
}

void load_events(FILE* fp)
{
    // Taken before the first character is read, so that event_line points at the start of the text
    // and not at its end.
    const int start_line = file_context().line;
    std::string text;
    for (;;) {
        const int ch = fread_char(fp);
        if (ch == EOF) {
            log_bug("load_events: unexpected EOF");
            fatal_exit("load_events: unexpected EOF");
        }
        // Carriage returns are dropped, so files with either kind of line ending give the same
        // text.
        if (ch == '\r')
            continue;
        if (ch == '#') {
            // Only "#~" ends the text. Any other character after '#' is put back and read again,
            // so "##~" gives one '#' in the text and then the end mark.
            const int next = fread_char(fp);
            if (next == '~')
                break;
            text += '#';
            // There is no character to put back at the end of the file; the next turn of the loop
            // meets EOF again and stops the process.
            if (next == EOF)
                continue;
            fread_unget(next, fp);
            continue;
        }
        text += char(ch);
    }
    if (!file_area || text.empty())
        return;
    file_area->event_line = start_line;
    // Appended, not assigned, because Load_progs adds its converted programs to the same text.
    file_area->event_text = file_area->event_text + text.c_str();
}

void load_area_helps(FILE* fp, const char* file_name)
{
    for (;;) {
        // The level stands before the keyword, so the end marker also needs a number in front of
        // its '$'.
        const int level = int(fread_int64(fp));
        char* keyword = fread_string(fp);
        if (!keyword || keyword[0] == '$') {
            release_string(keyword);
            return;
        }
        HELP_DATA* help = NEW_RECORD HELP_DATA;
        help->level = level;
        replace_string(help->keyword, keyword);
        release_string(keyword);
        char* text = fread_string(fp);
        help->text = text ? text : "";
        release_string(text);
        // The match is exact and case-sensitive. A later help with the same keyword takes over as
        // the greeting.
        if (!strcmp(help->keyword, "greeting"))
            help_greeting = help->text;

        // Helps are grouped by file. New groups go to the front of the list, so comparing with the
        // first group is enough while one file is being read.
        if (!help_area_first || text_differs(help_area_first->file_name, file_name)) {
            HELP_AREA* group = NEW_RECORD HELP_AREA;
            replace_string(group->file_name, file_name);
            // A file with helps but no header before them gets a group with a null area.
            group->area = file_area;
            if (file_area)
                file_area->help_area = group;
            group->next = help_area_first;
            help_area_first = group;
        }
        HELP_AREA* group = help_area_first;
        // The first help stays and the last one moves, so the pair marks this file's stretch of
        // the global help list.
        if (!group->first)
            group->first = help;
        group->last = help;
        append_head_tail(help_first, help_last, help);
    }
}

void Load_olimits(FILE* fp)
{
    for (;;) {
        const int letter = fread_next_char(fp);
        // The end of the file closes this section just as 'S' does.
        if (letter == 'S' || letter == EOF)
            return;
        if (letter == 'O') {
            const int vnum = int(fread_int64(fp));
            const int limit = int(fread_int64(fp));
            // The limit goes straight to an existing prototype, so the objects must already be
            // loaded. An unknown vnum is only logged and the boot goes on.
            if (OBJ_INDEX_DATA* proto = get_obj_index(vnum))
                proto->limit = limit;
            else
                log_bug("Load_olimits: bad vnum %d, skipped.", vnum);
        } else if (letter != '*') {
            log_bug("Load_olimits: bad command '%c'", letter);
        }
        // Drops whatever follows on the line, which is also how a '*' comment line is passed over.
        fread_skip_line(fp);
    }
}

void Load_progs(FILE* fp, char kind)
{
    for (;;) {
        if (fread_next_char(fp) != '#') {
            log_bug("Load_progs: # not found.");
            fatal_exit("Load_progs: # not found.");
        }
        const int vnum = int(fread_int64(fp));
        // "#0" ends the section.
        if (vnum == 0)
            return;
        // Set before the conversion so that the file context already names the record being
        // converted.
        file_context().vnum = vnum;
        char* program = fread_string(fp);
        String converted;
        ConvertOldSource(converted, vnum, kind, program ? program : "");
        release_string(program);
        // A program that converts to nothing, an empty one included if it yields no text, ends the
        // boot.
        if (converted.length() == 0)
            classic_fatal("event_source.empty()");
        // The converted text joins the area's event text; nothing is attached to the prototype
        // here. With no area it is read and dropped.
        if (file_area)
            file_area->event_text = file_area->event_text + converted;
    }
}

void load_area_file(const char* name)
{
    note_boot_step("load_area_file");
    const bool from_stdin = !strcmp(name, "-");
    FILE* fp = from_stdin ? stdin : fopen(name, "r");
    if (!fp) {
        // A file that cannot be opened costs only a warning, unlike bad contents, which stop the
        // process.
        log_warning("Boot_db: unable to open file %s.", name);
        return;
    }
    // The context's name is the file's own; the helps record it too.
    char file_name[1024];
    strzcpy(file_name, sizeof file_name, name);
    // Without this, a section ahead of the header would write into the previous file's area.
    file_area = nullptr;
    clear_file_context();
    strzcpy(file_context().name, sizeof file_context().name, file_name);
    file_context().line = 1;
    for (;;) {
        if (fread_next_char(fp) != '#')
            classic_fatal("Boot_db: # not found.");
        const char* word = fread_word(fp);
        if (!word || word[0] == '$')
            break;
        char section[1024];
        strzcpy(section, sizeof section, word);
        // The block name is in the context only while its section is being read.
        strzcpy(file_context().block, sizeof file_context().block, section);
        read_section(fp, section, file_name);
        file_context().block[0] = '\0';
    }
    if (!from_stdin)
        fclose(fp);
    clear_file_context();
}

bool do_areas(CHAR_DATA* ch, char* argument)
{
    char first[1024], second[1024];
    char* rest = split_first_word(argument, first);
    split_first_word(rest, second);
    const int low = area_bound(first, 0);
    const int high = area_bound(second, -1);
    // From trust 102 up, the list includes areas marked as hidden or for gods only, and shows each
    // area's flag names.
    const bool immortal = trust_level(ch) >= 102;
    const bool russian = is_russian(ch);

    std::vector<AREA_DATA*> shown;
    for (AREA_DATA* area = area_first; area; area = area->next) {
        if (!immortal && (area->flags & (AREA_GODSONLY | AREA_HIDDEN)))
            continue;
        // Keeps areas whose levels overlap the asked range: for 10 to 20, an area of 15-30 is
        // shown, while 1-9 and 21-30 are left out. Equal bounds do not filter.
        if (low < high && (area->max_level < low || area->min_level > high))
            continue;
        shown.push_back(area);
    }
    // Areas with equal keys keep their order from the area list.
    std::stable_sort(shown.begin(), shown.end(), [](const AREA_DATA* a, const AREA_DATA* b) {
        return compare_exact(sort_key(a).c_str(), sort_key(b).c_str()) < 0;
    });

    std::string out;
    bool testing_listed = false;
    for (AREA_DATA* area : shown) {
        char name[4608];
        area->format_name(name, '1', russian ? 1 : 0);
        const char* tail;
        if (immortal) {
            tail = area_flag_table.names_of(russian, uint64_t(area->flags));
        } else if (area->flags & AREA_TESTING) {
            tail = "{RТестируется{w";
            // Set only on the path for lower trust, so the closing note about lost items goes to
            // players who were shown the mark.
            testing_listed = true;
        } else {
            tail = "           ";
        }
        char line[6000];
        snprintf(line, sizeof line, "%3d-%-3d %s %s\r\n", area->min_level, area->max_level, name, tail);
        out += line;
    }
    char total[256];
    snprintf(total, sizeof total, "\r\nВсего подключено %d %s.\r\n", int(shown.size()),
             plural_form(int(shown.size()), "ария", "арии", "арий"));
    out += total;
    if (testing_listed)
        out += "Внимание! Предметы, добытые в ариях, помеченных, как '{RТестируется{w', не будут "
               "сохранены при выходе из игры.\r\n";
    write_paged_to_char(out.c_str(), ch);
    return false;
}
