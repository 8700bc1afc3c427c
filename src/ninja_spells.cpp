// The ninjas' spells: face to face carries a victim off to fight alone,
// identify monster and know abilities tell what a creature is and can do.
#include "ninja_spells.h"

#include <cstdint>
#include <string>

#include "act.h"
#include "act_enter.h"
#include "act_move.h"
#include "act_obj.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "fight_blows.h"
#include "fight_rules.h"
#include "flags.h"
#include "grammar.h"
#include "handlers.h"
#include "mem.h"
#include "mob_features.h"
#include "random.h"
#include "resist.h"
#include "script_events.h"
#include "service_standins.h"
#include "stats.h"
#include "tracks.h"
#include "transport.h"
#include "visibility.h"

// Each spell is a constant object whose precheck can refuse the cast and whose perform does the
// work. Face to face rolls a chance, moves the caster and then the victim to another room, strikes
// at once and marks the victim against a repeat. The other two change nothing on the creature they
// examine: they turn its fields and flag words into lines for the caster, in the caster's
// language. Identify monster adds a random share of exact numbers when the victim may be attacked
// and fails its saving throw.
constinit const Class_spell_face_to_face Class_spell_face_to_face::object{};
constinit const Class_spell_identify_monster Class_spell_identify_monster::object{};
constinit const Class_spell_know_abilities Class_spell_know_abilities::object{};

