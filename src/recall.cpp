// The prayer home: recall, arenarecall and clanrecall.
#include "recall.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "act.h"
#include "act_enter.h"
#include "act_move.h"
#include "arguments.h"
#include "character.h"
#include "comm.h"
#include "db.h"
#include "fight.h"
#include "handlers.h"
#include "learning.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "tracks.h"
#include "update.h"

namespace {

constexpr int ARENA_VNUM = 21028;
constexpr int CLAN_RECALL_DEFAULT = 3001;

// The mount goes first, a rider is carried instead, and no fight holds the
// one who prays.
constexpr int PRAYER_MOVE = MOVE_RIDER_INSTEAD | MOVE_MOUNT_FIRST | MOVE_NO_ESCAPE_TEST;

// Rooms the gods do not hear from.
constexpr int64_t DEAF_ROOMS = ROOM_NO_RECALL | ROOM_IMP_ONLY | ROOM_GODS_ONLY | ROOM_HEROES_ONLY | ROOM_PRISON |
                               ROOM_GRAY_WALL | ROOM_LABYRINTH;
// Rooms a player killer is not dropped into.
constexpr int64_t BARRED_FOR_KILLERS = ROOM_PRIVATE | ROOM_SAFE | ROOM_SOLITARY | ROOM_IMP_ONLY | ROOM_GODS_ONLY |
                                       ROOM_HEROES_ONLY | ROOM_NEWBIES_ONLY | ROOM_PRISON | ROOM_GRAY_WALL |
                                       ROOM_LABYRINTH | ROOM_NO_TRANSPORT;

// A prayer that fails in a fight costs a longer wait than one that is answered.
constexpr int FAILED_PRAYER_WAIT = 4;
constexpr int PRAYER_WAIT = 2;
constexpr int FLEE_EXPERIENCE = 25;

bool is_damned(CHAR_DATA* ch)
{
    return ch->is_pc() && ch->pcdata && ch->pcdata->is_damned();
}

// Gives 0 for NPCs, so a pet is never treated as a player killer in pray().
int pk_group(CHAR_DATA* ch)
{
    return ch->is_pc() && ch->pcdata ? ch->pcdata->pk_group : 0;
}

// The fled text with "%d" standing for the experience lost; the text is
// not used as a format.
std::string with_experience(const char* text, int lost)
{
    // Only the first "%d" is replaced, by copying the text around it. A text without one is
    // returned whole, and a composed line is cut at 511 bytes.
    const char* at = strstr(text, "%d");
    if (!at)
        return text;
    char line[512];
    snprintf(line, sizeof line, "%.*s%d%s", int(at - text), text, lost, at + 2);
    return line;
}

// Steps up to the arrival; the one who arrived, or null when the prayer
// ended before.
CHAR_DATA* pray(CHAR_DATA* ch, ROOM_INDEX_DATA* target, const char* prayer, const char* fled, const char* vanish)
{
    // A prayer from a mount is taken over by its rider, so all checks and costs below fall on the
    // topmost rider.
    while (ch->rider)
        ch = ch->rider;
    if (ch->is_npc() && !pet_owner(ch)) {
        write_to_char("Только игроки и петы могут молиться о возвращении.\r\n", ch);
        return nullptr;
    }
    if (ch->is_pc() && tournament_battlefield(ch)) {
        write_to_char("Ты участвуешь в турнире - веди себя прилично.\r\n", ch);
        return nullptr;
    }
    if (!target || !ch->in_room) {
        write_to_char("Ты совсем потерян.\r\n", ch);
        return nullptr;
    }
    // A player killer praying for the temple lands anywhere in its area.
    const bool anywhere = pk_group(ch) != 0 && target == temple_room;
    // For a player killer bound for the temple, any room of the temple's area already counts as
    // being there.
    if (ch->in_room == target || (anywhere && ch->in_room->area == target->area)) {
        write_to_char("Ты уже там, куда хочешь попасть.\r\n", ch);
        return nullptr;
    }
    const bool pet = ch->is_npc();
    if (!pet && ch->move <= 1) {
        write_to_char("Тебе нужно отдохнуть.\r\n", ch);
        return nullptr;
    }
    // The prayer is shown before the gods decide, so the room sees refused prayers too. It is
    // passed as an argument to "%s" and so is not itself read as a format.
    act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "%s", prayer);
    if ((ch->in_room->room_flags & DEAF_ROOMS) || char_or_mount_cursed(ch) || is_damned(ch)) {
        write_to_char("Боги не откликнулись на твою просьбу.\r\n", ch);
        return nullptr;
    }
    ROOM_INDEX_DATA* to = target;
    if (anywhere) {
        // The 64 flag bits are handed over as a low and a high half. If no room is drawn, the
        // temple itself remains the destination.
        ROOM_INDEX_DATA* drawn = pick_random_room(ch, target->area, 0, 0, uint32_t(BARRED_FOR_KILLERS),
                                                  uint32_t(uint64_t(BARRED_FOR_KILLERS) >> 32));
        if (drawn)
            to = drawn;
    }
    // Remembered before the move, because the price of fleeing is settled after the arrival. A
    // fight of the mount counts as well.
    const bool fighting = ch->fighting || (ch->mount && ch->mount->fighting);
    // The chance is 80 percent of the skill: skill 75 gives 60, so rolls above 60 fail. Outside a
    // fight there is no roll.
    if (fighting && random_percent() > get_skill(ch, gsn_recall) * 80 / 100) {
        learn_by_use(ch, gsn_recall, false, 6);
        wait_at_least(ch, FAILED_PRAYER_WAIT);
        write_to_char("Неудача!\r\n", ch);
        return nullptr;
    }
    ROOM_INDEX_DATA* from = ch->in_room;
    CHAR_DATA* arrived = move_char(ch, to, PRAYER_MOVE, nullptr);
    // The move may end with nobody arrived or with a dead character, so nothing below may run
    // before this test.
    if (!arrived || is_dead_or_invalid(arrived))
        return nullptr;
    {
        // The inner block limits the view from the old room to the vanishing message; the later
        // messages belong to the new room.
        ViewFrom seen(arrived, from);
        act(arrived, nullptr, nullptr, TO_ROOM, POS_RESTING, "%s", vanish);
    }
    if (arrived->is_pc())
        arrived->move /= 2;
    if (fighting) {
        learn_by_use(arrived, gsn_recall, true, 4);
        // Without a descriptor the loss is doubled, from 25 to 50.
        const int lost = arrived->desc ? FLEE_EXPERIENCE : 2 * FLEE_EXPERIENCE;
        write_to_char(with_experience(fled, lost).c_str(), arrived);
        add_experience(arrived, -lost, "");
        cease_fighting(arrived);
    }
    act(arrived, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n появляется тут, словно из воздуха.");
    CHAR_DATA* mount = arrived->mount;
    if (mount && mount->in_room == arrived->in_room)
        act(arrived, nullptr, mount, TO_CHAR | TO_SELF, POS_RESTING, "$N появляется вместе с тобой.");
    run_with_copy(arrived, do_look, "auto auto");
    // The mount is tested again because the rider's look ran in between and the pointer was taken
    // before it.
    if (mount && mount->valid && mount->in_room == arrived->in_room)
        run_with_copy(mount, do_look, "auto auto");
    return arrived;
}

} // namespace

