// The colour picker's three panels: the 60-box palette, the hexagonal cube and the spectrum, with
// the spectrum's generated image and pointer cursor.
#include "grid/dropdowns/colour_picker.h"

#include "platform/ui/application.h"
#include "platform/ui/hints.h"
#include "platform/ui/label.h"

#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace grid {

using namespace ui;

namespace {

// RGB as written in the tables below → TColor (blue in the high byte).
constexpr TColor FromRGB(std::uint32_t rgb) {
    // Swaps the outer bytes and leaves green in place: 0x1F497D becomes 0x7D491F. A table colour
    // has to pass through here before it is compared with or stored as a TColor.
    return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

// The table is read row by row into one flat list, so a base colour has its shades stacked beneath
// it as long as the panel wraps at ten columns. A value may occur twice: 0x7F7F7F is box 11 and
// box 50, and a search by colour stops at 11.
constexpr std::uint32_t kPalette[6][10] = {
    {0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D, 0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646},
    {0xF2F2F2, 0x7F7F7F, 0xDDD9C3, 0xC2CEDA, 0xDBE5F1, 0xF2DCDB, 0xEBF1DD, 0xE5E0EC, 0xDBEEF3, 0xFDEADA},
    {0xD8D8D8, 0x595959, 0xC4BD97, 0x8DB3E2, 0xB8CCE4, 0xE5B9B7, 0xD7E3BC, 0xCCC1D9, 0xB7DDE8, 0xFBD5B5},
    {0xBFBFBF, 0x3F3F3F, 0x938953, 0x548DD4, 0x95B3D7, 0xD99694, 0xC3D69B, 0xB2A2C7, 0x92CDDC, 0xFAC08F},
    {0xA5A5A5, 0x262626, 0x494429, 0x17365D, 0x366092, 0x953734, 0x76923C, 0x5F497A, 0x31859B, 0xE36C09},
    {0x7F7F7F, 0x0C0C0C, 0x1D1B10, 0x0F243E, 0x244061, 0x632423, 0x4F6128, 0x3F3151, 0x205867, 0x974806},
};

// The cube's cells row by row (7, 8, ... 13, ... 7 cells).
constexpr std::uint32_t kCube[127] = {
    0x003366, 0x336699, 0x3366CC, 0x003399, 0x000099, 0x0000CC, 0x000066,                      // 1
    0x006666, 0x006699, 0x0099CC, 0x0066CC, 0x0033CC, 0x0000FF, 0x3333FF, 0x333399,            // 2
    0x008080, 0x009999, 0x33CCCC, 0x00CCFF, 0x0099FF, 0x0066FF, 0x3366FF, 0x3333CC, 0x666699,  // 3
    0x339966, 0x00CC99, 0x00FFCC, 0x00FFFF, 0x33CCFF, 0x3399FF, 0x6699FF, 0x6666FF, 0x6600FF,
    0x6600CC,  // 4
    0x339933, 0x00CC66, 0x00FF99, 0x66FFCC, 0x66FFFF, 0x66CCFF, 0x99CCFF, 0x9999FF, 0x9966FF,
    0x9933FF, 0x9900FF,  // 5
    0x006600, 0x00CC00, 0x00FF00, 0x66FF99, 0x99FFCC, 0xCCFFFF, 0xCCECFF, 0xCCCCFF, 0xCC99FF,
    0xCC66FF, 0xCC00FF, 0x9900CC,  // 6
    0x003300, 0x008000, 0x33CC33, 0x66FF66, 0x99FF99, 0xCCFFCC, 0xFFFFFF, 0xFFCCFF, 0xFF99FF,
    0xFF66FF, 0xFF00FF, 0xCC00CC, 0x660066,  // 7
    0x336600, 0x009900, 0x66FF33, 0x99FF66, 0xCCFF99, 0xFFFFCC, 0xFFCCCC, 0xFF99CC, 0xFF66CC,
    0xFF33CC, 0xCC0099, 0x800080,  // 8
    0x333300, 0x669900, 0x99FF33, 0xCCFF66, 0xFFFF99, 0xFFCC99, 0xFF9999, 0xFF6699, 0xFF3399,
    0xCC3399, 0x990099,  // 9
    0x666633, 0x99CC00, 0xCCFF33, 0xFFFF66, 0xFFCC66, 0xFF9966, 0xFF7C80, 0xFF0066, 0xD60093,
    0x993366,                                                                                  // 10
    0x808000, 0xCCCC00, 0xFFFF00, 0xFFCC00, 0xFF9933, 0xFF6600, 0xFF5050, 0xCC0066, 0x660033,  // 11
    0x996633, 0xCC9900, 0xFF9900, 0xCC6600, 0xFF3300, 0xFF0000, 0xCC0000, 0x990033,            // 12
    0x663300, 0x996600, 0xCC3300, 0x993300, 0x990000, 0x800000, 0xA50021,                      // 13
};

}  // namespace

// ---- boxes --------------------------------------------------------------------------------------

void TColorBoxItem::SetColor(TColor v) {
    // Setting the colour a box already has stays silent, so the collection's OnChange signals a
    // real change. A box without a collection just stores the value.
    if (v == FColor) return;
    FColor = v;
    if (FCollection && FCollection->OnChange) FCollection->OnChange();
}

// The colour goes through SetColor and can raise OnChange before the position and the enabled flag
// have been copied, so a handler must not rely on those two yet.
void TColorBoxItem::Assign(const TColorBoxItem& s) {
    SetColor(s.FColor);
    ColorBoxPos = s.ColorBoxPos;
    Enabled = s.Enabled;
}

// Each box is held by its own unique_ptr, so the returned reference stays good while more boxes
// are added. It ends when the list is cleared or assigned over.
TColorBoxItem& TColorBoxItems::Add() {
    FItems.push_back(std::make_unique<TColorBoxItem>(this));
    return *FItems.back();
}

void TColorBoxItems::Assign(const TColorBoxItems& source) {
    // Without this test, assigning a list to itself would clear the source before the copy loop
    // reads it.
    if (&source == this) return;
    FItems.clear();
    for (int i = 0; i < source.Count(); ++i) Add().Assign(source.Items(i));
}

void TColorBoxAppearance::Assign(const TColorBoxAppearance& s) {
    BorderColor = s.BorderColor;
    OuterBorderColorHot = s.OuterBorderColorHot;
    InnerBorderColorHot = s.InnerBorderColorHot;
    OuterBorderColorSelected = s.OuterBorderColorSelected;
    InnerBorderColorSelected = s.InnerBorderColorSelected;
}

// ---- the palette --------------------------------------------------------------------------------

TCustomColorSelector::TCustomColorSelector(TComponent* owner) : TZvCustomColorSelectorPanel(owner) {
    SetParentColor(true);
    SetItemColorStyle(scOffice2007);
}

void TCustomColorSelector::LoadPalette() {
    // Clearing first lets the palette be loaded again without doubling it. The boxes get colours
    // and positions here but no rectangles, so ArrangeItems has to run before they can be hit or
    // drawn in place.
    FItems.Clear();
    for (int row = 0; row < 6; ++row) {
        // The position steers two later steps: ArrangeItems leaves a gap below a row of
        // stand-alone boxes, and DrawItem picks which edges to stroke. Rows 2 to 4 are the middle
        // ones.
        const TItemPos pos = row == 0 ? ipStandAlone : row == 1 ? ipTop : row == 5 ? ipBottom : ipMiddle;
        for (std::uint32_t rgb : kPalette[row]) {
            TColorBoxItem& box = FItems.Add();
            box.SetColor(FromRGB(rgb));
            box.ColorBoxPos = pos;
        }
    }
}

// A change to scCustom returns before the presets, so the colours set so far stay and can be
// altered one by one. The other styles share a single set of colours.
void TCustomColorSelector::SetItemColorStyle(TSelectionColorStyle v) {
    if (v == FItemColorStyle) return;
    FItemColorStyle = v;
    if (v == scCustom) return;
    // These are TColor values with red in the low byte: 0x0000FF is pure red, and 0x3694F2 is an
    // orange with red F2, green 94 and blue 36.
    FAppearance.OuterBorderColorSelected = 0x0000FF;
    FAppearance.InnerBorderColorSelected = 0x94E2FF;
    FAppearance.OuterBorderColorHot = 0x3694F2;
    FAppearance.InnerBorderColorHot = 0x94E2FF;
    FAppearance.BorderColor = 0xC5C5C5;
}

// Each generated setter lays the boxes out again when its value changes, which also resizes the
// panel and drops the hot box. Setting several of them therefore costs one layout apiece.
#define ZV_PALETTE_SETTER(Name, Field)            \
    void TCustomColorSelector::Set##Name(int v) { \
        if (v == Field) return;                   \
        Field = v;                                \
        ArrangeItems();                           \
    }
