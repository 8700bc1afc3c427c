// Death: who is credited with a kill, the death cry with its body parts and
// remains, the cry next door, and what becomes of a dead player or mobile.
#include "fight_death.h"

#include "comm.h"
#include "fight.h"
#include "mem.h"
#include "movement.h"
#include "objects.h"
#include "random.h"
#include "wiznet.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// Calls the steps of a death one at a time, then the whole of it, and checks the results in a
// small world with a fixed clock and fixed rolls. credited_killer, death_cry and make_body_part
// are tried directly on wolves and players; raw_kill then runs the full course, and its effects
// are read from the characters, the rooms, the log and the immortals' channels. Tests that expect
// the dead to wake in a death room must create those rooms first. Tests that loop over cases share
// one world, so each pass cleans up after itself.
constexpr int64_t FORM_EDIBLE_BIT = 0x1;
constexpr int64_t FORM_POISON_BIT = 0x2;
constexpr int64_t FORM_INSTANT_DECAY_BIT = 0x8;
constexpr int64_t FORM_INTANGIBLE_BIT = 0x800;
constexpr int64_t FORM_BLOB_BIT = 0x40000;
// The clock stands at this moment throughout a test, so times stamped during a death can be
// compared exactly.
constexpr int64_t DEATH_NOW = 1700000000;

// Used where the captured text may hold other lines besides the one of interest.
bool has_text(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The tiny world with a limbo area holding the body-part prototypes, the
// players watching, the clock and the random generator fixed.
class DeathTest : public ::testing::Test {
public:
    DeathTest() : saved_override_(random_override()), saved_time_(current_time)
    {
        // The override fixes rolls to one value; tests that need another outcome set their own,
        // and the destructor puts the earlier one back.
        random_seed(777, 888);
        random_set_override(0);
        current_time = DEATH_NOW;
        limbo = w.add_area("Limbo", "Лимб||а|у||ом|е", 1, 99);
        w.add_body_part_protos(limbo);
        for (CHAR_DATA* ch : {w.ivan, w.maria}) {
            cap.attach(ch);
            // With the clock standing at the same moment, no time has passed since they logged on.
            ch->pcdata->logon = DEATH_NOW; // newcomers
        }
    }
    ~DeathTest() override
    {
        random_set_override(saved_override_);
        current_time = saved_time_;
    }

    // The death rooms 5..20; returns room 5.
    ROOM_INDEX_DATA* death_room()
    {
        // Room 5 is added last only so that it can be returned. A test that skips this helper has
        // no recall room for its dead, which one test below relies on.
        for (int vnum = 6; vnum <= 20; ++vnum)
            w.add_room(limbo, vnum, "У врат смерти");
        return w.add_room(limbo, 5, "У врат смерти");
    }
    CHAR_DATA* wolf(ROOM_INDEX_DATA* room) { return w.add_mobile(w.wolf_proto, room); }
    static int count_in(ROOM_INDEX_DATA* room, int vnum)
    {
        int n = 0;
        // Only objects lying directly in the room are counted, not what a container holds. One
        // without a prototype adds nothing.
        for (OBJ_DATA* obj = room->contents; obj; obj = obj->next_content)
            n += obj->prototype && obj->prototype->vnum == vnum;
        return n;
    }

    TinyWorld w;
    OutputCapture cap;
    AREA_DATA* limbo = nullptr;

private:
    // Declared after the world, so they are read once it has been built; the destructor's body
    // puts them back before it is torn down.
    int saved_override_;
    int64_t saved_time_;
};

// ---------------------------------------------------------------------------
// The credited killer

struct Credit {
    CHAR_DATA* killer;
    CHAR_DATA* victim;
    CHAR_DATA* expected;
};
struct CreditCase {
    const char* name;
    std::function<Credit(DeathTest&)> setup;
};
void PrintTo(const CreditCase& c, std::ostream* os) { *os << c.name; }

class CreditTest : public DeathTest, public ::testing::WithParamInterface<CreditCase> {
public:
    // Makes a wolf in the square that serves the given master. The master link and the charm flag
    // are set together by hand, without going through any follow command.
    CHAR_DATA* servant_of(CHAR_DATA* master)
    {
        CHAR_DATA* pet = wolf(w.square);
        pet->master = master;
        pet->affected_by |= int64_t(AFF_CHARM);
        return pet;
    }
};

TEST_P(CreditTest, TheKillGoesToWhoEarnedIt)
{
    const Credit c = GetParam().setup(*this);
    EXPECT_EQ(credited_killer(c.killer, c.victim), c.expected);
    // The rows set fighting on one side only and by hand, so the links are cut here before the
    // characters are torn down.
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next)
        ch->fighting = nullptr;
}

