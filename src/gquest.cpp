// The meteorite's state and the meteorit command.
#include "gquest.h"

#include <cstdlib>

#include <algorithm>
#include <cstring>

#include "act.h"
#include "act_enter.h"
#include "act_move.h"
#include "adventure.h"
#include "character.h"
#include "events.h"
#include "fight_death.h"
#include "find.h"
#include "grammar.h"
#include "group.h"
#include "keywords.h"
#include "magic.h"
#include "mines.h"
#include "movement.h"
#include "mudstate.h"
#include "rating.h"
#include "skills.h"
#include "stats.h"
#include "template.h"
#include "arguments.h"
#include "comm.h"
#include "db.h"
#include "handlers.h"
#include "mem.h"
#include "random.h"
#include "script_vars.h"
#include "service_standins.h"
#include "strutil.h"
#include "util.h"

MeteoriteState meteorite;

namespace {

// The key of the meteorite in the script variable store; meteorite_save and meteorite_init must
// use the same one.
constexpr const char* METEORITE_ENTITY = "meteorit";
constexpr int64_t AREA_NO_GATING = 0x10000000;
constexpr int64_t AREA_ABOVE = 0x100;
// These two masks steer the random choice of a place. An administrator may still aim at an area
// with such flags, apart from instances, and just gets a warning.
constexpr int64_t METEORITE_AREA_AVOIDED =
    AREA_TESTING | AREA_GODSONLY | AREA_HIDDEN | AREA_NO_GATING | AREA_LEVEL_STRICT | AREA_INSTANCE;
constexpr int64_t METEORITE_ROOM_AVOIDED = ROOM_PRIVATE | ROOM_SAFE | ROOM_SOLITARY | ROOM_IMP_ONLY |
                                           ROOM_GODS_ONLY | ROOM_HEROES_ONLY | ROOM_NEWBIES_ONLY |
                                           ROOM_NO_TELEPORT | ROOM_PRISON | ROOM_GRAY_WALL | ROOM_LABYRINTH |
                                           ROOM_NO_TRANSPORT;

// Without a room just the time is printed. Null names are replaced by empty text, because %s must
// not get a null pointer.
void meteorite_show(CHAR_DATA* ch)
{
    if (!meteorite.room) {
        print_to_char(ch, "Метеор упадёт через %d тик.\r\nМесто падения не задано.\r\n", meteorite.tick);
        return;
    }
    ROOM_INDEX_DATA* room = meteorite.room;
    print_to_char(ch, "Метеор упадёт через %d тик.\r\nМесто падения - %s [%d].\r\nАрия - %s.\r\n", meteorite.tick,
                  room->name ? room->name : "", room->vnum,
                  room->area && room->area->name ? room->area->name : "");
}

// Accepts 1 to 2147483647 and writes *out only on success. The value is compared as a long, so
// that where long has 64 bits "2147483648" is refused instead of being cut to a negative int.
bool meteorite_positive(const char* word, int* out)
{
    if (!is_number_text(word))
        return false;
    const long value = strtol(word, nullptr, 10);
    if (value <= 0 || value > 0x7fffffff)
        return false;
    *out = int(value);
    return true;
}

} // namespace

// Repeats the flag tests of the random draw and adds what the draw is not told: the areas above
// and below, vnums under 90, and the areas of the temple, the mansions and the waiting rooms.
bool meteorite_room_acceptable(ROOM_INDEX_DATA* room)
{
    if (!room || !room->area)
        return false;
    AREA_DATA* area = room->area;
    if (area->flags & (METEORITE_AREA_AVOIDED | AREA_ABOVE | AREA_BELOW))
        return false;
    if (room->room_flags & METEORITE_ROOM_AVOIDED)
        return false;
    if (room->vnum < 90)
        return false;
    if ((temple_room && area == temple_room->area) || (mansion_area && area == mansion_area) ||
        (waiting_area && area == waiting_area))
        return false;
    return true;
}

// Takes over a saved fall if there is one and draws at random what is missing. It is also the way
// to reset the meteorite, so it clears both fields before reading the store.
void meteorite_init()
{
    meteorite.tick = 0;
    meteorite.room = nullptr;
    ScriptVarStore& store = get_script_var_store();
    ScriptVarList saved;
    store.RestoreEntity(METEORITE_ENTITY, saved);
    meteorite.tick = script_int_variable(saved, "tick");
    // A restored room is not put through meteorite_room_acceptable, so a place that an
    // administrator chose against the usual rules is kept.
    const int vnum = script_int_variable(saved, "room");
    if (vnum > 0)
        meteorite.room = get_room_index(vnum);
    // The saved state is used once; left in the store, it would bring the same fall back at the
    // next call.
    store.EraseEntity(METEORITE_ENTITY);

    // A tick of 0 stands for "nothing saved" and is replaced by a random wait of 480 to 1440
    // ticks.
    if (meteorite.tick == 0)
        meteorite.tick = number_range(480, 1440);
    if (meteorite.room)
        return;
    for (int tries = 0; tries < METEORITE_ROOM_TRIES; ++tries) {
        // pick_random_room takes each 64-bit mask as a low and a high half. Its answer is tested
        // again below, and a refused room costs one of the METEORITE_ROOM_TRIES draws. If they all
        // fail, the room stays null and the tick is set all the same.
        ROOM_INDEX_DATA* room = pick_random_room(nullptr, nullptr, uint32_t(METEORITE_AREA_AVOIDED),
                                                 uint32_t(METEORITE_AREA_AVOIDED >> 32),
                                                 uint32_t(METEORITE_ROOM_AVOIDED),
                                                 uint32_t(METEORITE_ROOM_AVOIDED >> 32));
        if (meteorite_room_acceptable(room)) {
            meteorite.room = room;
            return;
        }
    }
    log_bug("meteorite_init: no room found for the meteorite in %d tries", METEORITE_ROOM_TRIES);
}

void meteorite_save()
{
    // Without a room the tick is not saved either, and the next meteorite_init draws both anew.
    if (!meteorite.room)
        return;
    ScriptVarList vars;
    vars.SetWithExpiry("tick", -1, ScriptValue(meteorite.tick));
    vars.SetWithExpiry("room", -1, ScriptValue(meteorite.room->vnum));
    get_script_var_store().StoreEntity(METEORITE_ENTITY, vars);
}

bool do_meteorit(CHAR_DATA* ch, char*)
{
    meteorite_show(ch);
    return false;
}

