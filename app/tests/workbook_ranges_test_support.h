#pragma once
// A results workbook held to the physical range of each of its columns, as the export's own table
// gives them (ExportColumnSpecs): every value of every sheet but the Info sheet is found under its
// column's title where the sheet writers place it, and must lie within that column's range. A value
// under no title the table knows, a sheet the table does not know and a value that is not finite
// are faults too. Reads the cells once; cheap next to the run that wrote them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/excel_export.h"
#include "app/tests/batch_model_test_support.h"
#include "model/animal.h"
#include "model/sim.h"
#include "platform/rtl/dates.h"

namespace app::testing {

// What the ranges need to know of the run that wrote the workbook.
struct TRangeFacts {
    double firstDay = 0, lastDay = 0;
    // The pores of soil layers 1..32 of each paddock the run implements (entry 0 is layer 1), by
    // paddock number.
    std::map<int, std::vector<double>> pores;
    // The most of each part of an animal's body (TColumnRange::BodyPart: live weight, protein,
    // water, fat, kg) the set of each animal system the run has allows, by system number.
    std::map<int, std::array<double, 4>> bodies;
    // The most of one feed an animal of each animal system the run has eats a day, kg DM, by system
    // number.
    std::map<int, double> feeds;
    // The ceilings of the run's kind of animal, and what the milk columns write for a litre of milk
    // (the solids and N of animal system 1's milk, their scale factors).
    model::TAnimalCeilings ceilings = model::kSheepCeilings;
    double milkSolids = 0, milkN = 0;
};

// The ends of an animal's body its set allows (model::MostBody), by TColumnRange::BodyPart.
inline std::array<double, 4> BodyEnds(const model::TAnimalParams& a) {
    const model::TBodyEnds b = model::MostBody(a);
    return {b.liveWeight, b.protein, b.water, b.fat};
}

// The most of one feed an animal of the set eats a day, kg DM, as the export's table derives it: the
// largest reference intake of the set's table (or its mature Imx_pas_ref), times the larger of 1
// and the lactation factor's peak Ilact_mx_sf, the digestibility response at its largest over a
// digestibility of 0, of 1 and of each supplement's own, the pasture response's ceiling fn_Ipas_mx,
// and 2.2222 kg of dry matter a kg of carbon. Pregnancy adds nothing: its factor on the capacity
// sees a pregnancy requirement of 0, the day's limits being taken before its requirements.
inline double FeedEnd(const model::TQXanimal& animal) {
    const model::TAnimalParams& p = animal.Params();
    const model::TAnimalI_Wref& table = animal.I_Wref();
    double reference = table.Imx_pas_ref;
    for (const model::Single v : table.arr_I_pas_ref) reference = std::max(reference, static_cast<double>(v));
    double digestibility = 0;
    for (const double d :
         {0.0, 1.0, static_cast<double>(animal.Conc().digTot), static_cast<double>(animal.MR().digTot),
          static_cast<double>(animal.Forage().digTot)})
        digestibility =
            std::max(digestibility, static_cast<double>(animal.fn_I_dig_sf(static_cast<float>(d))));
    return reference * std::max(1.0, static_cast<double>(p.Ilact_mx_sf)) * digestibility * p.fn_Ipas_mx *
           2.2222;
}

// The pores of a layer are what its bulk density leaves of its volume against the density of the
// soil's particles (2650 kg/m³); worked out here from the soil the paddock was given, not from the
// water model's own saturated contents.
inline TRangeFacts RangeFacts(const model::TQXsim& sim) {
    TRangeFacts f;
    f.firstDay = std::trunc(sim.FDates.dt_start);
    f.lastDay = std::trunc(sim.FDates.dt_end);
    for (int p = 1; p <= model::kMaxPaddocks; ++p) {
        if (!sim.GetImplementPaddock(p)) continue;
        std::vector<double>& layers = f.pores[p];
        const model::TSoilParams& soil = sim.Paddocks[p]->Water().SoilParams();
        for (int l = 1; l <= model::kMaxLayers; ++l)
            layers.push_back(1 - static_cast<double>(soil.BD[l]) / 2650);
    }
    f.ceilings = model::AnimalCeilings(sim.Core());
    f.milkSolids = sim.Animals[1]->Params().fMilkSolids;
    f.milkN = sim.Animals[1]->Params().fNu_milk[model::elN];
    for (int n = 1; n <= model::kAnimalSystems; ++n)
        if (sim.Animals[n]) {
            f.bodies[n] = BodyEnds(sim.Animals[n]->Params());
            f.feeds[n] = FeedEnd(*sim.Animals[n]);
        }
    return f;
}

struct TRangeFault {
    std::string sheet, column, where;  // where: the row, and its day, year, month or day of the year
    double value = 0;
    std::string range;
    std::string Text() const {
        std::ostringstream o;
        o.precision(9);
        o << "'" << sheet << "' " << where << ", column \"" << column << "\": " << value << " is outside "
          << range;
        return o.str();
    }
};

struct TRangeReport {
    long long values = 0;   // values checked
    long long columns = 0;  // value columns checked (a statistics block has eight, and its days)
    std::map<std::string, long long> valuesBySheet;  // values checked, by sheet
    std::vector<TRangeFault> faults;
    // The first few faults, one a line ("" for none).
    std::string Text(std::size_t most = 6) const {
        std::string t;
        for (std::size_t i = 0; i < faults.size() && i < most; ++i) t += faults[i].Text() + "\n";
        if (faults.size() > most) t += "... " + std::to_string(faults.size() - most) + " more\n";
        return t;
    }
};

namespace ranges_detail {

// A range's ends for one value: the table's, widened for the days a block adds up.
struct Ends {
    double lo, hi;
    double leastPositive = 0;  // a value above 0 is at least this (0: any)
    // Whether v lies within them. The model's values are Singles, so an end other than 0 holds to a
    // Single's precision (a few units in its last place); 0, and the ends of dates, hold exactly.
    bool Hold(double v, bool exact) const {
        if (!std::isfinite(v)) return false;
        const auto loose = [&](double end, double towards) {
            return exact || end == 0 || !std::isfinite(end) ? end : end + towards * std::fabs(end) * 0x1p-20;
        };
        if (v > 0 && v < loose(leastPositive, -1)) return false;
        return v >= loose(lo, -1) && v <= loose(hi, +1);
    }
};

inline Ends Widen(double lo, double hi, int kind) {
    const double days = kind == exAnnual ? 366 : kind == exMonthly ? 31 : 1;
    return {std::min(lo, lo * days), std::max(hi, hi * days)};
}

inline std::string EndsText(const Ends& e) {
    std::ostringstream o;
    o.precision(9);
    if (e.leastPositive > 0) o << "0, or ";
    o << (e.leastPositive > 0 ? e.leastPositive : e.lo) << ".." << e.hi;
    return o.str();
}

inline std::string DayText(double day) {
    const rtl::DateParts p = rtl::DecodeDate(day);
    char t[16];
    std::snprintf(t, sizeof t, "%04d-%02d-%02d", p.year, p.month, p.day);
    return t;
}

inline std::optional<double> Number(const office::Variant& v) {
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<int16_t>(&v)) return *i;
    if (const auto* t = std::get_if<office::DateValue>(&v)) return t->day;
    return std::nullopt;
}

inline std::string Text(const office::VariantArray& cells, int r, int c) {
    if (r < 0 || c < 0 || r >= cells.Rows() || c >= cells.Cols()) return {};
    const office::Variant& v = cells.At(r, c);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* t = std::get_if<office::DateValue>(&v)) return DayText(t->day);
    if (const auto n = Number(v)) {
        std::ostringstream o;
        o << *n;
        return o.str();
    }
    return {};
}

