#pragma once
// The results workbook of one simulation run: an "Info" sheet describing the simulation, then
// the greenhouse-gas, animal, paddock and soil-profile sheets, each a row of rectangular blocks,
// one block per exported series. What each sheet holds is decided by four series catalogues.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/animals_set_aside.h"
#include "model/storage.h"
#include "model/types.h"
#include "platform/office/workbook.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"

namespace model {
class TQXsim;
}

namespace app {

class TZTFrmOptions;

ZELTO_EXCEPTION_CLASS(EExportError, rtl::Exception);

constexpr int kExportAnimalSystems = 17;
constexpr int kExportSlots = 8;
// Title lists per series: 0 for the whole farm or all animals, then one per paddock or system.
constexpr int kExportTitleLists = 31;
// Rows of the Info sheet's text array.
constexpr int kInfoRows = 201;
// The Info sheet's row below what the management sets aside of the animal systems.
inline constexpr const char* kSetAsideNoSheets = "Animal systems set aside have no sheets in this workbook";

// How preparing a results workbook ended.
enum class TExportSetupCode : int { Ready = 0, NoApplication = 1, NothingToExport = 2, InfoFailed = 3 };

// Block kinds of a series.
enum TExKind : int { exAnnual = 0, exMonthly = 1, exDaily = 2, exDayOfYear = 4 };

// The values one column of the results workbook can hold, in the column's own units, as the
// model's formulas bound one day's value. A column whose block adds days up (an annual sum, the
// statistics of monthly sums) can hold as many days' worth: 366 or 31 times each end other than 0.
struct TColumnRange {
    enum Kind {
        Unset,       // no range given: a fault of the table
        Fixed,       // lo..hi
        LayerPores,  // lo..hi times the pores of the column's soil layer (1 - bulk density / 2650)
        RunDays,     // the run's days
        RunYears,    // the calendar years of the run's days
        // The animals' columns end at the ceilings of the run's kind of animal (model::AnimalCeilings),
        // and where the sheet's system's set (the run's) gives a lower end, at that:
        AnimalBody,    // the body part the set allows, at most the live-weight ceiling
        AnimalFeed,    // one feed a day (kg DM): the set's intake capacity, at most the intake ceiling
        AnimalIntake,  // the whole day's dry matter, a suckling's milk with it: the intake ceiling
        AnimalMilk,    // the day's milk: the milk ceiling, in the column's measure of a litre
    };
    // The part of an animal's body an AnimalBody column weighs.
    enum BodyPart { LiveWeight, Protein, Water, Fat };
    // What an AnimalMilk column writes for a litre of milk: the litre, or its solids or its N by the
    // milk composition of animal system 1's set (the column's scale factor).
    enum MilkMeasure { Litres, Solids, Nitrogen };
    Kind kind = Unset;
    double lo = 0, hi = 0;
    // Why a column may hold values below 0: every column with one is a net balance or a change.
    const char* signedBecause = nullptr;
    // Why a column has no upper end (hi is infinite): what may make its values as large as any.
    const char* unboundedBecause = nullptr;
    // A daily value above 0 is at least this (0: any): a ratio whose missing divisor the model
    // writes as 0.
    double leastPositive = 0;
    BodyPart body = LiveWeight;
    MilkMeasure milk = Litres;
};

// Which sheets a column is found on.
enum class TColumnGroup {
    DateColumns,  // the date, year, month and day columns of daily blocks, the day of the year
    GHG,
    Animal,
    Paddock,
    Layer,  // title: the profile sheets' SheetName; one column per soil layer
};

// One column the export can write (the Info sheet's texts aside): its block kind, title and range.
struct TColumnSpec {
    TColumnGroup group;
    int kind;
    const char* title;
    bool slotCurves;  // the title is also written as title + ": " + a plant's species
    TColumnRange range;
};

// Every column the export can write, from the catalogues it builds its sheets from.
std::vector<TColumnSpec> ExportColumnSpecs();

// One paddock as the Info sheet and the slot titles describe it.
struct TExportPaddock {
    // Species name of each plant slot used during the run; "" for a slot that was not used.
    model::RArray<std::string, 1, kExportSlots> SlotSpecies{};
    std::string SoilWaterType;
    std::string SoilNutrientType;
};

// Everything the export reads from the simulation, taken once before each export.
struct TExportSim {
    int NoPaddocks = 0;
    bool SinglePdkSim = false;
    int SinglePdk = 1;
    int ManOption = 0;
    bool IncludeNutrient = true;
    bool IncludeAnAverages = false;
    int NoLayers = 0;  // soil layers simulated
    model::RArray<bool, 1, model::kMaxPaddocks> ImplementPaddock{};
    // Animal systems implemented for the core animal type of animal system 1 that the run runs: none
    // its management sets aside.
    model::RArray<bool, 1, kExportAnimalSystems> ImplementAnimalSys{};
    // What the management sets aside of the animal systems, told on the Info sheet.
    std::vector<model::TSetAsideAnimals> SetAside;
    std::string StockTypeName;  // the type name of animal system 1
    model::Single CH4toCO2e = 21;
    model::Single N2OtoCO2e = 310;
    model::Single fMilkSolids = 0;  // of animal system 1
    model::Single fN_milk = 0;      // nitrogen entry of animal system 1's milk composition
    model::TLayerArrayS zt{};       // layer tops of paddock 1, metres
    model::TLayerArrayS zb{};       // layer bottoms of paddock 1, metres
    model::RArray<TExportPaddock, 1, model::kMaxPaddocks> Paddocks{};
};

// Takes what the export reads from a simulation after its run.
TExportSim ReadExportSim(model::TQXsim& sim);

// One exported series: its stored variable (and, for a plant-slot family, the slot variables),
// block kind, scale factor and column titles.
class TexInfo {
public:
    TexInfo();

