// A connection lent to another body, and the necromancer's two uses of it:
// seeing with a servant's eyes (dead eye) and acting through its body
// (installation).
#include <cstdint>
#include <string>

#include "act_move.h"
#include "comm.h"
#include "events.h"
#include "fight.h"
#include "fight_death.h"
#include "magic.h"
#include "mem.h"
#include "movement.h"
#include "nanny.h"
#include "necro_spells.h"
#include "necros.h"
#include "skills.h"
#include "stats.h"

#include "support/fake_sockets.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "support/undead_servants.h"

#include <gtest/gtest.h>

namespace {

// Expected replies are compared whole, so these texts must match the output exactly, line end
// included. POSSESS_REFUSED contains the target's name; the fixture's servant and the plain mobile
// from undead_servant_proto are both expected to show as "труп волка".
const char* const POSSESS_NOTHING = "Ничего не произошло.\r\n";
const char* const POSSESS_FAILED = "У тебя ничего не получилось.\r\n";
const char* const POSSESS_REFUSED = "Ты не можешь вселиться в труп волка.\r\n";

// Morgul (level 50) is a necromancer in the square with a captured
// connection; Kaxur is his skeleton standing beside him.
class PossessTest : public ::testing::Test {
public:
    // The order matters: the capture and the servant both need the necromancer to exist. The
    // connection is kept in link so that later checks can tell whether the very same one came
    // back.
    PossessTest()
    {
        necro = make_necromancer(w, "Morgul", "Моргул||а|у|а|ом|е", 50, w.square);
        link = cap.attach(necro);
        servant = make_undead_servant(w, necro, 0, "kaxur", w.square);
    }
    // A destructor's body runs before the members are destroyed, so the servants are removed while
    // the world and the capture still exist.
    ~PossessTest() override { remove_undead_servants(); }

    // Installation cast as the command casts it: the first word names the
    // servant in the caster's room, the rest is the command. Whether the
    // body ran.
    bool possess_install(const char* text, int source = AFFECT_FROM_SPELL)
    {
        // The cast picks the character form of the constructor, because the same call with a name
        // in that place is used in possess_dead_eye. The target starts empty and resolve_target
        // finds it from the text.
        CastContext cast(gsn_installation, 50, necro, static_cast<CHAR_DATA*>(nullptr), source);
        // False therefore means either that no target was found or that the invocation itself did
        // not go through. Tests that expect a run only need to look for true.
        if (!cast.resolve_target(gsn_installation, 50, necro, text, source, false))
            return false;
        return cast.invoke(INVOKE_PRECHECK);
    }
    // Installation's pre-check alone, for the caster and target given.
    bool possess_precheck(CHAR_DATA* caster, CHAR_DATA* target, const char* text, int source)
    {
        CastContext cast(gsn_installation, 50, caster, target, source);
        // This path skips resolve_target, which otherwise receives the text, so it is put into the
        // context by hand. The servant's word stays in front of the command, as in "corpse look".
        cast.text = text;
        return Class_spell_installation::object.precheck(gsn_installation, 50, caster, target, nullptr, source,
                                                         caster->in_room, cast);
    }
    void possess_dead_eye(const char* name, int source = AFFECT_FROM_SPELL)
    {
        CastContext cast(gsn_dead_eye, 50, necro, name, source);
        cast.invoke(INVOKE_PRECHECK);
    }
    // The connection is the caster's own again, and what he is told still
    // reaches him.
    void expect_connection_home()
    {
        // Both directions of the link are checked, since character and connection each point at
        // the other and one could be restored without the other. The text is read without emptying
        // the capture, so the last check proves that exactly one line was added, whatever a test
        // had left there.
        EXPECT_EQ(necro->desc, link);
        EXPECT_EQ(link->character, necro);
        EXPECT_EQ(link->own_character, nullptr);
        EXPECT_FALSE(connection_lent(link));
        const std::string before = cap.text(necro);
        write_to_char("Дальше.\r\n", necro);
        EXPECT_EQ(cap.text(necro), before + "Дальше.\r\n");
    }

