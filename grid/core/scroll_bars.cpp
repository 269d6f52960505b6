// Scroll bars: the scroll type and the thin bars, proportional thumbs, the scroll messages with
// their hints, and the in-cell scroll bar's messages.
#include "grid/core/scroll_bars.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "grid/core/html_hint.h"
#include "grid/core/string_grid.h"
#include "grid/support/cell_drawing.h"
#include "grid/support/html_render.h"
#include "grid/support/theme_notifier.h"
#include "platform/rtl/numeric.h"
#include "platform/ui/application.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/screen.h"

namespace grid {

namespace {

using rtl::MulDiv;

// Runs the grid's scrolling in three forms: thin bars drawn as controls, the window's bars with
// optional proportional thumbs, and a bar inside a cell. A thin bar keeps no scroll state beyond a
// drag in progress: it reads rows and columns from its parent grid and writes TopRow or LeftCol
// back. The window bars work in positions 0 .. 127, which the message handlers map to a row or
// column and the proportional updates keep intact. The in-cell bar's message goes to the grid and
// back before the grid moves the bar further. The setters at the end store display settings and
// follow the theme notifier.
constexpr int kMetroBarSize = 6;
constexpr int kMinThumb = 20;

// What a proportional thumb needs: the bar's range and page for the share r of the lines shown
// (held as a single-precision number), so that its positions still run 0 .. 127.
void ProportionalRange(float r, int& nMax, int& nPage) {
    // r must be below 1, or the division fails. For r = 0.5, nMax is 127.5 / 0.5 = 255 and nPage
    // is 129: the page covers about half of the 256 units, and the last position is 255 - 129 + 1
    // = 127.
    const double share = r;
    nMax = static_cast<int>(std::trunc((share + 127) / (1 - share)));
    nPage = nMax - 126;
}

}  // namespace

// ---- the thin bars ----------------------------------------------------------------------------------

TScrollControl::TScrollControl(ui::TComponent* owner) : ui::TCustomControl(owner) {
    SetColor(0xC0C0C0);
}

void TScrollControl::SetScrollWidth(int value) {
    if (value == FScrollWidth) return;
    FScrollWidth = value;
    Invalidate();
}

void TScrollControl::SetDirection(TScrollDirection value) {
    if (value == FDirection) return;
    FDirection = value;
    Invalidate();
}

// Null while the bar has no parent or sits on another kind of control, so each caller tests the
// result before using it.
ZOzeVuzuroVize* TScrollControl::Grid() const {
    return dynamic_cast<ZOzeVuzuroVize*>(Parent());
}

bool TScrollControl::ThumbShown() const {
    const ZOzeVuzuroVize* g = Grid();
    if (!g) return false;
    // Fixed lines are added because they stay in view without scrolling: with 1 fixed row and 9
    // visible ones, the thumb appears from 11 rows on.
    if (FDirection == sdVertical) return g->VisibleRowCount() + g->FixedRows() < g->RowCount();
    return g->VisibleColCount() + g->FixedCols() < g->ColCount();
}

// The track is the bar less the fixed lines and the trailing footer rows or right columns. On a
// 200 pixel bar with one 20 pixel fixed row, no footers, 101 rows, 9 visible and TopRow 51, the
// track is 180, start is 20 + 180 * 50 / 100 = 110, and the computed length of 16 is raised to 20.
void TScrollControl::ThumbExtent(int& start, int& length) const {
    start = 0;
    length = kMinThumb;
    const ZOzeVuzuroVize* g = Grid();
    if (!g) return;
    const bool vert = FDirection == sdVertical;
    const int count = vert ? g->RowCount() : g->ColCount();
    const int fixed = vert ? g->FixedRows() : g->FixedCols();
    const int trailing = vert ? g->FixedFooters() : g->FixedRightCols();
    const int first = vert ? g->TopRow() : g->LeftCol();
    const int visible = vert ? g->VisibleRowCount() : g->VisibleColCount();
    auto size = [&](int i) { return vert ? g->RowHeights(i) : g->ColWidths(i); };
    const int extent = vert ? Height() : Width();
    int fixedSize = 0;
    for (int i = 0; i < fixed; ++i) fixedSize += size(i);
    int trailingSize = 0;
    // The lower bound of 0 keeps the index valid when more trailing lines are set than the grid
    // has.
    for (int i = std::max(0, count - trailing); i < count; ++i) trailingSize += size(i);
    const double track = extent - fixedSize - trailingSize;
    const double shown = static_cast<double>(visible) / std::max(1, count);
    const double scrolled = static_cast<double>(first - fixed) / std::max(1, count - fixed);
    start = fixedSize + RoundToInt(track * scrolled);
    length = std::max(kMinThumb, RoundToInt(track * shown));
    // The minimum length can push the thumb past the end. In the same grid at TopRow 92, start is
    // 184 and the end would be 204, so start moves back to 180.
    if (start + length > extent) start = extent - length;
}

void TScrollControl::Paint() {
    ui::TCanvas& c = Canvas();
    const ui::TRect client = ClientRect();
    // Only the thumb is the bar's own: around it the grid's background shows.
    const ZOzeVuzuroVize* g = Grid();
    // Without a grid the bar still clears itself in the window colour; ThumbShown is then false
    // and nothing more is drawn.
    c.Brush.SetColor(g ? g->Color() : ui::clWindow);
    c.FillRect(client);
    if (!ThumbShown()) return;
    int start = 0, length = 0;
    ThumbExtent(start, length);
    const ui::TRect thumb = FDirection == sdVertical ? ui::TRect{0, start, FScrollWidth, start + length}
                                                     : ui::TRect{start, 0, start + length, FScrollWidth};
    // Pen and brush take the same colour, so the rectangle's outline does not stand out from its
    // filling.
    c.Pen.SetColor(Color());
    c.Brush.SetColor(Color());
    c.Rectangle(thumb);
}

void TScrollControl::MouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
    ui::TCustomControl::MouseDown(button, shift, x, y);
    ZOzeVuzuroVize* g = Grid();
    if (!g) return;
    const bool vert = FDirection == sdVertical;
    const int at = vert ? y : x;
    int start = 0, length = 0;
    ThumbExtent(start, length);
    const int fixed = vert ? g->FixedRows() : g->FixedCols();
    const int count = vert ? g->RowCount() : g->ColCount();
    const int first = vert ? g->TopRow() : g->LeftCol();
    const int page = vert ? g->VisibleRowCount() : g->VisibleColCount();
    auto moveTo = [&](int v) {
        if (vert)
            g->SetTopRow(v);
        else
            g->SetLeftCol(v);
    };
    // A press before the thumb goes back one page, but not into the fixed lines. A press after it
    // goes on one page, but no further than the last full page: with 100 rows, 10 visible and
    // TopRow 85, the target is 90, not 95.
    if (at < start) {
        moveTo(std::max(fixed, first - page));
    } else if (at > start + length) {
        moveTo(std::min(first + page, count - page));
    } else {
        // A press on the thumb moves nothing yet. It records the mouse position and first line
        // that MouseMove measures the whole drag from.
        FDownOnScroller = true;
        FDownPos = at;
        FDownRow = first;
    }
}

