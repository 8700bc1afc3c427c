// The lycanthropes' illusions: the ten spells, and the hooks through which
// a double, an ephemeral body, a web and false wounds deceive blows, walks
// and looks.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "act.h"
#include "act_obj.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "extra.h"
#include "fight_blows.h"
#include "fight_damage.h"
#include "fight_rules.h"
#include "forms_powers.h"
#include "grammar.h"
#include "illusion_spells.h"
#include "learning.h"
#include "magic.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "spell_classes.h"
#include "spells.h"
#include "stats.h"
#include "tables.h"
#include "util.h"

namespace {

// The two vnums do double duty: they pick the prototype an illusion is made from, and they are the
// mark by which is_illusory_creature and is_illusory_object know one afterwards.
constexpr int ILLUSORY_MOBILE_VNUM = 8;
constexpr int ILLUSORY_OBJECT_VNUM = 26;
constexpr int ILLUSORY_OBJECTS_PER_ROOM = 2;
constexpr int ILLUSORY_CREATURES_PER_ROOM = 2;
constexpr int ABSORBED_LIMIT = 3;
constexpr int DOUBLE_SECONDS = 16;
// No row gives ephemerality a duration: it lasts as long as the other
// self illusions.
constexpr int EPHEMERALITY_TICKS = 10;
// The roll at which the double steps in: 65 leaves the victim to take the blow, 66 sends it to the
// double. Raising the number makes the double weaker.
constexpr int DOUBLE_TAKES_FROM = 66;
constexpr int WEB_FIGHTER_HOLDS = 50;

// An object hidden in its carrier's body.
constexpr int64_t ITEM_ABSORBED = ITEM_ARCANE;

// The prototypes of the illusions, looked up on first use.
MOB_INDEX_DATA* illusory_mobile_proto = nullptr;
OBJ_INDEX_DATA* illusory_object_proto = nullptr;

// The pointer stays cached between calls, so the end of a prototype has to be reported to
// illusion_prototype_gone, or the next hologram would use a dead pointer. A failed lookup leaves
// null, is tried again on the next call, and must be handled by the caller.
MOB_INDEX_DATA* illusory_mobile()
{
    if (!illusory_mobile_proto)
        illusory_mobile_proto = get_mob_index(ILLUSORY_MOBILE_VNUM);
    return illusory_mobile_proto;
}

OBJ_INDEX_DATA* illusory_object()
{
    if (!illusory_object_proto)
        illusory_object_proto = get_obj_index(ILLUSORY_OBJECT_VNUM);
    return illusory_object_proto;
}

bool is_illusory_object(const OBJ_DATA* obj)
{
    return obj->prototype && obj->prototype->vnum == ILLUSORY_OBJECT_VNUM;
}

bool is_illusory_creature(const CHAR_DATA* ch)
{
    return ch->is_npc() && ch->prototype && ch->prototype->vnum == ILLUSORY_MOBILE_VNUM;
}

// The self illusions: one affect bit for the row's duration; the first
// text to everyone when it took, else the second to the caster.
void self_illusion(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, int source, int ticks,
                   uint64_t bit, const char* done, const char* already)
{
    if (!victim || !valid_skill(skill))
        return;
    // True means the affect was taken. With no caster the victim stands in as the actor of the
    // message, and a refusal then passes in silence.
    if (char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, ticks, level, {{APPLY_AFFECT_BITS, int64_t(bit)}})) {
        act(caster ? caster : victim, nullptr, victim, TO_ALL, POS_RESTING, "%s", done);
        return;
    }
    if (caster)
        act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "%s", already);
}

// Walks only what is carried directly, not the contents of containers. Potions and pills are free:
// with two hidden rings and five hidden potions the count is 2.
int absorbed_count(CHAR_DATA* ch)
{
    const bool morphed = ch->is_morphed();
    int count = 0;
    for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content) {
        if (!(obj->extra_flags & ITEM_ABSORBED) || obj->item_type == ITEM_POTION || obj->item_type == ITEM_PILL)
            continue;
        // Worn things are part of an animal body anyway.
        if (morphed && obj->wear_loc != WEAR_NONE)
            continue;
        ++count;
    }
    return count;
}

