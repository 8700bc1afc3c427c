// The tagged data-file reader. A file is a run of blocks, each opened by a
// '#' tag word; inside a block every line is a key and its value. FIN turns
// the bytes into tokens and drives the block life cycle; each file kind is a
// subclass that knows its own tags and keys. Every error is logged with the
// file context and thrown as an int, which get_file turns into "aborted".
#pragma once

#include <cstdint>
#include <cstdio>

struct EXIT_DATA;
struct EXTRA_DESCR_DATA;
struct Event;
struct FLAG_TABLE;
struct RACE_DATA;
struct CLAN_DATA;
class SKILL_LIST;

// Block kinds of every reader; a tag's kind comes from block_kind_by_name.
enum BlockKind {
    BLOCK_NONE = -1, // before the first block
    BLOCK_END = -2,  // after "#end", or an unknown tag
    BLOCK_AREA = 0,
    BLOCK_MOB = 1,
    BLOCK_OBJ = 2,
    BLOCK_ROOM = 3,
    BLOCK_DATA = 4,
    BLOCK_EVENTS = 5,
    BLOCK_LUA = 6,
    BLOCK_RACES = 7,
    BLOCK_RACE = 8,
    BLOCK_HELPS = 9,
    BLOCK_HELP = 10,
    BLOCK_CLANS = 11,
    BLOCK_CLAN = 12,
};

// The kind of a tag name (lower case, without '#') among the kinds
// first..last; BLOCK_END when none.
int block_kind_by_name(const char* name, int first, int last);

// Token buffer size: every token reader returns its text in one shared
// buffer of this size, valid until the next read.
constexpr int FIN_TOKEN_SIZE = 16384;
constexpr int FIN_NAME_SIZE = 1024;

class FIN {
public:
    FIN() = default;
    FIN(const FIN&) = delete;
    FIN& operator=(const FIN&) = delete;
    virtual ~FIN();

    // The block kind of a tag name (lower case, without '#'), -2 unknown.
    virtual int tag_kind(const char* name);
    // The kind of the file's header block, -2 when the kind has none.
    virtual int header_kind();
    // Reads the value of the key in the key buffer; false when unknown.
    virtual bool read_key();
    // A raw text section right after a block tag.
    virtual void read_raw();
    virtual void init_block();
    virtual void finit_block();
    // At the end tag.
    virtual void end();

    // 0 loaded, 1 aborted, 2 not a tagged file.
    int get_file(const char* path);
    void open(const char* path);
    // The next file of a multi-file area.
    void reopen(const char* path);
    void close();
    // Reads one word: a tag, the end or a key; the kind of the open block,
    // -2 at the end or for a classic file.
    int parse_tag();

    // Token readers; each throws after logging.
    int get_chr();
    int get_int();
    int get_val(int min, int max);
    void get_int_array(int* out, int count, int min, int max);
    char* get_str_static(bool trim);
    char* get_strs_static();
    char* get_t(); // a managed copy of a get_strs_static text
    char* get_word_static();
    int get_key(const FLAG_TABLE& table);
    uint64_t get_flags(const FLAG_TABLE& table, uint64_t base);
    // Up to max skill numbers of a line of skill names; the count.
    int get_skill_array(int* out, int max);
    void set_skill_list(SKILL_LIST& list, const SKILL_LIST* base, bool unique);
    int get_HT();
    int get_liquid();
    int get_material();
    RACE_DATA* get_race_name();
    CLAN_DATA* get_clan_name();
    void pass_line();
    // entity_kind: 0 mobile, 1 object, 2 room, 3 area.
    void get_event_line(Event*& events, int entity_kind);
    void get_extra_descr(EXTRA_DESCR_DATA*& list, EXTRA_DESCR_DATA*& tail);
    // A number inside an already read text.
    static int read_int(const char* text, int min, int max);
    // Links a loaded exit to its room after every area is read; pass 1, then 2.
    static void fix_exit(EXIT_DATA* exit, int pass);

    // Logs a bug line and throws.
    [[noreturn]] static void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

protected:
    // The key in the key buffer equals name (keys are lower case).
    static bool key_is(const char* name);
    static const char* key();

    FILE* file = nullptr;
    int header = BLOCK_NONE;  // kind of the header once read
    int current = BLOCK_NONE; // kind of the open block
    // Set by an area reader whose header asks for a folder of more files.
    bool multifile = false;

private:
    int next_char();
    char* read_text(const char* overflow_message);
};