const CreditCase credit_cases[] = {
    {"APlayerKillingIsCredited",
     [](DeathTest& t) {
         // The table is typed for the base fixture, but the test passes itself, so the object is
         // in fact a CreditTest and the cast gives access to servant_of.
         auto& s = static_cast<CreditTest&>(t);
         CHAR_DATA* victim = s.wolf(s.w.square);
         return Credit{s.w.ivan, victim, s.w.ivan};
     }},
    {"APetsKillGoesToItsMaster",
     [](DeathTest& t) {
         auto& s = static_cast<CreditTest&>(t);
         // Ivan does not fight here at all; owning the charmed killer is enough.
         CHAR_DATA* victim = s.wolf(s.w.square);
         return Credit{s.servant_of(s.w.ivan), victim, s.w.ivan};
     }},
    {"ACharmedVictimsMasterIsCredited",
     [](DeathTest& t) {
         auto& s = static_cast<CreditTest&>(t);
         // The victim's own master is credited, although a different wolf did the killing.
         CHAR_DATA* victim = s.servant_of(s.w.maria);
         return Credit{s.wolf(s.w.square), victim, s.w.maria};
     }},
    {"AMasterlessMobileYieldsToTheStrongestFighter",
     [](DeathTest& t) {
         auto& s = static_cast<CreditTest&>(t);
         // The killer is a wolf without a master, so the credit goes to one of the two players
         // fighting the victim, and Maria comes before Ivan.
         CHAR_DATA* victim = s.wolf(s.w.square);
         s.w.ivan->fighting = victim;
         s.w.maria->fighting = victim;
         return Credit{s.wolf(s.w.square), victim, s.w.maria};
     }},
    {"AServantFightingCountsAsItsMaster",
     [](DeathTest& t) {
         auto& s = static_cast<CreditTest&>(t);
         // Maria is not fighting herself. Her servant puts her into the comparison with Ivan, and
         // she wins it as in the row above.
         CHAR_DATA* victim = s.wolf(s.w.square);
         s.servant_of(s.w.maria)->fighting = victim;
         s.w.ivan->fighting = victim;
         return Credit{s.wolf(s.w.square), victim, s.w.maria};
     }},
    {"ADeadPlayersClansmanTakesNoCredit",
     [](DeathTest& t) {
         auto& s = static_cast<CreditTest&>(t);
         // With both players in one clan, Maria's fight with Ivan does not count, and the killing
         // wolf keeps the credit.
         s.w.ivan->pcdata->clan = s.w.maria->pcdata->clan = s.w.clan;
         s.w.maria->fighting = s.w.ivan;
         CHAR_DATA* killer = s.wolf(s.w.square);
         return Credit{killer, s.w.ivan, killer};
     }},
    {"AnotherClansPlayerTakesTheCredit",
     [](DeathTest& t) {
         auto& s = static_cast<CreditTest&>(t);
         // Only Ivan is put in the clan, so Maria is no clanmate of his and takes the credit from
         // the wolf.
         s.w.ivan->pcdata->clan = s.w.clan;
         s.w.maria->fighting = s.w.ivan;
         return Credit{s.wolf(s.w.square), s.w.ivan, s.w.maria};
     }},
    {"ABleedingMobileCreditsTheEnemyItRemembers",
     [](DeathTest& t) {
         auto& s = static_cast<CreditTest&>(t);
         // Killer and victim are the same wolf, as when a mobile bleeds to death. With nobody
         // fighting it, the name it remembers leads to Maria.
         CHAR_DATA* victim = s.wolf(s.w.square);
         set_text(victim->remember, "Maria");
         return Credit{victim, victim, s.w.maria};
     }},
    {"AFighterComesBeforeARememberedEnemy",
     [](DeathTest& t) {
         auto& s = static_cast<CreditTest&>(t);
         CHAR_DATA* victim = s.wolf(s.w.square);
         set_text(victim->remember, "Maria");
         // The wolf still remembers Maria, but Ivan is fighting it now, and a present fighter wins
         // over the memory.
         s.w.ivan->fighting = victim;
         return Credit{victim, victim, s.w.ivan};
     }},
    {"APlayersOwnDeathIsItsOwn",
     [](DeathTest& t) {
         auto& s = static_cast<CreditTest&>(t);
         return Credit{s.w.ivan, s.w.ivan, s.w.ivan};
     }},
    {"ACharmedPlayerDiesToItsMastersCredit",
     [](DeathTest& t) {
         auto& s = static_cast<CreditTest&>(t);
         // The same self-inflicted death as above, but the charm passes the credit to Maria, who
         // takes no part in a fight.
         s.w.ivan->master = s.w.maria;
         s.w.ivan->affected_by |= int64_t(AFF_CHARM);
         return Credit{s.w.ivan, s.w.ivan, s.w.maria};
     }},
    {"AMobileNobodyFightsKeepsTheCredit",
     [](DeathTest& t) {
         auto& s = static_cast<CreditTest&>(t);
         CHAR_DATA* killer = s.wolf(s.w.square);
         return Credit{killer, s.wolf(s.w.square), killer};
     }},
};
INSTANTIATE_TEST_SUITE_P(Death, CreditTest, ::testing::ValuesIn(credit_cases),
                         [](const ::testing::TestParamInfo<CreditCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// The death cry

TEST_F(DeathTest, EachFormDiesInItsOwnWayAndLeavesItsRemains)
{
    struct Case {
        const char* what;
        int64_t form;
        const char* text;
        // The number of the object that should be left in the room.
        int remains; // 0: nothing is left
    };
    // Where two forms are set, the undead one decides: undead with mist burns and leaves 56, not
    // the 59 of mist alone. Mist and blob leave the same remains but die with different words.
    // Instant decay keeps the ordinary cry and differs only in leaving 55.
    const Case cases[] = {
        {"undead", FORM_UNDEAD, "Волчица вспыхивает синим пламенем и сгорает.\r\n", 56},
        {"construct", FORM_CONSTRUCT, "Волчица падает и разваливается на куски.\r\n", 57},
        {"intangible", FORM_INTANGIBLE_BIT, "Волчица медленно растворяется в воздухе.\r\n", 58},
        {"mist", FORM_MIST, "Волчица исчезает.\r\n", 59},
        {"blob", FORM_BLOB_BIT, "Волчица лопается и растекается.\r\n", 59},
        {"undead before mist", FORM_UNDEAD | FORM_MIST, "Волчица вспыхивает синим пламенем и сгорает.\r\n", 56},
        {"plant", FORM_PLANT, "Волчица падает и замирает.\r\n", 0},
        {"instant decay", FORM_INSTANT_DECAY_BIT, "Волчица падает... и УМИРАЕТ.\r\n", 55},
        {"no parts to lose", 0, "Волчица падает... и УМИРАЕТ.\r\n", 0},
    };
    char_to_room(w.ivan, w.glade);
    char_to_room(w.maria, w.glade);
    random_set_override(1); // no blood
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* victim = wolf(w.glade);
        victim->form_flags = c.form;
        // Without body parts none can fly off, so what lies in the glade afterwards is the remains
        // alone.
        victim->parts = 0;
        cap.take(w.maria);
        death_cry(w.ivan, victim, false);
        // The whole text is compared, so a stray line about blood or a part would fail the case.
        EXPECT_EQ(cap.take(w.maria), c.text);
        // The total over all remains shows that nothing extra was left; the check below shows that
        // it is the right object.
        int left = 0;
        for (int vnum = 55; vnum <= 60; ++vnum)
            left += count_in(w.glade, vnum);
        EXPECT_EQ(left, c.remains ? 1 : 0);
        if (c.remains) {
            EXPECT_EQ(count_in(w.glade, c.remains), 1);
        }
        // The first object is destroyed until the list is empty, so each pass starts with a bare
        // glade and its count cannot include earlier remains.
        while (w.glade->contents)
            destroy_object(w.glade->contents);
        remove_char_from_world(victim);
    }
}

TEST_F(DeathTest, AForcedPartFliesWithItsMessageAndKeepsAStrayPercent)
{
    char_to_room(w.ivan, w.glade);
    char_to_room(w.maria, w.glade);
    CHAR_DATA* victim = wolf(w.glade);
    victim->form_flags = FORM_EDIBLE_BIT;
    // With the heart as the only part, the forced part can be nothing else.
    victim->parts = PART_HEART;
    random_set_override(1); // no blood, the shortest timer
    death_cry(w.ivan, victim, true);
    // The part's message comes before the cry itself.
    EXPECT_EQ(cap.take(w.maria), "Сердце волчицы вырвано из грудной клетки.\r\nВолчица падает... и УМИРАЕТ.\r\n");
    // The next lines read the first object in the room, so the test must stop here if the heart is
    // missing.
    ASSERT_EQ(count_in(w.glade, 13), 1);
    OBJ_DATA* heart = w.glade->contents;
    // The bars separate the case endings of the Russian noun. The percent sign followed by plain
    // text must come through the step that puts in the victim's name unchanged.
    EXPECT_STREQ(heart->short_descr, "сердц|е|а|у|е|ем|е волчицы (100% свежее)");
    EXPECT_STREQ(heart->long_descr, "Часть волчицы лежит здесь.");
    EXPECT_EQ(heart->timer, 4);
    EXPECT_EQ(heart->level, victim->level);
}

TEST_F(DeathTest, BloodAndPartsFlyOnlyBetweenAPlayerAndAMobile)
{
    struct Case {
        const char* what;
        bool mobile_victim;
        bool by_itself;
        bool blood;
    };
    const Case cases[] = {
        {"a player kills a mobile", true, false, true},
        {"a mobile bleeds to death", true, true, false},
        {"a player kills a player", false, false, false},
    };
    char_to_room(w.ivan, w.glade);
    char_to_room(w.maria, w.glade);
    // High enough for both blood and the heart where they are allowed, so a row without them fails
    // on who the fighters are and not on the roll.
    random_set_override(50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* victim = c.mobile_victim ? wolf(w.glade) : w.maria;
        victim->parts = PART_HEART;
        CHAR_DATA* killer = c.by_itself ? victim : w.ivan;
        cap.take(w.ivan);
        // The part is asked for by force in all three rows, yet the heart appears only where blood
        // does: force does not override the rule about who kills whom.
        death_cry(killer, victim, true);
        // Maria is the victim in one row and a bystander in the others, so the two captures are
        // joined and searched as one.
        const std::string seen = cap.take(w.ivan) + cap.take(w.maria);
        EXPECT_EQ(has_text(seen, "Брызги крови"), c.blood) << seen;
        EXPECT_EQ(count_in(w.glade, 13), c.blood ? 1 : 0);
        while (w.glade->contents)
            destroy_object(w.glade->contents);
        // Only wolves are made afresh for a pass. Maria survives the cry and is used again.
        if (c.mobile_victim)
            remove_char_from_world(victim);
    }
}

TEST_F(DeathTest, ABodyPartTakesTheVictimsNameAndItsFoodRules)
{
    struct Case {
        const char* what;
        int64_t form;
        int type;
        int poisoned;
    };
    const Case cases[] = {
        {"edible", FORM_EDIBLE_BIT, ITEM_FOOD, 0},
        {"poisonous", FORM_POISON_BIT, ITEM_FOOD, 1},
        {"neither", 0, ITEM_TRASH, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* victim = wolf(w.glade);
        victim->form_flags = c.form;
        OBJ_DATA* heart = make_body_part(victim, 13);
        // The part is destroyed by the test itself, since it is made without being put in a room.
        ASSERT_TRUE(heart);
        EXPECT_EQ(heart->item_type, c.type);
        EXPECT_EQ(heart->value[3], c.poisoned);
        EXPECT_EQ(heart->value[4], 0);
        // A range and not one value: a part lasts from 4 to 7, both included.
        EXPECT_GE(heart->timer, 4);
        EXPECT_LE(heart->timer, 7);
        destroy_object(heart);
        remove_char_from_world(victim);
    }
    // Set before the head is made, because the part takes its level from the victim.
    w.ivan->level = 33;
    OBJ_DATA* head = make_body_part(w.ivan, 12);
    ASSERT_TRUE(head);
    // The head carries the player's name in two forms, one in Latin letters and one in the Russian
    // genitive, each between its own pair of marks.
    EXPECT_STREQ(head->short_descr, "част|ь|и|и|ь|ью|и {EIvan{E{PИвана{P");
    // A player's part records whose it was by the player's id.
    EXPECT_EQ(head->value[2], int(w.ivan->id));
    EXPECT_EQ(head->value[4], 2);
    EXPECT_EQ(head->level, 33);
    destroy_object(head);
    // The caller gets null when the prototype is missing, so the result has to be checked before
    // use.
    EXPECT_EQ(make_body_part(w.ivan, 98), nullptr); // no such prototype
}

TEST_F(DeathTest, TheCryIsHeardNextDoorAndTheBodyStaysPut)
{
    // The glade lies east of the market and south of the thicket.
    CHAR_DATA* petr = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 10, w.market);
    cap.attach(petr);
    char_to_room(w.maria, w.thicket);
    char_to_room(w.ivan, w.glade);
    CHAR_DATA* victim = wolf(w.glade);
    // Olga stands in the square, out of earshot, and must hear nothing at all.
    CHAR_DATA* far = w.add_player("Olga", "Ольг|а|и|е|у|ой|е", SEX_FEMALE, 10, w.square);
    cap.attach(far);
    death_cry(w.ivan, victim, false);
    const char* cry = "Ты слышишь чей-то предсмертный вопль.\r\n";
    EXPECT_EQ(cap.take(w.maria), cry);
    EXPECT_EQ(cap.take(petr), cry);
    // Ivan is in the room of the death and sees it, so the distant cry must not reach him as well.
    EXPECT_FALSE(has_text(cap.take(w.ivan), "вопль"));
    EXPECT_EQ(cap.take(far), "");
    // A cry that moved the victim through the neighbouring rooms and did not bring it back would
    // fail here.
    EXPECT_EQ(victim->in_room, w.glade);
}

// ---------------------------------------------------------------------------
// After the death

TEST_F(DeathTest, ADeadPlayerWakesInTheDeathRoomStripped)
{
    ROOM_INDEX_DATA* room5 = death_room();
    CHAR_DATA* killer = wolf(w.square);
    CHAR_DATA* ivan = w.ivan;
    // From here on the player is given a fight, an affect, negative hit points, delays and
    // conditions, each of which differs from what is expected afterwards, so that a field left
    // alone is noticed.
    begin_fighting(killer, ivan);
    ivan->affected_by |= int64_t(AFF_BLIND);
    ivan->hit = -12;
    ivan->mana = ivan->move = 80;
    ivan->wait = ivan->daze = 20;
    ivan->pcdata->condition[COND_DRUNK] = 5;
    ivan->pcdata->condition[COND_FULL] = 40;
    ivan->pcdata->condition[COND_THIRST] = 2;
    ivan->pcdata->condition[COND_HUNGER] = 3;
    ivan->last_fight_time = DEATH_NOW;

    // Filled in by raw_kill with who may loot; other tests pass null because they do not need the
    // answer.
    CHAR_DATA* looter = nullptr;
    raw_kill(killer, ivan, &looter);

    EXPECT_EQ(looter, killer);
    // A player's record outlives the death, unlike a mobile's.
    EXPECT_TRUE(ivan->valid);
    EXPECT_EQ(ivan->in_room, room5);
    EXPECT_EQ(ivan->hit, 1);
    EXPECT_EQ(ivan->mana, 1);
    EXPECT_EQ(ivan->move, 1);
    EXPECT_EQ(ivan->affected_by, 0);
    EXPECT_EQ(ivan->position, POS_STANDING);
    EXPECT_EQ(ivan->wait, 0);
    EXPECT_EQ(ivan->daze, 0);
    EXPECT_EQ(ivan->last_fight_time, -1);
    EXPECT_EQ(ivan->fighting, nullptr);
    EXPECT_EQ(killer->fighting, nullptr);
    // Indexed by condition number, so the order must follow the COND_ constants and there must be
    // one entry for each up to MAX_CONDITIONS. Drunkenness of 5 and fullness of 40 drop to 0,
    // while thirst and hunger are raised from 2 and 3.
    const int conditions[] = {0, 0, 12, 24};
    for (int i = 0; i < MAX_CONDITIONS; ++i)
        EXPECT_EQ(ivan->pcdata->condition[i], conditions[i]) << i;
    EXPECT_EQ(ivan->pcdata->last_death, DEATH_NOW);
    EXPECT_TRUE(has_text(cap.take(ivan), "Ты убит!!"));
    EXPECT_TRUE(has_text(cap.take(w.maria), "Иван падает... и УМИРАЕТ."));
}

TEST_F(DeathTest, TheDeadReturnToTheirClanOrADeathRoom)
{
    struct Case {
        const char* what;
        std::function<void(DeathTest&)> setup;
        int vnum;
    };
    const Case cases[] = {
        {"a newcomer", [](DeathTest&) {}, 5},
        {"a seasoned player",
         [](DeathTest& t) {
             // 400 hours in seconds. A seasoned player's room is drawn from the death rooms, and
             // the fixed roll of 12 selects room 12; the newcomer goes to 5.
             t.w.ivan->pcdata->played = 400 * 3600;
             random_set_override(12);
         },
         12},
        {"a clan member",
         [](DeathTest& t) {
             t.w.ivan->pcdata->clan = t.w.clan;
             // A clan's recall room goes before the death rooms; without one, as in the last row,
             // the member is treated like anybody else.
             t.w.clan->recall_room = t.w.altar;
         },
         3054},
        {"a clan without a recall room", [](DeathTest& t) { t.w.ivan->pcdata->clan = t.w.clan; }, 5},
    };
    death_room();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup(*this);
        raw_kill(w.ivan, w.ivan, nullptr);
        // The room's number is read next, so a player left in no room must stop the test.
        ASSERT_TRUE(w.ivan->in_room);
        EXPECT_EQ(w.ivan->in_room->vnum, c.vnum);
        // The setups change the player, the clan and the roll, all shared by the cases, so each is
        // put back before the next one runs.
        char_to_room(w.ivan, w.square);
        w.ivan->pcdata->played = 0;
        w.ivan->pcdata->clan = nullptr;
        w.clan->recall_room = nullptr;
        random_set_override(0);
    }
}

