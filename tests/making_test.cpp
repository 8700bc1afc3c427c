// The spells that make and change objects: the enchantment limit, the
// enchant ladder band by band, recharge, fireproof, continual light, the
// conjured food, rose, spring, water and disc, and control weather's
// refusals. Rolls are forced; the generator is seeded where a spell draws
// bits.
#include "making_spells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "affects.h"
#include "alchemy.h"
#include "db.h"
#include "magic.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "spell_classes.h"
#include "tables.h"
#include "wear.h"
#include "weather.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace making {

// Both the caster's own level and the default level of a cast. Tests that must tell the two apart
// pass another cast level.
constexpr int LEVEL = 30;
constexpr const char* NOTHING_CAME_OF_IT = "У тебя ничего не получилось.\r\n";

// One draw of random_bits(n) and whether it must come out 0.
struct BitsDraw {
    int n;
    bool zero;
};

// Seeds the generator so that the next random_bits draws come out as
// wanted (forced percent rolls and ranges take no draws).
void seed_bits(std::initializer_list<BitsDraw> draws)
{
    // Seeds that differ in both words: consecutive low words alone give
    // nearly the same first draws, and the search took millions of tries.
    for (uint32_t seed = 1;; ++seed) {
        // The multiplier spreads neighbouring seeds over the whole first word, and the complement
        // makes the second word change with them.
        random_seed(seed * 0x9e3779b9u, ~seed);
        bool fits = true;
        // The draws are tried in the order the spell will make them, so the list has to follow the
        // spell's own order.
        for (const BitsDraw& d : draws)
            if ((random_bits(d.n) == 0) != d.zero) {
                fits = false;
                break;
            }
        if (fits) {
            // Trying the draws used them up. Seeding again with the same two words winds the
            // generator back, so the spell sees exactly the draws just tested.
            random_seed(seed * 0x9e3779b9u, ~seed);
            return;
        }
    }
}

// Ivan (level 30) casts in the square; Maria watches. The limbo holds the
// conjured things' prototypes: food 20, the ball of light 21, the spring
// 22, the disc 23; the rose 1001 has an area of its own.
class MakingTest : public ::testing::Test {
public:
    // Remembers the override in force before the test, so that the destructor can put that value
    // back instead of assuming there was none.
    MakingTest() : saved_override_(random_override())
    {
        caster = w.ivan;
        caster->level = LEVEL;
        maria = w.maria;
        out.attach(caster);
        out.attach(maria);
        // The spells find these things by vnum, so the prototypes must exist before the first
        // cast. A test that wants the spell to find none takes its prototype out of the index
        // again.
        AREA_DATA* limbo = w.add_limbo();
        food_proto = w.add_obj_proto(limbo, 20, ITEM_FOOD, "хлеб bread", "хлеб||а|у||ом|е");
        set_text(food_proto->long_descr, "Хлеб лежит здесь.");
        ball_proto = w.add_obj_proto(limbo, 21, ITEM_LIGHT, "шар ball", "шар||а|у||ом|е");
        set_text(ball_proto->long_descr, "Шар висит здесь.");
        spring_proto = w.add_obj_proto(limbo, 22, ITEM_FOUNTAIN, "родник spring", "родник||а|у||ом|е");
        set_text(spring_proto->long_descr, "Родник бьёт здесь.");
        disc_proto = w.add_obj_proto(limbo, 23, ITEM_CONTAINER, "диск disc", "диск||а|у||ом|е");
        // The disc spell also puts the disc on, which takes the float wear flag.
        disc_proto->wear_flags = ITEM_TAKE | ITEM_WEAR_FLOAT;
        // The range 1000 to 1099 covers the rose's vnum 1001.
        AREA_DATA* garden = w.add_area("Garden", "Сад||а|у||ом|е", 1000, 1099);
        rose_proto = w.add_obj_proto(garden, 1001, ITEM_TRASH, "роза rose", "роз|а|ы|е|у|ой|е");
        rose_proto->gender = SEX_FEMALE;
        set_text(rose_proto->long_descr, "Роза лежит здесь.");
    }
    ~MakingTest() override
    {
        // Runs while the world member still stands, so the square can still be reached for the
        // line below.
        random_set_override(saved_override_);
        w.square->room_flags &= ~ROOM_LABORATORY;
    }

    // Gives the caster an object and makes its prototype on first use of the vnum. When the vnum
    // exists already, the type, keywords and description passed in are ignored and only level and
    // cost are set again. Loops therefore count the vnum up for each row, so that changes to one
    // row's prototype do not reach the next.
    OBJ_DATA* carried(int vnum, int type, const char* keywords, const char* short_descr, int level = 0)
    {
        OBJ_INDEX_DATA* proto = get_obj_index(vnum);
        if (!proto)
            proto = w.add_obj_proto(w.city, vnum, type, keywords, short_descr);
        proto->level = level;
        // The base price from which the enchantment checks count: 100 plus 500 for each plus.
        proto->cost = 100;
        OBJ_DATA* obj = w.give_object(proto, caster);
        obj->level = level;
        return obj;
    }

    // Calls perform directly and so skips precheck. A refusal seen through this helper comes from
    // perform itself; tests of precheck call it on their own. The context is built from the same
    // values that are passed along as arguments.
    void cast_obj(const CastFunctor& spell, int skill, OBJ_DATA* obj, int source = AFFECT_FROM_SPELL,
                  int level = LEVEL)
    {
        CastContext context(skill, level, caster, obj, source);
        spell.perform(skill, level, caster, nullptr, obj, source, nullptr, context);
    }

    // The same for a cast without an object target, as used by the spells that conjure something.
    void cast_room(const CastFunctor& spell, int skill, int source = AFFECT_FROM_SPELL, int level = LEVEL)
    {
        CastContext context(skill, level, caster, "", source);
        spell.perform(skill, level, caster, nullptr, nullptr, source, nullptr, context);
    }

    // The first object of the prototype on the square's floor, or null.
    OBJ_DATA* on_floor(int vnum) const
    {
        // Objects without a prototype are passed over, since there is no vnum to compare.
        for (OBJ_DATA* obj = w.square->contents; obj; obj = obj->next_content)
            if (obj->prototype && obj->prototype->vnum == vnum)
                return obj;
        return nullptr;
    }

    // Adds the load up afresh from the carried list. Compared with the running total in
    // carry_weight, it shows whether a spell that changed an object's weight also corrected its
    // carrier.
    int carried_weight() const
    {
        int total = 0;
        for (OBJ_DATA* obj = caster->carrying; obj; obj = obj->next_content)
            total += obj->load_weight();
        return total;
    }

    // Looks for the pointer in the global object list and reads through it only after a match with
    // a listed object. It can therefore be asked about an object that a spell has just destroyed.
    static bool alive(const OBJ_DATA* wanted)
    {
        for (OBJ_DATA* obj = object_list; obj; obj = obj->next)
            if (obj == wanted && obj->valid)
                return true;
        return false;
    }

