/*
 * Turns the game's DAMAGE event into a list of blows that a test can query. The constructor
 * publishes the instance in a file-wide pointer, because the handlers are template functions that
 * carry only a slot number. watch() hangs one such handler on a character's event list, and the
 * handler passes its slot and the event's arguments to record(), which filters and stores them.
 * The destructor takes the handlers off again.
 */
#include "support/damage_watch.h"

#include <algorithm>
#include <cassert>

#include "events.h"
#include "mem.h"
#include "script_value.h"

namespace {

constexpr int SLOTS = 16;
DamageWatch* active = nullptr;

// The event runs on the attacker's list and then on the victim's; each
// watched character has its own handler, which keeps only the blows it takes.
template <int N>
ScriptValue on_damage(const Vector<ScriptValue>& args)
{
    if (active)
        active->record(N, args[0].GetChar(), args[1].GetChar(), args[2].IsTrue(), args[3].GetString());
    return ScriptValue(0);
}

// Builds a table with one on_damage instance per slot, so that a slot known only at run time picks
// a compile-time handler: slot 2 gives on_damage<2>. The slot must be below SLOTS.
template <int... N>
constexpr EventCallback callback_of(int slot, std::integer_sequence<int, N...>)
{
    constexpr EventCallback table[] = {on_damage<N>...};
    return table[slot];
}

EventCallback callback(int slot)
{
    return callback_of(slot, std::make_integer_sequence<int, SLOTS>());
}

} // namespace

DamageWatch::DamageWatch()
{
    assert(!active && "one damage watch at a time");
    active = this;
}

DamageWatch::~DamageWatch()
{
    // Cleared first, so a handler that still runs during the teardown records nothing.
    active = nullptr;
    for (size_t i = 0; i < watched_.size(); ++i) {
        Watched& w = watched_[i];
        if (!w.ch->valid)
            continue; // its record frees the list
        if (w.ch->events != w.events) {
            if (w.own_events)
                Event::Release(w.events); // a test put its own list in place
            continue;
        }
        if (w.own_events) {
            w.ch->events = nullptr;
            Event::Release(w.events);
        } else {
            // The index finds the handler that watch() registered, because watched_ only grows and
            // an entry's position is its slot.
            w.events->RemoveEventCallback("DAMAGE", callback(int(i)));
        }
    }
}

void DamageWatch::watch(CHAR_DATA* victim)
{
    for (const Watched& w : watched_)
        if (w.ch == victim)
            return;
    assert(watched_.size() < size_t(SLOTS));
    // Remembers who made the list: one made here is released as a whole at the end, while one that
    // was already there only loses the handler.
    const bool own = !victim->events;
    if (own)
        victim->events = NEW_RECORD Event(EVENTS_MOBILE);
    // The size before the push_back is the index the new entry gets on the next line.
    victim->events->AddEventCallback("DAMAGE", 100, "", callback(int(watched_.size())));
    watched_.push_back({victim, victim->events, own});
}

void DamageWatch::record(int slot, CHAR_DATA* attacker, CHAR_DATA* victim, int amount, const char* source)
{
    // If watched A hits watched B, A's handler sees B as the victim and drops the blow, so B's
    // handler stores it just once.
    if (slot < int(watched_.size()) && watched_[size_t(slot)].ch == victim) {
        blows_.push_back({attacker, victim, amount, source ? source : ""});
        if (on_blow)
            on_blow(blows_.back());
    }
}

std::vector<DealtDamage> DamageWatch::blows_to(CHAR_DATA* victim) const
{
    std::vector<DealtDamage> found;
    for (const DealtDamage& blow : blows_)
        if (blow.victim == victim)
            found.push_back(blow);
    return found;
}

std::vector<CHAR_DATA*> DamageWatch::strikers_of(CHAR_DATA* victim) const
{
    std::vector<CHAR_DATA*> found;
    for (const DealtDamage& blow : blows_)
        if (blow.victim == victim && std::find(found.begin(), found.end(), blow.attacker) == found.end())
            found.push_back(blow.attacker);
    return found;
}
