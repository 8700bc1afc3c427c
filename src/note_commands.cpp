// The board commands: reading and listing notes, writing and posting the
// unsent note, the immortals' moderation and the bug-report workflow.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "act.h"
#include "affects.h"
#include "arguments.h"
#include "channels.h"
#include "character.h"
#include "clans.h"
#include "comm.h"
#include "editor.h"
#include "find.h"
#include "grammar.h"
#include "handlers.h"
#include "keywords.h"
#include "mem.h"
#include "note.h"
#include "penalty.h"
#include "russian.h"
#include "save.h"
#include "stats.h"
#include "strutil.h"
#include "tables.h"
#include "util.h"

// Runs the note boards' commands for a player: it picks a handler by the first word typed and lets
// it read, list, compose, post or moderate notes. board_command is the common entry; it matches
// the word against a table of sub-commands filtered by trust and passes on the remaining text and
// the board's list. Composition works on the single unsent note kept in pcdata->note_in_progress,
// which the writing handlers create on first use and note_post hands to the board. Moderation
// handlers find a note by vnum, change it and rewrite the spool. The bug workflow packs state,
// type and priority into the note's flags, and tells authors about closings and prizes by sending
// itself ordinary note commands.
const char* note_sender_for(CHAR_DATA* reader, const NOTE_DATA* note, char case_letter);
char note_sender_colour(const NOTE_DATA* note);

// Russian name, English name.
extern const char* const bug_state_names[BUG_STATES][2] = {
    {"проверяется", "new"},      {"подтверждён", "accepted"},
    {"исправляется", "working"}, {"исправлен (ждём обновления)", "fixed"},
    {"ушёл в историю", "closed"}, {"не удалось воспроизвести", "irrep"},
};
// The index is the type value kept in bits 4-7 of the flags, so the order of rows matters.
// note_type treats 1 to 4 as urgent and everything from 8 (notbug) up as a reason to close the
// report. The English column is what editors type, and an earlier row wins an ambiguous prefix.
extern const char* const bug_type_names[BUG_TYPES][2] = {
    {"не определен", "undef."},         {"баг с зависанием", "hangup"}, {"баг с ксероксом", "xerox"},
    {"баг с мегахалявой", "halyava"},   {"баг с крашем", "crush"},      {"обычный баг", "bug"},
    {"опечатка", "typo"},               {"идея", "idea"},               {"не баг (так и задумано)", "notbug"},
    {"ошибочный рапорт", "ignore"},     {"повторный рапорт", "dup"},    {"непонятный рапорт", "ask"},
};
// Indexed by the priority in bits 8-11 of the flags; row 0 is also the value a closed report is
// reset to.
extern const char* const bug_priority_names[BUG_PRIORITIES][2] = {
    {"обычный", "normal"},
    {"как можно быстрее исправить", "alarm"},
    {"высокий", "high"},
    {"исправить когда-нибудь", "low"},
};

// The author's bug counters in the player file: sent, paid, closed, prize total.
constexpr int BUG_COUNT_SENT = 0;
constexpr int BUG_COUNT_PAID = 1;
constexpr int BUG_COUNT_CLOSED = 2;
constexpr int BUG_COUNT_PRIZE = 3;

// note_list stops after this many printed lines, counted after filtering.
constexpr int NOTE_LIST_LINES = 50;
constexpr size_t WORD_SIZE = 256;
// Quest points taken from the author when note_private hides a note. The balance may go below
// zero, and note_post then refuses the author's notes to all on three of the boards.
constexpr int NOTE_PRIVATE_FINE = 500;

namespace {

using SubHandler = bool (*)(CHAR_DATA* ch, char* argument, int board, NOTE_DATA*& list);

// One row of the command table. A handler gets the text after the command word, the board, and a
// reference to the head of that board's list.
struct SubCommand {
    const char* english;
    const char* russian;
    // Its result becomes the result of board_command: the moderation handlers return true once
    // they have acted on a note, the reading and writing ones return false.
    SubHandler handler;
    // The lowest trust level that sees the row; 0 opens it to players in general.
    int trust;
};

// Needs a player with pcdata. board_command turns away NPCs and characters without it before a
// handler runs, so the handlers do not test again.
NoteList& list_of(CHAR_DATA* ch, int board)
{
    return ch->pcdata->note_lists[board];
}

// The entry a number names, counting back from the end when negative; -1
// after a message when there is no such entry.
int list_index(CHAR_DATA* ch, const NoteList& list, const char* word)
{
    // Numbers start at 0. With 10 entries, -1 becomes 9, the newest, and -10 becomes 0; -11 stays
    // negative after the addition and is refused, as is 10.
    int index = atoi(word);
    if (index < 0)
        index += int(list.entries.size());
    if (index < 0 || index >= int(list.entries.size())) {
        write_to_char("Нет такого сообщения.\r\n", ch);
        return -1;
    }
    return index;
}

bool is_immortal(CHAR_DATA* ch)
{
    return trust_level(ch) >= LEVEL_IMMORTAL;
}

// A word's value index in the vocabulary (English names, by prefix); -1.
int vocabulary_value(const char* const (*names)[2], int count, const char* word)
{
    // An empty word is a prefix of every name, so without this test it would select row 0.
    if (!word || !*word)
        return -1;
    // The first row that the word begins wins. Among the types "h" gives hangup, and "hal" is
    // needed to reach halyava.
    for (int i = 0; i < count; ++i)
        if (!prefix_differs(word, names[i][1]))
            return i;
    return -1;
}

// Tells which field a bare value word belongs to. Priority is tried before state and state before
// type, so "n" means normal, "ne" means new and "not" means notbug.
const char* bug_option_of_value(const char* word)
{
    if (vocabulary_value(bug_priority_names, BUG_PRIORITIES, word) >= 0)
        return "priority";
    if (vocabulary_value(bug_state_names, BUG_STATES, word) >= 0)
        return "state";
    if (vocabulary_value(bug_type_names, BUG_TYPES, word) >= 0)
        return "type";
    return nullptr;
}

// Rewrites a recipient list with each group word replaced by its canonical form. A group already
// in the result is dropped, so two words for one group give one entry; plain names are copied even
// when repeated.
std::string group_canonical_list(const char* text)
{
    std::string words;
    char buffer[GRAM_TEXT_SIZE];
    // strtok_r writes into the text it splits, so it works on a copy.
    strzcpy(buffer, sizeof buffer, text);
    char* save = nullptr;
    for (char* word = strtok_r(buffer, " ", &save); word; word = strtok_r(nullptr, " ", &save)) {
        const char* group = note_group_of_word(word);
        const char* stored = group ? group : word;
        if (group && exact_word_in_list(stored, words.c_str()))
            continue;
        if (!words.empty())
            words += ' ';
        words += stored;
    }
    return words;
}

bool has_all_or_clans(const char* list)
{
    return note_list_has_group(list, "all") || note_list_has_group(list, "clans");
}

// Below trust 103 for news and 106 for changes a writer may address only his own clan. note_start
// checks his rank with this, and note_post checks rank and recipient.
bool writes_only_for_clan(CHAR_DATA* ch, int board)
{
    return (board == NOTE_NEWS && (ch->is_npc() || trust_level(ch) < 103)) ||
           (board == NOTE_CHANGES && (ch->is_npc() || trust_level(ch) < 106));
}

// Makes sure the player has an unsent note for this board, creating it when there is none, and
// returns false after a message when he may not write. The writing handlers call it first and may
// then use note_in_progress without a null test.
bool note_start(CHAR_DATA* ch, int board, bool check)
{
    // Indexed by board; -1 marks a board that has no writing penalty of its own.
    static const int penalties[NOTE_BOARDS] = {PENALTY_NONOTE, PENALTY_NOIDEA, -1, -1, -1, PENALTY_NOPOEM,
                                               PENALTY_NOBUG};
    if (check && penalties[board] >= 0 && has_penalty(ch, penalties[board])) {
        print_to_char(ch, "{DБессмертные{w запретили тебе писать %s.\r\n", board_case_name(board, 1, 'v'));
        return false;
    }
    if (writes_only_for_clan(ch, board) &&
        (!ch->pcdata || !ch->pcdata->clan || ch->pcdata->clan_status < CLAN_RANK_OFFICER)) {
        print_to_char(ch, "Твой уровень слишком мал для написания %s.\r\n", board_case_name(board, 1, 'r'));
        return false;
    }
    // A reference to the player's own pointer, so the assignment below stores the new note in
    // pcdata.
    NOTE_DATA*& note = ch->pcdata->note_in_progress;
    if (!note) {
        note = NEW_RECORD NOTE_DATA;
        note->sender = ch->name ? ch->name : "";
        note->russian_sender = ch->short_descr ? ch->short_descr : "";
        note->board = board;
        return true;
    }
    // A player has one unsent note for all boards together. A draft begun on another board must be
    // posted or cancelled there before this one can start.
    if (check && note->board != board) {
        print_to_char(ch, "Hо ты уже редактируешь %s!\r\n", board_case_name(note->board, 0, 'v'));
        return false;
    }
    return true;
}

// The messages of show when there is nothing of this board to show.
bool unsent_missing(CHAR_DATA* ch, int board)
{
    NOTE_DATA* note = ch->pcdata->note_in_progress;
    if (!note) {
        act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD, "Ты никакого сообщения не писал$a.");
        return true;
    }
    if (note->board != board) {
        act(ch, board_case_name(note->board, 0, 't'), nullptr, TO_CHAR, POS_DEAD, "Ты не работал$a над $t.");
        return true;
    }
    return false;
}