    // Declared before the capture, so it is built first and destroyed last, and the characters
    // outlive the capture attached to them.
    TinyWorld w;
    OutputCapture out;
    CHAR_DATA* caster = nullptr;
    CHAR_DATA* maria = nullptr;
    OBJ_INDEX_DATA* food_proto = nullptr;
    OBJ_INDEX_DATA* ball_proto = nullptr;
    OBJ_INDEX_DATA* spring_proto = nullptr;
    OBJ_INDEX_DATA* disc_proto = nullptr;
    OBJ_INDEX_DATA* rose_proto = nullptr;

private:
    // The override found at the start, for the destructor.
    int saved_override_;
};

// ---------------------------------------------------------------------------
// The enchantment limit

TEST_F(MakingTest, MaxPlusRoundsTheLevelsShareAndALimitedObjectCountsItsPrototype)
{
    // The limit is a share of the level, rounded to the nearest whole: a quarter for weapons, so
    // 10 gives 2.5 and then 3, and a fifth for armour, so 12 gives 2.4 and then 2. Armour never
    // falls below 1, and other kinds get 0.
    struct Row {
        const char* name;
        int type;
        int level;
        int proto_level;
        // Here -1 stands for a prototype without a limit. With a limit, the prototype's level
        // counts: 40 gives 10, although the object itself is only level 4.
        int limit;
        int expected;
    };
    static constexpr Row rows[] = {
        {"weapon 10: 2.5 rounds up", ITEM_WEAPON, 10, 10, -1, 3},
        {"weapon 9: 2.25 rounds down", ITEM_WEAPON, 9, 9, -1, 2},
        {"tail weapon 40", ITEM_TAIL_WEAPON, 40, 40, -1, 10},
        {"armour 3", ITEM_ARMOR, 3, 3, -1, 1},
        {"armour 12: 2.4", ITEM_ARMOR, 12, 12, -1, 2},
        {"armour 0 still 1", ITEM_ARMOR, 0, 0, -1, 1},
        {"limited weapon: the prototype's level", ITEM_WEAPON, 4, 40, 5, 10},
        {"unlimited weapon: its own level", ITEM_WEAPON, 4, 40, -1, 1},
        {"anything else", ITEM_LIGHT, 50, 50, -1, 0},
    };
    int vnum = 3100;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OBJ_DATA* obj = carried(vnum++, row.type, "вещь thing", "вещ|ь|и|и|ь|ью|и", row.proto_level);
        obj->prototype->limit = row.limit;
        // Set after the helper, which gives the object its prototype's level. The two rows for a
        // limited and an unlimited weapon need the levels to differ.
        obj->level = row.level;
        EXPECT_EQ(obj_max_plus(obj), row.expected);
    }
}

// ---------------------------------------------------------------------------
// The enchant ladder

struct LadderRow {
    // One cast on one fresh object: its state before, the forced roll, and what must be left
    // afterwards. When destroyed is set, only the message and the object's disappearance are
    // checked, and the fields after it, apart from the message, are not read.
    const char* name;
    int type;        // ITEM_WEAPON or ITEM_ARMOR
    int level;       // weapons 20: limit 5; 40: limit 10; armour 3: limit 1
    int64_t flags;   // extra flags before the cast
    int plus;        // enchantment before the cast
    bool laboratory;
    bool runes;
    // The raw roll, before blessing, glow, curse, place or runes change it. The band that counts
    // is the one the changed number falls in.
    int roll;
    bool destroyed;
    int plus_after;
    // This and the next field are masks. Flags named in neither are not checked, so a 0 here asks
    // for nothing.
    int64_t set;     // flags the cast leaves set
    int64_t cleared; // flags the cast leaves clear
    const char* to_caster;
};

// Runs the rows of the enchant ladder for both enchant spells. The two differ in the records they
// leave: armour gets object bits and armour class, a weapon gets object bits, hitroll and damroll,
// in that order, and the checks find them by that order.
class EnchantLadderTest : public MakingTest {
public:
    int skill_of(const LadderRow& row) const
    {
        return row.type == ITEM_ARMOR ? gsn_enchant_armor : gsn_enchant_weapon;
    }

    // Finds the first record with the skill and steps on by the offset: 0 is the object bits, 1
    // the hitroll or armour class, 2 the damroll. It does not check that the record reached has
    // the same skill, so it relies on a group lying together in the list.
    static const AFFECT* record(const OBJ_DATA* obj, int skill, unsigned offset)
    {
        const int at = obj->affected.find(skill);
        if (at < 0 || unsigned(at) + offset >= obj->affected.size())
            return nullptr;
        return &obj->affected[unsigned(at) + offset];
    }

    // Prepares the object, casts once and checks the outcome. The rows share one world, one caster
    // and one room, so whatever an earlier row may have changed there is set anew at the start.
    void run(const LadderRow& row, int vnum)
    {
        SCOPED_TRACE(row.name);
        // The four-step flash of an earlier row blinded him.
        caster->affected.release();
        // Releasing the records is not enough; the caster's flags have to be worked out again
        // without them.
        caster->recalc();
        const bool armour = row.type == ITEM_ARMOR;
        OBJ_DATA* obj = armour ? carried(vnum, ITEM_ARMOR, "щит shield", "щит||а|у||ом|е", row.level)
                               : carried(vnum, ITEM_WEAPON, "меч sword", "меч||а|у||ом|е", row.level);
        const int skill = skill_of(row);
        if (row.plus > 0) {
            // Builds the earlier enchantment in the shape the spell itself leaves, under the same
            // skill, so that the cast finds it and adds to it or takes from it.
            if (armour)
                obj->affected.add_group(JOIN_SUM, skill, AFFECT_FROM_SPELL, -1, LEVEL,
                                        {{APPLY_OBJECT_BITS, ITEM_ENCHANTED}, {APPLY_AC, row.plus}});
            else
                obj->affected.add_group(JOIN_SUM, skill, AFFECT_FROM_SPELL, -1, LEVEL,
                                        {{APPLY_OBJECT_BITS, ITEM_ENCHANTED}, {APPLY_HITROLL, row.plus},
                                         {APPLY_DAMROLL, 0}});
            // Brings the ITEM_ENCHANTED bit from the new record into the object's flags.
            obj->recalc();
            // Keeps the price in step with the plus. From plus 2 the price is 1100, and a loss of
            // one must bring it down to 600.
            obj->cost = 100 + 500 * row.plus;
        }
        if (row.runes) {
            AFFECT rune;
            rune.type = gsn_runes;
            rune.duration = -1;
            rune.apply = APPLY_NONE;
            obj->affected.push(rune);
        }
        obj->extra_flags |= row.flags;
        // The flag is cleared as well as set, because the row before may have left the room the
        // other way.
        if (row.laboratory)
            w.square->room_flags |= ROOM_LABORATORY;
        else
            w.square->room_flags &= ~ROOM_LABORATORY;
        // Throws away what the setup or the row before printed, so that the check below compares
        // the text of this cast alone.
        out.take(caster);
        random_set_override(row.roll);

        // The two spell objects have different types. Casting one to the common base gives the
        // conditional a single reference type and copies nothing.
        const CastFunctor& spell = armour ? static_cast<const CastFunctor&>(Class_spell_enchant_armor::object)
                                          : Class_spell_enchant_weapon::object;
        cast_obj(spell, skill, obj);

        EXPECT_EQ(out.take(caster), row.to_caster);
        // Asked before anything reads the object. For a destroyed one the function returns just
        // below, as the pointer must not be followed any more.
        ASSERT_EQ(!alive(obj), row.destroyed);
        if (row.destroyed)
            return;
        const AFFECT* plus = record(obj, skill, 1);
        // A missing record counts as plus 0, so the same check covers an enchantment that was lost
        // altogether.
        EXPECT_EQ(plus ? plus->modifier : 0, row.plus_after);
        if (row.plus_after > 0) {
            EXPECT_EQ(plus->apply, armour ? APPLY_AC : APPLY_HITROLL);
            EXPECT_TRUE(obj->extra_flags & ITEM_ENCHANTED);
            EXPECT_EQ(obj->cost, 100 + 500 * row.plus_after);
            if (!armour) {
                const AFFECT* dr = record(obj, skill, 2);
                ASSERT_NE(dr, nullptr);
                EXPECT_EQ(dr->apply, APPLY_DAMROLL);
                // The damroll is four tenths of the plus, rounded: plus 1 gives 0.4 and so 0, plus
                // 2 gives 0.8 and so 1, plus 3 gives 1, plus 4 gives 1.6 and so 2, plus 5 gives 2.
                EXPECT_EQ(dr->modifier, int(row.plus_after * 0.1 * 4.0 + 0.5));
            }
        } else {
            // At plus 0 no empty record may stay behind: the whole group and its flag have to go.
            EXPECT_EQ(obj->affected.find(skill), -1);
            EXPECT_FALSE(obj->extra_flags & ITEM_ENCHANTED);
            // Only an object that was enchanted before can show that the price went back to its
            // base.
            if (row.plus > 0) {
                EXPECT_EQ(obj->cost, 100);
            }
        }
        EXPECT_EQ(obj->extra_flags & row.set, row.set);
        EXPECT_EQ(obj->extra_flags & row.cleared, 0);
    }
};

