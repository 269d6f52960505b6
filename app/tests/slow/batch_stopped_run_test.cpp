// A run stopped by an error keeps what it completed: the years before the stop have their annual
// sums and statistics, exactly as a run over those years alone gives them, and the daily blocks end
// on the last day simulated.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "app/batch_session.h"
#include "app/batch_session_model.h"
#include "app/batch_view_cli.h"
#include "app/tests/batch_model_test_support.h"
#include "platform/rtl/conversions.h"
#include "platform/rtl/dates.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing::BookDifferences;
using testing::CellText;
using testing::FindSheet;
using testing::ReadBook;
using testing::TBookCells;

const fs::path kExample = fs::path(ZELTO_SOURCE_DIR) / "examples" / "dairy_farm.ztsx";
const fs::path kClimate = testdata::ClimateFile("ruakura.silo.txt");

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The command-line view that, as each run starts, gives the model's carbon dioxide on one day a
// level the model cannot compute with, so that the run stops on that day. (A file cannot give such
// a level: the reader holds every value to its domain.)
class FaultingView : public TCliBatchView {
public:
    FaultingView(std::ostream& log, TBatchModel*& model, double stopDay)
        : TCliBatchView(log), FModel(model), FStopDay(stopDay) {}
    void SetStatusLine(const std::string& text) override {
        TCliBatchView::SetStatusLine(text);
        if (text.rfind("Running:  ", 0) != 0 || FModel == nullptr) return;
        model::TClimate& climate = *FModel->Sim().Climate;
        climate.SetToday(FStopDay);
        climate.SetCO2(1e38f);
    }

private:
    TBatchModel*& FModel;
    double FStopDay;
};

// The book without its Info sheet, each sheet cut to the rows and columns of the same sheet of
// `shape` (the sheets missing there are kept whole).
TBookCells CutTo(const TBookCells& book, const TBookCells& shape) {
    TBookCells cut;
    for (const testing::TSheetCells& sheet : book) {
        if (sheet.name == "Info") continue;
        const testing::TSheetCells* other = FindSheet(shape, sheet.name);
        if (other == nullptr) {
            cut.push_back(sheet);
            continue;
        }
        const int rows = std::min(sheet.cells.Rows(), other->cells.Rows());
        const int cols = std::min(sheet.cells.Cols(), other->cells.Cols());
        office::VariantArray cells(rows, cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) cells.At(r, c) = sheet.cells.At(r, c);
        cut.push_back({sheet.name, cells});
    }
    return cut;
}

TBookCells WithoutInfo(TBookCells book) {
    std::erase_if(book, [](const testing::TSheetCells& s) { return s.name == "Info"; });
    return book;
}

class BatchStoppedRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zelto_stopped_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
        fs::copy_file(kClimate, dir / "ruakura.silo.txt");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }

    fs::path dir;
};

TEST_F(BatchStoppedRunTest, FullYearsBeforeTheStopKeepTheirResultsAndLaterDaysAreLeftOut) {
    const std::string example = testing::ReadFileText(kExample);
    struct Case {
        double stop;          // the day the model cannot simulate
        std::string start;    // the run's first day
        std::string fullEnd;  // the last day of the full years before the stop
        std::string runEnd;   // where the stopped run was to end
    };
    const Case cases[] = {
        // Eleven full years: enough for the monthly and day-of-year statistics.
        {rtl::EncodeDate(2001, 3, 15), "01/01/1990", "31/12/2000", "31/12/2003"},
        // The stop on New Year's Day: the year before it is complete.
        {rtl::EncodeDate(1991, 1, 1), "01/01/1990", "31/12/1990", "30/06/1991"},
        // A run that starts mid-year: its first calendar year is not a full one.
        {rtl::EncodeDate(1992, 8, 1), "01/07/1990", "31/12/1991", "31/12/1992"},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(static_cast<long>(c.stop));
        SCOPED_TRACE(rtl::DateToStr(c.stop, rtl::FormatSettings::Invariant()));
        const std::string farm = Replace(example, "<dt_Start>01/07/2005", "<dt_Start>" + c.start);
        const std::string stopped = Write("stopped" + name + ".ztsx", Replace(farm, "30/06/2010", c.runEnd));
        const std::string full = Write("full" + name + ".ztsx", Replace(farm, "30/06/2010", c.fullEnd));

        std::ostringstream log;
        TZTFrmOptions options{0, [](const std::string&) {}};
        options.UserFilePath = (dir / "user").string() + "/";
        TBatchModel* model = nullptr;
        FaultingView view(log, model, c.stop);
        auto owned = std::make_unique<TBatchModel>(options, rtl::FormatSettings::Invariant());
        model = owned.get();
        TBatchSession session(view, std::move(owned), (dir / "out").string());
        session.Setup();
        session.Choices = TExportChoices{true, true, true, true, true, 1};
        session.Load({stopped, full});
        session.Run();
        ASSERT_EQ("Run incomplete", session.Status(1)) << log.str();
        ASSERT_EQ("Done", session.Status(2)) << log.str();

        const TBookCells stoppedBook = ReadBook(dir / "out" / ("stopped" + name + ".xlsx"));
        const TBookCells fullBook = ReadBook(dir / "out" / ("full" + name + ".xlsx"));
        // Annual sums and statistics, and the days of the full years, as the full years alone give them.
        EXPECT_EQ("", BookDifferences(WithoutInfo(fullBook), CutTo(stoppedBook, fullBook)));

        // The days end on the last day simulated.
        const testing::TSheetCells* data = FindSheet(stoppedBook, "Pdk 1, data");
        ASSERT_NE(nullptr, data);
        const int days = static_cast<int>(c.stop - rtl::StrToDate(c.start, rtl::FormatSettings::Invariant()));
        ASSERT_EQ(3 + days, data->cells.Rows());
        EXPECT_EQ(CellText(office::DateValue{c.stop - 1}), CellText(data->cells.At(2 + days, 0)));
    }
}

}  // namespace
}  // namespace app
