// A lycanthrope's own defences and senses in its animal bodies: the turtle's
// shell, the search of an area from the air behind flight and recon, and the
// venom glands that poison the natural weapons.
#include "forms_powers.h"

#include <cstdint>
#include <string>

#include "act.h"
#include "act_move.h"
#include "affects.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "effects.h"
#include "fight_blows.h"
#include "fight_rules.h"
#include "forms.h"
#include "group.h"
#include "handlers.h"
#include "info.h"
#include "keywords.h"
#include "learning.h"
#include "mem.h"
#include "random.h"
#include "save.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "tracks.h"
#include "wear.h"
#include "weather.h"

namespace {

// ---------------------------------------------------------------------------
// The shell

constexpr int SHELL_WAIT_SUCCESS = 4;
constexpr int SHELL_WAIT_FAILURE = 24;

// Chances of the shell taking an attack, by what the attack is.
constexpr int SHELL_VS_VORPAL = 60;
// An attack is taken when the roll is below the chance, so a value of 100 would still let a roll
// of 100 through; 101 covers it.
constexpr int SHELL_VS_CERTAIN = 101; // kicks, backstabs, thrown weapons and arrows
constexpr int SHELL_VS_SPECIAL = 75;
constexpr int SHELL_VS_WEAPON = 85;
constexpr int SHELL_VS_SPELL = 30;
constexpr int SHELL_VS_SKILL = 70;

// The skill rows; weapon blows carry attack numbers from 1000.
constexpr int LAST_SKILL_ROW = 417;

// ---------------------------------------------------------------------------
// Flight and recon

constexpr int RECON_WAIT = 12;
constexpr int FLIGHT_WAIT = 24;

// Rooms nobody finds from the air: indoors, private, safe, solitary, the
// level-bound and god rooms, prisons, gray walls, the labyrinth and rooms
// closed to transport.
constexpr int64_t UNSEEN_FROM_AIR = ROOM_INDOORS | ROOM_PRIVATE | ROOM_SAFE | ROOM_SOLITARY | ROOM_IMP_ONLY |
                                    ROOM_GODS_ONLY | ROOM_HEROES_ONLY | ROOM_NEWBIES_ONLY | ROOM_PRISON |
                                    ROOM_GRAY_WALL | ROOM_LABYRINTH | ROOM_NO_TRANSPORT;
// The object flag "noflight": not seen from the air.
constexpr int64_t ITEM_NO_FLIGHT = int64_t(1) << 58;

// Compares the address of the skill variable, not its value, so callers pass &gsn_owl and the
// like. A character without a form gives false.
bool in_form(CHAR_DATA* ch, int* form_skill)
{
    const TRANSMUTTER_FORM* form = get_char_form(ch);
    return form && form->form_skill == form_skill;
}

// The searcher's own room is never a result, and any single flag of the set is enough to hide a
// room.
bool seen_from_air(CHAR_DATA* ch, ROOM_INDEX_DATA* room)
{
    if (room == ch->in_room || (room->room_flags & UNSEEN_FROM_AIR))
        return false;
    // A home's rooms are open only to those the home lets in.
    return !room->home || can_enter_home(ch, room);
}

// COMM_HIDDEN hides even a companion of the group. A group member is found although it may not be
// attacked; anyone else must be open to attack.
bool may_be_found(CHAR_DATA* searcher, CHAR_DATA* victim)
{
    if (victim == searcher || (victim->comm & COMM_HIDDEN))
        return false;
    return in_same_group(searcher, victim) || !attack_forbidden(searcher, victim, 1);
}

// The words before the description tell the case its names are in: "к
// замку" the dative, "на волка" the accusative.
char description_case(char* description)
{
    // Only the first word decides. "к замку" gives '3'; "на волка" gives '4', and so does "волка"
    // with no such word in front.
    char word[TargetSpec::NAME_SIZE];
    split_first_word(description, word);
    return keyword_matches(nullptr, word, "к|to") ? '3' : '4';
}

enum class AirCommand { flight, recon };

// The common core of flight and recon; the room found, or null with the
// reason told. `flew` tells whether the character took to the air.
ROOM_INDEX_DATA* search_from_the_air(CHAR_DATA* ch, char* argument, int skill, CHAR_DATA** found, bool& flew)
{
    *found = nullptr;
    // Stays false until the take-off below. The refusals before that point leave it so, and
    // fly_or_look then charges no wait for them.
    flew = false;
    if (!ch->in_room)
        return nullptr;
    if (skill == 0) {
        write_to_char("Ты так не умеешь.\r\n", ch);
        return nullptr;
    }
    if (ch->affected_by & int64_t(AFF_MASQUERADE)) {
        write_to_char("Для этого тебе придётся покинуть укрытие.\r\n", ch);
        return nullptr;
    }
    if (!(ch->affected_by & int64_t(AFF_FLYING))) {
        write_to_char("Ты не летаешь.\r\n", ch);
        return nullptr;
    }
    if (ch->in_room->room_flags & ROOM_INDOORS) {
        write_to_char("Тут негде взлететь.\r\n", ch);
        return nullptr;
    }
    if (affected(ch, AFF_BLIND)) {
        write_to_char("Со зрением непорядок...\r\n", ch);
        return nullptr;
    }
    // Parsed only to learn, still on the ground, whether anything was named. The search parses the
    // argument again for itself.
    TargetSpec target;
    target.parse(ch, argument, TARGET_PHRASE, '3', "к|to");
    if (!target.name[0]) {
        write_to_char("А куда лететь?\r\n", ch);
        return nullptr;
    }
    AREA_DATA* area = ch->in_room->area;
    if (area && ((mansion_area && area == mansion_area) || (mine_area && area == mine_area))) {
        write_to_char("У тебя ничего не получилось.\r\n", ch);
        return nullptr;
    }
    act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti взлетае$yшь|т| ввысь!");
    flew = true;
    const CLIMATE_DATA* climate = room_climate(ch->in_room);
    // This test and the next come after the take-off, so an owl in full light or an eagle in the
    // dark still pays the wait.
    if (in_form(ch, &gsn_owl) && climate->sunlight == SUN_LIGHT) {
        write_to_char("Слишком светло... ничего не видно.\r\n", ch);
        return nullptr;
    }
    if (in_form(ch, &gsn_eagle) && climate->sunlight == SUN_DARK) {
        write_to_char("Слишком темно... ничего не видно.\r\n", ch);
        return nullptr;
    }
    // Sky state 2 costs a tenth of the skill, states 3 and 4 cost half, and four fifths of what is
    // left counts. Skill 80 under state 3 becomes 40, then 32: a roll of 32 goes on to the search
    // and 33 fails. In other states skill 100 stops at 80.
    int chance = skill;
    const int sky = climate->sky_state();
    if (sky == 2)
        chance = chance * 9 / 10;
    else if (sky == 3 || sky == 4)
        chance /= 2;
    if (chance * 4 / 5 < random_percent()) {
        write_to_char("Ты не можешь найти ничего подобного.\r\n", ch);
        learn_by_use(ch, gsn_flight, false, 2);
        return nullptr;
    }
    ROOM_INDEX_DATA* room = find_from_the_air(ch, argument, found);
    learn_by_use(ch, gsn_flight, room != nullptr, 2);
    return room;
}

bool fly_or_look(CHAR_DATA* ch, char* argument, AirCommand command)
{
    const int skill = get_skill(ch, gsn_flight);
    CHAR_DATA* found = nullptr;
    bool flew = false;
    ROOM_INDEX_DATA* room = search_from_the_air(ch, argument, skill, &found, flew);
    // Once in the air, the time is spent whatever was seen.
    if (flew)
        wait_at_least(ch, command == AirCommand::recon ? RECON_WAIT : FLIGHT_WAIT);
    if (!room)
        return false;
    // Recon only looks. The view lasts to the end of this block, so look_core has to be called
    // inside it, and the character is not moved.
    if (command == AirCommand::recon) {
        ViewFrom view(ch, room);
        look_core(ch, "", LOOK_OPTIONS_LOOK);
        return false;
    }
    CHAR_DATA* arrived = move_char(ch, room, MOVE_MOUNT_FIRST, nullptr);
    // The move can end in null or in another room than the one found. Only a real landing goes on
    // to the traps, which are sprung for the character that move_char returned.
    if (!arrived || arrived->in_room != room) {
        write_to_char("Тебе не удалось приземлиться там. Ты возвращаешься назад.\r\n", ch);
        return false;
    }
    spring_room_traps(arrived, true);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// The shell

bool do_shell(CHAR_DATA* ch, char*)
{
    const int skill = get_skill(ch, gsn_shell);
    if (skill == 0) {
        write_to_char("Ты так не умеешь.\r\n", ch);
        return false;
    }
    // This bit in `comm` is what shell_absorbs reads. It is flipped before any roll is made, so
    // the roll below decides only the wait and the learning.
    if (ch->comm & COMM_SHELL) {
        ch->comm &= ~COMM_SHELL;
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti вылезае$yшь|т| из панциря.");
    } else {
        ch->comm |= COMM_SHELL;
        act(ch, nullptr, nullptr, TO_ALL, POS_RESTING, "$c-Ti пряче$yшься|тся| в панцирь.");
    }
    // Getting in or out never fails; a clumsy turtle only takes longer.
    const bool success = random_percent() <= skill;
    wait_at_least(ch, success ? SHELL_WAIT_SUCCESS : SHELL_WAIT_FAILURE);
    learn_by_use(ch, gsn_shell, success, 2);
    return false;
}

bool shell_absorbs(CHAR_DATA* attacker, CHAR_DATA* victim, int sn)
{
    if (!attacker || !victim || !(victim->comm & COMM_SHELL))
        return false;
    // `sn` is either a skill row or a weapon's attack number. The range is tested first so that
    // skill_table is never indexed with an attack number; anything outside the rows is then
    // treated as a weapon blow.
    const bool skill_row = sn >= 1 && sn <= LAST_SKILL_ROW;
    const bool spell = skill_row && (skill_table[sn].flags & SKILL_SPELL);
    int chance;
    // The order of the cases matters, as the first that fits wins. In vorpal mode even a kick has
    // 60 and not 101, and a spell under a forced outcome has 75 and not 30.
    if (vorpal_mode)
        chance = SHELL_VS_VORPAL;
    else if (sn == gsn_kick || sn == gsn_backstab || sn == gsn_throwing || sn == gsn_bow)
        chance = SHELL_VS_CERTAIN;
    else if (forced_outcome > 0)
        chance = SHELL_VS_SPECIAL;
    else if (!skill_row)
        chance = SHELL_VS_WEAPON;
    else if (spell)
        chance = SHELL_VS_SPELL;
    else
        chance = SHELL_VS_SKILL;
    // With 30 for a spell, a roll of 29 is absorbed and a roll of 30 goes through.
    if (random_percent() >= chance)
        return false;
    if (spell) {
        act(attacker, nullptr, victim, TO_OTHERS, POS_RESTING, "Заклинание $cr попадает по панцирю $Cr.");
        act(attacker, nullptr, victim, TO_CHAR, POS_RESTING, "Твоё заклинание попадает по панцирю $Cr.");
        act(attacker, nullptr, victim, TO_VICT, POS_RESTING, "Заклинание $cr попадает тебе по панцирю.");
    } else {
        act(attacker, nullptr, victim, TO_CHAR | TO_OTHERS, POS_RESTING, "$c-ti попадае$yшь|т| по панцирю $Cr.");
        act(attacker, nullptr, victim, TO_VICT, POS_RESTING, "$c-ti попадае$yшь|т| тебе по панцирю.");
    }
    return true;
}

// ---------------------------------------------------------------------------
// The search from the air

ROOM_INDEX_DATA* find_from_the_air(CHAR_DATA* ch, const char* description, CHAR_DATA** found, bool tell)
{
    // Cleared before any return, so the caller reads null unless a character was found; an object
    // or a room's name leaves it null although a room is returned.
    if (found)
        *found = nullptr;
    if (!ch || !ch->in_room || !ch->in_room->area || !description) {
        if (ch && tell)
            write_to_char("Ты не можешь найти ничего подобного.\r\n", ch);
        return nullptr;
    }
    // A copy, because the parser takes a writable buffer and the description is const. The case is
    // worked out as an argument below, and so before parse touches the text.
    std::string text = description;
    TargetSpec parsed;
    parsed.parse(ch, text.data(), TARGET_PHRASE, description_case(text.data()), "к|to|на|on");
    // An empty name would fit anyone.
    if (!parsed.name[0]) {
        if (tell)
            write_to_char("Ты не можешь найти ничего подобного.\r\n", ch);
        return nullptr;
    }
    AREA_DATA* area = ch->in_room->area;

    // A creature anywhere is spotted before a thing, a thing before a place.
    TargetSpec target = parsed;
    // The first of up to three passes: creatures are looked for in all the visible rooms before a
    // single object is tried. Within a pass the earliest match in list order ends the search.
    for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area) {
        if (!seen_from_air(ch, room))
            continue;
        for (CHAR_DATA* victim = room->people; victim; victim = victim->next_in_room) {
            if (may_be_found(ch, victim) && target.matches(nullptr, nullptr, victim)) {
                if (found)
                    *found = victim;
                if (tell)
                    act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "Ты обнаруживаешь $Cv!");
                return room;
            }
        }
    }
    // A hornet is too small to make out things from up there.
    if (!in_form(ch, &gsn_hornet)) {
        // Each pass starts from a fresh copy of the parsed target, so whatever matching may have
        // changed in it during the pass before is not carried over.
        target = parsed;
        for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area) {
            if (!seen_from_air(ch, room))
                continue;
            for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content) {
                if (!(obj->extra_flags & ITEM_NO_FLIGHT) && target.matches(nullptr, obj, nullptr)) {
                    if (tell)
                        act(ch, nullptr, obj, TO_CHAR, POS_RESTING, "Ты обнаруживаешь $Ov!");
                    return room;
                }
            }
        }
    }
    target = parsed;
    for (ROOM_INDEX_DATA* room = area->rooms; room; room = room->next_in_area) {
        if (seen_from_air(ch, room) && target.matches(room->name, nullptr, nullptr)) {
            if (tell)
                write_to_char("Ты обнаруживаешь такое место!\r\n", ch);
            return room;
        }
    }
    if (tell)
        write_to_char("Ты не можешь найти ничего подобного.\r\n", ch);
    return nullptr;
}

