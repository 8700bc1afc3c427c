// Stand-in until the calendar exists: time does not pass yet.
#include "weather.h"

#include "mem.h"

WEATHER weather_info;
CLIMATE_DATA world_climate;

void WEATHER::update(int) {}

CLIMATE_DATA* room_climate(ROOM_INDEX_DATA* room)
{
    if (room && room->area && room->area->climate)
        return room->area->climate;
    return &world_climate;
}
