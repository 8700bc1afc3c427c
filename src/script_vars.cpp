/*
 * Keeps named, typed variables that may expire, and holds copies of whole lists by vnum or name so
 * that they can outlive their records and a restart. A character or object is stored with a tag
 * from a table of addresses, and is handed back only while the table still holds that tag for it.
 * This depends on script_record_forget being called for records that go away. Lists have two file
 * forms: a text block for Read and Write, and one XML file for the store's Load and Save. Save
 * writes only the store's own maps, so a live list has to be stored first, and restoring appends
 * the copy to the record's list.
 */
#include "script_vars.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "character.h"
#include "comm.h"
#include "fread.h"
#include "paths.h"
#include "util.h"
#include "xml.h"

namespace {

// The tags of the records that variables name, by address.
std::unordered_map<const void*, int>& record_tags()
{
    // Allocated once and never deleted, so the table still exists for a caller that runs while
    // static objects are being destroyed at exit.
    static auto* tags = new std::unordered_map<const void*, int>;
    return *tags;
}

// The last tag given out. The first is 1, so a value whose tag is still 0 matches no entry.
int next_record_tag = 0;

bool names_record(int type)
{
    return type == SVT_CHAR || type == SVT_OBJ;
}

// The value as it is stored: a record gets its tag.
ScriptValue tagged(const ScriptValue& value)
{
    ScriptValue stored = value;
    const void* record = value.GetPointer();
    if (!names_record(value.GetType()) || !record)
        return stored;
    // An address already in the table keeps its tag, so all variables naming one record share it
    // and lose the record together. The 0 only fills a new entry until its tag is set below.
    auto [entry, added] = record_tags().try_emplace(record, 0);
    if (added) {
        if (++next_record_tag <= 0)
            next_record_tag = 1;
        entry->second = next_record_tag;
    }
    stored.SetRecordTag(entry->second);
    return stored;
}

// The value as it is read: a record that is gone reads as none.
ScriptValue resolved(const ScriptValue& value)
{
    if (!names_record(value.GetType()) || !value.GetPointer())
        return value;
    // The address alone proves nothing, since a new record may take over the memory of an old one.
    // Say a character has tag 7 and is forgotten, and another is stored at the same address with
    // tag 8: the variable that holds 7 now reads as null. The pointer serves only as a key here
    // and is not followed.
    const auto found = record_tags().find(value.GetPointer());
    if (found != record_tags().end() && found->second == value.RecordTag())
        return value;
    // The answer keeps its type with a null pointer, so a lost record differs from a missing
    // variable, for which Get answers UNDEF.
    ScriptValue none = value;
    if (value.GetType() == SVT_CHAR)
        none = ScriptValue(static_cast<CHAR_DATA*>(nullptr));
    else
        none = ScriptValue(static_cast<OBJ_DATA*>(nullptr));
    return none;
}

bool expired(const ScriptVar& var)
{
    // An expiry of -1 means no end. Otherwise the variable dies at the very second: with expiry
    // 1000 it is alive at 999 and gone at 1000.
    return var.expiry != -1 && var.expiry <= current_time;
}

// The types that files keep.
bool kept_in_files(int type)
{
    // The record types hold addresses, which mean nothing to a later run of the program.
    return type == SVT_INT || type == SVT_STRING || type == SVT_TIME;
}

const char* type_name(int type)
{
    // Gives the first spelling in the table, such as INT and not int. read_list compares with
    // exactly these upper-case names.
    const SCRIPT_TYPE* row = script_type_by_id(type);
    return row ? row->name : "BUG!";
}

// A name the file form reads back as itself: one word that neither opens a
// quoted word nor ends the block.
bool one_word_name(const String& name)
{
    // Read splits a line into words, so a name like "last seen" would come back as the name last,
    // with seen taken for the expiry.
    const char* text = name.c_str();
    if (!*text || *text == '\'' || *text == '"' || !strcmp(text, "#ENDVARS") || name.length() > 1000)
        return false;
    // Without the cast, bytes above 127, such as those of Cyrillic letters, would be negative
    // where char is signed and would be refused as blanks.
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) <= ' ')
            return false;
    return true;
}

