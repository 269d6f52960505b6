// Every numeric element the simulation-file readers take, as their own tables list it, set in turn
// (every entry of a list) in a copy of a base: an example, an example with a section switched on,
// or the dairy example with its plant, soil, nutrients and animal written out as custom sets. Each
// element is set in the first base that holds it, which uses it (and a few in a later base too,
// where the first leaves a path of the model untried). A value outside the element's
// domain must be refused at load naming the element. An end of the domain, run over the base's
// whole run (several years), and any other value, run over the base's first year, must be refused
// naming the element, stop on a day with an error that names the quantity the value made
// impossible (the days before it within the ranges), or end "Done" with every value of its saved
// workbook within its column's physical range (the export's own table of them,
// app/tests/workbook_ranges_test_support.h). A value that ends "Done" with an impossible result, or
// a run that fails, shows a domain that is too wide; an element no base holds is a fault of the
// sweep.
//
// Two passes. The CI pass sets each element to NaN, to both ends of its domain and to a value just
// outside each end. The full pass (CTest label full_sweep, which CI leaves out) adds the other
// hostile values: ±infinity, ±FLT_MAX, -1, 0, a denormal and 2^31 - 1. A base's elements are dealt
// over shards, a test each, so that ctest -j runs them side by side.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/sim_reader_fields.h"
#include "app/tests/batch_model_test_support.h"
#include "app/tests/custom_sets_test_support.h"
#include "app/tests/input_values_test_support.h"
#include "app/tests/sim_reader_test_support.h"
#include "app/tests/workbook_ranges_test_support.h"
#include "platform/os/testing/temp_folder.h"
#include "platform/rtl/utf.h"
#include "testdata/testdata.h"
#include "xml/dom.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing::Replaced;
using testing::TBatchRunner;

const char* const kHostile[] = {"NaN", "INF", "-INF",  "3.40282347e+38", "-3.40282347e+38",
                                "-1",  "0",   "1e-40", "2147483647"};

// A run that has not ended after this, a year of it, is stopped and counted as one that does not end.
constexpr auto kRunBoundPerYear = std::chrono::seconds(60);

std::string Example(const std::string& name) {
    return testing::ReadFileText(fs::path(ZELTO_SOURCE_DIR) / name);
}

// The base over its first year: some values fail only once the seasons have turned (a
// nitrification inhibitor applied in spring, a first lambing).
std::string OneYear(const std::string& text) {
    std::smatch m;
    const std::regex start("<dt_Start>01/(\\d+)/(\\d+)</dt_Start>");
    if (!std::regex_search(text, m, start)) return text;
    int month = std::stoi(m[1].str()) - 1, year = std::stoi(m[2].str()) + 1;
    if (month < 1) month += 12, --year;
    const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return std::regex_replace(text, std::regex("<dt_End>[^<]*</dt_End>"),
                              "<dt_End>" + std::to_string(days[month - 1]) + "/" + std::to_string(month) +
                                  "/" + std::to_string(year) + "</dt_End>");
}

// The years a base runs, at least one.
int Years(const std::string& text) {
    std::smatch a, b;
    if (!std::regex_search(text, a, std::regex("<dt_Start>\\d+/\\d+/(\\d+)</dt_Start>")) ||
        !std::regex_search(text, b, std::regex("<dt_End>\\d+/\\d+/(\\d+)</dt_End>")))
        return 1;
    return std::max(1, std::stoi(b[1].str()) - std::stoi(a[1].str()) + 1);
}

// ---- The bases ------------------------------------------------------------------------------

// The element of that name in the text, from its start tag to its end tag (a wrapped value holds
// an element of its own name).
std::string ElementOf(const std::string& text, const std::string& name) {
    const std::string open = "<" + name + ">", close = "</" + name + ">";
    const std::size_t from = text.find(open);
    if (from == std::string::npos) throw std::logic_error("a base lacks " + name);
    int depth = 0;
    for (std::size_t at = from; at != std::string::npos; at = text.find('<', at + 1)) {
        if (text.compare(at, open.size(), open) == 0) ++depth;
        if (text.compare(at, close.size(), close) == 0 && --depth == 0)
            return text.substr(from, at + close.size() - from);
    }
    throw std::logic_error("a base lacks the end of " + name);
}

