// The daily recording checked against an independent transcription of the recording table
// (record_table_data.inc): canned farms are run in the batch run loop's order and, on every
// recorded day, each row's model value and conversion is evaluated on the live model and compared
// with what the output store recorded for that day, item and sub-item. A recorder that reads the
// wrong field, slot, layer, patch or system, or converts with a wrong factor, fails here even
// where every identity between recorded values still holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/output_vars.h"
#include "model/routines.h"
#include "model/storage.h"
#include "model/testing/output_record_farms.h"
#include "platform/rtl/dates.h"

using namespace model;

namespace {

// Exact: the value is a model field copied unchanged, and must match the stored value bit for bit.
// Conv: the value carries the arithmetic the table gives (a factor, a sum, a ratio), which the test
// does in double precision on the Single operands and rounds once to Single, as the recorders do
// in extended precision; it must match within kConvUlps (below).
enum Arith { Exact, Conv };

struct PdkCtx {
    const TQXsim& S;
    const TQXPaddock& P;
    const TPaddockVars& V;
    const TPaddockBalVars& B;
    const TWaterVars& W;
    const TWaterParams& WP;
    const TNuVars& Nu;
    int year, month;
};

struct LayerCtx {
    const TWaterVars& W;
    const TNuVars& Nu;
    bool patches;
};

struct AnCtx {
    const TQXanimal& A;
    const TAnimalIntake& I;
    const TAnimalVars& AV;
    const TAnimalPastureInputs& PI;
    const TAnimalOutputs& O;
    double n;  // current number of animals of the system
};

struct ClmCtx {
    const TClimate& Clm;
};

struct PdkRow {
    int no;
    const char* name;
    int count;  // consecutive numbers of the family (1 for a single variable)
    double (*source)(const PdkCtx&, int);
    double factor;
    Arith kind;
};

struct LayerRow {
    TPdkLayerOutVar v;
    const char* name;
    int noPlain, noPatches;  // stored number without and with patches, -1 when not stored
    double (*source)(const LayerCtx&, int);
    Arith kind;
};

struct AnRow {
    int no;
    const char* name;
    double (*source)(const AnCtx&);
    double factor;
    Arith kind;
    bool zeroWithoutAnimals;
};

struct ClmRow {
    int no;
    const char* name;
    double (*source)(const ClmCtx&);
    Arith kind;
};

#define PDK(no, name, expr, factor, kind)                                                                 \
    PdkRow {                                                                                              \
        no, name, 1, []([[maybe_unused]] const PdkCtx& c, int) -> double { return (expr); }, factor, kind \
    }
#define PDKN(no, name, n, expr, factor, kind)                                              \
    PdkRow {                                                                               \
        no, name, n, [](const PdkCtx& c, int i) -> double { return (expr); }, factor, kind \
    }

#include "model/tests/record_table_data.inc"

#undef PDK
#undef PDKN

// The member index a family's source takes for its m-th number (0-based): pools run Fast..Inert,
// plant slots and depth bands from 1.
int MemberIndex(const PdkRow& r, int m) {
    return r.count == 3 ? Fast + m : 1 + m;
}

// Units in the last place between two Singles of the same sign, to tell rounding from a wrong value.
long UlpsApart(Single a, Single b) {
    return std::labs(long(std::bit_cast<int32_t>(a)) - long(std::bit_cast<int32_t>(b)));
}

// Before their one rounding to Single, the test's double result and the recorder's extended one
// differ by a few units of double's last place, some 1e-16 of the value, while neighbouring
// Singles lie 6e-8 apart: the two round to the same Single unless the exact value falls that
// close to the midpoint between two Singles, and then to neighbours one unit apart. Which values
// fall there changes with any change of the model's results, so a converted value may be one
// unit off. A wrong field, member or factor is far more: a factor wrong in its fifth digit is
// hundreds of units off.
constexpr long kConvUlps = 1;

bool Agrees(Single stored, double expected, Arith kind) {
    const Single e = static_cast<Single>(expected);
    if (std::bit_cast<uint32_t>(stored) == std::bit_cast<uint32_t>(e)) return true;
    return kind == Conv && (stored == e || ((stored < 0) == (e < 0) && UlpsApart(stored, e) <= kConvUlps));
}

// What the check found for one stored variable over a run.
struct VarTally {
    long checked = 0;
    long nonZero = 0;  // checked values that are not 0
    long mismatches = 0;
    std::string first;  // the first mismatch, described
};

using Tally = std::map<std::string, VarTally>;  // keyed "<group> <no> <name>"

std::string Key(const char* group, int no, const std::string& name) {
    std::ostringstream k;
    k << group << ' ' << no << ' ' << name;
    return k.str();
}

void Note(Tally& t, const std::string& key, Single stored, double expected, Arith kind,
          const std::string& where) {
    VarTally& v = t[key];
    ++v.checked;
    if (stored != 0) ++v.nonZero;
    if (!Agrees(stored, expected, kind)) {
        if (v.mismatches++ == 0) {
            std::ostringstream m;
            m.precision(9);
            m << where << ": stored " << stored << ", expected " << expected;
            if (kind == Conv && (stored < 0) == (expected < 0))
                m << " (" << UlpsApart(stored, static_cast<Single>(expected)) << " units in the last place)";
            v.first = m.str();
        }
    }
}

// Checks the day just recorded: every row of the transcription against the store.
class DayChecker {
public:
    DayChecker(const TQXsim& sim, const TStorage& store, Tally& tally) : S(sim), St(store), T(tally) {}

