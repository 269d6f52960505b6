// Fuzz target of the SILO climate reader: the bytes are a SILO daily climate file, read into a
// climate store that lives across inputs, as the batch reads one climate after another. Its
// result codes are expected; crashes, hangs, sanitizer reports and any exception are the faults
// looked for (the reader turns every refusal into a code).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/silo_climate.h"
#include "fuzz/fuzz_input_file.h"
#include "model/climate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = (fuzz::ProcessFolder("silo_climate_fuzz") / "site.silo.txt").string();
    static model::TClimate climate;
    fuzz::WriteInput(path, data, size);
    const int code = app::ReadSiloClimateFile(climate, path, rtl::FormatSettings::Invariant());
    if (code != app::kSiloGood && code != app::kSiloPoorSummary && code != app::kSiloFailed) std::abort();
    return 0;
}
