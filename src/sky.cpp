/*
 * Turns the game's hour count into integer direction vectors. The sun, moons and constellations
 * are (0, 1000, 0) turned in the x-y plane, while a planet is turned at its own radius and then
 * shifted to be seen from the world. sky_sector sorts an x-y direction into one of twelve sectors,
 * and sky_local re-expresses a vector for one place and hour. Planet radii are the only state kept
 * between calls.
 */
#include "sky.h"

#include <cmath>
#include <cstdlib>

#include "random.h"

const SkyPlanet sky_planets[SKY_PLANET_COUNT] = {
    {"Орвена", 1416, 201},  {"Дарума", 2640, 14},   {"Кесты", 6288, 199},
    {"Ливора", 24960, 65},  {"Мирта", 38760, 305},  {"Тавеля", 56904, 46},
    {"Сорина", 79944, 159}, {"Рунда", 108504, 281}, {"Велеша", 143136, 95},
};

const char* const sky_constellations[SKY_CONSTELLATION_COUNT] = {
    "Меча", "Авенгера", "Радуги", "Улитки", "Посоха", "Дракона", "Ангела", "Змеи", "Розы", "Гоблина", "Облака", "Рыбы",
};

namespace {

SkyPoint turned(SkyPoint p, int64_t degrees)
{
    rotate_point(&p.x, &p.y, int(degrees % 360));
    return p;
}

// Angles divide with truncation toward zero, as C division does.
int64_t orbit_angle(int64_t t, int64_t period, int64_t phase)
{
    // The remainder is taken first, which keeps the product small. With t 1000, period 840 and
    // phase 35: 160 * 360 / 840 is 68, plus 35 gives 103.
    return (t % period) * 360 / period + phase;
}

} // namespace

int sun_angle(int64_t t)
{
    // Zero falls at hour 420 of the year; hour 0 gives -10.
    return int(((t % SKY_YEAR_HOURS) - 420) * 360 / SKY_YEAR_HOURS);
}

SkyPoint sun_position(int64_t t)
{
    return turned({0, 1000, 0}, sun_angle(t));
}

SkyPoint moon_otini_position(int64_t t)
{
    return body_position(t, 840, 35);
}

SkyPoint moon_norhat_position(int64_t t)
{
    return body_position(t, 1248, 174);
}

SkyPoint body_position(int64_t t, int period, int phase)
{
    if (period <= 0)
        return {0, 1000, 0};
    return turned({0, 1000, 0}, orbit_angle(t, period, phase));
}

int planet_radius(int row)
{
    // In floating point: period squared times 10^9 overflows 64 bits for
    // the outer planets.
    static int radius[SKY_PLANET_COUNT] = {};
    if (row < 0 || row >= SKY_PLANET_COUNT)
        return 0;
    // Zero marks a radius not yet computed, so each row is worked out once. Period 1416 gives 214.
    if (!radius[row]) {
        const double ratio = double(sky_planets[row].period) / SKY_YEAR_HOURS;
        radius[row] = int(1000.0 * std::cbrt(ratio * ratio) + 0.5);
    }
    return radius[row];
}

SkyPoint planet_position(int64_t t, int row)
{
    if (row < 0 || row >= SKY_PLANET_COUNT)
        return {};
    const SkyPlanet& planet = sky_planets[row];
    SkyPoint p = turned({0, planet_radius(row), 0}, orbit_angle(t, planet.period, planet.phase));
    // The world stands opposite the sun's direction, 1000 from the centre.
    const SkyPoint observer = turned({0, -1000, 0}, sun_angle(t));
    p.x -= observer.x;
    p.y -= observer.y;
    return p;
}

SkyPoint constellation_position(int index)
{
    return turned({0, 1000, 0}, index * 360 / SKY_CONSTELLATION_COUNT);
}

int sky_sector(int x, int y)
{
    // Four entries per quadrant, from the x axis to the y axis. 268 is 1000 times the tangent of
    // 15 degrees; (500, 866) passes both axis tests and gives 11.
    static const int sectors[16] = {9, 10, 11, 0, 9, 8, 7, 6, 3, 2, 1, 0, 3, 4, 5, 6};
    const int q = (x < 0 ? 2 : 0) + (y < 0 ? 1 : 0);
    const long long a = std::llabs(x), b = std::llabs(y);
    if (a != 0 && b * 1000 / a < 268)
        return sectors[4 * q];
    if (b != 0 && a * 1000 / b < 268)
        return sectors[4 * q + 3];
    return sectors[4 * q + (a > b ? 1 : 2)];
}

SkyPoint sky_local(SkyPoint p, int64_t t, int latitude, int longitude)
{
    rotate_point(&p.y, &p.z, -20);
    const int64_t year_start = (t / SKY_YEAR_HOURS) * SKY_YEAR_HOURS;
    // The yearly part is the sun's angle negated; the daily part adds 15 degrees an hour.
    const int64_t turn = ((year_start - t + 420) * 360 / SKY_YEAR_HOURS) - ((t % 24) * 360 / 24) - longitude;
    rotate_point(&p.x, &p.y, int(turn % 360));
    rotate_point(&p.y, &p.z, latitude - 90);
    return p;
}