// Walks the roll from worst to best, then the things that bend it. Losses stop at 0: rolls 20 and
// 24 take three, so plus 5 falls to 2, 4 to 1, and 2 to 0. Gains start at 65 with one step and
// grow to two at 75, three at 85 and four at 96, but never pass the limit.
TEST_F(EnchantLadderTest, EachBandOfTheRollDoesItsWork)
{
    const int64_t GM = ITEM_GLOW | ITEM_MAGIC;
    // The changed roll is cut to a whole number, and the rows sit on both sides of a border.
    // Blessed, 59 times 1.1 is 64.9 and becomes 64, which does nothing. Outside a laboratory, 82
    // times 0.8 is 65.6 and becomes 65, which gains a step. Cursed, 72 times 0.9 becomes 64; with
    // runes, 83 times 0.3 becomes 24. Most rows use a laboratory, so that their roll stays as
    // written.
    const LadderRow rows[] = {
        {"1 turns it to dust", ITEM_WEAPON, 20, 0, 0, true, false, 1, true, 0, 0, 0,
         "Меч щёлкает, словно лопнувшая струна, и рассыпается в пыль!\r\n"},
        {"below 5 with little room left: it explodes", ITEM_WEAPON, 20, 0, 0, true, false, 3, true, 0, 0, 0,
         "Меч вспыхивает ярким светом... и взрывается!\r\n"},
        {"4 with room left: the flash takes the enchantment", ITEM_WEAPON, 40, GM, 2, true, false, 4, false, 0, 0,
         GM, "Меч ярко вспыхивает - и гаснет... жаль.\r\n"},
        {"at its limit, not burnproof: explodes", ITEM_WEAPON, 20, 0, 5, true, false, 90, true, 0, 0, 0,
         "Меч вспыхивает ярким светом... и взрывается!\r\n"},
        {"at its limit 1, burnproof: only flashes", ITEM_ARMOR, 3, ITEM_BURNPROOF | GM, 1, true, false, 90, false, 0,
         0, GM, "Щит ярко вспыхивает - и гаснет... жаль.\r\n"},
        {"burnproof with a limit above 2 close to it: explodes", ITEM_WEAPON, 20, ITEM_BURNPROOF, 2, true, false, 2,
         true, 0, 0, 0, "Меч вспыхивает ярким светом... и взрывается!\r\n"},
        {"10 loses one: smokes", ITEM_WEAPON, 20, 0, 2, true, false, 10, false, 1, 0, 0,
         "Меч угрожающе гудит и дымится.\r\n"},
        {"10 without an enchantment: smokes, loses glow and magic", ITEM_WEAPON, 20, GM, 0, true, false, 10, false, 0,
         0, GM, "Меч угрожающе гудит и дымится.\r\n"},
        {"20 with plus 2, dark: crackles and loses it all", ITEM_WEAPON, 20, ITEM_DARK, 2, true, false, 20, false, 0,
         ITEM_DARK, GM, "Меч трещит и искрится!\r\n"},
        {"20 with plus 2: glows red, yet loses it all", ITEM_WEAPON, 20, 0, 2, true, false, 20, false, 0, 0, GM,
         "Меч раскаляется докрасна!\r\n"},
        {"20 with plus 5, glowing: dims", ITEM_WEAPON, 40, GM, 5, true, false, 20, false, 2, 0, GM,
         "Меч тускнеет.\r\n"},
        {"24 with plus 4: blackens", ITEM_WEAPON, 20, ITEM_MAGIC, 4, true, false, 24, false, 1, ITEM_DARK, ITEM_MAGIC,
         "Меч чернеет и обугливается.\r\n"},
        {"25 to 64: nothing", ITEM_WEAPON, 20, 0, 1, true, false, 64, false, 1, 0, 0, NOTHING_CAME_OF_IT},
        {"65: one step", ITEM_WEAPON, 20, 0, 0, true, false, 65, false, 1, ITEM_MAGIC, ITEM_GLOW,
         "Меч вспыхивает золотистой аурой.\r\n"},
        {"75: two steps and a glow", ITEM_WEAPON, 20, 0, 1, true, false, 75, false, 3, GM, 0,
         "Меч ослепительно вспыхивает золотистым оттенком!\r\n"},
        {"two steps on a dark one: no glow", ITEM_WEAPON, 20, ITEM_DARK, 0, true, false, 84, false, 2,
         ITEM_DARK | ITEM_MAGIC, ITEM_GLOW, "Меч ослепительно вспыхивает золотистым оттенком!\r\n"},
        {"85: three steps", ITEM_WEAPON, 20, 0, 0, true, false, 95, false, 3, GM, 0,
         "Меч охватывает золотая молния!\r\n"},
        {"96: four steps blind the caster", ITEM_WEAPON, 40, 0, 0, true, false, 96, false, 4, GM, 0,
         "Золотая вспышка ослепляет тебя!\r\n"},
        {"the gain stops at the limit, which rings", ITEM_WEAPON, 20, 0, 3, true, false, 96, false, 5, GM, 0,
         "Меч ослепительно вспыхивает золотистым оттенком!\r\nМеч звенит от напряжения.\r\n"},
        {"armour 3 at 96 gains 1 and rings", ITEM_ARMOR, 3, 0, 0, true, false, 96, false, 1, ITEM_MAGIC, ITEM_GLOW,
         "Щит вспыхивает золотистой аурой.\r\nЩит звенит от напряжения.\r\n"},
        {"blessed 59 truncates to 64: nothing", ITEM_WEAPON, 20, ITEM_BLESS, 0, true, false, 59, false, 0, 0, 0,
         NOTHING_CAME_OF_IT},
        {"blessed 60 becomes 66: a step", ITEM_WEAPON, 20, ITEM_BLESS, 0, true, false, 60, false, 1, 0, 0,
         "Меч вспыхивает золотистой аурой.\r\n"},
        {"blessed, glowing and evil 95: capped at 100 before 0.9", ITEM_WEAPON, 40, ITEM_BLESS | ITEM_GLOW | ITEM_CURSE,
         0, true, false, 95, false, 3, 0, 0, "Меч охватывает золотая молния!\r\n"},
        {"evil 72 truncates to 64: nothing", ITEM_WEAPON, 20, ITEM_CURSE, 0, true, false, 72, false, 0, 0, 0,
         NOTHING_CAME_OF_IT},
        {"outside a laboratory 81 truncates to 64", ITEM_WEAPON, 20, 0, 0, false, false, 81, false, 0, 0, 0,
         NOTHING_CAME_OF_IT},
        {"outside a laboratory 82 becomes 65", ITEM_WEAPON, 20, 0, 0, false, false, 82, false, 1, 0, 0,
         "Меч вспыхивает золотистой аурой.\r\n"},
        {"runes 83 truncate to 24: a loss", ITEM_WEAPON, 20, 0, 0, true, true, 83, false, 0, 0, 0,
         "Меч угрожающе гудит и дымится.\r\n"},
    };
    // A new vnum for each row, so that each works on a prototype of its own.
    int vnum = 3200;
    for (const LadderRow& row : rows)
        run(row, vnum++);
}

