// Movement between rooms and the doors of exits.
#include "act_move.h"

#include "grammar.h"
#include "keywords.h"
#include "mem.h"
#include "tables.h"
#include "util.h"

namespace {

// Whether the word names the door in the case: its keywords declined.
bool door_keywords_match(const char* word, const char* keywords, char case_letter)
{
    char declined[GRAM_TEXT_SIZE];
    gram_string(declined, keywords, case_letter);
    return name_matches_keywords(word, declined);
}

} // namespace

int lookup_door(CHAR_DATA* ch, const char* word, char case_letter)
{
    if (!word || !*word)
        return -1;
    for (int door = 0; door < MAX_DIRECTIONS; ++door)
        if (keyword_matches(ch, word, direction_names[door]) || keyword_matches(ch, word, direction_names_ru[door]))
            return door;
    if (!case_letter || !ch || !ch->in_room)
        return -1;
    ROOM_INDEX_DATA* room = ch->in_room;
    if (keyword_matches(ch, word, "door|дверь|двери")) {
        for (int door = 0; door < MAX_DIRECTIONS; ++door)
            if (room->exit[door] && (room->exit[door]->exit_info & EX_ISDOOR))
                return door;
        return -1;
    }
    for (int door = 0; door < MAX_DIRECTIONS; ++door) {
        EXIT_DATA* exit = room->exit[door];
        if (!exit || !exit->keyword || !*exit->keyword)
            continue;
        if (door_keywords_match(word, exit->keyword, '1') ||
            (case_letter != '1' && door_keywords_match(word, exit->keyword, case_letter)))
            return door;
    }
    return -1;
}

int current_direction = -1;

// Until the rules of movement are in place a move is a plain placement.
CHAR_DATA* move_char(CHAR_DATA* ch, ROOM_INDEX_DATA* target, int, CHAR_DATA*)
{
    if (!ch || !target)
        return nullptr;
    ch->put_in_room(target, true);
    return ch;
}
