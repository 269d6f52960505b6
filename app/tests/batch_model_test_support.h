#pragma once
// Simulation files run through the batch's model side in-process (one simulation object for every
// file, as in a batch), and their results workbooks read back cell by cell.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/batch_session_model.h"
#include "app/options.h"
#include "platform/office/workbook.h"
#include "platform/rtl/format_settings.h"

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

}  // namespace app::testing
