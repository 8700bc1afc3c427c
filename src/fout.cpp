// The tagged data-file writer and its line writers.
#include "fout.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "fin.h"
#include "flags.h"
#include "mem.h"
#include "platform/files.h"
#include "skill_list.h"
#include "strutil.h"
#include "tables.h"
#include "util.h"

namespace {

// Writes keyed text lines and '~'-ended texts into a ReplacementFile held by one FOUT between open
// and close. The key writers first record their key in the shared file context, then drop empty or
// default values, and send the rest through put_format, put_line or put_tilde_text down to
// put_buf. A failed write there throws through FIN::fail; write_whole catches the int and closes
// with discard, so the target is replaced only after a complete write. This size bounds each
// formatted line, while put_line and put_tilde_text have no such limit.
constexpr int FOUT_BUFFER_SIZE = 16384;

// Callers set the key before testing for defaults, so a failure while a value is being turned into
// words is already tied to its key. A null key clears it.
void set_context_key(const char* key)
{
    snprintf(file_context().tag, sizeof file_context().tag, "%s", key ? key : "");
}

bool is_empty(const char* text)
{
    return !text || !*text;
}

// A null default matches nothing, which is how put_long forces its "nlong" text out. The text
// itself must not be null; callers test is_empty first.
bool same_text(const char* text, const char* default_text)
{
    return default_text && strcmp(text, default_text) == 0;
}

// A line value read back stops at the line end, so a line break inside it
// would turn the rest into keys of its own.
std::string one_line(const char* text)
{
    std::string line(text);
    for (char& c : line)
        if (c == '\r' || c == '\n')
            c = ' ';
    return line;
}

// A '~' ends a text when it is read back; the input path turns typed ones
// into '-' the same way.
std::string tilde_free(const char* text)
{
    std::string copy(text);
    for (char& c : copy)
        if (c == '~')
            c = '-';
    return copy;
}

// The word is one of the list's words or begins one of them: reading the
// list back adds the longer word, which covers it.
bool list_covers(const char* list, const char* word, size_t length)
{
    for (const char* p = list; *p;) {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        // With "sword" in the list, "swo" is covered, but "swords" is not: its 6 letters exceed
        // the 5 available. Case matters.
        if (end > p && size_t(end - p) >= length && strncmp(p, word, length) == 0)
            return true;
        p = end;
    }
    return false;
}

} // namespace

FOUT::FOUT() = default;

FOUT::~FOUT()
{
    // Only logs and discards: an exception leaving a destructor would end the program.
    if (file_) {
        log_bug("FOUT::~FOUT: file was not closed.");
        file_->discard();
        file_.reset();
        clear_file_context();
    }
}

void FOUT::set_block(const char* tag, int vnum)
{
    FileContext& context = file_context();
    snprintf(context.block, sizeof context.block, "%s", tag ? tag : "");
    // Without this, an error before the block's first key would be blamed on the last key of the
    // previous block.
    context.tag[0] = '\0';
    context.vnum = vnum;
}

void FOUT::open(const char* path)
{
    if (file_)
        FIN::fail("FOUT::open: file was not closed.");
    // Kept local until the checks pass, so a failed open leaves file_ null and the close that
    // follows in write_whole does nothing.
    auto file = std::make_unique<ReplacementFile>(path);
    if (!file->is_open() || !file->stream())
        FIN::fail("FOUT::open: can not open file '%s'.", path ? path : "");
    file_ = std::move(file);
    path_ = path;
    FileContext& context = file_context();
    snprintf(context.name, sizeof context.name, "%s", path);
    context.block[0] = context.tag[0] = '\0';
    context.line = -1;
    context.vnum = -1;
}

void FOUT::close(bool discard)
{
    if (!file_)
        return;
    clear_file_context();
    // The members are emptied before anything below can throw, so even after a failed close this
    // object can open another file and its destructor finds nothing to discard.
    std::unique_ptr<ReplacementFile> file = std::move(file_);
    String target = path_;
    path_ = "";
    if (discard) {
        file->discard();
        return;
    }
    FILE* stream = file->stream();
    // Buffered bytes may fail only when flushed, so this must come before commit; ferror also
    // catches an earlier failed write.
    if (fflush(stream) != 0 || ferror(stream)) {
        file->discard();
        FIN::fail("FOUT::close: can not close file.");
    }
    // The temporary file replaces the target in one step: whatever fails,
    // the old file is still there.
    if (!file->commit())
        FIN::fail("FOUT::close: can not rename temporary file to '%s'.", target.c_str());
}

bool FOUT::save(const char* path)
{
    // The last line end is written inside the callback, so its failure discards the file like any
    // other.
    const bool saved = write_whole(path, [this] {
        write_content();
        newline();
    });
    if (!saved)
        log_bug("[ FATAL ] %s were not saved successfully.", path ? path : "");
    // close returns early when open failed and then leaves the context alone, so it is cleared
    // here as well.
    clear_file_context();
    return saved;
}

void FOUT::put_buf(const char* text, size_t length)
{
    FILE* stream = file_ ? file_->stream() : nullptr;
    if (!stream || fwrite(text, 1, length, stream) != length || ferror(stream))
        FIN::fail("FOUT::put_buf: Write error.");
}

void FOUT::newline()
{
    put_buf("\r\n", 2);
}

void FOUT::put_format(const char* format, ...)
{
    char buffer[FOUT_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length <= 0)
        return;
    // vsnprintf returns the length the full text would need. For 20000 the buffer holds 16383
    // bytes and a terminator, and without the cap put_buf would read past its end.
    if (length >= FOUT_BUFFER_SIZE)
        length = FOUT_BUFFER_SIZE - 1;
    put_buf(buffer, size_t(length));
}

