// The four series catalogues of the results workbook, as tables. Their order is the left-to-right
// order of the blocks on every sheet, so rows must not be reordered. Each row also says which
// values its column can physically hold (TColumnRange), worked out from the formula of the stored
// variable it reads; the tests hold every workbook they write to these ranges.
#include <limits>
#include <span>

#include "app/excel_export.h"
#include "model/carbon_constants.h"
#include "model/output_vars.h"
#include "model/plant_params.h"
#include "model/water.h"

namespace app {

using namespace model;

namespace {

// A scale factor is a constant, times one of the simulation's factors.
enum class Factor { One, CH4, N2O, MilkSolids, NMilk };

struct SeriesRow {
    int kind;
    int var;
    long double k;
    Factor f;
    const char* title;
    TColumnRange range;
    int slotFamily = -1;  // first variable of the plant-slot family, -1 for none
};

constexpr double kInf = std::numeric_limits<double>::infinity();

constexpr TColumnRange Open(const char* unbounded) {
    return {TColumnRange::Fixed, 0, kInf, nullptr, unbounded};
}
constexpr TColumnRange Upto(double hi) {
    return {TColumnRange::Fixed, 0, hi};
}

// One-way amounts without an upper end, each with what lets it grow past any bound. N
// mineralisation is one of them: the model records a layer's net immobilisation as no
// mineralisation, never as a negative one.
constexpr TColumnRange kPool =
    Open("a pool that the days' growth, litter fall or excreta fill while its own losses allow");
constexpr TColumnRange kCarbonFlux =
    Open("carbon that the pasture fixes, drops or the animals eat: as much as the farm grows");
constexpr TColumnRange kNFlux = Open(
    "nitrogen that fertiliser, excreta, fixation and the soil's pools supply, which the files give "
    "without a ceiling");
constexpr TColumnRange kEmission =
    Open("emissions of the herd, the soil and fires, as large as the herd and the fuel");
// A day brings at most 2000 mm of rain (the climates' ceiling) and one irrigation of at most 10^6 mm
// (the schedules' ceiling), but what the soil does not take in at once ponds on the surface from
// day to day: a day's runoff or drainage may carry the water of as many days as the run has.
constexpr TColumnRange kWaterInflow = Open(
    "water ponds on the surface from day to day, so a day's runoff or drainage carries the rain and "
    "irrigation of as many days as the run has");
constexpr TColumnRange kConcentration =
    Open("mineral N that fertiliser and urine put into a layer, as much as the files give");
// Up to a million animals a system, and the young of a system's dams (up to 10 a dam at a birth) are
// the next system's: 10^6 x 10^16 animals at the most over a paddock of a millionth of a hectare.
constexpr TColumnRange kStockDensity = Open(
    "up to 10^6 animals a system, each system's dams bearing up to 10 young a head into the next, on a "
    "paddock of down to a millionth of a hectare: an end past 10^28 a hectare, none a check could tell "
    "from none");
constexpr TColumnRange kHalfLife = Open("a pool that barely decays keeps half of itself for ever");
constexpr TColumnRange kYield = Open("the crop's grain and the cut pasture, as much as the farm grows");

// No animal of a kind weighs, eats or gives more than the ceilings of its kind (model::AnimalCeilings):
// a set whose birth or mature weight, or the most an animal of it weighs, passes them is refused at
// load, and a run stops on the day an animal system passes one. Each lies above the published
// records of its kind, far enough that the presets and examples stay far inside (in brackets, the
// largest each reaches over the examples, the test farms and breeding herds of the three presets,
// each run over the 30 years of both the tests' climates, Ruakura and Dalby, as the slow test
// AnimalCeilingMargins prints them: sheep, beef cattle, dairy cattle; all their systems are herds):
//  - live weight: sheep 250 kg, above the heaviest sheep on record, the Suffolk ram Stratford Whisper
//    23H, 247.6 kg in 1991; cattle, beef and dairy, 2,300 kg, above the heaviest cattle on record,
//    Mount Katahdin, a Holstein-Durham cross steer of 2,267 kg (5,000 lb) in 1906-1910 (both Guinness
//    World Records). (73.1, 811, 749 kg.)
//  - milk a day: cattle 130 L, above the most a cow is recorded to have given in a day, 127.57 kg
//    (about 124 L at 1.03 kg/L) on 3 August 2019, recognised as the record in 2020 (the 144.2 kg
//    claimed in 2023 is not confirmed); a beef set may be of any breed of cow, so beef cattle take
//    it too. Sheep 10 L, twice and more the peak yield of the ewes of the best milking breeds (East
//    Friesian, Lacaune, Awassi), a few litres a day.
//  - dry matter eaten a day: cattle 60 kg, what the record yield takes: 130 L at 5.3 MJ of ME a litre
//    (the dairy preset's milk) from the richest diets, about 13 MJ a kg, is 53 kg, and a cow's
//    maintenance about 5 kg more (high-yielding Holsteins peak at 25 to 30 kg). Sheep 10 kg, the
//    heaviest sheep eating 4 % of its weight, about what a ewe suckling twins eats for hers. (1.72,
//    13.3, 20.6 kg.)
//  - dry matter eaten a day per kg of live weight: cattle 10 %, over twice the 4 % of their weight
//    at which high-yielding dairy cows' intake peaks (NRC, Nutrient Requirements of Dairy Cattle,
//    2001); sheep 12 %, twice the 5 to 6 % of ewes suckling twins and of early-weaned lambs (NRC,
//    Nutrient Requirements of Small Ruminants, 2007).
// What an animal keeps up day after day is what the best herds' animals reach, and the run holds
// every animal system to it, of one animal as of many: a system's animals are copies of one animal,
// which the model runs for weeks on end where the record animal had one day (the workbook's columns
// end at the one record day's ceilings above):
//  - a herd's mean milk a day: dairy cattle 70 L, above the peak of the best herds' mean: the
//    highest herd averages recorded, Holstein herds of about 16 to 17 t of milk a cow a year, are
//    some 50 kg a cow a day over a lactation, and their cows peak at about 60 kg. Beef cattle 25 L,
//    above the 15 to 18 kg a day at which the cows of the heaviest-milking beef breeds (Simmental,
//    Braunvieh) peak (NRC, Nutrient Requirements of Beef Cattle, 2000). Sheep 4 L, above the 3 to
//    3.5 L a ewe a day at which the best milking flocks (East Friesian, Lacaune) peak, some 2 to 2.5
//    L over a lactation. (1.59, 15.6, 36.6 L.)
//  - a herd's mean intake per kg of live weight: beef cattle 5 %, a quarter above the 4 % of
//    high-yielding dairy cows at their peak (NRC, Nutrient Requirements of Dairy Cattle, 2001);
//    dairy cattle 7 %: cows in condition eat at most 4 to 4.5 %, but cows far below their breed's
//    mature weight eat for their frame, and the model has no deaths: the dairy rotation stocked
//    twice over, cows down to about 300 kg of a set mature at 600, eats up to 6.6 %, and 46 cows
//    fed the most concentrate 6.997 %, a hair under it (a herd stocked past that may stop);
//    sheep 7 %, the most a suckling lamb eats with the milk it drinks, where a ewe suckling twins
//    eats 6 % (NRC, as above). (6.1 %, the lambs of the tests' breeding flock in rotation, on Dalby;
//    2.9 %; 3.8 %.)
// And on every day of a run:
//  - a day's gain of body (protein, fat and water; herd events, a purchase, a birth, a cohort moved
//    in, are no gain, and a conceptus is held to its birth weight instead): cattle 3.5 kg, above the
//    2.5 to 3 kg a day the best bulls of performance tests gain over a test (Charolais, Simmental);
//    sheep 0.8 kg, above the 0.5 to 0.6 kg a day of the best lambs of the meat breeds and the 0.7 of
//    the best performance-tested ram lambs. (0.49, 1.36, 0.77 kg.)
//  - the mean gain of body a day over the last 30 days of one animal at one stage (model::
//    kSheepSpanGain, kCattleSpanGain, with their sources): young at foot 0.6 kg (sheep) and 1.8 kg
//    (cattle), above the fastest suckled lambs' 0.4 to 0.5 and calves' 1.2 to 1.5; growing 0.75 and
//    3.2 kg, above the best ram lambs and bulls of performance tests; grown 0.5 and 2.5 kg, above
//    thin animals regaining condition. (Young at foot 0.42 and 1.07 kg; grown 0.34, 1.34 and 0.73
//    kg; growing, the model's self-replacing flock's replacements, 0.32 kg.)
//  - the conceptus: at conception a tenth of its young's birth weight at the most (the model's
//    foetus starts at 2^(-1/(1 - lam_Preg)) of it, a 32nd for the presets; a real foetus reaches a
//    tenth of its birth weight only about half way through a pregnancy), and never more than a
//    quarter above that birth weight (the set's own foetus ends at it, and the day or two a
//    pregnancy runs over adds a few percent). (A 32nd at conception and at most 0.99 of the birth
//    weight, for all three.)
//  - the young at foot of a breeding or self-replacing herd no heavier than their dams. (0.55 and
//    0.25 of their dams' weight in breeding herds: lambs, calves; 0.67 in the model's self-replacing
//    flock over 30 years, its lambs weaned at 40 kg.)
//  - fat at most half the body (protein, fat and water): the fattest show cattle and sheep carry 40
//    to 45 %; a starving animal loses protein and water faster than fat (the model has no deaths),
//    as a beef herd of the presets at 10 head a hectare fed a ration half the year does on a bare
//    paddock, and a grown animal's fat is bounded by its full mature protein, so one that has lost
//    protein and then eats well can pass it too: the stop's note says which.
// A weight, intake or milk column ends at its kind's ceiling of one animal, or where the sheet's
// system's set allows less, at that (the checker takes the run's kind and sets).
//
// Every feed is capped at the day's intake capacity: the set's reference intake at the animal's
// protein weight (which the model works out by growing one animal of the set, at most the table's
// largest or its mature Imx_pas_ref), times the age factor (at most 1), the lactation factor (at
// most the larger of 1 and Ilact_mx_sf; pregnancy's factor is 1, as the day's limits are taken
// before its requirements, with the pregnancy term still 0), the feed's digestibility response (at
// most its value at a digestibility of 0, of 1 or of a supplement's own) and the pasture response's
// ceiling fn_Ipas_mx; a feed eaten takes its share of the capacity from the feeds after it. Those
// responses are powers of the set's q_dig_I and q_pas_I, which a custom set may make as large as it
// likes: the end is the lower of the intake ceiling and the run's own sets' capacity, which the
// checker works out from them (21.98 kg DM a day for the dairy preset). A suckling's milk comes on
// top of the capacity, in the whole intake, which ends at the intake ceiling alone; N and ME intake
// follow from the feeds' own composition. Milk takes the energy the intake leaves over: it ends at
// the milk ceiling, in litres or, by animal system 1's milk composition, in solids or N.
constexpr TColumnRange kFeed{TColumnRange::AnimalFeed};
constexpr TColumnRange kDryMatterIntake{TColumnRange::AnimalIntake};
constexpr TColumnRange kIntake = Open(
    "the N and ME of the intake, each feed's own share of N and energy, which a set's or a supplement's "
    "values make as large as any");
constexpr TColumnRange Milk(TColumnRange::MilkMeasure measure) {
    return {TColumnRange::AnimalMilk, 0, 0, nullptr, nullptr, 0, TColumnRange::LiveWeight, measure};
}
constexpr TColumnRange kMilk = Milk(TColumnRange::Litres);
constexpr TColumnRange kMilkSolids = Milk(TColumnRange::Solids);
constexpr TColumnRange kMilkN = Milk(TColumnRange::Nitrogen);

// Shares and growth-limiting factors.
constexpr TColumnRange kFraction = Upto(1);
// Shares in percent: digestibilities.
constexpr TColumnRange kPercent = Upto(100);
// A plant's dead shoot falls to litter at its set's rate, hastened by a wet soil and trampling, but
// at most kMostDeadToLitterRate (half of it) a day; the paddock's rate is the plants' mean weighted by
// their dead shoot, and the whole farm's the paddocks' mean: 50 % a day at the most.
constexpr TColumnRange kDeadToLitter = Upto(static_cast<double>(kMostDeadToLitterRate) * 100);
// A run stops on the day a layer's organic matter (its carbon over the model's carbon share of dry
// matter) outweighs the layer's soil, within rounding: no layer's carbon passes that share of its
// soil's mass.
constexpr double kCarbonOfOrganicMatter =
    model::kOrganicMatterCarbonShare * (1 + static_cast<double>(model::kSinglesRounding));
constexpr TColumnRange kSoilCPercent = Upto(kCarbonOfOrganicMatter * 100);
// A layer 10 cm deep holds at most 0.1 m x 2650 kg/m3 of soil (the particle density: a soil of no
// pores), 45 % of it carbon: 119.25 kg C/m2, 1192.5 t C/ha; the top 30 cm 3577.5 t C/ha.
constexpr double kSoilSolid = model::kParticleDensity;
constexpr TColumnRange kSoilC10cm = Upto(0.1 * kSoilSolid * kCarbonOfOrganicMatter * 10);
constexpr TColumnRange kSoilC30cm = Upto(0.3 * kSoilSolid * kCarbonOfOrganicMatter * 10);
// The profile is 32 layers, 4 of 0.05 m and 28 of 0.1 m: 3 m of soil at most 45 % carbon,
// 35,775 t C/ha. Each pool holds no more than all of it.
constexpr double kProfileDepth = 4 * 0.05 + 28 * 0.1;
constexpr TColumnRange kWholeProfileC = Upto(kProfileDepth * kSoilSolid * kCarbonOfOrganicMatter * 10);
// Litter and dung decay into the top layer (0.05 m), whose stop counts their carbon with its own:
// each at most 0.05 m x 2650 kg/m3 x 45 % carbon, recorded as dry matter (x 2.2222 t DM/ha a kg C/m2),
// 1,325 t DM/ha.
constexpr TColumnRange kLitterOrDung =
    Upto(0.05 * kSoilSolid * kCarbonOfOrganicMatter * static_cast<double>(kRecordedTonnesDMperKgCm2));
// One irrigation a day, of the schedule's amount or its dated amount, each at most 10^6 mm.
constexpr TColumnRange kIrrigation = Upto(1e6);
// The readers hold a plant set's richest tissue to a protein fraction of 0.95 (beside a fibre of
// 5 %); protein is N x 6.25, so that tissue is 0.95 / 6.25 = 15.2 % N. The readers take dry matter
// as carbon x 2.2222222 and the recorders as carbon x 2.2222, so the richest tissue a reader lets
// through is recorded 1e-5 above that.
constexpr double kMostRecordedProtein =
    static_cast<double>(kMostProteinFraction) *
    (static_cast<double>(kTissueDMperC) / static_cast<double>(kRecordedDMperC));
constexpr TColumnRange kTissueNPercent = Upto(kMostRecordedProtein / 6.25 * 100);
// Grain protein is recorded as the grain's N:C x kGrainNtoProtein (2.8125), N x 6.25 over a dry
// matter of its carbon over the carbon share (C / 0.45), which the readers' C x 2.2222222 falls just
// short of: the richest grain is recorded at 0.95 x 2.2222222 x 0.45, a hair under 95 % protein.
constexpr TColumnRange kGrainProtein =
    Upto(static_cast<double>(kMostProteinFraction * kTissueDMperC * kGrainNtoProtein / 6.25L) * 100);
// The inert pool holds no more N than carbon (N:C at most 1): its C:N is at least 1, or 0 where it
// holds no N and has none.
constexpr TColumnRange kCN{
    TColumnRange::Fixed, 0, kInf, nullptr, "a pool of little N beside its carbon, as litter and wood are", 1};
// Dung's N joins the fast pool without its carbon (the dung's carbon is not incorporated), so a
// paddock of heavy dung with all of it moved to the soil brings the fast pool's N:C past 1.
constexpr TColumnRange kFastCN =
    Open("dung's N joins the fast pool without its carbon, so its C:N falls below 1 under heavy dung");
// The slow pool takes the fast pool's carbon with N at the fast pool's N:C, which heavy dung brings
// past 1; and on a day of net immobilisation its N stays while its carbon still decays, raising its
// N:C by 1 / (1 - the day's decay). Neither keeps it below 1, nor the total's, which holds it.
constexpr TColumnRange kSlowCN = Open(
    "the slow pool takes the fast pool's N at its N:C, past 1 under heavy dung, and keeps its N on days of "
    "net immobilisation while its carbon decays");
// The canopy the model lights is at most 100 layers of LAI 0.1, but leaf grown past its 10 is kept
// until it turns over: a plant of thin leaves (sigma_ref / sqrt(fC) m2 a kg of leaf carbon) grows
// past it.
constexpr TColumnRange kLiveLAI =
    Open("leaf grown past the 10 the canopy lights stays until it turns over, and thin leaves grow past it");
constexpr TColumnRange kDeadLAI =
    Open("dead leaf is no part of the lit canopy: it stays as long as its fall to litter is slow");
// A day's evaporation and transpiration are Penman's: (Delta Rn + A) / (lambda (Delta + gamma)),
// with lambda 2.45 MJ/kg. Its aerodynamic term A = cp rho ga D t brings the air's own heat as well
// as the sun's, so the bound is Penman's at the climate's ends, each term at its own worst:
//  - Rn = 0.77 RS - t Rnl is at most 0.77 x 50 MJ/m2 plus a full day (86,400 s) of the most
//    negative long-wave loss, sigma (60 + 273.15)^4 (0.14 sqrt(200 hPa / 10) - 0.34) (1.35 - 0.35):
//    55.77 MJ/m2, which evaporates 22.76 mm;
//  - with gamma >= 0, cp rho D / (Delta + gamma) is at most 1010 x 352.9 / (T + 273.3) x es / Delta,
//    es / Delta = (T + 241)^2 / 4217.5 for the model's saturation curve, rising with T to its
//    60 °C; ga at the wind's 120 m/s is 0.002 + 0.008 x 120 / 2 = 0.482 m/s; for 86,400 s:
//    390.49 mm.
// Evaporation (canopy, surface, litter and soil) takes at most that demand, and transpiration at
// most each plant's share of the light times its Penman-Monteith demand, which its canopy's
// conductance keeps below Penman's: each at most 413.25 mm, their sum twice that.
constexpr double kCelsius60 = 60 + 273.15;
constexpr double kMostNetRadiation = 0.77 * 50e6 + 86400 * 5.67e-8 * kCelsius60 * kCelsius60 * kCelsius60 *
                                                       kCelsius60 * (0.14 * 4.472135955 - 0.34);
constexpr double kMostAerodynamic =
    1010 * 352.9 / (60 + 273.3) * (60 + 241.0) * (60 + 241.0) / 4217.5 * (0.002 + 0.008 * 120 / 2) * 86400;
constexpr TColumnRange kDayEvaporation = Upto((kMostNetRadiation + kMostAerodynamic) / 2.45e6);
constexpr TColumnRange kDayET = Upto(2 * (kMostNetRadiation + kMostAerodynamic) / 2.45e6);
// An animal's body is bounded by its own system's set, which a custom set may make as heavy as it
// likes: the model grows protein towards the mature W_Pmx = Wmx_opt (1 - fFmx_opt) / (W_H2P + 1),
// water is W_H2P a kg of protein (at most W_Hmx = W_H2P W_Pmx), fat at most W_Fmx_mx = Wmx_opt
// fFmx_mx (1 - fFmx_opt) / (1 - fFmx_mx), or the mature W_Fmx_opt = Wmx_opt fFmx_opt where that is
// more (a pregnant or lactating animal lays fat down to it, and maturity sets it), and a pregnant
// animal carries its foetus too, which starts
// at W_kid_b exp(-k_foetus tau_Preg) and grows at most k_foetus of itself a day for at most
// tau_Preg + 2 days: at most W_kid_b exp(max(2 k_foetus, -k_foetus tau_Preg)). The live weight is
// their sum. "All animals" holds the systems' means: at most the heaviest system's ends. (The
// heaviest preset, cattle and dairy, ends at 105 kg protein, 315 kg water, 343.6 kg fat, and 763.6
// kg besides its foetus.) The checker works the ends out from the run's own sets, and ends each part,
// as the whole, at the live-weight ceiling of the run's kind of animal.
constexpr TColumnRange Body(TColumnRange::BodyPart part) {
    return {TColumnRange::AnimalBody, 0, 0, nullptr, nullptr, 0, part};
}
constexpr TColumnRange kWeight = Body(TColumnRange::LiveWeight);
constexpr TColumnRange kProteinWeight = Body(TColumnRange::Protein);
constexpr TColumnRange kWaterWeight = Body(TColumnRange::Water);
constexpr TColumnRange kFatWeight = Body(TColumnRange::Fat);

constexpr TColumnRange Signed(const char* because) {
    return {TColumnRange::Fixed, -kInf, kInf, because,
            "a balance of flows each of which may be as large as the farm's growth"};
}
// The truly signed columns.
constexpr TColumnRange kNet = Signed("the soil's carbon gained counts as a removal against the emissions");
constexpr TColumnRange kSoilCEmission = Signed(
    "the change of the soil's carbon with its sign turned: a soil that gains carbon emits less than none");
constexpr TColumnRange kSoilCChange = Signed("a change of the soil's carbon, which it gains or loses");
constexpr TColumnRange kNetPhys =
    Signed("photosynthesis less the plants' respiration, which exceeds it on dull and cold days");
constexpr TColumnRange kNetGrowth = Signed("shoot growth less the shoot that dies and falls to litter");

constexpr int A = exAnnual, M = exMonthly, D = exDaily, Y = exDayOfYear;
constexpr Factor One = Factor::One, CH4 = Factor::CH4, N2O = Factor::N2O;

const SeriesRow kGHG[] = {
    {A, poNetCO2e, 0.001L, One, "Annual net CO2e emission ( t CO2e / ha ) / yr", kNet},
    {A, poSoilCbalance, -0.001L, One, "Annual soil C emission, ( t C / ha ) / yr", kSoilCEmission},
    {A, poSoilCbalance, -0.001L * 44 / 12, One, "Annual soil C emission as CO2e, ( t CO2e / ha ) / yr",
     kSoilCEmission},
    {A, poCH4stock, 0.001L * 16 / 12, One, "Annual stock CH4 emission, ( t CH4 / ha ) / yr", kEmission},
    {A, poCH4stock, 0.001L * 16 / 12, CH4, "Annual stock CH4 emission as CO2e, ( t CO2e / ha ) / yr",
     kEmission},
    {A, poN2Odenitr, 0.001L, One, "Annual soil N2O emission, ( t N / ha ) / yr", kEmission},
    {A, poN2Odenitr, 0.001L * 44 / 28, N2O, "Annual soil N2O emission as CO2e, ( t CO2e / ha ) / yr",
     kEmission},
    {A, poCH4fire, 0.001L * 16 / 12, One, "Annual fire CH4 emission, ( t CH4 / ha ) / yr", kEmission},
    {A, poCH4fire, 0.001L * 16 / 12, CH4, "Annual fire CH4 emission as CO2e, ( t CO2e / ha ) / yr",
     kEmission},
    {A, poN2Ofire, 0.001L, One, "Annual fire N2O emission, ( t N / ha ) / yr", kEmission},
    {A, poN2Ofire, 0.001L * 44 / 28, N2O, "Annual fire N2O emission as CO2e, ( t CO2e / ha ) / yr",
     kEmission},
    {D, poNetCO2e, 1, One, "Daily net CO2e emission ( kg CO2e / ha ) / d", kNet},
    {D, poSoilCbalance, -1, One, "Daily soil C emission, ( kg C / ha ) / d", kSoilCEmission},
    {D, poSoilCbalance, -44.0L / 12, One, "Daily soil C emission as CO2e, ( kg CO2e / ha ) / d",
     kSoilCEmission},
    {D, poCH4stock, 16.0L / 12, CH4, "Daily stock CH4 emission as CO2e, ( kg CO2e / ha ) / d", kEmission},
    {D, poN2Odenitr, 44.0L / 28, N2O, "Daily soil N2O emission as CO2e, ( kg CO2e / ha ) / d", kEmission},
    {D, poCH4fire, 16.0L / 12, CH4, "Daily fire CH4 emission as CO2e, ( kg CO2e / ha ) / d", kEmission},
    {D, poN2Ofire, 44.0L / 28, N2O, "Daily fire N2O emission as CO2e, ( kg CO2e / ha ) / d", kEmission},
};

constexpr Factor MS = Factor::MilkSolids, NM = Factor::NMilk;

const SeriesRow kAnimal[] = {
    {A, aoIntake, 1, One, "Intake, ( kg / animal ) / yr", kDryMatterIntake},
    {A, aoNintake, 1, One, "N intake, ( kg N / animal ) / yr", kIntake},
    {A, aoPasIntake, 1, One, "Pasture intake, ( kg / animal ) / yr", kFeed},
    {A, aoPasNintake, 1, One, "Pasture N intake, ( kg N / animal ) / yr", kIntake},
    {A, aoConcIntake, 1, One, "Concentrate intake, ( kg / animal ) / yr", kFeed},
    {A, aoConcNintake, 1, One, "Concentrate N intake, ( kg N / animal ) / yr", kIntake},
    {A, aoMRIntake, 1, One, "MR intake, ( kg / animal ) / yr", kFeed},
    {A, aoMRNintake, 1, One, "MR N intake, ( kg N / animal ) / yr", kIntake},
    {A, aoFrgIntake, 1, One, "Forage intake, ( kg / animal ) / yr", kFeed},
    {A, aoFrgNintake, 1, One, "Forage N intake, ( kg N / animal ) / yr", kIntake},
    {A, aoMilk, 1, One, "Lactation, ( L / animal ) / year", kMilk},
    {A, aoMilk, 1, MS, "Lactation, ( kg solids / animal ) / year", kMilkSolids},
    {A, aoMilk, 1, NM, "Lactation N, ( kg N / animal ) / year", kMilkN},
    {Y, aoMilk, 1, One, "Lactation, ( L / animal ) / day, daily stats", kMilk},
    {Y, aoMilk, 1, MS, "Lactation, ( kg solids / animal ) / day, daily stats", kMilkSolids},
    {Y, aoMilk, 1, NM, "Lactation, ( kg N / animal ) / day, daily stats", kMilkN},
    {D, aoIntake, 1, One, "Intake, ( kg / animal ) / day", kDryMatterIntake},
    {D, aoPasIntake, 1, One, "Pasture intake, ( kg / animal ) / day", kFeed},
    {D, aoConcIntake, 1, One, "Concentrate intake, ( kg / animal ) / day", kFeed},
    {D, aoMRIntake, 1, One, "MR intake, ( kg / animal ) / day", kFeed},
    {D, aoFrgIntake, 1, One, "Forage intake, ( kg / animal ) / day", kFeed},
    {D, aoMEintake, 1, One, "ME intake, ( MJ / animal ) / day", kIntake},
    {D, aoPasDig, 100, One, "Pasture intake digestibility, %", kPercent},
    {D, aoMilk, 1, One, "Lactation, ( L / animal ) / day", kMilk},
    {D, aoMilk, 1, MS, "Lactation, ( kg solids / animal ) / day", kMilkSolids},
    {D, aoMilk, 1, NM, "Lactation, ( kg N / animal ) / day", kMilkN},
    {D, aoW, 1, One, "Animal weight, kg", kWeight},
    {D, aoW_P, 1, One, "Animal weight: protein, kg", kProteinWeight},
    {D, aoW_H, 1, One, "Animal weight: water, kg", kWaterWeight},
    {D, aoW_F, 1, One, "Animal weight; fat: kg", kFatWeight},
};

const SeriesRow kPaddock[] = {
    {A, poNetPhys, 0.001L, One, "Net phys, kg C / yr", kNetPhys},
    {A, poIntake, 0.001L, One, "Intake, kg dwt / yr", kCarbonFlux},
    {A, poCutYield, 1, One, "Cut yield, ( t dwt / ha ) / yr", kYield},
    {A, poGrainYield, 1, One, "Annual grain yield, ( kg / ha ) / year", kYield},
    {A, poHarvestIndex, 1, One, "Grain yield harvest index, ( kg grain / kg dwt )", kFraction},
    {A, poGrainProtein, 100, One, "Grain protein, %", kGrainProtein},
    {A, poCtoSoil, 0.001L, One, "C to soil, ( t C / ha ) / yr", kCarbonFlux},
    {A, poNfixed, 1, One, "N fixed, ( kg N / ha ) / yr )", kNFlux},
    {M, poCutGrowthRate, 1, One, "Cut growth rate, ( kg dwt / ha ) / day, monthly stats", kCarbonFlux},
    {M, poNfixed, 1, One, "N fixed, ( kg N / ha ) / month, monthly stats", kNFlux},
    {Y, poNetPhys, 1, One, "Net phys, ( kg C / ha ) / day, daily stats", kNetPhys},
    {Y, poIntake, 1, One, "Intake, ( kg dwt / ha ) / day, daily stats", kCarbonFlux},
    {Y, poCtoSoil, 1, One, "C to soil, ( kg C / ha ) / day, daily stats", kCarbonFlux},
    {Y, poGLFwater, 1, One, "GLF water, daily stats", kFraction},
    {Y, poGLFN, 1, One, "GLF N, daily stats", kFraction},
    {D, poStockDensity, 1, One, "Stock density, animals / ha", kStockDensity},
    {D, poTotalDwt, 1, One, "Total dwt, t / ha", kPool, poTotalDwt_ps},
    {D, poLiveDwt, 1, One, "Live dwt, t / ha", kPool},
    {D, poDeadDwt, 1, One, "Dead dwt, t / ha", kPool},
    {D, poLeafDwt, 1, One, "Leaf dwt, t / ha", kPool},
    {D, poSheathDwt, 1, One, "Sheath dwt, t / ha", kPool},
    {D, poGrainDwt, 1, One, "Grain dwt, t / ha", kPool},
    {D, poRootDwt, 1, One, "Root dwt, t / ha", kPool},
    {D, poLAIlive, 1, One, "LAI live", kLiveLAI, poLAIlive_ps},
    {D, poLAIdead, 1, One, "LAI dead", kDeadLAI},
    {D, poLAItot, 1, One, "LAI tot", kDeadLAI},
    {D, poCutYield, 1, One, "Cut yield, t / ha", kYield},
    {D, poNetPhys, 1, One, "Net phys, ( kg C / ha ) / day", kNetPhys},
    {D, poGrowthRate, 1, One, "Growth rate, ( kg / ha ) / d", kNetGrowth, poGrowthRate_ps},
    {D, poNetPosGrowthRate, 1, One, "Net pos growth rate, ( kg / ha ) / d", kCarbonFlux},
    {D, poGLFwater, 1, One, "GLF water", kFraction},
    {D, poShootN, 1, One, "Shoot N%", kTissueNPercent, poShootN_ps},
    {D, poLiveShootN, 1, One, "Live shoot N%", kTissueNPercent},
    {D, poDeadShootN, 1, One, "Dead shoot N%", kTissueNPercent},
    {D, poRootN, 1, One, "Root N%", kTissueNPercent},
    {D, poGLFN, 1, One, "GLF N", kFraction},
    {D, poDigTotal, 100, One, "Total digestibility, %", kPercent},
    {D, poDigLive, 100, One, "Live digestibility, %", kPercent},
    {D, poDigDead, 100, One, "Dead digestibility, %", kPercent},
    {D, poDeadToLitter, 100, One, "Dead to litter, % / day", kDeadToLitter},
    {A, poET, 1, One, "Annual ET, mm / year", kDayET},
    {A, poTransp, 1, One, "Annual transp, mm / year", kDayEvaporation},
    {A, poEvap, 1, One, "Annual evap, mm / year", kDayEvaporation},
    {A, poRunoff, 1, One, "Annual runoff, mm / year", kWaterInflow},
    {A, poDrainage, 1, One, "Annual drainage, mm / year", kWaterInflow},
    {M, poET, 1, One, "Monthly ET, mm / month, monthly stats", kDayET},
    {M, poTransp, 1, One, "Monthly transp, mm / month, monthly stats", kDayEvaporation},
    {M, poEvap, 1, One, "Monthly evap, mm / month, monthly stats", kDayEvaporation},
    {M, poRunoff, 1, One, "Monthly runoff, mm / month, monthly stats", kWaterInflow},
    {M, poDrainage, 1, One, "Monthly drainage, mm / month, monthly stats", kWaterInflow},
    {D, poET, 1, One, "ET, mm / day", kDayET},
    {D, poTransp, 1, One, "Transp, mm / day", kDayEvaporation},
    {D, poEvap, 1, One, "Evap, mm / day", kDayEvaporation},
    {D, poRunoff, 1, One, "Runoff, mm / day", kWaterInflow},
    {D, poIrrigation, 1, One, "Irrigation, mm / day", kIrrigation},
    {D, poDrainage, 1, One, "Drainage, mm / day", kWaterInflow},
    {A, poSoilCbalance, 0.001L, One, "Annual soil C balance, ( t C / ha ) / yr", kSoilCChange},
    {A, poSoilCbalance_fast, 0.001L, One, "Annual fast soil C balance, ( t C / ha ) / yr", kSoilCChange},
    {A, poSoilCbalance_slow, 0.001L, One, "Annual slow soil C balance, ( t C / ha ) / yr", kSoilCChange},
    {A, poHalfLife_fast, 1, One, "Fast pool half-life, yr", kHalfLife},
    {A, poHalfLife_slow, 1, One, "Slow pool half-life, yr", kHalfLife},
    {A, poNleach, 1, One, "Annual N leach, ( kg N / ha ) / yr", kNFlux},
    {A, poNrunoff, 1, One, "Annual N runoff, ( kg N / ha ) / yr", kNFlux},
    {A, poN2Odenitr, 1, One, "Annual N2O denitr, ( kg N / ha ) / yr", kNFlux},
    {A, poN2denitr, 1, One, "Annual N2 denitr, ( kg N / ha ) / yr", kNFlux},
    {A, poTotalDenitr, 1, One, "Annual total denitr, ( kg N / ha ) / yr", kNFlux},
    {A, poVolat, 1, One, "Annual volat, ( kg N / ha ) / yr", kNFlux},
    {A, poAtmNinput, 1, One, "Annual atmospheric N input, ( kg N / ha ) / yr", kNFlux},
    {A, poNoutput, 1, One, "Annual N output, ( kg N / ha ) / yr", kNFlux},
    {A, poNmineralization, 1, One, "Annual N mineralization, ( kg N / ha ) / yr", kNFlux},
    {A, poDungCin, 1, One, "Annual dung C inputs, ( kg C / ha ) / yr", kCarbonFlux},
    {A, poDungNin, 1, One, "Annual dung N inputs, ( kg N / ha ) / yr", kNFlux},
    {A, poUrineNin, 1, One, "Annual urine N inputs, ( kg N / ha ) / yr", kNFlux},
    {A, poFertN, 1, One, "Annual fert N, ( kg N / ha ) / yr", kNFlux},
    {M, poNleach, 1, One, "Monthly N leach, ( kg N / ha ) / month, monthly stats", kNFlux},
    {M, poN2Odenitr, 1000, One, "Monthly N2O denitr, ( g N / ha ) / month, monthly stats", kNFlux},
    {M, poNrunoff, 1000, One, "Monthly runoff, ( g N / ha ) / month, monthly stats", kNFlux},
    {M, poTotalDenitr, 1000, One, "Monthly total denitr, ( g N / ha ) / month, monthly stats", kNFlux},
    {M, poVolat, 1000, One, "Monthly volat, ( g N / ha ) / month, monthly stats", kNFlux},
    {M, poAtmNinput, 1000, One, "Monthly atmospheric N input, ( g N / ha ) / month, monthly stats", kNFlux},
    {M, poNoutput, 1000, One, "Monthly output, ( g N / ha ) / month, monthly stats", kNFlux},
    {M, poNmineralization, 1000, One, "Monthly N mineralization, ( g N / ha ) / month, monthly stats",
     kNFlux},
    {M, poFertN, 1, One, "Monthly fert N, ( kg N / ha ) / month, monthly stats", kNFlux},
    {M, poDungCin, 1, One, "Monthly dung C, ( kg C / ha ) / month, monthly stats", kCarbonFlux},
    {M, poDungNin, 1, One, "Monthly dung N, ( kg N / ha ) / month, monthly stats", kNFlux},
    {M, poUrineNin, 1, One, "Monthly urine N, ( kg N / ha ) / month, monthly stats", kNFlux},
    {D, poFertN, 1, One, "Daily fert N, ( kg / N ha ) / d", kNFlux},
    {D, poDungCin, 1, One, "Dung C inputs, ( kg / C ha ) / d", kCarbonFlux},
    {D, poDungNin, 1, One, "Dung N inputs, ( kg / N ha ) / d", kNFlux},
    {D, poUrineNin, 1, One, "Urine N inputs, ( kg N / ha ) / d", kNFlux},
    {D, poLitter, 1, One, "Litter, t / ha", kLitterOrDung},
    {D, poDung, 1, One, "Dung, t / ha", kLitterOrDung},
    {D, poSoilCpc30_tot, 1, One, "Total soil C 0-30cm, %", kSoilCPercent},
    {D, poSoilCpc30_fast, 1, One, "Fast soil C 0-30cm, %", kSoilCPercent},
    {D, poSoilCpc30_slow, 1, One, "Slow soil C 0-30cm, %", kSoilCPercent},
    {D, poSoilCpc30_inert, 1, One, "Inert soil C 0-30cm, %", kSoilCPercent},
    {D, poSoilCt30_tot, 1, One, "Total soil C 0-30cm, t / ha", kSoilC30cm},
    {D, poSoilCt30_fast, 1, One, "Fast soil C 0-30cm, t / ha", kSoilC30cm},
    {D, poSoilCt30_slow, 1, One, "Slow soil C 0-30cm, t / ha", kSoilC30cm},
    {D, poSoilCt30_inert, 1, One, "Inert soil C 0-30cm, t / ha", kSoilC30cm},
    {D, poSoilCpc_0_10cm, 1, One, "Soil C 0-10cm, %", kSoilCPercent},
    {D, poSoilCpc_10_20cm, 1, One, "Soil C 10-20cm, %", kSoilCPercent},
    {D, poSoilCpc_20_30cm, 1, One, "Soil C 20-30cm, %", kSoilCPercent},
    {D, poSoilCpc_30_40cm, 1, One, "Soil C 30-40cm, %", kSoilCPercent},
    {D, poSoilCpc_40_50cm, 1, One, "Soil C 40-50cm, %", kSoilCPercent},
    {D, poSoilCt_0_10cm, 1, One, "Soil C 0-10cm, t / ha", kSoilC10cm},
    {D, poSoilCt_10_20cm, 1, One, "Soil C 10-20cm, t / ha", kSoilC10cm},
    {D, poSoilCt_20_30cm, 1, One, "Soil C 20-30cm, t / ha", kSoilC10cm},
    {D, poSoilCt_30_40cm, 1, One, "Soil C 30-40cm, t / ha", kSoilC10cm},
    {D, poSoilCt_40_50cm, 1, One, "Soil C 40-50cm, t / ha", kSoilC10cm},
    {D, poCN30_tot, 1, One, "C:N (30 cm), total", kSlowCN},
    {D, poCN30_fastslow, 1, One, "C:N (30 cm), fast + slow", kFastCN},
    {D, poCN30_fast, 1, One, "C:N (30 cm), fast", kFastCN},
    {D, poCN30_slow, 1, One, "C:N (30 cm), slow", kSlowCN},
    {D, poCN30_inert, 1, One, "C:N (30 cm), inert", kCN},
    {D, poSoilC_tot, 1, One, "Total soil carbon, t / ha", kWholeProfileC},
    {D, poSoilC_fast, 1, One, "Fast soil carbon, t / ha", kWholeProfileC},
    {D, poSoilC_slow, 1, One, "Slow soil carbon, t / ha", kWholeProfileC},
    {D, poSoilC_inert, 1, One, "Inert soil carbon, t / ha", kWholeProfileC},
    {D, poNleach, 1000, One, "N leach, ( g N / ha ) / day", kNFlux},
    {D, poNrunoff, 1000, One, "N runoff, ( g N / ha ) / day", kNFlux},
    {D, poN2Odenitr, 1000, One, "N2O denitr, ( g N / ha ) / day", kNFlux},
    {D, poN2denitr, 1000, One, "N2 denitr, ( g N / ha ) / day", kNFlux},
    {D, poTotalDenitr, 1000, One, "Total denitr, ( g N / ha ) / day", kNFlux},
    {D, poVolat, 1000, One, "Volatilization, ( g N / ha ) / day", kNFlux},
    {D, poAtmNinput, 1000, One, "Atmospheric N input, ( g N / ha ) / day", kNFlux},
    {D, poNoutput, 1000, One, "Output, ( g N / ha ) / day", kNFlux},
    {D, poNmineralization, 1000, One, "N mineralization, ( g N / ha ) / day", kNFlux},
};

struct LayerRow {
    TPdkLayerOutVar var;
    long double k;
    const char* sheetTitle;
    const char* sheetName;
    TColumnRange range;
};

const LayerRow kLayers[] = {
    // Water fills no more than the pores: a percentage of the layer's volume up to 100 × its pores.
    {loSWC, 100, "Soil water content, % volume", "Soil water", {TColumnRange::LayerPores, 0, 100}},
    {loNO3, 1, "NO3 concentration, ppm", "NO3", kConcentration},
    {loNH4, 1, "NH4 concentration, ppm", "NH4", kConcentration},
};

// The columns the blocks carry besides their series: the dates of daily blocks, the day of the year
// of day-of-year statistics.
const TColumnSpec kDateColumns[] = {
    {TColumnGroup::DateColumns, D, "Date", false, {TColumnRange::RunDays}},
    {TColumnGroup::DateColumns, D, "Year", false, {TColumnRange::RunYears}},
    {TColumnGroup::DateColumns, D, "Month", false, {TColumnRange::Fixed, 1, 12}},
    {TColumnGroup::DateColumns, D, "Day", false, {TColumnRange::Fixed, 1, 31}},
    {TColumnGroup::DateColumns, Y, "Day of year", false, {TColumnRange::Fixed, 1, 365}},
};

long double FactorValue(Factor f, const TExportSim& sim) {
    switch (f) {
        case Factor::CH4: return sim.CH4toCO2e;
        case Factor::N2O: return sim.N2OtoCO2e;
        case Factor::MilkSolids: return sim.fMilkSolids;
        case Factor::NMilk: return sim.fN_milk;
        case Factor::One: break;
    }
    return 1;
}

// Appends the rows; the title goes to list 0 only, or to every list with allLists.
int Build(TexInfoArray& cat, std::span<const SeriesRow> rows, const TExportSim& sim, bool allLists) {
    cat.clear();
    for (const SeriesRow& row : rows) {
        auto info = std::make_unique<TexInfo>();
        info->CrvID[0] = row.var;
        info->exKind = row.kind;
        info->sf = static_cast<Single>(FactorValue(row.f, sim) * row.k);
        const int lists = allLists ? kExportTitleLists : 1;
        for (int n = 0; n < lists; ++n) info->txt[n][0] = row.title;
        if (row.slotFamily >= 0) {
            info->CrvID.resize(kExportSlots + 1);
            for (int s = 1; s <= kExportSlots; ++s)
                info->CrvID[s] = SlotVar(static_cast<TPdkOutVar>(row.slotFamily), s);
            for (int n = 0; n < kExportTitleLists; ++n) {
                for (int s = 1; s <= kExportSlots; ++s) {
                    const std::string species = n >= 1 ? sim.Paddocks[n].SlotSpecies[s] : std::string();
                    info->txt[n].push_back(species.empty() ? std::string("empty")
                                                           : row.title + (": " + species));
                }
            }
        }
        cat.push_back(std::move(info));
    }
    return static_cast<int>(cat.size()) - 1;
}

}  // namespace

std::vector<TColumnSpec> ExportColumnSpecs() {
    std::vector<TColumnSpec> out(std::begin(kDateColumns), std::end(kDateColumns));
    const auto add = [&](TColumnGroup group, std::span<const SeriesRow> rows) {
        for (const SeriesRow& row : rows)
            out.push_back({group, row.kind, row.title, row.slotFamily >= 0, row.range});
    };
    add(TColumnGroup::GHG, kGHG);
    add(TColumnGroup::Animal, kAnimal);
    add(TColumnGroup::Paddock, kPaddock);
    for (const LayerRow& row : kLayers)
        out.push_back({TColumnGroup::Layer, D, row.sheetName, false, row.range});
    return out;
}

void TZeltoExcelExport::BuildGHG() {
    ex_count_GHG = Build(exInfo_GHG, kGHG, Sim(), false);
}

void TZeltoExcelExport::BuildAnimal() {
    ex_count_an = Build(exInfo_an, kAnimal, Sim(), false);
}

void TZeltoExcelExport::BuildPaddock() {
    ex_count_pdk = Build(exInfo_pdk, kPaddock, Sim(), true);
}

void TZeltoExcelExport::BuildLayers() {
    exInfo_pdk_L.clear();
    for (const LayerRow& row : kLayers) {
        auto info = std::make_unique<TexInfo>();
        info->CrvID[0] = Store().LayerVarNo(row.var);
        info->exKind = exDaily;
        info->sf = static_cast<Single>(row.k);
        info->SheetTitle = row.sheetTitle;
        info->SheetName = row.sheetName;
        exInfo_pdk_L.push_back(std::move(info));
    }
    ex_count_pdk_L = static_cast<int>(exInfo_pdk_L.size()) - 1;
    ex_id_pdk_water = 0;
    ex_id_pdk_NO3 = 1;
    ex_id_pdk_NH4 = 2;
    ex_L_pdkNo = 1;
    ex_L_Data_include = true;
}

}  // namespace app
