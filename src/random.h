// The one random generator of the server and small integer helpers.
#pragma once

#include <cstdint>

void random_seed(uint32_t low, uint32_t high);
// A non-zero override forces every draw that honours it (administrator tests).
void random_set_override(int r);
int random_override();

int number_range(int min, int max);
int random_percent();
unsigned random_bits(int n);
int random_door();
int random_fuzz(int n);
int random_spread(int base, double factor);
double random_gauss(double mean, double spread);
int random_vary(int min, int value, int max);
int roll_dice(int count, int size);
int dice_average(int count, int size, int bonus);
int interpolate_linear(int x, int x0, int x1, int y0, int y1);
// Turns (x, y) by degrees counter-clockwise.
void rotate_point(int* x, int* y, int degrees);
// 1000 * cos(degrees), truncated; degrees 0..359.
int cosine_table(int degrees);

// The repeatable generator, apart from the one above: the same start number
// and the same draws give the same numbers (plants, forests, chants).
void seeded_range_reset(uint32_t start);
int seeded_number_range(int min, int max);
// As seeded_number_range; *raw gets the generator's last output, of which
// the number is the masked part.
int seeded_number_range_raw(int min, int max, uint32_t* raw);
// Mixes a key into the state, then shifts the 64-bit high:low count times
// to the left, the old lowest bit of high entering low.
void generator_mix(int count, uint32_t low, uint32_t high);
// The state, to put back after repeatable work in the middle of another.
struct SeededState {
    uint32_t low;
    uint32_t high;
};
SeededState seeded_state();
void seeded_restore(SeededState state);
