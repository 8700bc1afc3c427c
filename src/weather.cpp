// Game time, the calendar, the sun over each area and its weather.
#include "weather.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "comm.h"
#include "fin.h"
#include "fout.h"
#include "lookup.h"
#include "mem.h"
#include "profiler.h"
#include "random.h"
#include "service_standins.h"
#include "std/vector.h"
#include "util.h"
#include "wizard.h"

// Keeps one global hour count, weather_info.hours, and derives dates from it by division.
// start_game_clock sets the count from real time; WEATHER::update then advances it, tells the
// listeners of each calendar unit that changed, and passes every area climate and world_climate
// through climate_hour. That step moves the sun before changing the weather, since the wind
// depends on sunrise and sunset, and writes the changes to players under that climate. A climate
// is loaded with read_key and completed by finish_setup, and room_climate decides which one a room
// is under. The time and weather commands only read this state.
WEATHER weather_info;
CLIMATE_DATA world_climate;

namespace {

constexpr int64_t AREA_NO_WEATHER = 0x20000000;

// The calendar counts from this moment, so it goes on across reboots.
constexpr int64_t EPOCH_SECONDS = 650336715;

constexpr int HOURS_PER_DAY = 24;
constexpr int DAYS_PER_MONTH = 35;
constexpr int MONTHS_PER_YEAR = 17;
constexpr int DAYS_PER_YEAR = DAYS_PER_MONTH * MONTHS_PER_YEAR; // 595
// Half of 595, rounded down; season_day folds the year at this day.
constexpr int HALF_YEAR = 297;
// TIME_HOUR to TIME_CENTURY index the listener lists and the arrays in WEATHER::update, so the
// order hour, day, month, year, generation, century must match those constants.
constexpr int UNITS = TIME_CENTURY + 1;

const char* const hour_names[24] = {
    "полночь", "первый час ночи", "2-й час ночи", "3-й час ночи", "4 утра", "5 утра",
    "6 утра", "7 утра", "8 утра", "9 часов утра", "10 часов утра", "11 часов утра",
    "полдень", "час пополудни", "2-й час пополудни", "3-й час пополудни", "4-й час пополудни",
    "5 часов вечера", "6 вечера", "7 вечера", "8 вечера", "9 часов вечера", "10 часов вечера",
    "11-й час ночи",
};
const char* const weekday_names[7] = {"Луны", "Быка", "Лжи", "Грома", "Свободы", "Великих Богов", "Солнца"};
const char* const month_names[MONTHS_PER_YEAR] = {
    "Зимы", "Зимнего Волка", "Холодного Гиганта", "Древних Воинств", "Великих Битв", "Весны",
    "Природы", "Тщетности", "Дракона", "Солнца", "Жары", "Битвы", "Темноты", "Тени",
    "Длинных Теней", "Абсолютной Темноты", "Великого Зла",
};
const char* const year_names[12] = {"Бабочки", "Мыши", "Сурка", "Кошки", "Змеи", "Дракона",
                                    "Волка", "Щуки", "Эльфа", "Ворона", "Льва", "Цветка"};
const char* const generation_names[12] = {"Любви", "Возрождения", "Жизни", "Познания",
                                          "Молодости", "Расцвета", "Силы", "Зрелости",
                                          "Старости", "Смерти", "Печали", "Забвения"};
const char* const century_names[4] = {"Огня", "Воды", "Земли", "Ветра"};
const char* const wind_direction_names[8] = {"северный", "северо-восточный", "восточный", "юго-восточный",
                                             "южный", "юго-западный", "западный", "северо-западный"};
const char* const wind_force_names[6] = {"еле заметный", "слабый", "умеренный", "сильный", "порывистый",
                                         "штормовой"};
const char* const temperature_names[8] = {"жуткий мороз", "морозно", "холодно", "прохладно",
                                          "тепло", "жарко", "жара", "ужасная жара"};
// By sky state; the second half below freezing.
const char* const sky_texts[10] = {"Неба не видно", "Ясно", "Пасмурно", "Идёт дождь", "Гроза",
                                   "Неба не видно", "Ясно", "Пасмурно", "Идёт снег", "Идёт сильный снег"};
// In thousandths, one entry for every ten degrees of latitude; the last serves only latitude 90.
const int humidity_by_latitude[10] = {950, 800, 700, 500, 400, 500, 600, 700, 900, 950};

// The listeners of each unit, in registration order. Never destroyed:
// listeners living in static storage unregister at exit.
struct ListenerLists {
    // A listener registered twice for one unit is stored, and called, twice.
    Vector<TimeListener*> units[UNITS];
    int walking = 0; // while above 0 removals leave holes
    bool holes = false;
};

ListenerLists& listeners()
{
    static ListenerLists* lists = new ListenerLists;
    return *lists;
}

// Every field counts from 0: hour to 23, day to 34, month to 16, year and generation to 11,
// century to 3. Code that shows a day or month number adds 1.
struct Calendar {
    int hour, day, month, year, generation, century;
};

// Whole units before value, also for hours before the epoch.
int64_t floor_div(int64_t value, int64_t length)
{
    // Plain division rounds toward zero, which would put hour -1 in day 0. Here -1 over 24 gives
    // -((1 + 23) / 24) = -1, the day before.
    return value >= 0 ? value / length : -((-value + length - 1) / length);
}

Calendar calendar_of(int64_t hours)
{
    auto unit = [hours](int64_t length, int64_t cycle) {
        // Counts whole units since the epoch and keeps the remainder within the next larger cycle.
        // Hour 1000 is day 41 in all, so hour 16, day 6 (41 - 35) of month 1. Taking the remainder
        // through floor_div keeps it from going negative before the epoch.
        return int(floor_div(hours, length) - floor_div(floor_div(hours, length), cycle) * cycle);
    };
    Calendar c;
    c.hour = unit(1, HOURS_PER_DAY);
    c.day = unit(HOURS_PER_DAY, DAYS_PER_MONTH);
    c.month = unit(HOURS_PER_DAY * DAYS_PER_MONTH, MONTHS_PER_YEAR);
    c.year = unit(HOURS_PER_DAY * DAYS_PER_YEAR, 12);
    c.generation = unit(HOURS_PER_DAY * DAYS_PER_YEAR * 12, 12);
    c.century = unit(HOURS_PER_DAY * DAYS_PER_YEAR * 144, 4);
    return c;
}

void set_calendar(WEATHER& w)
{
    const Calendar c = calendar_of(w.hours);
    w.hour = c.hour;
    w.day = c.day;
    w.month = c.month;
    w.year = c.year;
    w.generation = c.generation;
    w.century = c.century;
}

void notify(int unit)
{
    ListenerLists& lists = listeners();
    Vector<TimeListener*>& list = lists.units[unit];
    // Listeners made by a listener hear from the next change on.
    const unsigned count = list.size();
    // A counter rather than a flag, because a listener may itself set off another notify; only the
    // outermost walk closes the holes.
    ++lists.walking;
    // The null test skips listeners that were removed during this walk.
    for (unsigned i = 0; i < count && i < list.size(); ++i)
        if (TimeListener* listener = list[i])
            listener->on_time(unit);
    if (--lists.walking == 0 && lists.holes) {
        lists.holes = false;
        // Every unit's list is cleaned, since a listener called for one unit may have unregistered
        // itself from others too.
        for (Vector<TimeListener*>& each : lists.units)
            each.remove_value(nullptr);
    }
}

// Day of the half-year, counted from midwinter of the area's hemisphere.
int season_day(const CLIMATE_DATA& c, const Calendar& local)
{
    // Midwinter in the north is day 17 of month 0. The first day of the year gives -17, wraps to
    // 578 and folds to 17, that is, 17 days from midwinter.
    int s = local.day + local.month * DAYS_PER_MONTH - 17;
    // The south is half a year away: the same first day gives -17 - 297 = -314, then 281, close to
    // midsummer.
    if (c.geo_y < 0)
        s -= HALF_YEAR;
    if (s < 0)
        s += DAYS_PER_YEAR;
    // Folding makes autumn mirror spring, so the result runs from 0 at midwinter to 297 at
    // midsummer.
    if (s > HALF_YEAR)
        s = DAYS_PER_YEAR - s;
    return s;
}

// How strongly the wind blows from the north; the southern hemisphere
// feels it the other way round.
int north_wind(const CLIMATE_DATA& c)
{
    int north = 0;
    // Directions go clockwise in steps of 45 degrees, 0 being the north wind, as in
    // wind_direction_names. Diagonal winds count half; due east and west count nothing.
    switch (c.wind_direction) {
    case 0: north = c.wind_force; break;
    case 1: case 7: north = c.wind_force / 2; break;
    case 3: case 5: north = -c.wind_force / 2; break;
    case 4: north = -c.wind_force; break;
    default: break;
    }
    return c.geo_y < 0 ? -north : north;
}

void move_sun(CLIMATE_DATA& c, const Calendar& local)
{
    // Zero on the same midwinter day that season_day counts from, with no shift for the
    // hemisphere: the latitude in the last rotation takes care of that.
    const int year_angle = (local.day + local.month * DAYS_PER_MONTH - 17) * 360 / DAYS_PER_YEAR;
    int x = 0, y = 1000, z = 0;
    rotate_point(&x, &y, year_angle);
    rotate_point(&y, &z, -20); // the axial tilt
    // An hour is 15 degrees, and a sum outside 0 to 23 needs no wrapping because a full day is a
    // full turn. Taking the year angle back out ties the daily turn to the clock, so the season
    // acts through the tilt.
    rotate_point(&x, &y, -year_angle - (c.time_zone + weather_info.hour) * 360 / HOURS_PER_DAY);
    // Turns the vector into the observer's own frame: x east, y north, z up, with a length of
    // about 1000.
    rotate_point(&y, &z, c.geo_y - 90);
    c.sun_x = x;
    c.sun_y = y;
    c.sun_z = z;

    // Without an earlier state the height decides; near the horizon an eastern sun is rising and a
    // western one setting.
    if (c.sunlight == SUN_UNKNOWN) {
        if (z > 100)
            c.sunlight = SUN_LIGHT;
        else if (z < -100)
            c.sunlight = SUN_DARK;
        else
            c.sunlight = x < 1 ? SUN_SET : SUN_RISE;
    } else if (z < 1) {
        // SUN_SET and SUN_RISE each last one update: light, set, dark while the sun is down, then
        // rise, light once it is up. Players thus hear of each step once.
        c.sunlight = c.sunlight == SUN_LIGHT ? SUN_SET : SUN_DARK;
    } else {
        c.sunlight = c.sunlight == SUN_DARK ? SUN_RISE : SUN_LIGHT;
    }
}

void change_weather(CLIMATE_DATA& c, const Calendar& local)
{
    const int north = north_wind(c);
    // Cloudiness goes half of the way to its target, which is the climate's humidity plus 50 for
    // each point of north wind. With humidity and cloudiness both 500 and a north wind of 10 the
    // target is 1000 and the result 750.
    c.cloudiness += (north * 1000 / 20 + c.humidity - c.cloudiness) / 2;
    c.cloudiness = std::clamp(c.cloudiness, 0, 1000);
    // 1 is clear, 2 overcast, 3 rain or snow, 4 a storm; the 750 above gives 2. The numbers index
    // sky_texts.
    c.sky = c.cloudiness < 450 ? 1 : c.cloudiness < 850 ? 2 : c.cloudiness < 980 ? 3 : 4;

    const int s = season_day(c, local);
    int base;
    // The winter value holds up to winter_end and the summer value from summer_start; the days
    // between are interpolated.
    if (s <= c.winter_end)
        base = c.winter;
    else if (s >= c.summer_start)
        base = c.summer;
    else
        base = interpolate_linear(s, c.winter_end, c.summer_start, c.winter, c.summer);
    // Clouds and north wind cool by up to 5 degrees each, and clear sky and south wind warm by as
    // much. A base of 20 with cloudiness 800 and a north wind of 20 gives 20 - 3 - 1 = 16.
    c.temperature = base + interpolate_linear(c.cloudiness, 0, 1000, 5, -5) +
                    interpolate_linear(north, -100, 100, 5, -5);
    c.temperature = std::clamp(c.temperature, -40, 35);

    // Anything stronger, from the doublings below or from push_wind, is a gust that is cut back to
    // 20 at the next change.
    if (c.wind_force > 20)
        c.wind_force = 20;
    const int r = int(random_bits(4));
    // In half of the cases the time of day acts too: the wind drops at sunrise and sunset and
    // doubles at local midnight and noon.
    if (r <= 7) {
        if (c.sunlight == SUN_RISE || c.sunlight == SUN_SET)
            c.wind_force /= 2;
        if (local.hour == 0 || local.hour == 12)
            c.wind_force *= 2;
    }
    switch (r) {
    case 0: c.wind_force *= 2; break;
    case 1: c.wind_direction = int(random_bits(3)); break;
    case 2: case 3: c.wind_direction = (c.wind_direction + 1) % 8; break;
    // Adding 7 modulo 8 is one step back without passing through a negative number.
    case 4: case 5: c.wind_direction = (c.wind_direction + 7) % 8; break;
    case 8: case 9: case 10: c.wind_force += 1; break;
    case 11: c.wind_force += 2; break;
    case 12: case 13: case 14: c.wind_force -= 1; break;
    case 15: c.wind_force -= 2; break;
    default: break;
    }
    c.wind_force = std::min(c.wind_force, 100);
    // A wind pushed below zero turns round: an east wind (2) at -1 becomes a west wind (6) at 1.
    // The force therefore stays non-negative, as north_wind and the displays expect.
    if (c.wind_force < 0) {
        c.wind_direction = (c.wind_direction + 4) % 8;
        c.wind_force = -c.wind_force;
    }
}

Calendar local_calendar(const CLIMATE_DATA& c)
{
    // The zone may be negative, so the sum can fall before the epoch; calendar_of handles that.
    return calendar_of(int64_t(weather_info.hours) + c.time_zone);
}

// The new-year text of the help file. It is shown as text: the year's name
// takes the place of the first "%s" and any other '%' stays as written.
std::string new_year_text(const char* year_name)
{
    HELP_DATA* help = help_by_keywords("HAPPYNEWYEAR");
    // The empty string makes climate_hour announce nothing about the new year.
    if (!help)
        return std::string();
    const char* text = help->text.c_str();
    // A leading dot is not part of the shown text and is left out.
    std::string out(text[0] == '.' ? text + 1 : text);
    const size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, year_name);
    return out;
}

