// The cell graphic family: adding, reading and removing bitmaps, icons, pictures, image-list
// images, buttons, bars, pies, range indicators, shapes, ratings, cell scroll bars, expand
// buttons, interfaced objects, balloons, comments and error markers.
#include "grid/core/string_grid.h"
#include "platform/ui/image_list.h"

namespace grid {

namespace {

// The cast goes through 32 unsigned bits first, so a colour with its top bit set, such as
// 0xFF000005, reaches a 64-bit slot with zeros above it and not sign bits. SlotColour in the
// painter cuts the value back to 32 bits, which gives the same colour again.
std::uintptr_t ColourValue(ui::TColor c) {
    return static_cast<std::uintptr_t>(static_cast<std::uint32_t>(c));
}

}  // namespace

// ---- bitmaps, icons and pictures -------------------------------------------------------------------

void ZOzeVuzuroVize::AddBitmap(int col, int row, ui::TBitmap* bmp, bool transparent, TCellHAlign hal,
                               TCellVAlign val) {
    // The caller's bitmap goes into the graphic without the SetCellCreated mark that CreateBitmap
    // sets on the one it makes itself.
    CreateCellGraphic(col, row)->SetBitmap(bmp, transparent, hal, val);
}

// The returned bitmap is new and still blank, and it is the same object the cell's graphic holds,
// so the caller fills the picture in through this pointer. CreateIcon, CreatePicture,
// CreateFilePicture and CreateBitButton work in the same way.
ui::TBitmap* ZOzeVuzuroVize::CreateBitmap(int col, int row, bool transparent, TCellHAlign hal,
                                          TCellVAlign val) {
    auto* bmp = new ui::TBitmap;
    TCellGraphic* g = CreateCellGraphic(col, row);
    g->SetBitmap(bmp, transparent, hal, val);
    g->SetCellCreated(true);
    return bmp;
}

// Gives null when the cell has no graphic or one of another kind. The type is checked before the
// slot is read because the same slot holds colours, lists and other objects for other kinds.
ui::TBitmap* ZOzeVuzuroVize::GetBitmap(int col, int row) {
    TCellGraphic* g = GetCellGraphic(col, row);
    return g && g->CellType() == ctBitmap ? g->CellBitmap().As<ui::TBitmap>() : nullptr;
}

void ZOzeVuzuroVize::AddIcon(int col, int row, ui::TIcon* icon, TCellHAlign hal, TCellVAlign val) {
    CreateCellGraphic(col, row)->SetIcon(icon, hal, val);
}

ui::TIcon* ZOzeVuzuroVize::CreateIcon(int col, int row, TCellHAlign hal, TCellVAlign val) {
    auto* icon = new ui::TIcon;
    TCellGraphic* g = CreateCellGraphic(col, row);
    g->SetIcon(icon, hal, val);
    g->SetCellCreated(true);
    return icon;
}

void ZOzeVuzuroVize::AddPicture(int col, int row, ui::TPicture* picture, bool transparent,
                                TStretchMode stretchMode, int padding, TCellHAlign hal, TCellVAlign val) {
    CreateCellGraphic(col, row)->SetPicture(picture, transparent, stretchMode, padding, hal, val);
}

ui::TPicture* ZOzeVuzuroVize::CreatePicture(int col, int row, bool transparent, TStretchMode stretchMode,
                                            int padding, TCellHAlign hal, TCellVAlign val) {
    auto* picture = new ui::TPicture;
    TCellGraphic* g = CreateCellGraphic(col, row);
    g->SetPicture(picture, transparent, stretchMode, padding, hal, val);
    g->SetCellCreated(true);
    return picture;
}

ui::TPicture* ZOzeVuzuroVize::GetPicture(int col, int row) {
    TCellGraphic* g = GetCellGraphic(col, row);
    return g && g->CellType() == ctPicture ? g->CellBitmap().As<ui::TPicture>() : nullptr;
}

void ZOzeVuzuroVize::AddFilePicture(int col, int row, TFilePicture* picture, bool transparent,
                                    TStretchMode stretchMode, int padding, TCellHAlign hal, TCellVAlign val) {
    CreateCellGraphic(col, row)->SetFilePicture(picture, transparent, stretchMode, padding, hal, val);
}

TFilePicture* ZOzeVuzuroVize::CreateFilePicture(int col, int row, bool transparent, TStretchMode stretchMode,
                                                int padding, TCellHAlign hal, TCellVAlign val) {
    auto* picture = new TFilePicture;
    TCellGraphic* g = CreateCellGraphic(col, row);
    g->SetFilePicture(picture, transparent, stretchMode, padding, hal, val);
    g->SetCellCreated(true);
    return picture;
}

TFilePicture* ZOzeVuzuroVize::GetFilePicture(int col, int row) {
    TCellGraphic* g = GetCellGraphic(col, row);
    return g && g->CellType() == ctFilePicture ? g->CellBitmap().As<TFilePicture>() : nullptr;
}

// ---- image-list images -------------------------------------------------------------------------------

void ZOzeVuzuroVize::AddImageIdx(int col, int row, int idx, TCellHAlign hal, TCellVAlign val) {
    // Without an image list the call returns before CreateCellGraphic, so whatever graphic the
    // cell already has stays as it was.
    if (!FGridImages) return;
    CreateCellGraphic(col, row)->SetImageIdx(idx, hal, val);
}

// On false, idx keeps the caller's value. That happens without an image list, without a graphic,
// or when the graphic is of another kind; a ctDataImage cell is one of those, as its index is in
// the cell text.
bool ZOzeVuzuroVize::GetImageIdx(int col, int row, int& idx) {
    TCellGraphic* g = GetCellGraphic(col, row);
    if (!FGridImages || !g || g->CellType() != ctImageList) return false;
    idx = g->CellIndex();
    return true;
}

// Changes an image that is already there; it adds none and asks for no repaint.
void ZOzeVuzuroVize::SetImageIdx(int col, int row, int idx) {
    TCellGraphic* g = GetCellGraphic(col, row);
    if (FGridImages && g && g->CellType() == ctImageList) g->SetCellIndex(idx);
}

void ZOzeVuzuroVize::AddDataImage(int col, int row, int idx, TCellHAlign hal, TCellVAlign val) {
    if (!FGridImages) return;
    CreateCellGraphic(col, row)->SetDataImage(idx, hal, val);
    // A data image is painted from the number in the cell text, so an empty cell is given idx as
    // its text. Text that is already there wins over idx: a cell holding 4 still shows image 4
    // after a call with idx 2.
    if (GetCellEx(col, row).isEmpty()) SetInts(col, row, idx);
}

void ZOzeVuzuroVize::RemoveDataImage(int col, int row) {
    RemoveCellGraphic(col, row, ctDataImage);
    // The text is the image index of such a cell, so it is cleared along with the graphic. This
    // line runs whatever RemoveCellGraphic returned.
    SetCellEx(col, row, QString());
}

void ZOzeVuzuroVize::AddMultiImage(int col, int row, int dir, TCellHAlign hal, TCellVAlign val) {
    if (!FGridImages) return;
    // The callback receives the real column it was registered with, while RepaintCell takes a
    // displayed one, hence DisplColIndex. It captures the grid by plain pointer, so it must not be
    // called once the grid is gone.
    CreateCellGraphic(col, row)->SetMultiImage(
        col, row, dir, hal, val, [this](TIntList*, int c, int r) { RepaintCell(DisplColIndex(c), r); });
}

// ---- buttons ---------------------------------------------------------------------------------------------

void ZOzeVuzuroVize::AddButton(int col, int row, int bw, int bh, const QString& caption, TCellHAlign hal,
                               TCellVAlign val) {
    CreateCellGraphic(col, row)->SetButton(bw, bh, caption, hal, val);
}

void ZOzeVuzuroVize::AddBitButton(int col, int row, int bw, int bh, const QString& caption,
                                  ui::TBitmap* glyph, TCellHAlign hal, TCellVAlign val) {
    CreateCellGraphic(col, row)->SetBitButton(bw, bh, caption, glyph, hal, val);
}

ui::TBitmap* ZOzeVuzuroVize::CreateBitButton(int col, int row, int bw, int bh, const QString& caption,
                                             TCellHAlign hal, TCellVAlign val) {
    auto* glyph = new ui::TBitmap;
    TCellGraphic* g = CreateCellGraphic(col, row);
    g->SetBitButton(bw, bh, caption, glyph, hal, val);
    g->SetCellCreated(true);
    return glyph;
}

void ZOzeVuzuroVize::RemoveButton(int col, int row) {
    // The result of the first call tells whether a plain button was removed; the second kind is
    // tried when it was not.
    if (!RemoveCellGraphic(col, row, ctButton)) RemoveCellGraphic(col, row, ctBitButton);
}

void ZOzeVuzuroVize::RemoveAllButtons() {
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < AllColCount(); ++c) RemoveButton(c, r);
}

