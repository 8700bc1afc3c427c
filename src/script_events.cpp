/*
 * Hands game events to the script handlers kept on rooms, areas, characters and objects, and
 * reports whether a handler took the event. An entry point records the crash context, packs its
 * arguments into a list of ScriptValue and passes it to Event::Run, where handlers are picked by
 * event name, chance and filter; the first true result ends the event. Handlers can move or
 * destroy what they are called about, so the walks over rooms and inventories go through a copied
 * list and check each member again before its turn. An Event can have several owners, and one
 * released during its own run is deleted when the outermost run ends.
 */
#include "script_events.h"

#include <cstdlib>
#include <cstring>

#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "events.h"
#include "luavm.h"
#include "mem.h"
#include "mudstate.h"
#include "random.h"
#include "script_value.h"
#include "services.h"
#include "strutil.h"
#include "util.h"

namespace {

// A handler that failed or was stopped took the event: the players it was
// about learn that the script, not the game, refused them. The error itself
// is in the log and on wiznet.
void tell_script_failure(const Vector<ScriptValue>& args)
{
    // One player can be several of the arguments, for example both actor and victim, and should
    // read the notice once.
    Vector<CHAR_DATA*> told;
    for (const ScriptValue& arg : args) {
        CHAR_DATA* ch = arg.GetChar();
        if (!ch || !ch->is_pc() || is_dead_or_invalid(ch))
            continue;
        bool again = false;
        for (CHAR_DATA* earlier : told)
            again = again || earlier == ch;
        if (again)
            continue;
        told.push_back(ch);
        write_to_char(SCRIPT_FAILURE_NOTICE, ch);
    }
}
// The crash context of an entry point for the length of the call.
class EventSection {
public:
    // The context is set here and cleared by the destructor, so every return path of an entry
    // point clears it. Declare the section first, before any early return.
    EventSection(const char* section, const char* event, CHAR_DATA* ch, CHAR_DATA* victim, OBJ_DATA* obj,
                 ROOM_INDEX_DATA* room)
    {
        core_info(section, event, nullptr, ch, victim, obj, nullptr, room, nullptr);
    }
    ~EventSection() { clear_core_info(false); }
    // A copy would clear the context when it is destroyed, while the original call is still going
    // on.
    EventSection(const EventSection&) = delete;
    EventSection& operator=(const EventSection&) = delete;
};

bool events_enabled()
{
    // Asked anew for each event, so switching the service off stops the handlers without touching
    // their lists.
    return is_service_enabled("scripting_events");
}

// The type the filtered argument must have for a parameter kind. run_handlers checks it before
// passes_filter, whose casts of GetPointer depend on it. PARAM_NONE never gets here, as the caller
// tests for it first.
int required_type(int param_kind)
{
    switch (param_kind) {
    case PARAM_TEXT:
    case PARAM_SPELL:
    case PARAM_WAY:
        return SVT_STRING;
    case PARAM_OBJECT:
        return SVT_OBJ;
    case PARAM_HIT_PERCENT:
        return SVT_CHAR;
    default:
        return SVT_INT;
    }
}

bool passes_filter(const EVENT_SIGNATURE& row, const EventHandler& handler, const ScriptValue& arg)
{
    const char* param = handler.param.c_str();
    switch (row.param_kind) {
    case PARAM_TEXT:
    case PARAM_SPELL:
    case PARAM_WAY:
        // An empty parameter or "all" accepts everything. The comparison is case-sensitive, unlike
        // that of event names in run_handlers.
        return !*param || !strcmp(param, "all") || !strcmp(param, arg.GetString());
    case PARAM_OBJECT: {
        if (!*param || !strcmp(param, "all"))
            return true;
        OBJ_DATA* obj = static_cast<OBJ_DATA*>(arg.GetPointer());
        if (!obj)
            return false;
        // A numeric parameter is first tried as the prototype's vnum; when that does not match it
        // is still tried as a keyword below.
        if (is_number_text(param) && obj->prototype && obj->prototype->vnum == atoi(param))
            return true;
        return name_matches_keywords(param, obj->name);
    }
    case PARAM_HIT_PERCENT: {
        CHAR_DATA* ch = static_cast<CHAR_DATA*>(arg.GetPointer());
        // No maximum reads as no hit points at all.
        const int percent = ch && ch->max_hit > 0 ? int(int64_t(ch->hit) * 100 / ch->max_hit) : 0;
        return percent < atoi(param);
    }
    case PARAM_MIN_INT:
        // The threshold itself passes. An empty parameter reads as 0, so any value from zero up is
        // accepted.
        return arg.GetInt() >= atoi(param);
    default:
        return true;
    }
}

// Deleted handlers leave the list only here, after a whole walk.
void purge_deleted(Vector<EventHandler*>& handlers, int& count)
{
    // Goes backwards because erasing shifts only the later entries, which have been looked at
    // already. A negative event_index marks a handler as deleted.
    for (unsigned i = handlers.size(); i-- > 0;)
        if (handlers[i]->event_index < 0) {
            delete handlers[i];
            handlers.erase(i, 1);
            --count;
        }
}

bool char_in_room(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    return ch && ch->valid && ch->in_room == room;
}

Vector<OBJ_DATA*> carried_snapshot(CHAR_DATA* ch)
{
    // Copied because a handler may drop, give away or destroy an object and so change the
    // next_content chain in the middle of a walk.
    Vector<OBJ_DATA*> list;
    for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content)
        list.push_back(obj);
    return list;
}

