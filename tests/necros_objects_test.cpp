// The necromancers' spells on remains: the owner's names an object carries,
// drying and feeding body parts, the vampiric edge, the voodoo doll and its
// needles, and the call of a spirit.
#include "necro_spells.h"

#include <gtest/gtest.h>

#include <string>

#include "comm.h"
#include "db.h"
#include "mem.h"
#include "objects.h"
#include "random.h"
#include "skills.h"
#include "std/scoped_value.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

namespace {

// Casts the necromancers' object spells directly on things in Morgul's hands and checks the fields
// they change and the text that he and the owner read. The fixture sets up a small world with a
// pinned clock and pinned random draws, remains() prepares an object, cast_at() runs the spell,
// and out.take() hands over what was said since the previous take. An object is tied to its owner
// only by names written into its short description, so the doll, voodoo and spiritism tests all
// rest on the marker format checked first.
constexpr int64_t BODYPARTS_NOW = 1700000000;
constexpr int BODYPARTS_SPEAKING = AFFECT_FROM_SPELL;
// With this source the retain and fresh blood spells refuse without a word; the tests compare the
// output with an empty string.
constexpr int BODYPARTS_SILENT = AFFECT_FROM_SECONDARY;
// A stem and its case endings split by bars, then the owner: the English name between two {E
// markers and the Russian one, already in the genitive, between two {P markers. From this text
// owner_name_from_object gives "Maria" for {E and "Марии" for {P.
constexpr const char* MARIAS_FINGER = "пал|ец|ьца|ьцу|ец|ьцем|ьце {W{EMaria{E{PМарии{P{w";

// Morgul, a necromancer of level 14, in the square; Maria (12), taking
// part in player killing and no longer damned, in the market. The finger
// 47, the doll 54 and the player corpse 11 have prototypes, and so has a
// heart (food).
class NecroObjectsTest : public ::testing::Test {
protected:
    // Both members are declared last, so the world is already built when the clock is pinned. The
    // override is read here, before the body replaces it.
    NecroObjectsTest() : time_(current_time, BODYPARTS_NOW), saved_override_(random_override())
    {
        maria->pcdata->undamn();
        for (CHAR_DATA* ch : {necro, maria}) {
            ch->pcdata->pk_status = 1;
            // The owner's output is captured as well as the caster's, so a test can also prove
            // that she was told nothing.
            out.attach_playing(ch);
        }
        // Maria stands in another room than the caster, so voodoo and spiritism have to reach her
        // at a distance, and the room flags or description of the market can be told apart from
        // those of the square.
        maria->put_in_room(w.market, true);
        finger_proto =
            w.add_obj_proto(w.city, OBJ_VNUM_TROPHY, ITEM_TRASH, "палец finger", "пал|ец|ьца|ьцу|ец|ьцем|ьце");
        // The %s is where the doll spell puts the owner's part of the description; the doll test
        // expects the endings followed by the coloured, marked names.
        doll_proto = w.add_obj_proto(w.city, OBJ_VNUM_DOLL, ITEM_TRASH, "кукла doll", "кукл|а|ы|е|у|ой|е %s");
        corpse_proto = w.add_obj_proto(w.city, OBJ_VNUM_CORPSE_PC, ITEM_CORPSE_PC, "труп corpse", "труп %s");
        heart_proto = w.add_obj_proto(w.city, 3030, ITEM_FOOD, "сердце heart", "сердц|е|а|у|е|ем|е");
        // A fixed override keeps the draws repeatable. The spiritism tests set their own roll over
        // it.
        random_set_override(0);
    }
    // The override is global, so the value a test leaves behind has to be put back or it would
    // reach the tests that run later.
    ~NecroObjectsTest() override { random_set_override(saved_override_); }

    // An object of the prototype in Morgul's hands with the names and uses.
    OBJ_DATA* remains(OBJ_INDEX_DATA* proto, const char* short_descr, int uses)
    {
        OBJ_DATA* obj = w.give_object(proto, necro);
        obj->set_short_descr(short_descr);
        // value[4] is the number of uses left: the doll spell copies it from a finger, voodoo and
        // spiritism take one off on success, and at 0 the doll and voodoo spells refuse the
        // object.
        obj->value[4] = uses;
        obj->timer = 5;
        return obj;
    }
    // A doll of Maria's with the uses.
    OBJ_DATA* marias_doll(int uses)
    {
        // The same description that the doll test expects the spell to write, so voodoo is tried
        // on a doll such as the necromancer would really make.
        return remains(doll_proto, "кукл|а|ы|е|у|ой|е {W{EMaria{E{PМарии{P{w", uses);
    }