void ZOzeVuzuroVize::SetButtonText(int col, int row, const QString& caption) {
    // The button methods from here to GetCellButtonRect take a displayed column and convert it for
    // the graphic lookup, then use it unconverted for RepaintCell and CellRect. Most other methods
    // here take the real column and convert in the opposite direction, so the two kinds of index
    // must not be mixed.
    TCellGraphic* g = GetCellGraphic(DisplToRealCol(col), row);
    if (!g) return;
    g->SetCellText(caption);
    RepaintCell(col, row);
}

QString ZOzeVuzuroVize::GetButtonText(int col, int row) {
    const TCellGraphic* g = GetCellGraphic(DisplToRealCol(col), row);
    return g ? g->CellText() : QString();
}

void ZOzeVuzuroVize::PushButton(int col, int row, bool push) {
    TCellGraphic* g = GetCellGraphic(DisplToRealCol(col), row);
    // A node keeps its contracted state in the same flag, so pushing it would fold or unfold the
    // node.
    if (!g || g->CellType() == ctNode) return;
    g->SetCellBoolean(push);
    RepaintCell(col, row);
}

// Rebuilds the button's rectangle from two packed numbers: the offset that DrawCellContent stored
// when it last painted the button, and the size kept in CellIndex. Low 16 bits are horizontal,
// high 16 bits vertical. An offset of 0x00030005 is 5 right and 3 down, and a size of 0x00140032
// is 50 wide and 20 high. Before the first paint the offset does not yet describe a drawn button.
ui::TRect ZOzeVuzuroVize::GetCellButtonRect(int col, int row) {
    const TCellGraphic* g = GetCellGraphic(DisplToRealCol(col), row);
    if (!g) return {};
    const ui::TRect cell = CellRect(col, row);
    const auto offset = static_cast<std::uint32_t>(g->CellValue());
    const auto size = static_cast<std::uint32_t>(g->CellIndex());
    ui::TRect r;
    r.Left = cell.Left + static_cast<int>(offset & 0xFFFF);
    r.Top = cell.Top + static_cast<int>(offset >> 16);
    r.Right = r.Left + static_cast<int>(size & 0xFFFF);
    r.Bottom = r.Top + static_cast<int>(size >> 16);
    // A button with full alignment stretches with its cell, so the edges come from the cell and
    // not from the stored size.
    if (g->CellVAlign() == vaFull) {
        r.Top = cell.Top;
        r.Bottom = cell.Bottom;
    }
    if (g->CellHAlign() == haFull) {
        r.Left = cell.Left;
        r.Right = cell.Right;
    }
    return r;
}

