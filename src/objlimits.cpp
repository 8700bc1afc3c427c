/*
 * Keeps the count of limited objects across the world, with a table entry for each one in play or
 * stored with an absent player. Creation, pick-up, release and destruction of an object are
 * reported here, and the current mode decides what a report does: play changes entries and counts,
 * load joins returning objects to their waiting entries, and quit detaches objects but keeps the
 * entries. save() writes the owned entries to an XML file, which is read back when the table is
 * first used. update() then takes away owned objects whose deadline has passed.
 */
#include "objlimits.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "comm.h"
#include "db.h"
#include "fread.h"
#include "grammar.h"
#include "mem.h"
#include "objects.h"
#include "paths.h"
#include "profiler.h"
#include "template.h"
#include "util.h"
#include "xml.h"

namespace {

// Stays null until instance() is first called, which lets save_limits_at_exit() tell whether there
// is a table to write.
LimitTable* built_table = nullptr;

// A limit of -1 means unlimited; 0 is a real limit. A null object or one without a prototype
// counts as not limited, so callers may pass either.
bool limited(const OBJ_DATA* obj)
{
    return obj && obj->prototype && obj->prototype->limit != -1;
}

// Ownership is decided by the name, not by owner_id: an entry with an empty name is neither saved
// nor expired.
bool owned(const LimitEntry& entry)
{
    return entry.owner.length() != 0;
}

String nominative(const char* declinable)
{
    char text[GRAM_TEXT_SIZE];
    return String(gram_string(text, declinable ? declinable : "", 'i'));
}

// Stops at zero and accepts null, because update() passes on whatever get_obj_index() finds for a
// stored vnum.
void lower_count(OBJ_INDEX_DATA* proto)
{
    if (proto && proto->count > 0)
        --proto->count;
}

const char* limits_file()
{
    return mud.path[PATH_LIMITS_FILE];
}

const char* data_directory()
{
    return mud.path[PATH_DATA_DIR];
}

} // namespace

LimitTable& LimitTable::instance()
{
    // Never destroyed: the way out saves it by an explicit call.
    if (!built_table)
        built_table = new LimitTable();
    return *built_table;
}

LimitTable::LimitTable()
{
    // load() drops entries whose prototype it cannot find, so the first use of the table must come
    // after the object prototypes are loaded.
    load();
}

int LimitTable::set_mode(int mode)
{
    const int previous = mode_;
    mode_ = mode;
    return previous;
}

// The index holds only until entries_ next changes. Entries of absent owners have a null obj, so a
// null argument would match one of them; callers check for null first.
int LimitTable::find(const OBJ_DATA* obj) const
{
    for (unsigned i = 0; i < entries_.size(); ++i)
        if (entries_[i].obj == obj)
            return int(i);
    return -1;
}

void LimitTable::register_object(OBJ_DATA* obj)
{
    if (!obj || !obj->prototype)
        return;
    OBJ_INDEX_DATA* proto = obj->prototype;
    // Unlimited objects are counted in every mode and get no entry.
    if (proto->limit == -1) {
        ++proto->count;
        return;
    }
    // In play the entry and the count come before the limit check, because on_destroy() expects to
    // find the entry and lowers the count again. With limit 2 and count 2, a third object raises
    // the count to 3 and is destroyed, so the caller may be left with a destroyed object.
    switch (mode_) {
    case LIMIT_MODE_PLAY: {
        LimitEntry entry;
        entry.obj = obj;
        entry.vnum = proto->vnum;
        entries_.push_back(entry);
        ++proto->count;
        if (proto->count > proto->limit)
            destroy_object(obj);
        break;
    }
    case LIMIT_MODE_QUIT:
        log_bug("LIMITS: limit created on player quit");
        break;
    default:
        // Counted when it reaches its owner.
        break;
    }
}

