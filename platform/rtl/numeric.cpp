/*
 * Turns the sticky floating-point status flags into an exception; they are read first and cleared
 * before the throw, so one fault is not reported again next time.
 */
#include "platform/rtl/numeric.h"

namespace rtl {

void CheckFloatingPoint(const std::string& where) {
    const int raised = std::fetestexcept(kTrappedFlags);
    std::feclearexcept(FE_ALL_EXCEPT);
    if (raised == 0) return;
    std::string what;
    if (raised & FE_INVALID)
        what = "Invalid floating point operation";
    else if (raised & FE_DIVBYZERO)
        what = "Floating point division by zero";
    else
        what = "Floating point overflow";
    throw EModelError(where.empty() ? what : what + " in " + where);
}

}  // namespace rtl