// ---- bars, pies, indicators, shapes, ratings -------------------------------------------------------------

void ZOzeVuzuroVize::AddProgressFormatted(int col, int row, ui::TColor fgColor, ui::TColor fgTextColor,
                                          ui::TColor bkColor, ui::TColor bkTextColor, const QString& fmt,
                                          double minimum, double maximum) {
    // A progress bar has no fields of its own and borrows those of the other kinds: bar and
    // background colours in the bitmap and icon slots, the two text colours in the index and
    // angle, and the range in the marker fields. DrawCellContent reads them back from the same
    // places, so both must change together. The value itself is the cell's number.
    TCellGraphic* g = CreateCellGraphic(col, row);
    g->SetCellType(ctProgress);
    g->CellBitmap().SetValue(ColourValue(fgColor));
    g->CellIcon().SetValue(ColourValue(bkColor));
    g->SetCellIndex(static_cast<int>(fgTextColor));
    g->SetCellAngle(static_cast<int>(bkTextColor));
    g->SetCellBoolean(true);
    // The limits are kept as integers and lose their fraction: a maximum of 99.9 is stored as 99.
    g->SetCellErrFrom(static_cast<int>(minimum));
    g->SetCellErrLen(static_cast<int>(maximum));
    g->SetCellText(fmt);
    g->SetCellHAlign(haLeft);
    g->SetCellVAlign(vaTop);
    if (AutoNumAlign) SetAlignments(col, row, ui::taRightJustify);
}

