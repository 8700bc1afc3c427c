// Neutral answers of the quests, tournaments and world areas that the
// sharing of a kill's experience asks.
#include "service_standins.h"

bool (*quest_on_kill_answer)(CHAR_DATA*, CHAR_DATA*) = nullptr;
bool quest_on_kill(CHAR_DATA* killer, CHAR_DATA* victim)
{
    return quest_on_kill_answer && quest_on_kill_answer(killer, victim);
}

bool (*in_war_answer)(CHAR_DATA*, WAR_DATA*) = nullptr;
bool in_war(CHAR_DATA* ch, WAR_DATA* war)
{
    return in_war_answer && in_war_answer(ch, war);
}

AREA_DATA* second_special_area = nullptr;

bool prototype_forbids_experience(MOB_INDEX_DATA*) { return false; }
