// Outside input that asks for more than it holds: a simulation file with one huge attribute or
// text, and a small climate workbook whose sheet expands to a gigabyte. Each load runs in a child
// under a 1.5 GB address space and must end in seconds with its code and a reason naming the
// file's part and the bound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/batch_session_model.h"
#include "model/sim.h"
#include "platform/office/testing/deflated_package.h"
#include "platform/os/testing/memory_limit.h"
#include "platform/os/testing/temp_folder.h"
#include "testdata/testdata.h"

namespace app {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Loads the simulation file in a child under the cap: the load code, and the problem after it.
os::testing::TLimitedRun LoadUnderCap(const fs::path& file) {
    return os::testing::RunWithAddressLimit([&](std::string& message) {
        auto sim = model::TQXsim::Create(0);
        TSimFileLoader loader{rtl::FormatSettings::Invariant()};
        std::string modelText;
        const TLoadCode code = loader.LoadSimFile(*sim, file.string(), modelText);
        message = loader.Problem();
        return static_cast<int>(code);
    });
}

class OutsideInputBounds : public ::testing::Test {
protected:
    void SetUp() override {
        if (!os::testing::AddressLimitUsable()) GTEST_SKIP() << "a sanitizer maps its shadow memory";
        fs::copy_file(testdata::ClimateFile("ruakura.silo.txt"), dir / "ruakura.silo.txt");
        example = ReadText(fs::path(ZELTO_SOURCE_DIR) / "examples" / "dairy_farm.ztsx");
    }
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }

    os::testing::TTempFolder folder{"zelto_outside_input"};
    const fs::path dir = folder.Path();
    std::string example;
};

}  // namespace

// 17 million characters in one attribute or one text (17 MB on disk, far less than the 200 MB
// and 2 GB that were read whole): refused as no XML at the reader's bound.
TEST_F(OutsideInputBounds, ASimulationFileWithAHugeAttributeOrTextIsRefusedAtTheBound) {
    const std::string huge(17u << 20, 'x');
    for (const std::string& text :
         {Replace(example, "Program=\"Harvello\"", "Program=\"" + huge + "\""),
          Replace(example, "<Name>Home paddock</Name>", "<Name>" + huge + "</Name>")}) {
        const auto run = LoadUnderCap(Write("huge.ztsx", text));
        EXPECT_EQ(run.Code, static_cast<int>(TLoadCode::NoDocumentElement)) << run.Message;
        EXPECT_NE(run.Message.find("longer than 16777216 characters"), std::string::npos) << run.Message;
    }
}

// Millions of empty elements (17 MB) or elements nested thousands deep: each costs a record
// however short its markup, and is refused at the reader's bound as no XML, where the empty
// elements ran the process out of memory and the document's destructor then aborted it.
TEST_F(OutsideInputBounds, ASimulationFileOfMillionsOfElementsOrDeepNestingIsRefusedAtTheBound) {
    std::string many, deep;
    for (int i = 0; i < 4300000; ++i) many += "<a/>";
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    for (int i = 0; i < 5000; ++i) deep += "</a>";
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {Replace(example, "<QXsim>", many + "<QXsim>"),
         "The document holds more than 4194304 nodes (elements, attributes, texts and other markup), the "
         "most that can be read."},
        {Replace(example, "<QXsim>", deep + "<QXsim>"),
         "Elements are nested more than 4096 deep, the most that can be read."},
    };
    for (const auto& c : cases) {
        const auto run = LoadUnderCap(Write("many.ztsx", c.text));
        EXPECT_EQ(run.Code, static_cast<int>(TLoadCode::NoDocumentElement)) << run.Message;
        EXPECT_NE(run.Message.find(c.reason), std::string::npos) << run.Message;
    }
}

// A workbook of a few megabytes whose sheet part holds a gigabyte of numbers: the workbook
// climate is refused (code 6) naming the workbook, the part and the bound.
TEST_F(OutsideInputBounds, AClimateWorkbookThatExpandsIsRefusedAtTheBound) {
    const std::string cell = "<c><v>1</v></c>";
    office::testing::TGeneratedPart sheet;
    sheet.Head = "<worksheet><sheetData><row>";
    sheet.Chunk = cell;
    sheet.Repeat = (1u << 30) / cell.size();
    sheet.Tail = "</row></sheetData></worksheet>";
    const fs::path book = dir / "expands.xlsx";
    office::testing::WriteGeneratedWorkbook(book.string(), sheet, nullptr, "Site");
    ASSERT_LT(fs::file_size(book), 8u << 20);
    const std::string text = Replace(
        Replace(example, "<UseSILO>TRUE</UseSILO>", "<UseSILO>FALSE</UseSILO>"),
        "<SILO_ClimateFileName>ruakura.silo.txt</SILO_ClimateFileName>",
        "<Excel_ClimateFileName>expands.xlsx</Excel_ClimateFileName><Excel_ClimateWS>Site</Excel_ClimateWS>"
        "<col_dt>1</col_dt><col_rain>2</col_rain><col_Tmn>3</col_Tmn><col_Tmx>4</col_Tmx><col_RS>5</col_RS>"
        "<col_VP>6</col_VP><col_WS>7</col_WS><col_CO2>8</col_CO2>");
    const auto run = LoadUnderCap(Write("book.ztsx", text));
    EXPECT_EQ(run.Code, static_cast<int>(TLoadCode::WorkbookClimate)) << run.Message;
    EXPECT_NE(run.Message.find("The workbook part 'xl/worksheets/sheet1.xml' of '" + book.string() +
                               "' takes " + std::to_string(sheet.Size()) +
                               " bytes uncompressed, more than the 268435456 a part may take"),
              std::string::npos)
        << run.Message;
}

}  // namespace app