TEST_F(EnchantLadderTest, FourStepsBlindTheCasterAndDazzleTheRoom)
{
    // Level 40 allows plus 10, so the gain of four is not cut short. With less room the smaller
    // gain would bring a milder message and no flash.
    OBJ_DATA* sword = carried(3300, ITEM_WEAPON, "меч sword", "меч||а|у||ом|е", 40);
    w.square->room_flags |= ROOM_LABORATORY;
    random_set_override(100);
    cast_obj(Class_spell_enchant_weapon::object, gsn_enchant_weapon, sword);
    EXPECT_EQ(out.take(maria), "Золотая вспышка на мгновение озаряет всё вокруг!\r\n");
    EXPECT_TRUE(uint64_t(caster->affected_by) & AFF_BLIND);
    const int at = caster->affected.find(gsn_blindness);
    ASSERT_GE(at, 0);
    // The blindness is recorded as a side effect of the cast, not as a spell of its own.
    EXPECT_EQ(caster->affected[unsigned(at)].origin, AFFECT_FROM_SECONDARY);
}

TEST_F(EnchantLadderTest, AGainOfTwoTakesAwayInvisibility)
{
    // Level 20 allows plus 5, which leaves room for the full two steps that a roll of 80 gives.
    OBJ_DATA* sword = carried(3301, ITEM_WEAPON, "меч sword", "меч||а|у||ом|е", 20);
    sword->affected.add_group(JOIN_REFUSE_WEAKER, gsn_invisibility, AFFECT_FROM_SPELL, -1, LEVEL,
                              {{APPLY_OBJECT_BITS, ITEM_INVIS}});
    sword->recalc();
    // Checked before the cast; otherwise the last line would also pass for a sword that never was
    // invisible.
    ASSERT_TRUE(sword->extra_flags & ITEM_INVIS);
    w.square->room_flags |= ROOM_LABORATORY;
    random_set_override(80);
    cast_obj(Class_spell_enchant_weapon::object, gsn_enchant_weapon, sword);
    EXPECT_EQ(sword->affected.find(gsn_invisibility), -1);
    EXPECT_FALSE(sword->extra_flags & ITEM_INVIS);
}

// With the factor 0.3, a roll of 50 becomes 15, in the losing bands, and 13 gives 3.9, cut to 3.
// At level 40 there is room for ten plusses, so the 3 brings the flash and not an explosion, and
// the sword is still there to be looked at.
TEST_F(EnchantLadderTest, OnlyTheFailedFlashBurnsOffTheRunes)
{
    struct Row {
        const char* name;
        int roll; // times 0.3
        bool runes_left;
        const char* to_caster;
    };
    static constexpr Row rows[] = {
        {"a loss keeps them", 50, true, "Меч угрожающе гудит и дымится.\r\n"},
        {"the flash burns them", 13, false, "Меч ярко вспыхивает - и гаснет... жаль.\r\n"},
    };
    w.square->room_flags |= ROOM_LABORATORY;
    int vnum = 3310;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OBJ_DATA* sword = carried(vnum++, ITEM_WEAPON, "меч sword", "меч||а|у||ом|е", 40);
        AFFECT rune;
        rune.type = gsn_runes;
        rune.duration = -1;
        // No enchantment is put on, so the runes are the only record these casts can take away.
        sword->affected.push(rune);
        random_set_override(row.roll);
        cast_obj(Class_spell_enchant_weapon::object, gsn_enchant_weapon, sword);
        EXPECT_EQ(out.take(caster), row.to_caster);
        EXPECT_EQ(sword->affected.find(gsn_runes) >= 0, row.runes_left);
    }
}

// Asks precheck directly, since the cast helpers go past it. The source is a wand throughout, and
// the refusal is spoken all the same, unlike that of the weather spell, which keeps quiet for a
// wand.
TEST_F(MakingTest, EnchantingRefusesTheWrongKindWhateverTheSource)
{
    OBJ_DATA* sword = carried(3302, ITEM_WEAPON, "меч sword", "меч||а|у||ом|е", 20);
    OBJ_DATA* shield = carried(3303, ITEM_ARMOR, "щит shield", "щит||а|у||ом|е", 20);
    // One context serves all three calls. The skill and the object under test are the ones passed
    // as arguments.
    CastContext context(gsn_enchant_armor, LEVEL, caster, sword, AFFECT_FROM_WAND);
    EXPECT_FALSE(Class_spell_enchant_armor::object.precheck(gsn_enchant_armor, LEVEL, caster, nullptr, sword,
                                                            AFFECT_FROM_WAND, nullptr, context));
    EXPECT_EQ(out.take(caster), "Это - не броня.\r\n");
    EXPECT_FALSE(Class_spell_enchant_weapon::object.precheck(gsn_enchant_weapon, LEVEL, caster, nullptr, shield,
                                                             AFFECT_FROM_WAND, nullptr, context));
    EXPECT_EQ(out.take(caster), "Это - не оружие.\r\n");
    EXPECT_TRUE(Class_spell_enchant_armor::object.precheck(gsn_enchant_armor, LEVEL, caster, nullptr, shield,
                                                           AFFECT_FROM_WAND, nullptr, context));
}