// Offers the event to each carried object in turn until one takes it. The first argument is
// overwritten with the object, so args must come with a slot in front for it. The owner is checked
// before each turn, since an earlier handler may have taken the object away.
bool run_carried(const char* event, CHAR_DATA* ch, Vector<ScriptValue>& args)
{
    for (OBJ_DATA* obj : carried_snapshot(ch))
        if (obj->valid && obj->carried_by == ch && obj->events) {
            args[0] = ScriptValue(obj);
            if (obj->events->Run(event, args))
                return true;
        }
    return false;
}

Vector<ScriptValue> values(std::initializer_list<ScriptValue> list)
{
    Vector<ScriptValue> args;
    for (const ScriptValue& value : list)
        args.push_back(value);
    return args;
}

// Takes args by value, so that the result of values() can be passed directly. A null list counts
// as an event not taken.
bool run_list(Event* events, const char* event, Vector<ScriptValue> args)
{
    return events && events->Run(event, args);
}
} // namespace

// Adds an owner and returns the same pointer, null included. Each Share needs a Release of its
// own.
Event* Event::Share(Event* events)
{
    if (events)
        ++events->owners_;
    return events;
}

void Event::Release(Event* events)
{
    if (!events || --events->owners_ > 0)
        return;
    // A list in the middle of a run cannot be deleted under its own loop. It is only marked;
    // run_handlers then stops at its next step and Run does the deletion.
    if (events->running_)
        events->released_ = true;
    else
        delete events;
}

bool Event::Run(const char* event, Vector<ScriptValue>& args)
{
    if (!events_enabled())
        return false;
    // Counts runs and not just a flag, because a handler can cause another event on the same list.
    // Only the outermost run brings it back to 0.
    ++running_;
    const bool taken = run_handlers(event, args);
    // The result is already in a local variable, as no member may be touched after the deletion.
    // This also has to stay the last use of the object in the function.
    if (--running_ == 0 && released_)
        delete this;
    return taken;
}