namespace {

// ---------------------------------------------------------------------------
// Face to face

// Nobody is carried out of these rooms.
constexpr int64_t FACE_TO_FACE_ROOM_REFUSED =
    ROOM_IMP_ONLY | ROOM_GODS_ONLY | ROOM_HEROES_ONLY | ROOM_PRISON | ROOM_GRAY_WALL | ROOM_LABYRINTH;
// The random room of the area: the area and room flags it avoids.
constexpr uint32_t PICK_AREA_LOW = 0x100002c0;
constexpr uint32_t PICK_AREA_HIGH = 0x48;
constexpr uint32_t PICK_ROOM_LOW = 0xa3ce00;
constexpr uint32_t PICK_ROOM_HIGH = 0x20a;
// The length of the random walk that replaces the area-wide pick when the caster is cursed or the
// room forbids recall.
constexpr int NEARBY_STEPS = 5;

// The grab is a gust of air: a body the air cannot move stays.
bool air_holds_no_grip(CHAR_DATA* victim)
{
    // Asked in the precheck and again in perform, so a resistance gained between the two still
    // counts.
    return victim->resistance(DAM_AIR, true, false) >= 100;
}

// An exit counts when it leads somewhere and is not closed; a room with none of these refuses the
// spell.
bool has_open_exit(const ROOM_INDEX_DATA* room)
{
    for (const EXIT_DATA* exit : room->exit)
        if (exit && exit->to_room && !(exit->exit_info & EX_CLOSED))
            return true;
    return false;
}

bool in_area(const ROOM_INDEX_DATA* room, const AREA_DATA* area)
{
    // A null area matches no room, so an area that is not set refuses nothing.
    return area && room->area == area;
}

bool face_to_face_possible(CHAR_DATA* caster, CHAR_DATA* victim)
{
    // A missing caster gives a null room, so this one test covers both.
    ROOM_INDEX_DATA* room = caster ? caster->in_room : nullptr;
    if (!room || (room->room_flags & FACE_TO_FACE_ROOM_REFUSED))
        return false;
    if (!victim || victim == caster || air_holds_no_grip(victim))
        return false;
    if (in_area(room, mansion_area) || in_area(room, labyrinth_area) || in_area(room, second_special_area))
        return false;
    // A true answer from the victim's exit event forbids the spell. It is asked after the tests
    // above, which make sure that there is a victim.
    if (EventExit(victim, "face to face"))
        return false;
    if (charm_holds(caster, true, false))
        return false;
    // The open exit is a condition and not the route: perform hands the destination straight to
    // move_char.
    return has_open_exit(room);
}

int face_to_face_chance(int skill, CHAR_DATA* caster, CHAR_DATA* victim)
{
    // perform leaves this spell's affect on a victim it carried off, so a second grab fails until
    // the affect is gone.
    if (victim->is_affected(skill))
        return 0;
    // A fighting victim gives 50, whatever the caster is doing; a caster who fights while the
    // victim does not gives 33; if neither fights it is 100.
    int chance = victim->fighting ? 50 : caster->fighting ? 33 : 100;
    // A grabber the victim cannot see has twice the chance: 33 becomes 66, and 50 becomes 100.
    if (!can_see_char(victim, caster))
        chance *= 2;
    return chance;
}

ROOM_INDEX_DATA* face_to_face_destination(CHAR_DATA* caster)
{
    ROOM_INDEX_DATA* from = caster->in_room;
    // A curse on the caster or its mount, or a room without recall, limits the spell to rooms a
    // few steps away. Both ways may fail to find a room, which perform checks.
    if (char_or_mount_cursed(caster) || (from->room_flags & ROOM_NO_RECALL))
        return random_walk_room(caster, NEARBY_STEPS);
    return pick_random_room(caster, from->area, PICK_AREA_LOW, PICK_AREA_HIGH, PICK_ROOM_LOW, PICK_ROOM_HIGH);
}

void arrive_and_look(CHAR_DATA* ch)
{
    if (is_dead_or_invalid(ch))
        return;
    if (ch->is_pc())
        run_with_copy(ch, do_look, "auto auto");
    // Sprung for mobiles as well as players, and after the look, so a player has seen the room
    // first. The character may not survive it, and perform tests a carried victim again after this
    // call.
    spring_room_traps(ch, false);
}

// ---------------------------------------------------------------------------
// Identify monster

// Bits of the flag words that no damage kind stands for (summoning and the
// materials); the kinds come from the resistance values.
constexpr uint64_t IDENTIFY_FLAG_MASK = 0xefc00001;
constexpr int RESIST_LISTED_FROM = 5;

// One line of immunities, resistances or vulnerabilities: the flag names,
// then the damage kinds; nothing when there is neither.
void tell_resist_line(CHAR_DATA* caster, bool russian, const char* title, const FLAG_TABLE& table, int64_t flags,
                      const int* values, int mode)
{
    std::string line;
    // Bits outside the mask are left to the resistance values below, so that a damage kind is not
    // named twice.
    const uint64_t named = uint64_t(flags) & IDENTIFY_FLAG_MASK;
    if (named)
        line = table.names_of(russian, named);
    // Null means that no kind falls under this mode; the flag names, if there are any, then stand
    // alone.
    if (const char* kinds = resist_list_text(russian, values, mode, RESIST_LISTED_FROM)) {
        if (!line.empty())
            line += ", ";
        line += kinds;
    }
    if (!line.empty())
        print_to_char(caster, "%s%s.\r\n", title, line.c_str());
}

void tell_monster_secrets(CHAR_DATA* caster, CHAR_DATA* victim)
{
    write_to_char("Ага! Тебе удалось раскрыть кое-какие секреты!\r\n", caster);
    // Each of the five low bits opens one line. Zero is not in the range, so at least one line is
    // told: 5 is 1 + 4 and shows health and blows.
    const int shown = number_range(1, 31);
    // The share from items is the maximum less the creature's own: 500 with 420 of its own shows
    // 80.
    if (shown & 0x1)
        print_to_char(caster, "Жизненная стойкость: %d из %d (своя %d + вещи %d).\r\n", victim->hit, victim->max_hit,
                      victim->perm_hit, victim->max_hit - victim->perm_hit);
    if (shown & 0x2)
        print_to_char(caster, "Магическая энергия: %d из %d (своя %d + вещи %d).\r\n", victim->mana, victim->max_mana,
                      victim->perm_mana, victim->max_mana - victim->perm_mana);
    if (shown & 0x4)
        print_to_char(caster, "Удары: точность (hitroll): %d, урон (damroll): %d.\r\n", victim->hitroll,
                      victim->damroll);
    // The defence is turned into levels, four points to a level above 60: a value of 100 shows as
    // 10, and one below 60 can show as negative.
    if (shown & 0x8)
        print_to_char(caster, "Защита от магии: %d уровня, %d SVS.\r\n", (magic_defence(victim) - 60) / 4,
                      victim->saving_throw);
    if (shown & 0x10)
        print_to_char(caster, "Защита: [укол: %d] [удар: %d] [рубящий: %d] [прочее: %d].\r\n", victim->armor[0],
                      victim->armor[1], victim->armor[2], victim->armor[3]);
}

// ---------------------------------------------------------------------------
// Know abilities

constexpr uint64_t KNOWN_ACT_FLAGS = 0x1801fc'2c0f07a0;
constexpr uint64_t KNOWN_ABILITIES = 0xffffffff'ffe07fff;
// These are exactly the bits that KNOWN_ABILITIES leaves out, so an ability is listed on one line
// or the other and not on both. Change the two masks together.
constexpr uint64_t ASSIST_ABILITIES = 0x1f8000;

} // namespace

// ---------------------------------------------------------------------------
// Face to face

bool Class_spell_face_to_face::precheck(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                                        ROOM_INDEX_DATA*, CastContext&) const
{
    if (face_to_face_possible(caster, victim))
        return true;
    tell_spell_failed(caster, source);
    return false;
}

