// The map command: the visible surroundings as ASCII cells joined by exit
// marks, one or two rooms deep, and its short form, a compass of the six
// exits.
#include <cstring>

#include "arguments.h"
#include "comm.h"
#include "handlers.h"
#include "keywords.h"
#include "mem.h"
#include "save.h"
#include "skills.h"
#include "visibility.h"

namespace {

constexpr int MAP_ROWS = 13;
constexpr int MAP_ROW_SIZE = 50; // 47 text bytes, "\r\n" and a terminating zero

// The cells of the rooms sit at odd places on even and odd rows, so that up
// and down steps can show beside the others.
const char* const map_pattern[MAP_ROWS] = {
    ": {w   {w  {w   {w  {w   {w  {w    {w {w   {w :\r\n",
    ": {w   {w  {w   {w  {w   {w   {w   {w {w   {w :\r\n",
    ": {w   {w  {w   {w  {w   {w    {w {w  {w   {w :\r\n",
    ": {w   {w  {w   {w  {w    {w   {w {w  {w   {w :\r\n",
    ": {w   {w  {w   {w  {w   {w   {w  {w  {w   {w :\r\n",
    ": {w   {w  {w   {w  {w   {w  {w   {w  {w   {w :\r\n",
    ": {w   {w  {w   {w  {w   {w  {w   {w  {w   {w :\r\n",
    ": {w   {w  {w   {w  {w   {w  {w   {w  {w   {w :\r\n",
    ": {w   {w  {w  {w   {w   {w  {w   {w  {w   {w :\r\n",
    ": {w   {w  {w {w   {w    {w  {w   {w  {w   {w :\r\n",
    ": {w   {w  {w {w    {w   {w  {w   {w  {w   {w :\r\n",
    ": {w   {w {w   {w   {w   {w  {w   {w  {w   {w :\r\n",
    ": {w   {w {w    {w  {w   {w  {w   {w  {w   {w :\r\n",
};

// Colour letter and symbol of the sectors 0..10.
const char sector_marks[][3] = {"D#", "w#", "G_", "G^", "G-", "W\"", "c~", "C~", "B~", "W ", "Y_"};

// Indexed by direction, this gives the way back: 0 and 2, 1 and 3, 4 and 5 undo each other. step()
// uses it to leave out the mark leading back, which was drawn from the room before.
constexpr int reverse_direction[MAX_DIRECTIONS] = {2, 3, 0, 1, 5, 4};
const char line_marks[MAX_DIRECTIONS] = {'|', '-', '|', '-', '/', '/'};

bool hides_homes(CHAR_DATA* ch)
{
    return ch->is_pc() && ch->pcdata && (ch->pcdata->config & CONFIG_IGNOREMANSIONS);
}

// Columns here are byte offsets, not screen columns: every "{w" in a row takes two bytes and shows
// nothing. The character must be in a room before draw() is called, since it reads in_room without
// a test.
class MapGrid {
public:
    explicit MapGrid(CHAR_DATA* ch) : ch_(ch)
    {
        // MAP_ROW_SIZE takes in the line end and the zero, and text() relies on that zero when it
        // appends each row as a string.
        for (int r = 0; r < MAP_ROWS; ++r)
            memcpy(rows_[r], map_pattern[r], MAP_ROW_SIZE);
    }

    // The room's mark for the exit at (c, r); whether a mark other than a
    // closed door's was drawn.
    bool mark(ROOM_INDEX_DATA* room, int direction, int c, int r)
    {
        const EXIT_DATA* exit = room->exit[direction];
        if (!exit || !exit->to_room || !can_see_room(ch_, exit->to_room))
            return false;
        // A home the character may not enter still gets a '+', unless the player has chosen to
        // ignore such homes. A closed door comes first and shows '=' in either case.
        const bool forbidden = home_entry_forbidden(room, exit->to_room, ch_);
        if (forbidden && hides_homes(ch_))
            return false;
        // Bytes 0 and 46 hold the colons of the frame. Two steps east reach column 23 + 9 + 9 =
        // 41, whose second dash would fall on 46, and two steps west reach 5, whose second would
        // fall on 0; both are refused here.
        if (c <= 0 || c >= 46 || r < 0 || r >= MAP_ROWS)
            return false;
        const bool closed = exit->exit_info & EX_CLOSED;
        rows_[r][c] = closed ? '=' : forbidden ? '+' : line_marks[direction];
        return !closed;
    }
    // A mark and, when it showed an open way, a second one beyond it.
    void mark_pair(ROOM_INDEX_DATA* room, int direction, int c, int r, int c2, int r2)
    {
        if (mark(room, direction, c, r))
            mark(room, direction, c2, r2);
    }

