// Who may attack whom, the crowd around a victim, the engagement and the
// bookkeeping of an attack.
#include "comm.h"
#include "events.h"
#include "fight.h"
#include "fight_rules.h"
#include "group.h"
#include "mem.h"
#include "movement.h"
#include "mudstate.h"
#include "random.h"
#include "script_value.h"
#include "service_standins.h"
#include "skills.h"
#include "support/output_capture.h"
#include "std/scoped_value.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// The fixture freezes current_time at this moment, so the tests can write the end of an adrenaline
// as RULES_NOW plus seconds and compare last_fight_time with it exactly.
constexpr int64_t RULES_NOW = 1700000000;

// A mobile's connection shows names in colour.
std::string without_escapes(std::string text)
{
    // Each pass cuts from the escape character through the next 'm' and searches again from the
    // start. In "\x1B[1;31mИван" the escape is at 0 and the 'm' at 6, so 7 bytes go and "Иван"
    // remains.
    for (size_t at; (at = text.find('\x1B')) != std::string::npos;)
        text.erase(at, text.find('m', at) - at + 1);
    return text;
}

// Ivan (level 10) and Maria (12) in the square with connections, both
// taking part in player killing, Maria no longer damned; an arena room and
// a safe room beside. Every process-wide value a test touches comes back.
class FightRulesTest : public ::testing::Test {
public:
    // The ScopedValue members save the four globals. Three of them also get a starting value here,
    // while mud_state is only remembered. The world is a member declared earlier, so it is built
    // before the time is frozen.
    FightRulesTest()
        : time_(current_time, RULES_NOW), outcome_(attack_outcome, 0), master_(ordering_master, nullptr),
          state_(mud_state)
    {
        random_set_override(0);
        ivan = w.ivan;
        maria = w.maria;
        // Damnation would bend the rules under test: a damned victim may be attacked across the
        // level gap, and attacking one does not damn the attacker.
        maria->pcdata->undamn();
        for (CHAR_DATA* ch : {ivan, maria}) {
            // With a status of 0 on either side an attack between players is refused outside an
            // arena, which would hide the rules tested later in the order.
            ch->pcdata->pk_status = 1;
            // A player without a connection counts as link-dead and may not be attacked, so the
            // capture is needed even where a test reads no text.
            cap.attach(ch);
        }
        arena = w.add_room(w.city, 3060, "Арена");
        arena->room_flags |= ROOM_FREE_KILL;
        shrine = w.add_room(w.city, 3061, "Часовня");
        shrine->room_flags |= ROOM_SAFE;
    }
    // The forced roll is no ScopedValue and has to be put back by hand. Doing it in the destructor
    // covers a test that a failed ASSERT leaves early.
    ~FightRulesTest() override { random_set_override(0); }

    // Makes another fighter on Maria's level, 12, so that the level range does not interfere. He
    // is connected and takes part in player killing; a test that wants a link-dead player calls
    // w.add_player itself instead.
    CHAR_DATA* player(const char* name, const char* rus_name, int size = 2)
    {
        CHAR_DATA* ch = w.add_player(name, rus_name, SEX_MALE, 12, w.square);
        ch->pcdata->pk_status = 1;
        ch->size = size;
        cap.attach(ch);
        return ch;
    }
    // The mobile has no connection. A test that wants to read what it is told has to attach a
    // capture to it first.
    CHAR_DATA* wolf(int size = 2)
    {
        CHAR_DATA* mob = w.add_mobile(w.wolf_proto, w.square);
        mob->size = size;
        return mob;
    }
    // The mobile becomes the pet of the master.
    static void tame(CHAR_DATA* mob, CHAR_DATA* master)
    {
        // Both pointers and both flags are set together, so that the rules find a follower who is
        // charmed, is a pet and has a master to ask.
        mob->master = mob->leader = master;
        mob->affected_by |= int64_t(AFF_CHARM);
        mob->act |= ACT_PET;
    }

    // Members are destroyed in reverse order, so the world declared first goes last, after the
    // capture that is attached to its characters.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* ivan = nullptr;
    // Not a constant of the fixture: EngageVictimResults points it at a wolf for some rows and
    // puts it back afterwards.
    CHAR_DATA* maria = nullptr;
    ROOM_INDEX_DATA* arena = nullptr;
    ROOM_INDEX_DATA* shrine = nullptr;

private:
    ScopedValue<int64_t> time_;
    ScopedValue<int> outcome_;
    ScopedValue<CHAR_DATA*> master_;
    ScopedValue<int64_t> state_;
};

// ---------------------------------------------------------------------------
// Permission