bool Event::run_handlers(const char* event, Vector<ScriptValue>& args)
{
    InScriptScope in_script;
    // The size is read again on each pass and handlers are reached by index, so one appended by a
    // running handler is met in the same walk. The walk ends early once the last owner has let go
    // of the list.
    for (unsigned i = 0; i < handlers.size() && !released_; ++i) {
        EventHandler* handler = handlers[i];
        // Has to come before the table lookup below, which uses event_index as its subscript.
        if (handler->event_index < 0)
            continue;
        const EVENT_SIGNATURE& row = event_signature_table[handler->event_index];
        if (strcasecmp(row.name, event))
            continue;
        // A chance of 100 draws no random number. The draw comes before the filter, so it is also
        // spent on events the filter then rejects.
        if (handler->chance != 100 && random_percent() > handler->chance)
            continue;
        // A mismatch with the signature table is a mistake of the calling code and not of a
        // script, so it stops the program. The index is compared with the argument count before it
        // is used to read the type. Only events that have a matching handler get this far, so a
        // wrong call can go unnoticed until someone adds one.
        if (int(args.size()) != row.arg_count || row.param_kind > PARAM_MIN_INT ||
            (row.param_kind != PARAM_NONE &&
             (row.filtered_arg >= int(args.size()) || args[row.filtered_arg].GetType() != required_type(row.param_kind))))
            fatal_exit("Event::Run");
        if (row.param_kind != PARAM_NONE && !passes_filter(row, *handler, args[row.filtered_arg]))
            continue;
        ScriptValue result;
        // A handler is either a native callback or a Lua function called by name.
        if (handler->callback) {
            result = handler->callback(args);
        } else {
            const int status = LuaVM::CallFunctionArguments(handler->function.c_str(), args);
            // A status of 0 lets the event go on and 1 takes it. Anything above 1 is a failure,
            // which also takes the event, so the players concerned are told why nothing happened.
            if (status > 1)
                tell_script_failure(args);
            result = ScriptValue(status);
        }
        if (result.IsTrue() > 0)
            return true;
    }
    // Only the outermost run may purge: erasing in a nested run would shift the entries under the
    // loops outside it. A handler that takes the event returns before this point, so deleted
    // entries then wait for a later run that goes to the end.
    if (!released_ && running_ == 1)
        purge_deleted(handlers, count);
    return false;
}

// This and the three shortcuts below pass the record as the only argument, so the event's row in
// the signature table must have an arg_count of 1.
bool Event::RunChar(const char* event, CHAR_DATA* ch)
{
    return run_list(this, event, values({ScriptValue(ch)}));
}

bool Event::RunObj(const char* event, OBJ_DATA* obj)
{
    return run_list(this, event, values({ScriptValue(obj)}));
}

bool Event::RunRoom(const char* event, ROOM_INDEX_DATA* room)
{
    return run_list(this, event, values({ScriptValue(room)}));
}

bool Event::RunArea(const char* event, AREA_DATA* area)
{
    return run_list(this, event, values({ScriptValue(area)}));
}

// Offers the event to the room, then to the objects lying in it, then to each person followed by
// what that person carries, and stops at the first that takes it. The caller puts the room in
// args[0]; that slot is replaced by each object or character in turn, while the other arguments
// stay.
bool all_events_in_room(const char* event, ROOM_INDEX_DATA* room, Vector<ScriptValue>& args)
{
    if (!events_enabled() || !room)
        return false;
    if (room->events && room->events->Run(event, args))
        return true;
    // The objects are copied before their handlers run, and the people only after that, so the
    // second list reflects whatever the objects' handlers have changed.
    Vector<OBJ_DATA*> objects;
    for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content)
        objects.push_back(obj);
    for (OBJ_DATA* obj : objects)
        if (obj->valid && obj->in_room == room && obj->events) {
            args[0] = ScriptValue(obj);
            if (obj->events->Run(event, args))
                return true;
        }
    Vector<CHAR_DATA*> people;
    for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room)
        people.push_back(ch);
    for (CHAR_DATA* ch : people) {
        if (!char_in_room(ch, room))
            continue;
        if (ch->events) {
            args[0] = ScriptValue(ch);
            if (ch->events->Run(event, args))
                return true;
        }
        // Checked a second time because the character's own handler may just have moved or
        // destroyed him.
        if (char_in_room(ch, room) && run_carried(event, ch, args))
            return true;
    }
    return false;
}

bool AllEventsInRoom(ROOM_INDEX_DATA* room, CHAR_DATA* speaker, const char* text)
{
    EventSection section("AllEventsInRoom", "SPEECH", speaker, nullptr, nullptr, room);
    // The room in front is the first listener; all_events_in_room puts the others in the same
    // place.
    Vector<ScriptValue> args = values({ScriptValue(room), ScriptValue(speaker), ScriptValue(text)});
    return all_events_in_room("SPEECH", room, args);
}

