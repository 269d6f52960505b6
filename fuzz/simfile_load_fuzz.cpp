// Fuzz target of the simulation-file load path: the bytes are a simulation file, read into one
// simulation object that lives across inputs, as the batch reads file after file. Load codes and
// the file's refusal of a value are expected; crashes, hangs, sanitizer reports and any other
// exception are the faults looked for.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/batch_session_model.h"
#include "app/sim_reader.h"
#include "model/sim.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("zelto_simfile_fuzz_" + std::to_string(::getpid()) + ".ztsx")).string();
    static std::unique_ptr<model::TQXsim> sim = model::TQXsim::Create(0);
    static app::TSimFileLoader loader(rtl::FormatSettings::Invariant());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string modelText;
    try {
        const int code = loader.LoadSimFile(*sim, path, modelText);
        if (code != 0 && code != 1 && code != 2 && code != 3 && code != 5 && code != 6 && code != 99) std::abort();
    } catch (const app::ESimFileError&) {
        // A value the file holds that does not convert or that the model cannot take.
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return 0;
}
