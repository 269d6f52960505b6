// Animal systems, herd calendars, supplements and feed management of the simulation section, and
// the root's animal parameter set.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string_view>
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
// Milk of sheep weighs 1.034 to 1.040 kg/L, of cattle 1.027 to 1.035 (Park et al. 2007; Walstra et
// al. 2006).
constexpr Domain kMilkDensity{1.02, 1.05};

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
        sim.SetAnimalSystemsNamed(
            k, Child(section, K("NoAnimals", k)) || Child(section, K("ImplementAnimalSysNo", k)));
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

namespace {

// A parameter whose real values differ between the kinds of animal: its domain for each, a set of
// the file's own kind (CoreAnimalType 0) running as sheep. The element's domain in the table is the
// union of the three; a set's value is held to its own kind's once the set is read.
struct KindDomain {
    const char* name;
    double (*value)(const TAnimalParams&);
    Domain sheep, beef, dairy;
    const Domain& Of(int core) const { return core == atCattle ? beef : core == atDairy ? dairy : sheep; }
};

#define ZELTO_KIND(field, sheep, beef, dairy)                                                           \
    KindDomain {                                                                                        \
#field, [](const TAnimalParams& p) { return static_cast<double>(p.field); }, sheep, beef, dairy \
    }

const std::vector<KindDomain>& KindDomains() {
    static const std::vector<KindDomain> t = {
        // The birth weight of a single young; each of a litter of n_foetus weighs 2 Wb / (n_foetus +
        // 1). Single lambs are born from about 1.5 kg (Soay, Ouessant) to 8 or 9 kg (the large
        // breeds); calves from about 12 kg (Vechur, Dexter) to 70 or 80 kg (double-muscled Belgian
        // Blue, Chianina). Against the mature weight, CheckBirthShare. A set below the smallest
        // single lamb gave lambs of half a kilogram that ran on as sound.
        ZELTO_KIND(Wb, (Domain{1.5, 15}), (Domain{10, 100}), (Domain{10, 100})),
        // The smallest breed's ewes (Ouessant) weigh 13 to 16 kg, the smallest mature cattle (Vechur
        // cows) about 130 kg. The heaviest breeds' rams (Suffolk, Lincoln) weigh 110 to 160 kg in good
        // condition; a flock mature at 180 kg grew rams past 200 kg and ewes milking 4 L a day
        // apiece. Bulls of the heaviest beef breed (Chianina) weigh 1,100 to 1,600 kg in good
        // condition, of the heaviest dairy breed (Holstein) 1,000 to 1,300 kg; fatter than that they
        // pass the heaviest of their kind.
        ZELTO_KIND(Wmx_opt, (Domain{13, 160}), (Domain{130, 1600}), (Domain{130, 1300})),
        // Most fat a mature animal gains or loses in a day: ewes about 0.1 to 0.2 kg, cows up to 1
        // to 1.5 kg in the first weeks of lactation.
        ZELTO_KIND(dW_F_mx_mature, (Domain{0.01, 0.3}), (Domain{0.03, 1.5}), (Domain{0.03, 1.5})),
        // Protein grows fastest at W_Pmx / e, some 1.45 times its gain on the day of birth. Measured:
        // the presets' young at each end, kept at foot a year or bought in as trading stock, fed all
        // they eat, over their fastest 30 days (with k_Fg at the preset's, and in brackets at its
        // most). At the top, lambs at foot 0.52 (0.53) and growing 0.53 (0.55) kg a day, within the
        // 0.6 and 0.75 of the fastest lambs; calves at foot 1.46 (1.66), a dairy herd's 1.32 (1.41),
        // and steers 1.46 (1.74) kg a day, within the 1.8 and 3.2 of the fastest calves and bulls
        // (model::kSheepSpanGain, kCattleSpanGain); at 0.06 and 0.03 lambs gained 0.59 and calves
        // 2.7 kg a day for months. At the bottom lambs 0.11 and calves 0.26 (0.27), steers 0.38
        // (0.41) kg a day, below any young that thrives. The presets, 0.04 and 0.012, grow lambs at
        // foot 0.41 to 0.44 and calves 1.07 to 1.19 kg a day at their fastest. A larger animal grows
        // faster at one rate: the set's own fastest is held by CheckGrowthRate, to the growing bound.
        // Heavier lambs at the top come nearer the at-foot bound than the preset's: single Suffolk
        // lambs (Wmx_opt 90) 0.594, Texel 0.577, and Suffolk twins fed well 0.604, whose run stops
        // on the month's gain, by name.
        ZELTO_KIND(mu_Pg, (Domain{0.01, 0.05}), (Domain{0.003, 0.015}), (Domain{0.003, 0.015})),
        // The area one urination wets: about 0.03 to 0.1 m2 for a sheep, 0.2 to 0.7 m2 for a cow
        // (Haynes and Williams 1993), the wetted soil around it included.
        ZELTO_KIND(Urine_area, (Domain{0.01, 0.5}), (Domain{0.05, 2}), (Domain{0.05, 2})),
        // Gestation of ewes runs 142 to 152 days by breed (138 to 159 at the extremes), of cows 279
        // to 290 (Bos indicus and Brown Swiss up to 295).
        ZELTO_KIND(tau_Preg, (Domain{138, 160}), (Domain{265, 300}), (Domain{265, 300})),
        // Every animal of the system carries this many: the most prolific breeds of sheep
        // (Finnsheep, Romanov, Booroola) average 2.5 to 3 lambs, and cattle bear twins at most. Each
        // young's birth weight against the newborn's, CheckNewbornWeight.
        ZELTO_KIND(n_foetus, (Domain{1, 3}), (Domain{1, 2}), (Domain{1, 2})),
        // Intake peaks 4 to 8 weeks into a ewe's lactation and 8 to 12 weeks into a cow's.
        ZELTO_KIND(Ilact_dymx, (Domain{14, 100}), (Domain{28, 150}), (Domain{28, 150})),
        // Lactation raises intake: a ewe suckling twins eats up to about twice a dry ewe's, a beef cow
        // up to about 1.5 times, a high-yielding dairy cow about twice her dry intake (3.5 to 4 % of
        // her weight against 2 %); the top leaves a quarter over twice the dry intake, and a third over
        // the beef cow's (at 2.5 a beef herd gave 25 L a cow a day, a dairy breed's yield).
        ZELTO_KIND(Ilact_mx_sf, (Domain{1, 2.5}), (Domain{1, 2}), (Domain{1, 2.5})),
        // Condition is at its lowest 4 to 8 weeks into a ewe's lactation and 40 to 100 days into a
        // cow's, and regained after.
        ZELTO_KIND(Flact_dy0, (Domain{14, 120}), (Domain{30, 200}), (Domain{30, 200})),
        // Fat given to milk a day at the start: ewes lose 5 to 10 kg of weight over the first weeks,
        // beef cows less than dairy cows, whose high yielders lose 1 to 1.5 kg of fat a day.
        ZELTO_KIND(dWfd_lact_mx, (Domain{0, 0.3}), (Domain{0, 1.5}), (Domain{0, 2})),
        // Ewes are milked or suckle for 2 to 8 months, beef cows for 5 to 10, dairy cows for 7 to 15
        // (extended lactations).
        ZELTO_KIND(lact_days, (Domain{30, 300}), (Domain{60, 500}), (Domain{60, 500})),
        // Milk composition, kg a kg: ewe's milk holds 4.5 to 7 % protein, 5 to 9 % fat and 4.1 to
        // 5.5 % lactose, cow's 2.8 to 4.2 %, 3 to 6 % and 4.2 to 5.2 % (Park et al. 2007; Walstra
        // et al. 2006), each domain a little wider.
        ZELTO_KIND(fProtein_milk, (Domain{0.035, 0.08}), (Domain{0.025, 0.05}), (Domain{0.025, 0.05})),
        ZELTO_KIND(fFat_milk, (Domain{0.03, 0.12}), (Domain{0.02, 0.07}), (Domain{0.02, 0.07})),
        ZELTO_KIND(fLactose_milk, (Domain{0.035, 0.065}), (Domain{0.035, 0.06}), (Domain{0.035, 0.06})),
        // Whole-body protein turnover of adult sheep and cattle is 1.5 to 4 % a day (Lobley 2003),
        // and it sets the maintenance; the larger animal turns over the smaller share, cattle 1.5 to
        // 2.5 %. Past 0.03 a cow of the cattle presets (0.023) needs some 1.3 times the 67 MJ of ME a
        // day they give her, past any breed's, and a dairy herd at its peak eats past 5 % of its
        // weight a day.
        ZELTO_KIND(k_P, (Domain{0.01, 0.04}), (Domain{0.01, 0.03}), (Domain{0.01, 0.03})),
        // Walking costs 2.6 kJ a kg a km on the level (CSIRO Feeding Standards 2007): housed animals
        // walk nothing, grazing ones 2 to 15 km a day, the farthest on range; 0.08 is 30 km. Dairy
        // cows walk between pasture and parlour, up to about 10 km a day in the largest grazing
        // herds; 0.05 is 19 km, and at 30 km a herd at its peak ate past 5 % of its weight a day.
        ZELTO_KIND(al_travel, (Domain{0, 0.08}), (Domain{0, 0.08}), (Domain{0, 0.05})),
    };
    return t;
}

#undef ZELTO_KIND

// The table's domain of an element whose kinds differ: the union of the kinds'.
Domain Union(std::string_view name) {
    const auto at = std::find_if(KindDomains().begin(), KindDomains().end(),
                                 [&](const KindDomain& k) { return name == k.name; });
    if (at == KindDomains().end()) throw std::logic_error("no kind domains for " + std::string(name));
    const KindDomain& k = *at;
    return {std::min({k.sheep.lo, k.beef.lo, k.dairy.lo}), std::max({k.sheep.hi, k.beef.hi, k.dairy.hi})};
}

// A derived value: SetParams works it out again from the parameters, so the one a file holds has no
// effect; it need only be a number a file can hold.
constexpr Domain kDerived = kAmount;

}  // namespace