bool do_meteorit_cancel(CHAR_DATA* ch, char*)
{
    // With nothing saved in the store, meteorite_init draws a new time and a new place. A
    // cancelled fall is thus put off, not switched off for good.
    meteorite.room = nullptr;
    meteorite_init();
    write_to_char("Падение метеора отменено.\r\n", ch);
    return true;
}

// Like the other meteorite commands, it returns true just where it changed the state; a refusal or
// a mere display returns false.
bool do_meteorit_room(CHAR_DATA* ch, char* argument)
{
    char word[256];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("В какую комнату направить метеор?\r\n", ch);
        return false;
    }
    if (!is_number_text(word)) {
        write_to_char("Нужно указать vnum комнаты.\r\n", ch);
        return false;
    }
    ROOM_INDEX_DATA* room = get_room_index(atoi(word));
    if (!room) {
        write_to_char("Нет такой комнаты.\r\n", ch);
        return false;
    }
    // meteorite.room holds a plain pointer until the fall, so a temporary room is refused outright
    // rather than warned about.
    if ((room->area && (room->area->flags & AREA_INSTANCE)) || (room->room_flags & ROOM_GRAY_WALL)) {
        write_to_char("Метеор нельзя направлять во временные комнаты.\r\n", ch);
        return false;
    }
    if (mansion_area && room->area == mansion_area) {
        write_to_char("Метеор нельзя направлять в особняки. Получится слишком много ресурсов!\r\n", ch);
        return false;
    }
    if (room->area && (room->area->flags & METEORITE_AREA_AVOIDED))
        write_to_char("Обычно метеоры облетают стороной такие комнаты. Я, конечно, выполню твоё пожелание, но ещё "
                      "не поздно одуматься.\r\n",
                      ch);
    meteorite.room = room;
    meteorite_show(ch);
    return true;
}

bool do_meteorit_time(CHAR_DATA* ch, char* argument)
{
    char word[256];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Какое время выставить?\r\n", ch);
        return false;
    }
    int ticks = 0;
    if (!meteorite_positive(word, &ticks)) {
        write_to_char("Нужно указать положительное число.\r\n", ch);
        return false;
    }
    meteorite.tick = ticks;
    meteorite_show(ch);
    return true;
}

// Makes a hint hard to read. The text is first stripped of colour codes and line breaks, then
// passed over once while random characters are starred, swapped, doubled or dropped.
std::string garble_text(const char* text, int bonus)
{
    std::string s;
    for (const char* p = text ? text : ""; *p && s.size() < GARBLE_TEXT_LIMIT; ++p) {
        // A colour code is the brace and the character after it, and both are dropped; a brace at
        // the very end goes alone.
        if (*p == '{') {
            if (p[1])
                ++p;
            continue;
        }
        if (*p == '\r')
            continue;
        s += *p == '\n' ? ' ' : *p;
    }
    if (s.empty())
        return s;
    s[0] = '*';
    const size_t length = s.size();
    // The larger c is, the fewer characters are hit, since just the rolls 0 to 3 do something. A
    // text of 30 characters with bonus 0 gets c = 16, so 4 rolls of 17 change it; one of 60 gets
    // 12, or 4 of 13. A higher bonus lowers c and garbles more.
    const int c = (length > 50 ? 12 : length < 10 ? 10 : 16) - bonus;
    // The loop stops before the last character, and the swap partner is drawn from the ones before
    // it too, so in a text of two or more characters the last one stays as it was. The length is
    // read anew at each step because the text grows and shrinks.
    for (size_t i = 0; i + 1 < s.size();) {
        switch (number_range(0, c)) {
        case 0: s[i] = '*'; break;
        case 1: std::swap(s[i], s[size_t(number_range(0, int(s.size()) - 2))]); break;
        case 2:
            if (s.size() < 500) {
                s.insert(i, 1, s[i]);
                // Steps past the copy as well, or the same character could be doubled again and
                // again. From 500 characters on nothing more is doubled.
                ++i;
            }
            break;
        // No step forward here: the next character has moved into place i and still needs its
        // roll.
        case 3: s.erase(i, 1); continue;
        default: break;
        }
        ++i;
    }
    return s;
}

// ---------------------------------------------------------------------------
// The global quest

namespace {

constexpr int GQ_LEVEL_ADMIN = 102;
constexpr int GQ_TEMPLE_VNUM = 3001;
constexpr int GQ_LOOT_WEAR = 111614;
constexpr int64_t GQ_ACT_NOPURGE = 0x200000;
constexpr int64_t GQ_CLONE_AREA = int64_t(1) << 35;

const char* ending3(int n, const char* one, const char* few, const char* many)
{
    return plural_form(n, one, few, many);
}

// The form's lines are printed by number, so their order matters: 0 title, 1 heading of the
// participants, 2 an active one, 3 one who gave up, 4 heading of the kills, 5 one target. The form
// is shared by all calls and is filled field by field before a line is printed.
TextTemplate& gq_info_form()
{
    static TextTemplate form("{C             * * *   {WЗ А Д А Н И Е   {C* * *{x\n"
                             "Участники:\n"
                             "$A____________ {W$B_%{x\n"
                             "$A____________ {W$B_% {D(отменён){x\n"
                             "Убито                 Имя                      Где находится\n"
                             "$C/$D  {Y$E_______________________________ {W$F_____________________________{x\n");
    return form;
}

TextTemplate& gq_targets_form()
{
    static TextTemplate form("Квестовые мобы:\n"
                             " N| U |               Имя                 vnum         Где находится\n"
                             "$A|$B |  {Y$C____________________________ {w($D____) {W$E________________________{x\n");
    return form;
}

// Takes back the loot that create put on the prototype. The prototype outlives the quest, so the
// entry would otherwise stay there after the end.
bool gq_loot_cleared(MOB_INDEX_DATA* proto)
{
    proto->drop.chance = -1;
    proto->drop.entries.clear();
    return true;
}

std::string gq_name_of(MOB_INDEX_DATA* proto, char case_letter)
{
    char out[GRAM_TEXT_SIZE];
    return gram_string(out, proto->short_descr, case_letter);
}

// Runs when a mobile of the hidden prototype is made. Thanks to it a target that is killed or
// removed and then reset into the world turns up in the hiding place and not at home.
ScriptValue gq_hidden_on_init(const Vector<ScriptValue>& args)
{
    CHAR_DATA* mob = args.size() > 0 ? args[0].GetChar() : nullptr;
    if (mob)
        move_hidden_target(mob);
    return ScriptValue(0);
}

// The first mobile of the prototype in the world.
CHAR_DATA* gq_first_of(MOB_INDEX_DATA* proto)
{
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        if (ch->valid && ch->is_npc() && ch->prototype == proto)
            return ch;
    return nullptr;
}

// Participants play alone. Once they have joined, allows_group_change answers false for them until
// they give up.
void gq_leave_group(CHAR_DATA* ch)
{
    group_leave_all(ch, "Боги исключают тебя из группы $cr.", "Боги исключают $Cv из твоей группы.",
                    "Боги исключают $Cv из группы $cr.");
    ch->leader = nullptr;
}

// Counts a quest played without a win: stats[6] stays, so the percentage in the table of the best
// falls. The counters go up before record_player, which reads them.
void gq_record_loss(CHAR_DATA* ch)
{
    if (!ch || !ch->pcdata)
        return;
    ++ch->pcdata->stats[5];
    ++ch->pcdata->stats[7];
    GqStatTable::instance().record_player(ch);
}

} // namespace

