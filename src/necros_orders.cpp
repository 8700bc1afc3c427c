// Ordering undead servants: the thought that reaches them, the orders table
// and its handlers, and the servant's status page.
#include "necros_orders.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "act.h"
#include "affects.h"
#include "arguments.h"
#include "comm.h"
#include "db.h"
#include "druid.h"
#include "fight.h"
#include "fight_death.h"
#include "find.h"
#include "group.h"
#include "handlers.h"
#include "iterator_stack.h"
#include "learning.h"
#include "mem.h"
#include "necros.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "strutil.h"
#include "util.h"

namespace {

// The answer used when a handler or a row gives a null reply; an empty reply means silence
// instead.
const char YES_REPLY[] = "Да, $gШеф|Мастер|Госпожа||.";
const char DISOBEY_REPLY[] = "Да пош$gло|ёл|ла|| ты лесом...";

// The switch words of a mode: on, off, none (toggle) or another word
// (keeps it).
enum ModeWord { MODE_ON, MODE_OFF, MODE_TOGGLE, MODE_KEEP };

// text_differs is false on a match, hence the negations. A missing or empty word means toggle, and
// any unknown word means keep.
ModeWord mode_word(const char* word)
{
    if (!word || !*word)
        return MODE_TOGGLE;
    if (!text_differs(word, "-on") || !text_differs(word, "включить"))
        return MODE_ON;
    if (!text_differs(word, "-off") || !text_differs(word, "выключить"))
        return MODE_OFF;
    return MODE_KEEP;
}

// Returns the new state and changes nothing itself. With the mode on, "-off" gives false, no word
// gives false, and an unknown word gives true, the state it had.
bool switched(bool now, const char* word)
{
    switch (mode_word(word)) {
    case MODE_ON:
        return true;
    case MODE_OFF:
        return false;
    case MODE_TOGGLE:
        return !now;
    default:
        return now;
    }
}

// Sets or clears the bits of the servant's modes; whether they are on.
bool set_modes(UNDEAD_DATA* undead, uint32_t bits, bool on)
{
    // Returning the state that was just set lets callers choose the matching reply in the same
    // expression.
    if (on)
        undead->modes |= bits;
    else
        undead->modes &= ~bits;
    return on;
}

// ---------------------------------------------------------------------------
// Handlers

const char* order_status(CHAR_DATA* master, CHAR_DATA* servant, const char*, bool&)
{
    undead_show_status(master, servant);
    // The page is the answer, so the empty reply keeps the servant from adding a spoken one.
    return "";
}

const char* order_clear(CHAR_DATA*, CHAR_DATA* servant, const char*, bool&)
{
    undead_clear_orders(servant);
    return "";
}

const char* order_cancel(CHAR_DATA*, CHAR_DATA* servant, const char*, bool&)
{
    // The hunting bit mirrors the queue, so emptying one means clearing the other. The servant's
    // remaining modes are left alone.
    servant->undead->orders.clear();
    servant->undead->modes &= ~UNDEAD_HUNTING;
    return "";
}

// The record stores the opposite of the order, stays, so the current state is passed to switched()
// negated. A servant told to stay, given a bare "follow", goes from false to true and comes along.
const char* order_follow(CHAR_DATA* master, CHAR_DATA* servant, const char* argument, bool& obeyed)
{
    UNDEAD_DATA* undead = servant->undead;
    // Someone else in the saddle blocks the order both ways, before the switch word is even read.
    if (servant->rider && servant->rider != master) {
        obeyed = false;
        return "Не могу, на мне едут.";
    }
    if (switched(!undead->stays, argument)) {
        undead->stays = false;
        // A sitting or sleeping servant has to get up first, or it could not go along.
        if (servant->position < POS_STANDING)
            run_with_copy(servant, do_stand, "");
        return "Да, $gШеф|Мастер|Госпожа||, я готов$A сопровождать вас.";
    }
    // The master may tell his mount to follow while he rides it, but not to stay behind.
    if (servant->rider == master) {
        obeyed = false;
        return "Простите, $gШеф|Мастер|Госпожа||, но ведь Вы на мне едете?!";
    }
    undead->stays = true;
    return "Да, $gШеф|Мастер|Госпожа||, я останусь здесь.";
}

// Latin letters, digits and the Cyrillic letters of cp1251 (Ё and ё lie
// outside their block).
bool valid_servant_name(const char* name)
{
    const size_t length = strlen(name);
    // The length is counted in bytes, which equals letters in cp1251, where each character takes
    // one byte. Two and twelve are both allowed.
    if (length < 2 || length > 12)
        return false;
    for (const char* p = name; *p; ++p) {
        // Where plain char is signed, Cyrillic bytes would be negative and fail the comparison
        // with 0xC0, so the byte is read as unsigned.
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool latin = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        // From 0xC0 upwards every byte is accepted. Below that only Latin letters and digits pass,
        // so spaces, punctuation and colour codes with their braces are refused.
        if (!latin && !digit && c < 0xC0)
            return false;
    }
    return true;
}

// Two orders in one: the servant's own master simply renames it, while another speaker first takes
// the servant over and then names it. A bad name is refused before the takeover starts.
const char* order_rename(CHAR_DATA* master, CHAR_DATA* servant, const char* argument, bool& obeyed)
{
    if (!valid_servant_name(argument)) {
        obeyed = false;
        return "Имя может состоять из 2-12 букв и цифр.";
    }
    if (servant->master != master) {
        // A servant answers to whoever knows its true name, if that one can
        // hold it.
        if (!may_control_undead(master, servant)) {
            obeyed = false;
            return "Отвали...";
        }
        // The old master is remembered before the group is left and the master pointer is
        // overwritten, as he still has to be told of his loss.
        CHAR_DATA* old_master = servant->master;
        group_leave_all(servant, nullptr, nullptr, nullptr);
        group_add_member(master, servant);
        servant->master = master;
        servant->recalc();
        if (old_master)
            act(old_master, nullptr, servant, TO_CHAR, POS_RESTING, "Ты больше не чувствуешь разум $Cr.");
        // Orders and fights begun under the former master must not carry on under the new one.
        undead_clear_orders(servant);
        cease_fighting(servant);
    }
    servant->undead->name = argument;
    // A null reply makes order_undead answer with YES_REPLY.
    return nullptr;
}

const char* order_affects(CHAR_DATA* master, CHAR_DATA* servant, const char* argument, bool&)
{
    const bool table = keyword_matches(master, argument, "table|таблицей|таблица");
    servant->affected.show(master, table ? AFFECT_SHOW_TABLE : 0);
    return "";
}

const char* order_report(CHAR_DATA*, CHAR_DATA* servant, const char* argument, bool& obeyed)
{
    UNDEAD_DATA* undead = servant->undead;
    // The two style bits exclude each other, and neither of them set means the long style. Each
    // style order therefore clears both before setting its own.
    constexpr uint32_t STYLES = UNDEAD_REPORT_NORMAL | UNDEAD_REPORT_SHORT;
    // A switch word or no word at all turns reports on or off; any other word is tried as a style.
    // Choosing a style does not turn the reports themselves on.
    if (mode_word(argument) != MODE_KEEP) {
        if (set_modes(undead, UNDEAD_REPORTS, switched(undead->modes & UNDEAD_REPORTS, argument)))
            return "Ясно, $gШеф|Мастер|Госпожа||, буду докладывать обо всех действиях.";
        return "Понятно, не отвлекать вас.";
    }
    if (exact_word_in_list(argument, "normal usual нормальный средний обычный")) {
        undead->modes = (undead->modes & ~STYLES) | UNDEAD_REPORT_NORMAL;
        return "Ясно, докладывать как обычно.";
    }
    if (exact_word_in_list(argument, "short brief краткий короткий")) {
        undead->modes = (undead->modes & ~STYLES) | UNDEAD_REPORT_SHORT;
        return "Ясно, докладывать покороче.";
    }
    if (exact_word_in_list(argument, "long подробный")) {
        undead->modes &= ~STYLES;
        return "Ясно, докладывать как можно подробнее.";
    }
    obeyed = false;
    return "Я не знаю такого режим докладов.";
}

const char* order_wimpy(CHAR_DATA*, CHAR_DATA* servant, const char* argument, bool&)
{
    UNDEAD_DATA* undead = servant->undead;
    // Any use of this order drops an escape in progress along with its mark, even when the word
    // leaves the wimpy mode as it was.
    undead->modes &= ~UNDEAD_ESCAPE;
    undead->retreat_mark = 0;
    if (set_modes(undead, UNDEAD_WIMPY, switched(undead->modes & UNDEAD_WIMPY, argument)))
        return "Хорошо, $gШеф|Мастер|Госпожа||, я буду спасаться, когда станет тяжело.";
    return "Понял$A, сражаться до последнего.";
}

const char* order_spells(CHAR_DATA*, CHAR_DATA* servant, const char* argument, bool& obeyed)
{
    UNDEAD_DATA* undead = servant->undead;
    // A servant with neither the mage nor the cleric school has nothing to cast, so the mode
    // cannot be turned on or off for it.
    if (!(undead->modes & (UNDEAD_MAGE_SPELLS | UNDEAD_CLERIC_SPELLS))) {
        obeyed = false;
        return "Простите, $gШеф|Мастер|Госпожа||, я не знаю защитных заклинаний.";
    }
    if (switched(undead->modes & UNDEAD_SPELLS, argument)) {
        // The upkeep bit is raised together with the mode, and raised again if the order is
        // repeated with "-on".
        undead->modes |= UNDEAD_SPELLS | UNDEAD_SPELL_UPKEEP_DUE;
        return "Хорошо, я буду поддерживать на себе защитные заклинания.";
    }
    undead->modes &= ~UNDEAD_SPELLS;
    return "Понял$A, $gШеф|Мастер|Госпожа||,- экономить ману.";
}

} // namespace

