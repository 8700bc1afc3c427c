/*
 * Runs the powers that clan members invoke by name, pays for them from the clan's bank, and holds
 * the event callbacks that keep two of them going afterwards. The command handler picks a row of
 * the table, checks the bank, rolls for success and calls the row's handler, whose true result
 * means the price is due even when the effect was a failure or a mere message. The shadow cloud
 * and the called dragon outlive their command: their state sits in timed script variables on the
 * area, the caller and the dragon, and callbacks on the area's RANDOM and the dragon's TICK read
 * it to decide when to end. The other handlers finish within the call. Handlers can move or kill
 * characters, so code after such a step tests them again before using them.
 */
#include "clan_skills.h"

#include "act.h"
#include "act_move.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "clan_diplomacy.h"
#include "clans.h"
#include "comm.h"
#include "db.h"
#include "effects.h"
#include "events.h"
#include "fight.h"
#include "fight_rules.h"
#include "find.h"
#include "game.h"
#include "grammar.h"
#include "group.h"
#include "handlers.h"
#include "keywords.h"
#include "learning.h"
#include "mem.h"
#include "movement.h"
#include "murder.h"
#include "newolc.h"
#include "objects.h"
#include "random.h"
#include "save.h"
#include "script_events.h"
#include "script_value.h"
#include "script_vars.h"
#include "service_standins.h"
#include "skills.h"
#include "speech.h"
#include "stats.h"
#include "template.h"
#include "tracks.h"
#include "transport.h"
#include "util.h"
#include "visibility.h"
#include "war.h"
#include "weather.h"
#include "wiznet.h"

#include <cstdio>
#include <cstring>
#include <string>

// Rows are tried in this order and the first matching name wins. Loops stop at the row whose
// handler is null, so that row must stay last and a real skill needs a handler. An empty clan name
// opens the skill to members of any clan; the two numbers are the price and the delay.
const CLAN_SKILL clan_skill_table[] = {
    {"crucify", "распятие", "Позволяет распять труп противника из вражеского клана", "", 6, 10, clanskill_crucify},
    {"clouds of shadow", "облако тени",
     "Тени существуют везде, поэтому они могут проникнуть в любое место и выйти из него", "Shadow", 3, 10,
     clanskill_shadow_cloud},
    {"dragon call", "призыв дракона", "Призывает дракона из кланового питомника", "Dragon", 6, 10,
     clanskill_dragon_call},
    {"soul seeker", "поиск души", "Поиск неспокойных душ", "Darkarmy", 3, 3, clanskill_soul_seeker},
    {"holy gate", "святые врата", "Переносит силы добра туда, где требуется их вмешательство", "Templiers", 6, 5,
     clanskill_holy_gate},
    {nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr},
};

