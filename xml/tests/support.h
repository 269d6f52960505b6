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
    return os << "{" << t.type << ", " << testing::PrintToString(t.name) << ", "
              << testing::PrintToString(t.value) << "}";
}

// Every token up to the end, the break after the document element or the first error.
inline std::vector<Tok> ReadAll(xml::TXMLReader& reader) {
    std::vector<Tok> tokens;
    xml::PXMLReaderToken t = nullptr;
    while (reader.ReadNextToken(t)) tokens.push_back({t->TokenType, t->TokenName, t->TokenValue});
    return tokens;
}

inline std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

}  // namespace xmltest
