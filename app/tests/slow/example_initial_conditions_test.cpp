// The bundled initial conditions are the dairy farm's own paddock state at the end of a spin-up:
// the farm run from July 1986 to the eve of the example's start on the Ruakura series, its soil
// water and nutrients taken as the model encodes them for a restart. This test reruns the spin-up
// and compares; after a change of the model's results it rewrites the file when
// ZELTO_WRITE_EXAMPLE_IC=1 is set (then read the file's diff).
#include <charconv>
#include <cstdlib>
#include <fstream>

#include "app/pdk_ic_profiles.h"
#include "app/silo_climate.h"
#include "app/tests/batch_model_test_support.h"
#include "app/tests/sim_reader_test_support.h"
#include "platform/rtl/dates.h"
#include "testdata/testdata.h"

namespace app {
namespace {

// Shortest text that reads back as the same Single.
std::string Text(float value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Entries first..last of a profile, each followed by ';' as the model's editions write lists.
template <class A>
std::string List(const A& values, int first, int last) {
    std::string s;
    for (int i = first; i <= last; ++i) s += Text(static_cast<float>(values[i])) + ";";
    return s;
}

std::string Wrapped(const char* wrapper, const char* list, const std::string& values) {
    return std::string("      <") + wrapper + "><" + list + ">" + values + "</" + list + "></" + wrapper +
           ">\n";
}

// The file's text for a paddock state of `layers` layers.
std::string PdkxText(const model::TPdkVars_IC& ic) {
    using namespace model;
    const int n = ic.NoLayers_stored;
    const TWaterVars_IC& w = ic.WaterVars_IC;
    const TNuVars_IC& nu = ic.NuVars_IC;
    std::string s =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<!-- Paddock state stored at the end of a spin-up run: the small dairy farm of\n"
        "     dairy_farm.ztsx run from 1 July 1986 to 30 June 2005 on the Ruakura series, its ten soil\n"
        "     layers of water and nutrients as they stood on the eve of the example's own start.\n"
        "     Written by app/tests/slow/example_initial_conditions_test.cpp. -->\n"
        "<PaddockInitialConditions>\n"
        "  <qxPdkVars_IC>\n"
        "    <NoLayers_stored>" +
        std::to_string(n) +
        "</NoLayers_stored>\n"
        "    <WaterVars_IC>\n"
        "      <m_surface>" +
        Text(w.m_surface) + "</m_surface>\n      <m_litter>" + Text(w.m_litter) +
        "</m_litter>\n      <th_sf_coeff>";
    for (int i = 1; i <= n; ++i) s += std::to_string(w.th_sf_coeff[i]) + ";";
    s += "</th_sf_coeff>\n      <th_sf>" + List(w.th_sf, 0, n) +
         "</th_sf>\n    </WaterVars_IC>\n    <NuVars_IC>\n      <WLitter>" + List(nu.WLitter, elC, elK) +
         "</WLitter>\n      <WDung>" + List(nu.WDung, elC, elK) + "</WDung>\n";
    s += Wrapped("kF", "kF", List(nu.kF, 0, n));
    s += Wrapped("kLitter", "kLitter", Text(nu.kLitter));
    for (const auto& p : kPdkICOrgProfiles)
        s += Wrapped(p.wrapper, p.list, List(nu.WOrg[p.pool][p.el], 1, n));
    for (const auto& p : kPdkICInorgProfiles)
        s += Wrapped(p.wrapper, p.list, List(nu.WInorg[p.patch][p.species], 1, n));
    s += "    </NuVars_IC>\n  </qxPdkVars_IC>\n</PaddockInitialConditions>\n";
    return s;
}

// Paddock 1 of the dairy farm at the end of its spin-up, as the model encodes it for a restart.
model::TPdkVars_IC SpinUpState() {
    const auto r = testing::LoadExample("dairy_farm.ztsx");
    auto& sim = *r->sim;
    EXPECT_LE(ReadSiloClimateFile(*sim.Climate, testdata::ClimateFile(r->climateFile).string(),
                                  rtl::FormatSettings::Invariant()),
              kSiloPoorSummary);
    const double exampleStart = sim.FDates.dt_start;
    sim.FDates.dt_start = rtl::EncodeDate(1986, 7, 1);
    sim.FDates.dt_end = exampleStart - 1;
    sim.Init();
    for (double day = sim.FDates.dt_start; day < exampleStart; ++day) {
        sim.SetToday(day);
        sim.RunOneDay();
    }
    model::TQXPaddock& pdk = *sim.Paddocks[1];
    model::TPdkVars_IC ic{};
    ic.NoLayers_stored = pdk.Nutrient().SoilParams().NoSoilLayers;
    ic.WaterVars_IC = pdk.Water().GetVars_IC();
    ic.NuVars_IC = pdk.Nutrient().GetVars_IC();
    return ic;
}

// What the reader makes of the stored file is the spin-up's state, layer by layer.
void ExpectReadsAs(const model::TPdkVars_IC& read, const model::TPdkVars_IC& state) {
    using namespace model;
    const int n = state.NoLayers_stored;
    ASSERT_EQ(read.NoLayers_stored, n);
    EXPECT_EQ(read.WaterVars_IC.m_surface, state.WaterVars_IC.m_surface);
    EXPECT_EQ(read.WaterVars_IC.m_litter, state.WaterVars_IC.m_litter);
    EXPECT_EQ(read.NuVars_IC.WLitter, state.NuVars_IC.WLitter);
    EXPECT_EQ(read.NuVars_IC.WDung, state.NuVars_IC.WDung);
    EXPECT_EQ(read.NuVars_IC.kLitter, state.NuVars_IC.kLitter);
    for (int L = 1; L <= n; ++L) {
        SCOPED_TRACE("layer " + std::to_string(L));
        EXPECT_EQ(read.WaterVars_IC.th_sf_coeff[L], state.WaterVars_IC.th_sf_coeff[L]);
        EXPECT_EQ(read.WaterVars_IC.th_sf[L], state.WaterVars_IC.th_sf[L]);
        EXPECT_EQ(read.NuVars_IC.kF[L], state.NuVars_IC.kF[L]);
        for (const auto& p : kPdkICOrgProfiles)
            EXPECT_EQ(read.NuVars_IC.WOrg[p.pool][p.el][L], state.NuVars_IC.WOrg[p.pool][p.el][L]) << p.list;
        for (const auto& p : kPdkICInorgProfiles)
            EXPECT_EQ(read.NuVars_IC.WInorg[p.patch][p.species][L],
                      state.NuVars_IC.WInorg[p.patch][p.species][L])
                << p.list;
    }
}

TEST(ExampleInitialConditions, AreTheDairyFarmAtTheEndOfItsSpinUp) {
    const auto file = testing::ExamplesDir() / "initial_conditions.pdkx";
    const model::TPdkVars_IC state = SpinUpState();
    const std::string text = PdkxText(state);
    if (const char* write = std::getenv("ZELTO_WRITE_EXAMPLE_IC"); write != nullptr && *write == '1')
        std::ofstream(file, std::ios::binary) << text;
    EXPECT_EQ(testing::ReadFileText(file), text)
        << file << " is not the end of today's spin-up; rerun this test with "
        << "ZELTO_WRITE_EXAMPLE_IC=1 to rewrite it";
    // Equal texts, and the file reads back as the state: what the writer wrote is the state.
    model::TPdkVars_IC read{};
    ASSERT_TRUE(LoadPdkVarsICFile(file.string(), read, rtl::FormatSettings::Invariant()));
    ExpectReadsAs(read, state);
}

}  // namespace
}  // namespace app
