#include "app/batch_session_model.h"

#include <cctype>
#include <exception>
#include <filesystem>

#include "app/file_utils.h"
#include "app/silo_climate.h"
#include "app/sim_reader.h"
#include "app/sim_reader_fields.h"
#include "model/animal.h"
#include "model/paddock.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/numeric.h"
#include "xml/dom.h"

namespace app {

namespace {

constexpr const char* kModelVersion = "5.8.2";

bool FileExists(const std::string& name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

std::string Utf8(const std::u16string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

TBatchModel::TBatchModel(const TZTFrmOptions& options, rtl::FormatSettings fs)
    : FOptions(options), FFormat(std::move(fs)), QXsim(model::TQXsim::Create(0)) {
    xlExport.RunningBatch = true;
    xlExport.ZeltoVersion = kModelVersion;
    xlExport.FormatSettings = FFormat;
}

TBatchModel::~TBatchModel() = default;

std::string TBatchModel::FindClimateFile(const std::string& stored, const std::string& folder) {
    std::string name = stored;
    if (!FileExists(name)) {
        // A name stored on another machine (perhaps with '\' separators) is looked for beside the
        // simulation file.
        std::string bare = stored;
        for (char& c : bare)
            if (c == '\\') c = kPathDelim;
        const std::string candidate = folder + ExtractFileName(bare);
        if (FileExists(candidate)) name = candidate;
    }
    return FileExists(name) ? name : std::string();
}

bool TBatchModel::LoadSiloClimate(const std::string& folder) {
    // A SILO file holds neither wind speed nor CO2, so both are always constant.
    model::TClimateParams params = QXsim->Climate->Params();
    params.WS_const = true;
    params.CO2_const = true;
    QXsim->Climate->SetParams(params);
    const std::string name = FindClimateFile(FSILO_ClimateFileName, folder);
    if (name.empty()) return false;
    FSILO_ClimateFileName = name;
    if (ReadSiloClimateFile(*QXsim->Climate, name, FFormat) != kSiloGood) return false;
    FUseSILO = true;
    return true;
}

bool TBatchModel::LoadExcelClimate(const std::string& folder) {
    const std::string name = FindClimateFile(FExcel_ClimateFileName, folder);
    if (name.empty()) return false;
    FExcel_ClimateFileName = name;
    try {
        office::Application excel;
        excel.Visible = false;
        excel.DisplayAlerts = false;
        office::Workbook& book = excel.GetWorkbooks().Open(name);
        if (ReadExcelClimate(*QXsim->Climate, excel, FClimateFileParamsExcel, FFormat) != 0) return false;
        QXsim->Climate->Init();
        if (!QXsim->Climate->Summary().GoodSummary) return false;
        book.Close();
    } catch (const std::exception&) {
        return false;
    }
    FUseSILO = false;
    return true;
}

bool TBatchModel::ClimateCoversSimDates() const {
    const model::TClimateDates& c = QXsim->Climate->Dates();
    return QXsim->FDates.dt_start >= c.dt_start && QXsim->FDates.dt_end <= c.dt_end;
}

int TBatchModel::LoadSimFile(const std::string& fileName, std::string& modelText) {
    using simfile::Child;
    modelText = "Error";
    xml::IXMLDocument doc = xml::NewXMLDocument();
    try {
        // A text that is not well-formed loads as an empty document: code 2 below.
        doc->LoadFromFile(fileName);
    } catch (const std::exception&) {
        return 1;
    }
    const Node root = doc->DocumentElement();
    if (root == nullptr) return 2;
    const Node section = Child(root, "QXsim");
    if (section == nullptr) return 3;
    TFileProps simProps;
    ReadSimulation(section, simProps, *QXsim, FFormat);

    modelText = Utf8(root->GetAttribute(u"Program"));
    std::string head = modelText.substr(0, 3);
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (head == "KRT") {
        modelText = "KRT";
        return 99;
    }

    const Node climateSection = Child(root, "ClimateFile");
    if (climateSection == nullptr) return 3;
    bool useSILO = true, fileLoaded = false;
    std::string climateName;
    ReadClimateFileSection(climateSection, useSILO, climateName, FClimateFileParamsExcel, fileLoaded, FFormat);
    const std::string folder = ExtractFilePath(fileName);
    if (useSILO) {
        FSILO_ClimateFileName = climateName;
        if (!LoadSiloClimate(folder)) return 5;
    } else {
        FExcel_ClimateFileName = climateName;
        if (!LoadExcelClimate(folder)) return 6;
    }

    TFileProps pdkProps = simProps, waterProps, nutrientProps;
    TPlantSetProps plantProps{};
    for (int p = 1; p <= model::kMaxPaddocks; ++p) {
        const Node element = Child(root, "qxPaddock" + std::to_string(p));
        auto paddock = std::make_unique<model::TQXPaddock>(QXsim->Climate.get());
        if (element == nullptr) {
            QXsim->Paddocks[p] = std::move(paddock);
        } else if (ReadPaddock(element, pdkProps, plantProps, waterProps, nutrientProps, *paddock, FFormat) == 0) {
            QXsim->Paddocks[p]->Assign(paddock.get());
        }
    }
    if (const Node animals = Child(root, "qxAnimal"); animals != nullptr) {
        model::TQXanimal animal(model::atSheep);
        TFileProps animalProps;
        if (ReadAnimalSet(animals, animalProps, animal, FFormat) == 0)
            for (int s = 1; s <= model::kAnimalSystems; ++s) QXsim->Animals[s]->Assign(&animal);
    }
    return 0;
}

TRunOutcome TBatchModel::RunSimulation(const std::function<bool()>& dayDone) {
    model::TQXsim& sim = *QXsim;
    TRunOutcome outcome;
    if (sim.Single_pdk_sim()) {
        for (int p = 1; p <= model::kMaxPaddocks; ++p) sim.SetImplementPaddock(p, false);
        if (sim.FSingle_pdk >= 1 && sim.FSingle_pdk <= model::kMaxPaddocks) sim.SetImplementPaddock(sim.FSingle_pdk, true);
    }

    const model::TZTOptions& options = sim.ZTOptions();
    if (options.UseUserPdkVars_IC) {
        const std::string icFile = FOptions.GetFullPdkFileName(FileTitle(options.UserPdkVars_IC_name));
        if (!FileExists(icFile)) {
            outcome.message = "Can't find the initialisation file: \n\r\n\r" + options.UserPdkVars_IC_name;
            return outcome;
        }
        // Values the file does not give start at zero; a file that cannot be read is not run.
        model::TPdkVars_IC ic{};
        if (!LoadPdkVarsICFile(icFile, ic, FFormat)) {
            outcome.message = "Can't read the initialisation file: \n\r\n\r" + icFile;
            return outcome;
        }
        sim.SetPdkVars_IC(ic);
    }

    sim.Init();

    if (!((sim.Single_pdk_sim() || sim.NoPaddocks() >= 2) && (!sim.AnimalSim() || options.IncludeNutrient) &&
          ClimateCoversSimDates()))
        return outcome;

    FStorage.stQXsim = &sim;
    for (int p = 1; p <= model::kMaxPaddocks; ++p) FStorage.IncludePdk[p] = sim.GetImplementPaddock(p);
    const int core = sim.Core();
    for (int k = model::kStoreAnimalSystems; k >= 1; --k) FStorage.IncludeAn[k] = sim.GetImplementAnimalSysNo(core, k);
    if (!FStorage.Init()) return outcome;

    const rtl::DateParts start = rtl::DecodeDate(sim.FDates.dt_start);
    const auto first = rtl::Trunc(sim.FDates.dt_start);
    const auto last = rtl::Trunc(sim.FDates.dt_end);
    outcome.kind = TRunOutcome::Completed;
    for (auto d = first; d <= last; ++d) {
        const auto day = static_cast<model::TDateTime>(d);
        try {
            rtl::ClearFloatingPointFlags();
            if (d > first && options.ResetUserPdkVars_IC) {
                const rtl::DateParts today = rtl::DecodeDate(day);
                if (today.month == start.month && today.day == start.day) sim.ReSetPdkVars_IC();
            }
            sim.SetToday(day);
            sim.RunOneDay();
            rtl::CheckFloatingPoint("the simulated day");
        } catch (const std::exception& e) {
            outcome.kind = TRunOutcome::Stopped;
            outcome.stopDay = day;
            outcome.message = "Stopped on " + rtl::DateToStr(day, FFormat) + ": " + e.what();
            break;
        }
        if (dayDone()) {
            outcome.kind = TRunOutcome::Cancelled;
            break;
        }
        try {
            FStorage.SetStData();
        } catch (const std::exception& e) {
            outcome.kind = TRunOutcome::Stopped;
            outcome.stopDay = day;
            outcome.message = "Stopped on " + rtl::DateToStr(day, FFormat) + ": " + e.what();
            break;
        }
        ++outcome.daysStored;
    }
    if (outcome.kind == TRunOutcome::Completed) FStorage.CalcTotals();
    return outcome;
}

bool TBatchModel::ExportResults(const std::string& simFileName, const TExportChoices& choices,
                                const TRunOutcome& outcome) {
    FExportSim = ReadExportSim(*QXsim);
    xlExport.FrmOptions = &FOptions;
    xlExport.FileName = simFileName;
    xlExport.exSim = &FExportSim;
    xlExport.exStorage = &FStorage;
    TExportChoices chosen = choices;
    // The profile of a single-paddock simulation is its own paddock.
    if (QXsim->Single_pdk_sim()) chosen.ProfilePaddock = QXsim->FSingle_pdk;
    if (!app::ExportResults(xlExport, chosen)) return false;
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

void TBatchModel::SaveWorkbook(const std::string& fileName) {
    if (xlExport.xlBook == nullptr) throw EExportError("No workbook to save");
    office::Workbook* book = xlExport.xlBook;
    xlExport.xlBook = nullptr;
    try {
        book->SaveAs(fileName);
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