void TScrollControl::MouseMove(ui::TShiftState shift, int x, int y) {
    ui::TCustomControl::MouseMove(shift, x, y);
    ZOzeVuzuroVize* g = Grid();
    if (!FDownOnScroller || !g) return;
    const bool vert = FDirection == sdVertical;
    // The drag is measured against the bar less the first header line; a bar no longer than that
    // has no room to drag in.
    const int room = vert ? Height() - g->RowHeights(0) : Width() - g->ColWidths(0);
    if (room <= 0) return;
    const int count = vert ? g->RowCount() : g->ColCount();
    const int fixed = vert ? g->FixedRows() : g->FixedCols();
    const int page = vert ? g->VisibleRowCount() : g->VisibleColCount();
    // The distance is taken from the press, not from the last move, so rounding does not add up
    // during a drag. With 200 pixels of room and 100 rows, 10 pixels move the grid 5 rows.
    const int moved = RoundToInt(static_cast<double>((vert ? y : x) - FDownPos) / room * count);
    // The fixed count is applied last, so it wins when count - page falls below it and the target
    // never lands on a fixed line.
    const int target = std::max(fixed, std::min(FDownRow + moved, count - page));
    if (vert)
        g->SetTopRow(target);
    else
        g->SetLeftCol(target);
}