namespace {

constexpr const char* NOTHING_CAME_OF_IT = "У тебя ничего не получилось.\r\n";
constexpr int SUCCESS_PERCENT = 75;
// Tested against the room the user stands in, since the crucifix is put up there.
constexpr int64_t CRUCIFY_BARRED_ROOMS = ROOM_SAFE | ROOM_NEWBIES_ONLY | ROOM_LAW | ROOM_PRISON;
constexpr int64_t AREA_UNDER_CONSTRUCTION = 0x400;
// A clone of an area made for one game; the area flag table has no name for it.
constexpr int64_t AREA_CLONED = 0x800000000;
constexpr int64_t AREA_NO_GATING = 0x10000000;
// Flags that bar a room as the gate's target. The room the user leaves is tested for ROOM_PRISON
// alone.
constexpr int64_t HOLY_GATE_BARRED_ROOMS = ROOM_PRIVATE | ROOM_SAFE | ROOM_SOLITARY | ROOM_IMP_ONLY |
                                           ROOM_GODS_ONLY | ROOM_HEROES_ONLY | ROOM_NEWBIES_ONLY | ROOM_PRISON |
                                           ROOM_GRAY_WALL | ROOM_LABYRINTH | ROOM_NO_TRANSPORT;
constexpr int64_t WAR_RULE_SUMMON = 2;
constexpr int HOLY_GATE_MOVE = MOVE_RIDER_INSTEAD | MOVE_MOUNT_FIRST;
constexpr int PET_FOLLOW_MOVE = MOVE_RIDER_INSTEAD;
constexpr const char* SHADOW_VARIABLE = "shadow_cloud";
constexpr const char* DRAGON_VARIABLE = "clanskill_dragon_summon";

// Null for a mobile, for a character without player data and for a player outside any clan, so
// callers need a single null test.
CLAN_DATA* skill_user_clan(CHAR_DATA* ch)
{
    return ch && ch->is_pc() && ch->pcdata ? ch->pcdata->clan : nullptr;
}

// The empty-name test comes first, so a skill without an owner passes even when clan is null. An
// owned skill needs a clan whose name equals the one in the table.
bool available_to(const CLAN_SKILL& skill, CLAN_DATA* clan)
{
    return !skill.clan[0] || (clan && clan->name && !text_differs(skill.clan, clan->name));
}

// The part of a recorded bilingual name ("{E...{E{P...{P") in the language:
// the Russian one declinable; the whole text when it has no such part.
std::string recorded_name_part(const char* text, bool russian)
{
    const char* mark = russian ? "{P" : "{E";
    // The same two characters open and close a section. With "{EBob{E{PБоб{P" the Russian request
    // finds the first "{P", steps over it and stops at the second, giving "Боб". A section that is
    // never closed runs to the end of the text.
    const char* start = strstr(text, mark);
    if (!start)
        return strip_colour_codes(text);
    start += 2;
    const char* end = strstr(start, mark);
    return end ? std::string(start, size_t(end - start)) : std::string(start);
}

const char* clan_name_or_none(CLAN_DATA* clan)
{
    return clan && clan->name ? clan->name : "noclan";
}

// Takes the first matching log in the order of the room's contents. The caller must have checked
// that ch is in a room.
OBJ_DATA* visible_log_here(CHAR_DATA* ch)
{
    for (OBJ_DATA* obj = ch->in_room->contents; obj; obj = obj->next_content)
        if (obj->prototype && obj->prototype->vnum == CRUCIFY_LOG_VNUM && can_see_obj(ch, obj))
            return obj;
    return nullptr;
}

// Puts a crucifix into the user's room, with texts built from the murder record rather than from
// the corpse. The record's killer_clan must not be null, because the description templates are
// read from it; the caller has already matched it with the user's own clan. A missing prototype is
// logged and leaves the room unchanged, while the caller goes on as usual.
void make_crucifix(CHAR_DATA* ch, MURDER_DATA* record)
{
    OBJ_INDEX_DATA* proto = get_obj_index(CRUCIFIX_VNUM);
    if (!proto) {
        log_bug("The crucifix prototype %d is missing.", CRUCIFIX_VNUM);
        return;
    }
    OBJ_DATA* crucifix = create_object(proto, ch->level, true);
    const std::string victim = recorded_name_part(record->victim_name.c_str(), true);
    const std::string killer = recorded_name_part(record->killer_name.c_str(), true);
    char genitive[GRAM_TEXT_SIZE];
    // The keywords need the victim's name in the genitive, which is why the Russian part of the
    // recorded name is taken: it can be declined.
    gram_string(genitive, victim.c_str(), 'r');
    char keywords[GRAM_TEXT_SIZE + 16];
    snprintf(keywords, sizeof keywords, "распятие %s", genitive);
    crucifix->set_name(keywords);
    // The killer's side is the upper-case one, his clan the $K.
    const CRUCIFIX_DATA who{{record->killer_sex, clan_name_or_none(record->killer_clan), killer.c_str()},
                            {record->victim_sex, clan_name_or_none(record->victim_clan), victim.c_str()}};
    // The templates belong to the killer's clan, so the look of a crucifix depends on who made it.
    // One buffer serves both texts in turn, the first being handed over before the second is
    // expanded.
    CLAN_DATA* clan = record->killer_clan;
    char text[ACT_EXPANDED_SIZE];
    crucifix->set_long_descr(crucifix_parse(text, clan->crucifix_long_descr, who));
    crucifix->set_descr(String(crucifix_parse(text, clan->crucifix_description, who)));
    crucifix->into_room(ch->in_room);
}

// The variable's mere presence counts, not its value. It is set for an hour after a successful
// call and its expiry lifts the bar.
bool dragon_called_recently(CHAR_DATA* ch)
{
    return ch->vars.Find(DRAGON_VARIABLE, 0) >= 0;
}

// Searches the nursery rooms in table order for a mobile whose name the word matches. The mobile
// found is just a model: the caller creates a new one from its prototype and leaves this one where
// it is.
CHAR_DATA* nursery_dragon(const char* word)
{
    for (int vnum : DRAGON_NURSERY_VNUMS) {
        ROOM_INDEX_DATA* room = get_room_index(vnum);
        if (!room)
            continue;
        for (CHAR_DATA* mob = room->people; mob; mob = mob->next_in_room)
            if (mob->is_npc() && mob->prototype && mob->name && name_matches_keywords(word, mob->name))
                return mob;
    }
    return nullptr;
}

// The dragon's own handler list: one shared with its prototype would call
// every dragon of the nursery.
Event* own_event_list(CHAR_DATA* mob)
{
    // A list that is not the prototype's already belongs to this mobile and can be extended
    // directly. Otherwise a new list is built, which stays empty when the mobile had none.
    if (mob->events && !(mob->prototype && mob->prototype->events == mob->events))
        return mob->events;
    Event* own = NEW_RECORD Event(EVENTS_MOBILE);
    if (Event* shared = mob->events)
        for (EventHandler* handler : shared->handlers) {
            // A negative index cannot be used to look up a name in the signature table.
            if (handler->event_index < 0)
                continue;
            // Adding by event name makes a handler slot in the new list, with dragon_tick as a
            // mere placeholder. The slot just added is the last one, and the assignment below
            // overwrites it with the original's contents. When the addition fails there is no new
            // slot, so the copy must be skipped or it would overwrite an earlier handler.
            if (!own->AddEventCallback(event_signature_table[handler->event_index].name, handler->chance, "",
                                       dragon_tick))
                continue;
            *own->handlers[own->handlers.size() - 1] = *handler;
        }
    mob->events = own;
    return own;
}

// A rescue by the dragon: the owner's opponent turns on it.
void dragon_rescues(CHAR_DATA* dragon, CHAR_DATA* owner)
{
    // Nothing happens unless the owner has a living opponent in the dragon's room; the messages
    // come after that test so that no rescue is announced in vain.
    CHAR_DATA* foe = owner->fighting;
    if (!foe || is_dead_or_invalid(foe) || foe->in_room != dragon->in_room)
        return;
    act(dragon, nullptr, owner, TO_CHAR | TO_SELF, POS_RESTING, "Ты спасаешь $C4!");
    act(dragon, nullptr, owner, TO_VICT, POS_RESTING, "$n спасает тебя!");
    act(dragon, nullptr, owner, TO_OTHERS, POS_RESTING, "$n спасает $C4!");
    // An opponent busy with someone else keeps his target. The dragon joins the fight in either
    // case, unless it is already fighting.
    if (foe->fighting == owner)
        switch_opponent(foe, dragon);
    if (!dragon->fighting)
        begin_fighting(dragon, foe);
}

// True in any room that belongs to a home, and anywhere in the mansion area when there is one.
// Used for the seeker's room and for the room of the soul sought.
bool soul_in_home(ROOM_INDEX_DATA* room)
{
    return room && (room->home || (mansion_area && room->area == mansion_area));
}

// Narrower than soul_in_home: the room's home must be the hall of a clan in the list, so a
// player's private home does not count here.
bool clan_home_room(ROOM_INDEX_DATA* room)
{
    if (!room || !room->home)
        return false;
    for (CLAN_DATA* clan = clan_first; clan; clan = clan->next)
        if (clan->hall_home == room->home)
            return true;
    return false;
}

// Filters the characters a seeker may sense: other players with a nonzero pk_status, in level
// range, outside safe rooms and homes, not of the seeker's clan, not in a game and below immortal
// trust. The room pointer is tested before its flags are read, so the order of the conditions
// matters.
bool soul_is_felt(CHAR_DATA* seeker, CHAR_DATA* ch)
{
    return ch != seeker && ch->is_pc() && ch->pcdata && ch->pcdata->pk_status != 0 && ch->in_room &&
           in_level_range(seeker, ch, true) && !(ch->in_room->room_flags & ROOM_SAFE) && !soul_in_home(ch->in_room) &&
           !in_same_clan(seeker, ch) && !is_in_game(ch) && trust_level(ch) < LEVEL_IMMORTAL;
}

// Falls back to the world climate, so the result can be used without a null test. The room itself
// must not be null.
const CLIMATE_DATA& soul_climate(const ROOM_INDEX_DATA* room)
{
    return room->area && room->area->climate ? *room->area->climate : world_climate;
}

} // namespace