// Prototype to hiding place, kept outside the GQ objects so that the INIT callback, a plain
// function, can find the room without knowing the quest.
std::map<MOB_INDEX_DATA*, ROOM_INDEX_DATA*>& gq_hidden_targets()
{
    static std::map<MOB_INDEX_DATA*, ROOM_INDEX_DATA*> hidden;
    return hidden;
}

// Does nothing for a mobile whose prototype is not in gq_hidden_targets, so the map entry has to
// be made before the call. The mobile is made a sentinel to stay in the room; unhide takes the
// flags and the hide affect off again.
void move_hidden_target(CHAR_DATA* mob)
{
    if (!mob || !mob->prototype)
        return;
    auto found = gq_hidden_targets().find(mob->prototype);
    if (found == gq_hidden_targets().end() || !found->second)
        return;
    transfer_char(mob, found->second, true);
    mob->remove_affect_type(gsn_faerie_fire);
    mob->remove_affect_type(gsn_faerie_fog);
    CastContext(gsn_hide, 110, mob, mob, AFFECT_FROM_SPELL).invoke(0);
    mob->act |= ACT_SENTINEL | GQ_ACT_NOPURGE;
    mob->comm |= COMM_HIDDEN;
}

// Makes the prototype game: ticks_left of -1 marks a quest that does not run, and most queries
// below answer "no" on seeing it. create overwrites these values in a real quest.
GQ::GQ(int)
{
    ticks_left = -1;
    min_level = 1;
    max_level = 101;
}

// Searches by id and not by pointer, so a player who comes back with a new character object is
// still recognised. The result points into participants and is void after a push_back or an erase
// there.
GqEntry* GQ::entry_of(CHAR_DATA* ch)
{
    if (!ch || ch->is_npc())
        return nullptr;
    for (GqEntry& entry : participants)
        if (entry.id == int(ch->id))
            return &entry;
    return nullptr;
}

GqEntry* GQ::active_entry(CHAR_DATA* ch)
{
    GqEntry* entry = entry_of(ch);
    return entry && !entry->gave_up ? entry : nullptr;
}

// Goes by prototype: mobiles of a wanted kind that appear during the quest are targets too.
bool GQ::is_target(CHAR_DATA* mob)
{
    return mob && mob->is_npc() && mob->prototype && claims_mob_index(mob->prototype);
}

int GQ::total_required() const
{
    int total = 0;
    for (const GqTarget& target : targets)
        total += target.required;
    return total;
}

int GQ::active_count() const
{
    int n = 0;
    for (const GqEntry& entry : participants)
        n += !entry.gave_up;
    return n;
}

bool GQ::claims_mob_index(MOB_INDEX_DATA* proto)
{
    if (ticks_left == -1)
        return false;
    for (const GqTarget& target : targets)
        if (target.prototype == proto)
            return true;
    return false;
}

bool GQ::claims_area(AREA_DATA* area)
{
    if (ticks_left == -1)
        return false;
    for (const GqTarget& target : targets)
        if (target.area == area)
            return true;
    return false;
}

// A target mobile counts as a participant from the moment the quest is announced, a player until
// giving up.
bool GQ::is_participant(CHAR_DATA* ch)
{
    if (!ch || ticks_left == -1)
        return false;
    if (ch->is_npc())
        return is_target(ch);
    return active_entry(ch) != nullptr;
}

// Players who joined are still unrestricted while the quest waits to start; the group rule below
// binds them from the moment they join.
bool GQ::is_unrestricted(CHAR_DATA* ch) { return !(state == 1 && active_entry(ch)); }

bool GQ::allows_group_change(CHAR_DATA* ch) { return !active_entry(ch); }

String GQ::list_info()
{
    String text;
    if (ticks_left == -1)
        return text;
    const int total = total_required();
    // The endings are those after "убить": 1 "моба", but 2 and 5 "мобов".
    text.appendf("Надо убить %d моб%s", total, ending3(total, "а", "ов", "ов"));
    if (hidden)
        text += ", одна из целей квеста спрятана";
    return text;
}

void GQ::on_enter_world(CHAR_DATA* ch)
{
    if (!ch || ticks_left == -1 || ch->level < min_level || ch->level > max_level)
        return;
    print_to_char(ch,
                  "Сейчас %s глобальное задание (gquest) для игроков {Y%d{w-{Y%d{w уровней, ты можешь принять в нём "
                  "участие.\r\n",
                  state == 1 ? "идёт" : "объявлено", min_level, max_level);
}

void GQ::on_quit(CHAR_DATA* ch)
{
    // Quitting is the same as leaving: in a running quest it counts as a loss, except for the
    // winner, whose departure ends the quest.
    if (active_entry(ch))
        leave(ch);
}

// Picks levels for which players are online and hands them to create, whose null is passed on. No
// quest starts in the last 30 ticks of a reboot countdown; a negative countdown means none is
// running.
GAME* GQ::spawn()
{
    if ((mud_state & MUD_NO_GQUESTS) || (reboot_countdown >= 0 && reboot_countdown <= 30))
        return nullptr;
    int min = 1, max = 101;
    // A roll below 11 keeps the full range 1 to 101, without looking at who is online.
    if (random_percent() >= 11) {
        int per_level[102] = {};
        for (DESCRIPTOR_DATA* d = descriptor_list; d; d = d->next) {
            CHAR_DATA* ch = d->character;
            // Counted are players past the login dialogue, with trust up to 101 and not busy in
            // another game.
            if (d->nanny || !ch || !ch->valid || ch->is_npc() || ch->trust > 101 || is_in_game(ch))
                continue;
            if (ch->level >= 1 && ch->level <= 101)
                ++per_level[ch->level];
        }
        std::vector<int> candidates;
        // Tries each window of eleven levels, from 1-11 to 91-101. Levels that a global game
        // already covers add nothing, and at least two players are needed. With players at 45 and
        // 50 the windows starting at 40 to 45 qualify, and one of them is drawn.
        for (int i = 1; i <= 91; ++i) {
            int sum = 0;
            for (int level = i; level <= std::min(i + 10, 101); ++level)
                if (!GameManager::instance().game_for_level(level, "global"))
                    sum += per_level[level];
            if (sum > 1)
                candidates.push_back(i);
        }
        if (candidates.empty())
            return nullptr;
        min = candidates[size_t(number_range(0, int(candidates.size()) - 1))];
        max = std::min(min + 10, 101);
    }
    return create(min, max, number_range(3, 15));
}

