// Neutral bodies of the personal quests until each is written.
#include "adventure.h"

#include "db.h"
#include "service_standins.h"
