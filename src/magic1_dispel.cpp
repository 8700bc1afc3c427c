// Bodies of the spells that take magic away: cancellation, dispel magic and
// remove curse.
#include "act.h"
#include "adventure.h"
#include "character.h"
#include "clans.h"
#include "comm.h"
#include "cure_spells.h"
#include "effects.h"
#include "fight_rules.h"
#include "group.h"
#include "iterator_stack.h"
#include "manuals.h"
#include "mem.h"
#include "protect_spells.h"
#include "skills.h"
#include "spell_classes.h"
#include "spells.h"

namespace {

constexpr const char* TINGLE = "Ты чувствуешь короткое покалывание.\r\n";
constexpr const char* NOTHING_CAME_OF_IT = "У тебя ничего не получилось.\r\n";

// Objects a remove curse reaches on a character: cursed, not to be dropped or
// not to be taken off; never those that refuse it or a shop's stock.
constexpr int64_t CURSED_OBJECT = ITEM_CURSE | ITEM_NODROP | ITEM_NOREMOVE;
constexpr int64_t NEVER_UNCURSED = ITEM_NOUNCURSE | ITEM_INVENTORY;

// A text to the caster about the victim ($C) or an object ($p), when the
// source speaks.
void act_speaking(CHAR_DATA* caster, OBJ_DATA* obj, CHAR_DATA* victim, int source, const char* text)
{
    if (caster && speaking_text_shown(source))
        act(caster, obj, victim, TO_CHAR | TO_SELF, POS_RESTING, "%s", text);
}

// The victim's spells against a dispel of the level; a victim who lost
// nothing feels only a tingle.
void dispel_victim(int level, CHAR_DATA* caster, CHAR_DATA* victim, int source)
{
    if (dispel_char_spells(caster, victim, level, source))
        note_attacker_level(caster, victim, false);
    else
        write_to_awake_char(TINGLE, victim);
}

// Lifts no-drop and no-remove off the object unless it holds them too
// firmly.
void uncurse_object(int level, CHAR_DATA* caster, OBJ_DATA* obj, int source)
{
    if ((obj->extra_flags & ITEM_NOUNCURSE) || dispel_resists(level + 2, obj->level, AFFECT_FROM_QUEST)) {
        act_speaking(caster, obj, nullptr, source, "У тебя не получилось расколдовать $o4.");
        return;
    }
    obj->extra_flags &= ~(ITEM_NODROP | ITEM_NOREMOVE);
    if (CHAR_DATA* carrier = obj->carried_by) {
        act(carrier, obj, nullptr, TO_CHAR, POS_RESTING, "Тво$fе|й|я|и| $p свет$fится|ится|ится|ятся| голубым.");
        act(carrier, obj, nullptr, TO_ROOM, POS_RESTING, "$p $cr свет$fится|ится|ится|ятся| голубым.");
        return;
    }
    obj->show_message(nullptr, "$p свет$fится|ится|ится|ятся| голубым.");
}

// In a safe room a stranger may be helped only by his clan: a player
// caster of his clan, or a healer mobile on its own.
bool may_help_in_safe_room(CHAR_DATA* caster, CHAR_DATA* victim, int source)
{
    if (!caster || !victim->in_room || !(victim->in_room->room_flags & ROOM_SAFE) || victim->is_npc() ||
        in_same_group(caster, victim))
        return true;
    const bool allowed = caster->is_npc() ? (caster->act & ACT_HEALER) && !caster->master
                                          : in_same_clan(caster, victim);
    if (!allowed)
        tell_speaking(caster, source, "Здесь это можно кастовать только на членов твоего клана или группы.\r\n");
    return allowed;
}

// Whether the caster reaches for the victim's cursed belongings: a player
// lifting his own curse never does.
bool reaches_belongings(CHAR_DATA* caster, CHAR_DATA* victim)
{
    if (!caster || caster == victim)
        return false;
    return !attack_forbidden(caster, victim, 1) || in_same_group(caster, victim) || caster->is_npc() ||
           victim->is_npc() || (victim->pcdata && (victim->pcdata->config & CONFIG_CANCEL));
}

void uncurse_char(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, int source, CastContext& cast)
{
    if (!may_help_in_safe_room(caster, victim, source))
        return;

    bool failed = false;
    const int at = victim->affected.find(gsn_curse);
    if (at >= 0) {
        if (caster && attack_forbidden(caster, victim, 1) && victim->has_adrenaline()) {
            write_to_char(NOTHING_CAME_OF_IT, caster);
            return;
        }
        const int origin = victim->affected[unsigned(at)].origin;
        if (!(origin & AFFECT_UNDISPELLABLE)) {
            if (victim->try_dispel(caster, gsn_curse, level, nullptr, nullptr)) {
                quest_on_spell(caster, victim, gsn_curse, uint64_t(origin), false);
                return;
            }
            failed = true;
        }
    }

    if (reaches_belongings(caster, victim)) {
        OBJ_DATA* cursor;
        IteratorGuard<OBJ_DATA> walk(contents_iterators, cursor, victim->carrying);
        while (cursor) {
            OBJ_DATA* obj = cursor;
            cursor = obj->next_content;
            if (!(obj->extra_flags & CURSED_OBJECT) || (obj->extra_flags & NEVER_UNCURSED))
                continue;
            const int64_t before = obj->extra_flags;
            cast.cast_on_obj(skill, level - 2, obj);
            if (is_dead_or_invalid(caster))
                return;
            // One object a cast; a charm that holds ends it as a failure.
            if (obj->valid && obj->extra_flags != before)
                return;
            failed = true;
            break;
        }
    }

    if (!caster)
        return;
    if (failed)
        write_to_char(NOTHING_CAME_OF_IT, caster);
    else
        act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "На $C-t6 нет проклятия (или нельзя помочь).");
}

} // namespace