bool do_flight(CHAR_DATA* ch, char* argument)
{
    return fly_or_look(ch, argument, AirCommand::flight);
}

bool do_recon(CHAR_DATA* ch, char* argument)
{
    return fly_or_look(ch, argument, AirCommand::recon);
}

// ---------------------------------------------------------------------------
// Venom glands

namespace {

constexpr int VENOM_WAIT = 12;

} // namespace

void venom_glands(CHAR_DATA* ch)
{
    if (!ch)
        return;
    const int skill = get_skill(ch, gsn_venom_bite);
    if (skill == 0) {
        write_to_char("Ты так не умеешь.\r\n", ch);
        return;
    }
    OBJ_DATA* fangs[] = {worn_object(ch, WEAR_WIELD), worn_object(ch, WEAR_SECONDARY)};
    bool armed = false;
    // The loop goes by reference: a held thing that is no weapon is nulled in the array itself, so
    // the poisoning loop below skips it.
    for (OBJ_DATA*& weapon : fangs) {
        if (weapon && !is_weapon_object(weapon))
            weapon = nullptr;
        armed = armed || weapon;
    }
    if (!armed) {
        write_to_char("Тебе нечем кусаться.\r\n", ch);
        return;
    }
    // Charged before the roll, so empty glands cost as much time as full ones, while the two
    // refusals above cost none.
    wait_at_least(ch, VENOM_WAIT);
    if (random_percent() > skill) {
        write_to_char("Твои ядовитые железы пусты.\r\n", ch);
        learn_by_use(ch, gsn_venom_bite, false, 2);
        return;
    }
    bool took = false;
    // The second weapon is tried even when the first has taken the venom, and one success is
    // enough for the good message. At level 30 the venom is laid on at 50.
    for (OBJ_DATA* weapon : fangs)
        if (weapon && poison_obj(weapon, AFFECT_FROM_SKILL, -1, ch->level + 20) == 1)
            took = true;
    write_to_char(took ? "Ты выделяешь яд.\r\n" : "Уже достаточно яда.\r\n", ch);
    learn_by_use(ch, gsn_venom_bite, true, 2);
}
