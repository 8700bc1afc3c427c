// Sustained spells: links of caster, target and spell on the list of the room
// where the spell was cast, cast again every combat round until they end.
#include "affects.h"

#include <algorithm>

#include "act.h"
#include "comm.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "magic.h"
#include "mem.h"
#include "service_standins.h"
#include "skills.h"
#include "util.h"
#include "wizard.h"

namespace {

// The lists being walked. Their links are only marked when they end (the
// caster cleared, the duration 0) and freed once the outermost walk is over,
// so a spell cast during a walk may end any link without pulling one from
// under the walk.
constexpr int MAX_WALKS = 10;
SUSTAINED_SPELL** walked_lists[MAX_WALKS];
int walk_count = 0;

bool is_walked(SUSTAINED_SPELL** list)
{
    for (int i = 0; i < walk_count; ++i)
        if (walked_lists[i] == list)
            return true;
    return false;
}

// Frees the ended links of a list nobody walks.
void sweep(SUSTAINED_SPELL*& list)
{
    if (is_walked(&list))
        return;
    SUSTAINED_SPELL** link = &list;
    while (*link) {
        SUSTAINED_SPELL* spell = *link;
        if (spell->caster) {
            link = &spell->next;
            continue;
        }
        *link = spell->next;
        delete spell;
    }
}

// Marks the list walked while it lives and sweeps it when the last walk of
// the list is over.
class ListWalk {
public:
    explicit ListWalk(SUSTAINED_SPELL*& list) : list_(list)
    {
        if (walk_count < MAX_WALKS) {
            walked_lists[walk_count++] = &list;
            counted_ = true;
        } else {
            log_bug("Sustained spells: too many nested walks");
        }
    }
    ~ListWalk()
    {
        if (!counted_)
            return;
        --walk_count;
        sweep(list_);
    }
    ListWalk(const ListWalk&) = delete;
    ListWalk& operator=(const ListWalk&) = delete;

private:
    SUSTAINED_SPELL*& list_;
    bool counted_ = false;
};

bool alive(const CHAR_DATA* ch)
{
    return ch && ch->valid && ch->position > POS_DEAD;
}

// Tells the end of the link while both parties are there to hear it and
// marks it ended; the walk or the caller frees it.
void end_link(SUSTAINED_SPELL* spell)
{
    CHAR_DATA* caster = spell->caster;
    CHAR_DATA* target = spell->target;
    spell->caster = nullptr;
    spell->duration = 0;
    if (!alive(caster) || !alive(target))
        return;
    // The skill's first wear-off text is the caster's, the second everyone
    // else's.
    if (spell->skill <= 0 || spell->skill >= MAX_SKILL)
        return;
    const SKILL_ENTRY& row = skill_table[spell->skill];
    if (row.wear_off && *row.wear_off)
        act(caster, nullptr, target, TO_CHAR | TO_SELF, POS_RESTING, "%s", row.wear_off);
    if (row.wear_off_room && *row.wear_off_room)
        act(caster, nullptr, target, TO_VICT | TO_OTHERS, POS_RESTING, "%s", row.wear_off_room);
}

template <typename Match>
void end_matching(SUSTAINED_SPELL*& list, Match match)
{
    ListWalk walk(list);
    for (SUSTAINED_SPELL* spell = list; spell; spell = spell->next)
        if (spell->caster && match(spell))
            end_link(spell);
}

const char* skill_name(int skill)
{
    return skill > 0 && skill < MAX_SKILL && skill_table[skill].name ? skill_table[skill].name : "";
}

// A null or 0 part matches any.
bool matches(const SUSTAINED_SPELL* spell, int skill, const CHAR_DATA* caster, const CHAR_DATA* target)
{
    return (!skill || spell->skill == skill) && (!caster || spell->caster == caster) &&
           (!target || spell->target == target);
}

bool together(const SUSTAINED_SPELL* spell)
{
    return spell->caster->in_room && spell->caster->in_room == spell->target->in_room;
}

// Whether the link is over: out of time, or a party gone or dead.
bool finished(const SUSTAINED_SPELL* spell)
{
    return spell->duration <= 0 || !alive(spell->caster) || !alive(spell->target);
}

} // namespace

SUSTAINED_SPELL* sustained_spell_add(SUSTAINED_SPELL*& list, CHAR_DATA* caster, CHAR_DATA* target, int skill,
                                     int duration, const char* message)
{
    if (!caster || !target)
        return nullptr;
    const int level = caster->magic_level();
    // Every later cast of the link counts again.
    if (caster->is_pc())
        fight_stats_add_casts(caster, -1);

    SUSTAINED_SPELL* spell = sustained_spell_find(list, skill, caster, target);
    if (!spell) {
        if (message)
            act(caster, nullptr, target, TO_ALL, POS_RESTING, "%s", message);
        spell = new (__FILE__, __LINE__) SUSTAINED_SPELL;
        spell->caster = caster;
        spell->target = target;
        spell->duration = duration;
        spell->level = level;
        spell->skill = skill;
        spell->next = list;
        list = spell;
        return spell;
    }
    if (spell->duration >= duration && spell->level >= level) {
        write_to_char("Тебе не удалось усилить свою магию.\r\n", caster);
        return nullptr;
    }
    act(caster, nullptr, nullptr, TO_CHAR, POS_RESTING,
        spell->level >= level ? "Ты продлил$a свои чары." : "Ты усилил$a свои чары.");
    spell->level = std::max(spell->level, level);
    spell->duration = std::max(spell->duration, duration);
    return spell;
}

