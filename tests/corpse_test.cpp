// The corpse of a dead character: where its money and belongings go, the
// looting rules between players and the finger a player killer takes.
#include "fight_death.h"

#include "db.h"
#include "magic_loot.h"
#include "mem.h"
#include "murder.h"
#include "objects.h"
#include "random.h"
#include "service_standins.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The limbo prototypes a death needs: the coins, the two corpses and the
// finger. Their texts hold the one "%s" of the name and a literal "%".
class CorpseTest : public ::testing::Test {
public:
    // A player kill is recorded with the clans of this world.
    ~CorpseTest() override { Murder::instance().clear(); }
    CorpseTest()
    {
        // A fixed seed makes the random parts, such as the corpse timers, repeat from run to run.
        // The tests still check ranges, not single values.
        random_seed(1234, 4321);
        limbo = w.add_area("Limbo", "Лимб||а|у||ом|е", 1, 99);
        // Covers each vnum from the single silver coin up to the mixed coins, so the money object
        // exists whatever amounts a corpse has to hold. The loop relies on these vnums being
        // consecutive.
        for (int vnum = OBJ_VNUM_SILVER_ONE; vnum <= OBJ_VNUM_COINS; ++vnum)
            w.add_obj_proto(limbo, vnum, ITEM_MONEY, "монеты coins", "монет|ы|||ы|ами|ах");
        OBJ_INDEX_DATA* npc_corpse =
            w.add_obj_proto(limbo, OBJ_VNUM_CORPSE_NPC, ITEM_CORPSE_NPC, "труп corpse", "труп||а|у||ом|е %s");
        // The bare "100% " is a trap for code that hands the text to a printf-style function: the
        // percent sign would be taken for the start of a conversion.
        set_text(npc_corpse->long_descr, "Труп %s лежит здесь, 100% мёртвый.");
        OBJ_INDEX_DATA* pc_corpse =
            w.add_obj_proto(limbo, OBJ_VNUM_CORPSE_PC, ITEM_CORPSE_PC, "труп corpse", "труп||а|у||ом|е %s");
        // Here "%d%%" has to come through unchanged as well, since no number is supplied for it.
        set_text(pc_corpse->long_descr, "Здесь лежит труп %s, %d%% цел.");
        w.add_obj_proto(limbo, OBJ_VNUM_TROPHY, ITEM_TREASURE, "палец finger", "пал|ец|ьца|ьцу|ец|ьцем|ьце");

        wolf = w.add_mobile(w.wolf_proto, w.square);
        // Wealth is read from the prototype at death and decides whether the coins survive. The
        // coins themselves are set on the wolf by hand, so the expected amounts are known.
        w.wolf_proto->wealth = 100;
        wolf->gold = 2;
        wolf->silver = 30;
        // Starts both players without a clan, which the trophy's keywords show as "noclan". A test
        // that needs a clan sets it itself.
        for (CHAR_DATA* ch : {w.ivan, w.maria})
            ch->pcdata->clan = nullptr;
        cap.attach(w.ivan);
    }

    // The first object of the prototype in the list, or null.
    static OBJ_DATA* find(OBJ_DATA* list, int vnum)
    {
        // Looks at the top level of the list and not inside the objects, so a finger in a corpse
        // has to be sought through corpse->contains. Objects without a prototype are passed over.
        for (OBJ_DATA* obj = list; obj; obj = obj->next_content)
            if (obj->prototype && obj->prototype->vnum == vnum)
                return obj;
        return nullptr;
    }
    // Goes by item type because the coins can come from any of several prototypes, depending on
    // the amounts.
    static OBJ_DATA* money_in(OBJ_DATA* list)
    {
        for (OBJ_DATA* obj = list; obj; obj = obj->next_content)
            if (obj->item_type == ITEM_MONEY)
                return obj;
        return nullptr;
    }

    // The order matters: members are destroyed in reverse, so the capture goes before the
    // characters it is attached to. The destructor body runs before both and clears the recorded
    // murders while the clans still exist.
    TinyWorld w;
    OutputCapture cap;
    AREA_DATA* limbo = nullptr;
    CHAR_DATA* wolf = nullptr;
};