// ---------------------------------------------------------------------------
// The orders table

// clang-format off
const UNDEAD_ORDER_ROW undead_order_table[UNDEAD_ORDER_ROWS + 1] = {
    {{"do", "делать"}, 0, 0, UNDEAD_ORDER_DO, nullptr, nullptr, nullptr,
     "Что сделать, $gШеф|Мастер|Госпожа||?", nullptr, nullptr, false},
    {{"status", "статус"}, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, order_status, true},
    {{"state", "состояние"}, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, order_status, false},
    {{"clear", "сброс"}, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, order_clear, false},
    {{"cancel", "отменить"}, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, order_cancel, false},
    {{"follow", "следовать"}, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, order_follow, false},
    {{"rename", "переименовать"}, 0, 0, 0, nullptr, nullptr, nullptr,
     "Так каково моё новое имя, $gШеф|Мастер|Госпожа||?", nullptr, order_rename, true},
    {{"name", "имя"}, 0, 0, 0, nullptr, nullptr, nullptr,
     "Так каково моё новое имя, $gШеф|Мастер|Госпожа||?", nullptr, order_rename, false},
    {{"affects", "эффекты"}, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, order_affects, false},
    {{"escape", "бежать"}, 1, UNDEAD_ESCAPE, 0, nullptr,
     "Да, $gШеф|Мастер|Госпожа||, я попытаюсь спасти свою шкуру.",
     "Да, $gШеф|Мастер|Госпожа||, я готов$A к бою.", nullptr, nullptr, nullptr, true},
    {{"flee", "убежать"}, 1, UNDEAD_ESCAPE, 0, nullptr,
     "Да, $gШеф|Мастер|Госпожа||, я попытаюсь спасти свою шкуру.",
     "Да, $gШеф|Мастер|Госпожа||, я готов$A к бою.", nullptr, nullptr, nullptr, false},
    {{"hunt", "охотиться"}, 2, 0, UNDEAD_ORDER_HUNT, nullptr,
     "Хорошо, я буду искать, $gШеф|Мастер|Госпожа||.",
     "Хорошо, $gШеф|Мастер|Госпожа||, поиск прекращаю.", "Не понял$A, кого искать?", nullptr, nullptr, true},
    {{"find", "искать"}, 2, 0, UNDEAD_ORDER_HUNT, nullptr,
     "Хорошо, я буду искать, $gШеф|Мастер|Госпожа||.",
     "Хорошо, $gШеф|Мастер|Госпожа||, поиск прекращаю.", "Не понял$A, кого искать?", nullptr, nullptr, false},
    {{"report", "докладывать"}, 2, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, order_report, false},
    {{"assist", "ассист"}, 2, UNDEAD_ASSIST, 0, nullptr,
     "Да, $gШеф|Мастер|Госпожа||, я буду нападать на твоих врагов.",
     "Да, $gШеф|Мастер|Госпожа||, я не буду нападать без команды.", nullptr, nullptr, nullptr, true},
    {{"help", "помогать"}, 2, UNDEAD_ASSIST, 0, nullptr,
     "Да, $gШеф|Мастер|Госпожа||, я буду нападать на твоих врагов.",
     "Да, $gШеф|Мастер|Госпожа||, я не буду нападать без команды.", nullptr, nullptr, nullptr, false},
    {{"kill", "убить"}, 3, 0, UNDEAD_ORDER_KILL, nullptr,
     "С удовольствием, $gШеф|Мастер|Госпожа||.",
     "Ну раз Вы этого хотите, $gШеф|Мастер|Госпожа||...", "Не понял$A, кого надо убить?", nullptr, nullptr, false},
    {{"special", "спецатака"}, 3, UNDEAD_SPECIAL, 0, nullptr,
     "О да, $gШеф|Мастер|Госпожа||!",
     "Я постараюсь держать себя в руках, $gШеф|Мастер|Госпожа||.", nullptr, nullptr, nullptr, false},
    {{"passive", "пассивно"}, 3, UNDEAD_PASSIVE, 0, nullptr,
     "Да, $gШеф|Мастер|Госпожа||, я буду наготове.",
     "Да, $gШеф|Мастер|Госпожа||, буду драться, как умею.", nullptr, nullptr, nullptr, false},
    {{"dirt", "слепить"}, 4, 0, UNDEAD_ORDER_DIRT, &gsn_dirt_kicking,
     "Хорошо, $gШеф|Мастер|Госпожа||, я попытаюсь ослепить.",
     "Хорошо, $gШеф|Мастер|Госпожа||.", nullptr, nullptr, nullptr, false},
    {{"backstab", "вспину"}, 4, 0, UNDEAD_ORDER_BACKSTAB, &gsn_backstab,
     "Хорошо, $gШеф|Мастер|Госпожа||, я буду бить сзади.",
     "Как пожелаете, $gШеф|Мастер|Госпожа||.", "Не понял$A, кого надо бить сзади?", nullptr, nullptr, false},
    {{"steal", "красть"}, 4, 0, UNDEAD_ORDER_STEAL, &gsn_steal,
     "Как только, так сразу, $gШеф|Мастер|Госпожа||!",
     "Жаль, но как скажете, $gШеф|Мастер|Госпожа||...", "Не понял$A, кого надо обокрасть?",
     "Не понял$A, что надо украсть?", nullptr, false},
    {{"trip", "подсекать"}, 5, 0, UNDEAD_ORDER_TRIP, &gsn_trip,
     "Хорошо, $gШеф|Мастер|Госпожа||, я попытаюсь подсекать.",
     "Хорошо, $gШеф|Мастер|Госпожа||.", nullptr, nullptr, nullptr, false},
    {{"bash", "сбивать"}, 5, 0, UNDEAD_ORDER_BASH, &gsn_bash,
     "Хорошо, $gШеф|Мастер|Госпожа||, я буду сбивать с ног.",
     "Хорошо, $gШеф|Мастер|Госпожа||.", nullptr, nullptr, nullptr, false},
    {{"spells", "заклинания"}, 6, UNDEAD_SPELLS, 0, nullptr, nullptr, nullptr, nullptr, nullptr, order_spells,
     false},
    {{"disarm", "обезоруживать"}, 7, 0, UNDEAD_ORDER_DISARM, &gsn_disarm,
     "Хорошо, $gШеф|Мастер|Госпожа||, я буду обезоруживать.",
     "Хорошо, $gШеф|Мастер|Госпожа||.", nullptr, nullptr, nullptr, false},
    {{"wimpy", "осторожность"}, 7, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, order_wimpy, false},
    {{"heal", "лечить"}, 8, 0, UNDEAD_ORDER_HEAL, &gsn_cure_light,
     "Хорошо, $gШеф|Мастер|Госпожа||, я буду лечить.",
     "Принято, $gШеф|Мастер|Госпожа||.", nullptr, nullptr, nullptr, false},
    {{"get", "подбирать"}, 9, UNDEAD_GET, 0, nullptr,
     "Хорошо, $gШеф|Мастер|Госпожа||, я буду подбирать и возвращать выбитые предметы.",
     "Ладно, $gШеф|Мастер|Госпожа||.", nullptr, nullptr, nullptr, false},
    {{nullptr, nullptr}, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false},
};
// clang-format on