ZV_PALETTE_SETTER(Columns, FColumns)
ZV_PALETTE_SETTER(ColumnGap, FColumnGap)
ZV_PALETTE_SETTER(ColorBoxWidth, FColorBoxWidth)
ZV_PALETTE_SETTER(ColorBoxHeight, FColorBoxHeight)
#undef ZV_PALETTE_SETTER

void TCustomColorSelector::DrawNow(int index) {
    // Paints straight onto the window instead of waiting for a paint message, so it needs an
    // existing handle and a visible panel. Otherwise nothing is lost, since Paint draws the boxes
    // from the same state.
    if (HandleAllocated() && Showing()) DrawItem(index, Canvas());
}

void TCustomColorSelector::SetItemIndex(int index) {
    // Only -1 and the boxes' indexes: a value beyond the list has no colour to take.
    if (index < -1 || index >= FItems.Count() || Disabled(index)) return;
    // The index is dropped to -1 before the old box is invalidated, so a repaint that comes at
    // once already shows that box without its selection frame.
    if (FItemIndex >= 0 && FItemIndex != index) {
        const int old = FItemIndex;
        FItemIndex = -1;
        InvalidateItem(old);
    }
    FItemIndex = index;
    // Clearing the selection ends here: no event is raised and FSelectedColor keeps its value.
    // SetSelectedColor relies on this to hold a colour that is not in the palette.
    if (index < 0) return;
    FSelectedColor = FItems.Items(index).Color();
    DrawNow(index);
    // Raised for the box that is already selected too, as there is no test for an unchanged index.
    // A second click on the same box therefore still counts as a choice.
    if (OnItemSelect) OnItemSelect(this);
}