// The small dairy farm managed as the dairy rotation is (its site, supplement, dairy calendar,
// fertiliser by date, irrigation by rain deficit, nitrification inhibitor, excreta removed), with
// the greenhouse-gas factors and a fire in its second week: the farm of one paddock that sets the
// elements these share with the rotation.
std::string ManagedDairyFarm() {
    const std::string rotation = Example("examples/dairy_rotation.ztsx");
    std::string text = Example("examples/dairy_farm.ztsx");
    const std::string climate = ElementOf(text, "ClimateParams");
    text.replace(text.find(climate), climate.size(), ElementOf(rotation, "ClimateParams"));
    std::string blocks =
        "<FireParams><ImplementFire>TRUE</ImplementFire><FireFreq>1</FireFreq><Fire_yr_ref>2005</Fire_yr_ref>"
        "<Fire_dy>8</Fire_dy><Fire_mn>7</Fire_mn><FireRandom>FALSE</FireRandom><eps_fire>0.95</eps_fire>"
        "<be_CH4>0.0015</be_CH4><be_COx>0.96</be_COx><be_N2O>0.0075</be_N2O><fN_ash>0.0333</fN_ash>"
        "<gam_ash>0.5</gam_ash></FireParams>";
    for (const char* name :
         {"GHGfactors", "DamParams3", "Conc", "FeedMan_Lact_3", "Fertilizer1", "ImplementFert", "BulkNuTest",
          "BulkNuApp", "Irrigation1", "ImplementIrrig", "NI_inhibition1", "ImplementNI", "NuRemoved"})
        blocks += ElementOf(rotation, name);
    return Replaced(text, "</SPgrazeParams>", "</SPgrazeParams>" + blocks);
}

// The ewes of the sheep example as a breeding flock on their one paddock: dams in system 3, their
// lambs in system 4, weaned by date.
std::string BreedingFlock() {
    std::string text = Example("examples/sheep_set_stocked.ztsx");
    text = Replaced(text, "<ManOption_stock1>0</ManOption_stock1>", "<ManOption_stock1>2</ManOption_stock1>");
    text = Replaced(text, "<NoAnimals1>120;</NoAnimals1>", "<NoAnimals1>0;0;120;</NoAnimals1>");
    text = Replaced(text, "<ImplementAnimalSysNo1>TRUE;FALSE;FALSE;FALSE;",
                    "<ImplementAnimalSysNo1>FALSE;FALSE;TRUE;TRUE;");
    return Replaced(text, "<Single_pdk>",
                    ElementOf(Example("app/tests/data/farms/sheep_breeding_rotation.ztsx"), "DamParams1") +
                        "<Single_pdk>");
}

// The dairy example with its single paddock grazed by another rule than set stocking, its
// parameters given.
std::string WithSingleGrazing(const std::string& rule) {
    return Replaced(Example("examples/dairy_farm.ztsx"), "<SP_GrazeOption>0</SP_GrazeOption>", rule);
}

// The cutting trial as a build before 136 wrote it: the simple cutting's residual alone.
std::string WithOldCutting() {
    std::string text = Replaced(Example("examples/cutting_trial.ztsx"), "<Version>5.8.2.145</Version>",
                                "<Version>5.8.2.130</Version>");
    const std::size_t from = text.find("<SPcutParams>"), to = text.find("</SPcutParams>");
    return text.replace(from, to - from, "<SPcutParams><Residual>0.05</Residual>");
}

