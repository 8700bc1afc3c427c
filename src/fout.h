// The tagged data-file writer. Everything goes to a temporary file beside
// the target, which replaces the target only once the whole content is
// written, so a failed save never damages the previous file. Lines end in
// CR LF. Every write error is logged and thrown as an int.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "std/string.h"

class ReplacementFile;
class SKILL_LIST;
struct EXTRA_DESCR_DATA;
struct FLAG_TABLE;
struct MOB_INDEX_DATA;
struct OBJ_DATA;
struct OBJ_INDEX_DATA;
struct ROOM_INDEX_DATA;

class FOUT {
public:
    FOUT();
    FOUT(const FOUT&) = delete;
    FOUT& operator=(const FOUT&) = delete;
    // An unfinished file is discarded; the target stays as it was.
    virtual ~FOUT();

    void open(const char* path);
    // Nothing when no file is open; discard drops what was written.
    void close(bool discard);
    // open, write_content, a final line end, close; a failure anywhere is
    // logged and the target left as it was. True when saved.
    bool save(const char* path);
    // open, write, close; a failure discards the file. True when the new
    // file replaced the target.
    template <class Write>
    bool write_whole(const char* path, Write write)
    {
        bool saved = true;
        try {
            open(path);
            write();
        } catch (int) {
            saved = false;
        }
        try {
            close(!saved);
        } catch (int) {
            saved = false;
        }
        return saved;
    }

    void put_buf(const char* text, size_t length);
    void newline();
    void put_format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // "key value" and a line end, the value as it is, of any length.
    void put_line(const char* key, const char* value);
    // A text and its closing "~" line, of any length.
    void put_tilde_text(const char* text);
    // The block being written, for the file context of bug reports: its tag
    // ("MOB", "#CLAN") and vnum (-1 when it has none).
    static void set_block(const char* tag, int vnum);

    // Key lines; each writes nothing when the value equals its default.
    void put_int(const char* key, int value, int default_value);
    void put_signed(const char* key, int value);
    void put_str(const char* key, const char* text, const char* default_text);
    void put_text(const char* key, const char* text, const char* default_text);
    // The key with an empty text, which reads back as "given, but empty".
    void put_empty_text(const char* key);
    // A long description: "long" on one line, "nlong" when it has line
    // breaks; its ends trimmed, as the reader trims them.
    void put_long(const char* text, const char* default_text);
    void put_key(const char* key, int value, const FLAG_TABLE& table, int default_value);
    void put_flags(const char* key, int64_t value, const FLAG_TABLE& table, int64_t default_value);
    void put_keys(const char* key, const char* keywords, const char* generated);
    void put_skills(const char* key, const SKILL_LIST& list, const SKILL_LIST* base);
    void put_shop(const char* key, const int* types, int count, const FLAG_TABLE& table);
    void put_hittype(int value, int default_value);
    void put_extra(const EXTRA_DESCR_DATA* list);

    // The persistent container's file; a failed one is discarded and the
    // old file stays. True when written.
    bool put_CONTAINER(OBJ_DATA* container);

protected:
    // The file's content, for writers that go through save.
    virtual void write_content() {}

private:
    std::unique_ptr<ReplacementFile> file_;
    String path_;
};

// The blocks of an area file, each ended by an empty line. translation
// leaves out what translators do not need.
void write_mob_block(FOUT& out, MOB_INDEX_DATA* mob, bool translation);
void write_obj_block(FOUT& out, OBJ_INDEX_DATA* obj, bool translation);
// previous: the room written just before in the same file, whose
// description a room repeats without a "DESC" line.
void write_room_block(FOUT& out, ROOM_INDEX_DATA* room, const ROOM_INDEX_DATA* previous, bool translation);