bool AllEventsInRoom2(const char* event, ROOM_INDEX_DATA* room, CHAR_DATA* actor, const char* words,
                      const char* argument)
{
    EventSection section("AllEventsInRoom2", event, actor, nullptr, nullptr, room);
    Vector<ScriptValue> args =
        values({ScriptValue(room), ScriptValue(actor), ScriptValue(words), ScriptValue(argument)});
    return all_events_in_room(event, room, args);
}

bool AllEventsInRoom3(ROOM_INDEX_DATA* room, CHAR_DATA* caster, const char* spell, const char* target, int level,
                      CHAR_DATA* victim, OBJ_DATA* obj)
{
    EventSection section("AllEventsInRoom3", "CASTSPELL", caster, victim, obj, room);
    Vector<ScriptValue> args = values({ScriptValue(room), ScriptValue(caster), ScriptValue(spell),
                                       ScriptValue(target), ScriptValue(level), ScriptValue(victim),
                                       ScriptValue(obj)});
    return all_events_in_room("CASTSPELL", room, args);
}

bool AllEventsInRoom4(ROOM_INDEX_DATA* room, CHAR_DATA* caster, const char* word, const char* argument, int level)
{
    EventSection section("AllEventsInRoom4", "CASTNEW", caster, nullptr, nullptr, room);
    Vector<ScriptValue> args = values(
        {ScriptValue(room), ScriptValue(caster), ScriptValue(word), ScriptValue(argument), ScriptValue(level)});
    return all_events_in_room("CASTNEW", room, args);
}

bool AllEventsInRoom5(ROOM_INDEX_DATA* room, CHAR_DATA* actor, const char* social, CHAR_DATA* victim,
                      const char* argument)
{
    EventSection section("AllEventsInRoom5", "SOCIAL", actor, victim, nullptr, room);
    Vector<ScriptValue> args = values(
        {ScriptValue(room), ScriptValue(actor), ScriptValue(social), ScriptValue(victim), ScriptValue(argument)});
    return all_events_in_room("SOCIAL", room, args);
}

// Runs the handlers of the room's area, yet the first argument is the room and not the area.
bool AreaEvent(const char* event, ROOM_INDEX_DATA* room, CHAR_DATA* actor, const char* text, const char* second)
{
    EventSection section("AreaEvent", event, actor, nullptr, nullptr, room);
    if (!room || !room->area || !room->area->events)
        return false;
    Vector<ScriptValue> args = values({ScriptValue(room), ScriptValue(actor), ScriptValue(text)});
    // The call has three arguments, or four when second is given. Which form is right depends on
    // the arg_count of the event in the signature table.
    if (second)
        args.push_back(ScriptValue(second));
    return room->area->events->Run(event, args);
}

bool RoomEvent(const char* event, ROOM_INDEX_DATA* room, CHAR_DATA* ch, const char* text)
{
    EventSection section("RoomEvent", event, ch, nullptr, nullptr, room);
    return room && run_list(room->events, event, values({ScriptValue(room), ScriptValue(ch), ScriptValue(text)}));
}

// Only the victim's handlers run; the killer is just an argument to them.
bool CharEvent(const char* event, CHAR_DATA* victim, CHAR_DATA* killer)
{
    EventSection section("CharEvent", event, victim, killer, nullptr, nullptr);
    return victim && run_list(victim->events, event, values({ScriptValue(victim), ScriptValue(killer)}));
}

bool CharEvent4(const char* event, CHAR_DATA* mobile, CHAR_DATA* giver, int64_t amount)
{
    EventSection section("CharEvent4", event, mobile, giver, nullptr, nullptr);
    // The amount is 64 bits wide and goes in through WideInt, unlike the plain int values of the
    // other entry points.
    return mobile && run_list(mobile->events, event,
                              values({ScriptValue(mobile), ScriptValue(giver), ScriptValue::WideInt(amount)}));
}

