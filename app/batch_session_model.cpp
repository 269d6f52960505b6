#include "app/batch_session_model.h"

#include <cctype>
#include <exception>
#include <filesystem>
#include <new>

#include "app/file_utils.h"
#include "app/silo_climate.h"
#include "app/sim_reader.h"
#include "app/sim_reader_fields.h"
#include "model/animal.h"
#include "model/day_cancel.h"
#include "model/paddock.h"
#include "platform/os/file_kind.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/numeric.h"
#include "xml/dom.h"

namespace app {

bool IsStartAnniversary(double day, double start) {
    if (rtl::Trunc(day) <= rtl::Trunc(start)) return false;
    const rtl::DateParts d = rtl::DecodeDate(day);
    const rtl::DateParts s = rtl::DecodeDate(start);
    return d.month == s.month && d.day == s.day;
}

uint64_t RunAddressOnlyBytes(const model::TQXsim& sim, const TExportSize& size) {
    int paddocks = 0;
    for (int p = 1; p <= model::kMaxPaddocks; ++p) paddocks += sim.GetImplementPaddock(p) ? 1 : 0;
    return size.AddressOnlyBytes() +
           static_cast<uint64_t>(sim.PaddockTeam().HelpersToStart(paddocks)) * os::TThread::MappedBytes();
}

namespace {
constexpr const char* kMemoryNeedText = " MiB of memory for its results and their workbook, ";
constexpr const char* kAddressNeedText = " MiB of address space for its results and their workbook, ";
}  // namespace

std::string MemoryShortfall(const std::string& note) {
    for (const std::string& told :
         {std::string(kMemoryNeedText), std::string(kAddressNeedText), os::OutOfMemoryTextStart()}) {
        const std::size_t at = note.find(told);
        if (at == std::string::npos) continue;
        const std::size_t from = note.rfind("needs ", at);
        return from == std::string::npos ? std::string() : note.substr(from);
    }
    return {};
}

TRunOutcome RunSimulationDays(model::TQXsim& sim, model::TStorage& store, const rtl::FormatSettings& fs,
                              const std::function<bool()>& dayDone,
                              const std::function<TExportSize()>& measureExport) {
    TRunOutcome outcome;
    const auto date = [&](double day) { return rtl::DateToStr(day, fs); };
    // A run that ends before it starts would simulate nothing and still pass for done.
    if (rtl::Trunc(sim.FDates.dt_end) < rtl::Trunc(sim.FDates.dt_start)) {
        outcome.reason = "the end date " + date(sim.FDates.dt_end) +
                         " (element QXsim/Dates/dt_End) is before the start date " +
                         date(sim.FDates.dt_start) + " (element QXsim/Dates/dt_Start)";
        return outcome;
    }
    if (sim.Single_pdk_sim()) {
        for (int p = 1; p <= model::kMaxPaddocks; ++p) sim.SetImplementPaddock(p, false);
        if (sim.FSingle_pdk >= 1 && sim.FSingle_pdk <= model::kMaxPaddocks)
            sim.SetImplementPaddock(sim.FSingle_pdk, true);
    }
    const model::TZTOptions& options = sim.ZTOptions();
    sim.Init();

    if (!sim.Single_pdk_sim() && sim.NoPaddocks() < 2) {
        outcome.reason = "a multi-paddock simulation needs two paddocks or more; it has " +
                         std::to_string(sim.NoPaddocks()) +
                         " (elements QXsim/NoPaddocks or QXsim/ImplementPaddock)";
        return outcome;
    }
    if (sim.AnimalSim() && !options.IncludeNutrient) {
        outcome.reason =
            "an animal simulation needs the soil nutrients; QXsim/ZTOptions/IncludeNutrient is FALSE";
        return outcome;
    }
    if (!ClimateCoversSimDates(sim)) {
        const model::TClimateDates& c = sim.Climate->Dates();
        outcome.reason = "the run from " + date(sim.FDates.dt_start) + " to " + date(sim.FDates.dt_end) +
                         " (elements QXsim/Dates/dt_Start and dt_End) is not within the climate's days, " +
                         date(c.dt_start) + " to " + date(c.dt_end);
        return outcome;
    }

    store.stQXsim = &sim;
    for (int p = 1; p <= model::kMaxPaddocks; ++p) store.IncludePdk[p] = sim.GetImplementPaddock(p);
    const int core = sim.Core();
    for (int k = model::kStoreAnimalSystems; k >= 1; --k)
        store.IncludeAn[k] = sim.GetImplementAnimalSysNo(core, k);
    if (measureExport) {
        const TExportSize size = measureExport();
        store.SetOtherNeeds(size.PeakBytes(), RunAddressOnlyBytes(sim, size));
    }
    if (!store.Init()) {
        // The need rounds up and what is available down, so that a refused run never reads as
        // needing no more than there is.
        const auto mbUp = [](uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20); };
        const auto mbDown = [](uint64_t bytes) { return std::to_string(bytes >> 20); };
        // The store tells the need of the limit that refused the run: the address space it maps
        // when the address-space limit did, which is more than the memory it writes.
        const bool addressRefused = store.NeededBytes() == store.NeededAddressBytes() &&
                                    store.NeededBytes() != store.NeededMemoryBytes();
        outcome.reason = "the run from " + date(sim.FDates.dt_start) + " to " + date(sim.FDates.dt_end) +
                         " needs about " + mbUp(store.NeededBytes()) +
                         (addressRefused ? kAddressNeedText : kMemoryNeedText) + mbDown(store.LimitBytes()) +
                         " MiB available";
        return outcome;
    }

