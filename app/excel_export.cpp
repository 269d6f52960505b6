#include "app/excel_export.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "app/excel_climate.h"
#include "app/file_utils.h"
#include "app/options.h"
#include "platform/os/memory.h"
#include "platform/os/user_folders.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/numeric.h"

namespace app {

using model::Single;
using model::TSt_data;

namespace {

const char* const kStatHeadings[] = {"Mean", "Median", "Max", "90%", "75", "25", "10", "Min"};
// Mean, median, maximum, 90th, 75th, 25th, 10th percentile, minimum.
const int kStatSelectors[] = {model::stMean, model::stP50, model::stMax, model::stP90,
                              model::stP75,  model::stP25, model::stP10, model::stMin};
const char* const kMonthNames[] = {"Jan",  "Feb", "March", "April", "May", "June",
                                   "July", "Aug", "Sept",  "Oct",   "Nov", "Dec"};
constexpr int kStatCols = 9;
constexpr int kDoyRows = 367;  // title, headings, days 1..365

double Scaled(Single value, Single sf) {
    return static_cast<double>(static_cast<long double>(value) * sf);
}

const std::string kEmptyTitle;

}  // namespace

// ---- TexInfo ------------------------------------------------------------------------------

TexInfo::TexInfo() {
    for (auto& list : txt) list.assign(1, "blank");
}

const std::string& TexInfo::Title(int n, int j) const {
    if (n < 0 || n >= kExportTitleLists || j < 0 || j >= static_cast<int>(txt[n].size())) return kEmptyTitle;
    return txt[n][j];
}

const TSt_data& TexInfo::Stored(int curve) const {
    if (st_array == nullptr) throw EExportError("The series has no stored group");
    if (curve < 0 || curve >= static_cast<int>(CrvID.size()))
        throw EExportError("The series has no curve " + std::to_string(curve));
    const int var = CrvID[curve];
    if (var < 0 || var >= static_cast<int>(st_array->size()) || !(*st_array)[var])
        throw EExportError("Output variable " + std::to_string(var) + " is not stored");
    return *(*st_array)[var];
}

void TexInfo::Shape(const model::TStorage_dates& d, bool first, int& cols, int& rows) const {
    switch (exKind) {
        case exAnnual:
            rows = std::max(d.NoYrs_full, 0) + 1;
            cols = first ? 2 : 1;
            return;
        case exMonthly:
            rows = 14;
            cols = kStatCols;
            return;
        case exDaily: {
            const int64_t days = std::max<int64_t>(rtl::Trunc(d.dt_end) - rtl::Trunc(d.dt_start) + 1, 0);
            if (days + 1 > office::kMaxRows)
                throw EExportError("The run has more days than a sheet has rows");
            rows = static_cast<int>(days) + 1;
            cols = first ? 5 : 1;
            return;
        }
        case exDayOfYear:
            rows = kDoyRows;
            cols = kStatCols;
            return;
        default: throw EExportError("Unknown block kind " + std::to_string(exKind));
    }
}

void TexInfo::Write2arrV(int item, int subItem, int& cols, int& rows, office::VariantArray& arr, bool first,
                         int n, int j) const {
    switch (exKind) {
        case exAnnual: {
            const TSt_data& v = Stored(0);
            const auto& d = v.Dates();
            const int years = std::max(d.NoYrs_full, 0);
            Shape(d, first, cols, rows);
            arr.Reset(rows, cols);
            arr.At(0, first ? 1 : 0) = Title(0, 0);
            for (int r = 1; r <= years; ++r) {
                const int year = d.yr_start_full + r - 1;
                const double sum = Scaled(v.Getx(item, subItem, year, 0), sf);
                if (first) {
                    arr.At(r, 0) = std::to_string(year);
                    arr.At(r, 1) = sum;
                } else {
                    arr.At(r, 0) = sum;
                }
            }
            return;
        }
        case exMonthly: {
            const TSt_data& v = Stored(0);
            Shape(v.Dates(), first, cols, rows);
            arr.Reset(rows, cols);
            arr.At(0, 0) = Title(0, 0);
            for (int c = 1; c < kStatCols; ++c) arr.At(1, c) = std::string(kStatHeadings[c - 1]);
            for (int m = 1; m <= 12; ++m) {
                arr.At(m + 1, 0) = std::string(kMonthNames[m - 1]);
                for (int c = 1; c < kStatCols; ++c)
                    arr.At(m + 1, c) = Scaled(v.GetStats_mn(item, 0, m, kStatSelectors[c - 1]), sf);
            }
            return;
        }
        case exDaily: {
            const TSt_data& v = Stored(j);
            const auto& d = v.Dates();
            const int64_t day0 = rtl::Trunc(d.dt_start);
            Shape(d, first, cols, rows);
            arr.Reset(rows, cols);
            const int tc = first ? 4 : 0;
            if (first) {
                arr.At(0, 0) = std::string("Date");
                arr.At(0, 1) = std::string("Year");
                arr.At(0, 2) = std::string("Month");
                arr.At(0, 3) = std::string("Day");
            }
            arr.At(0, tc) = Title(n, j);
            // The calendar is carried from day to day rather than decoded for every row of every
            // block: a results workbook has millions of such rows.
            rtl::DateParts p;
            int doy = 0;
            for (int r = 1; r < rows; ++r) {
                const double date = static_cast<double>(day0 + r - 1);
                if (r == 1) {
                    p = rtl::DecodeDate(date);
                    doy = rtl::DayOfTheYear(date);
                } else if (++doy, ++p.day > rtl::MonthDays(p.year, p.month)) {
                    p.day = 1;
                    if (++p.month > 12) p.month = 1, ++p.year, doy = 1;
                }
                if (first) {
                    arr.At(r, 0) = office::DateValue{date};
                    arr.At(r, 1) = static_cast<int16_t>(p.year);
                    arr.At(r, 2) = static_cast<int16_t>(p.month);
                    arr.At(r, 3) = static_cast<int16_t>(p.day);
                }
                arr.At(r, tc) = Scaled(v.Getx(item, subItem, p.year, doy), sf);
            }
            return;
        }
        case exDayOfYear: {
            const TSt_data& v = Stored(0);
            Shape(v.Dates(), first, cols, rows);
            arr.Reset(rows, cols);
            arr.At(0, 0) = Title(0, 0);
            arr.At(1, 0) = std::string("Day of year");
            for (int c = 1; c < kStatCols; ++c) arr.At(1, c) = std::string(kStatHeadings[c - 1]);
            for (int day = 1; day <= 365; ++day) {
                arr.At(day + 1, 0) = static_cast<int16_t>(day);
                for (int c = 1; c < kStatCols; ++c)
                    arr.At(day + 1, c) = Scaled(v.GetStats_doy(item, 0, day, kStatSelectors[c - 1]), sf);
            }
            return;
        }
        default: throw EExportError("Unknown block kind " + std::to_string(exKind));
    }
}

// ---- TZeltoExcelExport: set-up --------------------------------------------------------------

TZeltoExcelExport::TZeltoExcelExport(ApplicationFactory startExcel) : startExcel_(std::move(startExcel)) {
    if (!startExcel_) startExcel_ = [] { return std::make_unique<office::Application>(); };
    FillExcelColumnLetters(sl_xl);
}

TZeltoExcelExport::~TZeltoExcelExport() = default;

const TExportSim& TZeltoExcelExport::Sim() const {
    if (exSim == nullptr) throw EExportError("No simulation was given to the export");
    return *exSim;
}

model::TStorage& TZeltoExcelExport::Store() const {
    if (exStorage == nullptr) throw EExportError("No output store was given to the export");
    return *exStorage;
}

void TZeltoExcelExport::InitExport() {
    const TExportSim& sim = Sim();
    slLayers.clear();
    for (int i = 1; i <= model::kMaxLayers; ++i) {
        const int64_t top = rtl::Round(static_cast<long double>(sim.zt[i]) * 100);
        const int64_t bottom = rtl::Round(static_cast<long double>(sim.zb[i]) * 100);
        slLayers.push_back(std::to_string(top) + "-" + std::to_string(bottom) + " cm");
    }
    BuildGHG();
    ex_count_an = -1;
    exInfo_an.clear();
    if (std::any_of(exAn.begin(), exAn.end(), [](bool b) { return b; })) BuildAnimal();
    BuildPaddock();
    BuildLayers();
}

std::vector<std::string> TZeltoExcelExport::InfoLines(int& lastRow) const {
    const TExportSim& sim = Sim();
    if (FrmOptions == nullptr) throw EExportError("No options were given to the export");
    std::vector<std::string> lines(kInfoRows);
    std::string version = ZeltoVersion;
    if (!RunningBatch) {
        const ProgramVersion pv = GetProgramVersion();
        version = std::to_string(pv.numbers[0]) + "." + std::to_string(pv.numbers[1]) + "." +
                  std::to_string(pv.numbers[2]);
    }
    const rtl::TDateTime now = rtl::Now();
    lines[0] = FrmOptions->ProgNameFull + ": (" + version + ")";
    // Without a name in the settings the sheet still says whose run it was: the account's name.
    lines[1] = "Username: " + (FrmOptions->UserName.empty() ? os::CurrentUserName() : FrmOptions->UserName);
    lines[2] = "Simulation export: " + rtl::DateToStr(now, FormatSettings) + ", " +
               rtl::TimeToStr(now, FormatSettings);
    lines[4] = "Simulation file name:  " + FileTitle(FileName) + (dirty ? " (unsaved)" : "");
    int r = 6;
    if (!sim.IncludeNutrient) {
        lines[r] = "Soil organic matter and nutrients not included";
        r += 2;
    }
    static const char* const kManagement[] = {"Management:  cutting trial", "Management:  grazing",
                                              "Management:  rotational grazing"};
    if (sim.ManOption >= 0 && sim.ManOption <= 2) lines[r] = kManagement[sim.ManOption];
    if (sim.ManOption != 0) {
        lines[r + 2] = "Stock:  " + sim.StockTypeName;
        r += 2;
    }
    // What the management sets aside of the animal systems, a reason a row, and that their sheets
    // are not in the workbook.
    bool systemsSetAside = false, told = false;
    for (std::size_t i = 0; i < sim.SetAside.size() && r + 3 < kInfoRows; ++i) {
        std::string text = model::SetAsideText(sim.SetAside[i]);
        if (text.empty()) continue;  // the model's default animals of a file that names none
        r += told ? 1 : 2;
        told = true;
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        lines[r] = text;
        systemsSetAside = systemsSetAside || !sim.SetAside[i].systems.empty();
    }
    if (systemsSetAside) lines[++r] = kSetAsideNoSheets;
    // Each switched-on paddock is listed under its own number (1..30), not counted 1..NoPaddocks:
    // the paddock sheets and the simulation file name paddocks by their own numbers, and a farm of
    // paddocks 5 and 9 listed as "Paddock 1" and "Paddock 2" would point the reader at the wrong
    // sheets.
    for (int p = 1; p <= model::kMaxPaddocks; ++p) {
        if (!sim.ImplementPaddock[p]) continue;
        const TExportPaddock& pdk = sim.Paddocks[p];
        std::string species;
        for (int s = 1; s <= kExportSlots; ++s) {
            if (pdk.SlotSpecies[s].empty()) continue;
            if (!species.empty()) species += ", ";
            species += pdk.SlotSpecies[s];
        }
        r += 2;
        lines[r] = "Paddock " + std::to_string(p);
        lines[r + 1] = "Plant species:  " + species;
        lines[r + 2] = "Soil hyrology type:  " + pdk.SoilWaterType;
        lines[r + 3] = "Soil organic matter type:  " + pdk.SoilNutrientType;
        r += 3;
    }
    lastRow = r;
    return lines;
}

TExportSetupCode TZeltoExcelExport::InitExport_excel() {
    // The previous file's workbook belongs to the run loop's save; this export must never reach it.
    xlBook = nullptr;
    xlSheet = nullptr;
    noPdksExport = static_cast<int>(std::count(exPdk.begin(), exPdk.end(), true));
    const TExportSim& sim = Sim();
    if (!(noPdksExport >= 1 || sim.NoPaddocks >= 2 || sim.ManOption != 0))
        return TExportSetupCode::NothingToExport;
    // The Info sheet's few hundred cells are not worth measuring.
    if (tally_ != nullptr) return TExportSetupCode::Ready;

    std::unique_ptr<office::Application> started;
    try {
        started = startExcel_();
    } catch (const std::exception& e) {
        os::RethrowIfOutOfMemory(e);  // told as memory, not as a workbook that cannot be made
        return TExportSetupCode::NoApplication;
    }
    if (!started) return TExportSetupCode::NoApplication;
    app_ = std::move(started);
    xlOLE = app_.get();
    xlBook = &xlOLE->GetWorkbooks().Add(office::xlWBATWorksheet);
    xlBook->SetDigestProperty(kResultsMarkName, std::string(kResultsMarkValue) + " ");

    try {
        xlSheet = &xlBook->Worksheets(1);
        xlSheet->SetName("Info");
        int last = 0;
        const std::vector<std::string> lines = InfoLines(last);
        office::VariantArray arr(kInfoRows, 4);
        for (int r = 0; r < kInfoRows; ++r)
            if (!lines[r].empty()) arr.At(r, 0) = lines[r];
        xlSheet->GetRange("A1", "D" + std::to_string(last + 1)).SetValue(arr);
    } catch (const std::exception& e) {
        // A half-made workbook must never be saved: discard it here, whatever the caller does.
        xlSheet = nullptr;
        office::Workbook* book = xlBook;
        xlBook = nullptr;
        try {
            book->Close();
        } catch (const std::exception&) {
        }
        os::RethrowIfOutOfMemory(e);
        return TExportSetupCode::InfoFailed;
    }
    return TExportSetupCode::Ready;
}

void TZeltoExcelExport::CloseExcel() {
    if (xlOLE == nullptr) return;
    xlOLE->DisplayAlerts = false;
    xlOLE->Visible = false;
    xlOLE = nullptr;
}

// ---- TZeltoExcelExport: sheets --------------------------------------------------------------

void TZeltoExcelExport::AddSheet(const std::string& name) {
    if (tally_ != nullptr) {
        tally_->Sheets += 1;
        tally_->SheetBlocks = 0;
        return;
    }
    if (xlBook == nullptr) throw EExportError("No results workbook is open");
    xlBook->AddSheetAfterLast(1);
    xlSheet = &xlBook->Worksheets(xlBook->WorksheetCount());
    xlSheet->SetName(name);
}

std::string TZeltoExcelExport::Cell(int row, int col) const {
    if (col < 1 || col > static_cast<int>(sl_xl.size()))
        throw EExportError("Column " + std::to_string(col) + " lies beyond the last column letter");
    return sl_xl[col - 1] + std::to_string(row);
}

void TZeltoExcelExport::TallySheetBlock(uint64_t spanned) {
    tally_->Spanned += spanned;
    tally_->SheetBlocks += 1;
    tally_->WidestSheet = std::max(tally_->WidestSheet, tally_->SheetBlocks);
}

int TZeltoExcelExport::PutBlock(const TexInfo& info, int item, int subItem, int row, int col, bool first,
                                int n, int j) {
    int cols = 0, rows = 0;
    if (tally_ != nullptr) {
        info.Shape(tallyDates_, first, cols, rows);
        const uint64_t cells = static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols);
        tally_->Cells += cells;
        tally_->Blocks += 1;
        tally_->LargestBlock = std::max(tally_->LargestBlock, cells);
        // The range runs from the block's first cell to the one past its last row and column.
        TallySheetBlock(static_cast<uint64_t>(rows + 1) * static_cast<uint64_t>(cols + 1));
        return cols;
    }
    info.Write2arrV(item, subItem, cols, rows, arrV, first, n, j);
    xlSheet->GetRange(Cell(row, col), Cell(row + rows, col + cols)).SetValue(arrV);
    return cols;
}

