// What the search bar's controls do: searching as the user types, stepping to the next or previous
// match, the highlight and match-case toggles, closing the bar; and the continuation of a
// multi-condition row search.
#include <algorithm>

#include "grid/core/search_footer.h"
#include "grid/core/search_panel.h"
#include "grid/core/string_grid.h"

namespace grid {

namespace {

constexpr ui::TColor kNoMatchColor = 0x0000FF;  // red

}  // namespace

TFindParams ZOzeVuzuroVize::SearchFooterParams(bool typing) {
    const TSearchFooter& f = *FSearchFooter;
    TFindParams params{fnAutoGoto};
    if (FSearchPanel->HiliteButton()->Down() || f.AlwaysHighLight) params.Include(fnIgnoreHTMLTags);
    if (FSearchPanel->MatchCase()->Checked()) params.Include(fnMatchCase);
    if (f.SearchActiveColumnOnly) params.Include(fnFindInCurrentCol);
    if (f.SearchMatchStart) params.Include(fnMatchStart);
    if (typing && f.SearchFixedCells) params.Include(fnIncludeFixed);
    if (typing && f.SearchHiddenRows) params.Include(fnIncludeHiddenRows);
    if (f.SearchDirection == sdLeftRight) params.Include(fnDirectionLeftRight);
    if (f.SearchColumn >= 0 && f.SearchColumn < ColCount() + NumHiddenColumns()) {
        // The scan runs over shown columns: the real SearchColumn is looked for where it shows,
        // whichever way the search goes.
        FindCol = DisplColIndex(f.SearchColumn);
        params.Include(fnFindInPresetCol);
        if (!typing) params.Exclude(fnDirectionLeftRight);
    }
    return params;
}

void ZOzeVuzuroVize::RefreshSearchHighlight() {
    const int column = FSearchFooter->SearchColumn;
    if (column == -1)
        Invalidate();
    else
        InvalidateCol(DisplColIndex(column));
}

// The box turns red while its text is found nowhere; the width nudge repaints it at once.
void ZOzeVuzuroVize::SignalSearchEdit(bool found) {
    TRetEdit* edit = FSearchPanel->EditControl();
    edit->SetColor(found ? ui::clWindow : kNoMatchColor);
    edit->SetWidth(edit->Width() + 1);
    edit->SetWidth(edit->Width() - 1);
}

void ZOzeVuzuroVize::SearchEditChange() {
    if (!FSearchPanel) return;
    TSearchPanel& panel = *FSearchPanel;
    TRetEdit* edit = panel.EditControl();
    const QString text = edit->Text();
    bool defaultSearch = true;
    if (OnSearchEditChange) OnSearchEditChange(this, text, defaultSearch);
    if (!defaultSearch || !FSearchFooter->AutoSearch) return;
    const TFindParams params = SearchFooterParams(true);
    const bool highlight = panel.HiliteButton()->Down() || FSearchFooter->AlwaysHighLight;
    if (highlight) RefreshSearchHighlight();
    if (text.isEmpty()) {
        SignalSearchEdit(true);
        if (panel.HiliteButton()->Down()) RefreshSearchHighlight();
        return;
    }
    const bool hadFocus = edit->Focused();
    SearchCell = Find(ui::TPoint{-1, -1}, text, params);
    SearchFooterAction(text, SearchCell.X, SearchCell.Y, saFindFirst);
    if (hadFocus && !edit->Focused() && edit->CanFocus()) edit->SetFocus();
    if (SearchCell.X == -1) {
        SignalSearchEdit(false);
        return;
    }
    SignalSearchEdit(true);
    ScrollInView(SearchCell.X, SearchCell.Y, spMiddle);
    if (highlight) RefreshSearchHighlight();
}

void ZOzeVuzuroVize::SearchButtonClick(bool backward) {
    if (!FSearchPanel) return;
    TSearchFooter& f = *FSearchFooter;
    const QString text = FSearchPanel->EditControl()->Text();
    if (!f.AutoSearch) {
        if (text != f.LastSearch) SearchCell = ui::TPoint{-1, -1};
        f.LastSearch = text;
    }
    TFindParams params = SearchFooterParams(false);
    if (backward) params.Include(fnBackward);
    SearchCell = Find(SearchCell, text, params);
    const bool found = SearchCell.X != -1;

    // The match is kept clear of the bar (and of a floating footer above it).
    const auto keepClearOfFooter = [this] {
        const bool floating = FFloatingFooter->Visible();
        if (Row() > TopRow() + VisibleRowCount() - (floating ? 3 : 2) &&
            RowCount() > VisibleRowCount() + FixedRows() + (floating ? 1 : 0))
            SetTopRow(TopRow() + 2);
    };
    if (backward) {
        keepClearOfFooter();
        if (found) ScrollInView(SearchCell.X, SearchCell.Y, spMiddle);
    } else {
        if (found) ScrollInView(SearchCell.X, SearchCell.Y, spMiddle);
        keepClearOfFooter();
    }
    SearchFooterAction(text, SearchCell.X, SearchCell.Y, backward ? saFindPrevious : saFindNext);
    FSearchPanel->Invalidate();
}

void ZOzeVuzuroVize::SearchForwardClick() {
    SearchButtonClick(false);
}

void ZOzeVuzuroVize::SearchBackwardClick() {
    SearchButtonClick(true);
}

void ZOzeVuzuroVize::SearchCloseClick() {
    if (OnSearchFooterClose) OnSearchFooterClose(this);
    FSearchFooter->SetVisible(false);
}

void ZOzeVuzuroVize::SearchHighLightClick() {
    RefreshSearchHighlight();
}

void ZOzeVuzuroVize::SearchMatchCaseClick() {
    if (FSearchPanel && FSearchPanel->HiliteButton()->Down()) SearchEditChange();
}

int ZOzeVuzuroVize::FindMultiNext() {
    // A search that found nothing leaves SearchCell above the data rows: headers never match.
    for (int row = std::max(SearchCell.Y + 1, FixedRows()); row < RowCount() - FixedFooters(); ++row) {
        if (!MatchFindMultiRow(row)) continue;
        SearchCell = ui::TPoint{0, row};
        return row;
    }
    return -1;
}

}  // namespace grid