void Class_spell_face_to_face::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                       int source, ROOM_INDEX_DATA*, CastContext&) const
{
    // Tested again because perform relies on both standing in one room, and it reads the caster's
    // room before anything else.
    if (!caster || !victim || !caster->in_room || is_dead_or_invalid(victim) || victim->in_room != caster->in_room)
        return;
    // The roll must come out below the chance, so a chance of 0 fails every time. The rest of the
    // precheck is not repeated here.
    if (random_percent() >= face_to_face_chance(skill, caster, victim) || air_holds_no_grip(victim)) {
        act(caster, nullptr, victim, TO_VICT, POS_RESTING, "$c-Ti пытается схватить тебя, но ты вырываешься!");
        act(caster, nullptr, victim, TO_CHAR, POS_RESTING,
            "$c-Ti пытае$yшься|тся| схватить $C-tv, но $E вырывается!");
        return;
    }
    // Kept for later: it shows whether the victim stayed behind, and lets the old room read the
    // departure after both have left.
    ROOM_INDEX_DATA* from = caster->in_room;
    ROOM_INDEX_DATA* to = face_to_face_destination(caster);
    // Without a usable room the spell fails before anyone is moved, though the grab itself had
    // succeeded.
    if (!to || to == from || to->vnum == ROOM_VNUM_LIMBO) {
        tell_spell_failed(caster, source);
        return;
    }
    act(caster, nullptr, victim, TO_ALL, POS_RESTING, "$c-Ti хватае$yшь|т| $C-tv, пытаясь увлечь за собой!");
    // The caster goes first. If it is stopped or ends up elsewhere, the spell is over and the
    // victim has not been moved.
    if (!move_char(caster, to, MOVE_NO_ESCAPE_TEST, nullptr) || caster->in_room != to)
        return;
    CHAR_DATA* dragged = nullptr;
    // The caster's move may have changed things, so the victim must still be alive and in the old
    // room. It counts as carried off only if it really stands in the new one.
    if (!is_dead_or_invalid(victim) && victim->in_room == from && move_char(victim, to, MOVE_NO_ESCAPE_TEST, nullptr) &&
        victim->in_room == to)
        dragged = victim;

    if (dragged) {
        {
            // Those left behind read it by their own room's light.
            ViewFrom seen(caster, from);
            act(caster, nullptr, dragged, TO_OTHERS, POS_RESTING,
                "Фигуры $cr и $Cr вдруг раскалываются на тысячу осколков!");
        }
        // Comes after the block above has closed, so it is read in the new room and no longer from
        // the old one.
        act(caster, nullptr, dragged, TO_OTHERS, POS_RESTING,
            "Дождь осколков, сыпящихся отовсюду, складывается в фигуры $cr и $Cr!");
        // Carried off, it fights the one who took it rather than whoever
        // comes by.
        if (dragged->is_npc())
            dragged->act &= ~ACT_AGGRESSIVE;
        // The caster strikes before the victim has looked around. The blows may kill, hence the
        // test that follows.
        multi_hit(caster, dragged, -1);
        if (!is_dead_or_invalid(dragged)) {
            arrive_and_look(dragged);
            if (!is_dead_or_invalid(dragged)) {
                // A victim that outlives the blows and the arrival is held up for a moment, so it
                // cannot act at once.
                wait_at_least(dragged, 12);
                // The affect changes no stat. It is there for face_to_face_chance to find, and
                // lasts 40 to 70 seconds.
                char_add_affect_secs(dragged, JOIN_REFUSE_WEAKER, skill, source, number_range(40, 70), level,
                                     {{APPLY_NONE, 0}});
            }
        }
    } else {
        {
            ViewFrom seen(caster, from);
            // The victim stayed behind or did not arrive, so both rooms read about the caster
            // alone.
            act(caster, nullptr, nullptr, TO_OTHERS, POS_RESTING, "Фигура $cr вдруг раскалывается на тысячу осколков!");
        }
        act(caster, nullptr, nullptr, TO_OTHERS, POS_RESTING,
            "Дождь осколков, сыпящихся отовсюду, складывается в фигуру $cr!");
    }
    // The caster looks around last, whether it came alone or not; the call does nothing if the
    // caster died in the fight.
    arrive_and_look(caster);
}

// ---------------------------------------------------------------------------
// Identify monster

