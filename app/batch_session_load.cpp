#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/batch_session_model.h"
#include "app/file_utils.h"
#include "app/load_cancel.h"
#include "app/silo_climate.h"
#include "app/sim_reader.h"
#include "app/sim_reader_fields.h"
#include "model/animal.h"
#include "model/paddock.h"
#include "platform/os/file_kind.h"
#include "platform/os/memory.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/utf.h"
#include "xml/dom.h"

namespace app {

namespace {

// Where a climate file named in a simulation is read from. A relative name (or a bare file name)
// is looked for beside the simulation file, then the same file name alone there (a name stored on
// another machine, perhaps with '\\' separators, keeps only its file name); an absolute name is used
// as stored, else looked for beside the simulation file by its file name. The current folder is
// never consulted: the results of a simulation must not depend on where the program was started.
// "" when no candidate exists.
std::string FindClimateFile(const std::string& stored, const std::string& folder) {
    std::string name = stored;
    for (char& c : name)
        if (c == '\\') c = kPathDelim;
    if (name.empty()) return {};
    std::vector<std::string> candidates;
    if (name.front() == kPathDelim)
        candidates.push_back(name);
    else
        candidates.push_back(folder + name);
    candidates.push_back(folder + ExtractFileName(name));
    // A FIFO, folder or device of that name is the one meant: it is found here and refused by
    // the caller, not passed over as missing.
    for (const std::string& candidate : candidates)
        if (FileExists(candidate) || !os::NotRegularFileKind(candidate).empty()) return candidate;
    return {};
}

// Whether two files hold different bytes (a file that cannot be read counts as different).
bool FilesDiffer(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return true;
    std::array<char, 65536> ba{}, bb{};
    while (fa && fb) {
        fa.read(ba.data(), ba.size());
        fb.read(bb.data(), bb.size());
        if (fa.gcount() != fb.gcount() || !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin()))
            return true;
    }
    return fa.eof() != fb.eof();
}

// A note for the user when a relative name also names a different file from the current folder:
// that file is not read, and saying which one was keeps a surprise from going unnoticed.
std::string OtherFileNotice(const std::string& kind, const std::string& stored, const std::string& read) {
    std::error_code ec;
    if (stored.empty() || stored.front() == kPathDelim || !FileExists(stored)) return {};
    if (std::filesystem::equivalent(stored, read, ec) || !FilesDiffer(stored, read)) return {};
    const std::filesystem::path other = std::filesystem::absolute(stored, ec);
    return kind + " read from " + read + "; a different " + stored +
           " in the folder the program was started from (" + other.string() + ") was not used";
}

// Why a document loaded without a document element.
std::string NotXmlReason(const xml::TXMLDocument& doc) {
    const xml::IOTextParseError& error = doc.ParseError();
    if (error == nullptr) return "no XML element in the file";
    return "not well-formed XML at line " + std::to_string(error->Line()) + ", character " +
           std::to_string(error->LinePos()) + ": " + rtl::Utf16ToUtf8(error->Reason());
}

// Why a climate file named in the ClimateFile section cannot be found.
std::string NotFound(const std::string& kind, const std::string& stored, const char* element) {
    const std::string path = "ClimateFile/ClimateFile/" + std::string(element);
    if (stored.empty())
        return "no " + kind +
               " named; expected ClimateFile/ClimateFile/FileLoaded TRUE and the file's name in " + path;
    return kind + " " + stored + " (element " + path + ") not found beside the simulation file";
}

// Paddock elements numbered past the farm's paddocks (qxPaddock31, qxPaddock0) are not read; the
// note says so instead of the paddock vanishing unseen.
void TellPaddocksPastTheFarm(XmlNode root) {
    auto* children = root->ChildNodes();
    if (children == nullptr) return;
    const std::string prefix = "qxPaddock";
    for (int i = 0; i < children->Count(); ++i) {
        const XmlNode child = (*children)[i];
        if (child == nullptr || child->NodeType() != xml::ntElement) continue;
        const std::string name = rtl::Utf16ToUtf8(child->NodeName());
        const std::string number = name.substr(std::min(name.size(), prefix.size()));
        if (name.compare(0, prefix.size(), prefix) != 0 || number.empty() || number.size() > 9 ||
            !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int p = std::stoi(number);
        if (p < 1 || p > model::kMaxPaddocks)
            TValuesPassedOver::Tell(name + ": not read (the farm's paddocks are numbered 1 to " +
                                    std::to_string(model::kMaxPaddocks) + ")");
    }
}

}  // namespace

bool TSimFileLoader::LoadSiloClimate(model::TQXsim& sim, const std::string& folder) {
    // A SILO file holds neither wind speed nor CO2, so both are always constant.
    model::TClimateParams params = sim.Climate->Params();
    params.WS_const = true;
    params.CO2_const = true;
    sim.Climate->SetParams(params);
    const std::string name = FindClimateFile(FSILO_ClimateFileName, folder);
    if (name.empty()) {
        FProblem = NotFound("SILO climate file", FSILO_ClimateFileName, "SILO_ClimateFileName");
        return false;
    }
    // Refused before anything opens it (comparing it with another file would too).
    std::string problem = os::NotRegularFileProblem(name);
    if (!problem.empty()) {
        FProblem = "SILO climate file " + name + ": " + problem;
        return false;
    }
    FClimateFiles.push_back({name, "the SILO climate file"});
    FNotice = OtherFileNotice("SILO climate file", FSILO_ClimateFileName, name);
    FSILO_ClimateFileName = name;
    if (ReadSiloClimateFile(*sim.Climate, name, FFormat, &problem) != kSiloGood) {
        FProblem = "SILO climate file " + name + ": " + problem;
        return false;
    }
    FUseSILO = true;
    return true;
}

bool TSimFileLoader::LoadExcelClimate(model::TQXsim& sim, const std::string& folder) {
    const std::string name = FindClimateFile(FExcel_ClimateFileName, folder);
    if (name.empty()) {
        FProblem = NotFound("climate workbook", FExcel_ClimateFileName, "Excel_ClimateFileName");
        return false;
    }
    // Refused before anything opens it (comparing it with another file would too).
    std::string problem = os::NotRegularFileProblem(name);
    if (!problem.empty()) {
        FProblem = "climate workbook " + name + ": " + problem;
        return false;
    }
    FClimateFiles.push_back({name, "the climate workbook"});
    FNotice = OtherFileNotice("climate workbook", FExcel_ClimateFileName, name);
    FExcel_ClimateFileName = name;
    try {
        office::Application excel;
        excel.Visible = false;
        excel.DisplayAlerts = false;
        office::ReadBounds bounds;
        bounds.Cancel = &g_loadCancelRequest;
        bounds.Poll = PollLoad;
        office::Workbook& book = excel.GetWorkbooks().Open(name, bounds);
        if (ReadExcelClimate(*sim.Climate, excel, FClimateFileParamsExcel, FFormat, &problem) !=
            TExcelClimateCode::Good) {
            FProblem = "climate workbook " + name + ": " + problem;
            return false;
        }
        sim.Climate->Init();
        if (!sim.Climate->Summary().GoodSummary) {
            FProblem = "climate workbook " + name + ": " +
                       PoorSummaryReason(sim.Climate->Dates().dt_start, sim.Climate->Dates().dt_end);
            return false;
        }
        book.Close();
    } catch (const ELoadCancelled&) {
        throw;
    } catch (const std::exception& e) {
        os::RethrowIfOutOfMemory(e);
        FProblem = "climate workbook " + name + ": " + e.what();
        return false;
    }
    FUseSILO = false;
    return true;
}

bool ClimateCoversSimDates(const model::TQXsim& sim) {
    const model::TClimateDates& c = sim.Climate->Dates();
    return sim.FDates.dt_start >= c.dt_start && sim.FDates.dt_end <= c.dt_end;
}

TLoadCode TSimFileLoader::LoadSimFile(model::TQXsim& sim, const std::string& fileName,
                                      std::string& modelText) {
    using simfile::Child;
    modelText = "Error";
    FProblem.clear();
    FNotice.clear();
    FSILO_ClimateFileName.clear();
    FExcel_ClimateFileName.clear();
    FClimateFileParamsExcel = {};
    FUseSILO = false;
    FClimateFiles.clear();
    TValuesPassedOver passedOver;
    // Opening a FIFO would wait for a writer for ever, and a device may never end.
    if (std::string problem = os::NotRegularFileProblem(fileName); !problem.empty()) {
        FProblem = std::move(problem);
        return TLoadCode::NotXml;
    }
    xml::IXMLDocument doc = xml::NewXMLDocument();
    // A cancel stops the parse of however large a file within a block of it.
    doc->ReaderSettings().SetCancelRequest(&g_loadCancelRequest);
    doc->ReaderSettings().SetCancelPoll(PollLoad);
    try {
        // A text that is not well-formed loads as an empty document: NoDocumentElement below.
        doc->LoadFromFile(fileName);
    } catch (const ELoadCancelled&) {
        throw;
    } catch (const std::exception& e) {
        os::RethrowIfOutOfMemory(e);
        FProblem = std::string("the file cannot be read: ") + e.what();
        return TLoadCode::NotXml;
    }
    const XmlNode root = doc->DocumentElement();
    if (root == nullptr) {
        FProblem = NotXmlReason(*doc);
        return TLoadCode::NoDocumentElement;
    }
    const XmlNode section = Child(root, "QXsim");
    if (section == nullptr) {
        FProblem = "no QXsim element below the document element";
        return TLoadCode::NoSection;
    }
    TFileProps simProps;
    ReadSimulation(section, simProps, sim, FFormat);

    modelText = rtl::Utf16ToUtf8(root->GetAttribute(u"Program"));
    std::string head = modelText.substr(0, 3);
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (head == "KRT") {
        modelText = "KRT";
        FProblem = "KRT Pasture Model no longer supported";
        return TLoadCode::PastureOnly;
    }

    const XmlNode climateSection = Child(root, "ClimateFile");
    if (climateSection == nullptr) {
        FProblem = "no ClimateFile element below the document element";
        return TLoadCode::NoSection;
    }
    bool useSILO = true, fileLoaded = false;
    std::string climateName;
    ReadClimateFileSection(climateSection, useSILO, climateName, FClimateFileParamsExcel, fileLoaded);
    const std::string folder = ExtractFilePath(fileName);
    if (useSILO) {
        FSILO_ClimateFileName = climateName;
        if (!LoadSiloClimate(sim, folder)) return TLoadCode::SiloClimate;
    } else {
        FExcel_ClimateFileName = climateName;
        if (!LoadExcelClimate(sim, folder)) return TLoadCode::WorkbookClimate;
    }
    CheckAirPressure(section, *sim.Climate, useSILO);

    TFileProps pdkProps = simProps, waterProps, nutrientProps;
    TPlantSetProps plantProps{};
    for (int p = 1; p <= model::kMaxPaddocks; ++p) {
        const XmlNode element = Child(root, "qxPaddock" + std::to_string(p));
        auto paddock = std::make_unique<model::TQXPaddock>(sim.Climate.get());
        if (element == nullptr) {
            sim.Paddocks[p] = std::move(paddock);
        } else if (ReadPaddock(element, pdkProps, plantProps, waterProps, nutrientProps, *paddock, FFormat) ==
                   0) {
            sim.Paddocks[p]->Assign(paddock.get());
        }
    }
    if (const XmlNode animals = Child(root, "qxAnimal"); animals != nullptr) {
        model::TQXanimal animal(model::atSheep);
        TFileProps animalProps;
        if (ReadAnimalSet(animals, animalProps, animal, FFormat) == 0)
            for (int s = 1; s <= model::kAnimalSystems; ++s) sim.Animals[s]->Assign(&animal);
    }
    // The whole-farm results are weighted by the areas of the paddocks the run uses (a
    // single-paddock simulation uses its own paddock only).
    for (int p = 1; p <= model::kMaxPaddocks; ++p) {
        const bool used = sim.Single_pdk_sim() ? p == sim.FSingle_pdk : sim.GetImplementPaddock(p);
        const model::Single area = sim.Paddocks[p]->Params().area;
        if (used && !(area > 0))
            simfile::Refuse(
                "qxPaddock" + std::to_string(p) + "/Parameters/area",
                rtl::FloatToStr(area, FFormat) + " ha is not above 0; a paddock the run uses needs its area");
    }
    TellPaddocksPastTheFarm(root);
    for (const std::string& line : passedOver.Lines()) FNotice += (FNotice.empty() ? "" : "; ") + line;
    return TLoadCode::Loaded;
}

}  // namespace app