    void operator()() {
        const TDateTime today = S.Climate->Today();
        const rtl::DateParts d = rtl::DecodeDate(today);
        year = d.year;
        doy = DayOfYear(today);
        std::ostringstream w;
        w << d.year << '-' << d.month << '-' << d.day;
        date = w.str();
        Paddocks(d.month);
        Animals();
        Climate();
    }

private:
    void Paddocks(int month) {
        const bool patches = St.IncludePatches();
        // Item k is the k-th recorded paddock in ascending number; a single-paddock run records one.
        int item = 0;
        for (int p = 1; p <= kMaxPaddocks; ++p) {
            if (!St.IncludePdk[p]) continue;
            if (S.Single_pdk_sim() && item == 1) break;
            ++item;
            const TQXPaddock& P = *S.Paddocks[p];
            const PdkCtx c{
                S,    P,    P.Vars(), P.BalVars(), P.Water().Vars(), P.Water().Params(), P.Nutrient().Vars(),
                year, month};
            const std::string at = " paddock " + std::to_string(p) + " (item " + std::to_string(item) + ")";
            for (const PdkRow& r : kPdkRows)
                for (int m = 0; m < r.count; ++m) {
                    const int no = r.no + m;
                    const double expected = r.source(c, MemberIndex(r, m)) * r.factor;
                    const Single stored = St.St_pdk[no]->Getx(item, 0, year, doy);
                    const std::string name =
                        r.count == 1 ? r.name : std::string(r.name) + "[" + std::to_string(m) + "]";
                    Note(T, Key("pdk", no, name), stored, expected, r.kind, date + at);
                }
            const LayerCtx lc{P.Water().Vars(), P.Nutrient().Vars(), patches};
            for (const LayerRow& r : kLayerRows) {
                const int no = patches ? r.noPatches : r.noPlain;
                if (no < 0) continue;
                for (int L = 1; L <= P.SoilParams().NoSoilLayers; ++L) {
                    const Single stored = St.St_pdk_L[no]->Getx(item, L, year, doy);
                    Note(T, Key(patches ? "layer+patches" : "layer", no, r.name), stored, r.source(lc, L),
                         r.kind, date + at + " layer " + std::to_string(L));
                }
            }
        }
    }