    const auto first = rtl::Trunc(sim.FDates.dt_start);
    const auto last = rtl::Trunc(sim.FDates.dt_end);
    outcome.kind = TRunOutcome::Completed;
    auto stop = [&](double day, const std::exception& e) {
        outcome.kind = TRunOutcome::Stopped;
        outcome.stopDay = day;
        outcome.message = "Stopped on " + date(day) + ": " + e.what();
    };
    for (auto d = first; d <= last; ++d) {
        const auto day = static_cast<model::TDateTime>(d);
        try {
            rtl::ClearFloatingPointFlags();
            if (options.ResetUserPdkVars_IC && IsStartAnniversary(day, sim.FDates.dt_start))
                sim.ReSetPdkVars_IC();
            sim.SetToday(day);
            sim.RunOneDay();
            rtl::CheckFloatingPoint("the simulated day");
        } catch (const model::EDayCancelled&) {
            // The day was abandoned half done: nothing of it is stored. The caller hears of the
            // cancel as after a day, so that one asked for by a signal reaches it too.
            dayDone();
            outcome.kind = TRunOutcome::Cancelled;
            break;
        } catch (const std::exception& e) {
            // Memory that ran out ends the file's work: its days are no results of the farm's.
            os::RethrowIfOutOfMemory(e);
            stop(day, e);
            break;
        }
        if (dayDone()) {
            outcome.kind = TRunOutcome::Cancelled;
            break;
        }
        try {
            store.SetStData();
        } catch (const std::exception& e) {
            os::RethrowIfOutOfMemory(e);
            stop(day, e);
            break;
        }
        ++outcome.daysStored;
    }
    // The years completed before a stop are results like any other; the days after it are none.
    if (outcome.kind == TRunOutcome::Stopped)
        store.EndAt(static_cast<model::TDateTime>(first + outcome.daysStored - 1));
    if (outcome.kind != TRunOutcome::Cancelled) store.CalcTotals();
    return outcome;
}

TBatchModel::TBatchModel(const TZTFrmOptions& options, rtl::FormatSettings fs)
    : FOptions(options), FLoader(fs), QXsim(model::TQXsim::Create(0)) {
    xlExport.RunningBatch = true;
    xlExport.ZeltoVersion = kModelVersion;
    xlExport.FormatSettings = FLoader.Format();
}

TBatchModel::~TBatchModel() = default;

TLoadCode TUnmadeModel::LoadSimFile(const std::string&, std::string& model) {
    model = "Error";
    std::rethrow_exception(FWhy);
}