// "Pdk 4, data" → 4 for the stem "Pdk " and the end ", data"; 0 when the name has no such number.
inline int NumberBetween(std::string_view name, std::string_view stem, std::string_view end) {
    if (name.size() <= stem.size() + end.size() || name.substr(0, stem.size()) != stem ||
        name.substr(name.size() - end.size()) != end)
        return 0;
    const std::string_view digits = name.substr(stem.size(), name.size() - stem.size() - end.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    return std::stoi(std::string(digits));
}

class SheetCheck {
public:
    SheetCheck(const TSheetCells& sheet, const TRangeFacts& facts, TRangeReport& report)
        : sheet_(sheet),
          cells_(sheet.cells),
          facts_(facts),
          report_(report),
          claimed_(static_cast<std::size_t>(cells_.Rows()) * static_cast<std::size_t>(cells_.Cols()), 0) {}

    // Holds every block of the sheet to its column's range; false for a sheet the table does not know.
    bool Run() {
        const std::vector<TColumnSpec> specs = ExportColumnSpecs();
        const std::string& name = sheet_.name;
        TColumnGroup group;
        if (name == "Whole farm GHG balance" || NumberBetween(name, "GHG balance, Pdk ", ", summary") > 0)
            group = TColumnGroup::GHG;
        else if (name == "All animals" || name == "Animal, summary" ||
                 NumberBetween(name, "Animal ", ", data") > 0 ||
                 NumberBetween(name, "Animal ", ", summary") > 0) {
            group = TColumnGroup::Animal;
            animal_ = std::max(NumberBetween(name, "Animal ", ", data"),
                               NumberBetween(name, "Animal ", ", summary"));
        } else if (name == "Whole farm" || name == "Whole farm summary" ||
                   NumberBetween(name, "Pdk ", ", data") > 0 || NumberBetween(name, "Pdk ", ", summary") > 0)
            group = TColumnGroup::Paddock;
        else
            return LayerSheet(specs);
        // Titles stand in the first three rows: a daily or annual block's above its values, a
        // statistics block's above its headings.
        for (int r = 0; r < std::min(3, cells_.Rows()); ++r)
            for (int c = 0; c < cells_.Cols(); ++c) {
                const auto* title = std::get_if<std::string>(&cells_.At(r, c));
                if (title == nullptr) continue;
                for (const TColumnSpec& s : specs) {
                    const bool dates = s.group == TColumnGroup::DateColumns && s.kind == exDaily;
                    if (s.group != group && !dates) continue;
                    const std::string_view t = *title;
                    if (t == s.title ||
                        (s.slotCurves && t.size() > std::string_view(s.title).size() + 2 &&
                         t.substr(0, std::string_view(s.title).size() + 2) == std::string(s.title) + ": ")) {
                        Block(s, r, c, specs);
                        break;
                    }
                }
            }
        Unclaimed();
        return true;
    }

private:
    bool LayerSheet(const std::vector<TColumnSpec>& specs) {
        for (const TColumnSpec& s : specs) {
            if (s.group != TColumnGroup::Layer) continue;
            const std::string stem = std::string(s.title) + ", ";
            const std::string& name = sheet_.name;
            int paddock = -1;
            if (name == stem + "whole farm")
                paddock = 0;
            else if (const int p = NumberBetween(name, stem + "pdk ", ""); p > 0)
                paddock = p;
            if (paddock < 0) continue;
            int layer = 0;
            for (int c = 0; c < cells_.Cols() && cells_.Rows() > 2; ++c) {
                const auto* title = std::get_if<std::string>(&cells_.At(2, c));
                if (title == nullptr) continue;
                bool dateColumn = false;
                for (const TColumnSpec& d : specs)
                    if (d.group == TColumnGroup::DateColumns && d.kind == exDaily && *title == d.title) {
                        Column(d, *title, exDaily, 2, c, {});
                        dateColumn = true;
                    }
                if (dateColumn) continue;
                ++layer;
                Column(s, *title, exDaily, 2, c, Pores(paddock, layer));
            }
            Unclaimed();
            return true;
        }
        return false;
    }

    // The pores of a layer of the paddock; of the whole farm, the most any paddock's layer has
    // (its values are the paddocks' mean weighted by their areas).
    std::optional<double> Pores(int paddock, int layer) const {
        std::optional<double> most;
        for (const auto& [p, layers] : facts_.pores) {
            if ((paddock != 0 && p != paddock) || layer < 1 || layer > static_cast<int>(layers.size()))
                continue;
            const double v = layers[static_cast<std::size_t>(layer - 1)];
            most = most ? std::max(*most, v) : v;
        }
        return most;
    }

    void Block(const TColumnSpec& s, int r0, int c0, const std::vector<TColumnSpec>& specs) {
        const std::string title = Text(cells_, r0, c0);
        if (s.kind == exDaily || s.kind == exAnnual) {
            Column(s, title, s.kind, r0, c0, {});
            return;
        }
        // Statistics: a heading row, then a month or a day of the year a row with eight statistics.
        const int rows = s.kind == exMonthly ? 12 : 365;
        if (s.kind == exDayOfYear)
            for (const TColumnSpec& d : specs)
                if (d.group == TColumnGroup::DateColumns && d.kind == exDayOfYear)
                    Column(d, d.title, exDayOfYear, r0 + 1, c0, {}, rows);
        for (int c = c0 + 1; c <= c0 + 8; ++c)
            Column(s, title + " (" + Text(cells_, r0 + 1, c) + ")", s.kind, r0 + 1, c, {}, rows);
    }

    // The values below row `above` in column c (the next `rows` of them, or all), held to the range.
    void Column(const TColumnSpec& s, const std::string& title, int kind, int above, int c,
                std::optional<double> pores, int rows = -1) {
        ++report_.columns;
        const int last = rows < 0 ? cells_.Rows() - 1 : std::min(cells_.Rows() - 1, above + rows);
        const Ends e = EndsOf(s.range, kind, pores);
        for (int r = above + 1; r <= last; ++r) {
            const std::optional<double> v = Number(cells_.At(r, c));
            if (!v) continue;
            Claim(r, c);
            ++report_.values;
            ++report_.valuesBySheet[sheet_.name];
            if (e.Hold(*v, s.group == TColumnGroup::DateColumns)) continue;
            report_.faults.push_back({sheet_.name, title, Where(kind, above, r, c), *v, EndsText(e)});
        }
    }

    Ends EndsOf(const TColumnRange& range, int kind, std::optional<double> pores) const {
        switch (range.kind) {
            case TColumnRange::Fixed: {
                Ends e = Widen(range.lo, range.hi, kind);
                // A sum or a statistic of days may lie anywhere between 0 and the least a day holds.
                if (kind == exDaily) e.leastPositive = range.leastPositive;
                return e;
            }
            case TColumnRange::LayerPores:
                // A layer no paddock has holds nothing.
                return pores ? Widen(range.lo * *pores, range.hi * *pores, kind) : Ends{0, 0};
            case TColumnRange::RunDays: return {facts_.firstDay, facts_.lastDay};
            case TColumnRange::RunYears:
                return {static_cast<double>(rtl::DecodeDate(facts_.firstDay).year),
                        static_cast<double>(rtl::DecodeDate(facts_.lastDay).year)};
            case TColumnRange::AnimalBody: {
                // A system the run has not set holds nothing; all animals, at most the heaviest.
                double most = 0;
                for (const auto& [n, ends] : facts_.bodies)
                    if (animal_ == 0 || n == animal_) most = std::max(most, ends[range.body]);
                // A part of the body weighs no more than the whole.
                return Widen(0, std::min(most, facts_.ceilings.liveWeight), kind);
            }
            case TColumnRange::AnimalFeed: {
                double most = 0;
                for (const auto& [n, end] : facts_.feeds)
                    if (animal_ == 0 || n == animal_) most = std::max(most, end);
                return Widen(0, std::min(most, facts_.ceilings.intake), kind);
            }
            case TColumnRange::AnimalIntake: return Widen(0, facts_.ceilings.intake, kind);
            case TColumnRange::AnimalMilk: {
                const double perLitre = range.milk == TColumnRange::Solids     ? facts_.milkSolids
                                        : range.milk == TColumnRange::Nitrogen ? facts_.milkN
                                                                               : 1;
                return Widen(0, facts_.ceilings.milk * perLitre, kind);
            }
            case TColumnRange::Unset: break;
        }
        // No range: nothing is inside it.
        return {1, 0};
    }

    // The row, and what names it: the date of a daily row, the year of an annual one, the month
    // or day of the year of a statistic.
    std::string Where(int kind, int above, int r, int c) const {
        std::string w = "row " + std::to_string(r + 1);
        std::string what;
        if (kind == exDaily) {
            // The date of the nearest block to the left that carries the dates.
            for (int d = c; d >= 0 && what.empty(); --d)
                if (std::holds_alternative<office::DateValue>(cells_.At(r, d))) what = Text(cells_, r, d);
        } else if (kind == exAnnual) {
            what = Text(cells_, r, 0);
        } else {
            // A statistics block's first column holds the month or the day of the year.
            int c0 = c;
            while (c0 > 0 && !Text(cells_, above, c0).empty() && Text(cells_, above, c0) != "Day of year")
                --c0;
            what = Text(cells_, r, c0);
        }
        return what.empty() ? w : w + " (" + what + ")";
    }

    void Claim(int r, int c) { claimed_[static_cast<std::size_t>(r) * cells_.Cols() + c] = 1; }

    void Unclaimed() {
        for (int r = 0; r < cells_.Rows(); ++r)
            for (int c = 0; c < cells_.Cols(); ++c) {
                if (claimed_[static_cast<std::size_t>(r) * cells_.Cols() + c]) continue;
                if (const std::optional<double> v = Number(cells_.At(r, c)))
                    report_.faults.push_back({sheet_.name, "(none)",
                                              "row " + std::to_string(r + 1) + ", column " +
                                                  office::ColumnLetters(c + 1) +
                                                  " under no title of the table",
                                              *v, "no range"});
            }
    }

    const TSheetCells& sheet_;
    const office::VariantArray& cells_;
    const TRangeFacts& facts_;
    TRangeReport& report_;
    std::vector<char> claimed_;
    int animal_ = 0;  // the animal system of an animal sheet; 0 for all animals
};

}  // namespace ranges_detail