TEST_F(DeathTest, APetMournsItsDeadOwner)
{
    struct Case {
        const char* what;
        // The owner's sex chooses the Russian endings in the pet's new description.
        int owner_sex;
        const char* long_descr;
    };
    const Case cases[] = {
        {"master", SEX_MALE, "Волчица горюет тут о своём погибшем хозяине...{x"},
        {"mistress", SEX_FEMALE, "Волчица горюет тут о своей погибшей хозяйке...{x"},
    };
    death_room();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* owner = w.ivan;
        owner->sex = c.owner_sex;
        CHAR_DATA* pet = wolf(w.square);
        owner->set_pet(pet);
        // Both directions of the bond are set, and both must be cut by the owner's death.
        pet->master = owner;
        raw_kill(owner, owner, nullptr);
        EXPECT_STREQ(pet->long_descr, c.long_descr);
        EXPECT_EQ(owner->pet, nullptr);
        EXPECT_EQ(pet->master, nullptr);
        // The owner is moved away by his death, but the pet stays where it stood.
        EXPECT_EQ(pet->in_room, w.square);
        remove_char_from_world(pet);
        // The death took the owner elsewhere, so he is brought back for the second case.
        char_to_room(owner, w.square);
    }
}

TEST_F(DeathTest, AMissingRecallRoomIsLoggedAndTheTempleTakesThePlayer)
{
    LogCapture log;
    // No death rooms were made, so the destination cannot be found. The player still ends up in a
    // real room, and with his 1 hit point.
    raw_kill(w.ivan, w.ivan, nullptr);
    EXPECT_TRUE(has_text(log.text(), "Cannot transfer char to non-existence! May be it is not exist? :)")) << log.text();
    EXPECT_EQ(w.ivan->in_room, w.temple);
    EXPECT_EQ(w.ivan->hit, 1);
}

