// The number colours and the progress-bar appearance of the grid.
#include "grid/core/number_colour.h"

namespace grid {

void TColorSetting::Assign(const ui::TPersistent* source) {
    // A null pointer or an object of another class fails the cast and leaves both colours as they
    // were.
    if (const auto* s = dynamic_cast<const TColorSetting*>(source)) {
        FTextColor = s->FTextColor;
        FBkgColor = s->FBkgColor;
    }
}

void TColorSetting::SetTextColor(ui::TColor value) {
    // Writing the colour already held fires nothing, so a handler that writes the same value back
    // does not set off another round.
    if (value == FTextColor) return;
    FTextColor = value;
    Changed();
}

void TColorSetting::SetBkgColor(ui::TColor value) {
    if (value == FBkgColor) return;
    FBkgColor = value;
    Changed();
}

void TColorSetting::Changed() {
    if (OnChange) OnChange(this);
}

TAutoColor::TAutoColor() {
    // The handlers capture this, so they are tied to the address of the object that was
    // constructed.
    FNegativeNumber.OnChange = [this](ui::TPersistent*) { Changed(); };
    FPositiveNumber.OnChange = [this](ui::TPersistent*) { Changed(); };
}

void TAutoColor::Assign(const ui::TPersistent* source) {
    if (const auto* s = dynamic_cast<const TAutoColor*>(source)) {
        // The nested Assign copies colours and leaves the member's OnChange alone, so each number
        // colour goes on reporting to this object rather than to the source.
        FNegativeNumber.Assign(&s->FNegativeNumber);
        FPositiveNumber.Assign(&s->FPositiveNumber);
    }
}

bool TAutoColor::HasColors() const {
    return FNegativeNumber.TextColor() != ui::clNone || FNegativeNumber.BkgColor() != ui::clNone ||
           FPositiveNumber.TextColor() != ui::clNone || FPositiveNumber.BkgColor() != ui::clNone;
}

void TAutoColor::Changed() {
    if (OnChange) OnChange(this);
}

void TGridProgressAppearance::Assign(const ui::TPersistent* source) {
    const auto* s = dynamic_cast<const TGridProgressAppearance*>(source);
    if (!s) return;
    // The fields are written directly because each setter would fire its own event; this way 22
    // copied properties end in one Changed call. A property added to the class needs its own line
    // here, or Assign leaves it behind.
    FCompleteColor = s->FCompleteColor;
    FCompleteFontColor = s->FCompleteFontColor;
    FUnCompleteColor = s->FUnCompleteColor;
    FUnCompleteFontColor = s->FUnCompleteFontColor;
    FLevel0Color = s->FLevel0Color;
    FLevel0ColorTo = s->FLevel0ColorTo;
    FLevel1Color = s->FLevel1Color;
    FLevel1ColorTo = s->FLevel1ColorTo;
    FLevel2Color = s->FLevel2Color;
    FLevel2ColorTo = s->FLevel2ColorTo;
    FLevel3Color = s->FLevel3Color;
    FLevel3ColorTo = s->FLevel3ColorTo;
    FLevel1Perc = s->FLevel1Perc;
    FLevel2Perc = s->FLevel2Perc;
    FBorderColor = s->FBorderColor;
    FShowBorder = s->FShowBorder;
    FStacked = s->FStacked;
    FShowPercentage = s->FShowPercentage;
    FCompletionSmooth = s->FCompletionSmooth;
    FShowGradient = s->FShowGradient;
    FSteps = s->FSteps;
    FStyle = s->FStyle;
    Changed();
}

void TGridProgressAppearance::Changed() {
    if (OnChange) OnChange(this);
}

}  // namespace grid
