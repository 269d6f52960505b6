// Every numeric element the simulation-file readers take, as their own tables list it, set in turn
// (every entry of a list) to each of a set of hostile values, to both ends of its domain and to a
// value just outside each end, in a copy of an example (and of the example with custom plant,
// soil and animal sets) run over a year: a value outside the domain must be refused at load naming
// the element; any other must be refused naming the element (the ends only once the run uses
// them), or end "Done" with every value of its workbook finite and below 1e15 in magnitude. A
// value that ends "Done" with an impossible result, or a run that fails, shows a domain that is
// too wide.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/sim_reader_fields.h"
#include "app/tests/batch_model_test_support.h"
#include "app/tests/custom_sets_test_support.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/rtl/utf.h"
#include "testdata/testdata.h"
#include "xml/dom.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing::TBatchRunner;

const char* const kHostile[] = {"NaN", "INF", "-INF",  "3.40282347e+38", "-3.40282347e+38",
                                "-1",  "0",   "1e-40", "2147483647"};

// A run that has not ended after this is stopped and counted as one that does not end.
constexpr auto kRunBound = std::chrono::seconds(60);

// The example over its first year: some values fail only once the seasons have turned (a
// nitrification inhibitor applied in spring, a first lambing).
std::string OneYear(const std::string& text) {
    std::smatch m;
    const std::regex start("<dt_Start>01/(\\d+)/(\\d+)</dt_Start>");
    if (!std::regex_search(text, m, start)) return text;
    int month = std::stoi(m[1].str()) - 1, year = std::stoi(m[2].str()) + 1;
    if (month < 1) month += 12, --year;
    const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return std::regex_replace(text, std::regex("<dt_End>[^<]*</dt_End>"),
                              "<dt_End>" + std::to_string(days[month - 1]) + "/" + std::to_string(month) +
                                  "/" + std::to_string(year) + "</dt_End>");
}

// What a value tried is: hostile, an end of the domain, or just outside one.
enum class Kind { Hostile, End, Outside };
struct Trial {
    std::string value;
    Kind kind;
};

std::string Written(double v, bool whole) {
    char t[40];
    std::snprintf(t, sizeof t, whole ? "%.0f" : "%.9g", v);
    return t;
}

std::vector<Trial> Trials(const simfile::NumericElement& e) {
    std::vector<Trial> out;
    for (const char* v : kHostile) out.push_back({v, Kind::Hostile});
    // A whole number's ends are the whole numbers at or inside the domain's.
    const double lo = e.whole ? std::ceil(e.domain.lo) : e.domain.lo;
    const double hi = e.whole ? std::floor(e.domain.hi) : e.domain.hi;
    const auto step = [&](double end) {
        return e.whole ? 1.0 : std::max(std::fabs(end) * 1e-3, (hi - lo) * 1e-6);
    };
    out.push_back({Written(lo, e.whole), Kind::End});
    out.push_back({Written(hi, e.whole), Kind::End});
    out.push_back({Written(lo - step(lo), e.whole), Kind::Outside});
    out.push_back({Written(hi + step(hi), e.whole), Kind::Outside});
    return out;
}

std::string PathBelowRoot(xml::TXMLNode* n) {
    return simfile::PathOf(n);
}

void Leaves(xml::TXMLNode* n, std::vector<xml::TXMLNode*>& out) {
    bool hasElement = false;
    for (xml::TXMLNode* c = n->FirstChild(); c != nullptr; c = c->NextSibling())
        if (c->NodeType() == xml::ntElement) {
            hasElement = true;
            Leaves(c, out);
        }
    if (!hasElement) out.push_back(n);
}

struct Counts {
    int elements = 0, runs = 0, refusals = 0, sound = 0;
};