// The dairy rotation with a leaf-stage phase in autumn, cutting by dates, and a grain crop grazed
// and harvested on paddock 4 followed by kale grazed off; each crop's block holds the elements its
// kind uses.
std::string WithRotationExtras() {
    std::string text = Example("examples/dairy_rotation.ztsx");
    text = Replaced(text, "<MPimplementPhase3><MP_ImplementPhase>FALSE",
                    "<MPimplementPhase3><MP_ImplementPhase>TRUE");
    text = Replaced(
        text, "<MPCutParams>",
        "<MPgrazeParams3><MP_GrazeOption>4</MP_GrazeOption><dy_start>1</dy_start><mn_start>3</mn_start>"
        "<MP_GrazeParams_LeafStage><LeafStage>2.5</LeafStage><Wpas_graze>0.12</Wpas_graze><Wpas_residual>0.05"
        "</Wpas_residual><Wpas_moveon>0.08</Wpas_moveon><Wpas_crit>0.06</Wpas_crit><ChaseFeed>TRUE</"
        "ChaseFeed>"
        "<Remove_Dry_MP_rotation>FALSE</Remove_Dry_MP_rotation></MP_GrazeParams_LeafStage></MPgrazeParams3>"
        "<MPCutParams_Date><CutDateCount>3</CutDateCount><CutDate>40300;40650;41000;</CutDate>"
        "<PdkNo_cut>2;3;2;</PdkNo_cut><Residual>0.05</Residual><Return2Litter>FALSE</Return2Litter>"
        "</MPCutParams_Date>"
        "<CropGrazeParams1><ImplementGrazeCrop>TRUE</ImplementGrazeCrop><dy_sow>1</dy_sow><mn_sow>5</mn_sow>"
        "<Include_graze>TRUE</Include_graze><Wcrop_graze>0.1</Wcrop_graze><Wcrop_res>0.03</Wcrop_res>"
        "<Wcrop_moveon>0.05</Wcrop_moveon><Harvest_option>0</Harvest_option></CropGrazeParams1>"
        "<CropGrazeParams2><ImplementGrazeCrop>TRUE</ImplementGrazeCrop><Harvest_option>1</Harvest_option>"
        "<days2graze>60</days2graze><Wcrop_res_brassica>0.03</Wcrop_res_brassica></CropGrazeParams2>"
        "<CropGrazePdk><CropGrazePdk>4</CropGrazePdk></CropGrazePdk><MPCutParams>");
    const std::size_t paddock4 = text.find("<qxPaddock4>");
    text.replace(text.find("</Plants>", paddock4), 9,
                 "<Crop2><PlantType>1</PlantType><Implement>FALSE</Implement><PlantKind>1</PlantKind></Crop2>"
                 "<Crop3><PlantType>6</PlantType><Implement>FALSE</Implement><PlantKind>1</PlantKind></Crop3>"
                 "</Plants>");
    return text;
}

// The breeding ewes over three years.
std::string MonthList(const char* value) {
    std::string list;
    for (int m = 1; m <= 12; ++m) list += std::string(value) + ";";
    return list;
}

// The breeding flock fed every supplement in every state (lactating, pregnant, growing, and mature
// and dry below a weight and a pasture mass), with the fertiliser rules by soil and leaf nitrogen
// in their windows and the irrigation rules by date, soil water, growth and interval.
std::string WithFeedingAndSchedules() {
    const auto feed = [](const std::string& name) {
        return "<" + name + "><Conc_an_mn>" + MonthList("0.1") + "</Conc_an_mn><Conc_an_mx>" +
               MonthList("0.3") + "</Conc_an_mx><MR_an_mn>" + MonthList("0.1") + "</MR_an_mn><MR_an_mx>" +
               MonthList("0.2") + "</MR_an_mx><Frg_an_mx>" + MonthList("0.3") + "</Frg_an_mx><Itot_mx>" +
               MonthList("2.5") + "</Itot_mx><Implement_Itot_mx>" + MonthList("TRUE") +
               "</Implement_Itot_mx><FeedOrder>" + MonthList("123456") + "</FeedOrder></" + name + ">";
    };
    std::string text = BreedingFlock();
    // The flock's own mixed ration and feed tables give way to these.
    for (const char* name : {"MR", "FeedMan_Mature_1", "FeedMan_Wt_1"}) {
        const std::string block = ElementOf(text, name);
        text.erase(text.find(block), block.size());
    }
    return Replaced(
        text, "<FireParams>",
        "<Conc><Conc_fF>0.15</Conc_fF><Conc_fP>0.12</Conc_fP><Conc_digF>0.8</Conc_digF></Conc>"
        "<MR><MR_fF>0.3</MR_fF><MR_fP>0.2</MR_fP><MR_digF>0.78</MR_digF></MR>"
        "<Forage><Frg_fF>0.5</Frg_fF><Frg_fP>0.2</Frg_fP><Frg_digF>0.73</Frg_digF></Forage>" +
            feed("FeedMan_Lact_1") + feed("FeedMan_Preg_1") + feed("FeedMan_Growing_1") +
            feed("FeedMan_Mature_1") + "<FeedMan_Wt_1><AlwaysAvailable>" + MonthList("FALSE") +
            "</AlwaysAvailable><W_an_start>" + MonthList("45") + "</W_an_start><W_an_stop>" +
            MonthList("55") + "</W_an_stop><W_pas_start>" + MonthList("450") + "</W_pas_start><W_pas_stop>" +
            MonthList("800") + "</W_pas_stop></FeedMan_Wt_1>" +
            "<Fertilizer1><FertOption>1</FertOption><Implement>TRUE</Implement><Amount>0;0.003;</Amount>"
            "<dy_start>1</dy_start><mn_start>8</mn_start><dy_end>30</dy_end><mn_end>11</mn_end>"
            "<ApplydtRange>TRUE</ApplydtRange><SoilNuCrit>0;10;0;0;0;</SoilNuCrit>"
            "<MinDaysBetweenApp>21</MinDaysBetweenApp></Fertilizer1>"
            "<Fertilizer2><FertOption>2</FertOption><Implement>TRUE</Implement>"
            "<LeafNuFracCrit>0;0.8;0;0;0;</LeafNuFracCrit></Fertilizer2>"
            "<Irrigation1><IrrigOption>5</IrrigOption><Implement>TRUE</Implement><IrrigParams_date>"
            "<IrrigDateCount>3</IrrigDateCount><IrrigDate>32400;32800;33300;</IrrigDate>"
            "<IrrigDateAmount>20;25;30;</IrrigDateAmount></IrrigParams_date></Irrigation1>"
            "<Irrigation2><IrrigOption>2</IrrigOption><Implement>TRUE</Implement>"
            "<SoilWaterFracCrit>0.5</SoilWaterFracCrit></Irrigation2>"
            "<Irrigation3><IrrigOption>3</IrrigOption><Implement>TRUE</Implement>"
            "<GLFwaterCrit>0.6</GLFwaterCrit></Irrigation3>"
            "<Irrigation4><IrrigOption>4</IrrigOption><Implement>TRUE</Implement>"
            "<IrrigInterval>10</IrrigInterval></Irrigation4><FireParams>");
}

