// The commands of followers and groups: follow, group, order, guard, split,
// gtell.
#include "group.h"

#include "act.h"
#include "arena.h"
#include "arguments.h"
#include "character.h"
#include "command_table.h"
#include "comm.h"
#include "db.h"
#include "druid.h"
#include "fight.h"
#include "fight_rules.h"
#include "find.h"
#include "forms_powers.h"
#include "handlers.h"
#include "interp.h"
#include "keywords.h"
#include "mudstate.h"
#include "names.h"
#include "penalty.h"
#include "random.h"
#include "riding.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int64_t CHR_ORDER_RANDOM = 0x4; // obeys orders only now and then

bool charmed_player_held(CHAR_DATA* ch)
{
    return ch->is_pc() && (ch->affected_by & AFF_CHARM) && ch->master;
}

bool pet_of_morphed_owner(CHAR_DATA* master, CHAR_DATA* follower)
{
    return follower == master->pet && master->is_morphed();
}

} // namespace

bool interpret_ordered(CHAR_DATA* master, CHAR_DATA* servant, char* line)
{
    // For servants with this flag one random bit decides; on a zero the order is refused before
    // anything runs, and do_order reports it as unwillingness.
    if ((servant->chr_flags & CHR_ORDER_RANDOM) && !random_bits(1))
        return false;
    // The scope object must live until interpret returns, so it is a named local and not a
    // temporary.
    OrderScope scope(master);
    return interpret(servant, line, true);
}

// ---------------------------------------------------------------------------
// follow

bool do_follow(CHAR_DATA* ch, char* argument)
{
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("За кем следовать?\r\n", ch);
        return false;
    }
    CHAR_DATA* victim = find_char_in_room(ch, word, FIND_TELL, '5');
    if (!victim)
        return false;
    // Checked before the branches that change a link, so a charmed follower can neither switch to
    // another master nor stop by naming himself.
    if ((ch->affected_by & AFF_CHARM) && ch->master) {
        act(ch, nullptr, ch->master, TO_CHAR, POS_RESTING, "Но тебе хочется следовать за $Ct!");
        return false;
    }
    if (victim == ch->master) {
        write_to_char("Уже.\r\n", ch);
        return false;
    }
    if (victim == ch) {
        CHAR_DATA* master = ch->master;
        if (!master) {
            write_to_char("Ты и так ни за кем не следуешь.\r\n", ch);
            return false;
        }
        act(ch, nullptr, master, TO_VICT, POS_RESTING, "$n более не следует за тобой.");
        act(master, nullptr, ch, TO_VICT, POS_RESTING, "Ты более не следуешь за $ct.");
        ch->master = nullptr;
        // Who follows nobody is in nobody's group either; the texts above
        // said it already.
        group_leave_all(ch, nullptr, nullptr, nullptr);
        ch->leader = nullptr;
        return false;
    }
    // Three kinds of target decline followers: players whose CONFIG_CAN_FOLLOW is off, undead, and
    // those with a mount link. Immortals pass over this test.
    if (trust_level(ch) < LEVEL_IMMORTAL &&
        ((victim->is_pc() && victim->pcdata && !(victim->pcdata->config & CONFIG_CAN_FOLLOW)) || victim->undead ||
         victim->mount)) {
        act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "$N не нуждается в попутчиках.");
        return false;
    }
    // Add_follower refuses a character who still has a master, so the old link is cut first. Group
    // membership and the leader link are left alone here.
    if (CHAR_DATA* old_master = ch->master) {
        act(ch, nullptr, old_master, TO_VICT, POS_RESTING, "$n более не следует за тобой.");
        ch->master = nullptr;
    }
    Add_follower(ch, victim);
    return false;
}

// ---------------------------------------------------------------------------
// group

