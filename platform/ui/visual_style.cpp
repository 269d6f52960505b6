#include "platform/ui/visual_style.h"

#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/kernel_p.h"
#include "platform/ui/messages.h"

namespace ui {

namespace {
TVisualStyle& Style() {
    static TVisualStyle style;
    return style;
}
}  // namespace

const TVisualStyle& ActiveVisualStyle() {
    return Style();
}

bool CustomVisualStyleActive() {
    return Style().Enabled && Style().Name.compare(QStringLiteral("Windows"), Qt::CaseInsensitive) != 0;
}

void SetActiveVisualStyle(const TVisualStyle& style) {
    Style() = style;
    // A handler may create or free controls: the list is taken first and each checked alive.
    std::vector<std::pair<TWinControl*, std::uint64_t>> targets;
    for (const auto& [control, serial] : Kernel().Live)
        if (auto* w = dynamic_cast<TWinControl*>(const_cast<TControl*>(control)))
            targets.emplace_back(w, serial);
    for (const auto& [w, serial] : targets)
        if (IsAlive(w, serial)) w->Perform(CM_STYLECHANGED, 0, 0);
}

}  // namespace ui
