// Animal systems, herd calendars, supplements and feed management of the simulation section, and
// the root's animal parameter set.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "app/sim_reader_fields.h"
#include "model/animal.h"

namespace app::simfile {

using namespace model;

namespace {

// Young at one birth, animals of a system, and a feed order's six one-digit steps.
constexpr Domain kYoung{0, 10};
constexpr Domain kAnimals{0, kMostAnimals};
constexpr Domain kFeedOrder{0, 999999};
// Milk is water with fat, protein and lactose, of which the fat, at about 0.9 kg/L, is the
// lightest: no milk is lighter (a cow's weighs about 1.03 kg/L). A density near 0 would give milk
// no energy, and milk that costs none comes out negative.
constexpr Domain kMilkDensity{0.9, 1e6};

std::string K(const char* base, int k) {
    return base + std::to_string(k);
}

// One list of a herd block: one value per animal system, into one field of each system's record.
template <class R>
struct HerdList {
    const char* base;  // the list is base + category
    int minBuild;
    Domain domain;
    std::function<void(R&, int value)> storeInt;
    std::function<void(R&, float value)> storeSingle;
    std::function<int(const R&)> currentInt;
    std::function<float(const R&)> currentSingle;
};

template <class R, class T>
HerdList<R> H(const char* base, T R::*member, Domain d, int minBuild = 0) {
    HerdList<R> h{base, minBuild, d, {}, {}, {}, {}};
    if constexpr (std::is_same_v<T, int>) {
        h.storeInt = [member](R& r, int v) { r.*member = v; };
        h.currentInt = [member](const R& r) { return r.*member; };
    } else {
        h.storeSingle = [member](R& r, float v) { r.*member = v; };
        h.currentSingle = [member](const R& r) { return r.*member; };
    }
    return h;
}

// The number of young is written as an integer and kept as a Single.
template <class R>
HerdList<R> HIntAsSingle(const char* base, float R::*member, Domain d) {
    HerdList<R> h{base, 0, d, {}, {}, {}, {}};
    h.storeInt = [member](R& r, int v) { r.*member = static_cast<float>(v); };
    h.currentInt = [member](const R& r) { return static_cast<int>(r.*member); };
    return h;
}

const std::vector<HerdList<TDamParams>>& DamTable() {
    static const std::vector<HerdList<TDamParams>> t = {
        H("Birth_dy_", &TDamParams::Birth_dy, kDayOfMonth),
        H("Birth_mn_", &TDamParams::Birth_mn, kMonth),
        H("LactDays_", &TDamParams::LactDays, kDayCount),
        H("NoKids_", &TDamParams::NoKids, kYoung, 119),
        H("dy_end_", &TDamParams::dy_end, kDayOfMonth, 119),
        H("mn_end_", &TDamParams::mn_end, kMonth, 119),
        H("Wt_end_", &TDamParams::Wt_end, kAmount, 119),
        H("months_", &TDamParams::months, Domain{0, 1200}, 119),
        H("weeks_", &TDamParams::weeks, Domain{0, 5200}, 119),
        H("RemoveOption_", &TDamParams::RemoveOption, Domain{0, 2}, 119),
    };
    return t;
}

const std::vector<HerdList<TDamReplacementParams>>& ReplacementTable() {
    using R = TDamReplacementParams;
    static const std::vector<HerdList<R>> t = {
        H("Birth_dy_", &R::Birth_dy, kDayOfMonth),
        H("Birth_mn_", &R::Birth_mn, kMonth),
        H("LactDays_", &R::LactDays, kDayCount),
        HIntAsSingle("NoKids_", &R::NoKids, kYoung),
        H("dy_end_", &R::dy_end, kDayOfMonth),
        H("mn_end_", &R::mn_end, kMonth),
        H("Wt_end_", &R::Wt_end, kAmount),
        H("months_", &R::months, Domain{0, 1200}),
        H("weeks_", &R::weeks, Domain{0, 5200}),
        H("RemoveOption_", &R::RemoveOption, Domain{0, 2}),
        H("KidFemaleFrac_", &R::KidFemaleFrac, kFraction),
        H("ReplacementRate_", &R::ReplacementRate, kFraction),
        H("KidDeathRate_", &R::KidDeathRate, kFraction),
        H("ReplacementAge_", &R::ReplacementAge, Domain{0, 100}),
        H("NoMother_", &R::NoMother, kAnimals),
        H("NoKidsReplace_", &R::NoKidsReplace, kAnimals),
    };
    return t;
}

const std::vector<HerdList<TWeanerParams>>& WeanerTable() {
    static const std::vector<HerdList<TWeanerParams>> t = {
        H("Wt_start_", &TWeanerParams::Wt_start, kAmount),
        H("Wt_end_", &TWeanerParams::Wt_end, kAmount),
        H("dy_start_", &TWeanerParams::dy_start, kDayOfMonth),
        H("mn_start_", &TWeanerParams::mn_start, kMonth),
        H("dy_end_", &TWeanerParams::dy_end, kDayOfMonth),
        H("mn_end_", &TWeanerParams::mn_end, kMonth),
        H("months_", &TWeanerParams::months, Domain{0, 1200}, 80),
        H("weeks_", &TWeanerParams::weeks, Domain{0, 5200}, 80),
        H("RemoveOption_", &TWeanerParams::RemoveOption, Domain{0, 2}, 80),
    };
    return t;
}

// A herd block of category k: each list is read over the systems' current values (so a list
// shorter than 17 leaves the systems it does not cover as they were) and stored record by record.
template <class R, class Get, class Set>
void ReadHerdBlock(XmlNode block, int k, const std::vector<HerdList<R>>& table, const ReadContext& ctx,
                   Get get, Set set) {
    if (block == nullptr) return;
    for (const auto& list : table) {
        // A closed gate ends the block: the later lists are all newer still.
        if (ctx.build < list.minBuild) break;
        const std::string name = K(list.base, k);
        if (Child(block, name) == nullptr) continue;
        if (list.storeInt) {
            RArray<int, 1, kAnimalSystems> v{};
            for (int s = 1; s <= kAnimalSystems; ++s) v[s] = list.currentInt(get(k, s));
            ReadXmlIntegerArray(block, name, Span(v));
            CheckValues(block, name, v, list.domain);
            for (int s = 1; s <= kAnimalSystems; ++s) {
                R r = get(k, s);
                list.storeInt(r, v[s]);
                set(k, s, r);
            }
        } else {
            RArray<float, 1, kAnimalSystems> v{};
            for (int s = 1; s <= kAnimalSystems; ++s) v[s] = list.currentSingle(get(k, s));
            ReadXmlSingleArray(block, name, Span(v), ctx.fs);
            CheckValues(block, name, v, list.domain);
            for (int s = 1; s <= kAnimalSystems; ++s) {
                R r = get(k, s);
                list.storeSingle(r, v[s]);
                set(k, s, r);
            }
        }
    }
    for (const auto& day : table) {
        if (!IsDayOfMonth(day.domain) || !day.currentInt) continue;
        for (const auto& month : table)
            if (month.currentInt && month.base == MonthOf(day.base))
                for (int s = 1; s <= kAnimalSystems; ++s)
                    CheckDayOfMonth(block, K(day.base, k), day.currentInt(get(k, s)), K(month.base, k),
                                    month.currentInt(get(k, s)));
    }
}

// Monthly feed lists: one field of TFeedMan_an per list, one value per month.
struct FeedList {
    const char* name;
    Domain domain;
    std::function<void(XmlNode, const char*, RArray<TFeedMan_an, 1, kMonths>&, const ReadContext&, Domain)>
        read;
};

template <class T, class E>
std::function<void(XmlNode, const char*, RArray<E, 1, kMonths>&, const ReadContext&, Domain)> MonthList(
    T E::*member) {
    return [member](XmlNode n, const char* name, RArray<E, 1, kMonths>& months, const ReadContext& ctx,
                    Domain d) {
        RArray<T, 1, kMonths> v{};
        for (int m = 1; m <= kMonths; ++m) v[m] = months[m].*member;
        if constexpr (std::is_same_v<T, bool>) {
            ReadXmlBooleanArray(n, name, Span(v));
        } else {
            ReadXmlSingleArray(n, name, Span(v), ctx.fs);
            CheckValues(n, name, v, d);
        }
        for (int m = 1; m <= kMonths; ++m) months[m].*member = v[m];
    };
}

const std::vector<FeedList>& FeedTable() {
    static const std::vector<FeedList> t = {
        {"Conc_an_mn", kAmount, MonthList(&TFeedMan_an::Conc_an_mn)},
        {"Conc_an_mx", kAmount, MonthList(&TFeedMan_an::Conc_an_mx)},
        {"MR_an_mn", kAmount, MonthList(&TFeedMan_an::MR_an_mn)},
        {"MR_an_mx", kAmount, MonthList(&TFeedMan_an::MR_an_mx)},
        {"Frg_an_mx", kAmount, MonthList(&TFeedMan_an::Frg_an_mx)},
        {"Itot_mx", kAmount, MonthList(&TFeedMan_an::Itot_mx)},
        {"Implement_Itot_mx", {}, MonthList(&TFeedMan_an::Implement_Itot_mx)},
    };
    return t;
}

struct WtFeedList {
    const char* name;
    Domain domain;
    std::function<void(XmlNode, const char*, RArray<TFeedMan_Wt_an, 1, kMonths>&, const ReadContext&, Domain)>
        read;
};

const std::vector<WtFeedList>& WtFeedTable() {
    static const std::vector<WtFeedList> t = {
        {"AlwaysAvailable", {}, MonthList(&TFeedMan_Wt_an::AlwaysAvailable)},
        {"W_an_start", kAmount, MonthList(&TFeedMan_Wt_an::W_an_start)},
        {"W_an_stop", kAmount, MonthList(&TFeedMan_Wt_an::W_an_stop)},
        {"W_pas_start", kAmount, MonthList(&TFeedMan_Wt_an::W_pas_start)},
        {"W_pas_stop", kAmount, MonthList(&TFeedMan_Wt_an::W_pas_stop)},
    };
    return t;
}

// A feed order is written as one six-digit number, the first step in the hundred-thousands.
void StoreFeedOrder(int v, TFeedOrderArrayI& order) {
    int scale = 100000;
    for (int d = 1; d <= 6; ++d, scale /= 10) order[d] = (v / scale) - 10 * (v / (scale * 10));
}

void ReadFeedTable(XmlNode n, int k, TFeedMan& table, const ReadContext& ctx) {
    if (n == nullptr) return;
    TFeedMan work = table;
    for (const auto& list : FeedTable()) list.read(n, list.name, work[k], ctx, list.domain);
    if (Child(n, "FeedOrder") != nullptr) {
        RArray<int, 1, kMonths> v{};
        ReadXmlIntegerArray(n, "FeedOrder", Span(v));
        CheckValues(n, "FeedOrder", v, kFeedOrder);
        // A list shorter than twelve leaves the later months' orders as they were.
        const int months = static_cast<int>(SplitXmlList(Text(Child(n, "FeedOrder")), kMonths).size());
        for (int m = 1; m <= months; ++m) StoreFeedOrder(v[m], work[k][m].FeedOrder);
    }
    table = work;
}

}  // namespace

void ReadAnimalSystems(XmlNode section, TQXsim& sim) {
    for (int k = 1; k <= kAnimalCategories; ++k) {
        if (const XmlNode outer = Child(section, K("NoAnimals", k))) {
            RArray<int, 1, kAnimalSystems> v{};
            for (int s = 1; s <= kAnimalSystems; ++s) v[s] = sim.GetNoAnimals_init(k, s);
            ReadXmlIntegerArray(outer, K("NoAnimals", k), Span(v));
            for (int s = 1; s <= kAnimalSystems; ++s) CheckAnimalNumber(outer, K("NoAnimals", k), v[s]);
            for (int s = 1; s <= kAnimalSystems; ++s) sim.SetNoAnimals_init(k, s, v[s]);
        }
        if (const XmlNode outer = Child(section, K("ImplementAnimalSysNo", k))) {
            RArray<bool, 1, kAnimalSystems> v{};
            for (int s = 1; s <= kAnimalSystems; ++s) v[s] = sim.GetImplementAnimalSysNo(k, s);
            ReadXmlBooleanArray(outer, K("ImplementAnimalSysNo", k), Span(v));
            // Only the first twelve systems take their switch from the file; the editions never
            // offered the last five.
            for (int s = 1; s <= 12; ++s) sim.SetImplementAnimalSysNo(k, s, v[s]);
        }
        if (const XmlNode outer = Child(section, K("IncludeAnimalGrowth", k))) {
            bool b = sim.GetIncludeAnimalGrowth(k);
            ReadXmlBoolean(outer, K("IncludeAnimalGrowth", k), b);
            sim.SetIncludeAnimalGrowth(k, b);
        }
    }
}

void ReadHerd(XmlNode section, TQXsim& sim, const ReadContext& ctx) {
    for (int k = 1; k <= kAnimalCategories; ++k)
        ReadHerdBlock(
            Child(section, K("DamParams", k)), k, DamTable(), ctx,
            [&](int c, int s) { return sim.GetDamParams(c, s); },
            [&](int c, int s, const TDamParams& r) { sim.SetDamParams(c, s, r); });
    for (int k = 1; k <= kAnimalCategories; ++k)
        ReadHerdBlock(
            Child(section, K("DamReplacementParams", k)), k, ReplacementTable(), ctx,
            [&](int c, int s) { return sim.GetDamReplacementParams(c, s); },
            [&](int c, int s, const TDamReplacementParams& r) { sim.SetDamReplacementParams(c, s, r); });
    for (int k = 1; k <= kAnimalCategories; ++k)
        ReadHerdBlock(
            Child(section, K("WeanerParams", k)), k, WeanerTable(), ctx,
            [&](int c, int s) { return sim.GetWeanerParams(c, s); },
            [&](int c, int s, const TWeanerParams& r) { sim.SetWeanerParams(c, s, r); });
}

void ReadSupplementsAndFeeding(XmlNode section, TQXsim& sim, const ReadContext& ctx) {
    struct Supp {
        const char* element;
        const char* prefix;
        const TAnimalSupp& (TQXsim::*get)() const;
        void (TQXsim::*set)(const TAnimalSupp&);
    };
    static const Supp kSupps[] = {
        {"Conc", "Conc_", &TQXsim::Conc, &TQXsim::SetConc},
        {"MR", "MR_", &TQXsim::MR, &TQXsim::SetMR},
        {"Forage", "Frg_", &TQXsim::Forage, &TQXsim::SetForage},
    };
    for (const auto& s : kSupps) {
        const XmlNode n = Child(section, s.element);
        if (n == nullptr) continue;
        TAnimalSupp a = (sim.*s.get)();
        const std::string p = s.prefix;
        ReadChecked(n, p + "fF", a.fF, kFraction, ctx.fs);
        ReadChecked(n, p + "fP", a.fP, kFraction, ctx.fs);
        ReadChecked(n, p + "digF", a.digF, kFraction, ctx.fs);
        (sim.*s.set)(a);
    }
    for (int k = 1; k <= kAnimalCategories; ++k) {
        ReadFeedTable(Child(section, K("FeedMan_Lact_", k)), k, sim.FFeedMan_Lact, ctx);
        ReadFeedTable(Child(section, K("FeedMan_Preg_", k)), k, sim.FFeedMan_Preg, ctx);
        ReadFeedTable(Child(section, K("FeedMan_Growing_", k)), k, sim.FFeedMan_Growing, ctx);
        ReadFeedTable(Child(section, K("FeedMan_Mature_", k)), k, sim.FFeedMan_Mature, ctx);
        if (const XmlNode n = Child(section, K("FeedMan_Wt_", k))) {
            TFeedMan_Wt work = sim.FFeedMan_Wt;
            for (const auto& list : WtFeedTable()) list.read(n, list.name, work[k], ctx, list.domain);
            sim.FFeedMan_Wt = work;
        }
    }
}

// ---- The animal parameter set ----

const std::vector<Field<TAnimalParams>>& AnimalParamsTable() {
    using A = TAnimalParams;
    static const std::vector<Field<A>> t = {
        F("Wb", &A::Wb, kPositive),
        F("Wmx_opt", &A::Wmx_opt, kPositive),
        F("fFmn", &A::fFmn, Domain{0, 0.99}),
        F("fFmx_opt", &A::fFmx_opt, Domain{1e-6, 0.99}),
        F("fFmx_mx", &A::fFmx_mx, Domain{0, 0.99}),
        F("W_H2P", &A::W_H2P, kAmount),
        F("dW_F_mx_mature", &A::dW_F_mx_mature, kAmount),
        F("mu_Pg", &A::mu_Pg, kAmount),
        F("D_Pg", &A::D_Pg, kAmount),
        F("k_P", &A::k_P, kAmount),
        F("k_Fd", &A::k_Fd, kAmount),
        F("k_Fg", &A::k_Fg, kAmount),
        F("al_travel", &A::al_travel, kAmount),
        // The energy of a kg of body protein and of fat: their heats of combustion, 22 to 25 and 37 to
        // 40 MJ/kg. An animal whose fat costs almost nothing lays down fat without end.
        F("E_P", &A::E_P, Domain{22, 25}),
        F("E_F", &A::E_F, Domain{37, 40}),
        F("Y_Pg", &A::Y_Pg, kPositiveFraction),
        F("Y_Fg", &A::Y_Fg, kPositiveFraction),
        F("Y_Pd", &A::Y_Pd, kFraction),
        F("Y_Fd", &A::Y_Fd, kFraction),
        F("E_UN", &A::E_UN, kAmount),
        F("muB", &A::muB, kAmount, 78),
        F("lamCH4ref", &A::lamCH4ref, kAmount),
        // The N share of the microbial matter in dung: a share of its mass.
        F("fBN", &A::fBN, kFraction),
        F("Urine_area", &A::Urine_area, kAmount),
        F("W_kid_b", &A::W_kid_b, kAmount),
        F("lam_Preg", &A::lam_Preg, kAmount),
        F("preg_E_fac", &A::preg_E_fac, kAmount),
        F("k_foetus", &A::k_foetus, kAmount),
        F("gam_Preg", &A::gam_Preg, kAmount),
        F("E_milk_L", &A::E_milk_L, kAmount),
        F("E_milk_solids", &A::E_milk_solids, kAmount),
        F("Y_L", &A::Y_L, kPositiveFraction),
        F("Ilact_al_1", &A::Ilact_al_1, Domain{0, 100}),
        F("Ilact_al_2", &A::Ilact_al_2, Domain{0, 100}),
        F("Ilact_mx_sf", &A::Ilact_mx_sf, kAmount),
        F("dWfd_lact_mx", &A::dWfd_lact_mx, kAmount),
        F("fProtein_milk", &A::fProtein_milk, kFraction),
        F("fFat_milk", &A::fFat_milk, kFraction),
        F("rho_milk", &A::rho_milk, kMilkDensity),
        F("fLactose_milk", &A::fLactose_milk, kFraction),
        // A suckling's milk is worth its digestible energy: of none, no milk would meet its need.
        F("dig_milk", &A::dig_milk, kPositiveFraction),
        F("fP_crit", &A::fP_crit, kFraction),
        F("fS_pas_ref", &A::fS_pas_ref, kFraction),
        F("dig_ref", &A::dig_ref, kFraction, 87),
        // Intake rises as a power of q over these: a digestibility or a pasture mass a small share of
        // the half-intake one gives a power beyond the Single's range.
        F("dig_h", &A::dig_h, Domain{0.2, 1}),
        F("q_dig_I", &A::q_dig_I, kPositive),
        F("Wpas_ref_I", &A::Wpas_ref_I, Domain{0, 10000}),
        F("Wpas_h_I", &A::Wpas_h_I, Domain{100, 1e6}),
        F("q_pas_I", &A::q_pas_I, kPositive),
        F("intake_days_sf", &A::intake_days_sf, kAmount),
        F("gam_sub", &A::gam_sub, kAmount),
        F("fF_mn", &A::fF_mn, kFraction),
        F("tf_f_1", &A::tf_f_1, kAmount),
        F("tf_f_2", &A::tf_f_2, kAmount),
        F("Urine_events", &A::Urine_events, kAmount),
        F("tau_Preg", &A::tau_Preg, Domain{1, 1000}),
        F("n_foetus", &A::n_foetus, Domain{1, 6}),
        F("Ilact_dymx", &A::Ilact_dymx, kPositive),
        F("Flact_dy0", &A::Flact_dy0, kAmount),
        F("lact_days", &A::lact_days, kAmount),
        F("intake_days_mx", &A::intake_days_mx, kAmount),
        F("tf_sd_1", &A::tf_sd_1, kPositive),
        F("tf_sd_2", &A::tf_sd_2, kAmount),
        F("fNu_milk", &A::fNu_milk, kAmount),
    };
    return t;
}

}  // namespace app::simfile

