// Groups and followers: the group list, following, pets and undead servants
// leaving their masters.
#include "group.h"

#include "act.h"
#include "act_comm.h"
#include "affects.h"
#include "character.h"
#include "comm.h"
#include "forms.h"
#include "movement.h"
#include "names.h"
#include "necros.h"
#include "objects.h"
#include "random.h"
#include "riding.h"
#include "service_standins.h"
#include "skills.h"
#include "stats.h"
#include "tables.h"
#include "update.h"
#include "util.h"

#include <cstdio>
#include <cstring>

namespace {

Vector<GROUP*>* group_list_storage()
{
    // Built in static storage and never destroyed: groups may still be
    // released by destructors that run at exit.
    alignas(Vector<GROUP*>) static unsigned char storage[sizeof(Vector<GROUP*>)];
    static Vector<GROUP*>* list = ::new (storage) Vector<GROUP*>();
    return list;
}

int index_of(const Vector<CHAR_DATA*>& list, CHAR_DATA* ch)
{
    for (unsigned i = 0; i < list.size(); ++i)
        if (list[i] == ch)
            return int(i);
    return -1;
}

// Links both ways when there is a parent: the child points to it and the parent lists the child.
// The member list starts empty, so the caller has to fill it before the group satisfies the
// minimum of two entries.
GROUP* new_group(CHAR_DATA* leader, int flags, GROUP* parent)
{
    GROUP* group = NEW_RECORD GROUP;
    group->leader = leader;
    group->flags = flags;
    group->parent = parent;
    get_group_list().push_back(group);
    if (parent)
        parent->subgroups.push_back(group);
    return group;
}

GROUP* pet_group_led_by(CHAR_DATA* ch)
{
    for (GROUP* group : get_group_list())
        if (group->is_pets() && group->leader == ch)
            return group;
    return nullptr;
}

GROUP* first_group_holding(CHAR_DATA* ch, bool ordinary_only)
{
    for (GROUP* group : get_group_list())
        if ((!ordinary_only || !group->is_pets()) && group->holds(ch, false))
            return group;
    return nullptr;
}

// A group down to one member (or none) goes; a subgroup hands its leader
// back to its parent, which is then examined the same way.
void dissolve_if_single(GROUP* group)
{
    // Example: a group has member B and the pet subgroup of A, which holds A and a wolf. When the
    // wolf leaves, the subgroup is down to A alone; it is unlinked, A becomes a plain member, and
    // the parent now counts two (B and A), so the loop stops there.
    while (group && group->members.size() + group->subgroups.size() <= 1) {
        // The one subgroup that may remain lives on as a group of its own; its parent link must go
        // before the parent is freed.
        for (GROUP* sub : group->subgroups)
            sub->parent = nullptr;
        GROUP* parent = group->parent;
        if (parent) {
            parent->subgroups.remove_value(group);
            CHAR_DATA* back = group->leader;
            if (!back && !group->members.empty())
                back = group->members[0];
            if (back && index_of(parent->members, back) < 0)
                parent->members.push_back(back);
        }
        // A pet subgroup's owner keeps his creatures' charmer link; a lone
        // player of an ordinary group has no leader any more.
        if (!group->is_pets())
            for (CHAR_DATA* ch : group->members)
                if (ch->is_pc() && ch->leader == group->leader)
                    ch->leader = nullptr;
        get_group_list().remove_value(group);
        delete group;
        group = parent;
    }
}

} // namespace

Vector<GROUP*>& get_group_list()
{
    return *group_list_storage();
}

void group_list_clear()
{
    Vector<GROUP*>& list = get_group_list();
    for (GROUP* group : list)
        delete group;
    list.clear();
}

bool GROUP::holds(CHAR_DATA* ch, bool recursive) const
{
    if (!ch)
        return false;
    if (index_of(members, ch) >= 0)
        return true;
    for (GROUP* sub : subgroups)
        if (sub->leader == ch || (recursive && sub->holds(ch, true)))
            return true;
    return false;
}

