// The personal quests' framework: the record's common slots, the factory,
// the list and its block in the player file, the expiry service, the offer
// machinery the kinds share and the hooks the rest of the server calls.
#include "adventure.h"

#include <cinttypes>
#include <cstring>
#include <vector>

#include "comm.h"
#include "flags.h"
#include "fread.h"
#include "periodic_standins.h"
#include "profiler.h"
#include "random.h"
#include "skills.h"
#include "util.h"

// ---------------------------------------------------------------------------
// The record's common slots

QUEST_DATA::~QUEST_DATA() = default;
// These defaults let a kind override just the hooks it needs. False here leaves the result
// quest_on_kill gathers unchanged.
bool QUEST_DATA::on_kill(CHAR_DATA*, CHAR_DATA*, CHAR_DATA*) { return false; }
int QUEST_DATA::check_mine_search(CHAR_DATA*, ROOM_INDEX_DATA*) { return 0; }
void QUEST_DATA::check_mine_lode(CHAR_DATA*, ROOM_INDEX_DATA*, ROOM_INDEX_DATA*) {}
void QUEST_DATA::on_look_obj(CHAR_DATA*, OBJ_DATA*) {}
void QUEST_DATA::on_look_char(CHAR_DATA*, CHAR_DATA*) {}
void QUEST_DATA::on_yell(CHAR_DATA*, const char*) {}
// Zero means the quest has no say in the gift, so quest_on_give goes on to the next quest. A
// positive answer ends the walk with true, a negative one with false.
int QUEST_DATA::on_give(CHAR_DATA*, OBJ_DATA*, CHAR_DATA*) { return 0; }
void QUEST_DATA::on_obj_taken(CHAR_DATA*, OBJ_DATA*, CHAR_DATA*) {}
void QUEST_DATA::on_pet_brought(CHAR_DATA*, CHAR_DATA*) {}
// False lets quest_on_spell try the player's other quests. True claims the spell and ends the
// handling there.
bool QUEST_DATA::on_spell(CHAR_DATA*, CHAR_DATA*, int, uint64_t, bool) { return false; }
void QUEST_DATA::on_obj_destroyed(OBJ_DATA*) {}
void QUEST_DATA::on_char_extracted(CHAR_DATA*) {}
void QUEST_DATA::on_end() {}

// Joins the record to the player's list, which owns it from then on: quest_list_clear deletes what
// it holds. A questor without a prototype is stored as 0, the same value quest_offer_allowed
// compares against for a missing one.
void QUEST_DATA::init(CHAR_DATA* player, CHAR_DATA* questor_mob)
{
    questor = questor_mob && questor_mob->prototype ? questor_mob->prototype->vnum : 0;
    if (player && player->pcdata)
        player->pcdata->quests.push_back(this);
    start = current_time;
}

namespace {

const FLAG_ROW quest_flag_rows[] = {
    {"complete", "complete", QUEST_COMPLETE, 0},
    {"killed", "killed", QUEST_KILLED, 0},
    {"stealed", "stealed", QUEST_STEALED, 0},
    {"blind", "blind", QUEST_CURED_BLIND, 0},
    {"slow", "slow", QUEST_CURED_SLOW, 0},
    {"weaken", "weaken", QUEST_CURED_WEAKEN, 0},
    {"curse", "curse", QUEST_CURED_CURSE, 0},
    {"headache", "headache", QUEST_CURED_HEADACHE, 0},
    {"cancelled", "cancelled", QUEST_CANCELLED, 0},
    {"failed", "failed", QUEST_FAILED, 0},
    {nullptr, nullptr, 0, 0},
};

} // namespace

const FLAG_TABLE quest_flag_table = {0, quest_flag_rows};

// ---------------------------------------------------------------------------
// Factory and bookkeeping

int64_t quest_epoch = 0;

// The epoch is written into each quest block, and quest_block_read drops a block whose number
// differs. Moving it therefore voids the quests saved under the earlier value.
void quest_set_epoch() { quest_epoch = current_time; }