// Counts line ends, so "a\r\nb\r\n" gives 2 and a last line without its "\r\n" is not counted.
int line_count(const char* text)
{
    int lines = 0;
    for (const char* p = strstr(text, "\r\n"); p; p = strstr(p + 2, "\r\n"))
        ++lines;
    return lines;
}

// Looks the vnum up in one board's list, so a note of another board is not found. It moves the
// caller's argument past the number, which leaves a comment, label or target board for the caller
// to read.
NOTE_DATA* note_find_by_vnum(CHAR_DATA* ch, char** argument, NOTE_DATA* list)
{
    char word[WORD_SIZE];
    *argument = split_first_word(*argument, word);
    if (!is_signed_number(word)) {
        write_to_char("Сообщение с каким номером (vnum)?\r\n", ch);
        return nullptr;
    }
    const int vnum = atoi(word);
    if (vnum <= 0) {
        write_to_char("Номер сообщения должен быть неотрицательным.\r\n", ch);
        return nullptr;
    }
    for (NOTE_DATA* note = list; note; note = note->next)
        if (note->vnum == vnum)
            return note;
    write_to_char("Нет такого сообщения.\r\n", ch);
    return nullptr;
}

// The author of a report (real sender, else sender), online or loaded;
// null for a name that is no player name, before any file is looked for.
CHAR_DATA* note_author(LoadedPlayer& holder, const NOTE_DATA* note)
{
    // real_sender is set when note_from put another name on the note, so fines, prizes and closing
    // messages reach the true writer.
    const char* name = note->real_sender.length() ? note->real_sender.c_str() : note->sender.c_str();
    if (check_name_alphabet(name) < 0)
        return nullptr;
    if (CHAR_DATA* online = find_player_by_name(name))
        return online;
    // The pointer returned from here belongs to the holder. Callers copy what they need, such as
    // the name, before they release it.
    holder.load(name);
    return holder.get(nullptr);
}

// Feeds a command line to the plain note board as if the character had typed it. board_command
// takes a writable buffer, hence the copy.
void run_note_line(CHAR_DATA* ch, const std::string& line)
{
    std::string copy = line;
    board_command(ch, copy.data(), NOTE_NOTE);
}

// The immortal's own unsent note waits aside while a note is composed for
// him, so that the composition neither overwrites nor posts it.
class DraftAside {
public:
    explicit DraftAside(CHAR_DATA* ch) : ch_(ch), kept_(ch->pcdata->note_in_progress)
    {
        // With the pointer cleared, the first composed line makes note_start create a fresh note
        // instead of continuing the immortal's own.
        ch->pcdata->note_in_progress = nullptr;
    }
    ~DraftAside()
    {
        // Without a valid character or his pcdata there is nowhere to put the kept draft back.
        if (!ch_->valid || !ch_->pcdata)
            return;
        // A successful post has already cleared the pointer, and deleting null does nothing. If
        // the post was refused, the composed note is still here and is freed before the old draft
        // returns.
        delete ch_->pcdata->note_in_progress;
        ch_->pcdata->note_in_progress = kept_;
    }
    DraftAside(const DraftAside&) = delete;
    DraftAside& operator=(const DraftAside&) = delete;

private:
    CHAR_DATA* ch_;
    NOTE_DATA* kept_;
};

// Sets recipient and subject of the composed note. It may come after the text lines, as in
// pay_all_prizes, because the parts of a draft can be set in any order before the post.
void compose_head(CHAR_DATA* ch, const char* author, const char* subject)
{
    OutputMute mute;
    run_note_line(ch, std::string("to ") + author);
    run_note_line(ch, std::string("subj ") + subject);
}

void add_line(CHAR_DATA* ch, const std::string& text)
{
    OutputMute mute;
    run_note_line(ch, "+ " + text);
}

// ---------------------------------------------------------------------------
// Sub-commands

bool note_read(CHAR_DATA* ch, char* argument, int board, NOTE_DATA*&)
{
    NoteList& list = list_of(ch, board);
    char word[WORD_SIZE];
    split_first_word(argument, word);
    if (!word[0] || keyword_matches(ch, word, "next|следующая")) {
        for (unsigned i = 0; i < list.entries.size(); ++i) {
            if (!list.entries[i].read) {
                list.entries[i].read = 1;
                note_show(ch, int(i), board, list.entries[i].note);
                return false;
            }
        }
        print_to_char(ch, "У тебя нет непрочитанных %s.\r\n", board_case_name(board, 1, 'r'));
        return false;
    }
    if (!is_signed_number(word)) {
        write_to_char("Прочесть какой номер?\r\n", ch);
        return false;
    }
    const int index = list_index(ch, list, word);
    if (index < 0)
        return false;
    list.entries[unsigned(index)].read = 1;
    note_show(ch, index, board, list.entries[unsigned(index)].note);
    return false;
}

