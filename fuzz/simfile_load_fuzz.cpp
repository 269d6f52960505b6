// Fuzz target of the simulation-file load path: the bytes are a simulation file, read into one
// simulation object that lives across inputs, as the batch reads file after file. Load codes and
// the file's refusal of a value are expected; crashes, hangs, sanitizer reports and any other
// exception are the faults looked for. The file sits beside copies of the test SILO climates, so a
// file naming one of them is read on into its paddocks and animals.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/batch_session_model.h"
#include "app/sim_reader.h"
#include "fuzz/fuzz_input_file.h"
#include "model/sim.h"
#include "testdata/testdata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const fs::path dir = [] {
        const fs::path d = fuzz::ProcessFolder("simfile_fuzz");
        for (const char* climate : {"ruakura.silo.txt", "dalby.silo.txt"})
            fs::copy_file(testdata::ClimateFile(climate), d / climate, fs::copy_options::skip_existing);
        return d;
    }();
    static const std::string path = (dir / "sim.ztsx").string();
    static std::unique_ptr<model::TQXsim> sim = model::TQXsim::Create(0);
    static app::TSimFileLoader loader(rtl::FormatSettings::Invariant());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string modelText;
    try {
        using C = app::TLoadCode;
        const C code = loader.LoadSimFile(*sim, path, modelText);
        if (code != C::Loaded && code != C::NotXml && code != C::NoDocumentElement && code != C::NoSection &&
            code != C::SiloClimate && code != C::WorkbookClimate && code != C::PastureOnly)
            std::abort();
    } catch (const app::ESimFileError&) {
        // A value the file holds that does not convert or that the model cannot take.
    }
    return 0;
}