namespace {

// Indexed directly by kind, so the order must follow the numeric values of the QUEST_ constants.
const char* const quest_kind_names[QUEST_KINDS] = {
    "kill", "steal", "charm", "heal", "enchant", "alchemy", "necromancy", "search", "mining",
};

// QUEST_COMPLETE alone means only that the quest is over. Expiry, for one, sets it together with
// QUEST_FAILED, and such a quest must not count as a success.
bool ended_well(const QUEST_DATA* q)
{
    return (q->flags & QUEST_COMPLETE) && !(q->flags & (QUEST_CANCELLED | QUEST_FAILED));
}

// The common gate for the hooks: null for a null or invalid character, an NPC, or a player without
// pcdata. Callers treat null as having no quests.
QuestList* quests_of(CHAR_DATA* ch)
{
    return ch && ch->valid && ch->is_pc() && ch->pcdata ? &ch->pcdata->quests : nullptr;
}

// A quest's own step may extract or destroy anything, its owner included:
// the walk re-reads the list after every step and stops when the owner is
// gone. step answers true to stop the walk.
template <class Step>
bool walk_active(CHAR_DATA* owner, Step step)
{
    // The walk goes by index because a step may append to the list and move its storage. A quest
    // added during the walk is reached too, as the size is read afresh each time.
    for (unsigned i = 0;; ++i) {
        QuestList* list = quests_of(owner);
        if (!list || i >= list->size())
            return false;
        QUEST_DATA* q = (*list)[i];
        // The step may delete q, so q must not be touched after this call.
        if (q->is_active() && step(q))
            return true;
    }
}

// The players in the game now; each is tested again before its turn, since
// an earlier player's quest may have extracted it.
std::vector<CHAR_DATA*> players_snapshot()
{
    std::vector<CHAR_DATA*> players;
    for (CHAR_DATA* p = player_list; p; p = p->next_player)
        players.push_back(p);
    return players;
}

// A true answer from step ends only the current player's walk; the next player's quests are still
// visited.
template <class Step>
void walk_every_player(Step step)
{
    // The walk runs over a copy of the list, so an extraction in the middle cannot break the chain
    // of next_player links being followed.
    for (CHAR_DATA* p : players_snapshot())
        walk_active(p, [&](QUEST_DATA* q) { return step(p, q); });
}

} // namespace

const char* quest_kind_name(int kind)
{
    if (kind < 0 || kind >= QUEST_KINDS) {
        log_bug("Unknown quest type: %d", kind);
        return "unknown quest type";
    }
    return quest_kind_names[kind];
}

// Sets nothing but the kind; the remaining slots are filled by init for a new quest or by
// quest_block_read for a saved one. An unknown kind is logged and gives null, which callers must
// check.
QUEST_DATA* quest_create(int kind)
{
    QUEST_DATA* q = nullptr;
    switch (kind) {
    case QUEST_KILL: q = NEW_RECORD QUEST_KILL_DATA; break;
    case QUEST_STEAL: q = NEW_RECORD QUEST_STEAL_DATA; break;
    case QUEST_CHARM: q = NEW_RECORD QUEST_CHARM_DATA; break;
    case QUEST_HEAL: q = NEW_RECORD QUEST_HEAL_DATA; break;
    case QUEST_ENCHANT: q = NEW_RECORD QUEST_ENCHANT_DATA; break;
    case QUEST_ALCHEMY: q = NEW_RECORD QUEST_ALCHEMY_DATA; break;
    case QUEST_NECROMANCY: q = NEW_RECORD QUEST_NECROMANCY_DATA; break;
    case QUEST_SEARCH: q = NEW_RECORD QUEST_SEARCH_DATA; break;
    case QUEST_MINE: q = NEW_RECORD QUEST_MINE_DATA; break;
    default:
        log_bug("Unknown quest type: %d", kind);
        return nullptr;
    }
    q->kind = kind;
    return q;
}

// Finished and failed quests count as well, since no state is tested: the same pair matches for as
// long as its record stays in the list.
bool quest_was_given(CHAR_DATA* player, int questor_vnum, int target_vnum)
{
    const QuestList* list = quests_of(player);
    if (!list)
        return false;
    for (const QUEST_DATA* q : *list)
        if (q->questor == questor_vnum && q->target == target_vnum)
            return true;
    return false;
}

int quest_count_completed(const QuestList& list)
{
    int n = 0;
    for (const QUEST_DATA* q : list)
        n += ended_well(q);
    return n;
}

int quest_count_active(const QuestList& list)
{
    int n = 0;
    for (const QUEST_DATA* q : list)
        n += q->is_active();
    return n;
}

void quest_list_clear(QuestList& list)
{
    // Taken out of the list first: a destructor must not find itself there.
    QuestList doomed(list);
    list.clear();
    for (QUEST_DATA* q : doomed)
        delete q;
}