// ---------------------------------------------------------------------------
// The command

bool do_clanskill(CHAR_DATA* ch, char* argument)
{
    // Remembered for the whole command: the price is charged to this clan, and the user's clan is
    // compared with it after the handler has run.
    CLAN_DATA* clan = skill_user_clan(ch);
    if (!clan) {
        write_to_char("{wЭта возможность доступна только клановым игрокам.\r\n", ch);
        return false;
    }
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    char* rest = split_first_word(argument, word);
    if (!word[0]) {
        TextTemplate form("Список навыков клана $A__________{x\n"
                          "{xНавык                {x Цена Описание\n"
                          "{C$B___________________{x  $D_ $C__________________________________________________________{x\n"
                          "У Вашего клана нет навыков.\n");
        form.set_target(ch);
        form.set('A', clan->name, TEMPLATE_LEFT);
        form.print_line(0);
        form.print_line(1);
        const bool russian = is_russian(ch);
        bool any = false;
        for (const CLAN_SKILL* skill = clan_skill_table; skill->handler; ++skill) {
            if (!available_to(*skill, clan))
                continue;
            any = true;
            form.set('B', russian ? skill->rus_name : skill->name, TEMPLATE_LEFT);
            form.set('D', skill->price);
            form.set('C', skill->description, TEMPLATE_LEFT);
            form.print_line(2);
        }
        if (!any)
            form.print_line(3);
        return false;
    }
    const CLAN_SKILL* chosen = nullptr;
    for (const CLAN_SKILL* skill = clan_skill_table; skill->handler && !chosen; ++skill) {
        if (!available_to(*skill, clan))
            continue;
        // Both names go into one keyword list, such as "holy gate|святые врата", so a skill can be
        // called in either language whatever the user's own setting.
        const std::string names = std::string(skill->name) + "|" + skill->rus_name;
        if (keyword_matches(ch, word, names.c_str()))
            chosen = skill;
    }
    if (!chosen) {
        write_to_char("Вашему клану этот навык недоступен.\r\n", ch);
        return false;
    }
    // Tested before the roll and before the handler, so a clan short of points loses nothing and
    // the user gets no delay.
    if (clan->bank_qp < chosen->price) {
        write_to_char("Клановые навыки недоступны, пока не хватает очков могущества.\r\n", ch);
        return false;
    }
    // A failed roll skips the handler and costs no points, yet still brings the delay below. After
    // a success the clan is compared again, because the handler may have changed the user's
    // membership. With 10 points in the bank, a skill of price 6 leaves 4, and the clan file is
    // saved at once.
    if (random_percent() <= SUCCESS_PERCENT) {
        if (chosen->handler(ch, rest) && skill_user_clan(ch) == clan) {
            clan->bank_qp -= chosen->price;
            save_clan_file();
        }
    } else {
        write_to_char(NOTHING_CAME_OF_IT, ch);
    }
    // The handler may have led to the user's death. The delay applies to refusals by the handler
    // too: a delay of 10 gives a wait of 40 units, four to the second.
    if (!is_dead_or_invalid(ch))
        wait_at_least(ch, 4 * chosen->delay);
    return false;
}

