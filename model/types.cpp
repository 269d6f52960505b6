/*
 * Evaluates closed-form air formulas of temperature and throws the index error for range-checked
 * arrays.
 */
#include "model/types.h"

#include <cmath>

namespace model {

void RaiseRangeError(int index, int low, int high) {
    throw rtl::ERangeError("Index " + std::to_string(index) + " outside the range " + std::to_string(low) +
                           ".." + std::to_string(high));
}

Single SatVapPressure(Single T) {
    return 611.0f * std::exp(17.5f * T / (T + 241.0f));
}

// The factor 2576892.5 is 611 · 17.5 · 241, which comes from differentiating the exponent.
Single SatVapPressureSlope(Single T) {
    return 2576892.5f * std::exp(17.5f * T / (T + 241.0f)) / ((T + 241.0f) * (T + 241.0f));
}

Single AirDensity(Single T) {
    return 352.9f / (T + 273.3f);
}

}  // namespace model