// The match is by prototype number, so another mobile made from the same prototype answers true as
// well, not just the one picked for the quest.
bool is_quest_target(CHAR_DATA* player, CHAR_DATA* mobile)
{
    const QuestList* list = quests_of(player);
    if (!list || !mobile || !mobile->is_npc() || !mobile->prototype)
        return false;
    for (const QUEST_DATA* q : *list)
        if (q->is_active() && q->target == mobile->prototype->vnum)
            return true;
    return false;
}

void quest_list_stat(CHAR_DATA* viewer, const QuestList& list)
{
    print_to_char(viewer, "Всего {W%d{w квестов. Последние:\r\n", int(list.size()));
    // The list grows at its end, so the newest are last. With 13 quests first is 3 and entries 3
    // to 12 are shown; with 10 or fewer the whole list is.
    const unsigned first = list.size() > 10 ? list.size() - 10 : 0;
    for (unsigned i = first; i < list.size(); ++i)
        list[i]->stat(viewer);
}

// ---------------------------------------------------------------------------
// The player file's block

namespace {

// Set by a line end while reading a quest line: the fields missing at the
// end of the line read as 0. The end of the file sets it too.
bool quest_line_ended = false;
// Unlike quest_line_ended, this is not cleared at each new line, only at the start of a block, so
// an end of file met inside any field is still seen after the kind's read returns.
bool quest_file_ended = false;

void begin_quest_line() { quest_line_ended = false; }

// After a discarded block: the rest of its quest lines and its "QE" line
// go; anything else is the rest of the player file, read as usual.
void skip_discarded_block(FILE* fp)
{
    for (;;) {
        int c;
        do
            c = fread_char(fp);
        while (c == ' ' || c == '\t' || c == '\r' || c == '\n');
        if (c == EOF) {
            quest_file_ended = true;
            return;
        }
        fread_unget(c, fp);
        // Two characters must be looked at, more than a portable unget can put back, so the
        // position is kept and restored with fseek when the line is not a quest line.
        const long at = ftell(fp);
        const int first = getc(fp);
        const int second = getc(fp);
        if (first != 'Q' || (second != 'X' && second != 'E')) {
            if (at >= 0)
                fseek(fp, at, SEEK_SET);
            return;
        }
        // A flag left set from an earlier field would make quest_skip_line return without reading,
        // and this loop would then take the middle of the line for a new one.
        quest_line_ended = false;
        quest_skip_line(fp);
        if (second == 'E' || quest_file_ended)
            return;
    }
}

// Tells drop_block where the reader stands: at the start of a line, inside one whose remainder
// must go first, or already at text that belongs to the rest of the player file.
enum class BlockDrop { AT_LINE_START, MID_LINE, KEEP_REST };

void drop_block(FILE* fp, QuestList& list, unsigned kept, BlockDrop where)
{
    // Only records added by the current block are removed; the first kept entries were in the list
    // before it. Each leaves the list before its delete, as in quest_list_clear.
    while (list.size() > kept) {
        QUEST_DATA* q = list[list.size() - 1];
        list.remove(list.size() - 1, 1);
        delete q;
    }
    if (where == BlockDrop::KEEP_REST)
        return;
    if (where == BlockDrop::MID_LINE)
        quest_skip_line(fp);
    if (!quest_file_ended)
        skip_discarded_block(fp);
}

} // namespace

// Reads by hand so that a number is never sought on the next line. From "12 -7" and a line end,
// the first call gives 12, the second -7 and marks the line ended, and a third gives 0 without
// touching the file.
int64_t quest_read_number(FILE* fp)
{
    if (quest_line_ended)
        return 0;
    int64_t value = 0;
    bool negative = false;
    bool digits = false;
    for (;;) {
        const int c = fread_char(fp);
        if (c == EOF) {
            quest_line_ended = quest_file_ended = true;
            break;
        }
        if (c == '\n') {
            quest_line_ended = true;
            break;
        }
        // Skipping the carriage return lets files with CRLF line ends read the same way.
        if (c == '\r' || c == '+')
            continue;
        if (c == ' ' || c == '\t') {
            // Blanks before the digits are passed over; the one after them ends the number and is
            // consumed.
            if (digits)
                break;
            continue;
        }
        if (c == '-') {
            negative = true;
            continue;
        }
        if (c >= '0' && c <= '9') {
            digits = true;
            value = value * 10 + (c - '0');
            continue;
        }
        // Anything else ends the number, as a blank would.
        if (digits)
            break;
    }
    return negative ? -value : value;
}