// Whether a run stopped on a day ("Stopped on <date>: <error>") says what went wrong: a model error
// names the quantity it found impossible, so the stop is a refusal of the value; a floating-point
// flag the day raised ("Floating point overflow in the simulated day") names nothing, and leaves the
// user no element to mend.
inline bool StopNamesItsQuantity(const std::string& message) {
    const std::size_t colon = message.find(": ");
    const std::string error = colon == std::string::npos ? message : message.substr(colon + 2);
    for (const char* nameless :
         {"Floating point overflow", "Floating point division by zero", "Invalid floating point operation"})
        if (error.rfind(nameless, 0) == 0) return false;
    return !error.empty();
}

// Every value of the workbook's sheets (the Info sheet's texts aside) against its column's range.
inline TRangeReport CheckRanges(const TBookCells& book, const TRangeFacts& facts) {
    TRangeReport report;
    for (const TSheetCells& sheet : book) {
        if (sheet.name == "Info") continue;
        if (!ranges_detail::SheetCheck(sheet, facts, report).Run())
            report.faults.push_back(
                {sheet.name, "(none)", "the sheet", 0, "a sheet the table does not know"});
    }
    return report;
}

// The run's workbook exported whole, saved as `book`, read back and held to the ranges of the run
// that wrote it; what kept it from being written goes to `problem`, with an empty report.
inline TRangeReport ExportedRanges(TBatchRunner& runner, const std::string& file, const TRunOutcome& outcome,
                                   const std::filesystem::path& book, std::string& problem) {
    if (!runner.Model().ExportResults(file, TExportChoices{true, true, true, true, true, 1}, outcome)) {
        problem = "not exported: " + runner.Model().ExportNote();
        return {};
    }
    runner.Model().SaveWorkbook(book.string());
    return CheckRanges(ReadBook(book), RangeFacts(runner.Model().Sim()));
}

}  // namespace app::testing
