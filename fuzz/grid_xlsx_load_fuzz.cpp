// Fuzz target of the grid's workbook import: the bytes are a workbook package, loaded into a grid
// by LoadFromXLS (its active sheet), with the fixed cells kept or left out as the input's size
// chooses. A refusal (the workbook reader's, the grid's "larger than the grid can hold", "Incorrect
// XLS file") is expected, and one the grid gives before loading leaves the grid as it was. A load
// gives the grid the used range's counts. The load walks the cells the sheet holds, so a far
// corner costs what its cells cost: memory and time that follow the range would show here.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input_file.h"
#include "grid/services/office_exchange.h"
#include "grid_file_fuzz.h"
#include "platform/office/workbook.h"

#ifdef ZELTO_LIBFUZZER
#include "fuzz/zip_mutator.h"
#endif

namespace {

using grid::ZOzeVuzuroVize;
using gridfilefuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gridfilefuzz::StartQt("grid_xlsx_load_fuzz");
    static const std::string path = (fuzz::ProcessFolder("grid_xlsx_load_fuzz") / "book.xlsx").string();
    fuzz::WriteInput(path, data, size);

    ZOzeVuzuroVize g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetCells(2, 2, QStringLiteral("kept"));
    g.SaveFixedCells = size % 2 == 0;
    const int colOffset = g.SaveFixedCells || g.SaveFixedCols ? 0 : g.FixedCols();
    const int rowOffset = g.SaveFixedCells || g.SaveFixedRows ? 0 : g.FixedRows();
    try {
        g.LoadFromXLS(QString::fromStdString(path));
    } catch (const grid::VEvuDiraVeduz&) {
        // Refused before the grid changed: the range does not fit.
        Check(g.ColCount() == 3 && g.RowCount() == 3 && g.Cells(2, 2) == QStringLiteral("kept"));
        return 0;
    } catch (const rtl::Exception&) {
        // The workbook reader's refusal, or a value that could not be read.
        return 0;
    }
    // The counts are the used range's, with the fixed offsets when the fixed cells are left out.
    office::Application app;
    try {
        office::Workbook& book = app.GetWorkbooks().Open(path);
        const office::Range used = book.Worksheets(book.ActiveSheetIndex()).UsedRange();
        Check(g.ColCount() == used.ColumnCount() + colOffset && g.RowCount() == used.RowCount() + rowOffset);
    } catch (const rtl::Exception&) {
        std::abort();  // the grid loaded what the reader now refuses
    }
    return 0;
}