namespace {

// Holds the victim against each player already in ch's group, not ch alone, because the newcomer
// joins them too; creatures are skipped. The refusal is told here, so the caller merely returns.
bool group_refused_by_clans(CHAR_DATA* ch, CHAR_DATA* victim)
{
    if (game_lifts_group_limits(ch) || arena_is_battle_member(ch))
        return false;
    std::vector<CHAR_DATA*> players;
    if (GROUP* group = group_find(ch)) {
        for (CHAR_DATA* member : group->collect_members())
            if (member->is_pc())
                players.push_back(member);
    } else {
        players.push_back(ch);
    }
    CLAN_DATA* theirs = victim->pcdata ? victim->pcdata->clan : nullptr;
    for (CHAR_DATA* player : players) {
        CLAN_DATA* mine = player->pcdata ? player->pcdata->clan : nullptr;
        if (mine && theirs && clan_relation(mine, theirs) == -1) {
            write_to_char("Вы бы помирились сначала, что ли?\r\n", ch);
            return true;
        }
        // Two conditions meet here: at least one of the pair has no clan, and both are in_pk. A
        // pair with two clans is not stopped by it.
        if ((!mine || !theirs) && player->in_pk() && victim->in_pk()) {
            write_to_char("Одиночки не могут вступать в PK группы.\r\n", ch);
            return true;
        }
    }
    return false;
}

// Works as a toggle: a victim already in the group is put out, another is taken in if he follows
// ch and passes the checks. ch must lead his group or have none, in which case group_add_member
// founds it.
void group_player(CHAR_DATA* ch, CHAR_DATA* victim)
{
    const bool pack = ch->is_morphed();
    GROUP* mine = group_find(ch);
    if (mine && mine->leader != ch) {
        write_to_char("Ты - не лидер группы.\r\n", ch);
        return;
    }
    if (mine && mine->holds(victim, true)) {
        // This may dissolve and free the group, so mine is not used again after it. The texts are
        // left out here because the outcome is told at the end.
        mine->remove_member(victim, nullptr, nullptr, nullptr);
        group_leave_all(victim, nullptr, nullptr, nullptr);
        // A rider whose mount is no longer in his group loses the link to it; if both still share
        // a group they stay together.
        if (victim->mount && !in_same_group(victim->mount, victim))
            unlink_rider(victim, true);
        // Guarding ends with the exclusion in whichever direction it ran. The pair is worked out
        // and told before forget_guard_links clears the pointers.
        if (ch->guarding == victim || victim->guarding == ch) {
            CHAR_DATA* guard = ch->guarding == victim ? ch : victim;
            CHAR_DATA* guarded = guard == ch ? victim : ch;
            act(guard, nullptr, guarded, TO_CHAR, POS_RESTING, "Ты больше не охpаняешь $Cv.");
            act(guard, nullptr, guarded, TO_VICT, POS_RESTING, "$n больше не охpаняет тебя.");
            forget_guard_links(guard);
        }
        // He stops following as well, so taking him back needs a new follow first: the test below
        // requires ch as master.
        if (victim->master == ch)
            victim->master = nullptr;
        act(ch, nullptr, victim, TO_CHAR, POS_RESTING,
            pack ? "Ты исключаешь $Cv из своей стаи." : "Ты исключаешь $Cv из своей группы.");
        act(ch, nullptr, victim, TO_VICT, POS_RESTING,
            pack ? "$n исключает тебя из $s стаи." : "$n исключает тебя из $s группы.");
        return;
    }
    if (victim->master != ch) {
        act(ch, nullptr, victim, TO_CHAR, POS_RESTING,
            pack ? "$N не следует за тобой и не в твоей стае." : "$N не следует за тобой и не в твоей группе.");
        return;
    }
    if (!levels_in_range(ch->level, victim->level, true)) {
        if (ch->level >= victim->level)
            act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "$N слишком сил$Gьно|ён|ьна|| для твоей группы.");
        else
            act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "$N слишком слаб$A для твоей группы.");
        return;
    }
    if (ch->groups_fighting(victim)) {
        write_to_char("Вы бы помирились сначала, что ли?\r\n", ch);
        return;
    }
    if (group_refused_by_clans(ch, victim))
        return;
    // group_add_member does not take a player out of his former groups, so he leaves them first,
    // and the old group is told through these texts.
    group_leave_all(victim, nullptr, "$Ci больше не в твоей группе.", "$Ci теперь в другой группе.");
    group_add_member(ch, victim);
    act(ch, nullptr, victim, TO_VICT, POS_SLEEPING,
        pack ? "$n включил$a тебя в свою стаю." : "$n включил$a тебя в свою группу.");
    act(ch, nullptr, victim, TO_CHAR, POS_SLEEPING,
        pack ? "$N присоединил$Gось|ся|ась|ись| к твоей стае." : "$N присоединил$Gось|ся|ась|ись| к твоей группе.");
}

} // namespace

