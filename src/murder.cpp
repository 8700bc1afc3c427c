// Murder records and the murder board.
#include "murder.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "act.h"
#include "comm.h"
#include "db.h"
#include "grammar.h"
#include "lookup.h"
#include "mem.h"
#include "paths.h"
#include "script_value.h"
#include "title_ranks.h"
#include "util.h"
#include "weather.h"
#include "xml.h"

namespace {

// Keeps the player kills in memory, mirrors them in an XML file and turns them into the text of an
// in-game board. Murder::add appends a record and saves at once, update drops aged records from
// the front, and load rebuilds the list from the file. The keeper's TICK event leads through
// murder_board_tick to write_board, which compares two counters to see whether a record came since
// the last writing and then asks board_text for the text. The singleton owns the records and holds
// them in order of arrival, which update relies on. The mobile prototypes must exist before load
// runs, or the keeper gets no handler.
const char* const MURDER_ROOT = "murders";

ScriptValue murder_board_tick(const Vector<ScriptValue>& args)
{
    // The keeper is expected as the first argument. With no arguments, or a first one that yields
    // no character, nothing is written.
    if (!args.empty())
        if (CHAR_DATA* keeper = args[0].GetChar())
            Murder::instance().write_board(keeper);
    return ScriptValue();
}

void write_side(XmlNode* node, const String& name, CLAN_DATA* clan, int id, int level, int sex, int pk, int rank)
{
    node->set_attribute("name", name.c_str());
    // A null clan and a clan without a name both become an empty string, which read_side turns
    // back into a null pointer.
    node->set_attribute("clan", clan && clan->name ? clan->name : "");
    char number[32];
    // These keys are the attribute names read_side asks for; a key renamed here must be renamed
    // there, or saved numbers are lost on the next load.
    const std::pair<const char*, int> numbers[] = {{"id", id}, {"level", level}, {"sex", sex}, {"pk", pk}, {"rank", rank}};
    for (const auto& [key, value] : numbers) {
        snprintf(number, sizeof number, "%d", value);
        node->set_attribute(key, number);
    }
}

// Mirror of write_side for one murderer or victim node. The clan is looked up again by name,
// because the file can hold no pointer.
void read_side(XmlNode* node, String& name, CLAN_DATA*& clan, int& id, int& level, int& sex, int& pk, int& rank)
{
    const char* text = node->attribute("name");
    name = text ? text : "";
    const char* clan_name = node->attribute("clan");
    // A clan gone since the kill leaves the record without one.
    clan = clan_name && clan_name[0] ? clan_by_name(clan_name) : nullptr;
    id = node->int_attribute("id");
    level = node->int_attribute("level");
    sex = node->int_attribute("sex");
    pk = node->int_attribute("pk");
    rank = node->int_attribute("rank");
}

// Lets load tell a file that is absent, as before the first kill, from one that is there but could
// not be parsed.
bool file_exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The name in a case: the bilingual name's Russian part declined.
std::string declined(const String& name, char case_letter)
{
    // The text is built in a local buffer, so the result has to be a std::string of its own and
    // not a pointer into it.
    char out[GRAM_TEXT_SIZE];
    return gram_string(out, name.c_str(), case_letter);
}

} // namespace

Murder::~Murder()
{
    clear();
}

Murder& Murder::instance()
{
    // Built on the first call and destroyed at program exit, when the destructor frees the records
    // still held.
    static Murder murders;
    return murders;
}

void Murder::clear()
{
    for (MURDER_DATA* record : records_)
        delete record;
    records_.clear();
    next_number_ = 1;
    // next_number_ starts at 1 and rises, so -1 cannot equal it: the next write_board goes ahead
    // even when the list is empty.
    written_number_ = -1;
}