    // Title of curve j in list n; "" when there is no such line.
    const std::string& Title(int n, int j) const;

    // Fills arr with the block of this series for the item and sub-item (statistics read
    // sub-item 0). first: the block leads its sheet or section and carries the year or date
    // columns. n, j: the title list and curve of a daily block.
    void Write2arrV(int item, int subItem, int& cols, int& rows, office::VariantArray& arr, bool first, int n,
                    int j) const;
    // The rows and columns Write2arrV fills for a run over these dates.
    void Shape(const model::TStorage_dates& dates, bool first, int& cols, int& rows) const;

    std::vector<int> CrvID{0};
    std::array<std::vector<std::string>, kExportTitleLists> txt;
    model::Single sf = 1;
    int exKind = exAnnual;
    const model::TSt_array* st_array = nullptr;
    std::string SheetTitle;
    std::string SheetName;
    bool exInclude = true;

private:
    const model::TSt_data& Stored(int curve) const;
};

using TexInfoArray = std::vector<std::unique_ptr<TexInfo>>;

// What the main window's check boxes ask for.
struct TExportChoices {
    bool GHG = false;
    bool Stock = false;
    bool Paddock = false;
    bool SoilWater = false;
    bool SoilN = false;
    int ProfilePaddock = 1;  // "Export paddock no:" of a multi-paddock simulation
};

// What an export writes beside its Info sheet: the cells its blocks and labels fill, the blocks,
// and the cells of the largest block.
struct TExportSize {
    uint64_t Cells = 0;
    uint64_t Blocks = 0;
    uint64_t LargestBlock = 0;
    // What the save plans its pieces by: the labels (each a block of one cell), the cells the
    // blocks' ranges span, the sheets beside Info, the most blocks a sheet holds and the blocks of
    // the sheet being measured.
    uint64_t Labels = 0;
    uint64_t Spanned = 0;
    uint64_t Sheets = 0;
    uint64_t WidestSheet = 0;
    uint64_t SheetBlocks = 0;
    // Memory the export writes at its peak: the workbook's cells and texts, the block being filled
    // and the save's working room.
    uint64_t PeakBytes() const;
    // Address space the export maps beside that without writing it: the room its cells' mappings
    // keep unwritten, and the stacks and allocator arenas of its threads.
    uint64_t AddressOnlyBytes() const;
};

class TZeltoExcelExport {
public:
    // Starts the spreadsheet application; a factory that throws stands for one that is missing.
    using ApplicationFactory = std::function<std::unique_ptr<office::Application>()>;

    explicit TZeltoExcelExport(ApplicationFactory startExcel = {});
    ~TZeltoExcelExport();
    TZeltoExcelExport(const TZeltoExcelExport&) = delete;
    TZeltoExcelExport& operator=(const TZeltoExcelExport&) = delete;

    // Builds the layer labels and the four catalogues for exSim and exStorage.
    void InitExport();
    // Starts the application and the workbook with its Info sheet. InfoFailed: the Info sheet
    // could not be written (the new workbook is then discarded).
    TExportSetupCode InitExport_excel();
    // The closing step of every export: alerts and visibility off and the application handle
    // dropped, when one was started. The workbook stays for saving.
    void CloseExcel();

    void ExportGHG(int n);
    void ExportAn_data(int n);
    void ExportAn_summary(int n);
    void ExportPdk_data(int n);
    void ExportPdk_summary(int n);
    void ExportPdk_L_data(int series, int n);

    // The lines of the Info sheet (rows from 0) and the index of the last one used.
    std::vector<std::string> InfoLines(int& lastRow) const;