const std::vector<Field<TAnimalParams>>& AnimalParamsTable() {
    using A = TAnimalParams;
    static const std::vector<Field<A>> t = {
        // Above the kinds' own, a weight is held first to its kind's weight ceiling.
        F("Wb", &A::Wb, Domain{Union("Wb").lo, 1e6}),
        F("Wmx_opt", &A::Wmx_opt, Domain{Union("Wmx_opt").lo, 1e6}),
        // Fat of the live weight, and the newborn's. Newborn lambs and calves carry 2 to 4 %,
        // emaciated adults a few %; none keeps 15 % it cannot give up. At 1 % lambs and calves grew
        // on with 1.2 to 1.3 % of their body fat, below the structural lipid every body holds.
        F("fFmn", &A::fFmn, Domain{0.02, 0.15}),
        // Ewes in condition score 3 carry 20 to 25 % fat, beef cows at 5 to 6 of 9 about as much,
        // dairy cows 15 to 25 %, finished steers about 30 %.
        F("fFmx_opt", &A::fFmx_opt, Domain{0.1, 0.4}),
        // The fattest: obese ewes about 40 %, cows at score 9 of 9 35 to 40 % of the empty body.
        F("fFmx_mx", &A::fFmx_mx, Domain{0.15, 0.5}),
        // Water and ash a kg of protein of the fat-free body: about 3.3 to 3.8 in adult ruminants
        // (73 % water, 21 % protein, 5 % ash), up to 4.8 in the newborn (80 % water). Below 3 the
        // lean is more than a quarter protein, which no animal's is.
        F("W_H2P", &A::W_H2P, Domain{3, 5.5}),
        F("dW_F_mx_mature", &A::dW_F_mx_mature, Union("dW_F_mx_mature")),
        F("mu_Pg", &A::mu_Pg, Union("mu_Pg")),
        F("D_Pg", &A::D_Pg, kDerived),
        F("k_P", &A::k_P, Union("k_P")),
        // At most k_Fd of the fat above the minimum is burnt in a day: the fastest losses, 1 to 1.5
        // kg a day of a cow's 100 kg and 0.1 to 0.15 kg of a ewe's 10, are 1 to 1.5 % of it.
        F("k_Fd", &A::k_Fd, Domain{0.0005, 0.02}),
        // A day lays down at most k_Fg W_P of fat, a ceiling the day's energy binds first. At 0.005
        // a lamb of 5 kg protein could lay down 25 g, below any that fattens; above, the set's own
        // fat ceiling (CheckFatGrowth) holds it, which no set allows past 5.
        F("k_Fg", &A::k_Fg, Domain{0.005, 5}),
        F("al_travel", &A::al_travel, Union("al_travel")),
        // The energy of a kg of body protein and of fat: their heats of combustion, 22 to 25 and 37 to
        // 40 MJ/kg. An animal whose fat costs almost nothing lays down fat without end.
        F("E_P", &A::E_P, Domain{22, 25}),
        F("E_F", &A::E_F, Domain{37, 40}),
        // Efficiencies of ME used for protein and for fat gain: 0.2 to 0.5 and 0.6 to 0.85 measured
        // (ARC 1980; Geay 1984), the biochemical ceiling about 0.85 and 0.9.
        F("Y_Pg", &A::Y_Pg, Domain{0.15, 0.85}),
        F("Y_Fg", &A::Y_Fg, Domain{0.5, 0.9}),
        // Energy of degraded protein and of body fat put to use: fat mobilised for milk is used at
        // about 0.8 to 0.84 (ARC 1980); neither above all of it.
        F("Y_Pd", &A::Y_Pd, Domain{0.5, 1}),
        F("Y_Fd", &A::Y_Fd, Domain{0.6, 1}),
        // Urine's energy a kg of its N: urea alone holds 22.6 MJ (10.5 MJ/kg, 46.7 % N), the other
        // N compounds of urine more; measured about 25 to 35. Below urea's own, urine would carry
        // less energy than the urea in it.
        F("E_UN", &A::E_UN, Domain{22, 45}),
        // The endogenous share of intake in dung: metabolic faecal matter is a few % of intake.
        F("muB", &A::muB, Domain{0, 0.15}, 78),
        // Methane is 2 to 12 % of gross energy eaten (Johnson and Johnson 1995), up to about 18 %
        // of the digestible.
        F("lamCH4ref", &A::lamCH4ref, Domain{0.02, 0.2}),
        // The N share of the microbial matter in dung: microbes are about 10 % N, protein 16 %.
        F("fBN", &A::fBN, Domain{0.03, 0.16}),
        F("Urine_area", &A::Urine_area, Union("Urine_area")),
        F("W_kid_b", &A::W_kid_b, kDerived),
        // The share of pregnancy before the foetus grows at its full rate. Below 1, and held by the
        // conceptus it starts from (CheckConceptus). At term the foetus gains k_foetus W_kid_b a day,
        // k_foetus = ln 2 / (tau_Preg (1 - lam_Preg)): at 0.9 twice the preset's 0.8 (1.2 kg a day
        // for a calf of 50 kg, where real ones gain 0.3 to 0.6), at 0.95 four times.
        F("lam_Preg", &A::lam_Preg, Domain{0, 0.9}),
        F("preg_E_fac", &A::preg_E_fac, kDerived),
        F("k_foetus", &A::k_foetus, kDerived),
        // Tissues of pregnancy besides the foetus: at term the gravid uterus weighs 1.5 to 1.8 times
        // the foetus, and the conceptus uses ME at about 0.13 (ARC 1980), up to 5 times its tissue's
        // cost.
        F("gam_Preg", &A::gam_Preg, Domain{0, 4}),
        F("E_milk_L", &A::E_milk_L, kDerived),
        F("E_milk_solids", &A::E_milk_solids, kDerived),
        // Efficiency of ME used for milk: 0.6 to 0.7 measured (ARC 1980 0.62, NRC 2001 0.64); the
        // top leaves a little over the best measured.
        F("Y_L", &A::Y_L, Domain{0.4, 0.75}),
        // The lactation intake curve's rise and fall about its peak: at 10 it falls to a third by
        // 0.6 and 1.6 times the peak's day, where real intake rises over weeks and falls over months.
        F("Ilact_al_1", &A::Ilact_al_1, Domain{0, 10}),
        F("Ilact_al_2", &A::Ilact_al_2, Domain{0, 10}),
        F("Ilact_mx_sf", &A::Ilact_mx_sf, Union("Ilact_mx_sf")),
        F("dWfd_lact_mx", &A::dWfd_lact_mx, Union("dWfd_lact_mx")),
        F("fProtein_milk", &A::fProtein_milk, Union("fProtein_milk")),
        F("fFat_milk", &A::fFat_milk, Union("fFat_milk")),
        F("rho_milk", &A::rho_milk, kMilkDensity),
        F("fLactose_milk", &A::fLactose_milk, Union("fLactose_milk")),
        // Milk is 90 to 98 % digestible to the young that suckle it.
        F("dig_milk", &A::dig_milk, Domain{0.8, 1}),
        // The reference pasture: temperate pastures hold 10 to 30 % crude protein and 5 to 30 %
        // soluble matter, and are 55 to 85 % digestible, tropical pastures 45 to 55 %. Intake is
        // scaled to its full on the reference, so a reference poorer than any pasture (40 %
        // digestible) has a herd on a real one eat past its kind's most; on a tropical reference a
        // herd on temperate pasture eats more, which a herd's intake ceiling stops past what herds
        // eat.
        F("fP_crit", &A::fP_crit, Domain{0.05, 0.35}),
        F("fS_pas_ref", &A::fS_pas_ref, Domain{0.02, 0.5}),
        F("dig_ref", &A::dig_ref, Domain{0.45, 0.9}, 87),
        // Intake rises as a power of q over these: a digestibility or a pasture mass a small share of
        // the half-intake one gives a power beyond the Single's range.
        F("dig_h", &A::dig_h, Domain{0.2, 1}),
        // Intake rises with the feed's digestibility and the pasture on offer, never falls: a base
        // below 1 turns the response over.
        F("q_dig_I", &A::q_dig_I, Domain{1, 20}),
        // Intake of grazing animals levels off at 1,000 to 3,000 kg DM/ha on offer (450 to 1,350 kg
        // C); the availability response is scaled within that, its reference mass no sparser than
        // where intake levels off (at 200 kg C a herd on fuller pasture ate past its kind's most),
        // and no fuller (past it the herd eats its full only on pasture no grazing trial offers).
        // How fast intake rises to its most, CheckPastureResponse.
        F("Wpas_ref_I", &A::Wpas_ref_I, Domain{450, 1350}),
        F("Wpas_h_I", &A::Wpas_h_I, Domain{100, 2000}),
        F("q_pas_I", &A::q_pas_I, Domain{1, 20}),
        // The shape of intake's rise with age to its full at intake_days_mx: at 1 a young eats a
        // seventh of its full intake a fourteenth of the way (a week of 100 days) and over a third a
        // fifth of the way, as fast as the fastest lambs and calves take to solid feed; below 1
        // faster, and at 0 in full from birth, which put lambs past 7 % of their weight a day.
        F("intake_days_sf", &A::intake_days_sf, Domain{1, 10}),
        // Pasture given up for each kg of supplement: 0.2 to 1 measured.
        F("gam_sub", &A::gam_sub, kFraction),
        F("fF_mn", &A::fF_mn, kFraction),
        // Shares of the pasture trampled.
        F("tf_f_1", &A::tf_f_1, kFraction),
        F("tf_f_2", &A::tf_f_2, kFraction),
        // A cow urinates 8 to 12 times a day, a sheep 10 to 20.
        F("Urine_events", &A::Urine_events, Domain{1, 40}),
        F("tau_Preg", &A::tau_Preg, Union("tau_Preg")),
        F("n_foetus", &A::n_foetus, Union("n_foetus")),
        F("Ilact_dymx", &A::Ilact_dymx, Union("Ilact_dymx")),
        F("Flact_dy0", &A::Flact_dy0, Union("Flact_dy0")),
        F("lact_days", &A::lact_days, Union("lact_days")),
        // Lambs and calves eat as adults do once weaned, at 2 to 10 months.
        F("intake_days_mx", &A::intake_days_mx, Domain{60, 300}),
        // Stocking densities of the trampling points, animals/ha: mob grazing puts thousands of sheep
        // on a hectare for a day.
        F("tf_sd_1", &A::tf_sd_1, Domain{1, 10000}),
        F("tf_sd_2", &A::tf_sd_2, Domain{0, 10000}),
        // Its carbon and N are worked out again from the milk's composition; the model uses no other.
        F("fNu_milk", &A::fNu_milk, kDerived),
    };
    return t;
}

