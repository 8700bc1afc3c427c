// Corpses for necromancy: which ones a necromancer may work on, turning
// them from kind to kind, raising them as servants (free and hostile, or
// obedient when the body was a servant's), a mobile made a servant, and the
// immortals' kill that raises its victim.
#include "necro_spells.h"

#include <iterator>
#include <ostream>
#include <string>

#include "affects.h"
#include "db.h"
#include "group.h"
#include "magic.h"
#include "mem.h"
#include "mob_features.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "stats.h"
#include "update.h"
#include "util.h"

#include "support/affect_record.h"
#include "support/manual_clock.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

#include <gtest/gtest.h>

namespace {

// The creature's vnum goes into value[1] of every corpse laid here. Number 3060 + 30 = 3090 has to
// stay without a mobile prototype, because the NoMobilePrototype case points a corpse at it.
constexpr int RAISE_CREATURE_VNUM = 3060;
constexpr int RAISE_FOREIGN_CORPSE_VNUM = 3061;

// Morgul (level 50, wisdom 25) in the square of a world whose limbo holds
// room 2 and the corpse prototypes; a wolf prototype of the city whose
// corpses he works on. His output is captured.
class RaiseTest : public ::testing::Test {
protected:
    ManualClock clock;
    // Has to stay above the members below: default member initialisers run in declaration order,
    // and the rooms, prototypes and necromancer are all made from or looked up in this world.
    TinyWorld w;
    AREA_DATA* limbo = w.add_limbo();
    ROOM_INDEX_DATA* idle_room = get_room_index(ROOM_VNUM_IDLE);
    OBJ_INDEX_DATA* corpse_proto = get_obj_index(OBJ_VNUM_CORPSE_NPC);
    // Has the same item type as the ordinary corpse and differs in prototype, so the refusal at
    // step 4 can only come from the prototype check. The wolf is registered under its own vnum
    // either way.
    OBJ_INDEX_DATA* foreign_corpse_proto =
        w.add_obj_proto(w.city, RAISE_FOREIGN_CORPSE_VNUM, ITEM_CORPSE_NPC, "труп corpse", "труп||а|у||ом|е %s");
    MOB_INDEX_DATA* wolf = w.add_mob_proto(w.city, RAISE_CREATURE_VNUM, "волк wolf", "волк||а|у||ом|е");
    CHAR_DATA* necro = make_necromancer(w, "Morgul", "Моргул||а|у|а|ом|е", 50, w.square);
    OutputCapture cap;
    // Read while the members are initialised, before the constructor body changes the override, so
    // the destructor can put back what the test found.
    const int saved_override = random_override();

    RaiseTest()
    {
        // Wisdom decides whether a raiser can hold a servant. With the modifier at zero, a test
        // that wants another wisdom has to change only perm_stat.
        necro->perm_stat[STAT_WIS] = 25;
        necro->mod_stat[STAT_WIS] = 0;
        cap.attach_playing(necro);
        // Zero is the resting value that tests return to after forcing a draw; a forced draw of
        // zero is written as -1. The fixed seed keeps unforced draws the same from run to run.
        random_set_override(0);
        random_seed(2468, 1357);
    }
    // The body runs before the members are destroyed, so the servants are removed while their
    // world still exists. The servant list and the random override are global and would otherwise
    // leak into the next test.
    ~RaiseTest() override
    {
        random_set_override(saved_override);
        remove_undead_servants();
    }

    // A corpse of the creature on the square floor, as a death leaves it
    // (kind -1 fresh), or one already turned into the kind.
    OBJ_DATA* lay_corpse(int level, int kind = -1, const char* servant_name = "",
                         OBJ_INDEX_DATA* proto = nullptr)
    {
        OBJ_DATA* corpse = w.add_object(proto ? proto : corpse_proto, w.square);
        corpse->set_short_descr("труп||а|у||ом|е волка");
        corpse->level = level;
        corpse->value[0] = kind;
        corpse->value[1] = RAISE_CREATURE_VNUM;
        corpse->undead_name = servant_name;
        return corpse;
    }

    // Compares addresses and reads nothing through obj, so it can be asked about a corpse that has
    // burned or been used up by a raise.
    static bool lies_in(OBJ_DATA* obj, ROOM_INDEX_DATA* room)
    {
        for (OBJ_DATA* o = room->contents; o; o = o->next_content)
            if (o == obj)
                return true;
        return false;
    }

    // The servant risen last (the head of the servant list), or null.
    static CHAR_DATA* newest_servant() { return undead_list ? undead_list->servant : nullptr; }

