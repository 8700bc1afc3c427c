// Writing on the walls with chalk and wiping it off with an eraser.
#include "events.h"
#include "arguments.h"
#include "handlers.h"
#include "mem.h"
#include "objects.h"
#include "script_value.h"
#include "wiznet.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The wiznet channel bit the writing and cleaning tests listen on; both expect the command's
// notice to the immortals to arrive there.
constexpr int64_t GRAFFITI_CHANNEL = 0x400000;

// Answers 1 to every call, whatever its arguments. The row that installs it expects no output at
// all, so a refusing USE handler must end the command before it says or writes anything.
ScriptValue graffiti_refuse_use(const Vector<ScriptValue>&)
{
    return ScriptValue(1);
}

int graffiti_carried_count(CHAR_DATA* ch)
{
    int count = 0;
    for (OBJ_DATA* obj = ch->carrying; obj; obj = obj->next_content)
        ++count;
    return count;
}

class GraffitiTest : public ::testing::Test {
protected:
    GraffitiTest()
    {
        cap.attach(w.ivan);
        cap.attach(w.maria);
        chalk_proto = w.add_obj_proto(w.city, 3030, ITEM_GRAFFITI, "writer", "мел||а|у||ом|е");
        chalk_proto->cost = 2500;
        eraser_proto = w.add_obj_proto(w.city, 3031, ITEM_GRAFFITI, "eraser", "резинк|а|и|е|у|ой|е");
        eraser_proto->cost = 5000;
    }
    // The cost is set on this one object and overrides what it got from the prototype, so a test
    // can pick the strength of its tool. It must also be equipped: the "no tool" row shows that
    // the command wants it in the hand.
    OBJ_DATA* hold(OBJ_INDEX_DATA* proto, CHAR_DATA* ch, int cost)
    {
        OBJ_DATA* tool = w.give_object(proto, ch);
        tool->cost = cost;
        equip_char(tool, WEAR_HOLD);
        return tool;
    }
    // Whatever ch heard earlier is thrown away first, so the returned text belongs to this command
    // alone. Other captures stay as they are, which lets a test read afterwards what Maria saw.
    std::string run(CHAR_DATA* ch, const char* argument)
    {
        cap.take(ch);
        run_with_copy(ch, do_graffiti, argument);
        return cap.take(ch);
    }
    // Puts a writing on the wall without a tool. Callers begin the text with "\r\n", as the
    // command does when it stores one.
    void write_by_hand(const char* text, int strength)
    {
        w.square->temp_description = text;
        w.square->temp_description_timer = 5;
        w.square->graffiti_strength = strength;
    }

    // Declared before the capture, so it is built first and destroyed last: the characters outlive
    // the capture attached to them.
    TinyWorld w;
    OutputCapture cap;
    OBJ_INDEX_DATA* chalk_proto = nullptr;
    OBJ_INDEX_DATA* eraser_proto = nullptr;
};

// As a Russian reader without colour reads it.
const std::string FORMAT_TEXT = "Формат: граффити читать, граффити писать <текст>, граффити стереть.\r\n";

TEST_F(GraffitiTest, ReadingAndTheFormat)
{
    EXPECT_EQ(run(w.ivan, ""), FORMAT_TEXT);
    EXPECT_EQ(run(w.ivan, "read"), "В этой комнате нет никаких надписей.\r\n");
    write_by_hand("\r\nЗдесь был Петя", 25);
    EXPECT_EQ(run(w.ivan, "читать"), "Присмотревшись, ты видишь надпись:\r\n\r\nЗдесь был Петя\r\n");
    // At level and trust 105 the same reading gains a line with the strength 25 and the 5 ticks
    // set by hand above.
    w.ivan->level = 105;
    w.ivan->trust = 105;
    EXPECT_EQ(run(w.ivan, "read"),
              "Присмотревшись, ты видишь надпись:\r\n\r\nЗдесь был Петя\r\nУровень: 25, осталось 5 ticks.\r\n");
}