    // Overwrites the seven bytes c - 3 to c + 3, with the symbol on c itself. For c = 23 the "{w"
    // at 20 and 21 becomes the sector's colour, 22 to 24 the bracketed symbol, and 25 and 26 "{w"
    // again. The limits 3 and 43 keep all seven within the 47 text bytes.
    void cell(ROOM_INDEX_DATA* room, int c, int r)
    {
        if (c < 3 || c > 43 || r < 0 || r >= MAP_ROWS)
            return;
        // A sector outside 0..10 is drawn with entry 0 instead of reading past the table.
        const char* sector = sector_marks[room->sector >= 0 && room->sector <= 10 ? room->sector : 0];
        char* at = rows_[r] + c - 3;
        const bool indoors = room->room_flags & ROOM_INDOORS;
        at[0] = '{';
        at[1] = sector[0];
        at[2] = indoors ? '[' : '(';
        at[3] = sector[1];
        at[4] = indoors ? ']' : ')';
        at[5] = '{';
        at[6] = 'w';
    }

    // One step from room in the direction; the room reached, or null.
    ROOM_INDEX_DATA* step(ROOM_INDEX_DATA* room, int direction, int& c, int& r)
    {
        const EXIT_DATA* exit = room->exit[direction];
        ROOM_INDEX_DATA* target = exit ? exit->to_room : nullptr;
        // mark() does not compare areas, so an exit into another area shows its mark but gets no
        // cell. c and r change only after all the refusals, so a null result leaves them as they
        // were.
        if (!target || target->area != room->area || (exit->exit_info & EX_CLOSED) || !can_see_room(ch_, target))
            return nullptr;
        // It is the room being left that is tested: from a dark room its own exit marks show, but
        // no neighbouring cells.
        if (room_is_dark(room) && !ch_->is_affected(gsn_dark_vision))
            return nullptr;
        if (hides_homes(ch_) && home_entry_forbidden(room, target, ch_))
            return nullptr;
        const bool even = r % 2 == 0;
        switch (direction) {
        case 0:
            r -= 2;
            break;
        case 1:
            c += 9;
            break;
        case 2:
            r += 2;
            break;
        case 3:
            c -= 9;
            break;
        // Up from the centre (23, 6), an even row, leads to (29, 3); from there, an odd row, it
        // leads to (33, 1). Down mirrors this with (17, 9) and (13, 11). The gaps in map_pattern
        // are placed for these very steps, so both must change together.
        case 4:
            c += even ? 6 : 4;
            r -= even ? 3 : 2;
            break;
        case 5:
            c -= even ? 6 : 4;
            r += even ? 3 : 2;
            break;
        }
        const int back = reverse_direction[direction];
        for (int d = 0; d < MAX_DIRECTIONS; ++d) {
            if (d == back)
                continue;
            switch (d) {
            case 0:
                mark(target, d, c, r - 1);
                break;
            case 1:
                // On the centre row two free bytes lie between neighbouring cells, such as 27 and
                // 28 between the cells at 23 and 32, so an open way gets two dashes. Elsewhere one
                // is drawn.
                if (r == 6)
                    mark_pair(target, d, c + 4, r, c + 5, r);
                else
                    mark(target, d, c + 4, r);
                break;
            case 2:
                mark(target, d, c, r + 1);
                break;
            case 3:
                if (r == 6)
                    mark_pair(target, d, c - 4, r, c - 5, r);
                else
                    mark(target, d, c - 4, r);
                break;
            case 4:
                mark(target, d, c + 1, r - 1);
                break;
            case 5:
                mark(target, d, c - 1, r + 1);
                break;
            }
        }
        cell(target, c, r);
        return target;
    }

