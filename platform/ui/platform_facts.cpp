/*
 * Holds the process's one record of desktop facts and packs the common-controls version out of it.
 */
#include "platform/ui/platform_facts.h"

namespace ui {

TPlatformFacts& PlatformFacts() {
    static TPlatformFacts facts;
    return facts;
}

int SystemModuleVersion(const QString& moduleName) {
    const TPlatformFacts& f = PlatformFacts();
    if (moduleName.compare(QStringLiteral("comctl32.dll"), Qt::CaseInsensitive) != 0) return -1;
    if (f.CommonControlsMajor < 0 || f.CommonControlsMinor < 0) return -1;
    // Major 6 and minor 0 give 0x60000; the mask keeps a large minor out of the major's half.
    return static_cast<int>((static_cast<unsigned>(f.CommonControlsMajor) << 16) |
                            (static_cast<unsigned>(f.CommonControlsMinor) & 0xFFFFu));
}

}  // namespace ui