// Moves the highlight without touching the selection or raising an event. -1 stands for no hot
// box, and as in SetItemIndex the old index is given up before its box is invalidated.
void TCustomColorSelector::SetItemHot(int index) {
    if (index == FItemHot || Disabled(index)) return;
    if (FItemHot >= 0) {
        const int old = FItemHot;
        FItemHot = -1;
        InvalidateItem(old);
    }
    FItemHot = index;
    if (index >= 0) DrawNow(index);
}

// The colour is stored before the search so that it survives when no box matches. The first
// matching box wins, and selecting it raises OnItemSelect, so a caller that wants no event has to
// unbind the handler first.
void TCustomColorSelector::SetSelectedColor(TColor v) {
    if (v == FSelectedColor) return;
    FSelectedColor = v;
    if (v == clNone) {
        SetItemIndex(-1);
        return;
    }
    for (int i = 0; i < FItems.Count(); ++i) {
        if (FItems.Items(i).Color() == v) {
            SetItemIndex(i);
            return;
        }
    }
    SetItemIndex(-1);
}

void TCustomColorSelector::SelectFirst() {
    if (FItems.Count() > 0) SetItemIndex(0);
}
void TCustomColorSelector::SelectLast() {
    if (FItems.Count() > 0) SetItemIndex(FItems.Count() - 1);
}
void TCustomColorSelector::SelectNext() {
    // With nothing selected the index is -1, so the first step lands on box 0. At the last box the
    // call does nothing; there is no wrapping round.
    if (FItemIndex + 1 < FItems.Count()) SetItemIndex(FItemIndex + 1);
}
void TCustomColorSelector::SelectPrevious() {
    if (FItemIndex - 1 >= 0) SetItemIndex(FItemIndex - 1);
}
void TCustomColorSelector::HotNext() {
    // Walks the highlight by the same bounds as SelectNext: from -1 to box 0, and no further than
    // the last box.
    if (FItemHot + 1 < FItems.Count()) SetItemHot(FItemHot + 1);
}
void TCustomColorSelector::HotPrevious() {
    if (FItemHot - 1 >= 0) SetItemHot(FItemHot - 1);
}

void TCustomColorSelector::HandleKey(std::uint16_t key, bool editorEnabled, bool droppedDown) {
    if (!Enabled()) return;
    // False in one case, an editable text with the pop-up closed, where Left and Right belong to
    // the text caret.
    const bool sideways = !(editorEnabled && !droppedDown);
    // Moves by a signed number of boxes and ignores a target outside the list. With ten columns
    // and 60 boxes, Up from 13 gives 3, while Up from 3 (-7) and Down from 55 (65) change nothing.
    // Without a selection both directions start at box 0.
    auto step = [&](int delta) {
        const int target = FItemIndex < 0 ? 0 : FItemIndex + delta;
        if (target >= 0 && target < FItems.Count()) SetItemIndex(target);
    };
    switch (key) {
        case VK_PRIOR:
        case VK_HOME: SelectFirst(); break;
        case VK_NEXT:
        case VK_END: SelectLast(); break;
        case VK_LEFT:
            if (sideways) SelectPrevious();
            break;
        case VK_RIGHT:
            if (sideways) SelectNext();
            break;
        // In the open grid Up and Down cross a whole row. With the pop-up closed there is no grid
        // to see, so they step to the neighbouring box.
        case VK_UP:
            if (droppedDown)
                step(-FColumns);
            else
                SelectPrevious();
            break;
        case VK_DOWN:
            if (droppedDown)
                step(FColumns);
            else
                SelectNext();
            break;
        default: break;
    }
}