// ---------------------------------------------------------------------------
// Recharge

TEST_F(MakingTest, RechargeAWandBandByBand)
{
    // Charges 0 of 5, item level 10, cast level 30: D = 5, C = 60 + 40 - 25 - 10 = 65.
    struct Row {
        const char* name;
        int roll;
        bool destroyed;
        int charges;
        // A recharge that works leaves 0 here, which marks the wand as recharged once. A failed
        // one lowers the maximum by one, from 5 to 4.
        int max_after; // value 1
        const char* to_caster;
    };
    static constexpr Row rows[] = {
        {"below C/2: full", 31, false, 5, 0, "Палочка мягко светится.\r\n"},
        {"C/2: a share of what is missing", 32, false, 1, 0, "Палочка тускло светится.\r\n"},
        {"C: a larger share", 65, false, 3, 0, "Палочка тускло светится.\r\n"},
        {"above C: nothing, one charge less at most", 66, false, 0, 4, "Hичего не произошло.\r\n"},
        {"up to 95 still nothing", 95, false, 0, 4, "Hичего не произошло.\r\n"},
        {"above 95: it explodes", 96, true, 0, 0, "Палочка ярко загорается и взрывается!\r\n"},
    };
    int vnum = 3400;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OBJ_DATA* wand = carried(vnum++, ITEM_WAND, "палочка wand", "палочк|а|и|е|у|ой|е", 10);
        // The messages agree with the gender in Russian, so it is set on the prototype and on the
        // object already made from it.
        wand->prototype->gender = SEX_FEMALE;
        wand->gender = SEX_FEMALE;
        wand->prototype->weight = 20;
        // The prototype keeps the original maximum even after the object's own has dropped to 0,
        // and the weight of the charges is measured against it.
        wand->prototype->value[1] = 5;
        wand->value[0] = 10;
        wand->value[1] = 5;
        // Empty, so that all five charges are missing, as the worked numbers above assume.
        wand->charges = 0;
        random_set_override(row.roll);
        cast_obj(Class_spell_recharge::object, gsn_recharge, wand);
        EXPECT_EQ(out.take(caster), row.to_caster);
        ASSERT_EQ(!alive(wand), row.destroyed);
        // After an explosion there is no object left to read.
        if (row.destroyed)
            continue;
        EXPECT_EQ(wand->charges, row.charges);
        EXPECT_EQ(wand->value[1], row.max_after);
    }
}

TEST_F(MakingTest, RechargeRefusalsAndChargedWeapons)
{
    OBJ_DATA* spent = carried(3410, ITEM_WAND, "палочка wand", "палочк|а|и|е|у|ой|е", 10);
    // The mark of an earlier recharge, the same 0 that a successful cast leaves.
    spent->value[1] = 0;
    cast_obj(Class_spell_recharge::object, gsn_recharge, spent);
    EXPECT_EQ(out.take(caster), "Эта вещь уже перезаряжена однажды.\r\n");

    OBJ_DATA* shield = carried(3411, ITEM_ARMOR, "щит shield", "щит||а|у||ом|е", 10);
    cast_obj(Class_spell_recharge::object, gsn_recharge, shield);
    EXPECT_EQ(out.take(caster), "Эта вещь не перезаряжается.\r\n");

    // A weapon without a spell in it is refused with the same words as a shield. Being a weapon is
    // not enough.
    OBJ_DATA* plain = carried(3412, ITEM_WEAPON, "меч sword", "меч||а|у||ом|е", 10);
    cast_obj(Class_spell_recharge::object, gsn_recharge, plain);
    EXPECT_EQ(out.take(caster), "Эта вещь не перезаряжается.\r\n");

    // Level 6: 6 * 3 / 2 = 9 is not above the item's 10.
    OBJ_DATA* wand = carried(3413, ITEM_WAND, "палочка wand", "палочк|а|и|е|у|ой|е", 10);
    wand->value[0] = 10;
    wand->value[1] = 5;
    cast_obj(Class_spell_recharge::object, gsn_recharge, wand, AFFECT_FROM_SPELL, 6);
    EXPECT_EQ(out.take(caster), "Твоего умения ещё недостаточно, чтобы перезарядить это.\r\n");
    // The refusal comes before any change, so the wand keeps its maximum and can still be
    // recharged by a better caster.
    EXPECT_EQ(wand->value[1], 5);

    // A weapon with a spell fills to its prototype's charges and never explodes.
    OBJ_DATA* staff = carried(3414, ITEM_WEAPON, "меч sword", "меч||а|у||ом|е", 10);
    // For a weapon the full load comes from the prototype's charges, and no maximum is kept in
    // value[1] as it is for a wand.
    staff->prototype->charges = 4;
    // Puts a spell in the weapon, which is what sets it apart from the plain sword above.
    staff->value[3] = 1;
    staff->charges = 1;
    random_set_override(1);
    cast_obj(Class_spell_recharge::object, gsn_recharge, staff);
    EXPECT_EQ(out.take(caster), "Меч мягко светится.\r\n");
    EXPECT_EQ(staff->charges, 4);
    // The highest roll lies above both borders. A wand would explode here; a weapon only hums,
    // which the last check confirms.
    random_set_override(100);
    staff->charges = 0;
    // D = 4: C = 100 - 16 - 10 = 74, C2 = 95.
    cast_obj(Class_spell_recharge::object, gsn_recharge, staff);
    EXPECT_EQ(out.take(caster), "Меч ярко загорается и угрожающе гудит.\r\n");
    EXPECT_TRUE(alive(staff));
}

// The weight is the prototype's 20 times the share of charges left. Two of five give 8; a maximum
// of 0, the mark of a recharge, halves that to 4. When the prototype has no maximum, five of an
// assumed ten give 10.
TEST_F(MakingTest, ChargeWeightFollowsTheCharges)
{
    struct Row {
        const char* name;
        int proto_max;
        int max;
        int charges;
        int weight;
    };
    static constexpr Row rows[] = {
        {"full", 5, 5, 5, 20},
        {"two of five", 5, 5, 2, 8},
        {"recharged once: halved", 5, 0, 2, 4},
        {"a prototype without a maximum counts ten", 0, 3, 5, 10},
    };
    int vnum = 3420;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OBJ_DATA* wand = carried(vnum++, ITEM_WAND, "палочка wand", "палочк|а|и|е|у|ой|е", 10);
        wand->prototype->weight = 20;
        wand->prototype->value[1] = row.proto_max;
        wand->value[1] = row.max;
        wand->charges = row.charges;
        recompute_charge_weight(wand);
        EXPECT_EQ(wand->weight, row.weight);
        // The wands of earlier rows are still carried, so this compares the whole load. Changing
        // an object's weight without telling its carrier would show here.
        EXPECT_EQ(caster->carry_weight, carried_weight());
    }
}

// ---------------------------------------------------------------------------
// Fireproof and continual light

