// The meteorite's state and the meteorit command.
#include "gquest.h"

#include <cstdlib>

#include "act_enter.h"
#include "arguments.h"
#include "comm.h"
#include "db.h"
#include "handlers.h"
#include "mem.h"
#include "random.h"
#include "script_vars.h"
#include "service_standins.h"
#include "strutil.h"
#include "util.h"

MeteoriteState meteorite;

namespace {

constexpr const char* METEORITE_ENTITY = "meteorit";
constexpr int64_t AREA_NO_GATING = 0x10000000;
constexpr int64_t AREA_ABOVE = 0x100;
constexpr int64_t METEORITE_AREA_AVOIDED =
    AREA_TESTING | AREA_GODSONLY | AREA_HIDDEN | AREA_NO_GATING | AREA_LEVEL_STRICT | AREA_INSTANCE;
constexpr int64_t METEORITE_ROOM_AVOIDED = ROOM_PRIVATE | ROOM_SAFE | ROOM_SOLITARY | ROOM_IMP_ONLY |
                                           ROOM_GODS_ONLY | ROOM_HEROES_ONLY | ROOM_NEWBIES_ONLY |
                                           ROOM_NO_TELEPORT | ROOM_PRISON | ROOM_GRAY_WALL | ROOM_LABYRINTH |
                                           ROOM_NO_TRANSPORT;

void meteorite_show(CHAR_DATA* ch)
{
    if (!meteorite.room) {
        print_to_char(ch, "Метеор упадёт через %d тик.\r\nМесто падения не задано.\r\n", meteorite.tick);
        return;
    }
    ROOM_INDEX_DATA* room = meteorite.room;
    print_to_char(ch, "Метеор упадёт через %d тик.\r\nМесто падения - %s [%d].\r\nАрия - %s.\r\n", meteorite.tick,
                  room->name ? room->name : "", room->vnum,
                  room->area && room->area->name ? room->area->name : "");
}

bool meteorite_positive(const char* word, int* out)
{
    if (!is_number_text(word))
        return false;
    const long value = strtol(word, nullptr, 10);
    if (value <= 0 || value > 0x7fffffff)
        return false;
    *out = int(value);
    return true;
}

} // namespace

bool meteorite_room_acceptable(ROOM_INDEX_DATA* room)
{
    if (!room || !room->area)
        return false;
    AREA_DATA* area = room->area;
    if (area->flags & (METEORITE_AREA_AVOIDED | AREA_ABOVE | AREA_BELOW))
        return false;
    if (room->room_flags & METEORITE_ROOM_AVOIDED)
        return false;
    if (room->vnum < 90)
        return false;
    if ((temple_room && area == temple_room->area) || (mansion_area && area == mansion_area) ||
        (waiting_area && area == waiting_area))
        return false;
    return true;
}

void meteorite_init()
{
    meteorite.tick = 0;
    meteorite.room = nullptr;
    ScriptVarStore& store = get_script_var_store();
    ScriptVarList saved;
    store.RestoreEntity(METEORITE_ENTITY, saved);
    meteorite.tick = script_int_variable(saved, "tick");
    const int vnum = script_int_variable(saved, "room");
    if (vnum > 0)
        meteorite.room = get_room_index(vnum);
    store.EraseEntity(METEORITE_ENTITY);

    if (meteorite.tick == 0)
        meteorite.tick = number_range(480, 1440);
    if (meteorite.room)
        return;
    for (int tries = 0; tries < METEORITE_ROOM_TRIES; ++tries) {
        ROOM_INDEX_DATA* room = pick_random_room(nullptr, nullptr, uint32_t(METEORITE_AREA_AVOIDED),
                                                 uint32_t(METEORITE_AREA_AVOIDED >> 32),
                                                 uint32_t(METEORITE_ROOM_AVOIDED),
                                                 uint32_t(METEORITE_ROOM_AVOIDED >> 32));
        if (meteorite_room_acceptable(room)) {
            meteorite.room = room;
            return;
        }
    }
    log_bug("meteorite_init: no room found for the meteorite in %d tries", METEORITE_ROOM_TRIES);
}

void meteorite_save()
{
    if (!meteorite.room)
        return;
    ScriptVarList vars;
    vars.SetWithExpiry("tick", -1, ScriptValue(meteorite.tick));
    vars.SetWithExpiry("room", -1, ScriptValue(meteorite.room->vnum));
    get_script_var_store().StoreEntity(METEORITE_ENTITY, vars);
}

bool do_meteorit(CHAR_DATA* ch, char*)
{
    meteorite_show(ch);
    return false;
}

bool do_meteorit_cancel(CHAR_DATA* ch, char*)
{
    meteorite.room = nullptr;
    meteorite_init();
    write_to_char("Падение метеора отменено.\r\n", ch);
    return true;
}

bool do_meteorit_room(CHAR_DATA* ch, char* argument)
{
    char word[256];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("В какую комнату направить метеор?\r\n", ch);
        return false;
    }
    if (!is_number_text(word)) {
        write_to_char("Нужно указать vnum комнаты.\r\n", ch);
        return false;
    }
    ROOM_INDEX_DATA* room = get_room_index(atoi(word));
    if (!room) {
        write_to_char("Нет такой комнаты.\r\n", ch);
        return false;
    }
    if ((room->area && (room->area->flags & AREA_INSTANCE)) || (room->room_flags & ROOM_GRAY_WALL)) {
        write_to_char("Метеор нельзя направлять во временные комнаты.\r\n", ch);
        return false;
    }
    if (mansion_area && room->area == mansion_area) {
        write_to_char("Метеор нельзя направлять в особняки. Получится слишком много ресурсов!\r\n", ch);
        return false;
    }
    if (room->area && (room->area->flags & METEORITE_AREA_AVOIDED))
        write_to_char("Обычно метеоры облетают стороной такие комнаты. Я, конечно, выполню твоё пожелание, но ещё "
                      "не поздно одуматься.\r\n",
                      ch);
    meteorite.room = room;
    meteorite_show(ch);
    return true;
}

bool do_meteorit_time(CHAR_DATA* ch, char* argument)
{
    char word[256];
    split_first_word(argument, word);
    if (!word[0]) {
        write_to_char("Какое время выставить?\r\n", ch);
        return false;
    }
    int ticks = 0;
    if (!meteorite_positive(word, &ticks)) {
        write_to_char("Нужно указать положительное число.\r\n", ch);
        return false;
    }
    meteorite.tick = ticks;
    meteorite_show(ch);
    return true;
}

std::string garble_text(const char* text, int bonus)
{
    std::string s;
    for (const char* p = text ? text : ""; *p && s.size() < GARBLE_TEXT_LIMIT; ++p) {
        if (*p == '{') {
            if (p[1])
                ++p;
            continue;
        }
        if (*p == '\r')
            continue;
        s += *p == '\n' ? ' ' : *p;
    }
    if (s.empty())
        return s;
    s[0] = '*';
    const size_t length = s.size();
    const int c = (length > 50 ? 12 : length < 10 ? 10 : 16) - bonus;
    for (size_t i = 0; i + 1 < s.size();) {
        switch (number_range(0, c)) {
        case 0: s[i] = '*'; break;
        case 1: std::swap(s[i], s[size_t(number_range(0, int(s.size()) - 2))]); break;
        case 2:
            if (s.size() < 500) {
                s.insert(i, 1, s[i]);
                ++i;
            }
            break;
        case 3: s.erase(i, 1); continue;
        default: break;
        }
        ++i;
    }
    return s;
}