void quest_skip_line(FILE* fp)
{
    // When a number read has already consumed the line end, nothing more is read here, otherwise
    // the whole following line would be lost.
    while (!quest_line_ended) {
        const int c = fread_char(fp);
        if (c == EOF)
            quest_file_ended = true;
        if (c == EOF || c == '\n')
            break;
    }
    // The next read starts a new line.
    quest_line_ended = false;
}

void quest_block_write(FILE* fp, const QuestList& list)
{
    if (list.empty())
        return;
    // The count lets the reader detect a damaged block, and the epoch lets it reject an outdated
    // one. An empty list writes no block at all, so a reader must not expect one.
    fprintf(fp, "QB %u %" PRId64 "\n", list.size(), quest_epoch);
    for (const QUEST_DATA* q : list)
        q->save(fp);
    fprintf(fp, "QE\n");
}

void quest_block_read(FILE* fp, QuestList& list)
{
    // Any failure below rolls the list back to this length, so a block is taken whole or not at
    // all.
    const unsigned kept = list.size();
    quest_file_ended = false;
    begin_quest_line();
    const int64_t count = quest_read_number(fp);
    const int64_t epoch = quest_read_number(fp);
    // The rest of the header line is still unread here, hence MID_LINE; the quest lines after it
    // are then skipped too, so they don't reach the reader of the player file.
    if (quest_file_ended || epoch != quest_epoch) {
        drop_block(fp, list, kept, BlockDrop::MID_LINE);
        return;
    }
    quest_skip_line(fp);
    for (int64_t i = 0;; ++i) {
        // With a count of 2, passes 0 and 1 read quests and pass 2 expects "QE". A third "QX" is
        // still read on pass 2, and this test then rejects the block on pass 3.
        if (i > count) {
            log_bug("Too many quests in block");
            drop_block(fp, list, kept, BlockDrop::AT_LINE_START);
            return;
        }
        begin_quest_line();
        // Kept so that a line which turns out not to be part of the block can be handed back
        // unread.
        const long line_at = ftell(fp);
        const char* word = fread_word_or_end(fp);
        if (!word) {
            quest_file_ended = true;
            drop_block(fp, list, kept, BlockDrop::AT_LINE_START);
            return;
        }
        if (!strcmp(word, "QE")) {
            if (i == count)
                return;
            log_bug("Too few quests in block");
            drop_block(fp, list, kept, BlockDrop::MID_LINE);
            return;
        }
        if (strcmp(word, "QX")) {
            // The block ends without its "QE": the line belongs to the rest
            // of the file.
            log_bug("Too few quests in block");
            if (line_at >= 0)
                fseek(fp, line_at, SEEK_SET);
            drop_block(fp, list, kept, BlockDrop::KEEP_REST);
            return;
        }
        // The field order is fixed: kind, flags, start, questor, target, then the kind's own. A
        // line cut short leaves the missing ones at 0.
        QUEST_DATA* q = quest_create(int(quest_read_number(fp)));
        if (!q) {
            drop_block(fp, list, kept, BlockDrop::MID_LINE);
            return;
        }
        q->flags = int(quest_read_number(fp));
        q->start = quest_read_number(fp);
        q->questor = int(quest_read_number(fp));
        q->target = int(quest_read_number(fp));
        // The kind reads its own fields.
        if (!q->read(fp) || quest_file_ended) {
            // The record is not in the list yet, so drop_block would not free it.
            delete q;
            drop_block(fp, list, kept, BlockDrop::MID_LINE);
            return;
        }
        // Clears what is left of the line, including fields the kind did not read, before the next
        // word is sought.
        quest_skip_line(fp);
        list.push_back(q);
    }
}

// ---------------------------------------------------------------------------
// Expiry

namespace {

CHAR_DATA* offer_cursor = nullptr;

} // namespace

