// Game time and the climate of areas. Time does not pass yet: the calendar
// and the hourly weather come with their own component.
#include "weather.h"

#include <cstring>

#include "fin.h"
#include "fout.h"
#include "mem.h"

WEATHER weather_info;
CLIMATE_DATA world_climate;

namespace {

constexpr int64_t AREA_NO_WEATHER = 0x20000000;

} // namespace

void WEATHER::update(int) {}
void register_time_listener(TimeListener*, int) {}
void unregister_time_listener(TimeListener*) {}
int CLIMATE_DATA::local_hour() const { return (weather_info.hour + time_zone + 24) % 24; }
void CLIMATE_DATA::local_date(int*, int*, int*, int*, int*) const {}
int CLIMATE_DATA::sky_state() const { return sky; }
int CLIMATE_DATA::push_wind(int, bool) { return 0; }
void time_command(CHAR_DATA*) {}
void weather_command(CHAR_DATA*) {}

CLIMATE_DATA* room_climate(ROOM_INDEX_DATA* room)
{
    if (room && room->area && room->area->climate)
        return room->area->climate;
    return &world_climate;
}

void CLIMATE_DATA::init()
{
    *this = CLIMATE_DATA();
}

bool CLIMATE_DATA::read_key(FIN& in, const char* key)
{
    struct Key {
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
    if (given & GIVEN_HUMIDITY)
        out.put_int("humidity", humidity, -1);
    if (given & GIVEN_SUMMER)
        out.put_int("summer", summer, NO_TEMPERATURE);
    if (given & GIVEN_WINTER)
        out.put_int("winter", winter, NO_TEMPERATURE);
}

// Stand-in until the weather runs: only what the area writer needs (whether
// the area has weather) is set up.
bool CLIMATE_DATA::finish_setup(AREA_DATA* area)
{
    area_flags = area->flags;
    has_weather = !(area->flags & AREA_NO_WEATHER);
    return true;
}
