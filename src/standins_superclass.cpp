// Stand-ins for the superclass trial and its dreams: nothing happens yet.
#include "service_standins.h"

#include <cstdint>

void (*labyrinth_trial_start_watch)(CHAR_DATA* ch, bool all) = nullptr;
void (*start_class_dream_watch)(CHAR_DATA* ch, int64_t act_bits, int64_t superclass_bits) = nullptr;

void labyrinth_trial_start(CHAR_DATA* ch, bool all)
{
    if (labyrinth_trial_start_watch)
        labyrinth_trial_start_watch(ch, all);
}

void start_class_dream(CHAR_DATA* ch, int64_t act_bits, int64_t superclass_bits)
{
    if (start_class_dream_watch)
        start_class_dream_watch(ch, act_bits, superclass_bits);
}