void quest_update()
{
    ProfileScope scope("quest_update");
    // A quest expires only once its age exceeds QUEST_LIFETIME; at exactly that age it lives on.
    // The flags are set before on_end so that the kind's closing step sees a failed quest.
    walk_every_player([](CHAR_DATA*, QUEST_DATA* q) {
        if (q->start + QUEST_LIFETIME < current_time) {
            q->flags |= QUEST_COMPLETE | QUEST_FAILED;
            q->on_end();
        }
        return false;
    });

    int count = 0;
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        ++count;
    // A random start for later scans, so that offers don't favour the head of char_list. With 5
    // characters n is 0 to 4 and the cursor moves that many links.
    offer_cursor = char_list;
    if (count > 0) {
        int n = number_range(0, count - 1);
        while (n-- > 0 && offer_cursor->next)
            offer_cursor = offer_cursor->next;
    }
}

// ---------------------------------------------------------------------------
// Offer machinery

namespace {

constexpr int MAX_CANDIDATES = 1000;

// One buffer shared by all offers: collecting with quest_candidate_add and choosing with
// quest_candidate_pick must finish for one offer before another begins.
CHAR_DATA* candidates[MAX_CANDIDATES];

} // namespace

CHAR_DATA* quest_forced_target = nullptr;

CHAR_DATA* quest_offer_cursor() { return offer_cursor; }

// Goes once round char_list from the cursor, wrapping at the end, until visit answers false. The
// visitor must not extract characters: ch->next is read after the call, and the loop ends by
// meeting the first one again.
void quest_scan(const std::function<bool(CHAR_DATA*)>& visit)
{
    if (!offer_cursor)
        offer_cursor = char_list;
    CHAR_DATA* const first = offer_cursor;
    if (!first)
        return;
    CHAR_DATA* ch = first;
    do {
        if (!visit(ch))
            return;
        ch = ch->next ? ch->next : char_list;
    } while (ch && ch != first);
}

// Answers whether the scan should go on, so a visitor can return it directly. A skipped mobile
// gives true; filling the last of the 1000 places gives false.
bool quest_candidate_add(CHAR_DATA* mobile, int& count)
{
    if (count >= MAX_CANDIDATES)
        return false;
    MOB_INDEX_DATA* proto = mobile ? mobile->prototype : nullptr;
    if (!proto)
        return true;
    // The mark sits on the prototype, so ten mobiles of one kind take one place and have no better
    // odds than a lone one.
    if (proto->act & ACT_MARKED)
        return true;
    proto->act |= ACT_MARKED;
    candidates[count++] = mobile;
    return count < MAX_CANDIDATES;
}

CHAR_DATA* quest_candidate_pick(int count)
{
    if (quest_forced_target)
        return quest_forced_target;
    if (count > MAX_CANDIDATES)
        count = MAX_CANDIDATES;
    // The marks are needed only while collecting. If they stayed, the next scan would pass over
    // these prototypes as already taken.
    for (int i = 0; i < count; ++i)
        if (candidates[i]->prototype)
            candidates[i]->prototype->act &= ~ACT_MARKED;
    if (count <= 0)
        return nullptr;
    return candidates[number_range(0, count - 1)];
}

bool quest_target_suitable(CHAR_DATA* player, CHAR_DATA* mobile)
{
    constexpr int64_t service_acts = ACT_PET | ACT_TRAIN | ACT_PRACTICE | ACT_HEALER | ACT_GAIN | ACT_CHANGER | ACT_SAFE;
    constexpr int64_t closed_rooms = ROOM_PRIVATE | ROOM_SAFE | ROOM_SOLITARY | ROOM_GODS_ONLY | ROOM_HEROES_ONLY |
                                     ROOM_NEWBIES_ONLY | ROOM_NON_EXISTENCE | ROOM_NOQUEST;
    constexpr int64_t AREA_HIDDEN = 0x200;
    constexpr int64_t closed_areas = AREA_TESTING | AREA_GODSONLY | AREA_HIDDEN | AREA_NO_QUESTS;

    if (!mobile || !mobile->is_npc() || (mobile->act & service_acts) || !mobile->prototype)
        return false;
    if (GameManager::instance().game_of_mob_index(mobile->prototype))
        return false;
    // Rules out mobiles that follow someone, are fighting, are undead or stand nowhere.
    if (mobile->master || mobile->fighting || mobile->undead || !mobile->in_room)
        return false;
    if (mobile->imm_flags & IMM_QUEST)
        return false;
    if (!mobile->home_vnum)
        return false;
    if (mobile->in_room->room_flags & closed_rooms)
        return false;
    AREA_DATA* area = mobile->prototype->area;
    // The mobile must stand in the area its prototype belongs to; one that has wandered into
    // another area is refused.
    if (!area || mobile->in_room->area != area || (area->flags & closed_areas))
        return false;
    // Both bounds are inclusive: with limits 10 and 20, levels 10 and 20 pass and 21 does not. The
    // player is read only here, and must not be null.
    if ((area->flags & AREA_LEVEL_STRICT) && (player->level < area->min_level || player->level > area->max_level))
        return false;
    return true;
}