// The breeding flock as a self-replacing flock. The file can switch on only systems 1 to 12, and
// the flock's dams are system 13, so its run has no animals: the replacement parameters are read
// and taken by the flock's set-up (the young kept for replacement are worked out from them).
std::string WithSelfReplacingFlock() {
    const auto list = [](const std::string& name, const char* value) {
        std::string l = "<" + name + "_1>";
        for (int s = 1; s <= 17; ++s) l += std::string(value) + ";";
        return l + "</" + name + "_1>";
    };
    return Replaced(Replaced(BreedingFlock(), "<ManOption_stock1>2</ManOption_stock1>",
                             "<ManOption_stock1>4</ManOption_stock1>"),
                    "<Single_pdk>",
                    "<DamReplacementParams1>" + list("Birth_dy", "1") + list("Birth_mn", "9") +
                        list("LactDays", "100") + list("NoKids", "1") + list("dy_end", "15") +
                        list("mn_end", "12") + list("Wt_end", "35") + list("months", "3") +
                        list("weeks", "14") + list("RemoveOption", "0") + list("KidFemaleFrac", "0.5") +
                        list("ReplacementRate", "0.2") + list("KidDeathRate", "0.05") +
                        list("ReplacementAge", "2") + list("NoMother", "150") + list("NoKidsReplace", "30") +
                        "</DamReplacementParams1><Single_pdk>");
}

struct Base {
    const char* name;  // in the tests' names
    std::function<std::string()> text;
};

