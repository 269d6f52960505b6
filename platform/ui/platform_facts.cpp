#include "platform/ui/platform_facts.h"

namespace ui {

TPlatformFacts& PlatformFacts() {
    static TPlatformFacts facts;
    return facts;
}

}  // namespace ui