SUSTAINED_SPELL* sustained_spell_find(SUSTAINED_SPELL* list, int skill, CHAR_DATA* caster, CHAR_DATA* target)
{
    for (SUSTAINED_SPELL* spell = list; spell; spell = spell->next) {
        // An ended link waits only to be freed.
        if (!spell->caster)
            continue;
        if (matches(spell, skill, caster, target))
            return spell;
    }
    return nullptr;
}

void sustained_spell_remove_matching(SUSTAINED_SPELL*& list, int skill, CHAR_DATA* caster, CHAR_DATA* target)
{
    end_matching(list, [&](const SUSTAINED_SPELL* spell) { return matches(spell, skill, caster, target); });
}

void sustained_spell_remove(SUSTAINED_SPELL*& list, SUSTAINED_SPELL* link)
{
    if (!link)
        return;
    end_matching(list, [link](const SUSTAINED_SPELL* spell) { return spell == link; });
}

void sustained_spells_drop_for(SUSTAINED_SPELL*& list, CHAR_DATA* ch)
{
    if (!ch)
        return;
    end_matching(list, [ch](const SUSTAINED_SPELL* spell) { return spell->caster == ch || spell->target == ch; });
}

void sustained_spells_keep_in_room(SUSTAINED_SPELL*& list, ROOM_INDEX_DATA* room)
{
    end_matching(list, [room](const SUSTAINED_SPELL* spell) {
        return !spell->target || spell->caster->in_room != room || spell->target->in_room != room;
    });
}

void sustained_spells_clear(SUSTAINED_SPELL*& list)
{
    if (is_walked(&list)) {
        // The walk frees them when it is done.
        for (SUSTAINED_SPELL* spell = list; spell; spell = spell->next) {
            spell->caster = nullptr;
            spell->target = nullptr;
            spell->duration = 0;
        }
        return;
    }
    while (list) {
        SUSTAINED_SPELL* spell = list;
        list = spell->next;
        delete spell;
    }
}

void sustained_spells_copy(SUSTAINED_SPELL*& destination, const SUSTAINED_SPELL* source)
{
    sustained_spells_clear(destination);
    SUSTAINED_SPELL** tail = &destination;
    while (*tail)
        tail = &(*tail)->next;
    for (; source; source = source->next) {
        SUSTAINED_SPELL* copy = new (__FILE__, __LINE__) SUSTAINED_SPELL(*source);
        copy->next = nullptr;
        *tail = copy;
        tail = &copy->next;
    }
}

void sustained_spells_update(SUSTAINED_SPELL*& list, int amount)
{
    {
        ListWalk walk(list);
        for (SUSTAINED_SPELL* spell = list; spell; spell = spell->next) {
            if (!spell->caster)
                continue;
            spell->duration -= amount;
            if (finished(spell) || !together(spell) ||
                ((skill_table[spell->skill].target & TAR_ATTACK) && attack_forbidden(spell->caster, spell->target, 1))) {
                spell->duration = 0;
                continue;
            }
            // The cast may end this link or any other; the walk keeps them.
            CHAR_DATA* caster = spell->caster;
            core_info("SustainedSpell", skill_name(spell->skill), nullptr, caster, spell->target, nullptr, nullptr,
                      caster->in_room, nullptr);
            {
                // Each re-cast rolls the power of elements for itself.
                PowerOfElementsRound round;
                CastContext cast(spell->skill, spell->level, caster, spell->target, AFFECT_FROM_ROOM);
                cast.invoke(0);
            }
            clear_core_info(false);
            if (caster->valid && caster->is_pc())
                fight_stats_add_casts(caster, 1);
        }
        // The walk is over; the links it dropped end now, in the words of
        // their spells when both parties can still hear them.
    }
    end_matching(list, finished);
}

bool burning_grounds_feed(SUSTAINED_SPELL*& list, CHAR_DATA* ch, int amount, int essence)
{
    if (amount <= 0 || !ch)
        return false;
    const int value = essence_first_value(essence);
    int change;
    if (value <= 12)
        change = -(amount / 10);
    else if (value >= 21)
        change = std::min(100, value * amount / 200);
    else
        return false;

    const int burning_grounds = skill_number("burning grounds");
    SUSTAINED_SPELL* fire = burning_grounds > 0 ? sustained_spell_find(list, burning_grounds, nullptr, ch) : nullptr;
    if (!fire)
        return false;
    if (change < 0 && -change >= fire->level) {
        sustained_spell_remove(list, fire);
        return true;
    }
    act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING,
        change < 0 ? "Огонь под $c-tt слабеет." : "Огонь под $c-tt вспыхивает ещё ярче!");
    fire->level += change;
    return true;
}