TRect TCustomColorSelector::GetItemRect(int index) const {
    // An invalid index yields an empty rectangle at -1, -1, outside the area where boxes are laid
    // out.
    return Valid(index) ? FItems.Items(index).Rect : TRect{-1, -1, -1, -1};
}

int TCustomColorSelector::ItemAtPos(int x, int y) const {
    // Relies on the rectangles from the last ArrangeItems. A point in a gap or margin belongs to
    // no box and gives -1.
    for (int i = 0; i < FItems.Count(); ++i)
        if (FItems.Items(i).Rect.Contains({x, y})) return i;
    return -1;
}

void TCustomColorSelector::GetItemsRect(TRect& rect) const {
    const TRect c = ClientRect();
    rect = {c.Left + OffSetX, c.Top + OffSetY, c.Right - OffSetX, c.Bottom - OffSetY};
}

void TCustomColorSelector::GetItemSize(TSize& size) const {
    size = {FColorBoxWidth, FColorBoxHeight};
}

// Lays the boxes out left to right and then fits the panel around them. Say boxes are 13 by 13,
// the gap 4, the margins 5 and there are ten columns: the last column starts at 5 + 9 * 17 = 158
// and the panel becomes 158 + 13 + 5 + 1 = 177 wide. Row 0 is at 5, the shade rows at 22, 35, 48,
// 61 and 74, and the height is 92.
void TCustomColorSelector::ArrangeItems() {
    if (FItems.Count() == 0) {
        // An empty panel still gets a size, as there are no boxes to derive one from.
        SetBounds(Left(), Top(), 100, 50);
        return;
    }
    // The boxes are about to move under a resting pointer, so the old hot index may no longer be
    // the box beneath it. The next mouse move finds the right one.
    FItemHot = -1;
    TSize s;
    GetItemSize(s);
    TRect area;
    GetItemsRect(area);
    // Just the top left corner of the area is used. Its right and bottom follow from the current
    // panel size, which this method is about to replace.
    const int x0 = area.Left, y0 = area.Top;
    int x = x0, y = y0, column = 0, widest = x0;
    bool standAlone = false;
    for (int i = 0; i < FItems.Count(); ++i) {
        TColorBoxItem& box = FItems.Items(i);
        box.Rect = {x, y, x + s.cx, y + s.cy};
        if (box.ColorBoxPos == ipStandAlone) standAlone = true;
        // Leaving before the step keeps x and y on the last box, and the final size is computed
        // from that position.
        if (i == FItems.Count() - 1) break;
        if (++column < FColumns) {
            x += s.cx + FColumnGap;
        } else {
            // Shade rows touch each other so that they read as one strip; a row holding a
            // stand-alone box is set off by the column gap.
            y += s.cy + (standAlone ? FColumnGap : 0);
            widest = std::max(widest, x);
            x = x0;
            column = 0;
            standAlone = false;
        }
    }
    // Takes in the last row, which the wrap above does not reach. This is the left edge of the
    // rightmost box, hence the box width added below.
    widest = std::max(widest, x);
    SetBounds(Left(), Top(), widest + s.cx + x0 + 1, y + s.cy + y0);
    Invalidate();
}

void TCustomColorSelector::InvalidateItem(int index) {
    if (!Valid(index)) return;
    const TRect r = FItems.Items(index).Rect;
    InvalidateRect(&r, true);
}