bool CharEvent3(const char* event, CHAR_DATA* mobile, CHAR_DATA* giver, OBJ_DATA* obj)
{
    EventSection section("CharEvent3", event, mobile, giver, obj, nullptr);
    return mobile &&
           run_list(mobile->events, event, values({ScriptValue(mobile), ScriptValue(giver), ScriptValue(obj)}));
}

// The attacker's handlers come first, and if they take the event the victim's are not asked. Both
// get the same arguments, so the first value is the attacker even when the victim's handlers run.
bool CharEvent3Damage(CHAR_DATA* attacker, CHAR_DATA* victim, int damage, const char* damage_type)
{
    EventSection section("CharEvent3", "DAMAGE", attacker, victim, nullptr, nullptr);
    Vector<ScriptValue> args =
        values({ScriptValue(attacker), ScriptValue(victim), ScriptValue(damage), ScriptValue(damage_type)});
    if (attacker && attacker->events && attacker->events->Run("DAMAGE", args))
        return true;
    // Damage done to oneself is one event, not two.
    return victim && victim != attacker && victim->events && victim->events->Run("DAMAGE", args);
}

// Offers the event to everyone in the actor's room, the actor included. The caller passes the
// arguments without the listener: a slot for it is inserted in front, so the caller's list comes
// back one longer and cannot be passed again as it is.
bool AllCharsEvent(const char* event, CHAR_DATA* actor, Vector<ScriptValue>& args)
{
    EventSection section("AllCharsEvent", event, actor, nullptr, nullptr, actor ? actor->in_room : nullptr);
    if (!actor || !actor->in_room)
        return false;
    // Kept from the start, since a handler may move the actor; the others are still checked
    // against the room where the event happened.
    ROOM_INDEX_DATA* room = actor->in_room;
    args.insert(0, ScriptValue(actor));
    Vector<CHAR_DATA*> people;
    for (CHAR_DATA* ch = room->people; ch; ch = ch->next_in_room)
        people.push_back(ch);
    for (CHAR_DATA* ch : people)
        if (ch->valid && ch->events && ch->in_room == room) {
            args[0] = ScriptValue(ch);
            if (ch->events->Run(event, args))
                return true;
        }
    return false;
}

bool AllCharObjsEvent(const char* event, CHAR_DATA* ch, Vector<ScriptValue>& args)
{
    EventSection section("AllCharObjsEvent", event, ch, nullptr, nullptr, nullptr);
    if (!ch)
        return false;
    // Only makes the slot in front; run_carried replaces it with each object before a call.
    args.insert(0, ScriptValue(ch));
    return run_carried(event, ch, args);
}

// Asks the attacker's handlers, the attacker's objects, the victim's objects and finally the room,
// and stops at the first that takes the attack. The victim's own handlers are not part of this
// event.
bool EventAttack(CHAR_DATA* attacker, CHAR_DATA* victim)
{
    EventSection section("EventAttack", "ATTACK", attacker, victim, nullptr, nullptr);
    if (!events_enabled() || !attacker)
        return false;
    if (run_list(attacker->events, "ATTACK", values({ScriptValue(attacker), ScriptValue(victim)})))
        return true;
    Vector<ScriptValue> args = values({ScriptValue(attacker), ScriptValue(victim)});
    if (AllCharObjsEvent("ATTACK", attacker, args))
        return true;
    if (victim) {
        // Built again because the call above inserted a value: the two arguments had become three,
        // and a second insertion would make four.
        args = values({ScriptValue(attacker), ScriptValue(victim)});
        if (AllCharObjsEvent("ATTACK", victim, args))
            return true;
    }
    // Read only now, so it is the room the attacker is in after the handlers above have run.
    ROOM_INDEX_DATA* room = attacker->in_room;
    return room && run_list(room->events, "ATTACK",
                            values({ScriptValue(room), ScriptValue(attacker), ScriptValue(victim)}));
}

