// Which switched-on animal systems, and which herd option, the farm's management sets aside: the
// rules of the daily step (which option runs animals, and which of them), of the herd's day (the
// single-paddock rules other than set stocking hold no herd events) and of the run's start (the
// stock switches and the herd calendar), gathered where the user can be told of them.
#include "model/animals_set_aside.h"

#include <array>
#include <string>

#include "model/sim.h"

namespace model {

namespace {

std::string Element(const std::string& path, const std::string& value) {
    return path + " is " + value;
}

std::string StockElement(int core, int option) {
    const std::string k = std::to_string(core);
    return Element("QXsim/ManOption_stock" + k + "/ManOption_stock" + k, std::to_string(option));
}

const char* HerdName(int option) {
    switch (option) {
        case 0: return "mature stock";
        case 1: return "trading stock";
        case 2: return "a breeding herd";
        case 3: return "dams whose young are not kept";
        case 4: return "a self-replacing herd";
        default: return "the stock option";
    }
}

std::string Herd(int core, int option) {
    return std::string(HerdName(option)) + " (" + StockElement(core, option) + ")";
}

// "animal system 2", "animal systems 2 and 5", "animal systems 1, 3 to 12 and 15": three or more in
// a row as a span.
std::string SystemsText(const std::vector<int>& systems) {
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < systems.size();) {
        std::size_t j = i;
        while (j + 1 < systems.size() && systems[j + 1] == systems[j] + 1) ++j;
        if (j - i >= 2) {
            parts.push_back(std::to_string(systems[i]) + " to " + std::to_string(systems[j]));
        } else {
            for (std::size_t k = i; k <= j; ++k) parts.push_back(std::to_string(systems[k]));
        }
        i = j + 1;
    }
    std::string text = systems.size() == 1 ? "animal system " : "animal systems ";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) text += k + 1 == parts.size() ? " and " : ", ";
        text += parts[k];
    }
    return text;
}

const char* SingleRuleName(int option) {
    switch (option) {
        case 0: return "single-paddock set stocking with destocking";
        case 1: return "single-paddock variable set stocking";
        case 2: return "single-paddock rotation by pasture mass";
        case 3: return "single-paddock rotation by time";
        case 4: return "single-paddock rotation by mass and days";
        case 5: return "single-paddock grazing on listed dates";
        default: return "single-paddock grazing";
    }
}

