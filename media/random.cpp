// The reproducible random generator: a multiplicative congruential sequence
// (multiplier 48271, modulus 2^31 - 1) stepped without overflow by writing the
// modulus as 44488 x 48271 + 3399, and the unit and ranged draws built on it.
// Courses and generated music are replayed from a seed, so every step and
// every rounding here is fixed; change nothing without changing them all.
#include "media/media_internal.h"

#include <algorithm>

namespace {

constexpr int64_t RANDOM_MODULUS = 2147483647;
constexpr int64_t RANDOM_MULTIPLIER = 48271;
constexpr int64_t RANDOM_QUOTIENT = 44488;   // modulus div multiplier
constexpr int64_t RANDOM_REMAINDER = 3399;   // modulus mod multiplier
constexpr int32_t RANDOM_DEFAULT_STATE = 4660;

// One step. Both products stay below 2^31 for any state the seeding allows;
// 64-bit arithmetic only guards a state set from outside.
int32_t StepRandom() {
    int64_t state = Media.randomState;
    int64_t next = RANDOM_MULTIPLIER * (state % RANDOM_QUOTIENT) - RANDOM_REMAINDER * (state / RANDOM_QUOTIENT);
    if (next < 0) next += RANDOM_MODULUS;
    Media.randomState = static_cast<int32_t>(next);
    return Media.randomState;
}

}  // namespace

void SeedRandom(int seed) {
    int32_t state = seed & 0x7FFFFFFF;
    // Zero would stay zero for ever, and the modulus itself behaves as zero.
    if (state == 0 || state == 0x7FFFFFFF) state = RANDOM_DEFAULT_STATE;
    Media.randomState = state;
}

// 29 high-order bits of one step plus 24 of the next: the sum is a whole
// multiple of 2^-24 below 2^29, exact in a double, so the draw is the same on
// every machine.
double RandUnit() {
    int32_t a = StepRandom() & 0x1FFFFFFC;
    int32_t b = StepRandom() & 0x1FFFFFF8;
    return (static_cast<double>(a) + static_cast<double>(b) / 134217728.0) / 536870912.0;
}

int RandRange(int min, int max) {
    // The span of two ints needs 33 bits.
    int64_t d = static_cast<int64_t>(max) - static_cast<int64_t>(min);
    if (d > 0) {
        int64_t step = static_cast<int64_t>(RandUnit() * static_cast<double>(d + 1));
        return static_cast<int>(min + std::clamp<int64_t>(step, 0, d));
    }
    int64_t step = static_cast<int64_t>(RandUnit() * static_cast<double>(1 - d));
    return static_cast<int>(max + std::clamp<int64_t>(step, 0, -d));
}
