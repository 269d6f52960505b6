// The three animal presets against a table typed independently of the animal code
// (animal_table_data.inc), field by field, with the supplements every system holds; and the
// protein step of one day of each preset, worked by hand.
//
// The protein turnover rate k_P feeds the maintenance requirement every day, but a fully fed
// animal's protein growth does not depend on it, so a slip in it moves only energy shares and
// fat: the hand-worked days below pin it where the model's own records cannot.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "field_table.h"
#include "model/animal.h"
#include "model/sim.h"
#include "supplement_table.h"

using namespace model;
using field_table::Expected;
using field_table::Field;

namespace {

struct AnimalRow {
    const char* field;
    std::array<double, 3> v;  // Sheep, Cattle, Dairy
};
struct ProteinStepRow {
    int type;
    const char* stage;
    double dW_P_decay, ME_P_decay, ME_P_maint_req, ME_P_maint_net_req, dW_P_pot, ME_P_growth_req,
        ME_travel_req, ME_intake_maint_net_req;
};
struct GrowthDayRow {
    int type;
    double MEintake, dW_P_net, W_P, dW_F_net, W_F;
};

#include "animal_table_data.inc"

#define A(member) ZT_FIELD(TAnimalParams, #member, member)

const std::vector<Field<TAnimalParams>>& AnimalFields() {
    static const std::vector<Field<TAnimalParams>> fields = {
        A(Wb),
        A(Wmx_opt),
        A(fFmn),
        A(fFmx_opt),
        A(fFmx_mx),
        A(W_H2P),
        A(W_Pb),
        A(W_Fb),
        A(W_Hb),
        A(W_Pmx),
        A(W_Fmx_opt),
        A(W_Fmx_mx),
        A(W_Hmx),
        A(dW_F_mx_mature),
        A(mu_Pg),
        A(D_Pg),
        A(k_P),
        A(k_Fd),
        A(k_Fg),
        A(al_travel),
        A(E_P),
        A(E_F),
        A(Y_Pg),
        A(Y_Fg),
        A(Y_Pd),
        A(Y_Fd),
        A(E_UN),
        A(E_D),
        A(muB),
        A(lamCH4ref),
        A(fF_pas_CH4_ref),
        A(fBN),
        A(Urine_events),
        A(Urine_area),
        A(W_kid_b),
        A(tau_Preg),
        A(lam_Preg),
        A(preg_E_fac),
        A(k_foetus),
        A(gam_Preg),
        A(n_foetus),
        A(E_Lactose),
        A(Y_L),
        A(Implement_milk_mx),
        A(Ilact_al_1),
        A(Ilact_al_2),
        A(Ilact_dymx),
        A(Ilact_mx_sf),
        A(Flact_dy0),
        A(dWfd_lact_mx),
        A(lact_days),
        A(fProtein_milk),
        A(fFat_milk),
        A(fLactose_milk),
        A(E_milk_L),
        A(E_milk_solids),
        A(rho_milk),
        A(fMilkSolids),
        ZT_FIELD(TAnimalParams, "fNu_milk[C]", fNu_milk[elC]),
        ZT_FIELD(TAnimalParams, "fNu_milk[N]", fNu_milk[elN]),
        ZT_FIELD(TAnimalParams, "fNu_milk[P]", fNu_milk[elP]),
        ZT_FIELD(TAnimalParams, "fNu_milk[S]", fNu_milk[elS]),
        ZT_FIELD(TAnimalParams, "fNu_milk[K]", fNu_milk[elK]),
        A(dig_milk),
        A(fP_crit),
        A(fS_pas_ref),
        A(dig_ref),
        A(dig_h),
        A(q_dig_I),
        A(intake_days_mx),
        A(intake_days_sf),
        A(Wpas_ref_I),
        A(Wpas_h_I),
        A(q_pas_I),
        A(fn_Ipas_mx),
        A(fn_Idig_mx),
        A(gam_sub),
        A(fF_mn),
        A(tf_sd_1),
        A(tf_sd_2),
        A(tf_f_1),
        A(tf_f_2),
    };
    return fields;
}

#undef A

// Rows that describe the system rather than its parameter record.
const std::set<std::string> kSystemRows = {
    "SD", "CoreAnimalType", "MEintakeStrategy", "MEintake_sf", "Mature", "IncludeGrowth", "Preg", "Lact"};
// The milk's P, S and K contents are derived as 0 by nothing: they stay 0.
const std::set<std::string> kZeroRows = {"fNu_milk[P]", "fNu_milk[S]", "fNu_milk[K]"};

constexpr double kRel = 1e-5;

int Column(int type) {
    return (type == atCattle ? 2 : type == atDairy ? 3 : 1) - 1;
}

const char* TypeName(int type) {
    return kAnimalPresetNames[Column(type) + 1];
}

Expected TypedOf(int type) {
    Expected e;
    for (const AnimalRow& r : kAnimalRows) e[r.field] = static_cast<float>(r.v[Column(type)]);
    for (const std::string& z : kZeroRows) e[z] = 0;
    return e;
}

std::map<std::string, double> WorkedOf(int type) {
    std::map<std::string, double> e;
    for (const AnimalRow& r : kAnimalDerivedRows) e[r.field] = r.v[Column(type)];
    return e;
}

void CompareParams(const std::string& what, int type, const TQXanimal& a) {
    field_table::CompareRecord(what, AnimalFields(), TypedOf(type), a.Params(), false);
    field_table::CompareNear(what, AnimalFields(), WorkedOf(type), a.Params(), kRel);
}

void CompareSystem(const std::string& what, int type, const TQXanimal& a) {
    CompareParams(what, type, a);
    const Expected e = TypedOf(type);
    EXPECT_EQ(a.SD(), e.at("SD")) << what;
    EXPECT_EQ(a.CoreAnimalType(), e.at("CoreAnimalType")) << what;
    EXPECT_EQ(a.MEintakeStrategy(), e.at("MEintakeStrategy")) << what;
    EXPECT_EQ(a.MEintake_sf(), e.at("MEintake_sf")) << what;
    EXPECT_EQ(a.Mature(), e.at("Mature") != 0) << what;
    EXPECT_EQ(a.IncludeGrowth(), e.at("IncludeGrowth") != 0) << what;
    EXPECT_EQ(a.Preg(), e.at("Preg") != 0) << what;
    EXPECT_EQ(a.Lact(), e.at("Lact") != 0) << what;
}

}  // namespace

