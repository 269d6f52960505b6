// Fuzz target of the workbook reader: the bytes are a workbook package, its custom properties and
// its parts' digest read as a save reads them before it replaces a file, then opened and read through every
// sheet, as the climate import and the grid read one. A refusal (EOleException) is expected; crashes, hangs,
// sanitizer reports and any other exception are the faults looked for.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input_file.h"
#include "platform/office/workbook.h"

#ifdef ZELTO_LIBFUZZER
#include "fuzz/zip_mutator.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = (fuzz::ProcessFolder("xlsx_read_fuzz") / "book.xlsx").string();
    fuzz::WriteInput(path, data, size);
    try {
        office::ReadCustomProperties(path);
    } catch (const office::EOleException&) {
    }
    try {
        if (office::PackageDigest(path).size() != 16) std::abort();
    } catch (const office::EOleException&) {
    }
    office::Application app;
    try {
        office::Workbook& book = app.GetWorkbooks().Open(path);
        for (int i = 1; i <= book.WorksheetCount(); ++i) {
            office::Worksheet& sheet = book.Worksheets(i);
            try {
                const office::Range used = sheet.UsedRange();
                // Bounded, so a sheet naming a far corner does not make the target a memory test.
                const int rows = std::min(used.RowCount(), 2000), cols = std::min(used.ColumnCount(), 64);
                const office::VariantArray values =
                    sheet.GetRange(used.Row(), used.Column(), used.Row() + rows - 1, used.Column() + cols - 1)
                        .Value();
                if (values.Rows() != rows || values.Cols() != cols) std::abort();
            } catch (const office::EOleException&) {
                // A damaged sheet is refused when it is first used; the others still read.
            }
        }
    } catch (const office::EOleException&) {
    }
    return 0;
}