void copy_extra_descriptions(EXTRA_DESCR_DATA*& into, const EXTRA_DESCR_DATA* from)
{
    // With A, B, C in the source, C is set first, then B, then A, and the new list reads A, B, C
    // again.
    std::vector<const EXTRA_DESCR_DATA*> order;
    for (const EXTRA_DESCR_DATA* ed = from; ed; ed = ed->next)
        order.push_back(ed);
    // Each new record goes to the head: the last first keeps the order.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        extra_descr_set(into, (*it)->keyword, (*it)->description);
}

void hologram_of_object(int level, CHAR_DATA* caster, OBJ_DATA* target, int source)
{
    ROOM_INDEX_DATA* room = caster->in_room;
    OBJ_INDEX_DATA* proto = illusory_object();
    if (!room || !proto) {
        tell_spell_failed(caster, source);
        return;
    }
    // The illusions already lying in the room are counted whoever made them, and before a new
    // object exists that would have to be destroyed on refusal.
    int made = 0;
    for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content)
        if (is_illusory_object(obj))
            ++made;
    if (made >= ILLUSORY_OBJECTS_PER_ROOM) {
        tell_speaking(caster, source, "Не получилось.\r\n");
        return;
    }
    OBJ_DATA* copy = create_object(proto, level, false);
    if (!copy)
        return;
    // The texts as they stand: the prototype's own keywords would give the
    // illusion away.
    replace_string(copy->name, target->name);
    replace_string(copy->short_descr, target->short_descr);
    replace_string(copy->long_descr, target->long_descr);
    copy->description = target->description;
    copy->gender = target->gender;
    copy_extra_descriptions(copy->extra_descr, target->extra_descr);
    copy->weight = target->weight;
    // A timer of 0 would never run out.
    copy->timer = std::max(1, level / 10);
    // The copy enters the room only when its texts and timer are complete. At level 45 the timer
    // is 4; at level 7 the division gives 0 and the minimum of 1 applies.
    copy->into_room(room);
    act(caster, target, nullptr, TO_ALL, POS_RESTING, "$c-Ti создае$yшь|т| иллюзию $or.");
}

void hologram_of_creature(CHAR_DATA* caster, CHAR_DATA* target, int source)
{
    // What the illusion looks like: a mobile's own texts, a player's form.
    const CHAR_COMMON* look = target->is_npc() ? static_cast<CHAR_COMMON*>(target)
                              : target->is_morphed() ? static_cast<CHAR_COMMON*>(target->form)
                                                     : nullptr;
    // `look` is null just for a player in its own shape, whose likeness is refused. A mobile
    // without a prototype is refused with the same words.
    if (!look || (target->is_npc() && !target->prototype)) {
        tell_speaking(caster, source, "Нельзя создать иллюзию обычного игрока.\r\n");
        return;
    }
    // The caster has already been told which limit was hit, so nothing is added here. Passing this
    // test also means that caster->in_room is set, which the spawn below relies on.
    if (!illusion_allowed(caster, source))
        return;
    MOB_INDEX_DATA* proto = illusory_mobile();
    if (!proto) {
        tell_spell_failed(caster, source);
        return;
    }
    CHAR_DATA* copy = caster->spawn_owned_mobile(proto, caster->in_room);
    if (!copy)
        return;
    replace_string(copy->name, look->name);
    replace_string(copy->short_descr, look->short_descr);
    replace_string(copy->long_descr, look->long_descr);
    copy->description = look->description;
    // The texts come from `look`, but sex, form flags and affects come from the character itself,
    // also when the target is a player in an animal form.
    copy->sex = target->sex;
    copy->true_sex = target->true_sex;
    copy->form_flags = target->form_flags & ~FORM_ANIMAL;
    copy->affected = target->affected;
    // Called after the affect list is replaced; run any earlier it would see the list the mobile
    // was spawned with.
    copy->recalc();
    act(caster, nullptr, target, TO_ALL, POS_RESTING, "$c-Ti создае$yшь|т| иллюзию $Cr.");
}

