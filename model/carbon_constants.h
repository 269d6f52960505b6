#pragma once
// How the model weighs carbon as dry matter and as organic matter, and the bounds those weights set.
// The model, the readers that refuse inputs past those bounds and the export's column ranges all
// take them from here, each in the precision it computes in: a reader or a range that held a value a
// rounding step away from the model's would let through what the model stops on, or refuse what it
// runs.
#include "model/types.h"

namespace model {

// The carbon share of organic matter's dry matter, as the model takes it for plants and feed: a
// layer's organic carbon over it is the organic matter the layer holds, which its soil's own mass
// bounds.
inline constexpr double kOrganicMatterCarbonShare = 0.45;

// Dry matter per kg of feed carbon, as the animals weigh their intake (single precision).
inline constexpr Single kDMperC = static_cast<Single>(1 / kOrganicMatterCarbonShare);

// Dry matter per kg of a plant tissue's carbon where its protein fraction (N x 6.25 over the dry
// matter) is weighed: the forage quality, and the readers' bounds on leaf thinness and protein.
inline constexpr Extended kTissueDMperC = 2.2222222L;

// The recorders' factors: carbon to dry matter, and kg C/m² to t DM/ha. They are rounded apart
// from kTissueDMperC, so a tissue at the readers' protein bound is recorded a little above it.
inline constexpr Extended kRecordedDMperC = 2.2222L;
inline constexpr Extended kRecordedTonnesDMperKgCm2 = 22.2222L;

// Grain protein over dry matter per kg of grain N over kg of grain C, as the recorders weigh it:
// protein N x 6.25 over a dry matter of the carbon over the carbon share, 6.25 x 0.45.
inline constexpr Extended kGrainNtoProtein = 2.8125L;

// The relative error a few sums and products of Singles may hold: a layer whose organic matter
// starts at its soil's own mass keeps it to that rounding.
inline constexpr Extended kSinglesRounding = 0x1p-20L;

// A tissue's protein fraction at the most: its fibre never falls below 5 %, and its fractions sum
// to 1.
inline constexpr Extended kMostProteinFraction = 0.95L;

// The organic matter a mass of organic carbon is.
template <class T>
constexpr T OrganicMatterOf(T carbon) {
    return carbon / static_cast<T>(kOrganicMatterCarbonShare);
}

// Whether organic carbon, weighed as the organic matter it is, outweighs a mass of soil by more than
// the relative allowance; a NaN never does.
template <class T>
constexpr bool OrganicMatterOutweighs(T carbon, T soil, T allowance = 0) {
    return OrganicMatterOf(carbon) > soil * (1 + allowance);
}

}  // namespace model