// ---------------------------------------------------------------------------
// Crucify

bool clanskill_crucify(CHAR_DATA* ch, char* argument)
{
    if (!ch->in_room || (ch->in_room->room_flags & CRUCIFY_BARRED_ROOMS)) {
        write_to_char("Боги запрещают заниматься распятием в этом месте.\r\n", ch);
        return false;
    }
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Распять что?\r\n", ch);
        return false;
    }
    OBJ_DATA* corpse = find_obj_here(ch, word, FIND_ROOM, '4');
    if (!corpse) {
        write_to_char("Тут нет этого.\r\n", ch);
        return false;
    }
    if (corpse->item_type != ITEM_CORPSE_PC) {
        write_to_char("Это не труп игрока.\r\n", ch);
        return false;
    }
    // A corpse with a zero murder id, or with an id the registry no longer finds, cannot be used,
    // since killer, victim and clans are known from the record alone.
    MURDER_DATA* record = corpse->murder ? Murder::instance().find(corpse->murder) : nullptr;
    if (!record) {
        write_to_char("Хм.. Плохой труп.\r\n", ch);
        return false;
    }
    OBJ_DATA* log = visible_log_here(ch);
    if (!log) {
        write_to_char("Тут нет бревна.\r\n", ch);
        return false;
    }
    if (record->killer_id != int(ch->id)) {
        write_to_char("Этот труп появился на свет не с твоей помощью.\r\n", ch);
        return false;
    }
    // The clan recorded at the killing must still be the user's clan. This also ensures that
    // killer_clan is not null in make_crucifix, as do_clanskill lets in clan members only.
    if (record->killer_clan != skill_user_clan(ch)) {
        write_to_char("Ты слишком часто меняешь кланы.\r\n", ch);
        return false;
    }
    // The relation is the lower of the two declarations, so war declared by one side is enough: -1
    // and 1 give -1. Neutral (0) and peace (1) are refused, and so is a victim without a clan.
    if (!record->victim_clan || clan_relation(record->killer_clan, record->victim_clan) >= 0) {
        write_to_char("Ваши кланы не находятся в состоянии войны.\r\n", ch);
        return false;
    }
    // With a skill of 60, rolls up to 60 succeed and 61 or more fail. A failure uses up the log
    // but leaves the corpse, so another attempt needs just a new log.
    if (get_skill(ch, gsn_carpentry) < random_percent()) {
        act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Ты испортил$a бревно, пытаясь сделать распятие.");
        destroy_object(log);
        learn_by_use(ch, gsn_carpentry, false, 1);
        return true;
    }
    // The crucifix, the messages and the immortals' log line come before the corpse is destroyed;
    // the record found through it is not used after that point.
    make_crucifix(ch, record);
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti распинае$yшь|т| жертву!");
    crucify_reward(ch, AFFECT_FROM_SKILL, ch->level);
    wiznet_printf(nullptr, nullptr, WIZ_DEATHS, 0, 0, "%s(%s{x) crucified by %s(%s{x) in %d.",
                  recorded_name_part(record->victim_name.c_str(), false).c_str(),
                  clan_name_or_none(record->victim_clan),
                  recorded_name_part(record->killer_name.c_str(), false).c_str(),
                  clan_name_or_none(record->killer_clan), ch->in_room->vnum);
    {
        // What the corpse held stays on the floor.
        SpillGuard spill;
        destroy_obj_keep_contents(corpse);
    }
    // The braces above end the spill guard's life before this, so it covers the corpse but not the
    // log.
    destroy_object(log);
    learn_by_use(ch, gsn_carpentry, true, 1);
    return true;
}