void TScrollControl::MouseUp(ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
    ui::TCustomControl::MouseUp(button, shift, x, y);
    FDownOnScroller = false;
}

// ---- the in-cell scroll bar ------------------------------------------------------------------------

void TCellScrollBar::WndProc(ui::TMessage& m) {
    // Its own arrows, track and thumb report to the grid, which hands the request back (with
    // this control as LParam) and then moves the bar its own way.
    if ((m.Msg == ui::WM_VSCROLL || m.Msg == ui::WM_HSCROLL) && m.LParam == 0 && Parent()) {
        // The non-zero LParam marks the request as already reported. When the grid performs it on
        // this control again, the test above fails and the base class handles it; without the mark
        // the two would call each other endlessly.
        m.Result = Parent()->Perform(m.Msg, m.WParam, reinterpret_cast<ui::LPARAM>(this));
        return;
    }
    ui::TScrollBar::WndProc(m);
}

// ---- the grid's scroll type and proportional thumbs ---------------------------------------------------

void ZOzeVuzuroVize::SetScrollType(TScrollType value) {
    if (value == FScrollType) return;
    FScrollType = value;
    // Without a window handle only the type is recorded; neither the thin bars nor the window's
    // bars are touched.
    if (!HandleAllocated()) return;
    if (value == ssMetro) {
        CreateMetroScrollControls();
        // The thin bars replace the window's own, so those are switched off. Going back, both are
        // switched on whatever was set before, but only if thin bars existed.
        SetScrollBars(ui::ssNone);
    } else if (vscrlctrl || hscrlctrl) {
        FreeMetroScrollControls();
        SetScrollBars(ui::ssBoth);
    }
}

// Makes only the bar that is missing, so a second call adds no duplicates. The grid is both owner
// and parent, and the parent link is what lets a bar find its grid.
void ZOzeVuzuroVize::CreateMetroScrollControls() {
    if (!vscrlctrl) {
        vscrlctrl = new TScrollControl(this);
        vscrlctrl->SetDirection(sdVertical);
        // The bar is 6 pixels thick while its thumb is 4 by default, which leaves a strip of the
        // grid's background beside the thumb.
        vscrlctrl->SetBounds(0, 0, kMetroBarSize, Height());
        vscrlctrl->SetAlign(ui::alRight);
        vscrlctrl->SetParent(this);
        vscrlctrl->SetVisible(true);
    }
    if (!hscrlctrl) {
        hscrlctrl = new TScrollControl(this);
        hscrlctrl->SetDirection(sdHorizontal);
        hscrlctrl->SetBounds(0, 0, Width(), kMetroBarSize);
        hscrlctrl->SetAlign(ui::alBottom);
        hscrlctrl->SetParent(this);
        hscrlctrl->SetVisible(true);
    }
}

void ZOzeVuzuroVize::FreeMetroScrollControls() {
    // Clearing the pointers matters: SetScrollType and CreateMetroScrollControls test them to
    // learn whether the bars exist.
    delete vscrlctrl;
    vscrlctrl = nullptr;
    delete hscrlctrl;
    hscrlctrl = nullptr;
}

