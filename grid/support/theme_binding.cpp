/*
 * Keeps two separate tables of theme entry points, one for the grid and one for the drop-down
 * editors, each filled on its first read or by an explicit bind, so unbinding one leaves the other
 * working.
 */
#include "grid/support/theme_binding.h"

#include "platform/ui/platform_facts.h"

namespace grid {

namespace {

struct TBinding {
    TThemeLibrary Library;
    bool Started = false;
};

void Bind(TBinding& b) {
    // Set even when nothing gets bound, so later reads do not look for a missing library again;
    // only an explicit bind does.
    b.Started = true;
    if (b.Library.Bound || !ui::PlatformFacts().VisualStylesLibraryPresent) return;
    b.Library.Bound = true;
    b.Library.IsThemeActive = &ui::IsThemeActive;
    b.Library.OpenThemeData = &ui::OpenThemeData;
    b.Library.DrawThemeBackground = &ui::DrawThemeBackground;
    b.Library.CloseThemeData = &ui::CloseThemeData;
    b.Library.GetCurrentThemeName = &ui::GetCurrentThemeName;
}

void Unbind(TBinding& b) {
    // Counts as started too: otherwise the first read after an early unbind would bind the copy
    // again.
    b.Started = true;
    b.Library = TThemeLibrary{};
}

TBinding& GridBinding() {
    static TBinding b;
    return b;
}

TBinding& DropDownBinding() {
    static TBinding b;
    return b;
}

const TThemeLibrary& Started(TBinding& b) {
    if (!b.Started) Bind(b);
    return b.Library;
}

}  // namespace

const TThemeLibrary& ThemeLibrary() {
    return Started(GridBinding());
}

const TThemeLibrary& DropDownThemeLibrary() {
    return Started(DropDownBinding());
}

void BindThemeLibrary() {
    Bind(GridBinding());
}

void UnbindThemeLibrary() {
    Unbind(GridBinding());
}

void BindDropDownThemeLibrary() {
    Bind(DropDownBinding());
}

void UnbindDropDownThemeLibrary() {
    Unbind(DropDownBinding());
}

bool DrawThemedPart(ui::TCanvas& canvas, const ui::TWinControl* window, const QString& themeClass, int part,
                    int state, const ui::TRect& r) {
    const TThemeLibrary& lib = ThemeLibrary();
    if (!lib.Bound) return false;
    ui::HTHEME theme = lib.OpenThemeData(window, themeClass);
    if (!theme) return false;
    // The draw's own result is dropped, so true tells the caller only that a theme opened.
    lib.DrawThemeBackground(theme, canvas, part, state, r, nullptr);
    lib.CloseThemeData(theme);
    return true;
}

}  // namespace grid