    void Animals() {
        const int core = S.Core();
        int item = 0;
        for (int a = 1; a <= kStoreAnimalSystems; ++a) {
            if (!St.IncludeAn[a]) continue;
            ++item;
            const TQXanimal& A = *S.Animals[a];
            const AnCtx c{
                A, A.Intake(), A.Vars(), A.PastureInputs(), A.Outputs(), double(S.GetNoAnimals(core, a))};
            const std::string at =
                date + " system " + std::to_string(a) + " (item " + std::to_string(item) + ")";
            for (const AnRow& r : kAnRows) {
                const double expected = r.zeroWithoutAnimals && c.n <= 0 ? 0.0 : r.source(c) * r.factor;
                Note(T, Key("an", r.no, r.name), St.St_an[r.no]->Getx(item, 0, year, doy), expected, r.kind,
                     at);
            }
        }
    }

    void Climate() {
        const ClmCtx c{*S.Climate};
        for (const ClmRow& r : kClmRows)
            Note(T, Key("clm", r.no, r.name), St.St_clm[r.no]->Getx(0, 0, year, doy), r.source(c), r.kind,
                 date);
    }

    const TQXsim& S;
    const TStorage& St;
    Tally& T;
    int year = 0, doy = 0;
    std::string date;
};

// ---- Canned farms ----

void Irrigate(TQXsim& sim, int p) {
    TIrrigParams ip = sim.Irrigation[1]->Params();
    ip.Implement = true;  // by rainfall deficit, November to April
    sim.Irrigation[1]->SetParams(ip);
    sim.ImplementIrrig[p] = true;
}

void Fertilise(TQXsim& sim, int p) {
    TFertParams fp = sim.Fertilizer[1]->Params();
    fp.Implement = true;
    fp.FertOption = 5;  // a fixed day each year
    fp.App_dy = 1;
    fp.App_mn = 5;
    fp.Amount[csNO3] = 0.002f;
    fp.Amount[csNH4] = 0.003f;
    sim.Fertilizer[1]->SetParams(fp);
    sim.ImplementFert[p] = true;
}

// Pasture species in slots 1..5: ryegrass with white and sub clover (fixing N), kikuyu and
// plantain, so every pasture slot of the families by slot holds a plant.
void MixedSward(TQXsim& sim, int p) {
    const int types[] = {7, 11, 12, 13, 15};
    TQXPaddock& pdk = *sim.Paddocks[p];
    for (int s = 1; s <= 5; ++s) {
        const TQXPlant plant(types[s - 1], kPlantKindPasture);
        pdk.Plant(s).Assign(&plant);
        pdk.SetImplement_ps(true, s);
    }
}

struct Farm {
    const char* name;
    std::unique_ptr<TQXsim> (*make)();
};

// gtest prints a parameter by its name rather than its bytes.
void PrintTo(const Farm& farm, std::ostream* os) {
    *os << farm.name;
}

constexpr int kYears = 2;

const Farm kFarms[] = {
    // Set stocking with two animal systems: ewes and their lambs on one irrigated, fertilised
    // paddock, so milk flows from the dams to the young.
    {"SetStockingTwoSystems",
     [] {
         auto sim = record_test::MakeFarm(record_test::FarmKind::BreedingHerd, kYears);
         Irrigate(*sim, sim->FSingle_pdk);
         Fertilise(*sim, sim->FSingle_pdk);
         return sim;
     }},
    // A dairy rotation by pasture mass over four paddocks with a holding paddock, urine patches,
    // and two turnip crops grazed in turn on paddock 2.
    {"RotationHoldingPaddockPatches",
     [] {
         auto sim = record_test::MakeFarm(record_test::FarmKind::DairyRotation, kYears, true);
         TMP_GrazeParams g = sim->GetMP_GrazeParams_array(1);
         g.MP_GrazeOption = 3;
         sim->SetMP_GrazeParams_array(1, g);
         sim->FMP_HoldingPdk = 4;
         for (int c = 1; c <= 2; ++c) {
             TCropGrazeParams cg = sim->GetCropGrazeParams(c);
             cg.ImplementGrazeCrop = true;
             cg.days2graze = 30;
             sim->SetCropGrazeParams(c, cg);
             const TQXPlant turnip(5, kPlantKindCrop);
             sim->Paddocks[2]->Plant(6 + c).Assign(&turnip);
         }
         sim->FCropGrazePdk = 2;
         // Milking cows get a mixed ration before pasture.
         for (int m = 1; m <= 12; ++m) {
             TFeedMan_an& f = sim->FFeedMan_Lact[atDairy][m];
             f.MR_an_mn = 1;
             f.FeedOrder = TFeedOrderArrayI{{fsConcMin, fsMRMin, fsPasture, fsConcMax, fsForage, fsNone}};
         }
         return sim;
     }},
    // Winter wheat grown to grain on one fertilised paddock.
    {"GrainCrop",
     [] {
         auto sim = record_test::MakeFarm(record_test::FarmKind::CuttingTrial, kYears);
         sim->SetManOption(3);
         const TQXPlant wheat(1, kPlantKindCrop);
         sim->Paddocks[sim->FSingle_pdk]->Plant(6).Assign(&wheat);
         Fertilise(*sim, sim->FSingle_pdk);
         return sim;
     }},
    // A mixed sward cut at the end of every month.
    {"CuttingTrial",
     [] {
         auto sim = record_test::MakeFarm(record_test::FarmKind::CuttingTrial, kYears);
         MixedSward(*sim, sim->FSingle_pdk);
         return sim;
     }},
    // Trading lambs on a pasture that burns in the second year.
    {"FireYear", [] { return record_test::MakeFarm(record_test::FarmKind::TradingStock, kYears); }},
};

// Each farm is run once; its tally is shared by the checks below.
const Tally& TallyOf(const Farm& farm) {
    static std::map<std::string, Tally> tallies;
    auto found = tallies.find(farm.name);
    if (found != tallies.end()) return found->second;
    Tally& t = tallies[farm.name];
    auto sim = farm.make();
    TStorage store;
    DayChecker check(*sim, store, t);
    EXPECT_TRUE(record_test::RunInto(*sim, store, [&] { check(); })) << farm.name;
    return t;
}

class RecordTable : public ::testing::TestWithParam<Farm> {};

std::string FarmParamName(const ::testing::TestParamInfo<Farm>& info) {
    return info.param.name;
}

}  // namespace