TEST_F(MakingTest, FireproofGuardsOnceAndThenSaysSo)
{
    OBJ_DATA* sword = carried(3500, ITEM_WEAPON, "меч sword", "меч||а|у||ом|е", 10);
    cast_obj(Class_spell_fireproof::object, gsn_fireproof, sword);
    EXPECT_TRUE(sword->extra_flags & ITEM_BURNPROOF);
    const int at = sword->affected.find(gsn_fireproof);
    ASSERT_GE(at, 0);
    EXPECT_EQ(sword->affected[unsigned(at)].level, LEVEL);
    EXPECT_EQ(sword->affected[unsigned(at)].origin, AFFECT_FROM_SPELL);
    // Drops the message of the first cast, so that the next check sees only the refusal.
    out.take(caster);
    // A weaker guard is refused (one as strong would renew the first, and
    // whether the first came out lasting depends on the draw).
    cast_obj(Class_spell_fireproof::object, gsn_fireproof, sword, AFFECT_FROM_SPELL, LEVEL - 1);
    EXPECT_EQ(out.take(caster), "Меч уже защищен от магии.\r\n");
}

// Without a target the spell conjures a ball of light on the floor; with one it lights the object
// instead.
TEST_F(MakingTest, ContinualLightMakesABallOrLightsAnObject)
{
    cast_room(Class_spell_continual_light::object, gsn_continual_light);
    EXPECT_NE(on_floor(21), nullptr);
    EXPECT_EQ(out.take(caster), "Ты делаешь пасс руками - и появляется шар.\r\n");
    EXPECT_EQ(out.take(maria), "Иван делает пасс руками - и появляется шар.\r\n");

    // From a wand the onlooker is told only that the ball appears, with no word of the caster's
    // gestures.
    cast_room(Class_spell_continual_light::object, gsn_continual_light, AFFECT_FROM_WAND);
    EXPECT_EQ(out.take(maria), "Появляется шар.\r\n");

    struct Row {
        const char* name;
        int64_t flags;
        bool invisible;
        const char* to_caster;
        const char* to_maria;
    };
    static constexpr Row rows[] = {
        {"dark", ITEM_DARK, false, "Меч поглощает свет.\r\n", ""},
        {"glowing", ITEM_GLOW, false, "Меч уже светится.\r\n", ""},
        {"plain", 0, false, "Меч засветился ярким белым светом.\r\n", "Меч засветился ярким белым светом.\r\n"},
        {"invisible", 0, true, "Меч появляется в поле зрения, засветившись ярким белым светом.\r\n",
         "Меч появляется в поле зрения, засветившись ярким белым светом.\r\n"},
    };
    int vnum = 3510;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OBJ_DATA* sword = carried(vnum++, ITEM_WEAPON, "меч sword", "меч||а|у||ом|е", 10);
        sword->extra_flags |= row.flags;
        if (row.invisible) {
            // Invisibility is added as a real record and not just as a flag, because the spell has
            // to remove the record for the flag to stay away.
            sword->affected.add_group(JOIN_REFUSE_WEAKER, gsn_invisibility, AFFECT_FROM_SPELL, -1, LEVEL,
                                      {{APPLY_OBJECT_BITS, ITEM_INVIS}});
            sword->recalc();
        }
        // Both captures are emptied, since the casts above also left text for the caster that
        // nobody read.
        out.take(caster);
        out.take(maria);
        cast_obj(Class_spell_continual_light::object, gsn_continual_light, sword);
        EXPECT_EQ(out.take(caster), row.to_caster);
        EXPECT_EQ(out.take(maria), row.to_maria);
        // A dark object swallows the light and must not be expected to glow. One that glowed
        // already is refused but keeps its glow.
        if (!(row.flags & ITEM_DARK)) {
            EXPECT_TRUE(sword->extra_flags & ITEM_GLOW);
        }
        EXPECT_FALSE(sword->extra_flags & ITEM_INVIS);
    }
}

// ---------------------------------------------------------------------------
// Food, rose, spring

TEST_F(MakingTest, CreateFoodFeedsByLevelAndSometimesPoisons)
{
    seed_bits({{2, false}, {4, true}});
    cast_room(Class_spell_create_food::object, gsn_create_food);
    OBJ_DATA* bread = on_floor(20);
    ASSERT_NE(bread, nullptr);
    EXPECT_EQ(bread->value[1], LEVEL);
    EXPECT_EQ(bread->value[0], LEVEL / 2);
    EXPECT_EQ(bread->value[3] & 1, 1);
    EXPECT_EQ(out.take(caster), "Перед тобой вдруг появляется хлеб.\r\n");
    EXPECT_EQ(out.take(maria), "Перед Иваном вдруг появляется хлеб.\r\n");
    // Taken out of the room before it is destroyed, and gone before the next cast, so that the
    // floor shows only the new food.
    bread->detach_from_room();
    destroy_object(bread);

    // A random food prototype, else bread again; unpoisoned.
    seed_bits({{2, true}, {4, false}});
    cast_room(Class_spell_create_food::object, gsn_create_food);
    OBJ_DATA* food = w.square->contents;
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->item_type, ITEM_FOOD);
    EXPECT_EQ(food->value[3] & 1, 0);

    // Nothing to make it from.
    index_remove_obj(food_proto);
    out.take(caster);
    // One draw is enough here, because the spell gives up before it comes to the poison.
    seed_bits({{2, false}});
    cast_room(Class_spell_create_food::object, gsn_create_food);
    index_add_obj(food_proto);
    EXPECT_EQ(out.take(caster), NOTHING_CAME_OF_IT);
}

// The rose lies in an area of its own, apart from the limbo where the other conjured things are
// kept.
TEST_F(MakingTest, CreateRoseLaysARose)
{
    cast_room(Class_spell_create_rose::object, gsn_create_rose);
    EXPECT_NE(on_floor(1001), nullptr);
    EXPECT_EQ(out.take(caster), "Ты создаешь прекрасную красную розу.\r\n");
    EXPECT_EQ(out.take(maria), "Иван создает прекрасную красную розу.\r\n");
}