Domain AnimalParamDomain(std::string_view name, int core) {
    for (const KindDomain& k : KindDomains())
        if (name == k.name) return k.Of(core);
    for (const auto& f : AnimalParamsTable())
        if (name == f.name) return f.domain;
    throw std::logic_error("no animal parameter " + std::string(name));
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
    // ceiling and its foetus takes it past: then at the birth weight it grows to.
    const double body = most.protein + most.water + most.fat;
    const char* at = body > c.liveWeight ? "Wmx_opt" : "Wb";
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
// sd1) / (f1 sd2 - f2 sd1), b = f1 a / (sd1 (a - f1)). Both must be above 0 (the denser point trampling
// more, but less than in proportion to its density), else there is no such curve: two points at one
// density give 0/0 on every day the animals graze. Trampling too slight to count (f1 f2 below 1e-5)
// has none. Held in double precision, near the exact curve, and in single precision, as the day
// works it: two points with no curve between them may leave a - f1 a hair above 0 in one and 0 in
// the other, and a set let through on the hair gave the day an infinite slope and a trampling of
// NaN.
template <typename Real>
bool TramplingCurve(const model::TAnimalParams& p) {
    const Real sd1 = static_cast<Real>(p.tf_sd_1), sd2 = static_cast<Real>(p.tf_sd_2);
    const Real f1 = p.tf_f_1, f2 = p.tf_f_2;
    const Real a = f1 * f2 * (sd2 - sd1) / (f1 * sd2 - f2 * sd1);
    const Real b = f1 * a / (sd1 * (a - f1));
    return a > 0 && b > 0 && std::isfinite(a) && std::isfinite(b);
}

void CheckTrampling(XmlNode params, const model::TAnimalParams& p) {
    if (p.tf_f_1 * p.tf_f_2 < 1e-5f) return;
    if (TramplingCurve<double>(p) && TramplingCurve<model::Single>(p)) return;
    const auto v = [&](const char* name, float value) { return NamedValue(params, name, value); };
    Refuse(
        PathOf(params, "tf_sd_2"),
        ValueText(p.tf_sd_2) + " animals/ha with " + v("tf_f_2", p.tf_f_2) + " and the first point " +
            v("tf_sd_1", static_cast<float>(p.tf_sd_1)) + " and " + v("tf_f_1", p.tf_f_1) +
            " give no trampling curve rising from 0 through both: its most a = f1 f2 (sd2 - sd1) / (f1 sd2 - "
            "f2 sd1) and its slope f1 a / (sd1 (a - f1)) must both be above 0, the second point above the "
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

std::string PercentText(double share) {
    char t[32];
    std::snprintf(t, sizeof t, "%.3g %%", share * 100);
    return t;
}

std::string EndText(double v) {
    char t[32];
    std::snprintf(t, sizeof t, "%.9g", v);
    return t;
}

// The set's kind as a refusal names it.
std::string KindText(XmlNode set, int core) {
    return std::string(model::AnimalCeilings(core).kind) + ", the set's kind (" +
           NamedValue(set, kCoreAnimalType.name, static_cast<float>(core)) + ")";
}

// Protein grows fastest at W_Pmx / e, W_Pmx D_Pg / e a day, and its water W_H2P times that: the lean
// body Wmx_opt (1 - fFmx_opt) mu_Pg / (e ln(W_Pmx / W_Pb)) a day, which grows with the mature weight
// at one rate mu_Pg. Fat laid down with it is at most the fattest share fFmx_mx of the gain, so the
// body grows at most lean / (1 - fFmx_mx) a day: the presets' young and sets mature at up to 160 kg
// (sheep) and 1,300 kg (cattle), fed all they eat, came to 0.88 to 0.95 of it over their fastest 30
// days. Past what the fastest growing animals of the kind keep over a month (model::SpanGainCeilings)
// the set grows animals no farm has, and its runs would stop on them.
void CheckGrowthRate(XmlNode set, XmlNode params, const model::TAnimalParams& p, int core) {
    const double e = std::exp(1.0);
    const double lean = static_cast<double>(p.W_Pmx) * (1 + static_cast<double>(p.W_H2P)) * p.D_Pg / e;
    const double body = lean / (1 - static_cast<double>(p.fFmx_mx));
    const double most = model::SpanGainCeilings(core).growing;
    if (body <= most) return;
    const auto v = [&](const char* name, float value) { return NamedValue(params, name, value); };
    Refuse(PathOf(params, "mu_Pg"),
           ValueText(p.mu_Pg) + " a day, with " + v("Wmx_opt", p.Wmx_opt) + ", " + v("fFmx_opt", p.fFmx_opt) +
               ", " + v("Wb", p.Wb) + " and " + v("fFmn", p.fFmn) +
               ", grows the lean body at up to Wmx_opt (1 - fFmx_opt) mu_Pg / (e ln(W_Pmx / W_Pb)) = " +
               ValueText(static_cast<float>(lean)) + " kg a day, and the body with its fat at up to " +
               ValueText(static_cast<float>(body)) + " kg a day (with " + v("fFmx_mx", p.fFmx_mx) +
               "), past the " + EndText(most) + " kg a day the fastest growing " +
               model::AnimalCeilings(core).kind + " keep over a month (" + KindText(set, core) + ")");
}

// Each value the set gives of a parameter whose kinds differ is held to the domain of the set's own
// kind (a value the set leaves out keeps the model's default, which is not the set's to answer for).
void CheckKindDomains(XmlNode set, XmlNode params, const model::TAnimalParams& p, int core) {
    for (const KindDomain& k : KindDomains()) {
        if (Child(params, k.name) == nullptr) continue;
        const double value = k.value(p);
        const Domain d = k.Of(core);
        const bool whole = value == std::trunc(value);
        if (InDomain(value, d, !whole)) continue;
        Refuse(PathOf(params, k.name), (whole ? EndText(value) : ValueText(static_cast<float>(value))) +
                                           " is not within " + EndText(d.lo) + ".." + EndText(d.hi) +
                                           ", the domain for " + KindText(set, core));
    }
}

// The model lays fat down from the least towards the optimum and past it towards the most: an
// optimum not above the least, or a most not above the optimum, is no animal's and turns the fat
// limits over.
void CheckFatOrder(XmlNode params, const model::TAnimalParams& p) {
    for (const auto& [name, value, below, belowValue] :
         {std::tuple{"fFmx_opt", p.fFmx_opt, "fFmn", p.fFmn},
          std::tuple{"fFmx_mx", p.fFmx_mx, "fFmx_opt", p.fFmx_opt}})
        if (!(value > belowValue))
            Refuse(PathOf(params, name),
                   ValueText(value) + " is not above " + NamedValue(params, below, belowValue) +
                       ": the fat fractions of an animal rise from fFmn at birth to fFmx_opt "
                       "in optimum condition and fFmx_mx at the most");
}

// Pasture mass, kg C/ha, past which no grazing trial finds intake still rising: sheep and cattle
// eat their most from 1,000 to 3,000 kg DM/ha on offer (450 to 1,350 kg C), and the cattle presets
// reach 90 % of it at 1,707 kg C (3,800 kg DM).
constexpr double kMostPastureToLevelOff = 2000;

// Intake of pasture rises with the mass W on offer as q / (1 + q), q = q_pas_I^(W / Wpas_h_I), and
// reaches 90 % of its most where q is 9: W = Wpas_h_I ln 9 / ln q_pas_I. A response that levels off
// only past any pasture a farm grows (a slow base, a long scale) has a herd eat on sparse pasture
// nearly what it eats on the fullest, past its kind's most when the herd is at its peak.
void CheckPastureResponse(XmlNode params, const model::TAnimalParams& p) {
    const double levelsOff = static_cast<double>(p.Wpas_h_I) * std::log(9.0) / std::log(p.q_pas_I);
    if (levelsOff <= kMostPastureToLevelOff) return;
    Refuse(PathOf(params, "Wpas_h_I"),
           ValueText(p.Wpas_h_I) + " kg C/ha with " + NamedValue(params, "q_pas_I", p.q_pas_I) +
               " has intake reach 90 % of its most " +
               (std::isfinite(levelsOff)
                    ? "only at Wpas_h_I x ln 9 / ln q_pas_I = " + ValueText(static_cast<float>(levelsOff)) +
                          " kg C/ha of pasture"
                    : std::string("on no pasture (ln q_pas_I is 0)")) +
               ", past the " + EndText(kMostPastureToLevelOff) +
               " kg C/ha by which the intake of grazing animals levels off");
}

// Share of the young's birth weight a conceptus may start from. A foetus of cattle or sheep reaches
// a twentieth of its birth weight only about half-way through pregnancy (a calf some 2 kg at 140
// days, a lamb some 0.25 kg at 75); the preset's 0.8 starts from 3.1 %.
constexpr double kMostConceptusShare = 0.05;

// A pregnancy starts from a conceptus of W_kid_b exp(-k_foetus tau_Preg) = W_kid_b
// 2^(-1 / (1 - lam_Preg)) and grows it to W_kid_b by birth.
void CheckConceptus(XmlNode params, const model::TAnimalParams& p) {
    const double share = std::exp(-static_cast<double>(p.k_foetus) * p.tau_Preg);
    if (share <= kMostConceptusShare) return;
    Refuse(PathOf(params, "lam_Preg"),
           ValueText(p.lam_Preg) +
               " starts each pregnancy with a conceptus of W_kid_b x 2^(-1 / (1 - lam_Preg)) = " +
               ValueText(static_cast<float>(p.W_kid_b * share)) + " kg, " + PercentText(share) +
               " of the young's birth weight W_kid_b of " + ValueText(p.W_kid_b) + " kg (from " +
               NamedValue(params, "Wb", p.Wb) + " and " +
               NamedValue(params, "n_foetus", static_cast<float>(p.n_foetus)) + "), past the " +
               EndText(kMostConceptusShare * 100) +
               " % a foetus reaches only half-way through its pregnancy");
}

// Most a young at birth, and a whole litter, weigh of their dam's mature weight. A calf is born at
// about 6 to 12 % of its dam's weight (a Dexter's 18 kg of 300, a Holstein's 45 of 650), twins
// together up to about 15 %; a single lamb at about 10 % of its dam's, twins and triplets together
// up to 25 to 30 % in the prolific breeds (Romanov, Finnsheep). Past these the young of the set
// outweigh what any dam carries, and on farms with a breeding herd soon their dams.
struct BirthShare {
    double young, litter;
};
constexpr BirthShare kSheepBirthShare{0.15, 0.3}, kCattleBirthShare{0.15, 0.2};

// The birth weight each young of the set is born at, as a refusal names it.
std::string EachYoungText(const model::TAnimalParams& p) {
    return ValueText(p.Wb) +
           " kg gives each young W_kid_b = 2 Wb / (n_foetus + 1) = " + ValueText(p.W_kid_b) + " kg";
}

void CheckBirthShare(XmlNode set, XmlNode params, const model::TAnimalParams& p, int core) {
    const BirthShare most = core == atCattle || core == atDairy ? kCattleBirthShare : kSheepBirthShare;
    const double young = p.W_kid_b, litter = young * p.n_foetus;
    const double youngShare = young / p.Wmx_opt, litterShare = litter / p.Wmx_opt;
    if (youngShare <= most.young && litterShare <= most.litter) return;
    const bool one = youngShare > most.young;
    const auto v = [&](const char* name, float value) { return NamedValue(params, name, value); };
    Refuse(PathOf(params, "Wb"),
           EachYoungText(p) +
               " and the litter n_foetus x W_kid_b = " + ValueText(static_cast<float>(litter)) + " kg (" +
               v("n_foetus", static_cast<float>(p.n_foetus)) + "), " +
               PercentText(one ? youngShare : litterShare) + " of the mature weight " +
               v("Wmx_opt", p.Wmx_opt) + ", past the " + PercentText(one ? most.young : most.litter) +
               (one ? " a young" : " a litter") + " weighs at most of its dam's for " + KindText(set, core));
}

// What a newborn weighs, kg: lambs of large litters of the smallest breeds from about 1 kg, single
// lambs of the heaviest breeds up to 8 or 9 kg; twin calves of the smallest breeds (Dexter, Vechur)
// from about 12 kg, single calves of the heaviest (double-muscled Belgian Blue, Chianina) up to 70
// or 75 kg. A set whose young are born outside them bears young no dam has, however its mature
// weight stands to them (CheckBirthShare).
constexpr Domain kSheepNewborn{1, 9}, kCattleNewborn{12, 75};

void CheckNewbornWeight(XmlNode set, XmlNode params, const model::TAnimalParams& p, int core) {
    const Domain newborn = core == atCattle || core == atDairy ? kCattleNewborn : kSheepNewborn;
    if (p.W_kid_b >= newborn.lo && p.W_kid_b <= newborn.hi) return;
    Refuse(PathOf(params, "Wb"), EachYoungText(p) + " (" +
                                     NamedValue(params, "n_foetus", static_cast<float>(p.n_foetus)) +
                                     "), outside the " + EndText(newborn.lo) + ".." + EndText(newborn.hi) +
                                     " kg a newborn weighs for " + KindText(set, core));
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
    CheckWeightCeiling(set, params, a.Params(), core);
    CheckGrowth(params, a.Params());
    CheckTrampling(params, a.Params());
    CheckKindDomains(set, params, a.Params(), core);
    CheckFatOrder(params, a.Params());
    CheckConceptus(params, a.Params());
    CheckPastureResponse(params, a.Params());
    CheckBirthShare(set, params, a.Params(), core);
    CheckNewbornWeight(set, params, a.Params(), core);
    CheckGrowthRate(set, params, a.Params(), core);
    SetFirstName(a.Names(), setName);
    a.SetCoreAnimalType(core);
    animal.Assign(&a);
    return 0;
}

}  // namespace app
