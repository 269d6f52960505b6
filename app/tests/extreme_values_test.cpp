// Every value the initial-conditions reader and the SILO reader take, from their own tables, set in
// turn to an extreme in a copy of the bundled example: each run ends within a time bound, either
// refused naming the element (or line and field), or "Done" with every value of its workbook
// finite and below 1e15 in magnitude.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include "app/pdk_ic_profiles.h"
#include "app/silo_climate.h"
#include "app/sim_reader.h"
#include "app/tests/batch_model_test_support.h"
#include "app/tests/sim_reader_test_support.h"
#include "model/day_cancel.h"
#include "platform/os/testing/temp_folder.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// NaN, ±infinity, ±FLT_MAX, -1, 0, the smallest denormal and 2^31 − 1, as a file would write them.
const char* const kExtremes[] = {"NaN", "INF", "-INF",  "3.4028235e+38", "-3.4028235e+38",
                                 "-1",  "0",   "1e-45", "2147483647"};

// Replaces the `index`-th of the texts that `separator` divides in text[from, to) (index from 0).
std::string ReplacePiece(const std::string& text, std::size_t from, std::size_t to, char separator,
                         std::size_t index, const std::string& value) {
    std::size_t start = from;
    for (std::size_t i = 0; i < index; ++i) start = text.find(separator, start) + 1;
    const std::size_t end = std::min(text.find(separator, start), to);
    return text.substr(0, start) + value + text.substr(end);
}

// The `field`-th blank-separated field (from 1) of the line that starts with `head`.
std::string ReplaceField(const std::string& text, const std::string& head, int field,
                         const std::string& value) {
    std::size_t at = text.find("\n" + head) + 1;
    for (int f = 1; f < field; ++f) {
        at = text.find(' ', at);
        at = text.find_first_not_of(' ', at);
    }
    return text.substr(0, at) + value + text.substr(text.find(' ', at));
}

struct Counts {
    int elements = 0, runs = 0, refusals = 0, sound = 0;
};

class ExtremeValues : public ::testing::Test {
protected:
    void SetUp() override {
        model::g_dayCancelRequest.store(false);
        const fs::path examples = testing::ExamplesDir();
        silo = testing::ReadFileText(examples / "ruakura.silo.txt");
        pdkx = testing::ReadFileText(examples / "initial_conditions.pdkx");
        // One month from the example's start, on the stored paddock state.
        std::string farm = testing::ReadFileText(examples / "dairy_farm.ztsx");
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{"30/06/2010", "31/07/2005"},
              {"<UseUserPdkVars_IC>FALSE</UseUserPdkVars_IC>",
               "<UseUserPdkVars_IC>TRUE</UseUserPdkVars_IC><UserPdkVars_IC_name>state</"
               "UserPdkVars_IC_name>"}}) {
            ASSERT_NE(farm.find(from), std::string::npos) << from;
            farm.replace(farm.find(from), from.size(), to);
        }
        fs::create_directories(dir / "user");
        std::ofstream(dir / "farm.ztsx", std::ios::binary) << farm;
    }
    void TearDown() override { model::g_dayCancelRequest.store(false); }

    // Runs the farm with the given climate and state; "" when it ended "Done" with a sound
    // workbook, else the refusal (an empty refusal is a fault of its own).
    std::string Run(const std::string& climate, const std::string& state, const std::string& what) {
        std::ofstream(dir / "ruakura.silo.txt", std::ios::binary) << climate;
        std::ofstream(dir / "user" / "state.pdkx", std::ios::binary) << state;
        testing::TBatchRunner runner(dir / "user");
        const TLoadCode code = runner.Load(dir / "farm.ztsx");
        if (code != TLoadCode::Loaded) {
            EXPECT_EQ(code, TLoadCode::SiloClimate) << what;
            return "File error " + std::to_string(static_cast<int>(code)) + ": " +
                   runner.Model().LoadProblem();
        }
        // A run that does not end is cancelled, so the test ends either way.
        auto run = std::async(std::launch::async, [&]() -> std::pair<TRunOutcome, std::string> {
            try {
                return {runner.Run(), ""};
            } catch (const ESimFileError& e) {
                return {TRunOutcome{}, e.what()};
            }
        });
        if (run.wait_for(60s) != std::future_status::ready) {
            model::g_dayCancelRequest.store(true);
            run.wait();
            model::g_dayCancelRequest.store(false);
            ADD_FAILURE() << what << ": the run did not end within a minute";
            return "hung";
        }
        const auto [outcome, refusal] = run.get();
        if (!refusal.empty()) return refusal;
        EXPECT_EQ(outcome.kind, TRunOutcome::Completed) << what << ": " << outcome.reason << outcome.message;
        if (outcome.kind != TRunOutcome::Completed) return "not completed";
        EXPECT_TRUE(runner.Model().ExportResults((dir / "farm.ztsx").string(),
                                                 TExportChoices{true, true, true, true, true, 1}, outcome));
        runner.Model().SaveWorkbook((dir / "farm.xlsx").string());
        int checked = 0;
        for (const testing::TSheetCells& sheet : testing::ReadBook(dir / "farm.xlsx"))
            for (int r = 0; r < sheet.cells.Rows(); ++r)
                for (int c = 0; c < sheet.cells.Cols(); ++c)
                    if (const double* v = std::get_if<double>(&sheet.cells.At(r, c))) {
                        ++checked;
                        if (!(std::fabs(*v) < 1e15)) {
                            ADD_FAILURE() << what << ": sheet " << sheet.name << " row " << r + 1
                                          << " column " << c + 1 << " holds " << *v;
                            return "unsound";
                        }
                    }
        EXPECT_GT(checked, 1000) << what;
        return "";
    }

    os::testing::TTempFolder folder{"zelto_extremes"};
    const fs::path dir = folder.Path();
    std::string silo, pdkx;
};