int Murder::add(CHAR_DATA* killer, CHAR_DATA* victim, int duel)
{
    // The pcdata tests are needed because clan and pk group are read from it below. A refused kill
    // uses up no number.
    if (!killer || !victim || killer == victim || killer->is_npc() || victim->is_npc() || !killer->pcdata ||
        !victim->pcdata)
        return 0;
    MURDER_DATA* record = NEW_RECORD MURDER_DATA;
    record->number = next_number_++;
    record->duel = duel ? 1 : 0;
    record->killer_id = int(killer->id);
    record->victim_id = int(victim->id);
    // What follows is a snapshot at the moment of the kill: a level, rank or pk group that changes
    // later leaves the record as it was.
    record->killer_clan = killer->pcdata->clan;
    record->victim_clan = victim->pcdata->clan;
    char name[GRAM_TEXT_SIZE];
    record->killer_name = killer->bilingual_name_raw(name, true);
    record->victim_name = victim->bilingual_name_raw(name, true);
    record->time = current_time;
    // The place is the victim's room, not the killer's; 0 stands for a victim who is in no room.
    record->room = victim->in_room ? victim->in_room->vnum : 0;
    record->killer_sex = killer->true_sex;
    record->victim_sex = victim->true_sex;
    record->killer_level = killer->level;
    record->victim_level = victim->level;
    record->killer_pk = killer->pcdata->pk_group;
    record->victim_pk = victim->pcdata->pk_group;
    record->killer_rank = char_title_rank(killer);
    record->victim_rank = char_title_rank(victim);
    records_.push_back(record);
    // Saving with each kill means a crash right after it does not lose the record.
    save();
    return record->number;
}

// Walks the list from the oldest record; null when the number is unknown. The pointer stays good
// until update or clear deletes the record.
MURDER_DATA* Murder::find(int number)
{
    for (MURDER_DATA* record : records_)
        if (record->number == number)
            return record;
    return nullptr;
}

void Murder::load()
{
    if (MOB_INDEX_DATA* keeper = get_mob_index(MURDER_KEEPER_VNUM)) {
        if (!keeper->events)
            keeper->events = NEW_RECORD Event(0);
        // A second load (a reboot of the tables) leaves one handler.
        keeper->events->RemoveEventCallback("TICK", murder_board_tick);
        // This list belongs to the prototype, so the handler is put there once and not on each
        // keeper.
        keeper->events->AddEventCallback("TICK", 100, "", murder_board_tick);
        // Keepers already standing in the world share their prototype's list.
        for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
            if (ch->prototype == keeper && !ch->events)
                ch->events = keeper->events;
    }
    // Must precede the reading: it frees the old records and sets the counter to 1, so records are
    // renumbered in file order. A file of three kills gives 1, 2, 3, and the next kill gets 4.
    clear();
    const char* file = mud.path[PATH_MURDERS_FILE];
    const char* directory = mud.path[PATH_DATA_DIR];
    XmlFile document(file, directory);
    XmlNode* root = document.root();
    // A missing file and a document with another root name both end here with an empty list;
    // file_exists then decides whether there is something to set aside.
    if (!root || text_differs(root->name(), MURDER_ROOT)) {
        const std::string path = std::string(directory) + file;
        if (file_exists(path)) {
            // The next save would overwrite what nobody could read yet.
            const std::string aside = path + ".damaged";
            log_bug("Murder::load: %s is unreadable; kept as %s.", path.c_str(), aside.c_str());
            rename(path.c_str(), aside.c_str());
        }
        return;
    }
    for (XmlNode* node : root->children()) {
        if (text_differs(node->name(), "murder"))
            continue;
        MURDER_DATA* record = NEW_RECORD MURDER_DATA;
        record->number = next_number_++;
        const char* duel = node->attribute("duel");
        // save writes the attribute for duels alone, so a missing one means an ordinary kill, and
        // so does a value other than exactly "true".
        record->duel = duel && !strcmp(duel, "true") ? 1 : 0;
        for (XmlNode* field : node->children()) {
            const char* name = field->name();
            if (!text_differs(name, "murderer"))
                read_side(field, record->killer_name, record->killer_clan, record->killer_id, record->killer_level,
                          record->killer_sex, record->killer_pk, record->killer_rank);
            else if (!text_differs(name, "victim"))
                read_side(field, record->victim_name, record->victim_clan, record->victim_id, record->victim_level,
                          record->victim_sex, record->victim_pk, record->victim_rank);
            else if (!text_differs(name, "room"))
                record->room = field->int_text();
            else if (!text_differs(name, "time"))
                record->time = field->int_value();
        }
        records_.push_back(record);
    }
}