    // These members are public because the arrange functions below reach them through a
    // PossessTest reference. A derived test class may not use protected members through a
    // reference to its base.
    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* necro = nullptr;
    DESCRIPTOR_DATA* link = nullptr;
    CHAR_DATA* servant = nullptr;
};

// ---------------------------------------------------------------------------
// The guard

TEST_F(PossessTest, LentConnectionCarriesTheOwnersOutputButTheBodyKeepsItsOwnTrust)
{
    // The owner gets a trust far above the servant's, so a trust level read through the
    // connection's owner would show up as a jump. The assertion below keeps the two values on
    // different sides of LEVEL_IMMORTAL.
    necro->trust = 110;
    const int servant_trust = trust_level(servant);
    ASSERT_LT(servant_trust, LEVEL_IMMORTAL);
    {
        // The guard lends when it is built and gives back when the block ends, so what is checked
        // inside the braces is the lent state and what follows them is the return.
        LentConnection lent(necro, servant);
        ASSERT_TRUE(lent.lent());
        EXPECT_EQ(servant->desc, link);
        EXPECT_EQ(necro->desc, nullptr);
        EXPECT_EQ(link->original(), necro);
        EXPECT_TRUE(connection_lent(link));
        EXPECT_EQ(trust_level(servant), servant_trust) << "the owner's trust stays with the owner";
        write_to_char("Глазами слуги.\r\n", servant);
    }
    EXPECT_EQ(servant->desc, nullptr);
    // The line was written to the servant but is read from the necromancer's capture: output
    // follows the connection, not the body.
    EXPECT_EQ(cap.take(necro), "Глазами слуги.\r\n");
    expect_connection_home();
}

TEST_F(PossessTest, LentConnectionLendsNothingThatIsNotFreeToLend)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    OutputCapture other;
    struct Case {
        const char* name;
        CHAR_DATA* owner;
        CHAR_DATA* body;
    };
    // This player is never attached to a capture, so he has no connection to lend. The wolf gets
    // one from a second capture, which keeps it apart from the necromancer's.
    CHAR_DATA* linkdead = w.add_player("Lost", "Потерянн|ый|ого|ому|ого|ым|ом", SEX_MALE, 20, w.square);
    other.attach(wolf);
    const Case cases[] = {
        {"an owner without a connection", linkdead, servant},
        {"a body with a connection of its own", necro, wolf},
        {"the owner himself", necro, necro},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both pointers are remembered before the guard is built and compared twice. A guard that
        // lent nothing must change nothing while it lives, and must not "give back" anything when
        // it ends.
        DESCRIPTOR_DATA* owner_link = c.owner->desc;
        DESCRIPTOR_DATA* body_link = c.body->desc;
        {
            LentConnection lent(c.owner, c.body);
            EXPECT_FALSE(lent.lent());
            EXPECT_EQ(c.owner->desc, owner_link);
            EXPECT_EQ(c.body->desc, body_link);
        }
        EXPECT_EQ(c.owner->desc, owner_link);
        EXPECT_EQ(c.body->desc, body_link);
    }

    // A connection already lent is the owner's no longer: no second body
    // gets it, and it comes home once.
    CHAR_DATA* second = make_undead_servant(w, necro, 1, "tal", w.square);
    {
        // While the first guard holds the connection the necromancer's desc is null, so the second
        // meets an owner with nothing to lend. Guards end in reverse order: the idle one goes
        // first and must leave the connection with the servant, then the first brings it home.
        LentConnection first(necro, servant);
        LentConnection again(necro, second);
        EXPECT_FALSE(again.lent());
        EXPECT_EQ(second->desc, nullptr);
    }
    expect_connection_home();
}