TEST_F(ExtremeValues, InitialConditionsAndSiloClimateRunSoundOrAreRefusedByName) {
    const auto began = std::chrono::steady_clock::now();
    Counts ic, climate;
    // The stored state: the first layer's value of each element (entry 0 of the lists that have
    // one is read by no layer).
    for (const TPdkICValue& v : PdkICValues()) {
        ++ic.elements;
        const std::string open = v.wrapper != nullptr ? std::string("<") + v.wrapper + "><" + v.name + ">"
                                                      : std::string("<") + v.name + ">";
        const std::size_t from = pdkx.find(open) + open.size();
        ASSERT_NE(pdkx.find(open), std::string::npos) << open;
        const std::size_t to = pdkx.find(std::string("</") + v.name + ">", from);
        const std::size_t index = v.count == TPdkICCount::EntryAndLayers ? 1 : 0;
        for (const char* x : kExtremes) {
            const std::string what = std::string(v.name) + " " + x;
            const std::string refusal = Run(silo, ReplacePiece(pdkx, from, to, ';', index, x), what);
            ++ic.runs;
            if (refusal.empty()) {
                ++ic.sound;
            } else {
                ++ic.refusals;
                EXPECT_NE(refusal.find(std::string(v.name) + ")"), std::string::npos)
                    << what << ": " << refusal;
            }
        }
    }
    // The SILO file: the site's latitude and elevation, and each day's field on a day of the run.
    struct SiloValue {
        std::string name;
        std::function<std::string(const std::string&)> set;
    };
    std::vector<SiloValue> siloValues = {
        {"line 14, latitude",
         [&](const std::string& x) { return ReplaceField(silo, " * Data Drill for Lat, Long:", 7, x); }},
        {"line 15, elevation",
         [&](const std::string& x) {
             const std::string line = " * Elevation:  40m";
             std::string s = silo;
             return s.replace(s.find(line), line.size(), " * Elevation:  " + std::string(x) + "m");
         }},
    };
    for (const TSiloField& f : kSiloFields)
        siloValues.push_back(
            {std::string(", ") + f.name + ":", [&silo = silo, field = f.field](const std::string& x) {
                 return ReplaceField(silo, "20050715", field, x);
             }});
    for (const SiloValue& v : siloValues) {
        ++climate.elements;
        for (const char* x : kExtremes) {
            const std::string what = v.name + " " + x;
            const std::string refusal = Run(v.set(x), pdkx, what);
            ++climate.runs;
            if (refusal.empty()) {
                ++climate.sound;
            } else {
                ++climate.refusals;
                EXPECT_EQ(refusal.rfind("File error 5: ", 0), 0u) << what << ": " << refusal;
                EXPECT_NE(refusal.find(v.name), std::string::npos) << what << ": " << refusal;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("initial conditions: %d elements, %d runs, %d refusals, %d sound runs\n", ic.elements,
                ic.runs, ic.refusals, ic.sound);
    std::printf("SILO climate: %d values, %d runs, %d refusals, %d sound runs\n", climate.elements,
                climate.runs, climate.refusals, climate.sound);
    std::printf("%.1f s\n", seconds);
}

}  // namespace
}  // namespace app
