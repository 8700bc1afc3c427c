/*
 * Writes log lines to the console and the debug log, builds bug and warning reports, and records
 * notable transfers of items and coins. Ordinary text runs from log through write_log_line;
 * reports run through write_report, which adds the file being read and the section being executed
 * from two global records. core_info opens a section and clear_core_info closes it, so the calls
 * must be paired. The transfer functions decide what is worth a line and pass it to log.
 */
#include "log.h"

#include "codepage.h"
#include "forms.h"
#include "grammar.h"
#include "mem.h"
#include "mudstate.h"
#include "paths.h"
#include "platform/clock.h"
#include "services.h"
#include "update.h"
#include "wiznet.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

// Governs both the debug log copy of ordinary lines and the whole of log_bug; log_warning ignores
// it.
bool bug_logging = true;

namespace {

const char* const DEBUG_LOG = "../data/debug.log";
const CodePage& LOG_CODEPAGE = codepage_table[1];
constexpr size_t CONTEXT_TEXT = 4608; // path and arguments hold 4607 characters
constexpr int64_t ITEM_TRANSFER_LOGGED = 0x20000000;
constexpr int ITEM_NO_TRANSFER_LOG = 38;

// Only the path is stacked: section_starts has one entry per open section, as many as depth. The
// arguments and pointers are those set last, and the pointers are borrowed, not owned.
struct CrashContext {
    char path[CONTEXT_TEXT];
    std::vector<size_t> section_starts; // path length before each section
    int depth;
    char arg[CONTEXT_TEXT];
    char arg2[CONTEXT_TEXT];
    CHAR_DATA* ch;
    CHAR_DATA* victim;
    OBJ_DATA* obj;
    OBJ_INDEX_DATA* obj_prototype;
    ROOM_INDEX_DATA* room;
    AREA_DATA* area;
};

CrashContext crash_context;

CrashContext& context()
{
    return crash_context;
}

// -1 stands for no line and no vnum; append_file_block prints only values above zero.
FileContext current_file{{}, {}, {}, -1, -1};
bool writing_report;

void copy_bounded(char* dst, const char* src)
{
    // A null source becomes an empty string, and longer text is cut to 4607 characters.
    snprintf(dst, CONTEXT_TEXT, "%s", src ? src : "");
}

void appendf(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& text, const char* format, ...)
{
    // The extra 256 bytes leave room for a label around a full path or argument; anything longer
    // is cut.
    char piece[CONTEXT_TEXT + 256];
    va_list args;
    va_start(args, format);
    vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    text += piece;
}

void append_to_debug_log(const std::string& text)
{
    // Opened and closed for each write, so the text has left the program's buffers even if abort()
    // follows. A file that cannot be opened is skipped silently.
    if (FILE* file = fopen(DEBUG_LOG, "ab")) {
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }
}

std::string in_log_codepage(const char* text)
{
    return convert_text(LOG_CODEPAGE.output, text);
}

void append_character(std::string& text, const char* label, CHAR_DATA* ch)
{
    if (!ch)
        return;
    // Validity is tested before the name or prototype is read; an invalid character is reported by
    // its label alone.
    if (!ch->valid)
        appendf(text, "    %s: INVALID\n", label);
    else if (ch->is_npc())
        appendf(text, "    %s: MOB #%d (%s)\n", label, ch->prototype ? ch->prototype->vnum : 0, ch->name);
    else
        appendf(text, "    %s: PC %s\n", label, ch->name);
}

void append_file_block(std::string& text)
{
    // An empty name means that no file is being read, and the whole block is left out.
    if (!current_file.name[0])
        return;
    appendf(text, "\nFILE:\n[\n    NAME: %s\n", current_file.name);
    if (current_file.block[0])
        appendf(text, "    BLOCK: %s\n", current_file.block);
    if (current_file.tag[0])
        appendf(text, "    TAG: %s\n", current_file.tag);
    if (current_file.line > 0)
        appendf(text, "    LINE: %d\n", current_file.line);
    if (current_file.vnum > 0)
        appendf(text, "    VNUM: %d\n", current_file.vnum);
    text += "]";
}

void append_core_block(std::string& text)
{
    const CrashContext& core = context();
    // The path decides whether there is a block at all: without an open section the remembered
    // records are not printed.
    if (!core.path[0])
        return;
    appendf(text, "\nCORE:\n[\n    STATE: %s\n", core.path);
    // Arguments may hold 4607 characters, but a report shows at most 200 bytes of each.
    if (core.arg[0])
        appendf(text, "    ARG: %.200s\n", core.arg);
    if (core.arg2[0])
        appendf(text, "    ARG2: %.200s\n", core.arg2);
    append_character(text, "CHAR", core.ch);
    append_character(text, "VICTIM", core.victim);
    if (core.obj) {
        if (!core.obj->valid)
            text += "    OBJ: INVALID\n";
        else
            appendf(text, "    OBJ: #%d (%s)\n", core.obj->prototype ? core.obj->prototype->vnum : 0, core.obj->name);
    }
    if (core.obj_prototype)
        appendf(text, "    OBJ INDEX: #%d (%s)\n", core.obj_prototype->vnum,
                core.obj ? core.obj->name : core.obj_prototype->name);
    if (core.room)
        appendf(text, "    ROOM: #%d (%s)\n", core.room->vnum, core.room->name);
    if (core.area)
        appendf(text, "    AREA: %s\n", core.area->name);
    text += "]";
}

// Bug and warning reports go to the debug log and the immortals, never to
// the console.
void write_report(const char* tag, const char* message)
{
    // Sending the report runs other code that may itself report a bug; such a nested report is
    // dropped instead of recursing.
    if (writing_report)
        return;
    writing_report = true;

    std::string text = tag;
    if (message[0])
        appendf(text, " MSG: %s", message);
    append_file_block(text);
    append_core_block(text);
    // Only the file gets the converted text; the broadcasts below get it unconverted.
    append_to_debug_log(in_log_codepage(text.c_str()) + "\n");

    // The output lock is lifted so that the report gets through. Only that one bit is saved and
    // put back, so other state bits changed during the broadcast keep their new values.
    int64_t saved_lock = mud_state & MUD_OUTPUTLOCK;
    mud_state &= ~MUD_OUTPUTLOCK;
    wiznet_broadcast(text.c_str(), nullptr, nullptr, WIZ_PROGERROR, 0, 0);
    if (mud.test_server)
        send_to_all_playing(text.c_str());
    mud_state |= saved_lock;

    writing_report = false;
}

} // namespace

