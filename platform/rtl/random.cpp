/*
 * Keeps one state that both draws advance by one step, so every later value depends on how many
 * draws came before.
 */
#include "platform/rtl/random.h"

namespace rtl {
namespace {
uint32_t g_seed = 0;

uint32_t Next() {
    g_seed = g_seed * 134775813u + 1u;
    return g_seed;
}
}  // namespace

uint32_t RandSeed() {
    return g_seed;
}
void SetRandSeed(uint32_t seed) {
    g_seed = seed;
}

double Random() {
    return static_cast<double>(Next()) / 4294967296.0;
}

int32_t Random(int32_t range) {
    // The high word scales the draw: 0x80000000 times 10 gives 5.
    const uint64_t product = static_cast<uint64_t>(Next()) * static_cast<uint32_t>(range);
    return static_cast<int32_t>(product >> 32);
}

}  // namespace rtl