// In order: an element is swept in the first base that holds it.
const std::vector<Base>& Bases() {
    static const std::vector<Base> bases = {
        // The farms of one paddock first: a farm of several writes a sheet for each paddock and the
        // whole farm, which take most of a run's time to save and read back.
        {"dairy_farm", [] { return Example("examples/dairy_farm.ztsx"); }},
        {"managed_dairy_farm", ManagedDairyFarm},
        {"breeding_flock", BreedingFlock},
        {"cutting_trial", [] { return Example("examples/cutting_trial.ztsx"); }},
        {"wheat_crop", [] { return Example("examples/wheat_crop.ztsx"); }},
        {"dairy_rotation", [] { return Example("examples/dairy_rotation.ztsx"); }},
        {"cattle_trading_set_stocked",
         [] {
             // Over three years.
             return Replaced(Example("app/tests/data/farms/cattle_trading_set_stocked.ztsx"),
                             "<dt_End>31/12/1992</dt_End>", "<dt_End>31/12/1994</dt_End>");
         }},
        {"variable_stocking",
         [] {
             return WithSingleGrazing(
                 "<SP_GrazeOption>1</SP_GrazeOption><SP_GrazeParams_VSS><vss_interval>14</vss_interval>"
                 "<vss_interval_days>TRUE</vss_interval_days><Residual_vss>0.06</Residual_vss><vss_SD_mx>6"
                 "</vss_SD_mx><Implement_vss_SD_mx>TRUE</Implement_vss_SD_mx></SP_GrazeParams_VSS>");
         }},
        // The single paddock grazed a day every 30 days: the rule's own elements (the trading steers
        // are set stocked, so that they run).
        {"rotation_by_time",
         [] {
             return WithSingleGrazing(
                 "<SP_GrazeOption>3</SP_GrazeOption><SP_GrazeParams_RG_time><Interval_days>TRUE</"
                 "Interval_days>"
                 "<Interval>30</Interval><Wpas_residual>0.05</Wpas_residual></SP_GrazeParams_RG_time>");
         }},
        {"rotation_by_mass",
         [] {
             return WithSingleGrazing(
                 "<SP_GrazeOption>2</SP_GrazeOption><SP_GrazeParams_RG_wt><dwt_DeStock>0.07</dwt_DeStock>"
                 "<dwt_ReStock>0.12</dwt_ReStock><Wpas_residual>0.05</Wpas_residual></SP_GrazeParams_RG_wt>");
         }},
        {"rotation_by_mass_and_days",
         [] {
             return WithSingleGrazing(
                 "<SP_GrazeOption>4</SP_GrazeOption><SP_GrazeParams_RG_wt_days><Wpas_graze>0.12</Wpas_graze>"
                 "<Wresidual>0.05</Wresidual><days_on_pdk>3</days_on_pdk></SP_GrazeParams_RG_wt_days>");
         }},
        {"rotation_by_date",
         [] {
             return WithSingleGrazing(
                 "<SP_GrazeOption>5</SP_GrazeOption><SP_GrazeParams_RG_wt_date><Wpas_residual>0.05</"
                 "Wpas_residual>"
                 "<GrazeDateCount>6</GrazeDateCount><GrazeDate>38560;38620;38700;39000;39300;39700;</"
                 "GrazeDate>"
                 "<GrazeDateAnNo>60;60;60;60;60;60;</GrazeDateAnNo></SP_GrazeParams_RG_wt_date>");
         }},
        {"old_cutting_layout", WithOldCutting},
        {"rotation_extras", WithRotationExtras},
        {"feeding_and_schedules", WithFeedingAndSchedules},
        {"self_replacing_flock", WithSelfReplacingFlock},
        // The dairy example with its presets written out as custom sets: the sets' own elements.
        {"custom_sets", [] { return testing::WithCustomSets(Example("examples/dairy_farm.ztsx")); }},
        // The sheep example's dry ewes with their preset written out as a custom set (AlsoSwept).
        {"custom_sheep_sets",
         [] { return testing::WithCustomSets(Example("examples/sheep_set_stocked.ztsx")); }},
    };
    return bases;
}

// Elements swept in a later base too, where the first that holds them leaves a path of the model
// untried. k_Fg: the dairy cows lactate, and lactation holds the fat they lay down to their
// optimum; a dry ewe on surplus energy lays it down at k_Fg's full rate.
const std::vector<std::pair<std::string, std::string>>& AlsoSwept() {
    static const std::vector<std::pair<std::string, std::string>> also = {
        {"qxAnimal/Parameters/k_Fg", "custom_sheep_sets"},
    };
    return also;
}

// ---- Where each element is set ------------------------------------------------------------------

// Whether the path is the element's: '#' of the element's path stands for a number, any other
// character for itself.
bool IsPathOf(std::string_view element, std::string_view path) {
    std::size_t i = 0, j = 0;
    while (i < element.size() && j < path.size()) {
        if (element[i] == '#') {
            if (std::isdigit(static_cast<unsigned char>(path[j])) == 0) return false;
            while (j < path.size() && std::isdigit(static_cast<unsigned char>(path[j])) != 0) ++j;
            ++i;
        } else if (element[i++] != path[j++]) {
            return false;
        }
    }
    return i == element.size() && j == path.size();
}

// Every element of a document in document order, with its path.
struct Node {
    xml::TXMLNode* node;
    std::string path;
};
void Nodes(xml::TXMLNode* n, std::vector<Node>& out) {
    for (xml::TXMLNode* c = n->FirstChild(); c != nullptr; c = c->NextSibling())
        if (c->NodeType() == xml::ntElement) {
            out.push_back({c, simfile::PathOf(c)});
            Nodes(c, out);
        }
}