const char* sun_change_text(int state)
{
    switch (state) {
    case SUN_DARK: return "{BНачинается ночь.{x\r\n";
    case SUN_RISE: return "{YСолнце{M встаёт на востоке.{x\r\n";
    case SUN_LIGHT: return "{WНачинается день.{x\r\n";
    case SUN_SET: return "{YСолнце{m медленно садится на западе.{x\r\n";
    default: return nullptr;
    }
}

const char* sky_change_text(const CLIMATE_DATA& c, int old_sky, int old_temperature)
{
    switch (c.sky) {
    case 1:
        return "{BОблака рассеиваются.{x\r\n";
    case 2:
        if (old_sky == 1)
            return "{BНебо затягивается тучами.{x\r\n";
        // The old temperature decides between rain and snow, because it is what was falling until
        // now that has stopped.
        return old_temperature >= 0 ? "{BДождь прекратился.{x\r\n" : "{BСнег прекратился.{x\r\n";
    case 3:
        if (c.temperature <= 0)
            return old_sky == 4 ? "{BСнег слабеет.{x\r\n" : "{BПошёл снег.{x\r\n";
        return old_sky == 4 ? "{BГроза закончилась.{x\r\n" : "{BНачинается дождь.{x\r\n";
    case 4:
        if (c.temperature <= 0)
            return c.wind_force > 10 ? "{BВетер кружит тучи снега. Начинается вьюга.{x\r\n"
                                     : "{BПохолодало. Пошёл сильный снег.{x\r\n";
        return c.wind_force > 10 ? "{BНебо внезапно темнеет. Начинается буря.{x\r\n"
                                 : "{BМолнии сверкают на небе. Начинается гроза.{x\r\n";
    default:
        return nullptr;
    }
}