// An owner appears once, because he is a member of his pet subgroup and group_add_member takes him
// off the outer list. Subgroups come before direct members.
Vector<CHAR_DATA*> GROUP::collect_members() const
{
    Vector<CHAR_DATA*> all;
    for (GROUP* sub : subgroups)
        for (CHAR_DATA* ch : sub->collect_members())
            all.push_back(ch);
    for (CHAR_DATA* ch : members)
        all.push_back(ch);
    return all;
}

// Works in stages: unlink ch's own subgroups and his membership, gather who stays, repair their
// links and send the texts, then dissolve the group or pick a new leader.
void GROUP::remove_member(CHAR_DATA* ch, const char* to_ch, const char* to_leader, const char* to_others)
{
    // Pet subgroups led by ch go with him.
    for (unsigned i = 0; i < subgroups.size();) {
        if (subgroups[i]->leader == ch) {
            // The subgroup remains on the group list without a parent, so the owner keeps his
            // creatures in a group of their own.
            subgroups[i]->parent = nullptr;
            subgroups.remove(i, 1);
        } else {
            ++i;
        }
    }
    // One entry for each subgroup leader and each remaining member, so its size is the same sum
    // that dissolve_if_single tests.
    Vector<CHAR_DATA*> stay;
    for (GROUP* sub : subgroups)
        stay.push_back(sub->leader);
    members.remove_value(ch);
    for (CHAR_DATA* member : members)
        stay.push_back(member);

    const bool was_leader = leader == ch;
    for (CHAR_DATA* other : stay) {
        if (other->master == ch)
            other->master = nullptr;
        if (was_leader) {
            // A follower who loses his leader here loses his charm with it. The flag is cleared by
            // hand as well, for the case that no such affect carries it; the mute keeps the
            // removal silent.
            if (other->leader == ch) {
                other->leader = nullptr;
                if (other->affected_by & AFF_CHARM) {
                    OutputMute mute;
                    other->remove_affect_type(gsn_charm_person);
                    other->affected_by &= ~int64_t(AFF_CHARM);
                }
            }
            // A departing leader reads one such line per companion who stays; to_ch goes unused in
            // that case.
            if (to_leader && ch->in_room)
                act(ch, nullptr, other, TO_CHAR, POS_SLEEPING, "%s", to_leader);
        } else if (to_others && other->is_pc() && other != leader) {
            act(other, nullptr, ch, TO_CHAR, POS_SLEEPING, "%s", to_others);
        }
    }
    if (!was_leader) {
        if (to_leader && leader)
            act(leader, nullptr, ch, TO_CHAR, POS_SLEEPING, "%s", to_leader);
        if (to_ch && leader)
            act(leader, nullptr, ch, TO_VICT | TO_VISALWAYS_ALL, POS_SLEEPING, "%s", to_ch);
        // A creature taken out of a pet group keeps its leader link here; unfollow and
        // release_undead_servant clear it themselves afterwards.
        if (!is_pets() && ch->leader == leader)
            ch->leader = nullptr;
    }

    // The dissolving may delete this very object, so nothing may touch a field after the call.
    if (stay.size() <= 1) {
        dissolve_if_single(this);
        return;
    }
    if (was_leader) {
        // The draw includes both ends: with three who stay the index is 0, 1 or 2. A subgroup
        // leader can be drawn as well as a plain member.
        leader = stay[unsigned(number_range(0, int(stay.size()) - 1))];
        // Players inside pet subgroups are reached too. Creatures are passed over, since their
        // leader is their owner and not the head of the group.
        if (!is_pets())
            for (CHAR_DATA* member : collect_members())
                if (member->is_pc() && member != leader)
                    member->leader = leader;
        leader->leader = nullptr;
    }
}