// The first element of the document at the element's place (a set's elements lie below the
// paddock or plant that holds the set), or null. A table of values (the organic pools) is an
// element whose leaves hold them.
xml::TXMLNode* PlaceOf(const std::vector<Node>& nodes, const simfile::NumericElement& e) {
    for (const Node& n : nodes) {
        const std::string_view path = n.path;
        if (IsPathOf(e.path, path)) return n.node;
        for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
             slash = path.find('/', slash + 1))
            if (IsPathOf(e.path, path.substr(slash + 1))) return n.node;
    }
    return nullptr;
}

// The base each element of the readers' tables is swept in; elements no base holds are left out.
const std::map<std::string, int>& Reach() {
    static const std::map<std::string, int> reach = [] {
        std::map<std::string, int> r;
        const auto all = simfile::NumericElements();
        for (int b = 0; b < static_cast<int>(Bases().size()); ++b) {
            auto doc = xml::NewXMLDocument();
            if (!doc->LoadFromXML_UTF8(Bases()[b].text()))
                throw std::logic_error("a base that does not load");
            std::vector<Node> nodes;
            Nodes(doc->DocumentElement(), nodes);
            for (const auto& e : all)
                if (r.count(e.path) == 0 && PlaceOf(nodes, e) != nullptr) r[e.path] = b;
        }
        return r;
    }();
    return reach;
}

// Whether the element is swept in the base: the first that holds it, or one AlsoSwept names.
bool SweptIn(const std::string& path, int base) {
    if (const auto at = Reach().find(path); at != Reach().end() && at->second == base) return true;
    for (const auto& [element, name] : AlsoSwept())
        if (element == path && Bases()[static_cast<std::size_t>(base)].name == name) return true;
    return false;
}

// ---- The runs -----------------------------------------------------------------------------------

// What a value tried is: hostile, an end of the domain, or just outside one.
enum class Kind { Hostile, End, Outside };
struct Trial {
    std::string value;
    Kind kind;
};

std::string Written(double v, bool whole) {
    char t[40];
    std::snprintf(t, sizeof t, whole ? "%.0f" : "%.9g", v);
    return t;
}

std::vector<Trial> Trials(const simfile::NumericElement& e, bool full) {
    std::vector<Trial> out;
    for (const char* v : kHostile)
        if (full || std::string(v) == "NaN") out.push_back({v, Kind::Hostile});
    // A whole number's ends are the whole numbers at or inside the domain's.
    const double lo = e.whole ? std::ceil(e.domain.lo) : e.domain.lo;
    const double hi = e.whole ? std::floor(e.domain.hi) : e.domain.hi;
    const auto step = [&](double end) {
        return e.whole ? 1.0 : std::max(std::fabs(end) * 1e-3, (hi - lo) * 1e-6);
    };
    out.push_back({Written(lo, e.whole), Kind::End});
    out.push_back({Written(hi, e.whole), Kind::End});
    out.push_back({Written(lo - step(lo), e.whole), Kind::Outside});
    out.push_back({Written(hi + step(hi), e.whole), Kind::Outside});
    return out;
}

class Sweep {
public:
    Sweep() {
        fs::create_directories(dir / "user");
        for (const char* c : {"ruakura.silo.txt", "dalby.silo.txt"})
            fs::copy_file(testdata::ClimateFile(c), dir / c);
    }

