// Fuzz target of the paddock initial-conditions reader: the bytes are an initial-conditions file,
// read into a record and handed to a simulation, as a run does. A file that cannot be read and the
// file's refusal of a value are expected; crashes, hangs, sanitizer reports, any other exception
// and a record taken with a value outside its domain are the faults looked for.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/pdk_ic_profiles.h"
#include "app/sim_reader.h"
#include "fuzz/fuzz_input_file.h"
#include "model/sim.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = (fuzz::ProcessFolder("pdk_ic_fuzz") / "state.pdkx").string();
    static std::unique_ptr<model::TQXsim> sim = model::TQXsim::Create(0);
    fuzz::WriteInput(path, data, size);
    model::TPdkVars_IC ic{};
    try {
        if (!app::LoadPdkVarsICFile(path, ic, rtl::FormatSettings::Invariant())) return 0;
    } catch (const app::ESimFileError&) {
        return 0;
    }
    // What was taken holds every value within its domain.
    const int layers = ic.NoLayers_stored;
    for (const app::TPdkICValue& v : app::PdkICValues()) {
        const auto n = static_cast<std::size_t>(app::PdkICValueCount(v.count, layers));
        for (std::size_t i = 0; i < n; ++i) {
            const double x = v.integers != nullptr ? v.integers(ic)[i] : v.singles(ic)[i];
            if (!(x >= v.lo && x <= v.hi)) std::abort();
        }
    }
    sim->SetPdkVars_IC(ic);
    return 0;
}