    // The block being written; refilled block after block, so its memory is committed once.
    office::VariantArray arrV;
    office::Application* xlOLE = nullptr;
    office::Workbook* xlBook = nullptr;  // owned by the application
    office::Worksheet* xlSheet = nullptr;
    int noPdksExport = 0;
    int ex_count_clm = -1, ex_count_an = -1, ex_count_pdk = -1, ex_count_pdk_L = -1, ex_count_GHG = -1;
    int ex_id_pdk_water = -1, ex_id_pdk_NO3 = -1, ex_id_pdk_NH4 = -1;
    int ex_L_pdkNo = 0;
    bool ex_L_Data_include = false;
    const TExportSim* exSim = nullptr;     // not owned
    model::TStorage* exStorage = nullptr;  // not owned
    std::vector<std::string> slLayers;
    TexInfoArray exInfo_an, exInfo_pdk, exInfo_pdk_L, exInfo_GHG, exInfo_Clm;
    model::RArray<bool, 1, model::kMaxPaddocks> exPdk{};
    model::RArray<bool, 1, kExportAnimalSystems> exAn{};
    const TZTFrmOptions* FrmOptions = nullptr;  // not owned
    std::vector<std::string> sl_xl;
    std::string FileName;
    bool dirty = false;
    bool RunningBatch = false;
    std::string ZeltoVersion = "0";
    rtl::FormatSettings FormatSettings = rtl::FormatSettings::FromLocale();

private:
    friend TExportSize MeasureExport(const TExportSim&, const model::TStorage_dates&, const TExportChoices&);

    const TExportSim& Sim() const;
    model::TStorage& Store() const;
    void BuildGHG();
    void BuildAnimal();
    void BuildPaddock();
    void BuildLayers();
    void AddSheet(const std::string& name);
    std::string Cell(int row, int col) const;
    // A label written into one cell of the current sheet.
    void Label(int row, int col, const std::string& text);
    // Counts a block of the sheet being measured, spanning so many cells.
    void TallySheetBlock(uint64_t spanned);
    // Writes one block at (row, col); returns its column count.
    int PutBlock(const TexInfo& info, int item, int subItem, int row, int col, bool first, int n, int j);
    // Writes the included series of the kind in cat[0..last] side by side on row 3 from column col,
    // the first with the year or date columns; returns the column after them. lastEnd := that
    // column when a block was written.
    int PutRowOfBlocks(TexInfoArray& cat, int last, int kind, const model::TSt_array& group, int item,
                       int col, int& lastEnd);
    // Width 20 for columns A to lastCol, when a block was written.
    void WidenColumns(int lastCol);
    void DataSheet(TexInfoArray& cat, int last, const model::TSt_array& group, int item, int n,
                   const std::string& name);
    void SummarySheet(TexInfoArray& cat, int last, const model::TSt_array& group, int item,
                      const std::string& name, bool quietDayOfYear);

    ApplicationFactory startExcel_;
    // The in-process automation server keeps the workbook alive, so the exporter holds it until
    // the next export (a real server outlives its released handle the same way).
    std::unique_ptr<office::Application> app_;
    // Set while the export is measured: blocks are sized, nothing is written.
    TExportSize* tally_ = nullptr;
    model::TStorage_dates tallyDates_;
};

// The mark every results workbook carries: a custom document property, which a reader finds in the
// package's directory without loading the workbook, whose text is kResultsMarkValue, a space and
// the digest of the package's other parts as the save wrote them (office::PackageDigest). The
// spreadsheet programs keep the property when a workbook is edited and saved, but not the parts:
// the digest tells the workbook as written from one worked in since.
inline constexpr const char* kResultsMarkName = "ZeltoBatch";
inline constexpr const char* kResultsMarkValue = "results workbook";
// Why a results workbook that is no longer known to be as it was written is kept (WhyNotReplace).
extern const char* const kMayHoldChanges;

// Why a results workbook may not replace the file of that name, said as what follows the file's
// name: "is not a results workbook of this program (not a workbook)" (or "(a workbook this program
// did not write)", "(a symbolic link)", "(a folder)", ...), kMayHoldChanges for a results workbook
// not known to be as this program wrote it (another program saved it, a sheet or cell was added,
// it was written before the mark carried a digest, or it has no mark but looks like one), "cannot
// be read (Permission denied) to tell whether it is a results workbook of this program", "cannot
// be written (Permission denied)" (also for a file without write permission bits when root runs
// the program), or that it is another user's in a sticky folder. "" when no file has the name, or
// it is one of ours as it was written that the user may replace. The check before the run, the
// one before each file's simulation and the save ask the same.
std::string WhyNotReplace(const std::string& fileName);
// The save's check (Workbook::SaveAs) that lets a results workbook replace only one of its kind,
// naming the file it keeps and what that file is.
office::Workbook::ReplaceCheck ResultsWorkbooksOnly();

// The export sequence of one run: selects the paddocks and animal systems, prepares the
// workbook and writes the chosen sheets. False when the workbook could not be prepared; a failing
// sheet write raises after the closing step.
bool ExportResults(TZeltoExcelExport& ex, const TExportChoices& choices);

// What the export of a run over `dates` writes, measured without writing it (before the run, from
// the simulation as set up): the sheets follow `choices` as ExportResults does.
TExportSize MeasureExport(const TExportSim& sim, const model::TStorage_dates& dates,
                          const TExportChoices& choices);

}  // namespace app
