// The experience formulas on bare numbers, for callers that have no
// characters at hand (the mobile's power rating in thousandths above 1).
#pragma once

// level_difference: the victim's level minus the earner's.
int kill_experience_points(int level_difference, int power, bool mobile_victim);
int base_experience_points(int level_difference, int power, bool mobile_victim);
