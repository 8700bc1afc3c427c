// Stand-in until the calendar exists: time does not pass yet.
#include "weather.h"

WEATHER weather_info;

void WEATHER::update(int) {}
