#pragma once
// The grouping settings (TGrouping): header and summary row colours, merging and lines, the group
// count of header rows, and selecting or checking a group through its header. Grouping itself is
// the grid's (Group, UnGroup, SubGroup, GroupCalc).
#include <QString>

#include "platform/ui/graphics.h"

namespace grid {

class TGrouping : public ui::TPersistent {
public:
    // Copies GroupCountFormat, the header and summary colours, HeaderUnderline, MergeHeader,
    // MergeSummary, ShowGroupCount, SummaryLine, AutoCheckGroup and AutoSelectGroup; not Summary
    // nor the line widths and colours. Another class is ignored.
    void Assign(const ui::TPersistent* source) override;

    bool MergeHeader = false;
    bool MergeSummary = false;
    ui::TColor HeaderColor = ui::clNone;
    ui::TColor HeaderColorTo = ui::clNone;
    ui::TColor HeaderTextColor = ui::clNone;
    bool HeaderUnderline = false;
    int HeaderLineWidth = 2;
    ui::TColor HeaderLineColor = 0xFF0000;
    bool Summary = false;
    ui::TColor SummaryColor = ui::clNone;
    ui::TColor SummaryColorTo = ui::clNone;
    ui::TColor SummaryTextColor = ui::clNone;
    bool SummaryLine = false;
    int SummaryLineWidth = 2;
    ui::TColor SummaryLineColor = 0xFF0000;
    bool ShowGroupCount = false;
    QString GroupCountFormat;
    bool AutoSelectGroup = false;
    bool AutoCheckGroup = false;
};

}  // namespace grid
