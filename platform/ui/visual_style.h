#pragma once
// The active visual style: a kernel setting with a name and the element colours controls take
// their look from. "Windows" is the system's own look, under which controls keep their own
// colours. Changing the style sends CM_STYLECHANGED to every windowed control.
#include <QString>

#include "platform/ui/graphics.h"

namespace ui {

// The colours a style gives one element; clNone where the style supplies none.
struct TStyleElementColors {
    TColor Fill = clNone;
    TColor Border = clNone;
    TColor Text = clNone;
    bool operator==(const TStyleElementColors&) const = default;
};

struct TVisualStyle {
    QString Name = QStringLiteral("Windows");
    bool Enabled = true;
    // The grid's elements: a normal cell, a selected cell and a normal fixed cell.
    TStyleElementColors GridCellNormal;
    TStyleElementColors GridCellSelected;
    TStyleElementColors GridFixedCellNormal;
    bool operator==(const TVisualStyle&) const = default;
};

const TVisualStyle& ActiveVisualStyle();
// Makes style the active one and sends CM_STYLECHANGED to every windowed control.
void SetActiveVisualStyle(const TVisualStyle& style);
// A style other than the system's own look is active.
bool CustomVisualStyleActive();

}  // namespace ui