TEST_F(FightRulesTest, AttackForbiddenFollowsTheRulesInOrder)
{
    // A row prepares the world and names the pair; the loop below then checks both the verdict and
    // the exact text. Rows with the same verdict are told apart by the text, which shows which
    // rule answered first.
    struct Case {
        const char* what;
        // Returns the attacker and the victim; sets up the rest.
        std::function<std::pair<CHAR_DATA*, CHAR_DATA*>(FightRulesTest&)> setup;
        bool forbidden;
        const char* reads; // the attacker, or the victim when it is the pet's master
        // Handed to attack_forbidden as its third argument. In the rows below 1 suppresses the
        // text, and 2 makes the attacker's own room count as well.
        int flags = 0;
    };
    const Case cases[] = {
        {"a safe room", [](FightRulesTest& t) { t.w.square->room_flags |= ROOM_SAFE; return std::pair(t.ivan, t.maria); },
         true, "Не в этой комнате.\r\n"},
        {"a god even in a safe room",
         [](FightRulesTest& t) {
             // The room alone would refuse, as in the row before, so a pass here shows that the
             // god's exemption comes ahead of the safe room.
             t.w.square->room_flags |= ROOM_SAFE;
             t.ivan->level = t.ivan->trust = 110;
             return std::pair(t.ivan, t.maria);
         },
         false, ""},
        {"a safe room of the attacker alone",
         [](FightRulesTest& t) {
             // Maria stays in the square, which is not safe. Without flag 2 the safe room around
             // the attacker does not stop him.
             t.ivan->put_in_room(t.shrine, false);
             return std::pair(t.ivan, t.maria);
         },
         false, ""},
        {"the attacker's room tested",
         [](FightRulesTest& t) {
             // The same places as in the row before; flag 2 alone turns the verdict round.
             t.ivan->put_in_room(t.shrine, false);
             return std::pair(t.ivan, t.maria);
         },
         true, "Не в этой комнате.\r\n", 2},
        {"silently", [](FightRulesTest& t) { t.w.square->room_flags |= ROOM_SAFE; return std::pair(t.ivan, t.maria); },
         true, "", 1},
        {"a trainer",
         [](FightRulesTest& t) {
             CHAR_DATA* trainer = t.wolf();
             trainer->act |= ACT_TRAIN;
             return std::pair(t.ivan, trainer);
         },
         true, "Боги этого не одобрят.\r\n"},
        {"a money changer attacks nobody",
         [](FightRulesTest& t) {
             // Here the flag sits on the attacker, while the trainer above is protected as a
             // victim. Both get the same text.
             CHAR_DATA* changer = t.wolf();
             changer->act |= ACT_CHANGER;
             return std::pair(changer, t.ivan);
         },
         true, "Боги этого не одобрят.\r\n"},
        {"a masterless mobile attacks a player", [](FightRulesTest& t) { return std::pair(t.wolf(), t.ivan); }, false,
         ""},
        {"a charmed pet without an order",
         [](FightRulesTest& t) {
             // Ivan is in the room, so the refusal can name him as the one who forbids it. The
             // next row moves him away and gets the impersonal text.
             CHAR_DATA* pet = t.wolf();
             tame(pet, t.ivan);
             return std::pair(pet, t.maria);
         },
         true, "Иван запрещает тебе нападать без приказа.\r\n"},
        {"a charmed pet away from its master",
         [](FightRulesTest& t) {
             CHAR_DATA* pet = t.wolf();
             tame(pet, t.ivan);
             t.ivan->put_in_room(t.arena, false);
             return std::pair(pet, t.maria);
         },
         true, "Тебе не хочется нападать без приказа.\r\n"},
        {"a charmed pet against its master",
         [](FightRulesTest& t) {
             // The master as victim has a text of his own, checked ahead of the missing order,
             // which would refuse this pet as well.
             CHAR_DATA* pet = t.wolf();
             tame(pet, t.ivan);
             return std::pair(pet, t.ivan);
         },
         true, "Но ведь Иван - твой любимый хозяин!\r\n"},
        {"a charmed pet on its master's order",
         [](FightRulesTest& t) {
             CHAR_DATA* pet = t.wolf();
             tame(pet, t.ivan);
             // The order comes from the pet's own master, which lifts the ban on attacking
             // unasked. The rules after it still apply, and Ivan and Maria pass them.
             ordering_master = t.ivan;
             return std::pair(pet, t.maria);
         },
         false, ""},
        {"ordered against its master",
         [](FightRulesTest& t) {
             CHAR_DATA* pet = t.wolf();
             tame(pet, t.ivan);
             // Somebody else gives the order and the victim is the master. The text then speaks to
             // the victim, so the loop reads it from Ivan and not from the pet.
             ordering_master = t.maria;
             return std::pair(pet, t.ivan);
         },
         true, "Волчица слишком сильно любит тебя, чтобы причинить вред.\r\n"},
        {"one group",
         [](FightRulesTest& t) {
             group_add_member(t.ivan, t.maria);
             return std::pair(t.ivan, t.maria);
         },
         true, "Нельзя напасть на того, кто с тобой в одной группе.\r\n"},
        {"a link-dead victim",
         [](FightRulesTest& t) {
             // Made through the world and not through player(), so no capture is attached and his
             // desc stays null: that is what makes him link-dead.
             CHAR_DATA* gone = t.w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 12, t.w.square);
             gone->pcdata->pk_status = 1;
             return std::pair(t.ivan, gone);
         },
         true, "Игрок в лостлинке, нападение запрещено.\r\n"},
        {"a link-dead victim still excited",
         [](FightRulesTest& t) {
             CHAR_DATA* gone = t.w.add_player("Oleg", "Олег||а|у|а|ом|е", SEX_MALE, 12, t.w.square);
             gone->pcdata->pk_status = 1;
             // An adrenaline with 60 seconds left keeps the victim open to attack, so dropping the
             // connection in the middle of a fight gives no shelter.
             gone->pcdata->strong_adrenaline_end = RULES_NOW + 60;
             return std::pair(t.ivan, gone);
         },
         false, ""},
        {"an attacker outside player killing",
         [](FightRulesTest& t) {
             t.ivan->pcdata->pk_status = 0;
             return std::pair(t.ivan, t.maria);
         },
         true, "Тебе нельзя нападать на игроков.\r\n"},
        {"a victim outside player killing",
         [](FightRulesTest& t) {
             t.maria->pcdata->pk_status = 0;
             return std::pair(t.ivan, t.maria);
         },
         true, "Мария не участвует в поединках, оставь её в покое.\r\n"},
        {"the pet of a player outside player killing",
         [](FightRulesTest& t) {
             // The master's status protects the pet too, with a text about the pet.
             t.maria->pcdata->pk_status = 0;
             CHAR_DATA* pet = t.wolf();
             tame(pet, t.maria);
             return std::pair(t.ivan, pet);
         },
         true, "Но волчица выглядит очень мило и добродушно...\r\n"},
        {"level 50 against 44",
         [](FightRulesTest& t) {
             // The difference is 6 and the gap for these levels is 4, so the attack is refused.
             // The next row uses 48, where the difference of 4 just fits.
             t.ivan->level = 50;
             t.maria->level = 44;
             return std::pair(t.ivan, t.maria);
         },
         true, "Докучай кому-нибудь своего размера.\r\n"},
        {"level 48 against 44", [](FightRulesTest& t) {
             t.ivan->level = 48;
             t.maria->level = 44;
             return std::pair(t.ivan, t.maria);
         },
         false, ""},
        {"a damned victim far below",
         [](FightRulesTest& t) {
             t.ivan->level = 50;
             t.maria->level = 44;
             // The same levels that were refused two rows earlier: damnation takes the level range
             // away.
             t.maria->pcdata->damn();
             return std::pair(t.ivan, t.maria);
         },
         false, ""},
        {"an enemy far below who attacked first",
         [](FightRulesTest& t) {
             t.ivan->level = 50;
             t.maria->level = 44;
             // The list of remembered names belongs to the attacker. Maria's name in it gives Ivan
             // the right to pay back across the gap.
             set_text(t.ivan->remember, "Maria");
             return std::pair(t.ivan, t.maria);
         },
         false, ""},
        {"an arena lets anyone fight",
         [](FightRulesTest& t) {
             // Neither takes part in player killing, which would refuse them elsewhere. Both have
             // to stand in the arena; the next row leaves Ivan outside and is refused.
             t.ivan->pcdata->pk_status = t.maria->pcdata->pk_status = 0;
             t.ivan->put_in_room(t.arena, false);
             t.maria->put_in_room(t.arena, false);
             return std::pair(t.ivan, t.maria);
         },
         false, ""},
        {"into an arena from outside",
         [](FightRulesTest& t) {
             t.ivan->pcdata->pk_status = t.maria->pcdata->pk_status = 0;
             t.maria->put_in_room(t.arena, false);
             return std::pair(t.ivan, t.maria);
         },
         true, "Сперва тоже выйди на арену, как и твой противник.\r\n"},
        {"a wizard-invisible victim",
         [](FightRulesTest& t) {
             // The refusal is without a text, so an attacker gets no hint that somebody unseen is
             // there.
             t.maria->pcdata->invis_level = 102;
             return std::pair(t.ivan, t.maria);
         },
         true, ""},
        {"a tournament player",
         [](FightRulesTest& t) {
             // Ivan alone is enlisted and Maria stays outside. The expected text mixes Latin
             // letters into the Russian words, as in "Hо" and "туpниpе", so retyping it in
             // Cyrillic would break the exact comparison.
             enlist_in_war({t.ivan}, 0x80);
             return std::pair(t.ivan, t.maria);
         },
         true, "Hо ты участвуешь в туpниpе!\r\n"},
        {"war enemies far apart",
         [](FightRulesTest& t) {
             // Ivan is 18 levels above Maria. The refusal names the size and not his status of 0,
             // so between war enemies, even in an arena, it is the level range that decides here.
             enlist_in_war({t.ivan, t.maria}, 0);
             t.ivan->pcdata->pk_status = 0;
             t.ivan->level = 30;
             t.maria->put_in_room(t.arena, false);
             t.ivan->put_in_room(t.arena, false);
             return std::pair(t.ivan, t.maria);
         },
         true, "Докучай кому-нибудь своего размера.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before the setup, so a row that made the square safe is undone by the row after
        // it.
        w.square->room_flags &= ~ROOM_SAFE;
        auto [ch, victim] = c.setup(*this);
        // A refusal normally goes to the attacker. Only an ordered pet sent against its own master
        // makes the victim the reader, see "ordered against its master".
        CHAR_DATA* reader = ordering_master && victim == ch->master ? victim : ch;
        // This catches the wolves, which come without a connection. It never touches a link-dead
        // victim, who is not the reader in his rows, so he stays link-dead.
        if (!reader->desc)
            cap.attach(reader);
        EXPECT_EQ(attack_forbidden(ch, victim, c.flags), c.forbidden);
        EXPECT_EQ(without_escapes(cap.take(reader)), c.reads);
        // Undo what the row changed.
        ordering_master = nullptr;
        // The wars of the last rows have to end here, or their rules would reach into the rows
        // that follow. The wolves and link-dead players of earlier rows do stay in the square
        // until the test is over.
        end_wars();
        group_leave_all(maria, nullptr, nullptr, nullptr);
        for (CHAR_DATA* p : {ivan, maria}) {
            p->put_in_room(w.square, false);
            p->pcdata->pk_status = 1;
            p->pcdata->invis_level = 0;
            p->pcdata->undamn();
            set_text(p->remember, "");
            p->trust = 0;
        }
        ivan->level = 10;
        maria->level = 12;
        cap.take(maria);
    }
}