// The block keeps one variable a line and its texts end at '~'.
void write_one_line_text(FILE* fp, const char* text)
{
    // The text does not come back exactly as it was: "a~b", a carriage return, a line feed and "c"
    // are written as "a-b c".
    for (const char* p = text; *p; ++p) {
        if (*p == '\r')
            continue;
        fputc(*p == '~' ? '-' : *p == '\n' ? ' ' : *p, fp);
    }
}

ScriptValue time_value(int64_t value)
{
    return ScriptValue(static_cast<long long>(value));
}

// The entry is replaced as a whole, so a variable deleted since the last store does not return
// with the next restore.
void store_list(std::map<int32_t, ScriptVarList>& map, int32_t key, const ScriptVarList& list)
{
    // An empty list restores as nothing, like no entry.
    if (list.empty())
        map.erase(key);
    else
        map[key] = list;
}

// The entry stays in the map. Restoring twice into the same list would therefore add its variables
// twice.
void restore_list(const std::map<int32_t, ScriptVarList>& map, int32_t key, ScriptVarList& list)
{
    auto found = map.find(key);
    if (found != map.end())
        list.Append(found->second);
}

void put_list(XmlNode* root, const ScriptVarList& list, const char* type, const char* key_name, const char* key)
{
    XmlNode* node = root->add_child("list");
    if (!node)
        return;
    node->set_attribute("type", type);
    node->set_attribute(key_name, key);
    // Unlike Write, this form also keeps variables whose expiry is -1.
    for (const ScriptVar& var : list.vars) {
        const int kind = var.value.GetType();
        if (!kept_in_files(kind))
            continue;
        XmlNode* child = node->add_child("var");
        if (!child)
            continue;
        char number[32];
        snprintf(number, sizeof number, "%" PRId64, var.expiry);
        child->set_attribute("expired", number);
        child->set_attribute("name", var.name.c_str());
        child->set_attribute("type", type_name(kind));
        if (kind == SVT_STRING) {
            child->set_text(var.value.GetString());
        } else {
            // An INT goes out through IsTrue, clamped to the range of int, so the cast in
            // read_list cannot change it.
            snprintf(number, sizeof number, "%lld",
                     kind == SVT_TIME ? var.value.GetTime() : static_cast<long long>(var.value.IsTrue()));
            child->set_text(number);
        }
    }
}

int64_t number_of(const char* text)
{
    return text ? strtoll(text, nullptr, 10) : 0;
}

// A var without a type, or with one not kept in files, is dropped. A missing expiry reads as 0,
// which is already past, so Find will pass that variable over.
ScriptVarList read_list(XmlNode* node)
{
    ScriptVarList list;
    for (XmlNode* child : node->children()) {
        if (strcmp(child->name(), "var"))
            continue;
        ScriptVar var;
        var.expiry = number_of(child->attribute("expired"));
        const char* name = child->attribute("name");
        var.name = name ? name : "";
        const char* type = child->attribute("type");
        if (!type)
            continue;
        if (!strcmp(type, "INT"))
            var.value = ScriptValue(int(child->int_value()));
        else if (!strcmp(type, "TIME"))
            var.value = time_value(child->int_value());
        else if (!strcmp(type, "STRING"))
            var.value = ScriptValue(child->text());
        else
            continue;
        list.vars.push_back(var);
    }
    return list;
}

} // namespace

// ---------------------------------------------------------------------------
// ScriptVarList

int ScriptVarList::Find(const char* name, int type) const
{
    // Type 0 accepts any type. Expired entries are skipped but not removed, so a dead one may
    // stand before a live one of the same name. The index is good only until vars next changes.
    for (unsigned i = 0; i < vars.size(); ++i) {
        const ScriptVar& var = vars[i];
        if ((type == 0 || var.value.GetType() == type) && !expired(var) && !strcmp(var.name.c_str(), name))
            return int(i);
    }
    return -1;
}

// A request for an INT falls back to a TIME of the same name, so the answer may be of another type
// than asked. When nothing is found, INT and TIME give the INT 0, STRING gives an empty text and
// the rest give UNDEF.
ScriptValue ScriptVarList::Get(const char* name, int type) const
{
    int found = Find(name, type);
    if (found < 0 && type == SVT_INT)
        found = Find(name, SVT_TIME);
    if (found >= 0)
        return resolved(vars[unsigned(found)].value);
    switch (type) {
    case SVT_INT:
    case SVT_TIME:
        return ScriptValue(0);
    case SVT_STRING:
        return ScriptValue("");
    default:
        return ScriptValue();
    }
}