bool quest_offer_allowed(CHAR_DATA* player, CHAR_DATA* questor, int max_recent, int max_bad, int max_active)
{
    constexpr int64_t RECENT = 14400;
    const QuestList* list = quests_of(player);
    if (!list)
        return false;
    const int vnum = questor && questor->prototype ? questor->prototype->vnum : 0;
    int recent = 0, active = 0, bad = 0;
    for (const QUEST_DATA* q : *list) {
        // Only this questor's quests count, and an age of exactly 14400 is still recent. Limits
        // are therefore kept separately for each questor number.
        if (q->questor != vnum || current_time - q->start > RECENT)
            continue;
        ++recent;
        if (q->is_active()) {
            ++active;
            if (q->flags & (QUEST_CANCELLED | QUEST_FAILED))
                ++bad;
        }
    }
    return recent < max_recent && active < max_active && bad < max_bad;
}

void quest_offer_wait(CHAR_DATA* player, bool given)
{
    const int wait = given ? 12 : 36;
    // Raises the wait but never shortens it: a player with 20 keeps 20 after a quest is given and
    // goes to 36 after a refusal.
    if (player && player->wait < wait)
        player->wait = wait;
}

// ---------------------------------------------------------------------------
// Hooks

bool quest_on_kill(CHAR_DATA* killer, CHAR_DATA* victim)
{
    bool any = false;
    walk_every_player([&](CHAR_DATA* p, QUEST_DATA* q) {
        // The call stands on the right of |=, so it runs for each active quest even when an
        // earlier one has answered true; a short-circuiting || would skip the later ones.
        any |= q->on_kill(p, killer, victim);
        return false;
    });
    return any;
}

void quest_on_look_char(CHAR_DATA* looker, CHAR_DATA* ch)
{
    if (!quests_of(looker) || !ch || !ch->is_npc() || ch->undead)
        return;
    walk_active(looker, [&](QUEST_DATA* q) {
        q->on_look_char(looker, ch);
        return false;
    });
}

void quest_on_look_obj(CHAR_DATA* looker, OBJ_DATA* obj)
{
    if (!obj)
        return;
    walk_active(looker, [&](QUEST_DATA* q) {
        q->on_look_obj(looker, obj);
        return false;
    });
}

bool quest_on_give(CHAR_DATA* giver, OBJ_DATA* obj, CHAR_DATA* receiver)
{
    // True lets the gift go ahead, which is the answer whenever no quest could be concerned.
    if (!quests_of(giver) || !receiver || !receiver->is_npc())
        return true;
    int answer = 0;
    walk_active(giver, [&](QUEST_DATA* q) {
        answer = q->on_give(giver, obj, receiver);
        // Stops at the first quest with an opinion, so a later one cannot overwrite its answer.
        return answer != 0;
    });
    if (answer)
        return answer > 0;
    // Tested again because a quest's step may have extracted the receiver.
    if (receiver->valid && receiver->is_questor())
        return questor_gift(giver, obj, receiver);
    return true;
}

void quest_on_yell(CHAR_DATA* speaker, const char* text)
{
    walk_active(speaker, [&](QUEST_DATA* q) {
        q->on_yell(speaker, text);
        return false;
    });
}

namespace {

// While set, spells are credited to this character instead of their caster.
CHAR_DATA* give_actor = nullptr;

} // namespace

// The previous actor is saved and put back by the destructor, so contexts may nest as long as they
// end in reverse order, which local variables ensure.
QuestGiveContext::QuestGiveContext(CHAR_DATA* giver) : saved_(give_actor) { give_actor = giver; }
QuestGiveContext::~QuestGiveContext() { give_actor = saved_; }
CHAR_DATA* quest_give_actor() { return give_actor; }