void write_log_line(const char* text)
{
    // Form view is switched off while the line is written and its previous setting is put back at
    // the end, so any early return added here must restore it too.
    bool form_view = form_view_swap(false);

    time_t now = time_t(wall_seconds());
    char stamp[64];
    if (!ctime_r(&now, stamp))
        stamp[0] = '\0';
    // ctime_r ends its text with a newline, which would split the log line.
    stamp[strcspn(stamp, "\n")] = '\0';

    std::string converted = in_log_codepage(text);
    // The text is passed as an argument, not as the format, so percent signs in it print as they
    // are.
    printf("%s :: %s\n", stamp, converted.c_str());
    // Flushed at once so that the line is not left in the buffer if the program stops abruptly.
    fflush(stdout);
    if (bug_logging)
        append_to_debug_log(std::string(stamp) + " :: " + converted + "\r\n");

    form_view_set(form_view);
}

void log(const char* format, ...)
{
    if (!format) {
        log_bug("log: fmt == NULL!\n");
        return;
    }
    // Longer messages are cut to 18431 characters.
    char text[18432];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    write_log_line(text);
}

void log_bug(const char* format, ...)
{
    // Needs both the bug_logging switch and the "bugs" service; otherwise the message is dropped.
    if (!bug_logging || !is_service_enabled("bugs"))
        return;
    char text[4608];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    write_report("[ BUG ]", text);
}

void log_warning(const char* format, ...)
{
    char text[4608];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Same route as log_bug but with no switch to silence it.
    write_report("[ WARNING ]", text);
}