// The words after the target's name, without leading blanks and colours.
std::string hallucination_text(const std::string& argument)
{
    // split_first_word takes a writable buffer, so it works on a copy. `rest` may point into that
    // copy, and `text` is therefore made while `words` is still alive.
    std::string words = argument;
    char name[256];
    const char* rest = split_first_word(words.data(), name);
    std::string text = rest ? rest : "";
    size_t at = 0;
    // Blanks and two-character colour codes come off the front in any order, so that the spell's
    // test of the first character cannot be misled by them. "{R  hi" becomes "hi"; a lone "{" at
    // the very end has no second character and stays. If nothing else is left the result is empty,
    // which the spell refuses.
    while (at < text.size()) {
        if (text[at] == ' ')
            ++at;
        else if (text[at] == '{' && at + 1 < text.size())
            at += 2;
        else
            break;
    }
    return text.substr(at);
}

// The text shown as it stands: neither a format nor message codes.
void show_text(CHAR_DATA* reader, const char* prefix, const char* text)
{
    write_to_char(prefix, reader);
    write_text_to_char(text, reader);
    write_to_char("\r\n", reader);
}

} // namespace

void illusion_prototype_gone(const void* proto)
{
    // The address is only compared and never read through, so it may belong to either kind of
    // prototype. Once the cached pointer is null, the next hologram looks the prototype up afresh.
    if (proto == illusory_mobile_proto)
        illusory_mobile_proto = nullptr;
    if (proto == illusory_object_proto)
        illusory_object_proto = nullptr;
}

// ---------------------------------------------------------------------------
// The hooks

bool double_takes_blow(CHAR_DATA* ch, CHAR_DATA* victim, int flags)
{
    // A blow at oneself never meets the double, nor does one at a victim below POS_RESTING.
    // Nothing here uses the affect up, so one double can take several blows while it lasts.
    if (!ch || !victim || ch == victim || !(victim->affected_by & int64_t(AFF_DOUBLE)) ||
        victim->position < POS_RESTING)
        return false;
    if (random_percent() < DOUBLE_TAKES_FROM)
        return false;
    // clear_fight_start is called only for plain blows, when neither flag is set. If both flags
    // are given, the skill's filter wins.
    const int filter = (flags & DAMAGE_SKILL_ATTACK) ? TO_SKILLSPAM
                       : (flags & DAMAGE_SPELL)      ? TO_SPELLSPAM
                                                     : clear_fight_start(ch, victim);
    act(victim, nullptr, ch, TO_VICT | TO_OTHERS | filter, POS_RESTING, "$C-Ti попадае$Yшь|т| по двойнику $cr.");
    act(victim, nullptr, ch, TO_CHAR | filter, POS_RESTING, "$C-Ti попадае$Yшь|т| по твоему двойнику.");
    return true;
}

bool ephemerality_evades(CHAR_DATA* ch, CHAR_DATA* victim)
{
    // The body is ephemeral only while the spell holds.
    if (!ch || !victim || !victim->is_affected(gsn_ephemerality))
        return false;
    // A victim under the spell but without the skill evades nothing. The chance is 15 hundredths
    // of the skill, compared without division: skill 100 gives 1500, so a roll of 15 evades and 16
    // does not; skill 60 stops at 9.
    const int skill = get_skill(victim, gsn_ephemerality);
    if (skill <= 0 || skill * 15 < random_percent() * 100)
        return false;
    const int filter = clear_fight_start(ch, victim);
    act(ch, nullptr, victim, TO_VICT | TO_OTHERS | filter, POS_RESTING, "Удар $cr проходит сквозь $C-tv.");
    act(ch, nullptr, victim, TO_CHAR | filter, POS_RESTING, "Твой удар проходит сквозь $C-tv.");
    // It is the victim who practises here, and only on evasions that succeed.
    learn_by_use(victim, gsn_ephemerality, true, 1);
    return true;
}