const char* undead_order_kind_name(int kind)
{
    // The names are indexed by the kind number, so their order must follow the UNDEAD_ORDER_
    // values. A number outside the array gives an empty text, and so does 0.
    static const char* const names[] = {"",     "kill", "steal",  "hunt",     "trip", "bash",
                                        "dirt", "disarm", "backstab", "heal", "do"};
    return kind >= 0 && kind < int(std::size(names)) ? names[kind] : "";
}

// ---------------------------------------------------------------------------
// Giving an order

namespace {

// The servant speaks the reply, one of the table's own texts, to the master.
void give_reply(CHAR_DATA* master, CHAR_DATA* servant, const char* reply)
{
    // This runs after the order was carried out, which may have cost the servant its existence, so
    // its validity is tested here again.
    if (!reply || !*reply || !servant->valid || servant->position == POS_DEAD)
        return;
    act(master, nullptr, servant, TO_CHAR, POS_RESTING, "$N {wговорит тебе '{G%s{w'", reply);
}

// The rows are tried from the top and the first match wins, so where a word fits several rows
// their order in the table decides. Both languages are matched through the row's name pair.
const UNDEAD_ORDER_ROW* find_order_row(CHAR_DATA* master, const char* word)
{
    if (!*word)
        return nullptr;
    // The walk ends at the closing row, whose English name is null; the table must keep that row
    // last.
    for (const UNDEAD_ORDER_ROW* row = undead_order_table; row->name.english; ++row)
        if (pair_name_matches(&row->name, master, word))
            return row;
    return nullptr;
}

// The bit is worked out anew from the whole queue, so removing one of two hunts leaves it set. It
// has to be called after every change to the queue.
void keep_hunting_mark(UNDEAD_DATA* undead)
{
    bool hunting = false;
    for (const UNDEAD_ORDER& order : undead->orders)
        hunting = hunting || order.kind == UNDEAD_ORDER_HUNT;
    set_modes(undead, UNDEAD_HUNTING, hunting);
}

// The queued kinds: the same order again cancels it, else it joins the
// queue while there is room.
const char* queue_order(CHAR_DATA* master, CHAR_DATA* servant, const UNDEAD_ORDER_ROW& row, const char* first,
                        const char* second, bool& obeyed)
{
    UNDEAD_DATA* undead = servant->undead;
    // "do" never cancels anything: the same command may be queued twice and is then kept twice.
    if (row.kind != UNDEAD_ORDER_DO) {
        for (unsigned i = 0; i < undead->orders.size(); ++i) {
            const UNDEAD_ORDER& order = undead->orders[i];
            // Only the kind and the first argument are compared. With "steal guard sword" queued,
            // "steal guard shield" cancels it instead of joining it. The match is exact, including
            // letter case.
            if (order.kind == row.kind && !strcmp(order.first.c_str(), first)) {
                undead->orders.erase(i, 1);
                keep_hunting_mark(undead);
                return row.off_reply;
            }
        }
    }
    // Rank 0 holds one order and rank 3 holds four. The test comes after the search for a repeat,
    // so a servant with a full queue can still have an order cancelled.
    if (int(undead->orders.size()) >= undead->rank + 1) {
        obeyed = false;
        return "Простите, $gШеф|Мастер|Госпожа||, я не могу запомнить столько приказов.";
    }
    UNDEAD_ORDER order;
    order.kind = row.kind;
    order.first = first;
    order.second = second;
    if (row.kind == UNDEAD_ORDER_HUNT) {
        // A hunt must be able to start at once: the servant has to be up from its seat and the
        // prey must be found now, or nothing is queued.
        if (servant->position <= POS_SITTING) {
            obeyed = false;
            return "Я слишком расслаблен.";
        }
        CHAR_DATA* target = find_hunt_target(servant, first);
        if (!target) {
            obeyed = false;
            return "Не чувствую запаха никого похожего...";
        }
        // An id is kept rather than a pointer, since the target may be gone by the time the
        // servant acts.
        order.target_id = unsigned(instance_id(target));
    } else if (row.kind != UNDEAD_ORDER_DO && *first) {
        // For the other kinds the target is looked for around the master, not the servant. Finding
        // nobody is no refusal: the order is queued with its words and without an id from here.
        if (CHAR_DATA* target = find_char_in_room(master, first, 0, '4'))
            order.target_id = unsigned(instance_id(target));
    }
    undead->orders.push_back(order);
    keep_hunting_mark(undead);
    return row.on_reply;
}

// Whether the master's thought may travel to a servant in another room.
bool far_contact_blocked(ROOM_INDEX_DATA* room)
{
    // The master's room and the servant's room are both put through this test, so a closed room at
    // either end stops the thought.
    constexpr int64_t CLOSED_ROOMS = ROOM_PRIVATE | ROOM_SAFE | ROOM_SOLITARY | ROOM_IMP_ONLY | ROOM_GODS_ONLY |
                                     ROOM_HEROES_ONLY | ROOM_NEWBIES_ONLY | ROOM_PRISON | ROOM_GRAY_WALL |
                                     ROOM_LABYRINTH;
    return !room || (room->room_flags & CLOSED_ROOMS) != 0;
}

bool in_closed_area(ROOM_INDEX_DATA* room)
{
    // No room or no area counts as closed, which refuses contact rather than allowing it.
    if (!room || !room->area)
        return true;
    // An area is recognised as closed by holding one of these rooms, so the check follows the area
    // even if its bounds change. A room that does not exist is skipped.
    for (int vnum : {2, 90})
        if (ROOM_INDEX_DATA* closed = get_room_index(vnum); closed && closed->area == room->area)
            return true;
    return room->area->min_vnum == 300000;
}

} // namespace

