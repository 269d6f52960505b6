#pragma once
// The animal systems a farm switches on that its run never feeds, moves or grows, and the herd
// option whose events it never holds: cutting, a crop and cells run no animals; single-paddock
// grazing other than set stocking without destocking runs animal system 1 alone, as mature animals
// with no herd events; the stock option of sheep and cattle keeps system 1 alone (mature stock) or
// leaves it out (trading, breeding, self-replacing herds), and a breeding or self-replacing herd
// gives animals only to the systems its structure holds. The run itself goes on as the model has it;
// these say so before it, and keep the export from showing animals the run did not run.
#include <string>
#include <vector>

namespace model {

class TQXsim;

// Animal systems of the core category (the category of animal system 1) set aside for one reason.
struct TSetAsideAnimals {
    std::vector<int> systems;  // ascending; empty when only the herd option is set aside
    int herdOption = -1;       // the core category's stock option whose herd events never happen; -1: none
    int category = 0;          // the core category: 1 sheep, 2 cattle, 3 dairy
    std::string why;           // what sets them aside, with the options and their elements' values
    // Whether the file named the systems (TQXsim::AnimalSystemsNamed): the model's default system of a
    // file that names no animals is left out of the export all the same, but there is nothing to tell.
    bool named = true;
};

// What the management sets aside, from the simulation as read (before Init, whose stock switches
// take the systems they drop out of the switches; called after Init it lists the systems still
// switched on that the run sets aside, which is what the export leaves out). Empty when the run
// runs every animal system it has switched on, and its herd option.
std::vector<TSetAsideAnimals> SetAsideAnimalSystems(const TQXsim& sim);

// Whether the system is among those set aside.
bool IsSetAside(const std::vector<TSetAsideAnimals>& setAside, int system);

// "animal systems 2 to 17 set aside: ..." for one reason; for several, each so, joined by "; "
// ("" when none, or for a group the file did not name).
std::string SetAsideText(const TSetAsideAnimals& group);
std::string SetAsideText(const std::vector<TSetAsideAnimals>& setAside);

}  // namespace model
