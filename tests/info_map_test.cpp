// The map command: golden grids over small layouts, and the compass.
#include "arguments.h"
#include "handlers.h"
#include "mem.h"
#include "service_standins.h"
#include "skills.h"
#include "util.h"

#include "support/output_capture.h"
#include "support/tiny_world.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each grid row without its line end.
const char* const GRID_PLUS[] = {
    ": {w   {w  {w   {w  {w   {w  {w    {w {w   {w :",
    ": {w   {w  {w   {w  {w   {w   {w   {w {w   {w :",
    ": {w   {w  {w   {w  {w   {w    {w {w  {w   {w :",
    ": {w   {w  {w   {w  {w    {w   {w {w  {w   {w :",
    ": {w   {w  {w   {w  {G(_){w   {w  {w  {w   {w :",
    ": {w   {w  {w   {w  {w | {w  {w   {w  {w   {w :",
    ": {w   {w  {D[#]{w--{w(#){w--{G(^){w  {w   {w :",
    ": {w   {w  {w   {w  {w | {w  {w   {w  {w   {w :",
    ": {w   {w  {w  {w   {G(-){w  {w   {w  {w   {w :",
    ": {w   {w  {w {w   {w    {w  {w   {w  {w   {w :",
    ": {w   {w  {w {w    {w   {w  {w   {w  {w   {w :",
    ": {w   {w {w   {w   {w   {w  {w   {w  {w   {w :",
    ": {w   {w {w    {w  {w   {w  {w   {w  {w   {w :",
};
// The closed door appears as a single "=" to the right of the centre, where an open exit has "--".
// The cell after it stays blank: the room behind the door is not drawn.
const char* const GRID_DOOR[] = {
    ": {w   {w  {w   {w  {w   {w  {w    {w {w   {w :",
    ": {w   {w  {w   {w  {w   {w   {w   {w {w   {w :",
    ": {w   {w  {w   {w  {w   {w    {w {w  {w   {w :",
    ": {w   {w  {w   {w  {w    {w   {w {w  {w   {w :",
    ": {w   {w  {w   {w  {w   {w   {w  {w  {w   {w :",
    ": {w   {w  {w   {w  {w   {w  {w   {w  {w   {w :",
    ": {w   {w  {w   {w  {w(#){w= {w   {w  {w   {w :",
    ": {w   {w  {w   {w  {w   {w  {w   {w  {w   {w :",
    ": {w   {w  {w  {w   {w   {w  {w   {w  {w   {w :",
    ": {w   {w  {w {w   {w    {w  {w   {w  {w   {w :",
    ": {w   {w  {w {w    {w   {w  {w   {w  {w   {w :",
    ": {w   {w {w   {w   {w   {w  {w   {w  {w   {w :",
    ": {w   {w {w    {w  {w   {w  {w   {w  {w   {w :",
};
// Two rooms are drawn along each of three arms, in steps of two rows or five columns. The exits of
// the outermost rooms still leave a trace: a bar in the second row and one dash at either side
// margin. The third rooms themselves are absent.
const char* const GRID_FARSIGHT[] = {
    ": {w   {w  {w   {w  {w   {w  {w    {w {w   {w :",
    ": {w   {w  {w   {w  {w | {w   {w   {w {w   {w :",
    ": {w   {w  {w   {w  {w(#){w    {w {w  {w   {w :",
    ": {w   {w  {w   {w  {w |  {w   {w {w  {w   {w :",
    ": {w   {w  {w   {w  {w(#){w   {w  {w  {w   {w :",
    ": {w   {w  {w   {w  {w | {w  {w   {w  {w   {w :",
    ":-{w(#){w--{w(#){w--{w(#){w--{w(#){w--{w(#){w-:",
    ": {w   {w  {w   {w  {w   {w  {w   {w  {w   {w :",
    ": {w   {w  {w  {w   {w   {w  {w   {w  {w   {w :",
    ": {w   {w  {w {w   {w    {w  {w   {w  {w   {w :",
    ": {w   {w  {w {w    {w   {w  {w   {w  {w   {w :",
    ": {w   {w {w   {w   {w   {w  {w   {w  {w   {w :",
    ": {w   {w {w    {w  {w   {w  {w   {w  {w   {w :",
};
// The bar under the centre marks the southern exit, and the row below it, where the room would
// stand, is empty.
const char* const GRID_OTHERAREA[] = {
    ": {w   {w  {w   {w  {w   {w  {w    {w {w   {w :",
    ": {w   {w  {w   {w  {w   {w   {w   {w {w   {w :",
    ": {w   {w  {w   {w  {w   {w    {w {w  {w   {w :",
    ": {w   {w  {w   {w  {w    {w   {w {w  {w   {w :",
    ": {w   {w  {w   {w  {w   {w   {w  {w  {w   {w :",
    ": {w   {w  {w   {w  {w   {w  {w   {w  {w   {w :",
    ": {w   {w  {w   {w  {w(#){w  {w   {w  {w   {w :",
    ": {w   {w  {w   {w  {w | {w  {w   {w  {w   {w :",
    ": {w   {w  {w  {w   {w   {w  {w   {w  {w   {w :",
    ": {w   {w  {w {w   {w    {w  {w   {w  {w   {w :",
    ": {w   {w  {w {w    {w   {w  {w   {w  {w   {w :",
    ": {w   {w {w   {w   {w   {w  {w   {w  {w   {w :",
    ": {w   {w {w    {w  {w   {w  {w   {w  {w   {w :",
};
// Up and down run along a slant. From the centre, in row 6 counting from 0, the first step takes
// three rows, to row 3 or 9; the next takes two, to row 1 or 11. The side exits of the middle
// rooms show as one dash without a room. The backslash in the mountain sign is a C escape, so that
// row looks one character longer than it is.
const char* const GRID_UPDOWN[] = {
    ": {w   {w  {w   {w  {w   {w  {w    {w {w   {w :",
    ": {w   {w  {w   {w  {w   {w   {W( ){w {w   {w :",
    ": {w   {w  {w   {w  {w   {w   /{w {w  {w   {w :",
    ": {w   {w  {w   {w  {w    {W(\"){w-{w  {w   {w :",
    ": {w   {w  {w   {w  {w   {w / {w  {w  {w   {w :",
    ": {w   {w  {w   {w  {w   {w/ {w   {w  {w   {w :",
    ": {w   {w  {w   {w  {w(#){w  {w   {w  {w   {w :",
    ": {w   {w  {w   {w /{w   {w  {w   {w  {w   {w :",
    ": {w   {w  {w  {w / {w   {w  {w   {w  {w   {w :",
    ": {w   {w  {w-{c(~){w    {w  {w   {w  {w   {w :",
    ": {w   {w  {w {w/   {w   {w  {w   {w  {w   {w :",
    ": {w   {w {B(~){w   {w   {w  {w   {w  {w   {w :",
    ": {w   {w {w    {w  {w   {w  {w   {w  {w   {w :",
};
// The forbidden home to the west is shown as "++" with no room behind it, while the eastern room
// is drawn as usual.
const char* const GRID_HOME[] = {
    ": {w   {w  {w   {w  {w   {w  {w    {w {w   {w :",
    ": {w   {w  {w   {w  {w   {w   {w   {w {w   {w :",
    ": {w   {w  {w   {w  {w   {w    {w {w  {w   {w :",
    ": {w   {w  {w   {w  {w    {w   {w {w  {w   {w :",
    ": {w   {w  {w   {w  {w   {w   {w  {w  {w   {w :",
    ": {w   {w  {w   {w  {w   {w  {w   {w  {w   {w :",
    ": {w   {w  {w   {w++{w(#){w--{w(#){w  {w   {w :",
    ": {w   {w  {w   {w  {w   {w  {w   {w  {w   {w :",
    ": {w   {w  {w  {w   {w   {w  {w   {w  {w   {w :",
    ": {w   {w  {w {w   {w    {w  {w   {w  {w   {w :",
    ": {w   {w  {w {w    {w   {w  {w   {w  {w   {w :",
    ": {w   {w {w   {w   {w   {w  {w   {w  {w   {w :",
    ": {w   {w {w    {w  {w   {w  {w   {w  {w   {w :",
};
// The same layout as the grid before, with the "++" gone and the eastern side untouched.
const char* const GRID_HOME_HIDDEN[] = {
    ": {w   {w  {w   {w  {w   {w  {w    {w {w   {w :",
    ": {w   {w  {w   {w  {w   {w   {w   {w {w   {w :",
    ": {w   {w  {w   {w  {w   {w    {w {w  {w   {w :",
    ": {w   {w  {w   {w  {w    {w   {w {w  {w   {w :",
    ": {w   {w  {w   {w  {w   {w   {w  {w  {w   {w :",
    ": {w   {w  {w   {w  {w   {w  {w   {w  {w   {w :",
    ": {w   {w  {w   {w  {w(#){w--{w(#){w  {w   {w :",
    ": {w   {w  {w   {w  {w   {w  {w   {w  {w   {w :",
    ": {w   {w  {w  {w   {w   {w  {w   {w  {w   {w :",
    ": {w   {w  {w {w   {w    {w  {w   {w  {w   {w :",
    ": {w   {w  {w {w    {w   {w  {w   {w  {w   {w :",
    ": {w   {w {w   {w   {w   {w  {w   {w  {w   {w :",
    ": {w   {w {w    {w  {w   {w  {w   {w  {w   {w :",
};
// The exits of the dark room are still marked, to the north and to the east, but neither neighbour
// is drawn.
const char* const GRID_DARK[] = {
    ": {w   {w  {w   {w  {w   {w  {w    {w {w   {w :",
    ": {w   {w  {w   {w  {w   {w   {w   {w {w   {w :",
    ": {w   {w  {w   {w  {w   {w    {w {w  {w   {w :",
    ": {w   {w  {w   {w  {w    {w   {w {w  {w   {w :",
    ": {w   {w  {w   {w  {w   {w   {w  {w  {w   {w :",
    ": {w   {w  {w   {w  {w | {w  {w   {w  {w   {w :",
    ": {w   {w  {w   {w  {D(#){w--{w   {w  {w   {w :",
    ": {w   {w  {w   {w  {w   {w  {w   {w  {w   {w :",
    ": {w   {w  {w  {w   {w   {w  {w   {w  {w   {w :",
    ": {w   {w  {w {w   {w    {w  {w   {w  {w   {w :",
    ": {w   {w  {w {w    {w   {w  {w   {w  {w   {w :",
    ": {w   {w {w   {w   {w   {w  {w   {w  {w   {w :",
    ": {w   {w {w    {w  {w   {w  {w   {w  {w   {w :",
};