    // Must stay the first member: the initializers of necro and maria below use it, and members
    // are destroyed in reverse order, so the output capture goes before the characters it is
    // attached to.
    TinyWorld w;
    CHAR_DATA* necro = make_necromancer(w, "Morgul", "Моргул||а|у|а|ом|е", 14, w.square);
    CHAR_DATA* maria = w.maria;
    OutputCapture out;
    OBJ_INDEX_DATA* finger_proto = nullptr;
    OBJ_INDEX_DATA* doll_proto = nullptr;
    OBJ_INDEX_DATA* corpse_proto = nullptr;
    OBJ_INDEX_DATA* heart_proto = nullptr;

private:
    ScopedValue<int64_t> time_;
    int saved_override_;
};

// Calls the spell's perform directly, with no command typed and no character as target. The same
// skill, level, object and source go both into the context and into the call, so they have to
// agree. The default level 14 equals Morgul's own and enters the expected duration in the vampiric
// test.
template <class Spell>
void cast_at(CHAR_DATA* caster, OBJ_DATA* obj, int skill, int source = BODYPARTS_SPEAKING, int level = 14)
{
    CastContext cast(skill, level, caster, obj, source);
    Spell::object.perform(skill, level, caster, nullptr, obj, source, nullptr, cast);
}

// Gives the first live object of that vnum, or nullptr. Objects already marked invalid are passed
// over, so a doll that has just crumbled does not count as carried.
OBJ_DATA* carried_of(CHAR_DATA* ch, int vnum)
{
    for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content)
        if (obj->valid && obj->prototype && obj->prototype->vnum == vnum)
            return obj;
    return nullptr;
}

bool bodyparts_has_text(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// ---------------------------------------------------------------------------
// The owner's names

TEST_F(NecroObjectsTest, OwnerNamesLieBetweenTwoMarkers)
{
    struct Case {
        const char* what;
        const char* short_descr;
        const char* english;
        const char* russian;
    };
    // A name needs an opening and a closing marker of the same kind. In "палец {EMaria{PМарии{P"
    // no second {E follows, so the English name is empty, while the {P pair still yields "Марии":
    // one broken pair does not spoil the other.
    const Case cases[] = {
        {"both names", MARIAS_FINGER, "Maria", "Марии"},
        {"the closing English marker missing", "палец {EMaria{PМарии{P", "", "Марии"},
        {"no Russian marker at all", "палец {EMaria{E", "Maria", ""},
        {"an empty name", "палец {E{E{PМарии{P", "", "Марии"},
        {"a marker at the very end", "палец {PМарии{P {E", "", "Марии"},
        {"a lone brace is no marker", "палец {Maria{E", "", ""},
    };
    OBJ_DATA* obj = w.give_object(heart_proto, necro);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        obj->set_short_descr(c.short_descr);
        EXPECT_EQ(owner_name_from_object(obj, "{E"), c.english);
        EXPECT_EQ(owner_name_from_object(obj, "{P"), c.russian);
    }
}

// ---------------------------------------------------------------------------
// Retain and fresh blood

TEST_F(NecroObjectsTest, RetainDriesAndSoaksAgainAndTheCarrierFeelsTheWeight)
{
    OBJ_DATA* heart = w.give_object(heart_proto, necro);
    heart->weight = 100;
    // Retain refuses a part whose timer is 0, so the heart needs a running one.
    heart->timer = 5;
    update_carried_totals(heart, true);
    // Only differences from this figure are checked: drying takes the heart from 100 to 50 and the
    // load down by 50, soaking brings both back.
    const int load = necro->carry_weight;

    cast_at<Class_spell_retain>(necro, heart, gsn_retain);
    EXPECT_TRUE(heart->extra_flags & ITEM_RETAIN);
    EXPECT_EQ(heart->weight, 50);
    EXPECT_EQ(necro->carry_weight, load - 50);
    EXPECT_EQ(out.take(necro), "Сердце высыхает и покрывается блестящей тонкой плёнкой.\r\n");

    // The spell is a toggle: cast on a part that already has ITEM_RETAIN, it clears the flag and
    // doubles the weight again.
    cast_at<Class_spell_retain>(necro, heart, gsn_retain);
    EXPECT_FALSE(heart->extra_flags & ITEM_RETAIN);
    EXPECT_EQ(heart->weight, 100);
    EXPECT_EQ(necro->carry_weight, load);
    EXPECT_EQ(out.take(necro), "Сердце набухает и начинает сочиться влагой.\r\n");
}

