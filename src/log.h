// Log lines, bug and warning reports with the crash context, the transfer
// log and the fatal exit.
#pragma once

#include <cstdint>

struct AREA_DATA;
struct CHAR_DATA;
struct OBJ_DATA;
struct OBJ_INDEX_DATA;
struct ROOM_INDEX_DATA;

// A time-stamped line on the console and in the debug log.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void write_log_line(const char* text);

// A bug report: an error the server survives (only while bugs are logged).
void log_bug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_warning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While off, no bug line is written and log lines reach the console only.
extern bool bug_logging;

// Crash context: what the server is working on, printed with every report.
void core_info(const char* section, const char* argument, const char* second_argument, CHAR_DATA* ch,
               CHAR_DATA* victim, OBJ_DATA* obj, OBJ_INDEX_DATA* obj_prototype, ROOM_INDEX_DATA* room,
               AREA_DATA* area);
// Leaves the innermost section, or the whole path when all or at depth 1.
void clear_core_info(bool all);
void core_info_set_char(CHAR_DATA* ch);
void core_info_set_obj(OBJ_DATA* obj);
// Forgets the context's records, which may be freed at the end of the pulse.
void core_info_forget_records();
const char* core_info_path();
int core_info_depth();

// The data file being read, kept by the file readers.
struct FileContext {
    char name[1024];
    char block[256];
    char tag[256];
    int line;
    int vnum;
};
FileContext& file_context();
void clear_file_context();
const char* current_file_name();

// Checks the carriers and containers of every object; stops the process on
// the first bad link.
void bug_trap(const char* tag);

[[noreturn]] void fatal_exit(const char* text, bool quiet = false);

// Transfer kinds (bits).
enum TransferKind {
    TRANSFER_GIVE = 1,
    TRANSFER_DROP = 2,
    TRANSFER_PUT = 4,
    TRANSFER_GET_ROOM = 8,
    TRANSFER_GET_OBJ = 16,
    TRANSFER_SEND = 32,
    TRANSFER_SELL = 64,
    TRANSFER_BUY = 128,
    TRANSFER_STEAL = 256,
};

// The target is a character, a room or an object as the kind says. Both
// return 0.
int log_item_transfer(CHAR_DATA* actor, OBJ_DATA* obj, void* target, int kind, bool test_only, int count);
int log_coin_transfer(CHAR_DATA* actor, int amount, void* target, int kind, bool test_only);