// Builds a quest of n kills for the levels min to max, or returns null if too few kinds of mobile
// fit. It gathers prototypes, strikes out unsuitable ones, cuts the number down to n and marks the
// loot. The caller has to add the quest to the GameManager.
GQ* GQ::create(int min, int max, int n)
{
    if (max < min)
        return nullptr;
    constexpr int64_t refused_acts = ACT_PET | ACT_TRAIN | ACT_PRACTICE | GQ_ACT_NOPURGE | ACT_HEALER | ACT_GAIN |
                                     ACT_CHANGER | ACT_SAFE;
    constexpr int64_t closed_rooms =
        ROOM_PRIVATE | ROOM_SAFE | ROOM_SOLITARY | ROOM_GODS_ONLY | ROOM_HEROES_ONLY | ROOM_NEWBIES_ONLY;
    std::map<MOB_INDEX_DATA*, int> weights;
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket)
        for (MOB_INDEX_DATA* proto = mob_index_bucket(bucket); proto; proto = proto->next) {
            // The level window is narrower than that of the players: for 40-50 the targets have
            // levels 40 to 47. The kind must also have a living mobile and no shop.
            if (proto->level < min || proto->level > min + 7 || proto->shop || proto->count < 1)
                continue;
            if ((proto->imm_flags & (IMM_MAGIC | IMM_WEAPON | IMM_QUEST)) || (proto->act & refused_acts))
                continue;
            if (proto->specials.has_service_feature())
                continue;
            AREA_DATA* area = proto->area;
            if (!area || (area->flags & (AREA_GODSONLY | AREA_NO_QUESTS)))
                continue;
            // An area with strict levels is taken just when its limits enclose the whole range, so
            // that each invited level fits them.
            if ((area->flags & AREA_LEVEL_STRICT) && !(area->min_level <= min && area->max_level >= max))
                continue;
            // The weight is the highest number of kills asked of this kind, at most 3 and no more
            // than there are in the world.
            weights[proto] = std::min(proto->count, 3);
        }
    // With at least n kinds of weight 1 or more the sum can be brought to exactly n below. The
    // test comes again after the second sieve, which can remove kinds.
    if (int(weights.size()) < n)
        return nullptr;
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next) {
        if (!ch->valid || !ch->is_npc() || !ch->prototype)
            continue;
        auto found = weights.find(ch->prototype);
        if (found == weights.end())
            continue;
        // One unsuitable mobile rules out its whole kind, because is_target goes by prototype and
        // could not tell it from the others. Unsuitable means fighting, charmed, in a closed room
        // or outside its area, in another game, or wanted for a player's own quest.
        bool dropped = ch->fighting || (ch->affected_by & int64_t(AFF_CHARM)) || !ch->in_room ||
                       (ch->in_room->room_flags & closed_rooms) || ch->in_room->area != ch->prototype->area ||
                       GameManager::instance().game_of_char(ch);
        for (CHAR_DATA* p = player_list; p && !dropped; p = p->next_player)
            dropped = is_quest_target(p, ch);
        if (dropped)
            weights.erase(found);
    }
    if (int(weights.size()) < n)
        return nullptr;
    std::vector<std::pair<MOB_INDEX_DATA*, int>> chosen(weights.begin(), weights.end());
    auto total = [&] {
        int sum = 0;
        for (const auto& c : chosen)
            sum += c.second;
        return sum;
    };
    // Takes single kills from random kinds until n are left; a kind that reaches 0 drops out.
    // Weights 3, 2 and 1 with n = 3 lose three kills and may end as 2 and 1, or as 3 of one kind.
    while (total() > n) {
        const size_t i = size_t(number_range(0, int(chosen.size()) - 1));
        if (--chosen[i].second <= 0)
            chosen.erase(chosen.begin() + long(i));
    }
    GQ* quest = new GQ(0);
    quest->state = 0;
    // The third tick from now starts the quest; until then players may join.
    quest->ticks_left = 3;
    quest->ticks_run = 0;
    quest->min_level = min;
    quest->max_level = max;
    // Higher levels get a longer minimum: for min = 40 and n = 10 the time is drawn between (1 +
    // 5) * 10 = 60 and 100 ticks.
    quest->duration = number_range((min / 30 + 5) * n, 10 * n);
    for (const auto& [proto, weight] : chosen) {
        quest->targets.push_back(GqTarget{proto, proto->area, weight});
        // The loot is set on the shared prototype, so it must be cleared again, which on_kill and
        // end do through gq_loot_cleared.
        proto->drop.chance = 1;
        proto->drop.entries.clear();
        drop_list_push(proto->drop, proto->level, GQ_LOOT_WEAR);
    }
    // The map was ordered by address, which says nothing to a player; this shuffle gives the list
    // of targets a random order.
    for (size_t i = quest->targets.size(); i > 1; --i)
        std::swap(quest->targets[i - 1], quest->targets[size_t(number_range(0, int(i) - 1))]);
    char line[256];
    snprintf(line, sizeof line, "Объявляется задание для {W%d{w - {W%d{w уровней.", min, max);
    quest->announce(line);
    return quest;
}