bool do_group(CHAR_DATA* ch, char* argument)
{
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        group_show(ch, ch);
        return false;
    }
    if (keyword_matches(ch, word_after_dash(word), "-quit|-выйти")) {
        GROUP* group = group_find(ch);
        if (!group) {
            write_to_char("Но ты не состоишь ни в каких группах.\r\n", ch);
            return false;
        }
        // group_find returns a pet group only if it has no outer group, so this owner is grouped
        // with his creatures alone and there is nothing else to quit.
        if (group->is_pets() && group->leader == ch) {
            write_to_char("Чтобы избавиться от своих подчинённых, напиши {Estopfollow all{E{Pпрогнать всех{P.\r\n",
                          ch);
            return false;
        }
        group_leave_all(ch, "Ты покидаешь группу $cr.", "$Ci покидает твою группу.", nullptr);
        return false;
    }
    // The world is searched second, so a companion in another room can still be put out of the
    // group.
    CHAR_DATA* victim = find_char_in_room(ch, word, FIND_TELL, '4');
    if (!victim)
        victim = find_char_in_world(ch, word, FIND_TELL, '4');
    if (!victim || charmed_player_held(ch))
        return false;
    if (victim == ch) {
        write_to_char("Это как?\r\n", ch);
        return false;
    }
    if (!game_allows_group_change(ch) || !game_allows_group_change(victim)) {
        write_to_char("Нельзя объединяться в группы при выполнении глобальных заданий.\r\n", ch);
        return false;
    }
    if (victim->is_npc()) {
        // One's own creature is let go: the pet through abandon_pet, which leaves it grieving,
        // another through unfollow. A creature led by somebody else or nobody is handed to
        // pack_add when ch is morphed, and otherwise to tame_animal when ch is a druid.
        if (victim->leader == ch) {
            if (victim == ch->pet)
                abandon_pet(ch);
            else
                unfollow(victim);
        } else if (ch->is_morphed()) {
            pack_add(ch, victim);
        } else if (ch->act & ACT_DRUID) {
            tame_animal(ch, victim);
        } else {
            act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "$N не принадлежит тебе.");
        }
        return false;
    }
    group_player(ch, victim);
    return false;
}

// ---------------------------------------------------------------------------
// order

