// Neutral answers of the quests, tournaments and world areas that the
// sharing of a kill's experience asks.
#include "service_standins.h"

AREA_DATA* second_special_area = nullptr;

bool prototype_forbids_experience(MOB_INDEX_DATA*) { return false; }
