// Game time: the calendar and its listeners, the climate of areas, the sun,
// the hourly weather with its announcements, and the time and weather
// commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm.h"
#include "handlers.h"
#include "mem.h"
#include "random.h"
#include "service_standins.h"
#include "support/log_capture.h"
#include "support/output_capture.h"
#include "support/tiny_world.h"
#include "util.h"
#include "weather.h"

namespace {

// Hour zero of the world, in the seconds that current_time counts. A world hour takes 60 of them,
// so EPOCH + 25 * 60 is one o'clock on the second day.
constexpr int64_t EPOCH = 650336715;
constexpr int HOURS_A_DAY = 24;
// Lengths are in world hours: a month of 35 days has 840, a year of 17 months 14280, which makes
// 595 days. The tests cross a boundary by starting an hour before it.
constexpr int MONTH = 24 * 35;
constexpr int YEAR = MONTH * 17;
constexpr int GENERATION = YEAR * 12;
constexpr int CENTURY = GENERATION * 12;

// Fixture with a small world whose forest has its own climate, while the city falls back on
// world_climate. The tests work on the real globals, so the clock, the calendar, the world's
// climate and the random override are copied first and put back at the end.
class WeatherTest : public ::testing::Test {
protected:
    // w and out are declared before the saved_ members and so are built first: what is saved is
    // the state after TinyWorld has been set up.
    WeatherTest()
        : saved_weather_(weather_info), saved_world_(world_climate), saved_time_(current_time),
          saved_override_(random_override())
    {
        random_set_override(0);
        random_seed(17, 23);
        w.forest->climate = new CLIMATE_DATA; // goes with the area
        // A borrowed pointer: the area owns the climate, and the tests change the forest's weather
        // straight through it.
        sky = w.forest->climate;
        sky->init();
        set_hours(0);
        walker = w.add_player("Walker", "Путник||а|у|а|ом|е", SEX_MALE, 10, w.glade);
        out.attach(walker);
    }
    // This body runs before the members are destroyed, so the globals are back while w still
    // stands. mansion_area goes to null because a test may have pointed it at an area of w.
    ~WeatherTest() override
    {
        weather_info = saved_weather_;
        world_climate = saved_world_;
        current_time = saved_time_;
        random_set_override(saved_override_);
        mansion_area = nullptr;
    }

    // The clock as a boot at that many hours after the epoch sets it.
    void set_hours(int hours)
    {
        current_time = EPOCH + int64_t(hours) * 60;
        // The calendar is worked out from current_time, so the time has to be set before this
        // call.
        start_game_clock();
    }

    // The forest gets a climate as its area file would give it.
    void set_up_forest(int longitude, int latitude)
    {
        // Set-up rewrites the climate, so a test that wants its own clouds, wind or temperature
        // must set them after this helper. A failed ASSERT leaves just the helper; the calling
        // test goes on.
        sky->init();
        sky->geo_x = longitude;
        sky->geo_y = latitude;
        ASSERT_TRUE(sky->finish_setup(w.forest));
    }

    // An outdoor forest climate with the weather given.
    void set_weather(int temperature, int sky_state, int force, int direction)
    {
        // The fields are written with no update afterwards, so the command reads exactly these
        // numbers. A test that wants has_weather off must clear it after this call.
        sky->has_weather = true;
        sky->temperature = temperature;
        sky->sky = sky_state;
        sky->wind_force = force;
        sky->wind_direction = direction;
    }

    // Returns just what this one command printed: the first take throws away text left from
    // earlier steps. The argument is an array and not a literal because handlers take a writable
    // char*.
    std::string command(bool (*handler)(CHAR_DATA*, char*), CHAR_DATA* ch)
    {
        char empty[] = "";
        out.take(ch);
        handler(ch, empty);
        return out.take(ch);
    }

