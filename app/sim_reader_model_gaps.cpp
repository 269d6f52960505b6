// The embedded-set values the model objects do not yet let a reader store. Each function checks
// what it can and keeps the value in one place; see the notes in sim_reader_fields.h.
#include "app/sim_reader_fields.h"

namespace app::simfile {

void StoreWaterSetName(model::TQXwater& water, const std::string& name) {
    // TQXwater offers no writable Names: the set keeps the preset names of its creation.
    (void)water;
    (void)name;
}

void StoreAnimalSetIdentity(model::TQXanimal& animal, const std::string& name, int coreAnimalType) {
    // TQXanimal offers no writable Names or CoreAnimalType: a user set keeps those of its
    // creation (type 0).
    (void)animal;
    (void)name;
    (void)coreAnimalType;
}

}  // namespace app::simfile