class DomainSweep : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "user");
        for (const char* c : {"ruakura.silo.txt", "dalby.silo.txt"})
            fs::copy_file(testdata::ClimateFile(c), dir / c);
    }

    // "" when the run of the text is refused naming the element or ends sound; else what went wrong.
    // A value outside its domain must be refused at load, an end of it must load.
    std::string RunOne(const std::string& text, const std::string& element, bool& refused,
                       Kind kind = Kind::Hostile) {
        const fs::path file = dir / "sweep.ztsx";
        std::ofstream(file, std::ios::binary) << text;
        refused = false;
        const std::string named = "(element " + element + ")";
        TLoadCode code;
        try {
            code = runner.Load(file);
        } catch (const std::exception& e) {
            refused = true;
            // An end may be refused in the element's own words (an area not above 0 where the
            // run uses the paddock), never as outside its domain.
            if (kind == Kind::End && std::string(e.what()).find(" is outside ") != std::string::npos)
                return std::string("an end of the domain refused: ") + e.what();
            return std::string(e.what()).find(named) != std::string::npos
                       ? ""
                       : std::string("refused: ") + e.what();
        }
        if (kind == Kind::Outside) return "loaded a value outside the domain";
        if (code != TLoadCode::Loaded)
            return "load code " + std::to_string(static_cast<int>(code)) + ": " +
                   runner.Model().LoadProblem();
        const auto until = std::chrono::steady_clock::now() + kRunBound;
        TRunOutcome outcome;
        try {
            outcome = runner.Model().RunSimulation([&] { return std::chrono::steady_clock::now() > until; });
        } catch (const std::exception& e) {
            refused = true;
            return std::string(e.what()).find(element) != std::string::npos
                       ? ""
                       : std::string("refused: ") + e.what();
        }
        if (outcome.kind == TRunOutcome::Refused) {
            refused = true;
            return outcome.reason.find(element) != std::string::npos ? "" : "refused: " + outcome.reason;
        }
        if (outcome.kind == TRunOutcome::Cancelled) return "did not end within the bound";
        if (outcome.kind != TRunOutcome::Completed) return "ended: " + outcome.message;
        if (!runner.Model().ExportResults(file.string(), TExportChoices{true, true, true, true, true, 1},
                                          outcome))
            return "not exported: " + runner.Model().ExportNote();
        // The workbook's values as they would be saved.
        std::string fault;
        office::Workbook& book = *runner.Model().Exporter().xlBook;
        for (int i = 1; i <= book.WorksheetCount() && fault.empty(); ++i) {
            office::Worksheet& sheet = book.Worksheets(i);
            const office::VariantArray cells = sheet.UsedRange().Value();
            for (int r = 0; r < cells.Rows() && fault.empty(); ++r)
                for (int c = 0; c < cells.Cols() && fault.empty(); ++c)
                    if (const auto* v = std::get_if<double>(&cells.At(r, c)))
                        if (!std::isfinite(*v) || std::fabs(*v) >= 1e15)
                            fault = "'" + sheet.Name() + "'!" + office::ColumnLetters(c + 1) +
                                    std::to_string(r + 1) + " holds " + testing::CellText(*v);
        }
        runner.Model().DiscardWorkbook();
        return fault;
    }

    // Each element of the tables that the base holds (its first place), set to each value tried.
    // covered: the elements swept already, which this sweep passes over and adds to; run false
    // only adds the base's elements to it.
    Counts Sweep(const std::string& base, const std::function<bool(const std::string&)>& take,
                 std::set<std::string>& covered, bool run = true) {
        Counts counts;
        bool refused = false;
        if (run) {
            const std::string sound = RunOne(base, "", refused);
            EXPECT_EQ("", sound) << "the base itself";
            EXPECT_FALSE(refused);
        }
        auto doc = xml::NewXMLDocument();
        EXPECT_TRUE(doc->LoadFromXML_UTF8(base));
        std::vector<xml::TXMLNode*> leaves;
        Leaves(doc->DocumentElement(), leaves);
        for (const auto& element : simfile::NumericElements()) {
            if (!take(element.path) || covered.count(element.path) > 0) continue;
            const std::regex pattern("(.*/)?" + std::regex_replace(element.path, std::regex("#"), "[0-9]+"));
            xml::TXMLNode* leaf = nullptr;
            for (xml::TXMLNode* n : leaves)
                if (std::regex_match(PathBelowRoot(n), pattern)) {
                    leaf = n;
                    break;
                }
            if (leaf == nullptr) continue;
            covered.insert(element.path);
            if (!run) continue;
            ++counts.elements;
            const std::string path = PathBelowRoot(leaf);
            const std::u16string original = leaf->Text();
            const std::string text = rtl::Utf16ToUtf8(original);
            // A list takes the value as every entry.
            const auto entries = std::count(text.begin(), text.end(), ';');
            for (const Trial& trial : Trials(element)) {
                std::string value = trial.value;
                if (entries > 0) {
                    value.clear();
                    for (long i = 0; i < entries; ++i) value += trial.value + ";";
                }
                leaf->SetText(rtl::Utf8ToUtf16(value));
                std::string xmlText;
                doc->SaveToXML_UTF8(xmlText);
                ++counts.runs;
                const std::string fault = RunOne(xmlText, path, refused, trial.kind);
                EXPECT_EQ("", fault) << path << " = " << value;
                if (fault.empty()) ++(refused ? counts.refusals : counts.sound);
            }
            leaf->SetText(original);
        }
        if (run)
            std::cout << "elements " << counts.elements << ", runs " << counts.runs << ", refusals "
                      << counts.refusals << ", sound runs " << counts.sound << std::endl;
        return counts;
    }

    static std::string Example(const char* name) {
        return testing::ReadFileText(fs::path(ZELTO_SOURCE_DIR) / name);
    }
    static bool InSimulation(const std::string& p) {
        return p.rfind("QXsim/", 0) == 0 || p.rfind("qxPaddock#/", 0) == 0;
    }

    os::testing::TTempFolder folder{"zelto_domain_sweep"};
    const fs::path dir = folder.Path();
    TBatchRunner runner{dir / "user"};
};