// ---------------------------------------------------------------------------
// Clouds of shadow

bool clanskill_shadow_cloud(CHAR_DATA* ch, char*)
{
    // An area barred to the cloud returns false and so costs no points, though the room still sees
    // the shadow gather and scatter.
    AREA_DATA* area = ch->in_room ? ch->in_room->area : nullptr;
    if (!area || (area->flags & (AREA_GODSONLY | AREA_UNDER_CONSTRUCTION))) {
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "Тень медленно сгущается, но сразу же рассеивается.");
        return false;
    }
    // The variable holds the caster and marks a cloud already over the area. A second call neither
    // prolongs it nor changes its caster, but returns true and is paid for.
    if (script_char_variable(area->vars, SHADOW_VARIABLE)) {
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "Тень всё более сгущается.");
        return true;
    }
    char duration[32];
    // The variable's lifetime is the cloud's upper limit, drawn between 60 and 180 seconds.
    snprintf(duration, sizeof duration, "%d second", number_range(60, 180));
    area->vars.SetForDuration(SHADOW_VARIABLE, ScriptValue(ch), duration);
    if (!area->events)
        area->events = NEW_RECORD Event(EVENTS_AREA);
    // An earlier cloud's variable can run out before the area's next RANDOM event, which leaves
    // its callback registered. Removing it first keeps a single registration.
    area->events->RemoveEventCallback("RANDOM", shadow_cloud_random);
    area->events->AddEventCallback("RANDOM", 100, "", shadow_cloud_random);
    // The sky is mentioned only where one can be seen: the area is not below ground, its climate
    // has weather, and the room is not indoors. Others get the shorter message.
    const bool sky = !(area->flags & AREA_BELOW) && soul_climate(ch->in_room).has_weather;
    for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area) {
        const bool outdoors = sky && !(room->room_flags & ROOM_INDOORS);
        for (CHAR_DATA* player = room->people; player; player = player->next_in_room)
            if (player->is_pc())
                write_to_char(outdoors ? "Плотная субстанция окутывает тебя. Небо затягивается чёрной дымкой.\r\n"
                                       : "Плотная субстанция окутывает тебя.\r\n",
                              player);
    }
    return true;
}

// Ends the cloud once its caster is gone. While the variable yields a caster who is in this area,
// the event changes nothing. If he has left, or the variable has run out, the callback is removed,
// the variable deleted and the rooms told. The end is therefore noticed at the next RANDOM event,
// not at the moment it happens.
ScriptValue shadow_cloud_random(const Vector<ScriptValue>& args)
{
    if (args.empty() || args[0].GetType() != SVT_AREA)
        return ScriptValue();
    AREA_DATA* area = static_cast<AREA_DATA*>(args[0].GetPointer());
    CHAR_DATA* caster = script_char_variable(area->vars, SHADOW_VARIABLE);
    if (caster && caster->in_room && caster->in_room->area == area)
        return ScriptValue();
    // Marked removed now; the list drops it once its run is over.
    if (area->events)
        area->events->RemoveEventCallback("RANDOM", shadow_cloud_random);
    area->vars.Delete(SHADOW_VARIABLE, 0);
    for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area)
        for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room)
            write_to_char("Тень медленно рассеивается.\r\n", rch);
    return ScriptValue();
}

// ---------------------------------------------------------------------------
// Dragon call