int TZeltoExcelExport::PutRowOfBlocks(TexInfoArray& cat, int last, int kind, const model::TSt_array& group,
                                      int item, int col, int& lastEnd) {
    bool first = true;
    for (int i = 0; i <= last; ++i) {
        TexInfo& info = *cat[i];
        if (info.exKind != kind || !info.exInclude) continue;
        info.st_array = &group;
        const int c = PutBlock(info, item, 0, 3, col, first, 0, 0);
        lastEnd = col + c;
        col += c;
        first = false;
    }
    return col;
}

void TZeltoExcelExport::Label(int row, int col, const std::string& text) {
    if (tally_ != nullptr) {
        tally_->Cells += 1;
        tally_->Labels += 1;
        TallySheetBlock(1);
    } else
        xlSheet->SetCell(row, col, text);
}

void TZeltoExcelExport::WidenColumns(int lastCol) {
    if (lastCol < 1 || tally_ != nullptr) return;
    xlSheet->GetRange("A1", Cell(1, lastCol)).SetColumnWidth(20);
}

void TZeltoExcelExport::ExportGHG(int n) {
    AddSheet(n == 0 ? "Whole farm GHG balance" : "GHG balance, Pdk " + std::to_string(n) + ", summary");
    Label(1, 1, "Annual GHG balance");
    const model::TSt_array& group = Store().St_pdk;
    int lastEnd = 0;
    int col = PutRowOfBlocks(exInfo_GHG, ex_count_GHG, exAnnual, group, 0, 1, lastEnd);
    col += 2;
    Label(1, col, "Daily GHG data");
    PutRowOfBlocks(exInfo_GHG, ex_count_GHG, exDaily, group, 0, col, lastEnd);
    WidenColumns(lastEnd);
}