// Carries out one order that has already reached the servant: find the row, split the arguments,
// look for a reason to refuse, then act and reply. The result tells whether the servant obeyed,
// not whether it heard.
bool order_undead(CHAR_DATA* master, CHAR_DATA* servant, const char* text)
{
    if (!master || !servant || !servant->undead)
        return false;
    if (master->in_room && master->in_room->sector == SECT_FOREST && !sneeze_check(master, -1))
        return false;
    if (servant->position < POS_SLEEPING) {
        act(master, nullptr, servant, TO_CHAR, POS_RESTING, "$N не готов$A к исполнению приказов.");
        return false;
    }

    char line[DESCRIPTOR_DATA::COMMAND_SIZE];
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    char first[DESCRIPTOR_DATA::COMMAND_SIZE];
    // Only rows with two arguments fill this buffer, so it must start empty; queue_order is handed
    // it in every case.
    char second[DESCRIPTOR_DATA::COMMAND_SIZE] = "";
    strzcpy(line, sizeof line, text ? text : "");
    char* rest = split_first_word(line, word);
    const UNDEAD_ORDER_ROW* row = find_order_row(master, word);
    if (!row) {
        give_reply(master, servant, "Не понимаю, чего Вы от меня хотите, $gШеф|Мастер|Госпожа||?");
        return false;
    }
    // A row with a missing_second text takes two separate words: "steal guard sword" gives "guard"
    // and "sword". The other rows take the whole remainder as one, so "do open north" keeps "open
    // north" together.
    if (row->missing_second) {
        rest = split_first_word(rest, first);
        split_first_word(rest, second);
    } else {
        strzcpy(first, sizeof first, rest ? rest : "");
    }

    UNDEAD_DATA* undead = servant->undead;
    // The first reason found is the one spoken. Disobedience comes before the rest, so a servant
    // that will not obey never gets as far as asking for a target or pleading its rank. These
    // tests apply to rows with handlers too.
    const char* refusal = nullptr;
    if (!undead_within_level(master, servant) || (undead->modes & UNDEAD_OBEYS) != UNDEAD_OBEYS ||
        !undead_capacity_ok(master))
        refusal = DISOBEY_REPLY;
    else if (row->missing_first && !first[0])
        refusal = row->missing_first;
    else if (row->missing_second && !second[0])
        refusal = row->missing_second;
    else if (undead->rank < row->min_rank)
        refusal = "Простите, $gШеф|Мастер|Госпожа||, я слишком глуп$A для этого.";
    else if (row->skill && get_skill(servant, *row->skill) <= 0)
        refusal = "Простите, $gШеф|Мастер|Госпожа||, я не умею этого делать.";
    if (refusal) {
        give_reply(master, servant, refusal);
        return false;
    }

    bool obeyed = true;
    const char* reply;
    // A handler takes precedence, then a mode bit, and only a row with neither goes to the queue.
    // A row with a handler therefore needs no mode or kind to work.
    if (row->handler) {
        reply = row->handler(master, servant, first, obeyed);
    } else if (row->mode) {
        reply = set_modes(undead, row->mode, switched(undead->modes & row->mode, first)) ? row->on_reply
                                                                                         : row->off_reply;
    } else {
        reply = queue_order(master, servant, *row, first, second, obeyed);
    }
    give_reply(master, servant, reply ? reply : YES_REPLY);
    return obeyed;
}