bool sees_the_sky(CHAR_DATA* ch)
{
    return ch->in_room && !(ch->in_room->room_flags & ROOM_INDOORS) && ch->position >= POS_RESTING &&
           !(ch->affected_by & int64_t(AFF_BLIND));
}

// The hour passes over one climate: the sun moves, the weather changes and
// the players under it hear of it. Whether night fell.
bool climate_hour(CLIMATE_DATA& c)
{
    // The old values are copied before the sun and weather move; the messages and the nightfall
    // result compare against them.
    const int old_sky = c.sky;
    const int old_temperature = c.temperature;
    const int old_sun = c.sunlight;
    const Calendar local = local_calendar(c);
    move_sun(c, local);
    // Climates without weather still move their sun, so night falls there and midnight is
    // announced, but sunrise and sky changes are not.
    if (c.has_weather)
        change_weather(c, local);
    const bool nightfall = old_sun != SUN_DARK && c.sunlight == SUN_DARK;

    // The turn of the day, month and year is told where it happens: by the
    // area's own calendar.
    std::string time_text;
    bool sun_text = false;
    char line[256];
    // Only the largest change is told: the new year instead of the month, the month instead of the
    // weekday. A sun change in this same hour goes unannounced.
    if (local.hour == 0) {
        if (local.day == 0 && local.month == 0) {
            time_text = new_year_text(year_names[local.year]);
        } else if (local.day == 0) {
            snprintf(line, sizeof line, "{DПолночь. {BНачинается месяц %s.{x\r\n", month_names[local.month]);
            time_text = line;
        } else {
            snprintf(line, sizeof line, "{DПолночь. {BНачинается день %s.{x\r\n",
                     weekday_names[local.day % 7]);
            time_text = line;
        }
    } else if (c.has_weather && c.sunlight != old_sun) {
        if (const char* text = sun_change_text(c.sunlight)) {
            time_text = text;
            // Marks the text as something to be seen. Midnight messages go to everyone under the
            // climate, sun messages only to those who see the sky.
            sun_text = true;
        }
    }
    const char* sky_text = c.has_weather && c.sky != old_sky ? sky_change_text(c, old_sky, old_temperature) : nullptr;
    if (time_text.empty() && !sky_text)
        return nightfall;

    for (CHAR_DATA* ch = player_list; ch; ch = ch->next_player) {
        // Climates are compared by address, so a player hears from the one that room_climate picks
        // for the room and from no other.
        if (!ch->in_room || room_climate(ch->in_room) != &c)
            continue;
        const bool sky_seen = sees_the_sky(ch);
        if (!time_text.empty() && (!sun_text || sky_seen))
            write_to_char(time_text.c_str(), ch);
        if (sky_text && sky_seen)
            write_to_char(sky_text, ch);
    }
    return nightfall;
}