void TZeltoExcelExport::DataSheet(TexInfoArray& cat, int last, const model::TSt_array& group, int item, int n,
                                  const std::string& name) {
    AddSheet(name);
    Label(1, 1, "Simulation data");
    int col = 1, lastEnd = 0;
    bool first = true;
    for (int i = 0; i <= last; ++i) {
        TexInfo& info = *cat[i];
        if (info.exKind != exDaily || !info.exInclude) continue;
        info.st_array = &group;
        for (int j = 0; j < static_cast<int>(info.CrvID.size()); ++j) {
            if (info.Title(n, j) == "empty") continue;
            const int c = PutBlock(info, item, 0, 3, col, first, n, j);
            lastEnd = col + c;
            col += c;
            first = false;
        }
    }
    WidenColumns(lastEnd);
}

void TZeltoExcelExport::SummarySheet(TexInfoArray& cat, int last, const model::TSt_array& group, int item,
                                     const std::string& name, bool quietDayOfYear) {
    AddSheet(name);
    Label(1, 1, "Annual sums");
    int lastEnd = 0;
    int col = PutRowOfBlocks(cat, last, exAnnual, group, item, 1, lastEnd);
    col += 1;
    Label(1, col, "Monthly stats");
    for (int i = 0; i <= last; ++i) {
        TexInfo& info = *cat[i];
        if (info.exKind != exMonthly || !info.exInclude) continue;
        info.st_array = &group;
        const int c = PutBlock(info, item, 0, 2, col, false, 0, 0);
        lastEnd = col + c;
        col += c + 1;
    }
    col += 1;
    Label(1, col, "Daily stats");
    for (int i = 0; i <= last; ++i) {
        TexInfo& info = *cat[i];
        if (info.exKind != exDayOfYear || !info.exInclude) continue;
        info.st_array = &group;
        try {
            const int c = PutBlock(info, item, 0, 2, col, false, 0, 0);
            lastEnd = col + c;
            col += c + 1;
        } catch (const std::exception&) {
            if (!quietDayOfYear) throw;
            break;
        }
    }
    WidenColumns(lastEnd);
}