void TCustomColorSelector::DrawItem(int index, TCanvas& canvas) {
    if (!Valid(index)) return;
    const TColorBoxItem& box = FItems.Items(index);
    TRect r = box.Rect;
    TColor outer = FAppearance.BorderColor, inner = clNone;
    const bool selected = index == FItemIndex, hot = index == FItemHot;
    // Selection is tested first, so a box that is both selected and hot shows the selection
    // colours.
    if (selected) {
        outer = FAppearance.OuterBorderColorSelected;
        inner = FAppearance.InnerBorderColorSelected;
    } else if (hot) {
        outer = FAppearance.OuterBorderColorHot;
        inner = FAppearance.InnerBorderColorHot;
    }
    canvas.Pen.SetWidth(1);
    canvas.Pen.SetStyle(psSolid);
    canvas.Brush.SetStyle(bsSolid);
    if (box.Color() != clNone) {
        canvas.Pen.SetColor(box.Color());
        canvas.Brush.SetColor(box.Color());
        canvas.Rectangle(r);
    }
    // A selected or hot box gets a closed frame on four sides whatever its position in the strip.
    // The brush is cleared first so that the rectangles do not paint over the colour. The inner
    // frame sits one pixel inside the outer one, or takes its place when there is no outer colour.
    if (selected || hot) {
        canvas.Brush.SetStyle(bsClear);
        if (outer != clNone) {
            canvas.Pen.SetColor(outer);
            canvas.Rectangle(r);
            r = r.Inflate(-1, -1);
        }
        if (inner != clNone) {
            canvas.Pen.SetColor(inner);
            canvas.Rectangle(r);
        }
        // The canvas is shared by the boxes drawn after this one, so the brush goes back to solid.
        canvas.Brush.SetStyle(bsSolid);
        return;
    }
    // The stacked shade boxes read as one column: only their outer edges are drawn.
    canvas.Pen.SetColor(FAppearance.BorderColor);
    // The rectangle's right and bottom are exclusive, so the last column and row of pixels lie one
    // less. The side strokes below run to b + 1, level with the top of the next shade box, so the
    // strip's outline has no breaks.
    const int l = r.Left, t = r.Top, rr = r.Right - 1, b = r.Bottom - 1;
    switch (box.ColorBoxPos) {
        case ipStandAlone:
            canvas.Brush.SetStyle(bsClear);
            canvas.Rectangle(r);
            canvas.Brush.SetStyle(bsSolid);
            break;
        case ipTop:
            canvas.MoveTo(l, b + 1);
            canvas.LineTo(l, t);
            canvas.LineTo(rr, t);
            canvas.LineTo(rr, b + 1);
            break;
        case ipMiddle:
            canvas.MoveTo(l, t);
            canvas.LineTo(l, b + 1);
            canvas.MoveTo(rr, t);
            canvas.LineTo(rr, b + 1);
            break;
        case ipBottom:
            canvas.MoveTo(l, t);
            canvas.LineTo(l, b);
            canvas.LineTo(rr, b);
            canvas.MoveTo(rr, t);
            canvas.LineTo(rr, b + 1);
            break;
    }
}

void TCustomColorSelector::Paint() {
    TZvCustomColorSelectorPanel::Paint();
    for (int i = 0; i < FItems.Count(); ++i) DrawItem(i, Canvas());
}

void TCustomColorSelector::MouseMove(TShiftState shift, int x, int y) {
    TZvCustomColorSelectorPanel::MouseMove(shift, x, y);
    const int i = ItemAtPos(x, y);
    // A disabled box under the pointer counts as no box, which also takes the highlight off the
    // one left behind.
    SetItemHot(i >= 0 && !Disabled(i) ? i : -1);
}

void TCustomColorSelector::CMMouseLeave(TMessage& m) {
    TZvCustomColorSelectorPanel::CMMouseLeave(m);
    SetItemHot(-1);
}

void TCustomColorSelector::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TZvCustomColorSelectorPanel::MouseDown(button, shift, x, y);
    const int i = ItemAtPos(x, y);
    if (i >= 0 && !Disabled(i)) SetItemIndex(i);
}

// ---- the cube -----------------------------------------------------------------------------------

TZvColorCubePanel::TZvColorCubePanel(TComponent* owner) : TZvCustomColorSelectorPanel(owner) {
    SetParentColor(true);
    InitCells();
    SetShowRGBHint(true);
}

void TZvColorCubePanel::InitCells() {
    // The row lengths add up to 127, the size of kCube. Cells are numbered from 1, so cell n takes
    // kCube[n - 1] and entry 0 of FCells is not filled.
    static constexpr int kRowCells[13] = {7, 8, 9, 10, 11, 12, 13, 12, 11, 10, 9, 8, 7};
    int n = 1;
    for (int r = 1; r <= 13; ++r) {
        const int y = 20 + 10 * (r - 1);
        // The first centre moves 6 pixels left per row down to the middle and back again: 55 in
        // row 1, 19 in row 7, 25 in row 8, 55 in row 13. That is half a cell when CubeSize.X is 6,
        // which makes the rows interlock, so a change to CubeSize.X has to be matched here.
        const int x0 = r <= 7 ? 55 - 6 * (r - 1) : 19 + 6 * (r - 7);
        for (int i = 0; i < kRowCells[r - 1]; ++i, ++n) {
            FCells[static_cast<std::size_t>(n)].Center = {x0 + 2 * CubeSize.X * i, y};
            FCells[static_cast<std::size_t>(n)].Color = FromRGB(kCube[n - 1]);
        }
    }
}