TEST_F(DeathTest, APlayersDeathIsLoggedWithBothClans)
{
    death_room();
    w.ivan->pcdata->clan = w.clan;
    CHAR_DATA* killer = wolf(w.square);
    WiznetListener deaths(WIZ_DEATHS);
    WiznetListener mobdeaths(WIZ_MOBDEATHS);
    LogCapture log;
    raw_kill(killer, w.ivan, nullptr);
    // The mobile's brackets are empty, while a player without a clan is shown as noclan, as the
    // second death below shows.
    EXPECT_TRUE(has_text(log.text(), "{WIvan{x(Guardians{x) {wkilled by {wволчица wolf{x({x) {win 3002.")) << log.text();
    EXPECT_TRUE(has_text(deaths.take(), "killed by"));
    // A player's death must be announced on the channel for deaths and stay off the one for
    // mobiles.
    EXPECT_EQ(mobdeaths.take(), "");

    // A fresh capture, so that the second check cannot be met by the line of the first death.
    log = LogCapture();
    raw_kill(w.maria, w.maria, nullptr);
    EXPECT_TRUE(has_text(log.text(), "{WMaria{x(noclan{x) {wkilled by {WMaria{x(noclan{x) {win 3002.")) << log.text();
    EXPECT_TRUE(has_text(cap.take(w.maria), "Ты умерла."));
}