// Steps the reading position back by one: it finds the first unread entry and marks the one before
// it unread. With read, read, unread, the second entry becomes unread, and a following bare read
// shows it again.
bool note_back(CHAR_DATA* ch, char*, int board, NOTE_DATA*&)
{
    NoteList& list = list_of(ch, board);
    unsigned first_unread = 0;
    while (first_unread < list.entries.size() && list.entries[first_unread].read)
        ++first_unread;
    // Zero covers both an empty list and a list whose first entry is unread; in either case there
    // is no entry before the position.
    if (first_unread == 0) {
        print_to_char(ch, "У тебя нет прочитанных %s.\r\n", board_case_name(board, 1, 'r'));
        return false;
    }
    list.entries[first_unread - 1].read = 0;
    write_to_char("Возврат к предыдущему сообщению.\r\n", ch);
    return false;
}

bool note_unread(CHAR_DATA* ch, char* argument, int board, NOTE_DATA*&)
{
    NoteList& list = list_of(ch, board);
    char word[WORD_SIZE];
    split_first_word(argument, word);
    if (!word[0] || !is_signed_number(word)) {
        write_to_char("Какое сообщение пометить как непрочитанное?\r\n", ch);
        return false;
    }
    const int index = list_index(ch, list, word);
    if (index < 0)
        return false;
    list.entries[unsigned(index)].read = 0;
    write_to_char("Готово.\r\n", ch);
    return false;
}

bool note_catchup(CHAR_DATA* ch, char*, int board, NOTE_DATA*&)
{
    for (NoteEntry& entry : list_of(ch, board).entries)
        entry.read = 1;
    write_to_char("Готово.\r\n", ch);
    return false;
}

void format_hint(CHAR_DATA* ch)
{
    write_to_char("{wНеправильный формат команды.\r\n", ch);
    print_to_char(ch, "Для получения более подробной информации наберите '{w%s{x'.\r\n",
                  is_russian(ch) ? "справка нота" : "help note");
}

// The author attributes hold the filter word (a group word by its group).
bool note_to_matches(const char* word, const char* extra)
{
    const char* group = note_group_of_word(word);
    if (group && !strcmp(group, word))
        return note_list_has_group(extra, group);
    return exact_word_in_list(word, extra);
}

// Accepts digits only and leaves the output alone on failure. An empty text fails too, so "5-" is
// a format error and not a range that ends at 0.
bool parse_number(const char* text, int& out)
{
    if (!*text)
        return false;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    out = atoi(text);
    return true;
}

// Parses ranges and filters in any order, then prints the entries that pass every given filter. A
// later range replaces an earlier one, while repeated sender, recipient or subject words add up.
bool note_list(CHAR_DATA* ch, char* argument, int board, NOTE_DATA*&)
{
    NoteList& list = list_of(ch, board);
    const int size = int(list.entries.size());
    int from = 0;
    int to = size - 1;
    int read_filter = 0; // 1 read only, 2 unread only
    std::string senders, recipients, subjects;
    // -1 means that the field is not filtered.
    int priority = -1, state = -1, type = -1;
    char word[WORD_SIZE];
    char* rest = argument;
    while (true) {
        rest = split_first_word(rest, word);
        if (!word[0])
            break;
        if (!strcmp(word, "+")) {
            format_hint(ch);
            return false;
        }
        if (word[0] >= '0' && word[0] <= '9') {
            // "3-7" lists entries 3 to 7, and "3" alone lists from 3 to the end.
            const char* dash = strchr(word, '-');
            int a = 0, b = 0;
            if (dash) {
                std::string first(word, size_t(dash - word));
                if (!parse_number(first.c_str(), a) || !parse_number(dash + 1, b)) {
                    format_hint(ch);
                    return false;
                }
                from = a;
                to = b;
            } else {
                if (!parse_number(word, a)) {
                    format_hint(ch);
                    return false;
                }
                from = a;
                to = size - 1;
            }
            continue;
        }
        // "-5" means the last five entries: with 20 in the list, from becomes 15 and to becomes
        // 19.
        if (word[0] == '-' && word[1] >= '0' && word[1] <= '9') {
            int n = 0;
            if (!parse_number(word + 1, n)) {
                format_hint(ch);
                return false;
            }
            from = size - n;
            to = size - 1;
            continue;
        }
        // The same form with a blank between the dash and the number, so the number is the next
        // word.
        if (!strcmp(word, "-")) {
            rest = split_first_word(rest, word);
            int n = 0;
            if (!parse_number(word, n)) {
                format_hint(ch);
                return false;
            }
            from = size - n;
            to = size - 1;
            continue;
        }
        if (keyword_matches(ch, word, "readed|прочитанные")) {
            read_filter = 1;
        } else if (keyword_matches(ch, word, "unreaded|непрочитанные")) {
            read_filter = 2;
        } else if (keyword_matches(ch, word_after_dash(word), "-all|-все")) {
            read_filter = 0;
        } else if (keyword_matches(ch, word_after_dash(word), "-from|-от")) {
            rest = split_first_word(rest, word);
            const char* group = note_group_of_word(word);
            // Stored as the canonical group word, because note_to_matches treats a word as a group
            // only in that form. The leading blank separates the words.
            senders += std::string(" ") + (group ? group : word);
        } else if (keyword_matches(ch, word_after_dash(word), "-to|-для")) {
            rest = split_first_word(rest, word);
            const char* group = note_group_of_word(word);
            recipients += std::string(" ") + (group ? group : word);
        } else if (keyword_matches(ch, word_after_dash(word), "-subj|-subject|-тема")) {
            rest = split_first_word(rest, word);
            subjects += std::string(" ") + word;
        } else if (board == NOTE_BUG && keyword_matches(ch, word, "priority|приоритет")) {
            rest = split_first_word(rest, word);
            priority = vocabulary_value(bug_priority_names, BUG_PRIORITIES, word);
        } else if (board == NOTE_BUG && keyword_matches(ch, word, "state|состояние|статус")) {
            rest = split_first_word(rest, word);
            state = vocabulary_value(bug_state_names, BUG_STATES, word);
        } else if (board == NOTE_BUG && keyword_matches(ch, word, "type|тип")) {
            rest = split_first_word(rest, word);
            type = vocabulary_value(bug_type_names, BUG_TYPES, word);
        } else {
            format_hint(ch);
            return false;
        }
    }
    // Asking for the last 50 of 20 notes gives -30, which has to become 0 before it is used as an
    // index. The upper end is bounded by the loop condition.
    if (from < 0)
        from = 0;
    int shown = 0;
    for (int i = from; i <= to && i < size; ++i) {
        const NoteEntry& entry = list.entries[unsigned(i)];
        const NOTE_DATA* note = entry.note;
        if ((read_filter == 1 && !entry.read) || (read_filter == 2 && entry.read))
            continue;
        if (!senders.empty()) {
            char nominative[GRAM_TEXT_SIZE];
            gram_string(nominative, note->russian_sender.c_str(), '1');
            bool found = false;
            char buffer[GRAM_TEXT_SIZE];
            strzcpy(buffer, sizeof buffer, senders.c_str());
            char* save = nullptr;
            // One matching word is enough: the sender's name, the nominative of his Russian name,
            // or an attribute of the author.
            for (char* w = strtok_r(buffer, " ", &save); w && !found; w = strtok_r(nullptr, " ", &save))
                found = exact_word_in_list(w, note->sender.c_str()) || exact_word_in_list(w, nominative) ||
                        note_to_matches(w, note->extra.c_str());
            if (!found)
                continue;
        }
        if (!recipients.empty() && !words_match_name_or_owner(recipients.c_str(), note->to_list.c_str()))
            continue;
        // The + 1 steps over the blank that precedes the first collected word.
        if (!subjects.empty() &&
            !name_matches_keywords(subjects.c_str() + 1, strip_colour_codes(note->subject.c_str())))
            continue;
        if (board == NOTE_BUG &&
            ((priority >= 0 && bug_priority(note->flags) != priority) ||
             (state >= 0 && bug_state(note->flags) != state) || (type >= 0 && bug_type(note->flags) != type)))
            continue;
        // Tested when a further match turns up, so exactly 50 matches print without the notice and
        // the 51st brings it.
        if (shown == NOTE_LIST_LINES) {
            write_to_char("Список оборван.\r\n", ch);
            return false;
        }
        ++shown;
        const char unread_mark = entry.read ? ' ' : 'N';
        if (board == NOTE_BUG) {
            const char to_colour = !strcmp(note->to_list.c_str(), "immortal") ? 'C'
                                   : !strcmp(note->to_list.c_str(), "all")    ? 'W'
                                                                             : 'R';
            print_to_char(ch, "[{%c%3d%c{w Vnum %4d] {%c%-12s{w ", to_colour, i, unread_mark, note->vnum,
                          note_sender_colour(note), note_sender_for(ch, note, '1'));
            // Each field is four bits wide and can hold up to 15, more than the tables have rows.
            // The remainder keeps the index inside them: a state of 7 shows as row 1.
            const int st = bug_state(note->flags) % BUG_STATES;
            const int ty = bug_type(note->flags) % BUG_TYPES;
            const int pr = bug_priority(note->flags) % BUG_PRIORITIES;
            const bool prized = bug_type_prize(ty) > 0;
            // Finished reports get one fixed-width text. A closed report that earns a prize but is
            // not yet paid falls through to the full row, where "prized" still shows that payment
            // is due.
            if (st == BUG_STATE_IRREP)
                write_to_char("[{D    баг не удается воспроизвести    {w] ", ch);
            else if (st == BUG_STATE_CLOSED && prized && (note->flags & BUG_PAID))
                write_to_char("[{D        баг закрыт и оплачен        {w] ", ch);
            else if (st == BUG_STATE_CLOSED && !prized)
                write_to_char("[{D        баг закрыт                  {w] ", ch);
            else
                print_to_char(ch, "[{%c%8s {%c%9s %6s{w %10s] ", st == BUG_STATE_NEW ? 'M' : 'w',
                              bug_state_names[st][1], pr == BUG_PRIORITY_ALARM ? 'R' : 'w', bug_priority_names[pr][1],
                              bug_type_names[ty][1], prized ? "prized" : "{Ynot_prized{w");
            if (note->label.length())
                print_to_char(ch, "{w({Y%-10s{w) ", note->label.c_str());
            else
                write_to_char("{w() ", ch);
        } else {
            print_to_char(ch, "[%3d%c] {%c%s{w ", i, unread_mark, note_sender_colour(note),
                          note_sender_for(ch, note, '1'));
        }
        print_to_char(ch, "%s\r\n{x", note->subject.c_str());
    }
    if (!shown)
        write_to_char("Ни одного сообщения не найдено.\r\n", ch);
    return false;
}