void GQ::join(CHAR_DATA* ch, const char*)
{
    if (!ch || ch->is_npc())
        return;
    // One who gave up in a running quest is still listed and is refused for good; one who left
    // before the start was erased and may come back.
    if (GqEntry* entry = entry_of(ch)) {
        write_to_char(entry->gave_up ? "Ты не можешь больше присоединяться к этому заданию.\r\n"
                                     : "Но ты уже участвуешь в этом задании.\r\n",
                      ch);
        return;
    }
    GqEntry entry;
    entry.character = ch;
    entry.id = int(ch->id);
    entry.name = ch->name ? ch->name : "";
    // kills runs parallel to targets, one counter for each index. The targets are fixed by create,
    // so the two keep the same length.
    entry.kills.assign(targets.size(), 0);
    const std::string told = std::string(entry.name.c_str()) + " присоединяется к заданию.";
    // Told before the newcomer is added, so that the message goes to the earlier participants and
    // the player gets the line below instead.
    tell_participants(told.c_str());
    write_to_char("Ты присоединяешься к заданию.\r\n", ch);
    participants.push_back(entry);
    // In a quest that already runs the class affects go at once; for those who joined earlier
    // prepare does this at the start.
    if (state == 1 && ch->drop_class_affects())
        write_to_char("Некоторые воздействия (СК) были сняты.\r\n", ch);
    gq_leave_group(ch);
}

void GQ::prepare(CHAR_DATA* ch)
{
    if (state == 1 && ch->drop_class_affects())
        write_to_char("Некоторые воздействия (СК) были сняты.\r\n", ch);
    gq_leave_group(ch);
}

// Drives the quest: it counts down the joining time, starts the hunt and then watches for its end.
// The Busy object lives until the return, past the calls of end, which takes this quest out of the
// manager.
void GQ::tick()
{
    GameManager::Busy busy(GameManager::instance());
    if (end_at_next_tick) {
        end();
        return;
    }
    --ticks_left;
    char line[512];
    if (state == 0) {
        if (ticks_left > 0)
            return;
        if (active_count() == 0) {
            end();
            return;
        }
        state = 1;
        ticks_left = duration;
        ticks_run = 0;
        snprintf(line, sizeof line, "Задание для {W%d{w - {W%d{w уровней начинается. Время на выполнение - {W%d{w тик.%s",
                 min_level, max_level, duration,
                 participants.size() == 1
                     ? "\r\nПоскольку участвует только один игрок, время будет отсчитываться вдвое быстрее."
                     : "");
        announce(line);
        for (GqEntry& entry : participants)
            if (!entry.gave_up && entry.character && entry.character->valid)
                prepare(entry.character);
        // Collected first, since killing and removing mobiles changes char_list during the walk.
        // The valid test below covers a mobile that went away with an earlier one.
        std::vector<CHAR_DATA*> mobs;
        for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
            if (ch->valid && is_target(ch) && ch->home_vnum)
                mobs.push_back(ch);
        for (CHAR_DATA* mob : mobs) {
            if (!mob->valid)
                continue;
            act(mob, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n вспыхивает, окружаясь миллионом искр!");
            // The old targets go, so that the hunt begins with fresh ones. One below two thirds of
            // its health dies, the others are taken out: with a maximum of 90, 59 means death and
            // 60 removal.
            if (mob->hit < mob->max_hit * 2 / 3)
                raw_kill(mob, mob, nullptr);
            else
                remove_char_from_world(mob);
        }
        // The resets bring the targets back. An area that holds two kinds of target is reset six
        // times, three for each.
        for (const GqTarget& target : targets)
            if (target.area)
                for (int i = 0; i < 3; ++i)
                    reset_area(target.area);
        // Scatters the new targets from their reset places by up to seven random steps. Sentinels
        // stay, and so does the hidden target, which move_hidden_target made one. Each step tests
        // the mobile again, since a move may destroy it.
        std::vector<CHAR_DATA*> walkers;
        for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
            if (ch->valid && is_target(ch) && ch->home_vnum && !(ch->act & ACT_SENTINEL))
                walkers.push_back(ch);
        for (CHAR_DATA* mob : walkers) {
            const int steps = int(random_bits(3));
            for (int i = 0; i < steps && mob->valid && mob->in_room; ++i) {
                const int door = random_exit_direction(mob->in_room, true);
                if (door < 0)
                    break;
                move_direction(mob, door);
            }
        }
        return;
    }
    ++ticks_run;
    // A single active player loses two ticks at a time, so 60 ticks last 30. This is tested at
    // each tick and also begins when the others give up.
    if (active_count() == 1)
        --ticks_left;
    if (ticks_left <= 0) {
        end();
        return;
    }
    // The best total of kills so far, with those who gave up included.
    int best = 0;
    for (const GqEntry& entry : participants) {
        int sum = 0;
        for (int k : entry.kills)
            sum += k;
        best = std::max(best, sum);
    }
    // Ends a hunt that has stalled: each kill of the best player buys eight ticks on top of the
    // first eight. Without a kill the quest stops at tick 9, with two kills at tick 25.
    if (ticks_run > 8 * best + 8) {
        snprintf(line, sizeof line, "За {W%d{w тиков убит%s %d монстр%s.", ticks_run, best == 1 ? "" : "о", best,
                 ending3(best, "", "а", "ов"));
        tell_participants(line);
        end();
        return;
    }
    if (ticks_left <= 5 && !winner) {
        snprintf(line, sizeof line, "До окончания времени осталось {Y%d{w тик%s!", ticks_left,
                 ending3(ticks_left, "", "а", "ов"));
        tell_participants(line);
    }
}

// Counts a kill for an active player, pays for it and finds the winner. The answer is false on
// each path, whether the kill counted or not.
bool GQ::on_kill(CHAR_DATA* killer, CHAR_DATA* victim)
{
    if (!victim || !victim->is_npc() || !victim->prototype || ticks_left == -1)
        return false;
    GqEntry* entry = active_entry(killer);
    if (!entry)
        return false;
    size_t index = targets.size();
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].prototype == victim->prototype)
            index = i;
    // Kills beyond the required number earn nothing, so one easy target cannot be hunted again for
    // the reward.
    if (index == targets.size() || entry->kills[index] >= targets[index].required)
        return false;
    ++entry->kills[index];
    const int level = killer->level;
    reward(killer, 0, 10, 50, 0, 0, number_range(1, 2), number_range(level / 4, level / 2), number_range(2, 10));
    // Cleared for the whole kind: the first counted kill ends the quest loot for its other mobiles
    // too.
    gq_loot_cleared(victim->prototype);
    CLAN_DATA* clan = killer->pcdata ? killer->pcdata->clan : nullptr;
    // Notes each clan once, a null for players without one, for the rating at the win.
    if (std::find(clans.begin(), clans.end(), clan) == clans.end())
        clans.push_back(clan);
    for (size_t i = 0; i < targets.size(); ++i)
        if (entry->kills[i] < targets[i].required)
            return false;
    static const char* const done[3] = {"о", "", "а"};
    const int sex = killer->sex == SEX_NEUTRAL ? 0 : killer->sex == SEX_FEMALE ? 2 : 1;
    char line[512];
    // The first to finish stays the winner. Later ones are named but get no final reward, and end
    // still counts the quest as a loss for them.
    if (winner_id) {
        snprintf(line, sizeof line, "Задание также выполнил%s %s.", done[sex], entry->name.c_str());
        tell_participants(line);
        return false;
    }
    // Copied out of the entry, so that end and info can name the winner later without it. The id
    // is what decides later comparisons.
    winner = killer;
    winner_id = entry->id;
    winner_name = entry->name;
    winner_kills = entry->kills;
    snprintf(line, sizeof line, "Задание перв%s выполнил%s %s.", sex == 2 ? "ой" : "ым", done[sex],
             entry->name.c_str());
    tell_participants(line);
    // Paid on top of the reward for the last kill.
    reward(killer, 10, 75, 100, 5, 1, number_range(2, 4), number_range(level, 2 * level), number_range(50, 80));
    Rating::gq_result(killer, clans);
    if (killer->pcdata) {
        // A win raises all three counters, and this must happen before record_player reads them.
        ++killer->pcdata->stats[6];
        ++killer->pcdata->stats[5];
        ++killer->pcdata->stats[7];
    }
    GqStatTable::instance().record_player(killer);
    if (active_count() == 1) {
        // A winner in a player-killing group may still be fighting: the
        // quest waits for the next tick.
        if (killer->pcdata && killer->pcdata->pk_group != 0)
            end_at_next_tick = true;
        else
            end();
    }
    return false;
}