bool Class_spell_identify_monster::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                            int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_identify_monster::perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*,
                                           int source, ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim)
        return;
    // Refused here and not in the precheck, which adds no test of its own, so the cast gets as far
    // as perform before it fails.
    if (trust_level(victim) >= LEVEL_IMMORTAL) {
        tell_spell_failed(caster, source);
        return;
    }
    const bool russian = is_russian(caster);
    char text[GRAM_TEXT_SIZE];

    // A player in another form shows the form's race; the own self is the
    // line below.
    const bool morphed = victim->is_pc() && victim->is_morphed();
    const RACE_DATA* race = morphed ? victim->form->race : char_race(victim);
    // In Russian the name is put into the nominative with the help of the text buffer, which the
    // true name below uses again. The race must be printed before that.
    const char* race_name = !race ? "" : russian ? gram_string(text, race->rus_name, 'i') : race->name;
    // The five lowest form bits are masked out and so are not listed for the caster.
    const std::string forms = form_flag_table.names_of(russian, uint64_t(victim->form_flags) & ~uint64_t(0x1f));
    print_to_char(caster, "Раса: %s\r\nСвойства: %s.\r\n", race_name ? race_name : "", forms.c_str());
    const char* size = size_table.names_of(russian, uint64_t(int64_t(victim->size)));
    print_to_char(caster, "Размер: %s.\r\n", size ? size : "?");
    print_to_char(caster, "Уровень: %d.\r\n", victim->level);
    if (morphed)
        print_to_char(caster, "Истинное обличье: %s.\r\n", victim->name_in_language(text, russian, 'i'));

    // The three calls read the same resistance values; the last argument, 1 to 3, picks the
    // immune, resistant or vulnerable ones to match the flag word beside it.
    tell_resist_line(caster, russian, "Неуязвимость к: ", immunity_flag_table, victim->imm_flags, victim->resist, 1);
    tell_resist_line(caster, russian, "Стойкость к: ", resistance_flag_table, victim->res_flags, victim->resist, 2);
    tell_resist_line(caster, russian, "Уязвимость к: ", vulnerability_flag_table, victim->vuln_flags, victim->resist,
                     3);
    print_attack_type(caster, victim->attack_type);
    print_to_char(caster, "Параметры: Сила: %d, Интеллект: %d, Мудрость: %d, Ловкость: %d, Сложение: %d.\r\n",
                  current_stat(victim, STAT_STR), current_stat(victim, STAT_INT), current_stat(victim, STAT_WIS),
                  current_stat(victim, STAT_DEX), current_stat(victim, STAT_CON));

    // A master knows its own creature; anyone else learns secrets only of
    // those it could fight.
    if (victim->master != caster && attack_forbidden(caster, victim, 1))
        return;
    // The victim saves against the spell level plus 20, so a cast at 50 counts as 70. A successful
    // save ends the spell without a word; the lines above have already been shown.
    if (skill_saving_throw(level + 20, caster, victim, skill, source))
        return;
    tell_monster_secrets(caster, victim);
}

// ---------------------------------------------------------------------------
// Know abilities

bool Class_spell_know_abilities::precheck(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA* obj,
                                          int source, ROOM_INDEX_DATA* room, CastContext& cast) const
{
    return CastFunctor::precheck(skill, level, caster, victim, obj, source, room, cast);
}

void Class_spell_know_abilities::perform(int, int, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int,
                                         ROOM_INDEX_DATA*, CastContext&) const
{
    if (!caster || !victim)
        return;
    // The flag words read below are those of mobiles, so a player is turned away with a message of
    // its own.
    if (victim->is_pc()) {
        write_to_char("На игроков это заклинание не срабатывает.\r\n", caster);
        return;
    }
    const bool russian = is_russian(caster);
    print_to_char(caster, "Общие свойства: %s.\r\n",
                  mob_act_flag_table.names_of(russian, uint64_t(victim->act) & KNOWN_ACT_FLAGS));
    print_to_char(caster, "Боевые умения: %s.\r\n",
                  offensive_flag_table.names_of(russian, uint64_t(victim->off_flags) & KNOWN_ABILITIES));
    // Unlike the two lines above, this one is left out when the creature has none of these bits.
    if (const uint64_t assists = uint64_t(victim->off_flags) & ASSIST_ABILITIES)
        print_to_char(caster, "Помогает в бою: %s.\r\n", offensive_flag_table.names_of(russian, assists));
    // A mobile may have no prototype, so both questions below test the pointer first.
    const MOB_INDEX_DATA* proto = victim->prototype;
    if (proto && proto->shop)
        write_to_char("Это - торговец.\r\n", caster);
    // The specials describe themselves to the caster first; the general line follows whenever the
    // list is not empty.
    if (proto && proto->specials.size()) {
        proto->specials.show(caster);
        write_to_char("Также возможно необычное поведение.\r\n", caster);
    }
}