// The spells that burn with sunlight die where night fell. Their links
// hold a caster and a target in the room, so only rooms with somebody in
// them are asked.
void end_sunlit_spells(const std::vector<const CLIMATE_DATA*>& dark)
{
    std::vector<ROOM_INDEX_DATA*> rooms;
    for (CHAR_DATA* ch = char_list; ch; ch = ch->next) {
        ROOM_INDEX_DATA* room = ch->in_room;
        // Several characters may share a room; the search keeps each room in the list once.
        if (!room || !room->sustained_spells || std::find(rooms.begin(), rooms.end(), room) != rooms.end())
            continue;
        if (std::find(dark.begin(), dark.end(), room_climate(room)) != dark.end())
            rooms.push_back(room);
    }
    // The wear-off words may wake scripts: the rooms are gathered first.
    for (ROOM_INDEX_DATA* room : rooms)
        violent_sun_nightfall(room);
}

const char* day_suffix(int day_number)
{
    // Ordinals from 9 to 20 share one ending, so 12 gets \"-ый\" though it ends in 2, while 22
    // gets \"-ой\" and 23 \"-ий\".
    if (day_number >= 9 && day_number <= 20)
        return "-ый";
    switch (day_number % 10) {
    case 2: case 6: case 7: case 8: return "-ой";
    case 3: return "-ий";
    default: return "-ый";
    }
}