// An ordered follower's refusal reaches the one who gave the order while
// the ordered bit is set and he has a connection.
TEST_F(FightRulesTest, RefusalsOfAnOrderGoToItsGiver)
{
    // The pet's master gives the order, so the charm rules let it through and the same
    // player-killing refusal comes up in each row. Only the one who reads it changes.
    struct Case {
        const char* what;
        bool ordered_bit;
        bool giver_connected;
        bool giver_reads;
    };
    const Case cases[] = {
        {"ordered", true, true, true},
        {"no ordered bit", false, true, false},
        {"the giver link-dead", true, false, false},
    };
    const char* const refusal = "Тебе нельзя нападать на игроков.\r\n";
    CHAR_DATA* petr = player("Petr", "Пётр||а|у|а|ом|е");
    // This is what produces the refusal: the pet is held to the status of its master, who takes no
    // part in player killing.
    petr->pcdata->pk_status = 0;
    CHAR_DATA* pet = wolf();
    tame(pet, petr);
    // The pet needs a connection of its own, since two of the three rows expect the text to fall
    // back to it.
    cap.attach(pet);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bit is set or cleared explicitly in each row, so no row depends on the one before.
        // The fixture restores mud_state at the end.
        mud_state = c.ordered_bit ? (mud_state | MUD_ORDERED) : (mud_state & ~MUD_ORDERED);
        DESCRIPTOR_DATA* connection = petr->desc;
        if (!c.giver_connected)
            petr->desc = nullptr;
        {
            // The order is in force only within this block, and refusal_recipient has to be asked
            // while it lasts, since it depends on ordering_master.
            ScopedValue<CHAR_DATA*> order(ordering_master, petr);
            EXPECT_TRUE(attack_forbidden(pet, maria, 0));
            EXPECT_EQ(refusal_recipient(pet), c.giver_reads ? petr : pet);
        }
        // The connection returns before the text is taken, so that Petr's capture can also be
        // checked for silence in the link-dead row.
        petr->desc = connection;
        EXPECT_EQ(cap.take(petr), c.giver_reads ? refusal : "");
        EXPECT_EQ(cap.take(pet), c.giver_reads ? "" : refusal);
    }
}