ScriptValue ScriptVarList::SetForDuration(const char* name, const ScriptValue& value, const char* duration)
{
    int64_t expiry = -1;
    // A null or empty duration, or one that parses to zero or less, leaves -1 and the variable
    // never expires. At time 5000 a duration of 60 seconds gives expiry 5060.
    if (duration && *duration) {
        const int64_t seconds = parse_duration(nullptr, duration);
        if (seconds > 0)
            expiry = current_time + seconds;
    }
    return SetWithExpiry(name, expiry, value);
}

// Name and type together are the key: setting a STRING hp leaves an INT hp in place. An UNDEF
// value has type 0, which Find takes as any type, so it replaces the first live variable of that
// name. An expired namesake is not reused; the new one is added after it.
ScriptValue ScriptVarList::SetWithExpiry(const char* name, int64_t expiry, const ScriptValue& value)
{
    const int found = Find(name, value.GetType());
    if (found >= 0) {
        ScriptVar& var = vars[unsigned(found)];
        var.value = tagged(value);
        var.expiry = expiry;
        return var.value;
    }
    ScriptVar var;
    var.name = name;
    var.expiry = expiry;
    var.value = tagged(value);
    vars.push_back(var);
    return var.value;
}

// Removes at most one live entry. With type 0 that is the first of the name, and namesakes of
// other types stay.
void ScriptVarList::Delete(const char* name, int type)
{
    const int found = Find(name, type);
    if (found >= 0)
        vars.remove(unsigned(found), 1);
}

void ScriptVarList::PurgeExpired()
{
    // Walks from the end, so that a removal shifts only entries already checked. The decrement
    // inside the test also lets the unsigned index stop properly at an empty list.
    for (unsigned i = vars.size(); i-- > 0;)
        if (expired(vars[i]))
            vars.remove(i, 1);
}

// Does not look for names already present. Find stops at the first match, so a live entry that was
// here before hides an appended one of the same name and type.
void ScriptVarList::Append(const ScriptVarList& other)
{
    vars.append(other.vars);
}

// Expects the #VARS line to be consumed already, since it would take that word for a name. Each
// line holds name, expiry, type and value, as in "hp 5000 INT 12", and is added to what the list
// already holds.
void ScriptVarList::Read(FILE* fp)
{
    for (;;) {
        const int ch = fread_next_char(fp);
        if (ch == EOF)
            return;
        fread_unget(ch, fp);
        const char* word = fread_word(fp);
        if (!word || !strcmp(word, "#ENDVARS"))
            return;
        ScriptVar var;
        var.name = word;
        var.expiry = fread_int64(fp);
        const char* type_word = fread_word(fp);
        // If the input breaks off inside a variable, that one is lost and those pushed before it
        // stay.
        if (!type_word)
            return;
        const SCRIPT_TYPE* type = script_type_by_name(type_word);
        // An unknown word becomes -1, while a known type that files do not keep, such as CHAR, has
        // its own id. Both end in the last branch.
        const int id = type ? type->id : -1;
        if (id == SVT_INT) {
            var.value = ScriptValue(int(fread_int64(fp)));
        } else if (id == SVT_STRING) {
            const char* text = fread_string_temp(fp);
            if (!text)
                return;
            var.value = ScriptValue(text);
        } else if (id == SVT_TIME) {
            var.value = time_value(fread_int64(fp));
        } else {
            log_bug("Wrong variable type: %d\n", id);
            // Its value stays on the line; read as the next name it would
            // take the block apart.
            fread_skip_line(fp);
            continue;
        }
        vars.push_back(var);
    }
}