// Decides whether the thought arrives and passes the order on if it does. True means heard: a
// servant that hears and refuses still counts.
bool order_one_undead(CHAR_DATA* master, CHAR_DATA* servant, int mind_contact, int far_contact, const char* text)
{
    if (!master || !servant || !servant->valid || !servant->undead)
        return false;
    // In the master's own room far contact is not needed and neither the rooms nor that skill are
    // tested.
    if (servant->in_room != master->in_room) {
        if (far_contact <= 0 || in_closed_area(master->in_room) || far_contact_blocked(master->in_room) ||
            far_contact_blocked(servant->in_room))
            return false;
        // A roll equal to the skill succeeds: with 60, a 60 gets through and a 61 does not. The
        // skill is practised either way, but not when a closed room has already stopped the
        // attempt.
        const bool reached = random_percent() <= far_contact;
        learn_by_use(master, gsn_far_contact, reached, 3);
        if (!reached)
            return false;
    }
    // Held by its fear it hears and cannot obey.
    if (servant->affected_by & AFF_UNDEAD_FEAR)
        return true;
    // This second roll is needed at any distance, so a servant elsewhere must be reached by both
    // skills.
    const bool heard = random_percent() <= mind_contact;
    learn_by_use(master, gsn_mind_contact, heard, 2);
    if (!heard)
        return false;
    // The result is dropped on purpose of the count: a refusal is still an answer from a servant
    // that heard.
    order_undead(master, servant, text);
    return true;
}