void TZeltoExcelExport::ExportAn_data(int n) {
    DataSheet(exInfo_an, ex_count_an, Store().St_an, Store().fnItemNo_an(n), 0,
              n == 0 ? "All animals" : "Animal " + std::to_string(n) + ", data");
}

void TZeltoExcelExport::ExportAn_summary(int n) {
    SummarySheet(exInfo_an, ex_count_an, Store().St_an, Store().fnItemNo_an(n),
                 n == 0 ? "Animal, summary" : "Animal " + std::to_string(n) + ", summary", false);
}

void TZeltoExcelExport::ExportPdk_data(int n) {
    DataSheet(exInfo_pdk, ex_count_pdk, Store().St_pdk, Store().fnItemNo_pdk(n), n,
              n == 0 ? "Whole farm" : "Pdk " + std::to_string(n) + ", data");
}

void TZeltoExcelExport::ExportPdk_summary(int n) {
    SummarySheet(exInfo_pdk, ex_count_pdk, Store().St_pdk, Store().fnItemNo_pdk(n),
                 n == 0 ? "Whole farm summary" : "Pdk " + std::to_string(n) + ", summary", true);
}

void TZeltoExcelExport::ExportPdk_L_data(int series, int n) {
    if (series < 0 || series > ex_count_pdk_L)
        throw EExportError("No soil-layer series " + std::to_string(series));
    const int layers = Sim().NoLayers;
    if (layers < 0 || layers > model::kMaxLayers || layers > static_cast<int>(slLayers.size()))
        throw EExportError("The simulation's layer count " + std::to_string(layers) + " lies outside 0..32");
    TexInfo& info = *exInfo_pdk_L[series];
    const std::string no = std::to_string(n);
    AddSheet(n == 0 ? info.SheetName + ", whole farm" : info.SheetName + ", pdk " + no);
    Label(1, 1, n == 0 ? info.SheetTitle + ", whole farm" : info.SheetTitle + ", paddock " + no);
    info.st_array = &Store().St_pdk_L;
    const int item = Store().fnItemNo_pdk(n);
    int col = 1, lastEnd = 0;
    for (int layer = 1; layer <= layers; ++layer) {
        info.txt[0][0] = slLayers[layer - 1];
        const int c = PutBlock(info, item, layer, 3, col, layer == 1, 0, 0);
        lastEnd = col + c;
        col += c;
    }
    WidenColumns(lastEnd);
}

