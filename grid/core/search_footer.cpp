/*
 * Fills in the search bar's default texts, replaces its font and copies one footer's settings into
 * another. The font setter reports through OnChange, while Assign writes the fields directly and
 * stays silent, so its caller must refresh whatever depends on them.
 */
#include "grid/core/search_footer.h"

namespace grid {

TSearchFooter::TSearchFooter(bool initDesign) : FFont(std::make_unique<ui::TFont>()) {
    if (!initDesign) return;
    FFindNextCaption = QStringLiteral("Find &next");
    FFindPrevCaption = QStringLiteral("Find &previous");
    FMatchCaseCaption = QStringLiteral("Match case");
    FHighLightCaption = QStringLiteral("Highlight");
    FHintClose = QStringLiteral("Close");
    FHintFindPrev = QStringLiteral("Find previous occurrence");
    FHintHighLight = QStringLiteral("Highlight occurrences");
    FHintFindNext = QStringLiteral("Find next occurrence");
}

TSearchFooter::~TSearchFooter() = default;

void TSearchFooter::SetFont(const ui::TFont& value) {
    // The value is copied into the footer's own font object. Edits made through Font() do not pass
    // here and so do not call Changed.
    FFont->Assign(value);
    Changed();
}

void TSearchFooter::Assign(const ui::TPersistent* source) {
    const auto* s = dynamic_cast<const TSearchFooter*>(source);
    // A null source fails the cast too and leaves everything unchanged.
    if (!s) return;
    AlwaysHighLight = s->AlwaysHighLight;
    FColor = s->FColor;
    FColorTo = s->FColorTo;
    FFindNextCaption = s->FFindNextCaption;
    FFindPrevCaption = s->FFindPrevCaption;
    FMatchCaseCaption = s->FMatchCaseCaption;
    FHighLightCaption = s->FHighLightCaption;
    FHintClose = s->FHintClose;
    FHintFindPrev = s->FHintFindPrev;
    FHintFindNext = s->FHintFindNext;
    FHintHighLight = s->FHintHighLight;
    FShowClose = s->FShowClose;
    FShowFindNext = s->FShowFindNext;
    FShowFindPrev = s->FShowFindPrev;
    FShowHighLight = s->FShowHighLight;
    FShowMatchCase = s->FShowMatchCase;
    SearchActiveColumnOnly = s->SearchActiveColumnOnly;
    SearchMatchStart = s->SearchMatchStart;
    SearchColumn = s->SearchColumn;
    SearchDirection = s->SearchDirection;
    SearchHiddenRows = s->SearchHiddenRows;
    FVisible = s->FVisible;
    // Copies the font's contents, so each footer keeps its own font object.
    FFont->Assign(*s->FFont);
    HighLight = s->HighLight;
}

}  // namespace grid