bool note_edit(CHAR_DATA* ch, char*, int board, NOTE_DATA*&)
{
    if (!note_start(ch, board, true))
        return false;
    start_text_editor(ch, &ch->pcdata->note_in_progress->text);
    return false;
}

// Replaces the draft's whole recipient list; words from an earlier call are not kept.
bool note_to(CHAR_DATA* ch, char* argument, int board, NOTE_DATA*&)
{
    if (!note_start(ch, board, true))
        return false;
    char plain[GRAM_TEXT_SIZE];
    // Colour codes are removed first, since a coloured word would not be recognised as a group or
    // compare equal below.
    strzcpy(plain, sizeof plain, strip_colour_codes(argument));
    const std::string words = group_canonical_list(plain);
    if (words.empty()) {
        write_to_char("{wНужно указать хотя бы одного адресата.\r\n", ch);
        return false;
    }
    if (!is_immortal(ch) && has_all_or_clans(words.c_str())) {
        if (ch->played_hours() < 300) {
            write_to_char("Ты получишь право писать сообщения to all (to clans) после 300\r\n"
                          "часов игры. Текущее количество часов можно посмотреть командой {Coscore{w.\r\n",
                          ch);
            return false;
        }
        // The id is compared with the clock as the time of creation; 259200 seconds are the three
        // days named in the message.
        if (int64_t(ch->id) > current_time - 259200) {
            write_to_char("Только что созданные персонажи не могут писать сообщения to all (to clans).\r\n"
                          "Подождите три дня.\r\n",
                          ch);
            return false;
        }
    }
    // The list was made canonical above, so another word for one of these two groups passes as
    // well, but a combination of both does not.
    if (board == NOTE_BUG && words != "immortal" && words != "all") {
        write_to_char("Рапорты об ошибках надо писать только to all или to immortal.\r\n", ch);
        return false;
    }
    ch->pcdata->note_in_progress->to_list = words.c_str();
    print_to_char(ch, "{wТы пишешь %s для %s.\r\n", board_case_name(board, 0, 'v'), words.c_str());
    return false;
}

bool note_subject(CHAR_DATA* ch, char* argument, int board, NOTE_DATA*&)
{
    if (!note_start(ch, board, true))
        return false;
    // The test ignores colour codes, so a subject made of nothing else counts as empty, while the
    // subject is stored with its colours.
    if (!*strip_colour_codes(argument)) {
        print_to_char(ch, "{wТема %s не может быть пустой.\r\n", board_case_name(board, 0, 'r'));
        return false;
    }
    ch->pcdata->note_in_progress->subject = argument;
    print_to_char(ch, "{wТема %s теперь '%s{w'.\r\n", board_case_name(board, 0, 'r'), argument);
    return false;
}

bool note_add_line(CHAR_DATA* ch, char* argument, int board, NOTE_DATA*&)
{
    if (!note_start(ch, board, true))
        return false;
    NOTE_DATA* note = ch->pcdata->note_in_progress;
    // The 2 stands for the "\r\n" added below. With 4600 characters stored, a line of 5 gives 4607
    // and fits; a line of 6 reaches 4608 and is refused.
    if (note->text.length() + strlen(argument) + 2 >= NOTE_TEXT_LIMIT) {
        write_to_char("Слишком длинное сообщение!\r\n", ch);
        // Tells a caller that composes notes by command that its line was not added.
        // pay_all_prizes reads the flag to know when to post and begin another note.
        note->overflow = true;
        return false;
    }
    note->text = note->text + argument + "\r\n";
    write_to_char("Готово.\r\n", ch);
    return false;
}

bool note_remove_last_line(CHAR_DATA* ch, char*, int board, NOTE_DATA*&)
{
    if (!note_start(ch, board, true))
        return false;
    NOTE_DATA* note = ch->pcdata->note_in_progress;
    std::string text = note->text.c_str();
    if (text.empty()) {
        write_to_char("Все строки уже удалены.\r\n", ch);
        return false;
    }
    // The final line end goes first, so that the search below finds the end of the line before.
    // "a\r\nb\r\n" becomes "a\r\nb" and then "a\r\n"; a single line becomes empty.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    const size_t end = text.rfind("\r\n");
    text.resize(end == std::string::npos ? 0 : end + 2);
    note->text = text.c_str();
    write_to_char("Готово.\r\n", ch);
    return false;
}

