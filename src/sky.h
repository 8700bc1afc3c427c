// The sky of the world: the sun, two moons, nine planets and twelve
// constellations, moved by the game's hour count. Vectors are integer
// triples on a circle of radius 1000; angles are whole degrees.
#pragma once

#include <cstdint>

struct SkyPoint {
    int x = 0;
    int y = 0;
    int z = 0;
};

constexpr int SKY_YEAR_HOURS = 14280; // 24 hours x 35 days x 17 months
constexpr int SKY_PLANET_COUNT = 9;
constexpr int SKY_CONSTELLATION_COUNT = 12;

struct SkyPlanet {
    const char* name; // genitive
    int period;       // hours
    int phase;        // degrees
};
extern const SkyPlanet sky_planets[SKY_PLANET_COUNT];
// Genitive names, in sector order.
extern const char* const sky_constellations[SKY_CONSTELLATION_COUNT];

// The sun's angle on the ecliptic at hour t.
int sun_angle(int64_t t);
// Positions on the ecliptic (z = 0).
SkyPoint sun_position(int64_t t);
SkyPoint moon_otini_position(int64_t t);
SkyPoint moon_norhat_position(int64_t t);
// (0, 1000, 0) turned by (t mod period) x 360 / period + phase.
SkyPoint body_position(int64_t t, int period, int phase);
// The planet of the row as seen from the world, at its orbit's radius.
SkyPoint planet_position(int64_t t, int row);
// 1000 x (period / year)^(2/3), rounded.
int planet_radius(int row);
SkyPoint constellation_position(int index);
// The constellation 0..11 an ecliptic point lies in.
int sky_sector(int x, int y);
// The point as the observer at the latitude and longitude sees it at hour
// t: z > 0 is above the horizon.
SkyPoint sky_local(SkyPoint point, int64_t t, int latitude, int longitude);
