#pragma once
// A simulation file whose first paddock's first plant, soil water and soil nutrient, and whose
// animal, are custom parameter sets written element by element from the readers' own tables with
// the values of the presets the example names, so that every element of those sets can be set in
// turn in a file that runs.
#include <regex>
#include <stdexcept>
#include <string>

#include "app/sim_reader_fields.h"
#include "model/animal.h"
#include "model/nutrient.h"
#include "model/plant.h"
#include "model/water.h"

namespace app::testing {

template <class R>
std::string TableXml(const std::vector<simfile::Field<R>>& table, const R& rec) {
    std::string xml;
    for (const auto& f : table)
        if (f.text) xml += std::string("<") + f.name + ">" + f.text(rec) + "</" + f.name + ">";
    return xml;
}

inline std::string SetProperties(const std::string& name) {
    return "<Properties><Version>5.8.2.150</Version><Name>" + name + "</Name></Properties>";
}

// A preset written as the custom set of the file ("qxPlant", "qxWater", "qxNutrient" element).
inline std::string PlantSetXml(const model::TQXPlant& plant) {
    using simfile::ValueText;
    return "<qxPlant>" + SetProperties("Custom plant") + "<PlantType><PlantKind>" +
           std::to_string(plant.PlantKind()) + "</PlantKind><CropKind>" + std::to_string(plant.CropKind()) +
           "</CropKind><C3>" + ValueText(plant.C3()) + "</C3><Annual>" + ValueText(plant.Annual()) +
           "</Annual><Legume>" + ValueText(plant.Legume()) + "</Legume></PlantType><PLeafParameters>" +
           TableXml(simfile::LeafParamsTable(), plant.Pleaf->Params()) + "</PLeafParameters><Parameters>" +
           TableXml(simfile::PlantParamsTable(), plant.Params()) + "</Parameters></qxPlant>";
}
inline std::string WaterSetXml(const model::TQXwater& water) {
    return "<qxWater>" + SetProperties("Custom soil") + "<SoilParameters>" +
           TableXml(simfile::SoilParamsTable(), water.SoilParams()) + "</SoilParameters><Parameters>" +
           TableXml(simfile::WaterParamsTable(), water.Params()) + "<disp_coeff>" +
           simfile::ValueText(water.Params().disp_coeff) + "</disp_coeff></Parameters></qxWater>";
}
inline std::string NutrientSetXml(const model::TQXnutrient& nutrient) {
    return "<qxNutrient>" + SetProperties("Custom nutrients") + "<Parameters>" +
           TableXml(simfile::NutrientParamsTable(), nutrient.Params()) + "</Parameters></qxNutrient>";
}
// The text with the value of the first element of that name set.
inline std::string WithValue(std::string text, const std::string& name, const std::string& value) {
    const std::string open = "<" + name + ">";
    const std::size_t from = text.find(open), to = text.find("</" + name + ">", from);
    if (from == std::string::npos || to == std::string::npos) throw std::logic_error("no element " + name);
    return text.replace(from + open.size(), to - from - open.size(), value);
}

// The root's "qxAnimal" element of an embedded set.
inline std::string AnimalSetXml(const model::TQXanimal& animal) {
    return "<qxAnimal><AnimalType>0</AnimalType><CoreAnimalType>" + std::to_string(animal.CoreAnimalType()) +
           "</CoreAnimalType>" + SetProperties("Custom animal") + "<Parameters>" +
           TableXml(simfile::AnimalParamsTable(), animal.Params()) + "</Parameters></qxAnimal>";
}

// The farm with the herd of the animal kind `n` (the number its elements end in: 1 sheep, 2 beef
// cattle) kept as a breeding one (stock option 2), its dams in the third animal system and their
// young in the fourth until weaned: a farm of one system of mature animals, which still lists its
// dams' number in the first system for the caller to move.
inline std::string AsBreedingHerd(std::string text, const std::string& n) {
    const auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        if (at == std::string::npos) throw std::logic_error("the farm lacks " + from);
        text.replace(at, from.size(), to);
    };
    replace("<ManOption_stock" + n + ">0<", "<ManOption_stock" + n + ">2<");
    replace("<ImplementAnimalSysNo" + n + ">TRUE;FALSE;FALSE;FALSE;",
            "<ImplementAnimalSysNo" + n + ">FALSE;FALSE;TRUE;TRUE;");
    return text;
}

// The example (one paddock, preset plant in Plant1, preset water and nutrient, preset animal) with
// those presets written out as custom sets.
inline std::string WithCustomSets(const std::string& example) {
    const auto number = [&](const char* pattern) {
        std::smatch m;
        const std::regex re(pattern);
        return std::regex_search(example, m, re) ? std::stoi(m[1].str()) : -1;
    };
    const std::string plantXml =
        "<Plant1><PlantType>0</PlantType><PlantKind>0</PlantKind><Implement>TRUE</Implement>" +
        PlantSetXml(
            model::TQXPlant(number("<Plant1>\\s*<PlantType>(\\d+)</PlantType>"), model::kPlantKindPasture)) +
        "</Plant1>";
    const std::string waterXml = "<SoilWater><WaterType>0</WaterType>" +
                                 WaterSetXml(model::TQXwater(number("<WaterType>(\\d+)</WaterType>"))) +
                                 "</SoilWater>";
    const std::string nutrientXml =
        "<SoilNutrient><NutrientType>0</NutrientType>" +
        NutrientSetXml(model::TQXnutrient(number("<NutrientType>(\\d+)</NutrientType>"))) + "</SoilNutrient>";
    const std::string animalXml = AnimalSetXml(model::TQXanimal(number("<AnimalType>(\\d+)</AnimalType>")));

    std::string text = example;
    text = std::regex_replace(text, std::regex("<Plant1>[\\s\\S]*?</Plant1>"), plantXml);
    text = std::regex_replace(text, std::regex("<SoilWater>[\\s\\S]*?</SoilWater>"), waterXml);
    text = std::regex_replace(text, std::regex("<SoilNutrient>[\\s\\S]*?</SoilNutrient>"), nutrientXml);
    text = std::regex_replace(text, std::regex("<qxAnimal>[\\s\\S]*?</qxAnimal>"), animalXml);
    return text;
}

}  // namespace app::testing