void recall_to(CHAR_DATA* ch, ROOM_INDEX_DATA* target, const char* prayer, const char* fled, const char* vanish)
{
    CHAR_DATA* arrived = pray(ch, target, prayer, fled, vanish);
    if (!arrived)
        return;
    ROOM_INDEX_DATA* room = arrived->in_room;
    CHAR_DATA* pet = arrived->pet;
    CHAR_DATA* pet_arrived = nullptr;
    // The pet prays toward the room where its master really landed, which may be a random one. It
    // goes through all the checks of pray() itself and can stay behind.
    if (pet && pet->valid && pet->in_room != room && pet->position >= POS_RESTING)
        pet_arrived = pray(pet, room, prayer, fled, vanish);
    wait_at_least(arrived, PRAYER_WAIT);
    // Traps wait until the pet has had its turn, so a master killed by one does not keep the pet
    // from arriving.
    if (arrived->valid && arrived->in_room == room && (spring_room_traps(arrived, true) || is_dead_or_invalid(arrived)))
        arrived = nullptr;
    // Tested separately from the master, since the first traps may have killed or moved the pet.
    if (pet_arrived && !is_dead_or_invalid(pet_arrived) && pet_arrived->in_room == room)
        spring_room_traps(pet_arrived, true);
}

bool do_recall(CHAR_DATA* ch, char*)
{
    recall_to(ch, temple_room, "$n просит Великих Богов, чтобы те вернули $s в Остранд!",
              "Боги возвращают тебя из битвы в Остранд!\r\n", "$n мгновенно исчезает.");
    return false;
}

bool do_arenarecall(CHAR_DATA* ch, char*)
{
    recall_to(ch, get_room_index(ARENA_VNUM), "$n просит Великих Богов, чтобы те перенесли $s на Арену!",
              "Боги переносят тебя из битвы на Арену!\r\n", "$n мгновенно исчезает.");
    return false;
}

bool do_clanrecall(CHAR_DATA* ch, char*)
{
    // A pet borrows the clan of its owner. An NPC without an owner ends up with no clan and is
    // refused below.
    CHAR_DATA* member = ch->is_npc() ? pet_owner(ch) : ch;
    CLAN_DATA* clan = member && member->pcdata ? member->pcdata->clan : nullptr;
    if (!clan) {
        write_to_char("Ты совсем потерян.\r\n", ch);
        return false;
    }
    // A clan without a recall room of its own falls back to the default room.
    ROOM_INDEX_DATA* room = clan->recall_room ? clan->recall_room : get_room_index(CLAN_RECALL_DEFAULT);
    recall_to(ch, room, clan->recall_message, "Боги возвращают тебя из битвы!\r\n", clan->recall_leave_message);
    return false;
}