// An answer of 0 refuses the attack and -1 raises no objection. The cases are tried in order: a
// target as victim, a participant as victim, a participant as attacker, and last a target as
// attacker.
int GQ::may_attack(CHAR_DATA* attacker, CHAR_DATA* victim, CHAR_DATA* observer)
{
    if (ticks_left == -1 || !attacker || !victim)
        return -1;
    const bool running = state == 1;
    if (is_target(victim)) {
        // Targets may be attacked by active participants alone, and by them not before the start.
        if (running && active_entry(attacker))
            return -1;
        if (observer)
            act(observer, nullptr, victim, TO_CHAR, POS_DEAD, "$N временно находится под защитой Богов.");
        return 0;
    }
    if (!victim->is_npc() && active_entry(victim)) {
        // Targets may fight back at participants while the hunt runs. Between two participants the
        // quest raises no objection.
        if (is_target(attacker))
            return running ? -1 : 0;
        if (active_entry(attacker))
            return -1;
        if (observer)
            act(observer, nullptr, victim, TO_CHAR, POS_DEAD, "$N выполняет задание Богов, они защищают $S.");
        return 0;
    }
    if (!attacker->is_npc() && active_entry(attacker) && !victim->is_npc()) {
        if (observer)
            write_to_char("Ты выполняешь задание Богов.\r\n", observer);
        return 0;
    }
    // Here the victim is neither a target nor an active participant, so targets leave bystanders
    // in peace.
    if (is_target(attacker))
        return 0;
    return -1;
}

// Bars skills that would spoil the hunt. The first group may not be used on a target, not even by
// a participant; the second not on a participant by someone else, while use on oneself is allowed.
bool GQ::allows_skill(CHAR_DATA* user, CHAR_DATA* target, int sn)
{
    if (ticks_left == -1 || !target)
        return true;
    if (is_target(target) && (sn == gsn_gate || sn == gsn_summon || sn == gsn_charm_person ||
                              sn == gsn_necro_contagion || sn == gsn_upas))
        return false;
    if (!target->is_npc() && active_entry(target) && user != target &&
        (sn == gsn_calm || sn == gsn_remove_curse || sn == gsn_face_to_face))
        return false;
    return true;
}

void GQ::leave(CHAR_DATA* ch)
{
    GqEntry* entry = entry_of(ch);
    if (!entry) {
        write_to_char("Ты не участвуешь в этой игре.\r\n", ch);
        return;
    }
    if (entry->gave_up) {
        write_to_char("Ты уже отказался от участия в этой игре.\r\n", ch);
        return;
    }
    if (ch->fighting) {
        write_to_char("Ты сейчас сражаешься!\r\n", ch);
        return;
    }
    GameManager::Busy busy(GameManager::instance());
    // The winner's leaving closes the quest, and no loss is recorded for the winner.
    if (winner_id && entry->id == winner_id) {
        end();
        return;
    }
    // The erase below makes entry invalid, and the farewell still needs the name.
    const std::string name = entry->name.c_str();
    // In a running quest the entry stays and is marked, which blocks a return and keeps its kills
    // in the list. Before the start it is erased, and no loss is counted.
    if (state == 1) {
        entry->gave_up = true;
        gq_record_loss(ch);
    } else {
        participants.erase(participants.begin() + (entry - participants.data()));
    }
    ch->check_facet_equipment(false);
    write_to_char("Ты отказываешься от участия в задании.\r\n", ch);
    tell_participants((name + " отказывается от участия в задании.").c_str());
    // A waiting quest goes on without participants; tick ends it if nobody has joined by the
    // start.
    if (state == 1 && active_count() == 0)
        end();
}

void GQ::finish()
{
    announce("Задание остановлено {DБессмертными{w.");
    end();
}

// The one way out of a quest: it tells the result, takes back the loot, books the losses, frees
// the hidden target and removes the quest. The steps need its fields, so the removal comes last.
void GQ::end()
{
    GameManager& games = GameManager::instance();
    // A quest that is no longer registered has been ended before, and its results must not be
    // booked twice.
    if (!games.number_of(this))
        return;
    GameManager::Busy busy(games);
    if (winner_id) {
        const std::string line =
            std::string("Время, отведённое на задание, вышло. Победитель ") + winner_name.c_str() + ".";
        announce(line.c_str());
    } else if (state == 1 && ticks_left <= 0) {
        // This applies when the time ran out. A hunt that stalled still has ticks left and is
        // reported as cancelled, while a waiting quest with one participant ends without a
        // message.
        tell_participants("Время, отведённое на задание, вышло. Задание никто не выполнил.");
    } else if (state == 1 || active_count() != 1) {
        announce("Задание отменено.");
    }
    for (const GqTarget& target : targets)
        if (target.prototype)
            gq_loot_cleared(target.prototype);
    for (GqEntry& entry : participants) {
        if (entry.gave_up)
            continue;
        CHAR_DATA* ch = lookup_online_player_by_id(entry.id);
        if (!ch)
            continue;
        ch->check_facet_equipment(false);
        // Losses are booked just when somebody won: with three active players online and one
        // winner two losses are counted, with no winner none. The winner's own counters were
        // raised in on_kill.
        if (winner_id && entry.id != winner_id)
            gq_record_loss(ch);
    }
    unhide();
    games.remove(this);
}