// The gap grows with the levels: 4 at 44, 6 at 64 and 8 at 92. The limit itself is included: 70
// against 64 differs by 6 and passes, 71 differs by 7 and does not.
TEST_F(FightRulesTest, LevelGapAndRange)
{
    struct Case {
        int a, b;
        int gap;
        // One way, only an attacker who is too high is refused: 10 against 30 is -20, which is
        // below 4. Both ways the distance of 20 counts and is too much.
        bool one_way, both_ways;
    };
    const Case cases[] = {
        {50, 44, 4, false, false}, {48, 44, 4, true, true},  {10, 30, 4, true, false},
        {70, 64, 6, true, true},   {71, 64, 6, false, false}, {100, 92, 8, true, true}, {101, 92, 8, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " against " + std::to_string(c.b));
        EXPECT_EQ(level_gap(c.a, c.b), c.gap);
        EXPECT_EQ(levels_in_range(c.a, c.b, false), c.one_way);
        EXPECT_EQ(levels_in_range(c.a, c.b, true), c.both_ways);
    }
    ivan->level = 50;
    maria->level = 20;
    EXPECT_FALSE(in_level_range(ivan, maria, false));
    // With this flag the war lifts the range altogether: 50 against 20 passes even when both
    // directions are checked.
    enlist_in_war({ivan, maria}, 0x40);
    EXPECT_TRUE(in_level_range(ivan, maria, true)) << "a war without the range";
}

// ---------------------------------------------------------------------------
// The crowd