// Texts go out in pieces: a text as long as the reader takes, with its key,
// would not fit the formatting buffer.
void FOUT::put_line(const char* key, const char* value)
{
    put_buf(key, strlen(key));
    put_buf(" ", 1);
    put_buf(value, strlen(value));
    newline();
}

void FOUT::put_tilde_text(const char* text)
{
    put_buf(text, strlen(text));
    put_buf("~\r\n", 3);
}

void FOUT::put_int(const char* key, int value, int default_value)
{
    set_context_key(key);
    if (value != default_value)
        put_format("%s %d\r\n", key, value);
}

void FOUT::put_signed(const char* key, int value)
{
    set_context_key(key);
    // The plus flag gives positive values a sign too: 5 is written as "+5", -5 as "-5".
    if (value != 0)
        put_format("%s %+d\r\n", key, value);
}

void FOUT::put_str(const char* key, const char* text, const char* default_text)
{
    set_context_key(key);
    if (is_empty(text) || same_text(text, default_text))
        return;
    // Line breaks are replaced only after the comparison, so a default that contains some can
    // still match.
    put_line(key, one_line(text).c_str());
}

void FOUT::put_text(const char* key, const char* text, const char* default_text)
{
    set_context_key(key);
    if (is_empty(text) || same_text(text, default_text))
        return;
    put_buf(key, strlen(key));
    newline();
    put_tilde_text(tilde_free(text).c_str());
}

void FOUT::put_empty_text(const char* key)
{
    set_context_key(key);
    put_buf(key, strlen(key));
    newline();
    put_tilde_text("");
}

// Written as read back: a line break the reader would trim off would make
// the next save write the text the other way.
void FOUT::put_long(const char* text, const char* default_text)
{
    String trimmed(text ? text : "");
    trim_string(trimmed);
    if (strchr(trimmed.c_str(), '\n'))
        put_text("nlong", trimmed.c_str(), nullptr);
    else
        put_str("long", trimmed.c_str(), default_text);
}

void FOUT::put_key(const char* key, int value, const FLAG_TABLE& table, int default_value)
{
    set_context_key(key);
    if (value == default_value)
        return;
    // The value is sign-extended to 64 bits before the lookup, so -1 arrives with every bit set. A
    // value without a name aborts the save instead of silently vanishing from the file.
    const char* name = table.names_of(false, uint64_t(int64_t(value)));
    if (!name)
        FIN::fail("int2key: Unknown value: %d.", value);
    put_format("%s %s\r\n", key, name);
}

void FOUT::put_flags(const char* key, int64_t value, const FLAG_TABLE& table, int64_t default_value)
{
    set_context_key(key);
    // -1 is left out whatever the default is.
    if (value == -1 || value == default_value)
        return;
    char words[FOUT_BUFFER_SIZE];
    if (table.flag2list(uint64_t(value), words, uint64_t(default_value)))
        put_format("%s %s\r\n", key, words);
}

void FOUT::put_keys(const char* key, const char* keywords, const char* generated)
{
    set_context_key(key);
    if (is_empty(keywords) || same_text(keywords, generated ? generated : ""))
        return;
    std::string line;
    for (const char* p = keywords; *p;) {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        const size_t length = size_t(end - p);
        // Keywords "orc guard" against generated "orc warrior" leave " guard". The leading blank
        // also separates the key from the first word, which is why the format below has none.
        if (length && !(generated && list_covers(generated, p, length)))
            line.append(" ").append(p, length);
        p = end;
    }
    if (!line.empty())
        put_format("%s%s\r\n", key, line.c_str());
}

void FOUT::put_skills(const char* key, const SKILL_LIST& list, const SKILL_LIST* base)
{
    set_context_key(key);
    char names[FOUT_BUFFER_SIZE];
    list.to_text(false, names, sizeof names, base);
    // A list text of "0" or nothing at all means there is no skill to write.
    if (strcmp(names, "0") != 0 && names[0])
        put_format("%s %s\r\n", key, names);
}

void FOUT::put_shop(const char* key, const int* types, int count, const FLAG_TABLE& table)
{
    set_context_key(key);
    // An empty list gives no line; write_shop writes its own "none" line when the shop needs one.
    if (count <= 0)
        return;
    char names[FOUT_BUFFER_SIZE];
    table.int2key(types, count, names);
    put_format("%s %s\r\n", key, names);
}

void FOUT::put_hittype(int value, int default_value)
{
    set_context_key("hittype");
    if (value == default_value)
        return;
    // Must precede the table access below, which uses the value as an index.
    if (value < 0 || value >= ATTACK_TYPE_COUNT)
        FIN::fail("int2key: Unknown value: %d.", value);
    put_format("hittype %s\r\n", attack_table[value].name);
}

void FOUT::put_extra(const EXTRA_DESCR_DATA* list)
{
    set_context_key("extra");
    for (const EXTRA_DESCR_DATA* ed = list; ed; ed = ed->next) {
        // Each entry takes a key line and a '~' text; "?" stands in for an empty half so both are
        // present.
        const char* keyword = is_empty(ed->keyword) ? "?" : ed->keyword;
        const char* text = ed->description.length() ? ed->description.c_str() : "?";
        put_line("extra", one_line(keyword).c_str());
        put_tilde_text(tilde_free(text).c_str());
    }
}