void ZOzeVuzuroVize::AddProgressEx(int col, int row, ui::TColor fgColor, ui::TColor fgTextColor,
                                   ui::TColor bkColor, ui::TColor bkTextColor) {
    AddProgressFormatted(col, row, fgColor, fgTextColor, bkColor, bkTextColor, QString(), 0, 100);
}

void ZOzeVuzuroVize::AddProgress(int col, int row, ui::TColor fgColor, ui::TColor bkColor) {
    AddProgressFormatted(col, row, fgColor, 0, bkColor, 0, QString(), 0, 100);
    // Clearing the flag tells the painter to ignore the two zero text colours passed above and to
    // use the inverse of the bar colours, so a bar of 0x0000FF gets text of 0xFFFF00.
    if (TCellGraphic* g = GetCellGraphic(col, row)) g->SetCellBoolean(false);
}

void ZOzeVuzuroVize::AddZvProgress(int col, int row, int minimum, int maximum) {
    TCellGraphic* g = CreateCellGraphic(col, row);
    // No colours are stored for this kind; the painter takes them from ProgressAppearance() at
    // each paint. The second marker field holds the maximum and not a length.
    g->SetCellType(ctXPProgress);
    g->SetCellErrFrom(minimum);
    g->SetCellErrLen(maximum);
    g->SetCellBoolean(false);
    g->SetCellHAlign(haLeft);
    g->SetCellVAlign(vaTop);
    if (AutoNumAlign) SetAlignments(col, row, ui::taRightJustify);
}

void ZOzeVuzuroVize::AddProgressPie(int col, int row, ui::TColor color, int value) {
    TCellGraphic* g = CreateCellGraphic(col, row);
    g->SetCellType(ctProgressPie);
    g->CellBitmap().SetValue(ColourValue(color));
    // The pie's value is kept in the graphic and not in the cell text, so it changes through
    // SetProgressPie and leaves the text free to stand beside it.
    g->SetCellAngle(value);
    g->SetCellHAlign(haBeforeText);
    g->SetCellVAlign(vaTop);
}

void ZOzeVuzuroVize::SetProgressPie(int col, int row, int value) {
    TCellGraphic* g = GetCellGraphic(col, row);
    if (!g || g->CellType() != ctProgressPie) return;
    g->SetCellAngle(value);
    RepaintCell(DisplColIndex(col), row);
}

void ZOzeVuzuroVize::AddRangeIndicator(int col, int row, int range, ui::TColor negColor, ui::TColor posColor,
                                       bool showValue) {
    TCellGraphic* g = CreateCellGraphic(col, row);
    g->SetCellType(ctRangeIndicator);
    g->CellBitmap().SetValue(ColourValue(negColor));
    g->CellIcon().SetValue(ColourValue(posColor));
    // Holds the extent of the scale. The value to show is read from the cell when it is painted.
    g->SetCellIndex(range);
    g->SetCellBoolean(showValue);
    g->SetCellHAlign(haLeft);
    g->SetCellVAlign(vaTop);
}

void ZOzeVuzuroVize::AddShape(int col, int row, TCellShape shape, ui::TColor fillColor, ui::TColor lineColor,
                              TCellHAlign hal, TCellVAlign val) {
    TCellGraphic* g = CreateCellGraphic(col, row);
    g->SetCellType(ctShape);
    // The outline colour is in the bitmap slot and the fill colour in the index, which is why
    // GetShapeColor and SetShapeColor work on the index.
    g->CellBitmap().SetValue(ColourValue(lineColor));
    g->SetCellIndex(static_cast<int>(fillColor));
    g->SetCellAngle(shape);
    g->SetCellHAlign(hal);
    g->SetCellVAlign(val);
}

