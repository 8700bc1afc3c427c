// Writing on a room's walls with chalk and wiping it off with an eraser.
// The writing lasts some resets (counted down by the room reset) and takes
// an eraser at least as dear as the chalk to wipe off.
#include <cstring>

#include "act.h"
#include "arguments.h"
#include "comm.h"
#include "handlers.h"
#include "keywords.h"
#include "mem.h"
#include "strutil.h"
#include "objects.h"
#include "stats.h"
#include "util.h"
#include "wear.h"
#include "weather.h"
#include "wiznet.h"

namespace {

constexpr int64_t WIZ_GRAFFITI = 0x400000;

const char* const GRAFFITI_FORMAT =
    "{wФормат: {E{Wgraffiti read{w, {Wgraffiti write <текст>{w, {Wgraffiti clean{E{P{Wграффити читать{w, "
    "{Wграффити писать <текст>{w, {Wграффити стереть{P{w.\r\n";

void read_graffiti(CHAR_DATA* ch)
{
    ROOM_INDEX_DATA* room = ch->in_room;
    // Reading, wiping and writing alike take an empty description to mean a bare wall, without
    // looking at the timer or the strength.
    if (!room->temp_description.length()) {
        write_to_char("В этой комнате нет никаких надписей.\r\n", ch);
        return;
    }
    // The writing is a player's text: shown as it stands.
    print_to_char(ch, "Присмотревшись, ты видишь надпись:\r\n%s\r\n",
                  literal_dollars(room->temp_description.c_str()).c_str());
    if (ch->is_immortal())
        print_to_char(ch, "Уровень: %d, осталось %d ticks.\r\n", room->graffiti_strength,
                      room->temp_description_timer);
}

// The held tool, after the checks every use of one makes; null after a
// refusal.
OBJ_DATA* writing_tool(CHAR_DATA* ch)
{
    OBJ_DATA* tool = worn_object(ch, WEAR_HOLD);
    if (!tool || tool->item_type != ITEM_GRAFFITI) {
        act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD, "Ты долж$gно|ен|на|| взять мел или резинку в руку.");
        return nullptr;
    }
    ROOM_INDEX_DATA* room = ch->in_room;
    // Wiping passes through here too, so a safe room shields its writing from mortals as well as
    // keeping new ones out.
    if ((room->room_flags & ROOM_SAFE) && !ch->is_immortal()) {
        write_to_char("Боги запрещают тебе писать здесь.\r\n", ch);
        return nullptr;
    }
    if (room->sector == SECT_WATER_SWIM || room->sector == SECT_WATER_NOSWIM || room->sector == SECT_AIR) {
        act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD, "Ты что, собираешься писать на %s?",
            room->sector == SECT_AIR ? "воздухе" : "воде");
        return nullptr;
    }
    if (!tool->use_allowed(ch))
        return nullptr;
    return tool;
}

void clean_graffiti(CHAR_DATA* ch, OBJ_DATA* tool)
{
    ROOM_INDEX_DATA* room = ch->in_room;
    if (!room->temp_description.length()) {
        write_to_char("Но здесь нет надписи!\r\n", ch);
        return;
    }
    // Chalk and eraser share one item type; the word in the object's name tells them apart.
    if (!exact_word_in_list("eraser", tool->name)) {
        act(ch, tool, nullptr, TO_CHAR, POS_DEAD, "И как ты собираешься стереть надпись с помощью $o2?");
        return;
    }
    // Both sides are in hundreds of cost, rounded down: chalk costing 1250 leaves strength 12, so
    // an eraser costing 1200 succeeds, while one costing 1199 gives 11 and fails.
    if (tool->cost / 100 < room->graffiti_strength) {
        act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD, "Ты пытаешься стереть надпись, но у тебя ничего не выходит.");
        act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n пытается стереть надпись, но у н$s ничего не выходит.");
        return;
    }
    // The four fields describe one writing and are reset together, so that no timer or strength
    // outlives the text.
    room->temp_description = String();
    room->temp_description_author = String();
    room->temp_description_timer = 0;
    room->graffiti_strength = 0;
    act(ch, nullptr, nullptr, TO_CHAR, POS_DEAD, "Ты стираешь надпись со злорадной усмешкой.");
    act(ch, nullptr, nullptr, TO_ROOM, POS_RESTING, "$n стирает надпись.");
    wiznet_printf(ch, nullptr, WIZ_GRAFFITI, 0, trust_level(ch), "$N стёр$Gло||ла|| надпись в %d.", room->vnum);
    destroy_object(tool);
}

