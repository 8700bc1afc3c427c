#include "random.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

uint64_t state;
int override_word;

// One step of the generator; its output is the high half of the new state.
uint32_t step()
{
    state = state * 0x100000005ULL + 0x361962E9361962E9ULL;
    return uint32_t(state >> 32);
}

// 1000 * cos(k degrees) truncated toward zero, computed once. The radian
// factor is the ten-digit one: with it entry 300 is 499 and entry 180 -1000.
struct CosineTable {
    int entry[360];
    CosineTable()
    {
        for (int k = 0; k < 360; ++k)
            entry[k] = int(1000 * std::cos(k * 0.0174532925));
    }
};

const CosineTable& cosines()
{
    static const CosineTable table;
    return table;
}

// The repeatable generator's words, low and high, apart from the main
// state so that its draws never disturb the main sequence.
uint32_t seeded_low = 0;
uint32_t seeded_high = 1;

uint32_t seeded_step()
{
    uint64_t s = (uint64_t(seeded_high) << 32) | seeded_low;
    s = s * 0x100000005ULL + 0x361962E9361962E9ULL;
    seeded_low = uint32_t(s);
    seeded_high = uint32_t(s >> 32);
    return seeded_high;
}

// A number in min..max from the generator's steps: the output masked to the
// next power of two, drawn again while out of range; min for an empty range.
int draw_range(int min, int max, uint32_t (*next)())
{
    long long n = (long long)max + 1 - min;
    if (n <= 1)
        return min;
    uint32_t mask = 1;
    while ((long long)mask + 1 < n)
        mask = mask * 2 + 1;
    for (;;) {
        uint32_t h = next() & mask;
        if (h < n)
            return int(min + (long long)h);
    }
}

} // namespace

void random_seed(uint32_t low, uint32_t high)
{
    state = (uint64_t(high) << 32) | low;
}

void random_set_override(int r)
{
    override_word = r;
}

int random_override()
{
    return override_word;
}

int number_range(int min, int max)
{
    if (override_word != 0)
        return std::max(min, std::min(override_word, max));
    return draw_range(min, max, step);
}

int random_percent()
{
    if (override_word != 0) {
        if (override_word >= 100)
            return 100;
        return override_word > 0 ? override_word : 0;
    }
    for (;;) {
        uint32_t h = step() & 127;
        if (h < 100)
            return int(h) + 1;
    }
}

unsigned random_bits(int n)
{
    uint32_t h = step();
    if (n <= 0)
        return 0;
    if (n >= 32)
        return h;
    return h & ((1U << n) - 1);
}

int random_door()
{
    // Override values 6 and 7 in the low bits would name no exit.
    if (override_word != 0)
        return (override_word & 7) % 6;
    for (;;) {
        uint32_t h = step() & 7;
        if (h <= 5)
            return int(h);
    }
}

int random_fuzz(int n)
{
    switch (step() & 3) {
    case 0: --n; break;
    case 3: ++n; break;
    default: break;
    }
    return n < 1 ? 1 : n;
}

int random_spread(int base, double factor)
{
    int sum;
    if (override_word != 0) {
        sum = 3 * (override_word & 1023);
    } else {
        sum = 0;
        for (int i = 0; i < 3; ++i)
            sum += int(step() & 1023);
    }
    int result = int(sum * (base * factor) / 1536 + 0.5);
    return result < 2 ? 1 : result;
}

double random_gauss(double mean, double spread)
{
    const double sqrt_8_over_e = 1.7155277699214135;
    for (;;) {
        int f;
        if (override_word != 0) {
            f = std::clamp(override_word, 1, 100);
        } else {
            uint32_t h;
            do
                h = step() & 127;
            while (h >= 100);
            f = int(h) + 1;
        }
        double u = f / 100.0;
        double e = std::log(1 / u);
        double w = std::sqrt(e) * 2 * u;
        int k = number_range(int(w * -100), int(w * 100));
        double x = (k / 100.0 - 0.5) * sqrt_8_over_e / u;
        if (x * x <= 4 * e)
            return (x * spread + 1) * mean;
        // Under an override every retry repeats the same draw.
        if (override_word != 0)
            return mean;
    }
}

int random_vary(int min, int value, int max)
{
    value += value * (number_range(0, 30) + number_range(0, 30) - 30) / 100;
    return std::max(min, std::min(value, max));
}

int roll_dice(int count, int size)
{
    if (size == 0)
        return 0;
    if (size == 1)
        return count;
    if (count <= 0)
        return 0;
    int sum = 0;
    for (int i = 0; i < std::min(count, 5); ++i)
        sum += number_range(1, size);
    return count <= 5 ? sum : int((long long)sum * count / 5);
}

int dice_average(int count, int size, int bonus)
{
    return bonus + count * (size + 1) / 2;
}

int interpolate_linear(int x, int x0, int x1, int y0, int y1)
{
    // An empty x range has no slope to follow.
    if (y0 == y1 || x1 == x0)
        return y0;
    return int(y0 + (long long)(x - x0) * (y1 - y0) / (x1 - x0));
}

int cosine_table(int degrees)
{
    return cosines().entry[std::abs(degrees) % 360];
}

void rotate_point(int* x, int* y, int degrees)
{
    long long c = cosine_table(degrees);
    long long s = cosine_table(90 - degrees);
    long long old_x = *x, old_y = *y;
    *y = int((s * old_x + old_y * c) / 1000);
    *x = int((old_x * c - s * old_y) / 1000);
}

void seeded_range_reset(uint32_t start)
{
    // The state restarts from (0, 1) with the start number mixed into the
    // low word, so that each room or day has a sequence of its own.
    seeded_low = start;
    seeded_high = 1;
}

int seeded_number_range(int min, int max)
{
    // It must repeat, so no override reaches it.
    return draw_range(min, max, seeded_step);
}

int seeded_number_range_raw(int min, int max, uint32_t* raw)
{
    const int n = draw_range(min, max, seeded_step);
    if (raw)
        *raw = seeded_high;
    return n;
}

void generator_mix(int count, uint32_t low, uint32_t high)
{
    seeded_low ^= low;
    seeded_high ^= high;
    for (int i = 0; i < count; ++i) {
        const uint32_t old_high = seeded_high;
        seeded_high = seeded_high << 1 | seeded_low >> 31;
        seeded_low = seeded_low << 1 | (old_high & 1);
    }
}

SeededState seeded_state()
{
    return {seeded_low, seeded_high};
}

void seeded_restore(SeededState state)
{
    seeded_low = state.low;
    seeded_high = state.high;
}