bool web_hinders_move(CHAR_DATA* ch)
{
    // Without the hold bit the walk is not hindered. From here on every path returns true:
    // breaking loose also costs the move, and the character has to try again to walk.
    if (!ch || !(ch->affected_by & int64_t(AFF_HOLD)))
        return false;
    // While gsn_entangles lasts there is no breaking loose, in or out of a fight. Otherwise a
    // fighter stays held on a roll of up to 50, and someone who is not fighting goes straight on
    // to the release below.
    if (ch->is_affected(gsn_entangles) || (ch->fighting && random_percent() <= WEB_FIGHTER_HOLDS)) {
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti пытае$yшься|тся| вырваться, но безуспешно.");
        return true;
    }
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti пытае$yшься|тся| вырваться!");
    for (const AFFECT& af : ch->affected)
        if (af.apply == APPLY_AFFECT_BITS && af.bitvector == AFF_HOLD) {
            // The removal goes by the skill number of the first record that carries the hold bit.
            // The loop stops at once, because the list it walks may have changed; a hold from a
            // second skill is left for another try.
            remove_spell_effect(af.type, ch, ch, nullptr);
            break;
        }
    return true;
}

int shown_health_percent(CHAR_DATA* ch)
{
    // Without a maximum the division below would be by zero, so such a character is shown as
    // whole.
    if (!ch || ch->max_hit == 0)
        return 100;
    const int percent = int(int64_t(ch->hit) * 100 / ch->max_hit);
    if (!(ch->affected_by & int64_t(AFF_FALSE_WOUNDS)))
        return percent;
    // The low three bits are folded onto bits 4 to 6: 50 has 2 there, 2 << 4 is 32, and 50 ^ 32
    // shows 18. The same health shows the same figure at each look, multiples of 8 are unchanged,
    // and the figure can pass 100: 15 shows as 127.
    return percent ^ ((percent & 7) << 4);
}

bool illusion_allowed(CHAR_DATA* caster, int cast_flags)
{
    if (!caster || !caster->in_room)
        return false;
    // The half is a whole number taken from the permanent intelligence: at 21 it is 10, so ten
    // owned mobiles still pass and eleven are refused.
    if (caster->perm_stat[STAT_INT] / 2 < caster->owned_mobiles) {
        tell_speaking(caster, cast_flags, "Ты не настолько умён, чтобы создать ещё одну иллюзию.\r\n");
        return false;
    }
    // Illusory creatures count whoever owns them. One or two already present let the spell go on;
    // three stop it.
    int creatures = 0;
    for (CHAR_DATA* other = caster->in_room->people; other; other = other->next_in_room)
        if (is_illusory_creature(other))
            ++creatures;
    if (creatures > ILLUSORY_CREATURES_PER_ROOM) {
        tell_speaking(caster, cast_flags, "У тебя не получилось.\r\n");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The spells

constinit const Class_spell_absorption Class_spell_absorption::object{};
// Each spell has one shared const object. constinit demands constant initialisation, so the
// objects are ready before any dynamic start-up code runs.
constinit const Class_spell_double Class_spell_double::object{};
constinit const Class_spell_false_affects Class_spell_false_affects::object{};
constinit const Class_spell_false_wounds Class_spell_false_wounds::object{};
constinit const Class_spell_flicker Class_spell_flicker::object{};
constinit const Class_spell_gaze Class_spell_gaze::object{};
constinit const Class_spell_hallucinations Class_spell_hallucinations::object{};
constinit const Class_spell_hologram Class_spell_hologram::object{};
constinit const Class_spell_web Class_spell_web::object{};
constinit const Class_spell_ephemerality Class_spell_ephemerality::object{};

// This and the other nine prechecks pass their arguments on to CastFunctor::precheck unchanged.
// The conditions peculiar to a spell are tested in its perform instead.
bool Class_spell_absorption::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                      int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_absorption::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int source,
                                     ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !obj)
        return;
    // The spell is a toggle: cast on a thing already hidden, it brings it out. This comes before
    // the container and space tests, so those cannot keep a thing inside.
    if (obj->extra_flags & ITEM_ABSORBED) {
        // Only a morphed caster has the thing taken off; in its own shape a worn thing loses just
        // the flag and stays on.
        if (obj->wear_loc != WEAR_NONE && caster->is_morphed()) {
            if (obj->extra_flags & ITEM_MELT_REMOVE)
                act(caster, obj, nullptr, TO_CHAR, POS_RESTING,
                    "$oi появляется из твоего тела и тут же испаряется в дымке.");
            obj->take_off(DROP_FORCED | DROP_SILENT);
            // The object may not have survived the removal, may have gone elsewhere or may still
            // be worn. The flag and the messages below are for a thing the caster still carries
            // and no longer wears.
            if (!obj->valid || obj->carried_by != caster || obj->wear_loc != WEAR_NONE)
                return;
        }
        obj->extra_flags &= ~ITEM_ABSORBED;
        act(caster, obj, nullptr, TO_ROOM, POS_RESTING, "$oi появля$fется|ется|ется|ются| из тела $cr.");
        act(caster, obj, nullptr, TO_CHAR, POS_RESTING, "$oi появля$fется|ется|ется|ются| из твоего тела.");
        return;
    }
    if (obj->item_type == ITEM_CONTAINER) {
        tell_speaking(caster, source, "Контейнер может стать частью тела только у сумчатого животного.\r\n");
        return;
    }
    // The new thing is not flagged yet and so is not in the count: three hidden things still let a
    // fourth in, and four refuse it. Potions and pills do not add to the count, but are turned
    // away like the rest once it is exceeded.
    if (absorbed_count(caster) > ABSORBED_LIMIT) {
        tell_speaking(caster, source, "В твоём теле нет больше места для новых предметов.\r\n");
        return;
    }
    obj->extra_flags |= ITEM_ABSORBED;
    act(caster, obj, nullptr, TO_ROOM, POS_RESTING, "$oi исчеза$fет|ет|ет|ют| в теле $cr.");
    act(caster, obj, nullptr, TO_CHAR, POS_RESTING, "$oi исчеза$fет|ет|ет|ют| в твоём теле.");
}