void ZOzeVuzuroVize::SetScrollProportional(bool value) {
    FScrollProportional = value;
    if (value) {
        UpdateVertScrollProportion();
        UpdateHorzScrollProportion();
        return;
    }
    // The framework's own thumbs again: positions 0 .. 127 without a page.
    ui::TWindowScrollBars& bars = WindowScrollBars();
    for (int bar : {ui::SB_VERT, ui::SB_HORZ}) {
        ui::TScrollInfo info;
        // A bar without a page already has a plain thumb and is left alone.
        if (!bars.GetScrollInfo(bar, info) || info.nPage == 0) continue;
        info.fMask = ui::SIF_RANGE | ui::SIF_PAGE;
        // Folds the page back into the range, so the last position stays the same: nMax 255 with
        // nPage 129 becomes nMax 127 with no page. The position is not in the mask and is
        // therefore kept.
        info.nMax = info.nMax - static_cast<int>(info.nPage) + 1;
        info.nPage = 0;
        bars.SetScrollInfo(bar, info);
    }
}

// Sizes the thumb by pixels, so rows of unequal height count by their real size. It leaves the bar
// alone while loading or designing, under the scroll lock, with thin bars, or when all rows fit.
void ZOzeVuzuroVize::UpdateVertScrollProportion() {
    if (IsLoading() || IsDesigning() || !FScrollProportional || FScrollType == ssMetro || FScrollLock) return;
    if (ScrollBars() != ui::ssVertical && ScrollBars() != ui::ssBoth) return;
    if (VisibleRowCount() + FixedRows() >= RowCount()) return;
    ui::TWindowScrollBars& bars = WindowScrollBars();
    ui::TScrollInfo info;
    info.fMask = ui::SIF_RANGE | ui::SIF_PAGE | ui::SIF_POS | ui::SIF_TRACKPOS;
    bars.GetScrollInfo(ui::SB_VERT, info);
    long long h = Height();
    if (VisibleColCount() < ColCount()) h -= ui::GetSystemMetrics(ui::SM_CYHSCROLL);
    const long long l = GridLineWidth();
    // Each sum starts with one grid line and adds a line per row. total and scrolled cover only
    // the scrollable rows, while fixedSize covers the fixed ones.
    long long fixedSize = l, total = l, scrolled = l;
    for (int r = 0; r < RowCount(); ++r) {
        const long long s = l + RowHeights(r);
        if (r < FixedRows()) {
            fixedSize += s;
            continue;
        }
        total += s;
        if (r < TopRow()) scrolled += s;
    }
    if (total == 0) return;
    // With h 300, 1 pixel lines, one fixed row and 100 others of height 24, fixedSize is 26 and
    // total 2501. The share is 274 / 2501, about 0.11, which gives nMax 142 and nPage 16.
    const float r = static_cast<float>(h - fixedSize) / static_cast<float>(total);
    // A share of nothing (no room left beside the fixed rows) would give no page at all.
    if (!(r < 0.9999f) || r <= 0) return;
    int nMax = 0, nPage = 0;
    ProportionalRange(r, nMax, nPage);
    info.fMask = ui::SIF_RANGE | ui::SIF_PAGE | ui::SIF_POS;
    info.nMax = nMax;
    info.nPage = static_cast<unsigned>(nPage);
    // In that example TopRow 41 makes scrolled 1001, and 1001 / 2201 * 128 cuts to position 58. If
    // the rows are no taller than h, the division would have no positive divisor, so the last
    // position is used.
    info.nPos =
        total > h ? static_cast<int>(std::trunc(static_cast<double>(scrolled) / (total - h) * 128)) : 127;
    bars.SetScrollInfo(ui::SB_VERT, info, true);
}