bool do_order(CHAR_DATA* ch, char* argument)
{
    char target[DESCRIPTOR_DATA::COMMAND_SIZE];
    char* rest = split_first_word(argument, target);
    while (*rest == ' ')
        ++rest;
    if (!target[0] || !*rest) {
        write_to_char("Команда (order) кому и что сделать?\r\n", ch);
        return false;
    }
    if (ch->affected_by & AFF_CHARM) {
        write_to_char("Тебе хочется выполнять команды, а не приказывать.\r\n", ch);
        return false;
    }
    // A private copy, because the interpreter gets a writable line and each servant needs the
    // unaltered text.
    const std::string command = rest;
    // Dollar signs are made literal, since act would read them as codes in the echoed order.
    const std::string shown = literal_dollars(rest);
    std::vector<char> lookup_text(command.begin(), command.end());
    lookup_text.push_back('\0');
    // The order is looked up once, for ch, to learn its kind before anybody acts. Track shortens
    // the delay at the end; for an order to the whole following, rescue leaves out riders and
    // mounts, and attack commands are drawn by lot.
    CommandLookup lookup(lookup_text.data(), ch, false, nullptr);
    const COMMAND_DATA* row = lookup.found;
    const bool track = row && row->name[0] && !strcmp(row->name[0], "track");
    const bool rescue = row && row->name[0] && !strcmp(row->name[0], "rescue");

    auto run = [&](CHAR_DATA* servant) {
        std::vector<char> line(command.begin(), command.end());
        line.push_back('\0');
        return interpret_ordered(ch, servant, line.data());
    };

    if (keyword_matches(ch, word_after_dash(target), "-all|-все|-всем")) {
        // The followers are collected before the first order runs, because an order may move
        // somebody and change the room's list while it is walked.
        std::vector<CHAR_DATA*> followers;
        for (CHAR_DATA* rch = ch->in_room ? ch->in_room->people : nullptr; rch; rch = rch->next_in_room) {
            if (rch == ch || !is_charmed_follower_of(ch, rch))
                continue;
            if (pet_of_morphed_owner(ch, rch)) {
                write_to_char("Твой питомец не распознаёт тебя в личине животного!\r\n", ch);
                continue;
            }
            if (rescue && (rch->mount || rch->rider))
                continue;
            followers.push_back(rch);
        }
        if (followers.empty()) {
            write_to_char("Тут тебе некому командовать.\r\n", ch);
            return false;
        }
        // If one of them is still delayed the order is not given. With delays of 0 and 5 both
        // followers are set to 5 and ch to 4, one less than theirs. A longest delay of 1 counts as
        // free.
        int longest = 0;
        for (CHAR_DATA* f : followers)
            longest = std::max(longest, f->wait);
        if (longest > 1) {
            for (CHAR_DATA* f : followers)
                f->wait = longest;
            ch->wait = longest - 1;
            return false;
        }
        act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n командует всем '%s'.", shown.c_str());
        // Remembered now, because an order may carry ch himself elsewhere while the loop compares
        // each follower's room with the one where it began.
        ROOM_INDEX_DATA* room = ch->in_room;
        const int count = int(followers.size());
        for (CHAR_DATA* f : followers) {
            if (!f->valid || f->position == POS_DEAD || f->in_room != room)
                break;
            // The echo to the room asks for a resting listener, so a sleeping player is told
            // separately with a lower threshold.
            if (f->is_pc() && f->position == POS_SLEEPING)
                act(ch, nullptr, f, TO_VICT, POS_SLEEPING, "$n командует всем '%s'.", shown.c_str());
            // Each follower draws on his own with a chance of one in count: among four, a follower
            // attacks one time in four, so anywhere from none to four may strike. Who draws
            // anything but 0 is reported as unwilling, and run is not called for him.
            const bool draws = row && (row->flags & CMD_ATTACK);
            if ((draws && number_range(0, count - 1) != 0) || !run(f))
                if (f->valid)
                    act(ch, nullptr, f, TO_CHAR, POS_RESTING, "$N не хочет делать это.");
        }
    } else {
        CHAR_DATA* victim = find_char_in_room(ch, target, FIND_TELL, '3');
        if (!victim)
            return false;
        if (victim == ch) {
            write_to_char("Ну-ну...\r\n", ch);
            return false;
        }
        if (!is_charmed_follower_of(ch, victim)) {
            act(ch, nullptr, nullptr, TO_CHAR, POS_RESTING, "Сделай это сам$a!");
            return false;
        }
        if (pet_of_morphed_owner(ch, victim)) {
            write_to_char("Твой питомец не распознаёт тебя в личине животного!\r\n", ch);
            return false;
        }
        if (victim->wait > 1) {
            ch->wait = victim->wait - 1;
            return false;
        }
        if (victim->is_pc())
            act(ch, nullptr, victim, TO_VICT, POS_SLEEPING, "$n командует тебе '%s'.", shown.c_str());
        act(ch, nullptr, victim, TO_OTHERS, POS_RESTING, "$n командует $Cd '%s'.", shown.c_str());
        // The order comes first in the test, because carrying it out may remove the servant; his
        // validity is asked afterwards, before he is named in a message.
        if (!run(victim) && victim->valid)
            act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "$N не хочет делать это.");
    }
    // The delay is raised to 3 for track or 12 otherwise, but a longer one already on ch is kept.
    ch->wait = std::max(ch->wait, track ? 3 : 12);
    write_to_char("Ok.\r\n", ch);
    return false;
}