bool Class_spell_double::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                  int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_double::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                 ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    // The time is a constant in seconds, so the level does not lengthen it. double_takes_blow
    // looks for the AFF_DOUBLE bit set here, not for the skill.
    if (char_add_affect_secs(victim, JOIN_REFUSE_WEAKER, skill, source, DOUBLE_SECONDS, level,
                             {{APPLY_AFFECT_BITS, int64_t(AFF_DOUBLE)}})) {
        act(caster ? caster : victim, nullptr, victim, TO_ALL, POS_RESTING, "$C-Ti раздваивае$Yшься|тся|.");
        return;
    }
    if (caster)
        act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "$C-Ti уже раздво$Gено|ён|ена||.");
}

bool Class_spell_false_affects::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                         int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_false_affects::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                        int source, ROOM_INDEX_DATA*, CastContext&) const
{
    // The skill is tested here as well, because the duration is read from the table before
    // self_illusion gets to make its own test.
    self_illusion(skill, level, caster, victim, source, valid_skill(skill) ? skill_table[skill].duration : 0,
                  AFF_FALSE_AFFECTS, "$C-Ti теперь искажае$Yшь|т| свои ауры.", "$C-Ti уже искажае$Yшь|т| свои ауры.");
}

bool Class_spell_false_wounds::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                        int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_false_wounds::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext&) const
{
    self_illusion(skill, level, caster, victim, source, valid_skill(skill) ? skill_table[skill].duration : 0,
                  AFF_FALSE_WOUNDS, "$C-Ti теперь скрывае$Yшь|т| своё истинное состояние здоровья.",
                  "$C-Ti уже скрывае$Yшь|т| своё истинное состояние здоровья.");
}

bool Class_spell_flicker::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                   int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_flicker::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                  ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    if (char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, skill_table[skill].duration, level,
                        {{APPLY_AFFECT_BITS, int64_t(AFF_FLICKER)}})) {
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING,
            "$c-Ti начинае$yшь|т| дрожать и вспыхивать, словно пламя свечи.");
        return;
    }
    if (caster)
        act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "$C-Ti уже мелькае$Yшь|т|.");
}

