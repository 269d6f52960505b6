#pragma once
// The model's random generator: a 32-bit linear congruential generator with one state for the
// whole process. The climate seeds it at the start of every run and a run's results depend on
// exactly this sequence, so nothing else may draw from it.
#include <cstdint>

namespace rtl {

uint32_t RandSeed();
void SetRandSeed(uint32_t seed);
// Advances the state (seed * 134775813 + 1 mod 2^32) and returns it divided by 2^32, in [0, 1).
double Random();
// Advances the state and returns a whole number in [0, range) for range > 0.
int32_t Random(int32_t range);

}  // namespace rtl
