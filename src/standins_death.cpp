// Neutral answers of the games, wars and arena that a death asks.
#include "periodic_standins.h"
#include "service_standins.h"

ROOM_INDEX_DATA* labyrinth_death_room(CHAR_DATA*) { return nullptr; }
