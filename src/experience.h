// The experience formulas on bare numbers, for callers that have no
// characters at hand (the mobile's power rating in thousandths above 1).
#pragma once

// level_difference: the victim's level minus the earner's.
int kill_experience_points(int level_difference, int power, bool mobile_victim);
int base_experience_points(int level_difference, int power, bool mobile_victim);
// Per mille: the chance that an alignment moves by step (+1 or -1) after a
// kill, for the player's ethos.
int alignment_step_chance(int alignment, int step, int ethos);
