/*
 * Checks how affects on characters and objects are listed, joined, removed, dispelled, recast,
 * timed and spread. The fixture builds a small world, fixes the clock, the pulse and the random
 * override, and points each skill row at one recording spell object. A removal asked for by the
 * tested code is noted and then passed on to the row's own spell object, while a cast is noted and
 * goes no further, so a recast spell leaves no affect behind. The tests compare the affect lists
 * with these notes. Notes go through a global pointer that is set only while a fixture is alive,
 * so calls that reach a spell object must happen within that span.
 */
#include "affects.h"

#include "comm.h"
#include "db.h"
#include "lookup.h"
#include "magic.h"
#include "mem.h"
#include "movement.h"
#include "mudstate.h"
#include "objects.h"
#include "random.h"
#include "service_standins.h"
#include "skills.h"

#include "support/affect_record.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "weather.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint64_t AFF_BERSERK = 0x4000000;
// Bit 38 does not fit in 32 bits, hence the 64-bit type. The tests cast such masks to int64_t
// before setting them in affected_by.
constexpr uint64_t AFF_TRANSFUSION = 0x4000000000;

// An object record granting the spell while worn.
AFFECT grants(int skill) { return make_affect(0, 0, -1, 0, APPLY_SPELL, skill); }

// One request to take a spell away, as it stood before the spell object did its work. The pointers
// are for comparing: a test may have destroyed what they point to by the time it looks.
struct Removal {
    int skill;
    CHAR_DATA* actor;
    // Null when the spell is taken from an object; obj is null when it is taken from a character.
    CHAR_DATA* victim;
    OBJ_DATA* obj;
    // Copied into strings because a dispel may swap the row's texts for the length of one removal.
    // A stored pointer or a later look at the table would miss that.
    std::string victim_text; // the wear-off texts while it ran
    std::string room_text;
};

// One cast that reached a spell object. Its effect is never applied, so a test that needs the
// resulting affect has to push it itself.
struct Cast {
    int skill;
    int level;
    CHAR_DATA* caster;
    CHAR_DATA* victim;
    int source;
    // True if the pre-check ran with the same context object just before this cast.
    bool prechecked; // the spell's pre-check ran first
    // State of the output lock at the moment of the cast, since the lock may be released again
    // before the test can look.
    bool muted;
};

// What the stand-ins of magic were asked while a test ran.
struct Record {
    std::vector<Removal> removals;
    std::vector<Cast> casts;
    // Runs after the removal is noted and before the spell's own work, which lets a test destroy a
    // neighbour in the middle of an update.
    std::function<void(const Removal&)> before_removal;
    // Runs after the cast is noted, for tests that change the character between two casts.
    std::function<void(const Cast&)> on_cast;
};
// Set to the running test's record and null between tests. The recorder uses it without a check,
// so no row may point at the recorder once this is null.
Record* record = nullptr;

// A std::string may not be built from a null pointer, so a row without a text is noted as an empty
// string.
std::string text_or_empty(const char* text) { return text ? text : ""; }

// The spell objects of the rows as compiled, while every row points to the
// recorder below.
const CastFunctor* affects_test_spells[MAX_SKILL];

// Notes each removal, then lets the row's own spell object do the work.
class AffectsRecordingSpell : public CastFunctor {
public:
    // The result of the row's own spell object is returned unchanged, so callers see the true
    // outcome of the removal. The skill must be a valid index, because it selects both the texts
    // and the saved spell object.
    bool remove_affect(int skill, CHAR_DATA* actor, CHAR_DATA* victim, OBJ_DATA* obj) const override
    {
        // Built before the hook runs, so the texts are those in force when the removal was asked
        // for.
        Removal r{skill,
                  actor,
                  victim,
                  obj,
                  text_or_empty(skill_table[skill].wear_off),
                  text_or_empty(skill_table[skill].wear_off_room)};
        record->removals.push_back(r);
        // The hook gets the local copy and not the vector's element: if it causes another removal,
        // the vector may grow and move its elements.
        if (record->before_removal)
            record->before_removal(r);
        return affects_test_spells[skill]->remove_affect(skill, actor, victim, obj);
    }
    // Casts are only noted: the spells' own bodies stay out of these tests.
    bool precheck(int, int, CHAR_DATA*, CHAR_DATA*, OBJ_DATA*, int, ROOM_INDEX_DATA*,
                  CastContext& cast) const override
    {
        // Remembers which context was pre-checked; perform compares the address to see whether it
        // belongs to the same cast.
        prechecked_ = &cast;
        // Always passes, so a spell's own conditions cannot stop a cast that a test expects to
        // see.
        return true;
    }
    // Notes the cast and does nothing to the victim. Expected lists in these tests therefore hold
    // what was left before the cast, without the spell's own records.
    void perform(int skill, int level, CHAR_DATA* caster, CHAR_DATA* victim, OBJ_DATA*, int source,
                 ROOM_INDEX_DATA*, CastContext& cast) const override
    {
        Cast c{skill, level, caster, victim, source, prechecked_ == &cast, (mud_state & MUD_OUTPUTLOCK) != 0};
        // Forgotten after use. A later context may sit at the same address, and a cast without its
        // own pre-check would then look pre-checked.
        prechecked_ = nullptr;
        record->casts.push_back(c);
        if (record->on_cast)
            record->on_cast(c);
    }

private:
    // Mutable because the spell methods are const and the one recorder is a const object. It
    // carries the context's address from a pre-check to the cast that follows.
    mutable const CastContext* prechecked_ = nullptr;
};
const AffectsRecordingSpell affects_recording_spell;

// Shared setup of the tests that need a world or the recorder. Construction saves the globals and
// redirects the skill table; destruction puts both back, so one test's clock, rolls or hooks do
// not reach the next.
class AffectsTest : public ::testing::Test {
protected:
    // By the time this body runs the members exist: the world is built and the rows' spell objects
    // are already in the snapshot. Redirecting the rows any earlier would put the recorder itself
    // into the snapshot.
    AffectsTest()
        : saved_time_(current_time), saved_pulse_(pulse_counter), saved_override_(random_override())
    {
        record = &rec;
        // A fixed time lets tests compare stamps exactly, such as the last fight time of a
        // released pet.
        current_time = 1700000000;
        // Pulse 1 leaves the same remainder by 12 as pulse 13, at which the mana spring test
        // expects nothing to pour. That test sets its own pulse.
        pulse_counter = 1;
        // The default for tests that do not care about the roll; those that do set another value.
        // The destructor restores the one found.
        random_set_override(0);
        for (int sn = 0; sn < MAX_SKILL; ++sn) {
            // The row's spell must be saved before it is overwritten. In the other order the
            // recorder would be saved as its own target, and a removal would call itself without
            // end.
            affects_test_spells[sn] = skill_table[sn].spell;
            skill_table[sn].spell = &affects_recording_spell;
        }
        // Out of the newbie years, so that contagions may reach them.
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            ch->pcdata->played = 400 * 3600;
    }
    // This body runs before the members are destroyed. Then spell_rows_ goes first, so the rows
    // have their own spell objects again when the world is torn down and no removal meets the null
    // record.
    ~AffectsTest() override
    {
        record = nullptr;
        current_time = saved_time_;
        pulse_counter = saved_pulse_;
        random_set_override(saved_override_);
    }

    // Makes a player past the newbie years, with 400 hours (1,440,000 seconds) played. The room
    // may be null for a character who is nowhere. Players made later stand earlier in the
    // character list.
    CHAR_DATA* player(const char* name, ROOM_INDEX_DATA* room)
    {
        CHAR_DATA* ch = w.add_player(name, name, SEX_MALE, 20, room);
        ch->pcdata->played = 400 * 3600;
        return ch;
    }

    // Worn at the location, ahead of everything carried.
    OBJ_DATA* put_on(CHAR_DATA* ch, int level, int location, std::initializer_list<AFFECT> affects)
    {
        // The object starts with whatever the prototype gives it; the records passed in are pushed
        // behind that.
        OBJ_DATA* obj = w.give_object(w.torch_proto, ch);
        obj->level = level;
        for (const AFFECT& af : affects)
            obj->affected.push(af);
        // Unlinked first and then linked by hand at the head of the carried list. Of several
        // objects put on, the last one is therefore met first, and the expected order of casts
        // depends on it.
        obj->remove_from_carrier();
        obj->next_content = ch->carrying;
        ch->carrying = obj;
        obj->carried_by = ch;
        // Set directly, without going through the act of wearing, so putting an object on here
        // casts none of the spells it grants.
        obj->wear_loc = location;
        return obj;
    }

    // A timed affect on the character, on the update's path.
    void expiring(CHAR_DATA* ch, int skill, int duration)
    {
        // Pushed straight into the list, so the duration is taken as it is: one update takes one
        // off, with no conversion from ticks or seconds.
        ch->affected.push(make_affect(skill, AFFECT_FROM_SPELL, duration, 10, APPLY_HITROLL, 1));
        // A plain push does not mark the character, so the flag is set by hand.
        ch->affected_by |= int64_t(AFF_AFFECTS_CHECKING);
    }

    // Skills in the order their removal was asked for, repeats included and whether or not the
    // removal succeeded.
    std::vector<int> removed_skills() const
    {
        std::vector<int> skills;
        for (const Removal& r : rec.removals)
            skills.push_back(r.skill);
        return skills;
    }

    // Declared before the world, so it is destroyed after it.
    Record rec;
    TinyWorld w;

private:
    int64_t saved_time_;
    int saved_pulse_;
    int saved_override_;
    // Declared last so that it is destroyed first, before the world. It also has to be built
    // before the constructor body redirects the rows.
    SkillTableSnapshot spell_rows_; // gives the rows their own spell objects back
};

// One entry for each record, not for each group: a spell with two records shows its type twice.
std::vector<int> types_of(const AFFECT_LIST& list)
{
    std::vector<int> types;
    for (const AFFECT& af : list)
        types.push_back(af.type);
    return types;
}

// The counterpart for what each record changes, used where the types alone would not tell the
// records apart.
std::vector<int> applies_of(const AFFECT_LIST& list)
{
    std::vector<int> applies;
    for (const AFFECT& af : list)
        applies.push_back(af.apply);
    return applies;
}