void ZOzeVuzuroVize::UpdateHorzScrollProportion() {
    if (IsLoading() || IsDesigning() || !FScrollProportional || FScrollType == ssMetro || FScrollLock) return;
    if (ScrollBars() != ui::ssHorizontal && ScrollBars() != ui::ssBoth) return;
    ui::TWindowScrollBars& bars = WindowScrollBars();
    ui::TScrollInfo info;
    info.fMask = ui::SIF_RANGE | ui::SIF_PAGE | ui::SIF_POS | ui::SIF_TRACKPOS;
    bars.GetScrollInfo(ui::SB_HORZ, info);
    long long w = Width();
    if (VisibleRowCount() < RowCount()) w -= ui::GetSystemMetrics(ui::SM_CXVSCROLL);
    const long long l = GridLineWidth();
    long long fixedSize = l, total = l, scrolled = l;
    for (int c = 0; c < ColCount(); ++c) {
        const long long s = l + ColWidths(c);
        if (c < FixedCols()) {
            fixedSize += s;
            continue;
        }
        total += s;
        if (c < LeftCol()) scrolled += s;
    }
    // Nothing is changed when fixed and scrollable columns together are narrower than the room;
    // this pixel test takes the place of the visible count test used for rows.
    if (total == 0 || total + fixedSize - w < 0) return;
    const float r = static_cast<float>(w - fixedSize) / static_cast<float>(total);
    if (!(r < 0.99999f) || r <= 0) return;
    int nMax = 0, nPage = 0;
    ProportionalRange(r, nMax, nPage);
    // A page this large is no thumb the bar can show: the bar keeps what it has.
    if (nPage >= 4000) return;
    info.fMask = ui::SIF_RANGE | ui::SIF_PAGE | ui::SIF_POS;
    info.nMax = nMax;
    info.nPage = static_cast<unsigned>(nPage);
    // Otherwise nPos keeps the value read from the bar above, unlike the vertical case, which goes
    // to 127.
    if (total > w)
        info.nPos = static_cast<int>(std::trunc(static_cast<double>(scrolled) / (total - w) * 128));
    bars.SetScrollInfo(ui::SB_HORZ, info, true);
}

// ---- scroll messages ------------------------------------------------------------------------------------

void ZOzeVuzuroVize::ShowScrollHint(int index, const QString& prefix) {
    // OnScrollHint runs before the text is measured and shown. FScrollHintWnd must exist by now;
    // only HideScrollHint copes without it.
    QString text = prefix + QString::number(index);
    if (OnScrollHint) OnScrollHint(this, index, text);
    ui::TRect r = FScrollHintWnd->CalcHintRect(100, text, nullptr);
    FScrollHintWnd->SetColor(HintColor);
    const ui::TPoint at = ui::GetCursorPos();
    r = r.Offset(at.X + 10, at.Y);
    FScrollHintWnd->ActivateHint(r, text);
    FScrollHintShow = true;
}

void ZOzeVuzuroVize::HideScrollHint() {
    // Only the window handle is released. The hint object stays for the next ShowScrollHint.
    if (FScrollHintWnd) FScrollHintWnd->ReleaseHandle();
    FScrollHintShow = false;
}

void ZOzeVuzuroVize::WMHScroll(ui::TMessage& m) {
    if (IsDesigning()) {
        TBaseGrid::WndProc(m);
        return;
    }
    const std::uint16_t code = ui::LoWord(m.WParam);
    const int pos = static_cast<std::int16_t>(ui::HiWord(m.WParam));
    // Maps 0 .. 127 onto the possible LeftCol values. With 50 columns, 8 visible and 2 fixed,
    // position 64 gives 20 + 2 = 22, and 127 gives 42, where the last 8 columns are in view.
    const int c = MulDiv(pos, ColCount() - VisibleColCount() - FixedCols(), 127) + FixedCols();
    if (ScrollHints == shHorizontal || ScrollHints == shBoth) {
        if (code == ui::SB_ENDSCROLL) {
            HideScrollHint();
        } else if (code == ui::SB_THUMBTRACK) {
            ShowScrollHint(c, QStringLiteral("Col : "));
        }
    }
    if (FNavigation->AlwaysEdit && EditorMode()) HideInplaceEdit();
    // With ScrollSynch the cells follow the thumb during the drag, before the base class sees the
    // message.
    if (code == ui::SB_THUMBTRACK && ScrollSynch) SetLeftCol(c);
    if (FixedCols() == 0 && c >= Col()) HideInplaceEdit();
    TBaseGrid::WndProc(m);
    if (code == ui::SB_ENDSCROLL) {
        if (BiDiMode != bdLeftToRight && ui::PlatformFacts().RightToLeftLocale && MergeCount() > 0)
            Invalidate();
        if (ColCount() == 1) Repaint();
    }
    HideEditorOverCheckBox();
    UpdateFooter();
}

