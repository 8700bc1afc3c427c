// Who follows whom and who fights together: followers, groups with their
// pet subgroups, pets and undead servants leaving their masters.
#pragma once

#include "mem.h"

// A group, or a pet subgroup: an owner together with his pets and charmed
// creatures, which stands for the owner inside his leader's group.
struct GROUP : ClassedRecord<MC_GROUP> {
    static constexpr int PETS = 0x1;

    GROUP* parent = nullptr;
    CHAR_DATA* leader = nullptr;
    int flags = 0;
    Vector<CHAR_DATA*> members;
    Vector<GROUP*> subgroups;

    bool is_pets() const { return (flags & PETS) != 0; }
    // ch is a member or leads a subgroup; recursive looks inside the
    // subgroups as well.
    bool holds(CHAR_DATA* ch, bool recursive) const;
    // Every member of the group and of its subgroups.
    Vector<CHAR_DATA*> collect_members() const;
    // Takes ch out. The texts are act formats; any may be null: to_ch is
    // read by ch ($c the leader), to_leader by the leader ($C the one who
    // left, or each who stays when the leader left), to_others by each
    // player who stays ($C the one who left). A group left with one member
    // is dissolved and freed: this may be gone afterwards.
    void remove_member(CHAR_DATA* ch, const char* to_ch, const char* to_leader, const char* to_others);
};

// Every group and subgroup.
Vector<GROUP*>& get_group_list();
// Frees every group (at exit, and between tests).
void group_list_clear();

void group_add_member(CHAR_DATA* leader, CHAR_DATA* member);
// The group that directly holds ch; for a pet subgroup inside a group, that
// group. Null without one.
GROUP* group_find(CHAR_DATA* ch);
bool in_same_group(CHAR_DATA* a, CHAR_DATA* b);
// ch leaves every group that holds it directly (a player only ordinary
// groups: his own pet subgroup stays).
void group_leave_all(CHAR_DATA* ch, const char* to_ch, const char* to_leader, const char* to_others);
// ch leaves every group whatever its kind, silently: a character leaving the
// world leaves no pointer behind.
void group_forget(CHAR_DATA* ch);
void group_show(CHAR_DATA* viewer, CHAR_DATA* ch);
// The first broken rule of the groups (a group with fewer than two members,
// a parent link not matched by the parent's subgroups or the other way, a
// group not on the list); empty when all hold.
const char* group_invariant_fault();

bool is_charmed_follower_of(CHAR_DATA* master, CHAR_DATA* ch);

// The character starts following the master; refused (and logged) when it
// already follows somebody.
void Add_follower(CHAR_DATA* ch, CHAR_DATA* master);
void unfollow(CHAR_DATA* ch);
void stop_all_followers(CHAR_DATA* ch);
// Charmed followers other than the pet go their own way.
void release_charmed(CHAR_DATA* ch);
// The pet leaves the world.
void dismiss_pet(CHAR_DATA* owner);
// The pet stays behind, grieving.
void abandon_pet(CHAR_DATA* owner);
void release_undead_servant(CHAR_DATA* servant);
void release_undead_servants(CHAR_DATA* master);
// The master's servants leave the world.
void dismiss_undead_servants(CHAR_DATA* master);
// What does not stay over a quit is dropped or melts, from the list on;
// counter counts the objects kept so far of the whole walk.
void drop_for_quit(CHAR_DATA* ch, OBJ_DATA* list, int& counter);
void drop_for_quit(CHAR_DATA* ch);

// The guard links between ch and whoever it guards or is guarded by go,
// silently.
void forget_guard_links(CHAR_DATA* ch);

void split_money(CHAR_DATA* ch, int gold, int silver);
// The servant carries out the line as ordered by master; the interpreter's
// answer.
bool interpret_ordered(CHAR_DATA* master, CHAR_DATA* servant, char* line);