void quest_on_spell(CHAR_DATA* caster, CHAR_DATA* target, int skill, uint64_t affect_bits, bool speak)
{
    // The skill row's mark of the ailments a heal quest asks to cure.
    constexpr uint64_t SKILL_QUEST_AILMENT = 0x10;
    CHAR_DATA* actor = give_actor ? give_actor : caster;
    if (!quests_of(actor) || !target || !target->is_npc() || skill <= 0 || skill >= MAX_SKILL)
        return;
    // The built-in rows carry no such mark: the ailments a heal quest gives
    // are known by their numbers as well.
    const bool ailment = skill == gsn_blindness || skill == gsn_weaken || skill == gsn_headache || skill == gsn_slow ||
                         skill == gsn_curse || skill == gsn_poison || skill == gsn_plague;
    if (!ailment && !(skill_table[skill].high_flags & SKILL_QUEST_AILMENT))
        return;
    // A quest that claims the spell ends the matter, so the failing of heal quests below is
    // reached only when none of the actor's did.
    if (walk_active(actor, [&](QUEST_DATA* q) { return q->on_spell(actor, target, skill, affect_bits, speak); }))
        return;
    constexpr uint64_t AFF_HEADACHE = uint64_t(1) << 58;
    constexpr uint64_t ailments = AFF_BLIND | AFF_CURSE | AFF_POISON | AFF_PLAGUE | AFF_WEAKEN | AFF_SLOW | AFF_HEADACHE;
    // Any ailment still on the target means it is not fully cured, and other players' quests for
    // it remain open. Validity is checked first because an on_spell step may have extracted the
    // target.
    if (!target->valid || (uint64_t(target->affected_by) & ailments))
        return;
    // Cured by someone else's hand: nobody's heal quest for it can be done.
    const int id = target->mobile_number;
    walk_every_player([&](CHAR_DATA*, QUEST_DATA* q) {
        // The kind is tested before the cast, since target_id exists only in the heal record. The
        // match is on this one mobile's number, not its prototype.
        if (q->kind == QUEST_HEAL && static_cast<QUEST_HEAL_DATA*>(q)->target_id == id)
            q->flags |= QUEST_COMPLETE | QUEST_FAILED;
        return false;
    });
}

void quest_on_obj_taken(CHAR_DATA* taker, OBJ_DATA* obj, CHAR_DATA* mobile)
{
    if (!taker || !obj || taker == mobile)
        return;
    // Binding comes before the smell test, so it happens on each such taking, while the quests
    // hear only of the first.
    obj->bind_to_player(taker);
    if (obj->extra_flags & (ITEM_DEATH_SMELL | ITEM_STEAL_SMELL))
        return;
    obj->extra_flags |= ITEM_STEAL_SMELL;
    CHAR_DATA* owner = taker;
    // What a charmed follower takes counts for its master's quests, though the object itself is
    // bound to the follower.
    if (taker->is_npc() && (taker->affected_by & AFF_CHARM) && taker->master)
        owner = taker->master;
    if (!quests_of(owner) || !mobile || !mobile->is_npc())
        return;
    walk_active(owner, [&](QUEST_DATA* q) {
        q->on_obj_taken(owner, obj, mobile);
        return false;
    });
}

void quest_on_obj_destroyed(OBJ_DATA* obj)
{
    walk_every_player([&](CHAR_DATA*, QUEST_DATA* q) {
        q->on_obj_destroyed(obj);
        return false;
    });
}

void quest_on_char_extracted(CHAR_DATA* ch)
{
    if (offer_cursor == ch)
        offer_cursor = char_list;
    // quest_candidate_pick returns this pointer unchecked, so it must not outlive its character.
    if (quest_forced_target == ch)
        quest_forced_target = nullptr;
    // The stored pointers above are checked for players as well, so this test has to come after
    // them; the quests themselves are told only of mobiles.
    if (!ch || !ch->is_npc())
        return;
    walk_every_player([&](CHAR_DATA*, QUEST_DATA* q) {
        q->on_char_extracted(ch);
        return false;
    });
}

void quest_pet_greets(CHAR_DATA* pet, CHAR_DATA* questor)
{
    if (!pet || !questor || !pet->is_npc() || !questor->is_npc() || !(pet->affected_by & AFF_CHARM) || !pet->master)
        return;
    // Read once before the walk, since a quest's step may extract the pet and the walk still needs
    // its owner.
    CHAR_DATA* master = pet->master;
    walk_active(master, [&](QUEST_DATA* q) {
        q->on_pet_brought(pet, questor);
        return false;
    });
}