// Each path returns false; what happened is told by the messages and by ch->wait. The word picks
// all servants, those in the room, or one by name, and every servant picked goes through
// order_one_undead.
bool do_ntell(CHAR_DATA* ch, char* argument)
{
    const int mind_contact = get_skill(ch, gsn_mind_contact);
    if (mind_contact <= 0) {
        write_to_char("Ты не умеешь мысленно говорить с Неупокоенными.\r\n", ch);
        return false;
    }
    // Only enchanted sleep stops the command; a master in ordinary sleep may still send his
    // thoughts.
    if (ch->affected_by & AFF_SLEEP) {
        act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD, "Тебя усыпили, в таком состоянии ты не можешь приказывать.");
        return false;
    }
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    char* rest = split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("К кому обратиться?\r\n", ch);
        return false;
    }
    const char* order = rest ? rest : "";

    const bool to_all = !text_differs(word, "all") || !text_differs(word, "всем");
    // A match with "all" is settled first, so the two group modes cannot both be on.
    const bool to_room = !to_all && (!text_differs(word, "room") || !text_differs(word, "рядом"));
    if (to_all || to_room) {
        const int vast_contact = get_skill(ch, gsn_vast_contact);
        if (vast_contact <= 0) {
            write_to_char("Ты не умеешь мысленно настраиваться на группу мертвецов.\r\n", ch);
            return false;
        }
        // One roll tunes the master to the whole group. If it fails, no servant is addressed at
        // all.
        const bool tuned = random_percent() <= vast_contact;
        learn_by_use(ch, gsn_vast_contact, tuned, 5);
        if (!tuned) {
            write_to_char("Ты пытаешься настроиться сразу на множество разумов, но твоё внимание рассеивается.\r\n",
                          ch);
            // Taking the larger value keeps a longer delay already running: a wait of 20 stays 20,
            // while 4 becomes 12.
            ch->wait = std::max(ch->wait, 12);
            return false;
        }
    }

    const int far_contact = get_skill(ch, gsn_far_contact);
    int addressed = 0;
    int heard = 0;
    // Servants tried and servants that heard are counted apart, because practice depends on the
    // first count and the final message on the second.
    auto address = [&](CHAR_DATA* servant) {
        ++addressed;
        if (order_one_undead(ch, servant, mind_contact, far_contact, order))
            ++heard;
    };
    if (to_all) {
        // An order may take servants out of the world, freeing their
        // records: the list is read before anyone acts.
        Vector<CHAR_DATA*> servants;
        for (UNDEAD_DATA* undead = undead_list; undead; undead = undead->next)
            if (undead->servant && undead->servant->master == ch)
                servants.push_back(undead->servant);
        // Each saved servant is tested again just before its turn, as an order given to an earlier
        // one may have removed it or changed its master.
        for (CHAR_DATA* servant : servants)
            if (servant->valid && servant->undead && servant->master == ch)
                address(servant);
    } else if (to_room) {
        if (ROOM_INDEX_DATA* room = ch->in_room) {
            CHAR_DATA* cursor;
            // The cursor is registered for the length of the walk and moved on before the servant
            // acts, so a servant that leaves the room through its order does not break the loop.
            IteratorGuard<CHAR_DATA> walk(room_people_iterators, cursor, room->people);
            while (cursor) {
                CHAR_DATA* servant = cursor;
                cursor = servant->next_in_room;
                if (servant->valid && servant->undead && servant->master == ch)
                    address(servant);
            }
        }
    } else if (CHAR_DATA* servant = find_undead_by_name(word)) {
        // Unlike the two group walks, this path does not ask whether the servant belongs to ch.
        // That is how order_rename comes to meet a servant with another master.
        address(servant);
    }

    // This is practice for the command as a whole, on top of that for each servant in
    // order_one_undead. It is skipped when nobody was there to address.
    if (addressed > 0)
        learn_by_use(ch, gsn_mind_contact, heard > 0, 3);
    // Covers both an empty selection and servants none of whom heard; the master gets the same
    // message and the same delay.
    if (heard == 0) {
        write_to_char("Никто не услышал твой мысленный голос.\r\n", ch);
        ch->wait = std::max(ch->wait, 12);
        return false;
    }
    // Calling a group costs a wait of 12, a single servant 4.
    ch->wait = std::max(ch->wait, to_all || to_room ? 12 : 4);
    return false;
}