// Attackers of the sizes given fight Maria (medium); Ivan, a player, or a
// mobile tries to join with the roll forced.
TEST_F(FightRulesTest, TheCrowdKeepsLateAttackersOut)
{
    // A roll up to the chance gets through and a higher one is kept out, so most chances are
    // pinned from both sides, such as 74 and 75. For three medium mobiles 300 / 3 / 3 is 33,
    // doubled for a player to 66. Eight are a case apart with no chance at all, though nine leave
    // 6.
    struct Case {
        const char* what;
        // The two lists together must name at least one attacker, because the loop makes the first
        // of them Maria's opponent.
        std::vector<int> players; // sizes
        std::vector<int> mobiles;
        bool mobile_joins;
        int roll;
        bool kept_out;
    };
    const Case cases[] = {
        {"medium and large players: 74 passes", {2, 3}, {}, false, 74, false},
        {"medium and large players: 75 is kept out", {2, 3}, {}, false, 75, true},
        {"a mobile has half the chance", {2, 3}, {}, true, 37, false},
        {"a mobile on 38", {2, 3}, {}, true, 38, true},
        {"three mobiles", {}, {2, 2, 2}, false, 66, false},
        {"three mobiles on 67", {}, {2, 2, 2}, false, 67, true},
        {"eight of her size keep everyone out", {}, {2, 2, 2, 2, 2, 2, 2, 2}, false, 1, true},
        {"nine: 300 / 9 / 9 doubled", {}, {2, 2, 2, 2, 2, 2, 2, 2, 2}, false, 6, false},
        {"nine on 7", {}, {2, 2, 2, 2, 2, 2, 2, 2, 2}, false, 7, true},
        {"one attacker is no crowd", {5}, {}, false, 100, false},
        {"two small ones weigh too little", {}, {0, 0}, false, 100, false},
    };
    const char* names[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CHAR_DATA*> made;
        for (int size : c.players) {
            // Players are made before mobiles, so the number made so far picks a different name
            // for each of them.
            made.push_back(player(names[made.size()], "Некто||||||", size));
        }
        for (int size : c.mobiles)
            made.push_back(wolf(size));
        for (CHAR_DATA* attacker : made)
            attacker->fighting = maria;
        // She has to fight back for the crowd to count; a victim who fights nobody is open to
        // everyone, as the next test shows.
        maria->fighting = made[0];
        CHAR_DATA* ch = ivan;
        // Added after the loop that sets the attackers fighting, so the newcomer is not counted in
        // the crowd, yet is removed with the others.
        if (c.mobile_joins)
            made.push_back(ch = wolf());
        random_set_override(c.roll);
        EXPECT_EQ(crowd_blocks_attack(ch, maria, gsn_kick, "Тебе помешали атаковать $C-tv.", "$cd помешали атаковать $C-tv."),
                  c.kept_out);
        random_set_override(0);
        // Her opponent is about to be removed, so the pointer is cleared first and does not
        // outlive him.
        maria->fighting = nullptr;
        for (CHAR_DATA* attacker : made)
            remove_char_from_world(attacker);
        cap.take(ivan);
        cap.take(maria);
    }
}

// The roll of 100 turns any crowd into a refusal, so each pass means that no crowd was counted.
// Petr and his two pets count as one attacker. With Oleg there are two, but they count only once
// Maria fights back.
TEST_F(FightRulesTest, TheCrowdCountsNeitherPetsNorAQuietVictim)
{
    CHAR_DATA* petr = player("Petr", "Пётр||а|у|а|ом|е");
    CHAR_DATA* pets[] = {wolf(), wolf()};
    for (CHAR_DATA* pet : pets) {
        tame(pet, petr);
        pet->fighting = maria;
    }
    petr->fighting = maria;
    random_set_override(100);
    EXPECT_FALSE(crowd_blocks_attack(ivan, maria, gsn_kick, "x", "y")) << "a player and two pets";

    CHAR_DATA* oleg = player("Oleg", "Олег||а|у|а|ом|е");
    oleg->fighting = maria;
    EXPECT_FALSE(crowd_blocks_attack(ivan, maria, gsn_kick, "x", "y")) << "she fights nobody";
    maria->fighting = petr;
    EXPECT_TRUE(crowd_blocks_attack(ivan, maria, gsn_kick, "x", "y"));
    random_set_override(0);
    maria->fighting = nullptr;
}

// The texts of the crowd: fight spam, but the opening blow always told.
TEST_F(FightRulesTest, TheCrowdTellsWhoWasKeptOut)
{
    // A medium and a large attacker with a roll of 100 keep Ivan out both times. The two calls
    // differ in the opening bit and the skill number, and only the second is told to anyone.
    CHAR_DATA* petr = player("Petr", "Пётр||а|у|а|ом|е");
    CHAR_DATA* oleg = player("Oleg", "Олег||а|у|а|ом|е", 3);
    petr->fighting = oleg->fighting = maria;
    maria->fighting = petr;
    // Each of the three whose text is checked has fight spam off, so whatever they read in the
    // second call got past that setting.
    for (CHAR_DATA* ch : {ivan, maria, petr})
        ch->pcdata->config &= ~CONFIG_FIGHTSPAM;
    random_set_override(100);

    EXPECT_TRUE(crowd_blocks_attack(ivan, maria, gsn_kick, "Тебе помешали атаковать $C-tv.", "$cd помешали атаковать $C-tv."));
    EXPECT_EQ(cap.take(ivan), "") << "fight spam is off";

    ivan->comm |= 0x8000; // he opened a fight
    EXPECT_TRUE(crowd_blocks_attack(ivan, maria, 0, "Тебе помешали атаковать $C-tv.", "$cd помешали атаковать $C-tv."));
    // One pair of templates gives three readings: Ivan gets the first text, Maria the second with
    // herself as "тебя", and Petr the second with her name.
    EXPECT_EQ(cap.take(ivan), "Тебе помешали атаковать Марию.\r\n");
    EXPECT_EQ(cap.take(maria), "Ивану помешали атаковать тебя.\r\n");
    EXPECT_EQ(cap.take(petr), "Ивану помешали атаковать Марию.\r\n");
    // The call itself clears the bit, so the exception holds for one blow and later ones are fight
    // spam again.
    EXPECT_FALSE(ivan->comm & 0x8000) << "the opening is over";
    random_set_override(0);
    maria->fighting = nullptr;
}

