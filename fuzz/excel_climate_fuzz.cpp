// Fuzz target of the climate-workbook import: the bytes are a workbook, opened and read with the
// default column map (sheet "Site": date, rain, Tmn, Tmx, radiation, VP, wind speed, CO2) into a
// climate store that lives across inputs, so that whatever one input leaves in a store, the next
// read into it copes with. Result codes and a workbook that cannot be opened are expected; crashes, hangs,
// sanitizer reports and any other exception are the faults looked for.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/excel_climate.h"
#include "app/options.h"
#include "fuzz/fuzz_input_file.h"
#include "model/climate.h"
#include "platform/office/testing/deflated_package.h"
#include "platform/office/workbook.h"

#ifdef ZELTO_LIBFUZZER
#include "fuzz/zip_mutator.h"
#endif

namespace {

// An input starting "SIZE" describes a workbook that expands: a 32-bit little-endian repeat count,
// then, split at zero bytes, the sheet data's head, the chunk repeated and its tail, and a chunk of
// shared strings repeated as often. The parts are deflated as they are written, so inputs of a few
// bytes ask the reader for tens of megabytes; the reader's bounds must keep it in memory and time.
bool WriteSizedWorkbook(const std::string& path, const std::uint8_t* data, std::size_t size) {
    if (size < 8 || std::memcmp(data, "SIZE", 4) != 0) return false;
    std::uint64_t repeat = data[4] | data[5] << 8 | data[6] << 16 | static_cast<std::uint64_t>(data[7]) << 24;
    std::vector<std::string> fields(1);
    for (std::size_t i = 8; i < size; ++i) {
        if (data[i] == 0 && fields.size() < 4)
            fields.emplace_back();
        else
            fields.back() += static_cast<char>(data[i]);
    }
    fields.resize(4);
    // At most 48 MiB a part: enough to pass the cell and string bounds, quick enough to fuzz.
    constexpr std::uint64_t kMostBytes = std::uint64_t{48} << 20;
    const std::uint64_t widest = std::max<std::uint64_t>({1, fields[1].size(), fields[3].size()});
    repeat = std::min(repeat, kMostBytes / widest);
    office::testing::TGeneratedPart sheet;
    sheet.Head = "<worksheet><sheetData>" + fields[0];
    sheet.Chunk = fields[1];
    sheet.Repeat = repeat;
    sheet.Tail = fields[2] + "</sheetData></worksheet>";
    office::testing::TGeneratedPart strings;
    strings.Head = "<sst>";
    strings.Chunk = fields[3];
    strings.Repeat = repeat;
    strings.Tail = "</sst>";
    office::testing::WriteGeneratedWorkbook(path, sheet, fields[3].empty() ? nullptr : &strings, "Site");
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = (fuzz::ProcessFolder("excel_climate_fuzz") / "climate.xlsx").string();
    static model::TClimate climate;
    static const app::TClimateFileParamsExcel layout = app::TZTClimateFileConfig().Params;
    if (!WriteSizedWorkbook(path, data, size)) fuzz::WriteInput(path, data, size);
    office::Application excel;
    try {
        excel.GetWorkbooks().Open(path);
    } catch (const office::EOleException&) {
        return 0;
    }
    std::string problem;
    const app::TExcelClimateCode code =
        app::ReadExcelClimate(climate, excel, layout, rtl::FormatSettings::Invariant(), &problem);
    // Every refusal says why.
    if (code != app::TExcelClimateCode::Good && problem.empty()) std::abort();
    return 0;
}