void ZOzeVuzuroVize::WMVScroll(ui::TMessage& m) {
    if (IsDesigning()) {
        TBaseGrid::WndProc(m);
        return;
    }
    const std::uint16_t code = ui::LoWord(m.WParam);
    const int pos = static_cast<std::int16_t>(ui::HiWord(m.WParam));
    // A request from the in-cell bar ends in this branch and never scrolls the rows.
    if (FScrollBar && m.LParam == reinterpret_cast<ui::LPARAM>(FScrollBar)) {
        ui::TScrollBar& bar = *FScrollBar;
        // Read before Perform, because the base handling may already move the bar, and the later
        // comparison must cover both moves.
        const int before = bar.Position();
        bar.Perform(m.Msg, m.WParam, m.LParam);
        int to = bar.Position();
        switch (code) {
            // These steps come on top of the base class's own: if that moves the bar from 50 to
            // 51, a line down ends at 61, or at Max if that is less.
            case ui::SB_LINEUP: to = std::max(bar.Min(), to - 10); break;
            case ui::SB_LINEDOWN: to = std::min(bar.Max(), to + 10); break;
            case ui::SB_PAGEUP: to -= 100; break;
            case ui::SB_PAGEDOWN: to += 100; break;
            case ui::SB_THUMBTRACK: to = pos; break;
            default: break;
        }
        bar.SetPosition(to);  // kept within the bar's range
        if (bar.Position() != before) {
            m.Result = 1;
            SetScrollPosition(FScrollCol, FScrollRow, bar.Position());  // repaints the cell
            ScrollCell(FScrollCol, FScrollRow, bar.Max(), bar.Min(), bar.Position());
        }
        return;
    }
    // With 1000 rows, 20 visible and 1 fixed, position 127 gives 980, the first row of the last
    // page. One position spans nearly 8 rows, so a drag cannot reach every row.
    const int r = MulDiv(pos, RowCount() - VisibleRowCount() - FixedRows(), 127) + FixedRows();
    if (ScrollHints == shVertical || ScrollHints == shBoth) {
        if (code == ui::SB_ENDSCROLL) {
            HideScrollHint();
        } else if (code == ui::SB_THUMBTRACK) {
            ShowScrollHint(r, QStringLiteral("Row : "));
        }
    }
    if (FNavigation->AlwaysEdit && EditorMode()) HideInplaceEdit();
    if (code == ui::SB_THUMBTRACK && ScrollSynch) SetTopRow(r);
    const bool footer = SearchFooter().Visible();
    // Once the last row is clear of the search panel, scrolling further down is swallowed. This
    // comes after the hint code, so the end of a scroll still hides the hint.
    if ((code == ui::SB_ENDSCROLL || code == ui::SB_LINEDOWN) && footer && LastRowAboveSearchPanel()) {
        m.Result = 1;
        return;
    }
    TBaseGrid::WndProc(m);
    // Taken after the base class has scrolled. If a line up still leaves the grid at the last
    // page, one more row is gone back; a line down or scroll end there lets the panel adjustment
    // run.
    const bool atEnd = TopRow() == RowCount() - VisibleRowCount();
    if (code == ui::SB_LINEUP && footer && atEnd) SetTopRow(TopRow() - 1);
    if ((code == ui::SB_ENDSCROLL || code == ui::SB_LINEDOWN) && footer && atEnd)
        AdjustTopRowForSearchPanel();
    HideEditorOverCheckBox();
}

