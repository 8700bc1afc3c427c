// The note boards: records, spools, backups, visibility, read lists and
// the unread summary.
#include "note.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "channels.h"
#include "character.h"
#include "clans.h"
#include "comm.h"
#include "db.h"
#include "find.h"
#include "fread.h"
#include "grammar.h"
#include "handlers.h"
#include "lookup.h"
#include "mem.h"
#include "paths.h"
#include "platform/files.h"
#include "russian.h"
#include "save.h"
#include "service_standins.h"
#include "vote.h"
#include "stats.h"
#include "strutil.h"
#include "util.h"

// Keeps each board as a linked list in memory, mirrored by a tagged text file. At boot
// check_build_marker must run before load_notes, since loading closes fixed bugs on a new build;
// load_thread then drops, archives or links the records. note_append and note_remove keep the
// players' own lists in step with the boards. Those lists are built by rebuild_note_lists from
// can_read and the saved marks, turned back into marks by note_marks_text and counted by
// do_unread. The rows below must stand in the order of the NOTE_ constants, which index them.
const NoteBoard note_boards[NOTE_BOARDS] = {
    {"note", "notes.not", "notes.bak", 2592000, 0x80,
     {"нот|а|ы|е|у|ой|е", "нот|ы||ам|ы|ами|ах", "нот|||ам||ами|ах"}},
    {"idea", "ideas.not", "ideas.bak", 5184000, 0x2000,
     {"иде|я|и|е|ю|ей|е", "иде|и|й|ям|и|ями|ях", "иде|й|й|ям|й|ями|ях"}},
    {"penalty", "penal.not", "penal.bak", 10368000, 0,
     {"наказани|е|я|ю|е|ем|е", "наказани|я|й|ям|я|ями|ях", "наказани|й|й|ям|й|ями|ях"}},
    {"news", "news.not", "news.bak", 10368000, 0,
     {"новост|ь|и|и|ь|ью|и", "новост|и|ей|ям|и|ями|ях", "новост|ей|ей|ям|ей|ями|ях"}},
    {"changes", "chang.not", "chang.bak", 10368000, 0,
     {"изменени|е|я|ю|е|ем|и", "изменени|я|й|ям|я|ями|ях", "изменени|й|й|ям|й|ями|ях"}},
    {"poem", "poem.not", "poem.bak", 2592000, 0x4000,
     {"стихотворени|е|я|ю|е|ем|и", "стихотворени|я|й|ям|я|ями|ях", "стихотворени|й|й|ям|й|ями|ях"}},
    {"bug", "bugs.not", "bugs.bak", 0, 0x8000,
     {"ошибк|а|и|е|у|ой|е", "ошиб|ки|ок|кам|ки|ками|ках", "ошиб|ок|ок|кам|ок|ками|ках"}},
};

// Each list owns its notes and is meant to run by rising vnum; the players' lists hold bare
// pointers to the same records.
NOTE_DATA* note_board_lists[NOTE_BOARDS] = {};
// One counter serves all boards: load_thread raises it to the highest vnum it reads, even if that
// note is then dropped.
int note_last_vnum = 0;
bool note_new_build = false;

