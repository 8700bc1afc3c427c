// The necromancers' spells on remains and other objects: drying and
// feeding body parts, the vampiric edge, the voodoo doll and its needles,
// and calling the spirit of the one a body part came from.
#include "necro_spells.h"

#include <cstring>
#include <string>

#include "act.h"
#include "comm.h"
#include "db.h"
#include "effects.h"
#include "fight_death.h"
#include "fight_rules.h"
#include "find.h"
#include "handlers.h"
#include "knight.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "resist.h"
#include "util.h"

namespace {


// The uses a doll starts with unless it is shaped on a trophy finger, whose
// uses it keeps.
constexpr int DOLL_FRESH_USES = 20;
// Blood a part takes up to this many ticks of freshness.
constexpr int FRESH_BLOOD_TIMER_LIMIT = 10;

// Flesh and what is made of it rots; only such objects may be dried for
// keeping or fed with blood.
bool item_type_may_rot(int item_type)
{
    return item_type == ITEM_TRASH || item_type == ITEM_FOOD || item_type == ITEM_CORPSE_NPC ||
           item_type == ITEM_CORPSE_PC;
}

// A timer of 0 rules the object out whatever its type, so both callers refuse a part that has no
// ticks left as well as one of the wrong type.
bool rotting_object(const OBJ_DATA* obj)
{
    return obj->timer > 0 && item_type_may_rot(obj->item_type);
}

// A refusal about the object, told only to a speaking cast.
void tell_speaking_about(CHAR_DATA* caster, OBJ_DATA* obj, int source, const char* format)
{
    if (caster && speaking_text_shown(source))
        act(caster, obj, nullptr, TO_CHAR, POS_RESTING, "%s", format);
}

int obj_vnum(const OBJ_DATA* obj)
{
    // An object without a prototype reports 0, so callers can compare the result without testing
    // the pointer themselves.
    return obj->prototype ? obj->prototype->vnum : 0;
}

// While it lives the caster stands, for his own eyes only, in another room:
// he is not moved, so nothing of his own room (his seat, his fight, the
// spells he keeps there) is left behind, and nobody there sees him.
class RoomView {
public:
    // The current room is saved in the initialiser list, before the body overwrites in_room. Only
    // that pointer changes; the people lists of both rooms are left as they were.
    RoomView(CHAR_DATA* ch, ROOM_INDEX_DATA* room) : ch_(ch), home_(ch->in_room), view_(room) { ch_->in_room = room; }
    ~RoomView()
    {
        // The old room is put back only while the caster still points at the viewed one. If he was
        // really moved in the meantime, his new room stands.
        if (ch_->in_room == view_)
            ch_->in_room = home_;
    }
    // A copy would run the destructor a second time and could put the caster back when he should
    // stay, so copying is ruled out.
    RoomView(const RoomView&) = delete;
    RoomView& operator=(const RoomView&) = delete;

private:
    CHAR_DATA* ch_;
    ROOM_INDEX_DATA* home_;
    ROOM_INDEX_DATA* view_;
};

} // namespace

// constinit has these spell objects initialised as constants, before any dynamic initialisation
// runs, so other static objects may refer to them at start-up.
constinit const Class_spell_retain Class_spell_retain::object{};
constinit const Class_spell_fresh_blood Class_spell_fresh_blood::object{};
constinit const Class_spell_vampiric Class_spell_vampiric::object{};
constinit const Class_spell_doll Class_spell_doll::object{};
constinit const Class_spell_voodoo Class_spell_voodoo::object{};
constinit const Class_spell_spiritism Class_spell_spiritism::object{};

// value[4] is the count of uses left. It is lowered first and tested afterwards: 2 becomes 1 and
// the object stays, 1 becomes 0 and it crumbles. Callers must not touch the object after this
// call.
void object_use_spent(CHAR_DATA* caster, OBJ_DATA* obj)
{
    if (!obj || !obj->valid)
        return;
    if (--obj->value[4] > 0)
        return;
    // The message needs the object's name, so it goes out before the object is destroyed.
    if (caster)
        act(caster, obj, nullptr, TO_ALL, POS_RESTING, "$o1 рассыпа$fется|ется|ется|ются| чёрным пеплом.");
    destroy_object(obj);
}

// Returns the text between the first two occurrences of the marker in the short description: with
// marker "{E", "{Ebob{E" gives "bob". A missing object, description, marker or closing marker
// gives an empty string, which the spells take as "belongs to nobody".
std::string owner_name_from_object(const OBJ_DATA* obj, const char* marker)
{
    if (!obj || !obj->short_descr || !marker || !*marker)
        return {};
    const size_t length = strlen(marker);
    const char* start = strstr(obj->short_descr, marker);
    if (!start)
        return {};
    // Without stepping past the opening marker the next search would find that same marker again
    // and the name would come out empty.
    start += length;
    const char* end = strstr(start, marker);
    if (!end)
        return {};
    return std::string(start, end);
}

