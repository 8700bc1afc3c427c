// The best players of the global quests: at most 25 records, fewest wins
// first, kept in gqstat.xml.
#include <cstdio>

#include "comm.h"
#include "game.h"
#include "grammar.h"
#include "mem.h"
#include "paths.h"
#include "template.h"
#include "util.h"
#include "xml.h"

namespace {

// A child that add_child does not hand out is skipped without a report, so a saved record may lack
// a field.
void put_child(XmlNode* parent, const char* name, const char* text)
{
    if (XmlNode* child = parent->add_child(name))
        child->set_text(text);
}

void put_number(XmlNode* parent, const char* name, int value)
{
    // Sixteen bytes hold the longest 32-bit int, "-2147483648", and its NUL.
    char number[16];
    snprintf(number, sizeof number, "%d", value);
    put_child(parent, name, number);
}

// Behind the records with as many wins: equal wins keep the order they came in.
void insert_record(std::vector<GqStat>& records, const GqStat& record)
{
    // With wins 2, 3, 3, 5 a new record of 3 goes right before the 5. The ascending order makes
    // front() the weakest record, which put drops and record_player compares with.
    auto place = records.begin();
    while (place != records.end() && place->win <= record.win)
        ++place;
    records.insert(place, record);
}

} // namespace

GqStatTable& GqStatTable::instance()
{
    // The table is made and read from disk at the first call, so mud.path must be filled in by
    // then. Later calls get the same object.
    static GqStatTable* table = [] {
        GqStatTable* made = new GqStatTable;
        made->load();
        return made;
    }();
    return *table;
}

void GqStatTable::put(int id, const char* name, int win, int all)
{
    // The old record of this id goes first, or a player with a new result would stand in the table
    // twice.
    for (auto it = records_.begin(); it != records_.end(); ++it)
        if (it->id == id) {
            records_.erase(it);
            break;
        }
    GqStat record;
    record.id = id;
    record.name = name ? name : "";
    record.win = win;
    record.all = all;
    insert_record(records_, record);
    // Among equal wins the oldest goes: in a full table a newcomer with as many wins as the first
    // record pushes that one out.
    while (records_.size() > SIZE)
        records_.erase(records_.begin());
}

void GqStatTable::record_player(CHAR_DATA* ch)
{
    if (!ch || ch->is_npc() || !ch->pcdata)
        return;
    // The wins are stats[6] and the quests played stats[5]; the caller has to raise them before
    // this call.
    const int win = ch->pcdata->stats[6];
    if (records_.size() >= SIZE && win < records_.front().win)
        return;
    char name[GRAM_TEXT_SIZE];
    put(int(ch->id), ch->bilingual_name(name, 'i', true), win, ch->pcdata->stats[5]);
    save();
}

void GqStatTable::load()
{
    // Loading replaces the records in memory, and a file that is missing or has another root
    // leaves the table empty.
    records_.clear();
    XmlFile document(mud.path[PATH_GQ_STAT_FILE], mud.path[PATH_DATA_DIR]);
    XmlNode* root = document.root();
    if (!root || text_differs(root->name(), "gqstat"))
        return;
    for (XmlNode* child : root->children()) {
        if (text_differs(child->name(), "player"))
            continue;
        GqStat record;
        for (XmlNode* field : child->children()) {
            const char* name = field->name();
            if (!text_differs(name, "name"))
                record.name = field->text();
            else if (!text_differs(name, "id"))
                record.id = field->int_text();
            else if (!text_differs(name, "all"))
                record.all = field->int_text();
            else if (!text_differs(name, "win"))
                record.win = field->int_text();
        }
        insert_record(records_, record);
    }
}

bool GqStatTable::save()
{
    XmlFile document;
    XmlNode* root = document.set_root("gqstat");
    // Written weakest first; load keeps equal wins in file order, so the ranking survives a
    // reload.
    for (const GqStat& record : records_) {
        XmlNode* player = root->add_child("player");
        if (!player)
            continue;
        put_child(player, "name", record.name.c_str());
        put_number(player, "id", record.id);
        put_number(player, "all", record.all);
        put_number(player, "win", record.win);
    }
    if (document.save(mud.path[PATH_GQ_STAT_FILE], mud.path[PATH_DATA_DIR]) < 0) {
        log_bug("GqStatTable::save: %s%s was not saved.", mud.path[PATH_DATA_DIR], mud.path[PATH_GQ_STAT_FILE]);
        return false;
    }
    return true;
}

void GqStatTable::show(CHAR_DATA* ch)
{
    static TextTemplate form("{w Лучшие 25 участников заданий Богов:{x\n"
                             "{G.--------------------------------------.{x\n"
                             "{G|{w #|     Имя      |   Число(%) побед   {G|{x\n"
                             "{G|{w--+--------------+--------------------{G|{x\n"
                             "{G|{y$N{w| {W$A__________{w |    $B___ ($C_%)    {G|{x\n");
    form.set_target(ch);
    for (int line = 0; line < 4; ++line)
        form.print_line(line);
    int place = 0;
    // Read backwards, since the best stand last; among equal wins the latest entry is shown first.
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        form.set('N', ++place);
        form.set('A', it->name, TEMPLATE_CENTER);
        form.set('B', it->win);
        // A whole percent: 3 wins of 8 give 37. A total of 0 is divided as 1.
        form.set('C', it->win * 100 / (it->all ? it->all : 1));
        form.print_line(4);
    }
    form.print_line(1);
    // The form is static and outlives the call, so it must not go on pointing at this character.
    form.set_target(nullptr);
}