// A creature goes into the leader's pet group and a player into his ordinary group, created if
// there is none. An earlier group of the member is not left here, so a caller such as group_player
// calls group_leave_all first.
void group_add_member(CHAR_DATA* leader, CHAR_DATA* member)
{
    if (!leader || !member || leader == member)
        return;
    if (leader->is_npc()) {
        log_bug("Trying to create npc group");
        return;
    }
    member->leader = leader;
    if (member->is_npc()) {
        GROUP* group = pet_group_led_by(leader);
        if (!group)
            group = first_group_holding(leader, false);
        if (!group) {
            group = new_group(leader, GROUP::PETS, nullptr);
            group->members.push_back(leader);
        }
        if (!group->is_pets()) {
            // The leader moves from the outer member list into his new subgroup, so that he is
            // counted once. For a group of A and B where A gains a wolf, the result is member B
            // plus a subgroup of A and the wolf.
            group->members.remove_value(leader);
            GROUP* pets = new_group(leader, GROUP::PETS, group);
            pets->members.push_back(leader);
            pets->members.push_back(member);
        } else if (index_of(group->members, member) < 0) {
            group->members.push_back(member);
        }
        return;
    }

    GROUP* group = first_group_holding(leader, true);
    if (!group) {
        group = new_group(leader, 0, nullptr);
        // A leader who already has creatures enters his new group through their pet subgroup, not
        // as a member, or he would be held twice.
        if (GROUP* pets = pet_group_led_by(leader)) {
            pets->parent = group;
            group->subgroups.push_back(pets);
        } else {
            group->members.push_back(leader);
        }
    }
    if (GROUP* pets = pet_group_led_by(member)) {
        // Taking the subgroup off its former parent first also keeps it from being listed twice
        // when that parent is this same group.
        if (pets->parent)
            pets->parent->subgroups.remove_value(pets);
        pets->parent = group;
        group->subgroups.push_back(pets);
    } else if (index_of(group->members, member) < 0) {
        group->members.push_back(member);
    }
}

GROUP* group_find(CHAR_DATA* ch)
{
    if (!ch)
        return nullptr;
    // An owner inside a group gets the same answer whichever entry comes first: the outer group
    // holds him as a subgroup leader, and his pet subgroup leads to it through the parent link.
    for (GROUP* group : get_group_list())
        if (group->holds(ch, false))
            return group->is_pets() && group->parent ? group->parent : group;
    return nullptr;
}

bool in_same_group(CHAR_DATA* a, CHAR_DATA* b)
{
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    GROUP* group = group_find(a);
    return group && group->holds(b, true);
}

void group_leave_all(CHAR_DATA* ch, const char* to_ch, const char* to_leader, const char* to_others)
{
    if (!ch)
        return;
    // The search starts afresh after a removal, because remove_member may delete groups and change
    // the list being walked. It ends once no suitable group holds ch directly.
    for (;;) {
        GROUP* found = nullptr;
        for (GROUP* group : get_group_list())
            if ((ch->is_npc() || !group->is_pets()) && group->holds(ch, false)) {
                found = group;
                break;
            }
        if (!found)
            return;
        found->remove_member(ch, to_ch, to_leader, to_others);
    }
}

void group_forget(CHAR_DATA* ch)
{
    if (!ch)
        return;
    // Besides the groups that hold ch, this looks for those that still name him as leader. The
    // list is read again after a change, since groups may have been deleted.
    for (;;) {
        GROUP* found = nullptr;
        for (GROUP* group : get_group_list())
            if (group->holds(ch, false) || group->leader == ch) {
                found = group;
                break;
            }
        if (!found)
            return;
        if (found->is_pets() && found->leader == ch) {
            // The owner goes: his creatures stay with nobody.
            if (found->parent)
                found->parent->subgroups.remove_value(found);
            GROUP* parent = found->parent;
            for (GROUP* sub : found->subgroups)
                sub->parent = nullptr;
            get_group_list().remove_value(found);
            delete found;
            dissolve_if_single(parent);
            continue;
        }
        if (found->holds(ch, false)) {
            found->remove_member(ch, nullptr, nullptr, nullptr);
            continue;
        }
        // A leader the group does not hold: another takes his place.
        log_bug("group_forget: %s leads a group without being in it", ch->name);
        found->leader = !found->members.empty()      ? found->members[0]
                        : !found->subgroups.empty() ? found->subgroups[0]->leader
                                                    : nullptr;
        if (!found->leader) {
            get_group_list().remove_value(found);
            delete found;
        }
    }
}