// Raises no event and repaints nothing; it prepares the panel for being shown. A colour outside
// the cube is kept as the selected colour with no cell marked.
void TZvColorCubePanel::SetSelectedColor(TColor v) {
    FSelectedColor = v;
    FSelectedIndex = -1;
    for (int n = 1; n <= 127; ++n) {
        if (FCells[static_cast<std::size_t>(n)].Color == v) {
            FSelectedIndex = n;
            break;
        }
    }
}

void TZvColorCubePanel::SetShowRGBHint(bool v) {
    FShowRGBHint = v;
    SetShowHint(v);
}

void TZvColorCubePanel::ResetPanel() {
    FHotIndex = -1;
    // With CubeSize.X at 6, the middle row's centres run from 19 to 163, leaving 19 pixels on
    // either side of a width of 182. The rows' centres run from 20 to 140, leaving 20 above and
    // below.
    SetBounds(Left(), Top(), 182, 160);
}

int TZvColorCubePanel::CellAtPos(int x, int y) const {
    // A cell is hit within a circle around its centre, not by its hexagon. The corners between
    // circles give -1, and where two circles meet the lower number wins.
    const int r2 = CubeSize.X * CubeSize.X;
    for (int n = 1; n <= 127; ++n) {
        const TPoint c = FCells[static_cast<std::size_t>(n)].Center;
        const int dx = x - c.X, dy = y - c.Y;
        if (dx * dx + dy * dy <= r2) return n;
    }
    return -1;
}

void TZvColorCubePanel::DrawCell(TCanvas& canvas, int number) {
    // Callers pass the previous hot or selected index without checking it, and that is -1 when
    // there was none.
    if (number < 1 || number > 127) return;
    const TCubeCell& cell = FCells[static_cast<std::size_t>(number)];
    // Gives the six corners of a hexagon standing on its point: sx to either side, and 2 * sy up
    // and down at the tips. Smaller arguments give the nested rings.
    auto hexagon = [&](int sx, int sy) {
        const int x = cell.Center.X, y = cell.Center.Y;
        return std::vector<TPoint>{{x - sx, y - sy}, {x, y - 2 * sy}, {x + sx, y - sy},
                                   {x + sx, y + sy}, {x, y + 2 * sy}, {x - sx, y + sy}};
    };
    const int sx = CubeSize.X, sy = CubeSize.Y;
    canvas.Pen.SetWidth(1);
    canvas.Pen.SetStyle(psSolid);
    canvas.Brush.SetStyle(bsSolid);
    canvas.Pen.SetColor(cell.Color);
    canvas.Brush.SetColor(cell.Color);
    canvas.Polygon(hexagon(sx, sy));
    // Draws two rings inside the cell's edge, the given colour outside and white within, so the
    // mark stands out on dark and light cells. The clear brush keeps the cell's own colour in the
    // middle.
    auto outline = [&](TColor outer) {
        canvas.Brush.SetStyle(bsClear);
        canvas.Pen.SetColor(outer);
        canvas.Polygon(hexagon(sx - 1, sy));
        canvas.Pen.SetColor(clWhite);
        canvas.Polygon(hexagon(sx - 2, sy - 1));
        canvas.Brush.SetStyle(bsSolid);
    };
    // The hot ring is red in TColor order. The black selection ring uses the same corners and
    // comes second, so it covers the red one on a cell that is both.
    if (number == FHotIndex) outline(0x0000FF);
    if (number == FSelectedIndex) outline(clBlack);
}

void TZvColorCubePanel::DrawCellNow(int number) {
    if (HandleAllocated() && Showing()) DrawCell(Canvas(), number);
}

void TZvColorCubePanel::Paint() {
    TZvCustomColorSelectorPanel::Paint();
    for (int n = 1; n <= 127; ++n) DrawCell(Canvas(), n);
}

void TZvColorCubePanel::MouseMove(TShiftState shift, int x, int y) {
    TZvCustomColorSelectorPanel::MouseMove(shift, x, y);
    const int n = CellAtPos(x, y);
    if (n > 0) {
        // Moves within one cell end here, so the cells are not redrawn and the hint is not taken
        // down at each pixel.
        if (n == FHotIndex) return;
        const int old = FHotIndex;
        // The new index is stored before the old cell is drawn, so the old cell comes out without
        // its ring.
        FHotIndex = n;
        DrawCellNow(old);
        DrawCellNow(n);
        if (FShowRGBHint) {
            const TColor c = FCells[static_cast<std::size_t>(n)].Color;
            SetHint(QStringLiteral("Red: %1,  Green: %2,  Blue: %3")
                        .arg(GetRValue(c))
                        .arg(GetGValue(c))
                        .arg(GetBValue(c)));
            CancelHint();
        }
    } else if (FShowRGBHint) {
        SetHint(QString());
        CancelHint();
    }
}

void TZvColorCubePanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TZvCustomColorSelectorPanel::MouseDown(button, shift, x, y);
    const int n = CellAtPos(x, y);
    if (n < 0) return;
    const int old = FSelectedIndex;
    // With no cell selected, redrawing the old one wipes its black ring. The new index and colour
    // are set before OnSelect, so the handler reads the new choice.
    FSelectedIndex = -1;
    DrawCellNow(old);
    FSelectedIndex = n;
    FSelectedColor = FCells[static_cast<std::size_t>(n)].Color;
    DrawCellNow(n);
    if (OnSelect) OnSelect(this);
}

void TZvColorCubePanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TZvCustomColorSelectorPanel::MouseUp(button, shift, x, y);
    // Raised on a release anywhere in the panel, whether or not a cell lies under the pointer.
    if (OnShouldHide) OnShouldHide(this);
}

// ---- the spectrum -------------------------------------------------------------------------------

void RegisterColorPickerCursor() {
    // The flag makes later calls return at once, so each spectrum panel can call this from its
    // constructor.
    static bool registered = false;
    if (registered) return;
    registered = true;
    // A small cross with an open centre, so the pixel picked stays visible under it.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int i = 0; i < 16; ++i) {
        // Leaves out pixels 6 to 9 on both axes as the open centre. Each arm is a black line
        // beside a white one, so it shows on bright and dark colours alike.
        if (i >= 6 && i <= 9) continue;
        image.setPixel(7, i, 0xFF000000);
        image.setPixel(i, 7, 0xFF000000);
        image.setPixel(8, i, 0xFFFFFFFF);
        image.setPixel(i, 8, 0xFFFFFFFF);
    }
    // The hot spot 7, 7 lies within the open centre.
    RegisterCursor(crColorPicker, QCursor(QPixmap::fromImage(image), 7, 7));
}

QImage TZvColorSpectrumPanel::SpectrumBitmap() {
    QImage image(128, 128, QImage::Format_RGB32);
    for (int x = 0; x < 128; ++x) {
        // Dividing by 128 keeps the hue below 1.0, which would be red again: the last column stops
        // at 127/128 of the circle.
        const QColor hue = QColor::fromHsvF(static_cast<float>(x) / 128.0F, 1.0F, 1.0F);
        const double hr = hue.red(), hg = hue.green(), hb = hue.blue();
        for (int y = 0; y < 128; ++y) {
            double r, g, b;
            // The upper part takes 64 steps from row 0 to 64 and the lower 63 steps from 64 to
            // 127, so both ends are reached exactly. In column 0, pure red, row 32 gives 255, 128,
            // 128 and row 96 gives 125, 0, 0.
            if (y <= 64) {
                // White at the top to the full hue at the middle row.
                const double t = y / 64.0;
                r = 255 + (hr - 255) * t;
                g = 255 + (hg - 255) * t;
                b = 255 + (hb - 255) * t;
            } else {
                // The full hue to black at the bottom row.
                const double t = (y - 64) / 63.0;
                r = hr * (1 - t);
                g = hg * (1 - t);
                b = hb * (1 - t);
            }
            image.setPixel(x, y,
                           qRgb(static_cast<int>(std::lround(r)), static_cast<int>(std::lround(g)),
                                static_cast<int>(std::lround(b))));
        }
    }
    return image;
}

TZvColorSpectrumPanel::TZvColorSpectrumPanel(TComponent* owner) : TZvCustomColorSelectorPanel(owner) {
    SetParentColor(true);
    FImage = new TImage(this);
    FImage->SetParent(this);
    // The image has the size of the generated bitmap, so a mouse position in it is a pixel
    // position and needs no scaling.
    FImage->SetBounds(0, 0, 128, 128);
    TBitmap bitmap;
    bitmap.LoadFromImage(SpectrumBitmap());
    FImage->Picture().Assign(&bitmap);
    FImage->OnMouseMove = [this](TControl*, TShiftState, int x, int y) { ImageMouseMove(x, y); };
    FImage->OnMouseDown = [this](TControl*, TMouseButton, TShiftState, int x, int y) {
        ImageMouseDown(x, y);
    };
    FImage->OnMouseUp = [this](TControl*, TMouseButton, TShiftState, int, int) {
        if (OnShouldHide) OnShouldHide(this);
    };
    // The cursor has to be registered before its number is given to the image.
    RegisterColorPickerCursor();
    FImage->SetCursor(crColorPicker);
}