// Each parameter of the record has a row (typed or worked by hand), each row names a parameter or
// a value of the system.
TEST(AnimalTable, TableCoversEveryFieldOnce) {
    std::vector<std::string> rows(kZeroRows.begin(), kZeroRows.end());
    for (const AnimalRow& r : kAnimalRows) rows.emplace_back(r.field);
    for (const AnimalRow& r : kAnimalDerivedRows) rows.emplace_back(r.field);
    field_table::ExpectRowsCoverFields("animal", AnimalFields(), rows, kSystemRows);
}

// A system made with each preset holds the typed parameters, the ones worked from them and its
// own starting values; type 0 is the Sheep preset.
TEST(AnimalTable, EveryPresetMatches) {
    for (int type : {atSheep, atCattle, atDairy}) {
        const std::string what = std::string("animal preset ") + TypeName(type);
        TQXanimal a(type);
        CompareSystem(what, type, a);
        EXPECT_EQ(a.AnimalType(), type);
        EXPECT_EQ(a.Names(),
                  std::vector<std::string>(std::begin(kAnimalPresetNames), std::end(kAnimalPresetNames)));

        // The record the table describes, whole (worked fields as the system computed them).
        const Expected typed = TypedOf(type);
        TAnimalParams built{};
        for (const Field<TAnimalParams>& f : AnimalFields()) {
            const auto t = typed.find(f.name);
            f.put(built, t != typed.end() ? t->second : static_cast<float>(f.get(a.Params())));
        }
        EXPECT_TRUE(built == a.Params()) << what << ": the record differs in a field the table does not list";
    }
    TQXanimal zero(0);
    CompareSystem("animal type 0", atSheep, zero);
}