namespace {

// Indexed by bug type. A type with 0 pays nothing, so its closed bugs are dropped at the next
// load, while a closed bug worth a prize stays until BUG_PAID is set.
const int bug_prizes[BUG_TYPES] = {0, 2000, 2000, 500, 200, 100, 10, 0, 0, 0, 0, 0};

struct GroupWords {
    const char* canonical;
    const char* words;
};
const GroupWords group_words[] = {
    {"all", "all все всех всем"},
    {"immortal", "immortal imm imms immortals имм иммы иммов бессмертные бессмертным бессмертных боги богов"},
    {"clans", "clan clans клан кланов кланы клана кланам"},
    {"testers", "тестер тестеров тестерам тестеры tester testers"},
    {"leaders", "leaders leader clanleader clanleaders лидеров лидеры лидерам кланлидеров кланлидеры кланлидерам"},
    {"pk", "pk пк"},
};

std::string data_path(const char* file)
{
    return std::string(mud.path[PATH_DATA_DIR] ? mud.path[PATH_DATA_DIR] : "") + file;
}

// False means that the file couldn't be opened, and out is then left as it was. Binary mode keeps
// the byte positions reported by load_thread true to the file.
bool read_whole_file(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out = bytes.str();
    return true;
}

// A '~' would end a spool string early and let the rest read as keys.
std::string tilde_free(const char* text)
{
    std::string out(text ? text : "");
    for (char& c : out)
        if (c == '~')
            c = '-';
    return out;
}

std::string one_line(const char* text)
{
    std::string out = tilde_free(text);
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

// Reads spool records from the file's bytes, with the strings as the
// tagged-file reader takes them: leading blanks skipped, line ends as
// CR LF, up to the '~'.
class SpoolReader {
public:
    // The reader keeps a reference, not a copy, so the bytes must outlive it.
    explicit SpoolReader(const std::string& bytes) : s_(bytes) {}

    void skip_blanks()
    {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n'))
            ++pos_;
    }
    bool at_end()
    {
        skip_blanks();
        return pos_ >= s_.size();
    }
    size_t position() const { return pos_; }
    // The next word is the key (any case): taken.
    bool key(const char* name)
    {
        // Blanks are skipped even when the key doesn't match, but the word itself stays. That lets
        // read_record probe for an optional key and then try the next one at the same place.
        skip_blanks();
        const size_t length = strlen(name);
        if (pos_ + length > s_.size() || strncasecmp(s_.c_str() + pos_, name, length) != 0)
            return false;
        const size_t after = pos_ + length;
        // The name must be followed by a blank or the end of the data, so "To" doesn't match the
        // start of a longer word.
        if (after < s_.size() && !strchr(" \t\r\n", s_[after]))
            return false;
        pos_ = after;
        return true;
    }
    bool text(String& out)
    {
        // Line ends stored as LF or as CR LF come out the same: a CR is thrown away and each LF
        // brings its own. A string with no closing '~' fails, which marks the record as damaged.
        skip_blanks();
        std::string value;
        while (pos_ < s_.size() && s_[pos_] != '~') {
            const char c = s_[pos_++];
            if (c == '\r')
                continue;
            if (c == '\n')
                value += '\r';
            value += c;
        }
        if (pos_ >= s_.size())
            return false;
        ++pos_;
        out = value.c_str();
        return true;
    }
    bool number(int64_t& out)
    {
        skip_blanks();
        size_t end = pos_;
        if (end < s_.size() && (s_[end] == '-' || s_[end] == '+'))
            ++end;
        const size_t digits = end;
        while (end < s_.size() && s_[end] >= '0' && s_[end] <= '9')
            ++end;
        if (end == digits)
            return false;
        out = strtoll(s_.substr(pos_, end - pos_).c_str(), nullptr, 10);
        pos_ = end;
        return true;
    }

private:
    const std::string& s_;
    size_t pos_ = 0;
};

// One record; null with the reason when the spool is damaged there.
NOTE_DATA* read_record(SpoolReader& r, int board, const char*& error)
{
    // Keys are taken in one fixed order, the one note_record_text writes. An absent optional key
    // is passed over, while a key out of its place makes the next required one fail. The record
    // belongs to this function until it is returned, and the damaged label frees it.
    NOTE_DATA* note = NEW_RECORD NOTE_DATA;
    note->board = board;
    int64_t number = 0;
    bool has_vnum = false;
    error = "load_notes: bad key word.";
    if (r.key("Vnum")) {
        if (!r.number(number))
            goto damaged;
        note->vnum = int(number);
        has_vnum = true;
    }
    if (!r.key("Sender") || !r.text(note->sender))
        goto damaged;
    note->russian_sender = note->sender;
    if (r.key("RSender")) {
        if (!r.text(note->russian_sender))
            goto damaged;
        if (!strcmp(note->russian_sender.c_str(), "(null)"))
            note->russian_sender = note->sender;
    }
    if (r.key("RealSender") && !r.text(note->real_sender))
        goto damaged;
    if (r.key("Extra")) {
        if (!has_vnum) {
            error = "load_thread: extra_sender for old note format.";
            goto damaged;
        }
        if (!r.text(note->extra))
            goto damaged;
    }
    if (!r.key("Date") || !r.text(note->date))
        goto damaged;
    if (!r.key("Stamp") || !r.number(note->stamp))
        goto damaged;
    if (r.key("Label") && !r.text(note->label))
        goto damaged;
    if (r.key("Flags")) {
        if (!r.number(number))
            goto damaged;
        note->flags = int(number);
    }
    if (!r.key("To") || !r.text(note->to_list))
        goto damaged;
    if (!r.key("Subject") || !r.text(note->subject))
        goto damaged;
    if (!r.key("Text") || !r.text(note->text))
        goto damaged;
    return note;
damaged:
    delete note;
    return nullptr;
}

// Appends the records to a copy of the file and puts the copy in its place.
bool extend_file(const std::string& path, const std::string& records)
{
    std::string old;
    read_whole_file(path, old);
    ReplacementFile file(path.c_str());
    FILE* fp = file.stream();
    if (!fp) {
        log_bug("%s: %s", path.c_str(), strerror(file.error()));
        return false;
    }
    fwrite(old.data(), 1, old.size(), fp);
    fwrite(records.data(), 1, records.size(), fp);
    if (!file.commit()) {
        log_bug("%s: %s", path.c_str(), strerror(errno));
        return false;
    }
    return true;
}

// The note goes to the tail, so the order by vnum holds only if its vnum is above those already
// there. The list owns the note from here on.
void link_at_end(NOTE_DATA* note)
{
    note->next = nullptr;
    NOTE_DATA** link = &note_board_lists[note->board];
    while (*link)
        link = &(*link)->next;
    *link = note;
}

// The empty word is refused here, which matters for russian_form: it gives an empty string for a
// character with no description.
bool has_word(const char* list, const char* word)
{
    return word && *word && list && exact_word_in_list(word, list);
}

// The reader's Russian name in the case.
std::string russian_form(CHAR_DATA* ch, char case_letter)
{
    if (!ch->short_descr || !*ch->short_descr)
        return "";
    char out[GRAM_TEXT_SIZE];
    gram_string(out, ch->short_descr, case_letter);
    return out;
}

bool addressed_personally(const NOTE_DATA* note, CHAR_DATA* ch)
{
    const char* to = note->to_list.c_str();
    return has_word(to, ch->name) || has_word(to, russian_form(ch, '1').c_str()) ||
           has_word(to, russian_form(ch, '2').c_str());
}

bool addressed_to_clan(const NOTE_DATA* note, CHAR_DATA* ch)
{
    CLAN_DATA* clan = ch->pcdata ? ch->pcdata->clan : nullptr;
    if (!clan)
        return false;
    const char* to = note->to_list.c_str();
    return has_word(to, clan->name) || has_word(to, clan_plain_name(clan));
}

// Every character whose lists a board change touches: players in the
// game and those still logging in.
template <typename F>
void for_each_list_holder(F f)
{
    // A character found by both loops is passed to f twice. The callbacks here bear that: a second
    // insert finds the note present, and a second removal finds nothing.
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        if (ch->valid && ch->pcdata)
            f(ch);
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next)
        if (d->nanny && d->character && d->character->pcdata && d->character->valid)
            f(d->character);
}

// "n-m" runs and single vnums listed as unread before the first number.
void parse_marks(const char* text, int& last_read, Vector<std::pair<int, int>>& unread)
{
    // For "50 12 20-22" last_read becomes 50 and unread gets (12, 12) and (20, 22). Text that
    // isn't a number ends the reading, and the runs found so far stay.
    last_read = 0;
    const char* p = text ? text : "";
    char* end = nullptr;
    last_read = int(strtol(p, &end, 10));
    p = end;
    while (*p) {
        while (*p == ' ')
            ++p;
        if (!*p)
            break;
        const long first = strtol(p, &end, 10);
        if (end == p)
            break;
        long last = first;
        p = end;
        if (*p == '-') {
            last = strtol(p + 1, &end, 10);
            p = end;
        }
        unread.push_back(std::pair<int, int>(int(first), int(last)));
    }
}

} // namespace