bool clanskill_dragon_call(CHAR_DATA* ch, char* argument)
{
    // Both messages precede the tests, so they appear even when the call is refused. The refusals
    // that follow give no reason to the user.
    act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Ты просишь {WЗамок {CДраконов {xо помощи.");
    act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$ci что-то бормочет.");
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    // The call needs a fight in progress, no earlier call within the hour, a room that is neither
    // private nor solitary, and a word to pick the dragon by.
    if (dragon_called_recently(ch) || !ch->fighting || !ch->in_room ||
        (ch->in_room->room_flags & (ROOM_PRIVATE | ROOM_SOLITARY)) || !word[0])
        return false;
    CHAR_DATA* found = nursery_dragon(word);
    if (!found)
        return false;

    // The present pet goes before the new dragon takes its place in ch->pet. Refusals above this
    // point leave the pet alone.
    dismiss_pet(ch);
    CHAR_DATA* dragon = create_mobile(found->prototype);
    if (!dragon)
        return false;
    act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING,
        "Над $gним|ним|ней|ними| открываются {Dтёмные {cврата{x. Сквозь них ты увидел$A {WЗамок {CДраконов{x.");
    act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Над тобой открываются {Dтёмные {cврата{x.");

    // The callback must go on a list of the dragon's own, or the countdown would also be added for
    // mobiles sharing the prototype's list.
    own_event_list(dragon)->AddEventCallback("TICK", 100, "", dragon_tick);
    {
        std::string long_descr = dragon->long_descr ? dragon->long_descr : "";
        char collar[GRAM_TEXT_SIZE];
        snprintf(collar, sizeof collar, "%sHадпись на ошейнике гласит 'Я принадлежу {G%s{x'.\r\n",
                 long_descr.c_str(), ch->name);
        dragon->set_long_descr(collar);
    }
    // These values and the affect's modifiers are computed from the maxima before the affect is
    // added. With max_hit 1000, hit becomes 200 and the modifier is -800. The affect's 900 seconds
    // equal the 15 minutes of the dragon's countdown.
    dragon->hit = dragon->max_hit / 5;
    dragon->mana = dragon->max_mana / 5;
    char_add_affect_secs(dragon, JOIN_AVERAGE, gsn_scripting, AFFECT_FROM_SKILL, 900, dragon->level,
                         {{APPLY_HIT, -(dragon->max_hit * 8 / 10)}, {APPLY_MANA, -(dragon->max_mana * 8 / 10)}});
    dragon->put_in_room(ch->in_room, false);
    act(dragon, nullptr, ch->fighting, TO_ROOM, POS_RESTING, "$ci стремительно пикирует на $C-tv!");
    ch->set_pet(dragon);
    // INIT handlers run with the dragon already placed and bound to its master, so they can rely
    // on both. They may also kill either one, hence the tests before the rescue.
    if (dragon->events)
        dragon->events->RunChar("INIT", dragon);
    if (!is_dead_or_invalid(dragon) && !is_dead_or_invalid(ch))
        dragon_rescues(dragon, ch);

    // Set only after a dragon has come, so a refused call does not start the hour. The dragon's
    // own variable of the same name is something else: a countdown from 15, read by dragon_tick.
    ch->vars.SetForDuration(DRAGON_VARIABLE, ScriptValue(1), "1 hour");
    if (!is_dead_or_invalid(dragon))
        dragon->vars.SetForDuration(DRAGON_VARIABLE, ScriptValue(15), "15 min");
    return true;
}

// Counts the dragon's remaining ticks down and sends it away at the end. The first tick reads 15
// and stores 14, the fifteenth reads 1 and stores 0, and the next one finds nothing left and says
// farewell.
ScriptValue dragon_tick(const Vector<ScriptValue>& args)
{
    CHAR_DATA* dragon = args.empty() ? nullptr : args[0].GetChar();
    if (!dragon || is_dead_or_invalid(dragon))
        return ScriptValue();
    // The bond must hold in both directions. A dragon whose master has another pet, or none, is
    // treated as having no owner: it counts on in silence and is not dismissed here.
    CHAR_DATA* owner = dragon->master && dragon->master->pet == dragon ? dragon->master : nullptr;
    const int left = script_int_variable(dragon->vars, DRAGON_VARIABLE);
    char line[GRAM_TEXT_SIZE];
    if (left > 0) {
        char duration[32];
        snprintf(duration, sizeof duration, "%d min", left);
        // The variable is rewritten with a fresh lifetime of as many minutes as were left, so it
        // does not expire between ticks that come more often than that.
        dragon->vars.SetForDuration(DRAGON_VARIABLE, ScriptValue(left - 1), duration);
        if (left == 3 && owner && owner->in_room == dragon->in_room) {
            snprintf(line, sizeof line, "%s Хозяин, время, отведённое мне, подходит к концу.", owner->name);
            run_with_copy(dragon, do_tell, line);
        }
        return ScriptValue();
    }
    if (!owner)
        return ScriptValue();
    // The farewell must precede the dismissal, while the dragon can still speak. After dismiss_pet
    // the dragon is not touched again.
    snprintf(line, sizeof line, "%s Хозяин, время моё вышло. Прощай!", owner->name);
    run_with_copy(dragon, do_tell, line);
    dismiss_pet(owner);
    return ScriptValue();
}

// ---------------------------------------------------------------------------
// Soul seeker

const char* soul_direction(int from_x, int from_y, int to_x, int to_y)
{
    if (from_x == to_x && from_y == to_y)
        return " где-то неподалёку.\r\n";
    if (from_x == to_x)
        return to_y > from_y ? " далеко на севере.\r\n" : " далеко на юге.\r\n";
    if (from_y == to_y)
        return to_x > from_x ? " далеко на востоке.\r\n" : " далеко на западе.\r\n";
    if (to_y > from_y)
        return to_x > from_x ? " на северо-востоке.\r\n" : " на северо-западе.\r\n";
    return to_x > from_x ? " на юго-востоке.\r\n" : " на юго-западе.\r\n";
}

bool clanskill_soul_seeker(CHAR_DATA* ch, char*)
{
    std::string lines;
    int felt = 0;
    // A seeker in a safe room or in a home senses nobody, but the skill still returns true and is
    // paid for.
    if (ch->in_room && !(ch->in_room->room_flags & ROOM_SAFE) && !soul_in_home(ch->in_room)) {
        const CLIMATE_DATA& here = soul_climate(ch->in_room);
        for (CHAR_DATA* soul = char_list; soul; soul = soul->next) {
            // The roll is made just for souls that pass the filter; a result below 20 hides the
            // soul, so repeated calls may give different lists.
            if (!soul_is_felt(ch, soul) || random_percent() < 20)
                continue;
            char name[GRAM_TEXT_SIZE];
            const CLIMATE_DATA& there = soul_climate(soul->in_room);
            lines += "Ты чувствуешь душу ";
            lines += soul->bilingual_plain_name(name, '1');
            lines += soul_direction(here.geo_x, here.geo_y, there.geo_x, there.geo_y);
            ++felt;
        }
    }
    if (!felt) {
        write_to_char("Все души покоятся с миром.\r\n", ch);
        return true;
    }
    // The lines were gathered first because the heading's endings depend on the count: singular
    // for one soul, plural for more.
    print_to_char(ch, "Ты ощущаешь неспокойн%s душ%s, блуждающ%s по миру.\r\n", felt == 1 ? "ую" : "ые",
                  felt == 1 ? "у" : "и", felt == 1 ? "ую" : "ие");
    write_to_char(lines.c_str(), ch);
    return true;
}

// ---------------------------------------------------------------------------
// Holy gate

bool holy_gate_room_ok(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    if (!ch || !ch->in_room || !room || !room->area)
        return false;
    AREA_DATA* area = room->area;
    // Clones are closed in both directions: a gate neither enters nor leaves one.
    if ((area->flags & AREA_CLONED) || (ch->in_room->area && (ch->in_room->area->flags & AREA_CLONED)))
        return false;
    if ((room->room_flags & HOLY_GATE_BARRED_ROOMS) || (ch->in_room->room_flags & ROOM_PRISON))
        return false;
    // Areas closed to gates stay closed except for the files named here. The last one opens to
    // players alone, so a pet that is a mobile is refused there and stays behind.
    if (area->flags & AREA_NO_GATING) {
        const char* file = area->file_name ? area->file_name : "";
        bool open = false;
        for (const char* name : {"dragonspyre2.are", "avallon.are", "frigate.are", "harsh.are"})
            open = open || !text_differs(file, name);
        open = open || (ch->is_pc() && !text_differs(file, "heaven.are"));
        if (!open)
            return false;
    }
    // Both bounds are included: with levels 20 to 40, a character of level 40 may enter and one of
    // 41 may not.
    if ((area->flags & AREA_LEVEL_STRICT) && (ch->level < area->min_level || ch->level > area->max_level))
        return false;
    if ((mansion_area && area == mansion_area) || (arena_template_area && area == arena_template_area))
        return false;
    if (clan_home_room(room))
        return false;
    // A curse on the mount stops the rider as well.
    if ((uint64_t(ch->affected_by) & AFF_CURSE) || (ch->mount && (uint64_t(ch->mount->affected_by) & AFF_CURSE)))
        return false;
    return !(ch->is_pc() && ch->pcdata && ch->pcdata->is_damned());
}

ROOM_INDEX_DATA* holy_gate_find_room(CHAR_DATA* ch, const char* text)
{
    ROOM_INDEX_DATA* by_word = nullptr;
    for (int bucket = 0; bucket < INDEX_HASH_SIZE; ++bucket)
        for (ROOM_INDEX_DATA* room = room_index_bucket(bucket); room; room = room->next) {
            // Forbidden rooms are dropped before names are compared, so a barred room does not
            // hide an allowed one of the same name.
            if (!room->name || !holy_gate_room_ok(ch, room))
                continue;
            if (!text_differs(room->name, text))
                return room;
            // The first word match is kept while the search goes on, since an exact name in a
            // later bucket takes precedence. "First" means the order of the hash buckets.
            if (!by_word && name_matches_keywords(text, room->name))
                by_word = room;
        }
    return by_word;
}

// Finds a room by name, moves the user there and takes his pet along when it may go. Refusals
// before the gate appears return false; once it has appeared the skill is paid for, whatever the
// move brings.
bool clanskill_holy_gate(CHAR_DATA* ch, char* argument)
{
    if (war_forbids(ch, WAR_RULE_SUMMON, 0)) {
        write_to_char("Правилами турнира запрещено использовать 'holy gate'.\r\n", ch);
        return false;
    }
    char text[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_phrase(argument, text);
    if (!text[0]) {
        write_to_char("К чему ты хочешь перенестись?\r\n", ch);
        return false;
    }
    if (uint64_t(ch->affected_by) & AFF_CHARM)
        return false;
    ROOM_INDEX_DATA* target = holy_gate_find_room(ch, text);
    // The exit event is raised only when a target exists, and a true result from it stops the
    // journey.
    if (!target || EventExit(ch, "holy gate")) {
        write_to_char(NOTHING_CAME_OF_IT, ch);
        return false;
    }
    // Not null here: holy_gate_room_ok refuses a character without a room, so no target would have
    // been found.
    ROOM_INDEX_DATA* from = ch->in_room;
    if (ch->is_pc() && ch->pcdata && !(ch->pcdata->config & CONFIG_GUEST) && home_entry_forbidden(from, target, ch)) {
        write_to_char("Ты хочешь пойти в гости? Тогда включи опцию mansion guest в конфиге.\r\n", ch);
        return false;
    }
    // Decided before the move, while master and pet still share a room. The messages below depend
    // on the answer.
    CHAR_DATA* pet = ch->pet && !is_dead_or_invalid(ch->pet) && ch->pet->in_room == from && holy_gate_room_ok(ch->pet, target)
                         ? ch->pet
                         : nullptr;
    act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING,
        "{WВоздух{x уплотняется, и перед $ct появляются {Wс{Yи{wя{Wю{Yщ{wи{Wе в{Yр{wа{Yт{Wа{x.");
    act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING,
        "{WВоздух{x уплотняется, и перед тобой появляются {Wс{Yи{wя{Wю{Yщ{wи{Wе в{Yр{wа{Yт{Wа{x.");
    if (pet) {
        act(ch, nullptr, pet, TO_ROOM, POS_RESTING, "$ci входит в них, $Ci следует за ним.");
        act(ch, nullptr, pet, TO_CHAR | TO_SELF, POS_RESTING, "Ты входишь в них, $Ci следует за тобой.");
    } else {
        act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$ci входит в них.");
        act(ch, nullptr, nullptr, TO_CHAR | TO_SELF, POS_RESTING, "Ты входишь в них.");
    }
    // The destination may be replaced here, after the checks above, so the arrival room need not
    // be the one asked for.
    target = adrenaline_destination(ch, target);
    CHAR_DATA* mover = move_char(ch, target, HOLY_GATE_MOVE, nullptr);
    // The pet follows only if the user himself was the one moved and it still stands in the old
    // room. It goes to the user's actual room rather than to target.
    if (pet && mover == ch && !is_dead_or_invalid(pet) && pet->in_room == from)
        move_char(pet, ch->in_room, PET_FOLLOW_MOVE, nullptr);
    // The old room sees the gate vanish after the departures. The first character left there
    // serves as the actor; an empty room needs no message.
    if (from->people) {
        CHAR_DATA* someone = from->people;
        act(someone, nullptr, nullptr, TO_ALL, POS_RESTING,
            "{WВ{Yр{wа{Yт{Wа{x исчезают в {Yяркой вспышке{x, на мгновение ослепившей тебя.");
    }
    // The gate was opened, so a failed or fatal passage still returns true.
    if (!mover || is_dead_or_invalid(mover))
        return true;
    act(mover, nullptr, nullptr, TO_ALL, POS_RESTING, "{YВспышка света{x на мгновение ослепляет тебя.");
    if (mover->is_pc())
        run_with_copy(mover, do_look, "auto auto");
    // Traps come last, after the arrival message and the look, because they may harm the character
    // used by those steps.
    spring_room_traps(mover, true);
    return true;
}
