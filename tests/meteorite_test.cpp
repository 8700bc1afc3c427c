// The meteorite: the room command's checks in order, the time command, and
// meteorite_init's reading of the store and its random draw.
#include "gquest.h"

#include "comm.h"
#include "db.h"
#include "handlers.h"
#include "mem.h"
#include "mudstate.h"
#include "random.h"
#include "script_vars.h"
#include "service_standins.h"
#include "std/scoped_value.h"

#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool shows(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test starts from a blank global meteorite and no stored "meteorit" entity, and the
// destructor clears both again, so nothing passes from one test to the next. w is declared ahead
// of the scoped members, which is why temple_ can already read w.temple in the initializer list.
class MeteoriteTest : public testing::Test {
public:
    MeteoriteTest()
        : saved_state_(mud_state), mansions_(mansion_area, nullptr), temple_(temple_room, w.temple)
    {
        // saved_state_ took the whole word in the initializer list, before this bit is cleared, so
        // the destructor can put it back as it was.
        mud_state &= ~MUD_OUTPUTLOCK;
        meteorite = MeteoriteState();
        get_script_var_store().EraseEntity("meteorit");
        god = w.add_player("Zeus", "Зевс||а|у|а|ом|е", SEX_MALE, 110, w.temple);
        god->trust = 110;
        cap.attach(god);
    }
    ~MeteoriteTest() override
    {
        meteorite = MeteoriteState();
        get_script_var_store().EraseEntity("meteorit");
        random_set_override(0);
        mud_state = saved_state_;
    }

    // Output left from earlier is dropped first, so the result holds this command's text alone.
    // The command takes a writable char*, hence the copy; its bool result is ignored, and tests
    // judge by the text and by the meteorite global.
    std::string run(bool (*command)(CHAR_DATA*, char*), const std::string& argument)
    {
        cap.take(god);
        std::string text = argument;
        command(god, text.data());
        return cap.take(god);
    }

    TinyWorld w;
    OutputCapture cap;
    CHAR_DATA* god;

private:
    int saved_state_;
    ScopedValue<AREA_DATA*> mansions_;
    ScopedValue<ROOM_INDEX_DATA*> temple_;
};

TEST_F(MeteoriteTest, RoomChecksInOrder)
{
    AREA_DATA* mansions = w.add_area("Mansions", "Особняки", 400000, 400099);
    ROOM_INDEX_DATA* home = w.add_room(mansions, 400005, "Home");
    mansion_area = mansions;
    // This room fails through its own flag while its area is still an ordinary one; the end of the
    // test gets the same refusal through the area's flag.
    ROOM_INDEX_DATA* walled = w.add_room(w.forest, 5002, "Walled");
    walled->room_flags |= ROOM_GRAY_WALL;

    EXPECT_EQ("В какую комнату направить метеор?\r\n", run(do_meteorit_room, ""));
    EXPECT_EQ("Нужно указать vnum комнаты.\r\n", run(do_meteorit_room, "abc"));
    EXPECT_EQ("Нет такой комнаты.\r\n", run(do_meteorit_room, "777"));
    EXPECT_EQ("Метеор нельзя направлять во временные комнаты.\r\n", run(do_meteorit_room, "5002"));
    EXPECT_EQ("Метеор нельзя направлять в особняки. Получится слишком много ресурсов!\r\n",
              run(do_meteorit_room, "400005"));
    // None of the five refusals may have touched the target.
    EXPECT_EQ(nullptr, meteorite.room);
    (void)home;

    EXPECT_EQ("Метеор упадёт через 0 тик.\r\nМесто падения не задано.\r\n", run(do_meteorit, ""));
    // For the command a hidden area only adds a warning and the room is still set; in the random
    // draw the same flag rules the room out.
    w.forest->flags |= AREA_HIDDEN;
    std::string shown = run(do_meteorit_room, "5000");
    EXPECT_TRUE(shows(shown, "Обычно метеоры облетают стороной такие комнаты.")) << shown;
    EXPECT_TRUE(shows(shown, "Место падения - ")) << shown;
    EXPECT_EQ(w.glade, meteorite.room);
    w.forest->flags &= ~AREA_HIDDEN;
    EXPECT_FALSE(shows(run(do_meteorit_room, "5001"), "Обычно"));
    w.forest->flags |= AREA_INSTANCE;
    EXPECT_EQ("Метеор нельзя направлять во временные комнаты.\r\n", run(do_meteorit_room, "5000"));
}

TEST_F(MeteoriteTest, TimeNeedsAPositiveNumber)
{
    EXPECT_EQ("Какое время выставить?\r\n", run(do_meteorit_time, ""));
    // The minus sign gets no message of its own: "-5" and a bare "-" are refused just like zero
    // and plain letters.
    for (const char* bad : {"0", "abc", "-5", "-"})
        EXPECT_EQ("Нужно указать положительное число.\r\n", run(do_meteorit_time, bad)) << bad;
    EXPECT_TRUE(shows(run(do_meteorit_time, "100"), "Метеор упадёт через 100 тик."));
    EXPECT_EQ(100, meteorite.tick);
}