// Both marker lines are written even when no variable qualifies, so Read finds its end. Variables
// that have expired but were not purged are written too.
void ScriptVarList::Write(FILE* fp) const
{
    fputs("#VARS\n", fp);
    for (const ScriptVar& var : vars) {
        // Variables that never expire are not kept in files.
        const int type = var.value.GetType();
        if (var.expiry == -1 || !kept_in_files(type))
            continue;
        if (!one_word_name(var.name)) {
            log("ScriptVarList::Write: variable '%s' left out: its name is not one word.", var.name.c_str());
            continue;
        }
        fprintf(fp, "%s %" PRId64 " %s", var.name.c_str(), var.expiry, type_name(type));
        if (type == SVT_INT) {
            // IsTrue gives an INT's own number, clamped to int, which fits both the %d here and
            // the cast in Read.
            fprintf(fp, " %d\n", var.value.IsTrue());
        } else if (type == SVT_STRING) {
            fputc(' ', fp);
            write_one_line_text(fp, var.value.GetString());
            fputs("~\n", fp);
        } else {
            fprintf(fp, " %lld\n", var.value.GetTime());
        }
    }
    fputs("#ENDVARS\n", fp);
}

void ScriptVarList::Show(CHAR_DATA* viewer) const
{
    if (!viewer)
        return;
    for (const ScriptVar& var : vars) {
        // The pointers followed below come from this resolved copy, so a forgotten record shows as
        // a line without a value and its old memory is not read.
        const ScriptValue value = resolved(var.value);
        const int type = value.GetType();
        String line;
        char part[512];
        snprintf(part, sizeof part, "Variable {W%s{w type {W%s{w", var.name.c_str(), type_name(type));
        line += part;
        if (var.expiry > 0) {
            const char* when = time_to_text(time_t(var.expiry));
            snprintf(part, sizeof part, " expired {W%s{w", when ? when : "");
            line += part;
        }
        void* pointer = value.GetPointer();
        switch (type) {
        case SVT_INT:
            snprintf(part, sizeof part, " value {W%d{w\r\n", value.IsTrue());
            break;
        case SVT_STRING:
            // The text goes straight into the line because part would cut it at 511 characters.
            // Part then carries only the closing quote.
            line += " value {W\"";
            line += value.GetString();
            snprintf(part, sizeof part, "\"{w\r\n");
            break;
        case SVT_CHAR:
            if (CHAR_DATA* ch = static_cast<CHAR_DATA*>(pointer))
                snprintf(part, sizeof part, " value {W%s{w vnum {W%d{w\r\n", ch->name ? ch->name : "",
                         ch->is_npc() && ch->prototype ? ch->prototype->vnum : 0);
            else
                snprintf(part, sizeof part, "\r\n");
            break;
        case SVT_OBJ:
            if (OBJ_DATA* obj = static_cast<OBJ_DATA*>(pointer))
                snprintf(part, sizeof part, " value {W%s{w vnum {W%d{w\r\n", obj->short_descr ? obj->short_descr : "",
                         obj->prototype ? obj->prototype->vnum : 0);
            else
                snprintf(part, sizeof part, "\r\n");
            break;
        case SVT_ROOM:
            if (ROOM_INDEX_DATA* room = static_cast<ROOM_INDEX_DATA*>(pointer))
                snprintf(part, sizeof part, " value {W%s{w vnum {W%d{w\r\n", room->name ? room->name : "",
                         room->vnum);
            else
                snprintf(part, sizeof part, "\r\n");
            break;
        case SVT_AREA:
            if (AREA_DATA* area = static_cast<AREA_DATA*>(pointer))
                snprintf(part, sizeof part, " value {W%s{w\r\n", area->name ? area->name : "");
            else
                snprintf(part, sizeof part, "\r\n");
            break;
        case SVT_TIME: {
            const char* when = time_to_text(time_t(value.GetTime()));
            snprintf(part, sizeof part, " value {W%s{w\r\n", when ? when : "");
            break;
        }
        default:
            snprintf(part, sizeof part, "\r\n");
            break;
        }
        line += part;
        write_to_char(line.c_str(), viewer);
    }
}

// Has to be called before the memory of a character or object is used again. Otherwise a new
// record at that address would inherit the tag, and old variables would resolve to it. An address
// that no variable ever named is simply not found.
void script_record_forget(const void* record)
{
    if (!record_tags().empty())
        record_tags().erase(record);
}

CHAR_DATA* script_char_variable(const ScriptVarList& vars, const char* name)
{
    // Get already answers null for a forgotten record. The test below also refuses one that still
    // has its tag but is dead or invalid.
    CHAR_DATA* ch = vars.Get(name, SVT_CHAR).GetChar();
    return ch && !is_dead_or_invalid(ch) ? ch : nullptr;
}

