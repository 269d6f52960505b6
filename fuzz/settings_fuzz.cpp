// Fuzz target of the settings file: the bytes are the user's settings store, read by the options
// (every value, the layouts, the climate-workbook column map and the recent files) and written
// back, and what was written must read back the same. A file that does not parse reads as an
// empty store; crashes, hangs, sanitizer reports and any exception are the faults looked for.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/options.h"
#include "fuzz/fuzz_input_file.h"
#include "platform/os/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path d = fuzz::ProcessFolder("settings_fuzz");
        // The options make the user's data folder; it is kept inside the fuzzing folder.
        ::setenv("XDG_DATA_HOME", (d / "data").c_str(), 1);
        return d;
    }();
    static const std::string path = (dir / "settings.reg").string();
    fuzz::WriteInput(path, data, size);
    app::TZTFrmOptions options(0, [](const std::string&) {});
    options.SetRegistryFile(path);
    options.ReadFromReg();
    if (options.GetLayout_count() < 1 || options.GetLayout_current() < 0 ||
        options.GetLayout_current() >= options.GetLayout_count())
        std::abort();
    try {
        options.SaveToReg();
        options.SaveClimateFileConfig();
    } catch (const os::ERegistryException&) {
        // A damaged file is never written over.
        return 0;
    }
    app::TZTFrmOptions again(0, [](const std::string&) {});
    again.SetRegistryFile(path);
    again.ReadFromReg();
    const auto& a = options.ClimateFileConfig.Params;
    const auto& b = again.ClimateFileConfig.Params;
    bool same =
        again.UserName == options.UserName && again.CurrentDir == options.CurrentDir &&
        again.CurrentClimateDir == options.CurrentClimateDir && again.MainFormLeft == options.MainFormLeft &&
        again.MainFormWidth == options.MainFormWidth && again.GrLineWd == options.GrLineWd &&
        again.GrWidthSf == options.GrWidthSf && again.GrHeightSf == options.GrHeightSf &&
        again.ShowBal == options.ShowBal && again.mru_FileList == options.mru_FileList &&
        again.GetLayout_count() == options.GetLayout_count() &&
        again.GetLayout_current() == options.GetLayout_current() && b.ClimateWS == a.ClimateWS &&
        b.col_dt == a.col_dt && b.col_CO2 == a.col_CO2 && b.vp_kPa == a.vp_kPa && b.AutoRead == a.AutoRead;
    for (int n = 0; same && n < options.GetLayout_count(); ++n)
        same = again.GetLayout(n).Name == options.GetLayout(n).Name &&
               again.GetLayout(n).Getgr_id(3, 3) == options.GetLayout(n).Getgr_id(3, 3);
    if (!same) std::abort();
    return 0;
}