bool note_show_unsent(CHAR_DATA* ch, char*, int board, NOTE_DATA*&)
{
    if (unsent_missing(ch, board))
        return false;
    NOTE_DATA* note = ch->pcdata->note_in_progress;
    const char colour = note->real_sender.length() ? 'Y' : is_immortal(ch) ? 'D' : 'W';
    char name[GRAM_TEXT_SIZE];
    if (is_russian(ch) && note->russian_sender.length())
        gram_string(name, note->russian_sender.c_str(), '1');
    else
        strzcpy(name, sizeof name, note->sender.c_str());
    print_to_char(ch, "{%c%s{w: %s\r\n{wTo: %s\r\n\r\n%s{x", colour, name, note->subject.c_str(),
                  note->to_list.c_str(), note->text.c_str());
    return false;
}

// Puts another name on the draft and keeps the writer's own in real_sender. No word, or the
// writer's own name, undoes this.
bool note_from(CHAR_DATA* ch, char* argument, int board, NOTE_DATA*&)
{
    if (!note_start(ch, board, true))
        return false;
    NOTE_DATA* note = ch->pcdata->note_in_progress;
    char word[WORD_SIZE];
    split_first_word(argument, word);
    char colour = 'C';
    if (!word[0] || !compare_names(word, ch->name)) {
        note->sender = ch->name;
        note->real_sender = "";
        colour = is_immortal(ch) ? 'C' : 'W';
    } else {
        note->sender = word;
        note->real_sender = ch->name;
        colour = 'Y';
    }
    print_to_char(ch, "Автор %s теперь {%c%s{w.\r\n", board_case_name(board, 0, 'r'), colour, note->sender.c_str());
    return false;
}

bool note_cancel(CHAR_DATA* ch, char*, int board, NOTE_DATA*&)
{
    // A reference, so that setting it to null clears the player's pointer and does not leave it
    // aimed at the freed note.
    NOTE_DATA*& note = ch->pcdata->note_in_progress;
    if (note && note->board == board) {
        delete note;
        note = nullptr;
        write_to_char("Готово.\r\n", ch);
    } else {
        print_to_char(ch, "{wНо ты не пишешь %s!\r\n", board_case_name(board, 0, 'v'));
    }
    return false;
}

// Builds the attribute words stored with a posted note, for instance "immortal " plus the clan
// name, "clans leaders female". They record the author's standing at the time of posting, and
// note_list searches them for sender filters.
std::string author_extra(CHAR_DATA* ch)
{
    std::string extra;
    if (is_immortal(ch))
        extra += "immortal ";
    if (ch->pcdata && ch->pcdata->clan) {
        extra += std::string(ch->pcdata->clan->name) + " clans ";
        if (ch->pcdata->clan_status == CLAN_RANK_LEADER)
            extra += "leaders ";
    }
    extra += ch->sex == SEX_FEMALE ? "female" : "male";
    return extra;
}

// Checks the finished draft, stamps it with date, vnum and author attributes, appends it to the
// board and announces it online. A refusal happens before anything is changed, so the draft stays
// for correction.
bool note_post(CHAR_DATA* ch, char*, int board, NOTE_DATA*&)
{
    if (unsent_missing(ch, board))
        return false;
    NOTE_DATA* note = ch->pcdata->note_in_progress;
    if (!note->to_list.length()) {
        write_to_char("{wНужно указать хотя бы одного адресата.\r\n", ch);
        return false;
    }
    // Rank is tested again because the writer's clan or trust may have changed since the draft was
    // begun.
    if (writes_only_for_clan(ch, board)) {
        if (!ch->pcdata->clan || ch->pcdata->clan_status < CLAN_RANK_OFFICER) {
            print_to_char(ch, "{wТвой уровень слишком мал для написания %s.", board_case_name(board, 1, 'r'));
            return false;
        }
        // compare_names gives 0 for equal names, so the refusal needs both spellings of the clan
        // to differ from the whole list. A second recipient therefore fails the test too.
        if (compare_names(note->to_list.c_str(), ch->pcdata->clan->name) &&
            compare_names(note->to_list.c_str(), clan_plain_name(ch->pcdata->clan))) {
            write_to_char("Ты можешь писать новости и изменения только своему клану.\r\n", ch);
            return false;
        }
    }
    if (!note->subject.length()) {
        print_to_char(ch, "{wТема %s не может быть пустой.\r\n", board_case_name(board, 0, 'r'));
        return false;
    }
    // A player with negative quest points may not write to all on these three boards; other boards
    // and narrower recipients stay open to him.
    if ((board == NOTE_NOTE || board == NOTE_IDEA || board == NOTE_POEM) && !is_immortal(ch) &&
        ch->pcdata->quest_points < 0 && note_list_has_group(note->to_list.c_str(), "all")) {
        write_to_char("{DБессмертные{w не рассылают ноты тех, кто задолжал им квестовые очки.\r\n", ch);
        return false;
    }
    const char* date = time_to_text(time_t(current_time));
    note->date = date ? date : "";
    note->stamp = current_time;
    // Every board shares this counter, so a vnum is not given to two posts.
    note->vnum = ++note_last_vnum;
    note->extra = author_extra(ch).c_str();
    note->board = board;
    // The record stops being a draft before it joins the board. If the pointer stayed, note_cancel
    // or DraftAside would later delete a note that the board still lists.
    ch->pcdata->note_in_progress = nullptr;
    note_append(note, false);
    const int64_t category = note_boards[board].category;
    const int lines = line_count(note->text.c_str());
    for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
        if (d->nanny || !d->character)
            continue;
        CHAR_DATA* reader = d->original();
        if (!reader || reader == ch || !reader->pcdata || !note->can_read(reader))
            continue;
        // A board with a category is announced only to readers who have that channel bit on and
        // information messages not turned off. A board with 0 is announced to each online reader
        // who may read the note.
        if (category && ((reader->comm & COMM_NOINFONET) || !(reader->act & category)))
            continue;
        print_to_char(reader, "{RИНФОРМАЦИЯ{w: Hовое сообщение (%s): От {%c%s{w для {W%s{w, тема '%s{w', %d %s.\r\n",
                      board_case_name(board, 0, 'i'), note_sender_colour(note), note_sender_for(reader, note, 'r'),
                      note->to_list.c_str(), note->subject.c_str(), lines,
                      plural_form(lines, "строка", "строки", "строк"));
    }
    print_to_char(ch, "Ты отправляешь %s.\r\n", board_case_name(board, 0, 'v'));
    if (board == NOTE_BUG)
        ++ch->pcdata->bug_counters[BUG_COUNT_SENT];
    return false;
}

// ---------------------------------------------------------------------------
// Moderation

bool note_delete(CHAR_DATA* ch, char* argument, int board, NOTE_DATA*& list)
{
    NOTE_DATA* note = note_find_by_vnum(ch, &argument, list);
    if (!note)
        return false;
    note_remove(note);
    note_write_spool(board);
    delete note;
    write_to_char("Готово.\r\n", ch);
    return true;
}

