#pragma once
// Simulation files run through the batch's model side in-process (one model side for every file,
// as in a batch) or through a whole batch session, and their results workbooks read back cell by
// cell.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/batch_session.h"
#include "app/batch_session_model.h"
#include "app/batch_view_cli.h"
#include "app/options.h"
#include "model/sim.h"
#include "platform/office/workbook.h"
#include "platform/rtl/dates.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numeric.h"

namespace app::testing {

struct TSheetCells {
    std::string name;
    office::VariantArray cells;
};
using TBookCells = std::vector<TSheetCells>;

inline TBookCells ReadBook(const std::filesystem::path& file) {
    office::Application excel;
    office::Workbook& wb = excel.GetWorkbooks().Open(file.string());
    TBookCells book;
    for (int i = 1; i <= wb.WorksheetCount(); ++i) {
        office::Worksheet& ws = wb.Worksheets(i);
        book.push_back({ws.Name(), ws.UsedRange().Value()});
    }
    wb.Close();
    return book;
}

inline std::vector<std::string> SheetNames(const TBookCells& book) {
    std::vector<std::string> names;
    for (const TSheetCells& s : book) names.push_back(s.name);
    return names;
}

inline const TSheetCells* FindSheet(const TBookCells& book, const std::string& name) {
    for (const TSheetCells& s : book)
        if (s.name == name) return &s;
    return nullptr;
}

inline std::string CellText(const office::Variant& v) {
    std::ostringstream o;
    o.precision(9);
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, office::Empty>)
                o << "(empty)";
            else if constexpr (std::is_same_v<T, std::string>)
                o << '"' << x << '"';
            else if constexpr (std::is_same_v<T, office::DateValue>)
                o << "date " << x.day;
            else if constexpr (std::is_same_v<T, office::ErrorValue>)
                o << x.text;
            else
                o << x;
        },
        v);
    return o.str();
}

// The time of the export, the one text a workbook holds that is not a result of its run.
inline bool IsExportTime(const office::Variant& v) {
    const auto* s = std::get_if<std::string>(&v);
    return s != nullptr && s->rfind("Simulation export: ", 0) == 0;
}

// The differences between two workbooks, sheet by sheet and cell by cell (values and texts); the
// first few are described, "" when the books are equal.
inline std::string BookDifferences(const TBookCells& expected, const TBookCells& actual) {
    std::ostringstream o;
    if (SheetNames(expected) != SheetNames(actual)) {
        o << "sheets differ:";
        for (const auto& n : SheetNames(expected)) o << " [" << n << "]";
        o << " against";
        for (const auto& n : SheetNames(actual)) o << " [" << n << "]";
        return o.str();
    }
    int reported = 0, count = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const office::VariantArray& a = expected[i].cells;
        const office::VariantArray& b = actual[i].cells;
        const int rows = std::max(a.Rows(), b.Rows()), cols = std::max(a.Cols(), b.Cols());
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const office::Variant none = office::Empty{};
                const office::Variant& x = r < a.Rows() && c < a.Cols() ? a.At(r, c) : none;
                const office::Variant& y = r < b.Rows() && c < b.Cols() ? b.At(r, c) : none;
                if (x == y || (IsExportTime(x) && IsExportTime(y))) continue;
                ++count;
                if (reported++ < 6)
                    o << "'" << expected[i].name << "'!" << office::ColumnLetters(c + 1) << r + 1 << ": "
                      << CellText(x) << " against " << CellText(y) << "; ";
            }
    }
    if (count > 0) o << count << " cells differ";
    return o.str();
}

// The facts the independent checker needs, taken from the simulation after its run.
inline std::string CheckerFacts(const TExportSim& sim, const model::TSimDates& dates,
                                const TExportChoices& ch) {
    std::ostringstream f;
    const auto iso = [](double day) {
        const rtl::DateParts p = rtl::DecodeDate(day);
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.year, p.month, p.day);
        return std::string(text);
    };
    f << "{\"first_day\": \"" << iso(dates.dt_start) << "\", \"last_day\": \"" << iso(dates.dt_end) << "\", ";
    auto list = [&](auto& flags, int n) {
        std::string s = "[";
        for (int i = 1; i <= n; ++i)
            if (flags[i]) s += (s.size() > 1 ? ", " : "") + std::to_string(i);
        return s + "]";
    };
    std::string paddocks = list(sim.ImplementPaddock, model::kMaxPaddocks);
    f << "\"paddocks\": " << paddocks << ", \"no_paddocks\": " << sim.NoPaddocks
      << ", \"single\": " << (sim.SinglePdkSim ? "true" : "false")
      << ", \"single_paddock\": " << sim.SinglePdk
      << ", \"animals\": " << list(sim.ImplementAnimalSys, kExportAnimalSystems)
      << ", \"man_option\": " << sim.ManOption
      << ", \"include_an_averages\": " << (sim.IncludeAnAverages ? "true" : "false")
      << ", \"f_CH4\": " << sim.CH4toCO2e << ", \"f_N2O\": " << sim.N2OtoCO2e
      << ", \"fMilkSolids\": " << sim.fMilkSolids << ", \"fN_milk\": " << sim.fN_milk
      << ", \"no_layers\": " << sim.NoLayers << ", \"layers_cm\": [";
    for (int i = 1; i <= 32; ++i)
        f << (i > 1 ? ", " : "") << "[" << rtl::Round(sim.zt[i] * 100.0) << ", "
          << rtl::Round(sim.zb[i] * 100.0) << "]";
    f << "], \"species\": {";
    bool firstPdk = true;
    for (int p = 1; p <= model::kMaxPaddocks; ++p) {
        if (!sim.ImplementPaddock[p]) continue;
        f << (firstPdk ? "" : ", ") << "\"" << p << "\": {";
        firstPdk = false;
        bool firstSlot = true;
        for (int s = 1; s <= kExportSlots; ++s) {
            if (sim.Paddocks[p].SlotSpecies[s].empty()) continue;
            f << (firstSlot ? "" : ", ") << "\"" << s << "\": \"" << sim.Paddocks[p].SlotSpecies[s] << "\"";
            firstSlot = false;
        }
        f << "}";
    }
    f << "}, \"choices\": {\"ghg\": " << ch.GHG << ", \"stock\": " << ch.Stock
      << ", \"paddock\": " << ch.Paddock << ", \"soil_water\": " << ch.SoilWater
      << ", \"soil_n\": " << ch.SoilN << ", \"profile_paddock\": " << ch.ProfilePaddock << "}}";
    return f.str();
}