// ---------------------------------------------------------------------------
// The status page

namespace {

const char* yes_no(bool on)
{
    return on ? "Да" : "Нет";
}

const char* on_off(bool on)
{
    return on ? "Вкл" : "Выкл";
}

// Lists the rows this servant could carry out, using the rank and skill tests of order_undead, so
// the two should be changed together.
void show_possible_orders(CHAR_DATA* viewer, CHAR_DATA* servant)
{
    const UNDEAD_DATA* undead = servant->undead;
    String text = "Приказов нет. Возможные приказы для данного ранга:";
    for (int i = 0; undead_order_table[i].name.english; ++i) {
        const UNDEAD_ORDER_ROW& row = undead_order_table[i];
        if (undead->rank < row.min_rank)
            continue;
        if (row.skill && get_skill(servant, *row.skill) <= 0)
            continue;
        // The spells row names no skill in the table, so its extra condition, the one order_spells
        // tests, is repeated here.
        if (row.handler == order_spells && !(undead->modes & (UNDEAD_MAGE_SPELLS | UNDEAD_CLERIC_SPELLS)))
            continue;
        // synonym_next sits on the earlier row of a pair, so the row above is asked. It joins
        // "status" and "state" with an equals sign where other rows get a comma.
        const bool synonym = i > 0 && undead_order_table[i - 1].synonym_next;
        // Line breaks go by the row's index in the table, at every eighth, and not by the number
        // of names printed; skipped rows make a line shorter.
        text.appendf("%s%s%s", synonym ? " =" : ",", i % 8 == 0 ? "\r\n" : " ", bilingual_name(&row.name, viewer));
    }
    text += "\r\n";
    write_to_char(text.c_str(), viewer);
}

const char* phase_name(int phase)
{
    static const char* const names[] = {"всё нормально", "попробую ещё", "позже попробую ещё", "бесполезно"};
    return phase >= 0 && phase < int(std::size(names)) ? names[phase] : "";
}

void show_order_queue(CHAR_DATA* viewer, const UNDEAD_DATA* undead)
{
    const bool immortal = trust_level(viewer) >= LEVEL_IMMORTAL;
    // Immortals get an extra column with the target's id. The header and the rows below test the
    // same flag, so their columns stay in line.
    String text = immortal ? "Приказ  |Отношение          |Подробности    |Id        |Параметры\r\n"
                           : "Приказ  |Отношение          |Подробности    |Параметры\r\n";
    for (const UNDEAD_ORDER& order : undead->orders) {
        text.appendf("%-8s|%-19s|", undead_order_kind_name(order.kind), phase_name(order.phase));
        // This figure means something only where moment holds a time; it is used in just those
        // branches.
        const int seconds_left = int(order.moment - current_time);
        // A hunt reads the phases in its own way: well is looking for a trail, retry is following
        // it, and later with a moment of 0 means the prey is here. That last case must be tested
        // before the countdown.
        if (order.kind == UNDEAD_ORDER_HUNT) {
            if (order.phase == UNDEAD_PHASE_WELL)
                text += "ищу след       |";
            else if (order.phase == UNDEAD_PHASE_RETRY)
                text += "иду по следу   |";
            else if (order.phase == UNDEAD_PHASE_LATER && order.moment == 0)
                text += "жертва здесь!  |";
            else
                text.appendf("через %2d сек.  |", seconds_left);
        } else if (order.phase == UNDEAD_PHASE_RETRY) {
            // Outside a hunt, moment in this phase is a count of tries and not a time. A moment of
            // 4 shows 11 left, and from 15 upwards it shows 0.
            text.appendf("терпение: %2d   |", int(std::max<int64_t>(0, 15 - order.moment)));
        } else if (order.phase == UNDEAD_PHASE_LATER) {
            text.appendf("через %2d сек.  |", seconds_left);
        } else {
            text += "               |";
        }
        if (immortal)
            text.appendf("%-10d|", int(order.target_id));
        text.appendf("%s %s\r\n", order.first.c_str(), order.second.c_str());
    }
    write_to_char(text.c_str(), viewer);
}

} // namespace