const char* sun_direction(int x, int y)
{
    const bool north = y >= 0;
    // Avoids division by zero; with x at 1 nearly any y still gives a ratio steep enough for due
    // north or south.
    if (x == 0)
        x = 1;
    // The slope in thousandths, with the sign of x. The limits are close to the tangents of 22.5
    // and 67.5 degrees, which cuts the horizon into eight equal parts. For x = 500, y = -500 the
    // slope is 1000, so south-east.
    const long long r = (long long)std::abs(y) * 1000 / x;
    if (std::llabs(r) > 2410)
        return north ? "севере" : "юге";
    if (r > 410)
        return north ? "северо-востоке" : "юго-востоке";
    if (r < -409)
        return north ? "северо-западе" : "юго-западе";
    return x > 0 ? "востоке" : "западе";
}

void show_sun(CHAR_DATA* ch, const CLIMATE_DATA& c)
{
    const bool clear = c.sky == 1;
    const char* where = sun_direction(c.sun_x, c.sun_y);
    // Height runs from -1000 to 1000. Within 100 of the horizon the sun is described the same
    // under clouds; above 900 it is overhead and has no direction.
    if (c.sun_z < -100)
        write_to_char("Темно.\r\n", ch);
    else if (c.sun_z <= 100)
        print_to_char(ch, c.sun_z < 0 ? "Небо слабо светится на %s.\r\n" : "Солнце над горизонтом на %s.\r\n",
                      where);
    else if (c.sun_z <= 900)
        print_to_char(ch, clear ? "Солнце сияет на %s.\r\n" : "Солнце скрыто за облаками на %s.\r\n", where);
    else
        write_to_char(clear ? "Солнце высоко над головой.\r\n" : "Солнце скрыто за облаками где-то над головой.\r\n",
                      ch);
}

void show_date(CHAR_DATA* ch, const char* label, const Calendar& d)
{
    print_to_char(ch, "%s%02d:00..%02d:59 %02d.%02d (year %02d, generation %02d, century %d)\r\n", label, d.hour,
                  d.hour, d.day + 1, d.month + 1, d.year + 1, d.generation + 1, d.century + 1);
}

} // namespace

// ---------------------------------------------------------------------------
// The clock and its listeners

void calendar_day_at(const CLIMATE_DATA& climate, int64_t when, int* day, int* month)
{
    // One game hour is 60 real seconds. Rounding down makes moments before the epoch fall into the
    // right hour as well.
    const Calendar c = calendar_of(floor_div(when - EPOCH_SECONDS, 60) + climate.time_zone);
    *day = c.day;
    *month = c.month;
}

const char* weekday_name(int day)
{
    // Takes any integer: the second remainder brings a negative day back into range, so -1 gives
    // the last weekday.
    return weekday_names[((day % 7) + 7) % 7];
}

const char* month_name(int month)
{
    return month >= 0 && month < MONTHS_PER_YEAR ? month_names[month] : "";
}

const char* day_number_suffix(int day_number)
{
    return day_suffix(day_number);
}

void start_game_clock()
{
    // Sets the date without telling the listeners; they hear of changes from the first update on.
    weather_info.hours = int((current_time - EPOCH_SECONDS) / 60);
    set_calendar(weather_info);
}

