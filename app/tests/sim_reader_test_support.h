#pragma once
// Shared helpers of the simulation-file reader tests: documents from text or from the example
// files, and the element a test reads from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/sim_reader.h"
#include "platform/rtl/utf.h"
#include "xml/dom.h"

namespace app::testing {

inline std::filesystem::path ExamplesDir() { return std::filesystem::path(ZELTO_SOURCE_DIR) / "examples"; }
inline std::filesystem::path TestDataDir() { return std::filesystem::path(ZELTO_SOURCE_DIR) / "app/tests/data"; }

// A document parsed from UTF-8 text; the test fails when it is not well-formed.
inline xml::IXMLDocument Parse(const std::string& text) {
    auto doc = xml::NewXMLDocument();
    EXPECT_TRUE(doc->LoadFromXML_UTF8(text)) << text;
    return doc;
}

inline xml::IXMLDocument Load(const std::filesystem::path& file) {
    auto doc = xml::NewXMLDocument();
    EXPECT_TRUE(doc->LoadFromFile(file.string())) << file;
    return doc;
}

inline Node Root(const xml::IXMLDocument& doc) { return doc->DocumentElement(); }

inline Node ChildOf(Node parent, const char* name) {
    return parent == nullptr ? nullptr : parent->ChildNodes()->FindNode(rtl::Utf8ToUtf16(name));
}

// The simulation section of a file whose "Properties" carry the given version.
inline std::string Section(const std::string& version, const std::string& body) {
    return "<Sim><QXsim><Properties><Version>" + version + "</Version></Properties>" + body + "</QXsim></Sim>";
}

}  // namespace app::testing