void LimitTable::on_obj_to_char(OBJ_DATA* obj, CHAR_DATA* ch)
{
    if (!limited(obj) || !ch)
        return;
    if (mode_ == LIMIT_MODE_PLAY) {
        const int index = find(obj);
        if (index < 0) {
            log_bug("LIMITS: limit was not found");
            return;
        }
        LimitEntry& entry = entries_[index];
        // A mobile's object has no owner, so update() passes over it; its deadline is left as it
        // was.
        if (ch->is_npc()) {
            entry.owner_id = 0;
            entry.owner = String();
            return;
        }
        // The deadline is not touched here: one that is already running goes on running for the
        // new owner.
        entry.owner_id = ch->id;
        entry.owner = nominative(ch->short_descr);
        save();
        return;
    }
    if (mode_ != LIMIT_MODE_LOAD)
        return;

    if (ch->is_npc()) {
        log_bug("LIMITS: loading limit to npc on player enter");
        return;
    }
    // load() has already counted this entry, so the count is not raised. Claimed entries have a
    // non-null obj, so a player returning with two objects of one vnum claims two separate
    // entries.
    for (LimitEntry& entry : entries_) {
        if (!entry.obj && entry.owner_id == ch->id && entry.vnum == obj->prototype->vnum) {
            entry.obj = obj;
            return;
        }
    }
    // The player folder is being scanned to rebuild a lost table: whatever
    // the players hold and the table lacks is theirs. An object the table
    // already knows keeps its one entry, or every boot would add another.
    if (full_scan_in_progress || file_unreadable_) {
        // No entry was read for this object, so unlike the match above it must be counted here.
        // While the file is unreadable the save() below does nothing and the entry lives only in
        // memory.
        entries_.push_back({.obj = obj,
                            .owner = nominative(ch->short_descr),
                            .owner_id = ch->id,
                            .vnum = obj->prototype->vnum,
                            .deadline = current_time + LIMIT_RELEASE_SECONDS});
        ++obj->prototype->count;
        save();
        return;
    }
    // A limited object the table does not know is not kept.
    destroy_object(obj);
}

void LimitTable::release_owner(OBJ_DATA* obj)
{
    // In quit mode the objects leave the player's list too, but they must stay his for the next
    // login.
    if (!limited(obj) || mode_ == LIMIT_MODE_QUIT)
        return;
    const int index = find(obj);
    if (index < 0) {
        log_bug("LIMITS: limit was not found");
        return;
    }
    LimitEntry& entry = entries_[index];
    entry.owner = String();
    entry.owner_id = 0;
    // A running deadline is kept, so dropping an object and picking it up again does not win more
    // time.
    if (entry.deadline == 0)
        entry.deadline = current_time + LIMIT_RELEASE_SECONDS;
    save();
}

void LimitTable::on_destroy(OBJ_DATA* obj)
{
    if (!obj || !obj->prototype)
        return;
    OBJ_INDEX_DATA* proto = obj->prototype;
    if (proto->limit == -1) {
        lower_count(proto);
        return;
    }
    const int index = find(obj);
    // Only play mode lowers the count. In load mode register_object() has not raised it for a
    // limited object, and in quit mode the object still takes up the limit from its owner's player
    // file.
    switch (mode_) {
    case LIMIT_MODE_PLAY:
        lower_count(proto);
        if (index < 0) {
            log_bug("LIMITS: limit was not deleted while extracting");
            save();
            return;
        }
        {
            // The file must forget an owned entry too, or the owner's next
            // login would find the limit still taken.
            const bool was_owned = owned(entries_[index]);
            // Ownership is read before this removal because the entry is gone afterwards. Later
            // entries move down, so callers must not reuse an index they found earlier.
            entries_.remove(unsigned(index), 1);
            if (was_owned)
                save();
        }
        break;
    case LIMIT_MODE_QUIT:
        if (index >= 0) {
            // Owner, vnum and deadline remain, and the null obj marks the entry as waiting to be
            // claimed by on_obj_to_char().
            entries_[index].obj = nullptr;
            save();
        }
        break;
    default:
        // Met while a player file is read: the entry waits for the next
        // login, and never points at a dead record.
        if (index >= 0)
            entries_[index].obj = nullptr;
        break;
    }
}

