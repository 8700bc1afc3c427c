// What the immortals' world commands allow at each trust, and what they
// leave behind.
#include "act_wiz.h"

#include <gtest/gtest.h>

#include <string>

#include "handlers.h"
#include "interp.h"
#include "mem.h"
#include "objects.h"
#include "tables.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

namespace {

// Each test starts from a new world, since gtest builds the fixture afresh for it. The usual path
// is the same: immortal() makes the character, run() passes it to one command and returns what
// that character read, and the test then looks at the records in w to see what the command left
// behind. Other listeners have to be attached to out by hand before their text can be read.
class ImmortalCommandsTest : public ::testing::Test {
protected:
    // An immortal of the trust in the room, on a captured connection.
    CHAR_DATA* immortal(int trust, ROOM_INDEX_DATA* room)
    {
        CHAR_DATA* ch = w.add_player("Zeus", "Зевс||а|у|а|ом|е", SEX_MALE, trust, room);
        out.attach(ch);
        return ch;
    }

    // Calls the command function directly, past the interpreter, so a refusal seen here comes from
    // the command's own checks. The bool it returns is dropped. take() also empties the buffer, so
    // a result holds only what the character has read since the last take.
    std::string run(bool (*command)(CHAR_DATA*, char*), CHAR_DATA* ch, const std::string& argument)
    {
        // Commands take a writable char*, so the text is copied into a local string first; for an
        // empty argument data() still points at a terminating zero, which the command reads as
        // nothing typed.
        std::string line = argument;
        command(ch, line.data());
        return out.take(ch);
    }

    static int count_of(MOB_INDEX_DATA* proto, ROOM_INDEX_DATA* room)
    {
        int n = 0;
        for (CHAR_DATA* rch = room->people; rch; rch = rch->next_in_room)
            n += rch->prototype == proto;
        return n;
    }

    static OBJ_DATA* first_of(OBJ_INDEX_DATA* proto, OBJ_DATA* list)
    {
        for (OBJ_DATA* obj = list; obj; obj = obj->next_content)
            if (obj->prototype == proto)
                return obj;
        return nullptr;
    }