const char* group_invariant_fault()
{
    static char text[160];
    const Vector<GROUP*>& list = get_group_list();
    for (GROUP* group : list) {
        if (group->members.size() + group->subgroups.size() < 2) {
            snprintf(text, sizeof text, "a group led by %s has %u members and %u subgroups",
                     group->leader ? group->leader->name : "nobody", group->members.size(),
                     group->subgroups.size());
            return text;
        }
        if (group->parent) {
            bool listed = false;
            for (GROUP* g : list)
                listed = listed || g == group->parent;
            bool held = false;
            for (GROUP* sub : group->parent->subgroups)
                held = held || sub == group;
            if (!listed || !held)
                return "a subgroup's parent link is dangling";
        }
        // The pointer is first looked up on the list by address; sub->parent is read only if it
        // was found there.
        for (GROUP* sub : group->subgroups) {
            bool listed = false;
            for (GROUP* g : list)
                listed = listed || g == sub;
            if (!listed || sub->parent != group)
                return "a subgroup is not linked back to its parent";
        }
        for (CHAR_DATA* ch : group->members)
            if (!ch || !ch->valid)
                return "a group holds a character no longer in the world";
    }
    return "";
}

// ---------------------------------------------------------------------------
// Showing a group

namespace {

void show_line(CHAR_DATA* viewer, CHAR_DATA* ch, int depth)
{
    char name[256];
    ch->seen_name_for(name, viewer, '1');
    const int indent = depth * 3;
    if (ch->is_npc()) {
        const char* kind = (ch->act & ACT_PET) ? "{EPet{E{PПет{P"
                           : ch->undead      ? "{EUnd{E{PАнд{P"
                                             : "{EMob{E{PМоб{P";
        print_to_char(viewer, "%*s{w[%3d %s] %-16s %5d/%-5d hp %5d/%-5d mana\r\n", indent, "", ch->level, kind,
                      name, ch->hit, ch->max_hit, ch->mana, ch->max_mana);
        return;
    }
    const int cls = ch->pcdata ? ch->pcdata->char_class : -1;
    const char* class_name = "   ";
    if (cls >= 0 && cls < CLASS_COUNT)
        class_name = is_russian(viewer) ? class_table[cls].rus_who_name : class_table[cls].who_name;
    int64_t tnl = 0;
    // Experience still needed for the next level, computed in 64 bits. With a cost of 1000 a
    // level, level 10 and 10400 earned, it is 1000 * 11 - 10400 = 600.
    if (ch->pcdata)
        tnl = int64_t(level_exp_cost(ch, -1)) * (ch->level + 1) - ch->exp;
    print_to_char(viewer,
                  "%*s{w[%3d %s] {W%-16s{w %5d/%-5d hp %5d/%-5d mana %4d/%-4d mv %lld tnl\r\n", indent, "",
                  ch->level, class_name, name, ch->hit, ch->max_hit, ch->mana, ch->max_mana, ch->move,
                  ch->max_move, (long long)tnl);
}

void show_group(CHAR_DATA* viewer, const GROUP* group, int depth)
{
    // Creatures stand one step further in than the group they belong to. In a subgroup at depth 1
    // the owner is shown at depth 0, with no indent, and his wolf at depth 1, with three spaces.
    for (GROUP* sub : group->subgroups)
        show_group(viewer, sub, depth + 1);
    // A pet subgroup's owner stands one level out from his creatures.
    for (CHAR_DATA* ch : group->members)
        show_line(viewer, ch, group->is_pets() && ch == group->leader && depth > 0 ? depth - 1 : depth);
}

} // namespace

