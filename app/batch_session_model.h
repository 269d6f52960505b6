#pragma once
// The model side of a batch session: a simulation made afresh for each file read, the output
// store, options store and exporter that serve every file, and the road of one file through them
// (read with its climate, admitted, simulated day by day, exported).
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/batch_session.h"
#include "app/excel_climate.h"
#include "app/excel_export.h"
#include "app/options.h"
#include "model/sim.h"
#include "model/storage.h"
#include "platform/rtl/format_settings.h"

namespace app {

// The model's version, shown in the results workbooks and by the program's --version.
inline constexpr const char* kModelVersion = "5.8.2";

// Reads a simulation file and the climate it names into a simulation. The climate-file state
// (names, worksheet layout) starts afresh with each file: what a file does not name is not taken
// from the file read before it.
class TSimFileLoader {
public:
    explicit TSimFileLoader(rtl::FormatSettings fs) : FFormat(std::move(fs)) {}

    // The load code; modelText := the root's "Program" attribute, "KRT" or "Error". A value that
    // does not convert, or that the model cannot take, raises; so does memory that runs out while
    // the file or its climate is read, which is no fault of either (os::IsOutOfMemory).
    TLoadCode LoadSimFile(model::TQXsim& sim, const std::string& fileName, std::string& modelText);
    // Why the last LoadSimFile gave a code other than Loaded.
    const std::string& Problem() const { return FProblem; }
    // What the user should know of the last LoadSimFile that loaded (which climate file was read
    // when another of that name lies in the current folder); "" when nothing.
    const std::string& Notice() const { return FNotice; }
    // Folder of the simulation file with its trailing separator.
    bool LoadSiloClimate(model::TQXsim& sim, const std::string& folder);
    bool LoadExcelClimate(model::TQXsim& sim, const std::string& folder);

    const rtl::FormatSettings& Format() const { return FFormat; }
    bool UseSILO() const { return FUseSILO; }
    const std::string& SILO_ClimateFileName() const { return FSILO_ClimateFileName; }
    const std::string& Excel_ClimateFileName() const { return FExcel_ClimateFileName; }
    // The climate file or workbook the last LoadSimFile found, whether or not it then read;
    // none when it found none.
    const std::vector<TInputFile>& ClimateFiles() const { return FClimateFiles; }

private:
    rtl::FormatSettings FFormat;
    std::string FSILO_ClimateFileName;
    std::string FExcel_ClimateFileName;
    TClimateFileParamsExcel FClimateFileParamsExcel;
    bool FUseSILO = false;
    std::string FProblem;
    std::string FNotice;
    std::vector<TInputFile> FClimateFiles;
};

// Whether the initial conditions are applied again before the day: on every later anniversary of
// the start date, never on the first day.
bool IsStartAnniversary(double day, double start);

// True when the simulation's dates lie within its climate's.
bool ClimateCoversSimDates(const model::TQXsim& sim);

// Address space a run of the farm as it is set up maps beside what it fills, which counts against an
// address-space limit alone: what its export (of `size`) maps unwritten, and the stacks of the
// paddock helpers the days may start, which are still mapped while the export runs (their work
// allocates nothing, so they reserve no arena).
uint64_t RunAddressOnlyBytes(const model::TQXsim& sim, const TExportSize& size);

// The memory a file lacked, from the note of a file that ended for want of it: its run refused
// before the first day ("needs about N MiB of memory for its results and their workbook, M MiB
// available", or "of address space" where an address-space limit refused it) or memory that ran
// out all the same ("needs more memory than the limit allows
// (...)"), from "needs" on; "" for any other note.
std::string MemoryShortfall(const std::string& note);

// Runs a simulation whose set-up and climate are in place, the way a batch file runs: a
// single-paddock simulation keeps only its paddock, the farm is initialised and admitted (paddocks,
// nutrients for animals, climate covering the dates), the store takes the paddocks and the core
// category's systems, then each day is simulated, checked for a floating-point fault and stored
// (dayDone after each day answers whether the run is cancelled); the totals follow a run that was
// not cancelled, a stopped one's over the days it stored. fs writes the date of a stop.
// measureExport, asked once the farm is set up and before the store is made, measures the export
// of the results; a run whose store and export together exceed the memory available is refused
// before its first day, naming what it needs and what there is.
TRunOutcome RunSimulationDays(model::TQXsim& sim, model::TStorage& store, const rtl::FormatSettings& fs,
                              const std::function<bool()>& dayDone,
                              const std::function<TExportSize()>& measureExport = {});

class TBatchModel final : public IBatchModel {
public:
    // options: the options store the run takes the user folder from (not owned; it must outlive
    // the model).
    TBatchModel(const TZTFrmOptions& options, rtl::FormatSettings fs);
    ~TBatchModel() override;