// ---------------------------------------------------------------------------
// Engagement

ScriptValue stop_attack(const Vector<ScriptValue>&)
{
    // The nonzero answer is what makes engage_victim give up, with the result 3 and the outcome 3.
    return ScriptValue(1);
}

// The returned result says how far the attack came: 0 through, 1 refused, 2 faded, 3 stopped on
// the way. A 3 has several causes, which attack_outcome separates: 1 for the crowd, 2 for kill
// stealing, 3 for a script.
TEST_F(FightRulesTest, EngageVictimResults)
{
    struct Case {
        const char* what;
        std::function<void(FightRulesTest&)> setup;
        int sn;
        int result;
        int outcome;
        bool fight_begins;
        // A fragment to be found in what Ivan reads, not the whole text.
        const char* ivan_reads;
    };
    // Petr and Oleg fight Maria: a crowd for every roll above 74.
    auto crowd = [](FightRulesTest& t) {
        CHAR_DATA* petr = t.player("Petr", "Пётр||а|у|а|ом|е");
        CHAR_DATA* oleg = t.player("Oleg", "Олег||а|у|а|ом|е", 3);
        petr->fighting = oleg->fighting = t.maria;
        t.maria->fighting = petr;
        random_set_override(100);
    };
    const Case cases[] = {
        {"the attack goes through", nullptr, 0, 0, 0, true, ""},
        {"refused", [](FightRulesTest& t) { t.ivan->pcdata->pk_status = 0; }, 0, 1, 2, false,
         "Тебе нельзя нападать на игроков.\r\n"},
        // A standing wolf that knows how to fade, on the lowest roll.
        {"faded away",
         [](FightRulesTest& t) {
             // The wolf takes Maria's place as the victim. The row needs all three conditions
             // together: the bit in off_flags, the standing position and the low roll.
             CHAR_DATA* shade = t.wolf();
             shade->off_flags |= 0x40;
             shade->position = POS_STANDING;
             t.maria = shade;
             random_set_override(1);
         },
         0, 2, 1, false, "внезапно превращается в мерцающую тень"},
        {"stopped by a script",
         [](FightRulesTest& t) {
             t.w.square->events = NEW_RECORD Event(EVENTS_ROOM);
             t.w.square->events->AddEventCallback("ATTACK", 100, "", stop_attack);
         },
         0, 3, 3, false, ""},
        {"a crowd keeps a skill out", crowd, gsn_kick, 3, 1, false, ""},
        {"a crowd after the bookkeeping: the fight begins all the same", crowd, 0, 3, 1, true, ""},
        {"kill stealing",
         [](FightRulesTest& t) {
             // The prey already fights Petr, who shares no group with Ivan, so Ivan's blow would
             // cut in on another player's fight.
             CHAR_DATA* petr = t.player("Petr", "Пётр||а|у|а|ом|е");
             CHAR_DATA* prey = t.wolf();
             prey->fighting = petr;
             petr->fighting = prey;
             t.maria = prey;
         },
         0, 3, 2, false, "Вороватое убийство не разрешено.\r\n"},
    };
    // Some rows point maria at a wolf, so the real Maria is kept here for the next row and for the
    // clean-up.
    CHAR_DATA* const her = maria;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        maria = her;
        attack_outcome = 0;
        if (c.setup)
            c.setup(*this);
        CHAR_DATA* victim = maria;
        const int wait = ivan->wait;
        EXPECT_EQ(engage_victim(ivan, victim, c.sn, 0, 0), c.result);
        EXPECT_EQ(attack_outcome, c.outcome);
        EXPECT_EQ(ivan->fighting == victim, c.fight_begins);
        if (c.fight_begins) {
            EXPECT_NE(victim->fighting, nullptr) << "she fights back unless she fights already";
        }
        // A crowd keeping a skill out and a fade both hold the attacker back.
        const bool held_back = (c.sn && c.result == 3 && c.outcome == 1) || c.result == 2;
        // The wait is raised to 12 if it is lower and not added to. In other rows it has to stay
        // as it was, also when the crowd stops a plain blow.
        EXPECT_EQ(ivan->wait, held_back ? std::max(wait, 12) : wait);
        EXPECT_EQ(cap.take(ivan).find(c.ivan_reads) == std::string::npos, false) << c.ivan_reads;
        // The time stamp shows the order of the steps: a script, kill stealing and a crowd against
        // a skill stop the attack before the bookkeeping, while a fade and a crowd against a plain
        // blow come after it.
        EXPECT_EQ(ivan->last_fight_time == RULES_NOW, c.result == 0 || c.fight_begins || c.result == 2)
            << "the bookkeeping is done once the attack is allowed";

        random_set_override(0);
        if (w.square->events) {
            // The event record was made by the script row. It is released before the pointer is
            // cleared, or the next rows would be stopped as well.
            Event::Release(w.square->events);
            w.square->events = nullptr;
        }
        // A full pass over the room drops the opponents before anyone is removed, so nobody is
        // left pointing at a character who is gone.
        for (CHAR_DATA* rch = w.square->people; rch; rch = rch->next_in_room)
            rch->fighting = nullptr;
        for (CHAR_DATA* rch = w.square->people; rch;) {
            // Removal takes the character out of the room's list, so the next one has to be read
            // beforehand.
            CHAR_DATA* next = rch->next_in_room;
            if (rch != ivan && rch != her)
                remove_char_from_world(rch);
            rch = next;
        }
        ivan->pcdata->pk_status = 1;
        // Back to the value of a character who has not fought, or the time check of the next row
        // would pass on the old stamp.
        ivan->last_fight_time = -1;
        ivan->wait = 0;
        her->pcdata->undamn();
        ivan->pcdata->undamn();
        cap.take(her);
    }
    maria = her;
}