bool note_move(CHAR_DATA* ch, char* argument, int board, NOTE_DATA*& list)
{
    NOTE_DATA* note = note_find_by_vnum(ch, &argument, list);
    if (!note)
        return false;
    char word[WORD_SIZE];
    split_first_word(argument, word);
    int target = -1;
    // The test of word[0] keeps an empty word from matching the first board, since it would be a
    // prefix of its name.
    for (int b = 0; b < NOTE_BOARDS && word[0]; ++b)
        if (!prefix_differs(word, note_boards[b].name)) {
            target = b;
            break;
        }
    if (target < 0 || target == board) {
        write_to_char("Неправильный тип сообщения.\r\n", ch);
        return false;
    }
    // Taken off while note->board still names the old board; the field changes only after that
    // board's spool has been rewritten.
    note_remove(note);
    // The note arrives on its new board like a fresh post, with the next vnum and the current
    // time.
    note->vnum = ++note_last_vnum;
    note->stamp = current_time;
    note_write_spool(board);
    note->board = target;
    note_append(note, false);
    print_to_char(ch, "Нота перенесена в раздел %s.\r\n", note_boards[target].name);
    return true;
}

bool note_label(CHAR_DATA* ch, char* argument, int board, NOTE_DATA*& list)
{
    NOTE_DATA* note = note_find_by_vnum(ch, &argument, list);
    if (!note)
        return false;
    // The rest of the line is taken whole, blanks included; an empty one clears the label.
    note->label = argument;
    note_write_spool(board);
    write_to_char("Готово.\r\n", ch);
    return true;
}

bool note_public(CHAR_DATA* ch, char* argument, int board, NOTE_DATA*& list)
{
    NOTE_DATA* note = note_find_by_vnum(ch, &argument, list);
    if (!note)
        return false;
    note->to_list = "all";
    // A new recipient list changes who may read the note, so the players' lists are rebuilt. A
    // label or a bug field does not need this.
    rebuild_all_note_lists();
    note_write_spool(board);
    write_to_char("Готово.\r\n", ch);
    return true;
}

bool note_private(CHAR_DATA* ch, char* argument, int board, NOTE_DATA*& list)
{
    NOTE_DATA* note = note_find_by_vnum(ch, &argument, list);
    if (!note)
        return false;
    note->to_list = "immortal";
    rebuild_all_note_lists();
    note_write_spool(board);
    write_to_char("Готово.\r\n", ch);
    LoadedPlayer holder;
    CHAR_DATA* author = note_author(holder, note);
    // The note is already hidden and saved at this point; an unknown author only means that nobody
    // is fined.
    if (!author || !author->pcdata) {
        log("note_private: sender unknown");
        return true;
    }
    author->pcdata->quest_points -= NOTE_PRIVATE_FINE;
    print_to_char(ch, "С %s снято %d qp.\r\n", author->name, NOTE_PRIVATE_FINE);
    // An author taken from his player file has to be written back or the fine is lost. An online
    // one is told about it instead.
    if (author->act & PLR_LOADED)
        save_character(author);
    else
        print_to_char(author, "За твою ноту '%s' с тебя взят штраф %d qp.\r\n", note->subject.c_str(),
                      NOTE_PRIVATE_FINE);
    return true;
}

// ---------------------------------------------------------------------------
// Bug workflow

int note_option_value(CHAR_DATA* ch, const char* const (*names)[2], int count, const char* word)
{
    const int value = vocabulary_value(names, count, word);
    if (value >= 0)
        return value;
    write_to_char("Неправильная опция. Допустимые опции:", ch);
    for (int i = 0; i < count; ++i)
        print_to_char(ch, " %s", names[i][1]);
    write_to_char(".\r\n", ch);
    return -1;
}

void bug_change_message(CHAR_DATA* ch, const char* what, const char* value, const NOTE_DATA* note)
{
    print_to_char(ch, "%s '{W%s{w' для рапорта #%d (%s{w)\r\n", what, value, note->vnum, note->subject.c_str());
}

void close_bug_report(CHAR_DATA* ch, NOTE_DATA* note, const char* comment);

// Reads "<vnum> <value> [comment]", or the value first as the option
// shortcut reads it ("dup 16"); null after a message. The value word goes
// into value.
NOTE_DATA* bug_target(CHAR_DATA* ch, char*& argument, NOTE_DATA* list, char* value, size_t size)
{
    char first[WORD_SIZE];
    char* after_first = split_first_word(argument, first);
    // Handles the value-first order. For "dup 16 text" the first word is no number and the second
    // is, so dup becomes the value and the argument moves on to " 16 text". The vnum lookup then
    // leaves the text as the comment.
    if (!is_signed_number(first) && *first) {
        char second[WORD_SIZE];
        split_first_word(after_first, second);
        if (is_signed_number(second)) {
            strzcpy(value, int(size), first);
            argument = after_first;
            NOTE_DATA* note = note_find_by_vnum(ch, &argument, list);
            return note;
        }
    }
    // The usual order "16 dup text". Input with a number in neither place also ends here and gets
    // the lookup's message about the vnum.
    NOTE_DATA* note = note_find_by_vnum(ch, &argument, list);
    if (!note)
        return nullptr;
    argument = split_first_word(argument, value, size);
    return note;
}

// The report an editor names and the new value of one of its fields; null
// after a message when the board, report or value is wrong or the field
// already holds the value.
NOTE_DATA* bug_field_target(CHAR_DATA* ch, char*& argument, int board, NOTE_DATA* list,
                            const char* const (*names)[2], int count, int (*current)(int), int& value)
{
    if (board != NOTE_BUG)
        return nullptr;
    char word[WORD_SIZE];
    NOTE_DATA* note = bug_target(ch, argument, list, word, sizeof word);
    if (!note)
        return nullptr;
    // After this call the argument holds the rest of the line, which note_state and note_type use
    // as a comment.
    value = note_option_value(ch, names, count, word);
    if (value < 0)
        return nullptr;
    // The accessor passed in picks the field. Refusing an equal value means a report already
    // closed is not closed, counted and announced again by the same command.
    if (current(note->flags) == value) {
        write_to_char("Уже.\r\n", ch);
        return nullptr;
    }
    return note;
}

bool note_priority(CHAR_DATA* ch, char* argument, int board, NOTE_DATA*& list)
{
    int value = 0;
    NOTE_DATA* note =
        bug_field_target(ch, argument, board, list, bug_priority_names, BUG_PRIORITIES, bug_priority, value);
    if (!note)
        return false;
    note->flags = with_bug_priority(note->flags, value);
    bug_change_message(ch, "Приоритет", bug_priority_names[value][0], note);
    note_write_spool(NOTE_BUG);
    return true;
}

bool note_state(CHAR_DATA* ch, char* argument, int board, NOTE_DATA*& list)
{
    int value = 0;
    NOTE_DATA* note = bug_field_target(ch, argument, board, list, bug_state_names, BUG_STATES, bug_state, value);
    if (!note)
        return false;
    char* comment = argument;
    // Closing has its own path, which sets the state, clears the priority, writes the spool and
    // informs the author.
    if (value == BUG_STATE_CLOSED) {
        close_bug_report(ch, note, comment);
        return true;
    }
    note->flags = with_bug_state(note->flags, value);
    bug_change_message(ch, "Статус", bug_state_names[value][0], note);
    // A report that is being worked on needs a type, so an undefined one becomes an ordinary bug.
    // One that could not be reproduced may stay undefined.
    if (bug_type(note->flags) == BUG_TYPE_UNDEF && value != BUG_STATE_IRREP) {
        note->flags = with_bug_type(note->flags, BUG_TYPE_BUG);
        bug_change_message(ch, "Тип", bug_type_names[BUG_TYPE_BUG][0], note);
    }
    note_write_spool(NOTE_BUG);
    return true;
}