void Class_spell_retain::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int source,
                                 ROOM_INDEX_DATA*, CastContext&) const
{
    if (!obj)
        return;
    if (!rotting_object(obj)) {
        tell_speaking_about(caster, obj, source, "$ov нельзя сохранить.");
        return;
    }
    // The spell is a switch: the flag tells which way to go, and the weight moves with it. A part
    // of weight 10 dries to 5, and a second cast brings it back to 10.
    if (obj->extra_flags & ITEM_RETAIN) {
        obj->extra_flags &= ~ITEM_RETAIN;
        act(caster, obj, nullptr, TO_ALL, POS_RESTING,
            "$o1 набуха$fет|ет|ет|ют| и начина$fет|ет|ет|ют| сочиться влагой.");
        obj->weight *= 2;
    } else {
        obj->extra_flags |= ITEM_RETAIN;
        act(caster, obj, nullptr, TO_ALL, POS_RESTING,
            "$o1 высыха$fет|ет|ет|ют| и покрыва$fется|ется|ется|ются| блестящей тонкой плёнкой.");
        obj->weight /= 2;
    }
    // Both branches have changed the weight, so the totals are brought up to date once, after
    // either of them.
    update_carried_totals(obj, true);
}

void Class_spell_fresh_blood::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int source,
                                      ROOM_INDEX_DATA*, CastContext&) const
{
    if (!obj || !caster)
        return;
    if (!rotting_object(obj)) {
        tell_speaking(caster, source, "Неподходящий предмет.\r\n");
        return;
    }
    if (obj->extra_flags & ITEM_RETAIN) {
        tell_speaking(caster, source, "Предмет заколдован для хранения, надо вернуть в \"свежий\" вид.\r\n");
        return;
    }
    // A part of weight 250 and level 10 costs 2 + 10 = 12 hit points. A caster with exactly 12 is
    // refused, so paying the price leaves him at least 1.
    const int cost = obj->weight / 100 + obj->level;
    if (caster->hit <= cost) {
        tell_speaking(caster, source, "Тебе не хватает крови.\r\n");
        return;
    }
    // Each cast adds a single tick. A part at 9 can still be raised to 10, and at 10 it is full;
    // nothing has been paid by the time of this refusal.
    if (obj->timer >= FRESH_BLOOD_TIMER_LIMIT) {
        tell_speaking(caster, source, "Этот предмет не может впитать ещё больше крови.\r\n");
        return;
    }
    caster->hit -= cost;
    ++obj->timer;
    act(caster, obj, nullptr, TO_ALL, POS_RESTING, "$c-Ti вливае$yшь|т| свою кровь в $ov.");
}

// The weapon's own flag is tested first, so obj_effect_vampiric is tried only on a weapon without
// it. A false result from that call is reported as the effect being there already. At level 10 it
// is given 60 and 10.
void Class_spell_vampiric::perform(int, int level, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int source,
                                   ROOM_INDEX_DATA*, CastContext&) const
{
    if (!obj)
        return;
    if (obj->item_type != ITEM_WEAPON && obj->item_type != ITEM_TAIL_WEAPON) {
        tell_speaking_about(caster, obj, source, "$o1 - не оружие.");
        return;
    }
    // A weapon that drinks life by make counts as enchanted already.
    if ((obj->value[4] & WEAPON_VAMPIRIC) || !obj_effect_vampiric(obj, source, 6 * level, level))
        tell_speaking_about(caster, obj, source, "$o1 уже обладает эффектом вампиризма.");
}

void Class_spell_doll::perform(int, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int source,
                               ROOM_INDEX_DATA*, CastContext&) const
{
    if (!obj || !caster)
        return;
    // Both names are needed, because the doll's keywords and its description are built from the
    // two of them.
    const std::string english = owner_name_from_object(obj, "{E");
    const std::string russian = owner_name_from_object(obj, "{P");
    // A doll is turned away too, so a doll cannot be shaped from another doll to renew its uses.
    if ((obj->item_type != ITEM_TRASH && obj->item_type != ITEM_FOOD) || obj_vnum(obj) == OBJ_VNUM_DOLL ||
        obj->value[4] <= 0 || english.empty() || russian.empty()) {
        tell_speaking(caster, source, "Этот предмет не подходит для изготовления куклы.\r\n");
        return;
    }
    // The prototype is looked up before anything is told or destroyed, so when it is missing the
    // caster keeps his material.
    OBJ_INDEX_DATA* proto = get_obj_index(OBJ_VNUM_DOLL);
    if (!proto) {
        log_bug("Doll: no object prototype %d.", OBJ_VNUM_DOLL);
        tell_spell_failed(caster, source);
        return;
    }
    act(caster, obj, nullptr, TO_ALL, POS_RESTING,
        "$c-Ti достае$yшь|т| из широких штанин большой кусок воска и лепи$yшь|т| кособокую куклу. Потом "
        "прижимае$yшь|т| к кукле $ov. Внезапно $oi исчеза$fет|ет|ет|ют|. А кукла превращается в точную "
        "скульптуру.");
    OBJ_DATA* doll = create_object(proto, 0, false);
    if (!doll)
        return;
    // The prototype's keywords stay in front, so the doll answers to them as well as to both
    // names. A null name is replaced by an empty text because std::string cannot be built from a
    // null pointer.
    doll->set_name((std::string(proto->name ? proto->name : "") + " " + english + " " + russian).c_str());
    // The names are wrapped in the same {E and {P markers they were read from. Class_spell_voodoo
    // later finds the victim by reading the {E name back out of this description.
    const std::string names = "{W{E" + english + "{E{P" + russian + "{P{w";
    doll->set_short_descr(fill_name(proto->short_descr, names.c_str()).c_str());
    // The uses are read from the material here, so this must come before destroy_object. A trophy
    // with 3 uses left gives a doll with 3; another part gives 20.
    doll->value[4] = obj_vnum(obj) == OBJ_VNUM_TROPHY ? obj->value[4] : DOLL_FRESH_USES;
    destroy_object(obj);
    doll->give_to(caster);
}