TEST_F(NecroObjectsTest, RetainRefusesWhatDoesNotRot)
{
    // Each object has a single fault: the heart is of a fitting type but its timer is 0, the sword
    // has a running timer but is not flesh.
    OBJ_DATA* stale = w.give_object(heart_proto, necro);
    stale->timer = 0;
    OBJ_DATA* sword = w.give_object(w.sword_proto, necro);
    sword->timer = 5;
    for (OBJ_DATA* obj : {stale, sword}) {
        const int weight = obj->weight;
        cast_at<Class_spell_retain>(necro, obj, gsn_retain);
        EXPECT_FALSE(obj->extra_flags & ITEM_RETAIN);
        EXPECT_EQ(obj->weight, weight);
        EXPECT_TRUE(bodyparts_has_text(out.take(necro), "нельзя сохранить."));
    }
    cast_at<Class_spell_retain>(necro, sword, gsn_retain, BODYPARTS_SILENT);
    EXPECT_EQ(out.take(necro), "");
}

TEST_F(NecroObjectsTest, FreshBloodFeedsAPartUpToTenTicks)
{
    // The cost is weight / 100 + level: 2 + 5.
    struct Case {
        const char* what;
        int timer;
        int hit;
        bool retained;
        int item_type;
        int source;
        int timer_after;
        int hit_after;
        const char* reads;
    };
    // The rows also fix the order of the checks. At timer 10 with 7 hit points both refusals would
    // fit, and the one about blood wins. Hit points must exceed the cost, so 7 against a cost of 7
    // is refused, while 100 drops to 93.
    const Case cases[] = {
        {"timer 9 takes one more", 9, 100, false, ITEM_FOOD, BODYPARTS_SPEAKING, 10, 93,
         "Ты вливаешь свою кровь в сердце.\r\n"},
        {"timer 10 takes no more", 10, 100, false, ITEM_FOOD, BODYPARTS_SPEAKING, 10, 100,
         "Этот предмет не может впитать ещё больше крови.\r\n"},
        {"hit points only equal to the cost", 9, 7, false, ITEM_FOOD, BODYPARTS_SPEAKING, 9, 7,
         "Тебе не хватает крови.\r\n"},
        {"too little blood beats a full part", 10, 7, false, ITEM_FOOD, BODYPARTS_SPEAKING, 10, 7,
         "Тебе не хватает крови.\r\n"},
        {"a dried part", 5, 100, true, ITEM_FOOD, BODYPARTS_SPEAKING, 5, 100,
         "Предмет заколдован для хранения, надо вернуть в \"свежий\" вид.\r\n"},
        {"a part that no longer rots", 0, 100, false, ITEM_FOOD, BODYPARTS_SPEAKING, 0, 100,
         "Неподходящий предмет.\r\n"},
        {"not flesh", 5, 100, false, ITEM_ARMOR, BODYPARTS_SPEAKING, 5, 100, "Неподходящий предмет.\r\n"},
        {"a silent cast says nothing", 10, 100, false, ITEM_FOOD, BODYPARTS_SILENT, 10, 100, ""},
    };
    // One heart serves all rows. The loop sets timer, type, flags and the caster's hit points
    // afresh each time, so no row inherits the result of the one before; weight and level stay,
    // which keeps the cost at 7.
    OBJ_DATA* heart = w.give_object(heart_proto, necro);
    heart->weight = 200;
    heart->level = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heart->timer = c.timer;
        heart->item_type = c.item_type;
        heart->extra_flags = c.retained ? ITEM_RETAIN : 0;
        necro->hit = c.hit;
        cast_at<Class_spell_fresh_blood>(necro, heart, gsn_fresh_blood, c.source);
        EXPECT_EQ(heart->timer, c.timer_after);
        EXPECT_EQ(necro->hit, c.hit_after);
        EXPECT_EQ(out.take(necro), c.reads);
    }
}

// ---------------------------------------------------------------------------
// Vampiric