// A negative or too large type pays 0 rather than indexing outside the table.
int bug_type_prize(int type)
{
    return type >= 0 && type < BUG_TYPES ? bug_prizes[type] : 0;
}

// form is 0, 1 or 2 and picks one of the board's three case rows. The result lies in a static
// buffer and lasts only until the next call.
const char* board_case_name(int board, int form, char case_letter)
{
    static char out[GRAM_TEXT_SIZE];
    if (board < 0 || board >= NOTE_BOARDS || form < 0 || form > 2)
        return "ERROR";
    gram_string(out, note_boards[board].cases[form], case_letter);
    return out;
}

const char* note_group_of_word(const char* word)
{
    if (!word || !*word)
        return nullptr;
    for (const GroupWords& g : group_words)
        if (exact_word_in_list(word, g.words))
            return g.canonical;
    return nullptr;
}

// canonical must be spelled as in group_words; another name gives false. One alias in the list is
// enough, so a note to "имм" counts as one to "immortal".
bool note_list_has_group(const char* list, const char* canonical)
{
    for (const GroupWords& g : group_words)
        if (!strcmp(g.canonical, canonical))
            return word_lists_intersect(list, g.words);
    return false;
}

bool word_lists_intersect(const char* words, const char* list)
{
    if (!words || !list)
        return false;
    // strtok writes into its text, hence the copy. It also keeps its place in shared state, so
    // don't call this from inside another strtok loop.
    char buffer[GRAM_TEXT_SIZE];
    strzcpy(buffer, sizeof buffer, words);
    for (char* word = strtok(buffer, " "); word; word = strtok(nullptr, " "))
        if (exact_word_in_list(word, list))
            return true;
    return false;
}