void WEATHER::update(int passed)
{
    ProfileScope scope("WEATHER::update");
    // Listed in the order of the unit constants, since the loop below uses the unit as index.
    const int before[UNITS] = {hour, day, month, year, generation, century};
    hours += passed;
    set_calendar(*this);
    const int after[UNITS] = {hour, day, month, year, generation, century};
    // Smaller units come first. One hour after hour 23 of day 34 the hour, day and month listeners
    // are called, in that order, each once. The new date is already set when they run.
    for (int unit = TIME_HOUR; unit < UNITS; ++unit)
        if (before[unit] != after[unit])
            notify(unit);

    std::vector<const CLIMATE_DATA*> dark;
    for (AREA_DATA* area = area_first; area; area = area->next)
        if (area->climate && climate_hour(*area->climate))
            dark.push_back(area->climate);
    // Handled once, apart from the areas, for the rooms whose area has no climate of its own.
    if (climate_hour(world_climate))
        dark.push_back(&world_climate);
    if (!dark.empty())
        end_sunlit_spells(dark);
}

void register_time_listener(TimeListener* listener, int unit)
{
    // A bad unit would index outside the lists, so it is logged and the listener is not added.
    if (unit < 0 || unit >= UNITS) {
        log_bug("register_time_listener: bad unit %d", unit);
        return;
    }
    listeners().units[unit].push_back(listener);
}

void unregister_time_listener(TimeListener* listener)
{
    ListenerLists& lists = listeners();
    for (Vector<TimeListener*>& list : lists.units) {
        for (unsigned i = 0; i < list.size(); ++i)
            if (list[i] == listener) {
                // During a walk the entry becomes a hole, because removing it would shift later
                // listeners under notify's index and one would be skipped. There is no break, so
                // double registrations go too.
                list[i] = nullptr;
                lists.holes = true;
            }
        if (!lists.walking)
            list.remove_value(nullptr);
    }
    if (!lists.walking)
        lists.holes = false;
}

// ---------------------------------------------------------------------------
// Climates

CLIMATE_DATA* room_climate(ROOM_INDEX_DATA* room)
{
    if (!room)
        return &world_climate;
    // A room of a home takes the climate of the room its way out leads to, or of its own area if
    // there is no such room.
    if (mansion_area && room->area == mansion_area && room->home) {
        ROOM_INDEX_DATA* outside = nullptr;
        int direction = -1;
        room->home->way_out(&outside, &direction);
        if (outside)
            room = outside;
    }
    if (room->area && room->area->climate)
        return room->area->climate;
    // The result is never null, which callers rely on when they dereference it at once.
    return &world_climate;
}

void area_wind(AREA_DATA* area, int* direction, int* force)
{
    const CLIMATE_DATA* c = area && area->climate ? area->climate : &world_climate;
    *direction = c->wind_direction;
    *force = c->wind_force;
}

void CLIMATE_DATA::init()
{
    *this = CLIMATE_DATA();
}

bool CLIMATE_DATA::read_key(FIN& in, const char* key)
{
    struct Key {
        // Each key carries its allowed range and the bit that marks it as given. The coordinates
        // have no bit, since nothing is derived in their place.
        const char* name;
        int CLIMATE_DATA::*field;
        int min, max;
        int given_bit;
    };
    static const Key keys[] = {
        {"geo_x", &CLIMATE_DATA::geo_x, -180, 180, 0},
        {"geo_y", &CLIMATE_DATA::geo_y, -90, 90, 0},
        {"humidity", &CLIMATE_DATA::humidity, 0, 1000, GIVEN_HUMIDITY},
        {"summer", &CLIMATE_DATA::summer, -40, 35, GIVEN_SUMMER},
        {"winter", &CLIMATE_DATA::winter, -40, 35, GIVEN_WINTER},
    };
    for (const Key& k : keys)
        if (strcmp(key, k.name) == 0) {
            this->*k.field = in.get_val(k.min, k.max);
            in.pass_line();
            // The bit tells finish_setup not to replace the value and write to save it.
            given |= k.given_bit;
            return true;
        }
    return false;
}

void CLIMATE_DATA::write(FOUT& out) const
{
    out.put_int("geo_x", geo_x, 0);
    out.put_int("geo_y", geo_y, 45);
    if (!has_weather)
        return;
    // Derived values are not written, so they follow the latitude again at the next load; only
    // what the area itself gave is kept.
    if (given & GIVEN_HUMIDITY)
        out.put_int("humidity", humidity, -1);
    if (given & GIVEN_SUMMER)
        out.put_int("summer", summer, NO_TEMPERATURE);
    if (given & GIVEN_WINTER)
        out.put_int("winter", winter, NO_TEMPERATURE);
}