// Adds the line ends and the dotted frame, then strips the colours, so the codes in the grids help
// the reader and are not compared. The parameter is a reference to an array of exactly 13 rows; a
// grid of another height does not compile.
std::string map_golden(const char* const (&rows)[13])
{
    std::string text = "{w...........................\r\n";
    for (const char* row : rows)
        text += std::string(row) + "\r\n";
    return strip_colour_codes((text + "{w:.........................:\r\n").c_str());
}

// Ivan stands in a room of his own small area, from which each test builds its exits. The tests
// compare the whole captured map, so one misplaced space is enough to fail.
class MapTest : public ::testing::Test {
protected:
    MapTest()
    {
        // The area has to exist before the first call to room, which falls back on it when no area
        // is given.
        land = w.add_area("Mapland", "Карт|а|ы|е|у|ой|е", 7000, 7099);
        here = room(SECT_CITY);
        cap.attach(w.ivan);
        w.ivan->put_in_room(here, false);
    }
    // Some tests point the global at an area of their own world. The old value is put back here,
    // in the destructor body, before the members and that world are destroyed.
    ~MapTest() override { mansion_area = saved_mansion_area; }

    // Lit, so that no step depends on the time of day.
    ROOM_INDEX_DATA* room(int sector, AREA_DATA* area = nullptr, int64_t flags = 0)
    {
        // One counter numbers the rooms of both areas, so numbers do not repeat inside a test. A
        // room for the homes area still gets a number from 7000 on; it belongs there through the
        // area argument.
        ROOM_INDEX_DATA* r = w.add_room(area ? area : land, next_vnum++, "Клетка");
        r->sector = sector;
        r->room_flags = flags | ROOM_LIGHT;
        return r;
    }
    void both_ways(ROOM_INDEX_DATA* from, int direction, ROOM_INDEX_DATA* to, int64_t flags = 0)
    {
        // The opposite of each direction from 0 to 5: north and south are 0 and 2, east and west 1
        // and 3, up and down 4 and 5. Other directions must not be passed.
        static const int back[] = {2, 3, 0, 1, 5, 4};
        // Both sides get the same flags, so a closed door is closed from either room.
        w.add_exit(from, direction, to, flags);
        w.add_exit(to, back[direction], from, flags);
    }
    std::string map(const char* argument = "")
    {
        // Drops what Ivan has seen before, so that the result is the reply to this command alone.
        cap.take(w.ivan);
        run_with_copy(w.ivan, do_map, argument);
        return cap.take(w.ivan);
    }