int script_int_variable(const ScriptVarList& vars, const char* name)
{
    const ScriptValue value = vars.Get(name, SVT_INT);
    // Get may have fallen back to a TIME, which counts as 0 here.
    return value.GetType() == SVT_INT ? value.IsTrue() : 0;
}

// ---------------------------------------------------------------------------
// ScriptVarStore

void ScriptVarStore::StoreMob(CHAR_DATA* mobile)
{
    // The map has one entry per vnum, so only mobiles limited to a single copy are stored. Several
    // mobiles of one prototype would overwrite each other's variables.
    if (!mobile || !mobile->is_npc() || !mobile->prototype || mobile->prototype->max_count != 1)
        return;
    store_list(mobiles, mobile->prototype->vnum, mobile->vars);
}

void ScriptVarStore::RestoreMob(CHAR_DATA* mobile)
{
    if (mobile && mobile->is_npc() && mobile->prototype)
        restore_list(mobiles, mobile->prototype->vnum, mobile->vars);
}

void ScriptVarStore::StoreRoom(ROOM_INDEX_DATA* room)
{
    if (room)
        store_list(rooms, room->vnum, room->vars);
}

void ScriptVarStore::RestoreRoom(ROOM_INDEX_DATA* room)
{
    if (room)
        restore_list(rooms, room->vnum, room->vars);
}

void ScriptVarStore::StoreEntity(const char* name, const ScriptVarList& list)
{
    // Unlike store_list, this keeps an empty list as an entry, and only EraseEntity or Load takes
    // it out. A null name shares the entry of the empty name.
    entities[name ? name : ""] = list;
}

void ScriptVarStore::RestoreEntity(const char* name, ScriptVarList& list)
{
    auto found = entities.find(name ? name : "");
    if (found != entities.end())
        list.Append(found->second);
}

void ScriptVarStore::EraseEntity(const char* name)
{
    entities.erase(name ? name : "");
}

void ScriptVarStore::Load()
{
    // The maps are emptied before the file is opened, so anything not yet saved is lost and a file
    // without the right root leaves the store empty.
    mobiles.clear();
    rooms.clear();
    entities.clear();
    XmlFile document(mud.path[PATH_VARIABLES_FILE], mud.path[PATH_DATA_DIR]);
    if (!document.check_root("variables"))
        return;
    for (XmlNode* node : document.root()->children()) {
        if (strcmp(node->name(), "list"))
            continue;
        const char* type = node->attribute("type");
        if (!type)
            continue;
        if (!strcmp(type, "mob") || !strcmp(type, "room")) {
            // If a vnum occurs twice for the same type, the later list replaces the earlier one.
            const int32_t vnum = int32_t(number_of(node->attribute("vnum")));
            (!strcmp(type, "mob") ? mobiles : rooms)[vnum] = read_list(node);
        } else if (!strcmp(type, "entity")) {
            const char* name = node->attribute("name");
            std::string key = name ? name : "";
            entities[key] = read_list(node);
        }
    }
}

bool ScriptVarStore::Save()
{
    XmlFile document;
    XmlNode* root = document.set_root("variables");
    // Wide enough for any key: -2147483648 takes 11 characters and the closing null.
    char vnum[16];
    for (const auto& [key, list] : mobiles) {
        snprintf(vnum, sizeof vnum, "%d", key);
        put_list(root, list, "mob", "vnum", vnum);
    }
    for (const auto& [key, list] : rooms) {
        snprintf(vnum, sizeof vnum, "%d", key);
        put_list(root, list, "room", "vnum", vnum);
    }
    for (const auto& [key, list] : entities)
        put_list(root, list, "entity", "name", key.c_str());
    // A negative result means failure. The maps are only read here, so the caller can try again
    // with nothing lost.
    if (document.save(mud.path[PATH_VARIABLES_FILE], mud.path[PATH_DATA_DIR]) < 0) {
        log_bug("ScriptVarStore::Save: %s%s was not saved.", mud.path[PATH_DATA_DIR], mud.path[PATH_VARIABLES_FILE]);
        return false;
    }
    return true;
}