bool CLIMATE_DATA::finish_setup(AREA_DATA* area)
{
    area_flags = area->flags;
    has_weather = !(area->flags & AREA_NO_WEATHER);
    const int l = std::abs(geo_y);

    // Summers cool slowly up to latitude 45 and quickly beyond: latitude 30 gives 28 degrees,
    // latitude 60 gives 10.
    if (!(given & GIVEN_SUMMER)) {
        if (l <= 19)
            summer = 30;
        else if (l >= 71)
            summer = 0;
        else if (l >= 45)
            summer = interpolate_linear(l, 45, 70, 25, 0);
        else
            summer = interpolate_linear(l, 20, 45, 30, 25);
    }
    // Winters do the opposite, falling fastest between 20 and 45: latitude 30 gives 4 degrees,
    // latitude 60 gives -29.
    if (!(given & GIVEN_WINTER)) {
        if (l <= 19)
            winter = 20;
        else if (l >= 71)
            winter = -35;
        else if (l >= 45)
            winter = interpolate_linear(l, 45, 70, -20, -35);
        else
            winter = interpolate_linear(l, 20, 45, 20, -20);
    }
    // The derived pairs are always in order, so this needs at least one given value. At latitude 0
    // a given summer of 10 meets the derived winter of 20 and fails, leaving the fields below
    // unset.
    if (summer < winter) {
        log_bug("%s", "FIN::finit_block: error in winter/summer temperature.");
        return false;
    }

    // Winter and summer lengths in days: the poles have long winters.
    int winter_days, summer_days;
    if (l <= 19) {
        winter_days = 1;
        summer_days = HALF_YEAR;
    } else if (l >= 71) {
        winter_days = HALF_YEAR;
        summer_days = 1;
    } else {
        winter_days = interpolate_linear(l, 20, 70, 1, HALF_YEAR);
        summer_days = interpolate_linear(l, 20, 70, HALF_YEAR, 1);
    }
    // season_day counts outward from midwinter, so half of each season lies on either side. At
    // latitude 45 both seasons have 149 days: winter_end is 74 and summer_start (595 - 149) / 2 =
    // 223.
    winter_end = winter_days / 2;
    summer_start = (DAYS_PER_YEAR - summer_days) / 2;

    if (!(given & GIVEN_HUMIDITY))
        humidity = humidity_by_latitude[std::min(l / 10, 9)];
    wind_force = 10;
    wind_direction = 2;
    // Makes the first move_sun choose the state from the sun's height instead of stepping on from
    // an earlier one.
    sunlight = SUN_UNKNOWN;
    // Fifteen degrees of longitude make an hour, giving -12 to 12. It must be set before
    // local_calendar is called below.
    time_zone = geo_x / 15;
    cloudiness = humidity;
    // One change at once gives the climate a sky and a temperature before its first hour passes.
    // The result depends on the clock, through the season.
    change_weather(*this, local_calendar(*this));
    return true;
}

int CLIMATE_DATA::local_hour() const
{
    // Adding 24 keeps the sum positive for western zones, which go down to -12.
    return (weather_info.hour + time_zone + 24) % 24;
}

void CLIMATE_DATA::local_date(int* day, int* month, int* year, int* generation, int* century) const
{
    const Calendar c = local_calendar(*this);
    // A null pointer means the caller doesn't want that part of the date.
    if (day)
        *day = c.day;
    if (month)
        *month = c.month;
    if (year)
        *year = c.year;
    if (generation)
        *generation = c.generation;
    if (century)
        *century = c.century;
}

int CLIMATE_DATA::sky_state() const
{
    return sky;
}

int CLIMATE_DATA::push_wind(int strength, bool toward_south)
{
    // North and south swap their meaning below the equator.
    const bool south = geo_y < 0 ? !toward_south : toward_south;
    const int direction = south ? 4 : 0;
    // A wind from another direction is only turned, keeping its force; it takes a further push to
    // strengthen it.
    if (wind_direction != direction) {
        wind_direction = direction;
        return direction;
    }
    const int added = roll_dice(4, strength * 100 / 110) / 2;
    wind_force = std::min(wind_force + added, 100);
    return added;
}

// ---------------------------------------------------------------------------
// Commands