std::unique_ptr<IBatchModel> MakeBatchModel(const TZTFrmOptions& options, rtl::FormatSettings fs) {
    try {
        return std::make_unique<TBatchModel>(options, std::move(fs));
    } catch (const std::exception& e) {
        if (!os::IsOutOfMemory(e)) throw;
        // What the model took before it failed is given back before the files are tried.
        os::ReleaseFreeMemory();
        return std::make_unique<TUnmadeModel>(std::current_exception());
    }
}

TLoadCode TBatchModel::LoadSimFile(const std::string& fileName, std::string& modelText) {
    // A value the file leaves out is the model's default, never what the file read before it
    // left: a number in a results workbook must be reproducible from its simulation file alone,
    // whichever batch, order or process it ran in.
    QXsim = model::TQXsim::Create(0);
    // The store's results stay readable until the next run, but never through the old simulation.
    FStorage.stQXsim = QXsim.get();
    FSetAside.clear();
    const TLoadCode code = FLoader.LoadSimFile(*QXsim, fileName, modelText);
    if (code == TLoadCode::Loaded) FSetAside = model::SetAsideAnimalSystems(*QXsim);
    return code;
}

std::string TBatchModel::InitialConditionsFile() const {
    const model::TZTOptions& options = QXsim->ZTOptions();
    if (!options.UseUserPdkVars_IC) return {};
    // The name may have been stored on another machine, with backslashes between its folders.
    std::string stored = options.UserPdkVars_IC_name;
    for (char& c : stored)
        if (c == '\\') c = kPathDelim;
    return FOptions.GetFullPdkFileName(FileTitle(stored));
}

std::vector<TInputFile> TBatchModel::BatchInputFiles() const {
    return {{FOptions.SettingsFile(), "the settings file"}};
}

std::vector<TInputFile> TBatchModel::InputFiles() const {
    std::vector<TInputFile> files = FLoader.ClimateFiles();
    if (const std::string ic = InitialConditionsFile(); !ic.empty())
        files.push_back({ic, "the initial-conditions file"});
    return files;
}

TRunOutcome TBatchModel::RunSimulation(const std::function<bool()>& dayDone) {
    // What the file before left is given back before this one is measured (the export's block,
    // which this run's measure counts again, and the allocator's free memory), so that it is
    // measured against, and given, the room it would have alone.
    xlExport.arrV = office::VariantArray();
    for (TexInfoArray* catalogue : {&xlExport.exInfo_an, &xlExport.exInfo_pdk, &xlExport.exInfo_pdk_L,
                                    &xlExport.exInfo_GHG, &xlExport.exInfo_Clm})
        *catalogue = TexInfoArray();
    os::ReleaseFreeMemory();
    model::TQXsim& sim = *QXsim;
    TRunOutcome outcome;
    const model::TZTOptions& options = sim.ZTOptions();
    if (options.UseUserPdkVars_IC) {
        const std::string icFile = InitialConditionsFile();
        // Without a user folder (no home folder, or a relative one) the name would be looked for in
        // the current folder, which must never decide a run: such a file counts as not found.
        if (!std::filesystem::path(icFile).is_absolute() ||
            (!FileExists(icFile) && os::NotRegularFileKind(icFile).empty())) {
            outcome.message = "Can't find the initialisation file: \n\r\n\r" + options.UserPdkVars_IC_name;
            outcome.reason = "the initialisation file " + options.UserPdkVars_IC_name +
                             " (element QXsim/ZTOptions/UserPdkVars_IC_name) is not in the user folder as " +
                             icFile;
            return outcome;
        }
        // A FIFO would block the run; a folder or device is no initial-conditions file.
        if (const std::string problem = os::NotRegularFileProblem(icFile); !problem.empty()) {
            outcome.message = "Can't read the initialisation file: \n\r\n\r" + icFile;
            outcome.reason = "the initialisation file " + icFile + ": " + problem;
            return outcome;
        }
        // Values the file does not give start at zero; a file that cannot be read is not run.
        model::TPdkVars_IC ic{};
        if (!LoadPdkVarsICFile(icFile, ic, FLoader.Format())) {
            outcome.message = "Can't read the initialisation file: \n\r\n\r" + icFile;
            outcome.reason = "the initialisation file " + icFile +
                             " cannot be read; expected well-formed XML with a qxPdkVars_IC element";
            return outcome;
        }
        sim.SetPdkVars_IC(ic);
        CheckPdkVarsICFitsSoils(sim, icFile);
    }

    return RunSimulationDays(sim, FStorage, FLoader.Format(), dayDone, [&] {
        return MeasureExport(ReadExportSim(sim),
                             model::MakeStorageDates(sim.FDates.dt_start, sim.FDates.dt_end),
                             FPlannedChoices);
    });
}