// ---------------------------------------------------------------------------
// Lists

TEST_F(AffectsTest, RemovingTypesTakesEveryGroupOfThem)
{
    // Type 7 forms two groups, one record before the 8 and two after it. Removal must go on past
    // the first group.
    AFFECT_LIST list;
    for (int type : {7, 8, 7, 7, 9})
        list.push(make_affect(type, AFFECT_FROM_SPELL, 10, 1, APPLY_HITROLL, type));

    EXPECT_TRUE(list.remove_type(7));
    EXPECT_EQ(types_of(list), (std::vector<int>{8, 9}));
    EXPECT_FALSE(list.remove_type(7));
    // Type 5 is absent, yet the answer is true: one type found among those named is enough.
    EXPECT_TRUE(list.remove_types({5, 9}));
    EXPECT_EQ(types_of(list), (std::vector<int>{8}));
    EXPECT_FALSE(list.remove_types({5, 6}));
}

// A range that does not fit is refused whole. Asking for 3 records from position 2 of 4 does not
// remove the two that exist, and position 4 is already outside, as the last index is 3.
TEST_F(AffectsTest, EraseOutsideTheListLogsAndKeepsEverything)
{
    AFFECT_LIST list;
    for (int type : {1, 2, 3, 4})
        list.push(make_affect(type, AFFECT_FROM_SPELL, 10, 1, APPLY_HITROLL, 0));

    LogCapture log;
    list.erase(2, 3);
    list.erase(4, 1);
    EXPECT_EQ(types_of(list), (std::vector<int>{1, 2, 3, 4}));
    std::string text = log.text();
    EXPECT_NE(text.find("Trying to delete more elements, than there are present: pos = 2, num = 3, len = 4"),
              std::string::npos);
    EXPECT_NE(text.find("Index out of range: index = 4, len = 4"), std::string::npos);
}

TEST_F(AffectsTest, RemoveSameTakesOnlyTheFirstEqualRecord)
{
    AFFECT_LIST list;
    AFFECT a = make_affect(3, AFFECT_FROM_SPELL, 10, 5, APPLY_HITROLL, 2);
    AFFECT b = a;
    // Differs from a in the bits alone, which shows that equality takes the bitvector into
    // account.
    b.bitvector = 1;
    list.push(a);
    list.push(b);
    list.push(a);

    // The modifier is 3 instead of 2, so nothing matches and the list stays whole.
    EXPECT_FALSE(list.remove_same(make_affect(3, AFFECT_FROM_SPELL, 10, 5, APPLY_HITROLL, 3)));
    EXPECT_TRUE(list.remove_same(a));
    ASSERT_EQ(list.size(), 2u);
    // From a, b, a the first a is gone; the second one stays, because one call removes one record.
    EXPECT_EQ(list[0], b);
    EXPECT_EQ(list[1], a);
}