// ---------------------------------------------------------------------------
// guard

bool do_guard(CHAR_DATA* ch, char* argument)
{
    if (ch->is_npc() || !ch->pcdata || ch->pcdata->learned[gsn_guarding] <= 0) {
        write_to_char("Охpанять? Это что такое?\r\n", ch);
        return false;
    }
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Кого охpанять?\r\n", ch);
        return false;
    }
    CHAR_DATA* victim = find_char_in_room(ch, word, FIND_TELL, '4');
    if (!victim)
        return false;
    // Naming oneself ends the guard. The pointer is kept in guarded, and the three messages go out
    // before the links are cleared.
    if (victim == ch) {
        CHAR_DATA* guarded = ch->guarding;
        if (!guarded) {
            write_to_char("Ты и так себя охpаняешь. Веpно?\r\n", ch);
            return false;
        }
        act(ch, nullptr, guarded, TO_CHAR, POS_RESTING, "Ты больше не охpаняешь $Cv.");
        act(ch, nullptr, guarded, TO_VICT, POS_RESTING, "$n больше не охpаняет тебя.");
        act(ch, nullptr, guarded, TO_OTHERS, POS_RESTING, "$n больше не охpаняет $Cv.");
        forget_guard_links(ch);
        return false;
    }
    // Stands after the branch above, so a charmed player can still stop guarding.
    if (charmed_player_held(ch))
        return false;
    if (ch->guarding == victim) {
        act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "Hо ты уже охpаняешь $S!");
        return false;
    }
    if (ch->guarding) {
        write_to_char("Hо ты уже охpаняешь кого-то дpугого!\r\n", ch);
        return false;
    }
    // The back link exists only in player data, so a creature is not tested for another guard.
    if (victim->pcdata && victim->pcdata->guarded_by && victim->pcdata->guarded_by != ch) {
        act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "$C4 уже охpаняет кто-то дpугой.");
        return false;
    }
    if (victim->guarding == ch) {
        act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "Hо ведь $N охpаняет тебя!");
        return false;
    }
    if (victim->master != ch) {
        act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "$N не следует за тобой.");
        return false;
    }
    if (ch->fighting) {
        write_to_char("Подожди. пусть сначала окончится битва.\r\n", ch);
        return false;
    }
    act(ch, nullptr, victim, TO_CHAR, POS_RESTING, "Ты тёпеpь охpаняешь $C4.");
    act(ch, nullptr, victim, TO_VICT, POS_RESTING, "$n тёпеpь будет охpанять тебя от вpагов.");
    act(ch, nullptr, victim, TO_OTHERS, POS_RESTING, "$n тёпеpь охpаняет $C4.");
    // Both ends are set together; forget_guard_links relies on finding either of them to undo the
    // pair.
    ch->guarding = victim;
    if (victim->pcdata)
        victim->pcdata->guarded_by = ch;
    return false;
}

// ---------------------------------------------------------------------------
// split