// The farm's 17 systems: Sheep in edition 0, Dairy in edition 2 (the farm's own start-up has
// grown them, so only their parameters are compared).
TEST(AnimalTable, TheFarmsSystemsHoldTheirPresets) {
    for (const auto& [edition, type] : {std::pair{0, atSheep}, std::pair{2, atDairy}}) {
        const auto sim = TQXsim::Create(edition);
        for (int s = 1; s <= kAnimalSystems; ++s) {
            const TQXanimal& a = *sim->Animals[s];
            const std::string what = "edition " + std::to_string(edition) + " system " + std::to_string(s);
            EXPECT_EQ(a.AnimalType(), type) << what;
            EXPECT_EQ(a.CoreAnimalType(), type) << what;
            CompareParams(what, type, a);
        }
    }
}

// Every system holds the three supplements with their derived fractions, energy and methane.
TEST(AnimalTable, SupplementsOfEverySystem) {
    for (int type : {atSheep, atCattle, atDairy}) {
        TQXanimal a(type);
        supplement_table::ExpectSupplementsOf(TypeName(type), a);
    }
}

// The protein terms of the day's requirements of a newborn and of a mature animal of each preset.
TEST(AnimalTable, ProteinStepOfEachPreset) {
    for (const ProteinStepRow& r : kProteinSteps) {
        const std::string what = std::string(TypeName(r.type)) + " " + r.stage;
        TQXanimal a(r.type);
        if (std::string(r.stage) == "newborn")
            a.DoBirth();
        else
            a.DoMaturity();
        a.CalcMEreq();
        const TAnimalVars& v = a.Vars();
        const std::pair<const char*, std::pair<double, double>> checks[] = {
            {"dW_P_decay", {v.dW_P_decay, r.dW_P_decay}},
            {"ME_P_decay", {v.ME_P_decay, r.ME_P_decay}},
            {"ME_P_maint_req", {v.ME_P_maint_req, r.ME_P_maint_req}},
            {"ME_P_maint_net_req", {v.ME_P_maint_net_req, r.ME_P_maint_net_req}},
            {"dW_P_pot", {v.dW_P_pot, r.dW_P_pot}},
            {"ME_P_growth_req", {v.ME_P_growth_req, r.ME_P_growth_req}},
            {"ME_travel_req", {v.ME_travel_req, r.ME_travel_req}},
            {"ME_intake_maint_net_req", {v.ME_intake_maint_net_req, r.ME_intake_maint_net_req}},
        };
        for (const auto& [name, values] : checks) {
            const auto [got, worked] = values;
            // A mature animal's potential protein growth is 0 up to rounding of its protein.
            const bool zero = worked == 0;
            EXPECT_TRUE(zero ? std::abs(got) < 1e-6 : field_table::Near(got, worked, kRel))
                << what << ": " << name << " " << got << ", worked by hand " << worked;
        }
    }
}

// One day of growth of a newborn on a given energy intake: short of its protein requirement all
// of the surplus goes to protein; beyond it the rest is laid down as fat.
TEST(AnimalTable, GrowthDayOfANewbornOfEachPreset) {
    for (const GrowthDayRow& r : kGrowthDays) {
        const std::string what = std::string(TypeName(r.type)) + " on " + std::to_string(r.MEintake) + " MJ";
        TQXanimal a(r.type);
        a.DoBirth();
        a.CalcMEreq();
        TAnimalIntake in{};
        in.ME_intake_an = static_cast<Single>(r.MEintake);
        a.SetIntake(in);
        a.Grow();
        const TAnimalVars& v = a.Vars();
        EXPECT_TRUE(field_table::Near(v.dW_P_net, r.dW_P_net, 1e-4)) << what << ": dW_P_net " << v.dW_P_net;
        EXPECT_TRUE(field_table::Near(v.W_P, r.W_P, 1e-5)) << what << ": W_P " << v.W_P;
        EXPECT_TRUE(r.dW_F_net == 0 ? std::abs(v.dW_F_net) < 1e-6
                                    : field_table::Near(v.dW_F_net, r.dW_F_net, 1e-4))
            << what << ": dW_F_net " << v.dW_F_net;
        EXPECT_TRUE(field_table::Near(v.W_F, r.W_F, 1e-5)) << what << ": W_F " << v.W_F;
    }
}