// Sets the type and lets it drive the other fields. For a new report with flags 0, crush (4) gives
// 0x40, then priority alarm gives 0x140, and state accepted gives 0x141.
bool note_type(CHAR_DATA* ch, char* argument, int board, NOTE_DATA*& list)
{
    int value = 0;
    NOTE_DATA* note = bug_field_target(ch, argument, board, list, bug_type_names, BUG_TYPES, bug_type, value);
    if (!note)
        return false;
    char* comment = argument;
    note->flags = with_bug_type(note->flags, value);
    bug_change_message(ch, "Тип", bug_type_names[value][0], note);
    // notbug, ignore, dup and ask settle the report, so it is closed at once. The type is already
    // stored, since the closing message quotes it.
    if (value >= BUG_TYPE_NOTBUG) {
        close_bug_report(ch, note, comment);
        return true;
    }
    // Hangup, xerox, halyava and crush raise a normal priority to alarm. A priority that an editor
    // has already set is left alone.
    if (bug_priority(note->flags) == 0 && value >= 1 && value <= 4) {
        note->flags = with_bug_priority(note->flags, BUG_PRIORITY_ALARM);
        bug_change_message(ch, "Приоритет", bug_priority_names[BUG_PRIORITY_ALARM][0], note);
    }
    if (bug_state(note->flags) == BUG_STATE_NEW) {
        note->flags = with_bug_state(note->flags, BUG_STATE_ACCEPTED);
        bug_change_message(ch, "Статус", bug_state_names[BUG_STATE_ACCEPTED][0], note);
    }
    note_write_spool(NOTE_BUG);
    return true;
}

