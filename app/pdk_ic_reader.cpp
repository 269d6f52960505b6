// The paddock initial-conditions file, and the simulation file's climate-file section.
#include "app/pdk_ic_profiles.h"
#include "app/sim_reader_fields.h"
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

}  // namespace

int ReadPdkVarsIC(XmlNode element, TPdkVars_IC& ic, const rtl::FormatSettings& fs) {
    if (Child(element, "NoLayers_stored") != nullptr) {
        int n = ic.NoLayers_stored;
        ReadXmlInteger(element, "NoLayers_stored", n);
        CheckRange(element, "NoLayers_stored", n, 1, kMaxLayers);
        ic.NoLayers_stored = n;
    }
    // A present part is rebuilt from zero: what the file does not hold is zero, never a leftover.
    if (const XmlNode w = Child(element, "WaterVars_IC")) {
        TWaterVars_IC v{};
        ReadXmlSingle(w, "m_surface", v.m_surface, fs);
        ReadXmlSingle(w, "m_litter", v.m_litter, fs);
        ReadXmlIntegerArray(w, "th_sf_coeff", Span(v.th_sf_coeff));
        ReadXmlSingleArray(w, "th_sf", Span(v.th_sf), fs);
        ic.WaterVars_IC = v;
    }
    if (const XmlNode n = Child(element, "NuVars_IC")) {
        TNuVars_IC v{};
        ReadXmlSingleArray(n, "WLitter", Span(v.WLitter), fs);
        ReadXmlSingleArray(n, "WDung", Span(v.WDung), fs);
        ReadXmlSingleArray(Child(n, "kF"), "kF", Span(v.kF), fs);
        ReadXmlSingle(Child(n, "kLitter"), "kLitter", v.kLitter, fs);
        for (const auto& p : kPdkICOrgProfiles)
            ReadXmlSingleArray(Child(n, p.wrapper), p.list, Layers(v.WOrg[p.pool][p.el]), fs);
        for (const auto& p : kPdkICInorgProfiles)
            ReadXmlSingleArray(Child(n, p.wrapper), p.list, Layers(v.WInorg[p.patch][p.species]), fs);
        ic.NuVars_IC = v;
    }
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
    ReadPdkVarsIC(element, work, fs);
    ic = work;
    return true;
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