// ---- small writers beside the scroll bars -----------------------------------------------------------

void ZOzeVuzuroVize::SetHTMLKeepLineBreak(bool value) {
    FHTMLKeepLineBreak = value;
    // The grid:: prefix selects the free function; the bare name would make this method call
    // itself.
    grid::SetHTMLKeepLineBreak(value);
}

void ZOzeVuzuroVize::WMGetDlgCode(ui::TMessage& m) {
    TBaseGrid::WMGetDlgCode(m);
    // The base class fills Result first, and the flag is added to it. It asks for typed characters
    // when the cells cannot be edited or AutoGotoWhenSorted needs them.
    if (FNavigation->AutoGotoWhenSorted || !(Options() & ui::goEditing)) m.Result |= ui::DLGC_WANTCHARS;
}

void ZOzeVuzuroVize::SetHighlightColor(ui::TColor value) {
    if (value == HighlightColor) return;
    HighlightColor = value;
    // The HTML renderer takes both highlight colours together, so each of the two setters passes
    // the other's current value along.
    SetHTMLHighlightColors(HighlightColor, HighlightTextColor);
    Invalidate();
}

void ZOzeVuzuroVize::SetHighlightTextColor(ui::TColor value) {
    if (value == HighlightTextColor) return;
    HighlightTextColor = value;
    SetHTMLHighlightColors(HighlightColor, HighlightTextColor);
    Invalidate();
}

void ZOzeVuzuroVize::SetActiveCellShow(bool value) {
    ActiveCellShow = value;
    Invalidate();
}

void ZOzeVuzuroVize::SetActiveCellColor(ui::TColor value) {
    ActiveCellColor = value;
    Invalidate();
}

void ZOzeVuzuroVize::SetActiveCellColorTo(ui::TColor value) {
    ActiveCellColorTo = value;
    Invalidate();
}

void ZOzeVuzuroVize::SetActiveCellFont(const ui::TFont& value) {
    FActiveCellFont->Assign(value);
    Invalidate();
}

void ZOzeVuzuroVize::SetRowIndicator(const ui::TBitmap& value) {
    FRowIndicator->Assign(&value);
    // Only column 0 of the current row is redrawn, not the whole grid.
    RepaintCell(0, Row());
}

void ZOzeVuzuroVize::SetBackGround(const TBackGround& value) {
    FBackGround->Assign(&value);
    Invalidate();
}

void ZOzeVuzuroVize::SetHoverButtons(const THoverButtons& value) {
    FHoverButtons->Assign(&value);
}

void ZOzeVuzuroVize::SetXYOffset(ui::TPoint value) {
    XYOffset = value;
    Invalidate();
}

void ZOzeVuzuroVize::SetAutoThemeAdapt(bool value) {
    if (value == AutoThemeAdapt) return;
    AutoThemeAdapt = value;
    FSearchFooter->SetAutoThemeAdapt(value);
    // Switching off leaves the present colours as they are; only switching on adapts them.
    if (value) {
        AdaptToOfficeTheme();
        Invalidate();
    }
    if (IsDesigning() || IsLoading() || !HandleAllocated()) return;
    FollowThemeNotifier(value);
}

void ZOzeVuzuroVize::FollowThemeNotifier(bool on) {
    if (on) {
        HandleNeeded();
        // The handle is remembered so that leaving names the same window that joined.
        FThemeHandle = ui::HandleOf(this);
        // Joining again is harmless (a listed window is listed once) and joins a notifier made
        // after the one this grid joined before was freed.
        SharedThemeNotifier()->RegisterWindow(FThemeHandle);
        FThemeRegistered = true;
        return;
    }
    // Leaving never makes a notifier: one that is gone, or that this grid never joined, must not
    // be started anew (with its watcher) only to be left.
    if (!FThemeRegistered) return;
    if (TThemeNotifier* n = FindSharedThemeNotifier()) n->UnRegisterWindow(FThemeHandle);
    FThemeRegistered = false;
}

}  // namespace grid