ui::TColor ZOzeVuzuroVize::GetShapeColor(int col, int row) {
    const TCellGraphic* g = GetCellGraphic(col, row);
    // clNone stands for a missing shape, so a shape that was given clNone as its fill cannot be
    // told apart from no shape.
    return g && g->CellType() == ctShape ? static_cast<ui::TColor>(g->CellIndex()) : ui::clNone;
}

void ZOzeVuzuroVize::SetShapeColor(int col, int row, ui::TColor fillColor) {
    TCellGraphic* g = GetCellGraphic(col, row);
    if (g && g->CellType() == ctShape) g->SetCellIndex(static_cast<int>(fillColor));
}

void ZOzeVuzuroVize::AddRating(int col, int row, int scale, ui::TColor fillColor, ui::TColor emptyColor) {
    TCellGraphic* g = CreateCellGraphic(col, row);
    g->SetCellType(ctRating);
    g->CellBitmap().SetValue(ColourValue(emptyColor));
    g->SetCellIndex(static_cast<int>(fillColor));
    // The scale is the number of stars. The rate comes from the cell's number when it is painted.
    g->SetCellAngle(scale);
    g->SetCellHAlign(haFull);
}

bool ZOzeVuzuroVize::RatingChange(int col, int row, double& newRate) {
    // Without a handler the change is allowed; a handler refuses it by clearing this flag.
    bool allow = true;
    if (OnRatingChange) OnRatingChange(this, col, row, newRate, allow);
    return allow;
}

// ---- cell scroll bars ------------------------------------------------------------------------------------

void ZOzeVuzuroVize::AddScrollBar(int col, int row, bool autoRange) {
    TCellGraphic* g = CreateCellGraphic(col, row);
    g->SetCellType(ctScrollbar);
    // In a scroll bar cell the angle is the page size, the first marker field the range and the
    // index the position. It starts with page 0, range 100 and position 0; an automatic bar
    // replaces page and range at once from the text.
    g->SetCellAngle(0);
    g->SetCellErrFrom(100);
    g->SetCellIndex(0);
    g->SetCellBoolean(autoRange);
    if (autoRange) CellTextChanged(col, row);
}

bool ZOzeVuzuroVize::HasAutoRangeScrollBar(int col, int row) {
    const TCellGraphic* g = BaseCellGraphicOfType(col, row, ctScrollbar);
    return g && g->CellBoolean();
}

int ZOzeVuzuroVize::GetScrollPosition(int col, int row) {
    const TCellGraphic* g = BaseCellGraphicOfType(col, row, ctScrollbar);
    // A result of -1 means there is no scroll bar, as a new bar starts at position 0.
    return g ? g->CellIndex() : -1;
}

void ZOzeVuzuroVize::SetScrollPosition(int col, int row, int pos) {
    TCellGraphic* g = BaseCellGraphicOfType(col, row, ctScrollbar);
    if (!g) return;
    // The position is stored as given, without a check against the range.
    g->SetCellIndex(pos);
    RepaintCell(DisplColIndex(col), row);
}

ZOzeVuzuroVize::TScrollProp ZOzeVuzuroVize::GetScrollProp(int col, int row) {
    const TCellGraphic* g = BaseCellGraphicOfType(col, row, ctScrollbar);
    if (!g) return {-1, -1};
    return {g->CellAngle(), g->CellErrFrom()};
}

void ZOzeVuzuroVize::SetScrollProp(int col, int row, TScrollProp prop) {
    TCellGraphic* g = BaseCellGraphicOfType(col, row, ctScrollbar);
    if (!g) return;
    g->SetCellAngle(prop.PageSize);
    g->SetCellErrFrom(prop.Range);
}

// Fits an automatic scroll bar to its cell after the text has changed: the row height becomes the
// page and the height of the text the range. A row 20 high with text 60 high gives page 20 and
// range 60. The position stays as it was.
void ZOzeVuzuroVize::CellTextChanged(int col, int row) {
    if (!HasAutoRangeScrollBar(col, row)) return;
    SetScrollProp(col, row, {RowHeights(row), GetCellTextSize(col, row, true, false).cy});
}

// ---- expand buttons
// ------------------------------------------------------------------------------------------