TEST_F(FightRulesTest, EngagingFromAnotherRoomWakesTheVictim)
{
    // The attack is allowed and returns 0 although the two stand in different rooms. It wakes the
    // victim to her feet, but Ivan gets no opponent, since a fight needs both in one room.
    maria->position = POS_SLEEPING;
    ivan->put_in_room(w.market, false);
    EXPECT_EQ(engage_victim(ivan, maria, 0, 0, 0), 0);
    EXPECT_EQ(maria->position, POS_STANDING);
    EXPECT_EQ(ivan->fighting, nullptr) << "no fight across rooms";
}

// ---------------------------------------------------------------------------
// Bookkeeping

TEST_F(FightRulesTest, AttackingAPlayerOfTheFirstGroupDamnsTheAttacker)
{
    // Group 1 on either side is enough to damn the attacker, while 2 against 3 is not. A victim
    // already damned or an arena cancels it.
    struct Case {
        const char* what;
        int attacker_group, victim_group;
        bool victim_damned;
        bool arena;
        bool damned;
    };
    const Case cases[] = {
        {"the victim in group 1", 0, 1, false, false, true},
        {"the attacker in group 1", 1, 2, false, false, true},
        {"neither", 2, 3, false, false, false},
        {"a damned victim", 0, 1, true, false, false},
        {"in an arena", 0, 1, false, true, false},
    };
    CHAR_DATA* witness = player("Petr", "Пётр||а|у|а|ом|е");
    OutputCapture listening;
    // Petr reads through a capture of his own, attached as playing. The announcement is looked for
    // with him because he is neither side of the attack.
    listening.attach_playing(witness);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ivan->pcdata->pk_group = c.attacker_group;
        maria->pcdata->pk_group = c.victim_group;
        if (c.victim_damned)
            maria->pcdata->damn();
        for (CHAR_DATA* p : {ivan, maria})
            p->put_in_room(c.arena ? arena : w.square, false);
        // Drops what earlier steps and the moves between rooms left behind, so that the search
        // below sees only the text of this attack.
        listening.take(witness);

        register_attack(ivan, maria);

        EXPECT_EQ(ivan->pcdata->is_damned(), c.damned);
        EXPECT_EQ(listening.take(witness).find("Иван теперь ПРОКЛЯТ!") != std::string::npos, c.damned);
        // Excitement does not depend on damnation: both sides get it in each row, in the arena
        // too.
        EXPECT_TRUE(ivan->has_adrenaline()) << "a player attacked by a player is excited";
        EXPECT_TRUE(maria->has_adrenaline());
        ivan->pcdata->undamn();
        maria->pcdata->undamn();
        // Ended for both, so that the next row shows a fresh adrenaline and not the rest of this
        // one.
        for (CHAR_DATA* p : {ivan, maria})
            p->pcdata->strong_adrenaline_end = -1;
    }
}

// Attacked from far below, Maria remembers Ivan and may pay him back across
// the level gap.
TEST_F(FightRulesTest, AVictimFarAboveRemembersItsAttacker)
{
    maria->level = 30;
    // Maria is 20 levels above Ivan and may not attack him yet. Without this starting point the
    // last check would prove nothing, hence the ASSERT; the flag 1 keeps the refusal silent.
    ASSERT_TRUE(attack_forbidden(maria, ivan, 1));
    register_attack(ivan, maria);
    EXPECT_TRUE(maria->remembers(ivan));
    EXPECT_FALSE(attack_forbidden(maria, ivan, 1));

    CHAR_DATA* prey = wolf();
    register_attack(ivan, prey);
    EXPECT_TRUE(prey->remembers(ivan)) << "a mobile remembers its attacker";
}