TEST_F(GraffitiTest, ToolAndPlaceRefusals)
{
    struct Case {
        const char* name;
        int sector;
        int64_t room_flags;
        bool tool;
        bool refuse_use;
        const char* argument;
        std::string said;
    };
    const Case cases[] = {
        {"no tool", SECT_CITY, 0, false, false, "write x", "Ты должен взять мел или резинку в руку.\r\n"},
        {"a safe room", SECT_CITY, ROOM_SAFE, true, false, "write x", "Боги запрещают тебе писать здесь.\r\n"},
        {"swimming water", SECT_WATER_SWIM, 0, true, false, "write x", "Ты что, собираешься писать на воде?\r\n"},
        {"deep water", SECT_WATER_NOSWIM, 0, true, false, "write x", "Ты что, собираешься писать на воде?\r\n"},
        {"air", SECT_AIR, 0, true, false, "write x", "Ты что, собираешься писать на воздухе?\r\n"},
        {"the tool refuses", SECT_CITY, 0, true, true, "write x", ""},
        {"another word", SECT_CITY, 0, true, false, "draw x", FORMAT_TEXT},
        {"nothing to write", SECT_CITY, 0, true, false, "write", FORMAT_TEXT},
        {"clean with none", SECT_CITY, 0, true, false, "clean", "Но здесь нет надписи!\r\n"},
    };
    for (const Case& c : cases) {
        // Sector and flags are set anew for each row; otherwise the safe room of one row would
        // refuse the next.
        w.square->sector = c.sector;
        w.square->room_flags = c.room_flags;
        OBJ_DATA* tool = c.tool ? hold(chalk_proto, w.ivan, 2500) : nullptr;
        // The handler hangs on the tool itself, so a row with refuse_use must also have tool set.
        if (c.refuse_use)
            add_native_event(tool->events, EVENTS_OBJECT, "USE", graffiti_refuse_use);
        EXPECT_EQ(run(w.ivan, c.argument), c.said) << c.name;
        EXPECT_EQ(w.square->temp_description.length(), 0u) << c.name;
        if (tool) {
            EXPECT_EQ(tool->carried_by, w.ivan) << c.name << ": the tool stays";
            // Gone before the next row, which may hold another tool or none.
            destroy_object(tool);
        }
    }
}

TEST_F(GraffitiTest, WritingLastsByTheCostAndIsTakenAsText)
{
    WiznetListener immortal(GRAFFITI_CHANNEL);
    // Twice as dear as the chalk, yet it cannot write: the kind of tool matters, not its cost.
    OBJ_DATA* eraser = hold(eraser_proto, w.ivan, 5000);
    EXPECT_EQ(run(w.ivan, "write Здесь"), "И как ты собираешься писать с помощью резинки?\r\n");
    destroy_object(eraser);
    EXPECT_EQ(w.square->temp_description.length(), 0u);

    OBJ_DATA* chalk = hold(chalk_proto, w.ivan, 2500);
    (void)chalk;
    // "$n" and "%s" would be filled in if the text were ever used as a format. They must come
    // through unchanged to the writer, the onlooker, the wall and the notice.
    EXPECT_EQ(run(w.ivan, "write $n пишет %s"), "Ты пишешь '$n пишет %s'.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Иван пишет '$n пишет %s'.\r\n");
    EXPECT_EQ(graffiti_carried_count(w.ivan), 0) << "the chalk is used up";
    EXPECT_EQ(w.square->temp_description_timer, 5);
    // Strength is 25 for a cost of 2500, that is 2500 / 100. The cleaning test leans on the same
    // scale.
    EXPECT_EQ(w.square->graffiti_strength, 25);
    const std::string text = w.square->temp_description.c_str();
    // rfind with position 0 matches at the start only, so this is a prefix check. The date after
    // it changes, hence just a fragment of it is looked for below.
    EXPECT_EQ(text.rfind("\r\n$n пишет %s\r\nНаписано: {WИван{w, {G", 0), 0u) << text;
    EXPECT_NE(text.find(" день месяца "), std::string::npos) << text;
    const std::string notice = immortal.take();
    EXPECT_NE(notice.find("Иван пишет в 3002: [$n пишет %s]."), std::string::npos) << notice;

    hold(chalk_proto, w.maria, 2500);
    EXPECT_EQ(run(w.maria, "write Ещё"), "Но здесь уже есть чужая надпись!\r\n");
}

TEST_F(GraffitiTest, CleaningNeedsAnEraserStrongEnough)
{
    WiznetListener immortal(GRAFFITI_CHANNEL);
    write_by_hand("\r\nЗдесь был Вася", 25);
    OBJ_DATA* chalk = hold(chalk_proto, w.ivan, 2500);
    EXPECT_EQ(run(w.ivan, "clean"), "И как ты собираешься стереть надпись с помощью мела?\r\n");
    destroy_object(chalk);

    // One below what is needed: against strength 25 a cost of 2499 fails and 2500 succeeds. The
    // failed try leaves the eraser with Ivan, while the successful one uses it up.
    OBJ_DATA* weak = hold(eraser_proto, w.ivan, 2499);
    EXPECT_EQ(run(w.ivan, "clean"), "Ты пытаешься стереть надпись, но у тебя ничего не выходит.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Иван пытается стереть надпись, но у него ничего не выходит.\r\n");
    EXPECT_EQ(weak->carried_by, w.ivan);
    destroy_object(weak);

    hold(eraser_proto, w.ivan, 2500);
    EXPECT_EQ(run(w.ivan, "стереть"), "Ты стираешь надпись со злорадной усмешкой.\r\n");
    EXPECT_EQ(cap.take(w.maria), "Иван стирает надпись.\r\n");
    EXPECT_EQ(graffiti_carried_count(w.ivan), 0) << "the eraser is used up";
    EXPECT_NE(immortal.take().find("Иван стёр надпись в 3002."), std::string::npos);
    EXPECT_EQ(run(w.ivan, "read"), "В этой комнате нет никаких надписей.\r\n");
}

} // namespace