// Tries each word as it stands, then as a player in the game, then as a saved player, then as a
// clan, comparing the name found with the list. A word that resolves to a player isn't tried as a
// clan.
bool words_match_name_or_owner(const char* words, const char* list)
{
    if (!words || !list)
        return false;
    char buffer[GRAM_TEXT_SIZE];
    strzcpy(buffer, sizeof buffer, words);
    // Lookups run between two tokens; strtok_r keeps the place in save, out of reach of any strtok
    // inside them.
    char* save = nullptr;
    for (char* word = strtok_r(buffer, " ", &save); word; word = strtok_r(nullptr, " ", &save)) {
        if (exact_word_in_list(word, list))
            return true;
        if (CHAR_DATA* online = find_player_by_name(word)) {
            if (online->name && exact_word_in_list(online->name, list))
                return true;
            continue;
        }
        char path[GRAM_TEXT_SIZE];
        if (player_file_path(path, sizeof path, mud.path[PATH_PLAYER_DIR], word) && file_exists(path)) {
            char name[GRAM_TEXT_SIZE];
            strzcpy(name, sizeof name, word);
            to_name_case(name);
            if (exact_word_in_list(name, list))
                return true;
            continue;
        }
        if (CLAN_DATA* clan = clan_by_name(word))
            if (clan->name && exact_word_in_list(clan->name, list))
                return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Boot

void check_build_marker()
{
    note_boot_step("check_build_marker");
    const std::string path = data_path("build");
    std::string content;
    const bool read = read_whole_file(path, content);
    if (read && content == build_time_text) {
        note_new_build = false;
        return;
    }
    // A marker that can't be read counts as a new build too. The flag stands even if writing the
    // marker fails.
    note_new_build = true;
    ReplacementFile file(path.c_str());
    FILE* fp = file.stream();
    if (fp)
        fwrite(build_time_text.data(), 1, build_time_text.size(), fp);
    if (!fp || !file.commit())
        log_bug("check_build_marker: %s: %s", path.c_str(), strerror(errno));
}

// Frees the notes and restarts the numbering. The players' lists aren't touched, so their old
// pointers must not be followed after this.
void notes_clear()
{
    for (NOTE_DATA*& head : note_board_lists) {
        while (NOTE_DATA* note = head) {
            head = note->next;
            delete note;
        }
    }
    note_last_vnum = 0;
}

void load_notes()
{
    note_boot_step("load_notes");
    const int order[NOTE_BOARDS] = {NOTE_NOTE, NOTE_POEM, NOTE_BUG, NOTE_IDEA, NOTE_PENALTY, NOTE_NEWS, NOTE_CHANGES};
    for (int board : order)
        load_thread(board, note_boards[board].keep);
}

// Sorts the records of one spool: finished or stale bugs are deleted, unnumbered or old notes go
// to the backup, those whose vnum doesn't rise are deleted and the rest are linked. The board's
// list should be empty beforehand, as new notes go to its tail. A keep of 0 means no age limit.
void load_thread(int board, int64_t keep)
{
    if (board < 0 || board >= NOTE_BOARDS)
        return;
    const std::string path = data_path(note_boards[board].spool);
    std::string bytes;
    if (!read_whole_file(path, bytes)) {
        log("load_thread: can't load %s", path.c_str());
        return;
    }
    SpoolReader r(bytes);
    bool dropped = false;
    bool damaged = false;
    std::string archived;
    int previous = 0;
    for (int record = 1; !r.at_end(); ++record) {
        const size_t start = r.position();
        const char* error = nullptr;
        NOTE_DATA* note = read_record(r, board, error);
        if (!note) {
            // The rest stays in the copy kept aside; what came before is kept.
            log_bug("%s (%s, record %d at byte %zu)", error, path.c_str(), record, start);
            damaged = true;
            break;
        }
        if (note->vnum > note_last_vnum)
            note_last_vnum = note->vnum;
        // This comes before the state is read, so a fixed bug with no prize due is dropped in the
        // same pass that closes it.
        if (note_new_build && bug_state(note->flags) == BUG_STATE_FIXED)
            note->flags = with_bug_state(note->flags, BUG_STATE_CLOSED);
        const int state = bug_state(note->flags);
        // A closed bug with an unpaid prize isn't dropped here but goes on to the tests below. One
        // of type 1, worth 2000, stays until BUG_PAID is set; one of type 0 goes at once.
        if (state == BUG_STATE_CLOSED &&
            !(bug_type_prize(bug_type(note->flags)) > 0 && !(note->flags & BUG_PAID))) {
            delete note;
            dropped = true;
        } else if (state == BUG_STATE_IRREP && note->stamp < current_time - NOTE_IRREPRODUCIBLE_KEEP) {
            delete note;
            dropped = true;
        } else if (note->vnum == 0 || (keep != 0 && note->stamp < current_time - keep)) {
            // With keep 2592000 and current_time 10000000, a stamp below 7408000 lands here. So
            // does a record with no vnum, whatever its age. The text is gathered and written once,
            // after the loop.
            archived += note_record_text(note);
            delete note;
            dropped = true;
        } else if (note->vnum <= previous) {
            // previous moves only with the notes that are kept: of 10, 12, 12, 11 the last two are
            // dropped. This keeps the list sorted, as the read marks need.
            log_bug("Bad note vnum %d after %d", note->vnum, previous);
            delete note;
            dropped = true;
        } else {
            previous = note->vnum;
            link_at_end(note);
        }
    }
    // The backup is extended before the spool is rewritten. If the program stops in between, the
    // old notes are in both files instead of in neither.
    if (!archived.empty())
        extend_file(data_path(note_boards[board].backup), archived);
    // The copy must be made before note_write_spool, which writes only the linked notes and so
    // loses everything from the damaged record on.
    if (damaged) {
        const std::string aside = path + ".damaged";
        if (!copy_file(path.c_str(), aside.c_str()))
            log_bug("load_thread: %s could not be kept aside", path.c_str());
    }
    if (dropped || damaged)
        note_write_spool(board);
}

// ---------------------------------------------------------------------------
// Spools

std::string note_record_text(const NOTE_DATA* note)
{
    // The keys must be written in the order read_record takes them, and only those it treats as
    // optional may be left out. Extra goes with Vnum, because the reader refuses it in a record
    // without one. The number of blanks after a key is free, as the reader skips them.
    std::string out;
    char line[64];
    if (note->vnum) {
        snprintf(line, sizeof line, "Vnum    %d\n", note->vnum);
        out += line;
    }
    out += "Sender  " + one_line(note->sender.c_str()) + "~\n";
    out += "RSender  " + one_line(note->russian_sender.c_str()) + "~\n";
    if (note->real_sender.length())
        out += "RealSender  " + one_line(note->real_sender.c_str()) + "~\n";
    if (note->vnum)
        out += "Extra   " + one_line(note->extra.c_str()) + "~\n";
    out += "Date    " + one_line(note->date.c_str()) + "~\n";
    snprintf(line, sizeof line, "Stamp   %" PRId64 "\n", note->stamp);
    out += line;
    if (note->label.length())
        out += "Label " + one_line(note->label.c_str()) + "~\n";
    if (note->flags) {
        snprintf(line, sizeof line, "Flags   %d\n", note->flags);
        out += line;
    }
    out += "To      " + one_line(note->to_list.c_str()) + "~\n";
    out += "Subject " + one_line(note->subject.c_str()) + "~\n";
    // The text alone keeps its line breaks; the reader restores them as CR LF.
    out += "Text\n" + tilde_free(note->text.c_str()) + "~\n";
    return out;
}

bool note_write_spool(int board)
{
    if (board < 0 || board >= NOTE_BOARDS)
        return false;
    const std::string path = data_path(note_boards[board].spool);
    ReplacementFile file(path.c_str());
    FILE* fp = file.stream();
    if (!fp) {
        log_bug("%s: %s", path.c_str(), strerror(file.error()));
        return false;
    }
    for (NOTE_DATA* note = note_board_lists[board]; note; note = note->next) {
        const std::string record = note_record_text(note);
        fwrite(record.data(), 1, record.size(), fp);
    }
    if (!file.commit()) {
        log_bug("%s: %s", path.c_str(), strerror(errno));
        return false;
    }
    return true;
}

// The vnum must be set beforehand and be above the others on the board, or the next load drops the
// note. With to_backup the note goes only to the file, isn't linked and stays with the caller;
// otherwise the board's list takes it over.
void note_append(NOTE_DATA* note, bool to_backup)
{
    if (!note || note->board < 0 || note->board >= NOTE_BOARDS)
        return;
    if (to_backup) {
        extend_file(data_path(note_boards[note->board].backup), note_record_text(note));
        return;
    }
    link_at_end(note);
    for_each_list_holder([note](CHAR_DATA* ch) {
        // A list not yet built is passed over, since rebuild_note_lists will take the note from
        // the board.
        if (ch->pcdata->note_lists_built && note->can_read(ch))
            ch->pcdata->note_lists[note->board].insert(note);
    });
    // The whole spool is replaced, so that a crash never leaves half a record.
    note_write_spool(note->board);
}

// Only unlinks the note, from the players' lists and then from the board. Freeing it and rewriting
// the spool are left to the caller.
void note_remove(NOTE_DATA* note)
{
    if (!note || note->board < 0 || note->board >= NOTE_BOARDS)
        return;
    for_each_list_holder([note](CHAR_DATA* ch) {
        NoteList& list = ch->pcdata->note_lists[note->board];
        const int index = list.index_of(note);
        if (index >= 0)
            list.entries.remove(unsigned(index), 1);
    });
    for (NOTE_DATA** link = &note_board_lists[note->board]; *link; link = &(*link)->next) {
        if (*link == note) {
            *link = note->next;
            break;
        }
    }
    note->next = nullptr;
}

// ---------------------------------------------------------------------------
// Visibility and read lists

bool NOTE_DATA::can_read(CHAR_DATA* ch) const
{
    if (!ch)
        return false;
    // This stands before the sender test, so even the author can't read a penalty note with a
    // trust below 103.
    if (board == NOTE_PENALTY && (ch->is_npc() || trust_level(ch) < 103))
        return false;
    if (ch->name && !compare_names(sender.c_str(), ch->name))
        return true;
    // A blacklisted sender's note is hidden altogether unless CONFIG_IGNORETWIT is set. With it
    // set, notes to the reader's groups still show and only personal addressing stops counting.
    bool twit_restricted = false;
    if (ch->pcdata && ch->pcdata->blacklist && *ch->pcdata->blacklist &&
        !strstr(extra.c_str(), "immortal")) {
        char nominative[GRAM_TEXT_SIZE];
        gram_string(nominative, russian_sender.c_str(), '1');
        if (has_word(ch->pcdata->blacklist, sender.c_str()) || has_word(ch->pcdata->blacklist, nominative)) {
            if (!(ch->pcdata->config & CONFIG_IGNORETWIT))
                return false;
            twit_restricted = true;
        }
    }
    const char* to = to_list.c_str();
    if (note_list_has_group(to, "all"))
        return true;
    if (trust_level(ch) >= LEVEL_IMMORTAL &&
        (note_list_has_group(to, "immortal") || note_list_has_group(to, "clans") || note_list_has_group(to, "pk") ||
         note_list_has_group(to, "leaders") || note_list_has_group(to, "testers")))
        return true;
    if ((ch->comm & COMM_BETA_TESTER) && note_list_has_group(to, "testers"))
        return true;
    if (ch->pcdata && ch->pcdata->clan) {
        if (addressed_to_clan(this, ch) || note_list_has_group(to, "clans"))
            return true;
        if (ch->pcdata->clan_status == CLAN_RANK_LEADER && note_list_has_group(to, "leaders"))
            return true;
    }
    if (ch->pcdata && ch->pcdata->pk_group > 1 && note_list_has_group(to, "pk"))
        return true;
    // Has to stay between the group tests and the personal one, as it shuts off only the latter.
    if (twit_restricted)
        return false;
    return addressed_personally(this, ch);
}

// Keeps the entries by rising vnum and adds a note once. Into 5 and 9 a note 7 goes at index 1,
// which is returned; a note already there gives its present index and keeps its read mark.
unsigned NoteList::insert(NOTE_DATA* note)
{
    unsigned index = 0;
    while (index < entries.size() && entries[index].note->vnum < note->vnum)
        ++index;
    if (index < entries.size() && entries[index].note == note)
        return index;
    NoteEntry entry;
    entry.note = note;
    entries.insert(index, entry);
    return index;
}

int NoteList::index_of(const NOTE_DATA* note) const
{
    for (unsigned i = 0; i < entries.size(); ++i)
        if (entries[i].note == note)
            return int(i);
    return -1;
}

void apply_old_note_marks(CHAR_DATA* ch, const char* marks)
{
    if (ch && ch->pcdata)
        ch->pcdata->old_note_marks = marks ? marks : "";
}

// The first run takes the read state from the saved marks. Later runs carry over the vnums that
// are unread now, so a note that became readable in between comes in as read.
void rebuild_note_lists(CHAR_DATA* ch)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return;
    PC_DATA* pc = ch->pcdata;
    for (int board = 0; board < NOTE_BOARDS; ++board) {
        NoteList& list = pc->note_lists[board];
        Vector<int> unread_vnums;
        int last_read = 0;
        Vector<std::pair<int, int>> unread_runs;
        const bool from_file = !pc->note_lists_built;
        if (from_file) {
            if (pc->board_marks[board].length())
                parse_marks(pc->board_marks[board].c_str(), last_read, unread_runs);
        } else {
            // Must be done before the clear below, and while the notes still exist, since the
            // vnums are read through the entries' pointers.
            for (const NoteEntry& entry : list.entries)
                if (!entry.read)
                    unread_vnums.push_back(entry.note->vnum);
        }
        list.entries.clear();
        for (NOTE_DATA* note = note_board_lists[board]; note; note = note->next) {
            if (!note->can_read(ch))
                continue;
            NoteEntry entry;
            entry.note = note;
            if (from_file) {
                // For a character with no marks of either form last_read is 0, so notes with a
                // vnum above 0 come in as unread.
                bool unread = note->vnum > last_read;
                for (const auto& run : unread_runs)
                    if (note->vnum >= run.first && note->vnum <= run.second)
                        unread = true;
                // The old single-line form named the vnums read.
                if (!pc->board_marks[board].length() && pc->old_note_marks.length()) {
                    char vnum[16];
                    snprintf(vnum, sizeof vnum, "%d", note->vnum);
                    unread = !exact_word_in_list(vnum, pc->old_note_marks.c_str());
                }
                entry.read = unread ? 0 : 1;
            } else {
                bool unread = false;
                for (int vnum : unread_vnums)
                    if (vnum == note->vnum)
                        unread = true;
                entry.read = unread ? 0 : 1;
            }
            list.entries.push_back(entry);
        }
    }
    // Set only after the last board, since each pass of the loop looks at the flag to choose its
    // source.
    pc->note_lists_built = true;
}

void rebuild_all_note_lists()
{
    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player)
        if (ch->valid && ch->pcdata && (!ch->desc || !ch->desc->nanny))
            rebuild_note_lists(ch);
}