// ---- Export sequence ------------------------------------------------------------------------

bool ExportResults(TZeltoExcelExport& ex, const TExportChoices& choices) {
    if (ex.exSim == nullptr) throw EExportError("No simulation was given to the export");
    const TExportSim& sim = *ex.exSim;

    ex.exPdk.fill(false);
    if (sim.SinglePdkSim) {
        if (sim.SinglePdk < 1 || sim.SinglePdk > model::kMaxPaddocks)
            throw EExportError("Single paddock " + std::to_string(sim.SinglePdk) + " outside 1..30");
        ex.exPdk[sim.SinglePdk] = true;
    } else {
        for (int p = 1; p <= model::kMaxPaddocks; ++p) ex.exPdk[p] = sim.ImplementPaddock[p];
    }
    ex.exAn.fill(false);
    int anCount = 0, anMax = 0;
    if (sim.ManOption != 0) {
        for (int k = 1; k <= kExportAnimalSystems; ++k) {
            if (!sim.ImplementAnimalSys[k]) continue;
            ex.exAn[k] = true;
            ++anCount;
            anMax = k;
        }
    }

    const auto anyIncluded = [](const TexInfoArray& cat) {
        return std::any_of(cat.begin(), cat.end(), [](const auto& info) { return info->exInclude; });
    };
    try {
        ex.InitExport();
        if (ex.InitExport_excel() != TExportSetupCode::Ready) {
            ex.CloseExcel();
            return false;
        }
        if (choices.GHG) ex.ExportGHG(0);
        if (choices.Stock && sim.ManOption != 0 && anCount > 0) {
            const int start = anMax == 1 ? 1 : (sim.IncludeAnAverages ? 0 : 1);
            if (anyIncluded(ex.exInfo_an)) {
                for (int n = start; n <= kExportAnimalSystems; ++n) {
                    if (n != 0 && !ex.exAn[n]) continue;
                    ex.ExportAn_data(n);
                    ex.ExportAn_summary(n);
                }
            }
        }
        if (choices.Paddock) {
            const int start = sim.NoPaddocks < 2 ? 1 : 0;
            if (anyIncluded(ex.exInfo_pdk)) {
                for (int n = start; n <= model::kMaxPaddocks; ++n) {
                    if (n != 0 && !ex.exPdk[n]) continue;
                    ex.ExportPdk_data(n);
                    ex.ExportPdk_summary(n);
                }
            }
        }
        ex.exInfo_pdk_L[ex.ex_id_pdk_water]->exInclude = choices.SoilWater;
        ex.exInfo_pdk_L[ex.ex_id_pdk_NO3]->exInclude = choices.SoilN;
        ex.exInfo_pdk_L[ex.ex_id_pdk_NH4]->exInclude = choices.SoilN;
        const int profile = sim.SinglePdkSim ? sim.SinglePdk : choices.ProfilePaddock;
        const bool profileImplemented =
            profile >= 1 && profile <= model::kMaxPaddocks && sim.ImplementPaddock[profile];
        for (int s = 0; s <= ex.ex_count_pdk_L; ++s) {
            if (!ex.exInfo_pdk_L[s]->exInclude) continue;
            if (!sim.SinglePdkSim) ex.ExportPdk_L_data(s, 0);
            if (profileImplemented) ex.ExportPdk_L_data(s, profile);
        }
        if (ex.xlBook != nullptr) ex.xlBook->Worksheets(1).Activate();
    } catch (...) {
        ex.CloseExcel();
        throw;
    }
    ex.CloseExcel();
    return true;
}