// Unlike EventAttack it reports nothing to the caller: a handler that takes the event only keeps
// the later ones from running. The victim's objects are not asked.
void EventFight(CHAR_DATA* attacker, CHAR_DATA* victim)
{
    EventSection section("EventFight", "FIGHT", attacker, victim, nullptr, nullptr);
    if (!events_enabled() || !attacker)
        return;
    if (run_list(attacker->events, "FIGHT", values({ScriptValue(attacker), ScriptValue(victim)})))
        return;
    // Tested after each step, because a handler may have destroyed one of the two or moved them
    // apart. With no victim it is false, so only the attacker's own handlers run.
    auto together = [&] {
        return attacker->valid && victim && victim->valid && attacker->in_room && attacker->in_room == victim->in_room;
    };
    if (!together())
        return;
    Vector<ScriptValue> args = values({ScriptValue(attacker), ScriptValue(victim)});
    if (AllCharObjsEvent("FIGHT", attacker, args) || !together())
        return;
    ROOM_INDEX_DATA* room = attacker->in_room;
    run_list(room->events, "FIGHT", values({ScriptValue(room), ScriptValue(attacker), ScriptValue(victim)}));
}

bool EventExit(CHAR_DATA* ch, const char* way)
{
    EventSection section("EventExit", "EXIT", ch, nullptr, nullptr, ch ? ch->in_room : nullptr);
    if (!events_enabled() || !ch || !ch->in_room)
        return false;
    Vector<ScriptValue> args = values({ScriptValue(ch), ScriptValue(way)});
    if (AllCharsEvent("EXIT", ch, args))
        return true;
    // Read again after the characters' handlers, which may have moved ch to another room or out of
    // any, hence the null test below.
    ROOM_INDEX_DATA* room = ch->in_room;
    return room && run_list(room->events, "EXIT", values({ScriptValue(room), ScriptValue(ch), ScriptValue(way)}));
}

// Only the characters in the room are asked, not the room's own handlers. A character who is in no
// room is turned away by AllCharsEvent.
bool EventGreet(CHAR_DATA* ch, const char* way)
{
    EventSection section("EventGreet", "GREET", ch, nullptr, nullptr, ch ? ch->in_room : nullptr);
    if (!events_enabled() || !ch)
        return false;
    Vector<ScriptValue> args = values({ScriptValue(ch), ScriptValue(way)});
    return AllCharsEvent("GREET", ch, args);
}

// In this and the other ObjEvent functions only the object's own handlers run, and the object is
// the first argument. They differ in what follows it, which must agree with the event's row in the
// signature table.
bool ObjEvent(const char* event, OBJ_DATA* obj, CHAR_DATA* ch)
{
    EventSection section("ObjEvent", event, ch, nullptr, obj, nullptr);
    return obj && run_list(obj->events, event, values({ScriptValue(obj), ScriptValue(ch)}));
}

bool ObjEvent2(const char* event, OBJ_DATA* obj, CHAR_DATA* ch, OBJ_DATA* other)
{
    EventSection section("ObjEvent2", event, ch, nullptr, obj, nullptr);
    return obj && run_list(obj->events, event, values({ScriptValue(obj), ScriptValue(ch), ScriptValue(other)}));
}

bool ObjEvent3(const char* event, OBJ_DATA* obj, CHAR_DATA* giver, CHAR_DATA* receiver)
{
    EventSection section("ObjEvent3", event, giver, receiver, obj, nullptr);
    return obj &&
           run_list(obj->events, event, values({ScriptValue(obj), ScriptValue(giver), ScriptValue(receiver)}));
}

bool ObjEvent4(const char* event, OBJ_DATA* obj, int damage)
{
    // No character takes part in this event, so the crash context holds the object alone.
    EventSection section("ObjEvent4", event, nullptr, nullptr, obj, nullptr);
    return obj && run_list(obj->events, event, values({ScriptValue(obj), ScriptValue(damage)}));
}

bool ObjEvent5(const char* event, OBJ_DATA* obj, CHAR_DATA* ch, const char* position)
{
    EventSection section("ObjEvent5", event, ch, nullptr, obj, nullptr);
    return obj &&
           run_list(obj->events, event, values({ScriptValue(obj), ScriptValue(ch), ScriptValue(position)}));
}