    void draw()
    {
        ROOM_INDEX_DATA* here = ch_->in_room;
        cell(here, 23, 6);
        mark(here, 0, 23, 5);
        mark_pair(here, 1, 27, 6, 28, 6);
        mark(here, 2, 23, 7);
        mark_pair(here, 3, 19, 6, 18, 6);
        // The slanting line needs two rows: 27 on row 5, then 28 on row 4, lead to the cell at
        // (29, 3).
        mark_pair(here, 4, 27, 5, 28, 4);
        mark_pair(here, 5, 19, 7, 18, 8);
        const bool farsight = ch_->affected_by & AFF_FARSIGHT;
        // Each direction starts again from the centre. The second step goes on the same way from
        // where the first left c and r, so a room round a corner gets no cell.
        for (int d = 0; d < MAX_DIRECTIONS; ++d) {
            int c = 23, r = 6;
            ROOM_INDEX_DATA* reached = step(here, d, c, r);
            if (reached && farsight)
                step(reached, d, c, r);
        }
    }

    String text() const
    {
        String out = "{w...........................\r\n";
        for (const auto& row : rows_)
            out += row;
        out += "{w:.........................:\r\n";
        return out;
    }

private:
    CHAR_DATA* ch_;
    char rows_[MAP_ROWS][MAP_ROW_SIZE];
};

// The compass mark of one exit: colour and sign, or blanks.
String compass_mark(CHAR_DATA* ch, int direction)
{
    // Sideways exits are two characters wide and the others one. The blank has the same width as
    // the sign it replaces, so the frame stays straight whichever exits are missing.
    const bool wide = direction == 1 || direction == 3;
    const String blank = wide ? "  " : " ";
    ROOM_INDEX_DATA* room = ch->in_room;
    const EXIT_DATA* exit = room->exit[direction];
    if (!exit || !exit->to_room || !can_see_room(ch, exit->to_room))
        return blank;
    const bool closed = exit->exit_info & EX_CLOSED;
    const char* colour = closed ? "{R" : "{C";
    if (home_entry_forbidden(room, exit->to_room, ch)) {
        if (hides_homes(ch))
            return blank;
        colour = closed ? "{r" : "{c";
    }
    String mark = colour;
    mark += wide ? "--" : direction == 4 || direction == 5 ? "/" : "|";
    return mark;
}

void draw_compass(CHAR_DATA* ch)
{
    if (!ch->in_room)
        return;
    // Each inner line must show seven characters, colour codes not counted: in the middle one a
    // blank, two for the west, the "o", two for the east and a blank.
    String out = "                             .-------.\r\n";
    out += "                             |   ";
    out += compass_mark(ch, 0);
    out += compass_mark(ch, 4);
    out += "  {x|\r\n                             | ";
    out += compass_mark(ch, 3);
    out += "{Wo";
    out += compass_mark(ch, 1);
    out += " {x|\r\n                             |  ";
    out += compass_mark(ch, 5);
    out += compass_mark(ch, 2);
    out += "   {x|\r\n                             |_______|\r\n";
    write_to_char(out.c_str(), ch);
}

} // namespace

bool do_map(CHAR_DATA* ch, char* argument)
{
    if (!ch->can_see_things(true))
        return false;
    char word[256];
    split_first_word(argument, word);
    if (keyword_matches(ch, word_after_dash(word), "-short|кратко")) {
        draw_compass(ch);
        return false;
    }
    // The grid needs a room, so a character without one is turned away here; draw_compass() makes
    // the same test itself.
    if (!ch->in_room)
        return false;
    MapGrid grid(ch);
    grid.draw();
    write_to_char(grid.text().c_str(), ch);
    return false;
}