void core_info(const char* section, const char* argument, const char* second_argument, CHAR_DATA* ch,
               CHAR_DATA* victim, OBJ_DATA* obj, OBJ_INDEX_DATA* obj_prototype, ROOM_INDEX_DATA* room,
               AREA_DATA* area)
{
    // Missing details are derived from the object: the carrier and room of its outermost
    // container, so a coin in a bag in a pack leads to whoever holds the pack. Values passed by
    // the caller win.
    if (obj) {
        OBJ_DATA* outer = obj->outermost_container();
        if (!ch)
            ch = outer->carried_by;
        if (!room)
            room = outer->in_room;
    }
    // An invalid character is dropped before its room can be read.
    if (ch && !ch->valid)
        ch = nullptr;
    if (ch && !room)
        room = ch->in_room;
    // With a room already known, the victim changes nothing and only a missing area is filled in.
    // Without one, both room and area come from the victim, replacing an area the caller passed.
    if (victim) {
        if (room) {
            if (!area)
                area = room->area;
        } else {
            room = victim->in_room;
            area = room ? room->area : nullptr;
        }
    } else if (room && !area) {
        area = room->area;
    }

    CrashContext& core = context();
    core.ch = ch;
    core.victim = victim;
    core.obj = obj;
    core.obj_prototype = obj_prototype;
    core.room = room;
    core.area = area;

    // Opening "a" and then "b" gives "/a/b" with starts 0 and 2. A name that does not fit whole is
    // not appended, but its start is still recorded so that the matching close stays in step.
    size_t length = strlen(core.path);
    core.section_starts.push_back(length);
    if (section && length + 1 + strlen(section) < CONTEXT_TEXT)
        snprintf(core.path + length, CONTEXT_TEXT - length, "/%s", section);
    core.depth++;
    copy_bounded(core.arg, argument);
    copy_bounded(core.arg2, second_argument);

    // Checked after the section is recorded, so that a report already names it.
    bug_trap("[!!!] core_info");
}

void clear_core_info(bool all)
{
    // Checked before the path is cut, so that a report still names the section being closed.
    bug_trap("[!!!] clear_core_info");
    CrashContext& core = context();
    // Closing the outermost section, or asking for all, resets everything. Otherwise "/a/b" is cut
    // at start 2 to "/a", while the records and arguments of the inner section remain.
    if (all || core.depth < 2) {
        core.path[0] = '\0';
        core.section_starts.clear();
        core.depth = 0;
        core_info_forget_records();
        return;
    }
    // Cut back to where the innermost section began, even when its name did
    // not fit and was never appended.
    core.path[core.section_starts.back()] = '\0';
    core.section_starts.pop_back();
    core.depth--;
}

void core_info_set_char(CHAR_DATA* ch)
{
    CrashContext& core = context();
    // A null or invalid character clears the room as well; victim, object and area are not
    // touched.
    if (ch && ch->valid) {
        core.ch = ch;
        core.room = ch->in_room;
    } else {
        core.ch = nullptr;
        core.room = nullptr;
    }
}

void core_info_set_obj(OBJ_DATA* obj)
{
    CrashContext& core = context();
    core.obj = obj;
    // For an object, character and room are both replaced, even by null: one lying in a room
    // leaves no character. A null object clears only itself.
    if (obj) {
        OBJ_DATA* outer = obj->outermost_container();
        core.ch = outer->carried_by;
        core.room = outer->in_room;
    }
}

void core_info_forget_records()
{
    // Path, depth and arguments survive, so open sections can still be closed normally afterwards.
    CrashContext& core = context();
    core.ch = core.victim = nullptr;
    core.obj = nullptr;
    core.obj_prototype = nullptr;
    core.room = nullptr;
    core.area = nullptr;
}

const char* core_info_path()
{
    // Points into the live buffer, whose text changes with the next core_info or clear_core_info.
    return context().path;
}

int core_info_depth()
{
    return context().depth;
}

FileContext& file_context()
{
    // A reference to the one global record, for callers to fill in directly; clear_file_context
    // empties it again.
    return current_file;
}

void clear_file_context()
{
    current_file.name[0] = current_file.block[0] = current_file.tag[0] = '\0';
    current_file.line = current_file.vnum = -1;
}

const char* current_file_name()
{
    return current_file.name;
}

void bug_trap(const char* tag)
{
    // core_info and clear_core_info both call this, so with the service on every section walks the
    // whole object list twice.
    if (!is_service_enabled("bug_trap"))
        return;
    for (OBJ_DATA* obj = object_list; obj; obj = obj->next) {
        bool bad_container = obj->in_obj && !obj->in_obj->valid;
        // The container's own carrier is looked at only when the container is valid. If both links
        // are bad, the carrier is the one reported.
        bool bad_carrier = (obj->carried_by && !obj->carried_by->valid) ||
                           (obj->in_obj && !bad_container && obj->in_obj->carried_by &&
                            !obj->in_obj->carried_by->valid);
        if (!bad_carrier && !bad_container)
            continue;
        int vnum = obj->prototype ? obj->prototype->vnum : 0;
        if (bad_carrier)
            log_bug("%s: Bad carried_by field in object %s (%d)\n", tag, obj->name, vnum);
        else
            log_bug("%s: Bad in_obj field in object %s (%d)\n", tag, obj->name, vnum);
        // Stop where the broken state can still be examined.
        abort();
    }
}

