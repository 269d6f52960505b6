// Fuzz target of the climate-workbook import: the bytes are a workbook, opened and read with the
// default column map (sheet "Site": date, rain, Tmn, Tmx, radiation, VP, wind speed, CO2) into a
// climate store that lives across inputs, as the batch loads one simulation's climate after
// another. Result codes and a workbook that cannot be opened are expected; crashes, hangs,
// sanitizer reports and any other exception are the faults looked for.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/excel_climate.h"
#include "app/options.h"
#include "fuzz/fuzz_input_file.h"
#include "model/climate.h"
#include "platform/office/workbook.h"

#ifdef ZELTO_LIBFUZZER
#include "fuzz/zip_mutator.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = (fuzz::ProcessFolder("excel_climate_fuzz") / "climate.xlsx").string();
    static model::TClimate climate;
    static const app::TClimateFileParamsExcel layout = app::TZTClimateFileConfig().Params;
    fuzz::WriteInput(path, data, size);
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
