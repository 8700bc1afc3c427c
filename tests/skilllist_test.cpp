// The unit of a skill list's text form, old affect bits of both words, and
// the permanent spells of races and prototypes cast on characters.
#include "skill_list.h"

#include "affects.h"
#include "magic.h"
#include "mem.h"
#include "mudstate.h"
#include "skills.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/spell_watch.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace skilllist {

// Reads the list through size() and operator[] into a plain vector, keeping order and duplicates,
// so one EXPECT_EQ compares the whole list.
std::vector<int> skilllist_numbers(const SKILL_LIST& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.size(); ++i)
        out.push_back(list[i]);
    return out;
}

// Pushes straight into skills, so the list holds exactly the numbers given, in that order, and
// does not depend on add() or op_bits() working.
SKILL_LIST skilllist_of(std::initializer_list<int> numbers)
{
    SKILL_LIST list;
    for (int sn : numbers)
        list.skills.push_back(sn);
    return list;
}

// ---------------------------------------------------------------------------
// append_skill_name

TEST(SkillListUnit, OneUnitAtTheWritePosition)
{
    // Has to come before the next line, which overwrites a field of the global skill_table.
    SkillTableSnapshot snapshot;
    skill_table[gsn_armor].rus_name = ""; // a row without a Russian name
    struct Case {
        const char* what;
        const char* before; // already in the buffer
        bool russian;
        int sn;
        // A zero character means no prefix.
        char prefix;
        const char* expected;
    };
    const Case cases[] = {
        {"first unit, no blank", "", false, gsn_armor, '\0', "armor"},
        {"later unit after a blank", "bless", false, gsn_armor, '\0', "bless armor"},
        {"prefix before the name", "", false, gsn_armor, '-', "-armor"},
        {"a blank in the name quotes it", "fly", false, gsn_acid_blast, '\0', "fly 'acid blast'"},
        {"the prefix inside the quotes", "", false, gsn_acid_blast, '-', "'-acid blast'"},
        {"Russian name", "", true, gsn_acid_blast, '+', "'+поток кислоты'"},
        {"English where no Russian", "", true, gsn_armor, '\0', "armor"},
        {"row 0 writes nothing", "fly", false, 0, '-', "fly"},
        {"past the listed range nothing", "fly", false, 418, '\0', "fly"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        strcpy(buffer, c.before);
        // The write position is the ending zero of the text already there. With "" it equals the
        // buffer's start and no blank is expected; with "bless" it is buffer + 5, and the blank
        // goes there before "armor".
        char* at = buffer + strlen(buffer);
        char* end = append_skill_name(c.russian, buffer, at, sizeof buffer, c.sn, c.prefix);
        // Null is kept for a unit that has no room. Row 0 and number 418 write nothing yet still
        // return the unchanged write position, here buffer + 3.
        ASSERT_NE(end, nullptr) << c.what;
        EXPECT_STREQ(buffer, c.expected) << c.what;
        EXPECT_EQ(end, buffer + strlen(buffer)) << c.what;
    }
}

// A unit that does not fit leaves the buffer as it was and says so; one
// that fits exactly, with its ending zero, is written.
TEST(SkillListUnit, AUnitTooLongIsNotWritten)
{
    // The array is larger than the sizes passed below (16 and 17), so a write past the given limit
    // would still land inside it, and the 'x' filling would show a stray byte.
    char buffer[32];
    memset(buffer, 'x', sizeof buffer);
    strcpy(buffer, "fly");
    LogCapture log;
    // " 'acid blast'" is 13 characters: 3 + 13 + 1 = 17.
    EXPECT_EQ(append_skill_name(false, buffer, buffer + 3, 16, gsn_acid_blast, '\0'), nullptr);
    EXPECT_STREQ(buffer, "fly");
    // Index 3 is the ending zero of "fly"; index 4 is where the opening quote would go, so a unit
    // written in part and then cut back would be caught here.
    EXPECT_EQ(buffer[4], 'x');
    EXPECT_TRUE(has_bug(log.text(), "SKILL_LIST::to_text: no room for 'acid blast'")) << log.text();

    // One byte more than the refused call: the text ends at index 16, the last byte allowed, and
    // the ending zero takes it.
    char* end = append_skill_name(false, buffer, buffer + 3, 17, gsn_acid_blast, '\0');
    ASSERT_NE(end, nullptr);
    EXPECT_STREQ(buffer, "fly 'acid blast'");
    EXPECT_EQ(end, buffer + 16);
}

// ---------------------------------------------------------------------------
// op_bits

TEST(SkillListBits, BothWordsMapThroughTheTable)
{
    struct Case {
        const char* what;
        int64_t low, high;
        std::vector<int> expected;
    };
    // Bit 32 of the low word and bit 0 of the high word name the same spell, so a caller holding
    // all 64 bits in one value gets the same result. A set bit with no row adds no entry.
    const std::vector<Case> cases = {
        {"nothing set", 0, 0, {}},
        {"in table order", 0x80000 | 0x80, 0, {gsn_sanctuary, gsn_fly}},
        {"the high word's first bit", 0, 0x1, {gsn_petrifaction}},
        {"the high word's ninth bit", 0, 0x100, {gsn_scent}},
        {"all 64 bits in the low word", 0x100000000, 0, {gsn_petrifaction}},
        {"both words", 0x1, 0x100, {gsn_blindness, gsn_scent}},
        {"a bit without a row", 0x1000000000, 0, {}},
    };
    for (const Case& c : cases) {
        SKILL_LIST list;
        list.op_bits(true, c.low, c.high, true);
        EXPECT_EQ(skilllist_numbers(list), c.expected) << c.what;
    }

    // With false as the first argument the mapped spells are taken out: bit 0x100 of the high word
    // removes gsn_scent and leaves gsn_fly.
    SKILL_LIST list = skilllist_of({gsn_scent, gsn_fly});
    list.op_bits(false, 0, 0x100, false);
    EXPECT_EQ(skilllist_numbers(list), std::vector<int>{gsn_fly});
}

// ---------------------------------------------------------------------------
// CHAR_DATA::apply_spell_list

// A she-wolf of the wolf race (level 10, magic level 13) in the square, with
// Ivan there to hear anything said; every row is watched.
class ApplySpellList : public ::testing::Test {
public:
    // The level of 13 that the cast checks expect is the sum of level 10 and level_bonus 3.
    ApplySpellList()
    {
        wolf = w.add_mobile(w.wolf_proto, w.square);
        wolf->level = 10;
        wolf->level_bonus = 3;
        out.attach(w.ivan);
    }
    // This body runs before the members are destroyed, so the race and prototype pointers held in
    // w can still be used.
    ~ApplySpellList() override
    {
        w.wolf_race->spells.clear();
        w.wolf_proto->spells.clear();
    }

    // Declared first, so the world is built before the capture and the watch and outlives both of
    // them.
    TinyWorld w;
    OutputCapture out;
    SpellWatch spells;
    CHAR_DATA* wolf = nullptr;
};

TEST_F(ApplySpellList, CastsEachSpellInOrder)
{
    w.wolf_race->spells = skilllist_of({gsn_bless});
    const uint64_t fly_bits = skill_table[gsn_fly].ability_bits;
    // If the fly row had no ability bits, the "by nature" case would set no flag and could not
    // tell a skipped spell from a cast one.
    ASSERT_NE(fly_bits, 0u);
    struct Case {
        const char* what;
        bool race_list; // the list given is the race's
        std::vector<int> list;
        uint64_t off_flags;
        bool force;
        std::vector<int> cast;
        // Runs parallel to cast: entry i is the source expected for the i-th spell performed.
        std::vector<int> sources;
    };
    const std::vector<Case> cases = {
        {"in the list's order", false, {gsn_haste, gsn_armor, gsn_sanctuary}, 0, false,
         {gsn_haste, gsn_armor, gsn_sanctuary},
         {AFFECT_FROM_NATURE, AFFECT_FROM_NATURE, AFFECT_FROM_NATURE}},
        {"a number also in the race list is the race's", false, {gsn_armor, gsn_bless}, 0, false,
         {gsn_armor, gsn_bless}, {AFFECT_FROM_NATURE, AFFECT_FROM_RACESKILL}},
        {"the race's own list", true, {gsn_bless}, 0, false, {gsn_bless}, {AFFECT_FROM_RACESKILL}},
        {"what it does by nature is skipped", false, {gsn_fly, gsn_sanctuary}, fly_bits, false, {gsn_sanctuary},
         {AFFECT_FROM_NATURE}},
        {"unless forced", false, {gsn_fly, gsn_sanctuary}, fly_bits, true, {gsn_fly, gsn_sanctuary},
         {AFFECT_FROM_NATURE, AFFECT_FROM_NATURE}},
        {"other offence bits do not count", false, {gsn_fly}, uint64_t(OFF_BASH), false, {gsn_fly},
         {AFFECT_FROM_NATURE}},
        {"an empty list casts nothing", false, {}, 0, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spells.clear();
        wolf->off_flags = int64_t(c.off_flags);
        SKILL_LIST own;
        for (int sn : c.list)
            own.skills.push_back(sn);
        // The one case that takes this branch stores {gsn_bless}, the same list as set at the top,
        // so the cases after it still see an unchanged race list.
        if (c.race_list)
            w.wolf_race->spells = own;
        // In the race case the very address of the race's list is passed, not an equal copy.
        const SKILL_LIST* list = c.race_list ? &w.wolf_race->spells : &own;
        wolf->apply_spell_list(list, c.force);

        EXPECT_EQ(spells.performed(), c.cast);
        std::vector<int> sources;
        for (const SpellCall& call : spells.bodies) {
            sources.push_back(call.source);
            EXPECT_EQ(call.caster, wolf);
            EXPECT_EQ(call.victim, wolf);
            EXPECT_EQ(call.level, 13);
            EXPECT_TRUE(call.muted);
            EXPECT_TRUE(call.prechecked);
        }
        EXPECT_EQ(sources, c.sources);
        // The lock is global state, so it must be clear again after each call, including one that
        // casts nothing.
        EXPECT_FALSE(mud_state & MUD_OUTPUTLOCK);
    }
    // A null list is accepted and does nothing. The records were last cleared for the empty-list
    // case, so this check covers that case too.
    wolf->apply_spell_list(nullptr, true);
    EXPECT_TRUE(spells.prechecks.empty());
}

// A spell its pre-check refuses is left out, and the rest still come.
TEST_F(ApplySpellList, ARefusedSpellDoesNotStopTheRest)
{
    spells.refused = {gsn_armor};
    const SKILL_LIST list = skilllist_of({gsn_armor, gsn_bless});
    wolf->apply_spell_list(&list, false);
    // Both spells reach the pre-check but one body runs, which shows that armor was asked for and
    // refused rather than passed over.
    ASSERT_EQ(spells.prechecks.size(), 2u);
    EXPECT_EQ(spells.performed(), std::vector<int>{gsn_bless});
}

// A spell that ends its caster ends the list: nothing more is cast on a
// character that is gone.
TEST_F(ApplySpellList, ACasterGoneStopsTheList)
{
    // The hook clears valid while armor's body is being run, so armor still counts as performed
    // and bless, next in the list, must not follow.
    spells.on_body = [&](const SpellCall& call, CastContext&) {
        if (call.skill == gsn_armor)
            wolf->valid = false;
    };
    const SKILL_LIST list = skilllist_of({gsn_armor, gsn_bless});
    wolf->apply_spell_list(&list, false);
    // The object itself still exists; the flag is put back before the fixture takes the world
    // down.
    wolf->valid = true;
    EXPECT_EQ(spells.performed(), std::vector<int>{gsn_armor});
}

// A player's race is his own, or his form's while he wears one.
TEST_F(ApplySpellList, APlayerInAFormHasTheFormsRace)
{
    w.wolf_race->spells = skilllist_of({gsn_bless});
    const SKILL_LIST list = skilllist_of({gsn_bless});
    // The same list is cast twice on Ivan. Without a form, bless counts as nature; with the wolf
    // prototype as his form, the wolf race's list claims it.
    w.ivan->apply_spell_list(&list, false);
    w.ivan->form = w.wolf_proto;
    w.ivan->apply_spell_list(&list, false);
    w.ivan->form = nullptr;
    ASSERT_EQ(spells.bodies.size(), 2u);
    EXPECT_EQ(spells.bodies[0].source, AFFECT_FROM_NATURE);
    EXPECT_EQ(spells.bodies[1].source, AFFECT_FROM_RACESKILL);
}

// The real spells on a new mobile of a prototype that lists them: it has
// both affects; cast again where it stands, nobody in its room hears it.
TEST(ApplySpellListReal, AMobileCarriesItsPrototypesSpells)
{
    TinyWorld w;
    OutputCapture out;
    out.attach(w.ivan);
    MOB_INDEX_DATA* proto = w.add_mob_proto(w.city, 3020, "whelp", "дракончик||а|у|а|ом|е");
    proto->spells.add(true, "sanctuary fly", true);
    // Nothing here calls apply_spell_list, so the first check expects both affects from making the
    // mobile alone.
    CHAR_DATA* whelp = w.add_mobile(proto, w.square);
    const auto expect_both = [&](const char* when) {
        EXPECT_TRUE(uint64_t(whelp->affected_by) & AFF_SANCTUARY) << when;
        EXPECT_TRUE(uint64_t(whelp->affected_by) & AFF_FLYING) << when;
        for (int sn : {gsn_sanctuary, gsn_fly}) {
            const int at = whelp->affected.find(sn);
            // A failed ASSERT leaves just the lambda, which is enough to keep a negative index
            // from being cast to unsigned below.
            ASSERT_GE(at, 0) << when << ": " << skill_table[sn].name;
            EXPECT_EQ(whelp->affected[unsigned(at)].origin, AFFECT_FROM_NATURE) << when << ": " << skill_table[sn].name;
        }
    };
    expect_both("made");

    whelp->reset_affects(true);
    // Without this the second check could pass on affects left over from the first.
    ASSERT_FALSE(uint64_t(whelp->affected_by) & AFF_SANCTUARY);
    // Drops what Ivan has heard so far, so the last check sees just the text of the second
    // casting.
    out.take(w.ivan);
    whelp->apply_spell_list(&proto->spells, true);
    expect_both("cast again");
    EXPECT_EQ(out.take(w.ivan), "");
}

} // namespace skilllist