void ZOzeVuzuroVize::AddExpand(int col, int row, int expandedHeight) {
    TCellGraphic* g = CreateCellGraphic(col, row);
    g->SetCellType(ctExpand);
    g->SetCellAngle(expandedHeight);
    // The present row height is kept as the collapsed height, so the button has to be added while
    // the row is still at that height.
    g->SetCellIndex(RowHeights(row));
    g->SetCellVar(false);
}

// Flips the stored state and returns the new one. The row is not resized here; the caller gets the
// height to set from GetExpandHeight. A false result means collapsed, or that the cell has no
// expand button.
bool ZOzeVuzuroVize::ToggleExpand(int col, int row) {
    if (!HasExpand(col, row)) return false;
    const ui::TPoint b = BaseCell(col, row);
    TCellGraphic* g = GetCellGraphic(b.X, b.Y);
    g->SetCellVar(!g->CellVar().toBool());
    return g->CellVar().toBool();
}

bool ZOzeVuzuroVize::GetExpandState(int col, int row) {
    const ui::TPoint b = BaseCell(col, row);
    const TCellGraphic* g = GetCellGraphic(b.X, b.Y);
    return g && g->CellVar().toBool();
}

int ZOzeVuzuroVize::GetExpandHeight(int col, int row, bool expanded) {
    const ui::TPoint b = BaseCell(col, row);
    const TCellGraphic* g = GetCellGraphic(b.X, b.Y);
    if (!g) return DefaultRowHeight();
    // The parameter picks the height, whatever the present state of the button is.
    return expanded ? g->CellAngle() : g->CellIndex();
}

ui::TRect ZOzeVuzuroVize::GetExpandButtonRect(int col, int row) {
    if (!HasExpand(col, row)) return {};
    const ui::TRect r = CellRect(DisplColIndex(col), row);
    // An 11 by 11 pixel area in the top right corner. A cell with its right edge at 100 and its
    // top at 20 gives {87, 22, 98, 33}.
    return {r.Right - 13, r.Top + 2, r.Right - 2, r.Top + 13};
}

// ---- interfaced objects
// ----------------------------------------------------------------------------------------

void ZOzeVuzuroVize::AddInterfacedCell(int col, int row, ui::TPersistent* object) {
    // The object is drawn and measured through IGridCellObject. One that does not implement it is
    // still stored, but has size 0 and paints nothing.
    CreateCellGraphic(col, row)->SetInterfacedCell(object);
}

ui::TPersistent* ZOzeVuzuroVize::GetInterfacedCell(int col, int row) {
    const TCellGraphic* g = GetCellGraphic(col, row);
    return g && g->CellType() == ctInterface ? g->CellBitmap().As<ui::TPersistent>() : nullptr;
}

// ---- balloons
// -----------------------------------------------------------------------------------------------------

void ZOzeVuzuroVize::AddBalloon(int col, int row, const QString& title, const QString& text,
                                TBalloonIcon icon) {
    TCellGraphic* g = GetCellGraphic(col, row);
    if (g) {
        const TCellType t = g->CellType();
        // A balloon can share a cell with these three kinds, which leave the bitmap slot free. On
        // a cell with another graphic the call changes nothing, a cell that already has a balloon
        // of its own included.
        if (t != ctCheckBox && t != ctDataCheckBox && t != ctRadioButton) return;
        // The list marks the attachment: the fields beside it keep the box's grayed flag and the
        // radio button's group.
        g->CellBitmap().FreeObject();
        g->CellBitmap().SetObject(new QStringList{title, text});
        g->SetCellIndex(icon);
        return;
    }
    g = CreateCellGraphic(col, row);
    g->SetCellType(ctBalloon);
    // Set here because the graphic is new; the attached case above leaves the angle as the box has
    // it.
    g->SetCellAngle(0);
    g->SetCellIndex(icon);
    g->CellBitmap().SetObject(new QStringList{title, text});
}

void ZOzeVuzuroVize::RemoveBalloon(int col, int row) {
    TCellGraphic* g = GetCellGraphic(col, row);
    if (!g) return;
    if (g->CellType() == ctBalloon) {
        FreeCellGraphic(col, row);
        return;
    }
    // An attached balloon is taken off by freeing its list, and the box stays. The type test keeps
    // the objects that other kinds hold in this slot, such as bitmaps.
    if (g->CellBitmap().As<QStringList>()) g->CellBitmap().FreeObject();
}