void GQ::info(CHAR_DATA* viewer)
{
    if (ticks_left == -1) {
        write_to_char("Нет такой игры.\r\n", viewer);
        return;
    }
    TextTemplate& form = gq_info_form();
    form.set_target(viewer);
    form.print_line(0);
    const int total = total_required();
    print_to_char(viewer, "Для {W%d{w - {W%d{w уровней, надо убить %d монстр%s за %d тик%s.\r\n", min_level,
                  max_level, total, ending3(total, "а", "ов", "ов"), duration, ending3(duration, "", "а", "ов"));
    print_to_char(viewer, "Остал%s %d тик%s%s.\r\n", ticks_left == 1 ? "ся" : "ось", ticks_left,
                  ending3(ticks_left, "", "а", "ов"), state == 0 ? " до начала" : "");
    write_to_char("\r\n", viewer);
    form.print_line(1);
    for (const GqEntry& entry : participants) {
        int sum = 0;
        for (int k : entry.kills)
            sum += k;
        form.set('A', entry.name, TEMPLATE_LEFT);
        // The share of all required kills as a whole percent: 4 of 15 give 26.
        form.set('B', total > 0 ? sum * 100 / total : 0);
        form.print_line(entry.gave_up ? 3 : 2);
    }
    const int n = int(participants.size());
    print_to_char(viewer, "Всего %d игрок%s\r\n", n, ending3(n, "", "а", "ов"));
    GqEntry* own = active_entry(viewer);
    // The targets are listed for active participants once the hunt runs, and the hint below
    // follows the same rule. Before the start nobody can scout them from here.
    if (own && state == 1) {
        write_to_char("\r\n", viewer);
        form.print_line(4);
        const bool russian = is_russian(viewer);
        for (size_t i = 0; i < targets.size(); ++i) {
            form.set('C', own->kills[i]);
            form.set('D', targets[i].required, TEMPLATE_LEFT);
            form.set('E', gq_name_of(targets[i].prototype, 'i').c_str(), TEMPLATE_CENTER);
            char area_name[GRAM_TEXT_SIZE] = "";
            if (targets[i].area)
                targets[i].area->format_name(area_name, 'i', russian ? 1 : 0);
            form.set('F', area_name, TEMPLATE_CENTER);
            form.print_line(5);
        }
    }
    if (hidden) {
        write_to_char("Одна из целей спрятана.", viewer);
        if (own && state == 1)
            print_to_char(viewer, " Подсказка:\r\n{G\"%s\"{x", hint.c_str());
        write_to_char("\r\n", viewer);
    }
    if (winner_id)
        print_to_char(viewer, "\r\nПобедитель: %s.\r\n", winner_name.c_str());
    form.set_target(nullptr);
}

// The subcommands depend on the object: the prototype game, told by ticks_left of -1, takes
// "start", a real quest the others. Apart from "complete", which belongs to the winner, they need
// a trust of GQ_LEVEL_ADMIN.
void GQ::admin(CHAR_DATA* ch, const char* argument)
{
    char buffer[1024];
    snprintf(buffer, sizeof buffer, "%s", argument ? argument : "");
    char word[256];
    char* rest = split_first_word(buffer, word);
    const bool prototype = ticks_left == -1;
    const bool trusted = trust_level(ch) >= GQ_LEVEL_ADMIN;
    if (!prototype && word[0] && keyword_matches(ch, word, "complete|завершить")) {
        // The NPC test is needed because a mobile's id could equal that of the winner.
        if (winner_id && int(ch->id) == winner_id && !ch->is_npc())
            end();
        else
            write_to_char("Ты не победитель.\r\n", ch);
        return;
    }
    if (!prototype && trusted && word[0] && keyword_matches(ch, word, "status|статус")) {
        TextTemplate& form = gq_targets_form();
        form.set_target(ch);
        form.print_line(0);
        form.print_line(-1);
        form.print_line(1);
        for (const GqTarget& target : targets) {
            form.set('A', target.required);
            // A hidden target shows H even if it is of the unique race; U marks the others of that
            // race.
            const char* mark = hidden && target.prototype == hidden_target     ? "H"
                               : unique_race && target.prototype->race == unique_race ? "U"
                                                                                      : "";
            form.set('B', mark);
            form.set('C', gq_name_of(target.prototype, 'i').c_str(), TEMPLATE_CENTER);
            form.set('D', target.prototype->vnum);
            form.set('E', target.area && target.area->name ? target.area->name : "", TEMPLATE_CENTER);
            form.print_line(2);
        }
        if (hidden)
            print_to_char(ch, "Одна из целей квеста спрятана. Подсказка:\r\n{G\"%s\"\r\n", hint.c_str());
        form.set_target(nullptr);
        return;
    }
    if (prototype && trusted && word[0] && keyword_matches(ch, word, "start|начать")) {
        char a[64], b[64], c[64];
        rest = split_first_word(rest, a);
        rest = split_first_word(rest, b);
        split_first_word(rest, c);
        if (!a[0]) {
            write_to_char("Введите минимальный уровень.\r\n", ch);
            return;
        }
        if (!b[0]) {
            write_to_char("Введите максимальный уровень.\r\n", ch);
            return;
        }
        if (!c[0]) {
            write_to_char("Введите число мобов.\r\n", ch);
            return;
        }
        // Words that are not numbers become 0. A null comes back for a reversed range or for too
        // few suitable kinds.
        GQ* quest = create(atoi(a), atoi(b), atoi(c));
        if (!quest) {
            write_to_char("Не удалось создать новый квест.\r\n", ch);
            return;
        }
        GameManager::instance().add(quest);
        write_to_char("Новый квест создан.\r\n", ch);
        return;
    }
    if (!prototype && trusted && word[0] && keyword_matches(ch, word, "hide|спрятать")) {
        hide_target(ch, rest);
        return;
    }
    if (prototype)
        print_to_char(ch, "Допустимые аргументы: {W{Estatistics{E{Pстатистика{P{x%s.\r\n",
                      trusted ? ", {C{Estart{E{Pначать{P{x" : "");
    else
        print_to_char(ch, "Допустимые аргументы: {W{Ecomplete{E{Pзавершить{P{x%s.\r\n",
                      trusted ? ", {C{Estatus{E{Pстатус{P{x, {C{Ehide{E{Pспрятать{P{x" : "");
}