namespace app::simfile {

namespace {
constexpr Element kAnimalType{"qxAnimal", "AnimalType", {kLeastInt, kAnimalCategories}};
constexpr Element kCoreAnimalType{"qxAnimal", "CoreAnimalType", {0, kAnimalCategories}};
}  // namespace

void AppendAnimals(std::vector<NumericElement>& out) {
    const auto herd = [&out](const char* block, const auto& table) {
        for (const auto& list : table)
            out.push_back({std::string("QXsim/") + block + "#/" + list.base + "#", list.domain,
                           static_cast<bool>(list.storeInt)});
    };
    herd("DamParams", DamTable());
    herd("DamReplacementParams", ReplacementTable());
    herd("WeanerParams", WeanerTable());
    for (const char* block : {"FeedMan_Lact_", "FeedMan_Preg_", "FeedMan_Growing_", "FeedMan_Mature_"}) {
        for (const auto& list : FeedTable())
            if (list.domain.hi > list.domain.lo)
                out.push_back({std::string("QXsim/") + block + "#/" + list.name, list.domain});
        out.push_back({std::string("QXsim/") + block + "#/FeedOrder", kFeedOrder, true});
    }
    for (const auto& list : WtFeedTable())
        if (list.domain.hi > list.domain.lo)
            out.push_back({std::string("QXsim/FeedMan_Wt_#/") + list.name, list.domain});
    for (const char* supp : {"Conc/Conc_", "MR/MR_", "Forage/Frg_"})
        for (const char* v : {"fF", "fP", "digF"})
            out.push_back({std::string("QXsim/") + supp + v, kFraction});
    Append(out, {{"QXsim/NoAnimals#", "NoAnimals#", kAnimalNumber}, kAnimalType, kCoreAnimalType});
    AppendElements(out, "qxAnimal/Parameters", AnimalParamsTable());
}

}  // namespace app::simfile