bool Class_spell_gaze::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_gaze::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                               ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    if (victim == caster || spell_saving_throw(level, caster, victim, skill, skill_damage_kind(skill), source)) {
        tell_spell_failed(caster, source);
        return;
    }
    // This is the same AFF_HOLD bit as the web's, so a victim that tries to walk goes through
    // web_hinders_move and may break this hold early as well.
    if (char_add_affect_secs(victim, JOIN_STRONGER, skill, source, number_range(6, 15), level,
                             {{APPLY_AFFECT_BITS, int64_t(AFF_HOLD)}})) {
        write_to_char("Ты не можешь сдвинуться с места!\r\n", victim);
        if (caster)
            act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N парализован$A!");
        return;
    }
    if (caster)
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "$N уже парализован$A.");
}

bool Class_spell_hallucinations::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                          int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_hallucinations::perform(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                         ROOM_INDEX_DATA*, CastContext& cast) const
{
    if (!caster || !victim)
        return;
    const std::string text = hallucination_text(cast.text);
    // Leading blanks and colours are already gone, so `text[0]` is the first character that shows.
    // The attack rule is asked both ways, from caster to victim and back, and either refusal stops
    // the spell.
    if (text.empty() || text[0] == '#' || text[0] == '<' || text[0] == '[' ||
        (caster->in_room && (caster->in_room->room_flags & ROOM_LAW)) || attack_forbidden(caster, victim, 1) ||
        attack_forbidden(victim, caster, 1)) {
        tell_spell_failed(caster, source);
        return;
    }
    if (!words_may_be_put_in_mouth(caster, victim, text.c_str()))
        return;
    // A victim below POS_RESTING gets nothing, though the caster still sees the echo below. An
    // immortal sees the text marked as an illusion with the caster's name; anyone else gets the
    // bare words.
    if (victim->position >= POS_RESTING) {
        if (victim->is_immortal()) {
            char name[GRAM_TEXT_SIZE];
            gram_string(name, caster->short_descr, '1');
            write_to_char("{W(Иллюзия ", victim);
            write_text_to_char(name, victim);
            show_text(victim, "){w ", text.c_str());
        } else {
            show_text(victim, "", text.c_str());
        }
    }
    if (caster != victim)
        show_text(caster, "{W(Иллюзия){w ", text.c_str());
}

const char* Class_spell_hallucinations::argument_hint() const { return "<текст>"; }

bool Class_spell_hologram::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                    int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_hologram::perform(int, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj, int source,
                                   ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster)
        return;
    // An object wins when both targets are given; with neither the spell ends without a message.
    if (obj)
        hologram_of_object(level, caster, obj, source);
    else if (victim)
        hologram_of_creature(caster, victim, source);
}

bool Class_spell_web::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                               int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_web::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                              ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim || !valid_skill(skill))
        return;
    if (victim == caster) {
        tell_spell_failed(caster, source);
        return;
    }
    if (spell_saving_throw(level, caster, victim, skill, skill_damage_kind(skill), source)) {
        act(caster, nullptr, victim, TO_ALL, POS_RESTING, "$c-Ti пытае$yшься|тся| опутать $C-cv паутиной.");
        return;
    }
    act(caster, nullptr, victim, TO_ALL, POS_RESTING, "$c-Ti опутывае$yшь|т| $C-cv паутиной!");
    char_add_affect_secs(victim, JOIN_AVERAGE, skill, source, number_range(5, 10), level,
                         {{APPLY_AFFECT_BITS, int64_t(AFF_HOLD)}});
}

bool Class_spell_ephemerality::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                        int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_ephemerality::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!victim || !valid_skill(skill))
        return;
    // The record changes no value and sets no bit; its presence is the whole effect.
    // ephemerality_evades asks for it with is_affected and takes the odds from the victim's skill,
    // not from the level stored here.
    if (char_add_affect(victim, JOIN_REFUSE_WEAKER, skill, source, EPHEMERALITY_TICKS, level, {{APPLY_NONE, 0}})) {
        act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti станови$yшься|тся| полупрозрачн$gым|ым|ой|ыми|.");
        return;
    }
    if (caster)
        act(caster, nullptr, victim, TO_CHAR | TO_SELF, POS_RESTING, "$C-Ti уже полупрозрач$Gно|ен|на|ны|.");
}