void split_money(CHAR_DATA* ch, int gold, int silver)
{
    // Negative sums have to stop here: they would pass the purse test below and then add to the
    // splitter's money.
    if (gold < 0 || silver < 0) {
        write_to_char("Твоей группе это не нравится.\r\n", ch);
        return;
    }
    if (gold == 0 && silver == 0) {
        write_to_char("Ты делишь ноль монет, почему-то никто ничего не получил.\r\n", ch);
        return;
    }
    if (ch->gold < gold || ch->silver < silver) {
        write_to_char("У тебя нет такого количества денег.\r\n", ch);
        return;
    }
    int sharers = 0;
    for (CHAR_DATA* rch = ch->in_room ? ch->in_room->people : nullptr; rch; rch = rch->next_in_room)
        if (rch->is_pc() && !(rch->affected_by & AFF_CHARM) && in_same_group(ch, rch))
            ++sharers;
    if (sharers < 2) {
        write_to_char("Все они твои.\r\n", ch);
        return;
    }
    // Example: 10 gold among three gives shares of 3 with 1 left over. ch pays 10 - 3 - 1 = 6,
    // which is the two other shares, and his own part is 3 + 1 = 4.
    const int gold_share = gold / sharers;
    const int silver_share = silver / sharers;
    if (gold_share == 0 && silver_share == 0) {
        write_to_char("Дешёвый трюк.\r\n", ch);
        return;
    }
    // The splitter keeps his own share and what does not divide.
    ch->gold -= gold - gold_share - gold % sharers;
    ch->silver -= silver - silver_share - silver % sharers;

    char whole[256], own[256], each[256];
    money_text(whole, '4', gold, silver);
    money_text(own, '1', gold_share + gold % sharers, silver_share + silver % sharers);
    money_text(each, '1', gold_share, silver_share);
    print_to_char(ch, "Ты делишь %s. Тебе досталось %s.\r\n", whole, own);

    for (CHAR_DATA* rch = ch->in_room ? ch->in_room->people : nullptr; rch; rch = rch->next_in_room) {
        if (rch == ch || !in_same_group(ch, rch) || (rch->affected_by & AFF_CHARM))
            continue;
        rch->gold += gold_share;
        // Players who take no silver on their own take none here either.
        if (rch->is_npc() || !rch->pcdata || !(rch->pcdata->config & CONFIG_AUTOSILVER))
            rch->silver += silver_share;
        act(ch, nullptr, rch, TO_VICT, POS_RESTING, "$n делит %s. Тебе досталось %s.", whole, each);
    }
}