    TinyWorld w;
    OutputCapture cap;
    AREA_DATA* land = nullptr;
    ROOM_INDEX_DATA* here = nullptr;
    int next_vnum = 7000;
    // Read while the members are initialised, which is before a test body can change the global.
    AREA_DATA* const saved_mansion_area = mansion_area;
};

TEST_F(MapTest, APlusOfFiveRooms)
{
    // Each neighbour has a different sector, so a room drawn on the wrong side shows by its sign.
    // The western one is indoors and gets square brackets.
    both_ways(here, 0, room(SECT_FIELD));
    both_ways(here, 1, room(SECT_FOREST));
    both_ways(here, 2, room(SECT_HILLS));
    both_ways(here, 3, room(SECT_INSIDE, nullptr, ROOM_INDOORS));
    EXPECT_EQ(map(), map_golden(GRID_PLUS));
}

TEST_F(MapTest, AClosedDoorStopsTheMarksAndTheStep)
{
    ROOM_INDEX_DATA* beyond = room(SECT_CITY);
    both_ways(here, 1, beyond, EX_ISDOOR | EX_CLOSED);
    // Gives the far room another neighbour, so a walk that passed the closed door would have more
    // to draw. The expected grid has neither room.
    w.add_exit(beyond, 1, room(SECT_CITY));
    EXPECT_EQ(map(), map_golden(GRID_DOOR));
}