// The whole content of a file ("" when it cannot be read).
inline std::string ReadFileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file rows of the list the batch program prints, below its heading, each split at its tabs:
// the cells of a file's row (its path the second, its status the fifth); other lines are passed over.
inline std::vector<std::vector<std::string>> BatchListRows(const std::filesystem::path& list) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(list);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
        // A row ending in a tab ends in an empty cell (a file not run has no status yet).
        if (!line.empty() && line.back() == '\t') cells.emplace_back();
        if (cells.size() == 5) rows.push_back(std::move(cells));
    }
    return rows;
}

// In a child process: becomes the program of args[0] with its arguments; returns 126, with why in
// `message`, only when it cannot start.
inline int ExecProgram(std::vector<std::string> args, std::string& message) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    message = "cannot start " + args[0];
    return 126;
}

// Runs the independent checker (Python, openpyxl) on the workbook of the simulation's last run,
// in `dir`; true when it ran and found no failure, with what it printed in `printed`.
inline bool CheckWorkbook(const std::filesystem::path& workbook, model::TQXsim& sim,
                          const TExportChoices& choices, const std::filesystem::path& dir,
                          std::string& printed) {
    const std::string checker = std::string(ZELTO_SOURCE_DIR) + "/app/tests/check_results_workbook.py";
    std::ofstream(dir / "facts.json") << CheckerFacts(ReadExportSim(sim), sim.FDates, choices);
    const std::string cmd = "/usr/bin/python3 '" + checker + "' '" + workbook.string() + "' '" +
                            (dir / "facts.json").string() + "' > '" + (dir / "checker.txt").string() +
                            "' 2>&1";
    const int raw = std::system(cmd.c_str());
    printed = ReadFileText(dir / "checker.txt");
    return WIFEXITED(raw) && WEXITSTATUS(raw) == 0 && printed.find(" 0 failures") != std::string::npos;
}

// One batch model, as a batch session holds it, with every export on.
class TBatchRunner {
public:
    explicit TBatchRunner(const std::filesystem::path& userFolder) {
        options_.UserFilePath = userFolder.string() + "/";
    }

    // The load code of the file.
    TLoadCode Load(const std::filesystem::path& file) {
        std::string modelText;
        return model_.LoadSimFile(file.string(), modelText);
    }
    TRunOutcome Run() {
        return model_.RunSimulation([] { return false; });
    }
    // Runs the file loaded last and writes its workbook to `book`.
    TBookCells RunAndExport(const std::filesystem::path& simFile, const std::filesystem::path& book) {
        const TRunOutcome outcome = Run();
        EXPECT_EQ(TRunOutcome::Completed, outcome.kind) << simFile << ": " << outcome.message;
        if (outcome.kind == TRunOutcome::Refused) return {};
        EXPECT_TRUE(
            model_.ExportResults(simFile.string(), TExportChoices{true, true, true, true, true, 1}, outcome));
        model_.SaveWorkbook(book.string());
        return ReadBook(book);
    }
    TBatchModel& Model() { return model_; }

private:
    TZTFrmOptions options_{0, [](const std::string&) {}};
    TBatchModel model_{options_, rtl::FormatSettings::Invariant()};
};

// A batch session as the window holds it, on a view that writes to its log: its list set up, every
// export on, the workbooks to `out`; Run loads one file into it and runs the batch.
class TOneFileBatch {
public:
    TOneFileBatch(const std::filesystem::path& userFolder, const std::filesystem::path& out) {
        options_.UserFilePath = userFolder.string() + "/";
        auto owned = std::make_unique<TBatchModel>(options_, rtl::FormatSettings::Invariant());
        model_ = owned.get();
        session_ = std::make_unique<TBatchSession>(view_, std::move(owned), out.string());
        session_->Setup();
        session_->Choices = TExportChoices{true, true, true, true, true, 1};
    }
    void Run(const std::filesystem::path& file) {
        session_->Load({file.string()});
        session_->Run();
    }
    TBatchSession& Session() { return *session_; }
    // The session's model side, whose simulation is the last file's after the run.
    TBatchModel& Model() { return *model_; }
    std::string Log() const { return log_.str(); }

private:
    std::ostringstream log_;
    TCliBatchView view_{log_};
    TZTFrmOptions options_{0, [](const std::string&) {}};
    TBatchModel* model_ = nullptr;
    std::unique_ptr<TBatchSession> session_;
};

}  // namespace app::testing