namespace {

// A heap is any object with the heap flag, except a humming seed.
bool is_heap(const OBJ_DATA* obj)
{
    return (obj->extra_flags & ITEM_HEAP) && !(obj->item_type == ITEM_SEED && (obj->extra_flags & ITEM_HUM));
}

// Puts the object back where it lies (which joins it with an equal heap
// there, unless its heap flag is off for the move).
void put_back(OBJ_DATA* obj, CHAR_DATA* carrier, OBJ_DATA* container, ROOM_INDEX_DATA* room)
{
    if (container)
        obj->into_container(container);
    else if (carrier)
        obj->into_inventory(carrier);
    else if (room)
        obj->into_room(room);
}

void merge_heaps(CHAR_DATA* ch, OBJ_DATA* heap)
{
    CHAR_DATA* carrier = heap->carried_by;
    OBJ_DATA* container = heap->in_obj;
    ROOM_INDEX_DATA* room = heap->in_room;
    // Putting a heap back where it already lies is what joins it with its equals, so a changed
    // weight is the sign that a join took place.
    const int before = heap->weight;
    put_back(heap, carrier, container, room);
    if (heap->valid && heap->weight != before)
        act(ch, heap, nullptr, TO_CHAR | TO_ROOM, POS_RESTING, "$c-Ti складывае$yшь|т| $ov в одну кучу.");
    else
        act(ch, heap, nullptr, TO_CHAR, POS_RESTING, "Тут больше нет точно так$fого|ого|ой|их| же $or.");
}

// Sizes are weights in tenths; a counted heap's unit is its prototype's
// weight.
void divide_heap(CHAR_DATA* ch, OBJ_DATA* heap, double amount)
{
    // A prototype weight above zero is required because it becomes the divisor for counts.
    const bool counted = (heap->extra_flags & ITEM_COUNTHEAP) && heap->prototype && heap->prototype->weight > 0;
    const int unit = counted ? heap->prototype->weight : 10;
    const int size = heap->weight;
    // Rounded to the nearest tenth of weight: 2.5 in an uncounted heap gives 25.5, cut to 25; 4
    // pieces with a unit of 3 give 12.5, cut to 12. The clamp is needed because amount may reach
    // 1e9, and converting a double beyond the int range is undefined.
    const double wanted = amount * unit + 0.5;
    const int part = wanted >= double(INT_MAX) ? INT_MAX : int(wanted);
    const int rest = size - part;
    // Both parts must weigh at least 1. Asking 5.0 from an uncounted heap of weight 50 leaves rest
    // 0 and is refused.
    if (part < 1 || rest < 1) {
        char text[160];
        if (counted)
            snprintf(text, sizeof text, "Невозможно отделить %d от %d.\r\n", int(amount), size / unit);
        else
            snprintf(text, sizeof text, "Невозможно отделить %.1f веса от %.1f.\r\n", amount, size / 10.0);
        write_to_char(text, ch);
        return;
    }
    OBJ_DATA* piece = create_object(heap->prototype, heap->level, false);
    // Nothing has been changed on the heap so far, so a failed creation leaves it whole.
    if (!piece)
        return;
    duplicate_object(heap, piece);
    piece->weight = part;
    // The piece takes its share rounded down and the heap keeps what remains, so the total is
    // preserved: cost 100 with part 25 of 80 gives 31 and leaves 69. The product is formed in 64
    // bits to avoid overflow.
    piece->cost = int(int64_t(heap->cost) * part / size);
    heap->cost -= piece->cost;
    heap->weight = rest;

    // Both go back without their heap flag, so they do not join again;
    // putting the heap back also counts its new weight where it lies.
    CHAR_DATA* carrier = heap->carried_by;
    OBJ_DATA* container = heap->in_obj;
    ROOM_INDEX_DATA* room = heap->in_room;
    heap->extra_flags &= ~ITEM_HEAP;
    piece->extra_flags &= ~ITEM_HEAP;
    put_back(heap, carrier, container, room);
    put_back(piece, carrier, container, room);
    // The flag returns once both lie in place; earlier, placing the second would join it with the
    // first.
    heap->extra_flags |= ITEM_HEAP;
    piece->extra_flags |= ITEM_HEAP;

    if (counted)
        act(ch, heap, nullptr, TO_CHAR, POS_RESTING, "$c-Ti разделяе$yшь|т| $ov на две кучки %d и %d.", part / unit,
            rest / unit);
    else
        act(ch, heap, nullptr, TO_CHAR, POS_RESTING, "$c-Ti разделяе$yшь|т| $ov на две кучки весом %.1f и %.1f.",
            part / 10.0, rest / 10.0);
    act(ch, heap, nullptr, TO_ROOM, POS_RESTING, "$c-Ti разделяе$yшь|т| $ov на две кучки.");
}

// split <heap> [from|от <container>] [amount]: no amount or 0 merges the
// equal heaps lying there, an amount splits one heap in two.
void split_heap(CHAR_DATA* ch, const char* target, char* rest)
{
    char word[DESCRIPTOR_DATA::COMMAND_SIZE];
    // Money named by the target ("7*silver") is shared as money.
    snprintf(word, sizeof word, "%s", target);
    TargetSpec money;
    money.parse(ch, word, TARGET_COUNTS, '1');
    if (money.names_coins()) {
        split_money(ch, money.gold, money.silver);
        return;
    }
    rest = split_first_word(rest, word);
    OBJ_DATA* container = nullptr;
    // For "split seeds from bag 3" word passes through "from", "bag" and "3": the container is
    // found by the second, and the third is left as the amount.
    if (word[0] && keyword_matches(ch, word, "from|от")) {
        rest = split_first_word(rest, word);
        container = word[0] ? find_obj_here(ch, word, FIND_INVENTORY | FIND_WORN | FIND_ROOM, '1') : nullptr;
        if (!container) {
            write_to_char("Отделить от чего?\r\n", ch);
            return;
        }
        rest = split_first_word(rest, word);
    }
    double amount = 0;
    // An absent amount or the exact word 0 leaves amount at zero, which means merging.
    if (word[0] && strcmp(word, "0") != 0) {
        char* end = nullptr;
        amount = strtod(word, &end);
        // Refused are text without a number, trailing characters, and values not above zero; the
        // negated comparison also catches NaN. The upper limit catches infinity as well.
        if (end == word || *end || !(amount > 0) || amount > 1e9) {
            write_to_char("Неправильное количество.\r\n", ch);
            return;
        }
    }
    OBJ_DATA* heap = nullptr;
    if (container) {
        heap = find_obj_in_list(ch, target, container->contains, '1');
        if (!heap) {
            write_to_char("В этом контейнере ничего такого нет.\r\n", ch);
            return;
        }
    } else {
        heap = find_obj_in_list(ch, target, ch->carrying, '1');
        if (!heap && ch->in_room)
            heap = find_obj_in_list(ch, target, ch->in_room->contents, '1');
        if (!heap) {
            write_to_char("Ни у тебя, ни в комнате ничего такого нет.\r\n", ch);
            return;
        }
    }
    // The prototype is needed because a split creates its new piece from it.
    if (!is_heap(heap) || !heap->prototype) {
        write_to_char("Это нельзя разделить на части.\r\n", ch);
        return;
    }
    if (amount > 0)
        divide_heap(ch, heap, amount);
    else
        merge_heaps(ch, heap);
}

} // namespace

