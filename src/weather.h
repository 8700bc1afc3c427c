// Game time and weather.
#pragma once

#include <cstdint>

struct AREA_DATA;
class FIN;
class FOUT;
struct ROOM_INDEX_DATA;

struct WEATHER {
    // Advances the world by whole game hours.
    void update(int hours);
};

extern WEATHER weather_info;

// The sky over one area.
enum SunState { SUN_DARK = 0, SUN_RISE = 1, SUN_LIGHT = 2, SUN_SET = 3, SUN_UNKNOWN = 4 };
struct CLIMATE_DATA {
    // Which of the climate keys an area file gave.
    static constexpr int GIVEN_SUMMER = 1;
    static constexpr int GIVEN_WINTER = 2;
    static constexpr int GIVEN_HUMIDITY = 4;
    static constexpr int NO_TEMPERATURE = -41;

    // The defaults of an area whose file gives no climate keys.
    void init();
    // The climate keys of an area header; false for any other key.
    bool read_key(FIN& in, const char* key);
    // The climate lines of an area header, each only when not the default.
    void write(FOUT& out) const;
    // Completes the climate once the area's keys are read; false when the
    // temperatures do not fit.
    bool finish_setup(AREA_DATA* area);

    int geo_x = 0;  // longitude -180..180
    int geo_y = 45; // latitude -90..90
    int winter = NO_TEMPERATURE; // mean temperatures -40..35
    int summer = NO_TEMPERATURE;
    int winter_end = 0;   // day of the half-year where winter turns into spring
    int summer_start = 0; // day of the half-year where summer is reached
    int humidity = -1;    // 0..1000
    int sun_z = 0, sun_x = 0, sun_y = 0; // the sun's direction, length 1000
    bool has_weather = false;
    int64_t area_flags = 0;
    int time_zone = 0; // hours ahead of the world
    int given = 0;     // GIVEN_ bits
    // Until the weather runs, every area sees the world's day.
    int sunlight = SUN_LIGHT;
    int sky = 1; // 1 cloudless .. 4 lightning; 0 before the first update
    int cloudiness = 50; // 0..1000
    int wind_force = 0;  // 0..100
    int wind_direction = 0; // 0 north, clockwise in eighths
    int temperature = 20;
};

// The climate over the room: its area's, else the world's.
CLIMATE_DATA* room_climate(ROOM_INDEX_DATA* room);
extern CLIMATE_DATA world_climate;