void group_show(CHAR_DATA* viewer, CHAR_DATA* ch)
{
    if (!viewer || !ch)
        return;
    GROUP* group = group_find(ch);
    CHAR_DATA* leader = group && group->leader ? group->leader : ch;
    char name[256];
    leader->seen_name_for(name, viewer, '2');
    print_to_char(viewer, "{w%s %s:\r\n", ch->is_morphed() ? "Стая" : "Группа", name);
    begin_repeat_collapse();
    if (group)
        show_group(viewer, group, 0);
    else
        show_line(viewer, ch, 0);
    end_repeat_collapse();
}

// ---------------------------------------------------------------------------
// Following

bool is_charmed_follower_of(CHAR_DATA* master, CHAR_DATA* ch)
{
    // The test goes by the leader link, not by master: following somebody does not make one obey
    // him.
    if (!master || !ch || ch->leader != master)
        return false;
    // A creature led by the master qualifies without the charm flag, a player does not.
    if (!ch->is_npc() && !(ch->affected_by & AFF_CHARM))
        return false;
    return !ch->undead || game_char_unrestricted(master);
}

// Sets the master link and nothing else; joining the group is a separate step through
// group_add_member.
void Add_follower(CHAR_DATA* ch, CHAR_DATA* master)
{
    if (!ch || !master)
        return;
    if (ch->master) {
        log_bug("Add_follower: non-null leader.");
        return;
    }
    ch->master = master;
    if (!master->in_room)
        return;
    act(ch, nullptr, master, TO_VICT, POS_RESTING, "$n теперь следует за тобой.");
    act(ch, nullptr, master, TO_CHAR, POS_RESTING, "Ты теперь следуешь за $Ct.");
}

// The links to the leader and the master are cleared last, since the steps before reach the
// owner's pet pointer through them.
void unfollow(CHAR_DATA* ch)
{
    if (!ch)
        return;
    group_leave_all(ch, "Ты более не следуешь за $ct.", "$Ci более не следует за тобой.", nullptr);
    if (ch->leader && ch->leader->pet == ch)
        ch->leader->set_pet(nullptr);
    if (ch->master && ch->master->pet == ch)
        ch->master->set_pet(nullptr);
    if (ch->rider || ch->mount)
        unlink_rider(ch, false);
    ch->leader = nullptr;
    ch->master = nullptr;
    if (ch->affected_by & AFF_CHARM) {
        OutputMute mute;
        ch->remove_affect_type(gsn_charm_person);
        ch->affected_by &= ~int64_t(AFF_CHARM);
    }
}

// Works in two passes after ch himself has left: the first takes out those still grouped with him,
// the second clears the links of those who follow or are led without being grouped. The pet is
// skipped in the first and keeps its leader link in the second.
void stop_all_followers(CHAR_DATA* ch)
{
    if (!ch)
        return;
    unfollow(ch);
    for (CHAR_DATA* other = char_list; other; other = other->next) {
        if (other == ch->pet)
            continue;
        if (other->valid && other != ch && in_same_group(ch, other))
            unfollow(other);
    }
    for (CHAR_DATA* other = char_list; other; other = other->next) {
        if (other->master == ch)
            other->master = nullptr;
        if (other->leader == ch && other != ch->pet)
            other->leader = nullptr;
    }
}

void release_charmed(CHAR_DATA* ch)
{
    if (!ch)
        return;
    for (CHAR_DATA* other = char_list; other; other = other->next) {
        if (other == ch->pet || other->leader != ch || !(other->affected_by & AFF_CHARM))
            continue;
        unfollow(other);
        other->leader = nullptr;
    }
}