// Rewrites the whole file from the list. The record number is not stored, since load hands out new
// ones.
void Murder::save()
{
    XmlFile document;
    XmlNode* root = document.set_root(MURDER_ROOT);
    for (MURDER_DATA* record : records_) {
        XmlNode* node = root->add_child("murder");
        if (record->duel)
            node->set_attribute("duel", "true");
        write_side(node->add_child("murderer"), record->killer_name, record->killer_clan, record->killer_id,
                   record->killer_level, record->killer_sex, record->killer_pk, record->killer_rank);
        write_side(node->add_child("victim"), record->victim_name, record->victim_clan, record->victim_id,
                   record->victim_level, record->victim_sex, record->victim_pk, record->victim_rank);
        char number[32];
        snprintf(number, sizeof number, "%d", record->room);
        node->add_child("room")->set_text(number);
        snprintf(number, sizeof number, "%" PRId64, record->time);
        node->add_child("time")->set_text(number);
    }
    // A failed save is logged and the list stays in memory, so the next save tries again with the
    // same records.
    if (document.save(mud.path[PATH_MURDERS_FILE], mud.path[PATH_DATA_DIR]) < 0)
        log_bug("Murder::save: %s%s was not saved.", mud.path[PATH_DATA_DIR], mud.path[PATH_MURDERS_FILE]);
}

void Murder::update()
{
    bool removed = false;
    // Records arrive in time order, so the loop can stop at the first one young enough. A kill at
    // time 1000 goes once current_time reaches 1000 + 172800 = 173800.
    while (!records_.empty() && current_time - records_[0]->time >= MURDER_KEEP_SECONDS) {
        delete records_[0];
        records_.remove(0, 1);
        removed = true;
    }
    // Without a removal the file is left alone, which spares a write on most ticks.
    if (removed)
        save();
}

void Murder::board_text(String& out, const Vector<MURDER_DATA*>& records, CHAR_DATA* keeper)
{
    if (records.empty()) {
        out = "В мире царит закон и порядок.";
        return;
    }
    // The date is worked out with the climate of the keeper's room; without a keeper or a room the
    // world's climate serves.
    const CLIMATE_DATA& climate =
        keeper && keeper->in_room ? *room_climate(keeper->in_room) : world_climate;
    std::string text = "Список последних убийств:\r\n\r\n";
    int position = 0;
    for (MURDER_DATA* record : records) {
        char line[GRAM_TEXT_SIZE];
        snprintf(line, sizeof line, " %d) {c", ++position);
        text += line;
        // The killer is the subject of the sentence and takes case 'I'; the victim, as its object,
        // takes 'V' below.
        const std::string killer_title = title_rank_text(record->killer_rank, record->killer_sex, 'I');
        if (!killer_title.empty())
            text += killer_title + " ";
        text += declined(record->killer_name, 'I');
        text += " убил";
        // The verb agrees with the killer's sex: "убила" for a woman, "убил" for a man, "убило"
        // otherwise.
        text += record->killer_sex == SEX_FEMALE ? "а" : record->killer_sex == SEX_MALE ? "" : "о";
        text += " {c";
        text += title_rank_text(record->victim_rank, record->victim_sex, 'V');
        text += " ";
        text += declined(record->victim_name, 'V');
        if (record->duel)
            text += " на дуэли";
        int day = 0;
        int month = 0;
        calendar_day_at(climate, record->time, &day, &month);
        // The day counts from 0 and is printed plus one, so 1 is read as "второй", the ordinal
        // that needs "во" instead of "в".
        text += day == 1 ? " во " : " в ";
        snprintf(line, sizeof line, "%d%s день %s месяца %s.\r\n", day + 1, day_number_suffix(day + 1),
                 weekday_name(day), month_name(month));
        text += line;
    }
    out = text.c_str();
}

void Murder::write_board(CHAR_DATA* keeper)
{
    // Equal counters mean no record was added since the last writing. After two kills next_number_
    // is 3; once that is written, the keeper stays idle until a third kill makes it 4.
    if (!keeper || !keeper->in_room || written_number_ == next_number_)
        return;
    OBJ_DATA* board = nullptr;
    for (OBJ_DATA* obj = keeper->in_room->contents; obj && !board; obj = obj->next_content)
        if (obj->prototype && obj->prototype->vnum == MURDER_BOARD_VNUM)
            board = obj;
    // Leaving before written_number_ changes keeps the writing due, so the keeper does it on a
    // later tick when a board lies in the room.
    if (!board)
        return;
    written_number_ = next_number_;
    act(keeper, board, nullptr, TO_ROOM, POS_RESTING, "$c1 пишет что-то на $o6.");
    String text;
    board_text(text, records_, keeper);
    board->set_descr(text);
}