void fatal_exit(const char* text, bool quiet)
{
    // The shutdown file is written before anything is reported. quiet suppresses only the report;
    // the function never returns.
    const char* path = mud.path[PATH_SHUTDOWN_FILE] ? mud.path[PATH_SHUTDOWN_FILE] : "shutdown.txt";
    if (FILE* file = fopen(path, "wb")) {
        fprintf(file, "Abnormal termination of MUD:\r\n%s\r\n", text ? text : "");
        fclose(file);
    }
    if (!quiet)
        log_bug("MUD abnormal termination.");
    exit(1);
}

// ---------------------------------------------------------------------------
// Transfer log

namespace {

// The name is borrowed from the record shown, so it must be used while that record lives.
struct Shown {
    const char* name;
    int vnum;
};

Shown shown_char(void* target)
{
    auto* ch = static_cast<CHAR_DATA*>(target);
    if (!ch)
        return {"", 0};
    // Players and mobiles without a prototype show vnum 0.
    return {ch->name, ch->is_npc() && ch->prototype ? ch->prototype->vnum : 0};
}

Shown shown_room(void* target)
{
    auto* room = static_cast<ROOM_INDEX_DATA*>(target);
    if (!room)
        return {"", 0};
    return {room->name, room->vnum};
}

std::string nominative(const OBJ_DATA* obj)
{
    if (!obj)
        return "";
    // The buffer is as long as the source with all its endings, and the result must fit in it; the
    // last resize drops the unused tail.
    std::string name(strlen(obj->short_descr) + 1, '\0');
    gram_string(name.data(), obj->short_descr, 'i');
    name.resize(strlen(name.c_str()));
    return name;
}

int prototype_vnum(const OBJ_DATA* obj)
{
    return obj && obj->prototype ? obj->prototype->vnum : 0;
}

bool changed_from_prototype(const OBJ_DATA* obj, const OBJ_INDEX_DATA* proto)
{
    return strcmp(obj->name, proto->name) != 0 || strcmp(obj->short_descr, proto->short_descr) != 0 ||
           strcmp(obj->description, proto->description) != 0;
}

bool worth_logging(const OBJ_DATA* obj)
{
    // The flag is tested first, so it wins even over the excluded type and a missing prototype.
    if (obj->extra_flags & ITEM_TRANSFER_LOGGED)
        return true;
    const OBJ_INDEX_DATA* proto = obj->prototype;
    if (obj->item_type == ITEM_NO_TRANSFER_LOG || !proto)
        return false;
    if (proto->limit != -1)
        return true;
    // An unlimited object counts only if its texts were altered and its vnum is at least 90: a
    // renamed 90 is logged, a renamed 89 is not.
    return proto->vnum >= 90 && changed_from_prototype(obj, proto);
}

} // namespace