TEST_P(RecordTable, EveryRecordedValueIsItsTranscribedSource) {
    const Tally& t = TallyOf(GetParam());
    ASSERT_FALSE(t.empty());
    for (const auto& [key, v] : t) {
        EXPECT_GT(v.checked, 0) << key;
        EXPECT_EQ(v.mismatches, 0) << key << ": " << v.mismatches << " of " << v.checked
                                   << " values differ; first on " << v.first;
    }
}

INSTANTIATE_TEST_SUITE_P(Farms, RecordTable, ::testing::ValuesIn(kFarms), FarmParamName);

// Every variable is seen non-zero on some farm, so a wrong field cannot hide behind two zeros.
TEST(RecordTableCoverage, EveryVariableIsCheckedOnANonZeroValue) {
    // Variables no canned farm makes non-zero, with the reason.
    const std::map<std::string, const char*> kAlwaysZero = {
        {Key("pdk", kPdkUnusedVar, "(none)"), "number 125 holds no variable"},
    };
    std::map<std::string, long> nonZero;
    for (const Farm& farm : kFarms)
        for (const auto& [key, v] : TallyOf(farm)) nonZero[key] += v.nonZero;
    // Every row of the transcription was checked on some farm.
    EXPECT_EQ(nonZero.size(), std::size(kClmRows) + std::size(kAnRows) + (kPdkOutVarCount) +
                                  kPdkLayerOutVarCount + kPdkLayerOutVarCountPatches);
    for (const auto& [key, n] : nonZero) {
        if (kAlwaysZero.count(key)) {
            EXPECT_EQ(n, 0) << key << " is listed as always 0 (" << kAlwaysZero.at(key) << ") but is not";
        } else {
            EXPECT_GT(n, 0) << key << " is 0 on every checked day of every farm";
        }
    }
}
