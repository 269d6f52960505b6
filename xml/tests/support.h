#pragma once
// Helpers shared by the XML library's tests.
#include <filesystem>
#include <string>
#include <vector>

#include "xml/xmlreader.h"

namespace xmltest {

struct Tok {
    xml::TXMLReaderTokenType type;
    std::u16string name;
    std::u16string value;
    bool operator==(const Tok&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Tok& t) {
    return os << "{" << t.type << ", " << testing::PrintToString(t.name) << ", " << testing::PrintToString(t.value) << "}";
}

// Every token up to the end, the break after the document element or the first error.
inline std::vector<Tok> ReadAll(xml::TXMLReader& reader) {
    std::vector<Tok> tokens;
    xml::PXMLReaderToken t = nullptr;
    while (reader.ReadNextToken(t)) tokens.push_back({t->TokenType, t->TokenName, t->TokenValue});
    return tokens;
}

inline std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The shared data folder: the configured one, else the nearest "shared/data" above the sources
// (a worktree sits one level deeper than the main checkout).
inline std::filesystem::path SharedDataDir() {
    std::filesystem::path configured = ZELTO_SHARED_DATA_DIR;
    if (std::filesystem::is_directory(configured)) return configured;
    for (std::filesystem::path p = ZELTO_SOURCE_DIR; p.has_relative_path(); p = p.parent_path())
        if (std::filesystem::is_directory(p / "shared" / "data")) return p / "shared" / "data";
    return configured;
}

}  // namespace xmltest