TEST_F(MapTest, FarsightSeesTwoRoomsAndMarksAtTheEdgesAreNotDrawn)
{
    // Holds the outer end of each arm. Three passes over the north, east and west arms make nine
    // rooms, one more in each arm than farsight reaches.
    ROOM_INDEX_DATA* from[3] = {here, here, here};
    const int directions[3] = {0, 1, 3};
    for (int step = 0; step < 3; ++step)
        for (int i = 0; i < 3; ++i) {
            ROOM_INDEX_DATA* next = room(SECT_CITY);
            both_ways(from[i], directions[i], next);
            from[i] = next;
        }
    w.ivan->affected_by |= AFF_FARSIGHT;
    EXPECT_EQ(map(), map_golden(GRID_FARSIGHT));
}

TEST_F(MapTest, AnExitIntoAnotherAreaIsMarkedButNotDrawn)
{
    // The glade comes from the world's ready-made set and not from this test's area.
    both_ways(here, 2, w.glade);
    EXPECT_EQ(map(), map_golden(GRID_OTHERAREA));
}

TEST_F(MapTest, UpAndDownFromEvenAndOddRows)
{
    // Two flights go up and two go down, and the middle room of each has a side exit. That gives a
    // vertical step from an even row, one from an odd row, and a side mark beside a slanted one.
    ROOM_INDEX_DATA* up = room(SECT_MOUNTAIN);
    ROOM_INDEX_DATA* down = room(SECT_WATER_SWIM);
    both_ways(here, 4, up);
    both_ways(here, 5, down);
    both_ways(up, 4, room(SECT_AIR));
    w.add_exit(up, 1, room(SECT_CITY));
    both_ways(down, 5, room(SECT_UNDERWATER));
    w.add_exit(down, 3, room(SECT_CITY));
    w.ivan->affected_by |= AFF_FARSIGHT;
    EXPECT_EQ(map(), map_golden(GRID_UPDOWN));
}

