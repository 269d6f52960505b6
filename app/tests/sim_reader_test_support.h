#pragma once
// Shared helpers of the simulation-file reader tests: documents from text or from the example
// files, and the element a test reads from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/sim_reader.h"
#include "platform/rtl/utf.h"
#include "xml/dom.h"

namespace app::testing {

inline std::filesystem::path ExamplesDir() {
    return std::filesystem::path(ZELTO_SOURCE_DIR) / "examples";
}
inline std::filesystem::path TestDataDir() {
    return std::filesystem::path(ZELTO_SOURCE_DIR) / "app/tests/data";
}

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

inline XmlNode Root(const xml::IXMLDocument& doc) {
    return doc->DocumentElement();
}

inline XmlNode ChildOf(XmlNode parent, const char* name) {
    return parent == nullptr ? nullptr : parent->ChildNodes()->FindNode(rtl::Utf8ToUtf16(name));
}

// The elements at or below n that hold no element of their own, in document order: the lists of a
// table of values, or n itself when it holds a value.
inline void LeafElements(xml::TXMLNode* n, std::vector<xml::TXMLNode*>& out) {
    bool inner = false;
    for (xml::TXMLNode* c = n->FirstChild(); c != nullptr; c = c->NextSibling())
        if (c->NodeType() == xml::ntElement) {
            inner = true;
            LeafElements(c, out);
        }
    if (!inner) out.push_back(n);
}

// The simulation section of a file whose "Properties" carry the given version.
inline std::string Section(const std::string& version, const std::string& body) {
    return "<Sim><QXsim><Properties><Version>" + version + "</Version></Properties>" + body +
           "</QXsim></Sim>";
}

// A simulation file read as the loader reads it: the simulation section, the climate-file section,
// every paddock into a fresh paddock that paddock n takes over on success, and the animal set.
struct LoadedExample {
    std::unique_ptr<model::TQXsim> sim = model::TQXsim::Create(0);
    int simCode = -1;
    TFileProps props;     // as the last paddock left it
    TFileProps simProps;  // as the simulation section left it
    bool useSILO = true, fileLoaded = false;
    std::string climateFile;
    TClimateFileParamsExcel excel;
    model::RArray<int, 1, model::kMaxPaddocks> paddockCodes{};
    int animalCode = -1;
    TFileProps animalProps;
};

// Reads the document into r's simulation, over whatever an earlier file left in it.
inline void LoadSimulationDocumentInto(LoadedExample& into, const xml::IXMLDocument& doc) {
    LoadedExample* r = &into;
    const XmlNode root = Root(doc);
    EXPECT_NE(root, nullptr);
    r->simCode = ReadSimulation(ChildOf(root, "QXsim"), r->props, *r->sim, rtl::FormatSettings::Invariant());
    r->simProps = r->props;
    ReadClimateFileSection(ChildOf(root, "ClimateFile"), r->useSILO, r->climateFile, r->excel, r->fileLoaded);
    TPlantSetProps plantProps;
    TFileProps waterProps, nutrientProps;
    for (int p = 1; p <= model::kMaxPaddocks; ++p) {
        const XmlNode e = ChildOf(root, ("qxPaddock" + std::to_string(p)).c_str());
        if (e == nullptr) continue;
        model::TQXPaddock fresh(r->sim->Climate.get());
        r->paddockCodes[p] = ReadPaddock(e, r->props, plantProps, waterProps, nutrientProps, fresh,
                                         rtl::FormatSettings::Invariant());
        if (r->paddockCodes[p] == 0) r->sim->Paddocks[p]->Assign(&fresh);
    }
    if (const XmlNode a = ChildOf(root, "qxAnimal")) {
        model::TQXanimal animal(0);
        r->animalCode = ReadAnimalSet(a, r->animalProps, animal, rtl::FormatSettings::Invariant());
        if (r->animalCode == 0)
            for (int s = 1; s <= model::kAnimalSystems; ++s) r->sim->Animals[s]->Assign(&animal);
    }
}

// Reads the file into r's simulation, over whatever an earlier file left in it.
inline void LoadSimulationFileInto(LoadedExample& into, const std::filesystem::path& file) {
    LoadSimulationDocumentInto(into, Load(file));
}

inline std::unique_ptr<LoadedExample> LoadSimulationFile(const std::filesystem::path& file) {
    auto r = std::make_unique<LoadedExample>();
    LoadSimulationFileInto(*r, file);
    return r;
}

inline std::unique_ptr<LoadedExample> LoadExample(const std::string& name) {
    return LoadSimulationFile(ExamplesDir() / name);
}

}  // namespace app::testing