// The kind decides what target must point to: a character for give, send, sell, buy and steal, a
// room for drop and get from room, an object for put and get from object. The casts do not check
// this. The result is 0 on every path.
int log_item_transfer(CHAR_DATA* actor, OBJ_DATA* obj, void* target, int kind, bool test_only, int count)
{
    if (test_only || !obj)
        return 0;
    // Money is reduced to one sum, value[1] counting a hundredfold: 4000 and 50 make 400050,
    // enough to be logged as coins.
    if (obj->item_type == ITEM_MONEY)
        return log_coin_transfer(actor, obj->value[1] * 100 + obj->value[0], target, kind, test_only);
    // Contents are handled before the container is judged, so a notable item in an ordinary bag
    // still gets its line, with count 1.
    if (obj->item_type == ITEM_CONTAINER)
        for (OBJ_DATA* inside = obj->contains; inside; inside = inside->next_content)
            log_item_transfer(actor, inside, target, kind, test_only, 1);
    if (!worth_logging(obj))
        return 0;

    // Kept in a variable because name points into it until the line is written.
    std::string nominative_name = nominative(obj);
    const char* name = nominative_name.c_str();
    int vnum = prototype_vnum(obj);
    Shown from = shown_char(actor);
    switch (kind) {
    case TRANSFER_GIVE:
    case TRANSFER_SEND:
    case TRANSFER_SELL:
    case TRANSFER_BUY:
    case TRANSFER_STEAL: {
        const char* verb = kind == TRANSFER_GIVE   ? "Give"
                           : kind == TRANSFER_SEND ? "Send"
                           : kind == TRANSFER_SELL ? "Sell"
                           : kind == TRANSFER_BUY  ? "Buy"
                                                   : "Steal";
        Shown to = shown_char(target);
        log("%s %d*'%s' [%d] from char %s [%d] to char %s [%d].", verb, count, name, vnum, from.name, from.vnum,
            to.name, to.vnum);
        break;
    }
    case TRANSFER_DROP: {
        Shown to = shown_room(target);
        log("Drop %d*'%s' [%d] from char %s [%d] to room %s [%d].", count, name, vnum, from.name, from.vnum, to.name,
            to.vnum);
        break;
    }
    case TRANSFER_PUT: {
        auto* container = static_cast<OBJ_DATA*>(target);
        // The temporary string lives until the whole log call has finished, so its pointer stays
        // valid.
        log("Put %d*'%s' [%d] from char %s [%d] to obj %s [%d].", count, name, vnum, from.name, from.vnum,
            nominative(container).c_str(),
            prototype_vnum(container));
        break;
    }
    case TRANSFER_GET_ROOM: {
        // For both get kinds the actor is the receiver, so the target is printed first as the
        // source.
        Shown source = shown_room(target);
        log("Get %d*'%s' [%d] from room %s [%d] to char %s [%d].", count, name, vnum, source.name, source.vnum,
            from.name, from.vnum);
        break;
    }
    case TRANSFER_GET_OBJ: {
        auto* container = static_cast<OBJ_DATA*>(target);
        log("Get %d*'%s' [%d] from obj %s [%d] to char %s [%d].", count, name, vnum,
            nominative(container).c_str(),
            prototype_vnum(container), from.name, from.vnum);
        break;
    }
    default:
        break;
    }
    return 0;
}

int log_coin_transfer(CHAR_DATA* actor, int amount, void* target, int kind, bool test_only)
{
    // Sums below 400000 leave no trace: 399999 is ignored, 400000 is logged.
    if (test_only || amount < 400000)
        return 0;
    Shown from = shown_char(actor);
    switch (kind) {
    case TRANSFER_GIVE:
    case TRANSFER_SEND:
    case TRANSFER_STEAL: {
        Shown to = shown_char(target);
        // The three formats take the same arguments in the same order, so one log call serves them
        // all.
        const char* format = kind == TRANSFER_GIVE   ? "Give %d coins from char %s [%d] to char %s [%d]."
                             : kind == TRANSFER_SEND ? "Send %d coin from char %s [%d] to char %s [%d]."
                                                     : "Steal %d coin from char %s [%d] to char %s [%d].";
        log(format, amount, from.name, from.vnum, to.name, to.vnum);
        break;
    }
    case TRANSFER_DROP: {
        Shown to = shown_room(target);
        log("Drop %d coin from char %s [%d] to room %s [%d].", amount, from.name, from.vnum, to.name, to.vnum);
        break;
    }
    case TRANSFER_PUT: {
        auto* container = static_cast<OBJ_DATA*>(target);
        log("Put %d coin from char %s [%d] to obj %s [%d].", amount, from.name, from.vnum,
            nominative(container).c_str(),
            prototype_vnum(container));
        break;
    }
    case TRANSFER_GET_ROOM: {
        Shown source = shown_room(target);
        log("Get %d coin from room %s [%d] to char %s [%d].", amount, source.name, source.vnum, from.name, from.vnum);
        break;
    }
    case TRANSFER_GET_OBJ: {
        auto* container = static_cast<OBJ_DATA*>(target);
        log("Get %d coin from obj %s [%d] to char %s [%d].", amount,
            nominative(container).c_str(),
            prototype_vnum(container), from.name, from.vnum);
        break;
    }
    default: // sell and buy of money log nothing
        break;
    }
    return 0;
}