    TinyWorld w;
    OutputCapture out;
};

// A solitary room with one character in it opens only to the implementor;
// with two, not even to him; empty, to anyone.
TEST_F(ImmortalCommandsTest, GotoIntoAPrivateRoom)
{
    struct Case {
        const char* name;
        int trust;
        int people;
        bool enters;
    };
    // The rows part trust from crowding: with one wolf inside, 109 fails and 110 enters, while the
    // same 110 fails against two. The empty room admits 102, so the solitary flag alone does not
    // bar him.
    const Case cases[] = {
        {"one inside, trust 109", 109, 1, false},
        {"one inside, trust 110", 110, 1, true},
        {"two inside, trust 110", 110, 2, false},
        {"nobody inside, trust 102", 102, 0, true},
    };
    // Each case opens a room of its own, 3060 to 3063, so wolves left by one case are not counted
    // in the next.
    int vnum = 3060;
    for (const Case& c : cases) {
        ROOM_INDEX_DATA* cell = w.add_room(w.city, vnum, "Келья");
        cell->room_flags |= ROOM_SOLITARY;
        for (int i = 0; i < c.people; ++i)
            w.add_mobile(w.wolf_proto, cell);
        CHAR_DATA* god = immortal(c.trust, w.square);
        const std::string said = run(do_goto, god, "room " + std::to_string(vnum));
        EXPECT_EQ(god->in_room == cell, c.enters) << c.name;
        if (!c.enters) {
            EXPECT_EQ(said, "Там не найдётся для тебя места.\r\n") << c.name;
        }
        ++vnum;
    }
}

// The group forms need their trust; a named player needs 107 and a lower
// trust; the forced one reads the command as typed, '$' and all.
TEST_F(ImmortalCommandsTest, ForceByTrust)
{
    struct Case {
        const char* target;
        int trust;
        const char* answer;
    };
    // Rows come close to the thresholds: 'gods' is refused at 107 and granted at 108, 'mobs' at
    // 106 and 107. Only the immortal's answer is compared here; what the forced one reads is
    // checked after the loop.
    const Case cases[] = {
        {"gods", 107, "Not at your level!\r\n"},
        {"gods", 108, "Ok.\r\n"},
        {"players", 107, "Not at your level!\r\n"},
        {"all", 106, "Not at your level!\r\n"},
        {"mobs", 106, "Not at your level!\r\n"},
        {"mobs", 107, "Ok.\r\n"},
        {"Ivan", 106, "Not at your level!\r\n"},
    };
    for (const Case& c : cases) {
        CHAR_DATA* god = immortal(c.trust, w.square);
        EXPECT_EQ(run(do_force, god, std::string(c.target) + " xyzzy"), c.answer) << c.target << " at " << c.trust;
    }

    out.attach(w.ivan);
    CHAR_DATA* god = immortal(107, w.square);
    w.maria->trust = 107;
    EXPECT_EQ(run(do_force, god, "Maria xyzzy"), "Do it yourself!\r\n");
    // A message format would turn $n into a name and $$ into a single '$'. Finding the words
    // unchanged shows that typed text is passed as data and not as the format itself.
    run(do_force, god, "Ivan xyzzy $n $$");
    const std::string forced = out.take(w.ivan);
    EXPECT_NE(forced.find("forces you to 'xyzzy $n $$'."), std::string::npos) << forced;
}

// No immortal makes a player change his password or delete or remake his
// character, by name or in a crowd, nor answers for him a question he was
// asked to confirm: the player keeps his pending question, and a forced
// command leaves none behind.
TEST_F(ImmortalCommandsTest, ForceLeavesSecretsAndConfirmationsAlone)
{
    out.attach(w.ivan);
    CHAR_DATA* god = immortal(110, w.square);
    // Both languages are covered, and two of the four carry arguments, so the match has to be on
    // the command word and not on the whole line.
    for (const char* command : {"password old new", "пароль old new", "delete", "стереться"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(run(do_force, god, std::string("Ivan ") + command), FORCE_SECRET_REFUSED);
        EXPECT_EQ(run(do_force, god, std::string("all ") + command), FORCE_SECRET_REFUSED);
        EXPECT_EQ(run(do_force, god, std::string("players ") + command), FORCE_SECRET_REFUSED);
        EXPECT_EQ(out.take(w.ivan), "") << "the player is not even told";
    }

    PC_DATA* pc = w.ivan->pcdata;
    pc->note_in_progress = NEW_RECORD NOTE_DATA;
    // With this already set, a forced quit that counted as the second, confirming one would take
    // Ivan out of the game. He must stay valid and in the square, and only read the question
    // again.
    pc->confirm = CONFIRM_QUIT;
    EXPECT_EQ(run(do_force, god, "Ivan quit"), "");
    EXPECT_TRUE(w.ivan->valid);
    EXPECT_EQ(w.ivan->in_room, w.square);
    EXPECT_NE(out.take(w.ivan).find("набери quit ещё раз"), std::string::npos);
    EXPECT_EQ(pc->confirm, CONFIRM_QUIT) << "his own question stays his";
    // The other half of the rule starts with no question pending. The forced quit may ask, but if
    // it left CONFIRM_QUIT set, Ivan's own next quit would count as the confirmation.
    pc->confirm = 0;
    run(do_force, god, "Ivan quit");
    EXPECT_EQ(pc->confirm, 0u) << "the forced question is not left for his next line";
    EXPECT_TRUE(w.ivan->valid);
    // The note was allocated by this test, so it is freed here and the pointer cleared, leaving
    // nothing dangling in pcdata when the world is torn down.
    delete pc->note_in_progress;
    pc->note_in_progress = nullptr;
    out.take(w.ivan);
}

// "all" brings every playing character the immortal sees and that stands
// somewhere; each is told who moved him.
TEST_F(ImmortalCommandsTest, TransferAll)
{
    CHAR_DATA* god = immortal(105, w.market);
    out.attach_playing(w.ivan);
    out.attach_playing(w.maria);
    // Above the immortal's 105, so he cannot see her. Petr below is the other exception: he is
    // playing, but has no room to be taken from.
    w.maria->pcdata->invis_level = 110;
    CHAR_DATA* nowhere = w.add_player("Petr", "Петр||а|у|а|ом|е", SEX_MALE, 5, nullptr);
    out.attach_playing(nowhere);

    EXPECT_EQ(run(do_transfer, god, "all"), "Иван появляется из облачка дыма.\r\nOk.\r\n");
    EXPECT_EQ(w.ivan->in_room, w.market);
    EXPECT_NE(out.take(w.ivan).find("Зевс переносит тебя."), std::string::npos);
    EXPECT_EQ(w.maria->in_room, w.square) << "unseen";
    EXPECT_EQ(nowhere->in_room, nullptr);

    EXPECT_EQ(run(do_transfer, god, ""), "Transfer whom (and where)?\r\n");
    EXPECT_EQ(run(do_transfer, god, "Ivan nowhere-at-all"), "No such location.\r\n");
    w.maria->pcdata->invis_level = 0;
}

// A level-15 mobile needs trust 105; its clone carries only the objects
// that trust may copy, worn where the original wears them.
TEST_F(ImmortalCommandsTest, CloneAMobile)
{
    CHAR_DATA* wolf = w.add_mobile(w.wolf_proto, w.square);
    wolf->level = 15;
    OBJ_DATA* torch = w.give_object(w.torch_proto, wolf);
    // At trust 105 an object may have level 20 and cost 1000 at most, as the rows of
    // MayCloneAnObject show. The torch, at 1 and 10, passes; the bag at 5000 is too dear; the
    // sword fails because its prototype is limited, whatever it costs.
    torch->level = 1;
    torch->cost = 10;
    equip_char(torch, WEAR_LIGHT);
    OBJ_DATA* bag = w.give_object(w.bag_proto, wolf);
    bag->cost = 5000;
    ASSERT_NE(w.give_object(w.sword_proto, wolf), nullptr);

    CHAR_DATA* low = immortal(104, w.square);
    EXPECT_EQ(run(do_clone, low, "mobile волчица"), "Your powers are not great enough for such a task.\r\n");
    EXPECT_EQ(count_of(w.wolf_proto, w.square), 1);

    CHAR_DATA* god = immortal(105, w.square);
    run(do_clone, god, "mobile волчица");
    ASSERT_EQ(count_of(w.wolf_proto, w.square), 2);
    CHAR_DATA* clone = nullptr;
    for (CHAR_DATA* rch = w.square->people; rch; rch = rch->next_in_room)
        if (rch->prototype == w.wolf_proto && rch != wolf)
            clone = rch;
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->level, 15);
    EXPECT_EQ(clone->home_vnum, 0);
    ASSERT_NE(clone->carrying, nullptr);
    EXPECT_EQ(clone->carrying->prototype, w.torch_proto);
    EXPECT_EQ(clone->carrying->wear_loc, WEAR_LIGHT);
    EXPECT_EQ(clone->carrying->next_content, nullptr) << "the dear bag and the limited sword stay behind";
}

TEST_F(ImmortalCommandsTest, MayCloneAnObject)
{
    struct Case {
        int trust;
        int level;
        int cost;
        bool limited;
        bool allowed;
    };
    // Each trust from 105 down to 102 has a row exactly on its limits and one just past each of
    // them. For 104 that is level 10 and cost 500 allowed, level 11 refused even at cost 10, cost
    // 501 refused even at level 10. A limited prototype is refused even at 110, and 101 may not
    // copy an object of level 0 and cost 0.
    const Case cases[] = {
        {110, 100, 1000000, true, false}, {110, 100, 1000000, false, true}, {106, 100, 1000000, false, true},
        {105, 20, 1000, false, true},     {105, 21, 10, false, false},      {105, 20, 1001, false, false},
        {104, 10, 500, false, true},      {104, 11, 10, false, false},      {104, 10, 501, false, false},
        {103, 5, 250, false, true},       {103, 6, 0, false, false},        {103, 5, 251, false, false},
        {102, 0, 100, false, true},       {102, 1, 0, false, false},        {102, 0, 101, false, false},
        {101, 0, 0, false, false},
    };
    CHAR_DATA* god = immortal(102, w.square);
    OBJ_DATA* torch = w.add_object(w.torch_proto, w.square);
    for (const Case& c : cases) {
        god->trust = c.trust;
        torch->level = c.level;
        torch->cost = c.cost;
        w.torch_proto->limit = c.limited ? 5 : -1;
        EXPECT_EQ(may_clone_object(god, torch), c.allowed)
            << "trust " << c.trust << ", level " << c.level << ", cost " << c.cost << (c.limited ? ", limited" : "");
    }
    w.torch_proto->limit = -1;
}

// Contents follow the same test, each container with its own contents.
TEST_F(ImmortalCommandsTest, CloneAnObjectWithItsContents)
{
    CHAR_DATA* god = immortal(104, w.square);
    OBJ_DATA* bag = w.give_object(w.bag_proto, god);
    OBJ_DATA* cheap = w.add_object(w.torch_proto, w.square);
    cheap->into_container(bag);
    OBJ_DATA* dear = w.add_object(w.arrows_proto, w.square);
    // The immortal's 104 allows a cost of 500, so 900 keeps the arrows out of the copy while the
    // bag itself and the torch pass.
    dear->cost = 900;
    dear->into_container(bag);

    EXPECT_EQ(run(do_clone, god, "object сумка"), "Ты клонируешь сумку.\r\n");
    OBJ_DATA* copy = nullptr;
    for (OBJ_DATA* obj = god->carrying; obj; obj = obj->next_content)
        if (obj->prototype == w.bag_proto && obj != bag)
            copy = obj;
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->contains, nullptr);
    EXPECT_EQ(copy->contains->prototype, w.torch_proto);
    EXPECT_EQ(copy->contains->next_content, nullptr);