// The life of a spring depends on the ground and the level. At level 30 it runs 31 ticks in a
// field but 15 indoors; the city stops at 5 and the desert at 4. Even at level 2 the desert still
// gives one tick, so a spring is never made already spent.
TEST_F(MakingTest, CreateSpringRunsByTheGround)
{
    struct Row {
        const char* name;
        int sector;
        int level;
        int ticks; // -1: refused
    };
    static constexpr Row rows[] = {
        {"inside", SECT_INSIDE, 30, 15},
        {"city: at most 5", SECT_CITY, 30, 5},
        {"city, level 9", SECT_CITY, 9, 3},
        {"field", SECT_FIELD, 30, 31},
        {"mountain", SECT_MOUNTAIN, 7, 8},
        {"desert, level 2: one tick", SECT_DESERT, 2, 1},
        {"desert: at most 4", SECT_DESERT, 30, 4},
        {"swimmable water", SECT_WATER_SWIM, 30, -1},
        {"under water", SECT_UNDERWATER, 30, -1},
        {"air", SECT_AIR, 30, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        w.square->sector = row.sector;
        // Neither draw is 0, which gives plain water without poison. The draws are seeded for
        // refused rows too, where they change nothing.
        seed_bits({{2, false}, {4, false}});
        cast_room(Class_spell_create_spring::object, gsn_create_spring, AFFECT_FROM_SPELL, row.level);
        OBJ_DATA* spring = on_floor(22);
        if (row.ticks < 0) {
            EXPECT_EQ(spring, nullptr);
            EXPECT_EQ(out.take(caster), "Неподходящее место для родника.\r\n");
            // Nothing was made, so there is nothing to inspect or to clear away.
            continue;
        }
        ASSERT_NE(spring, nullptr);
        EXPECT_EQ(spring->timer, row.ticks);
        EXPECT_EQ(spring->value[2], 0);
        EXPECT_EQ(spring->value[3], 0);
        EXPECT_EQ(out.take(caster), "Родник струится из земли.\r\n");
        EXPECT_EQ(out.take(maria), "Родник струится из земли.\r\n");
        // The spring must go before the next row, or the search of the floor could find this one,
        // even where the spell refuses.
        spring->detach_from_room();
        destroy_object(spring);
    }
}

TEST_F(MakingTest, AMagicSpringRunsAnotherLiquidAndMayBePoisoned)
{
    w.square->sector = SECT_FIELD;
    // Forces the choice of the liquid. The override does not reach random_bits, whose draws are
    // set by the seed on the next line.
    random_set_override(12);
    seed_bits({{2, true}, {4, true}});
    cast_room(Class_spell_create_spring::object, gsn_create_spring);
    OBJ_DATA* spring = on_floor(22);
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->value[2], 12);
    EXPECT_EQ(spring->value[3] & 1, 1);
    // The text no longer comes from the prototype: a spring of another liquid gets a description
    // of its own.
    EXPECT_STREQ(spring->long_descr, "Ты видишь волшебный родник.");
}

// A forced 1 gives the lowest liquid allowed, 3, and a forced 1000 is held at the last one, so
// both ends of the range are covered before the free draws.
TEST_F(MakingTest, RandomLiquidNeverDrawsWaterElixirOrEssence)
{
    random_set_override(1);
    EXPECT_EQ(random_liquid(), 3);
    random_set_override(1000);
    EXPECT_EQ(random_liquid(), LIQUID_COUNT - 1);
    // Switches the forcing off, or the loop would see the same liquid 500 times.
    random_set_override(0);
    random_seed(5, 6);
    for (int i = 0; i < 500; ++i) {
        const int liquid = random_liquid();
        ASSERT_GE(liquid, 3);
        ASSERT_LT(liquid, LIQUID_COUNT);
    }
}

// ---------------------------------------------------------------------------
// Create water

class CreateWaterTest : public MakingTest {
public:
    // Prepares a flask and a clear sky. In the flask value[0] is the capacity, value[1] the
    // amount, value[2] the liquid, with 0 for water, and the lowest bit of value[3] the poison.
    CreateWaterTest()
    {
        flask = carried(3600, ITEM_DRINK_CON, "фляга flask", "фляг|а|и|е|у|ой|е", 1);
        flask->prototype->gender = SEX_FEMALE;
        flask->gender = SEX_FEMALE;
        flask->value[0] = 500;
        climate = room_climate(w.square);
        saved_sky_ = climate->sky;
        climate->sky = 1;
    }
    // Runs before the base fixture is taken down, so the climate is still there to receive its old
    // sky.
    ~CreateWaterTest() override { climate->sky = saved_sky_; }

    OBJ_DATA* flask = nullptr;
    CLIMATE_DATA* climate = nullptr;

private:
    int saved_sky_ = 0;
};

// A fountain gets a refusal of its own, while anything else that is no drink container is told
// that it cannot hold liquid.
TEST_F(CreateWaterTest, RefusesFountainsAndOtherThings)
{
    OBJ_DATA* fountain = carried(3601, ITEM_FOUNTAIN, "фонтан fountain", "фонтан||а|у||ом|е", 1);
    cast_obj(Class_spell_create_water::object, gsn_create_water, fountain);
    EXPECT_EQ(out.take(caster), "Будь поскромнее.\r\n");
    OBJ_DATA* sword = carried(3602, ITEM_WEAPON, "меч sword", "меч||а|у||ом|е", 1);
    cast_obj(Class_spell_create_water::object, gsn_create_water, sword);
    EXPECT_EQ(out.take(caster), "Оно не удержит жидкость.\r\n");
}

// At level 30 a clear sky gives 2 x 30 + 1 = 61 and rain 4 x 30 + 1 = 121. With 450 of 500 already
// in the flask, the 121 is cut to the 50 that fit.
TEST_F(CreateWaterTest, FillsByTheSkyAndTheLevel)
{
    struct Row {
        const char* name;
        int sky;
        int amount;
        int level;
        int expected;
    };
    static constexpr Row rows[] = {
        {"clear sky: 2 x level + 1", 1, 0, 30, 61},
        {"rain: 4 x level + 1", 3, 0, 30, 121},
        {"no more than the room left", 3, 450, 30, 500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        climate->sky = row.sky;
        flask->value[1] = row.amount;
        // Water, so that it matches the conjured water and no row is refused for mixing.
        flask->value[2] = 0;
        seed_bits({{2, false}, {4, false}});
        cast_obj(Class_spell_create_water::object, gsn_create_water, flask, AFFECT_FROM_SPELL, row.level);
        EXPECT_EQ(flask->value[1], row.expected);
        EXPECT_EQ(flask->value[2], 0);
        EXPECT_EQ(flask->value[3], 0);
        EXPECT_EQ(out.take(caster), "Фляга наполнена водой.\r\n");
    }
    // The liquid weighs something, so after all the fillings the caster's running total must still
    // agree with a fresh count.
    EXPECT_EQ(caster->carry_weight, carried_weight());
}

TEST_F(CreateWaterTest, TheLiquidIsDrawnBeforeTheOtherLiquidTest)
{
    // Water in the flask, and the conjured liquid is another one.
    flask->value[1] = 10;
    flask->value[2] = 0;
    random_set_override(5);
    // Only the choice of the liquid is set. The refusal comes before the poison draw, so a second
    // entry would have no effect.
    seed_bits({{2, true}});
    cast_obj(Class_spell_create_water::object, gsn_create_water, flask);
    EXPECT_EQ(out.take(caster), "Там уже есть другая жидкость.\r\n");
    EXPECT_EQ(flask->value[1], 10);

    // The same liquid again is welcome, and may be poisoned.
    flask->value[2] = 5;
    seed_bits({{2, true}, {4, true}});
    cast_obj(Class_spell_create_water::object, gsn_create_water, flask);
    EXPECT_EQ(flask->value[2], 5);
    // The new amount is added to the old: 10 + 61 = 71.
    EXPECT_EQ(flask->value[1], 10 + 2 * LEVEL + 1);
    EXPECT_EQ(flask->value[3] & 1, 1);
    out.take(caster);

    // Full to the brim and with the matching liquid, so only the lack of room is left as a reason
    // to refuse.
    flask->value[1] = 500;
    seed_bits({{2, false}});
    flask->value[2] = 0;
    cast_obj(Class_spell_create_water::object, gsn_create_water, flask);
    EXPECT_EQ(out.take(caster), "Туда больше не влезет.\r\n");
}

// Both ends are held: 100 + 1000 stops at the capacity of 500, and taking 2000 away stops at 0
// instead of going negative.
TEST_F(CreateWaterTest, ContainerAmountsStayWithinCapacity)
{
    flask->value[1] = 100;
    container_add_amount(flask, 1000);
    EXPECT_EQ(flask->value[1], 500);
    container_add_amount(flask, -2000);
    EXPECT_EQ(flask->value[1], 0);
}

// ---------------------------------------------------------------------------
// Floating disc

TEST_F(MakingTest, FloatingDiscIsMadeByTheCastersLevelAndWorn)
{
    // Forces the random part taken off the timer, which leaves 60 - 4 = 56.
    random_set_override(4);
    // Cast at level 20 while the caster is level 30. The expected 3000, 150 and 56 hold only if
    // the spell reads the caster's level and not that of the cast.
    cast_room(Class_spell_floating_disc::object, gsn_floating_disc, AFFECT_FROM_SPELL, 20);
    OBJ_DATA* disc = worn_object(caster, WEAR_FLOAT);
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->prototype, disc_proto);
    EXPECT_EQ(disc->value[0], LEVEL * 100);
    EXPECT_EQ(disc->value[3], LEVEL * 5);
    EXPECT_EQ(disc->timer, LEVEL * 2 - 4);
    // Searched for and not compared whole, because the text for the onlooker may hold more than
    // this line, such as the putting on of the disc.
    EXPECT_NE(out.take(maria).find("Иван создает летающий диск.\r\n"), std::string::npos);
}