// An attack in a safe room leaves no trace: no adrenaline for the victim, and the attacker's time
// of the last fight stays at -1.
TEST_F(FightRulesTest, NothingIsNotedInASafeRoom)
{
    w.square->room_flags |= ROOM_SAFE;
    register_attack(ivan, maria);
    EXPECT_FALSE(maria->has_adrenaline());
    EXPECT_EQ(ivan->last_fight_time, -1);
    w.square->room_flags &= ~ROOM_SAFE;
}

// The rows share one prey and build on each other, so their order matters: nothing is recorded
// while it is unhurt, 60 of 90 records 20, and a later level of 5 leaves the 20 in place.
TEST_F(FightRulesTest, TheHighestAttackerLevelOfAMobile)
{
    struct Case {
        const char* what;
        int hit; // of 90
        bool only_if_hurt;
        int level;
        int recorded;
    };
    const Case cases[] = {
        {"unhurt", 90, true, 20, -1},     {"at two thirds", 60, true, 20, 20},
        {"unasked", 90, false, 20, 20},  {"never lower", 10, false, 5, 20},
    };
    CHAR_DATA* prey = wolf();
    prey->max_hit = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prey->hit = c.hit;
        ivan->level = c.level;
        note_attacker_level(ivan, prey, c.only_if_hurt);
        EXPECT_EQ(prey->top_attacker_level, c.recorded);
    }
    CHAR_DATA* pet = wolf();
    // The level in this field is recorded, not the wolf's own, and it replaces the 20 because it
    // is higher.
    pet->attacker_level = 40;
    note_attacker_level(pet, prey, false);
    EXPECT_EQ(prey->top_attacker_level, 40) << "a mobile carries its charmer's level";
    // While an order is in force the level of its giver is taken: 50 goes over the pet's 40.
    ScopedValue<CHAR_DATA*> order(ordering_master, maria);
    maria->level = 50;
    note_attacker_level(pet, prey, false);
    EXPECT_EQ(prey->top_attacker_level, 50) << "the originator stands in";
}

// ---------------------------------------------------------------------------
// Adrenaline

TEST_F(FightRulesTest, AdrenalineKeepsFromPraying)
{
    // The horse is asked about, but its rider's state decides and the rider reads the text. Before
    // Ivan is excited the same call lets the horse pass.
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    horse->rider = ivan;
    EXPECT_FALSE(check_adrenaline(horse, "Успокойся."));
    ivan->pcdata->strong_adrenaline_end = RULES_NOW + 10;
    EXPECT_TRUE(check_adrenaline(horse, "Успокойся.")) << "the rider counts";
    EXPECT_EQ(cap.take(ivan), "Успокойся.\r\n");
    // Both flags refuse an excited player; 0x4 does so without a word, while 0x2 gives the text
    // about praying.
    EXPECT_TRUE(check_adrenaline_recall(ivan, 0x4)) << "a silent source";
    EXPECT_EQ(cap.take(ivan), "");
    EXPECT_TRUE(check_adrenaline_recall(ivan, 0x2));
    EXPECT_EQ(cap.take(ivan), "Ты слишком возбуждён, чтобы молиться.\r\n");
    horse->rider = nullptr;
}

// ---------------------------------------------------------------------------
// Helping in a fight

TEST_F(FightRulesTest, InterferenceNeedsTheRightToAttackTheOtherSide)
{
    // Ivan wants to help Maria against Petr, so he is judged by his right to attack Petr. The
    // steps lift one obstacle at a time, and a refusal's text shows which rule spoke.
    CHAR_DATA* petr = player("Petr", "Пётр||а|у|а|ом|е");
    petr->fighting = maria;
    maria->fighting = petr;
    // The stamp makes hers a fight of this very moment, for which the helper's level counts: 40
    // against fighters of 12 is refused, 12 is not.
    maria->last_fight_time = RULES_NOW;
    petr->pcdata->pk_status = 0;
    EXPECT_TRUE(interference_forbidden(ivan, maria, true)) << "Petr may not be attacked";
    EXPECT_EQ(cap.take(ivan), "Пётр не участвует в поединках, оставь его в покое.\r\n");

    petr->pcdata->pk_status = 1;
    ivan->level = 40;
    EXPECT_TRUE(interference_forbidden(ivan, maria, true)) << "far above a fresh fighter";
    EXPECT_EQ(cap.take(ivan), "Докучай кому-нибудь своего размера.\r\n");
    ivan->level = 12;
    EXPECT_FALSE(interference_forbidden(ivan, maria, true));

    // Her running adrenaline adds a demand on the helper: with group 0 he is refused, with group 2
    // and nothing else changed he may help.
    maria->pcdata->strong_adrenaline_end = RULES_NOW + 10;
    ivan->pcdata->pk_group = 0;
    EXPECT_TRUE(interference_forbidden(ivan, maria, true)) << "an excited fighter, helper in no PK group";
    EXPECT_EQ(cap.take(ivan), "Ты не имеешь права помогать в этом бою.\r\n");
    ivan->pcdata->pk_group = 2;
    EXPECT_FALSE(interference_forbidden(ivan, maria, true));
    petr->fighting = maria->fighting = nullptr;
}

} // namespace