void time_command(CHAR_DATA* ch)
{
    const CLIMATE_DATA& c = *room_climate(ch->in_room);
    const Calendar local = local_calendar(c);
    // A month is exactly five weeks, so the weekday follows from the day alone and each month
    // begins with the same one.
    print_to_char(ch, "Сейчас: %s, %d%s день %s, месяца %s,\r\nв году %s, времён %s, века %s.\r\n",
                  hour_names[local.hour], local.day + 1, day_suffix(local.day + 1), weekday_names[local.day % 7],
                  month_names[local.month], year_names[local.year], generation_names[local.generation],
                  century_names[local.century]);

    if (c.has_weather && sees_the_sky(ch))
        show_sun(ch, c);

    if (ch->is_immortal()) {
        write_to_char("============ IMMORTAL INFO ============\r\n", ch);
        show_date(ch, "Ostrand Date: ", calendar_of(weather_info.hours));
        show_date(ch, "Local Date:    ", local);
        print_to_char(ch, "Последнее обновление: %s\r\n", build_time_text.c_str());
        print_to_char(ch, "ZUR загружен:      %s", boot_time_text.c_str());
        const char* now = time_to_text(time_t(current_time));
        print_to_char(ch, "Системное время:   %s (%d).\r\n", now ? now : "", int(current_time));
    }
}

void weather_command(CHAR_DATA* ch)
{
    if (!ch->can_see_things(false)) {
        write_to_char("Ничего не видно!\r\n", ch);
        return;
    }
    if (ch->in_room && (ch->in_room->room_flags & ROOM_INDOORS)) {
        write_to_char("Ты не можешь видеть погоду в помещении.\r\n", ch);
        return;
    }
    const CLIMATE_DATA& c = *room_climate(ch->in_room);
    if (!c.has_weather) {
        write_to_char((c.area_flags & AREA_BELOW) ? "Ты глубоко под землёй, состояние погоды не видно.\r\n"
                                                  : "Невозможно сказать что-то определённое о погоде тут.\r\n",
                      ch);
        return;
    }

    const int t = c.temperature;
    // Two slopes meet at 20 degrees, index 4: -10 gives 2 and 28 gives 6. The clamp covers the top
    // end, where the second slope heads for 8.
    const int warmth = t < 20 ? interpolate_linear(t, -40, 20, 0, 4) : interpolate_linear(t, 20, 36, 4, 8);
    const char* temperature = temperature_names[std::clamp(warmth, 0, 7)];
    // Below zero the second half of the table is used, where rain and thunder become snow.
    const char* sky = sky_texts[(t >= 0 ? 0 : 5) + std::clamp(c.sky, 0, 4)];
    if (c.wind_force < 3) {
        print_to_char(ch, "%s, безветренно, %s.\r\n", sky, temperature);
    } else {
        // Forces above 20, which gusts reach, are clamped to the strongest word.
        const char* force = wind_force_names[std::clamp(interpolate_linear(c.wind_force, 0, 20, 0, 5), 0, 5)];
        // A blind character feels the wind's force and the warmth but learns neither the sky nor
        // the direction.
        if (ch->affected_by & int64_t(AFF_BLIND))
            print_to_char(ch, "Дует %s ветер, %s.\r\n", force, temperature);
        else
            print_to_char(ch, "%s, дует %s %s ветер, %s.\r\n", sky, force,
                          wind_direction_names[c.wind_direction & 7], temperature);
    }

    const int latitude = std::abs(c.geo_y);
    // The chance in percent is the latitude above 70: none at 70, 20 at the pole.
    if (latitude > 70 && random_percent() <= latitude - 70) {
        static const char colours[] = "RRYYCCBBMMGGRYMW";
        char letter[6];
        // Four random bits pick one of the 16 letters; the string has to keep that length for the
        // index to fit.
        for (char& each : letter)
            each = colours[random_bits(4)];
        print_to_char(ch, "{%cВ небе {%cполыхает и {%cпереливается {%cразноцветное {%cполярное {%cсияние{x.\r\n",
                      letter[0], letter[1], letter[2], letter[3], letter[4], letter[5]);
    }

    if (ch->is_immortal()) {
        write_to_char("============ IMMORTAL INFO ============\r\n", ch);
        print_to_char(ch, "Температура %d гр. по цельсию.\r\n", c.temperature);
        print_to_char(ch, "Влажность %d%%, состояние %d.\r\n", c.cloudiness / 10, c.sky);
        print_to_char(ch, "Сила ветра %d по %d-бальной шкале.\r\n", c.wind_force, 100);
        print_to_char(ch, "Влажность климата %d%%.\r\n", c.humidity / 10);
        print_to_char(ch, "Географическая долгота %d, широта %d, часовой пояс %d.\r\n", c.geo_x, c.geo_y,
                      c.time_zone);
        print_to_char(ch, "Среднегодовая температура: зима: %d, лето: %d.\r\n", c.winter, c.summer);
        // Undoes the halving in finish_setup, so an odd winter length shows one day short: 149
        // days appear as 148.
        print_to_char(ch, "Зима длится %d а лето %d (в днях, в году около 600 дней).\r\n", 2 * c.winter_end,
                      DAYS_PER_YEAR - 2 * c.summer_start);
        print_to_char(ch, "Координаты солнца: x(east)= %d, y(north)= %d, z(up)= %d.\r\n", c.sun_x, c.sun_y,
                      c.sun_z);
    }
}
