// Damaged simulation files: every example with numbers, separators and names broken in many
// places must either read or be refused with the reader's error, never fail any other way.
#include <fstream>
#include <sstream>

#include "app/tests/sim_reader_test_support.h"

namespace app {
namespace {

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A small deterministic generator so that a failure names a damage that can be replayed.
struct Lcg {
    std::uint32_t s;
    std::uint32_t Next(std::uint32_t n) {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) % n;
    }
};

// Replaces one character of element text (never markup) by a damaging one.
std::string Damage(std::string text, Lcg& g) {
    static const char* kInserts[] = {"x", ";", "", "-1", "99999999999", "4001", "-", "1e39", "31", "0"};
    for (int tries = 0; tries < 100; ++tries) {
        const std::size_t at = g.Next(static_cast<std::uint32_t>(text.size()));
        const char c = text[at];
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != ';' && c != '.' && c != '/') continue;
        text.replace(at, 1, kInserts[g.Next(std::size(kInserts))]);
        return text;
    }
    return text;
}

TEST(HostileFiles, DamagedExamplesReadOrAreRefused) {
    const rtl::FormatSettings fs = rtl::FormatSettings::Invariant();
    auto sim = model::TQXsim::Create(0);
    Lcg g{12345};
    int refused = 0, read = 0;
    for (const char* name :
         {"dairy_rotation.ztsx", "cutting_trial.ztsx", "sheep_set_stocked.ztsx", "wheat_crop.ztsx",
          "old_build_rotation.ztsx", "../app/tests/data/field_coverage.ztsx"}) {
        const std::string original = ReadText(testing::ExamplesDir() / name);
        ASSERT_FALSE(original.empty()) << name;
        for (int round = 0; round < 40; ++round) {
            std::string text = original;
            const int damages = 1 + static_cast<int>(g.Next(4));
            for (int d = 0; d < damages; ++d) text = Damage(text, g);
            auto doc = xml::NewXMLDocument();
            if (!doc->LoadFromXML_UTF8(text)) continue;
            const XmlNode root = doc->DocumentElement();
            try {
                TFileProps props;
                ReadSimulation(testing::ChildOf(root, "QXsim"), props, *sim, fs);
                bool useSILO = true, loaded = false;
                std::string climate;
                TClimateFileParamsExcel excel;
                ReadClimateFileSection(testing::ChildOf(root, "ClimateFile"), useSILO, climate, excel,
                                       loaded);
                TPlantSetProps plantProps;
                TFileProps waterProps, nutrientProps, animalProps;
                for (int p = 1; p <= model::kMaxPaddocks; ++p) {
                    const XmlNode e = testing::ChildOf(root, ("qxPaddock" + std::to_string(p)).c_str());
                    if (e == nullptr) continue;
                    model::TQXPaddock fresh(sim->Climate.get());
                    if (ReadPaddock(e, props, plantProps, waterProps, nutrientProps, fresh, fs) == 0)
                        sim->Paddocks[p]->Assign(&fresh);
                }
                if (const XmlNode a = testing::ChildOf(root, "qxAnimal")) {
                    model::TQXanimal animal(0);
                    ReadAnimalSet(a, animalProps, animal, fs);
                }
                ++read;
            } catch (const ESimFileError& e) {
                EXPECT_FALSE(e.Path().empty()) << e.what();
                ++refused;
            } catch (const std::exception& e) {
                ADD_FAILURE() << name << " round " << round << ": " << e.what();
            }
        }
    }
    // Both outcomes must have been met for the damage to have tested anything.
    EXPECT_GT(refused, 20);
    EXPECT_GT(read, 20);
}

}  // namespace
}  // namespace app