void dismiss_pet(CHAR_DATA* owner)
{
    if (!owner || !owner->pet)
        return;
    CHAR_DATA* pet = owner->pet;
    // Cleared before unfollow, which would otherwise find the pet link still set and call set_pet
    // on the owner.
    owner->pet = nullptr;
    unfollow(pet);
    if (pet->in_room)
        act(pet, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n медленно уходит прочь.");
    remove_char_from_world(pet);
}

void abandon_pet(CHAR_DATA* owner)
{
    if (!owner || !owner->pet)
        return;
    CHAR_DATA* pet = owner->pet;
    char name[256];
    pet->name_in_language(name, true, '1');
    // The participle agrees with the pet and the noun with the owner: a female pet of a male owner
    // gives "брошенная своим хозяином".
    const char* ending = pet->sex == SEX_FEMALE ? "ая" : pet->sex == SEX_MALE ? "ый" : "ое";
    const char* by = owner->sex == SEX_FEMALE ? "ей хозяйкой" : "им хозяином";
    char text[1024];
    snprintf(text, sizeof text, "%s горюет, брошенн%s сво%s...{x", name, ending, by);
    upper_first(text);
    pet->set_long_descr(text);
    pet->act |= 0x200000;
    owner->pet = nullptr;
    unfollow(pet);
}

void release_undead_servant(CHAR_DATA* servant)
{
    if (!servant || !servant->undead)
        return;
    if (CHAR_DATA* master = servant->master)
        act(master, nullptr, servant, TO_CHAR, POS_RESTING, "Ты больше не чувствуешь разум $Cr.");
    group_leave_all(servant, nullptr, nullptr, nullptr);
    servant->master = servant->leader = nullptr;
    undead_clear_orders(servant);
}

void release_undead_servants(CHAR_DATA* master)
{
    if (!master)
        return;
    for (CHAR_DATA* other = char_list; other; other = other->next)
        if (other->undead && other->master == master)
            release_undead_servant(other);
}

void dismiss_undead_servants(CHAR_DATA* master)
{
    if (!master)
        return;
    // The list is searched from its head again after a removal, because the servant found is taken
    // out of the world. Servants in no room are passed over and so stay.
    for (;;) {
        CHAR_DATA* servant = nullptr;
        for (CHAR_DATA* other = char_list; other && !servant; other = other->next)
            if (other->valid && other->undead && other->master == master && other->in_room)
                servant = other;
        if (!servant)
            return;
        drop_for_quit(servant);
        act(servant, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n возвращается в преисподнюю.");
        unfollow(servant);
        remove_char_from_world(servant);
    }
}

void drop_for_quit(CHAR_DATA* ch, OBJ_DATA* list, int& counter)
{
    OBJ_DATA* next = nullptr;
    for (OBJ_DATA* obj = list; obj; obj = next) {
        next = obj->next_content;
        // Contents are judged before their container, so a lost object inside a kept bag goes too.
        if (obj->contains)
            drop_for_quit(ch, obj->contains, counter);
        // The address of the shared count is passed on, so nested containers draw on the same
        // allowance.
        if (!obj_lost_on_quit(ch, obj, &counter))
            continue;
        if ((obj->extra_flags & ITEM_MELT_DROP) || (obj->wear_loc != WEAR_NONE && (obj->extra_flags & ITEM_MELT_REMOVE))) {
            act(ch, obj, nullptr, TO_ALL, POS_RESTING, "$p испаря$fется|ется|ется|ются| в дымке.");
            destroy_object(obj);
        } else if (ch->in_room) {
            act(ch, obj, nullptr, TO_ALL, POS_RESTING, "$c-Ti роняе$yшь|т| $ov.");
            detach_obj(obj);
            obj->into_room(ch->in_room);
        }
    }
}

void drop_for_quit(CHAR_DATA* ch)
{
    // One count for the whole walk: a servant keeps only so many.
    int counter = 0;
    if (ch)
        drop_for_quit(ch, ch->carrying, counter);
}

void forget_guard_links(CHAR_DATA* ch)
{
    if (!ch)
        return;
    // The back link is cleared only where it points to ch, so another guard's link survives.
    // Someone without player data has no back link to clear.
    if (CHAR_DATA* guarded = ch->guarding) {
        if (guarded->pcdata && guarded->pcdata->guarded_by == ch)
            guarded->pcdata->guarded_by = nullptr;
        ch->guarding = nullptr;
    }
    if (ch->pcdata && ch->pcdata->guarded_by) {
        if (ch->pcdata->guarded_by->guarding == ch)
            ch->pcdata->guarded_by->guarding = nullptr;
        ch->pcdata->guarded_by = nullptr;
    }
}