void Class_spell_voodoo::perform(int skill, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int source,
                                 ROOM_INDEX_DATA*, CastContext&) const
{
    if (!obj || !caster)
        return;
    const int vnum = obj_vnum(obj);
    const std::string english = owner_name_from_object(obj, "{E");
    // The needles work on a doll or a player's corpse. Only the {E name is required, since the
    // victim is looked up by it.
    if ((vnum != OBJ_VNUM_DOLL && vnum != OBJ_VNUM_CORPSE_PC) || obj->value[4] <= 0 || english.empty()) {
        tell_speaking(caster, source, "Этот предмет не подходит для обряда Вуду.\r\n");
        return;
    }
    act(caster, obj, nullptr, TO_ALL, POS_RESTING, "$c-Ti втыкае$yшь|т| иголки в $ov.");
    CHAR_DATA* victim = lookup_online_player(english.c_str());
    // The tests run from left to right and the first one guards the rest against a null victim. A
    // failure here returns before object_use_spent, so it costs the doll nothing.
    if (!victim || !victim->in_room || attack_forbidden(caster, victim, 1) || victim->in_arena() ||
        check_mresist(caster, victim, skill) || victim->in_labyrinth()) {
        tell_spell_failed(caster, source);
        return;
    }
    // Pain rouses a victim who is merely asleep; one held by AFF_SLEEP sleeps on.
    if (victim->position == POS_SLEEPING && !(victim->affected_by & AFF_SLEEP)) {
        // A string literal cannot be passed as a char*, so the empty argument is a local array.
        char nothing[] = "";
        do_stand(victim, nothing);
    }
    register_attack(caster, victim);
    act(victim, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti жалобно стоне$yшь|т| от внезапной боли!");
    inflict_daze(victim, 48);
    // This comes last because it may destroy the object.
    object_use_spent(caster, obj);
}

void Class_spell_spiritism::perform(int skill, int, CHAR_DATA* caster, CHAR_DATA*, OBJ_DATA* obj, int source,
                                    ROOM_INDEX_DATA*, CastContext&) const
{
    if (!obj || !caster)
        return;
    const std::string english = owner_name_from_object(obj, "{E");
    if ((obj->item_type != ITEM_TRASH && obj->item_type != ITEM_FOOD && obj->item_type != ITEM_CORPSE_PC) ||
        obj->value[4] <= 0 || english.empty()) {
        tell_speaking(caster, source, "Этот предмет не подходит для сеанса спиритизма.\r\n");
        return;
    }
    CHAR_DATA* victim = lookup_online_player(english.c_str());
    // A name that is not online gives a null victim, which differs from the caster and falls
    // through to the failed search below.
    if (victim == caster) {
        tell_speaking(caster, source, "\"Кто я? Где я?\"\r\n");
        return;
    }
    const ROOM_INDEX_DATA* waiting = get_room_index(ROOM_VNUM_WAITING);
    // Each test runs only if the ones before it passed, so the first guards every later use of
    // victim. The first roll must be 75 or more, and the last must beat the mental resistance:
    // against 30, a 30 fails and a 31 passes.
    const bool contact = victim && random_percent() >= 75 &&
                         !(waiting && caster->in_room && caster->in_room->area == waiting->area) &&
                         victim->in_room && !attack_forbidden(caster, victim, 1) &&
                         !victim->has_facet(FACET_EXORCIST, true) && !check_mresist(caster, victim, skill) &&
                         in_level_range(caster, victim, true) &&
                         random_percent() > victim->resistance(DAM_MENTAL, true, true);
    // A failed search does not spend a use of the object.
    if (!contact) {
        if (speaking_text_shown(source))
            print_to_char(caster, "Ты пытаешься найти дух {W%s{x, но безуспешно.\r\n", english.c_str());
        return;
    }
    act(caster, nullptr, victim, TO_CHAR, POS_RESTING, "Ты входишь в контакт с духом $Cr и видишь...");
    {
        // The contact test has already shown that the victim's room is not null. The inner braces
        // end the view right after the look, so the caster is back in his own room before the use
        // is spent and the ash message may go out.
        RoomView view(caster, victim->in_room);
        char nothing[] = "";
        do_look(caster, nothing);
    }
    object_use_spent(caster, obj);
}