TEST_F(MapTest, AForbiddenHomeIsMarkedUnlessHomesAreHidden)
{
    mansion_area = w.add_area("Homes", "Особняк|и|ов|ам|и|ами|ах", 7100, 7199);
    ROOM_INDEX_DATA* home = room(SECT_INSIDE, mansion_area, ROOM_INDOORS);
    // The home belongs to someone who is not Ivan, and this makes it forbidden to him.
    home->owner_text = "Someone";
    w.add_exit(here, 3, home);
    // An ordinary room as a control: it must stay on the map when the homes are hidden.
    both_ways(here, 1, room(SECT_CITY));
    EXPECT_EQ(map(), map_golden(GRID_HOME));
    // The same exits are drawn again with one option changed, so the two grids differ only by the
    // mark of the home.
    w.ivan->pcdata->config |= CONFIG_IGNOREMANSIONS;
    EXPECT_EQ(map(), map_golden(GRID_HOME_HIDDEN));
}

TEST_F(MapTest, ADarkRoomShowsOnlyItselfWithoutDarkVision)
{
    ROOM_INDEX_DATA* dark = room(SECT_INSIDE);
    // Assigns the flags instead of adding to them, which also removes the light that the helper
    // gives to each room.
    dark->room_flags = ROOM_DARK;
    // The neighbours are lit, so they are left out because of the room Ivan stands in and not
    // because of their own darkness.
    both_ways(dark, 0, room(SECT_CITY));
    both_ways(dark, 1, room(SECT_CITY));
    w.ivan->put_in_room(dark, false);
    EXPECT_EQ(map(), map_golden(GRID_DARK));
}

TEST_F(MapTest, TheCompass)
{
    mansion_area = w.add_area("Homes", "Особняк|и|ов|ам|и|ами|ах", 7100, 7199);
    ROOM_INDEX_DATA* home = room(SECT_INSIDE, mansion_area, ROOM_INDOORS);
    home->owner_text = "Someone";
    ROOM_INDEX_DATA* cellar = room(SECT_INSIDE, mansion_area, ROOM_INDOORS);
    cellar->owner_text = "Someone";
    both_ways(here, 0, room(SECT_CITY));
    both_ways(here, 1, room(SECT_CITY), EX_ISDOOR | EX_CLOSED);
    // A room with this flag leaves no mark on the compass: nothing is drawn below the centre.
    w.add_exit(here, 2, room(SECT_CITY, nullptr, ROOM_IMP_ONLY));
    w.add_exit(here, 3, home);
    // The cellar is both forbidden and behind a closed door. It shows as the slanted mark at the
    // lower left and will vanish together with the western home once homes are ignored.
    w.add_exit(here, 5, cellar, EX_ISDOOR | EX_CLOSED);
    const std::string compass = "                             .-------.\r\n"
                                "                             |   {C| "
                                "  {x|\r\n"
                                "                             | {c--{Wo{R-- {x|\r\n"
                                "                             |  {r/    {x|\r\n"
                                "                             |_______|\r\n";
    // The Russian word may be cut short, while the English one counts only in full: "shor" falls
    // through to the ordinary map, recognised by its dotted frame.
    EXPECT_EQ(map("short"), strip_colour_codes(compass.c_str()));
    EXPECT_EQ(map("кр"), strip_colour_codes(compass.c_str()));
    EXPECT_NE(map("shor").find("..........."), std::string::npos) << "short is typed whole";

    w.ivan->pcdata->config |= CONFIG_IGNOREMANSIONS;
    // The marks to the west and below are gone. The closed door to the east leads to an ordinary
    // room and stays.
    EXPECT_EQ(map("short"), strip_colour_codes("                             .-------.\r\n"
                                               "                             |   {C|   {x|\r\n"
                                               "                             |   {Wo{R-- {x|\r\n"
                                               "                             |       {x|\r\n"
                                               "                             |_______|\r\n"));

    // Blindness is left for the end because the flag is not cleared again. It stops the compass
    // and the full map with the same sentence.
    w.ivan->affected_by |= AFF_BLIND;
    EXPECT_EQ(map("short"), "Ты не можешь видеть вещи!\r\n");
    EXPECT_EQ(map(), "Ты не можешь видеть вещи!\r\n");
}

} // namespace