TEST_F(MakingTest, FloatingDiscRefusals)
{
    // Made from a prototype of its own, so it does not count among the discs of the spell that are
    // counted further down.
    OBJ_DATA* stuck = carried(3700, ITEM_CONTAINER, "диск disc", "диск||а|у||ом|е", 1);
    stuck->wear_flags = ITEM_TAKE | ITEM_WEAR_FLOAT;
    stuck->extra_flags |= ITEM_NOREMOVE;
    stuck->set_wear_loc(WEAR_FLOAT);
    cast_room(Class_spell_floating_disc::object, gsn_floating_disc);
    EXPECT_EQ(out.take(caster), "Ты не можешь снять диск.\r\n");
    EXPECT_EQ(worn_object(caster, WEAR_FLOAT), stuck);

    // Takes away the first cause of refusal, so that the second cast can fail only for the number
    // of things carried.
    stuck->extra_flags &= ~ITEM_NOREMOVE;
    stuck->set_wear_loc(WEAR_NONE);
    const int discs = disc_proto->count;
    caster->carry_number = 100000;
    cast_room(Class_spell_floating_disc::object, gsn_floating_disc);
    EXPECT_EQ(out.take(caster), "У тебя уже нет места для летающего диска.\r\n");
    // The count is as before the cast, so a refused disc is not left over anywhere.
    EXPECT_EQ(disc_proto->count, discs);
    EXPECT_EQ(worn_object(caster, WEAR_FLOAT), nullptr);
}

// ---------------------------------------------------------------------------
// Control weather

class ControlWeatherTest : public MakingTest {
public:
    ControlWeatherTest()
    {
        climate = room_climate(w.square);
        // Kept whole, because the tests change several fields and the spell turns the wind.
        saved_ = *climate;
        climate->has_weather = true;
        climate->geo_y = 45;
        // Neither of the two directions the spell sets, 4 and 0, so a cast that works always
        // changes it and a refused one visibly does not.
        climate->wind_direction = 2;
    }
    ~ControlWeatherTest() override
    {
        *climate = saved_;
        w.square->room_flags &= ~ROOM_INDOORS;
    }

    // Runs precheck and then perform, as the refusals of this spell sit in precheck. Returns false
    // when the cast was refused, in which case perform was not called.
    bool cast(const char* text, int source = AFFECT_FROM_SPELL)
    {
        CastContext context(gsn_control_weather, LEVEL, caster, text, source);
        if (!Class_spell_control_weather::object.precheck(gsn_control_weather, LEVEL, caster, nullptr, nullptr,
                                                          source, nullptr, context))
            return false;
        Class_spell_control_weather::object.perform(gsn_control_weather, LEVEL, caster, nullptr, nullptr, source,
                                                    nullptr, context);
        return true;
    }

    CLIMATE_DATA* climate = nullptr;

private:
    CLIMATE_DATA saved_;
};

TEST_F(ControlWeatherTest, RefusesWithoutWeatherIndoorsAndWithoutAWord)
{
    struct Row {
        const char* name;
        bool weather;
        bool indoors;
        const char* text;
        // From a wand the same refusal is made without a word, so the caster's text must stay
        // empty although the cast fails.
        int source;
        const char* to_caster;
    };
    static constexpr Row rows[] = {
        {"no weather here", false, false, "better", AFFECT_FROM_SPELL,
         "Ты пытаешься вызвать ветер, но здесь его не бывает.\r\n"},
        {"indoors", true, true, "better", AFFECT_FROM_SPELL, "Чтобы вызвать ветер, стоит сначала выйти на улицу.\r\n"},
        {"neither word", true, false, "dry", AFFECT_FROM_SPELL,
         "Ты хочешь сделать погоду лучше (better) или хуже (worse)?\r\n"},
        {"no word", true, false, "", AFFECT_FROM_SPELL, "Ты хочешь сделать погоду лучше (better) или хуже (worse)?\r\n"},
        {"a quiet source refuses silently", true, true, "better", AFFECT_FROM_WAND, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        climate->has_weather = row.weather;
        // Set or cleared for every row, because the room is shared and the order of the rows must
        // not matter.
        if (row.indoors)
            w.square->room_flags |= ROOM_INDOORS;
        else
            w.square->room_flags &= ~ROOM_INDOORS;
        EXPECT_FALSE(cast(row.text, row.source));
        EXPECT_EQ(out.take(caster), row.to_caster);
        // A refusal, spoken or silent, must leave the wind alone.
        EXPECT_EQ(climate->wind_direction, 2);
    }
}

// The wind jumps straight to its new direction, from 2 to 4 and then from 4 to 0, without turning
// step by step. The second word is the Russian one for worse, so both languages are accepted.
TEST_F(ControlWeatherTest, BetterTurnsTheWindSouthAndWorseNorth)
{
    EXPECT_TRUE(cast("better"));
    EXPECT_EQ(out.take(caster), "Ветер подчиняется тебе. Скоро он изменит погоду.\r\n");
    EXPECT_EQ(climate->wind_direction, 4);
    EXPECT_TRUE(cast("хуже"));
    EXPECT_EQ(climate->wind_direction, 0);
}

} // namespace making