// Writes the form that parse_marks reads: the last read vnum, then the unread ones before it. For
// 3 read, 5 and 6 unread, 8 read and 9 unread the text is "8 5-6"; 9 is unread by being above 8.
String note_marks_text(CHAR_DATA* ch, int board)
{
    if (!ch || !ch->pcdata || board < 0 || board >= NOTE_BOARDS)
        return "0";
    PC_DATA* pc = ch->pcdata;
    // A list not yet built says nothing of what was read, so the marks from the file are handed
    // back as they are.
    if (!pc->note_lists_built)
        return pc->board_marks[board].length() ? pc->board_marks[board] : String("0");
    const Vector<NoteEntry>& entries = pc->note_lists[board].entries;
    int last = int(entries.size()) - 1;
    while (last >= 0 && !entries[unsigned(last)].read)
        --last;
    // With no read entry at all, "0" makes the notes count as unread when the marks are read back.
    if (last < 0)
        return "0";
    std::string out = std::to_string(entries[unsigned(last)].note->vnum);
    for (int i = 0; i < last;) {
        if (entries[unsigned(i)].read) {
            ++i;
            continue;
        }
        int j = i;
        // A run joins neighbours in the list, not in number: unread 5 and 9 with no entry between
        // them give "5-9".
        while (j + 1 < last && !entries[unsigned(j + 1)].read)
            ++j;
        out += " " + std::to_string(entries[unsigned(i)].note->vnum);
        if (j > i)
            out += "-" + std::to_string(entries[unsigned(j)].note->vnum);
        i = j + 1;
    }
    return out.c_str();
}