    // Casts at the necromancer's own level. With the default source refusals are spoken;
    // AFFECT_FROM_SECONDARY makes the same refusals silent.
    void cast_raise(OBJ_DATA* corpse, int source = AFFECT_FROM_SPELL)
    {
        CastContext(gsn_raise, necro->level, necro, corpse, source).invoke(INVOKE_PRECHECK);
    }
};

// ---------------------------------------------------------------------------
// Which corpses necromancy works on

TEST(RaiseBodyFitTest, FleshAndBloodOnly)
{
    // The last value pairs an unfit form with biped, which is accepted below: one unfit bit is
    // enough to spoil the body.
    for (int64_t form : {FORM_INSTANT_DECAY, FORM_UNDEAD, FORM_CONSTRUCT, FORM_MIST, FORM_INTANGIBLE, FORM_BLOB,
                         FORM_PLANT, FORM_UNDEAD | FORM_BIPED})
        EXPECT_FALSE(necro_body_fit(form)) << form;
    // The cast on zero is needed because a braced list in a range-for must have elements of one
    // type.
    for (int64_t form : {int64_t(0), FORM_ANIMAL, FORM_BIPED | FORM_SENTIENT})
        EXPECT_TRUE(necro_body_fit(form)) << form;
}

// What is wrong with the corpse, the caster's room or the dead creature.
enum class CorpseFault {
    // Each value stands for one change to the scene, made by apply(). LargeBody and
    // NineLevelsAbove sit just inside the limits that HugeBody and TenLevelsAbove cross, so
    // together they pin each limit from both sides.
    SafeRoom, NewbiesRoom, LawRoom, PrisonRoom, PlayerCorpse, NotACorpse, ForeignPrototype, NoMobilePrototype,
    UndeadBody, ImmuneToWeapons, Pet, Healer, Necromancer, Lycanthrope, ServiceFeature, HugeBody, Retained,
    TenLevelsAbove, LargeBody, NineLevelsAbove,
};

struct CorpseCheckCase {
    const char* name;
    CorpseFault fault;
    // Rows may share a step, such as the four rooms at 1. Only faults with a greater step are
    // added to a row, so faults of equal step are never combined and their mutual order stays
    // untested.
    int step;         // the place of its check
    const char* text; // null: the corpse serves
};

// Googletest finds this when it prints a parameter, so a failure shows the row's name instead of
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const CorpseCheckCase& row) { return out << row.name; }

// A new check needs a row whose step matches its place in necro_corpse_check, with the later steps
// renumbered. The texts are compared whole, line ending included.
const CorpseCheckCase corpse_check_cases[] = {
    {"SafeRoom", CorpseFault::SafeRoom, 1, "Боги запрещают заниматься Некромагией в этом месте.\r\n"},
    {"NewbiesRoom", CorpseFault::NewbiesRoom, 1, "Боги запрещают заниматься Некромагией в этом месте.\r\n"},
    {"LawRoom", CorpseFault::LawRoom, 1, "Боги запрещают заниматься Некромагией в этом месте.\r\n"},
    {"PrisonRoom", CorpseFault::PrisonRoom, 1, "Боги запрещают заниматься Некромагией в этом месте.\r\n"},
    {"PlayerCorpse", CorpseFault::PlayerCorpse, 2, "Это - труп игрока.\r\n"},
    {"NotACorpse", CorpseFault::NotACorpse, 3, "Это - не труп.\r\n"},
    {"ForeignPrototype", CorpseFault::ForeignPrototype, 4, "Труп какой-то... несвежий.\r\n"},
    {"NoMobilePrototype", CorpseFault::NoMobilePrototype, 5, "Непонятно, чей это такой труп.\r\n"},
    {"UndeadBody", CorpseFault::UndeadBody, 6, "Негодный труп, нужна плоть и кровь.\r\n"},
    {"ImmuneToWeapons", CorpseFault::ImmuneToWeapons, 7, "Этот труп не поддаётся твоим чарам.\r\n"},
    {"Pet", CorpseFault::Pet, 7, "Этот труп не поддаётся твоим чарам.\r\n"},
    {"Healer", CorpseFault::Healer, 7, "Этот труп не поддаётся твоим чарам.\r\n"},
    {"Necromancer", CorpseFault::Necromancer, 7, "Этот труп не поддаётся твоим чарам.\r\n"},
    {"Lycanthrope", CorpseFault::Lycanthrope, 7, "Этот труп не поддаётся твоим чарам.\r\n"},
    {"ServiceFeature", CorpseFault::ServiceFeature, 7, "Этот труп не поддаётся твоим чарам.\r\n"},
    {"HugeBody", CorpseFault::HugeBody, 7, "Этот труп не поддаётся твоим чарам.\r\n"},
    {"Retained", CorpseFault::Retained, 8, "Труп заколдован для хранения, надо вернуть в \"свежий\" вид.\r\n"},
    {"TenLevelsAbove", CorpseFault::TenLevelsAbove, 9, "Ты чувствуешь, что тебе не хватает сил для этого.\r\n"},
    {"LargeBodyServes", CorpseFault::LargeBody, 10, nullptr},
    {"NineLevelsAboveServes", CorpseFault::NineLevelsAbove, 10, nullptr},
};