bool TBatchModel::ExportResults(const std::string& simFileName, const TExportChoices& choices,
                                const TRunOutcome& outcome) {
    FExportSim = ReadExportSim(*QXsim);
    // The Info sheet tells what the file set aside, the systems the run's start dropped among them.
    FExportSim.SetAside = FSetAside;
    xlExport.FrmOptions = &FOptions;
    xlExport.FileName = simFileName;
    xlExport.exSim = &FExportSim;
    xlExport.exStorage = &FStorage;
    TExportChoices chosen = choices;
    // The profile of a single-paddock simulation is its own paddock.
    if (QXsim->Single_pdk_sim()) chosen.ProfilePaddock = QXsim->FSingle_pdk;
    FExportNote.clear();
    if (!app::ExportResults(xlExport, chosen)) return false;
    const int profile = chosen.ProfilePaddock;
    if ((chosen.SoilWater || chosen.SoilN) && !FExportSim.SinglePdkSim &&
        !(profile >= 1 && profile <= model::kMaxPaddocks && FExportSim.ImplementPaddock[profile])) {
        // The whole farm's profiles are there; the paddock asked for has none to give.
        std::string paddocks;
        for (int p = 1; p <= model::kMaxPaddocks; ++p)
            if (FExportSim.ImplementPaddock[p])
                paddocks += (paddocks.empty() ? "" : ", ") + std::to_string(p);
        FExportNote = "Export paddock no: " + std::to_string(profile) + " is not a paddock of this farm (" +
                      (paddocks.empty() ? std::string("it has none") : "its paddocks: " + paddocks) +
                      "), so its soil profile sheets were left out";
    }
    if (outcome.kind == TRunOutcome::Stopped && xlExport.xlBook != nullptr) {
        // The Info sheet says where the stored days end, below its own lines.
        int lastRow = 0;
        xlExport.InfoLines(lastRow);
        const int row = lastRow + 3;
        office::VariantArray note(1, 1);
        note.At(0, 0) = "Run incomplete: " + outcome.message;
        xlExport.xlBook->Worksheets("Info").GetRange(row, 1, row, 1).SetValue(note);
    }
    return true;
}

void TBatchModel::SaveWorkbook(const std::string& fileName, const std::atomic<bool>* cancel) {
    if (xlExport.xlBook == nullptr) throw EExportError("No workbook to save");
    office::Workbook* book = xlExport.xlBook;
    xlExport.xlBook = nullptr;
    try {
        book->SaveAs(fileName, cancel, ResultsWorkbooksOnly());
    } catch (...) {
        try {
            book->Close();
        } catch (const std::exception&) {
            // The save's own error is the one to report.
        }
        throw;
    }
    book->Close();
}

bool TBatchModel::SimDates(double& first, double& last) const {
    first = QXsim->FDates.dt_start;
    last = QXsim->FDates.dt_end;
    return true;
}

void TBatchModel::DiscardWorkbook() {
    if (xlExport.xlBook == nullptr) return;
    office::Workbook* book = xlExport.xlBook;
    xlExport.xlBook = nullptr;
    try {
        book->Close();
    } catch (const std::exception&) {
        // Nothing is lost: the workbook was not to be kept.
    }
}

}  // namespace app
