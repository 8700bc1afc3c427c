// Game time and weather.
#pragma once

struct WEATHER {
    // Advances the world by whole game hours.
    void update(int hours);
};

extern WEATHER weather_info;
