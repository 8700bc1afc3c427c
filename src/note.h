// The note boards: the note records, their spools and backups, who may
// read a note, every player's per-board read lists with their player-file
// lines, the unread summary, and the board commands with the bug-report
// workflow.
#pragma once

#include <cstdint>
#include <string>

#include "std/string.h"

struct CHAR_DATA;
struct NOTE_DATA;
struct NoteList;

constexpr int NOTE_BOARDS = 7;
constexpr int NOTE_NOTE = 0;
constexpr int NOTE_IDEA = 1;
constexpr int NOTE_PENALTY = 2;
constexpr int NOTE_NEWS = 3;
constexpr int NOTE_CHANGES = 4;
constexpr int NOTE_POEM = 5;
constexpr int NOTE_BUG = 6;

// The longest text an unsent note may grow to.
constexpr unsigned NOTE_TEXT_LIMIT = 4608;
// Irreproducible reports go after this many seconds.
constexpr int64_t NOTE_IRREPRODUCIBLE_KEEP = 2592000;

struct NoteBoard {
    const char* name;
    const char* spool;
    const char* backup;
    int64_t keep;      // seconds; 0 for ever
    int64_t category;  // the information-channel act bit; 0 none
    const char* cases[3]; // singular, few, many
};
extern const NoteBoard note_boards[NOTE_BOARDS];

// The board lists, oldest first.
extern NOTE_DATA* note_board_lists[NOTE_BOARDS];
// The highest vnum of any board.
extern int note_last_vnum;
// Set at boot when the program file differs from the one of the last boot.
extern bool note_new_build;

// Bug-report fields of NOTE_DATA::flags.
constexpr int BUG_STATE_NEW = 0;
constexpr int BUG_STATE_ACCEPTED = 1;
constexpr int BUG_STATE_FIXED = 3;
constexpr int BUG_STATE_CLOSED = 4;
constexpr int BUG_STATE_IRREP = 5;
constexpr int BUG_TYPE_UNDEF = 0;
constexpr int BUG_TYPE_BUG = 5;
constexpr int BUG_TYPE_NOTBUG = 8;
constexpr int BUG_PRIORITY_ALARM = 1;
constexpr int BUG_PAID = 0x1000;
constexpr int BUG_STATES = 6;
constexpr int BUG_TYPES = 12;
constexpr int BUG_PRIORITIES = 4;
inline int bug_state(int flags) { return flags & 0xf; }
inline int bug_type(int flags) { return (flags >> 4) & 0xf; }
inline int bug_priority(int flags) { return (flags >> 8) & 0xf; }
inline int with_bug_state(int flags, int v) { return (flags & ~0xf) | (v & 0xf); }
inline int with_bug_type(int flags, int v) { return (flags & ~0xf0) | ((v & 0xf) << 4); }
inline int with_bug_priority(int flags, int v) { return (flags & ~0xf00) | ((v & 0xf) << 8); }
// Quest points a report of the type earns; 0 outside the table.
int bug_type_prize(int type);

// The board named in the case ("irdvtp"), singular (form 0), for 2-4
// (1) or for 5 and more (2); "ERROR" for a board above 6. Shared buffer.
const char* board_case_name(int board, int form, char case_letter);

// The canonical group word ("all", "immortal", "clans", "testers",
// "leaders", "pk") the word belongs to; null for another word.
const char* note_group_of_word(const char* word);
// Some word of the list belongs to the group (its canonical word).
bool note_list_has_group(const char* list, const char* canonical);

// Boot.
void check_build_marker();
void load_notes();
void load_thread(int board, int64_t keep);
// Every board and the vnum counter emptied (tests, and a fresh boot).
void notes_clear();

// The record as the spool holds it.
std::string note_record_text(const NOTE_DATA* note);
void note_append(NOTE_DATA* note, bool to_backup);
// False, after logging, when the spool could not be replaced.
bool note_write_spool(int board);
void note_remove(NOTE_DATA* note);

void rebuild_note_lists(CHAR_DATA* ch);
void rebuild_all_note_lists();
// The player file's line of the board: "last-read runs..." without the
// trailing blank and '~'.
String note_marks_text(CHAR_DATA* ch, int board);
// The marks of the old single-line form, kept until the lists are built.
void apply_old_note_marks(CHAR_DATA* ch, const char* marks);

void note_show(CHAR_DATA* reader, int index, int board, NOTE_DATA* note);

// Some blank-separated word of words is a whole word of list.
bool word_lists_intersect(const char* words, const char* list);
// As word_lists_intersect, each word that does not match also tried as the
// name it stands for: an online player's, a stored player's, a clan's.
bool words_match_name_or_owner(const char* words, const char* list);

// The board command behind the seven board commands.
bool board_command(CHAR_DATA* ch, char* argument, int board);