    // Declared before out and therefore destroyed after it: the capture goes while the characters
    // still exist.
    TinyWorld w;
    OutputCapture out;
    CLIMATE_DATA* sky = nullptr;
    CHAR_DATA* walker = nullptr;

private:
    WEATHER saved_weather_;
    CLIMATE_DATA saved_world_;
    int64_t saved_time_;
    int saved_override_;
};

// ---------------------------------------------------------------------------
// Calendar

TEST_F(WeatherTest, CalendarOfTheWorldHours)
{
    // Hours since the epoch and the calendar they should give, each field counted from zero. MONTH
    // + 5 is 845 hours: 35 full days, which make one month, and hour 5 of its day 0.
    struct Case {
        const char* what;
        int hours;
        int hour, day, month, year, generation, century;
    };
    const Case cases[] = {
        {"the epoch", 0, 0, 0, 0, 0, 0, 0},
        {"last hour of the first day", 23, 23, 0, 0, 0, 0, 0},
        {"second day", HOURS_A_DAY, 0, 1, 0, 0, 0, 0},
        {"second month", MONTH + 5, 5, 0, 1, 0, 0, 0},
        {"second year", YEAR, 0, 0, 0, 1, 0, 0},
        {"second generation", GENERATION, 0, 0, 0, 0, 1, 0},
        {"second century", CENTURY, 0, 0, 0, 0, 0, 1},
        {"last hour of the cycle", 4 * CENTURY - 1, 23, 34, 16, 11, 11, 3},
        {"the cycle starts again", 4 * CENTURY, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_hours(c.hours);
        // The raw count is not wrapped: at 4 * CENTURY it stays 8225280 while the fields made from
        // it are back at zero.
        EXPECT_EQ(weather_info.hours, c.hours);
        EXPECT_EQ(weather_info.hour, c.hour);
        EXPECT_EQ(weather_info.day, c.day);
        EXPECT_EQ(weather_info.month, c.month);
        EXPECT_EQ(weather_info.year, c.year);
        EXPECT_EQ(weather_info.generation, c.generation);
        EXPECT_EQ(weather_info.century, c.century);
    }

    // A boot takes whole minutes since the epoch as hours.
    current_time = EPOCH + 25 * 60 + 59;
    // 1559 seconds are 25 full minutes and 59 seconds over. The rest is dropped, not rounded up to
    // 26.
    start_game_clock();
    EXPECT_EQ(weather_info.hours, 25);
    EXPECT_EQ(weather_info.day, 1);
}

TEST_F(WeatherTest, TimeCommandNamesTheDate)
{
    set_hours(0);
    EXPECT_EQ(command(do_time, walker),
              "Сейчас: полночь, 1-ый день Луны, месяца Зимы,\r\nв году Бабочки, времён Любви, века Огня.\r\n");

    // The last hour of the cycle has the highest value in each field, so the names come from the
    // far end of their ranges. Hour 23 is told as 11 at night and day 34 as 35.
    set_hours(4 * CENTURY - 1);
    EXPECT_EQ(command(do_time, walker), "Сейчас: 11-й час ночи, 35-ый день Солнца, месяца Великого Зла,\r\n"
                                        "в году Цветка, времён Забвения, века Ветра.\r\n");

    struct Suffix {
        int day_number;
        const char* suffix;
    };
    // The ending follows the last digit except in the teens: 2 and 22 take one ending and 12
    // another, and so with 3, 23 and 13. The list holds both sides of such pairs.
    const Suffix suffixes[] = {{1, "-ый"},  {2, "-ой"},  {3, "-ий"},  {4, "-ый"},  {6, "-ой"},
                               {8, "-ой"},  {9, "-ый"},  {12, "-ый"}, {13, "-ый"}, {17, "-ый"},
                               {20, "-ый"}, {21, "-ый"}, {22, "-ой"}, {23, "-ий"}, {27, "-ой"}};
    for (const Suffix& s : suffixes) {
        SCOPED_TRACE(s.day_number);
        set_hours((s.day_number - 1) * HOURS_A_DAY);
        // The leading comma and space tie the match to the whole number, so that 2 is not found
        // inside 22.
        const std::string expected = ", " + std::to_string(s.day_number) + s.suffix + " день ";
        EXPECT_NE(command(do_time, walker).find(expected), std::string::npos);
    }
}

// ---------------------------------------------------------------------------
// Listeners

struct Heard {
    const char* name;
    int unit;
};

// Writes each call into a log that several recorders share, so the log also shows the order of the
// calls. The log is borrowed; the tests declare it first so that it outlives the recorders.
class Recorder : public TimeListener {
public:
    Recorder(const char* name, std::vector<Heard>* log) : name_(name), log_(log) {}
    // Leaves the lists before the memory goes, so that a later turn of the clock does not call a
    // destroyed object.
    ~Recorder() override { unregister_time_listener(this); }
    void on_time(int unit) override
    {
        // Logged before the hook runs, so the entry is there whatever the hook does to the
        // listeners. An unset hook is skipped, since calling an empty std::function throws.
        log_->push_back({name_, unit});
        if (on_heard)
            on_heard();
    }
    // Optional; lets a test act in the middle of a walk over the listeners.
    std::function<void()> on_heard;

private:
    const char* name_;
    std::vector<Heard>* log_;
};

// Joins the log into one string such as "hour:0 day:1 ", so a single comparison checks who was
// called, with which unit and in what order. The space after each entry is part of the expected
// texts too.
std::string heard_text(const std::vector<Heard>& log)
{
    std::string text;
    for (const Heard& h : log)
        text += std::string(h.name) + ":" + std::to_string(h.unit) + " ";
    return text;
}

TEST_F(WeatherTest, ListenersHearExactlyTheUnitsThatTurned)
{
    std::vector<Heard> log;
    const char* const names[] = {"hour", "day", "month", "year", "generation", "century"};
    std::vector<std::unique_ptr<Recorder>> recorders;
    // One recorder for each unit, each on one list. Indexing names by unit relies on the units
    // being the numbers 0 to 5 in this order.
    for (int unit = TIME_HOUR; unit <= TIME_CENTURY; ++unit) {
        recorders.push_back(std::make_unique<Recorder>(names[unit], &log));
        register_time_listener(recorders.back().get(), unit);
    }

    struct Case {
        const char* what;
        int from;
        const char* heard;
    };
    // Rows after the first start an hour before a boundary. From MONTH - 1, or 839, one step gives
    // 840: the hour goes from 23 to 0, the day from 34 to 0 and the month from 0 to 1, heard
    // smallest unit first. At the end of the cycle the century falls from 3 to 0, which counts as
    // a turn too.
    const Case cases[] = {
        {"an hour", 5, "hour:0 "},
        {"a day", HOURS_A_DAY - 1, "hour:0 day:1 "},
        {"a month", MONTH - 1, "hour:0 day:1 month:2 "},
        {"a year", YEAR - 1, "hour:0 day:1 month:2 year:3 "},
        {"a generation", GENERATION - 1, "hour:0 day:1 month:2 year:3 generation:4 "},
        {"a century", CENTURY - 1, "hour:0 day:1 month:2 year:3 generation:4 century:5 "},
        {"the cycle", 4 * CENTURY - 1, "hour:0 day:1 month:2 year:3 generation:4 century:5 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_hours(c.from);
        // Drops anything heard while the clock was being set, so that the log holds the update
        // alone.
        log.clear();
        weather_info.update(1);
        EXPECT_EQ(heard_text(log), c.heard);
    }

    // A whole day at once turns the day but leaves the hour where it was.
    set_hours(7);
    log.clear();
    // From 7 to 31 hours: 31 % 24 is 7 again. A unit is heard when its value differs, not because
    // time has gone by.
    weather_info.update(HOURS_A_DAY);
    EXPECT_EQ(heard_text(log), "day:1 ");
}

TEST_F(WeatherTest, ListenersLeaveEveryListAndMayLeaveWhileHearing)
{
    std::vector<Heard> log;
    auto first = std::make_unique<Recorder>("first", &log);
    auto second = std::make_unique<Recorder>("second", &log);
    auto third = std::make_unique<Recorder>("third", &log);
    register_time_listener(first.get(), TIME_HOUR);
    register_time_listener(second.get(), TIME_HOUR);
    // Twice on the hour list and once on the day list: destroying second must clear each of these
    // entries. The update below turns both the hour and the day, so an entry left behind would be
    // reached.
    register_time_listener(second.get(), TIME_HOUR);
    register_time_listener(second.get(), TIME_DAY);
    register_time_listener(third.get(), TIME_HOUR);

    // The first one destroys the second in the middle of the walk: the
    // second is not heard from again, the third still hears.
    first->on_heard = [&] { second.reset(); };
    set_hours(HOURS_A_DAY - 1);
    weather_info.update(1);
    EXPECT_EQ(heard_text(log), "first:0 third:0 ");

    log.clear();
    first->on_heard = nullptr;
    // Taken off by hand while it still lives. Its destructor does the same again later, so
    // unregistering a listener that is on no list has to be harmless.
    unregister_time_listener(third.get());
    weather_info.update(1);
    EXPECT_EQ(heard_text(log), "first:0 ");

    // A bad unit is refused.
    LogCapture bugs;
    // Six is one past TIME_CENTURY, the last unit.
    register_time_listener(third.get(), 6);
    EXPECT_NE(bugs.text().find("register_time_listener: bad unit 6"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Climate set-up

TEST_F(WeatherTest, FinishSetupFillsTheClimateFromTheLatitude)
{
    // Marks a missing summer or winter key. Zero or -1 would not do here, as both are possible
    // temperatures.
    constexpr int NONE = CLIMATE_DATA::NO_TEMPERATURE;
    struct Case {
        const char* what;
        int latitude;
        int summer, winter, humidity; // given keys, NONE / -1 for missing
        // The season fields are days of a 595-day year that begins in midwinter. With 148 and 297,
        // winter reaches 148 days to either side of day 0, and summer is what lies between day 297
        // and its mirror, day 298.
        int want_summer, want_winter, winter_end, summer_start, want_humidity, want_sky;
    };
    // The sign of the latitude makes no difference to these fields: 80 and -80 give the same row.
    // In the last row the three given keys come back unchanged, while the season days still follow
    // from latitude 45.
    const Case cases[] = {
        {"the equator", 0, NONE, NONE, -1, 30, 20, 0, 149, 950, 3},
        {"latitude 30", 30, NONE, NONE, -1, 28, 4, 30, 178, 500, 2},
        {"latitude 45", 45, NONE, NONE, -1, 25, -20, 74, 223, 400, 1},
        {"latitude 60", 60, NONE, NONE, -1, 10, -29, 118, 267, 600, 2},
        {"latitude 80", 80, NONE, NONE, -1, 0, -35, 148, 297, 900, 3},
        {"latitude -80", -80, NONE, NONE, -1, 0, -35, 148, 297, 900, 3},
        {"the pole", 90, NONE, NONE, -1, 0, -35, 148, 297, 950, 3},
        {"given keys stay", 45, 5, -40, 100, 5, -40, 74, 223, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset first, so that values and given bits of the row before do not carry over.
        sky->init();
        sky->geo_y = c.latitude;
        if (c.summer != NONE) {
            sky->summer = c.summer;
            // The bit, not the value, says that the key was given. Without it finish_setup puts
            // the latitude's own figure in place of the number.
            sky->given |= CLIMATE_DATA::GIVEN_SUMMER;
        }
        if (c.winter != NONE) {
            sky->winter = c.winter;
            sky->given |= CLIMATE_DATA::GIVEN_WINTER;
        }
        if (c.humidity >= 0) {
            sky->humidity = c.humidity;
            sky->given |= CLIMATE_DATA::GIVEN_HUMIDITY;
        }
        ASSERT_TRUE(sky->finish_setup(w.forest));
        EXPECT_EQ(sky->summer, c.want_summer);
        EXPECT_EQ(sky->winter, c.want_winter);
        EXPECT_EQ(sky->winter_end, c.winter_end);
        EXPECT_EQ(sky->summer_start, c.summer_start);
        EXPECT_EQ(sky->humidity, c.want_humidity);
        // Without wind from the north the clouds stay what the air holds.
        EXPECT_EQ(sky->cloudiness, c.want_humidity);
        // The state follows from the clouds, in thousandths: the rows up to 400 give 1, those with
        // 500 and 600 give 2, and those from 900 give 3.
        EXPECT_EQ(sky->sky_state(), c.want_sky);
        EXPECT_EQ(sky->sunlight, SUN_UNKNOWN);
        EXPECT_TRUE(sky->has_weather);
        EXPECT_GE(sky->temperature, -40);
        EXPECT_LE(sky->temperature, 35);
    }

    w.forest->flags |= 0x20000000; // no_weather
    sky->init();
    ASSERT_TRUE(sky->finish_setup(w.forest));
    EXPECT_FALSE(sky->has_weather);
    // The area's flags are carried into the climate, where do_weather looks at them when it has no
    // weather to tell.
    EXPECT_EQ(sky->area_flags, w.forest->flags);
}

TEST_F(WeatherTest, SummerColderThanWinterFailsTheArea)
{
    struct Case {
        const char* what;
        int latitude;
        int summer, winter;
        int given;
    };
    // In the second row winter is not marked as given, so its 0 is ignored and latitude 80
    // supplies -35. A summer of -36 is one degree colder, and that is enough to fail.
    const Case cases[] = {
        {"both given", 45, 10, 20, CLIMATE_DATA::GIVEN_SUMMER | CLIMATE_DATA::GIVEN_WINTER},
        {"summer below the latitude's winter", 80, -36, 0, CLIMATE_DATA::GIVEN_SUMMER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sky->init();
        sky->geo_y = c.latitude;
        sky->summer = c.summer;
        sky->winter = c.winter;
        sky->given = c.given;
        // A fresh capture for each row, so that a message from the row before cannot satisfy the
        // check.
        LogCapture log;
        EXPECT_FALSE(sky->finish_setup(w.forest));
        EXPECT_NE(log.text().find("FIN::finit_block: error in winter/summer temperature."), std::string::npos)
            << log.text();
    }
}

TEST_F(WeatherTest, LongitudeSetsTheLocalTime)
{
    struct Case {
        const char* what;
        int longitude;
        int time_zone;
    };
    // Fifteen degrees make an hour and a part of an hour is dropped: 90 / 15 is 6, 14 / 15 is 0.
    // The two sides of the date line are 24 hours apart: same hour, different day.
    const Case cases[] = {
        {"Greenwich", 0, 0}, {"a little east", 14, 0}, {"longitude 90", 90, 6},
        {"longitude -90", -90, -6}, {"date line east", 180, 12}, {"date line west", -180, -12},
    };
    set_hours(3 * HOURS_A_DAY + 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_up_forest(c.longitude, 45);
        EXPECT_EQ(sky->time_zone, c.time_zone);
        // Adding 24 keeps the left side of % from going negative, where C++ would give a negative
        // remainder: 10 - 12 + 24 is 22.
        EXPECT_EQ(sky->local_hour(), (10 + c.time_zone + 24) % 24);
    }

    // Six hours ahead, the last evening of the cycle is already the first
    // morning of the next one.
    set_up_forest(90, 45);
    // Four hours before the end the world is at 20 o'clock; six more make 26, which is 2 o'clock
    // past the last midnight.
    set_hours(4 * CENTURY - 4);
    EXPECT_EQ(weather_info.hour, 20);
    EXPECT_EQ(sky->local_hour(), 2);
    int day = -1, month = -1, year = -1, generation = -1, century = -1;
    sky->local_date(&day, &month, &year, &generation, &century);
    // The parts count from zero, so the sum is zero only if each of them is. Starting them at -1
    // shows that local_date really wrote them.
    EXPECT_EQ(day + month + year + generation + century, 0);
    // A search with rfind from position 0 can match only at the very beginning, so this checks a
    // prefix.
    EXPECT_EQ(command(do_time, walker).rfind("Сейчас: 2-й час ночи, 1-ый день Луны, ", 0), 0u);

    // Six hours behind, it is still yesterday.
    set_up_forest(-90, 45);
    set_hours(HOURS_A_DAY + 3);
    EXPECT_EQ(sky->local_hour(), 21);
    // World hour 27 less six is 21, still on day 0. Parts that are not wanted may be passed as
    // null.
    sky->local_date(&day, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(day, 0);
}

// ---------------------------------------------------------------------------
// The sun

TEST_F(WeatherTest, TheSunRisesInTheEastAndStandsSouthAtNoon)
{
    // The sun's place is a vector: x grows to the east and z with the height, negative below the
    // horizon. The y read from the climate further down grows to the north.
    struct Hour {
        int state;
        int x, z;
    };
    // Midwinter and midsummer at latitude 45: a day of hourly updates after
    // the first, starting at midnight.
    auto day_of = [&](int first_hour, int latitude) {
        set_up_forest(0, latitude);
        // Starts an hour early, because an update out of the unknown state cannot show a true rise
        // or set. The first hour stored is therefore one past first_hour.
        set_hours(first_hour - 1);
        weather_info.update(1); // leaves the unknown state
        std::vector<Hour> hours;
        for (int h = 0; h < HOURS_A_DAY; ++h) {
            weather_info.update(1);
            hours.push_back({sky->sunlight, sky->sun_x, sky->sun_z});
        }
        return hours;
    };
    int light_hours[2] = {0, 0};
    // In hours since the epoch. Eight months and 17 days are 297 days, half of the 595-day year.
    const int days[2] = {0, 8 * MONTH + 17 * HOURS_A_DAY}; // around midwinter and midsummer
    for (int season = 0; season < 2; ++season) {
        SCOPED_TRACE(season ? "summer" : "winter");
        // The extra day keeps day_of, which starts an hour before the time given, from beginning
        // before the epoch in winter.
        const std::vector<Hour> hours = day_of(days[season] + HOURS_A_DAY, 45);
        int rise = -1, set = -1;
        for (int h = 0; h < HOURS_A_DAY; ++h) {
            // Entry h was taken h + 1 hours after midnight, and at longitude 0 local and world
            // time agree. The last entry is midnight again.
            const int local = (h + 1) % HOURS_A_DAY;
            if (hours[h].state == SUN_RISE) {
                // Still -1 means there was no earlier rise that day; a second one would fail here.
                EXPECT_EQ(rise, -1);
                EXPECT_GT(hours[h].x, 0); // in the east
                rise = local;
            }
            if (hours[h].state == SUN_SET) {
                EXPECT_EQ(set, -1);
                EXPECT_LT(hours[h].x, 0);
                set = local;
            }
            // The hours of rise and set are states of their own and do not count as light.
            if (hours[h].state == SUN_LIGHT)
                ++light_hours[season];
        }
        EXPECT_GT(rise, 3);
        EXPECT_LT(rise, 9);
        EXPECT_GT(set, 15);
        EXPECT_LT(set, 21);

        set_hours(days[season] + 12);
        // An update of zero hours leaves the clock alone but places the sun anew for the hour just
        // set.
        weather_info.update(0);
        EXPECT_GT(sky->sun_z, 100);
        EXPECT_LT(sky->sun_y, 0); // south of the zenith in the north
        set_hours(days[season]);
        weather_info.update(0);
        EXPECT_LT(sky->sun_z, -100);
    }
    EXPECT_GT(light_hours[1], light_hours[0] + 4);

    // Below the equator the noon sun stands in the north.
    set_up_forest(0, -45);
    set_hours(12);
    weather_info.update(0);
    EXPECT_GT(sky->sun_y, 0);
}

TEST_F(WeatherTest, TimeCommandShowsTheSunToThoseWhoSeeTheSky)
{
    set_up_forest(0, 45);
    set_hours(12);
    weather_info.update(0);
    // Set by hand after the update, so that the command meets a known cloud state: 1 lets the sun
    // shine, 2 hides it but still tells where it stands.
    sky->sky = 1;
    const std::string noon = command(do_time, walker);
    EXPECT_NE(noon.find("\r\nСолнце сияет на юге.\r\n"), std::string::npos) << noon;
    sky->sky = 2;
    EXPECT_NE(command(do_time, walker).find("\r\nСолнце скрыто за облаками на юге.\r\n"), std::string::npos);

    set_hours(0);
    weather_info.update(0);
    EXPECT_NE(command(do_time, walker).find("\r\nТемно.\r\n"), std::string::npos);

    // Indoors, asleep or blind there is no sun line.
    walker->position = POS_SLEEPING;
    // It is still midnight, so the line about the dark would appear if the command looked at the
    // sky. Each hindrance is lifted before the next one, so each is tested alone.
    EXPECT_EQ(command(do_time, walker).find("Темно"), std::string::npos);
    walker->position = POS_STANDING;
    walker->affected_by |= AFF_BLIND;
    EXPECT_EQ(command(do_time, walker).find("Темно"), std::string::npos);
    // Widened before it is inverted, so that the mask has ones in the upper 32 bits too and clears
    // no other affect.
    walker->affected_by &= ~int64_t(AFF_BLIND);
    w.glade->room_flags |= ROOM_INDOORS;
    EXPECT_EQ(command(do_time, walker).find("Темно"), std::string::npos);
    w.glade->room_flags &= ~ROOM_INDOORS;

    // Immortals also read both calendars.
    walker->level = 110;
    set_up_forest(90, 45);
    set_hours(2 * HOURS_A_DAY + 3);
    const std::string text = command(do_time, walker);
    // Day 2 and month 0 print as 03.01, and longitude 90 puts the local line six hours ahead, 3 +
    // 6 = 9. The match stops before the time of the last update, which the test does not fix.
    EXPECT_NE(text.find("============ IMMORTAL INFO ============\r\n"
                        "Ostrand Date: 03:00..03:59 03.01 (year 01, generation 01, century 1)\r\n"
                        "Local Date:    09:00..09:59 03.01 (year 01, generation 01, century 1)\r\n"
                        "Последнее обновление: "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Системное время:   "), std::string::npos);
}

// ---------------------------------------------------------------------------
// The weather command

TEST_F(WeatherTest, WeatherCommandDescribesTheSky)
{
    struct Case {
        const char* what;
        int temperature, sky_state, force, direction;
        const char* said;
    };
    // Several rows sit on the edges of the wording: snow turns to rain between -1 and 0, cool to
    // warm between 19 and 20, and force 2 still counts as calm while 3 is a breath. Directions go
    // clockwise in eighths from north: 2 is east, 5 south-west, 7 north-west.
    const Case cases[] = {
        {"-5 under a clear sky", -5, 1, 0, 0, "Ясно, безветренно, холодно.\r\n"},
        {"snow", -5, 3, 2, 0, "Идёт снег, безветренно, холодно.\r\n"},
        {"heavy snow", -1, 4, 0, 0, "Идёт сильный снег, безветренно, холодно.\r\n"},
        {"rain at freezing point", 0, 3, 0, 0, "Идёт дождь, безветренно, холодно.\r\n"},
        {"thunderstorm", 19, 4, 0, 0, "Гроза, безветренно, прохладно.\r\n"},
        {"a wind", 20, 2, 10, 2, "Пасмурно, дует умеренный восточный ветер, тепло.\r\n"},
        {"a breath of wind", -40, 1, 3, 5, "Ясно, дует еле заметный юго-западный ветер, жуткий мороз.\r\n"},
        {"a storm in the heat", 35, 4, 40, 7, "Гроза, дует штормовой северо-западный ветер, ужасная жара.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_weather(c.temperature, c.sky_state, c.force, c.direction);
        EXPECT_EQ(command(do_weather, walker), c.said);
    }
}

TEST_F(WeatherTest, WeatherCommandNeedsSightAndTheOpenSky)
{
    struct Case {
        const char* what;
        bool blind, holylight, indoors, has_weather;
        int64_t area_flags;
        const char* said;
    };
    // The weather is that of the "a wind" row in the test before. Holy light gets a blind player
    // past the refusal, but the answer leaves out the clouds and the wind's direction. The last
    // two rows differ just in the area flag, which changes the reason given.
    const Case cases[] = {
        {"blind", true, false, false, true, 0, "Ничего не видно!\r\n"},
        {"blind with holy light", true, true, false, true, 0, "Дует умеренный ветер, тепло.\r\n"},
        {"indoors", false, false, true, true, 0, "Ты не можешь видеть погоду в помещении.\r\n"},
        {"no weather", false, false, false, false, 0, "Невозможно сказать что-то определённое о погоде тут.\r\n"},
        {"underground", false, false, false, false, 0x2000, "Ты глубоко под землёй, состояние погоды не видно.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_weather(20, 2, 10, 2);
        sky->has_weather = c.has_weather;
        sky->area_flags = c.area_flags;
        // Assigned whole and not bit by bit, so that nothing from the row before stays on the
        // walker or the glade.
        walker->affected_by = c.blind ? int64_t(AFF_BLIND) : 0;
        walker->pcdata->config = c.holylight ? CONFIG_HOLYLIGHT : 0;
        w.glade->room_flags = c.indoors ? ROOM_INDOORS : 0;
        EXPECT_EQ(command(do_weather, walker), c.said);
    }
}

TEST_F(WeatherTest, WeatherCommandPolarLightsAndImmortalFigures)
{
    set_up_forest(30, 90);
    set_weather(-20, 1, 0, 0);
    random_set_override(20); // the d100 roll: 20 is within 90 - 70
    std::string text = command(do_weather, walker);
    EXPECT_NE(text.find("полыхает и "), std::string::npos) << text;
    // One above the limit, since 90 - 70 is 20: the lights must not show.
    random_set_override(21);
    EXPECT_EQ(command(do_weather, walker).find("полыхает"), std::string::npos);
    random_set_override(0);

    walker->level = 110;
    text = command(do_weather, walker);
    // 950 thousandths print as 95%, and longitude 30 is two zones of 15 degrees. Winter is twice
    // 148 days, 296, and summer the one day from 297 to 298. State 1 is what set_weather wrote,
    // not what these clouds would give.
    EXPECT_NE(text.find("============ IMMORTAL INFO ============\r\n"
                        "Температура -20 гр. по цельсию.\r\n"
                        "Влажность 95%, состояние 1.\r\n"
                        "Сила ветра 0 по 100-бальной шкале.\r\n"
                        "Влажность климата 95%.\r\n"
                        "Географическая долгота 30, широта 90, часовой пояс 2.\r\n"
                        "Среднегодовая температура: зима: -35, лето: 0.\r\n"
                        "Зима длится 296 а лето 1 (в днях, в году около 600 дней).\r\n"
                        "Координаты солнца: x(east)= "),
              std::string::npos)
        << text;
}

// ---------------------------------------------------------------------------
// Announcements

TEST_F(WeatherTest, HourlyAnnouncementsReachThePlayersUnderTheSky)
{
    // Forest players: the walker outdoors and awake, one asleep, one
    // indoors, one blind; Ivan stays in the city under the world's sky.
    CHAR_DATA* sleeper = w.add_player("Sleeper", "Соня||и|е|ю|ей|е", SEX_FEMALE, 10, w.glade);
    sleeper->position = POS_SLEEPING;
    CHAR_DATA* inside = w.add_player("Inside", "Домосед||а|у|а|ом|е", SEX_MALE, 10, w.thicket);
    w.thicket->room_flags |= ROOM_INDOORS;
    CHAR_DATA* blind = w.add_player("Blind", "Слепой||ого|ому|ого|ым|ом", SEX_MALE, 10, w.glade);
    blind->affected_by |= AFF_BLIND;
    const std::vector<CHAR_DATA*> people = {walker, sleeper, inside, blind, w.ivan};
    for (CHAR_DATA* ch : people)
        out.attach(ch);

    HELP_DATA* help = NEW_RECORD HELP_DATA;
    replace_string(help->keyword, "HAPPYNEWYEAR");
    // The leading dot does not show in the output, and the first %s takes the name of the year.
    // The other percent signs must come out as they stand, so the text cannot simply serve as a
    // printf format.
    help->text = ".С Новым годом %s! Все 100% %d %s\r\n";
    help_first = help_last = help;

    struct Case {
        const char* what;
        // The clock is set an hour earlier and one update brings it here. World hour 2 * 24 + 18
        // is 66, in the forest 72: midnight at the start of day 3, counted from zero.
        int world_hour_after; // the forest runs six hours ahead
        bool unknown_sun;     // the sun's state not yet known
        bool clouds_clear;    // thick clouds over dry air
        const char* to_all;   // every forest player
        const char* to_sky;   // only those who see the sky
    };
    // The larger unit replaces the smaller: a new month is told instead of the new day, a new year
    // instead of both. The rows at HOURS_A_DAY + 6 fall on noon in the forest, where no date
    // turns, so their news comes from the sun and the clouds alone.
    const Case cases[] = {
        {"midnight", 2 * HOURS_A_DAY + 18, false, false, "{DПолночь. {BНачинается день Грома.{x\r\n", ""},
        {"a new month", 3 * MONTH - 6, false, false, "{DПолночь. {BНачинается месяц Древних Воинств.{x\r\n", ""},
        {"a new year", YEAR - 6, false, false, "С Новым годом Мыши! Все 100% %d %s\r\n", ""},
        {"day breaks", HOURS_A_DAY + 6, true, false, "", "{WНачинается день.{x\r\n"},
        {"the clouds go", HOURS_A_DAY + 6, false, true, "", "{BДождь прекратился.{x\r\n"},
        {"day breaks as the clouds go", HOURS_A_DAY + 6, true, true, "",
         "{WНачинается день.{x\r\n{BДождь прекратился.{x\r\n"},
        {"an hour without news", HOURS_A_DAY + 6, false, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_hours(c.world_hour_after - 1);
        set_up_forest(90, 45);
        // From the unknown state the update at local noon finds the sun up and announces the day.
        // From SUN_LIGHT the state stays as it was and nothing is said.
        sky->sunlight = c.unknown_sun ? SUN_UNKNOWN : SUN_LIGHT;
        sky->wind_force = 0; // calm: the clouds stay where the air has them
        sky->temperature = 10;
        if (c.clouds_clear) {
            // Full clouds over dry air move half way, from 1000 to 500, which is state 2. At 10
            // degrees the old state 4 meant rain, so the change is told as its end.
            sky->humidity = 0;
            sky->cloudiness = 1000;
            sky->sky = 4;
        }
        world_climate.sunlight = SUN_LIGHT;
        for (CHAR_DATA* ch : people)
            out.take(ch);

        weather_info.update(1);
        // As a player without colour reads them.
        const std::string all = strip_colour_codes(c.to_all);
        // Those who see the sky get the news for everyone first and the news of the sky after it.
        const std::string seen = all + strip_colour_codes(c.to_sky);
        EXPECT_EQ(out.take(walker), seen);
        EXPECT_EQ(out.take(sleeper), all);
        EXPECT_EQ(out.take(inside), all);
        EXPECT_EQ(out.take(blind), all);
        // Six hours behind the forest, the city is at noon.
        EXPECT_EQ(out.take(w.ivan), "");
    }
    delete help;

    // Without the help entry the new year passes silently.
    set_hours(YEAR - 7);
    set_up_forest(90, 45);
    out.take(walker);
    weather_info.update(1);
    EXPECT_EQ(out.take(walker), "");
}

TEST_F(WeatherTest, SkyChangesAreToldByWhatTheyBecome)
{
    struct Case {
        const char* what;
        int old_sky, old_temperature;
        int clouds, humidity; // the clouds move half way towards the humidity
        int season;           // the temperature of the whole year
        const char* said;
    };
    // From 600 towards 0 the clouds reach 300, state 1; towards 1000, 600 gives 800, state 2, 800
    // gives 900, state 3, and 980 gives 990, state 4. The words depend on the old state, the new
    // one and the temperature: 4 to 3 ends a thunderstorm at 10 degrees but weakens the snow at
    // -10.
    const Case cases[] = {
        {"clouds clear", 2, 10, 600, 0, 10, "{BОблака рассеиваются.{x\r\n"},
        {"clouds gather", 1, 10, 600, 1000, 10, "{BНебо затягивается тучами.{x\r\n"},
        {"rain stops", 3, 10, 400, 1000, 10, "{BДождь прекратился.{x\r\n"},
        {"snow stops", 3, -10, 400, 1000, -10, "{BСнег прекратился.{x\r\n"},
        {"rain starts", 2, 10, 800, 1000, 10, "{BНачинается дождь.{x\r\n"},
        {"snow starts", 2, -10, 800, 1000, -10, "{BПошёл снег.{x\r\n"},
        {"storm ends", 4, 10, 800, 1000, 10, "{BГроза закончилась.{x\r\n"},
        {"snow storm weakens", 4, -10, 800, 1000, -10, "{BСнег слабеет.{x\r\n"},
        {"thunderstorm", 3, 10, 980, 1000, 10, "{BМолнии сверкают на небе. Начинается гроза.{x\r\n"},
        {"heavy snow", 3, -10, 980, 1000, -10, "{BПохолодало. Пошёл сильный снег.{x\r\n"},
        {"no change", 2, 10, 700, 700, 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One update takes 35 to 36, noon at longitude 0, so no date is announced along with the
        // clouds.
        set_hours(HOURS_A_DAY + 11);
        set_up_forest(0, 45);
        sky->sunlight = SUN_LIGHT; // noon: the sun stays up
        sky->wind_force = 0;       // calm: neither clouds nor cold from the north
        sky->humidity = c.humidity;
        sky->cloudiness = c.clouds;
        // Set apart from the clouds, so that the update finds a state that differs from the one it
        // works out and has a change to report.
        sky->sky = c.old_sky;
        sky->temperature = c.old_temperature;
        sky->winter = sky->summer = c.season;
        out.take(walker);
        weather_info.update(1);
        EXPECT_EQ(out.take(walker), std::string(strip_colour_codes(c.said)));
    }

    // A storm in a strong wind.
    struct Storm {
        int season;
        const char* said;
    };
    const Storm storms[] = {
        {10, "{BНебо внезапно темнеет. Начинается буря.{x\r\n"},
        {-10, "{BВетер кружит тучи снега. Начинается вьюга.{x\r\n"},
    };
    for (const Storm& storm : storms) {
        SCOPED_TRACE(storm.season);
        set_hours(HOURS_A_DAY + 11);
        set_up_forest(0, 45);
        sky->sunlight = SUN_LIGHT;
        // The clouds go from 980 to 990 and the state from 3 to 4, as in the thunderstorm and
        // heavy snow rows. The strong wind is what turns the words into a storm or a blizzard.
        sky->wind_force = 20;
        sky->wind_direction = 2; // east: no cold from the north
        sky->humidity = 1000;
        sky->cloudiness = 980;
        sky->sky = 3;
        sky->winter = sky->summer = storm.season;
        out.take(walker);
        weather_info.update(1);
        EXPECT_EQ(out.take(walker), std::string(strip_colour_codes(storm.said)));
    }
}

// ---------------------------------------------------------------------------
// Wind and places

TEST_F(WeatherTest, SpellsPushTheWind)
{
    struct Case {
        const char* what;
        int latitude;
        int direction, force;
        bool toward_south;
        int want_direction;
        bool grows;
    };
    // A wind from another quarter is just turned, to 0 for north or 4 for south, and keeps its
    // force; one that already has the wanted direction grows. Below the equator the two trade
    // places, so toward_south asks for 0 there.
    const Case cases[] = {
        {"turned south", 45, 2, 10, true, 4, false},
        {"turned north", 45, 4, 10, false, 0, false},
        {"already south: stronger", 45, 4, 10, true, 4, true},
        {"south below the equator is north", -45, 2, 10, true, 0, false},
        {"north below the equator, already blowing", -45, 4, 10, false, 4, true},
        {"never above 100", 45, 0, 99, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sky->init();
        sky->geo_y = c.latitude;
        sky->wind_direction = c.direction;
        sky->wind_force = c.force;
        random_set_override(50); // every die shows its highest face up to 50
        const int answer = sky->push_wind(100, c.toward_south);
        EXPECT_EQ(sky->wind_direction, c.want_direction);
        if (c.grows) {
            // The answer is the growth, 100, and not the new force: 99 + 100 stops at 100.
            EXPECT_EQ(answer, 4 * 50 / 2);
            EXPECT_EQ(sky->wind_force, std::min(c.force + 100, 100));
        } else {
            // For a wind that was turned the answer is its new direction.
            EXPECT_EQ(answer, c.want_direction);
            EXPECT_EQ(sky->wind_force, c.force);
        }
        int direction = -1, force = -1;
        area_wind(w.forest, &direction, &force);
        EXPECT_EQ(direction, sky->wind_direction);
        EXPECT_EQ(force, sky->wind_force);
    }
}

TEST_F(WeatherTest, MansionRoomsHaveTheWeatherOutsideTheirDoor)
{
    AREA_DATA* homes = w.add_area("Homes", "Дома|||||", 400000, 400099);
    ROOM_INDEX_DATA* hall = w.add_room(homes, 400001, "Hall");
    hall->set_home(new HOME_DATA(hall));
    mansion_area = homes;

    EXIT_DATA* door = w.add_exit(hall, 1, w.glade);
    // Compared by address: the hall must get the forest's own climate object, so that a change of
    // weather there shows in the hall too.
    EXPECT_EQ(room_climate(hall), sky);
    EXPECT_EQ(room_climate(w.glade), sky);
    EXPECT_EQ(room_climate(w.square), &world_climate); // the city has no climate of its own
    // A null room gives the world's climate, not a null pointer.
    EXPECT_EQ(room_climate(nullptr), &world_climate);

    door->retarget(nullptr); // no way out: the homes' own sky
    EXPECT_EQ(room_climate(hall), &world_climate);
    homes->climate = new CLIMATE_DATA;
    // The hall looks for its sky in this order: the room behind the door, then the homes' area,
    // then the world.
    EXPECT_EQ(room_climate(hall), homes->climate);

    hall->set_home(nullptr);
}

// ---------------------------------------------------------------------------
// Sight

TEST_F(WeatherTest, CanSeeThingsUnlessBlind)
{
    // tell decides whether a refusal is explained; it does not change the answer.
    struct Case {
        const char* what;
        bool mobile, blind, holylight, tell;
        bool sees;
        const char* said;
    };
    const Case cases[] = {
        {"sighted", false, false, false, true, true, ""},
        {"blind, told", false, true, false, true, false, "Ты не можешь видеть вещи!\r\n"},
        {"blind, silent", false, true, false, false, false, ""},
        {"blind with holy light", false, true, true, true, true, ""},
        {"blind mobile", true, true, false, true, false, "Ты не можешь видеть вещи!\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHAR_DATA* ch = c.mobile ? w.add_mobile(w.wolf_proto, w.glade) : walker;
        if (c.mobile)
            out.attach(ch);
        ch->affected_by = c.blind ? int64_t(AFF_BLIND) : 0;
        // The holy light setting lives in pcdata, which is touched here for the player alone.
        if (!c.mobile)
            ch->pcdata->config = c.holylight ? CONFIG_HOLYLIGHT : 0;
        out.take(ch);
        EXPECT_EQ(ch->can_see_things(c.tell), c.sees);
        EXPECT_EQ(out.take(ch), c.said);
    }
}

} // namespace
