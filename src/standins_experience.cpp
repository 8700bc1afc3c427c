// Neutral answers of the quests, tournaments and world areas that the
// sharing of a kill's experience asks.
#include "service_standins.h"

