// Game time and weather.
#pragma once

struct ROOM_INDEX_DATA;

struct WEATHER {
    // Advances the world by whole game hours.
    void update(int hours);
};

extern WEATHER weather_info;

// The sky over one area.
enum SunState { SUN_DARK = 0, SUN_RISE = 1, SUN_LIGHT = 2, SUN_SET = 3 };
struct CLIMATE_DATA {
    int sunlight = SUN_LIGHT;
    int sky = 1; // 1 cloudless .. 4 lightning
};

// The climate over the room: its area's, else the world's.
CLIMATE_DATA* room_climate(ROOM_INDEX_DATA* room);
extern CLIMATE_DATA world_climate;