class NecroCorpseCheckTest : public RaiseTest, public ::testing::WithParamInterface<CorpseCheckCase> {
protected:
    // Changes the room, the corpse or the wolf prototype, all of which belong to this test's own
    // world, so no fault carries over to another row.
    void apply(CorpseFault fault, OBJ_DATA* corpse)
    {
        switch (fault) {
        case CorpseFault::SafeRoom: w.square->room_flags |= ROOM_SAFE; break;
        case CorpseFault::NewbiesRoom: w.square->room_flags |= ROOM_NEWBIES_ONLY; break;
        case CorpseFault::LawRoom: w.square->room_flags |= ROOM_LAW; break;
        case CorpseFault::PrisonRoom: w.square->room_flags |= ROOM_PRISON; break;
        // Shares item_type with the next case. In the PlayerCorpse row the later NotACorpse first
        // writes ITEM_TRASH, then the row's own fault overwrites it with ITEM_CORPSE_PC, and the
        // answer is that of step 2.
        case CorpseFault::PlayerCorpse: corpse->item_type = ITEM_CORPSE_PC; break;
        case CorpseFault::NotACorpse: corpse->item_type = ITEM_TRASH; break;
        case CorpseFault::ForeignPrototype: break; // the corpse was made of it
        case CorpseFault::NoMobilePrototype: corpse->value[1] = RAISE_CREATURE_VNUM + 30; break;
        case CorpseFault::UndeadBody: wolf->form_flags |= FORM_UNDEAD; break;
        case CorpseFault::ImmuneToWeapons: wolf->imm_flags |= IMM_WEAPON; break;
        case CorpseFault::Pet: wolf->act |= ACT_PET; break;
        case CorpseFault::Healer: wolf->act |= ACT_HEALER; break;
        case CorpseFault::Necromancer: wolf->act |= ACT_NECROMANCER; break;
        case CorpseFault::Lycanthrope: wolf->act |= ACT_LYCANTHROPE; break;
        case CorpseFault::ServiceFeature: wolf->specials.push(&feature_bankholder); break;
        // Size 4 is refused, while size 3 in LargeBody still serves.
        case CorpseFault::HugeBody: wolf->size = 4; break;
        case CorpseFault::Retained: corpse->extra_flags |= ITEM_RETAIN; break;
        // The necromancer is level 50, so a level 60 corpse is refused and the level 59 one of
        // NineLevelsAbove serves.
        case CorpseFault::TenLevelsAbove: corpse->level = necro->level + 10; break;
        case CorpseFault::LargeBody: wolf->size = 3; break;
        case CorpseFault::NineLevelsAbove: corpse->level = necro->level + 9; break;
        }
    }
};

TEST_P(NecroCorpseCheckTest, RefusesInItsOrderAndSpeaksOnlyToALoudCast)
{
    const CorpseCheckCase& row = GetParam();
    // Every fault whose check comes later is there too (a corpse that
    // serves has none), applied from the last so that the row's own wins
    // where two touch the same field.
    auto later = [&row](const CorpseCheckCase& other) { return row.text && other.text && other.step > row.step; };
    // The prototype is chosen when the corpse is created and apply() cannot change it afterwards,
    // so this is settled first. It comes out true for the ForeignPrototype row and for the rows of
    // steps 1 to 3, and false from step 5 on.
    bool foreign = row.fault == CorpseFault::ForeignPrototype;
    for (const CorpseCheckCase& other : corpse_check_cases)
        foreign = foreign || (later(other) && other.fault == CorpseFault::ForeignPrototype);
    OBJ_DATA* corpse = lay_corpse(20, -1, "", foreign ? foreign_corpse_proto : corpse_proto);
    // The index is a signed int because the loop ends when it drops to -1; an unsigned one would
    // wrap round and never end.
    for (int i = int(std::size(corpse_check_cases)) - 1; i >= 0; --i)
        if (later(corpse_check_cases[i]))
            apply(corpse_check_cases[i].fault, corpse);
    apply(row.fault, corpse);
    // Empties the captured output, so that what is taken below comes from the check alone.
    cap.take(necro);

    // The result is the dead creature's prototype, or null on refusal. The pointer has to be the
    // wolf itself, which shows that value[1] was resolved.
    MOB_INDEX_DATA* found = necro_corpse_check(necro, corpse, AFFECT_FROM_SPELL);
    EXPECT_EQ(found, row.text ? nullptr : wolf);
    EXPECT_EQ(cap.take(necro), row.text ? row.text : "");

    // The same question from a quiet source has to give the same verdict without a word. Asking
    // twice also shows that the first check did not alter the corpse or the room in a way that
    // matters to the second.
    EXPECT_EQ(necro_corpse_check(necro, corpse, AFFECT_FROM_SECONDARY), found);
    EXPECT_EQ(cap.take(necro), "");
    EXPECT_TRUE(corpse->valid);
}

