// The search bar and what the grid does for it: room for its panel when scrolling and selecting,
// its height for the background painter, and the highlight of matches in the cell texts.
#include "grid/core/search_panel.h"

#include "grid/core/string_grid.h"
#include "grid/support/draw_gradient.h"
#include "grid/support/html_text.h"
#include "platform/ui/resources.h"

namespace grid {

namespace {

// The bar's height while shown.
constexpr int kSearchPanelHeight = 32;

// One of the bar's images among the program's bitmaps; a missing image leaves the glyph empty.
void LoadGlyph(TZvGridButton* button, void (TZvGridButton::*set)(const ui::TBitmap&), const char* name) {
    const QImage image = ui::FindResourceBitmap(QLatin1String(name));
    if (image.isNull()) return;
    ui::TBitmap bitmap;
    bitmap.LoadFromImage(image);
    (button->*set)(bitmap);
}

// An empty text also switches the hint off, so a bar given no hint texts pops up no blank hint
// windows.
void SetHintText(ui::TControl* control, const QString& hint) {
    control->SetHint(hint);
    control->SetShowHint(!hint.isEmpty());
}

}  // namespace

// The parts are made here, so the accessors return them from construction on; their places,
// captions and glyphs follow in CreateWnd. Each handler looks up its event when it fires, so the
// events may be assigned or replaced after construction.
TSearchPanel::TSearchPanel(ZOzeVuzuroVize* grid) : TPanel(grid), FGrid(grid) {
    FEdit = new TRetEdit(this);
    FEdit->SetParent(this);
    FEdit->OnChange = [this](ui::TControl*) { EditChanged(); };
    // Return takes the same path as a click on the forward button, and Ctrl+Return the backward
    // button's, without asking whether the button is enabled.
    FEdit->OnReturn = [this](ui::TControl*) {
        if (OnForwardClick) OnForwardClick(this);
    };
    FEdit->OnCtrlReturn = [this](ui::TControl*) {
        if (OnBackwardClick) OnBackwardClick(this);
    };
    // The event is passed as a pointer to member and not by value: at this point the events are
    // still empty, and a copy would stay empty whatever is assigned later.
    auto makeButton = [this](ui::TNotifyEvent TSearchPanel::*event) {
        auto* b = new TZvGridButton(this);
        b->SetParent(this);
        b->OnClick = [this, event](ui::TControl*) {
            if (this->*event) (this->*event)(this);
        };
        return b;
    };
    FExitButton = makeButton(&TSearchPanel::OnExitClick);
    FForwardButton = makeButton(&TSearchPanel::OnForwardClick);
    FBackwardButton = makeButton(&TSearchPanel::OnBackwardClick);
    FHiliteButton = makeButton(&TSearchPanel::OnHighLightClick);
    FMatchCase = new TZvCheckBox(this);
    FMatchCase->SetParent(this);
    FMatchCase->OnClick = [this](ui::TControl*) {
        if (OnMatchCaseClick) OnMatchCaseClick(this);
    };
}

TSearchPanel::~TSearchPanel() = default;

// clNone stands for a plain fill with Color; another value makes Paint draw a gradient from Color
// to it.
void TSearchPanel::SetColorTo(ui::TColor value) {
    FColorTo = value;
    Invalidate();
}

// The caption and hint fields are read in this method only, so a text assigned after the window is
// made does not reach the controls by itself.
void TSearchPanel::CreateWnd() {
    TPanel::CreateWnd();
    // The search buttons work on the text: enabled exactly while there is one.
    const bool hasText = !FEdit->Text().isEmpty();

    // An edit is as high as a line of its font and its sunken border (4 pixels above and below);
    // the framework's edit is made without a size, and a box of no height can be neither seen
    // nor clicked.
    ui::TMeasuringCanvas measure;
    // The font has to be assigned before the metrics are taken. A line height of 13, for example,
    // gives an edit 21 pixels high, from 6 to 27 within the bar.
    measure.Font.Assign(FEdit->Font());
    FEdit->SetBounds(25, 6, 110, measure.TextMetrics().Height + 8);

    // The places are fixed, left to right: close 5 to 19, edit 25 to 135, forward 140 to 230,
    // backward 235 to 325, highlight 330 to 420, match case from 425. Widening one part means
    // moving those to its right.
    FForwardButton->SetBounds(140, 5, 90, 23);
    SetHintText(FForwardButton, HintFindNext);
    FForwardButton->SetCaption(FindNextCaption);
    LoadGlyph(FForwardButton, &TZvGridButton::SetGlyph, "ZVGARDOWN");
    LoadGlyph(FForwardButton, &TZvGridButton::SetGlyphDisabled, "ZVGARDOWND");
    FForwardButton->SetEnabled(hasText);
    FForwardButton->SetParentFont(true);

    FBackwardButton->SetBounds(235, 5, 90, 23);
    SetHintText(FBackwardButton, HintFindPrev);
    FBackwardButton->SetCaption(FindPrevCaption);
    LoadGlyph(FBackwardButton, &TZvGridButton::SetGlyph, "ZVGARUP");
    LoadGlyph(FBackwardButton, &TZvGridButton::SetGlyphDisabled, "ZVGARUPD");
    FBackwardButton->SetEnabled(hasText);
    FBackwardButton->SetParentFont(true);

    FExitButton->SetBounds(5, 7, 14, 14);
    SetHintText(FExitButton, HintClose);
    FExitButton->SetCaption(QString());
    LoadGlyph(FExitButton, &TZvGridButton::SetGlyph, "ZVGCLOSE");
    LoadGlyph(FExitButton, &TZvGridButton::SetGlyphHot, "ZVGCLOSEH");
    LoadGlyph(FExitButton, &TZvGridButton::SetGlyphDown, "ZVGCLOSED");

    FHiliteButton->SetBounds(330, 5, 90, 23);
    SetHintText(FHiliteButton, HintHighlight);
    FHiliteButton->Font().SetStyle(0);
    FHiliteButton->SetCaption(HighLightCaption);
    // This button is a switch: SearchHighlightText reads its Down state to decide whether matches
    // are marked.
    FHiliteButton->SetStyle(tasCheck);
    LoadGlyph(FHiliteButton, &TZvGridButton::SetGlyph, "ZVGHI");
    LoadGlyph(FHiliteButton, &TZvGridButton::SetGlyphDisabled, "ZVGHID");
    FHiliteButton->SetEnabled(hasText);

    // With the highlight button hidden the check box moves into its place at 330. This is decided
    // once, here; hiding the button later leaves a gap.
    FMatchCase->SetBounds(FHiliteButton->Visible() ? 425 : 330, 8, FMatchCase->Width(), FMatchCase->Height());
    FMatchCase->SetCaption(MatchCaseCaption);

    // Fired last, so that the handler finds each part laid out and its changes are not overwritten
    // by the steps above.
    if (FGrid && FGrid->OnCreatedSearchFooter) FGrid->OnCreatedSearchFooter(FGrid);
}

// The buttons are brought up to date before the event, so a handler sees them in their new state
// and may still change it.
void TSearchPanel::EditChanged() {
    const bool hasText = !FEdit->Text().isEmpty();
    FForwardButton->SetEnabled(hasText);
    FBackwardButton->SetEnabled(hasText);
    FHiliteButton->SetEnabled(hasText);
    if (OnEditChange) OnEditChange(this);
}

void TSearchPanel::Paint() {
    TPanel::Paint();
    ui::TCanvas& c = Canvas();
    const ui::TRect r = ClientRect();
    if (FColorTo == ui::clNone) {
        c.Brush.SetStyle(ui::bsSolid);
        c.Brush.SetColor(Color());
        // The pen takes the fill colour too, otherwise the rectangle would get an outline in
        // whatever colour the pen had.
        c.Pen.SetColor(Color());
        c.Rectangle(r);
    } else {
        DrawGradient(c, Color(), FColorTo, 32, r, false);
    }
    // The line that parts the bar from the cells is drawn after the fill, which would cover it.
    c.Pen.SetColor(FGrid ? FGrid->GridLineColor() : ui::clSilver);
    c.MoveTo(0, 0);
    c.LineTo(Width(), 0);
}

// ---- the grid's side ----------------------------------------------------------------------------

TArrowWindow* ZOzeVuzuroVize::ArrowWindow(TArrowDirection direction) const {
    return FArrowWindows[direction];
}

ui::TControl* ZOzeVuzuroVize::SearchPanelPart(TSearchPanelPart part) const {
    // The panel may not exist, so callers have to expect null.
    if (!FSearchPanel) return nullptr;
    switch (part) {
        case spPanel: return FSearchPanel;
        case spEdit: return FSearchPanel->EditControl();
        case spForwardButton: return FSearchPanel->ForwardButton();
        case spBackwardButton: return FSearchPanel->BackwardButton();
        case spHighlightButton: return FSearchPanel->HiliteButton();
    }
    return nullptr;
}

// Unlike SearchPanelRoom this goes by the settings alone: it gives the constant height even when
// the panel object does not exist.
int ZOzeVuzuroVize::SearchFooterHeight() const {
    return FSearchFooter && FSearchFooter->Visible() ? kSearchPanelHeight : 0;
}

int ZOzeVuzuroVize::SearchPanelRoom() const {
    return FSearchFooter && FSearchFooter->Visible() && FSearchPanel ? FSearchPanel->Height() : 0;
}

// The bar takes height only, so columns lose nothing. Rows may reach 2 pixels under its top edge:
// a bar of 32 costs 30, and a height of 2 or less costs nothing.
int ZOzeVuzuroVize::ScrollRoomInset(bool cols) const {
    const int room = cols ? 0 : SearchPanelRoom();
    return room > 2 ? room - 2 : 0;
}

bool ZOzeVuzuroVize::LastRowAboveSearchPanel() const {
    if (!FSearchFooter->Visible() || !FSearchPanel) return false;
    const int last = RowCount() - 1;
    // A row this far below the view is answered without measuring it: with TopRow 10 and 8 visible
    // rows, a last row above 18 is out of view.
    if (last > TopRow() + VisibleRowCount()) return false;
    return CalcCellRect(LeftCol(), last).Bottom < ClientHeight() - FSearchPanel->Height() + 2;
}

void ZOzeVuzuroVize::AdjustTopRowForSearchPanel() {
    if (!FSearchFooter->Visible() || !FSearchPanel) return;
    const int panel = FSearchPanel->Height();
    // Without height for one default row above the panel no scrolling could bring the last row
    // clear, so TopRow stays as it is.
    if (ClientHeight() <= DefaultRowHeight() + panel) return;
    const int last = RowCount() - 1;
    // Scrolls down a row at a time until the last row ends above the panel. With a client height
    // of 300 and a panel of 32 its bottom may lie at 270 at most.
    while (CalcCellRect(LeftCol(), last).Bottom > ClientHeight() - panel + 2 && Row() < RowCount() &&
           TopRow() < last) {
        // The framework keeps TopRow within its range: a step that moves nothing ends the walk.
        const int top = TopRow();
        SetTopRow(top + 1);
        if (TopRow() == top) break;
    }
}

// Gives the text back unchanged unless each condition holds: a panel, highlighting on, a search
// text, and a cell within the searched rows and columns.
QString ZOzeVuzuroVize::SearchHighlightText(int rcol, int row, const QString& text) const {
    if (!FSearchPanel) return text;
    if (!FSearchPanel->HiliteButton()->Down() && !FSearchFooter->AlwaysHighLight) return text;
    const QString search = FSearchPanel->EditControl()->Text();
    if (search.isEmpty()) return text;
    // Header and footer rows are never marked: with 20 rows, 1 fixed row and 1 fixed footer, rows
    // 1 to 18 qualify.
    if (row < FixedRows() || row >= RowCount() - FFixedFooters) return text;
    // A column of -1 searches the columns between the fixed ones. The upper bound adds the hidden
    // columns because rcol counts them: 8 shown, 2 hidden and 1 fixed on the right let rcol run to
    // 8. A named column is compared directly, without the bounds.
    const int column = FSearchFooter->SearchColumn;
    const bool inColumn = column == -1
                              ? rcol >= FixedCols() && rcol < ColCount() + FNumHidden - FFixedRightCols
                              : rcol == column;
    if (!inColumn) return text;
    return WrapMatchesInHTMLTag(text, search, QStringLiteral("hi"), FSearchFooter->HighLight == hFullCell,
                                FSearchPanel->MatchCase()->Checked());
}

}  // namespace grid
