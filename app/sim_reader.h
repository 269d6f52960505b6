#pragma once
// Reading a simulation file (and a paddock initial-conditions file) into the model.
//
// Every section is read the same way: take the model's current values, let the elements the
// file holds overwrite them, hand the result back. An absent element therefore leaves the model
// as it was before the read: the batch reads every file into a simulation made afresh, so that is
// the model's default. Numbers and dates follow the user's
// FormatSettings, which every reader takes as an argument.
//
// A value that does not convert, or a count, index or type the model cannot hold, raises
// ESimFileError naming the element, so the loader can report the file instead of running it
// half-read.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/excel_climate.h"
#include "model/sim.h"
#include "model/types.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"

namespace xml {
class TXMLNode;
}

namespace app {

// The file's refusal: a value that does not convert ("'x' is not a valid integer value" and its
// siblings, as the run-time words them) or a value outside what the model holds, together with the
// path of the element that holds it ("QXsim/Dates/dt_Start").
class ESimFileError : public rtl::Exception {
public:
    ESimFileError(std::string path, std::string reason);
    const std::string& Path() const { return FPath; }
    const std::string& Reason() const { return FReason; }

private:
    std::string FPath, FReason;
};

// The "Properties" block of a section, paddock or parameter set.
struct TFileProps {
    std::string ModelName;
    std::string vst;  // the writer's version, four numbers; the fourth is the build
    std::string Author;
    std::string dtStr;
};

using XmlNode = xml::TXMLNode*;

// ---- Value readers: with a null parent, or no child of that name, the target keeps its value ----

void ReadXmlString(XmlNode node, std::string_view name, std::string& target);
void ReadXmlSingle(XmlNode node, std::string_view name, float& target, const rtl::FormatSettings& fs);
void ReadXmlInteger(XmlNode node, std::string_view name, int& target);
void ReadXmlBoolean(XmlNode node, std::string_view name, bool& target);
void ReadXmlDate(XmlNode node, std::string_view name, double& target, const rtl::FormatSettings& fs);
// Lists: each value followed by ';'. At most target.size() values go into the entries in order;
// a trailing value with no ';' after it is not read; entries past the last value keep theirs.
void ReadXmlIntegerArray(XmlNode node, std::string_view name, std::span<int> target);
void ReadXmlSingleArray(XmlNode node, std::string_view name, std::span<float> target,
                        const rtl::FormatSettings& fs);
void ReadXmlBooleanArray(XmlNode node, std::string_view name, std::span<bool> target);
// Pool table: when present, all 15 entries start at 0 and each pool's row comes from its "el" list.
void ReadXmlPools(XmlNode node, std::string_view name, model::TOMPoolElArrayS& target,
                  const rtl::FormatSettings& fs);
// Copies "Model", "Version", "Author", "DateAndTime" and "Name" when present; always true.
bool ReadFileProps(XmlNode props, TFileProps& fp, std::string& setName);

// What the readers pass over in a file they still take: values past a list's limit (a 31st
// paddock's switch, an 18th animal system's number) and elements past the file's (qxPaddock31).
// While one lives, the readers on its thread tell it each; the file's note tells the user.
class TValuesPassedOver {
public:
    TValuesPassedOver();
    ~TValuesPassedOver();
    TValuesPassedOver(const TValuesPassedOver&) = delete;
    TValuesPassedOver& operator=(const TValuesPassedOver&) = delete;
    // One line a place: the element and what was not read.
    const std::vector<std::string>& Lines() const { return FLines; }
    // Told to the innermost one on this thread, if any.
    static void Tell(std::string line);

private:
    std::vector<std::string> FLines;
    TValuesPassedOver* FOuter;
};

// The list rule on a bare text: the values that a list of at most maxCount entries would read.
std::vector<std::string> SplitXmlList(std::string_view text, std::size_t maxCount);
// "TRUE" in any case is true; everything else, the empty text included, is false.
bool XmlBoolean(std::string_view text);

// Four '.'-separated integers; false (all four 0) when the text does not parse.
bool ParseVersionString(std::string_view text, int& major, int& minor, int& release, int& build);
// The build number a gate compares: the fourth number, or 0 when the version does not parse.
int BuildOf(const TFileProps& fp);

// Renumbers a plant type stored by an older build. The build is what is left of the version after
// its first three '.'-separated parts (so "5.8.2" gives 2); a build that does not convert raises.
void ConvertPlantType(int& plantType, std::string_view version);

// ---- Section readers ----

// The simulation section ("QXsim"): 0, or 3 when it has no "Properties" (nothing is read).
int ReadSimulation(XmlNode section, TFileProps& props, model::TQXsim& sim, const rtl::FormatSettings& fs);
// Refuses the simulation section's Patm_sf where, at the elevation the climate now holds (a SILO
// file's when siloElevation, else the section's), it leaves the air no pressure.
void CheckAirPressure(XmlNode section, const model::TClimate& climate, bool siloElevation);

// The root's "ClimateFile" (holding an inner "ClimateFile"). The file-loaded flag starts false,
// so a section that does not say names no file. Always true.
bool ReadClimateFileSection(XmlNode section, bool& useSILO, std::string& fileName,
                            TClimateFileParamsExcel& excel, bool& fileLoaded);

// The plant-set records of the eight slots of a paddock.
using TPlantSetProps = model::RArray<TFileProps, 1, model::kMaxSlots>;

// A paddock element: 0, or 3 when a required block, or a slot's, water's or nutrient's type, is
// missing (nothing changed). pdkProps holds on entry the version that chooses the plant-kind
// element (the previous paddock's, or the simulation section's for the first).
int ReadPaddock(XmlNode element, TFileProps& pdkProps, TPlantSetProps& plantProps, TFileProps& waterProps,
                TFileProps& nutrientProps, model::TQXPaddock& paddock, const rtl::FormatSettings& fs);
// Embedded parameter sets: 0, or 3 when a required block is missing (target unchanged).
// ReadPlantSet replaces the plant with a new one on success.
int ReadPlantSet(XmlNode set, TFileProps& fp, std::unique_ptr<model::TQXPlant>& plant,
                 const rtl::FormatSettings& fs);
int ReadWaterSet(XmlNode set, TFileProps& fp, model::TQXwater& water, const rtl::FormatSettings& fs);
int ReadNutrientSet(XmlNode set, TFileProps& fp, model::TQXnutrient& nutrient, const rtl::FormatSettings& fs);
// The root's "qxAnimal": a preset by "AnimalType", or an embedded set; the given object takes
// the result. 0, or 3 when the type, or an embedded set's "Properties", is missing.
int ReadAnimalSet(XmlNode set, TFileProps& fp, model::TQXanimal& animal, const rtl::FormatSettings& fs);

// ---- Paddock initial conditions ----

int ReadPdkVarsIC(XmlNode element, model::TPdkVars_IC& ic, const rtl::FormatSettings& fs);
// True when the file loaded and its "qxPdkVars_IC" was read; false when the file cannot be
// loaded, is not well-formed, or lacks the element (the record is then unchanged).
bool LoadPdkVarsICFile(const std::string& fileName, model::TPdkVars_IC& ic, const rtl::FormatSettings& fs);
// The state the simulation took from fileName (SetPdkVars_IC) against the soil of each paddock
// the run gives it to: no layer holds more organic matter (its organic carbon, the litter's and
// dung's counting to the first layer, into which they decay, over model::kOrganicMatterCarbonShare)
// or mineral N than its soil weighs, and no litter or dung
// is so rich in N that its decay there would take mineral N. ESimFileError names the element.
void CheckPdkVarsICFitsSoils(const model::TQXsim& sim, const std::string& fileName);

}  // namespace app