    // "" when the run of the text is refused naming the element or ends with its workbook within
    // the ranges; else what went wrong. A value outside its domain must be refused at load, an end
    // of it must load.
    std::string RunOne(const std::string& text, const std::string& element, Kind kind, bool& refused) {
        const fs::path file = dir / "sweep.ztsx";
        std::ofstream(file, std::ios::binary) << text;
        refused = false;
        // A table's value is named by the table or by its list.
        const auto named = [&](const std::string& refusal) {
            const std::string head = "(element " + element;
            for (std::size_t at = refusal.find(head); at != std::string::npos;
                 at = refusal.find(head, at + 1))
                if (at + head.size() < refusal.size() &&
                    (refusal[at + head.size()] == ')' || refusal[at + head.size()] == '/'))
                    return true;
            return false;
        };
        TLoadCode code;
        try {
            code = runner.Load(file);
        } catch (const std::exception& e) {
            refused = true;
            // An end may be refused in the element's own words (an area not above 0 where the
            // run uses the paddock), never as outside its domain.
            if (kind == Kind::End && std::string(e.what()).find(" is outside ") != std::string::npos)
                return std::string("an end of the domain refused: ") + e.what();
            return named(e.what()) ? "" : std::string("refused: ") + e.what();
        }
        if (kind == Kind::Outside) return "loaded a value outside the domain";
        if (code != TLoadCode::Loaded)
            return "load code " + std::to_string(static_cast<int>(code)) + ": " +
                   runner.Model().LoadProblem();
        const auto until = std::chrono::steady_clock::now() + kRunBoundPerYear * Years(text);
        TRunOutcome outcome;
        try {
            outcome = runner.Model().RunSimulation([&] { return std::chrono::steady_clock::now() > until; });
        } catch (const std::exception& e) {
            refused = true;
            return std::string(e.what()).find(element) != std::string::npos
                       ? ""
                       : std::string("refused: ") + e.what();
        }
        if (outcome.kind == TRunOutcome::Refused) {
            refused = true;
            return outcome.reason.find(element) != std::string::npos ? "" : "refused: " + outcome.reason;
        }
        if (outcome.kind == TRunOutcome::Cancelled) return "did not end within the bound";
        // A run that stopped on a day writes the days before it ("Run incomplete"): they are held
        // to the ranges as well.
        std::string problem;
        const testing::TRangeReport report =
            testing::ExportedRanges(runner, file.string(), outcome, dir / "sweep.xlsx", problem);
        if (!problem.empty()) return problem;
        counts.columns += report.columns;
        counts.values += report.values;
        if (!report.faults.empty()) return "a value outside its column's range:\n" + report.Text(3);
        if (outcome.kind == TRunOutcome::Stopped) {
            // A day that fails on the element's value names it, or the quantity it made impossible.
            if (outcome.message.find(element) != std::string::npos ||
                testing::StopNamesItsQuantity(outcome.message)) {
                refused = true;
                return "";
            }
            return "ended: " + outcome.message;
        }
        return "";
    }

    // Sets each of the elements in the base to each of its trials.
    void Elements(const std::string& base, const std::vector<simfile::NumericElement>& elements, bool full) {
        auto doc = xml::NewXMLDocument();
        ASSERT_TRUE(doc->LoadFromXML_UTF8(base));
        std::vector<Node> nodes;
        Nodes(doc->DocumentElement(), nodes);
        for (const auto& element : elements) {
            xml::TXMLNode* place = PlaceOf(nodes, element);
            ASSERT_NE(place, nullptr) << element.path;
            ++counts.elements;
            // A table's values are set a list at a time.
            std::vector<xml::TXMLNode*> leaves;
            testing::LeafElements(place, leaves);
            for (xml::TXMLNode* leaf : leaves) {
                const std::string path = simfile::PathOf(leaf);
                const std::u16string original = leaf->Text();
                const std::string text = rtl::Utf16ToUtf8(original);
                // A list takes the value as every entry.
                const auto entries = std::count(text.begin(), text.end(), ';');
                for (const Trial& trial : Trials(element, full)) {
                    std::string value = trial.value;
                    if (entries > 0) {
                        value.clear();
                        for (long i = 0; i < entries; ++i) value += trial.value + ";";
                    }
                    leaf->SetText(rtl::Utf8ToUtf16(value));
                    std::string xmlText;
                    doc->SaveToXML_UTF8(xmlText);
                    // The ends over the base's whole run, the rest over its first year.
                    if (trial.kind != Kind::End) xmlText = OneYear(xmlText);
                    ++counts.runs;
                    bool refused = false;
                    const std::string fault = RunOne(xmlText, simfile::PathOf(place), trial.kind, refused);
                    EXPECT_EQ("", fault) << path << " = " << value;
                    if (fault.empty()) ++(refused ? counts.refusals : counts.sound);
                }
                leaf->SetText(original);
            }
        }
    }

    os::testing::TTempFolder folder{"zelto_domain_sweep"};
    const fs::path dir = folder.Path();
    TBatchRunner runner{dir / "user"};
    testing::TSweepCounts counts;
};

// ---- The tests ----------------------------------------------------------------------------------

// One test: a share of the elements a base is the first to hold.
struct Shard {
    int base;
    int index, count;
    bool full;
};

// About as many elements a shard as run in a minute or two on a core.
std::vector<Shard> Shards(bool full) {
    std::vector<int> perBase(Bases().size());
    for (const auto& e : simfile::NumericElements())
        for (int b = 0; b < static_cast<int>(Bases().size()); ++b)
            if (SweptIn(e.path, b)) ++perBase[static_cast<std::size_t>(b)];
    std::vector<Shard> out;
    const int size = full ? 4 : 8;
    for (int b = 0; b < static_cast<int>(perBase.size()); ++b) {
        const int count = (perBase[static_cast<std::size_t>(b)] + size - 1) / size;
        for (int i = 0; i < count; ++i) out.push_back({b, i, count, full});
    }
    return out;
}

