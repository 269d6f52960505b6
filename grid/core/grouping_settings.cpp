// The grouping settings' copying.
#include "grid/core/grouping_settings.h"

namespace grid {

// Copies grouping settings from another TGrouping; a null source or an object of another class
// fails the cast and leaves the target unchanged.
void TGrouping::Assign(const ui::TPersistent* source) {
    const auto* s = dynamic_cast<const TGrouping*>(source);
    if (!s) return;
    GroupCountFormat = s->GroupCountFormat;
    // Colours are copied unresolved: clNone must survive, since it tells the grouping to leave
    // that row colour as it is.
    HeaderColor = s->HeaderColor;
    HeaderColorTo = s->HeaderColorTo;
    HeaderTextColor = s->HeaderTextColor;
    SummaryColor = s->SummaryColor;
    SummaryColorTo = s->SummaryColorTo;
    SummaryTextColor = s->SummaryTextColor;
    HeaderUnderline = s->HeaderUnderline;
    // UnGroup reads the merge flags again to decide which rows to split.
    MergeHeader = s->MergeHeader;
    MergeSummary = s->MergeSummary;
    ShowGroupCount = s->ShowGroupCount;
    SummaryLine = s->SummaryLine;
    AutoCheckGroup = s->AutoCheckGroup;
    AutoSelectGroup = s->AutoSelectGroup;
}

}  // namespace grid
