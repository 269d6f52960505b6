// Fuzz target of the climate-workbook import over worksheets of every size: the bytes describe a
// worksheet (heading rows, a run of daily rows up to past the climate store's 54,900 days, its
// first date across 1901 and 2099, how the dates are written, which values are constant) and then
// edits of single cells (empty, missing-value marks, non-finite and huge numbers, text, booleans,
// error values, dates out of order). The sheet is built in memory and read with the default column
// map. Besides crashes and sanitizer reports, the faults looked for are a refusal that does not say
// why and an accepted climate holding a day no SILO file could give: a value that is not finite,
// rain or radiation below 0, or more days than the store takes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/excel_climate.h"
#include "app/options.h"
#include "model/climate.h"
#include "platform/office/workbook.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/format_settings.h"

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    unsigned Byte() { return at_ < size_ ? data_[at_++] : 0; }
    unsigned Word() { return Byte() | (Byte() << 8); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

constexpr int kColumns = 8;  // date, rain, Tmn, Tmx, radiation, VP, wind speed, CO2

office::Variant DateCell(double day, unsigned kind, const rtl::FormatSettings& fs) {
    switch (kind % 3) {
        case 0: return office::DateValue{day};
        case 1: return day;
        default: return rtl::DateToStr(day, fs);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const rtl::FormatSettings fs = rtl::FormatSettings::Invariant();
    Bytes in(data, size);
    const unsigned flags = in.Byte();
    const int headings = static_cast<int>(in.Byte() | ((in.Byte() & 0x3) << 8));  // 0..1023
    // Up to 57,343 days: past both the run's 54,900 rows and the store's 54,900 days. Small sheets
    // are chosen as often as large ones (which take a second each), and the sizes around the
    // bounds as often as any.
    const unsigned scale = in.Byte(), count = in.Word();
    int days = 0;
    switch (scale % 4) {
        case 0: days = static_cast<int>(count % 64); break;
        case 1: days = static_cast<int>(count % 8192); break;
        case 2: days = 54880 + static_cast<int>(count % 40); break;
        default: days = static_cast<int>(count % 57344); break;
    }
    // From 1 January 1890 over some four centuries: across 1901 and past 2099.
    const double first = rtl::EncodeDate(1890, 1, 1) + static_cast<double>(in.Word()) * 2.5;
    const int rows = headings + days;
    if (rows == 0) return 0;

    office::Application excel;
    office::Worksheet& sheet = excel.GetWorkbooks().Add().Worksheets(1);
    sheet.SetName("Site");
    office::VariantArray cells(rows, kColumns);
    for (int r = 0; r < headings; ++r) cells.At(r, 0) = std::string("heading");
    for (int d = 0; d < days; ++d) {
        const int r = headings + d;
        cells.At(r, 0) = DateCell(first + d, flags >> 3, fs);
        cells.At(r, 1) = d % 7 == 0 ? 12.5 : 0.0;
        cells.At(r, 2) = 8.0;
        cells.At(r, 3) = 21.0;
        cells.At(r, 4) = 18.0;
        cells.At(r, 5) = 15.0;
        cells.At(r, 6) = 3.0;
        cells.At(r, 7) = 400.0;
    }
    // Single cells changed: each edit is a row, a column and what goes there.
    while (!in.Empty()) {
        const int r = static_cast<int>(in.Word() % static_cast<unsigned>(rows));
        const int c = static_cast<int>(in.Byte() % kColumns);
        const unsigned what = in.Byte();
        const double x = static_cast<double>(static_cast<std::int16_t>(in.Word())) / 10.0;
        office::Variant& cell = cells.At(r, c);
        switch (what % 10) {
            case 0: cell = office::Empty{}; break;
            case 1: cell = -99.9; break;
            case 2: cell = x; break;
            // A cell holds no number that is not finite; such text is the nearest a workbook has.
            case 3: cell = std::string((what & 0x10) != 0 ? "nan" : "-inf"); break;
            case 4: cell = (what & 0x10) != 0 ? -1e39 : 1e39; break;
            case 5: cell = std::string((what & 0x10) != 0 ? "n/a" : "1.5"); break;
            case 6: cell = (what & 0x10) != 0; break;
            case 7: cell = office::ErrorValue{"#N/A"}; break;
            case 8: cell = static_cast<std::int16_t>(x); break;
            default: cell = DateCell(first + x * 10, what >> 4, fs); break;
        }
    }
    sheet.GetRange(1, 1, rows, kColumns).SetValue(cells);

    model::TClimate climate;
    model::TClimateParams params = climate.Params();
    params.WS_const = (flags & 1) != 0;
    params.CO2_const = (flags & 2) != 0;
    climate.SetParams(params);
    app::TClimateFileParamsExcel layout = app::TZTClimateFileConfig().Params;
    layout.vp_kPa = (flags & 4) != 0;
    std::string problem;
    const app::TExcelClimateCode code = app::ReadExcelClimate(climate, excel, layout, fs, &problem);
    if (code != app::TExcelClimateCode::Good && problem.empty()) std::abort();
    if (code != app::TExcelClimateCode::Good && code != app::TExcelClimateCode::PoorSummary) return 0;

    const model::TClimateDates& dates = climate.Dates();
    if (!(dates.dt_end > dates.dt_start) || dates.dt_end - dates.dt_start >= model::kMaxClimateDays)
        std::abort();
    for (double day = dates.dt_start; day <= dates.dt_end; ++day) {
        climate.SetToday(day);
        const float values[] = {climate.GetRain(), climate.GetRS(), climate.GetTmn(), climate.GetTmx(),
                                climate.GetVP(),   climate.GetWS(), climate.GetCO2()};
        for (const float v : values)
            if (!std::isfinite(v)) std::abort();
        if (climate.GetRain() < 0 || climate.GetRS() < 0) std::abort();
    }
    return 0;
}