// Writes only on a bare wall, so an older writing has to go first. The chalk is used up on
// success, but a refusal returns early and leaves it in hand.
void write_graffiti(CHAR_DATA* ch, OBJ_DATA* tool, const char* text)
{
    ROOM_INDEX_DATA* room = ch->in_room;
    if (room->temp_description.length()) {
        write_to_char("Но здесь уже есть чужая надпись!\r\n", ch);
        return;
    }
    if (!exact_word_in_list("writer", tool->name)) {
        act(ch, tool, nullptr, TO_CHAR, POS_DEAD, "И как ты собираешься писать с помощью $o2?");
        return;
    }
    const std::string shown = literal_dollars(text);
    act(ch, shown.c_str(), nullptr, TO_CHAR, POS_DEAD, "Ты пишешь '{G$t{w'.");
    act(ch, shown.c_str(), nullptr, TO_ROOM, POS_RESTING, "$n пишет '{G$t{w'.");
    wiznet_printf(ch, nullptr, WIZ_GRAFFITI, 0, trust_level(ch), "$N пишет в %d: [%s].", room->vnum, text);

    char name[256];
    ch->name_in_language(name, true, '1');
    int day = 0, month = 0;
    calendar_day_at(*room_climate(room), current_time, &day, &month);
    String date;
    // The day comes back counted from 0, so day 0 is shown as 1, and the suffix is chosen for that
    // same number.
    date.appendf("%d%s день месяца %s", day + 1, day_number_suffix(day + 1), month_name(month));
    String writing;
    writing.appendf("\r\n%s\r\nНаписано: {W%s{w, {G%s{w", text, name, date.c_str());
    room->temp_description = writing;
    room->temp_description_author = ch->name;
    // The price of the chalk sets both figures: cost 12000 gives timer 12 and strength 120, while
    // cost 3000 gives 3, raised to the floor of 5, and strength 30.
    room->temp_description_timer = std::max(tool->cost / 1000, 5);
    room->graffiti_strength = tool->cost / 100;
    // Destroyed last, since the timer and strength are read from its cost.
    destroy_object(tool);
}

} // namespace

bool do_graffiti(CHAR_DATA* ch, char* argument)
{
    // The helpers use in_room without a test of their own.
    if (!ch->in_room)
        return false;
    char word[256];
    char* rest = split_first_word(argument, word);
    if (!word[0]) {
        write_to_char(GRAFFITI_FORMAT, ch);
        return false;
    }
    // Reading comes before the tool check, so it needs nothing in hand.
    if (keyword_matches(ch, word, "read|читать")) {
        read_graffiti(ch);
        return false;
    }
    OBJ_DATA* tool = writing_tool(ch);
    if (!tool)
        return false;
    if (keyword_matches(ch, word, "clean|стереть")) {
        clean_graffiti(ch, tool);
        return false;
    }
    // With no rest, this points at the terminator of argument, so the test below can read *rest
    // and find an empty text.
    rest = skip_blanks(rest ? rest : argument + strlen(argument));
    // An unknown word lands here as well, but only with a usable tool in hand; otherwise
    // writing_tool has already refused.
    if (!keyword_matches(ch, word, "write|писать") || !*rest) {
        write_to_char(GRAFFITI_FORMAT, ch);
        return false;
    }
    write_graffiti(ch, tool, rest);
    return false;
}