std::vector<TSetAsideAnimals> SetAsideOf(const TQXsim& sim) {
    const int core = sim.Core();
    const int stock = sim.FManOption_stock[core];
    const int man = sim.ManOption();
    const std::string manElement = Element("QXsim/Management/ManOption", std::to_string(man));
    std::vector<TSetAsideAnimals> out;
    std::array<bool, kAnimalSystems + 1> asRead{}, kept{};
    for (int s = 1; s <= kAnimalSystems; ++s) asRead[s] = kept[s] = sim.FImplementAnimalSysNo[core][s];
    const auto systemsOf = [&](auto&& chosen) {
        std::vector<int> systems;
        for (int s = 1; s <= kAnimalSystems; ++s)
            if (chosen(s)) systems.push_back(s);
        return systems;
    };

    // The daily step runs no animal under these: cutting and the crop never call the animals' day,
    // and the cells have no daily management at all.
    if (man == 0 || man == 3 || man == 4) {
        static const char* const kWhat[] = {"cutting", "", "", "a crop on the single paddock", "cells"};
        const std::vector<int> systems = systemsOf([&](int s) { return asRead[s]; });
        if (!systems.empty())
            out.push_back({systems, -1, core,
                           std::string(kWhat[man]) + " (" + manElement + ") run" + (man == 4 ? "" : "s") +
                               " no animals"});
        return out;
    }

    // The run's start switches the sheep's and cattle's systems by their stock option.
    if (core == atSheep || core == atCattle) {
        if (stock == 0) {
            kept[1] = true;
            for (int s = 2; s <= kAnimalSystems; ++s) kept[s] = false;
        } else if (stock == 1 || stock == 2 || stock == 4) {
            kept[1] = false;
        }
        const std::vector<int> dropped = systemsOf([&](int s) { return asRead[s] && !kept[s]; });
        if (!dropped.empty())
            out.push_back({dropped, -1, core,
                           Herd(core, stock) +
                               (stock == 0 ? " runs animal system 1 alone" : " leaves animal system 1 out")});
    }

    // The herd's day holds no herd events under the single-paddock rules other than set stocking
    // without destocking; the rules other than set stocking graze animal system 1 alone, where set
    // stocking with destocking grazes every system it has animals for.
    const TSP_GrazeParams& g = sim.SP_GrazeParams();
    if (man == 1 && (g.SP_GrazeOption > 0 || g.SP_GrazeParams_SS.IncludeDeStock)) {
        const bool setStocking = g.SP_GrazeOption == 0;
        const std::vector<int> systems = systemsOf([&](int s) { return !setStocking && s > 1 && kept[s]; });
        const int herd = stock != 0 ? stock : -1;
        if (!systems.empty() || herd >= 0) {
            const std::string rule =
                Element("QXsim/SPgrazeParams/SP_GrazeOption", std::to_string(g.SP_GrazeOption));
            const std::string elements =
                g.SP_GrazeOption == 0
                    ? manElement + ", " + rule + " and " +
                          Element("QXsim/SPgrazeParams/SP_GrazeParams_SS/IncludeDeStock", "TRUE")
                    : manElement + " and " + rule;
            const char* what = setStocking ? ") holds no herd events"
                               : kept[1]
                                   ? ") runs animal system 1 alone, at a fixed weight and with no herd events"
                                   : ") runs animal system 1 alone, and the stock option leaves it out: no "
                                     "animal system runs";
            out.push_back({systems, herd, core,
                           std::string(SingleRuleName(g.SP_GrazeOption)) + " (" + elements + what});
        }
        return out;
    }

    // The herd calendar gives animals only to the systems the herd's structure holds: a breeding
    // herd's young are born into the system after their dams', a self-replacing herd's dams are
    // system 13 and its young and replacements 14 to 17.
    if (stock == 4) {
        const std::vector<int> empty =
            systemsOf([&](int s) { return kept[s] && s != 13 && !(s > 13 && kept[13]); });
        if (!empty.empty())
            out.push_back({empty, -1, core,
                           Herd(core, stock) + " has animals only in animal system 13, its dams" +
                               (kept[13] ? "" : " (not switched on)") + ", and in 14 to 17, their young"});
    } else if (stock == 2) {
        const std::vector<int> orphans =
            systemsOf([&](int s) { return kept[s] && s % 2 == 0 && !kept[s - 1]; });
        if (!orphans.empty())
            out.push_back(
                {orphans, -1, core,
                 Herd(core, stock) +
                     " gives an even-numbered system only the young of the dams in the system before "
                     "it, and that system is not switched on"});
        // Dams whose young's system is off still give birth and milk, to no animal.
        for (int s = 1; s < kAnimalSystems; s += 2) {
            if (!kept[s] || kept[s + 1]) continue;
            out.push_back({{s + 1},
                           -1,
                           core,
                           Herd(core, stock) + " bears the young of the dams in animal system " +
                               std::to_string(s) +
                               " into it, and it is not switched on: the young and their dams' milk go to "
                               "no animal"});
        }
    }
    return out;
}

}  // namespace

std::vector<TSetAsideAnimals> SetAsideAnimalSystems(const TQXsim& sim) {
    std::vector<TSetAsideAnimals> out = SetAsideOf(sim);
    // Under grazing the model's default system is a file's animals all the same: only cutting, a crop
    // and cells, which run none, leave a file that names none untold.
    const int man = sim.ManOption();
    if (man == 0 || man == 3 || man == 4)
        for (TSetAsideAnimals& group : out) group.named = sim.AnimalSystemsNamed(group.category);
    return out;
}

bool IsSetAside(const std::vector<TSetAsideAnimals>& setAside, int system) {
    for (const TSetAsideAnimals& group : setAside)
        for (int s : group.systems)
            if (s == system) return true;
    return false;
}

std::string SetAsideText(const TSetAsideAnimals& group) {
    if (!group.named) return {};
    std::string what = group.systems.empty() ? std::string() : SystemsText(group.systems);
    if (group.herdOption >= 0) {
        what += (what.empty() ? "" : " and ") + std::string("the herd option, ") +
                Herd(group.category, group.herdOption) + ",";
    }
    return what + " set aside: " + group.why;
}

std::string SetAsideText(const std::vector<TSetAsideAnimals>& setAside) {
    std::string text;
    for (const TSetAsideAnimals& group : setAside) {
        const std::string one = SetAsideText(group);
        if (!one.empty()) text += (text.empty() ? "" : "; ") + one;
    }
    return text;
}

}  // namespace model
