// The paddock initial-conditions file, and the simulation file's climate-file section.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "app/pdk_ic_profiles.h"
#include "app/sim_reader_fields.h"
#include "model/carbon_constants.h"
#include "model/nutrient.h"
#include "model/paddock.h"
#include "xml/dom.h"

namespace app {

using namespace simfile;
using namespace model;

namespace {

// Layers 1..32 of a profile; the first value is the first layer.
template <class A>
std::span<float> Layers(A& profile) {
    return std::span<float>(&profile[1], static_cast<std::size_t>(kMaxLayers));
}

template <class A>
std::span<float> Whole(A& a) {
    return {a.begin(), static_cast<std::size_t>(A::count)};
}

// One entry per organic and inorganic profile, in the order of their tables.
template <std::size_t... I>
constexpr auto OrgProfiles(std::index_sequence<I...>) {
    return std::array<TPdkICValue, sizeof...(I)>{
        TPdkICValue{"NuVars_IC", kPdkICOrgProfiles[I].wrapper, kPdkICOrgProfiles[I].list, TPdkICCount::Layers,
                    0, kPdkICMaxMass, "an organic pool of", "kg/m²", nullptr, [](TPdkVars_IC& ic) {
                        const auto& p = kPdkICOrgProfiles[I];
                        return Layers(ic.NuVars_IC.WOrg[p.pool][p.el]);
                    }}...};
}
template <std::size_t... I>
constexpr auto InorgProfiles(std::index_sequence<I...>) {
    return std::array<TPdkICValue, sizeof...(I)>{TPdkICValue{
        "NuVars_IC", kPdkICInorgProfiles[I].wrapper, kPdkICInorgProfiles[I].list, TPdkICCount::Layers, 0,
        kPdkICMaxMass, "a mineral pool of", "kg/m²", nullptr, [](TPdkVars_IC& ic) {
            const auto& p = kPdkICInorgProfiles[I];
            return Layers(ic.NuVars_IC.WInorg[p.patch][p.species]);
        }}...};
}

constexpr std::size_t kOrg = std::size(kPdkICOrgProfiles), kInorg = std::size(kPdkICInorgProfiles);

// Water contents are kept as a band of the moisture scale (0 below air-dry, 1 to wilting point, 2
// to field capacity, 3 to saturation) and a position within it; the surface and litter stores
// are depths of water, rates fractions of a pool a day.
const auto kValues = [] {
    const TPdkICValue head[] = {
        {"", nullptr, "NoLayers_stored", TPdkICCount::One, 1, kMaxLayers, "a number of layers,", "",
         [](TPdkVars_IC& ic) { return std::span<int>(&ic.NoLayers_stored, 1); }, nullptr},
        {"WaterVars_IC", nullptr, "m_surface", TPdkICCount::One, 0, 1, "a depth of water,", "m", nullptr,
         [](TPdkVars_IC& ic) { return std::span<float>(&ic.WaterVars_IC.m_surface, 1); }},
        {"WaterVars_IC", nullptr, "m_litter", TPdkICCount::One, 0, 1, "a depth of water,", "m", nullptr,
         [](TPdkVars_IC& ic) { return std::span<float>(&ic.WaterVars_IC.m_litter, 1); }},
        {"WaterVars_IC", nullptr, "th_sf_coeff", TPdkICCount::Layers, 0, 3, "a band of the moisture scale,",
         "", [](TPdkVars_IC& ic) { return Span(ic.WaterVars_IC.th_sf_coeff); }, nullptr},
        {"WaterVars_IC", nullptr, "th_sf", TPdkICCount::EntryAndLayers, 0, 1, "a position within its band,",
         "", nullptr, [](TPdkVars_IC& ic) { return Whole(ic.WaterVars_IC.th_sf); }},
        {"NuVars_IC", nullptr, "WLitter", TPdkICCount::Elements, 0, kPdkICMaxMass, "a mass of", "kg/m²",
         nullptr, [](TPdkVars_IC& ic) { return Whole(ic.NuVars_IC.WLitter); }},
        {"NuVars_IC", nullptr, "WDung", TPdkICCount::Elements, 0, kPdkICMaxMass, "a mass of", "kg/m²",
         nullptr, [](TPdkVars_IC& ic) { return Whole(ic.NuVars_IC.WDung); }},
        {"NuVars_IC", "kF", "kF", TPdkICCount::EntryAndLayers, 0, 1, "a decay rate,", "a day", nullptr,
         [](TPdkVars_IC& ic) { return Whole(ic.NuVars_IC.kF); }},
        {"NuVars_IC", "kLitter", "kLitter", TPdkICCount::One, 0, 1, "a decay rate,", "a day", nullptr,
         [](TPdkVars_IC& ic) { return std::span<float>(&ic.NuVars_IC.kLitter, 1); }},
    };
    const auto org = OrgProfiles(std::make_index_sequence<kOrg>());
    const auto inorg = InorgProfiles(std::make_index_sequence<kInorg>());
    std::array<TPdkICValue, std::size(head) + kOrg + kInorg> all{};
    std::size_t at = 0;
    for (const auto& v : head) all[at++] = v;
    for (const auto& v : org) all[at++] = v;
    for (const auto& v : inorg) all[at++] = v;
    return all;
}();

// The element that holds the value's text; refused when it is missing.
XmlNode ValueNode(XmlNode element, const TPdkICValue& v) {
    XmlNode parent = element;
    for (const char* step : {v.part, v.wrapper}) {
        if (step == nullptr || *step == '\0') continue;
        const XmlNode next = Child(parent, step);
        if (next == nullptr)
            Refuse(PathOf(parent, step), std::string("missing; a stored paddock state holds every value"));
        parent = next;
    }
    const XmlNode node = Child(parent, v.name);
    if (node == nullptr) Refuse(PathOf(parent, v.name), "missing; a stored paddock state holds every value");
    return node;
}

// Which value of a list is at fault ("" for a single value).
std::string Which(const TPdkICValue& v, std::size_t i) {
    if (v.count == TPdkICCount::One) return "";
    return "value " + std::to_string(i + 1) + " of the list: ";
}

// The shortest text that reads back as the value.
std::string Shown(int value) {
    return std::to_string(value);
}
std::string Shown(float value) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

template <class T>
void CheckValues(XmlNode node, const TPdkICValue& v, std::span<const T> values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!InDomain(values[i], Domain{v.lo, v.hi}, std::is_same_v<T, float>))
            Refuse(PathOf(node), Which(v, i) + Shown(values[i]) + " is not " + PdkICDomain(v));
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A sum held to a bound, with the digits that show how far past it lies: a Single past the bound
// reads as past it, not as the bound.
std::string Precise(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The path of a value's element.
std::string ElementPath(const TPdkICValue& v) {
    std::string path = "qxPdkVars_IC";
    for (const char* step : {v.part, v.wrapper, v.name})
        if (step != nullptr && *step != '\0') path += std::string("/") + step;
    return path;
}
const TPdkICValue& ValueOf(std::string_view name) {
    for (const TPdkICValue& v : PdkICValues())
        if (name == v.name) return v;
    throw std::logic_error("no initial-conditions value " + std::string(name));
}

// The litter and the dung, and the largest yield of the microbes their decay feeds.
struct TSurfacePool {
    const char* name;
    TElArrayS TNuVars_IC::*pool;
    Single TNuParams::*yield;
    const char* yieldName;
};
constexpr TSurfacePool kSurfacePools[] = {
    {"WLitter", &TNuVars_IC::WLitter, &TNuParams::Y_Litter, "Y_Litter"},
    {"WDung", &TNuVars_IC::WDung, &TNuParams::Y_Dung, "Y_Dung"},
};

// No more nutrient than carbon in the litter, the dung and each layer's organic pools, as the
// simulation file holds their ratios.
void CheckNutrientToCarbon(const TPdkVars_IC& ic) {
    const double most = kNutrientToCarbon.hi, least = kLeastNutrientRatio;
    for (const TSurfacePool& surface : kSurfacePools) {
        const TElArrayS& w = ic.NuVars_IC.*surface.pool;
        const char* name = surface.name;
        for (int e = elN; e <= elK; ++e)
            if (w[e] > most * w[elC])
                Refuse(ElementPath(ValueOf(name)),
                       "value " + std::to_string(e - elC + 1) + " of the list: " + Shown(w[e]) +
                           " is above the carbon, value 1 of the list, " + Shown(w[elC]) +
                           "; no nutrient is more than its carbon");
    }
    for (std::size_t i = 0; i + 1 < kOrg; i += 2) {
        const TPdkICOrgProfile& c = kPdkICOrgProfiles[i];
        const TPdkICOrgProfile& n = kPdkICOrgProfiles[i + 1];
        for (int L = 1; L <= ic.NoLayers_stored; ++L) {
            const float nutrient = ic.NuVars_IC.WOrg[n.pool][n.el][L],
                        carbon = ic.NuVars_IC.WOrg[c.pool][c.el][L];
            const std::string where =
                                  "value " + std::to_string(L) + " of the list: " + Shown(nutrient) + " is ",
                              carbonText = "its layer's carbon " + Shown(carbon) + " (element " +
                                           ElementPath(ValueOf(c.list)) + ")";
            if (nutrient > most * carbon)
                Refuse(ElementPath(ValueOf(n.list)),
                       where + "above " + carbonText + "; no nutrient is more than its carbon");
            // The pool's C:N divides by its nutrient: as the simulation file's ratios, none or at
            // least a thousandth of the carbon (to the Single nearest it), so that the C:N stays a
            // number.
            if (nutrient > 0 && nutrient < static_cast<float>(least * carbon))
                Refuse(ElementPath(ValueOf(n.list)), where + "above 0 but below " + Number(least) + " of " +
                                                         carbonText + "; no organic pool has a C:N above " +
                                                         Number(1 / least));
        }
    }
}

}  // namespace

std::string PdkICRange(const TPdkICValue& v) {
    return Number(v.lo) + " to " + Number(v.hi) + (*v.unit != '\0' ? " " + std::string(v.unit) : "");
}

std::string PdkICDomain(const TPdkICValue& v) {
    return std::string(v.what) + " " + PdkICRange(v);
}

std::span<const TPdkICValue> PdkICValues() {
    return kValues;
}

int PdkICValueCount(TPdkICCount count, int layers) {
    switch (count) {
        case TPdkICCount::One: return 1;
        case TPdkICCount::Elements: return elK - elC + 1;
        case TPdkICCount::Layers: return layers;
        case TPdkICCount::EntryAndLayers: return layers + 1;
    }
    return 0;
}

// Every value must be there, as many as the stored layers call for, each within its domain: a set
// that holds less would start the paddocks from zeros (no water, no soil carbon), and values past
// the layers would be for layers the set does not have.
int ReadPdkVarsIC(XmlNode element, TPdkVars_IC& ic, const rtl::FormatSettings& fs) {
    TPdkVars_IC work{};
    int layers = 0;
    for (const TPdkICValue& v : PdkICValues()) {
        const XmlNode node = ValueNode(element, v);
        if (v.count == TPdkICCount::One) {
            if (v.integers != nullptr) {
                ReadXmlInteger(node->ParentNode(), v.name, v.integers(work)[0]);
            } else {
                ReadXmlSingle(node->ParentNode(), v.name, v.singles(work)[0], fs);
            }
        } else {
            const std::size_t capacity =
                v.integers != nullptr ? v.integers(work).size() : v.singles(work).size();
            const auto expected = static_cast<std::size_t>(PdkICValueCount(v.count, layers));
            const std::size_t held = SplitXmlList(Text(node), capacity + 1).size();
            if (held != expected)
                Refuse(PathOf(node),
                       (held > capacity ? "more than " + std::to_string(capacity) : std::to_string(held)) +
                           " values; expected " + std::to_string(expected) + " for " +
                           std::to_string(layers) + " stored layers (NoLayers_stored)");
            if (v.integers != nullptr)
                ReadXmlIntegerArray(node->ParentNode(), v.name, v.integers(work));
            else
                ReadXmlSingleArray(node->ParentNode(), v.name, v.singles(work), fs);
        }
        if (v.integers != nullptr)
            CheckValues<int>(node, v, v.integers(work).first(PdkICValueCount(v.count, layers)));
        else
            CheckValues<float>(node, v, v.singles(work).first(PdkICValueCount(v.count, layers)));
        // The first element is the layer count, by which every list after it is counted.
        if (&v == PdkICValues().data()) layers = work.NoLayers_stored;
    }
    CheckNutrientToCarbon(work);
    ic = work;
    return 0;
}

bool LoadPdkVarsICFile(const std::string& fileName, TPdkVars_IC& ic, const rtl::FormatSettings& fs) {
    xml::IXMLDocument doc = xml::NewXMLDocument();
    try {
        if (!doc->LoadFromFile(fileName)) return false;
    } catch (const rtl::Exception&) {
        return false;
    }
    // A text that is not well-formed loads as an empty document with no element to read.
    const XmlNode root = doc->DocumentElement();
    const XmlNode element = Child(root, "qxPdkVars_IC");
    if (element == nullptr) return false;
    // Read into a copy so that a refused value leaves the caller's record as it was.
    TPdkVars_IC work = ic;
    try {
        ReadPdkVarsIC(element, work, fs);
    } catch (const ESimFileError& e) {
        throw ESimFileError(e.Path(), e.Reason() + "; in the initialisation file " + fileName);
    }
    ic = work;
    return true;
}

void CheckPdkVarsICFitsSoils(const TQXsim& sim, const std::string& fileName) {
    const TPdkVars_IC& ic = sim.PdkVars_IC();
    const auto refuse = [&](const TPdkICValue& v, const std::string& reason) {
        throw ESimFileError(ElementPath(v), reason + "; in the initialisation file " + fileName);
    };
    // A value's place in its list: the layers below the last one stored repeat it.
    const auto place = [stored = ic.NoLayers_stored](int layer) {
        return layer <= stored ? "value " + std::to_string(layer) + " of the list"
                               : "value " + std::to_string(stored) + " of the list, which layer " +
                                     std::to_string(layer) + " repeats";
    };
    struct Part {
        const TPdkICValue* value;
        std::string place;
        float amount;
    };
    // Refuses the parts' sum above the layer's soil, naming the part that holds most. Organic carbon
    // is weighed as the organic matter it is (over its share of the matter's dry mass), as the run's
    // own check weighs it each day.
    const auto holdAtMost = [&](const std::vector<Part>& parts, double soil, const std::string& what,
                                const std::string& soilText, bool organicCarbon) {
        double sum = 0;
        const Part* most = &parts.front();
        for (const Part& part : parts) {
            sum += part.amount;
            if (part.amount > most->amount) most = &part;
        }
        if (!(organicCarbon ? OrganicMatterOutweighs(sum, soil) : sum > soil)) return;
        const double mass = organicCarbon ? OrganicMatterOf(sum) : sum;
        refuse(*most->value,
               most->place + ": " + Precise(sum) + " kg/m² of " + what +
                   (organicCarbon ? ", " + Precise(mass) + " kg/m² of organic matter at " +
                                        Number(kOrganicMatterCarbonShare) + " of its dry matter, is"
                                  : " is") +
                   " more than " + soilText);
    };
    for (int p = 1; p <= kMaxPaddocks; ++p) {
        if (!(sim.Single_pdk_sim() ? p == sim.FSingle_pdk : sim.GetImplementPaddock(p))) continue;
        const TQXPaddock& paddock = *sim.Paddocks[p];
        const std::string where = "paddock " + std::to_string(p);
        if (sim.ZTOptions().IncludeNutrient) {
            const TNuParams& np = paddock.Nutrient().Params();
            for (const TSurfacePool& surface : kSurfacePools) {
                const TElArrayS& pool = ic.NuVars_IC.*surface.pool;
                const float ratio = SurfaceNRatio(pool);
                if (const std::string problem =
                        DecayRatioProblem(ratio, np.fNuBM[elN], "", np.*surface.yield, surface.yieldName, "");
                    !problem.empty())
                    refuse(ValueOf(surface.name), "value 2 of the list: N " + Shown(pool[elN]) +
                                                      " over its carbon " + Shown(pool[elC]) +
                                                      " is an N:C of " + Shown(ratio) + ", " + problem +
                                                      " (" + where + "'s soil nutrients)");
            }
        }
        const TSoilParams& s = paddock.Water().SoilParams();
        for (int L = 1; L <= std::clamp(s.NoSoilLayers, 0, kMaxLayers); ++L) {
            const double soil = static_cast<double>(s.dz[L]) * s.BD[L];
            const std::string soilText = "the " + Number(soil) + " kg/m² of soil in layer " +
                                         std::to_string(L) + " of " + where + " (" + Number(s.dz[L]) +
                                         " m of " + Number(s.BD[L]) + " kg/m³)";
            std::vector<Part> carbon;
            for (const TPdkICOrgProfile& o : kPdkICOrgProfiles)
                if (o.el == elC)
                    carbon.push_back({&ValueOf(o.list), place(L), ic.NuVars_IC.WOrg[o.pool][elC][L]});
            if (L == 1)
                for (const TSurfacePool& surface : kSurfacePools)
                    carbon.push_back(
                        {&ValueOf(surface.name), "value 1 of the list", (ic.NuVars_IC.*surface.pool)[elC]});
            holdAtMost(
                carbon, soil,
                L == 1 ? "organic carbon in the layer's pools and in the litter and dung that decay into it"
                       : "organic carbon in the layer's pools",
                soilText, true);
            for (int patch = 0; patch < kPatchClasses; ++patch) {
                std::vector<Part> mineral;
                for (const TPdkICInorgProfile& m : kPdkICInorgProfiles)
                    if (m.patch == patch)
                        mineral.push_back(
                            {&ValueOf(m.list), place(L), ic.NuVars_IC.WInorg[patch][m.species][L]});
                holdAtMost(mineral, soil, "mineral N (NO3 and NH4)", soilText, false);
            }
        }
    }
}

bool ReadClimateFileSection(XmlNode section, bool& useSILO, std::string& fileName,
                            TClimateFileParamsExcel& excel, bool& fileLoaded) {
    const XmlNode inner = Child(section, "ClimateFile");
    useSILO = true;
    ReadXmlBoolean(inner, "UseSILO", useSILO);
    // A section that does not say it loaded a file names none.
    fileLoaded = false;
    ReadXmlBoolean(inner, "FileLoaded", fileLoaded);
    if (!fileLoaded) return true;
    if (useSILO) {
        ReadXmlString(inner, "SILO_ClimateFileName", fileName);
        return true;
    }
    ReadXmlString(inner, "Excel_ClimateFileName", fileName);
    TClimateFileParamsExcel work = excel;
    ReadXmlString(inner, "Excel_ClimateWS", work.ClimateWS);
    static constexpr struct {
        const char* name;
        int TClimateFileParamsExcel::*col;
    } kColumns[] = {
        {"col_dt", &TClimateFileParamsExcel::col_dt},   {"col_rain", &TClimateFileParamsExcel::col_rain},
        {"col_RS", &TClimateFileParamsExcel::col_RS},   {"col_Tmn", &TClimateFileParamsExcel::col_Tmn},
        {"col_Tmx", &TClimateFileParamsExcel::col_Tmx}, {"col_VP", &TClimateFileParamsExcel::col_VP},
        {"col_WS", &TClimateFileParamsExcel::col_WS},   {"col_CO2", &TClimateFileParamsExcel::col_CO2},
    };
    for (const auto& c : kColumns) ReadXmlInteger(inner, c.name, work.*c.col);
    ReadXmlBoolean(inner, "vp_kPa", work.vp_kPa);
    ReadXmlBoolean(inner, "AutoRead", work.AutoRead);
    excel = work;
    return true;
}

}  // namespace app
