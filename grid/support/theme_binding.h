#pragma once

#include <QString>

#include "platform/ui/graphics.h"
#include "platform/ui/theme.h"

namespace grid {

// The theme painter's entry points as the grid and its drop-down editors reach them: bound
// when the desktop has the visual-styles library, all null while unbound, so a caller checks
// `Bound` (or the entry point) before it draws a themed part.
struct TThemeLibrary {
    bool Bound = false;
    bool (*IsThemeActive)() = nullptr;
    ui::HTHEME (*OpenThemeData)(const ui::TWinControl* window, const QString& classList) = nullptr;
    bool (*DrawThemeBackground)(ui::HTHEME theme, ui::TCanvas& canvas, int part, int state,
                                const ui::TRect& r, const ui::TRect* clip) = nullptr;
    bool (*CloseThemeData)(ui::HTHEME theme) = nullptr;
    QString (*GetCurrentThemeName)() = nullptr;
};

// The grid's copy and the drop-down editors' copy. The first use binds (the start-up of the
// copy, once per process); later the copy stays as Bind and Unbind leave it.
const TThemeLibrary& ThemeLibrary();
const TThemeLibrary& DropDownThemeLibrary();

// Binding does nothing when the copy is bound already; without the visual-styles library
// (`ui::PlatformFacts().VisualStylesLibraryPresent` false) the copy stays unbound. Unbinding
// clears the flag and the entry points.
void BindThemeLibrary();
void UnbindThemeLibrary();
void BindDropDownThemeLibrary();
void UnbindDropDownThemeLibrary();

// One themed part through the grid's copy: the class's theme is opened for the window, the part
// drawn in its state filling `r`, and the theme closed again. False, drawing nothing, when no
// theme opens (copy unbound, themed drawing off, class unknown); the caller then draws the
// classic look.
bool DrawThemedPart(ui::TCanvas& canvas, const ui::TWinControl* window, const QString& themeClass, int part,
                    int state, const ui::TRect& r);

}  // namespace grid