// The shard as CTest names its test: the base, the shard and the count ("dairy_farm_1of2").
void PrintTo(const Shard& s, std::ostream* o) {
    *o << Bases()[static_cast<std::size_t>(s.base)].name << "_" << s.index + 1 << "of" << s.count;
}

class DomainSweep : public ::testing::TestWithParam<Shard> {};

TEST_P(DomainSweep, Elements) {
    const Shard s = GetParam();
    const Base& base = Bases()[static_cast<std::size_t>(s.base)];
    std::vector<simfile::NumericElement> mine;
    int n = 0;
    for (const auto& e : simfile::NumericElements()) {
        if (!SweptIn(e.path, s.base)) continue;
        if (n++ % s.count == s.index) mine.push_back(e);
    }
    Sweep sweep;
    const std::string text = base.text();
    // The base itself runs sound (its first shard runs it).
    if (s.index == 0) {
        bool refused = false;
        EXPECT_EQ("", sweep.RunOne(text, "", Kind::End, refused)) << "the base itself";
        EXPECT_FALSE(refused);
        sweep.counts = {};
    }
    sweep.Elements(text, mine, s.full);
    std::cout << base.name << " " << s.index + 1 << " of " << s.count << ": " << sweep.counts.Text()
              << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Ci, DomainSweep, ::testing::ValuesIn(Shards(false)));
INSTANTIATE_TEST_SUITE_P(FullSweep, DomainSweep, ::testing::ValuesIn(Shards(true)));

// The initial conditions' and the climates' values at their domains' ends, each over the dairy
// example's five years on its stored state: refused naming the value, or "Done" within the ranges.
// (Their hostile values run over a month with the unit tests, extreme_values_test.cpp.)
class InputSweep : public ::testing::TestWithParam<testing::TInputSource> {};

}  // namespace

namespace testing {
// As CTest names the tests.
void PrintTo(TInputSource s, std::ostream* o) {
    *o << (s == TInputSource::InitialConditions ? "initial_conditions"
           : s == TInputSource::SiloClimate     ? "silo_climate"
                                                : "climate_workbook");
}
}  // namespace testing

namespace {

TEST_P(InputSweep, DomainEnds) {
    os::testing::TTempFolder folder{"zelto_input_sweep"};
    const auto ends = [](const testing::TInputValue& v) {
        return std::vector<std::string>{Written(v.lo, false), Written(v.hi, false)};
    };
    const testing::TSweepCounts c = testing::SweepInputs(GetParam(), testing::ExampleInputs(true), ends, true,
                                                         folder.Path(), kRunBoundPerYear * 5);
    EXPECT_GT(c.elements, 0);
    std::cout << c.Text() << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Ci, InputSweep,
                         ::testing::Values(testing::TInputSource::InitialConditions,
                                           testing::TInputSource::SiloClimate,
                                           testing::TInputSource::ClimateWorkbook));

// Every element the readers take is set in some base; the sweep says which it cannot reach.
TEST(DomainSweepReach, EveryElementTheReadersTakeIsInABase) {
    const auto all = simfile::NumericElements();
    std::string missing;
    for (const auto& e : all)
        if (Reach().count(e.path) == 0) missing += " " + e.path;
    std::cout << "elements in the bases: " << Reach().size() << " of the readers' " << all.size()
              << std::endl;
    EXPECT_EQ("", missing) << "in no base of the sweep";
    // An element swept again must be held by the base named for it.
    for (const auto& [element, name] : AlsoSwept()) {
        int base = -1;
        for (int b = 0; b < static_cast<int>(Bases().size()); ++b)
            if (Bases()[static_cast<std::size_t>(b)].name == name) base = b;
        ASSERT_GE(base, 0) << name;
        auto doc = xml::NewXMLDocument();
        ASSERT_TRUE(doc->LoadFromXML_UTF8(Bases()[static_cast<std::size_t>(base)].text()));
        std::vector<Node> nodes;
        Nodes(doc->DocumentElement(), nodes);
        bool held = false;
        for (const auto& e : all)
            if (e.path == element) held = PlaceOf(nodes, e) != nullptr;
        EXPECT_TRUE(held) << element << " is not in " << name;
    }
}

}  // namespace
}  // namespace app