// Takes three words: the target's vnum, the room and the hint. A -1 in any of them leaves that
// choice to chance.
void GQ::hide_target(CHAR_DATA* ch, const char* argument)
{
    char buffer[1024];
    snprintf(buffer, sizeof buffer, "%s", argument ? argument : "");
    char vnum_word[64], room_word[64], hint_word[1024];
    char* rest = split_first_word(buffer, vnum_word);
    rest = split_first_word(rest, room_word);
    split_first_word(rest, hint_word);
    // Done before the words are checked, so the earlier target returns home even if the new one
    // cannot be hidden.
    unhide();

    const int vnum = atoi(vnum_word);
    const GqTarget* chosen = nullptr;
    if (vnum == -1) {
        std::vector<const GqTarget*> unique;
        for (const GqTarget& target : targets)
            if (unique_race && target.prototype->race == unique_race)
                unique.push_back(&target);
        if (unique.empty()) {
            write_to_char("Уникальных мобов не найдено.\r\n", ch);
            return;
        }
        chosen = unique[size_t(number_range(0, int(unique.size()) - 1))];
    } else {
        for (const GqTarget& target : targets)
            if (target.prototype->vnum == vnum)
                chosen = &target;
    }
    // If several mobiles of the kind live, the first in char_list is the one moved and described.
    // A null covers both an unknown vnum and a kind with nobody alive.
    CHAR_DATA* mob = chosen ? gq_first_of(chosen->prototype) : nullptr;
    if (!mob) {
        write_to_char("Моб не найден.\r\n", ch);
        return;
    }
    ROOM_INDEX_DATA* room = nullptr;
    if (keyword_matches(ch, room_word, "here|здесь")) {
        room = ch->in_room;
    } else if (atoi(room_word) == -1) {
        constexpr int64_t areas =
            AREA_TESTING | AREA_GODSONLY | AREA_HIDDEN | AREA_NO_GATING | AREA_LEVEL_STRICT | GQ_CLONE_AREA;
        // Up to 100 draws; one that hits the temple room is thrown away.
        for (int draw = 0; draw < 100 && !room; ++draw) {
            room = pick_random_room(mob, nullptr, uint32_t(areas), uint32_t(uint64_t(areas) >> 32),
                                    uint32_t(METEORITE_ROOM_AVOIDED), uint32_t(METEORITE_ROOM_AVOIDED >> 32));
            if (room && room->vnum == GQ_TEMPLE_VNUM)
                room = nullptr;
        }
    } else {
        room = get_room_index(atoi(room_word));
    }
    if (!room) {
        write_to_char("Комната не найдена.\r\n", ch);
        return;
    }

    if (strcmp(hint_word, "-1")) {
        hint = hint_word;
    } else {
        std::string text;
        // Half of the hints name the target, the others speak of "one of the targets".
        if (number_range(0, 1) == 0) {
            text = "Одна из целей квеста";
        } else {
            std::vector<char> name;
            const std::string nominative = gq_name_of(mob->prototype, 'i');
            name.assign(nominative.begin(), nominative.end());
            name.push_back('\0');
            upper_first(name.data());
            text = name.data();
        }
        CHAR_DATA* near = nullptr;
        for (CHAR_DATA* other = room->people; other; other = other->next_in_room)
            if (other != mob && other->is_npc()) {
                near = other;
                break;
            }
        const char* nothing = "Ты не видишь ничего особенного.\r\n";
        // With another mobile in the room three hints of four refer to it, by its description or
        // its name; otherwise the room is described or named. A description that is just the stock
        // phrase would tell nothing, so the name takes its place. Each branch opens a quotation
        // that the shared line below closes.
        if (near && random_bits(2) != 3) {
            if (number_range(0, 1) == 0 && strcmp(near->description.c_str(), nothing))
                text += " находится рядом с существом, о котором известно: '" +
                        garble_text(near->description.c_str(), 0);
            else
                text += " находится рядом с '" +
                        garble_text(gq_name_of(near->prototype ? near->prototype : mob->prototype, 't').c_str(), 0);
        } else if (number_range(0, 1) == 0) {
            text += " находится в месте, о котором известно: '" + garble_text(room->description.c_str(), 0);
        } else {
            text += " находится в '" + garble_text(room->name ? room->name : "", 0);
        }
        text += "'.";
        int rooms = 0;
        if (room->area)
            for (ROOM_INDEX_DATA* r = room->area->rooms; r; r = r->next_in_area)
                ++rooms;
        // One time in eight the area is named as well, and just if it has more than 50 rooms,
        // since a small one would give the place away.
        if (random_bits(3) == 0 && rooms > 50 && room->area) {
            char area_name[GRAM_TEXT_SIZE] = "";
            room->area->format_name(area_name, 'i', 1);
            text += " Это где-то в местности '" + garble_text(area_name, 0) + "'.";
        }
        hint = text.c_str();
    }

    hidden = true;
    hidden_target = chosen->prototype;
    hidden_room = room;
    // A prototype without events gets its own record, which the callback needs to hang on.
    if (!hidden_target->events)
        hidden_target->events = NEW_RECORD Event(EVENTS_MOBILE);
    hidden_target->events->AddEventCallback("INIT", 100, "", gq_hidden_on_init);
    // Entered before the move, because move_hidden_target looks the room up here. The callback
    // does the same for later mobiles of the kind.
    gq_hidden_targets()[hidden_target] = room;
    move_hidden_target(mob);
    announce(state == 0 ? "Одна из целей квеста спрятана. Участники смогут посмотреть подсказку после начала."
                        : "Одна из целей квеста спрятана.");
}

// Undoes hide_target and may be called at any time: without a hidden target it returns at once.
void GQ::unhide()
{
    if (!hidden)
        return;
    hidden = false;
    MOB_INDEX_DATA* proto = hidden_target;
    hidden_target = nullptr;
    hidden_room = nullptr;
    if (!proto)
        return;
    // The map entry and the callback go before the mobile is sent home, so that new ones of its
    // kind stay at their reset places.
    gq_hidden_targets().erase(proto);
    if (proto->events)
        proto->events->RemoveEventCallback("INIT", gq_hidden_on_init);
    if (CHAR_DATA* mob = gq_first_of(proto)) {
        if (ROOM_INDEX_DATA* home = get_room_index(mob->home_vnum))
            transfer_char(mob, home, true);
        mob->act &= ~(ACT_SENTINEL | GQ_ACT_NOPURGE);
        mob->comm &= ~COMM_HIDDEN;
        mob->remove_affect_type(gsn_hide);
    }
}