TZvColorSpectrumPanel::~TZvColorSpectrumPanel() {
    // The image's handlers capture this panel, so they are unhooked before the panel's members go
    // away.
    if (FImage) {
        FImage->OnMouseMove = nullptr;
        FImage->OnMouseDown = nullptr;
        FImage->OnMouseUp = nullptr;
    }
}

// Sets the panel's own width first, because the image is centred by it. With a width of 150 the
// image starts at 11, 10 and ends at row 138. The selected swatch then spans 10 to 73 and the hot
// one 77 to 140, both in rows 146 to 166.
void TZvColorSpectrumPanel::LayoutPanel() {
    SetBounds(Left(), Top(), 150, 174);
    FImage->SetBounds((Width() - FImage->Width()) / 2, 10, FImage->Width(), FImage->Height());
    const int il = FImage->Left(), ib = FImage->Top() + FImage->Height(), iw = FImage->Width();
    SelectedRect = {il - 1, ib + 8, il + iw / 2 - 2, ib + 28};
    HotRect = {SelectedRect.Right + 4, SelectedRect.Top, il + iw + 1, SelectedRect.Bottom};
    // The hover swatch starts empty, so no colour from an earlier opening remains in it.
    FHotColor = clNone;
    Invalidate();
}

// The grey ring lies one pixel outside the rectangle and the white one on it. For clNone the brush
// stays clear, so the swatch is just a frame with the background showing through.
void TZvColorSpectrumPanel::DrawSwatch(TCanvas& canvas, const TRect& r, TColor color) {
    canvas.Brush.SetStyle(bsClear);
    canvas.Pen.SetColor(0x808080);
    canvas.Rectangle(r.Inflate(1, 1));
    canvas.Pen.SetColor(clWhite);
    if (color != clNone) {
        canvas.Brush.SetStyle(bsSolid);
        canvas.Brush.SetColor(color);
    }
    canvas.Rectangle(r);
    canvas.Brush.SetStyle(bsSolid);
}

void TZvColorSpectrumPanel::Paint() {
    TZvCustomColorSelectorPanel::Paint();
    TCanvas& c = Canvas();
    c.Pen.SetWidth(1);
    c.Pen.SetStyle(psSolid);
    // The two frames around the image are drawn with a clear brush so that they do not fill the
    // area they enclose.
    c.Brush.SetStyle(bsClear);
    const TRect image = {FImage->Left(), FImage->Top(), FImage->Left() + FImage->Width(),
                         FImage->Top() + FImage->Height()};
    c.Pen.SetColor(clWhite);
    c.Rectangle(image.Inflate(1, 1));
    c.Pen.SetColor(0x808080);
    c.Rectangle(image.Inflate(2, 2));
    DrawSwatch(c, SelectedRect, FSelectedColor);
    DrawSwatch(c, HotRect, FHotColor);
}

// The colour picked is the pixel of the spectrum under the pointer.
void TZvColorSpectrumPanel::ImageMouseMove(int x, int y) {
    // Reads the picture itself and not the screen. The cast holds because the constructor assigned
    // a TBitmap, so another kind of graphic must not be put here.
    const QImage& image = static_cast<TBitmap*>(FImage->Picture().Graphic())->Image();
    // Coordinates can fall outside the image while a pressed button is dragged beyond its edge.
    // The last valid colour is then kept.
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
    FHotColor = FromQRgb(image.pixel(x, y));
    if (HandleAllocated() && Showing()) DrawSwatch(Canvas(), HotRect, FHotColor);
}

void TZvColorSpectrumPanel::ImageMouseDown(int x, int y) {
    // Takes the pixel under the pointer first, so a press that no mouse move came before still
    // picks the right colour.
    ImageMouseMove(x, y);
    FSelectedColor = FHotColor;
    if (HandleAllocated() && Showing()) DrawSwatch(Canvas(), SelectedRect, FSelectedColor);
    if (OnSelect) OnSelect(this);
}

void TZvColorSpectrumPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TZvCustomColorSelectorPanel::MouseUp(button, shift, x, y);
    // Covers releases over the panel's margin and swatches; those over the image come through its
    // own OnMouseUp handler.
    if (OnShouldHide) OnShouldHide(this);
}

}  // namespace grid