bool do_split(CHAR_DATA* ch, char* argument)
{
    if (!ch->can_see_things(true))
        return false;
    char first[DESCRIPTOR_DATA::COMMAND_SIZE];
    char second[DESCRIPTOR_DATA::COMMAND_SIZE];
    char* rest = split_first_word(argument, first);
    // The second word is read without moving rest, since split_heap has to parse the same text
    // itself.
    split_first_word(rest, second);
    if (!first[0]) {
        write_to_char("Поделить сколько?\r\n", ch);
        return false;
    }
    // Silver comes first and gold second: "split 30 2" shares 30 silver and 2 gold. A second word
    // that is not a number counts as no gold.
    if (is_number_text(first)) {
        split_money(ch, is_number_text(second) ? atoi(second) : 0, atoi(first));
        return false;
    }
    split_heap(ch, first, rest);
    return false;
}

// ---------------------------------------------------------------------------
// gtell

bool do_gtell(CHAR_DATA* ch, char* argument)
{
    while (*argument == ' ')
        ++argument;
    if (!*argument) {
        write_to_char("Что ты хочешь сказать своей группе?\r\n", ch);
        return false;
    }
    if (has_penalty(ch, PENALTY_NOTELL)) {
        write_to_char("Ты не можешь произнести ни звука!\r\n", ch);
        return false;
    }
    const std::string text = literal_dollars(argument);
    act(ch, text.c_str(), nullptr, TO_CHAR, POS_DEAD, "# Ты говоришь группе '{G$t{x'");
    for (CHAR_DATA* other = char_list; other; other = other->next) {
        if (other == ch)
            continue;
        // A listener's outer group is searched for the speaker recursively, so somebody inside a
        // pet subgroup is heard too. A speaker without a group is heard by nobody else.
        GROUP* group = group_find(other);
        if (!group || !group->holds(ch, true))
            continue;
        act(ch, text.c_str(), other, TO_VICT | TO_SAVEINBUF | TO_CHECKTWIT, POS_SLEEPING,
            "# $n говорит группе '{G$t{x'");
    }
    return false;
}
