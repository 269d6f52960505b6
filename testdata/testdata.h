#pragma once
// Where the test data kept with the sources are: the real daily climates and the W3C XML
// conformance suite. Tests, benchmarks and fuzz drivers find them through here only, so that a
// checkout on its own has everything its tests need.
#include <filesystem>
#include <string>

namespace testdata {

inline std::filesystem::path Dir() {
    return ZELTO_TEST_DATA_DIR;
}
inline std::filesystem::path ClimateDir() {
    return Dir() / "climate";
}
inline std::filesystem::path ClimateFile(const std::string& name) {
    return ClimateDir() / name;
}
inline std::filesystem::path XmlConfDir() {
    return Dir() / "xmlconf";
}

}  // namespace testdata