// ---------------------------------------------------------------------------
// Showing

namespace {

char sender_colour(const NOTE_DATA* note)
{
    if (note->real_sender.length())
        return 'Y';
    return strstr(note->extra.c_str(), "immortal") ? 'D' : 'W';
}

// The static buffer holds one result at a time, so copy it before asking for a second.
const char* sender_for(CHAR_DATA* reader, const NOTE_DATA* note, char case_letter)
{
    static char out[GRAM_TEXT_SIZE];
    if (is_russian(reader) && note->russian_sender.length())
        gram_string(out, note->russian_sender.c_str(), case_letter);
    else
        strzcpy(out, sizeof out, note->sender.c_str());
    return out;
}

} // namespace

const char* note_sender_for(CHAR_DATA* reader, const NOTE_DATA* note, char case_letter)
{
    return sender_for(reader, note, case_letter);
}

char note_sender_colour(const NOTE_DATA* note)
{
    return sender_colour(note);
}

extern const char* const bug_state_names[BUG_STATES][2];
extern const char* const bug_type_names[BUG_TYPES][2];
extern const char* const bug_priority_names[BUG_PRIORITIES][2];

void note_show(CHAR_DATA* reader, int index, int board, NOTE_DATA* note)
{
    if (!reader || !note)
        return;
    print_to_char(reader, "[{W%3d{w] {%c%s{x: %s\r\n{x", index, sender_colour(note), sender_for(reader, note, '1'),
                  note->subject.c_str());
    const bool immortal = trust_level(reader) >= LEVEL_IMMORTAL;
    if (immortal)
        print_to_char(reader, "Vnum: %d\r\n", note->vnum);
    print_to_char(reader, "Дата: %s\r\nДля: %s\r\n", note->date.c_str(), note->to_list.c_str());
    if (immortal && note->real_sender.length())
        print_to_char(reader, "{RНа самом деле от: {W%s{x\r\n", note->real_sender.c_str());
    if (board == NOTE_BUG) {
        if (note->label.length())
            print_to_char(reader, "{WПометка{w: {Y%s{w\r\n", note->label.c_str());
        // A value past the end of a name table wraps round instead of indexing outside it:
        // BUG_TYPES itself would show as type 0.
        const int state = bug_state(note->flags) % BUG_STATES;
        const int type = bug_type(note->flags) % BUG_TYPES;
        const int priority = bug_priority(note->flags) % BUG_PRIORITIES;
        print_to_char(reader, "Статус: %s, тип: %s, приоритет: %s.\r\n", bug_state_names[state][0],
                      bug_type_names[type][0], bug_priority_names[priority][0]);
        if (bug_type_prize(type) > 0) {
            if (note->flags & BUG_PAID)
                print_to_char(reader, "Оплачено: {Y%d{w QP\r\n", bug_type_prize(type));
            else
                write_to_char("Не оплачено\r\n", reader);
        }
    }
    write_to_char("\r\n", reader);
    // Sent as plain text and not through print_to_char, so that a percent sign in a note isn't
    // taken for a format.
    write_to_char(note->text.c_str(), reader);
    write_to_char("{x", reader);
}