TEST_F(PossessTest, LentConnectionComesHomeWhenTheBodysRoomIsDestroyed)
{
    struct Case {
        const char* name;
        bool mastered;
        bool body_stays;
    };
    const Case cases[] = {
        {"a servant of another area is carried to the altar", true, true},
        {"a masterless one goes with the room", false, false},
    };
    // Each pass builds and destroys a room of its own, numbered 5050 and then 5051, so the second
    // never reuses the number of the first.
    int vnum = 5050;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ROOM_INDEX_DATA* crypt = w.add_room(w.forest, vnum++, "Склеп");
        CHAR_DATA* body = make_undead_servant(w, c.mastered ? necro : nullptr, 0, "", crypt);
        {
            LentConnection lent(necro, body);
            ASSERT_TRUE(lent.lent());
            // The room goes while the guard is still alive, so the guard's end has to cope with a
            // body that was moved or no longer exists.
            delete crypt;
        }
        // The pool is asked before the body is touched. In the masterless case the pointer no
        // longer names a live character, so its fields are read only when it stays.
        ASSERT_EQ(char_pool().is_live(body), c.body_stays);
        if (c.body_stays) {
            EXPECT_EQ(body->in_room, w.altar);
            EXPECT_EQ(body->desc, nullptr);
        }
        cap.take(necro);
        expect_connection_home();
    }
}