// Who dies, by whose hand, and where the torch it wore ends up.
enum class Dead { Wolf, UndeadWolf, Maria };
enum class Slayer { Ivan, Wolf };
// Victim means still carried by the dead character. Gone means destroyed for the torch, and for
// the money that no coins lie in the room.
enum class Where { Corpse, Floor, Victim, Gone };

struct CorpseOutcome {
    const char* name;
    Dead victim;
    Slayer killer;
    // Passed on to make_corpse. In the rows below, 0 leaves a corpse and binds the belongings to
    // the killer, -2 leaves a corpse without binding them, and -1 leaves no corpse and destroys
    // the belongings.
    int loot_level;
    int ivan_pk_group;
    int maria_pk_group;
    int corpse_vnum; // 0: no corpse
    Where torch;
    Where money;     // of the wolf; Gone also for a player
};

std::ostream& operator<<(std::ostream& out, const CorpseOutcome& row) { return out << row.name; }

// The last three rows differ in who may loot a player. Maria keeps her torch when a mobile kills
// her, and also when Ivan has pk group 3 but she has 0. With 3 on both sides the torch goes into
// the corpse. An undead wolf leaves no corpse, yet its things survive on the floor, unlike at loot
// level -1.
const CorpseOutcome corpse_outcomes[] = {
    {"OrdinaryMobile", Dead::Wolf, Slayer::Ivan, 0, 0, 0, OBJ_VNUM_CORPSE_NPC, Where::Corpse, Where::Corpse},
    {"UnboundMobileLoot", Dead::Wolf, Slayer::Ivan, -2, 0, 0, OBJ_VNUM_CORPSE_NPC, Where::Corpse, Where::Corpse},
    {"UndeadBurnsAway", Dead::UndeadWolf, Slayer::Ivan, 0, 0, 0, 0, Where::Floor, Where::Floor},
    {"NoCorpseLevel", Dead::Wolf, Slayer::Ivan, -1, 0, 0, 0, Where::Gone, Where::Gone},
    {"PlayerKilledByMobile", Dead::Maria, Slayer::Wolf, -2, 3, 3, OBJ_VNUM_CORPSE_PC, Where::Victim, Where::Gone},
    {"PkGroupThreeLoots", Dead::Maria, Slayer::Ivan, -2, 3, 3, OBJ_VNUM_CORPSE_PC, Where::Corpse, Where::Gone},
    {"OnlyKillerInPk", Dead::Maria, Slayer::Ivan, -2, 3, 0, OBJ_VNUM_CORPSE_PC, Where::Victim, Where::Gone},
};

class CorpseOutcomeTest : public CorpseTest, public ::testing::WithParamInterface<CorpseOutcome> {};