// The small dairy farm with the greenhouse-gas factors, a fire in its second week and a share of
// the excreta removed.
std::string WithFactorsAndFire() {
    std::string text = testing::ReadFileText(fs::path(ZELTO_SOURCE_DIR) / "examples/dairy_farm.ztsx");
    text.replace(
        text.find("</Dates>"), 8,
        "</Dates><GHGfactors><CH4toCO2e>25</CH4toCO2e><N2OtoCO2e>298</N2OtoCO2e></GHGfactors>"
        "<FireParams><ImplementFire>TRUE</ImplementFire><FireFreq>1</FireFreq><Fire_yr_ref>2005</Fire_yr_ref>"
        "<Fire_dy>8</Fire_dy><Fire_mn>7</Fire_mn><FireRandom>FALSE</FireRandom><eps_fire>0.95</eps_fire>"
        "<be_CH4>0.0015</be_CH4><be_COx>0.96</be_COx><be_N2O>0.0075</be_N2O><fN_ash>0.0333</fN_ash>"
        "<gam_ash>0.5</gam_ash></FireParams><NuRemoved><NuRemoved>0.2</NuRemoved></NuRemoved>");
    return text;
}

// The simulation section and the paddock: each element in the first base that holds it, a test a
// base so that they run side by side.
const char* const kBases[] = {"examples/dairy_rotation.ztsx",
                              "examples/sheep_set_stocked.ztsx",
                              "examples/cutting_trial.ztsx",
                              "examples/wheat_crop.ztsx",
                              "examples/dairy_farm.ztsx",
                              "app/tests/data/farms/cattle_trading_rotational.ztsx",
                              "app/tests/data/farms/sheep_breeding_rotation.ztsx",
                              "with GHG factors and fire"};

class SimulationSweep : public DomainSweep, public ::testing::WithParamInterface<int> {};

TEST_P(SimulationSweep, Elements) {
    const int shard = GetParam();
    std::set<std::string> covered;
    for (int i = 0; i < static_cast<int>(std::size(kBases)); ++i) {
        const std::string name = kBases[i];
        if (i > shard) break;
        SCOPED_TRACE(name);
        const std::string base = name.rfind("with", 0) == 0 ? WithFactorsAndFire() : Example(name.c_str());
        // The bases before this shard's only tell which elements they hold; this shard's sweeps
        // those no base before it did (a base may add none).
        Sweep(OneYear(base), InSimulation, covered, i == shard);
    }
    if (shard + 1 < static_cast<int>(std::size(kBases))) return;
    const auto all = simfile::NumericElements();
    std::cout << "simulation elements in the bases: " << covered.size() << " of the tables' "
              << std::count_if(all.begin(), all.end(), [](const auto& e) { return InSimulation(e.path); })
              << "; not in any base:";
    for (const auto& e : all)
        if (InSimulation(e.path) && covered.count(e.path) == 0) std::cout << " " << e.path;
    std::cout << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Bases, SimulationSweep, ::testing::Range(0, static_cast<int>(std::size(kBases))));

// The custom plant, soil water, soil nutrient and animal sets, a test each so that they run side
// by side.
class CustomSetSweep : public DomainSweep, public ::testing::WithParamInterface<const char*> {};

TEST_P(CustomSetSweep, Elements) {
    const std::string set = GetParam();
    std::set<std::string> covered;
    const Counts c = Sweep(
        OneYear(testing::WithCustomSets(Example("examples/dairy_farm.ztsx"))),
        [&](const std::string& p) { return p.rfind(set + "/", 0) == 0; }, covered);
    EXPECT_GT(c.elements, 0);
}

INSTANTIATE_TEST_SUITE_P(Sets, CustomSetSweep,
                         ::testing::Values("qxPlant", "qxWater", "qxNutrient", "qxAnimal"));

}  // namespace
}  // namespace app