TEST_F(NecroObjectsTest, VampiricEnchantsAWeaponOnce)
{
    OBJ_DATA* sword = w.give_object(w.sword_proto, necro);
    // The sword starts with no affects, so the one found after the cast can only be the spell's.
    sword->affected.release();
    sword->recalc();
    cast_at<Class_spell_vampiric>(necro, sword, gsn_vampiric);
    EXPECT_TRUE(sword->value[4] & WEAPON_VAMPIRIC);
    const int at = sword->affected.find(gsn_vampiric);
    // find gives -1 when there is no such affect. The test has to stop here, since -1 turned into
    // unsigned would index far outside the list.
    ASSERT_GE(at, 0);
    // The 14 is the level passed by cast_at: 6 * 14 * 240 = 20160.
    EXPECT_EQ(sword->affected[unsigned(at)].duration, 6 * 14 * 240);
    EXPECT_EQ(out.take(necro), "Меч теперь обладает эффектом вампиризма.\r\n");

    cast_at<Class_spell_vampiric>(necro, sword, gsn_vampiric);
    EXPECT_EQ(out.take(necro), "Меч уже обладает эффектом вампиризма.\r\n");

    // The answer is "already vampiric" and not "no weapon", which shows that a tail weapon passes
    // the weapon check.
    sword->item_type = ITEM_TAIL_WEAPON;
    cast_at<Class_spell_vampiric>(necro, sword, gsn_vampiric);
    EXPECT_EQ(out.take(necro), "Меч уже обладает эффектом вампиризма.\r\n");

    OBJ_DATA* heart = w.give_object(heart_proto, necro);
    cast_at<Class_spell_vampiric>(necro, heart, gsn_vampiric);
    EXPECT_EQ(heart->affected.find(gsn_vampiric), -1);
    EXPECT_EQ(out.take(necro), "Сердце - не оружие.\r\n");
}

// ---------------------------------------------------------------------------
// The doll