    EXPECT_EQ(run(do_clone, god, "nothing"), "You don't see that here.\r\n");
    EXPECT_EQ(run(do_clone, god, ""), "Clone what?\r\n");
}

// A limited prototype needs the implementor; a quantity sets the weight
// and the price follows it, except where the prototype weighs nothing.
TEST_F(ImmortalCommandsTest, LoadAnObject)
{
    CHAR_DATA* god = immortal(109, w.square);
    EXPECT_EQ(run(do_load, god, "obj 3014"), "Только Имплементор может создавать лимиты!\r\n");
    EXPECT_EQ(w.sword_proto->count, 0);
    god->trust = 110;
    run(do_load, god, "obj 3014");
    EXPECT_EQ(w.sword_proto->count, 1);

    struct Case {
        const char* name;
        int proto_weight;
        int proto_cost;
        const char* typed;
        int weight;
        int cost;
    };
    // First row: 20 for a weight of 10 is 2 a unit, so 5 units cost 10. In the second the
    // prototype weighs 0, which would mean a division by zero, so the price stays 7. Without a
    // quantity both values come straight from the prototype.
    const Case cases[] = {
        {"priced by the unit", 10, 20, "obj 5*3011", 5, 10},
        {"a weightless prototype keeps its cost", 0, 7, "obj 5*3011", 5, 7},
        {"no quantity", 10, 20, "obj 3011", 10, 20},
    };
    for (const Case& c : cases) {
        w.arrows_proto->weight = c.proto_weight;
        w.arrows_proto->cost = c.proto_cost;
        run(do_load, god, c.typed);
        OBJ_DATA* arrows = first_of(w.arrows_proto, w.square->contents);
        ASSERT_NE(arrows, nullptr) << c.name;
        EXPECT_EQ(arrows->weight, c.weight) << c.name;
        EXPECT_EQ(arrows->cost, c.cost) << c.name;
        destroy_object(arrows);
    }
    EXPECT_EQ(run(do_load, god, "obj 0.стрелы"), "Failed.\r\n");
    // A count is bounded: at the most all are made, above it none.
    const int before = w.torch_proto->count;
    EXPECT_EQ(run(do_load, god, "obj 101.torch"), LOAD_TOO_MANY);
    EXPECT_EQ(w.torch_proto->count, before);
    run(do_load, god, "obj 100.torch");
    EXPECT_EQ(w.torch_proto->count, before + 100);
    EXPECT_EQ(run(do_load, god, "obj 999"), "Нет такого предмета.\r\n");
    EXPECT_EQ(run(do_load, god, "thing"), "Syntax:\r\n  load mob <vnum>\r\n  load obj <vnum> <level>\r\n");
}

