#include "grid/support/theme_binding.h"

#include "platform/ui/platform_facts.h"

namespace grid {

namespace {

struct TBinding {
    TThemeLibrary Library;
    bool Started = false;
};

void Bind(TBinding& b) {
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

}  // namespace grid
