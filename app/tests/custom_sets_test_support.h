#pragma once
// A simulation file whose first paddock's first plant, soil water and soil nutrient, and whose
// animal, are custom parameter sets written element by element from the readers' own tables with
// the values of the presets the example names, so that every element of those sets can be set in
// turn in a file that runs.
#include <regex>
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

// The example (one paddock, preset plant in Plant1, preset water and nutrient, preset animal) with
// those presets written out as custom sets.
inline std::string WithCustomSets(const std::string& example) {
    using namespace simfile;
    const auto number = [&](const char* pattern) {
        std::smatch m;
        const std::regex re(pattern);
        return std::regex_search(example, m, re) ? std::stoi(m[1].str()) : -1;
    };
    const int plantType = number("<Plant1>\\s*<PlantType>(\\d+)</PlantType>");
    const int waterType = number("<WaterType>(\\d+)</WaterType>");
    const int nutrientType = number("<NutrientType>(\\d+)</NutrientType>");
    const int animalType = number("<AnimalType>(\\d+)</AnimalType>");

    model::TQXPlant plant(plantType, model::kPlantKindPasture);
    const std::string plantXml =
        "<Plant1><PlantType>0</PlantType><PlantKind>0</PlantKind><Implement>TRUE</Implement><qxPlant>" +
        SetProperties("Custom plant") + "<PlantType><PlantKind>0</PlantKind><CropKind>" +
        std::to_string(plant.CropKind()) + "</CropKind><C3>" + ValueText(plant.C3()) + "</C3><Annual>" +
        ValueText(plant.Annual()) + "</Annual><Legume>" + ValueText(plant.Legume()) +
        "</Legume></PlantType><PLeafParameters>" + TableXml(LeafParamsTable(), plant.Pleaf->Params()) +
        "</PLeafParameters><Parameters>" + TableXml(PlantParamsTable(), plant.Params()) +
        "</Parameters></qxPlant></Plant1>";

    model::TQXwater water(waterType);
    const std::string waterXml =
        "<SoilWater><WaterType>0</WaterType><qxWater>" + SetProperties("Custom soil") + "<SoilParameters>" +
        TableXml(SoilParamsTable(), water.SoilParams()) + "</SoilParameters><Parameters>" +
        TableXml(WaterParamsTable(), water.Params()) + "<disp_coeff>" + ValueText(water.Params().disp_coeff) +
        "</disp_coeff></Parameters></qxWater></SoilWater>";

    model::TQXnutrient nutrient(nutrientType);
    const std::string nutrientXml = "<SoilNutrient><NutrientType>0</NutrientType><qxNutrient>" +
                                    SetProperties("Custom nutrients") + "<Parameters>" +
                                    TableXml(NutrientParamsTable(), nutrient.Params()) +
                                    "</Parameters></qxNutrient></SoilNutrient>";

    model::TQXanimal animal(animalType);
    const std::string animalXml = "<qxAnimal><AnimalType>0</AnimalType><CoreAnimalType>" +
                                  std::to_string(animal.CoreAnimalType()) + "</CoreAnimalType>" +
                                  SetProperties("Custom animal") + "<Parameters>" +
                                  TableXml(AnimalParamsTable(), animal.Params()) + "</Parameters></qxAnimal>";

    std::string text = example;
    text = std::regex_replace(text, std::regex("<Plant1>[\\s\\S]*?</Plant1>"), plantXml);
    text = std::regex_replace(text, std::regex("<SoilWater>[\\s\\S]*?</SoilWater>"), waterXml);
    text = std::regex_replace(text, std::regex("<SoilNutrient>[\\s\\S]*?</SoilNutrient>"), nutrientXml);
    text = std::regex_replace(text, std::regex("<qxAnimal>[\\s\\S]*?</qxAnimal>"), animalXml);
    return text;
}

}  // namespace app::testing