// ---------------------------------------------------------------------------
// The unread summary

bool do_unread(CHAR_DATA* ch, char* argument)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return false;
    bool any = false;
    for (int board = 0; board < NOTE_BOARDS; ++board) {
        const int64_t category = note_boards[board].category;
        // A board whose category is 0 can't be switched off by the reader.
        if (category && ((ch->comm & COMM_NOINFONET) || !(ch->act & category)))
            continue;
        // all, clans, your clan, leaders, pk, immortal, testers, personal
        int counts[8] = {};
        int total = 0;
        for (const NoteEntry& entry : ch->pcdata->note_lists[board].entries) {
            if (entry.read)
                continue;
            const NOTE_DATA* note = entry.note;
            const char* to = note->to_list.c_str();
            int kind = -1;
            // The first match wins, so a note to all and to the reader by name counts once, under
            // all. A note that fits no kind still counts in total, so the numbers in the brackets
            // can add up to less.
            if (note_list_has_group(to, "all"))
                kind = 0;
            else if (note_list_has_group(to, "clans"))
                kind = 1;
            else if (addressed_to_clan(note, ch))
                kind = 2;
            else if (note_list_has_group(to, "leaders"))
                kind = 3;
            else if (note_list_has_group(to, "pk"))
                kind = 4;
            else if (note_list_has_group(to, "immortal"))
                kind = 5;
            else if (note_list_has_group(to, "testers"))
                kind = 6;
            else if (addressed_personally(note, ch))
                kind = 7;
            ++total;
            if (kind >= 0)
                ++counts[kind];
        }
        if (!total)
            continue;
        if (!any)
            write_to_char("{wТебя ожидают:\r\n", ch);
        any = true;
        char plural[GRAM_TEXT_SIZE];
        // plural_form is given digits in place of words; the first character of its answer, less
        // '0', is the case row to use.
        const int form = plural_form(total, "0", "1", "2")[0] - '0';
        strzcpy(plural, sizeof plural, board_case_name(board, form, '1'));
        print_to_char(ch, "     {W%d {w%s ({W%s{w)", total, plural, note_boards[board].name);
        if (board != NOTE_PENALTY) {
            // Indexed by kind. Each label is used as a format, so it must hold exactly one %d.
            static const char* const labels[8] = {
                " {W%d {wвсем",           " {W%d {wкланам",         " {W%d {wтвоему клану",
                " {W%d {wлидерам кланов", " {W%d {wучаствующим в PK", " {W%d {DБессмертным{w",
                " {W%d {wтестерам",       " {W%d {wтебе"};
            // Shown in the order all, you, clans, your clan, immortals, leaders, pk, testers.
            static const int shown[8] = {0, 7, 1, 2, 5, 3, 4, 6};
            write_to_char(" {{", ch);
            for (int k : shown)
                if (counts[k])
                    print_to_char(ch, labels[k], counts[k]);
            write_to_char(" }", ch);
        }
        write_to_char("\r\n", ch);
    }
    // A null argument keeps the command quiet when nothing is unread; the vote reminder below runs
    // in either case.
    if (argument && !any)
        write_to_char("{wУ тебя нет непрочитанных сообщений.\r\n", ch);
    vote_remind(ch);
    return false;
}