namespace app {

using namespace simfile;

namespace {

// A litre of milk must cost the cow energy: its own energy over the yield of lactation must pass
// the urea energy its N spares, else the day's lactation energy makes negative milk.
void CheckMilkEnergy(XmlNode params, const model::TAnimalParams& p) {
    if (model::MilkEnergyCost(p) > 0) return;
    const auto v = [&](const char* name, float value) { return NamedValue(params, name, value); };
    Refuse(PathOf(params, "rho_milk"),
           "milk of " + ValueText(p.rho_milk) + " kg/L with " + v("fFat_milk", p.fFat_milk) + ", " +
               v("fProtein_milk", p.fProtein_milk) + " and " + v("fLactose_milk", p.fLactose_milk) +
               " holds " + ValueText(p.E_milk_L) + " MJ/L (with " + v("E_F", p.E_F) + " and " +
               v("E_P", p.E_P) + "), which over " + v("Y_L", p.Y_L) + " does not pass the " +
               ValueText(p.E_UN * p.fNu_milk[model::elN]) + " MJ/L of urea energy its N spares (" +
               v("E_UN", p.E_UN) + "): a litre would cost no energy and lactation give negative milk");
}

// Protein grows from its birth W_Pb towards the mature W_Pmx by a daily step of
// W_P D_Pg ln(W_Pmx / W_P), D_Pg = mu_Pg / ln(W_Pmx / W_Pb): an animal born no lighter than it
// grows has no growth to make. The step stays within the W_Pmx - W_P left for every W_P below the
// mature only while D_Pg is at most 1 (x ln(M / x) <= M - x, as ln y <= y - 1); a faster one steps
// past the mature protein, which the animal's weights are held to.
constexpr float kMostProteinGrowthRate = 1;

// A day lays down at most k_Fg W_P (1 - W_F / limit) of fat, the limit the day's fat ceiling: from
// any fat below the ceiling that reaches the larger of the ceiling and k_Fg W_P. The set's fat stays
// within the most it allows, the larger of W_Fmx_opt and W_Fmx_mx, while k_Fg W_Pmx is no more.
void CheckFatGrowth(XmlNode params, const model::TAnimalParams& p) {
    const double most = std::max(p.W_Fmx_opt, p.W_Fmx_mx);
    const double day = static_cast<double>(p.k_Fg) * p.W_Pmx;
    if (!(day > most)) return;
    const auto v = [&](const char* name, float value) { return NamedValue(params, name, value); };
    Refuse(PathOf(params, "k_Fg"),
           ValueText(p.k_Fg) + " a day, on the mature protein W_Pmx of " + ValueText(p.W_Pmx) + " kg (" +
               v("Wmx_opt", p.Wmx_opt) + ", " + v("fFmx_opt", p.fFmx_opt) + " and " + v("W_H2P", p.W_H2P) +
               "), lays down up to k_Fg x W_Pmx = " + ValueText(static_cast<float>(day)) +
               " kg of fat a day, past the " + ValueText(static_cast<float>(most)) +
               " kg the set allows, the larger of W_Fmx_opt = Wmx_opt x fFmx_opt and W_Fmx_mx = Wmx_opt x " +
               v("fFmx_mx", p.fFmx_mx) + " x (1 - fFmx_opt) / (1 - fFmx_mx): a day's fat would step past it");
}

// The weights a set names, its birth weight and the mature weight it grows to, and the most an
// animal of the set can weigh (its fat past the mature weight's, a foetus), are held to the most any
// animal of the set's kind weighs: past it the set describes no animal a farm can have, and its run
// would stop on the first day an animal reached it.
void CheckWeightCeiling(XmlNode set, XmlNode params, const model::TAnimalParams& p, int core) {
    const model::TAnimalCeilings& c = model::AnimalCeilings(core);
    const std::string ceiling = " above the ceiling of " + ValueText(static_cast<float>(c.liveWeight)) +
                                " kg for " + c.kind + ", the set's kind (" +
                                NamedValue(set, kCoreAnimalType.name, static_cast<float>(core)) +
                                "): no animal of its kind weighs as much";
    for (const auto& [name, value, what] :
         {std::tuple{"Wb", p.Wb, "a birth weight"}, std::tuple{"Wmx_opt", p.Wmx_opt, "a mature weight"}})
        if (value > c.liveWeight) Refuse(PathOf(params, name), ValueText(value) + " kg is " + what + ceiling);
    const model::TBodyEnds most = model::MostBody(p);
    if (most.liveWeight <= c.liveWeight) return;
    const auto v = [&](const char* name, float value) { return NamedValue(params, name, value); };
    // As a Single's nine digits, from the double itself: a foetus may pass what a Single holds.
    const auto kg = [](double value) {
        char text[40];
        std::snprintf(text, sizeof text, "%.9g kg", value);
        return std::string(text);
    };
    // Named at the mature weight, which scales every part of the body, unless the body is within the
    // ceiling and its foetus takes it past: then at the foetus's growth where it grows none (it
    // would start above its birth weight), else at the birth weight it grows to.
    const double body = most.protein + most.water + most.fat;
    const char* at = body > c.liveWeight ? "Wmx_opt" : !(p.k_foetus > 0) ? "lam_Preg" : "Wb";
    Refuse(PathOf(params, at), kg(most.liveWeight) + " is the most an animal of the set weighs: protein " +
                                   kg(most.protein) + ", water " + kg(most.water) + " and fat " +
                                   kg(most.fat) + " at maturity (from " + v("Wmx_opt", p.Wmx_opt) + ", " +
                                   v("fFmx_opt", p.fFmx_opt) + " and " + v("fFmx_mx", p.fFmx_mx) +
                                   ") and a foetus of up to " + kg(most.liveWeight - body) + " (from " +
                                   v("Wb", p.Wb) + ", " + v("n_foetus", static_cast<float>(p.n_foetus)) +
                                   ", " + v("tau_Preg", static_cast<float>(p.tau_Preg)) + " and " +
                                   v("lam_Preg", p.lam_Preg) + ")," + ceiling);
}

// Trampling rises with the paddock's stocking density SD along a b SD / (a + b SD), from 0 towards
// its most a, through the set's two points (tf_sd_1, tf_f_1) and (tf_sd_2, tf_f_2): a = f1 f2 (sd2 -
// sd1) / (f1 sd2 - f2 sd1), b = f1 / (sd1 (a - f1)). Both must be above 0 (the denser point trampling
// more, but less than in proportion to its density), else there is no such curve: two points at one
// density give 0/0 on every day the animals graze. Trampling too slight to count (f1 f2 below 1e-5)
// has none.
void CheckTrampling(XmlNode params, const model::TAnimalParams& p) {
    if (p.tf_f_1 * p.tf_f_2 < 1e-5f) return;
    const double sd1 = p.tf_sd_1, sd2 = p.tf_sd_2, f1 = p.tf_f_1, f2 = p.tf_f_2;
    const double a = f1 * f2 * (sd2 - sd1) / (f1 * sd2 - f2 * sd1), b = f1 / (sd1 * (a - f1));
    if (a > 0 && b > 0 && std::isfinite(a) && std::isfinite(b)) return;
    const auto v = [&](const char* name, float value) { return NamedValue(params, name, value); };
    Refuse(
        PathOf(params, "tf_sd_2"),
        ValueText(p.tf_sd_2) + " animals/ha with " + v("tf_f_2", p.tf_f_2) + " and the first point " +
            v("tf_sd_1", static_cast<float>(p.tf_sd_1)) + " and " + v("tf_f_1", p.tf_f_1) +
            " give no trampling curve rising from 0 through both: its most a = f1 f2 (sd2 - sd1) / (f1 sd2 - "
            "f2 sd1) and its slope f1 / (sd1 (a - f1)) must both be above 0, the second point above the "
            "first, less steeply than from 0 to the first");
}

void CheckGrowth(XmlNode params, const model::TAnimalParams& p) {
    const auto v = [&](const char* name, float value) { return NamedValue(params, name, value); };
    const std::string sizes = v("Wb", p.Wb) + ", " + v("Wmx_opt", p.Wmx_opt) + ", " + v("fFmn", p.fFmn) +
                              " and " + v("fFmx_opt", p.fFmx_opt);
    if (!(p.W_Pmx > p.W_Pb))
        Refuse(PathOf(params, "Wb"), "a birth protein of " + ValueText(p.W_Pb) +
                                         " kg is not below the mature " + ValueText(p.W_Pmx) + " kg (" +
                                         sizes + "): the animal has no growth to make");
    if (p.D_Pg > kMostProteinGrowthRate)
        Refuse(PathOf(params, "mu_Pg"), ValueText(p.mu_Pg) + " a day, with " + sizes +
                                            ", is a protein growth rate D_Pg of " + ValueText(p.D_Pg) +
                                            " a day, past the " + ValueText(kMostProteinGrowthRate) +
                                            " at which a day's growth steps past the mature protein");
    CheckFatGrowth(params, p);
}

}  // namespace

int ReadAnimalSet(XmlNode set, TFileProps& fp, model::TQXanimal& animal, const rtl::FormatSettings& fs) {
    // Without its type a set cannot say which animal it is.
    if (Child(set, "AnimalType") == nullptr) return 3;
    int type = 0;
    ReadXmlInteger(set, kAnimalType.name, type);
    // Below 0 reads as a set of the file's own, as 0 does.
    CheckRange(set, kAnimalType, type);
    model::TQXanimal a(type);
    if (type > 0) {
        animal.Assign(&a);
        return 0;
    }
    const XmlNode props = Child(set, "Properties");
    if (props == nullptr) return 3;
    std::string setName;
    ReadFileProps(props, fp, setName);
    int core = type;
    ReadXmlInteger(set, kCoreAnimalType.name, core);
    CheckRange(set, kCoreAnimalType, core);
    model::TAnimalParams p = a.Params();
    const XmlNode params = Child(set, "Parameters");
    ReadFields(params, p, AnimalParamsTable(), ReadContext{fs, BuildOf(fp)});
    a.SetParams(p);
    CheckMilkEnergy(params, a.Params());
    CheckWeightCeiling(set, params, a.Params(), core);
    CheckGrowth(params, a.Params());
    CheckTrampling(params, a.Params());
    SetFirstName(a.Names(), setName);
    a.SetCoreAnimalType(core);
    animal.Assign(&a);
    return 0;
}

}  // namespace app