TEST_P(CorpseOutcomeTest, BelongingsGoWhereTheRulesSay)
{
    const CorpseOutcome& row = GetParam();
    w.ivan->pcdata->pk_group = row.ivan_pk_group;
    w.maria->pcdata->pk_group = row.maria_pk_group;
    CHAR_DATA* victim = row.victim == Dead::Maria ? w.maria : wolf;
    CHAR_DATA* killer = row.killer == Slayer::Ivan ? w.ivan : wolf;
    // Set on this one wolf and not on its prototype.
    if (row.victim == Dead::UndeadWolf)
        wolf->form_flags |= FORM_UNDEAD;
    OBJ_DATA* torch = w.give_object(w.torch_proto, victim);
    ASSERT_NE(torch, nullptr);
    equip_char(torch, WEAR_LIGHT);
    // The torch has to be worn before the death, or the later check that it came off would prove
    // nothing.
    ASSERT_EQ(torch->wear_loc, WEAR_LIGHT);
    // The square must be empty to begin with, so that any object found there afterwards comes from
    // make_corpse.
    const int objects_before = w.square->contents ? 1 : 0;
    ASSERT_EQ(objects_before, 0);

    OBJ_DATA* corpse = make_corpse(killer, victim, row.loot_level);

    if (row.corpse_vnum == 0) {
        EXPECT_EQ(corpse, nullptr);
        // A null return alone would not show that nothing was left behind, so the room is searched
        // too.
        EXPECT_EQ(find(w.square->contents, OBJ_VNUM_CORPSE_NPC), nullptr);
    } else {
        ASSERT_NE(corpse, nullptr);
        EXPECT_EQ(corpse->prototype->vnum, row.corpse_vnum);
        EXPECT_EQ(corpse->in_room, w.square);
        EXPECT_EQ(corpse->level, victim->level);
    }
    switch (row.torch) {
    case Where::Corpse:
        EXPECT_EQ(torch->in_obj, corpse);
        break;
    case Where::Floor:
        EXPECT_EQ(torch->in_room, w.square);
        break;
    case Where::Victim:
        EXPECT_EQ(torch->carried_by, victim);
        EXPECT_EQ(torch->wear_loc, WEAR_NONE) << "a dead player's equipment comes off";
        break;
    case Where::Gone:
        EXPECT_FALSE(torch->valid);
        break;
    }
    if (row.torch != Where::Gone) {
        // A player's own belongings stay his; a mobile's are bound to the
        // killer only at a loot level.
        const unsigned owner = victim->is_pc() ? victim->id : row.loot_level >= 0 ? w.ivan->id : 0u;
        EXPECT_EQ(torch->owner_id, owner);
    }

    // A missing corpse is treated as an empty list, and any place other than Corpse is looked for
    // on the floor.
    OBJ_DATA* money = row.money == Where::Corpse ? money_in(corpse ? corpse->contains : nullptr)
                                                 : money_in(w.square->contents);
    if (row.money == Where::Gone) {
        EXPECT_EQ(money, nullptr);
    } else {
        ASSERT_NE(money, nullptr);
        // The money object holds silver in value[0] and gold in value[1], here the wolf's 30 and
        // 2.
        EXPECT_EQ(money->value[0], 30);
        EXPECT_EQ(money->value[1], 2);
    }
    if (victim->is_npc()) {
        // The purse is emptied in all outcomes, including the one where no money object appears,
        // so the coins cannot be paid out twice.
        EXPECT_EQ(victim->gold, 0);
        EXPECT_EQ(victim->silver, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, CorpseOutcomeTest, ::testing::ValuesIn(corpse_outcomes),
                         [](const ::testing::TestParamInfo<CorpseOutcome>& info) { return std::string(info.param.name); });

TEST_F(CorpseTest, MobileCorpseCarriesItsValuesAndTheNameAsText)
{
    wolf->form_flags |= FORM_MAGICAL;
    OBJ_DATA* corpse = make_corpse(w.ivan, wolf, 0);
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(corpse->item_type, ITEM_CORPSE_NPC);
    EXPECT_EQ(corpse->value[0], -1);
    EXPECT_EQ(corpse->value[1], 5000);
    EXPECT_EQ(corpse->value[2], instance_id(wolf));
    EXPECT_EQ(corpse->value[3], 1);
    // The mobile's corpse keeps the id of its killer in this slot; a player's corpse holds a fixed
    // number there instead.
    EXPECT_EQ(corpse->value[4], int(w.ivan->id));
    EXPECT_GE(corpse->timer, 3);
    EXPECT_LE(corpse->timer, 6);
    // The "%s" receives the name in the genitive, "волчицы", while the corpse's own case endings
    // between the bars are kept for later declension.
    EXPECT_STREQ(corpse->short_descr, "труп||а|у||ом|е волчицы");
    // Only the one "%s" is the name's; every other "%" is text.
    EXPECT_STREQ(corpse->long_descr, "Труп волчицы лежит здесь, 100% мёртвый.");
    EXPECT_EQ(w.square->area->mobiles_killed_by_players, 1);
}

TEST_F(CorpseTest, OnlyAMobileWithDropEntriesLeavesMagicLoot)
{
    // A ring of the wolves' level in the pool; a grade of 19 makes the drop
    // certain, so only the entries decide.
    OBJ_INDEX_DATA* ring = w.add_obj_proto(w.city, 201005, ITEM_TREASURE, "lootring", "кольц|о|а|у|о|ом|е");
    ring->level = wolf->level;
    ring->wear_flags = ITEM_TAKE | ITEM_WEAR_FINGER;
    // The pool entry repeats the ring's level and wear flags, so both have to be set on the
    // prototype before this call.
    magic_loot_pool.add(ring->level, ring->wear_flags, ring->vnum);
    w.wolf_proto->drop.chance = 19;
    // Same chance, same pool, but no drop entry yet: this first death is the control for the one
    // below.
    make_corpse(w.ivan, wolf, 0);
    EXPECT_EQ(find(w.square->contents, 201005), nullptr) << "no drop_tc, no loot";

    drop_list_push(w.wolf_proto->drop, 0, ITEM_WEAR_FINGER);
    // A new wolf, because the first one has already been through make_corpse and lost its coins
    // and belongings.
    CHAR_DATA* second = w.add_mobile(w.wolf_proto, w.square);
    cap.take(w.ivan);
    make_corpse(w.ivan, second, 0);
    // The loot lies in the room beside the corpse, so the search goes through the square's list.
    OBJ_DATA* loot = find(w.square->contents, 201005);
    ASSERT_NE(loot, nullptr);
    EXPECT_TRUE(loot->extra_flags & ITEM_NOPUT);
    EXPECT_NE(cap.take(w.ivan).find("перед тобой."), std::string::npos);
}

TEST_F(CorpseTest, MoneyOfAMobileWithoutWealthIsLost)
{
    // The corpse is still made; the coins are simply taken from the wolf and turned into nothing.
    w.wolf_proto->wealth = 0;
    OBJ_DATA* corpse = make_corpse(w.ivan, wolf, 0);
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(money_in(corpse->contains), nullptr);
    EXPECT_EQ(wolf->gold, 0);
}

TEST_F(CorpseTest, LimitedAndShopObjectsNeverStayInTheCorpse)
{
    OBJ_DATA* sword = w.give_object(w.sword_proto, wolf);
    OBJ_DATA* stock = w.give_object(w.torch_proto, wolf);
    ASSERT_NE(sword, nullptr);
    stock->extra_flags |= ITEM_INVENTORY;
    OBJ_DATA* rotting = w.give_object(w.bag_proto, wolf);
    // Both flags belong to the death of the carrier: the object gets a short timer of 3 or 4 in
    // the corpse and loses the flags, so they do not act again later.
    rotting->extra_flags |= ITEM_ROT_DEATH | ITEM_VIS_DEATH;
    cap.take(w.ivan);

    OBJ_DATA* corpse = make_corpse(w.ivan, wolf, 0);

    // The limited sword lands in the room instead of the corpse, and Ivan is told of it, while the
    // shop's torch is destroyed.
    EXPECT_EQ(sword->in_room, w.square);
    EXPECT_NE(cap.take(w.ivan).find("падает перед тобой."), std::string::npos);
    EXPECT_FALSE(stock->valid);
    ASSERT_EQ(rotting->in_obj, corpse);
    EXPECT_GE(rotting->timer, 3);
    EXPECT_LE(rotting->timer, 4);
    EXPECT_EQ(rotting->extra_flags & (ITEM_ROT_DEATH | ITEM_VIS_DEATH), 0);
}

TEST_F(CorpseTest, ShopStockIsDestroyedEvenWithoutACorpse)
{
    // An undead wolf's ordinary torch would fall to the floor, as the UndeadBurnsAway row shows.
    // Shop stock must not slip out that way, so the test checks both the object and the floor.
    wolf->form_flags |= FORM_UNDEAD;
    OBJ_DATA* stock = w.give_object(w.torch_proto, wolf);
    stock->extra_flags |= ITEM_INVENTORY;
    EXPECT_EQ(make_corpse(w.ivan, wolf, 0), nullptr);
    EXPECT_FALSE(stock->valid);
    EXPECT_EQ(find(w.square->contents, w.torch_proto->vnum), nullptr);
}

TEST_F(CorpseTest, PlayerKillMakesTheTrophyWithItsExactTexts)
{
    // Equal groups of 3 allow looting, which the trophy records as "loot" among its keywords. The
    // next test leaves the groups alone and gets "noloot".
    w.ivan->pcdata->pk_group = 3;
    w.maria->pcdata->pk_group = 3;
    w.maria->pcdata->clan = w.clan;

    OBJ_DATA* corpse = make_corpse(w.ivan, w.maria, -2);

    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(corpse->value[4], 999);
    // Much longer than the 3 to 6 of a mobile's corpse.
    EXPECT_GE(corpse->timer, 100);
    EXPECT_LE(corpse->timer, 120);
    EXPECT_STREQ(corpse->owner, "Ivan") << "a player corpse names its killer";
    // A player is named twice, in Latin letters and in the Russian genitive, each between its own
    // colour marks. The "%d%%" of the long text below is left as it was.
    EXPECT_STREQ(corpse->short_descr, "труп||а|у||ом|е {EMaria{E{PМарии{P");
    EXPECT_STREQ(corpse->long_descr, "Здесь лежит труп {EMaria{E{PМарии{P, %d%% цел.");

    OBJ_DATA* finger = find(w.ivan->carrying, OBJ_VNUM_TROPHY);
    ASSERT_NE(finger, nullptr) << "the killer beside the corpse takes the finger";
    // The adjective and the noun each keep six case endings, so the finger can be declined as a
    // whole. The verb "убил" follows Ivan's sex.
    EXPECT_STREQ(finger->short_descr,
                 "{wзасушенн|ый|ого|ому|ый|ым|ом пал|ец|ьца|ьцу|ец|ьцем|ьце {W{EMaria{E{PМарии{P{w, которую убил и раздел {W{EIvan{E{PИван{P{w");
    // Keywords with a plus describe the killer and those with a minus the victim, each followed by
    // the clan: Ivan has none, Maria belongs to the Guardians.
    EXPECT_STREQ(finger->name, "finger trophy pkstat палец Ivan +Ivan +noclan loot Maria -Maria -Guardians");
    EXPECT_STREQ(finger->long_descr, "Чей-то засушенный палец лежит тут.");
    EXPECT_EQ(finger->value[2], int(w.maria->id));
    EXPECT_EQ(finger->value[4], 20);
    const std::string text = finger->description.c_str();
    // rfind with position 0 tests for a prefix. The time of death after it changes from run to
    // run, so the rest of the text is checked in pieces with find.
    EXPECT_EQ(text.rfind("{wПалец {W{EMaria{E{PМарии{P{w, убитой {W{EIvan{E{PИваном{P{w.\r\nВремя смерти: {W", 0), 0u) << text;
    EXPECT_NE(text.find("Жертва боролась до последней секунды.\r\n\r\n{W{EIvan{E{PИван{P{w, уровень 10, "), std::string::npos)
        << text;
    EXPECT_NE(text.find("Союзники {W{EIvan{E{PИвана{P{w:\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Союзники {W{EMaria{E{PМарии{P{w:\r\n"), std::string::npos) << text;

    EXPECT_EQ(w.ivan->pcdata->stats[0], 1);  // StatPCkilled
    EXPECT_EQ(w.maria->pcdata->stats[1], 1); // StatPCdeath
    EXPECT_EQ(w.square->area->players_killed_by_players, 1);
}

TEST_F(CorpseTest, TrophyOfAnIdleVictimTellsTheLagAndItsSeconds)
{
    // The idle time counts four to the second, and the remainder is dropped: 101 * 4 + 3 = 407,
    // and 407 / 4 gives 101. That number also tests the grammar, as it takes the singular
    // "секунду".
    w.maria->timer = 101 * 4 + 3;
    // The verb has to follow the killer's sex and become "убила", whatever the name looks like.
    w.ivan->sex = SEX_FEMALE;
    make_corpse(w.ivan, w.maria, -2);
    OBJ_DATA* finger = find(w.ivan->carrying, OBJ_VNUM_TROPHY);
    ASSERT_NE(finger, nullptr);
    EXPECT_STREQ(finger->short_descr,
                 "{wзасушенн|ый|ого|ому|ый|ым|ом пал|ец|ьца|ьцу|ец|ьцем|ьце {W{EMaria{E{PМарии{P{w, которую убила в лаге {W{EIvan{E{PИван{P{w");
    EXPECT_NE(std::string(finger->description.c_str())
                  .find("Жертва прекратила сопротивление за {W101{w секунду до смерти.\r\n"),
              std::string::npos);
    EXPECT_STREQ(finger->name, "finger trophy pkstat палец Ivan +Ivan +noclan noloot Maria -Maria -noclan");
}

TEST_F(CorpseTest, KillerElsewhereLeavesTheFingerInTheCorpse)
{
    // The corpse appears where the victim is, not where the killer stands. With Ivan out of reach,
    // the finger goes into the corpse instead of his inventory.
    w.maria->put_in_room(w.market, false);
    OBJ_DATA* corpse = make_corpse(w.ivan, w.maria, -2);
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(corpse->in_room, w.market);
    EXPECT_NE(find(corpse->contains, OBJ_VNUM_TROPHY), nullptr);
    EXPECT_EQ(find(w.ivan->carrying, OBJ_VNUM_TROPHY), nullptr);
}

TEST_F(CorpseTest, SuicideMakesNoTrophyAndCountsNoKill)
{
    // The same group that lets another player loot must not matter when killer and victim are the
    // same character.
    w.maria->pcdata->pk_group = 3;
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.maria);
    OBJ_DATA* corpse = make_corpse(w.maria, w.maria, -2);
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(find(corpse->contains, OBJ_VNUM_TROPHY), nullptr);
    EXPECT_EQ(torch->carried_by, w.maria) << "a suicide without adrenaline loots nothing";
    // The death counter is left alone too, not just the count of kills.
    EXPECT_EQ(w.maria->pcdata->stats[1], 0);
}

// The words of the killer taking the finger, by alignment and form.
struct FingerText {
    const char* name;
    int alignment;
    // When true, the killer is given the wolf's form before the kill.
    bool morphed;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const FingerText& row) { return out << row.name; }

// The rows sit on both sides of each limit: -350 is already evil and -349 still neutral, 349 is
// neutral and 350 already good. A beast has its own opening when evil, while a good beast shares
// the one of a good human form.
const FingerText finger_texts[] = {
    {"Evil", -350, false, "Кровожадно ухмыляясь, "},
    {"Neutral", -349, false, "Не моргнув глазом, "},
    {"StillNeutral", 349, false, "Не моргнув глазом, "},
    {"Good", 350, false, "Брезгливо поморщившись, "},
    {"EvilBeast", -1000, true, "Кровожадно оскалясь, "},
    {"GoodBeast", 1000, true, "Брезгливо поморщившись, "},
};

class FingerTextTest : public CorpseTest, public ::testing::WithParamInterface<FingerText> {};

TEST_P(FingerTextTest, FollowsTheKillersAlignmentAndForm)
{
    const FingerText& row = GetParam();
    // A third player is needed because the line is checked as bystanders see it, with the killer
    // in the third person.
    CHAR_DATA* onlooker = w.add_player("Petr", "Пётр||а|у|а|ом|е", SEX_MALE, 10, w.square);
    cap.attach(onlooker);
    w.ivan->alignment = row.alignment;
    if (row.morphed)
        w.ivan->form = w.wolf_proto;

    make_corpse(w.ivan, w.maria, -2);

    const std::string seen = cap.take(onlooker);
    // The opening must be the very first thing the onlooker receives, so any message sent before
    // it fails the row.
    EXPECT_EQ(seen.rfind(row.expected, 0), 0u) << seen;
    EXPECT_NE(seen.find(row.morphed ? "отгрызает палец Марии в качестве трофея." : "отрезает палец Марии в качестве трофея."),
              std::string::npos)
        << seen;
    // Takes the borrowed prototype off Ivan before the world is torn down. The checks above do not
    // end the test on failure, so this line is reached either way.
    w.ivan->form = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Alignments, FingerTextTest, ::testing::ValuesIn(finger_texts),
                         [](const ::testing::TestParamInfo<FingerText>& info) { return std::string(info.param.name); });

} // namespace
