// Neutral answers of the quests, tournaments and world areas that the
// sharing of a kill's experience asks.
#include "service_standins.h"

bool (*in_war_answer)(CHAR_DATA*, WAR_DATA*) = nullptr;
bool in_war(CHAR_DATA* ch, WAR_DATA* war)
{
    return in_war_answer && in_war_answer(ch, war);
}