TEST_F(DeathTest, ADeadMobileLeavesTheWorldAndItsKillIsCounted)
{
    CHAR_DATA* victim = wolf(w.square);
    begin_fighting(w.ivan, victim);
    // Read after the wolf is made, so the number includes it and must fall by exactly one.
    const int live = w.wolf_proto->count;
    WiznetListener deaths(WIZ_DEATHS);
    WiznetListener mobdeaths(WIZ_MOBDEATHS);
    LogCapture log;
    CHAR_DATA* looter = nullptr;
    raw_kill(w.ivan, victim, &looter);
    EXPECT_EQ(looter, w.ivan);
    EXPECT_FALSE(victim->valid);
    EXPECT_EQ(w.wolf_proto->count, live - 1);
    // The world is new for this test, so this is the first kill counted on the prototype.
    EXPECT_EQ(w.wolf_proto->killed, 1);
    EXPECT_EQ(w.ivan->fighting, nullptr);
    // Walks the room's own list, where a mobile that was marked invalid but not taken out would
    // still turn up.
    for (CHAR_DATA* ch = w.square->people; ch; ch = ch->next_in_room)
        EXPECT_NE(ch, victim);
    // Only a player's death is written to the log; the immortals hear of
    // both on their own channels.
    EXPECT_FALSE(has_text(log.text(), "killed by")) << log.text();
    EXPECT_TRUE(has_text(mobdeaths.take(), "killed by"));
    EXPECT_EQ(deaths.take(), "");
}

TEST_F(DeathTest, StarvingToDeathKeepsWhatThePlayerCarries)
{
    ROOM_INDEX_DATA* room5 = death_room();
    OBJ_DATA* torch = w.give_object(w.torch_proto, w.maria);
    ASSERT_TRUE(torch);
    // There is no killer to name here. The player gets the same text as one who dies by her own
    // hand, and wakes in the newcomers' room with the torch still on her.
    raw_kill_keep_inventory(w.maria);
    EXPECT_EQ(w.maria->in_room, room5);
    EXPECT_EQ(torch->carried_by, w.maria);
    EXPECT_TRUE(torch->valid);
    EXPECT_TRUE(has_text(cap.take(w.maria), "Ты умерла."));
}

} // namespace