void undead_show_status(CHAR_DATA* viewer, CHAR_DATA* servant)
{
    if (!viewer || !servant || !servant->undead)
        return;
    const UNDEAD_DATA* undead = servant->undead;
    const UNDEAD_KIND* kind = undead_kind_row(servant);
    const uint32_t modes = undead->modes;
    // Ranks are stored from 0 and shown from 1. The tests below use the stored value, so "rank >
    // 0" begins at what the player sees as rank 2.
    const int rank = undead->rank;
    String text;
    text.appendf("Параметры неупокоенного:\r\nРанг: {W%d{w ({W%s{w)\r\nИмя:  {W%s{w\r\n", rank + 1,
                 kind ? kind->name : "", undead->name.c_str());
    // Both conditions matter: a servant without a master follows nobody, even if it was never told
    // to stay.
    text.appendf("Следует за хозяином: {W%s{w.\r\n", yes_no(servant->master && !undead->stays));
    if (rank > 0)
        text.appendf("Пытается скрыться:   {W%s{w.\r\n", yes_no(modes & UNDEAD_ESCAPE));
    if (rank > 1) {
        text.appendf("Помогает в бою:      {W%s{w.\r\n", yes_no(modes & UNDEAD_ASSIST));
        // No bits means long and the short bit alone means short; everything else is shown as
        // normal, which matches how order_report sets them.
        const uint32_t style_bits = modes & (UNDEAD_REPORT_NORMAL | UNDEAD_REPORT_SHORT);
        const char* style = style_bits == 0                     ? "Подробный"
                            : style_bits == UNDEAD_REPORT_SHORT ? "Краткий"
                                                                : "Нормальный";
        text.appendf("Режим рапортов:      {W%s{w ({W%s{w).\r\n", style, on_off(modes & UNDEAD_REPORTS));
    }
    if (rank > 2)
        text.appendf("Пассивный режим:     {W%s{w.\r\n", on_off(modes & UNDEAD_PASSIVE));
    text.appendf("Режим спецатаки:     {W%s{w.\r\n", on_off(modes & UNDEAD_SPECIAL));
    // The lines for ranked modes appear from the rank that can be given the order: above 5 here
    // agrees with the min_rank of 6 in the spells row. Changing one calls for changing the other.
    if (rank > 5)
        text.appendf("Режим заклинаний:    {W%s{w.\r\n", on_off(modes & UNDEAD_SPELLS));
    if (rank > 6)
        text.appendf("Осторожность:        {W%s{w.\r\n", on_off(modes & UNDEAD_WIMPY));
    if (rank > 8)
        text.appendf("Подбор вещей:        {W%s{w.\r\n", on_off(modes & UNDEAD_GET));
    text.appendf("Заклинания мага:     {W%s{w.\r\n", yes_no(modes & UNDEAD_MAGE_SPELLS));
    text.appendf("Заклинания жреца:    {W%s{w.\r\n", yes_no(modes & UNDEAD_CLERIC_SPELLS));
    write_to_char(text.c_str(), viewer);

    // With nothing queued the page ends with the orders that could be given, otherwise with the
    // queue itself.
    if (undead->orders.size() == 0)
        show_possible_orders(viewer, servant);
    else
        show_order_queue(viewer, undead);
}