TEST_F(NecroObjectsTest, ADollKeepsAFingersUsesAndStartsAnyOtherAtTwenty)
{
    struct Case {
        const char* what;
        bool finger;
        int uses;
    };
    // Both sources are given 3 uses. Only the finger's count carries over to the doll; the heart's
    // is replaced by 20.
    const Case cases[] = {
        {"a trophy finger", true, 3},
        {"a heart", false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_DATA* source = remains(c.finger ? finger_proto : heart_proto, MARIAS_FINGER, 3);
        cast_at<Class_spell_doll>(necro, source, gsn_doll);
        // The part is used up by the spell. It is still read here, which relies on a destroyed
        // object being marked invalid while its memory stays in place.
        EXPECT_FALSE(source->valid);
        OBJ_DATA* doll = carried_of(necro, OBJ_VNUM_DOLL);
        ASSERT_NE(doll, nullptr);
        EXPECT_EQ(doll->value[4], c.uses);
        EXPECT_EQ(std::string(doll->short_descr), "кукл|а|ы|е|у|ой|е {W{EMaria{E{PМарии{P{w");
        // Keywords are matched without regard to case.
        EXPECT_TRUE(bodyparts_has_text(doll->name, "кукла doll maria марии")) << doll->name;
        // Voodoo finds its victim through this name, so the markers have to survive the making of
        // the doll.
        EXPECT_EQ(owner_name_from_object(doll, "{E"), "Maria");
        const std::string seen = out.take(necro);
        EXPECT_TRUE(bodyparts_has_text(seen, "Ты достаешь из широких штанин большой кусок воска")) << seen;
        // Without this the next row's search could find this doll instead of its own.
        destroy_object(doll);
    }
}

TEST_F(NecroObjectsTest, ADollNeedsAPartWithBothNamesAndUsesLeft)
{
    struct Case {
        const char* what;
        int item_type;
        bool doll;
        const char* short_descr;
        int uses;
    };
    // Each row breaks one condition and keeps the others fit, so a refusal points to that
    // condition alone.
    const Case cases[] = {
        {"not trash or food", ITEM_ARMOR, false, MARIAS_FINGER, 3},
        {"a doll already", ITEM_TRASH, true, MARIAS_FINGER, 3},
        {"no uses left", ITEM_TRASH, false, MARIAS_FINGER, 0},
        {"no Russian name", ITEM_TRASH, false, "палец {EMaria{E", 3},
        {"no English name", ITEM_FOOD, false, "палец {PМарии{P", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_DATA* source = remains(c.doll ? doll_proto : heart_proto, c.short_descr, c.uses);
        source->item_type = c.item_type;
        cast_at<Class_spell_doll>(necro, source, gsn_doll);
        EXPECT_TRUE(source->valid);
        EXPECT_EQ(out.take(necro), "Этот предмет не подходит для изготовления куклы.\r\n");
        // The source goes before the search for a doll: in the row "a doll already" it has the
        // doll's vnum itself and would be found.
        destroy_object(source);
        EXPECT_EQ(carried_of(necro, OBJ_VNUM_DOLL), nullptr);
    }
}

// ---------------------------------------------------------------------------
// Voodoo

TEST_F(NecroObjectsTest, VoodooNeedlesDazeAndWakeTheOwnerUntilTheDollCrumbles)
{
    // Two uses, one for each cast below: the first leaves 1, the second brings the doll to its
    // end.
    OBJ_DATA* doll = marias_doll(2);
    maria->position = POS_SLEEPING;

    cast_at<Class_spell_voodoo>(necro, doll, gsn_voodoo);
    EXPECT_EQ(maria->position, POS_STANDING);
    EXPECT_EQ(maria->daze, 48);
    EXPECT_EQ(doll->value[4], 1);
    EXPECT_EQ(out.take(necro), "Ты втыкаешь иголки в куклу Марии.\r\n");
    // Taken once into a variable because take empties the capture; a second call would find
    // nothing for the second check.
    const std::string felt = out.take(maria);
    EXPECT_TRUE(bodyparts_has_text(felt, "Ты просыпаешься и встаёшь.\r\n"));
    EXPECT_TRUE(bodyparts_has_text(felt, "Ты жалобно стонешь от внезапной боли!\r\n"));

    // Asleep by a spell she sleeps on; the last use turns the doll to ash.
    maria->daze = 0;
    maria->position = POS_SLEEPING;
    maria->affected_by |= AFF_SLEEP;
    cast_at<Class_spell_voodoo>(necro, doll, gsn_voodoo);
    EXPECT_EQ(maria->position, POS_SLEEPING);
    // The daze was set back to 0 before this cast, so 48 shows that the needles hurt even a
    // sleeper they cannot wake.
    EXPECT_EQ(maria->daze, 48);
    EXPECT_FALSE(doll->valid);
    EXPECT_EQ(carried_of(necro, OBJ_VNUM_DOLL), nullptr);
    EXPECT_EQ(out.take(necro), "Ты втыкаешь иголки в куклу Марии.\r\nКукла Марии рассыпается чёрным пеплом.\r\n");
}

TEST_F(NecroObjectsTest, VoodooNeedsADollOfAPlayerOnline)
{
    struct Case {
        const char* what;
        int vnum;
        const char* short_descr;
        int uses;
        const char* reads;
        bool safe_room = false;
    };
    // There are two kinds of failure. An unsuitable object is refused before any needle is
    // mentioned; a suitable one gets the needles line first and then fails, because the owner is
    // not online or stands in a safe room.
    const Case cases[] = {
        {"the owner where nobody may attack her", OBJ_VNUM_DOLL, "кукл|а|ы|е|у|ой|е {EMaria{E{PМарии{P", 2,
         "Ты втыкаешь иголки в куклу Марии.\r\nУ тебя ничего не получилось.\r\n", true},
        {"a finger is no doll", OBJ_VNUM_TROPHY, MARIAS_FINGER, 2,
         "Этот предмет не подходит для обряда Вуду.\r\n"},
        {"a spent doll", OBJ_VNUM_DOLL, MARIAS_FINGER, 0,
         "Этот предмет не подходит для обряда Вуду.\r\n"},
        {"a doll without an English name", OBJ_VNUM_DOLL, "кукла {PМарии{P", 2,
         "Этот предмет не подходит для обряда Вуду.\r\n"},
        {"nobody of that name online", OBJ_VNUM_DOLL, "кукл|а|ы|е|у|ой|е {ENobody{E{PНикого{P", 2,
         "Ты втыкаешь иголки в куклу Никого.\r\nУ тебя ничего не получилось.\r\n"},
        {"a player corpse serves as a doll", OBJ_VNUM_CORPSE_PC, "труп {ENobody{E{PНикого{P", 2,
         "Ты втыкаешь иголки в труп Никого.\r\nУ тебя ничего не получилось.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Holds the market's flags for one turn of the loop, so the safe room of the first row
        // does not spread to the rest.
        ScopedValue<int64_t> flags(w.market->room_flags, c.safe_room ? ROOM_SAFE : w.market->room_flags);
        OBJ_DATA* obj = remains(get_obj_index(c.vnum), c.short_descr, c.uses);
        cast_at<Class_spell_voodoo>(necro, obj, gsn_voodoo);
        EXPECT_EQ(out.take(necro), c.reads);
        EXPECT_EQ(out.take(maria), "");
        // A failed rite costs no use, and the owner neither feels nor reads anything.
        EXPECT_EQ(obj->value[4], c.uses);
        EXPECT_EQ(maria->daze, 0);
        destroy_object(obj);
    }
}

// ---------------------------------------------------------------------------
// Spiritism

TEST_F(NecroObjectsTest, SpiritismShowsTheOwnersRoomWithoutMovingTheCaster)
{
    OBJ_DATA* finger = remains(finger_proto, MARIAS_FINGER, 2);
    // Above the limit of 75, so the contact succeeds; the failure table shows 74 falling short.
    random_set_override(80);
    cast_at<Class_spell_spiritism>(necro, finger, gsn_spiritism);
    const std::string seen = out.take(necro);
    // rfind from position 0 can match only at the very start, so this checks that the text begins
    // with the contact line.
    EXPECT_EQ(seen.rfind("Ты входишь в контакт с духом Марии и видишь...\r\n", 0), 0u) << seen;
    EXPECT_TRUE(bodyparts_has_text(seen, "Рынок")) << seen;
    EXPECT_EQ(necro->in_room, w.square);
    // Maria is alone in the market's list, first and with nobody after her, so the caster was not
    // left linked into the room he looked at.
    EXPECT_EQ(w.market->people, maria);
    EXPECT_EQ(maria->next_in_room, nullptr);
    EXPECT_EQ(finger->value[4], 1);
    EXPECT_EQ(out.take(maria), "");
}

TEST_F(NecroObjectsTest, SpiritismFailures)
{
    struct Case {
        const char* what;
        const char* short_descr;
        int item_type;
        int roll;
        const char* reads;
    };
    // All rows but one roll 80, which would succeed, so their failure comes from the object or the
    // name. The failure text uses the English name, where a successful contact uses the Russian
    // one.
    const Case cases[] = {
        {"the caster's own remains", "палец {EMorgul{E{PМоргула{P", ITEM_TRASH, 80, "\"Кто я? Где я?\"\r\n"},
        {"a player not online", "палец {ENobody{E{PНикого{P", ITEM_TRASH, 80,
         "Ты пытаешься найти дух Nobody, но безуспешно.\r\n"},
        {"a roll below 75", MARIAS_FINGER, ITEM_TRASH, 74, "Ты пытаешься найти дух Maria, но безуспешно.\r\n"},
        {"not a part of a body", MARIAS_FINGER, ITEM_ARMOR, 80, "Этот предмет не подходит для сеанса спиритизма.\r\n"},
        {"no English name", "палец {PМарии{P", ITEM_FOOD, 80, "Этот предмет не подходит для сеанса спиритизма.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_DATA* obj = remains(finger_proto, c.short_descr, 2);
        obj->item_type = c.item_type;
        random_set_override(c.roll);
        cast_at<Class_spell_spiritism>(necro, obj, gsn_spiritism);
        EXPECT_EQ(out.take(necro), c.reads);
        EXPECT_EQ(obj->value[4], 2);
        destroy_object(obj);
    }
}

TEST_F(NecroObjectsTest, SpiritismIsRefusedByAnExorcist)
{
    OBJ_DATA* finger = remains(finger_proto, MARIAS_FINGER, 2);
    maria->act |= ACT_PALADIN;
    // The finger, its 2 uses and the roll of 80 are those of the successful contact above; only
    // the paladin flag and this facet differ, so they cause the refusal. No use is spent.
    maria->pcdata->facet = FACET_EXORCIST;
    random_set_override(80);
    cast_at<Class_spell_spiritism>(necro, finger, gsn_spiritism);
    EXPECT_EQ(out.take(necro), "Ты пытаешься найти дух Maria, но безуспешно.\r\n");
    EXPECT_EQ(finger->value[4], 2);
}

} // namespace
