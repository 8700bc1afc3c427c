// Game time and weather.
#pragma once

#include <cstdint>

struct AREA_DATA;
class FIN;
class FOUT;
struct ROOM_INDEX_DATA;

struct CHAR_DATA;

// Game hours since the epoch and the calendar derived from them.
struct WEATHER {
    // Advances the world by whole game hours.
    void update(int hours);

    int hours = 0;
    int hour = 0;       // 0..23
    int day = 0;        // 0..34
    int month = 0;      // 0..16
    int year = 0;       // 0..11
    int generation = 0; // 0..11
    int century = 0;    // 0..3
};

extern WEATHER weather_info;

// Calendar units a listener hears about.
enum TimeUnit { TIME_HOUR = 0, TIME_DAY, TIME_MONTH, TIME_YEAR, TIME_GENERATION, TIME_CENTURY };
class TimeListener {
public:
    virtual ~TimeListener() = default;
    virtual void on_time(int unit) = 0;
};
void register_time_listener(TimeListener* listener, int unit);
void unregister_time_listener(TimeListener* listener);

// Sets the world's hours from the current time.
void start_game_clock();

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
    // The hour where the area lies.
    int local_hour() const;
    // The calendar where the area lies.
    void local_date(int* day, int* month, int* year, int* generation, int* century) const;
    int sky_state() const;
    // A spell turns the wind north or south; the force it added, else the
    // new direction.
    int push_wind(int strength, bool toward_south);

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
    int sunlight = SUN_UNKNOWN; // SunState
    int sky = 0; // 1 cloudless .. 4 lightning; 0 before the first update
    int cloudiness = 50; // 0..1000
    int wind_force = 0;  // 0..100
    int wind_direction = 0; // 0 north, clockwise in eighths
    int temperature = 20;
};

// The climate over the room: its area's, else the world's. A mansion room
// has the weather outside its home's door.
CLIMATE_DATA* room_climate(ROOM_INDEX_DATA* room);
// Areas without a climate of their own (classic files, copies) share it:
// the sun moves over it, it has no weather.
extern CLIMATE_DATA world_climate;
// The wind over the area: direction 0..7 (north, then clockwise) and force.
void area_wind(AREA_DATA* area, int* direction, int* force);

// The day (0..34) and month (0..16) where the climate lies at a moment of
// real time; the day's and the month's names, and the suffix of a day's
// number ("-ой", "-ий", "-ый").
void calendar_day_at(const CLIMATE_DATA& climate, int64_t when, int* day, int* month);
const char* weekday_name(int day);
const char* month_name(int month);
const char* day_number_suffix(int day_number);

// The commands `time` and `weather` on the climate of the character's room.
void time_command(CHAR_DATA* ch);
void weather_command(CHAR_DATA* ch);