void LimitTable::on_pk_attack(CHAR_DATA* attacker)
{
    if (!attacker)
        return;
    int carried = 0;
    for (OBJ_DATA* obj = attacker->carrying; obj; obj = obj->next_content)
        if (limited(obj))
            ++carried;
    if (carried == 0)
        return;
    // The more limited objects are carried, the less time they get: 1 gives 6 days, 5 give 2 days,
    // and 6 or more give 1 day.
    const int64_t days = carried < 6 ? 7 - carried : 1;
    for (OBJ_DATA* obj = attacker->carrying; obj; obj = obj->next_content) {
        if (!limited(obj))
            continue;
        const int index = find(obj);
        if (index < 0) {
            log_bug("LIMITS: limit was not found");
            continue;
        }
        entries_[index].deadline = current_time + days * 86400;
    }
    save();
}

void LimitTable::update()
{
    ProfileScope scope("LimitTable::update");
    bool changed = false;
    for (unsigned i = 0; i < entries_.size();) {
        LimitEntry& entry = entries_[i];
        // The index moves on only past entries that stay, since a removal brings the next entry to
        // the same place. A deadline equal to the current time has not passed yet.
        if (!owned(entry) || entry.deadline == 0 || entry.deadline >= current_time) {
            ++i;
            continue;
        }
        log_bug("LIMITS: limit %d was extracted from char %s because of time", entry.vnum, entry.owner.c_str());
        changed = true;
        // Copied out because entry refers into the table, which destroy_object() may change; entry
        // must not be used after that call.
        OBJ_DATA* obj = entry.obj;
        if (!obj) {
            // The owner is away, so there is no object to destroy and on_destroy() will not run;
            // the count is lowered here instead. With the entry gone, the stored object is
            // normally unknown at the next login and is destroyed then.
            lower_count(get_obj_index(entry.vnum));
            entries_.remove(i, 1);
            continue;
        }
        // Its contents may go with it and take their entries along: start
        // over rather than trust the index.
        destroy_object(obj);
        // Usually on_destroy() has already removed the entry. One that is still there must go, or
        // the restarted loop would meet the same expired entry again.
        const int left = find(obj);
        if (left >= 0)
            entries_.remove(unsigned(left), 1);
        i = 0;
    }
    if (changed)
        save();
}

void LimitTable::expire_all()
{
    // 1 lies far in the past, while 0 would mean no deadline at all.
    for (LimitEntry& entry : entries_)
        entry.deadline = 1;
}

void LimitTable::show(CHAR_DATA* ch)
{
    static const TextTemplate form(
        "   vnum |              name                 | cur/max |    игроки-владельцы\n"
        " -------+-----------------------------------+---------+--------------------------\n"
        "$A_____ |$B_________________________________|  $C$D{x/$C$E__{x| $F________________________________{x\n");
    TextTemplate sheet(form);
    sheet.set_target(ch);
    sheet.print_line(0, true, false);
    sheet.print_line(1, true, false);

    // Holds pointers into entries_, so the table must not change while the list is built.
    Vector<const LimitEntry*> sorted;
    for (const LimitEntry& entry : entries_)
        sorted.push_back(&entry);
    // The stable sort keeps owners of the same vnum in table order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const LimitEntry* a, const LimitEntry* b) { return a->vnum < b->vnum; });

    for (unsigned first = 0; first < sorted.size();) {
        const int vnum = sorted[first]->vnum;
        unsigned end = first;
        String names;
        int owners = 0;
        for (; end < sorted.size() && sorted[end]->vnum == vnum; ++end) {
            if (owned(*sorted[end])) {
                names += sorted[end]->owner;
                names += " ";
                ++owners;
            }
        }
        const int entries = int(end - first);
        // Moved on before the prototype check, so that a missing prototype skips its group instead
        // of repeating it forever.
        first = end;
        OBJ_INDEX_DATA* proto = get_obj_index(vnum);
        if (!proto)
            continue;
        sheet.set('A', vnum);
        sheet.set('B', nominative(proto->short_descr), TEMPLATE_LEFT);
        // The numbers are plain when the owners exactly fill the limit and red otherwise: 2 owners
        // for a limit of 3 show red.
        sheet.set_text('C', owners == proto->limit ? "{x" : "{R", true);
        sheet.set('D', proto->count);
        sheet.set('E', proto->limit);
        sheet.set('F', names.length() == 0 ? String(" {C-----{x") : names, TEMPLATE_LEFT);
        sheet.print_line(2, true, false);
        // In step, each counted object has one entry; a difference is only logged, not corrected.
        if (entries != proto->count)
            log_bug("LIMITS: %d in array for %d current (%d)", entries, proto->count, vnum);
    }
    sheet.flush();
}

