// What the bolts, touches and divine damage share with others.
#pragma once

// The ray of truth's damage for a target of the alignment: the square of
// its distance below 350, in millionths, so that the most evil take about
// 1.25 times the damage and the barely evil about half.
int ray_of_truth_damage(int alignment, int damage);