// The attribute makes the compiler check arguments against the format. Output longer than the
// buffer is cut, not overrun.
std::string format_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_line(const char* format, ...)
{
    char buffer[GRAM_TEXT_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

void close_bug_report(CHAR_DATA* ch, NOTE_DATA* note, const char* comment)
{
    // Changes two of the packed fields and keeps type and BUG_PAID: 0x141 becomes 0x44.
    note->flags = with_bug_priority(with_bug_state(note->flags, BUG_STATE_CLOSED), 0);
    write_to_char("Рапорт закрыт.\r\n", ch);
    // Written before the author is looked up, so the closing is kept even when no author is found.
    note_write_spool(NOTE_BUG);
    LoadedPlayer holder;
    CHAR_DATA* author = note_author(holder, note);
    if (!author || !author->pcdata)
        return;
    ++author->pcdata->bug_counters[BUG_COUNT_CLOSED];
    // Copied because the author may belong to the holder, which is released before the message is
    // composed.
    const std::string name = author->name;
    const std::string subject = note->subject.c_str();
    const std::string date = note->date.c_str();
    const std::string type = bug_type_names[bug_type(note->flags) % BUG_TYPES][0];
    holder.save();
    if (author->act & PLR_LOADED)
        save_character(author);
    holder.release();
    // From here on the commands act on a separate draft, and the immortal's own returns when this
    // object goes out of scope.
    DraftAside aside(ch);
    compose_head(ch, name.c_str(), "Рапорт закрыт.");
    add_line(ch, format_line("Рапорт '%s' от %s", subject.c_str(), date.c_str()));
    add_line(ch, format_line("классифицирован как '%s'.", type.c_str()));
    if (comment && *comment)
        add_line(ch, format_line("{RКомментарий{w: '%s'.", comment));
    run_note_line(ch, "post");
}

// Adds the prize and counts it for the author, saving him when he came from a file. Marking the
// report as paid is left to the caller.
void pay_bug_prize(CHAR_DATA* ch, CHAR_DATA* author, int prize, int vnum)
{
    author->pcdata->quest_points += prize;
    author->pcdata->bug_counters[BUG_COUNT_PRIZE] += prize;
    ++author->pcdata->bug_counters[BUG_COUNT_PAID];
    log("Bug %d prize %d QP by %s to %s", vnum, prize, ch->name, author->name);
    if (author->act & PLR_LOADED)
        save_character(author);
}

// Pays the reports that have a prize type and no BUG_PAID mark, and sends the authors a common
// list of them, split over several notes when it grows too long.
void pay_all_prizes(CHAR_DATA* ch)
{
    DraftAside aside(ch);
    std::string authors;
    int players = 0;
    int reports = 0;
    for (NOTE_DATA* note = note_board_lists[NOTE_BUG]; note; note = note->next) {
        const int prize = bug_type_prize(bug_type(note->flags));
        if ((note->flags & BUG_PAID) || prize <= 0)
            continue;
        const char* name = note->real_sender.length() ? note->real_sender.c_str() : note->sender.c_str();
        // An author with three reports adds one name and one player but three to the report count.
        if (!exact_word_in_list(name, authors.c_str())) {
            authors += std::string(authors.empty() ? "" : " ") + name;
            ++players;
        }
        ++reports;
        std::string line = format_line("Рапорт {W%12s{w от %24s.", name, note->date.c_str());
        LoadedPlayer holder;
        CHAR_DATA* author = note_author(holder, note);
        if (!author || !author->pcdata) {
            line += " Награду платить некому.";
        } else if (author->level < LEVEL_IMMORTAL) {
            // A prize above 0 means that the type lies inside the table, so the name can be
            // indexed without a remainder.
            line += format_line(" Награда {Y%d{w QP (%s).", prize, bug_type_names[bug_type(note->flags)][0]);
            pay_bug_prize(ch, author, prize, note->vnum);
        }
        holder.release();
        // Set also when the author was not found or is an immortal and got nothing, so that the
        // next run does not list the report again.
        note->flags |= BUG_PAID;
        line += format_line(" Тема: '%s'.", note->subject.c_str());
        add_line(ch, line);
        NOTE_DATA* draft = ch->pcdata->note_in_progress;
        if (draft && draft->overflow) {
            // The full note goes as it is; the line that did not fit starts the next one.
            draft->overflow = false;
            compose_head(ch, authors.c_str(), "{DБессмертные{x благодарят за помощь!");
            run_note_line(ch, "post");
            add_line(ch, line);
        }
    }
    print_to_char(ch, "Выплачена награда. Игроков: %d. Багов: %d.\r\n", players, reports);
    // With no reports there is no text to send and no changed flag to save.
    if (reports) {
        compose_head(ch, authors.c_str(), "{DБессмертные{x благодарят за помощь!");
        run_note_line(ch, "post");
        note_write_spool(NOTE_BUG);
    }
}

// Pays one report by vnum, or hands over to pay_all_prizes. The text after the vnum becomes a
// comment in the message to the author.
bool note_prize(CHAR_DATA* ch, char* argument, int board, NOTE_DATA*& list)
{
    if (board != NOTE_BUG)
        return false;
    char word[WORD_SIZE];
    char* rest = split_first_word(argument, word);
    if (keyword_matches(ch, word_after_dash(word), "-all|-все")) {
        pay_all_prizes(ch);
        return true;
    }
    // "addon" lets a report that is already marked paid be paid once more.
    bool addon = false;
    if (keyword_matches(ch, word, "addon|дополнительно")) {
        addon = true;
        // Steps past the keyword so that the vnum is the next word; otherwise the argument still
        // starts at the vnum.
        argument = rest;
    }
    NOTE_DATA* note = note_find_by_vnum(ch, &argument, list);
    if (!note)
        return false;
    if ((note->flags & BUG_PAID) && !addon) {
        write_to_char("Уже оплачено.\r\n", ch);
        return false;
    }
    const int prize = bug_type_prize(bug_type(note->flags));
    if (prize <= 0) {
        write_to_char("За этот тип рапортов автоматическая оплата не предусмотрена. Используйте prize.\r\n", ch);
        return false;
    }
    LoadedPlayer holder;
    CHAR_DATA* author = note_author(holder, note);
    if (!author || !author->pcdata) {
        write_to_char("Такой персонаж не найден.\r\n", ch);
        return false;
    }
    // Marked only after the prize and the author are known, so a refused payment can be tried
    // again.
    note->flags |= BUG_PAID;
    pay_bug_prize(ch, author, prize, note->vnum);
    const std::string name = author->name;
    holder.release();
    note_write_spool(NOTE_BUG);
    const char* comment = argument;
    DraftAside aside(ch);
    compose_head(ch, name.c_str(), "{DБессмертные{x благодарят тебя за помощь!");
    add_line(ch, format_line("Рапорт '%s' от %s", note->subject.c_str(), note->date.c_str()));
    add_line(ch, format_line("классифицирован как '%s'.", bug_type_names[bug_type(note->flags)][0]));
    add_line(ch, format_line("Ты получаешь в награду {Y%d{w квестовых очков. Большое спасибо!", prize));
    if (comment && *comment)
        add_line(ch, format_line("{RКомментарии{w: %s", comment));
    run_note_line(ch, "post");
    return true;
}

// The first row that the typed prefix fits wins, so order decides abbreviations: "l" is list
// before label, "c" is catchup before cancel, "s" is send before subject and show. A new row can
// change what a short form means.
const SubCommand sub_commands[] = {
    {"read", "читать", note_read, 0},
    {"back", "вернуться", note_back, 0},
    {"unread", "непрочитанные", note_unread, 0},
    {"list", "список", note_list, 0},
    {"catchup", "сбросить", note_catchup, 0},
    {"edit", "редактировать", note_edit, 0},
    {"post", "отправить", note_post, 0},
    {"send", "послать", note_post, 0},
    {"cancel", "отменить", note_cancel, 0},
    {"+", "+", note_add_line, 0},
    {"-", "-", note_remove_last_line, 0},
    {"subject", "тема", note_subject, 0},
    {"to", "для", note_to, 0},
    {"show", "показать", note_show_unsent, 0},
    {"delete", "удалить", note_delete, 110},
    {"from", "от", note_from, 102},
    {"priority", "приоритет", note_priority, 102},
    {"state", "состояние", note_state, 102},
    {"type", "тип", note_type, 102},
    {"prize", "оплата", note_prize, 103},
    {"move", "перенести", note_move, 102},
    {"label", "пометка", note_label, 102},
    {"public", "опубликовать", note_public, 102},
    {"private", "засекретить", note_private, 102},
};

// "fixed bug 15 comment": each value word sets its option of report 15.
void bug_options(CHAR_DATA* ch, char* argument)
{
    std::string values;
    char word[WORD_SIZE];
    char* rest = argument;
    while (true) {
        char* after = split_first_word(rest, word);
        if (!word[0]) {
            write_to_char("Не найден идентификатор сообщения.\r\n", ch);
            return;
        }
        if (is_number_text(word)) {
            rest = after;
            break;
        }
        values += std::string(values.empty() ? "" : " ") + word;
        rest = after;
    }
    const int vnum = atoi(word);
    char buffer[GRAM_TEXT_SIZE];
    strzcpy(buffer, sizeof buffer, values.c_str());
    char* save = nullptr;
    for (char* value = strtok_r(buffer, " ", &save); value; value = strtok_r(nullptr, " ", &save)) {
        const char* option = bug_option_of_value(value);
        if (!option) {
            write_to_char("Неизвестная опция.\r\n", ch);
            // An unknown word is reported and skipped; the remaining values are still applied.
            continue;
        }
        // Sized from the input, so that no line overruns it.
        std::string line = std::string(option) + " " + std::to_string(vnum) + " " + value + " " + (rest ? rest : "");
        // Going back through board_command applies the trust of each option's row. The new line
        // starts with priority, state or type, none of which begins a value name, so it does not
        // come back here.
        board_command(ch, line.data(), NOTE_BUG);
    }
}

} // namespace

bool board_command(CHAR_DATA* ch, char* argument, int board)
{
    // The handlers rely on this check for a player with pcdata and for a board number that can
    // index the tables.
    if (!ch || ch->is_npc() || !ch->pcdata || board < 0 || board >= NOTE_BOARDS)
        return false;
    char word[WORD_SIZE];
    char* rest = split_first_word(argument ? argument : const_cast<char*>(""), word);
    // Comes before the table, so on this board a short word that begins a value name is taken as a
    // value: "l" means low here, not list.
    if (board == NOTE_BUG && word[0] && bug_option_of_value(word)) {
        bug_options(ch, argument);
        return false;
    }
    const int trust = trust_level(ch);
    for (const SubCommand& row : sub_commands) {
        // A row above the caller's trust is passed over as if it did not exist, so the word may
        // still fit a later row, and the help below leaves it out too.
        if (row.trust > trust)
            continue;
        if (word[0] && prefix_differs(word, row.english) && prefix_differs(word, row.russian))
            continue;
        // Without a word just the read row qualifies, and it shows the next unread note.
        if (!word[0] && row.handler != note_read)
            continue;
        return row.handler(ch, rest ? rest : const_cast<char*>(""), board, note_board_lists[board]);
    }
    write_to_char("{wHеправильный аргумент.\r\nДопустимые аргументы: {C", ch);
    const bool russian = is_russian(ch);
    for (const SubCommand& row : sub_commands)
        if (row.trust <= trust)
            print_to_char(ch, "%s ", russian ? row.russian : row.english);
    write_to_char("\r\n{x", ch);
    print_to_char(ch, "Для получения более подробной информации, наберите '%s'.\r\n",
                  russian ? "{wсправка нота{x" : "{whelp note{x");
    return false;
}

bool do_note(CHAR_DATA* ch, char* argument) { return board_command(ch, argument, NOTE_NOTE); }
bool do_idea(CHAR_DATA* ch, char* argument) { return board_command(ch, argument, NOTE_IDEA); }
bool do_penalty(CHAR_DATA* ch, char* argument) { return board_command(ch, argument, NOTE_PENALTY); }
bool do_news(CHAR_DATA* ch, char* argument) { return board_command(ch, argument, NOTE_NEWS); }
bool do_changes(CHAR_DATA* ch, char* argument) { return board_command(ch, argument, NOTE_CHANGES); }
bool do_poem(CHAR_DATA* ch, char* argument) { return board_command(ch, argument, NOTE_POEM); }
bool do_bug(CHAR_DATA* ch, char* argument) { return board_command(ch, argument, NOTE_BUG); }
