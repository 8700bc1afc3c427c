// The state a ranged or precise attack leaves for the blow and damage code.
#include "ninja.h"

int vorpal_aim_point = -1;
bool ranged_attack_made = false;