TEST_F(PossessTest, LentConnectionThatEndsMeanwhileIsLeftAlone)
{
    FakeSockets sockets;
    const int listener = sockets.create_stream();
    sockets.socket(listener).listening = true;
    struct Case {
        const char* name;
        bool owner_leaves;
    };
    const Case cases[] = {
        {"the connection is closed", false},
        {"the owner leaves the world", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sockets.socket(listener).waiting_peers.push_back("127.0.0.1");
        ASSERT_TRUE(New_descriptor(listener, PORT_GAME));
        // The newly accepted connection stands at the head of the list. Its login handler is
        // dropped and the character tied to it by hand, so the test starts from a player in the
        // world without going through the login.
        DESCRIPTOR_DATA* d = descriptor_list;
        delete d->nanny;
        d->nanny = nullptr;
        CHAR_DATA* owner = w.add_player("Boris", "Борис||а|у|а|ом|е", SEX_MALE, 30, w.square);
        owner->desc = d;
        d->character = owner;
        CHAR_DATA* body = w.add_mobile(w.wolf_proto, w.square);
        {
            LentConnection lent(owner, body);
            ASSERT_TRUE(lent.lent());
            // Either way the connection ends inside the guard's lifetime. The guard must then
            // neither revive it nor hand it to the owner, who in the second case is gone as well.
            if (c.owner_leaves)
                remove_char_from_world(owner);
            else
                close_descriptor(d);
        }
        EXPECT_FALSE(connection_pool().is_live(d));
        EXPECT_EQ(body->desc, nullptr);
        if (!c.owner_leaves) {
            EXPECT_EQ(owner->desc, nullptr) << "link-dead";
        }
        // Only addresses are compared here, so the walk proves that the closed connection is off
        // the list without reading it.
        for (DESCRIPTOR_DATA* listed = descriptor_list; listed; listed = listed->next)
            EXPECT_NE(listed, d);
        EXPECT_FALSE(connection_lent(d));
        remove_char_from_world(body);
    }
    // Collection waits until after the loop, when no pass looks at its closed connection any more.
    connection_pool().collect();
}

// ---------------------------------------------------------------------------
// Dead eye

TEST_F(PossessTest, DeadEyeShowsTheServantsRoomAndGivesTheConnectionBack)
{
    // The servant is sent to another room so that the two room names tell whose eyes were used:
    // the market must be seen and the necromancer's own square must not. The text of the move is
    // thrown away first.
    transfer_char(servant, w.market, true);
    cap.take(necro);
    possess_dead_eye("kaxur");
    const std::string seen = cap.take(necro);
    EXPECT_NE(seen.find("Рынок"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Площадь"), std::string::npos) << seen;
    EXPECT_EQ(servant->desc, nullptr);
    EXPECT_EQ(necro->in_room, w.square);
    expect_connection_home();
}

TEST_F(PossessTest, DeadEyeRefusesWithoutAServantToLookThrough)
{
    // This one was a servant and then left the world, so the lookup by name must not find it
    // again.
    CHAR_DATA* taken = make_undead_servant(w, necro, 0, "mess", w.market);
    remove_char_from_world(taken);
    OutputCapture servant_own;
    struct Case {
        const char* name;
        const char* servant_name;
        int source;
        bool servant_connected;
        const char* told;
    };
    const Case cases[] = {
        {"no servant of that name", "nobody", AFFECT_FROM_SPELL, false, POSSESS_FAILED},
        {"a servant taken out of the world", "mess", AFFECT_FROM_SPELL, false, POSSESS_FAILED},
        {"no name at all", "", AFFECT_FROM_SPELL, false, POSSESS_FAILED},
        {"a servant with a connection of its own", "kaxur", AFFECT_FROM_SPELL, true, POSSESS_FAILED},
        {"a quiet cast", "nobody", AFFECT_FROM_SCRIPT, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection is given once and not taken away again. The row after it asks for
        // "nobody", so a connected servant makes no difference there.
        if (c.servant_connected && !servant->desc)
            servant_own.attach(servant);
        cap.take(necro);
        possess_dead_eye(c.servant_name, c.source);
        EXPECT_EQ(cap.take(necro), c.told);
        EXPECT_EQ(necro->desc, link);
    }
}

// ---------------------------------------------------------------------------
// Installation

TEST_F(PossessTest, InstallationPrecheckWantsTheCastersOwnFreeServantAndACommand)
{
    using Arrange = void (*)(PossessTest& t, CHAR_DATA*& caster, CHAR_DATA*& target);
    // The arrange function gets the caster and target pointers by reference, so a row can replace
    // them with other characters as well as change the fixture.
    struct Case {
        const char* name;
        Arrange arrange; // null: the fixture as it stands
        int64_t servant_act;
        const char* text;
        int source;
        bool passes;
        const char* told;
    };
    // A lambda that becomes a plain function pointer cannot capture anything, but it can use a
    // static variable. The static outlives the test's capture, so it is pointed at the local one
    // anew on each run.
    static OutputCapture* extra = nullptr;
    OutputCapture local;
    extra = &local;
    const Case cases[] = {
        {"all in order", nullptr, 0, "corpse look", AFFECT_FROM_SPELL, true, ""},
        {"a mobile an immortal switched into",
         [](PossessTest& t, CHAR_DATA*& caster, CHAR_DATA*&) {
             // This builds the state of an immortal acting through a mobile: the connection's
             // character is the mobile and own_character is the immortal. The servant is given to
             // that mobile, so the refusal cannot come from a wrong master.
             CHAR_DATA* god = t.w.add_player("Odin", "Один||а|у|а|ом|е", SEX_MALE, 110, t.w.square);
             CHAR_DATA* mob = t.w.add_mobile(t.w.wolf_proto, t.w.square);
             DESCRIPTOR_DATA* d = extra->attach(god);
             d->character = mob;
             d->own_character = god;
             mob->desc = d;
             god->desc = nullptr;
             t.servant->master = mob;
             caster = mob;
         },
         0, "corpse look", AFFECT_FROM_SPELL, false, POSSESS_REFUSED},
        {"a charmed caster", [](PossessTest& t, CHAR_DATA*&, CHAR_DATA*&) { t.necro->affected_by |= AFF_CHARM; }, 0,
         "corpse look", AFFECT_FROM_SPELL, false, POSSESS_REFUSED},
        {"a link-dead caster hears nothing", [](PossessTest& t, CHAR_DATA*&, CHAR_DATA*&) { t.necro->desc = nullptr; },
         0, "corpse look", AFFECT_FROM_SPELL, false, ""},
        {"another necromancer's servant",
         [](PossessTest& t, CHAR_DATA*&, CHAR_DATA*&) { t.servant->master = t.w.ivan; }, 0, "corpse look",
         AFFECT_FROM_SPELL, false, POSSESS_REFUSED},
        {"a masterless servant", [](PossessTest& t, CHAR_DATA*&, CHAR_DATA*&) { t.servant->master = nullptr; }, 0,
         "corpse look", AFFECT_FROM_SPELL, false, POSSESS_REFUSED},
        {"a pet that is no servant",
         [](PossessTest& t, CHAR_DATA*&, CHAR_DATA*& target) {
             // It is made from the servants' prototype and has the right master, but was not
             // raised through make_undead_servant. Having the necromancer as master is thus shown
             // not to be enough.
             target = t.w.add_mobile(undead_servant_proto(t.w), t.w.square);
             target->master = t.necro;
         },
         0, "corpse look", AFFECT_FROM_SPELL, false, POSSESS_REFUSED},
        {"a servant someone else is in", [](PossessTest& t, CHAR_DATA*&, CHAR_DATA*&) { extra->attach(t.servant); },
         0, "corpse look", AFFECT_FROM_SPELL, false, POSSESS_REFUSED},
        {"a trainer", nullptr, ACT_TRAIN, "corpse look", AFFECT_FROM_SPELL, false, POSSESS_REFUSED},
        {"a teacher", nullptr, ACT_PRACTICE, "corpse look", AFFECT_FROM_SPELL, false, POSSESS_REFUSED},
        {"a healer", nullptr, ACT_HEALER, "corpse look", AFFECT_FROM_SPELL, false, POSSESS_REFUSED},
        {"a level giver", nullptr, ACT_GAIN, "corpse look", AFFECT_FROM_SPELL, false, POSSESS_REFUSED},
        {"a money changer", nullptr, ACT_CHANGER, "corpse look", AFFECT_FROM_SPELL, false, POSSESS_REFUSED},
        {"a safe one", nullptr, ACT_SAFE, "corpse look", AFFECT_FROM_SPELL, false, POSSESS_REFUSED},
        {"a quiet cast", nullptr, ACT_SAFE, "corpse look", AFFECT_FROM_SCRIPT, false, ""},
        {"no command", nullptr, 0, "corpse  ", AFFECT_FROM_SPELL, false, POSSESS_FAILED},
        {"a servant still busy", [](PossessTest& t, CHAR_DATA*&, CHAR_DATA*&) { t.servant->wait = 4; }, 0,
         "corpse look", AFFECT_FROM_SPELL, false, POSSESS_FAILED},
    };
    const int64_t barred = ACT_TRAIN | ACT_PRACTICE | ACT_HEALER | ACT_GAIN | ACT_CHANGER | ACT_SAFE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from the fixture's state again, undoing what the previous one arranged.
        // Clearing all barred flags before setting the row's own means that after the ACT_TRAIN
        // row the ACT_PRACTICE row tests that flag alone.
        servant->master = necro;
        servant->act = (servant->act & ~barred) | c.servant_act;
        servant->wait = 0;
        necro->affected_by &= ~AFF_CHARM;
        necro->desc = link;
        CHAR_DATA* caster = necro;
        CHAR_DATA* target = servant;
        if (c.arrange)
            c.arrange(*this, caster, target);
        EXPECT_EQ(possess_precheck(caster, target, c.text, c.source), c.passes);
        // A caster without a connection has no output to read, so for the link-dead row only the
        // result is compared.
        if (caster->desc) {
            EXPECT_EQ(cap.take(caster), c.told);
        }
        if (caster != necro && caster->desc) {
            // The switched immortal goes home.
            DESCRIPTOR_DATA* d = caster->desc;
            // own_character is read twice before it is cleared; clearing it earlier would lose the
            // way back to the immortal.
            d->character = d->own_character;
            d->own_character->desc = d;
            d->own_character = nullptr;
            caster->desc = nullptr;
        }
        // A stranger's connection is cut on both sides so that the next row finds the servant
        // free. The necromancer's own link is excluded, as it must survive the whole table.
        if (servant->desc && servant->desc != link) {
            servant->desc->character = nullptr;
            servant->desc = nullptr;
        }
    }
}

TEST_F(PossessTest, InstallationMovesTheServantAndTheCasterSeesWhereItWent)
{
    cap.take(necro);
    // "corpse" picks the servant in the caster's room and "north" is what it does. The temple's
    // name reaches the necromancer although he stays in the square, because the connection is with
    // the servant when it arrives.
    EXPECT_TRUE(possess_install("corpse north"));
    EXPECT_EQ(servant->in_room, w.temple);
    EXPECT_EQ(necro->in_room, w.square);
    const std::string seen = cap.take(necro);
    EXPECT_NE(seen.find("Храм"), std::string::npos) << seen;
    EXPECT_EQ(seen.find(POSSESS_NOTHING), std::string::npos) << seen;
    EXPECT_EQ(servant->desc, nullptr);
    expect_connection_home();
}

// Set by a test: the body the square's script does away with when it gives a
// command, and how.
CHAR_DATA* possess_doomed = nullptr;
bool possess_doom_kills = true;

ScriptValue possess_square_script(const Vector<ScriptValue>& args)
{
    CHAR_DATA* actor = args[1].GetChar();
    if (!actor || actor != possess_doomed)
        return ScriptValue(0);
    // The mark is cleared before the body is done away with, so a further call cannot act on it
    // twice. The test also reads the null as proof that the script ran.
    possess_doomed = nullptr;
    if (possess_doom_kills)
        raw_kill(actor, actor, nullptr);
    else
        remove_char_from_world(actor);
    return ScriptValue(1);
}

TEST_F(PossessTest, InstallationWhoseBodyIsLostInTheCommandGivesTheConnectionBack)
{
    // The event belongs to the room and stays for both rows; possess_doomed decides whom it
    // strikes, and every other actor gets 0.
    add_native_event(w.square->events, EVENTS_ROOM, "COMMAND", possess_square_script);
    transfer_char(servant, w.market, true); // the doomed body is the only corpse in the square
    struct Case {
        const char* name;
        bool kills;
    };
    const Case cases[] = {
        {"the servant dies", true},
        {"the servant is taken out of the world", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a new body, since the previous one did not survive its command.
        CHAR_DATA* body = make_undead_servant(w, necro, 0, "lur", w.square);
        possess_doomed = body;
        possess_doom_kills = c.kills;
        cap.take(necro);
        // The cast still counts as run when the body is lost on the way. Afterwards the body is
        // only looked up in the pool and by name, never read.
        EXPECT_TRUE(possess_install("corpse kill торговец"));
        EXPECT_EQ(possess_doomed, nullptr) << "the script ran";
        EXPECT_FALSE(char_pool().is_live(body));
        EXPECT_EQ(find_undead_by_name("lur"), nullptr);
        const std::string seen = cap.take(necro);
        // The connection goes home without the words of an immortal's return.
        EXPECT_EQ(seen.find("Чего?"), std::string::npos) << seen;
        EXPECT_EQ(seen.find("original body"), std::string::npos) << seen;
        expect_connection_home();
    }
}

TEST_F(PossessTest, InstallationThatShowsNothingSaysSo)
{
    struct Case {
        const char* name;
        const char* text;
        int caster_trust;
    };
    const Case cases[] = {
        {"a word that is no command", "corpse абырвалг", 0},
        // The caster's trust does not pass to the servant with the connection.
        {"an immortal's command", "corpse goto 5000", 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        necro->trust = c.caster_trust;
        cap.take(necro);
        EXPECT_TRUE(possess_install(c.text));
        // The whole output is compared, so nothing but this message may reach the caster. With
        // trust 110 on the caster, "goto 5000" must still leave the servant in the square.
        EXPECT_EQ(cap.take(necro), POSSESS_NOTHING);
        EXPECT_EQ(servant->in_room, w.square);
        expect_connection_home();
    }

    // The counterpart: a command that does print something must not be followed by the message.
    cap.take(necro);
    EXPECT_TRUE(possess_install("corpse look"));
    const std::string seen = cap.take(necro);
    EXPECT_NE(seen.find("Площадь"), std::string::npos) << seen;
    EXPECT_EQ(seen.find(POSSESS_NOTHING), std::string::npos) << seen;
}

TEST_F(PossessTest, InstallationLeavesAFightingServantAggressive)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    // Peace comes first because the fight started in the second pass is not ended between passes.
    for (bool fighting : {false, true}) {
        SCOPED_TRACE(fighting ? "fighting" : "at peace");
        // The flag is set again in each pass, since the peaceful one is expected to lose it. After
        // "look" it must be gone at peace and still there in the fight, so the expected value
        // equals fighting.
        servant->act |= ACT_AGGRESSIVE;
        if (fighting)
            begin_fighting(servant, wolf);
        EXPECT_TRUE(possess_install("corpse look"));
        EXPECT_EQ((servant->act & ACT_AGGRESSIVE) != 0, fighting);
        expect_connection_home();
    }
}

} // namespace