bool ZOzeVuzuroVize::IsBalloon(int col, int row, QString& title, QString& text, TBalloonIcon& icon) {
    const TCellGraphic* g = GetCellGraphic(col, row);
    if (!g) return false;
    const TCellType t = g->CellType();
    const QStringList* list = g->CellBitmap().As<QStringList>();
    const bool attached = (t == ctCheckBox || t == ctDataCheckBox || t == ctRadioButton) && list;
    if (t != ctBalloon && !attached) return false;
    // Without a list the three outputs keep the caller's values, though a ctBalloon cell still
    // returns true.
    if (list) {
        title = list->value(0);
        text = list->value(1);
        icon = static_cast<TBalloonIcon>(g->CellIndex());
    }
    return true;
}

// ---- comments and markers
// ------------------------------------------------------------------------------------------

void ZOzeVuzuroVize::AddComment(int col, int row, const QString& comment) {
    AddColorComment(col, row, comment, ControlLook().CommentColor());
}

void ZOzeVuzuroVize::AddColorComment(int col, int row, const QString& comment, ui::TColor color) {
    TCellGraphic* g = GetCellGraphic(col, row);
    // A comment sits on whatever graphic the cell has, so a check box or picture stays and gains
    // the comment.
    if (!g) g = CreateCellGraphic(col, row);
    g->SetCellComment(comment);
    g->SetCommentColor(color);
}

void ZOzeVuzuroVize::SetComment(int col, int row, const QString& comment) {
    // An existing graphic keeps its comment colour. If that is clNone, the painter uses the colour
    // of ControlLook().
    if (TCellGraphic* g = GetCellGraphic(col, row))
        g->SetCellComment(comment);
    else
        AddComment(col, row, comment);
}

QString ZOzeVuzuroVize::GetComment(int col, int row) {
    const TCellGraphic* g = GetCellGraphic(col, row);
    return g ? g->CellComment() : QString();
}

bool ZOzeVuzuroVize::IsComment(int col, int row, QString& comment) {
    const TCellGraphic* g = GetCellGraphic(col, row);
    // An empty comment counts as none, which is how RemoveComment deletes one while keeping the
    // graphic.
    if (!g || g->CellComment().isEmpty()) return false;
    comment = g->CellComment();
    return true;
}

void ZOzeVuzuroVize::RemoveComment(int col, int row) {
    if (TCellGraphic* g = GetCellGraphic(col, row)) g->SetCellComment(QString());
}

void ZOzeVuzuroVize::RemoveAllComments() {
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < AllColCount(); ++c) RemoveComment(c, r);
    // RemoveComment asks for no repaint, so one for the whole grid follows the loop.
    Invalidate();
}

void ZOzeVuzuroVize::AddMarker(int col, int row, int errPos, int errLen) {
    TCellGraphic* g = GetCellGraphic(col, row);
    if (!g) {
        g = CreateCellGraphic(col, row);
        // This type marks a graphic made just to carry the marker, so that RemoveMarker can free
        // it whole and not merely reset its fields.
        g->SetCellType(ctEmpty);
    }
    g->SetCellErrFrom(errPos);
    g->SetCellErrLen(errLen);
    RepaintCell(DisplColIndex(col), row);
}

void ZOzeVuzuroVize::GetMarker(int col, int row, int& errPos, int& errLen) {
    const TCellGraphic* g = GetCellGraphic(col, row);
    errPos = g ? g->CellErrFrom() : 0;
    errLen = g ? g->CellErrLen() : 0;
}

void ZOzeVuzuroVize::RemoveMarker(int col, int row) {
    TCellGraphic* g = GetCellGraphic(col, row);
    if (!g) return;
    switch (g->CellType()) {
        case ctEmpty: FreeCellGraphic(col, row); return;
        // These kinds keep other data in the marker fields.
        case ctNode:
        case ctProgress:
        case ctXPProgress:
        case ctScrollbar: return;
        default:
            g->SetCellErrFrom(0);
            g->SetCellErrLen(0);
            return;
    }
}

void ZOzeVuzuroVize::RemoveAllMarkers() {
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < AllColCount(); ++c) RemoveMarker(c, r);
}

}  // namespace grid