TExportSize MeasureExport(const TExportSim& sim, const model::TStorage_dates& dates,
                          const TExportChoices& choices) {
    // The export sequence itself, run with every block sized instead of filled, so the measure
    // follows whatever the sequence writes.
    TZeltoExcelExport ex([]() -> std::unique_ptr<office::Application> { return nullptr; });
    model::TStorage noResults;
    ex.exSim = &sim;
    ex.exStorage = &noResults;
    TExportSize size;
    ex.tally_ = &size;
    ex.tallyDates_ = dates;
    ExportResults(ex, choices);
    return size;
}

namespace {

// The export runs on a thread of its own and saves on up to eight (itself among them).
constexpr uint64_t kExportThreads = 8;
// The cells are carved one block after another from mappings of 16 MiB (office::CellArena).
constexpr uint64_t kCellBytes = 16, kChunkBytes = uint64_t{16} << 20;

}  // namespace

uint64_t TExportSize::PeakBytes() const {
    // A cell is kept in 16 bytes (office::CellValue), written as its block is carved; a block's
    // title and a few labels are texts of their own, each a string besides its cell; the block
    // being filled is an array of variants. The save makes the sheets' XML and compresses it piece
    // by piece, each thread with its compressor and buffers, a few pieces ahead of the writing:
    // 8 to 11 MiB on eight threads over every bundled example and the rotation over 30 years
    // (bench/batch_bench BM_MemoryAskedAndUsed), whatever the workbook's size; beside it the
    // save's plan, which grows with the cells (office::SavePlanBytes; the Info sheet is a block of
    // kInfoRows rows and 4 columns, and a run that stopped adds a note to it, a block of its own).
    constexpr uint64_t kTextBytes = 64;
    constexpr uint64_t kSaveThreadBytes = uint64_t{3} << 19;
    const uint64_t planBytes = office::SavePlanBytes(Spanned + uint64_t{kInfoRows} * 4, Sheets + 1,
                                                     std::max<uint64_t>(WidestSheet, 2), Blocks + Labels + 2);
    return Cells * kCellBytes + Blocks * 4 * kTextBytes + LargestBlock * sizeof(office::Variant) +
           kExportThreads * kSaveThreadBytes + planBytes;
}

uint64_t TExportSize::AddressOnlyBytes() const {
    // The cells' mappings keep no more than their cells, to the page, but for the room the last
    // one has (a mapping left for the next gives its unused pages back). A mapping but the last
    // is filled to within the next block, so with blocks of at most half a mapping each holds half
    // of one or more. Each thread maps its stack and, unless the threads share the allocator's
    // arena, an arena of its own for its allocations.
    // Cells that fit in one mapping beside the Info sheet's are all in the first.
    const uint64_t cells = Cells * kCellBytes, info = uint64_t{kInfoRows} * 4 * kCellBytes;
    const uint64_t mappings =
        LargestBlock * kCellBytes * 2 <= kChunkBytes ? cells * 2 / kChunkBytes + 1 : Blocks + 1;
    const uint64_t room =
        cells + info <= kChunkBytes ? kChunkBytes - cells : kChunkBytes + mappings * os::PageSize();
    return room + kExportThreads * (os::TThread::MappedBytes() + os::ThreadArenaBytes());
}

}  // namespace app