// ---------------------------------------------------------------------------
// Cancellation

constinit const Class_spell_cancellation Class_spell_cancellation::object{};

void Class_spell_cancellation::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    dispel_char_spells(caster, victim, level + 2, source);
}

// ---------------------------------------------------------------------------
// Dispel magic

constinit const Class_spell_dispel_magic Class_spell_dispel_magic::object{};

void Class_spell_dispel_magic::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!victim || !valid_skill(skill))
        return;
    cast.provoke_victim();
    if (is_dead_or_invalid(victim))
        return;
    bool saved = skill_saving_throw(level, caster, victim, skill, source);
    // Ancient knowledge of the spell gets past a first resistance.
    if (saved && caster && use_ancient_knowledge(caster, skill, true))
        saved = skill_saving_throw(level, caster, victim, skill, source);
    if (!saved) {
        dispel_victim(level, caster, victim, source);
        return;
    }
    write_to_awake_char(TINGLE, victim);
    tell_spell_failed(caster, source);
}

// ---------------------------------------------------------------------------
// Remove curse

constinit const Class_spell_remove_curse Class_spell_remove_curse::object{};

void Class_spell_remove_curse::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                       int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    if (!valid_skill(skill))
        return;
    if (obj) {
        if (obj->extra_flags & ITEM_CURSE) {
            // An evil thing is cleansed the way a blessing cleanses it.
            const CastFunctor& bless = Class_spell_bless::object;
            if (bless.precheck(skill, level, caster, victim, obj, source, room, cast))
                bless.perform(skill, level, caster, victim, obj, source, room, cast);
            return;
        }
        if (obj->extra_flags & (ITEM_NODROP | ITEM_NOREMOVE)) {
            uncurse_object(level, caster, obj, source);
            return;
        }
        act_speaking(caster, obj, nullptr, source, "$p не заколдован$b.");
        return;
    }
    if (victim)
        uncurse_char(skill, level, caster, victim, source, cast);
}