void LimitTable::renew(CHAR_DATA* ch, OBJ_DATA* obj)
{
    if (!obj) {
        write_to_char("Какую вещь обновить?\r\n", ch);
        return;
    }
    if (!limited(obj)) {
        write_to_char("Эта вещь не лимит.\r\n", ch);
        return;
    }
    const int index = find(obj);
    if (index < 0) {
        log_bug("LIMITS: limit was not found");
        write_to_char("Вещь не найдена в списке лимитных.\r\n", ch);
        return;
    }
    // Counts from now and replaces the old deadline, even where there was none.
    entries_[index].deadline = current_time + LIMIT_RENEW_SECONDS;
    save();
    write_to_char("Ok.\r\n", ch);
}

void LimitTable::load()
{
    // Prototype counts are added to below, not reset, so they must not already include the entries
    // being read.
    entries_.clear();
    file_unreadable_ = false;
    const String path = String(data_directory()) + limits_file();
    // The unreadable flag stays false here, so the next save() may create the file.
    if (!file_exists(path.c_str()))
        return;
    XmlFile file(limits_file(), data_directory());
    if (!file.check_root("limits")) {
        // Without the table every limited object a player brings in would be
        // taken as unknown and destroyed.
        file_unreadable_ = true;
        log("LIMITS: %s cannot be read; limited objects are kept and the file is left alone until it is fixed.",
            path.c_str());
        log_bug("LIMITS: %s cannot be read; limited objects are kept and the file is left alone until it is fixed.",
                path.c_str());
        return;
    }
    for (XmlNode* node : file.root()->children()) {
        if (text_differs(node->name(), "limit"))
            continue;
        const char* vnum_text = node->attribute("vnum");
        LimitEntry entry;
        entry.vnum = vnum_text ? atoi(vnum_text) : 0;
        for (XmlNode* child : node->children()) {
            if (!text_differs(child->name(), "char")) {
                const char* id = child->attribute("id");
                entry.owner_id = id ? unsigned(strtoul(id, nullptr, 10)) : 0;
                entry.owner = child->text();
            } else if (!text_differs(child->name(), "adrenalin")) {
                entry.deadline = child->int_value();
            }
        }
        OBJ_INDEX_DATA* proto = get_obj_index(entry.vnum);
        if (!proto) {
            log_bug("LIMITS: limit %d not found", entry.vnum);
            continue;
        }
        // The prototype is no longer limited, so the entry is dropped.
        if (proto->limit < 0)
            continue;
        // Counts an object that is still in its owner's player file, with obj left null. With
        // limit 1 and one such entry, a new object created in play makes the count 2 and is
        // destroyed.
        ++proto->count;
        entries_.push_back(entry);
    }
}

bool LimitTable::save()
{
    if (file_unreadable_)
        return false;
    XmlFile file;
    XmlNode* root = file.set_root("limits");
    if (!root)
        return false;
    char number[32];
    for (const LimitEntry& entry : entries_) {
        // A login finds its entries by owner id, so one without an owner would only hold a place
        // under the limit.
        if (!owned(entry))
            continue;
        XmlNode* limit = root->add_child("limit");
        snprintf(number, sizeof number, "%d", entry.vnum);
        limit->set_attribute("vnum", number);
        XmlNode* owner = limit->add_child("char");
        owner->set_text(entry.owner.c_str());
        snprintf(number, sizeof number, "%u", entry.owner_id);
        owner->set_attribute("id", number);
        XmlNode* deadline = limit->add_child("adrenalin");
        snprintf(number, sizeof number, "%" PRId64, entry.deadline);
        deadline->set_text(number);
    }
    if (file.save(limits_file(), data_directory()) < 0) {
        log_bug("LIMITS: cannot write %s%s", data_directory(), limits_file());
        return false;
    }
    return true;
}

void LimitTable::clear()
{
    entries_.clear();
}

void save_limits_at_exit()
{
    // Calling instance() here could build the table and read the file just to write it back.
    if (built_table)
        built_table->save();
}