// Maria's 108 equals the immortal's trust and 109 exceeds it; both are refused, and she is told
// under the name Zeus. The horse shows the other side: a mobile in the room goes when named. Its
// record is still read after the purge, which relies on removed records keeping their memory with
// valid cleared.
TEST_F(ImmortalCommandsTest, PurgeAPlayerOfEqualOrHigherTrust)
{
    out.attach(w.maria);
    CHAR_DATA* god = immortal(108, w.square);
    for (int trust : {108, 109}) {
        w.maria->trust = trust;
        EXPECT_EQ(run(do_purge, god, "Maria"), "Maybe that wasn't a good idea...\r\n") << trust;
        EXPECT_EQ(out.take(w.maria), "Zeus tried to purge you!\r\n") << trust;
        EXPECT_TRUE(w.maria->valid);
    }
    EXPECT_EQ(run(do_purge, god, "Zeus"), "Ho ho ho.\r\n");
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.square);
    run(do_purge, god, "horse");
    EXPECT_FALSE(horse->valid);
}

// Mobiles and objects go, except those marked to stay.
TEST_F(ImmortalCommandsTest, PurgeTheRoom)
{
    CHAR_DATA* god = immortal(106, w.square);
    CHAR_DATA* kept = w.add_mobile(w.wolf_proto, w.square);
    // This bit on act, and the one on extra_flags below, are what keep the first of each pair; the
    // test sets neither on the second of each, and those go.
    kept->act |= 0x200000;
    CHAR_DATA* gone = w.add_mobile(w.horse_proto, w.square);
    OBJ_DATA* stays = w.add_object(w.torch_proto, w.square);
    stays->extra_flags |= 0x4000;
    OBJ_DATA* goes = w.add_object(w.bag_proto, w.square);

    EXPECT_EQ(run(do_purge, god, ""), "Ok.\r\n");
    EXPECT_TRUE(kept->valid);
    EXPECT_FALSE(gone->valid);
    EXPECT_TRUE(stays->valid);
    EXPECT_FALSE(goes->valid);
    EXPECT_TRUE(w.ivan->valid);
}

