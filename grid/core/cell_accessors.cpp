// Cell property accessors: per-cell colours, fonts, alignment, read-only and word wrap, the row
// colour setters with their release rule, controls placed over cells, the sizing vetoes and the
// small event hooks of this part of the grid, and the grid settings whose writers repaint or apply
// what they store.
#include "grid/core/html_hint.h"
#include "grid/core/string_grid.h"
#include "platform/ui/hints.h"

namespace grid {

// Takes a real column and converts it, since RepaintCell works on displayed columns. While
// FUpdateCount is above zero the request is dropped, not queued here, so the code that ends an
// update block has to bring the display up to date.
void ZOzeVuzuroVize::RepaintUnlessUpdating(int col, int row) {
    if (FUpdateCount == 0) RepaintCell(DisplColIndex(col), row);
}

// Reads without creating properties, so clNone means the cell has none. Once something else has
// created them, the same cell answers with the brush colour they hold, which starts as the grid's
// colour.
ui::TColor ZOzeVuzuroVize::GetColors(int col, int row) {
    return HasCellProperties(col, row) ? GetGridObject(col, row)->BrushColor() : ui::clNone;
}

void ZOzeVuzuroVize::SetColors(int col, int row, ui::TColor value) {
    // The properties' setter repaints; inside an update block the window holds that back.
    GetCellProperties(col, row)->SetBrushColor(value);
}

ui::TColor ZOzeVuzuroVize::GetColorsTo(int col, int row) {
    return HasCellProperties(col, row) ? GetGridObject(col, row)->BrushColorTo() : ui::clNone;
}

// Repaints by itself whatever FUpdateCount is, unlike the font setters below, which go through
// RepaintUnlessUpdating.
void ZOzeVuzuroVize::SetColorsTo(int col, int row, ui::TColor value) {
    GetCellProperties(col, row)->SetBrushColorTo(value);
    RepaintCell(DisplColIndex(col), row);
}

TCellGradientDirection ZOzeVuzuroVize::GetGradients(int col, int row) {
    return HasCellProperties(col, row) ? GetGridObject(col, row)->GradientDirection() : GradientVertical;
}

void ZOzeVuzuroVize::SetGradients(int col, int row, TCellGradientDirection value) {
    GetCellProperties(col, row)->SetGradientDirection(value);
    RepaintCell(DisplColIndex(col), row);
}

ui::TColor ZOzeVuzuroVize::GetFontColors(int col, int row) {
    return HasCellProperties(col, row) ? GetGridObject(col, row)->FontColor() : ui::clNone;
}

void ZOzeVuzuroVize::SetFontColors(int col, int row, ui::TColor value) {
    GetCellProperties(col, row)->SetFontColor(value);
    RepaintUnlessUpdating(col, row);
}

ui::TFontStyles ZOzeVuzuroVize::GetFontStyles(int col, int row) {
    return HasCellProperties(col, row) ? GetGridObject(col, row)->FontStyle() : ui::TFontStyles(0);
}

void ZOzeVuzuroVize::SetFontStyles(int col, int row, ui::TFontStyles value) {
    GetCellProperties(col, row)->SetFontStyle(value);
    RepaintUnlessUpdating(col, row);
}

// 0 stands for a cell without properties, not for a real size; callers have to fall back to the
// grid's font themselves.
int ZOzeVuzuroVize::GetFontSizes(int col, int row) {
    return HasCellProperties(col, row) ? GetGridObject(col, row)->FontSize() : 0;
}

void ZOzeVuzuroVize::SetFontSizes(int col, int row, int value) {
    GetCellProperties(col, row)->SetFontSize(value);
    RepaintUnlessUpdating(col, row);
}

QString ZOzeVuzuroVize::GetFontNames(int col, int row) {
    return HasCellProperties(col, row) ? GetGridObject(col, row)->FontName() : QString();
}

void ZOzeVuzuroVize::SetFontNames(int col, int row, const QString& value) {
    GetCellProperties(col, row)->SetFontName(value);
    RepaintUnlessUpdating(col, row);
}

TAlignment ZOzeVuzuroVize::GetAlignments(int col, int row) {
    return HasCellProperties(col, row) ? GetGridObject(col, row)->Alignment() : ui::taLeftJustify;
}

void ZOzeVuzuroVize::SetAlignments(int col, int row, TAlignment value) {
    GetCellProperties(col, row)->SetAlignment(value);
    RepaintUnlessUpdating(col, row);
}

bool ZOzeVuzuroVize::GetReadOnly(int col, int row) {
    // The order matters: GetGridObject is dereferenced only after HasCellProperties has confirmed
    // that the slot is filled.
    return HasCellProperties(col, row) && GetGridObject(col, row)->ReadOnly();
}

void ZOzeVuzuroVize::SetReadOnly(int col, int row, bool value) {
    GetCellProperties(col, row)->SetReadOnly(value);
    RepaintUnlessUpdating(col, row);
}

// Unlike the getters above, this one creates the properties when the slot is empty, so the answer
// is then the grid's default. Merely reading therefore makes HasCellProperties true for the cell.
bool ZOzeVuzuroVize::GetWordWraps(int col, int row) {
    return GetCellProperties(col, row)->WordWrap();
}

void ZOzeVuzuroVize::SetWordWraps(int col, int row, bool value) {
    GetCellProperties(col, row)->SetWordWrap(value);
}

// Copies name, size, style and colour one by one and keeps no reference to font; anything else the
// font carries is not taken over. The request to repaint comes once, after all four are stored.
void ZOzeVuzuroVize::SetCellFont(int col, int row, const ui::TFont& font) {
    TCellProperties* props = GetCellProperties(col, row);
    props->SetFontName(font.Name());
    props->SetFontSize(font.Size());
    props->SetFontStyle(font.Style());
    props->SetFontColor(font.Color());
    RepaintUnlessUpdating(col, row);
}

// ---- row colours -------------------------------------------------------------------------------------

// Whether a cell's background was set: new properties take the grid's colour, which is no colour
// of the cell's own.
bool ZOzeVuzuroVize::HasOwnBrush(const TCellProperties& props) {
    // A cell deliberately given the same colour as the grid also counts as having no colour of its
    // own. The comparison uses the grid's present Color(), so changing that can change the answer.
    return props.BrushColor() != ui::clNone && props.BrushColor() != Color();
}

// Clearing a row field: cells that hold nothing else lose their properties; the others keep them
// with the field cleared.
void ZOzeVuzuroVize::ClearRowField(int row, void (TCellProperties::*clear)(ui::TColor), bool keepColoured) {
    // Starts after the fixed columns, so fixed cells keep their properties when a row colour is
    // cleared.
    for (int c = FixedCols(); c < AllColCount(); ++c) {
        if (!HasCellProperties(c, row)) continue;
        TCellProperties* props = GetGridObject(c, row);
        // Text, an attached object or membership in a merged block protects the properties,
        // because freeing them would lose the object or the spans too. With keepColoured, a
        // background of the cell's own protects them as well: clearing the font colour of a blank
        // red cell keeps the red, while clearing the row colour of that cell frees everything, its
        // font settings included.
        const bool keep = !GetCellEmpty(c, row) || GetObjectEx(c, row) != 0 || IsMergedCell(c, row) ||
                          (keepColoured && HasOwnBrush(*props));
        if (keep)
            (props->*clear)(ui::clNone);
        else
            FreeCellProps(c, row);
    }
}

// A real colour creates properties for each non-fixed cell of the row, even blank ones; clNone
// takes the opposite path and releases those that nothing else needs.
void ZOzeVuzuroVize::SetRowColor(int row, ui::TColor color) {
    if (color == ui::clNone)
        ClearRowField(row, &TCellProperties::SetBrushColor, false);
    else
        for (int c = FixedCols(); c < AllColCount(); ++c) GetCellProperties(c, row)->SetBrushColor(color);
    RepaintRow(row);
}

void ZOzeVuzuroVize::SetRowColorTo(int row, ui::TColor color) {
    if (color == ui::clNone)
        ClearRowField(row, &TCellProperties::SetBrushColorTo, false);
    else
        for (int c = FixedCols(); c < AllColCount(); ++c) GetCellProperties(c, row)->SetBrushColorTo(color);
    RepaintRow(row);
}

void ZOzeVuzuroVize::SetRowFontColor(int row, ui::TColor color) {
    // Passes true, unlike the two background setters, so that removing a font colour does not take
    // a cell's own background with it.
    if (color == ui::clNone)
        ClearRowField(row, &TCellProperties::SetFontColor, true);
    else
        for (int c = FixedCols(); c < AllColCount(); ++c) GetCellProperties(c, row)->SetFontColor(color);
    RepaintRow(row);
}

// ---- controls in cells -------------------------------------------------------------------------------

ui::TControl* ZOzeVuzuroVize::GetCellControls(int col, int row) {
    return HasCellProperties(col, row) ? GetGridObject(col, row)->Control() : nullptr;
}

// The control is recorded twice: in the cell's properties and in FControlList, which is keyed by
// the real row, so the displayed row is converted first. Both records and FNumCellControls have to
// change together.
void ZOzeVuzuroVize::SetCellControls(int col, int row, ui::TControl* control) {
    TCellProperties* props = GetCellProperties(col, row);
    const int realRow = DisplToRealRow(row);
    if (!control) {
        if (props->Control()) {
            const int i = FControlList->ControlIndex(col, realRow);
            if (i >= 0) FControlList->RemoveControl(i);
            FNumCellControls = std::max(0, FNumCellControls - 1);
        }
        props->SetControl(nullptr);
        return;
    }
    // Removes each entry the list holds for this cell, asking for the index again after every
    // removal, so that the cell ends up with exactly one.
    for (int i = FControlList->ControlIndex(col, realRow); i >= 0;
         i = FControlList->ControlIndex(col, realRow))
        FControlList->RemoveControl(i);
    // Has to run before SetControl below, while the properties still show the former state: a
    // first control raises the count, replacing one leaves it unchanged.
    if (!props->Control()) ++FNumCellControls;
    FControlList->AddControl(col, realRow, control);
    props->SetControl(control);
    control->SetParent(this);
    const ui::TRect r = CellRect(DisplColIndex(col), row);
    // The control reaches one pixel beyond the cell's left and top, while its right and bottom
    // edges stay on the cell's. A cell from (10, 20) to (110, 40) gives position (9, 19), width
    // 101 and height 21.
    control->SetBounds(r.Left - 1, r.Top - 1, r.Right - r.Left + 1, r.Bottom - r.Top + 1);
}

// ---- sizing vetoes and hooks -----------------------------------------------------------------------------

void ZOzeVuzuroVize::CalcSizingState(int x, int y, ui::TGridState& state, int& index, int& sizingPos,
                                     int& sizingOfs) {
    // The inherited calculation comes first because the vetoes below overwrite the state it sets.
    // The handlers are asked by mouse position alone, without a look at that state, so they also
    // run when no sizing was found.
    TBaseGrid::CalcSizingState(x, y, state, index, sizingPos, sizingOfs);
    // The 6-pixel offsets pick the column left of, and the row above, the border under the mouse.
    int c = -1, r = -1;
    // With a column border at x = 100 and the mouse at 103, the cell is looked up at 97, which is
    // the column left of the border.
    MouseToCell(x - 6, y, c, r);
    if (r < FixedRows() && c >= 0 && OnColumnSize) {
        bool allow = true;
        OnColumnSize(this, c, allow);
        if (!allow) {
            state = ui::gsNormal;
            // The hover step's fixed-column sizing is vetoed as well.
            FSizeFixed = false;
        }
    }
    MouseToCell(x, y - 6, c, r);
    if (c < FixedCols() && r >= 0 && OnRowSize) {
        bool allow = true;
        OnRowSize(this, r, allow);
        if (!allow) state = ui::gsNormal;
    }
}

void ZOzeVuzuroVize::CanAddRow(bool& canAdd) {
    // canAdd keeps the value the caller put in when no handler is assigned, so the caller's
    // initial value is the default answer.
    if (OnCanAddRow) OnCanAddRow(this, canAdd);
}

void ZOzeVuzuroVize::CanAddCol(bool& canAdd) {
    if (OnCanAddCol) OnCanAddCol(this, canAdd);
}

void ZOzeVuzuroVize::CanInsertRow(int row, bool& canInsert) {
    if (OnCanInsertRow) OnCanInsertRow(this, row, canInsert);
}

// ---- grid settings -----------------------------------------------------------------------------

void ZOzeVuzuroVize::SetURLColor(ui::TColor value) {
    if (value == FURLColor) return;
    FURLColor = value;
    // The colour shows only while FURLShow is on; otherwise it is just stored, and SetURLShow
    // repaints when it is switched on.
    if (FURLShow) Invalidate();
}

void ZOzeVuzuroVize::SetURLShow(bool value) {
    if (value == FURLShow) return;
    FURLShow = value;
    Invalidate();
}

void ZOzeVuzuroVize::SetURLShowInText(bool value) {
    if (value == FURLShowInText) return;
    FURLShowInText = value;
    Invalidate();
}

void ZOzeVuzuroVize::SetURLFull(bool value) {
    FURLFull = value;
    if (FURLShow) Invalidate();
}

void ZOzeVuzuroVize::SetVUDGradient(TFixedGradientColor which, ui::TColor value) {
    // ColorToRGB turns a system colour into its present RGB value, so the stored gradient colour
    // does not follow a later change of the system colours.
    FFixedGradient[which] = ui::ColorToRGB(value);
    Invalidate();
}

void ZOzeVuzuroVize::SetFormatType(TFormatType value) {
    if (value == FFormatType) return;
    FFormatType = value;
    Invalidate();
}

void ZOzeVuzuroVize::SetIntegralHeight(bool value) {
    FIntegralHeight = value;
    // Setting the same bounds again sends the current size through SetBounds once more, now with
    // the new flag stored.
    SetBounds(Left(), Top(), Width(), Height());
}

void ZOzeVuzuroVize::SetUseHTMLHints(bool value) {
    FUseHTMLHints = value;
    // The hint window class belongs to the whole application, not to this grid.
    if (value)
        ui::SetHintWindowClass([](ui::TComponent* owner) { return new THTMLHintWindow(owner); });
    else
        ui::SetHintWindowClass({});
}

void ZOzeVuzuroVize::SetCursor(ui::TCursor value) {
    // The call is qualified because an unqualified one would call this method again. FOldCursor
    // follows only cursors set through here; code that calls the ui::TControl setter directly
    // leaves it as it was.
    ui::TControl::SetCursor(value);
    FOldCursor = value;
}

}  // namespace grid