TEST_F(MeteoriteTest, InitReadsAndErasesTheEntity)
{
    ScriptVarList saved;
    saved.SetWithExpiry("tick", -1, ScriptValue(100));
    saved.SetWithExpiry("room", -1, ScriptValue(5001));
    get_script_var_store().StoreEntity("meteorit", saved);
    // The cancel command is what brings the stored values in here: after it the global holds tick
    // 100 and room 5001, and the entity is gone from the store.
    EXPECT_EQ("Падение метеора отменено.\r\n", run(do_meteorit_cancel, ""));
    EXPECT_EQ(100, meteorite.tick);
    EXPECT_EQ(w.thicket, meteorite.room);
    EXPECT_EQ(0u, get_script_var_store().entities.count("meteorit"));

    // Saved again at shutdown; nothing saved while no room is set.
    meteorite_save();
    ScriptVarList back;
    get_script_var_store().RestoreEntity("meteorit", back);
    EXPECT_EQ(5001, script_int_variable(back, "room"));
    get_script_var_store().EraseEntity("meteorit");
    get_script_var_store().StoreEntity("meteorit", saved);
    // With the room null again, saving must leave the stored entity alone. The 100 read back below
    // shows it, since a save of the blank state would have put its own tick there.
    meteorite = MeteoriteState();
    meteorite_save();
    ScriptVarList kept;
    get_script_var_store().RestoreEntity("meteorit", kept);
    EXPECT_EQ(100, script_int_variable(kept, "tick"));

    // Nothing saved: a time in 480..1440 and a room of the forest.
    get_script_var_store().EraseEntity("meteorit");
    // Both forced draws lie outside the range and come out at its ends: -5 gives 480 and 5000
    // gives 1440.
    for (int forced : {-5, 5000}) {
        random_set_override(forced);
        meteorite_init();
        EXPECT_EQ(forced < 0 ? 480 : 1440, meteorite.tick);
    }
    random_set_override(0);
    meteorite_init();
    // An ASSERT, because the next line reads through the pointer.
    ASSERT_NE(nullptr, meteorite.room);
    EXPECT_EQ(w.forest, meteorite.room->area);
}

TEST_F(MeteoriteTest, RandomRoomExclusions)
{
    // Each change must be enough by itself to turn an acceptable glade into a refused one.
    struct Case {
        const char* name;
        void (*change)(TinyWorld&);
    } cases[] = {
        {"testing area", [](TinyWorld& w) { w.forest->flags |= AREA_TESTING; }},
        {"gods only area", [](TinyWorld& w) { w.forest->flags |= AREA_GODSONLY; }},
        {"hidden area", [](TinyWorld& w) { w.forest->flags |= AREA_HIDDEN; }},
        {"no gating area", [](TinyWorld& w) { w.forest->flags |= 0x10000000; }},
        {"level strict area", [](TinyWorld& w) { w.forest->flags |= AREA_LEVEL_STRICT; }},
        {"clone area", [](TinyWorld& w) { w.forest->flags |= AREA_INSTANCE; }},
        {"above", [](TinyWorld& w) { w.forest->flags |= 0x100; }},
        {"below", [](TinyWorld& w) { w.forest->flags |= AREA_BELOW; }},
        {"safe room", [](TinyWorld& w) { w.glade->room_flags |= ROOM_SAFE; }},
        {"labyrinth room", [](TinyWorld& w) { w.glade->room_flags |= ROOM_LABYRINTH; }},
        {"private room", [](TinyWorld& w) { w.glade->room_flags |= ROOM_PRIVATE; }},
        {"no transport room", [](TinyWorld& w) { w.glade->room_flags |= ROOM_NO_TRANSPORT; }},
        {"temple area", [](TinyWorld& w) { temple_room = w.glade; }},
        {"mansion area", [](TinyWorld& w) { mansion_area = w.forest; }},
        {"newcomers' area", [](TinyWorld& w) { waiting_area = w.forest; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scoped values live for one pass of the loop, so a change made by one case is undone
        // before the next begins and exclusions never add up.
        ScopedValue<AREA_DATA*> mansions(mansion_area, nullptr);
        ScopedValue<AREA_DATA*> newcomers(waiting_area, nullptr);
        ScopedValue<ROOM_INDEX_DATA*> temple(temple_room, w.temple);
        ScopedValue<int64_t> area_flags(w.forest->flags, 0);
        ScopedValue<int64_t> room_flags(w.glade->room_flags, 0);
        // Checked before the change as well, so that the refusal below can only come from the
        // change.
        EXPECT_TRUE(meteorite_room_acceptable(w.glade));
        c.change(w);
        EXPECT_FALSE(meteorite_room_acceptable(w.glade));
    }
    EXPECT_FALSE(meteorite_room_acceptable(w.temple));
    AREA_DATA* limbo = w.add_limbo();
    // With the area's flags cleared, the refusal cannot be put down to one of the flags tried
    // above.
    limbo->flags = 0;
    EXPECT_FALSE(meteorite_room_acceptable(get_room_index(ROOM_VNUM_IDLE)));
}

TEST_F(MeteoriteTest, NoAcceptableRoomEndsTheDraw)
{
    // Hiding the forest leaves the draw without a single acceptable room, so meteorite_init has to
    // give up, log it and leave the room null rather than go on drawing.
    w.forest->flags |= AREA_HIDDEN;
    LogCapture log;
    meteorite_init();
    EXPECT_EQ(nullptr, meteorite.room);
    EXPECT_TRUE(shows(log.text(), "no room found for the meteorite")) << log.text();
}

} // namespace