INSTANTIATE_TEST_SUITE_P(Steps, NecroCorpseCheckTest, ::testing::ValuesIn(corpse_check_cases),
                         [](const ::testing::TestParamInfo<CorpseCheckCase>& info) {
                             // Googletest accepts only letters, digits and underscores here and
                             // needs each name to be unique, which is why the row names are single
                             // words.
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// Turning corpses

enum class Morphed { Refused, Smoke, Burned, Turned };

// One attempt to turn a corpse. The wait afterwards is 4 x the target kind + 12, as in 4 x 7 + 12
// = 40 for a mummy, unless a longer wait was already running.
struct MorphCase {
    const char* name;
    int from;          // the corpse's kind; -1 fresh
    int to;
    int sacrifice_for; // the kind a bloody sacrifice eases; -1 none
    int draw;          // every draw forced to it; -1 gives 0
    int wait_before;
    Morphed outcome;
    int wait_after;
};

std::ostream& operator<<(std::ostream& out, const MorphCase& row) { return out << row.name; }

constexpr int FRESH = -1;
// Indexes into undead_kinds and the values kept in a corpse's value[0]. Some rows below give other
// kinds as bare numbers: 1, 4, 5 and 8.
constexpr int SKELETON = 0, GHOUL = 3, WRAITH = 6, MUMMY = 7, LICH = 9;

// The corpse is of level 40: a percentage roll below 20 only makes smoke.
const MorphCase morph_cases[] = {
    {"FreshToLichIsRefused", FRESH, LICH, -1, 500, 0, Morphed::Refused, 0},
    {"SkeletonToGhoulSkipsTheZombie", SKELETON, GHOUL, -1, 500, 0, Morphed::Refused, 0},
    {"WraithToLich", WRAITH, LICH, -1, 400, 0, Morphed::Turned, 4 * LICH + 12},
    {"FreshToSkeletonAlwaysTakes", FRESH, SKELETON, -1, 1000, 0, Morphed::Turned, 12},
    {"GhoulToMummyAt333", GHOUL, MUMMY, -1, 333, 0, Morphed::Turned, 40},
    {"GhoulToMummyBurnsAbove333", GHOUL, MUMMY, -1, 334, 0, Morphed::Burned, 0},
    {"SacrificeForTheMummyGives666", GHOUL, MUMMY, MUMMY, 666, 0, Morphed::Turned, 40},
    {"SacrificeForTheMummyBurnsAbove666", GHOUL, MUMMY, MUMMY, 667, 0, Morphed::Burned, 0},
    {"SacrificeForAnotherKindHelpsNot", GHOUL, MUMMY, 5, 334, 0, Morphed::Burned, 0},
    {"LongerWaitStays", GHOUL, MUMMY, -1, 333, 100, Morphed::Turned, 100},
    {"SmokeBelowHalfTheLevel", GHOUL, MUMMY, -1, 19, 0, Morphed::Smoke, 0},
    {"NoSmokeAtHalfTheLevel", GHOUL, MUMMY, -1, 20, 0, Morphed::Turned, 40},
};

class CorpseMorphTest : public RaiseTest, public ::testing::WithParamInterface<MorphCase> {};

// Refused and Smoke leave the corpse as it was and fall through to the shared checks at the end.
// Burned and Turned return from the switch, because those checks would be wrong for them.
TEST_P(CorpseMorphTest, LegalityChanceAndWait)
{
    const MorphCase& row = GetParam();
    OBJ_DATA* corpse = lay_corpse(40, row.from);
    // Copied before the attempt, since a successful turn rewrites the corpse's room line.
    const std::string room_line = corpse->long_descr;
    // The last argument names the kind that the sacrifice eases. For a mummy it lifts the limit
    // from 333 to 666, while a sacrifice for kind 5 leaves it at 333, so a draw of 334 still burns
    // the corpse.
    if (row.sacrifice_for >= 0)
        necro->affected.push(make_affect(gsn_bloody_sacrifice, AFFECT_FROM_SPELL, 5 * 240, 50, 29, row.sacrifice_for));
    necro->wait = row.wait_before;
    cap.take(necro);

    // The same number answers both the smoke roll and the roll for the turn. At level 40 the smoke
    // limit is 40 / 2 = 20: a draw of 19 gives smoke, while 20 passes it and, being under 333,
    // also turns the ghoul.
    random_set_override(row.draw);
    morph_corpse(necro, corpse, row.to, AFFECT_FROM_SPELL);
    random_set_override(0);

    const std::string seen = cap.take(necro);
    EXPECT_EQ(necro->wait, row.wait_after);
    switch (row.outcome) {
    case Morphed::Refused:
        EXPECT_EQ(seen, "Этот труп не годится для выбранного превращения.\r\n");
        break;
    case Morphed::Smoke:
        EXPECT_NE(seen.find("Тонкая струйка дыма поднимается от трупа волка и рассеивается."), std::string::npos)
            << seen;
        break;
    case Morphed::Burned:
        EXPECT_NE(seen.find("Жаркое пламя охватывает труп волка! Остаётся лишь горстка пепла..."), std::string::npos)
            << seen;
        // Only the address is used from here on, because the corpse is gone and its fields may no
        // longer be read.
        EXPECT_FALSE(lies_in(corpse, w.square));
        return;
    case Morphed::Turned:
        EXPECT_NE(seen.find(undead_kinds[row.to].turn_text), std::string::npos) << seen;
        EXPECT_EQ(corpse->value[0], row.to);
        EXPECT_EQ(corpse->description.c_str(), std::string(undead_kinds[row.to].corpse_description));
        return;
    }
    // Reached after a refusal or smoke: neither costs the corpse its place, its kind or its text,
    // so the necromancer can try again.
    EXPECT_TRUE(lies_in(corpse, w.square));
    EXPECT_EQ(corpse->value[0], row.from);
    EXPECT_EQ(corpse->long_descr, room_line);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CorpseMorphTest, ::testing::ValuesIn(morph_cases),
                         [](const ::testing::TestParamInfo<MorphCase>& info) { return std::string(info.param.name); });

TEST_F(RaiseTest, MorphRefusalsAreQuietForAQuietSource)
{
    OBJ_DATA* corpse = lay_corpse(40, FRESH);
    cap.take(necro);
    morph_corpse(necro, corpse, LICH, AFFECT_FROM_SECONDARY);
    // The first call was refused for skipping kinds. A fresh corpse may become a skeleton, so this
    // second refusal has to come from the room, and both reasons are shown to be silent.
    w.square->room_flags |= ROOM_SAFE;
    morph_corpse(necro, corpse, SKELETON, AFFECT_FROM_SECONDARY);
    EXPECT_EQ(cap.take(necro), "");
    EXPECT_EQ(corpse->value[0], FRESH);
}

struct CorpseLooks {
    const char* name;
    int kind;
    const char* creature; // the prototype's short description
    const char* room_line;
};

// A declinable text is a stem and six endings split by bars: nominative, genitive, dative,
// accusative, instrumental, prepositional. The stem "волчиц" with its fourth ending "у" gives
// "волчицу". A text without bars is used as it stands, less its article, and a "%s" inside a name
// must come through literally instead of being taken as a format.
TEST_F(RaiseTest, TurnedCorpseTakesTheLooksOfItsKind)
{
    const CorpseLooks rows[] = {
        {"genitive", SKELETON, "волк||а|у||ом|е", "Скелет волка {wлежит перед твоими ногами."},
        {"accusative", 4, "волчиц|а|ы|е|у|ей|е",
         "Холодный чёрный дым образует силуэт, контурами напоминающий волчицу{w."},
        {"article stripped", SKELETON, "a grey wolf", "Скелет grey wolf {wлежит перед твоими ногами."},
        {"percent kept", GHOUL, "волк||а|у||ом|е %s",
         "Мутировавший труп волка %s {wнапоминает страшного монстра из кошмара."},
    };
    for (const CorpseLooks& row : rows) {
        set_text(wolf->short_descr, row.creature);
        OBJ_DATA* corpse = lay_corpse(20);
        // The creature's name is taken from the prototype passed in: the corpse's own short
        // description says "волка" in every row, yet the second row expects "волчицу".
        set_corpse_kind_texts(corpse, wolf, row.kind);
        EXPECT_EQ(corpse->long_descr, std::string(row.room_line)) << row.name;
        EXPECT_EQ(corpse->description.c_str(), std::string(undead_kinds[row.kind].corpse_description)) << row.name;
        EXPECT_EQ(corpse->value[0], row.kind) << row.name;
    }
}

// ---------------------------------------------------------------------------
// Raising

TEST_F(RaiseTest, UnnamedLichOfLevel55RisesOnlyOnAZeroDraw)
{
    // A number from 0 to 9 x 55 / 110 = 4: four draws of five fail.
    for (int draw : {-1, 1, 2, 3, 4}) {
        OBJ_DATA* corpse = lay_corpse(55, LICH);
        // A successful raise leaves a wait behind. Without this reset the first round's wait would
        // carry over and spoil the check that a failed attempt costs none.
        necro->wait = 0;
        cap.take(necro);
        // The value -1 forces a draw of zero, the one that lets the lich rise; the others are the
        // failing numbers 1 to 4.
        random_set_override(draw);
        cast_raise(corpse);
        random_set_override(0);
        const std::string seen = cap.take(necro);
        if (draw < 0) {
            ASSERT_NE(newest_servant(), nullptr);
            EXPECT_EQ(newest_servant()->undead->rank, LICH);
            EXPECT_FALSE(lies_in(corpse, w.square));
            // The failing rounds that follow expect an empty servant list, so the lich from the
            // first round has to go.
            remove_undead_servants();
            continue;
        }
        EXPECT_EQ(seen, "Труп волка вздрагивает, но больше ничего не происходит.\r\n") << draw;
        EXPECT_EQ(undead_list, nullptr) << draw;
        EXPECT_TRUE(lies_in(corpse, w.square)) << draw;
        EXPECT_EQ(necro->wait, 0) << draw;
        destroy_object(corpse);
    }
}

TEST_F(RaiseTest, UnnamedCorpseRisesAFreeEnemyThatCrumblesWithin30To45Seconds)
{
    for (int seconds : {30, 45}) {
        OBJ_DATA* corpse = lay_corpse(20, SKELETON);
        necro->wait = 0;
        cap.take(necro);
        // The forced number becomes the servant's lifetime in seconds; 30 and 45 are the two ends
        // of the range.
        random_set_override(seconds);
        cast_raise(corpse);
        random_set_override(0);

        CHAR_DATA* servant = newest_servant();
        ASSERT_NE(servant, nullptr) << seconds;
        EXPECT_NE(cap.take(necro).find(undead_kinds[SKELETON].rise_text), std::string::npos) << seconds;
        EXPECT_FALSE(lies_in(corpse, w.square)) << seconds;
        EXPECT_EQ(necro->wait, 12) << seconds;
        EXPECT_EQ(servant->in_room, w.square) << seconds;
        EXPECT_EQ(servant->master, nullptr) << seconds;
        EXPECT_EQ(servant->undead->modes & UNDEAD_OBEYS, 0u) << seconds;
        EXPECT_TRUE(servant->remembers(necro)) << seconds;
        EXPECT_STREQ(servant->undead->name.c_str(), "") << seconds;
        // A negative timer is the time left before the servant crumbles, in pulses of a quarter
        // second: 30 seconds give -120 and 45 give -180. A servant held by its master has 0 here
        // instead.
        EXPECT_EQ(servant->timer, -4 * seconds) << seconds;

        // The return update, which takes strays at once on this draw, leaves
        // it where it rose: its own clock ends it.
        int pulses = 0;
        // The cap of 240 pulses lies above the longest life of 180, so a servant that failed to
        // crumble would end in a failed check and not in an endless loop. The valid flag is read
        // even after the servant is gone.
        while (servant->valid && pulses < 4 * 60) {
            wait_update();
            return_update();
            EXPECT_TRUE(!servant->valid || servant->in_room == w.square) << seconds;
            undead_update();
            ++pulses;
        }
        EXPECT_FALSE(servant->valid) << seconds;
        // It crumbles one pulse short of the timer's size: after 119 pulses for 30 seconds and 179
        // for 45.
        EXPECT_EQ(pulses, 4 * seconds - 1) << seconds;
        EXPECT_EQ(undead_list, nullptr) << seconds;
    }
}

struct NamedRaise {
    const char* name;
    int kind;
    int corpse_level;
    int wisdom;
    // Whether the raiser ends up as its master. The servant rises and has the obedient mode either
    // way.
    bool held;
};

TEST_F(RaiseTest, NamedCorpseRisesObedientToTheRaiserWhoCanHoldIt)
{
    // Each failing row isolates one reason: the lich comes with full wisdom but from a level 50
    // corpse, and the last row repeats the first with wisdom cut from 25 to 7.
    const NamedRaise rows[] = {
        {"skeleton held", SKELETON, 20, 25, true},
        {"lich above his level", LICH, 50, 25, false},
        {"too little wisdom", SKELETON, 20, 7, false},
    };
    for (const NamedRaise& row : rows) {
        necro->perm_stat[STAT_WIS] = row.wisdom;
        OBJ_DATA* corpse = lay_corpse(row.corpse_level, row.kind, "Кость");
        OBJ_DATA* torch = w.give_object(w.torch_proto, necro);
        // Something inside the corpse, to show that its contents pass to the servant when it
        // rises, held or not.
        torch->into_container(corpse);
        necro->wait = 0;
        cap.take(necro);
        cast_raise(corpse);

        CHAR_DATA* servant = newest_servant();
        ASSERT_NE(servant, nullptr) << row.name;
        EXPECT_STREQ(servant->undead->name.c_str(), "Кость") << row.name;
        // The mode comes from the name on the corpse, not from having a master, so it is set in
        // the rows that are not held too. The raiser is likewise not remembered as a foe, unlike
        // with an unnamed corpse.
        EXPECT_EQ(servant->undead->modes & UNDEAD_OBEYS, UNDEAD_OBEYS) << row.name;
        EXPECT_FALSE(servant->remembers(necro)) << row.name;
        EXPECT_EQ(torch->carried_by, servant) << row.name;
        EXPECT_EQ(necro->wait, 4 * row.kind + 12) << row.name;
        const std::string seen = cap.take(necro);
        if (row.held) {
            EXPECT_EQ(servant->master, necro) << row.name;
            EXPECT_TRUE(in_same_group(necro, servant)) << row.name;
            EXPECT_EQ(servant->timer, 0) << row.name;
            EXPECT_EQ(seen.find("не подчиняется тебе."), std::string::npos) << row.name;
        } else {
            EXPECT_EQ(servant->master, nullptr) << row.name;
            // The draw is not forced here, so only the range is checked. The timer is negative:
            // between -180 and -120 means 30 to 45 seconds of life.
            EXPECT_LE(servant->timer, -4 * 30) << row.name;
            EXPECT_GE(servant->timer, -4 * 45) << row.name;
            EXPECT_NE(seen.find(" не подчиняется тебе.\r\n"), std::string::npos) << seen;
        }
        remove_undead_servants();
    }
}

TEST_F(RaiseTest, OnlyATurnedCorpseRises)
{
    // The corpse carries a servant's name and still may not rise, since a name does not replace
    // the turning.
    OBJ_DATA* corpse = lay_corpse(20, FRESH, "Кость");
    cap.take(necro);
    cast_raise(corpse);
    EXPECT_EQ(cap.take(necro), "Этот труп не прошёл нужных превращений.\r\n");
    cast_raise(corpse, AFFECT_FROM_SECONDARY);
    EXPECT_EQ(cap.take(necro), "");
    EXPECT_EQ(undead_list, nullptr);
    EXPECT_TRUE(lies_in(corpse, w.square));
}

// ---------------------------------------------------------------------------
// A mobile made a servant

struct ServantLooks {
    const char* name;
    int kind;
    const char* creature;
    int creature_sex;
    const char* short_descr;
    const char* room_line;
};

// In a compound text each half keeps its own endings, so both decline together. In the room line
// the participle agrees with the creature ("превращенная" for a she-wolf, "превращенные" for a
// plural), and the capital goes to the first letter after a colour code, as in "{RВолк".
TEST_F(RaiseTest, ServantTakesTheTextsOfItsKind)
{
    const ServantLooks rows[] = {
        {"genitive", SKELETON, "волк||а|у||ом|е", SEX_MALE, "скелет||а|у||ом|е волка",
         "Скелет волка{Y стучит костями."},
        {"declinable whole", 1, "волк||а|у||ом|е", SEX_MALE, "зомби-волк||а|у||ом|е",
         "Труп волка{Y, превращённый в зомби, шатается и воет."},
        {"feminine ending", GHOUL, "волчиц|а|ы|е|у|ей|е", SEX_FEMALE, "гул|ь|я|ю|я|ем|е-волчиц|а|ы|е|у|ей|е",
         "Волчица{Y, превращенная в опасного гуля."},
        {"neuter ending", 8, "существ|о|а|у|о|ом|е", SEX_NEUTRAL, "вампир||а|у|а|ом|е-существ|о|а|у|о|ом|е",
         "Существо{Y, превращенное в вампира, с интересом изучает твоё горло."},
        {"plural ending", GHOUL, "волк|и|ов|ам|ов|ами|ах", SEX_PLURAL, "гул|ь|я|ю|я|ем|е-волк|и|ов|ам|ов|ами|ах",
         "Волки{Y, превращенные в опасного гуля."},
        {"colour first", GHOUL, "{Rволк||а|у||ом|е", SEX_MALE, "гул|ь|я|ю|я|ем|е-{Rволк||а|у||ом|е",
         "{RВолк{Y, превращенный в опасного гуля."},
        {"article stripped", SKELETON, "the wolf", SEX_MALE, "скелет||а|у||ом|е wolf", "Скелет wolf{Y стучит костями."},
    };
    for (const ServantLooks& row : rows) {
        set_text(wolf->short_descr, row.creature);
        // Set together with the text before the mobile is made, and in every row, so that nothing
        // is left over from the row before.
        wolf->sex = row.creature_sex;
        CHAR_DATA* mobile = w.add_mobile(wolf, w.square);
        make_undead_servant(nullptr, mobile, row.kind);
        EXPECT_STREQ(mobile->short_descr, row.short_descr) << row.name;
        EXPECT_STREQ(mobile->long_descr, row.room_line) << row.name;
        EXPECT_EQ(mobile->description.c_str(), std::string(undead_kinds[row.kind].description)) << row.name;
        // The servant ends with the sex of its kind, while the room line was worded by the
        // creature's sex; the old sex must therefore be used before it is replaced.
        EXPECT_EQ(mobile->sex, undead_kinds[row.kind].sex) << row.name;
        // The kind's name is added to the keywords and the old ones stay, so players can still
        // target it as "wolf".
        EXPECT_TRUE(exact_word_in_list(undead_kinds[row.kind].name, mobile->name)) << mobile->name;
        EXPECT_TRUE(exact_word_in_list("wolf", mobile->name)) << mobile->name;
        remove_undead_servants();
    }
}

TEST_F(RaiseTest, ServantRisesWeakSentinelUndeadAndPassive)
{
    CHAR_DATA* mobile = w.add_mobile(wolf, w.square);
    // Values the change has to wipe out: money, sleep and a good alignment. Left at their
    // defaults, some checks below could pass without anything being done.
    mobile->gold = 5;
    mobile->silver = 7;
    mobile->position = POS_SLEEPING;
    mobile->alignment = 500;
    make_undead_servant(nullptr, mobile, GHOUL);

    ASSERT_NE(mobile->undead, nullptr);
    EXPECT_EQ(undead_list, mobile->undead);
    EXPECT_EQ(mobile->undead->rank, GHOUL);
    EXPECT_EQ(mobile->in_room, w.square);
    EXPECT_EQ(mobile->gold, 0);
    EXPECT_EQ(mobile->silver, 0);
    EXPECT_EQ(mobile->position, POS_STANDING);
    EXPECT_EQ(mobile->alignment, -1000);
    // A tenth of the maximum plus one: a maximum of 100 would give 11. The added one keeps a
    // servant with a maximum below 10 from rising with no hit points.
    EXPECT_EQ(mobile->hit, mobile->max_hit / 10 + 1);
    EXPECT_EQ(mobile->mana, mobile->max_mana / 10 + 1);
    EXPECT_NE(mobile->act & ACT_SENTINEL, 0);
    EXPECT_EQ(mobile->form_flags & (FORM_UNDEAD | FORM_INSTANT_DECAY), FORM_UNDEAD | FORM_INSTANT_DECAY);
    // Compared whole and not by mask: without a master the servant is passive and nothing else, so
    // it does not have the obedient mode.
    EXPECT_EQ(mobile->undead->modes, UNDEAD_PASSIVE);
    EXPECT_EQ(mobile->master, nullptr);
}

TEST_F(RaiseTest, SpellcastingCreaturesKeepTheirKindOfSpells)
{
    struct Row {
        const char* name;
        int64_t act;
        const FEATURE* feature;
        uint32_t modes;
    };
    const Row rows[] = {
        {"plain", 0, nullptr, 0},
        {"mage flag", ACT_MAGE, nullptr, UNDEAD_MAGE_SPELLS},
        {"mage feature", 0, &feature_cast_mage, UNDEAD_MAGE_SPELLS},
        {"undead caster", 0, &feature_cast_undead, UNDEAD_MAGE_SPELLS},
        {"cleric flag", ACT_CLERIC, nullptr, UNDEAD_CLERIC_SPELLS},
        {"cleric feature", 0, &feature_cast_cleric, UNDEAD_CLERIC_SPELLS},
        {"adept", 0, &feature_cast_adept, UNDEAD_CLERIC_SPELLS},
        {"both", ACT_MAGE | ACT_CLERIC, nullptr, UNDEAD_MAGE_SPELLS | UNDEAD_CLERIC_SPELLS},
    };
    for (const Row& row : rows) {
        // Assigned, not added to, so the flags of the previous row vanish; that is why the NPC
        // flag has to be given again each time.
        wolf->act = ACT_IS_NPC | row.act;
        // The feature list belongs to the shared prototype and would otherwise keep the previous
        // row's feature, giving the later rows both kinds of spells.
        wolf->specials.list.clear();
        if (row.feature)
            wolf->specials.push(row.feature);
        CHAR_DATA* mobile = w.add_mobile(wolf, w.square);
        make_undead_servant(nullptr, mobile, SKELETON);
        // The mask leaves out the other modes, such as the passive one that a servant without a
        // master also gets.
        EXPECT_EQ(mobile->undead->modes & (UNDEAD_MAGE_SPELLS | UNDEAD_CLERIC_SPELLS), row.modes) << row.name;
        remove_undead_servants();
    }
}

TEST_F(RaiseTest, AMobileElsewhereIsBroughtToItsMaster)
{
    CHAR_DATA* mobile = w.add_mobile(wolf, w.market);
    // A master given here brings the servant to his room, into his group and under his orders,
    // which the calls with a null master above do not do.
    make_undead_servant(necro, mobile, SKELETON);
    EXPECT_EQ(mobile->in_room, w.square);
    EXPECT_EQ(mobile->master, necro);
    EXPECT_TRUE(in_same_group(necro, mobile));
    EXPECT_EQ(mobile->undead->modes & UNDEAD_OBEYS, UNDEAD_OBEYS);
}

// ---------------------------------------------------------------------------
// The immortals' test kill

TEST_F(RaiseTest, TestKillRaisesTheVictimNamedAfterTheKind)
{
    CHAR_DATA* victim = w.add_mobile(wolf, w.square);
    // A wait that is neither zero nor the 4 x 3 + 12 = 24 a ghoul costs, so the final zero shows
    // that the command clears the wait altogether.
    necro->wait = 30;
    cap.take(necro);
    random_set_override(-1);
    kill_and_raise(necro, victim, GHOUL);
    random_set_override(0);

    EXPECT_FALSE(victim->valid);
    CHAR_DATA* servant = newest_servant();
    ASSERT_NE(servant, nullptr);
    EXPECT_EQ(servant->undead->rank, GHOUL);
    // The name given to the corpse is the kind's own, and as a named corpse it rises as a servant
    // who obeys the killer.
    EXPECT_STREQ(servant->undead->name.c_str(), "ghoul");
    EXPECT_EQ(servant->master, necro);
    EXPECT_EQ(necro->wait, 0);
    EXPECT_NE(cap.take(necro).find(undead_kinds[GHOUL].rise_text), std::string::npos);
    // The corpse left by the kill has to be used up by the raising, so none may remain on the
    // floor.
    for (OBJ_DATA* obj = w.square->contents; obj; obj = obj->next_content)
        EXPECT_NE(obj->item_type, ITEM_CORPSE_NPC);
}

TEST_F(RaiseTest, TestKillWithAnUnknownKindKillsNobody)
{
    CHAR_DATA* victim = w.add_mobile(wolf, w.square);
    // The kind has to be checked before the blow falls; otherwise the victim would die with
    // nothing to raise it as.
    kill_and_raise(necro, victim, UNDEAD_RANKS);
    EXPECT_TRUE(victim->valid);
    EXPECT_EQ(undead_list, nullptr);
}

} // namespace