    TLoadCode LoadSimFile(const std::string& fileName, std::string& model) override;
    std::string LoadProblem() const override { return FLoader.Problem(); }
    std::string LoadNotice() const override { return FLoader.Notice(); }
    std::string SetAsideNote() const override { return model::SetAsideText(FSetAside); }
    TRunOutcome RunSimulation(const std::function<bool()>& dayDone) override;
    bool ExportResults(const std::string& simFileName, const TExportChoices& choices,
                       const TRunOutcome& outcome) override;
    void SaveWorkbook(const std::string& fileName, const std::atomic<bool>* cancel = nullptr) override;
    void DiscardWorkbook() override;
    bool SimDates(double& first, double& last) const override;
    std::string ExportNote() const override { return FExportNote; }
    std::vector<TInputFile> InputFiles() const override;
    std::vector<TInputFile> BatchInputFiles() const override;
    void PlanExport(const TExportChoices& choices) override { FPlannedChoices = choices; }

    model::TQXsim& Sim() { return *QXsim; }
    model::TStorage& Storage() { return FStorage; }
    TZeltoExcelExport& Exporter() { return xlExport; }
    const TSimFileLoader& Loader() const { return FLoader; }

private:
    // The initial-conditions file the loaded simulation asks for, as the run looks for it; "" when
    // it asks for none.
    std::string InitialConditionsFile() const;

    const TZTFrmOptions& FOptions;
    TSimFileLoader FLoader;
    std::unique_ptr<model::TQXsim> QXsim;
    model::TStorage FStorage;
    TZeltoExcelExport xlExport;
    TExportSim FExportSim;
    std::string FExportNote;
    // What the management of the simulation loaded last sets aside of its animal systems, taken as
    // it was read: the run's start takes the systems its stock switches drop out of the switches.
    std::vector<model::TSetAsideAnimals> FSetAside;
    // The sheets the next run's memory is measured for: all of them until the session says.
    TExportChoices FPlannedChoices{true, true, true, true, true, 1};
};

// The model side of a batch for which TBatchModel could not be made for want of memory: each file's
// read raises that failure again, so every file ends as one that memory ran short for does (its
// status, its note naming the limit) and the batch is listed as any other.
class TUnmadeModel final : public IBatchModel {
public:
    explicit TUnmadeModel(std::exception_ptr why) : FWhy(std::move(why)) {}
    TLoadCode LoadSimFile(const std::string&, std::string& model) override;
    TRunOutcome RunSimulation(const std::function<bool()>&) override { return {}; }
    bool ExportResults(const std::string&, const TExportChoices&, const TRunOutcome&) override {
        return false;
    }
    void SaveWorkbook(const std::string&, const std::atomic<bool>*) override {}
    void DiscardWorkbook() override {}

private:
    std::exception_ptr FWhy;
};

// TBatchModel, or TUnmadeModel when memory runs out while it is made (a limit that leaves room for
// the program but not for the model); any other failure raises.
std::unique_ptr<IBatchModel> MakeBatchModel(const TZTFrmOptions& options, rtl::FormatSettings fs);

}  // namespace app