// A group is an unbroken run of records with the same type. The mark protects its own record and
// those behind it in that run, and nothing else.
TEST_F(AffectsTest, KeepUnfadingKeepsTheMarkedGroupsFromTheirMark)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> records; // type, apply
        std::vector<std::pair<int, int>> kept;
    };
    // In the second row the two runs of type 2 are split by a type 1 record, so the mark in the
    // first run does not cover the last record. In the third the mark is at index 1, so index 0 is
    // dropped although its type is the same.
    const Case cases[] = {
        {"marked group kept, other dropped", {{1, APPLY_UNFADE}, {1, APPLY_HITROLL}, {2, APPLY_AC}},
         {{1, APPLY_UNFADE}, {1, APPLY_HITROLL}}},
        {"a later group of the same type is another group", {{2, APPLY_UNFADE}, {1, APPLY_AC}, {2, APPLY_AC}},
         {{2, APPLY_UNFADE}}},
        {"records before the mark go", {{3, APPLY_AC}, {3, APPLY_UNFADE}, {3, APPLY_HITROLL}},
         {{3, APPLY_UNFADE}, {3, APPLY_HITROLL}}},
        {"nothing marked", {{1, APPLY_AC}, {2, APPLY_AC}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AFFECT_LIST list;
        for (auto [type, apply] : c.records)
            list.push(make_affect(type, AFFECT_FROM_SPELL, -1, 1, apply, 0));
        list.keep_unfading();
        std::vector<std::pair<int, int>> kept;
        for (const AFFECT& af : list)
            kept.push_back({af.type, af.apply});
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(AffectsTest, EveryCopyIsCountedAndUncounted)
{
    // The counter goes back down when records are freed, so equal values before and after mean
    // that no record was left over or freed twice.
    const int before = memory_class(MC_AFFECT).allocs;
    {
        AFFECT_LIST list;
        list.add_group(JOIN_AVERAGE, 5, AFFECT_FROM_SPELL, 100, 10, {{APPLY_HITROLL, 2}, {APPLY_AC, -5}});
        // Joins the group added just above, so the records replaced by a merge are counted too.
        list.add_group(JOIN_AVERAGE, 5, AFFECT_FROM_SPELL, 200, 20, {{APPLY_HITROLL, 4}, {APPLY_AC, -9}});
        AFFECT_LIST copy = list.select_type(5);
        copy.keep_unfading();
        // Guards against a counter that never moves, with which the final comparison would prove
        // nothing. The block ends next and destroys both lists.
        EXPECT_GT(memory_class(MC_AFFECT).allocs, before);
    }
    EXPECT_EQ(memory_class(MC_AFFECT).allocs, before);
}

// ---------------------------------------------------------------------------
// Joining

struct Side {
    // The values shared by a whole group, plus the modifier of its one numeric record. A duration
    // of -1 means permanent.
    int origin;
    int duration;
    int level;
    int modifier;
};

// One meeting of an old and a new group of the same skill. The result is compared only when added
// is true, so refused cases leave it empty.
struct JoinCase {
    const char* what;
    int mode;
    Side old_group;
    Side new_group;
    bool added;
    Side result;
};

// Mode 1 weighs by level and divides by the higher one: 240 at level 10 with 480 at level 30 gives
// (2400 + 14400) / 30 = 560, and modifiers 1 and 4 give 130 / 30, cut to 4. Mode 2 rescales each
// duration to the higher level and takes the longer: 2400 at level 10 becomes 800 at level 30,
// which beats 480. Mode 4 adds, 100 + 50 = 150. Equal levels in mode 1 add up as well: (20 + 40) /
// 10 = 6.
const JoinCase join_cases[] = {
    {"mode 3 refuses a lower level", JOIN_REFUSE_WEAKER, {AFFECT_FROM_SPELL, 200, 30, 2},
     {AFFECT_FROM_SPELL, 400, 20, 5}, false, {}},
    {"same modifiers, 250 against 200 left: not better", JOIN_REFUSE_WEAKER, {AFFECT_FROM_SPELL, 200, 30, 2},
     {AFFECT_FROM_SPELL, 250, 30, 2}, false, {}},
    {"longer by 60 is better", JOIN_REFUSE_WEAKER, {AFFECT_FROM_SPELL, 200, 30, 2},
     {AFFECT_FROM_SPELL, 260, 30, 2}, true, {AFFECT_FROM_SPELL, 260, 30, 2}},
    {"a little longer counts with 120 or less left", JOIN_REFUSE_WEAKER, {AFFECT_FROM_SPELL, 100, 30, 2},
     {AFFECT_FROM_SPELL, 150, 30, 2}, true, {AFFECT_FROM_SPELL, 150, 30, 2}},
    {"mode 3 keeps a permanent group from a timed one", JOIN_REFUSE_WEAKER, {AFFECT_FROM_SPELL, -1, 10, 2},
     {AFFECT_FROM_SPELL, 500, 20, 3}, false, {}},
    {"mode 1 averages by level", JOIN_AVERAGE, {AFFECT_FROM_SPELL, 240, 10, 1}, {AFFECT_FROM_SPELL, 480, 30, 4},
     true, {AFFECT_FROM_SPELL, 560, 30, 4}},
    {"mode 1 truncates toward zero", JOIN_AVERAGE, {AFFECT_FROM_SPELL, 240, 10, -1},
     {AFFECT_FROM_SPELL, 480, 30, -2}, true, {AFFECT_FROM_SPELL, 560, 30, -2}},
    {"mode 1 with a permanent side", JOIN_AVERAGE, {AFFECT_FROM_SPELL, -1, 10, 2}, {AFFECT_FROM_SPELL, 480, 10, 4},
     true, {AFFECT_FROM_SPELL, -1, 10, 6}},
    {"mode 2 takes the stronger penalty", JOIN_STRONGER, {AFFECT_FROM_SPELL, 2400, 10, -2},
     {AFFECT_FROM_SPELL, 480, 30, -5}, true, {AFFECT_FROM_SPELL, 800, 30, -5}},
    {"mode 2 takes the stronger bonus", JOIN_STRONGER, {AFFECT_FROM_SPELL, 100, 20, 6},
     {AFFECT_FROM_SPELL, 300, 10, 5}, true, {AFFECT_FROM_SPELL, 150, 20, 6}},
    {"mode 2 over an equipment group keeps the new timing", JOIN_STRONGER, {AFFECT_FROM_EQUIPMENT, -1, 20, 2},
     {AFFECT_FROM_SPELL, 100, 25, 3}, true, {AFFECT_FROM_SPELL, 100, 25, 3}},
    {"mode 2 with a permanent side", JOIN_STRONGER, {AFFECT_FROM_SPELL, -1, 20, 2}, {AFFECT_FROM_SPELL, 100, 25, 3},
     true, {AFFECT_FROM_SPELL, -1, 25, 3}},
    {"mode 4 sums", JOIN_SUM, {AFFECT_FROM_SPELL, 100, 10, 2}, {AFFECT_FROM_SPELL, 50, 10, 3}, true,
     {AFFECT_FROM_SPELL, 150, 10, 5}},
    {"mode 4 with a permanent side", JOIN_SUM, {AFFECT_FROM_SPELL, -1, 10, 2}, {AFFECT_FROM_SPELL, 50, 10, 3}, true,
     {AFFECT_FROM_SPELL, -1, 10, 5}},
    {"a quest group takes nothing", JOIN_SUM, {AFFECT_FROM_QUEST, 100, 10, 1}, {AFFECT_FROM_SPELL, 500, 50, 5},
     false, {}},
    {"equipment does not join a spell", JOIN_STRONGER, {AFFECT_FROM_SPELL, 100, 10, 1},
     {AFFECT_FROM_EQUIPMENT, -1, 50, 5}, false, {}},
    {"a level-keeping origin stays", JOIN_REFUSE_WEAKER, {AFFECT_FROM_SKILL, 100, 10, 1},
     {AFFECT_FROM_SPELL, 500, 20, 3}, true, {AFFECT_FROM_SKILL, 500, 20, 3}},
    {"a lasting origin makes it permanent", JOIN_REFUSE_WEAKER, {AFFECT_FROM_SPELL, 100, 10, 1},
     {AFFECT_FROM_NATURE, 500, 20, 3}, true, {AFFECT_FROM_NATURE, -1, 20, 3}},
    {"any other mode replaces", 0, {AFFECT_FROM_SPELL, 100, 10, 1}, {AFFECT_FROM_SPELL, 50, 20, 2}, true,
     {AFFECT_FROM_SPELL, 50, 20, 2}},
};

// Runs each case on a list that also holds a second skill, which makes the place of the merged
// group visible. The mode under test is used for the second add alone.
TEST_F(AffectsTest, JoinModes)
{
    constexpr int SKILL = 5;
    constexpr int OTHER = 6;
    for (const JoinCase& c : join_cases) {
        SCOPED_TRACE(c.what);
        AFFECT_LIST list;
        const Side& o = c.old_group;
        // The list is still empty, so the join mode plays no part in this add.
        list.add_group(JOIN_AVERAGE, SKILL, o.origin, o.duration, o.level,
                       {{APPLY_HITROLL, o.modifier}, {APPLY_AFFECT_BITS, int64_t(AFF_BLIND)}});
        // Placed behind the old group on purpose: if the merged group kept its old place, the
        // order would be SKILL, SKILL, OTHER.
        list.add_group(JOIN_AVERAGE, OTHER, AFFECT_FROM_SPELL, 50, 5, {{APPLY_AC, -10}});
        // A full copy, because a refused join must leave each record as it was, timing and bits
        // included.
        const AFFECT_LIST before = list;

        const Side& n = c.new_group;
        // The old group carries the blind bit and the new one the slow bit, so the result shows
        // whose bits survive.
        const bool added = list.add_group(c.mode, SKILL, n.origin, n.duration, n.level,
                                          {{APPLY_HITROLL, n.modifier}, {APPLY_AFFECT_BITS, int64_t(AFF_SLOW)}});
        // An assertion that stops the test, as the checks below index the list on the strength of
        // this answer.
        ASSERT_EQ(added, c.added);
        if (!added) {
            ASSERT_EQ(list.size(), before.size());
            for (unsigned i = 0; i < list.size(); ++i)
                EXPECT_EQ(list[i], before[i]);
            continue;
        }
        // The merged group goes to the end, whole and with one timing.
        ASSERT_EQ(types_of(list), (std::vector<int>{OTHER, SKILL, SKILL}));
        for (unsigned i = 1; i < 3; ++i) {
            EXPECT_EQ(list[i].origin, c.result.origin);
            EXPECT_EQ(list[i].duration, c.result.duration);
            EXPECT_EQ(list[i].level, c.result.level);
        }
        EXPECT_EQ(list[1].modifier, c.result.modifier);
        // Bits are not merged like numbers: slow replaces blind, even in the modes that average or
        // sum. The value of a bit record goes to the bitvector, which leaves its modifier 0.
        EXPECT_EQ(list[2].bitvector, AFF_SLOW);
        EXPECT_EQ(list[2].modifier, 0);
    }
}

// Same level and timing: only a numeric record that differs from the old
// group's record at its position makes the new group better.
TEST_F(AffectsTest, NotBetterLooksAtEveryNumericRecordOfTheNewGroup)
{
    // Records are listed by position, because the comparison is made position by position and not
    // by searching for the same apply.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> old_records; // apply, modifier
        std::vector<std::pair<int, int>> new_records;
        bool added;
    };
    // The third case adds a number that has no counterpart and counts as better. The fourth adds
    // just a bit record, which is not looked at, so the group is refused. In the last one position
    // 0 held a bit record and now holds a number, which counts as a difference.
    const Case cases[] = {
        {"same records", {{APPLY_HITROLL, 2}}, {{APPLY_HITROLL, 2}}, false},
        {"a changed modifier", {{APPLY_HITROLL, 2}}, {{APPLY_HITROLL, 3}}, true},
        {"an extra numeric record", {{APPLY_HITROLL, 2}}, {{APPLY_HITROLL, 2}, {APPLY_DAMROLL, 3}}, true},
        {"an extra bit record", {{APPLY_HITROLL, 2}}, {{APPLY_HITROLL, 2}, {APPLY_AFFECT_BITS, 0}}, false},
        {"a bit record where a number is now", {{APPLY_AFFECT_BITS, 0}}, {{APPLY_HITROLL, 2}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AFFECT_LIST list;
        // Duration 200 and level 30 stand on both sides, so neither time nor level can decide the
        // outcome.
        for (auto [apply, modifier] : c.old_records)
            list.push(make_affect(5, AFFECT_FROM_SPELL, 200, 30, apply, modifier));
        AFFECT_LIST group;
        for (auto [apply, modifier] : c.new_records)
            group.push(make_affect(5, AFFECT_FROM_SPELL, 200, 30, apply, modifier));
        // The group is built first and joined as a whole, which gives exact control over the order
        // of its records.
        EXPECT_EQ(list.join(JOIN_REFUSE_WEAKER, group), c.added);
        // A group that is taken replaces the old one instead of adding to it, so the length is
        // that of one side and never the sum.
        EXPECT_EQ(list.size(), c.added ? c.new_records.size() : c.old_records.size());
    }
}

// Without a partner the mode does not matter. The second type-0 add shows it: level 10 after level
// 30 would be refused by this mode if the two were partners.
TEST_F(AffectsTest, GroupsWithoutAPartnerAreAppended)
{
    AFFECT_LIST list;
    EXPECT_TRUE(list.add_group(JOIN_REFUSE_WEAKER, 0, AFFECT_FROM_SPELL, 100, 30, {{APPLY_HITROLL, 1}}));
    // Prototype and equipment bonuses (type 0) never merge.
    EXPECT_TRUE(list.add_group(JOIN_REFUSE_WEAKER, 0, AFFECT_FROM_SPELL, 100, 10, {{APPLY_HITROLL, 1}}));
    EXPECT_TRUE(list.add_group(JOIN_REFUSE_WEAKER, 9, AFFECT_FROM_BIO, 100, 10, {{APPLY_AC, 3}}));
    ASSERT_EQ(types_of(list), (std::vector<int>{0, 0, 9}));
    // The call asked for 100, but this origin makes the affect permanent whatever duration is
    // given.
    EXPECT_EQ(list[2].duration, -1); // a lasting origin
    // An empty group adds nothing and answers false, although type 9 is already in the list.
    EXPECT_FALSE(list.add_group(JOIN_REFUSE_WEAKER, 9, AFFECT_FROM_SPELL, 100, 10, {}));
}

// One tick is 240 pulses and one second is 4: 2 ticks give 480, 5 seconds give 20, and 3 ticks on
// the object give 720. The value -1 means permanent and must pass through unscaled instead of
// turning into -240 or -4.
TEST_F(AffectsTest, AddingConvertsDurationsAndApplies)
{
    struct Case {
        const char* what;
        bool seconds;
        int amount;
        int pulses;
    };
    const Case cases[] = {
        {"ticks", false, 2, 480},
        {"seconds", true, 5, 20},
        {"permanent ticks", false, -1, -1},
        {"permanent seconds", true, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, or the affect of the case before would be a partner and could
        // refuse the new one.
        w.ivan->affected.release();
        const std::initializer_list<ApplyValue> applies = {{APPLY_HITROLL, 3},
                                                           {APPLY_AFFECT_BITS, int64_t(AFF_PARALYSIS)}};
        bool added = c.seconds
                         ? char_add_affect_secs(w.ivan, JOIN_REFUSE_WEAKER, 5, AFFECT_FROM_SPELL, c.amount, 12, applies)
                         : char_add_affect(w.ivan, JOIN_REFUSE_WEAKER, 5, AFFECT_FROM_SPELL, c.amount, 12, applies);
        ASSERT_TRUE(added);
        ASSERT_EQ(w.ivan->affected.size(), 2u);
        EXPECT_EQ(w.ivan->affected[0], make_affect(5, AFFECT_FROM_SPELL, c.pulses, 12, APPLY_HITROLL, 3));
        // The bit value travels in the same field as a number but ends in the bitvector with
        // modifier 0. The group's time and level are repeated in this second record.
        EXPECT_EQ(w.ivan->affected[1],
                  make_affect(5, AFFECT_FROM_SPELL, c.pulses, 12, APPLY_AFFECT_BITS, 0, AFF_PARALYSIS));
    }

    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    // Objects use the same conversion, shown here with a flag of the object instead of an affect
    // bit.
    EXPECT_TRUE(
        obj_add_affect(torch, JOIN_REFUSE_WEAKER, 5, AFFECT_FROM_SPELL, 3, 7, {{APPLY_OBJECT_BITS, ITEM_GLOW}}));
    ASSERT_EQ(torch->affected.size(), 1u);
    EXPECT_EQ(torch->affected[0], make_affect(5, AFFECT_FROM_SPELL, 720, 7, APPLY_OBJECT_BITS, 0, ITEM_GLOW));
}

// ---------------------------------------------------------------------------
// Prototype flags and prototype records

TEST_F(AffectsTest, OldObjectFlagsBecomePermanentGroups)
{
    OBJ_INDEX_DATA* proto = w.sword_proto;
    // The new records take their level from the prototype, so it has to be set before the
    // conversion.
    proto->level = 15;
    // Each of the two flags turns into a group of two records, the flag itself and a change to
    // saves: -1 for the curse and +1 for the blessing.
    proto->flags_to_affects(ITEM_CURSE | ITEM_BLESS, 0);

    ASSERT_EQ(types_of(proto->affected), (std::vector<int>{gsn_curse, gsn_curse, gsn_bless, gsn_bless}));
    EXPECT_EQ(proto->affected[0], make_affect(gsn_curse, AFFECT_FROM_NATURE, -1, 15, APPLY_OBJECT_BITS, 0, ITEM_CURSE));
    EXPECT_EQ(proto->affected[1], make_affect(gsn_curse, AFFECT_FROM_NATURE, -1, 15, APPLY_SAVES, -1));
    EXPECT_EQ(proto->affected[2], make_affect(gsn_bless, AFFECT_FROM_NATURE, -1, 15, APPLY_OBJECT_BITS, 0, ITEM_BLESS));
    EXPECT_EQ(proto->affected[3], make_affect(gsn_bless, AFFECT_FROM_NATURE, -1, 15, APPLY_SAVES, 1));
}

// The join mode of each conversion shows against an existing level-30
// group: mode 3 refuses the level-15 conversion, modes 1 and 2 take it.
TEST_F(AffectsTest, EachOldFlagJoinsInItsMode)
{
    struct Case {
        int64_t extra;
        int64_t second;
        int skill;
        uint64_t bits;
        bool taken;
        int level;
    };
    // A taken conversion ends at level 30, the higher of 15 and 30. Burnproof ends at 220, which
    // is above both, so that level does not come from the prototype. The last case uses the second
    // flag word: its 0x4000 shifted up by 32 bits is 0x400000000000, though the bits of a refused
    // case are not compared.
    const Case cases[] = {
        {ITEM_CURSE, 0, gsn_curse, uint64_t(ITEM_CURSE), true, 30},
        {ITEM_BLESS, 0, gsn_bless, uint64_t(ITEM_BLESS), false, 30},
        {ITEM_INVIS, 0, gsn_invisibility, uint64_t(ITEM_INVIS), false, 30},
        {ITEM_BURNPROOF, 0, gsn_fireproof, uint64_t(ITEM_BURNPROOF), true, 220},
        {ITEM_ENCHANTED, 0, gsn_enchant_item, uint64_t(ITEM_ENCHANTED), true, 30},
        {0, 0x4000, gsn_scripting, 0x400000000000, false, 30},
    };
    OBJ_INDEX_DATA* proto = w.sword_proto;
    proto->level = 15;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        proto->affected.release();
        // Duration 100 and no bits, so a conversion that is taken shows at once through duration
        // -1 and its flag.
        proto->affected.push(make_affect(c.skill, AFFECT_FROM_SPELL, 100, 30, APPLY_OBJECT_BITS, 0, 0));
        proto->flags_to_affects(c.extra, c.second);
        // The search answers -1 when nothing is found, which must be ruled out before the cast to
        // unsigned below.
        ASSERT_GE(proto->affected.find(c.skill), 0);
        // Fetched after the conversion, since a join may replace the old records and move the
        // group.
        const AFFECT& first = proto->affected[unsigned(proto->affected.find(c.skill))];
        if (c.taken) {
            EXPECT_EQ(first.duration, -1);
            EXPECT_EQ(first.origin, AFFECT_FROM_NATURE);
            EXPECT_EQ(first.bitvector, c.bits);
        } else {
            EXPECT_EQ(first.duration, 100);
            EXPECT_EQ(first.bitvector, 0u);
        }
        EXPECT_EQ(first.level, c.level);
    }
}

// Typed records of the prototype, here the curse between the two untyped ones, are left out. The
// copies keep their order and go behind what the object already has.
TEST_F(AffectsTest, ObjectsCopyTheUntypedRecordsOfTheirPrototype)
{
    OBJ_DATA* sword = w.give_object(w.sword_proto, w.ivan);
    // Drops whatever the object received when it was made, so the list holds just the records of
    // this test.
    sword->affected.release();
    sword->affected.push(make_affect(gsn_bless, AFFECT_FROM_SPELL, 50, 5, APPLY_SAVES, 1));
    w.sword_proto->affected.push(make_affect(0, 0, -1, 10, APPLY_HITROLL, 2));
    w.sword_proto->affected.push(make_affect(gsn_curse, AFFECT_FROM_NATURE, -1, 10, APPLY_SAVES, -1));
    w.sword_proto->affected.push(make_affect(0, 0, -1, 10, APPLY_DAMROLL, 3));

    sword->copy_prototype_affects();
    EXPECT_EQ(types_of(sword->affected), (std::vector<int>{gsn_bless, 0, 0}));
    EXPECT_EQ(applies_of(sword->affected), (std::vector<int>{APPLY_SAVES, APPLY_HITROLL, APPLY_DAMROLL}));
}

TEST_F(AffectsTest, PrototypeEnchantmentsComeBackForTheirSkill)
{
    OBJ_DATA* sword = w.give_object(w.sword_proto, w.ivan);
    sword->affected.release();
    sword->level = 17;
    // The prototype has three flags and the object one of them, so blessing and mana source are
    // the two that can come back.
    w.sword_proto->extra_flags = ITEM_BLESS | ITEM_BURNPROOF | ITEM_MANA_SOURCE;
    sword->extra_flags = ITEM_BURNPROOF;

    sword->restore_prototype_enchantment(gsn_curse);     // the prototype has no curse
    sword->restore_prototype_enchantment(gsn_fireproof); // the object has it
    sword->restore_prototype_enchantment(gsn_razors);    // no flag stands for razors
    EXPECT_TRUE(sword->affected.is_empty());

    // Both the flag on the object and its group of records return, permanent and at the object's
    // own level of 17.
    sword->restore_prototype_enchantment(gsn_bless);
    ASSERT_EQ(types_of(sword->affected), (std::vector<int>{gsn_bless, gsn_bless}));
    for (const AFFECT& af : sword->affected) {
        EXPECT_EQ(af.origin, AFFECT_FROM_NATURE);
        EXPECT_EQ(af.duration, -1);
        EXPECT_EQ(af.level, 17);
    }
    EXPECT_EQ(sword->affected[0].bitvector, uint64_t(ITEM_BLESS));
    EXPECT_EQ(sword->affected[1].modifier, 1);
    EXPECT_TRUE(sword->extra_flags & ITEM_BLESS);

    sword->restore_prototype_enchantment(gsn_mana_spring);
    EXPECT_TRUE(sword->extra_flags & ITEM_MANA_SOURCE);
    // Two records from the blessing and one from the mana spring.
    EXPECT_EQ(sword->affected.size(), 3u);

    // Flags that do not differ from the prototype's: nothing comes back.
    sword->affected.release();
    sword->extra_flags = w.sword_proto->extra_flags = ITEM_BLESS;
    sword->restore_prototype_enchantment(gsn_bless);
    EXPECT_TRUE(sword->affected.is_empty());
}

// ---------------------------------------------------------------------------
// Removing spells

TEST_F(AffectsTest, RemovingASpellGoesThroughItsSpellObject)
{
    CHAR_DATA* ivan = w.ivan;
    ivan->affected.push(make_affect(gsn_haste, AFFECT_FROM_SPELL, 100, 10, APPLY_DEX, 2));

    // A number outside the table reaches no spell object.
    ivan->affected.push(make_affect(0, AFFECT_FROM_SPELL, 100, 10, APPLY_HITROLL, 1));
    // Zero and MAX_SKILL are the nearest numbers outside the usable range. Zero is refused even
    // though a record of type 0 is present.
    EXPECT_FALSE(ivan->remove_spell(w.maria, 0));
    EXPECT_FALSE(ivan->remove_spell(w.maria, MAX_SKILL));
    EXPECT_TRUE(rec.removals.empty());
    EXPECT_EQ(ivan->affected.size(), 2u);
    ivan->affected.remove_type(0);

    // The character has no such affect, yet the request still reaches the spell object, which
    // answers false. That is why two removals are noted below.
    EXPECT_FALSE(ivan->remove_spell(w.maria, gsn_slow));
    EXPECT_TRUE(ivan->remove_spell(w.maria, gsn_haste));
    ASSERT_EQ(rec.removals.size(), 2u);
    EXPECT_EQ(rec.removals[1].actor, w.maria);
    EXPECT_EQ(rec.removals[1].victim, ivan);
    EXPECT_EQ(rec.removals[1].obj, nullptr);
    EXPECT_TRUE(ivan->affected.is_empty());

    OBJ_DATA* torch = w.give_object(w.torch_proto, ivan);
    torch->affected.push(make_affect(gsn_bless, AFFECT_FROM_SPELL, 100, 10, APPLY_SAVES, 1));
    // For an object the spell object gets the object and no victim, the reverse of the removal
    // from a character.
    EXPECT_TRUE(torch->remove_spell(ivan, gsn_bless));
    EXPECT_EQ(rec.removals.back().victim, nullptr);
    EXPECT_EQ(rec.removals.back().obj, torch);
    EXPECT_TRUE(torch->affected.is_empty());
}

// Some spells let a cancelled spell return when a worn object grants it.
TEST_F(AffectsTest, SpellsThatHeldAnotherBackLetItReturn)
{
    // Looked up by name in the table; the assertions ahead of the loop make sure that both names
    // were found.
    const int vorpal_weaken = skill_index(nullptr, "vorpal(weaken)", false);
    const int vorpal_slow = skill_index(nullptr, "vorpal(slow)", false);
    // After one spell is removed, others that a worn object grants may be cast again. The bit in
    // still_set or the affect in also_affected stands for something that still holds them back.
    struct Case {
        int removed;
        std::vector<int> granted;
        uint64_t still_set; // the bit another affect keeps
        int also_affected;  // another affect the character keeps
        std::vector<int> cast;
    };
    // When berserk ends, a granted calm returns, unless the berserk bit is still set or frenzy is
    // still there. Objects go to the front as they are put on, so where two spells return, the
    // expected casts run in the reverse order of granted.
    const Case cases[] = {
        {gsn_berserk, {gsn_calm}, 0, 0, {gsn_calm}},
        {gsn_berserk, {gsn_calm}, AFF_BERSERK, 0, {}},
        {gsn_berserk, {gsn_calm}, 0, gsn_frenzy, {}},
        {gsn_frenzy, {gsn_calm}, 0, 0, {gsn_calm}},
        {gsn_frenzy, {gsn_calm}, AFF_BERSERK, 0, {}},
        {gsn_calm, {gsn_frenzy, gsn_berserk}, 0, 0, {gsn_berserk, gsn_frenzy}},
        {gsn_giant_strength, {vorpal_weaken, gsn_weaken}, 0, 0, {gsn_weaken, vorpal_weaken}},
        {gsn_haste, {vorpal_slow, gsn_slow}, 0, 0, {gsn_slow, vorpal_slow}},
        {gsn_slow, {gsn_haste}, 0, 0, {gsn_haste}},
        {gsn_slow, {gsn_haste}, AFF_SLOW, 0, {}},
        {gsn_weaken, {gsn_giant_strength}, 0, 0, {gsn_giant_strength}},
        {gsn_weaken, {gsn_giant_strength}, AFF_WEAKEN, 0, {}},
        {gsn_fireproof, {gsn_haste}, 0, 0, {}},
        {gsn_fireproof, {gsn_fireproof}, 0, 0, {gsn_fireproof}}, // every spell a worn object grants returns
    };
    ASSERT_GT(vorpal_weaken, 0);
    ASSERT_GT(vorpal_slow, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(skill_table[c.removed].name);
        // A new wearer for each case, removed again at its end, so that objects and affects do not
        // pile up.
        CHAR_DATA* ch = player("Boris", w.square);
        for (int skill : c.granted)
            put_on(ch, 25, WEAR_NECK_1, {grants(skill)});
        ch->affected.push(make_affect(c.removed, AFFECT_FROM_SPELL, 100, 10, APPLY_HITROLL, 1));
        if (c.still_set) {
            // The bit is backed by a record of another skill as well as set on the character, so
            // it still has a source after the removal.
            ch->affected.push(make_affect(gsn_bonus, AFFECT_FROM_SPELL, 100, 10, APPLY_AFFECT_BITS, 0, c.still_set));
            ch->affected_by |= int64_t(c.still_set);
        }
        if (c.also_affected)
            ch->affected.push(make_affect(c.also_affected, AFFECT_FROM_SPELL, 100, 10, APPLY_HITROLL, 1));
        rec.casts.clear();

        EXPECT_TRUE(ch->remove_spell(nullptr, c.removed));
        std::vector<int> cast;
        for (const Cast& k : rec.casts) {
            cast.push_back(k.skill);
            // The cast has the level of the object, 25, and not the level 10 of the spell that
            // ended.
            EXPECT_EQ(k.level, 25);
            EXPECT_EQ(k.source, AFFECT_FROM_EQUIPMENT);
            EXPECT_EQ(k.caster, ch);
            EXPECT_EQ(k.victim, ch);
            EXPECT_TRUE(k.prechecked);
        }
        EXPECT_EQ(cast, c.cast);
        remove_char_from_world(ch);
    }
}

TEST_F(AffectsTest, AnEndedCharmLetsAMobileTurnOnItsMaster)
{
    OutputCapture out;
    out.attach(w.ivan);
    // The prototype is aggressive while the animal itself is made tame below, so the flag it
    // regains can be told from one it never lost.
    w.wolf_proto->act |= ACT_AGGRESSIVE;

    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    wolf->home_vnum = w.square->vnum; // at home, so it may turn wild there
    wolf->act &= ~ACT_AGGRESSIVE;
    wolf->affected.push(make_affect(gsn_charm_person, AFFECT_FROM_SPELL, 100, 10, APPLY_AFFECT_BITS, 0, AFF_CHARM));
    EXPECT_TRUE(wolf->remove_spell(nullptr, gsn_charm_person));
    EXPECT_TRUE(wolf->act & ACT_AGGRESSIVE);
    EXPECT_NE(out.take(w.ivan).find("грозно оглядывается вокруг."), std::string::npos);

    // A calmed mobile, or one with a master, stays tame; the master becomes
    // its enemy.
    CHAR_DATA* pet = w.add_mobile(w.wolf_proto, w.square);
    pet->act = (pet->act & ~ACT_AGGRESSIVE) | ACT_PET;
    pet->master = w.ivan;
    // Set to a value other than the current time, so the stamp made when the charm ends can be
    // seen.
    pet->last_fight_time = -1;
    pet->affected.push(make_affect(gsn_charm_person, AFFECT_FROM_SPELL, 100, 10, APPLY_AFFECT_BITS, 0, AFF_CHARM));
    EXPECT_TRUE(pet->remove_spell(nullptr, gsn_charm_person));
    // A mobile with a master loses its pet flag and its master but does not turn aggressive,
    // unlike the first wolf.
    EXPECT_FALSE(pet->act & (ACT_AGGRESSIVE | ACT_PET));
    EXPECT_EQ(pet->master, nullptr);
    EXPECT_EQ(pet->last_fight_time, current_time);

    CHAR_DATA* calm = w.add_mobile(w.wolf_proto, w.square);
    calm->act &= ~ACT_AGGRESSIVE;
    // The calm is given both as a bit and as a record, so it outlasts the end of the charm.
    calm->affected_by |= int64_t(AFF_CALM);
    calm->affected.push(make_affect(gsn_calm, AFFECT_FROM_SPELL, 100, 10, APPLY_AFFECT_BITS, 0, AFF_CALM));
    calm->affected.push(make_affect(gsn_charm_person, AFFECT_FROM_SPELL, 100, 10, APPLY_AFFECT_BITS, 0, AFF_CHARM));
    EXPECT_TRUE(calm->remove_spell(nullptr, gsn_charm_person));
    EXPECT_FALSE(calm->act & ACT_AGGRESSIVE);
    // Only the spell's own wear-off text is seen.
    EXPECT_EQ(out.take(w.ivan).find("грозно оглядывается вокруг."), std::string::npos);
}

TEST_F(AffectsTest, GrantedSpellsComeBackFromRaceOrTheBestWornObject)
{
    CHAR_DATA* ch = player("Boris", w.square);
    ch->level = 20;
    // A magic level of 24, kept through recalculation.
    ch->affected.push(make_affect(gsn_bonus, AFFECT_FROM_SPELL, -1, 10, APPLY_LEVEL, 4));
    // Set along with the record that grants it: 20 + 4 = 24, the level expected of the cast from
    // the race.
    ch->level_bonus = 4;

    ch->reapply_granted_spell(0);
    EXPECT_TRUE(rec.casts.empty());

    // The race grants it: cast at the magic level unless a stronger one holds.
    w.human->spells.skills.push_back(gsn_haste);
    ch->affected.push(make_affect(gsn_haste, AFFECT_FROM_SPELL, 100, 10, APPLY_DEX, 1));
    ch->reapply_granted_spell(gsn_haste);
    ASSERT_EQ(rec.casts.size(), 1u);
    EXPECT_EQ(rec.casts[0].level, 24);
    EXPECT_EQ(rec.casts[0].source, AFFECT_FROM_RACESKILL);
    // The weaker haste of level 10 is taken off before the cast. As the recorder applies nothing,
    // the list is left without haste.
    EXPECT_EQ(ch->affected.find(gsn_haste), -1);
    // Now haste stands at 24, equal to the magic level, and that is enough to prevent another
    // cast.
    ch->affected.push(make_affect(gsn_haste, AFFECT_FROM_RACESKILL, -1, 24, APPLY_DEX, 1));
    ch->reapply_granted_spell(gsn_haste);
    EXPECT_EQ(rec.casts.size(), 1u);
    // Cleared so that the race plays no part in the checks of worn objects.
    w.human->spells.clear();

    // Worn objects: the highest level above the existing affect wins; an
    // object only carried does not count.
    rec.casts.clear();
    OBJ_DATA* carried = w.give_object(w.torch_proto, ch);
    carried->level = 50;
    carried->affected.push(grants(gsn_slow));
    put_on(ch, 12, WEAR_FINGER_L, {grants(gsn_slow)});
    put_on(ch, 30, WEAR_FINGER_R, {make_affect(gsn_bless, 0, -1, 0, APPLY_SPELL, gsn_slow)}); // not untyped
    // The grant is the second record of this object, so the search has to look past the first.
    // Level 18 wins over 12; the 50 is merely carried, and the 30 grants through a typed record,
    // which is not counted.
    put_on(ch, 18, WEAR_NECK_1, {make_affect(0, 0, -1, 0, APPLY_HITROLL, 2), grants(gsn_slow)});
    ch->reapply_granted_spell(gsn_slow);
    ASSERT_EQ(rec.casts.size(), 1u);
    EXPECT_EQ(rec.casts[0].level, 18);
    EXPECT_EQ(rec.casts[0].source, AFFECT_FROM_EQUIPMENT);

    rec.casts.clear();
    // An affect equal to the best object's level of 18 blocks the recast; the object has to be
    // strictly higher.
    ch->affected.push(make_affect(gsn_slow, AFFECT_FROM_SPELL, 100, 18, APPLY_DEX, -1));
    ch->reapply_granted_spell(gsn_slow);
    EXPECT_TRUE(rec.casts.empty());
}

// ---------------------------------------------------------------------------
// Dispels

TEST_F(AffectsTest, DispelRollsOnlyAgainstDispellableAffects)
{
    CHAR_DATA* ivan = w.ivan;
    // Without such an affect there is nothing to dispel, and the answer is false.
    EXPECT_FALSE(ivan->try_dispel(w.maria, gsn_haste, 20, nullptr, nullptr));

    // Equipment affects resist before any roll: nothing is lowered.
    random_set_override(100);
    // The same override removes an ordinary affect further down, so it is the origin that protects
    // this one. Even strength 200 against level 20 changes nothing.
    ivan->affected.push(make_affect(gsn_haste, AFFECT_FROM_EQUIPMENT, -1, 20, APPLY_DEX, 1));
    EXPECT_FALSE(ivan->try_dispel(w.maria, gsn_haste, 200, nullptr, nullptr));
    EXPECT_EQ(ivan->affected[0].level, 20);
    EXPECT_TRUE(rec.removals.empty());

    // A saved affect loses a level.
    ivan->affected.release();
    ivan->affected.push(make_affect(gsn_haste, AFFECT_FROM_SPELL, 100, 20, APPLY_DEX, 1));
    ivan->affected.push(make_affect(gsn_haste, AFFECT_FROM_SPELL, 100, 20, APPLY_MOVE, 10));
    random_set_override(1);
    EXPECT_FALSE(ivan->try_dispel(w.maria, gsn_haste, 20, nullptr, nullptr));
    // Both records of the group fall from 20 to 19, so the group keeps one level. Repeated
    // attempts wear an affect down.
    EXPECT_EQ(ivan->affected[0].level, 19);
    EXPECT_EQ(ivan->affected[1].level, 19);
    EXPECT_TRUE(rec.removals.empty());

    // A failed save removes it; the given texts stand in for one removal.
    SkillTableSnapshot snapshot;
    // The snapshot declared just above puts the row's texts back when the test ends.
    skill_table[gsn_haste].wear_off = "Ты замедляешься.";
    skill_table[gsn_haste].wear_off_room = "$n замедляется.";
    random_set_override(100);
    // The given room text replaces the row's while the removal runs, and the null leaves the row's
    // own text for the victim. Afterwards the row has its own room text again.
    EXPECT_TRUE(ivan->try_dispel(w.maria, gsn_haste, 20, "$n теряет скорость.", nullptr));
    ASSERT_EQ(rec.removals.size(), 1u);
    EXPECT_EQ(rec.removals[0].actor, w.maria);
    EXPECT_EQ(rec.removals[0].room_text, "$n теряет скорость.");
    EXPECT_EQ(rec.removals[0].victim_text, "Ты замедляешься.");
    EXPECT_EQ(text_or_empty(skill_table[gsn_haste].wear_off_room), "$n замедляется.");
    EXPECT_TRUE(ivan->affected.is_empty());
}

// ---------------------------------------------------------------------------
// Resets and worn objects

TEST_F(AffectsTest, ResetKeepsUnfadingGroupsAndRecastsWornSpellsSilently)
{
    // Starts with each kind of thing a reset deals with: a follower, a bit without a record, a
    // fading affect, an unfading group, and grants on worn and merely carried objects.
    CHAR_DATA* ch = player("Boris", w.square);
    w.maria->master = ch;
    ch->affected_by = int64_t(AFF_CHARM);
    ch->affected.push(make_affect(gsn_haste, AFFECT_FROM_SPELL, -1, 10, APPLY_DEX, 1));
    ch->affected.push(make_affect(gsn_bless, AFFECT_FROM_SPELL, -1, 10, APPLY_UNFADE, 0));
    ch->affected.push(make_affect(gsn_bless, AFFECT_FROM_SPELL, -1, 10, APPLY_SAVES, 1));
    OBJ_DATA* carried = w.give_object(w.torch_proto, ch);
    carried->affected.push(grants(gsn_slow));
    put_on(ch, 9, WEAR_FINGER_L, {grants(gsn_fireproof)});
    put_on(ch, 8, WEAR_NECK_1, {grants(gsn_haste)});

    // With false the marked blessing stays, while haste, the loose bit and the follower's tie go.
    // The two worn spells are cast anew, the neck object first because it was put on last.
    ch->reset_affects(false);
    EXPECT_EQ(types_of(ch->affected), (std::vector<int>{gsn_bless, gsn_bless}));
    EXPECT_EQ(ch->affected_by, 0);
    EXPECT_EQ(w.maria->master, nullptr);
    ASSERT_EQ(rec.casts.size(), 2u);
    EXPECT_EQ(rec.casts[0].skill, gsn_haste);
    EXPECT_EQ(rec.casts[1].skill, gsn_fireproof);
    EXPECT_TRUE(rec.casts[0].muted && rec.casts[1].muted);
    // The lock covers the recasts and must be gone afterwards, or later output would stay silent.
    EXPECT_FALSE(mud_state & MUD_OUTPUTLOCK);

    // With true even the unfading group is dropped.
    ch->reset_affects(true);
    EXPECT_TRUE(ch->affected.is_empty());
}

TEST_F(AffectsTest, WornSpellsAreCastUntilTheWearerDies)
{
    CHAR_DATA* ch = player("Boris", w.square);
    // An ordinary bonus stands between the two grants. It must be stepped over and must not end
    // the loop.
    OBJ_DATA* ring = put_on(ch, 14, WEAR_FINGER_L,
                            {grants(gsn_haste), make_affect(0, 0, -1, 0, APPLY_HITROLL, 2), grants(gsn_bless)});
    ring->cast_wear_spells(ch);
    ASSERT_EQ(rec.casts.size(), 2u);
    EXPECT_EQ(rec.casts[0].skill, gsn_haste);
    EXPECT_EQ(rec.casts[1].skill, gsn_bless);
    for (const Cast& c : rec.casts) {
        EXPECT_EQ(c.level, 14);
        EXPECT_EQ(c.source, AFFECT_FROM_EQUIPMENT);
        EXPECT_EQ(c.caster, ch);
        EXPECT_EQ(c.victim, ch);
    }

    rec.casts.clear();
    // Stands for a first spell that kills the wearer. The loop has to look at the position again
    // before the next cast, so haste is cast and the blessing is not.
    rec.on_cast = [ch](const Cast&) { ch->position = POS_DEAD; };
    ring->cast_wear_spells(ch);
    EXPECT_EQ(rec.casts.size(), 1u);
}

TEST_F(AffectsTest, TakingOffAnObjectEndsItsSpellsButNotItsDiseases)
{
    CHAR_DATA* ch = player("Boris", w.square);
    OBJ_DATA* amulet = put_on(ch, 14, WEAR_NECK_1, {grants(gsn_poison), grants(gsn_haste), grants(gsn_bless)});
    // Poison and haste carry the origin that marks them as coming from equipment. The blessing
    // does not, so it survives even though the amulet grants that spell too.
    ch->affected.push(make_affect(gsn_poison, AFFECT_FROM_EQUIPMENT, -1, 14, APPLY_STR, -2));
    ch->affected.push(make_affect(gsn_poison, AFFECT_FROM_EQUIPMENT, -1, 14, APPLY_AFFECT_BITS, 0, 0x1000));
    ch->affected.push(make_affect(gsn_haste, AFFECT_FROM_EQUIPMENT, -1, 14, APPLY_DEX, 2));
    ch->affected.push(make_affect(gsn_bless, AFFECT_FROM_SPELL, 100, 20, APPLY_SAVES, 1)); // not the amulet's

    amulet->drop_wear_spells(ch);
    EXPECT_EQ(types_of(ch->affected), (std::vector<int>{gsn_poison, gsn_poison, gsn_bless}));
    // The disease stays but changes its origin to nature in both records, so it no longer counts
    // as the object's. It does not pass through a spell object, which leaves haste as the one
    // removal.
    EXPECT_EQ(ch->affected[0].origin, AFFECT_FROM_NATURE);
    EXPECT_EQ(ch->affected[1].origin, AFFECT_FROM_NATURE);
    EXPECT_EQ(ch->affected[0].duration, -1);
    ASSERT_EQ(rec.removals.size(), 1u);
    EXPECT_EQ(rec.removals[0].skill, gsn_haste);
    EXPECT_EQ(rec.removals[0].actor, ch);
    EXPECT_EQ(rec.removals[0].victim, ch);
}

TEST_F(AffectsTest, ObjectMessagesReachTheCarrierOrTheRoom)
{
    OutputCapture out;
    out.attach(w.ivan);
    out.attach(w.maria);
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.ivan);
    // No character is named, and both the carrier and the other player in the room see the text.
    torch->show_message(nullptr, "$p гаснет.");
    EXPECT_NE(out.take(w.ivan).find("гаснет."), std::string::npos);
    EXPECT_NE(out.take(w.maria).find("гаснет."), std::string::npos);

    OBJ_DATA* lying = w.add_object(w.torch_proto, w.square);
    lying->show_message(nullptr, "$p гаснет.");
    EXPECT_NE(out.take(w.maria).find("гаснет."), std::string::npos);
    EXPECT_NE(out.take(w.ivan).find("гаснет."), std::string::npos);

    LogCapture log;
    OBJ_DATA* alone = w.add_object(w.torch_proto, w.temple);
    // The object lies in an empty room while the character named is elsewhere. He gets nothing,
    // and the lack of a reader is not logged as an error.
    alone->show_message(w.ivan, "$p гаснет.");
    EXPECT_EQ(out.take(w.ivan), "");
    EXPECT_EQ(log.text(), "");
}

// ---------------------------------------------------------------------------
// The update

TEST_F(AffectsTest, ASpellWearsOffOnTheSecondUpdateAfterReachingOne)
{
    CHAR_DATA* ivan = w.ivan;
    // The first update takes 1 down to 0 and leaves the affect in force; the second finds 0 and
    // removes it.
    expiring(ivan, gsn_haste, 1);

    affects_update();
    EXPECT_TRUE(rec.removals.empty());
    ASSERT_EQ(ivan->affected.size(), 1u);
    EXPECT_EQ(ivan->affected[0].duration, 0);

    affects_update();
    EXPECT_EQ(removed_skills(), (std::vector<int>{gsn_haste}));
    EXPECT_TRUE(ivan->affected.is_empty());
    // Once the last timed affect is gone the mark is cleared, and the third update asks for no
    // further removal.
    EXPECT_FALSE(ivan->affected_by & int64_t(AFF_AFFECTS_CHECKING));

    affects_update();
    EXPECT_EQ(rec.removals.size(), 1u);
}

// Type 0 has no spell object to take it away. Its duration rests at 0 without turning into -1,
// which would mean permanent, and the mark stays set.
TEST_F(AffectsTest, ARecordOutsideTheTableStaysAtZero)
{
    expiring(w.ivan, 0, 0);
    affects_update();
    affects_update();
    ASSERT_EQ(w.ivan->affected.size(), 1u);
    EXPECT_EQ(w.ivan->affected[0].duration, 0);
    EXPECT_TRUE(w.ivan->affected_by & int64_t(AFF_AFFECTS_CHECKING));
}

TEST_F(AffectsTest, TickingCountsGroupsAndDecaysLevels)
{
    struct Case {
        const char* what;
        int origin;
        int duration;
        int level;
        int new_duration;
        int new_level;
    };
    // The level drops when the new duration is a multiple of 256: 257 becomes 256 and level 10
    // becomes 9, while 300 becomes 299 and nothing is lost. At 513 the new value is 512, but level
    // 0 cannot go lower.
    const Case cases[] = {
        {"a level goes at a multiple of 256", AFFECT_FROM_SPELL, 257, 10, 256, 9},
        {"between multiples it stays", AFFECT_FROM_SPELL, 300, 10, 299, 10},
        {"level-keeping origins keep it", AFFECT_FROM_SKILL, 257, 10, 256, 10},
        {"no level below 0", AFFECT_FROM_SPELL, 513, 0, 512, 0},
        {"permanent groups do not count down", AFFECT_FROM_SPELL, -1, 10, -1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AFFECT_LIST list;
        list.push(make_affect(3, c.origin, c.duration, c.level, APPLY_HITROLL, 1));
        list.push(make_affect(3, c.origin, c.duration, c.level, APPLY_DAMROLL, 1));
        // The answer tells whether a timed group was there; a list of permanent ones gives false.
        // Both arguments are null, as the list belongs to no character or object here.
        EXPECT_EQ(list.tick(nullptr, nullptr), c.duration >= 0);
        EXPECT_EQ(list[0].duration, c.new_duration);
        EXPECT_EQ(list[0].level, c.new_level);
        // Only the first record of a group holds its timing.
        EXPECT_EQ(list[1].duration, c.duration);
    }

    // Each rune stands alone; type-0 records too.
    AFFECT_LIST list;
    // Four records in a row, two of each type, would count as two groups by the usual rule. Each
    // of them goes from 5 to 4, so these types are counted record by record.
    for (int type : {gsn_runes, gsn_runes, 0, 0})
        list.push(make_affect(type, AFFECT_FROM_SPELL, 5, 1, APPLY_HITROLL, 1));
    EXPECT_TRUE(list.tick(nullptr, nullptr));
    for (const AFFECT& af : list)
        EXPECT_EQ(af.duration, 4);
}

TEST_F(AffectsTest, TheUpdateSkipsIdleAndConnectingCharacters)
{
    // Made by the test and not part of the world, so the test has to delete it.
    ROOM_INDEX_DATA* idle_room = NEW_RECORD ROOM_INDEX_DATA;
    idle_room->vnum = 2;
    OutputCapture out;
    CHAR_DATA* idle = player("Idle", idle_room);
    CHAR_DATA* nowhere = player("Nowhere", nullptr);
    CHAR_DATA* connecting = player("Connecting", w.square);
    CHAR_DATA* playing = player("Playing", w.square);
    // The pointer merely has to be non-null to mark a login in progress. It does not point to a
    // real login object and must not be followed.
    out.attach(connecting)->nanny = reinterpret_cast<NannyObj*>(&rec); // any login state
    out.attach(playing);
    for (CHAR_DATA* ch : {idle, nowhere, connecting, playing})
        expiring(ch, gsn_haste, 5);

    affects_update();
    EXPECT_EQ(idle->affected[0].duration, 5);
    EXPECT_EQ(nowhere->affected[0].duration, 5);
    EXPECT_EQ(connecting->affected[0].duration, 5);
    EXPECT_EQ(playing->affected[0].duration, 4);

    // Cleared before teardown, since the pointer never led to a real login object.
    connecting->desc->nanny = nullptr;
    // The character leaves the room before it is deleted and would otherwise keep a dangling
    // pointer to it.
    idle->remove_from_room(false);
    delete idle_room;
}

TEST_F(AffectsTest, AWearOffThatExtractsTheNextCharacterIsSafe)
{
    // Made in reverse, because a new player goes to the head of the list; the assertions below
    // confirm the order Anna, Boris, Carl.
    CHAR_DATA* c = player("Carl", w.square);
    CHAR_DATA* b = player("Boris", w.square);
    CHAR_DATA* a = player("Anna", w.square);
    ASSERT_EQ(a->next, b);
    ASSERT_EQ(b->next, c);
    for (CHAR_DATA* ch : {a, b, c})
        expiring(ch, gsn_haste, 0);
    // Takes away the second character while the first is being worked on. An update that had
    // merely remembered the next pointer would go on with a removed character.
    rec.before_removal = [a, b](const Removal& r) {
        if (r.victim == a)
            remove_char_from_world(b);
    };

    affects_update();
    // Boris is skipped and Carl is still reached: the walk neither stops nor visits the removed
    // one.
    ASSERT_EQ(rec.removals.size(), 2u);
    EXPECT_EQ(rec.removals[0].victim, a);
    EXPECT_EQ(rec.removals[1].victim, c);
    EXPECT_FALSE(b->valid);
}

TEST_F(AffectsTest, ObjectsTickWhereTheirHoldersPlay)
{
    struct Case {
        const char* what;
        // A function rather than a ready object, so that each object comes into being in its own
        // turn and is not ticked by the updates of earlier cases.
        std::function<OBJ_DATA*()> place;
        bool ticks;
    };
    const Case cases[] = {
        {"lying in a room", [this] { return w.add_object(w.torch_proto, w.square); }, true},
        {"carried by a player in a room",
         [this] { return w.give_object(w.torch_proto, w.ivan); }, true},
        {"carried by someone nowhere",
         [this] { return w.give_object(w.torch_proto, player("Nowhere", nullptr)); }, false},
        {"in a bag",
         [this] {
             OBJ_DATA* bag = w.add_object(w.bag_proto, w.square);
             OBJ_DATA* obj = create_object(w.torch_proto, -1, false);
             obj->into_container(bag);
             return obj;
         },
         true},
        {"in a persistent container",
         [this] {
             OBJ_DATA* chest = w.add_object(w.bag_proto, w.square);
             // A number other than 0 is what sets this container apart from the bag above, and its
             // contents stand still.
             chest->container_id = 77;
             OBJ_DATA* obj = create_object(w.torch_proto, -1, false);
             obj->into_container(chest);
             return obj;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_DATA* obj = c.place();
        obj->affected.push(make_affect(gsn_bless, AFFECT_FROM_SPELL, 5, 10, APPLY_SAVES, 1));
        // Needed for the same reason as on characters: a record pushed straight into the list does
        // not set the mark.
        obj->extra_flags |= ITEM_AFFECTS_CHECKING;
        affects_update();
        EXPECT_EQ(obj->affected[0].duration, c.ticks ? 4 : 5);
        destroy_object(obj);
    }
}

TEST_F(AffectsTest, AnObjectWearOffThatDestroysTheNextObjectIsSafe)
{
    std::vector<OBJ_DATA*> made;
    for (int i = 0; i < 3; ++i) {
        OBJ_DATA* obj = w.add_object(w.torch_proto, w.square);
        // Duration 0 makes the affect end on the very next update.
        obj->affected.push(make_affect(gsn_bless, AFFECT_FROM_SPELL, 0, 10, APPLY_SAVES, 1));
        obj->extra_flags |= ITEM_AFFECTS_CHECKING;
        made.push_back(obj);
    }
    std::vector<OBJ_DATA*> order; // list order of the three
    // The order is read from the global list instead of being assumed from the order of creation.
    for (OBJ_DATA* obj = object_list; obj; obj = obj->next)
        if (std::find(made.begin(), made.end(), obj) != made.end())
            order.push_back(obj);
    ASSERT_EQ(order.size(), 3u);
    // The two must be direct neighbours, or destroying the second would not touch the object the
    // update is about to visit.
    ASSERT_EQ(order[0]->next, order[1]);
    rec.before_removal = [&order](const Removal& r) {
        if (r.obj == order[0])
            destroy_object(order[1]);
    };

    affects_update();
    ASSERT_EQ(rec.removals.size(), 2u);
    EXPECT_EQ(rec.removals[0].obj, order[0]);
    EXPECT_EQ(rec.removals[0].victim, nullptr);
    // The third object is still handled after its neighbour has gone, and the destroyed one leaves
    // no removal behind.
    EXPECT_EQ(rec.removals[1].obj, order[2]);
    // Its one timed affect has ended, so the mark is gone as well.
    EXPECT_FALSE(order[0]->extra_flags & ITEM_AFFECTS_CHECKING);
}

// ---------------------------------------------------------------------------
// Mana springs

TEST_F(AffectsTest, AWornManaSpringPoursIntoAWizard)
{
    // The setup changes one condition of a wizard with 50 of 100 mana and 50 hit points; the other
    // fields are what must be seen afterwards.
    struct Case {
        const char* what;
        std::function<void(CHAR_DATA*, OBJ_DATA*)> setup;
        int mana;
        int hit;
        bool darkens;
        bool killed;
    };
    // The spring gives 20 mana, so 50 becomes 70. From 90 it would reach 110: mana stops at 100,
    // and the 10 too many cost 11 hit points, 50 to 39. With 5 hit points that is death, except in
    // a safe room or for an immortal, where 1 remains.
    const Case cases[] = {
        {"within the maximum", [](CHAR_DATA*, OBJ_DATA*) {}, 70, 50, false, false},
        {"not a wizard", [](CHAR_DATA* ch, OBJ_DATA*) { ch->act &= ~ACT_WIZARD; }, 50, 50, false, false},
        {"burnproof", [](CHAR_DATA*, OBJ_DATA* obj) { obj->extra_flags |= ITEM_BURNPROOF; }, 50, 50, false, false},
        {"worn out", [](CHAR_DATA*, OBJ_DATA* obj) { obj->condition = 99; }, 50, 50, false, false},
        {"under transfusion", [](CHAR_DATA* ch, OBJ_DATA*) { ch->affected_by |= int64_t(AFF_TRANSFUSION); }, 50, 50,
         false, false},
        {"not a twelfth pulse", [](CHAR_DATA*, OBJ_DATA*) { pulse_counter = 13; }, 50, 50, false, false},
        {"not worn", [](CHAR_DATA*, OBJ_DATA* obj) { obj->wear_loc = WEAR_NONE; }, 50, 50, false, false},
        {"overflowing", [](CHAR_DATA* ch, OBJ_DATA*) { ch->mana = 90; }, 100, 39, true, false},
        // The dead wizard comes back with one point of everything.
        {"overflowing to death",
         [](CHAR_DATA* ch, OBJ_DATA*) {
             ch->mana = 90;
             ch->hit = 5;
         },
         1, 1, true, true},
        {"safe rooms keep one hit point",
         [](CHAR_DATA* ch, OBJ_DATA*) {
             ch->mana = 90;
             ch->hit = 5;
             ch->in_room->room_flags |= ROOM_SAFE;
         },
         100, 1, true, false},
        {"immortals keep one hit point",
         [](CHAR_DATA* ch, OBJ_DATA*) {
             ch->mana = 90;
             ch->hit = 5;
             ch->trust = 105;
         },
         100, 1, true, false},
    };
    OutputCapture out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, as one of them moves the pulse to 13; the room flags are reset
        // because another makes the square safe.
        pulse_counter = 24;
        w.square->room_flags = 0;
        CHAR_DATA* ch = player("Merlin", w.square);
        out.attach(ch);
        ch->act |= ACT_WIZARD;
        ch->mana = 50;
        ch->max_mana = 100;
        ch->hit = 50;
        OBJ_DATA* spring = put_on(ch, 40, WEAR_HOLD, {});
        spring->extra_flags |= ITEM_MANA_SOURCE;
        spring->affected.push(make_affect(gsn_mana_spring, AFFECT_FROM_SPELL, 100000, 40, APPLY_MANA, 0));
        // Runs after the defaults, so a case can override any of them.
        c.setup(ch, spring);

        // Ticks this one object directly, so other timed things in the world do not take part.
        spring->affects_tick();
        EXPECT_EQ(ch->mana, c.mana);
        EXPECT_EQ(ch->hit, c.hit);
        const std::string seen = out.take(ch);
        // Searching backwards from position 0 can match only at the very start, so the warning has
        // to come before anything else the player sees.
        EXPECT_EQ(seen.rfind("У тебя темнеет в глазах.\r\n", 0) == 0, c.darkens);
        // A death sends the wizard away from the square, told so.
        EXPECT_EQ(ch->in_room != w.square, c.killed);
        EXPECT_EQ(seen.find("Ты умер") != std::string::npos, c.killed);
        // A timed spring is spent at once.
        EXPECT_EQ(spring->affected[0].duration, c.mana != 50 ? 0 : 99999);
        remove_char_from_world(ch);
    }
    w.square->room_flags = 0;
}

// ---------------------------------------------------------------------------
// Contagion

TEST_F(AffectsTest, WhoMayCatchAContagion)
{
    CHAR_DATA* carrier = player("Carrier", w.square);
    CHAR_DATA* victim = player("Victim", w.square);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // Shows first that both can catch it, so each refusal below comes from the condition set
    // there.
    EXPECT_TRUE(may_catch(carrier, victim, 10));
    EXPECT_TRUE(may_catch(carrier, wolf, 10));

    // Each condition comes with its own undo, so the cases do not add up on the one shared victim.
    struct Case {
        const char* what;
        std::function<void()> set;
        std::function<void()> reset;
    };
    const Case cases[] = {
        {"under strong adrenaline", [&] { victim->pcdata->strong_adrenaline_end = current_time + 10; },
         [&] { victim->pcdata->strong_adrenaline_end = -1; }},
        {"a newbie",
         [&] {
             victim->pcdata->played = 0;
             // The start of the session is moved to the present too, so that no played time is
             // left to count.
             victim->pcdata->logon = current_time;
         },
         [&] {
             victim->pcdata->played = 400 * 3600;
             victim->pcdata->logon = 0;
         }},
        {"an immortal", [&] { victim->trust = 105; }, [&] { victim->trust = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        EXPECT_FALSE(may_catch(carrier, victim, 10));
        // A charmed mobile is judged by its master.
        wolf->master = victim;
        // The wolf needs both the master and the charm bit here; both are taken off again before
        // the next step.
        wolf->affected_by |= int64_t(AFF_CHARM);
        EXPECT_FALSE(may_catch(carrier, wolf, 10));
        wolf->master = nullptr;
        wolf->affected_by = 0;
        // Fighting each other, anyone catches it.
        victim->fighting = carrier;
        EXPECT_TRUE(may_catch(carrier, victim, 10));
        victim->fighting = nullptr;
        c.reset();
    }
}

TEST_F(AffectsTest, PlagueSpreadsInTheRoomOnly)
{
    // Carrier and wolf share the square with the two players of the world. Maria is turned into a
    // newbie, and a second wolf stands in the market.
    CHAR_DATA* carrier = player("Carrier", w.square);
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    CHAR_DATA* away = w.add_mobile(w.wolf_proto, w.market);
    w.maria->pcdata->played = 0; // a newbie
    w.maria->pcdata->logon = current_time;
    carrier->affected.push(make_affect(gsn_plague, AFFECT_FROM_SPELL, 100, 10, APPLY_STR, -1));

    spread_contagion(carrier, w.square);
    std::vector<CHAR_DATA*> victims;
    for (const Cast& c : rec.casts) {
        victims.push_back(c.victim);
        EXPECT_EQ(c.skill, gsn_plague);
        // The plague is passed on weaker than it is carried, at 8 instead of 10.
        EXPECT_EQ(c.level, 8);
        EXPECT_EQ(c.source, AFFECT_FROM_SECONDARY);
        EXPECT_EQ(c.caster, carrier);
    }
    // Sorted because the order in which victims are reached is not part of the rule. Comparing
    // whole lists also proves that the carrier, the newbie and the wolf in the market were left
    // out.
    std::sort(victims.begin(), victims.end());
    std::vector<CHAR_DATA*> expected{wolf, w.ivan};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(victims, expected);
    (void)away;

    // Safe rooms stop it; so does a spent or a quest plague without necro.
    rec.casts.clear();
    // Each of the three obstacles is undone before the next is tried, so the single check at the
    // end covers them separately.
    w.square->room_flags |= ROOM_SAFE;
    spread_contagion(carrier, w.square);
    w.square->room_flags = 0;
    carrier->affected[0].level = 1;
    spread_contagion(carrier, w.square);
    carrier->affected[0].level = 10;
    carrier->affected[0].origin = AFFECT_FROM_QUEST;
    spread_contagion(carrier, w.square);
    EXPECT_TRUE(rec.casts.empty());
}

TEST_F(AffectsTest, NecroContagionDriftsIntoOneNeighbouringRoom)
{
    struct Case {
        const char* what;
        int wind_direction;
        int wind_force;
        int random; // the override
        bool close_east;
        // Names a room by its member in the world, which lets the table stand apart from any one
        // world; null means that no neighbouring room is reached.
        ROOM_INDEX_DATA* TinyWorld::*reached;
    };
    // The square has exits north (temple) and east (market).
    const Case cases[] = {
        {"calm: a random exit", 0, 0, 1, false, &TinyWorld::market},
        {"strong wind to the east", 2, 6, 1, false, &TinyWorld::market},
        {"strong wind to the north", 0, 6, 1, false, &TinyWorld::temple},
        {"north-east wind, the eastern side", 1, 6, 1, false, &TinyWorld::market},
        {"a closed exit ends it", 2, 6, 1, true, nullptr},
        {"wind to the south: no exit", 4, 6, 1, false, nullptr},
    };
    // Handed to the area, which owns it from here on; the test must not delete it.
    CLIMATE_DATA* sky = w.city->climate = new CLIMATE_DATA; // goes with the area
    CHAR_DATA* carrier = player("Carrier", w.square);
    carrier->affected.push(make_affect(gsn_necro_contagion, AFFECT_FROM_SPELL, 100, 10, APPLY_STR, -1));
    CHAR_DATA* in_market = w.add_mobile(w.wolf_proto, w.market);
    CHAR_DATA* in_temple = w.add_mobile(w.wolf_proto, w.temple);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.casts.clear();
        sky->wind_direction = c.wind_direction;
        sky->wind_force = c.wind_force;
        random_set_override(c.random);
        // Closed for this one spread and opened again straight after, so the following case finds
        // the exit passable.
        if (c.close_east)
            w.square->exit[1]->exit_info |= EX_CLOSED;

        spread_contagion(carrier, w.square);
        w.square->exit[1]->exit_info &= ~EX_CLOSED;
        std::vector<CHAR_DATA*> reached;
        for (const Cast& k : rec.casts) {
            EXPECT_EQ(k.skill, gsn_necro_contagion);
            // Unlike the plague, this contagion is passed on at its full level of 10.
            EXPECT_EQ(k.level, 10);
            // Ivan and Maria stand in the square and may catch it there. Leaving them out keeps
            // the victims that show which neighbouring room was reached.
            if (k.victim != w.ivan && k.victim != w.maria)
                reached.push_back(k.victim);
        }
        // The member is looked up in this test's world; each of the two possible rooms has one
        // wolf standing for it.
        CHAR_DATA* expected = !c.reached ? nullptr : w.*c.reached == w.market ? in_market : in_temple;
        EXPECT_EQ(reached, expected ? std::vector<CHAR_DATA*>{expected} : std::vector<CHAR_DATA*>{});
    }

    // Spreading from another room than the carrier's does not drift on.
    rec.casts.clear();
    // Calm air is the setting in which the first case drifted through an exit, so the lack of
    // drift below comes from the room and not from the wind.
    sky->wind_force = 0;
    // The carrier is still in the square. The temple's own wolf is the one victim, and nobody in a
    // room beyond it is reached.
    spread_contagion(carrier, w.temple);
    ASSERT_EQ(rec.casts.size(), 1u);
    EXPECT_EQ(rec.casts[0].victim, in_temple);
}

} // namespace