// A listener named in a smote reads "you" for his name and "your" for his
// name with "'s"; letters that only begin his name stay.
TEST_F(ImmortalCommandsTest, SmoteNamesTheListener)
{
    struct Case {
        const char* text;
        const char* read;
    };
    // The name is matched with case and without looking at the letter before it: 'ivan' stays,
    // 'IIvan' becomes 'Iyou'. The longer form has to win over the shorter, or "Ivan's" would come
    // out as "you's".
    const Case cases[] = {
        {"Zeus smiles at Ivan and takes Ivan's hand.", "Zeus smiles at you and takes your hand."},
        {"Ivan's cat greets Ivan", "your cat greets you"},
        {"Zeus calls Iva, then IIvan.", "Zeus calls Iva, then Iyou."},
        {"Zeus ignores ivan.", "Zeus ignores ivan."},
        {"Zeus nods.", "Zeus nods."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(smote_text_for(c.text, "Ivan"), c.read) << c.text;

    out.attach(w.ivan);
    out.attach(w.maria);
    CHAR_DATA* god = immortal(102, w.square);
    // The '$5' has to arrive as typed for all three. Ivan alone gets the altered text; Zeus and
    // Maria read the line unchanged.
    const std::string typed = "Zeus pays Ivan $5 for Ivan's horse";
    EXPECT_EQ(run(do_smote, god, typed), typed + "\r\n");
    EXPECT_EQ(out.take(w.ivan), "Zeus pays you $5 for your horse\r\n");
    EXPECT_EQ(out.take(w.maria), typed + "\r\n");

    EXPECT_EQ(run(do_smote, god, ""), "Emote what?\r\n");
    EXPECT_EQ(run(do_smote, god, "zeus waves"), "You must include your name in an smote.\r\n");
    impose_penalty(god, PENALTY_NOEMOTE);
    EXPECT_EQ(run(do_smote, god, typed), "You can't show your emotions.\r\n");
    lift_penalties(god);
}

// Restoring lifts harmful effects and damnation, fills the points and
// tells the one restored.
TEST_F(ImmortalCommandsTest, RestoreAPlayer)
{
    out.attach(w.maria);
    CHAR_DATA* god = immortal(106, w.square);
    w.maria->hit = 1;
    w.maria->mana = 2;
    w.maria->move = 3;
    w.maria->wait = 40;
    w.maria->position = POS_RESTING;
    // Asserted first, so that the later check cannot pass on a Maria who was never damned.
    ASSERT_TRUE(w.maria->pcdata->is_damned());

    EXPECT_EQ(run(do_restore, god, "Maria"), "Ok.\r\n");
    EXPECT_EQ(w.maria->hit, w.maria->max_hit);
    EXPECT_EQ(w.maria->mana, w.maria->max_mana);
    EXPECT_EQ(w.maria->move, w.maria->max_move);
    EXPECT_EQ(w.maria->wait, 0);
    EXPECT_EQ(w.maria->position, POS_STANDING);
    EXPECT_FALSE(w.maria->pcdata->is_damned());
    EXPECT_EQ(out.take(w.maria), "Зевс вылечил тебя.\r\n");

    EXPECT_EQ(run(do_restore, god, "all").find("All active players restored."), std::string::npos)
        << "'all' needs trust 109; below it is a name";
}


// The connection goes to the mobile and back; typed commands reach the
// body the immortal wears.
TEST_F(ImmortalCommandsTest, SwitchAndReturn)
{
    CHAR_DATA* god = immortal(102, w.square);
    god->trust = 110;
    CHAR_DATA* horse = w.add_mobile(w.horse_proto, w.market);
    DESCRIPTOR_DATA* d = god->desc;

    EXPECT_EQ(run(do_switch, god, ""), "В кого ты хочешь вселиться?\r\n");
    run(do_switch, god, "horse");
    ASSERT_EQ(d->character, horse);
    EXPECT_EQ(d->own_character, god);
    EXPECT_EQ(god->desc, nullptr);
    // The answer comes after the connection has moved, so it is taken from the horse; run() above
    // read the immortal's side.
    EXPECT_EQ(out.take(horse), "Ok.\r\n");
    EXPECT_EQ(run(do_switch, horse, "wolf"), "Ты уже в другой оболочке.\r\n");

    std::string line = "return";
    interpret(horse, line.data(), false);
    EXPECT_EQ(out.take(god), "You return to your original body. Type 'replay' to see missed tells.\r\n");
    EXPECT_EQ(d->character, god);
    EXPECT_EQ(god->desc, d);
    EXPECT_EQ(horse->desc, nullptr);
    EXPECT_EQ(run(do_return, god, ""), "Ты - в собственном теле.\r\n");
}

} // namespace
